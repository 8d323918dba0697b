// The horizontal ruler above the editor: a scale in inches or millimetres (numbered by whole
// inches or centimetres) and the markers of the caret paragraph's indents, which the user drags:
// the first-line marker at the top, the left-indent and right-indent markers at the bottom.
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
  // The paragraph's indents in pixels: LeftPx and RightPx from the left and right edges of a
  // text area DocWidthPx wide, FirstPx the first line's indent relative to LeftPx (negative for
  // a hanging first line).
  void SetIndents(int LeftPx, int RightPx, int FirstPx, int DocWidthPx);
  int LeftIndent() const { return FLeft; }
  int RightIndent() const { return FRight; }
  int FirstIndent() const { return FFirst; }
  int DocWidth() const { return FDocWidth; }
  // Where the text area's left edge lies in the ruler (follows the editor's margin and scroll).
  void SetOrigin(int Px);
  int Origin() const { return FOrigin; }
  // The tool tips of the three markers.
  void SetHintTexts(const QString& Left, const QString& Right, const QString& First);
  // The tool tip at Point: the hint of the marker there, else empty.
  QString HintAt(QPoint Point) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // The narrowest text a drag leaves the paragraph, in pixels.
  static constexpr int MinTextWidth = 16;

signals:
  // A marker was dragged to new indents (sent once, when the mouse button is released).
  void IndentsChanged(int Left, int Right, int First);

protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  bool event(QEvent* Event) override;

private:
  enum class TMarker { None, Left, Right, First };

  int LeftX() const { return FOrigin + FLeft; }
  int FirstX() const { return FOrigin + FLeft + FFirst; }
  int RightX() const { return FOrigin + FDocWidth - FRight; }
  TMarker MarkerAt(QPoint Point) const;
  void DragTo(int X);
  void DrawScale(class QPainter& Painter) const;
  void DrawMarkers(class QPainter& Painter) const;

  bool FMillimetres = false;
  int FLeft = 0;
  int FRight = 0;
  int FFirst = 0;
  int FDocWidth = 0;
  int FOrigin = 0;
  QString FLeftHint, FRightHint, FFirstHint;
  TMarker FDragging = TMarker::None;
  int FDragOffset = 0;  // from the pressed point to the dragged marker's position
  int FDragStartLeft = 0, FDragStartRight = 0, FDragStartFirst = 0;
};

}  // namespace mvx::app
