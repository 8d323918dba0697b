// Insertion, Enter, Delete, Backspace and typing at the caret: the document after each edit (in
// the text form of InsertionTestSupport.h), a layout equal to a fresh format, and undo then
// redo giving back the native saves before and after the edit.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "InsertionTestSupport.h"
#include "engine/edit/FragmentInsertion.h"
#include "engine/edit/UndoList.h"
#include "engine/model/ItemInfo.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/PictureItem.h"
#include "engine/model/TextItem.h"
#include "platform/pictures/Bitmap.h"

namespace {

using mvx::inserttest::TInsertData;
using mvx::inserttest::TInsertDocument;
using TEdit = std::function<void(TInsertData&)>;

// The editor's insertion of an item: one undo group around the data's insertion.
bool InsertItem(TInsertData& D, std::unique_ptr<TCustomMVItemInfo> Item) {
  // The group is opened before the insertion, so the records it makes land in one mvutInsert step.
  // The result is held in Done so that Change(true) runs whether or not the item went in.
  D.BeginUndoGroup(mvutInsert, true);
  std::string Text, Extra;
  const bool Done = D.InsertItemAtCaret(std::move(Item), Text, true, false, false, Extra);
  D.Change(true);
  return Done;
}

// The bitmap is 30 wide, so in ExpectEdit's pass at width 17 the picture is wider than the view,
// while at 400 it fits on the line with its text.
const TEdit InsertPicture = [](TInsertData& D) {
  InsertItem(
      D, std::make_unique<TMVGraphicItemInfo>(&D, std::make_unique<TBitmap>(30, 12), mvvaBaseline));
};
const TEdit InsertLine = [](TInsertData& D) {
  InsertItem(D, std::make_unique<TMVBreakItemInfo>(&D));
};
// The first argument picks the kind of break: false starts a new paragraph, written "|" in the
// dumps, and true starts a new line of the same paragraph, written "/".
const TEdit Enter = [](TInsertData& D) { D.InsertParagraphBreak(false, false); };
const TEdit ShiftEnter = [](TInsertData& D) { D.InsertParagraphBreak(true, false); };
// For both delete calls the first argument widens the edit from a character to a word. The last
// argument of DeleteCharBackward marks a repeated keystroke and stays false here; the repeat test
// below passes true.
const TEdit Delete = [](TInsertData& D) { D.DeleteCharForward(false, false); };
const TEdit CtrlDelete = [](TInsertData& D) { D.DeleteCharForward(true, false); };
const TEdit Backspace = [](TInsertData& D) { D.DeleteCharBackward(false, false, false); };
const TEdit CtrlBackspace = [](TInsertData& D) { D.DeleteCharBackward(true, false, false); };
const TEdit DeleteSelection = [](TInsertData& D) { D.DeleteSelection(); };

// Builds an edit that sends Text one character at a time through TypeChar, so Type("xyz") is three
// keystrokes that ExpectEdit still wants in one undo step. A negative style leaves the current one
// alone. The lambda captures by value because it runs after this function has returned.
TEdit Type(const std::string& Text, int32_t TextStyle = -1, int32_t ParaStyle = -1) {
  return [=](TInsertData& D) {
    if (TextStyle >= 0)
      D.CurrentTextStyle = TextStyle;
    if (ParaStyle >= 0)
      D.CurrentParaStyle = ParaStyle;
    for (const char Ch : Text)
      D.TypeChar(Ch);
  };
}

// One edit with the document on either side of it. In the cases "^" is the caret, or a selection
// when it appears twice; "|" parts paragraphs, "/" lines, "." items on a line; "~" is empty text,
// "#" a list marker, "{1}" a text style and "<1>" a paragraph style.
struct TEditCase {
  const char* Name;
  const char* Before;
  TEdit Edit;
  const char* After;
};

// The edit changes the document as After says, in one undo step that undo and redo take back
// and give again; in a wide view and in one so narrow that every word wraps.
void ExpectEdit(TInsertDocument& T, const TEditCase& Case) {
  for (const int32_t Width : {400, 17}) {
    SCOPED_TRACE(std::string(Case.Name) + " at width " + std::to_string(Width));
    // The width is set before Load so that the document is laid out at the width under test.
    T.Doc.ClientWidth = Width;
    T.Load(Case.Before);
    // The save has to be taken between Load and the edit, because it is what undo must bring back.
    const std::string Before = T.Native();
    Case.Edit(T.Doc);
    EXPECT_EQ(T.Dump(), Case.After);
    EXPECT_EQ(T.Beeps, 0);
    // Since the check ends with redo, the edited document is in place when ExpectEdit returns.
    // Callers rely on this when they go on to read numbers or widths, or make another edit.
    T.ExpectOneUndoStep(Before, false);
  }
  // The loop ends at width 17, and callers keep using the same document, so the wide view is put
  // back for them.
  T.Doc.ClientWidth = 400;
}

TEST(CaretInsertion, AnItemGoesWhereTheCaretIs) {
  TInsertDocument T;
  // The caret ends up after the new item. A picture shares the line with its text and replaces the
  // empty text of an empty paragraph, whereas a horizontal line takes a paragraph of its own, so
  // "abc^def" falls into three paragraphs.
  const TEditCase Cases[] = {
      {"inside text", "abc^def", InsertPicture, "abc[P]^def"},
      {"before text", "^abc", InsertPicture, "[P]^abc"},
      {"after text", "abc^", InsertPicture, "abc[P]^"},
      {"into an empty paragraph", "abc|^~|def", InsertPicture, "abc|[P]^|def"},
      {"after a picture", "[P]^", InsertPicture, "[P][P]^"},
      {"before a picture", "^[P]", InsertPicture, "[P]^[P]"},
      {"in the second line of a paragraph", "ab/c^d", InsertPicture, "ab/c[P]^d"},
      {"a line inside text", "abc^def", InsertLine, "abc|[-]^|def"},
      {"a line at a paragraph's start", "ab|^cd", InsertLine, "ab|[-]^|cd"},
  };
  for (const TEditCase& Case : Cases)
    ExpectEdit(T, Case);
}

TEST(CaretInsertion, AnItemWiderThanTheViewWidensTheDocument) {
  // The picture is 600 wide, more than either view width, so it is the picture and not the view
  // that sets the document's width in both passes.
  TInsertDocument T;
  ExpectEdit(T, {"a wide picture", "abc^def|ghi",
                 [](TInsertData& D) {
                   InsertItem(D, std::make_unique<TMVGraphicItemInfo>(
                                     &D, std::make_unique<TBitmap>(600, 12), mvvaBaseline));
                 },
                 "abc[P]^def|ghi"});
  // Redo has left the picture in the document with the caret behind it, so the Backspace that
  // follows removes exactly that picture.
  const int32_t Wide = T.Doc.DocumentWidth;
  // Deleting it gives the width back.
  T.Doc.DeleteCharBackward(false, false, false);
  std::string Difference;
  EXPECT_TRUE(T.LayoutIsFresh(Difference)) << Difference;
  // A strict comparison shows that the width is worked out again after the deletion and does not
  // stay at the widest value reached.
  EXPECT_LT(T.Doc.DocumentWidth, Wide);
}

TEST(CaretInsertion, AnItemInAnEmptyParagraphKeepsItsPageBreak) {
  TInsertDocument T;
  T.Load("ab|^~");
  // Item 1 is the empty text that the picture is about to replace. The page break belongs to that
  // item, so the insertion has to carry it over to the picture.
  T.Doc.SetPageBreakAt(1, true);
  InsertPicture(T.Doc);
  EXPECT_EQ(T.Dump(), "ab|[P]^");
  EXPECT_TRUE(T.Doc.HasPageBreakAt(1));
}

TEST(CaretInsertion, InsertedTextJoinsNoNeighbourOfAnotherStyle) {
  TInsertDocument T;
  T.Load("abc^def");
  auto Item = std::make_unique<TMVTextItemInfo>(&T.Doc);
  Item->StyleNo = 1;
  // This test calls InsertItemAtCaret directly, without the InsertItem helper, so it opens the
  // undo group itself.
  T.Doc.BeginUndoGroup(mvutInsert, true);
  // Extra starts out filled so that the check for an empty string below proves the insertion
  // cleared it.
  std::string Text = "XY", Extra = "left over";
  ASSERT_TRUE(T.Doc.InsertItemAtCaret(std::move(Item), Text, true, false, false, Extra));
  EXPECT_EQ(T.Dump(), "abc.{1}XY^.def");
  EXPECT_TRUE(Extra.empty());
  // The split halves are separate items of the same style.
  EXPECT_EQ(T.Doc.GetItemCount(), 3);
}

TEST(CaretInsertion, AListMarkerDoesNotGoIntoText) {
  TInsertDocument T;
  T.Load("ab^c");
  const std::string Before = T.Native();
  auto Marker = TMVMarkerItemInfo::CreateEx(&T.Doc, 0, 0, 1, false);
  std::string Text, Extra;
  // True here does not mean that the document changed: the marker is refused in the middle of
  // text, yet the call succeeds, without a beep and with the same native save.
  EXPECT_TRUE(T.Doc.InsertItemAtCaret(std::move(Marker), Text, true, false, false, Extra));
  EXPECT_EQ(T.Native(), Before);
  EXPECT_EQ(T.Beeps, 0);
}

TEST(ParagraphBreak, EnterAndShiftEnter) {
  TInsertDocument T;
  // Enter at the start of a line puts an empty item before it that takes the paragraph start, and
  // "cd" keeps its line break: "ab|~/^cd". In a numbered paragraph Enter adds a second marker and
  // Shift+Enter does not. On an empty numbered paragraph Enter removes the marker and adds no
  // paragraph.
  const TEditCase Cases[] = {
      {"Enter in the middle", "ab^cd", Enter, "ab|^cd"},
      {"Enter at the start", "^abcd", Enter, "~|^abcd"},
      {"Enter at the end", "abcd^", Enter, "abcd|^~"},
      {"Enter in an empty document", "^~", Enter, "~|^~"},
      {"Enter after a picture", "ab[P]^cd", Enter, "ab[P]|^cd"},
      {"Enter before a picture", "ab^[P]cd", Enter, "ab|^[P]cd"},
      {"Enter at a line's start", "ab/^cd", Enter, "ab|~/^cd"},
      {"Shift+Enter in the middle", "ab^cd", ShiftEnter, "ab/^cd"},
      {"Shift+Enter at the start", "^abcd", ShiftEnter, "~/^abcd"},
      {"Shift+Enter at the end", "abcd^", ShiftEnter, "abcd/^~"},
      {"Shift+Enter in an empty document", "^~", ShiftEnter, "~/^~"},
      {"Enter on an empty numbered paragraph ends the list", "a|#^~", Enter, "a|^~"},
      {"Enter at a numbered paragraph's start", "#^one", Enter, "#~|#^one"},
      {"Shift+Enter at a numbered paragraph's start", "#^one", ShiftEnter, "#~/^one"},
      {"Enter at a numbered paragraph's end", "#one^", Enter, "#one|#^~"},
  };
  for (const TEditCase& Case : Cases)
    ExpectEdit(T, Case);
}

TEST(ParagraphBreak, EnterAtTheEndOfAReadOnlyParagraphTakesTheNextStyle) {
  TInsertDocument T;
  // The read-only option is on paragraph style 1, the style of the paragraph holding the caret.
  // With no next style set, the new paragraph comes out in style 0, and the current paragraph
  // style follows it.
  T.Para(1).SetOptions(TMVParaOptions{mvpaoReadOnly});
  T.Load("<1>fixed^");
  ASSERT_TRUE(T.Doc.InsertParagraphBreak(false, false));
  EXPECT_EQ(T.Dump(), "<1>fixed|^~");
  EXPECT_EQ(T.Doc.CurrentParaStyle, 0);
  // Now style 1 names itself as its next style, so the same keystroke gives a second paragraph of
  // style 1.
  T.Para(1).SetNextParaNo(1);
  T.Load("x|<1>fixed^");
  ASSERT_TRUE(T.Doc.InsertParagraphBreak(false, false));
  EXPECT_EQ(T.Dump(), "x|<1>fixed|<1>^~");
}

TEST(SelectionDeletion, TheRestJoinsTheStartsParagraph) {
  TInsertDocument T;
  // What is left merges into one item when the styles match ("ab^gh") and stays a separate item
  // when they differ ("ab^.{1}gh"). A paragraph that loses all its text keeps an empty item to
  // hold the caret. When the selection starts before a marker, one marker survives in front of
  // that empty item.
  const TEditCase Cases[] = {
      {"inside one item", "a^bc^d", DeleteSelection, "a^d"},
      {"across two paragraphs, merging the rest", "ab^cd|ef^gh", DeleteSelection, "ab^gh"},
      {"across paragraphs of different styles", "ab^cd|{1}ef^gh", DeleteSelection, "ab^.{1}gh"},
      {"a picture", "ab^[P]^cd", DeleteSelection, "ab^cd"},
      {"a whole paragraph", "ab|^cd^|ef", DeleteSelection, "ab|^~|ef"},
      {"from a paragraph's start into the next", "ab|^cd|e^f", DeleteSelection, "ab|^f"},
      {"everything", "^ab|cd^", DeleteSelection, "^~"},
      {"everything, leaving the current style", "^{1}ab|cd^", DeleteSelection, "^~"},
      {"numbered paragraphs from their markers on", "a|^#b|#c^", DeleteSelection, "a|#^~"},
  };
  for (const TEditCase& Case : Cases)
    ExpectEdit(T, Case);
}

TEST(SelectionDeletion, ADropCaretAfterTheSelectionKeepsItsPlace) {
  TInsertDocument T;
  // Offsets in text count from 1, before the first character. In the first case the drop caret at
  // 6 stands before "f"; two characters before it go, so it becomes 4. In the second it stands
  // after "g" in item 2, and once "gh" joins "ab" in item 0 that place is offset 4. A place before
  // the selection, or in a paragraph after it that is not joined, does not move.
  const struct {
    const char* Before;
    mvx::TMVItemPos Drop;
    const char* After;
    mvx::TMVItemPos Expected;
  } Cases[] = {
      {"ab^cd^ef", {0, 6}, "ab^ef", {0, 4}},
      {"ab^cd|{1}ef^.gh", {2, 2}, "ab^gh", {0, 4}},
      {"ab^cd^|ef", {1, 2}, "ab^|ef", {1, 2}},
      {"a^b^.{1}cd", {0, 1}, "a^.{1}cd", {0, 1}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Before);
    T.Load(Case.Before);
    T.Doc.DropCaret.MVData = &T.Doc;
    T.Doc.DropCaret.ItemNo = Case.Drop.ItemNo;
    T.Doc.DropCaret.Offs = Case.Drop.Offs;
    ASSERT_TRUE(T.Doc.DeleteSelection());
    EXPECT_EQ(T.Dump(), Case.After);
    EXPECT_EQ(T.Doc.DropCaret.ItemNo, Case.Expected.ItemNo);
    EXPECT_EQ(T.Doc.DropCaret.Offs, Case.Expected.Offs);
  }
}

TEST(DeleteKey, WhatGoesAfterTheCaret) {
  TInsertDocument T;
  // At the end of an item Delete acts on what comes next: a character of the next item, a picture,
  // a break or an empty item. Texts left side by side join if their styles agree. Taking a word
  // takes the space after it, and taking a paragraph boundary also takes the next paragraph's
  // marker.
  const TEditCase Cases[] = {
      {"a character", "a^bc", Delete, "a^c"},
      {"a word", "^two words", CtrlDelete, "^words"},
      {"the paragraph boundary, merging the texts", "ab^|cd", Delete, "ab^cd"},
      {"the paragraph boundary between styles", "ab^|{1}cd", Delete, "ab^.{1}cd"},
      {"a line break", "ab^/cd", Delete, "ab^cd"},
      {"a picture, joining its neighbours", "ab^[P]cd", Delete, "ab^cd"},
      {"the first character of the next item", "ab^.{1}cd", Delete, "ab^.{1}d"},
      {"an empty next paragraph", "ab^|~|cd", Delete, "ab^|cd"},
      {"an empty paragraph at the caret", "ab|^~|cd", Delete, "ab|^cd"},
      {"an empty last paragraph", "abc|^~", Delete, "abc^"},
      {"the number of the next paragraph", "ab^|#cd", Delete, "ab^cd"},
      {"an empty item on the caret's line", "ab^.~|cd", Delete, "ab^|cd"},
  };
  for (const TEditCase& Case : Cases)
    ExpectEdit(T, Case);
}

TEST(BackspaceKey, WhatGoesBeforeTheCaret) {
  TInsertDocument T;
  // An item deleted from a paragraph with nothing else in it leaves empty text ("a|^~"). If
  // another line follows, that line takes over the paragraph start instead ("a|^cd"), or the place
  // after the marker ("a|#^de"). Unlike Ctrl+Delete, Ctrl+Backspace leaves the space between the
  // words.
  const TEditCase Cases[] = {
      {"a character", "ab^c", Backspace, "a^c"},
      {"a word, leaving the space", "two words^", CtrlBackspace, "two ^"},
      {"the paragraph boundary, merging the texts", "ab|^cd", Backspace, "ab^cd"},
      {"the paragraph boundary between styles", "ab|^{1}cd", Backspace, "ab^.{1}cd"},
      {"a line break", "ab/^cd", Backspace, "ab^cd"},
      {"a picture, joining its neighbours", "ab[P]^cd", Backspace, "ab^cd"},
      {"the last character of the item before", "ab.{1}^cd", Backspace, "a^.{1}cd"},
      {"an empty paragraph before", "ab|~|^cd", Backspace, "ab|^cd"},
      {"an empty paragraph at the caret", "ab|^~|cd", Backspace, "ab^|cd"},
      {"the last character of a paragraph", "a|b^", Backspace, "a|^~"},
      {"the only picture of a paragraph", "a|[P]^", Backspace, "a|^~"},
      {"a picture starting a paragraph of two lines", "a|[P]^/cd", Backspace, "a|^cd"},
      {"the text after a number, before a second line", "a|#bc^/de", CtrlBackspace, "a|#^de"},
      {"a picture starting a second line", "a/[P]^/cd", Backspace, "a/^cd"},
      {"a paragraph's number", "a|#^one", Backspace, "a|^one"},
  };
  for (const TEditCase& Case : Cases)
    ExpectEdit(T, Case);
}

// A repeated Backspace stands for the end of its item when the caret is on the item's last
// line, wherever on it; on an earlier line of the item the caret's own place counts.
TEST(BackspaceKey, ARepeatedBackspaceOnAnItemsLastLineTakesItsEnd) {
  TInsertDocument T;
  const TEdit Again = [](TInsertData& D) { D.DeleteCharBackward(false, false, true); };
  ExpectEdit(T, {"on the last line", "ab c^d", Again, "ab c^"});
  // At width 400 the text is one line, so the caret after "a" counts as the end of the item and
  // "d" goes. At 17 "ab" and "cd" are on separate lines, the caret is on the earlier one, and "a"
  // goes.
  const struct {
    int32_t Width;
    const char* After;
  } Cases[] = {{400, "ab c^"}, {17, "^b cd"}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Width);
    T.Doc.ClientWidth = Case.Width;
    T.Load("a^b cd");
    Again(T.Doc);
    EXPECT_EQ(T.Dump(), Case.After);
  }
  T.Doc.ClientWidth = 400;
}

TEST(BackspaceKey, AtTheDocumentStartOnlyAPageBreakGoes) {
  TInsertDocument T;
  T.Load("^abc");
  const std::string Plain = T.Native();
  T.Doc.SetPageBreakAt(0, true);
  // Undo must give back this save, with the break, and not Plain, so the removal of the break has
  // to be an undo step of its own.
  const std::string Broken = T.Native();
  T.Doc.DeleteCharBackward(false, false, false);
  EXPECT_EQ(T.Native(), Plain);
  T.Doc.UndoHistory->Undo(T.Doc);
  EXPECT_EQ(T.Native(), Broken);
}

TEST(BackspaceKey, MisspellingMarksFromTheEditOnGo) {
  TInsertDocument T;
  T.Load("abc def^");
  // The marks cover "abc" (from 1, three long) and "def" (from 5). Backspace takes the "f" at 7,
  // which lies in the second mark, so that one goes and the first stays.
  T.Doc.GetItem(0)->AddMisspellPainter(1, 3);
  T.Doc.GetItem(0)->AddMisspellPainter(5, 3);
  T.Doc.DeleteCharBackward(false, false, false);
  EXPECT_TRUE(T.Doc.GetItem(0)->HasMisspellPainterAt(1));
  EXPECT_FALSE(T.Doc.GetItem(0)->HasMisspellPainterAt(5));
}

TEST(BackspaceKey, ANumberedParagraphLosesItsNumberThenJoins) {
  TInsertDocument T;
  T.Load("ab|#^cd");
  T.Doc.DeleteCharBackward(false, false, false);
  EXPECT_EQ(T.Dump(), "ab|^cd");
  T.Doc.DeleteCharBackward(false, false, false);
  EXPECT_EQ(T.Dump(), "ab^cd");
}

// The numbers of the markers in the document, in order.
std::string Numbers(TInsertDocument& T) {
  // Each marker's counter is followed by a space, so two numbered paragraphs give "1 2 ", and a
  // document without markers gives an empty string.
  std::string Out;
  for (int32_t I = 0; I < T.Doc.GetItemCount(); ++I)
    if (auto* Marker = dynamic_cast<TMVMarkerItemInfo*>(T.Doc.GetItem(I)))
      Out += std::to_string(Marker->Counter) + " ";
  return Out;
}

TEST(Numbering, FollowsEditsInTheMiddleOfAList) {
  TInsertDocument T;
  const TEditCase Cases[] = {
      {"a number removed", "#a|#^b|#c", Backspace, "#a|^b|#c"},
      {"a numbered paragraph split", "#a|#b^b|#c", Enter, "#a|#b|#^b|#c"},
      {"a numbered paragraph joined", "#a^|#b|#c", Delete, "#a^b|#c"},
      {"numbered paragraphs deleted", "#a^|#b|#c^", DeleteSelection, "#a^"},
  };
  // These run parallel to Cases. In the first, "b" loses its marker and "c" drops from 3 to 2; in
  // the second, the split adds a marker and "c" rises from 3 to 4. They are read after
  // ExpectEdit's undo and redo, so redo has to renumber as well.
  const char* Expected[] = {"1 2 ", "1 2 3 4 ", "1 2 ", "1 "};
  for (size_t I = 0; I < std::size(Cases); ++I) {
    ExpectEdit(T, Cases[I]);
    EXPECT_EQ(Numbers(T), Expected[I]) << Cases[I].Name;
  }
}

TEST(BackspaceKey, APersistentCheckpointMovesToANeighbour) {
  TInsertDocument T;
  T.Load("ab[P]^.{1}cd");
  T.Doc.AddCheckpointToItem(1, int32_t(0), "mark", false);
  T.Doc.GetItemCheckpoint(1)->Persistent = true;
  // The caret goes behind the picture: for an item that is not text, offset 1 is the place after
  // it.
  T.PutCaret(1, 1);
  T.Doc.DeleteCharBackward(false, false, false);
  EXPECT_EQ(T.Dump(), "ab^.{1}cd");
  // With the picture gone, item 1 is "cd", so the checkpoint has moved to the item that followed.
  // After undo item 1 is the picture again, and the checkpoint is back on it.
  ASSERT_NE(T.Doc.GetItemCheckpoint(1), nullptr);
  EXPECT_EQ(T.Doc.GetItemCheckpoint(1)->Name, "mark");
  T.Doc.UndoHistory->Undo(T.Doc);
  ASSERT_NE(T.Doc.GetItemCheckpoint(1), nullptr);
  EXPECT_EQ(T.Doc.GetItemStyleNo(1), mvsPicture);
}

TEST(BackspaceKey, NothingMovesAcrossTheDocumentStartOrOntoALine) {
  TInsertDocument T;
  for (const char* Text : {"^abc", "[-]|^abc"}) {
    SCOPED_TRACE(Text);
    T.Load(Text);
    const std::string Before = T.Native();
    T.Doc.DeleteCharBackward(false, false, false);
    EXPECT_EQ(T.Native(), Before);
    // A Backspace that deletes nothing must not leave an empty undo group behind. Moving the caret
    // onto the line counts as no change either: the native save stays the same.
    EXPECT_EQ(T.UndoGroups(), 0);
    EXPECT_EQ(T.Beeps, 0);
  }
  // After a horizontal line the caret moves onto it.
  EXPECT_EQ(T.Dump(), "[-]^|abc");
}

TEST(DeleteKey, AtTheDocumentEndNothingHappens) {
  TInsertDocument T;
  T.Load("abc^");
  const std::string Before = T.Native();
  T.Doc.DeleteCharForward(false, false);
  EXPECT_EQ(T.Native(), Before);
  EXPECT_EQ(T.UndoGroups(), 0);
}

TEST(BackspaceKey, AUtf16CharacterGoesWhole) {
  TInsertDocument T;
  T.Load("{2}ab^");
  // A character outside the basic plane: two UTF-16 units.
  const std::string Pair = std::string("\x3D\xD8\x00\xDE", 4);
  // Raw text of style 2 is counted in bytes, two to a unit, and contains zero bytes, hence the
  // explicit lengths. "ab" and the pair make four units, so the end of the item is offset 5.
  T.Doc.SetItemTextRaw(0, T.Doc.GetItemTextRaw(0) + Pair);
  T.Doc.Format(false);
  T.PutCaret(0, 5);
  T.Doc.DeleteCharBackward(false, false, false);
  EXPECT_EQ(T.Doc.GetItemTextRaw(0), std::string("a\0b\0", 4));
  // The Delete key takes it whole too.
  T.Doc.SetItemTextRaw(0, std::string("a\0", 2) + Pair + std::string("b\0", 2));
  T.Doc.Format(false);
  // Offset 2 is between "a" and the pair. Removing one unit would leave half a character behind,
  // so the check wants both gone and "b" intact.
  T.PutCaret(0, 2);
  T.Doc.DeleteCharForward(false, false);
  EXPECT_EQ(T.Doc.GetItemTextRaw(0), std::string("a\0b\0", 4));
}

TEST(Typing, CharactersGoIntoTheCaretItem) {
  TInsertDocument T;
  // This protection keeps text from being joined to an item of style 1, which is why "x" typed in
  // that same style after "{1}ab" becomes a new item.
  T.Sheet.TextStyles().Items(1)->SetProtection(TMVProtectOptions{mvprConcateProtect});
  // At the boundary between two items the character goes into the one with the current style, even
  // if the caret is at the end of the other: "{2}ab^.cd" with style 0 gives "{2}ab.x^cd". If
  // neither fits, a new item is made.
  const TEditCase Cases[] = {
      {"into a word", "ab^c", Type("xyz"), "abxyz^c"},
      {"after text of another style", "{1}ab^", Type("x", 0), "{1}ab.x^"},
      {"into the next item of the current style", "{2}ab^.cd", Type("x", 0), "{2}ab.x^cd"},
      {"at the end of text that takes nothing more", "{1}ab^", Type("x", 1), "{1}ab.{1}x^"},
      {"into an empty paragraph, in the current paragraph style", "ab|^~", Type("x", 0, 1),
       "ab|<1>x^"},
      {"into UTF-16 text", "{2}ab^", Type("xy", 2), "{2}abxy^"},
  };
  for (const TEditCase& Case : Cases)
    ExpectEdit(T, Case);
}

TEST(Typing, ANewUndoGroupStartsWhereTheTypingStopsFollowing) {
  TInsertDocument T;
  T.Load("abc d^ef");
  T.Doc.TypeChar('x');
  T.Doc.TypeChar('y');
  EXPECT_EQ(T.UndoGroups(), 1);
  // The caret moved: a new group.
  T.PutCaret(0, 2);
  T.Doc.TypeChar('z');
  EXPECT_EQ(T.UndoGroups(), 2);
  // Another edit in between: a new group again.
  T.Doc.DeleteCharBackward(false, false, false);
  T.Doc.TypeChar('w');
  // Backspace is the third group and "w" the fourth: it does not rejoin the group of "z", although
  // it lands in the same place.
  EXPECT_EQ(T.UndoGroups(), 4);
  EXPECT_EQ(T.Dump(), "aw^bc dxyef");
}

TEST(Typing, AHandlerThatChangesTheTagMakesTheKeystrokeItsOwnGroup) {
  TInsertDocument T;
  T.Load("ab^");
  T.Doc.TypeChar('x');
  int32_t Calls = 0;
  // The handler is installed after "x" is typed, so it sees just the second keystroke. It receives
  // the item's whole new text and can change the tag through the reference.
  T.Doc.OnItemTextEdit = [&](const std::string& Text, TMVTag& Tag, int32_t&, int32_t) {
    ++Calls;
    if (Text == "abxy")
      Tag = int32_t(7);
  };
  T.Doc.TypeChar('y');
  EXPECT_EQ(Calls, 1);
  EXPECT_EQ(T.Dump(), "abxy^");
  EXPECT_TRUE(TagsEqual(T.Doc.GetItemTag(0), int32_t(7)));
  EXPECT_EQ(T.UndoGroups(), 2);
  T.Doc.UndoHistory->Undo(T.Doc);
  // Undo takes back "y" and the new tag together but leaves "x". Had the two keystrokes shared a
  // group, the text would be "ab".
  EXPECT_EQ(T.Doc.GetItemTextRaw(0), "abx");
  EXPECT_TRUE(TagsEqual(T.Doc.GetItemTag(0), int32_t(0)));
}

TEST(Typing, TheTagForTypingComesFromTheCaretItemOfTheCurrentStyle) {
  TInsertDocument T;
  T.Load("ab^");
  T.Doc.SetItemTag(0, int32_t(5));
  // The caret item has style 0 and tag 5. With style 0 current its tag is taken; with style 1 the
  // tag becomes 0. The 8 set beforehand shows that the old pending tag is replaced in both cases.
  for (const auto& [Style, Tag] : {std::pair{0, 5}, std::pair{1, 0}}) {
    T.Doc.CurrentTextStyle = Style;
    T.Doc.PendingTag = int32_t(8);
    T.Doc.PrepareTypingTag();
    EXPECT_TRUE(TagsEqual(T.Doc.PendingTag, int32_t(Tag))) << Style;
  }
}

TEST(BackspaceKey, TheTextEditHandlerSeesTheNewTextAndItsChangeIsUndone) {
  TInsertDocument T;
  T.Load("ab^c");
  const std::string Before = T.Native();
  std::string Seen;
  T.Doc.OnItemTextEdit = [&](const std::string& Text, TMVTag& Tag, int32_t&, int32_t) {
    Seen = Text;
    Tag = int32_t(3);
  };
  T.Doc.DeleteCharBackward(false, false, false);
  EXPECT_EQ(Seen, "ac");
  EXPECT_TRUE(TagsEqual(T.Doc.GetItemTag(0), int32_t(3)));
  // The deletion and the handler's tag change share one group, so a single undo restores both.
  ASSERT_EQ(T.UndoGroups(), 1);
  T.Doc.UndoHistory->Undo(T.Doc);
  EXPECT_EQ(T.Native(), Before);
}

TEST(Typing, HalfAUtf16UnitIsNotTyped) {
  TInsertDocument T;
  T.Load("{2}ab^");
  T.Doc.CurrentTextStyle = 2;
  const std::string Before = T.Native();
  // Three bytes are one whole UTF-16 unit and half of another. The text is refused as a whole: not
  // even the complete first unit goes in, and no undo group is opened.
  T.Doc.TypeText(std::string("x\0y", 3), 'x');
  EXPECT_EQ(T.Native(), Before);
  EXPECT_EQ(T.UndoGroups(), 0);
}

TEST(Typing, TypedTextTakesThePendingTag) {
  TInsertDocument T;
  T.Load("{1}ab^");
  T.Doc.CurrentTextStyle = 0;
  T.Doc.PendingTag = int32_t(9);
  // The flag is set together with the tag so that 9 is still pending when the character is typed.
  // The current style differs from the caret item's, so "x" becomes item 1, and that new item
  // carries the tag.
  T.Doc.KeepPendingTag = true;
  T.Doc.TypeChar('x');
  EXPECT_EQ(T.Dump(), "{1}ab.x^");
  EXPECT_TRUE(TagsEqual(T.Doc.GetItemTag(1), int32_t(9)));
}

}  // namespace
