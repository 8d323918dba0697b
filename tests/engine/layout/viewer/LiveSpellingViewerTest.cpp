// Live spelling in a viewer without a display: the viewer's thread asks OnSpellingCheck about
// each word and its marks come back through the viewer's queue; text added while it runs is
// checked too; stopping, clearing or destroying the viewer ends the thread.
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "ViewerTestSupport.h"
#include "engine/model/ItemInfo.h"
#include "platform/controls/HeadlessHost.h"
#include "tests/support/WordMarks.h"

namespace {

using namespace mvx::viewertest;
using namespace std::chrono_literals;

using mvx::test::MarksOf;

struct LiveSpellingViewerFixture : testing::Test {
  LiveSpellingViewerFixture() {
    InstallLinearText();  // the program's start-up of the views
    PrepareSheet(Sheet);
    View->SetStyle(&Sheet);
    View->SetBounds(0, 0, 300, 200);
    Host = std::make_unique<THeadlessHost>(*View, 300, 200);
    View->OnSpellingCheck = [](const std::string& Word, int32_t) {
      static const std::set<std::string> Wrong{"sentense", "mispeled", "wrnog"};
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

  TMVStyle Sheet;
  std::unique_ptr<TMarrowView> View = std::make_unique<TMarrowView>();
  std::unique_ptr<THeadlessHost> Host;
};

TEST_F(LiveSpellingViewerFixture, TheViewersThreadMarksTheMisspeltWords) {
  View->AddTextNoTag("This sentense has two mispeled words.", 0, 0);
  View->Format();
  View->StartLiveSpelling();
  ASSERT_TRUE(View->LiveSpellingRunning());
  EXPECT_TRUE(PumpUntil(0, "6:8 23:8"));
  // Text added while the thread runs is checked as well.
  View->AddTextNoTag("Another wrnog one.", 0, 0);
  View->Format();
  EXPECT_TRUE(PumpUntil(1, "9:5"));
  View->StopLiveSpelling();
  EXPECT_FALSE(View->LiveSpellingRunning());
  EXPECT_EQ(MarksOf(View->MVData(), 0), "");
  EXPECT_EQ(MarksOf(View->MVData(), 1), "");
}

TEST_F(LiveSpellingViewerFixture, ItDoesNotStartWithoutAStyleSheetOrAHandler) {
  View->AddTextNoTag("sentense", 0, 0);
  View->OnSpellingCheck = nullptr;
  View->StartLiveSpelling();
  EXPECT_FALSE(View->LiveSpellingRunning());
  View->OnSpellingCheck = [](const std::string&, int32_t) { return true; };
  View->SetStyle(nullptr);
  View->StartLiveSpelling();
  EXPECT_FALSE(View->LiveSpellingRunning());
}

TEST_F(LiveSpellingViewerFixture, ClearingOrDestroyingTheViewerEndsTheThread) {
  for (int32_t I = 0; I < 200; ++I)
    View->AddTextNoTag("sentense mispeled and more words to walk", 0, 0);
  View->Format();
  View->StartLiveSpelling();
  Host->ProcessMessages();
  View->Clear();
  EXPECT_FALSE(View->LiveSpellingRunning());
  Host->ProcessMessages();  // what the thread handed back before it went finds no items

  View->AddTextNoTag("sentense", 0, 0);
  View->Format();
  View->StartLiveSpelling();
  View.reset();             // joins the thread
  Host->ProcessMessages();  // records for the viewer that went are dropped
}

}  // namespace
