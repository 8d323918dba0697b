// Pages of our CSS writer import back: the same texts in order, in text and paragraph styles
// that look the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/CustomMVData.h"
#include "engine/tables/TableItem.h"
#include "platform/Color.h"
#include "tests/formats/html/HTMLFixture.h"
#include "tests/formats/htmlimport/ImporterFixture.h"

namespace mvx::test {
namespace {

// The name goes into the failure messages. The variants cover pages with and without UTF-8, the
// XHTML spelling, and a page written without a default style, so the importer has to cope with
// each form of the same document.
const THTMLVariant CSSVariants[] = {
    {"CSS", false, {}},
    {"CSS UTF-8", false, {mvsoUTF8}},
    {"CSS XHTML", false, {mvsoXHTML, mvsoUTF8}},
    {"CSS no default style", false, {mvsoNoDefCSSStyle}},
};

// Reads the encoding from the page's own declaration, so one test body serves the ANSI and the
// UTF-8 variants. It must be set before the import, which goes by the importer's Encoding.
TMVHTMLEncoding EncodingOf(const std::string& Page) {
  return mvx::HTMLDeclaresUTF8(Page) ? mvhtmleUTF8 : mvhtmleANSI;
}

// Every text of the writers' fixture comes back, in the order of the document.
TEST(ImporterRoundTrip, FixtureTextsInOrder) {
  for (const THTMLVariant& Variant : CSSVariants) {
    THTMLDocument Source;
    Source.BuildFixture();
    const std::string Page = Source.Write(Variant);
    TImporterFixture F;
    F.Importer.Encoding = EncodingOf(Page);
    // Relative sources in the page are resolved against the folder of the source document.
    F.Importer.BasePath = Source.Folder.Path() + "/";
    F.Import(Page);
    std::string Text = Dump(F.Doc());
    // The texts outside tables and notes, in the order of the document.
    const char* const InOrder[] = {"Plain paragraph", "Bold words", "First item", "Second item",
                                   "After the table", "Link text",  "Hinted text"};
    // The search for each text starts behind the one before, so a text that comes back too early
    // is not found. After a miss the position stays, and the remaining texts are still checked
    // from there.
    size_t From = 0;
    for (const std::string Wanted : InOrder) {
      const size_t At = Text.find(Wanted, From);
      EXPECT_NE(At, std::string::npos) << Variant.Name << ": " << Wanted << "\n" << Text;
      if (At != std::string::npos)
        From = At + Wanted.size();
    }
    TMVTableItemInfo* Table = F.FirstTable(F.Doc());
    ASSERT_NE(Table, nullptr) << Variant.Name;
    EXPECT_EQ(Table->GetRowCount(), 2) << Variant.Name;
    EXPECT_EQ(Table->GetColCount(), 2) << Variant.Name;
    // A null cell is a slot covered by a merged neighbour: the 2 x 2 grid has to come back with
    // its merge, not only with its size.
    EXPECT_EQ(Table->GetCell(1, 1), nullptr) << Variant.Name;
    EXPECT_NE(Dump(*Table->GetCell(0, 1)).find("Cell one"), std::string::npos) << Variant.Name;
  }
}

// A document of styled texts in aligned paragraphs: each text comes back in a text style of the
// same look, in a paragraph of the same alignment and spacing.
TEST(ImporterRoundTrip, TextAndParagraphStyles) {
  for (const THTMLVariant& Variant : CSSVariants) {
    THTMLDocument Source;
    TMVStyle& Sheet = Source.Sheet;
    // AddTextStyle and AddParaStyle give the index of the new style, used below both to change it
    // and to refer to it from the items.
    const int32_t Italic = AddTextStyle(Sheet);
    Sheet.TextStyles().Items(Italic)->SetStyle({fsItalic, fsUnderline});
    const int32_t Red = AddTextStyle(Sheet);
    Sheet.TextStyles().Items(Red)->SetColor(TColor(0x0000FF));
    Sheet.TextStyles().Items(Red)->SetSize(14);
    const int32_t Centred = AddParaStyle(Sheet);
    Sheet.ParaStyles().Items(Centred)->SetAlignment(mvaCenter);
    const int32_t Right = AddParaStyle(Sheet);
    Sheet.ParaStyles().Items(Right)->SetAlignment(mvaRight);
    Sheet.ParaStyles().Items(Right)->SetSpaceBefore(12);
    Sheet.ParaStyles().Items(Right)->SetLeftIndent(20);
    TCustomMVData& Doc = Source.Doc;
    // A paragraph number of -1 continues the current paragraph, so the six texts form three
    // paragraphs of two items.
    Doc.AddTextNoTag("Plain words", 0, 0);
    Doc.AddTextNoTag("Bold words", Source.BoldStyle, -1);
    Doc.AddTextNoTag("Centred italic", Italic, Centred);
    Doc.AddTextNoTag("Red words", Red, -1);
    Doc.AddTextNoTag("Right plain", 0, Right);
    Doc.AddTextNoTag("Right bold", Source.BoldStyle, -1);
    const std::string Page = Source.Write(Variant);

    TImporterFixture F;
    F.Importer.Encoding = EncodingOf(Page);
    F.Import(Page);
    for (int32_t I = 0; I < Doc.GetItemCount(); ++I) {
      const std::string Text = ItemText(Doc, I);
      // Items are matched by text because their numbers may differ after the import. FindText
      // gives the first match, so the texts of this document have to stay distinct.
      const int32_t Got = F.FindText(F.Doc(), Text);
      ASSERT_GE(Got, 0) << Variant.Name << ": " << Text << "\n" << Dump(F.Doc()) << "\n" << Page;
      // Styles are compared property by property, not by number: the importer builds its own style
      // sheet and may number the same look differently.
      const TFontInfo& Want = *Sheet.TextStyles().Items(Doc.GetItem(I)->StyleNo);
      const TFontInfo& Have = F.TextStyleOf(F.Doc(), Got);
      EXPECT_EQ(Have.Style(), Want.Style()) << Variant.Name << ": " << Text;
      EXPECT_EQ(Have.Size(), Want.Size()) << Variant.Name << ": " << Text;
      // ColorToRGB turns system colours such as clWindowText into plain values, so a default
      // colour equals the fixed colour the page carries for it.
      EXPECT_EQ(ColorToRGB(Have.Color()), ColorToRGB(Want.Color())) << Variant.Name << ": " << Text;
      const TParaInfo& WantPara = *Sheet.ParaStyles().Items(Doc.GetItem(I)->ParaNo);
      const TParaInfo& HavePara = F.ParaStyleOf(F.Doc(), Got);
      EXPECT_EQ(HavePara.Alignment(), WantPara.Alignment()) << Variant.Name << ": " << Text;
      EXPECT_EQ(HavePara.SpaceBefore(), WantPara.SpaceBefore()) << Variant.Name << ": " << Text;
      EXPECT_EQ(HavePara.LeftIndent(), WantPara.LeftIndent()) << Variant.Name << ": " << Text;
      // Checks the grouping too: the second text of each pair must not start a paragraph of its
      // own.
      EXPECT_EQ(F.Doc().StartsParagraphAt(Got), Doc.StartsParagraphAt(I))
          << Variant.Name << ": " << Text;
    }
  }
}

}  // namespace
}  // namespace mvx::test
