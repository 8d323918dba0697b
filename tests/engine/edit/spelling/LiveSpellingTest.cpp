// The live-spelling thread with the Hunspell checker: the words it marks, what an edit makes it
// check again, and pausing and closing while it runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/edit/LiveSpelling.h"
#include "engine/model/FontInfo.h"
#include "engine/model/MVStyle.h"
#include "engine/model/StandaloneMVData.h"
#include "platform/controls/MessageQueue.h"
#include "platform/spelling/SpellChecker.h"
#include "tests/support/WordMarks.h"

namespace {

using namespace std::chrono_literals;

const std::string Delimiters = " .;,:(){}\"/\\<>!?[]\x91\x92\x93\x94-+*=\xA0\x84";

using mvx::test::MarksOf;

// A document, the viewer's queue, a thread checking through Hunspell, and the words asked.
class LiveSpellingTest : public ::testing::Test {
protected:
  void SetUp() override {
    Checker = THunspellChecker::ForLanguage("en_US");
    ASSERT_NE(Checker, nullptr) << "the en_US dictionary (hunspell-en-us) is not installed";
  }
  void Start(std::chrono::microseconds PerWord = 0us) {
    TMVWordEnumThread::TBinding Binding;
    Binding.Data = &Doc;
    Binding.Delimiters = Delimiters;
    Binding.Target = TPostTarget(Queue);
    Binding.OnSpellingCheck = [this, PerWord](const std::string& Word, int32_t) {
      InCheck.store(true);
      {
        std::lock_guard<std::mutex> Lock(AskedLock);
        Asked.push_back(Word);
      }
      if (PerWord.count() > 0)
        std::this_thread::sleep_for(PerWord);
      const bool Misspelled = !Checker->IsCorrect(Word);
      InCheck.store(false);
      return Misspelled;
    };
    Thread->AttachTo(std::move(Binding));
    Thread->Resume();
  }
  // Delivers the thread's records until it has checked everything and all is applied.
  bool PumpUntilIdle() {
    const auto Deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < Deadline) {
      Queue->Pump();
      if (Thread->Idle() && Thread->PendingResults() == 0 && Queue->Pending() == 0)
        return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }
  std::vector<std::string> TakeAsked() {
    std::lock_guard<std::mutex> Lock(AskedLock);
    return std::exchange(Asked, {});
  }

  TMVStyle Sheet;
  TMVStandaloneData Doc{&Sheet};
  std::unique_ptr<THunspellChecker> Checker;
  std::shared_ptr<TMessageQueue> Queue =
      std::make_shared<TMessageQueue>([](TControlMessage& Message) { TMVWordEnumThread::HandleMessage(Message); });
  std::unique_ptr<TMVWordEnumThread> Thread = std::make_unique<TMVWordEnumThread>();
  std::mutex AskedLock;
  std::vector<std::string> Asked;
  std::atomic<bool> InCheck{false};
};

TEST_F(LiveSpellingTest, ExactlyTheMisspelledWordsAreMarked) {
  Doc.AddTextNoTag("This sentense has two mispeled words, don't 'quote' me.", 0, 0);
  Doc.AddTextNoTag("A second paragraph is fine.", 0, 0);
  Start();
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(MarksOf(Doc, 0), "6:8 23:8");  // "sentense", "mispeled"
  EXPECT_EQ(MarksOf(Doc, 1), "");
  EXPECT_TRUE(Doc.GetItem(0)->SpellChecked);
  EXPECT_TRUE(Doc.GetItem(1)->SpellChecked);
  // An apostrophe between letters stays in the word; quotes around one are not part of it.
  const std::vector<std::string> Words = TakeAsked();
  EXPECT_NE(std::find(Words.begin(), Words.end(), "don't"), Words.end());
  EXPECT_NE(std::find(Words.begin(), Words.end(), "quote"), Words.end());
  EXPECT_EQ(Words.size(), 14u);
}

// The edited word and what follows it in its item are checked again, nothing else.
TEST_F(LiveSpellingTest, AnEditChecksTheEditedWordAgain) {
  Doc.AddTextNoTag("Ths is fine", 0, 0);
  Doc.AddTextNoTag("Another paragraf", 0, 0);
  Start();
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(MarksOf(Doc, 0), "1:3");
  EXPECT_EQ(MarksOf(Doc, 1), "9:8");
  TakeAsked();

  // What the editor does around typing "h" into "paragraf".
  Thread->StopChecking(false);
  Doc.SetItemText(1, "Another paragraph");
  Thread->SetRecheckPosition(&Doc, 1, 17);
  Thread->DelayAndResume();
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(TakeAsked(), std::vector<std::string>{"paragraph"});
  EXPECT_EQ(MarksOf(Doc, 0), "1:3");
  EXPECT_EQ(MarksOf(Doc, 1), "");
}

// Links that are addresses and text in a symbol font are never marked.
TEST_F(LiveSpellingTest, AddressesAndSymbolTextAreNotChecked) {
  const int32_t Link = Sheet.TextStyles().Count();
  Sheet.TextStyles().Add()->SetJump(true);
  const int32_t Symbol = Sheet.TextStyles().Count();
  Sheet.TextStyles().Add()->SetCharset(2);
  Doc.AddTextNoTag("www.exampel.com", Link, 0);
  Doc.AddTextNoTag("qwzx vbnm", Symbol, 0);
  Doc.AddTextNoTag("clickk here", Link, 0);  // a link that is no address is checked
  Start();
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(MarksOf(Doc, 0), "");
  EXPECT_EQ(MarksOf(Doc, 1), "");
  EXPECT_EQ(MarksOf(Doc, 2), "1:6");
}

std::string LongText(int32_t Words) {
  std::string Text;
  for (int32_t I = 0; I < Words; ++I)
    Text += I % 7 == 3 ? "wrongg " : "word ";
  return Text;
}

// Once StopChecking returns the thread no longer reads the document, also when it was asked to
// stop in the middle of checking a word, and the document may change.
TEST_F(LiveSpellingTest, StopReturnsOnlyWhenTheThreadHasLeft) {
  for (int32_t I = 0; I < 20; ++I)
    Doc.AddTextNoTag(LongText(100), 0, 0);
  Start(200us);
  for (int32_t Round = 0; Round < 20; ++Round) {
    std::this_thread::sleep_for(2ms);
    Thread->StopChecking(false);
    EXPECT_FALSE(InCheck.load());
    TakeAsked();
    std::this_thread::sleep_for(2ms);
    EXPECT_TRUE(TakeAsked().empty());
    Doc.SetItemText(Round, LongText(90));  // the change the pause makes safe
    Thread->SetRecheckPosition(&Doc, Round, 0);
    Thread->DelayAndResume();
  }
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(MarksOf(Doc, 19).empty(), false);
}

// Closing while a check runs and marks wait to be delivered: the thread ends, and the records
// still queued find it gone.
TEST_F(LiveSpellingTest, ClosingWhileTheThreadRunsIsClean) {
  for (int32_t I = 0; I < 20; ++I)
    Doc.AddTextNoTag(LongText(200), 0, 0);
  Start(100us);
  std::this_thread::sleep_for(20ms);
  ASSERT_FALSE(Thread->Idle());
  Thread.reset();
  EXPECT_GT(Queue->Pending(), 0u);
  Queue->Pump();
  for (int32_t I = 0; I < Doc.GetItemCount(); ++I)
    EXPECT_EQ(MarksOf(Doc, I), "") << I;
}

}  // namespace
