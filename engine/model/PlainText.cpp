#include "engine/model/PlainText.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "engine/model/CustomMVData.h"
#include "engine/model/MVStyle.h"
#include "engine/model/TextItem.h"
#include "platform/CodePage.h"
#include "platform/Stream.h"

namespace mvx {

namespace {

std::string ReadRest(TStream& Stream) {
  const int64_t Left = Stream.Size() - Stream.Position();
  std::string Bytes(size_t(Left > 0 ? Left : 0), '\0');
  if (!Bytes.empty()) Stream.ReadBuffer(Bytes.data(), int64_t(Bytes.size()));
  return Bytes;
}

// The scan shared by the single-byte and the UTF-16 add. CharT is char for single-byte text
// (added as bytes, converted by the document for Unicode styles) or char16_t for UTF-16.
template <typename CharT>
class TLineAdder {
public:
  using TString = std::basic_string<CharT>;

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

  // Appends Chunk when it holds text, when a paragraph start is pending, or when Force is set.
  void AddChunk(const TString& Chunk, bool Force) {
    if (Chunk.empty() && !FPending && !Force) return;
    const int32_t Para = (FPending || FPageBreak) ? FCurPara : -1;
    TString Text;
    for (CharT C : Chunk)
      if (C == CharT('\t') && !FTabItems)
        Text.append(size_t(FSpaces), CharT(' '));
      else
        Text.push_back(C);
    if constexpr (sizeof(CharT) == 1)
      FData.AddText(Text, FStyleNo, Para, FTag);
    else
      FData.AddTextW(Text, FStyleNo, Para, FTag);
    Appended();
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

void AddSingleByteLines(TCustomMVData& Data, const std::string& Text, int32_t StyleNo, int32_t FirstParaNo,
                        int32_t ParaNo, bool SingleParagraph, const TMVTag& Tag) {
  TLineAdder<char> Adder(Data, StyleNo, FirstParaNo, ParaNo, SingleParagraph, Tag);
  std::string Chunk;
  char Partner = 0;
  for (char C : Text) {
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
      Adder.LineEnd(C == '\f');
      if (C == '\n') Partner = '\r';
      if (C == '\r') Partner = '\n';
      continue;
    }
    Chunk.push_back(C);
  }
  Adder.AddChunk(Chunk, false);
}

void AddUnicodeLines(TCustomMVData& Data, std::u16string Text, int32_t StyleNo, int32_t FirstParaNo, int32_t ParaNo,
                     bool SingleParagraph) {
  if (!Text.empty() && Text.front() == 0xFEFF) {
    Text.erase(0, 1);
  } else if (!Text.empty() && Text.front() == 0xFFFE) {
    Text.erase(0, 1);
    for (char16_t& C : Text) C = char16_t((C >> 8) | (C << 8));
  }
  if (Text.empty()) {
    if (FirstParaNo != -1) Data.AddTextW(u"", StyleNo, FirstParaNo, int32_t(0));
    return;
  }
  const TMVTag NoTag = int32_t(0);
  TLineAdder<char16_t> Adder(Data, StyleNo, FirstParaNo, ParaNo, SingleParagraph, NoTag);
  std::u16string Chunk;
  char16_t Partner = 0;
  for (char16_t C : Text) {
    const bool Skip = Partner != 0 && C == Partner;
    Partner = 0;
    if (Skip) continue;
    if (C == u'\t' && Adder.TabItems()) {
      // Unlike single-byte text, a tab at a line start adds no empty text item before it.
      if (!Chunk.empty()) Adder.AddChunk(Chunk, false);
      Chunk.clear();
      Adder.AddTab();
      if (!Adder.Single()) Adder.AllowNewParagraphs(true);
      continue;
    }
    if (C == u'\n' || C == u'\r' || C == u'\f' || C == u'\v' || C == 0x2028 || C == 0x2029) {
      Adder.AddChunk(Chunk, true);
      Chunk.clear();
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
    Chunk.push_back(C);
  }
  Adder.AddChunk(Chunk, false);
}

template <typename Fn>
bool FromFile(const std::string& FileName, Fn&& Load) {
  try {
    TFileStream Stream(FileName, fmOpenRead);
    return Load(Stream);
  } catch (...) {
    return false;
  }
}

}  // namespace

bool AddTextLines(TCustomMVData& Data, const std::string& Text, int32_t StyleNo, int32_t FirstParaNo, int32_t ParaNo,
                  const TMVTag& Tag) {
  try {
    AddSingleByteLines(Data, Text, StyleNo, FirstParaNo, ParaNo, false, Tag);
    return true;
  } catch (...) {
    return false;
  }
}

bool LoadTextFromStream(TCustomMVData& Data, TStream& Stream, int32_t StyleNo, int32_t ParaNo, bool SingleParagraph) {
  try {
    std::string Bytes = ReadRest(Stream);
    if (Bytes.empty()) return true;
    ReplaceNullChars(Bytes);
    AddSingleByteLines(Data, Bytes, StyleNo, ParaNo, ParaNo, SingleParagraph, int32_t(0));
    return true;
  } catch (...) {
    return false;
  }
}

bool LoadTextFromFile(TCustomMVData& Data, const std::string& FileName, int32_t StyleNo, int32_t ParaNo,
                      bool SingleParagraph) {
  return FromFile(FileName,
                  [&](TStream& S) { return LoadTextFromStream(Data, S, StyleNo, ParaNo, SingleParagraph); });
}

bool LoadUnicodeTextFromStream(TCustomMVData& Data, TStream& Stream, int32_t StyleNo, int32_t ParaNo,
                               bool SingleParagraph) {
  try {
    const std::string Bytes = ReadRest(Stream);
    RaiseIfOddByteLength(int64_t(Bytes.size()));
    AddUnicodeLines(Data, ItemBytesToWide(Bytes), StyleNo, ParaNo, ParaNo, SingleParagraph);
    return true;
  } catch (...) {
    return false;
  }
}

bool LoadUnicodeTextFromFile(TCustomMVData& Data, const std::string& FileName, int32_t StyleNo, int32_t ParaNo,
                             bool SingleParagraph) {
  return FromFile(FileName,
                  [&](TStream& S) { return LoadUnicodeTextFromStream(Data, S, StyleNo, ParaNo, SingleParagraph); });
}

bool SaveTextToStream(TCustomMVData& Data, const std::string& Path, TStream& Stream, int32_t LineWidth,
                      const TMVTextRange* Range, bool TextOnly, bool Unicode, bool WriteBOM) {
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

    // A non-text item's text: what the view's OnSaveItemToFile supplies, written as it is, or
    // else the item's own text form, converted to the output's encoding.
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
      const std::string Text = Item.AsText(LineWidth, Path, TextOnly, ItemUnicode, Style);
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
      const TCustomMVItemInfo& Item = *Data.GetItem(I);
      // A page break gives only the line end.
      if (I > R.StartItem && !Item.GetSameLineFlag()) {
        Out += u"\r\n";
        OutA += "\r\n";
      }
      const bool First = Range && I == R.StartItem;
      const bool Last = Range && I == R.EndItem;
      if (Item.StyleNo < 0) {
        if ((First && R.StartOffset >= 1) || (Last && R.EndOffset <= 0)) continue;
        if (!TextOnly || Item.GetBoolProperty(mviqAlwaysInText)) AddItemText(I);
        continue;
      }
      if (Item.IsUnicode()) {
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
    Stream.WriteString(Unicode ? WideToItemBytes(Out) : OutA);
    return true;
  } catch (...) {
    return false;
  }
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
  } catch (...) {
    return false;
  }
}

bool SaveTextToFile(TCustomMVData& Data, const std::string& FileName, bool Unicode) {
  return SaveTextToFile(Data, FileName, 80, Unicode);
}

}  // namespace mvx
