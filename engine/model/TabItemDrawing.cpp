// Measuring and drawing tab items: the tab takes the look of its own text style (background,
// underline, overline, strike-out), shows an arrow while special characters are shown, and
// repeats its leader across its width.
#include <algorithm>

#include "engine/model/FontInfo.h"
#include "engine/model/MVStyle.h"
#include "engine/model/StyleHelpers.h"
#include "engine/model/TextItem.h"
#include "platform/graphics/Canvas.h"

// The width is reported as 0 because a tab has no width of its own here; only the height and
// descent come from the font of its text style. If the metrics cannot be read, a
// default-constructed metric is used, so the results never come from a half-filled structure.
void TMVTabItemInfo::CalcSizeForDocWidth(TCanvas& Canvas, TMVStyle& Style, bool StyleResolution, int32_t& DrawWidth,
                                         int32_t& DrawHeight, int32_t& Descent) const {
  Style.ApplyStyle(Canvas, GetActualTextStyleNo(&Style), mvbdUnspecified, StyleResolution, nullptr, false);
  TTextMetric Metric;
  if (!Canvas.GetTextMetrics(Metric))
    Metric = TTextMetric();
  DrawWidth = 0;
  DrawHeight = Metric.tmHeight;
  Descent = Metric.tmDescent;
}

void TMVTabItemInfo::DrawInRect(TCanvas& Canvas, const TRect& Rect, TMVStyle& Style, uint32_t DrawState) const {
  TMVTextDrawStates States;
  if ((DrawState & mvdsSelected) != 0)
    States.Include(mvtsSelected);
  if ((DrawState & mvdsHover) != 0)
    States.Include(mvtsHover);
  if ((DrawState & mvdsControlFocused) != 0)
    States.Include(mvtsControlFocused);
  // Screen drawing always uses full colour; the state bits that are not text states are passed on
  // as separate flags.
  PaintTab(Canvas, Rect, Style, States, false, mvcmColor, (DrawState & mvdsSpecialChars) != 0,
           (DrawState & mvdsRightToLeft) != 0, (DrawState & mvdsStyleResolution) != 0);
}

void TMVTabItemInfo::DrawOnPrinterInRect(TCanvas& Canvas, const TRect& Rect, TMVStyle& Style, TMVColorMode ColorMode,
                                         bool StyleResolution) const {
  // Paper shows no selection, hover or arrow. The reading direction can be false because only the
  // arrow depends on it.
  PaintTab(Canvas, Rect, Style, TMVTextDrawStates(), true, ColorMode, false, false, StyleResolution);
}

void TMVTabItemInfo::PaintTab(TCanvas& Canvas, const TRect& Rect, TMVStyle& Style, TMVTextDrawStates TextStates,
                              bool Printing, TMVColorMode ColorMode, bool SpecialChars, bool RightToLeft,
                              bool StyleResolution) const {
  const int32_t StyleNo = GetActualTextStyleNo(&Style);
  const TFontInfo& S = *Style.TextStyles().Items(StyleNo);
  // Colours and font are set before anything is drawn, as the background, the lines and the arrow
  // read them back from the canvas.
  Style.ApplyStyleColor(Canvas, StyleNo, TextStates, Printing, ColorMode);
  Style.ApplyStyle(Canvas, StyleNo, mvbdUnspecified, StyleResolution, nullptr, false);
  const int32_t Left = Rect.Left, Top = Rect.Top, Width = Rect.Right - Rect.Left;

  // A style without a background leaves whatever is already behind the tab visible.
  if (Canvas.Brush().Color() != clNone && Canvas.Brush().Style() != bsClear)
    Canvas.FillRect(Rect);

  const TFontStyles FontStyle = Canvas.Font().Style();
  const bool Overline = S.StyleEx().Contains(mvfsOverline);
  if (FontStyle.Contains(fsUnderline) || FontStyle.Contains(fsStrikeOut) || Overline) {
    TOutlineTextMetric Metric;
    // Outline metrics exist only for outline fonts such as TrueType. For others the thickness is
    // estimated from the font size.
    const bool HasMetric = Canvas.GetOutlineTextMetrics(Metric);
    const int32_t Thickness =
        HasMetric ? Metric.otmsUnderscoreSize : GetUnderlineThickness(Canvas.Font().Size());
    if (FontStyle.Contains(fsUnderline)) {
      TColor LineColor;
      // A selected tab uses the selected text colour for its underline. Otherwise the hover
      // underline colour comes first, then the underline colour, then the text colour.
      if (TextStates.Contains(mvtsSelected)) {
        LineColor = Canvas.Font().Color();
      } else {
        LineColor = S.UnderlineColor() != clNone ? S.UnderlineColor() : S.Color();
        if (TextStates.Contains(mvtsHover) && S.HoverUnderlineColor() != clNone)
          LineColor = S.HoverUnderlineColor();
      }
      // The underscore position is measured upward from the baseline, so it is negative below it:
      // top 100, ascent 20, thickness 2 and position -3 give 100 + 20 + 1 + 3 = 124. Without
      // metrics the line sits at the bottom edge of the rectangle.
      const int32_t Y = HasMetric ? Top + Metric.otmTextMetrics.tmAscent + Thickness / 2 - Metric.otmsUnderscorePosition
                                  : Top + (Rect.Bottom - Rect.Top) - Thickness / 2;
      TCustomMVFontInfo::DrawUnderline(Canvas, S.UnderlineType(), LineColor, Left - 1, Left + Width + 1, Y,
                                       Thickness);
    }
    if (Overline)
      TCustomMVFontInfo::DrawUnderline(Canvas, mvutNormal, Canvas.Font().Color(), Left, Left + Width,
                                       Top - Thickness / 2, Thickness);
    // There is no substitute for the strike-out position, so without outline metrics the line is
    // omitted.
    if (FontStyle.Contains(fsStrikeOut) && HasMetric) {
      const int32_t Size = int32_t(Metric.otmsStrikeoutSize);
      const int32_t Y = Top + Metric.otmTextMetrics.tmAscent + Size / 2 - Metric.otmsStrikeoutPosition;
      Canvas.Pen().SetColor(Canvas.Font().Color());
      Canvas.Pen().SetStyle(psInsideFrame);
      Canvas.Pen().SetWidth(Size);
      Canvas.MoveTo(Left - 1, Y);
      Canvas.LineTo(Left + Width + 1, Y);
      // The pen returns to solid so that later drawing does not inherit the inside-frame style.
      Canvas.Pen().SetStyle(psSolid);
    }
  }

  if (SpecialChars && !Printing) {
    // The arrow is 5 to 10 pixels long whatever the tab's width, centred in it.
    Canvas.Pen().SetColor(Canvas.Font().Color());
    Canvas.Pen().SetStyle(psSolid);
    Canvas.Pen().SetWidth(1);
    // For a tab from 100 to 140, A is 10 and Xe is 125. The shaft covers 115 to 125, because
    // LineTo leaves out its end point, and the left-to-right head fills columns 124, 123 and 122.
    // A tab narrower than 5 pixels is overrun on both sides.
    const int32_t A = std::clamp(Width, 5, 10);
    const int32_t Xe = (Rect.Left + Rect.Right + A) / 2;
    const int32_t Yc = (Rect.Top + Rect.Bottom) / 2;
    Canvas.MoveTo(Xe, Yc);
    Canvas.LineTo(Xe - A - 1, Yc);
    // The head points along the reading direction.
    const int32_t Head = RightToLeft ? Xe - A + 1 : Xe - 1;
    const int32_t Step = RightToLeft ? 1 : -1;
    Canvas.MoveTo(Head, Yc - 1);
    Canvas.LineTo(Head, Yc + 2);
    Canvas.MoveTo(Head + Step, Yc - 2);
    Canvas.LineTo(Head + Step, Yc + 3);
    Canvas.MoveTo(Head + 2 * Step, Yc - 2);
    Canvas.LineTo(Head + 2 * Step, Yc + 3);
  }

  if (!Leader.empty()) {
    Style.ApplyStyle(Canvas, StyleNo, mvbdUnspecified, StyleResolution, nullptr, false);
    const int32_t Wl = Canvas.TextWidth(std::string_view(Leader));
    // A leader without width would keep the loop below from advancing.
    if (Wl <= 0)
      return;
    // One leader width stays free at each end of the tab.
    Canvas.Brush().SetStyle(bsClear);
    Canvas.SetBkMode(TRANSPARENT);
    // With left 0, width 50 and a leader 10 wide, copies are drawn at 10, 20 and 30. A tab
    // narrower than three leader widths shows none. The position is 64-bit so that the sums cannot
    // overflow.
    for (int64_t X = int64_t(Left) + Wl; X + Wl <= int64_t(Left) + Width - Wl; X += Wl)
      Canvas.TextOut(int32_t(X), Top, std::string_view(Leader));
  }
}
