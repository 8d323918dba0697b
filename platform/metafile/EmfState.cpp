/*
 * Tracks the drawing state of a metafile while its records are played in order. Records that
 * change state or manage objects update the current device state, a stack of saved copies, or a
 * table of created objects; other records are reported as not handled and leave everything as it
 * was. The coordinate functions read the current state at the time of the call, so a point must be
 * mapped before later records change the transform. Helpers convert text and its advances between
 * a font's charset and UTF-16, and read a logical font from a record.
 */
#include "platform/metafile/EmfState.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace mvx::emf {

namespace {

// The font is the only part set here; the rest comes from the defaults of TEmfDeviceState.
// StockObject takes its font from here as well, so a change affects the stock fonts too.
TEmfDeviceState InitialState() {
  TEmfDeviceState S;
  S.Font.lfHeight = -16;
  S.Font.lfWeight = FW_BOLD;
  S.Font.lfFaceName = "System";
  return S;
}

// Number comes without the high bit: a selection of 0x80000005 arrives as 5, NULL_BRUSH. The
// object goes straight into the state and needs no slot in the object table.
void StockObject(TEmfDeviceState& DC, uint32_t Number) {
  switch (Number) {
  case WHITE_BRUSH: DC.Brush = TEmfBrush{BS_SOLID, 0xFFFFFF, 0}; break;
  case LTGRAY_BRUSH: DC.Brush = TEmfBrush{BS_SOLID, 0xC0C0C0, 0}; break;
  case GRAY_BRUSH: DC.Brush = TEmfBrush{BS_SOLID, 0x808080, 0}; break;
  case DKGRAY_BRUSH: DC.Brush = TEmfBrush{BS_SOLID, 0x404040, 0}; break;
  case BLACK_BRUSH: DC.Brush = TEmfBrush{BS_SOLID, 0x000000, 0}; break;
  case NULL_BRUSH: DC.Brush = TEmfBrush{BS_NULL, 0xFFFFFF, 0}; break;
  case WHITE_PEN: DC.Pen = TEmfPen{PS_SOLID, 0, 0xFFFFFF}; break;
  case BLACK_PEN: DC.Pen = TEmfPen{PS_SOLID, 0, 0x000000}; break;
  case NULL_PEN: DC.Pen = TEmfPen{PS_NULL, 0, 0x000000}; break;
  // The stock fonts share the initial font, except DEFAULT_GUI_FONT, which then replaces height,
  // weight and face name.
  case OEM_FIXED_FONT:
  case ANSI_FIXED_FONT:
  case ANSI_VAR_FONT:
  case SYSTEM_FONT:
  case DEFAULT_GUI_FONT:
    DC.Font = InitialState().Font;
    if (Number == DEFAULT_GUI_FONT) {
      DC.Font.lfHeight = -11;
      DC.Font.lfWeight = FW_NORMAL;
      DC.Font.lfFaceName = "MS Shell Dlg";
    }
    break;
  default: break;  // palettes and the rest change nothing drawn
  }
}

}  // namespace

// ByteAdvances holds one entry per byte, Advances one per UTF-16 unit. If there are fewer entries
// than bytes, the advances are left out altogether and Advances stays empty.
void DecodeCharsetText(uint8_t Charset, std::string_view Bytes, const std::vector<int32_t>& ByteAdvances,
                       std::u16string& Text, std::vector<int32_t>& Advances) {
  Text.clear();
  Advances.clear();
  const bool WithAdvances = ByteAdvances.size() >= Bytes.size();
  // Symbol fonts have no code page to convert through: each byte becomes the unit of the same
  // value, so text and advances map one to one.
  if (Charset == SYMBOL_CHARSET) {
    for (size_t I = 0; I < Bytes.size(); ++I) {
      Text.push_back(char16_t(uint8_t(Bytes[I])));
      if (WithAdvances)
        Advances.push_back(ByteAdvances[I]);
    }
    return;
  }
  const uint32_t CodePage = mvx::CodePageOfCharset(Charset);
  for (size_t I = 0; I < Bytes.size();) {
    // A lead byte at the very end has no partner and is converted alone.
    const size_t Length = mvx::IsDBCSLeadByte(CodePage, uint8_t(Bytes[I])) && I + 1 < Bytes.size() ? 2 : 1;
    const std::u16string Char = mvx::AnsiToWide(CodePage, Bytes.substr(I, Length));
    // Summed in 64 bits, since two 32-bit advances can exceed the range; the result is clamped
    // when stored. A two-byte character with advances 7 and 5 gets 12.
    int64_t Advance = 0;
    if (WithAdvances)
      for (size_t J = 0; J < Length; ++J)
        Advance += ByteAdvances[I + J];
    for (size_t J = 0; J < Char.size(); ++J) {
      Text.push_back(Char[J]);
      // The first unit carries the whole advance and any further unit 0, so the total width stays
      // the same.
      if (WithAdvances)
        Advances.push_back(J == 0 ? int32_t(std::clamp<int64_t>(Advance, INT32_MIN, INT32_MAX)) : 0);
    }
    I += Length;
  }
}

// The reverse of DecodeCharsetText, with the same rule for advances: they are merged per
// character, given to its first byte, and left out when there are fewer than the text has units.
void EncodeCharsetText(uint8_t Charset, std::u16string_view Text, const std::vector<int32_t>& Advances,
                       std::string& Bytes, std::vector<int32_t>& ByteAdvances) {
  Bytes.clear();
  ByteAdvances.clear();
  const bool WithAdvances = Advances.size() >= Text.size();
  const uint32_t CodePage = mvx::CodePageOfCharset(Charset);
  for (size_t I = 0; I < Text.size();) {
    // A surrogate pair is one character.
    const size_t Length = Text[I] >= 0xD800 && Text[I] < 0xDC00 && I + 1 < Text.size() ? 2 : 1;
    std::string Char;
    if (Charset == SYMBOL_CHARSET)
      Char.push_back(char(Text[I] & 0xFF));
    else
      Char = mvx::WideToAnsi(CodePage, Text.substr(I, Length));
    int64_t Advance = 0;
    if (WithAdvances)
      for (size_t J = 0; J < Length; ++J)
        Advance += Advances[I + J];
    for (size_t J = 0; J < Char.size(); ++J) {
      Bytes.push_back(Char[J]);
      if (WithAdvances)
        ByteAdvances.push_back(J == 0 ? int32_t(std::clamp<int64_t>(Advance, INT32_MIN, INT32_MAX)) : 0);
    }
    I += Length;
  }
}

// The fixed fields take 28 bytes and the face name up to 32 UTF-16 units. A name that fills all 32
// needs no terminator. Reading stops at the first zero, so whatever follows it is ignored.
TLogFont ReadLogFontW(const TEmfRecord& Record, uint64_t Offset) {
  TLogFont F;
  F.lfHeight = Record.Int32(Offset);
  F.lfWidth = Record.Int32(Offset + 4);
  F.lfEscapement = Record.Int32(Offset + 8);
  F.lfOrientation = Record.Int32(Offset + 12);
  F.lfWeight = Record.Int32(Offset + 16);
  F.lfItalic = Record.UInt8(Offset + 20);
  F.lfUnderline = Record.UInt8(Offset + 21);
  F.lfStrikeOut = Record.UInt8(Offset + 22);
  F.lfCharSet = Record.UInt8(Offset + 23);
  F.lfOutPrecision = Record.UInt8(Offset + 24);
  F.lfClipPrecision = Record.UInt8(Offset + 25);
  F.lfQuality = Record.UInt8(Offset + 26);
  F.lfPitchAndFamily = Record.UInt8(Offset + 27);
  std::u16string Face;
  for (int I = 0; I < 32; ++I) {
    const char16_t C = char16_t(Record.UInt16(Offset + 28 + 2 * I));
    if (C == 0)
      break;
    Face.push_back(C);
  }
  F.lfFaceName = mvx::WideToUtf8(Face);
  return F;
}

// The object table gets its size here and does not grow; records that name a slot beyond it have
// no effect on objects.
TEmfState::TEmfState(uint32_t Handles) : DC(InitialState()), FObjects(Handles) {}

// Returns the index in FSaved, or -1 if there is no such save. With three saves, -1 gives index 2,
// the latest, and 1 gives index 0, the first; 0, 4 and -4 give -1.
int64_t TEmfState::RestoreTarget(int32_t Relative) const {
  const int64_t Count = int64_t(FSaved.size());
  // Negative counts back from the most recent save; positive names a save by its number.
  const int64_t Index = Relative < 0 ? Count + Relative : int64_t(Relative) - 1;
  if (Relative == 0 || Index < 0 || Index >= Count)
    return -1;
  return Index;
}

// Returns true for each record type handled here, even if it changed nothing, and false for the
// rest, which are left to the caller. Fields start at offset 8, after the type and size, and a
// record too short for a field that is read raises EInvalidGraphic.
bool TEmfState::Apply(const TEmfRecord& R) {
  auto Slot = [this](uint32_t Index) -> TEmfObject* {
    return Index < FObjects.size() ? &FObjects[Index] : nullptr;
  };
  switch (R.Type) {
  case EMR_SETMAPMODE: DC.MapMode = R.Int32(8); return true;
  case EMR_SETWINDOWEXTEX: DC.WindowExt = TSize{R.Int32(8), R.Int32(12)}; return true;
  case EMR_SETWINDOWORGEX: DC.WindowOrg = R.PointL(8); return true;
  case EMR_SETVIEWPORTEXTEX: DC.ViewportExt = TSize{R.Int32(8), R.Int32(12)}; return true;
  case EMR_SETVIEWPORTORGEX: DC.ViewportOrg = R.PointL(8); return true;
  case EMR_SETBRUSHORGEX: DC.BrushOrg = R.PointL(8); return true;
  case EMR_SETWORLDTRANSFORM: DC.World = R.XForm(8); return true;
  case EMR_MODIFYWORLDTRANSFORM: {
    // The transform takes 24 bytes, so the mode follows at 32. It is read for every mode, which
    // means that even MWT_IDENTITY needs the full record.
    const TXForm X = R.XForm(8);
    switch (R.UInt32(32)) {
    case MWT_IDENTITY: DC.World = TXForm(); break;
    // In Multiply the first argument is applied first: a left multiply puts X before the current
    // transform, a right multiply puts it after.
    case MWT_LEFTMULTIPLY: DC.World = Multiply(X, DC.World); break;
    case MWT_RIGHTMULTIPLY: DC.World = Multiply(DC.World, X); break;
    case MWT_SET: DC.World = X; break;
    default: break;
    }
    return true;
  }
  case EMR_SETBKMODE: DC.BkMode = R.Int32(8); return true;
  case EMR_SETPOLYFILLMODE: DC.PolyFillMode = R.Int32(8); return true;
  case EMR_SETROP2: DC.Rop2 = R.Int32(8); return true;
  case EMR_SETSTRETCHBLTMODE: DC.StretchMode = R.Int32(8); return true;
  case EMR_SETTEXTALIGN: DC.TextAlign = R.UInt32(8); return true;
  // The top byte is dropped, leaving the three colour components.
  case EMR_SETTEXTCOLOR: DC.TextColor = TColor(R.UInt32(8) & 0xFFFFFF); return true;
  case EMR_SETBKCOLOR: DC.BkColor = TColor(R.UInt32(8) & 0xFFFFFF); return true;
  case EMR_SETARCDIRECTION: DC.ArcDirection = R.Int32(8); return true;
  case EMR_MOVETOEX: DC.CurrentPosition = R.PointL(8); return true;
  case EMR_SAVEDC:
    // Deeper nesting than any drawing needs is ignored, which bounds the memory a crafted
    // file can make playback hold.
    if (FSaved.size() < MaxSavedStates)
      FSaved.push_back(DC);
    return true;
  case EMR_RESTOREDC: {
    const int64_t Target = RestoreTarget(R.Int32(8));
    if (Target >= 0) {
      // The copy has to be made before the resize, which removes the restored entry along with all
      // later saves. The object table is not part of the saved state, so objects created since the
      // save remain.
      DC = FSaved[size_t(Target)];
      FSaved.resize(size_t(Target));
    }
    return true;
  }
  case EMR_CREATEPEN: {
    if (TEmfObject* O = Slot(R.UInt32(8))) {
      O->Kind = TEmfObject::okPen;
      // The mask keeps the line style and drops the bits for pen type, caps and joins. Of the two
      // width coordinates only x is used; y at offset 20 is skipped.
      O->Pen = TEmfPen{R.Int32(12) & 0xF, R.Int32(16), TColor(R.UInt32(24) & 0xFFFFFF)};
    }
    return true;
  }
  case EMR_EXTCREATEPEN: {
    if (TEmfObject* O = Slot(R.UInt32(8))) {
      O->Kind = TEmfObject::okPen;
      // Here the fields sit further on, because the offsets and sizes of an optional bitmap come
      // first.
      O->Pen = TEmfPen{R.Int32(28) & 0xF, R.Int32(32), TColor(R.UInt32(40) & 0xFFFFFF)};
    }
    return true;
  }
  case EMR_CREATEBRUSHINDIRECT: {
    if (TEmfObject* O = Slot(R.UInt32(8))) {
      O->Kind = TEmfObject::okBrush;
      O->Brush = TEmfBrush{R.Int32(12), TColor(R.UInt32(16) & 0xFFFFFF), R.Int32(20)};
    }
    return true;
  }
  case EMR_EXTCREATEFONTINDIRECTW: {
    if (TEmfObject* O = Slot(R.UInt32(8))) {
      O->Kind = TEmfObject::okFont;
      O->Font = ReadLogFontW(R, 12);
    }
    return true;
  }
  case EMR_DELETEOBJECT: {
    if (TEmfObject* O = Slot(R.UInt32(8)))
      *O = TEmfObject();
    return true;
  }
  case EMR_SELECTOBJECT: {
    const uint32_t Index = R.UInt32(8);
    if (Index & ENHMETA_STOCK_OBJECT) {
      StockObject(DC, Index & ~ENHMETA_STOCK_OBJECT);
      return true;
    }
    if (const TEmfObject* O = Slot(Index)) {
      switch (O->Kind) {
      case TEmfObject::okPen: DC.Pen = O->Pen; break;
      case TEmfObject::okBrush: DC.Brush = O->Brush; break;
      case TEmfObject::okFont: DC.Font = O->Font; break;
      case TEmfObject::okNone: break;
      }
    }
    return true;
  }
  default:
    return false;
  }
}

// Gives device pixels per page unit for each axis; a negative value flips the axis.
void TEmfState::Factors(double& FactorX, double& FactorY) const {
  switch (DC.MapMode) {
  case MM_ISOTROPIC:
  case MM_ANISOTROPIC: {
    // An extent of 0 counts as 1, which avoids a division by zero.
    const double Wx = DC.WindowExt.cx ? DC.WindowExt.cx : 1;
    const double Wy = DC.WindowExt.cy ? DC.WindowExt.cy : 1;
    FactorX = DC.ViewportExt.cx / Wx;
    FactorY = DC.ViewportExt.cy / Wy;
    if (DC.MapMode == MM_ISOTROPIC) {
      // Both axes take the smaller magnitude, each keeping its own sign.
      const double M = std::min(std::fabs(FactorX), std::fabs(FactorY));
      FactorX = FactorX < 0 ? -M : M;
      FactorY = FactorY < 0 ? -M : M;
    }
    return;
  }
  // The metric and English modes at the reference device's 96 pixels per inch, y upwards.
  case 2: FactorX = 96.0 / 254; break;    // MM_LOMETRIC, 0.1 mm
  case 3: FactorX = 96.0 / 2540; break;   // MM_HIMETRIC, 0.01 mm
  case 4: FactorX = 96.0 / 100; break;    // MM_LOENGLISH, 0.01 inch
  case 5: FactorX = 96.0 / 1000; break;   // MM_HIENGLISH, 0.001 inch
  case 6: FactorX = 96.0 / 1440; break;   // MM_TWIPS
  // Returns directly, so the sign change below does not reach it and y keeps pointing down.
  default: FactorX = FactorY = 1; return;  // MM_TEXT and unknown values
  }
  FactorY = -FactorX;
}

// Applies the world transform first, then the window and viewport mapping. With no scaling, a
// window origin of (10, 20) and a viewport origin of (0, 0), the page point (15, 20) lands on (5,
// 0).
void TEmfState::ToDevice(double X, double Y, double& DeviceX, double& DeviceY) const {
  const TXForm& W = DC.World;
  const double PageX = X * W.eM11 + Y * W.eM21 + W.eDx;
  const double PageY = X * W.eM12 + Y * W.eM22 + W.eDy;
  double FactorX, FactorY;
  Factors(FactorX, FactorY);
  DeviceX = (PageX - DC.WindowOrg.X) * FactorX + DC.ViewportOrg.X;
  DeviceY = (PageY - DC.WindowOrg.Y) * FactorY + DC.ViewportOrg.Y;
}

// Multiplies the mapping factor by the length of the transformed unit x vector, so rotation does
// not alter it: a quarter turn has eM11 = 0 and eM12 = 1, length 1. The sign comes from the
// mapping mode alone, since a length cannot show mirroring in the world transform.
double TEmfState::ScaleX() const {
  double FactorX, FactorY;
  Factors(FactorX, FactorY);
  return FactorX * std::hypot(double(DC.World.eM11), double(DC.World.eM12));
}

// As ScaleX, for the y vector; in the metric and English modes the result is negative or zero,
// because y points upwards there.
double TEmfState::ScaleY() const {
  double FactorX, FactorY;
  Factors(FactorX, FactorY);
  return FactorY * std::hypot(double(DC.World.eM21), double(DC.World.eM22));
}

}  // namespace mvx::emf
