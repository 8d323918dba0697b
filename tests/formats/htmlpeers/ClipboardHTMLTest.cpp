// HTML through the desktop clipboard (Qt, offscreen): the raw "text/html" other programs place
// reads as the "HTML Format" block, wrapped around its fragment, and pastes into an editor
// through the importer; a block placed by us reaches other programs without its header.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <string>

#include "engine/edit/EditMVData.h"
#include "engine/model/ClipboardFormats.h"
#include "engine/model/FontInfo.h"
#include "formats/Startup.h"
#include "platform/CodePage.h"
#include "platform/graphics/Clipboard.h"
#include "tests/support/EditorFixture.h"

namespace mvx::test {
namespace {

// The desktop clipboard installed for a test, emptied before and after.
class TInstalledDesktopClipboard {
public:
  // Clipboard is declared before FPrevious, so it is fully constructed when its address goes to
  // InstallClipboard. Swapping the two members would install an object whose constructor has not
  // run yet.
  TInstalledDesktopClipboard()
      : Clipboard(
            [](uint32_t Format) { return TClipboardFormatRegistry::Instance().NameOf(Format); }),
        FPrevious(mvx::InstallClipboard(&Clipboard)) {
    QGuiApplication::clipboard()->clear();
  }
  // The previous clipboard goes back in before the members are destroyed, so the installed pointer
  // does not outlive the object it points to.
  ~TInstalledDesktopClipboard() {
    mvx::InstallClipboard(FPrevious);
    QGuiApplication::clipboard()->clear();
  }
  TQtClipboard Clipboard;

private:
  // What InstallClipboard returned for the clipboard that was in place before; the destructor
  // hands it back.
  TClipboard* FPrevious;
};

void PlaceHTML(const std::string& Bytes) {
  auto* Mime = new QMimeData;
  Mime->setData("text/html", QByteArray(Bytes.data(), qsizetype(Bytes.size())));
  QGuiApplication::clipboard()->setMimeData(Mime);  // the clipboard owns it
}

// Gives a byte-order mark and then two bytes for each code unit. For U+20AC the little-endian
// result is FF FE AC 20 and the big-endian one FE FF 20 AC.
std::string Utf16(const std::u16string& Text, bool BigEndian) {
  std::string Bytes = BigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t Unit : Text) {
    const char High = char(Unit >> 8), Low = char(Unit & 0xFF);
    // The braces make a string of these two characters; parentheses would pick the constructor
    // taking a count and a fill character. A zero byte, as in the high half of an ASCII letter, is
    // kept.
    Bytes += BigEndian ? std::string{High, Low} : std::string{Low, High};
  }
  return Bytes;
}

// The number after Key in a block's header.
long Offset(const std::string& Block, const std::string& Key) {
  // The header comes before the page, so the first match is the header's key. An absent key gives
  // -2, which cannot be confused with the -1 a header may hold. The number is read as decimal
  // despite leading zeros and stops at the line end.
  const size_t At = Block.find(Key);
  return At == std::string::npos ? -2 : std::stol(Block.substr(At + Key.size()));
}

// The cases fix which fragment is chosen: the text between both markers, otherwise the inside of
// the body element, otherwise the whole page. One marker alone does not count, so that page falls
// back to its body.
TEST(ClipboardHTML, APageReadsAsABlockAroundItsFragment) {
  const struct {
    const char* Name;
    std::string Page;
    std::string Html;      // the page as UTF-8: the block's context
    std::string Fragment;  // what its offsets mark
  } Cases[] = {
      {"markers", "<html><body>a<!--StartFragment--><b>x</b><!--EndFragment-->b</body></html>",
       "<html><body>a<!--StartFragment--><b>x</b><!--EndFragment-->b</body></html>", "<b>x</b>"},
      {"markers in another case", "<!--startfragment-->x<!--ENDFRAGMENT-->",
       "<!--startfragment-->x<!--ENDFRAGMENT-->", "x"},
      {"an end marker only: the body", "<body class=\"c\">y<!--EndFragment--></BODY>",
       "<body class=\"c\">y<!--EndFragment--></BODY>", "y<!--EndFragment-->"},
      {"the body", "<html><head><style>p{}</style></head><BODY>\n<p>z</p>\n</body></html>",
       "<html><head><style>p{}</style></head><BODY>\n<p>z</p>\n</body></html>", "\n<p>z</p>\n"},
      {"a body never closed", "<body>open", "<body>open", "open"},
      {"an element named like body is not it", "<bodyx>w</bodyx>", "<bodyx>w</bodyx>",
       "<bodyx>w</bodyx>"},
      {"no body: the whole", "<b>whole</b>", "<b>whole</b>", "<b>whole</b>"},
      {"UTF-8 byte-order mark dropped", "\xEF\xBB\xBF<i>\xC3\xA9</i>", "<i>\xC3\xA9</i>",
       "<i>\xC3\xA9</i>"},
      {"UTF-16 little-endian", Utf16(u"<b>\u00e9\u20ac</b>", false), "<b>\xC3\xA9\xE2\x82\xAC</b>",
       "<b>\xC3\xA9\xE2\x82\xAC</b>"},
      {"UTF-16 big-endian", Utf16(u"<body>\u0416</body>", true), "<body>\xD0\x96</body>",
       "\xD0\x96"},
      {"empty", "", "", ""},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string Block = mvx::CFHTMLFromPage(Case.Page);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    ASSERT_EQ(Block.rfind("Version:0.9\r\n", 0), 0u) << Block;
    const long StartHTML = Offset(Block, "StartHTML:"), EndHTML = Offset(Block, "EndHTML:");
    const long StartFragment = Offset(Block, "StartFragment:"),
               EndFragment = Offset(Block, "EndFragment:");
    // The page runs to the end of the block, which lets the next check take everything from
    // StartHTML on. For the empty page both offsets equal the block's size, and substr at that
    // position gives an empty string instead of throwing.
    ASSERT_EQ(EndHTML, long(Block.size()));
    EXPECT_EQ(Block.substr(size_t(StartHTML)), Case.Html);
    EXPECT_EQ(Block.substr(size_t(StartFragment), size_t(EndFragment - StartFragment)),
              Case.Fragment);
    // The way back returns the whole page, not only the fragment.
    EXPECT_EQ(mvx::PageOfCFHTML(Block), Case.Html);
  }
  // A block stays as it is.
  const std::string Block = mvx::CFHTMLFromPage("<b>b</b>");
  EXPECT_EQ(mvx::CFHTMLFromPage(Block), Block);
}

TEST(ClipboardHTML, ABlockGoesToOtherProgramsWithoutItsHeader) {
  const std::string Html = "<html><body><!--StartFragment-->f<!--EndFragment--></body></html>";
  const std::string Good = mvx::CFHTMLFromPage(Html);
  // The version line takes 13 bytes. In the case with -1 the other four lines take 14, 12, 26 and
  // 24, so the HTML starts at 89, "frag" at 92 after "<p>", and ends at 96: the two fragment
  // offsets written there.
  auto Header = [](const std::string& Values) { return "Version:0.9\r\n" + Values; };
  const struct {
    const char* Name;
    std::string Block;
    std::string Placed;  // what text/html holds
  } Cases[] = {
      {"our block", Good, Html},
      {"-1 stands for the fragment's bounds",
       Header(
           "StartHTML:-1\r\nEndHTML:-1\r\nStartFragment:0000000092\r\nEndFragment:0000000096\r\n") +
           "<p>frag</p>",
       "frag"},
      {"bounds out of order: as it is",
       Header("StartHTML:90\r\nEndHTML:80\r\nStartFragment:85\r\nEndFragment:86\r\n") + "<p>x</p>",
       Header("StartHTML:90\r\nEndHTML:80\r\nStartFragment:85\r\nEndFragment:86\r\n") + "<p>x</p>"},
      {"past the end: as it is",
       Header("StartHTML:1\r\nEndHTML:999\r\nStartFragment:2\r\nEndFragment:3\r\n"),
       Header("StartHTML:1\r\nEndHTML:999\r\nStartFragment:2\r\nEndFragment:3\r\n")},
      {"a key missing: as it is", Header("StartHTML:1\r\nEndHTML:2\r\nStartFragment:1\r\n"),
       Header("StartHTML:1\r\nEndHTML:2\r\nStartFragment:1\r\n")},
      {"raw HTML: as it is", "<i>raw</i>", "<i>raw</i>"},
  };
  TInstalledDesktopClipboard Desktop;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    ASSERT_TRUE(Desktop.Clipboard.SetBlock(ClipboardFormatHTML(), Case.Block));
    // Fetched again for each case, because the pointer belongs to the clipboard and may not
    // survive a change of its contents.
    const QMimeData* Data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(Data, nullptr);
    EXPECT_EQ(Data->data("text/html").toStdString(), Case.Placed);
  }
  // Read back, our block is the same page with the same fragment.
  ASSERT_TRUE(Desktop.Clipboard.SetBlock(ClipboardFormatHTML(), Good));
  // The placed text/html has no header, so equality here means the header comes back byte for
  // byte, offsets included.
  EXPECT_EQ(Desktop.Clipboard.GetBlock(ClipboardFormatHTML()), Good);
}

// Another program's HTML pasted into an editor: the fragment only, with its formatting; what the
// importer cannot read leaves the paste to the plain text beside it.
TEST(ClipboardHTML, AnotherProgramsHTMLPastesIntoTheEditor) {
  mvx::RegisterEngineAndFormats();
  const struct {
    const char* Name;
    std::string Html;
    const char* Text;  // the editor's text after the paste before "end"
    const char* BoldWord;
  } Cases[] = {
      {"a browser's fragment",
       "<html><body>outside<!--StartFragment-->inside "
       "<b>bold</b><!--EndFragment-->after</body></html>",
       "start inside bold", "bold"},
      {"a page's body",
       "<meta charset=\"utf-8\"><title>t</title><body><p>caf\xC3\xA9 <b>strong</b></p></body>",
       "start caf\xC3\xA9 strong", "strong"},
      {"UTF-16 with a byte-order mark", Utf16(u"<body><b>wide</b> \u20ac</body>", false),
       "start wide \xE2\x82\xAC", "wide"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Declared before the editor's fixture and so destroyed after it: the editor goes away while
    // this clipboard is still installed.
    TInstalledDesktopClipboard Desktop;
    TEditorFixture Fixture;
    Fixture.SetParagraphs({"start end"});
    // "start " has six characters, so 7, counted from 1, is the place before "end" where the
    // expected texts have the pasted words.
    Fixture.Select(0, 7, 0);
    auto* Mime = new QMimeData;
    Mime->setData("text/html", QByteArray(Case.Html.data(), qsizetype(Case.Html.size())));
    // Both formats sit in one QMimeData, since a second setMimeData would replace the first. The
    // text is there to show that the HTML is preferred.
    Mime->setText("plain text");
    QGuiApplication::clipboard()->setMimeData(Mime);
    ASSERT_TRUE(Fixture.Editor.CanPaste());
    Fixture.Editor.Paste();
    const TMVEditMVData& Data = Fixture.Editor.EditData();
    std::string Text, Bold;
    for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
      // A negative StyleNo marks an item that is not text, and it could not index TextStyles
      // below.
      if (Data.GetItem(I)->StyleNo < 0)
        continue;
      // 65001 is the UTF-8 code page, matching the byte escapes in the expected texts.
      const std::string Item = WideToAnsi(65001, Data.GetItemTextW(I));
      Text += Item;
      if (Fixture.Sheet.TextStyles().Items(Data.GetItem(I)->StyleNo)->Style().Contains(fsBold))
        Bold += Item;
    }
    const std::string Expected = std::string(Case.Text);
    // Only the beginning is compared, so what stands between the pasted words and "end" is left
    // open. Text from before the start marker would show up here, right after "start ".
    EXPECT_EQ(Text.substr(0, Expected.size()), Expected) << Text;
    EXPECT_NE(Text.find("end"), std::string::npos) << Text;
    EXPECT_EQ(Text.find("plain text"), std::string::npos) << Text;
    EXPECT_NE(Bold.find(Case.BoldWord), std::string::npos) << Bold;
    // The pasted bold must not spread to the text that was already in the editor.
    EXPECT_EQ(Bold.find("start"), std::string::npos) << Bold;
  }
}

// A block whose header does not read imports nothing: the paste takes the text.
TEST(ClipboardHTML, ABadHeaderLeavesThePasteToTheText) {
  mvx::RegisterEngineAndFormats();
  TInstalledDesktopClipboard Desktop;
  TEditorFixture Fixture;
  Fixture.SetParagraphs({"x"});
  auto* Mime = new QMimeData;
  // The data begins like a block, but its HTML bounds run backwards, from 50 to 10, and it has no
  // fragment keys.
  Mime->setData("text/html", "Version:0.9\r\nStartHTML:50\r\nEndHTML:10\r\n<b>never</b>");
  Mime->setText("instead");
  QGuiApplication::clipboard()->setMimeData(Mime);
  Fixture.Editor.Paste();
  // The text lands before "x" and adds no paragraph of its own; "never" from the HTML must not
  // appear.
  EXPECT_EQ(Fixture.Text(), "insteadx\n");
}

}  // namespace
}  // namespace mvx::test
