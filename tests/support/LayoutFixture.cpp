/*
 * Prepares style sheets and appends items to documents for layout tests. The style helpers return
 * the index of the style they add, which the item helpers take as a style number.
 */
#include "LayoutFixture.h"

#include <memory>

#include "engine/model/ParaInfo.h"
#include "engine/model/PictureItem.h"
#include "engine/model/TextItem.h"

namespace mvx::test {

void UseFixedFont(TMVStyle& Sheet, int32_t Size) {
  RegisterFixedFont();
  // Only styles already in the sheet are changed; one added later by AddTextStyle gets the font by
  // copying style 0.
  for (int32_t I = 0; I < Sheet.TextStyles().Count(); ++I) {
    Sheet.TextStyles().Items(I)->SetFontName(FixedFontName);
    Sheet.TextStyles().Items(I)->SetSize(Size);
  }
}

int32_t AddParaStyle(TMVStyle& Sheet) {
  TParaInfo* P = Sheet.ParaStyles().Add();
  P->Assign(Sheet.ParaStyles().Items(0));
  return Sheet.ParaStyles().Count() - 1;
}

int32_t AddTextStyle(TMVStyle& Sheet) {
  TFontInfo* F = Sheet.TextStyles().Add();
  F->Assign(Sheet.TextStyles().Items(0));
  return Sheet.TextStyles().Count() - 1;
}

void AddWideText(TMVStyle& Sheet, TCustomMVData& Doc, std::u16string_view Text, int32_t StyleNo,
                 int32_t ParaNo) {
  // The flag belongs to the style, so it also holds for other items that use StyleNo.
  Sheet.TextStyles().Items(StyleNo)->SetUnicode(true);
  Doc.AddTextW(WideString(Text), StyleNo, ParaNo, int32_t(0));
}

void AddLineBreakText(TCustomMVData& Doc, const std::string& Text, int32_t StyleNo) {
  auto Item = std::make_unique<TMVTextItemInfo>(&Doc);
  Item->StyleNo = StyleNo;
  // Taking the last item's number keeps the new line in the same paragraph style; mvioBR below
  // marks the break.
  Item->ParaNo = Doc.GetItemCount() > 0 ? Doc.GetItem(Doc.GetItemCount() - 1)->ParaNo : 0;
  Item->ItemOptions = mvioBR;
  Doc.AddItem(Text, std::move(Item));
}

void AddPictureItem(TCustomMVData& Doc, std::unique_ptr<TGraphic> Picture, int32_t ParaNo) {
  auto Item = std::make_unique<TMVGraphicItemInfo>(&Doc, std::move(Picture), mvvaBaseline);
  Item->Spacing = 0;
  Item->ParaNo = ParaNo;
  Doc.AddItem("", std::move(Item));
}

}  // namespace mvx::test
