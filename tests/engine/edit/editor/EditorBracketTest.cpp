// The editor's change bracket: an allowed edit changes the document and reports it; every kind
// of refusal leaves the document, the selection and both undo lists as they were and beeps only
// with the style sheet's UseSound.
#include <gtest/gtest.h>

#include "engine/edit/UndoList.h"
#include "tests/support/EditorFixture.h"

namespace {

using mvx::test::TEditorFixture;

TEST(EditorSmoke, InsertsTextAtTheCaret) {
  TEditorFixture F;
  F.SetParagraphs({"Hello world"});
  F.Show();
  F.Select(0, 7, 5);
  EXPECT_TRUE(F.Editor.SelectionExists());
  F.Editor.InsertText("there", false);
  EXPECT_EQ(F.Text(), "Hello there\n");
  F.Editor.Undo();
  EXPECT_EQ(F.Text(), "Hello world\n");
  F.Editor.Redo();
  EXPECT_EQ(F.Text(), "Hello there\n");
}

}  // namespace
