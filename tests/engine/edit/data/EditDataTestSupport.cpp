/*
 * Appends text, pictures, tabs and line breaks to the document without formatting it, so a test
 * that needs draw items or a caret adds its content first and then calls FormatFor.
 */
#include "EditDataTestSupport.h"

#include "engine/model/TextItem.h"
#include "platform/pictures/Bitmap.h"

namespace mvx::edittest {

TEditDocument::TEditDocument() {
  Doc.SetOptions(TMVOptions{mvoClientTextWidth});
  Doc.ClientHeight = 1000;
}

void TEditDocument::FormatFor(int32_t ClientWidth) {
  Doc.ClientWidth = ClientWidth;
  Doc.Format(false);
}

void TEditDocument::Add(const std::string& Text, int32_t ParaNo, int32_t StyleNo) {
  // The style goes before the paragraph here, the reverse of this method's own parameters; both
  // are int32_t, so a swap would still compile.
  Doc.AddTextNoTag(Text, StyleNo, ParaNo);
}

void TEditDocument::AddWide(std::u16string_view Text, int32_t ParaNo, int32_t StyleNo) {
  mvx::test::AddWideText(Sheet, Doc, Text, StyleNo, ParaNo);
}

void TEditDocument::AddPicture(int32_t Width, int32_t Height, int32_t ParaNo) {
  mvx::test::AddPictureItem(Doc, std::make_unique<TBitmap>(Width, Height), ParaNo);
}

void TEditDocument::AddTab(int32_t ParaNo) {
  auto Item = std::make_unique<TMVTabItemInfo>(&Doc);
  // Has to be set before the move below, which leaves Item null.
  Item->ParaNo = ParaNo;
  Doc.AddItem("", std::move(Item));
}

void TEditDocument::AddLineBreak(const std::string& Text) {
  mvx::test::AddLineBreakText(Doc, Text);
}

int32_t TEditDocument::AddTextStyle() { return mvx::test::AddTextStyle(Sheet); }

}  // namespace mvx::edittest
