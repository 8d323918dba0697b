// The RTF writer's text: the escapes, UTF-16 runs, list level texts, and the formatting of
// paragraphs and text styles.
#include "formats/rtf/RTFWriter.h"
#include "formats/rtf/RTFWriterContext.h"

#include <array>

#include "engine/model/FontInfo.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/ListStyles.h"
#include "engine/model/MVStyle.h"
#include "engine/model/ParaInfo.h"
#include "engine/model/Tabs.h"
#include "platform/CodePage.h"
#include "platform/Format.h"
#include "platform/Numbers.h"

namespace mvx {

namespace {

constexpr char HexDigits[] = "0123456789abcdef";
constexpr char UpperHexDigits[] = "0123456789ABCDEF";

void AppendHexByte(std::string& Out, uint8_t Byte) {
  Out += "\\'";
  Out += HexDigits[Byte >> 4];
  Out += HexDigits[Byte & 15];
}

std::string HexByte(uint8_t Byte) {
  std::string Out;
  AppendHexByte(Out, Byte);
  return Out;
}

// The keyword of a typographic UTF-16 unit; null for any other unit.
const char* UnicodeKeyword(char16_t Unit) {
  switch (Unit) {
    case 0x0095: return "\\bullet ";
    case 0x00A0: return "\\~";
    case 0x00AD: return "\\-";
    case 0x2002: return "\\enspace ";
    case 0x2003: return "\\emspace ";
    case 0x2005: return "\\qmspace ";
    case 0x2013: return "\\endash ";
    case 0x2014: return "\\emdash ";
    case 0x2018: return "\\lquote ";
    case 0x2019: return "\\rquote ";
    case 0x201C: return "\\ldblquote ";
    case 0x201D: return "\\rdblquote ";
    default: return nullptr;
  }
}

// The fallback after "\uN": every byte that is not a plain printable ASCII character as "\'hh".
// Readers skip escaped bytes as the fallback, but some take a keyword there ("\bullet") for a
// character of its own (the bullet shows twice) or a control symbol ("\{", the trail byte of
// many double-byte characters) for a brace of the text.
void AppendFallbackBytes(std::string& Out, std::string_view Form) {
  for (char C : Form) {
    const uint8_t B = uint8_t(C);
    if (B >= 32 && B < 127 && C != '\\' && C != '{' && C != '}')
      Out += C;
    else
      AppendHexByte(Out, B);
  }
}

// "\uN " with the unit as a signed 16-bit number, and its single-byte form when duplicating.
void AppendUnicodeUnit(std::string& Out, char16_t Unit, uint32_t CodePage, bool Duplicate) {
  AnsiString Form;
  if (Duplicate && (!TryWideToAnsi(CodePage, std::u16string_view(&Unit, 1), Form) || Form.empty()))
    Form = "?";
  const bool OtherLength = Duplicate && Form.size() != 1;
  if (OtherLength)
    Out += "\\uc" + std::to_string(Form.size());
  Out += "\\u" + std::to_string(int32_t(int16_t(Unit))) + " ";
  if (!Duplicate)
    return;
  AppendFallbackBytes(Out, Form);
  if (OtherLength)
    Out += "\\uc1 ";
}

bool IsAsciiAlphaNumeric(char C) {
  return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}

// Safe in a quoted field argument and left alone by percent decoding.
bool IsPlainArgumentByte(uint8_t B) {
  return B > 32 && B < 127 && B != '"' && B != '\\' && B != '{' && B != '}' && B != '%';
}

// A level text that is only a bullet, for a pattern the formatter refused.
void BulletLevelText(std::string& LevelText, std::string& LevelNumbers) {
  LevelText = "\\'01\\u8226 ?";
  LevelNumbers.clear();
}

// Level text = the length byte and Body; false when the length does not fit the byte.
bool LengthPrefixed(size_t Length, const std::string& Body, std::string& LevelText) {
  if (Length > 255)
    return false;
  LevelText = HexByte(uint8_t(Length)) + Body;
  return true;
}

// Numbered levels: FormatString is filled once with the level-number places "\'00".."\'08"
// (the body) and once with the characters 0..8 (the probe, whose low characters say where the
// numbers are). Both go through the safe formatter, so a pattern from a file that asks for more
// than the nine arguments, or for the wrong kind, is refused instead of read past them.
bool NumberedLevelText(const TMVListLevel& Level, std::string& LevelText, std::string& LevelNumbers) {
  static constexpr std::array<const char*, 9> Places = {"\\'00", "\\'01", "\\'02", "\\'03", "\\'04",
                                                        "\\'05", "\\'06", "\\'07", "\\'08"};
  std::array<TFormatArg, 9> BodyArgs{Places[0], Places[1], Places[2], Places[3], Places[4],
                                     Places[5], Places[6], Places[7], Places[8]};
  std::array<TFormatArg, 9> ProbeArgs{char(0), char(1), char(2), char(3), char(4), char(5), char(6), char(7), char(8)};
  std::string Body, Probe;
  if (!TryFormat(Body, EscapeRTFText(Level.FormatString(), false, false), BodyArgs) ||
      !TryFormat(Probe, Level.FormatString(), ProbeArgs))
    return false;
  LevelNumbers.clear();
  for (size_t I = 0; I < Probe.size() && I < 255; ++I)
    if (uint8_t(Probe[I]) < 9)
      AppendHexByte(LevelNumbers, uint8_t(I + 1));
  return LengthPrefixed(Probe.size(), Body, LevelText);
}

}  // namespace

std::string EscapeRTFText(std::string_view Text, bool Raw, bool SpecialKeywords) {
  std::string Out;
  Out.reserve(Text.size() + 8);
  for (char C : Text) {
    const uint8_t B = uint8_t(C);
    if (!Raw && (C == '\\' || C == '{' || C == '}')) {
      Out += '\\';
      Out += C;
    } else if (B >= 32 && B <= 127)
      Out += C;
    else if (SpecialKeywords && B == 0x95)
      Out += "\\bullet ";
    else if (SpecialKeywords && B == 0xA0)
      Out += "\\~";
    else
      AppendHexByte(Out, B);
  }
  return Out;
}

std::string EscapeRTFFieldArgument(std::string_view Text) {
  std::string Out;
  Out.reserve(Text.size());
  for (char C : Text) {
    const uint8_t B = uint8_t(C);
    if (IsPlainArgumentByte(B)) {
      Out += C;
      continue;
    }
    Out += '%';
    Out += UpperHexDigits[B >> 4];
    Out += UpperHexDigits[B & 15];
  }
  return Out;
}

std::string EscapeRTFBookmarkName(std::string_view Name) {
  std::string Out(Name);
  for (char& C : Out)
    if (!IsAsciiAlphaNumeric(C))
      C = '_';
  return Out;
}

std::string RTFUnicodeText(std::u16string_view Text, uint32_t CodePage, bool Raw, bool Duplicate) {
  std::string Out;
  Out.reserve(Text.size() + 8);
  for (char16_t Unit : Text) {
    if (Unit >= 1 && Unit <= 127) {
      const char C = char(Unit);
      Out += EscapeRTFText(std::string_view(&C, 1), Raw, true);
    } else if (const char* Keyword = Raw ? nullptr : UnicodeKeyword(Unit))
      Out += Keyword;
    else
      AppendUnicodeUnit(Out, Unit, CodePage, Duplicate);
  }
  return Out;
}

std::string RTFSingleByteText(std::string_view Text, uint32_t CodePage, uint32_t FileCodePage, bool Duplicate) {
  const uint32_t Page = ResolveCodePage(CodePage);
  if (Page == ResolveCodePage(FileCodePage) && !IsDBCSCodePage(Page))
    return EscapeRTFText(Text, false, true);
  return RTFUnicodeText(AnsiToWide(Page, Text), Page, false, Duplicate);
}

void BuildRTFLevelText(const TMVListLevel& Level, uint32_t CodePage, bool Duplicate, std::string& LevelText,
                       std::string& LevelNumbers) {
  LevelNumbers.clear();
  bool Made = true;
  switch (Level.ListType()) {
    case mvlstBullet: {
      const std::string_view Bullet = std::string_view(Level.FormatString()).substr(0, 255);
      Made = LengthPrefixed(Bullet.size(), EscapeRTFText(Bullet, false, false), LevelText);
      break;
    }
    case mvlstDecimal:
    case mvlstLowerAlpha:
    case mvlstUpperAlpha:
    case mvlstLowerRoman:
    case mvlstUpperRoman:
    case mvlstImageListCounter: Made = NumberedLevelText(Level, LevelText, LevelNumbers); break;
    case mvlstUnicodeBullet: {
      const std::u16string_view Bullet = std::u16string_view(Level.FormatStringW()).substr(0, 255);
      Made = LengthPrefixed(Bullet.size(), RTFUnicodeText(Bullet, CodePage, false, Duplicate), LevelText);
      break;
    }
    case mvlstPicture:
    case mvlstImageList: LevelText = "\\'00"; break;
  }
  if (!Made)
    BulletLevelText(LevelText, LevelNumbers);
}

}  // namespace mvx

namespace mvx::rtfwriter {

namespace {

const char* AlignmentLetter(TMVAlignment Alignment) {
  switch (Alignment) {
    case mvaLeft: return "l";
    case mvaRight: return "r";
    case mvaCenter: return "c";
    case mvaJustify: return "j";
  }
  return "l";
}

const char* TabLeader(const std::string& Leader) {
  switch (Leader[0]) {
    case '-': return "\\tlhyph";
    case '=': return "\\tleq";
    case '_': return "\\tlul";
    case '\xB7': return "\\tlmdot";
    default: return "\\tldot";
  }
}

// Tabs past Threshold (the list level's text start, or 0).
std::string ParaTabs(const TCustomMVParaInfo& Para, int32_t Threshold, const TWriteContext& Context) {
  std::string Out;
  const TMVTabInfos& Tabs = Para.Tabs();
  for (int32_t I = 0; I < Tabs.Count(); ++I) {
    const TMVTabInfo& Tab = *Tabs.Items(I);
    if (Tab.Position() <= Threshold)
      continue;
    if (Tab.Align() == mvtaRight)
      Out += "\\tqr";
    else if (Tab.Align() == mvtaCenter)
      Out += "\\tqc";
    if (!Tab.Leader().empty())
      Out += TabLeader(Tab.Leader());
    Out += "\\tx" + std::to_string(Context.Twips(Tab.Position()));
  }
  return Out;
}

const char* BorderForm(TMVBorderStyle Style, bool RightBottom) {
  switch (Style) {
    case mvbSingle: return "\\brdrs";
    case mvbDouble: return "\\brdrdb";
    case mvbTriple: return "\\brdrtriple";
    case mvbThickInside: return RightBottom ? "\\brdrtnthmg" : "\\brdrthtnmg";
    case mvbThickOutside: return RightBottom ? "\\brdrthtnmg" : "\\brdrtnthmg";
    case mvbNone: break;
  }
  return "";
}

std::string ParaBorder(const TCustomMVParaInfo& Para, const TWriteContext& Context) {
  const TMVBorder& Border = Para.Border();
  if (Border.Style() == mvbNone || Border.Color() == clNone)
    return "";
  const bool Thick = Border.Style() == mvbThickInside || Border.Style() == mvbThickOutside;
  const std::string Tail = "\\brdrcf" + std::to_string(Context.ColorIndex(Border.Color())) + "\\brdrw" +
                           std::to_string(Context.Twips(Border.Width() * (Thick ? 2 : 1)));
  const std::string LeftTop = BorderForm(Border.Style(), false) + Tail;
  const std::string RightBottom = BorderForm(Border.Style(), true) + Tail;
  const TMVRect& Offsets = Border.BorderOffsets();
  const TMVBooleanRect& Sides = Border.VisibleBorders();
  std::string Out = "\\brdrbtw";
  const auto Side = [&](bool Visible, const char* Keyword, int32_t Offset, const std::string& Form) {
    if (Visible)
      Out += Keyword + std::to_string(Context.Twips(Offset)) + Form;
  };
  Side(Sides.Left(), "\\brdrl\\brsp", Offsets.Left(), LeftTop);
  Side(Sides.Top(), "\\brdrt\\brsp", Offsets.Top(), LeftTop);
  Side(Sides.Right(), "\\brdrr\\brsp", Offsets.Right(), RightBottom);
  Side(Sides.Bottom(), "\\brdrb\\brsp", Offsets.Bottom(), RightBottom);
  return Out;
}

const TMVListLevel* MarkerLevel(const TCustomMVItemInfo* Item, const TMVStyle& Style) {
  const auto* Marker = dynamic_cast<const TMVMarkerItemInfo*>(Item);
  return Marker ? Marker->GetLevelInfo(Style.ListStyles()) : nullptr;
}

std::string SpacingAndKeeping(const TCustomMVParaInfo& Para) {
  std::string Out;
  if (Para.LineSpacingType() == mvlsPercent && Para.LineSpacing() > 100)
    Out += "\\sl" + std::to_string(Para.LineSpacing() * 240 / 100) + "\\slmult1";
  if (Para.Options().Contains(mvpaoKeepLinesTogether))
    Out += "\\keep";
  if (Para.Options().Contains(mvpaoKeepWithNext))
    Out += "\\keepn";
  return Out;
}

// RTF gives a right-to-left paragraph's indents from where it starts: \li is the one at the
// right and \ri the one at the left, the other way round to the style's sides.
int32_t StartIndent(const TCustomMVParaInfo& Para) {
  return Para.BiDiMode() == mvbdRightToLeft ? Para.RightIndent() : Para.LeftIndent();
}
int32_t EndIndent(const TCustomMVParaInfo& Para) {
  return Para.BiDiMode() == mvbdRightToLeft ? Para.LeftIndent() : Para.RightIndent();
}

// The list level's indents when the paragraph has a marker, else the style's.
std::string Indents(const TCustomMVParaInfo& Para, const TWriteContext& Context) {
  if (const TMVListLevel* Level = Context.LastListLevel)
    return LevelIndents(*Level, Context.Tables.TwipsPerPixel);
  return "\\fi" + std::to_string(Context.Twips(Para.FirstIndent())) + "\\li" +
         std::to_string(Context.Twips(StartIndent(Para)));
}

// Tabs at or before a list level's text start are the marker's.
int32_t TabThreshold(const TWriteContext& Context) {
  const TMVListLevel* Level = Context.LastListLevel;
  return Level ? Level->LeftIndent() + Level->FirstIndent() : 0;
}

std::string AlignmentAndSpaces(const TCustomMVParaInfo& Para, const TWriteContext& Context) {
  std::string Out = std::string("\\q") + AlignmentLetter(Para.Alignment()) + "\\ri" +
                    std::to_string(Context.Twips(EndIndent(Para))) + "\\sb" +
                    std::to_string(Context.Twips(Para.SpaceBefore())) + "\\sa" +
                    std::to_string(Context.Twips(Para.SpaceAfter()));
  if (Para.BiDiMode() == mvbdLeftToRight)
    Out += "\\ltrpar";
  else if (Para.BiDiMode() == mvbdRightToLeft)
    Out += "\\rtlpar";
  return Out;
}

}  // namespace

std::string LevelIndents(const TMVListLevel& Level, double TwipsPerPixel) {
  const auto T = [&](int32_t Pixels) { return std::to_string(int32_t(Round(Pixels * TwipsPerPixel))); };
  return "\\li" + T(Level.LeftIndent()) + "\\fi" + T(Level.MarkerIndent() - Level.LeftIndent()) +
         "\\jclisttab\\tx" + T(Level.LeftIndent() + Level.FirstIndent());
}

void WriteParaFormatting(TWriteContext& Context, int32_t ParaNo, bool InStyleSheet, const TCustomMVItemInfo* Marker) {
  if (!InStyleSheet)
    Context.CurrentParaNo = ParaNo;  // step 1
  const TParaInfos& Styles = Context.Style.ParaStyles();
  const TParaInfo& Para = *Styles.Items(ParaNo >= 0 && ParaNo < Styles.Count() ? ParaNo : 0);
  std::string Out = SpacingAndKeeping(Para);  // steps 2, 3
  Context.LastListLevel = MarkerLevel(Marker, Context.Style);
  Out += Indents(Para, Context);                 // step 4
  Out += ParaTabs(Para, TabThreshold(Context), Context);  // step 5
  Out += AlignmentAndSpaces(Para, Context);      // steps 6, 7
  if (Para.Background().Color() != clNone)       // step 8
    Out += "\\cbpat" + std::to_string(Context.ColorIndex(Para.Background().Color()));
  Out += ParaBorder(Para, Context);              // step 9
  if (!InStyleSheet) {                           // step 10
    // Inside a table at any depth: readers of nested tables want both.
    Out += "\\itap" + std::to_string(Context.Level);
    if (Context.Level >= 1)
      Out += "\\intbl";
  }
  Out += Context.Extra(mv_rtfs_ParaStyle, &Para, ParaNo, -1, InStyleSheet);  // step 11
  Out += ' ';
  Context.Out.Put(Out);
}

void WriteTextStyle(TWriteContext& Context, int32_t StyleNo, bool InStyleSheet) {
  if (!InStyleSheet)
    Context.CurrentTextStyleNo = StyleNo;
  const TFontInfos& Styles = Context.Style.TextStyles();
  const int32_t Index = StyleNo >= 0 && StyleNo < Styles.Count() ? StyleNo : 0;
  Styles.Items(Index)->SaveRTFToStream(Context.Out, Index, Context.Tables.StyleToFont, Context.Tables.Colors,
                                       Context.Tables.TwipsPerPixel);
  Context.Out.Put(Context.Extra(mv_rtfs_TextStyle, Styles.Items(Index), Index, -1, InStyleSheet));
  Context.Out.Put(" ");
}

}  // namespace mvx::rtfwriter
