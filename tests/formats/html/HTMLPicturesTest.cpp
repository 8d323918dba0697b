// The picture files of a page: each in a format browsers show, named after the page, replaced by
// the next save of that page and never written over anything else; and the size a page shows a
// picture at.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <set>

#include "HTMLFixture.h"
#include "engine/model/PictureItem.h"
#include "platform/Color.h"
#include "platform/graphics/Canvas.h"
#include "platform/metafile/Metafile.h"
#include "platform/metafile/MetafileCanvas.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/GIFImage.h"
#include "platform/pictures/JPEGImage.h"
#include "platform/pictures/PNGObject.h"

namespace mvx::test {
namespace {

// A 6 x 4 red bitmap whose left column is transparent (white pixels).
std::unique_ptr<TBitmap> RedBitmap(bool Transparent) {
  // A 24-bit bitmap has no alpha channel, so transparency is set by colour. Without the
  // Transparent flag the left column is simply white.
  auto Bitmap = std::make_unique<TBitmap>(6, 4, pf24bit);
  for (int32_t Y = 0; Y < 4; ++Y)
    for (int32_t X = 0; X < 6; ++X)
      Bitmap->SetPixel(X, Y, X == 0 ? clWhite : clRed);
  if (Transparent) {
    Bitmap->SetTransparentColor(clWhite);
    Bitmap->SetTransparentMode(tmFixed);
    Bitmap->SetTransparent(true);
  }
  return Bitmap;
}

// Goes through Assign, so each picture class does its own conversion from the same bitmap. The
// temporary bitmap lives only until that statement ends.
template <typename TPicture> std::unique_ptr<TGraphic> Converted(bool Transparent) {
  auto Picture = std::make_unique<TPicture>();
  Picture->Assign(RedBitmap(Transparent).get());
  return Picture;
}

std::unique_ptr<TGraphic> Drawing() {
  auto Metafile = std::make_unique<TMetafile>();
  Metafile->SetWidth(6);
  Metafile->SetHeight(4);
  {
    // The block destroys the canvas, which draws into the metafile, before the metafile is handed
    // to the caller.
    TMetafileCanvas Canvas(*Metafile);
    Canvas.Brush().SetColor(clBlue);
    Canvas.FillRect(TRect{0, 0, 6, 4});
  }
  return Metafile;
}

// What a picture file's first bytes say it is.
std::string FormatOf(const std::string& Bytes) {
  // Byte 25 of a PNG is the colour type in its header: 8 signature bytes, 8 for chunk length and
  // type, 8 for width and height, 1 for bit depth. The value 6 means RGB with alpha. The size test
  // keeps a cut-off file from being read past its end.
  if (Bytes.compare(0, 8, "\x89PNG\r\n\x1A\n") == 0)
    return Bytes.size() > 25 && Bytes[25] == 6 ? "PNG with alpha" : "PNG";
  if (Bytes.compare(0, 3, "\xFF\xD8\xFF") == 0)
    return "JPEG";
  if (Bytes.compare(0, 4, "GIF8") == 0)
    return "GIF";
  // Also the answer for an empty or very short file, since compare then finds a shorter string and
  // reports a difference.
  return "unknown";
}

// Every src="..." of a page, in order.
std::vector<std::string> Sources(const std::string& Page) {
  std::vector<std::string> Result;
  const std::regex Src("src=\"([^\"]*)\"");
  // The iterator refers to Page and Src without copying them, so both must outlive the loop. Group
  // 1 is the text between the quotes.
  for (auto It = std::sregex_iterator(Page.begin(), Page.end(), Src); It != std::sregex_iterator();
       ++It)
    Result.push_back((*It)[1].str());
  return Result;
}

// Lists folders and links as well as files, but does not descend into folders. The set makes the
// comparison independent of directory order.
std::set<std::string> FilesIn(const std::string& Folder) {
  std::set<std::string> Names;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder))
    Names.insert(Entry.path().filename().string());
  return Names;
}

TEST(HTMLPictures, EachPictureKeepsAFormatBrowsersShow) {
  struct TCase {
    const char* Name;
    // A factory rather than a picture, because the document takes ownership and each case runs
    // twice, once for each page style.
    std::function<std::unique_ptr<TGraphic>()> Make;
    const char* File;
    // Must be one of the strings FormatOf returns, since the two are compared directly.
    const char* Format;
  };
  // JPEG and GIF keep their format, while bitmaps and metafiles become PNG. The name is that of
  // the page plus the picture's number: page.html gives page_1.
  const TCase Cases[] = {
      {"PNG with transparency", [] { return Converted<TPNGObject>(true); }, "page_1.png",
       "PNG with alpha"},
      {"JPEG", [] { return Converted<TJPEGImage>(false); }, "page_1.jpg", "JPEG"},
      {"GIF", [] { return Converted<TGIFImage>(false); }, "page_1.gif", "GIF"},
      {"bitmap", [] { return RedBitmap(false); }, "page_1.png", "PNG"},
      {"transparent bitmap", [] { return RedBitmap(true); }, "page_1.png", "PNG with alpha"},
      {"metafile", Drawing, "page_1.png", "PNG"},
  };
  for (const TCase& Case : Cases) {
    for (bool Classic : {true, false}) {
      SCOPED_TRACE(std::string(Case.Name) + (Classic ? ", classic" : ", CSS"));
      THTMLDocument D;
      AddPictureItem(D.Doc, Case.Make(), 0);
      const std::string FileName = D.Folder.File("page.html");
      ASSERT_TRUE(SaveHTMLToFile(D.Doc, FileName, "Page", {}, Classic));
      EXPECT_EQ(Sources(ReadFileBytes(FileName)), std::vector<std::string>{Case.File});
      EXPECT_EQ(FormatOf(ReadFileBytes(D.Folder.File(Case.File))), Case.Format);
      // The exact listing also proves that nothing else, such as a leftover working file, stays
      // beside the page.
      EXPECT_EQ(FilesIn(D.Folder.Path()), (std::set<std::string>{"page.html", Case.File}));
    }
  }
}

// A document with a PNG, a JPEG and a bitmap, in this order.
void AddThreePictures(THTMLDocument& D) {
  // The mix of formats shows that one number runs through all pictures: 1 is a PNG, 2 a JPEG and 3
  // the bitmap saved as PNG.
  AddPictureItem(D.Doc, Converted<TPNGObject>(false), 0);
  AddPictureItem(D.Doc, Converted<TJPEGImage>(false), -1);
  AddPictureItem(D.Doc, RedBitmap(false), -1);
}

TEST(HTMLPictures, ASaveReplacesThePagesOwnPictures) {
  THTMLDocument D;
  AddThreePictures(D);
  const std::string FileName = D.Folder.File("report.html");
  const std::vector<std::string> Expected{"report_1.png", "report_2.jpg", "report_3.png"};
  // Three saves alternate between CSS, classic and CSS, so a page's pictures are also replaced
  // when its style changes.
  for (int Save = 1; Save <= 3; ++Save) {
    SCOPED_TRACE(Save);
    ASSERT_TRUE(SaveHTMLToFile(D.Doc, FileName, "Report", {}, Save % 2 == 0));
    EXPECT_EQ(Sources(ReadFileBytes(FileName)), Expected);
    EXPECT_EQ(FilesIn(D.Folder.Path()), (std::set<std::string>{"report.html", "report_1.png",
                                                               "report_2.jpg", "report_3.png"}));
  }
  // Another page beside it has pictures of its own.
  ASSERT_TRUE(SaveHTMLToFile(D.Doc, D.Folder.File("copy.html"), "Copy", {}, false));
  EXPECT_EQ(Sources(ReadFileBytes(D.Folder.File("copy.html"))),
            (std::vector<std::string>{"copy_1.png", "copy_2.jpg", "copy_3.png"}));
  // The JPEG signature is still there after the other page's save.
  EXPECT_EQ(ReadFileBytes(D.Folder.File("report_2.jpg")).substr(0, 3), "\xFF\xD8\xFF");
}

TEST(HTMLPictures, WhatIsNotAPictureFileOfThePageIsNeverWritten) {
  // What stands at a picture's name before the save, and the names the pictures get.
  struct TCase {
    const char* Name;
    // Runs in the document's folder before the save, putting an obstacle where a picture would go.
    std::function<void(const TempDir&)> Prepare;
    std::vector<std::string> Sources;
  };
  // An occupied number is skipped and not used again. With page_2.jpg taken by a folder, the three
  // pictures get 1, 3 and 4.
  const TCase Cases[] = {
      {"a link to a file elsewhere",
       [](const TempDir& Dir) {
         // Writing through the link would change this file, so its content reveals whether the
         // link was followed.
         WriteFileBytes(Dir.File("elsewhere.png"), "kept");
         ASSERT_EQ(symlink(Dir.File("elsewhere.png").c_str(), Dir.File("page_1.png").c_str()), 0);
       },
       {"page_2.png", "page_3.jpg", "page_4.png"}},
      {"a folder",
       [](const TempDir& Dir) { std::filesystem::create_directory(Dir.File("page_2.jpg")); },
       {"page_1.png", "page_3.jpg", "page_4.png"}},
      {"a read-only file",
       [](const TempDir& Dir) {
         // The third picture, a bitmap saved as PNG, would take exactly this name. The content is
         // written before chmod removes write permission.
         WriteFileBytes(Dir.File("page_3.png"), "kept");
         ASSERT_EQ(chmod(Dir.File("page_3.png").c_str(), 0444), 0);
       },
       {"page_1.png", "page_2.jpg", "page_4.png"}},
      {"files of other names",
       [](const TempDir& Dir) { WriteFileBytes(Dir.File("1.png"), "kept"); },
       {"page_1.png", "page_2.jpg", "page_3.png"}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    THTMLDocument D;
    AddThreePictures(D);
    Case.Prepare(D.Folder);
    // Taken after Prepare and before the save, so it holds just the entries that must survive.
    const std::set<std::string> Before = FilesIn(D.Folder.Path());
    ASSERT_TRUE(SaveHTMLToFile(D.Doc, D.Folder.File("page.html"), "Page", {}, true));
    EXPECT_EQ(Sources(ReadFileBytes(D.Folder.File("page.html"))), Case.Sources);
    // is_regular_file follows links, so the linked name is read as well and must still lead to the
    // kept content. The folder is passed over.
    for (const std::string& Name : Before)
      if (std::filesystem::is_regular_file(D.Folder.File(Name)))
        EXPECT_EQ(ReadFileBytes(D.Folder.File(Name)), "kept") << Name;
  }
}

TEST(HTMLPictures, NamesOfEveryKindAreURLs) {
  THTMLDocument D;
  AddPictureItem(D.Doc, RedBitmap(false), 0);
  // Each special character matters in a URL: a bare # would start a fragment and a bare % an
  // escape. The src is therefore percent-encoded, byte by byte for the UTF-8 letters, while the
  // file on disk keeps the plain name.
  const std::string Page = "my page #2 (100%) \xC3\xA9t\xC3\xA9.html";
  ASSERT_TRUE(SaveHTMLToFile(D.Doc, D.Folder.File(Page), "Page", {mvsoUTF8}, false));
  EXPECT_EQ(Sources(ReadFileBytes(D.Folder.File(Page))),
            std::vector<std::string>{"my%20page%20%232%20%28100%25%29%20%C3%A9t%C3%A9_1.png"});
  EXPECT_TRUE(std::filesystem::exists(D.Folder.File("my page #2 (100%) \xC3\xA9t\xC3\xA9_1.png")));
}

TEST(HTMLPictures, AGivenPrefixNumbersOnWithoutReplacing) {
  THTMLDocument D;
  AddPictureItem(D.Doc, RedBitmap(false), 0);
  TMVHTMLSaveParams Params;
  // A prefix set by the caller is used as it stands, without the page name or an underscore: img
  // and 1 give img1.png.
  Params.ImagesPrefix = "img";
  for (const char* Expected : {"img1.png", "img2.png"}) {
    // Both saves start from the same number, so the second finds img1.png in place and moves on to
    // img2.png instead of replacing it.
    Params.ImageCounter = 0;
    ASSERT_TRUE(SaveHTMLToFile(D.Doc, D.Folder.File("page.html"), Params, true));
    EXPECT_EQ(Sources(ReadFileBytes(D.Folder.File("page.html"))),
              std::vector<std::string>{Expected});
  }
  // The save must leave the caller's prefix as it was.
  EXPECT_EQ(Params.ImagesPrefix, "img");
}

TEST(HTMLPictures, SizesAreThoseThePictureIsShownAt) {
  struct TCase {
    const char* Name;
    // Zero means not set, and that side falls back to the bitmap's own 6 x 4. The sides are
    // independent: width 96 alone gives 96 by 4, not a scaled height.
    int32_t ImageWidth, ImageHeight;
    TMVSaveOptions Options;
    const char* Sizes;  // empty: none written
  };
  // Setting either side makes the page state both. With neither set, sizes appear only when
  // mvsoImageSizes asks for them.
  const TCase Cases[] = {
      {"own size", 0, 0, {}, ""},
      {"own size, sizes asked for", 0, 0, {mvsoImageSizes}, "width=6 height=4"},
      {"one inch wide", 96, 0, {}, "width=96 height=4"},
      {"set height", 0, 50, {}, "width=6 height=50"},
      {"both set", 96, 64, {}, "width=96 height=64"},
      {"both set, XHTML", 96, 64, {mvsoXHTML}, "width=\"96\" height=\"64\""},
  };
  for (const TCase& Case : Cases) {
    for (bool Classic : {true, false}) {
      SCOPED_TRACE(std::string(Case.Name) + (Classic ? ", classic" : ", CSS"));
      THTMLDocument D;
      AddPictureItem(D.Doc, RedBitmap(false), 0);
      // The cast is to a reference, so it throws if the first item is not a picture.
      auto& Picture = dynamic_cast<TMVGraphicItemInfo&>(*D.Doc.GetItem(0));
      Picture.ImageWidth = Case.ImageWidth;
      Picture.ImageHeight = Case.ImageHeight;
      const std::string Page = D.Write({"", Classic, Case.Options});
      const size_t Img = Page.find("<img");
      ASSERT_NE(Img, std::string::npos) << Page;
      // Only the img tag is examined, so a width elsewhere in the page cannot affect the result.
      const std::string Tag = Page.substr(Img, Page.find('>', Img) - Img);
      if (*Case.Sizes)
        EXPECT_NE(Tag.find(Case.Sizes), std::string::npos) << Tag;
      else
        EXPECT_EQ(Tag.find("width"), std::string::npos) << Tag;
    }
  }
}

}  // namespace
}  // namespace mvx::test
