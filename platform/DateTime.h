// Dates and times as the platform keeps them: TDateTime is a number of days since 1899-12-30,
// the fraction being the time of day. The current time comes from a replaceable clock.
#pragma once

#include <cstdint>
#include <string>

using TDateTime = double;

namespace mvx {
inline constexpr const char* SDateEncodeError = "Invalid argument to date encode";
inline constexpr const char* STimeEncodeError = "Invalid argument to time encode";

inline constexpr double MSecsPerDay = 86400000.0;
inline constexpr int32_t UnixDateDelta = 25569;  // days from 1899-12-30 to 1970-01-01
}  // namespace mvx

bool IsLeapYear(int32_t Year);
// 28 to 31; 0 for a month outside 1..12.
int32_t DaysInMonth(int32_t Year, int32_t Month);

// Years 1 to 9999. Raises EConvertError "Invalid argument to date encode" for any other date.
TDateTime EncodeDate(int32_t Year, int32_t Month, int32_t Day);
bool TryEncodeDate(int32_t Year, int32_t Month, int32_t Day, TDateTime& Result);
// 0 <= Hour < 24 and so on. Raises EConvertError "Invalid argument to time encode".
TDateTime EncodeTime(int32_t Hour, int32_t Min, int32_t Sec, int32_t MSec);
bool TryEncodeTime(int32_t Hour, int32_t Min, int32_t Sec, int32_t MSec, TDateTime& Result);

// Before 1899-12-30 the whole part counts days backwards while the fraction still counts the
// time forwards: -1.25 is 1899-12-29 06:00. Values outside years 1..9999 (and NaN) decode to
// 0-0-0 and 0:0:0.0.
void DecodeDate(TDateTime Value, int32_t& Year, int32_t& Month, int32_t& Day);
void DecodeTime(TDateTime Value, int32_t& Hour, int32_t& Min, int32_t& Sec, int32_t& MSec);
// 1 = Sunday to 7 = Saturday.
int32_t DayOfWeek(TDateTime Value);

// The date and time now, today at midnight, and the time of day, all local time, from the
// process's clock (mvx::Clock()).
TDateTime Now();
TDateTime Date();
TDateTime Time();

// Seconds since 1970-01-01 00:00 and back, counting the TDateTime's time of day forwards as
// DecodeTime does (so dates before 1899-12-30 convert correctly).
int64_t DateTimeToUnix(TDateTime Value);
TDateTime UnixToDateTime(int64_t Seconds);

// Value written in Format (UTF-8 in and out): "d" the day, "dd" the day in two digits, "ddd"
// and "dddd" the short and long day names; "m", "mm" the month (in two digits), "mmm" and
// "mmmm" the short and long month names; "yy" the year in two digits, "yyyy" in four; "/" the
// date separator of the locale's short date pattern. The letters ignore case ("MM" is the
// month); every other character stands for itself. Names and the separator are those of
// mvx::SystemLocale(). A value outside years 1..9999 writes the fields of 0-0-0.
std::string FormatDateTime(const std::string& Format, TDateTime Value);

namespace mvx {

// Where the current time comes from. The default reads the system clock in local time.
class TClock {
public:
  virtual ~TClock() = default;
  virtual TDateTime Now() = 0;
};

// The process-wide clock. SetClock(nullptr) restores the system clock; the clock is borrowed
// and must outlive its use.
TClock& Clock();
void SetClock(TClock* Clock);

// A fixed (or hand-advanced) time, for tests.
class TFixedClock : public TClock {
public:
  explicit TFixedClock(TDateTime Value) : FValue(Value) {}
  TDateTime Now() override { return FValue; }
  void Set(TDateTime Value) { FValue = Value; }

private:
  TDateTime FValue;
};

// Installs a clock for its lifetime and puts the previous one back afterwards.
class TScopedClock {
public:
  explicit TScopedClock(TClock& Clock);
  ~TScopedClock();
  TScopedClock(const TScopedClock&) = delete;
  TScopedClock& operator=(const TScopedClock&) = delete;

private:
  TClock* FPrevious;
};

}  // namespace mvx
