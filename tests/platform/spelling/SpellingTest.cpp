// The spell checker's suggestions and the thesaurus: a small thesaurus written by the tests for
// the reading of its format, and the installed English ones for what the dialogs show.
#include "platform/spelling/SpellChecker.h"
#include "platform/spelling/Thesaurus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

using mvx::test::TempDir;
using mvx::test::WriteFileBytes;

bool Contains(const std::vector<std::string>& List, const std::string& Word) {
  return std::find(List.begin(), List.end(), Word) != List.end();
}

std::unique_ptr<THunspellChecker> English() {
  auto Checker = THunspellChecker::ForLanguage("en_US");
  if (!Checker)
    ADD_FAILURE() << "the en_US dictionary (hunspell-en-us) is not installed";
  return Checker;
}

TEST(HunspellSuggest, OffersTheWordMeant) {
  auto Checker = English();
  if (!Checker)
    return;
  const std::pair<const char*, const char*> Cases[] = {
      {"speling", "spelling"}, {"teh", "the"}, {"recieve", "receive"}, {"Wendsday", "Wednesday"}};
  for (const auto& [Typed, Meant] : Cases) {
    SCOPED_TRACE(Typed);
    const std::vector<std::string> Suggestions = Checker->Suggest(Typed);
    EXPECT_TRUE(Contains(Suggestions, Meant));
    EXPECT_EQ(Checker->SuggestUtf8(Typed), Suggestions);  // ASCII reads the same in both
  }
}

TEST(HunspellSuggest, ReadsTheWordInItsCodePage) {
  auto Checker = English();
  if (!Checker)
    return;
  // "naïvety": the byte EF is "ï" in 1252, the pair C3 AF in UTF-8.
  EXPECT_TRUE(Contains(Checker->Suggest("na\xEFvety", 1252), "naivety"));
  EXPECT_TRUE(Contains(Checker->SuggestUtf8("na\xC3\xAFvety"), "naivety"));
}

TEST(HunspellSuggest, NothingForNothing) {
  auto Checker = English();
  if (!Checker)
    return;
  EXPECT_TRUE(Checker->Suggest("").empty());
  EXPECT_TRUE(Checker->SuggestUtf8(std::string("wo\0rd", 5)).empty());
  THunspellChecker Missing("/nonexistent.aff", "/nonexistent.dic");
  EXPECT_FALSE(Missing.Valid());
  EXPECT_TRUE(Missing.Suggest("speling").empty());
}

// A thesaurus in MyThes's format: the index lists each word with the byte offset of its entry
// in the data file; an entry is "word|meanings" followed by one line per meaning,
// "(part of speech)|term|term...".
struct TSmallThesaurus {
  explicit TSmallThesaurus(const std::string& Encoding) {
    const std::string Happy = "happy|2\n"
                              "(adj)|glad|joyful (similar term)|unhappy (antonym)\n"
                              "(adj)|felicitous\n";
    const std::string Cafe = "caf\xE9|1\n"
                             "(noun)|coffee shop|coffeehouse\n";
    const std::string Head = Encoding + "\n";
    const std::string Data = Head + Cafe + Happy;
    const std::string Index = Encoding + "\n2\n" + "caf\xE9|" + std::to_string(Head.size()) + "\n" +
                              "happy|" + std::to_string(Head.size() + Cafe.size()) + "\n";
    WriteFileBytes(Folder.File("th.dat"), Data);
    WriteFileBytes(Folder.File("th.idx"), Index);
  }
  TempDir Folder;
};

TEST(Thesaurus, ReadsMeaningsTermsAndNotes) {
  TSmallThesaurus Files("ISO8859-1");
  TThesaurus Thesaurus(Files.Folder.File("th.idx"), Files.Folder.File("th.dat"));
  ASSERT_TRUE(Thesaurus.Valid());
  for (const char* Word : {"happy", "Happy", "HAPPY"}) {
    SCOPED_TRACE(Word);
    const std::vector<TThesaurusMeaning> Meanings = Thesaurus.Lookup(Word);
    ASSERT_EQ(Meanings.size(), 2u);
    EXPECT_EQ(Meanings[0].PartOfSpeech, "adj");
    EXPECT_EQ(Meanings[0].Terms,
              (std::vector<TThesaurusTerm>{
                  {"glad", ""}, {"joyful", "similar term"}, {"unhappy", "antonym"}}));
    EXPECT_EQ(Meanings[1].Terms, (std::vector<TThesaurusTerm>{{"felicitous", ""}}));
  }
  // The file's single-byte text comes back as UTF-8, and a UTF-8 word finds it.
  const std::vector<TThesaurusMeaning> Cafe = Thesaurus.Lookup("CAF\xC3\x89");
  ASSERT_EQ(Cafe.size(), 1u);
  EXPECT_EQ(Cafe[0].PartOfSpeech, "noun");
  EXPECT_EQ(Cafe[0].Terms.front().Term, "coffee shop");
  for (const char* Unknown : {"sad", "", "happ", "happyy"}) {
    SCOPED_TRACE(Unknown);
    EXPECT_TRUE(Thesaurus.Lookup(Unknown).empty());
  }
  EXPECT_TRUE(Thesaurus.Lookup(std::string("happy\0x", 7)).empty());
}

TEST(Thesaurus, MissingFilesGiveNothing) {
  TThesaurus Missing("/nonexistent.idx", "/nonexistent.dat");
  EXPECT_FALSE(Missing.Valid());
  EXPECT_TRUE(Missing.Lookup("happy").empty());
  EXPECT_EQ(TThesaurus::ForLanguage("xx_XX"), nullptr);
  EXPECT_EQ(TThesaurus::ForLanguage("../en_US"), nullptr);
  EXPECT_EQ(TThesaurus::ForLanguage(""), nullptr);
}

TEST(Thesaurus, InstalledEnglish) {
  auto Thesaurus = TThesaurus::ForLanguage("en_US");
  ASSERT_NE(Thesaurus, nullptr) << "the en_US thesaurus (mythes-en-us) is not installed";
  const std::vector<TThesaurusMeaning> Meanings = Thesaurus->Lookup("Happy");
  ASSERT_FALSE(Meanings.empty());
  EXPECT_EQ(Meanings.front().PartOfSpeech, "adj");
  bool Glad = false;
  for (const TThesaurusMeaning& Meaning : Meanings)
    for (const TThesaurusTerm& Term : Meaning.Terms)
      Glad = Glad || Term.Term == "glad";
  EXPECT_TRUE(Glad);
}

}  // namespace
