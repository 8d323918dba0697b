#include "engine/model/PlainText.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>

#include "engine/model/ControlItem.h"
#include "engine/model/CustomMVData.h"
#include "engine/model/MVStyle.h"
#include "engine/model/TextItem.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/FailureReason.h"
#include "platform/Format.h"
#include "platform/Stream.h"

namespace mvx {

namespace {

// Where a scan is, for the reason of a failure: the line (from 1) and the byte offset of the
// character being handled.
struct TScanPlace {
  int64_t Line = 1;
  int64_t Offset = 0;
};

void RecordLoadFailure(const TScanPlace& Place, const std::string& What) {
  RecordFailureReasonAt(Format("line %d: %s", {Place.Line, What}), Place.Offset);
}

// Runs Load and answers whether it succeeded; an exception is recorded with the place it
// stopped at.
template <class TLoad>
bool Guarded(TScanPlace& Place, TLoad&& Load) {
  try {
    Load();
    return true;
  } catch (const Exception& E) {
    RecordLoadFailure(Place, E.Message());
  } catch (const std::bad_alloc&) {
    RecordLoadFailure(Place, "out of memory");
  } catch (const std::exception& E) {
    RecordLoadFailure(Place, E.what());
  } catch (...) {
    RecordLoadFailure(Place, "the text cannot be added");
  }
  return false;
}

// The rest of Stream. A stream in memory is borrowed where it is (and its position moved to
// its end); any other is read into Storage.
std::string_view RestOf(TStream& Stream, std::unique_ptr<char[]>& Storage) {
  if (auto* Memory = dynamic_cast<TCustomMemoryStream*>(&Stream)) {
    const int64_t Size = Memory->Size();
    const int64_t At = std::min(std::max<int64_t>(Memory->Position(), 0), Size);
    Memory->Seek(0, soEnd);
    return std::string_view(static_cast<const char*>(Memory->Memory()) + At, size_t(Size - At));
  }
  const int64_t Left = Stream.Size() - Stream.Position();
  if (Left <= 0) return {};
  Storage = std::make_unique_for_overwrite<char[]>(size_t(Left));
  Stream.ReadBuffer(Storage.get(), Left);
  return std::string_view(Storage.get(), size_t(Left));
}

// Whether text added with StyleNo at ParaNo lands in a Unicode text style (the test the
// document's own text adds make).
bool AddsUnicodeText(const TCustomMVData& Data, int32_t StyleNo, int32_t ParaNo) {
  const int32_t Stored = StyleNo < 0 ? mvsDefStyle : StyleNo;
  const int32_t Count = Data.GetItemCount();
  const int32_t Resolved = Data.ResolveStyleNo(Stored, ParaNo == -1 && Count > 0 ? Data.GetItem(Count - 1)->ParaNo : ParaNo);
  const IMVStyleSheet* Style = Data.GetMVStyle();
  return Style != nullptr && Resolved >= 0 && Resolved < Style->StyleCount(mvskText) && Style->IsUnicodeStyle(Resolved);
}

// The scan shared by the single-byte and the UTF-16 add. CharT is char for single-byte text
// (added as bytes, converted by the document for Unicode styles) or char16_t for UTF-16, whose
// chunks arrive as the little-endian bytes of their units.
template <typename CharT>
class TLineAdder {
public:
  TLineAdder(TCustomMVData& Data, int32_t StyleNo, int32_t FirstParaNo, int32_t ParaNo, bool SingleParagraph,
             const TMVTag& Tag)
      : FData(Data), FStyleNo(StyleNo), FParaNo(ParaNo), FCurPara(FirstParaNo), FSingle(SingleParagraph), FTag(Tag),
        FPending(FirstParaNo >= 0), FSavedAllow(Data.AllowNewParagraphs()) {
    auto* Style = dynamic_cast<TMVStyle*>(Data.GetMVStyle());
    FTabItems = Style != nullptr && Style->SpacesInTab() <= 0;
    FSpaces = Style == nullptr ? 8 : Style->SpacesInTab();
  }
  ~TLineAdder() { FData.SetAllowNewParagraphs(FSavedAllow); }

  bool TabItems() const { return FTabItems; }

  // Appends the chunk when it holds text, when a paragraph start is pending, or when Force is
  // set. Single-byte chunks are bytes; UTF-16 chunks are the bytes of their units.
  void AddChunk(std::string_view Chunk, bool Force) {
    if (Chunk.empty() && !FPending && !Force) return;
    const int32_t Para = (FPending || FPageBreak) ? FCurPara : -1;
    constexpr size_t Width = sizeof(CharT);
    std::string Text;
    if (FTabItems || !HasTab<Width>(Chunk)) {
      Text.assign(Chunk);
      Add(std::move(Text), Para);
      return;
    }
    Text.reserve(Chunk.size());
    for (size_t I = 0; I + Width <= Chunk.size(); I += Width) {
      const bool Tab = Chunk[I] == '\t' && (Width == 1 || Chunk[I + 1] == '\0');
      if (Tab && !FTabItems) {
        for (int32_t N = 0; N < FSpaces; ++N) Text.append(Width == 1 ? " " : std::string_view(" \0", 2));
        continue;
      }
      Text.append(Chunk.substr(I, Width));
    }
    Add(std::move(Text), Para);
  }

  void AddTab() {
    auto Tab = std::make_unique<TMVTabItemInfo>(&FData);
    Tab->TextStyleNo = FStyleNo;
    Tab->ParaNo = FPending || FPageBreak ? FCurPara : -1;
    FData.AddItem(std::string(), std::move(Tab));
    Appended();
  }

  // A line end: the next chunk starts a paragraph (or a line) in ParaNo.
  void LineEnd(bool PageBreak) {
    FPending = true;
    FCurPara = FParaNo;
    if (PageBreak && FData.AllowsPageBreaks()) FPageBreak = true;
  }

  void AllowNewParagraphs(bool Value) { FData.SetAllowNewParagraphs(Value); }
  bool Single() const { return FSingle; }

private:
  // Adds the chunk's text (bytes of the text's own width) as a text item.
  void Add(std::string Text, int32_t Para) {
    if constexpr (sizeof(CharT) == 1) {
      FData.AddText(std::move(Text), FStyleNo, Para, FTag);
    } else if (AddsUnicodeText(FData, FStyleNo, Para)) {
      // Already the bytes a UTF-16 item keeps, with no tab left to replace.
      FData.AddTextRaw(std::move(Text), FStyleNo, Para, FTag);
    } else {
      FData.AddTextW(ItemBytesToWide(Text), FStyleNo, Para, FTag);
    }
    Appended();
  }

  template <size_t Width>
  static bool HasTab(std::string_view Chunk) {
    for (size_t I = 0; I + Width <= Chunk.size(); I += Width)
      if (Chunk[I] == '\t' && (Width == 1 || Chunk[I + 1] == '\0')) return true;
    return false;
  }

  // A pending page break belongs to the item just appended, whatever its kind, so that a
  // tab at the start of a page does not leave the break for the text after it.
  void Appended() {
    FPending = false;
    if (FPageBreak) FData.SetPageBreakAt(FData.GetItemCount() - 1, true);
    FPageBreak = false;
    if (FSingle) FData.SetAllowNewParagraphs(false);
  }

  TCustomMVData& FData;
  int32_t FStyleNo, FParaNo, FCurPara;
  bool FSingle;
  const TMVTag& FTag;
  bool FPending, FPageBreak = false, FSavedAllow, FTabItems = false;
  int32_t FSpaces = 8;
};

// Room for about one item a line, so that a long text does not grow the item list step by step.
void ReserveForLines(TCustomMVData& Data, std::string_view Text) {
  if (Text.empty()) return;
  int64_t Lines = 1;
  for (const char* P = Text.data(), *End = P + Text.size();
       (P = static_cast<const char*>(std::memchr(P, '\n', size_t(End - P)))) != nullptr; ++P)
    ++Lines;
  Data.ReserveItems(int32_t(std::min<int64_t>(Lines, std::numeric_limits<int32_t>::max() / 2)));
}

// Single-byte text; NUL bytes become "?" when NulToQuestion is set.
void AddSingleByteLines(TCustomMVData& Data, std::string_view Text, int32_t StyleNo, int32_t FirstParaNo,
                        int32_t ParaNo, bool SingleParagraph, const TMVTag& Tag, bool NulToQuestion,
                        TScanPlace& Place) {
  TLineAdder<char> Adder(Data, StyleNo, FirstParaNo, ParaNo, SingleParagraph, Tag);
  std::string Chunk;
  char Partner = 0;
  for (size_t I = 0; I < Text.size(); ++I) {
    char C = Text[I];
    Place.Offset = int64_t(I);
    const bool Skip = Partner != 0 && C == Partner;
    Partner = 0;
    if (Skip) continue;
    if (C == '\n' || C == '\r' || C == '\f' || (C == '\t' && Adder.TabItems())) {
      Adder.AddChunk(Chunk, false);
      Chunk.clear();
      if (C == '\t') {
        Adder.AddTab();
        continue;
      }
      ++Place.Line;
      Adder.LineEnd(C == '\f');
      if (C == '\n') Partner = '\r';
      if (C == '\r') Partner = '\n';
      continue;
    }
    if (C == '\0' && NulToQuestion) C = '?';
    Chunk.push_back(C);
  }
  Place.Offset = int64_t(Text.size());
  Adder.AddChunk(Chunk, false);
}

// UTF-16 little-endian bytes (an even count), a byte-order mark of either order honoured.
void AddUnicodeLines(TCustomMVData& Data, std::string_view Bytes, int32_t StyleNo, int32_t FirstParaNo,
                     int32_t ParaNo, bool SingleParagraph, TScanPlace& Place) {
  const auto UnitAt = [&Bytes](size_t I) { return char16_t(uint8_t(Bytes[I]) | (uint8_t(Bytes[I + 1]) << 8)); };
  size_t Start = 0;
  bool Swapped = false;
  std::string SwappedBytes;
  if (Bytes.size() >= 2 && UnitAt(0) == 0xFEFF) {
    Start = 2;
  } else if (Bytes.size() >= 2 && UnitAt(0) == 0xFFFE) {
    Start = 2;
    Swapped = true;
  }
  if (Swapped) {
    // Big-endian text: its units turned round once, then read as any other.
    SwappedBytes.assign(Bytes.substr(Start));
    for (size_t I = 0; I + 1 < SwappedBytes.size(); I += 2) std::swap(SwappedBytes[I], SwappedBytes[I + 1]);
    Bytes = SwappedBytes;
    Start = 0;
  }
  if (Start >= Bytes.size()) {
    if (FirstParaNo != -1) Data.AddTextW(u"", StyleNo, FirstParaNo, int32_t(0));
    return;
  }
  const TMVTag NoTag = int32_t(0);
  TLineAdder<char16_t> Adder(Data, StyleNo, FirstParaNo, ParaNo, SingleParagraph, NoTag);
  size_t ChunkStart = Start;
  char16_t Partner = 0;
  for (size_t I = Start; I + 1 < Bytes.size(); I += 2) {
    const char16_t C = UnitAt(I);
    // Most units end nothing; they stay in the chunk.
    if ((C > u'\r' && C < 0x2028) || C > 0x2029) {
      Partner = 0;
      continue;
    }
    Place.Offset = int64_t(I);
    const bool Skip = Partner != 0 && C == Partner;
    Partner = 0;
    if (Skip) {
      ChunkStart = I + 2;
      continue;
    }
    if (C == u'\t' && Adder.TabItems()) {
      // Unlike single-byte text, a tab at a line start adds no empty text item before it.
      if (I > ChunkStart) Adder.AddChunk(Bytes.substr(ChunkStart, I - ChunkStart), false);
      ChunkStart = I + 2;
      Adder.AddTab();
      if (!Adder.Single()) Adder.AllowNewParagraphs(true);
      continue;
    }
    if (C == u'\n' || C == u'\r' || C == u'\f' || C == u'\v' || C == 0x2028 || C == 0x2029) {
      Adder.AddChunk(Bytes.substr(ChunkStart, I - ChunkStart), true);
      ChunkStart = I + 2;
      ++Place.Line;
      if (C == u'\n' || C == u'\r') {
        if (!Adder.Single()) Adder.AllowNewParagraphs(true);
        Partner = C == u'\n' ? u'\r' : u'\n';
      } else if (C == u'\v' || C == 0x2028) {
        Adder.AllowNewParagraphs(false);
      } else if (C == 0x2029) {
        Adder.AllowNewParagraphs(true);
      }
      Adder.LineEnd(C == u'\f');
      continue;
    }
  }
  Place.Offset = int64_t(Bytes.size());
  Adder.AddChunk(Bytes.substr(ChunkStart), false);
}

template <typename Fn>
bool FromFile(const std::string& FileName, Fn&& Load) {
  try {
    TFileStream Stream(FileName, fmOpenRead);
    return Load(Stream);
  } catch (const Exception& E) {
    RecordFailureReason(E.Message());
  } catch (...) {
    RecordFailureReason("the file cannot be read");
  }
  return false;
}

}  // namespace

bool AddTextLines(TCustomMVData& Data, const std::string& Text, int32_t StyleNo, int32_t FirstParaNo, int32_t ParaNo,
                  const TMVTag& Tag) {
  TScanPlace Place;
  return Guarded(Place, [&] { AddSingleByteLines(Data, Text, StyleNo, FirstParaNo, ParaNo, false, Tag, false, Place); });
}

bool LoadTextFromStream(TCustomMVData& Data, TStream& Stream, int32_t StyleNo, int32_t ParaNo, bool SingleParagraph) {
  TScanPlace Place;
  return Guarded(Place, [&] {
    std::unique_ptr<char[]> Storage;
    const std::string_view Bytes = RestOf(Stream, Storage);
    if (Bytes.empty()) return;
    ReserveForLines(Data, Bytes);
    AddSingleByteLines(Data, Bytes, StyleNo, ParaNo, ParaNo, SingleParagraph, int32_t(0), true, Place);
  });
}

bool LoadTextFromFile(TCustomMVData& Data, const std::string& FileName, int32_t StyleNo, int32_t ParaNo,
                      bool SingleParagraph) {
  return FromFile(FileName,
                  [&](TStream& S) { return LoadTextFromStream(Data, S, StyleNo, ParaNo, SingleParagraph); });
}

bool LoadUnicodeTextFromStream(TCustomMVData& Data, TStream& Stream, int32_t StyleNo, int32_t ParaNo,
                               bool SingleParagraph) {
  TScanPlace Place;
  return Guarded(Place, [&] {
    std::unique_ptr<char[]> Storage;
    const std::string_view Bytes = RestOf(Stream, Storage);
    if (Bytes.size() % 2 != 0) {
      Place.Offset = int64_t(Bytes.size()) - 1;
      Place.Line = 0;
      RecordFailureReasonAt(Format("UTF-16 text of an odd number of bytes (%d): the last byte is half a character",
                                   {int64_t(Bytes.size())}),
                            Place.Offset);
    }
    RaiseIfOddByteLength(int64_t(Bytes.size()));
    ReserveForLines(Data, Bytes);
    AddUnicodeLines(Data, Bytes, StyleNo, ParaNo, ParaNo, SingleParagraph, Place);
  });
}

bool LoadUnicodeTextFromFile(TCustomMVData& Data, const std::string& FileName, int32_t StyleNo, int32_t ParaNo,
                             bool SingleParagraph) {
  return FromFile(FileName,
                  [&](TStream& S) { return LoadUnicodeTextFromStream(Data, S, StyleNo, ParaNo, SingleParagraph); });
}

bool SaveTextToStream(TCustomMVData& Data, const std::string& Path, TStream& Stream, int32_t LineWidth,
                      const TMVTextRange* Range, bool TextOnly, bool Unicode, bool WriteBOM) {
  int32_t Current = -1;  // the item being written
  try {
    const int32_t Count = Data.GetItemCount();
    TMVTextRange R{0, 0, Count - 1, 0};
    if (Range) {
      R = *Range;
      if (R.StartItem < 0 || R.EndItem >= Count || R.StartItem > R.EndItem) return true;
      if (R.StartItem == R.EndItem && R.StartOffset >= R.EndOffset) return true;
    } else if (Count == 0) {
      return true;
    }
    const uint32_t DefCodePage = Data.GetDefaultCodePage();
    const auto* Style = dynamic_cast<const TMVStyle*>(Data.GetMVStyle());
    std::u16string Out;
    std::string OutA;
    if (Unicode && WriteBOM) Out.push_back(0xFEFF);
    // The text goes out a piece at a time: a long document is never held twice.
    constexpr size_t PieceSize = size_t(1) << 16;
    const auto Flush = [&] {
      if (Unicode) {
        if constexpr (std::endian::native == std::endian::little)
          Stream.WriteBuffer(Out.data(), int64_t(Out.size() * 2));
        else
          Stream.WriteString(WideToItemBytes(Out));
        Out.clear();
      } else {
        Stream.WriteString(OutA);
        OutA.clear();
      }
    };

    // A non-text item's text: what the view's OnSaveItemToFile supplies, written as it is, or
    // else the item's own text form (a control's is what the view's OnSaveComponentToFile
    // gives), converted to the output's encoding.
    auto AddItemText = [&](int32_t ItemNo) {
      const TCustomMVItemInfo& Item = *Data.GetItem(ItemNo);
      const bool ItemUnicode = Unicode && Item.GetBoolProperty(mviqUnicodeText);
      std::string Supplied;
      if (Data.SaveItemToFile(Path, Data, ItemNo, mvsfText, Unicode, Supplied)) {
        if (Unicode)
          Out += ItemBytesToWide(Supplied);
        else
          OutA += Supplied;
        return;
      }
      const auto* Control = dynamic_cast<const TMVControlItemInfo*>(&Item);
      const std::string Text = Control == nullptr ? Item.AsText(LineWidth, Path, TextOnly, ItemUnicode, Style)
                               : Control->Control ? Data.SaveComponentToFile(Path, *Control->Control, mvsfText)
                                                  : std::string();
      if (!Unicode)
        OutA += Text;
      else if (ItemUnicode)
        Out += ItemBytesToWide(Text);
      else
        Out += AnsiToWide(DefCodePage, Text);
    };

    // A range that starts inside a numbered line (just after the marker included) still
    // shows the line's number; one that starts at the marker writes it once, as its item.
    if (Range) {
      int32_t LineStart = R.StartItem;
      while (LineStart > 0 && Data.GetItem(LineStart)->GetSameLineFlag()) --LineStart;
      const TCustomMVItemInfo& First = *Data.GetItem(LineStart);
      const bool AtLineStart = LineStart == R.StartItem && R.StartOffset <= 0;
      if (!AtLineStart && First.StyleNo == mvsListMarker) AddItemText(LineStart);
    }

    for (int32_t I = R.StartItem; I <= R.EndItem; ++I) {
      Current = I;
      if (Out.size() >= PieceSize || OutA.size() >= PieceSize) Flush();
      const TCustomMVItemInfo& Item = *Data.GetItem(I);
      // A page break gives only the line end.
      if (I > R.StartItem && !Item.GetSameLineFlag()) {
        if (Unicode)
          Out += u"\r\n";
        else
          OutA += "\r\n";
      }
      const bool First = Range && I == R.StartItem;
      const bool Last = Range && I == R.EndItem;
      if (Item.StyleNo < 0) {
        if ((First && R.StartOffset >= 1) || (Last && R.EndOffset <= 0)) continue;
        if (!TextOnly || Item.GetBoolProperty(mviqAlwaysInText)) AddItemText(I);
        continue;
      }
      if (Item.IsUnicode() && Unicode && !First && !Last) {
        // The item's bytes are UTF-16 already.
        const std::string& Raw = Data.GetItemTextRaw(I);
        const size_t Old = Out.size();
        const size_t Units = Raw.size() / 2;
        Out.resize(Old + Units);
        if constexpr (std::endian::native == std::endian::little) {
          if (Units != 0) std::memcpy(Out.data() + Old, Raw.data(), Units * 2);
        } else {
          for (size_t J = 0; J < Units; ++J)
            Out[Old + J] = char16_t(uint8_t(Raw[2 * J]) | (uint8_t(Raw[2 * J + 1]) << 8));
        }
      } else if (Item.IsUnicode()) {
        std::u16string Text = Data.GetItemTextW(I);
        if (Last) Text.resize(std::min(Text.size(), size_t(std::max(R.EndOffset, 0))));
        if (First) Text.erase(0, std::min(Text.size(), size_t(std::max(R.StartOffset, 0))));
        if (Unicode)
          Out += Text;
        else
          OutA += WideToAnsi(DefCodePage, Text);
      } else {
        std::string Text = Data.GetItemTextRaw(I);
        if (Last) Text.resize(std::min(Text.size(), size_t(std::max(R.EndOffset, 0))));
        if (First) Text.erase(0, std::min(Text.size(), size_t(std::max(R.StartOffset, 0))));
        if (Unicode)
          Out += AnsiToWide(Data.GetStyleCodePage(Item.StyleNo), Text);
        else
          OutA += Text;
      }
    }
    Flush();
    return true;
  } catch (const Exception& E) {
    RecordFailureReason(Current >= 0 ? Format("item %d: %s", {Current, E.Message()}) : E.Message());
  } catch (const std::bad_alloc&) {
    RecordFailureReason("out of memory");
  } catch (...) {
    RecordFailureReason("the text cannot be written");
  }
  return false;
}

bool SaveTextToStream(TCustomMVData& Data, TStream& Stream, bool Unicode, bool WriteBOM) {
  return SaveTextToStream(Data, std::string(), Stream, 80, nullptr, false, Unicode, WriteBOM);
}

bool SaveTextToFile(TCustomMVData& Data, const std::string& FileName, int32_t LineWidth, bool Unicode) {
  try {
    const std::string Path = std::filesystem::path(FileName).parent_path().string();
    TAtomicFileStream Stream(FileName);
    if (!SaveTextToStream(Data, Path, Stream, LineWidth, nullptr, false, Unicode, Unicode)) return false;
    Stream.Commit();
    return true;
  } catch (const Exception& E) {
    RecordFailureReason(E.Message());
  } catch (...) {
    RecordFailureReason("the file cannot be written");
  }
  return false;
}

bool SaveTextToFile(TCustomMVData& Data, const std::string& FileName, bool Unicode) {
  return SaveTextToFile(Data, FileName, 80, Unicode);
}

}  // namespace mvx
