/*
 * Checks date and time values, held as a double counting days, against fixed tables of calendar
 * dates, and checks the replaceable clock, random source and system locale that sit beside them.
 * Encoding, decoding, Unix seconds and formatting share one convention: the whole part picks the
 * day and the size of the fraction picks the time. Clock, locale and random source are
 * process-wide, so a test installs its own through a scoped object that must outlive the calls
 * depending on it. One test builds a Pascal program and compares its printed decoding with ours
 * line by line.
 */
#include "platform/DateTime.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "platform/Random.h"
#include "platform/Unicode.h"
#include "tests/platform/core/CoreSupport.h"
#include "tests/support/TestSupport.h"

TEST(DateTime, EncodesDaysSinceTheEndOf1899) {
  struct Case {
    int32_t Year, Month, Day;
    double Expected;
  };
  // Day 0 is 1899-12-30. With 1900-01-01 as day 2, 31 days of January and 28 of February put 1
  // March on 2 + 31 + 28 = 61; a leap day in 1900 would make it 62.
  constexpr Case Cases[] = {
      {1899, 12, 30, 0},     {1899, 12, 31, 1},      {1900, 1, 1, 2},
      {1899, 12, 29, -1},    {1900, 3, 1, 61},       // 1900 is not a leap year
      {1970, 1, 1, 25569},   {2000, 2, 29, 36585},   {2000, 3, 1, 36586},
      {1, 1, 1, -693593},    {9999, 12, 31, 2958465}, {2024, 2, 29, 45351},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Year << "-" << C.Month << "-" << C.Day);
    EXPECT_EQ(EncodeDate(C.Year, C.Month, C.Day), C.Expected);
    int32_t Y = 0, M = 0, D = 0;
    // Decodes the table's number, not the result of EncodeDate, so matching errors in the two
    // directions cannot cancel out.
    DecodeDate(C.Expected, Y, M, D);
    EXPECT_EQ(Y, C.Year);
    EXPECT_EQ(M, C.Month);
    EXPECT_EQ(D, C.Day);
  }
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_EQ(DaysInMonth(2023, 2), 28);
  // Days run from 1 for Sunday to 7 for Saturday. 2024-01-01 is day 45292, which leaves 2 when
  // divided by 7, and a remainder of 0 stands for 7.
  EXPECT_EQ(DayOfWeek(0), 7);                        // a Saturday
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 1, 1)), 2);   // a Monday
}

TEST(DateTime, RejectsDatesAndTimesThatDoNotExist) {
  // Years run from 1 to 9999, so 0 and 10000 lie just outside. A day past the end of its month is
  // refused, not carried into the next one.
  const int32_t BadDates[][3] = {{1900, 2, 29}, {2023, 2, 29}, {2023, 4, 31}, {0, 1, 1}, {10000, 1, 1}, {2023, 13, 1}, {2023, 0, 1}, {2023, 1, 0}};
  for (const auto& D : BadDates) {
    SCOPED_TRACE(testing::Message() << D[0] << "-" << D[1] << "-" << D[2]);
    try {
      EncodeDate(D[0], D[1], D[2]);
      // Records the failure without leaving the test, so the remaining rows still run.
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError& E) {
      EXPECT_EQ(E.Message(), "Invalid argument to date encode");
    }
  }
  // The first four rows are one past the top of a field. 24:00 is an error here, not midnight of
  // the next day.
  const int32_t BadTimes[][4] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
  for (const auto& T : BadTimes) {
    try {
      EncodeTime(T[0], T[1], T[2], T[3]);
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError& E) {
      EXPECT_EQ(E.Message(), "Invalid argument to time encode");
    }
  }
  // Starts at 5 so that a failed call which wrote to its output would show: false must leave the
  // variable as it was.
  TDateTime Out = 5;
  EXPECT_FALSE(TryEncodeDate(2023, 2, 29, Out));
  EXPECT_EQ(Out, 5);
}

TEST(DateTime, TimesOfDayCountForwardsEvenBefore1900) {
  EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0, 0), 0.25);
  EXPECT_DOUBLE_EQ(EncodeTime(23, 59, 59, 999), 86399999.0 / 86400000.0);
  struct Case {
    double Value;
    int32_t Year, Month, Day, Hour, Min, Sec, MSec;
  };
  // The whole part is cut towards zero and the fraction loses its sign. -1.25 is day -1 plus 0.25,
  // so 06:00 on 29 December, while -0.75 is day 0 plus 0.75, the same moment as +0.75. In the
  // fifth row the value is 0.4 ms short of midnight: the date must carry along with the time, or
  // the result would be a whole day early.
  const Case Cases[] = {
      {-1.25, 1899, 12, 29, 6, 0, 0, 0},   // the whole part backwards, the time forwards
      {-0.75, 1899, 12, 30, 18, 0, 0, 0},
      {-2.5, 1899, 12, 28, 12, 0, 0, 0},
      {36586.5, 2000, 3, 1, 12, 0, 0, 0},
      {1.0 - 0.4 / 86400000.0, 1899, 12, 31, 0, 0, 0, 0},  // rounds up to the next midnight
      {0.5 + 1234.0 / 86400000.0, 1899, 12, 30, 12, 0, 1, 234},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Value);
    int32_t Y, M, D, H, N, S, Ms;
    DecodeDate(C.Value, Y, M, D);
    DecodeTime(C.Value, H, N, S, Ms);
    EXPECT_EQ((std::vector<int32_t>{Y, M, D, H, N, S, Ms}),
              (std::vector<int32_t>{C.Year, C.Month, C.Day, C.Hour, C.Min, C.Sec, C.MSec}));
  }
}

TEST(DateTime, UnixSecondsOnBothSidesOfDayZero) {
  EXPECT_EQ(DateTimeToUnix(25569), 0);
  // 1000000000 seconds are 11574 days and 6400 seconds, and 6400 seconds are 1:46:40.
  EXPECT_EQ(DateTimeToUnix(EncodeDate(2001, 9, 9) + EncodeTime(1, 46, 40, 0)), 1000000000);
  EXPECT_EQ(UnixToDateTime(1000000000), EncodeDate(2001, 9, 9) + EncodeTime(1, 46, 40, 0));
  // 1899-12-29 06:00 is 18 hours before day 0.
  EXPECT_EQ(DateTimeToUnix(-1.25), DateTimeToUnix(0) - 18 * 3600);
  // Plain division would give 0 - 0.75 = -0.75, which means 18:00 on day 0. Before day 0 the
  // result has to be rebuilt as day -1 with a forward fraction of 0.25.
  EXPECT_DOUBLE_EQ(UnixToDateTime(DateTimeToUnix(0) - 18 * 3600), -1.25);
  // A negative count belongs to the day before: one second before 1970 is 23:59:59 on day 25568.
  EXPECT_DOUBLE_EQ(UnixToDateTime(-1), 25568 + 86399.0 / 86400.0);
}

TEST(DateTime, TheClockCanBeReplaced) {
  const TDateTime Fixed = EncodeDate(2024, 5, 17) + EncodeTime(13, 30, 0, 0);
  // Declared outside the block so that it outlives the scope that installs it.
  mvx::TFixedClock Clock(Fixed);
  {
    mvx::TScopedClock Scoped(Clock);
    EXPECT_EQ(Now(), Fixed);
    EXPECT_EQ(Date(), EncodeDate(2024, 5, 17));
    EXPECT_DOUBLE_EQ(Time(), EncodeTime(13, 30, 0, 0));
    // The installed clock is consulted on each call, so a change made through Clock shows without
    // installing it again.
    Clock.Set(Fixed + 1);
    EXPECT_EQ(Now(), Fixed + 1);
  }
  // The system clock again: some time after this code was written.
  EXPECT_GT(Now(), EncodeDate(2024, 1, 1));
}

// Free Pascal keeps dates as the platform does; its decoding of a set of values must be ours.
TEST(DateTime, DecodingMatchesFreePascal) {
  MVX_REQUIRE_TOOL("fpc");
  // Includes both ends of the calendar, -693593 and 2958465, and the days 60 and 61 on either side
  // of the missing leap day of 1900.
  const double Values[] = {0, 1, -1, 2, 60, 61, -693593, 2958465, 36585.999, 45351.75, 12345.678901, 25569.5};
  std::string Program = "program oracle;\n{$mode objfpc}{$H+}\nuses SysUtils;\n"
                        "var Y, M, D, H, N, S, Ms: Word;\nprocedure P(V: TDateTime);\nbegin\n"
                        "  DecodeDate(V, Y, M, D); DecodeTime(V, H, N, S, Ms);\n"
                        "  writeln(Y, ' ', M, ' ', D, ' ', H, ' ', N, ' ', S, ' ', Ms, ' ', DayOfWeek(V));\nend;\nbegin\n";
  std::string Expected;
  for (double V : Values) {
    char Literal[40];
    // Eighteen significant digits are enough for the Pascal compiler to read back the same double.
    std::snprintf(Literal, sizeof Literal, "%.17e", V);
    Program += "  P(" + std::string(Literal) + ");\n";
    int32_t Y, M, D, H, N, S, Ms;
    DecodeDate(V, Y, M, D);
    DecodeTime(V, H, N, S, Ms);
    // Field order and spacing must match the writeln in procedure P, as the two outputs are
    // compared as whole strings.
    Expected += std::to_string(Y) + " " + std::to_string(M) + " " + std::to_string(D) + " " + std::to_string(H) +
                " " + std::to_string(N) + " " + std::to_string(S) + " " + std::to_string(Ms) + " " +
                std::to_string(DayOfWeek(V)) + "\n";
  }
  // Trunc turns the dates into integers; Pascal would print a real number in its own
  // floating-point notation.
  Program += "  writeln(Trunc(EncodeDate(2000, 2, 29)), ' ', Trunc(EncodeDate(1, 1, 1)));\nend.\n";
  Expected += std::to_string(int64_t(EncodeDate(2000, 2, 29))) + " " + std::to_string(int64_t(EncodeDate(1, 1, 1))) + "\n";
  mvx::test::TempDir Dir;
  mvx::test::ToolResult Run;
  ASSERT_NO_FATAL_FAILURE(coretest::RunFreePascal(Dir, Program, Run));
  EXPECT_EQ(Run.Output, Expected);
}

TEST(Random, ASeedGivesTheSameSequenceAndTheSourceCanBeReplaced) {
  mvx::TLinearRandomSource Source(0);
  mvx::TScopedRandomSource Scoped(Source);
  SetRandSeed(12345);
  std::vector<int32_t> First;
  for (int I = 0; I < 20; ++I)
    First.push_back(Random(100));
  SetRandSeed(12345);
  for (int I = 0; I < 20; ++I)
    EXPECT_EQ(Random(100), First[size_t(I)]);
  for (int32_t V : First) {
    EXPECT_GE(V, 0);
    EXPECT_LT(V, 100);
  }
  // The platform's generator: seed * 0x08088405 + 1, scaled by the high half of the product.
  SetRandSeed(0);
  EXPECT_EQ(Random(1000), 0);            // seed 1
  EXPECT_EQ(RandSeed(), 1u);
  // 0x08088406 is 134775814; times 1000 and divided by 2^32 that is 31.38, cut to 31. With seed 1
  // the same sum is far below 1, hence the 0 above.
  EXPECT_EQ(Random(1000), 31);           // seed 0x08088406
  EXPECT_EQ(Random(0), 0);
  const double F = Random();
  EXPECT_GE(F, 0.0);
  EXPECT_LT(F, 1.0);
  Randomize();
  // Randomize may change the seed but must leave the installed source in place.
  EXPECT_EQ(&mvx::RandomSource(), &Source);
}

TEST(DateTime, FormatsDatesWithTheLocalesNamesAndSeparator) {
  // Wednesday, 5 March 2008, a quarter past two in the afternoon.
  const TDateTime Value = EncodeDate(2008, 3, 5) + EncodeTime(14, 15, 0, 0);
  struct Case {
    const char* Locale;
    const char* Format;
    const char* Expected;
  };
  // Letters in a pattern work in either case, and their number picks the form: d gives 5, dd 05,
  // ddd Wed, dddd Wednesday. A slash stands for the locale's separator, so de_DE prints a dot for
  // it, while dashes and dots are copied as they are.
  const Case Cases[] = {
      {"en_US", "dd-MM-yy", "05-03-08"},
      {"en_US", "dd-mm-yyyy", "05-03-2008"},
      {"en_US", "yy/mm/dd", "08/03/05"},
      {"en_US", "dddd, dd mmmm yyyy", "Wednesday, 05 March 2008"},
      {"en_US", "dd mmmm yyyy (dddd)", "05 March 2008 (Wednesday)"},
      {"en_US", "dd/mmm/yy", "05/Mar/08"},
      {"en_US", "mmm dd, yy", "Mar 05, 08"},
      {"en_US", "d.m.yyyy ddd", "5.3.2008 Wed"},
      {"en_US", "DD MMMM YYYY", "05 March 2008"},
      {"en_US", "Ref: (dd.mm.yyyy)", "Ref: (05.03.2008)"},
      {"en_US", "", ""},
      {"de_DE", "yy/mm/dd", "08.03.05"},
      {"de_DE", "dddd, dd mmmm yyyy", "Mittwoch, 05 M\u00e4rz 2008"},
      {"de_DE", "dd.mm.yyyy", "05.03.2008"},
      {"fr_FR", "dddd dd mmmm", "mercredi 05 mars"},
      {"ja_JP", "yyyy/mm/dd", "2008/03/05"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::string(C.Locale) + " " + C.Format);
    mvx::TScopedSystemLocale Locale(C.Locale);
    EXPECT_EQ(FormatDateTime(C.Format, Value), C.Expected);
  }
}

TEST(DateTime, FormattingAValueOutsideTheCalendarWritesEmptyFields) {
  mvx::TScopedSystemLocale Locale("en_US");
  // 1e9 lies far beyond day 2958465, the last of year 9999. Numeric fields become zeros at their
  // usual width and names become empty, leaving the two spaces between them; nothing is thrown.
  EXPECT_EQ(FormatDateTime("dd-mm-yyyy dddd mmmm", 1e9), "00-00-0000  ");
}

TEST(DateTime, FormatsTheClocksDate) {
  mvx::TFixedClock Clock(EncodeDate(2008, 3, 5));
  mvx::TScopedClock Scoped(Clock);
  // The month name depends on the locale, so it is fixed along with the clock.
  mvx::TScopedSystemLocale Locale("en_US");
  EXPECT_EQ(FormatDateTime("mmmm dd, yyyy", Now()), "March 05, 2008");
}
