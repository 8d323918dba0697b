/*
 * Ties a small square button to one item of a document. The constructor registers the button with
 * the shared settings object and the destructor takes it out again; in between, Place turns the
 * item's first draw item into a position in root coordinates. Paint works only from the point it
 * is handed, so the caller converts the stored position to client coordinates first.
 */
#include "engine/layout/SmartPopup.h"

#include <algorithm>

#include "engine/layout/FormattedData.h"
#include "platform/graphics/Canvas.h"

TMVSmartPopupButton::TMVSmartPopupButton(TMVSmartPopupProperties& Properties, TCustomMVFormattedData& Data,
                                         int32_t ItemNo)
    : FProperties(Properties), FData(Data), FItem(Data.GetItem(ItemNo)), FItemNo(ItemNo) {
  FProperties.Button = this;
  Hint = FProperties.Hint();
}

TMVSmartPopupButton::~TMVSmartPopupButton() {
  // Another button may have registered itself since; its entry must survive this one's end.
  if (FProperties.Button == this)
    FProperties.Button = nullptr;
}

bool TMVSmartPopupButton::Place(int32_t MaxX, int32_t MaxY) {
  // Inserting or deleting items shifts indexes, so the pointer identifies the item and the index
  // is only a shortcut.
  if (FItemNo < 0 || FItemNo >= FData.GetItemCount() || FData.GetItem(FItemNo) != FItem)
    FItemNo = FData.GetItemNo(FItem);
  if (FItemNo < 0)
    return false;
  const int32_t DrawNo = FData.FindItemFirstDrawItem(FItemNo);
  if (DrawNo < 0 || DrawNo >= FData.DrawItems.Count())
    return false;
  const TMVDrawLineInfo& D = *FData.DrawItems[DrawNo];
  // The origin of a nested document in the root's coordinates; the root's own is (0, 0).
  int32_t OX = 0, OY = 0;
  if (FData.GetAbsoluteRootData() != &FData)
    FData.GetOrigin(OX, OY);
  int32_t X = D.Left + OX;
  int32_t Y = D.Top + OY;
  switch (FProperties.Position()) {
  case mvsppTopLeft:
    X -= Size;
    Y -= Size;
    break;
  case mvsppTopRight:
    X += D.Width;
    Y -= Size;
    break;
  case mvsppBottomRight:
    X += D.Width;
    Y += D.Height;
    break;
  case mvsppBottomLeft:
    X -= Size;
    Y += D.Height;
    break;
  }
  // Keeps the right and bottom edges inside the area: with MaxX 300, an item ending at 295 gets
  // its button at 284, not 295.
  FDocumentX = std::min(X, MaxX - Size);
  FDocumentY = std::min(Y, MaxY - Size);
  return true;
}

void TMVSmartPopupButton::Paint(TCanvas& Canvas, int32_t Left, int32_t Top) const {
  const TRect R{Left, Top, Left + Size, Top + Size};
  Canvas.Brush().SetStyle(bsSolid);
  Canvas.Brush().SetColor(Hover ? FProperties.HoverColor() : FProperties.Color());
  Canvas.FillRect(R);
  Canvas.Brush().SetColor(Hover ? FProperties.HoverLineColor() : FProperties.LineColor());
  Canvas.FrameRect(R);
  if (FProperties.ButtonType() != mvsptDropDown)
    return;
  // A small arrow pointing down in the middle.
  Canvas.Pen().SetStyle(psSolid);
  Canvas.Pen().SetColor(Hover ? FProperties.HoverLineColor() : FProperties.LineColor());
  const TPoint Arrow[] = {{Left + 4, Top + 6}, {Left + 11, Top + 6}, {Left + 8, Top + 10}, {Left + 7, Top + 10}};
  Canvas.Polygon(Arrow);
}
