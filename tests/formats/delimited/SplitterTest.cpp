// The line splitter, the pattern counter and its skip tables, the delimiter guess, the record
// reader and the encoding rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/delimited/CSVStringInfo.h"
#include "formats/delimited/DelimitedTable.h"
#include "formats/delimited/DelimitedText.h"
#include "formats/delimited/SkipTableSearch.h"
#include "platform/CodePage.h"

namespace {

using Fields = std::vector<std::string>;

Fields Split(const std::string& Delimiter, const std::string& Line) {
  TCSVStringInfo Splitter;
  Splitter.SetDelimiter(Delimiter);
  Splitter.SetSourceString(Line);
  Fields Result;
  for (int32_t I = 0; I < Splitter.FieldList().Count(); ++I)
    Result.push_back(Splitter.FieldList()[I]);
  return Result;
}

TEST(CSVStringInfo, StartsWithCommaAndError) {
  TCSVStringInfo Splitter;
  EXPECT_EQ(Splitter.Delimiter(), ",");
  EXPECT_TRUE(Splitter.Error());
  EXPECT_EQ(Splitter.FieldList().Count(), 0);
  Splitter.SetDelimiter("");
  EXPECT_EQ(Splitter.Delimiter(), ",");
  Splitter.SetSourceString("a,b");
  EXPECT_FALSE(Splitter.Error());
  EXPECT_EQ(Splitter.FieldList().Count(), 2);
  Splitter.SetSourceString("");
  EXPECT_TRUE(Splitter.Error());
  EXPECT_EQ(Splitter.FieldList().Count(), 0);
  EXPECT_EQ(Splitter.SourceString(), "");
}

TEST(CSVStringInfo, SplitsRecords) {
  const struct {
    const char* Delimiter;
    std::string Line;
    Fields Expected;
  } Cases[] = {
      // Four fields, the third quoted and holding the delimiter.
      {",", "one,two,\"thr,ee\",four", {"one", "two", "thr,ee", "four"}},
      // A delimiter first gives an empty field; one at the end no empty last field.
      {",", ",a,", {"", "a"}},
      {",", "a,,b", {"a", "", "b"}},
      {",", ",", {""}},
      {";", "x;y;z", {"x", "y", "z"}},
      {"\t", "x\ty,z", {"x", "y,z"}},
      // A doubled quote in a quoted field is one quote.
      {",", "\"say \"\"hi\"\"\",b", {"say \"hi\"", "b"}},
      {",", "\"\"\"\",\"\"", {"\"", ""}},
      // Quotes inside an unquoted field are ordinary characters.
      {",", "5\" disk,b\"c", {"5\" disk", "b\"c"}},
      // A quoted field runs across line ends.
      {",", "\"two\r\nlines\",x", {"two\r\nlines", "x"}},
      // Text after the closing quote belongs to the field, up to the delimiter.
      {",", "\"ab\"cd,e", {"abcd", "e"}},
      // An opening quote without a closing one takes the rest.
      {",", "a,\"b,c", {"a", "b,c"}},
      // A two-character delimiter splits only where both characters stand, and goes whole.
      {"::", "a::b:c::d", {"a", "b:c", "d"}},
      {"::", "\"q::r\"::s", {"q::r", "s"}},
      {"::", "a:b", {"a:b"}},
      {"ab", "xabyabz", {"x", "y", "z"}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Line);
    EXPECT_EQ(Split(Case.Delimiter, Case.Line), Case.Expected);
  }
}

TEST(SkipTableSearch, CountsNonOverlappingOccurrences) {
  const struct {
    std::string Pattern, Text;
    bool CaseSensitive;
    int64_t Expected;
  } Cases[] = {
      {"aa", "aaaa", true, 2},
      {"aa", "aaaaa", true, 2},
      {"ABC", "xabcx", false, 1},
      {"ABC", "xabcx", true, 0},
      {"", "abc", true, 0},
      {"abcd", "abc", true, 0},
      {",", "a,b,c,d", true, 3},
      {"\t", "a\tb", false, 1},
      {"ab", "ab", true, 1},
      {"needle", "haystack with a needle and another needle", true, 2},
      {"xyz", "xyxyzxyz", true, 2},
      {"\xC4", "\xE4\xC4", false, 2},  // Ä and ä in code page 1252
      {"\xC4", "\xE4\xC4", true, 1},
  };
  mvx::TScopedSystemCodePage Page(1252);
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Pattern + " in " + Case.Text);
    EXPECT_EQ(mvx::CountPatternOccurrences(Case.Pattern, Case.Text, Case.CaseSensitive),
              Case.Expected);
  }
}

TEST(SkipTableSearch, TablesAndFinding) {
  mvx::TSkipTable Table;
  EXPECT_THROW(
      {
        try {
          mvx::BuildSkipTable("", 0, Table);
        } catch (const EBMError& Error) {
          EXPECT_EQ(Error.Message(), "Buffer length is 0");
          throw;
        }
      },
      EBMError);
  EXPECT_THROW(mvx::BuildSkipTableNoCase("", 0, Table), EBMError);
  // Later positions win; the last byte keeps the pattern length unless it stands earlier too.
  mvx::BuildSkipTable("abca", 4, Table);
  EXPECT_EQ(Table['a'], 3);
  EXPECT_EQ(Table['b'], 2);
  EXPECT_EQ(Table['c'], 1);
  EXPECT_EQ(Table['z'], 4);
  mvx::BuildSkipTableNoCase("aB", 2, Table);
  EXPECT_EQ(Table['A'], 1);
  EXPECT_EQ(Table['a'], 2);
  mvx::BuildSkipTable("ca", 2, Table);
  EXPECT_EQ(mvx::FindPattern("ca", "abcab", 2, Table, 5), 2);
  EXPECT_EQ(mvx::FindPattern("ca", "abab", 2, Table, 4), std::nullopt);
  mvx::BuildSkipTableNoCase("CA", 2, Table);
  EXPECT_EQ(mvx::FindPatternNoCase("CA", "abcab", 2, Table, 5), 2);
}

TEST(SkipTableSearch, CaseFoldingFollowsTheCodePage) {
  {
    mvx::TScopedSystemCodePage Page(1252);
    EXPECT_EQ(mvx::CaseFoldingTable()[0xE4], 0xC4);  // ä
    EXPECT_EQ(mvx::CaseFoldingTable()['q'], 'Q');
  }
  mvx::TScopedSystemCodePage Page(1251);
  EXPECT_EQ(mvx::CaseFoldingTable()[0xE0], 0xC0);  // Cyrillic а
}

TEST(GuessDelimiter, TakesTheBestScoreOfBothLines) {
  const struct {
    std::string First, Second, Expected;
  } Cases[] = {
      // Three commas and a semicolon in each line, a tab only in the first: comma.
      {"a,b;c,d\te,f", "g,h;i,j,k", ","},
      // A tie between tab and comma keeps tab.
      {"a\tb,c", "d\te,f", "\t"},
      // One line (the second empty) always gives tab.
      {"a,b,c", "", "\t"},
      {"a;b;c", "d;e;f", ";"},
      {"a|b|c", "d|e|f", "|"},
      // The smaller count of the two lines is the score.
      {"a;b;c,d,e,f", "g;h;i,j", ";"},
      {"a,b,c,d,e", "f;g;h,i", ","},
      {"a;b", "c,d", "\t"},
      {"no delimiter", "at all", "\t"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.First + " / " + Case.Second);
    EXPECT_EQ(mvx::GuessDelimiter(Case.First, Case.Second), Case.Expected);
  }
}

TEST(DelimitedRecords, LineEndsAndQuotedFields) {
  const struct {
    std::string Text, Delimiter;
    Fields Expected;
    bool Unterminated;
  } Cases[] = {
      {"a\r\nb\nc\rd", ",", {"a", "b", "c", "d"}, false},
      // The line end after the last record makes no empty record; an empty line does.
      {"a\nb\n", ",", {"a", "b"}, false},
      {"a\n\nb\r\n\r\n", ",", {"a", "", "b", ""}, false},
      {"\n", ",", {""}, false},
      {"", ",", {}, false},
      // LF CR is a line end and a line end.
      {"a\n\rb", ",", {"a", "", "b"}, false},
      // A quoted field goes on across line ends of every kind.
      {"x,\"1\r\n2\n3\r4\",y\nz", ",", {"x,\"1\r\n2\n3\r4\",y", "z"}, false},
      {"\"a\"\"\nb\"\nc", ",", {"\"a\"\"\nb\"", "c"}, false},
      // A quote that does not begin a field begins nothing.
      {"a\"b\nc", ",", {"a\"b", "c"}, false},
      {"a;\"b\nc\"", ";", {"a;\"b\nc\""}, false},
      {"a,\"b\nc\"", ";", {"a,\"b", "c\""}, false},
      // With a delimiter of two characters a quote begins a field only after the whole of it.
      {"a::\"b\nc\"\nd", "::", {"a::\"b\nc\"", "d"}, false},
      {"a:\"b\nc", "::", {"a:\"b", "c"}, false},
      // Never closed: the rest of the text.
      {"a,\"b\nc\nd", ",", {"a,\"b\nc\nd"}, true},
      // Without a delimiter the count of quotes decides.
      {"a\"b\nc\"\nd", "", {"a\"b\nc\"", "d"}, false},
      {"\"x\ny", "", {"\"x\ny"}, true},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    mvx::TDelimitedRecords Records(Case.Text, Case.Delimiter);
    Fields Got;
    bool Unterminated = false;
    while (const auto Record = Records.Next()) {
      Got.emplace_back(*Record);
      Unterminated = Records.Unterminated();
    }
    EXPECT_EQ(Got, Case.Expected);
    EXPECT_EQ(Unterminated, Case.Unterminated);
    EXPECT_EQ(Records.Count(), int64_t(Case.Expected.size()));
  }
}

TEST(DecodeDelimitedBytes, EncodingRules) {
  const struct {
    std::string Bytes, Text;
    mvx::TDelimitedEncoding Encoding;
  } Cases[] = {
      {"\xEF\xBB\xBF"
       "a,\xC3\xA4",
       "a,\xC3\xA4", mvx::deUTF8BOM},
      {std::string("\xFF\xFE"
                   "a\0,\0\xE4\0\x3A\x04",
                   10),
       "a,\xC3\xA4\xD0\xBA", mvx::deUTF16LE},
      {std::string("\xFE\xFF\0a\0,\xD8\x3D\xDE\x00", 10), "a,\xF0\x9F\x98\x80", mvx::deUTF16BE},
      {"a,\xE2\x82\xAC", "a,\xE2\x82\xAC", mvx::deUTF8},
      // Not UTF-8: the system code page (1252), where 0x80 is the euro sign.
      {"a,\x80\xE4", "a,\xE2\x82\xAC\xC3\xA4", mvx::deSystemCodePage},
      {"\xC0\xAF", "\xC3\x80\xC2\xAF", mvx::deSystemCodePage},  // an overlong form is no UTF-8
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC", mvx::deSystemCodePage},  // nor a surrogate
      {"\xEF\xBB\xBF", "", mvx::deUTF8BOM},
      {"", "", mvx::deUTF8},
  };
  mvx::TScopedSystemCodePage Page(1252);
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    const mvx::TDelimitedText Decoded = mvx::DecodeDelimitedBytes(Case.Bytes);
    EXPECT_EQ(Decoded.Text, Case.Text);
    EXPECT_EQ(Decoded.Encoding, Case.Encoding);
  }
}

}  // namespace
