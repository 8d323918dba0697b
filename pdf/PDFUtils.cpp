#include "pdf/PDFUtils.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <utility>

#include "platform/graphics/Font.h"

namespace {
// The digits of a value given in ten-thousandths, without trailing zeros of the fraction, as
// the exact conversion below writes them.
void AppendTenThousandths(std::string& Out, int64_t Scaled) {
  if (Scaled == 0) {
    Out += '0';
    return;
  }
  char Buffer[32];
  char* End = Buffer + sizeof Buffer;
  char* At = End;
  const bool Negative = Scaled < 0;
  uint64_t Magnitude = Negative ? uint64_t(-Scaled) : uint64_t(Scaled);
  uint64_t Fraction = Magnitude % 10000;
  Magnitude /= 10000;
  if (Fraction != 0) {
    int Digits = 4;
    while (Fraction % 10 == 0) {
      Fraction /= 10;
      --Digits;
    }
    for (int I = 0; I < Digits; ++I) {
      *--At = char('0' + Fraction % 10);
      Fraction /= 10;
    }
    *--At = '.';
  }
  do {
    *--At = char('0' + Magnitude % 10);
    Magnitude /= 10;
  } while (Magnitude != 0);
  if (Negative)
    *--At = '-';
  Out.append(At, End);
}
std::string ExactNumber(double Value);
}  // namespace

std::string FormatNumber(double Value) {
  std::string Text;
  AppendNumber(Text, Value);
  return Text;
}

void AppendNumber(std::string& Out, double Value) {
  // Content streams must not carry NaN or infinities; a reader would reject the whole stream.
  if (!std::isfinite(Value)) {
    Out += '0';
    return;
  }
  // Content streams are mostly numbers. Rounding the value scaled by 10,000 gives what the
  // exact conversion gives unless the scaled value lies next to a half, where the product's own
  // rounding could decide; those, and values too large for it, take the exact way.
  if (std::fabs(Value) < 1e8) {
    const double Scaled = Value * 10000;
    const double Below = std::floor(Scaled);
    if (std::fabs(Scaled - Below - 0.5) > 1e-3)
      return AppendTenThousandths(Out, int64_t(std::llround(Scaled)));
  }
  Out += ExactNumber(Value);
}

namespace {
// Values next to a half and large ones, converted from their exact binary value.
std::string ExactNumber(double Value) {
  // to_chars is independent of the locale and rounds the exact binary value.
  char Buffer[400];
  auto [End, Error] =
      std::to_chars(Buffer, Buffer + sizeof Buffer, Value, std::chars_format::fixed, 4);
  if (Error != std::errc())
    return "0";
  std::string Text(Buffer, End);
  if (const size_t Point = Text.find('.'); Point != std::string::npos) {
    size_t Last = Text.find_last_not_of('0');
    if (Last == Point)
      --Last;
    Text.erase(Last + 1);
  }
  // A small negative value rounds to "-0", which is no number a reader expects.
  if (Text == "-0")
    return "0";
  return Text;
}
}  // namespace

std::string ByteToHex(uint8_t Value) {
  static const char Digits[] = "0123456789ABCDEF";
  return {Digits[Value >> 4], Digits[Value & 15]};
}

std::string WordToHex(uint16_t Value) {
  return ByteToHex(uint8_t(Value >> 8)) + ByteToHex(uint8_t(Value & 0xFF));
}

std::string EscapeString(std::string_view Text) {
  std::string Result;
  AppendEscaped(Result, Text);
  return Result;
}

void AppendEscaped(std::string& Result, std::string_view Text) {
  Result.reserve(Result.size() + Text.size() + Text.size() / 8);
  for (char Ch : Text) {
    switch (Ch) {
    case '\\':
      Result += "\\\\";
      break;
    case '(':
      Result += "\\(";
      break;
    case ')':
      Result += "\\)";
      break;
    case '\r':
      Result += "\\r";
      break;
    case '\n':
      Result += "\\n";
      break;
    default:
      Result += Ch;
    }
  }
}

std::string PadNumber(int64_t Value, int Width) {
  std::string Text = std::to_string(Value);
  if (int64_t(Text.size()) < Width)
    Text.insert(0, size_t(Width) - Text.size(), '0');
  return Text;
}

std::string ReplaceChar(const std::string& Text, char Ch, const std::string& Replacement) {
  std::string Result;
  for (char C : Text) {
    if (C == Ch)
      Result += Replacement;
    else
      Result += C;
  }
  return Result;
}

bool IsTrueTypeFont(const std::string& FaceName) {
  if (FaceName.empty())
    return false;
  // Only glyf outlines can be measured, subset and embedded as a TrueType font.
  for (const TFontFaceInfo& Face : EnumFontFaces(FaceName))
    if (Face.TrueType && Face.GlyfOutlines)
      return true;
  return false;
}

void MultiplyMatrix(TPDFMatrix& M, const TPDFMatrix& Q) {
  const TPDFMatrix R{Q.A * M.A + Q.B * M.C,       Q.A * M.B + Q.B * M.D,
                     Q.C * M.A + Q.D * M.C,       Q.C * M.B + Q.D * M.D,
                     Q.E * M.A + Q.F * M.C + M.E, Q.E * M.B + Q.F * M.D + M.F};
  M = R;
}

void RotatePoint(double& X2, double& Y2, double X, double Y, double Angle) {
  const double Radians = Angle * std::numbers::pi / 180.0;
  X2 = X * std::cos(Radians) - Y * std::sin(Radians);
  Y2 = X * std::sin(Radians) + Y * std::cos(Radians);
}

TPDFPoint MakePoint(double X, double Y) {
  return TPDFPoint{X, Y};
}

void NormalizeRect(TRect& Rect) {
  NormalizeCoords(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
}

void NormalizeCoords(int32_t& X1, int32_t& Y1, int32_t& X2, int32_t& Y2) {
  if (X1 > X2)
    std::swap(X1, X2);
  if (Y1 > Y2)
    std::swap(Y1, Y2);
}

void NormalizeRealCoords(double& X1, double& Y1, double& X2, double& Y2) {
  if (X1 > X2)
    std::swap(X1, X2);
  if (Y1 > Y2)
    std::swap(Y1, Y2);
}
