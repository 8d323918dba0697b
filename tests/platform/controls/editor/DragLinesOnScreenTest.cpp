// The lines that follow a drag in a shown editor, read back from the screen while the mouse is
// still down: the dotted line of a table border being dragged and the rubber band of a picture
// being resized show at the mouse, and go with the release.
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/edit/EditMVData.h"
#include "engine/edit/ItemResizer.h"
#include "engine/model/PictureItem.h"
#include "engine/tables/TableItem.h"
#include "engine/tables/TableLayout.h"
#include "engine/tables/TableNativeFormat.h"
#include "platform/pictures/Bitmap.h"
#include "tests/support/EditorFixture.h"

namespace {

class DragLinesOnScreenTest : public testing::Test {
public:
  DragLinesOnScreenTest() {
    mvx::RegisterTableItemType();
    mvx::RegisterTableNativeFormat();
  }

  TMVEditMVData& Data() { return F.Editor.EditData(); }

  // What the screen shows of the editor once the pending paints are done.
  QImage Screen() {
    // Drawing marks its place for repainting when the events of the moment are done; the
    // paint comes in the round after.
    QApplication::processEvents();
    QApplication::processEvents();
    QWidget& Window = *F.Widget().window();
    const QPoint At = F.Viewport().mapTo(&Window, QPoint(0, 0));
    const QPixmap Shot =
        Window.screen()->grabWindow(Window.winId(), At.x(), At.y(), F.Viewport().width(), F.Viewport().height());
    return Shot.toImage().convertToFormat(QImage::Format_RGB32);
  }

  // Column X of the screen from Top, '#' where it is black and '.' where white.
  std::string Column(int32_t X, int32_t Top, int32_t Count) {
    const QImage Shown = Screen();
    std::string Pixels;
    for (int32_t Y = Top; Y < Top + Count; ++Y)
      Pixels += Shown.pixel(X, Y) == qRgb(0, 0, 0) ? '#' : Shown.pixel(X, Y) == qRgb(255, 255, 255) ? '.' : '?';
    return Pixels;
  }

  void Send(QEvent::Type Type, QPoint At, Qt::MouseButton Button, Qt::MouseButtons Held) {
    QMouseEvent Event(Type, QPointF(At), F.Viewport().mapToGlobal(QPointF(At)), Button, Held, Qt::NoModifier);
    QApplication::sendEvent(&F.Viewport(), &Event);
  }

  // The top-left corner of ItemNo's first draw item in the viewport.
  QPoint Origin(int32_t ItemNo) {
    const TMVDrawLineInfo& D = *Data().DrawItems[Data().FindItemFirstDrawItem(ItemNo)];
    return QPoint(D.Left - Data().GetHScrollPos(), D.Top - Data().GetVScrollPos());
  }

  mvx::test::TEditorFixture F{400, 300};
};

TEST_F(DragLinesOnScreenTest, ADraggedTableBorderShowsItsDottedLineAtTheMouse) {
  F.SetParagraphs({"before"});
  auto Owned = std::make_unique<TMVTableItemInfo>(3, 3, &Data());
  TMVTableItemInfo& Table = *Owned;
  Table.SetCellHSpacing(4);
  Table.SetOptions(TMVTableOptions{mvtoColSizing});
  Data().AddItem("", std::move(Owned));
  F.Editor.Format();
  F.Show();
  const int32_t ItemNo = Data().GetItemNo(&Table);
  // The middle of the border before column 1, in the first row.
  const int32_t Band = 2 * Table.CellBorderWidth() + Table.CellHSpacing();
  const QPoint Border =
      Origin(ItemNo) + QPoint(Table.Layout->ColumnLeftList[1] - Band / 2, Table.Layout->RowTopList[0] + 5);
  const QPoint To = Border + QPoint(30, 0);
  const int32_t Below = 200;  // white below the document: only the line can darken it
  ASSERT_EQ(Column(To.x(), Below, 16), std::string(16, '.'));
  Send(QEvent::MouseButtonPress, Border, Qt::LeftButton, Qt::LeftButton);
  Send(QEvent::MouseMove, Border + QPoint(15, 0), Qt::NoButton, Qt::LeftButton);
  Send(QEvent::MouseMove, To, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(Column(To.x(), Below, 16), "#.#.#...#.#.#...");
  EXPECT_EQ(Column(Border.x() + 15, Below, 16), std::string(16, '.')) << "the line left its last place";
  Send(QEvent::MouseButtonRelease, To, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(Column(To.x(), Below, 16), std::string(16, '.'));
}

TEST_F(DragLinesOnScreenTest, AResizedPictureShowsItsRubberBandAtTheMouse) {
  F.SetParagraphs({"Some text"});
  auto Picture = std::make_unique<TBitmap>(40, 30);
  for (int32_t Y = 0; Y < 30; ++Y)
    for (int32_t X = 0; X < 40; ++X)
      Picture->SetPixel(X, Y, 0x808080);
  auto Item = std::make_unique<TMVGraphicItemInfo>(&Data(), std::move(Picture), mvvaBaseline);
  Item->ParaNo = -1;
  F.Editor.AddItem("", std::move(Item));
  F.Editor.Format();
  F.Show();
  F.Select(1, 0, 1);
  ASSERT_NE(Data().ItemResizer, nullptr);
  const QPoint Corner = Origin(1) + QPoint(42, 32);  // the picture with a pixel of spacing around it
  const QPoint Handle = Corner - QPoint(3, 3);
  const QPoint To = Handle + QPoint(20, 0);
  Send(QEvent::MouseButtonPress, Handle, Qt::LeftButton, Qt::LeftButton);
  Send(QEvent::MouseMove, To, Qt::NoButton, Qt::LeftButton);
  // The band's right edge, dotted, where the picture will end; the picture ends short of it yet.
  const int32_t Edge = Corner.x() + 19;
  const int32_t Top = Origin(1).y() + 8;  // clear of the handles before and after
  EXPECT_EQ(Column(Edge, Top, 12), "...###...###");
  Send(QEvent::MouseButtonRelease, To, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(Column(Edge, Top, 12), std::string(12, '?')) << "the grown picture, no band over it";
}

}  // namespace
