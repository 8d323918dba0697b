// The viewer's own document operations that work on its document: adding text in its encoding,
// a representative few item queries with their errors, the selection in item positions and as
// UTF-16, and the background picture; and the plain-text save asking the export events.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ViewerTestSupport.h"
#include "engine/model/ControlItem.h"
#include "engine/model/MarrowViewError.h"
#include "engine/model/TextItem.h"
#include "platform/Stream.h"
#include "platform/pictures/Bitmap.h"
#include "tests/support/TestControl.h"

namespace {

using namespace mvx::viewertest;

constexpr int32_t UnicodeStyle = 2;

// Adds text styles until index 2 exists. The test is <= because an index needs one style more than
// its value: with two styles one is added, with three or more none.
void PrepareWithUnicodeStyle(TMVStyle& Sheet) {
  PrepareSheet(Sheet);
  while (Sheet.TextStyles().Count() <= UnicodeStyle)
    Sheet.TextStyles().Add();
  Sheet.TextStyles().Items(UnicodeStyle)->SetFontName("MVX Fixed Test");
  Sheet.TextStyles().Items(UnicodeStyle)->SetUnicode(true);
}

// Passes the preparation to the base, so the sheet has its Unicode style before a test adds text.
struct ViewerForwardersFixture : testing::Test, mvx::test::THeadlessViewer {
  ViewerForwardersFixture() : THeadlessViewer(PrepareWithUnicodeStyle) {}
};

// No quotes around a string tag here: the string 4 and the number 4 read the same, so this text
// does not tell which kind was stored.
std::string TagText(const TMVTag& Tag) {
  if (const auto* Text = std::get_if<std::string>(&Tag))
    return *Text;
  return std::to_string(std::get<int32_t>(Tag));
}

// Each way of adding text: what is stored, in which style, paragraph and with which tag.
TEST_F(ViewerForwardersFixture, AddedTextIsStoredInItsStylesEncoding) {
  // The rows run in order on one document and each appends to its end. Whether a row starts a
  // paragraph therefore depends on the rows before it: paragraph style 0 starts one, while
  // AddTextToLine and paragraph -1 continue the line.
  const struct {
    const char* Name;
    std::function<void()> Add;
    // A std::string with an explicit length, because the UTF-16 bytes contain zeros that would cut
    // a plain C string short. Three characters are stored as six bytes, low byte first: E9 00, 74
    // 00, E9 00.
    std::string Stored;
    int32_t StyleNo;
    bool StartsParagraph;
    std::string Tag;
  } Cases[] = {
      {"AddTextItem", [&] { View.AddTextItem("one", 0, 0, int32_t(4)); }, "one", 0, true, "4"},
      {"AddTextToLine", [&] { View.AddTextToLine("two", 1, int32_t(5)); }, "two", 1, false, "5"},
      // Single-byte text in a Unicode style becomes UTF-16 (the code page's 0xE9 is U+00E9).
      {"AddTextLineA Unicode", [&] { View.AddTextLineA("\xE9t\xE9", UnicodeStyle, 0, int32_t(6)); },
       std::string("\xE9\0t\0\xE9\0", 6), UnicodeStyle, true, "6"},
      {"AddTextLineA", [&] { View.AddTextLineA("plain", 0, -1, int32_t(0)); }, "plain", 0, false, "0"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    C.Add();
    const int32_t Last = View.GetItemCount() - 1;
    EXPECT_EQ(View.GetItemText(Last), C.Stored);
    EXPECT_EQ(View.GetItemStyle(Last), C.StyleNo);
    EXPECT_EQ(View.IsParaStart(Last), C.StartsParagraph);
    EXPECT_EQ(TagText(View.GetItemTag(Last)), C.Tag);
  }
  // Without new paragraphs every addition continues the last one.
  View.SetAllowNewParagraphs(false);
  // The same style and paragraph arguments as in the first row, which did start a paragraph.
  View.AddTextItem("three", 0, 0, int32_t(0));
  EXPECT_FALSE(View.IsParaStart(View.GetItemCount() - 1));
}

TEST_F(ViewerForwardersFixture, ItemQueriesAnswerForTextAndOtherItems) {
  View.AddTextNoTag("Hello", 0, 0);
  View.AddItem("", std::make_unique<TMVBreakItemInfo>(&View.MVData(), 3, 1, clRed));
  View.AddTextNoTag("World", 0, 0);
  // Offsets in text count from 1, so the five letters of "Hello" run from 1 before the first to 6
  // after the last. An item that is not text has just 0 before it and 1 after it.
  const struct {
    int32_t ItemNo;
    int32_t StyleNo, OffsBefore, OffsAfter;
    bool FromNewLine;
  } Cases[] = {
      {0, 0, 1, 6, true},
      {1, mvsBreak, 0, 1, true},
      {2, 0, 1, 6, true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.ItemNo);
    EXPECT_EQ(View.GetItemStyle(C.ItemNo), C.StyleNo);
    EXPECT_EQ(View.GetOffsBeforeItem(C.ItemNo), C.OffsBefore);
    EXPECT_EQ(View.GetOffsAfterItem(C.ItemNo), C.OffsAfter);
    EXPECT_EQ(View.IsFromNewLine(C.ItemNo), C.FromNewLine);
  }
  // The starting values differ from those of the break, so the checks below fail if GetBreakInfo
  // leaves one unset.
  uint8_t Width = 0, Style = 0;
  TColor Color = clNone;
  TMVTag Tag = int32_t(0);
  View.GetBreakInfo(1, Width, Style, Color, Tag);
  EXPECT_EQ(Width, 3);
  EXPECT_EQ(Style, 1);
  EXPECT_EQ(Color, clRed);

  // Errors: another item's kind, an index outside the document, no checkpoint.
  const struct {
    const char* Name;
    // Kept as a function so that the call happens inside the try below and not while the table is
    // built. With three items the valid indexes are 0 to 2, so 3 and -1 lie just outside.
    std::function<void()> Ask;
    const char* Message;
  } Errors[] = {
      {"GetBreakInfo of text", [&] { View.GetBreakInfo(0, Width, Style, Color, Tag); }, mvx::SMVWrongItemClass},
      {"GetItemText past the end", [&] { View.GetItemText(3); }, mvx::SMVItemIndexOutOfBounds},
      {"GetOffsBeforeItem before the start", [&] { View.GetOffsBeforeItem(-1); }, mvx::SMVItemIndexOutOfBounds},
      {"GetCheckpointInfo of none",
       [&] {
         std::string Name;
         bool Raise = false;
         View.GetCheckpointInfo(nullptr, Tag, Name, Raise);
       },
       mvx::SMVParameterNil},
      {"GetCheckpointNo of none", [&] { View.GetCheckpointNo(nullptr); }, mvx::SMVParameterNil},
  };
  for (const auto& E : Errors) {
    SCOPED_TRACE(E.Name);
    // Caught by hand because the message matters as well as the type. If Ask returns normally, the
    // line after it reports the failure.
    try {
      E.Ask();
      ADD_FAILURE() << "no exception";
    } catch (const EMarrowViewError& Error) {
      EXPECT_EQ(Error.Message(), E.Message);
    }
  }
}

TEST_F(ViewerForwardersFixture, CheckpointsAreNumberedInDocumentOrder) {
  View.AddTextNoTag("a", 0, 0);
  View.AddTextNoTag("b", 0, 0);
  // The later item gets its checkpoint first. Numbers given in order of creation would be the
  // reverse of those expected below.
  View.MVData().AddCheckpointToItem(1, int32_t(9), "second", true);
  View.MVData().AddCheckpointToItem(0, int32_t(8), "first", false);
  EXPECT_EQ(View.GetCheckpointNo(View.GetItemCheckpoint(0)), 0);
  EXPECT_EQ(View.GetCheckpointNo(View.GetItemCheckpoint(1)), 1);
  TMVTag Tag = int32_t(0);
  std::string Name;
  bool Raise = false;
  View.GetCheckpointInfo(View.GetItemCheckpoint(1), Tag, Name, Raise);
  EXPECT_EQ(Name, "second");
  EXPECT_EQ(TagText(Tag), "9");
  EXPECT_TRUE(Raise);
}

TEST_F(ViewerForwardersFixture, TheSelectionIsSetAndReadInItemPositions) {
  View.AddTextNoTag("Hello there", 0, 0);
  View.AddTextLineA("\xE9t\xE9 world", UnicodeStyle, 0, int32_t(0));
  View.Format();
  // Offset 7 lies before the t of "there", as "Hello" and the space take 1 to 6. Offset 4 in the
  // second item lies after three characters; it counts characters, although each takes two bytes
  // in this style.
  View.SetSelectionBounds(0, 7, 1, 4);
  int32_t StartNo = -1, StartOffs = -1, EndNo = -1, EndOffs = -1;
  View.GetSelectionBounds(StartNo, StartOffs, EndNo, EndOffs, true);
  EXPECT_EQ(std::vector<int32_t>({StartNo, StartOffs, EndNo, EndOffs}), std::vector<int32_t>({0, 7, 1, 4}));
  // Both items come back as one UTF-16 string, whatever their own encoding, with a carriage return
  // and line feed where the paragraph ends.
  EXPECT_EQ(View.GetSelTextW(), u"there\r\n\u00E9t\u00E9");
  // Backwards: normalised only when asked.
  View.SetSelectionBounds(1, 4, 0, 7);
  View.GetSelectionBounds(StartNo, StartOffs, EndNo, EndOffs, false);
  EXPECT_EQ(std::vector<int32_t>({StartNo, StartOffs, EndNo, EndOffs}), std::vector<int32_t>({1, 4, 0, 7}));

  // The word under a point: "Hello" starts the first line.
  View.SelectWordAt(View.LeftMargin() + 10, View.TopMargin() + 2);
  EXPECT_EQ(View.GetSelText(), "Hello");
  TMVOptions Options = View.Options();
  Options.Exclude(mvoAllowSelection);
  View.SetOptions(Options);
  // Removes the word selected above. Otherwise SelectionExists could be true from that selection
  // and say nothing about the call that follows.
  View.Deselect();
  View.SelectWordAt(View.LeftMargin() + 10, View.TopMargin() + 2);
  EXPECT_FALSE(View.SelectionExists());
}

TEST_F(ViewerForwardersFixture, TheBackgroundBitmapIsACopy) {
  TBitmap Picture(8, 6);
  View.SetBackgroundStyle(bsTiled);
  View.SetBackgroundBitmap(&Picture);
  ASSERT_NE(View.BackgroundBitmap(), nullptr);
  // The viewer holds its own bitmap, equal in size but at another address, so the caller's picture
  // need not outlive the call.
  EXPECT_NE(View.BackgroundBitmap(), &Picture);
  EXPECT_EQ(View.BackgroundBitmap()->Width(), 8);
  EXPECT_EQ(View.BackgroundBitmap()->Height(), 6);
  EXPECT_TRUE(View.Background().HasImage());
  View.SetBackgroundBitmap(nullptr);
  // Setting null empties the viewer's bitmap but does not remove it. The pointer stays valid with
  // a width of 0, so HasImage, not a null check, tells whether there is a picture.
  ASSERT_NE(View.BackgroundBitmap(), nullptr);
  EXPECT_EQ(View.BackgroundBitmap()->Width(), 0);
  EXPECT_FALSE(View.Background().HasImage());
}

// Plain text: a control is what OnSaveComponentToFile gives for it, and OnSaveItemToFile, when
// it takes an item, wins over that.
TEST_F(ViewerForwardersFixture, PlainTextAsksTheExportEvents) {
  View.AddTextNoTag("Before ", 0, 0);
  auto Control = std::make_unique<TMVControlItemInfo>(&View.MVData(), std::make_unique<mvx::test::TTestControl>(20, 10),
                                                      mvvaBaseline);
  // Has to be set before the item is moved into the viewer, as Control is null afterwards.
  Control->ParaNo = -1;  // on the line of the text
  View.AddItem("button", std::move(Control));
  std::vector<std::string> Asked;
  View.OnSaveComponentToFile = [&](TCustomMarrowView&, const std::string& Path, IMVControl&, TMVSaveFormat Format,
                                   std::string& Text) {
    Asked.push_back(Path + " " + std::to_string(Format));
    Text = "[button]";
  };
  // Each call saves into a new stream, so results do not add up. The string is built from the
  // stream's size because its bytes are not ended by a zero.
  const auto Saved = [&] {
    TMemoryStream Stream;
    EXPECT_TRUE(View.SaveTextToStream("/docs/", Stream, 80, false, false));
    return std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
  };
  EXPECT_EQ(Saved(), "Before [button]");
  // Only one entry: the text item does not ask this event. The path is the one given to
  // SaveTextToStream.
  EXPECT_EQ(Asked, std::vector<std::string>{"/docs/ 0"});

  View.OnSaveItemToFile = [](TCustomMarrowView&, const std::string&, TCustomMVData&, int32_t ItemNo,
                             TMVSaveFormat, bool, std::string& Text, bool& DoDefault) {
    // Item 1 is the control. For the text, item 0, the handler leaves DoDefault alone, so "Before
    // " is still written the usual way.
    if (ItemNo == 1) {
      Text = "<item>";
      DoDefault = false;
    }
  };
  Asked.clear();
  EXPECT_EQ(Saved(), "Before <item>");
  // Once the item event has taken the control, the component event is not asked at all.
  EXPECT_TRUE(Asked.empty());

  View.OnSaveItemToFile = nullptr;
  View.OnSaveComponentToFile = nullptr;
  // With neither handler the control adds nothing, not even a placeholder; the final space belongs
  // to the text.
  EXPECT_EQ(Saved(), "Before ");
}

}  // namespace
