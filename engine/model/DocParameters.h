// TMVDocParameters: a document's page setup (paper size, margins, header and footer distances,
// units, orientation, zoom, mirrored margins). It travels with the document as the native
// format's page-parameter lines and as RTF page keywords; printing itself uses the print
// component's own margins.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Persistent.h"

class TStream;

enum TMVUnits : uint8_t { mvuInches, mvuCentimeters, mvuMillimeters, mvuPicas, mvuPixels, mvuPoints };
enum TPrinterOrientation : uint8_t { poPortrait, poLandscape };
enum TMVZoomMode : uint8_t { mvzmFullPage, mvzmPageWidth, mvzmCustom };

class TMVDocParameters : public TPersistent {
public:
  // Extended reals of the page setup: eight lengths, each in Units.
  using TLength = long double;

  TMVDocParameters() { Reset(); }
  std::string ClassName() const override { return "TMVDocParameters"; }
  // From another TMVDocParameters all values; anything else raises the cannot-assign error.
  void Assign(const TPersistent* Source) override;

  // The defaults in inches: A4 portrait, side margins 1.25, top and bottom 1.0, header and
  // footer 0.5, zoom 100 % custom, no mirrored margins.
  void Reset();
  // Keeps Units and the zoom; portrait, no mirrored margins, every length its inch default in
  // the current Units.
  void ResetInCurrentUnits();
  // Whether every value is its default (lengths compared on the raw number, whatever Units).
  bool IsDefault() const;

  // Inches 1, centimetres 2.54, millimetres 25.4, picas 6, points 72, pixels the screen's
  // pixels per inch (GetScreenPixelsPerInch).
  static long double GetUnitsPerInch(TMVUnits Units);
  // Value (in Units) as twips, rounded to the nearest, halves to even.
  int32_t UnitsToTwips(TLength Value) const;
  TLength TwipsToUnits(int32_t Twips) const;

  // --- Native format ---
  // The number of lines SaveToMVF writes: one per value away from its default.
  int32_t GetMVFLineCount() const;
  // The lines "Name=value" in their fixed order (PageHeight before PageWidth); numbers always
  // with a '.' whatever the locale.
  std::vector<std::string> GetMVFLines() const;
  void SaveToMVF(TStream& Stream) const;
  // One line: a line without '=' and an unknown name are skipped. A value that does not
  // convert, or an ordinal outside Units, Orientation or ZoomMode, raises EConvertError and
  // leaves the value as it was.
  void ReadMVFLine(std::string_view Line);
  // Reset, then every line read; false (with what was wrong in Reason) at the first line that
  // does not read, the values then being the defaults.
  bool LoadFromMVFLines(const std::vector<std::string>& Lines, std::string* Reason = nullptr);
  // The index of Name among the line names (1..13), 0 when unknown.
  static int32_t FindPropertyName(std::string_view Name);

  // --- RTF ---
  // The page keywords on one line, ended by CR LF.
  std::string GetRTFText() const;
  void SaveToRTF(TStream& Stream) const;

  TLength PageWidth = 0;
  TLength PageHeight = 0;
  TMVUnits Units = mvuInches;
  TPrinterOrientation Orientation = poPortrait;
  TLength LeftMargin = 0;
  TLength RightMargin = 0;
  TLength TopMargin = 0;
  TLength BottomMargin = 0;
  TLength HeaderY = 0;
  TLength FooterY = 0;
  int32_t ZoomPercent = 100;
  TMVZoomMode ZoomMode = mvzmCustom;
  bool MirrorMargins = false;
};
