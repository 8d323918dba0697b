// TCanvas: the abstract drawing surface everything in MVX draws and measures with. It keeps the
// device state (pen, brush, font, text alignment, background, character spacing, mapping) and
// its save/restore stack; back ends (Qt painter, metafile recorder, PDF page) implement the
// primitives. No Qt types here: the engine includes this header without Qt.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Persistent.h"
#include "platform/Types.h"
#include "platform/graphics/Font.h"

class TGraphic;
struct TImageBits;

// --- Pen ------------------------------------------------------------------------------------
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
// Raster operations of the pen (the binary ROP2 codes minus one, in that order).
enum TPenMode {
  pmBlack, pmNotMerge, pmMaskNotPen, pmNotCopy, pmMaskPenNot, pmNot, pmXor, pmNotMask,
  pmMask, pmNotXor, pmNop, pmMergeNotPen, pmCopy, pmMergePenNot, pmMerge, pmWhite
};

class TPen : public TPersistent {
public:
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t Value);  // below 1 is taken as 1 (a cosmetic one-pixel pen)
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle Value);
  TPenMode Mode() const { return FMode; }
  void SetMode(TPenMode Value);

  // Copies the properties (OnChange stays) and fires OnChange once when anything differed.
  void Assign(const TPersistent* Source) override;
  std::string ClassName() const override { return "TPen"; }
  friend bool operator==(const TPen& A, const TPen& B) {
    return A.FColor == B.FColor && A.FWidth == B.FWidth && A.FStyle == B.FStyle && A.FMode == B.FMode;
  }

  std::function<void(TPen&)> OnChange;

private:
  void Changed();
  TColor FColor = 0;  // clBlack
  int32_t FWidth = 1;
  TPenStyle FStyle = psSolid;
  TPenMode FMode = pmCopy;
};

// --- Brush ----------------------------------------------------------------------------------
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class TBrush : public TPersistent {
public:
  TColor Color() const { return FColor; }
  // Setting a colour on a clear brush makes it solid, as the platform does.
  void SetColor(TColor Value);
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle Value);

  void Assign(const TPersistent* Source) override;
  std::string ClassName() const override { return "TBrush"; }
  friend bool operator==(const TBrush& A, const TBrush& B) {
    return A.FColor == B.FColor && A.FStyle == B.FStyle;
  }

  std::function<void(TBrush&)> OnChange;

private:
  void Changed();
  TColor FColor = 0xFFFFFF;  // clWhite
  TBrushStyle FStyle = bsSolid;
};

// --- Constants of the device state ----------------------------------------------------------
// Text alignment (SetTextAlign).
inline constexpr uint32_t TA_NOUPDATECP = 0;
inline constexpr uint32_t TA_UPDATECP = 1;
inline constexpr uint32_t TA_LEFT = 0;
inline constexpr uint32_t TA_RIGHT = 2;
inline constexpr uint32_t TA_CENTER = 6;
inline constexpr uint32_t TA_TOP = 0;
inline constexpr uint32_t TA_BOTTOM = 8;
inline constexpr uint32_t TA_BASELINE = 24;
inline constexpr uint32_t TA_RTLREADING = 256;
inline constexpr uint32_t TA_HORZMASK = TA_LEFT | TA_RIGHT | TA_CENTER;
inline constexpr uint32_t TA_VERTMASK = TA_TOP | TA_BOTTOM | TA_BASELINE;

// Background modes.
inline constexpr int32_t TRANSPARENT = 1;
inline constexpr int32_t OPAQUE = 2;

// ExtTextOut options.
inline constexpr uint32_t ETO_OPAQUE = 0x0002;
inline constexpr uint32_t ETO_CLIPPED = 0x0004;
inline constexpr uint32_t ETO_GLYPH_INDEX = 0x0010;
inline constexpr uint32_t ETO_RTLREADING = 0x0080;
inline constexpr uint32_t ETO_IGNORELANGUAGE = 0x1000;
inline constexpr uint32_t ETO_PDY = 0x2000;

// DrawText formats.
inline constexpr uint32_t DT_TOP = 0x0000;
inline constexpr uint32_t DT_LEFT = 0x0000;
inline constexpr uint32_t DT_CENTER = 0x0001;
inline constexpr uint32_t DT_RIGHT = 0x0002;
inline constexpr uint32_t DT_VCENTER = 0x0004;
inline constexpr uint32_t DT_BOTTOM = 0x0008;
inline constexpr uint32_t DT_WORDBREAK = 0x0010;
inline constexpr uint32_t DT_SINGLELINE = 0x0020;
inline constexpr uint32_t DT_EXPANDTABS = 0x0040;
inline constexpr uint32_t DT_NOCLIP = 0x0100;
inline constexpr uint32_t DT_EXTERNALLEADING = 0x0200;
inline constexpr uint32_t DT_CALCRECT = 0x0400;
inline constexpr uint32_t DT_NOPREFIX = 0x0800;
inline constexpr uint32_t DT_END_ELLIPSIS = 0x8000;
inline constexpr uint32_t DT_RTLREADING = 0x20000;

// Map modes.
inline constexpr int32_t MM_TEXT = 1;
inline constexpr int32_t MM_LOMETRIC = 2;
inline constexpr int32_t MM_HIMETRIC = 3;
inline constexpr int32_t MM_LOENGLISH = 4;
inline constexpr int32_t MM_HIENGLISH = 5;
inline constexpr int32_t MM_TWIPS = 6;
inline constexpr int32_t MM_ISOTROPIC = 7;
inline constexpr int32_t MM_ANISOTROPIC = 8;

// Clip results and region combination modes.
inline constexpr int32_t RGN_ERROR = 0;
inline constexpr int32_t NULLREGION = 1;
inline constexpr int32_t SIMPLEREGION = 2;
inline constexpr int32_t COMPLEXREGION = 3;
inline constexpr int32_t RGN_AND = 1;
inline constexpr int32_t RGN_OR = 2;
inline constexpr int32_t RGN_XOR = 3;
inline constexpr int32_t RGN_DIFF = 4;
inline constexpr int32_t RGN_COPY = 5;

// Device capability indices (GetDeviceCaps).
inline constexpr int32_t TECHNOLOGY = 2;
inline constexpr int32_t HORZSIZE = 4;
inline constexpr int32_t VERTSIZE = 6;
inline constexpr int32_t HORZRES = 8;
inline constexpr int32_t VERTRES = 10;
inline constexpr int32_t BITSPIXEL = 12;
inline constexpr int32_t PLANES = 14;
inline constexpr int32_t NUMCOLORS = 24;
inline constexpr int32_t RASTERCAPS = 38;
inline constexpr int32_t LOGPIXELSX = 88;
inline constexpr int32_t LOGPIXELSY = 90;
inline constexpr int32_t SIZEPALETTE = 104;
inline constexpr int32_t PHYSICALWIDTH = 110;
inline constexpr int32_t PHYSICALHEIGHT = 111;
inline constexpr int32_t PHYSICALOFFSETX = 112;
inline constexpr int32_t PHYSICALOFFSETY = 113;
// TECHNOLOGY answers.
inline constexpr int32_t DT_RASDISPLAY = 1;
inline constexpr int32_t DT_RASPRINTER = 2;
inline constexpr int32_t DT_METAFILE = 5;
// RASTERCAPS bits.
inline constexpr int32_t RC_PALETTE = 0x0100;

// What a back end reports about its device. Physical values are in device pixels.
struct TDeviceCaps {
  int32_t Technology = DT_RASDISPLAY;
  int32_t Width = 0;   // HORZRES
  int32_t Height = 0;  // VERTRES
  int32_t PixelsPerInchX = 96;
  int32_t PixelsPerInchY = 96;
  int32_t PhysicalWidth = 0;    // 0: the same as Width
  int32_t PhysicalHeight = 0;   // 0: the same as Height
  int32_t PhysicalOffsetX = 0;
  int32_t PhysicalOffsetY = 0;
  int32_t BitsPerPixel = 32;
};

// --- TCanvas --------------------------------------------------------------------------------
// Coordinates handed to the drawing operations are logical: the map mode, window and viewport
// turn them into device pixels (LogicalToDevice). Pen widths and font heights are logical too.
// A canvas owns its pen, brush and font; their OnChange is the canvas's. Back ends override the
// primitives (the pure virtual members) and, where they must follow a state change (a recorder
// writes a record), the state setters, calling the base.
class TCanvas {
public:
  TCanvas();
  virtual ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TPen& Pen() { return FPen; }
  TBrush& Brush() { return FBrush; }
  TFont& Font() { return FFont; }
  const TPen& Pen() const { return FPen; }
  const TBrush& Brush() const { return FBrush; }
  const TFont& Font() const { return FFont; }

  // --- Lines and shapes (logical coordinates) ---
  TPoint PenPos() const { return FPenPos; }
  void SetPenPos(TPoint Value) { MoveTo(Value.X, Value.Y); }
  virtual void MoveTo(int32_t X, int32_t Y);
  // Draws from the pen position to (X, Y), the end point excluded, and moves the pen there.
  virtual void LineTo(int32_t X, int32_t Y) = 0;
  virtual void Polyline(std::span<const TPoint> Points) = 0;
  virtual void Polygon(std::span<const TPoint> Points) = 0;
  // 1 + 3n points: start, then control, control, end for each segment.
  virtual void PolyBezier(std::span<const TPoint> Points) = 0;
  // Shapes are filled with the brush and outlined with the pen; the right and bottom edges are
  // excluded as the platform's are (a 1-pixel pen draws up to Right - 1, Bottom - 1).
  virtual void Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) = 0;
  void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
  virtual void RoundRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3) = 0;
  virtual void Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) = 0;
  void Ellipse(const TRect& R) { Ellipse(R.Left, R.Top, R.Right, R.Bottom); }
  // Arcs run counter-clockwise from the ray towards (X3, Y3) to the ray towards (X4, Y4).
  virtual void Arc(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4, int32_t Y4) = 0;
  virtual void Chord(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4, int32_t Y4) = 0;
  virtual void Pie(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4, int32_t Y4) = 0;
  // Fills with the brush, no outline.
  virtual void FillRect(const TRect& R) = 0;
  // A one-unit frame in the brush colour.
  virtual void FrameRect(const TRect& R);
  // The dotted focus rectangle, drawn by inverting pixels (drawing it twice removes it).
  virtual void DrawFocusRect(const TRect& R) = 0;

  // --- Text ---
  // Text is UTF-16; the AnsiString forms convert with the code page of the font's character set.
  // Draws at (X, Y) by the text alignment; with TA_UPDATECP the current position is used and
  // advanced instead.
  void TextOut(int32_t X, int32_t Y, std::u16string_view Text);
  void TextOut(int32_t X, int32_t Y, std::string_view Text);
  // Draws the text clipped to Rect, filling Rect first when the brush is not clear.
  void TextRect(const TRect& Rect, int32_t X, int32_t Y, std::u16string_view Text);
  // The primitive every text call comes down to. Dx, when not empty, holds the advance of each
  // character (one per UTF-16 code unit; shorter arrays count as empty); otherwise the font's
  // advances plus character extra and justification are used. ETO_OPAQUE fills Rect with the
  // background colour, ETO_CLIPPED clips to Rect. Returns false on a bad argument.
  virtual bool ExtTextOut(int32_t X, int32_t Y, uint32_t Options, const TRect* Rect, std::u16string_view Text,
                          std::span<const int32_t> Dx) = 0;
  bool ExtTextOut(int32_t X, int32_t Y, uint32_t Options, const TRect* Rect, std::string_view Text,
                  std::span<const int32_t> Dx);
  // Draws formatted text in Rect by the DT_ flags and returns its height; with DT_CALCRECT only
  // measures, setting Rect's right and bottom.
  int32_t DrawText(std::u16string_view Text, TRect& Rect, uint32_t Format);

  uint32_t TextAlign() const { return FTextAlign; }
  virtual void SetTextAlign(uint32_t Value) { FTextAlign = Value; }
  int32_t BkMode() const { return FBkMode; }
  virtual void SetBkMode(int32_t Value) { FBkMode = Value; }
  TColor BkColor() const { return FBkColor; }
  virtual void SetBkColor(TColor Value) { FBkColor = Value; }
  // Extra space added after every character by text output and measuring (logical units).
  int32_t TextCharacterExtra() const { return FCharExtra; }
  virtual void SetTextCharacterExtra(int32_t Value) { FCharExtra = Value; }
  // BreakExtra spread over BreakCount break characters (spaces) of every text output until it
  // is turned off with a count of 0.
  virtual void SetTextJustification(int32_t BreakExtra, int32_t BreakCount);
  TPoint BrushOrigin() const { return FBrushOrigin; }
  virtual void SetBrushOrigin(TPoint Value) { FBrushOrigin = Value; }

  // --- Measuring (logical units, with the current font and character extra) ---
  TSize TextExtent(std::u16string_view Text) const;
  TSize TextExtent(std::string_view Text) const;
  int32_t TextWidth(std::u16string_view Text) const { return TextExtent(Text).cx; }
  int32_t TextWidth(std::string_view Text) const { return TextExtent(Text).cx; }
  int32_t TextHeight(std::u16string_view Text) const { return TextExtent(Text).cy; }
  int32_t TextHeight(std::string_view Text) const { return TextExtent(Text).cy; }
  // Fit: how many characters fit in MaxExtent (pass MaxExtent < 0 for no limit, Fit then the
  // whole count); Extents[i]: the width of the first i + 1 characters (resized to the count).
  bool GetTextExtentExPoint(std::u16string_view Text, int32_t MaxExtent, int32_t* Fit, std::vector<int32_t>* Extents,
                            TSize& Size) const;
  bool GetTextExtentExPoint(std::string_view Text, int32_t MaxExtent, int32_t* Fit, std::vector<int32_t>* Extents,
                            TSize& Size) const;
  // Placement of Text by Flags (GCP_REORDER gives the visual order with ICU's bidi algorithm,
  // the paragraph direction taken from TA_RTLREADING). Returns the width in the low 16 bits and
  // the height in the high 16 bits, 0 on failure, as the platform does.
  uint32_t GetCharacterPlacement(std::u16string_view Text, int32_t MaxExtent, uint32_t Flags,
                                 TGCPResults& Results) const;
  uint32_t GetCharacterPlacement(std::string_view Text, int32_t MaxExtent, uint32_t Flags,
                                 TGCPResults& Results) const;
  bool GetTextMetrics(TTextMetric& Metric) const;
  bool GetOutlineTextMetrics(TOutlineTextMetric& Metric) const;
  bool GetCharABCWidths(char32_t First, char32_t Last, std::vector<TABC>& Widths) const;
  uint32_t GetFontLanguageInfo() const;

  // --- Pictures ---
  // Draws Graphic at its own size with its top-left corner at (X, Y).
  void Draw(int32_t X, int32_t Y, TGraphic& Graphic);
  virtual void StretchDraw(const TRect& Rect, TGraphic& Graphic);
  // Draws the Source part of Bits stretched into Dest (logical). Bits with alpha blend over the
  // surface; without alpha they replace it.
  virtual void DrawImageBits(const TRect& Dest, const TImageBits& Bits, const TRect& Source) = 0;
  // Reads back the pixels of a device rectangle; false when the back end has no pixels (a
  // recorder). Bits come out opaque.
  virtual bool GetImageBits(const TRect& DeviceRect, TImageBits& Bits) const { return false; }
  // Copies Source's pixels (SourceRect, in Source's logical units) into Dest of this canvas.
  void CopyRect(const TRect& Dest, const TCanvas& Source, const TRect& SourceRect);

  // --- State ---
  // Pushes the whole device state (pen, brush, font, text and background settings, mapping,
  // clip); returns the new depth (1 for the first save), 0 on failure.
  virtual int32_t SaveDC();
  // Restores the state saved at depth Saved (a negative value counts back from the top: -1 is
  // the last save). False when there is no such state.
  virtual bool RestoreDC(int32_t Saved);

  // --- Clipping (arguments logical, kept in device units) ---
  // The clip box in logical units; with no clip, the device's bounds. Returns the region kind.
  int32_t GetClipBox(TRect& Rect) const;
  TRect ClipRect() const {
    TRect R;
    GetClipBox(R);
    return R;
  }
  bool HasClip() const { return FHasClip; }
  virtual int32_t IntersectClipRect(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom);
  virtual int32_t ExcludeClipRect(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom);
  // Replaces the clip with Rect (logical), or removes the clip when Rect is null; Mode combines
  // as the RGN_ codes say.
  virtual int32_t SelectClipRect(const TRect* Rect, int32_t Mode = RGN_COPY);
  // The clip as device rectangles (non-overlapping bands); empty with HasClip() means nothing
  // is drawn.
  const std::vector<TRect>& ClipRects() const { return FClip; }

  // --- Mapping ---
  int32_t MapMode() const { return FMapMode; }
  virtual void SetMapMode(int32_t Value);
  TPoint WindowOrg() const { return FWindowOrg; }
  TSize WindowExt() const { return FWindowExt; }
  TPoint ViewportOrg() const { return FViewportOrg; }
  TSize ViewportExt() const { return FViewportExt; }
  virtual void SetWindowOrg(int32_t X, int32_t Y);
  // Ignored (false) outside MM_ISOTROPIC and MM_ANISOTROPIC, and for a zero extent.
  virtual bool SetWindowExt(int32_t X, int32_t Y);
  virtual void SetViewportOrg(int32_t X, int32_t Y);
  virtual bool SetViewportExt(int32_t X, int32_t Y);
  TPoint LogicalToDevice(TPoint P) const;
  TPoint DeviceToLogical(TPoint P) const;
  TRect LogicalToDevice(const TRect& R) const;  // normalised: Left <= Right, Top <= Bottom
  TRect DeviceToLogical(const TRect& R) const;
  // Logical size to device size on each axis (absolute values, rounded).
  int32_t LogicalToDeviceX(int32_t Size) const;
  int32_t LogicalToDeviceY(int32_t Size) const;
  double ScaleX() const;  // device units per logical unit, signed
  double ScaleY() const;

  // Device size to logical size on one axis (absolute, rounded).
  int32_t DeviceToLogicalSize(int32_t Size, bool Horizontal) const;

  // --- Device ---
  virtual TDeviceCaps DeviceCaps() const = 0;
  int32_t GetDeviceCaps(int32_t Index) const;
  // The device's own rectangle (0, 0, width, height) in device units.
  TRect DeviceBounds() const;

  // The visual position of each logical character of Text by the bidi algorithm (ICU), with a
  // right-to-left paragraph when RightToLeft; text without right-to-left characters keeps its
  // order when the paragraph is left-to-right.
  static std::vector<uint32_t> VisualOrder(std::u16string_view Text, bool RightToLeft);

protected:
  // Called after the pen, brush or font changed (the objects' OnChange). The base does nothing.
  virtual void PenChanged() {}
  virtual void BrushChanged() {}
  virtual void FontChanged() {}
  // Called after the clip changed (select, intersect, exclude, restore).
  virtual void ClipChanged() {}
  // Called after the mapping changed.
  virtual void MappingChanged() {}

  // Character advances of Text as output uses them: Dx when given, else the font's advances
  // plus character extra and the justification in force.
  std::vector<int32_t> TextAdvances(std::u16string_view Text, std::span<const int32_t> Dx) const;
  // Text in the code page of the font's character set, as UTF-16.
  std::u16string AnsiText(std::string_view Text) const;
  // True while RestoreDC puts a saved state back (the pen, brush and font change notifications
  // then come from the restore, not from a caller).
  bool Restoring() const { return FRestoring; }
  // The reference point of text output after alignment: where the first character's baseline
  // origin lies (logical), given the total advance. With TA_UPDATECP also moves the pen.
  TPoint AlignTextOrigin(int32_t X, int32_t Y, int32_t TotalAdvance);

  int32_t FJustifyExtra = 0;
  int32_t FJustifyCount = 0;

private:
  struct TState;
  void CaptureState(TState& State) const;
  void ApplyState(const TState& State);
  void SetClip(std::vector<TRect> Rects, bool HasClip);
  void AdjustIsotropic();
  bool FRestoring = false;

  TPen FPen;
  TBrush FBrush;
  TFont FFont;
  TPoint FPenPos;
  uint32_t FTextAlign = TA_LEFT | TA_TOP;
  int32_t FBkMode = OPAQUE;
  TColor FBkColor = 0xFFFFFF;
  int32_t FCharExtra = 0;
  TPoint FBrushOrigin;
  int32_t FMapMode = MM_TEXT;
  TPoint FWindowOrg;
  TSize FWindowExt{1, 1};
  TPoint FViewportOrg;
  TSize FViewportExt{1, 1};
  bool FHasClip = false;
  std::vector<TRect> FClip;
  std::vector<std::unique_ptr<TState>> FSaved;
};

// Mixes colours the way the platform resolves them for drawing: system colours to RGB,
// 0x00BBGGRR to 0xFFRRGGBB.
uint32_t ColorToArgb(TColor Color);
