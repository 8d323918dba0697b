// A safe Format: patterns in the platform's form ("%d", "%5.2f", "%1:s", "%-*s", "%%") over a
// typed argument list. A pattern that does not fit its arguments is reported, never guessed at.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace mvx {

inline constexpr const char* SInvalidFormat = "Format '%s' invalid or incompatible with argument";

// One argument of Format. Integers remember their width, so that %x and %u of a negative 32-bit
// value give 8 hex digits as the platform's do. Strings are borrowed for the call only.
class TFormatArg {
public:
  enum TKind { fakSigned, fakUnsigned, fakString, fakFloat };

  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  TFormatArg(T Value) {
    if constexpr (std::is_signed_v<T>) {
      FKind = fakSigned;
      FSigned = Value;
    } else {
      FKind = fakUnsigned;
      FUnsigned = Value;
    }
    FBits = sizeof(T) <= 4 ? 32 : 64;
  }
  TFormatArg(char Value) : FKind(fakString), FChar(Value) { FString = std::string_view(&FChar, 1); }
  TFormatArg(const char* Value) : FKind(fakString), FString(Value ? Value : "") {}
  TFormatArg(std::string_view Value) : FKind(fakString), FString(Value) {}
  TFormatArg(const std::string& Value) : FKind(fakString), FString(Value) {}
  TFormatArg(double Value) : FKind(fakFloat), FFloat(Value) {}
  TFormatArg(bool) = delete;  // would pass as a float; say 1 or 0, or "True", instead

  TFormatArg(const TFormatArg& Other) { *this = Other; }
  TFormatArg& operator=(const TFormatArg& Other);

  TKind Kind() const { return FKind; }
  int Bits() const { return FBits; }
  int64_t Signed() const { return FSigned; }
  uint64_t Unsigned() const { return FUnsigned; }
  std::string_view String() const { return FString; }
  double Float() const { return FFloat; }

private:
  TKind FKind = fakSigned;
  int FBits = 32;
  int64_t FSigned = 0;
  uint64_t FUnsigned = 0;
  double FFloat = 0;
  char FChar = 0;  // a single character argument points its view here
  std::string_view FString;
};

}  // namespace mvx

// Fills Pattern with Args. A directive is
//   "%" [index ":"] ["-"] [width] ["." precision] type
// index, width and precision are decimal numbers or "*" (taken from the next integer argument).
// Types: d (decimal; precision = minimum digits), u (unsigned), x (upper-case hex; precision =
// minimum digits), s (string or character; precision = maximum characters), f (fixed), n (fixed
// with thousands separators), e (scientific), g (general); "%%" is a percent sign. An index
// moves the argument pointer, so later directives without one continue after it. Width pads
// with spaces on the left, or on the right after "-". Floats use "." and "," and are rounded
// half away from zero on their 18-digit decimal form.
// Raises EConvertError "Format '<Pattern>' invalid or incompatible with argument" for an unknown
// type, a missing argument, an argument of the wrong kind or a truncated directive.
std::string Format(std::string_view Pattern, std::initializer_list<mvx::TFormatArg> Args);
std::string Format(std::string_view Pattern, std::span<const mvx::TFormatArg> Args);

// As Format, but returns false (Result unchanged) instead of raising.
bool TryFormat(std::string& Result, std::string_view Pattern,
               std::initializer_list<mvx::TFormatArg> Args) noexcept;
bool TryFormat(std::string& Result, std::string_view Pattern,
               std::span<const mvx::TFormatArg> Args) noexcept;
