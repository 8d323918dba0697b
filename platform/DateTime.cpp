#include "platform/DateTime.h"

#include <sys/time.h>

#include <atomic>
#include <cmath>
#include <ctime>

#include "platform/Exception.h"
#include "platform/Numbers.h"

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date, and back (the civil-calendar algorithms
// on 400-year eras, exact for every year we accept).
int64_t DaysFromCivil(int64_t Y, int64_t M, int64_t D) {
  Y -= M <= 2;
  const int64_t Era = (Y >= 0 ? Y : Y - 399) / 400;
  const int64_t YearOfEra = Y - Era * 400;
  const int64_t DayOfYear = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
  const int64_t DayOfEra = YearOfEra * 365 + YearOfEra / 4 - YearOfEra / 100 + DayOfYear;
  return Era * 146097 + DayOfEra - 719468;
}

void CivilFromDays(int64_t Z, int32_t& Year, int32_t& Month, int32_t& Day) {
  Z += 719468;
  const int64_t Era = (Z >= 0 ? Z : Z - 146096) / 146097;
  const int64_t DayOfEra = Z - Era * 146097;
  const int64_t YearOfEra = (DayOfEra - DayOfEra / 1460 + DayOfEra / 36524 - DayOfEra / 146096) / 365;
  const int64_t DayOfYear = DayOfEra - (365 * YearOfEra + YearOfEra / 4 - YearOfEra / 100);
  const int64_t MP = (5 * DayOfYear + 2) / 153;
  Day = int32_t(DayOfYear - (153 * MP + 2) / 5 + 1);
  Month = int32_t(MP < 10 ? MP + 3 : MP - 9);
  Year = int32_t(YearOfEra + Era * 400 + (Month <= 2));
}

// 0001-01-01 and 9999-12-31 as TDateTime whole days.
constexpr double MinDateTime = -693593.0;
constexpr double MaxDateTime = 2958465.0;

// Splits a value into whole days and milliseconds of the day (0 <= MSec < one day). The
// fraction is rounded to the millisecond; a round-up to midnight moves to the next day.
bool Split(TDateTime Value, int64_t& Days, int64_t& MSec) {
  if (!(Value > MinDateTime - 1 && Value < MaxDateTime + 1))
    return false;
  Days = int64_t(std::trunc(Value));
  MSec = Round(std::fabs(Value - std::trunc(Value)) * mvx::MSecsPerDay);
  if (MSec >= int64_t(mvx::MSecsPerDay)) {
    MSec -= int64_t(mvx::MSecsPerDay);
    ++Days;  // the time of day counts forwards on either side of day 0
  }
  return true;
}

// A value made of whole days and a forward time of day, as the platform stores it.
TDateTime Combine(int64_t Days, double DayFraction) {
  return Days >= 0 ? double(Days) + DayFraction : double(Days) - DayFraction;
}

// Days (whole and fraction) since 1899-12-30 as a plain line of time.
double LinearDays(TDateTime Value) {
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
    return Combine(int64_t(Day), EncodeTime(Local.tm_hour, Local.tm_min, Sec, int32_t(Tv.tv_usec / 1000)));
  }
};

TSystemClock& SystemClock() {
  static TSystemClock Instance;
  return Instance;
}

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
  return Month == 2 && IsLeapYear(Year) ? 29 : Days[Month - 1];
}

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

TDateTime Date() { return std::trunc(Now()); }

TDateTime Time() {
  const TDateTime Value = Now();
  return std::fabs(Value - std::trunc(Value));
}

int64_t DateTimeToUnix(TDateTime Value) {
  return Round((LinearDays(Value) - mvx::UnixDateDelta) * 86400.0);
}

TDateTime UnixToDateTime(int64_t Seconds) {
  const int64_t DaysFrom1970 = Seconds >= 0 ? Seconds / 86400 : -((-Seconds + 86399) / 86400);
  const int64_t SecondOfDay = Seconds - DaysFrom1970 * 86400;
  return Combine(DaysFrom1970 + mvx::UnixDateDelta, double(SecondOfDay) / 86400.0);
}

namespace mvx {

TClock& Clock() {
  TClock* Current = CurrentClock().load();
  return Current ? *Current : SystemClock();
}

void SetClock(TClock* Clock) { CurrentClock().store(Clock); }

TScopedClock::TScopedClock(TClock& Clock) : FPrevious(CurrentClock().exchange(&Clock)) {}

TScopedClock::~TScopedClock() { CurrentClock().store(FPrevious); }

}  // namespace mvx
