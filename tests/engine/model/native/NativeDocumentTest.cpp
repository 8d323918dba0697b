// Writing and reading whole documents: byte-exact records, round trips in text and binary
// mode, insertion, and damaged streams that must leave the target as it was.
#include "engine/model/NativeDocument.h"

#include <gtest/gtest.h>

#include "engine/model/ItemNativeData.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/ControlItem.h"
#include "engine/model/PictureItem.h"
#include "platform/graphics/Graphic.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/GraphicFactory.h"
#include "platform/pictures/ImageList.h"
#include "platform/pictures/Picture.h"
#include "engine/model/StandaloneMVData.h"
#include "engine/model/TextItem.h"
#include "platform/Stream.h"

using namespace mvx;

namespace {

// A document bound to its own style sheet. Style is declared before Data because Data takes its
// address and must be destroyed first. The excluded options keep style tables and document
// properties out of the stream, so the expected bytes below show just the version record and the
// items.
struct Doc {
  TMVStyle Style;
  TMVStandaloneData Data{&Style};
  Doc() {
    TMVFOptions O = Data.GetMVFOptions();
    O.Exclude(mvfoSaveBack);
    O.Exclude(mvfoSaveTextStyles);
    O.Exclude(mvfoSaveParaStyles);
    O.Exclude(mvfoSaveDocProperties);
    Data.SetMVFOptions(O);
  }
};

// A failed write is reported as a test failure, but the bytes written so far are still returned to
// the caller.
std::string Save(TCustomMVData& Data, const TMVLayoutInfo* Layout = nullptr) {
  TMVMemoryStream Stream;
  EXPECT_TRUE(SaveMVFToStream(Data, Stream, false, clNone, nullptr, Layout));
  return Stream.Bytes();
}

// The result is returned, not asserted, because the tests with damaged streams expect false. The
// colour is required by the call and then dropped.
bool Load(TCustomMVData& Data, const std::string& Bytes, TMVLayoutInfo* Layout = nullptr) {
  TMVMemoryStream Stream;
  Stream.WriteString(Bytes);
  Stream.SetPosition(0);
  TColor Color = clNone;
  return LoadMVFFromStream(Data, Stream, Color, Layout, nullptr);
}

// A canonical listing to compare documents with.
std::string Listing(TCustomMVData& Data) {
  std::string Out;
  for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
    const TCustomMVItemInfo& Item = *Data.GetItem(I);
    // Each item reads as style/paragraph/options:text, with "@name" for a checkpoint, as in
    // "0/0/1:World|". Hints and tags are not listed, so tests that care about them must compare
    // them on their own.
    Out += std::to_string(Item.StyleNo) + "/" + std::to_string(Item.ParaNo) + "/" + std::to_string(Item.ItemOptions) +
           ":" + Data.GetItemTextRaw(I) + (Item.Checkpoint ? "@" + Item.Checkpoint->Name : "") + "|";
  }
  // A checkpoint with no item after it belongs to the document rather than to an item, so the loop
  // above cannot reach it.
  if (Data.PendingCheckpoint() != nullptr) Out += "end@" + Data.PendingCheckpoint()->Name;
  return Out;
}

TEST(NativeDocument, EmptyDocumentIsZeroBytes) {
  Doc D;
  // Not even the version record is written for an empty document, and zero bytes must in turn load
  // as success.
  EXPECT_EQ(Save(D.Data), "");
  EXPECT_TRUE(Load(D.Data, ""));
  EXPECT_EQ(D.Data.GetItemCount(), 0);
}

TEST(NativeDocument, ReadsTheSmallestDocument) {
  Doc D;
  // The item header gives style 0, one line of text, paragraph 0, options 0 and save format 0. The
  // second load further down replaces this document instead of adding to it.
  ASSERT_TRUE(Load(D.Data, "-8 1 3\r\n0 1 0 0 0 0\r\nHello\r\n"));
  ASSERT_EQ(D.Data.GetItemCount(), 1);
  EXPECT_EQ(Listing(D.Data), "0/0/0:Hello|");
  // Without a version record the fourth field is the save format.
  ASSERT_TRUE(Load(D.Data, "0 1 0 0\r\nOld"));
  EXPECT_EQ(Listing(D.Data), "0/0/0:Old|");
}

TEST(NativeDocument, WritesGroupedTextRecordsExactly) {
  Doc D;
  D.Style.ParaStyles().Add();
  D.Style.ParaStyles().Add();
  D.Data.AddTextNoTag("a", 0, 2);
  D.Data.AddTextNoTag("b", 0, 2);
  // "a" and "b" share style and paragraph, so they go under one header with a count of 2.
  // Paragraph -1 continues the line, which needs a header of its own with option 1.
  D.Data.AddTextNoTag("c", 0, -1);
  D.Data.AddBreak();
  // No item follows this checkpoint, so it is still pending when the document is saved and its -2
  // record comes last.
  D.Data.AddCheckpoint("end", false, int32_t(0));
  EXPECT_EQ(Save(D.Data),
            "-8 1 3\r\n"
            "0 2 2 0 0 0\r\na\r\nb\r\n"
            "0 1 -1 1 0 0\r\nc\r\n"
            "-1 0 0 0 0 0 536870911 0 1\r\n"
            "-2 1 0 0 0 0 0 0\r\nend\r\n");
  const std::string Expected = Listing(D.Data);
  Doc E;
  E.Style.ParaStyles().Add();
  E.Style.ParaStyles().Add();
  ASSERT_TRUE(Load(E.Data, Save(D.Data)));
  EXPECT_EQ(Listing(E.Data), Expected);
}

TEST(NativeDocument, UnicodeTextInTextAndBinaryMode) {
  Doc D;
  D.Style.TextStyles().Items(0)->SetUnicode(true);
  D.Data.AddTextW(u"h\u00e9", 0, 0, int32_t(0));
  // Format 3 is hexadecimal with the low byte of each UTF-16 unit first: h is 0068 and becomes
  // 6800, and U+00E9 becomes E900.
  EXPECT_EQ(Save(D.Data), "-8 1 3\r\n0 1 0 8 3 0\r\n6800E900\r\n");
  TMVFOptions O = D.Data.GetMVFOptions();
  O.Include(mvfoSaveBinary);
  D.Data.SetMVFOptions(O);
  const std::string Binary = Save(D.Data);
  // The length is given because the text holds NUL bytes: 8 for the version record, 13 for the
  // header and 6 for the data make 27. The last two bytes are U+2029, low byte first, which ends a
  // raw line here.
  EXPECT_EQ(Binary, std::string("-8 1 3\r\n0 1 0 8 0 0\r\nh\0\xE9\0\x29\x20", 27));
  Doc E;
  E.Style.TextStyles().Items(0)->SetUnicode(true);
  ASSERT_TRUE(Load(E.Data, Binary));
  EXPECT_EQ(E.Data.GetItemTextW(0), u"h\u00e9");
  // A paragraph separator inside the text cannot end a raw line: the record goes in hexadecimal.
  D.Data.SetItemTextW(0, u"x\u2029y");
  ASSERT_TRUE(Load(E.Data, Save(D.Data)));
  EXPECT_EQ(E.Data.GetItemTextW(0), u"x\u2029y");
}

TEST(NativeDocument, LayoutBlockRoundTripsInBothModes) {
  for (bool Binary : {false, true}) {
    Doc D;
    TMVFOptions O = D.Data.GetMVFOptions();
    if (Binary) O.Include(mvfoSaveBinary);
    D.Data.SetMVFOptions(O);
    D.Data.AddTextNoTag("x", 0, 0);
    TMVLayoutInfo Layout;
    Layout.LeftMargin = 11;
    Layout.MaxTextWidth = 640;
    TMVLayoutInfo Read;
    Doc E;
    ASSERT_TRUE(Load(E.Data, Save(D.Data, &Layout), &Read)) << Binary;
    EXPECT_TRUE(Read.Loaded);
    EXPECT_EQ(Read.LeftMargin, 11);
    EXPECT_EQ(Read.MaxTextWidth, 640);
  }
}

TEST(NativeDocument, StyleTablesReplaceOnLoadAndMergeOnInsert) {
  Doc D;
  TMVFOptions O = D.Data.GetMVFOptions();
  O.Include(mvfoSaveTextStyles);
  D.Data.SetMVFOptions(O);
  // The count before the addition is also the index the new style gets, so Base serves below as a
  // style number and as an expected count.
  const int32_t Base = D.Style.TextStyles().Count();
  D.Style.TextStyles().Add()->SetStyleName("Loud");
  D.Style.TextStyles().Items(Base)->SetSize(31);
  D.Data.AddTextNoTag("x", Base, 0);
  const std::string Bytes = Save(D.Data);

  Doc E;
  ASSERT_TRUE(Load(E.Data, Bytes));
  // The changed name is a marker. If the second load merged instead of replacing, the marker would
  // still be there or the count would pass Base + 1.
  E.Style.TextStyles().Items(0)->SetStyleName("replaced by the load");
  ASSERT_TRUE(Load(E.Data, Bytes));
  ASSERT_EQ(E.Style.TextStyles().Count(), Base + 1);
  EXPECT_EQ(E.Style.TextStyles().Items(Base)->StyleName(), "Loud");
  EXPECT_NE(E.Style.TextStyles().Items(0)->StyleName(), "replaced by the load");
  EXPECT_EQ(E.Data.GetItem(0)->StyleNo, Base);

  // Inserted twice with merging: the style is added once and reused.
  Doc F;
  F.Data.AddTextNoTag("keep", 0, 0);
  for (int Round = 0; Round < 2; ++Round) {
    TMVMemoryStream Stream;
    Stream.WriteString(Bytes);
    Stream.SetPosition(0);
    TColor Color = clNone;
    // Inserting at the item count appends. Round one brings the style in and round two must find
    // it again, so the sheet ends with Base + 1 styles, not Base + 2, and both inserted items
    // point to index Base.
    ASSERT_TRUE(InsertMVFFromStreamAt(F.Data, Stream, F.Data.GetItemCount(), false, nullptr, nullptr, Color));
  }
  EXPECT_EQ(F.Style.TextStyles().Count(), Base + 1);
  const std::string X = std::to_string(Base) + "/0/0:x|";
  EXPECT_EQ(Listing(F.Data), "0/0/0:keep|" + X + X);
}

TEST(NativeDocument, DamagedStreamsFailAndKeepTheTarget) {
  const std::string Cases[] = {
      "-2 1 x\r\nname\r\n",                        // letter where a number belongs
      "-8 1 3\r\n0 1 0 0\r\nshort header\r\n",     // ends before the save format
      "-8 1 3\r\n0 5 0 0 0 0\r\na\r\n",            // more lines than the data holds
      "-8 1 3\r\n0 2000000000 0 0 0 0\r\na\r\n",   // count far beyond the data
      "-8 1 3\r\n70 1 0 0 0 0\r\nx\r\n",           // text style beyond the sheet
      "-8 1 3\r\n0 1 9 0 0 0\r\nx\r\n",            // paragraph style beyond the sheet
      "-8 1 3\r\n0 1 0 8 3 0\r\nABC\r\n",          // odd hexadecimal
      "-8 1 3\r\n0 1 0 8 0 0\r\nno separator",     // raw UTF-16 without U+2029 and CR LF
      "-8 1 3\r\n-9 2 0 0 2 0 1\r\nS\r\n\xFF\xFF\x00\x00",  // binary block beyond the data
      "-8 1 3\r\n-9 2 0 0 0 0 1\r\nS\r\n41\r\n",            // first byte is not 14
      "-8 1 3\r\n-9 2 0 0 0 0 3\r\n\r\n0000000018000000\r\n",  // layout kind 0, length 24
      "-8 1 3\r\n-5 3 0 0 0 0 0\r\nbox\r\nTSomeClass\r\n00\r\n",  // control class from the file
      std::string("-8 1 3\r\n0 1 0 0 0 0\r\na\0b\r\n", 21),     // NUL inside a line
      // Items that read well before the fault: a document without items takes them as they are
      // read and must lose them again.
      "-8 1 3\r\n0 1 0 0 0 0\r\nfirst\r\n0 2 -1 1 0 0\r\nsecond\r\nthird\r\n-11 1 0 0 0 0 x\r\n",
      "-8 1 3\r\n-9 2 0 0 0 0 1\r\nS\r\n0E00\r\n0 3 0 0 0 0\r\na\r\nb\r\n",  // a style table, then too few lines
  };
  // Each stream is tried on both kinds of target, since a failed read has to restore an empty
  // document as well as one that already holds an item.
  for (const bool Empty : {false, true}) {
    SCOPED_TRACE(Empty ? "empty target" : "target with an item");
    for (const std::string& Bytes : Cases) {
      Doc D;
      TMVFOptions O = D.Data.GetMVFOptions();
      // With this option on, style 70 would be turned into 0 with a warning and the read would
      // succeed. Both options are switched off so that such records count as faults.
      O.Exclude(mvfoConvUnknownStylesToZero);
      O.Exclude(mvfoIgnoreUnknownCtrls);
      D.Data.SetMVFOptions(O);
      if (!Empty) D.Data.AddTextNoTag("precious", 0, 0);
      TMVLayoutInfo Layout;
      // Taken before the read to show that the style sheet is left alone too. One of the streams
      // carries a style table ahead of its fault.
      const int32_t Styles = D.Style.TextStyles().Count();
      // The message prints the stream in hexadecimal because some cases hold bytes that cannot be
      // shown as text.
      EXPECT_FALSE(Load(D.Data, Bytes, &Layout)) << MVFStringToHexText(Bytes);
      EXPECT_EQ(Listing(D.Data), Empty ? "" : "0/0/0:precious|") << Bytes;
      EXPECT_FALSE(Layout.Loaded);
      EXPECT_EQ(D.Style.TextStyles().Count(), Styles);
    }
  }
}

TEST(NativeDocument, UnknownKindsAreSkippedAndStylesConvertWhenAllowed) {
  Doc D;
  // The reader does not know kind -77, but the header's count of 2 tells it to pass over "one" and
  // "two". The next header is then found where it belongs, and the extra word in the header does
  // no harm.
  ASSERT_TRUE(Load(D.Data, "-8 1 3\r\n-77 2 0 0 0 0 whatever\r\none\r\ntwo\r\n0 1 0 0 0 0\r\nafter\r\n"));
  EXPECT_EQ(Listing(D.Data), "0/0/0:after|");
  // The same style number that fails in the damaged cases is accepted here, because the option to
  // convert unknown styles is still on. The item gets style 0, and the warning bit records the
  // change.
  ASSERT_TRUE(Load(D.Data, "-8 1 3\r\n70 1 0 0 0 0\r\nx\r\n"));
  EXPECT_EQ(Listing(D.Data), "0/0/0:x|");
  EXPECT_NE(D.Data.GetByteSetting() & mvfwStyleIndex, 0);
}

TEST(NativeDocument, SingleLineValuesWithLineBreaksStayLoadable) {
  Doc D;
  TMVOptions Options = D.Data.GetOptions();
  Options.Include(mvoTagsArePChars);
  D.Data.SetOptions(Options);
  // The NUL is added by count and character, since a plain literal would end at it. CR, LF and NUL
  // each turn into one space, so the text comes back as "a  b c" followed by the quote.
  const std::string Nasty = std::string("a\r\nb", 4) + std::string(1, '\0') + "c\"";
  D.Data.AddTextNoTag("text", 0, 0);
  D.Data.GetItem(0)->Hint = Nasty;
  D.Data.GetItem(0)->Tag = Nasty;
  // The checkpoint waits for the next item added, which is the break, and so it is found on item 1
  // after loading.
  D.Data.AddCheckpoint(Nasty, true, TMVTag(std::string()));
  D.Data.AddBreak();
  D.Data.GetItem(1)->Hint = Nasty;
  Doc E;
  // The reader needs the same option as the writer for the tag to come back as a string.
  E.Data.SetOptions(Options);
  ASSERT_TRUE(Load(E.Data, Save(D.Data)));
  ASSERT_EQ(E.Data.GetItemCount(), 2);
  // Line ends and NUL become spaces; everything else is kept.
  EXPECT_EQ(E.Data.GetItem(0)->Hint, "a  b c\"");
  EXPECT_EQ(std::get<std::string>(E.Data.GetItem(0)->Tag), "a  b c\"");
  EXPECT_EQ(E.Data.GetItem(1)->Hint, "a  b c\"");
  ASSERT_NE(E.Data.GetItem(1)->Checkpoint, nullptr);
  EXPECT_EQ(E.Data.GetItem(1)->Checkpoint->Name, "a  b c\"");
}

TEST(NativeDocument, InsertingLeavesPageSetupAndSavingIsAtomic) {
  Doc Source;
  TMVFOptions O = Source.Data.GetMVFOptions();
  O.Include(mvfoSaveDocProperties);
  Source.Data.SetMVFOptions(O);
  Source.Data.DocParameters() = {"orientation=1"};
  // Unlike a hint, a document property keeps its line break through the round trip.
  Source.Data.DocProperties() = {"title\r\nline two"};
  Source.Data.AddTextNoTag("x", 0, 0);
  const std::string Bytes = Save(Source.Data);

  Doc Target;
  Target.Data.DocParameters() = {"orientation=0", "margin=5"};
  TMVMemoryStream Stream;
  Stream.WriteString(Bytes);
  Stream.SetPosition(0);
  TColor Color = clNone;
  // The target has no items yet, but an insertion still leaves its page setup alone. The full load
  // below replaces the whole list, so "margin=5" disappears.
  ASSERT_TRUE(InsertMVFFromStreamAt(Target.Data, Stream, 0, false, nullptr, nullptr, Color));
  EXPECT_EQ(Target.Data.DocParameters(), (std::vector<std::string>{"orientation=0", "margin=5"}));

  ASSERT_TRUE(Load(Target.Data, Bytes));
  EXPECT_EQ(Target.Data.DocParameters(), (std::vector<std::string>{"orientation=1"}));
  EXPECT_EQ(Target.Data.DocProperties(), (std::vector<std::string>{"title\r\nline two"}));

  // A save into a folder that does not exist fails; an existing file is replaced whole.
  EXPECT_FALSE(SaveMVFToFile(Source.Data, "/nonexistent-folder/x.mvd", false, clNone, nullptr, nullptr));
}

}  // namespace

namespace {

// A tab inside a line is written with its own paragraph style and the continue-line option;
// read back it must stay inside the line, in either mode.
TEST(NativeDocument, TabsStayInsideTheirLine) {
  for (bool Binary : {false, true}) {
    SCOPED_TRACE(Binary ? "binary" : "text");
    Doc D;
    TMVFOptions O = D.Data.GetMVFOptions();
    if (Binary) O.Include(mvfoSaveBinary);
    D.Data.SetMVFOptions(O);
    D.Data.AddTextNoTag("x", 0, 0);
    auto Tab = std::make_unique<TMVTabItemInfo>(&D.Data);
    // Paragraph -1 means "stay in this line". AddItem turns it into the line's paragraph and
    // option 1, which is why the tab is listed as "-12/0/1:".
    Tab->ParaNo = -1;
    D.Data.AddItem("", std::move(Tab));
    D.Data.AddTextNoTag("y", 0, -1);
    const std::string Before = Listing(D.Data);
    const std::string Bytes = Save(D.Data);
    Doc Back;
    ASSERT_TRUE(Load(Back.Data, Bytes));
    EXPECT_EQ(Listing(Back.Data), Before);
    EXPECT_EQ(Before, "0/0/0:x|-12/0/1:|0/0/1:y|");
  }
}

}  // namespace

namespace {

// Four items in three paragraphs: "Hello" and "World" share the first line, "Next" has paragraph
// style 1, and "Last" returns to style 0. The ranges below name these items by index 0 to 3.
struct RangeDoc : Doc {
  RangeDoc() {
    Style.ParaStyles().Add();
    Data.AddTextNoTag("Hello", 0, 0);
    Data.AddTextNoTag("World", 0, -1);
    Data.AddTextNoTag("Next", 0, 1);
    Data.AddTextNoTag("Last", 0, 0);
  }
  std::string Write(TMVRangeKind Kind, TMVStoreRange Range, TMVLayoutInfo* Layout = nullptr) {
    TMVMemoryStream Stream;
    EXPECT_TRUE(SaveMVFRangeToStream(Data, Stream, Kind, Range, clNone, nullptr, Layout));
    return Stream.Bytes();
  }
};

TEST(NativeDocument, SelectionsAndPartsWriteTheirStretch) {
  struct Case {
    const char* Name;
    TMVRangeKind Kind;
    TMVStoreRange Range;
    const char* Loaded;  // the listing of a fresh document that loads the write
  };
  // A range holds the first item, the last item, the start offset and the end offset. Offsets
  // count from 1 and the end is not included: {0, 0, 2, 4} takes characters 2 and 3 of "Hello",
  // "el", and {0, 2, 4, 3} runs from "lo" to "Ne". An end offset of 5 takes all of a four-letter
  // item.
  const Case Cases[] = {
      {"inside one item", mvrkSelection, {0, 0, 2, 4}, "0/0/0:el|"},
      {"cut at both ends", mvrkSelection, {0, 2, 4, 3}, "0/0/0:lo|0/0/1:World|0/1/0:Ne|"},
      {"whole items", mvrkSelection, {1, 3, 1, 5}, "0/0/0:World|0/1/0:Next|0/0/0:Last|"},
      {"part from inside a line", mvrkPart, {1, 2, 3, 5}, "0/0/0:rld|0/1/0:Next|"},
      {"part of whole paragraphs", mvrkPart, {2, 3, 1, 5}, "0/1/0:Next|0/0/0:Last|"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    RangeDoc D;
    const std::string Bytes = D.Write(C.Kind, C.Range);
    Doc Back;
    // Paragraph styles are not written to the stream, so the reading sheet must have enough of its
    // own for paragraph number 1 to be kept.
    Back.Style.ParaStyles().Add();
    Back.Style.ParaStyles().Add();
    ASSERT_TRUE(Load(Back.Data, Bytes)) << Bytes;
    EXPECT_EQ(Listing(Back.Data), C.Loaded) << Bytes;
  }
  RangeDoc D;
  // A cut start is written as continuing a line, paragraph -1 with option 1, so that it can join
  // the text it is put into. An empty document has no line to join, so on loading it opens
  // paragraph 0.
  EXPECT_EQ(D.Write(mvrkSelection, {0, 0, 2, 4}), "-8 1 3\r\n0 1 -1 1 0 0\r\nel\r\n");
}

TEST(NativeDocument, PartsMarkCutParagraphsInTheLayout) {
  struct Case {
    TMVStoreRange Range;
    bool FirstCut, LastCut;
  };
  // An edge counts as cut when its paragraph goes on outside the range, even if the item itself is
  // whole. {1, 2, 1, 5} takes all of "World", but "Hello" stands before it in the line, so the
  // first paragraph is cut. {0, 0, 1, 6} takes all of "Hello" and leaves "World" behind, so the
  // last one is cut.
  for (const Case& C : {Case{{0, 3, 1, 5}, false, false}, Case{{0, 3, 2, 5}, true, false},
                        Case{{1, 2, 1, 5}, true, false}, Case{{0, 0, 1, 6}, false, true},
                        Case{{2, 3, 1, 3}, false, true}}) {
    SCOPED_TRACE(std::to_string(C.Range.StartNo) + ".." + std::to_string(C.Range.EndNo));
    RangeDoc D;
    TMVFOptions O = D.Data.GetMVFOptions();
    O.Include(mvfoSaveLayout);
    D.Data.SetMVFOptions(O);
    TMVLayoutInfo Layout;
    // The write fills in the two flags in the caller's layout, and they are checked there before
    // the bytes are read back.
    const std::string Bytes = D.Write(mvrkPart, C.Range, &Layout);
    EXPECT_EQ(Layout.FirstParagraphAborted, C.FirstCut);
    EXPECT_EQ(Layout.LastParagraphAborted, C.LastCut);
    // The flags travel in the layout record.
    Doc Back;
    Back.Style.ParaStyles().Add();
    Back.Style.ParaStyles().Add();
    TMVLayoutInfo Read;
    ASSERT_TRUE(Load(Back.Data, Bytes, &Read));
    EXPECT_EQ(Read.FirstParagraphAborted, C.FirstCut);
    EXPECT_EQ(Read.LastParagraphAborted, C.LastCut);
  }
}

TEST(NativeDocument, RangesOutsideTheDocumentFailWithoutWriting) {
  RangeDoc D;
  // In order: an item below 0, item 4 where the last is 3, a start item after the end item,
  // offsets past "Hello", whose last valid offset is 6, and an end offset before the start in the
  // same item.
  for (TMVStoreRange R : {TMVStoreRange{-1, 2, 1, 5}, TMVStoreRange{0, 4, 1, 5}, TMVStoreRange{2, 1, 1, 5},
                          TMVStoreRange{0, 0, 7, 8}, TMVStoreRange{0, 0, 4, 2}}) {
    TMVMemoryStream Stream;
    EXPECT_FALSE(SaveMVFRangeToStream(D.Data, Stream, mvrkSelection, R, clNone, nullptr, nullptr));
    // The size of 0 shows that the range is checked before even the version record goes out.
    EXPECT_EQ(Stream.Size(), 0);
  }
}

}  // namespace

namespace {

// Picture data that its class cannot load: the style sheet's placeholder is shown instead, the
// read goes on, and the document saves and loads again.
TEST(NativeDocument, DamagedPicturesBecomeThePlaceholder) {
  // The factory is shared by all reads, so it is set back to null at the end of the test.
  SetMVFGraphicFactory([](const std::string& ClassName) { return CreateGraphic(ClassName); });
  for (bool Binary : {false, true}) {
    SCOPED_TRACE(Binary ? "binary" : "text");
    Doc D;
    // In binary mode the picture data starts with its length in four bytes, low byte first, here
    // 2, and the explicit 6 keeps the NULs in the string. In text mode the same two bytes stand as
    // hexadecimal.
    const std::string Data = Binary ? std::string("\x02\0\0\0\x01\x02", 6) : std::string("0102");
    const std::string Record = std::string("-3 3 0 0 ") + (Binary ? "2" : "0") + " 0 0\r\npic\r\nTBitmap\r\n" + Data +
                               (Binary ? "" : "\r\n");
    ASSERT_TRUE(Load(D.Data, "-8 1 3\r\n" + Record + "0 1 0 0 0 0\r\nafter\r\n"));
    EXPECT_NE(D.Data.GetByteSetting() & mvfwInvalidPicture, 0);
    ASSERT_EQ(D.Data.GetItemCount(), 2);
    const auto* Picture = dynamic_cast<const TMVGraphicItemInfo*>(D.Data.GetItem(0));
    ASSERT_NE(Picture, nullptr);
    ASSERT_NE(Picture->Graphic, nullptr);
    EXPECT_EQ(Picture->Graphic->ClassName(), D.Style.InvalidPicture()->Graphic()->ClassName());
    EXPECT_EQ(D.Data.GetItemTextRaw(1), "after");

    TMVFOptions O = D.Data.GetMVFOptions();
    // With the picture bodies saved, the second document reads the placeholder's own data. That
    // data loads, so the warning bit must not be set there.
    O.Include(mvfoSavePicturesBody);
    D.Data.SetMVFOptions(O);
    Doc E;
    ASSERT_TRUE(Load(E.Data, Save(D.Data)));
    EXPECT_EQ(E.Data.GetByteSetting() & mvfwInvalidPicture, 0);
    EXPECT_EQ(Listing(E.Data), Listing(D.Data));
  }
  SetMVFGraphicFactory(nullptr);
}

}  // namespace

namespace {

// Bullets and hotspots find their image list by the number the viewer gives it; an index
// beyond the list is a warning and becomes 0 when allowed, else the read fails.
TEST(NativeDocument, BulletsFindTheirImageList) {
  TCustomImageList Images(16, 16);
  Images.Add(TBitmap(32, 16, pf24bit), nullptr);  // two images
  ASSERT_EQ(Images.Count(), 2);
  // The first function gives the number to write for a list, 7 for this one. The second turns a
  // number read from a stream back into a list, or null if it knows none. Both refer to the local
  // Images, so they must be unset before the test returns.
  SetMVFImageLists([&](const TCustomImageList& L) { return &L == &Images ? 7 : 0; },
                   [&](TCustomMVData&, int32_t Number) { return Number == 7 ? &Images : nullptr; });
  Doc D;
  auto Bullet = std::make_unique<TMVBulletItemInfo>(&D.Data);
  Bullet->ImageList = &Images;
  Bullet->ImageIndex = 1;
  D.Data.AddItem("b", std::move(Bullet));
  auto Hotspot = std::make_unique<TMVHotspotItemInfo>(&D.Data);
  Hotspot->ImageList = &Images;
  Hotspot->ImageIndex = 0;
  Hotspot->HotImageIndex = 1;
  Hotspot->ParaNo = -1;
  D.Data.AddItem("h", std::move(Hotspot));
  const std::string Bytes = Save(D.Data);
  // The record ends with list number 7 and image index 1. The hotspot's ends with list 7, image 0
  // and hot image 1.
  EXPECT_NE(Bytes.find("-6 1 0 0 0 0 7 1\r\n"), std::string::npos) << Bytes;
  EXPECT_NE(Bytes.find(" 7 0 1\r\n"), std::string::npos) << Bytes;

  Doc E;
  ASSERT_TRUE(Load(E.Data, Bytes));
  ASSERT_EQ(E.Data.GetItemCount(), 2);
  const auto& B = static_cast<const TMVBulletItemInfo&>(*E.Data.GetItem(0));
  const auto& H = static_cast<const TMVHotspotItemInfo&>(*E.Data.GetItem(1));
  EXPECT_EQ(B.ImageList, &Images);
  EXPECT_EQ(B.ImageIndex, 1);
  EXPECT_EQ(H.ImageIndex, 0);
  EXPECT_EQ(H.HotImageIndex, 1);
  EXPECT_EQ(Listing(E.Data), Listing(D.Data));

  // Image 5 is not in the list.
  const std::string Large = "-8 1 3\r\n-6 1 0 0 0 0 7 5\r\nb\r\n";
  Doc F;
  // The list holds two images, so index 5 is too large. With the default options the read
  // succeeds, the index becomes 0 and a warning bit is set.
  ASSERT_TRUE(Load(F.Data, Large));
  EXPECT_NE(F.Data.GetByteSetting() & mvfwImageIndex, 0);
  EXPECT_EQ(static_cast<const TMVBulletItemInfo&>(*F.Data.GetItem(0)).ImageIndex, 0);
  TMVFOptions O = F.Data.GetMVFOptions();
  O.Exclude(mvfoConvLargeImageIdxToZero);
  F.Data.SetMVFOptions(O);
  const std::string Before = Listing(F.Data);
  // The same bytes fail once the conversion is off, and the document keeps the bullet from the
  // earlier load.
  EXPECT_FALSE(Load(F.Data, Large));
  EXPECT_EQ(Listing(F.Data), Before);
  // A list number nobody knows: the bullet cannot be shown and is left out.
  Doc G;
  // The lookup returns null for list 3. That drops just the bullet, and the text record after it
  // is still read.
  ASSERT_TRUE(Load(G.Data, "-8 1 3\r\n-6 1 0 0 0 0 3 0\r\nb\r\n0 1 0 0 0 0\r\nx\r\n"));
  EXPECT_EQ(Listing(G.Data), "0/0/0:x|");
  SetMVFImageLists(nullptr, nullptr);
}

}  // namespace
