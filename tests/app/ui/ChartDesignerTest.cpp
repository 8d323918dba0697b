// The chart designer window driven with QTest: editing, chart files, the status text, the
// embedded picture and the exports.
#include "app/ui/ChartDesigner.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "app/ui/ChartExport.h"
#include "app/ui/MessageBox.h"
#include "platform/ObjectText.h"
#include "platform/Stream.h"
#include "platform/metafile/Metafile.h"
#include "tests/support/TestSupport.h"

namespace mvx::app {
namespace {

struct TMessages {
  TMessages() {
    SetMessageBoxAnswer([this](const QString& Text, const QString&) {
      Texts.push_back(Text.toStdString());
      return int(QMessageBox::Ok);
    });
  }
  ~TMessages() { SetMessageBoxAnswer({}); }
  std::vector<std::string> Texts;
};

double PSNR(const QImage& A, const QImage& B) {
  const QImage X = A.convertToFormat(QImage::Format_RGB32),
               Y = B.convertToFormat(QImage::Format_RGB32);
  if (X.size() != Y.size())
    return 0;
  double Sum = 0;
  for (int Row = 0; Row < X.height(); ++Row)
    for (int Col = 0; Col < X.width(); ++Col) {
      const QRgb P = X.pixel(Col, Row), Q = Y.pixel(Col, Row);
      const double D[] = {double(qRed(P) - qRed(Q)), double(qGreen(P) - qGreen(Q)),
                          double(qBlue(P) - qBlue(Q))};
      Sum += D[0] * D[0] + D[1] * D[1] + D[2] * D[2];
    }
  const double Mse = Sum / (3.0 * X.width() * X.height());
  return Mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / Mse);
}

class ChartDesignerTest : public testing::Test {
protected:
  void SetUp() override {
    Window.resize(600, 450);
    Window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
    Window.AskFile = [this](TfrmChart::TChartFileDialog Kind, std::string& File, int& Filter) {
      Asked.push_back(Kind);
      File = Answer;
      Filter = AnswerFilter;
      return !Answer.empty();
    };
  }
  std::string Text() { return ObjectBinaryToText(SaveChart(Window.Chart())); }
  // Builds a chart in the editor: a new title and a line series of three points.
  void BuildInEditor() {
    Window.RunEditor = [](TChartEditorDialog& Editor) {
      Editor.TitleEdit->setText("Quarterly");
      Editor.SeriesKind->setCurrentIndex(int(skLine));
      QTest::mouseClick(Editor.findChild<QPushButton*>("AddSeries"), Qt::LeftButton);
      auto* More = Editor.findChild<QPushButton*>("AddPoint");
      const char* Values[] = {"10", "40", "25"};
      for (int I = 0; I < 3; ++I) {
        QTest::mouseClick(More, Qt::LeftButton);
        Editor.PointsGrid->setItem(I, 0, new QTableWidgetItem(QString("Q%1").arg(I + 1)));
        Editor.PointsGrid->setItem(I, 1, new QTableWidgetItem(Values[I]));
      }
      return int(QDialog::Accepted);
    };
    Window.Chart2Click();
  }

  TfrmChart Window;
  test::TempDir Dir;
  std::string Answer;
  int AnswerFilter = 1;
  std::vector<TfrmChart::TChartFileDialog> Asked;
};

TEST_F(ChartDesignerTest, StartsWithTheDesignedChart) {
  const TChart& C = Window.Chart();
  EXPECT_EQ(C.Title(), "Example Chart");
  EXPECT_EQ(C.Legend().Title(), "Legend");
  ASSERT_EQ(C.SeriesCount(), 1);
  EXPECT_EQ(C.Series(0).Name(), "Series1");
  EXPECT_EQ(C.Series(0).Kind(), skBar);
  ASSERT_EQ(C.ToolCount(), 4);
  for (int I = 0; I < 4; ++I)
    EXPECT_FALSE(C.Tool(I).Active());
}

// The page number and the annotation draw when active; the selector and the drag-marks tool
// act on the mouse and draw nothing.
TEST_F(ChartDesignerTest, ActiveToolsThatDrawChangeThePicture) {
  const QImage Plain = Window.Picture();
  struct Case {
    int Tool;
    bool Draws;
  };
  const Case Cases[] = {{0, false}, {1, true}, {2, false}, {3, true}};
  Window.Chart().Tool(3).SetSettings("Preliminary");
  for (const Case& C : Cases) {
    Window.Chart().Tool(C.Tool).SetActive(true);
    Window.ChartChanged();
    EXPECT_EQ(Window.Picture() != Plain, C.Draws) << C.Tool;
    Window.Chart().Tool(C.Tool).SetActive(false);
  }
}

TEST_F(ChartDesignerTest, EditSaveNewOpenNew) {
  BuildInEditor();
  ASSERT_EQ(Window.Chart().SeriesCount(), 2);
  EXPECT_EQ(Window.Chart().Title(), "Quarterly");
  EXPECT_EQ(Window.Chart().Series(1).Kind(), skLine);
  ASSERT_EQ(Window.Chart().Series(1).Points().size(), 3u);
  EXPECT_EQ(Window.Chart().Series(1).Points()[1].Value, 40);
  const std::string Built = Text();
  const QImage Shown = Window.Picture();

  // "Save" under another extension writes the ".tee" beside it.
  Answer = Dir.File("x.png");
  Window.Save1Click();
  EXPECT_TRUE(std::filesystem::exists(Dir.File("x.tee")));
  EXPECT_FALSE(std::filesystem::exists(Dir.File("x.png")));

  Window.New1Click();
  EXPECT_EQ(Window.Chart().SeriesCount(), 0);
  EXPECT_EQ(Window.Chart().ToolCount(), 0);
  EXPECT_EQ(Window.Chart().Title(), "Example Chart");
  EXPECT_NE(Window.Picture(), Shown);

  Answer = Dir.File("x.tee");
  Window.Open1Click();
  EXPECT_EQ(Text(), Built);
  EXPECT_EQ(Window.Picture(), Shown);

  // "New" after a load brings back the designed look, without series.
  Window.New1Click();
  EXPECT_EQ(Window.Chart().Title(), "Example Chart");
  EXPECT_EQ(Window.Chart().Legend().Title(), "Legend");
  EXPECT_TRUE(Window.Chart().Walls().Gradient());
  EXPECT_EQ(Window.Chart().SeriesCount(), 0);

  // Cancel in the dialogs changes nothing.
  const std::string Empty = Text();
  Answer.clear();
  Window.Open1Click();
  Window.Save1Click();
  EXPECT_EQ(Text(), Empty);
  EXPECT_EQ(Asked.size(), 4u);
}

TEST_F(ChartDesignerTest, StatusTextFollowsEveryResize) {
  const QSize Sizes[] = {{500, 400}, {720, 520}, {420, 610}};
  for (const QSize& S : Sizes) {
    Window.resize(S);
    QApplication::processEvents();
    const QString Expected = QString("Chart Size (pixels): %1 w  x  %2 h")
                                 .arg(Window.ChartView->width())
                                 .arg(Window.ChartView->height());
    EXPECT_EQ(Window.StatusText(), Expected) << S.width();
  }
}

TEST_F(ChartDesignerTest, EmbedHandsOverAJpegOfTheChart) {
  const QImage Shown = Window.Picture();
  EXPECT_TRUE(Window.EmbeddedPicture().empty());
  Window.Embed1Click();
  EXPECT_FALSE(Window.isVisible());
  const std::string& Jpeg = Window.EmbeddedPicture();
  ASSERT_GT(Jpeg.size(), 2u);
  EXPECT_EQ(Jpeg.substr(0, 2), "\xFF\xD8");
  const QImage Decoded =
      QImage::fromData(reinterpret_cast<const uchar*>(Jpeg.data()), int(Jpeg.size()), "JPEG");
  EXPECT_GE(PSNR(Decoded, Shown), 40.0);
}

TEST_F(ChartDesignerTest, ExportsTakeTheFiltersExtension) {
  const QImage Shown = Window.Picture();
  Answer = Dir.File("pic.png");
  AnswerFilter = 1;
  Window.Exportto1Click();
  QImage Bmp(QString::fromStdString(Dir.File("pic.bmp")), "BMP");
  EXPECT_EQ(Bmp.convertToFormat(QImage::Format_RGB32), Shown);

  struct Case {
    int Filter;
    const char* File;
    bool Enhanced;
  };
  const Case Cases[] = {{2, "pic.wmf", false}, {3, "pic.emf", true}};
  for (const Case& C : Cases) {
    AnswerFilter = C.Filter;
    Window.Exportto1Click();
    TFileStream Stream(Dir.File(C.File), fmOpenRead);
    TMetafile Metafile;
    Metafile.LoadFromStream(Stream);
    EXPECT_EQ(Metafile.Enhanced(), C.Enhanced) << C.File;
    EXPECT_FALSE(Metafile.Empty()) << C.File;
  }
  // The export dialog starts with the last name, without its extension.
  std::string Offered;
  Window.AskFile = [&](TfrmChart::TChartFileDialog, std::string& File, int&) {
    Offered = File;
    return false;
  };
  Window.Exportto1Click();
  EXPECT_EQ(Offered, Dir.File("pic"));
}

TEST_F(ChartDesignerTest, BadChartFilesLeaveTheChart) {
  const std::string Good = SaveChart(Window.Chart());
  const std::string Outsized = ObjectTextToBinary(
      "object Chart1: TChart\r\n  object Series1: TBarSeries\r\n    Data = (\r\n 900000)\r\n"
      "  end\r\nend\r\n");
  struct Case {
    const char* Name;
    std::string Bytes;
  };
  const Case Cases[] = {
      {"other.tee", std::string("\x01\x02\x03 made elsewhere", 18)},
      {"truncated.tee", Good.substr(0, Good.size() - 7)},
      {"unknown.tee", ObjectTextToBinary("object A: TGanttChart\r\nend\r\n")},
      {"outsized.tee", Outsized},
      {"far mark.tee", ObjectTextToBinary("object Chart1: TChart\r\n  object Series1: TBarSeries\r\n"
                                          "    MarkOffsets = (\r\n 1\r\n 0\r\n 99999\r\n 0)\r\n  end\r\nend\r\n")},
      {"mark twice.tee", ObjectTextToBinary("object Chart1: TChart\r\n  object Series1: TBarSeries\r\n"
                                            "    MarkOffsets = (\r\n 2\r\n 0\r\n 1\r\n 1\r\n 0\r\n 2\r\n 2)\r\n"
                                            "  end\r\nend\r\n")},
  };
  BuildInEditor();
  const std::string Before = Text();
  const QImage Shown = Window.Picture();
  for (const Case& C : Cases) {
    test::WriteFileBytes(Dir.File(C.Name), C.Bytes);
    TMessages Messages;
    Answer = Dir.File(C.Name);
    Window.Open1Click();
    ASSERT_EQ(Messages.Texts.size(), 1u) << C.Name;
    EXPECT_NE(Messages.Texts[0].find(C.Name), std::string::npos) << Messages.Texts[0];
    EXPECT_EQ(Text(), Before) << C.Name;
    EXPECT_EQ(Window.Picture(), Shown) << C.Name;
  }
  TMessages Messages;
  Answer = Dir.File("missing.tee");
  Window.Open1Click();
  EXPECT_EQ(Messages.Texts.size(), 1u);
  EXPECT_EQ(Text(), Before);
}

}  // namespace
}  // namespace mvx::app

namespace mvx::app {
namespace {

// The metafiles, turned into PNG by LibreOffice, look like the chart as shown.
TEST_F(ChartDesignerTest, MetafilesShowTheChartInLibreOffice) {
  MVX_REQUIRE_TOOL("soffice");
  const QImage Shown = Window.Picture();
  const char* Names[] = {"", "", "pic.wmf", "pic.emf"};
  for (int Filter : {2, 3}) {
    ASSERT_TRUE(Window.ExportFile(Dir.File("pic"), Filter));
    const auto Run =
        test::RunTool({"env", "HOME=" + Dir.Path(), "soffice", "--headless", "--convert-to", "png",
                       "--outdir", Dir.File("out"), Dir.File(Names[Filter])});
    const QString Png = QString::fromStdString(Dir.File("out/pic.png"));
    if (!QFile::exists(Png))
      GTEST_SKIP() << "soffice made no PNG: " << Run.Output << Run.Errors;
    // LibreOffice puts the picture, at its size, in the middle of a page (give or take a
    // pixel of rounding).
    const QImage Page(Png);
    double Psnr = 0;
    for (int Dy = -2; Dy <= 2; ++Dy)
      for (int Dx = -2; Dx <= 2; ++Dx)
        Psnr = std::max(Psnr, PSNR(Page.copy((Page.width() - Shown.width()) / 2 + Dx,
                                             (Page.height() - Shown.height()) / 2 + Dy,
                                             Shown.width(), Shown.height()),
                                   Shown));
    QFile::remove(Png);
    // Edges are recorded without smoothing and text in LibreOffice's fonts, hence the distance
    // (23 dB measured); a misplaced or missing drawing lands below 10 dB.
    EXPECT_GE(Psnr, 22.0) << Names[Filter];
  }
}

}  // namespace
}  // namespace mvx::app
namespace mvx::app {
namespace {

// The view's pixel of a point given in the chart's coordinates.
QPoint ViewPoint(TfrmChart& Window, const QPointF& InChart) {
  return Window.ChartView->mapFromScene(Window.ChartView->chart()->mapToScene(InChart));
}
// Where a point of the first series sits on the view.
QPoint PointAt(TfrmChart& Window, int Point, double Value) {
  QChart* C = Window.ChartView->chart();
  return ViewPoint(Window, C->mapToPosition(QPointF(Point, Value), C->series().at(0)));
}
// Dark pixels (text) in a rectangle of the picture.
int DarkPixels(const QImage& Picture, const QRect& Area) {
  int Count = 0;
  for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
    for (int X = Area.left(); X <= Area.right(); ++X)
      Count += QColor(Picture.pixel(X, Y)).lightness() < 100;
  return Count;
}

// The legend's title is drawn above its entries, inside its frame, on the screen and in the
// exports; no title, no text there.
TEST_F(ChartDesignerTest, TheLegendTitleStandsAboveTheEntries) {
  struct Case {
    const char* Title;
    bool Drawn;
  };
  for (const Case& C : {Case{"Regions", true}, Case{"", false}}) {
    SCOPED_TRACE(C.Title);
    Window.Chart().Legend().SetTitle(C.Title);
    Window.ChartChanged();
    const QImage Shown = Window.Picture();
    QLegend* Legend = Window.ChartView->chart()->legend();
    const QRect Box(ViewPoint(Window, Legend->geometry().topLeft()), ViewPoint(Window, Legend->geometry().bottomRight()));
    // The top of the legend, inside its frame: a line of text high (the one entry stands in
    // the middle, far below).
    const QRect Band(Box.left() + 3, Box.top() + 3, Box.width() - 6, QFontMetrics(QFont()).height() + 4);
    ASSERT_GT(Box.height(), 3 * Band.height());
    EXPECT_EQ(DarkPixels(Shown, Band) > 20, C.Drawn);

    const std::string Emf = ChartToMetafile(*Window.ChartView, false);
    const std::string Wmf = ChartToMetafile(*Window.ChartView, true);
    const std::string Title(C.Title);
    std::string Wide;
    for (char Ch : Title)
      Wide += std::string{Ch, '\0'};
    EXPECT_EQ(!Title.empty() && Emf.find(Wide) != std::string::npos, C.Drawn);
    EXPECT_EQ(!Title.empty() && Wmf.find(Title) != std::string::npos, C.Drawn);
  }
}

// With the selector active a click picks the bar, the mark or nothing under the pointer; the
// picked series shows handles. Inactive, it picks nothing.
TEST_F(ChartDesignerTest, TheSelectorPicksWithTheMouse) {
  QWidget* View = Window.ChartView->viewport();
  const QImage Plain = Window.Picture();
  QTest::mouseClick(View, Qt::LeftButton, {}, PointAt(Window, 3, 200));
  EXPECT_EQ(Window.SelectedSeries(), -1);

  Window.Chart().Tool(0).SetActive(true);
  Window.ChartChanged();
  struct Case {
    const char* Where;
    QPoint At;
    int Series, Point;
  };
  const Case Cases[] = {
      {"inside the Apr bar", PointAt(Window, 3, 200), 0, 3},
      {"on the Feb mark", PointAt(Window, 1, 310) - QPoint(0, 20), 0, 1},
      {"above the Jan bar", PointAt(Window, 0, 400), -1, -1},
      {"on the Jan bar's top", PointAt(Window, 0, 125) + QPoint(0, 2), 0, 0},
  };
  for (const Case& C : Cases) {
    QTest::mouseClick(View, Qt::LeftButton, {}, C.At);
    EXPECT_EQ(Window.SelectedSeries(), C.Series) << C.Where;
    EXPECT_EQ(Window.SelectedPoint(), C.Point) << C.Where;
    EXPECT_EQ(Window.Picture() != Plain, C.Series >= 0) << C.Where;
  }
  // A pie: the slice under the pointer.
  Window.RunEditor = [](TChartEditorDialog& Editor) {
    Editor.SeriesKind->setCurrentIndex(int(skPie));
    QTest::mouseClick(Editor.findChild<QPushButton*>("DeleteSeries"), Qt::LeftButton);
    QTest::mouseClick(Editor.findChild<QPushButton*>("AddSeries"), Qt::LeftButton);
    for (int I = 0; I < 2; ++I) {
      QTest::mouseClick(Editor.findChild<QPushButton*>("AddPoint"), Qt::LeftButton);
      Editor.PointsGrid->setItem(I, 1, new QTableWidgetItem(I == 0 ? "1" : "3"));
    }
    return int(QDialog::Accepted);
  };
  Window.Chart2Click();
  ASSERT_EQ(Window.Chart().Series(0).Kind(), skPie);
  const QRectF Plot = Window.ChartView->chart()->plotArea();
  const double Radius = std::min(Plot.width(), Plot.height()) * 0.35;
  // The first slice is the quarter right of the top, the second the rest.
  QTest::mouseClick(View, Qt::LeftButton, {}, ViewPoint(Window, Plot.center() + QPointF(Radius / 2, -Radius / 2)));
  EXPECT_EQ(Window.SelectedPoint(), 0);
  QTest::mouseClick(View, Qt::LeftButton, {}, ViewPoint(Window, Plot.center() + QPointF(-Radius / 2, 0)));
  EXPECT_EQ(Window.SelectedPoint(), 1);
}

// With the drag-marks tool active a mark follows the mouse; where it was left stays through
// a chart file. Inactive, the mark stays.
TEST_F(ChartDesignerTest, DragMarksMovesAMarkWithTheMouse) {
  QWidget* View = Window.ChartView->viewport();
  const QPoint Mark = PointAt(Window, 3, 450) - QPoint(0, 20);  // the Apr mark's box
  auto Drag = [&](const QPoint& From, const QPoint& By) {
    QTest::mousePress(View, Qt::LeftButton, {}, From);
    QTest::mouseMove(View, From + By / 2);
    QTest::mouseMove(View, From + By);
    QTest::mouseRelease(View, Qt::LeftButton, {}, From + By);
  };
  const QImage Plain = Window.Picture();
  Drag(Mark, QPoint(30, 20));
  EXPECT_TRUE(Window.Chart().Series(0).MarkOffsets().empty());

  Window.Chart().Tool(2).SetActive(true);
  Window.Chart().Tool(0).SetActive(true);  // marks go before the selector
  Window.ChartChanged();
  Drag(Mark, QPoint(30, 20));
  EXPECT_EQ(Window.Chart().Series(0).MarkOffset(3), (TMarkOffset{3, 30, 20}));
  EXPECT_EQ(Window.SelectedSeries(), -1);
  const QImage Moved = Window.Picture();
  EXPECT_NE(Moved, Plain);
  // The box is where it was dragged to: a second drag from there adds to the offset.
  Drag(Mark + QPoint(30, 20), QPoint(-10, 5));
  EXPECT_EQ(Window.Chart().Series(0).MarkOffset(3), (TMarkOffset{3, 20, 25}));
  // Dragging beside every mark moves none.
  Drag(PointAt(Window, 0, 400), QPoint(10, 10));
  EXPECT_EQ(Window.Chart().Series(0).MarkOffsets().size(), 1u);

  const std::vector<TMarkOffset> Offsets = Window.Chart().Series(0).MarkOffsets();
  const QImage Left = Window.Picture();
  Answer = Dir.File("marks.tee");
  Window.Save1Click();
  Window.New1Click();
  Window.Open1Click();
  EXPECT_EQ(Window.Chart().Series(0).MarkOffsets(), Offsets);
  EXPECT_EQ(Window.Picture(), Left);
  // The editor keeps them too.
  Window.RunEditor = [](TChartEditorDialog&) { return int(QDialog::Accepted); };
  Window.Chart2Click();
  EXPECT_EQ(Window.Chart().Series(0).MarkOffsets(), Offsets);
}

}  // namespace
}  // namespace mvx::app
