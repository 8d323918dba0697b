/*
 * Checks the Palm Doc format from both ends: byte tables and random texts pin down the compression
 * of a single record, then whole books are saved to a temporary folder and read back. What
 * TDocFile writes is examined through TPalmPDB or as raw file bytes; damaged and foreign books are
 * mostly put together by hand with TRawDatabase. ReadRecord counts from 1, so record 1 describes
 * the book, the text starts at 2 and the bookmarks come last, while the failure reasons call that
 * first record 0. Later tests feed SaveText through a stream in odd pieces and compare the file
 * with that of the whole text.
 */
#include "formats/palm/DocFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <random>

#include "formats/palm/PalmDocCompression.h"
#include "platform/FailureReason.h"
#include "platform/Stream.h"
#include "tests/formats/palm/ExhaustiveEncoder.h"
#include "tests/formats/palm/PalmTestBooks.h"
#include "tests/support/TestSupport.h"

using namespace mvx::test;

namespace {

// Takes ints so that values above 0x7F can be listed without a narrowing error, and keeps zero
// bytes, at which a string built from a plain literal would end.
std::string Bytes(std::initializer_list<int> Values) {
  std::string S;
  for (int V : Values)
    S.push_back(char(V));
  return S;
}

// A book written by SaveText, with its file.
struct TSavedBook {
  // Must stay above FileName, whose initializer calls Dir.File: members are initialized in the
  // order they are declared.
  TempDir Dir;
  std::string FileName = Dir.File("book.pdb");
  // Collects the percentages reported by SaveText. It is not cleared between calls, so a second
  // Save on the same object would add to the list.
  std::vector<int> Progress;

  // Positions in Marks count the characters of Text as passed in, with CR LF as two. The bookmarks
  // go into the book before SaveText, which writes them together with the text.
  void Save(const std::string& Text, bool Compressed,
            const std::vector<std::pair<std::string, int32_t>>& Marks = {}) {
    auto Book = TDocFile::CreateNew(FileName, Compressed, "Title");
    for (const auto& [Name, Position] : Marks) {
      auto Mark = std::make_unique<TBookmark>();
      Mark->Name = Name;
      Mark->Position = Position;
      Book->Bookmarks.push_back(std::move(Mark));
    }
    Book->SaveText(Text, [this](int Percent) { Progress.push_back(Percent); });
  }
  // Opens the file afresh for the one record. No counts from 1: in a book with one text record, 1
  // describes the book, 2 is the text and 3 the first bookmark.
  std::string Record(int32_t No) {
    TPalmPDB Db(FileName, true);
    return Db.ReadRecord(No);
  }
};

// A refused record comes back as a visible word, so that a failed comparison shows damage and not
// just an empty text.
std::string Decode(const std::string& Record) {
  std::string Text;
  if (!mvx::palm::DecompressText(Record, Text))
    return "<damaged>";
  return Text;
}

}  // namespace

TEST(PalmDocCompression, DecodesEachKindOfByte) {
  // The two bytes of a copy command hold the distance above the lowest three bits and the length
  // less 3 in those bits. 0x80 0x13 carries 0x13, binary 10 011: distance 2, length 3 + 3 = 6. The
  // copy is longer than its distance, so it has to go byte by byte and reread what it has just
  // written, turning "ab" into "abababab". A space pair is the letter with its top bit set: 0xC2
  // is a space and 0x42, "B".
  const std::pair<std::string, std::string> Cases[] = {
      {Bytes({0x41, 0xC2}), "A B"},        // space pair
      {Bytes({0x41, 0x00, 0x42}), "A B"},  // 0 reads as a space
      {Bytes({0x03, 0x01, 0x80, 0xFF, 0x7A}), Bytes({0x01, 0x80, 0xFF, 0x7A})},  // escape run
      {Bytes({'a', 'b', 0x80, 0x13}), "abababab"},     // distance 2, length 6, overlapping
      {Bytes({'x', 'y', 'z', 0x80, 0x18}), "xyzxyz"},  // distance 3, length 3
      {Bytes({0x09, 0x7F}), Bytes({0x09, 0x7F})},
      {"", ""},
  };
  for (const auto& [Record, Text] : Cases)
    EXPECT_EQ(Decode(Record), Text);
}

TEST(PalmDocCompression, DamagedRecordsAreRefused) {
  const std::string Cases[] = {
      Bytes({0x80, 0x08}),       // distance 1 with nothing decoded yet
      Bytes({'a', 0x80, 0x10}),  // distance 2 beyond one byte of output
      Bytes({'a', 0x80, 0x00}),  // distance 0
      Bytes({0x05, 'a', 'b'}),   // escape of 5 with 2 bytes left
      Bytes({'a', 'b', 0x80}),   // pair byte at the end
      Bytes({0x01}),             // escape at the end
  };
  for (const auto& Record : Cases) {
    // Starts out filled to show that a refusal empties the output, also when a byte was decoded
    // before the damage, as with the "a" of the second case.
    std::string Text = "stale";
    EXPECT_FALSE(mvx::palm::DecompressText(Record, Text));
    EXPECT_TRUE(Text.empty());
  }
}

TEST(PalmDocCompression, EncodesAsTheReaderExpects) {
  // In the first case 0x24 is binary 100 100, so distance 4 and length 7; four letters, seven
  // copied and the literal "d" make the 12. An escape run holds at most 8 bytes, which is why nine
  // of them need a second count byte. Nine bytes of 5 become an escaped 5, a copy of distance 1
  // and length 7 (0x0C is 1 100), and another escaped 5.
  const std::pair<std::string, std::string> Cases[] = {
      // A match reaching the end of the piece leaves its last byte to a literal.
      {"abcdabcdabcd", Bytes({'a', 'b', 'c', 'd', 0x80, 0x24, 'd'})},
      {"a b", Bytes({'a', 0xE2})},      // space and letter in one byte
      {"a 1", Bytes({'a', ' ', '1'})},  // a digit does not pair with a space
      {"a  b", Bytes({'a', ' ', 0xE2})},
      {"end ", Bytes({'e', 'n', 'd', ' '})},                      // pending space at the end
      {Bytes({1, 2, 0x80, 0xFF}), Bytes({4, 1, 2, 0x80, 0xFF})},  // escapes merged
      {Bytes({1, 2, 3, 4, 5, 6, 7, 8, 0x80}), Bytes({8, 1, 2, 3, 4, 5, 6, 7, 8, 1, 0x80})},
      {std::string(9, '\x05'), Bytes({1, 5, 0x80, 0x0C, 1, 5})},  // runs become pairs too
      {"", ""},
  };
  for (const auto& [Text, Coded] : Cases) {
    SCOPED_TRACE(Text);
    EXPECT_EQ(TDocFile::CompressRecord(Text), Coded);
  }
}

TEST(PalmDocCompression, EveryTextSurvivesTheRoundTrip) {
  // The fixed seed gives the same texts on each run, so the round number in a failure message is
  // enough to find the text again.
  std::mt19937 Random(7);
  for (int Round = 0; Round < 60; ++Round) {
    // Lengths run from 0 to 4096, so both an empty text and a full record are within range.
    const size_t Length = Random() % 4097;
    std::string Text(Length, '\0');
    // Rounds take turns between all byte values, the four values 0 to 3 and a set of common
    // letters. The first two contain zero bytes, which the encoder cannot store bare: the decoder
    // reads a lone 0 as a space.
    const int Alphabet = Round % 3 == 0 ? 256 : Round % 3 == 1 ? 4 : 40;
    for (char& C : Text)
      C = char(Alphabet == 40 ? " etaoinshrdlu\n.,ETAOINSHRDLUcmfwypvbgkqjxz"[Random() % 40]
                              : int(Random() % Alphabet));
    const std::string Coded = TDocFile::CompressRecord(Text);
    ASSERT_EQ(Decode(Coded), Text) << "round " << Round;
    // The bound means no longer than the text itself. Texts of all byte values are exempt, since
    // bytes from 0x80 up need escape counts and random ones offer few matches to make up for them.
    if (Alphabet != 256) {
      EXPECT_LT(Coded.size(), Text.size() + 1) << "round " << Round;
    }
  }
}

// The matcher must find the longest match the search through the whole window finds, on text
// of every kind: no piece may come out longer than that search makes it.
TEST(PalmDocCompression, NeverLongerThanTheExhaustiveSearch) {
  static const char* const Words[] = {"the", "of", "and", "a", "to", "in", "was", "that", "with",
                                      "his", "carriage", "morning", "Pemberton", "said", "there"};
  // Appends pieces until three records' worth is reached. Pieces of several characters may
  // overshoot, which leaves a short fourth record for the loop below to compress as well.
  auto Generated = [](uint32_t Seed, auto Piece) {
    std::mt19937 Random(Seed);
    std::string Text;
    while (Text.size() < 3 * 4096)
      Text += Piece(Random);
    return Text;
  };
  const std::pair<const char*, std::string> Cases[] = {
      {"prose", Generated(1, [](std::mt19937& R) {
         return std::string(Words[R() % 15]) + (R() % 9 == 0 ? ".\n" : R() % 7 == 0 ? ", " : " ");
       })},
      {"four letters",
       Generated(2, [](std::mt19937& R) { return std::string(1, "acgt"[R() % 4]); })},
      {"bytes", Generated(3, [](std::mt19937& R) { return std::string(1, char(R())); })},
      {"numbered lines", Generated(4, [](std::mt19937& R) {
         return "Line " + std::to_string(R() % 1000) + " of the book,\r\n";
       })},
      {"accented words", Generated(5, [](std::mt19937& R) {
         // The accented letters are single bytes above 0x7F, which cost an escape count unless a
         // copy covers them.
         static const char* const Accented[] = {"\xE9t\xE9 ", "\xE0 la ", "for\xEAt ", "gar\xE7on ",
                                                "d\xE9j\xE0 ", "\xE9\xE8\xEA\xEB\xE0 "};
         return std::string(Accented[R() % 6]);
       })},
      {"indented code", Generated(6, [](std::mt19937& R) {
         return std::string(4 * (R() % 4), ' ') +
                (R() % 2 ? "if (Value != nullptr) {\n" : "return Result + Offset;\n");
       })},
      {"one byte", std::string(3 * 4096, 'a')},
  };
  for (const auto& [Kind, Text] : Cases) {
    SCOPED_TRACE(Kind);
    // Records are compressed on their own, so the search is compared piece by piece and no match
    // may reach into the piece before.
    for (size_t At = 0; At < Text.size(); At += 4096) {
      const std::string Piece = Text.substr(At, 4096);
      const std::string Coded = TDocFile::CompressRecord(Piece);
      // Less than or equal, because the text may be coded in another way as long as it takes no
      // more room. The decode below makes sure that a short result is also a right one.
      EXPECT_LE(Coded.size(), mvx::test::exhaustive::Compress(Piece).size()) << "piece at " << At;
      EXPECT_EQ(Decode(Coded), Piece) << "piece at " << At;
    }
  }
}

TEST(DocFile, SavingGivesTheRecordsOfTheBook) {
  struct Case {
    std::string Text;
    bool Compressed;
    int TextRecords;
    std::string Stored;  // the text as kept in the book
  };
  // An empty text is stored as a single space, so that the book still has one text record. 8192
  // characters fill two records exactly and one more opens a third. CR LF, a lone CR and a lone LF
  // are each kept as one LF, so "\r\r\n" becomes two.
  const Case Cases[] = {
      {"", false, 1, " "},
      {"", true, 1, " "},
      {std::string(8192, 'x'), false, 2, std::string(8192, 'x')},
      {std::string(8193, 'x'), true, 3, std::string(8193, 'x')},
      {"one\r\ntwo\rthree\nfour\r\r\n", false, 1, "one\ntwo\nthree\nfour\n\n"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Text.size());
    TSavedBook Saved;
    Saved.Save(C.Text, C.Compressed);
    TPalmPDB Db(Saved.FileName, true);
    ASSERT_EQ(Db.RecordCount(), 1 + C.TextRecords);
    // The length in the first record counts the text as stored, after the line breaks are
    // shortened: 1 for the empty text, not 0.
    const std::string Info = Db.ReadRecord(1);
    EXPECT_EQ(Info, BookInfo(C.Compressed, uint32_t(C.Stored.size()), uint32_t(C.TextRecords)));
    std::string Stored;
    for (int32_t No = 2; No <= Db.RecordCount(); ++No)
      Stored += C.Compressed ? Decode(Db.ReadRecord(No)) : Db.ReadRecord(No);
    EXPECT_EQ(Stored, C.Stored);
    EXPECT_EQ(Saved.Progress.back(), 100);
    // Progress is reported once for each text record, not once for each percent.
    EXPECT_EQ(int(Saved.Progress.size()), C.TextRecords);
    EXPECT_EQ(Db.Name, "Title");
    EXPECT_TRUE(Db.Backup);
  }
}

TEST(DocFile, ProgressStaysWithinAHundred) {
  TSavedBook Saved;
  Saved.Save(std::string(4096 * 3, 'p'), true);
  // Percentages are rounded to the nearest, not cut: two records of three are 66.7 percent and
  // give 67.
  EXPECT_EQ(Saved.Progress, (std::vector<int>{33, 67, 100}));
}

// The header takes 78 bytes and each record entry 8: four of offset, one of attributes and three
// of unique ID. Hence entry 1 starts at 86, and its attributes at 90. The first record and the
// text records carry attribute 0x40 and IDs that count up from 0x6FA001; the bookmark has zeros
// for both.
TEST(DocFile, RecordAttributesAndUniqueIDs) {
  TSavedBook Saved;
  Saved.Save(std::string(5000, 'a'), false, {{"mark", 3}});
  const std::string File = ReadFileBytes(Saved.FileName);
  // Entries: record 0, two text records, one bookmark.
  EXPECT_EQ(File.substr(78 + 4, 4), Bytes({0x40, 0x6F, 0xA0, 0x01}));
  EXPECT_EQ(File.substr(86 + 4, 4), Bytes({0x40, 0x6F, 0xA0, 0x02}));
  EXPECT_EQ(File.substr(94 + 4, 4), Bytes({0x40, 0x6F, 0xA0, 0x03}));
  EXPECT_EQ(File.substr(102 + 4, 4), Bytes({0, 0, 0, 0}));
}

TEST(DocFile, BookmarksFollowTheLineBreaks) {
  TSavedBook Saved;
  // Saved with CR LF: the bookmark after the break is stored one earlier.
  Saved.Save("abcd\r\nefghijklmn", false,
             {{"after", 11}, {"before", 2}, {"a name longer than sixteen", 4}});
  // Records follow the order of the Bookmarks list, not that of the positions. "after" moves from
  // 11 to 10 because one CR before it is dropped; position 4 is the CR itself, with no break
  // before it, and stays. A name is cut to 16 bytes.
  EXPECT_EQ(Saved.Record(3), BookmarkRecord("after", 10));
  EXPECT_EQ(Saved.Record(4), BookmarkRecord("before", 2));
  EXPECT_EQ(Saved.Record(5), BookmarkRecord("a name longer th", 4));

  TDocFile Book(Saved.FileName);
  ASSERT_EQ(Book.Bookmarks.size(), 3u);
  EXPECT_EQ(Book.Bookmarks[0]->Name, "after");
  EXPECT_EQ(Book.Bookmarks[0]->Position, 10);  // before the text is read
  // Reading the text puts the CRs back and with that moves the bookmarks to positions in the
  // returned text. Positions taken before this call still count the stored text.
  EXPECT_EQ(Book.GetText(), "abcd\r\nefghijklmn");
  EXPECT_EQ(Book.Bookmarks[0]->Position, 11);
  EXPECT_EQ(Book.Bookmarks[1]->Position, 2);
  EXPECT_EQ(Book.Bookmarks[2]->Name, "a name longer th");
  EXPECT_EQ(Book.Bookmarks[2]->Position, 4);
  // Reading again does not move them twice.
  Book.GetText();
  EXPECT_EQ(Book.Bookmarks[0]->Position, 11);
}

TEST(DocFile, LineFeedsReadBackAsPairs) {
  // The text records of each book, and the bookmark stored at 10.
  struct Case {
    std::vector<std::string> Records;
    std::string Text;
    int32_t Mark;
  };
  // A mark grows by one for each bare LF or CR before it. In the first book the LF after "abcd"
  // moves 10 to 11. In the second that break is already a pair and the next one lies behind the
  // mark, so it stays at 10, even though the pair is split between two records.
  const Case Cases[] = {
      {{"abcd\nefghijklmn\rx\r\ny"}, "abcd\r\nefghijklmn\r\nx\r\ny", 11},
      // A pair split between two records stays one pair; a CR ending the book gets its LF.
      {{"abcd\r", "\nefghijk\r", "lmn\r"}, "abcd\r\nefghijk\r\nlmn\r\n", 10},
      {{"abcd\n", "efghijklmn\n"}, "abcd\r\nefghijklmn\r\n", 11},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Text);
    TempDir Dir;
    TRawDatabase Raw;
    // The text length is given as 0 here; the text must come back whole all the same.
    Raw.Records = {BookInfo(false, 0, uint32_t(C.Records.size()))};
    Raw.Records.insert(Raw.Records.end(), C.Records.begin(), C.Records.end());
    Raw.Records.push_back(BookmarkRecord("m", 10));
    WriteFileBytes(Dir.File("lf.pdb"), BuildDatabase(Raw));
    TDocFile Book(Dir.File("lf.pdb"));
    EXPECT_FALSE(Book.IsPeanut);
    EXPECT_EQ(Book.GetText(), C.Text);
    ASSERT_EQ(Book.Bookmarks.size(), 1u);
    EXPECT_EQ(Book.Bookmarks[0]->Position, C.Mark);
  }
}

TEST(DocFile, SavedTextReadsBack) {
  std::mt19937 Random(11);
  std::string Text;
  while (Text.size() < 20000)
    Text += std::string("Line ") + std::to_string(Random() % 1000) + " of the book,\r\n";
  // The length of 9 is needed to get past the zero byte in the middle, and it takes in the
  // literal's closing zero too. Both must come back as zeros from the compressed book, not as
  // spaces.
  Text += std::string("\x01\x80\xff\x00 end", 9);
  for (bool Compressed : {false, true}) {
    TSavedBook Saved;
    Saved.Save(Text, Compressed);
    TDocFile Book(Saved.FileName);
    EXPECT_EQ(Book.Compressed, Compressed);
    EXPECT_EQ(Book.TextRecordCount, 5);
    EXPECT_EQ(Book.GetText(), Text);
    if (Compressed) {
      EXPECT_LT(mvx::test::ReadFileBytes(Saved.FileName).size(), Text.size() / 2);
    }
  }
}

TEST(DocFile, CountsTheCharactersItsCodePageLacks) {
  struct Case {
    std::u16string Text;
    uint32_t CodePage;
    std::string Stored;
    int64_t Replaced;
  };
  // Only characters the code page cannot hold are counted, not question marks already in the text:
  // "? and \xE9?" has two but counts one. A character outside the basic plane counts as two in
  // 1252, one for each UTF-16 unit, while UTF-8 (65001) holds it as four bytes and counts none.
  const Case Cases[] = {
      {u"plain? text", 1252, "plain? text", 0},
      {u"\u0416 and \u00E9?", 1252, "? and \xE9?", 1},
      {u"\u65E5\u672C", 1252, "??", 2},
      {u"a\U0001F600", 1252, "a??", 2},  // two UTF-16 units
      {u"\u65E5\u672C?\u0E01", 932, "\x93\xFA\x96\x7B??", 1},
      {u"\u0416\U0001F600", 65001, "\xD0\x96\xF0\x9F\x98\x80", 0},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Stored);
    TempDir Dir;
    auto Book = TDocFile::CreateNew(Dir.File("cp.pdb"), false, "cp");
    Book->SaveText(C.Text, C.CodePage);
    EXPECT_EQ(Book->ReplacedCharacters(), C.Replaced);
    // Book is still alive at this point, so SaveText must have left a complete file behind when it
    // returned.
    TDocFile Back(Dir.File("cp.pdb"));
    EXPECT_EQ(Back.GetText(), C.Stored);
  }
}

// Long texts are compressed by several threads: every record must still hold its own piece.
TEST(DocFile, ManyRecordsKeepTheirOrder) {
  std::string Text;
  // 7919 and 100003 have no common factor, so the line numbers do not repeat within this text.
  // Records therefore differ, and two that changed places would be noticed.
  for (int Piece = 0; Text.size() < 300 * 4096; ++Piece)
    Text += "Line " + std::to_string(Piece * 7919 % 100003) + " of a long book\n";
  Text.resize(300 * 4096);
  TSavedBook Saved;
  Saved.Save(Text, true);
  TPalmPDB Db(Saved.FileName, true);
  ASSERT_EQ(Db.RecordCount(), 1 + 300);
  // Record No holds the piece at (No - 2) * 4096, since the text starts at record 2. The message
  // counts text records from 1.
  for (int32_t No = 2; No <= Db.RecordCount(); ++No)
    ASSERT_EQ(Db.ReadRecord(No), TDocFile::CompressRecord(Text.substr(size_t(No - 2) * 4096, 4096)))
        << "record " << No - 1;
  EXPECT_EQ(int(Saved.Progress.size()), 300);
  // Reports must not go backwards, whichever thread finishes first. Equal neighbours are fine: 300
  // reports share at most 101 values.
  EXPECT_TRUE(std::is_sorted(Saved.Progress.begin(), Saved.Progress.end()));
}

TEST(DocFile, PeanutPressBooksAreUnmaskedAndLoseTheirMarkup) {
  // XOR with a constant undoes itself, so the same step both masks and unmasks.
  auto Mask = [](std::string S) {
    for (char& C : S)
      C = char(uint8_t(C) ^ 0xA5);
    return S;
  };
  // A backslash starts a markup command. "\a" takes three characters as a decimal code: 065 gives
  // "A", while 0x1 is no number and gives "?". A backslash at the very end is dropped, and line
  // breaks become CR LF as in other books.
  const std::pair<std::string, std::string> Cases[] = {
      {"\\bword\\b", "word"},
      {"\\a065\\a0x1 and \\q\\\\i", "A? and q"},
      {"trailing\\", "trailing"},
      {"line\nbreak", "line\r\nbreak"},
  };
  for (const auto& [Stored, Text] : Cases) {
    for (bool Compressed : {false, true}) {
      SCOPED_TRACE(Stored);
      TempDir Dir;
      TRawDatabase Raw;
      Raw.Type = "PNRD";
      Raw.Creator = "PPRS";
      std::string Info = BookInfo(false, 0, 2);  // count + 1 at offset 8
      // The second byte of the first record tells the compression: 2 for compressed, 0 for plain.
      Info[1] = Compressed ? 0x02 : 0x00;
      const std::string Record = Compressed ? TDocFile::CompressRecord(Stored) : Stored;
      // Only the text record is masked, and only after compression, so the reader has to unmask
      // before it decodes.
      Raw.Records = {Info, Mask(Record)};
      WriteFileBytes(Dir.File("pp.pdb"), BuildDatabase(Raw));
      TDocFile Book(Dir.File("pp.pdb"));
      EXPECT_TRUE(Book.IsPeanut);
      EXPECT_EQ(Book.TextRecordCount, 1);
      EXPECT_EQ(Book.GetText(), Text);
    }
  }
}

TEST(DocFile, TypeAndCreatorAreComparedWithoutCase) {
  // Type and creator must both match: a right type with the creator "BOOK" is refused.
  const std::tuple<std::string, std::string, std::string> Cases[] = {
      {"TEXT", "READ", ""},
      {"text", "read", ""},
      {"TEXt", "BOOK", "This is not a valid Doc file"},
      {"BOOK", "MOBI", "This is not a valid Doc file"},
  };
  for (const auto& [Type, Creator, Message] : Cases) {
    TempDir Dir;
    TRawDatabase Raw;
    Raw.Type = Type;
    Raw.Creator = Creator;
    Raw.Records = {BookInfo(false, 2, 1), "hi"};
    WriteFileBytes(Dir.File("b.pdb"), BuildDatabase(Raw));
    try {
      TDocFile Book(Dir.File("b.pdb"));
      EXPECT_EQ(Book.GetText(), "hi");
      // Reached only if the book opened. For a case that should be refused the expected message is
      // not empty, so this line then fails.
      EXPECT_EQ(Message, "");
    } catch (const EInvalidDocFile& E) {
      EXPECT_EQ(E.Message(), Message);
    }
  }
}

TEST(DocFile, DamagedBooksRaiseTheirErrorsAndSayWhere) {
  auto Book = [](std::vector<std::string> Records) {
    TRawDatabase Raw;
    Raw.Records = std::move(Records);
    return BuildDatabase(Raw);
  };
  auto OtherBook = [] {
    TRawDatabase Raw;
    Raw.Type = "BOOK";
    Raw.Creator = "MOBI";
    Raw.Records = {BookInfo(false, 2, 1), "hi"};
    return BuildDatabase(Raw);
  };
  const std::string Bad = "Error reading Doc file";
  TRawDatabase Scrambled;
  // Three entries of 8 bytes after the 78 of the header end at 102, where the first record starts.
  // The next two are put at 120 and 118, out of order. The reason points at the entry that breaks
  // the order, the third one, at 78 + 16 = 94.
  Scrambled.Records = {BookInfo(false, 4, 2), "ab", "cd"};
  Scrambled.Offsets = {78 + 24, 78 + 24 + 16 + 2, 78 + 24 + 16};
  // With two records, record 0 starts at byte 94 and record 1 at byte 110.
  const std::tuple<std::string, std::string, std::string> Cases[] = {
      {Book({BookInfo(true, 3, 1), Bytes({0x80, 0x08})}), Bad,
       "text record 1: a copy command reaches back before the start of the record's text at "
       "byte 110"},
      {Book({BookInfo(true, 3, 1), Bytes({'a', 0x80, 0x00})}), Bad,
       "text record 1: a copy command has a distance of 0 at byte 111"},
      {Book({BookInfo(true, 3, 1), Bytes({0x07, 'a'})}), Bad,
       "text record 1: a run of literal bytes is cut off by the end of the record at byte 110"},
      {Book({BookInfo(true, 3, 1), Bytes({'a', 0x81})}), Bad,
       "text record 1: a copy command is cut off by the end of the record at byte 111"},
      {Book({BookInfo(false, 3, 1).substr(0, 15), "abc"}), Bad,
       "record 0, which describes the book, holds 15 bytes, fewer than 16 at byte 94"},
      {Book({}), Bad, "the database has no record 0, which describes the book at byte 76"},
      {Book({BookInfo(false, 3, 1), "abc", BookmarkRecord("m", 1).substr(0, 19)}), Bad,
       "bookmark record 2 holds 19 bytes, fewer than 20 at byte 121"},
      {Book({BookInfo(false, 3, 4), "abc"}), Bad,
       "record 0 announces 4 text records, but the database holds only 1 after it at byte 102"},
      {BuildDatabase(Scrambled), "Invalid Palm database: the record headers are corrupt",
       "record 2 offset 118 lies before that of record 1 (120) at byte 94"},
      {Book({BookInfo(false, 3, 1), "abc"}).substr(0, 70), "Error reading file",
       "the file holds 70 bytes, fewer than the 78 of a Palm database header"},
      {OtherBook(), "This is not a valid Doc file",
       "type \"BOOK\" and creator \"MOBI\" are those of neither a Palm DOC book (TEXt, REAd) "
       "nor a Peanut Press book (PNRD, PPRS) at byte 60"},
  };
  for (size_t I = 0; I < std::size(Cases); ++I) {
    SCOPED_TRACE(I);
    const auto& [File, Message, Reason] = Cases[I];
    TempDir Dir;
    WriteFileBytes(Dir.File("bad.pdb"), File);
    // Cleared for each case, so that a reason left by the case before cannot stand in for one that
    // was not set.
    mvx::ClearFailureReason();
    std::string Error = "no error";
    try {
      // Damage may show when the book is opened or only when its text is decoded, so both calls
      // are inside the try.
      TDocFile Doc(Dir.File("bad.pdb"));
      Doc.GetText();
    } catch (const Exception& E) {
      Error = E.Message();
    }
    EXPECT_EQ(Error, Message);
    EXPECT_EQ(mvx::FailureReason(), Reason);
  }
}

TEST(DocFile, FailedSavesSayWhy) {
  TempDir Dir;
  auto Book = TDocFile::CreateNew(Dir.File("huge.pdb"), false, "huge");
  // 5000 characters make two text records; with record 0 and 65533 bookmarks that is 65536, one
  // above the limit.
  for (int I = 0; I < 65533; ++I)
    Book->Bookmarks.push_back(std::make_unique<TBookmark>());
  // Record 0, two text records and the bookmarks: one more than a database holds.
  mvx::ClearFailureReason();
  EXPECT_THROW(Book->SaveText(std::string(5000, 'z')), EInvalidPalmDatabase);
  EXPECT_EQ(mvx::FailureReason(),
            "the text and its bookmarks need 65536 records; a Palm database holds at most 65535");
  EXPECT_FALSE(mvx::FileExists(Dir.File("huge.pdb")));

  // Creating the book in a folder that does not exist raises nothing yet; the error comes with
  // SaveText, and its reason is the system's own text.
  auto Lost = TDocFile::CreateNew(Dir.File("no such folder/book.pdb"), true, "lost");
  mvx::ClearFailureReason();
  EXPECT_THROW(Lost->SaveText(std::string("text")), Exception);
  EXPECT_EQ(mvx::FailureReason(), mvx::SystemErrorText(ENOENT));
}

TEST(DocFile, ReadsTheSampleBooks) {
  const std::string Fox =
      "The quick brown fox\r\njumps over the lazy dog.\r\nThe quick brown fox jumps again.\r\n";
  const std::pair<const char*, std::string> Cases[] = {
      {"palm/bookmarks.pdb", std::string("abababab  cd\x01\x80\xff", 15)},
      {"palm/peanut.pdb", "Peanut bookA\r\n"},
      {"palm/txt2pdbdoc-plain.pdb", Fox},
      {"palm/txt2pdbdoc-compressed.pdb", Fox},
      {"palm/bad-distance.pdb", "Error reading Doc file"},
      {"palm/bad-count.pdb", "Error reading Doc file"},
  };
  for (const auto& [File, Expected] : Cases) {
    SCOPED_TRACE(File);
    std::string Text;
    try {
      TDocFile Book(DataPath(File));
      Text = Book.GetText();
    } catch (const Exception& E) {
      // The error message takes the place of the text, so one table serves both readable and
      // damaged books.
      Text = E.Message();
    }
    EXPECT_EQ(Text, Expected);
  }
  TDocFile Book(DataPath("palm/bookmarks.pdb"));
  ASSERT_EQ(Book.Bookmarks.size(), 2u);
  EXPECT_EQ(Book.Bookmarks[1]->Name, "second");
  EXPECT_EQ(Book.Bookmarks[1]->Position, 5);
}

TEST(DocFile, SavingAnOpenedBookReplacesAllItsRecords) {
  TSavedBook Saved;
  Saved.Save(std::string(9000, 'l'), true, {{"mark", 100}});
  {
    TDocFile Book(Saved.FileName);
    // 9000 characters take three records; with the first record and the bookmark that makes 5.
    ASSERT_EQ(Book.RecordCount(), 5);
    EXPECT_EQ(Book.GetText(), std::string(9000, 'l'));
    Book.SaveText("short\r\ntext");
  }
  // The block above has closed the book, so this reads what is in the file. The two text records
  // no longer needed must be gone. The bookmark stays although its position, 100, lies past the 11
  // characters of the new text.
  TDocFile Again(Saved.FileName);
  EXPECT_EQ(Again.RecordCount(), 3);  // record 0, one text record, the bookmark
  EXPECT_EQ(Again.GetText(), "short\r\ntext");
  ASSERT_EQ(Again.Bookmarks.size(), 1u);
  EXPECT_EQ(Again.Bookmarks[0]->Name, "mark");
}

namespace {

// Hands Text to the stream as the little-endian bytes of its units, in writes of 1, 2, 3, 5, 7
// and 64 bytes and then one of 64 KB and an odd few bytes more (a different few each time), so
// that writes cut units, CR LF pairs and marks from their letters, and the large ones end at
// every place of a repeated line.
void WriteInPieces(TStream& Stream, const std::u16string& Text) {
  std::string Bytes;
  for (char16_t Unit : Text) {
    Bytes.push_back(char(Unit & 0xFF));
    Bytes.push_back(char(Unit >> 8));
  }
  static constexpr size_t Steps[] = {1, 2, 3, 5, 7, 64};
  for (size_t At = 0, K = 0; At < Bytes.size(); ++K) {
    // A cycle is the six small writes and one large one. The small ones add up to 82 bytes and the
    // large one is odd, from 65537 to 65567, so each full cycle moves the next one from a unit's
    // first byte to its second or back.
    const size_t Round = K / (std::size(Steps) + 1);
    const size_t Step = K % (std::size(Steps) + 1);
    const size_t Wanted = Step < std::size(Steps) ? Steps[Step] : 65537 + 2 * (Round % 16);
    // The last write is cut to what remains. An empty text makes no write at all.
    const size_t N = std::min(Wanted, Bytes.size() - At);
    Stream.WriteBuffer(Bytes.data() + At, int64_t(N));
    At += N;
  }
}

// Adds whole lines only, so the result can be longer than Units. Line must not be empty, or the
// loop would not end.
std::u16string Repeated(std::u16string_view Line, size_t Units) {
  std::u16string Text;
  while (Text.size() < Units)
    Text += Line;
  return Text;
}

// Where the files of two books first differ, leaving out the two dates of the header (the
// time each was written); -1 when they do not.
int64_t FirstDifference(const std::string& OneFile, const std::string& OtherFile) {
  std::string One = ReadFileBytes(OneFile), Other = ReadFileBytes(OtherFile);
  for (std::string* File : {&One, &Other})
    if (File->size() >= 44)
      std::fill(File->begin() + 36, File->begin() + 44, '\0');
  // With both ends given, the comparison stops at the end of the shorter file. A file that is the
  // beginning of the other thus gives its own length as the place of the difference.
  const auto Mismatch = std::mismatch(One.begin(), One.end(), Other.begin(), Other.end());
  return Mismatch.first == One.end() && Mismatch.second == Other.end()
             ? -1
             : Mismatch.first - One.begin();
}

}  // namespace

TEST(DocFile, TextWrittenInPiecesMakesTheBookOfTheWholeText) {
  struct Case {
    const char* Name;
    std::u16string Text;
    uint32_t CodePage;
    bool Compressed;
    std::vector<std::pair<std::string, int32_t>> Marks;
  };
  std::u16string Lines;  // more than a batch of records: the records of two batches
  for (int Line = 0; Lines.size() < 256 * 4096 + 10000; ++Line)
    Lines += u"Line " + std::u16string(size_t(Line % 40), u'a' + char16_t(Line % 26)) +
             u" caf\u00E9\r\n";
  // No stored bytes are spelled out: the book saved from the whole text is the measure. The cases
  // hold what a cut between writes could spoil, such as a CR and its LF, the halves of a surrogate
  // pair, and a letter followed by its combining mark, which must give the same bytes and the same
  // count of replaced characters.
  const Case Cases[] = {
      {"line ends", u"one\r\ntwo\rthree\nfour\r\r\n\r", 1252, true, {{"after", 9}, {"end", 20}}},
      {"marks and pairs",
       Repeated(u"e\u0301 \u1EBF \U0001F600 \u0416?\r\n", 600000),
       1252,
       false,
       {}},
      {"double-byte", u"\u65E5\u672C\r\n\u304B\u3099?a", 932, true, {}},
      {"utf-8", u"\u0416\U0001F600\r\n", 65001, false, {}},
      {"empty", u"", 1252, true, {{"m", 0}}},
      {"a page this layer lacks", u"caf\u00E9", 99999, false, {}},
      {"long", Lines, 1252, true, {{"late", int32_t(Lines.size() - 5)}}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TempDir Dir;
    auto AddMarks = [&](TDocFile& Book) {
      for (const auto& [Name, Position] : C.Marks) {
        auto Mark = std::make_unique<TBookmark>();
        Mark->Name = Name;
        Mark->Position = Position;
        Book.Bookmarks.push_back(std::move(Mark));
      }
    };
    auto Whole = TDocFile::CreateNew(Dir.File("whole.pdb"), C.Compressed, "Title");
    AddMarks(*Whole);
    Whole->SaveText(std::u16string_view(C.Text), C.CodePage);
    auto Pieces = TDocFile::CreateNew(Dir.File("pieces.pdb"), C.Compressed, "Title");
    AddMarks(*Pieces);
    // This form of SaveText calls the given function with a stream and takes the UTF-16 units
    // written there as the text.
    Pieces->SaveText([&](TStream& Stream) { WriteInPieces(Stream, C.Text); }, C.CodePage);
    EXPECT_EQ(FirstDifference(Dir.File("pieces.pdb"), Dir.File("whole.pdb")), -1);
    EXPECT_EQ(Pieces->ReplacedCharacters(), Whole->ReplacedCharacters());
    EXPECT_EQ(Pieces->TextRecordCount, Whole->TextRecordCount);
    EXPECT_EQ(Pieces->FileSize, Whole->FileSize);
  }
}

TEST(DocFile, BookmarksFollowALineBreakCutBetweenTwoBatches) {
  // The text is taken in batches of 256 records; this pair has its CR in the first and its LF
  // in the second.
  const size_t Cut = 256 * 4096;
  // The CR is at Cut - 1, the LF at Cut and the "t" of "tail" at Cut + 1. Stored, the break is a
  // single LF at Cut - 1 and the tail starts at Cut, which makes Cut + 5 characters and so 257
  // text records.
  const std::string Text = std::string(Cut - 1, 'x') + "\r\n" + "tail\r\n";
  TSavedBook Saved;
  Saved.Save(
      Text, true,
      {{"on the cr", int32_t(Cut - 1)}, {"on the lf", int32_t(Cut)}, {"after", int32_t(Cut + 1)}});
  const int32_t First = 2 + 257;  // after record 0 and the text records
  // Marks on the CR and on the LF both end up on the one stored LF. The mark on the LF comes out
  // right only if the CR dropped at the end of the first batch is still counted in the second.
  EXPECT_EQ(Saved.Record(First), BookmarkRecord("on the cr", int32_t(Cut - 1)));
  EXPECT_EQ(Saved.Record(First + 1), BookmarkRecord("on the lf", int32_t(Cut - 1)));
  EXPECT_EQ(Saved.Record(First + 2), BookmarkRecord("after", int32_t(Cut)));
  TDocFile Book(Saved.FileName);
  EXPECT_EQ(Book.GetText(), Text);
}

TEST(DocFile, TextWrittenInPiecesMayNeedTooManyRecords) {
  TempDir Dir;
  auto Book = TDocFile::CreateNew(Dir.File("huge.pdb"), true, "huge");
  // The same count as for a text passed whole, 1 + 2 + 65533, but here the text reaches the book
  // only through the writer.
  for (int I = 0; I < 65533; ++I)
    Book->Bookmarks.push_back(std::make_unique<TBookmark>());
  mvx::ClearFailureReason();
  EXPECT_THROW(
      Book->SaveText([](TStream& Stream) { WriteInPieces(Stream, std::u16string(5000, u'z')); },
                     1252),
      EInvalidPalmDatabase);
  EXPECT_EQ(mvx::FailureReason(),
            "the text and its bookmarks need 65536 records; a Palm database holds at most 65535");
  EXPECT_FALSE(mvx::FileExists(Dir.File("huge.pdb")));
  // A writer that gives up leaves no book either.
  EXPECT_THROW(Book->SaveText([](TStream&) { throw Exception("no text"); }, 1252), Exception);
  // The writer's own exception passes out through SaveText, and the same book object can be used
  // for this second attempt after the first has failed.
  EXPECT_FALSE(mvx::FileExists(Dir.File("huge.pdb")));
}
