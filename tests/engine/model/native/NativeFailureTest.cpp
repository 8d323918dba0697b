// Why a native document or a plain text fails to load or save: each damaged stream gives one
// reason naming what was wrong, the line and the byte, read from memory and from a file alike.
// Also: large documents read through the file window give what the memory read gives.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/model/EngineRegistration.h"
#include "engine/model/Labels.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/Notes.h"
#include "engine/model/PlainText.h"
#include "engine/model/StandaloneMVData.h"
#include "platform/FailureReason.h"
#include "platform/Stream.h"
#include "tests/support/TestSupport.h"

using namespace mvx;
using namespace mvx::test;
using namespace std::string_literals;

namespace {

struct Doc {
  TMVStyle Style;
  TMVStandaloneData Data{&Style};
  // Lists: list styles of the sheet (it has none of its own).
  explicit Doc(int32_t Lists = 0) {
    RegisterEngineItemClasses();
    // Unknown styles fail the read instead of becoming style 0.
    TMVFOptions O = Data.GetMVFOptions();
    O.Exclude(mvfoConvUnknownStylesToZero);
    Data.SetMVFOptions(O);
    for (int32_t L = 0; L < Lists; ++L) Style.ListStyles().Add()->Levels().Add();
  }
};

// The reason a load from memory records, or "loaded" when it succeeds.
std::string LoadReason(const std::string& Bytes, int32_t Lists = 0) {
  Doc D(Lists);
  TMVMemoryStream Stream;
  Stream.WriteString(Bytes);
  Stream.SetPosition(0);
  TMVLayoutInfo Layout;
  TColor Color = clNone;
  ClearFailureReason();
  if (LoadMVFFromStream(D.Data, Stream, Color, &Layout, nullptr)) return "loaded";
  return FailureReason();
}

std::string LoadFileReason(const std::string& FileName) {
  Doc D;
  TMVLayoutInfo Layout;
  TColor Color = clNone;
  ClearFailureReason();
  if (LoadMVFFromFile(D.Data, FileName, Color, &Layout, nullptr)) return "loaded";
  return FailureReason();
}

std::string Hex(const std::string& Bytes) {
  static const char Digits[] = "0123456789ABCDEF";
  std::string Out;
  for (unsigned char C : Bytes) (Out += Digits[C >> 4]) += Digits[C & 15];
  return Out;
}

struct Damaged {
  const char* Name;
  std::string Bytes;
  const char* Reason;
};

const std::vector<Damaged>& DamagedStreams() {
  // A layout block of kind 0 (with margins) that claims 24 bytes, one short of the margins.
  const std::string ShortLayout = "\0\0\0\0\x18\0\0\0"s + std::string(24, '\0');
  static const std::vector<Damaged> Cases = {
      {"count beyond the lines left", "-8 1 3\r\n0 999999 0 0 0 0\r\nHello\r\n",
       "line 2: data line count 999999 exceeds the lines left at byte 8"},
      {"negative count", "0 -2 0 0\r\n", "line 1: the data line count -2 is negative at byte 0"},
      {"letter for the type", "x 1 0 0 0\r\n", "line 1: the record type is not a number or a quoted style name at byte 0"},
      {"no save format", "-8 1 3\r\n0 1 0 0\r\nA\r\n",
       "line 2: the save format field is missing or not a number at byte 8"},
      {"no minor version", "-8 1\r\n", "line 1: the version record has no minor version at byte 0"},
      // Without a version record there is no options field: the x stands for the flag.
      {"letter in the checkpoint", "-2 1 0 0 0 x\r\nmark\r\n",
       "line 1: the checkpoint's raise-event flag is not a number at byte 0"},
      {"NUL in a header", "-8 1 3\r\n0 1 0 0\0 0\r\n"s, "line 2: the record header holds a NUL byte at byte 8"},
      {"hint without quotes", "-8 1 3\r\n0 1 0 0 0 0 hint\r\nA\r\n",
       "line 2: the text record's hint is not a quoted string at byte 8"},
      {"missing text line", "-8 1 3\r\n0 2 0 0 0 0\r\nOnly one\r\n",
       "line 4: a text line is missing: the data ends at byte 31"},
      {"unknown text style", "-8 1 3\r\n99 1 0 0 0 0\r\nA\r\n",
       "line 2: text style 99 is not in the style sheet's 6 text styles at byte 8"},
      {"unknown paragraph style", "-8 1 3\r\n0 1 50 0 0 0\r\nA\r\n",
       "line 2: paragraph style 50 is not in the style sheet's 2 paragraph styles at byte 8"},
      {"bad hexadecimal", "-8 1 3\r\n0 1 0 8 3 0\r\n0041G1\r\n", "line 3: text line 1 is not hexadecimal at byte 25"},
      {"odd hexadecimal", "-8 1 3\r\n0 1 0 8 3 0\r\n00410\r\n",
       "line 3: text line 1 has an odd number of hexadecimal digits at byte 21"},
      {"UTF-16 line without its end", "-8 1 3\r\n0 1 0 8 0 0\r\nA\0B\0"s,
       "line 3: a text line has no end (U+2029) at byte 21"},
      {"block count beyond the data", "-8 1 3\r\n-9 2 0 0 2 0 1\r\nsheet\r\n\xFF\0\0\0\x0E"s,
       "line 4: the text style table: its byte count does not fit the 1 bytes left at byte 31"},
      {"block after a bare LF", "-8 1 3\r\n-9 2 0 0 2 0 1\r\nsheet\n\1\0\0\0\x0E"s,
       "line 3: the text style table must follow a line ended by CR LF at byte 29"},
      {"style table without its marker", "-8 1 3\r\n-9 2 0 0 0 0 1\r\nsheet\r\n0D00\r\n",
       "line 4: the text style table does not start with a collection (byte 14) at byte 31"},
      {"short layout block", "-8 1 3\r\n-9 2 0 0 0 0 3\r\n\r\n" + Hex(ShortLayout) + "\r\n",
       "line 4: the layout block of 32 bytes is too short for its kind or length at byte 26"},
  };
  return Cases;
}

TEST(NativeFailure, EachDamagedStreamSaysWhatAndWhere) {
  TempDir Dir;
  for (const Damaged& C : DamagedStreams()) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(LoadReason(C.Bytes), C.Reason);
    // Read through the file window, the same reason.
    const std::string File = Dir.File("damaged.mvd");
    WriteFileBytes(File, C.Bytes);
    EXPECT_EQ(LoadFileReason(File), C.Reason);
  }
}

TEST(NativeFailure, EmptyFileIsAnEmptyDocument) {
  TempDir Dir;
  WriteFileBytes(Dir.File("empty.mvd"), "");
  EXPECT_EQ(LoadFileReason(Dir.File("empty.mvd")), "loaded");
  EXPECT_NE(LoadFileReason(Dir.File("missing.mvd")), "loaded");
  EXPECT_FALSE(FailureReason().empty());
}

TEST(NativeFailure, RangeOutsideTheDocumentIsNamed) {
  Doc D;
  D.Data.AddTextNoTag("one", 0, 0);
  TMVMemoryStream Stream;
  TMVStoreRange Range;
  Range.StartNo = 0;
  Range.EndNo = 3;
  ClearFailureReason();
  EXPECT_FALSE(SaveMVFRangeToStream(D.Data, Stream, mvrkSelection, Range, clNone, nullptr, nullptr));
  EXPECT_EQ(FailureReason(), "the range to save (item 0 offset 0 to item 3 offset 1) is not in the 1 items of the document");
}

TEST(NativeFailure, OddUtf16TextSaysWhere) {
  Doc D;
  TMVMemoryStream Stream;
  Stream.WriteString("a\0b"s);
  Stream.SetPosition(0);
  ClearFailureReason();
  EXPECT_FALSE(LoadUnicodeTextFromStream(D.Data, Stream, 0, 0, false));
  EXPECT_EQ(FailureReason(), "UTF-16 text of an odd number of bytes (3): the last byte is half a character at byte 2");
}

// The records of a document Fill makes in a sheet of three lists, without style tables.
std::string ItemRecords(const std::function<void(TCustomMVData&)>& Fill) {
  Doc D(3);
  TMVFOptions O = D.Data.GetMVFOptions();
  for (const TMVFOption Table : {mvfoSaveTextStyles, mvfoSaveParaStyles, mvfoSaveBack, mvfoSaveDocProperties})
    O.Exclude(Table);
  D.Data.SetMVFOptions(O);
  Fill(D.Data);
  TMVMemoryStream Stream;
  EXPECT_TRUE(SaveMVFToStream(D.Data, Stream, false, clNone, nullptr, nullptr));
  return Stream.Bytes();
}

// The style table record of kind Kind (1 text, 2 paragraph, 4 list styles) that a sheet of
// Count such styles writes.
std::string StyleTable(int32_t Kind, int32_t Count) {
  Doc D;
  TCollection& Styles = Kind == 1   ? static_cast<TCollection&>(D.Style.TextStyles())
                        : Kind == 2 ? static_cast<TCollection&>(D.Style.ParaStyles())
                                    : static_cast<TCollection&>(D.Style.ListStyles());
  while (Styles.Count() > Count) Styles.Delete(Styles.Count() - 1);
  while (Styles.Count() < Count) Styles.Add();
  D.Data.AddTextNoTag("x", 0, 0);
  TMVMemoryStream Stream;
  EXPECT_TRUE(SaveMVFToStream(D.Data, Stream, false, clNone, nullptr, nullptr));
  const std::string Bytes = Stream.Bytes();
  const size_t At = Bytes.find("-9 2 0 0 0 0 " + std::to_string(Kind) + "\r\n");
  EXPECT_NE(At, std::string::npos);
  // The header, the empty name line and the table.
  const size_t End = Bytes.find("\r\n", Bytes.find("\r\n", Bytes.find("\r\n", At) + 2) + 2) + 2;
  return Bytes.substr(At, End - At);
}

// Style numbers are checked as each record is read, against the style tables read so far; a
// table that comes after the items and has fewer styles than they name fails the load, naming
// the item, as a number beyond the sheet does.
TEST(NativeFailure, StyleNumbersThatALaterTableRemovesFailTheLoad) {
  const struct {
    const char* Name;
    std::function<void(TCustomMVData&)> Fill;
    int32_t Kind, Count;  // of the table that follows
    const char* Reason;
  } Cases[] = {
      {"a text style", [](TCustomMVData& D) { D.AddTextNoTag("x", 3, 0); }, 1, 2,
       "item 0 (TMVTextItemInfo): text style 3 is not in the style sheet's 2 text styles: a style table after the "
       "item has fewer"},
      {"a paragraph style", [](TCustomMVData& D) { D.AddTextNoTag("x", 0, 1); }, 2, 1,
       "item 0 (TMVTextItemInfo): paragraph style 1 is not in the style sheet's 1 paragraph styles: a style "
       "table after the item has fewer"},
      {"a label's own text style",
       [](TCustomMVData& D) {
         D.AddTextNoTag("x", 0, 0);
         auto Label = std::make_unique<TMVLabelItemInfo>(&D, "label", 4);
         Label->ParaNo = -1;
         D.AddItem("", std::move(Label));
       },
       1, 3,
       "item 1 (TMVLabelItemInfo): text style 4 is not in the style sheet's 3 text styles: a style table after "
       "the item has fewer"},
      {"a marker's list", [](TCustomMVData& D) {
         D.SetListMarker(-1, 2, 0, 0, 0, false);
         D.AddTextNoTag("x", 0, -1);
       },
       4, 1,
       "item 0 (TMVMarkerItemInfo): list style 2 is not in the style sheet's 1 list styles: a style table after "
       "the item has fewer"},
      {"a text style inside a note", [](TCustomMVData& D) {
         D.AddTextNoTag("x", 0, 0);
         auto Note = std::make_unique<TMVFootnoteItemInfo>(&D);
         Note->ParaNo = -1;
         Note->Document->AddTextNoTag("note", 5, 0);
         D.AddItem("", std::move(Note));
       },
       1, 4,
       "item 0 (TMVTextItemInfo) in item 1 (TMVFootnoteItemInfo): text style 5 is not in the style sheet's 4 "
       "text styles: a style table after the item has fewer"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Items = ItemRecords(C.Fill);
    EXPECT_EQ(LoadReason(Items + StyleTable(C.Kind, C.Count), 3), C.Reason);
    // A table that keeps the styles named is no fault.
    EXPECT_EQ(LoadReason(Items + StyleTable(C.Kind, 6), 3), "loaded");
  }
}

// A native file cut inside a line is refused: the writer ends every line it writes, so a line
// the data ends inside is cut off. The reason names the record and where the data ends.
TEST(NativeFailure, ADocumentCutInsideALineIsRefused) {
  Doc Source;
  Source.Style.TextStyles().Items(1)->SetUnicode(true);
  Source.Data.AddTextNoTag("first paragraph", 0, 0);
  Source.Data.AddTextNoTag("second", 0, 0);
  Source.Data.AddTextW(u"\u0416\u0417", 1, -1, int32_t(0));
  Source.Data.AddBreak();
  Source.Data.AddCheckpoint("end", false, int32_t(0));
  TMVMemoryStream Stream;
  ASSERT_TRUE(SaveMVFToStream(Source.Data, Stream, false, clNone, nullptr, nullptr));
  const std::string Bytes = Stream.Bytes();
  ASSERT_EQ(LoadReason(Bytes), "loaded");
  for (size_t Cut = 1; Cut < Bytes.size(); ++Cut) {
    // Between CR and LF the line has ended; after LF a record may have.
    if (Bytes[Cut - 1] == '\r' || Bytes[Cut - 1] == '\n') continue;
    SCOPED_TRACE(Cut);
    const std::string Reason = LoadReason(Bytes.substr(0, Cut));
    EXPECT_NE(Reason, "loaded");
    EXPECT_NE(Reason.find(" at byte "), std::string::npos) << Reason;
  }
  // Cut inside the text style table (a hexadecimal line of an even number of digits), a text
  // line, the UTF-16 text in hexadecimal, a header and the version record.
  const struct {
    const char* Cut;  // the data ends after this
    const char* Reason;
  } Cases[] = {
      {"-9 2 0 0 0 0 1\r\n\r\n0E01", "the text style table is cut off: the data ends inside data line 2 of 2"},
      {"first parag", "the text record is cut off: the data ends inside data line 1 of 2"},
      {"second\r\n1 1 -1 9 3 0\r\n1604", "the text record is cut off: the data ends inside data line 1 of 1"},
      {"-1 0 0 0 0", "the record is cut off: the data ends inside its header"},
      {"-8 1 3", "the record is cut off: the data ends inside its header"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Cut);
    const size_t At = Bytes.find(C.Cut);
    ASSERT_NE(At, std::string::npos);
    const size_t Length = At + std::string(C.Cut).size();
    const std::string Reason = LoadReason(Bytes.substr(0, Length));
    EXPECT_NE(Reason.find(C.Reason), std::string::npos) << Reason;
    EXPECT_NE(Reason.find(" at byte " + std::to_string(Length)), std::string::npos) << Reason;
  }
  // A stream without a version record is read as it comes: its last line may end the data.
  EXPECT_EQ(LoadReason("0 1 0 0\r\nOld"), "loaded");
}

// Documents larger than the file window: lines, UTF-16 lines and binary blocks that straddle
// its edge, and a block larger than the window, read from a file as from memory.
TEST(NativeFailure, FileWindowReadsWhatMemoryReads) {
  for (const bool Binary : {false, true}) {
    SCOPED_TRACE(Binary ? "binary" : "text");
    Doc Source;
    Source.Style.TextStyles().Items(1)->SetUnicode(true);
    TMVFOptions O = Source.Data.GetMVFOptions();
    if (Binary) O.Include(mvfoSaveBinary);
    Source.Data.SetMVFOptions(O);
    for (int I = 0; I < 10000; ++I) {
      const std::string Line = "line " + std::to_string(I) + std::string(size_t(I % 97), 'x');
      if (I % 3 == 0)
        Source.Data.AddTextW(std::u16string(Line.begin(), Line.end()) + u"\u0416", 1, I % 2, int32_t(0));
      else
        Source.Data.AddTextNoTag(Line, 0, I % 2 == 0 ? 0 : -1);
    }
    // One text far larger than the window.
    Source.Data.AddTextW(std::u16string(size_t(700000), u'\u00e9'), 1, 0, int32_t(0));
    TMVMemoryStream Saved;
    ASSERT_TRUE(SaveMVFToStream(Source.Data, Saved, false, clNone, nullptr, nullptr));
    ASSERT_GT(Saved.Size(), int64_t(3) << 19);  // more than the window

    TempDir Dir;
    ASSERT_TRUE(SaveMVFToFile(Source.Data, Dir.File("big.mvd"), false, clNone, nullptr, nullptr));
    ASSERT_EQ(ReadFileBytes(Dir.File("big.mvd")), Saved.Bytes());

    Doc FromMemory, FromFile;
    TColor Color = clNone;
    Saved.SetPosition(0);
    ASSERT_TRUE(LoadMVFFromStream(FromMemory.Data, Saved, Color, nullptr, nullptr));
    ASSERT_TRUE(LoadMVFFromFile(FromFile.Data, Dir.File("big.mvd"), Color, nullptr, nullptr));
    ASSERT_EQ(FromFile.Data.GetItemCount(), Source.Data.GetItemCount());
    ASSERT_EQ(FromMemory.Data.GetItemCount(), Source.Data.GetItemCount());
    for (int32_t I = 0; I < Source.Data.GetItemCount(); ++I) {
      ASSERT_EQ(FromFile.Data.GetItemTextRaw(I), Source.Data.GetItemTextRaw(I)) << I;
      ASSERT_EQ(FromMemory.Data.GetItemTextRaw(I), Source.Data.GetItemTextRaw(I)) << I;
      ASSERT_EQ(FromFile.Data.GetItem(I)->ItemOptions, Source.Data.GetItem(I)->ItemOptions) << I;
    }
  }
}

}  // namespace
