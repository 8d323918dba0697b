// The horizontal ruler above the editor: a scale in inches or millimetres and the markers of the
// caret paragraph's left, right and first-line indents, which the user drags.
#pragma once

#include <QString>
#include <QWidget>

namespace mvx::app {

class TRuler : public QWidget {
  Q_OBJECT

public:
  explicit TRuler(QWidget* Parent = nullptr);

  void SetUnits(bool Millimetres);
  bool Millimetres() const { return FMillimetres; }
  // Indents in pixels from the left and right edges of a document DocWidthPx wide; FirstPx is
  // the first line's indent relative to LeftPx.
  void SetIndents(int LeftPx, int RightPx, int FirstPx, int DocWidthPx);
  int LeftIndent() const { return FLeft; }
  int RightIndent() const { return FRight; }
  int FirstIndent() const { return FFirst; }
  int DocWidth() const { return FDocWidth; }
  // The tool tips of the three markers.
  void SetHintTexts(const QString& Left, const QString& Right, const QString& First);

  QSize sizeHint() const override;

signals:
  void IndentsChanged(int Left, int Right, int First);

protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  bool event(QEvent* Event) override;

private:
  bool FMillimetres = false;
  int FLeft = 0;
  int FRight = 0;
  int FFirst = 0;
  int FDocWidth = 0;
  QString FLeftHint, FRightHint, FFirstHint;
  int FDragging = 0;
};

}  // namespace mvx::app
