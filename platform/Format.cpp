#include "platform/Format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/Exception.h"

namespace mvx {

TFormatArg& TFormatArg::operator=(const TFormatArg& Other) {
  FKind = Other.FKind;
  FBits = Other.FBits;
  FSigned = Other.FSigned;
  FUnsigned = Other.FUnsigned;
  FFloat = Other.FFloat;
  FChar = Other.FChar;
  // A character argument views its own copy of the character, never the source's.
  FString = Other.FString.data() == &Other.FChar ? std::string_view(&FChar, 1) : Other.FString;
  return *this;
}

}  // namespace mvx

namespace {

using mvx::TFormatArg;

// Widths and precisions beyond this are refused: a pattern is not allowed to make us allocate
// without bound.
constexpr int64_t MaxFieldSize = 1 << 20;

// The signal for a pattern that does not fit; turned into the platform's exception or a false.
struct TBadPattern {};

// A value's decimal digits: the value is 0.Digits * 10^(Exponent + 1), Digits having 18
// significant digits (what the platform keeps of a floating-point value when it prints it).
struct TDecimal {
  std::string Digits;
  int Exponent = 0;
  bool Negative = false;
  bool Zero = false;
};

TDecimal ToDecimal(double Value) {
  TDecimal Result;
  Result.Negative = std::signbit(Value);
  Value = std::fabs(Value);
  if (Value == 0) {
    Result.Zero = true;
    Result.Digits = std::string(18, '0');
    return Result;
  }
  char Buffer[64];
  std::snprintf(Buffer, sizeof Buffer, "%.17e", Value);  // d.ddddddddddddddddde[+-]x
  const std::string_view Text(Buffer);
  Result.Digits.push_back(Text[0]);
  Result.Digits.append(Text.substr(2, 17));
  Result.Exponent = std::atoi(Buffer + 20);
  return Result;
}

// Keeps the first Count digits, rounding half away from zero on the decimal digits; a carry out
// of the first digit raises the exponent. Count may exceed the digits held (zeros follow).
void RoundDigits(TDecimal& D, int Count) {
  if (Count < 0) {
    D.Digits.clear();
    D.Zero = true;
    return;
  }
  if (size_t(Count) >= D.Digits.size()) {
    D.Digits.append(size_t(Count) - D.Digits.size(), '0');
    return;
  }
  const bool Up = D.Digits[size_t(Count)] >= '5';
  D.Digits.resize(size_t(Count));
  if (!Up)
    return;
  int I = Count - 1;
  while (I >= 0 && D.Digits[size_t(I)] == '9') {
    D.Digits[size_t(I)] = '0';
    --I;
  }
  if (I >= 0) {
    ++D.Digits[size_t(I)];
  } else {
    D.Digits.insert(D.Digits.begin(), '1');
    D.Digits.pop_back();
    ++D.Exponent;
    if (Count == 0)
      D.Digits = "1";
  }
}

bool AllZero(const std::string& Digits) { return Digits.find_first_not_of('0') == std::string::npos; }

// Values without digits print as the platform prints them.
std::optional<std::string> NonFiniteText(double Value) {
  if (std::isnan(Value))
    return std::string("NAN");
  if (std::isinf(Value))
    return std::string(Value < 0 ? "-INF" : "INF");
  return std::nullopt;
}

// Fixed notation with Decimals digits after the point; Thousands inserts "," every three
// integer digits.
std::string FormatFixed(double Value, int Decimals, bool Thousands) {
  if (auto Text = NonFiniteText(Value))
    return *Text;
  TDecimal D = ToDecimal(Value);
  std::string IntPart;
  std::string FracPart;
  if (!D.Zero) {
    // Digits kept: those before the point (Exponent + 1) and Decimals after it.
    const int Keep = D.Exponent + 1 + Decimals;
    if (Keep < 0) {
      D.Zero = true;
    } else {
      RoundDigits(D, Keep);
      if (D.Zero || AllZero(D.Digits))
        D.Zero = true;
    }
  }
  if (D.Zero) {
    IntPart = "0";
    FracPart = std::string(size_t(Decimals), '0');
  } else {
    const int IntDigits = D.Exponent + 1;
    std::string All = D.Digits;
    // After rounding the string holds IntDigits + Decimals digits, unless IntDigits < 0.
    if (IntDigits <= 0) {
      IntPart = "0";
      FracPart = std::string(size_t(-IntDigits), '0') + All;
      FracPart.resize(size_t(Decimals), '0');
    } else {
      All.resize(size_t(IntDigits + Decimals), '0');
      IntPart = All.substr(0, size_t(IntDigits));
      FracPart = All.substr(size_t(IntDigits));
    }
  }
  if (Thousands && IntPart.size() > 3) {
    std::string Grouped;
    const size_t Lead = IntPart.size() % 3;
    for (size_t I = 0; I < IntPart.size(); ++I) {
      if (I != 0 && (I % 3) == Lead % 3)
        Grouped.push_back(',');
      Grouped.push_back(IntPart[I]);
    }
    IntPart = Grouped;
  }
  std::string Result = (D.Negative && !D.Zero) ? "-" : "";
  Result += IntPart;
  if (Decimals > 0)
    Result += "." + FracPart;
  return Result;
}

std::string ExponentText(int Exponent, bool PlusSign, int MinDigits) {
  std::string Digits = std::to_string(Exponent < 0 ? -Exponent : Exponent);
  if (Digits.size() < size_t(MinDigits))
    Digits.insert(0, size_t(MinDigits) - Digits.size(), '0');
  if (Exponent < 0)
    return "-" + Digits;
  return (PlusSign ? "+" : "") + Digits;
}

// Scientific notation with Precision significant digits: "-d.dddE+ddd". As on the platform,
// at least two digits are shown.
std::string FormatScientific(double Value, int Precision) {
  if (auto Text = NonFiniteText(Value))
    return *Text;
  Precision = std::clamp(Precision, 2, 18);
  TDecimal D = ToDecimal(Value);
  if (!D.Zero)
    RoundDigits(D, Precision);
  else
    D.Digits.resize(size_t(Precision), '0');
  std::string Result = (D.Negative && !D.Zero) ? "-" : "";
  Result.push_back(D.Digits[0]);
  if (Precision > 1)
    Result += "." + D.Digits.substr(1, size_t(Precision - 1));
  Result += "E" + ExponentText(D.Zero ? 0 : D.Exponent, true, 3);
  return Result;
}

// The shortest of fixed and scientific with at most Precision significant digits.
std::string FormatGeneral(double Value, int Precision) {
  if (auto Text = NonFiniteText(Value))
    return *Text;
  Precision = std::clamp(Precision, 1, 18);
  TDecimal D = ToDecimal(Value);
  if (D.Zero)
    return "0";
  RoundDigits(D, Precision);
  while (D.Digits.size() > 1 && D.Digits.back() == '0')
    D.Digits.pop_back();
  std::string Result = D.Negative ? "-" : "";
  const int Exponent = D.Exponent;
  if (Exponent >= Precision || Exponent < -5) {
    Result.push_back(D.Digits[0]);
    if (D.Digits.size() > 1)
      Result += "." + D.Digits.substr(1);
    return Result + "E" + ExponentText(Exponent, false, 0);
  }
  if (Exponent < 0) {
    Result += "0." + std::string(size_t(-Exponent - 1), '0') + D.Digits;
    return Result;
  }
  std::string Digits = D.Digits;
  if (Digits.size() < size_t(Exponent + 1))
    Digits.resize(size_t(Exponent + 1), '0');
  Result += Digits.substr(0, size_t(Exponent + 1));
  if (Digits.size() > size_t(Exponent + 1))
    Result += "." + Digits.substr(size_t(Exponent + 1));
  return Result;
}

std::string HexText(uint64_t Value) {
  static constexpr char HexDigits[] = "0123456789ABCDEF";
  std::string Result;
  do {
    Result.insert(Result.begin(), HexDigits[Value & 15]);
    Value >>= 4;
  } while (Value != 0);
  return Result;
}

class TFormatter {
public:
  TFormatter(std::string_view Pattern, std::span<const TFormatArg> Args)
      : FPattern(Pattern), FArgs(Args) {}

  std::string Run() {
    std::string Result;
    size_t I = 0;
    while (I < FPattern.size()) {
      const size_t Percent = FPattern.find('%', I);
      if (Percent == std::string_view::npos) {
        Result.append(FPattern.substr(I));
        break;
      }
      Result.append(FPattern.substr(I, Percent - I));
      I = Percent + 1;
      Directive(I, Result);
    }
    return Result;
  }

private:
  char Peek(size_t I) const {
    if (I >= FPattern.size())
      throw TBadPattern{};
    return FPattern[I];
  }

  // A decimal number, or "*" for the next argument (which must be an integer).
  std::optional<int64_t> Number(size_t& I) {
    if (Peek(I) == '*') {
      ++I;
      const TFormatArg& Arg = NextArg();
      if (Arg.Kind() == TFormatArg::fakSigned)
        return Arg.Signed();
      if (Arg.Kind() == TFormatArg::fakUnsigned && Arg.Unsigned() <= uint64_t(MaxFieldSize))
        return int64_t(Arg.Unsigned());
      throw TBadPattern{};
    }
    if (Peek(I) < '0' || Peek(I) > '9')
      return std::nullopt;
    int64_t Value = 0;
    while (Peek(I) >= '0' && Peek(I) <= '9') {
      Value = Value * 10 + (FPattern[I] - '0');
      if (Value > MaxFieldSize)
        throw TBadPattern{};
      ++I;
    }
    return Value;
  }

  const TFormatArg& NextArg() {
    if (FNext >= FArgs.size())
      throw TBadPattern{};
    return FArgs[FNext++];
  }

  void Directive(size_t& I, std::string& Result) {
    if (Peek(I) == '%') {
      Result.push_back('%');
      ++I;
      return;
    }
    // An index is a number followed by ":"; without the colon the number was a width.
    std::optional<int64_t> Width = Number(I);
    if (Width && Peek(I) == ':') {
      if (*Width < 0 || uint64_t(*Width) >= FArgs.size())
        throw TBadPattern{};
      FNext = size_t(*Width);
      ++I;
      Width.reset();
    }
    bool Left = false;
    if (!Width && Peek(I) == '-') {
      Left = true;
      ++I;
    }
    if (!Width)
      Width = Number(I);
    std::optional<int64_t> Precision;
    if (Peek(I) == '.') {
      ++I;
      Precision = Number(I);
      if (!Precision)
        Precision = 0;
    }
    int64_t W = Width.value_or(0);
    if (W < 0) {  // a negative "*" width justifies to the left, as "-" does
      Left = true;
      W = -W;
    }
    if (W > MaxFieldSize)
      throw TBadPattern{};
    int64_t P = Precision.value_or(-1);
    if (P > MaxFieldSize)
      throw TBadPattern{};
    const char Type = Peek(I++);
    std::string Text = Convert(Type, P);
    if (int64_t(Text.size()) < W) {
      const std::string Pad(size_t(W) - Text.size(), ' ');
      Text = Left ? Text + Pad : Pad + Text;
    }
    Result += Text;
  }

  std::string Convert(char Type, int64_t Precision) {
    switch (Type) {
    case 'd':
    case 'D':
    case 'u':
    case 'U':
    case 'x':
    case 'X':
      return ConvertInteger(Type, Precision);
    case 's':
    case 'S': {
      const TFormatArg& Arg = NextArg();
      if (Arg.Kind() != TFormatArg::fakString)
        throw TBadPattern{};
      std::string_view S = Arg.String();
      if (Precision >= 0 && uint64_t(Precision) < S.size())
        S = S.substr(0, size_t(Precision));
      return std::string(S);
    }
    case 'f':
    case 'F':
    case 'n':
    case 'N':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
      return ConvertFloat(Type, Precision);
    default:
      throw TBadPattern{};
    }
  }

  std::string ConvertInteger(char Type, int64_t Precision) {
    const TFormatArg& Arg = NextArg();
    bool Negative = false;
    std::string Digits;
    const bool Hex = Type == 'x' || Type == 'X';
    const bool AsUnsigned = Hex || Type == 'u' || Type == 'U';
    if (Arg.Kind() == TFormatArg::fakSigned) {
      const int64_t V = Arg.Signed();
      uint64_t Magnitude;
      if (AsUnsigned) {
        // Unsigned and hex views of a negative value are its two's complement in its own width.
        Magnitude = Arg.Bits() == 32 ? uint64_t(uint32_t(V)) : uint64_t(V);
      } else {
        Negative = V < 0;
        Magnitude = Negative ? 0ull - uint64_t(V) : uint64_t(V);
      }
      Digits = Hex ? HexText(Magnitude) : std::to_string(Magnitude);
    } else if (Arg.Kind() == TFormatArg::fakUnsigned) {
      Digits = Hex ? HexText(Arg.Unsigned()) : std::to_string(Arg.Unsigned());
    } else {
      throw TBadPattern{};
    }
    if (Precision > 0 && uint64_t(Precision) > Digits.size())
      Digits.insert(0, size_t(Precision) - Digits.size(), '0');
    return Negative ? "-" + Digits : Digits;
  }

  std::string ConvertFloat(char Type, int64_t Precision) {
    const TFormatArg& Arg = NextArg();
    if (Arg.Kind() != TFormatArg::fakFloat)
      throw TBadPattern{};
    const double V = Arg.Float();
    switch (Type) {
    case 'f':
    case 'F':
      return FormatFixed(V, int(Precision < 0 ? 2 : std::min<int64_t>(Precision, 18)), false);
    case 'n':
    case 'N':
      return FormatFixed(V, int(Precision < 0 ? 2 : std::min<int64_t>(Precision, 18)), true);
    case 'e':
    case 'E':
      return FormatScientific(V, int(Precision < 0 ? 15 : std::min<int64_t>(Precision, 18)));
    default:
      return FormatGeneral(V, int(Precision < 0 ? 15 : std::min<int64_t>(Precision, 18)));
    }
  }

  std::string_view FPattern;
  std::span<const TFormatArg> FArgs;
  size_t FNext = 0;
};

std::string InvalidFormatMessage(std::string_view Pattern) {
  std::string Message = mvx::SInvalidFormat;
  Message.replace(Message.find("%s"), 2, Pattern);
  return Message;
}

}  // namespace

std::string Format(std::string_view Pattern, std::span<const mvx::TFormatArg> Args) {
  try {
    return TFormatter(Pattern, Args).Run();
  } catch (const TBadPattern&) {
    throw EConvertError(InvalidFormatMessage(Pattern));
  }
}

std::string Format(std::string_view Pattern, std::initializer_list<mvx::TFormatArg> Args) {
  return Format(Pattern, std::span<const mvx::TFormatArg>(Args.begin(), Args.size()));
}

bool TryFormat(std::string& Result, std::string_view Pattern,
               std::span<const mvx::TFormatArg> Args) noexcept {
  try {
    Result = TFormatter(Pattern, Args).Run();
    return true;
  } catch (...) {  // a bad pattern, or no memory for the result
    return false;
  }
}

bool TryFormat(std::string& Result, std::string_view Pattern,
               std::initializer_list<mvx::TFormatArg> Args) noexcept {
  return TryFormat(Result, Pattern, std::span<const mvx::TFormatArg>(Args.begin(), Args.size()));
}
