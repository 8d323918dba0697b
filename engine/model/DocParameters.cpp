/*
 * Holds a document's page setup and view zoom, and converts it to name=value lines and to RTF
 * keywords. Lengths are kept in the current Units, and twips are computed only on request. Saving
 * writes just the values that differ from the defaults, so loading first calls Reset and then
 * applies the lines over it. Parse helpers raise EConvertError, which LoadFromMVFLines turns into
 * a full reset and a false result.
 */
#include "engine/model/DocParameters.h"

#include <array>
#include <charconv>
#include <cmath>

#include "platform/Exception.h"
#include "platform/Numbers.h"
#include "platform/Stream.h"
#include "platform/graphics/DeviceResolution.h"

namespace {

// The defaults are in inches; ResetInCurrentUnits scales them to the unit in use.
constexpr long double DefaultPageWidth = 8.2677165354L;
constexpr long double DefaultPageHeight = 11.692913386L;
constexpr long double DefaultSideMargin = 1.25L;
constexpr long double DefaultTopBottomMargin = 1.0L;
constexpr long double DefaultHeaderFooter = 0.5L;

bool Differs(long double Value, long double Default) { return std::fabs(Value - Default) > 1e-20L; }

// Entry 0 stands for an unknown name.
constexpr std::array<std::string_view, 14> PropertyNames = {
    "",          "Units",     "Orientation", "ZoomPercent", "ZoomMode",     "PageWidth", "PageHeight",
    "LeftMargin", "RightMargin", "TopMargin", "BottomMargin", "HeaderY", "FooterY", "MirrorMargins"};

std::string_view Trimmed(std::string_view S) {
  while (!S.empty() && (S.front() == ' ' || S.front() == '\t')) S.remove_prefix(1);
  while (!S.empty() && (S.back() == ' ' || S.back() == '\t')) S.remove_suffix(1);
  return S;
}

// std::from_chars does not accept a leading plus, so it is removed first. It also stops quietly at
// the first foreign character, so End must reach the end of the text: "12x" raises, as do empty
// text and a number too large for int32_t.
int32_t ToInteger(std::string_view Text) {
  const std::string_view T = Trimmed(Text);
  std::string_view Digits = T;
  if (!Digits.empty() && Digits.front() == '+') Digits.remove_prefix(1);
  int32_t Value = 0;
  const auto [End, Error] = std::from_chars(Digits.data(), Digits.data() + Digits.size(), Value);
  if (Digits.empty() || Error != std::errc() || End != Digits.data() + Digits.size())
    throw EConvertError("'" + std::string(Text) + "' is not a valid integer value");
  return Value;
}

long double ToLength(std::string_view Text) {
  const std::string_view T = Trimmed(Text);
  long double Value = 0;
  const auto [End, Error] = std::from_chars(T.data(), T.data() + T.size(), Value, std::chars_format::general);
  // std::from_chars also reads "inf" and "nan", so the finite check is needed to keep them out of
  // the page lengths.
  if (T.empty() || Error != std::errc() || End != T.data() + T.size() || !std::isfinite(Value))
    throw EConvertError("'" + std::string(Text) + "' is not a valid floating point value");
  return Value;
}

// An ordinal of an enumeration with Count literals; out of range raises.
int32_t ToOrdinal(std::string_view Name, std::string_view Text, int32_t Count) {
  const int32_t Value = ToInteger(Text);
  // Count is one past the last ordinal: with 6, the values 0 to 5 pass and 6 raises, so the casts
  // in ReadMVFLine only get values in range.
  if (Value < 0 || Value >= Count)
    throw EConvertError(std::string(Text) + " is not a valid " + std::string(Name) + " value");
  return Value;
}

// The shortest general form with at most 15 significant digits, always with '.'.
std::string LengthText(long double Value) {
  // With 15 digits the longest result, including sign, point and exponent, is far below 64
  // characters, so the error code is not checked.
  std::array<char, 64> Buffer{};
  const auto Result = std::to_chars(Buffer.data(), Buffer.data() + Buffer.size(), Value, std::chars_format::general, 15);
  return std::string(Buffer.data(), Result.ptr);
}

}  // namespace

void TMVDocParameters::Assign(const TPersistent* Source) {
  // The cast gives null for a null source or another class, and both cases go on to the inherited
  // Assign.
  if (const auto* S = dynamic_cast<const TMVDocParameters*>(Source)) {
    PageWidth = S->PageWidth;
    PageHeight = S->PageHeight;
    Units = S->Units;
    Orientation = S->Orientation;
    LeftMargin = S->LeftMargin;
    RightMargin = S->RightMargin;
    TopMargin = S->TopMargin;
    BottomMargin = S->BottomMargin;
    HeaderY = S->HeaderY;
    FooterY = S->FooterY;
    ZoomPercent = S->ZoomPercent;
    ZoomMode = S->ZoomMode;
    MirrorMargins = S->MirrorMargins;
    return;
  }
  TPersistent::Assign(Source);
}

void TMVDocParameters::Reset() {
  Units = mvuInches;
  ZoomPercent = 100;
  ZoomMode = mvzmCustom;
  // Units must be set before this call, which scales the default lengths by it.
  ResetInCurrentUnits();
}

// Keeps Units and both zoom fields. In centimeters, for example, the side margins become 1.25 *
// 2.54 = 3.175.
void TMVDocParameters::ResetInCurrentUnits() {
  const long double K = GetUnitsPerInch(Units);
  Orientation = poPortrait;
  MirrorMargins = false;
  PageWidth = DefaultPageWidth * K;
  PageHeight = DefaultPageHeight * K;
  LeftMargin = RightMargin = DefaultSideMargin * K;
  TopMargin = BottomMargin = DefaultTopBottomMargin * K;
  HeaderY = FooterY = DefaultHeaderFooter * K;
}

// Default means the state that Reset leaves, in inches. After ResetInCurrentUnits with another
// unit this is false, since at least the Units line would be written.
bool TMVDocParameters::IsDefault() const { return GetMVFLineCount() == 0; }

long double TMVDocParameters::GetUnitsPerInch(TMVUnits Units) {
  switch (Units) {
  case mvuInches: return 1;
  case mvuCentimeters: return 2.54L;
  case mvuMillimeters: return 25.4L;
  case mvuPicas: return 6;
  // The only factor that depends on the screen, so the same pixel length can give different twips
  // on another display.
  case mvuPixels: return GetScreenPixelsPerInch();
  case mvuPoints: return 72;
  }
  // Reached only for a value outside the enumeration; it treats lengths as inches and keeps the
  // divisor in UnitsToTwips from being undefined.
  return 1;
}

// An inch has 1440 twips: 2.54 cm gives 2.54 * 1440 / 2.54 = 1440, and the default width of
// 8.2677165354 inches gives about 11905.51, rounded to 11906.
int32_t TMVDocParameters::UnitsToTwips(TLength Value) const {
  return int32_t(Round(double(Value * 1440 / GetUnitsPerInch(Units))));
}

TMVDocParameters::TLength TMVDocParameters::TwipsToUnits(int32_t Twips) const {
  return GetUnitsPerInch(Units) * Twips / 1440;
}

std::vector<std::string> TMVDocParameters::GetMVFLines() const {
  std::vector<std::string> Lines;
  if (Units != mvuInches) Lines.push_back("Units=" + std::to_string(int(Units)));
  if (Orientation != poPortrait) Lines.push_back("Orientation=" + std::to_string(int(Orientation)));
  // Compares the bare number with the inch default, whatever Units is. This matches loading, where
  // Reset puts in those same numbers and a Units line changes the unit without rescaling them. A
  // margin of 1.25 cm is therefore left out and still comes back as 1.25 cm.
  const auto Length = [&](const char* Name, TLength Value, long double Default) {
    if (Differs(Value, Default)) Lines.push_back(std::string(Name) + "=" + LengthText(Value));
  };
  Length("PageHeight", PageHeight, DefaultPageHeight);
  Length("PageWidth", PageWidth, DefaultPageWidth);
  Length("LeftMargin", LeftMargin, DefaultSideMargin);
  Length("RightMargin", RightMargin, DefaultSideMargin);
  Length("TopMargin", TopMargin, DefaultTopBottomMargin);
  Length("BottomMargin", BottomMargin, DefaultTopBottomMargin);
  Length("HeaderY", HeaderY, DefaultHeaderFooter);
  Length("FooterY", FooterY, DefaultHeaderFooter);
  if (ZoomPercent != 100) Lines.push_back("ZoomPercent=" + std::to_string(ZoomPercent));
  if (ZoomMode != mvzmCustom) Lines.push_back("ZoomMode=" + std::to_string(int(ZoomMode)));
  if (MirrorMargins) Lines.push_back("MirrorMargins=1");
  return Lines;
}

int32_t TMVDocParameters::GetMVFLineCount() const { return int32_t(GetMVFLines().size()); }

void TMVDocParameters::SaveToMVF(TStream& Stream) const {
  for (const std::string& Line : GetMVFLines()) Stream.WriteString(Line + "\r\n");
}

int32_t TMVDocParameters::FindPropertyName(std::string_view Name) {
  for (size_t I = 1; I < PropertyNames.size(); ++I)
    if (PropertyNames[I] == Name) return int32_t(I);
  return 0;
}

// A line without '=' or with an unknown name is skipped without an error. The name must match
// exactly, including case and spaces, while numeric values may have blanks around them.
void TMVDocParameters::ReadMVFLine(std::string_view Line) {
  const size_t Eq = Line.find('=');
  if (Eq == std::string_view::npos) return;
  const std::string_view Value = Line.substr(Eq + 1);
  // The case numbers are indexes into PropertyNames, so a change to the order of that table must
  // be made here too.
  switch (FindPropertyName(Line.substr(0, Eq))) {
  case 1: Units = TMVUnits(ToOrdinal("Units", Value, 6)); break;
  case 2: Orientation = TPrinterOrientation(ToOrdinal("Orientation", Value, 2)); break;
  case 3: ZoomPercent = ToInteger(Value); break;
  case 4: ZoomMode = TMVZoomMode(ToOrdinal("ZoomMode", Value, 3)); break;
  case 5: PageWidth = ToLength(Value); break;
  case 6: PageHeight = ToLength(Value); break;
  case 7: LeftMargin = ToLength(Value); break;
  case 8: RightMargin = ToLength(Value); break;
  case 9: TopMargin = ToLength(Value); break;
  case 10: BottomMargin = ToLength(Value); break;
  case 11: HeaderY = ToLength(Value); break;
  case 12: FooterY = ToLength(Value); break;
  // Any text other than exactly "0" turns this on, even an empty value.
  case 13: MirrorMargins = Value != "0"; break;
  default: break;
  }
}

bool TMVDocParameters::LoadFromMVFLines(const std::vector<std::string>& Lines, std::string* Reason) {
  // Properties missing from the lines must have their defaults, because saving leaves those out.
  Reset();
  try {
    for (const std::string& Line : Lines) ReadMVFLine(Line);
  } catch (const EConvertError& E) {
    // Lines before the bad one have already been applied; the second reset drops them, so a failed
    // load leaves plain defaults and not a mixture.
    Reset();
    if (Reason != nullptr) *Reason = E.Message();
    return false;
  }
  return true;
}

std::string TMVDocParameters::GetRTFText() const {
  std::string S;
  if (Orientation == poLandscape) S += "\\landscape";
  // UnitsToTwips makes these numbers independent of the current Units.
  const auto Twips = [&](const char* Keyword, TLength Value) { S += Keyword + std::to_string(UnitsToTwips(Value)); };
  Twips("\\paperw", PageWidth);
  Twips("\\paperh", PageHeight);
  Twips("\\margl", LeftMargin);
  Twips("\\margr", RightMargin);
  Twips("\\margt", TopMargin);
  Twips("\\margb", BottomMargin);
  if (Differs(HeaderY, DefaultHeaderFooter)) Twips("\\headery", HeaderY);
  if (Differs(FooterY, DefaultHeaderFooter)) Twips("\\footery", FooterY);
  S += "\\viewscale" + std::to_string(ZoomPercent);
  // Any mode other than full page or page width is written as 0.
  S += ZoomMode == mvzmFullPage ? "\\viewzk1" : ZoomMode == mvzmPageWidth ? "\\viewzk2" : "\\viewzk0";
  if (MirrorMargins) S += "\\margmirror";
  return S + "\r\n";
}

void TMVDocParameters::SaveToRTF(TStream& Stream) const { Stream.WriteString(GetRTFText()); }
