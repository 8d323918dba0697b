// The remaining commands of the main window's menus and buttons: mail, the import through the
// document converters installed on the machine, help and the maker's addresses, deleting and
// extending the selection, page breaks, spelling and the thesaurus, and the editor events that
// tie live spelling and typing-time hyperlinks to the window.
#include "app/MainWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QVBoxLayout>

#include <filesystem>
#include <iostream>
#include <thread>

#include <stdlib.h>
#include <sys/stat.h>

#include "app/actions/ActionsResource.h"
#include "app/actions/StyleConversions.h"
#include "app/export/PdfExport.h"
#include "app/shell/FileNames.h"
#include "app/ui/FileWindows.h"
#include "app/ui/Languages.h"
#include "app/ui/MessageBox.h"
#include "app/ui/SpellCheckDialog.h"
#include "app/ui/ThesaurusDialog.h"
#include "engine/edit/UrlDetection.h"
#include "engine/layout/PrintComponent.h"
#include "engine/model/FontInfo.h"
#include "engine/model/Normalize.h"
#include "formats/office/OfficeConverter.h"
#include "platform/FailureReason.h"
#include "platform/Process.h"
#include "platform/Stream.h"
#include "platform/controls/QtHost.h"
#include "platform/spelling/SpellChecker.h"
#include "platform/spelling/Thesaurus.h"

namespace mvx::app {

namespace fs = std::filesystem;

// What the commands keep for the window's life.
struct TForm1::TCommandParts {
  mvx::TMVOfficeConverter mvconv;
  std::unique_ptr<TThesaurus> Thesaurus;
};

namespace {

QString Message(int Number) {
  return TLanguageTables::Instance().S(Number);
}

// "Name|*.doc;*.dot|Other|*.x" as the dialog's filters "Name (*.doc *.dot)", "Other (*.x)".
QStringList DialogFilters(const std::string& Filter) {
  QStringList Result;
  const QStringList Parts = QString::fromStdString(Filter).split('|');
  for (qsizetype I = 0; I + 1 < Parts.size(); I += 2) {
    QString Masks = Parts[I + 1];
    Masks.replace(';', ' ');
    Result << Parts[I] + " (" + Masks + ")";
  }
  return Result;
}

// Why a conversion failed, in words for the message.
std::string ConversionFailure(const mvx::TMVOfficeConverter& Converter, int TimeLimit) {
  const uint16_t Code = Converter.ErrorCode;
  std::string Reason;
  if (Code == mvx::TMVOfficeConverter::ecCannotStart)
    Reason = "the converter cannot be started";
  else if (Code == mvx::TMVOfficeConverter::ecNoRTF)
    Reason = "the converter ended without writing RTF";
  else if (Code == mvx::TMVOfficeConverter::ecNoFolder)
    Reason = "the converter's private folder cannot be made";
  else if (Code == mvx::TMVOfficeConverter::ecTimeout)
    Reason =
        "the converter did not end within its time limit of " + std::to_string(TimeLimit) + " s";
  else if (Code > mvx::TMVOfficeConverter::ecExitStatus &&
           Code < mvx::TMVOfficeConverter::ecTimeout)
    Reason = "the converter ended with status " +
             std::to_string(Code - mvx::TMVOfficeConverter::ecExitStatus);
  else
    Reason = "the converted document cannot be read";
  if (!Converter.FailureText().empty())
    Reason += ": " + Converter.FailureText();
  return Reason;
}

// The text style StyleNo with or without the look of a hyperlink.
int32_t LinkStyleOf(TMVStyle& Sheet, int32_t StyleNo) {
  return TextStyleLike(Sheet, StyleNo, [](TFontInfo& Font) {
    Font.SetJump(true);
    Font.SetColor(clBlue);
    TFontStyles Styles = Font.Style();
    Styles.Include(fsUnderline);
    Font.SetStyle(Styles);
  });
}

int32_t PlainStyleOf(TMVStyle& Sheet, int32_t StyleNo) {
  return TextStyleLike(Sheet, StyleNo, [](TFontInfo& Font) {
    Font.SetJump(false);
    Font.SetColor(clWindowText);
    TFontStyles Styles = Font.Style();
    Styles.Exclude(fsUnderline);
    Font.SetStyle(Styles);
  });
}

bool IsURLDelimiter(unsigned char C) {
  const char Text[2] = {char(C), 0};
  return mvx::FindURLDelimiter(std::string_view(Text, 1)) != 0;
}

// A command's dialog, through the tests' hook when it is set.
int RunDialog(const std::function<int(QWidget& Dialog)>& Hook, QDialog& Dialog) {
  return Hook ? Hook(Dialog) : Dialog.exec();
}

// The end of the mail program: a box when it did not take the mail.
void ReportMailEnd(QWidget* Window, const mvx::TRunResult& Result) {
  if (Result.Succeeded())
    return;
  std::string Why;
  if (!Result.Started)
    Why = "The mail program (xdg-email) cannot be started: " + Result.Reason;
  else if (Result.Signalled)
    Why = "The mail program was ended by signal " + std::to_string(Result.Signal) + ".";
  else if (Result.ExitCode == 3 || Result.ExitCode == 4)
    // xdg-email's answers for "no tool found" and "the action failed".
    Why = "No mail program is set up on this system.";
  else
    Why = "The mail program ended with status " + std::to_string(Result.ExitCode) + ".";
  std::cerr << "mvx: Error sending mail: " << Why << "\n";
  SkinMessageBox(Window, "Error sending mail\n" + QString::fromStdString(Why), Message(226),
                 QMessageBox::Ok);
}

}  // namespace

void TForm1::CreateCommandParts() {
  FCommandParts = std::make_shared<TCommandParts>();
  // The converters are looked for once, now.
  std::string Converters;
  FCommandParts->mvconv.GetImportFilter(Converters);
  if (auto* Import1 = findChild<QAction*>("Import1"); Import1 && Converters.empty()) {
    Import1->setStatusTip("No document converter is installed: only RTF files can be imported.");
    Import1->setToolTip(Import1->statusTip());
  }
}

// --- Mail ----------------------------------------------------------------------------------

bool TForm1::EmailIt(int Tag) {
  if (auto* SaveAs = findChild<QAction*>("SaveAs1"); SaveAs && !SaveAs->isEnabled())
    return false;
  if (Tag != 0 && Tag != 1)
    return false;
  // The attachment goes into a folder of its own inside the window's private work folder: the
  // mail program may read it long after this returns, and a later mail must not replace it. The
  // work folder goes when the window closes (or at the next start after a crash).
  std::string Folder = FWorkFolder + "mail-XXXXXX";
  if (FWorkFolder.empty() || ::mkdtemp(Folder.data()) == nullptr) {
    ShowError("The attachment cannot be written: no private folder can be made in " + FWorkFolder +
              ".");
    return false;
  }
  const std::string Name = fs::path(FDocumentName).stem().string() + (Tag == 0 ? ".pdf" : ".rtf");
  const std::string File = Folder + "/" + Name;
  if (Tag == 0) {
    // The document's PDF export; its failures are said by the export.
    SaveFrm->ChosenFileName = File;
    FAskPdfFileName = false;
    const mvx::app::TPdfExportResult Result = ExportPdf();
    if (!Result.Finished || !Result.FailedPages.empty())
      return false;
  } else if (!WriteDocument(File, stRTF)) {
    ReportSaveFailure(File);
    return false;
  }
  SendMail({"xdg-email", "--subject", "Emailing: " + Name, "--attach", File});
  return true;
}

void TForm1::SendMail(std::vector<std::string> Arguments) {
  // The mail program may stay until the user has sent the message: it runs on a thread of its
  // own, and its end comes back to the window (if the window is still there).
  QPointer<TForm1> Window(this);
  std::thread([Arguments = std::move(Arguments), Window = std::move(Window)]() mutable {
    mvx::TRunResult Result = mvx::RunProgram(Arguments);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [Window = std::move(Window), Result = std::move(Result)] {
          if (Window)
            ReportMailEnd(Window, Result);
        },
        Qt::QueuedConnection);
  }).detach();
}

// --- The import through the document converters ---------------------------------------------

bool TForm1::Import1Click() {
  // Step 1: a modified document may be saved first; Cancel stops here.
  if (!AskSaveChanges())
    return false;
  // Step 2: the built-in RTF reader first, then every converter.
  mvx::TMVOfficeConverter& mvconv = FCommandParts->mvconv;
  std::string ConverterFilter;
  mvconv.GetImportFilter(ConverterFilter);
  QStringList Filters{"RTF (Built-In) (*.rtf)"};
  Filters << DialogFilters(ConverterFilter);
  QFileDialog ocd(this, "Open file");
  ocd.setObjectName("ocd");
  ocd.setOption(QFileDialog::DontUseNativeDialog);
  ocd.setAcceptMode(QFileDialog::AcceptOpen);
  ocd.setFileMode(QFileDialog::ExistingFile);
  ocd.setNameFilters(Filters);
  ocd.setDirectory(
      QString::fromStdString(FLastOpenFolder.empty() ? FDocumentFolder : FLastOpenFolder));
  if (RunWindow(ocd) != QDialog::Accepted || ocd.selectedFiles().isEmpty())
    return false;
  const std::string File = fs::absolute(ocd.selectedFiles().front().toStdString()).string();
  const int FilterIndex = int(Filters.indexOf(ocd.selectedNameFilter())) + 1;
  FLastOpenFolder = fs::path(File).parent_path().string() + "/";

  // Steps 3 and 4: the file is read (converted) into a document of its own first; the editor's
  // document goes only when that succeeded.
  mvconv.TimeLimitSeconds = FSettings.ConverterTimeLimit;
  mvconv.ProfileFolder = FSettingsUsable ? FSettingsFolder : std::string();
  mvx::ClearFailureReason();
  TMemoryStream Document;
  const bool Read = ReadsInScratchEditor(MarrowViewEdit1, [&](TMarrowViewEdit& Probe) {
    bool Done = false;
    if (FilterIndex <= 1) {
      Done = Probe.LoadRTF(File);
    } else if (UpperExtension(File).find("HTM") != std::string::npos) {
      Done = ImportHTMLFile(Probe, File);
    } else {
      Done = mvconv.ImportToEditor(File, Probe, FilterIndex - 2);
      if (!Done)
        mvx::RecordFailureReason(ConversionFailure(mvconv, mvconv.TimeLimitSeconds));
    }
    return Done && Probe.SaveMVFToStream(Document, false);
  });
  if (!Read) {
    // Step 5: message 227, with the file and the reason; the document stays.
    ReportLoadFailure(File);
    return false;
  }
  // The import is a new document without a file: Save asks for a name.
  ResetDocument();
  FActions.New();
  Document.SetPosition(0);
  bool Loaded = false;
  try {
    Loaded = MarrowViewEdit1.LoadMVFFromStream(Document);
  } catch (const Exception& Error) {
    mvx::RecordFailureReason(Error.Message());
  } catch (const std::exception& Error) {
    mvx::RecordFailureReason(Error.what());
  }
  MarrowViewEdit1.ClearUndo();
  if (!Loaded) {
    MarrowViewEdit1.Clear();
    MarrowViewEdit1.Format();
    ReportLoadFailure(File);
    return false;
  }
  NormalizeDocumentData(MarrowViewEdit1.EditData());
  MarrowViewEdit1.Format();
  HPrintTypeGroup->setCurrentIndex(0);
  FPrintTypeGroup->setCurrentIndex(0);
  // Step 6: the page of the converted document, the editor in front.
  ApplyImportedPageGeometry();
  MarrowViewEdit1.SetModified(false);
  ShowModifiedState(false);
  MarrowViewEdit1.ScrollTo(0);
  EditorHost().Viewport().setFocus();
  return true;
}

// --- Help and the maker ----------------------------------------------------------------------

void TForm1::Help2Click() {
  HelpClick();
}

void TForm1::EmailOstrivane1Click() {
  const QString Link = "mailto:" + QString::fromStdString(FSettings.MakerMail);
  if (!StartDetached || !StartDetached("xdg-email", QStringList{Link}))
    statusBar()->showMessage("No mail program could be started for " + Link + ".");
}

void TForm1::OstrivaneWebsite1Click() {
  const QString Site = QString::fromStdString(FSettings.MakerWebSite);
  // An address that starts like an option would be read as one.
  if (Site.startsWith('-') || !StartDetached || !StartDetached("xdg-open", QStringList{Site}))
    statusBar()->showMessage("No browser could be started for " + Site + ".");
}

// --- Editing and view commands ---------------------------------------------------------------

void TForm1::Delete1Click() {
  if (MarrowViewEdit1.SelectionExists())
    MarrowViewEdit1.DeleteSelection();
}

void TForm1::SelectSpecial(int Tag) {
  if (Tag != 0 && Tag != 1)
    return;
  TMarrowViewEdit& E = MarrowViewEdit1;
  if (E.GetItemCount() == 0)
    return;
  E.Deselect();
  E.SelectCurrentWord();
  int32_t StartNo = 0, StartOffs = 0, EndNo = 0, EndOffs = 0;
  E.GetSelectionBounds(StartNo, StartOffs, EndNo, EndOffs, true);
  if (StartNo < 0 || EndNo < 0)
    return;
  const int32_t Last = E.GetItemCount() - 1;
  if (Tag == 0)
    E.SetSelectionBounds(0, E.GetOffsBeforeItem(0), EndNo, EndOffs);
  else
    E.SetSelectionBounds(StartNo, StartOffs, Last, E.GetOffsAfterItem(Last));
  E.Invalidate();
}

void TForm1::ViewPageBreaks1Click() {
  Print().AssignSource(MarrowViewEdit1.EditData());
  const int32_t Pages = Print().FormatPages();
  // The printer's layout of the shared items goes; the editor lays them out for itself again.
  MarrowViewEdit1.Format();
  MarrowViewEdit1.AssignSoftPageBreaks(Print());
  MarrowViewEdit1.Invalidate();
  InfoPanel->setText(QString::number(Pages) + " Pages");
}

void TForm1::MarrowViewEdit1Click() {
  // Embedded objects are never activated in place here, so a click has none to close.
}

// --- Spelling --------------------------------------------------------------------------------

bool TForm1::EnsureSpellChecker() {
  if (!FSpellChecker)
    FSpellChecker = THunspellChecker::ForLanguage("en_US");
  if (FSpellChecker)
    return true;
  SkinMessageBox(this, "No spelling dictionary (en_US) is installed.", Message(226),
                 QMessageBox::Ok);
  return false;
}

void TForm1::FollowLiveSpellingOption(bool On) {
  auto* Button = findChild<QAbstractButton*>("btnAutoSpell");
  if (Button == nullptr)
    return;
  Button->setChecked(On);
  btnFileClick(10);
}

void TForm1::SpellCheck1Click() {
  if (!EnsureSpellChecker())
    return;
  auto* Button = findChild<QAbstractButton*>("btnAutoSpell");
  const bool LiveSpelling = Button != nullptr && Button->isChecked();
  // The walk reads the document while the check changes it: live spelling waits.
  MarrowViewEdit1.StopLiveSpelling();
  TSpellCheckDialog Dialog(MarrowViewEdit1, *FSpellChecker, this);
  if (Dialog.Start())
    RunDialog(RunCommandDialog, Dialog);
  if (Dialog.Finished())
    SkinMessageBox(this, "The spelling check is complete.", "Spell Check", QMessageBox::Ok,
                   QMessageBox::Information);
  FollowLiveSpellingOption(LiveSpelling);
}

void TForm1::SpellingOptionsClick() {
  auto* Button = findChild<QAbstractButton*>("btnAutoSpell");
  QDialog Dialog(this);
  Dialog.setObjectName("SpellingOptionsDialog");
  Dialog.setWindowTitle("Spelling Options");
  auto* Layout = new QVBoxLayout(&Dialog);
  auto* Live = new QCheckBox("Check spelling as you type", &Dialog);
  Live->setObjectName("LiveSpelling");
  Live->setChecked(Button != nullptr && Button->isChecked());
  Layout->addWidget(Live);
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &Dialog);
  connect(Buttons, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
  Layout->addWidget(Buttons);
  if (RunDialog(RunCommandDialog, Dialog) != QDialog::Accepted)
    return;
  FollowLiveSpellingOption(Live->isChecked());
}

void TForm1::MarrowViewEdit1SpellingCheck(const std::string& Word, int32_t StyleNo,
                                          bool& Misspelled) {
  // Runs on the spelling thread: the checker answers one question at a time, and the code page
  // was taken when live spelling started.
  Misspelled = FSpellChecker != nullptr && !FSpellChecker->IsCorrect(Word, FSpellCodePage);
}

void TForm1::hesaurus1Click() {
  if (!FCommandParts->Thesaurus)
    FCommandParts->Thesaurus = TThesaurus::ForLanguage("en_US");
  if (!FCommandParts->Thesaurus) {
    SkinMessageBox(this, "No thesaurus (en_US) is installed.", Message(226), QMessageBox::Ok);
    return;
  }
  TThesaurusDialog Dialog(MarrowViewEdit1, *FCommandParts->Thesaurus, this);
  if (!Dialog.Start()) {
    SkinMessageBox(this, "Place the caret in a word to look it up.", "Thesaurus", QMessageBox::Ok,
                   QMessageBox::Information);
    return;
  }
  RunDialog(RunCommandDialog, Dialog);
}

// --- Typing-time hyperlinks ------------------------------------------------------------------

void TForm1::EndTypedHyperlink() {
  TCustomMarrowViewEdit& E = MarrowViewEdit1.GetInnermostEditor();
  TMVStyle* Sheet = E.Style();
  const int32_t Current = E.GetCurTextStyle();
  if (Sheet == nullptr || Current < 0 || Current >= Sheet->TextStyles().Count() ||
      !Sheet->TextStyles().Items(Current)->Jump())
    return;
  E.SetCurTextStyle(PlainStyleOf(*Sheet, Current));
}

void TForm1::DetectURLBeforeCaret() {
  TCustomMarrowViewEdit& E = MarrowViewEdit1.GetInnermostEditor();
  TMVStyle* Sheet = E.Style();
  if (Sheet == nullptr || E.SelectionExists() || E.ReadOnly())
    return;
  const int32_t ItemNo = E.GetCaretItemNo();
  const int32_t Offset = E.GetCaretOffset();
  if (ItemNo < 0 || ItemNo >= E.GetItemCount())
    return;
  const int32_t StyleNo = E.EditData().GetItemStyleNo(ItemNo);
  if (StyleNo < 0 || StyleNo >= Sheet->TextStyles().Count() ||
      Sheet->TextStyles().Items(StyleNo)->Jump())
    return;
  // The word typed last: back from the caret to a URL delimiter, without the stops after it.
  const std::string Text = E.GetItemTextA(ItemNo);
  const size_t End = size_t(std::clamp<int32_t>(Offset - 1, 0, int32_t(Text.size())));
  size_t Start = End;
  while (Start > 0 && !IsURLDelimiter(uint8_t(Text[Start - 1])))
    --Start;
  size_t WordEnd = End;
  while (WordEnd > Start && std::string_view(".,:;!?").find(Text[WordEnd - 1]) != std::string::npos)
    --WordEnd;
  const std::string Word = Text.substr(Start, WordEnd - Start);
  if (Word.find('.') == std::string::npos)
    return;
  const bool Prefixed = mvx::IsURLPrefixed(Word);
  if (!Prefixed && !mvx::IsEMailLike(Word))
    return;
  // The word is typed again as a link, which is one undoable insertion; the stops after it and
  // the caret stay where they were.
  const std::string Target = Prefixed ? Word : "mailto:" + Word;
  E.SetSelectionBounds(ItemNo, int32_t(Start) + 1, ItemNo, int32_t(WordEnd) + 1);
  E.SetCurTextStyle(LinkStyleOf(*Sheet, StyleNo));
  const bool Done = E.InsertTaggedText(Word, TMVTag(Target));
  E.SetCurTextStyle(StyleNo);
  if (!Done)
    return;
  if (const size_t Stops = End - WordEnd; Stops > 0) {
    const int32_t After = E.GetCaretItemNo() + 1;
    if (After < E.GetItemCount())
      E.SetSelectionBounds(After, int32_t(Stops) + 1, After, int32_t(Stops) + 1);
  }
}

void TForm1::MarrowViewEdit1KeyDown(TKey& Key, TShiftState Shift) {
  if (Key != VK_TAB && Key != VK_RETURN && Key != VK_SPACE)
    return;
  EndTypedHyperlink();
  DetectURLBeforeCaret();
  // What the key types next is plain text.
  EndTypedHyperlink();
}

void TForm1::MarrowViewEdit1KeyPress(char16_t& Key) {
  if (Key == u'\'' || (Key != u' ' && Key < 0x100 &&
                       MarrowViewEdit1.Delimiters().find(char(Key)) != std::string::npos))
    EndTypedHyperlink();
}

}  // namespace mvx::app
