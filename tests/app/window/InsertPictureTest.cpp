// Insert Picture as the user reaches it (menu Insert > Picture and the tool button): each
// picture file becomes an item of its own class; a file that cannot be inserted is named in a
// message with the reason and the document stays as it was.
#include <gtest/gtest.h>

#include "WindowFixture.h"

#include <QAction>
#include <QTest>
#include <QToolButton>

#include <fstream>

#include "app/ui/ChartModel.h"

#include "engine/model/ItemInfo.h"
#include "platform/graphics/Graphic.h"

namespace mvx::test {
namespace {

// The class names of the document's pictures, in order.
std::vector<std::string> PictureClasses(TWindow& W) {
  std::vector<std::string> Out;
  const auto& Data = W.Editor().EditData();
  for (int32_t I = 0; I < Data.GetItemCount(); ++I)
    if (TGraphic* G = Data.GetItem(I)->GetGraphic())
      Out.push_back(G->ClassName());
  return Out;
}

TEST(InsertPicture, EachFormatGivesItsPictureClass) {
  MVX_REQUIRE_TOOL("convert");
  TempDir Dir;
  struct Case {
    const char* File;
    const char* Class;
  };
  const Case Cases[] = {{"p.png", "TPNGObject"},
                        {"p.gif", "TGIFImage"},
                        {"p.bmp", "TBitmap"},
                        {"p.jpg", "TJPEGImage"}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.File);
    ASSERT_EQ(RunTool({"convert", "-size", "12x8", "gradient:red-blue", Dir.File(C.File)}).ExitCode, 0);
    TWindow W;
    W.Type("ab");
    W.AnswerFileName = Dir.File(C.File);
    W.Actions->mvActionInsertPicture1->trigger();
    EXPECT_EQ(PictureClasses(W), std::vector<std::string>{C.Class});
    // The tool button reaches the same command.
    QTest::mouseClick(W.Find<QToolButton>("InsPictureBtn"), Qt::LeftButton);
    EXPECT_EQ(PictureClasses(W), (std::vector<std::string>{C.Class, C.Class}));
    EXPECT_TRUE(W.Boxes.empty());
  }
}

// A chart file goes in as a JPEG picture of its chart.
TEST(InsertPicture, AChartFileGivesAJPEGOfItsChart) {
  TempDir Dir;
  mvx::app::RegisterChartClasses();
  const std::string File = Dir.File("chart.tee");
  std::ofstream(File, std::ios::binary) << mvx::app::SaveChart(*mvx::app::MakeDesignedChart());
  TWindow W;
  W.Type("ab");
  W.AnswerFileName = File;
  W.Actions->mvActionInsertPicture1->trigger();
  EXPECT_EQ(PictureClasses(W), std::vector<std::string>{"TJPEGImage"});
  EXPECT_TRUE(W.Boxes.empty());
}

TEST(InsertPicture, AFailureIsNamedAndChangesNothing) {
  TempDir Dir;
  auto Write = [&Dir](const std::string& Name, const std::string& Data) {
    std::ofstream(Dir.File(Name), std::ios::binary) << Data;
    return Dir.File(Name);
  };
  struct Case {
    std::string File;
  };
  const Case Cases[] = {
      {Dir.File("missing.png")},
      {Write("bad.png", std::string("\x89PNG\r\n\x1a\n", 8) + "cut short")},
      {Write("text.bmp", "no picture")},
      {Write("chart.tee", "TPF0")},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.File);
    TWindow W;
    W.Type("ab");
    const int32_t Items = W.Editor().EditData().GetItemCount();
    W.AnswerFileName = C.File;
    W.Actions->mvActionInsertPicture1->trigger();
    EXPECT_EQ(W.Text(), "ab");
    EXPECT_EQ(W.Editor().EditData().GetItemCount(), Items);
    EXPECT_TRUE(PictureClasses(W).empty());
    ASSERT_EQ(W.Boxes.size(), 1u);
    EXPECT_NE(W.Boxes[0].Text.find(C.File), std::string::npos) << W.Boxes[0].Text;
  }
  // A cancelled dialog: no message, nothing inserted.
  TWindow W;
  W.Actions->mvActionInsertPicture1->trigger();
  EXPECT_EQ(W.Asked, 1);
  EXPECT_TRUE(W.Boxes.empty());
  EXPECT_TRUE(PictureClasses(W).empty());
}

}  // namespace
}  // namespace mvx::test
