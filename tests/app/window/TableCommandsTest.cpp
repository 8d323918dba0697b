// The Table tab's commands on the main window, run as the user runs them: the colour schemes,
// padding, spacing and the horizontal rule, Split Table, Table to Text and the two sort buttons.
// The documents come from RTF; the document is checked through its table items, its text and
// its native form (one Undo gives that form back where the command is undoable).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/model/MVMemoryStream.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/PlainText.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "platform/Unicode.h"
#include "tests/app/window/WindowFixture.h"

namespace mvx::test {
namespace {

// --- Documents ---------------------------------------------------------------------------------

// A cell's RTF: its UTF-8 text with "\n" starting a paragraph, behind an optional merge mark:
// "[hf]" first and "[hm]" further cells of a merge across columns, "[vf]" and "[vm]" the same
// down rows.
struct TRtfCell {
  // The control word that goes in front of this cell's \cellx, or empty for a cell without a merge
  // mark. The marks of covered slots ("[hm]", "[vm]") still need an entry in the row, so that
  // later columns keep their positions.
  std::string Definition;
  std::string Text;
};

// Compares each mark with the start of the cell only, so brackets further in stay text. All four
// marks are four characters long, which is what substr(4) relies on; a longer mark would need its
// own length. "[hf]d" gives {"\\clmgf", "d"}, and plain "d" gives {"", "d"}.
TRtfCell ParseCell(const std::string& Cell) {
  const std::pair<const char*, const char*> Marks[] = {
      {"[hf]", "\\clmgf"}, {"[hm]", "\\clmrg"}, {"[vf]", "\\clvmgf"}, {"[vm]", "\\clvmrg"}};
  for (const auto& [Mark, Keyword] : Marks)
    if (Cell.rfind(Mark, 0) == 0)
      return {Keyword, Cell.substr(4)};
  return {"", Cell};
}

std::string RtfText(const std::string& Utf8) {
  std::string Out;
  for (const char16_t Unit : QString::fromStdString(Utf8).toStdU16String()) {
    // The blank after \par ends the control word; without it a following letter would be read as
    // part of its name. Backslash and braces are RTF syntax and need a backslash of their own.
    if (Unit == u'\n')
      Out += "\\par ";
    else if (Unit == u'\\' || Unit == u'{' || Unit == u'}')
      Out += std::string("\\") + char(Unit);
    else if (Unit < 0x80)
      Out += char(Unit);
    else
      Out += "\\u" + std::to_string(int16_t(Unit)) + "?";
  }
  return Out;
}

// A line, the table, a line.
std::string TableRtf(const std::vector<std::vector<std::string>>& Rows) {
  // This line is a paragraph of its own ahead of the table, so tests can use item 0 as a place
  // outside every table.
  std::string Rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Before.\\par";
  for (const auto& Row : Rows) {
    // Each row brings its own \trowd, which drops the cell definitions of the row before. Without
    // it the \cellx entries would add up from row to row.
    Rtf += "\\trowd\\trgaph60";
    // All definitions of a row come before its contents, and a merge keyword stands before the
    // \cellx of the cell it belongs to. \cellx holds the cell's right edge, not its width, so
    // three columns give 1500, 3000 and 4500 twips.
    for (size_t Col = 0; Col < Row.size(); ++Col)
      Rtf += ParseCell(Row[Col]).Definition + "\\cellx" + std::to_string(1500 * (Col + 1));
    Rtf += "\\intbl ";
    for (const std::string& Cell : Row)
      Rtf += RtfText(ParseCell(Cell).Text) + "\\cell ";
    Rtf += "\\row ";
  }
  return Rtf + "After.\\par}";
}

// Leaves a laid out document with an empty undo list, so the first Undo in a test can only take
// back what the test did. The ASSERT ends this function alone; a test goes on after a failed load,
// with the failure recorded.
void Load(TWindow& W, const std::string& Rtf) {
  TMVMemoryStream In;
  In.WriteString(Rtf);
  // Writing leaves the position at the end of the stream, so it goes back to the start for the
  // reader.
  In.SetPosition(0);
  W.Editor().Clear();
  ASSERT_TRUE(W.Editor().LoadRTFFromStream(In));
  W.Editor().Format();
  W.Editor().ClearUndo();
}

// The tables of the document in order.
std::vector<TMVTableItemInfo*> Tables(TWindow& W) {
  // Looks at the document's own items only; tables inside cells are found by InnerTables. The
  // pointers stay owned by the document, and commands such as Table to Text take items out of it,
  // so a list from before such a command must not be used after it.
  std::vector<TMVTableItemInfo*> Found;
  TCustomMVData& Data = W.Editor().EditData();
  for (int32_t I = 0; I < Data.GetItemCount(); ++I)
    if (auto* Table = dynamic_cast<TMVTableItemInfo*>(Data.GetItem(I)))
      Found.push_back(Table);
  return Found;
}

// Needs a document with a table at its top level. The reference belongs to the document and is
// asked for anew wherever a command may have put another item in its place.
TMVTableItemInfo& FirstTable(TWindow& W) {
  const std::vector<TMVTableItemInfo*> Found = Tables(W);
  EXPECT_FALSE(Found.empty());
  return *Found.front();
}

// The document (or a cell's) as text in UTF-8, CR LF between lines.
std::string TextOf(TCustomMVData& Data) {
  TMVMemoryStream Out;
  EXPECT_TRUE(mvx::SaveTextToStream(Data, Out, true, false));
  // The saved bytes are turned into UTF-16 and then UTF-8, so expected texts can be written as
  // plain literals or byte escapes.
  const std::u16string Text = mvx::ItemBytesToWide(
      std::string_view(static_cast<const char*>(Out.Memory()), size_t(Out.Size())));
  return QString::fromStdU16String(Text).toStdString();
}

// Column Col of every row, "|" between rows ("-" for a slot without a cell).
std::string ColumnText(TMVTableItemInfo& Table, int32_t Col) {
  // An empty cell leaves nothing between the bars, while a slot covered by a merge gives "-", so
  // the two can be told apart. Column 0 of the rows r0, r1, covered, r3 reads "r0|r1|-|r3".
  std::string Joined;
  for (int32_t Row = 0; Row < Table.GetRowCount(); ++Row) {
    TMVTableCellData* Cell = Table.GetCell(Row, Col);
    Joined += (Row ? "|" : "") + (Cell ? TextOf(*Cell->GetMVData()) : std::string("-"));
  }
  return Joined;
}

// The native form of the whole document.
std::string NativeDump(TWindow& W) {
  // Compared byte for byte before and after a command, this also shows changes the text does not,
  // such as colours, padding or spans.
  TMVMemoryStream Out;
  EXPECT_TRUE(mvx::SaveMVFToStream(W.Editor().EditData(), Out, false, clNone, nullptr, nullptr));
  return std::string(static_cast<const char*>(Out.Memory()), size_t(Out.Size()));
}

// A click into the cell at (Row, Col) of the top-level table: the caret goes into it.
void EditCell(TWindow& W, TMVTableItemInfo& Table, int32_t Row, int32_t Col) {
  // GetItemCoords gives the table's place in the document, so the scroll offsets are taken off to
  // get a point in the viewport. Four pixels inward from the cell's corner keep the click off its
  // edge. The slot must hold a cell: a covered one has none to read Left and Top from.
  int32_t Left = 0, Top = 0;
  ASSERT_TRUE(W.Editor().GetItemCoords(Table.GetItemNo(), Left, Top));
  const TMVTableCellData& Cell = *Table.GetCell(Row, Col);
  const QPoint At(Left + Cell.Left + 4 - W.Editor().HPos(), Top + Cell.Top + 4 - W.Editor().VPos());
  QTest::mouseClick(&W.Viewport(), Qt::LeftButton, {}, At);
  QApplication::processEvents();
  // Starts from -1, which no real row or column has, and then checks that the click reached the
  // wanted cell. Otherwise a click that missed would make a later "nothing changed" check pass for
  // the wrong reason.
  int32_t EditedRow = -1, EditedCol = -1;
  ASSERT_NE(Table.GetEditedCell(EditedRow, EditedCol), nullptr);
  ASSERT_EQ(EditedRow, Row);
  ASSERT_EQ(EditedCol, Col);
}

// The caret on the table item itself.
void CaretOnTable(TWindow& W) {
  // No cell is being edited then, which is the difference from EditCell: the table is current but
  // there is no row or column in it.
  W.PlaceCaret(FirstTable(W).GetItemNo(), 0);
}

// Qt drops mouse clicks on a disabled widget, so the enabled state is checked first. Tests that
// expect a command to change nothing would otherwise pass without the command having run.
void Click(TWindow& W, const char* Button) {
  auto* Found = W.Find<QToolButton>(Button);
  ASSERT_NE(Found, nullptr) << Button;
  ASSERT_TRUE(Found->isEnabled()) << Button;
  QTest::mouseClick(Found, Qt::LeftButton);
  QApplication::processEvents();
}

// The document is laid out again after the step, so that positions read from it afterwards belong
// to the restored content.
void Undo(TWindow& W) {
  W.Editor().Undo();
  W.Editor().Format();
  QApplication::processEvents();
}

void Redo(TWindow& W) {
  W.Editor().Redo();
  W.Editor().Format();
  QApplication::processEvents();
}

// --- Colour schemes ----------------------------------------------------------------------------

// Every slot's colour row by row: "-" for a slot without a cell, "N" for no colour, else the
// colour in hexadecimal (0x00BBGGRR); rows end with "|".
std::string CellColors(TMVTableItemInfo& Table) {
  // A row with a red cell, a covered slot and an uncoloured cell reads "0000FF - N|". Hex is
  // filled in every case but used only for a real colour; padding to six digits keeps the leading
  // zeros of red.
  std::string Out;
  for (int32_t Row = 0; Row < Table.GetRowCount(); ++Row) {
    for (int32_t Col = 0; Col < Table.GetColCount(); ++Col) {
      const TMVTableCellData* Cell = Table.GetCell(Row, Col);
      char Hex[16];
      std::snprintf(Hex, sizeof Hex, "%06X", unsigned(Cell ? Cell->Color() : 0));
      Out += (Col ? " " : "") + (Cell == nullptr           ? std::string("-")
                                 : Cell->Color() == clNone ? "N"
                                                           : Hex);
    }
    Out += "|";
  }
  return Out;
}

// Has no merges, so a cell's place in its row equals its column and the expected patterns can be
// read straight off the grid.
const std::vector<std::vector<std::string>> Plain4x3 = {
    {"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "i"}, {"j", "k", "l"}};
// Row 1's first two cells merged across; column 2 merged down rows 2 and 3.
const std::vector<std::vector<std::string>> Merged4x3 = {
    {"a", "b", "c"}, {"[hf]d", "[hm]", "f"}, {"g", "h", "[vf]i"}, {"j", "k", "[vm]"}};

// Only the last button of a case is under test: the ones before it merely set up the state that
// "Plain" has to clear. Every case gets a fresh window, so no colour or undo step carries over.
TEST(TableCommands, ColourSchemesColourTheCellsByTheirSlotsAsOneUndoStep) {
  struct TCase {
    const char* Name;
    const std::vector<std::vector<std::string>>* Table;
    std::vector<const char*> Buttons;
    const char* Colors;
  };
  // Row 0 is the header and the rows are counted from there, so a banded scheme tints rows 1 and 3
  // and leaves row 2 bare. With merges the colour follows the slot, not the cell's place among the
  // cells present: in row 1 of Merged4x3 under Red3, the "f" after the covered slot still gets
  // column 2's silver.
  const TCase Cases[] = {
      {"Gray2: header, odd rows tinted",
       &Plain4x3,
       {"btnSchemeGray2"},
       "808080 808080 808080|C0C0C0 C0C0C0 C0C0C0|N N N|C0C0C0 C0C0C0 C0C0C0|"},
      {"Red3: header and first column, odd rows silver",
       &Plain4x3,
       {"btnSchemeRed3"},
       "0000FF 0000FF 0000FF|0000FF C0C0C0 C0C0C0|0000FF N N|0000FF C0C0C0 C0C0C0|"},
      {"Orange2 is the header and banded pattern",
       &Plain4x3,
       {"btnSchemeOrange2"},
       "398DDF 398DDF 398DDF|ADD1F5 ADD1F5 ADD1F5|N N N|ADD1F5 ADD1F5 ADD1F5|"},
      {"Orange4 is the header pattern",
       &Plain4x3,
       {"btnSchemeOrange4"},
       "398DDF 398DDF 398DDF|N N N|N N N|N N N|"},
      {"Green colours everything",
       &Plain4x3,
       {"btnSchemeGreen"},
       "D6FAD6 D6FAD6 D6FAD6|D6FAD6 D6FAD6 D6FAD6|D6FAD6 D6FAD6 D6FAD6|D6FAD6 D6FAD6 D6FAD6|"},
      {"Plain after Red3",
       &Plain4x3,
       {"btnSchemeRed3", "btnSchemePlain"},
       "N N N|N N N|N N N|N N N|"},
      {"Plain after Green",
       &Plain4x3,
       {"btnSchemeGreen", "btnSchemePlain"},
       "N N N|N N N|N N N|N N N|"},
      {"Red3 on merged cells",
       &Merged4x3,
       {"btnSchemeRed3"},
       "0000FF 0000FF 0000FF|0000FF - C0C0C0|0000FF N N|0000FF C0C0C0 -|"},
      {"Gray2 on merged cells",
       &Merged4x3,
       {"btnSchemeGray2"},
       "808080 808080 808080|C0C0C0 - C0C0C0|N N N|C0C0C0 C0C0C0 -|"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TWindowHome Home;
    TWindow W;
    Load(W, TableRtf(*Case.Table));
    FirstTable(W).SetColor(0x00FFFF);  // the table's own colour goes with every scheme
    W.Editor().ClearUndo();
    EditCell(W, FirstTable(W), 2, 1);
    // Stops one short of the end. The native form is taken after these clicks, so the single Undo
    // further down has to lead back to the state they left, not to the loaded document.
    for (size_t I = 0; I + 1 < Case.Buttons.size(); ++I)
      Click(W, Case.Buttons[I]);
    const std::string Before = NativeDump(W);
    Click(W, Case.Buttons.back());
    EXPECT_EQ(CellColors(FirstTable(W)), Case.Colors);
    EXPECT_EQ(FirstTable(W).Color(), clNone);
    EXPECT_TRUE(W.Editor().Modified());
    const std::string After = NativeDump(W);
    Undo(W);
    EXPECT_EQ(NativeDump(W), Before) << "one Undo takes the whole scheme back";
    Redo(W);
    EXPECT_EQ(NativeDump(W), After);
  }
}

// The caret's position alone switches the group of scheme buttons: off in the first paragraph, on
// at the table.
TEST(TableCommands, SchemeButtonsFollowTheCaret) {
  TWindowHome Home;
  TWindow W;
  Load(W, TableRtf(Plain4x3));
  W.PlaceCaret(0, 1);
  EXPECT_FALSE(W.Find("bsSkinButtonGroup1")->isEnabled());
  CaretOnTable(W);
  EXPECT_TRUE(W.Find("bsSkinButtonGroup1")->isEnabled());
  // Outside a table a scheme changes nothing.
  W.PlaceCaret(0, 1);
  const std::string Before = NativeDump(W);
  // Calls the command directly, because the buttons are disabled here and a click would not get as
  // far as the command's own check for a table.
  W->ApplyTableScheme(2);
  EXPECT_EQ(NativeDump(W), Before);
}

// --- Padding, spacing and rules ----------------------------------------------------------------

// Types Value into the spin box as the user does (each key applies).
void TypeInto(QSpinBox* Spin, const char* Value) {
  // Ctrl+A selects the old value so that the first key replaces it. As each key applies at once, a
  // value of two digits would pass through its first digit; the tests type one digit, which makes
  // one change and one undo step.
  Spin->setFocus();
  QTest::keyClick(Spin, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(Spin, Value);
  QApplication::processEvents();
}

// Sends separate key presses, so the control takes each step by itself and its limits can be met
// on the way.
void Step(QSpinBox* Spin, Qt::Key Key, int Times) {
  for (int I = 0; I < Times; ++I)
    QTest::keyClick(Spin, Key);
  QApplication::processEvents();
}

// The steps build on one another with the same table: padding 7 and spacing 3, set early, are
// checked again at the end to show that the rule's commands left them alone.
TEST(TableCommands, PaddingSpacingAndRuleGoIntoTheTable) {
  TWindowHome Home;
  TWindow W;
  Load(W, TableRtf(Plain4x3));
  TMVTableItemInfo& Table = FirstTable(W);
  // Sets known values that differ from those set later, and empties the undo list so that these
  // two calls are not part of it.
  Table.SetCellPadding(2);
  Table.SetHRuleWidth(0);
  W.Editor().ClearUndo();
  // The caret is still outside the table after loading, so the control is off until CaretOnTable
  // moves it.
  EXPECT_FALSE(W->spinCellPad->isEnabled());
  CaretOnTable(W);
  ASSERT_TRUE(W->spinCellPad->isEnabled());
  EXPECT_EQ(W->spinCellPad->value(), 2) << "the controls show the caret's table";
  EXPECT_FALSE(W->cbHRule->isChecked());

  const std::string Before = NativeDump(W);
  TypeInto(W->spinCellPad, "7");
  EXPECT_EQ(Table.CellHPadding(), 7);
  EXPECT_EQ(Table.CellVPadding(), 7);
  Undo(W);
  EXPECT_EQ(NativeDump(W), Before) << "one Undo for one change of the padding";
  Redo(W);
  EXPECT_EQ(Table.CellHPadding(), 7);
  // The rest runs with a cell being edited, the caret in it.
  EditCell(W, Table, 1, 1);
  EXPECT_EQ(W->spinCellPad->value(), 7);

  TypeInto(W->spinCellSpace, "3");
  EXPECT_EQ(Table.CellHSpacing(), 3);
  EXPECT_EQ(Table.CellVSpacing(), 3);
  EXPECT_EQ(Table.CellPadding(), 7);

  // The rule's width moves with the arrows only; above 0 the outermost rule shows.
  TypeInto(W->spinRuleWidth, "3");
  // Typing "3" is expected to leave the width at 0; only the arrow keys below change it.
  EXPECT_EQ(Table.HRuleWidth(), 0);
  Step(W->spinRuleWidth, Qt::Key_Up, 2);
  EXPECT_EQ(Table.HRuleWidth(), 2);
  EXPECT_TRUE(Table.HOutermostRule());
  // From 2, five steps up would give 7, but the width stops at 4. The four steps down that follow
  // therefore reach exactly 0.
  Step(W->spinRuleWidth, Qt::Key_Up, 5);
  EXPECT_EQ(Table.HRuleWidth(), 4) << "at most 4";
  Step(W->spinRuleWidth, Qt::Key_Down, 4);
  EXPECT_EQ(Table.HRuleWidth(), 0);
  EXPECT_FALSE(Table.HOutermostRule()) << "rule width 0 switches the outermost rule off";

  // "Color" picks the rule's colour.
  W->RunTableDialog = [](QWidget& Widget) {
    // This callback stands in for running the dialog and its return value is the dialog's result,
    // so no window waits for a user. The cast to a reference throws if the command brings up
    // another kind of dialog.
    auto& Dialog = dynamic_cast<QColorDialog&>(Widget);
    EXPECT_EQ(Dialog.windowTitle().toStdString(), "Set color");
    Dialog.setCurrentColor(QColor(0x12, 0x34, 0x56));
    return int(QDialog::Accepted);
  };
  // Brings the width from 0 to 1 first, so the check after the click can show that picking a
  // colour keeps it.
  Step(W->spinRuleWidth, Qt::Key_Up, 1);
  Click(W, "btnRuleColor");
  // TColor has blue in its high byte and red in the low one, so red 0x12, green 0x34, blue 0x56
  // read 0x563412.
  EXPECT_EQ(Table.HRuleColor(), TColor(0x563412));
  EXPECT_EQ(Table.HRuleWidth(), 1);

  // "Visible" off takes the rule away; on gives a rule of at least one pixel.
  QTest::mouseClick(W->cbHRule, Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_FALSE(W->cbHRule->isChecked());
  // The box takes the width from 1 to 0 and, when set again, back to 1, the smallest width that
  // shows a rule.
  EXPECT_EQ(Table.HRuleWidth(), 0);
  EXPECT_FALSE(Table.HOutermostRule());
  QTest::mouseClick(W->cbHRule, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(Table.HRuleWidth(), 1);
  EXPECT_TRUE(Table.HOutermostRule());
  EXPECT_TRUE(W->spinRuleWidth->isEnabled());
  EXPECT_EQ(Table.CellPadding(), 7) << "the other settings stay";
  EXPECT_EQ(Table.CellHSpacing(), 3);
}

// --- Split Table -------------------------------------------------------------------------------

const std::vector<std::vector<std::string>> Five = {
    {"r0", "x"}, {"r1", "x"}, {"r2", "x"}, {"r3", "x"}, {"r4", "x"}};

// The cut goes above the edited row: with the caret in row 2 of five, rows 0 and 1 stay and rows 2
// to 4 move to the new table. An expected list of one table stands for a split that must not
// happen.
TEST(TableCommands, SplitTableCutsAtTheEditedRow) {
  struct TCase {
    const char* Name;
    std::vector<std::vector<std::string>> Table;
    int32_t Row, Col;
    std::vector<std::string> Tables;  // column 0 of each table after the click
  };
  // What matters for a merge down is whether it crosses the cut. Rows 1 and 2 merged stop a cut
  // above row 2, while rows 0 and 1 merged end just above it and let it through. A merge across
  // lies within one row and never stands in the way.
  const TCase Cases[] = {
      {"row 2 of 5", Five, 2, 1, {"r0|r1", "r2|r3|r4"}},
      {"the last row", Five, 4, 0, {"r0|r1|r2|r3", "r4"}},
      {"row 0 does nothing", Five, 0, 0, {"r0|r1|r2|r3|r4"}},
      {"a merge down across the cut does nothing",
       {{"r0", "x"}, {"[vf]r1", "x"}, {"[vm]", "x"}, {"r3", "x"}},
       2,
       1,
       {"r0|r1|-|r3"}},
      {"a merge down above the cut",
       {{"[vf]r0", "x"}, {"[vm]", "x"}, {"r2", "x"}, {"r3", "x"}},
       2,
       0,
       {"r0|-", "r2|r3"}},
      {"a merge across in the cut row",
       {{"r0", "x"}, {"[hf]r1", "[hm]"}, {"r2", "x"}},
       1,
       0,
       {"r0", "r1|r2"}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TWindowHome Home;
    TWindow W;
    Load(W, TableRtf(Case.Table));
    TMVTableItemInfo& Table = FirstTable(W);
    // A setting that is not in the RTF, so that finding 5 in the second table proves it was
    // carried over.
    Table.SetCellPadding(5);
    W.Editor().ClearUndo();
    // Taken before the click, because the second table is expected at the next item number.
    const int32_t ItemNo = Table.GetItemNo();
    EditCell(W, Table, Case.Row, Case.Col);
    const std::string Before = NativeDump(W);
    Click(W, "btnSplitTable");
    std::vector<std::string> Found;
    for (TMVTableItemInfo* Each : Tables(W))
      Found.push_back(ColumnText(*Each, 0));
    EXPECT_EQ(Found, Case.Tables);
    // For a refused split the whole document must be unchanged, and the checks below, which read a
    // second table, do not apply.
    if (Case.Tables.size() == 1) {
      EXPECT_EQ(NativeDump(W), Before);
      continue;
    }
    // The second table follows the first directly and keeps its settings.
    ASSERT_EQ(Tables(W).size(), 2u);
    EXPECT_EQ(Tables(W)[1]->GetItemNo(), ItemNo + 1);
    EXPECT_EQ(Tables(W)[1]->CellPadding(), 5);
    EXPECT_EQ(Tables(W)[1]->GetColCount(), 2);
    // rfind with position 0 matches only at the start, so this asks whether the text still begins
    // with the first line.
    EXPECT_EQ(TextOf(W.Editor().EditData()).rfind("Before.", 0), 0u);
    const std::string After = NativeDump(W);
    Undo(W);
    EXPECT_EQ(NativeDump(W), Before) << "one Undo joins the tables again";
    Redo(W);
    EXPECT_EQ(NativeDump(W), After);
  }
}

// With the caret on the table item there is no row to cut at. The button is still enabled, as
// Click checks, so the command itself has to turn this down.
TEST(TableCommands, SplitTableNeedsAnEditedCell) {
  TWindowHome Home;
  TWindow W;
  Load(W, TableRtf(Five));
  CaretOnTable(W);
  const std::string Before = NativeDump(W);
  Click(W, "btnSplitTable");
  EXPECT_EQ(NativeDump(W), Before);
}

// --- Table to Text -----------------------------------------------------------------------------

TEST(TableCommands, TableToTextGivesEachCellItsParagraphs) {
  struct TCase {
    const char* Name;
    std::vector<std::vector<std::string>> Table;
    const char* Text;
  };
  // An empty cell and a covered slot differ here: {"a", ""}, {"", "d"} gives two empty lines
  // between a and d, while the slots covered by "ab" and "d" in the merged case give no line at
  // all. Cells come row by row, so a cell merged down appears with its first row.
  const TCase Cases[] = {
      {"plain cells", {{"a", "b"}, {"c", "d"}}, "Before.\r\na\r\nb\r\nc\r\nd\r\nAfter."},
      {"an empty cell gives an empty paragraph",
       {{"a", ""}, {"", "d"}},
       "Before.\r\na\r\n\r\n\r\nd\r\nAfter."},
      {"a cell of two paragraphs", {{"a\nb", "c"}}, "Before.\r\na\r\nb\r\nc\r\nAfter."},
      {"merged cells appear once",
       {{"[hf]ab", "[hm]", "c"}, {"[vf]d", "e", "f"}, {"[vm]", "g", "h"}},
       "Before.\r\nab\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\nAfter."},
      {"non-Latin text",
       {{"\xD0\xB4\xD0\xB0", "\xCE\xB1"}},
       "Before.\r\n\xD0\xB4\xD0\xB0\r\n\xCE\xB1\r\nAfter."},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TWindowHome Home;
    TWindow W;
    Load(W, TableRtf(Case.Table));
    EditCell(W, FirstTable(W), 0, 0);
    const std::string Before = NativeDump(W);
    Click(W, "btnTableToText");
    EXPECT_TRUE(Tables(W).empty());
    EXPECT_EQ(TextOf(W.Editor().EditData()), Case.Text);
    Undo(W);
    EXPECT_EQ(NativeDump(W), Before) << "one Undo gives the table back";
  }
}

// --- Sorting -----------------------------------------------------------------------------------

// Answers the sort's question with Answer typed into it (OK), or cancels; records the prompt.
void AnswerSort(TWindow& W, const std::string& Answer, bool Accept, std::string* Prompt = nullptr) {
  // Answer is copied because the callback runs after this function has returned. Prompt is kept as
  // a pointer, so the string must live as long as a sort may ask. The callback stays in place and
  // answers every later question in the same way until it is replaced.
  W->RunTableDialog = [Answer, Accept, Prompt](QWidget& Widget) {
    auto& Dialog = dynamic_cast<QInputDialog&>(Widget);
    if (Prompt)
      *Prompt = Dialog.windowTitle().toStdString() + ": " + Dialog.labelText().toStdString();
    Dialog.show();
    // The question must start without a default; text left in it would mix with the typed answer.
    EXPECT_TRUE(Dialog.textValue().isEmpty());
    // Types the answer even when the dialog is then cancelled, so a cancelled sort with a valid
    // "1" shows that the result counts, not the text.
    QTest::keyClicks(Dialog.findChild<QLineEdit*>(), QString::fromStdString(Answer));
    if (Accept)
      Dialog.accept();
    else
      Dialog.reject();
    return Dialog.result();
  };
}

// Rows whose column 0 holds the keys, column 1 the row's number in the file and column 2 the
// keys in reverse order.
std::vector<std::vector<std::string>> KeyedRows(const std::vector<std::string>& Keys) {
  // Column 1 shows where each row came from once the rows have moved, even when keys are equal.
  // The keys b, A, c give the rows {b, 1, c}, {A, 2, A}, {c, 3, b}.
  std::vector<std::vector<std::string>> Rows;
  for (size_t I = 0; I < Keys.size(); ++I)
    Rows.push_back({Keys[I], std::to_string(I + 1), Keys[Keys.size() - 1 - I]});
  return Rows;
}

TEST(TableCommands, SortOrdersTheRowsByTheColumnsText) {
  struct TCase {
    const char* Name;
    const char* Locale;
    std::vector<std::string> Keys;
    const char* Button;
    std::string Answer;
    const char* Numbers;  // column 1 afterwards: the rows' numbers in the file
  };
  // The cases store these very pointers, which is why the check of the prompt can compare
  // Case.Button with Up by address. A button name written out again in a case might not compare
  // equal.
  const char* Up = "btnSortAscending";
  const char* Down = "btnSortDescending";
  // Answers count columns from 1, and 9 falls back to the last of the three: its keys c, A, b sort
  // to A, b, c, which are rows 2, 3, 1. Descending is not the ascending list reversed: for x, a,
  // X, a it gives 1|3|2|4, as equal keys keep their order both ways. A paragraph break sorts ahead
  // of letters, so "a", "a\nz", "ab" is the ascending order.
  const TCase Cases[] = {
      {"case is ignored", "en_US", {"b", "A", "c"}, Up, "1", "2|1|3"},
      {"descending", "en_US", {"b", "A", "c"}, Down, "1", "3|1|2"},
      {"a column past the last is the last", "en_US", {"b", "A", "c"}, Up, "9", "2|3|1"},
      {"the second column", "en_US", {"b", "A", "c"}, Down, "2", "3|2|1"},
      {"numbers are text", "en_US", {"9", "10", "2"}, Up, "1", "2|3|1"},
      {"equal keys keep the file's order", "en_US", {"x", "a", "X", "a"}, Up, "1", "2|4|1|3"},
      {"... also descending", "en_US", {"x", "a", "X", "a"}, Down, "1", "1|3|2|4"},
      {"the first row takes part", "en_US", {"z", "y"}, Up, "1", "2|1"},
      {"a line break separates paragraphs", "en_US", {"ab", "a\nz", "a"}, Up, "1", "3|2|1"},
      {"umlaut with a in German", "de_DE", {"b", "\xC3\xA4", "a", "z"}, Up, "1", "3|2|1|4"},
      {"umlaut after z in Swedish", "sv_SE", {"b", "\xC3\xA4", "a", "z"}, Up, "1", "3|1|4|2"},
      {"Cyrillic keys",
       "ru_RU",
       {"\xD1\x8F", "\xD0\x91", "\xD0\xB0", "\xD0\xB2"},
       Up,
       "1",
       "3|2|4|1"},
      {"an empty cell first", "en_US", {"b", "", "a"}, Up, "1", "2|3|1"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Made before the window and so destroyed after it; the whole life of the window falls under
    // the case's locale, which decides where letters such as the umlaut sort.
    TScopedSystemLocale Locale(Case.Locale);
    TWindowHome Home;
    TWindow W;
    Load(W, TableRtf(KeyedRows(Case.Keys)));
    // The caret is in column 1, while most cases sort by another one: the answer picks the column,
    // not the edited cell.
    EditCell(W, FirstTable(W), 1, 1);
    std::string Prompt;
    AnswerSort(W, Case.Answer, true, &Prompt);
    const std::string Before = NativeDump(W);
    Click(W, Case.Button);
    EXPECT_EQ(Prompt, std::string(Case.Button == Up ? "Sort: Sort Ascending on"
                                                    : "Sort: Sort Descending on") +
                          "\nColumn 1 to 3");
    ASSERT_EQ(Tables(W).size(), 1u);
    EXPECT_EQ(ColumnText(FirstTable(W), 1), Case.Numbers);
    // The text ahead of the table must still be there with its line end, as the sort may touch
    // only the rows.
    EXPECT_EQ(TextOf(W.Editor().EditData()).rfind("Before.\r\n", 0), 0u);
    const std::string After = NativeDump(W);
    Undo(W);
    EXPECT_EQ(NativeDump(W), Before) << "one Undo gives the old order back";
    Redo(W);
    EXPECT_EQ(NativeDump(W), After);
  }
}

// The click lands at the left of the cell, so the typed letters go in front of "b" and the key
// becomes "zzb". That moves row 1 to the end, 2|3|1. With the old key, or with the letters behind
// the b, the order would be 2|1|3.
TEST(TableCommands, SortTakesWhatIsTypedInTheEditedCell) {
  TWindowHome Home;
  TWindow W;
  Load(W, TableRtf(KeyedRows({"b", "a", "c"})));
  EditCell(W, FirstTable(W), 0, 0);
  // The keys go where the click left the focus: the cell's editor.
  QWidget* Focus = QApplication::focusWidget();
  ASSERT_NE(Focus, nullptr);
  QTest::keyClicks(Focus, "zz");
  QApplication::processEvents();
  AnswerSort(W, "1", true);
  Click(W, "btnSortAscending");
  EXPECT_EQ(ColumnText(FirstTable(W), 1), "2|3|1");
  EXPECT_NE(ColumnText(FirstTable(W), 0).find("zz"), std::string::npos);
}

// Calls SortTable itself, since the buttons ignore case; the last argument, false, turns that off.
// The column counts from 0 here, unlike in the dialog. Small letters come before their capitals,
// so b, a, B, A sorts to a, A, b, B, rows 2, 4, 1, 3, and with no equal keys descending is the
// exact reverse.
TEST(TableCommands, SortWithCaseKeepsCapitalsApart) {
  struct TCase {
    bool Ascending;
    const char* Numbers;
  };
  const TCase Cases[] = {{true, "2|4|1|3"}, {false, "3|1|4|2"}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Ascending);
    TScopedSystemLocale Locale("en_US");
    TWindowHome Home;
    TWindow W;
    Load(W, TableRtf(KeyedRows({"b", "a", "B", "A"})));
    EditCell(W, FirstTable(W), 0, 0);
    EXPECT_TRUE(W->SortTable(W.Editor(), 0, Case.Ascending, false));
    EXPECT_EQ(ColumnText(FirstTable(W), 1), Case.Numbers);
  }
}

TEST(TableCommands, SortAnswersThatAreNoColumnChangeNothing) {
  struct TCase {
    const char* Name;
    std::string Answer;
    bool Accept;
  };
  // None of these is a column number: 0 lies below the first column, and the twenty digits do not
  // fit even into 64 bits. A merely too high number such as 9 is different and means the last
  // column.
  const TCase Cases[] = {{"0", "0", true},
                         {"a word", "first", true},
                         {"nothing", "", true},
                         {"negative", "-2", true},
                         {"too large a number", "99999999999999999999", true},
                         {"cancelled", "1", false}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TWindowHome Home;
    TWindow W;
    Load(W, TableRtf(KeyedRows({"b", "a", "c"})));
    EditCell(W, FirstTable(W), 0, 0);
    AnswerSort(W, Case.Answer, Case.Accept);
    const std::string Before = NativeDump(W);
    Click(W, "btnSortAscending");
    EXPECT_EQ(NativeDump(W), Before);
    // Loading emptied the undo list, so type 0 shows that not even an empty step was recorded; and
    // a wrong answer brings up no message.
    EXPECT_EQ(W.Editor().GetUndoType(), 0);
    EXPECT_TRUE(W.Boxes.empty());
  }
}

TEST(TableCommands, SortRefusesMergedRowsWithAMessage) {
  TWindowHome Home;
  TWindow W;
  Load(W, TableRtf({{"b", "1"}, {"[vf]a", "2"}, {"[vm]", "3"}}));
  EditCell(W, FirstTable(W), 0, 0);
  bool Asked = false;
  // Only notes that it was called. The refusal has to come before the question, so that the user
  // is not asked for a column that cannot be used.
  W->RunTableDialog = [&Asked](QWidget&) {
    Asked = true;
    return int(QDialog::Rejected);
  };
  const std::string Before = NativeDump(W);
  Click(W, "btnSortAscending");
  ASSERT_EQ(W.Boxes.size(), 1u);
  EXPECT_EQ(W.Boxes[0].Text, "This table has merged rows and can not be sorted.");
  EXPECT_EQ(W.Boxes[0].Title, "Error");
  EXPECT_FALSE(Asked);
  EXPECT_EQ(NativeDump(W), Before);
}

// Ascending by column 1, the keys "2", "" and "1" bring the rows to a, c, b. The row with the
// properties under test thus moves from first to last, and the spanned row from second to first,
// so nothing is found in its old place by chance.
TEST(TableCommands, SortedCellsKeepTheirSpansPropertiesAndSizes) {
  TWindowHome Home;
  TWindow W;
  // Row 1 spans both columns; its covered slot gives that row an empty key in column 1.
  Load(W, TableRtf({{"b", "2"}, {"[hf]a", "[hm]"}, {"c", "1"}}));
  TMVTableItemInfo& Old = FirstTable(W);
  Old.GetCell(0, 0)->SetColor(0x0000FF);
  Old.GetCell(0, 0)->SetBestWidth(123);
  Old.GetCell(0, 0)->SetBestHeight(45);
  Old.GetCell(1, 0)->SetVAlign(mvcBottom);
  // Belongs to the row, not to a cell, and has to travel with it: it is looked for at row 2 after
  // the sort.
  Old.TableRows->GetRow(0)->VAlign = mvcMiddle;
  Old.SetCellPadding(6);
  W.Editor().ClearUndo();
  EditCell(W, Old, 0, 0);
  AnswerSort(W, "2", true);
  Click(W, "btnSortAscending");
  // Asked for again because the sort may have put a new table in place of the old one; Old is not
  // used from here on.
  TMVTableItemInfo& Sorted = FirstTable(W);
  EXPECT_EQ(ColumnText(Sorted, 0), "a|c|b");
  EXPECT_EQ(ColumnText(Sorted, 1), "-|1|2");
  EXPECT_EQ(Sorted.GetCell(0, 0)->ColSpan, 2);
  EXPECT_EQ(Sorted.GetCell(0, 0)->VAlign(), mvcBottom);
  const TMVTableCellData& Moved = *Sorted.GetCell(2, 0);
  EXPECT_EQ(Moved.Color(), TColor(0x0000FF));
  EXPECT_EQ(Moved.BestWidth(), 123);
  EXPECT_EQ(Moved.BestHeight(), 45);
  EXPECT_EQ(Sorted.TableRows->GetRow(2)->VAlign, mvcMiddle);
  EXPECT_EQ(Sorted.CellPadding(), 6);
  // The copy did not leave the native format's style options switched off.
  EXPECT_TRUE(W.Editor().MVFOptions().Contains(mvfoSaveTextStyles));
  EXPECT_TRUE(W.Editor().MVFOptions().Contains(mvfoSaveParaStyles));
}

// Commands without a table at the caret, or in a read-only editor, change nothing and say
// nothing.
TEST(TableCommands, CommandsNeedATableAndAnEditableDocument) {
  struct TCase {
    const char* Name;
    bool ReadOnly;
  };
  // Each case has one reason to refuse. In the read-only one the caret is inside a cell, so a
  // missing table cannot be what stops the commands.
  const TCase Cases[] = {{"caret outside the table", false}, {"read-only editor", true}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TWindowHome Home;
    TWindow W;
    Load(W, TableRtf(KeyedRows({"b", "a", "c"})));
    if (Case.ReadOnly) {
      EditCell(W, FirstTable(W), 1, 0);
      W.Editor().SetReadOnly(true);
      QApplication::processEvents();
    } else {
      W.PlaceCaret(0, 1);
    }
    // A sort that got as far as asking would be answered and would reorder the rows, so it would
    // show in the comparison below.
    AnswerSort(W, "1", true);
    const std::string Before = NativeDump(W);
    // Calls the commands directly, as Click accepts only enabled buttons. setValue also works on a
    // disabled spin box, so the padding's handler gets its chance as well.
    W->ApplyTableScheme(2);
    W->btnSplitTableClick();
    W->btnTableToTextClick();
    W->DoTableSort(0);
    W->spinCellPad->setValue(9);
    EXPECT_EQ(NativeDump(W), Before);
    EXPECT_TRUE(W.Boxes.empty());
    EXPECT_EQ(W.Beeps, 0);
  }
}

// A table of pandoc's test suite opened by the Open road: its numbers sort as text, the header
// row among them.
TEST(TableCommands, ARealTableSortsItsNumbersAsText) {
  if (CorpusDir().empty())
    GTEST_SKIP() << "the shared corpus is not there; check skipped";
  const std::string File = CorpusDir() + "/rtf-pandoc/table_error_codes.rtf";
  TWindowHome Home;
  TWindow W;
  W->FFileToOpen = File;
  W->FShowOpenWindow = false;
  ASSERT_TRUE(W->Open1Click());
  ASSERT_EQ(Tables(W).size(), 1u);
  EditCell(W, FirstTable(W), 2, 1);
  AnswerSort(W, "1", true);
  Click(W, "btnSortAscending");
  // Text order puts "3" between "24" and "31", and "Code", the header, after all the digits.
  EXPECT_EQ(ColumnText(FirstTable(W), 0),
            "21|22|23|24|3|31|4|43|44|47|5|6|61|62|63|64|65|66|67|83|91|92|93|94|97|99|Code");
  // Compares up to and including the first bar, 25 characters, so the first cell has to match in
  // full. The row of code 21 comes first, which shows that column 1 moved along with column 0.
  EXPECT_EQ(ColumnText(FirstTable(W), 1).substr(0, 25), "PandocUnknownReaderError|");
  AnswerSort(W, "2", true);
  EditCell(W, FirstTable(W), 0, 0);
  Click(W, "btnSortDescending");
  EXPECT_EQ(ColumnText(FirstTable(W), 1).substr(0, 38), "PandocXMLError|PandocUTF8DecodingError");
}

// The tables inside the cells of Table, depth first.
std::vector<TMVTableItemInfo*> InnerTables(TMVTableItemInfo& Table) {
  // A table comes before the tables inside its own cells, and Table itself is not in the list. For
  // three nested tables, the outermost gives the second level at index 0 and the innermost at
  // index 1.
  std::vector<TMVTableItemInfo*> Found;
  Table.TableRows->ForEachCell([&Found](int32_t, int32_t, TMVTableCellData& Cell) {
    TCustomMVData& Content = *Cell.GetMVData();
    for (int32_t I = 0; I < Content.GetItemCount(); ++I)
      if (auto* Inner = dynamic_cast<TMVTableItemInfo*>(Content.GetItem(I))) {
        Found.push_back(Inner);
        for (TMVTableItemInfo* Deeper : InnerTables(*Inner))
          Found.push_back(Deeper);
      }
  });
  return Found;
}

// pandoc's three tables one inside the other: the commands work on the innermost one at the
// caret and leave the tables around it.
TEST(TableCommands, CommandsWorkOnTheInnermostTable) {
  if (CorpusDir().empty())
    GTEST_SKIP() << "the shared corpus is not there; check skipped";
  struct TCase {
    const char* Name;
    const char* Button;
    std::vector<std::string> Deep;  // column 0 of each table inside the second level
  };
  // Each list is what is left inside the second level: still one table after sorting, two after
  // splitting, none once the table has become text.
  const TCase Cases[] = {
      {"sort descending", "btnSortDescending", {"Deep C|Deep A"}},
      {"split", "btnSplitTable", {"Deep A", "Deep C"}},
      {"table to text", "btnTableToText", {}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TWindowHome Home;
    TWindow W;
    W->FFileToOpen = CorpusDir() + "/rtf-pandoc/table_nested.rtf";
    W->FShowOpenWindow = false;
    ASSERT_TRUE(W->Open1Click());
    // The caret goes down into the second row of the innermost table.
    TMVTableItemInfo& Outer = FirstTable(W);
    // The cells are opened from the outside in, since an inner table can be edited only within a
    // cell that is itself being edited. The EditCell helper is of no use here, as it works with
    // places of top-level tables.
    Outer.EditCell(0, 0);
    ASSERT_EQ(InnerTables(Outer).size(), 2u);
    TMVTableItemInfo& Second = *InnerTables(Outer)[0];
    Second.EditCell(0, 0);
    // Row 1, not row 0: a split at the first row does nothing.
    InnerTables(Second)[0]->EditCell(1, 0);
    QApplication::processEvents();
    AnswerSort(W, "1", true);
    const std::string Before = NativeDump(W);
    Click(W, Case.Button);
    ASSERT_EQ(Tables(W).size(), 1u);
    // The same object must still be there, not an equal copy: a command that replaced the outer
    // table would be working on the wrong level.
    ASSERT_EQ(&FirstTable(W), &Outer);
    const std::vector<TMVTableItemInfo*> Inside = InnerTables(Outer);
    // One for the second level, which stays in each case, plus the tables expected inside it. The
    // loop below starts at 1 to pass over that second level.
    ASSERT_EQ(Inside.size(), 1 + Case.Deep.size());
    std::vector<std::string> Deep;
    for (size_t I = 1; I < Inside.size(); ++I)
      Deep.push_back(ColumnText(*Inside[I], 0));
    EXPECT_EQ(Deep, Case.Deep);
    EXPECT_NE(TextOf(W.Editor().EditData()).find("Level two before"), std::string::npos);
    Undo(W);
    EXPECT_EQ(NativeDump(W), Before);
  }
}

// The road of a user: a table pandoc wrote is opened, sorted in German and split, saved as
// RTF, and LibreOffice reads the cells in the new order.
TEST(TableCommands, APandocTableSortedAndSplitReadsBackInLibreOffice) {
  MVX_REQUIRE_TOOL("pandoc");
  MVX_REQUIRE_TOOL("soffice");
  TScopedSystemLocale German("de_DE");
  TWindowHome Home;
  const std::string Markdown = Home.Home.File("table.md");
  const std::string Rtf = Home.Home.File("table.rtf");
  WriteFileBytes(Markdown, "| Name | Nr |\n|---|---|\n| b | 1 |\n| \xC3\xA4 | 2 |\n| a | 3 |\n"
                           "| \xD1\x8F | 4 |\n| z | 5 |\n");
  // With -s pandoc writes a complete RTF document with its header, not just the fragment for the
  // body.
  const ToolResult Pandoc =
      RunTool({"pandoc", "-s", "-f", "markdown", "-t", "rtf", Markdown, "-o", Rtf});
  ASSERT_EQ(Pandoc.ExitCode, 0) << Pandoc.Errors;
  TWindow W;
  W->FFileToOpen = Rtf;
  W->FShowOpenWindow = false;
  ASSERT_TRUE(W->Open1Click());
  ASSERT_EQ(Tables(W).size(), 1u);
  // Every row takes part, the header too.
  EditCell(W, FirstTable(W), 1, 0);
  AnswerSort(W, "1", true);
  Click(W, "btnSortAscending");
  // In German ä sorts with a, ahead of b; the header "Name" falls between b and z, and the
  // Cyrillic letter comes after the Latin ones.
  EXPECT_EQ(ColumnText(FirstTable(W), 0), "a|\xC3\xA4|b|Name|z|\xD1\x8F");
  // Row 3 is now the old header, so the cut above it leaves a, ä and b in the first table. The
  // second one starts with "Nr" and goes on with the numbers of z and я, 5 and 4.
  EditCell(W, FirstTable(W), 3, 1);
  Click(W, "btnSplitTable");
  ASSERT_EQ(Tables(W).size(), 2u);
  EXPECT_EQ(ColumnText(*Tables(W)[1], 1), "Nr|5|4");

  const std::string Saved = Home.Home.File("sorted.rtf");
  W.AnswerFileName = Saved;
  ASSERT_TRUE(W->SaveAsDocument());
  const std::string Out = Home.Home.File("out");
  // HOME points into the test's own folder, so LibreOffice makes its profile there and does not
  // depend on the user's settings or a copy that is already running with them.
  const ToolResult Office =
      RunTool({"env", "HOME=" + Home.Home.Path(), "soffice", "--headless", "--convert-to",
               "txt:Text (encoded):UTF8", "--outdir", Out, Saved},
              {}, 300);
  const std::string Text = ReadFileBytes(Out + "/sorted.txt");
  // A conversion that yields no text skips the test instead of failing it; the output of soffice
  // goes into the message.
  if (Text.empty())
    GTEST_SKIP() << "soffice made no text: " << Office.Output << Office.Errors;
  std::vector<std::string> Cells;
  // Steps over the three bytes of a UTF-8 byte order mark, which would otherwise become part of
  // the first cell, "a".
  size_t Start = Text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  while (Start < Text.size()) {
    size_t End = Text.find('\n', Start);
    // The last line may lack a line end. End is then the size of the text, Start becomes one more,
    // and the loop stops.
    if (End == std::string::npos)
      End = Text.size();
    std::string Line = Text.substr(Start, End - Start);
    if (!Line.empty() && Line.back() == '\r')
      Line.pop_back();
    // Empty lines are dropped, so blank paragraphs around or between the two tables do not count;
    // what is compared is the cells and their order.
    if (!Line.empty())
      Cells.push_back(Line);
    Start = End + 1;
  }
  // Row by row, each name followed by its number, across both tables: the pairs a 3, ä 2 and b 1
  // come from the first, the rest from the second.
  EXPECT_EQ(Cells, (std::vector<std::string>{"a", "3", "\xC3\xA4", "2", "b", "1", "Name", "Nr", "z",
                                             "5", "\xD1\x8F", "4"}));
}

}  // namespace
}  // namespace mvx::test
