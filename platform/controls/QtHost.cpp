#include "platform/controls/QtHost.h"

#include "platform/controls/KeyMap.h"
#include "platform/controls/Menu.h"

#include <atomic>
#include <map>
#include <optional>
#include <vector>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QStyleHints>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPolygon>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimerEvent>
#include <QToolTip>
#include <QWheelEvent>

#include "platform/graphics/DeviceResolution.h"
#include "platform/graphics/QtCanvas.h"

namespace {

// The event that tells the widget that records wait in the control's queue.
constexpr QEvent::Type WakeUpEvent = QEvent::Type(QEvent::User + 0x4D56);

TShiftState ShiftFrom(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons) {
  return mvx::ShiftFromQtMouse(unsigned(Modifiers), unsigned(Buttons));
}

bool ButtonFrom(Qt::MouseButton Button, TMouseButton& Result) {
  return mvx::MouseButtonFromQt(unsigned(Button), Result);
}

// The arrow pointing up and right, shown in the left margin where a click selects lines.
QCursor FlipArrowCursor() {
  QPixmap Pixmap(32, 32);
  Pixmap.fill(Qt::transparent);
  {
    QPainter Painter(&Pixmap);
    const QPolygon Arrow({QPoint(15, 0), QPoint(15, 15), QPoint(12, 12), QPoint(9, 18),
                          QPoint(7, 17), QPoint(10, 11), QPoint(5, 11)});
    Painter.setPen(Qt::white);
    Painter.setBrush(Qt::black);
    Painter.drawPolygon(Arrow);
  }
  return QCursor(Pixmap, 15, 0);
}

// A magnifier: a black circle with a white rim and a short handle to the lower right, with a
// plus (zooming in) or a minus inside; the hot spot is the circle's centre.
QCursor MagnifierCursor(bool Plus) {
  QPixmap Pixmap(32, 32);
  Pixmap.fill(Qt::transparent);
  {
    QPainter Painter(&Pixmap);
    Painter.setRenderHint(QPainter::Antialiasing, false);
    Painter.setPen(QPen(Qt::white, 4));
    Painter.drawLine(QPoint(17, 17), QPoint(26, 26));
    Painter.drawEllipse(QPoint(11, 11), 8, 8);
    Painter.setPen(QPen(Qt::black, 2));
    Painter.drawLine(QPoint(17, 17), QPoint(25, 25));
    Painter.drawEllipse(QPoint(11, 11), 8, 8);
    Painter.drawLine(QPoint(7, 11), QPoint(15, 11));
    if (Plus)
      Painter.drawLine(QPoint(11, 7), QPoint(11, 15));
  }
  return QCursor(Pixmap, 11, 11);
}

QCursor QtCursor(TCursorShape Shape) {
  switch (Shape) {
  case cshArrow:
    return QCursor(Qt::ArrowCursor);
  case cshNone:
    return QCursor(Qt::BlankCursor);
  case cshCross:
    return QCursor(Qt::CrossCursor);
  case cshIBeam:
    return QCursor(Qt::IBeamCursor);
  case cshSizeNS:
    return QCursor(Qt::SizeVerCursor);
  case cshSizeWE:
    return QCursor(Qt::SizeHorCursor);
  case cshSizeNESW:
    return QCursor(Qt::SizeBDiagCursor);
  case cshSizeNWSE:
    return QCursor(Qt::SizeFDiagCursor);
  case cshSizeAll:
    return QCursor(Qt::SizeAllCursor);
  case cshWait:
    return QCursor(Qt::WaitCursor);
  case cshDrag:
    return QCursor(Qt::DragMoveCursor);
  case cshNoDrop:
    return QCursor(Qt::ForbiddenCursor);
  case cshForbidden:
    return QCursor(Qt::ForbiddenCursor);
  case cshHand:
    return QCursor(Qt::PointingHandCursor);
  case cshFlipArrow:
    return FlipArrowCursor();
  case cshZoomIn:
    return MagnifierCursor(true);
  case cshZoomOut:
    return MagnifierCursor(false);
  }
  return QCursor(Qt::ArrowCursor);
}

TRect RectFrom(const QRect& R) {
  return TRect{R.left(), R.top(), R.left() + R.width(), R.top() + R.height()};
}

}  // namespace

// The widget: a scroll area whose viewport is the control's client area. It does no scrolling of
// its own; the control decides every position.
class TQtControlWidget : public QAbstractScrollArea {
public:
  TQtControlWidget(TQtControlHost::TImpl& Impl, QWidget* Parent);
  // Qt deletes a widget with its parent, maybe before the host goes: the control loses its
  // window here, whoever deletes the widget.
  ~TQtControlWidget() override;

protected:
  bool event(QEvent* Event) override;
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void keyReleaseEvent(QKeyEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void focusInEvent(QFocusEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;
  void leaveEvent(QEvent* Event) override;
  void timerEvent(QTimerEvent* Event) override;
  bool focusNextPrevChild(bool Next) override;
  void contextMenuEvent(QContextMenuEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  void inputMethodEvent(QInputMethodEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dragMoveEvent(QDragMoveEvent* Event) override;
  void dragLeaveEvent(QDragLeaveEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

public:
  // The next (previous) widget of the window that takes Tab focus gets it; false when none.
  bool MoveFocusOn(bool Backward);

protected:
  QVariant inputMethodQuery(Qt::InputMethodQuery Query) const override;
  void scrollContentsBy(int, int) override {}

private:
  TQtControlHost::TImpl& FImpl;
};

struct TQtControlHost::TImpl {
  TCustomControl* Control = nullptr;
  TQtControlWidget* Widget = nullptr;  // owned (or freed with its parent, then null)
  std::map<int, uint32_t> QtTimers;    // Qt's timer id -> the control's
  std::map<uint32_t, int> TimerIds;    // the control's -> Qt's
  QRegion Pending;                     // invalidated and not painted yet
  std::atomic<bool> WakeUpPosted = false;
  bool SyncingBars = false;  // the host itself moves a bar
  // The control's canvas outside painting draws on the overlay: black where nothing was drawn,
  // so that what the drags draw inverted (drawn twice, gone) is laid over every paint of the
  // viewport with XOR. It keeps the viewport's size; OverlayArea is where it may not be black.
  std::unique_ptr<QImage> Overlay;
  std::unique_ptr<TQtCanvas> MeasureCanvas;
  QRegion OverlayArea;
  std::vector<QRect> OverlayDrawnSince;  // drawn on and not yet marked for repainting
  int BlinkTimer = 0;     // Qt's id of the caret's blink timer, 0 while it does not blink
  bool CaretOn = true;    // the blink's phase: the caret is drawn
  // While a mouse button event is handled, where it happened: the pointer the control asks for
  // (the window system's may have moved on since, and a synthetic event leaves it alone).
  std::optional<QPoint> EventPoint;
  QRect CaretDrawn;       // where the viewport may show the caret inverted; empty: nowhere

  // A caret that moved, appeared or went starts its blink again, drawn.
  void RestartBlink() {
    CaretOn = true;
    const int Interval = QGuiApplication::styleHints()->cursorFlashTime() / 2;
    const bool Blinks = Control && Control->CaretShown() && Widget->hasFocus() && Interval > 0;
    if (BlinkTimer != 0 && !Blinks) {
      Widget->killTimer(BlinkTimer);
      BlinkTimer = 0;
    } else if (BlinkTimer == 0 && Blinks) {
      BlinkTimer = Widget->startTimer(Interval);
    }
  }

  void Blink() {
    CaretOn = !CaretOn;
    if (Control && Control->CaretShown()) {
      const TRect C = Control->CaretRect();
      Widget->viewport()->update(QRect(C.Left, C.Top, C.Width(), C.Height()));
    }
  }

  QScrollBar* Bar(TScrollBarKind Kind) const {
    return Kind == sbVertical ? Widget->verticalScrollBar() : Widget->horizontalScrollBar();
  }

  void ScrollAction(TScrollBarKind Kind, int Action) {
    if (!Control || SyncingBars)
      return;
    QScrollBar* ScrollBar = Bar(Kind);
    uint16_t Code = SB_ENDSCROLL;
    switch (Action) {
    case QAbstractSlider::SliderSingleStepSub:
      Code = SB_LINEUP;
      break;
    case QAbstractSlider::SliderSingleStepAdd:
      Code = SB_LINEDOWN;
      break;
    case QAbstractSlider::SliderPageStepSub:
      Code = SB_PAGEUP;
      break;
    case QAbstractSlider::SliderPageStepAdd:
      Code = SB_PAGEDOWN;
      break;
    case QAbstractSlider::SliderToMinimum:
      Code = SB_TOP;
      break;
    case QAbstractSlider::SliderToMaximum:
      Code = SB_BOTTOM;
      break;
    case QAbstractSlider::SliderMove:
      // A dragged thumb stays where the mouse has it; the control follows only when tracking.
      Control->HostScroll(Kind, SB_THUMBTRACK, ScrollBar->sliderPosition());
      return;
    default:
      return;
    }
    Control->HostScroll(Kind, Code, 0);
    // The bar's own move is replaced by the position the control chose.
    if (Control)
      ScrollBar->setSliderPosition(Control->ScrollBar(Kind).Pos);
  }

  // A value set on the bar by anything but the control (a program's setValue) moves the view
  // there; the bar then shows where the control went. Steps and drags come as actions.
  void ValueChanged(TScrollBarKind Kind, int Value) {
    if (!Control || SyncingBars || Bar(Kind)->isSliderDown() ||
        Value == Control->ScrollBar(Kind).Pos)
      return;
    Control->HostScroll(Kind, SB_THUMBPOSITION, Value);
    if (Control)
      Control->HostScroll(Kind, SB_ENDSCROLL, 0);
    if (Control)
      SyncBar(Kind);
  }

  void ThumbReleased(TScrollBarKind Kind) {
    if (!Control || SyncingBars)
      return;
    Control->HostScroll(Kind, SB_THUMBPOSITION, Bar(Kind)->sliderPosition());
    if (Control)
      Control->HostScroll(Kind, SB_ENDSCROLL, 0);
    if (Control)
      SyncBar(Kind);
  }

  void SyncBar(TScrollBarKind Kind) {
    const TScrollBarState& State = Control->ScrollBar(Kind);
    QScrollBar* ScrollBar = Bar(Kind);
    SyncingBars = true;
    ScrollBar->setRange(State.Min, State.MaxPos());
    ScrollBar->setPageStep(std::max(State.Page, 1));
    ScrollBar->setSingleStep(1);
    if (!ScrollBar->isSliderDown())
      ScrollBar->setValue(State.Pos);
    ScrollBar->setEnabled(State.Enabled);
    SyncingBars = false;
    const Qt::ScrollBarPolicy Policy =
        State.Visible ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (Kind == sbVertical)
      Widget->setVerticalScrollBarPolicy(Policy);
    else
      Widget->setHorizontalScrollBarPolicy(Policy);
  }

  // A drag draws its line in many small pieces: those of one column or one row are kept as one
  // rectangle, and the lot is marked for repainting once the drawing is done.
  void OverlayDrawn(const TRect& R) {
    if (!Widget)
      return;
    const QRect Area = QRect(R.Left, R.Top, R.Width(), R.Height()) & Overlay->rect();
    if (Area.isEmpty())
      return;
    if (OverlayDrawnSince.empty())
      QMetaObject::invokeMethod(Widget, [this] { ShowOverlayDrawing(); }, Qt::QueuedConnection);
    if (!OverlayDrawnSince.empty() && InLine(OverlayDrawnSince.back(), Area))
      OverlayDrawnSince.back() |= Area;
    else
      OverlayDrawnSince.push_back(Area);
  }

  static bool InLine(const QRect& A, const QRect& B) {
    return (A.left() == B.left() && A.right() == B.right()) || (A.top() == B.top() && A.bottom() == B.bottom());
  }

  void ShowOverlayDrawing() {
    QRegion Drawn;
    for (const QRect& R : OverlayDrawnSince)
      Drawn += R;
    OverlayDrawnSince.clear();
    Drawn &= Overlay->rect();
    OverlayArea += Drawn;
    Widget->viewport()->update(Drawn);
  }

  // The drawing stays where it was on the viewport; a grown part is empty.
  void ResizeOverlay() {
    if (!Overlay)
      return;
    MeasureCanvas->Flush();
    QImage Image(std::max(Widget->viewport()->width(), 1), std::max(Widget->viewport()->height(), 1),
                 QImage::Format_RGB32);
    Image.fill(Qt::black);
    {
      QPainter Painter(&Image);
      Painter.drawImage(0, 0, *Overlay);
    }
    *Overlay = std::move(Image);
    OverlayArea &= QRegion(Overlay->rect());
  }

  void ComposeOverlay(QPainter& Painter, const QRegion& Painted) {
    const QRegion Area = Painted & OverlayArea;
    if (!Overlay || Area.isEmpty())
      return;
    MeasureCanvas->Flush();
    Painter.setClipRegion(Area);
    Painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    Painter.drawImage(0, 0, *Overlay);
    ForgetErasedOverlay(Area);
  }

  // The parts of Area where the drawing was drawn again (black again) need no composing.
  void ForgetErasedOverlay(const QRegion& Area) {
    for (const QRect& R : Area)
      if (OverlayBlack(R))
        OverlayArea -= R;
  }

  bool OverlayBlack(const QRect& Area) const {
    const QRect R = Area & Overlay->rect();
    for (int Y = R.top(); Y <= R.bottom(); ++Y) {
      const QRgb* Line = reinterpret_cast<const QRgb*>(Overlay->constScanLine(Y));
      for (int X = R.left(); X <= R.right(); ++X)
        if ((Line[X] & 0xFFFFFF) != 0)
          return false;
    }
    return true;
  }

  void WidgetGone() {
    if (Control) {
      Control->Queue().SetWakeUp(nullptr);
      Control->DetachHost();
    }
    Widget = nullptr;
  }

  void Resized() {
    ResizeOverlay();
    if (Control)
      Control->HostResized(Widget->width(), Widget->height(), Widget->viewport()->width(),
                           Widget->viewport()->height());
  }
};

TQtControlWidget::TQtControlWidget(TQtControlHost::TImpl& Impl, QWidget* Parent)
    : QAbstractScrollArea(Parent), FImpl(Impl) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  // The control decides what it takes (DragEnter); the scroll area only passes drags on.
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  viewport()->setMouseTracking(true);
  // Painting covers the whole client area; nothing is erased first.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAutoFillBackground(false);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

TQtControlWidget::~TQtControlWidget() { FImpl.WidgetGone(); }

bool TQtControlWidget::event(QEvent* Event) {
  if (Event->type() == WakeUpEvent) {
    FImpl.WakeUpPosted = false;
    if (FImpl.Control)
      FImpl.Control->Queue().Pump();
    return true;
  }
  if (Event->type() == QEvent::KeyboardLayoutChange && FImpl.Control && QGuiApplication::inputMethod()) {
    const QLocale Locale = QGuiApplication::inputMethod()->locale();
    FImpl.Control->HostInputLanguageChanged(
        mvx::CharsetOfLanguage(int(Locale.language()), Locale.script() == QLocale::TraditionalChineseScript));
  }
  return QAbstractScrollArea::event(Event);
}

void TQtControlWidget::paintEvent(QPaintEvent* Event) {
  const QRegion& Region = Event->region();
  FImpl.Pending -= Region;
  if (!FImpl.Control)
    return;
  TDeviceCaps Caps;
  Caps.Width = viewport()->width();
  Caps.Height = viewport()->height();
  Caps.PixelsPerInchX = GetScreenPixelsPerInch();
  Caps.PixelsPerInchY = GetScreenPixelsPerInch();
  // The viewport's pixels stay in Qt's back buffer between paints, so the control paints only
  // what the region asks for, part by part: a caret that jumped far repaints its two places,
  // not every line between them.
  TQtCanvas Canvas(*viewport(), Caps);
  std::vector<QRect> Parts(Region.begin(), Region.end());
  if (Parts.size() > 8)
    Parts.assign(1, Region.boundingRect());
  for (const QRect& Part : Parts) {
    if (!FImpl.Control)
      return;
    const TRect R = RectFrom(Part);
    Canvas.SelectClipRect(&R);
    FImpl.Control->HostPaint(Canvas);
  }
  if (FImpl.Control && !FImpl.Control->CompositionText().empty()) {
    Canvas.Painter().setClipping(false);
    FImpl.Control->PaintComposition(Canvas);
  }
  // Where the caret was inverted and this paint did not cover, it may still show.
  QRect Caret = Region.contains(FImpl.CaretDrawn) ? QRect() : FImpl.CaretDrawn;
  if (FImpl.Control && FImpl.Control->CaretShown() && FImpl.CaretOn) {
    // The caret inverts what lies under it.
    const TRect C = FImpl.Control->CaretRect();
    const QRect Area(C.Left, C.Top, C.Width(), C.Height());
    QPainter& Painter = Canvas.Painter();
    Painter.setClipping(false);
    Painter.setCompositionMode(QPainter::CompositionMode_Difference);
    Painter.fillRect(Area, Qt::white);
    Painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    Caret |= Area;
  }
  FImpl.CaretDrawn = Caret;
  FImpl.ComposeOverlay(Canvas.Painter(), Region);
}

void TQtControlWidget::resizeEvent(QResizeEvent* Event) {
  QAbstractScrollArea::resizeEvent(Event);
  FImpl.Resized();
}

void TQtControlWidget::keyPressEvent(QKeyEvent* Event) {
  Event->accept();
  if (!FImpl.Control)
    return;
  const TKeyStroke Stroke = mvx::KeyStrokeFrom(*Event);
  if (Stroke.Key != 0)
    FImpl.Control->HostKeyDown(Stroke.Key, Stroke.Shift, Stroke.Chars);
  // Typed characters follow their key, as the platform sends them after the key-down; a handler
  // may have taken the control away meanwhile.
  for (const char16_t Char : Stroke.Chars) {
    if (!FImpl.Control)
      return;
    FImpl.Control->HostChar(Char, Stroke.SystemChars);
  }
}

void TQtControlWidget::keyReleaseEvent(QKeyEvent* Event) {
  Event->accept();
  const TKeyStroke Stroke = mvx::KeyStrokeFrom(*Event);
  if (FImpl.Control && Stroke.Key != 0)
    FImpl.Control->HostKeyUp(Stroke.Key, Stroke.Shift);
}

void TQtControlWidget::inputMethodEvent(QInputMethodEvent* Event) {
  Event->accept();
  if (!FImpl.Control)
    return;
  const QString Preedit = Event->preeditString();
  const QString Commit = Event->commitString();
  FImpl.Control->HostInputMethod(
      std::u16string_view(reinterpret_cast<const char16_t*>(Preedit.utf16()), size_t(Preedit.size())),
      std::u16string_view(reinterpret_cast<const char16_t*>(Commit.utf16()), size_t(Commit.size())));
}

void TQtControlWidget::mousePressEvent(QMouseEvent* Event) {
  TMouseButton Button;
  if (!FImpl.Control || !ButtonFrom(Event->button(), Button))
    return;
  if (FImpl.Control->CanFocus() && FImpl.Control->TabStop() && !hasFocus())
    setFocus(Qt::MouseFocusReason);
  const QPoint P = Event->position().toPoint();
  FImpl.EventPoint = P;
  FImpl.Control->HostMouseDown(Button, ShiftFrom(Event->modifiers(), Event->buttons()), P.x(),
                               P.y());
  FImpl.EventPoint.reset();
}

void TQtControlWidget::mouseReleaseEvent(QMouseEvent* Event) {
  TMouseButton Button;
  if (!FImpl.Control || !ButtonFrom(Event->button(), Button))
    return;
  const QPoint P = Event->position().toPoint();
  FImpl.EventPoint = P;
  FImpl.Control->HostMouseUp(Button, ShiftFrom(Event->modifiers(), Event->buttons()), P.x(), P.y());
  FImpl.EventPoint.reset();
}

void TQtControlWidget::mouseDoubleClickEvent(QMouseEvent* Event) {
  TMouseButton Button;
  if (!FImpl.Control || !ButtonFrom(Event->button(), Button))
    return;
  // The second press of a double click: the double click (at this event's point), then a press
  // marked double.
  const QPoint P = Event->position().toPoint();
  FImpl.EventPoint = P;
  if (Button == mbLeftButton)
    FImpl.Control->DblClick();
  if (FImpl.Control)
    FImpl.Control->MouseDown(
        Button, ShiftFrom(Event->modifiers(), Event->buttons()) | mvx::ShiftDouble, P.x(), P.y());
  FImpl.EventPoint.reset();
}

void TQtControlWidget::mouseMoveEvent(QMouseEvent* Event) {
  if (!FImpl.Control)
    return;
  const QPoint P = Event->position().toPoint();
  FImpl.Control->MouseMove(ShiftFrom(Event->modifiers(), Event->buttons()), P.x(), P.y());
}

void TQtControlWidget::wheelEvent(QWheelEvent* Event) {
  const int Delta = Event->angleDelta().y();
  const QPoint P = Event->position().toPoint();
  if (FImpl.Control && Delta != 0 &&
      FImpl.Control->HostMouseWheel(ShiftFrom(Event->modifiers(), Event->buttons()), Delta,
                                    TPoint{P.x(), P.y()}))
    Event->accept();
  else
    Event->ignore();
}

void TQtControlWidget::focusInEvent(QFocusEvent* Event) {
  QAbstractScrollArea::focusInEvent(Event);
  if (!FImpl.Control)
    return;
  TFocusReason Reason = frOther;
  switch (Event->reason()) {
  case Qt::TabFocusReason:
    Reason = frTab;
    break;
  case Qt::BacktabFocusReason:
    Reason = frBacktab;
    break;
  case Qt::MouseFocusReason:
    Reason = frMouse;
    break;
  default:
    break;
  }
  FImpl.Control->HostFocusChanged(true, Reason);
  FImpl.RestartBlink();
}

void TQtControlWidget::focusOutEvent(QFocusEvent* Event) {
  QAbstractScrollArea::focusOutEvent(Event);
  if (FImpl.Control)
    FImpl.Control->HostFocusChanged(false);
  FImpl.RestartBlink();
}

void TQtControlWidget::leaveEvent(QEvent* Event) {
  QAbstractScrollArea::leaveEvent(Event);
  if (FImpl.Control)
    FImpl.Control->MouseLeave();
}

void TQtControlWidget::timerEvent(QTimerEvent* Event) {
  if (Event->timerId() == FImpl.BlinkTimer && FImpl.BlinkTimer != 0) {
    FImpl.Blink();
    return;
  }
  auto It = FImpl.QtTimers.find(Event->timerId());
  if (It == FImpl.QtTimers.end() || !FImpl.Control) {
    QAbstractScrollArea::timerEvent(Event);
    return;
  }
  FImpl.Control->HostTimer(It->second);
}

bool TQtControlWidget::focusNextPrevChild(bool Next) {
  // A control that wants Tab gets it as a key; wanting all other keys does not take Tab from
  // the form.
  if (FImpl.Control && (FImpl.Control->GetDlgCode() & DLGC_WANTTAB))
    return false;
  return QAbstractScrollArea::focusNextPrevChild(Next);
}

namespace {

// The dragged MIME data as the control sees it.
class TQtDragData : public TDragData {
public:
  explicit TQtDragData(const QMimeData* Data) : FData(Data) {}
  std::vector<std::string> Formats() const override {
    std::vector<std::string> Result;
    if (FData != nullptr)
      for (const QString& F : FData->formats())
        Result.push_back(F.toStdString());
    return Result;
  }
  bool HasFormat(const std::string& Format) const override {
    return FData != nullptr && FData->hasFormat(QString::fromStdString(Format));
  }
  std::string Data(const std::string& Format) const override {
    if (FData == nullptr)
      return std::string();
    return FData->data(QString::fromStdString(Format)).toStdString();
  }

private:
  const QMimeData* FData;
};

uint32_t EffectsFrom(Qt::DropActions Actions) {
  uint32_t Effects = DROPEFFECT_NONE;
  if (Actions & Qt::CopyAction)
    Effects |= DROPEFFECT_COPY;
  if (Actions & Qt::MoveAction)
    Effects |= DROPEFFECT_MOVE;
  if (Actions & Qt::LinkAction)
    Effects |= DROPEFFECT_LINK;
  return Effects;
}

Qt::DropAction ActionFrom(uint32_t Effect) {
  if (Effect & DROPEFFECT_MOVE)
    return Qt::MoveAction;
  if (Effect & DROPEFFECT_COPY)
    return Qt::CopyAction;
  if (Effect & DROPEFFECT_LINK)
    return Qt::LinkAction;
  return Qt::IgnoreAction;
}

// Answers the control's effect to Qt's drag event: accepted with it, or ignored.
void Answer(QDropEvent& Event, uint32_t Effect) {
  const Qt::DropAction Action = ActionFrom(Effect);
  if (Action == Qt::IgnoreAction) {
    Event.ignore();
    return;
  }
  Event.setDropAction(Action);
  Event.accept();
}

}  // namespace

void TQtControlWidget::dragEnterEvent(QDragEnterEvent* Event) {
  if (!FImpl.Control) {
    Event->ignore();
    return;
  }
  const QPoint P = Event->position().toPoint();  // in the viewport, as the scroll area passes it
  const TQtDragData Data(Event->mimeData());
  Answer(*Event, FImpl.Control->DragEnter(Data, ShiftFrom(Event->modifiers(), Event->buttons()), TPoint{P.x(), P.y()},
                                          EffectsFrom(Event->possibleActions())));
}

void TQtControlWidget::dragMoveEvent(QDragMoveEvent* Event) {
  if (!FImpl.Control) {
    Event->ignore();
    return;
  }
  const QPoint P = Event->position().toPoint();  // in the viewport, as the scroll area passes it
  Answer(*Event, FImpl.Control->DragOver(ShiftFrom(Event->modifiers(), Event->buttons()), TPoint{P.x(), P.y()},
                                         EffectsFrom(Event->possibleActions())));
}

void TQtControlWidget::dragLeaveEvent(QDragLeaveEvent* Event) {
  if (FImpl.Control)
    FImpl.Control->DragLeave();
  Event->accept();
}

void TQtControlWidget::dropEvent(QDropEvent* Event) {
  if (!FImpl.Control) {
    Event->ignore();
    return;
  }
  const QPoint P = Event->position().toPoint();  // in the viewport, as the scroll area passes it
  const TQtDragData Data(Event->mimeData());
  Answer(*Event, FImpl.Control->Drop(Data, ShiftFrom(Event->modifiers(), Event->buttons()), TPoint{P.x(), P.y()},
                                     EffectsFrom(Event->possibleActions())));
}

void TQtControlWidget::changeEvent(QEvent* Event) {
  QAbstractScrollArea::changeEvent(Event);
  if (!FImpl.Control)
    return;
  switch (Event->type()) {
  case QEvent::StyleChange:
  case QEvent::ThemeChange:
    FImpl.Control->HostThemeChanged();
    break;
  case QEvent::PaletteChange:
    FImpl.Control->HostColorsChanged();
    break;
  default:
    break;
  }
}

void TQtControlWidget::contextMenuEvent(QContextMenuEvent* Event) {
  if (!FImpl.Control)
    return;
  const QPoint P = viewport()->mapFromGlobal(Event->globalPos());
  FImpl.Control->HostContextMenu(TPoint{P.x(), P.y()}, Event->reason() == QContextMenuEvent::Keyboard);
  Event->accept();
}

bool TQtControlWidget::MoveFocusOn(bool Backward) {
  // The form's chain, as Tab would walk it; a chain that comes back here has no other control.
  QWidget* Candidate = Backward ? previousInFocusChain() : nextInFocusChain();
  while (Candidate != nullptr && Candidate != this &&
         !(Candidate->isVisible() && Candidate->isEnabled() && (Candidate->focusPolicy() & Qt::TabFocus) &&
           Candidate->window() == window()))
    Candidate = Backward ? Candidate->previousInFocusChain() : Candidate->nextInFocusChain();
  if (Candidate == nullptr || Candidate == this || isAncestorOf(Candidate))
    return false;
  Candidate->setFocus(Backward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
  return true;
}

QVariant TQtControlWidget::inputMethodQuery(Qt::InputMethodQuery Query) const {
  if (!FImpl.Control)
    return QAbstractScrollArea::inputMethodQuery(Query);
  switch (Query) {
  case Qt::ImEnabled:
    return true;
  case Qt::ImCursorRectangle:
  case Qt::ImAnchorRectangle: {
    // The candidate window opens at the caret.
    if (!FImpl.Control->CaretExists())
      break;
    const TRect C = FImpl.Control->CaretRect();
    return QRect(C.Left, C.Top, C.Width(), C.Height()).translated(viewport()->pos());
  }
  case Qt::ImHints:
    return int(Qt::ImhMultiLine);
  default:
    break;
  }
  return QAbstractScrollArea::inputMethodQuery(Query);
}

TQtControlHost::TQtControlHost(TCustomControl& Control, QWidget* Parent)
    : FImpl(std::make_unique<TImpl>()) {
  FImpl->Widget = new TQtControlWidget(*FImpl, Parent);
  FImpl->Control = &Control;
  QObject::connect(FImpl->Widget->verticalScrollBar(), &QAbstractSlider::actionTriggered,
                   [Impl = FImpl.get()](int Action) { Impl->ScrollAction(sbVertical, Action); });
  QObject::connect(FImpl->Widget->horizontalScrollBar(), &QAbstractSlider::actionTriggered,
                   [Impl = FImpl.get()](int Action) { Impl->ScrollAction(sbHorizontal, Action); });
  QObject::connect(FImpl->Widget->verticalScrollBar(), &QAbstractSlider::valueChanged,
                   [Impl = FImpl.get()](int Value) { Impl->ValueChanged(sbVertical, Value); });
  QObject::connect(FImpl->Widget->horizontalScrollBar(), &QAbstractSlider::valueChanged,
                   [Impl = FImpl.get()](int Value) { Impl->ValueChanged(sbHorizontal, Value); });
  QObject::connect(FImpl->Widget->verticalScrollBar(), &QAbstractSlider::sliderReleased,
                   [Impl = FImpl.get()] { Impl->ThumbReleased(sbVertical); });
  QObject::connect(FImpl->Widget->horizontalScrollBar(), &QAbstractSlider::sliderReleased,
                   [Impl = FImpl.get()] { Impl->ThumbReleased(sbHorizontal); });
  if (Parent != nullptr)
    FImpl->Widget->move(Control.Left(), Control.Top());
  if (Control.Width() > 0 && Control.Height() > 0)
    FImpl->Widget->resize(Control.Width(), Control.Height());
  FImpl->Resized();
  Control.AttachHost(*this);
  if (Parent != nullptr)
    FImpl->Widget->setVisible(Control.Visible());
  Control.Queue().SetWakeUp([Impl = FImpl.get()] {
    // Runs under the queue's lock on any thread; one wake-up event waits at a time.
    if (!Impl->WakeUpPosted.exchange(true))
      QCoreApplication::postEvent(Impl->Widget, new QEvent(WakeUpEvent));
  });
  if (Control.Queue().Pending() > 0)
    QCoreApplication::postEvent(FImpl->Widget, new QEvent(WakeUpEvent));
}

TQtControlHost::~TQtControlHost() {
  // The widget's destructor detaches the control; no thread may post it a wake-up afterwards.
  delete FImpl->Widget;
}

TCustomControl* TQtControlHost::Control() const {
  return FImpl->Control;
}
QAbstractScrollArea& TQtControlHost::Widget() const {
  return *FImpl->Widget;
}
QWidget& TQtControlHost::Viewport() const {
  return *FImpl->Widget->viewport();
}

void TQtControlHost::Invalidate(const TRect* R) {
  QWidget* Viewport = FImpl->Widget->viewport();
  const QRect Area =
      R ? QRect(R->Left, R->Top, R->Width(), R->Height()) & Viewport->rect() : Viewport->rect();
  if (Area.isEmpty())
    return;
  FImpl->Pending += Area;
  Viewport->update(Area);
}

void TQtControlHost::Update() {
  // Qt paints what is invalidated in the next pass of the event loop, with whatever else
  // changes meanwhile: an edit that repaints its lines and then moves the caret paints once.
  if (!FImpl->Pending.isEmpty())
    FImpl->Widget->viewport()->update(FImpl->Pending);
}

void TQtControlHost::ScrollClient(int32_t DX, int32_t DY) {
  QWidget* Viewport = FImpl->Widget->viewport();
  // With a rectangle, the children stay; the control moves them itself.
  Viewport->scroll(DX, DY, Viewport->rect());
  QRegion Uncovered(Viewport->rect());
  Uncovered -= QRegion(Viewport->rect().translated(DX, DY));
  FImpl->Pending = FImpl->Pending.translated(DX, DY) + Uncovered;
  FImpl->CaretDrawn.translate(DX, DY);  // the inverted caret moved with the pixels
  // The overlay stays where the control drew it; the pixels it inverted moved with the rest.
  if (!FImpl->OverlayArea.isEmpty()) {
    Viewport->update(FImpl->OverlayArea);
    Viewport->update(FImpl->OverlayArea.translated(DX, DY));
  }
}

void TQtControlHost::ScrollBarChanged(TScrollBarKind Bar) {
  if (FImpl->Control)
    FImpl->SyncBar(Bar);
}

void TQtControlHost::FrameChanged() {
  if (!FImpl->Control)
    return;
  TQtControlWidget* Widget = FImpl->Widget;
  QPalette Palette = Widget->palette();
  switch (FImpl->Control->Frame()) {
  case cfNone:
    Widget->setFrameStyle(QFrame::NoFrame);
    break;
  case cfSingle:
    Palette.setColor(QPalette::WindowText, Qt::black);
    Widget->setFrameStyle(QFrame::Box | QFrame::Plain);
    Widget->setLineWidth(1);
    break;
  case cfSunken:
    Widget->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Widget->setLineWidth(2);
    break;
  case cfThemed:
    // The edit border of the visual style: a flat line in the style's frame colour.
    Palette.setColor(QPalette::WindowText, Palette.color(QPalette::Mid));
    Widget->setFrameStyle(QFrame::Box | QFrame::Plain);
    Widget->setLineWidth(1);
    break;
  }
  Widget->setPalette(Palette);
  // The vertical bar on the left; the horizontal bar keeps its direction.
  const bool LeftBar = FImpl->Control->Params().ExStyle & WS_EX_LEFTSCROLLBAR;
  Widget->setLayoutDirection(LeftBar ? Qt::RightToLeft : Qt::LeftToRight);
  Widget->horizontalScrollBar()->setLayoutDirection(Qt::LeftToRight);
  FImpl->Resized();
}

void TQtControlHost::BoundsChanged() {
  if (FImpl->Control)
    FImpl->Widget->setGeometry(FImpl->Control->Left(), FImpl->Control->Top(),
                               FImpl->Control->Width(), FImpl->Control->Height());
}

void TQtControlHost::CursorChanged() {
  if (FImpl->Control)
    FImpl->Widget->viewport()->setCursor(
        QtCursor(FImpl->Control->CursorShape(FImpl->Control->Cursor())));
}

void TQtControlHost::CaretChanged() {
  // The caret is painted over the control's drawing; repaint where it was and where it is.
  FImpl->RestartBlink();
  QRegion Area(FImpl->CaretDrawn);
  if (FImpl->Control && FImpl->Control->CaretShown()) {
    const TRect C = FImpl->Control->CaretRect();
    Area += QRect(C.Left, C.Top, C.Width(), C.Height());
  }
  FImpl->Widget->viewport()->update(Area);
  if (QGuiApplication::inputMethod())
    QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
}

void TQtControlHost::SetFocus() {
  FImpl->Widget->setFocus(Qt::OtherFocusReason);
}

bool TQtControlHost::Focused() const {
  return FImpl->Widget->hasFocus();
}

void TQtControlHost::SetMouseCapture(bool Capture) {
  if (Capture)
    FImpl->Widget->viewport()->grabMouse();
  else
    FImpl->Widget->viewport()->releaseMouse();
}

void TQtControlHost::StartTimer(uint32_t Id, uint32_t Interval) {
  StopTimer(Id);
  const int QtId = FImpl->Widget->startTimer(int(std::max<uint32_t>(Interval, 1)));
  if (QtId == 0)
    return;
  FImpl->QtTimers[QtId] = Id;
  FImpl->TimerIds[Id] = QtId;
}

void TQtControlHost::StopTimer(uint32_t Id) {
  auto It = FImpl->TimerIds.find(Id);
  if (It == FImpl->TimerIds.end())
    return;
  FImpl->Widget->killTimer(It->second);
  FImpl->QtTimers.erase(It->second);
  FImpl->TimerIds.erase(It);
}

TPoint TQtControlHost::CursorPos() const {
  if (FImpl->EventPoint)
    return TPoint{FImpl->EventPoint->x(), FImpl->EventPoint->y()};
  const QPoint P = FImpl->Widget->viewport()->mapFromGlobal(QCursor::pos());
  return TPoint{P.x(), P.y()};
}

TShiftState TQtControlHost::KeyboardState() const {
  return ShiftFrom(QGuiApplication::queryKeyboardModifiers(), QGuiApplication::mouseButtons());
}

int32_t TQtControlHost::WheelScrollLines() const {
  return QApplication::wheelScrollLines();
}

namespace {

// The QMenu of a menu item's visible sub-items; a chosen action clicks its item.
void FillMenu(QMenu& Target, TMenuItem& Source) {
  for (int32_t I = 0; I < Source.Count(); ++I) {
    TMenuItem& Item = Source.Items(I);
    if (!Item.Visible)
      continue;
    if (Item.IsSeparator()) {
      Target.addSeparator();
      continue;
    }
    if (Item.Count() > 0) {
      QMenu* Sub = Target.addMenu(QString::fromStdString(Item.Caption));
      Sub->setEnabled(Item.Enabled);
      FillMenu(*Sub, Item);
      continue;
    }
    QAction* Action = Target.addAction(QString::fromStdString(Item.Caption));
    Action->setEnabled(Item.Enabled);
    Action->setCheckable(Item.Checked);
    Action->setChecked(Item.Checked);
    QObject::connect(Action, &QAction::triggered, [&Item] { Item.Click(); });
  }
}

}  // namespace

void TQtControlHost::PopupMenu(TPopupMenu& Menu, TPoint At) {
  QMenu Shown(FImpl->Widget);
  FillMenu(Shown, Menu.Items());
  if (Shown.isEmpty())
    return;
  // The menu runs its own event loop; the chosen item's handler runs before exec returns.
  Shown.exec(FImpl->Widget->viewport()->mapToGlobal(QPoint(At.X, At.Y)));
}

void TQtControlHost::ShowHint(const std::string& Text, TPoint At) {
  QWidget* Viewport = FImpl->Widget->viewport();
  QToolTip::showText(Viewport->mapToGlobal(QPoint(At.X, At.Y)), QString::fromStdString(Text), Viewport);
}

void TQtControlHost::HideHint() { QToolTip::hideText(); }

uint32_t TQtControlHost::DoubleClickTime() const { return uint32_t(std::max(QApplication::doubleClickInterval(), 0)); }

bool TQtControlHost::PaletteBased() const {
  const QScreen* Screen = FImpl->Widget->screen();
  return Screen != nullptr && Screen->depth() <= 8;
}

bool TQtControlHost::FocusNextControl(bool Backward) { return FImpl->Widget->MoveFocusOn(Backward); }

int32_t TQtControlHost::ScrollBarExtent(TScrollBarKind Bar) const {
  const QScrollBar* ScrollBar = FImpl->Bar(Bar);
  return ScrollBar->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ScrollBar);
}

TCanvas& TQtControlHost::MeasureCanvas() {
  if (!FImpl->MeasureCanvas) {
    FImpl->Overlay = std::make_unique<QImage>(1, 1, QImage::Format_RGB32);
    FImpl->Overlay->fill(Qt::black);
    FImpl->MeasureCanvas = std::make_unique<TQtCanvas>(*FImpl->Overlay);
    FImpl->MeasureCanvas->SetOnDrawn([Impl = FImpl.get()](const TRect& R) { Impl->OverlayDrawn(R); });
    FImpl->ResizeOverlay();
  }
  return *FImpl->MeasureCanvas;
}

void TQtControlHost::VisibleChanged() {
  if (FImpl->Control && FImpl->Widget->parentWidget() != nullptr)
    FImpl->Widget->setVisible(FImpl->Control->Visible());
}

std::unique_ptr<TControlHost> TQtControlHost::MakeChildHost(TCustomControl& Child) {
  return std::make_unique<TQtControlHost>(Child, &Viewport());
}

void TQtControlHost::Detached() {
  if (FImpl->BlinkTimer != 0)
    FImpl->Widget->killTimer(FImpl->BlinkTimer);
  FImpl->BlinkTimer = 0;
  for (const auto& [QtId, Id] : FImpl->QtTimers)
    FImpl->Widget->killTimer(QtId);
  FImpl->QtTimers.clear();
  FImpl->TimerIds.clear();
  if (FImpl->Control)
    FImpl->Control->Queue().SetWakeUp(nullptr);
  FImpl->Control = nullptr;
}
