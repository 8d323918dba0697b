/*
 * Builds the styles and the document that reformat tests work on, and turns a finished layout into
 * lines of text. TReformatSheet prepares the style sheet, and TReformatDocument is built on the
 * addresses of that sheet and its canvas, so the sheet has to come first. Tests fill the document
 * through InsertText and InsertLineBreak, reformat it and look at what it recorded. LayoutLines
 * then writes the result as strings, so two layouts can be compared as plain vectors.
 */
#include "ReformatTestSupport.h"

#include <memory>

#include "engine/model/ParaInfo.h"
#include "engine/model/TextItem.h"

namespace mvx::reformattest {

TReformatSheet::TReformatSheet() {
  mvx::test::UseFixedFont(Sheet);
  Sheet.TextStyles().Items(2)->SetSize(18);
  auto AddPara = [&] {
    TParaInfo* P = Sheet.ParaStyles().Add();
    P->Assign(Sheet.ParaStyles().Items(0));
    return P;
  };
  // Set before the first AddPara, because each added style starts from style 0 as it is at that
  // moment: styles 2 and 3 also get 2 before.
  Sheet.ParaStyles().Items(0)->SetSpaceBefore(2);
  TParaInfo* Spaced = AddPara();
  Spaced->SetSpaceBefore(4);
  Spaced->SetSpaceAfter(6);
  AddPara()->SetAlignment(mvaJustify);
  TParaInfo* Centred = AddPara();
  Centred->SetAlignment(mvaCenter);
  Centred->SetLineSpacingType(mvlsPercent);
  Centred->SetLineSpacing(150);
}

TReformatDocument::TReformatDocument(TReformatSheet& Sheet)
    : TMVFixedAreaFormattedData(&Sheet.Sheet, &Sheet.Canvas) {
  SetOptions(TMVOptions{mvoClientTextWidth});
  // Less the two side margins of 5 this leaves 190 pixels, room for 27 characters of 7 pixels
  // (189).
  ClientWidth = 200;
  ClientHeight = 1000;
  LeftMargin = 5;
  RightMargin = 5;
  TopMargin = 3;
  BottomMargin = 4;
}

void TReformatDocument::NotifyItemsFormatted(int32_t First, int32_t Last, bool Partial) {
  Notified.push_back(std::to_string(First) + " " + std::to_string(Last) +
                     (Partial ? " partial" : " full"));
  // Read while the notification is running, since the state may be another one by the time the
  // reformat returns.
  StateWhenNotified = State();
}

void TReformatDocument::InsertText(int32_t Index, const std::string& Text, int32_t StyleNo,
                                   int32_t ParaNo) {
  auto Item = std::make_unique<TMVTextItemInfo>(this);
  Item->StyleNo = StyleNo;
  if (Index < 0)
    Index = GetItemCount();
  // Continuing takes the paragraph style from the item before Index, so the first item of a
  // document needs a ParaNo of 0 or more.
  if (ParaNo < 0) {
    Item->ParaNo = GetItem(Index - 1)->ParaNo;
    Item->ItemOptions = mvioSameAsPrev;
  } else {
    Item->ParaNo = ParaNo;
  }
  InsertItemDirect(Index, Text, std::move(Item));
}

void TReformatDocument::InsertLineBreak(int32_t Index, const std::string& Text) {
  auto Item = std::make_unique<TMVTextItemInfo>(this);
  if (Index < 0)
    Index = GetItemCount();
  // A line break also stays in the paragraph of the item before it, so it cannot be the first
  // item.
  Item->ParaNo = GetItem(Index - 1)->ParaNo;
  Item->ItemOptions = mvioBR;
  InsertItemDirect(Index, Text, std::move(Item));
}

void TReformatDocument::DrawRangeOfItems(int32_t FirstItem, int32_t LastItem, int32_t& FirstDrawNo,
                                         int32_t& LastDrawNo) const {
  FirstDrawNo = FindItemFirstDrawItem(FirstItem);
  int32_t Offs = 0;
  GetItemEndDrawPos(LastItem, LastDrawNo, Offs);
}

std::vector<std::string> LayoutLines(const TCustomMVFormattedData& Doc) {
  std::vector<std::string> Lines;
  for (int32_t I = 0; I < Doc.DrawItems.Count(); ++I) {
    const TMVDrawLineInfo& D = *Doc.DrawItems[I];
    std::string Line = "draw " + std::to_string(I) + ":";
    for (int32_t Value : {D.ItemNo, D.FirstChar, D.CharCount, D.Left, D.Top, D.Width, D.Height,
                          D.JustifyExtra, D.LineGap, int32_t(D.StartsLine)})
      Line += " " + std::to_string(Value);
    Lines.push_back(Line);
  }
  for (int32_t I = 0; I < Doc.GetItemCount(); ++I) {
    int32_t First = -1;
    Doc.GetItemFirstDrawItem(I, First);
    Lines.push_back("item " + std::to_string(I) + " first draw item " + std::to_string(First));
  }
  Lines.push_back("height " + std::to_string(Doc.DocumentHeight));
  return Lines;
}

}  // namespace mvx::reformattest
