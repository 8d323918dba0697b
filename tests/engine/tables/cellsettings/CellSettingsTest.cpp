// The cell editor as part of the editor around its table: read-only state, permission, page
// setup and RTF import settings are the outer editor's; the standard undo requests answer for
// the cell's history and the document's; a transparent cell editor is painted again when the
// view around it scrolls over a background that stays put.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/edit/EditMVData.h"
#include "engine/edit/UndoList.h"
#include "engine/model/DocParameters.h"
#include "engine/model/MVStyle.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableInplaceData.h"
#include "engine/tables/TableInplaceEdit.h"
#include "engine/tables/TableItem.h"
#include "formats/rtf/RTFImport.h"
#include "formats/rtf/RTFWriter.h"
#include "platform/Stream.h"
#include "platform/controls/QtHost.h"
#include "tests/support/CellEditorWindow.h"
#include "tests/support/EditorFixture.h"

namespace mvx::test {
namespace {

// "before", a 2 x 2 table, then enough paragraphs for the view to scroll; each cell editor
// gets a window of its own.
class CellSettingsTest : public testing::Test {
public:
  CellSettingsTest() {
    mvx::RegisterTableItemType();
    mvx::SetCellEditorHostFactory([this](TCustomControl& Editor, TCustomControl&) {
      auto Host = mvx::test::MakeCellEditorWindow(Editor);
      CellHost = Host.get();
      return Host;
    });
    F = std::make_unique<TEditorFixture>(300, 150);
    F->SetParagraphs({"before"});
    TMVEditMVData& Data = F->Editor.EditData();
    Table = &mvx::test::AppendTable(Data, 2, 2);
    for (int I = 0; I < 30; ++I)
      F->Editor.AddTextNoTag("line " + std::to_string(I), 0, 0);
    F->Show();
  }
  ~CellSettingsTest() override {
    F.reset();
    mvx::SetCellEditorHostFactory(nullptr);
  }

  TMVTableInplaceEdit* CellEditor() const { return Table->CellEditor(); }
  void Open(int32_t Row, int32_t Col) {
    Table->StartCellEditing(-1, Row, Col, true, false, false, true, false);
    ASSERT_NE(CellEditor(), nullptr);
    QApplication::processEvents();
  }
  void TypeIntoCell(const char* Text) {
    QTest::keyClicks(&CellHost->Viewport(), Text);
    QApplication::processEvents();
  }
  std::string EditorText() const { return ItemsText(CellEditor()->EditData()); }

  std::unique_ptr<TEditorFixture> F;
  TMVTableItemInfo* Table = nullptr;
  TQtControlHost* CellHost = nullptr;  // the newest cell editor's window
};

TEST_F(CellSettingsTest, TheCellEditorTakesTheOuterEditorsDocumentSettings) {
  TMVOptions Options = F->Editor.Options();
  Options.Include(mvoShowSpecialCharacters);
  F->Editor.SetOptions(Options);
  TMVRTFOptions RTFOptions = F->Editor.RTFOptions();
  RTFOptions.Include(mvrtfSaveDocParameters);
  F->Editor.SetRTFOptions(RTFOptions);
  TMVFOptions MVFOptions = F->Editor.MVFOptions();
  MVFOptions.Exclude(mvfoSaveBinary);
  F->Editor.SetMVFOptions(MVFOptions);
  Open(0, 0);
  EXPECT_EQ(CellEditor()->Options(), F->Editor.Options());
  EXPECT_EQ(CellEditor()->RTFOptions(), F->Editor.RTFOptions());
  EXPECT_EQ(CellEditor()->MVFOptions(), F->Editor.MVFOptions());
  EXPECT_EQ(CellEditor()->Style(), &F->Sheet);
  EXPECT_EQ(CellEditor()->VSmallStep(), 1);
  // Neither the main document's nor an editor's own jumps and drag and drop.
  EXPECT_EQ(CellEditor()->ViewerFlags(), 0x0C02);
}

TEST_F(CellSettingsTest, ReadOnlyStateAndPermissionAreTheOuterEditors) {
  int32_t Asked = 0;
  F->Editor.OnChanging = [&Asked](TCustomMarrowViewEdit&, bool&) { ++Asked; };
  Open(0, 0);
  TypeIntoCell("ab");
  EXPECT_EQ(EditorText(), "ab");
  EXPECT_GT(Asked, 0);  // asked at the editor around the table

  F->Editor.OnChanging = [](TCustomMarrowViewEdit&, bool& CanEdit) { CanEdit = false; };
  TypeIntoCell("c");
  EXPECT_EQ(EditorText(), "ab");  // refused there
  F->Editor.OnChanging = nullptr;

  CellEditor()->SetReadOnly(true);
  EXPECT_TRUE(F->Editor.ReadOnly());
  EXPECT_TRUE(CellEditor()->ReadOnly());
  TypeIntoCell("d");
  EXPECT_EQ(EditorText(), "ab");
  F->Editor.SetReadOnly(false);
  EXPECT_FALSE(CellEditor()->ReadOnly());
  TypeIntoCell("e");
  EXPECT_EQ(EditorText(), "abe");
}

// The table hands the cell's history back with the editor made read-only until its posted
// undo (redo) comes: that undo lifts the state first.
TEST_F(CellSettingsTest, TheHandedBackUndoAndRedoRunInAReadOnlyCellEditor) {
  Open(0, 0);
  TypeIntoCell("xy");
  struct TCase {
    uint32_t Msg;
    const char* Text;
  };
  for (const TCase& Case : {TCase{WM_MVCELLUNDO, ""}, TCase{WM_MVCELLREDO, "xy"}}) {
    SCOPED_TRACE(Case.Msg);
    CellEditor()->SetReadOnlyFlag(true);
    ASSERT_TRUE(CellEditor()->ReadOnly());
    CellEditor()->PostMessage(std::make_unique<TControlMessage>(Case.Msg));
    QApplication::processEvents();
    EXPECT_EQ(EditorText(), Case.Text);
    EXPECT_FALSE(CellEditor()->ReadOnly());
  }
}

// The requests answer for what an undo from the cell would do: the cell's own group, else the
// document's last group (which closes the cell editor first).
TEST_F(CellSettingsTest, UndoRequestsAnswerForTheCellAndTheDocument) {
  struct TCase {
    const char* Name;
    bool DocumentGroup;
    bool CellGroup;
    int32_t CanUndo;
  };
  const TCase Cases[] = {
      {"nothing to undo", false, false, 0},
      {"the document's typing", true, false, 1},
      {"the cell's typing", false, true, 1},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    F->Editor.EditData().UndoHistory->Clear();
    F->Editor.EditData().RedoHistory->Clear();
    if (Case.DocumentGroup) {
      SelectInEditor(F->Editor, 0, 1, 0);
      F->Editor.InsertText("z", false);
    }
    Open(0, 0);
    if (Case.CellGroup)
      TypeIntoCell("q");
    TCustomMarrowViewEdit& Cell = *CellEditor();  // asked as any editor control
    EXPECT_EQ(Cell.EMCanUndo(), Case.CanUndo);
    EXPECT_EQ(Cell.EMCanRedo(), 0);
    EXPECT_EQ(Cell.WMUndo(), Case.CanUndo);
    QApplication::processEvents();  // the document's undo closes the cell editor first
    EXPECT_EQ(F->Editor.EMCanRedo(), Case.CanUndo);
    if (TCustomMarrowViewEdit* Still = CellEditor()) {
      EXPECT_EQ(Still->EMCanRedo(), Case.CanUndo);
      EXPECT_EQ(Still->EMRedo(), Case.CanUndo);
      Table->DestroyInplaceEditor(true);
    }
    QApplication::processEvents();
  }
}

std::string SavedRTF(TCustomMarrowView& View) {
  TMemoryStream Stream;
  EXPECT_TRUE(View.SaveRTFToStream(Stream, false));
  return Stream.Bytes();
}

TEST_F(CellSettingsTest, PageSetupAndRTFImportSettingsAreTheOuterEditors) {
  mvx::InstallRTFWriter();
  mvx::InstallRTFReader();
  TMVRTFOptions RTFOptions = F->Editor.RTFOptions();
  RTFOptions.Include(mvrtfSaveDocParameters);
  F->Editor.SetRTFOptions(RTFOptions);
  Open(0, 0);
  EXPECT_FALSE(CellEditor()->HasDocParameters());
  EXPECT_FALSE(CellEditor()->HasRTFReadProperties());

  TMVDocParameters Page;
  Page.Orientation = poLandscape;
  Page.PageWidth = 11;
  Page.PageHeight = 8.5;
  F->Editor.SetDocParameters(&Page);
  TypeIntoCell("cell");
  EXPECT_TRUE(CellEditor()->HasDocParameters());
  EXPECT_EQ(CellEditor()->DocParameters(), F->Editor.DocParameters());
  // The cell's text written as RTF (a copy) carries the document's page.
  EXPECT_NE(SavedRTF(*CellEditor()).find("\\landscape\\paperw15840\\paperh12240"), std::string::npos);

  auto* Outer = dynamic_cast<TMVRTFImportSettings*>(F->Editor.RTFReadProperties());
  ASSERT_NE(Outer, nullptr);
  EXPECT_TRUE(CellEditor()->HasRTFReadProperties());
  EXPECT_EQ(CellEditor()->RTFReadProperties(), Outer);
  // RTF inserted into the cell, or loaded by its editor, reads as the outer editor's settings
  // say.
  struct TCase {
    const char* Name;
    bool Skip;
    bool Load;
  };
  const TCase Cases[] = {
      {"inserted, hidden text skipped", true, false},
      {"inserted, hidden text kept", false, false},
      {"loaded, hidden text skipped", true, true},
      {"loaded, hidden text kept", false, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Outer->SkipHiddenText = Case.Skip;
    SelectInEditor(*CellEditor(), 0, 1, 0);
    TMemoryStream Stream;
    const std::string Rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 x{\\v hidden}y}";
    Stream.WriteBuffer(Rtf.data(), int64_t(Rtf.size()));
    Stream.SetPosition(0);
    ASSERT_TRUE(Case.Load ? CellEditor()->LoadRTFFromStream(Stream) : CellEditor()->InsertRTFFromStream(Stream));
    EXPECT_EQ(EditorText().find("xhiddeny") != std::string::npos, !Case.Skip) << EditorText();
    CellEditor()->Clear();
    CellEditor()->AddTextNoTag("", 0, 0);
    CellEditor()->Format();
  }
}

// A view whose background stays put while its document scrolls (FullRedraw) has a transparent
// cell editor paint itself again in the same pass of the event loop: what it shows of that
// background moved. A cell with a colour of its own paints over the background and is only
// painted with the view around it.
TEST_F(CellSettingsTest, ScrollingOverAFixedBackgroundRepaintsATransparentCellEditor) {
  struct TCase {
    const char* Name;
    TColor CellColor;
    bool Horizontal;
    bool Repainted;
  };
  const TCase Cases[] = {
      {"transparent, scrolled down", clNone, false, true},
      {"transparent, scrolled right", clNone, true, true},
      {"coloured, scrolled down", clYellow, false, false},
      {"coloured, scrolled right", clYellow, true, false},
  };
  F->Editor.SetMinTextWidth(600);  // wider than the view: it scrolls both ways
  F->Editor.Format();
  F->Editor.SetFullRedraw(true);
  Table->SetColor(clNone);
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    F->Editor.SetVPos(0, true);
    F->Editor.SetHPos(0);
    Table->GetCell(0, 0)->SetColor(Case.CellColor);
    Open(0, 0);
    ASSERT_EQ(CellEditor()->Transparent, Case.CellColor == clNone);
    int32_t Paints = 0, ViewPaints = 0;
    CellEditor()->OnPaint = [&Paints](TCustomMarrowView&, TCanvas&, bool Prepaint) { Paints += Prepaint ? 0 : 1; };
    F->Editor.OnPaint = [&ViewPaints](TCustomMarrowView&, TCanvas&, bool Prepaint) {
      ViewPaints += Prepaint ? 0 : 1;
    };
    QApplication::processEvents();
    Paints = ViewPaints = 0;
    if (Case.Horizontal)
      F->Editor.SetHPos(F->Editor.HPos() + 3);
    else
      F->Editor.SetVPos(F->Editor.VPos() + 3, true);
    // The scroll asks for the paints; the event loop's pass makes them.
    EXPECT_EQ(Paints, 0);
    QApplication::processEvents();
    ASSERT_GT(ViewPaints, 0);
    // A coloured cell editor is painted at most with the parts of the view painted around it.
    if (Case.Repainted)
      EXPECT_GT(Paints, 0);
    else
      EXPECT_LE(Paints, ViewPaints);
    CellEditor()->OnPaint = nullptr;
    F->Editor.OnPaint = nullptr;
    Table->DestroyInplaceEditor(true);
    QApplication::processEvents();
  }
}

// The size of the cell editor's document is noted when it is set, for the table to see in the
// change notification whether the cell may have changed its size; taking the note clears it.
TEST_F(CellSettingsTest, TheCellEditorTellsWhetherItsDocumentsSizeWasSet) {
  Open(0, 0);
  EXPECT_TRUE(CellEditor()->TakeAreaSizeChanged());  // laid out when it opened
  EXPECT_FALSE(CellEditor()->TakeAreaSizeChanged());
  std::vector<bool> Seen;  // at each change notification, before the table's handler
  auto TableHandler = CellEditor()->OnCellChange;
  CellEditor()->OnCellChange = [&Seen, TableHandler](TMVTableInplaceEdit& Sender, bool ClearRedo) {
    Seen.push_back(Sender.TakeAreaSizeChanged());
    TableHandler(Sender, ClearRedo);
    Sender.TakeAreaSizeChanged();  // what the table's own layout of the editor set
  };
  const auto SeenDuring = [&Seen](const std::function<void()>& Edit) {
    Seen.clear();
    Edit();
    return std::vector<bool>(Seen);
  };
  EXPECT_EQ(SeenDuring([this] { TypeIntoCell("a"); }), std::vector<bool>{false}) << "a character on its line";
  const std::vector<bool> NewLine = SeenDuring([this] {
    QTest::keyClick(&CellHost->Viewport(), Qt::Key_Return);
    QApplication::processEvents();
  });
  EXPECT_NE(std::find(NewLine.begin(), NewLine.end(), true), NewLine.end()) << "a new line makes the cell taller";
}

// A cell editor closed while a table in its cell has a cell editor of its own closes that one
// first: the inner cell keeps what was typed into it and no editor is left behind.
TEST_F(CellSettingsTest, ClosingACellEditorClosesTheCellEditorOfATableInItsCell) {
  struct TCase {
    const char* Name;
    bool Notify;
  };
  for (const TCase& Case : {TCase{"closed by the user", true}, TCase{"closed with the table", false}}) {
    SCOPED_TRACE(Case.Name);
    TMVTableCellData& Outer = *Table->GetCell(0, 0);
    Outer.Clear();
    TMVTableItemInfo& Inner = mvx::test::AppendTable(Outer, 1, 2);
    F->Editor.Format();
    Open(0, 0);
    Inner.StartCellEditing(-1, 0, 1, true, false, false, true, false);
    ASSERT_NE(Inner.CellEditor(), nullptr);
    QApplication::processEvents();
    TypeIntoCell("in");
    Table->DestroyInplaceEditor(Case.Notify);
    QApplication::processEvents();
    EXPECT_EQ(Inner.CellEditor(), nullptr);
    ASSERT_EQ(Inner.GetCell(0, 1)->GetItemCount(), 1);
    EXPECT_EQ(Inner.GetCell(0, 1)->GetItemTextRaw(0), "in");
  }
}

// With the cell editor's window inside the view's, as an application places it, closing the
// cell editor gives the keyboard focus back to the view; a cell editor closed with its table
// leaves the focus alone.
TEST_F(CellSettingsTest, AClosedCellEditorGivesTheFocusBackToTheView) {
  mvx::SetCellEditorHostFactory(MakeChildCellEditorWindow);
  struct TCase {
    const char* Name;
    bool Notify;
    bool ViewFocused;
  };
  for (const TCase& Case : {TCase{"closed by the user", true, true}, TCase{"closed with the table", false, false}}) {
    SCOPED_TRACE(Case.Name);
    Open(0, 0);
    ASSERT_TRUE(CellEditor()->Focused());
    Table->DestroyInplaceEditor(Case.Notify);
    QApplication::processEvents();
    EXPECT_EQ(F->Editor.Focused(), Case.ViewFocused);
  }
}

}  // namespace
}  // namespace mvx::test
