// The background rectangle of a paragraph style: a colour filled behind the text rectangle,
// widened by its offsets.
#pragma once

#include <string_view>

#include "engine/model/Borders.h"

// Published: Color (clNone: no background), BorderOffsets (owned).
class TMVBackgroundRect : public TPersistent {
public:
  TMVBackgroundRect() = default;
  TMVBackgroundRect(const TMVBackgroundRect&) = delete;
  TMVBackgroundRect& operator=(const TMVBackgroundRect&) = delete;

  std::string ClassName() const override { return "TMVBackgroundRect"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();
  void Assign(const TPersistent* Source) override;

  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  TMVRect& BorderOffsets() { return FBorderOffsets; }
  const TMVRect& BorderOffsets() const { return FBorderOffsets; }
  void SetBorderOffsets(const TMVRect& Value) { FBorderOffsets.Assign(&Value); }

  void PrepareDraw(TRect& Rect) const { FBorderOffsets.InflateRect(Rect); }
  void PrepareDrawScaled(TRect& Rect, const TMVDeviceResolution& Resolution) const {
    FBorderOffsets.InflateRectScaled(Rect, Resolution);
  }
  // Fills Rect (already widened) one pixel wider and lower; nothing for clNone or the two
  // black-and-white modes.
  void Draw(const TRect& Rect, TCanvas& Canvas, bool Printing, TMVColorMode ColorMode) const;
  bool IsEqual(const TMVBackgroundRect& Value) const;
  bool IsEqualExcept(const TMVBackgroundRect& Value, const TMVParaInfoProperties& IgnoreList) const;
  void AssignSelected(const TMVBackgroundRect& Source, const TMVParaInfoProperties& Props);
  int32_t Similarity(const TMVBackgroundRect& Value) const;
  void SaveToINI(TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern) const;
  void LoadFromINI(const TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern);

private:
  TColor FColor = clNone;
  TMVRect FBorderOffsets;
};
