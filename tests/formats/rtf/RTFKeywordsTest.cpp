// The keyword table: every keyword finds its entry (the first of a keyword listed twice), and
// nothing else finds one.
#include <gtest/gtest.h>

#include <string>

#include "formats/rtf/RTFKeywords.h"

namespace {

TEST(RtfKeywords, EveryKeywordFindsItsEntry) {
  for (int32_t I = 0; I < mvx::rtf::KeywordCount(); ++I) {
    const TMVRTFsymbol& Entry = mvx::rtf::KeywordAt(I);
    SCOPED_TRACE(std::string(Entry.Keyword));
    const TMVRTFsymbol* Found = mvx::rtf::FindKeyword(Entry.Keyword);
    ASSERT_NE(Found, nullptr);
    EXPECT_EQ(Found->Keyword, Entry.Keyword);
    EXPECT_LE(Found, &Entry);
  }
}

TEST(RtfKeywords, NearMissesFindNothing) {
  for (const char* Missing : {"", "B", "bx", "pardx", "par ", "zzzz", "\xFF", "a", "~~"})
    EXPECT_EQ(mvx::rtf::FindKeyword(Missing), nullptr) << Missing;
  // Neighbours in the sorted table that share a first letter.
  EXPECT_NE(mvx::rtf::FindKeyword("par"), nullptr);
  EXPECT_NE(mvx::rtf::FindKeyword("pard"), nullptr);
  EXPECT_NE(mvx::rtf::FindKeyword("b"), nullptr);
}

}  // namespace
