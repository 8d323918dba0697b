// Live spelling while the text is edited: the marks move with the text, and only the word an
// edit changed is checked again (the checker's calls are counted), in a long document too.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/edit/EditMVData.h"
#include "engine/edit/ViewerServices.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/WordMarks.h"

namespace {

using namespace std::chrono_literals;
using mvx::test::TEditorFixture;

// The words of Text as sorted "start:length" marks: what marking every word gives.
std::string MarksOfEveryWord(const std::string& Text, const std::vector<std::string>& Only = {}) {
  std::vector<std::pair<int32_t, int32_t>> Marks;
  size_t Pos = 0;
  while (Pos < Text.size()) {
    while (Pos < Text.size() && Text[Pos] == ' ')
      ++Pos;
    const size_t Start = Pos;
    while (Pos < Text.size() && Text[Pos] != ' ')
      ++Pos;
    const std::string Word = Text.substr(Start, Pos - Start);
    if (!Word.empty() && (Only.empty() || std::find(Only.begin(), Only.end(), Word) != Only.end()))
      Marks.emplace_back(int32_t(Start) + 1, int32_t(Pos - Start));
  }
  std::string Result;
  for (const auto& [Start, Length] : Marks)
    Result += (Result.empty() ? "" : " ") + std::to_string(Start) + ":" + std::to_string(Length);
  return Result;
}

// The marks of an item sorted by their start (a mark made again goes to the end of the list).
std::string SortedMarks(const TCustomMVData& Data, int32_t ItemNo) {
  std::istringstream In(mvx::test::MarksOf(Data, ItemNo));
  std::vector<std::pair<int32_t, int32_t>> Marks;
  std::string Pair;
  while (In >> Pair)
    Marks.emplace_back(std::stoi(Pair.substr(0, Pair.find(':'))), std::stoi(Pair.substr(Pair.find(':') + 1)));
  std::sort(Marks.begin(), Marks.end());
  std::string Result;
  for (const auto& [Start, Length] : Marks)
    Result += (Result.empty() ? "" : " ") + std::to_string(Start) + ":" + std::to_string(Length);
  return Result;
}

// Words starting with "qz" are misspelt, and so is "goodx"; every question is recorded.
class EditorSpellingEditsTest : public testing::Test {
protected:
  EditorSpellingEditsTest() {
    mvx::InstallViewerServices();
    F.Editor.OnSpellingCheck = [this](const std::string& Word, int32_t) {
      std::lock_guard<std::mutex> Lock(AskedLock);
      Asked.push_back(Word);
      return Word.rfind("qz", 0) == 0 || Word == "goodx";
    };
  }
  void Start(const std::vector<std::string>& Paragraphs) {
    F.SetParagraphs(Paragraphs);
    F.Show();
    F.Editor.StartLiveSpelling();
    ASSERT_TRUE(F.Editor.LiveSpellingRunning());
    ASSERT_TRUE(PumpUntil([&] { return AllMarksOnEveryMisspeltWord(); })) << Marks();
    TakeAsked();
  }
  std::vector<std::string> TakeAsked() {
    std::lock_guard<std::mutex> Lock(AskedLock);
    return std::exchange(Asked, {});
  }
  size_t AskedCount() {
    std::lock_guard<std::mutex> Lock(AskedLock);
    return Asked.size();
  }
  // Delivers the thread's results until Done (at most ten seconds), then for a further 200 ms
  // so that a check too many would be seen.
  template <class TDone>
  bool PumpUntil(TDone Done) {
    const auto Deadline = std::chrono::steady_clock::now() + 10s;
    bool Reached = false;
    while (!Reached && std::chrono::steady_clock::now() < Deadline) {
      F.Editor.Queue().Pump();
      Reached = Done();
      std::this_thread::sleep_for(1ms);
    }
    const auto Settle = std::chrono::steady_clock::now() + 200ms;
    while (std::chrono::steady_clock::now() < Settle) {
      F.Editor.Queue().Pump();
      std::this_thread::sleep_for(1ms);
    }
    return Reached && Done();
  }
  bool AllMarksOnEveryMisspeltWord() {
    TMVEditMVData& Data = F.Editor.EditData();
    for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
      const std::string Text = Data.GetItemTextA(I);
      std::vector<std::string> Wrong;
      std::istringstream In(Text);
      for (std::string W; In >> W;)
        if (W.rfind("qz", 0) == 0 || W == "goodx")
          Wrong.push_back(W);
      if (SortedMarks(Data, I) != MarksOfEveryWord(Text, Wrong))
        return false;
    }
    return true;
  }
  std::string Marks() {
    std::string Result;
    for (int32_t I = 0; I < F.Editor.EditData().GetItemCount(); ++I)
      Result += "[" + SortedMarks(F.Editor.EditData(), I) + "]";
    return Result;
  }
  void Type(char Char) { QTest::keyClick(&F.Widget(), Char); }

  TEditorFixture F{640, 400};
  std::mutex AskedLock;
  std::vector<std::string> Asked;
};

// "qz" and four letters counting up from Number: a thousand different misspelt words.
std::string Word(int32_t Number) {
  std::string W = "qz";
  for (int32_t I = 0; I < 4; ++I, Number /= 26)
    W += char('a' + Number % 26);
  return W;
}

TEST_F(EditorSpellingEditsTest, TypingInALongDocumentChecksOnlyTheTypedWord) {
  std::vector<std::string> Paragraphs;
  for (int32_t P = 0; P < 10; ++P) {
    std::string Text;
    for (int32_t W = 0; W < 100; ++W)
      Text += (W == 0 ? "" : " ") + Word(P * 100 + W);
    Paragraphs.push_back(Text);
  }
  Start(Paragraphs);
  TMVEditMVData& Data = F.Editor.EditData();
  ASSERT_EQ(Data.GetItemCount(), 10);
  std::vector<std::string> Before;
  for (int32_t I = 0; I < 10; ++I)
    Before.push_back(SortedMarks(Data, I));
  EXPECT_EQ(Before[5], MarksOfEveryWord(Paragraphs[5]));

  // Two letters into the middle of word 50 of paragraph 5, each after the other was checked.
  F.Select(5, 50 * 7 + 3, 0);
  Type('k');
  const std::string Once = Word(550).substr(0, 2) + "k" + Word(550).substr(2);
  ASSERT_TRUE(PumpUntil([&] { return AskedCount() >= 1 && AllMarksOnEveryMisspeltWord(); })) << Marks();
  EXPECT_EQ(TakeAsked(), std::vector<std::string>{Once});
  Type('k');
  const std::string Twice = Word(550).substr(0, 2) + "kk" + Word(550).substr(2);
  ASSERT_TRUE(PumpUntil([&] { return AskedCount() >= 1 && AllMarksOnEveryMisspeltWord(); })) << Marks();
  EXPECT_EQ(TakeAsked(), std::vector<std::string>{Twice});

  // Every other mark stays on its word: the ones after the typing moved by two.
  for (int32_t I = 0; I < 10; ++I)
    if (I != 5)
      EXPECT_EQ(SortedMarks(Data, I), Before[I]) << "paragraph " << I;
  EXPECT_EQ(SortedMarks(Data, 5), MarksOfEveryWord(Data.GetItemTextA(5)));
  EXPECT_NE(Data.GetItemTextA(5).find(Twice), std::string::npos);
}

// What an edit of "good qzab qzcd good" checks again, and the marks it leaves: the words an edit
// made, and the other words of the paragraph without a mark ("good" twice); never the marked
// ones.
TEST_F(EditorSpellingEditsTest, AnEditChecksTheWordsItChanged) {
  struct TCase {
    const char* Name;
    int32_t Offs;       // where the caret goes (1-based)
    std::string Keys;   // typed; '\b' is Backspace
    std::vector<std::string> Asked;
    std::string Text;
  };
  const TCase Cases[] = {
      {"a letter inside a marked word", 8, "x", {"good", "good", "qzxab"}, "good qzxab qzcd good"},
      {"a letter right after a marked word", 10, "y", {"good", "good", "qzaby"}, "good qzaby qzcd good"},
      {"a space splitting a marked word", 8, " ", {"ab", "good", "good", "qz"}, "good qz ab qzcd good"},
      {"a letter before a mark, inside a good word", 3, "o", {}, "goood qzab qzcd good"},
      {"Backspace inside a marked word", 9, "\b", {"good", "good", "qzb"}, "good qzb qzcd good"},
      {"Backspace joining two marked words", 11, "\b", {"good", "good", "qzabqzcd"}, "good qzabqzcd good"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    F.Editor.StopLiveSpelling();
    Start({"good qzab qzcd good"});
    F.Select(0, C.Offs, 0);
    for (const char Key : C.Keys) {
      if (Key == '\b')
        QTest::keyClick(&F.Widget(), Qt::Key_Backspace);
      else
        Type(Key);
    }
    EXPECT_EQ(F.Editor.EditData().GetItemTextA(0), C.Text);
    EXPECT_TRUE(PumpUntil([&] { return AskedCount() >= C.Asked.size() && AllMarksOnEveryMisspeltWord(); }))
        << Marks();
    std::vector<std::string> Got = TakeAsked();
    std::sort(Got.begin(), Got.end());
    std::vector<std::string> Want = C.Asked;
    std::sort(Want.begin(), Want.end());
    EXPECT_EQ(Got, Want);
  }
}

// A word edited without touching a mark is checked when the caret leaves it, with the words of
// its paragraph that have no mark.
TEST_F(EditorSpellingEditsTest, AWordEditedAwayFromTheMarksIsCheckedWhenTheCaretLeaves) {
  Start({"good qzab", "qzcd"});
  F.Select(0, 5, 0);
  Type('x');
  EXPECT_TRUE(PumpUntil([] { return true; }));
  EXPECT_TRUE(TakeAsked().empty());
  EXPECT_EQ(SortedMarks(F.Editor.EditData(), 0), "7:4");  // the mark moved with its word
  QTest::keyClick(&F.Widget(), Qt::Key_Down);
  EXPECT_TRUE(PumpUntil([&] { return SortedMarks(F.Editor.EditData(), 0) == "1:5 7:4"; })) << Marks();
  EXPECT_EQ(TakeAsked(), std::vector<std::string>{"goodx"});
  EXPECT_EQ(SortedMarks(F.Editor.EditData(), 1), "1:4");
  EXPECT_EQ(F.CaretItemNo(), 1);
}

}  // namespace
