// The drawing state an enhanced metafile builds up as it is played: mapping (map mode, window,
// viewport, world transform), the selected pen, brush and font, colours and modes, the saved
// states, and the object table. Playback onto a canvas and the conversion to Windows metafiles
// both keep one, so that every record's coordinates reach device pixels the same way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Types.h"
#include "platform/graphics/Font.h"
#include "platform/metafile/EmfRecords.h"

namespace mvx::emf {

struct TEmfPen {
  int32_t Style = PS_SOLID;
  int32_t Width = 0;  // logical units; 0 is one device pixel
  TColor Color = 0;
  friend bool operator==(const TEmfPen&, const TEmfPen&) = default;
};

struct TEmfBrush {
  int32_t Style = BS_SOLID;
  TColor Color = 0xFFFFFF;
  int32_t Hatch = 0;
  friend bool operator==(const TEmfBrush&, const TEmfBrush&) = default;
};

// A LOGFONTW as the font records store it (92 bytes from the record's offset 12).
TLogFont ReadLogFontW(const TEmfRecord& Record, uint64_t Offset);

// Single-byte text (WMF records, EMR_EXTTEXTOUTA) in the code page of a font character set to
// UTF-16 and back. Advances, when given, belong to the bytes on one side and to the UTF-16
// units on the other: a two-byte character's advances are summed, and a character that takes
// two units gives its advance to the first. The symbol set keeps each byte as it is.
void DecodeCharsetText(uint8_t Charset, std::string_view Bytes, const std::vector<int32_t>& ByteAdvances,
                       std::u16string& Text, std::vector<int32_t>& Advances);
void EncodeCharsetText(uint8_t Charset, std::u16string_view Text, const std::vector<int32_t>& Advances,
                       std::string& Bytes, std::vector<int32_t>& ByteAdvances);

// An entry of the object table.
struct TEmfObject {
  enum TKind { okNone, okPen, okBrush, okFont } Kind = okNone;
  TEmfPen Pen;
  TEmfBrush Brush;
  TLogFont Font;
};

// The state a device context keeps and SaveDC/RestoreDC save and restore.
struct TEmfDeviceState {
  int32_t MapMode = MM_TEXT;
  TPoint WindowOrg{0, 0};
  TSize WindowExt{1, 1};
  TPoint ViewportOrg{0, 0};
  TSize ViewportExt{1, 1};
  TXForm World;
  TEmfPen Pen;      // BLACK_PEN
  TEmfBrush Brush;  // WHITE_BRUSH
  TLogFont Font;    // SYSTEM_FONT stands in as a 16-pixel sans-serif face
  TColor TextColor = 0;
  TColor BkColor = 0xFFFFFF;
  int32_t BkMode = OPAQUE;
  int32_t PolyFillMode = ALTERNATE;
  int32_t Rop2 = 13;  // R2_COPYPEN
  int32_t StretchMode = 1;
  uint32_t TextAlign = 0;
  int32_t ArcDirection = 1;  // AD_COUNTERCLOCKWISE
  TPoint BrushOrg{0, 0};
  TPoint CurrentPosition{0, 0};
};

class TEmfState {
public:
  // Saves beyond this depth are ignored (and so are the restores that would pop them).
  static constexpr size_t MaxSavedStates = 1024;

  explicit TEmfState(uint32_t Handles);

  // Applies a record that changes the state (mapping, objects, colours, modes, save and
  // restore, current position); returns false for every other record. Object indexes outside
  // the table are ignored. Raises EInvalidGraphic when the record is too short for its fields.
  bool Apply(const TEmfRecord& Record);

  // Logical coordinates to device pixels of the reference device (unrounded).
  void ToDevice(double X, double Y, double& DeviceX, double& DeviceY) const;
  // Device pixels per logical unit along each axis (signed), for widths and heights.
  double ScaleX() const;
  double ScaleY() const;

  TEmfDeviceState DC;
  // Depth of the save stack (RestoreDC counts against it).
  size_t SavedCount() const { return FSaved.size(); }
  // The index RestoreDC with Relative would restore to, or -1 when it names no saved state.
  int64_t RestoreTarget(int32_t Relative) const;

private:
  // Page-to-device factors after isotropic adjustment.
  void Factors(double& FactorX, double& FactorY) const;
  std::vector<TEmfDeviceState> FSaved;
  std::vector<TEmfObject> FObjects;
};

}  // namespace mvx::emf
