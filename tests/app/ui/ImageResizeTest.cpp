// The picture resize dialog driven with QTest.
#include "app/ui/ImageResize.h"

#include "app/ui/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace mvx::app {
namespace {

// A 400 x 300 picture with detail everywhere, so that every resampling changes it.
QImage Picture400x300() {
  QImage Image(400, 300, QImage::Format_RGB32);
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X)
      Image.setPixel(X, Y, qRgb((X * 7) & 0xFF, (Y * 5) & 0xFF, ((X ^ Y) * 3) & 0xFF));
  return Image;
}

void Type(QLineEdit* Box, const QString& Text) {
  Box->selectAll();
  QTest::keyClick(Box, Qt::Key_Delete);
  QTest::keyClicks(Box, Text);
}

// Collects the message boxes shown while it lives, answering OK.
struct TMessages {
  TMessages() {
    SetMessageBoxAnswer([this](const QString& Text, const QString&) {
      Texts.push_back(Text);
      return int(QMessageBox::Ok);
    });
  }
  ~TMessages() { SetMessageBoxAnswer({}); }
  std::vector<QString> Texts;
};

TEST(ImageResize, KeepsTheAspectRatioWhileChecked) {
  TfResize Dialog;
  QImage Picture = Picture400x300();
  Dialog.RunModal = [](TfResize& D) {
    EXPECT_EQ(D.windowTitle(), "Resize");
    EXPECT_EQ(D.Edit1->text(), "400");
    EXPECT_EQ(D.Edit2->text(), "300");
    EXPECT_EQ(D.ComboBox1->currentText(), "None");
    EXPECT_TRUE(D.CheckBox1->isChecked());
    Type(D.Edit1, "200");
    EXPECT_EQ(D.Edit2->text(), "150");
    Type(D.Edit2, "75");
    EXPECT_EQ(D.Edit1->text(), "100");
    Type(D.Edit1, "3");  // 2.25 rounds to 2
    EXPECT_EQ(D.Edit2->text(), "2");
    Type(D.Edit1, "14");  // 10.5: the half goes to the even 10
    EXPECT_EQ(D.Edit2->text(), "10");
    Type(D.Edit1, "x");  // no number counts as 0
    EXPECT_EQ(D.Edit2->text(), "0");
    QTest::mouseClick(D.UpDown1Up, Qt::LeftButton);  // the spin steps by 10 from 0
    EXPECT_EQ(D.Edit1->text(), "10");
    EXPECT_EQ(D.Edit2->text(), "8");  // 7.5 to even
    // Unchecked, the boxes change on their own.
    D.CheckBox1->setChecked(false);
    Type(D.Edit1, "123");
    Type(D.Edit2, "45");
    EXPECT_EQ(D.Edit1->text(), "123");
    EXPECT_EQ(D.Edit2->text(), "45");
    D.ComboBox1->setCurrentIndex(rfMitchell);
    return int(QDialog::Accepted);
  };
  ASSERT_TRUE(Dialog.Execute(Picture));
  EXPECT_EQ(Picture.size(), QSize(123, 45));
}

// OK with a size of 0 or no number leaves the picture alone, as does Cancel.
TEST(ImageResize, ChangesNothingWithoutTwoSizes) {
  const QImage Original = Picture400x300();
  struct {
    const char* Width;
    const char* Height;
    int Result;
  } const Cases[] = {{"0", "150", QDialog::Accepted},    {"200", "0", QDialog::Accepted},
                     {"wide", "150", QDialog::Accepted}, {"200", "-3", QDialog::Accepted},
                     {"", "", QDialog::Accepted},        {"200", "150", QDialog::Rejected}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Width) + " x " + Case.Height);
    TfResize Dialog;
    QImage Picture = Original;
    Dialog.RunModal = [&](TfResize& D) {
      D.CheckBox1->setChecked(false);
      Type(D.Edit1, Case.Width);
      Type(D.Edit2, Case.Height);
      return Case.Result;
    };
    EXPECT_FALSE(Dialog.Execute(Picture));
    EXPECT_TRUE(Picture == Original);
  }
}

// A second preview resamples the first one's result; Reset brings the original back.
TEST(ImageResize, PreviewWorksOnThePreviewUntilReset) {
  TfResize Dialog;
  QImage Picture = Picture400x300();
  Dialog.RunModal = [&](TfResize& D) {
    D.ComboBox1->setCurrentIndex(rfLanczos3);
    Type(D.Edit1, "200");
    QTest::mouseClick(D.PeviewButton, Qt::LeftButton);
    const QImage First = D.ImageEnView2->Picture();
    EXPECT_EQ(First.size(), QSize(200, 150));
    Type(D.Edit1, "100");
    QTest::mouseClick(D.PeviewButton, Qt::LeftButton);
    const QImage Second = D.ImageEnView2->Picture();
    EXPECT_EQ(Second.size(), QSize(100, 75));
    // The same steps by hand, and a single step from the original, which differs.
    QImage ByHand = First;
    TfResize Other;
    Other.RunModal = [](TfResize& O) {
      O.CheckBox1->setChecked(false);
      Type(O.Edit1, "100");
      Type(O.Edit2, "75");
      O.ComboBox1->setCurrentIndex(rfLanczos3);
      return int(QDialog::Accepted);
    };
    EXPECT_TRUE(Other.Execute(ByHand));
    EXPECT_TRUE(Second == ByHand.convertToFormat(Second.format()));
    QImage Direct = Picture400x300();
    EXPECT_TRUE(Other.Execute(Direct));
    EXPECT_FALSE(Second == Direct.convertToFormat(Second.format()));
    EXPECT_TRUE(D.ImageEnView1->Picture() == Picture400x300());

    QTest::mouseClick(D.ResetBtn, Qt::LeftButton);
    EXPECT_TRUE(D.ImageEnView2->Picture() == Picture400x300());
    EXPECT_EQ(D.Edit1->text(), "400");
    EXPECT_EQ(D.Edit2->text(), "300");
    EXPECT_EQ(D.ComboBox1->currentIndex(), rfNone);
    return int(QDialog::Rejected);
  };
  EXPECT_FALSE(Dialog.Execute(Picture));
  EXPECT_TRUE(Picture == Picture400x300());
}

// With "Lock Preview" down, releasing a spin button previews.
TEST(ImageResize, LockedPreviewFollowsTheSpinButtons) {
  TfResize Dialog;
  QImage Picture = Picture400x300();
  Dialog.RunModal = [&](TfResize& D) {
    QTest::mouseClick(D.UpDown1Down, Qt::LeftButton);
    EXPECT_EQ(D.ImageEnView2->Picture().size(), QSize(400, 300));
    D.SpeedButtonLockPreview->setChecked(true);
    QTest::mouseClick(D.UpDown1Down, Qt::LeftButton);
    EXPECT_EQ(D.Edit1->text(), "380");
    EXPECT_EQ(D.ImageEnView2->Picture().size(), QSize(380, 285));
    return int(QDialog::Rejected);
  };
  Dialog.Execute(Picture);
}

// Sizes of more than 100 million pixels (or sides beyond 32767) are refused with a message,
// in the preview and on OK.
TEST(ImageResize, RefusesResultsOverOneHundredMillionPixels) {
  TMessages Messages;
  TfResize Dialog;
  QImage Picture = Picture400x300();
  const QImage Original = Picture;
  Dialog.RunModal = [&](TfResize& D) {
    Type(D.Edit1, "12000");  // 12000 x 9000: 108 million
    EXPECT_EQ(D.Edit2->text(), "9000");
    QTest::mouseClick(D.PeviewButton, Qt::LeftButton);
    EXPECT_EQ(D.ImageEnView2->Picture().size(), QSize(400, 300));
    return int(QDialog::Accepted);
  };
  EXPECT_FALSE(Dialog.Execute(Picture));
  EXPECT_TRUE(Picture == Original);
  ASSERT_EQ(Messages.Texts.size(), 2u);
  EXPECT_TRUE(Messages.Texts[0].contains("12000 x 9000")) << Messages.Texts[0].toStdString();

  Dialog.RunModal = [&](TfResize& D) {
    D.CheckBox1->setChecked(false);
    Type(D.Edit1, "40000");
    Type(D.Edit2, "2");
    return int(QDialog::Accepted);
  };
  EXPECT_FALSE(Dialog.Execute(Picture));
  EXPECT_EQ(Messages.Texts.size(), 3u);
  // Just at the limit is made.
  Dialog.RunModal = [&](TfResize& D) {
    D.CheckBox1->setChecked(false);
    Type(D.Edit1, "10000");
    Type(D.Edit2, "10000");
    return int(QDialog::Accepted);
  };
  QImage Tiny(2, 2, QImage::Format_RGB32);
  Tiny.fill(Qt::red);
  EXPECT_TRUE(Dialog.Execute(Tiny));
  EXPECT_EQ(Tiny.size(), QSize(10000, 10000));
  EXPECT_EQ(Messages.Texts.size(), 3u);
}

}  // namespace
}  // namespace mvx::app
