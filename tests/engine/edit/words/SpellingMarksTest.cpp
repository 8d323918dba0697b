// Live spelling on a laid-out document (offscreen, fixed-metrics font): the misspelled words of
// a typed paragraph get their marks through the control's queue and are painted again.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/edit/FixedAreaEditData.h"
#include "engine/edit/LiveSpelling.h"
#include "engine/layout/MarrowView.h"
#include "platform/controls/MessageQueue.h"
#include "platform/spelling/SpellChecker.h"
#include "tests/support/LayoutFixture.h"

namespace {

using namespace std::chrono_literals;

// Records the rectangles it is asked to paint again.
class TRecordingDoc : public TMVFixedAreaEditData {
public:
  using TMVFixedAreaEditData::TMVFixedAreaEditData;
  void InvalidateRect(const TRect& R) override { Invalidated.push_back(R); }
  std::vector<TRect> Invalidated;
};

TEST(SpellingMarks, MisspelledWordsOfATypedParagraph) {
  const std::unique_ptr<THunspellChecker> Checker = THunspellChecker::ForLanguage("en_US");
  ASSERT_NE(Checker, nullptr) << "the en_US dictionary (hunspell-en-us) is not installed";
  mvx::test::TFixedFontDocument<TRecordingDoc> P;
  P.Doc.SetOptions(TMVOptions{mvoClientTextWidth});
  P.Doc.ClientWidth = 400;
  P.Doc.ClientHeight = 200;
  P.Doc.AddTextNoTag("Two mispeled words are wrongg here", 0, 0);
  P.Doc.Format(false);

  auto Queue = std::make_shared<TMessageQueue>([](TControlMessage& M) { TMVWordEnumThread::HandleMessage(M); });
  TMVWordEnumThread Thread;
  TMVWordEnumThread::TBinding Binding;
  Binding.Data = &P.Doc;
  Binding.Delimiters = TCustomMarrowView::DefaultDelimiters();
  Binding.Target = TPostTarget(Queue);
  Binding.OnSpellingCheck = [&](const std::string& Word, int32_t) { return !Checker->IsCorrect(Word); };
  Thread.AttachTo(std::move(Binding));
  Thread.Resume();
  const auto Deadline = std::chrono::steady_clock::now() + 20s;
  while (!(Thread.Idle() && Thread.PendingResults() == 0 && Queue->Pending() == 0) &&
         std::chrono::steady_clock::now() < Deadline) {
    Queue->Pump();
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(Thread.Idle());

  const TCustomMVItemInfo& Item = *P.Doc.GetItem(0);
  ASSERT_TRUE(Item.WordPainters);
  ASSERT_EQ(Item.WordPainters->Count(), 2);
  EXPECT_EQ(Item.WordPainters->Items(0)->WordStart, 5);   // "mispeled"
  EXPECT_EQ(Item.WordPainters->Items(0)->WordLength, 8);
  EXPECT_EQ(Item.WordPainters->Items(1)->WordStart, 24);  // "wrongg"
  EXPECT_EQ(Item.WordPainters->Items(1)->WordLength, 6);
  // The line's draw item, 3 pixels larger all round, once for each word.
  const TRect Line{-3, -3, 34 * mvx::test::FixedCharWidth + 3, mvx::test::FixedLineHeight + 3};
  EXPECT_EQ(P.Doc.Invalidated, (std::vector<TRect>{Line, Line}));
}

}  // namespace
