/*
 * Fills the coloured area behind a paragraph's text and compares, merges, scores and stores its
 * settings. Painting takes two steps: the caller first widens the text rectangle through one of
 * the PrepareDraw methods, then passes the result to Draw, which does not apply the offsets
 * itself. Everything that concerns the four offsets is handed on to the nested TMVRect, while the
 * colour is handled here.
 */
#include "engine/model/Backgrounds.h"

#include "engine/model/StyleBase.h"
#include "engine/model/StyleMatching.h"
#include "platform/IniFile.h"
#include "platform/PropertyRegistry.h"
#include "platform/graphics/Canvas.h"

const TTypeInfo& TMVBackgroundRect::StaticType() {
  using T = TMVBackgroundRect;
  return mvx::DefineType<T, TPersistent>("TMVBackgroundRect", [](auto& B) {
    B.Color("Color", &T::Color, &T::SetColor, clNone);
    // Gives out the address of the member itself, so the object stays owned by the background and
    // must not be freed by the receiver.
    B.Object("BorderOffsets", [](const T& O) { return const_cast<TMVRect*>(&O.FBorderOffsets); });
  });
}

void TMVBackgroundRect::Assign(const TPersistent* Source) {
  if (const auto* B = dynamic_cast<const TMVBackgroundRect*>(Source)) {
    FColor = B->FColor;
    FBorderOffsets.Assign(&B->FBorderOffsets);
    return;
  }
  TPersistent::Assign(Source);
}

// On the early return the canvas is left untouched; otherwise its brush and pen settings are
// changed for good.
void TMVBackgroundRect::Draw(const TRect& Rect, TCanvas& Canvas, bool, TMVColorMode ColorMode) const {
  if (FColor == clNone || ColorMode == mvcmBlackAndWhite || ColorMode == mvcmBlackOnWhite)
    return;
  TColor Color = FColor;
  // Gray scale goes through both conversions, and in this order, because the gray is computed from
  // the print colour.
  if (ColorMode == mvcmPrinterColor || ColorMode == mvcmGrayScale)
    Color = SysColorToPrintColor(Color);
  if (ColorMode == mvcmGrayScale)
    Color = ColorToGray(Color);
  Canvas.Brush().SetStyle(bsSolid);
  Canvas.Brush().SetColor(Color);
  Canvas.Pen().SetStyle(psClear);
  // A rectangle of (0, 0, 10, 5) is filled as (0, 0, 11, 6), since a fill leaves out its right and
  // bottom edges.
  Canvas.FillRect(::Rect(Rect.Left, Rect.Top, Rect.Right + 1, Rect.Bottom + 1));
  Canvas.Pen().SetStyle(psSolid);
  Canvas.Brush().SetStyle(bsClear);
}

bool TMVBackgroundRect::IsEqual(const TMVBackgroundRect& V) const {
  return FColor == V.FColor && FBorderOffsets.IsEqual(V.FBorderOffsets);
}

// A property in Ignore may differ without effect; with an empty set the result is that of IsEqual.
bool TMVBackgroundRect::IsEqualExcept(const TMVBackgroundRect& V, const TMVParaInfoProperties& Ignore) const {
  if (!Ignore.Contains(mvpiBackground_Color) && FColor != V.FColor)
    return false;
  return FBorderOffsets.IsEqualExcept(V.FBorderOffsets, Ignore.Contains(mvpiBackground_BO_Left),
                                      Ignore.Contains(mvpiBackground_BO_Top), Ignore.Contains(mvpiBackground_BO_Right),
                                      Ignore.Contains(mvpiBackground_BO_Bottom));
}

// The set has the opposite sense to the one in IsEqualExcept: here the listed properties are the
// ones taken over, and the others keep their values.
void TMVBackgroundRect::AssignSelected(const TMVBackgroundRect& Source, const TMVParaInfoProperties& Props) {
  if (Props.Contains(mvpiBackground_Color))
    FColor = Source.FColor;
  FBorderOffsets.AssignSides(Source.FBorderOffsets, Props.Contains(mvpiBackground_BO_Left),
                             Props.Contains(mvpiBackground_BO_Top), Props.Contains(mvpiBackground_BO_Right),
                             Props.Contains(mvpiBackground_BO_Bottom));
}

int32_t TMVBackgroundRect::Similarity(const TMVBackgroundRect& V) const {
  return GetColorMatchWeight(FColor, V.FColor, 10000, 50000) + FBorderOffsets.Similarity(V.FBorderOffsets, 100);
}

void TMVBackgroundRect::SaveToINI(TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern) const {
  WriteIniIntIfChanged(Ini, Section, mvx::IniKey(KeyPattern, "Color"), FColor, clNone);
  // The inner pattern keeps its own placeholder for the side names, so "Back%s" leads to keys such
  // as "BackOffsetsLeft".
  FBorderOffsets.SaveToINI(Ini, Section, mvx::IniKey(KeyPattern, "Offsets%s"));
}

void TMVBackgroundRect::LoadFromINI(const TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern) {
  // The default must equal the one given in SaveToINI, because a missing key stands for it.
  FColor = Ini.ReadInteger(Section, mvx::IniKey(KeyPattern, "Color"), clNone);
  FBorderOffsets.LoadFromINI(Ini, Section, mvx::IniKey(KeyPattern, "Offsets%s"));
}
