/*
 * Converts between calendar fields, Unix seconds, formatted text and a double that counts days,
 * and supplies the current time. Encoding checks the fields, then turns the date into a day count
 * from 1970 and shifts it by UnixDateDelta. Decoding goes through Split, so date, time and weekday
 * agree on which day a value rounds to. Below day 0 the fraction still runs forwards, so signed
 * values must go through Combine or LinearDays before any arithmetic. Now, Date and Time read one
 * process-wide clock pointer, where null stands for the system clock.
 */
#include "platform/DateTime.h"

#include <sys/time.h>

#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>

#include "platform/Exception.h"
#include "platform/Numbers.h"
#include "platform/Unicode.h"

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date, and back (the civil-calendar algorithms
// on 400-year eras, exact for every year we accept).
int64_t DaysFromCivil(int64_t Y, int64_t M, int64_t D) {
  // Years are counted from March, so a leap day is the last day of its year and shifts no later
  // month. January and February belong to the year before.
  Y -= M <= 2;
  const int64_t Era = (Y >= 0 ? Y : Y - 399) / 400;
  const int64_t YearOfEra = Y - Era * 400;
  // The 153 days of five months from March on give the month offsets: 1 March is 0, 1 April is
  // (153 + 2) / 5 = 31.
  const int64_t DayOfYear = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
  const int64_t DayOfEra = YearOfEra * 365 + YearOfEra / 4 - YearOfEra / 100 + DayOfYear;
  // An era is 146097 days. For 1970-01-01, era 4 gives 584388 and the day of the era is 135080;
  // their sum less 719468 is 0.
  return Era * 146097 + DayOfEra - 719468;
}

void CivilFromDays(int64_t Z, int32_t& Year, int32_t& Month, int32_t& Day) {
  Z += 719468;
  const int64_t Era = (Z >= 0 ? Z : Z - 146096) / 146097;
  const int64_t DayOfEra = Z - Era * 146097;
  // The corrections take out leap days before dividing by 365. On the last day of an era, 146096,
  // they leave 145999 and so year 399; without the last term the result would be 400.
  const int64_t YearOfEra = (DayOfEra - DayOfEra / 1460 + DayOfEra / 36524 - DayOfEra / 146096) / 365;
  const int64_t DayOfYear = DayOfEra - (365 * YearOfEra + YearOfEra / 4 - YearOfEra / 100);
  const int64_t MP = (5 * DayOfYear + 2) / 153;
  Day = int32_t(DayOfYear - (153 * MP + 2) / 5 + 1);
  Month = int32_t(MP < 10 ? MP + 3 : MP - 9);
  // Undoes the March-based year: January and February move back into the following calendar year.
  Year = int32_t(YearOfEra + Era * 400 + (Month <= 2));
}

// 0001-01-01 and 9999-12-31 as TDateTime whole days.
constexpr double MinDateTime = -693593.0;
constexpr double MaxDateTime = 2958465.0;

// Splits a value into whole days and milliseconds of the day (0 <= MSec < one day). The
// fraction is rounded to the millisecond; a round-up to midnight moves to the next day.
bool Split(TDateTime Value, int64_t& Days, int64_t& MSec) {
  // Written as a negated test so that NaN, which fails each comparison, is refused too. The extra
  // day at each end admits times of day on the first and last date.
  if (!(Value > MinDateTime - 1 && Value < MaxDateTime + 1))
    return false;
  Days = int64_t(std::trunc(Value));
  MSec = Round(std::fabs(Value - std::trunc(Value)) * mvx::MSecsPerDay);
  // 1.9999999999 rounds to 86400000 ms and becomes day 2 at 0 ms; -1.9999999999 becomes day 0, not
  // day -2.
  if (MSec >= int64_t(mvx::MSecsPerDay)) {
    MSec -= int64_t(mvx::MSecsPerDay);
    ++Days;  // the time of day counts forwards on either side of day 0
  }
  return true;
}

// A value made of whole days and a forward time of day, as the platform stores it.
TDateTime Combine(int64_t Days, double DayFraction) {
  // Day -1 at 06:00 is stored as -1.25; plain addition would give -0.75, which reads as day 0 at
  // 18:00.
  return Days >= 0 ? double(Days) + DayFraction : double(Days) - DayFraction;
}

// Days (whole and fraction) since 1899-12-30 as a plain line of time.
double LinearDays(TDateTime Value) {
  // Inverse view of Combine: -1.25 becomes -0.75, so differences between two results are true
  // elapsed time.
  const double Whole = std::trunc(Value);
  const double Fraction = std::fabs(Value - Whole);
  return Whole + Fraction;
}

class TSystemClock : public mvx::TClock {
public:
  TDateTime Now() override {
    timeval Tv{};
    gettimeofday(&Tv, nullptr);
    std::tm Local{};
    const time_t Seconds = Tv.tv_sec;
    localtime_r(&Seconds, &Local);
    const TDateTime Day = EncodeDate(Local.tm_year + 1900, Local.tm_mon + 1, Local.tm_mday);
    // A leap second (tm_sec 60) is folded into the last second of the day.
    const int32_t Sec = Local.tm_sec > 59 ? 59 : Local.tm_sec;
    // Whole division keeps the milliseconds within 0..999, the range EncodeTime accepts without
    // raising.
    return Combine(int64_t(Day), EncodeTime(Local.tm_hour, Local.tm_min, Sec, int32_t(Tv.tv_usec / 1000)));
  }
};

TSystemClock& SystemClock() {
  static TSystemClock Instance;
  return Instance;
}

// Holds the borrowed replacement clock, or null for the system clock. Being atomic protects the
// pointer only, not the clock it points to.
std::atomic<mvx::TClock*>& CurrentClock() {
  static std::atomic<mvx::TClock*> Current{nullptr};
  return Current;
}

}  // namespace

bool IsLeapYear(int32_t Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

int32_t DaysInMonth(int32_t Year, int32_t Month) {
  static constexpr int32_t Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (Month < 1 || Month > 12)
    return 0;
  // The month must be checked before this index; February of 1900 gives 28, of 2000 gives 29.
  return Month == 2 && IsLeapYear(Year) ? 29 : Days[Month - 1];
}

// Result is written only on success, so a caller's value survives a refused date.
bool TryEncodeDate(int32_t Year, int32_t Month, int32_t Day, TDateTime& Result) {
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysInMonth(Year, Month))
    return false;
  Result = double(DaysFromCivil(Year, Month, Day) + mvx::UnixDateDelta);
  return true;
}

TDateTime EncodeDate(int32_t Year, int32_t Month, int32_t Day) {
  TDateTime Result = 0;
  if (!TryEncodeDate(Year, Month, Day, Result))
    throw EConvertError(mvx::SDateEncodeError);
  return Result;
}

bool TryEncodeTime(int32_t Hour, int32_t Min, int32_t Sec, int32_t MSec, TDateTime& Result) {
  if (Hour < 0 || Hour > 23 || Min < 0 || Min > 59 || Sec < 0 || Sec > 59 || MSec < 0 || MSec > 999)
    return false;
  // 06:00 is 21600000 / 86400000 = 0.25. The largest accepted time, 23:59:59.999, stays below 1
  // and cannot spill into the next day.
  Result = (((Hour * 60.0 + Min) * 60.0 + Sec) * 1000.0 + MSec) / mvx::MSecsPerDay;
  return true;
}

TDateTime EncodeTime(int32_t Hour, int32_t Min, int32_t Sec, int32_t MSec) {
  TDateTime Result = 0;
  if (!TryEncodeTime(Hour, Min, Sec, MSec, Result))
    throw EConvertError(mvx::STimeEncodeError);
  return Result;
}

void DecodeDate(TDateTime Value, int32_t& Year, int32_t& Month, int32_t& Day) {
  int64_t Days = 0;
  int64_t MSec = 0;
  if (!Split(Value, Days, MSec)) {
    Year = Month = Day = 0;
    return;
  }
  // Moves the day count from the 1899 base to the 1970 base: 25569 becomes 0, which is 1970-01-01.
  CivilFromDays(Days - mvx::UnixDateDelta, Year, Month, Day);
}

void DecodeTime(TDateTime Value, int32_t& Hour, int32_t& Min, int32_t& Sec, int32_t& MSec) {
  int64_t Days = 0;
  int64_t Ms = 0;
  if (!Split(Value, Days, Ms)) {
    Hour = Min = Sec = MSec = 0;
    return;
  }
  MSec = int32_t(Ms % 1000);
  Sec = int32_t(Ms / 1000 % 60);
  Min = int32_t(Ms / 60000 % 60);
  Hour = int32_t(Ms / 3600000);
}

// The second remainder step keeps negative days in 0..6: day -7 gives -1, then 6, so 7 (Saturday).
// Returns 0 for a value Split refuses.
int32_t DayOfWeek(TDateTime Value) {
  int64_t Days = 0;
  int64_t MSec = 0;
  if (!Split(Value, Days, MSec))
    return 0;
  // 1899-12-30 was a Saturday (7).
  const int64_t FromSunday = ((Days + 6) % 7 + 7) % 7;
  return int32_t(FromSunday + 1);
}

TDateTime Now() { return mvx::Clock().Now(); }

// Truncation goes towards zero, which keeps the right day before day 0 as well: -1.25 gives -1.
TDateTime Date() { return std::trunc(Now()); }

TDateTime Time() {
  const TDateTime Value = Now();
  return std::fabs(Value - std::trunc(Value));
}

int64_t DateTimeToUnix(TDateTime Value) {
  // Rounds to the nearest second. -1.25 becomes (-0.75 - 25569) * 86400 = -2209226400.
  return Round((LinearDays(Value) - mvx::UnixDateDelta) * 86400.0);
}

TDateTime UnixToDateTime(int64_t Seconds) {
  // Division rounded down, so the second of the day is never negative: -1 gives day -1 and second
  // 86399, that is 1969-12-31 23:59:59.
  const int64_t DaysFrom1970 = Seconds >= 0 ? Seconds / 86400 : -((-Seconds + 86399) / 86400);
  const int64_t SecondOfDay = Seconds - DaysFrom1970 * 86400;
  return Combine(DaysFrom1970 + mvx::UnixDateDelta, double(SecondOfDay) / 86400.0);
}

namespace {

std::string ToUtf8(const icu::UnicodeString& Text) {
  std::string Result;
  Text.toUTF8String(Result);
  return Result;
}

// The remainder shortens a year, 2024 to "24", and leaves days and months as they are.
std::string TwoDigits(int32_t Value) {
  char Buffer[16];
  std::snprintf(Buffer, sizeof Buffer, "%02d", int(Value % 100));
  return Buffer;
}

// The names of a locale's months and days, and the character its short date pattern puts
// between the day, the month and the year.
struct TDateNames {
  // When the symbols cannot be loaded the names stay empty, and without a usable short pattern the
  // separator stays "/"; neither case raises.
  explicit TDateNames(const icu::Locale& Locale) {
    UErrorCode Status = U_ZERO_ERROR;
    const icu::DateFormatSymbols Symbols(Locale, Status);
    if (U_SUCCESS(Status)) {
      int32_t Count = 0;
      auto Take = [&Count](const icu::UnicodeString* Names, std::string* Into, int32_t Size,
                           int32_t From) {
        // Bounded by both the target array and the count ICU reported, so a shorter list leaves
        // the remaining names empty.
        for (int32_t I = 0; I < Size && From + I < Count; ++I)
          Into[I] = ToUtf8(Names[From + I]);
      };
      using DFS = icu::DateFormatSymbols;
      Take(Symbols.getMonths(Count, DFS::FORMAT, DFS::WIDE), LongMonths, 12, 0);
      Take(Symbols.getMonths(Count, DFS::FORMAT, DFS::ABBREVIATED), ShortMonths, 12, 0);
      // Day names start at index 1 (Sunday).
      Take(Symbols.getWeekdays(Count, DFS::FORMAT, DFS::WIDE), LongDays, 7, 1);
      Take(Symbols.getWeekdays(Count, DFS::FORMAT, DFS::ABBREVIATED), ShortDays, 7, 1);
    }
    std::unique_ptr<icu::DateFormat> Short(
        icu::DateFormat::createDateInstance(icu::DateFormat::kShort, Locale));
    // The cast also yields null when no format was created.
    if (auto* Simple = dynamic_cast<icu::SimpleDateFormat*>(Short.get())) {
      icu::UnicodeString Pattern;
      Simple->toPattern(Pattern);
      // The first character outside the fields and quotes that is no blank: "M/d/yy" gives
      // "/", "dd.MM.yy" ".".
      bool Quoted = false;
      for (int32_t I = 0; I < Pattern.length(); ++I) {
        const char16_t C = Pattern.charAt(I);
        // A doubled quote toggles twice and so leaves the state unchanged.
        if (C == u'\'')
          Quoted = !Quoted;
        else if (!Quoted && !((C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z')) && C != u' ' &&
                 C != u'\u00a0' && C != u'\u200f' && C != u'\u200e') {
          Separator = ToUtf8(icu::UnicodeString(C));
          break;
        }
      }
    }
  }
  std::string LongMonths[12], ShortMonths[12], LongDays[7], ShortDays[7];
  std::string Separator = "/";
};

}  // namespace

// With "." as the locale's separator, "dd/mm/yyyy" writes 2024-03-05 as "05.03.2024".
std::string FormatDateTime(const std::string& Format, TDateTime Value) {
  int32_t Year = 0, Month = 0, Day = 0;
  DecodeDate(Value, Year, Month, Day);
  // DecodeDate reports a refused value as month 0; this flag then keeps the name lookups below
  // from indexing at -1.
  const bool Valid = Month >= 1 && Month <= 12;
  const int32_t WeekDay = Valid ? DayOfWeek(Value) : 0;
  const TDateNames Names{icu::Locale(mvx::SystemLocale().c_str())};
  std::string Result;
  for (size_t I = 0; I < Format.size();) {
    // The cast matters for UTF-8 bytes above 127, since tolower is undefined for negative values
    // other than EOF.
    const char Letter = char(std::tolower(static_cast<unsigned char>(Format[I])));
    if (Letter != 'd' && Letter != 'm' && Letter != 'y') {
      if (Format[I] == '/')
        Result += Names.Separator;
      else
        Result += Format[I];
      ++I;
      continue;
    }
    size_t Run = 1;
    while (I + Run < Format.size() &&
           std::tolower(static_cast<unsigned char>(Format[I + Run])) == Letter)
      ++Run;
    // Skips the whole run, so each case below handles one complete field. A run of more than four
    // letters counts as the long form.
    I += Run;
    switch (Letter) {
    case 'd':
      if (Run == 1)
        Result += std::to_string(Day);
      else if (Run == 2)
        Result += TwoDigits(Day);
      else if (WeekDay >= 1)
        Result += (Run == 3 ? Names.ShortDays : Names.LongDays)[WeekDay - 1];
      break;
    case 'm':
      if (Run == 1)
        Result += std::to_string(Month);
      else if (Run == 2)
        Result += TwoDigits(Month);
      else if (Valid)
        Result += (Run == 3 ? Names.ShortMonths : Names.LongMonths)[Month - 1];
      break;
    default:
      // A single "y" is treated as "yy", and three or more letters as "yyyy".
      if (Run <= 2) {
        Result += TwoDigits(Year);
      } else {
        char Buffer[16];
        std::snprintf(Buffer, sizeof Buffer, "%04d", int(Year));
        Result += Buffer;
      }
      break;
    }
  }
  return Result;
}

namespace mvx {

TClock& Clock() {
  TClock* Current = CurrentClock().load();
  return Current ? *Current : SystemClock();
}

void SetClock(TClock* Clock) { CurrentClock().store(Clock); }

// The exchange installs the new clock and fetches the old one in a single step. Nested scopes must
// end in reverse order, or a clock that has already gone could be put back.
TScopedClock::TScopedClock(TClock& Clock) : FPrevious(CurrentClock().exchange(&Clock)) {}

// Overwrites whatever clock is current, including one set by SetClock during the scope; a null
// FPrevious brings back the system clock.
TScopedClock::~TScopedClock() { CurrentClock().store(FPrevious); }

}  // namespace mvx
