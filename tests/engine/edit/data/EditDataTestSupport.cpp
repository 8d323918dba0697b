#include "EditDataTestSupport.h"

#include <mutex>
#include <stdexcept>

#include "engine/model/ParaInfo.h"
#include "engine/model/PictureItem.h"
#include "engine/model/TextItem.h"
#include "platform/Color.h"
#include "platform/graphics/Font.h"
#include "platform/pictures/Bitmap.h"
#include "tests/support/TestSupport.h"

namespace mvx::edittest {

namespace {

void RegisterFixedFont() {
  static std::once_flag Once;
  std::call_once(Once, [] {
    const std::string Path = mvx::test::DataPath("graphics/MVXFixedTest.ttf");
    if (!RegisterFontFile(Path))
      throw std::runtime_error("cannot register " + Path);
  });
}

}  // namespace

TEditDocument::TEditDocument() {
  RegisterFixedFont();
  for (int32_t I = 0; I < Sheet.TextStyles().Count(); ++I) {
    Sheet.TextStyles().Items(I)->SetFontName("MVX Fixed Test");
    Sheet.TextStyles().Items(I)->SetSize(9);
  }
  Doc.SetOptions(TMVOptions{mvoClientTextWidth});
  Doc.ClientHeight = 1000;
}

void TEditDocument::FormatFor(int32_t ClientWidth) {
  Doc.ClientWidth = ClientWidth;
  Doc.Format(false);
}

void TEditDocument::Add(const std::string& Text, int32_t ParaNo, int32_t StyleNo) {
  Doc.AddTextNoTag(Text, StyleNo, ParaNo);
}

void TEditDocument::AddWide(std::u16string_view Text, int32_t ParaNo, int32_t StyleNo) {
  Sheet.TextStyles().Items(StyleNo)->SetUnicode(true);
  Doc.AddTextW(WideString(Text), StyleNo, ParaNo, int32_t(0));
}

void TEditDocument::AddPicture(int32_t Width, int32_t Height, int32_t ParaNo) {
  auto Bitmap = std::make_unique<TBitmap>(Width, Height);
  auto Item = std::make_unique<TMVGraphicItemInfo>(&Doc, std::move(Bitmap), mvvaBaseline);
  Item->Spacing = 0;
  Item->ParaNo = ParaNo;
  Doc.AddItem("", std::move(Item));
}

void TEditDocument::AddTab(int32_t ParaNo) {
  auto Item = std::make_unique<TMVTabItemInfo>(&Doc);
  Item->ParaNo = ParaNo;
  Doc.AddItem("", std::move(Item));
}

void TEditDocument::AddLineBreak(const std::string& Text) {
  auto Item = std::make_unique<TMVTextItemInfo>(&Doc);
  Item->ParaNo = Doc.GetItemCount() > 0 ? Doc.GetItem(Doc.GetItemCount() - 1)->ParaNo : 0;
  Item->ItemOptions = mvioBR;
  Doc.AddItem(Text, std::move(Item));
}

TParaInfo& TEditDocument::Para(int32_t ParaNo) { return *Sheet.ParaStyles().Items(ParaNo); }

int32_t TEditDocument::AddPara() {
  TParaInfo* P = Sheet.ParaStyles().Add();
  P->Assign(Sheet.ParaStyles().Items(0));
  return Sheet.ParaStyles().Count() - 1;
}

int32_t TEditDocument::AddTextStyle() {
  TFontInfo* F = Sheet.TextStyles().Add();
  F->Assign(Sheet.TextStyles().Items(0));
  return Sheet.TextStyles().Count() - 1;
}

}  // namespace mvx::edittest
