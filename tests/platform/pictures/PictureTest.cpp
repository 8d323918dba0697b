// TPicture choosing the class of a file, and the graphic factory with its replaceable hook.
#include "platform/pictures/Picture.h"

#include "PictureTestHelpers.h"

#include "platform/Exception.h"
#include "platform/Stream.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/GIFImage.h"
#include "platform/pictures/GraphicFactory.h"
#include "platform/pictures/Icon.h"
#include "platform/pictures/JPEGImage.h"
#include "platform/pictures/PNGObject.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace mvx::test;

namespace {

// Every test starts from the built-in classes and the default hook, and leaves them so.
class PictureFactory : public ::testing::Test {
protected:
  void SetUp() override { mvx::ResetGraphicClasses(); }
  void TearDown() override { mvx::ResetGraphicClasses(); }
};

std::string SavedAs(TGraphic& Graphic) {
  TBitmap Source(6, 5, pf24bit);
  Source.SetPixel(1, 1, 0x0000FF);
  Graphic.Assign(&Source);
  TMemoryStream Stream;
  Graphic.SaveToStream(Stream);
  return Stream.Bytes();
}

}  // namespace

TEST_F(PictureFactory, MakesEveryBuiltInClassByName) {
  for (const char* Name : {"TBitmap", "TJPEGImage", "TPNGObject", "TGIFImage", "TIcon"}) {
    SCOPED_TRACE(Name);
    std::unique_ptr<TGraphic> Graphic = CreateGraphic(Name);
    ASSERT_TRUE(Graphic);
    EXPECT_EQ(Graphic->ClassName(), Name);
    EXPECT_TRUE(Graphic->Empty());
  }
  EXPECT_FALSE(CreateGraphic("TNoSuchPicture"));
}

TEST_F(PictureFactory, HookReplacesTheDefaultUntilReset) {
  std::vector<std::string> Asked;
  SetCreateGraphicHook([&](const std::string& Name) -> std::unique_ptr<TGraphic> {
    Asked.push_back(Name);
    // The application's hook makes PNG pictures for "TPNGObject" only and defers the rest.
    return Name == "TPNGObject" ? std::make_unique<TPNGObject>() : DefaultCreateGraphic(Name);
  });
  EXPECT_EQ(CreateGraphic("TPNGObject")->ClassName(), "TPNGObject");
  EXPECT_EQ(CreateGraphic("TBitmap")->ClassName(), "TBitmap");
  EXPECT_EQ(Asked, (std::vector<std::string>{"TPNGObject", "TBitmap"}));
  SetCreateGraphicHook(nullptr);
  CreateGraphic("TBitmap");
  EXPECT_EQ(Asked.size(), 2u);

  // A class registered later (as the metafile library registers its own) is made and found by
  // its extensions.
  mvx::RegisterGraphicClass("TLateBitmap", [] { return std::make_unique<TBitmap>(); }, {".LBM"});
  EXPECT_TRUE(CreateGraphic("TLateBitmap"));
  EXPECT_EQ(mvx::GraphicClassForExtension("lbm"), "TLateBitmap");
  mvx::UnregisterGraphicClass("TLateBitmap");
  EXPECT_FALSE(CreateGraphic("TLateBitmap"));
}

TEST_F(PictureFactory, PictureLoadsByExtensionWhateverItsCase) {
  TempDir Dir;
  struct TCase {
    const char* File;
    std::unique_ptr<TGraphic> Graphic;
  };
  TCase Cases[] = {
      {"a.BMP", std::make_unique<TBitmap>()},   {"b.Png", std::make_unique<TPNGObject>()},
      {"c.jpeg", std::make_unique<TJPEGImage>()}, {"d.JPG", std::make_unique<TJPEGImage>()},
      {"e.gif", std::make_unique<TGIFImage>()},   {"f.ICO", std::make_unique<TIcon>()},
  };
  for (TCase& Case : Cases) {
    SCOPED_TRACE(Case.File);
    WriteFileBytes(Dir.File(Case.File), SavedAs(*Case.Graphic));
    TPicture Picture;
    Picture.LoadFromFile(Dir.File(Case.File));
    ASSERT_TRUE(Picture.Graphic());
    EXPECT_EQ(Picture.Graphic()->ClassName(), Case.Graphic->ClassName());
    EXPECT_EQ(Picture.Width(), 6);
    EXPECT_EQ(Picture.Height(), 5);
  }
}

TEST_F(PictureFactory, PictureFallsBackOnTheDataSignature) {
  TempDir Dir;
  TPNGObject Png;
  const std::string Bytes = SavedAs(Png);
  // A PNG named .jpg, and one with an extension nobody reads.
  WriteFileBytes(Dir.File("wrong.jpg"), Bytes);
  WriteFileBytes(Dir.File("odd.xyz"), Bytes);
  for (const char* Name : {"wrong.jpg", "odd.xyz"}) {
    SCOPED_TRACE(Name);
    TPicture Picture;
    Picture.LoadFromFile(Dir.File(Name));
    ASSERT_TRUE(Picture.Graphic());
    EXPECT_EQ(Picture.Graphic()->ClassName(), "TPNGObject");
  }
  TMemoryStream Stream;
  FillStream(Stream, Bytes);
  TPicture FromStream;
  FromStream.LoadFromStream(Stream);
  EXPECT_EQ(FromStream.Graphic()->ClassName(), "TPNGObject");

  WriteFileBytes(Dir.File("text.xyz"), "just text");
  TPicture Picture;
  try {
    Picture.LoadFromFile(Dir.File("text.xyz"));
    ADD_FAILURE() << "loaded";
  } catch (const EInvalidGraphic& Error) {
    EXPECT_EQ(Error.Message(), "Unknown picture file extension (.xyz)");
  }
  // Known extension, bad data, no other signature: the class's own error, and no picture.
  WriteFileBytes(Dir.File("bad.png"), "not a png at all");
  EXPECT_THROW(Picture.LoadFromFile(Dir.File("bad.png")), EInvalidGraphic);
  EXPECT_EQ(Picture.Graphic(), nullptr);
}

TEST_F(PictureFactory, PictureCopiesAndConvertsToABitmap) {
  TPicture Picture;
  int Changes = 0;
  Picture.OnChange = [&](TPicture&) { ++Changes; };
  TGIFImage Gif;
  SavedAs(Gif);
  Picture.SetGraphic(&Gif);
  EXPECT_EQ(Changes, 1);
  ASSERT_TRUE(Picture.Graphic());
  EXPECT_NE(Picture.Graphic(), &Gif);
  EXPECT_EQ(Picture.Graphic()->ClassName(), "TGIFImage");
  TPicture Copy;
  Copy.Assign(&Picture);
  EXPECT_EQ(Copy.Width(), 6);
  // Asking for the bitmap of a picture that holds something else gives an empty bitmap.
  TBitmap& Bitmap = Copy.Bitmap();
  EXPECT_TRUE(Bitmap.Empty());
  EXPECT_EQ(Copy.Graphic(), &Bitmap);
}
