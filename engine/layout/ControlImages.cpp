// Control images in the controls' plain look.
#include "engine/layout/ControlImages.h"

#include "engine/model/EditServices.h"
#include "platform/graphics/Canvas.h"
#include "platform/pictures/Bitmap.h"

namespace {

// Not among the canvas's DrawText formats: edit-control line breaking, which single-line text
// does not need.
constexpr uint32_t DT_EDITCONTROL = 0x2000;

void Line(TCanvas& Canvas, TColor Color, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  Canvas.Pen().SetColor(Color);
  Canvas.MoveTo(X1, Y1);
  Canvas.LineTo(X2, Y2);
}

// One bevel ring on R's edges: TopLeft along the top and left, BottomRight along the bottom and
// right (the corners where they meet belong to BottomRight).
void Bevel(TCanvas& Canvas, const TRect& R, TColor TopLeft, TColor BottomRight) {
  if (R.IsEmpty())
    return;
  Canvas.Pen().SetStyle(psSolid);
  Canvas.Pen().SetWidth(1);
  Line(Canvas, TopLeft, R.Left, R.Bottom - 1, R.Left, R.Top);
  Canvas.LineTo(R.Right - 1, R.Top);
  Line(Canvas, BottomRight, R.Right - 1, R.Top, R.Right - 1, R.Bottom - 1);
  Canvas.LineTo(R.Left - 1, R.Bottom - 1);
}

TRect Shrunk(const TRect& R, int32_t By) {
  return TRect{R.Left + By, R.Top + By, R.Right - By, R.Bottom - By};
}

void Fill(TCanvas& Canvas, const TRect& R, TColor Color) {
  Canvas.Brush().SetStyle(bsSolid);
  Canvas.Brush().SetColor(Color);
  Canvas.FillRect(R);
}

// A push button's frame: the face, a raised outer and inner ring.
void DrawPushButtonFrame(TCanvas& Canvas, const TRect& R) {
  Fill(Canvas, R, clBtnFace);
  Bevel(Canvas, R, clBtnHighlight, cl3DDkShadow);
  Bevel(Canvas, Shrunk(R, 1), cl3DLight, clBtnShadow);
}

// The frame step of edits and memos; answers the rectangle the text goes into.
TRect DrawEditFrame(TCanvas& Canvas, const IMVDrawableControl& Control, TRect R) {
  Fill(Canvas, R, Control.Color());
  if (Control.SingleBorder()) {
    if (Control.Ctl3D()) {
      Bevel(Canvas, R, clBtnShadow, clBtnHighlight);
      Bevel(Canvas, Shrunk(R, 1), cl3DDkShadow, cl3DLight);
      R = Shrunk(R, 2);
    } else {
      R = Shrunk(R, 1);
      Canvas.Brush().SetStyle(bsClear);
      Canvas.Rectangle(R);
    }
  }
  return Shrunk(R, 1);
}

void DrawCaption(TCanvas& Canvas, const IMVDrawableControl& Control, TRect R, uint32_t Format) {
  Control.AssignFontTo(Canvas.Font());
  Canvas.Brush().SetStyle(bsClear);
  Canvas.DrawText(Control.Text(), R, Format);
}

}  // namespace

namespace mvx {

void DrawControl(TCanvas& Canvas, const IMVDrawableControl& Control, int32_t X, int32_t Y) {
  const TRect Bounds{X, Y, X + Control.Width(), Y + Control.Height()};
  switch (Control.Kind()) {
  case mvckButton:
    DrawPushButtonFrame(Canvas, Bounds);
    DrawCaption(Canvas, Control, Bounds, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    return;
  case mvckEdit:
    DrawCaption(Canvas, Control, DrawEditFrame(Canvas, Control, Bounds),
                DT_EDITCONTROL | DT_SINGLELINE);
    return;
  case mvckMemo: {
    uint32_t Format = DT_EDITCONTROL;
    if (Control.Alignment() == mvcaRightJustify)
      Format |= DT_RIGHT;
    else if (Control.Alignment() == mvcaCenter)
      Format |= DT_CENTER;
    DrawCaption(Canvas, Control, DrawEditFrame(Canvas, Control, Bounds), Format);
    return;
  }
  case mvckPanel:
    Control.PaintTo(Canvas, X, Y);
    for (const IMVDrawableControl* Child : Control.Children())
      if (Child != nullptr)
        DrawControl(Canvas, *Child, X + Child->Left(), Y + Child->Top());
    return;
  case mvckOther:
    Control.CreateHandles();
    Control.PaintTo(Canvas, X, Y);
    return;
  }
}

std::unique_ptr<TBitmap> MakeControlImage(const IMVDrawableControl& Control) {
  if (Control.Width() <= 0 || Control.Height() <= 0)
    return nullptr;
  auto Bitmap = std::make_unique<TBitmap>(Control.Width(), Control.Height());
  DrawControl(Bitmap->Canvas(), Control, 0, 0);
  return Bitmap;
}

std::unique_ptr<TBitmap> MakeControlImage(const IMVControl& Control) {
  const auto* Drawable = dynamic_cast<const IMVDrawableControl*>(&Control);
  return Drawable != nullptr ? MakeControlImage(*Drawable) : nullptr;
}

void InstallControlImageHook() {
  SetControlImageHook(
      [](IMVControl& Control) -> std::unique_ptr<TGraphic> { return MakeControlImage(Control); });
}

}  // namespace mvx
