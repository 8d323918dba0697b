// The main window's hyperlinks: following a link the user clicks, the link under the mouse in
// the status bar, the link styles, and turning written addresses into links and links back into
// text.
//
// A link's target comes from the document, so following it never runs anything: documents of
// the types the Open road reads open in this window, programs and scripts are refused, any
// other file opens with the desktop's program only after the user agreed, and only web and
// mail addresses go to the desktop's handler.
#include "app/MainWindow.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeDatabase>
#include <QPixmap>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

#include <variant>

#include "app/actions/StyleConversions.h"
#include "app/ui/Languages.h"
#include "app/ui/MessageBox.h"
#include "engine/edit/UrlDetection.h"
#include "engine/model/FontInfo.h"
#include "engine/model/MVMemoryStream.h"
#include "platform/Color.h"
#include "platform/controls/QtHost.h"

namespace mvx::app {

namespace {

QString Message(int Number) {
  return TLanguageTables::Instance().S(Number);
}

// The types the Open road reads (the Open window's "Standard Formats", PDF and Palm books).
bool IsOpenRoadDocument(const QFileInfo& File) {
  static const char* const Suffixes[] = {"mvd", "mvc",  "rtf",  "txt", "bat", "ini", "pas",
                                         "inf", "xml",  "xls",  "pdb", "prc", "cpp", "csv",
                                         "tab", "htm",  "html", "odt", "odm", "ott", "sxw",
                                         "stw", "docx", "dotx", "wpd", "wpt", "pdf", "dpk"};
  const QString Suffix = File.suffix().toLower();
  for (const char* Known : Suffixes)
    if (Suffix == QLatin1String(Known))
      return true;
  return false;
}

// A file the desktop would run rather than show: one with the execute bit, a desktop entry, or
// one whose content or name makes it a program or a script.
bool IsExecutableFile(const QFileInfo& File) {
  if (!File.isFile())
    return false;
  if (File.isExecutable() || File.suffix().compare("desktop", Qt::CaseInsensitive) == 0)
    return true;
  const QMimeType Type = QMimeDatabase().mimeTypeForFile(File);
  // Scripts of every language the desktop runs inherit application/x-executable.
  static const char* const Programs[] = {"application/x-executable",
                                         "application/x-sharedlib",
                                         "application/x-pie-executable",
                                         "application/x-shellscript",
                                         "application/x-desktop",
                                         "application/x-ms-dos-executable",
                                         "application/x-msdownload",
                                         "application/x-msi",
                                         "application/vnd.microsoft.portable-executable",
                                         "application/x-java-archive",
                                         "application/java-archive",
                                         "application/x-java-jnlp-file",
                                         "text/vbscript"};
  for (const char* Program : Programs)
    if (Type.inherits(QLatin1String(Program)))
      return true;
  return false;
}

// "name:" at the start: letters, then letters, digits, "+", "-" or ".".
bool HasScheme(const QString& Target) {
  const qsizetype Colon = Target.indexOf(':');
  if (Colon < 1 || !Target[0].isLetter() || Target[0].unicode() > 127)
    return false;
  for (qsizetype I = 1; I < Colon; ++I) {
    const QChar C = Target[I];
    if (C.unicode() > 127 || !(C.isLetterOrNumber() || C == '+' || C == '-' || C == '.'))
      return false;
  }
  return true;
}

}  // namespace

// --- Tags and styles -------------------------------------------------------------------------

std::string TForm1::TagToText(const TMVTag& Tag) const {
  // With string tags an item without a tag keeps the number 0: no target.
  if (const auto* Text = std::get_if<std::string>(&Tag))
    return *Text;
  if (MarrowViewEdit1.Options().Contains(mvoTagsArePChars))
    return std::string();
  return std::to_string(std::get<int32_t>(Tag));
}

void TForm1::GetLinkTextStyle(int StyleNo, int& NewStyleNo, bool ToHypertext) {
  if (StyleNo < 0 || StyleNo >= MVStyle1.TextStyles().Count())
    return;
  NewStyleNo = TextStyleLike(MVStyle1, StyleNo, [ToHypertext](TFontInfo& Font) {
    Font.SetJump(ToHypertext);
    TFontStyles Styles = Font.Style();
    if (ToHypertext) {
      Styles.Include(fsUnderline);
      Font.SetColor(clBlue);
      Font.SetJumpCursor(crJump);
    } else {
      Styles.Exclude(fsUnderline);
      Font.SetColor(clWindowText);
    }
    Font.SetStyle(Styles);
  });
}

// --- Following links -------------------------------------------------------------------------

void TForm1::MarrowViewEdit1Jump(int Id) {
  TCustomMVFormattedData* Data = nullptr;
  int32_t ItemNo = -1;
  MarrowViewEdit1.GetJumpLocation(Id, Data, ItemNo);
  if (Data == nullptr || ItemNo < 0)
    return;
  // The click is still being handled by the editor; opening a document replaces the items it
  // works on, so the link is followed once it has finished.
  const std::string Target = TagToText(Data->GetItemTag(ItemNo));
  QTimer::singleShot(0, this, [this, Target] { FollowLinkTarget(Target); });
}

void TForm1::MarrowViewEdit1MVMouseMove(int Id) {
  if (Id < 0) {
    if (!InfoPanel->text().isEmpty()) {
      InfoPanel->clear();
      // The panel's glyph comes back.
      const QVariant Glyph = InfoPanel->property("LinkSavedGlyph");
      if (Glyph.isValid())
        InfoPanel->setPixmap(Glyph.value<QPixmap>());
    }
    return;
  }
  TCustomMVFormattedData* Data = nullptr;
  int32_t ItemNo = -1;
  MarrowViewEdit1.GetJumpLocation(Id, Data, ItemNo);
  if (Data == nullptr || ItemNo < 0)
    return;
  const QString Target = QString::fromStdString(TagToText(Data->GetItemTag(ItemNo)));
  if (InfoPanel->text().isEmpty())
    InfoPanel->setProperty("LinkSavedGlyph", InfoPanel->pixmap());
  InfoPanel->setText(Target.startsWith('#') ? "Bookmark: " + Target : Target);
}

void TForm1::FollowLinkTarget(const std::string& TargetText) {
  const QString Target = QString::fromStdString(TargetText).trimmed();
  if (Target.isEmpty())
    return;
  if (Target.startsWith('#')) {
    // The rest of the target's own bytes names the bookmark (names are in the document's code
    // page); a name the document does not hold goes nowhere.
    GoToBookmark(MarrowViewEdit1, TargetText.substr(TargetText.find('#') + 1));
    return;
  }
  // Files: a "file:" URL or a path, a relative one against the document's folder (a document
  // without a file has no folder to resolve against).
  QString Path = Target;
  const bool FileUrl = Target.startsWith("file:", Qt::CaseInsensitive);
  if (FileUrl)
    Path = QUrl(Target).toLocalFile();
  if (!Path.isEmpty() && QDir::isRelativePath(Path)) {
    const QFileInfo Document(QString::fromStdString(FDocumentPath));
    Path = Document.isAbsolute() || Document.exists() ? Document.absoluteDir().filePath(Path)
                                                      : QString();
  }
  if (!Path.isEmpty() && QFileInfo::exists(Path)) {
    FollowLinkToFile(Path.toStdString());
    return;
  }
  if (FileUrl) {
    statusBar()->showMessage("The linked file does not exist: " + Target);
    return;
  }
  // Addresses: "www." is a web address, a bare mail address gets "mailto:".
  QString Address = Target;
  if (Address.startsWith("www.", Qt::CaseInsensitive))
    Address = "http://" + Address;
  else if (!HasScheme(Address) && IsEMailLikeW(Address.toStdU16String()))
    Address = "mailto:" + Address;
  const QUrl Url(Address, QUrl::StrictMode);
  const QString Scheme = Url.scheme().toLower();
  if (Url.isValid() &&
      (Scheme == "http" || Scheme == "https" || Scheme == "ftp" || Scheme == "mailto")) {
    QDesktopServices::openUrl(Url);
    return;
  }
  statusBar()->showMessage(
      "The link is not followed: only web and mail addresses open outside the program: " + Target);
}

void TForm1::FollowLinkToFile(const std::string& PathText) {
  const QFileInfo File(QString::fromStdString(PathText));
  const QString Path = File.absoluteFilePath();
  if (File.isFile() && IsOpenRoadDocument(File)) {
    FFileToOpen = Path.toStdString();
    FShowOpenWindow = false;
    Open1Click();
    return;
  }
  if (IsExecutableFile(File)) {
    SkinMessageBox(
        this,
        "The link leads to a program or a script, which is not run from a document:\n\n" + Path,
        Message(226), QMessageBox::Ok, QMessageBox::Warning);
    return;
  }
  if (SkinMessageBox(this, "Open the linked file with the desktop's program for it?\n\n" + Path,
                     Message(223), QMessageBox::Yes | QMessageBox::No,
                     QMessageBox::Question) != QMessageBox::Yes)
    return;
  QDesktopServices::openUrl(QUrl::fromLocalFile(Path));
}

// --- Scanning and removing -------------------------------------------------------------------

void TForm1::ScanforHyperlinks1Click() {
  ChangeHyperlinks(true);
}

void TForm1::RemoveHyperlinks1Click() {
  if (SkinMessageBox(this, "Are you sure you want to remove hyperlinks?", Message(223),
                     QMessageBox::Yes | QMessageBox::Cancel,
                     QMessageBox::Question) != QMessageBox::Yes)
    return;
  ChangeHyperlinks(false);
}

void TForm1::Remove1Click() {
  RemoveHyperlinks1->setText(MarrowViewEdit1.SelectionExists() ? "Hyperlinks (Selection)"
                                                               : "Hyperlinks");
}

void TForm1::ChangeHyperlinks(bool Detect) {
  const TURLStyleCallback Styles = [this](int32_t StyleNo, int32_t& NewStyleNo, bool ToHypertext) {
    int Style = NewStyleNo;
    GetLinkTextStyle(StyleNo, Style, ToHypertext);
    NewStyleNo = Style;
  };
  // A read-only document keeps its text as it is (the refusal beeps).
  if (!MarrowViewEdit1.CanChange())
    return;
  auto Change = [&](TMVEditMVData& Data) {
    return Detect ? mvx::DetectURLsWithUndo(Data, true, Styles)
                  : mvx::RemoveURLsWithUndo(Data, true, Styles);
  };
  if (MarrowViewEdit1.SelectionExists()) {
    // The selection is changed in a viewer of its own and put back in its place; it is replaced
    // only when both the copy and the change succeeded.
    auto Refuse = [this](const char* Reason) {
      SkinMessageBox(this, QString("The hyperlinks of the selection were not changed: ") + Reason,
                     Message(226), QMessageBox::Ok);
    };
    TMVMemoryStream Selection;
    if (!MarrowViewEdit1.SaveMVFToStream(Selection, true))
      return Refuse("the selection could not be copied.");
    TMarrowViewEdit Hidden;
    Hidden.SetStyle(&MVStyle1);
    Hidden.SetOptions(MarrowViewEdit1.Options());
    Hidden.SetMVFOptions(MarrowViewEdit1.MVFOptions());
    Hidden.SetMVFTextStylesReadMode(mvf_sIgnore);
    Hidden.SetMVFParaStylesReadMode(mvf_sIgnore);
    Hidden.SetDelimiters(MarrowViewEdit1.Delimiters());
    Selection.SetPosition(0);
    if (!Hidden.LoadMVFFromStream(Selection))
      return Refuse("the copy of the selection could not be read.");
    bool Changed = false;
    try {
      Changed = Change(Hidden.EditData());
    } catch (const Exception& E) {
      return Refuse(E.Message().c_str());
    }
    if (!Changed)
      return;
    TMVMemoryStream Result;
    if (!Hidden.SaveMVFToStream(Result, false))
      return Refuse("the changed selection could not be copied back.");
    Result.SetPosition(0);
    if (!MarrowViewEdit1.InsertMVFFromStream(Result))
      return Refuse("the document refused the change.");
  } else {
    // The whole document: this change is not undone, so the undo list goes.
    if (!Change(MarrowViewEdit1.EditData()))
      return;
    MarrowViewEdit1.ClearUndo();
    MarrowViewEdit1.Format();
  }
  ShowModifiedState(true);
  MarrowViewEdit1Change();
}

}  // namespace mvx::app
