/*
 * Holds the settings of paragraph borders and paints them as one to three nested rings of lines.
 * Both the screen and the printer entry point widen the text rectangle by the offsets and then
 * share one drawing routine, which receives widths already converted to target pixels. The border
 * owns a set of integer offsets and a set of side flags, and passes each comparison, selective
 * copy and ini call on to them with the matching side options. Defaults appear in the type
 * registration, the ini code and the field initialisers, and these have to agree.
 */
#include "engine/model/Borders.h"

#include "engine/model/StyleBase.h"
#include "engine/model/StyleMatching.h"
#include "platform/IniFile.h"
#include "platform/PropertyRegistry.h"
#include "platform/graphics/Canvas.h"

// --- TMVRect ----------------------------------------------------------------------------------
const TTypeInfo& TMVRect::StaticType() {
  // The default of 0 given for each side matches the field initialisers and the ini defaults;
  // change them together.
  return mvx::DefineType<TMVRect, TPersistent>("TMVRect", [](auto& B) {
    B.Integer("Left", &TMVRect::Left, &TMVRect::SetLeft, 0);
    B.Integer("Right", &TMVRect::Right, &TMVRect::SetRight, 0);
    B.Integer("Top", &TMVRect::Top, &TMVRect::SetTop, 0);
    B.Integer("Bottom", &TMVRect::Bottom, &TMVRect::SetBottom, 0);
  });
}

void TMVRect::Assign(const TPersistent* Source) {
  // The cast gives null both for a null source and for another class, and either case is passed to
  // the base class.
  if (const auto* R = dynamic_cast<const TMVRect*>(Source)) {
    FLeft = R->FLeft;
    FRight = R->FRight;
    FTop = R->FTop;
    FBottom = R->FBottom;
    return;
  }
  TPersistent::Assign(Source);
}

// Sides whose flag is false keep their value. The flags run left, top, right, bottom, unlike the
// left, right, top, bottom order of the fields, so take care with positional arguments.
void TMVRect::AssignSides(const TMVRect& Source, bool TakeLeft, bool TakeTop, bool TakeRight, bool TakeBottom) {
  if (TakeLeft) FLeft = Source.FLeft;
  if (TakeTop) FTop = Source.FTop;
  if (TakeRight) FRight = Source.FRight;
  if (TakeBottom) FBottom = Source.FBottom;
}

void TMVRect::SetAll(int32_t Value) { FLeft = FTop = FRight = FBottom = Value; }

void TMVRect::CopyToRect(TRect& Rect) const { Rect = ::Rect(FLeft, FTop, FRight, FBottom); }

// Takes the larger number on all four sides, which suits rectangles that hold margins rather than
// coordinates. Margins (2, 5, 3, 0) extended by (4, 1, 3, 2) become (4, 5, 3, 2).
void TMVRect::ExtendRect(TRect& Rect) const {
  Rect.Left = std::max(Rect.Left, FLeft);
  Rect.Top = std::max(Rect.Top, FTop);
  Rect.Right = std::max(Rect.Right, FRight);
  Rect.Bottom = std::max(Rect.Bottom, FBottom);
}

// Moves each side outwards by its own offset, and a negative offset moves it inwards. Offsets of
// left 2, top 3, right 4 and bottom 5 turn (10, 10, 50, 30) into (8, 7, 54, 35).
void TMVRect::InflateRect(TRect& Rect) const {
  Rect.Left -= FLeft;
  Rect.Top -= FTop;
  Rect.Right += FRight;
  Rect.Bottom += FBottom;
}

// Left and right use the horizontal scale and top and bottom the vertical one, as a device may
// have different resolutions in the two directions.
void TMVRect::InflateRectScaled(TRect& Rect, const TMVDeviceResolution& Resolution) const {
  Rect.Left -= ScreenToDeviceX(FLeft, Resolution);
  Rect.Top -= ScreenToDeviceY(FTop, Resolution);
  Rect.Right += ScreenToDeviceX(FRight, Resolution);
  Rect.Bottom += ScreenToDeviceY(FBottom, Resolution);
}

bool TMVRect::IsEqual(const TMVRect& Value) const { return IsEqualExcept(Value, false, false, false, false); }

// An ignored side counts as equal whatever its values; IsEqual is the case with no side ignored.
bool TMVRect::IsEqualExcept(const TMVRect& V, bool IgnoreLeft, bool IgnoreTop, bool IgnoreRight,
                            bool IgnoreBottom) const {
  return (IgnoreLeft || FLeft == V.FLeft) && (IgnoreTop || FTop == V.FTop) &&
         (IgnoreRight || FRight == V.FRight) && (IgnoreBottom || FBottom == V.FBottom);
}

// Weight applies to each side separately, and the four results are added up.
int32_t TMVRect::Similarity(const TMVRect& V, int32_t Weight) const {
  return GetIntMatchWeight(FLeft, V.FLeft, Weight) + GetIntMatchWeight(FTop, V.FTop, Weight) +
         GetIntMatchWeight(FRight, V.FRight, Weight) + GetIntMatchWeight(FBottom, V.FBottom, Weight);
}

void TMVRect::SaveToINI(TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern) const {
  WriteIniIntIfChanged(Ini, Section, mvx::IniKey(KeyPattern, "Left"), FLeft, 0);
  WriteIniIntIfChanged(Ini, Section, mvx::IniKey(KeyPattern, "Right"), FRight, 0);
  WriteIniIntIfChanged(Ini, Section, mvx::IniKey(KeyPattern, "Top"), FTop, 0);
  WriteIniIntIfChanged(Ini, Section, mvx::IniKey(KeyPattern, "Bottom"), FBottom, 0);
}

void TMVRect::LoadFromINI(const TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern) {
  // Each side is set, from its key or to 0, so no earlier value survives a load.
  FLeft = Ini.ReadInteger(Section, mvx::IniKey(KeyPattern, "Left"), 0);
  FRight = Ini.ReadInteger(Section, mvx::IniKey(KeyPattern, "Right"), 0);
  FTop = Ini.ReadInteger(Section, mvx::IniKey(KeyPattern, "Top"), 0);
  FBottom = Ini.ReadInteger(Section, mvx::IniKey(KeyPattern, "Bottom"), 0);
}

// --- TMVBooleanRect ---------------------------------------------------------------------------
const TTypeInfo& TMVBooleanRect::StaticType() {
  using T = TMVBooleanRect;
  // The sides default to true here, so a border that is given a style shows on all four sides
  // unless told otherwise.
  return mvx::DefineType<T, TPersistent>("TMVBooleanRect", [](auto& B) {
    B.Boolean("Left", &T::Left, &T::SetLeft, true);
    B.Boolean("Right", &T::Right, &T::SetRight, true);
    B.Boolean("Top", &T::Top, &T::SetTop, true);
    B.Boolean("Bottom", &T::Bottom, &T::SetBottom, true);
  });
}

void TMVBooleanRect::Assign(const TPersistent* Source) {
  if (const auto* R = dynamic_cast<const TMVBooleanRect*>(Source)) {
    SetValues(R->FLeft, R->FTop, R->FRight, R->FBottom);
    return;
  }
  TPersistent::Assign(Source);
}

// The arguments run left, top, right, bottom; as all four are plain flags, the compiler will not
// notice a swapped pair.
void TMVBooleanRect::SetValues(bool Left, bool Top, bool Right, bool Bottom) {
  FLeft = Left;
  FTop = Top;
  FRight = Right;
  FBottom = Bottom;
}

void TMVBooleanRect::AssignSides(const TMVBooleanRect& Source, bool TakeLeft, bool TakeTop, bool TakeRight,
                                 bool TakeBottom) {
  if (TakeLeft) FLeft = Source.FLeft;
  if (TakeTop) FTop = Source.FTop;
  if (TakeRight) FRight = Source.FRight;
  if (TakeBottom) FBottom = Source.FBottom;
}

bool TMVBooleanRect::IsEqual(const TMVBooleanRect& V) const { return IsEqualToValues(V.FLeft, V.FTop, V.FRight, V.FBottom); }

bool TMVBooleanRect::IsEqualToValues(bool Left, bool Top, bool Right, bool Bottom) const {
  return FLeft == Left && FTop == Top && FRight == Right && FBottom == Bottom;
}

// IsAll(false) is true only when all four sides are off, so it is not the negation of IsAll(true):
// with mixed flags both are false.
bool TMVBooleanRect::IsAll(bool Value) const { return IsEqualToValues(Value, Value, Value, Value); }

bool TMVBooleanRect::IsEqualExcept(const TMVBooleanRect& V, bool IgnoreLeft, bool IgnoreTop, bool IgnoreRight,
                                   bool IgnoreBottom) const {
  return (IgnoreLeft || FLeft == V.FLeft) && (IgnoreTop || FTop == V.FTop) &&
         (IgnoreRight || FRight == V.FRight) && (IgnoreBottom || FBottom == V.FBottom);
}

void TMVBooleanRect::SaveToINI(TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern) const {
  // The default is true, so it is the switched-off sides that need a key in the file.
  WriteIniBoolIfChanged(Ini, Section, mvx::IniKey(KeyPattern, "Left"), FLeft, true);
  WriteIniBoolIfChanged(Ini, Section, mvx::IniKey(KeyPattern, "Right"), FRight, true);
  WriteIniBoolIfChanged(Ini, Section, mvx::IniKey(KeyPattern, "Top"), FTop, true);
  WriteIniBoolIfChanged(Ini, Section, mvx::IniKey(KeyPattern, "Bottom"), FBottom, true);
}

void TMVBooleanRect::LoadFromINI(const TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern) {
  FLeft = ReadIniBool(Ini, Section, mvx::IniKey(KeyPattern, "Left"), true);
  FRight = ReadIniBool(Ini, Section, mvx::IniKey(KeyPattern, "Right"), true);
  FTop = ReadIniBool(Ini, Section, mvx::IniKey(KeyPattern, "Top"), true);
  FBottom = ReadIniBool(Ini, Section, mvx::IniKey(KeyPattern, "Bottom"), true);
}

// --- TMVBorder --------------------------------------------------------------------------------
const TTypeInfo& TMVBorder::StaticType() {
  using T = TMVBorder;
  return mvx::DefineType<T, TPersistent>("TMVBorder", [](auto& B) {
    B.Integer("Width", &T::Width, &T::SetWidth, 1);
    B.Integer("InternalWidth", &T::InternalWidth, &T::SetInternalWidth, 1);
    B.Color("Color", &T::Color, &T::SetColor, clWindowText);
    // The names stand in the order of TMVBorderStyle; a new style needs its name at the same
    // position.
    B.Enumeration("Style", {"mvbNone", "mvbSingle", "mvbDouble", "mvbTriple", "mvbThickInside", "mvbThickOutside"},
                  &T::Style, &T::SetStyle, mvbNone);
    // Both nested objects are given out by address and remain members of the border, so their
    // lifetime ends with it.
    B.Object("VisibleBorders", [](const T& O) { return const_cast<TMVBooleanRect*>(&O.FVisibleBorders); });
    B.Object("BorderOffsets", [](const T& O) { return const_cast<TMVRect*>(&O.FBorderOffsets); });
  });
}

void TMVBorder::Assign(const TPersistent* Source) {
  if (const auto* B = dynamic_cast<const TMVBorder*>(Source)) {
    FWidth = B->FWidth;
    FInternalWidth = B->FInternalWidth;
    FColor = B->FColor;
    FStyle = B->FStyle;
    // The nested objects are filled in place rather than replaced, so references obtained from
    // VisibleBorders() and BorderOffsets() stay valid.
    FVisibleBorders.Assign(&B->FVisibleBorders);
    FBorderOffsets.Assign(&B->FBorderOffsets);
    return;
  }
  TPersistent::Assign(Source);
}

void TMVBorder::Draw(const TRect& Rect, TCanvas& Canvas) const {
  if (FStyle == mvbNone)
    return;
  // Works on a copy, because the offsets change the rectangle while the caller's one is constant.
  TRect R = Rect;
  FBorderOffsets.InflateRect(R);
  DoDraw(R, Canvas, FWidth, FInternalWidth, 1, mvcmColor);
}

// Follows the same path as Draw, but converts the offsets, the line width, the gap and the
// one-pixel unit to device pixels first. The unit is converted too, so that the distance between
// rings grows along with the rest.
void TMVBorder::DrawScaled(const TRect& Rect, TCanvas& Canvas, const TMVDeviceResolution& Resolution,
                           TMVColorMode ColorMode) const {
  if (FStyle == mvbNone)
    return;
  TRect R = Rect;
  FBorderOffsets.InflateRectScaled(R, Resolution);
  // The vertical scale serves for every line, so that all four sides come out equally thick.
  DoDraw(R, Canvas, ScreenToDeviceY(FWidth, Resolution), ScreenToDeviceY(FInternalWidth, Resolution),
         ScreenToDeviceY(1, Resolution), ColorMode);
}

// Paints the rings from the inside out: R starts at the innermost ring and is enlarged after each
// pass. R is taken by value for that reason. W, Gap and Unit must already be in target pixels. The
// pen keeps its new colour and style afterwards; only its width is set back, to 1.
void TMVBorder::DoDraw(TRect R, TCanvas& Canvas, int32_t W, int32_t Gap, int32_t Unit, TMVColorMode ColorMode) const {
  TColor PenColor = clBlack;
  switch (ColorMode) {
    case mvcmColor: PenColor = FColor; break;
    case mvcmPrinterColor: PenColor = SysColorToPrintColor(FColor); break;
    // Gray is derived from the print colour, the same order as for the paragraph background.
    case mvcmGrayScale: PenColor = ColorToGray(SysColorToPrintColor(FColor)); break;
    case mvcmBlackAndWhite:
    case mvcmBlackOnWhite: PenColor = clBlack; break;
  }
  Canvas.Pen().SetWidth(W);
  Canvas.Pen().SetStyle(psInsideFrame);
  Canvas.Pen().SetColor(PenColor);
  // Both thick styles consist of two lines, one of them drawn at double width; single is what
  // remains.
  const int32_t Lines = FStyle == mvbTriple ? 3 : (FStyle == mvbDouble || FStyle == mvbThickInside ||
                                                   FStyle == mvbThickOutside) ? 2 : 1;
  auto Side = [&](int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
    Canvas.MoveTo(X1, Y1);
    Canvas.LineTo(X2, Y2);
    Canvas.LineTo(X1, Y1);  // back again, so that both end pixels are painted
  };
  // N counts down, so N == Lines is the innermost ring and N == 1 the outermost. That is why the
  // thick line of mvbThickInside is at N == 2 and that of mvbThickOutside at N == 1.
  for (int32_t N = Lines; N >= 1; --N) {
    const bool Thick = (N == 1 && FStyle == mvbThickOutside) || (N == 2 && FStyle == mvbThickInside);
    Canvas.Pen().SetWidth(Thick ? 2 * W : W);
    // A hidden side is skipped, yet R still grows on that side, so the neighbouring lines of the
    // outer rings reach further out there.
    if (FVisibleBorders.Top()) Side(R.Left, R.Top, R.Right, R.Top);
    if (FVisibleBorders.Right()) Side(R.Right, R.Top, R.Right, R.Bottom);
    if (FVisibleBorders.Bottom()) Side(R.Right, R.Bottom, R.Left, R.Bottom);
    if (FVisibleBorders.Left()) Side(R.Left, R.Bottom, R.Left, R.Top);
    // With a double border, W 1, Gap 1 and Unit 1, a left line at 10 is followed by one at 8,
    // which leaves pixel 9 clear between them.
    R.Left -= Gap + Unit;
    R.Top -= Gap + Unit;
    R.Right += Gap + Unit;
    R.Bottom += Gap + Unit;
    // A pen of width 2 has no middle pixel, and the correction assumes that it covers the pixel
    // before its coordinate. With Gap and Unit 1, an inner right line at 50 puts the thick one at
    // 53, covering 52 and 53, so 51 stays clear; without the extra unit the gap would close.
    if (W == 1 && FStyle == mvbThickOutside) {
      R.Right += Unit;
      R.Bottom += Unit;
    }
    // The mirror case: the thick inner line at left 10 covers 9 and 10, so the thin one goes to 7
    // instead of 8 and pixel 8 stays clear.
    if (W == 1 && FStyle == mvbThickInside) {
      R.Left -= Unit;
      R.Top -= Unit;
    }
  }
  Canvas.Pen().SetWidth(1);
}

// Compares the stored settings, not the look: two borders of style mvbNone with different colours
// are unequal.
bool TMVBorder::IsEqual(const TMVBorder& V) const {
  return FWidth == V.FWidth && FInternalWidth == V.FInternalWidth && FColor == V.FColor && FStyle == V.FStyle &&
         FVisibleBorders.IsEqual(V.FVisibleBorders) && FBorderOffsets.IsEqual(V.FBorderOffsets);
}

bool TMVBorder::IsEqualExcept(const TMVBorder& V, const TMVParaInfoProperties& Ignore) const {
  if (!Ignore.Contains(mvpiBorder_Color) && FColor != V.FColor) return false;
  if (!Ignore.Contains(mvpiBorder_Style) && FStyle != V.FStyle) return false;
  if (!Ignore.Contains(mvpiBorder_Width) && FWidth != V.FWidth) return false;
  if (!Ignore.Contains(mvpiBorder_InternalWidth) && FInternalWidth != V.FInternalWidth) return false;
  // The flags go over in the order left, top, right, bottom that IsEqualExcept of both nested
  // classes expects.
  return FBorderOffsets.IsEqualExcept(V.FBorderOffsets, Ignore.Contains(mvpiBorder_BO_Left),
                                      Ignore.Contains(mvpiBorder_BO_Top), Ignore.Contains(mvpiBorder_BO_Right),
                                      Ignore.Contains(mvpiBorder_BO_Bottom)) &&
         FVisibleBorders.IsEqualExcept(V.FVisibleBorders, Ignore.Contains(mvpiBorder_Vis_Left),
                                       Ignore.Contains(mvpiBorder_Vis_Top), Ignore.Contains(mvpiBorder_Vis_Right),
                                       Ignore.Contains(mvpiBorder_Vis_Bottom));
}

// Copies just the properties in Props, so afterwards a difference from Source can remain only in
// border properties outside the set.
void TMVBorder::AssignSelected(const TMVBorder& Source, const TMVParaInfoProperties& Props) {
  if (Props.Contains(mvpiBorder_Color)) FColor = Source.FColor;
  if (Props.Contains(mvpiBorder_Style)) FStyle = Source.FStyle;
  if (Props.Contains(mvpiBorder_Width)) FWidth = Source.FWidth;
  if (Props.Contains(mvpiBorder_InternalWidth)) FInternalWidth = Source.FInternalWidth;
  FBorderOffsets.AssignSides(Source.FBorderOffsets, Props.Contains(mvpiBorder_BO_Left),
                             Props.Contains(mvpiBorder_BO_Top), Props.Contains(mvpiBorder_BO_Right),
                             Props.Contains(mvpiBorder_BO_Bottom));
  FVisibleBorders.AssignSides(Source.FVisibleBorders, Props.Contains(mvpiBorder_Vis_Left),
                              Props.Contains(mvpiBorder_Vis_Top), Props.Contains(mvpiBorder_Vis_Right),
                              Props.Contains(mvpiBorder_Vis_Bottom));
}

// Scores how alike two borders look, side by side. A side counts as present only if its flag is on
// and the style is not mvbNone, so two borders without a style score 4 * 20000 = 80000 whatever
// their colours and widths.
int32_t TMVBorder::Similarity(const TMVBorder& V) const {
  const bool Own[4] = {FStyle != mvbNone && FVisibleBorders.Left(), FStyle != mvbNone && FVisibleBorders.Top(),
                       FStyle != mvbNone && FVisibleBorders.Right(), FStyle != mvbNone && FVisibleBorders.Bottom()};
  const bool Other[4] = {V.FStyle != mvbNone && V.FVisibleBorders.Left(),
                         V.FStyle != mvbNone && V.FVisibleBorders.Top(),
                         V.FStyle != mvbNone && V.FVisibleBorders.Right(),
                         V.FStyle != mvbNone && V.FVisibleBorders.Bottom()};
  const int32_t OwnOffsets[4] = {FBorderOffsets.Left(), FBorderOffsets.Top(), FBorderOffsets.Right(),
                                 FBorderOffsets.Bottom()};
  const int32_t OtherOffsets[4] = {V.FBorderOffsets.Left(), V.FBorderOffsets.Top(), V.FBorderOffsets.Right(),
                                   V.FBorderOffsets.Bottom()};
  int32_t Both = 0;
  for (int I = 0; I < 4; ++I)
    Both += Own[I] && Other[I];
  int32_t Score = 0;
  // Colour, width, gap and style matter only where both borders show a side, and their score is
  // multiplied by the number of such sides.
  if (Both > 0)
    Score = (GetColorMatchWeight(FColor, V.FColor, 3333, 3000) + GetIntMatchWeight(FWidth, V.FWidth, 1000) +
             GetIntMatchWeight(FInternalWidth, V.FInternalWidth, 1000) + (FStyle == V.FStyle ? 1000 : 0)) *
            Both;
  for (int I = 0; I < 4; ++I) {
    // A side missing in both adds 20000 and a side present in one alone takes 20000 away. A border
    // with just a top line against one with no lines gives 3 * 20000 - 20000 = 40000.
    if (!Own[I] && !Other[I])
      Score += 20000;
    else if (Own[I] != Other[I])
      Score -= 20000;
    else
      Score += GetIntMatchWeight(OwnOffsets[I], OtherOffsets[I], 100);
  }
  return Score;
}

// The thick styles count three widths, two for the double line and one for the thin one. With
// width 2 and gap 3 the results are 2 for single, 7 for double, 12 for triple and 9 for thick.
// Hidden sides and offsets play no part.
int32_t TMVBorder::GetTotalWidth() const {
  switch (FStyle) {
    case mvbSingle: return FWidth;
    case mvbDouble: return 2 * FWidth + FInternalWidth;
    case mvbTriple: return 3 * FWidth + 2 * FInternalWidth;
    case mvbThickInside:
    case mvbThickOutside: return 3 * FWidth + FInternalWidth;
    case mvbNone: return 0;
  }
  return 0;
}

void TMVBorder::SaveToINI(TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern) const {
  WriteIniIntIfChanged(Ini, Section, mvx::IniKey(KeyPattern, "Width"), FWidth, 1);
  // The style is stored as its number, so reordering TMVBorderStyle would change the meaning of
  // existing files.
  WriteIniIntIfChanged(Ini, Section, mvx::IniKey(KeyPattern, "Style"), int32_t(FStyle), 0);
  WriteIniIntIfChanged(Ini, Section, mvx::IniKey(KeyPattern, "Color"), FColor, clWindowText);
  WriteIniIntIfChanged(Ini, Section, mvx::IniKey(KeyPattern, "InternalWidth"), FInternalWidth, 1);
  // These patterns still hold a placeholder, which the nested objects fill with the side names;
  // the two prefixes keep their equally named sides apart.
  FBorderOffsets.SaveToINI(Ini, Section, mvx::IniKey(KeyPattern, "Offsets%s"));
  FVisibleBorders.SaveToINI(Ini, Section, mvx::IniKey(KeyPattern, "Visible%s"));
}

void TMVBorder::LoadFromINI(const TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern) {
  FWidth = Ini.ReadInteger(Section, mvx::IniKey(KeyPattern, "Width"), 1);
  const int32_t Style = Ini.ReadInteger(Section, mvx::IniKey(KeyPattern, "Style"), 0);
  // The number comes from a file and is checked before the cast: -1 or 6 gives mvbNone. The upper
  // bound relies on mvbThickOutside being the last style.
  FStyle = Style >= 0 && Style <= int32_t(mvbThickOutside) ? TMVBorderStyle(Style) : mvbNone;
  FColor = Ini.ReadInteger(Section, mvx::IniKey(KeyPattern, "Color"), clWindowText);
  FInternalWidth = Ini.ReadInteger(Section, mvx::IniKey(KeyPattern, "InternalWidth"), 1);
  FBorderOffsets.LoadFromINI(Ini, Section, mvx::IniKey(KeyPattern, "Offsets%s"));
  FVisibleBorders.LoadFromINI(Ini, Section, mvx::IniKey(KeyPattern, "Visible%s"));
}
