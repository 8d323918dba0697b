#include "engine/model/PlainText.h"

#include <exception>

#include "engine/model/CustomMVData.h"
#include "engine/model/MVStyle.h"
#include "engine/model/StandaloneMVData.h"
#include "platform/CodePage.h"
#include "platform/Stream.h"

namespace mvx {

namespace {

std::u16string ReadRest(TStream& Stream, bool Unicode, std::string& Bytes) {
  const int64_t Left = Stream.Size() - Stream.Position();
  Bytes.resize(size_t(Left > 0 ? Left : 0));
  if (!Bytes.empty()) Stream.ReadBuffer(Bytes.data(), int64_t(Bytes.size()));
  if (!Unicode) return {};
  return ItemBytesToWide(Bytes);
}

int32_t SpacesInTab(TCustomMVData& Data) {
  auto* Style = dynamic_cast<TMVStyle*>(Data.GetMVStyle());
  if (Style == nullptr) return 8;
  return Style->SpacesInTab() > 0 ? Style->SpacesInTab() : 8;
}

// Adds UTF-16 text line by line: CR, LF, CR LF, LF CR and U+2029 end a paragraph, VT and
// U+2028 a line, FF a paragraph with a page break before it.
void AddLines(TCustomMVData& Data, std::u16string Text, int32_t StyleNo, int32_t ParaNo, bool SingleParagraph,
              bool ToUnicode, uint32_t CodePage) {
  const std::u16string Tab(size_t(SpacesInTab(Data)), u' ');
  const bool SavedAllow = Data.AllowNewParagraphs();
  std::u16string Chunk;
  bool Pending = true, PageBreak = false, LineBreak = false;
  char16_t Partner = 0;
  auto Flush = [&]() {
    const int32_t Before = Data.GetItemCount();
    const int32_t Para = (Pending || PageBreak) ? ParaNo : -1;
    if (ToUnicode)
      Data.AddTextW(Chunk, StyleNo, Para, int32_t(0));
    else
      Data.AddText(WideToAnsi(CodePage, Chunk), StyleNo, Para, int32_t(0));
    if (LineBreak && Before > 0) Data.GetItem(Data.GetItemCount() - 1)->SetNewLineFlag(true);
    if (PageBreak && Data.AllowsPageBreaks() && Before > 0) Data.SetPageBreakAt(Data.GetItemCount() - 1, true);
    if (SingleParagraph) Data.SetAllowNewParagraphs(false);
    Chunk.clear();
    Pending = PageBreak = LineBreak = false;
  };
  for (char16_t C : Text) {
    if (Partner != 0 && C == Partner) {
      Partner = 0;
      continue;
    }
    Partner = 0;
    if (C == u'\r' || C == u'\n' || C == 0x2029 || C == u'\f' || C == u'\v' || C == 0x2028) {
      Flush();
      Pending = true;
      if (C == u'\r') Partner = u'\n';
      if (C == u'\n') Partner = u'\r';
      if (C == u'\f') PageBreak = true;
      if (C == u'\v' || C == 0x2028) LineBreak = true;
      continue;
    }
    if (C == u'\t')
      Chunk += Tab;
    else
      Chunk.push_back(C);
  }
  if (!Chunk.empty() || Pending) Flush();
  Data.SetAllowNewParagraphs(SavedAllow);
}

bool UnicodeStyle(TCustomMVData& Data, int32_t StyleNo) {
  const IMVStyleSheet* Style = Data.GetMVStyle();
  return Style != nullptr && StyleNo >= 0 && StyleNo < Style->StyleCount(mvskText) && Style->IsUnicodeStyle(StyleNo);
}

}  // namespace

bool LoadTextFromStream(TCustomMVData& Data, TStream& Stream, int32_t StyleNo, int32_t ParaNo, bool SingleParagraph) {
  try {
    std::string Bytes;
    ReadRest(Stream, false, Bytes);
    if (Bytes.empty()) return true;
    ReplaceNullChars(Bytes);
    const uint32_t CodePage = Data.GetStyleCodePage(StyleNo < 0 ? 0 : StyleNo);
    const bool ToUnicode = UnicodeStyle(Data, StyleNo);
    // FIXME: converted to a Unicode style, a vertical tab becomes a line break.
    std::u16string Text = AnsiToWide(CodePage, Bytes);
    if (!ToUnicode) {
      // Keep the bytes exactly: split on the single-byte line ends and add each piece as is.
      std::string Line;
      bool Pending = true, Page = false;
      char Partner = 0;
      const std::string Tab(size_t(SpacesInTab(Data)), ' ');
      const bool SavedAllow = Data.AllowNewParagraphs();
      auto Flush = [&]() {
        Data.AddText(Line, StyleNo, Pending || Page ? ParaNo : -1, int32_t(0));
        if (Page && Data.AllowsPageBreaks() && Data.GetItemCount() > 1) Data.SetPageBreakAt(Data.GetItemCount() - 1, true);
        if (SingleParagraph) Data.SetAllowNewParagraphs(false);
        Line.clear();
        Pending = Page = false;
      };
      for (char C : Bytes) {
        if (Partner != 0 && C == Partner) {
          Partner = 0;
          continue;
        }
        Partner = 0;
        if (C == '\r' || C == '\n' || C == '\f') {
          Flush();
          Pending = true;
          Partner = C == '\r' ? '\n' : C == '\n' ? '\r' : 0;
          Page = C == '\f';
          continue;
        }
        if (C == '\t') Line += Tab;
        else Line.push_back(C);
      }
      if (!Line.empty() || Pending) Flush();
      Data.SetAllowNewParagraphs(SavedAllow);
      return true;
    }
    AddLines(Data, Text, StyleNo, ParaNo, SingleParagraph, true, CodePage);
    return true;
  } catch (...) {
    return false;
  }
}

bool LoadUnicodeTextFromStream(TCustomMVData& Data, TStream& Stream, int32_t StyleNo, int32_t ParaNo,
                               bool SingleParagraph) {
  try {
    std::string Bytes;
    ReadRest(Stream, false, Bytes);
    if (Bytes.size() % 2 != 0) return false;
    std::u16string Text = ItemBytesToWide(Bytes);
    if (!Text.empty() && Text.front() == 0xFEFF) {
      Text.erase(0, 1);
    } else if (!Text.empty() && Text.front() == 0xFFFE) {
      Text.erase(0, 1);
      for (char16_t& C : Text) C = char16_t((C >> 8) | (C << 8));
    }
    const uint32_t CodePage = Data.GetStyleCodePage(StyleNo < 0 ? 0 : StyleNo);
    if (Text.empty()) {
      Data.AddText("", StyleNo, ParaNo, int32_t(0));
      return true;
    }
    AddLines(Data, Text, StyleNo, ParaNo, SingleParagraph, UnicodeStyle(Data, StyleNo), CodePage);
    return true;
  } catch (...) {
    return false;
  }
}

bool SaveTextToStream(TCustomMVData& Data, TStream& Stream, bool Unicode, bool WriteBOM, uint32_t CodePage) {
  try {
    std::u16string Out;
    std::string OutA;
    if (Unicode && WriteBOM) Out.push_back(0xFEFF);
    for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
      const TCustomMVItemInfo& Item = *Data.GetItem(I);
      if (I > 0 && !Item.GetSameLineFlag()) {
        Out += u"\r\n";
        OutA += "\r\n";
      }
      if (Item.StyleNo < 0 && Item.StyleNo != mvsTab) continue;
      if (Item.StyleNo == mvsTab) {
        Out += u"\t";
        OutA += "\t";
        continue;
      }
      const std::u16string W = Item.IsUnicode() ? Data.GetItemTextW(I) : AnsiToWide(Data.GetStyleCodePage(Item.StyleNo), Data.GetItemTextRaw(I));
      Out += W;
      OutA += Item.IsUnicode() ? WideToAnsi(CodePage, W) : Data.GetItemTextRaw(I);
    }
    Stream.WriteString(Unicode ? WideToItemBytes(Out) : OutA);
    return true;
  } catch (...) {
    return false;
  }
}

bool SaveTextToFile(TCustomMVData& Data, const std::string& FileName, bool Unicode, uint32_t CodePage) {
  try {
    TAtomicFileStream Stream(FileName);
    if (!SaveTextToStream(Data, Stream, Unicode, Unicode, CodePage)) return false;
    Stream.Commit();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace mvx
