// Picture files for HTML export: numbering, locations, formats (judged by ImageMagick's
// identify), the HTML picture classes, and the style sheet's sound switch.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include "ContainerFixture.h"
#include "engine/model/CustomMVData.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/JPEGImage.h"
#include "tests/support/TestSupport.h"

using namespace mvx::test;

namespace {

std::unique_ptr<TBitmap> Picture() {
  auto B = std::make_unique<TBitmap>(6, 4, pf24bit);
  for (int32_t Y = 0; Y < 4; ++Y)
    for (int32_t X = 0; X < 6; ++X)
      B->SetPixel(X, Y, 0x3366CC);
  return B;
}

// What identify says a file is: "JPEG 6x4", "BMP3 6x4", ...
std::string Identify(const std::string& File) {
  const ToolResult R = RunTool({FindTool("identify"), "-format", "%m %wx%h", File});
  return R.ExitCode == 0 ? R.Output : "error: " + R.Errors;
}

TEST(HTMLImages, NumberedNamesSkipExistingFilesUnlessOverwriting) {
  TempDir Dir;
  TTestRootData Doc;
  int32_t Counter = 0;
  std::string Name;
  Doc.GetNextFileName("img", Dir.Path(), Name, false, Counter, ".jpg");
  EXPECT_EQ(Name, Dir.File("img1.jpg"));
  WriteFileBytes(Dir.File("img2.jpg"), "x");
  WriteFileBytes(Dir.File("img3.jpg"), "x");
  Doc.GetNextFileName("img", Dir.Path(), Name, false, Counter, ".jpg");
  EXPECT_EQ(Name, Dir.File("img4.jpg"));
  EXPECT_EQ(Counter, 4);
  Counter = 1;
  Doc.GetNextFileName("img", Dir.Path(), Name, true, Counter, ".jpg");
  EXPECT_EQ(Name, Dir.File("img2.jpg"));
  // A read-only file is never replaced.
  Counter = 1;
  ASSERT_EQ(chmod(Dir.File("img2.jpg").c_str(), 0444), 0);
  Doc.GetNextFileName("img", Dir.Path(), Name, true, Counter, ".jpg");
  if (access(Dir.File("img2.jpg").c_str(), W_OK) != 0) {  // root writes anyway
    EXPECT_EQ(Name, Dir.File("img3.jpg"));
  }
  // An absolute prefix names the folder itself.
  Counter = 0;
  Doc.GetNextFileName(Dir.File("pics-"), "/elsewhere", Name, false, Counter, ".bmp");
  EXPECT_EQ(Name, Dir.File("pics-1.bmp"));
}

TEST(HTMLImages, FirstJpegGoesBesideThePageWithTheNameAsLocation) {
  MVX_REQUIRE_TOOL("identify");
  TempDir Dir;
  TTestRootData Doc;
  int32_t Counter = 0;
  std::string Location;
  auto Bitmap = Picture();
  Doc.SaveImageForHTML(1, "img", Location, *Bitmap, clNone, false, Counter, Dir.Path());
  EXPECT_EQ(Location, "img1.jpg");
  EXPECT_EQ(Identify(Dir.File("img1.jpg")), "JPEG 6x4");
  // Any other format writes a bitmap; a prefix with a folder keeps it in the location.
  std::filesystem::create_directory(Dir.File("images"));
  Doc.SaveImageForHTML(0, "images/p", Location, *Bitmap, clNone, false, Counter, Dir.Path());
  EXPECT_EQ(Location, "images/p2.bmp");
  EXPECT_EQ(Identify(Dir.File("images/p2.bmp")).substr(0, 3), "BMP");
}

TEST(HTMLImages, PicturesOfHTMLClassesKeepTheirOwnFormat) {
  MVX_REQUIRE_TOOL("identify");
  TempDir Dir;
  TTestRootData Doc;
  int32_t Counter = 0;
  std::string Location;
  TJPEGImage Jpeg;
  Jpeg.Assign(Picture().get());
  EXPECT_FALSE(IsHTMLGraphicClass(Jpeg));
  // A JPEG picture is saved as itself even when its class is not registered.
  Doc.SaveImageForHTML(1, "a", Location, Jpeg, clNone, false, Counter, Dir.Path());
  EXPECT_EQ(Identify(Dir.File("a1.jpg")), "JPEG 6x4");

  auto Bitmap = Picture();
  RegisterHTMLGraphicClass("TBitmap");
  RegisterHTMLGraphicClass("TBitmap");
  EXPECT_TRUE(IsHTMLGraphicClass(*Bitmap));
  Doc.SaveImageForHTML(1, "a", Location, *Bitmap, clNone, false, Counter, Dir.Path());
  EXPECT_EQ(Location, "a2.bmp");
  EXPECT_EQ(Identify(Dir.File("a2.bmp")).substr(0, 3), "BMP");
}

TEST(HTMLImages, FileErrorsReachTheCaller) {
  TTestRootData Doc;
  int32_t Counter = 0;
  std::string Location;
  auto Bitmap = Picture();
  EXPECT_ANY_THROW(Doc.SaveImageForHTML(0, "img", Location, *Bitmap, clNone, false, Counter, "/nonexistent/folder"));
}

TEST(DocumentSound, BeepsOnlyWhenTheStyleSheetWantsSound) {
  int Beeps = 0;
  mvx::SetBeepHook([&] { ++Beeps; });
  struct TSoundSheet : TTestStyleSheet {
    bool Sound = false;
    bool UseSound() const override { return Sound; }
  } Sheet;
  TTestRootData Doc(&Sheet);
  Doc.Beep();
  EXPECT_EQ(Beeps, 0);
  Sheet.Sound = true;
  Doc.Beep();
  EXPECT_EQ(Beeps, 1);
  TTestRootData NoSheet;
  NoSheet.Beep();
  EXPECT_EQ(Beeps, 1);
  mvx::SetBeepHook(nullptr);
}

}  // namespace
