// The main window's "Chart Editor": the designer opens from the Tools menu and the chart it
// embeds goes in at the caret as a JPEG picture; closed any other way, nothing goes in.
#include <gtest/gtest.h>

#include "WindowFixture.h"

#include <QAction>

#include <algorithm>
#include <filesystem>

#include "app/ui/ChartDesigner.h"
#include "engine/model/ItemInfo.h"
#include "platform/graphics/Graphic.h"

namespace mvx::test {
namespace {

TEST(ChartEditor, EmbedInsertsTheChartAtTheCaret) {
  TWindowHome Home;
  TWindow W;
  QAction* Item = W.Find<QAction>("ChartEditor1");
  ASSERT_NE(Item, nullptr);
  EXPECT_EQ(Item->statusTip(), "Open Chart Designer");
  W->MarrowViewEdit1.InsertText("before ", false);
  const int32_t Count = W->MarrowViewEdit1.GetItemCount();

  struct Case {
    const char* Road;
    bool Embed;
  };
  const Case Cases[] = {{"Exit", false}, {"Embed in Marrowlet", true}};
  QImage Shown;
  for (const Case& C : Cases) {
    W->ChartDesignerHook = [&](app::TfrmChart& Designer) {
      EXPECT_EQ(Designer.windowTitle(), "Chart Designer");
      Shown = Designer.Picture();
      if (C.Embed)
        Designer.Embed1Click();
      else
        Designer.Exit1Click();
    };
    Item->trigger();
    W->ChartDesignerHook = nullptr;
    ASSERT_EQ(W->MarrowViewEdit1.GetItemCount(), Count + (C.Embed ? 1 : 0)) << C.Road;
    if (!C.Embed)
      continue;
    const TGraphic* Graphic = W->MarrowViewEdit1.GetItem(Count)->GetGraphic();
    ASSERT_NE(Graphic, nullptr);
    EXPECT_EQ(Graphic->ClassName(), "TJPEGImage");
    EXPECT_EQ(Graphic->Width(), Shown.width());
    EXPECT_EQ(Graphic->Height(), Shown.height());
  }

  // The document saved as RTF holds the chart for LibreOffice as well.
  MVX_REQUIRE_TOOL("soffice");
  MVX_REQUIRE_TOOL("pdfimages");
  const std::string File = Home.Home.File("chart.rtf");
  W->FSavedFileName = File;
  ASSERT_TRUE(W->SaveDocument());
  const auto Run =
      RunTool({"soffice", "--headless", "--convert-to", "pdf", "--outdir", Home.Home.Path(), File});
  if (!std::filesystem::exists(Home.Home.File("chart.pdf")))
    GTEST_SKIP() << "soffice made no PDF: " << Run.Output << Run.Errors;
  const auto List = RunTool({"pdfimages", "-list", Home.Home.File("chart.pdf")});
  // A header of two lines, then one line per image: the chart's.
  EXPECT_EQ(std::count(List.Output.begin(), List.Output.end(), '\n'), 3) << List.Output;
  EXPECT_NE(List.Output.find(std::to_string(Shown.width()) + " "), std::string::npos)
      << List.Output;
}

}  // namespace
}  // namespace mvx::test
