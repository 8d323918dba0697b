/*
 * Checks a template collection on a default style sheet: naming, parent links by id, the layering
 * of properties onto real styles, and copying. A template supplies just the properties in its
 * valid sets. What it leaves open comes from its parent chain, then from the template named
 * Normal, and last from the sheet's style 0. Properties marked as modified in the target style
 * survive unless the caller asks for a reset. Each test gets a fresh sheet and collection, built
 * under a seeded random source.
 */
#include "engine/model/StyleTemplates.h"

#include <gtest/gtest.h>

#include "engine/model/MVStyle.h"
#include "engine/model/MarrowViewError.h"
#include "platform/Random.h"

namespace {

// A style sheet with its default text and paragraph styles and a template collection on it.
class Templates : public ::testing::Test {
protected:
  // Members are built in the order of their declaration, so Source is ready when Scope takes it.
  // They are destroyed in reverse, so Collection goes before the Sheet it points to.
  Templates() : Scope(Source) {}
  mvx::TLinearRandomSource Source{11};
  mvx::TScopedRandomSource Scope;
  TMVStyle Sheet;
  TMVStyleTemplateCollection Collection{&Sheet};
};

}  // namespace

TEST_F(Templates, DefaultNamesAndTheNormalTemplate) {
  TMVStyleTemplate* A = Collection.Add();
  TMVStyleTemplate* B = Collection.Add();
  EXPECT_EQ(A->Name(), "Style 1");
  EXPECT_EQ(B->Name(), "Style 2");
  A->SetName("Normal");
  EXPECT_EQ(Collection.NormalTemplate(), A);
  // The name decides the role, and the latest template to take it wins. When B gives the name up
  // again, the role does not fall back to A.
  B->SetName("Normal");
  EXPECT_EQ(Collection.NormalTemplate(), B);
  B->SetName("Style 2");
  EXPECT_EQ(Collection.NormalTemplate(), nullptr);
  // Deleting from the back keeps index 0 valid. With the collection empty, default numbering
  // starts at 1 again.
  Collection.Delete(1);
  Collection.Delete(0);
  EXPECT_EQ(Collection.Add()->Name(), "Style 1");
  Collection.SetDefStyleName("%s bad");  // a pattern that does not fit is not used
  EXPECT_EQ(Collection.Add()->Name(), "Style 2");
}

TEST_F(Templates, IdsAreUniqueAndCyclesAreRefused) {
  TMVStyleTemplate* A = Collection.Add();
  TMVStyleTemplate* B = Collection.Add();
  EXPECT_GT(A->GetId(), 0);
  EXPECT_NE(A->GetId(), B->GetId());
  EXPECT_EQ(Collection.FindById(B->GetId()), 1);
  B->SetParentId(A->GetId());
  EXPECT_EQ(B->Parent(), A);
  ASSERT_NE(A->Children(), nullptr);
  try {
    // B already hangs under A, so this link would close a loop. The setter must throw and leave A
    // without a parent, id -1 and null pointer.
    A->SetParentId(B->GetId());
    FAIL() << "no error";
  } catch (const EMarrowViewError& E) {
    EXPECT_EQ(E.Message(), "Circular references are not allowed");
  }
  EXPECT_EQ(A->ParentId(), -1);
  EXPECT_EQ(A->Parent(), nullptr);
  EXPECT_THROW(A->SetParentId(A->GetId()), EMarrowViewError);
}

TEST_F(Templates, DeletingAParentDetachesItsChildren) {
  TMVStyleTemplate* Parent = Collection.Add();
  for (int I = 0; I < 3; ++I)
    Collection.Add()->SetParentId(Parent->GetId());
  // Index 0 is the parent. The three children move down to indexes 0 to 2 and must not keep its id
  // or a pointer to it.
  Collection.Delete(0);
  for (int32_t I = 0; I < Collection.Count(); ++I) {
    EXPECT_EQ(Collection.GetItem(I)->ParentId(), -1);
    EXPECT_EQ(Collection.GetItem(I)->Parent(), nullptr);
  }
}

TEST_F(Templates, TextStylesInheritThroughTheChainAndKeepTheirOwnChanges) {
  TMVStyleTemplate* A = Collection.Add();
  A->TextStyle().SetFontName("Courier New");
  A->TextStyle().SetColor(clRed);
  A->SetValidTextProperties({mvfiFontName, mvfiColor});
  TMVStyleTemplate* B = Collection.Add();
  B->TextStyle().SetFontName("Times New Roman");
  B->TextStyle().SetSize(20);
  B->TextStyle().SetStyle(TFontStyles{fsBold});
  // B's font name is not in its valid set, so "Times New Roman" is ignored and A's "Courier New"
  // comes through.
  B->SetValidTextProperties({mvfiSize, mvfiBold});
  B->SetParentId(A->GetId());
  Sheet.TextStyles().Items(0)->SetCharScale(150);  // a property no template defines

  TFontInfo Style;
  // Bold is marked as changed while the font is not bold, so applying B without a reset must leave
  // it off.
  Style.SetModifiedProperties({mvfiBold});
  B->ApplyToTextStyle(Style, nullptr, false);
  EXPECT_EQ(Style.Size(), 20);
  EXPECT_EQ(Style.FontName(), "Courier New");
  EXPECT_EQ(Style.Color(), clRed);
  EXPECT_FALSE(Style.Style().Contains(fsBold));  // kept: the user changed it
  EXPECT_EQ(Style.CharScale(), 150);

  B->ApplyToTextStyle(Style, nullptr, true);
  EXPECT_TRUE(Style.Style().Contains(fsBold));
  EXPECT_FALSE(Style.ModifiedProperties().Contains(mvfiBold));
  EXPECT_EQ(Style.StyleTemplateId(), B->GetId());
}

TEST_F(Templates, NormalFillsTheRestAndResetUsesIt) {
  TMVStyleTemplate* Normal = Collection.Add();
  Normal->SetName("Normal");
  Normal->TextStyle().SetSize(14);
  Normal->SetValidTextProperties({mvfiSize});
  TMVStyleTemplate* Heading = Collection.Add();
  Heading->TextStyle().SetColor(clBlue);
  Heading->SetValidTextProperties({mvfiColor});
  TFontInfo Style;
  // Heading has no parent, yet size 14 arrives because Normal is consulted after the chain.
  Heading->ApplyToTextStyle(Style, nullptr, false);
  EXPECT_EQ(Style.Size(), 14);
  EXPECT_EQ(Style.Color(), clBlue);

  Collection.ResetTextStyle(Style, nullptr);
  EXPECT_EQ(Style.StyleTemplateId(), Normal->GetId());
  // With Normal gone, a reset falls back to the sheet's text style 0 and template id -1, and it
  // clears the modified mark as well.
  Collection.Delete(0);
  Style.SetModifiedProperties({mvfiColor});
  Collection.ResetTextStyle(Style, nullptr);
  EXPECT_EQ(Style.Size(), Sheet.TextStyles().Items(0)->Size());
  EXPECT_TRUE(Style.ModifiedProperties().Empty());
  EXPECT_EQ(Style.StyleTemplateId(), -1);
}

TEST_F(Templates, ParagraphRestKeepsBothModifiedSets) {
  TMVStyleTemplate* T = Collection.Add();
  T->ParaStyle().SetLeftIndent(30);
  T->SetValidParaProperties1({mvpiLeftIndent});
  Sheet.ParaStyles().Items(0)->SetSpaceBefore(7);
  Sheet.ParaStyles().Items(0)->SetRightIndent(9);
  TParaInfo Style;
  Style.SetRightIndent(3);
  // The right indent is marked as modified, so 3 stays and the sheet's 9 is not taken. Space
  // before is unmarked and becomes 7.
  Style.SetModifiedProperties1({mvpiRightIndent});
  T->ApplyToParaStyle(Style, false);
  EXPECT_EQ(Style.LeftIndent(), 30);
  EXPECT_EQ(Style.SpaceBefore(), 7);
  EXPECT_EQ(Style.RightIndent(), 3);
}

TEST_F(Templates, CopiesLinkParentsByPosition) {
  TMVStyleTemplate* A = Collection.Add();
  Collection.Add()->SetParentId(A->GetId());
  TMVStyleTemplateCollection Copy(&Sheet);
  Copy.Assign(&Collection);
  ASSERT_EQ(Copy.Count(), 2);
  EXPECT_EQ(Copy.GetItem(1)->Parent(), Copy.GetItem(0));
  EXPECT_EQ(Copy.GetItem(1)->Name(), "Style 2");
  TMVStyleTemplateCollection Same(&Sheet);
  // With true the ids are carried over too, but the parent link must still lead to the copy's own
  // item, not into the source collection.
  Same.AssignTemplates(Collection, true);
  EXPECT_EQ(Same.GetItem(0)->GetId(), A->GetId());
  EXPECT_EQ(Same.GetItem(1)->Parent(), Same.GetItem(0));
}

TEST(TemplateStyles, BasePropertiesAreNotValidHere) {
  TMVStyleTemplate Template;
  try {
    Template.TextStyle().SetStyleName("x");
    FAIL() << "no error";
  } catch (const EMarrowViewError& E) {
    EXPECT_EQ(E.Message(), "This property is not valid here");
  }
  EXPECT_THROW(Template.ParaStyle().SetStandard(false), EMarrowViewError);
  EXPECT_THROW(Template.ListStyle().SetBaseStyleNo(1), EMarrowViewError);
}
