// The chart designer window driven with QTest: editing, chart files, the status text, the
// embedded picture and the exports.
#include "app/ui/ChartDesigner.h"

#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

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
