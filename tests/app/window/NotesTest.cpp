// Footnotes and endnotes on the main window: inserting them from the menu and the bar, the note
// editor that follows the caret, its text returning to the note as one undoable step, and a
// note that left the document while its text was being edited.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QToolButton>

#include "engine/model/FontInfo.h"
#include "engine/model/Notes.h"
#include "platform/controls/QtHost.h"
#include "tests/app/window/EditingSupport.h"
#include "tests/app/window/WindowFixture.h"

namespace mvx::test {
namespace {

// The kinds and texts of a document's items, one per line ("text:Body", "note:1", "ref", ...).
std::string Items(TCustomMVData& Data) {
  std::string Lines;
  for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
    const int32_t Style = Data.GetItemStyleNo(I);
    if (Style >= 0)
      Lines += "text:" + Data.GetItemTextA(I);
    else if (Style == mvsFootnote || Style == mvsEndnote)
      Lines += std::string(Style == mvsFootnote ? "footnote:" : "endnote:") +
               static_cast<TCustomMVNoteItemInfo*>(Data.GetItem(I))->Text;
    else if (Style == mvsNoteReference)
      Lines += "ref";
    else
      Lines += "item" + std::to_string(Style);
    Lines += '\n';
  }
  return Lines;
}

TCustomMVNoteItemInfo* NoteAt(TWindow& W, int32_t ItemNo) {
  return dynamic_cast<TCustomMVNoteItemInfo*>(W.Editor().EditData().GetItem(ItemNo));
}

QWidget& NoteViewport(TWindow& W) {
  return W->FNoteHost->Viewport();
}

bool NoteEditorShown(TWindow& W) {
  return W->FNoteHost->Widget().isVisible();
}

// A window with "Text" typed in a 12-point bold style.
void TypeBoldText(TWindow& W) {
  W.Type("Text");
  TFontInfo& Font = *W->MVStyle1.TextStyles().Items(W.Editor().EditData().GetItemStyleNo(0));
  Font.SetSize(12);
  TFontStyles Bold = Font.Style();
  Bold.Include(fsBold);
  Font.SetStyle(Bold);
  W.Editor().Format();
  W.PlaceCaret(0, 5);
}

void InsertNoteAsUser(TWindow& W, bool Button, bool Endnote) {
  if (Button)
    (Endnote ? W->EndNoteButton : W->FootnoteButton)->click();
  else
    (Endnote ? W->Endnote1 : W->Footnote1)->trigger();
  QApplication::processEvents();
}

TEST(Notes, InsertedAtABoldCaretWithTheNumberAndOneBlank) {
  struct TCase {
    const char* Name;
    bool Button, Endnote;
    const char* Mark;
  };
  const TCase Cases[] = {
      {"footnote from the menu", false, false, "footnote:1"},
      {"endnote from the menu", false, true, "endnote:i"},
      {"footnote from the bar", true, false, "footnote:1"},
      {"endnote from the bar", true, true, "endnote:i"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TWindowHome Home;
    TWindow W;
    TypeBoldText(W);
    const std::string Before = NativeItems(W.Editor());
    const int32_t BoldStyle = W.Editor().EditData().GetItemStyleNo(0);
    InsertNoteAsUser(W, Case.Button, Case.Endnote);

    TCustomMVData& Data = W.Editor().EditData();
    EXPECT_EQ(Items(Data), std::string("text:Text\n") + Case.Mark + "\n");
    TCustomMVNoteItemInfo* Note = NoteAt(W, 1);
    ASSERT_NE(Note, nullptr);
    // The number: a superscript copy of the caret's 12-point bold style.
    const TFontInfo& Number = *W->MVStyle1.TextStyles().Items(Note->TextStyleNo);
    const TFontInfo& Bold = *W->MVStyle1.TextStyles().Items(BoldStyle);
    EXPECT_EQ(Number.Size(), 12);
    EXPECT_TRUE(Number.Style().Contains(fsBold));
    EXPECT_EQ(Number.SubSuperScriptType(), mvsssSuperScript);
    EXPECT_EQ(Number.FontName(), Bold.FontName());
    // The note's text: its number, then one blank in text style 0.
    EXPECT_EQ(Items(*Note->Document), "ref\ntext: \n");
    EXPECT_EQ(Note->Document->GetItemStyleNo(1), 0);
    // The note editor shows it, has the focus, and the note commands wait.
    EXPECT_TRUE(NoteEditorShown(W));
    EXPECT_EQ(W->FShownNote, Note);
    EXPECT_TRUE(NoteViewport(W).hasFocus());
    EXPECT_EQ(Items(W->mveNote.EditData()), "ref\ntext: \n");
    for (QAction* Item : {W->Footnote1, W->Endnote1})
      EXPECT_FALSE(Item->isEnabled());
    for (QToolButton* Button : {W->FootnoteButton, W->EndNoteButton})
      EXPECT_FALSE(Button->isEnabled());

    // One Undo takes the note away.
    W.Viewport().setFocus();
    QApplication::processEvents();
    W.Editor().Undo();
    QApplication::processEvents();
    EXPECT_EQ(NativeItems(W.Editor()), Before);
    EXPECT_FALSE(NoteEditorShown(W));
    EXPECT_TRUE(W->Footnote1->isEnabled());
  }
}

TEST(Notes, TextTypedInTheNoteEditorReturnsToTheNoteAsOneUndoStep) {
  TWindowHome Home;
  TWindow W;
  TypeBoldText(W);
  W->Footnote1->trigger();
  QApplication::processEvents();
  const std::string WithEmptyNote = NativeItems(W.Editor());
  QTest::keyClicks(&NoteViewport(W), "See page 4");
  QApplication::processEvents();
  EXPECT_EQ(Items(*NoteAt(W, 1)->Document), "ref\ntext: \n") << "the note changes only when left";

  // A click into the text leaves the note editor, which stores its text and hides.
  W.Viewport().setFocus();
  W.PlaceCaret(0, 2);
  EXPECT_EQ(Items(*NoteAt(W, 1)->Document), "ref\ntext: See page 4\n");
  EXPECT_FALSE(NoteEditorShown(W));
  EXPECT_EQ(W->FShownNote, nullptr);
  EXPECT_EQ(Items(W->mveNote.EditData()), "text:(footnote or endnote is not selected)\n");
  EXPECT_TRUE(W->Footnote1->isEnabled());
  EXPECT_TRUE(W.Editor().Modified());

  // One Undo gives the note its former text, the note still in place.
  W.Editor().Undo();
  QApplication::processEvents();
  EXPECT_EQ(NativeItems(W.Editor()), WithEmptyNote);
  EXPECT_EQ(Items(*NoteAt(W, 1)->Document), "ref\ntext: \n");
}

TEST(Notes, TheNoteEditorFollowsTheCaret) {
  TWindowHome Home;
  TWindow W;
  TypeBoldText(W);
  W->Endnote1->trigger();
  QApplication::processEvents();
  QTest::keyClicks(&NoteViewport(W), "Source");
  W.Viewport().setFocus();
  QApplication::processEvents();

  struct TStep {
    const char* Name;
    int32_t ItemNo, Offset;
    bool Shown;
  };
  const TStep Steps[] = {
      {"into the text", 0, 2, false},
      {"onto the note", 1, 1, true},
      {"before the note", 0, 5, false},
      {"onto the note again", 1, 1, true},
  };
  for (const TStep& Step : Steps) {
    SCOPED_TRACE(Step.Name);
    W.PlaceCaret(Step.ItemNo, Step.Offset);
    EXPECT_EQ(NoteEditorShown(W), Step.Shown);
    EXPECT_EQ(W->Footnote1->isEnabled(), !Step.Shown);
    EXPECT_EQ(Items(W->mveNote.EditData()),
              Step.Shown ? "ref\ntext: Source\n" : "text:(footnote or endnote is not selected)\n");
  }
  // The reference in the note editor shows the note's own number, the caret at its end.
  EXPECT_EQ(W->mveNote.NoteText(), "i");
  EXPECT_EQ(W->mveNote.GetCaretItemNo(), 1);
  EXPECT_FALSE(W->mveNote.Modified());
}

// The note goes from the document while its text is in the note editor, and the note editor is
// left before the caret move is handled: the text is dropped, nothing else changes. Run under
// the address sanitizer, a freed note that was written to would stop the test.
TEST(Notes, ANoteThatLeftTheDocumentDropsTheEditedText) {
  struct TCase {
    const char* Name;
    std::function<void(TWindow&)> Remove;
    const char* Left;
  };
  const TCase Cases[] = {
      {"undone, then freed by a new edit",
       [](TWindow& W) {
         W.Find<QToolButton>("btnUndo")->click();
         W.Editor().InsertText("x", false);
       },
       "text:Text\ntext:x\n"},
      {"deleted with the Delete command",
       [](TWindow& W) {
         W.Editor().SetSelectionBounds(1, 0, 1, 1);
         W.Editor().DeleteSelection();
       },
       "text:Text\n"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TWindowHome Home;
    TWindow W;
    TypeBoldText(W);
    W->Footnote1->trigger();
    QApplication::processEvents();
    QTest::keyClicks(&NoteViewport(W), "lost");
    ASSERT_TRUE(W->mveNote.Modified());
    Case.Remove(W);
    // Focus changes arrive at once; the posted caret move comes after.
    W.Viewport().setFocus();
    EXPECT_EQ(W->FShownNote, nullptr);
    EXPECT_FALSE(NoteEditorShown(W));
    QApplication::processEvents();
    EXPECT_EQ(Items(W.Editor().EditData()), Case.Left);
    // A deleted note that comes back has the text it had.
    if (std::string(Case.Left) == "text:Text\n") {
      W.Editor().Undo();
      QApplication::processEvents();
      ASSERT_NE(NoteAt(W, 1), nullptr);
      EXPECT_EQ(Items(*NoteAt(W, 1)->Document), "ref\ntext: \n");
    }
  }
}

TEST(Notes, ARefusedInsertionChangesNothing) {
  TWindowHome Home;
  TWindow W;
  W.Type("Locked");
  W.Editor().SetReadOnly(true);
  const std::string Before = NativeItems(W.Editor());
  W->Footnote1->trigger();
  QApplication::processEvents();
  EXPECT_EQ(NativeItems(W.Editor()), Before);
  EXPECT_TRUE(W->Footnote1->isEnabled());
  EXPECT_FALSE(NoteEditorShown(W));
}

}  // namespace
}  // namespace mvx::test
