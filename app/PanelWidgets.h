// (Private to the main window.) The two small widgets of the window's panels: the splitter bar
// that resizes the panel beside it when dragged, and the group of the utilities panel that rolls
// up to its title.
#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>

class QToolButton;
class QVBoxLayout;

namespace mvx::app {

// A bar between the editor and a panel. Dragging it makes the panel (Target) wider or higher
// by the distance the pointer moved, towards the editor or away from it; Moved runs once the
// button is released. The panel's size stays between MinSize and the size its parent allows.
class TPanelSplitter : public QWidget {
public:
  // The edge of the window the panel stands at.
  enum TSide { spLeft, spRight, spBottom };
  TPanelSplitter(QWidget* Target, TSide Side, QWidget* Parent);
  void SetTarget(QWidget* Target) { FTarget = Target; }

  int MinSize = 14;
  std::function<void()> Moved;

protected:
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

private:
  int TargetSize() const;
  void SetTargetSize(int Size);

  QWidget* FTarget;
  TSide FSide;
  bool FDragging = false;
  QPoint FStart;
  int FStartSize = 0;
};

// A titled group whose content hides when it is rolled up (a click on the title rolls it up or
// down).
class TRollPanel : public QWidget {
public:
  TRollPanel(const QString& Title, QWidget* Parent);
  QVBoxLayout& ContentLayout() const { return *FContentLayout; }
  QWidget& Content() const { return *FContent; }
  bool RolledUp() const { return FRolledUp; }
  void SetRolledUp(bool Value);
  void SetTitle(const QString& Title);

private:
  QToolButton* FTitle;
  QWidget* FContent;
  QVBoxLayout* FContentLayout;
  bool FRolledUp = false;
};

}  // namespace mvx::app
