// The editor's public editing operations, one row each: the undo group the call opens, the
// document it leaves (compared, as saved, with one built directly through the model), undo
// giving back the saved document before and redo the one after, and a read-only editor (and,
// for insertions, a protected selection) refusing without any change.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/edit/EditMVData.h"
#include "engine/edit/UndoList.h"
#include "engine/model/ControlItem.h"
#include "engine/model/ListStyles.h"
#include "engine/model/MVStyle.h"
#include "engine/model/MarrowViewError.h"
#include "engine/model/PictureItem.h"
#include "engine/model/StyleTemplates.h"
#include "engine/model/TextItem.h"
#include "platform/pictures/Bitmap.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/TestControl.h"

namespace {

using mvx::test::TEditorFixture;
using TBuild = std::function<void(TEditorFixture&)>;

// "Hello world" / "Second", the caret at the end of the first paragraph.
void TwoParagraphs(TEditorFixture& F) {
  F.SetParagraphs({"Hello world", "Second"});
  // Offsets count from 1 and name the place before a character: "Hello world" has 11 characters,
  // so 12 is the place after the last one.
  F.Select(0, 12, 0);
}

std::unique_ptr<TMVGraphicItemInfo> Picture(TCustomMVData& Data, int32_t Width) {
  // Only the width varies between rows, the height stays 4, so a replaced picture is told from the
  // old one by its width.
  return std::make_unique<TMVGraphicItemInfo>(&Data, std::make_unique<TBitmap>(Width, 4, pf24bit), mvvaBaseline);
}

// Items appended to the paragraph that ends the document.
void AppendToParagraph(TEditorFixture& F, const std::string& Text, std::unique_ptr<TCustomMVItemInfo> Item) {
  // Without this flag the item would open a paragraph of its own. It joins whatever paragraph is
  // last at that moment, so callers add "Second" only afterwards.
  Item->ItemOptions |= mvioSameAsPrev;
  F.Editor.EditData().AddItemAsIs(Text, std::move(Item));
}

// The item carries style and tag only; its text is handed over separately, through AddItemAsIs.
std::unique_ptr<TCustomMVItemInfo> TextItem(TCustomMVData& Data, int32_t StyleNo, const TMVTag& Tag) {
  auto Item = std::make_unique<TMVTextItemInfo>(&Data);
  Item->StyleNo = StyleNo;
  Item->Tag = Tag;
  return Item;
}

// "Hello world", a picture paragraph (caret on it), "Second".
void WithPicture(TEditorFixture& F, std::unique_ptr<TMVGraphicItemInfo> Item, bool Hot) {
  TMVEditMVData& Data = F.Editor.EditData();
  F.Editor.Clear();
  F.Editor.AddTextNoTag("Hello world", 0, 0);
  if (Hot) {
    auto HotItem = std::make_unique<TMVHotGraphicItemInfo>(&Data);
    // The hot item takes its properties from the plain one, so both branches describe the same
    // picture and differ in item type alone. Item itself is then freed when the function returns.
    HotItem->AssignProperties(*Item);
    Data.AddItemAsIs("pic", std::move(HotItem));
  } else {
    Data.AddItemAsIs("pic", std::move(Item));
  }
  F.Editor.AddTextNoTag("Second", 0, 0);
  F.Editor.Format();
  // Item 1 is the picture, between the two texts, and the operations on the "current" item work on
  // the one at the caret.
  F.Select(1, 1, 0);
}

void WithBreak(TEditorFixture& F) {
  F.Editor.Clear();
  F.Editor.AddTextNoTag("Hello world", 0, 0);
  // These values differ from the ones the SetCurrentBreakInfo row sets (3, 4, clBlue, tag 2), so
  // that row has a real change to record.
  F.Editor.EditData().AddBreak(1, 0, clNone);
  F.Editor.AddTextNoTag("Second", 0, 0);
  F.Editor.Format();
  F.Select(1, 1, 0);
}

// The sheet every row starts from: text style 1 larger, paragraph style 1 spaced, list 0 of two
// numbered levels, template 0 italic.
void AddStyles(TEditorFixture& F) {
  TMVStyle& Sheet = F.Sheet;
  // Each added style starts as a copy of style 0, so one property sets it apart: the size here,
  // the space before for the paragraph style.
  Sheet.TextStyles().Add()->Assign(Sheet.TextStyles().Items(0));
  Sheet.TextStyles().Items(1)->SetSize(12);
  Sheet.ParaStyles().Add()->Assign(Sheet.ParaStyles().Items(0));
  Sheet.ParaStyles().Items(1)->SetSpaceBefore(4);
  TMVListInfo& List = *Sheet.ListStyles().Add();
  for (int32_t L = 0; L < 2; ++L) {
    TMVListLevel& Level = *List.Levels().Add();
    Level.SetListType(mvlstDecimal);
    // Gives "%0:s." for level 0 and "%1:s." for level 1, so each level refers to its own index.
    Level.SetFormatString("%" + std::to_string(L) + ":s.");
  }
  TMVStyleTemplate& Template = *Sheet.StyleTemplates().Add();
  Template.TextStyle().SetStyle(TFontStyles{fsItalic});
  // Marks italic as the one text property the template defines; the rest of the text's look is
  // left to the style it is applied to.
  Template.SetValidTextProperties(TMVFontInfoProperties{mvfiItalic});
}

// "Hello " and a selected "world" in text style StyleNo, then "Second".
void WorldInStyle(TEditorFixture& F, int32_t StyleNo) {
  // Only "Hello " goes in first, because "world" has to join the paragraph that is last; adding
  // "Second" earlier would put "world" after it.
  F.SetParagraphs({"Hello "});
  AppendToParagraph(F, "world", TextItem(F.Editor.EditData(), StyleNo, int32_t(0)));
  F.Editor.AddTextNoTag("Second", 0, 0);
}

// The two paragraphs numbered by the data itself (its list edits are tested on their own).
void Numbered(TEditorFixture& F, int32_t Level) {
  TwoParagraphs(F);
  F.Editor.Format();
  F.Editor.SelectAll();
  // Goes through the data and not through the editor's ApplyListStyle or ChangeListLevels, so the
  // expected document does not rest on the calls under test.
  F.Editor.EditData().ChangeParaLists(0, Level, 0, false, TMVEditMVData::mvloApply);
  // The list change must not stay in the history: rows that start from here expect their own group
  // to be the only one.
  F.Editor.ClearUndo();
}

// A thicker red line between the two paragraphs.
void WithRedBreak(TEditorFixture& F) {
  // Serves as an expected document only, so no caret is placed. The width 2 and clRed match the
  // arguments of the InsertItem and InsertBreak rows.
  F.Editor.Clear();
  F.Editor.AddTextNoTag("Hello world", 0, 0);
  F.Editor.EditData().AddBreak(2, 0, clRed);
  F.Editor.AddTextNoTag("Second", 0, 0);
}

// One operation under test. Start builds the document and places the caret or selection, Call runs
// the operation, and Expected builds the resulting document in a second fixture. Both builders run
// after AddStyles, so they may use text style 1, paragraph style 1, list 0 and template 0.
struct TOperationRow {
  const char* Name;
  TBuild Start;
  std::function<void(TCustomMarrowViewEdit&)> Call;
  int32_t UndoType;
  TBuild Expected;
  // The operation replaces the selection: a protected one refuses it.
  bool RefusesProtectedSelection = false;
};

// Builds the table afresh for each test that walks it. The local builders are copied into the
// rows, and the row lambdas capture nothing, so no row refers to anything that ends with this
// function.
std::vector<TOperationRow> OperationRows() {
  const auto WithCheckpoint = [](TEditorFixture& F) {
    TwoParagraphs(F);
    // Tag 3 and the name "old" differ from what the row over another checkpoint sets, so replacing
    // them shows in the saved bytes.
    F.Editor.EditData().SetCheckpointInfo(0, int32_t(3), "old", false);
  };
  const auto WithPageBreak = [](TEditorFixture& F) {
    TwoParagraphs(F);
    F.Editor.EditData().SetPageBreakAt(1, true);
    // The break belongs to item 1, so the caret goes to the start of that paragraph;
    // RemoveCurrentPageBreak works from the caret.
    F.Select(1, 1, 0);
  };
  return {
      // In a style of its own, the text stays an item of its own.
      {"InsertText",
       [](auto& F) {
         TwoParagraphs(F);
         // Style 1 differs from the style 0 of "Hello world", which is what keeps "!" from merging
         // into it.
         F.Editor.SetCurTextStyle(1);
       },
       [](auto& E) { E.InsertText("!", false); }, mvutInsert,
       [](auto& F) {
         F.SetParagraphs({"Hello world"});
         AppendToParagraph(F, "!", TextItem(F.Editor.EditData(), 1, int32_t(0)));
         F.Editor.AddTextNoTag("Second", 0, 0);
       },
       true},
      {"InsertTaggedText",
       [](auto& F) {
         TwoParagraphs(F);
         // Two spaces for a tab turn the inserted "a\tb" into "a  b", the text expected below.
         F.Sheet.SetSpacesInTab(2);
       },
       [](auto& E) { E.InsertTaggedText("a\tb", int32_t(5)); }, mvutInsert,
       [](auto& F) {
         F.SetParagraphs({"Hello world"});
         // The style is the same 0 as the text before it; the tag 5 against 0 is what keeps this
         // an item of its own.
         AppendToParagraph(F, "a  b", TextItem(F.Editor.EditData(), 0, int32_t(5)));
         F.Editor.AddTextNoTag("Second", 0, 0);
       },
       true},
      // In a Unicode style the expanded text goes in as UTF-16.
      {"InsertTaggedText in a Unicode style",
       [](auto& F) {
         TwoParagraphs(F);
         // The expected builder has to make the same change to its own sheet, since each fixture
         // has a separate one.
         F.Sheet.TextStyles().Items(1)->SetUnicode(true);
         F.Editor.SetCurTextStyle(1);
       },
       [](auto& E) { E.InsertTaggedText("ab", int32_t(5)); }, mvutInsert,
       [](auto& F) {
         F.SetParagraphs({"Hello world"});
         F.Sheet.TextStyles().Items(1)->SetUnicode(true);
         auto Item = TextItem(F.Editor.EditData(), 1, int32_t(5));
         Item->ItemOptions |= mvioUnicode;
         // The length is given because the text holds zero bytes: built from the literal alone the
         // string would end after "a". Two characters make four bytes, low byte first.
         AppendToParagraph(F, std::string("a\0b\0", 4), std::move(Item));
         F.Editor.AddTextNoTag("Second", 0, 0);
       },
       true},
      {"InsertItem", TwoParagraphs,
       [](auto& E) { E.InsertItem("", std::make_unique<TMVBreakItemInfo>(&E.EditData(), 2, 0, clRed)); }, mvutInsert,
       WithRedBreak, true},
      {"InsertBreak", TwoParagraphs, [](auto& E) { E.InsertBreak(2, 0, clRed); }, mvutInsert,
       WithRedBreak, true},
      {"InsertTab", TwoParagraphs, [](auto& E) { E.InsertTab(); }, mvutInsert,
       [](auto& F) {
         F.SetParagraphs({"Hello world"});
         auto Tab = std::make_unique<TMVTabItemInfo>(&F.Editor.EditData());
         // The tab has no text of its own, so it records the text style in force at the caret,
         // here 0.
         Tab->SetOwnTextStyleNo(0);
         AppendToParagraph(F, "", std::move(Tab));
         F.Editor.AddTextNoTag("Second", 0, 0);
       },
       true},
      {"InsertPicture", TwoParagraphs,
       [](auto& E) { E.InsertPicture("pic", std::make_unique<TBitmap>(6, 4, pf24bit), mvvaBaseline); }, mvutInsert,
       [](auto& F) {
         F.SetParagraphs({"Hello world"});
         AppendToParagraph(F, "pic", Picture(F.Editor.EditData(), 6));
         F.Editor.AddTextNoTag("Second", 0, 0);
       },
       true},
      {"InsertControl", TwoParagraphs,
       [](auto& E) { E.InsertControl("ctl", std::make_unique<mvx::test::TTestControl>(20, 10), mvvaBaseline); },
       mvutInsert,
       [](auto& F) {
         // A second control of the same 20 by 10 size is built, as the inserted one belongs to the
         // other editor.
         F.SetParagraphs({"Hello world"});
         AppendToParagraph(F, "ctl",
                           std::make_unique<TMVControlItemInfo>(
                               &F.Editor.EditData(), std::make_unique<mvx::test::TTestControl>(20, 10), mvvaBaseline));
         F.Editor.AddTextNoTag("Second", 0, 0);
       },
       true},
      {"DeleteSelection", [](auto& F) { TwoParagraphs(F), F.Select(0, 7, 5); }, [](auto& E) { E.DeleteSelection(); },
       mvutDelete, [](auto& F) { F.SetParagraphs({"Hello ", "Second"}); }},
      {"InsertPageBreak", [](auto& F) { TwoParagraphs(F), F.Select(1, 1, 0); }, [](auto& E) { E.InsertPageBreak(); },
       mvutInsertPageBreak, WithPageBreak},
      {"RemoveCurrentPageBreak", WithPageBreak, [](auto& E) { E.RemoveCurrentPageBreak(); }, mvutRemovePageBreak,
       TwoParagraphs},
      {"SetCheckpointAtCaret", TwoParagraphs, [](auto& E) { E.SetCheckpointAtCaret(int32_t(7), "cp", true); },
       mvutAddCheckpoint,
       [](auto& F) {
         TwoParagraphs(F);
         F.Editor.EditData().SetCheckpointInfo(0, int32_t(7), "cp", true);
       }},
      {"SetCheckpointAtCaret over another", WithCheckpoint,
       [](auto& E) { E.SetCheckpointAtCaret(std::string("s"), "cp", false); }, mvutModifyCheckpoint,
       [](auto& F) {
         TwoParagraphs(F);
         // The name and tag are replaced together, and the tag changes from an integer to a
         // string; the group is a modification because a checkpoint was already there.
         F.Editor.EditData().SetCheckpointInfo(0, std::string("s"), "cp", false);
       }},
      {"RemoveCheckpointAtCaret", WithCheckpoint, [](auto& E) { E.RemoveCheckpointAtCaret(); },
       mvutRemoveCheckpoint, TwoParagraphs},
      {"SetCurrentItemText", TwoParagraphs, [](auto& E) { E.SetCurrentItemText("Changed"); }, mvutModifyItem,
       [](auto& F) { F.SetParagraphs({"Changed", "Second"}); }},
      {"SetCurrentTag", TwoParagraphs, [](auto& E) { E.SetCurrentTag(std::string("t")); }, mvutTag,
       [](auto& F) {
         TwoParagraphs(F);
         // Written straight into the item, past the undo history, since only the saved document
         // matters for the expected side.
         F.Editor.EditData().GetItem(0)->Tag = std::string("t");
       }},
      {"SetCurrentBreakInfo", WithBreak, [](auto& E) { E.SetCurrentBreakInfo(3, 4, int32_t(2), clBlue); },
       mvutModifyItem,
       [](auto& F) {
         F.Editor.Clear();
         F.Editor.AddTextNoTag("Hello world", 0, 0);
         // The tag comes last in AddBreak but third in SetCurrentBreakInfo; both sides describe
         // width 3, style 4, blue, tag 2.
         F.Editor.EditData().AddBreak(3, 4, clBlue, int32_t(2));
         F.Editor.AddTextNoTag("Second", 0, 0);
       }},
      {"SetCurrentPictureInfo", [](auto& F) { WithPicture(F, Picture(F.Editor.EditData(), 6), false); },
       [](auto& E) {
         // Name, picture, tag and alignment all differ from the start, so a value that was not
         // carried over would show in the bytes.
         E.SetCurrentPictureInfo("new", std::make_unique<TBitmap>(9, 4, pf24bit), int32_t(4), mvvaMiddle);
       },
       mvutModifyItem,
       [](auto& F) {
         auto Item = Picture(F.Editor.EditData(), 9);
         Item->VAlign = mvvaMiddle;
         Item->Tag = int32_t(4);
         WithPicture(F, std::move(Item), false);
         // WithPicture names the item "pic" in either case, so the new name is set afterwards, on
         // item 1.
         F.Editor.EditData().SetItemTextRaw(1, "new");
       }},
      {"SetCurrentItemExtraIntProperty", [](auto& F) { WithPicture(F, Picture(F.Editor.EditData(), 6), false); },
       [](auto& E) { E.SetCurrentItemExtraIntProperty(mvepSpacing, 3, true); }, mvutModifyItem,
       [](auto& F) {
         auto Item = Picture(F.Editor.EditData(), 6);
         // Set before the item is moved into the document, so the expected side does not use the
         // editor's setter.
         Item->SetExtraIntProperty(mvepSpacing, 3);
         WithPicture(F, std::move(Item), false);
       }},
      {"SetCurrentItemExtraStrProperty", [](auto& F) { WithPicture(F, Picture(F.Editor.EditData(), 6), false); },
       [](auto& E) { E.SetCurrentItemExtraStrProperty(mvespAlt, "alt", true); }, mvutModifyItem,
       [](auto& F) {
         auto Item = Picture(F.Editor.EditData(), 6);
         Item->AltText = "alt";
         WithPicture(F, std::move(Item), false);
       }},
      {"ApplyTextStyle", [](auto& F) { TwoParagraphs(F), F.Select(0, 7, 5); }, [](auto& E) { E.ApplyTextStyle(1); },
       mvutTextStyle, [](auto& F) { WorldInStyle(F, 1); }},
      // The template's italic copy of style 0 is appended to the sheet.
      {"ApplyTextStyleTemplate", [](auto& F) { TwoParagraphs(F), F.Select(0, 7, 5); },
       [](auto& E) { E.ApplyTextStyleTemplate(0, false); }, mvutParaStyle,
       [](auto& F) { WorldInStyle(F, F.Sheet.TextStyles().Count()); }},
      {"ApplyParaStyle", TwoParagraphs, [](auto& E) { E.ApplyParaStyle(1); }, mvutParaStyle,
       [](auto& F) {
         F.Editor.Clear();
         // Only "Hello world" gets paragraph style 1: with no selection, the style goes to the
         // caret's paragraph and "Second" keeps 0.
         F.Editor.AddTextNoTag("Hello world", 0, 1);
         F.Editor.AddTextNoTag("Second", 0, 0);
       }},
      {"ApplyListStyle", [](auto& F) { TwoParagraphs(F), F.Editor.SelectAll(); },
       [](auto& E) { E.ApplyListStyle(0, 0, 0, false); }, mvutList, [](auto& F) { Numbered(F, 0); }},
      {"RemoveLists", [](auto& F) { Numbered(F, 0), F.Editor.SelectAll(); }, [](auto& E) { E.RemoveLists(); }, mvutList,
       TwoParagraphs},
      {"ChangeListLevels", [](auto& F) { Numbered(F, 0), F.Editor.SelectAll(); }, [](auto& E) { E.ChangeListLevels(1); },
       mvutList, [](auto& F) { Numbered(F, 1); }},
      {"ConvertToHotPicture", [](auto& F) { WithPicture(F, Picture(F.Editor.EditData(), 6), false); },
       [](auto& E) { E.ConvertToHotPicture(-1); }, mvutModifyItem,
       [](auto& F) { WithPicture(F, Picture(F.Editor.EditData(), 6), true); }},
      {"ConvertToPicture", [](auto& F) { WithPicture(F, Picture(F.Editor.EditData(), 6), true); },
       [](auto& E) { E.ConvertToPicture(-1); }, mvutModifyItem,
       [](auto& F) { WithPicture(F, Picture(F.Editor.EditData(), 6), false); }},
  };
}

// What a refused call must leave as it was: the saved document and the number of undo groups.
struct TOutcome {
  std::string Bytes;
  int32_t UndoGroups = 0;
};

TOutcome OutcomeOf(TEditorFixture& F) { return {F.NativeBytes(), F.Editor.EditData().UndoHistory->Count()}; }

// The editor, started as Row says and shown.
std::unique_ptr<TEditorFixture> Started(const TOperationRow& Row) {
  auto F = std::make_unique<TEditorFixture>();
  F->Show();
  // The styles come before Row.Start, which may already refer to them, as the InsertText row does
  // with style 1.
  AddStyles(*F);
  Row.Start(*F);
  // Building the document may mark it modified; clearing the flag last lets the tests tie it to
  // the operation alone.
  F->Editor.SetModified(false);
  return F;
}

// Runs each row through the full cycle: the call, its group and notification, comparison with the
// document built by hand, then undo and redo. The undo steps are compared with bytes saved from
// the same editor, so they hold even where the expected build is not involved.
TEST(EditorOperationsTest, EachOperationIsOneReportedUndoGroupThatUndoAndRedoReplay) {
  for (const TOperationRow& Row : OperationRows()) {
    SCOPED_TRACE(Row.Name);
    std::unique_ptr<TEditorFixture> F = Started(Row);
    const std::string Before = F->NativeBytes();
    int32_t Changes = 0;
    // Hooked up after Started, so changes made while building the document are not counted.
    F->Editor.OnChange = [&](TCustomMarrowViewEdit&) { ++Changes; };
    Row.Call(F->Editor);
    EXPECT_EQ(Changes, 1);
    TMVUndoList& Undo = *F->Editor.EditData().UndoHistory;
    // Exactly one also proves that Row.Start left no group behind, and it guards the LastGroup()
    // calls below.
    ASSERT_EQ(Undo.Count(), 1);
    EXPECT_EQ(Undo.LastGroup()->UndoType, Row.UndoType);
    EXPECT_EQ(Undo.LastGroup()->Caption, "");
    EXPECT_TRUE(F->Editor.Modified());

    TEditorFixture Expected;
    // The second fixture needs the same sheet, or the style, list and template indices used by the
    // row would have nothing to refer to.
    AddStyles(Expected);
    Row.Expected(Expected);
    // Taken before Undo, as it is the state Redo has to bring back.
    const std::string After = F->NativeBytes();
    EXPECT_EQ(After, Expected.NativeBytes());

    F->Editor.Undo();
    EXPECT_EQ(F->NativeBytes(), Before);
    F->Editor.Redo();
    EXPECT_EQ(F->NativeBytes(), After);
  }
}

// The same call is tried once on a read-only editor and, for insertions, again over a protected
// selection. Row.Call can run twice because its lambda creates a new item, picture or control each
// time.
TEST(EditorOperationsTest, ARefusedOperationChangesNothing) {
  for (const TOperationRow& Row : OperationRows()) {
    SCOPED_TRACE(Row.Name);
    std::unique_ptr<TEditorFixture> F = Started(Row);
    const TOutcome Before = OutcomeOf(*F);
    F->Editor.SetReadOnlyFlag(true);
    Row.Call(F->Editor);
    // Lifted again at once, so that the second attempt can be refused for the protection alone.
    F->Editor.SetReadOnlyFlag(false);
    EXPECT_EQ(OutcomeOf(*F).Bytes, Before.Bytes) << "read-only";
    // Zero is right for each row, as Started hands over an editor with an empty history.
    EXPECT_EQ(OutcomeOf(*F).UndoGroups, 0) << "read-only";
    EXPECT_FALSE(F->Editor.Modified());
    if (!Row.RefusesProtectedSelection)
      continue;
    // Selects "Hello", offsets 1 to 5, which is in text style 0, the style protected next.
    // Replacing the selection would have to delete protected text.
    F->Select(0, 1, 5);
    F->Sheet.TextStyles().Items(0)->SetProtection(TMVProtectOptions{mvprModifyProtect});
    Row.Call(F->Editor);
    EXPECT_EQ(OutcomeOf(*F).Bytes, Before.Bytes) << "protected";
    EXPECT_EQ(OutcomeOf(*F).UndoGroups, 0) << "protected";
  }
}

TEST(EditorOperationsTest, SelectCurrentWordSelectsTheWordAtTheCaret) {
  TEditorFixture F;
  F.Show();
  TwoParagraphs(F);
  // Offset 9 lies before the "r", inside "world" (offsets 7 to 11), so the selection has to grow
  // in both directions.
  F.Select(0, 9, 0);
  F.Editor.SelectCurrentWord();
  EXPECT_EQ(F.Editor.GetSelText(), "world");
}

TEST(EditorOperationsTest, InsertionsAnswerFalseWhenRefused) {
  TEditorFixture F;
  F.Show();
  TwoParagraphs(F);
  // Set after the document is built, so that the building itself is not refused.
  F.Editor.SetReadOnlyFlag(true);
  TMVEditMVData& Data = F.Editor.EditData();
  EXPECT_FALSE(F.Editor.InsertTaggedText("x", int32_t(1)));
  EXPECT_FALSE(F.Editor.InsertItem("", std::make_unique<TMVBreakItemInfo>(&Data)));
  EXPECT_FALSE(F.Editor.InsertBreak(1, 0, clNone));
  EXPECT_FALSE(F.Editor.InsertPicture("p", std::make_unique<TBitmap>(2, 2, pf24bit), mvvaBaseline));
}

// Setters that find nothing to change record nothing and report nothing.
TEST(EditorOperationsTest, SettersWithoutAChangeRecordNothing) {
  TEditorFixture F;
  F.Show();
  WithPicture(F, Picture(F.Editor.EditData(), 6), false);
  int32_t Spacing = 0;
  // The present spacing is read from the item and written back below, so the test does not depend
  // on the default. If it could not be read, the setter call would prove nothing.
  ASSERT_TRUE(F.Editor.EditData().GetItemExtraIntProperty(1, mvepSpacing, Spacing));
  int32_t Changes = 0;
  F.Editor.OnChange = [&](TCustomMarrowViewEdit&) { ++Changes; };
  // Each call asks for what is already so: tag 0, the same spacing, an empty alternative text, no
  // checkpoint, a plain picture, no page break. The property setters pass true for notification,
  // so a silent OnChange comes from the missing change and not from the flag.
  const std::function<void()> Calls[] = {
      [&] { F.Editor.SetCurrentTag(int32_t(0)); },
      [&] { F.Editor.SetCurrentItemExtraIntProperty(mvepSpacing, Spacing, true); },
      [&] { F.Editor.SetCurrentItemExtraStrProperty(mvespAlt, "", true); },
      [&] { F.Editor.RemoveCheckpointAtCaret(); },
      [&] { F.Editor.ConvertToPicture(-1); },
      [&] { F.Editor.RemoveCurrentPageBreak(); },
  };
  for (const auto& Call : Calls)
    Call();
  // Checked once after the whole list, so a failure here does not tell which call recorded a
  // group.
  EXPECT_EQ(F.Editor.EditData().UndoHistory->Count(), 0);
  EXPECT_EQ(Changes, 0);
}

TEST(EditorOperationsTest, PropertySettersWithoutNotifyRecordButDoNotReport) {
  TEditorFixture F;
  F.Show();
  WithPicture(F, Picture(F.Editor.EditData(), 6), false);
  int32_t Changes = 0;
  F.Editor.OnChange = [&](TCustomMarrowViewEdit&) { ++Changes; };
  // The last argument turns off the notification but not the recording: two calls give two groups
  // and no OnChange.
  F.Editor.SetCurrentItemExtraIntProperty(mvepSpacing, 5, false);
  F.Editor.SetCurrentItemExtraStrProperty(mvespHint, "hint", false);
  EXPECT_EQ(F.Editor.EditData().UndoHistory->Count(), 2);
  EXPECT_EQ(Changes, 0);
}

TEST(EditorOperationsTest, BreakAndPictureInfoOnAnotherItemRaiseBeforeAnyGroup) {
  TEditorFixture F;
  F.Show();
  // Leaves the caret on item 0, a text item, which is neither a break nor a picture.
  TwoParagraphs(F);
  EXPECT_THROW(F.Editor.SetCurrentBreakInfo(1, 0, int32_t(0), clNone), EMarrowViewError);
  EXPECT_THROW(F.Editor.SetCurrentPictureInfo("", nullptr, int32_t(0), mvvaBaseline), EMarrowViewError);
  // A group opened before the item type was checked would remain in the history after the
  // exception.
  EXPECT_EQ(F.Editor.EditData().UndoHistory->Count(), 0);
}

}  // namespace
