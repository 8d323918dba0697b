// The model's undoable replacement of a note's text records into the editor's real lists.
#include <gtest/gtest.h>

#include "UndoTestSupport.h"
#include "engine/edit/UndoList.h"
#include "engine/model/Notes.h"
#include "platform/Stream.h"

using namespace mvx::undotest;

// The test opens no undo group itself, so the single group and single record it expects must come
// from ReplaceDocumentFromStream.
TEST(NoteReplacementUndo, ReplacingANoteTextIsAGroupOfTheUndoList) {
  TUndoSheet Sheet;
  TUndoDocument Doc{Sheet};
  Doc.AddTextItem("before", 0, 0);
  auto Owned = std::make_unique<TMVFootnoteItemInfo>(&Doc);
  // Moving the unique_ptr into the document leaves the object where it is, so this reference stays
  // usable after AddItem.
  TMVFootnoteItemInfo& Note = *Owned;
  Note.Document->AddTextNoTag("old note", 0, 0);
  Doc.AddItem("", std::move(Owned));
  Doc.Format(false);
  const std::string Before = Doc.Native();

  // Source is never added to the document; it exists only to produce a stream holding the new
  // text, so the saves compared below differ through Note alone.
  TMVFootnoteItemInfo Source(&Doc);
  Source.Document->AddTextNoTag("new note", 0, 0);
  TMemoryStream Stream;
  ASSERT_TRUE(Source.Document->SaveToMVFStream(Stream));
  ASSERT_TRUE(Note.ReplaceDocumentFromStream(&Stream));
  const std::string After = Doc.Native();
  ASSERT_NE(After, Before);
  ASSERT_EQ(Doc.UndoHistory->Count(), 1);
  EXPECT_EQ(Doc.UndoHistory->GetLastUndoType(), mvutModifyItem);
  ASSERT_EQ(Doc.UndoHistory->LastGroup()->Count(), 1);
  EXPECT_EQ(Doc.UndoHistory->LastGroup()->Items(0)->Kind, mvurkItemModified);
  EXPECT_EQ(Doc.UndoHistory->LastGroup()->Items(0)->List, Doc.UndoHistory.get());

  Doc.UndoHistory->Undo(Doc);
  EXPECT_EQ(Doc.Native(), Before);
  Doc.RedoHistory->Redo(Doc);
  EXPECT_EQ(Doc.Native(), After);
}
