// Mail merge as the user runs it on the main window: the "Mail Merge" tab, the data read
// through the delimited wizard, the placeholder inserted from the grid, the run with each
// output, its abort and its failures; and "Replace Text with Field".
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>
#include <QProgressBar>
#include <QStandardPaths>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/merge/FrmFields.h"
#include "app/merge/MergeTable.h"
#include "app/merge/MergeTableModel.h"
#include "app/merge/MergeWidgets.h"
#include "app/ui/DelimitedImport.h"
#include "engine/model/ControlItem.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/StandaloneMVData.h"
#include "platform/CodePage.h"
#include "platform/Stream.h"
#include "tests/app/window/WindowFixture.h"

namespace {

namespace fs = std::filesystem;
using mvx::app::TFrmFields;
using mvx::app::TfrmImport;
using mvx::test::TWindow;

// Positions of the entries in OtherOutputCB, which Execute hands to SetItemIndex.
// TabBeforeAndAfterTheData checks that the combo box really lists Print, File and Pdf in this
// order, so a reordered list fails there first.
constexpr int Print = 0, File = 1, Pdf = 2;

// The texts of a document's items joined (UTF-8); cells are not looked into.
std::string DocumentText(const TCustomMVData& Data) {
  // Nothing is put between the texts, so an item that is passed over leaves no trace. In
  // ReplaceTextWithField, three fields set among "Tick tick Ticket Tick, Tick" leave " tick Ticket
  // , ".
  std::string Text;
  for (int32_t I = 0; I < Data.GetItemCount(); ++I)
    if (Data.GetItemStyleNo(I) >= 0)
      Text += mvx::WideToUtf8(Data.GetItemTextW(I));
  return Text;
}

// Loads a merged letter into a document of its own, apart from the editor's. Style is declared
// before Data because Data is given its address and must be destroyed first. A failed load is
// reported with the file name but does not end the test; the caller's comparison then runs on
// whatever was read.
std::string NativeFileText(const std::string& FileName) {
  TMVStyle Style;
  TMVStandaloneData Data(&Style);
  TColor Color = clNone;
  EXPECT_TRUE(mvx::LoadMVFFromFile(Data, FileName, Color, nullptr, nullptr)) << FileName;
  return DocumentText(Data);
}

// The names in Folder, sorted; none when it is missing.
std::vector<std::string> FileNames(const std::string& Folder) {
  std::vector<std::string> Names;
  // With an error code the iterator does not throw for a missing folder but compares equal to the
  // end at once, which gives the empty list.
  std::error_code Error;
  for (const auto& Entry : fs::directory_iterator(Folder, Error))
    Names.push_back(Entry.path().filename().string());
  // Directory order is unspecified, and the tests compare whole lists. The order is by characters,
  // so "MailMerge-10" would come before "MailMerge-2"; the runs here stay below ten files.
  std::sort(Names.begin(), Names.end());
  return Names;
}

// Runs the merge on a real window with its dialogs answered by hooks. A test calls SelectDB, then
// Letter, then Execute, and ends with ExpectIdle, which compares the editor with the text that
// Letter stored. DataFile, Delimiter and PdfFailure are how a test steers the hooks, which read
// them when they are called, not when they are installed.
class MailMerge : public ::testing::Test {
protected:
  void SetUp() override {
    W->FDocumentFolder = Dir.File("Documents/");
    // Drives the import wizard through its own buttons and returns its result to the window, as if
    // a user had closed it.
    W->RunImportWindow = [this](TfrmImport& Wizard) {
      Wizard.show();
      QApplication::processEvents();
      // isHidden tells whether the row itself was hidden, whatever the state of its parents, and
      // it is read before anything is clicked.
      SkipHeaderShown = !Wizard.SkipHeaderRow->isHidden();
      Wizard.DelimiterType->setCurrentIndex(Delimiter);
      // The file name has to be waiting before BtnLoad is clicked, just as the delimiter is chosen
      // before it, since the click does the loading.
      W.AnswerFileName = DataFile;
      QTest::mouseClick(Wizard.BtnLoad, Qt::LeftButton);
      QApplication::processEvents();
      // After a file that could not be read there is nothing to import, so the wizard is rejected.
      // The hook thus ends in both cases and the test goes on to look at the message.
      if (Wizard.BtnImport->isEnabled())
        QTest::mouseClick(Wizard.BtnImport, Qt::LeftButton);
      else
        Wizard.reject();
      Wizard.hide();
      return Wizard.result();
    };
    // The window's export, watched.
    W->MailMergePdf = [this](std::string& Failure) {
      // Both states are noted before the outcome is decided, so a failing export leaves an entry
      // too. PdfOutputs compares the lengths as well as the values: three records must give three
      // entries.
      AskedForPdfName.push_back(W->FAskPdfFileName);
      AutoLaunchDuringRun.push_back(W->AutoLaunch->isChecked());
      // A text in PdfFailure makes the export fail with that reason and without touching the disk;
      // while it is empty the window's own export runs.
      if (!PdfFailure.empty()) {
        Failure = PdfFailure;
        return false;
      }
      return W->MailMergeExportPdf(Failure);
    };
  }

  // "Select DB" over a data file of Bytes read with the wizard's delimiter choice.
  bool SelectDB(const std::string& Bytes, int Choice = mvx::app::dcBestGuess) {
    DataFile = Dir.File("data.csv");
    mvx::test::WriteFileBytes(DataFile, Bytes);
    Delimiter = Choice;
    // An active table alone does not prove success, because a table opened earlier stays active
    // when a later file is refused. A message box added by this call therefore counts as failure
    // too.
    const int Before = int(W.Boxes.size());
    W->bsSkinSpeedButton37->click();
    QApplication::processEvents();
    return int(W.Boxes.size()) == Before && W->ClientDataSet1->Active();
  }
  // The letter typed into a new document: its items' texts as typed.
  void Letter(const char* Text) {
    W.Type(Text);
    // Read back from the document instead of copying Text, so ExpectIdle compares two results of
    // the same function.
    LetterText = DocumentText(W.Editor().EditData());
  }
  // Runs the merge through the handler itself rather than a click, because the handler returns how
  // many records were completed.
  int Execute(int Output, bool SelectedOnly = false) {
    W->OtherOutputCB->SetItemIndex(Output);
    W->OtherSelectedOnlyCB->setChecked(SelectedOnly);
    // Boxes from loading the data are dropped, so that LastBox and the box count speak of this run
    // alone.
    W.Boxes.clear();
    return W->bsSkinSpeedButton35Click();
  }
  // The folder is joined as plain text, so FDocumentFolder must end in a slash, also where a test
  // replaces it.
  std::string OutputFolder() const { return W->FDocumentFolder + "MailMerge/"; }
  std::string LastBox() const { return W.Boxes.empty() ? std::string() : W.Boxes.back().Text; }
  // The run's inputs are enabled again and "Abort" disabled; the gauge is hidden.
  void ExpectIdle() {
    // The loop names the control in the failure text, since the five checks would otherwise look
    // alike.
    for (QWidget* Each : std::initializer_list<QWidget*>{
             W->OtherOutputCB, W->OtherSelectedOnlyCB, W->bsSkinSpeedButton35,
             W->bsSkinSpeedButton37, W->bsSkinSpeedButton38})
      EXPECT_TRUE(Each->isEnabled()) << Each->objectName().toStdString();
    EXPECT_FALSE(W->bsSkinSpeedButton36->isEnabled());
    EXPECT_FALSE(W->bsSkinGauge1->isVisible());
    // The letter must read as it was typed, placeholders included, after a finished, an aborted
    // and a failed run alike.
    EXPECT_EQ(DocumentText(W.Editor().EditData()), LetterText);
    // No template is left in the work folder.
    for (const std::string& Name : FileNames(W->FWorkFolder))
      EXPECT_EQ(Name.find("template"), std::string::npos) << Name;
  }

  // Declared before the window so that it is set up when the window is built and is destroyed
  // after it.
  mvx::test::TWindowHome Home;
  TWindow W;
  mvx::test::TempDir Dir;
  std::string DataFile;
  int Delimiter = mvx::app::dcBestGuess;
  // Starts as true so that the later check for false can pass only if the wizard hook has really
  // run.
  bool SkipHeaderShown = true;
  std::string LetterText;
  std::string PdfFailure;
  std::vector<bool> AskedForPdfName, AutoLaunchDuringRun;
};

// The values are chosen to be awkward. "../x" and "a/b" would lead elsewhere if they were used in
// a file name, and "<NAME>" as an amount must come out literally instead of being filled a second
// time. The third field's name holds a blank and brackets, so it is shown and written in single
// quotes.
const char* const People = "NAME,City,Amount (EUR)\n"
                           "Anna,Oslo,10\n"
                           "Bo,../x,20\n"
                           "Cleo,a/b,<NAME>\n";

TEST_F(MailMerge, TabBeforeAndAfterTheData) {
  auto* Pages = W.Find<QTabWidget>("bsSkinPageControl1");
  ASSERT_NE(Pages, nullptr);
  EXPECT_EQ(Pages->tabText(Pages->indexOf(W.Find("TabMailMerge"))), "Mail Merge");
  EXPECT_EQ(W->bsSkinStdLabel12->text(), "Right click column below to insert mailmerge field");
  EXPECT_EQ(W->bsSkinSpeedButton37->text(), "Select DB");
  EXPECT_EQ(W->bsSkinSpeedButton35->toolTip(), "Execute");
  EXPECT_EQ(W->bsSkinSpeedButton36->toolTip(), "Abort");
  EXPECT_EQ(W->OtherSelectedOnlyCB->text(), "Selected Records Only");
  EXPECT_EQ(W->OtherOutputCB->title(), "Output Type");
  EXPECT_EQ(W->OtherOutputCB->toolTip(), "Output Options");
  // Stops the test when the count is wrong, before the entries are read by position.
  ASSERT_EQ(W->OtherOutputCB->Count(), 3);
  EXPECT_EQ(W->OtherOutputCB->Item(0), "Print");
  EXPECT_EQ(W->OtherOutputCB->Item(1), "File");
  EXPECT_EQ(W->OtherOutputCB->Item(2), "Pdf");
  EXPECT_EQ(W->OtherOutputCB->ItemIndex(), 0);
  EXPECT_EQ(W->InsertField1->text(), "Insert Field");
  EXPECT_EQ(W->DBGrid1->selectionMode(), QAbstractItemView::ExtendedSelection);
  Pages->setCurrentWidget(W.Find("TabMailMerge"));
  QApplication::processEvents();
  // Reads each control's own hidden flag in a fixed order: Execute, Abort, the button that closes
  // the data, and the selected-only box. isVisible would also depend on the parents and so on
  // which tab is open.
  const auto Shown = [this] {
    return std::vector<bool>{
        !W->bsSkinSpeedButton35->isHidden(), !W->bsSkinSpeedButton36->isHidden(),
        !W->bsSkinSpeedButton38->isHidden(), !W->OtherSelectedOnlyCB->isHidden()};
  };
  const std::vector<bool> None(4, false), All(4, true);
  EXPECT_EQ(Shown(), None);
  EXPECT_FALSE(W->bsSkinSpeedButton37->isHidden());
  EXPECT_FALSE(W->bsSkinSpeedButton36->isEnabled());

  ASSERT_TRUE(SelectDB(People)) << LastBox();
  // Optional: when the variable is set, its value is the path of a PNG picture of the tab. The
  // parents are shown and the panel is made taller first so that the tab has room to be drawn.
  // Without the variable the test behaves the same but writes no picture.
  if (const char* Shot = std::getenv("MVX_MERGE_SHOT")) {
    QWidget* Tab = W.Find("TabMailMerge");
    Pages->setCurrentWidget(Tab);
    for (QWidget* Each = Tab; Each; Each = Each->parentWidget())
      Each->show();
    W->bsSkinPanel5->setMinimumHeight(260);
    W->resize(1200, 900);
    QApplication::processEvents();
    const QPixmap Picture = Tab->grab();
    EXPECT_TRUE(Picture.save(QString::fromUtf8(Shot), "PNG")) << Picture.width();
  }
  EXPECT_FALSE(SkipHeaderShown);
  EXPECT_EQ(Shown(), All);
  EXPECT_FALSE(W->bsSkinSpeedButton36->isEnabled());
  EXPECT_EQ(W->DBGrid1->model()->rowCount(), 3);
  EXPECT_EQ(W->DBGrid1->model()->headerData(2, Qt::Horizontal).toString(), "'Amount (EUR)'");

  // Ticked on purpose before the data is closed, to see that closing clears the choice as well as
  // hiding it. Otherwise a tick set for one table would still hold for the next.
  W->OtherSelectedOnlyCB->setChecked(true);
  W->bsSkinSpeedButton38->click();
  EXPECT_EQ(Shown(), None);
  EXPECT_FALSE(W->OtherSelectedOnlyCB->isChecked());
  EXPECT_FALSE(W->ClientDataSet1->Active());
  EXPECT_EQ(W->DBGrid1->model()->columnCount(), 0);

  // Fields without records never offer "Execute".
  ASSERT_TRUE(SelectDB("NAME,City\n", mvx::app::dcComma));
  // The table is open with its two fields, so it is the lack of records and not a failed load that
  // keeps the buttons hidden.
  EXPECT_EQ(W->ClientDataSet1->FieldCount(), 2);
  EXPECT_EQ(Shown(), None);
}

TEST_F(MailMerge, DataFilesThroughTheWizard) {
  struct TCase {
    const char* Name;
    std::string Bytes;
    int Choice;
    std::vector<std::vector<std::string>> Rows;  // field names, then the records
  } const Cases[] = {
      {"comma",
       "NAME,City\nAnna,Oslo\nBo,Rome\n",
       mvx::app::dcComma,
       {{"NAME", "City"}, {"Anna", "Oslo"}, {"Bo", "Rome"}}},
      {"semicolon guessed",
       "NAME;City\r\nAnna;Oslo\r\n",
       mvx::app::dcBestGuess,
       {{"NAME", "City"}, {"Anna", "Oslo"}}},
      {"tab", "NAME\tCity\nAnna\tOslo\n", mvx::app::dcTab, {{"NAME", "City"}, {"Anna", "Oslo"}}},
      {"quoted delimiters and line ends",
       "NAME,Note\n\"Smith, Anna\",\"line 1\nline 2\"\n\"Bo \"\"B\"\"\",x\n",
       mvx::app::dcComma,
       {{"NAME", "Note"}, {"Smith, Anna", "line 1\nline 2"}, {"Bo \"B\"", "x"}}},
      {"Greek, Cyrillic and paths",
       "Όνομα;Город\nΑθήνα;Москва\n../x;a/b\n<NAME>;\n",
       mvx::app::dcSemiColon,
       {{"Όνομα", "Город"}, {"Αθήνα", "Москва"}, {"../x", "a/b"}, {"<NAME>", ""}}},
      {"names quoted",
       "Amount (EUR),in/out\n1,2\n",
       mvx::app::dcComma,
       {{"'Amount (EUR)'", "'in/out'"}, {"1", "2"}}},
  };
  // All cases load into the same window, so each one also checks that the new table replaces the
  // one before. Their order matters: the check after the loop expects the field names of the last
  // case.
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    ASSERT_TRUE(SelectDB(Case.Bytes, Case.Choice)) << LastBox();
    const mvx::app::TMergeTable& Table = *W->ClientDataSet1;
    // Starts with one empty row, which takes the field names; each record then adds a row. This
    // gives the shape of Case.Rows, so one comparison covers names, values and both counts.
    std::vector<std::vector<std::string>> Rows(1);
    for (int32_t Field = 0; Field < Table.FieldCount(); ++Field)
      Rows[0].push_back(Table.FieldName(Field));
    for (int32_t Record = 0; Record < Table.RecordCount(); ++Record) {
      Rows.emplace_back();
      for (int32_t Field = 0; Field < Table.FieldCount(); ++Field)
        Rows.back().push_back(Table.Value(Record, Field));
    }
    EXPECT_EQ(Rows, Case.Rows);
    EXPECT_EQ(Table.RecNo(), 0);
  }
  // A file that ends in an open quote is reported; the table stays as it was.
  EXPECT_FALSE(SelectDB("NAME\n\"open\n"));
  // SelectDB returned false because of this message, although the earlier table is still active.
  EXPECT_NE(LastBox().find("no closing quote"), std::string::npos) << LastBox();
  // The first field of the last case above. Had the broken file replaced the table, the name would
  // be "NAME"; a case added at the end of the list changes what belongs here.
  EXPECT_EQ(W->ClientDataSet1->FieldName(0), "'Amount (EUR)'");
}

// A spreadsheet reaches the merge as the CSV its program writes: LibreOffice's, of a flat
// OpenDocument sheet whose cells hold the delimiter, quotes, a line end and Greek.
TEST_F(MailMerge, SpreadsheetSavedAsCsvByLibreOffice) {
  MVX_REQUIRE_TOOL("soffice");
  // Makes one text paragraph for each line of the cell: "says "hi"\nand goes" becomes two, and a
  // text without a line end becomes one. The text is put into the XML as it is, so a cell must not
  // hold "<" or "&".
  const auto Cell = [](const std::string& Text) {
    std::string Paragraphs;
    size_t Start = 0;
    // Handles the pieces that end in a line end; what follows the last one is added after the
    // loop, also when it is empty.
    for (size_t End; (End = Text.find('\n', Start)) != std::string::npos; Start = End + 1)
      Paragraphs += "<text:p>" + Text.substr(Start, End - Start) + "</text:p>";
    return "<table:table-cell office:value-type=\"string\">" + Paragraphs + "<text:p>" +
           Text.substr(Start) + "</text:p></table:table-cell>";
  };
  const auto Row = [&](std::initializer_list<std::string> Cells) {
    std::string Made = "<table:table-row>";
    for (const std::string& Each : Cells)
      Made += Cell(Each);
    return Made + "</table:table-row>";
  };
  const std::string Sheet =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
      " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
      " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.3\""
      " office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">"
      "<office:body><office:spreadsheet><table:table table:name=\"People\">" +
      Row({"NAME", "Note (x)"}) + Row({"Smith, Anna", "says \"hi\"\nand goes"}) +
      Row({"Αθήνα", "../x"}) +
      "</table:table></office:spreadsheet></office:body></office:document>";
  mvx::test::WriteFileBytes(Dir.File("people.fods"), Sheet);
  // HOME points into the temporary folder, so the profile that soffice writes stays out of the
  // user's own. The last argument is a generous time limit, since a first start has to build that
  // profile.
  const auto Run = mvx::test::RunTool({"env", "HOME=" + Dir.Path(), "soffice", "--headless",
                                       "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76",
                                       "--outdir", Dir.Path(), Dir.File("people.fods")},
                                      {}, 300);
  if (!fs::exists(Dir.File("people.csv")))
    GTEST_SKIP() << "soffice made no CSV: " << Run.Output << Run.Errors;
  ASSERT_TRUE(SelectDB(mvx::test::ReadFileBytes(Dir.File("people.csv")))) << LastBox();
  // The field is called "Note (x)" and the placeholder is written in small letters: names match
  // whatever their case, also inside the quotes.
  Letter("<NAME>: <'note (x)'>");
  EXPECT_EQ(Execute(File), 2);
  // In a run over the whole table the first record's file has number 2. The line end inside the
  // cell arrives in the letter as a blank.
  EXPECT_EQ(NativeFileText(OutputFolder() + "MailMerge-2.mvd"),
            "Smith, Anna: says \"hi\" and goes");
  EXPECT_EQ(NativeFileText(OutputFolder() + "MailMerge-3.mvd"), "Αθήνα: ../x");
  ExpectIdle();
}

TEST_F(MailMerge, CellClickAndInsertField) {
  ASSERT_TRUE(SelectDB(People));
  W.Type("Dear ");
  W->DBGrid1->setFocus();
  // Second record, third column. The column alone decides the placeholder; the clicked cell's
  // value, 20, plays no part.
  const QModelIndex Cell = W->DBGrid1->model()->index(1, 2);
  QTest::mouseClick(W->DBGrid1->viewport(), Qt::LeftButton, {},
                    W->DBGrid1->visualRect(Cell).center());
  EXPECT_EQ(W->FPendingMergeField, "<'Amount (EUR)'>");
  W->InsertField1->trigger();
  QApplication::processEvents();
  // A blank follows the inserted placeholder, so the "x" typed later stands apart from it.
  EXPECT_EQ(DocumentText(W.Editor().EditData()), "Dear <'Amount (EUR)'> ");
  EXPECT_TRUE(W.Viewport().hasFocus());
  // Inserting uses the pending field up, which is why the second trigger changes nothing.
  EXPECT_EQ(W->FPendingMergeField, "");
  // Nothing pending: nothing inserted.
  W->InsertField1->trigger();
  EXPECT_EQ(DocumentText(W.Editor().EditData()), "Dear <'Amount (EUR)'> ");
  // The inserted placeholder fills like a typed one.
  W.Type("x");
  // Index 2 is Cleo's record, whose amount is the text "<NAME>". It stays in the letter as it is,
  // which shows that a filled value is not searched for placeholders again.
  W->ClientDataSet1->GoTo(2);
  W->FillMergeFields(W.Editor().EditData());
  EXPECT_EQ(DocumentText(W.Editor().EditData()), "Dear <NAME> x");
}

TEST_F(MailMerge, FileOutputsOfAllAndOfSelectedRecords) {
  ASSERT_TRUE(SelectDB(People));
  Letter("Dear <name>, <City> owes <'Amount (EUR)'>.");
  // The letter is merged once as changed and once as unchanged. The files must be the same, and
  // the flag must come back as it was, so that a merge neither hides unsaved work nor invents
  // some.
  for (const bool Modified : {true, false}) {
    SCOPED_TRACE(Modified ? "modified" : "unmodified");
    // Clears the previous pass, so that the list of names below shows what this run wrote.
    fs::remove_all(OutputFolder());
    W.Editor().SetModified(Modified);
    EXPECT_EQ(Execute(File), 3);
    EXPECT_EQ(LastBox(), "Done.");
    EXPECT_EQ(FileNames(OutputFolder()),
              (std::vector<std::string>{"MailMerge-2.mvd", "MailMerge-3.mvd", "MailMerge-4.mvd"}));
    EXPECT_EQ(NativeFileText(OutputFolder() + "MailMerge-2.mvd"), "Dear Anna, Oslo owes 10.");
    EXPECT_EQ(NativeFileText(OutputFolder() + "MailMerge-3.mvd"), "Dear Bo, ../x owes 20.");
    EXPECT_EQ(NativeFileText(OutputFolder() + "MailMerge-4.mvd"), "Dear Cleo, a/b owes <NAME>.");
    EXPECT_EQ(W.Editor().Modified(), Modified);
    ExpectIdle();
  }

  // The first and the third row selected.
  fs::remove_all(OutputFolder());
  auto* Selection = W->DBGrid1->selectionModel();
  // Select adds to the selection instead of replacing it. The third row is selected before the
  // first, yet Anna's letter comes out first: the run follows the table's order, not the order of
  // selecting.
  Selection->select(W->DBGrid1->model()->index(2, 0),
                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
  Selection->select(W->DBGrid1->model()->index(0, 0),
                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
  EXPECT_EQ(Execute(File, true), 2);
  // With selected records the files are numbered from 1 without gaps, so Cleo gets number 2 here
  // and 4 in a run over the whole table.
  EXPECT_EQ(FileNames(OutputFolder()),
            (std::vector<std::string>{"MailMerge-1.mvd", "MailMerge-2.mvd"}));
  EXPECT_EQ(NativeFileText(OutputFolder() + "MailMerge-1.mvd"), "Dear Anna, Oslo owes 10.");
  EXPECT_EQ(NativeFileText(OutputFolder() + "MailMerge-2.mvd"), "Dear Cleo, a/b owes <NAME>.");
  ExpectIdle();
}

TEST_F(MailMerge, ValuesOutsideTheLettersCodePage) {
  ASSERT_TRUE(SelectDB("Name;Town\nΑθήνα;Москва\n", mvx::app::dcSemiColon));
  // Neither placeholder is written as its field is named, "Name" and "Town", so this also covers
  // matching without regard to case.
  Letter("To <name> in <TOWN>!");
  EXPECT_EQ(Execute(File), 1);
  EXPECT_EQ(NativeFileText(OutputFolder() + "MailMerge-2.mvd"), "To Αθήνα in Москва!");
  ExpectIdle();
}

TEST_F(MailMerge, PdfOutputs) {
  MVX_REQUIRE_TOOL("pdftotext");
  ASSERT_TRUE(SelectDB(People));
  Letter("Dear <NAME>, <City> owes <'Amount (EUR)'>.");
  // Ticked beforehand so that the test can tell the two halves apart: off while each record is
  // exported, and on again when the run is over.
  W->AutoLaunch->setChecked(true);
  EXPECT_EQ(Execute(Pdf), 3);
  EXPECT_EQ(LastBox(), "Done.");
  EXPECT_EQ(FileNames(OutputFolder()),
            (std::vector<std::string>{"MailMerge-2.pdf", "MailMerge-3.pdf", "MailMerge-4.pdf"}));
  const char* const Expected[] = {"Dear Anna, Oslo owes 10.", "Dear Bo, ../x owes 20.",
                                  "Dear Cleo, a/b owes <NAME>."};
  // The number is the one in the file name, which starts at 2, hence the offset into Expected.
  for (int Number = 2; Number <= 4; ++Number) {
    const auto Text = mvx::test::RunTool(
        {"pdftotext", OutputFolder() + "MailMerge-" + std::to_string(Number) + ".pdf", "-"});
    ASSERT_EQ(Text.ExitCode, 0) << Text.Errors;
    // The sentence is searched for because pdftotext adds line and page ends of its own.
    EXPECT_NE(Text.Output.find(Expected[Number - 2]), std::string::npos) << Text.Output;
  }
  EXPECT_EQ(AskedForPdfName, std::vector<bool>(3, false));
  EXPECT_EQ(AutoLaunchDuringRun, std::vector<bool>(3, false));
  EXPECT_TRUE(W->FAskPdfFileName);
  EXPECT_TRUE(W->AutoLaunch->isChecked());
  ExpectIdle();
}

TEST_F(MailMerge, PrintOutputPrintsEachRecordWithoutAsking) {
  ASSERT_TRUE(SelectDB(People));
  Letter("Dear <NAME>.");
  EXPECT_EQ(Execute(Print), 3) << LastBox();
  // Printing ends without the "Done." box that the file and PDF outputs show, so any box here
  // means trouble.
  EXPECT_TRUE(W.Boxes.empty()) << LastBox();
  // Each record is a print job of its own, with one sheet for each of these short letters.
  EXPECT_EQ(W.Printer.JobsEnded, 3);
  EXPECT_EQ(W.Printer.Sheets.size(), 3u);
  EXPECT_FALSE(fs::exists(OutputFolder() + "MailMerge-2.mvd"));
  ExpectIdle();
}

TEST_F(MailMerge, AbortClickedAfterTheSecondRecord) {
  ASSERT_TRUE(SelectDB(People));
  Letter("Dear <NAME>.");
  // The click arrives as events do while the run lets them through.
  W->OnMailMergeRecord = [this](int Number) {
    // A key typed meanwhile changes nothing.
    if (Number == 2)
      QCoreApplication::postEvent(&W.Viewport(),
                                  new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
    // At the call with 3 the gauge stands at 2 of the three records. The click posted here lets
    // those two count as done and keeps the last from being written.
    if (Number != 3)
      return;
    EXPECT_TRUE(W->bsSkinSpeedButton36->isEnabled());
    EXPECT_FALSE(W->bsSkinSpeedButton35->isEnabled());
    EXPECT_TRUE(W->bsSkinGauge1->isVisible());
    EXPECT_EQ(W->bsSkinGauge1->value(), 2);
    // Pressed and released on the window, as the platform delivers a click.
    QWindow* Window = W->windowHandle();
    // The event goes to the window and not to the button, so the button's centre is needed in
    // window coordinates. Qt then finds the widget under that point, which is why the button must
    // be truly on show.
    const QPointF At =
        W->bsSkinSpeedButton36->mapTo(W.Form.get(), W->bsSkinSpeedButton36->rect().center());
    const QPointF Global = W->mapToGlobal(At);
    // postEvent queues the events and takes ownership of them. They are delivered when the run
    // next processes events, not inside this callback.
    QCoreApplication::postEvent(Window, new QMouseEvent(QEvent::MouseButtonPress, At, Global,
                                                        Qt::LeftButton, Qt::LeftButton, {}));
    QCoreApplication::postEvent(Window, new QMouseEvent(QEvent::MouseButtonRelease, At, Global,
                                                        Qt::LeftButton, Qt::NoButton, {}));
  };
  // The options panel open on the tab, so that "Abort" can be clicked.
  W.Find<QTabWidget>("bsSkinPageControl1")->setCurrentWidget(W.Find("TabMailMerge"));
  for (QWidget* Each = W.Find("TabMailMerge"); Each; Each = Each->parentWidget())
    Each->show();
  W->bsSkinPanel5->setMinimumHeight(260);
  QApplication::processEvents();
  // If the button were covered or hidden, the click would reach another widget and the run would
  // go on to the end, so the test stops here instead.
  ASSERT_TRUE(W->bsSkinSpeedButton36->isVisible());
  EXPECT_EQ(Execute(File), 2);
  EXPECT_EQ(FileNames(OutputFolder()),
            (std::vector<std::string>{"MailMerge-2.mvd", "MailMerge-3.mvd"}));
  EXPECT_EQ(LastBox(), "The mail merge was aborted after 2 of 3 records.");
  EXPECT_EQ(NativeFileText(OutputFolder() + "MailMerge-3.mvd"), "Dear Bo.");
  ExpectIdle();
}

TEST_F(MailMerge, FailedOutputStopsTheRun) {
  ASSERT_TRUE(SelectDB(People));
  Letter("Dear <NAME>.");
  struct TCase {
    const char* Name;
    int Output;
    // Sets up the fault after the output folder has been cleared and just before the run.
    std::function<void()> Break;
    // A part of the text expected in the message box. "ermission denied" leaves out the first
    // letter so that either case matches.
    const char* Reason;
    // Records completed before the fault. With a folder standing at "MailMerge-3.mvd", Anna's
    // letter is still written, so this is 1 and the run stops at record 3.
    int Done;
  } const Cases[] = {
      {"read-only output folder", File,
       [this] {
         // The folder is made beforehand and then closed to writing, so it is the writing of the
         // file that fails and not the making of the folder.
         fs::create_directories(OutputFolder());
         chmod(OutputFolder().c_str(), 0555);
       },
       "ermission denied", 0},
      {"output name taken by a folder", File,
       [this] { fs::create_directories(OutputFolder() + "MailMerge-3.mvd"); }, "", 1},
      {"export failing", Pdf, [this] { PdfFailure = "the disk is full"; }, "the disk is full", 0},
      {"printer failing", Print, [this] { W.Printer.FailAtSheet = 1; },
       "The printer is out of paper", 0},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    if (std::string(Case.Name) == "read-only output folder" && geteuid() == 0) {
      // Permissions do not stop the super-user; the folder case below stands for it.
      continue;
    }
    fs::remove_all(OutputFolder());
    Case.Break();
    EXPECT_EQ(Execute(Case.Output), Case.Done);
    ASSERT_EQ(W.Boxes.size(), 1u);
    // The message counts as the file names do, from 2: no record done means that record 2 failed.
    const std::string Number = std::to_string(Case.Done + 2);
    EXPECT_NE(LastBox().find("stopped at record " + Number + "."), std::string::npos) << LastBox();
    EXPECT_NE(LastBox().find(Case.Reason), std::string::npos) << LastBox();
    // Printing has no output file that the message could name.
    if (Case.Output != Print) {
      EXPECT_NE(LastBox().find("MailMerge-" + Number), std::string::npos) << LastBox();
    }
    ExpectIdle();
    // Undoes each kind of fault, whichever case it was, because PdfFailure, the printer and the
    // folder's mode would carry over into the next case. chmod's result is ignored, since the
    // folder need not exist after a PDF or print case.
    chmod(OutputFolder().c_str(), 0755);
    PdfFailure.clear();
    W.Printer.FailAtSheet = 0;
  }
}

TEST_F(MailMerge, TemplateIsAPrivateFileOfItsOwn) {
  ASSERT_TRUE(SelectDB(People));
  Letter("Dear <NAME>.");
  std::vector<std::string> Templates;
  // Looks into the work folder during the run, while the template is there; ExpectIdle later
  // checks that it is gone. ASSERT_EQ in here leaves the callback, not the test.
  W->OnMailMergeRecord = [&](int) {
    for (const std::string& Name : FileNames(W->FWorkFolder)) {
      struct stat Info {};
      ASSERT_EQ(stat((W->FWorkFolder + Name).c_str(), &Info), 0);
      EXPECT_EQ(Info.st_mode & 0777, 0600u) << Name;
      Templates.push_back(Name);
    }
  };
  EXPECT_EQ(Execute(File), 3);
  // Three calls with one file each. A second file in the work folder would raise the count.
  ASSERT_EQ(Templates.size(), 3u);
  EXPECT_NE(Templates[0], "template.mvd");
  // The same name at the first two calls: the template is written once and serves the whole run.
  // The check before it requires a name other than the plain "template.mvd".
  EXPECT_EQ(Templates[1], Templates[0]);
  ExpectIdle();
}

TEST_F(MailMerge, OutputFolderFallsBackToTheDocumentsFolder) {
  ASSERT_TRUE(SelectDB(People));
  Letter("Dear <NAME>.");
  // A file stands where the documents folder should be.
  mvx::test::WriteFileBytes(Dir.File("NoFolder"), "x");
  // A folder cannot be made below a regular file, so creating the output folder must fail.
  W->FDocumentFolder = Dir.File("NoFolder/");
  EXPECT_EQ(Execute(File), 3);
  const std::string Personal =
      QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString() + "/";
  // rfind from position 0 tests for a prefix: the documents folder lies inside the test's home, so
  // the letters do not land among the user's own files.
  EXPECT_EQ(Personal.rfind(Home.Home.Path(), 0), 0u) << Personal;
  // In the fallback the letters lie directly in the documents folder, with no "MailMerge" folder
  // between.
  EXPECT_EQ(NativeFileText(Personal + "MailMerge-4.mvd"), "Dear Cleo.");
  ExpectIdle();
}

TEST_F(MailMerge, TemplateKeptInMemoryWhenTheWorkFolderFails) {
  ASSERT_TRUE(SelectDB(People));
  Letter("Dear <NAME>.");
  // This folder is never created, so no template can be written there; the run must still give the
  // same three letters.
  W->FWorkFolder = Dir.File("missing/");
  EXPECT_EQ(Execute(File), 3);
  EXPECT_EQ(NativeFileText(OutputFolder() + "MailMerge-4.mvd"), "Dear Cleo.");
  ExpectIdle();
}

TEST_F(MailMerge, ReplaceTextWithField) {
  struct TCase {
    const char* Name;
    const char* Search;
    int Kind;
    bool AbortAtOnce;
    int Fields;
    const char* Left;  // the text items' texts afterwards
  } const Cases[] = {
      // Each "Tick", the first word too, becomes a field; "tick" and "Ticket" stay.
      {"check boxes", "  Tick ", mvx::app::fcCheckbox, false, 3, " tick Ticket , "},
      {"text fields", "Tick", mvx::app::fcTextField, false, 3, " tick Ticket , "},
      {"memos", "Tick", mvx::app::fcTextBox, false, 3, " tick Ticket , "},
      {"blanks only", "   ", mvx::app::fcCheckbox, false, 0, "Tick tick Ticket Tick, Tick"},
      // "Abort" pressed while the replacing lets events through stops it before the first.
      {"aborted", "Tick", mvx::app::fcCheckbox, true, 0, "Tick tick Ticket Tick, Tick"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // The cases share one editor, so the text and fields left by the case before are removed
    // first.
    W.Editor().SelectAll();
    W.Editor().DeleteSelection();
    W.Type("Tick tick Ticket Tick, Tick");
    // The selected text is what the window offers as its first search text, checked below on
    // Edit1.
    W.Editor().SelectAll();
    int Shown = 0;
    // The hook holds references to variables of this pass, so it is set anew for each case and
    // must not be run after its pass has ended.
    W->RunFieldsWindow = [&](TFrmFields& Window) {
      ++Shown;
      EXPECT_EQ(Window.windowTitle(), "Auto Field Insert");
      EXPECT_EQ(Window.Label1->text(), "Search for Text Item:");
      EXPECT_EQ(Window.Label2->text(), "Replace with field type:");
      QStringList Kinds;
      for (int I = 0; I < Window.ComboBox1->count(); ++I)
        Kinds << Window.ComboBox1->itemText(I);
      EXPECT_EQ(Kinds, (QStringList{"Checkbox", "ComboBox", "Text Field (single line)",
                                    "Text Box (memo)"}));
      EXPECT_EQ(Window.ComboBox1->currentIndex(), 0);
      EXPECT_EQ(Window.Edit1->text(), "Tick tick Ticket Tick, Tick");
      EXPECT_EQ(Window.SpeedButton1->toolTip(), "Make changes");
      EXPECT_EQ(Window.bsSkinSpeedButton1->toolTip(), "Close this form without changes");
      // Blanks around the search text do not count: "  Tick " finds the same three words as
      // "Tick", and a text of blanks finds none.
      Window.Edit1->setText(Case.Search);
      Window.ComboBox1->setCurrentIndex(Case.Kind);
      if (Case.AbortAtOnce)
        QMetaObject::invokeMethod(Window.bsSkinSpeedButton1, &QPushButton::click,
                                  Qt::QueuedConnection);
      // The click returns when the replacing is over, so the abort had to be queued before it.
      QTest::mouseClick(Window.SpeedButton1, Qt::LeftButton);
      EXPECT_FALSE(Window.Edit1->isEnabled());
      EXPECT_EQ(Window.Aborted, Case.AbortAtOnce);
      return Window.result();
    };
    auto* Item = W.Find<QAction>("ReplaceTextwField1");
    ASSERT_NE(Item, nullptr);
    EXPECT_EQ(Item->text(), "Replace Text with Field");
    Item->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Shown, 1);
    TCustomMVData& Data = W.Editor().EditData();
    int Fields = 0;
    // Counts the items that are components; the comparison adds 1 or 0 for each item.
    for (int32_t I = 0; I < Data.GetItemCount(); ++I)
      Fields += Data.GetItemStyleNo(I) == mvsComponent;
    EXPECT_EQ(Fields, Case.Fields);
    EXPECT_EQ(DocumentText(Data), Case.Left);
  }
}

}  // namespace
