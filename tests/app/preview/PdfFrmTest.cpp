// The "Pdf Preview" window over sheets drawn by the test: its results, the page text and the
// buttons that can act, the zoom items, and printing, which needs an installed printer and
// sheets and keeps the printer's orientation.
#include "app/preview/PdfPreview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include <string>
#include <vector>

#include "app/preview/SheetPreview.h"
#include "app/ui/MessageBox.h"
#include "platform/Color.h"
#include "platform/printing/Printer.h"

namespace {

using mvx::app::TPdfFrm;

class PdfFrm : public ::testing::Test {
protected:
  void SetUp() override {
    // Each message box is answered with Ok at once and its text kept in Boxes, so no dialog waits
    // for a user and a test can check what was said.
    mvx::app::SetMessageBoxAnswer([this](const QString& Text, const QString&) {
      Boxes.push_back(Text.toStdString());
      return int(QMessageBox::Ok);
    });
  }
  // The answer function holds a pointer to this fixture, so it must be removed before the fixture
  // goes away.
  void TearDown() override { mvx::app::SetMessageBoxAnswer(nullptr); }

  // Sheets with their number's width of black bars, on landscape Letter paper.
  void Build(int32_t Count) {
    mvx::app::TSheetPreview& Preview = *Window.PrintPreview;
    // The size is set before BeginDoc so that the sheets are recorded for landscape paper.
    Preview.SetPaperSize(1100, 850);
    Preview.BeginDoc();
    for (int32_t Sheet = 1; Sheet <= Count; ++Sheet) {
      TCanvas& Canvas = Preview.NewPage();
      Canvas.Brush().SetColor(clBlack);
      // The bar's right end tells the sheets apart: 140 on sheet 1, 180 on sheet 2 and 220 on
      // sheet 3. The printing test reads the sheet number back this way.
      Canvas.FillRect(TRect{100, 100, 100 + 40 * Sheet, 140});
    }
    Preview.EndDoc();
  }
  void Show() {
    Window.show();
    // A failed ASSERT leaves only this helper, not the test that called it, so the test's later
    // lines still run.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
  }

  TPdfFrm Window;
  std::vector<std::string> Boxes;
};

TEST_F(PdfFrm, ControlsAndResults) {
  EXPECT_EQ(Window.windowTitle(), "Pdf Preview");
  EXPECT_EQ(Window.result(), 0);
  const std::pair<QToolButton*, const char*> Hints[] = {{Window.FirstBtn, "First Page"},
                                                        {Window.PrevPage, "Previous Page"},
                                                        {Window.NextPage, "Next Page"},
                                                        {Window.LastBtn, "Last Page"},
                                                        {Window.PdfButton, "Create PDF"},
                                                        {Window.PrintButton, "Send to Printer"},
                                                        {Window.bsSkinSpeedButton1, "Page Width"},
                                                        {Window.bsSkinSpeedButton2, "100%"},
                                                        {Window.ExitBtn, "Exit"}};
  for (const auto& [Button, Hint] : Hints)
    EXPECT_EQ(Button->toolTip(), Hint) << Button->objectName().toStdString();
  EXPECT_EQ(Window.PdfButton->text(), "PDF");
  EXPECT_EQ(Window.PrintButton->text(), "Print");
  // Items 0 to 6 are fixed percentages, 7 is the page width and 8 the whole page, which is chosen
  // at the start.
  ASSERT_EQ(Window.ZoomComboBox->count(), 9);
  EXPECT_EQ(Window.ZoomComboBox->currentText(), "Whole Page");
  EXPECT_EQ(Window.PrintJobTitle, "Print Preview");

  Build(2);
  // Each button closes the window, so it is shown again for every round. Exit gives 0, the same as
  // before any click, while PDF gives 3, by which a caller can tell them apart.
  for (const auto& [Button, Result] :
       {std::pair{Window.ExitBtn, 0}, std::pair{Window.PdfButton, 3}}) {
    Show();
    QTest::mouseClick(Button, Qt::LeftButton);
    EXPECT_FALSE(Window.isVisible());
    EXPECT_EQ(Window.result(), Result);
  }
}

TEST_F(PdfFrm, PageTextAndNavigation) {
  Build(3);
  Show();
  struct Step {
    QToolButton* Click;
    const char* Page;
    bool First, Prev, Next, Last;
  };
  // The steps build on each other: each starts from the page the step before left. The first has
  // no click and checks the state right after the window is shown.
  const Step Steps[] = {
      {nullptr, "1 of 3", false, false, true, true},
      {Window.NextPage, "2 of 3", true, true, true, true},
      {Window.LastBtn, "3 of 3", true, true, false, false},
      {Window.PrevPage, "2 of 3", true, true, true, true},
      {Window.FirstBtn, "1 of 3", false, false, true, true},
  };
  for (const Step& S : Steps) {
    if (S.Click)
      QTest::mouseClick(S.Click, Qt::LeftButton);
    EXPECT_EQ(Window.PgNbr->text().toStdString(), S.Page);
    EXPECT_EQ(Window.FirstBtn->isEnabled(), S.First) << S.Page;
    EXPECT_EQ(Window.PrevPage->isEnabled(), S.Prev) << S.Page;
    EXPECT_EQ(Window.NextPage->isEnabled(), S.Next) << S.Page;
    EXPECT_EQ(Window.LastBtn->isEnabled(), S.Last) << S.Page;
  }
}

TEST_F(PdfFrm, ZoomItemsAndButtons) {
  Build(1);
  Show();
  mvx::app::TSheetPreview& Preview = *Window.PrintPreview;
  // The order must match the combo box items, since the item's index picks the expected
  // percentage.
  const int Percents[] = {50, 75, 100, 125, 150, 175, 200};
  for (int Item = 0; Item < 7; ++Item) {
    Window.ZoomComboBox->setCurrentIndex(Item);
    // The handler is called directly after the index is set, so the test does not depend on which
    // combo box signal the window listens to.
    Window.ZoomComboBoxChange();
    EXPECT_EQ(Preview.Zoom(), Percents[Item]) << Item;
  }
  const QSize Room = Preview.View()->viewport()->size();
  QTest::mouseClick(Window.bsSkinSpeedButton1, Qt::LeftButton);
  EXPECT_EQ(Window.ZoomComboBox->currentIndex(), 7);
  // The sheet must come within 20 pixels of the room's width, so a zoom that is merely small
  // enough does not pass.
  EXPECT_GT(Preview.View()->widget()->width(), Room.width() - 20);
  QTest::mouseClick(Window.bsSkinSpeedButton2, Qt::LeftButton);
  EXPECT_EQ(Window.ZoomComboBox->currentIndex(), 2);
  EXPECT_EQ(Preview.Zoom(), 100);
  Window.ZoomComboBox->setCurrentIndex(8);
  Window.ZoomComboBoxChange();
  EXPECT_LE(Preview.View()->widget()->height(), Room.height());
  EXPECT_LE(Preview.View()->widget()->width(), Room.width());
}

TEST_F(PdfFrm, PrintingNeedsAnInstalledPrinterAndSheets) {
  // At 96 dpi with no unprintable strip, one sheet pixel is one printer pixel, so drawn
  // coordinates can be read straight from the printed image.
  TMVFakePrinter Printer(96, 96, 816, 1056, 0, 0);
  Printer.KeepImages = true;
  Show();
  EXPECT_FALSE(Window.PrintButton->isEnabled());  // no printer
  Window.Printer = &Printer;
  // The handler brings the button up to date after the printer has changed. After Build no such
  // call is needed, because the preview reports its own change.
  Window.PrintPreviewChange();
  EXPECT_FALSE(Window.PrintButton->isEnabled());  // no sheets
  Build(3);
  EXPECT_TRUE(Window.PrintButton->isEnabled());
  Printer.IsInstalled = false;
  Window.PrintPreviewChange();
  EXPECT_FALSE(Window.PrintButton->isEnabled());
  // Calling the handler directly gets past the disabled button, so the handler itself must refuse
  // to print.
  Window.PrintButtonClick();
  EXPECT_TRUE(Printer.Sheets.empty());

  // All sheets on the portrait printer turned landscape for the job, then given back.
  Printer.IsInstalled = true;
  Window.PrintPreviewChange();
  bool LandscapeWhilePrinting = false;
  // The orientation is read from inside the job, because it is already restored when the click
  // returns.
  Window.PrintPreview->OnBeforePrint = [&] { LandscapeWhilePrinting = Printer.Landscape(); };
  QTest::mouseClick(Window.PrintButton, Qt::LeftButton);
  ASSERT_EQ(Printer.Sheets.size(), 3u);
  EXPECT_TRUE(LandscapeWhilePrinting);
  EXPECT_FALSE(Printer.Landscape());
  EXPECT_EQ(Printer.Sheets[0].Title, "Print Preview");
  const QImage& Last = *Printer.Sheets[2].Image;
  EXPECT_EQ(Last.width(), 1056);
  // Sheet 3's bar ends at 220, so 215 is black and 225 white. Sheet 2's bar ends at 180 and would
  // fail the first check.
  EXPECT_LT(qGray(Last.pixel(100 + 40 * 3 - 5, 120)), 60);  // sheet 3's bar, in order
  EXPECT_GT(qGray(Last.pixel(100 + 40 * 3 + 5, 120)), 200);
  EXPECT_TRUE(Boxes.empty());

  // A printer error is shown and the window goes on.
  Printer.FailAtSheet = 2;
  Window.PrintButtonClick();
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0], "The printer is out of paper");
  EXPECT_EQ(Printer.JobsAborted, 1);
  // The orientation must also be given back when the job fails halfway, or the next user of the
  // printer would find it turned.
  EXPECT_FALSE(Printer.Landscape());
  EXPECT_TRUE(Window.PrintButton->isEnabled());
}

}  // namespace
