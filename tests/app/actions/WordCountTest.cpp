// The selection's word count: the selected part only, counted as the engine's word enumerator
// counts, table cells included; and its status text with the thousands separator.
#include <gtest/gtest.h>

#include <QLocale>

#include "app/actions/WordCount.h"
#include "engine/edit/FragmentInsertion.h"
#include "tests/app/actions/ActionsFixture.h"
#include "engine/tables/TableInplaceEdit.h"
#include "tests/support/CellEditorWindow.h"

namespace mvx::test {
namespace {

// Selects part or all of a loaded text and compares CountSelectedWords with a count made by hand,
// first in plain paragraphs, then with a table inside the selection, then in a cell being edited.
// The last test covers the status text, whose separator follows Qt's default locale; that is state
// of the whole process, so the test has to put it back.
class WordCountTest : public testing::Test, public ActionsFixture {};

TEST_F(WordCountTest, OnlyTheSelectedWordsCount) {
  struct TCase {
    const char* Name;
    int32_t ItemNo, Offs, Length;
    int Words;
  };
  // "alpha beta gamma delta" / "epsilon, zeta. eta"
  const TCase Cases[] = {
      {"three whole words", 0, 7, 16, 3},
      {"parts of two words", 0, 3, 6, 2},
      {"one word", 0, 1, 5, 1},
      {"punctuation between words", 1, 1, 18, 3},
      {"no selection", 0, 3, 0, 0},
      {"blanks only", 0, 6, 1, 0},
  };
  // Offset 3 with length 6 selects "pha be", where each part of a word counts as one; offset 6
  // with length 1 is just the blank after "alpha".
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Load({"alpha beta gamma delta", "epsilon, zeta. eta"});
    Select(Case.ItemNo, Case.Offs, Case.Length);
    EXPECT_EQ(mvx::app::CountSelectedWords(F.Editor), Case.Words);
  }
  // Across paragraphs, and everything.
  Load({"alpha beta gamma delta", "epsilon, zeta. eta"});
  // From the "d" of "delta" to just behind "epsilon", whose seven letters end before offset 8: one
  // word from each paragraph.
  mvx::SelectRange(F.Editor.EditData(), mvx::TMVItemPos{0, 18}, mvx::TMVItemPos{1, 8});
  EXPECT_EQ(mvx::app::CountSelectedWords(F.Editor), 2);
  F.Editor.SelectAll();
  EXPECT_EQ(mvx::app::CountSelectedWords(F.Editor), 7);
  // Counting leaves the document and its selection alone.
  EXPECT_FALSE(F.Editor.Modified());
  EXPECT_TRUE(F.Editor.SelectionExists());
}

TEST_F(WordCountTest, WordsInTableCellsCount) {
  Load({"one two"});
  TMVTableItemInfo& Table = AppendTable(F.Editor.EditData(), 1, 2);
  Table.GetCell(0, 0)->AddTextNoTag("three four", 0, 0);
  Table.GetCell(0, 1)->AddTextNoTag("five", 0, 0);
  F.Editor.AddTextNoTag("six", 0, 0);
  F.Editor.Format();
  F.Editor.SelectAll();
  // Two words before the table, two and one in its cells, and one after it.
  EXPECT_EQ(mvx::app::CountSelectedWords(F.Editor), 6);
}

// While a cell is edited, its own selection is counted.
TEST_F(WordCountTest, TheSelectionOfTheEditedCellCounts) {
  Load({"one two"});
  TMVTableItemInfo& Table = AppendTable(F.Editor.EditData(), 1, 2);
  Table.GetCell(0, 1)->AddTextNoTag("three four five", 0, 0);
  F.Editor.Format();
  Table.StartCellEditing(-1, 0, 1, true, false, false, true, false);
  ASSERT_NE(Table.CellEditor(), nullptr);
  QApplication::processEvents();
  TMVTableInplaceEdit& Cell = *Table.CellEditor();
  SelectInEditor(Cell, Cell.GetItemCount() - 1, 7, 9);  // "four five"
  ASSERT_TRUE(Cell.SelectionExists()) << Cell.GetItemCount() << " " << Cell.EditData().DrawItems.Count();
  // The outer editor is passed, though the selection was made in the cell's editor.
  EXPECT_EQ(mvx::app::CountSelectedWords(F.Editor), 2);
  Table.DestroyInplaceEditor(true);
}

TEST_F(WordCountTest, ThousandsAreSeparated) {
  std::string Many;
  // The blank after the last "word" must not add to the count.
  for (int I = 0; I < 1234; ++I)
    Many += "word ";
  Load({Many});
  F.Editor.SelectAll();
  const int Count = mvx::app::CountSelectedWords(F.Editor);
  EXPECT_EQ(Count, 1234);
  // Read from the current default, so the next expectations hold under whatever locale the tests
  // run.
  const QString Separator = QLocale().groupSeparator();
  EXPECT_EQ(mvx::app::WordCountText(Count), "1" + Separator + "234 word(s) selected.");
  EXPECT_EQ(mvx::app::WordCountText(3), "3 word(s) selected.");
  EXPECT_EQ(mvx::app::WordCountText(1234567), "1" + Separator + "234" + Separator + "567 word(s) selected.");
  // The text must follow a default changed between two calls, so the separator cannot be
  // remembered from the first.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(mvx::app::WordCountText(1234), "1,234 word(s) selected.");
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(mvx::app::WordCountText(1234), "1.234 word(s) selected.");
  // Later tests in this process would otherwise format numbers the German way.
  QLocale::setDefault(QLocale::system());
}

}  // namespace
}  // namespace mvx::test
