// Plain text read into a document and written out of it: line ends, tabs, form feeds, the
// single-paragraph mode and the byte forms of both encodings.
#include "engine/model/PlainText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/model/StandaloneMVData.h"
#include "engine/model/TextItem.h"
#include "platform/CodePage.h"
#include "platform/Stream.h"
#include "tests/support/TestSupport.h"

using namespace mvx;

namespace {

// A table cell, say, where page breaks cannot stand.
class TNoPageBreakData : public TMVStandaloneData {
public:
  using TMVStandaloneData::TMVStandaloneData;
  bool AllowsPageBreaks() const override { return false; }
};


// One token per item: how it starts ("P<para>" a paragraph, "L" a line break, "+" continuing
// the line), "^" for a page break, then its text (UTF-8) or "<tab>".
std::string Listing(TCustomMVData& Data) {
  std::string Out;
  for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
    const TCustomMVItemInfo& Item = *Data.GetItem(I);
    if (!Out.empty()) Out += ' ';
    if (Item.GetSameLineFlag())
      Out += '+';
    else if ((Item.ItemOptions & mvioBR) != 0)
      Out += 'L';
    else
      Out += "P" + std::to_string(Item.ParaNo);
    if ((Item.ItemOptions & mvioPageBreakBefore) != 0) Out += '^';
    Out += ':';
    Out += Item.StyleNo == mvsTab ? "<tab>" : WideToAnsi(65001, Data.GetItemTextW(I));
  }
  return Out;
}

enum TLoad { ldLines, ldBytes, ldWide };

struct LoadCase {
  const char* Name;
  TLoad How;
  std::string Text;  // bytes as loaded; for ldWide the ASCII of each unit, widened below
  std::string Expected;
  int32_t SpacesInTab = 0;
  bool Single = false;
  bool PageBreaks = true;
  bool UnicodeStyle = false;
};

// ASCII (and the escapes used below) to UTF-16LE bytes, one unit per char; "\x01" stands
// for U+2028 and "\x02" for U+2029.
std::string Wide(const std::string& Ascii) {
  std::u16string W;
  for (char C : Ascii) W.push_back(C == '\x01' ? char16_t(0x2028) : C == '\x02' ? char16_t(0x2029) : char16_t(C));
  return WideToItemBytes(W);
}

TEST(PlainText, LoadsLineEndsTabsAndBreaks) {
  const LoadCase Cases[] = {
      // AddTextLines with first paragraph style 0 and paragraph style 1.
      {"cr lf", ldLines, "a\r\nb", "P0:a P1:b"},
      {"lf cr is one end", ldLines, "a\n\rb", "P0:a P1:b"},
      {"cr cr is two", ldLines, "a\r\rb", "P0:a P1: P1:b"},
      {"final cr lf", ldLines, "a\r\n", "P0:a P1:"},
      {"vertical tab is a character", ldLines, "a\vb", "P0:a\vb"},
      {"vertical tab in a Unicode style", ldLines, "a\vb", "P0:a\vb", 0, false, true, true},
      {"tab items", ldLines, "x\ty", "P0:x +:<tab> +:y"},
      {"tab at line start", ldLines, "\ty", "P0: +:<tab> +:y"},
      {"tab as spaces", ldLines, "x\ty", "P0:x    y", 4},
      {"form feed", ldLines, "a\fb", "P0:a P1^:b"},
      {"form feed without page breaks", ldLines, "a\fb", "P0:a P1:b", 0, false, false},
      // The single-byte loader: every line in paragraph style 1.
      {"empty", ldBytes, "", ""},
      {"nul bytes", ldBytes, std::string("a\0b", 3), "P1:a?b"},
      {"single paragraph", ldBytes, "a\nb\nc", "P1:a L:b L:c", 0, true},
      // The UTF-16 loader.
      {"empty utf16", ldWide, "", "P1:"},
      {"only a byte-order mark", ldWide, "\xFF\xFE", "P1:"},
      {"utf16 lines", ldWide, "a\r\nb\n\rc", "P1:a P1:b P1:c"},
      {"utf16 nul stays", ldWide, std::string("a\0b", 3), std::string("P1:a\0b", 6)},
      {"utf16 tab at line start", ldWide, "\ty", "P1:<tab> +:y"},
      {"utf16 line breaks", ldWide, "a\vb\x01" "c\nd", "P1:a L:b L:c P1:d"},
      {"utf16 single paragraph", ldWide, "a\nb\x02" "c\nd", "P1:a L:b P1:c L:d", 0, true},
      {"utf16 final line end", ldWide, "a\r\n", "P1:a P1:"},
      {"utf16 page break on a tab", ldWide, "a\f\tb", "P1:a P1^:<tab> +:b"},
  };
  for (const LoadCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TMVStyle Style;
    Style.ParaStyles().Add();
    Style.SetSpacesInTab(C.SpacesInTab);
    Style.TextStyles().Items(0)->SetUnicode(C.UnicodeStyle);
    TMVStandaloneData Plain(&Style);
    TNoPageBreakData Cell(&Style);
    TCustomMVData& Data = C.PageBreaks ? static_cast<TCustomMVData&>(Plain) : Cell;
    bool Ok = false;
    if (C.How == ldLines) {
      Ok = AddTextLines(Data, C.Text, 0, 0, 1);
    } else {
      TMemoryStream Stream;
      std::string Bytes = C.Text;
      if (C.How == ldWide) Bytes = Bytes == "\xFF\xFE" ? Bytes : Wide(Bytes);
      Stream.WriteString(Bytes);
      Stream.SetPosition(0);
      Ok = C.How == ldBytes ? LoadTextFromStream(Data, Stream, 0, 1, C.Single)
                            : LoadUnicodeTextFromStream(Data, Stream, 0, 1, C.Single);
    }
    EXPECT_TRUE(Ok);
    EXPECT_EQ(Listing(Data), C.Expected);
    // The mode is the loader's own: the document allows new paragraphs again afterwards.
    EXPECT_TRUE(Data.AllowNewParagraphs());
  }
}

TEST(PlainText, Utf16ByteOrderAndDamage) {
  TMVStyle Style;
  TMVStandaloneData Data(&Style);
  TMemoryStream Swapped;
  Swapped.WriteString(std::string("\xFE\xFF\x00" "a\x04\x1F", 6));
  Swapped.SetPosition(0);
  Style.TextStyles().Items(0)->SetUnicode(true);
  ASSERT_TRUE(LoadUnicodeTextFromStream(Data, Swapped, 0, 0, false));
  EXPECT_EQ(Listing(Data), "P0:a\xD0\x9F");

  // An odd byte count fails; what was there stays.
  TMemoryStream Odd;
  Odd.WriteString(std::string("a\0b", 3));
  Odd.SetPosition(0);
  EXPECT_FALSE(LoadUnicodeTextFromStream(Data, Odd, 0, 0, false));
  EXPECT_EQ(Listing(Data), "P0:a\xD0\x9F");

  EXPECT_FALSE(LoadTextFromFile(Data, "/nonexistent/none.txt", 0, 0, false));
  EXPECT_FALSE(LoadUnicodeTextFromFile(Data, "/nonexistent/none.txt", 0, 0, false));
}

// A stream that hands out its bytes a few at a time (1, 2, 3, 5 or 7 a read, in turn), so that
// a reader of pieces meets every kind of cut: inside a character, between CR and LF, inside a
// line and a tab.
// With Stop, the reads give nothing from that byte on, as a file that cannot be read to the end
// of its size.
class TTrickleStream : public TStream {
public:
  explicit TTrickleStream(std::string Bytes, int64_t Stop = -1) : FBytes(std::move(Bytes)), FStop(Stop) {}
  int64_t Read(void* Buffer, int64_t Count) override {
    static constexpr int64_t Steps[] = {1, 2, 3, 5, 7};
    const int64_t Left = (FStop >= 0 ? FStop : int64_t(FBytes.size())) - FPosition;
    const int64_t N = std::max<int64_t>(0, std::min({Count, Left, Steps[FReads++ % 5]}));
    std::memcpy(Buffer, FBytes.data() + FPosition, size_t(N));
    FPosition += N;
    return N;
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override {
    FPosition = (Origin == soBeginning ? 0 : Origin == soCurrent ? FPosition : int64_t(FBytes.size())) + Offset;
    return FPosition;
  }

private:
  std::string FBytes;
  int64_t FStop;
  int64_t FPosition = 0;
  size_t FReads = 0;
};

// Every item as the native format would keep it: class, styles, options and raw text.
std::vector<std::string> Items(TCustomMVData& Data) {
  std::vector<std::string> Out;
  for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
    const TCustomMVItemInfo& Item = *Data.GetItem(I);
    Out.push_back(Item.ClassName() + " " + std::to_string(Item.StyleNo) + " " + std::to_string(Item.ParaNo) + " " +
                  std::to_string(Item.ItemOptions) + " " + testing::PrintToString(Data.GetItemTextRaw(I)));
  }
  return Out;
}

TEST(PlainText, TextConvertedAsItIsReadMakesTheDocumentOfTheWholeText) {
  struct Case {
    const char* Name;
    uint32_t CodePage;
    std::string Bytes;
    int32_t SpacesInTab = 8;
  };
  const std::string Long = [] {
    // One line longer than the pieces the reader takes, with a character on every cut.
    std::string Line;
    while (Line.size() < (size_t(3) << 20)) Line += "a long line \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 ";
    return "first\n" + Line + "\nlast";
  }();
  const Case Cases[] = {
      {"ascii", 65001, "The first line.\nThe second one.\n"},
      {"latin-1 with combining marks", 65001, "caf\xC3\xA9 cafe\xCC\x81 na\xC3\xAFve\r\nA\xCC\x8A\r\n"},
      {"latin-1 bytes", 1252, "caf\xE9\r\n\x80 na\xEFve"},
      {"utf-8 with CJK", 65001, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4\r\n\xF0\xA0\x80\x8B"},
      {"shift-jis", 932, "\x93\xFA\x96\x7B\r\n\xB1\xB2\x82\xA0\n\x82"},
      {"every line end", 65001, "cr lf\r\nlf\ncr\rlf cr\n\rff\fvt\v\xE2\x80\xA8ls\xE2\x80\xA9ps\r"},
      {"empty lines", 65001, "\n\n\r\n\r\n\r\rtext\n\n"},
      {"tab items", 65001, "\tx\ty\t\n\tabcdefgh\tij\tklmnopq\t", 0},
      {"tabs as spaces", 65001, "x\ty\t", 4},
      {"byte-order mark", 65001, "\xEF\xBB\xBFwith a mark\n"},
      {"nul and ill-formed bytes", 65001, std::string("a\0b\xC3\n\xE2\x82", 8)},
      {"empty", 65001, ""},
      {"a page this layer lacks", 99999, "caf\xE9"},
      {"a very long line", 65001, Long},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TMVStyle Style;
    Style.SetSpacesInTab(C.SpacesInTab);
    Style.TextStyles().Items(0)->SetUnicode(true);
    // The text converted whole and loaded as UTF-16.
    TMVStandaloneData Whole(&Style);
    TMemoryStream Wide;
    Wide.WriteString(WideToItemBytes(AnsiToWide(C.CodePage, C.Bytes)));
    Wide.SetPosition(0);
    ASSERT_TRUE(LoadUnicodeTextFromStream(Whole, Wide, 0, 0, false));
    const std::vector<std::string> Expected = Items(Whole);
    // Read where it lies in memory, a piece at a time.
    TMVStandaloneData InMemory(&Style);
    TMemoryStream Bytes;
    Bytes.WriteString(C.Bytes);
    Bytes.SetPosition(0);
    ASSERT_TRUE(LoadTextFromStreamAsUnicode(InMemory, Bytes, C.CodePage, 0, 0, false));
    EXPECT_EQ(Items(InMemory), Expected);
    EXPECT_TRUE(InMemory.AllowNewParagraphs());
    // Read a few bytes at a time (the long line is left to the memory stream: it is slow so).
    if (C.Bytes.size() > 4096) continue;
    TMVStandaloneData Trickled(&Style);
    TTrickleStream Trickle(C.Bytes);
    ASSERT_TRUE(LoadTextFromStreamAsUnicode(Trickled, Trickle, C.CodePage, 0, 0, false));
    EXPECT_EQ(Items(Trickled), Expected);
  }
}

TEST(PlainText, TextThatCannotBeReadToItsEndFailsTheLoad) {
  TMVStyle Style;
  Style.TextStyles().Items(0)->SetUnicode(true);
  TMVStandaloneData Data(&Style);
  TTrickleStream Cut("one\ntwo\nthree\n", 6);
  EXPECT_FALSE(LoadTextFromStreamAsUnicode(Data, Cut, 65001, 0, 0, false));
  // What was read before stays.
  EXPECT_EQ(Listing(Data), "P0:one");
}

TEST(PlainText, SavesLineEndsBeforeLineStarts) {
  TMVStyle Style;
  Style.SetDefCodePage(1251);
  Style.TextStyles().Add()->SetUnicode(true);
  TMVStandaloneData Data(&Style);
  Data.AddTextNoTag("a", 0, 0);
  Data.AddTextNoTag("b", 0, 0);

  TMemoryStream Ansi;
  ASSERT_TRUE(SaveTextToStream(Data, Ansi, false, false));
  EXPECT_EQ(Ansi.Bytes(), "a\r\nb");
  TMemoryStream Wide;
  ASSERT_TRUE(SaveTextToStream(Data, Wide, true, true));
  EXPECT_EQ(Wide.Bytes(), std::string("\xFF\xFE" "a\0\r\0\n\0b\0", 10));

  // A tab item writes a tab, a page break only its line end, and UTF-16 text goes out in the
  // default code page in single-byte output.
  ASSERT_TRUE(AddTextLines(Data, "\tc\fd", 0, -1, 0));
  Data.AddTextW(u"\u041F", 1, -1, int32_t(0));
  TMemoryStream Mixed;
  ASSERT_TRUE(SaveTextToStream(Data, Mixed, false, false));
  EXPECT_EQ(Mixed.Bytes(), "a\r\nb\tc\r\nd\xCF");

  // The file form writes a byte-order mark and replaces the old file as a whole.
  test::TempDir Dir;
  const std::string File = Dir.File("out.txt");
  test::WriteFileBytes(File, "old content");
  ASSERT_TRUE(SaveTextToFile(Data, File, true));
  const std::string Saved = test::ReadFileBytes(File);
  EXPECT_EQ(Saved.substr(0, 4), std::string("\xFF\xFE" "a\0", 4));
  TMVStandaloneData Back(&Style);
  ASSERT_TRUE(LoadUnicodeTextFromFile(Back, File, 1, 0, false));
  // The page break is not kept: text has only the line end for it.
  EXPECT_EQ(Listing(Back), "P0:a P0:b +:<tab> +:c P0:d\xD0\x9F");
  EXPECT_FALSE(SaveTextToFile(Data, Dir.File("missing/out.txt"), false));
}

}  // namespace
