/*
 * Builds documents for the selection tests and prints their selection as text: items are added
 * first, FormatFor lays them out, and YOf and ItemBounds are read after that.
 */
#include "SelectTestSupport.h"

#include "platform/pictures/Bitmap.h"

namespace mvx::selecttest {

TSelectDocument::TSelectDocument() {
  Doc.ClientHeight = 400;
  Doc.SetOptions(TMVOptions{mvoAllowSelection, mvoClientTextWidth});
}

void TSelectDocument::Add(const std::string& Text, int32_t StyleNo, int32_t ParaNo) {
  Doc.AddTextNoTag(Text, StyleNo, ParaNo);
}

void TSelectDocument::AddWide(std::u16string_view Text, int32_t StyleNo, int32_t ParaNo) {
  mvx::test::AddWideText(Sheet, Doc, Text, StyleNo, ParaNo);
}

void TSelectDocument::AddPicture(int32_t Width, int32_t Height, bool SameLine) {
  mvx::test::AddPictureItem(Doc, std::make_unique<TBitmap>(Width, Height), SameLine ? -1 : 0);
}

int32_t TSelectDocument::AddJumpStyle() {
  const int32_t StyleNo = mvx::test::AddTextStyle(Sheet);
  Sheet.TextStyles().Items(StyleNo)->SetJump(true);
  return StyleNo;
}

void TSelectDocument::FormatFor(int32_t ClientWidth) {
  Doc.ClientWidth = ClientWidth;
  Doc.Format(false);
}

// One pixel below the top keeps the point off the edge shared with the line above. Draw items
// exist once the document is formatted, so FormatFor has to come first.
int32_t TSelectDocument::YOf(int32_t DrawNo) const { return Doc.DrawItems[DrawNo]->Top + 1; }

std::string ItemBounds(const TCustomMVFormattedData& Doc) {
  int32_t S = -1, SO = 0, E = -1, EO = 0;
  // The last argument asks for the start before the end, so a selection dragged from right to left
  // prints the same.
  Doc.GetSelectionItemBounds(S, SO, E, EO, true);
  if (S < 0 || E < 0)
    return "none";
  return std::to_string(S) + ":" + std::to_string(SO) + "-" + std::to_string(E) + ":" + std::to_string(EO);
}

}  // namespace mvx::selecttest
