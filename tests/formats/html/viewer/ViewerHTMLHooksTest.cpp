// What both HTML writers ask the viewer while they write its document: extra text for the
// page's areas in page order, the places of the background, picture and bullet images, the
// hyperlink targets with the hints as titles, and the HTML of a control; each answer is seen in
// the page. Also the CSS writer's viewer entry and the export's own picture files.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/layout/MarrowView.h"
#include "engine/model/ControlItem.h"
#include "engine/model/MVStyle.h"
#include "engine/model/PictureItem.h"
#include "formats/html/HTMLWriter.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/ImageList.h"
#include "tests/support/HeadlessViewer.h"
#include "tests/support/TestControl.h"
#include "tests/support/TestSupport.h"

namespace {

// "Go <link>", a picture, a bullet and a control, over a tiled background picture.
struct TViewerWithContent : mvx::test::THeadlessViewer {
  TViewerWithContent() : THeadlessViewer(mvx::test::WithJumpStyle4) {
    mvx::InstallHTMLWriters();
    View.AddTextNoTag("Go ", 0, 0);
    View.AddTextNoTag("link", 4, -1);
    View.MVData().GetItem(1)->Hint = "a \"tip\"";
    View.AddItem("pic", std::make_unique<TMVGraphicItemInfo>(&View.MVData(), std::make_unique<TBitmap>(4, 4),
                                                             mvvaBaseline));
    Images.Add(TBitmap(16, 16), nullptr);
    auto Bullet = std::make_unique<TMVBulletItemInfo>(&View.MVData());
    Bullet->ImageList = &Images;
    Bullet->ImageIndex = 0;
    Bullet->ParaNo = -1;
    View.AddItem("bullet", std::move(Bullet));
    auto Control = std::make_unique<TMVControlItemInfo>(&View.MVData(),
                                                        std::make_unique<mvx::test::TTestControl>(20, 10), mvvaBaseline);
    Control->ParaNo = -1;
    View.AddItem("button", std::move(Control));
    TBitmap Back(8, 8);
    View.SetBackgroundStyle(bsTiled);
    View.SetBackgroundBitmap(&Back);
    View.Format();
  }
  TImageList Images;
};

using TSave = bool (*)(TMarrowView& View, const std::string& FileName);
bool SaveClassic(TMarrowView& View, const std::string& FileName) { return View.SaveHTML(FileName, "T", "img", 0); }
bool SaveCSS(TMarrowView& View, const std::string& FileName) {
  return View.SaveHTMLEx(FileName, "T", "img", "p.x { }", "", "anchor", 0);
}
const struct {
  const char* Name;
  TSave Save;
  bool CSS;
} Writers[] = {{"classic", SaveClassic, false}, {"CSS", SaveCSS, true}};

// The areas in page order, each text where its area is: before the head ends, among the body
// tag's attributes, at the body's start, before the page ends.
TEST(ViewerHTMLHooks, ExtraTextIsAskedForTheAreasInPageOrder) {
  for (const auto& W : Writers) {
    SCOPED_TRACE(W.Name);
    TViewerWithContent F;
    std::vector<std::string> Asked;
    F.View.OnSaveHTMLExtra = [&](TCustomMarrowView&, TMVHTMLSaveArea Area, bool CSSVersion, std::string& Code) {
      const char* Names[] = {"head", "bodyattr", "body", "end"};
      Asked.push_back(std::string(Names[Area]) + (CSSVersion ? " css" : ""));
      Code = Area == mv_thms_BodyAttribute ? "data-x=\"1\"" : "<!--" + std::string(Names[Area]) + "-->";
    };
    mvx::test::TempDir Folder;
    ASSERT_TRUE(W.Save(F.View, Folder.File("page.html")));
    const std::string S = W.CSS ? " css" : "";
    EXPECT_EQ(Asked, (std::vector<std::string>{"head" + S, "bodyattr" + S, "body" + S, "end" + S}));
    const std::string Page = mvx::test::ReadFileBytes(Folder.File("page.html"));
    EXPECT_LT(Page.find("<!--head-->"), Page.find("</head>")) << Page;
    const size_t Body = Page.find("<body");
    EXPECT_LT(Body, Page.find(" data-x=\"1\"")) << Page;
    EXPECT_LT(Page.find(" data-x=\"1\""), Page.find(">", Body)) << Page;
    EXPECT_LT(Page.find("<!--body-->"), Page.find("Go")) << Page;
    EXPECT_LT(Page.find("<!--end-->"), Page.find("</body>")) << Page;
  }
}

// OnHTMLSaveImage places the background (-1), the picture and the bullet; with DoDefault
// cleared no picture file is written. Without the event the writer saves them itself.
TEST(ViewerHTMLHooks, ImagesArePlacedByOnHTMLSaveImage) {
  for (const auto& W : Writers) {
    SCOPED_TRACE(W.Name);
    TViewerWithContent F;
    mvx::test::TempDir Folder;
    ASSERT_TRUE(W.Save(F.View, Folder.File("saved.html")));
    const int Files = int(std::distance(std::filesystem::directory_iterator(Folder.Path()),
                                        std::filesystem::directory_iterator()));
    EXPECT_EQ(Files, 4);  // the page, the background, the picture, the bullet

    std::vector<int32_t> Asked;
    mvx::test::TempDir Other;
    F.View.OnHTMLSaveImage = [&](TCustomMarrowView&, TCustomMVData& Data, int32_t ItemNo, const std::string& Path,
                                 TColor, std::string& Location, bool& DoDefault) {
      EXPECT_EQ(&Data, &F.View.MVData());
      EXPECT_EQ(Path, Other.Path() + "/");
      Asked.push_back(ItemNo);
      Location = "given/" + std::to_string(ItemNo) + ".png";
      DoDefault = false;
    };
    ASSERT_TRUE(W.Save(F.View, Other.File("given.html")));
    EXPECT_EQ(Asked, (std::vector<int32_t>{-1, 2, 3}));
    const std::string Page = mvx::test::ReadFileBytes(Other.File("given.html"));
    for (const char* Location : {"given/-1.png", "given/2.png", "given/3.png"})
      EXPECT_NE(Page.find(Location), std::string::npos) << Location << "\n" << Page;
    const int Written = int(std::distance(std::filesystem::directory_iterator(Other.Path()),
                                          std::filesystem::directory_iterator()));
    EXPECT_EQ(Written, 1);  // the page alone
  }
}

// Hyperlinks: OnWriteHyperlink gets the hint as a title attribute (escaped) and chooses the
// target; OnURLNeeded is asked only without it. Controls: the HTML OnSaveComponentToFile gives.
TEST(ViewerHTMLHooks, HyperlinksAndControlsAreAnsweredByTheEvents) {
  for (const auto& W : Writers) {
    SCOPED_TRACE(W.Name);
    TViewerWithContent F;
    std::vector<std::string> Asked;
    F.View.OnURLNeeded = [&](TCustomMarrowView&, int32_t Id, std::string& Url) {
      Asked.push_back("url " + std::to_string(Id));
      Url = "http://needed/";
    };
    F.View.OnWriteHyperlink = [&](TCustomMarrowView&, int32_t Id, TCustomMVData&, int32_t ItemNo,
                                  TMVSaveFormat Format, std::string& Target, std::string& Extras) {
      Asked.push_back("write " + std::to_string(Id) + " " + std::to_string(ItemNo) + " " + std::to_string(Format) +
                      " " + Extras);
      Target = "http://chosen/";
    };
    F.View.OnSaveComponentToFile = [&](TCustomMarrowView&, const std::string&, IMVControl&, TMVSaveFormat Format,
                                       std::string& Out) {
      Asked.push_back("control " + std::to_string(Format));
      Out = "<input type=\"button\">";
    };
    mvx::test::TempDir Folder;
    ASSERT_TRUE(W.Save(F.View, Folder.File("page.html")));
    EXPECT_EQ(Asked, (std::vector<std::string>{"write 0 1 1 title=\"a &quot;tip&quot;\"", "control 1"}));
    const std::string Page = mvx::test::ReadFileBytes(Folder.File("page.html"));
    EXPECT_NE(Page.find("href=\"http://chosen/\" title=\"a &quot;tip&quot;\">"), std::string::npos) << Page;
    EXPECT_NE(Page.find("<input type=\"button\">"), std::string::npos) << Page;

    F.View.OnWriteHyperlink = nullptr;
    Asked.clear();
    ASSERT_TRUE(W.Save(F.View, Folder.File("needed.html")));
    EXPECT_EQ(Asked, (std::vector<std::string>{"url 0", "control 1"}));
    EXPECT_NE(mvx::test::ReadFileBytes(Folder.File("needed.html")).find("href=\"http://needed/\""), std::string::npos);
  }
}

// The CSS entry passes its three arguments on: the extra styles after the sheet, the prefix of
// unnamed checkpoint anchors.
TEST(ViewerHTMLHooks, SaveHTMLExWritesTheCSSPage) {
  TViewerWithContent F;
  F.View.MVData().AddCheckpointToItem(0, int32_t(0), "", false);
  mvx::test::TempDir Folder;
  ASSERT_TRUE(SaveCSS(F.View, Folder.File("page.html")));
  const std::string Page = mvx::test::ReadFileBytes(Folder.File("page.html"));
  EXPECT_NE(Page.find("p.x { }"), std::string::npos) << Page;
  EXPECT_NE(Page.find("<a name=anchor0></a>"), std::string::npos) << Page;
  EXPECT_FALSE(F.View.SaveHTMLEx(Folder.File("missing/page.html"), "", "", "", "", "", 0));
}

// SaveHTMLImage writes the next picture of the export that ran last, named by its prefix:
// a bitmap, or a JPEG for kind 1; a folder that does not exist answers false.
TEST(ViewerHTMLHooks, SaveHTMLImageNumbersThePicturesOfTheExport) {
  TViewerWithContent F;
  mvx::test::TempDir Folder;
  ASSERT_TRUE(F.View.SaveHTML(Folder.File("page.html"), "", "shot", 0));
  TBitmap Picture(5, 5);
  std::string Location;
  ASSERT_TRUE(F.View.SaveHTMLImage(0, Folder.Path() + "/", Picture, Location));
  EXPECT_EQ(Location, "shot1.bmp");
  ASSERT_TRUE(F.View.SaveHTMLImage(1, Folder.Path() + "/", Picture, Location));
  EXPECT_EQ(Location, "shot2.jpg");
  EXPECT_TRUE(std::filesystem::exists(Folder.File("shot1.bmp")));
  EXPECT_TRUE(std::filesystem::exists(Folder.File("shot2.jpg")));
  EXPECT_FALSE(F.View.SaveHTMLImage(0, Folder.File("missing") + "/", Picture, Location));
  EXPECT_EQ(Location, "");
}

}  // namespace
