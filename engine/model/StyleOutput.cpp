// CSS and RTF output of styles: the declarations of text and paragraph styles, the whole style
// sheet as CSS for a page head, and the character-format control words of a text style.
#include "engine/model/FontInfo.h"
#include "engine/model/MVList.h"
#include "engine/model/MVStyle.h"
#include "engine/model/ParaInfo.h"
#include "engine/model/StyleHelpers.h"
#include "engine/model/TextPrimitives.h"
#include "platform/CodePage.h"
#include "platform/Numbers.h"
#include "platform/Stream.h"
#include "platform/StringList.h"

namespace {

// The line end is CR LF on every platform.
void WriteCSSLine(TStream& Stream, const std::string& Text) { Stream.WriteString(Text + "\r\n"); }
// Without Multiline the parts run on in one line, kept apart only by the space that callers put in
// front of each.
void WriteCSSPart(TStream& Stream, const std::string& Text, bool Multiline) {
  Stream.WriteString(Multiline ? Text + "\r\n" : Text);
}
void Declare(TStream& Stream, const std::string& Property, const std::string& Value, bool Multiline) {
  WriteCSSPart(Stream, " " + Property + ": " + Value + ";", Multiline);
}

std::string Px(int32_t Value) { return std::to_string(Value) + "px"; }

// Unspecified becomes "inherit" rather than nothing, so a style can undo the direction its base
// has set. The return after the switch serves values outside the enum.
std::string DirectionText(TMVBiDiMode Mode) {
  switch (Mode) {
    case mvbdLeftToRight: return "ltr";
    case mvbdRightToLeft: return "rtl";
    case mvbdUnspecified: return "inherit";
  }
  return "inherit";
}

// Converts by way of wide text, reading the bytes in the system code page. Font names take this
// path, while style names go through CodePageToUtf8 with the sheet's own code page.
std::string SystemToUtf8(const std::string& Text) { return mvx::WideToUtf8(mvx::AnsiToWide(mvx::SystemCodePage(), Text)); }
std::string CodePageToUtf8(uint32_t CodePage, const std::string& Text) {
  return mvx::WideToUtf8(mvx::AnsiToWide(CodePage, Text));
}

// Gives the complete value of font-family. A face in the table brings its substitutes and a
// generic family along; another face stands alone in quotes, so O'Neil becomes 'O\'Neil'.
std::string FontFamily(const std::string& Face) {
  struct TFamily {
    const char* Face;
    const char* Value;
  };
  static constexpr TFamily Families[] = {
      {"Arial", "'Arial', 'Helvetica', sans-serif"},
      {"Trebuchet MS", "'Trebuchet MS', 'Helvetica', sans-serif"},
      {"Times New Roman", "'Times New Roman', 'Times', serif"},
      {"Verdana", "'Verdana', 'Geneva', sans-serif"},
      {"Tahoma", "'Tahoma', 'Geneva', sans-serif"},
      {"MS Sans Serif", "'MS Sans Serif', 'Geneva', sans-serif"},
      {"Arial Black", "'Arial Black', 'Gadget', sans-serif"},
      {"MS Serif", "'MS Serif', 'New York', serif"},
      {"Book Antiqua", "'Book Antiqua', 'Palatino', serif"},
      {"Palatino Linotype", "'Palatino Linotype', 'Palatino', serif"},
      {"Georgia", "'Georgia', serif"},
      {"Lucida Console", "'Lucida Console', 'Monaco', monospace"},
      {"Courier New", "'Courier New', 'Courier', monospace"},
      {"Comic Sans MS", "'Comic Sans MS', cursive"},
      {"Impact", "'Impact', 'Charcoal', fantasy"},
      {"Arial Unicode MS", "'Arial Unicode MS', 'Arial', 'Helvetica', sans-serif"},
  };
  for (const TFamily& F : Families)
    if (mvx::SameText(Face, F.Face))
      return F.Value;
  // A face of the document's own: quoted as a CSS string, so a quote, a backslash or a line end
  // in it cannot end the value and add rules.
  std::string Quoted = "'";
  for (char C : Face) {
    if (C == '\\' || C == '\'')
      Quoted += '\\';
    // The CSS escape for a line feed. Its closing space belongs to the escape: without it, a
    // following letter or digit that is valid in hexadecimal would be read as part of the code.
    if (C == '\r' || C == '\n')
      Quoted += "\\a ";
    else
      Quoted += C;
  }
  return Quoted + "'";
}

// Decides how an underline is shown: CSSTextDecoration leaves it out when this is true and
// CSSUnderlineBorder draws it instead, so it never appears twice. The hover colour counts even
// outside hovering, which keeps the same kind of line when the pointer moves over a link.
bool HasUnderlineBorderColors(const TCustomMVFontInfo& S) {
  return S.UnderlineType() != mvutNormal || S.UnderlineColor() != clNone || S.HoverUnderlineColor() != clNone;
}

// Gives the style and width of the border. CSS borders know no long dashes or dash-dot patterns,
// so these all become "dashed". At size 24 the thickness is 2, so a thick dotted underline gives
// "dotted 4px".
std::string UnderlineBorderText(TMVUnderlineType Type, int32_t Size) {
  const int32_t W = GetUnderlineThickness(Size);
  switch (Type) {
    case mvutNormal: return "solid " + Px(W);
    case mvutThick: return "solid " + Px(2 * W);
    case mvutDouble: return "double";
    case mvutDotted: return "dotted " + Px(W);
    case mvutThickDotted: return "dotted " + Px(2 * W);
    case mvutDashed:
    case mvutLongDashed:
    case mvutDashDotted:
    case mvutDashDotDotted: return "dashed " + Px(W);
    case mvutThickDashed:
    case mvutThickLongDashed:
    case mvutThickDashDotted:
    case mvutThickDashDotDotted: return "dashed " + Px(2 * W);
  }
  return "solid " + Px(W);
}

}  // namespace

// --- Text styles ------------------------------------------------------------------------------
int32_t TCustomMVFontInfo::CSSFontSize() const {
  // Sub- and superscripts are written at their reduced size, 8 for a size of 12, since CSS
  // vertical-align moves text without shrinking it.
  return FSubSuperScriptType == mvsssNormal ? FSize : GetSubSuperscriptSize(FSize);
}

// An explicit sub- or superscript type wins over the shift. Of a plain shift only the sign is
// used, so 10 and 50 both give "super". Empty means that the text stays on the baseline.
std::string TCustomMVFontInfo::CSSVerticalAlign() const {
  if (FSubSuperScriptType == mvsssSubscript || (FSubSuperScriptType == mvsssNormal && FVShift < 0))
    return "sub";
  if (FSubSuperScriptType == mvsssSuperScript || (FSubSuperScriptType == mvsssNormal && FVShift > 0))
    return "super";
  return "";
}

// Collects the words into one value, such as "underline line-through", because a second
// text-decoration declaration would replace the first. The result is never empty: no line at all
// gives "none".
std::string TCustomMVFontInfo::CSSTextDecoration(bool Hover) const {
  const bool Underlined = FStyle.Contains(fsUnderline) || (Hover && FHoverEffects.Contains(mvheUnderline));
  std::string Result;
  auto Add = [&](const char* Word) { Result += (Result.empty() ? "" : " ") + std::string(Word); };
  if (Underlined && !HasUnderlineBorderColors(*this))
    Add("underline");
  if (FStyle.Contains(fsStrikeOut))
    Add("line-through");
  if (FStyleEx.Contains(mvfsOverline))
    Add("overline");
  return Result.empty() ? "none" : Result;
}

// Returns a whole declaration without its semicolon, which callers add, or an empty text when
// there is no underline or CSSTextDecoration already shows it. A red underline of normal type at
// size 10 gives "border-bottom: solid 1px #ff0000".
std::string TCustomMVFontInfo::CSSUnderlineBorder(bool Hover) const {
  const bool Underlined = FStyle.Contains(fsUnderline) || (Hover && FHoverEffects.Contains(mvheUnderline));
  if (!Underlined || !HasUnderlineBorderColors(*this))
    return "";
  std::string Result = "border-bottom: " + UnderlineBorderText(FUnderlineType, FSize);
  // Hovering without a colour of its own keeps the normal underline colour. If that is clNone too,
  // no colour is written and the browser draws the border in the text colour.
  const TColor Color = Hover && FHoverUnderlineColor != clNone ? FHoverUnderlineColor : FUnderlineColor;
  if (Color != clNone)
    Result += " " + ColorToHTMLColor(Color);
  return Result;
}

// Without Base the style is written in full, apart from some properties left at their defaults.
// With Base only differences are written, so the result is complete only where the base's rule
// applies as well. Sizes are compared as they will appear: a subscript of size 10 differs from
// normal text of size 10, because it is written as 7pt.
void TCustomMVFontInfo::SaveCSSToStream(TStream& Stream, const TCustomMVFontInfo* Base, bool Multiline,
                                        bool UTF8) const {
  // 1. Size.
  if (!Base || Base->CSSFontSize() != CSSFontSize())
    Declare(Stream, "font-size", std::to_string(CSSFontSize()) + "pt", Multiline);
  // 2. Direction.
  if (Base ? Base->FBiDiMode != FBiDiMode : FBiDiMode != mvbdUnspecified)
    Declare(Stream, "direction", DirectionText(FBiDiMode), Multiline);
  // 3. Family.
  if (!Base || !mvx::SameText(Base->FFontName, FFontName)) {
    std::string Value = FontFamily(FFontName);
    if (UTF8)
      Value = SystemToUtf8(Value);
    // The substitute list replaces the value after the conversion to UTF-8, which is harmless
    // because the list is plain ASCII.
    if (mvx::SameText(FFontName, "Symbol"))
      Value = "'Arial Unicode MS', 'Lucida Sans Unicode', 'Arial', 'Helvetica', sans-serif";
    Declare(Stream, "font-family", Value, Multiline);
  }
  // 4, 5. Italic and bold.
  const bool Italic = FStyle.Contains(fsItalic);
  // A style that is not italic says "normal" when its base is italic; leaving the property out
  // would let the base's italics through. Bold below works the same way.
  if (!Base || Base->FStyle.Contains(fsItalic) != Italic)
    Declare(Stream, "font-style", Italic ? "italic" : "normal", Multiline);
  const bool Bold = FStyle.Contains(fsBold);
  if (!Base || Base->FStyle.Contains(fsBold) != Bold)
    Declare(Stream, "font-weight", Bold ? "bold" : "normal", Multiline);
  // 6. Colour.
  if (!Base || Base->FColor != FColor)
    Declare(Stream, "color", ColorToHTMLColor(FColor), Multiline);
  // 7. Spacing.
  if (Base ? Base->FCharSpacing != FCharSpacing : FCharSpacing != 0)
    Declare(Stream, "letter-spacing", Px(FCharSpacing), Multiline);
  // 8. Capitals.
  const bool Caps = FStyleEx.Contains(mvfsAllCaps);
  // Capitals are written only when they change something: "uppercase" if the base lacks them,
  // "none" if only the base has them.
  if (Caps && (!Base || !Base->FStyleEx.Contains(mvfsAllCaps)))
    Declare(Stream, "text-transform", "uppercase", Multiline);
  else if (!Caps && Base && Base->FStyleEx.Contains(mvfsAllCaps))
    Declare(Stream, "text-transform", "none", Multiline);
  // 9. Background; inline styles always say it, so that an enclosing background does not show.
  if (Base ? Base->FBackColor != FBackColor : (FBackColor != clNone || !Multiline))
    Declare(Stream, "background-color", ColorToCSSColor(FBackColor), Multiline);
  // 10. Vertical alignment.
  const std::string VAlign = CSSVerticalAlign();
  if (Base ? Base->CSSVerticalAlign() != VAlign : !VAlign.empty())
    Declare(Stream, "vertical-align", VAlign, Multiline);
  // 11. Decoration; "none" on a link cancels the browser's own underline.
  const std::string Decoration = CSSTextDecoration(false);
  // A link repeats "none" even when its base has the same value, since the browser's rule for
  // links would otherwise apply.
  if (!Base || Base->CSSTextDecoration(false) != Decoration || (FJump && Decoration == "none"))
    Declare(Stream, "text-decoration", Decoration, Multiline);
  // 12. Underline drawn as a border.
  const std::string Border = CSSUnderlineBorder(false);
  if (Base ? Base->CSSUnderlineBorder(false) != Border : !Border.empty())
    WriteCSSPart(Stream, " " + Border + ";", Multiline);
}

// Collects the control words and writes them in one go, without a group or a closing space, so the
// caller must add a delimiter before any text. Colours are written as indexes into ColorList,
// which therefore has to match the colour table of the document. FVShift is a percentage of the
// size, written in half-points: 30 at size 10 gives 30 * 10 / 50 = 6, which is 3 points.
void TCustomMVFontInfo::SaveRTFToStream(TStream& Stream, int32_t StyleNo, const std::vector<int32_t>& FontMap,
                                        const TMVColorList& ColorList, double TwipsPerPixel) const {
  // Indexed by the numeric value of the underline type, so the order here must follow the enum.
  static constexpr const char* UnderlineWords[] = {"ul",       "ulth",      "uldb",       "uld",      "ulthd",
                                                   "uldash",   "ulthdash",  "ulldash",    "ulthldash", "uldashd",
                                                   "ulthdashd", "uldashdd", "ulthdashdd"};
  std::string R;
  // A style number outside the map falls back to font 0 instead of reading past its end.
  const int32_t Font = StyleNo >= 0 && size_t(StyleNo) < FontMap.size() ? FontMap[size_t(StyleNo)] : 0;
  R += "\\f" + std::to_string(Font);
  if (FStyle.Contains(fsBold)) R += "\\b";
  if (FStyle.Contains(fsItalic)) R += "\\i";
  if (FStyle.Contains(fsUnderline)) {
    const int32_t Type = int32_t(FUnderlineType);
    // A type value beyond the table is written as a plain underline.
    R += "\\" + std::string(Type >= 0 && Type <= 12 ? UnderlineWords[Type] : "ul");
    if (FUnderlineColor != clNone)
      R += "\\ulc" + std::to_string(ColorList.IndexOf(FUnderlineColor));
  }
  if (FStyle.Contains(fsStrikeOut)) R += "\\strike";
  if (FSubSuperScriptType == mvsssSubscript) R += "\\sub";
  if (FSubSuperScriptType == mvsssSuperScript) R += "\\super";
  // Raised or lowered text in half-points.
  if (FVShift > 0)
    R += "\\up" + std::to_string(Round(double(FVShift) * FSize / 50.0));
  else if (FVShift < 0)
    R += "\\dn" + std::to_string(Round(double(-int64_t(FVShift)) * FSize / 50.0));
  if (FCharScale != 100) R += "\\charscalex" + std::to_string(FCharScale);
  // RTF wants twips here: 2 pixels at 15 twips per pixel give 30.
  if (FCharSpacing != 0) R += "\\expndtw" + std::to_string(Round(FCharSpacing * TwipsPerPixel));
  if (FStyleEx.Contains(mvfsAllCaps)) R += "\\caps";
  if (FBiDiMode == mvbdLeftToRight) R += "\\ltrch";
  if (FBiDiMode == mvbdRightToLeft) R += "\\rtlch";
  if (FCharset != DEFAULT_CHARSET) {
    const auto* Styles = dynamic_cast<const TFontInfos*>(Collection());
    // Style 0 sets the language taken as the common one, so a style with the same charset adds no
    // language word. A style outside a TFontInfos collection has nothing to compare with and
    // counts as different.
    const bool DiffersFromStyle0 = !Styles || Styles->Count() == 0 || Styles->Items(0)->Charset() != FCharset;
    const int32_t Language = CharsetToLanguageId(FCharset);
    if (DiffersFromStyle0 && Language != 0)
      R += "\\lang" + std::to_string(Language);
  }
  // RTF counts font sizes in half-points, so size 10 is written as 20.
  R += "\\fs" + std::to_string(2 * FSize);
  if (FBackColor != clNone) R += "\\chcbpat" + std::to_string(ColorList.IndexOf(FBackColor));
  // The window text colour is left out, so that the reader's default text colour applies.
  if (FColor != clWindowText) R += "\\cf" + std::to_string(ColorList.IndexOf(FColor));
  Stream.WriteString(R);
}

// --- Paragraph styles -------------------------------------------------------------------------
namespace {
// A border needs both a style and a colour to show. The border declarations and the padding both
// rely on this test, so a border that is not drawn adds no space either.
bool BorderDrawn(const TCustomMVParaInfo& S) { return S.Border().Style() != mvbNone && S.Border().Color() != clNone; }

// Starts from zero on all sides, so a paragraph with neither a drawn border nor a counted
// background has no padding.
TRect InnerSpacing(const TCustomMVParaInfo& S, bool CountBackground) {
  TRect P{};
  if (BorderDrawn(S))
    S.Border().BorderOffsets().CopyToRect(P);
  if (CountBackground && S.Background().Color() != clNone)
    S.Background().BorderOffsets().ExtendRect(P);
  return P;
}

// Turns a percentage into a CSS factor using whole numbers, which keeps the decimal point
// independent of the locale. The added zero matters for small remainders: 105 must give 1.05, not
// 1.5. Spacing must not be negative, or a second minus sign would appear after the point.
std::string LineHeight(int32_t Spacing) {
  const int32_t Fraction = Spacing % 100;
  return std::to_string(Spacing / 100) + "." + (Fraction < 10 ? "0" : "") + std::to_string(Fraction);
}
}  // namespace

// Follows the same rule as for text styles: everything of note without Base, otherwise what is
// needed to turn the base's look into this one. NoIndents leaves the first-line indent and the
// left margin to whatever encloses the paragraph.
void TCustomMVParaInfo::SaveCSSToStream(TStream& Stream, const TCustomMVParaInfo* Base, bool Multiline,
                                        bool OmitLeftAlignment, bool NoIndents) const {
  // Indexed by the alignment without a range check, so a new alignment value needs an entry here.
  static constexpr const char* AlignNames[] = {"left", "right", "center", "justify"};
  // 1, 2. Alignment and direction.
  if (Base ? Base->FAlignment != FAlignment : !(OmitLeftAlignment && FAlignment == mvaLeft))
    Declare(Stream, "text-align", AlignNames[FAlignment], Multiline);
  if (Base ? Base->FBiDiMode != FBiDiMode : FBiDiMode != mvbdUnspecified)
    Declare(Stream, "direction", DirectionText(FBiDiMode), Multiline);
  // 3. First-line indent.
  if (!NoIndents && (!Base || Base->FFirstIndent != FFirstIndent))
    Declare(Stream, "text-indent", Px(FFirstIndent), Multiline);
  // 4. Line height.
  if (FLineSpacingType == mvlsPercent) {
    if (Base ? (Base->FLineSpacingType == mvlsPercent && Base->FLineSpacing != FLineSpacing) : FLineSpacing != 100)
      Declare(Stream, "line-height", LineHeight(FLineSpacing), Multiline);
  } else if (Base && Base->FLineSpacingType == mvlsPercent && Base->FLineSpacing != 100) {
    // Spacing types other than a percentage are not expressed in CSS, so all that remains is to
    // cancel the base's factor.
    Declare(Stream, "line-height", "normal", Multiline);
  }
  // 5 to 7. Options.
  auto Option = [&](TMVParaOption Flag, const char* Property, const char* On, const char* Off) {
    // A set option is written even if the base has it too; the off value is needed only to cancel
    // an option of the base.
    if (FOptions.Contains(Flag))
      Declare(Stream, Property, On, Multiline);
    else if (Base && Base->FOptions.Contains(Flag))
      Declare(Stream, Property, Off, Multiline);
  };
  Option(mvpaoNoWrap, "white-space", "nowrap", "normal");
  Option(mvpaoKeepLinesTogether, "page-break-inside", "avoid", "auto");
  Option(mvpaoKeepWithNext, "page-break-after", "avoid", "auto");
  // 8. Border.
  if (BorderDrawn(*this)) {
    // CSS takes one width for the whole border, so the gaps between the lines are added in. With a
    // width of 2 and a gap of 3, Double gives 5, Triple 8 and the two thick kinds 3 + 3 = 6.
    const int32_t W = FBorder.Width();
    const int32_t G = FBorder.InternalWidth();
    int32_t Width = W;
    switch (FBorder.Style()) {
      case mvbDouble: Width = W + G; break;
      case mvbTriple: Width = W + 2 * G; break;
      case mvbThickInside:
      case mvbThickOutside: Width = 3 * W / 2 + G; break;
      default: break;
    }
    Declare(Stream, "border-color", ColorToHTMLColor(FBorder.Color()), Multiline);
    // CSS has no triple or mixed-width border, so every drawn style except the single one becomes
    // "double".
    Declare(Stream, "border-style", FBorder.Style() == mvbSingle ? "solid" : "double", Multiline);
    Declare(Stream, "border-width", Px(Width), Multiline);
    const TMVBooleanRect& Visible = FBorder.VisibleBorders();
    // The three declarations above set all four sides. Hidden sides must be switched off after
    // them, because a later declaration wins in CSS.
    if (!Visible.Top()) Declare(Stream, "border-top", "none", Multiline);
    if (!Visible.Right()) Declare(Stream, "border-right", "none", Multiline);
    if (!Visible.Bottom()) Declare(Stream, "border-bottom", "none", Multiline);
    if (!Visible.Left()) Declare(Stream, "border-left", "none", Multiline);
  } else if (Base && BorderDrawn(*Base)) {
    Declare(Stream, "border", "none", Multiline);
  }
  // 9. Background.
  if (Base ? Base->FBackground.Color() != FBackground.Color() : FBackground.Color() != clNone)
    Declare(Stream, "background", ColorToCSSColor(FBackground.Color()), Multiline);
  // 10. Padding: the border's offsets, widened to the background's.
  const TRect P = InnerSpacing(*this, true);
  const TRect PB = Base ? InnerSpacing(*Base, false) : TRect{};
  if (!Base || !(P == PB))
    Declare(Stream, "padding", Px(P.Top) + " " + Px(P.Right) + " " + Px(P.Bottom) + " " + Px(P.Left), Multiline);
  // 11. Margins: the spacing outside the padding.
  const TRect M{FLeftIndent - P.Left, FSpaceBefore - P.Top, FRightIndent - P.Right, FSpaceAfter - P.Bottom};
  // Margins are compared after the padding is taken off, so equal indents can still need a new
  // margin: an indent of 20 with a padding of 5 gives 15, but 20 without padding.
  if (Base) {
    const TRect MB{Base->FLeftIndent - PB.Left, Base->FSpaceBefore - PB.Top, Base->FRightIndent - PB.Right,
                   Base->FSpaceAfter - PB.Bottom};
    // This return skips only the margins. A property added after this point would be lost whenever
    // the margins agree.
    if (M == MB)
      return;
  }
  // The sides are named one by one because the margin shorthand would also overwrite the left one.
  if (NoIndents) {
    Declare(Stream, "margin-top", Px(M.Top), Multiline);
    Declare(Stream, "margin-right", Px(M.Right), Multiline);
    Declare(Stream, "margin-bottom", Px(M.Bottom), Multiline);
  } else {
    // CSS expects top, right, bottom, left, which differs from the order of the TRect fields.
    Declare(Stream, "margin", Px(M.Top) + " " + Px(M.Right) + " " + Px(M.Bottom) + " " + Px(M.Left), Multiline);
  }
}

// --- The whole sheet --------------------------------------------------------------------------
void TMVStyle::SaveCSSToStream(TStream& Stream, uint32_t Options) const {
  // Writes the text styles first and the paragraph styles after them, each as a selector, a base
  // to compare with and a body; links may get a hover rule too. Class names carry the index of the
  // style, so pages using the sheet must number their styles in the same way.
  const TFontInfos& Text = TextStyles();
  const TParaInfos& Paras = ParaStyles();
  const bool UseBase = Options & mvcssBaseStyles;
  const bool NoDefault = Options & mvcssNoDefaultStyle;
  const bool UTF8 = Options & mvcssUTF8;
  auto Comment = [&](const TCustomMVInfo& Style) -> std::string {
    if (!Style.Standard())
      return "";
    const std::string Name = UTF8 ? CodePageToUtf8(DefCodePage(), Style.StyleName()) : Style.StyleName();
    // A name holding "*/" must not end the comment.
    std::string Safe = Name;
    for (size_t At = Safe.find("*/"); At != std::string::npos; At = Safe.find("*/", At + 2))
      Safe.replace(At, 2, "* /");
    return " /* " + Safe + " */";
  };

  WriteCSSLine(Stream, "/* ========== Text Styles ========== */");
  WriteCSSLine(Stream, "hr { color: " + ColorToHTMLColor(Text.Items(0)->Color()) + "}");
  // Style 0 can stand for the whole page only if it is no link and has no background, as a
  // background on the body would cover the page.
  const bool Style0IsDefault = Text.Count() > 0 && !Text.Items(0)->Jump() &&
                               Text.Items(0)->BackColor() == clNone && !NoDefault;
  for (int32_t I = 0; I < Text.Count(); ++I) {
    // Only the rule is skipped. Style 0 can still be the base of later styles, which then lack
    // whatever they share with it unless the page defines it elsewhere.
    if (I == 0 && (Options & mvcssSkipTextStyle0))
      continue;
    const TFontInfo& Style = *Text.Items(I);
    const std::string N = std::to_string(I);
    // Tables are named too because browsers in quirks mode do not pass the body's font on to them.
    if (I == 0 && Style0IsDefault)
      WriteCSSLine(Stream, "body, table" + Comment(Style));
    else if (Style.Jump())
      WriteCSSLine(Stream, "a.mvts" + N + ", span.mvts" + N + Comment(Style));
    else
      WriteCSSLine(Stream, "span.mvts" + N + Comment(Style));
    // A valid base style comes first if the options ask for it, then the default style 0, whose
    // values spans inherit from the body. With neither, Base stays null and the style is written
    // in full.
    const TFontInfo* Base = nullptr;
    if (UseBase && Style.BaseStyleNo() >= 0 && Style.BaseStyleNo() < Text.Count())
      Base = Text.Items(Style.BaseStyleNo());
    else if (I > 0 && Style0IsDefault)
      Base = Text.Items(0);
    WriteCSSLine(Stream, "{");
    Style.SaveCSSToStream(Stream, Base, true, UTF8);
    WriteCSSLine(Stream, "}");

    if (!Style.Jump())
      continue;
    const TColor Hover = GetHoverColor(Style.HoverColor());
    // A link that changes nothing under the pointer gets no hover rule.
    if (Hover == clNone && Style.HoverBackColor() == clNone && Style.HoverEffects().Empty())
      continue;
    // A base that is no link has no hover rule to build on, so the effects set here are written
    // whatever it holds. Against a link, a difference is required.
    const bool PlainBase = !Base || !Base->Jump();
    std::string Line = "a.mvts" + N + ":hover {";
    if ((PlainBase && Hover != clNone) || (Base && GetHoverColor(Base->HoverColor()) != Hover))
      Line += " color: " + ColorToHTMLColor(Hover) + ";";
    if ((PlainBase && Style.HoverBackColor() != clNone) || (Base && Base->HoverBackColor() != Style.HoverBackColor()))
      Line += " background-color: " + ColorToHTMLColor(Style.HoverBackColor()) + ";";
    const bool HoverUnderline = Style.HoverEffects().Contains(mvheUnderline);
    // With true, the hover underline counts as well. If it is drawn as a border, the word is
    // missing here and the border text below carries it.
    const std::string Decoration = Style.CSSTextDecoration(true);
    if (((PlainBase && HoverUnderline) || (Base && Base->HoverEffects().Contains(mvheUnderline) != HoverUnderline)) &&
        !Decoration.empty())
      Line += " text-decoration: " + Decoration + ";";
    const std::string Border = Style.CSSUnderlineBorder(true);
    // Without a hover underline colour, an underlined link simply keeps the border from its normal
    // rule.
    if ((Style.Style().Contains(fsUnderline) || HoverUnderline) && Style.HoverUnderlineColor() != clNone &&
        !Border.empty())
      Line += " " + Border + ";";
    WriteCSSLine(Stream, Line + " }");
  }

  WriteCSSLine(Stream, "/* ========== Para Styles ========== */");
  for (int32_t I = 0; I < Paras.Count(); ++I) {
    const TParaInfo& Style = *Paras.Items(I);
    // Paragraph style 0 becomes the rule for the bare elements. A paragraph with a class matches
    // that rule too, but the class selector outranks it, so later styles need only their
    // differences.
    if (I == 0 && !NoDefault)
      WriteCSSLine(Stream, "p,ul,ol" + Comment(Style));
    else
      WriteCSSLine(Stream, ".mvps" + std::to_string(I) + Comment(Style));
    const TParaInfo* Base = nullptr;
    if (UseBase && Style.BaseStyleNo() >= 0 && Style.BaseStyleNo() < Paras.Count())
      Base = Paras.Items(Style.BaseStyleNo());
    else if (I > 0 && !NoDefault)
      Base = Paras.Items(0);
    WriteCSSLine(Stream, "{");
    // Indents are always included in the sheet, so the margins go out as one shorthand.
    Style.SaveCSSToStream(Stream, Base, true, Options & mvcssOmitLeftAlignment, false);
    WriteCSSLine(Stream, "}");
  }
}
