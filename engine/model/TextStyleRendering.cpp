/*
 * Turns text styles into canvas state and draws pieces of text with it. The steps build on each
 * other: Apply selects font, direction and spacing, ApplyColor sets the font and brush colours,
 * and DrawStyleText reads those back from the canvas. The canvas is thus the shared state: text
 * background follows the brush, and underlining follows the font's style flags. The style sheet's
 * methods wrap these steps in events whose handlers can replace the default work. Some printed
 * text is placed with explicit advances, and the rest goes through plain text output.
 */
#include "engine/model/TextStyleRendering.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/model/FontInfo.h"
#include "engine/model/MVStyle.h"
#include "engine/model/StyleHelpers.h"
#include "engine/model/TextPrimitives.h"
#include "platform/Numbers.h"
#include "platform/Unicode.h"
#include "platform/graphics/Canvas.h"

namespace {

// Item text holds UTF-16 as raw bytes, low byte first, so the bytes 41 00 give 0x0041. The casts
// to uint8_t keep a byte of 0x80 or more from being sign-extended into the other half. The
// division drops an odd trailing byte.
WideString ItemWide(const std::string& Raw) {
  WideString W(Raw.size() / 2, u'\0');
  for (size_t I = 0; I < W.size(); ++I)
    W[I] = char16_t(uint8_t(Raw[2 * I]) | (uint8_t(Raw[2 * I + 1]) << 8));
  return W;
}

// Text output takes its background from the brush, as the platform's canvas does: opaque in the
// brush colour, transparent for a clear brush.
void TextBackgroundFromBrush(TCanvas& Canvas) {
  if (Canvas.Brush().Style() == bsClear) {
    Canvas.SetBkMode(TRANSPARENT);
  } else {
    Canvas.SetBkColor(Canvas.Brush().Color());
    Canvas.SetBkMode(OPAQUE);
  }
}

void TextOutItem(TCanvas& Canvas, int32_t X, int32_t Y, const std::string& Text, bool Unicode) {
  TextBackgroundFromBrush(Canvas);
  // The temporary wide string lives until the end of the full expression, so the view stays valid
  // for the whole call.
  if (Unicode)
    Canvas.TextOut(X, Y, std::u16string_view(ItemWide(Text)));
  else
    Canvas.TextOut(X, Y, std::string_view(Text));
}

// A result of 0 means that no custom resolution applies: the caller forbids it, the style is not
// in a TFontInfos collection, or the collection's own value is 0. Callers then use the canvas
// font's resolution or set the font by its size.
int32_t PixelsPerInchFor(const TCustomMVFontInfo& Style, bool CanUseCustomPPI) {
  if (!CanUseCustomPPI)
    return 0;
  const auto* Infos = dynamic_cast<const TFontInfos*>(Style.Collection());
  return Infos ? Infos->PixelsPerInch() : 0;
}

int32_t RoundHalfEven(double Value) { return int32_t(Round(Value)); }

// Thickness and height of an underline for the canvas's current font.
void UnderlineMetrics(const TCanvas& Canvas, int32_t Top, int32_t Height, int32_t& Thickness, int32_t& Y) {
  TOutlineTextMetric Metric;
  if (Canvas.GetOutlineTextMetrics(Metric)) {
    Thickness = Metric.otmsUnderscoreSize;
    // Top plus the ascent is the baseline. The underscore position is measured upwards from there
    // and is negative below it, hence the subtraction: Top 100, ascent 15, position -2 and
    // thickness 2 give 100 + 15 + 2 + 1 = 118.
    Y = Top + Metric.otmTextMetrics.tmAscent - Metric.otmsUnderscorePosition + Thickness / 2;
  } else {
    Thickness = GetUnderlineThickness(Canvas.Font().Size());
    // Without outline metrics the line is placed from the bottom of the piece: Top 100, Height 20
    // and thickness 2 give 119.
    Y = Top + Height - Thickness / 2;
  }
}

// The visible marks of spaces (middle dot) and no-break spaces (degree sign) over a piece
// drawn at X.
void DrawSpecialCharacterMarks(TCanvas& Canvas, const std::string& Text, bool Unicode, int32_t X, int32_t Top) {
  const WideString Wide = Unicode ? ItemWide(Text) : WideString();
  const size_t N = Unicode ? Wide.size() : Text.size();
  // Both encodings are read as plain character codes, so the tests for 32 and 160 serve either
  // one. The uint8_t cast matters for 160, which a signed char would turn into a huge value.
  auto CharAt = [&](size_t K) -> uint32_t { return Unicode ? uint32_t(Wide[K]) : uint8_t(Text[K]); };
  const bool Spaces = (ShownSpecialCharacters & 1) != 0, NoBreakSpaces = (ShownSpecialCharacters & 2) != 0;
  const std::u16string_view SpaceMark = u"\u00B7", NoBreakMark = u"\u00B0";

  TGCPResults Results;
  uint32_t Placed = 0;
  if (!Unicode || WideApiAvailable)
    Placed = Unicode ? Canvas.GetCharacterPlacement(std::u16string_view(Wide), 0,
                                                    GCP_DIACRITIC | GCP_GLYPHSHAPE | GCP_REORDER, Results)
                     : Canvas.GetCharacterPlacement(std::string_view(Text), 0,
                                                    GCP_DIACRITIC | GCP_GLYPHSHAPE | GCP_REORDER, Results);
  // The placement counts only if it covers every character. With more than one character, an order
  // of all zeros cannot be a real arrangement, so it is taken as no result and the extents are
  // used instead.
  bool Usable = Placed != 0 && Results.Order.size() == N && Results.Dx.size() == N;
  if (Usable && N > 1)
    Usable = std::any_of(Results.Order.begin(), Results.Order.end(), [](uint32_t O) { return O != 0; });

  const TColor BrushColor = Canvas.Brush().Color();
  const TBrushStyle BrushStyle = Canvas.Brush().Style();
  // The marks go over text that is already drawn, so they need a transparent background; an opaque
  // one would paint over the glyphs beneath.
  Canvas.Brush().SetStyle(bsClear);
  Canvas.SetBkMode(TRANSPARENT);
  if (Usable) {
    // Order gives each logical character its visual position, and Reverse inverts that so the loop
    // can walk the positions from left to right. An Order of 1, 2, 0 gives a Reverse of 2, 0, 1. A
    // position that no character maps to stays -1: it gets no mark, but its advance still moves X.
    std::vector<int32_t> Reverse(N, -1);
    for (size_t K = 0; K < N; ++K)
      if (Results.Order[K] < N)
        Reverse[Results.Order[K]] = int32_t(K);
    int32_t SpaceOffset = INT32_MIN, NoBreakOffset = INT32_MIN;  // measured once, on first need
    auto Offset = [&](int32_t& Cached, char16_t Marked, std::u16string_view Mark) {
      // Centres the mark in the character's own width: a space 8 wide and a dot 4 wide give an
      // offset of 2. A mark wider than the space gives a negative offset and sticks out on both
      // sides.
      if (Cached == INT32_MIN)
        Cached = RoundHalfEven((Canvas.TextWidth(std::u16string_view(&Marked, 1)) - Canvas.TextWidth(Mark)) / 2.0);
      return Cached;
    };
    for (size_t J = 0; J < N; ++J) {
      if (Reverse[J] >= 0) {
        const uint32_t C = CharAt(size_t(Reverse[J]));
        if (C == 32 && Spaces)
          Canvas.TextOut(X + Offset(SpaceOffset, u' ', SpaceMark), Top, SpaceMark);
        else if (C == 160 && NoBreakSpaces)
          Canvas.TextOut(X + Offset(NoBreakOffset, u'\u00A0', NoBreakMark), Top, NoBreakMark);
      }
      // The placement's advances already hold the canvas's character extra spacing.
      X += Results.Dx[J];
    }
  } else if (Spaces) {
    // No visual order to go by: every space is marked at its left edge in logical order.
    std::vector<int32_t> Extents;
    int32_t Fit = 0;
    TSize Size;
    GetTextExtentExCore(Canvas, Unicode ? static_cast<const void*>(Wide.data()) : Text.data(), int32_t(N), -1, Fit,
                        &Extents, Unicode ? mvioUnicode : 0, Size);
    // Extents are running widths, so character K starts where K - 1 ends. With extents 6, 10, 16 a
    // space at index 1 is marked at X + 6.
    for (size_t K = 0; K < N && K < Extents.size(); ++K)
      if (CharAt(K) == 32)
        Canvas.TextOut(X + (K == 0 ? 0 : Extents[K - 1]), Top, SpaceMark);
  }
  // DrawStyleText still needs this brush to fill the gap before the text. The style is restored
  // last, so it holds whatever setting the colour does to it.
  Canvas.Brush().SetColor(BrushColor);
  Canvas.Brush().SetStyle(BrushStyle);
}

}  // namespace

// --- Fonts -----------------------------------------------------------------------------------
void TCustomMVFontInfo::AssignToLogFont(const TCanvas& Canvas, bool CanUseCustomPPI, TLogFont& LogFont) const {
  // Starts from a fresh record, so nothing a caller left in it, such as a width, survives.
  LogFont = TLogFont();
  int32_t Resolution = PixelsPerInchFor(*this, CanUseCustomPPI);
  if (Resolution == 0)
    Resolution = Canvas.Font().PixelsPerInch();
  // Converts points to pixels: size 12 at 96 per inch gives 12 * 96 / 72 = 16, stored as -16. A
  // negative height asks for the character height without internal leading.
  LogFont.lfHeight = -MulDiv(FSize, Resolution, 72);
  LogFont.lfWeight = FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  LogFont.lfItalic = FStyle.Contains(fsItalic) ? 1 : 0;
  LogFont.lfUnderline = FStyle.Contains(fsUnderline) ? 1 : 0;
  LogFont.lfStrikeOut = FStyle.Contains(fsStrikeOut) ? 1 : 0;
  LogFont.lfCharSet = FCharset;
  LogFont.lfFaceName = FFontName;
}

// Measures the font now on the canvas, so the full-size font must be selected first; a font
// already reduced would be reduced again. The result is positive, or 0 for a style that is neither
// subscript nor superscript, and Apply negates it.
int32_t TCustomMVFontInfo::GetSubSuperScriptHeight(const TCanvas& Canvas) const {
  if (FSubSuperScriptType == mvsssNormal)
    return 0;
  // The face's own script size when its outline metrics give one. A face without OS/2 data
  // still reports outline metrics, but with script sizes of 0: a height of 0 would select the
  // default size, so such a face takes the rule of fonts without outline metrics, two thirds of
  // the font height.
  TOutlineTextMetric Metric;
  if (Canvas.GetOutlineTextMetrics(Metric)) {
    const int32_t Size =
        FSubSuperScriptType == mvsssSubscript ? Metric.otmptSubscriptSize.Y : Metric.otmptSuperscriptSize.Y;
    if (Size > 0)
      return Size;
  }
  // A font height of -16 gives -32 / 3.0, about -10.67, which rounds to -11 and is returned as 11.
  return std::abs(RoundHalfEven(Canvas.Font().Height() * 2 / 3.0));
}

// There are two routes. At scale 100 the canvas font's properties are set one by one. Any other
// scale needs an explicit character width, so the font is built from a TLogFont, in up to three
// rounds because each measurement needs the previous font selected.
void TCustomMVFontInfo::Apply(TCanvas& Canvas, TMVBiDiMode DefBiDiMode, bool CanUseCustomPPI,
                              const int32_t* ExtraHeight, bool IgnoreSubSuperScript) const {
  const bool SubOrSuper = !IgnoreSubSuperScript && FSubSuperScriptType != mvsssNormal;
  if (FCharScale == 100) {
    // Each property only when it differs: every change recreates the font.
    TFont& Font = Canvas.Font();
    if (!(Font.Style() == FStyle))
      Font.SetStyle(FStyle);
    const int32_t Resolution = PixelsPerInchFor(*this, CanUseCustomPPI);
    if (Resolution != 0) {
      const int32_t Height = -MulDiv(FSize, Resolution, 72);
      if (Font.Height() != Height)
        Font.SetHeight(Height);
    } else if (Font.Size() != FSize) {
      Font.SetSize(FSize);
    }
    if (!mvx::AnsiSameText(Font.Name(), FFontName))
      Font.SetName(FFontName);
    if (Font.Charset() != FCharset)
      Font.SetCharset(FCharset);
    // What a style does not set goes back to the default, so that a font left by an item drawn
    // before (a condensed style, a marker's font) does not shape this one.
    Font.SetWidth(0);
    Font.SetOrientation(0);
    Font.SetPitch(fpDefault);
    // The argument is worked out before SetHeight runs, so the script height is measured on the
    // full-size font. A given ExtraHeight replaces the measurement and, like it, is negated here,
    // so it has to be positive.
    if (SubOrSuper)
      Font.SetHeight(-(ExtraHeight ? *ExtraHeight : GetSubSuperScriptHeight(Canvas)));
  } else {
    TLogFont LogFont;
    AssignToLogFont(Canvas, CanUseCustomPPI, LogFont);
    // The full-size font has to be on the canvas before GetSubSuperScriptHeight measures it.
    Canvas.Font().SetHandle(TFontHandle::Create(LogFont));
    if (SubOrSuper) {
      LogFont.lfHeight = -(ExtraHeight ? *ExtraHeight : GetSubSuperScriptHeight(Canvas));
      Canvas.Font().SetHandle(TFontHandle::Create(LogFont));
    }
    // The average width is read once the font has its final height, script size included, but
    // still its natural width. It is then scaled: 8 at 150 percent gives 12, and 7 gives 10
    // because the integer division drops the fraction.
    TTextMetric Metric;
    const int32_t Average = Canvas.GetTextMetrics(Metric) ? Metric.tmAveCharWidth
                                                          : Canvas.TextWidth(std::u16string_view(u"x"));
    LogFont.lfWidth = Average * FCharScale / 100;
    Canvas.Font().SetHandle(TFontHandle::Create(LogFont));
  }
  ApplyBiDiMode(Canvas, DefBiDiMode);
}

void TCustomMVFontInfo::ApplyBiDiMode(TCanvas& Canvas, TMVBiDiMode DefBiDiMode) const {
  // The style's own direction wins over the caller's default. DrawStyleText resolves the mode in
  // the same way, and the two must agree, because it relies on the spacing that only the
  // unspecified mode sets here.
  const TMVBiDiMode Mode = FBiDiMode == mvbdUnspecified ? DefBiDiMode : FBiDiMode;
  switch (Mode) {
    case mvbdLeftToRight:
      Canvas.SetTextCharacterExtra(0);
      Canvas.SetTextAlign(TA_LEFT);
      break;
    case mvbdRightToLeft:
      Canvas.SetTextCharacterExtra(0);
      Canvas.SetTextAlign(TA_RTLREADING);
      break;
    case mvbdUnspecified:
      // Character spacing applies only to text without an explicit direction.
      Canvas.SetTextCharacterExtra(FCharSpacing);
      break;
  }
}

// --- Colours ---------------------------------------------------------------------------------
void TCustomMVFontInfo::ApplyColor(TCanvas& Canvas, const TMVStyle& MVStyle, TMVTextDrawStates DrawState,
                                   bool Printing, TMVColorMode ColorMode) const {
  TFont& Font = Canvas.Font();
  TBrush& Brush = Canvas.Brush();
  // The flag is added to the font that Apply left, so this has to run after Apply, which would
  // overwrite it. DrawStyleText then finds it on the font and treats it like the style's own
  // underline.
  if (DrawState.Contains(mvtsHover) && FHoverEffects.Contains(mvheUnderline)) {
    TFontStyles S = Font.Style();
    S.Include(fsUnderline);
    Font.SetStyle(S);
  }
  TColor Text = FColor, Back = FBackColor;
  // Selection outranks hover, and hover outranks the printing colours. A selection or hover text
  // colour of clNone falls back to the style's own, whereas a background of clNone is kept and
  // ends as a clear brush.
  if (DrawState.Contains(mvtsSelected)) {
    const bool Focused = DrawState.Contains(mvtsControlFocused);
    Brush.SetStyle(bsSolid);
    Back = Focused ? MVStyle.SelColor() : MVStyle.InactiveSelColor();
    Text = Focused ? MVStyle.SelTextColor() : MVStyle.InactiveSelTextColor();
    if (Text == clNone)
      Text = FColor;
  } else if (DrawState.Contains(mvtsHover)) {
    Text = MVStyle.GetHoverColor(FHoverColor);
    if (Text == clNone)
      Text = FColor;
    Back = FHoverBackColor;
  } else if (Printing) {
    switch (ColorMode) {
      case mvcmColor:
        break;
      case mvcmPrinterColor:
        Text = SysColorToPrintColor(FColor);
        Back = SysColorToPrintColor(FBackColor);
        break;
      case mvcmGrayScale:
        Text = ColorToGray(SysColorToPrintColor(FColor));
        Back = ColorToGray(SysColorToPrintColor(FBackColor));
        break;
      case mvcmBlackAndWhite: {
        // Reduces the colours to black and white by contrast. Without a background, white text
        // stays white and any other colour becomes black. With one, the darker text turns black on
        // white, and lighter or equal text turns white on black: luminance 200 over 50 gives white
        // on black.
        const TColor PrintText = SysColorToPrintColor(FColor);
        if (FBackColor == clNone) {
          Back = clNone;
          Text = PrintText == 0xFFFFFF ? TColor(0xFFFFFF) : TColor(0);
        } else if (ColorLuminance(PrintText) < ColorLuminance(SysColorToPrintColor(FBackColor))) {
          Text = 0;
          Back = 0xFFFFFF;
        } else {
          Text = 0xFFFFFF;
          Back = 0;
        }
        break;
      }
      case mvcmBlackOnWhite:
        Text = 0;
        Back = clNone;
        break;
    }
  }
  Font.SetColor(Text);
  Brush.SetColor(Back);
  // The clear style is what text output and the fills in DrawStyleText test for, so a background
  // of clNone must never be left with a solid brush.
  Brush.SetStyle(Back == clNone ? bsClear : bsSolid);
}

// --- Text ------------------------------------------------------------------------------------
bool DrawTextPositioned(const std::string& Text, TCanvas& Canvas, int32_t Left, int32_t Top, int32_t Width,
                        int32_t SpaceBefore, int32_t Extra, bool Justify, bool Unicode) {
  const uint8_t Options = Unicode ? mvioUnicode : 0;
  const int32_t N = ItemTextLength(Text, Options);
  // Returning here sends the caller to plain output. It also guarantees at least two advances,
  // which the size() - 1 below depends on.
  if (N <= 1)
    return false;
  const WideString Wide = Unicode ? ItemWide(Text) : WideString();
  std::vector<int32_t> Advances;
  int32_t Fit = 0;
  TSize Size;
  GetTextExtentExCore(Canvas, Unicode ? static_cast<const void*>(Wide.data()) : Text.data(), N, -1, Fit, &Advances,
                      Options, Size);
  Advances.resize(size_t(N), 0);
  // Turns running widths into single advances. It goes backwards so that the element subtracted is
  // still a running width: 7, 12, 20 becomes 7, 5, 8.
  for (size_t I = Advances.size() - 1; I > 0; --I)
    Advances[I] -= Advances[I - 1];
  if (Justify) {
    const int32_t TextWidth = ItemTextWidth(Text, Canvas, Options);
    if (TextWidth == Width - SpaceBefore)
      return false;
    // The difference is spread from the first character on, a share of what is left each.
    int32_t D = (Width - SpaceBefore) - TextWidth;
    int32_t Remaining = N;
    for (size_t I = 0; I < Advances.size() && D != 0 && Remaining > 0; ++I) {
      // Dividing by the characters left makes the shares add up exactly despite truncation: 5
      // pixels over 3 characters are spread as 1, 2, 2. A negative difference narrows the text in
      // the same way.
      const int32_t Step = D / Remaining;
      Advances[I] += Step;
      --Remaining;
      D -= Step;
    }
  } else {
    for (int32_t& A : Advances)
      A += Extra;
  }
  TextBackgroundFromBrush(Canvas);
  if (Unicode)
    Canvas.ExtTextOut(Left + SpaceBefore, Top, 0, nullptr, std::u16string_view(Wide), Advances);
  else
    Canvas.ExtTextOut(Left + SpaceBefore, Top, 0, nullptr, std::string_view(Text), Advances);
  return true;
}

void TCustomMVFontInfo::DrawStyleText(const std::string& Text, TCanvas& Canvas, int32_t StyleNo, int32_t SpaceBefore,
                                      int32_t Left, int32_t Top, int32_t Width, int32_t Height, TMVStyle& MVStyle,
                                      TMVTextDrawStates DrawState, bool Printing, bool PreviewCorrection,
                                      TMVColorMode ColorMode, TMVBiDiMode DefBiDiMode) const {
  const bool Unicode = IsUnicodeText();
  TFont& Font = Canvas.Font();
  // A selected piece ignores both underline colours. On hover the hover colour comes first; if
  // that is clNone, the plain underline colour follows, and then the font colour that ApplyColor
  // set.
  TColor LineColor;
  if (DrawState.Contains(mvtsSelected))
    LineColor = Font.Color();
  else if (DrawState.Contains(mvtsHover) && FHoverUnderlineColor != clNone)
    LineColor = FHoverUnderlineColor;
  else
    LineColor = FUnderlineColor != clNone ? FUnderlineColor : Font.Color();
  // A special or coloured underline is drawn by hand, so the font's own is taken off.
  const bool ManualUnderline =
      Font.Style().Contains(fsUnderline) && (FUnderlineType != mvutNormal || LineColor != Font.Color());
  if (ManualUnderline) {
    TFontStyles S = Font.Style();
    S.Exclude(fsUnderline);
    Font.SetStyle(S);
  }
  const TMVBiDiMode Mode = FBiDiMode == mvbdUnspecified ? DefBiDiMode : FBiDiMode;

  bool Drawn = false;
  if (Printing && Mode == mvbdUnspecified) {
    // Explicit positions: the background is one rectangle, not one per character.
    if (Canvas.Brush().Style() != bsClear) {
      Canvas.Pen().SetStyle(psClear);
      Canvas.FillRect(TRect{Left, Top, Left + Width, Top + Height});
      // The rectangle already covers the whole piece, gap included. With the brush clear, the text
      // output below becomes transparent and does not paint a background again.
      Canvas.Brush().SetStyle(bsClear);
    }
    const int32_t Extra = Canvas.TextCharacterExtra();
    // Spacing is zeroed during positioned output, since it would otherwise count both in the
    // measured widths and on top of the advances. Preview correction fits the text to Width; the
    // other branch passes the spacing in as Extra. It is restored straight away because plain
    // output, for instance of a single character, still needs it.
    if (PreviewCorrection) {
      Canvas.SetTextCharacterExtra(0);
      Drawn = DrawTextPositioned(Text, Canvas, Left, Top, Width, SpaceBefore, 0, true, Unicode);
      Canvas.SetTextCharacterExtra(Extra);
    } else if (Extra != 0) {
      Canvas.SetTextCharacterExtra(0);
      Drawn = DrawTextPositioned(Text, Canvas, Left, Top, Width, SpaceBefore, Extra, false, Unicode);
      Canvas.SetTextCharacterExtra(Extra);
    }
  }
  if (!Drawn) {
    TextOutItem(Canvas, Left + SpaceBefore, Top, Text, Unicode);
    if (!Printing && DrawState.Contains(mvtsSpecialCharacters) && (ShownSpecialCharacters & 3) != 0)
      DrawSpecialCharacterMarks(Canvas, Text, Unicode, Left + SpaceBefore, Top);
  }
  // This follows the text because it leaves the brush clear, and the text output above takes its
  // background from that brush.
  if (SpaceBefore != 0 && !Printing) {
    // The gap before an empty piece is not shown selected.
    if (DrawState.Contains(mvtsSelected) && Text.empty()) {
      // The colours are applied again through the style sheet and not directly through ApplyColor,
      // so an OnApplyStyleColor handler decides the gap's colour too.
      TMVTextDrawStates State = DrawState;
      State.Exclude(mvtsSelected);
      MVStyle.ApplyStyleColor(Canvas, StyleNo, State, Printing, ColorMode);
    }
    if (Canvas.Brush().Style() != bsClear)
      Canvas.FillRect(TRect{Left, Top, Left + SpaceBefore, Top + Height});
    Canvas.Brush().SetStyle(bsClear);
  }
  if (ManualUnderline || (Font.Style().Contains(fsUnderline) && SpaceBefore != 0)) {
    int32_t Thickness, Y;
    // With Left 10, SpaceBefore 5 and Width 50, a line drawn by hand runs from 10 to 60, while a
    // font underline needs only 10 to 15.
    UnderlineMetrics(Canvas, Top, Height, Thickness, Y);
    // The font underlined the text itself; only the gap before it is left.
    DrawUnderline(Canvas, FUnderlineType, LineColor, Left, ManualUnderline ? Left + Width : Left + SpaceBefore, Y,
                  Thickness);
  }
  // Gives the font its underline flag back, so a following piece drawn with the same font still
  // finds it.
  if (ManualUnderline) {
    TFontStyles S = Font.Style();
    S.Include(fsUnderline);
    Font.SetStyle(S);
  }
  if (FStyleEx.Contains(mvfsOverline)) {
    int32_t Thickness, Y;
    // Only the thickness is used here. The line is placed from the top of the piece: a thickness
    // of 4 puts it at Top - 2.
    UnderlineMetrics(Canvas, Top, Height, Thickness, Y);
    DrawStyledHorzLine(Canvas, Font.Color(), 0, 0, Left, Left + Width, Top - Thickness / 2, Thickness);
  }
}

void TCustomMVFontInfo::DrawUnderline(TCanvas& Canvas, TMVUnderlineType UnderlineType, TColor Color, int32_t Left,
                                      int32_t Right, int32_t Y, int32_t Thickness) {
  // Each thick type shares the Kind and Period of its thin counterpart and differs only in the
  // doubled thickness. The types without a pattern keep 0 for both, as the overline does.
  int32_t Kind = 0, Period = 0;
  switch (UnderlineType) {
    case mvutThick: case mvutThickDotted: case mvutThickDashed: case mvutThickLongDashed:
    case mvutThickDashDotted: case mvutThickDashDotDotted:
      Thickness *= 2;
      break;
    default:
      break;
  }
  switch (UnderlineType) {
    case mvutNormal: case mvutThick: case mvutDouble: break;
    case mvutDotted: case mvutThickDotted: Kind = 2; Period = 4; break;
    case mvutDashed: case mvutThickDashed: Kind = 3; Period = 12; break;
    case mvutLongDashed: case mvutThickLongDashed: Kind = 3; Period = 24; break;
    case mvutDashDotted: case mvutThickDashDotted: Kind = 4; Period = 14; break;
    case mvutDashDotDotted: case mvutThickDashDotDotted: Kind = 5; Period = 16; break;
  }
  if (UnderlineType == mvutDouble) {
    // The two lines lie one thickness above and below Y, each about half as thick but at least 1:
    // thickness 3 gives lines of 2 at Y - 3 and Y + 3, and thickness 1 still gives lines of 1.
    const int32_t Half = std::max(1, RoundHalfEven(Thickness / 2.0));
    DrawStyledHorzLine(Canvas, Color, 0, 0, Left, Right, Y - Thickness, Half);
    DrawStyledHorzLine(Canvas, Color, 0, 0, Left, Right, Y + Thickness, Half);
    return;
  }
  DrawStyledHorzLine(Canvas, Color, Kind, Period, Left, Right, Y, Thickness);
}

// --- The style sheet's hooks -----------------------------------------------------------------
void TMVStyle::ApplyStyle(TCanvas& Canvas, int32_t StyleNo, TMVBiDiMode DefBiDiMode, bool CanUseCustomPPI,
                          const int32_t* ExtraHeight, bool IgnoreSubSuperScript) {
  // DoDefault starts as true, so without a handler the style does the work. A handler that clears
  // it takes over completely and must then set up font, direction and spacing itself.
  bool DoDefault = true;
  if (OnApplyStyle)
    OnApplyStyle(*this, Canvas, StyleNo, DoDefault);
  if (DoDefault)
    TextStyles().Items(StyleNo)->Apply(Canvas, DefBiDiMode, CanUseCustomPPI, ExtraHeight, IgnoreSubSuperScript);
}

void TMVStyle::ApplyStyleColor(TCanvas& Canvas, int32_t StyleNo, TMVTextDrawStates DrawState, bool Printing,
                               TMVColorMode ColorMode) {
  bool DoDefault = true;
  if (OnApplyStyleColor)
    OnApplyStyleColor(*this, Canvas, StyleNo, DrawState, DoDefault);
  if (DoDefault)
    TextStyles().Items(StyleNo)->ApplyColor(Canvas, *this, DrawState, Printing, ColorMode);
}

void TMVStyle::DrawStyleText(const std::string& Text, TCanvas& Canvas, int32_t ItemNo, int32_t OffsetInItem,
                             int32_t StyleNo, void* MVData, int32_t SpaceBefore, int32_t Left, int32_t Top,
                             int32_t Width, int32_t Height, TMVTextDrawStates DrawState, bool Printing,
                             bool PreviewCorrection, TMVColorMode ColorMode, TMVBiDiMode DefBiDiMode) {
  bool DoDefault = true;
  if (OnDrawStyleText) {
    // These are set before the event because its parameters do not carry the item, its data or the
    // offset. They are not reset afterwards, and without a handler they are not touched.
    CurrentItemNo = ItemNo;
    CurrentMVData = MVData;
    CurrentOffsetInItem = OffsetInItem;
    OnDrawStyleText(*this, Text, Canvas, StyleNo, SpaceBefore, Left, Top, Width, Height, DrawState, DoDefault);
  }
  if (DoDefault)
    TextStyles().Items(StyleNo)->DrawStyleText(Text, Canvas, StyleNo, SpaceBefore, Left, Top, Width, Height, *this,
                                               DrawState, Printing, PreviewCorrection, ColorMode, DefBiDiMode);
}

void TMVStyle::DrawTextBack(TCanvas& Canvas, int32_t ItemNo, int32_t StyleNo, void* MVData, int32_t Left, int32_t Top,
                            int32_t Width, int32_t Height, TMVTextDrawStates DrawState) {
  // There is no default drawing here: without a handler nothing happens, and the value left in
  // DoDefault is not read.
  if (!OnDrawTextBack)
    return;
  CurrentItemNo = ItemNo;
  CurrentMVData = MVData;
  bool DoDefault = true;
  OnDrawTextBack(*this, Canvas, StyleNo, Left, Top, Width, Height, DrawState, DoDefault);
}

bool TMVStyle::IsStyleHoverSensitive(int32_t StyleNo) {
  const TFontInfo* Style = TextStyles().Items(StyleNo);
  // Mirrors what hovering can change in ApplyColor and DrawStyleText: text colour, background,
  // underline colour and effects. The background is compared with the normal one and not with
  // clNone, since ApplyColor uses the hover background even when it is clNone.
  bool Sensitive = GetHoverColor(Style->HoverColor()) != clNone || Style->HoverBackColor() != Style->BackColor() ||
                   Style->HoverUnderlineColor() != clNone || !Style->HoverEffects().Empty();
  // The handler receives the computed answer and has the last word on it.
  if (OnStyleHoverSensitive)
    OnStyleHoverSensitive(*this, StyleNo, Sensitive);
  return Sensitive;
}

void TMVStyle::DrawPageBreak(TCanvas& Canvas, int32_t Y, int32_t XShift, TMVPageBreakType PageBreakType,
                             void* Control, void* MVData, int32_t ItemNo, int32_t LeftMargin) {
  bool DoDefault = true;
  if (OnDrawPageBreak) {
    CurrentMVData = MVData;
    CurrentItemNo = ItemNo;
    OnDrawPageBreak(*this, Canvas, Y, XShift, PageBreakType, Control, DoDefault);
  }
  if (DoDefault) {
    // With LeftMargin 20 and XShift 5 the edge is at 15: the line runs from -5 to 7, and the
    // triangle joins (7, Y), (15, Y + 8) and (7, Y + 8).
    const int32_t Edge = LeftMargin - XShift;
    Canvas.Pen().SetStyle(psSolid);
    Canvas.Pen().SetWidth(1);
    Canvas.Pen().SetColor(PageBreakType == mvpbPageBreak ? FPageBreakColor : FSoftPageBreakColor);
    Canvas.Brush().SetColor(clWindow);
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.MoveTo(-XShift, Y);
    Canvas.LineTo(Edge - 8, Y);
    const TPoint Triangle[] = {{Edge - 8, Y}, {Edge, Y + 8}, {Edge - 8, Y + 8}};
    Canvas.Polygon(Triangle);
  }
  // Runs after a handler as well, so the pen is solid and the brush clear whichever way the break
  // was drawn.
  Canvas.Pen().SetStyle(psSolid);
  Canvas.Brush().SetStyle(bsClear);
}
