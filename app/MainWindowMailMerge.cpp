// The main window's mail merge: the "Mail Merge" tab, its data table read through the delimited
// wizard, the placeholders and the run; and "Replace Text with Field".
#include "app/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "app/actions/ActionsResource.h"
#include "app/actions/StyleConversions.h"
#include "app/export/PdfExport.h"
#include "app/merge/FrmFields.h"
#include "app/merge/MergeFields.h"
#include "app/merge/MergeTable.h"
#include "app/merge/MergeTableModel.h"
#include "app/merge/MergeWidgets.h"
#include "app/ui/DelimitedImport.h"
#include "app/ui/FileWindows.h"
#include "app/ui/Languages.h"
#include "app/ui/MessageBox.h"
#include "engine/model/FontInfo.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/FailureReason.h"
#include "platform/Stream.h"
#include "platform/controls/QtHost.h"

namespace mvx::app {
namespace {

QString Message(int Number) {
  return TLanguageTables::Instance().S(Number);
}

// The length goes along with the bytes, so a zero byte inside the text does not cut it short.
QString FromUtf8(const std::string& Text) {
  return QString::fromUtf8(Text.data(), qsizetype(Text.size()));
}

// The Tag of the form-field button each "Replace with field type" choice stands for.
constexpr int FieldButtonTags[] = {/*Checkbox*/ 1, /*ComboBox*/ 2, /*Text Field*/ 0,
                                   /*Text Box*/ 3};

// The values are the positions of the buttons in OtherOutputCB ("Print", "File", "Pdf"), whose
// ItemIndex the run compares with them; reorder both together.
enum TMergeOutput : int { moPrint = 0, moFile = 1, moPdf = 2 };

// The output folder: Document + "MailMerge/", made with its parents when missing; the user's
// documents folder when it cannot be made.
std::string MergeOutputFolder(const std::string& DocumentFolder) {
  // The name is joined without a separator, so DocumentFolder has to end in a slash: "docs/" gives
  // "docs/MailMerge/".
  const std::string Folder = DocumentFolder + "MailMerge/";
  std::error_code Error;
  // With an error code the call reports instead of throwing. A folder that already exists is no
  // error, so the return value, false in that case, is not asked.
  std::filesystem::create_directories(Folder, Error);
  if (!Error && std::filesystem::is_directory(Folder, Error))
    return Folder;
  std::string Personal =
      QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
  // The run appends file names directly to the result, so this fallback has to end in a slash as
  // well.
  if (Personal.empty() || Personal.back() != '/')
    Personal += '/';
  return Personal;
}

// While a run lets events through, the user's input reaches "Abort" only: a key typed into
// the editor or a command from a menu would change the document between two records.
class TRunInputFilter : public QObject {
public:
  // Installed on the application, the filter sees the events of the widgets in every window, not
  // just this one. It works for exactly as long as the object lives, so the scope it is declared
  // in decides when input is blocked. Allowed is kept by reference and has to outlive it.
  explicit TRunInputFilter(QWidget& Allowed) : FAllowed(Allowed) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~TRunInputFilter() override { QCoreApplication::instance()->removeEventFilter(this); }
  TRunInputFilter(const TRunInputFilter&) = delete;
  TRunInputFilter& operator=(const TRunInputFilter&) = delete;

protected:
  // Returning true swallows an event, returning false lets it go on to its receiver. Painting,
  // timers and other kinds not listed pass, so the window keeps drawing itself during a run.
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    // A window hands its input on to the widget it is for; that one is judged.
    if (Watched->isWindowType())
      return false;
    switch (Event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Drop:
      // The receiver is compared by address: input for the one allowed button passes, the same
      // input for another widget ends here.
      return Watched != &FAllowed;
    default:
      return false;
    }
  }

private:
  QWidget& FAllowed;
};

}  // namespace

// --- The tab --------------------------------------------------------------------------------

void TForm1::CreateMailMergeTab(QTabWidget& Pages) {
  // Hands the widget back with its own type, so creating, naming and assigning fit in one
  // expression.
  const auto Named = [](auto* Widget, const char* Name) {
    Widget->setObjectName(Name);
    return Widget;
  };
  auto* Tab = Named(new QWidget(&Pages), "TabMailMerge");
  ClientDataSet1 = std::make_shared<TMergeTable>();
  // The model is built on the table, so the table comes first. Whoever opens or closes the table
  // afterwards calls Reset on the model, as the "Select DB" and "Close DB" handlers do.
  DataSource1 = new TMergeTableModel(*ClientDataSet1, Tab);
  DBGrid1 = Named(new TMergeGrid(Tab), "DBGrid1");
  DBGrid1->setModel(DataSource1);
  PopupMenu3 = Named(new QMenu(DBGrid1), "PopupMenu3");
  InsertField1 = PopupMenu3->addAction("Insert Field");
  InsertField1->setObjectName("InsertField1");
  bsSkinStdLabel12 = Named(new QLabel("Right click column below to insert mailmerge field", Tab),
                           "bsSkinStdLabel12");
  const auto Button = [&](const char* Name, const char* Text, bool Shown) {
    auto* Made = Named(new QToolButton(Tab), Name);
    Made->setText(Text);
    Made->setToolTip(Text);
    // A child hidden explicitly stays hidden when its tab is shown. Only "Select DB" starts
    // visible; the other buttons appear once a table with records is loaded.
    Made->setVisible(Shown);
    return Made;
  };
  bsSkinSpeedButton37 = Button("bsSkinSpeedButton37", "Select DB", true);
  bsSkinSpeedButton38 = Button("bsSkinSpeedButton38", "Close DB", false);
  bsSkinSpeedButton35 = Button("bsSkinSpeedButton35", "Execute", false);
  bsSkinSpeedButton36 = Button("bsSkinSpeedButton36", "Abort", false);
  // "Abort" can be clicked only during a run: EnableInputs in the run gives it the opposite state
  // of the other controls.
  bsSkinSpeedButton36->setEnabled(false);
  OtherSelectedOnlyCB = Named(new QCheckBox("Selected Records Only", Tab), "OtherSelectedOnlyCB");
  OtherSelectedOnlyCB->hide();
  OtherOutputCB =
      Named(new TRadioGroup("Output Type", {"Print", "File", "Pdf"}, Tab), "OtherOutputCB");
  OtherOutputCB->setToolTip("Output Options");

  auto* Grid = new QGridLayout(Tab);
  Grid->addWidget(bsSkinStdLabel12, 0, 0);
  // The grid spans rows 1 to 4 beside the controls in rows 1 to 3. The empty row 4 takes the spare
  // height, which keeps the controls together at the top.
  Grid->addWidget(DBGrid1, 1, 0, 4, 1);
  auto* Buttons = new QHBoxLayout;
  for (QToolButton* Each :
       {bsSkinSpeedButton37, bsSkinSpeedButton38, bsSkinSpeedButton35, bsSkinSpeedButton36})
    Buttons->addWidget(Each);
  Buttons->addStretch(1);
  Grid->addLayout(Buttons, 1, 1);
  Grid->addWidget(OtherSelectedOnlyCB, 2, 1);
  Grid->addWidget(OtherOutputCB, 3, 1);
  Grid->setColumnStretch(0, 1);
  Grid->setRowStretch(4, 1);

  connect(bsSkinSpeedButton37, &QToolButton::clicked, this, [this] { bsSkinSpeedButton37Click(); });
  connect(bsSkinSpeedButton38, &QToolButton::clicked, this, [this] { bsSkinSpeedButton38Click(); });
  connect(bsSkinSpeedButton35, &QToolButton::clicked, this, [this] { bsSkinSpeedButton35Click(); });
  connect(bsSkinSpeedButton36, &QToolButton::clicked, this, [this] { AbortBtnClick(); });
  // A left click only picks the column's placeholder; nothing enters the document before "Insert
  // Field" is chosen.
  connect(DBGrid1, &QTableView::clicked, this,
          [this](const QModelIndex& Index) { DBGrid1CellClick(Index.column()); });
  // A right click on a column names its placeholder, as the label says, and opens the popup.
  connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
    const QModelIndex Index = DBGrid1->indexAt(At);
    // A right click beside the cells leaves the earlier choice alone, so the popup then still
    // inserts the field picked last.
    if (Index.isValid())
      DBGrid1CellClick(Index.column());
    // For a scrolling view the position is relative to the viewport, not to the grid's frame, so
    // it is the viewport that maps it to the screen.
    PopupMenu3->popup(DBGrid1->viewport()->mapToGlobal(At));
  });
  connect(InsertField1, &QAction::triggered, this, [this] { InsertField1Click(); });
  Pages.addTab(Tab, "Mail Merge");
}

// --- The data table -------------------------------------------------------------------------

bool TForm1::bsSkinSpeedButton37Click() {
  // The result is true once a table has been opened, even one without records. Each false return
  // comes before the table is touched.
  TfrmImport Wizard(this);
  LendOpenWindow(Wizard);
  // The first record always names the fields.
  Wizard.SkipHeaderRow->setChecked(false);
  Wizard.SkipHeaderRow->hide();

  // RunImportWindow, when set, takes the place of the modal loop and has to answer with a dialog
  // code as exec does.
  const int Result = RunImportWindow ? RunImportWindow(Wizard) : Wizard.exec();
  if (Result != QDialog::Accepted || Wizard.FileName.empty())
    return false;
  Wizard.ClearPreview();
  // The rows are collected here in full before the table is opened with them, so a file that fails
  // halfway leaves the former table and its buttons as they were.
  std::vector<std::vector<std::string>> Rows;
  std::string Reason;
  try {
    Rows = Wizard.ReadRows();
  } catch (const Exception& Error) {
    Reason = Error.Message();
  } catch (const std::bad_alloc&) {
    Reason = "there is not enough memory for the data";
  }
  if (!Reason.empty()) {
    const QString Text = "The data file cannot be read.\n\n" +
                         QString::fromStdString(Wizard.FileName) + ":\n" + FromUtf8(Reason);
    SkinMessageBox(this, Text, Message(226), QMessageBox::Ok, QMessageBox::Critical);
    return false;
  }
  ClientDataSet1->Open(Rows);
  DataSource1->Reset();
  ClientDataSet1->First();
  // With field names but no records there is nothing to run: the execute, abort, close and
  // selection controls are hidden, even when an earlier table had shown them.
  const bool HasRecords = ClientDataSet1->RecordCount() > 0;
  for (QWidget* Each : std::initializer_list<QWidget*>{bsSkinSpeedButton35, bsSkinSpeedButton36,
                                                       bsSkinSpeedButton38, OtherSelectedOnlyCB})
    Each->setVisible(HasRecords);
  return true;
}

void TForm1::bsSkinSpeedButton38Click() {
  ClientDataSet1->Close();
  DataSource1->Reset();
  // The picked placeholder names a field of the table just closed, so it must not remain for a
  // later "Insert Field".
  FPendingMergeField.clear();
  bsSkinSpeedButton38->hide();
  bsSkinSpeedButton35->hide();
  bsSkinSpeedButton36->hide();
  // The run reads this box even while it is hidden; clearing it makes the next table start with
  // all of its records.
  OtherSelectedOnlyCB->setChecked(false);
  OtherSelectedOnlyCB->hide();
}

// --- Placeholders ---------------------------------------------------------------------------

void TForm1::DBGrid1CellClick(int Column) {
  // Column "City" gives the placeholder "<City>". A column outside 0 to FieldCount - 1, or a
  // closed table, clears the choice so that nothing can be inserted.
  if (ClientDataSet1->Active() && Column >= 0 && Column < ClientDataSet1->FieldCount())
    FPendingMergeField = "<" + ClientDataSet1->FieldName(Column) + ">";
  else
    FPendingMergeField.clear();
}

// Inserts the picked placeholder with one blank after it, for example "<City> ". The choice is
// used up: a second call without another click in the grid inserts nothing. The focus returns to
// the editor in either case.
void TForm1::InsertField1Click() {
  if (!FPendingMergeField.empty()) {
    // Field names are UTF-8; the editor takes them as UTF-16 whatever its current style.
    const std::string Text = FPendingMergeField + " ";
    MarrowViewEdit1.GetInnermostEditor().InsertUnicodeText(WideToItemBytes(mvx::Utf8ToWide(Text)));
  }
  EditorHost().Viewport().setFocus(Qt::OtherFocusReason);
  FPendingMergeField.clear();
}

// The value belongs to the table's current record, so the run moves the table with GoTo before it
// fills the fields. Without a table object the result is empty.
std::string TForm1::GetMergeFieldValue(const std::string& FieldName) const {
  return ClientDataSet1 ? ClientDataSet1->GetMergeFieldValue(FieldName) : std::string();
}

// Fills the placeholders of Document in place through two callbacks: one looks up a field's value,
// the other supplies the number of a style like the given one but with Unicode on. The original
// text is gone afterwards, which is why the run keeps a template.
void TForm1::FillMergeFields(TCustomMVData& Document) {
  TMergeFill Fill;
  Fill.Value = [this](const std::string& Name) { return GetMergeFieldValue(Name); };
  Fill.UnicodeStyleNo = [this](int32_t StyleNo) {
    return TextStyleLike(MVStyle1, StyleNo, [](TFontInfo& Font) { Font.SetUnicode(true); });
  };
  // The qualified name is needed: inside the class the bare name finds this method and not the
  // free function.
  mvx::app::FillMergeFields(Document, Fill);
}

// --- The run --------------------------------------------------------------------------------

void TForm1::AbortBtnClick() {
  // Only a flag is set. The run tests it after a record's output, so the record in work is
  // finished and the template restored before it stops.
  FMailMergeAbort = true;
}

// Merges in the open document itself: for each record the placeholders are filled, the result is
// laid out and printed or saved, and the template is loaded back. A failure ends the run at its
// record. Returns the number of records that were put out, 0 when no table is open.
int TForm1::bsSkinSpeedButton35Click() {
  if (!ClientDataSet1->Active())
    return 0;
  // Step 1.
  FMailMergeAbort = false;
  const auto EnableInputs = [this](bool Enabled) {
    for (QWidget* Each :
         std::initializer_list<QWidget*>{OtherOutputCB, OtherSelectedOnlyCB, bsSkinSpeedButton35,
                                         bsSkinSpeedButton37, bsSkinSpeedButton38})
      Each->setEnabled(Enabled);
    bsSkinSpeedButton36->setEnabled(!Enabled);
  };
  EnableInputs(false);
  // Filling and reloading work on the user's own document, so its modified state is noted here and
  // put back in step 7.
  const bool WasModified = MarrowViewEdit1.Modified();
  const int Output = OtherOutputCB->ItemIndex();
  const bool SelectedOnly = OtherSelectedOnlyCB->isChecked();
  // Zero-based record numbers, as GoTo receives them. If it stays empty, the loop below does not
  // run at all.
  std::vector<int> Records;
  if (SelectedOnly)
    Records = DBGrid1->SelectedRows();
  else
    for (int Record = 0; Record < ClientDataSet1->RecordCount(); ++Record)
      Records.push_back(Record);
  // Step 2.
  bsSkinGauge1->setRange(0, std::max<int>(1, int(Records.size())));
  bsSkinGauge1->setValue(0);
  bsSkinGauge1->show();
  // Step 3.
  const std::string Folder = MergeOutputFolder(FDocumentFolder);

  // Step 4: the template, in memory first; the file (a private name of its own in the work
  // folder) is read back after each record, the copy in memory when the file fails.
  TMemoryStream Copy;
  QTemporaryFile TemplateFile(FromUtf8(FWorkFolder + "templateXXXXXX.mvd"));
  std::string TemplateName;
  std::string Failure, FailedTarget;
  // 0 means that the failure came before the first record; the numbers given to records start at 1
  // or 2.
  int FailedNumber = 0;
  // Drops a reason left by earlier work, so that a failure below is not explained by an old one.
  mvx::ClearFailureReason();
  const bool HaveCopy = MarrowViewEdit1.SaveMVFToStream(Copy, false);
  if (!HaveCopy) {
    Failure = mvx::FailureReasonOr("the document cannot be kept as the template");
  } else if (!FWorkFolder.empty() && TemplateFile.open()) {
    const std::string Bytes = Copy.Bytes();
    // The file is later read by its name, so the bytes have to leave the write buffer first. After
    // a short write or a failed flush TemplateName stays empty and the copy in memory is used.
    if (TemplateFile.write(Bytes.data(), qint64(Bytes.size())) == qint64(Bytes.size()) &&
        TemplateFile.flush())
      TemplateName = TemplateFile.fileName().toStdString();
  }
  const auto RestoreTemplate = [&] {
    // Without a copy the document was never changed.
    if (!HaveCopy)
      return;
    bool Loaded = false;
    if (!TemplateName.empty())
      Loaded = MarrowViewEdit1.LoadMVF(TemplateName);
    if (!Loaded) {
      // The stream is used again for each record, so it is wound back to its start before every
      // load.
      Copy.SetPosition(0);
      MarrowViewEdit1.LoadMVFFromStream(Copy);
    }
    MarrowViewEdit1.Format();
  };

  // Step 5.
  const bool AutoLaunchWas = AutoLaunch->isChecked();
  AutoLaunch->setChecked(false);

  // Step 6.
  int Done = 0;
  // Output numbers count the records of this run, not their places in the table. Three records
  // without a selection become 2, 3 and 4; records 5 and 9 picked by selection become 1 and 2.
  const int NumberBase = SelectedOnly ? 1 : 2;
  // Failure is already set when no template copy could be made; then no record is started and the
  // document stays unfilled.
  for (size_t K = 0; Failure.empty() && K < Records.size(); ++K) {
    ClientDataSet1->GoTo(Records[K]);
    bsSkinGauge1->setValue(int(K) + 1);
    const int Number = int(K) + NumberBase;
    bool Written = false;
    std::string Reason, Target;
    try {
      // The values change the length of the text, so the layout is made anew before anything is
      // put out.
      FillMergeFields(MarrowViewEdit1.EditData());
      MarrowViewEdit1.Format();
      switch (Output) {
      case moPrint: {
        // The quick print reports its own failure; here it is taken for the run's box.
        auto Report = FActions.OnFileError;
        FActions.OnFileError = [&Reason](const std::string&, const std::string& Why, bool) {
          Reason = Why;
        };
        // The window's printer, the one its print commands and printer selection use.
        FActions.SetPrinter(FOptions.Printer);
        // Triggering a disabled action does nothing, and LastSucceeded could then answer for an
        // earlier one; hence the test first.
        if (FActions.mvActionQuickPrint1->isEnabled()) {
          FActions.mvActionQuickPrint1->trigger();
          Written = FActions.LastSucceeded();
        } else {
          Reason = "printing is not available";
        }
        FActions.OnFileError = Report;
        if (!Written && Reason.empty())
          Reason = "nothing was printed";
        break;
      }
      case moFile:
        // The name depends on the number alone, for example "MailMerge-2.mvd", so a later run into
        // the same folder uses the same names.
        Target = Folder + "MailMerge-" + std::to_string(Number) + ".mvd";
        mvx::ClearFailureReason();
        Written = MarrowViewEdit1.SaveMVF(Target, false);
        if (!Written)
          Reason = mvx::FailureReasonOr("the file cannot be written");
        break;
      case moPdf:
        Target = Folder + "MailMerge-" + std::to_string(Number) + ".pdf";
        // The export takes no path as an argument; the target is handed over through the save
        // window's chosen name.
        SaveFrm->ChosenFileName = Target;
        FAskPdfFileName = false;
        Written = MailMergePdf ? MailMergePdf(Reason) : MailMergeExportPdf(Reason);
        FAskPdfFileName = true;
        if (!Written && Reason.empty())
          Reason = "the PDF file cannot be written";
        break;
      default:
        // Reached when ItemIndex is none of the three outputs; the run then ends at its first
        // record with this reason.
        Reason = "no output type is chosen";
        break;
      }
    } catch (const Exception& Error) {
      Reason = Error.Message();
    } catch (const std::bad_alloc&) {
      Reason = "there is not enough memory";
    }
    // Runs after success and failure alike, before either way out of the loop. Without it the next
    // record would find the previous values where the placeholders were.
    RestoreTemplate();
    if (!Written) {
      Failure = Reason;
      FailedTarget = Target;
      FailedNumber = Number;
      break;
    }
    ++Done;
    if (OnMailMergeRecord)
      OnMailMergeRecord(Number);
    // The window stays responsive; "Abort" acts here, after the record's output.
    {
      // Only while events pass here: a box the output shows takes the user's answer.
      const TRunInputFilter OnlyAbort(*bsSkinSpeedButton36);
      // Clicks made during the output have been waiting in the queue. They are delivered here, so
      // a click on "Abort" sets the flag that is tested next.
      QApplication::processEvents();
    }
    if (FMailMergeAbort)
      break;
  }

  // Step 7.
  AutoLaunch->setChecked(AutoLaunchWas);
  bsSkinGauge1->hide();
  bsSkinGauge1->setRange(0, 100);
  bsSkinGauge1->setValue(0);
  RestoreTemplate();
  // Has to follow the last restore, since loading the template can change the modified state.
  MarrowViewEdit1.SetModified(WasModified);
  ShowModifiedState(WasModified);
  // Not before the restore above, which may still read this file.
  TemplateFile.remove();
  // Step 8.
  EnableInputs(true);

  // Step 9.
  if (!Failure.empty()) {
    QString Text = FailedNumber == 0
                       ? QString("The mail merge cannot start.")
                       : "The mail merge stopped at record " + QString::number(FailedNumber) + ".";
    // Printing and a failed start have no target file, so their message goes without a path.
    if (!FailedTarget.empty())
      Text += "\n\n" + FromUtf8(FailedTarget) + ":";
    Text += "\n" + FromUtf8(Failure);
    SkinMessageBox(this, Text, Message(226), QMessageBox::Ok, QMessageBox::Critical);
  } else if (FMailMergeAbort && Done < int(Records.size())) {
    // An abort during the last record does not come here: with 5 of 5 records done the run counts
    // as complete.
    SkinMessageBox(this,
                   "The mail merge was aborted after " + QString::number(Done) + " of " +
                       QString::number(Records.size()) + " records.",
                   Message(223), QMessageBox::Ok, QMessageBox::Information);
  } else if (Output == moFile || Output == moPdf) {
    SkinMessageBox(this, "Done.", Message(223), QMessageBox::Ok, QMessageBox::Information);
  }
  return Done;
}

// Turns the export's result into success or one line of text. An unfinished export gives its own
// reason first, then the cancellation, then a general sentence.
bool TForm1::MailMergeExportPdf(std::string& Failure) {
  const TPdfExportResult Result = ExportPdf();
  if (!Result.Finished) {
    Failure = !Result.Failure.empty() ? Result.Failure
              : Result.Cancelled      ? std::string("the export was cancelled")
                                      : std::string("the PDF file cannot be written");
    return false;
  }
  // A finished export with an incomplete page still counts as failed and stops the run. Only the
  // first such page is named: pages 3 and 7 give "page 3 was not drawn completely".
  if (!Result.FailedPages.empty()) {
    Failure = "page " + std::to_string(Result.FailedPages.front()) +
              " was not drawn completely: " + Result.FailedPagesReason;
    return false;
  }
  return true;
}

// --- Replace Text with Field ----------------------------------------------------------------

void TForm1::ReplaceTextwFieldClick() {
  // The selected text becomes the proposed search text; without a selection the field starts
  // empty.
  const WideString Selected =
      MarrowViewEdit1.SelectionExists() ? MarrowViewEdit1.GetSelTextW() : WideString();
  TFrmFields Window(this);
  Window.Edit1->setText(QString::fromStdU16String(Selected));
  // The replacing runs from the window's accept callback, while the window still exists, so its
  // Aborted flag can stop the search loop.
  Window.OnAccept = [this](TFrmFields& Shown) { ReplaceTextWithFields(Shown); };
  if (RunFieldsWindow)
    RunFieldsWindow(Window);
  else
    Window.exec();
}

// Looks for the text as a whole word with matching case, from the first word down, and inserts the
// chosen kind of field at each hit.
void TForm1::ReplaceTextWithFields(TFrmFields& Window) {
  const QString Search = Window.Edit1->text().trimmed();
  const int Kind = Window.ComboBox1->currentIndex();
  // An empty search or no chosen type (index -1) does nothing. The index has to lie within
  // FieldButtonTags: choice 2, the text field, gives tag 0.
  if (Search.isEmpty() || Kind < 0 || Kind >= int(std::size(FieldButtonTags)))
    return;
  // The search gets its text as bytes, so the UTF-16 input is converted to the document's default
  // code page.
  const std::string Text =
      mvx::WideToAnsi(MarrowViewEdit1.EditData().GetDefaultCodePage(), Search.toStdU16String());
  // The word at the top is found by its position, which needs an up-to-date layout.
  MarrowViewEdit1.Format();
  // From the first visible word on, that word included: the search goes on after the
  // selection, so the selection shrinks to the word's start.
  MarrowViewEdit1.SelectWordAt(0, 0);
  int32_t StartNo = 0, StartOffs = 0, EndNo = 0, EndOffs = 0;
  MarrowViewEdit1.GetSelectionBounds(StartNo, StartOffs, EndNo, EndOffs, true);
  // A negative item number means there is no selection to shrink.
  if (StartNo >= 0)
    MarrowViewEdit1.SetSelectionBounds(StartNo, StartOffs, StartNo, StartOffs);
  while (MarrowViewEdit1.SearchText(Text, mvseMatchCase | mvseDown | mvseWholeWord)) {
    // Lets the window's own input through between two hits. The flag is tested before the
    // insertion, so a word found just before the abort stays as it is.
    QApplication::processEvents();
    if (Window.Aborted)
      break;
    InsertFieldClick(FieldButtonTags[Kind]);
  }
}

}  // namespace mvx::app
