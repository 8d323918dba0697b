// Integer and floating-point helpers with the platform's rounding rules: MulDiv, Round, Trunc
// and truncating division.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Exception.h"

// Raised when a floating-point value has no integer counterpart (NaN, infinity, out of range).
MVX_DECLARE_EXCEPTION(EInvalidOp, Exception);

namespace mvx {
inline constexpr const char* SInvalidOp = "Invalid floating point operation";
inline constexpr const char* SDivByZero = "Division by zero";
}  // namespace mvx

// Number * Numerator / Denominator with a 64-bit intermediate product, rounded half away from
// zero. Returns -1 when Denominator is 0 or when the result does not fit 32 bits.
int32_t MulDiv(int32_t Number, int32_t Numerator, int32_t Denominator);

// Rounds to the nearest integer; an exact half goes to the even neighbour (2.5 -> 2, 3.5 -> 4,
// -2.5 -> -2). Raises EInvalidOp for NaN, infinities and values outside the 64-bit range.
int64_t Round(double Value);

// Drops the fraction (towards zero). Raises EInvalidOp like Round.
int64_t Trunc(double Value);

namespace mvx {
// Integer division and remainder that truncate towards zero (the platform's div and mod: the
// remainder takes the sign of the dividend). Raise EDivByZero "Division by zero" for a zero
// divisor. The one overflowing quotient (minimum div -1) wraps to the minimum instead of
// trapping.
int32_t Div(int32_t A, int32_t B);
int32_t Mod(int32_t A, int32_t B);
int64_t Div64(int64_t A, int64_t B);
int64_t Mod64(int64_t A, int64_t B);
}  // namespace mvx

// Value written by a number pattern of ICU ("#,##0": whole, with the thousands separator of
// mvx::SystemLocale(), "1,234" in en_US and "1.234" in de_DE), in UTF-8. A pattern ICU cannot
// read writes the value as "%g" does.
std::string FormatFloat(const std::string& Pattern, double Value);
