/*
 * Checks how list markers turn their list, level and counter into display text, and how a marker
 * list is written out and read back. Levels are defined first, then markers are appended, and no
 * text is expected before Renumber has run over them. Lists holds the definitions, Markers holds
 * the document order and Owned keeps the marker objects alive, because Markers is handed plain
 * pointers. Renumber takes the index of a marker, not of a list, so the tests that mix several
 * lists call it more than once. The last tests work without the fixture, on damaged binary input,
 * the parent search and the text header.
 */
#include "engine/model/ListMarkers.h"

#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "platform/Stream.h"

namespace {

// A style sheet's list styles and a document's markers, kept in document order.
class MarkerFixture : public ::testing::Test {
protected:
  // Creates the missing styles up to ListNo, so asking for list 1 on an empty sheet makes lists 0
  // and 1. Levels are appended, so the order of the calls decides the level number. The returned
  // reference lets a test set further properties such as the start value or the options.
  TMVListLevel& AddLevel(int32_t ListNo, TMVListType Type, const std::string& Format) {
    while (Lists.Count() <= ListNo)
      Lists.Add();
    TMVListLevel& Level = *Lists.GetItem(ListNo)->Levels().Add();
    Level.SetListType(Type);
    Level.SetFormatString(Format);
    return Level;
  }
  // Appends at the end of the document; in an empty list there is no previous marker and nullptr
  // is passed. Reset and StartFrom stand in the opposite order in CreateEx, which matters when
  // this call is changed.
  TMVMarkerItemInfo& Add(int32_t ListNo, int32_t Level, bool Reset = false, int32_t StartFrom = 0) {
    Owned.push_back(TMVMarkerItemInfo::CreateEx(nullptr, ListNo, Level, StartFrom, Reset));
    TMVMarkerItemInfo* Previous = Markers.Count() ? Markers.Items(Markers.Count() - 1) : nullptr;
    Markers.InsertAfter(Owned.back().get(), Previous);
    return *Owned.back();
  }
  // Numbers from marker 0 again on every call, so a test can change a marker or a level and call
  // it a second time to see the effect.
  std::vector<std::string> Texts() {
    Markers.Renumber(0, Lists);
    std::vector<std::string> Result;
    for (int32_t I = 0; I < Markers.Count(); ++I)
      Result.push_back(Markers.Items(I)->DisplayText);
    return Result;
  }

  TMVListInfos Lists;
  TMVMarkerList Markers;
  std::vector<std::unique_ptr<TMVMarkerItemInfo>> Owned;
};

using Strings = std::vector<std::string>;

}  // namespace

// Letters count without a zero digit: 28 is 1*26 + 2, "AB", and 52 is 1*26 + 26, "AZ", so 53
// starts the next leading letter with "BA". That is why 0 has no letter form and gives an empty
// text, while Roman numbers answer "?" for 0 and below.
TEST(ListNumbers, NumberTexts) {
  struct Case {
    int32_t Number;
    TMVListType Type;
    const char* Text;
  };
  constexpr Case Cases[] = {
      {27, mvlstLowerAlpha, "aa"},      {28, mvlstUpperAlpha, "AB"},   {52, mvlstUpperAlpha, "AZ"},
      {53, mvlstUpperAlpha, "BA"},      {0, mvlstLowerAlpha, ""},      {1994, mvlstUpperRoman, "MCMXCIV"},
      {0, mvlstLowerRoman, "?"},        {-3, mvlstUpperRoman, "?"},    {14, mvlstLowerRoman, "xiv"},
      {3999, mvlstUpperRoman, "MMMCMXCIX"},
      // Counters come from files: past the readable Roman range the number is decimal.
      {4000, mvlstUpperRoman, "4000"},  {2147483647, mvlstLowerRoman, "2147483647"},
      {-5, mvlstDecimal, "-5"},         {7, mvlstImageListCounter, "7"}, {7, mvlstBullet, ""},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Number);
    EXPECT_EQ(NumberToListText(C.Number, C.Type), C.Text);
  }
}

TEST_F(MarkerFixture, OneLevelNumbersAndRestart) {
  AddLevel(0, mvlstDecimal, "%0:s.");
  Add(0, 0);
  TMVMarkerItemInfo& Second = Add(0, 0);
  Add(0, 0);
  EXPECT_EQ(Texts(), (Strings{"1.", "2.", "3."}));
  // Reset together with StartFrom makes the second marker begin at 10, and the marker after it
  // counts on from there to 11 rather than returning to 3.
  Second.Reset = true;
  Second.StartFrom = 10;
  EXPECT_EQ(Texts(), (Strings{"1.", "10.", "11."}));
}

// Relies on the default options of a new level, which include mvloLevelReset: the second top
// marker makes the inner count start over, so the last text is "2.1." and not "2.3.".
TEST_F(MarkerFixture, LevelResetStartsDeeperLevelsAgain) {
  AddLevel(0, mvlstDecimal, "%0:s.");
  AddLevel(0, mvlstDecimal, "%0:s.%1:s.");
  for (int32_t Level : {0, 1, 1, 0, 1})
    Add(0, Level);
  EXPECT_EQ(Texts(), (Strings{"1.", "1.1.", "1.2.", "2.", "2.1."}));
}

TEST_F(MarkerFixture, WithoutLevelResetTheDeeperCountContinues) {
  AddLevel(0, mvlstDecimal, "%0:s.");
  // SetOptions replaces the whole set, so naming mvloContinuous alone switches the level reset
  // off. The inner counter then runs 1, 2, 3 across the top marker in between.
  AddLevel(0, mvlstDecimal, "%0:s.%1:s").SetOptions(TMVListLevelOptions{mvloContinuous});
  for (int32_t Level : {0, 1, 1, 0, 1})
    Add(0, Level);
  EXPECT_EQ(Texts(), (Strings{"1.", "1.1", "1.2", "2.", "2.3"}));
}

// The first marker is at level 1 with no level 0 before it. Level 0 is then shown with its start
// value 1, giving "1.1.", and that value counts as used: the following top marker becomes 2, not
// 1.
TEST_F(MarkerFixture, ListStartingDeeperTakesStartValueOfTheMissingLevel) {
  AddLevel(0, mvlstDecimal, "%0:s.");
  AddLevel(0, mvlstDecimal, "%0:s.%1:s.");
  Add(0, 1);
  TMVMarkerItemInfo& Top = Add(0, 0);
  EXPECT_EQ(Texts(), (Strings{"1.1.", "2."}));
  EXPECT_EQ(Top.Counter, 2);
}

// An inner pattern shows the outer counter in the outer level's own type, so after two top markers
// the third inner one reads "ii.c.".
TEST_F(MarkerFixture, RomanAlphaAndLegalNumbering) {
  AddLevel(0, mvlstLowerRoman, "%0:s.");
  TMVListLevel& Inner = AddLevel(0, mvlstLowerAlpha, "%0:s.%1:s.");
  Add(0, 0);
  Add(0, 0);
  for (int i = 0; i < 3; ++i)
    Add(0, 1);
  EXPECT_EQ(Texts().back(), "ii.c.");
  // Legal style turns the outer number into decimal, "ii" to "2", and leaves the level's own
  // letter "c" alone. The two default options are passed again because the set is replaced as a
  // whole.
  Inner.SetOptions(TMVListLevelOptions{mvloContinuous, mvloLevelReset, mvloLegalStyleNumbering});
  EXPECT_EQ(Texts().back(), "2.c.");
}

// The two lists alternate in the document, yet each keeps its own count. List 1 starts at 3, which
// is "C" in letters, and its next marker is "D". Markers 0 and 1 are the first of their lists,
// hence the two Renumber calls.
TEST_F(MarkerFixture, OtherListsAreNotCountedAndStartFromApplies) {
  AddLevel(0, mvlstDecimal, "%s)");
  AddLevel(1, mvlstUpperAlpha, "%s").SetStartFrom(3);
  Add(0, 0);
  Add(1, 0);
  Add(0, 0);
  Add(1, 0);
  Markers.Renumber(0, Lists);
  Markers.Renumber(1, Lists);
  std::vector<std::string> Result;
  for (int32_t I = 0; I < Markers.Count(); ++I)
    Result.push_back(Markers.Items(I)->DisplayText);
  EXPECT_EQ(Result, (Strings{"1)", "C", "2)", "D"}));
}

// Level 5 does not exist, so the marker is formatted with the last level, number 1. Its "%5:s"
// still finds the counter of level 5, shown as "A". The marker keeps Level 5, so the lookup must
// not write the limited value back.
TEST_F(MarkerFixture, LevelBeyondTheLastUsesTheLastLevel) {
  AddLevel(0, mvlstDecimal, "%0:s.");
  AddLevel(0, mvlstUpperAlpha, "%0:s.%5:s");
  Add(0, 0);
  TMVMarkerItemInfo& Deep = Add(0, 5);
  EXPECT_EQ(Texts(), (Strings{"1.", "1.A"}));
  EXPECT_EQ(Deep.Level, 5);
}

// Bullet patterns have no counter to insert: "%s%s" comes out empty and a lone "%" stays as it is.
// For counters, a pattern that cannot be formatted is dropped whole, including its dot, so "%d."
// in Roman gives "i" and "ii".
TEST_F(MarkerFixture, BulletsAndBadPatterns) {
  AddLevel(0, mvlstBullet, "%s%s");
  AddLevel(1, mvlstBullet, "%");
  // A counter pattern from a file that does not format: the plain number.
  AddLevel(2, mvlstLowerRoman, "%d.");
  // The index 300 names no level a counter could come from, so this also falls back to the plain
  // number "1".
  AddLevel(3, mvlstDecimal, "%300:s");
  Add(0, 0);
  Add(1, 0);
  Add(2, 0);
  Add(2, 0);
  Add(3, 0);
  for (int32_t I = 0; I < Markers.Count(); ++I)
    Markers.Renumber(I, Lists);
  std::vector<std::string> Result;
  for (int32_t I = 0; I < Markers.Count(); ++I)
    Result.push_back(Markers.Items(I)->DisplayText);
  EXPECT_EQ(Result, (Strings{"", "%", "i", "ii", "1"}));
}

// A negative list or level is accepted as input. Renumbering from such a marker must leave its
// text empty, and for the negative level the counter ends at 0.
TEST_F(MarkerFixture, MarkersWithoutListOrLevelShowNothing) {
  AddLevel(0, mvlstDecimal, "%s.");
  TMVMarkerItemInfo& M = Add(-1, 0);
  TMVMarkerItemInfo& N = Add(0, -1);
  Markers.Renumber(0, Lists);
  Markers.Renumber(1, Lists);
  EXPECT_EQ(M.DisplayText, "");
  EXPECT_EQ(N.DisplayText, "");
  EXPECT_EQ(N.Counter, 0);
}

TEST_F(MarkerFixture, StreamFormRoundTrip) {
  AddLevel(0, mvlstDecimal, "%s.");
  Add(0, 0);
  TMVMarkerItemInfo& B = Add(0, 1, true, 7);
  B.Counter = 9;
  TMemoryStream Stream;
  Markers.SaveToStream(Stream, 2, true);
  // A record takes 4 + 4 + 1 + 4 + 4 = 17 bytes, so two records and the 8 header bytes make 42.
  // The 4 bytes in front hold that size, low byte first.
  ASSERT_EQ(Stream.Size(), 4 + 42);
  const auto* Bytes = static_cast<const uint8_t*>(Stream.Memory());
  EXPECT_EQ(Bytes[0], 42);
  // Second record: ListNo 0, Level 1, Reset 1, StartFrom 7, Counter 9.
  const uint8_t Second[] = {0, 0, 0, 0, 1, 0, 0, 0, 1, 7, 0, 0, 0, 9, 0, 0, 0};
  // Skips the size, the header and the first record, 4 + 8 + 17 = 29 bytes, to reach the second
  // record.
  EXPECT_EQ(0, memcmp(Bytes + 4 + 8 + 17, Second, sizeof Second));

  TMVMarkerList Back;
  Stream.SetPosition(0);
  Back.LoadFromStream(Stream, nullptr, true);
  ASSERT_EQ(Back.Count(), 2);
  EXPECT_EQ(Back.Items(1)->Level, 1);
  EXPECT_TRUE(Back.Items(1)->Reset);
  EXPECT_EQ(Back.Items(1)->StartFrom, 7);
  EXPECT_EQ(Back.Items(1)->Counter, 9);

  TMemoryStream Hex;
  // The second argument limits the number of records: the list has two markers, but the line holds
  // the count 1 and one record.
  Markers.SaveHex(Hex, 1);
  const std::string Line(static_cast<const char*>(Hex.Memory()), size_t(Hex.Size()));
  // reserved, count 1, then ListNo 0, Level 0, Reset 0, StartFrom 0, Counter 1
  EXPECT_EQ(Line, "00000000" "01000000" "00000000" "00000000" "00" "00000000" "01000000" "\r\n");
  TMVMarkerList FromHex;
  // The line ends in a carriage return and a line feed, which are cut off so that LoadHex gets hex
  // digits alone.
  FromHex.LoadHex(Line.substr(0, Line.size() - 2), nullptr);
  ASSERT_EQ(FromHex.Count(), 1);
  EXPECT_EQ(FromHex.Items(0)->Counter, 1);
}

// The byte strings are built with an explicit length, since a zero byte would otherwise end the
// literal. The short record has 8 + 16 = 24 bytes where 25 are needed, and it must fail as an
// EReadError like the others.
TEST(MarkerList, RejectsCountsTheBytesCannotHold) {
  struct Case {
    const char* Name;
    std::string Bytes;
  };
  const Case Cases[] = {
      // reserved 0, count 0x7FFFFFFF, no records: must not reserve room for them
      {"huge count", std::string("\0\0\0\0\xFF\xFF\xFF\x7F", 8)},
      {"negative count", std::string("\0\0\0\0\xFF\xFF\xFF\xFF", 8)},
      // count 1 but only 16 of the 17 record bytes
      {"short record", std::string("\0\0\0\0\x01\0\0\0", 8) + std::string(16, '\0')},
      {"no count", std::string("\0\0\0\0", 4)},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TMVMarkerList List;
    EXPECT_THROW(List.LoadBinary(C.Bytes, nullptr), EReadError);
  }
}

// The level 1 marker has no shallower marker in its own list, so the search goes on through
// OuterList and reports both the index and the list it belongs to. A failed search sets the index
// to -1.
TEST(MarkerList, ParentSearchContinuesInTheOuterList) {
  TMVMarkerList Outer, Inner;
  auto Top = TMVMarkerItemInfo::CreateEx(nullptr, 0, 0, 0, false);
  auto Child = TMVMarkerItemInfo::CreateEx(nullptr, 0, 1, 0, false);
  Outer.InsertAfter(Top.get(), nullptr);
  Inner.InsertAfter(Child.get(), nullptr);
  Inner.OuterList = &Outer;
  int32_t Index = 0;
  TMVMarkerList* Found = nullptr;
  EXPECT_TRUE(FindParentMarker(Inner, 0, nullptr, Index, Found));
  EXPECT_EQ(Found, &Outer);
  EXPECT_EQ(Index, 0);
  EXPECT_FALSE(FindParentMarker(Outer, 0, nullptr, Index, Found));
  EXPECT_EQ(Index, -1);
}

// The header text holds list, level, start value and reset, so the reset comes last here but
// before the start value in the binary record. Too few fields, a non-number or a value beyond 32
// bits make reading return false.
TEST(MarkerItem, NativeHeaderTail) {
  auto Marker = TMVMarkerItemInfo::CreateEx(nullptr, 2, 1, -5, true);
  EXPECT_EQ(Marker->GetMVFHeaderTail(), "2 1 -5 1");
  TMVMarkerItemInfo Back(nullptr);
  EXPECT_TRUE(Back.ReadMVFHeaderTail("2 1 -5 1"));
  EXPECT_EQ(Back.ListNo, 2);
  EXPECT_EQ(Back.StartFrom, -5);
  EXPECT_TRUE(Back.Reset);
  for (const char* Bad : {"1 2 3", "", "1 2 x 4", "1 2 3 99999999999"}) {
    SCOPED_TRACE(Bad);
    EXPECT_FALSE(Back.ReadMVFHeaderTail(Bad));
  }
  EXPECT_EQ(Marker->StyleNo, -11);
  EXPECT_FALSE(Marker->GetSameLineFlag());
  // The property is passed as an integer but kept as a flag, so 5 reads back as true.
  EXPECT_TRUE(Marker->SetExtraIntProperty(mvepNoHTMLImageSize, 5));
  EXPECT_TRUE(Marker->NoHTMLImageSize);
}
