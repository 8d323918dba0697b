// The main window's footnotes and endnotes: inserting them, and the note editor below the main
// editor that shows and edits the text of the note at the caret.
#include "app/MainWindow.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QLayout>
#include <QToolButton>

#include <memory>

#include "engine/model/ItemInfo.h"
#include "engine/model/Notes.h"
#include "engine/model/TableServices.h"
#include "platform/Color.h"
#include "platform/Stream.h"
#include "platform/controls/QtHost.h"

namespace mvx::app {

namespace {

// The line the note editor shows while no note is at the caret.
constexpr const char* NoNoteText = "(footnote or endnote is not selected)";

bool HoldsItem(TCustomMVData& Data, const TCustomMVItemInfo* Item) {
  // Pointers are only compared: a note freed since must not be touched.
  for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
    TCustomMVItemInfo* Candidate = Data.GetItem(I);
    if (Candidate == Item)
      return true;
    std::unique_ptr<TMVSubDataPosition> Position;
    for (TCustomMVData* Sub = Candidate->GetSubMVData(Position, mvsdFirst); Sub != nullptr;
         Sub = Candidate->GetSubMVData(Position, mvsdNext))
      if (HoldsItem(*Sub, Item))
        return true;
  }
  return false;
}

}  // namespace

void TForm1::CreateNoteEditor() {
  // Below the main editor, in its column.
  QWidget* Column = FEditorHost->Widget().parentWidget();
  mveNote.SetStyle(&MVStyle1);
  TMVOptions Options = mveNote.Options();
  mveNote.SetOptions(Options.Include(mvoTagsArePChars));
  // The note's document is written with the main document's style sheet, which the note editor
  // shares: style numbers are taken as they are.
  mveNote.SetMVFTextStylesReadMode(mvf_sIgnore);
  mveNote.SetMVFParaStylesReadMode(mvf_sIgnore);
  mveNote.SetBounds(0, 0, 600, 65);
  FNoteHost = std::make_unique<TQtControlHost>(mveNote, Column);
  FNoteHost->Widget().setObjectName("mveNote");
  FNoteHost->Widget().setFixedHeight(65);
  if (QLayout* Layout = Column->layout())
    Layout->addWidget(&FNoteHost->Widget());
  mveNote.OnExit = [this](TCustomControl&) {
    // Not while the window is being taken down (the main editor's host goes first).
    if (FEditorHost)
      mveNoteExit();
  };
  HideNoteEditor(true);
}

void TForm1::EnableNoteCommands(bool Enabled) {
  for (QAction* Item : {Footnote1, Endnote1})
    if (Item)
      Item->setEnabled(Enabled);
  for (QToolButton* Button : {FootnoteButton, EndNoteButton})
    if (Button)
      Button->setEnabled(Enabled);
}

void TForm1::Footnote1Click() {
  InsertNote(false);
}

void TForm1::Endnote1Click() {
  InsertNote(true);
}

void TForm1::InsertNote(bool Endnote) {
  // Step 1: the mark shows its number in a superscript copy of the current text style.
  TCustomMVData* Document = &MarrowViewEdit1.EditData();
  const int32_t NumberStyle = GetNoteNumberTextStyleNo(MVStyle1, MarrowViewEdit1.GetCurTextStyle());
  std::unique_ptr<TCustomMVNoteItemInfo> Note;
  if (Endnote)
    Note = std::make_unique<TMVEndnoteItemInfo>(Document, NumberStyle, 1, false);
  else
    Note = std::make_unique<TMVFootnoteItemInfo>(Document, NumberStyle, 1, false);
  // Step 2: the note's text starts with its number, then one blank in text style 0.
  TMVNoteData& Text = *Note->Document;
  Text.AddItem(
      "", std::make_unique<TMVNoteReferenceItemInfo>(&Text, GetNoteNumberTextStyleNo(MVStyle1, 0)));
  Text.AddTextNoTag(" ", 0, -1);
  // Step 3.
  if (!MarrowViewEdit1.InsertItem("", std::move(Note)))
    return;
  // Step 4: the note editor takes the new note's text and the focus.
  EnableNoteCommands(false);
  MarrowViewEdit1CaretMove();
  if (FShownNote != nullptr)
    FNoteHost->Viewport().setFocus();
}

void TForm1::MarrowViewEdit1CaretMove() {
  // The command-state update has run (PostSelect).
  TCustomMVItemInfo* Item = MarrowViewEdit1.GetInnermostEditor().GetCaretItem();
  if (dynamic_cast<TCustomMVNoteItemInfo*>(Item) != nullptr)
    ShowNoteText(Item);
  else
    HideNoteEditor(true);
}

void TForm1::ShowNoteText(TCustomMVItemInfo* Item) {
  if (Item == FShownNote)
    return;
  auto* Note = dynamic_cast<TCustomMVNoteItemInfo*>(Item);
  if (Note == nullptr)
    return;
  FShownNote = Item;
  // The reference inside the note shows the note's number.
  mveNote.SetNoteText(Note->Text);
  mveNote.SetVisible(true);
  mveNote.SetColor(clWindow);
  mveNote.Clear();
  TMemoryStream Stream;
  if (Note->Document->SaveToMVFStream(Stream)) {
    Stream.SetPosition(0);
    mveNote.LoadMVFFromStream(Stream);
  }
  mveNote.Format();
  const int32_t Last = mveNote.GetItemCount() - 1;
  if (Last >= 0) {
    const int32_t End = mveNote.GetOffsAfterItem(Last);
    mveNote.SetSelectionBounds(Last, End, Last, End);
  }
  mveNote.SetModified(false);
  EnableNoteCommands(false);
}

bool TForm1::InDocument(const TCustomMVItemInfo* Item) {
  return Item != nullptr && HoldsItem(MarrowViewEdit1.EditData(), Item);
}

void TForm1::SaveNoteText() {
  if (!mveNote.Modified())
    return;
  mveNote.SetModified(false);
  // Undo or a deletion may have taken the note out of the document (and freed it) while its
  // text was in the note editor: the text has nowhere to go then.
  if (!InDocument(FShownNote)) {
    FShownNote = nullptr;
    return;
  }
  auto* Note = dynamic_cast<TCustomMVNoteItemInfo*>(FShownNote);
  if (Note == nullptr)
    return;
  // The note's document keeps only items: their styles are the shared sheet's.
  TMemoryStream Stream;
  const TMVFOptions Options = mveNote.MVFOptions();
  TMVFOptions ItemsOnly = Options;
  ItemsOnly.Exclude(mvfoSaveTextStyles);
  ItemsOnly.Exclude(mvfoSaveParaStyles);
  mveNote.SetMVFOptions(ItemsOnly);
  const bool Saved = mveNote.SaveMVFToStream(Stream, false);
  mveNote.SetMVFOptions(Options);
  if (!Saved)
    return;
  Stream.SetPosition(0);
  Note->ReplaceDocumentFromStream(&Stream);
}

void TForm1::HideNoteEditor(bool Force) {
  if (!Force && FShownNote == nullptr)
    return;
  FShownNote = nullptr;
  mveNote.SetVisible(false);
  mveNote.SetColor(clBtnFace);
  mveNote.Clear();
  mveNote.AddTextLineA(NoNoteText, 0, 0, TMVTag());
  mveNote.Format();
  mveNote.SetModified(false);
  EnableNoteCommands(true);
}

void TForm1::mveNoteExit() {
  SaveNoteText();
  HideNoteEditor(true);
  FEditorHost->Viewport().setFocus();
}

}  // namespace mvx::app
