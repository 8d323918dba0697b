/*
 * Records canvas calls as enhanced metafile records and hands the finished metafile to a
 * TMetafile. A drawing call first brings the tools it uses in line with the canvas through the
 * Select methods, which emit records only on a change, then emits its own record and widens
 * FBounds. State calls also go to TCanvas, whose mapping turns logical coordinates into the device
 * bounds. Object deletions wait while a saved state is open, since a restore may select the object
 * again. Close undoes open saves, deletes the objects, builds the header from the collected totals
 * and ends the recording.
 */
#include "platform/metafile/MetafileCanvas.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "platform/metafile/Dib.h"
#include "platform/metafile/EmfRecords.h"
#include "platform/metafile/Metafile.h"
#include "platform/graphics/DeviceResolution.h"
#include "platform/graphics/Graphic.h"

using namespace mvx::emf;

namespace {

// The reference device a recording without one stands for: the screen at 96 pixels per inch.
constexpr TSize ScreenPixels{1920, 1440};

// A colour as the records store it: COLORREF 0x00BBGGRR, system colours resolved.
uint32_t ColorRef(TColor Color) {
  // Swaps red and blue and drops alpha: 0xFF112233 becomes 0x00332211.
  const uint32_t Argb = ColorToArgb(Color);
  return ((Argb & 0xFF) << 16) | (Argb & 0xFF00) | ((Argb >> 16) & 0xFF);
}

// The style is cast straight across, so the pen style enumeration has to keep the order of the PS_
// constants.
TEmfPen PenValue(const TPen& Pen) {
  return TEmfPen{int32_t(Pen.Style()), Pen.Width(), TColor(ColorRef(Pen.Color()))};
}

// A hatch is numbered by its distance from bsHorizontal, which gives 0 (HS_HORIZONTAL); the styles
// after it must follow the order of the HS_ constants.
TEmfBrush BrushValue(const TBrush& Brush) {
  if (Brush.Style() == bsClear)
    return TEmfBrush{BS_NULL, TColor(ColorRef(Brush.Color())), 0};
  if (Brush.Style() == bsSolid)
    return TEmfBrush{BS_SOLID, TColor(ColorRef(Brush.Color())), 0};
  return TEmfBrush{BS_HATCHED, TColor(ColorRef(Brush.Color())), int32_t(Brush.Style()) - int32_t(bsHorizontal)};
}

// A byte that starts no sequence, or a sequence cut off by the end of the text, yields U+FFFD and
// moves on by one byte, so the loop ends on any input.
std::u16string Utf8ToUtf16(const std::string& Text) {
  std::u16string Out;
  for (size_t I = 0; I < Text.size();) {
    const uint8_t C = uint8_t(Text[I]);
    uint32_t Code = 0xFFFD;
    size_t Length = 1;
    if (C < 0x80) {
      Code = C;
    } else if ((C >> 5) == 6 && I + 1 < Text.size()) {
      Code = (C & 0x1F) << 6 | (uint8_t(Text[I + 1]) & 0x3F);
      Length = 2;
    } else if ((C >> 4) == 14 && I + 2 < Text.size()) {
      Code = (C & 0x0F) << 12 | (uint8_t(Text[I + 1]) & 0x3F) << 6 | (uint8_t(Text[I + 2]) & 0x3F);
      Length = 3;
    } else if ((C >> 3) == 30 && I + 3 < Text.size()) {
      Code = (C & 0x07) << 18 | (uint8_t(Text[I + 1]) & 0x3F) << 12 | (uint8_t(Text[I + 2]) & 0x3F) << 6 |
             (uint8_t(Text[I + 3]) & 0x3F);
      Length = 4;
    }
    // Code points past the 16-bit range become a surrogate pair: U+1F600 leaves 0xF600 after the
    // subtraction, giving D83D and DE00.
    if (Code >= 0x10000) {
      Out.push_back(char16_t(0xD800 + ((Code - 0x10000) >> 10)));
      Out.push_back(char16_t(0xDC00 + ((Code - 0x10000) & 0x3FF)));
    } else {
      Out.push_back(char16_t(Code));
    }
    I += Length;
  }
  return Out;
}

// Decides whether a point list can use the 16-bit record, at 4 bytes a point instead of 8. A
// single coordinate of 32768 sends the whole list to the 32-bit form.
bool Fits16(std::span<const TPoint> Points) {
  return std::all_of(Points.begin(), Points.end(), [](const TPoint& P) {
    return P.X >= INT16_MIN && P.X <= INT16_MAX && P.Y >= INT16_MIN && P.Y <= INT16_MAX;
  });
}

TRect Normalised(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  return TRect{std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2), std::max(Y1, Y2)};
}

// The smallest box holding every point (edges included); Points is not empty.
TRect PointsBox(std::span<const TPoint> Points) {
  TRect Box{Points[0].X, Points[0].Y, Points[0].X, Points[0].Y};
  for (const TPoint& P : Points) {
    Box.Left = std::min(Box.Left, P.X);
    Box.Top = std::min(Box.Top, P.Y);
    Box.Right = std::max(Box.Right, P.X);
    Box.Bottom = std::max(Box.Bottom, P.Y);
  }
  return Box;
}

}  // namespace

// Both the metafile and the reference device are held by pointer and used up to Close, which the
// destructor calls if nobody has, so they must outlive an open canvas. Slot 0 starts out taken
// because index 0 of an EMF object table is reserved.
TMetafileCanvas::TMetafileCanvas(TMetafile& Metafile, const TCanvas* ReferenceDevice)
    : FMetafile(&Metafile), FReference(ReferenceDevice), FSlots(1, true) {
  // The selection starts as what a player assumes before the first record, a solid black pen of
  // width 0. A canvas pen that differs from it is created on first use.
  FSelection.PenValue = TEmfPen{PS_SOLID, 0, 0};
}

TMetafileCanvas::~TMetafileCanvas() {
  try {
    // This delivers the recording when the caller never closed the canvas. An exception must not
    // leave a destructor, as that would end the program.
    Close();
  } catch (...) {
    // Our own records always parse; an allocation failure loses the recording, nothing more.
  }
}

// Without a reference device, a setting of 120 pixels per inch gives 2400 by 1800 pixels. Close
// derives the header's device size from these values, and text records take their scale from them.
TDeviceCaps TMetafileCanvas::DeviceCaps() const {
  if (FReference)
    return FReference->DeviceCaps();
  TDeviceCaps Caps;
  Caps.Technology = DT_RASDISPLAY;
  Caps.PixelsPerInchX = Caps.PixelsPerInchY = GetScreenPixelsPerInch();
  // The screen's size keeps its physical size (20 by 15 inches) at any resolution setting.
  Caps.Width = ScreenPixels.cx * Caps.PixelsPerInchX / 96;
  Caps.Height = ScreenPixels.cy * Caps.PixelsPerInchY / 96;
  return Caps;
}

// Records enter the body only here, which keeps FRecordCount in step with FBody for the header.
// After Close, calls are dropped.
void TMetafileCanvas::Emit(std::string Record) {
  if (FClosed)
    return;
  FBody += Record;
  ++FRecordCount;
}

// ---- objects ---------------------------------------------------------------------------------

uint32_t TMetafileCanvas::CreateObjectSlot() {
  // The lowest free index, as GDI hands them out.
  for (uint32_t I = 1; I < FSlots.size(); ++I)
    if (!FSlots[I]) {
      FSlots[I] = true;
      return I;
    }
  FSlots.push_back(true);
  const uint32_t Index = uint32_t(FSlots.size() - 1);
  // One more than the highest index handed out, as the reserved index 0 counts too: with objects 1
  // and 2 the table has 3 handles. Reusing a free slot leaves it alone.
  FHandles = std::max(FHandles, Index + 1);
  return Index;
}

void TMetafileCanvas::Select(uint32_t Index) { Emit(TEmfRecordBuilder(EMR_SELECTOBJECT).UInt32(Index).Finish()); }

// Callers change FSelection first; an index still selected there stays pending. An index can
// already be pending when it comes here, because a restore may have selected it again, and a
// second entry would delete it twice. Stock objects have no slot and are skipped.
void TMetafileCanvas::Release(uint32_t Index) {
  if (Index & ENHMETA_STOCK_OBJECT)
    return;
  // A saved state may select it again on restore; it is deleted once no save is open.
  if (std::find(FPendingFree.begin(), FPendingFree.end(), Index) == FPendingFree.end())
    FPendingFree.push_back(Index);
  FreePendingObjects();
}

// Puts the stock object back in place of a created one in Selected, which is then released.
void TMetafileCanvas::SelectStock(uint32_t& Selected, uint32_t Stock) {
  if (Selected & ENHMETA_STOCK_OBJECT)
    return;
  Select(ENHMETA_STOCK_OBJECT | Stock);
  // The exchange stores the stock index before Release runs, so the old object no longer counts as
  // selected and can be deleted.
  Release(std::exchange(Selected, ENHMETA_STOCK_OBJECT | Stock));
}

// Deletes pending objects once no save is open. One that a restore brought back into the selection
// stays on the list until something replaces it.
void TMetafileCanvas::FreePendingObjects() {
  if (!FSavedSelections.empty())
    return;
  std::vector<uint32_t> Keep;
  for (uint32_t Index : FPendingFree) {
    if (Index == FSelection.Pen || Index == FSelection.Brush || Index == FSelection.Font) {
      Keep.push_back(Index);
      continue;
    }
    Emit(TEmfRecordBuilder(EMR_DELETEOBJECT).UInt32(Index).Finish());
    FSlots[Index] = false;
  }
  FPendingFree = std::move(Keep);
}

// The new pen is selected before the old one is released, so no record deletes an object still in
// use. The first pen takes index 1, a second is created as 2 and then 1 is deleted, and a third
// gets 1 again. A null pen is a stock object and takes no slot.
void TMetafileCanvas::SelectPen() {
  const TEmfPen Want = PenValue(Pen());
  if (Want == FSelection.PenValue)
    return;
  const uint32_t Old = FSelection.Pen;
  if (Want.Style == PS_NULL) {
    FSelection.Pen = ENHMETA_STOCK_OBJECT | NULL_PEN;
    Select(FSelection.Pen);
  } else {
    const uint32_t Index = CreateObjectSlot();
    // LOGPEN: style, width as a point (x used), colour.
    Emit(TEmfRecordBuilder(EMR_CREATEPEN).UInt32(Index).UInt32(uint32_t(Want.Style)).Int32(Want.Width).Int32(0)
             .UInt32(uint32_t(Want.Color)).Finish());
    FSelection.Pen = Index;
    Select(Index);
  }
  FSelection.PenValue = Want;
  Release(Old);
}

// Works as SelectPen does: compare, create and select, then release the old brush. A clear brush
// becomes the stock null brush.
void TMetafileCanvas::SelectBrush() {
  const TEmfBrush Want = BrushValue(Brush());
  if (Want == FSelection.BrushValue)
    return;
  const uint32_t Old = FSelection.Brush;
  if (Want.Style == BS_NULL) {
    FSelection.Brush = ENHMETA_STOCK_OBJECT | NULL_BRUSH;
    Select(FSelection.Brush);
  } else {
    const uint32_t Index = CreateObjectSlot();
    Emit(TEmfRecordBuilder(EMR_CREATEBRUSHINDIRECT).UInt32(Index).UInt32(uint32_t(Want.Style))
             .UInt32(uint32_t(Want.Color)).UInt32(uint32_t(Want.Hatch)).Finish());
    FSelection.Brush = Index;
    Select(Index);
  }
  FSelection.BrushValue = Want;
  Release(Old);
}

void TMetafileCanvas::SelectFont() {
  const TLogFont Want = Font().LogFont();
  // FontValid is false until a font has been recorded, so the first text creates one whatever its
  // values. Restoring a state saved before that makes it false again.
  if (FSelection.FontValid && Want == FSelection.FontValue)
    return;
  const uint32_t Old = FSelection.Font;
  const uint32_t Index = CreateObjectSlot();
  TEmfRecordBuilder B(EMR_EXTCREATEFONTINDIRECTW);
  B.UInt32(Index);
  // LOGFONTW: 28 bytes of numbers and flags, then the face in 32 UTF-16 units.
  B.Int32(Want.lfHeight).Int32(Want.lfWidth).Int32(Want.lfEscapement).Int32(Want.lfOrientation).Int32(Want.lfWeight);
  B.UInt8(Want.lfItalic).UInt8(Want.lfUnderline).UInt8(Want.lfStrikeOut).UInt8(Want.lfCharSet);
  B.UInt8(Want.lfOutPrecision).UInt8(Want.lfClipPrecision).UInt8(Want.lfQuality).UInt8(Want.lfPitchAndFamily);
  std::u16string Face = Utf8ToUtf16(Want.lfFaceName);
  // Cutting at 31 units leaves at least one zero at the end of the 32-unit field.
  Face.resize(std::min<size_t>(Face.size(), 31));
  for (size_t I = 0; I < 32; ++I)
    B.UInt16(I < Face.size() ? uint16_t(Face[I]) : 0);
  Emit(B.Finish());
  FSelection.Font = Index;
  FSelection.FontValue = Want;
  FSelection.FontValid = true;
  Select(Index);
  Release(Old);
}

// Text colour is no object, but it lives in FSelection so that a restore brings back the recorded
// value along with the tools.
void TMetafileCanvas::SelectTextColor() {
  const uint32_t Want = ColorRef(Font().Color());
  if (Want == FSelection.TextColor)
    return;
  FSelection.TextColor = Want;
  Emit(TEmfRecordBuilder(EMR_SETTEXTCOLOR).UInt32(Want).Finish());
}

void TMetafileCanvas::SelectRop2() {
  // ROP2 codes start at 1 and the pen modes at 0, in the same order: the mode with ordinal 12
  // gives 13, R2_COPYPEN.
  const int32_t Want = int32_t(Pen().Mode()) + 1;
  if (Want == FSelection.Rop2)
    return;
  FSelection.Rop2 = Want;
  Emit(TEmfRecordBuilder(EMR_SETROP2).Int32(Want).Finish());
}

// ---- bounds ----------------------------------------------------------------------------------

void TMetafileCanvas::AddDeviceBounds(const TRect& D) {
  // Bounds are inclusive, so equal edges still mean one pixel. Only a reversed box, such as the
  // (0, 0, -1, -1) of a text call without text, counts as empty.
  if (D.Right < D.Left || D.Bottom < D.Top)
    return;
  if (!FHasBounds) {
    FBounds = D;
    FHasBounds = true;
    return;
  }
  FBounds.Left = std::min(FBounds.Left, D.Left);
  FBounds.Top = std::min(FBounds.Top, D.Top);
  FBounds.Right = std::max(FBounds.Right, D.Right);
  FBounds.Bottom = std::max(FBounds.Bottom, D.Bottom);
}

void TMetafileCanvas::AddBounds(const TRect& Logical, bool WithPen) {
  const TRect D = InclusiveDeviceBox(Logical);
  const int32_t Grow = WithPen ? PenReach() : 0;
  AddDeviceBounds(TRect{D.Left - Grow, D.Top - Grow, D.Right + Grow, D.Bottom + Grow});
}

// Device bounds are inclusive: the excluded right and bottom edges of a logical box are not
// part of them, though a box never ends before it starts.
TRect TMetafileCanvas::InclusiveDeviceBox(const TRect& Logical) const {
  // Where one logical unit is one pixel, a box from 10 to 20 covers pixels 10 to 19, and an empty
  // one from 10 to 10 still reports pixel 10.
  const TRect D = LogicalToDevice(Logical);
  return TRect{D.Left, D.Top, std::max(D.Left, D.Right - 1), std::max(D.Top, D.Bottom - 1)};
}

// How far a visible pen wider than a pixel reaches past a figure's outline, in device pixels.
int32_t TMetafileCanvas::PenReach() const {
  if (Pen().Style() != psClear && Pen().Width() > 1)
    return LogicalToDeviceX(Pen().Width()) / 2;
  return 0;
}

// The points themselves are drawn, so the right and bottom edges are kept here, where AddBounds
// takes one pixel off.
void TMetafileCanvas::AddPointBounds(std::span<const TPoint> Points) {
  if (Points.empty())
    return;
  const TRect D = LogicalToDevice(PointsBox(Points));
  const int32_t Grow = PenReach();
  AddDeviceBounds(TRect{D.Left - Grow, D.Top - Grow, D.Right + Grow, D.Bottom + Grow});
}

// ---- drawing ---------------------------------------------------------------------------------

void TMetafileCanvas::MoveTo(int32_t X, int32_t Y) {
  TCanvas::MoveTo(X, Y);
  Emit(TEmfRecordBuilder(EMR_MOVETOEX).PointL(TPoint{X, Y}).Finish());
}

void TMetafileCanvas::LineTo(int32_t X, int32_t Y) {
  SelectPen();
  SelectRop2();
  // The record holds only the end point, since a player starts from its current position. The
  // start is read here for the bounds, before TCanvas::MoveTo replaces it.
  const TPoint From = PenPos();
  Emit(TEmfRecordBuilder(EMR_LINETO).PointL(TPoint{X, Y}).Finish());
  const TPoint Ends[] = {From, TPoint{X, Y}};
  AddPointBounds(Ends);
  TCanvas::MoveTo(X, Y);
}

// Picks one width for the whole list: points (0, 0) and (40000, 5) need the 32-bit type. The
// record's own bounds are the plain box of the points; the pen's reach is added only to the
// picture's bounds. An empty list emits no drawing record.
void TMetafileCanvas::PolyRecord(uint32_t Type16, uint32_t Type32, std::span<const TPoint> Points) {
  if (Points.empty())
    return;
  const bool Short = Fits16(Points);
  const TRect Box = PointsBox(Points);
  TEmfRecordBuilder B(Short ? Type16 : Type32);
  // The record's own bounds are inclusive device pixels.
  const TRect D = LogicalToDevice(Box);
  B.RectL(D).UInt32(uint32_t(Points.size()));
  for (const TPoint& P : Points) {
    if (Short)
      B.Int16(int16_t(P.X)).Int16(int16_t(P.Y));
    else
      B.PointL(P);
  }
  Emit(B.Finish());
  AddPointBounds(Points);
}

void TMetafileCanvas::Polyline(std::span<const TPoint> Points) {
  SelectPen();
  SelectRop2();
  PolyRecord(EMR_POLYLINE16, EMR_POLYLINE, Points);
}

void TMetafileCanvas::Polygon(std::span<const TPoint> Points) {
  SelectPen();
  SelectBrush();
  SelectRop2();
  PolyRecord(EMR_POLYGON16, EMR_POLYGON, Points);
}

void TMetafileCanvas::PolyBezier(std::span<const TPoint> Points) {
  SelectPen();
  SelectRop2();
  PolyRecord(EMR_POLYBEZIER16, EMR_POLYBEZIER, Points);
}

void TMetafileCanvas::BoxRecord(uint32_t Type, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  SelectPen();
  SelectBrush();
  SelectRop2();
  // The corners are recorded in the order given, and only the bounds use them sorted.
  Emit(TEmfRecordBuilder(Type).RectL(TRect{X1, Y1, X2, Y2}).Finish());
  AddBounds(Normalised(X1, Y1, X2, Y2), true);
}

void TMetafileCanvas::Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  BoxRecord(EMR_RECTANGLE, X1, Y1, X2, Y2);
}

void TMetafileCanvas::Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) { BoxRecord(EMR_ELLIPSE, X1, Y1, X2, Y2); }

void TMetafileCanvas::RoundRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3) {
  SelectPen();
  SelectBrush();
  SelectRop2();
  Emit(TEmfRecordBuilder(EMR_ROUNDRECT).RectL(TRect{X1, Y1, X2, Y2}).Int32(X3).Int32(Y3).Finish());
  AddBounds(Normalised(X1, Y1, X2, Y2), true);
}

// An open arc has no interior, so the brush is selected only for chords and pies. The bounds take
// the whole box of the ellipse, even where the curve covers a small part of it.
void TMetafileCanvas::ArcRecord(uint32_t Type, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3,
                                int32_t Y3, int32_t X4, int32_t Y4) {
  SelectPen();
  if (Type != EMR_ARC)
    SelectBrush();
  SelectRop2();
  Emit(TEmfRecordBuilder(Type).RectL(TRect{X1, Y1, X2, Y2}).PointL(TPoint{X3, Y3}).PointL(TPoint{X4, Y4}).Finish());
  AddBounds(Normalised(X1, Y1, X2, Y2), true);
}

void TMetafileCanvas::Arc(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4,
                          int32_t Y4) {
  ArcRecord(EMR_ARC, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}
void TMetafileCanvas::Chord(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4,
                            int32_t Y4) {
  ArcRecord(EMR_CHORD, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}
void TMetafileCanvas::Pie(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4,
                          int32_t Y4) {
  ArcRecord(EMR_PIE, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

// The raster operation is part of the record, so the ROP2 mode is not selected, and no pen takes
// part in the bounds. The box is sorted first, which makes the recorded width and height positive
// or zero.
void TMetafileCanvas::FillRect(const TRect& R) {
  // A pattern copy of the brush without a source, as GDI records a rectangle fill.
  SelectBrush();
  const TRect Box = Normalised(R.Left, R.Top, R.Right, R.Bottom);
  TEmfRecordBuilder B(EMR_BITBLT);
  const TRect D = LogicalToDevice(Box);
  B.RectL(TRect{D.Left, D.Top, D.Right - 1, D.Bottom - 1});
  B.Int32(Box.Left).Int32(Box.Top).Int32(Box.Width()).Int32(Box.Height());
  B.UInt32(PATCOPY);
  B.Int32(0).Int32(0);                                                  // source origin
  B.Float(1).Float(0).Float(0).Float(1).Float(0).Float(0);              // source transform
  B.UInt32(0).UInt32(DIB_RGB_COLORS);                                   // source background, usage
  B.UInt32(0).UInt32(0).UInt32(0).UInt32(0);                            // no bitmap
  Emit(B.Finish());
  AddBounds(Box, false);
}

void TMetafileCanvas::DrawFocusRect(const TRect&) {
  // Inverting what lies below has no meaning in a recording: nothing is recorded.
}

bool TMetafileCanvas::ExtTextOut(int32_t X, int32_t Y, uint32_t Options, const TRect* Rect, std::u16string_view Text,
                                 std::span<const int32_t> Dx) {
  if (FClosed)
    return false;
  SelectFont();
  SelectTextColor();
  // The advances GDI would use, character extra and justification included, go in every record.
  const std::vector<int32_t> Advances = TextAdvances(Text, Dx);
  // The sum is kept in 64 bits because many large advances can pass the 32-bit range; it is
  // clamped where a 32-bit value is needed.
  int64_t Total = 0;
  for (int32_t A : Advances)
    Total += A;
  // With TA_UPDATECP the text starts at the current position and X and Y are ignored. The record
  // carries this reference point, while the aligned origin serves only the bounds.
  const TPoint Reference = (TextAlign() & TA_UPDATECP) ? PenPos() : TPoint{X, Y};
  const TPoint Origin = AlignTextOrigin(X, Y, int32_t(std::clamp<int64_t>(Total, INT32_MIN, INT32_MAX)));

  TRect Box{0, 0, -1, -1};
  if (Rect)
    Box = *Rect;
  const uint32_t Kept = Options & (::ETO_OPAQUE | ::ETO_CLIPPED | ::ETO_RTLREADING);
  TEmfRecordBuilder B(EMR_EXTTEXTOUTW);
  const uint32_t BoundsAt = B.Offset();
  B.RectL(TRect{0, 0, -1, -1});  // patched below
  B.Int32(GM_COMPATIBLE);
  // Scales from page units to 0.01 mm, as compatible-mode records carry them.
  const TDeviceCaps Caps = DeviceCaps();
  // Page units to 0.01 mm: at 96 pixels per inch and a scale of 1 this is about 26.46. The sign is
  // dropped, as a flipped axis does not change the size of a unit.
  B.Float(float(2540.0 / std::max(1, Caps.PixelsPerInchX) * std::fabs(ScaleX())));
  B.Float(float(2540.0 / std::max(1, Caps.PixelsPerInchY) * std::fabs(ScaleY())));
  // EMRTEXT: reference, count, string offset, options, rectangle, dx offset; the fixed fields end
  // at offset 76.
  const uint32_t Count = uint32_t(Text.size());
  // The 76 bytes are 8 of type and size, 16 of bounds, 4 of graphics mode, 8 of scales and 40 of
  // text fields.
  const uint32_t StringAt = 76;
  // The advances start at the next multiple of four after the text, which has to agree with the
  // padding below: 3 units take 6 bytes, rounded up to 8, so they start at 84.
  const uint32_t DxAt = StringAt + ((Count * 2 + 3) / 4) * 4;
  B.PointL(Reference).UInt32(Count).UInt32(StringAt).UInt32(Kept).RectL(Box).UInt32(DxAt);
  for (char16_t C : Text)
    B.UInt16(uint16_t(C));
  B.Pad4();
  for (int32_t A : Advances)
    B.Int32(A);

  // Bounds: the text's cell from the aligned origin, or the opaque rectangle.
  TTextMetric Metric;
  // If the metrics cannot be read both stay 0, and the text still counts as one row of pixels at
  // its origin.
  int32_t Ascent = 0, Descent = 0;
  if (GetTextMetrics(Metric)) {
    Ascent = Metric.tmAscent;
    Descent = Metric.tmDescent;
  }
  TRect Cell{Origin.X, Origin.Y - Ascent, int32_t(std::clamp<int64_t>(Origin.X + Total, INT32_MIN, INT32_MAX)),
             Origin.Y + Descent};
  if (Font().Orientation() != 0) {
    // Rotated text: a square around the origin holds it in any direction.
    const int32_t Reach = int32_t(std::min<int64_t>(INT32_MAX / 4, std::llabs(Total) + Ascent + Descent));
    Cell = TRect{Origin.X - Reach, Origin.Y - Reach, Origin.X + Reach, Origin.Y + Reach};
  }
  TRect Device{0, 0, -1, -1};
  if (Count != 0)
    Device = InclusiveDeviceBox(Normalised(Cell.Left, Cell.Top, Cell.Right, Cell.Bottom));
  if (Rect && (Options & ::ETO_OPAQUE)) {
    const TRect Opaque = InclusiveDeviceBox(Normalised(Rect->Left, Rect->Top, Rect->Right, Rect->Bottom));
    if (Count == 0)
      Device = Opaque;
    else
      Device = TRect{std::min(Device.Left, Opaque.Left), std::min(Device.Top, Opaque.Top),
                     std::max(Device.Right, Opaque.Right), std::max(Device.Bottom, Opaque.Bottom)};
  }
  std::string Record = B.Finish();
  // The bounds depend on the metrics worked out after the fields were written, so they go in last.
  // The builder's first 8 bytes are type and size, hence the copy from offset 8; the record keeps
  // its length.
  TEmfRecordBuilder Patch(0);
  Patch.RectL(Device);
  const std::string Bounds = Patch.Finish();
  Record.replace(BoundsAt, 16, Bounds, 8, 16);
  Emit(std::move(Record));
  AddDeviceBounds(Device);
  return true;
}

void TMetafileCanvas::DrawImageBits(const TRect& Dest, const TImageBits& Bits, const TRect& Source) {
  // Only the part of the picture that is shown is stored.
  const TRect Part{std::max(0, Source.Left), std::max(0, Source.Top), std::min(Bits.Width, Source.Right),
                   std::min(Bits.Height, Source.Bottom)};
  // A reversed or empty source ends here too, so the source width and height used as divisors
  // below are positive. A negative destination size passes and means mirroring.
  if (Part.IsEmpty() || Dest.Width() == 0 || Dest.Height() == 0)
    return;
  TImageBits Cropped;
  Cropped.Width = Part.Width();
  Cropped.Height = Part.Height();
  Cropped.HasAlpha = Bits.HasAlpha;
  Cropped.Pixels.reserve(size_t(Cropped.Width) * size_t(Cropped.Height));
  for (int32_t Y = Part.Top; Y < Part.Bottom; ++Y)
    for (int32_t X = Part.Left; X < Part.Right; ++X)
      Cropped.Pixels.push_back(Bits.Pixel(X, Y));
  std::string Info, Pixels;
  // The record copies with SRCCOPY, which does no blending, so alpha has to be worked into the
  // colours beforehand.
  EncodeDib(FlattenOverWhite(Cropped), Info, Pixels);

  // Source part mapped to the destination, should the source rectangle reach past the picture.
  const double FX = double(Dest.Width()) / Source.Width(), FY = double(Dest.Height()) / Source.Height();
  // For a picture 90 wide, a source from -10 to 90 drawn to 0 to 200 has a factor of 2: the stored
  // part starts at 20 and is 180 wide, leaving the strip without pixels untouched.
  const int32_t DX = Dest.Left + int32_t(std::lround((Part.Left - Source.Left) * FX));
  const int32_t DY = Dest.Top + int32_t(std::lround((Part.Top - Source.Top) * FY));
  const int32_t DW = int32_t(std::lround(Part.Width() * FX));
  const int32_t DH = int32_t(std::lround(Part.Height() * FY));

  // The fixed fields fill 80 bytes, type and size included. The bitmap header follows directly and
  // the pixels come after it: with a header of 40 bytes they start at 120.
  constexpr uint32_t Fixed = 80;
  TEmfRecordBuilder B(EMR_STRETCHDIBITS);
  // A mirrored destination has a negative width or height, so the corners are sorted for the
  // bounds while the record keeps the signs.
  const TRect Bounds = InclusiveDeviceBox(Normalised(DX, DY, DX + DW, DY + DH));
  B.RectL(Bounds);
  B.Int32(DX).Int32(DY);
  B.Int32(0).Int32(0).Int32(Cropped.Width).Int32(Cropped.Height);  // the whole stored source
  B.UInt32(Fixed).UInt32(uint32_t(Info.size()));
  B.UInt32(Fixed + uint32_t(Info.size())).UInt32(uint32_t(Pixels.size()));
  B.UInt32(DIB_RGB_COLORS).UInt32(SRCCOPY);
  B.Int32(DW).Int32(DH);
  B.Bytes(Info.data(), Info.size());
  B.Bytes(Pixels.data(), Pixels.size());
  Emit(B.Finish());
  AddDeviceBounds(Bounds);
}

// ---- state -----------------------------------------------------------------------------------

void TMetafileCanvas::SetTextAlign(uint32_t Value) {
  if (Value == TextAlign())
    return;
  TCanvas::SetTextAlign(Value);
  Emit(TEmfRecordBuilder(EMR_SETTEXTALIGN).UInt32(Value).Finish());
}

void TMetafileCanvas::SetBkMode(int32_t Value) {
  if (Value == BkMode())
    return;
  TCanvas::SetBkMode(Value);
  // The canvas has taken the value by now; only the record is left out while a restore is running.
  if (FRestoring)
    return;
  Emit(TEmfRecordBuilder(EMR_SETBKMODE).Int32(Value).Finish());
}

void TMetafileCanvas::SetBkColor(TColor Value) {
  if (Value == BkColor())
    return;
  TCanvas::SetBkColor(Value);
  if (FRestoring)
    return;
  Emit(TEmfRecordBuilder(EMR_SETBKCOLOR).UInt32(ColorRef(Value)).Finish());
}

void TMetafileCanvas::SetBrushOrigin(TPoint Value) {
  if (Value == BrushOrigin())
    return;
  TCanvas::SetBrushOrigin(Value);
  Emit(TEmfRecordBuilder(EMR_SETBRUSHORGEX).PointL(Value).Finish());
}

// FSavedSelections grows by one entry for each save recorded, so a position in it stands for the
// same saved state in the record stream. A save that TCanvas refuses leaves both alone.
int32_t TMetafileCanvas::SaveDC() {
  const int32_t Depth = TCanvas::SaveDC();
  if (Depth == 0)
    return 0;
  Emit(TEmfRecordBuilder(EMR_SAVEDC).Finish());
  FSavedSelections.push_back(FSelection);
  return Depth;
}

bool TMetafileCanvas::RestoreDC(int32_t Saved) {
  const int64_t Count = int64_t(FSavedSelections.size());
  // Negative values count back from the newest save and positive ones up from the oldest. With
  // three saves, -1 and 3 both give index 2, while 1 and -3 give 0; -4 gives -1 and is refused.
  const int64_t Index = Saved < 0 ? Count + Saved : int64_t(Saved) - 1;
  if (Saved == 0 || Index < 0 || Index >= Count)
    return false;
  // Restoring reassigns the pen, brush and font, whose change handlers set the background;
  // the restore record brings those back by itself.
  FRestoring = true;
  const bool Restored = TCanvas::RestoreDC(Saved);
  FRestoring = false;
  if (!Restored)
    return false;
  Emit(TEmfRecordBuilder(EMR_RESTOREDC).Int32(Saved).Finish());
  const TSelection Before = FSelection;
  // The restored entry is dropped together with the newer ones above it, as a restore ends them
  // all.
  FSelection = FSavedSelections[size_t(Index)];
  FSavedSelections.resize(size_t(Index));
  // What was selected until now and is not selected by the restored state is no longer used.
  if (Before.Pen != FSelection.Pen)
    Release(Before.Pen);
  if (Before.Brush != FSelection.Brush)
    Release(Before.Brush);
  if (Before.Font != FSelection.Font)
    Release(Before.Font);
  // Objects replaced while the save was open have been waiting on the list. If that was the last
  // open save they can go now, even when the selection itself did not change.
  FreePendingObjects();
  return true;
}

// Clip boxes are recorded in logical units, unlike the region in SelectClipRect, which is
// converted to device units.
int32_t TMetafileCanvas::IntersectClipRect(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
  Emit(TEmfRecordBuilder(EMR_INTERSECTCLIPRECT).RectL(TRect{Left, Top, Right, Bottom}).Finish());
  return TCanvas::IntersectClipRect(Left, Top, Right, Bottom);
}

int32_t TMetafileCanvas::ExcludeClipRect(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
  Emit(TEmfRecordBuilder(EMR_EXCLUDECLIPRECT).RectL(TRect{Left, Top, Right, Bottom}).Finish());
  return TCanvas::ExcludeClipRect(Left, Top, Right, Bottom);
}

int32_t TMetafileCanvas::SelectClipRect(const TRect* Rect, int32_t Mode) {
  TEmfRecordBuilder B(EMR_EXTSELECTCLIPRGN);
  if (!Rect) {
    // A region of no bytes with RGN_COPY removes the clipping, whatever Mode was passed.
    B.UInt32(0).Int32(::RGN_COPY);
  } else {
    // A region of one rectangle, in device units: RGNDATAHEADER (size, type, count, region
    // size, bounds) and the rectangle.
    const TRect D = LogicalToDevice(Normalised(Rect->Left, Rect->Top, Rect->Right, Rect->Bottom));
    // The 48 bytes are the 32-byte region header and one 16-byte rectangle. The same box is
    // written twice, as the region's bounds and as its only rectangle.
    B.UInt32(48).Int32(Mode);
    B.UInt32(32).UInt32(1).UInt32(1).UInt32(16).RectL(D).RectL(D);
  }
  Emit(B.Finish());
  return TCanvas::SelectClipRect(Rect, Mode);
}

// The mapping has to change in TCanvas as well as in the records: LogicalToDevice supplies the
// bounds of later drawing, which must match where a player will put it.
void TMetafileCanvas::SetMapMode(int32_t Value) {
  if (Value == MapMode())
    return;
  TCanvas::SetMapMode(Value);
  Emit(TEmfRecordBuilder(EMR_SETMAPMODE).Int32(Value).Finish());
}

void TMetafileCanvas::SetWindowOrg(int32_t X, int32_t Y) {
  TCanvas::SetWindowOrg(X, Y);
  Emit(TEmfRecordBuilder(EMR_SETWINDOWORGEX).PointL(TPoint{X, Y}).Finish());
}

bool TMetafileCanvas::SetWindowExt(int32_t X, int32_t Y) {
  // An extent that TCanvas refuses is not recorded, so the canvas and a player keep the same
  // mapping.
  if (!TCanvas::SetWindowExt(X, Y))
    return false;
  Emit(TEmfRecordBuilder(EMR_SETWINDOWEXTEX).Int32(X).Int32(Y).Finish());
  return true;
}

void TMetafileCanvas::SetViewportOrg(int32_t X, int32_t Y) {
  TCanvas::SetViewportOrg(X, Y);
  Emit(TEmfRecordBuilder(EMR_SETVIEWPORTORGEX).PointL(TPoint{X, Y}).Finish());
}

bool TMetafileCanvas::SetViewportExt(int32_t X, int32_t Y) {
  if (!TCanvas::SetViewportExt(X, Y))
    return false;
  Emit(TEmfRecordBuilder(EMR_SETVIEWPORTEXTEX).Int32(X).Int32(Y).Finish());
  return true;
}

// ---- closing ---------------------------------------------------------------------------------

void TMetafileCanvas::Close() {
  if (FClosed)
    return;
  // Stock objects back in, every object deleted, as a device context is left.
  while (!FSavedSelections.empty())
    RestoreDC(1);
  // The saves had to be undone first, because nothing is deleted while one is open.
  SelectStock(FSelection.Pen, BLACK_PEN);
  SelectStock(FSelection.Brush, WHITE_BRUSH);
  SelectStock(FSelection.Font, SYSTEM_FONT);
  FreePendingObjects();

  const TDeviceCaps Caps = DeviceCaps();
  TEmfHeader Header;
  // Sizes of at least 1 keep the divisions below away from zero.
  Header.Device = TSize{std::max(1, Caps.Width), std::max(1, Caps.Height)};
  Header.Millimeters = TSize{std::max(1, int32_t(std::lround(Header.Device.cx * 25.4 / std::max(1, Caps.PixelsPerInchX)))),
                             std::max(1, int32_t(std::lround(Header.Device.cy * 25.4 / std::max(1, Caps.PixelsPerInchY))))};
  // The same size in a finer unit: 1920 pixels at 96 per inch are 508 mm, or 508000 micrometres.
  Header.Micrometers = TSize{int32_t(std::lround(Header.Device.cx * 25400.0 / std::max(1, Caps.PixelsPerInchX))),
                             int32_t(std::lround(Header.Device.cy * 25400.0 / std::max(1, Caps.PixelsPerInchY)))};
  Header.Bounds = FHasBounds ? FBounds : TRect{0, 0, -1, -1};
  if (FMetafile->MMWidth() > 0 && FMetafile->MMHeight() > 0) {
    Header.Frame = TRect{0, 0, FMetafile->MMWidth() - 1, FMetafile->MMHeight() - 1};
  } else if (FHasBounds) {
    // The frame of the drawing itself, in 0.01 mm, inclusive like the bounds.
    const double PerPixelX = Header.Micrometers.cx / 10.0 / Header.Device.cx;
    // With 508000 micrometres over 1920 pixels, one pixel is about 26.46 units. Bounds from 0 to
    // 95 then give a frame from 0 to 2539: the right edge is taken one pixel further before
    // scaling and one unit is removed after, so the last pixel counts in full.
    const double PerPixelY = Header.Micrometers.cy / 10.0 / Header.Device.cy;
    Header.Frame = TRect{int32_t(std::lround(FBounds.Left * PerPixelX)), int32_t(std::lround(FBounds.Top * PerPixelY)),
                         int32_t(std::lround((FBounds.Right + 1.0) * PerPixelX)) - 1,
                         int32_t(std::lround((FBounds.Bottom + 1.0) * PerPixelY)) - 1};
  }
  // The header field has 16 bits, so larger counts are held at 65535.
  Header.Handles = uint16_t(std::min<uint32_t>(FHandles, UINT16_MAX));
  const std::string Eof = BuildEof();
  // The two extra records are the header and the end record, which do not pass through Emit.
  Header.Records = FRecordCount + 2;
  Header.Bytes = uint32_t(HeaderSizeFull + FBody.size() + Eof.size());
  std::string Data = BuildHeader(Header);
  Data += FBody;
  Data += Eof;
  // Set before the handover, so if TakeRecording raises, the destructor does not try to close
  // again.
  FClosed = true;
  FBody.clear();
  FMetafile->TakeRecording(std::move(Data));
}
