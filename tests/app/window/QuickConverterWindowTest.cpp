// The quick file converter as the main window opens it: from its tool button and its menu
// item, at the document folder, with the PDF margins of the margin boxes, freed afterwards.
#include <gtest/gtest.h>

#include "WindowFixture.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QPointer>
#include <QToolButton>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "app/convert/QCFrm.h"

namespace mvx::test {
namespace {

using mvx::app::TForm1;
using mvx::app::TQCFrm;

void SetMargins(TWindow& W, double Left, double Top, double Right, double Bottom) {
  ASSERT_TRUE(W->InchesShown());
  W->prLeft->setValue(Left);
  W->prTop->setValue(Top);
  W->prRight->setValue(Right);
  W->prBottom->setValue(Bottom);
}

// Both roads open the converter with the margin boxes' values (inches to whole millimetres to
// screen pixels), the editor's margins and the document folder; it is gone once it closed,
// also when its modal loop ends with an exception.
TEST(QuickConverterWindow, OpensFromButtonAndMenuAndIsFreed) {
  TWindowHome Home;
  TWindow W;
  SetMargins(W, 1.0, 0.5, 0.75, 2.0);
  const std::function<void()> Roads[] = {
      [&] { QTest::mouseClick(W.Find<QToolButton>("bsSkinSpeedButton27"), Qt::LeftButton); },
      [&] { W.Find<QAction>("QuickFileConverter1")->trigger(); },
  };
  EXPECT_EQ(W.Find<QToolButton>("bsSkinSpeedButton27")->toolTip(), "Quick File Converter");
  for (const auto& Open : Roads) {
    QPointer<TQCFrm> Shown;
    mvx::app::TQCSetup Setup;
    W->RunConverter = [&](TQCFrm& Window) {
      Shown = &Window;
      Setup = Window.Setup();
      EXPECT_EQ(Window.JamPathEdit1->Folder().toStdString(), W->FDocumentFolder);
      EXPECT_EQ(Window.JamPathEdit2->Folder().toStdString(), W->FDocumentFolder);
      EXPECT_EQ(Window.ListFolder().toStdString(), W->FDocumentFolder);
    };
    Open();
    ASSERT_EQ(Setup.Folder, W->FDocumentFolder);
    EXPECT_TRUE(Shown.isNull());
    EXPECT_EQ(Setup.PdfMarginLeft, TForm1::MMToScreenPixels(25));
    EXPECT_EQ(Setup.PdfMarginTop, TForm1::MMToScreenPixels(13));
    EXPECT_EQ(Setup.PdfMarginRight, TForm1::MMToScreenPixels(19));
    EXPECT_EQ(Setup.PdfMarginBottom, TForm1::MMToScreenPixels(51));
    EXPECT_EQ(Setup.LeftMargin, W.Editor().LeftMargin());
    EXPECT_EQ(Setup.TopMargin, W.Editor().TopMargin());
    EXPECT_EQ(Setup.MakerWebSite, W->FSettings.MakerWebSite);
  }
  QPointer<TQCFrm> Shown;
  W->RunConverter = [&](TQCFrm& Window) {
    Shown = &Window;
    throw std::runtime_error("the modal loop failed");
  };
  EXPECT_THROW(W->QuickFileConverterClick(), std::runtime_error);
  EXPECT_TRUE(Shown.isNull());
}

// The left margin box places the text of the converter's PDF pages: the first word starts at
// the margin (plus the editor's own side margin).
TEST(QuickConverterWindow, PdfPagesTakeTheMarginBoxes) {
  MVX_REQUIRE_TOOL("pdftotext");
  TWindowHome Home;
  TWindow W;
  const TempDir Folder;
  WriteFileBytes(Folder.File("m.rtf"), "{\\rtf1\\ansi Marginword here}");
  for (const double Inches : {0.5, 2.0}) {
    SCOPED_TRACE(Inches);
    SetMargins(W, Inches, 0.5, 0.5, 0.5);
    W->RunConverter = [&](TQCFrm& Window) {
      Window.JamPathEdit1->SetFolder(QString::fromStdString(Folder.Path()));
      for (int Wait = 0; Wait < 1000 && Window.ListedFiles().size() != 1; ++Wait)
        QTest::qWait(10);
      Window.Button1Click();
      Window.Button3Click();
    };
    W->QuickFileConverterClick();
    ASSERT_TRUE(std::filesystem::exists(Folder.File("m.pdf")));
    const std::string Boxes = RunTool({"pdftotext", "-bbox", Folder.File("m.pdf"), "-"}).Output;
    const size_t Word = Boxes.find(">Marginword<");
    ASSERT_NE(Word, std::string::npos) << Boxes;
    const size_t XMin = Boxes.rfind("xMin=\"", Word);
    const double Left = std::stod(Boxes.substr(XMin + 6));
    const int Pixels = TForm1::MMToScreenPixels(W->DisplayUnitsToMM(Inches)) + W.Editor().LeftMargin();
    EXPECT_NEAR(Left, Pixels * 72.0 / 96.0, 2.0);
  }
}

}  // namespace
}  // namespace mvx::test
