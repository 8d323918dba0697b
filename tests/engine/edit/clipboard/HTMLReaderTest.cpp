// The HTML reader's place among the formats of a paste and a drop: after the native format and
// RTF, before text; offered only while a reader is installed, and on a drop only as rich text
// (with RTF). The reader here is a stand-in that records the block it was given.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <string>
#include <vector>

#include "ClipboardTestSupport.h"
#include "engine/edit/DropObjects.h"
#include "engine/edit/Paste.h"
#include "engine/model/ClipboardFormats.h"
#include "engine/model/CustomMVData.h"
#include "engine/model/TextItem.h"
#include "formats/rtf/RTFFragment.h"
#include "platform/graphics/DragDrop.h"

namespace mvx::cliptest {
namespace {

// Reads "<b>...</b>" as the text between the tags; anything else is refused.
class HTMLReaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    mvx::InstallRTFFragmentReader();
    InstallReader();
    P.Add("Hello world");
    P.Format();
    P.Caret(0, 7);
  }
  void TearDown() override { mvx::SetHTMLFragmentReader(nullptr); }
  void InstallReader() {
    mvx::SetHTMLFragmentReader(
        [this](std::string_view Block, TCustomMVData& Fragment, const std::string&) {
          Blocks.emplace_back(Block);
          const size_t Open = Block.find("<b>"), Close = Block.find("</b>");
          if (Open == std::string_view::npos || Close == std::string_view::npos || Close < Open)
            return false;
          auto Item = std::make_unique<TMVTextItemInfo>(&Fragment);
          Fragment.AddItem(std::string(Block.substr(Open + 3, Close - Open - 3)), std::move(Item));
          return true;
        });
  }

  std::vector<std::string> Blocks;
  TEditDoc P;
  TDesktopClipboard Desktop;
  TMVClipboardPaste Paste{P.Doc};
};

TEST_F(HTMLReaderTest, PasteTakesHTMLAfterNativeAndRTFAndBeforeText) {
  const std::string Html = "Version:0.9\r\n<b>html </b>";
  const struct {
    const char* Name;
    bool Native, Rtf;
    std::string Html;
    bool Reader;
    const char* After;
    size_t BlocksRead;
  } Cases[] = {
      {"native first", true, false, Html, true, "Hello N world", 0},
      {"RTF before HTML", false, true, Html, true, "Hello rtf world", 0},
      {"HTML before text", false, false, Html, true, "Hello html world", 1},
      {"HTML the reader refuses: text", false, false, "Version:0.9\r\n<i>x</i>", true,
       "Hello text world", 1},
      {"no reader: text", false, false, Html, false, "Hello text world", 0},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    if (!Case.Reader)
      mvx::SetHTMLFragmentReader(nullptr);
    Blocks.clear();
    Desktop.Clipboard.Clear();
    Desktop.Clipboard.Open();
    if (Case.Native)
      Desktop.Clipboard.SetBlock(ClipboardFormatNative(), NativeBlock(P.Sheet, "N "));
    if (Case.Rtf)
      Desktop.Clipboard.SetBlock(ClipboardFormatRTF(), "{\\rtf1\\ansi rtf }");
    Desktop.Clipboard.SetBlock(ClipboardFormatHTML(), Case.Html);
    Desktop.Clipboard.SetTextBuf("text ");
    Desktop.Clipboard.Close();
    EXPECT_EQ(Paste.CanPasteHTML(), Case.Reader);
    ASSERT_TRUE(Paste.Paste());
    EXPECT_EQ(P.Dump(), Case.After);
    EXPECT_EQ(Blocks.size(), Case.BlocksRead);
    P.Undo();
    P.Doc.ClearUndoLists();
    P.Caret(0, 7);
    InstallReader();
  }
}

// HTML alone on the clipboard can be pasted only with a reader.
TEST_F(HTMLReaderTest, HTMLAloneIsPastableOnlyWithAReader) {
  auto* Mime = new QMimeData;
  Mime->setData("text/html", "<b>only</b>");
  QGuiApplication::clipboard()->setMimeData(Mime);
  EXPECT_TRUE(Paste.CanPaste());
  EXPECT_TRUE(Paste.Paste());
  EXPECT_EQ(P.Dump(), "Hello onlyworld");
  mvx::SetHTMLFragmentReader(nullptr);
  EXPECT_FALSE(Paste.CanPaste());
  EXPECT_FALSE(Paste.Paste());
}

// A drop of "text/html" is taken as rich text, as RTF is, and only while a reader is installed;
// the reader is given the page as the other program dropped it.
TEST_F(HTMLReaderTest, DropsOfHTML) {
  const struct {
    const char* Name;
    TMVDragDropFormats Formats;
    bool Reader;
    bool Accepted;
    const char* After;
  } Cases[] = {
      {"every format", mvx::AllDragDropFormats(), true, true, "alpha |dropped |beta"},
      {"rich text only", TMVDragDropFormats{mvddRTF}, true, true, "alpha |dropped |beta"},
      {"text only: the text", TMVDragDropFormats{mvddUnicodeText}, true, false,
       "alpha |plain |beta"},
      {"no reader: the text", mvx::AllDragDropFormats(), false, false, "alpha |plain |beta"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TEditDoc D;
    D.Add("alpha beta");
    D.Format();
    TMVEditorDragDrop Target{D.Doc};
    Target.AcceptDragDropFormats = Case.Formats;
    if (!Case.Reader)
      mvx::SetHTMLFragmentReader(nullptr);
    Blocks.clear();
    EXPECT_EQ(Target.AcceptsMimeFormat("text/html"), Case.Accepted);
    TMemoryDragData Control;
    Control.SetData("text/html", "<html><body><b>dropped </b></body></html>");
    Control.SetData("text/plain;charset=utf-8", "plain ");
    const TMVMimeDragData Data(Control);
    EXPECT_EQ(Target.DropAt(Data, false, {0, 7}, DRAG_EFFECT_COPY), DRAG_EFFECT_COPY);
    EXPECT_EQ(D.Dump(), Case.After);
    EXPECT_EQ(Blocks, Case.Accepted
                          ? std::vector<std::string>{"<html><body><b>dropped </b></body></html>"}
                          : std::vector<std::string>{});
    InstallReader();
  }
}

}  // namespace
}  // namespace mvx::cliptest
