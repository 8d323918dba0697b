// Copying the selection to the clipboard: the bytes of each format, the order in which the
// clipboard is opened, emptied, filled and closed, the error paths, and the same bytes through
// the desktop clipboard (Qt, offscreen) and the in-memory one.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <string>
#include <vector>

#include "SearchTestSupport.h"
#include "engine/layout/ClipboardCopy.h"
#include "engine/model/ClipboardFormats.h"
#include "engine/model/MarrowViewError.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/PictureItem.h"
#include "engine/model/TextPrimitives.h"
#include "platform/Stream.h"
#include "platform/graphics/Clipboard.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/PNGObject.h"

namespace mvx::searchtest {
namespace {

std::string Utf16(const std::u16string& Text) {
  return mvx::WideToItemBytes(Text);
}

// Spells the event that placing a block of this format is expected to leave in the memory
// clipboard's log.
std::string Set(uint32_t Format) {
  return "set " + std::to_string(Format);
}

// Installs Clipboard for one test and puts the previous one back.
class TInstalledClipboard {
public:
  // The caller keeps ownership of Clipboard, which must outlive this object. Guards may be nested
  // as long as they end in reverse order, since each one restores what it found.
  explicit TInstalledClipboard(TClipboard& Clipboard)
      : FPrevious(mvx::InstallClipboard(&Clipboard)) {}
  ~TInstalledClipboard() { mvx::InstallClipboard(FPrevious); }

private:
  TClipboard* FPrevious;
};

// "Hello world" | "Zweite", with "world" to "Zwe" selected.
class ClipboardCopyTest : public ::testing::Test {
protected:
  void SetUp() override {
    P.Add("Hello world");
    P.Add("Zweite");
    P.Format();
    // The arguments are start item, end item, start offset, end offset. Text offsets count from 1
    // and stand before a character: 7 is before the "w" of "world", 4 is just after "Zwe".
    P.Doc.SetSelectionBounds(0, 1, 7, 4);
  }
  // Replaces the document's options before copying, so nothing carries over from an earlier call
  // in the same test.
  bool Copy(TMVOptions Options) {
    P.Doc.SetOptions(Options);
    return P.Doc.CopyToClipboard(clNone, nullptr);
  }
  TSearchDocument P;
  TMemoryClipboard Clipboard;
  // Must come after Clipboard: members are destroyed in reverse, so the previous clipboard is back
  // in place before this one goes away.
  TInstalledClipboard Installed{Clipboard};
  // Fixes the wide-call setting for every test here; a test that needs the other case sets its own
  // guard inside its scope.
  TScopedWideApi WideCalls{true};
};

TEST_F(ClipboardCopyTest, NativeBlockIsItsLengthThenTheSelectionInTheNativeFormat) {
  ASSERT_TRUE(Copy({mvoAutoCopyMVF}));
  const std::string Block = Clipboard.GetBlock(ClipboardFormatNative());
  ASSERT_GE(Block.size(), 4u);
  // The prefix is read byte by byte, lowest first, so the check does not depend on the machine's
  // byte order. Bytes 5, 1, 0, 0 would give 5 + 256 = 261.
  const uint32_t Length = uint8_t(Block[0]) | uint32_t(uint8_t(Block[1])) << 8 |
                          uint32_t(uint8_t(Block[2])) << 16 | uint32_t(uint8_t(Block[3])) << 24;
  // The length counts only what follows the four prefix bytes, and nothing may trail the body.
  EXPECT_EQ(Length, Block.size() - 4);

  TSearchDocument Pasted;
  TMemoryStream Body;
  Body.WriteBuffer(Block.data() + 4, int64_t(Length));
  // Writing leaves the stream at its end, so it is rewound before loading.
  Body.SetPosition(0);
  TColor Color = clNone;
  ASSERT_TRUE(mvx::LoadMVFFromStream(Pasted.Doc, Body, Color, nullptr, nullptr));
  ASSERT_EQ(Pasted.Doc.GetItemCount(), 2);
  EXPECT_EQ(Pasted.Doc.GetItemTextA(0), "world");
  EXPECT_EQ(Pasted.Doc.GetItemTextA(1), "Zwe");
  // The paragraph break inside the selection has to survive the round trip, not just the two
  // pieces of text.
  EXPECT_TRUE(Pasted.Doc.StartsParagraphAt(1));
}

TEST_F(ClipboardCopyTest, EmptySelectionStillGivesALengthPrefix) {
  TSearchDocument Q;
  Q.Add("");
  Q.Format();
  // Start and end are both offset 1 of an empty item, so no character is selected.
  Q.Doc.SetSelectionBounds(0, 0, 1, 1);
  Q.Doc.CopyMVF(clNone, nullptr);
  const std::string Block = Clipboard.GetBlock(ClipboardFormatNative());
  ASSERT_GE(Block.size(), 4u);
  // Two prefix bytes are enough here because the block is far shorter than 65536 bytes.
  EXPECT_EQ(uint32_t(uint8_t(Block[0]) | uint8_t(Block[1]) << 8), Block.size() - 4);
}

TEST_F(ClipboardCopyTest, TextFormatsCarryTheirTerminators) {
  struct TCase {
    bool WideCalls;
    TMVOptions Options;
    std::vector<uint32_t> Formats;
  };
  const TCase Cases[] = {
      // Where the wide calls exist, UTF-16 text alone stands for both.
      {true, {mvoAutoCopyText, mvoAutoCopyUnicodeText}, {CF_UNICODETEXT}},
      {false, {mvoAutoCopyText, mvoAutoCopyUnicodeText}, {CF_TEXT, CF_UNICODETEXT}},
      {true, {mvoAutoCopyText}, {CF_TEXT}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.WideCalls ? "wide calls" : "no wide calls");
    TScopedWideApi Wide(Case.WideCalls);
    // Drops the blocks of the previous case, so the list below holds only what this copy placed.
    Clipboard.Formats.clear();
    ASSERT_TRUE(Copy(Case.Options));
    std::vector<uint32_t> Formats;
    for (const auto& Entry : Clipboard.Formats)
      Formats.push_back(Entry.first);
    EXPECT_EQ(Formats, Case.Formats);
    // The explicit length of 11 keeps the closing zero in the comparison: 5 for "world", 2 for the
    // line break, 3 for "Zwe" and 1 for the terminator. The UTF-16 text ends in a two-byte zero
    // instead.
    if (Clipboard.HasFormat(CF_TEXT))
      EXPECT_EQ(Clipboard.GetBlock(CF_TEXT), std::string("world\r\nZwe\0", 11));
    if (Clipboard.HasFormat(CF_UNICODETEXT))
      EXPECT_EQ(Clipboard.GetBlock(CF_UNICODETEXT), Utf16(u"world\r\nZwe") + std::string(2, '\0'));
  }
}

// Opened before it is emptied, OnCopy with the clipboard open, then the formats in their order.
TEST_F(ClipboardCopyTest, OpensThenEmptiesAndClosesOnce) {
  // Stands for older contents; it must be gone after the copy, which shows that the clipboard was
  // really emptied.
  Clipboard.Formats[CF_BITMAP] = "left by another program";
  bool OpenInHandler = false;
  P.Doc.OnCopy = [&](TCustomMVFormattedData&) {
    // The handler only records the state, and the check follows after the copy. The block it
    // places must outlast the copy, so emptying has to come before the handler.
    OpenInHandler = Clipboard.IsOpen();
    Clipboard.SetBlock(ClipboardFormatHTML(), "<b>world</b>");
  };
  TScopedWideApi NoWideCalls(false);
  ASSERT_TRUE(Copy({mvoAutoCopyText, mvoAutoCopyUnicodeText, mvoAutoCopyMVF}));
  EXPECT_TRUE(OpenInHandler);
  EXPECT_FALSE(Clipboard.IsOpen());
  // Comparing the whole log also rules out a second open or close between the formats.
  EXPECT_EQ(Clipboard.Events, (std::vector<std::string>{"open", "clear", Set(ClipboardFormatHTML()),
                                                        Set(ClipboardFormatNative()), Set(CF_TEXT),
                                                        Set(CF_UNICODETEXT), "close"}));
  EXPECT_FALSE(Clipboard.HasFormat(CF_BITMAP));
}

TEST_F(ClipboardCopyTest, WithoutSelectionTheClipboardIsNotTouched) {
  P.Doc.Deselect(nullptr, false);
  // The result does not say that something was placed: with nothing selected it is true as soon as
  // an option or an OnCopy handler asks for a copy, and false when neither does.
  EXPECT_TRUE(Copy({mvoAutoCopyText}));
  EXPECT_FALSE(Copy({}));
  P.Doc.OnCopy = [](TCustomMVFormattedData&) {};
  EXPECT_TRUE(Copy({}));
  P.Doc.SetSelectionBounds(0, 0, 3, 3);  // empty
  EXPECT_TRUE(Copy({mvoAutoCopyText}));
  EXPECT_EQ(P.Doc.SelStartDrawNo, -1);  // and dropped
  // No event at all means that the clipboard was not even opened, so its contents stay as they
  // were.
  EXPECT_TRUE(Clipboard.Events.empty());
}

// A block that cannot be had stops the copy; what was placed stays and the clipboard is closed.
TEST_F(ClipboardCopyTest, NoMemoryLeavesTheClipboardClosed) {
  TScopedWideApi NoWideCalls(false);
  // The single-byte text needs exactly 11 bytes with its zero, while the UTF-16 text needs 22.
  // Text is placed first, so the copy fails at the second format.
  Clipboard.MemoryLimit = 11;  // the single-byte text fits, the UTF-16 text does not
  try {
    Copy({mvoAutoCopyText, mvoAutoCopyUnicodeText});
    FAIL() << "no error";
  } catch (const EMarrowViewError& E) {
    EXPECT_EQ(E.Message(), "No memory");
  }
  EXPECT_FALSE(Clipboard.IsOpen());
  EXPECT_EQ(Clipboard.Events.back(), "close");
  EXPECT_TRUE(Clipboard.HasFormat(CF_TEXT));
  EXPECT_FALSE(Clipboard.HasFormat(CF_UNICODETEXT));
}

TEST_F(ClipboardCopyTest, ABusyClipboardIsNotChanged) {
  // The old text differs from the selection, so an overwritten block would show up below.
  Clipboard.Formats[CF_TEXT] = std::string("old\0", 4);
  Clipboard.Busy = true;
  try {
    Copy({mvoAutoCopyText});
    FAIL() << "no error";
  } catch (const EClipboardException& E) {
    EXPECT_EQ(E.Message(), "Cannot open clipboard");
  }
  EXPECT_FALSE(Clipboard.IsOpen());
  EXPECT_EQ(Clipboard.GetBlock(CF_TEXT), std::string("old\0", 4));
}

// Only a selection of exactly one picture adds the picture.
TEST(ClipboardCopy, PictureOnlyForASelectedPictureAlone) {
  TMemoryClipboard Clipboard;
  TInstalledClipboard Installed(Clipboard);
  TSearchDocument P;
  P.Add("ab");
  auto Bitmap = std::make_unique<TBitmap>(3, 2);
  auto Picture = std::make_unique<TMVGraphicItemInfo>(&P.Doc, std::move(Bitmap), mvvaBaseline);
  Picture->ParaNo = -1;
  P.Doc.AddItem("", std::move(Picture));
  P.Add("cd", true);
  P.Format();
  P.Doc.SetOptions({mvoAutoCopyImage});
  struct TCase {
    int32_t StartNo, StartOffs, EndNo, EndOffs;
    bool Picture;
  };
  // A picture spans offsets 0 to 1. In the second case 3 is after the "b" of "ab" and 1 is before
  // the "c" of "cd", so the ends touch the neighbours without taking a character. The last case
  // takes the "b" along and so no longer counts.
  const TCase Cases[] = {
      {1, 0, 1, 1, true},   // the picture whole
      {0, 3, 2, 1, true},   // from the end of the text before to the start of the text after
      {1, 0, 2, 2, false},  // and one character more
      {0, 2, 1, 1, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.StartNo) + ":" + std::to_string(Case.StartOffs) + "-" +
                 std::to_string(Case.EndNo) + ":" + std::to_string(Case.EndOffs));
    Clipboard.Formats.clear();
    // The two item numbers come first here, unlike the order of the fields in TCase.
    P.Doc.SetSelectionBounds(Case.StartNo, Case.EndNo, Case.StartOffs, Case.EndOffs);
    ASSERT_TRUE(P.Doc.CopyToClipboard(clNone, nullptr));
    EXPECT_EQ(Clipboard.HasFormat(CF_BITMAP), Case.Picture);
    // "BM" is the signature at the start of a bitmap file.
    if (Case.Picture)
      EXPECT_EQ(Clipboard.GetBlock(CF_BITMAP).substr(0, 2), "BM");
  }
}

// A picture class the clipboard cannot take is left out; the other formats still go.
TEST(ClipboardCopy, PictureTheClipboardCannotTakeIsLeftOut) {
  TMemoryClipboard Clipboard;
  TInstalledClipboard Installed(Clipboard);
  TSearchDocument P;
  P.Doc.AddItem("", std::make_unique<TMVGraphicItemInfo>(&P.Doc, std::make_unique<TPNGObject>(),
                                                         mvvaBaseline));
  P.Format();
  P.Doc.SetSelectionBounds(0, 0, 0, 1);
  P.Doc.SetOptions({mvoAutoCopyImage, mvoAutoCopyMVF});
  ASSERT_TRUE(P.Doc.CopyToClipboard(clNone, nullptr));
  EXPECT_TRUE(Clipboard.HasFormat(ClipboardFormatNative()));
  // The native block is the single entry, so no picture format was placed, not even an empty one.
  EXPECT_EQ(Clipboard.Formats.size(), 1u);
  EXPECT_FALSE(Clipboard.IsOpen());
}

TEST(ClipboardCopy, ACellBeingEditedCopiesItsOwnSelection) {
  TMemoryClipboard Clipboard;
  TInstalledClipboard Installed(Clipboard);
  TSearchDocument P;
  P.Add("outside");
  P.Format();
  // Selects all of "outside", so a copy taken from the outer document could not be mistaken for
  // the cell's "ins".
  P.Doc.SetSelectionBounds(0, 0, 1, 8);
  std::unique_ptr<TSearchData> Cell = P.NewCell();
  Cell->AddTextNoTag("inside", 0, 0);
  Cell->Format(false);
  Cell->SetSelectionBounds(0, 0, 1, 4);
  // Makes the cell the place where the selection lives; the copy is still asked of the outer
  // document and is passed on to the cell.
  P.Doc.SelectionSubData = Cell.get();
  Cell->SetOptions({mvoAutoCopyText});
  ASSERT_TRUE(P.Doc.CopyToClipboard(clRed, nullptr));
  EXPECT_EQ(Clipboard.GetBlock(CF_TEXT), std::string("ins\0", 4));
}

TEST(ClipboardCopy, RTFComesFromTheInstalledWriter) {
  TMemoryClipboard Clipboard;
  TInstalledClipboard Installed(Clipboard);
  TSearchDocument P;
  P.Add("abc");
  P.Format();
  P.Doc.SetSelectionBounds(0, 0, 1, 3);
  P.Doc.SetOptions({mvoAutoCopyRTF});
  ASSERT_TRUE(P.Doc.CopyToClipboard(clNone, nullptr));
  // Without a writer the copy still succeeds and simply leaves RTF out.
  EXPECT_FALSE(Clipboard.HasFormat(ClipboardFormatRTF()));
  mvx::SetSelectionRTFWriter(
      [](TCustomMVFormattedData& Data, TStream& Stream, TColor, const TMVBackground*) {
        // Offsets 1 to 3 select "ab", which the writer wraps so that the block can be compared
        // exactly.
        const std::string Text = "{\\rtf1 " + Data.GetSelText(false) + "}";
        Stream.WriteBuffer(Text.data(), int64_t(Text.size()));
        return true;
      });
  ASSERT_TRUE(P.Doc.CopyToClipboard(clNone, nullptr));
  // The writer is not tied to a document, so it is removed again; the first half of this test
  // depends on none being set.
  mvx::SetSelectionRTFWriter(nullptr);
  EXPECT_EQ(Clipboard.GetBlock(ClipboardFormatRTF()), "{\\rtf1 ab}");  // no terminating zero
}

// The desktop clipboard holds the same bytes under the formats' MIME types, plus plain text for
// other programs; pasting them into the in-memory clipboard gives what copying there gives.
TEST(ClipboardCopy, DesktopClipboardHoldsTheSameBytes) {
  ASSERT_NE(QGuiApplication::clipboard(), nullptr);
  TSearchDocument P;
  P.Add("Hello world");
  P.Add("Zweite");
  P.Format();
  P.Doc.SetSelectionBounds(0, 1, 7, 4);
  P.Doc.SetOptions({mvoAutoCopyText, mvoAutoCopyUnicodeText, mvoAutoCopyMVF});
  // Turns the wide calls off so that both text formats are placed and can be compared.
  TScopedWideApi NoWideCalls(false);

  // Holds the reference copy. Each copy below runs in its own scope, so one clipboard is taken out
  // before the other is installed.
  TMemoryClipboard Memory;
  {
    TInstalledClipboard Installed(Memory);
    ASSERT_TRUE(P.Doc.CopyToClipboard(clNone, nullptr));
  }
  // The callback gives the registered name of a format number, which the desktop clipboard uses to
  // find its MIME type.
  TQtClipboard Desktop(
      [](uint32_t Format) { return TClipboardFormatRegistry::Instance().NameOf(Format); });
  {
    TInstalledClipboard Installed(Desktop);
    ASSERT_TRUE(P.Doc.CopyToClipboard(clNone, nullptr));
  }
  const QMimeData* Data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(Data, nullptr);
  // Plain text for other programs comes without the terminating zero that the CF_TEXT block
  // carries.
  EXPECT_EQ(Data->text().toStdString(), "world\r\nZwe");
  EXPECT_EQ(Desktop.MimeTypeOf(ClipboardFormatNative()), "application/x-mvx-marrowlet-format");
  EXPECT_EQ(Desktop.MimeTypeOf(ClipboardFormatRTF()), "text/rtf");
  EXPECT_EQ(Desktop.MimeTypeOf(ClipboardFormatHTML()), "text/html");

  TMemoryClipboard Pasted;
  for (const auto& [Format, Bytes] : Memory.Formats) {
    SCOPED_TRACE(Format);
    const std::string Type = Desktop.MimeTypeOf(Format);
    ASSERT_TRUE(Data->hasFormat(QString::fromStdString(Type))) << Type;
    const QByteArray Held = Data->data(QString::fromStdString(Type));
    // The size is passed along because the blocks contain zero bytes, at which a plain C string
    // would stop.
    ASSERT_TRUE(Pasted.SetBlock(Format, std::string(Held.constData(), size_t(Held.size()))));
  }
  EXPECT_EQ(Pasted.Formats, Memory.Formats);
  // Native, single-byte and UTF-16 text; the count keeps the loop above from passing on an empty
  // clipboard.
  EXPECT_EQ(Memory.Formats.size(), 3u);
}

}  // namespace
}  // namespace mvx::searchtest
