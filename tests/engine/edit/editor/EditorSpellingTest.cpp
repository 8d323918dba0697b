// Live spelling follows the editor's edits: the first edit starts it (LiveSpellingMode
// mvlspOnChange), a misspelt word typed later is marked, and undoing it takes the mark away.
#include <gtest/gtest.h>

#include <QApplication>
#include <chrono>
#include <thread>

#include "engine/edit/EditMVData.h"
#include "engine/edit/ViewerServices.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/WordMarks.h"

namespace {

using namespace std::chrono_literals;
using mvx::test::TEditorFixture;

class EditorSpellingTest : public testing::Test {
protected:
  EditorSpellingTest() {
    mvx::InstallViewerServices();
    F.Editor.OnSpellingCheck = [](const std::string& Word, int32_t) { return Word == "wrold"; };
    F.SetParagraphs({"Hello"});
    F.Show();
  }
  // Delivers the thread's results until the marks of the document are Marks (or ten seconds
  // passed).
  bool PumpUntil(const std::string& Marks) {
    const auto Deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < Deadline) {
      F.Editor.Queue().Pump();
      if (AllMarks() == Marks)
        return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }
  std::string AllMarks() {
    std::string Result;
    for (int32_t i = 0; i < F.Editor.EditData().GetItemCount(); ++i)
      Result += "[" + mvx::test::MarksOf(F.Editor.EditData(), i) + "]";
    return Result;
  }
  TEditorFixture F;
};

TEST_F(EditorSpellingTest, EditsStartAndFeedLiveSpelling) {
  EXPECT_FALSE(F.Editor.LiveSpellingRunning());
  F.Select(0, 6, 0);
  ASSERT_TRUE(F.Editor.InsertText(" wrold", false));
  EXPECT_TRUE(F.Editor.LiveSpellingRunning());
  const int32_t Items = F.Editor.EditData().GetItemCount();
  const std::string Marked = Items == 1 ? "[7:5]" : "[][2:5]";
  EXPECT_TRUE(PumpUntil(Marked)) << AllMarks();
  F.Editor.Undo();
  EXPECT_TRUE(PumpUntil("[]")) << AllMarks();
  F.Editor.Redo();
  EXPECT_TRUE(PumpUntil(Marked)) << AllMarks();
}

}  // namespace
