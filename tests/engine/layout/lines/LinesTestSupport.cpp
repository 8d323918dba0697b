/*
 * Builds small documents in the fixed test font, lays them out and turns the resulting draw items
 * into strings that suites can compare. Items and settings go in first, then FormatFor creates the
 * draw items, and ScreenLines or DrawItemFields read them. Both readers work on the draw items of
 * the last layout, so later additions need another FormatFor.
 */
#include "LinesTestSupport.h"

#include <QString>

namespace mvx::linestest {

TLinesDocument::TLinesDocument() {
  // Lines wrap at the client width, however wide an unbreakable word is.
  Doc.SetOptions(TMVOptions{mvoClientTextWidth});
}

void TLinesDocument::FormatFor(int32_t ClientWidth) {
  Doc.ClientWidth = ClientWidth;
  Doc.ClientHeight = 1000;
  Doc.Format(false);
}

void TLinesDocument::Add(const std::string& Text, int32_t StyleNo, int32_t ParaNo) {
  Doc.AddTextNoTag(Text, StyleNo, ParaNo);
}

void TLinesDocument::AddWide(std::u16string_view Text, int32_t StyleNo, int32_t ParaNo) {
  mvx::test::AddWideText(Sheet, Doc, Text, StyleNo, ParaNo);
}

void TLinesDocument::AddLineBreak(const std::string& Text, int32_t StyleNo) {
  mvx::test::AddLineBreakText(Doc, Text, StyleNo);
}

std::vector<std::string> ScreenLines(const TCustomMVFormattedData& Doc) {
  std::vector<std::string> Lines;
  for (int32_t I = 0; I < Doc.DrawItems.Count(); ++I) {
    const TMVDrawLineInfo& D = *Doc.DrawItems[I];
    // The empty check gives Lines.back() a line to work on even if the first item does not start
    // one.
    if (D.StartsLine || Lines.empty())
      Lines.emplace_back();
    else
      Lines.back() += "|";
    // A negative style number marks an item without text.
    if (Doc.GetItem(D.ItemNo)->StyleNo < 0) {
      Lines.back() += "#";
      continue;
    }
    const std::string Text = Doc.DrawItems.GetDrawItemText(I, Doc);
    // Unicode text arrives as raw bytes in a std::string, two for each UTF-16 unit, hence the cast
    // and the halved size.
    if (Doc.GetItem(D.ItemNo)->IsUnicode())
      Lines.back() += QString::fromUtf16(reinterpret_cast<const char16_t*>(Text.data()),
                                         qsizetype(Text.size() / 2))
                          .toStdString();
    else
      Lines.back() += Text;
  }
  return Lines;
}

std::string DrawItemFields(const TCustomMVFormattedData& Doc, int32_t DrawNo) {
  const TMVDrawLineInfo& D = *Doc.DrawItems[DrawNo];
  return std::to_string(D.ItemNo) + " " + std::to_string(D.FirstChar) + " " +
         std::to_string(D.CharCount) + " " + std::to_string(D.Left) + " " + std::to_string(D.Top) +
         " " + std::to_string(D.Width) + " " + std::to_string(D.Height) + " " +
         std::to_string(int(D.StartsLine));
}

}  // namespace mvx::linestest
