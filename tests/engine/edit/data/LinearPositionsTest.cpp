// Linear character positions: counting, conversions both ways, the text of a range, and the
// selection and caret as linear positions.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EditDataTestSupport.h"
#include "engine/edit/LinearPositions.h"
#include "engine/layout/FixedAreaFormattedData.h"

namespace {

using mvx::edittest::TEditDocument;

// An item holding documents of its own, as a table holds its cells.
class TTestCellsItem : public TCustomMVItemInfo {
public:
  struct TPosition : TMVSubDataPosition {
    size_t Index = 0;
  };
  explicit TTestCellsItem(TCustomMVData* Document) : TCustomMVItemInfo(Document) { StyleNo = mvsTable; }
  bool GetBoolProperty(TMVItemQuery Query) const override {
    return Query == mviqHasSubDocuments || Query == mviqFullLine || TCustomMVItemInfo::GetBoolProperty(Query);
  }
  TCustomMVData* GetSubMVData(std::unique_ptr<TMVSubDataPosition>& Position, TMVSubDataKind Kind) override {
    if (Kind == mvsdFirst) {
      Position = std::make_unique<TPosition>();
    } else if (Kind == mvsdNext && Position) {
      ++static_cast<TPosition&>(*Position).Index;
    } else {
      return nullptr;
    }
    const size_t Index = static_cast<TPosition&>(*Position).Index;
    return Index < Cells.size() ? Cells[Index].get() : nullptr;
  }
  std::vector<std::unique_ptr<TMVFixedAreaFormattedData>> Cells;
};

// A table of one row: a cell per text.
void AddTable(TEditDocument& T, const std::vector<std::string>& Texts) {
  auto Item = std::make_unique<TTestCellsItem>(&T.Doc);
  for (const std::string& Text : Texts) {
    auto Cell = std::make_unique<TMVFixedAreaFormattedData>(&T.Sheet, &T.Canvas);
    Cell->AddTextNoTag(Text, 0, 0);
    Item->Cells.push_back(std::move(Cell));
  }
  T.Doc.AddItem("", std::move(Item));
}

// Restores the engine-wide break length after each test.
class LinearPositions : public ::testing::Test {
protected:
  void TearDown() override { mvx::SetLinearParaBreakLength(1); }

  TEditDocument T;
};

// Documents of each kind of item, with their length and whole text.
TEST_F(LinearPositions, LengthAndText) {
  struct {
    const char* Name;
    std::function<void(TEditDocument&)> Build;
    int32_t Length;
    std::string Text;
  } const Cases[] = {
      {"empty document", [](TEditDocument&) {}, 0, ""},
      {"two paragraphs: the break counts 1",
       [](TEditDocument& T) {
         T.Add("ab");
         T.Add("cd");
       },
       5, "ab\rcd"},
      {"two items on one line have no break",
       [](TEditDocument& T) {
         T.Add("ab");
         T.Add("cd", -1);
       },
       4, "abcd"},
      {"a line break inside a paragraph counts as a break",
       [](TEditDocument& T) {
         T.Add("ab");
         T.AddLineBreak("c");
       },
       4, "ab\rc"},
      {"a picture is one space, a tab item a tab",
       [](TEditDocument& T) {
         T.Add("a");
         T.AddPicture(10, 10, -1);
         T.AddTab();
         T.Add("b", -1);
       },
       4, "a \tb"},
      {"UTF-16 text counts units",
       [](TEditDocument& T) {
         T.AddWide(u"x\u00E9y", 0, T.AddTextStyle());
         T.Add("z");
       },
       5, "x\xE9y\rz"},
      {"a table of two one-letter cells after a one-letter paragraph",
       [](TEditDocument& T) {
         T.Add("a");
         AddTable(T, {"b", "c"});
       },
       7, "a\r\rb\rc\r"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TEditDocument Document;
    Case.Build(Document);
    EXPECT_EQ(MVGetLinearTextLength(Document.Doc), Case.Length);
    EXPECT_EQ(MVGetLinearTextRange(Document.Doc, 0, -1), Case.Text);
  }
}

TEST_F(LinearPositions, TextOfARange) {
  T.Add("abc");
  T.AddPicture(10, 10, -1);
  T.Add("de");
  struct {
    int32_t Start, Length;
    std::string Text;
  } const Cases[] = {
      {0, 0, ""},       // length 0: nothing
      {1, 2, "bc"},     // inside one item
      {2, 3, "c \r"},   // across the picture and the break
      {4, 2, "\rd"},    // from the break
      {3, -1, " \rde"}, // to the end
      {6, 5, "e"},      // cut at the end
      {20, 1, ""},      // past the end
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Start);
    EXPECT_EQ(MVGetLinearTextRange(T.Doc, Case.Start, Case.Length), Case.Text);
  }
}

// Every linear position of a document goes to an item position and back unchanged; the
// item positions at the ends of items are the ones a caret stands at.
TEST_F(LinearPositions, ConversionsBothWays) {
  T.Add("ab");                  // item 0: positions 0..2
  T.AddPicture(10, 10, -1);     // item 1: 2 (before) .. 3 (after)
  T.AddWide(u"c\U0001F600", -1, T.AddTextStyle());  // item 2: three UTF-16 units, 3..6
  T.Add("d");                   // item 3: after the break, 7..8
  struct {
    int32_t Pos, ItemNo, Offset;
  } const Cases[] = {
      {0, 0, 1}, {2, 0, 3},  // the end of "ab" is where the picture starts
      {3, 1, 1},             // after the picture
      {4, 2, 2}, {5, 2, 3}, {6, 2, 4},
      {7, 3, 1}, {8, 3, 2},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Pos);
    int32_t Pos = Case.Pos, Offset = -1, ItemNo = -1;
    TCustomMVData* Found = nullptr;
    ASSERT_TRUE(MVLinearToItemPos(T.Doc, Pos, Offset, ItemNo, Found));
    EXPECT_EQ(Found, &T.Doc);
    EXPECT_EQ(ItemNo, Case.ItemNo);
    EXPECT_EQ(Offset, Case.Offset);
    int32_t Back = 0;
    ASSERT_TRUE(MVItemPosToLinear(T.Doc, T.Doc, Back, Case.Offset, Case.ItemNo));
    EXPECT_EQ(Back - mvx::LinearParaBreakLength(), Case.Pos);
  }
  // Before the picture is the same place as the end of "ab".
  int32_t Before = 0;
  MVItemPosToLinear(T.Doc, T.Doc, Before, 0, 1);
  EXPECT_EQ(Before - 1, 2);
  int32_t Pos = 9, Offset = 0, ItemNo = 0;
  TCustomMVData* Found = nullptr;
  EXPECT_FALSE(MVLinearToItemPos(T.Doc, Pos, Offset, ItemNo, Found));
}

TEST_F(LinearPositions, PositionsInsideCells) {
  T.Add("a");
  AddTable(T, {"bc", "d"});
  auto& Table = static_cast<TTestCellsItem&>(*T.Doc.GetItem(1));
  struct {
    int32_t Pos;
    TCustomMVData* Document;
    int32_t ItemNo, Offset;
  } const Cases[] = {
      {1, &T.Doc, 0, 2},            // the end of "a"
      {2, &T.Doc, 1, 0},            // before the table
      {3, Table.Cells[0].get(), 0, 1},
      {5, Table.Cells[0].get(), 0, 3},
      {6, Table.Cells[1].get(), 0, 1},
      {7, Table.Cells[1].get(), 0, 2},
      {8, &T.Doc, 1, 1},            // after the table
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Pos);
    int32_t Pos = Case.Pos, Offset = -1, ItemNo = -1;
    TCustomMVData* Found = nullptr;
    ASSERT_TRUE(MVLinearToItemPos(T.Doc, Pos, Offset, ItemNo, Found));
    EXPECT_EQ(Found, Case.Document);
    EXPECT_EQ(ItemNo, Case.ItemNo);
    EXPECT_EQ(Offset, Case.Offset);
    int32_t Back = 0;
    ASSERT_TRUE(MVItemPosToLinear(T.Doc, *Case.Document, Back, Case.Offset, Case.ItemNo));
    EXPECT_EQ(Back - 1, Case.Pos);
  }
  EXPECT_EQ(MVGetLinearTextLength(T.Doc), 8);
}

TEST_F(LinearPositions, TwoCharacterBreaks) {
  mvx::SetLinearParaBreakLength(2);
  T.Add("ab");
  T.Add("cd");
  EXPECT_EQ(MVGetLinearTextLength(T.Doc), 6);
  EXPECT_EQ(MVGetLinearTextRange(T.Doc, 0, -1), "ab\r\ncd");
  EXPECT_EQ(MVGetLinearTextRange(T.Doc, 1, 4), "b\r\nc");
  int32_t Pos = 4, Offset = 0, ItemNo = 0;
  TCustomMVData* Found = nullptr;
  ASSERT_TRUE(MVLinearToItemPos(T.Doc, Pos, Offset, ItemNo, Found));
  EXPECT_EQ(ItemNo, 1);
  EXPECT_EQ(Offset, 1);
}

TEST_F(LinearPositions, SelectionAndCaret) {
  T.Add("ab");
  T.Add("cd");
  T.FormatFor();
  int32_t Start = -1, Length = -1;
  MVSetLinearSelection(T.Doc, 1, 3);
  MVGetLinearSelection(T.Doc, Start, Length);
  EXPECT_EQ(Start, 1);
  EXPECT_EQ(Length, 3);
  // Made backwards: the anchor stays the start, the length is negative.
  MVSetLinearSelection(T.Doc, 4, -3);
  MVGetLinearSelection(T.Doc, Start, Length);
  EXPECT_EQ(Start, 4);
  EXPECT_EQ(Length, -3);
  // An end past the document changes nothing.
  MVSetLinearSelection(T.Doc, 0, 40);
  MVGetLinearSelection(T.Doc, Start, Length);
  EXPECT_EQ(Start, 4);

  MVSetLinearCaretPos(T.Doc, 3);
  EXPECT_EQ(T.Doc.GetCaretItemNo(), 1);
  EXPECT_EQ(T.Doc.GetCaretOffset(), 1);
  EXPECT_EQ(MVGetLinearCaretPos(T.Doc), 3);
  MVSetLinearCaretPos(T.Doc, 2);
  EXPECT_EQ(T.Doc.GetCaretItemNo(), 0);
  EXPECT_EQ(T.Doc.GetCaretOffset(), 3);
  EXPECT_EQ(MVGetLinearCaretPos(T.Doc), 2);
}

}  // namespace
