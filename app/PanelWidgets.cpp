/*
 * Turns mouse drags on a thin bar into a fixed size for the neighbouring panel, and clicks on a
 * title into a hidden or visible group. A press records the pointer and the panel's size, moves
 * compute a new size from that start, and the release applies the last position before Moved runs.
 * The group keeps its state, its content's visibility and its arrow in step through SetRolledUp.
 */
#include "app/PanelWidgets.h"

#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace mvx::app {

TPanelSplitter::TPanelSplitter(QWidget* Target, TSide Side, QWidget* Parent)
    : QWidget(Parent), FTarget(Target), FSide(Side) {
  if (Side == spBottom) {
    setFixedHeight(4);
    setCursor(Qt::SizeVerCursor);
  } else {
    setFixedWidth(4);
    setCursor(Qt::SizeHorCursor);
  }
}

int TPanelSplitter::TargetSize() const {
  return FSide == spBottom ? FTarget->height() : FTarget->width();
}

void TPanelSplitter::SetTargetSize(int Size) {
  // The panel may take what its parent holds less a strip for the editor.
  const QWidget* Parent = FTarget->parentWidget();
  const int Limit = Parent ? (FSide == spBottom ? Parent->height() : Parent->width()) - 40 : Size;
  // MinSize wins over the parent's limit: a parent 300 wide allows at most 260, while one 40 wide
  // gives a limit of 0 and the panel still gets 14.
  Size = std::max(MinSize, std::min(Size, std::max(MinSize, Limit)));
  if (FSide == spBottom)
    FTarget->setFixedHeight(Size);
  else
    FTarget->setFixedWidth(Size);
}

void TPanelSplitter::mousePressEvent(QMouseEvent* Event) {
  if (Event->button() != Qt::LeftButton || FTarget == nullptr)
    return;
  FDragging = true;
  // Global coordinates, because the bar itself shifts as the panel changes size; a position
  // relative to the bar would shift with it.
  FStart = Event->globalPosition().toPoint();
  FStartSize = TargetSize();
}

void TPanelSplitter::mouseMoveEvent(QMouseEvent* Event) {
  if (!FDragging || FTarget == nullptr)
    return;
  const QPoint Delta = Event->globalPosition().toPoint() - FStart;
  switch (FSide) {
  case spLeft:  // the panel grows as the bar goes right
    SetTargetSize(FStartSize + Delta.x());
    break;
  case spRight:
    SetTargetSize(FStartSize - Delta.x());
    break;
  case spBottom:
    SetTargetSize(FStartSize - Delta.y());
    break;
  }
}

void TPanelSplitter::mouseReleaseEvent(QMouseEvent* Event) {
  if (!FDragging || Event->button() != Qt::LeftButton)
    return;
  // Applies the release position first, so Moved sees the final size.
  mouseMoveEvent(Event);
  FDragging = false;
  if (Moved)
    Moved();
}

TRollPanel::TRollPanel(const QString& Title, QWidget* Parent) : QWidget(Parent) {
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  FTitle = new QToolButton(this);
  FTitle->setText(Title);
  FTitle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  FTitle->setArrowType(Qt::DownArrow);
  FTitle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  Layout->addWidget(FTitle);
  FContent = new QWidget(this);
  FContentLayout = new QVBoxLayout(FContent);
  FContentLayout->setContentsMargins(2, 2, 2, 2);
  Layout->addWidget(FContent);
  connect(FTitle, &QToolButton::clicked, this, [this] { SetRolledUp(!FRolledUp); });
}

void TRollPanel::SetRolledUp(bool Value) {
  FRolledUp = Value;
  FContent->setVisible(!Value);
  FTitle->setArrowType(Value ? Qt::RightArrow : Qt::DownArrow);
}

void TRollPanel::SetTitle(const QString& Title) {
  FTitle->setText(Title);
}

}  // namespace mvx::app
