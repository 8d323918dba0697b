/*
 * Stands in for a window: the client area lives in an image, invalid areas gather in one
 * rectangle, and size, focus, timer and paint events go to the attached control. Invalidate only
 * widens the waiting rectangle; the control paints when Update is called. Time moves only in
 * AdvanceTime, which pumps the control's queue between ticks. After construction, calls into the
 * control test FControl first, because Detached clears it.
 */
#include "platform/controls/HeadlessHost.h"

#include <algorithm>

#include <QImage>
#include <QPainter>

#include "platform/graphics/QtCanvas.h"

namespace {

TRect UnionRect(const TRect& A, const TRect& B) {
  // An empty operand must not take part in the min/max: {0,0,0,0} joined with {10,10,20,20} would
  // stretch to {0,0,20,20}.
  if (A.IsEmpty())
    return B;
  if (B.IsEmpty())
    return A;
  return TRect{std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
               std::max(A.Bottom, B.Bottom)};
}

TRect IntersectRect(const TRect& A, const TRect& B) {
  TRect R{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
          std::min(A.Bottom, B.Bottom)};
  // Rectangles that do not meet give inverted edges, such as Left 20 and Right 10; they become a
  // plain empty TRect.
  return R.IsEmpty() ? TRect{} : R;
}

}  // namespace

THeadlessHost::THeadlessHost(TCustomControl& Control, int32_t ClientWidth, int32_t ClientHeight)
    : FControl(&Control),
      FImage(std::make_unique<QImage>(std::max(ClientWidth, 1), std::max(ClientHeight, 1),
                                      QImage::Format_RGB32)),
      FMeasureImage(std::make_unique<QImage>(1, 1, QImage::Format_RGB32)) {
  FImage->fill(Qt::white);
  // The window exists at its size before the control hears of it, as a created window has a
  // size when it is first shown.
  Control.HostResized(ClientWidth, ClientHeight, ClientWidth, ClientHeight);
  Control.AttachHost(*this);
  Invalidate(nullptr);  // a new window is painted whole
}

THeadlessHost::~THeadlessHost() {
  if (FControl)
    FControl->DetachHost();
}

void THeadlessHost::SetClientSize(int32_t Width, int32_t Height) {
  // The image is at least 1x1, since a QImage of size zero is null and cannot be painted on; the
  // control still hears the size as given.
  auto Image =
      std::make_unique<QImage>(std::max(Width, 1), std::max(Height, 1), QImage::Format_RGB32);
  Image->fill(Qt::white);
  {
    // The scope ends this painter before the control is told, as a QImage takes one active painter
    // at a time.
    QPainter Painter(Image.get());
    Painter.drawImage(0, 0, *FImage);
  }
  FImage = std::move(Image);
  if (FControl)
    FControl->HostResized(Width, Height, Width, Height);
  Invalidate(nullptr);
}

void THeadlessHost::ProcessMessages() {
  if (FControl)
    FControl->Queue().Pump();
}

void THeadlessHost::AdvanceTime(uint32_t Milliseconds) {
  const uint64_t End = FNow + Milliseconds;
  for (;;) {
    // Pumping comes first in each round, so a tick queued by the previous round is handled before
    // the next timer is chosen, and handlers may start or stop timers.
    ProcessMessages();
    auto Next = std::min_element(FTimers.begin(), FTimers.end(), [](const auto& A, const auto& B) {
      return A.second.Due < B.second.Due;
    });
    if (Next == FTimers.end() || Next->second.Due > End)
      break;
    FNow = Next->second.Due;
    // Due moves on before the control is called, so the iterator is not needed if a timer is
    // stopped there. With interval 50 from time 0, AdvanceTime(120) ticks at 50 and 100 and leaves
    // Due at 150. The minimum of 1 keeps interval 0 from looping forever.
    Next->second.Due += std::max<uint32_t>(Next->second.Interval, 1);
    if (FControl)
      FControl->HostTimer(Next->first);
  }
  FNow = End;
}

void THeadlessHost::KillFocus() {
  if (!FFocused)
    return;
  FFocused = false;
  if (FControl)
    FControl->HostFocusChanged(false);
}

void THeadlessHost::Invalidate(const TRect* R) {
  const TRect Client{0, 0, FImage->width(), FImage->height()};
  FInvalid = UnionRect(FInvalid, R ? IntersectRect(*R, Client) : Client);
}

void THeadlessHost::Update() {
  if (FInvalid.IsEmpty() || !FControl)
    return;
  const TRect R = FInvalid;
  // Cleared before painting, so that an Invalidate made while painting waits for the next Update.
  FInvalid = TRect{};
  ++FPaintCount;
  TQtCanvas Canvas(*FImage);
  Canvas.IntersectClipRect(R.Left, R.Top, R.Right, R.Bottom);
  FControl->HostPaint(Canvas);
}

void THeadlessHost::ScrollClient(int32_t DX, int32_t DY) {
  ++FScrollCount;
  const int32_t W = FImage->width();
  const int32_t H = FImage->height();
  QImage Copy = FImage->copy();
  {
    QPainter Painter(FImage.get());
    Painter.drawImage(DX, DY, Copy);
  }
  // The waiting invalid part moves with the pixels; the uncovered strips become invalid.
  if (!FInvalid.IsEmpty())
    FInvalid = IntersectRect(
        TRect{FInvalid.Left + DX, FInvalid.Top + DY, FInvalid.Right + DX, FInvalid.Bottom + DY},
        TRect{0, 0, W, H});
  // Invalidate clips each strip to the client area, so a scroll longer than the window is covered.
  // With H 100 and DY -10 the strip runs from 90 to 100.
  const auto InvalidateStrip = [this](TRect Strip) { Invalidate(&Strip); };
  if (DY > 0)
    InvalidateStrip(TRect{0, 0, W, DY});
  else if (DY < 0)
    InvalidateStrip(TRect{0, H + DY, W, H});
  if (DX > 0)
    InvalidateStrip(TRect{0, 0, DX, H});
  else if (DX < 0)
    InvalidateStrip(TRect{W + DX, 0, W, H});
}

void THeadlessHost::FrameChanged() {
  if (FControl)
    FFrame = FControl->Frame();
}

void THeadlessHost::CursorChanged() {
  if (FControl)
    FCursorShape = FControl->CursorShape(FControl->Cursor());
}

void THeadlessHost::SetFocus() { FocusBy(frOther); }

void THeadlessHost::FocusBy(TFocusReason Reason) {
  if (FFocused)
    return;
  FFocused = true;
  if (FControl)
    FControl->HostFocusChanged(true, Reason);
}

bool THeadlessHost::FocusNextControl(bool Backward) {
  if (!NextControl || !NextControl(Backward))
    return false;
  KillFocus();
  return true;
}

void THeadlessHost::StartTimer(uint32_t Id, uint32_t Interval) {
  FTimers[Id] = TTimer{Interval, FNow + std::max<uint32_t>(Interval, 1)};
}

void THeadlessHost::StopTimer(uint32_t Id) {
  FTimers.erase(Id);
}

TCanvas& THeadlessHost::MeasureCanvas() {
  if (!FMeasureCanvas)
    FMeasureCanvas = std::make_unique<TQtCanvas>(*FMeasureImage);
  return *FMeasureCanvas;
}
