#include "SelectTestSupport.h"

#include <mutex>
#include <stdexcept>

#include "engine/model/ParaInfo.h"
#include "engine/model/PictureItem.h"
#include "platform/graphics/Font.h"
#include "platform/pictures/Bitmap.h"
#include "tests/support/TestSupport.h"

namespace mvx::selecttest {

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

TSelectDocument::TSelectDocument() {
  RegisterFixedFont();
  for (int32_t I = 0; I < Sheet.TextStyles().Count(); ++I) {
    Sheet.TextStyles().Items(I)->SetFontName("MVX Fixed Test");
    Sheet.TextStyles().Items(I)->SetSize(9);
  }
  Doc.ClientHeight = 400;
  Doc.SetOptions(TMVOptions{mvoAllowSelection, mvoClientTextWidth});
}

void TSelectDocument::Add(const std::string& Text, int32_t StyleNo, int32_t ParaNo) {
  Doc.AddTextNoTag(Text, StyleNo, ParaNo);
}

void TSelectDocument::AddWide(std::u16string_view Text, int32_t StyleNo, int32_t ParaNo) {
  Sheet.TextStyles().Items(StyleNo)->SetUnicode(true);
  Doc.AddTextW(WideString(Text), StyleNo, ParaNo, int32_t(0));
}

void TSelectDocument::AddPicture(int32_t Width, int32_t Height, bool SameLine) {
  auto Bitmap = std::make_unique<TBitmap>(Width, Height);
  auto Item = std::make_unique<TMVGraphicItemInfo>(&Doc, std::move(Bitmap), mvvaBaseline);
  Item->Spacing = 0;
  Item->ParaNo = SameLine ? -1 : 0;
  Doc.AddItem("", std::move(Item));
}

int32_t TSelectDocument::AddJumpStyle() {
  TFontInfo* Style = Sheet.TextStyles().Add();
  Style->Assign(Sheet.TextStyles().Items(0));
  Style->SetJump(true);
  return Sheet.TextStyles().Count() - 1;
}

int32_t TSelectDocument::AddPara() {
  TParaInfo* P = Sheet.ParaStyles().Add();
  P->Assign(Sheet.ParaStyles().Items(0));
  return Sheet.ParaStyles().Count() - 1;
}

void TSelectDocument::FormatFor(int32_t ClientWidth) {
  Doc.ClientWidth = ClientWidth;
  Doc.Format(false);
}

int32_t TSelectDocument::YOf(int32_t DrawNo) const { return Doc.DrawItems[DrawNo]->Top + 1; }

std::string ItemBounds(const TCustomMVFormattedData& Doc) {
  int32_t S = -1, SO = 0, E = -1, EO = 0;
  Doc.GetSelectionItemBounds(S, SO, E, EO, true);
  if (S < 0 || E < 0)
    return "none";
  return std::to_string(S) + ":" + std::to_string(SO) + "-" + std::to_string(E) + ":" + std::to_string(EO);
}

}  // namespace mvx::selecttest
