// A fragment put in at the caret or over the selection: where its paragraphs go, the paragraph
// styles they take, and one undo step that a redo repeats.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClipboardTestSupport.h"
#include "engine/edit/EditMVData.h"
#include "engine/edit/FragmentInsertion.h"
#include "engine/edit/Paste.h"
#include "engine/edit/UndoList.h"
#include "engine/model/ListStyles.h"
#include "engine/model/StandaloneMVData.h"

namespace mvx::cliptest {
namespace {

// The paragraph styles of the paragraphs, in order.
std::vector<int32_t> ParaStyles(const TCustomMVData& Data) {
  std::vector<int32_t> Result;
  for (int32_t I = 0; I < Data.GetItemCount(); ++I)
    if (I == 0 || Data.StartsParagraphAt(I))
      Result.push_back(Data.GetItem(I)->ParaNo);
  return Result;
}

TEST(FragmentInsertion, ParagraphsJoinWhereTheyGo) {
  const struct {
    const char* Name;
    std::vector<const char*> Paragraphs;
    mvx::TMVItemPos From, To;  // To equal to From: the caret only
    const char* Text;
    const char* After;
  } Cases[] = {
      {"inside a word", {"Hello world"}, {0, 4}, {0, 4}, "X\r\nY", "HelX\nYlo world"},
      {"at a paragraph start", {"one", "two"}, {1, 1}, {1, 1}, "X\r\nY", "one\nX\nYtwo"},
      {"at the end", {"one"}, {0, 4}, {0, 4}, "X\r\nY", "oneX\nY"},
      {"into an empty document", {""}, {0, 1}, {0, 1}, "X", "X"},
      {"into an empty paragraph", {"one", "", "three"}, {1, 1}, {1, 1}, "X", "one\nX\nthree"},
      {"over a selection of three paragraphs", {"one", "two", "three"}, {0, 2}, {2, 3}, "Z", "oZree"},
      {"over everything", {"one", "two"}, {0, 1}, {1, 4}, "Z", "Z"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TEditDoc P;
    for (const char* Text : Case.Paragraphs)
      P.Add(Text, 0);
    P.Format();
    if (Case.From.ItemNo == Case.To.ItemNo && Case.From.Offs == Case.To.Offs)
      P.Caret(Case.From.ItemNo, Case.From.Offs);
    else
      P.Select(Case.From.ItemNo, Case.From.Offs, Case.To.ItemNo, Case.To.Offs);
    const std::string Before = P.Native();
    auto Fragment = mvx::MakeFragment(P.Doc);
    ASSERT_TRUE(mvx::ReadTextFragment(Case.Text, *Fragment, 0, 0));
    ASSERT_TRUE(mvx::InsertFragmentAtCaret(P.Doc, *Fragment));
    EXPECT_EQ(P.Dump(), Case.After);
    const std::string After = P.Native();
    ASSERT_EQ(P.Doc.UndoHistory->Count(), 1);
    P.Undo();
    EXPECT_EQ(P.Native(), Before);
    P.Doc.RedoHistory->Redo(P.Doc);
    EXPECT_EQ(P.Native(), After);
  }
}

// The fragment's first paragraph takes the style of the paragraph it joins; what follows the
// caret takes the style of the fragment's last paragraph.
TEST(FragmentInsertion, ParagraphStyles) {
  TEditDoc P;
  const int32_t Target = P.AddPara();
  const int32_t Pasted = P.AddPara();
  P.Add("Hello world", Target);
  P.Format();
  P.Caret(0, 7);
  auto Fragment = mvx::MakeFragment(P.Doc);
  ASSERT_TRUE(mvx::ReadTextFragment("A\r\nB\r\nC", *Fragment, 0, Pasted));
  ASSERT_TRUE(mvx::InsertFragmentAtCaret(P.Doc, *Fragment));
  EXPECT_EQ(P.Dump(), "Hello A\nB\nCworld");
  EXPECT_EQ(ParaStyles(P.Doc), (std::vector<int32_t>{Target, Pasted, Pasted}));
}

// Plain text pasted into a numbered paragraph numbers every paragraph it starts; the same
// paragraphs from a document bring their own markers or none.
TEST(FragmentInsertion, PlainTextContinuesANumberedParagraph) {
  for (const bool PlainText : {true, false}) {
    SCOPED_TRACE(PlainText ? "plain text" : "document");
    TEditDoc P;
    TMVListLevel& Level = *P.Sheet.ListStyles().Add()->Levels().Add();
    Level.SetListType(mvlstDecimal);
    P.Doc.SetListMarker(0, 0, 0, 0, 0, false);
    P.Add("one", -1);
    P.Format();
    P.Caret(1, 4);
    const std::string Before = P.Native();
    auto Fragment = mvx::MakeFragment(P.Doc);
    ASSERT_TRUE(mvx::ReadTextFragment("A\r\nB", *Fragment, 0, 0));
    ASSERT_TRUE(mvx::InsertFragmentAtCaret(P.Doc, *Fragment, PlainText));
    EXPECT_EQ(P.Dump(), PlainText ? "[-11]|oneA\n[-11]|B" : "[-11]|oneA\nB");
    P.Undo();
    EXPECT_EQ(P.Native(), Before);
  }
}

// A fragment that ends with a line put in inside a paragraph (as a drop puts it): the text
// after the caret starts a paragraph of its own after the line.
TEST(FragmentInsertion, WhatFollowsALineStartsAParagraph) {
  TEditDoc P;
  P.Add("abcd");
  P.Format();
  auto Fragment = mvx::MakeFragment(P.Doc);
  Fragment->AddTextNoTag("x", 0, 0);
  Fragment->AddBreak();
  P.Doc.BeginUndoGroup(mvutInsert, true);
  mvx::TMVItemPos End;
  ASSERT_TRUE(mvx::InsertFragmentAt(P.Doc, *Fragment, mvx::TMVItemPos{0, 3}, End));
  P.Format();
  EXPECT_EQ(P.Dump(), "ab|x\n[-1]\ncd");
}

// Deleting a selection: the text after it joins the paragraph it starts in.
TEST(FragmentInsertion, DeleteSelection) {
  const struct {
    mvx::TMVItemPos From, To;
    const char* After;
  } Cases[] = {
      {{0, 2}, {0, 4}, "o\ntwo\nthree"},
      {{0, 4}, {1, 1}, "one|two\nthree"},
      {{0, 1}, {1, 1}, "two\nthree"},
      {{0, 1}, {0, 4}, "\ntwo\nthree"},
      {{1, 1}, {2, 6}, "one\n"},
      {{0, 3}, {2, 2}, "on|hree"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.After);
    TEditDoc P;
    P.Add("one", 0);
    P.Add("two", 0);
    P.Add("three", 0);
    P.Format();
    const std::string Before = P.Native();
    P.Select(Case.From.ItemNo, Case.From.Offs, Case.To.ItemNo, Case.To.Offs);
    ASSERT_TRUE(mvx::DeleteSelectionWithUndo(P.Doc));
    EXPECT_EQ(P.Dump(), Case.After);
    P.Undo();
    EXPECT_EQ(P.Native(), Before);
  }
}

// Deleting across paragraphs, or pasting over them, joins what is left into one paragraph: every
// item of it has the style of the item before it, also where the last paragraph went on in more
// items.
TEST(FragmentInsertion, JoinedParagraphHasOneStyle) {
  const struct {
    mvx::TMVItemPos From, To;
  } Ranges[] = {{{0, 2}, {1, 2}}, {{0, 1}, {1, 2}}, {{0, 2}, {2, 1}},
                {{0, 4}, {1, 1}}, {{0, 1}, {1, 4}}, {{0, 2}, {2, 3}}};
  for (const auto& Range : Ranges) {
    for (const bool Paste : {false, true}) {
      SCOPED_TRACE(testing::Message() << (Paste ? "paste " : "delete ") << Range.From.ItemNo << ","
                                      << Range.From.Offs << " " << Range.To.ItemNo << "," << Range.To.Offs);
      TEditDoc P;
      const int32_t First = P.AddPara();
      const int32_t Second = P.AddPara();
      P.Add("one", First);
      P.Add("two", Second);
      P.Add(" more", -1);  // the second paragraph goes on in another item
      P.Add("three", Second);
      P.Format();
      P.Select(Range.From.ItemNo, Range.From.Offs, Range.To.ItemNo, Range.To.Offs);
      if (Paste) {
        auto Fragment = mvx::MakeFragment(P.Doc);
        ASSERT_TRUE(mvx::ReadTextFragment("X", *Fragment, 0, First));
        ASSERT_TRUE(mvx::InsertFragmentAtCaret(P.Doc, *Fragment));
      } else {
        ASSERT_TRUE(mvx::DeleteSelectionWithUndo(P.Doc));
      }
      for (int32_t I = 1; I < P.Doc.GetItemCount(); ++I)
        if (!P.Doc.StartsParagraphAt(I))
          EXPECT_EQ(P.Doc.GetItem(I)->ParaNo, P.Doc.GetItem(I - 1)->ParaNo) << "item " << I << ": " << P.Dump();
    }
  }
}

}  // namespace

}  // namespace mvx::cliptest
