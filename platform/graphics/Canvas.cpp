/*
 * Holds the part of a drawing canvas that does not depend on the device: pens and brushes that
 * report their changes, text measuring and layout, coordinate mapping and clipping. Callers work
 * in logical coordinates, while the clip is kept as a list of device rectangles, so each clip call
 * maps its rectangle first. Byte text is turned into UTF-16 by the font's character set and then
 * shares the measuring code of wide text. Code that changes the mapping or the clip ends in
 * MappingChanged or ClipChanged. SaveDC and RestoreDC carry pens, text settings, mapping and clip
 * together through TState.
 */
#include "platform/graphics/Canvas.h"

#include <algorithm>
#include <cmath>

#include <unicode/ubidi.h>

#include "platform/CodePage.h"
#include "platform/Color.h"
#include "platform/graphics/DeviceResolution.h"
#include "platform/graphics/Graphic.h"

namespace {

// Value * Numerator / Denominator rounded half away from zero (0 for a zero divisor).
int32_t MulDivRound(int64_t Value, int64_t Numerator, int64_t Denominator) {
  if (Denominator == 0)
    return 0;
  const int64_t Product = Value * Numerator;
  const bool Negative = (Product < 0) != (Denominator < 0);
  const int64_t A = Product < 0 ? -Product : Product;
  const int64_t B = Denominator < 0 ? -Denominator : Denominator;
  // Adding half the divisor to the magnitudes before the truncating division rounds halves away
  // from zero on both sides: 7 * 1 / 2 gives (7 + 1) / 2 = 4, and -7 * 1 / 2 gives -4.
  const int64_t Q = (A + B / 2) / B;
  const int64_t Result = Negative ? -Q : Q;
  // Saturates, so that a coordinate too large for 32 bits lands at the limit and does not wrap to
  // the opposite side.
  return int32_t(std::clamp<int64_t>(Result, INT32_MIN, INT32_MAX));
}

// Puts the edges in ascending order. Mapped rectangles need this because a negative extent turns
// the axis round.
TRect Normalized(TRect R) {
  if (R.Left > R.Right)
    std::swap(R.Left, R.Right);
  if (R.Top > R.Bottom)
    std::swap(R.Top, R.Bottom);
  return R;
}

TRect Intersection(const TRect& A, const TRect& B) {
  TRect R{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right), std::min(A.Bottom, B.Bottom)};
  // An empty overlap comes back as the all-zero rectangle, never with inverted edges, so callers
  // need no test but IsEmpty.
  return R.IsEmpty() ? TRect{} : R;
}

// --- Regions as lists of non-overlapping rectangles -----------------------------------------
std::vector<TRect> SubtractRect(const std::vector<TRect>& Region, const TRect& Cut) {
  std::vector<TRect> Out;
  for (const TRect& R : Region) {
    // The bands above and below keep the full width of R, and the side pieces are limited to the
    // height of the cut, so the pieces never overlap. Cutting {2,3,5,6} out of {0,0,10,10} leaves
    // {0,0,10,3}, {0,6,10,10}, {0,3,2,6} and {5,3,10,6}.
    const TRect I = Intersection(R, Cut);
    if (I.IsEmpty()) {
      Out.push_back(R);
      continue;
    }
    // The parts of R above, below, left and right of the cut.
    if (R.Top < I.Top)
      Out.push_back({R.Left, R.Top, R.Right, I.Top});
    if (I.Bottom < R.Bottom)
      Out.push_back({R.Left, I.Bottom, R.Right, R.Bottom});
    if (R.Left < I.Left)
      Out.push_back({R.Left, I.Top, I.Left, I.Bottom});
    if (I.Right < R.Right)
      Out.push_back({I.Right, I.Top, R.Right, I.Bottom});
  }
  return Out;
}

// A is taken by value and serves as the working copy: every rectangle of B cuts what the earlier
// ones left. An empty B returns A unchanged.
std::vector<TRect> SubtractRegion(std::vector<TRect> A, const std::vector<TRect>& B) {
  for (const TRect& R : B)
    A = SubtractRect(A, R);
  return A;
}

// Collects the overlap of every pair. As the rectangles within A and within B do not overlap one
// another, neither do the results.
std::vector<TRect> IntersectRegion(const std::vector<TRect>& A, const std::vector<TRect>& B) {
  std::vector<TRect> Out;
  for (const TRect& X : A)
    for (const TRect& Y : B) {
      const TRect I = Intersection(X, Y);
      if (!I.IsEmpty())
        Out.push_back(I);
    }
  return Out;
}

std::vector<TRect> UnionRegion(const std::vector<TRect>& A, const std::vector<TRect>& B) {
  std::vector<TRect> Out = A;
  // A is kept whole and just the parts of B outside it are added, which keeps the list free of
  // overlaps.
  for (const TRect& R : SubtractRegion(B, A))
    Out.push_back(R);
  return Out;
}

// Judges by the number of rectangles, not by the shape they form; the region functions do not
// merge neighbours, so two that together make one larger rectangle still count as complex.
int32_t RegionKind(const std::vector<TRect>& Region) {
  return Region.empty() ? NULLREGION : Region.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Single-byte (or double-byte) text in the code page of a font character set.
// Symbol fonts take each byte as their own code (the glyph lookup finds it at U+F000 + code).
std::u16string CharsetTextToWide(uint8_t Charset, std::string_view Text) {
  // Every code page a charset names keeps the ASCII bytes as they are; measuring asks this of
  // the same texts over and over.
  if (std::all_of(Text.begin(), Text.end(), [](char C) { return uint8_t(C) < 0x80; }))
    return std::u16string(Text.begin(), Text.end());
  if (Charset == SYMBOL_CHARSET) {
    std::u16string Wide;
    // The step through uint8_t matters where char is signed: byte 0xB7 must become U+00B7 and not
    // be sign-extended to U+FFB7.
    for (char C : Text)
      Wide.push_back(char16_t(uint8_t(C)));
    return Wide;
  }
  return mvx::AnsiToWide(mvx::CodePageOfCharset(Charset), Text);
}

// The number of bytes of each character of Text, for spreading per-byte advances.
std::vector<size_t> CharsetCharByteCounts(uint8_t Charset, std::string_view Text) {
  if (Charset == SYMBOL_CHARSET)
    return std::vector<size_t>(Text.size(), 1);
  const uint32_t CodePage = mvx::CodePageOfCharset(Charset);
  std::vector<size_t> Counts;
  for (size_t I = 0; I < Text.size();) {
    // Advances by at least one byte whatever the lookup returns, so the loop ends and no count is
    // zero.
    const size_t Next = std::max(I + 1, mvx::AnsiNextCharIndex(CodePage, Text, I));
    Counts.push_back(Next - I);
    I = Next;
  }
  return Counts;
}

// A cheap test by the Hebrew, Arabic and neighbouring blocks and their presentation forms;
// BidiLayout uses it to spare plain left-to-right text the full algorithm.
bool IsRtlChar(char16_t C) {
  return (C >= 0x0590 && C <= 0x08FF) || (C >= 0xFB1D && C <= 0xFDFF) || (C >= 0xFE70 && C <= 0xFEFF);
}

}  // namespace

// --- TPen and TBrush ------------------------------------------------------------------------
void TPen::Changed() {
  // OnChange may be unset. The pens and brushes inside a TState have no handler, so filling a
  // saved state notifies nobody.
  if (OnChange)
    OnChange(*this);
}
void TPen::SetColor(TColor Value) {
  if (Value == FColor)
    return;
  FColor = Value;
  Changed();
}
void TPen::SetWidth(int32_t Value) {
  // Clamped before the comparison, so setting 0 on a pen of width 1 counts as no change and sends
  // no notification.
  Value = std::max(1, Value);
  if (Value == FWidth)
    return;
  FWidth = Value;
  Changed();
}
void TPen::SetStyle(TPenStyle Value) {
  if (Value == FStyle)
    return;
  FStyle = Value;
  Changed();
}
void TPen::SetMode(TPenMode Value) {
  if (Value == FMode)
    return;
  FMode = Value;
  Changed();
}
void TPen::Assign(const TPersistent* Source) {
  // The cast gives null both for a null Source and for an object of another class; the base class
  // deals with both.
  const TPen* Other = dynamic_cast<const TPen*>(Source);
  if (!Other) {
    TPersistent::Assign(Source);
    return;
  }
  if (*this == *Other)
    return;
  // The fields are written directly and not through the setters, so that OnChange runs once, with
  // the pen complete, and not up to four times with a half-copied one.
  FColor = Other->FColor;
  FWidth = Other->FWidth;
  FStyle = Other->FStyle;
  FMode = Other->FMode;
  Changed();
}

void TBrush::Changed() {
  if (OnChange)
    OnChange(*this);
}
void TBrush::SetColor(TColor Value) {
  // Giving a clear brush a colour makes it solid, even when the colour is the one it already has;
  // hence the style is part of this test.
  if (Value == FColor && FStyle != bsClear)
    return;
  FColor = Value;
  if (FStyle == bsClear)
    FStyle = bsSolid;
  Changed();
}
void TBrush::SetStyle(TBrushStyle Value) {
  if (Value == FStyle)
    return;
  FStyle = Value;
  Changed();
}
void TBrush::Assign(const TPersistent* Source) {
  const TBrush* Other = dynamic_cast<const TBrush*>(Source);
  if (!Other) {
    TPersistent::Assign(Source);
    return;
  }
  if (*this == *Other)
    return;
  // Copied past SetColor on purpose of the result: that setter would turn a clear brush into a
  // solid one, while here the style must arrive as it is in the source.
  FColor = Other->FColor;
  FStyle = Other->FStyle;
  Changed();
}

uint32_t ColorToArgb(TColor Color) {
  const uint32_t Rgb = uint32_t(ColorToRGB(Color)) & 0xFFFFFF;
  // TColor has red in the lowest byte and ARGB has it in the third, so red and blue change places
  // and alpha is set to opaque: 0x112233 becomes 0xFF332211.
  return 0xFF000000u | (Rgb & 0xFF) << 16 | (Rgb & 0xFF00) | (Rgb >> 16 & 0xFF);
}

// --- TCanvas --------------------------------------------------------------------------------
struct TCanvas::TState {
  // CaptureState and ApplyState copy these members one by one; a member added here has to be added
  // to both, or RestoreDC will not bring it back.
  TPen Pen;
  TBrush Brush;
  TFont Font;
  TPoint PenPos;
  uint32_t TextAlign = 0;
  int32_t BkMode = OPAQUE;
  TColor BkColor = 0;
  int32_t CharExtra = 0;
  // The total extra for a line, not the share of one space; JustifyCount is the number of spaces
  // it is divided among, and 0 switches justification off.
  int32_t JustifyExtra = 0;
  int32_t JustifyCount = 0;
  TPoint BrushOrigin;
  int32_t MapMode = MM_TEXT;
  TPoint WindowOrg;
  TSize WindowExt;
  TPoint ViewportOrg;
  TSize ViewportExt;
  // False means unclipped. True with an empty Clip is the opposite: nothing is visible. The
  // rectangles are in device coordinates.
  bool HasClip = false;
  std::vector<TRect> Clip;
};

TCanvas::TCanvas() {
  // The handlers capture this, so they are tied to this one object and would point at the wrong
  // canvas if copied to another.
  FPen.OnChange = [this](TPen&) { PenChanged(); };
  // A solid brush sets the background to its colour and makes it opaque; any other style makes
  // the background transparent, as the platform's canvas does whenever it selects its brush.
  FBrush.OnChange = [this](TBrush& Brush) {
    if (Brush.Style() == bsSolid) {
      SetBkColor(Brush.Color());
      SetBkMode(OPAQUE);
    } else {
      SetBkMode(TRANSPARENT);
    }
    // Called last, so that whatever reacts to the brush already finds the matching background
    // colour and mode.
    BrushChanged();
  };
  FFont.OnChange = [this](TFont&) { FontChanged(); };
}

TCanvas::~TCanvas() = default;

void TCanvas::MoveTo(int32_t X, int32_t Y) { FPenPos = TPoint{X, Y}; }

void TCanvas::FrameRect(const TRect& R) {
  const TRect N = Normalized(R);
  if (N.IsEmpty())
    return;
  // The frame is one device pixel thick, expressed in logical units: with 1440 units to the inch
  // on a 96 dpi device that is 15. Where a pixel is less than half a unit the size rounds to 0,
  // and the lower limit of 1 keeps the frame from vanishing.
  const int32_t W = std::max(1, DeviceToLogicalSize(1, true));
  const int32_t H = std::max(1, DeviceToLogicalSize(1, false));
  // Four filled bands make the frame. The min and max keep each band inside the rectangle when it
  // is thinner than the band itself.
  FillRect({N.Left, N.Top, N.Right, std::min(N.Bottom, N.Top + H)});
  FillRect({N.Left, std::max(N.Top, N.Bottom - H), N.Right, N.Bottom});
  FillRect({N.Left, N.Top, std::min(N.Right, N.Left + W), N.Bottom});
  FillRect({std::max(N.Left, N.Right - W), N.Top, N.Right, N.Bottom});
}

// --- Text -----------------------------------------------------------------------------------
std::u16string TCanvas::AnsiText(std::string_view Text) const { return CharsetTextToWide(FFont.Charset(), Text); }

void TCanvas::TextOut(int32_t X, int32_t Y, std::u16string_view Text) { ExtTextOut(X, Y, 0, nullptr, Text, {}); }

void TCanvas::TextOut(int32_t X, int32_t Y, std::string_view Text) { TextOut(X, Y, std::u16string_view(AnsiText(Text))); }

void TCanvas::TextRect(const TRect& Rect, int32_t X, int32_t Y, std::u16string_view Text) {
  uint32_t Options = ETO_CLIPPED;
  // Rect always clips the text; it is also filled with the background unless the brush is clear,
  // in which case what lies beneath stays visible.
  if (FBrush.Style() != bsClear)
    Options |= ETO_OPAQUE;
  ExtTextOut(X, Y, Options, &Rect, Text, {});
}

bool TCanvas::ExtTextOut(int32_t X, int32_t Y, uint32_t Options, const TRect* Rect, std::string_view Text,
                         std::span<const int32_t> Dx) {
  // Byte advances of a double-byte text belong to its bytes; the wide text has one entry per
  // character, so per-byte advances are summed over each character's bytes.
  const std::u16string Wide = AnsiText(Text);
  // Without an advance for every byte, or with one wide unit per byte, there is nothing to sum. Dx
  // is then passed on if it covers the wide text and dropped otherwise, which leaves the spacing
  // to the font.
  if (Dx.size() < Text.size() || Wide.size() == Text.size())
    return ExtTextOut(X, Y, Options, Rect, std::u16string_view(Wide), Dx.size() >= Wide.size() ? Dx : std::span<const int32_t>());
  std::vector<int32_t> WideDx;
  const std::vector<size_t> Bytes = CharsetCharByteCounts(FFont.Charset(), Text);
  size_t At = 0;
  for (size_t Count : Bytes) {
    int32_t Sum = 0;
    // For a double-byte character followed by a single-byte one, the advances {6, 6, 7} become
    // {12, 7}.
    for (size_t I = 0; I < Count && At < Dx.size(); ++I)
      Sum += Dx[At++];
    WideDx.push_back(Sum);
  }
  // The counts differ when a character converts to a number of UTF-16 units other than one. The
  // sums would then belong to the wrong units, so the font's own advances are used.
  if (WideDx.size() != Wide.size())
    return ExtTextOut(X, Y, Options, Rect, std::u16string_view(Wide), {});
  return ExtTextOut(X, Y, Options, Rect, std::u16string_view(Wide), std::span<const int32_t>(WideDx));
}

void TCanvas::SetTextJustification(int32_t BreakExtra, int32_t BreakCount) {
  // Refusing counts of zero and below keeps the division in TextAdvances valid.
  if (BreakCount <= 0) {
    FJustifyExtra = 0;
    FJustifyCount = 0;
    return;
  }
  FJustifyExtra = BreakExtra;
  FJustifyCount = BreakCount;
}

std::vector<int32_t> TCanvas::TextAdvances(std::u16string_view Text, std::span<const int32_t> Dx) const {
  // Advances given by the caller are final: neither character extra nor justification is added,
  // and entries beyond the text are ignored.
  if (!Dx.empty() && Dx.size() >= Text.size())
    return std::vector<int32_t>(Dx.begin(), Dx.begin() + ptrdiff_t(Text.size()));
  std::vector<int32_t> Advances = FFont.Handle()->Advances(Text);
  int32_t BreaksSeen = 0;
  for (size_t I = 0; I < Text.size(); ++I) {
    // The second half of a surrogate pair gets no character extra, so a character stored as two
    // units is widened once.
    const bool Low = Text[I] >= 0xDC00 && Text[I] < 0xE000 && I > 0 && Text[I - 1] >= 0xD800 && Text[I - 1] < 0xDC00;
    if (!Low)
      Advances[I] += FCharExtra;
    // An extra of 10 over 3 spaces gives 4, 3 and 3. The count of spaces starts again at each
    // call, so a line measured in pieces spreads its remainder differently from one measured
    // whole.
    if (FJustifyCount > 0 && Text[I] == u' ') {
      // The extra is spread over the break characters, the remainder going to the first ones.
      Advances[I] += FJustifyExtra / FJustifyCount + (BreaksSeen < FJustifyExtra % FJustifyCount ? 1 : 0);
      ++BreaksSeen;
    }
  }
  return Advances;
}

TPoint TCanvas::AlignTextOrigin(int32_t X, int32_t Y, int32_t TotalAdvance) {
  // With TA_UPDATECP the caller's X and Y are ignored and the text starts from the pen position.
  if (FTextAlign & TA_UPDATECP) {
    X = FPenPos.X;
    Y = FPenPos.Y;
  }
  TPoint Origin{X, Y};
  // Whatever the alignment, the result is the left end of the text. With X = 100 and an advance of
  // 30 it lies at 70 for right and 85 for centred alignment.
  switch (FTextAlign & TA_HORZMASK) {
    case TA_RIGHT:
      Origin.X = X - TotalAdvance;
      break;
    case TA_CENTER:
      Origin.X = X - TotalAdvance / 2;
      break;
    default:
      break;
  }
  TTextMetric Metric;
  FFont.Handle()->GetTextMetrics(Metric);
  // The Y returned is that of the baseline: top alignment goes down by the ascent, bottom
  // alignment up by the descent. Y = 10 with an ascent of 12 gives 22.
  switch (FTextAlign & TA_VERTMASK) {
    case TA_BASELINE:
      break;
    case TA_BOTTOM:
      Origin.Y = Y - Metric.tmDescent;
      break;
    default:
      Origin.Y = Y + Metric.tmAscent;
      break;
  }
  // This moves the pen, so the method must be called once for each text drawn; a second call would
  // start from the moved position.
  if (FTextAlign & TA_UPDATECP) {
    // The current position moves past the text on the side the alignment keeps.
    switch (FTextAlign & TA_HORZMASK) {
      case TA_RIGHT:
        FPenPos.X = X - TotalAdvance;
        break;
      case TA_CENTER:
        break;
      default:
        FPenPos.X = X + TotalAdvance;
        break;
    }
  }
  return Origin;
}

// Visual position and embedding level of every character (ICU's bidi algorithm).
static void BidiLayout(std::u16string_view Text, bool RightToLeft, std::vector<uint32_t>& Order,
                       std::vector<uint8_t>& Levels) {
  // The identity order and the paragraph's base level are filled in first. They are the result for
  // plain text and also whenever ICU fails, so callers always get two lists as long as the text.
  Order.resize(Text.size());
  Levels.assign(Text.size(), RightToLeft ? 1 : 0);
  for (size_t I = 0; I < Text.size(); ++I)
    Order[I] = uint32_t(I);
  if (Text.empty())
    return;
  const bool AnyRtl = std::any_of(Text.begin(), Text.end(), IsRtlChar);
  if (!AnyRtl && !RightToLeft) {
    return;
  }
  UErrorCode Status = U_ZERO_ERROR;
  UBiDi* Bidi = ubidi_openSized(int32_t(Text.size()), 0, &Status);
  if (U_FAILURE(Status))
    return;
  ubidi_setPara(Bidi, reinterpret_cast<const UChar*>(Text.data()), int32_t(Text.size()),
                RightToLeft ? UBIDI_RTL : UBIDI_LTR, nullptr, &Status);
  if (U_SUCCESS(Status)) {
    // The logical map is indexed by the character's place in the text and holds its place on
    // screen. For two Latin letters followed by two Hebrew ones in a left-to-right paragraph it is
    // {0, 1, 3, 2}.
    std::vector<int32_t> Map(Text.size());
    ubidi_getLogicalMap(Bidi, Map.data(), &Status);
    const UBiDiLevel* Resolved = U_SUCCESS(Status) ? ubidi_getLevels(Bidi, &Status) : nullptr;
    if (U_SUCCESS(Status) && Resolved)
      for (size_t I = 0; I < Text.size(); ++I) {
        // ICU marks a character without a visual place by a negative entry; it keeps its own index
        // so that Order stays usable as an array index.
        Order[I] = Map[I] < 0 ? uint32_t(I) : uint32_t(Map[I]);
        Levels[I] = Resolved[I];
      }
  }
  // The levels belong to this object, so they had to be copied out before it is closed. The call
  // is reached whether or not the layout succeeded.
  ubidi_close(Bidi);
}

std::vector<uint32_t> TCanvas::VisualOrder(std::u16string_view Text, bool RightToLeft) {
  std::vector<uint32_t> Order;
  std::vector<uint8_t> Levels;
  BidiLayout(Text, RightToLeft, Order, Levels);
  return Order;
}

// Splits a DrawText text into lines: at CR, LF or CR LF unless single-line, and at word
// boundaries when word-breaking lines are wider than Width.
namespace {
// Width must be measured again whenever Text changes; alignment and DT_CALCRECT read it without
// measuring.
struct TTextLine {
  std::u16string Text;
  int32_t Width = 0;
};
}  // namespace

int32_t TCanvas::DrawText(std::u16string_view Source, TRect& Rect, uint32_t Format) {
  TTextMetric Metric;
  GetTextMetrics(Metric);
  const int32_t LineHeight = Metric.tmHeight + ((Format & DT_EXTERNALLEADING) ? Metric.tmExternalLeading : 0);
  // Prefix characters: "&x" underlines x (not drawn here), "&&" is one "&".
  std::u16string Text;
  // Works on a copy so that all later steps see the final characters: "&File" becomes "File",
  // "A&&B" becomes "A&B", and a lone "&" at the end disappears.
  for (size_t I = 0; I < Source.size(); ++I) {
    if (!(Format & DT_NOPREFIX) && Source[I] == u'&') {
      if (I + 1 < Source.size())
        Text.push_back(Source[++I]);
      continue;
    }
    if ((Format & DT_EXPANDTABS) && Source[I] == u'\t') {
      // A tab is always eight spaces here, whatever column it falls in.
      Text.append(8, u' ');
      continue;
    }
    Text.push_back(Source[I]);
  }
  const int32_t MaxWidth = Rect.Right - Rect.Left;
  std::vector<TTextLine> Lines;
  auto Measure = [this](std::u16string_view Part) { return TextExtent(Part).cx; };
  auto AddLine = [&](std::u16string_view Part) {
    // A rectangle without width gives nothing to wrap against, so the part stays on one line.
    if (!(Format & DT_WORDBREAK) || MaxWidth <= 0) {
      Lines.push_back({std::u16string(Part), Measure(Part)});
      return;
    }
    // Greedy word wrapping: a line takes words while they fit; a single word wider than the
    // rectangle stands on a line of its own.
    size_t Start = 0;
    // The test includes Start equal to the size so that an empty part still yields one empty line;
    // blank lines in the text keep their height that way.
    while (Start <= Part.size()) {
      size_t End = Start, LastFit = std::u16string_view::npos;
      while (End < Part.size()) {
        size_t WordEnd = Part.find(u' ', End);
        if (WordEnd == std::u16string_view::npos)
          WordEnd = Part.size();
        // The first word of a line is accepted whatever its width, otherwise an overlong word
        // would never be placed. With one unit per character and a width of 5, "aa bb cc" breaks
        // into "aa bb" and "cc".
        if (Measure(Part.substr(Start, WordEnd - Start)) > MaxWidth && LastFit != std::u16string_view::npos)
          break;
        LastFit = WordEnd;
        End = WordEnd + 1;
        if (WordEnd == Part.size())
          break;
      }
      // Reached without a fit just when the part is empty, since the loop above accepts the first
      // word unconditionally.
      if (LastFit == std::u16string_view::npos)
        LastFit = Part.size();
      const std::u16string_view Line = Part.substr(Start, LastFit - Start);
      Lines.push_back({std::u16string(Line), Measure(Line)});
      if (LastFit >= Part.size())
        break;
      Start = LastFit + 1;
      // The spaces at a break belong to neither line. If nothing but spaces remains, no further
      // line is added.
      while (Start < Part.size() && Part[Start] == u' ')
        ++Start;
      if (Start >= Part.size())
        break;
    }
  };
  if (Format & DT_SINGLELINE) {
    std::u16string One;
    // Line breaks are dropped and not replaced by a space, so words on either side of one join up.
    for (char16_t C : Text)
      if (C != u'\r' && C != u'\n')
        One.push_back(C);
    Lines.push_back({One, Measure(One)});
  } else {
    size_t Start = 0;
    // Runs one past the end so that the last line is added too. An empty text therefore gives one
    // empty line, and a text ending in a line break gives an empty line after it.
    for (size_t I = 0; I <= Text.size(); ++I) {
      if (I == Text.size() || Text[I] == u'\r' || Text[I] == u'\n') {
        AddLine(std::u16string_view(Text).substr(Start, I - Start));
        // Skips the LF of a CR LF pair, which would otherwise count as a second break and add a
        // blank line.
        if (I < Text.size() && Text[I] == u'\r' && I + 1 < Text.size() && Text[I + 1] == u'\n')
          ++I;
        Start = I + 1;
      }
    }
  }
  // Done before DT_CALCRECT, so the rectangle calculated is that of the shortened lines.
  if ((Format & DT_END_ELLIPSIS) && MaxWidth > 0) {
    for (TTextLine& Line : Lines) {
      if (Line.Width <= MaxWidth)
        continue;
      const std::u16string Dots = u"...";
      // Units are removed from the end until the rest fits together with the dots. If nothing
      // fits, the dots alone remain, even when they are wider than the rectangle.
      while (!Line.Text.empty() && Measure(Line.Text + Dots) > MaxWidth)
        Line.Text.pop_back();
      Line.Text += Dots;
      Line.Width = Measure(Line.Text);
    }
  }
  const int32_t Height = LineHeight * int32_t(Lines.size());
  // Only measures: Left and Top stay, Right and Bottom are moved to enclose the lines, and nothing
  // is drawn.
  if (Format & DT_CALCRECT) {
    int32_t Widest = 0;
    for (const TTextLine& Line : Lines)
      Widest = std::max(Widest, Line.Width);
    Rect.Right = Rect.Left + Widest;
    Rect.Bottom = Rect.Top + Height;
    return Height;
  }
  int32_t Y = Rect.Top;
  if (Format & DT_SINGLELINE) {
    if (Format & DT_VCENTER)
      Y = Rect.Top + (Rect.Bottom - Rect.Top - LineHeight) / 2;
    else if (Format & DT_BOTTOM)
      Y = Rect.Bottom - LineHeight;
  }
  // The positions below are left and top edges. A right-aligned or pen-updating setting of the
  // caller would shift the lines, so it is replaced for the loop and put back afterwards.
  const uint32_t SavedAlign = FTextAlign;
  SetTextAlign(TA_LEFT | TA_TOP | ((Format & DT_RTLREADING) ? TA_RTLREADING : 0));
  for (const TTextLine& Line : Lines) {
    int32_t X = Rect.Left;
    if (Format & DT_CENTER)
      X = Rect.Left + (MaxWidth - Line.Width) / 2;
    else if (Format & DT_RIGHT)
      X = Rect.Right - Line.Width;
    ExtTextOut(X, Y, (Format & DT_NOCLIP) ? 0 : ETO_CLIPPED, &Rect, Line.Text, {});
    Y += LineHeight;
  }
  SetTextAlign(SavedAlign);
  return Height;
}

// --- Measuring ------------------------------------------------------------------------------
namespace {
// The extent of a text of the first 256 characters (bytes: ASCII) summed without the lists of
// advances, when no justification is pending; false for any other text.
template <class TText>
bool LowTextExtent(const TFont& Font, TText Text, int32_t CharExtra, int32_t JustifyCount, TSize& Size) {
  // Justification adds to the spaces alone, which a plain sum cannot tell from other characters;
  // such text has to go through TextAdvances.
  if (JustifyCount > 0)
    return false;
  const std::shared_ptr<TFontHandle> Handle = Font.Handle();
  const int64_t Advance = Handle->LowTextAdvance(Text);
  if (Advance < 0)
    return false;
  TTextMetric Metric;
  Handle->GetTextMetrics(Metric);
  // Each unit is one character here, so the extra can be multiplied by the length. The result has
  // to agree with the sum of TextAdvances, because callers take whichever path applies.
  const int64_t Total = Advance + int64_t(CharExtra) * int64_t(Text.size());
  Size = TSize{int32_t(std::clamp<int64_t>(Total, INT32_MIN, INT32_MAX)), Metric.tmHeight};
  return true;
}
}  // namespace

TSize TCanvas::TextExtent(std::u16string_view Text) const {
  TSize Size;
  // The limit of -1 means no limit; the full extent is wanted.
  if (!LowTextExtent(FFont, Text, FCharExtra, FJustifyCount, Size))
    GetTextExtentExPoint(Text, -1, nullptr, nullptr, Size);
  return Size;
}

TSize TCanvas::TextExtent(std::string_view Text) const {
  TSize Size;
  if (LowTextExtent(FFont, Text, FCharExtra, FJustifyCount, Size))
    return Size;
  // The conversion is put off until the bytes have failed the quick path. The wide overload then
  // tries that path again with the converted characters.
  return TextExtent(std::u16string_view(AnsiText(Text)));
}

bool TCanvas::GetTextExtentExPoint(std::u16string_view Text, int32_t MaxExtent, int32_t* Fit,
                                   std::vector<int32_t>* Extents, TSize& Size) const {
  TTextMetric Metric;
  FFont.Handle()->GetTextMetrics(Metric);
  const std::vector<int32_t> Advances = TextAdvances(Text, {});
  int64_t Total = 0;
  int32_t Fitting = 0;
  if (Extents)
    Extents->assign(Text.size(), 0);
  for (size_t I = 0; I < Text.size(); ++I) {
    Total += Advances[I];
    if (Extents)
      (*Extents)[I] = int32_t(Total);
    if (MaxExtent < 0 || Total <= MaxExtent)
      if (Fitting == int32_t(I))
        Fitting = int32_t(I + 1);
  }
  if (Fit)
    *Fit = Fitting;
  Size = TSize{int32_t(std::clamp<int64_t>(Total, INT32_MIN, INT32_MAX)), Metric.tmHeight};
  return true;
}

bool TCanvas::GetTextExtentExPoint(std::string_view Text, int32_t MaxExtent, int32_t* Fit,
                                   std::vector<int32_t>* Extents, TSize& Size) const {
  // Per-byte results: each byte of a double-byte character reports the extent after the
  // whole character, and Fit counts bytes.
  const std::u16string Wide = AnsiText(Text);
  // One character a byte (every text of a single-byte page, and a double-byte text without
  // a double-byte character): the results for the characters are those for the bytes.
  if (Wide.size() == Text.size())
    return GetTextExtentExPoint(std::u16string_view(Wide), MaxExtent, Fit, Extents, Size);
  int32_t WideFit = 0;
  std::vector<int32_t> WideExtents;
  GetTextExtentExPoint(Wide, MaxExtent, &WideFit, &WideExtents, Size);
  const std::vector<size_t> Bytes = CharsetCharByteCounts(FFont.Charset(), Text);
  if (Bytes.size() != Wide.size()) {
    if (Fit)
      *Fit = WideFit;
    if (Extents)
      *Extents = WideExtents;
    return true;
  }
  if (Extents)
    Extents->clear();
  int32_t ByteFit = 0;
  // A double-byte character followed by a single-byte one, with wide extents {12, 18} and one
  // fitting character, gives the byte extents {12, 12, 18} and a fit of 2.
  for (size_t I = 0; I < Bytes.size(); ++I) {
    for (size_t J = 0; J < Bytes[I]; ++J)
      if (Extents)
        Extents->push_back(WideExtents[I]);
    if (int32_t(I) < WideFit)
      ByteFit += int32_t(Bytes[I]);
  }
  if (Fit)
    *Fit = ByteFit;
  return true;
}

uint32_t TCanvas::GetCharacterPlacement(std::u16string_view Text, int32_t MaxExtent, uint32_t Flags,
                                        TGCPResults& Results) const {
  TTextMetric Metric;
  FFont.Handle()->GetTextMetrics(Metric);
  std::vector<int32_t> Advances = TextAdvances(Text, {});
  size_t Count = Text.size();
  // The text is cut before it is laid out, so the limit counts characters in reading order and the
  // visual order is built from those kept.
  if ((Flags & GCP_MAXEXTENT) && MaxExtent >= 0) {
    int64_t Total = 0;
    size_t Fitting = 0;
    for (size_t I = 0; I < Count; ++I) {
      Total += Advances[I];
      if (Total > MaxExtent)
        break;
      Fitting = I + 1;
    }
    Count = Fitting;
    Advances.resize(Count);
  }
  const std::u16string_view Used = Text.substr(0, Count);
  const bool RightToLeft = (FTextAlign & TA_RTLREADING) != 0;
  std::vector<uint32_t> Order;
  std::vector<uint8_t> Levels;
  BidiLayout(Used, RightToLeft, Order, Levels);
  // Without reordering the slots follow the text, but the levels stay, so carets of right-to-left
  // characters still go to the right edge of their slot.
  if (!(Flags & GCP_REORDER))
    for (size_t I = 0; I < Count; ++I)
      Order[I] = uint32_t(I);
  Results.Order = Order;
  Results.Dx.assign(Count, 0);
  std::vector<uint32_t> Glyphs = FFont.Handle()->GlyphIndexes(Used);
  Results.Glyphs.assign(Count, 0);
  for (size_t I = 0; I < Count; ++I) {
    // Dx and Glyphs are stored by visual slot, ready for drawing from left to right, whereas Order
    // and CaretPos are indexed by the character's place in the text.
    Results.Dx[Order[I]] = Advances[I];
    Results.Glyphs[Order[I]] = uint16_t(Glyphs[I]);
  }
  // Left edge of every visual slot; a character's caret stands at its leading edge (the right
  // edge of a right-to-left character).
  std::vector<int32_t> Left(Count + 1, 0);
  for (size_t V = 0; V < Count; ++V)
    Left[V + 1] = Left[V] + Results.Dx[V];
  Results.CaretPos.assign(Count, 0);
  for (size_t I = 0; I < Count; ++I) {
    const uint32_t V = Order[I];
    // With slots 10 wide and the order {0, 1, 3, 2}, the last two characters being right-to-left,
    // Left is {0, 10, 20, 30, 40} and the carets stand at {0, 10, 40, 30}.
    Results.CaretPos[I] = (Levels[I] & 1) ? Left[V + 1] : Left[V];
  }
  Results.Class.assign(Count, 0);
  const int32_t Width = Left[Count];
  // Width goes into the low 16 bits and height into the high ones: 40 by 16 gives 0x00100028.
  // Wider results keep just their low 16 bits; the full width is the sum of Dx.
  return uint32_t(Width & 0xFFFF) | uint32_t(Metric.tmHeight & 0xFFFF) << 16;
}

uint32_t TCanvas::GetCharacterPlacement(std::string_view Text, int32_t MaxExtent, uint32_t Flags,
                                        TGCPResults& Results) const {
  return GetCharacterPlacement(std::u16string_view(AnsiText(Text)), MaxExtent, Flags, Results);
}

bool TCanvas::GetTextMetrics(TTextMetric& Metric) const {
  FFont.Handle()->GetTextMetrics(Metric);
  return true;
}

bool TCanvas::GetOutlineTextMetrics(TOutlineTextMetric& Metric) const {
  return FFont.Handle()->GetOutlineTextMetrics(Metric);
}

bool TCanvas::GetCharABCWidths(char32_t First, char32_t Last, std::vector<TABC>& Widths) const {
  Widths.clear();
  // Both ends are included, so 'A' to 'C' gives three entries. A reversed or overlong range
  // returns false with Widths already emptied.
  if (Last < First || Last - First > 0x10FFFF)
    return false;
  const std::shared_ptr<TFontHandle> Handle = FFont.Handle();
  for (char32_t C = First; C <= Last; ++C)
    Widths.push_back(Handle->CharABCWidths(C));
  return true;
}

uint32_t TCanvas::GetFontLanguageInfo() const { return FFont.Handle()->LanguageInfo(); }

// --- Pictures -------------------------------------------------------------------------------
void TCanvas::Draw(int32_t X, int32_t Y, TGraphic& Graphic) {
  if (Graphic.Empty())
    return;
  // The picture's size is taken as logical units, so the mapping in force scales it.
  StretchDraw(TRect{X, Y, X + Graphic.Width(), Y + Graphic.Height()}, Graphic);
}

void TCanvas::StretchDraw(const TRect& Rect, TGraphic& Graphic) {
  if (Graphic.Empty())
    return;
  Graphic.Draw(*this, Rect);
}

void TCanvas::CopyRect(const TRect& Dest, const TCanvas& Source, const TRect& SourceRect) {
  TImageBits Bits;
  // The source rectangle goes through the source's mapping and Dest through this canvas's, so the
  // two may differ in scale. The pixels pass through an image of their own; when nothing can be
  // read, nothing is drawn.
  if (!Source.GetImageBits(Source.LogicalToDevice(SourceRect), Bits) || Bits.Width <= 0 || Bits.Height <= 0)
    return;
  DrawImageBits(Dest, Bits, TRect{0, 0, Bits.Width, Bits.Height});
}

// --- State ----------------------------------------------------------------------------------
void TCanvas::CaptureState(TState& S) const {
  // Assign copies the values and leaves the handler behind, so the saved pen and brush stay
  // independent of the canvas.
  S.Pen.Assign(&FPen);
  S.Brush.Assign(&FBrush);
  S.Font.Assign(&FFont);
  S.PenPos = FPenPos;
  S.TextAlign = FTextAlign;
  S.BkMode = FBkMode;
  S.BkColor = FBkColor;
  S.CharExtra = FCharExtra;
  S.JustifyExtra = FJustifyExtra;
  S.JustifyCount = FJustifyCount;
  S.BrushOrigin = FBrushOrigin;
  S.MapMode = FMapMode;
  S.WindowOrg = FWindowOrg;
  S.WindowExt = FWindowExt;
  S.ViewportOrg = FViewportOrg;
  S.ViewportExt = FViewportExt;
  S.HasClip = FHasClip;
  S.Clip = FClip;
}

void TCanvas::ApplyState(const TState& S) {
  // The flag covers the assignments below, whose OnChange handlers run while the state is partly
  // old and partly new.
  FRestoring = true;
  FPen.Assign(&S.Pen);
  FBrush.Assign(&S.Brush);
  FFont.Assign(&S.Font);
  FPenPos = S.PenPos;
  FTextAlign = S.TextAlign;
  // Must follow the brush: its handler sets the background colour and mode from the brush and
  // would overwrite the saved values if these were restored first.
  FBkMode = S.BkMode;
  FBkColor = S.BkColor;
  FCharExtra = S.CharExtra;
  FJustifyExtra = S.JustifyExtra;
  FJustifyCount = S.JustifyCount;
  FBrushOrigin = S.BrushOrigin;
  FMapMode = S.MapMode;
  FWindowOrg = S.WindowOrg;
  FWindowExt = S.WindowExt;
  FViewportOrg = S.ViewportOrg;
  FViewportExt = S.ViewportExt;
  FHasClip = S.HasClip;
  FClip = S.Clip;
  FRestoring = false;
  // Reported once each, after every member is in place and the flag is cleared, so the handlers
  // see one consistent state.
  MappingChanged();
  ClipChanged();
}

int32_t TCanvas::SaveDC() {
  auto State = std::make_unique<TState>();
  CaptureState(*State);
  FSaved.push_back(std::move(State));
  // The depth after the push is the level to hand to RestoreDC; levels count from 1.
  return int32_t(FSaved.size());
}

bool TCanvas::RestoreDC(int32_t Saved) {
  const int32_t Depth = int32_t(FSaved.size());
  // Negative values count back from the latest save: at depth 3, -1 means level 3 and -3 means
  // level 1. Zero gives level 0 here and is refused below.
  const int32_t Level = Saved < 0 ? Depth + 1 + Saved : Saved;
  if (Level < 1 || Level > Depth)
    return false;
  // Applied before the list is cut, because cutting it destroys this very state. The level
  // restored and those above it are then gone and cannot be restored again.
  ApplyState(*FSaved[size_t(Level - 1)]);
  FSaved.resize(size_t(Level - 1));
  return true;
}

// --- Clipping -------------------------------------------------------------------------------
TRect TCanvas::DeviceBounds() const {
  const TDeviceCaps Caps = DeviceCaps();
  return TRect{0, 0, Caps.Width, Caps.Height};
}

int32_t TCanvas::GetClipBox(TRect& Rect) const {
  // Without a clip the whole device surface counts as the clip, converted to logical units like
  // the box below.
  if (!FHasClip) {
    Rect = DeviceToLogical(DeviceBounds());
    return SIMPLEREGION;
  }
  if (FClip.empty()) {
    Rect = TRect{};
    return NULLREGION;
  }
  // Starts from the first rectangle and not from an all-zero one, which would pull the box to the
  // origin.
  TRect Box = FClip.front();
  for (const TRect& R : FClip)
    Box = TRect{std::min(Box.Left, R.Left), std::min(Box.Top, R.Top), std::max(Box.Right, R.Right),
                std::max(Box.Bottom, R.Bottom)};
  Rect = DeviceToLogical(Box);
  return RegionKind(FClip);
}

void TCanvas::SetClip(std::vector<TRect> Rects, bool HasClip) {
  // Rects must be device rectangles that do not overlap; the region functions and RegionKind rely
  // on that.
  FClip = std::move(Rects);
  FHasClip = HasClip;
  ClipChanged();
}

int32_t TCanvas::IntersectClipRect(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
  // Mapped at once, so a later change of origin or extents leaves the clip where it is on the
  // device.
  const TRect R = LogicalToDevice(TRect{Left, Top, Right, Bottom});
  const std::vector<TRect> Current = FHasClip ? FClip : std::vector<TRect>{DeviceBounds()};
  SetClip(IntersectRegion(Current, {R}), true);
  return RegionKind(FClip);
}

int32_t TCanvas::ExcludeClipRect(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
  const TRect R = LogicalToDevice(TRect{Left, Top, Right, Bottom});
  // A hole cannot be cut from "no clip", so the whole device area stands in for it and becomes a
  // real list from here on.
  const std::vector<TRect> Current = FHasClip ? FClip : std::vector<TRect>{DeviceBounds()};
  SetClip(SubtractRect(Current, R), true);
  return RegionKind(FClip);
}

int32_t TCanvas::SelectClipRect(const TRect* Rect, int32_t Mode) {
  // No rectangle means removing the clip, which makes sense for a copy alone; the other modes need
  // something to combine with.
  if (!Rect) {
    if (Mode != RGN_COPY)
      return RGN_ERROR;
    SetClip({}, false);
    return SIMPLEREGION;
  }
  const TRect R = LogicalToDevice(*Rect);
  // An empty rectangle becomes an empty region, so copying it hides everything, whereas a null
  // pointer removes the clip.
  const std::vector<TRect> New = R.IsEmpty() ? std::vector<TRect>{} : std::vector<TRect>{R};
  const std::vector<TRect> Current = FHasClip ? FClip : std::vector<TRect>{DeviceBounds()};
  switch (Mode) {
    case RGN_COPY:
      SetClip(New, true);
      break;
    case RGN_AND:
      SetClip(IntersectRegion(Current, New), true);
      break;
    case RGN_OR:
      SetClip(UnionRegion(Current, New), true);
      break;
    case RGN_DIFF:
      SetClip(SubtractRegion(Current, New), true);
      break;
    case RGN_XOR:
      // The two differences have no point in common, so their union is exactly what lies in one
      // region and not in both.
      SetClip(UnionRegion(SubtractRegion(Current, New), SubtractRegion(New, Current)), true);
      break;
    default:
      return RGN_ERROR;
  }
  return RegionKind(FClip);
}

// --- Mapping --------------------------------------------------------------------------------
void TCanvas::SetMapMode(int32_t Value) {
  if (Value < MM_TEXT || Value > MM_ANISOTROPIC)
    return;
  const TDeviceCaps Caps = DeviceCaps();
  // Units per inch of the fixed modes; their y axis points up.
  auto Fixed = [&](int32_t UnitsPerInch) {
    // One inch is so many logical units and so many device pixels. For MM_LOENGLISH at 96 dpi, 100
    // units make 96 pixels, and y = 100 maps to -96 because of the negative extent. The origins
    // are left alone.
    FWindowExt = TSize{UnitsPerInch, UnitsPerInch};
    FViewportExt = TSize{Caps.PixelsPerInchX, -Caps.PixelsPerInchY};
  };
  switch (Value) {
    case MM_TEXT:
      FWindowExt = TSize{1, 1};
      FViewportExt = TSize{1, 1};
      break;
    case MM_LOMETRIC:
      Fixed(254);
      break;
    case MM_HIMETRIC:
      Fixed(2540);
      break;
    case MM_LOENGLISH:
      Fixed(100);
      break;
    case MM_HIENGLISH:
      Fixed(1000);
      break;
    case MM_TWIPS:
      Fixed(1440);
      break;
    case MM_ISOTROPIC:
      // Entering the isotropic mode starts from the metric scale, as the platform does.
      Fixed(254);
      break;
    default:
      break;  // anisotropic keeps the extents in force
  }
  FMapMode = Value;
  MappingChanged();
}

void TCanvas::SetWindowOrg(int32_t X, int32_t Y) {
  FWindowOrg = TPoint{X, Y};
  MappingChanged();
}

void TCanvas::SetViewportOrg(int32_t X, int32_t Y) {
  FViewportOrg = TPoint{X, Y};
  MappingChanged();
}

void TCanvas::AdjustIsotropic() {
  if (FMapMode != MM_ISOTROPIC)
    return;
  // Both axes take the smaller of the two scales, each keeping its sign.
  const double SX = std::abs(double(FViewportExt.cx) / FWindowExt.cx);
  // The divisions rely on window extents that are not zero; the setters refuse zero for that
  // reason.
  const double SY = std::abs(double(FViewportExt.cy) / FWindowExt.cy);
  // Only the viewport extent of the larger scale is reduced; the window extents stay as set. A
  // window of 100 by 100 with a viewport of 200 by -400 has scales 2 and 4, so the viewport height
  // becomes -200.
  if (SX < SY) {
    const int32_t Magnitude = int32_t(std::lround(std::abs(double(FWindowExt.cy)) * SX));
    FViewportExt.cy = FViewportExt.cy < 0 ? -Magnitude : Magnitude;
  } else if (SY < SX) {
    const int32_t Magnitude = int32_t(std::lround(std::abs(double(FWindowExt.cx)) * SY));
    FViewportExt.cx = FViewportExt.cx < 0 ? -Magnitude : Magnitude;
  }
}

bool TCanvas::SetWindowExt(int32_t X, int32_t Y) {
  // The other modes have fixed extents. Zero is refused because each extent is a divisor in one
  // direction of the mapping.
  if ((FMapMode != MM_ISOTROPIC && FMapMode != MM_ANISOTROPIC) || X == 0 || Y == 0)
    return false;
  FWindowExt = TSize{X, Y};
  // The adjustment can shrink the viewport and never enlarges it again, so in isotropic mode the
  // viewport extents are best set after the window extents.
  AdjustIsotropic();
  MappingChanged();
  return true;
}

bool TCanvas::SetViewportExt(int32_t X, int32_t Y) {
  if ((FMapMode != MM_ISOTROPIC && FMapMode != MM_ANISOTROPIC) || X == 0 || Y == 0)
    return false;
  FViewportExt = TSize{X, Y};
  AdjustIsotropic();
  MappingChanged();
  return true;
}

TPoint TCanvas::LogicalToDevice(TPoint P) const {
  // Subtract the window origin, scale, add the viewport origin: with origins 50 and 10 and extents
  // 100 to 96, x = 150 gives 100 * 96 / 100 + 10 = 106. The difference is taken in 64 bits so that
  // distant coordinates do not overflow it.
  return TPoint{MulDivRound(int64_t(P.X) - FWindowOrg.X, FViewportExt.cx, FWindowExt.cx) + FViewportOrg.X,
                MulDivRound(int64_t(P.Y) - FWindowOrg.Y, FViewportExt.cy, FWindowExt.cy) + FViewportOrg.Y};
}

TPoint TCanvas::DeviceToLogical(TPoint P) const {
  // The inverse, with the extents exchanged: 106 gives 96 * 100 / 96 + 50 = 150. Rounding can make
  // a round trip miss by some units when a pixel covers several.
  return TPoint{MulDivRound(int64_t(P.X) - FViewportOrg.X, FWindowExt.cx, FViewportExt.cx) + FWindowOrg.X,
                MulDivRound(int64_t(P.Y) - FViewportOrg.Y, FWindowExt.cy, FViewportExt.cy) + FWindowOrg.Y};
}

TRect TCanvas::LogicalToDevice(const TRect& R) const {
  const TPoint A = LogicalToDevice(TPoint{R.Left, R.Top});
  const TPoint B = LogicalToDevice(TPoint{R.Right, R.Bottom});
  // Where the y axis points up the mapped top lies below the mapped bottom: y from 0 to 100 may
  // become 0 to -96, which is turned into -96 to 0.
  return Normalized(TRect{A.X, A.Y, B.X, B.Y});
}

TRect TCanvas::DeviceToLogical(const TRect& R) const {
  const TPoint A = DeviceToLogical(TPoint{R.Left, R.Top});
  const TPoint B = DeviceToLogical(TPoint{R.Right, R.Bottom});
  return Normalized(TRect{A.X, A.Y, B.X, B.Y});
}

// The size conversions leave out the origins and the sign of the axis, so a size stays positive
// where y points up. A small size can round to 0.
int32_t TCanvas::LogicalToDeviceX(int32_t Size) const { return std::abs(MulDivRound(Size, FViewportExt.cx, FWindowExt.cx)); }
int32_t TCanvas::LogicalToDeviceY(int32_t Size) const { return std::abs(MulDivRound(Size, FViewportExt.cy, FWindowExt.cy)); }
int32_t TCanvas::DeviceToLogicalSize(int32_t Size, bool Horizontal) const {
  return Horizontal ? std::abs(MulDivRound(Size, FWindowExt.cx, FViewportExt.cx))
                    : std::abs(MulDivRound(Size, FWindowExt.cy, FViewportExt.cy));
}
// Device pixels for one logical unit. Unlike the size conversions these keep the sign, so a y axis
// pointing up gives a negative ScaleY.
double TCanvas::ScaleX() const { return double(FViewportExt.cx) / FWindowExt.cx; }
double TCanvas::ScaleY() const { return double(FViewportExt.cy) / FWindowExt.cy; }

// --- Device ---------------------------------------------------------------------------------
int32_t TCanvas::GetDeviceCaps(int32_t Index) const {
  const TDeviceCaps Caps = DeviceCaps();
  // An inch is 25.4 mm, written as 254 / 10 to stay in integers: 1920 pixels at 96 dpi give 1920 *
  // 254 / 960 = 508. An unknown resolution gives 0.
  auto Millimetres = [](int32_t Pixels, int32_t Dpi) { return Dpi > 0 ? MulDivRound(Pixels, 254, int64_t(Dpi) * 10) : 0; };
  switch (Index) {
    case TECHNOLOGY:
      return Caps.Technology;
    case HORZSIZE:
      return Millimetres(Caps.Width, Caps.PixelsPerInchX);
    case VERTSIZE:
      return Millimetres(Caps.Height, Caps.PixelsPerInchY);
    case HORZRES:
      return Caps.Width;
    case VERTRES:
      return Caps.Height;
    case BITSPIXEL:
      return Caps.BitsPerPixel;
    case PLANES:
      return 1;
    case NUMCOLORS:
      // A device of 8 bits has 256 colours; above that depth the count is reported as -1, while
      // SIZEPALETTE answers 0 because there is no palette.
      return Caps.BitsPerPixel <= 8 ? (1 << Caps.BitsPerPixel) : -1;
    case RASTERCAPS:
      return Caps.BitsPerPixel <= 8 ? RC_PALETTE : 0;
    case LOGPIXELSX:
      return Caps.PixelsPerInchX;
    case LOGPIXELSY:
      return Caps.PixelsPerInchY;
    case SIZEPALETTE:
      return Caps.BitsPerPixel <= 8 ? (1 << Caps.BitsPerPixel) : 0;
    case PHYSICALWIDTH:
      // A physical size of 0 means the device states none; the drawable width then stands for the
      // whole page.
      return Caps.PhysicalWidth ? Caps.PhysicalWidth : Caps.Width;
    case PHYSICALHEIGHT:
      return Caps.PhysicalHeight ? Caps.PhysicalHeight : Caps.Height;
    case PHYSICALOFFSETX:
      return Caps.PhysicalOffsetX;
    case PHYSICALOFFSETY:
      return Caps.PhysicalOffsetY;
    default:
      return 0;
  }
}
