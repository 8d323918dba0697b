// The image manager driven with QTest: the hint, the picture commands against ImageMagick, the
// file formats both ways, zoom, crop of a dragged selection, the dialogs and failed loads.
#include "app/ui/ImageManager.h"

#include "app/ui/MessageBox.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>

namespace mvx::app {
namespace {

using test::RunTool;
using test::TempDir;

// While it lives, message boxes are answered with OK at once and their texts kept, so a test can
// check both that a box came up and that none did. The hook is set by a free function, so let one
// of these end before the next begins.
struct TMessages {
  TMessages() {
    SetMessageBoxAnswer([this](const QString& Text, const QString&) {
      Texts.push_back(Text);
      return int(QMessageBox::Ok);
    });
  }
  // The lambda holds this object's address, so the hook has to go before the object does; a later
  // box would otherwise write into a dead vector.
  ~TMessages() { SetMessageBoxAnswer({}); }
  std::vector<QString> Texts;
};

// Colours depend on the position, so a flipped, turned or shifted picture can't pass as the right
// one. Pixel (1, 2) gets red 30, green 90 and blue (3 + 14) * 9 = 153. Up to 128 x 256 no two
// pixels are alike, since red repeats only after 128 columns and green after 256 rows.
QImage Sample(int W, int H) {
  QImage I(W, H, QImage::Format_RGB32);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      I.setPixel(X, Y, qRgb(X * 30 % 256, Y * 45 % 256, (X * 3 + Y * 7) * 9 % 256));
  return I;
}

// The pixels ImageMagick decodes from Path, as an opaque picture.
QImage Magick(const std::string& Path) {
  // "[0]" takes the first image of a file that may hold several, and "ppm:-" sends it to standard
  // output, which RunTool hands back in Output. If convert fails, nothing decodes and the null
  // picture shows up as a size of 0x0 in the comparison.
  const test::ToolResult R = RunTool({"convert", Path + "[0]", "-depth", "8", "ppm:-"});
  QImage Image;
  Image.loadFromData(QByteArray::fromStdString(R.Output), "PPM");
  return Image.convertToFormat(QImage::Format_RGB32);
}

// The pixels as text, so that a difference shows where it is.
std::string Opaque(const QImage& Image) {
  // Dropping the alpha channel lets pictures of different pixel formats compare by colour alone.
  const QImage I = Image.convertToFormat(QImage::Format_RGB32);
  // The size leads the text, so a 7x4 picture never equals a 4x7 one. Pixel (1, 2) of Sample then
  // reads " #1e5a99".
  std::string Out = std::to_string(I.width()) + "x" + std::to_string(I.height()) + ":";
  for (int Y = 0; Y < I.height(); ++Y) {
    for (int X = 0; X < I.width(); ++X)
      Out += " " + QColor(I.pixel(X, Y)).name().toStdString();
    Out += "\n";
  }
  return Out;
}

TEST(ImageManager, HintGivesSizeResolutionAndInches) {
  MVX_REQUIRE_TOOL("convert");
  TempDir Dir;
  const std::string File = Dir.File("p.png");
  // PNG stores the resolution in whole pixels per metre: 300 dpi becomes 11811, which is 299.9994
  // dpi when read back. The hint has to round to show 300.
  ASSERT_EQ(RunTool({"convert", "-size", "600x300", "xc:blue", "-units", "PixelsPerInch",
                     "-density", "300", File})
                .ExitCode,
            0);
  TImageManager M;
  ASSERT_TRUE(M.LoadFile(File));
  // The decimal sign of the inches follows the user's locale, so the expected text is built with
  // the same locale instead of being written out.
  const QLocale L;
  // 600 pixels at 300 dpi make 2.00 inches, and 300 pixels make 1.00.
  EXPECT_EQ(M.ImageInfo(), "FileType: PNG\n\rDimensions: 600 x 300 pixels\n\rResolution: 300 dpi\n\r"
                           "Size: " + L.toString(2.0, 'f', 2) + " x " + L.toString(1.0, 'f', 2) +
                               " (inches)");
  EXPECT_EQ(M.ImageEnView1->toolTip(), M.ImageInfo());
  EXPECT_EQ(M.ImageFileName(), File);
  // A picture without a resolution counts as 96 dpi.
  M.SetPicture(Sample(192, 96), "BMP", 0);
  // The resolution was given as 0, and the fallback must be used for the inches too: 192 / 96 =
  // 2.00 and 96 / 96 = 1.00. A division by the 0 itself would show here.
  EXPECT_TRUE(M.ImageInfo().endsWith("Resolution: 96 dpi\n\rSize: " + L.toString(2.0, 'f', 2) +
                                     " x " + L.toString(1.0, 'f', 2) + " (inches)"))
      << M.ImageInfo().toStdString();
}

// Each button is clicked on a freshly loaded picture, and the result is compared pixel by pixel
// with what ImageMagick makes of the same file with the matching option.
TEST(ImageManager, PictureButtonsMatchImageMagick) {
  MVX_REQUIRE_TOOL("convert");
  TempDir Dir;
  const std::string Source = Dir.File("s.png");
  ASSERT_TRUE(Sample(7, 4).save(QString::fromStdString(Source)));
  struct Case {
    // The object name of the button, by which findChild looks it up; renaming a button in the
    // manager breaks the lookup.
    const char* Button;
    std::vector<std::string> Options;
  };
  // A rotation by -90 is counter-clockwise, so the 7 x 4 source comes out as 4 x 7. The uneven
  // sides also tell a quarter turn from a flip.
  const Case Cases[] = {{"bsSkinSpeedButton7", {"-flip"}},
                        {"bsSkinSpeedButton8", {"-flop"}},
                        {"bsSkinSpeedButton9", {"-rotate", "-90"}},
                        {"bsSkinSpeedButton10", {"-negate"}}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Button);
    // A new manager per case keeps the commands from adding up.
    TImageManager M;
    ASSERT_TRUE(M.LoadFile(Source));
    QTest::mouseClick(M.findChild<QToolButton*>(C.Button), Qt::LeftButton);
    std::vector<std::string> Args = {"convert", Source};
    Args.insert(Args.end(), C.Options.begin(), C.Options.end());
    Args.push_back(Dir.File("t.png"));
    ASSERT_EQ(RunTool(Args).ExitCode, 0);
    EXPECT_EQ(Opaque(M.Picture()), Opaque(Magick(Dir.File("t.png"))));
    // The hint must be made anew after a command. The rotation is the case that proves it, because
    // it alone changes the dimensions.
    EXPECT_TRUE(M.ImageInfo().contains(QString("Dimensions: %1 x %2 pixels")
                                           .arg(M.Picture().width())
                                           .arg(M.Picture().height())));
  }
}

// ImageMagick stands on the far side in both directions: it writes the file the manager reads,
// then reads the file the manager saved. An error made alike in the manager's reader and writer
// can't cancel out.
TEST(ImageManager, OpensAndSavesEachFormat) {
  MVX_REQUIRE_TOOL("convert");
  TempDir Dir;
  const std::string Source = Dir.File("source.png");
  const QImage Image = Sample(9, 6);
  ASSERT_TRUE(Image.save(QString::fromStdString(Source)));
  struct Case {
    const char* File;      // written by ImageMagick (with its format prefix), read by us
    const char* Type;      // the hint's file type
    // When false, only the type and the size are checked, not the pixels.
    bool Lossless;
    bool Os2;              // saved as an OS/2 bitmap
  };
  const Case Cases[] = {
      {"a.png", "PNG", true, false},  {"a.bmp", "BMP", true, false},
      {"a.tif", "TIFF", true, false}, {"a.jpg", "JPEG", false, false},
      {"a.gif", "GIF", false, false}, {"a.pcx", "PCX", true, false},
      {"a.dcx", "DCX", true, false},  {"BMP2:b.bmp", "BMP", true, true},
      {"a.ppm", "PPM", true, false},  {"a.ico", "ICO", true, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.File);
    const std::string Spec = C.File;
    // "BMP2:b.bmp" splits into the prefix "BMP2:" and the name "b.bmp". The prefix must stand
    // before the whole path given to convert, while Dir.File needs the bare name.
    const size_t Colon = Spec.find(':');
    const std::string Name = Colon == std::string::npos ? Spec : Spec.substr(Colon + 1);
    const std::string Prefix = Colon == std::string::npos ? "" : Spec.substr(0, Colon + 1);
    ASSERT_EQ(RunTool({"convert", Source, Prefix + Dir.File(Name)}).ExitCode, 0);
    // Declared before the manager, so that it is destroyed after it and catches boxes for the
    // manager's whole life.
    TMessages Messages;
    TImageManager M;
    // These two are compared with the source picture itself and skip the rest of the round, so
    // their Type is not checked.
    if (Name.ends_with(".ppm") || Name.ends_with(".ico")) {  // read only
      ASSERT_TRUE(M.LoadFile(Dir.File(Name)));
      EXPECT_EQ(Opaque(M.Picture()), Opaque(Image));
      continue;
    }
    // On a failure the test prints the message the user would have seen.
    ASSERT_TRUE(M.LoadFile(Dir.File(Name))) << (Messages.Texts.empty() ? "" : Messages.Texts[0].toStdString());
    EXPECT_TRUE(M.ImageInfo().startsWith(QString("FileType: ") + C.Type)) << M.ImageInfo().toStdString();
    if (C.Lossless)
      EXPECT_EQ(Opaque(M.Picture()), Opaque(Magick(Dir.File(Name))));
    // A name of its own keeps ImageMagick's file from being read back in place of the manager's.
    const std::string Saved = Dir.File("saved-" + Name);
    ASSERT_TRUE(M.SaveFile(Saved, C.Os2));
    EXPECT_TRUE(Messages.Texts.empty());
    const QImage Back = Magick(Saved);
    // Checked for the lossy formats as well, where it is the only test of the saved picture.
    ASSERT_EQ(Back.size(), Image.size());
    if (C.Lossless)
      EXPECT_EQ(Opaque(Back), Opaque(M.Picture()));
    if (C.Os2) {
      // The pixels can't tell the bitmap variants apart, so identify is asked for the format name.
      const test::ToolResult Info = RunTool({"identify", Saved});
      EXPECT_NE(Info.Output.find("BMP2"), std::string::npos) << Info.Output;
    }
  }
}

TEST(ImageManager, SavesAPdfPageAndOpensMetafiles) {
  MVX_REQUIRE_TOOL("pdfimages");
  TempDir Dir;
  TImageManager M;
  M.SetPicture(Sample(60, 30), "PNG", 30);
  ASSERT_TRUE(M.SaveFile(Dir.File("p.pdf")));
  // The listing is a table with padded columns, which is why the expected strings below contain
  // runs of blanks.
  const test::ToolResult List = RunTool({"pdfimages", "-list", Dir.File("p.pdf")});
  ASSERT_EQ(List.ExitCode, 0) << List.Errors;
  // One image of 60 x 30 pixels, shown at 30 dpi on a page of 2 x 1 inches.
  EXPECT_NE(List.Output.find("image      60    30  rgb     3   8"), std::string::npos) << List.Output;
  // The horizontal and vertical resolution columns. They follow from the size at which the page
  // draws the image: 60 pixels over 2 inches and 30 over 1.
  EXPECT_NE(List.Output.find("    30    30 "), std::string::npos) << List.Output;

  for (const char* File : {"metafile/drawing.emf", "metafile/libreoffice-shapes.wmf"}) {
    SCOPED_TRACE(File);
    // Lives for one round only, so its hook is gone before the one below the loop is set.
    TMessages Messages;
    ASSERT_TRUE(M.LoadFile(test::DataPath(File)));
    EXPECT_FALSE(M.Picture().isNull());
    EXPECT_TRUE(Messages.Texts.empty());
  }
  TMessages Messages;
  // A damaged metafile has to fail with exactly one message, not several.
  EXPECT_FALSE(M.LoadFile(test::DataPath("metafile/truncated.emf")));
  EXPECT_EQ(Messages.Texts.size(), 1u);
}

TEST(ImageManager, ZoomFitAndHundredPercent) {
  TImageManager M;
  M.SetPicture(Sample(400, 200));
  // Fit takes the smaller ratio: 200 / 400 = 50% for the width against 200 / 200 = 100% for the
  // height.
  M.ImageEnView1->resize(200, 200);
  M.TrackBar5->setValue(150);
  EXPECT_EQ(M.ImageEnView1->Zoom(), 150.0);
  EXPECT_EQ(M.bsSkinStdLabel7->text(), "(150%)");
  // While Fit is on, the slider is disabled but keeps its 150, to which the second click returns.
  M.cb4->click();
  EXPECT_TRUE(M.cb4->isChecked());
  EXPECT_FALSE(M.TrackBar5->isEnabled());
  EXPECT_EQ(M.bsSkinStdLabel7->text(), "(Fit)");
  EXPECT_DOUBLE_EQ(M.ImageEnView1->Zoom(), 50.0);
  M.cb4->click();  // off again: back to the slider's zoom
  EXPECT_TRUE(M.TrackBar5->isEnabled());
  EXPECT_EQ(M.ImageEnView1->Zoom(), 150.0);
  EXPECT_EQ(M.bsSkinStdLabel7->text(), "(150%)");
  M.cb4->click();
  // Called with Fit on and the slider at 150, so it has to undo both: leave Fit, enable the slider
  // and move it to 100.
  M.bsSkinStdLabel8Click();
  EXPECT_FALSE(M.cb4->isChecked());
  EXPECT_TRUE(M.TrackBar5->isEnabled());
  EXPECT_EQ(M.TrackBar5->value(), 100);
  EXPECT_EQ(M.ImageEnView1->Zoom(), 100.0);
  EXPECT_EQ(M.bsSkinStdLabel7->text(), "(100%)");
}

TEST(ImageManager, CropsTheDraggedSelection) {
  TImageManager M;
  const QImage Image = Sample(100, 80);
  M.SetPicture(Image);
  M.ImageEnView1->resize(300, 300);
  M.TrackBar5->setValue(200);
  // Maps a picture pixel to a point in the view. At 200% a pixel covers 2 x 2 view points, and the
  // added (1, 1) moves off its edge, where rounding could pick the neighbour.
  auto At = [&M](int X, int Y) { return M.ImageEnView1->FromPicture(QPointF(X, Y)).toPoint() + QPoint(1, 1); };
  QTest::mousePress(M.ImageEnView1, Qt::LeftButton, {}, At(40, 30));
  QTest::mouseMove(M.ImageEnView1, At(50, 35));
  QTest::mouseRelease(M.ImageEnView1, Qt::LeftButton, {}, At(10, 20));  // dragged back past the start
  // The corners (40, 30) and (10, 20) are put in order, giving 30 x 10 from (10, 20). The stop at
  // (50, 35) must leave no trace, and the end point comes from the release, as no move to it was
  // sent.
  EXPECT_EQ(M.ImageEnView1->Selection(), QRect(10, 20, 30, 10));
  M.Crop1->trigger();
  EXPECT_EQ(M.Picture(), Image.copy(10, 20, 30, 10));
  // The old rectangle refers to the picture before the crop, so it must not survive it.
  EXPECT_TRUE(M.ImageEnView1->Selection().isEmpty());
  EXPECT_TRUE(M.ImageInfo().contains("Dimensions: 30 x 10 pixels"));
  // No selection: Crop does nothing; Select None removes one.
  M.Crop1->trigger();
  EXPECT_EQ(M.Picture().size(), QSize(30, 10));
  M.ImageEnView1->SetSelection(QRect(1, 1, 5, 5));
  // If the selection stayed, the crop after it would leave 5 x 5 pixels.
  M.SelectNone1->trigger();
  M.Crop1->trigger();
  EXPECT_EQ(M.Picture().size(), QSize(30, 10));
}

TEST(ImageManager, DialogsChangeThePictureOnlyOnOk) {
  TImageManager M;
  QImage Red(4, 4, QImage::Format_RGB32);
  Red.fill(qRgb(255, 0, 0));
  M.SetPicture(Red);
  int Answer = QDialog::Rejected;
  // Takes the place of the modal loop for both dialogs. The cast that fails gives null, so only
  // the dialog at hand is set. Answer is held by reference, so changing it later changes the
  // outcome.
  M.RunModal = [&Answer](QDialog& D) {
    if (auto* E = qobject_cast<TEffectsDialog*>(&D))
      E->EffectBox->setCurrentText("Greyscale");
    if (auto* A = qobject_cast<TAdjustDialog*>(&D))
      A->Hue->setValue(120);
    return Answer;
  };
  // The controls are changed here too, yet the rejected answer must discard them.
  QTest::mouseClick(M.bsSkinSpeedButton11, Qt::LeftButton);
  QTest::mouseClick(M.bsSkinSpeedButton12, Qt::LeftButton);
  EXPECT_EQ(M.Picture().pixel(0, 0), qRgb(255, 0, 0));
  Answer = QDialog::Accepted;
  // A hue shift of 120 degrees turns pure red into pure green. It runs before the greyscale, as
  // grey has no hue to turn.
  QTest::mouseClick(M.bsSkinSpeedButton12, Qt::LeftButton);
  EXPECT_EQ(M.Picture().pixel(0, 0), qRgb(0, 255, 0));
  QTest::mouseClick(M.bsSkinSpeedButton11, Qt::LeftButton);
  // The grey is weighted by brightness: 0.587 * 255 = 149.7, rounded to 150. A plain mean would
  // give 85.
  EXPECT_EQ(M.Picture().pixel(0, 0), qRgb(150, 150, 150));

  // Resize hands the picture to the resize dialog; a refusal leaves it.
  bool Resize = false;
  M.ResizePicture = [&Resize](QImage& P) {
    if (Resize)
      P = P.scaled(2, 3);
    return Resize;
  };
  QTest::mouseClick(M.bsSkinSpeedButton13, Qt::LeftButton);
  EXPECT_EQ(M.Picture().size(), QSize(4, 4));
  Resize = true;
  QTest::mouseClick(M.bsSkinSpeedButton13, Qt::LeftButton);
  EXPECT_EQ(M.Picture().size(), QSize(2, 3));
  EXPECT_TRUE(M.ImageInfo().contains("Dimensions: 2 x 3 pixels"));

  // Copy and Paste go through the clipboard.
  QTest::mouseClick(M.bsSkinSpeedButton14, Qt::LeftButton);
  // A second manager with no picture of its own, so whatever it shows came from the clipboard.
  TImageManager Other;
  QTest::mouseClick(Other.bsSkinSpeedButton15, Qt::LeftButton);
  EXPECT_EQ(Opaque(Other.Picture()), Opaque(M.Picture()));

  // Erase empties the view and tells the panel.
  bool Erased = false;
  M.OnErase = [&Erased] { Erased = true; };
  QTest::mouseClick(M.bsSkinSpeedButton18, Qt::LeftButton);
  EXPECT_TRUE(Erased);
  EXPECT_TRUE(M.Picture().isNull());
}

TEST(ImageManager, OpenAndSaveDialogs) {
  TempDir Dir;
  TImageManager M;
  const std::string File = Dir.File("x.png");
  ASSERT_TRUE(Sample(5, 5).save(QString::fromStdString(File)));
  std::string Answer;
  // Reads Answer at each call; while it is still empty, the dialog counts as cancelled.
  M.AskOpenName = [&Answer] { return Answer; };
  QTest::mouseClick(M.bsSkinSpeedButton5, Qt::LeftButton);  // cancelled
  EXPECT_TRUE(M.Picture().isNull());
  Answer = File;
  QTest::mouseClick(M.bsSkinSpeedButton5, Qt::LeftButton);
  EXPECT_EQ(M.Picture().size(), QSize(5, 5));
  std::string Proposed;
  M.AskSaveName = [&](const std::string& P, bool&) {
    Proposed = P;
    return Dir.File("y.pcx");
  };
  QTest::mouseClick(M.bsSkinSpeedButton6, Qt::LeftButton);
  // The proposal is the loaded file's path without its extension, so "x.png" offers "x".
  EXPECT_EQ(Proposed, Dir.File("x"));
  // After saving, the manager goes on under the new name.
  EXPECT_EQ(M.ImageFileName(), Dir.File("y.pcx"));
  TImageManager Other;
  ASSERT_TRUE(Other.LoadFile(Dir.File("y.pcx")));
  EXPECT_EQ(Opaque(Other.Picture()), Opaque(M.Picture()));
}

TEST(ImageManager, FailedLoadKeepsThePictureAndSaysWhy) {
  TempDir Dir;
  // The temporary stream closes at the end of its statement, so the file is complete on disk when
  // the path is returned.
  auto Write = [&Dir](const std::string& Name, const std::string& Data) {
    std::ofstream(Dir.File(Name), std::ios::binary) << Data;
    return Dir.File(Name);
  };
  // 1 + 127 = 128 bytes, exactly the length of a PCX header, so the file ends where the pixel data
  // should begin.
  std::string Pcx = std::string(1, '\x0A') + std::string(127, '\0');
  Pcx[1] = 5;
  Pcx[2] = 1;
  Pcx[3] = 8;
  Pcx[8] = 9;
  Pcx[65] = 3;
  Pcx[66] = 10;
  struct Case {
    std::string File;
    const char* Reason;
  };
  // The files are written while the table is built. The DCX bytes need their length of 8 spelled
  // out, because the zeros among them would end a plain C string early.
  const Case Cases[] = {
      {Dir.File("missing.png"), "could not be read"},
      {Write("text.png", "no picture here"), ""},
      {Write("cut.pcx", Pcx), "PCX image is not valid"},
      {Write("cut.dcx", std::string("\xB1\x68\xDE\x3A\x08\x00\x00\x00", 8)), "DCX image is not valid"},
  };
  // One manager serves all cases, so harm done by one failed load would also show in the next.
  TImageManager M;
  const QImage Image = Sample(6, 3);
  M.SetPicture(Image, "PNG", 72);
  const QString Info = M.ImageInfo();
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.File);
    TMessages Messages;
    EXPECT_FALSE(M.LoadFile(C.File));
    // Stops the test unless there is exactly one message, which also makes the reads of Texts[0]
    // below valid.
    ASSERT_EQ(Messages.Texts.size(), 1u);
    EXPECT_TRUE(Messages.Texts[0].contains(QString::fromStdString(C.File))) << Messages.Texts[0].toStdString();
    EXPECT_TRUE(Messages.Texts[0].contains(C.Reason)) << Messages.Texts[0].toStdString();
    EXPECT_EQ(M.Picture(), Image);
    EXPECT_EQ(M.ImageInfo(), Info);
  }
}

}  // namespace
}  // namespace mvx::app
