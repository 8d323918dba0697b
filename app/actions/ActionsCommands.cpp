// The commands of the actions resource that reach files, printers and dialogs.
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "app/actions/ActionsResource.h"
#include "app/shell/FileNames.h"
#include "app/actions/StyleConversions.h"
#include "app/ui/Languages.h"
#include "app/ui/MessageBox.h"
#include "engine/edit/MarrowViewEdit.h"
#include "engine/layout/PrintComponent.h"
#include "engine/layout/PrintPreview.h"
#include "engine/model/FontInfo.h"
#include "engine/model/ItemInfo.h"
#include "engine/model/MVStyle.h"
#include "engine/tables/TableItem.h"
#include "platform/Exception.h"
#include "platform/FailureReason.h"
#include "platform/Stream.h"
#include "platform/StringList.h"
#include "platform/controls/QtHost.h"
#include "platform/graphics/Font.h"
#include "platform/pictures/GraphicFactory.h"
#include "platform/printing/Printer.h"

namespace mvx::app {

namespace {

namespace fs = std::filesystem;

// Message Number of the language (the English one where the language has none).
QString Message(int Number) {
  return TLanguageTables::Instance().S(Number);
}

QSpinBox* AddSpin(QFormLayout& Form, const char* Name, const QString& Label, int Min, int Max,
                  int Value) {
  auto* Spin = new QSpinBox;
  Spin->setObjectName(Name);
  // The range goes in before the value: a new spin box holds 0 to 99, so a value of 150 set first
  // would be cut to 99.
  Spin->setRange(Min, Max);
  Spin->setValue(Value);
  // The box is made without a parent; adding the row puts it under the form's dialog, which
  // deletes it.
  Form.addRow(Label, Spin);
  return Spin;
}

QLineEdit* AddEdit(QFormLayout& Form, const char* Name, const QString& Label,
                   const QString& Value) {
  auto* Edit = new QLineEdit(Value);
  Edit->setObjectName(Name);
  Form.addRow(Label, Edit);
  return Edit;
}

// A dialog of a form and OK and Cancel buttons.
struct TFormDialog {
  // Builds the dialog around Form, which is still empty here; callers add their rows afterwards
  // and then call Run. The outer layout takes ownership of Form.
  TFormDialog(QWidget* Parent, const char* Name, const QString& Title) : Dialog(Parent) {
    Dialog.setObjectName(Name);
    Dialog.setWindowTitle(Title);
    auto* Layout = new QVBoxLayout(&Dialog);
    Layout->addLayout(Form);
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    Layout->addWidget(Buttons);
    QObject::connect(Buttons, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
    QObject::connect(Buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
  }
  // Accepting or rejecting just hides the dialog, so the fields can still be read after Run for as
  // long as this object lives.
  bool Run() { return Dialog.exec() == QDialog::Accepted; }
  QDialog Dialog;
  QFormLayout* Form = new QFormLayout;
};

}  // namespace

// Runs Read on a throwaway editor that has copies of Editor's styles, read modes and options, so
// the file is read under the same settings while Editor stays as it is. An exception from Read
// becomes a recorded failure reason and the result false; callers clear the old reason beforehand.
bool ReadsInScratchEditor(const TMarrowViewEdit& Editor,
                          const std::function<bool(TMarrowViewEdit& Probe)>& Read) {
  TMVStyle Sheet;
  if (const TMVStyle* Own = Editor.Style()) {
    Sheet.SetTextStyles(Own->TextStyles());
    Sheet.SetParaStyles(Own->ParaStyles());
    Sheet.SetListStyles(Own->ListStyles());
  }
  // Declared after Sheet, so it is destroyed first and its style sheet outlives it.
  TMarrowViewEdit Probe;
  Probe.SetStyle(&Sheet);
  Probe.SetMVFTextStylesReadMode(Editor.MVFTextStylesReadMode());
  Probe.SetMVFParaStylesReadMode(Editor.MVFParaStylesReadMode());
  Probe.SetOptions(Editor.Options());
  Probe.SetMVFOptions(Editor.MVFOptions());
  Probe.SetRTFOptions(Editor.RTFOptions());
  try {
    return Read(Probe);
  } catch (const Exception& Error) {
    mvx::RecordFailureReason(Error.Message());
  } catch (const std::exception& Error) {
    mvx::RecordFailureReason(Error.what());
  }
  return false;
}

// --- Reports ---

void TmvActionsResource::ReportFileError(const std::string& FileName, const std::string& Reason,
                                         bool Saving) {
  // The error stream gets the line in either case; a set OnFileError then takes the place of the
  // message box, which would wait for a click.
  std::cerr << "mvx: " << FileName << ": " << Reason << "\n";
  if (OnFileError) {
    OnFileError(FileName, Reason, Saving);
    return;
  }
  const QString Text = (Saving ? Message(229) : Message(227)) + "\n\n" +
                       QString::fromStdString(FileName) + ":\n" + QString::fromStdString(Reason);
  SkinMessageBox(FDialogParent, Text, Message(226), QMessageBox::Ok);
}

// Passes on FFileFormat and FFileName as they stand, so callers must set both before calling.
void TmvActionsResource::FireFileChange(bool IsNew) {
  if (OnDocumentFileChange && FEditor != nullptr)
    OnDocumentFileChange(*FEditor, IsNew, FFileFormat, FFileName);
}

QString TmvActionsResource::WithCustomFilter(const QString& Filter) const {
  // The custom filter is offered just when a handler for such files is set. Qt separates filters
  // with ";;", so "A (*.a)" and "B (*.b)" become "A (*.a);;B (*.b)".
  return CustomFileOperation && !CustomFilter.isEmpty() ? Filter + ";;" + CustomFilter : Filter;
}

bool TmvActionsResource::AskName(const QString& Filter, bool Save, std::string& FileName) {
  QString Chosen;
  // No callback, a refusal and an empty name all count as cancelled, and FileName then keeps its
  // old value.
  if (!AskFileName || !AskFileName(Filter, Save, Chosen) || Chosen.isEmpty())
    return false;
  FileName = Chosen.toStdString();
  return true;
}

bool TmvActionsResource::FileDialog(const QString& Filter, bool Save, QString& FileName) {
  const QString Folder = QString::fromStdString(FStartFolder);
  // The titles come from menu messages, so the mnemonic mark and the dots are taken out.
  FileName = Save ? QFileDialog::getSaveFileName(
                        FDialogParent, Message(24).remove('&').remove("..."), Folder, Filter)
                  : QFileDialog::getOpenFileName(
                        FDialogParent, Message(20).remove('&').remove("..."), Folder, Filter);
  return !FileName.isEmpty();
}

// --- File commands ---

bool TmvActionsResource::New() {
  if (FEditor == nullptr)
    return false;
  TMarrowViewEdit& E = *FEditor;
  E.Clear();
  E.DocProperties().Clear();
  // Comes after the clearing, so that no undo step can lead back into the previous document.
  E.ClearUndo();
  E.Format();
  E.SetModified(false);
  FFileName.clear();
  FFileFormat = mvffNative;
  FireFileChange(true);
  return true;
}

bool TmvActionsResource::Open(const std::string& FileName) {
  if (FEditor == nullptr)
    return false;
  TMarrowViewEdit& E = *FEditor;
  const std::string Ext = LowerExtension(FileName);
  // Without a handler an .mvc file falls through to the refusal below, like any other unknown
  // extension.
  if (Ext == ".mvc" && CustomFileOperation) {
    // The operation reports its own failures and keeps the document then.
    bool Cancelled = false;
    // Operation 0 reads a file into the editor; SaveAs passes 1 to write one.
    if (!CustomFileOperation(0, FileName, Cancelled))
      return false;
    E.ClearUndo();
    E.SetModified(false);
    FFileName = fs::absolute(FileName).string();
    FFileFormat = mvffCustom;
    FireFileChange(false);
    return true;
  }
  if (Ext != ".mvd" && Ext != ".rtf") {
    ReportFileError(FileName, "this kind of file cannot be opened (only .mvd and .rtf)", false);
    return false;
  }
  const bool Native = Ext == ".mvd";
  // The file is read into a document of its own first; only a document that read replaces
  // this one, so a file that cannot be read leaves the document, its file and its modified
  // state as they were.
  mvx::ClearFailureReason();
  // Carries the document from the scratch editor to the real one in the native format. An RTF file
  // is thus converted once in the scratch editor, and the load below is the same for both kinds.
  TMemoryStream Document;
  const bool Read = ReadsInScratchEditor(E, [&](TMarrowViewEdit& Probe) {
    if (!(Native ? Probe.LoadMVF(FileName) : Probe.LoadRTF(FileName)))
      return false;
    return Probe.SaveMVFToStream(Document, false);
  });
  if (!Read) {
    ReportFileError(FileName, mvx::FailureReasonOr("the file cannot be read"), false);
    return false;
  }
  E.Clear();
  E.DocProperties().Clear();
  // Writing left the position at the end of the stream; the load has to start at the beginning.
  Document.SetPosition(0);
  bool Loaded = false;
  // This second load can fail too, and by now the old document has been cleared, so the failure is
  // caught here and handled below instead of leaving a half-read document.
  try {
    Loaded = E.LoadMVFFromStream(Document);
  } catch (const Exception& Error) {
    mvx::RecordFailureReason(Error.Message());
  } catch (const std::exception& Error) {
    mvx::RecordFailureReason(Error.what());
  }
  if (!Loaded) {
    // The old document is gone: an empty new one without a file takes its place, so that no
    // save writes it over either file.
    E.Clear();
    E.DocProperties().Clear();
    FFileName.clear();
    FFileFormat = mvffNative;
  }
  // Runs for both outcomes: the loaded document and the empty substitute each start laid out,
  // scrolled to the top, unmodified and without undo steps.
  E.ClearUndo();
  E.Format();
  E.ScrollTo(0);
  E.SetModified(false);
  if (!Loaded) {
    ReportFileError(FileName, mvx::FailureReasonOr("the file cannot be read"), false);
    // Listeners hear of a new document without a name, which is what the editor now holds.
    FireFileChange(true);
    return false;
  }
  // The format of the file on disk is kept, not that of the stream. A document from an .rtf file
  // is therefore marked mvffRTF, and Save asks for a new name instead of writing native data into
  // it.
  AdoptFile(FileName, Native ? mvffNative : mvffRTF);
  return true;
}

void TmvActionsResource::AdoptFile(const std::string& FileName, int FileFormat) {
  // The absolute path keeps a later Save on the same file even if the program's current folder
  // changes in between.
  FFileName = fs::absolute(FileName).string();
  FFileFormat = FileFormat;
  FireFileChange(false);
}

bool TmvActionsResource::Save() {
  if (FEditor == nullptr)
    return false;
  // Writing in place needs both a name and the native format. New, RTF and custom documents go
  // through SaveAs, which asks for a name.
  if (FFileName.empty() || FFileFormat != mvffNative)
    return SaveAs();
  return SaveTo(FFileName);
}

bool TmvActionsResource::SaveAs() {
  if (FEditor == nullptr)
    return false;
  std::string Name;
  if (!AskName(WithCustomFilter(QStringLiteral("Marrowlet Documents (*.mvd)")), true, Name))
    return false;
  const std::string Ext = LowerExtension(Name);
  if (Ext == ".mvc" && CustomFileOperation) {
    bool Cancelled = false;
    // Clears reasons left by earlier operations, so the report below can't show an unrelated one.
    mvx::ClearFailureReason();
    if (!CustomFileOperation(1, Name, Cancelled)) {
      ReportFileError(Name, mvx::FailureReasonOr("the file cannot be written"), true);
      return false;
    }
    FEditor->SetModified(false);
    FFileName = fs::absolute(Name).string();
    FFileFormat = mvffCustom;
    FireFileChange(false);
    return true;
  }
  // A name without an extension gets one: "letter" becomes "letter.mvd". A different extension, as
  // in "letter.rtf", is refused rather than replaced.
  if (Ext.empty())
    Name += ".mvd";
  else if (Ext != ".mvd") {
    ReportFileError(Name, "documents are saved as .mvd files only", true);
    return false;
  }
  return SaveTo(Name);
}

// Writes the document to a temporary file and renames that over the target, so a failed write
// leaves the existing file as it was. The editor's modified flag and file name change after the
// rename has succeeded, and not before.
bool TmvActionsResource::SaveTo(const std::string& FileName) {
  if (FEditor == nullptr)
    return false;
  const fs::path Target = fs::absolute(FileName);
  // The temporary file lies in the target's own folder, since a rename can't cross file systems.
  // For "/docs/a.mvd" the pattern is "/docs/.a.mvd.XXXXXX".
  const std::string Pattern =
      (Target.parent_path() / ("." + Target.filename().string() + ".XXXXXX")).string();
  // mkstemp replaces the six X characters in place, so it needs a writable buffer with a closing
  // null.
  std::vector<char> Temp(Pattern.begin(), Pattern.end());
  Temp.push_back('\0');
  const int Fd = mkstemp(Temp.data());
  if (Fd < 0) {
    ReportFileError(Target.string(), std::strerror(errno), true);
    return false;
  }
  // The new file gets the old one's permissions, or those a new file would have.
  struct stat Old {};
  mode_t Mode = 0;
  // The mask drops the file type bits from st_mode: 0100644 becomes 0644.
  if (stat(Target.c_str(), &Old) == 0)
    Mode = Old.st_mode & 07777;
  else {
    // The process's mask can be read only by setting it, so it is put back at once. With a mask of
    // 022 a new file gets 0666 & ~022 = 0644.
    const mode_t Mask = umask(0);
    umask(Mask);
    Mode = 0666 & ~Mask;
  }
  // mkstemp creates the file readable and writable by its owner alone; without this line the
  // rename would leave the document with those permissions.
  fchmod(Fd, Mode);
  // The descriptor has done its work: SaveMVF writes by name, not through it.
  close(Fd);
  const std::string TempName(Temp.data());
  mvx::ClearFailureReason();
  bool Saved = false;
  try {
    Saved = FEditor->SaveMVF(TempName, false);
  } catch (const Exception& Error) {
    mvx::RecordFailureReason(Error.Message());
  }
  std::error_code Failure;
  if (Saved) {
    // On the disk before it takes the document's name.
    const int Written = open(TempName.c_str(), O_RDONLY);
    if (Written >= 0) {
      fsync(Written);
      close(Written);
    }
    // Replaces an existing target in one step, so other programs see either the old file or the
    // complete new one under that name.
    fs::rename(TempName, Target, Failure);
    if (Failure) {
      mvx::RecordFailureReason(Failure.message());
      Saved = false;
    }
  }
  if (!Saved) {
    // Covers a failed write as well as a failed rename; no temporary file should stay behind in
    // the user's folder. Failure is reused just to keep remove from throwing, as the reason is
    // already recorded.
    fs::remove(TempName, Failure);
    ReportFileError(Target.string(), mvx::FailureReasonOr("the file cannot be written"), true);
    return false;
  }
  FEditor->SetModified(false);
  FFileName = Target.string();
  FFileFormat = mvffNative;
  FireFileChange(false);
  return true;
}

// --- Printing ---

namespace {

// The margins and the source must be set before FormatPages, which divides the document into
// pages. The source is the editor's own data, not a copy, which is why callers hold a
// TEditorRelayout.
void SetUpPrint(TMVPrint& Print, const TmvPageMargins& Margins, TMarrowViewEdit& Editor) {
  Print.LeftMarginMM = Margins.Left;
  Print.TopMarginMM = Margins.Top;
  Print.RightMarginMM = Margins.Right;
  Print.BottomMarginMM = Margins.Bottom;
  Print.AssignSource(Editor.EditData());
  Print.FormatPages();
}

// The editor lays its items out for itself again once a printer's layout of them has served.
struct TEditorRelayout {
  TMarrowViewEdit& Editor;
  // As a destructor it runs on every way out of the caller, early returns and exceptions included.
  ~TEditorRelayout() {
    Editor.Format();
    Editor.Invalidate();
  }
};

}  // namespace

// Returns the number of pages in the document, or 0 when there is no editor, the dialog is
// cancelled, there are no pages or printing fails.
int TmvActionsResource::PrintDocument(bool ShowDialog) {
  if (FEditor == nullptr)
    return 0;
  TPrinter& Device = Printer();
  // The dialog needs Qt's printer object. A Device of another class has none, so printing goes on
  // without asking.
  if (ShowDialog)
    if (auto* System = dynamic_cast<TMVQtPrinter*>(&Device)) {
      QPrintDialog Dialog(&System->QtPrinter(), FDialogParent);
      if (Dialog.exec() != QDialog::Accepted)
        return 0;
    }
  TMVPrint Print(Device);
  // Made before SetUpPrint, so the editor is laid out again even when the document turns out to
  // have no pages.
  TEditorRelayout Relayout{*FEditor};
  SetUpPrint(Print, FMargins, *FEditor);
  const int Pages = Print.GetPagesCount();
  if (Pages == 0)
    return 0;
  // The set job title comes first, then the file's bare name, so "/docs/letter.mvd" prints as
  // "letter.mvd"; a document without a file is "Untitled".
  const std::string Title = !FJobTitle.empty()  ? FJobTitle
                            : FFileName.empty() ? std::string("Untitled")
                                                : fs::path(FFileName).filename().string();
  try {
    Print.Print(Title, Device.Copies(), Device.Collate());
  } catch (const Exception& Error) {
    ReportFileError(Title, Error.Message(), false);
    return 0;
  }
  return Pages;
}

bool TmvActionsResource::PrintPreviewDialog() {
  QDialog Dialog(FDialogParent);
  Dialog.setObjectName("PrintPreviewDialog");
  Dialog.setWindowTitle(Message(554));
  TMVPrint Print(Printer());
  // Restores the editor's layout when the function ends, so the preview can use the printer's
  // layout for as long as the dialog is open.
  TEditorRelayout Relayout{*FEditor};
  SetUpPrint(Print, FMargins, *FEditor);
  TMVPrintPreview Preview;
  auto* Layout = new QVBoxLayout(&Dialog);
  auto Host = std::make_unique<TQtControlHost>(Preview, &Dialog);
  Host->Widget().setObjectName("PrintPreview");
  Layout->addWidget(&Host->Widget(), 1);
  // The pages are already formatted here, so the preview has them to show when it is given the
  // print object.
  Preview.SetMVPrint(&Print);
  Preview.SetZoomMode(mvzmFullPage);
  auto* Buttons = new QHBoxLayout;
  auto* Previous = new QPushButton("<");
  auto* Next = new QPushButton(">");
  auto* PrintButton = new QPushButton(Message(30).remove('&').remove('.'));
  auto* Close = new QPushButton(Message(210));
  Previous->setObjectName("PreviousPage");
  Next->setObjectName("NextPage");
  PrintButton->setObjectName("PrintButton");
  Close->setObjectName("CloseButton");
  for (QPushButton* Button : {Previous, Next, PrintButton, Close})
    Buttons->addWidget(Button);
  Layout->addLayout(Buttons);
  QObject::connect(Previous, &QPushButton::clicked, &Dialog, [&] { Preview.GoToPrevPage(); });
  QObject::connect(Next, &QPushButton::clicked, &Dialog, [&] { Preview.GoToNextPage(); });
  bool Printed = false;
  QObject::connect(PrintButton, &QPushButton::clicked, &Dialog, [&] {
    // PrintDocument makes its own print object and lays the editor out again when it ends. The
    // preview closes straight after, whether or not the user went through with the printing.
    Printed = PrintDocument(true) > 0;
    Dialog.accept();
  });
  QObject::connect(Close, &QPushButton::clicked, &Dialog, &QDialog::reject);
  Dialog.resize(600, 720);
  Dialog.exec();
  // The host goes first, while the preview, the print object and the dialog it refers to still
  // exist.
  Host.reset();
  // Looking at the pages is enough for true: closing the dialog without printing still returns it
  // if the document has pages.
  return Printed || Print.GetPagesCount() > 0;
}

bool TmvActionsResource::PageSetupDialog() {
  TFormDialog D(FDialogParent, "PageSetupDialog", Message(701).remove('&').remove("..."));
  QSpinBox* Left = AddSpin(*D.Form, "LeftMargin", Message(599), 0, 200, FMargins.Left);
  QSpinBox* Top = AddSpin(*D.Form, "TopMargin", Message(600), 0, 200, FMargins.Top);
  QSpinBox* Right = AddSpin(*D.Form, "RightMargin", Message(601), 0, 200, FMargins.Right);
  QSpinBox* Bottom = AddSpin(*D.Form, "BottomMargin", Message(602), 0, 200, FMargins.Bottom);
  if (!D.Run())
    return false;
  // Whole millimetres, given in the order left, top, right, bottom. They take effect at the next
  // SetUpPrint; a cancelled dialog leaves the old ones.
  FMargins = TmvPageMargins{Left->value(), Top->value(), Right->value(), Bottom->value()};
  return true;
}

// --- Font ---

bool TmvActionsResource::FontDialog() {
  if (!MayEdit() || FEditor->Style() == nullptr)
    return false;
  // The dialog starts from the font of the current text style, so accepting it untouched asks for
  // the same name, size and flags.
  const TFontInfo& Current = *FEditor->Style()->TextStyles().Items(FEditor->GetCurTextStyle());
  QFont Initial(QString::fromStdString(Current.FontName()), Current.Size());
  Initial.setBold(Current.Style().Contains(fsBold));
  Initial.setItalic(Current.Style().Contains(fsItalic));
  Initial.setUnderline(Current.Style().Contains(fsUnderline));
  bool Chosen = false;
  const QFont Font = QFontDialog::getFont(&Chosen, Initial, FDialogParent);
  if (!Chosen)
    return false;
  const std::string Name = Font.family().toStdString();
  // Qt returns -1 as the point size of a font whose size was set in pixels; the lower bound turns
  // that into 1.
  const int Size = std::max(1, int(Font.pointSize()));
  const bool Bold = Font.bold(), Italic = Font.italic(), Underline = Font.underline();
  // Changes the name, the size and three style flags and leaves the rest of each font, such as its
  // colour, alone. The style set is read, altered and written back so that its other flags
  // survive.
  ApplyTextChange([&](TFontInfo& Info) {
    Info.SetFontName(Name);
    Info.SetSize(Size);
    TFontStyles Styles = Info.Style();
    for (auto [Flag, On] :
         {std::pair{fsBold, Bold}, std::pair{fsItalic, Italic}, std::pair{fsUnderline, Underline}})
      if (On)
        Styles.Include(Flag);
      else
        Styles.Exclude(Flag);
    Info.SetStyle(Styles);
  });
  return true;
}

// --- Inserting ---

bool TmvActionsResource::InsertPictureFile(const std::string& FileName) {
  if (!MayEdit())
    return false;
  // The picture's class by its first bytes, else by the file's extension.
  std::string Head(64, '\0');
  if (FILE* In = std::fopen(FileName.c_str(), "rb")) {
    // A file shorter than 64 bytes shrinks Head to what was read: 10 bytes give a Head of 10, so
    // no padding zeros reach the content check.
    Head.resize(std::fread(Head.data(), 1, Head.size(), In));
    std::fclose(In);
  } else
    Head.clear();
  // The content decides before the name does, so a recognised picture loads by its real kind even
  // under a wrong extension.
  std::string Class = mvx::GraphicClassForContent(Head.data(), int64_t(Head.size()));
  if (Class.empty())
    Class = mvx::GraphicClassForExtension(LowerExtension(FileName));
  std::unique_ptr<TGraphic> Graphic = Class.empty() ? nullptr : CreateGraphic(Class);
  // Stands as the reason when no class was found or no graphic could be made; a failed load
  // replaces it.
  std::string Reason = "this is no picture file the program reads";
  if (Graphic)
    try {
      mvx::ClearFailureReason();
      Graphic->LoadFromFile(FileName);
      // A load can end without an exception and still give no picture, so emptiness counts as a
      // failure too.
      if (Graphic->Empty()) {
        Reason = mvx::FailureReasonOr("the picture is empty");
        Graphic.reset();
      }
    } catch (const Exception& Error) {
      Reason = Error.Message();
      Graphic.reset();
    }
  if (!Graphic) {
    ReportFileError(FileName, Reason, false);
    return false;
  }
  // The editor takes over the graphic; Graphic is empty after this call.
  return FEditor->InsertPicture("", std::move(Graphic), mvvaBaseline);
}

bool TmvActionsResource::InsertPictureCommand() {
  std::string Name;
  return AskName(QStringLiteral("Pictures (*.png *.jpg *.jpeg *.gif *.bmp *.ico)"), false, Name) &&
         InsertPictureFile(Name);
}

bool TmvActionsResource::InsertFileCommand() {
  std::string Name;
  return AskName(WithCustomFilter(QStringLiteral(
                     "Marrowlet Documents (*.mvd);;RTF Files (*.rtf);;Text Files (*.txt)")),
                 false, Name) &&
         InsertFile(Name);
}

bool TmvActionsResource::InsertTableDialog() {
  TFormDialog D(FDialogParent, "InsertTableDialog", Message(741).remove('&').remove("..."));
  // The spin boxes keep the limits, so InsertTable gets 1 to 500 rows and 1 to 64 columns from
  // here, starting from two of each.
  QSpinBox* Rows = AddSpin(*D.Form, "Rows", QStringLiteral("Rows:"), 1, 500, 2);
  QSpinBox* Cols = AddSpin(*D.Form, "Columns", QStringLiteral("Columns:"), 1, 64, 2);
  return D.Run() && InsertTable(Rows->value(), Cols->value());
}

bool TmvActionsResource::InsertHyperlinkDialog() {
  TFormDialog D(FDialogParent, "InsertHyperlinkDialog", Message(62).remove('&').remove("..."));
  // The selected text is offered as the link's text and can be changed before it is inserted.
  QLineEdit* Text = AddEdit(*D.Form, "LinkText", QStringLiteral("Text:"),
                            QString::fromStdString(FEditor->GetSelText()));
  QLineEdit* Target =
      AddEdit(*D.Form, "LinkTarget", QStringLiteral("Target:"), QStringLiteral("https://"));
  return D.Run() && InsertHyperlink(Text->text().toStdString(), Target->text().toStdString());
}

bool TmvActionsResource::ItemPropertiesDialog() {
  if (!MayEdit())
    return false;
  TMarrowViewEdit& E = *FEditor;
  // The item at the caret picks the dialog. The table comes last, so a picture inside a cell opens
  // the picture's dialog and not the table's.
  const int32_t Style = E.GetCaretItemStyle();
  if (Style == mvsBreak) {
    uint8_t Width = 1, BreakStyle = 0;
    TColor Color = clNone;
    TMVTag Tag;
    // Reads the style, colour and tag along with the width, because SetCurrentBreakInfo below
    // takes all four and the dialog changes the width alone.
    E.GetCurrentBreakInfo(Width, BreakStyle, Color, Tag);
    TFormDialog D(FDialogParent, "LinePropertiesDialog", Message(60).remove('&'));
    QSpinBox* W = AddSpin(*D.Form, "LineWidth", Message(409), 1, 20, Width);
    if (!D.Run())
      return false;
    E.SetCurrentBreakInfo(uint8_t(W->value()), BreakStyle, Tag, Color);
    return true;
  }
  if (Style == mvsPicture || Style == mvsHotPicture) {
    int32_t Width = 0, Height = 0;
    const int32_t ItemNo = E.GetInnermostEditor().GetCaretItemNo();
    // The caret may stand in a table cell, whose editor numbers its own items; ItemNo is valid in
    // that inner editor and would name a different item in the outer one.
    TCustomMarrowViewEdit& Inner = E.GetInnermostEditor();
    Inner.GetItemExtraIntProperty(ItemNo, mvepImageWidth, Width);
    Inner.GetItemExtraIntProperty(ItemNo, mvepImageHeight, Height);
    TFormDialog D(FDialogParent, "PicturePropertiesDialog", QStringLiteral("Picture"));
    QSpinBox* W = AddSpin(*D.Form, "PictureWidth", QStringLiteral("Width (0: the picture's own):"),
                          0, 10000, Width);
    QSpinBox* H = AddSpin(*D.Form, "PictureHeight",
                          QStringLiteral("Height (0: the picture's own):"), 0, 10000, Height);
    if (!D.Run())
      return false;
    E.SetCurrentItemExtraIntProperty(mvepImageWidth, W->value(), false);
    E.SetCurrentItemExtraIntProperty(mvepImageHeight, H->value(), true);
    return true;
  }
  if (CaretTable() != nullptr)
    return TablePropertiesDialog();
  return false;
}

bool TmvActionsResource::TablePropertiesDialog() {
  TMVTableItemInfo* Table = CaretTable();
  if (Table == nullptr || !MayEdit())
    return false;
  TFormDialog D(FDialogParent, "TablePropertiesDialog", Message(747).remove('&').remove("..."));
  QSpinBox* Border =
      AddSpin(*D.Form, "BorderWidth", QStringLiteral("Border width:"), 0, 20, Table->BorderWidth());
  QSpinBox* CellBorder = AddSpin(*D.Form, "CellBorderWidth", QStringLiteral("Cell border width:"),
                                 0, 20, Table->CellBorderWidth());
  QSpinBox* Padding = AddSpin(*D.Form, "CellPadding", Message(413), 0, 100, Table->CellPadding());
  // The dialog has one field for two spacings and starts it at their mean, rounded down: 2 and 5
  // show as 3. Accepting it hands over this single value, so differing spacings aren't kept apart.
  QSpinBox* Spacing = AddSpin(*D.Form, "CellSpacing", Message(414), 0, 100,
                              (Table->CellHSpacing() + Table->CellVSpacing()) / 2);
  return D.Run() && SetTableProperties(Border->value(), CellBorder->value(), Padding->value(),
                                       Spacing->value());
}

// --- Searching ---

bool TmvActionsResource::FindDialog(bool Replacing) {
  QDialog Dialog(FDialogParent);
  Dialog.setObjectName(Replacing ? "ReplaceDialog" : "FindDialog");
  Dialog.setWindowTitle(Replacing ? Message(753).remove('&').remove("...")
                                  : Message(751).remove('&').remove("..."));
  auto* Layout = new QVBoxLayout(&Dialog);
  auto* Form = new QFormLayout;
  Layout->addLayout(Form);
  // A selection takes precedence over the last search text, so a marked word can be looked for
  // directly.
  const QString Start = FEditor->SelectionExists() ? QString::fromStdString(FEditor->GetSelText())
                                                   : QString::fromStdString(FLastFind);
  QLineEdit* What = AddEdit(*Form, "FindText", QStringLiteral("Find:"), Start);
  // Null in the find form; the handlers that use it are connected only when Replacing is true.
  QLineEdit* With = Replacing
                        ? AddEdit(*Form, "ReplaceText", QStringLiteral("Replace with:"), QString())
                        : nullptr;
  auto* MatchCase = new QCheckBox(QStringLiteral("Match case"));
  auto* WholeWords = new QCheckBox(QStringLiteral("Whole words"));
  MatchCase->setObjectName("MatchCase");
  WholeWords->setObjectName("WholeWords");
  Layout->addWidget(MatchCase);
  Layout->addWidget(WholeWords);
  auto* Buttons = new QHBoxLayout;
  Layout->addLayout(Buttons);
  auto AddButton = [&](const char* Name, const QString& Text) {
    auto* Button = new QPushButton(Text);
    Button->setObjectName(Name);
    Buttons->addWidget(Button);
    return Button;
  };
  // The handlers below capture this and the fields by reference. That holds because exec keeps the
  // function running until the dialog closes.
  bool Done = false;
  auto NotFound = [&] {
    SkinMessageBox(&Dialog, "\"" + What->text() + "\" was not found.", Dialog.windowTitle(),
                   QMessageBox::Ok);
  };
  // A hit leaves the dialog open, so further clicks go on to the next one.
  QObject::connect(
      AddButton("FindNext", QStringLiteral("Find Next")), &QPushButton::clicked, &Dialog, [&] {
        if (FindNext(What->text().toStdString(), MatchCase->isChecked(), WholeWords->isChecked()))
          Done = true;
        else
          NotFound();
      });
  if (Replacing) {
    QObject::connect(AddButton("ReplaceOne", QStringLiteral("Replace")), &QPushButton::clicked,
                     &Dialog, [&] {
                       Replace(What->text().toStdString(), With->text().toStdString(),
                               MatchCase->isChecked(), WholeWords->isChecked(), false);
                       Done = true;
                       // The document changes while the dialog is still open, so the commands'
                       // states are refreshed after each replacement and not at closing.
                       UpdateStates();
                     });
    QObject::connect(AddButton("ReplaceAll", QStringLiteral("Replace All")), &QPushButton::clicked,
                     &Dialog, [&] {
                       // The result is a count: zero replacements bring up the not-found message
                       // and leave Done as it was.
                       if (Replace(What->text().toStdString(), With->text().toStdString(),
                                   MatchCase->isChecked(), WholeWords->isChecked(), true) > 0)
                         Done = true;
                       else
                         NotFound();
                       UpdateStates();
                     });
  }
  // Closing rejects the dialog even after a successful search; the function's result comes from
  // Done, not from the dialog's code.
  QObject::connect(AddButton("CloseButton", Message(210)), &QPushButton::clicked, &Dialog,
                   &QDialog::reject);
  Dialog.exec();
  return Done;
}

}  // namespace mvx::app
