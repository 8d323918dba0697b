#include "engine/layout/ControlData.h"

#include "engine/model/EditServices.h"
#include "engine/model/MarrowViewError.h"
#include "platform/Exception.h"
#include "platform/PropertyRegistry.h"
#include "platform/controls/Menu.h"
#include "platform/graphics/Canvas.h"
#include "platform/pictures/ImageList.h"

TMVControlData::TMVControlData() = default;

void TMVControlData::SetFocusedItemNo(TCustomMVFormattedData* Document, int32_t ItemNo) {
  if (FocusedItemData != nullptr && FocusedItem >= 0 && FocusedItem < FocusedItemData->GetItemCount())
    FocusedItemData->ClearFocus();
  TCustomMVFormattedData::SetFocusedItemNo(ItemNo);
  FocusedItem = ItemNo;
  FocusedItemData = ItemNo < 0 ? nullptr : Document;
}

void TMVControlData::ResetFormatting() {
  // The layout goes, and with it the draw items the focus frame is drawn around.
  FocusedItem = -1;
  FocusedItemData = nullptr;
  TCustomMVFormattedData::ResetFormatting();
}

void TMVControlData::Deselect(TCustomMVItemInfo* NewChosen, bool Notify) {
  if (!FDeselecting) {
    FDeselecting = true;
    try {
      const bool HadFocus = FocusedItemNo >= 0;
      ClearFocus();
      if (HadFocus)
        Invalidate();
      FocusedItem = -1;
      FocusedItemData = nullptr;
    } catch (...) {
      FDeselecting = false;
      throw;
    }
    FDeselecting = false;
  }
  TCustomMVFormattedData::Deselect(NewChosen, Notify);
}

void TMVControlData::MouseUp(int32_t Button, TMVShiftState Shift, int32_t X, int32_t Y) {
  EraseOrDrawFocusFrame();
  TCustomMVFormattedData::MouseUp(Button, Shift, X, Y);
  EraseOrDrawFocusFrame();
}

void TMVControlData::EraseOrDrawFocusFrame() {
  if (TCanvas* Canvas = GetControlCanvas())
    DrawFocusRectangle(*Canvas);
}

void TMVControlData::MoveFocus(bool Backward, IMVControl* Control) {
  // 1. A one-shot request to skip this move.
  if (SkipNextFocusMove) {
    SkipNextFocusMove = false;
    return;
  }
  // 3. With a focused item the move comes from the focused item's own control.
  const bool NoFocus = FocusedItemNo < 0;
  if (!NoFocus && Control == nullptr)
    return;
  // 4. A control embedded in an item gives the item to start from.
  if (Control != nullptr && Control != GetControl()) {
    int32_t ItemNo = FocusedItemNo >= 0 && FocusedItemNo < GetItemCount() && GetItem(FocusedItemNo)->OwnsControl(Control)
                         ? FocusedItemNo
                         : FindControlItemNo(Control);
    if (ItemNo >= 0) {
      EraseOrDrawFocusFrame();
      FocusedItemNo = ItemNo;
      if (GetItem(ItemNo)->GetBoolPropertyWithStyle(mvsqFocusable, GetMVStyle())) {
        FocusedItem = ItemNo;
        FocusedItemData = this;
      }
      EraseOrDrawFocusFrame();
    }
  }
  // 5. The next focusable item.
  EraseOrDrawFocusFrame();
  TCustomMVFormattedData* Data = this;
  const int32_t Found = FindNextFocusableItem(FocusedItemNo, !Backward, Data);
  if (Found < 0) {
    FocusedItem = -1;
    FocusedItemData = nullptr;
  }
  // 6. Nothing more to focus in a document that had none: the control itself takes the focus.
  if (Control != GetControl() && Found < 0 && FocusedItemNo < 0) {
    SetControlFocus();
    return;
  }
  // 7.
  FocusedItemNo = Found;
  if (Found >= 0) {
    FocusedItem = Found;
    FocusedItemData = Data;
    Data->GetItem(Found)->FocusControl();
    EraseOrDrawFocusFrame();
    int32_t DrawNo = -1;
    Data->GetItemFirstDrawItem(Found, DrawNo);
    if (DrawNo >= 0 && DrawNo < Data->DrawItems.Count()) {
      const TMVDrawLineInfo& DrawItem = *Data->DrawItems[DrawNo];
      Data->ShowRectangle(DrawItem.Left, DrawItem.Top, DrawItem.Width, DrawItem.Height);
    }
    return;
  }
  const bool Moved = OnFocusNextControl && OnFocusNextControl(Backward);
  if (!Moved && !NoFocus)
    MoveFocus(Backward, GetControl());
}

void TMVControlData::ExecuteFocusedItem() {
  if (FocusedItemData == nullptr || FocusedItem < 0 || FocusedItem >= FocusedItemData->GetItemCount())
    return;
  FocusedItemData->GetItem(FocusedItem)->ExecuteHyperlink(FocusedItemData);
}

void TMVControlData::DrawFocusRectangle(TCanvas& Canvas) {
  if (FocusedItemData == nullptr || FocusedItem < 0 || FocusedItem >= FocusedItemData->GetItemCount())
    return;
  if (!FocusedItemData->GetItem(FocusedItem)->GetBoolPropertyWithStyle(mvsqFocusFrame, GetMVStyle()))
    return;
  Canvas.Font().SetColor(0);  // clBlack
  Canvas.Brush().SetStyle(bsSolid);
  int32_t OriginX = 0, OriginY = 0, DataX = 0, DataY = 0;
  GetOrigin(OriginX, OriginY);
  FocusedItemData->GetOrigin(DataX, DataY);
  const int32_t ShiftX = (FocusedItemData == this ? 0 : DataX) - GetHScrollPos();
  const int32_t ShiftY = (FocusedItemData == this ? 0 : DataY) - GetVScrollPos();
  int32_t DrawNo = -1;
  FocusedItemData->GetItemFirstDrawItem(FocusedItem, DrawNo);
  for (; DrawNo >= 0 && DrawNo < FocusedItemData->DrawItems.Count(); ++DrawNo) {
    const TMVDrawLineInfo& DrawItem = *FocusedItemData->DrawItems[DrawNo];
    if (DrawItem.ItemNo != FocusedItem)
      break;
    const TRect R{DrawItem.Left + ShiftX - 1, DrawItem.Top + ShiftY - 1, DrawItem.Left + DrawItem.Width + ShiftX + 1,
                  DrawItem.Top + DrawItem.Height + ShiftY + 1};
    Canvas.DrawFocusRect(R);
  }
}

namespace {

// The canvas's state (pen, brush, font, clip, origin) saved and put back however the paint ends.
class TSavedCanvas {
public:
  explicit TSavedCanvas(TCanvas& Canvas) : FCanvas(Canvas), FSaved(Canvas.SaveDC()) {}
  ~TSavedCanvas() { FCanvas.RestoreDC(FSaved); }
  TSavedCanvas(const TSavedCanvas&) = delete;
  TSavedCanvas& operator=(const TSavedCanvas&) = delete;

private:
  TCanvas& FCanvas;
  int32_t FSaved;
};

}  // namespace

void TMVControlData::PaintBuffered(TCanvas& Canvas) {
  // 1.
  if (PaintingDisabled)
    return;
  if (const TCustomMVData* Root = GetRootData(); Root != nullptr && (Root->State() & mvstFormatting) != 0)
    return;
  // 2. Both XOR drawings go before the document is painted over them.
  const TRect Clip = Canvas.ClipRect();
  DrawFocusRectangle(Canvas);
  EraseDragDropCaret(Canvas);
  // 3.-5. The canvas of a control's paint is the window system's back buffer already (what is
  // painted reaches the screen when the paint is over), so the document is painted straight
  // onto it, in the form it keeps its pixels: no second buffer to fill, convert and copy. The
  // drawing sees a canvas whose origin is the clip rectangle's corner, as a buffer of the clip
  // rectangle would be, and cannot reach outside the clip rectangle.
  std::string Error;
  bool Failed = false;
  {
    TSavedCanvas Saved(Canvas);
    const TPoint Org = Canvas.WindowOrg();
    Canvas.SetWindowOrg(Org.X - Clip.Left, Org.Y - Clip.Top);
    const TRect Local{0, 0, Clip.Right - Clip.Left, Clip.Bottom - Clip.Top};
    if (GetColor() == clNone) {
      // A document without a colour shows white where its background leaves the place empty.
      Canvas.Brush().SetStyle(bsSolid);
      Canvas.Brush().SetColor(clWhite);
      Canvas.FillRect(Local);
    }
    try {
      PaintBackground(Canvas, Clip);  // the canvas stands for the clip rectangle
      PaintHookAfterBackground(Canvas, Local);
      PaintHookBeforeContents(Canvas, Local);
      PaintTo(Canvas, Clip, false, false, false, false);
    } catch (const Exception& E) {
      Failed = true;
      Error = E.Message();
    }
    PaintHookAfterContents(Canvas, Local);
  }
  // 6. What was drawn stays, with the error at the top-left corner.
  if (Failed) {
    TFont& Font = Canvas.Font();
    Font.SetName("Arial");
    Font.SetSize(10);
    Font.SetColor(0x0000FF);  // clRed
    Font.SetStyle({});
    Canvas.Brush().SetColor(0xFFFFFF);  // clWhite
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.TextOut(0, 0, std::string_view("Error:" + Error));
  }
  // 7.
  DrawDragDropCaret(Canvas);
  DrawFocusRectangle(Canvas);
}

// --- Smart-popup settings ---------------------------------------------------------------------

const TTypeInfo& TMVSmartPopupProperties::StaticType() {
  using T = TMVSmartPopupProperties;
  return mvx::DefineType<T, TPersistent>("TMVSmartPopupProperties", [](auto& B) {
    B.Integer("ImageIndex", &T::ImageIndex, &T::SetImageIndex, 0);
    B.Color("Color", &T::Color, &T::SetColor, clWindow);
    B.Color("HoverLineColor", &T::HoverLineColor, &T::SetHoverLineColor, clInfoText);
    B.Color("LineColor", &T::LineColor, &T::SetLineColor, clHighlight);
    B.Color("HoverColor", &T::HoverColor, &T::SetHoverColor, clInfoBk);
    TPropInfo& Hint = B.String("Hint", &T::Hint, &T::SetHint);
    Hint.Stored = [](const TPersistent& O) { return !static_cast<const T&>(O).Hint().empty(); };
    B.Integer("ShortCut", &T::ShortCut, &T::SetShortCut, 24616);
    B.Enumeration("ButtonType", {"mvsptDropDown", "mvsptShowDialog", "mvsptSimple"}, &T::ButtonType,
                  &T::SetButtonType, mvsptDropDown);
    B.Enumeration("Position", {"mvsppTopLeft", "mvsppTopRight", "mvsppBottomRight", "mvsppBottomLeft"},
                  &T::Position, &T::SetPosition, mvsppBottomRight);
  });
}

void TMVSmartPopupProperties::Assign(const TPersistent* Source) {
  const auto* From = dynamic_cast<const TMVSmartPopupProperties*>(Source);
  if (From == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  FImageIndex = From->FImageIndex;
  FImageList = From->FImageList;
  WatchComponent(FImageList);
  FColor = From->FColor;
  FHoverLineColor = From->FHoverLineColor;
  FLineColor = From->FLineColor;
  FHoverColor = From->FHoverColor;
  FMenu = From->FMenu;
  WatchComponent(FMenu);
  FShortCut = From->FShortCut;
  FButtonType = From->FButtonType;
  FPosition = From->FPosition;
  SetHint(From->FHint);
  RepaintButton();
}

void TMVSmartPopupProperties::RepaintButton() {
  if (Button != nullptr)
    Button->Repaint();
}

void TMVSmartPopupProperties::SetImageIndex(int32_t Value) {
  FImageIndex = Value;
  RepaintButton();
}

void TMVSmartPopupProperties::WatchComponent(TComponent* Component) const {
  if (FOwner != nullptr && Component != nullptr)
    Component->FreeNotification(*FOwner);
}

void TMVSmartPopupProperties::SetImageList(TCustomImageList* Value) {
  FImageList = Value;
  WatchComponent(Value);
  RepaintButton();
}

void TMVSmartPopupProperties::SetMenu(TPopupMenu* Value) {
  FMenu = Value;
  WatchComponent(Value);
}

void TMVSmartPopupProperties::SetColor(TColor Value) {
  FColor = Value;
  RepaintButton();
}

void TMVSmartPopupProperties::SetHoverLineColor(TColor Value) {
  FHoverLineColor = Value;
  RepaintButton();
}

void TMVSmartPopupProperties::SetLineColor(TColor Value) {
  FLineColor = Value;
  RepaintButton();
}

void TMVSmartPopupProperties::SetHoverColor(TColor Value) {
  FHoverColor = Value;
  RepaintButton();
}

void TMVSmartPopupProperties::SetHint(const std::string& Value) {
  FHint = Value;
  if (Button != nullptr)
    Button->SetHint(Value);
}
