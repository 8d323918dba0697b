/*
 * Lets the user pick a delimited text file, choose or guess its delimiter and check the result in
 * a grid before importing. BtnLoadClick drives the sequence: AskFile gets a path through the Open
 * window, the bytes go into FBytes, TakeDelimiter sets up ParseCSV, and ShowPreview fills the
 * grid, LineCount and PreviewedSize. Later delimiter changes pass through FollowDelimiter, which
 * splits the bytes in memory again. A non-empty FileName is the shared mark that a file is loaded.
 * ReadRows goes back to the disk and depends on the delimiter, count and size left by a preview,
 * so it belongs after a successful one.
 */
#include "app/ui/DelimitedImport.h"

#include "app/ui/FileWindows.h"
#include "app/ui/Languages.h"
#include "app/ui/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace mvx::app {
namespace {

constexpr int PreviewColumnWidth = 64;
// The preview shows the first columns of a very wide file only: a grid of a million columns
// would keep the window busy for seconds and show nothing one could check.
constexpr int PreviewColumnLimit = 256;
constexpr int ClearedColumns = 5;
// Counts the header as a row, as GridRowCount does: ClearPreview sets 5 - 1 = 4 table rows and
// GridRowCount then answers 5.
constexpr int ClearedRows = 5;

QString FromUtf8(const std::string& Text) {
  return QString::fromUtf8(Text.data(), qsizetype(Text.size()));
}

// Leaves the Open window as it found it: its filter, its file-to-open link and its "Open in new
// Window" row, none of which belongs to a file chosen for importing.
class TBorrowedOpenWindow {
public:
  // The initializers save the old state before the body changes it. FileToOpen is unset because
  // TOpenFrm::accept writes the chosen path through it, and newwin is unticked because a ticked
  // box makes accept start another instance and reject the window. The hidden state is read with
  // isHidden, since isVisible would also be false for a row whose window is merely not on screen.
  explicit TBorrowedOpenWindow(TOpenFrm& Window)
      : FWindow(Window), FFilter(Window.Filter()), FFileToOpen(Window.FileToOpen),
        FNewWindowHidden(Window.newwin->isHidden()) {
    FWindow.SetFilter(DelimitedFileFilter);
    FWindow.FileToOpen = nullptr;
    FWindow.newwin->setChecked(false);
    FWindow.newwin->hide();
  }
  // Runs on every way out of AskFile, a cancelled window included. The name field is emptied so
  // that the import file's name is not offered at the next ordinary Open.
  ~TBorrowedOpenWindow() {
    FWindow.SetFilter(FFilter);
    FWindow.FileNameEdit->clear();
    FWindow.FileToOpen = FFileToOpen;
    FWindow.newwin->setHidden(FNewWindowHidden);
  }
  TBorrowedOpenWindow(const TBorrowedOpenWindow&) = delete;
  TBorrowedOpenWindow& operator=(const TBorrowedOpenWindow&) = delete;

private:
  TOpenFrm& FWindow;
  std::string FFilter;
  std::string* FFileToOpen;
  bool FNewWindowHidden;
};

}  // namespace

TfrmImport::TfrmImport(QWidget* Parent) : QDialog(Parent) {
  FormCreate();
}

TfrmImport::~TfrmImport() = default;

// The widgets and the layout are parented to the dialog, which deletes them. The signals are
// connected last, so setting the initial state triggers no handler; the direct DelimiterTypeChange
// call only sets the enabled states, because FileName is still empty.
void TfrmImport::FormCreate() {
  setObjectName("frmImport");
  setWindowTitle("Delimited File Import Wizard");
  // No caption buttons: the window closes through Import or Cancel.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);

  const auto Named = [](auto* Widget, const char* Name) {
    Widget->setObjectName(Name);
    return Widget;
  };
  BtnLoad = Named(new QPushButton("Select File", this), "BtnLoad");
  Label3 = Named(new QLabel("Select Delimiter", this), "Label3");
  DelimiterType = Named(new QComboBox(this), "DelimiterType");
  DelimiterType->addItems({"Best Guess", "Comma - ,", "SemiColon - ;", "Tab - #9", "Other"});
  DelimiterType->setCurrentIndex(dcBestGuess);
  Label4 = Named(new QLabel("Delimiter", this), "Label4");
  Edit1 = Named(new QLineEdit(this), "Edit1");
  Edit1->setMaxLength(2);
  Edit1->setMaximumWidth(48);
  SkipHeaderRow = Named(new QCheckBox("Skip Header Row", this), "SkipHeaderRow");
  Label1 = Named(new QLabel("Row Count: ", this), "Label1");
  Label2 = Named(new QLabel("Column Count:", this), "Label2");
  Label5 = Named(new QLabel("Up to 25 rows displayed to check your results", this), "Label5");
  BtnImport = Named(new QPushButton("Import", this), "BtnImport");
  BtnImport->setEnabled(false);
  Button1 = Named(new QPushButton("Cancel", this), "Button1");
  StringGrid1 = Named(new QTableWidget(this), "StringGrid1");
  StringGrid1->verticalHeader()->hide();
  StringGrid1->horizontalHeader()->setDefaultSectionSize(PreviewColumnWidth);
  StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  StringGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid1->setMinimumSize(480, 260);

  auto* Grid = new QGridLayout(this);
  Grid->addWidget(BtnLoad, 0, 0);
  Grid->addWidget(Label3, 0, 1);
  Grid->addWidget(DelimiterType, 0, 2);
  Grid->addWidget(Label4, 0, 3);
  Grid->addWidget(Edit1, 0, 4);
  Grid->addWidget(SkipHeaderRow, 1, 0);
  Grid->addWidget(Label1, 1, 1);
  Grid->addWidget(Label2, 1, 2);
  Grid->addWidget(Label5, 2, 0, 1, 5);
  Grid->addWidget(StringGrid1, 3, 0, 1, 5);
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch(1);
  Buttons->addWidget(BtnImport);
  Buttons->addWidget(Button1);
  Grid->addLayout(Buttons, 4, 0, 1, 5);

  ClearPreview();
  DelimiterTypeChange();
  connect(BtnLoad, &QPushButton::clicked, this, [this] { BtnLoadClick(); });
  connect(DelimiterType, &QComboBox::currentIndexChanged, this, [this] { DelimiterTypeChange(); });
  // textEdited reports the user's typing only; a setText from code would not refresh the preview.
  connect(Edit1, &QLineEdit::textEdited, this, [this] { FollowDelimiter(); });
  connect(BtnImport, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmImport::ClearPreview() {
  StringGrid1->clear();
  StringGrid1->setColumnCount(ClearedColumns);
  StringGrid1->setRowCount(ClearedRows - 1);
  // Empty labels are set on purpose: a QTableWidget column without a header item shows its number
  // instead.
  StringGrid1->setHorizontalHeaderLabels(QStringList(ClearedColumns, QString()));
}

int TfrmImport::GridRowCount() const {
  return StringGrid1->rowCount() + 1;
}

int TfrmImport::GridColCount() const {
  return StringGrid1->columnCount();
}

// Row 0 is the header and row N is table row N - 1, so GridCell(1, 0) reads item(0, 0). A cell
// that never got an item reads as empty text.
QString TfrmImport::GridCell(int Row, int Col) const {
  if (Row == 0) {
    const QTableWidgetItem* Header = StringGrid1->horizontalHeaderItem(Col);
    return Header ? Header->text() : QString();
  }
  const QTableWidgetItem* Item = StringGrid1->item(Row - 1, Col);
  return Item ? Item->text() : QString();
}

void TfrmImport::DelimiterTypeChange() {
  const bool Other = DelimiterType->currentIndex() == dcOther;
  Edit1->setEnabled(Other);
  Label4->setEnabled(Other);
  if (Other)
    Edit1->setFocus(Qt::OtherFocusReason);
  FollowDelimiter();
}

void TfrmImport::FollowDelimiter() {
  // A preview shown with another delimiter would not be what Import builds.
  if (FileName.empty())
    return;
  // Quiet, because this runs at each keystroke: emptying Edit1 must not raise a message box. The
  // old preview then stays on screen, but cannot be imported.
  if (TakeDelimiter(true))
    ShowPreview();
  else
    BtnImport->setEnabled(false);
}

void TfrmImport::GuessDelimiter(const std::string& FirstLine, const std::string& SecondLine) {
  // The mvx:: prefix is required; without it the member of the same name would hide the free
  // function.
  ParseCSV.SetDelimiter(mvx::GuessDelimiter(FirstLine, SecondLine));
}

void TfrmImport::BtnLoadClick() {
  // Step 1; nothing counts as loaded until a file has been read.
  ClearPreview();
  // From here on the previous file is gone, even if the user cancels the Open window.
  FileName.clear();
  FBytes.clear();
  LineCount = 0;
  PreviewedSize = -1;
  BtnImport->setEnabled(false);
  // Step 2.
  std::string File;
  if (!AskFile(File))
    return;
  // Step 3: the whole file, and its first two records for the guess.
  try {
    FBytes = mvx::ReadDelimitedFile(File);
    // Has to come before TakeDelimiter, whose best guess reads FirstLine and SecondLine from
    // FPreview.
    mvx::ReadDelimitedLines(FBytes, FPreview);
  } catch (const EDelimitedError& Error) {
    FBytes.clear();
    ReportFailure(File, Error.Message());
    return;
  }
  // Set only once both reads have succeeded, so a failed read never counts as a loaded file.
  FileName = File;
  // Step 4.
  if (!TakeDelimiter(false)) {
    // Nothing else changes; the file is not kept loaded.
    FileName.clear();
    FBytes.clear();
    return;
  }
  // Steps 5 to 8.
  ShowPreview();
}

bool TfrmImport::AskFile(std::string& File) {
  if (!OpenWindow)
    return false;
  TBorrowedOpenWindow Borrowed(*OpenWindow);
  const int Result = RunFileWindow ? RunFileWindow(*OpenWindow) : OpenWindow->ShowModal();
  if (Result != QDialog::Accepted || OpenWindow->ChosenFileName.empty())
    return false;
  // Copied out while the window is still borrowed; the caller keeps its own string.
  File = OpenWindow->ChosenFileName;
  return true;
}

bool TfrmImport::TakeDelimiter(bool Quiet) {
  switch (DelimiterType->currentIndex()) {
  case dcComma:
    ParseCSV.SetDelimiter(",");
    return true;
  case dcSemiColon:
    ParseCSV.SetDelimiter(";");
    return true;
  case dcTab:
    ParseCSV.SetDelimiter("\t");
    return true;
  case dcOther: {
    // The text becomes UTF-8, so the two characters Edit1 allows can be more than two bytes: "§"
    // alone gives two.
    const std::string Typed = Edit1->text().toStdString();
    if (Typed.empty()) {
      if (!Quiet) {
        SkinMessageBox(this, "No delimiter specified!", QCoreApplication::applicationName(),
                       QMessageBox::Ok);
        Edit1->setFocus(Qt::OtherFocusReason);
      }
      return false;
    }
    ParseCSV.SetDelimiter(Typed);
    return true;
  }
  default:
    GuessDelimiter(FPreview.FirstLine, FPreview.SecondLine);
    return true;
  }
}

void TfrmImport::ShowPreview() {
  try {
    mvx::ReadDelimitedPreview(FBytes, ParseCSV, FPreview);
  } catch (const EDelimitedError& Error) {
    ReportFailure(FileName, Error.Message());
    return;
  }
  // Step 5: as many columns as the first record has fields.
  StringGrid1->clear();
  const size_t Fields = FPreview.Rows.empty() ? 0 : FPreview.Rows.front().size();
  // The limit is applied as size_t, before the narrowing to int, so a huge field count cannot
  // overflow. A record of 300 fields gives 256 columns, while Label2 still says 300.
  const int Columns = int(std::min<size_t>(Fields, PreviewColumnLimit));
  StringGrid1->setColumnCount(Columns);
  Label2->setText("Column Count: " + QString::number(qulonglong(Fields)));
  // Step 6.
  LineCount = FPreview.LineCount;
  PreviewedSize = FPreview.ByteSize;
  Label1->setText("Row Count: " + QString::number(LineCount));
  // Step 7: the first record is the fixed row; the grid has 2 rows at least and 25 at most.
  const int Rows = std::max<int>(2, int(FPreview.Rows.size()));
  StringGrid1->setRowCount(Rows - 1);
  for (size_t Row = 0; Row < FPreview.Rows.size(); ++Row) {
    const std::vector<std::string>& Record = FPreview.Rows[Row];
    // A record shorter than the first leaves its remaining cells without items; a longer one is
    // cut at the last column.
    for (int Col = 0; Col < Columns && size_t(Col) < Record.size(); ++Col) {
      // The table takes ownership of the item in either branch.
      auto* Item = new QTableWidgetItem(FromUtf8(Record[size_t(Col)]));
      if (Row == 0)
        StringGrid1->setHorizontalHeaderItem(Col, Item);
      else
        StringGrid1->setItem(int(Row) - 1, Col, Item);
    }
  }
  // Step 8.
  BtnImport->setEnabled(LineCount > 0);
}

// Reads the file anew instead of using FBytes. A file that has grown is accepted, since LineCount
// still bounds the loop: with LineCount 3 at most 4 records are returned. Errors are thrown to the
// caller and not shown here.
std::vector<std::vector<std::string>> TfrmImport::ReadRows() {
  const std::string Bytes = mvx::ReadDelimitedFile(FileName);
  if (PreviewedSize >= 0 && int64_t(Bytes.size()) < PreviewedSize)
    throw EDelimitedError("the file has become shorter since it was previewed");
  const TDelimitedText Decoded = DecodeDelimitedBytes(Bytes);
  TDelimitedRecords Records(Decoded.Text, ParseCSV.Delimiter());
  std::vector<std::vector<std::string>> Rows;
  std::string Scratch;
  while (int64_t(Rows.size()) <= LineCount) {
    const auto Record = Records.Next();
    if (!Record || Record->empty())
      break;
    if (Records.Unterminated())
      throw EDelimitedError("the quoted field in record " + std::to_string(Rows.size() + 1) +
                            " has no closing quote");
    // The reference holds only until the next emplace_back may move the rows, so it must not
    // outlive this pass. Each field arrives as a view and is copied into a string the row owns.
    std::vector<std::string>& Row = Rows.emplace_back();
    mvx::SplitDelimitedRecord(*Record, ParseCSV.Delimiter(), Scratch,
                              [&Row](std::string_view Field) { Row.emplace_back(Field); });
  }
  return Rows;
}

void TfrmImport::ReportFailure(const std::string& File, const std::string& Reason) {
  FileName.clear();
  FBytes.clear();
  // With FileName empty, FollowDelimiter returns at once, so only another successful "Select File"
  // can enable the button again.
  BtnImport->setEnabled(false);
  const QString Text =
      "The file cannot be imported.\n\n" + QString::fromStdString(File) + ":\n" + FromUtf8(Reason);
  SkinMessageBox(this, Text, TLanguageTables::Instance().S(226), QMessageBox::Ok,
                 QMessageBox::Critical);
}

}  // namespace mvx::app
