/*
 * Runs a tool window of tabbed rich-text pads whose contents live on between runs as files in the
 * document folder. The constructor builds a style sheet, an editor and a Qt host for each pad but
 * reads nothing; the first setVisible(true) places the window and loads the files. Each load, of a
 * pad file or of a file the user picks, goes into a scratch editor first and reaches the pad
 * through a memory stream. The destructor and the session's commitDataRequest both lead to
 * WritePads, which does nothing while FFirstShow is still set. LoadFailed links loading and
 * saving: LoadPadFile sets it and WritePad then protects the unread file.
 */
#include "app/ui/ScratchPads.h"

#include "app/ui/MessageBox.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/model/TextPrimitives.h"
#include "formats/rtf/RTFImport.h"
#include "platform/Color.h"
#include "platform/Exception.h"
#include "platform/FailureReason.h"
#include "platform/Stream.h"
#include "platform/controls/QtHost.h"

namespace fs = std::filesystem;

namespace mvx::app {

namespace {

// The text width in pixels, from which the other widths follow: each editor starts 728 wide (+30)
// and the window 758 (+60).
constexpr int TextWidth = 698;

// The pads' style sheet: one Unicode text style, three left-aligned paragraph styles.
void SetUpStyle(TMVStyle& Style) {
  // Both lists are cleared first, so the sheet holds just the styles added here and their
  // positions are known.
  Style.TextStyles().Clear();
  TFontInfo& Normal = *Style.TextStyles().Add();
  Normal.SetStyleName("Normal");
  Normal.SetFontName("Arial");
  Normal.SetUnicode(true);
  Style.ParaStyles().Clear();
  // The three paragraph styles share the name "Left" and differ only in the right indent, so
  // position tells them apart: 0 has indent 0, 1 has 76 and 2 has 8.
  for (int32_t RightIndent : {0, 76, 8}) {
    TParaInfo& Left = *Style.ParaStyles().Add();
    Left.SetStyleName("Left");
    Left.SetRightIndent(RightIndent);
  }
  Style.SetHoverColor(clRed);
  Style.SetCheckpointColor(clBlue);
  Style.SetCheckpointEvColor(clNavy);
}

// The editor settings every pad (and every scratch editor reading for one) has.
void SetUpEditor(TMarrowViewEdit& Edit) {
  // The option sets are copied, extended and set back, so options the editor already had stay on.
  TMVEditorOptions EditorOptions = Edit.EditorOptions();
  for (TMVEditorOption Option : {mvoCtrlJumps, mvoWantTabs, mvoAutoSwitchLang})
    EditorOptions.Include(Option);
  Edit.SetEditorOptions(EditorOptions);
  // Equal minimum and maximum hold the text at one width, however wide the window is.
  Edit.SetMinTextWidth(TextWidth);
  Edit.SetMaxTextWidth(TextWidth);
  Edit.SetBottomMargin(10);
  TMVOptions Options = Edit.Options();
  for (TMVOption Option : {mvoShowCheckpoints, mvoShowPageBreaks, mvoTagsArePChars})
    Options.Include(Option);
  Edit.SetOptions(Options);
  Edit.SetLiveSpellingMode(mvlspManualStart);
  // ReplaceThroughScratch saves with a scratch editor and loads with the pad's; both pass through
  // here, so the two ends of that transfer agree on what is saved and loaded.
  TMVFOptions Native = Edit.MVFOptions();
  for (TMVFOption Option :
       {mvfoSavePicturesBody, mvfoSaveControlsBody, mvfoSaveBinary, mvfoSaveBack, mvfoLoadBack,
        mvfoSaveTextStyles, mvfoSaveParaStyles, mvfoSaveLayout, mvfoLoadLayout,
        mvfoSaveDocProperties, mvfoLoadDocProperties, mvfoIgnoreUnknownCtrls})
    Native.Include(Option);
  Edit.SetMVFOptions(Native);
  // RTF comes in as Unicode text, adding the styles it needs, line breaks as paragraphs.
  if (auto* Rtf = dynamic_cast<TMVRTFImportSettings*>(Edit.RTFReadProperties())) {
    // If the properties are of another type the cast gives null and the editor's RTF settings stay
    // as they were.
    Rtf->SetUnicodeMode(mvruOnlyUnicode);
    Rtf->SetTextStyleMode(mvrsAddIfNeeded);
    Rtf->SetParaStyleMode(mvrsAddIfNeeded);
    Rtf->LineBreaksAsParagraphs = true;
  }
}

// Shows the last recorded reason, so a caller clears it before reading; otherwise the text of an
// earlier failure could appear here.
void ReportReadFailure(QWidget* Parent, const std::string& File) {
  const std::string Reason = mvx::FailureReasonOr("The file could not be read.");
  std::fprintf(stderr, "mvx: %s: %s\n", File.c_str(), Reason.c_str());
  SkinMessageBox(Parent,
                 QString::fromStdString("The file could not be loaded into the scratch pad.\n\n" +
                                        File + ":\n" + Reason),
                 "Scratch Pads", QMessageBox::Ok, QMessageBox::Warning);
}

}  // namespace

// Qt::Window makes this a window of its own although Main is its parent, so deleting Main deletes
// the pads too.
TScratchPad::TScratchPad(std::string DocumentFolder, QWidget* Main)
    : QWidget(Main, Qt::Window), FDocumentFolder(std::move(DocumentFolder)), FMain(Main) {
  setObjectName("ScratchPad");
  setWindowTitle("Scratch Pads");
  auto* Column = new QVBoxLayout(this);
  auto* Panel = new QHBoxLayout;
  EraseBtn = new QPushButton("Erase", this);
  EraseBtn->setObjectName("EraseBtn");
  LoadBtn = new QPushButton("Load", this);
  LoadBtn->setObjectName("LoadBtn");
  OnTopCheckBox = new QCheckBox("On Top", this);
  OnTopCheckBox->setObjectName("OnTopCheckBox");
  OnTopCheckBox->setChecked(true);
  Panel->addWidget(EraseBtn);
  Panel->addWidget(LoadBtn);
  Panel->addStretch(1);
  Panel->addWidget(OnTopCheckBox);
  Column->addLayout(Panel);
  PageControl = new QTabWidget(this);
  PageControl->setObjectName("bsSkinPageControl1");
  Column->addWidget(PageControl, 1);
  for (int I = 0; I < PadCount; ++I) {
    TPadState& State = FPads[size_t(I)];
    SetUpStyle(State.Style);
    State.Edit = std::make_unique<TMarrowViewEdit>();
    // Style, editor and host of a pad sit together in FPads, a fixed array that never moves its
    // elements, so the addresses handed on here hold as long as the window.
    State.Edit->SetStyle(&State.Style);
    SetUpEditor(*State.Edit);
    auto* Page = new QWidget(PageControl);
    auto* PageLayout = new QVBoxLayout(Page);
    PageLayout->setContentsMargins(0, 0, 0, 0);
    State.Edit->SetBounds(0, 0, TextWidth + 30, 300);
    State.Host = std::make_unique<TQtControlHost>(*State.Edit, Page);
    State.Host->Widget().setObjectName(QString("MarrowViewEdit%1").arg(I + 1));
    PageLayout->addWidget(&State.Host->Widget());
    PageControl->addTab(Page, QString("ScratchPad%1").arg(I + 1));
  }
  resize(TextWidth + 60, 420);

  connect(EraseBtn, &QPushButton::clicked, this, [this] { EraseBtnClick(); });
  connect(LoadBtn, &QPushButton::clicked, this, [this] { OpenFile(); });
  connect(OnTopCheckBox, &QCheckBox::toggled, this, [this] { OnTopCheckBoxClick(); });
  // The box was ticked before its signal was connected, so the flag has to be applied by hand
  // once.
  OnTopCheckBoxClick();
  // The desktop's logout ends the program without its windows closing: the pads go first.
  if (auto* Application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    connect(Application, &QGuiApplication::commitDataRequest, this, [this] { WritePads(); });
}

TScratchPad::~TScratchPad() {
  // Writing comes first because it reads the editors. The hosts were built over the editors and
  // inside the tab pages, so they go while both still exist.
  WritePads();
  for (TPadState& State : FPads)
    State.Host.reset();
}

TMarrowViewEdit& TScratchPad::Pad(int Index) const {
  // A bad index throws std::out_of_range; a negative one becomes a huge size_t and throws as well.
  return *FPads.at(size_t(Index)).Edit;
}

// Folder "/docs" and index 0 give "/docs/SP1.pad": the files count from 1, the pads from 0. An
// empty folder gives a bare name, relative to the current directory.
std::string TScratchPad::PadFileName(int Index) const {
  std::string Folder = FPadsFolder.empty() ? FDocumentFolder : FPadsFolder;
  if (!Folder.empty() && Folder.back() != '/')
    Folder += '/';
  return Folder + "SP" + std::to_string(Index + 1) + ".pad";
}

bool TScratchPad::PadIsEmpty(int Index) const {
  const TMarrowViewEdit& Edit = Pad(Index);
  const int32_t Count = Edit.GetItemCount();
  if (Count == 0)
    return true;
  // A single item with a negative style number counts as content even when its text is empty, and
  // so do two or more items of any kind.
  return Count == 1 && Edit.GetItemStyle(0) >= 0 && Edit.GetItemText(0).empty();
}

int TScratchPad::ActivePad() const {
  // QTabWidget reports -1 when it has no current tab; that becomes pad 0.
  return std::max(PageControl->currentIndex(), 0);
}

void TScratchPad::setVisible(bool Visible) {
  // The first showing places the window before it appears, then reads the pads.
  const bool First = Visible && FFirstShow;
  if (First)
    PlaceBesideMain();
  QWidget::setVisible(Visible);
  // FFirstShow is tested again because a nested showing during the base call may already have run
  // FormShow.
  if (First && FFirstShow) {
    PlaceBesideMain();  // again, now that the frame is known
    FormShow();
  }
}

void TScratchPad::FormShow() {
  // Cleared before the loads, since a failed load shows a message and a further showing in the
  // meantime must not read the files again. From here on WritePads is active.
  FFirstShow = false;
  FPadsFolder = FDocumentFolder;
  if (!FPadsFolder.empty() && FPadsFolder.back() != '/')
    FPadsFolder += '/';
  for (int I = 0; I < PadCount; ++I)
    LoadPadFile(I);
  // Pads without a file were skipped by LoadPadFile, so this is where they are laid out.
  for (TPadState& State : FPads)
    State.Edit->Format();
}

// Puts the window at Main's right edge, or further left where it would not fit. With Main's edge
// at 1000, a frame 758 wide and a screen 1600 wide, 1758 is too far, so the window goes to 842 and
// overlaps Main.
void TScratchPad::PlaceBesideMain() {
  if (!FMain)
    return;
  const QRect Main = FMain->frameGeometry();
  int Left = Main.left() + Main.width();
  if (const QScreen* Screen = FMain->screen()) {
    const int ScreenWidth = Screen->geometry().width();
    if (Left + frameGeometry().width() > ScreenWidth)
      Left = ScreenWidth - frameGeometry().width();
  }
  move(Left, Main.top());
}

// Works in two stages: Read fills the scratch editor, whose document is saved to memory, and only
// then is the pad cleared and loaded from that memory. A Read that fails or throws therefore
// leaves the pad untouched.
bool TScratchPad::ReplaceThroughScratch(int Index,
                                        const std::function<bool(TMarrowViewEdit& Probe)>& Read) {
  TPadState& State = FPads[size_t(Index)];
  TMemoryStream Document;
  try {
    // Declared before Probe, so the sheet outlives the editor that uses it. It starts from the
    // pad's styles, which keeps the pad's style numbers valid in the scratch editor.
    TMVStyle Sheet;
    Sheet.SetTextStyles(State.Style.TextStyles());
    Sheet.SetParaStyles(State.Style.ParaStyles());
    Sheet.SetListStyles(State.Style.ListStyles());
    TMarrowViewEdit Probe;
    Probe.SetStyle(&Sheet);
    SetUpEditor(Probe);
    if (!Read(Probe) || !Probe.SaveMVFToStream(Document, false))
      return false;
  } catch (const Exception& Error) {
    mvx::RecordFailureReason(Error.Message());
    return false;
  } catch (const std::exception& Error) {
    mvx::RecordFailureReason(Error.what());
    return false;
  }
  // The file read: its document takes the pad's place.
  TMarrowViewEdit& Edit = *State.Edit;
  Edit.Clear();
  // Saving left the stream at its end; without the rewind the load would find nothing to read.
  Document.SetPosition(0);
  bool Loaded = false;
  try {
    Loaded = Edit.LoadMVFFromStream(Document);
  } catch (const Exception& Error) {
    mvx::RecordFailureReason(Error.Message());
  } catch (const std::exception& Error) {
    mvx::RecordFailureReason(Error.what());
  }
  // Undo must not lead back into the document that was just replaced.
  Edit.ClearUndo();
  Edit.Format();
  Edit.ScrollTo(0);
  return Loaded;
}

// A missing file is the normal state of an empty pad, so it is passed over without a message.
void TScratchPad::LoadPadFile(int Index) {
  const std::string File = PadFileName(Index);
  std::error_code Error;
  if (!fs::exists(File, Error))
    return;
  mvx::ClearFailureReason();
  const bool Read =
      ReplaceThroughScratch(Index, [&](TMarrowViewEdit& Probe) { return Probe.LoadMVF(File); });
  FPads[size_t(Index)].LoadFailed = !Read;
  // Loading is not an edit. After a failed read this matters most, because WritePad takes Modified
  // as the sign that the user has since put something into the pad.
  Pad(Index).SetModified(false);
  if (!Read)
    ReportReadFailure(this, File);
}

void TScratchPad::EraseBtnClick() {
  TMarrowViewEdit& Edit = Pad(ActivePad());
  Edit.Clear();
  Edit.Format();
  Edit.DeleteUnusedStyles(true, true, true);
  // Marks the erasure as an edit, so a pad file that had failed to load is set aside at the next
  // write and not simply left in place.
  Edit.SetModified(true);
}

void TScratchPad::OpenFile() {
  std::string File;
  int Filter = 0;
  if (AskFile) {
    if (!AskFile(File, Filter))
      return;
  } else {
    QFileDialog Dialog(this, "Open file", QString::fromStdString(FDocumentFolder));
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    Dialog.setFileMode(QFileDialog::ExistingFile);
    const QStringList Filters = {"Marrowlet Document (*.mvd)", "Richtext File (*.rtf)",
                                 "Text File (*.txt)"};
    Dialog.setNameFilters(Filters);
    Dialog.selectNameFilter(Filters[0]);
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
      return;
    File = Dialog.selectedFiles().front().toStdString();
    // The position in Filters is the number LoadIntoActivePad switches on, so the order of the
    // list and the cases there must change together.
    Filter = int(Filters.indexOf(Dialog.selectedNameFilter()));
  }
  LoadIntoActivePad(File, Filter);
}

bool TScratchPad::LoadIntoActivePad(const std::string& File, int Filter) {
  const int Index = ActivePad();
  TMarrowViewEdit& Edit = Pad(Index);
  // The styles the typing uses now give the text file its look.
  const int32_t TextStyle = Edit.GetCurTextStyle();
  const int32_t ParaStyle = Edit.GetCurParaStyle();
  mvx::ClearFailureReason();
  const bool Read = ReplaceThroughScratch(Index, [&](TMarrowViewEdit& Probe) {
    switch (Filter) {
    case 1:
      // The scratch editor is still empty here, so the styles are pruned before the file brings in
      // its own.
      Probe.DeleteUnusedStyles(true, true, true);
      return Probe.LoadRTF(File);
    // Text is loaded with the pad's current style numbers, so pruning has to wait until the text
    // uses them; done earlier it could remove those very styles.
    case 2: {
      const bool Wide = DetectTextFileEncoding(File) == 1;
      const bool Done = Wide ? Probe.LoadTextW(File, TextStyle, ParaStyle, false)
                             : Probe.LoadText(File, TextStyle, ParaStyle, false);
      if (Done)
        Probe.DeleteUnusedStyles(true, true, true);
      return Done;
    }
    default:
      Probe.DeleteUnusedStyles(true, true, true);
      return Probe.LoadMVF(File);
    }
  });
  if (!Read) {
    ReportReadFailure(this, File);
    return false;
  }
  // The new contents came from another file, so they count as an edit of the pad.
  Edit.SetModified(true);
  return true;
}

void TScratchPad::OnTopCheckBoxClick() {
  // Read before the flag changes, because afterwards the window is hidden and would answer false.
  // In the constructor it is false, so nothing is shown there.
  const bool Visible = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, OnTopCheckBox->isChecked());
  if (Visible)
    show();  // changing the flags hides a shown window
}

// Can run twice, at the session's end and again in the destructor, so WritePad has to bear
// repetition.
void TScratchPad::WritePads() {
  if (FFirstShow)
    return;  // never shown: nothing was read, nothing is touched
  for (int I = 0; I < PadCount; ++I)
    WritePad(I);
}

// The order of the steps matters: a pad whose file did not read is usually empty, and testing for
// emptiness first would delete the user's file.
void TScratchPad::WritePad(int Index) {
  TPadState& State = FPads[size_t(Index)];
  const std::string File = PadFileName(Index);
  std::error_code Error;
  if (State.LoadFailed) {
    // A file that did not read is the user's data still: it stays unless the pad was edited,
    // and then it is kept beside.
    if (!State.Edit->Modified())
      return;
    // The rename replaces an earlier .bak. If it fails, the pad is not written, since that would
    // overwrite the unread file.
    fs::rename(File, File + ".bak", Error);
    if (Error) {
      std::fprintf(stderr, "mvx: %s: cannot keep it as %s.bak: %s\n", File.c_str(), File.c_str(),
                   Error.message().c_str());
      return;
    }
    // Without this a second WritePads would rename the newly written pad over the .bak that holds
    // the user's data.
    State.LoadFailed = false;
  }
  if (PadIsEmpty(Index)) {
    // Removing a file that does not exist is no error, so an empty pad that never had one passes
    // silently.
    fs::remove(File, Error);
    if (Error)
      std::fprintf(stderr, "mvx: %s: %s\n", File.c_str(), Error.message().c_str());
    return;
  }
  // Failures are caught for each pad, so one that cannot be written does not keep the next from
  // being tried, and these exceptions do not escape from the destructor.
  try {
    TAtomicFileStream Stream(File);
    mvx::ClearFailureReason();
    if (!State.Edit->SaveMVFToStream(Stream, false))
      throw EWriteError(mvx::FailureReasonOr("The pad could not be written."));
    if (OnWritingPad)
      OnWritingPad(Index);
    // Comes last, so an exception from the save or from OnWritingPad skips it and the old file
    // stays.
    Stream.Commit();
  } catch (const Exception& Failure) {
    std::fprintf(stderr, "mvx: %s: %s\n", File.c_str(), Failure.Message().c_str());
  } catch (const std::exception& Failure) {
    std::fprintf(stderr, "mvx: %s: %s\n", File.c_str(), Failure.what());
  }
}

}  // namespace mvx::app
