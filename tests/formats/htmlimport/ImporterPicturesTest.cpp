// Pictures: where they may come from (the page's folder and below, data: URLs), what stands in
// for the rest (the invalid picture), their sizes, names and links, and backgrounds.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/layout/MarrowView.h"
#include "engine/model/CustomMVData.h"
#include "engine/model/DocumentEvents.h"
#include "engine/model/PictureItem.h"
#include "engine/tables/TableItem.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/Picture.h"
#include "tests/formats/htmlimport/ImporterFixture.h"
#include "tests/support/TestSupport.h"

namespace mvx::test {
namespace {

// A 7 x 5 PNG: no other picture of the suites has that size.
std::string PngBytes() {
  QImage Image(7, 5, QImage::Format_RGB32);
  Image.fill(Qt::red);
  QByteArray Bytes;
  QBuffer Buffer(&Bytes);
  Buffer.open(QIODevice::WriteOnly);
  Image.save(&Buffer, "PNG");
  // The length is passed explicitly because PNG data contains zero bytes, at which a constructor
  // taking a C string would stop.
  return std::string(Bytes.constData(), size_t(Bytes.size()));
}

// Type is written into the URL unchecked, so a test can give a type that contradicts the bytes. An
// empty Type gives the 13 characters "data:;base64," before the data.
std::string DataURL(const std::string& Type, const std::string& Bytes) {
  const QByteArray Base64 = QByteArray(Bytes.data(), qsizetype(Bytes.size())).toBase64();
  return "data:" + Type + ";base64," + std::string(Base64.constData(), size_t(Base64.size()));
}

// The page folder "page" with pic.png and sub/pic.png, beside it outside.png, and in the page
// folder a link to the outside picture.
struct TPictureFolders {
  // The directories are made first because the files and links go into them. The link "up" points
  // at Root itself, so "up/outside.png" names the outside picture without any ".." in the path.
  TPictureFolders() {
    namespace fs = std::filesystem;
    fs::create_directories(Root.File("page/sub"));
    WriteFileBytes(Root.File("page/pic.png"), PngBytes());
    WriteFileBytes(Root.File("page/sub/pic.png"), PngBytes());
    WriteFileBytes(Root.File("outside.png"), PngBytes());
    WriteFileBytes(Root.File("page/notapicture.png"), "text");
    fs::create_symlink(Root.File("outside.png"), Root.File("page/link.png"));
    fs::create_directory_symlink(Root.Path(), Root.File("page/up"));
  }
  // Ends in the separator, so tests can append a file name directly.
  std::string Page() const { return Root.File("page/"); }
  TempDir Root;
};

// The picture is recognised by its size alone; a null Graphic counts as not ours.
bool IsOurPicture(const TGraphic* Graphic) {
  return Graphic != nullptr && Graphic->Width() == 7 && Graphic->Height() == 5;
}

// A source that is refused still leaves one picture item in the document, holding the invalid
// picture of the style sheet. So the item count is 1 in both outcomes and the size tells them
// apart.
TEST(ImporterPictures, ComeOnlyFromThePageFolder) {
  TPictureFolders Folders;
  // Paths are judged by where they lead: "./sub/../pic.png" comes back into the page folder and
  // loads, "sub/../../outside.png" leaves it, and "link.png" lies inside but leads outside. "%2F"
  // is decoded to a slash and a query such as "?size=2" is dropped before the file is looked up.
  struct TCase {
    std::string Src;
    bool Loaded;
  } const Cases[] = {
      {"pic.png", true},
      {"sub/pic.png", true},
      {"./sub/../pic.png", true},
      {"sub%2Fpic.png", true},
      {Folders.Page() + "pic.png", true},
      {"file://" + Folders.Page() + "pic.png", true},
      {"pic.png?size=2", true},
      {"../outside.png", false},
      {"sub/../../outside.png", false},
      {Folders.Root.File("outside.png"), false},
      {"link.png", false},
      {"up/outside.png", false},
      {"missing.png", false},
      {"notapicture.png", false},
      {"http://example.com/pic.png", false},
      {"https://example.com/pic.png", false},
      {"ftp://example.com/pic.png", false},
      {"//example.com/pic.png", false},
      {"javascript:pic.png", false},
      {DataURL("image/png", PngBytes()), true},
      {DataURL("image/gif", PngBytes()), true},  // the signature decides
      {DataURL("text/plain", "not a picture"), false},
      {"data:image/png,plain", false},  // not base64
      {"data:image/png;base64,@@@@", false},
  };
  for (const TCase& Case : Cases) {
    // A new fixture for each case, so neither the document nor the style sheet carries over from
    // the case before.
    TImporterFixture F;
    F.Importer.BasePath = Folders.Page();
    F.Import("<img src=\"" + Case.Src + "\">");
    ASSERT_EQ(F.Doc().GetItemCount(), 1) << Case.Src;
    const auto* Item = dynamic_cast<const TMVGraphicItemInfo*>(F.Doc().GetItem(0));
    ASSERT_NE(Item, nullptr) << Case.Src;
    // An assertion that ends the test, because the graphic is dereferenced below.
    ASSERT_NE(Item->Graphic, nullptr) << Case.Src;
    EXPECT_EQ(IsOurPicture(Item->Graphic.get()), Case.Loaded) << Case.Src;
    if (!Case.Loaded) {
      // Compared by width with the style sheet's own invalid picture, so the test does not depend
      // on a fixed size for it.
      const TGraphic* Invalid = F.Sheet().InvalidPicture()->Graphic();
      EXPECT_EQ(Item->Graphic->Width(), Invalid->Width()) << Case.Src;
    }
  }
}

TEST(ImporterPictures, PicturePath) {
  TPictureFolders Folders;
  const std::string Page = Folders.Page();
  // The expected paths are made canonical as well, since the temporary folder may itself be
  // reached through a link. weakly_canonical also accepts a path whose last part does not exist,
  // which the "new.png" case needs: the result is a path that is allowed, not a file that was
  // found.
  const std::string Canonical = std::filesystem::weakly_canonical(Page + "pic.png").string();
  struct TCase {
    std::string Folder;
    std::string Src;
    std::string Path;
  } const Cases[] = {
      {Page, "pic.png", Canonical},
      {Page.substr(0, Page.size() - 1), "pic.png", Canonical},  // without the separator
      {Page, "sub\\pic.png", std::filesystem::weakly_canonical(Page + "sub/pic.png").string()},
      {Page, "new.png", std::filesystem::weakly_canonical(Page + "new.png").string()},
      {Page, "..", ""},
      {Page, ".", ""},
      {Page, "", ""},
      {"", "pic.png", ""},
      {"http://example.com/", "pic.png", ""},
      {Page, "link.png", ""},
  };
  // An empty result means refused. That covers the page folder itself ("."), its parent, an empty
  // source, an empty folder, a folder that is a web address, and a link that leads out.
  for (const TCase& Case : Cases)
    EXPECT_EQ(mvx::HTMLPicturePath(Case.Folder, Case.Src), Case.Path)
        << Case.Folder << " " << Case.Src;
}

TEST(ImporterPictures, DataPictureIsBounded) {
  EXPECT_TRUE(IsOurPicture(mvx::LoadHTMLDataPicture(DataURL("image/png", PngBytes())).get()));
  // Leading spaces and upper case in "DATA:" and "BASE64" are accepted. substr(13) cuts the
  // "data:;base64," that DataURL writes for an empty type and leaves the encoded bytes alone.
  EXPECT_TRUE(IsOurPicture(
      mvx::LoadHTMLDataPicture("  DATA:image/png;BASE64," + DataURL("", PngBytes()).substr(13))
          .get()));
  // 17 MB of a PNG signature followed by zeros.
  std::string Huge = PngBytes().substr(0, 8);
  // The first 8 bytes are a real PNG signature, so the data begins like a picture; the rest brings
  // it to 17,825,792 bytes before encoding.
  Huge.resize(17u * 1024 * 1024, '\0');
  EXPECT_EQ(mvx::LoadHTMLDataPicture(DataURL("image/png", Huge)), nullptr);
  EXPECT_EQ(mvx::LoadHTMLDataPicture("pic.png"), nullptr);
  // Without a comma there is no data part, and the result is null, as it is for a source that is
  // no data URL.
  EXPECT_EQ(mvx::LoadHTMLDataPicture("data:image/png;base64"), nullptr);
}

TEST(ImporterPictures, SizesNamesAndAlternativeText) {
  TPictureFolders Folders;
  // A size that is missing, zero, negative or no number falls back to the picture's own 7 x 5,
  // separately for width and height. "40PX" therefore gives 40 x 5: the height is not scaled along
  // with the width.
  struct TCase {
    const char* Attributes;
    int32_t Width;
    int32_t Height;
  } const Cases[] = {
      {"", 7, 5},
      {"width=20 height=\"30px\"", 20, 30},
      {"width=\"40PX\"", 40, 5},
      {"width=0 height=-4", 7, 5},
      {"width=abc", 7, 5},
  };
  for (const TCase& Case : Cases) {
    TImporterFixture F;
    F.Importer.BasePath = Folders.Page();
    // This option makes the importer store the resolved file name as the item's text and as its
    // file name property, both checked below.
    F.Importer.Options.Include(mvhtmloImgSrcToImageName);
    F.Import(std::string("<img src=pic.png alt=\"A picture\" ") + Case.Attributes + ">");
    int32_t Value = 0;
    EXPECT_TRUE(F.Doc().GetItemExtraIntProperty(0, mvepImageWidth, Value));
    EXPECT_EQ(Value, Case.Width) << Case.Attributes;
    EXPECT_TRUE(F.Doc().GetItemExtraIntProperty(0, mvepImageHeight, Value));
    EXPECT_EQ(Value, Case.Height) << Case.Attributes;
    std::string Text;
    EXPECT_TRUE(F.Doc().GetItemExtraStrProperty(0, mvespAlt, Text));
    EXPECT_EQ(Text, "A picture");
    EXPECT_TRUE(F.Doc().GetItemExtraStrProperty(0, mvespImageFileName, Text));
    EXPECT_EQ(Text, Folders.Page() + "pic.png");
    EXPECT_EQ(F.Doc().GetItemTextRaw(0), Folders.Page() + "pic.png");
  }
}

// The handler is asked first; what it gives is taken whatever the source.
TEST(ImporterPictures, HandlerComesFirst) {
  TImporterFixture F;
  std::string Asked;
  // The handler receives the source as written in the page, not resolved against a folder. It gets
  // 3x0 for width=3 height=4px: here a number with a unit arrives as 0.
  F.Importer.OnImageRequired2 = [&](TMvHtmlImporter&, const std::string& Src, int32_t Width,
                                    int32_t Height, std::unique_ptr<TGraphic>& Img) {
    Asked = Src + " " + std::to_string(Width) + "x" + std::to_string(Height);
    Img = mvx::LoadHTMLDataPicture(DataURL("image/png", PngBytes()));
  };
  F.Import("<img src=\"http://example.com/a.png\" width=3 height=4px>");
  EXPECT_EQ(Asked, "http://example.com/a.png 3x0");
  EXPECT_TRUE(
      IsOurPicture(static_cast<const TMVGraphicItemInfo*>(F.Doc().GetItem(0))->Graphic.get()));
}

TEST(ImporterPictures, LinkAroundAPictureMakesAHyperlinkPicture) {
  TPictureFolders Folders;
  TImporterFixture F;
  F.Importer.BasePath = Folders.Page();
  // The target is resolved against BasePath, and the link's text follows the picture in the same
  // paragraph as an item of its own.
  EXPECT_EQ(F.Import("<a href=\"next.html\"><img src=pic.png>text</a>"),
            "[img->" + Folders.Page() + "next.html]text");
}

// Without string tags (or without automatic links) the viewer's hyperlink reading decides.
TEST(ImporterPictures, HyperlinkReadingOfTheViewer) {
  // Automatic links are off in both rounds and only the string tags differ, so both rounds must
  // end in the same result.
  TPictureFolders Folders;
  for (const bool StringTags : {false, true}) {
    TImporterFixture F;
    F.Importer.BasePath = Folders.Page();
    F.Importer.Options.Exclude(mvhtmloAutoHyperlinks);
    TMVOptions Options = F.Viewer.View.Options();
    if (!StringTags)
      Options.Exclude(mvoTagsArePChars);
    F.Viewer.View.SetOptions(Options);
    std::vector<std::string> Targets;
    // Called once for the picture and once for the text of the same link, which is why Targets
    // holds the address twice.
    F.Viewer.View.OnReadHyperlink = [&](TCustomMarrowView&, const std::string& Target,
                                        const std::string&, TMVLoadFormat Format, int32_t& StyleNo,
                                        TMVTag& Tag, std::string&) {
      EXPECT_EQ(Format, mvlfHTML);
      Targets.push_back(Target);
      // Only the picture's style number is changed. The text keeps the number it was offered, and
      // item 1 still has to end up in a style that is a link.
      if (StyleNo == mvsPicture)
        StyleNo = mvsHotPicture;
      Tag = int32_t(7);
    };
    F.Import("<a href=\"http://x/\"><img src=pic.png>text</a>");
    EXPECT_EQ(Targets, (std::vector<std::string>{"http://x/", "http://x/"}));
    ASSERT_EQ(F.Doc().GetItemCount(), 2);
    EXPECT_EQ(F.Doc().GetItem(0)->StyleNo, mvsHotPicture);
    // std::get throws if the tag is not an integer, so this also proves that the handler's tag was
    // taken even with string tags on.
    EXPECT_EQ(std::get<int32_t>(F.Doc().GetItemTag(0)), 7);
    EXPECT_TRUE(F.TextStyleOf(F.Doc(), 1).Jump());
  }
}

TEST(ImporterPictures, Backgrounds) {
  TPictureFolders Folders;
  {
    TImporterFixture F;
    F.Importer.BasePath = Folders.Page();
    F.Import("<body background=pic.png bgcolor=#FFFF00>x");
    EXPECT_EQ(F.Viewer.View.BackgroundStyle(), bsTiled);
    EXPECT_EQ(F.Viewer.View.BackgroundBitmap()->Width(), 7);
    // A TColor keeps red in the lowest byte and blue in the third, so the page's #FFFF00 reads
    // 0x00FFFF here.
    EXPECT_EQ(F.Sheet().Color(), TColor(0x00FFFF));
  }
  {
    TImporterFixture F;
    F.Importer.BasePath = Folders.Page();
    // The cell has no closing tag and ends with the table. Table and cell name different files, so
    // a mix-up of the two backgrounds would show.
    F.Import("<table background=sub/pic.png><tr><td background=pic.png>x</table>");
    TMVTableItemInfo& Table = *F.FirstTable(F.Doc());
    ASSERT_NE(Table.BackgroundImage(), nullptr);
    EXPECT_TRUE(IsOurPicture(Table.BackgroundImage()));
    EXPECT_EQ(Table.BackgroundImageFileName(), Folders.Page() + "sub/pic.png");
    EXPECT_EQ(Table.GetCell(0, 0)->BackgroundImageFileName(), Folders.Page() + "pic.png");
  }
}

}  // namespace
}  // namespace mvx::test
