// Text styles: the properties of a text style (TCustomMVFontInfo), the style sheet's text style
// class (TFontInfo) and its collection (TFontInfos) with the finders and the fallback style.
// Putting a style on a canvas is in TextStyleRendering.cpp, its CSS and RTF in StyleOutput.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/StyleBase.h"
#include "engine/model/StyleHelpers.h"
#include "engine/model/TextStyleRendering.h"
#include "platform/Color.h"
#include "platform/Set.h"
#include "platform/Types.h"
#include "platform/graphics/Font.h"

class TCanvas;
class TMVStyle;
class TMVColorList;
class TStream;

enum TMVFontStyle { mvfsOverline, mvfsAllCaps };
using TMVFontStyles = TSet<TMVFontStyle>;
enum TMVHoverEffect { mvheUnderline };
using TMVHoverEffects = TSet<TMVHoverEffect>;
enum TMVSubSuperScriptType { mvsssNormal, mvsssSubscript, mvsssSuperScript };
using TMVProtectOptions = TSet<TMVProtectOption>;
enum TMVTextOption { mvteoHTMLCode, mvteoRTFCode };
using TMVTextOptions = TSet<TMVTextOption>;
enum TMVUnderlineType {
  mvutNormal, mvutThick, mvutDouble, mvutDotted, mvutThickDotted, mvutDashed, mvutThickDashed,
  mvutLongDashed, mvutThickLongDashed, mvutDashDotted, mvutThickDashDotted, mvutDashDotDotted,
  mvutThickDashDotDotted
};
enum TMVFontInfoProperty {
  mvfiFontName, mvfiSize, mvfiCharset, mvfiUnicode, mvfiBold, mvfiItalic, mvfiUnderline, mvfiStrikeout,
  mvfiOverline, mvfiAllCaps, mvfiSubSuperScriptType, mvfiVShift, mvfiColor, mvfiBackColor, mvfiJump,
  mvfiHoverBackColor, mvfiHoverColor, mvfiHoverUnderline, mvfiJumpCursor, mvfiNextStyleNo, mvfiProtection,
  mvfiCharScale, mvfiBaseStyleNo, mvfiBiDiMode, mvfiCharSpacing, mvfiHTMLCode, mvfiRTFCode,
  mvfiUnderlineType, mvfiUnderlineColor, mvfiHoverUnderlineColor, mvfiCustom
};
using TMVFontInfoProperties = TSet<TMVFontInfoProperty>;
// Every member, bits 0 to 30.
TMVFontInfoProperties AllFontInfoProperties();

using TCursor = int16_t;
inline constexpr TCursor crJump = 101;
inline constexpr TCursor crLineSelect = 106;

// The properties of a text style. Published in this order after the base four: Charset (1),
// FontName (always stored), Size (10), Style, VShift, Color (clWindowText), BackColor,
// HoverBackColor, HoverColor (clNone), HoverEffects, StyleEx, Jump (false), JumpCursor (101),
// CharScale (100), CharSpacing, BiDiMode, SubSuperScriptType, Protection, Options,
// UnderlineType, UnderlineColor, HoverUnderlineColor (clNone). The obsolete "SingleSymbols"
// is read, never written.
class TCustomMVFontInfo : public TCustomMVInfo {
public:
  TCustomMVFontInfo();

  std::string ClassName() const override { return "TCustomMVFontInfo"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();
  void DefineProperties(TFiler& Filer) override;

  // From a text style: everything; from a TFont: name, size, colour, style and charset.
  void Assign(const TPersistent* Source) override;
  // Copies exactly the properties whose members are in Props (never Unicode, NextStyleNo,
  // BaseStyleNo, mvfiCustom); flags of set properties one by one.
  void AssignSelected(const TCustomMVFontInfo& Source, const TMVFontInfoProperties& Props);

  bool SameAs(const TCustomMVInfo& Value, bool IgnoreReferences, bool IgnoreIdentity) const override;
  int32_t Similarity(const TCustomMVInfo& Value) const override;
  virtual bool SameAsExcept(const TCustomMVInfo& Value, const TMVFontInfoProperties& IgnoreList) const;
  virtual void SaveToINI(TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern) const;
  virtual void LoadFromINI(const TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern,
                           bool DefJump, TCursor DefJumpCursor);

  uint8_t Charset() const { return FCharset; }
  void SetCharset(uint8_t Value) { FCharset = Value; }
  const std::string& FontName() const { return FFontName; }
  void SetFontName(const std::string& Value) { FFontName = Value; }
  int32_t Size() const { return FSize; }
  void SetSize(int32_t Value) { FSize = Value; }
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles Value) { FStyle = Value; }
  int32_t VShift() const { return FVShift; }
  void SetVShift(int32_t Value) { FVShift = Value; }
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  TColor BackColor() const { return FBackColor; }
  void SetBackColor(TColor Value) { FBackColor = Value; }
  TColor HoverBackColor() const { return FHoverBackColor; }
  void SetHoverBackColor(TColor Value) { FHoverBackColor = Value; }
  TColor HoverColor() const { return FHoverColor; }
  void SetHoverColor(TColor Value) { FHoverColor = Value; }
  TMVHoverEffects HoverEffects() const { return FHoverEffects; }
  void SetHoverEffects(TMVHoverEffects Value) { FHoverEffects = Value; }
  TMVFontStyles StyleEx() const { return FStyleEx; }
  void SetStyleEx(TMVFontStyles Value) { FStyleEx = Value; }
  bool Jump() const { return FJump; }
  void SetJump(bool Value) { FJump = Value; }
  TCursor JumpCursor() const { return FJumpCursor; }
  void SetJumpCursor(TCursor Value) { FJumpCursor = Value; }
  int32_t CharScale() const { return FCharScale; }
  void SetCharScale(int32_t Value) { FCharScale = Value; }
  int32_t CharSpacing() const { return FCharSpacing; }
  void SetCharSpacing(int32_t Value) { FCharSpacing = Value; }
  TMVBiDiMode BiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TMVBiDiMode Value) { FBiDiMode = Value; }
  TMVSubSuperScriptType SubSuperScriptType() const { return FSubSuperScriptType; }
  void SetSubSuperScriptType(TMVSubSuperScriptType Value) { FSubSuperScriptType = Value; }
  TMVProtectOptions Protection() const { return FProtection; }
  void SetProtection(TMVProtectOptions Value) { FProtection = Value; }
  TMVTextOptions Options() const { return FOptions; }
  void SetOptions(TMVTextOptions Value) { FOptions = Value; }
  TMVUnderlineType UnderlineType() const { return FUnderlineType; }
  void SetUnderlineType(TMVUnderlineType Value) { FUnderlineType = Value; }
  TColor UnderlineColor() const { return FUnderlineColor; }
  void SetUnderlineColor(TColor Value) { FUnderlineColor = Value; }
  TColor HoverUnderlineColor() const { return FHoverUnderlineColor; }
  void SetHoverUnderlineColor(TColor Value) { FHoverUnderlineColor = Value; }

  // --- Rendering (TextStyleRendering.cpp) ---
  // The logical font of the style; heights by the collection's PixelsPerInch when
  // CanUseCustomPPI and it is set, else by the canvas font's.
  void AssignToLogFont(const TCanvas& Canvas, bool CanUseCustomPPI, TLogFont& LogFont) const;
  // Pixel height of sub- and superscript text with the canvas's current font; 0 for normal text.
  int32_t GetSubSuperScriptHeight(const TCanvas& Canvas) const;
  // Selects the style's font and direction into Canvas, changing only what differs.
  // ExtraHeight, when given, is the sub/superscript height to use.
  void Apply(TCanvas& Canvas, TMVBiDiMode DefBiDiMode, bool CanUseCustomPPI, const int32_t* ExtraHeight,
             bool IgnoreSubSuperScript) const;
  void ApplyBiDiMode(TCanvas& Canvas, TMVBiDiMode DefBiDiMode) const;
  // Text colour and brush for the drawing state, printing and colour mode.
  void ApplyColor(TCanvas& Canvas, const TMVStyle& MVStyle, TMVTextDrawStates DrawState, bool Printing,
                  TMVColorMode ColorMode) const;
  // Draws one piece of text whose box is Left, Top, Width, Height; the text starts SpaceBefore
  // pixels after Left.
  void DrawStyleText(const std::string& Text, TCanvas& Canvas, int32_t StyleNo, int32_t SpaceBefore, int32_t Left,
                     int32_t Top, int32_t Width, int32_t Height, TMVStyle& MVStyle, TMVTextDrawStates DrawState,
                     bool Printing, bool PreviewCorrection, TMVColorMode ColorMode,
                     TMVBiDiMode DefBiDiMode) const;
  // One underline of the given kind from Left to Right, centred on Y.
  static void DrawUnderline(TCanvas& Canvas, TMVUnderlineType UnderlineType, TColor Color, int32_t Left,
                            int32_t Right, int32_t Y, int32_t Thickness);
  // Whether the text of this style is UTF-16 (only the sheet's TFontInfo can say so).
  virtual bool IsUnicodeText() const { return false; }

  // --- Output (StyleOutput.cpp) ---
  // The CSS declarations of this style, as its difference from BaseStyle when one is given.
  void SaveCSSToStream(TStream& Stream, const TCustomMVFontInfo* BaseStyle, bool Multiline, bool UTF8) const;
  // The character-format control words of text style StyleNo.
  void SaveRTFToStream(TStream& Stream, int32_t StyleNo, const std::vector<int32_t>& FontMap,
                       const TMVColorList& ColorList, double TwipsPerPixel) const;
  // Pieces of the CSS that the whole-sheet writer reuses.
  int32_t CSSFontSize() const;
  std::string CSSVerticalAlign() const;
  std::string CSSTextDecoration(bool Hover) const;
  std::string CSSUnderlineBorder(bool Hover) const;

protected:
  void AssignTo(TPersistent& Dest) const override;
  // Compares the text-style properties of SameAs (no TFontInfo additions).
  bool SameFontAs(const TCustomMVFontInfo& Value) const;

private:
  uint8_t FCharset = DEFAULT_CHARSET;
  std::string FFontName = "Arial";
  int32_t FSize = 10;
  TFontStyles FStyle;
  int32_t FVShift = 0;
  TColor FColor = clWindowText;
  TColor FBackColor = clNone;
  TColor FHoverBackColor = clNone;
  TColor FHoverColor = clNone;
  TMVHoverEffects FHoverEffects;
  TMVFontStyles FStyleEx;
  bool FJump = false;
  TCursor FJumpCursor = crJump;
  int32_t FCharScale = 100;
  int32_t FCharSpacing = 0;
  TMVBiDiMode FBiDiMode = mvbdUnspecified;
  TMVSubSuperScriptType FSubSuperScriptType = mvsssNormal;
  TMVProtectOptions FProtection;
  TMVTextOptions FOptions;
  TMVUnderlineType FUnderlineType = mvutNormal;
  TColor FUnderlineColor = clNone;
  TColor FHoverUnderlineColor = clNone;
};

// The style sheet's text style. Adds NextStyleNo (-1), Unicode (false), ModifiedProperties.
class TFontInfo : public TCustomMVFontInfo {
public:
  TFontInfo() = default;

  std::string ClassName() const override { return "TFontInfo"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();

  void Assign(const TPersistent* Source) override;
  bool SameAs(const TCustomMVInfo& Value, bool IgnoreReferences, bool IgnoreIdentity) const override;
  bool SameAsForMerge(TCustomMVInfo& Value, const TMVIntegerList& Mapping) const override;
  bool SameAsExcept(const TCustomMVInfo& Value, const TMVFontInfoProperties& IgnoreList) const override;
  void SaveToINI(TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern) const override;
  void LoadFromINI(const TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern, bool DefJump,
                   TCursor DefJumpCursor) override;

  int32_t MergePassCount() const override { return 3; }
  bool InMergePass(const TCustomMVInfo& Candidate, int32_t Pass) const override;
  void CheckMergeReferences(int32_t SourceCount, const TMVIntegerList* TextStyleMap) const override;
  void TranslateMergeReferences(const TMVIntegerList& Map, const TMVIntegerList* TextStyleMap) override;

  int32_t NextStyleNo() const { return FNextStyleNo; }
  void SetNextStyleNo(int32_t Value) { FNextStyleNo = Value; }
  bool Unicode() const { return FUnicode; }
  bool IsUnicodeText() const override { return FUnicode; }
  void SetUnicode(bool Value) { FUnicode = Value; }
  TMVFontInfoProperties ModifiedProperties() const { return FModifiedProperties; }
  void SetModifiedProperties(TMVFontInfoProperties Value) { FModifiedProperties = Value; }

private:
  int32_t FNextStyleNo = -1;
  bool FUnicode = false;
  TMVFontInfoProperties FModifiedProperties;
};

// The style sheet's text styles. An index out of range answers the fallback style.
class TFontInfos : public TCustomMVInfos {
public:
  TFontInfos(TItemFactory ItemFactory, TPersistent* Owner);
  ~TFontInfos() override;

  std::string ClassName() const override { return "TFontInfos"; }

  TFontInfo* Add() { return static_cast<TFontInfo*>(TCollection::Add()); }
  // The style at Index, or the fallback style for an index outside 0..Count-1.
  TFontInfo* Items(int32_t Index) const;
  void SetItems(int32_t Index, const TFontInfo& Value) { TCollection::Items(Index)->Assign(&Value); }
  TFontInfo* operator[](int32_t Index) const { return Items(Index); }
  // Made on first need from the sheet's text style class: style 0's look in white on red.
  // Raises EInvalidCast when the collection has no style sheet as its owner.
  TFontInfo* GetInvalidItem() const;

  int32_t FindStyleLike(int32_t BaseStyle, const TFontInfo& Style, const TMVFontInfoProperties& Mask) const;
  int32_t FindStyleWithCharset(int32_t BaseStyle, uint8_t Charset) const;

  // Resolution for font heights when a caller allows it; 0 uses the canvas's.
  int32_t PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int32_t Value) { FPixelsPerInch = Value; }

private:
  mutable std::unique_ptr<TFontInfo> FInvalidItem;
  int32_t FPixelsPerInch = 0;
};
