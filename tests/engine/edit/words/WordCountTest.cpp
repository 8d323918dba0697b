// Counting and walking the words of a document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClipboardTestSupport.h"
#include "engine/edit/EditMVData.h"
#include "engine/edit/UndoList.h"
#include "engine/edit/WordCount.h"
#include "engine/layout/MarrowView.h"
#include "engine/model/FontInfo.h"
#include "engine/model/PlainText.h"
#include "platform/controls/MessageQueue.h"
#include "tests/support/TestSupport.h"

namespace mvx::cliptest {
namespace {

const std::string& Delimiters() { return TCustomMarrowView::DefaultDelimiters(); }

// The words as the walk hands them over.
class TWordList : public TMVWordEnumerator {
public:
  std::vector<std::string> Words;

protected:
  bool ProcessWord() override {
    Words.push_back(Word);
    return true;
  }
};

// A text whose words are separated the way both rules agree on: the count equals wc -w.
TEST(WordCount, AgreesWithWcOnPlainText) {
  MVX_REQUIRE_TOOL("wc");
  const std::string Path = mvx::test::DataPath("edit/words-agree.txt");
  const mvx::test::ToolResult Wc = mvx::test::RunTool({mvx::test::FindTool("wc"), "-w", Path});
  ASSERT_EQ(Wc.ExitCode, 0);
  TEditDoc P;
  ASSERT_TRUE(mvx::LoadTextFromFile(P.Doc, Path, 0, 0, false));
  TWordCounter Counter;
  EXPECT_EQ(Counter.CountWords(P.Doc, Delimiters()), std::stoi(Wc.Output));
}

// Where the rules differ: the delimiters end words that wc keeps whole, and a delimiter standing
// alone is no word.
TEST(WordCount, WhereTheDelimitersDecide) {
  const struct {
    const char* Text;
    int32_t Words;  // wc -w counts 1, 1, 1, 3, 1, 2
  } Cases[] = {
      {"well-known", 2}, {"and/or", 2}, {"end.Start", 2}, {"x - y", 2}, {"a+b=c", 3}, {"word\xA0word", 2},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    TEditDoc P;
    P.Add(Case.Text);
    TWordCounter Counter;
    EXPECT_EQ(Counter.CountWords(P.Doc, Delimiters()), Case.Words);
  }
}

TEST(WordCount, SymbolTextAndItemsInALine) {
  TEditDoc P;
  const int32_t Symbol = mvx::test::AddTextStyle(P.Sheet);
  P.Sheet.TextStyles().Items(Symbol)->SetCharset(2);
  P.Add("two words");
  P.Add("not counted", -1, Symbol);
  P.Add("three more words", 0);
  P.Add("last", -1);  // a word at the very end without a delimiter after it
  TWordCounter Counter;
  EXPECT_EQ(Counter.CountWords(P.Doc, Delimiters()), 6);
}

// From the caret the walk starts at the start of the caret's word; at the end of the document
// it starts again from the beginning.
TEST(WordEnumerator, FromTheCaret) {
  TEditDoc P;
  P.Add("alpha beta gamma");
  P.Add("delta", 0);
  P.Format();
  const struct {
    int32_t ItemNo, Offs;
    std::vector<std::string> Words;
  } Cases[] = {
      {0, 9, {"beta", "gamma", "delta"}},
      {0, 17, {"delta"}},
      {1, 6, {"alpha", "beta", "gamma", "delta"}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Offs);
    P.Caret(Case.ItemNo, Case.Offs);
    TWordList List;
    List.Run(P.Doc, Delimiters(), false);
    EXPECT_EQ(List.Words, Case.Words);
  }
}

// A handler that replaces a word by a longer one goes on with the word after it; the
// replacement is one undo step.
TEST(WordEnumerator, ReplacingGoesOnAfterTheReplacement) {
  class TLonger : public TMVWordEnumerator {
  public:
    std::vector<std::string> Seen;

  protected:
    bool ProcessWord() override {
      Seen.push_back(Word);
      if (Word == "ab") {
        Word = "ab ab ab";
        Replace = true;
      }
      return true;
    }
  } Walk;
  TEditDoc P;
  P.Add("x ab y");
  P.Format();
  const std::string Before = P.Native();
  Walk.Run(P.Doc, Delimiters(), true);
  EXPECT_EQ(Walk.Seen, (std::vector<std::string>{"x", "ab", "y"}));
  EXPECT_EQ(P.Dump(), "x ab ab ab y");
  EXPECT_EQ(P.Doc.UndoHistory->Count(), 1);
  P.Undo();
  EXPECT_EQ(P.Native(), Before);
}

// What the user does while a count runs waits in the queue: the walk never lets it in, so an
// edit cannot free the items being walked.
TEST(WordEnumerator, PostedEditsWaitUntilTheWalkEnds) {
  TEditDoc P;
  for (int32_t I = 0; I < 30; ++I)
    P.Add("one two three four five six seven eight nine ten", 0);
  auto Queue = std::make_shared<TMessageQueue>([&](TControlMessage&) { P.Doc.Clear(); });
  class TPosting : public TWordCounter {
  public:
    std::shared_ptr<TMessageQueue> Queue;

  protected:
    bool ProcessWord() override {
      if (Count == 100)
        Queue->Post(std::make_unique<TControlMessage>(WM_USER));
      return TWordCounter::ProcessWord();
    }
  } Counter;
  Counter.Queue = Queue;
  EXPECT_EQ(Counter.CountWords(P.Doc, Delimiters()), 300);
  EXPECT_EQ(Queue->Pending(), 1u);
  Queue->Pump();
  EXPECT_EQ(P.Doc.GetItemCount(), 0);
}

}  // namespace
}  // namespace mvx::cliptest
