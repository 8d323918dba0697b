// Inserting an XML file at the caret of an editor: the content goes before the caret's item, or
// after it when the caret stands at the item's end, joins its neighbours, takes one Undo to go,
// lands in the table cell being edited, and is refused where the viewer is no editor or the
// editor takes no change.
#include "formats/xml/component/MarrowViewXML.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/edit/EditMVData.h"
#include "engine/layout/PrintComponent.h"
#include "engine/model/CustomMVData.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableInplaceEdit.h"
#include "engine/tables/TableItem.h"
#include "platform/Stream.h"
#include "platform/printing/Printer.h"
#include "tests/formats/xmlcomponent/ComponentFixture.h"
#include "tests/support/CellEditorWindow.h"
#include "tests/support/HeadlessViewer.h"

namespace mvx::xmlcomptest {
namespace {

std::vector<std::string> Texts(const TCustomMVData& Data) {
  std::vector<std::string> Out;
  for (int32_t I = 0; I < Data.GetItemCount(); ++I)
    Out.push_back((Data.GetItem(I)->StartsParagraph() ? "| " : "") + Data.GetItemTextRaw(I));
  return Out;
}

void Insert(TMarrowViewXML& Component, const std::string& Xml) {
  FromBytes(Xml, [&](TStream& S) { Component.InsertFromStream(S); });
}

const std::string NewParagraph = "<mvxml><document><text>XYZ</text></document></mvxml>";
const std::string SameParagraph = "<mvxml><document><text br=\"0\">XYZ</text></document></mvxml>";

// Where the content goes, where the caret ends, and that one Undo gives the document back.
TEST(MarrowViewXMLInsert, GoesBeforeTheCaretsItemOrAfterItAtItsEnd) {
  struct TCase {
    const char* Name;
    int32_t CaretItem, CaretOffset, Selected;  // Selected characters from the caret on
    const std::string& Xml;
    std::vector<std::string> Expected;
    int32_t EndItem, EndOffset;  // the caret afterwards
  };
  const TCase Cases[] = {
      {"inside an item", 0, 2, 0, NewParagraph, {"| XYZ", "| one", "| two"}, 0, 4},
      {"at an item's start", 1, 1, 0, NewParagraph, {"| one", "| XYZ", "| two"}, 1, 4},
      {"at an item's end", 0, 4, 0, NewParagraph, {"| one", "| XYZ", "| two"}, 1, 4},
      {"at the document's end", 1, 4, 0, NewParagraph, {"| one", "| two", "| XYZ"}, 2, 4},
      {"joining the item before", 0, 4, 0, SameParagraph, {"| oneXYZ", "| two"}, 0, 7},
      {"joining the last item", 1, 4, 0, SameParagraph, {"| one", "| twoXYZ"}, 1, 7},
      {"over a selection to the item's end",
       0,
       2,
       2,
       NewParagraph,
       {"| o", "| XYZ", "| two"},
       1,
       4},
      {"over a selection at an item's start",
       0,
       1,
       1,
       SameParagraph,
       {"| XYZ", "| ne", "| two"},
       0,
       4},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TComponentFixture T;
    T.F->Select(Case.CaretItem, Case.CaretOffset, Case.Selected);
    const std::string Before = NativeForm(T.Data());
    ASSERT_NO_THROW(Insert(T.Component, Case.Xml));
    EXPECT_EQ(Texts(T.Data()), Case.Expected);
    EXPECT_EQ(T.F->CaretItemNo(), Case.EndItem);
    EXPECT_EQ(T.F->CaretOffset(), Case.EndOffset);
    EXPECT_TRUE(T.Editor().Modified());
    T.Editor().Undo();
    EXPECT_EQ(NativeForm(T.Data()), Before);
    T.Editor().Redo();
    EXPECT_EQ(Texts(T.Data()), Case.Expected);
  }
}

// A refused file leaves the selection it would have replaced.
TEST(MarrowViewXMLInsert, ARefusedFileKeepsTheSelection) {
  TComponentFixture T;
  T.F->Select(0, 1, 3);
  const std::string Before = T.State();
  EXPECT_THROW(Insert(T.Component, "<mvxml><document><text>&#1114112;</text></document></mvxml>"),
               Exception);
  EXPECT_THROW(Insert(T.Component, "<mvxml><style><font color=\"bad\" /><para /></style></mvxml>"),
               Exception);
  EXPECT_EQ(T.State(), Before);
  EXPECT_TRUE(T.Editor().SelectionExists());
  EXPECT_FALSE(T.Editor().Modified());
}

// A file of several paragraphs, a table and its own styles goes in as a whole; its styles
// join the sheet, and one Undo takes all of it out again.
TEST(MarrowViewXMLInsert, InsertsADocumentWithItsStylesAsOneStep) {
  TComponentFixture Source;
  const int32_t Bold = Source.AddBoldStyle();
  Source.F->SetParagraphs({"first"});
  Source.Editor().AddTextNoTag("strong", Bold, -1);
  TMVTableItemInfo& Table = mvx::test::AppendTable(Source.Data(), 1, 2);
  Table.GetCell(0, 1)->SetItemTextRaw(0, "in a cell");
  Source.Editor().AddTextNoTag("last", 0, 0);
  const std::string Xml = SaveXml(Source.Component);

  TComponentFixture T;
  T.F->Select(1, 4, 0);  // the end of "two"
  const std::string Before = NativeForm(T.Data());
  const int32_t Styles = T.F->Sheet.TextStyles().Count();
  ASSERT_NO_THROW(Insert(T.Component, Xml));
  ASSERT_EQ(T.Data().GetItemCount(), 6);
  EXPECT_EQ(T.Data().GetItemTextRaw(3), "strong");
  const int32_t StyleNo = T.Data().GetItem(3)->StyleNo;
  EXPECT_TRUE(T.F->Sheet.TextStyles().Items(StyleNo)->Style().Contains(fsBold));
  EXPECT_EQ(T.F->Sheet.TextStyles().Count(), Styles + 1);
  EXPECT_EQ(T.Data().GetItem(4)->StyleNo, mvsTable);
  EXPECT_EQ(T.F->CaretItemNo(), 5);
  T.Editor().Undo();
  EXPECT_EQ(NativeForm(T.Data()), Before);
}

// An insertion takes the file's print settings and viewer settings only when asked; a viewer
// setting that does not convert refuses the file before anything goes in.
TEST(MarrowViewXMLInsert, TakesPrintAndViewerSettingsOnlyWhenAsked) {
  TMVFakePrinter Printer(96, 96, 400, 600, 10, 20);
  const std::string Xml = "<mvxml><print leftmargin=\"33\"/><document "
                          "leftmargin=\"41\"><text>XYZ</text></document></mvxml>";
  struct TCase {
    const char* Name;
    bool InsLoadPrint, InsLoadBackground;
    int32_t PrintMargin, ViewMargin;
  };
  const TCase Cases[] = {
      {"the defaults", false, false, 20, 5},
      {"print settings", true, false, 33, 5},
      {"viewer settings", false, true, 20, 41},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TMVPrint Print(Printer);
    Print.LeftMarginMM = 20;
    TComponentFixture T;
    T.Editor().SetLeftMargin(5);
    T.Component.MVPrint = &Print;
    T.Component.InsLoadPrint = Case.InsLoadPrint;
    T.Component.InsLoadBackground = Case.InsLoadBackground;
    ASSERT_NO_THROW(Insert(T.Component, Xml));
    EXPECT_EQ(Print.LeftMarginMM, Case.PrintMargin);
    EXPECT_EQ(T.Editor().LeftMargin(), Case.ViewMargin);
    EXPECT_EQ(T.Data().GetItemCount(), 3);
  }
  TComponentFixture T;
  T.Component.InsLoadBackground = true;
  const std::string Before = T.State();
  EXPECT_THROW(
      Insert(T.Component,
             "<mvxml><document backcolor=\"no colour\"><text>XYZ</text></document></mvxml>"),
      Exception);
  EXPECT_EQ(T.State(), Before);
}

// While a table cell is edited the content goes into that cell; the component points at the
// main editor again afterwards, also when the file is refused.
TEST(MarrowViewXMLInsert, GoesIntoTheCellBeingEdited) {
  TComponentFixture T;
  T.F->SetParagraphs({"before"});
  TMVTableItemInfo& Table = mvx::test::AppendTable(T.Data(), 2, 2);
  Table.GetCell(0, 0)->SetItemTextRaw(0, "one");
  T.Editor().AddTextNoTag("after", 0, 0);
  T.Editor().Format();
  T.F->Show();
  Table.EditCell(0, 0);
  TCustomMarrowViewEdit* Cell = T.Editor().GetNestedEditor();
  ASSERT_NE(Cell, nullptr);
  mvx::test::SelectInEditor(*Cell, 0, 4, 0);  // the end of "one"

  EXPECT_THROW(Insert(T.Component, NewParagraph.substr(0, 20)), Exception);
  EXPECT_EQ(T.Component.MarrowView, &T.Editor());
  EXPECT_EQ(Texts(Cell->EditData()), (std::vector<std::string>{"| one"}));

  ASSERT_NO_THROW(Insert(T.Component, NewParagraph));
  EXPECT_EQ(T.Component.MarrowView, &T.Editor());
  EXPECT_EQ(Texts(Cell->EditData()), (std::vector<std::string>{"| one", "| XYZ"}));
  EXPECT_EQ(Texts(T.Data()), (std::vector<std::string>{"| before", "| ", "| after"}));
}

// Where nothing may be inserted, nothing is: a viewer raises, an editor that takes no change
// and a component without a viewer leave the document and the meta element alone.
TEST(MarrowViewXMLInsert, IsRefusedWhereNothingMayGoIn) {
  const std::string Xml =
      "<mvxml><meta><a>b</a></meta><document><text>XYZ</text></document></mvxml>";
  {
    mvx::test::THeadlessViewer Viewer;
    Viewer.View.AddTextNoTag("viewed", 0, 0);
    TMarrowViewXML Component;
    Component.MarrowView = &Viewer.View;
    try {
      Insert(Component, Xml);
      ADD_FAILURE() << "no exception";
    } catch (const EMarrowViewXMLError& E) {
      EXPECT_EQ(E.Message(), "Insertion is allowed only in MarrowViewEdit");
    }
    EXPECT_EQ(Texts(Viewer.View.MVData()), (std::vector<std::string>{"| viewed"}));
    EXPECT_EQ(Component.Meta().Children.Count(), 0);
    // Loading into a viewer is fine.
    ASSERT_NO_THROW(FromBytes(Xml, [&](TStream& S) { Component.LoadFromStream(S); }));
    EXPECT_EQ(Texts(Viewer.View.MVData()), (std::vector<std::string>{"| XYZ"}));
  }
  TComponentFixture ReadOnly;
  ReadOnly.Editor().SetReadOnly(true);
  const std::string Before = ReadOnly.State();
  ASSERT_NO_THROW(Insert(ReadOnly.Component, Xml));
  EXPECT_EQ(ReadOnly.State(), Before);

  TComponentFixture Unset;
  Unset.Component.MarrowView = nullptr;
  const std::string Kept = Unset.State();
  ASSERT_NO_THROW(Insert(Unset.Component, Xml));
  ASSERT_NO_THROW(FromBytes(Xml, [&](TStream& S) { Unset.Component.LoadFromStream(S); }));
  EXPECT_EQ(Unset.State(), Kept);
}

}  // namespace
}  // namespace mvx::xmlcomptest
