// The editor's style routines through its Apply operations: protected text styles stay, the
// conversion events decide, a template gives one new style that later applications find again,
// and each application is undone in one step.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/edit/EditMVData.h"
#include "engine/edit/UndoList.h"
#include "engine/model/ParaInfo.h"
#include "engine/model/StyleTemplates.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/LayoutFixture.h"

namespace {

using mvx::test::TEditorFixture;

// "Hello" in style 0 and "world" in the protected style Protected, two paragraphs, all selected.
class EditorStylesTest : public testing::Test {
protected:
  // Styles are added to the sheet before any text names them. Show lays out the still empty
  // editor, which gives it an empty item, so Clear runs first. Without it "Hello" might not be
  // item 0 and "world" not item 1, the numbers the tests rely on.
  EditorStylesTest() {
    Protected = mvx::test::AddTextStyle(F.Sheet);
    F.Sheet.TextStyles().Items(Protected)->SetProtection(TMVProtectOptions{mvprStyleProtect});
    Bold = mvx::test::AddTextStyle(F.Sheet);
    F.Sheet.TextStyles().Items(Bold)->SetStyle(TFontStyles{fsBold});
    F.Show();
    F.Editor.Clear();
    F.Editor.AddTextNoTag("Hello", 0, 0);
    F.Editor.AddTextNoTag("world", Protected, 0);
    F.Editor.Format();
    F.Editor.SelectAll();
  }
  int32_t StyleOf(int32_t ItemNo) { return F.Editor.EditData().GetItemStyleNo(ItemNo); }

  TEditorFixture F;
  int32_t Protected = 0;
  int32_t Bold = 0;
};

// The selection covers both items, so only the protection of item 1's style can explain why it
// keeps its style while item 0 turns bold.
TEST_F(EditorStylesTest, ApplyingATextStyleLeavesProtectedTextAlone) {
  F.Editor.ApplyTextStyle(Bold);
  EXPECT_EQ(StyleOf(0), Bold);
  EXPECT_EQ(StyleOf(1), Protected);
  F.Editor.Undo();
  EXPECT_EQ(StyleOf(0), 0);
}

TEST_F(EditorStylesTest, TheConversionEventChoosesEachNewStyle) {
  F.Editor.ApplyStyleConversion(7);  // without a handler: nothing
  EXPECT_EQ(StyleOf(0), 0);
  std::vector<int32_t> Asked;
  // The event also comes for styles not applied to text, so only calls with AppliedToText are
  // recorded. The final check that Protected is among them shows that the event is asked about
  // protected text instead of that text being skipped beforehand.
  F.Editor.OnStyleConversion = [&](TCustomMarrowViewEdit&, int32_t StyleNo, int32_t UserData, bool AppliedToText,
                                   int32_t& NewStyleNo) {
    EXPECT_EQ(UserData, 7);
    if (AppliedToText)
      Asked.push_back(StyleNo);
    NewStyleNo = Bold;  // the handler may restyle protected text too
  };
  F.Editor.ApplyStyleConversion(7);
  EXPECT_EQ(StyleOf(0), Bold);
  EXPECT_EQ(StyleOf(1), Bold);
  EXPECT_NE(std::find(Asked.begin(), Asked.end(), Protected), Asked.end());
}

TEST_F(EditorStylesTest, ATemplateMakesOneNewStyleThatIsFoundAgain) {
  TMVStyleTemplate& Template = *F.Sheet.StyleTemplates().Add();
  Template.TextStyle().SetStyle(TFontStyles{fsItalic});
  // Only italic is listed as valid, so it is the one property the template passes on to the styles
  // it is applied to.
  Template.SetValidTextProperties(TMVFontInfoProperties{mvfiItalic});
  const int32_t Styles = F.Sheet.TextStyles().Count();
  F.Editor.ApplyTextStyleTemplate(0, false);
  ASSERT_EQ(F.Sheet.TextStyles().Count(), Styles + 1);
  const int32_t Italic = StyleOf(0);
  // Styles was the count before applying, and so the index of the next style added: the new style
  // was appended at the end and no existing one was altered.
  EXPECT_EQ(Italic, Styles);
  EXPECT_TRUE(F.Sheet.TextStyles().Items(Italic)->Style().Contains(fsItalic));
  EXPECT_FALSE(F.Sheet.TextStyles().Items(Italic)->Standard());
  EXPECT_EQ(StyleOf(1), Protected);
  // Undo gives the item its old style back but leaves the new style in the sheet. The second
  // application must then find that style by its properties, so the count stays at Styles + 1.
  F.Editor.Undo();
  EXPECT_EQ(StyleOf(0), 0);
  F.Editor.SelectAll();
  F.Editor.ApplyTextStyleTemplate(0, false);
  EXPECT_EQ(StyleOf(0), Italic);
  EXPECT_EQ(F.Sheet.TextStyles().Count(), Styles + 1);
}

TEST_F(EditorStylesTest, AParagraphStyleIsOneUndoStepOverEveryParagraph) {
  const int32_t Para = mvx::test::AddParaStyle(F.Sheet);
  F.Editor.ApplyParaStyle(Para);
  TMVEditMVData& Data = F.Editor.EditData();
  EXPECT_EQ(Data.GetItemParaNo(0), Para);
  EXPECT_EQ(Data.GetItemParaNo(1), Para);
  EXPECT_EQ(F.Editor.GetUndoType(), mvutParaStyle);
  // Both paragraphs were changed by one call, so a single Undo has to bring both back to paragraph
  // style 0.
  F.Editor.Undo();
  EXPECT_EQ(Data.GetItemParaNo(0), 0);
  EXPECT_EQ(Data.GetItemParaNo(1), 0);
}

TEST_F(EditorStylesTest, AReadOnlyEditorAppliesNothing) {
  // Sound is switched on so that refusals can be counted: one beep for the text style and one for
  // the paragraph style make the 2 expected below. Adding the paragraph style changes only the
  // sheet, not the document.
  F.Sheet.SetUseSound(true);
  F.Editor.SetReadOnlyFlag(true);
  F.Editor.ApplyTextStyle(Bold);
  F.Editor.ApplyParaStyle(mvx::test::AddParaStyle(F.Sheet));
  EXPECT_EQ(StyleOf(0), 0);
  EXPECT_EQ(F.Editor.EditData().GetItemParaNo(0), 0);
  EXPECT_EQ(F.Editor.GetUndoType(), 0);
  EXPECT_EQ(F.Beeps, 2);
}

}  // namespace
