// The program as it starts for a user: `mvx` on the welcome document under a virtual X server
// (xvfb-run), reporting its first painted document frame; a picture of the whole screen then
// shows dark text pixels in every line band of the document's view. A blank or unpainted
// window fails.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>

#include <map>
#include <sstream>
#include <string>

#include "engine/edit/MarrowViewEdit.h"
#include "engine/layout/FormattedData.h"
#include "engine/model/MVStyle.h"
#include "formats/Startup.h"
#include "platform/controls/QtHost.h"
#include "tests/support/TestSupport.h"

namespace mvx::test {
namespace {

// Runs the program in the background on a virtual X server, waits for its first-frame line and
// takes a picture of the root window. The view's position and size from that line drive both
// halves of the check: LineBands lays the same document out in this process at that size, and the
// test adds the position to each band to find its pixels in the picture. The bands are only
// comparable while both views have the same width, since that decides where lines wrap.
struct TBand {
  int Top, Bottom;  // view pixels, bottom excluded
};

// Where the welcome document's lines holding text lie in a view of Width x Height, laid out
// here as the program lays it out.
std::vector<TBand> LineBands(const std::string& File, int Width, int Height) {
  mvx::RegisterEngineAndFormats();
  // Declared before the editor, which is given its address, so it is destroyed after it.
  TMVStyle Sheet;
  TMarrowViewEdit Editor;
  Editor.SetStyle(&Sheet);
  TQtControlHost Host(Editor);
  Host.Widget().resize(Width, Height);
  Host.Widget().show();
  QApplication::processEvents();
  // The frame around the viewport is known only once the widget is shown, so a second resize adds
  // it: asked for 800 with a viewport of 780, the widget becomes 820 wide.
  Host.Widget().resize(Width + (Host.Widget().width() - Host.Viewport().width()),
                       Height + (Host.Widget().height() - Host.Viewport().height()));
  QApplication::processEvents();
  EXPECT_EQ(Host.Viewport().width(), Width);
  EXPECT_TRUE(Editor.LoadMVF(File));
  Editor.Format();
  std::map<int, TBand> Bands;
  TCustomMVFormattedData& Data = Editor.EditData();
  for (int32_t I = 0; I < Data.DrawItems.Count(); ++I) {
    const TMVDrawLineInfo& D = *Data.DrawItems[I];
    if (Data.GetItemStyleNo(D.ItemNo) < 0 || D.CharCount == 0 || D.Top >= Height)
      continue;
    // Items sharing a Top form one band as tall as the tallest: at Top 10, heights 12 and 18 give
    // 10..28.
    TBand& Band = Bands.try_emplace(D.Top, TBand{D.Top, D.Top + D.Height}).first->second;
    Band.Bottom = std::max(Band.Bottom, D.Top + D.Height);
  }
  std::vector<TBand> Result;
  for (const auto& [Top, Band] : Bands)
    Result.push_back(Band);
  return Result;
}

TEST(Smoke, TheProgramPaintsTheWelcomeDocumentOnAnXServer) {
  MVX_REQUIRE_TOOL("xvfb-run");
  MVX_REQUIRE_TOOL("import");
  TempDir Dir;
  const std::string Document = SourceDir() + "/resources/samples/welcome.mvd";
  const std::string Script = Dir.File("run.sh");
  // Polls for up to about 60 seconds (600 times 0.1). The final exit 0 hides a failed program or
  // capture from the exit code; the checks on the first-frame word and the picture catch those.
  WriteFileBytes(Script, "set -u\n"
                         "export HOME='" +
                             Dir.Path() + "' XDG_CONFIG_HOME='" + Dir.File("config") +
                             "' XDG_DATA_HOME='" + Dir.File("data") +
                             "' QT_QPA_PLATFORM=xcb\n"
                             "'" MVX_PROGRAM "' --report-first-frame '" +
                             Document + "' > '" + Dir.File("out.txt") + "' 2> '" +
                             Dir.File("err.txt") +
                             "' &\n"
                             "PID=$!\n"
                             "for I in $(seq 1 600); do grep -q first-frame '" +
                             Dir.File("out.txt") +
                             "' && break; sleep 0.1; done\n"
                             "import -window root '" +
                             Dir.File("screen.png") +
                             "'\n"
                             "kill $PID; wait $PID 2>/dev/null\n"
                             "exit 0\n");
  const ToolResult Run =
      RunTool({"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "bash", Script}, {}, 300);
  ASSERT_EQ(Run.ExitCode, 0) << Run.Output;
  const std::string Out = ReadFileBytes(Dir.File("out.txt"));
  // Without the word, find gives npos; clamped to the size it yields an empty string instead of a
  // throw, and Word stays empty.
  std::istringstream Line(Out.substr(std::min(Out.find("first-frame"), Out.size())));
  std::string Word;
  double Milliseconds = -1;
  int X = -1, Y = -1, Width = 0, Height = 0;
  Line >> Word >> Milliseconds >> X >> Y >> Width >> Height;
  ASSERT_EQ(Word, "first-frame") << "no first frame reported; stderr: "
                                 << ReadFileBytes(Dir.File("err.txt"));
  ASSERT_GT(Width, 100);
  ASSERT_GT(Height, 50);
  const QImage Screen(QString::fromStdString(Dir.File("screen.png")));
  ASSERT_FALSE(Screen.isNull());
  ASSERT_GE(Screen.width(), X + Width);
  ASSERT_GE(Screen.height(), Y + Height);

  const std::vector<TBand> Bands = LineBands(Document, Width, Height);
  // With no bands the loop below would pass without checking anything.
  ASSERT_GE(Bands.size(), 2u);
  for (const TBand& Band : Bands) {
    SCOPED_TRACE(testing::Message() << "line band " << Band.Top << ".." << Band.Bottom);
    int Dark = 0;
    // A band may start inside the view and end below it: with Height 600, 590..610 is read only to
    // row 599.
    for (int Row = Band.Top; Row < std::min(Band.Bottom, Height); ++Row)
      for (int Column = 0; Column < Width; ++Column)
        if (qGray(Screen.pixel(X + Column, Y + Row)) < 100)
          ++Dark;
    EXPECT_GE(Dark, 20);
  }
}

}  // namespace
}  // namespace mvx::test
