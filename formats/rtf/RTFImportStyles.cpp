// Text and paragraph styles of RTF runs: the given style, the closest existing style by a
// weighted score, or an equal style (added when the sheet has none).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/model/CustomMVData.h"
#include "engine/model/FormatSupport.h"
#include "engine/model/MVStyle.h"
#include "engine/model/StyleMatching.h"
#include "formats/rtf/RTFImportBuilder.h"
#include "platform/CodePage.h"
#include "platform/StringList.h"
#include "platform/Numbers.h"
#include "platform/graphics/DeviceResolution.h"
#include "platform/graphics/Font.h"

namespace {

bool HasAnyStyleBit(TFontStyles Style) {
  return Style.Contains(fsBold) || Style.Contains(fsItalic) || Style.Contains(fsUnderline) ||
         Style.Contains(fsStrikeOut);
}

// The protection an imported run wants: none, or "do not auto-switch" for note references.
TMVProtectOptions WantedProtection(bool NoteReference) {
  TMVProtectOptions Result;
  if (NoteReference)
    Result.Include(mvprDoNotAutoSwitch);
  return Result;
}

// Whether the style takes part for this run: the filter, the Unicode flag, and the hypertext
// rule (hyperlinks only in Jump styles; other text in Jump styles only when allowed).
bool TextCandidate(const TFontInfo& Style, int32_t Index, bool Unicode, bool Hyperlink, bool UseHypertext,
                   const TMVRTFStyleFilter& Filter) {
  if (Filter && !Filter(mvskText, Index))
    return false;
  if (Style.Unicode() != Unicode)
    return false;
  return Hyperlink ? Style.Jump() : (!Style.Jump() || UseHypertext);
}

int32_t TextScore(const TFontInfo& S, const TFontInfo& W, bool NoteReference) {
  int32_t Score = 0;
  if (mvx::SameText(S.FontName(), W.FontName()))
    Score += 10000;
  if (S.Charset() == W.Charset())
    Score += 50000;
  else if (S.Charset() == 1 || W.Charset() == 1)
    Score += 12500;
  Score += GetIntMatchWeight(W.Size(), S.Size(), 10000);
  Score += GetColorMatchWeight(S.Color(), W.Color(), 3333, 3000);
  Score += GetColorMatchWeight(S.BackColor(), W.BackColor(), 10000, 50000);
  Score += GetColorMatchWeight(S.UnderlineColor(), W.UnderlineColor(), 10000, 50000);
  if (S.StyleEx().Contains(mvfsAllCaps) == W.StyleEx().Contains(mvfsAllCaps))
    Score += 50000;
  for (TFontStyle Bit : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
    if (S.Style().Contains(Bit) == W.Style().Contains(Bit))
      Score += 50000;
  if (S.Style().Contains(fsUnderline) != W.Style().Contains(fsUnderline) && S.UnderlineType() != W.UnderlineType())
    Score -= 25000;
  Score += int32_t(Round((1.0 - std::abs(S.CharScale() - W.CharScale()) / 100.0) * 300));
  Score += GetIntMatchWeight(W.CharSpacing(), S.CharSpacing(), 10000);
  if (HasAnyStyleBit(S.Style()) == HasAnyStyleBit(W.Style()))
    Score += 50000;
  if (S.SubSuperScriptType() == W.SubSuperScriptType())
    Score += 50000;
  if (mvx::GetSign(S.VShift()) == mvx::GetSign(W.VShift()))
    Score += GetIntMatchWeight(S.VShift(), W.VShift(), 50000);
  else
    Score -= 50000;
  if (!S.StyleEx().Empty())
    Score /= 4;
  if (S.Protection() == WantedProtection(NoteReference))
    Score += 100000;
  return Score;
}

bool SameTextStyle(const TFontInfo& S, const TFontInfo& W, bool CompareFontName) {
  TMVFontStyles Extra = S.StyleEx();
  Extra.Exclude(mvfsAllCaps);
  return (!CompareFontName || mvx::SameText(S.FontName(), W.FontName())) && S.Size() == W.Size() &&
         S.Color() == W.Color() && S.BackColor() == W.BackColor() && S.Style().Bits == W.Style().Bits &&
         S.Charset() == W.Charset() && S.CharScale() == W.CharScale() && S.CharSpacing() == W.CharSpacing() &&
         S.StyleEx().Contains(mvfsAllCaps) == W.StyleEx().Contains(mvfsAllCaps) &&
         S.SubSuperScriptType() == W.SubSuperScriptType() && S.VShift() == W.VShift() &&
         S.Protection() == W.Protection() && S.UnderlineType() == W.UnderlineType() &&
         S.UnderlineColor() == W.UnderlineColor() && S.Unicode() == W.Unicode() && Extra.Empty();
}

// The character set of the default-charset text of a document in DocumentPage: DEFAULT when
// the sheet's default code page is that page too (or the document names none), else the
// character set of the page, so that the text keeps its characters.
uint8_t DefaultCharsetFor(uint32_t DocumentPage, uint32_t SheetPage) {
  if (SheetPage == 0)
    SheetPage = mvx::CodePageOfCharset(1);
  if (DocumentPage == 0 || DocumentPage == SheetPage)
    return 1;
  for (uint8_t Charset : {0, 128, 129, 130, 134, 136, 161, 162, 163, 177, 178, 186, 204, 222, 238})
    if (mvx::CodePageOfCharset(Charset) == DocumentPage)
      return Charset;
  return 1;
}

// --- Paragraph borders ---------------------------------------------------------------------------

struct TConvertedSide {
  bool Present = false;
  TMVBorderStyle Style = mvbNone;
  int32_t Width = 0;
  int32_t InternalWidth = 0;
  TColor Color = clNone;
  int32_t Offset = 0;  // pixels
};

int32_t RoundPixels(double Value) { return int32_t(Round(Value)); }

// An RTF border side as a border style with its line and gap widths (Outer: the right or
// bottom side, where the thick and thin lines of the two-line kinds change places).
TConvertedSide ConvertSide(const TMVRTFBorderSide& Side, bool Outer, int32_t PixelsPerInch) {
  TConvertedSide R;
  R.Present = true;
  R.Color = Side.Color;
  R.Offset = RoundPixels(double(Side.Spacing) * PixelsPerInch / 1440.0);
  const double P = double(Side.Width) * PixelsPerInch / 1440.0;
  const TMVBorderStyle ThickIn = Outer ? mvbThickInside : mvbThickOutside;
  const TMVBorderStyle ThickOut = Outer ? mvbThickOutside : mvbThickInside;
  auto Set = [&](TMVBorderStyle Style, int32_t W, int32_t IW) {
    R.Style = Style;
    R.Width = W;
    R.InternalWidth = IW;
  };
  int32_t W = 0;
  switch (Side.Style) {
    case 0: Set(mvbNone, 0, 0); break;
    case 2: Set(mvbSingle, RoundPixels(2 * P), 0); break;
    case 7: Set(mvbSingle, 1, 0); break;
    case 4:
    case 22: W = RoundPixels(P); Set(mvbDouble, W, 2 * W - 1); break;
    case 11: W = RoundPixels(P); Set(mvbTriple, W, 2 * W - 1); break;
    case 12: W = RoundPixels(P / 2); Set(ThickIn, W, W + (W + 1) / 2); break;
    case 13: W = RoundPixels(3 * P / 8) + 1; Set(ThickOut, W, W + (W + 1) / 2); break;
    case 14: W = RoundPixels(P / 3); Set(mvbTriple, W, 2 * W - 1); break;
    case 15: W = RoundPixels(P / 2); Set(ThickIn, W, 2 * W + (W + 1) / 2); break;
    case 16: W = RoundPixels(P / 2); Set(ThickOut, W, 2 * W + (W + 1) / 2); break;
    case 17: W = RoundPixels(P / 2); Set(mvbTriple, W, 3 * W - 1); break;
    case 18: Set(ThickIn, 1, RoundPixels(P) + 1); break;
    case 19: Set(ThickOut, 1, RoundPixels(P) + 1); break;
    case 20: Set(mvbTriple, 1, RoundPixels(P)); break;
    default: Set(mvbSingle, RoundPixels(P), 0); break;
  }
  return R;
}

// What a paragraph of the reader asks for, in pixels and engine values.
struct TWantedPara {
  TParaInfo Style;  // indents as read (not widened), options, spacing, tabs, border
  bool Multiple = false;
  int32_t Percent = 100;
  bool HasBorder = false;
  TConvertedSide Sides[4];  // left, top, right, bottom
};

TMVTabAlign ConvertTabAlign(uint8_t Align) {
  return Align == 1 || Align == 3 ? mvtaRight : Align == 2 ? mvtaCenter : mvtaLeft;
}

std::string ConvertTabLeader(uint8_t Leader) {
  switch (Leader) {
    case 1: return ".";
    case 2: return "\xB7";
    case 3: return "-";
    case 4: return "_";
    case 5: return "=";
    default: return "";
  }
}

void SetBorderOf(TParaInfo& Style, const TWantedPara& Wanted) {
  // The border as a whole takes the top side, else the left, the bottom, the right.
  const TConvertedSide* Main = nullptr;
  for (int Side : {1, 0, 3, 2})
    if (Main == nullptr && Wanted.Sides[Side].Present && Wanted.Sides[Side].Style != mvbNone)
      Main = &Wanted.Sides[Side];
  if (Main == nullptr)
    return;
  TMVBorder& Border = Style.Border();
  Border.SetStyle(Main->Style);
  Border.SetWidth(Main->Width);
  Border.SetInternalWidth(Main->InternalWidth);
  Border.SetColor(Main->Color);
  auto Visible = [&](int Side) { return Wanted.Sides[Side].Present && Wanted.Sides[Side].Style != mvbNone; };
  Border.VisibleBorders().SetValues(Visible(0), Visible(1), Visible(2), Visible(3));
  for (TMVRect* Offsets : {&Border.BorderOffsets(), &Style.Background().BorderOffsets()}) {
    Offsets->SetLeft(Wanted.Sides[0].Offset);
    Offsets->SetTop(Wanted.Sides[1].Offset);
    Offsets->SetRight(Wanted.Sides[2].Offset);
    Offsets->SetBottom(Wanted.Sides[3].Offset);
  }
}

int32_t OffsetOf(const TMVRect& Rect, int Side) {
  return Side == 0 ? Rect.Left() : Side == 1 ? Rect.Top() : Side == 2 ? Rect.Right() : Rect.Bottom();
}

bool VisibleSide(const TMVBooleanRect& Rect, int Side) {
  return Side == 0 ? Rect.Left() : Side == 1 ? Rect.Top() : Side == 2 ? Rect.Right() : Rect.Bottom();
}

int32_t SideScore(const TParaInfo& S, const TConvertedSide& Side, int SideIndex) {
  const TMVBorder& Border = S.Border();
  const bool StyleHasSide = Border.Style() != mvbNone && VisibleSide(Border.VisibleBorders(), SideIndex);
  if (!Side.Present || Side.Style == mvbNone)
    return StyleHasSide ? 0 : 20000;
  if (!StyleHasSide)
    return 0;
  return GetIntMatchWeight(Side.Width, Border.Width(), 1000) +
         GetIntMatchWeight(Side.InternalWidth, Border.InternalWidth(), 1000) +
         GetColorMatchWeight(Border.Color(), Side.Color, 3333, 3000) + (Border.Style() == Side.Style ? 6000 : 5000);
}

int32_t TabScore(const TMVTabInfos& S, const TMVTabInfos& W) {
  const int32_t N = std::min(S.Count(), W.Count());
  int32_t Score = 0;
  for (int32_t I = 0; I < N; ++I) {
    Score += GetIntMatchWeight(W.Items(I)->Position(), S.Items(I)->Position(), 200);
    if (W.Items(I)->Align() == S.Items(I)->Align())
      Score += 100;
    if (W.Items(I)->Leader() == S.Items(I)->Leader())
      Score += 50;
  }
  return Score + 800 * N - 400 * S.Count() - 400 * W.Count();
}

int32_t LineSpacingScore(const TParaInfo& S, const TWantedPara& W) {
  if (!W.Multiple)
    return 0;
  if (S.LineSpacingType() == mvlsSpaceBetween) {
    if (S.LineSpacing() > 1)
      return -20000;
    return W.Percent <= 100 ? 5000 : 0;
  }
  return GetIntMatchWeight(W.Percent, std::max(S.LineSpacing(), 100), 5000);
}

int32_t ParaScore(const TParaInfo& S, const TWantedPara& W, bool CompareTabs) {
  const TParaInfo& P = W.Style;
  const int32_t O = S.Border().GetTotalWidth();
  int32_t Score = GetIntMatchWeight(P.LeftIndent() + O, S.LeftIndent(), 1000) +
                  GetIntMatchWeight(P.RightIndent() + O, S.RightIndent(), 1000) +
                  GetIntMatchWeight(P.SpaceBefore() + O, S.SpaceBefore(), 1000) +
                  GetIntMatchWeight(P.SpaceAfter() + O, S.SpaceAfter(), 1000) +
                  GetIntMatchWeight(P.FirstIndent(), S.FirstIndent(), 1000);
  Score += GetColorMatchWeight(S.Background().Color(), P.Background().Color(), 10000, 50000);
  if (S.Alignment() == P.Alignment())
    Score += 50000;
  if (S.BiDiMode() == P.BiDiMode())
    Score += 50000;
  Score += S.Options().Empty() ? 100000 : -100000;
  for (TMVParaOption Option : {mvpaoKeepLinesTogether, mvpaoKeepWithNext})
    if (S.Options().Contains(Option) == P.Options().Contains(Option))
      Score += 500;
  Score += LineSpacingScore(S, W);
  if (W.HasBorder) {
    for (int Side = 0; Side < 4; ++Side) {
      Score += GetIntMatchWeight(W.Sides[Side].Offset, OffsetOf(S.Border().BorderOffsets(), Side), 1000);
      Score += GetIntMatchWeight(W.Sides[Side].Offset, OffsetOf(S.Background().BorderOffsets(), Side), 1000);
      Score += SideScore(S, W.Sides[Side], Side);
    }
  } else if (S.Border().Style() == mvbNone) {
    Score += 20000;
  }
  if (CompareTabs)
    Score += TabScore(S.Tabs(), P.Tabs());
  return Score;
}

bool SameLineSpacing(const TParaInfo& S, const TWantedPara& W) {
  const int32_t Percent = W.Multiple ? W.Percent : 100;
  if (S.LineSpacingType() == mvlsSpaceBetween)
    return S.LineSpacing() < 2 && Percent <= 100;
  return S.LineSpacing() == Percent || (S.LineSpacing() <= 99 && Percent <= 99);
}

bool SameOffsets(const TMVRect& A, const TMVRect& B) {
  return A.Left() == B.Left() && A.Top() == B.Top() && A.Right() == B.Right() && A.Bottom() == B.Bottom();
}

bool SameBorder(const TParaInfo& S, const TParaInfo& W) {
  const TMVBorder& A = S.Border();
  const TMVBorder& B = W.Border();
  if (B.Style() == mvbNone)
    return A.Style() == mvbNone;
  return A.Style() == B.Style() && A.Width() == B.Width() &&
         (B.Style() == mvbSingle || A.InternalWidth() == B.InternalWidth()) && A.Color() == B.Color() &&
         A.VisibleBorders().Left() == B.VisibleBorders().Left() &&
         A.VisibleBorders().Top() == B.VisibleBorders().Top() &&
         A.VisibleBorders().Right() == B.VisibleBorders().Right() &&
         A.VisibleBorders().Bottom() == B.VisibleBorders().Bottom() &&
         SameOffsets(A.BorderOffsets(), B.BorderOffsets()) &&
         SameOffsets(S.Background().BorderOffsets(), B.BorderOffsets());
}

bool SameParaStyle(const TParaInfo& S, const TWantedPara& W, bool CompareTabs) {
  const TParaInfo& P = W.Style;
  return S.Alignment() == P.Alignment() && S.BiDiMode() == P.BiDiMode() && S.LeftIndent() == P.LeftIndent() && S.RightIndent() == P.RightIndent() &&
         S.FirstIndent() == P.FirstIndent() && S.SpaceBefore() == P.SpaceBefore() &&
         S.SpaceAfter() == P.SpaceAfter() && S.Background().Color() == P.Background().Color() &&
         S.Options() == P.Options() && SameLineSpacing(S, W) && (!CompareTabs || S.Tabs().IsEqual(P.Tabs())) &&
         SameBorder(S, P);
}

}  // namespace

// --- Text styles ------------------------------------------------------------------------------------

std::string FontNameText(const TMVRTFReader& Reader, const TMVRTFFont& Font) {
  if (std::all_of(Font.Name.begin(), Font.Name.end(), [](char C) { return uint8_t(C) < 0x80; }))
    return Font.Name;
  uint32_t Page = Font.Charset == 1 ? Reader.CodePage() : Font.Charset == 254 ? 437 : mvx::CodePageOfCharset(Font.Charset);
  if (Page == 0)
    Page = Reader.CodePage() != 0 ? Reader.CodePage() : 1252;
  return mvx::WideToUtf8(mvx::AnsiToWide(Page, Font.Name));
}

void DeclareFontFamily(const TMVRTFFont& Font, const std::string& Name) {
  // The family numbers 1 to 5 are the catalogue's kinds in the high nibble; \fnil, \ftech and
  // \fbidi say nothing about the look.
  if (Font.Family >= 1 && Font.Family <= 5)
    DeclareFaceFamily(Name, uint8_t(Font.Family << 4));
}

int32_t TMVRTFDocumentBuilder::DefaultTextStyle() const {
  return FSettings.TextStyleMode() == mvrsUseSpecified ? FSettings.TextStyleNo() : 0;
}

// A run formatted as one of the last few gets the same style: styles are only added during a
// read, so a choice made stays the choice.
int32_t TMVRTFDocumentBuilder::ChooseTextStyle(bool Unicode, bool Hyperlink, bool NoteReference) {
  if (FSettings.TextStyleMode() == mvrsUseSpecified || FStyle == nullptr)
    return DefaultTextStyle();
  const TMVRTFCharProperties& Char = FReader->State().CharProps;
  const TTextStyleKey Key{Char.FontIndex,      Char.FontNameOverride, Char.Size,        Char.Color,
                          Char.BackColor,      Char.UnderlineColor,   Char.Style,       Char.StyleEx,
                          Char.UnderlineKind,  Char.CharScaleX,       Char.CharSpacing, Char.SubSuperScript,
                          Char.VShift,         Char.UpDownProportion, Unicode,          Hyperlink,
                          NoteReference};
  for (const auto& [Known, StyleNo] : FTextStyleCache)
    if (Known == Key)
      return StyleNo;
  const int32_t StyleNo = FSettings.TextStyleMode() == mvrsUseClosest
                              ? ClosestTextStyle(Unicode, Hyperlink, NoteReference)
                              : EqualOrNewTextStyle(Unicode, Hyperlink, NoteReference);
  constexpr size_t CacheSize = 8;
  if (FTextStyleCache.size() < CacheSize)
    FTextStyleCache.emplace_back(Key, StyleNo);
  else
    FTextStyleCache[FTextStyleCacheNext] = {Key, StyleNo};
  FTextStyleCacheNext = (FTextStyleCacheNext + 1) % CacheSize;
  return StyleNo;
}

// The current character formatting as a text style: font name (a SYMBOL field's override, else
// the font table's), charset (Symbol and Wingdings overrides give 2; 254 counts as 0), sizes,
// colours, style bits, scale, spacing in pixels, vertical shift in percent of the size.
void TMVRTFDocumentBuilder::FillTextStyle(TFontInfo& Style, bool Unicode, bool Hyperlink,
                                          bool NoteReference) const {
  const TMVRTFCharProperties& Char = FReader->State().CharProps;
  const TMVRTFFontList& Fonts = FReader->FontTable();
  const TFontInfo& First = *FStyle->TextStyles().Items(0);
  std::string FontName = First.FontName();
  uint8_t Charset = First.Charset();
  if (Char.FontIndex >= 0 && size_t(Char.FontIndex) < Fonts.size()) {
    const TMVRTFFont& Font = Fonts[size_t(Char.FontIndex)];
    FontName = FontNameText(*FReader, Font);
    Charset = Font.Charset;
    DeclareFontFamily(Font, FontName);
  }
  if (!Char.FontNameOverride.empty()) {
    FontName = Char.FontNameOverride;
    if (FontName == "Symbol" || FontName == "Wingdings")
      Charset = 2;
  }
  if (Charset == 254)
    Charset = 0;
  if (Charset == 1)
    Charset = DefaultCharsetFor(FReader->CodePage(), FStyle->DefCodePage());
  int32_t Size = Char.Size == 0 ? 1 : Char.Size;
  // Raised or lowered text at the share of the size the file asks for (never above the size).
  if (Char.VShift != 0 && Char.SubSuperScript == 0 && Char.UpDownProportion > 0)
    Size = std::max(1, int32_t(Round(double(Size) * std::min(Char.UpDownProportion, 10000) / 10000.0)));
  Style.SetFontName(FontName);
  Style.SetCharset(Charset);
  Style.SetSize(Size);
  Style.SetColor(Char.Color);
  Style.SetBackColor(Char.BackColor);
  Style.SetUnderlineColor(Char.UnderlineColor);
  TFontStyles Bits;
  Bits.Bits = uint8_t(Char.Style & 0x0F);
  Style.SetStyle(Bits);
  TMVFontStyles Extra;
  if (Char.StyleEx & rtf_fsex_AllCaps)
    Extra.Include(mvfsAllCaps);
  Style.SetStyleEx(Extra);
  Style.SetUnderlineType(TMVUnderlineType(std::min<uint8_t>(Char.UnderlineKind, mvutThickDashDotDotted)));
  Style.SetCharScale(Char.CharScaleX);
  Style.SetCharSpacing(TwipsToPixels(Char.CharSpacing));
  Style.SetSubSuperScriptType(Char.SubSuperScript == 1   ? mvsssSubscript
                              : Char.SubSuperScript == 2 ? mvsssSuperScript
                                                         : mvsssNormal);
  Style.SetVShift(int32_t(Round(double(Char.VShift) * 50.0 / Size)));
  Style.SetProtection(WantedProtection(NoteReference));
  Style.SetUnicode(Unicode);
  Style.SetJump(Hyperlink);
}

int32_t TMVRTFDocumentBuilder::ClosestTextStyle(bool Unicode, bool Hyperlink, bool NoteReference) const {
  TFontInfo Wanted;
  FillTextStyle(Wanted, Unicode, Hyperlink, NoteReference);
  const TFontInfos& Styles = FStyle->TextStyles();
  int32_t Best = 0, BestScore = 0;
  for (int32_t I = 0; I < Styles.Count(); ++I) {
    const TFontInfo& Style = *Styles.Items(I);
    if (!TextCandidate(Style, I, Unicode, Hyperlink, FSettings.UseHypertextStyles, FSettings.StyleFilter))
      continue;
    const int32_t Score = TextScore(Style, Wanted, NoteReference);
    if (Score > BestScore) {
      Best = I;
      BestScore = Score;
    }
  }
  return Best;
}

int32_t TMVRTFDocumentBuilder::EqualOrNewTextStyle(bool Unicode, bool Hyperlink, bool NoteReference) {
  TFontInfo Wanted;
  FillTextStyle(Wanted, Unicode, Hyperlink, NoteReference);
  TFontInfos& Styles = FStyle->TextStyles();
  const bool CompareFontName = !FReader->FontTable().empty();
  for (int32_t I = 0; I < Styles.Count(); ++I) {
    const TFontInfo& Style = *Styles.Items(I);
    const bool JumpFits = Hyperlink ? Style.Jump() : (!Style.Jump() || FSettings.UseHypertextStyles);
    if (JumpFits && SameTextStyle(Style, Wanted, CompareFontName))
      return I;
  }
  TFontInfo* Added = Styles.Add();
  Added->Assign(&Wanted);
  Added->SetStyleName(Wanted.FontName());
  Added->SetStandard(false);
  return Styles.Count() - 1;
}

// --- Paragraph styles -------------------------------------------------------------------------------

namespace {
int32_t ParagraphOfItemBefore(const TCustomMVData& Document, int32_t Index) {
  if (Index <= 0 || Index > Document.GetItemCount())
    return 0;
  return Document.GetItem(Index - 1)->ParaNo;
}
}  // namespace

int32_t TMVRTFDocumentBuilder::ChooseParaStyle(TMVRTFPosition Position) {
  if (AdjustPosition(Position) != rtf_ts_NewPara) {
    const int32_t Index = FCurrent == &FTarget ? FInsertIndex : FCurrent->GetItemCount();
    return ParagraphOfItemBefore(*FCurrent, Index);
  }
  if (FSettings.ParaStyleMode() == mvrsUseSpecified || FStyle == nullptr)
    return FSettings.ParaStyleMode() == mvrsUseSpecified ? FSettings.ParaStyleNo() : 0;
  if (FSettings.ParaStyleMode() == mvrsUseClosest)
    return ClosestParaStyle();
  return EqualOrNewParaStyle();
}

namespace {
// The paragraph of the reader in pixels: indents, spacing, alignment, background, keep flags,
// line spacing, tabs and the converted border sides.
void ReadWantedPara(const TMVRTFParaProperties& Para, int32_t PixelsPerInch, TWantedPara& W) {
  auto Px = [&](int32_t Twips) { return int32_t(Round(double(Twips) * PixelsPerInch / 1440.0)); };
  TParaInfo& S = W.Style;
  // A right-to-left paragraph starts at the right: its \li is the indent there (as the peers
  // draw it), while the engine's indents are the sides of the page. Left-to-right is what a
  // paragraph without a direction reads anyway, so only right-to-left is kept (an explicit
  // left-to-right paragraph would no longer be justified).
  const bool RightToLeft = Para.Direction == 2;
  S.SetBiDiMode(RightToLeft ? mvbdRightToLeft : mvbdUnspecified);
  S.SetLeftIndent(Px(RightToLeft ? Para.RightIndent : Para.LeftIndent));
  S.SetRightIndent(Px(RightToLeft ? Para.LeftIndent : Para.RightIndent));
  S.SetFirstIndent(Px(Para.FirstIndent));
  S.SetSpaceBefore(Px(Para.SpaceBefore));
  S.SetSpaceAfter(Px(Para.SpaceAfter));
  S.SetAlignment(Para.Alignment <= 3 ? TMVAlignment(Para.Alignment) : mvaLeft);
  S.Background().SetColor(Para.BackColor);
  TMVParaOptions Options;
  if (Para.KeepTogether)
    Options.Include(mvpaoKeepLinesTogether);
  if (Para.KeepWithNext)
    Options.Include(mvpaoKeepWithNext);
  S.SetOptions(Options);
  W.Multiple = Para.LineSpacingMultiple != 0;
  W.Percent = std::max(std::abs(Para.LineSpacing) * 100 / 240, 100);
  if (W.Multiple)
    S.SetLineSpacing(W.Percent);
  if (Para.Tabs)
    for (const TMVRTFTab& Tab : *Para.Tabs) {
      TMVTabInfo* Added = S.Tabs().Add();
      Added->SetPosition(Px(Tab.Position));
      Added->SetAlign(ConvertTabAlign(Tab.Align));
      Added->SetLeader(ConvertTabLeader(Tab.Leader));
    }
  if (Para.Border)
    for (int Side = 0; Side < 4; ++Side)
      if (Para.Border->Sides[Side])
        W.Sides[Side] = ConvertSide(*Para.Border->Sides[Side], Side >= 2, PixelsPerInch);
  SetBorderOf(S, W);
  W.HasBorder = S.Border().Style() != mvbNone;
}
}  // namespace

int32_t TMVRTFDocumentBuilder::ClosestParaStyle() const {
  TWantedPara Wanted;
  ReadWantedPara(FReader->State().ParaProps, GetScreenPixelsPerInch(), Wanted);
  const TParaInfos& Styles = FStyle->ParaStyles();
  const bool CompareTabs = FStyle->SpacesInTab() <= 0;
  int32_t Best = 0, BestScore = 0;
  for (int32_t I = 0; I < Styles.Count(); ++I) {
    if (FSettings.StyleFilter && !FSettings.StyleFilter(mvskPara, I))
      continue;
    const int32_t Score = ParaScore(*Styles.Items(I), Wanted, CompareTabs);
    if (Score > BestScore) {
      Best = I;
      BestScore = Score;
    }
  }
  return Best;
}

namespace {
std::string Trimmed(const std::string& Text) {
  const size_t First = Text.find_first_not_of(' ');
  if (First == std::string::npos)
    return {};
  return Text.substr(First, Text.find_last_not_of(' ') - First + 1);
}

// A style-sheet entry's name as text (UTF-8): its bytes are in the document's code page.
std::string EntryName(const TMVRTFReader& Reader, const TMVRTFStyleSheetEntry& Entry) {
  const std::string Name = Trimmed(Entry.Name);
  if (std::all_of(Name.begin(), Name.end(), [](char C) { return uint8_t(C) < 0x80; }))
    return Name;
  return mvx::WideToUtf8(mvx::AnsiToWide(Reader.CodePage() != 0 ? Reader.CodePage() : 1252, Name));
}

// The name of the paragraph's style in the file: its style-sheet entry's, for every paragraph
// style but the file's default one (number 0), which our default styles stand for. Empty when
// the paragraph has none.
std::string FileStyleName(const TMVRTFReader& Reader, int32_t Number) {
  if (Number == 0)
    return {};
  const TMVRTFStyleSheetEntry* Entry = Reader.StyleEntry(Number);
  return Entry != nullptr && Entry->Kind == 1 ? EntryName(Reader, *Entry) : std::string();
}

// Whether Name is that of a paragraph style of the file: a paragraph without such a style does
// not take one of those.
bool IsFileStyleName(const TMVRTFReader& Reader, const std::string& Name) {
  return std::any_of(Reader.StyleSheet().begin(), Reader.StyleSheet().end(), [&](const TMVRTFStyleSheetEntry& Entry) {
    return Entry.Kind == 1 && Entry.Number != 0 && EntryName(Reader, Entry) == Name;
  });
}
}  // namespace

// A paragraph of a named style of the file takes a style of that name; others a style of none
// of the file's names.
int32_t TMVRTFDocumentBuilder::EqualOrNewParaStyle() {
  TWantedPara Wanted;
  const TMVRTFParaProperties& Para = FReader->State().ParaProps;
  ReadWantedPara(Para, GetScreenPixelsPerInch(), Wanted);
  const std::string Name = FileStyleName(*FReader, Para.StyleNumber);
  // Indents and spacing make room for the border: at least its offset and its lines.
  TParaInfo& P = Wanted.Style;
  const int32_t D = P.Border().GetTotalWidth() - 1;
  if (Wanted.HasBorder) {
    P.SetLeftIndent(std::max(P.LeftIndent(), Wanted.Sides[0].Offset + D));
    P.SetSpaceBefore(std::max(P.SpaceBefore(), Wanted.Sides[1].Offset + D));
    P.SetRightIndent(std::max(P.RightIndent(), Wanted.Sides[2].Offset + D));
    P.SetSpaceAfter(std::max(P.SpaceAfter(), Wanted.Sides[3].Offset + D));
  }
  TParaInfos& Styles = FStyle->ParaStyles();
  const bool CompareTabs = FStyle->SpacesInTab() <= 0;
  for (int32_t I = 0; I < Styles.Count(); ++I) {
    const TParaInfo& Style = *Styles.Items(I);
    if (!SameParaStyle(Style, Wanted, CompareTabs))
      continue;
    if (Name.empty() ? !IsFileStyleName(*FReader, Style.StyleName()) : Style.StyleName() == Name)
      return I;
  }
  TParaInfo* Added = Styles.Add();
  Added->Assign(&P);
  Added->SetStyleName(Name.empty() ? "Paragraph Style" : Name);
  // A style named after one of the file's own belongs to the sheet's set (writers save it by its
  // name); one made only for direct formatting does not.
  Added->SetStandard(!Name.empty());
  if (!Wanted.Multiple)
    Added->SetLineSpacing(100);
  return Styles.Count() - 1;
}

int32_t TMVRTFDocumentBuilder::DefaultParaStyle(TMVAlignment Alignment) {
  if (FSettings.ParaStyleMode() == mvrsUseSpecified)
    return FSettings.ParaStyleNo();
  if (FSettings.ParaStyleMode() == mvrsUseClosest || FStyle == nullptr)
    return 0;
  if (Alignment == mvaLeft && FDefaultParaStyle >= 0)
    return FDefaultParaStyle;
  TParaInfos& Styles = FStyle->ParaStyles();
  const TParaInfo& First = *Styles.Items(0);
  int32_t Result = 0;
  if (First.LeftIndent() != 0 || First.RightIndent() != 0 || First.FirstIndent() != 0 ||
      First.Alignment() != Alignment) {
    TParaInfo Wanted;
    Wanted.Assign(&First);
    Wanted.SetLeftIndent(0);
    Wanted.SetRightIndent(0);
    Wanted.SetFirstIndent(0);
    Wanted.SetAlignment(Alignment);
    Result = -1;
    for (int32_t I = 0; I < Styles.Count() && Result < 0; ++I)
      if (Styles.Items(I)->SameAs(Wanted, true, true))
        Result = I;
    if (Result < 0) {
      TParaInfo* Added = Styles.Add();
      Added->Assign(&Wanted);
      Added->SetStandard(false);
      Result = Styles.Count() - 1;
    }
  }
  if (Alignment == mvaLeft)
    FDefaultParaStyle = Result;
  return Result;
}
