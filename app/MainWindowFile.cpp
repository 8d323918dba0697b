// New, Save and Save As, the compressed and Palm DOC roads, and what the engine's writers ask
// of the window: the text of embedded form controls and the page geometry of RTF files.
#include "app/MainWindow.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "app/actions/ActionsResource.h"
#include "app/export/PdfExport.h"
#include "app/shell/FileNames.h"
#include "app/ui/FileWindows.h"
#include "app/ui/Languages.h"
#include "app/ui/MessageBox.h"
#include "engine/layout/FormControl.h"
#include "engine/layout/PrintComponent.h"
#include "formats/mvc/MCLStream.h"
#include "formats/palm/DocFile.h"
#include "formats/xml/component/MarrowViewXML.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/FailureReason.h"
#include "platform/Stream.h"
#include "platform/controls/FormControls.h"
#include "platform/controls/QtHost.h"
#include "platform/printing/Printer.h"
#include "platform/spelling/SpellChecker.h"

namespace mvx::app {

namespace {

namespace fs = std::filesystem;

QString Message(int Number) {
  return TLanguageTables::Instance().S(Number);
}

// The Save window's position that writes a file of this extension; -1 for none.
int PositionOfExtension(const std::string& FileName) {
  // The comparisons below are in capitals and include the dot, so "letter.rtf" matches ".RTF".
  const std::string Extension = UpperExtension(FileName);
  if (Extension == ".MVD")
    return stNative;
  if (Extension == ".MVC")
    return stCompressed;
  if (Extension == ".RTF")
    return stRTF;
  // Both text positions, stText and stTextW, write ".txt" files. The extension yields stText, and
  // SaveDocument switches to stTextW when FSavedAsUnicodeText is set.
  if (Extension == ".TXT")
    return stText;
  if (Extension == ".PDB" || Extension == ".PRC")
    return stPalm;
  if (Extension == ".XML")
    return stXML;
  // SaveDocument takes -1 as "no writer for this name" and opens the Save window instead. A ".pdf"
  // name ends here too, since PDF is an export and not a format the document lives in.
  return -1;
}

// Text and attribute values of an HTML page: the markup characters as entities, and every
// character beyond ASCII as a character reference, which reads the same in any charset.
std::string EscapeHTML(std::u16string_view Text) {
  std::string Out;
  for (size_t I = 0; I < Text.size(); ++I) {
    uint32_t C = Text[I];
    // A high surrogate followed by a low one is one character and must give one reference. D83D
    // DE00 gives 10000 + (3D << 10) + 200 = 1F600 in hex, written as "&#128512;". The bounds check
    // comes before the look at the next unit, so a high surrogate at the end reads nothing past
    // the text.
    if (C >= 0xD800 && C < 0xDC00 && I + 1 < Text.size() && Text[I + 1] >= 0xDC00 &&
        Text[I + 1] < 0xE000) {
      C = 0x10000 + ((C - 0xD800) << 10) + (Text[I + 1] - 0xDC00);
      // The low surrogate is used up here; without this step the loop would write it a second
      // time.
      ++I;
    }
    switch (C) {
    case '&':
      Out += "&amp;";
      break;
    case '<':
      Out += "&lt;";
      break;
    case '>':
      Out += "&gt;";
      break;
    case '"':
      Out += "&quot;";
      break;
    default:
      if (C < 0x80)
        Out += char(C);
      else
        Out += "&#" + std::to_string(C) + ";";
    }
  }
  return Out;
}

// Text inside an RTF group: the control characters escaped, characters beyond ASCII as \u
// with a question mark for readers that do not know it.
std::string EscapeRTF(std::u16string_view Text) {
  std::string Out;
  for (char16_t C : Text) {
    if (C == '\\' || C == '{' || C == '}') {
      Out += '\\';
      Out += char(C);
    } else if (C < 0x80) {
      Out += char(C);
    } else {
      Out += "\\u" + std::to_string(int16_t(C)) + "?";
    }
  }
  return Out;
}

// A twip is 1/1440 inch and an inch 25.4 mm: 20 mm gives 1133.86, rounded to 1134.
int Twips(double Millimetres) {
  return int(std::lround(Millimetres * 1440.0 / 25.4));
}

}  // namespace

// --- Components --------------------------------------------------------------------------

void TForm1::CreateFileComponents() {
  SaveFrm = std::make_unique<TSaveFrm>(this);
  // The window works on the document's password itself, not on a copy. That is why SaveAsDocument
  // keeps the old value and puts it back when no save follows.
  SaveFrm->DocumentPassword = &FDocumentPassword;
  // The index is read whenever the window asks, so a later change of DefFormat counts without
  // setting this up again.
  SaveFrm->DefaultFormat = [this] { return DefFormat->currentIndex(); };
  OpenFrm = std::make_unique<TOpenFrm>(this);
  OpenFrm->FileToOpen = &FFileToOpen;
  OpenFrm->ProgramPath = QApplication::applicationFilePath();
  MarrowViewXML1 = std::make_unique<TMarrowViewXML>();
  MarrowViewXML1->Encoding = "UTF-8";
  MarrowViewXML1->MarrowView = &MarrowViewEdit1;
  MarrowViewXML1->RootElement = "mvdxml";
  MarrowViewXML1->MVPrint = &Print();
  // False means the user cancelled, and Password is then left untouched. An empty password
  // confirmed with OK counts as an answer.
  AskPassword = [this](std::string& Password) {
    bool Confirmed = false;
    const QString Typed = QInputDialog::getText(
        this, "Enter Password", "Password:", QLineEdit::Password, QString(), &Confirmed);
    if (!Confirmed)
      return false;
    Password = Typed.toStdString();
    return true;
  };
  // The engine's writers know nothing of the window's controls; these two hooks pass their
  // questions on to the methods at the end of this file.
  MarrowViewEdit1.OnSaveComponentToFile = [this](TCustomMarrowView&, const std::string& Path,
                                                 IMVControl& Control, TMVSaveFormat Format,
                                                 std::string& OutStr) {
    MarrowViewEdit1SaveComponentToFile(Path, Control, Format, OutStr);
  };
  MarrowViewEdit1.OnSaveRTFExtra = [this](TCustomMarrowView&, TMVRTFSaveArea Area, const void*,
                                          int32_t, int32_t, bool, std::string& RTFCode) {
    MarrowViewEdit1SaveRTFExtra(Area, RTFCode);
  };
  // Compressed files reached through the action pack take the same road as those WriteDocument
  // saves.
  FActions.CustomFileOperation = [this](int Operation, const std::string& FileName,
                                        bool& Cancelled) {
    return MVAControlPanel1CustomFileOperation(Operation, FileName, Cancelled);
  };
  FActions.CustomFilter = "Compressed Marrowlet Document (*.mvc)";
}

// RunFileWindow, when set, answers in place of a shown window. Otherwise a TFileWindow is run by
// its own ShowModal, and any other dialog by Qt's exec.
int TForm1::RunWindow(QFileDialog& Window) {
  if (RunFileWindow)
    return RunFileWindow(Window);
  if (auto* Own = dynamic_cast<TFileWindow*>(&Window))
    return Own->ShowModal();
  return Window.exec();
}

// --- The File buttons --------------------------------------------------------------------

bool TForm1::btnFileClick(int Tag) {
  // The result tells whether the command did its work; an unknown tag, 6 among them, gives false.
  switch (Tag) {
  case 0:
    return Open1Click();
  case 1:
    return NewDocument();
  case 2:
    return SaveDocument();
  case 3:
    return SaveAsDocument();
  case 4:
    // trigger() returns nothing, so the outcome is asked of the action pack right after it. The
    // other action cases do the same.
    FActions.mvActionPrint1->trigger();
    return FActions.LastSucceeded();
  case 5:
    FActions.mvActionQuickPrint1->trigger();
    return FActions.LastSucceeded();
  case 7:
    FActions.mvActionInsertFile1->trigger();
    return FActions.LastSucceeded();
  case 8:
    FActions.mvActionInsertHLine1->trigger();
    return FActions.LastSucceeded();
  case 9:
    MarrowViewEdit1.InsertPageBreak();
    return true;
  case 10:
    if (auto* Button = findChild<QAbstractButton*>("btnAutoSpell")) {
      // The button's checked state is taken as the state wanted: unchecked stops live spelling,
      // checked starts it.
      if (!Button->isChecked()) {
        MarrowViewEdit1.StopLiveSpelling();
        return true;
      }
      // The checker is prepared and the handler installed just while there is none; switching on
      // again with a handler in place goes straight to the start.
      if (!MarrowViewEdit1.OnSpellingCheck) {
        if (!EnsureSpellChecker()) {
          // Without a checker the button must not stay pressed as if spelling ran. setChecked does
          // not emit clicked, so this does not count as another click.
          Button->setChecked(false);
          return false;
        }
        // Words come in the document's single-byte code page; the thread asks, the checker
        // takes one question at a time.
        FSpellCodePage = uint32_t(MVStyle1.DefCodePage());
        MarrowViewEdit1.OnSpellingCheck = [this](const std::string& Word, int32_t StyleNo) {
          bool Misspelled = false;
          MarrowViewEdit1SpellingCheck(Word, StyleNo, Misspelled);
          return Misspelled;
        };
      }
      MarrowViewEdit1.StartLiveSpelling();
      return MarrowViewEdit1.LiveSpellingRunning();
    }
    return false;
  case 11:
    SpellCheck1Click();
    return true;
  case 12:
    hesaurus1Click();
    return true;
  case 13:
    SpellingOptionsClick();
    return true;
  default:
    return false;
  }
}

// --- New, Save, Save As ------------------------------------------------------------------

bool TForm1::AskSaveChanges() {
  // True tells the caller that it may drop the document: it is unmodified, was saved, or the user
  // gave up the changes.
  if (!MarrowViewEdit1.Modified())
    return true;
  QString Text = Message(222);
  Text.replace("%s", QString::fromStdString(FCurrentFileName));
  const int Answer = SkinMessageBox(this, Text, Message(223),
                                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  if (Answer == QMessageBox::No)
    return true;
  // The save's own result is passed on, so a failed save, or a Save window that was cancelled,
  // keeps the document open.
  if (Answer == QMessageBox::Yes || Answer == QMessageBox::Ok)
    return SaveDocument();
  // Cancel, or a box closed without an answer, stops the caller.
  return false;
}

bool TForm1::NewDocument() {
  // The question comes before anything is reset; a refusal leaves the document and its settings as
  // they are.
  if (!AskSaveChanges())
    return false;
  ResetDocument();
  // The action pack empties the editor and its undo, and gives the document its new identity.
  FActions.New();
  ShowModifiedState(false);
  // Headers and footers print on all pages.
  HPrintTypeGroup->setCurrentIndex(0);
  FPrintTypeGroup->setCurrentIndex(0);
  return true;
}

// The reason is the one recorded during the write, with a general text when none was. It goes to
// the error stream as well as to the message box.
void TForm1::ReportSaveFailure(const std::string& FileName) {
  const std::string Reason = mvx::FailureReasonOr("the file cannot be written");
  std::cerr << "mvx: " << FileName << ": " << Reason << "\n";
  const QString Text = Message(229) + "\n\n" + QString::fromStdString(FileName) + ":\n" +
                       QString::fromStdString(Reason);
  SkinMessageBox(this, Text, Message(226), QMessageBox::Ok);
}

bool TForm1::WriteDocument(const std::string& FileName, int Position) {
  // An old reason must go first, or ReportSaveFailure could show one left by an earlier operation.
  mvx::ClearFailureReason();
  try {
    switch (Position) {
    case stNative:
      return MarrowViewEdit1.SaveMVF(FileName, false);
    case stCompressed: {
      // The flag is needed for the call alone: the save branch sets it to false and does not
      // change it again.
      bool Cancelled = false;
      return MVAControlPanel1CustomFileOperation(mvafoSave, FileName, Cancelled);
    }
    case stRTF:
      return MarrowViewEdit1.SaveRTF(FileName, false);
    case stText:
      return MarrowViewEdit1.SaveText(FileName, 80);
    case stTextW:
      return MarrowViewEdit1.SaveTextW(FileName, 80);
    case stXML:
      // This writer's result is not looked at; a failure shows as an exception, caught below, so
      // coming back counts as success.
      MarrowViewXML1->SaveToFile(FileName);
      return true;
    case stPalm:
      return SavePalmDoc(FileName);
    // stPDF has no case here; SaveAsDocument sends it to ExportPdf before it gets this far.
    default:
      return false;
    }
  } catch (const Exception& Error) {
    // Exceptions stop here: callers see false and find the text through the failure reason.
    mvx::RecordFailureReason(Error.Message());
  } catch (const std::exception& Error) {
    mvx::RecordFailureReason(Error.what());
  }
  return false;
}

bool TForm1::SaveDocument() {
  const int ByExtension = PositionOfExtension(FSavedFileName);
  // A document not yet saved under a name, or saved under one whose extension has no writer, is
  // sent to the Save window.
  if (FSavedFileName.empty() || ByExtension < 0)
    return SaveAsDocument();
  SaveDocProps();
  // The extension cannot tell the two text formats apart, so the choice made at the last Save As
  // decides.
  const int Position = ByExtension == stText && FSavedAsUnicodeText ? stTextW : ByExtension;
  if (!WriteDocument(FSavedFileName, Position)) {
    ReportSaveFailure(FSavedFileName);
    return false;
  }
  // The modified state is cleared after a successful write alone, so a failed save still prompts
  // before the document is dropped.
  ShowModifiedState(false);
  return true;
}

void TForm1::PrepareSaveWindow(TSaveFrm& Window, const std::string& Filter) {
  // The text is shared with a menu or button caption, where '&' marks the shortcut letter; a
  // window title would show the sign.
  Window.setWindowTitle(Message(24).remove('&'));
  Window.PersonalFolder = FDocumentFolder;
  // The folder named by DefSaveToLabel comes first, and the document folder stands in when it is
  // empty.
  std::string Folder = DefSaveToLabel->text().toStdString();
  if (Folder.empty())
    Folder = FDocumentFolder;
  // Slashes at the end are cut, but a lone one stays, since it is the root: "/home/docs//" becomes
  // "/home/docs", and "/" stays "/".
  while (Folder.size() > 1 && Folder.back() == '/')
    Folder.pop_back();
  Window.SetListFolder(Folder);
  Window.SetListFilter(Filter);
}

bool TForm1::SaveAsDocument() {
  TSaveFrm& Window = *SaveFrm;
  PrepareSaveWindow(Window, "*.mvd");
  // These texts carry a filter pattern after a '|', and the type list wants the part before it:
  // "Text (*.txt)|*.txt" would give "Text (*.txt)".
  auto Before = [](int Number) { return Message(Number).section('|', 0, 0); };
  // The entry chosen here comes back as TypePosition() and is matched with the st constants, so
  // this order and those constants must change together.
  Window.SetTypes({Before(230), "Compressed Marrowlet Document (*.mvc)", Before(231), Before(233),
                   Before(234), Before(232), "PDF Files (*.pdf)",
                   "PalmOS Database Doc as plaintext (*.pdb)"});
  // The native format is offered first, so the suggested name takes its extension: "letter.rtf"
  // becomes "letter.mvd".
  Window.SetFileName(fs::path(FCurrentFileName).replace_extension(".mvd").string());
  // The window changes the password for the compressed position; a save that does not happen
  // keeps the document's.
  const std::string Password = FDocumentPassword;
  if (RunWindow(Window) != QDialog::Accepted || Window.ChosenFileName.empty()) {
    FDocumentPassword = Password;
    return false;
  }
  const std::string FileName = Window.ChosenFileName;
  const int Position = Window.TypePosition();
  if (Position == stPDF) {
    // An export to the chosen file: the document keeps its file, its password and its modified
    // state, and it was not stored (a save prompt answered this way keeps the document).
    FDocumentPassword = Password;
    Window.ChosenFileName = FileName;
    // ExportPdf takes no arguments; the chosen name stays in the window, and this flag is cleared
    // before the call.
    FAskPdfFileName = false;
    ExportPdf();
    return false;
  }
  SaveDocProps();
  if (!WriteDocument(FileName, Position)) {
    // The new password had to be in place during the write, because the compressed writer reads
    // FDocumentPassword. After a failure the document goes back to the old one.
    FDocumentPassword = Password;
    ReportSaveFailure(FileName);
    return false;
  }
  ShowModifiedState(false);
  // The document is told of its new file after the write succeeded, so a failed Save As does not
  // move it to a file that was not written.
  mvActionSave1DocumentFileChange(MarrowViewEdit1, false, Position, FileName);
  FSavedAsUnicodeText = Position == stTextW;
  return true;
}

// --- The compressed road -----------------------------------------------------------------

bool TForm1::MVAControlPanel1CustomFileOperation(int Operation, const std::string& FileName,
                                                 bool& Cancelled) {
  // False with Cancelled set means the user gave no password; false without it means a failure. A
  // failed save shows no message here, as its caller reports it, while open and insert show their
  // own.
  Cancelled = false;
  if (Operation == mvafoSave) {
    try {
      // The document goes to memory first. If the engine cannot write it, the method returns
      // before the target file is touched.
      TMemoryStream Document;
      if (!MarrowViewEdit1.SaveMVFToStream(Document, false))
        return false;
      // Writing left the position at the end; the container has to read from the start.
      Document.SetPosition(0);
      // A name whose extension is ".mvc" in any case is kept: it is the file being saved.
      const std::string Target = UpperExtension(FileName) == ".MVC"
                                     ? FileName
                                     : fs::path(FileName).replace_extension(".mvc").string();
      // The container is encoded with the document's current password, the one the Save window may
      // just have changed.
      TMCLFileStream Container(Target, 0xFFFF, FDocumentPassword, 3, 0);
      Container.LoadFromStream(Document);
      // Commit comes last, so an exception while the container is being filled skips it.
      Container.Commit();
      return true;
    } catch (const Exception& Error) {
      mvx::RecordFailureReason(Error.Message());
    } catch (const std::exception& Error) {
      mvx::RecordFailureReason(Error.what());
    }
    return false;
  }
  if (Operation != mvafoOpen && Operation != mvafoInsert)
    return false;

  std::string Password;
  // The prompt appears for protected files alone. With no AskPassword set, a protected file is
  // treated as if the user had cancelled.
  if (mvx::IsMCLFileProtected(FileName) && !(AskPassword && AskPassword(Password))) {
    SkinMessageBox(this, "You must enter a password to view this file.", Message(226),
                   QMessageBox::Ok);
    Cancelled = true;
    return false;
  }
  // The whole container is read before the document changes.
  TMemoryStream Document;
  bool Read = false;
  try {
    TFileStream File(FileName, fmOpenRead | fmShareDenyNone);
    mvx::UnpackDocumentContainer(File, Password, Document);
    Document.SetPosition(0);
    if (Operation == mvafoInsert) {
      // Inserting goes straight into the open document, without the trial read that opening makes.
      Read = MarrowViewEdit1.InsertMVFFromStream(Document);
    } else {
      // Read on its own first, so that a document that does not read leaves this one.
      Read = ReadsInScratchEditor(MarrowViewEdit1, [&](TMarrowViewEdit& Probe) {
        return Probe.LoadMVFFromStream(Document);
      });
      if (Read) {
        // The trial read has moved the position, so the stream is rewound for the real one.
        Document.SetPosition(0);
        // The old document is given up here, after the trial read succeeded and before the real
        // load.
        ResetDocument();
        Read = MarrowViewEdit1.LoadMVFFromStream(Document);
        MarrowViewEdit1.ClearUndo();
        MarrowViewEdit1.Format();
        // The modified mark is cleared last, after the load, the undo clearing and the formatting,
        // so the opened document starts out unmodified.
        MarrowViewEdit1.SetModified(false);
      }
    }
  } catch (const Exception& Error) {
    mvx::RecordFailureReason(Error.Message());
  } catch (const std::exception& Error) {
    mvx::RecordFailureReason(Error.what());
  }
  if (!Read) {
    // Every failed read ends in this one message, whether the container did not unpack or its
    // content did not load.
    SkinMessageBox(this, "Invalid password or this is not\n\ra Compressed Marrowlet Document.",
                   Message(226), QMessageBox::Ok);
    EditorHost().Widget().setFocus();
    return false;
  }
  // Opening takes over the file's password, and for an unprotected file that is the empty one, so
  // the previous document's password does not linger. Inserting keeps the open document's
  // password.
  if (Operation == mvafoOpen)
    FDocumentPassword = Password;
  return true;
}

// --- The Palm DOC road -------------------------------------------------------------------

bool TForm1::SavePalmDoc(const std::string& FileName) {
  // The text is gathered in memory before the file is created, so a failure here leaves no new
  // file behind.
  TMemoryStream Text;
  if (!MarrowViewEdit1.SaveTextToStream("", Text, 80, false, false))
    return false;
  const AnsiString Bytes(static_cast<const char*>(Text.Memory()), size_t(Text.Size()));
  // The gauge goes however the save ends.
  struct TGaugeShown {
    QProgressBar* Gauge;
    // The destructor also runs when an exception passes through on its way to WriteDocument's
    // handlers.
    ~TGaugeShown() { Gauge->hide(); }
  } Shown{bsSkinGauge1};
  // The value is reset before the gauge appears, so the last run's end position is not seen.
  bsSkinGauge1->setValue(0);
  bsSkinGauge1->show();
  // The book's title is the file name without its folder: "/home/docs/book.pdb" gives "book.pdb".
  std::unique_ptr<TDocFile> Book =
      TDocFile::CreateNew(FileName, true, fs::path(FileName).filename().string());
  Book->SaveText(Bytes, [this](int Percent) { ShowGaugeProgress(Percent); });
  return true;
}

// --- What the writers ask ----------------------------------------------------------------

void TForm1::MarrowViewEdit1SaveComponentToFile(const std::string&, IMVControl& Control,
                                                TMVSaveFormat SaveFormat, std::string& OutStr) {
  if (SaveFormat == mvsfMVF)
    return;
  // For a control that is no form control Form is null, and a dynamic_cast of null gives null, so
  // the four pointers below are null as well.
  auto* Item = dynamic_cast<TMVFormControl*>(&Control);
  TFormControl* Form = Item != nullptr ? &Item->Control() : nullptr;
  auto* Edit = dynamic_cast<TEdit*>(Form);
  auto* Memo = dynamic_cast<TMemo*>(Form);
  auto* Check = dynamic_cast<TcxCheckBox*>(Form);
  auto* Combo = dynamic_cast<TComboBox*>(Form);
  if (SaveFormat == mvsfHTML) {
    if (Edit != nullptr) {
      // The counters are raised before use, so names start at "textfield1" and no two fields share
      // one. Each kind of control has a counter of its own.
      OutStr = "<INPUT type=\"text\" name=\"textfield" + std::to_string(++FTextFieldCount) +
               "\" value=\"" + EscapeHTML(Edit->Text()) + "\">";
    } else if (Memo != nullptr) {
      // The area is as wide as the memo's longest line, counted in UTF-16 units: lines of 12 and
      // 30 give cols="30". A memo without lines gets 60.
      size_t Columns = 0;
      for (const WideString& Line : Memo->Lines()->Lines)
        Columns = std::max(Columns, Line.size());
      if (Memo->Lines()->Lines.empty())
        Columns = 60;
      OutStr = "<textarea name=\"textbox" + std::to_string(++FMemoCount) + "\" cols=\"" +
               std::to_string(Columns) + "\" rows=\"1\" wrap=\"VIRTUAL\">" +
               EscapeHTML(Memo->Text()) + "</textarea>";
    } else if (Check != nullptr) {
      OutStr = "<input type=\"checkbox\" name=\"checkbox" + std::to_string(++FCheckBoxCount) +
               (Check->Checked() ? "\" value=\"checkbox\" checked>" : "\" value=\"checkbox\">");
    } else if (Combo != nullptr) {
      OutStr = "<select name=\"select" + std::to_string(++FComboBoxCount) + "\">";
      for (const WideString& Line : Combo->Items()->Lines)
        OutStr += "\r\n<option>" + EscapeHTML(Line) + "</option>";
      OutStr += "\r\n</select>";
    }
    // Controls of other kinds leave OutStr as it came.
    return;
  }
  // Text and RTF: the control's state in parentheses.
  WideString Shown;
  // At most one of the four pointers is set. Another form control shows its class name, and a
  // control that is none shows "Control".
  if (Check != nullptr)
    Shown = Check->Checked() ? u"True" : u"False";
  else if (Edit != nullptr)
    Shown = Edit->Text();
  else if (Combo != nullptr)
    Shown = Combo->Text();
  else if (Memo != nullptr)
    Shown = Memo->Text();
  else if (Form != nullptr)
    Shown = Utf8ToWide(Form->ClassName());
  else
    Shown = u"Control";
  // RTF can carry any character by escapes, so "a{b" gives " (a\{b)". Plain text has to fit the
  // document's code page.
  if (SaveFormat == mvsfRTF)
    OutStr = " (" + EscapeRTF(Shown) + ")";
  else
    OutStr = " (" + WideToAnsi(MVStyle1.DefCodePage(), Shown) + ")";
}

void TForm1::MarrowViewEdit1SaveRTFExtra(TMVRTFSaveArea Area, std::string& RTFCode) {
  // Page geometry belongs to the document area alone; for other areas RTFCode is left unchanged.
  if (Area != mv_rtfs_Doc)
    return;
  const TMVPrint& P = Print();
  const int Left = Twips(P.LeftMarginMM), Top = Twips(P.TopMarginMM),
            Right = Twips(P.RightMarginMM), Bottom = Twips(P.BottomMarginMM);
  // The paper holds the margins and the editor's narrowest text, 15 twips a pixel; an editor
  // that sets no narrowest text (0) gives the printer's paper.
  const int TextWidth = int(MarrowViewEdit1.MinTextWidth());
  // 15 twips a pixel is 1440 / 96. With side margins of 1134 twips each and a narrowest text of
  // 600 pixels, the paper is 2268 + 9000 = 11268 twips wide.
  int Paper = Left + Right + 15 * std::max(0, TextWidth);
  if (TextWidth <= 0) {
    const TDeviceCaps Caps = FOptions.Printer->DeviceCaps();
    // A printer that gives no physical width is measured by its plain width. 4960 dots at 600 an
    // inch make 11904 twips. Without usable figures the paper stays as wide as the two margins.
    const int Width = Caps.PhysicalWidth > 0 ? Caps.PhysicalWidth : Caps.Width;
    if (Width > 0 && Caps.PixelsPerInchX > 0)
      Paper = std::max(Paper, int(std::lround(Width * 1440.0 / Caps.PixelsPerInchX)));
  }
  // The fixed text takes 31 characters and five numbers at most 11 each, 86 in all, so the buffer
  // holds the longest result.
  char Code[160];
  std::snprintf(Code, sizeof Code, "\\paperw%d\\margl%d\\margt%d\\margr%d\\margb%d", Paper, Left,
                Top, Right, Bottom);
  RTFCode = Code;
}

}  // namespace mvx::app
