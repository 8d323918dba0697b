// Text and paragraph styles, conversion events and style templates applied to the selection:
// the items each application leaves, and undo and redo giving back the native save before and
// after it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "StyleTestSupport.h"
#include "engine/model/FontInfo.h"
#include "engine/model/ParaInfo.h"
#include "engine/model/StyleTemplates.h"
#include "engine/model/TextItem.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"

namespace {

using mvx::styletest::TStyleDocument;

// "hello world" | "second para" | "third"
void ThreeParagraphs(TStyleDocument& T) {
  // The three are items 0, 1 and 2. Offsets run from 1, before the first character, to the length
  // plus 1, so "hello world" goes from 1 to 12 and offset 7 stands after the space.
  T.Add("hello world");
  T.Add("second para");
  T.Add("third");
  T.Format();
}

TEST(TextStyleApplication, SelectionsAndTheItemsTheyLeave) {
  struct {
    const char* Name;
    int32_t StartNo, StartOffs, EndNo, EndOffs;
    bool WholeParagraphs;
    const char* Items;
  } const Cases[] = {
      {"over three paragraphs: heads and tails split off", 0, 7, 2, 3, false,
       "/hello |0 world|1 /second para|1 /th|1 ird|0"},
      {"inside one word: head and tail keep the old style", 0, 2, 0, 4, false,
       "/h|0 el|1 lo world|0 /second para|0 /third|0"},
      {"from an item start to inside it", 1, 1, 1, 7, false, "/hello world|0 /second|1  para|0 /third|0"},
      {"from inside an item to its end", 1, 7, 1, 12, false, "/hello world|0 /second|0  para|1 /third|0"},
      {"one whole item", 1, 1, 1, 12, false, "/hello world|0 /second para|1 /third|0"},
      {"whole paragraphs", 0, 7, 1, 2, true, "/hello world|1 /second para|1 /third|0"},
  };
  // In the first row, offset 7 of item 0 leaves "hello " behind and offset 3 of item 2 takes "th"
  // into the change. The last row also has its ends inside items but passes WholeParagraphs, so
  // both paragraphs are converted undivided.
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TStyleDocument T;
    ThreeParagraphs(T);
    T.InstallTextStyleConverter();
    T.Select(C.StartNo, C.StartOffs, C.EndNo, C.EndOffs);
    T.ExpectUndoable(
        [&] {
          T.Doc.Formats = 0;
          T.Doc.ApplyTextStyleToSelection(1, TMVEditMVData::mvscTextStyle, C.WholeParagraphs);
          // Laid out in part, as a whole format lays it out.
          EXPECT_EQ(T.Doc.Formats, 0);
          // Taken before FullLayout, which formats the document anew and would hide a wrong
          // partial layout. Style 1 is wider and taller, so text left unmoved beside or below it
          // shows in the lefts and tops.
          const std::string Partial = T.Layout(T.Doc);
          EXPECT_EQ(Partial, T.FullLayout());
        },
        C.Items);
  }
}

TEST(TextStyleApplication, EqualNeighboursAreJoinedAgain) {
  TStyleDocument T;
  ThreeParagraphs(T);
  T.InstallTextStyleConverter();
  T.Select(0, 3, 0, 6);
  T.Doc.ApplyTextStyleToSelection(1, TMVEditMVData::mvscTextStyle, false);
  ASSERT_EQ(T.Items(), "/he|0 llo|1  world|0 /second para|0 /third|0");
  // The selection outlives the split into three items, so this second call works on "llo" again.
  // Back in style 0 it equals both neighbours, and the three pieces merge into one item.
  T.Doc.ApplyTextStyleToSelection(0, TMVEditMVData::mvscTextStyle, false);
  EXPECT_EQ(T.Items(), "/hello world|0 /second para|0 /third|0");
  // The selection is the same text as before.
  EXPECT_EQ(T.Selection(), "0:3-0:6");
}

TEST(TextStyleApplication, AConverterThatKeepsEveryStyleChangesNothing) {
  TStyleDocument T;
  ThreeParagraphs(T);
  T.Doc.StyleConverter = [](int32_t StyleNo, int32_t, int32_t, bool, int32_t& NewStyleNo, bool) {
    NewStyleNo = StyleNo;
  };
  const std::string Before = T.Native();
  T.Select(0, 3, 2, 2);
  T.Doc.ApplyTextStyleToSelection(1, TMVEditMVData::mvscTextConversion, false);
  EXPECT_EQ(T.Native(), Before);
  // Both ends of the selection lie inside an item, after "he" and after "t"; pieces left split for
  // nothing would make five items.
  EXPECT_EQ(T.Doc.GetItemCount(), 3);
}

TEST(TextStyleApplication, TheConverterIsAskedForTheCurrentStyleAndForEachItem) {
  TStyleDocument T;
  T.Add("hello world");
  T.Add("second", 1, 1);
  T.Format();
  std::vector<std::string> Asked;
  T.Doc.StyleConverter = [&Asked](int32_t StyleNo, int32_t ParaNo, int32_t UserData, bool AppliedToText,
                                  int32_t& NewStyleNo, bool WholeParagraphs) {
    Asked.push_back(std::to_string(StyleNo) + "@" + std::to_string(ParaNo) + (AppliedToText ? " text" : " current") +
                    (WholeParagraphs ? " whole" : ""));
    NewStyleNo = UserData;
  };
  T.Doc.CurrentTextStyle = 0;
  T.Select(0, 7, 1, 3);
  T.Doc.ApplyTextStyleToSelection(2, TMVEditMVData::mvscTextConversion, false);
  // The current style is asked about first, then the selected items from the last to the first:
  // "second" with text style 1 and paragraph style 1, then "hello world" with 0 and 0.
  EXPECT_EQ(Asked, (std::vector<std::string>{"0@0 current", "1@1 text", "0@0 text"}));
  // The converter answers with UserData, 2 here, which is the UTF-16 style, so "world" becomes 10
  // bytes and "se" 4.
  EXPECT_EQ(T.Items(), "/hello |0 u10|2 /u4|2@1 cond|1@1");
  EXPECT_EQ(T.Doc.CurrentTextStyle, 2);
}

TEST(TextStyleApplication, ABackwardSelectionStaysBackward) {
  TStyleDocument T;
  ThreeParagraphs(T);
  T.InstallTextStyleConverter();
  // The start lies after the end: the selection was made from after "sec" back to after "hello ".
  T.Select(1, 4, 0, 7);
  T.Doc.ApplyTextStyleToSelection(1, TMVEditMVData::mvscTextStyle, false);
  EXPECT_EQ(T.Items(), "/hello |0 world|1 /sec|1 ond para|0 /third|0");
  int32_t StartNo = 0, EndNo = 0, StartOffs = 0, EndOffs = 0;
  T.Doc.GetSelectionBounds(StartNo, EndNo, StartOffs, EndOffs, false);
  // Splitting "world" off moves "sec" from item 1 to 2, and its offset stays 4. The other bound
  // stays at the end of "hello " and does not move on to the start of "world".
  EXPECT_EQ(StartNo, 2);  // the end of "sec"
  EXPECT_EQ(StartOffs, 4);
  EXPECT_EQ(EndNo, 0);    // the end of "hello "
  EXPECT_EQ(EndOffs, 7);
  EXPECT_FALSE(T.Doc.IsSelectionForward());
}

TEST(TextStyleApplication, ASplitProtectedItemIsConvertedWhole) {
  TStyleDocument T;
  T.Add("protected", 0, 3);
  T.Add(" plain", -1);
  T.Doc.GetItem(1)->SetSameLineFlag(true);
  T.Format();
  T.InstallTextStyleConverter();
  T.Select(0, 4, 1, 3);
  // Style 3 forbids splitting, so a selection from offset 4 takes in the whole of "protected". The
  // next item is divided after " p", and that piece, now also in style 1, joins the word before
  // it.
  T.ExpectUndoable([&] { T.Doc.ApplyTextStyleToSelection(1, TMVEditMVData::mvscTextStyle, false); },
                 "/protected p|1 lain|0");
}

TEST(TextStyleApplication, AUnicodeStyleReencodesTheText) {
  TStyleDocument T;
  T.Add("abc def");
  T.Format();
  T.InstallTextStyleConverter();
  T.Select(0, 5, 0, 8);
  T.ExpectUndoable([&] { T.Doc.ApplyTextStyleToSelection(2, TMVEditMVData::mvscTextStyle, false); },
                 "/abc |0 u6|2");
  // ExpectUndoable ends with a redo, so one more undo is needed to get the single plain item back,
  // in which offsets 1 to 8 select all seven characters.
  T.Undo();
  T.Select(0, 1, 0, 8);
  T.Doc.ApplyTextStyleToSelection(2, TMVEditMVData::mvscTextStyle, false);
  // Seven characters give 14 bytes, low byte first. The length is passed because the zero bytes
  // would end a plain C string after "a".
  EXPECT_EQ(T.Doc.GetItemTextRaw(0), std::string("a\0b\0c\0 \0d\0e\0f\0", 14));
  // And back to single bytes.
  T.Doc.ApplyTextStyleToSelection(0, TMVEditMVData::mvscTextStyle, false);
  EXPECT_EQ(T.Items(), "/abc def|0");
}

TEST(TextStyleApplication, TagsAreClearedOnlyOnConvertedItemsWhenAsked) {
  for (const bool ClearTags : {false, true}) {
    SCOPED_TRACE(ClearTags ? "clearing" : "keeping");
    TStyleDocument T;
    T.Doc.ClearTags = ClearTags;
    ThreeParagraphs(T);
    // The tags are set before the split, so the pieces inherit 7: "hello " and "cond para" keep it
    // in both passes, while the converted "world" and "se" lose it when ClearTags is on.
    for (int32_t I = 0; I < 3; ++I)
      T.Doc.GetItem(I)->Tag = int32_t(7);
    T.InstallTextStyleConverter();
    T.Select(0, 7, 1, 3);
    T.Doc.ApplyTextStyleToSelection(1, TMVEditMVData::mvscTextStyle, false);
    ASSERT_EQ(T.Items(), "/hello |0 world|1 /se|1 cond para|0 /third|0");
    const int32_t Converted = ClearTags ? 0 : 7;
    for (const auto& [ItemNo, Tag] : {std::pair{0, 7}, {1, Converted}, {2, Converted}, {3, 7}, {4, 7}})
      EXPECT_EQ(T.Doc.GetItemTag(ItemNo), TMVTag(int32_t(Tag))) << "item " << ItemNo;
  }
}

TEST(TextStyleApplication, WithoutASelectionOnlyTheCaretPlaceChanges) {
  TStyleDocument T;
  T.Add("text");
  T.Add("");
  T.Format();
  T.InstallTextStyleConverter();
  // In non-empty text: the current style only, and no undo step.
  T.PutCaret(0, 3);
  T.Doc.ApplyTextStyleToSelection(1, TMVEditMVData::mvscTextStyle, false);
  EXPECT_EQ(T.Doc.CurrentTextStyle, 1);
  EXPECT_EQ(T.Items(), "/text|0 /|0");
  EXPECT_EQ(T.Doc.UndoHistory->Count(), 0);
  // In an empty paragraph: that empty item too, undoably.
  T.PutCaret(1, 1);
  T.ExpectUndoable([&] { T.Doc.ApplyTextStyleToSelection(1, TMVEditMVData::mvscTextStyle, false); },
                 "/text|0 /|1");
  EXPECT_EQ(T.Doc.CurrentTextStyle, 1);
}

// "before" | a table of one row, "a" and "b" in its cells | "after"
TMVTableItemInfo& AddTable(TStyleDocument& T) {
  T.Add("before");
  auto Table = std::make_unique<TMVTableItemInfo>(1, 2, &T.Doc);
  Table->GetCell(0, 0)->AddTextNoTag("a", 0, 0);
  Table->GetCell(0, 1)->AddTextNoTag("b", 0, 0);
  // The reference is taken before the move, which empties the pointer but leaves the table where
  // it is.
  TMVTableItemInfo& Result = *Table;
  T.Doc.AddItem("", std::move(Table));
  T.Add("after");
  T.Format();
  return Result;
}

// Reads the first item of the two cells in row 0 as text style, "@" and paragraph style, so "1@0
// 1@0 " means text style 1 and paragraph style 0 in both. The table needs at least two columns.
std::string CellStyles(TMVTableItemInfo& Table) {
  std::string S;
  for (int32_t Col = 0; Col < 2; ++Col) {
    const TCustomMVData& Cell = *Table.GetCell(0, Col);
    S += std::to_string(Cell.GetItem(0)->StyleNo) + "@" + std::to_string(Cell.GetItem(0)->ParaNo) + " ";
  }
  return S;
}

TEST(TextStyleApplication, ASelectionHoldingATableConvertsItsCells) {
  TStyleDocument T;
  TMVTableItemInfo& Table = AddTable(T);
  T.InstallTextStyleConverter();
  const std::string Before = T.Native();
  T.Select(0, 3, 2, 3);
  T.Doc.ApplyTextStyleToSelection(1, TMVEditMVData::mvscTextStyle, false);
  EXPECT_EQ(CellStyles(Table), "1@0 1@0 ");
  EXPECT_EQ(T.Items(), "/be|0 fore|1 /[TMVTableItemInfo] /af|1 ter|0");
  const std::string After = T.Native();
  T.Undo();
  // Table is read again after undo and redo, so both must keep the same table object and change
  // its cells in place.
  EXPECT_EQ(CellStyles(Table), "0@0 0@0 ");
  EXPECT_EQ(T.Native(), Before);
  T.Redo();
  EXPECT_EQ(CellStyles(Table), "1@0 1@0 ");
  EXPECT_EQ(T.Native(), After);
}

TEST(TextStyleApplication, ATableWithSelectedCellsConvertsThoseCells) {
  TStyleDocument T;
  T.Add("before");
  auto Made = std::make_unique<TMVTableItemInfo>(1, 3, &T.Doc);
  for (int32_t Col = 0; Col < 3; ++Col)
    Made->GetCell(0, Col)->AddTextNoTag(std::string(1, char('a' + Col)), 0, 0);
  TMVTableItemInfo& Table = *Made;
  T.Doc.AddItem("", std::move(Made));
  T.Format();
  // The first two cells selected, the table chosen.
  Table.SelStartRow = 0;
  Table.SelStartCol = 0;
  Table.SelColOffs = 1;
  Table.TableState |= mvtsMultiCellSel;
  T.Doc.Interaction().ChosenItem = &Table;
  T.InstallTextStyleConverter();
  T.Doc.ApplyTextStyleToSelection(1, TMVEditMVData::mvscTextStyle, false);
  // The two converted cells make one undo step together.
  EXPECT_EQ(T.Doc.UndoHistory->Count(), 1);
  const auto Styles = [&Table] {
    std::string S;
    for (int32_t Col = 0; Col < 3; ++Col)
      S += std::to_string(Table.GetCell(0, Col)->GetItem(0)->StyleNo);
    return S;
  };
  EXPECT_EQ(Styles(), "110");
  T.Doc.Interaction().ChosenItem = nullptr;
  T.Undo();
  EXPECT_EQ(Styles(), "000");
  T.Redo();
  EXPECT_EQ(Styles(), "110");
}

TEST(ParaStyleApplication, StylesAndConversionsOverSeveralParagraphs) {
  struct {
    const char* Name;
    uint8_t Code;
    TMVEditMVData::TMVStyleConverter Converter;
    const char* Items;
  } const Cases[] = {
      {"a paragraph style", TMVEditMVData::mvscParaStyle, {}, "/hello world|0@1 /second para|0@1 /third|0"},
      {"a conversion event: 0 becomes 1, 1 becomes 0", TMVEditMVData::mvscParaConversion,
       [](int32_t StyleNo, int32_t, int32_t, bool AppliedToText, int32_t& NewStyleNo, bool WholeParagraphs) {
         EXPECT_FALSE(AppliedToText);
         EXPECT_TRUE(WholeParagraphs);
         NewStyleNo = 1 - StyleNo;
       },
       "/hello world|0@1 /second para|0 /third|0"},
  };
  // The first row needs no converter, as the 1 passed to the call is the style itself. In the
  // second the converter decides: "hello world" goes from 0 to 1 and "second para" from 1 to 0,
  // which Items leaves unmarked. "third" lies outside the selection.
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TStyleDocument T;
    T.Add("hello world");
    T.Add("second para", 1);
    T.Add("third");
    T.Format();
    T.Doc.StyleConverter = C.Converter;
    T.Select(0, 3, 1, 2);
    T.ExpectUndoable(
        [&] {
          // The undo group is opened by the caller here, ahead of the call, which the text style
          // tests do not do.
          T.Doc.BeginUndoGroup(mvutParaStyle, true);
          T.Doc.ApplyParaStyleToSelection(1, C.Code);
          // Paragraph style 1 adds 4 pixels above, so the partial layout has to move what lies
          // below.
          const std::string Partial = T.Layout(T.Doc);
          EXPECT_EQ(Partial, T.FullLayout());
        },
        C.Items);
  }
}

TEST(ParaStyleApplication, AConversionOverATableConvertsItsCellsWithTheSameCode) {
  TStyleDocument T;
  TMVTableItemInfo& Table = AddTable(T);
  // Swapping 0 and 1 would also reveal a repeated conversion, as a cell handled twice would be
  // back at 0.
  T.Doc.StyleConverter = [](int32_t StyleNo, int32_t, int32_t, bool, int32_t& NewStyleNo, bool) {
    NewStyleNo = 1 - StyleNo;
  };
  T.Select(0, 2, 2, 2);
  T.Doc.BeginUndoGroup(mvutParaStyle, true);
  T.Doc.ApplyParaStyleToSelection(0, TMVEditMVData::mvscParaConversion);
  EXPECT_EQ(CellStyles(Table), "0@1 0@1 ");
  T.Undo();
  EXPECT_EQ(CellStyles(Table), "0@0 0@0 ");
}

// The editor's template converters: the style the template gives to the style met, found in the
// style sheet or added to it.
TEST(StyleTemplateApplication, TemplatesBuildStylesFoundOrAdded) {
  TStyleDocument T;
  ThreeParagraphs(T);
  TMVStyleTemplate& Bold = *T.Sheet.StyleTemplates().Add();
  Bold.TextStyle().SetStyle(TFontStyles{fsBold});
  Bold.SetValidTextProperties(TMVFontInfoProperties{mvfiBold});
  TMVStyle& Sheet = T.Sheet;
  T.Doc.StyleConverter = [&Sheet, &Bold](int32_t StyleNo, int32_t ParaNo, int32_t, bool, int32_t& NewStyleNo, bool) {
    // Built starts as a copy of the style met, and the template then sets bold, its one valid
    // property, so size and the rest carry over. When no style in the sheet matches the result,
    // the number found is negative.
    TFontInfo Built;
    Built.Assign(Sheet.TextStyles().Items(StyleNo));
    Bold.ApplyToTextStyle(Built, Sheet.ParaStyles().Items(ParaNo), false);
    NewStyleNo = Sheet.TextStyles().FindStyleLike(StyleNo, Built, AllFontInfoProperties());
    if (NewStyleNo < 0) {
      // The count is read before Add, when it is the index the new style will get.
      NewStyleNo = Sheet.TextStyles().Count();
      Sheet.TextStyles().Add()->Assign(&Built);
    }
  };
  const int32_t Styles = Sheet.TextStyles().Count();
  T.Select(0, 7, 1, 4);
  const std::string Before = T.Native();
  T.Doc.ApplyTextStyleToSelection(0, TMVEditMVData::mvscTextTemplate, false);
  const std::string Added = std::to_string(Styles);
  EXPECT_EQ(T.Items(), "/hello |0 world|" + Added + " /sec|" + Added + " ond para|0 /third|0");
  // One added style serves both "world" and "sec": once it is in the sheet, later calls find it.
  EXPECT_EQ(Sheet.TextStyles().Count(), Styles + 1);
  // A second application finds the style it added.
  T.Select(3, 1, 3, 9);
  // Item 3 is "ond para", eight characters, selected whole. It gets the style of "sec", and the
  // two join into "second para".
  T.Doc.ApplyTextStyleToSelection(0, TMVEditMVData::mvscTextTemplate, false);
  EXPECT_EQ(Sheet.TextStyles().Count(), Styles + 1);
  EXPECT_EQ(T.Items(), "/hello |0 world|" + Added + " /second para|" + Added + " /third|0");
  T.Undo();
  T.Undo();
  EXPECT_EQ(T.Native(), Before);
}

}  // namespace
