// The viewer's spelling marks across its document tree and after edits it is told of (the marks
// move with the text; a word that lost its mark is checked again), its animators and repainting
// down its chain of editors.
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "ViewerTestSupport.h"
#include "engine/layout/Animation.h"
#include "engine/model/ItemInfo.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "platform/controls/HeadlessHost.h"
#include "tests/support/WordMarks.h"

namespace {

using namespace mvx::viewertest;
using namespace std::chrono_literals;

using mvx::test::MarksOf;

struct ViewerSpellingMarksFixture : testing::Test {
  ViewerSpellingMarksFixture() {
    InstallLinearText();
    PrepareSheet(Sheet);
    View->SetStyle(&Sheet);
    View->SetBounds(0, 0, 300, 200);
    Host = std::make_unique<THeadlessHost>(*View, 300, 200);
    View->OnSpellingCheck = [this](const std::string& Word, int32_t) {
      Asked.fetch_add(1);
      static const std::set<std::string> Wrong{"sentense", "wrnog", "sentensex", "xwrnog"};
      return Wrong.count(Word) != 0;
    };
  }
  // Pumps the viewer's queue until item ItemNo has the marks wanted (or ten seconds passed).
  bool PumpUntil(int32_t ItemNo, const std::string& Marks) {
    const auto Deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < Deadline) {
      Host->ProcessMessages();
      if (MarksOf(View->MVData(), ItemNo) == Marks)
        return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }
  // A table of one cell after the first paragraph, with a paragraph of its own.
  TCustomMVData& AddTable(const std::string& CellText) {
    auto Owned = std::make_unique<TMVTableItemInfo>(1, 1, &View->MVData());
    TMVTableItemInfo& Table = *Owned;
    View->MVData().AddItem("", std::move(Owned));
    TCustomMVData& Cell = *Table.GetCell(0, 0);
    Cell.Clear();
    Cell.AddTextNoTag(CellText, 0, 0);
    return Cell;
  }

  TMVStyle Sheet;
  std::unique_ptr<TMarrowView> View = std::make_unique<TMarrowView>();
  std::unique_ptr<THeadlessHost> Host;
  std::atomic<int32_t> Asked{0};
};

// Editing "sentense is wrnog" (marks 1:8 and 13:5): the marks at once, then after the check.
TEST_F(ViewerSpellingMarksFixture, MarksMoveWithTheEditedText) {
  struct TCase {
    const char* Name;
    int32_t Pos;
    int32_t Count;  // 0: the character at Pos was typed
    std::string Text;
    std::string Shifted;
    std::string Checked;
    int32_t Asked;
  };
  const TCase Cases[] = {
      {"a letter typed into a good word", 10, 0, "sentense xis wrnog", "1:8 14:5", "1:8 14:5", 0},
      {"a letter typed right after a mark", 9, 0, "sentensex is wrnog", "14:5", "14:5 1:9", 2},
      {"a letter typed right before a mark", 13, 0, "sentense is xwrnog", "1:8", "1:8 13:6", 2},
      {"a space typed inside a mark", 5, 0, "sent ense is wrnog", "14:5", "14:5", 3},
      {"a letter of a good word deleted", 10, 1, "sentense s wrnog", "1:8 12:5", "1:8 12:5", 0},
      {"the word between the marks deleted", 9, 3, "sentense wrnog", "10:5", "10:5 1:8", 1},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    View->StopLiveSpelling();
    View->Clear();
    View->AddTextNoTag("sentense is wrnog", 0, 0);
    View->Format();
    View->StartLiveSpelling();
    ASSERT_TRUE(PumpUntil(0, "1:8 13:5"));
    TMVLiveSpeller& Speller = *View->LiveSpeller();
    Speller.StopChecking(false);
    Asked = 0;
    View->MVData().SetItemText(0, C.Text);
    if (C.Count == 0)
      View->LiveSpellingAfterInsert(View->MVData(), 0, C.Pos);
    else
      View->LiveSpellingAfterDelete(View->MVData(), 0, C.Pos, C.Count);
    EXPECT_EQ(MarksOf(View->MVData(), 0), C.Shifted);
    Speller.DelayAndResume();
    EXPECT_TRUE(PumpUntil(0, C.Checked)) << MarksOf(View->MVData(), 0);
    std::this_thread::sleep_for(100ms);
    Host->ProcessMessages();
    EXPECT_EQ(Asked.load(), C.Asked);
    EXPECT_EQ(Speller.WordModified(), C.Shifted == C.Checked && C.Asked == 0);
  }
}

TEST_F(ViewerSpellingMarksFixture, WithoutAThreadOrAtAPlaceOutsideTheTextTheMarksAreLeftOrDropped) {
  View->AddTextNoTag("sentense is wrnog", 0, 0);
  View->Format();
  View->MVData().GetItem(0)->AddMisspellPainter(13, 5);
  // No thread: nothing is told, nothing moves.
  View->LiveSpellingAfterInsert(View->MVData(), 0, 1);
  View->LiveSpellingAfterDelete(View->MVData(), 0, 1, 1);
  EXPECT_EQ(MarksOf(View->MVData(), 0), "13:5");
  View->LiveSpellingRecheckModified(View->MVData(), 0);
  View->LiveSpellingDelay();

  View->StartLiveSpelling();
  ASSERT_TRUE(PumpUntil(0, "1:8 13:5"));
  View->LiveSpeller()->StopChecking(false);
  // A place past the text: the marks from there on go and the item is checked again there.
  View->LiveSpellingAfterInsert(View->MVData(), 0, 30);
  EXPECT_EQ(MarksOf(View->MVData(), 0), "1:8 13:5");
  View->LiveSpellingAfterInsert(View->MVData(), 0, 10);
  // No such item, or a count of nothing: no change.
  View->LiveSpellingAfterInsert(View->MVData(), 5, 1);
  View->LiveSpellingAfterDelete(View->MVData(), -1, 1, 1);
  View->LiveSpellingAfterDelete(View->MVData(), 0, 1, 0);
  EXPECT_EQ(MarksOf(View->MVData(), 0), "1:8 14:5");
  View->LiveSpeller()->DelayAndResume();
}

TEST_F(ViewerSpellingMarksFixture, ClearingAndValidatingReachIntoTableCells) {
  View->AddTextNoTag("wrnog sentense wrnog", 0, 0);
  TCustomMVData& Cell = AddTable("a wrnog cell");
  View->AddTextNoTag("sentense", 0, 0);
  View->Format();
  View->StartLiveSpelling();
  ASSERT_TRUE(PumpUntil(2, "1:8"));
  ASSERT_TRUE(PumpUntil(0, "1:5 7:8 16:5"));
  EXPECT_EQ(MarksOf(Cell, 0), "3:5");

  Host->Update();
  ASSERT_TRUE(Host->InvalidRect().Right == 0);
  View->LiveSpellingValidateWord("wrnog");
  EXPECT_EQ(MarksOf(View->MVData(), 0), "7:8");
  EXPECT_EQ(MarksOf(Cell, 0), "");
  EXPECT_EQ(MarksOf(View->MVData(), 2), "1:8");
  EXPECT_NE(Host->InvalidRect().Right, 0);
  // A word no mark has: nothing to repaint.
  Host->Update();
  View->LiveSpellingValidateWord("cell");
  EXPECT_EQ(Host->InvalidRect().Right, 0);

  View->ClearLiveSpellingResults();
  for (TCustomMVData* Data : {static_cast<TCustomMVData*>(&View->MVData()), &Cell})
    for (int32_t I = 0; I < Data->GetItemCount(); ++I) {
      EXPECT_EQ(MarksOf(*Data, I), "");
      EXPECT_FALSE(Data->GetItem(I)->SpellChecked);
    }
  // Stopping drops the marks of the cells too.
  View->StopLiveSpelling();
  Cell.GetItem(0)->AddMisspellPainter(3, 5);
  View->StartLiveSpelling();
  EXPECT_EQ(MarksOf(Cell, 0), "");
  ASSERT_TRUE(PumpUntil(2, "1:8"));
  View->StopLiveSpelling();
  EXPECT_EQ(MarksOf(Cell, 0), "");
  EXPECT_EQ(MarksOf(View->MVData(), 0), "");
}

class TListedAnimators : public TMVAnimatorList {
public:
  int32_t Count() const override { return 1; }
  uint32_t MinInterval() const override { return 50; }
  void Tick() override { ++Ticks; }
  int32_t Ticks = 0;
};

TEST_F(ViewerSpellingMarksFixture, KillingTheAnimatorsStopsTheTimerAndFreesTheList) {
  View->KillAnimators();  // none yet
  auto Owned = std::make_unique<TListedAnimators>();
  TListedAnimators& Animators = *Owned;
  View->MVData().Animators = std::move(Owned);
  View->StartAnimation();
  Host->AdvanceTime(100);
  EXPECT_EQ(Animators.Ticks, 2);
  View->KillAnimators();
  EXPECT_EQ(View->MVData().Animators, nullptr);
  EXPECT_FALSE(View->TimerRunning(2));
  EXPECT_FALSE(View->MVData().AnimationsStarted);
  Host->AdvanceTime(500);
}

TEST_F(ViewerSpellingMarksFixture, InvalidatingTheChainRepaintsTheViewer) {
  View->AddTextNoTag("text", 0, 0);
  View->Format();
  Host->Update();
  ASSERT_EQ(Host->InvalidRect().Right, 0);
  View->InvalidateChain();
  EXPECT_EQ(Host->InvalidRect().Right, 300);
}

}  // namespace
