// Paragraph borders and the small rectangle classes of paragraph styles: four integers
// (TMVRect), four side flags (TMVBooleanRect) and the border itself (TMVBorder) with its
// painting on screen and printer, comparison, similarity and ini keys.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/model/StyleHelpers.h"
#include "platform/Color.h"
#include "platform/Persistent.h"
#include "platform/Set.h"
#include "platform/Types.h"
#include "platform/graphics/DeviceResolution.h"

// Canvas and ini file are used by reference only in this header, so declaring the names is enough.
class TCanvas;
class TCustomIniFile;

// The members of the paragraph-property set; the border reads bits 15 to 26 and the
// background bits 10 to 14 of it.
enum TMVParaInfoProperty {
  // The position of a member is its number in the set, so inserting one in the middle shifts all
  // that follow.
  mvpiFirstIndent, mvpiLeftIndent, mvpiRightIndent, mvpiSpaceBefore, mvpiSpaceAfter, mvpiAlignment,
  mvpiNextParaNo, mvpiDefStyleNo, mvpiLineSpacing, mvpiLineSpacingType, mvpiBackground_Color,
  // The sides are listed as left, top, right, bottom, matching the flag order of AssignSides and
  // IsEqualExcept.
  mvpiBackground_BO_Left, mvpiBackground_BO_Top, mvpiBackground_BO_Right, mvpiBackground_BO_Bottom,
  mvpiBorder_Color, mvpiBorder_Style, mvpiBorder_Width, mvpiBorder_InternalWidth, mvpiBorder_BO_Left,
  mvpiBorder_BO_Top, mvpiBorder_BO_Right, mvpiBorder_BO_Bottom, mvpiBorder_Vis_Left, mvpiBorder_Vis_Top,
  mvpiBorder_Vis_Right, mvpiBorder_Vis_Bottom, mvpiNoWrap, mvpiReadOnly, mvpiStyleProtect,
  // mvpiCustom has the number 35, so the whole set does not fit into 32 bits.
  mvpiDoNotWantReturns, mvpiKeepLinesTogether, mvpiKeepWithNext, mvpiTabs, mvpiBiDiMode, mvpiCustom
};
using TMVParaInfoProperties = TSet<TMVParaInfoProperty>;

// Four integers. Published: Left, Right, Top, Bottom (default 0).
class TMVRect : public TPersistent {
public:
  std::string ClassName() const override { return "TMVRect"; }
  // Virtual, so a call through a TPersistent reference reports the object's real class; StaticType
  // needs no object.
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();
  void Assign(const TPersistent* Source) override;

  // The four values are independent numbers: nothing requires Left to be below Right, and negative
  // values are accepted.
  int32_t Left() const { return FLeft; }
  void SetLeft(int32_t Value) { FLeft = Value; }
  int32_t Right() const { return FRight; }
  void SetRight(int32_t Value) { FRight = Value; }
  int32_t Top() const { return FTop; }
  void SetTop(int32_t Value) { FTop = Value; }
  int32_t Bottom() const { return FBottom; }
  void SetBottom(int32_t Value) { FBottom = Value; }

  void AssignSides(const TMVRect& Source, bool TakeLeft, bool TakeTop, bool TakeRight, bool TakeBottom);
  void SetAll(int32_t Value);
  // Uses the four values directly as coordinates and overwrites Rect completely, unlike the
  // inflating methods, which adjust it.
  void CopyToRect(TRect& Rect) const;
  // Each side of Rect becomes at least this rectangle's side.
  void ExtendRect(TRect& Rect) const;
  // Expects offsets and Rect in the same pixels; for a rectangle in device pixels use
  // InflateRectScaled.
  void InflateRect(TRect& Rect) const;
  void InflateRectScaled(TRect& Rect, const TMVDeviceResolution& Resolution) const;
  bool IsEqual(const TMVRect& Value) const;
  bool IsEqualExcept(const TMVRect& Value, bool IgnoreLeft, bool IgnoreTop, bool IgnoreRight,
                     bool IgnoreBottom) const;
  int32_t Similarity(const TMVRect& Value, int32_t Weight) const;
  // KeyPattern needs a place for the side name, since each side is stored under a key of its own.
  void SaveToINI(TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern) const;
  void LoadFromINI(const TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern);

private:
  // The fields are declared left, right, top, bottom, while the methods taking several sides use
  // left, top, right, bottom.
  int32_t FLeft = 0;
  int32_t FRight = 0;
  int32_t FTop = 0;
  int32_t FBottom = 0;
};

// Four side flags. Published: Left, Right, Top, Bottom (default true).
class TMVBooleanRect : public TPersistent {
public:
  // Explicit, so that a plain bool does not turn into a rectangle unnoticed. Value overrides the
  // initialisers of the fields, which are all true.
  explicit TMVBooleanRect(bool Value = true) { SetAll(Value); }
  std::string ClassName() const override { return "TMVBooleanRect"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();
  void Assign(const TPersistent* Source) override;

  bool Left() const { return FLeft; }
  void SetLeft(bool Value) { FLeft = Value; }
  bool Right() const { return FRight; }
  void SetRight(bool Value) { FRight = Value; }
  bool Top() const { return FTop; }
  void SetTop(bool Value) { FTop = Value; }
  bool Bottom() const { return FBottom; }
  void SetBottom(bool Value) { FBottom = Value; }

  void SetAll(bool Value) { FLeft = FTop = FRight = FBottom = Value; }
  void SetValues(bool Left, bool Top, bool Right, bool Bottom);
  void AssignSides(const TMVBooleanRect& Source, bool TakeLeft, bool TakeTop, bool TakeRight, bool TakeBottom);
  bool IsEqual(const TMVBooleanRect& Value) const;
  // The common basis of IsEqual and IsAll; it compares with loose flags, so no second object is
  // needed.
  bool IsEqualToValues(bool Left, bool Top, bool Right, bool Bottom) const;
  bool IsAll(bool Value) const;
  bool IsEqualExcept(const TMVBooleanRect& Value, bool IgnoreLeft, bool IgnoreTop, bool IgnoreRight,
                     bool IgnoreBottom) const;
  void SaveToINI(TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern) const;
  void LoadFromINI(const TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern);

private:
  bool FLeft = true;
  bool FRight = true;
  bool FTop = true;
  bool FBottom = true;
};

// The numbers 0 to 5 are written to ini files. LoadFromINI takes mvbThickOutside as the highest
// valid one, so a style added after it needs that limit changed as well.
enum TMVBorderStyle { mvbNone, mvbSingle, mvbDouble, mvbTriple, mvbThickInside, mvbThickOutside };

// A paragraph border. Published: Width (1), InternalWidth (1), Color (clWindowText), Style
// (mvbNone), VisibleBorders (owned), BorderOffsets (owned).
class TMVBorder : public TPersistent {
public:
  TMVBorder() = default;
  // Copying by construction or assignment is ruled out; settings are carried over with Assign.
  TMVBorder(const TMVBorder&) = delete;
  TMVBorder& operator=(const TMVBorder&) = delete;

  std::string ClassName() const override { return "TMVBorder"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();
  void Assign(const TPersistent* Source) override;

  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t Value) { FWidth = Value; }
  int32_t InternalWidth() const { return FInternalWidth; }
  void SetInternalWidth(int32_t Value) { FInternalWidth = Value; }
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  TMVBorderStyle Style() const { return FStyle; }
  void SetStyle(TMVBorderStyle Value) { FStyle = Value; }
  // Returns the border's own object, so changes made through the reference take effect in the
  // border at once.
  TMVBooleanRect& VisibleBorders() { return FVisibleBorders; }
  const TMVBooleanRect& VisibleBorders() const { return FVisibleBorders; }
  // Copies the values into the owned object and keeps no link to Value.
  void SetVisibleBorders(const TMVBooleanRect& Value) { FVisibleBorders.Assign(&Value); }
  TMVRect& BorderOffsets() { return FBorderOffsets; }
  const TMVRect& BorderOffsets() const { return FBorderOffsets; }
  void SetBorderOffsets(const TMVRect& Value) { FBorderOffsets.Assign(&Value); }

  // Screen painting around the text rectangle Rect; nothing for mvbNone.
  void Draw(const TRect& Rect, TCanvas& Canvas) const;
  // Printing: Rect is in device pixels; widths and offsets are scaled.
  void DrawScaled(const TRect& Rect, TCanvas& Canvas, const TMVDeviceResolution& Resolution,
                  TMVColorMode ColorMode) const;
  bool IsEqual(const TMVBorder& Value) const;
  // IgnoreList names what may differ, whereas Props of AssignSelected names what is copied.
  // Members of the set that do not concern the border have no effect in either.
  bool IsEqualExcept(const TMVBorder& Value, const TMVParaInfoProperties& IgnoreList) const;
  void AssignSelected(const TMVBorder& Source, const TMVParaInfoProperties& Props);
  // A higher score means a closer match, and the result can be negative when the visible sides
  // differ.
  int32_t Similarity(const TMVBorder& Value) const;
  // The thickness of all lines and gaps.
  int32_t GetTotalWidth() const;
  void SaveToINI(TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern) const;
  void LoadFromINI(const TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern);

private:
  // Does not check for mvbNone, which would be painted as a single line; Draw and DrawScaled
  // return before the call in that case.
  void DoDraw(TRect Rect, TCanvas& Canvas, int32_t Width, int32_t Gap, int32_t Unit, TMVColorMode ColorMode) const;

  // These initial values repeat the defaults of StaticType, SaveToINI and LoadFromINI. If they
  // drifted apart, a new border and one loaded from an empty section would differ.
  int32_t FWidth = 1;
  int32_t FInternalWidth = 1;
  TColor FColor = clWindowText;
  TMVBorderStyle FStyle = mvbNone;
  // All sides start visible, but nothing is painted until the style is changed from mvbNone.
  TMVBooleanRect FVisibleBorders{true};
  TMVRect FBorderOffsets;
};
