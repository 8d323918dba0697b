#include "engine/model/PlainText.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <optional>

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

  // Whether the chunk holds a tab character: a byte 9 that starts a unit (and, in UTF-16, has
  // a zero byte after it).
  template <size_t Width>
  static bool HasTab(std::string_view Chunk) {
    const char* const Start = Chunk.data();
    const char* const End = Start + Chunk.size();
    for (const char* P = Start; (P = static_cast<const char*>(std::memchr(P, '\t', size_t(End - P)))) != nullptr; ++P)
      if (Width == 1 || ((P - Start) % 2 == 0 && P + 1 < End && P[1] == '\0')) return true;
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

// Text that is converted as it is read goes a piece of this many bytes at a time.
constexpr size_t TextPieceSize = size_t(1) << 20;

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

// UTF-16 little-endian text, given as the bytes of its units in pieces of any even length: a
// line may run over several pieces, and a CR LF pair may be cut between two. A byte-order mark
// of either order at the very start is honoured. Finish adds what is left; an empty text (or a
// lone byte-order mark) adds one empty paragraph unless FirstParaNo is -1.
class TUnicodeLines {
public:
  TUnicodeLines(TCustomMVData& Data, int32_t StyleNo, int32_t FirstParaNo, int32_t ParaNo, bool SingleParagraph,
                TScanPlace& Place)
      : FData(Data), FStyleNo(StyleNo), FFirstParaNo(FirstParaNo), FParaNo(ParaNo), FSingle(SingleParagraph),
        FPlace(Place) {}

  void Add(std::string_view Bytes) {
    if (Bytes.empty()) return;
    if (!FAdder) Start(Bytes);
    if (FSwapped) {
      // Big-endian text: its units turned round, then read as any other.
      FSwappedBytes.assign(Bytes);
      for (size_t I = 0; I + 1 < FSwappedBytes.size(); I += 2) std::swap(FSwappedBytes[I], FSwappedBytes[I + 1]);
      Bytes = FSwappedBytes;
    }
    Scan(Bytes);
    FScanned += int64_t(Bytes.size());
  }

  void Finish() {
    FPlace.Offset = FScanned;
    if (!FAdder || !FAny) {
      if (FFirstParaNo != -1) FData.AddTextW(u"", FStyleNo, FFirstParaNo, int32_t(0));
      return;
    }
    FAdder->AddChunk(FLine, false);
    FLine.clear();
  }

private:
  static char16_t UnitAt(std::string_view Bytes, size_t I) {
    return char16_t(uint8_t(Bytes[I]) | (uint8_t(Bytes[I + 1]) << 8));
  }

  // The first piece: its byte-order mark, and the adder for the text.
  void Start(std::string_view& Bytes) {
    if (Bytes.size() >= 2 && UnitAt(Bytes, 0) == 0xFEFF) {
      Bytes.remove_prefix(2);
      FScanned = 2;
    } else if (Bytes.size() >= 2 && UnitAt(Bytes, 0) == 0xFFFE) {
      Bytes.remove_prefix(2);
      FScanned = 2;
      FSwapped = true;
    }
    FAdder.emplace(FData, FStyleNo, FFirstParaNo, FParaNo, FSingle, FNoTag);
  }

  // The line so far: what earlier pieces left of it, and Rest of this one.
  std::string_view LineWith(std::string_view Rest) {
    if (FLine.empty()) return Rest;
    FLine.append(Rest);
    return FLine;
  }

  // Whether any of the four units in Word (little-endian) may end a line: one below U+000E,
  // or U+2028 or U+2029. Exact for the question "any": the borrows of the test can mark a lane
  // wrongly only above one that is marked rightly.
  static bool MayEndLine(uint64_t Word) {
    constexpr uint64_t Ones = 0x0001000100010001ull;
    constexpr uint64_t Highs = 0x8000800080008000ull;
    const uint64_t Separators = Word ^ (0x2028 * Ones);  // U+2028 and U+2029 become 0 and 1
    return (((Word - 0x000E * Ones) & ~Word) | ((Separators - 2 * Ones) & ~Separators)) & Highs;
  }

  void Scan(std::string_view Bytes) {
    if (!Bytes.empty()) FAny = true;
    TLineAdder<char16_t>& Adder = *FAdder;
    size_t ChunkStart = 0;
    const size_t Size = Bytes.size();
    for (size_t I = 0; I + 1 < Size; I += 2) {
      // Most units end nothing; they stay in the chunk, four at a time where they can.
      if constexpr (std::endian::native == std::endian::little) {
        if (I + 8 <= Size) {
          uint64_t Word;
          std::memcpy(&Word, Bytes.data() + I, sizeof Word);
          if (!MayEndLine(Word)) {
            FPartner = 0;
            I += 6;
            continue;
          }
        }
      }
      const char16_t C = UnitAt(Bytes, I);
      if ((C > u'\r' && C < 0x2028) || C > 0x2029) {
        FPartner = 0;
        continue;
      }
      FPlace.Offset = FScanned + int64_t(I);
      const bool Skip = FPartner != 0 && C == FPartner;
      FPartner = 0;
      if (Skip) {
        ChunkStart = I + 2;
        continue;
      }
      if (C == u'\t' && Adder.TabItems()) {
        // Unlike single-byte text, a tab at a line start adds no empty text item before it.
        const std::string_view Chunk = LineWith(Bytes.substr(ChunkStart, I - ChunkStart));
        if (!Chunk.empty()) Adder.AddChunk(Chunk, false);
        FLine.clear();
        ChunkStart = I + 2;
        Adder.AddTab();
        if (!Adder.Single()) Adder.AllowNewParagraphs(true);
        continue;
      }
      if (C == u'\n' || C == u'\r' || C == u'\f' || C == u'\v' || C == 0x2028 || C == 0x2029) {
        Adder.AddChunk(LineWith(Bytes.substr(ChunkStart, I - ChunkStart)), true);
        FLine.clear();
        ChunkStart = I + 2;
        ++FPlace.Line;
        if (C == u'\n' || C == u'\r') {
          if (!Adder.Single()) Adder.AllowNewParagraphs(true);
          FPartner = C == u'\n' ? u'\r' : u'\n';
        } else if (C == u'\v' || C == 0x2028) {
          Adder.AllowNewParagraphs(false);
        } else if (C == 0x2029) {
          Adder.AllowNewParagraphs(true);
        }
        Adder.LineEnd(C == u'\f');
        continue;
      }
    }
    FLine.append(Bytes.substr(ChunkStart));
  }

  TCustomMVData& FData;
  int32_t FStyleNo, FFirstParaNo, FParaNo;
  bool FSingle;
  TScanPlace& FPlace;
  const TMVTag FNoTag = int32_t(0);
  std::optional<TLineAdder<char16_t>> FAdder;  // made with the first piece
  bool FSwapped = false;
  bool FAny = false;              // a unit after the byte-order mark was seen
  char16_t FPartner = 0;          // the other half of the line end just read
  std::string FLine;              // the bytes of the current line that earlier pieces held
  std::string FSwappedBytes;
  int64_t FScanned = 0;           // bytes before the current piece
};

// UTF-16 little-endian bytes (an even count), all at once.
void AddUnicodeLines(TCustomMVData& Data, std::string_view Bytes, int32_t StyleNo, int32_t FirstParaNo,
                     int32_t ParaNo, bool SingleParagraph, TScanPlace& Place) {
  TUnicodeLines Lines(Data, StyleNo, FirstParaNo, ParaNo, SingleParagraph, Place);
  Lines.Add(Bytes);
  Lines.Finish();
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

bool LoadTextFromStreamAsUnicode(TCustomMVData& Data, TStream& Stream, uint32_t CodePage, int32_t StyleNo,
                                 int32_t ParaNo, bool SingleParagraph) {
  TScanPlace Place;
  return Guarded(Place, [&] {
    const uint32_t Page = IsValidCodePage(CodePage) ? CodePage : CP_ACP;
    TUnicodeLines Lines(Data, StyleNo, ParaNo, ParaNo, SingleParagraph, Place);
    WideString Wide;
    // Converts the whole characters at the start of Bytes (all of them at the end of the text)
    // and adds them; answers how many bytes it took.
    const auto Convert = [&](std::string_view Bytes, bool Last) {
      const size_t Whole = Last ? Bytes.size() : AnsiWholeCharsLength(Page, Bytes);
      TryAnsiToWide(Page, Bytes.substr(0, Whole), Wide);
      if constexpr (std::endian::native == std::endian::little)
        Lines.Add(std::string_view(reinterpret_cast<const char*>(Wide.data()), Wide.size() * 2));
      else
        Lines.Add(WideToItemBytes(Wide));
      return Whole;
    };
    // Room for the items of about as many lines as the first piece promises for the whole (a
    // piece too short to tell promises nothing).
    const auto Reserve = [&](std::string_view First, int64_t Total) {
      if (First.empty() || int64_t(First.size()) < std::min<int64_t>(Total, int64_t(1) << 16)) return;
      const int64_t Feeds = int64_t(std::count(First.begin(), First.end(), '\n'));
      const double Lines = double(Feeds + 1) * double(Total) / double(First.size());
      Data.ReserveItems(int32_t(std::min(Lines * 1.125, double(std::numeric_limits<int32_t>::max() / 2))));
    };
    if (auto* Memory = dynamic_cast<TCustomMemoryStream*>(&Stream)) {
      // Read where it is, a piece at a time.
      std::unique_ptr<char[]> Unused;
      std::string_view Rest = RestOf(*Memory, Unused);
      Reserve(Rest.substr(0, TextPieceSize), int64_t(Rest.size()));
      while (!Rest.empty()) {
        const bool Last = Rest.size() <= TextPieceSize;
        const size_t Taken = Convert(Rest.substr(0, TextPieceSize), Last);
        Rest.remove_prefix(Last ? Rest.size() : Taken);
      }
    } else {
      // The bytes a piece leaves (the start of a character) go in front of the next.
      const int64_t Total = Stream.Size() - Stream.Position();
      std::string Buffer(TextPieceSize + 8, '\0');
      size_t Held = 0;
      int64_t Done = 0;  // bytes read
      bool First = true;
      for (;;) {
        int64_t Read = Stream.Read(Buffer.data() + Held, int64_t(TextPieceSize));
        if (Read <= 0 && Done < Total) {
          // A stream that stops short of its size: ReadBuffer raises the stream's reason (or,
          // should the bytes come after all, reads them).
          Read = std::min<int64_t>(int64_t(TextPieceSize), Total - Done);
          Stream.ReadBuffer(Buffer.data() + Held, Read);
        }
        Read = std::max<int64_t>(Read, 0);
        Done += Read;
        const std::string_view Bytes(Buffer.data(), Held + size_t(Read));
        if (First) Reserve(Bytes, Total);
        First = false;
        const bool Last = Read <= 0;
        const size_t Taken = Convert(Bytes, Last);
        if (Last) break;
        Held = Bytes.size() - Taken;
        std::memmove(Buffer.data(), Buffer.data() + Taken, Held);
      }
    }
    Lines.Finish();
  });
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
