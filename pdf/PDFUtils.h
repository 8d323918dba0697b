// Number and text helpers shared by every writer of PDF objects.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Types.h"

// At most four digits after the decimal point, trailing zeros and a trailing point dropped,
// '.' as the separator whatever the locale, no thousands separators, never "-0".
std::string FormatNumber(double Value);
// The same appended to Out, which spares the line being built a string for every number.
void AppendNumber(std::string& Out, double Value);
// Two (four) upper-case hexadecimal digits; WordToHex writes the high byte first.
std::string ByteToHex(uint8_t Value);
std::string WordToHex(uint16_t Value);
// A literal-string body: backslash, "(" and ")" escaped, CR as \r and LF as \n; every other byte
// is copied unchanged.
std::string EscapeString(std::string_view Text);
// The same appended to Out.
void AppendEscaped(std::string& Out, std::string_view Text);
// Decimal text of Value, zeros added in front up to Width characters (never cut).
std::string PadNumber(int64_t Value, int Width);
// Every occurrence of Ch replaced by Replacement.
std::string ReplaceChar(const std::string& Text, char Ch, const std::string& Replacement);
// Whether the system has a font family of that face name (in any character set) with TrueType
// outlines; false for an empty name.
bool IsTrueTypeFont(const std::string& FaceName);

// A transformation matrix in PDF order (a, b, c, d, e, f).
struct TPDFMatrix {
  double A = 1, B = 0, C = 0, D = 1, E = 0, F = 0;
};
struct TPDFPoint {
  double X = 0, Y = 0;
};

// M becomes Q x M.
void MultiplyMatrix(TPDFMatrix& M, const TPDFMatrix& Q);
// Rotation about the origin by Angle degrees counter-clockwise.
void RotatePoint(double& X2, double& Y2, double X, double Y, double Angle);
TPDFPoint MakePoint(double X, double Y);
// Swap coordinates so that left <= right and top <= bottom (first <= third, second <= fourth).
void NormalizeRect(TRect& Rect);
void NormalizeCoords(int32_t& X1, int32_t& Y1, int32_t& X2, int32_t& Y2);
void NormalizeRealCoords(double& X1, double& Y1, double& X2, double& Y2);
