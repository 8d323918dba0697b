/*
 * Scales, rounds and divides numbers so that cases C++ leaves undefined get a fixed result or an
 * exception. MulDiv answers them with -1, Round and Trunc raise EInvalidOp through a shared range
 * check, and the division functions handle the divisors 0 and -1 before they divide. FormatFloat
 * stands apart: it hands the number to ICU and falls back to printf formatting.
 */
#include "platform/Numbers.h"

#include <unicode/decimfmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "platform/Unicode.h"

int32_t MulDiv(int32_t Number, int32_t Numerator, int32_t Denominator) {
  if (Denominator == 0)
    return -1;
  // |Number * Numerator| < 2^62, so the product and the rounding below stay inside 64 bits.
  const int64_t Product = int64_t(Number) * int64_t(Numerator);
  // The sign is set aside so that adding half rounds away from zero on both sides: -7 * 1 / 2
  // gives (7 + 1) / 2 = 4, then -4.
  const bool Negative = (Product < 0) != (Denominator < 0);
  const uint64_t Magnitude = Product < 0 ? uint64_t(-Product) : uint64_t(Product);
  const uint64_t Divisor = Denominator < 0 ? uint64_t(-int64_t(Denominator)) : uint64_t(Denominator);
  // Half away from zero: add half the divisor to the magnitude before dividing.
  const uint64_t Quotient = (Magnitude + Divisor / 2) / Divisor;
  if (!Negative)
    return Quotient > uint64_t(std::numeric_limits<int32_t>::max()) ? -1 : int32_t(Quotient);
  // The negative range reaches one further, so a magnitude of 2^31 still fits.
  if (Quotient > uint64_t(std::numeric_limits<int32_t>::max()) + 1)
    return -1;
  return int32_t(-int64_t(Quotient));
}

namespace {
// Both bounds are exact doubles: -2^63 is representable, 2^63 is the first value beyond range.
constexpr double MinInt64AsDouble = -9223372036854775808.0;
constexpr double BeyondInt64AsDouble = 9223372036854775808.0;

void CheckConvertible(double Value) {
  // Callers pass the value already rounded. The upper test is >= because 2^63 itself does not fit,
  // and casting it would be undefined.
  if (!std::isfinite(Value) || Value < MinInt64AsDouble || Value >= BeyondInt64AsDouble)
    throw EInvalidOp(mvx::SInvalidOp);
}
}  // namespace

int64_t Round(double Value) {
  if (!std::isfinite(Value))
    throw EInvalidOp(mvx::SInvalidOp);
  const double Floor = std::floor(Value);
  const double Fraction = Value - Floor;  // exact for doubles: 0 <= Fraction < 1
  double Result = Floor;
  // -2.5 has floor -3 and fraction 0.5; -3 is odd, so the result is -2. For 2.5 the floor 2 is
  // even and stays.
  if (Fraction > 0.5 || (Fraction == 0.5 && std::fmod(Floor, 2.0) != 0.0))
    Result = Floor + 1.0;
  CheckConvertible(Result);
  return int64_t(Result);
}

int64_t Trunc(double Value) {
  if (!std::isfinite(Value))
    throw EInvalidOp(mvx::SInvalidOp);
  const double Result = std::trunc(Value);
  CheckConvertible(Result);
  return int64_t(Result);
}

namespace mvx {

int32_t Div(int32_t A, int32_t B) {
  if (B == 0)
    throw EDivByZero(SDivByZero);
  if (B == -1)
    return int32_t(0u - uint32_t(A));  // wraps for the minimum instead of trapping
  return A / B;
}

int32_t Mod(int32_t A, int32_t B) {
  if (B == 0)
    throw EDivByZero(SDivByZero);
  // The remainder is 0 for any A, but the minimum % -1 would overflow in the division behind it.
  if (B == -1)
    return 0;
  return A % B;
}

int64_t Div64(int64_t A, int64_t B) {
  if (B == 0)
    throw EDivByZero(SDivByZero);
  if (B == -1)
    return int64_t(0ull - uint64_t(A));
  return A / B;
}

int64_t Mod64(int64_t A, int64_t B) {
  if (B == 0)
    throw EDivByZero(SDivByZero);
  if (B == -1)
    return 0;
  return A % B;
}

}  // namespace mvx

std::string FormatFloat(const std::string& Pattern, double Value) {
  UErrorCode Status = U_ZERO_ERROR;
  const icu::Locale Locale(mvx::SystemLocale().c_str());
  auto Symbols = std::make_unique<icu::DecimalFormatSymbols>(Locale, Status);
  // Both ICU steps report through Status; if either fails, control falls to the "%g" text below.
  if (U_SUCCESS(Status)) {
    // The format takes the symbols over.
    icu::DecimalFormat Format(icu::UnicodeString::fromUTF8(Pattern), Symbols.release(), Status);
    if (U_SUCCESS(Status)) {
      icu::UnicodeString Text;
      Format.format(Value, Text);
      std::string Result;
      Text.toUTF8String(Result);
      return Result;
    }
  }
  char Buffer[64];
  std::snprintf(Buffer, sizeof Buffer, "%g", Value);
  return Buffer;
}
