/*
 * Checks the small PDF helpers. FormatNumber, which must give at most four decimals, no trailing
 * zeros and no negative zero, is held against a table of fixed answers, against a separate exact
 * rounding, and under a locale with a decimal comma. The string and geometry helpers get a few
 * worked examples.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "pdf/PDFUtils.h"

namespace {

// NaN and infinity come out as 0 because PDF has no notation for them.
constexpr std::pair<double, const char*> Numbers[] = {
    {12, "12"},
    {0.5, "0.5"},
    {3.14159265, "3.1416"},
    {2.5, "2.5"},
    {1.0 / 3, "0.3333"},
    {100, "100"},
    {0, "0"},
    {-0.0, "0"},
    {-0.00001, "0"},
    {-0.00004, "0"},
    {-1.5, "-1.5"},
    {0.00005, "0.0001"},
    {1234567.25, "1234567.25"},
    {-2.99999, "-3"},
    {1e-9, "0"},
    {10.1, "10.1"},
    {std::numeric_limits<double>::quiet_NaN(), "0"},
    {std::numeric_limits<double>::infinity(), "0"},
};

TEST(PdfFormatNumber, FourDecimalsNoTrailingZerosNoNegativeZero) {
  for (const auto& [Value, Text] : Numbers) {
    SCOPED_TRACE(Text);
    EXPECT_EQ(FormatNumber(Value), Text);
  }
}

// What rounding the exact binary value to four decimals gives, trimmed as FormatNumber trims.
std::string ExactlyRounded(double Value) {
  char Buffer[400];
  const auto [End, Error] = std::to_chars(Buffer, Buffer + sizeof Buffer, Value, std::chars_format::fixed, 4);
  std::string Text(Buffer, End);
  Text.erase(Text.find_last_not_of('0') + 1);
  if (Text.back() == '.') Text.pop_back();
  return Text == "-0" ? "0" : Text;
}

// Values a whisker either side of a half of the last decimal, large ones, and a spread of
// ordinary ones come out as the exact rounding has them.
TEST(PdfFormatNumber, RoundsAsTheExactValueDoes) {
  const double Edges[] = {1.00005,       2.00015,    0.12345,      -0.12345,     123.45675,  -7.00025,
                          99999999.9999, 1e8 + 0.25, 123456789.5, -1e12 - 0.125, 0.000049999, 1e15};
  for (double Value : Edges) {
    for (double Near : {std::nextafter(Value, -1e300), Value, std::nextafter(Value, 1e300)}) {
      SCOPED_TRACE(Near);
      EXPECT_EQ(FormatNumber(Near), ExactlyRounded(Near));
    }
  }
  for (int I = -20000; I <= 20000; ++I) {
    const double Value = I * 0.0123456789 + I % 7 * 1e-5;
    // Asserts, so one fault does not print thousands of failures.
    ASSERT_EQ(FormatNumber(Value), ExactlyRounded(Value)) << Value;
  }
}

TEST(PdfFormatNumber, IgnoresTheDecimalSeparatorOfTheLocale) {
  const char* Previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because the next setlocale call may overwrite the returned text.
  const std::string Saved = Previous ? Previous : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE"))
    GTEST_SKIP() << "no German locale installed";
  const std::string Two = FormatNumber(2.5);
  const std::string Big = FormatNumber(1234567.125);
  // The locale holds for the whole process, so it is put back before the results are checked.
  std::setlocale(LC_NUMERIC, Saved.c_str());
  EXPECT_EQ(Two, "2.5");
  EXPECT_EQ(Big, "1234567.125");
}

TEST(PdfTextHelpers, EscapeHexPadReplace) {
  EXPECT_EQ(EscapeString("a\\b(c)d\re\nf\t\x80"), "a\\\\b\\(c\\)d\\re\\nf\t\x80");
  EXPECT_EQ(EscapeString(""), "");
  EXPECT_EQ(ByteToHex(0x0A), "0A");
  EXPECT_EQ(WordToHex(0xBEEF), "BEEF");
  EXPECT_EQ(PadNumber(17, 10), "0000000017");
  EXPECT_EQ(PadNumber(123456, 3), "123456");
  EXPECT_EQ(ReplaceChar("Times New Roman", ' ', "#20"), "Times#20New#20Roman");
}

TEST(PdfGeometryHelpers, MatrixRotationAndNormalising) {
  TPDFMatrix M{1, 0, 0, 1, 10, 20};
  // The given matrix acts first and M second: its shift of 1,1 is added to M's 10,20. The other
  // order would give 21 and 61.
  MultiplyMatrix(M, TPDFMatrix{2, 0, 0, 3, 1, 1});
  EXPECT_DOUBLE_EQ(M.A, 2);
  EXPECT_DOUBLE_EQ(M.D, 3);
  EXPECT_DOUBLE_EQ(M.E, 11);  // Qe*Ma + Qf*Mc + Me
  EXPECT_DOUBLE_EQ(M.F, 21);
  double X = 0, Y = 0;
  RotatePoint(X, Y, 1, 0, 90);
  // Near, since the cosine of 90 degrees is not exactly zero in floating point.
  EXPECT_NEAR(X, 0, 1e-12);
  EXPECT_NEAR(Y, 1, 1e-12);
  TRect R{10, 20, 0, 5};
  NormalizeRect(R);
  EXPECT_EQ(R, (TRect{0, 5, 10, 20}));
  double A = 3, B = 1, C = 1, D = 4;
  NormalizeRealCoords(A, B, C, D);
  EXPECT_EQ(A, 1);
  EXPECT_EQ(C, 3);
}

}  // namespace
