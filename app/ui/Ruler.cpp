#include "app/ui/Ruler.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>

namespace mvx::app {

TRuler::TRuler(QWidget* Parent) : QWidget(Parent) { setObjectName("Ruler"); }

void TRuler::SetUnits(bool Millimetres) {
  FMillimetres = Millimetres;
  update();
}

void TRuler::SetIndents(int LeftPx, int RightPx, int FirstPx, int DocWidthPx) {
  FLeft = LeftPx;
  FRight = RightPx;
  FFirst = FirstPx;
  FDocWidth = DocWidthPx;
  update();
}

void TRuler::SetHintTexts(const QString& Left, const QString& Right, const QString& First) {
  FLeftHint = Left;
  FRightHint = Right;
  FFirstHint = First;
}

QSize TRuler::sizeHint() const { return QSize(400, 24); }

void TRuler::paintEvent(QPaintEvent*) {}
void TRuler::mousePressEvent(QMouseEvent*) {}
void TRuler::mouseMoveEvent(QMouseEvent*) {}
void TRuler::mouseReleaseEvent(QMouseEvent*) {}
bool TRuler::event(QEvent* Event) { return QWidget::event(Event); }

}  // namespace mvx::app
