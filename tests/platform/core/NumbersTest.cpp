/*
 * Pins down the arithmetic edge cases of the number helpers: scaling through a wide intermediate,
 * rounding, truncation, integer division and grouped number formatting. Most tests run a table of
 * inputs and expected results in a loop, with a trace naming the failing row. The rounding rules
 * differ on purpose between functions: MulDiv takes halves away from zero, while Round takes them
 * to the even neighbour.
 */
#include "platform/Numbers.h"

#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "platform/Unicode.h"

TEST(MulDiv, RoundsHalfAwayFromZeroAndReportsFailureAsMinusOne) {
  struct Case {
    int32_t Number, Numerator, Denominator, Expected;
  };
  constexpr int32_t Max = std::numeric_limits<int32_t>::max();
  constexpr int32_t Min = std::numeric_limits<int32_t>::min();
  // Failure shares the value -1 with a genuine quotient such as 1 * -1 / 1, so callers cannot tell
  // them apart by the result alone. Only the final quotient must fit: 65536 * 65536 is 2^32, which
  // fails when divided by 2 but fits when divided by 3.
  constexpr Case Cases[] = {
      {10, 3, 4, 8},            // 7.5 -> 8
      {5, 1, 2, 3},             // 2.5 -> 3 (away from zero, not to even)
      {-5, 1, 2, -3},           // -2.5 -> -3
      {5, -1, 2, -3},
      {5, 1, -2, -3},
      {-5, -1, -2, -3},         // signs cancel in pairs
      {7, 1, 3, 2},             // 2.33 -> 2
      {-7, 1, 3, -2},
      {8, 1, 3, 3},             // 2.67 -> 3
      {96, 720, 1440, 48},      // a typical pixel scaling
      {100, 0, 7, 0},
      {1, 2, 0, -1},            // zero divisor
      {0, 0, 0, -1},
      {Max, Max, Max, Max},     // the 64-bit intermediate carries it
      {Max, 2, 1, -1},          // result above 2^31 - 1
      {Min, 1, 1, Min},         // the minimum itself fits
      {Min, -1, 1, -1},         // 2^31 does not
      {Min, 1, -1, -1},
      {Min, Min, Min, Min},
      {65536, 65536, 2, -1},    // 2^31
      {65536, 65536, 3, 1431655765},
      {46341, 46341, 1, -1},    // 2147488281 overflows
      {1, 1, Max, 0},
      {1, Max / 2 + 1, Max, 1}, // exactly one half (2^30 / (2^31 - 1) is just above)
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Number << " * " << C.Numerator << " / " << C.Denominator);
    EXPECT_EQ(MulDiv(C.Number, C.Numerator, C.Denominator), C.Expected);
  }
}

TEST(Round, TiesGoToTheEvenNeighbour) {
  struct Case {
    double Value;
    int64_t Expected;
  };
  // Several values defeat the shortcut of adding 0.5 and flooring: 0.49999999999999994 would
  // become 1, and 4503599627370497 is so large that the added half itself gets rounded. The last
  // row is the largest double below 2^63.
  constexpr Case Cases[] = {
      {0.5, 0},   {1.5, 2},   {2.5, 2},    {3.5, 4},   {-0.5, 0},  {-1.5, -2}, {-2.5, -2},
      {0.49999999999999994, 0}, {0.5000001, 1}, {2.4999, 2}, {-2.5001, -3}, {1e15 + 0.5, 1000000000000000},
      {4503599627370497.0, 4503599627370497}, {-7.0, -7}, {0.0, 0}, {-0.0, 0},
      {9.2233720368547748e18, 9223372036854774784},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Value);
    EXPECT_EQ(Round(C.Value), C.Expected);
  }
}

TEST(Round, ValuesWithoutAnIntegerRaise) {
  // 9.3e18 is finite but lies beyond 2^63, about 9.22e18, so it has no 64-bit result either.
  for (double V : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity(), 9.3e18, -9.3e18}) {
    SCOPED_TRACE(V);
    EXPECT_THROW(Round(V), EInvalidOp);
    EXPECT_THROW(Trunc(V), EInvalidOp);
  }
  // The lower limit is inclusive, as -2^63 is exactly representable in both types.
  EXPECT_EQ(Round(-9223372036854775808.0), std::numeric_limits<int64_t>::min());
}

TEST(Trunc, DropsTheFractionTowardsZero) {
  EXPECT_EQ(Trunc(2.9), 2);
  EXPECT_EQ(Trunc(-2.9), -2);
  // Flooring would give -1 here.
  EXPECT_EQ(Trunc(-0.1), 0);
}

TEST(IntegerDivision, TruncatesAndKeepsTheDividendsSign) {
  struct Case {
    int32_t A, B, Quotient, Remainder;
  };
  constexpr int32_t Min = std::numeric_limits<int32_t>::min();
  // Each row keeps Quotient * B + Remainder == A, as in -3 * 2 + -1 = -7. For Min / -1 the true
  // quotient 2^31 does not fit, so the expected result wraps back to Min.
  constexpr Case Cases[] = {
      {7, 2, 3, 1}, {-7, 2, -3, -1}, {7, -2, -3, 1}, {-7, -2, 3, -1}, {Min, -1, Min, 0}, {0, 5, 0, 0},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.A << " div " << C.B);
    EXPECT_EQ(mvx::Div(C.A, C.B), C.Quotient);
    EXPECT_EQ(mvx::Mod(C.A, C.B), C.Remainder);
    // The operands widen to 64 bits, where 2^31 fits, so this one row expects the positive value
    // instead of the wrapped one.
    EXPECT_EQ(mvx::Div64(C.A, C.B), C.B == -1 && C.A == Min ? -int64_t(Min) : C.Quotient);
  }
  // At full width there is no room left for 2^63, and the quotient wraps as in the 32-bit case.
  EXPECT_EQ(mvx::Div64(std::numeric_limits<int64_t>::min(), -1), std::numeric_limits<int64_t>::min());
  try {
    mvx::Div(1, 0);
    FAIL() << "no exception";
  } catch (const EDivByZero& E) {
    EXPECT_EQ(E.Message(), "Division by zero");
  }
  EXPECT_THROW(mvx::Mod64(1, 0), EDivByZero);
}

TEST(FormatFloat, GroupsThousandsWithTheLocalesSeparator) {
  struct Case {
    const char* Locale;
    double Value;
    const char* Expected;
  };
  const Case Cases[] = {
      {"en_US", 0, "0"},
      {"en_US", 999, "999"},
      {"en_US", 1234, "1,234"},
      {"en_US", 1234567, "1,234,567"},
      {"en_US", -1234, "-1,234"},
      {"en_US", 1234.6, "1,235"},
      {"de_DE", 1234, "1.234"},
      {"de_DE", 1234567, "1.234.567"},
      {"fr_FR", 1234, "1\u202f234"},
      {"de_CH", 1234, "1\u2019234"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::string(C.Locale) + " " + std::to_string(C.Value));
    // Needs a name: an unnamed temporary would be destroyed before FormatFloat runs.
    mvx::TScopedSystemLocale Locale(C.Locale);
    EXPECT_EQ(FormatFloat("#,##0", C.Value), C.Expected);
  }
}
