// The spreadsheet window driven as a user would: typing, summaries, undo, sheets, saving and
// opening, the print area printed to PDF, and the header painter's pixels.
#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "app/ui/MessageBox.h"
#include "app/ui/Spreadsheet.h"
#include "formats/xls/FormulaEngine.h"
#include "tests/support/TestSupport.h"

namespace {
using mvx::app::TfrmSpreadsheet;

// Answers every message box with Answer and remembers the texts asked.
class TAnswers {
public:
  explicit TAnswers(int Answer) {
    mvx::app::SetMessageBoxAnswer([this, Answer](const QString& Text, const QString& Title) {
      Asked.push_back((Title + ": " + Text).toStdString());
      return Answer;
    });
  }
  ~TAnswers() { mvx::app::SetMessageBoxAnswer({}); }
  std::vector<std::string> Asked;
};

std::string Shown(TfrmSpreadsheet& Form, int32_t Row, int32_t Col) {
  return CellDisplayText(Form.Book(), Form.Book().Sheet(Form.ActiveSheet()), Row, Col);
}
std::string FormulaAt(TfrmSpreadsheet& Form, int32_t Row, int32_t Col) {
  const TSpreadCell* Cell = Form.Book().Sheet(Form.ActiveSheet()).Cell(Row, Col);
  return Cell ? Cell->Formula : "<none>";
}

TEST(SpreadsheetWindow, TypingEntersNumbersTextsAndFormulas) {
  TfrmSpreadsheet Form;
  Form.SetCellText(0, 0, "2");
  Form.SetCellText(1, 0, "3.5");
  Form.SetCellText(2, 0, "=A1*A2");
  Form.SetCellText(3, 0, "hello");
  EXPECT_EQ(Shown(Form, 2, 0), "7");
  Form.SetCellText(0, 0, "4");  // the formula follows
  EXPECT_EQ(Shown(Form, 2, 0), "14");
  EXPECT_EQ(Shown(Form, 3, 0), "hello");

  // The edit box writes its text into the selected cell when it is left with Enter.
  Form.Select({4, 1, 4, 1});
  auto* Edit = Form.findChild<QLineEdit*>("edtCellEdit");
  ASSERT_NE(Edit, nullptr);
  Edit->setText("=SUM(A1:A2)");
  QTest::keyClick(Edit, Qt::Key_Return);
  EXPECT_EQ(Shown(Form, 4, 1), "7.5");
  Form.Select({2, 0, 2, 0});
  EXPECT_EQ(Edit->text(), "=A1*A2");
}

TEST(SpreadsheetWindow, SummariesGoRightOfOneRowAndBelowSeveral) {
  TfrmSpreadsheet Form;
  Form.SetCellText(1, 1, "5");
  Form.SetCellText(1, 2, "6");
  Form.SetCellText(2, 1, "7");
  struct TCase {
    TSpreadRange Selection;
    int Function;
    int32_t Row, Col;
    const char* Formula;
  };
  const TCase Cases[] = {
      {{1, 1, 1, 1}, 0, 1, 2, "=SUM(B2)"},          // one cell: to its right
      {{1, 1, 1, 2}, 3, 1, 3, "=MAX(B2:C2)"},       // one row: right of its last column
      {{1, 1, 2, 2}, 1, 3, 2, "=AVERAGE(B2:C3)"},   // several rows: below, in the last column
      {{1, 1, 2, 1}, 2, 3, 1, "=COUNT(B2:B3)"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Formula);
    Form.Select(Case.Selection);
    Form.Summary(Case.Function);
    EXPECT_EQ(FormulaAt(Form, Case.Row, Case.Col), Case.Formula);
  }
  EXPECT_EQ(Shown(Form, 3, 2), "5.66666666666667");  // B2, C2 (=SUM(B2) by now) and B3
}

TEST(SpreadsheetWindow, UndoesActionsAndKeepsTwentyFive) {
  TfrmSpreadsheet Form;
  for (int32_t Row = 0; Row < 3; ++Row)
    Form.SetCellText(Row, 0, std::to_string(Row + 1));
  Form.SetCellText(3, 0, "=SUM(A1:A3)");
  EXPECT_EQ(Shown(Form, 3, 0), "6");
  // "Undo 3 Actions": the last three typings go, the sum follows.
  for (int I = 0; I < 3; ++I)
    Form.History().undo();
  EXPECT_EQ(Form.Book().Sheet(0).Cell(3, 0), nullptr);
  EXPECT_EQ(Form.Book().Sheet(0).Cell(1, 0), nullptr);
  EXPECT_EQ(Shown(Form, 0, 0), "1");
  Form.History().redo();
  EXPECT_EQ(Shown(Form, 1, 0), "2");

  for (int I = 0; I < 40; ++I)
    Form.SetCellText(10, 0, std::to_string(I));
  EXPECT_EQ(Form.History().count(), 25);
}

TEST(SpreadsheetWindow, PositionBoxNamesTheSelectionInEitherStyle) {
  TfrmSpreadsheet Form;
  auto* Box = Form.findChild<QLabel*>("pnCellRect");
  ASSERT_NE(Box, nullptr);
  Form.Select({0, 0, 0, 0});
  EXPECT_EQ(Box->text(), "A1");
  Form.Select({0, 0, 4, 2});
  EXPECT_EQ(Box->text(), "A1 x C5");
  Form.findChild<QAction*>("actR1C1Referencestyle")->trigger();
  EXPECT_EQ(Box->text(), "R1C1 x R5C3");
}

TEST(SpreadsheetWindow, SendsTheSelectionAsTabbedRows) {
  TfrmSpreadsheet Form;
  std::string Sent;
  Form.OnSendToEditor = [&](const std::string& Text) { Sent = Text; };
  Form.SetCellText(0, 0, "1");
  Form.SetCellText(0, 1, "=A1/3");
  Form.SetCellText(1, 1, "x");
  Form.Select({0, 0, 1, 1});
  Form.findChild<QAction*>("actSendSelection")->trigger();
  EXPECT_EQ(Sent, "1\t0.333333333333333\r\n\tx\r\n");
}

TEST(SpreadsheetWindow, NewBookAfterFiveSheetsLeavesOneEmptySheet1) {
  TfrmSpreadsheet Form;
  for (int I = 0; I < 4; ++I)
    Form.findChild<QAction*>("actSheet")->trigger();
  ASSERT_EQ(Form.Book().SheetCount(), 5);
  Form.SetCellText(0, 0, "1");
  Form.NewBook();
  ASSERT_EQ(Form.Book().SheetCount(), 1);
  EXPECT_EQ(Form.Book().Sheet(0).Name(), "Sheet1");
  EXPECT_TRUE(Form.Book().Sheet(0).Cells().empty());
  EXPECT_EQ(Form.windowTitle(), "MVX: New");
  EXPECT_EQ(Form.History().count(), 0);
}

TEST(SpreadsheetWindow, TheOnlySheetIsNotDeleted) {
  TfrmSpreadsheet Form;
  TAnswers Answers(QMessageBox::Yes);
  Form.DeleteCurrentSheet();
  EXPECT_EQ(Form.Book().SheetCount(), 1);
  ASSERT_EQ(Answers.Asked.size(), 1u);
  EXPECT_EQ(Answers.Asked[0], "Sorry: The WorkBook only contains 1 sheet.\r\nUse Clear All Contents instead.");
  Form.findChild<QAction*>("actSheet")->trigger();
  Form.DeleteCurrentSheet();
  EXPECT_EQ(Form.Book().SheetCount(), 1);
  EXPECT_EQ(Answers.Asked.back(), "Please Confirm: Delete Current Sheet?");
}

TEST(SpreadsheetWindow, SavesWithTheExtensionAskingBeforeOverwriting) {
  mvx::test::TempDir Dir;
  TfrmSpreadsheet Form;
  Form.SetCellText(0, 0, "=2*21");
  {
    TAnswers Answers(QMessageBox::Ok);
    ASSERT_TRUE(Form.SaveToFile(Dir.File("book")));
    EXPECT_TRUE(Answers.Asked.empty());
  }
  EXPECT_TRUE(std::filesystem::exists(Dir.File("book.xls")));
  EXPECT_EQ(Form.windowTitle().toStdString(), "MVX: " + Dir.File("book.xls"));
  {
    TAnswers Answers(QMessageBox::Cancel);
    Form.SetCellText(0, 0, "1");
    EXPECT_FALSE(Form.SaveToFile(Dir.File("book.txt")));
    ASSERT_EQ(Answers.Asked.size(), 1u);
    EXPECT_EQ(Answers.Asked[0], "Confirm: Overwrite existing file?");
  }
  TfrmSpreadsheet Other;
  ASSERT_TRUE(Other.LoadFromFile(Dir.File("book.xls")));
  EXPECT_EQ(Shown(Other, 0, 0), "42");
  EXPECT_EQ(FormulaAt(Other, 0, 0), "=2*21");
}

TEST(SpreadsheetWindow, AFailedOpenKeepsTheBookAndItsName) {
  mvx::test::TempDir Dir;
  TfrmSpreadsheet Form;
  Form.SetCellText(0, 0, "kept");
  mvx::test::WriteFileBytes(Dir.File("bad.xls"), "not a spreadsheet at all");
  TAnswers Answers(QMessageBox::Ok);
  EXPECT_FALSE(Form.LoadFromFile(Dir.File("bad.xls")));
  ASSERT_EQ(Answers.Asked.size(), 1u);
  EXPECT_EQ(Answers.Asked[0], "Error: Invalid data in file " + Dir.File("bad.xls") + "\nit is not a compound file");
  EXPECT_EQ(Shown(Form, 0, 0), "kept");
  EXPECT_EQ(Form.FileName(), "");
  EXPECT_EQ(Form.windowTitle(), "Spreadsheet");
  Form.show();  // shown, the caption names the book
  EXPECT_EQ(Form.windowTitle(), "MVX: New");
  EXPECT_EQ(Form.findChild<QAction*>("actNew")->text(), "&New");
  EXPECT_EQ(Form.findChild<QAction*>("actOpenSpreadSheet")->text(), "&Open...");
}

TEST(SpreadsheetWindow, PrintsThePrintArea) {
  MVX_REQUIRE_TOOL("pdftotext");
  mvx::test::TempDir Dir;
  TfrmSpreadsheet Form;
  Form.SetCellText(0, 0, "inside");
  Form.SetCellText(1, 1, "=6*7");
  Form.SetCellText(5, 5, "outside");
  {
    TAnswers Answers(QMessageBox::Cancel);  // a single cell asks first; Cancel keeps none
    Form.Select({0, 0, 0, 0});
    Form.SetPrintArea();
    EXPECT_EQ(Answers.Asked.size(), 1u);
    EXPECT_FALSE(Form.Book().Sheet(0).PrintArea.has_value());
  }
  Form.Select({0, 0, 2, 2});
  Form.SetPrintArea();
  EXPECT_EQ(Form.Book().Sheet(0).PrintArea, (TSpreadRange{0, 0, 2, 2}));
  QPrinter Printer(QPrinter::HighResolution);
  Printer.setOutputFormat(QPrinter::PdfFormat);
  Printer.setOutputFileName(QString::fromStdString(Dir.File("area.pdf")));
  Form.PrintSheet(Printer);
  const auto Text = mvx::test::RunTool({"pdftotext", Dir.File("area.pdf"), "-"});
  ASSERT_EQ(Text.ExitCode, 0);
  EXPECT_NE(Text.Output.find("inside"), std::string::npos) << Text.Output;
  EXPECT_NE(Text.Output.find("42"), std::string::npos) << Text.Output;
  EXPECT_EQ(Text.Output.find("outside"), std::string::npos) << Text.Output;
}

// Columns past the page's width go on pages of their own, after the rows of the first ones.
TEST(SpreadsheetWindow, PrintsColumnsPastThePageWidthOnMorePages) {
  MVX_REQUIRE_TOOL("pdftotext");
  mvx::test::TempDir Dir;
  TfrmSpreadsheet Form;
  for (int32_t Col = 0; Col < 30; ++Col)
    Form.SetCellText(0, Col, "word" + std::to_string(Col));
  QPrinter Printer(QPrinter::HighResolution);
  Printer.setOutputFormat(QPrinter::PdfFormat);
  Printer.setOutputFileName(QString::fromStdString(Dir.File("wide.pdf")));
  Form.PrintSheet(Printer);
  const auto Text = mvx::test::RunTool({"pdftotext", Dir.File("wide.pdf"), "-"});
  ASSERT_EQ(Text.ExitCode, 0);
  for (int32_t Col = 0; Col < 30; ++Col)
    EXPECT_NE(Text.Output.find("word" + std::to_string(Col) + "\n"), std::string::npos) << Col;
  // The pages are separated by form feeds; the first holds the first column, not the last.
  const size_t Break = Text.Output.find('\f');
  ASSERT_NE(Break, std::string::npos);
  EXPECT_LT(Break, Text.Output.size() - 1);
  EXPECT_LT(Text.Output.find("word0\n"), Break);
  EXPECT_GT(Text.Output.find("word29\n"), Break);
}

// The page "Page Setup" left is the one printed on; before it, a landscape page.
TEST(SpreadsheetWindow, PrintsOnThePageLastSetUp) {
  MVX_REQUIRE_TOOL("pdfinfo");
  mvx::test::TempDir Dir;
  TfrmSpreadsheet Form;
  Form.SetCellText(0, 0, "x");
  auto PageSize = [&](const std::string& Name) {
    QPrinter Printer(QPrinter::HighResolution);
    Form.PreparePrinter(Printer);
    Printer.setOutputFormat(QPrinter::PdfFormat);
    Printer.setOutputFileName(QString::fromStdString(Dir.File(Name)));
    Form.PrintSheet(Printer);
    const auto Info = mvx::test::RunTool({"pdfinfo", Dir.File(Name)});
    const size_t At = Info.Output.find("Page size:");
    return At == std::string::npos ? std::string() : Info.Output.substr(At, Info.Output.find('\n', At) - At);
  };
  const std::string First = PageSize("first.pdf");
  ASSERT_FALSE(First.empty());
  Form.SetPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                 QPageLayout::Millimeter));
  const std::string Second = PageSize("second.pdf");
  EXPECT_NE(Second.find("x 595 pts (A5)"), std::string::npos) << Second;
  EXPECT_NE(First, Second);
}

TEST(SpreadsheetWindow, HeadersAreGradientsFromWhiteToShadow) {
  TfrmSpreadsheet Form;
  Form.resize(600, 400);
  Form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
  Form.Select({5, 5, 5, 5});
  QHeaderView* Columns = Form.Grid().horizontalHeader();
  const QImage Image = Columns->grab().toImage();
  const QColor Shadow = Columns->palette().color(QPalette::Dark);
  const int X = Columns->sectionViewportPosition(1) + Columns->sectionSize(1) / 2;
  const int H = Image.height();
  // An unselected column: near white at the top, near the shadow colour at the bottom.
  const QColor Top = Image.pixelColor(X, 2), Bottom = Image.pixelColor(X, H - 3);
  EXPECT_GT(Top.lightness(), Bottom.lightness());
  EXPECT_NEAR(Bottom.red(), Shadow.red(), 24);
  EXPECT_GE(Top.red(), 230);
  // The selected column F runs the other way.
  const int XF = Columns->sectionViewportPosition(5) + 3;
  EXPECT_LT(Image.pixelColor(XF, 2).lightness(), Image.pixelColor(XF, H - 3).lightness());
}

}  // namespace

namespace {
const TSpreadStyle& StyleAt(TfrmSpreadsheet& Form, int32_t Row, int32_t Col) {
  const TSpreadCell* Cell = Form.Book().Sheet(0).Cell(Row, Col);
  return Form.Book().Styles.at(Cell ? size_t(Cell->Style) : 0);
}

TEST(SpreadsheetWindow, BordersEntriesSetEdgesAndKeepTheOthers) {
  TfrmSpreadsheet Form;
  Form.Select({1, 1, 2, 2});  // B2:C3
  Form.ApplyBorders(5);       // every line thin
  EXPECT_EQ(StyleAt(Form, 1, 1).Borders, (TSpreadBorders{lsThin, lsThin, lsThin, lsThin}));
  EXPECT_EQ(StyleAt(Form, 1, 0).Borders.Right, lsThin);   // the left edge, seen from A2
  EXPECT_EQ(StyleAt(Form, 3, 2).Borders.Top, lsThin);     // the bottom edge, seen from C4
  // Entry 3 keeps the left, top and right edges, makes the bottom thin and removes the inner
  // lines.
  Form.ApplyBorders(3);
  EXPECT_EQ(StyleAt(Form, 1, 1).Borders, (TSpreadBorders{lsThin, lsNoLine, lsThin, lsNoLine}));
  EXPECT_EQ(StyleAt(Form, 1, 2).Borders, (TSpreadBorders{lsNoLine, lsThin, lsThin, lsNoLine}));
  EXPECT_EQ(StyleAt(Form, 2, 1).Borders, (TSpreadBorders{lsThin, lsNoLine, lsNoLine, lsThin}));
  EXPECT_EQ(StyleAt(Form, 2, 2).Borders, (TSpreadBorders{lsNoLine, lsThin, lsNoLine, lsThin}));
  Form.ApplyBorders(11);
  EXPECT_EQ(StyleAt(Form, 1, 1).Borders.Left, lsThick);
  EXPECT_EQ(StyleAt(Form, 1, 1).Borders.Right, lsNoLine);  // inner lines to default
  Form.History().undo();
  EXPECT_EQ(StyleAt(Form, 1, 1).Borders.Left, lsThin);
}

TEST(SpreadsheetWindow, FormattingChangesOnlyItsOwnProperty) {
  TfrmSpreadsheet Form;
  Form.SetCellText(0, 0, "a");
  Form.Select({0, 0, 0, 1});
  Form.SetFontStyle(TfrmSpreadsheet::fsItalic, true);
  Form.SetFontStyle(TfrmSpreadsheet::fsBold, true);
  Form.SetFontSize("14");
  Form.SetFontSize("10.5");  // not a whole number: ignored
  Form.SetAlignment(haRIGHT);
  for (int32_t Col : {0, 1}) {
    SCOPED_TRACE(Col);
    const TSpreadFont& Font = Form.Book().Fonts.at(size_t(StyleAt(Form, 0, Col).Font));
    EXPECT_TRUE(Font.Bold);
    EXPECT_TRUE(Font.Italic);
    EXPECT_FALSE(Font.Underline);
    EXPECT_EQ(Font.HeightTwips, 280);
    EXPECT_EQ(StyleAt(Form, 0, Col).HorzAlign, haRIGHT);
  }
  Form.SetFontStyle(TfrmSpreadsheet::fsBold, false);
  EXPECT_TRUE(Form.Book().Fonts.at(size_t(StyleAt(Form, 0, 0).Font)).Italic);
  EXPECT_EQ(Shown(Form, 0, 0), "a");

  Form.Select({2, 0, 3, 1});
  Form.MergeCells();
  EXPECT_EQ(Form.Grid().rowSpan(2, 0), 2);
  EXPECT_EQ(Form.Grid().columnSpan(2, 0), 2);
  Form.SplitCells();
  EXPECT_TRUE(Form.Book().Sheet(0).Merges.empty());
}
}  // namespace

#include <QApplication>
#include <QRadioButton>
#include <QTimer>

#include "app/ui/SpreadsheetShiftDialog.h"

namespace {
// Answers the next cell shift dialog: checks its texts, picks Button and presses OK or Cancel.
void AnswerShiftDialog(const char* Button, bool Ok, std::vector<std::string>& Texts) {
  QTimer::singleShot(0, [=, &Texts] {
    auto* Dialog = qobject_cast<mvx::app::TFeatureModifyForm*>(QApplication::activeModalWidget());
    if (!Dialog)
      return;
    Texts = {Dialog->windowTitle().toStdString(), Dialog->cxLB->text().toStdString(),
             Dialog->rbShiftCol->text().toStdString(), Dialog->rbShiftRw->text().toStdString(),
             Dialog->rbRw->text().toStdString(), Dialog->rbCol->text().toStdString()};
    Dialog->findChild<QRadioButton*>(Button)->setChecked(true);
    Ok ? Dialog->accept() : Dialog->reject();
  });
}

TEST(SpreadsheetWindow, TheCellShiftDialogInsertsAndDeletes) {
  TfrmSpreadsheet Form;
  Form.SetCellText(0, 0, "1");
  Form.SetCellText(1, 0, "2");
  Form.SetCellText(2, 1, "=A1+A2");
  Form.Select({1, 0, 1, 0});
  std::vector<std::string> Texts;
  AnswerShiftDialog("rbRw", true, Texts);
  Form.InsertCellsClick();
  EXPECT_EQ(Texts, (std::vector<std::string>{"Insert", "Insert", "Shift cells right", "Shift cells top", "Entire row",
                                             "Entire column"}));
  EXPECT_EQ(FormulaAt(Form, 3, 1), "=A1+A3");
  EXPECT_EQ(Shown(Form, 3, 1), "3");
  Form.History().undo();
  EXPECT_EQ(FormulaAt(Form, 2, 1), "=A1+A2");

  AnswerShiftDialog("rbShiftCol", true, Texts);
  Form.Select({0, 0, 0, 0});
  Form.DeleteCellsClick();
  EXPECT_EQ(Texts[0], "Delete");
  EXPECT_EQ(Texts[2], "Shift cells left");
  EXPECT_EQ(FormulaAt(Form, 2, 1), "=#REF!+A2");

  AnswerShiftDialog("rbCol", false, Texts);  // Cancel changes nothing
  Form.InsertCellsClick();
  EXPECT_EQ(FormulaAt(Form, 2, 1), "=#REF!+A2");
}
}  // namespace

#include <QMenu>

namespace {
TEST(SpreadsheetWindow, TheUndoListCountsAndUndoesSeveralActions) {
  TfrmSpreadsheet Form;
  for (int32_t Row = 0; Row < 5; ++Row)
    Form.SetCellText(Row, 0, std::to_string(Row));
  Form.RebuildHistoryList(false);
  QMenu* List = Form.HistoryList(false);
  const QList<QAction*> Items = List->actions();
  ASSERT_EQ(Items.size(), 6);  // five actions and the count
  EXPECT_EQ(Items[0]->text(), "Typing in A5");  // the latest first
  emit List->hovered(Items[2]);
  EXPECT_EQ(Items[5]->text(), "Undo 3 Actions");
  EXPECT_TRUE(Items[0]->isChecked() && Items[2]->isChecked());
  EXPECT_FALSE(Items[3]->isChecked());
  Items[2]->trigger();
  EXPECT_EQ(Form.History().index(), 2);
  EXPECT_EQ(Form.Book().Sheet(0).Cell(2, 0), nullptr);
  EXPECT_NE(Form.Book().Sheet(0).Cell(1, 0), nullptr);

  Form.RebuildHistoryList(true);
  const QList<QAction*> Redos = Form.HistoryList(true)->actions();
  ASSERT_EQ(Redos.size(), 4);
  EXPECT_EQ(Redos[0]->text(), "Typing in A3");
  Redos[1]->trigger();  // two actions again
  EXPECT_EQ(Form.History().index(), 4);
  Redos.back()->trigger();  // the count item does nothing
  EXPECT_EQ(Form.History().index(), 4);
}
}  // namespace

namespace {
TEST(SpreadsheetWindow, PaintsCellBorders) {
  TfrmSpreadsheet Form;
  Form.resize(600, 400);
  Form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
  Form.Grid().setShowGrid(false);
  Form.Select({2, 2, 2, 2});
  Form.ApplyBorders(11);  // thick all round
  Form.Select({8, 8, 8, 8});
  const QRect Cell = Form.Grid().visualRect(Form.Grid().model()->index(2, 2));
  const QImage Image = Form.Grid().viewport()->grab().toImage();
  const QPoint Middle = Cell.center();
  EXPECT_LT(Image.pixelColor(Cell.left() + 1, Middle.y()).lightness(), 60);
  EXPECT_LT(Image.pixelColor(Middle.x(), Cell.top() + 1).lightness(), 60);
  EXPECT_GT(Image.pixelColor(Middle).lightness(), 200);
}
}  // namespace

#include <QClipboard>
#include <QGuiApplication>

namespace {
TEST(SpreadsheetWindow, CopiesPastesClearsAndHides) {
  TfrmSpreadsheet Form;
  QGuiApplication::clipboard()->setText("1\t2\r\n=A1+B1\tx\r\n");
  Form.Select({0, 0, 0, 0});
  Form.findChild<QAction*>("actPaste")->trigger();
  EXPECT_EQ(Shown(Form, 1, 0), "3");
  EXPECT_EQ(Shown(Form, 1, 1), "x");
  Form.Select({0, 0, 1, 1});
  Form.findChild<QAction*>("actCopy")->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "1\t2\r\n3\tx\r\n");
  QGuiApplication::clipboard()->setText("one text");
  Form.Select({5, 5, 5, 5});
  Form.PasteClick();
  EXPECT_EQ(Shown(Form, 5, 5), "one text");

  // Delete Contents keeps formats; Clear Cells takes them too.
  Form.Select({0, 0, 0, 0});
  Form.SetFontStyle(TfrmSpreadsheet::fsBold, true);
  Form.ClearCells(false);
  ASSERT_NE(Form.Book().Sheet(0).Cell(0, 0), nullptr);
  EXPECT_EQ(Form.Book().Sheet(0).Cell(0, 0)->Value.Kind, TSpreadValue::svEmpty);
  EXPECT_EQ(Shown(Form, 1, 0), "2");  // the formula sees the empty cell
  Form.ClearCells(true);
  EXPECT_EQ(Form.Book().Sheet(0).Cell(0, 0), nullptr);

  Form.Select({2, 1, 3, 2});
  Form.findChild<QAction*>("actHideRow")->trigger();
  EXPECT_TRUE(Form.Grid().isRowHidden(2) && Form.Grid().isRowHidden(3));
  EXPECT_FALSE(Form.Grid().isColumnHidden(1));
  Form.findChild<QAction*>("actHideCells")->trigger();
  EXPECT_TRUE(Form.Grid().isColumnHidden(1) && Form.Grid().isColumnHidden(2));
  Form.findChild<QAction*>("actShowCells")->trigger();
  EXPECT_FALSE(Form.Grid().isRowHidden(2) || Form.Grid().isColumnHidden(2));
  EXPECT_TRUE(Form.Book().Sheet(0).HiddenRows.empty());

  // Without automatic calculation formulas wait for "Recalc formulas".
  Form.findChild<QAction*>("actAutomaticCalc")->trigger();
  Form.SetCellText(0, 0, "10");
  EXPECT_EQ(Shown(Form, 1, 0), "2");
  Form.findChild<QAction*>("actRecalcFormulas")->trigger();
  EXPECT_EQ(Shown(Form, 1, 0), "12");
}
}  // namespace

namespace {
TEST(SpreadsheetWindow, AModifiedBookAsksAtExit) {
  mvx::test::TempDir Dir;
  TfrmSpreadsheet Form;
  EXPECT_TRUE(Form.QuerySaveChanges());  // nothing changed: no question
  Form.SetCellText(0, 0, "5");
  ASSERT_TRUE(Form.SaveToFile(Dir.File("exit.xls")));
  Form.SetCellText(0, 0, "6");
  {
    TAnswers Cancel(QMessageBox::Cancel);
    EXPECT_FALSE(Form.QuerySaveChanges());
    EXPECT_EQ(Cancel.Asked.size(), 1u);
  }
  {
    TAnswers Yes(QMessageBox::Yes);  // saves over its own file without asking again
    EXPECT_TRUE(Form.QuerySaveChanges());
    EXPECT_EQ(Yes.Asked.size(), 1u);
  }
  TfrmSpreadsheet Other;
  ASSERT_TRUE(Other.LoadFromFile(Dir.File("exit.xls")));
  EXPECT_EQ(Shown(Other, 0, 0), "6");
  EXPECT_TRUE(Form.QuerySaveChanges());
}
}  // namespace

namespace {
TEST(SpreadsheetWindow, FormulasFollowTheReferenceStyle) {
  TfrmSpreadsheet Form;
  Form.SetCellText(0, 0, "4");
  Form.SetCellText(1, 1, "=A1*2");
  Form.findChild<QAction*>("actR1C1Referencestyle")->trigger();
  Form.Select({1, 1, 1, 1});
  auto* Edit = Form.findChild<QLineEdit*>("edtCellEdit");
  EXPECT_EQ(Edit->text(), "=R[-1]C[-1]*2");
  // Typed in R1C1, kept in A1.
  Form.SetCellText(2, 2, "=R1C1+R[-1]C[-1]");
  EXPECT_EQ(FormulaAt(Form, 2, 2), "=$A$1+B2");
  EXPECT_EQ(Shown(Form, 2, 2), "12");
  Form.Select({0, 0, 1, 1});
  Form.Summary(0);
  EXPECT_EQ(FormulaAt(Form, 2, 1), "=SUM(A1:B2)");
  Form.Select({2, 1, 2, 1});
  EXPECT_EQ(Edit->text(), "=SUM(R[-2]C[-1]:R[-1]C)");

  // The buttons follow the selected cell.
  Form.Select({0, 0, 0, 0});
  Form.SetFontStyle(TfrmSpreadsheet::fsBold, true);
  Form.Select({5, 5, 5, 5});
  EXPECT_FALSE(Form.findChild<QAction*>("actBold")->isChecked());
  Form.Select({0, 0, 0, 0});
  EXPECT_TRUE(Form.findChild<QAction*>("actBold")->isChecked());
  EXPECT_TRUE(Form.findChild<QAction*>("actCellRightAlign")->isChecked());  // a number
}
}  // namespace

namespace {
TEST(SpreadsheetWindow, SortsTheSelectionAndUndoesTheSort) {
  TfrmSpreadsheet Form;
  Form.SetCellText(0, 0, "3");
  Form.SetCellText(1, 0, "1");
  Form.SetCellText(2, 0, "2");
  Form.SetCellText(0, 2, "=SUM(A1:A3)");
  Form.Select({0, 0, 2, 0});
  Form.findChild<QAction*>("actSortDescending")->trigger();
  EXPECT_EQ(Shown(Form, 0, 0) + Shown(Form, 1, 0) + Shown(Form, 2, 0), "321");
  Form.findChild<QAction*>("actSortAscending")->trigger();
  EXPECT_EQ(Shown(Form, 0, 0) + Shown(Form, 1, 0) + Shown(Form, 2, 0), "123");
  EXPECT_EQ(Shown(Form, 0, 2), "6");
  Form.History().undo();
  Form.History().undo();
  EXPECT_EQ(Shown(Form, 0, 0) + Shown(Form, 1, 0) + Shown(Form, 2, 0), "312");
}
}  // namespace

namespace {
// Each key typed in the edit box shows in the cell at once, as text; Enter (or leaving the box)
// reads it as a number or formula, one undoable change back to the cell as it was.
TEST(SpreadsheetWindow, TheEditBoxShowsEachKeyInTheCell) {
  struct Case {
    const char* Keys;
    const char* WhileTyping;  // after all keys but the last
    const char* Entered;
  };
  const Case Cases[] = {{"=6*7", "=6*", "42"}, {"12.5", "12.", "12.5"}, {"word", "wor", "word"}};
  TfrmSpreadsheet Form;
  Form.resize(600, 400);
  Form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
  Form.SetCellText(0, 0, "old");
  auto* Edit = Form.findChild<QLineEdit*>("edtCellEdit");
  QAbstractItemModel* Grid = Form.Grid().model();
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Keys);
    Form.Select({0, 0, 0, 0});
    const std::string Previous = Shown(Form, 0, 0);
    const int Before = Form.History().count();
    Edit->setFocus();
    Edit->selectAll();
    const std::string Keys = C.Keys;
    QTest::keyClicks(Edit, QString::fromStdString(Keys.substr(0, Keys.size() - 1)));
    EXPECT_EQ(Shown(Form, 0, 0), C.WhileTyping);
    EXPECT_EQ(Grid->index(0, 0).data().toString().toStdString(), C.WhileTyping);
    EXPECT_EQ(FormulaAt(Form, 0, 0), "");
    EXPECT_EQ(Form.History().count(), Before);  // no action per key
    QTest::keyClick(Edit, Keys.back());
    QTest::keyClick(Edit, Qt::Key_Return);
    EXPECT_EQ(Shown(Form, 0, 0), C.Entered);
    EXPECT_EQ(Form.History().count(), Before + 1);
    Form.History().undo();
    EXPECT_EQ(Shown(Form, 0, 0), Previous);
    Form.History().redo();
  }
  EXPECT_EQ(FormulaAt(Form, 0, 0), "");
  EXPECT_EQ(Shown(Form, 0, 0), "word");

  // Typing into an empty cell and then choosing another cell enters the text too; typing it
  // away again leaves the cell as it was, with no action.
  Form.Select({2, 1, 2, 1});
  Edit->setFocus();
  QTest::keyClicks(Edit, "=A1");
  Form.Select({4, 4, 4, 4});
  EXPECT_EQ(FormulaAt(Form, 2, 1), "=A1");
  EXPECT_EQ(Shown(Form, 2, 1), "word");
  const int Count = Form.History().count();
  Form.Select({3, 3, 3, 3});
  Edit->setFocus();
  QTest::keyClicks(Edit, "x");
  QTest::keyClick(Edit, Qt::Key_Backspace);
  QTest::keyClick(Edit, Qt::Key_Return);
  EXPECT_EQ(Form.Book().Sheet(0).Cell(3, 3), nullptr);
  EXPECT_EQ(Form.History().count(), Count);
}

// The undo list as drawn: items 90 pixels wide and a "W" high, the count item 10 pixels
// higher; under the pointer on the third item the first three are highlighted and the count
// item names three actions, which a click takes back.
TEST(SpreadsheetWindow, TheUndoListIsDrawnAndChosenWithTheMouse) {
  TfrmSpreadsheet Form;
  for (int32_t Row = 0; Row < 5; ++Row)
    Form.SetCellText(Row, 0, std::to_string(Row));
  QMenu* List = Form.HistoryList(false);
  List->popup(QPoint(50, 50));  // rebuilds the list as it opens
  ASSERT_TRUE(QTest::qWaitForWindowExposed(List));
  const QList<QAction*> Items = List->actions();
  ASSERT_EQ(Items.size(), 6);
  const int W = QFontMetrics(List->font()).height();
  for (int I = 0; I < 5; ++I) {
    EXPECT_EQ(List->actionGeometry(Items[I]).size(), QSize(90, W)) << I;
  }
  EXPECT_EQ(List->actionGeometry(Items[5]).size(), QSize(90, W + 10));
  QTest::mouseMove(List, List->actionGeometry(Items[2]).center());
  QTRY_COMPARE(Items[5]->text(), QString("Undo 3 Actions"));
  const QImage Drawn = List->grab().toImage();
  const QColor Highlight = List->palette().color(QPalette::Highlight);
  for (int I = 0; I < 5; ++I) {
    const QRect R = List->actionGeometry(Items[I]);
    EXPECT_EQ(Drawn.pixelColor(R.right() - 3, R.center().y()) == Highlight, I <= 2) << I;
  }
  // The count item: its text in the middle, in a sunken frame (dark top and left edges).
  const QRect Count = List->actionGeometry(Items[5]);
  const QColor Edge = Drawn.pixelColor(Count.left() + 1, Count.center().y());
  EXPECT_LT(Edge.lightness(), Drawn.pixelColor(Count.left() + 4, Count.center().y()).lightness());
  QTest::mouseClick(List, Qt::LeftButton, {}, List->actionGeometry(Items[2]).center());
  EXPECT_EQ(Form.History().index(), 2);
  EXPECT_EQ(Form.Book().Sheet(0).Cell(2, 0), nullptr);
}

// While the headers are shown the print has the column letters and row numbers, in bands
// painted as the grid's headers; without them it has neither.
TEST(SpreadsheetWindow, PrintsTheHeadersWhileTheyAreShown) {
  MVX_REQUIRE_TOOL("pdftotext");
  MVX_REQUIRE_TOOL("pdftoppm");
  mvx::test::TempDir Dir;
  TfrmSpreadsheet Form;
  Form.SetCellText(0, 0, "north");
  Form.SetCellText(2, 2, "south");
  auto Print = [&](const std::string& Name) {
    QPrinter Printer(QPrinter::HighResolution);
    Form.PreparePrinter(Printer);
    Printer.setOutputFormat(QPrinter::PdfFormat);
    Printer.setOutputFileName(QString::fromStdString(Dir.File(Name)));
    Form.PrintSheet(Printer);
    return Printer.pageLayout().paintRect(QPageLayout::Point);
  };
  auto Words = [&](const std::string& Name) {
    const auto Text = mvx::test::RunTool({"pdftotext", Dir.File(Name), "-"});
    std::vector<std::string> Out;
    std::istringstream In(Text.Output);
    for (std::string Word; In >> Word;)
      Out.push_back(Word);
    return Out;
  };
  auto Has = [](const std::vector<std::string>& Words, const char* Word) {
    return std::find(Words.begin(), Words.end(), Word) != Words.end();
  };
  const QRectF Paint = Print("headers.pdf");
  const std::vector<std::string> With = Words("headers.pdf");
  for (const char* Word : {"A", "B", "C", "1", "2", "3", "north", "south"})
    EXPECT_TRUE(Has(With, Word)) << Word;
  EXPECT_FALSE(Has(With, "D"));

  // The band above column A: white at its top, the shadow colour at its bottom; the row
  // numbers' band runs from white on the left.
  ASSERT_EQ(mvx::test::RunTool({"pdftoppm", "-r", "144", "-png", "-singlefile", Dir.File("headers.pdf"),
                                Dir.File("headers")})
                .ExitCode,
            0);
  const QImage Page(QString::fromStdString(Dir.File("headers.png")));
  ASSERT_FALSE(Page.isNull());
  const double Px = 2.0;  // pixels per point
  const int Left = int(Paint.left() * Px), Top = int(Paint.top() * Px);
  const int Band = int(255 / 20.0 * Px);  // a default row
  const QColor Shadow = Form.Grid().horizontalHeader()->palette().color(QPalette::Dark);
  // Right of the row numbers (about 12 points wide) in column A's header.
  const int X = Left + int(30 * Px);
  const QColor High = Page.pixelColor(X, Top + 2), Low = Page.pixelColor(X, Top + Band - 3);
  EXPECT_GE(High.lightness(), 230);
  EXPECT_NEAR(Low.red(), Shadow.red(), 30);
  EXPECT_NEAR(Page.pixelColor(Left + 2, Top + Band + Band / 2).lightness(), 255, 30);

  Form.findChild<QAction*>("actShowheaders")->trigger();
  Print("plain.pdf");
  const std::vector<std::string> Without = Words("plain.pdf");
  for (const char* Word : {"A", "B", "C", "1", "2", "3"})
    EXPECT_FALSE(Has(Without, Word)) << Word;
  EXPECT_TRUE(Has(Without, "north"));
}
}  // namespace
