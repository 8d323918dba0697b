// An open cell editor: the outer editor's item queries run in it, and live spelling of the root
// editor moves the cell's marks with the text typed into it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/edit/EditMVData.h"
#include "engine/edit/ViewerServices.h"
#include "engine/model/MarrowViewError.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableInplaceEdit.h"
#include "engine/tables/TableItem.h"
#include "platform/controls/QtHost.h"
#include "tests/support/CellEditorWindow.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/WordMarks.h"

namespace mvx::test {
namespace {

using namespace std::chrono_literals;

// "before", a 1 x 1 table whose cell holds "a qzab word", with its editor open.
class CellEditorSpellingTest : public testing::Test {
public:
  CellEditorSpellingTest() {
    mvx::InstallViewerServices();
    mvx::RegisterTableItemType();
    // The returned pointer owns the window; CellHost only borrows it, and each new cell editor
    // overwrites it.
    mvx::SetCellEditorHostFactory([this](TCustomControl& Editor, TCustomControl&) {
      auto Host = MakeCellEditorWindow(Editor);
      CellHost = Host.get();
      return std::unique_ptr<TControlHost>(std::move(Host));
    });
    // Returning true marks the word: of "a qzab word" only "qzab" starts with "qz".
    F.Editor.OnSpellingCheck = [](const std::string& Word, int32_t) { return Word.rfind("qz", 0) == 0; };
    F.SetParagraphs({"before"});
    Table = &AppendTable(F.Editor.EditData(), 1, 1);
    TCustomMVData& Cell = *Table->GetCell(0, 0);
    Cell.Clear();
    Cell.AddTextNoTag("a qzab word", 0, 0);
    F.Show();
  }
  // The body runs before F is destroyed, so an open cell editor closes while the editor around it
  // still exists. The factory is reset because its lambda captures this fixture.
  ~CellEditorSpellingTest() override {
    if (Table->CellEditor() != nullptr)
      Table->DestroyInplaceEditor(true);
    mvx::SetCellEditorHostFactory(nullptr);
  }
  // A failed ASSERT leaves only this helper, not the test that called it.
  void Open() {
    Table->StartCellEditing(-1, 0, 0, true, false, false, true, false);
    ASSERT_NE(Table->CellEditor(), nullptr);
    QApplication::processEvents();
  }
  // Runs the editor's queue by hand on the test's thread until item 0 carries exactly these marks;
  // false after 10 seconds without a match.
  bool PumpUntil(const TCustomMVData& Data, const std::string& Marks) {
    const auto Deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < Deadline) {
      F.Editor.Queue().Pump();
      if (MarksOf(Data, 0) == Marks)
        return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }

  TEditorFixture F{400, 300};
  TMVTableItemInfo* Table = nullptr;
  TQtControlHost* CellHost = nullptr;
};

TEST_F(CellEditorSpellingTest, TheOuterEditorsItemQueriesRunInTheCellEditor) {
  int32_t Outer = 0;
  F.Editor.MeasureItemParaWidth(0, Outer);
  EXPECT_EQ(Outer, 6 * 7);  // "before"
  Open();
  int32_t Width = 0;
  F.Editor.MeasureItemParaWidth(0, Width);
  // The width is that of the longest word, not of the 11-character line: 4 characters at 7 pixels
  // each.
  EXPECT_EQ(Width, 4 * 7);  // "qzab", "word"
  F.Editor.MeasureCurrentItemParaWidth(Width);
  EXPECT_EQ(Width, 4 * 7);
  TCustomMVData& Cell = Table->CellEditor()->EditData();
  // The text is set directly in the data, so the item is reformatted before it is measured again;
  // "qzabcdefgh" has 10 characters.
  Cell.SetItemText(0, "a qzabcdefgh word");
  F.Editor.ReformatChangedCurrentItem(Width);
  F.Editor.MeasureCurrentItemParaWidth(Width);
  EXPECT_EQ(Width, 10 * 7);
  // Items of the outer document are not the cell's.
  EXPECT_THROW(F.Editor.MeasureItemParaWidth(2, Width), EMarrowViewError);
}

TEST_F(CellEditorSpellingTest, TypingInACellMovesItsMarks) {
  F.Editor.StartLiveSpelling();
  // Marks read as start:length with the start counted from 1: "qzab" is at 3, 4 long. The cell
  // gets them before any editor is open on it.
  ASSERT_TRUE(PumpUntil(*Table->GetCell(0, 0), "3:4"));
  Open();
  TCustomMVData& Cell = Table->CellEditor()->EditData();
  ASSERT_EQ(MarksOf(Cell, 0), "3:4");
  // With the caret before the first character, the typed "x" shifts the mark from 3 to 4 and
  // leaves its length alone.
  mvx::test::SelectInEditor(*Table->CellEditor(), 0, 1, 0);
  QTest::keyClick(&CellHost->Widget(), 'x');
  QApplication::processEvents();
  ASSERT_EQ(Cell.GetItemTextA(0), "xa qzab word");
  EXPECT_EQ(MarksOf(Cell, 0), "4:4");
  // The caret stands after "x"; three steps take it to "xa q|zab", inside the marked word.
  QTest::keyClick(&CellHost->Widget(), Qt::Key_Right);
  QTest::keyClick(&CellHost->Widget(), Qt::Key_Right);
  QTest::keyClick(&CellHost->Widget(), Qt::Key_Right);
  // Into the marked word: its mark goes (the word is checked again).
  QTest::keyClick(&CellHost->Widget(), 'z');
  QApplication::processEvents();
  ASSERT_EQ(Cell.GetItemTextA(0), "xa qzzab word");
  EXPECT_EQ(MarksOf(Cell, 0), "");
}

}  // namespace
}  // namespace mvx::test
