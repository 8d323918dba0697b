/*
 * Turns one list marker into its printed forms: a measured box, a drawing on a canvas, RTF, HTML
 * and plain text. The public functions ask the marker for its list level first, do nothing or give
 * an empty result when there is none, and then branch on the level's list type. Counter,
 * DisplayText and Reset must already be set on the marker, because nothing here computes them.
 * Measuring and drawing share SetMarkerFont, so the text is drawn in the font it was measured in
 * when both get the same style resolution. The RTF writer also keeps running override numbers in a
 * list owned by the caller, so the order in which markers are saved affects its output.
 */
#include "engine/model/ListMarkerDrawing.h"

#include "engine/model/FormatServices.h"
#include "engine/model/MVList.h"
#include "engine/model/MVStyle.h"
#include "platform/CodePage.h"
#include "platform/Format.h"
#include "platform/Numbers.h"
#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"
#include "platform/pictures/ImageList.h"
#include "platform/pictures/Picture.h"

namespace {

void Write(TStream& Stream, std::string_view Text) { Stream.WriteBuffer(Text.data(), int64_t(Text.size())); }

// Scales a screen distance by the horizontal device-to-screen ratio; a null resolution leaves it
// unchanged. For example, 24 pixels at 96 screen and 600 device pixels per inch become 150.
int32_t ToDeviceX(int32_t Value, const TMVDeviceResolution* R) {
  return R ? MulDiv(Value, R->DevicePixelsPerInchX, R->ScreenPixelsPerInchX) : Value;
}

// Unicode bullets are excluded because their text is UTF-16 from FormatStringW, not byte codes of
// a symbol font.
bool IsSymbolic(const TMVListLevel& V, const std::string& FontName) {
  return V.ListType() != mvlstUnicodeBullet &&
         (mvx::AnsiSameText(FontName, "Symbol") || mvx::AnsiSameText(FontName, "Wingdings"));
}

// From must not be empty, since an empty search text matches at each position.
std::string ReplaceEvery(std::string Text, std::string_view From, std::string_view To) {
  size_t Pos = 0;
  while ((Pos = Text.find(From, Pos)) != std::string::npos) {
    Text.replace(Pos, From.size(), To);
    // Stepping past the inserted text keeps it from being searched again, so the loop ends even
    // when To contains From.
    Pos += To.size();
  }
  return Text;
}

// Puts the low byte of each unit first, so the result is UTF-16LE carried in a byte string, two
// bytes per unit.
std::string WideToRaw(const WideString& Text) {
  std::string Raw;
  for (char16_t Unit : Text) {
    Raw += char(Unit & 0xFF);
    Raw += char(Unit >> 8);
  }
  return Raw;
}

// Symbol-font text: HTML entities for the letters and signs of the Symbol encoding that have a
// Unicode counterpart in the Greek block; others as they are.
std::string SymbolToHTML(const std::string& Text) {
  std::string Result;
  for (unsigned char C : Text) {
    uint32_t U = 0;
    if (C >= 0x41 && C <= 0x5A)
      U = 0x391 + (C - 0x41);
    else if (C >= 0x61 && C <= 0x7A)
      U = 0x3B1 + (C - 0x61);
    else if (C == 0xB7)
      U = 0x2022;
    // Zero stands for "no entity chosen", and such a byte goes out as escaped text. A byte 0x62
    // gives 0x3B1 + 1 = 0x3B2, written as &#946;.
    if (U)
      Result += Format("&#%d;", {U});
    else
      Result += mvx::EscapeHTMLText(std::string(1, char(C)));
  }
  return Result;
}

// Non-ASCII UTF-16 units as numeric entities.
std::string WideToHTML(const WideString& Text) {
  std::string Result;
  for (char16_t Unit : Text) {
    if (Unit < 128)
      Result += mvx::EscapeHTMLText(std::string(1, char(Unit)));
    else
      Result += Format("&#%d;", {uint32_t(Unit)});
  }
  return Result;
}

}  // namespace

// Splits the content width at the marker position into Before and After, then widens After to
// reach the text. ContentWidth must already be in device units, because the gap is scaled to them
// before the two are compared. With a left-aligned marker of width 10 and a gap of 24, Before is 0
// and After 24, so the box is 24 wide.
TMVMarkerBox ArrangeMarkerBox(const TMVListLevel& V, int32_t ContentWidth, int32_t ContentHeight,
                              int32_t ContentDescent, bool MinWidth, bool RightToLeft,
                              const TMVDeviceResolution* Resolution) {
  TMVMarkerBox Box;
  Box.Height = ContentHeight;
  Box.Descent = ContentDescent;
  const int32_t W = ContentWidth;
  // Step 3: the part of the content left of the marker position and the part right of it.
  int32_t Before = 0, After = W;
  switch (V.MarkerAlignment()) {
    case mvmaLeft: break;
    case mvmaRight:
      Before = W;
      After = 0;
      break;
    case mvmaCenter:
      // The odd pixel goes to the left part: a width of 11 gives After 5 and Before 6, and the two
      // still add up to W.
      After = W / 2;
      Before = W - After;
      break;
  }
  // Step 4: the distance from the marker position to the text.
  const int32_t Gap = ToDeviceX(V.LeftIndent() + V.FirstIndent() - V.MarkerIndent(), Resolution);
  // The part left of the marker position is not counted here, and Offset, Shift and Overhang stay
  // zero.
  if (MinWidth) {
    Box.Width = std::max(After, Gap);
    return Box;
  }
  // Content longer than the gap keeps its full width; a negative gap, from a marker placed right
  // of the text start, has no effect either.
  After = std::max(After, Gap);
  // With a right-aligned marker of width 10 and a gap of 24, Before is 10 and After 24. Left to
  // right, the content starts at -10 with no shift; right to left, Offset is 10 and Shift is 10 +
  // 24 - 10 = 24. The box is 34 wide in both cases.
  if (RightToLeft) {
    Box.Offset = Before;
    Box.Shift = Before + After - W;
  } else {
    Box.Offset = -Before;
    Box.Shift = 0;
  }
  Box.Width = Before + After;
  Box.Overhang = Box.Offset;
  return Box;
}

void SetMarkerFont(TCanvas& Canvas, TMVListLevel& V, int32_t StyleResolution) {
  TMVMarkerFont& Font = V.Font();
  // The canvas keeps its own resolution: the level's font is made at the size it asks for, in
  // the canvas's pixels (a printer's, a preview's), not at the resolution it was made with.
  const int32_t CanvasResolution = Canvas.Font().PixelsPerInch();
  // The canvas resolution has to be read before this call and put back after it, because the
  // assignment takes over the level font's settings.
  Canvas.Font().Assign(&Font);
  Canvas.Font().SetPixelsPerInch(CanvasResolution);
  // A negative height asks for the character height without internal leading. A 12 point font at a
  // style resolution of 96 gets -MulDiv(12, 96, 72) = -16. A font size of zero or less goes to the
  // second test instead.
  if (StyleResolution != 0 && Font.Size() > 0)
    Canvas.Font().SetHeight(-MulDiv(Font.Size(), StyleResolution, 72));
  else if (Font.PixelsPerInch() != CanvasResolution)
    Canvas.Font().SetSize(Font.Size());
  Canvas.SetTextCharacterExtra(0);
  Canvas.SetTextAlign(TA_LEFT);
}

namespace {

// The vertical ratio is kept apart from the horizontal one because a device may have different
// resolutions in the two directions.
int32_t ToDeviceY(int32_t Value, const TMVDeviceResolution* R) {
  return R ? MulDiv(Value, R->DevicePixelsPerInchY, R->ScreenPixelsPerInchY) : Value;
}

// The image of an image-list marker: ImageIndex, plus Counter - 1 for the counter kind.
int32_t MarkerImageIndex(const TMVMarkerItemInfo& Marker, const TMVListLevel& V) {
  return V.ImageIndex() + (V.ListType() == mvlstImageListCounter ? Marker.Counter - 1 : 0);
}

}  // namespace

// Finds the raw content size for the level's kind and leaves the placing to ArrangeMarkerBox. A
// level whose picture or image list is missing has content of size zero, yet its box still spans
// the gap to the text.
TMVMarkerBox MeasureMarker(const TMVMarkerItemInfo& Marker, const TMVListInfos& ListStyles, TCanvas& Canvas,
                           const TMVDeviceResolution* Resolution, bool MinWidth, bool RightToLeft,
                           int32_t StyleResolution) {
  TMVListLevel* V = Marker.GetLevelInfo(ListStyles);
  if (!V)
    return {};
  int32_t W = 0, H = 0, Descent = 0;
  switch (V->ListType()) {
    case mvlstPicture:
      if (V->HasPicture()) {
        W = ToDeviceX(V->PictureOrNull()->Graphic()->Width(), Resolution);
        H = ToDeviceY(V->PictureOrNull()->Graphic()->Height(), Resolution);
      }
      break;
    case mvlstImageList:
    case mvlstImageListCounter:
      if (V->ImageList()) {
        W = ToDeviceX(V->ImageList()->Width(), Resolution);
        H = ToDeviceY(V->ImageList()->Height(), Resolution);
      }
      break;
    default: {
      // The font must be on the canvas before the extent and metrics are read, as both describe
      // the current font. The canvas is left with this font.
      SetMarkerFont(Canvas, *V, StyleResolution);
      const TSize Size = V->ListType() == mvlstUnicodeBullet ? Canvas.TextExtent(std::u16string_view(V->FormatStringW()))
                                                             : Canvas.TextExtent(std::string_view(Marker.DisplayText));
      W = Size.cx;
      H = Size.cy;
      TTextMetric Metric;
      // Descent stays 0 when the metrics cannot be read, as it does for pictures and images.
      if (Canvas.GetTextMetrics(Metric))
        Descent = Metric.tmDescent;
      break;
    }
  }
  return ArrangeMarkerBox(*V, W, H, Descent, MinWidth, RightToLeft, Resolution);
}

void DrawMarker(const TMVMarkerItemInfo& Marker, const TMVListInfos& ListStyles, TCanvas& Canvas, int32_t X,
                int32_t Y, int32_t JustifyExtra, int32_t StyleResolution, TMVColorMode ColorMode) {
  TMVListLevel* V = Marker.GetLevelInfo(ListStyles);
  if (!V)
    return;
  // The extra justification space moves the content and does not widen it.
  X += JustifyExtra;
  switch (V->ListType()) {
    case mvlstPicture:
      if (V->HasPicture())
        Canvas.Draw(X, Y, *V->PictureOrNull()->Graphic());
      return;
    case mvlstImageList:
    case mvlstImageListCounter: {
      const int32_t Index = MarkerImageIndex(Marker, *V);
      // Counter grows with the list, so a long list can run past the last image; such a marker
      // draws nothing.
      if (V->ImageList() && Index >= 0 && Index < V->ImageList()->Count())
        V->ImageList()->Draw(Canvas, X, Y, Index, true);
      return;
    }
    default: break;
  }
  SetMarkerFont(Canvas, *V, StyleResolution);
  // The colour is changed after SetMarkerFont because assigning the level's font replaces the
  // canvas font's colour.
  Canvas.Font().SetColor(ApplyColorModeToTextColor(Canvas.Font().Color(), ColorMode));
  // A clear brush lets the paragraph background show behind the characters.
  Canvas.Brush().SetStyle(bsClear);
  if (V->ListType() == mvlstUnicodeBullet)
    Canvas.TextOut(X, Y, std::u16string_view(V->FormatStringW()));
  else
    Canvas.TextOut(X, Y, std::string_view(Marker.DisplayText));
}

// --- RTF -------------------------------------------------------------------------------------
void FillMarkerRTFTables(const TMVMarkerItemInfo& Marker, const TMVListInfos& ListStyles,
                         TMVIntegerList& ListOverrideCounts) {
  if (!Marker.Reset || Marker.ListNo < 0 || Marker.Level < 0)
    return;
  const TMVListLevel* V = Marker.GetLevelInfo(ListStyles);
  if (!V || !V->HasNumbering() || V->ListType() == mvlstImageListCounter)
    return;
  // Grows the list with zeros up to the entry needed: for ListNo 2 and an empty list, three
  // entries are added and the last one then becomes 1.
  while (ListOverrideCounts.Count() <= Marker.ListNo)
    ListOverrideCounts.Add(0);
  ListOverrideCounts.SetItem(Marker.ListNo, ListOverrideCounts.GetItem(Marker.ListNo) + 1);
}

// Text markers become a \listtext group, the literal text for readers that do not build lists
// themselves, followed by the list number and level outside the group. RunningOverrides is changed
// as markers are written, so they must be saved in document order, once each.
void SaveMarkerRTF(TStream& Stream, const TMVMarkerItemInfo& Marker, const TMVListInfos& ListStyles,
                   const TMVRTFOptions& Options, const std::string& FontRTF, const TMVIntegerList& ListOverrides,
                   TMVIntegerList& RunningOverrides, double TwipsPerPixel) {
  const TMVListLevel* V = Marker.GetLevelInfo(ListStyles);
  if (!V)
    return;
  switch (V->ListType()) {
    case mvlstPicture:
      if (V->HasPicture()) {
        TGraphic* Graphic = V->PictureOrNull()->Graphic();
        WriteRTFPicture(Stream, Graphic, Graphic->Width(), Graphic->Height(), false, Options, TwipsPerPixel);
      }
      return;
    case mvlstImageList:
    case mvlstImageListCounter:
      WriteRTFImageListPicture(Stream, V->ImageList(),
                               V->ImageIndex() + (V->ListType() == mvlstImageListCounter ? Marker.Counter - 1 : 0),
                               Options);
      return;
    default: break;
  }
  std::string Text;
  if (V->ListType() == mvlstUnicodeBullet) {
    for (char16_t Unit : V->FormatStringW())
      Text += Unit < 128 ? mvx::EscapeRTFText(std::string(1, char(Unit))) : Format("\\u%d?", {int32_t(int16_t(Unit))});
  } else
    Text = mvx::EscapeRTFText(Marker.DisplayText);
  int32_t Override = 0;
  // A restart takes the next number of its list: the first gives 1, the second 2. Image-list
  // counters returned above and use no number here, just as FillMarkerRTFTables leaves them
  // uncounted. Other markers use the current entry of ListOverrides, or 0 when the list has none.
  if (Marker.Reset && V->HasNumbering()) {
    while (RunningOverrides.Count() <= Marker.ListNo)
      RunningOverrides.Add(0);
    Override = RunningOverrides.GetItem(Marker.ListNo) + 1;
    RunningOverrides.SetItem(Marker.ListNo, Override);
  } else if (Marker.ListNo < ListOverrides.Count())
    Override = ListOverrides.GetItem(Marker.ListNo);
  Write(Stream, "{\\listtext\\pard\\plain" + FontRTF + " " + Text +
                    Format("\\tab}\\ls%d\\ilvl%d ", {Override, Marker.Level}));
}

// --- HTML ------------------------------------------------------------------------------------
void WriteHTMLLevelTags(TStream& Stream, const TMVMarkerItemInfo& Marker, int32_t From, bool UseCSS,
                        const TMVListInfos& ListStyles, int32_t To) {
  for (int32_t L = From; L > To; --L)
    if (const TMVListLevel* V = Marker.GetLevelInfoAt(ListStyles, L))
      V->WriteHTMLCloseTag(Stream);
  for (int32_t L = From + 1; L <= To; ++L)
    if (const TMVListLevel* V = Marker.GetLevelInfoAt(ListStyles, L))
      V->WriteHTMLOpenTag(Stream, UseCSS);
  if (From != To)
    Write(Stream, "\r\n");
}

void WriteHTMLListTransition(TStream& Stream, const TMVMarkerItemInfo& Marker, const TMVMarkerItemInfo* Previous,
                             bool UseCSS, const TMVListInfos& ListStyles) {
  // Closing goes through Previous, since its list supplies the tags that were opened. Two
  // neighbouring markers of the same list and level write nothing.
  if (Previous && Previous->ListNo == Marker.ListNo) {
    WriteHTMLLevelTags(Stream, *Previous, Previous->Level, UseCSS, ListStyles, Marker.Level);
    return;
  }
  if (Previous)
    WriteHTMLLevelTags(Stream, *Previous, Previous->Level, UseCSS, ListStyles, -1);
  WriteHTMLLevelTags(Stream, Marker, -1, UseCSS, ListStyles, Marker.Level);
}

// Collects only the properties that apply and joins them with "; ". The result starts with a blank
// so that it can follow a tag name directly.
std::string GetHTMLListItemStyle(const TMVMarkerItemInfo& Marker, const TMVListInfos& ListStyles,
                                 const std::string& ImageLocation, int32_t ParaLeftIndent, int32_t ParaFirstIndent) {
  const TMVListLevel* V = Marker.GetLevelInfo(ListStyles);
  if (!V)
    return "";
  std::string Css;
  const auto Append = [&Css](const std::string& Part) { Css += (Css.empty() ? "" : "; ") + Part; };
  const bool Image = V->ListType() == mvlstPicture || V->ListType() == mvlstImageList ||
                     V->ListType() == mvlstImageListCounter;
  if (Image && !ImageLocation.empty())
    Append("list-style-image: url('" + mvx::EscapeHTMLAttr(ImageLocation) + "')");
  if (ParaLeftIndent != 0)
    Append("margin-left: 0");
  // A marker at or right of the left indent sets the indent itself: MarkerIndent 30 and LeftIndent
  // 20 give 10. Otherwise the level's first-line indent is used, and the property is left out when
  // the paragraph style already has the same value.
  const int32_t TextIndent =
      V->MarkerIndent() >= V->LeftIndent() ? V->MarkerIndent() - V->LeftIndent() : V->FirstIndent();
  if (TextIndent != ParaFirstIndent)
    Append(Format("text-indent: %dpx", {TextIndent}));
  return Css.empty() ? "" : " style=\"" + Css + "\"";
}

// The ranges are tested before the single codes, so the switch sees only what they leave over.
// Codes without an entry become the bullet U+2022, so the result is never zero.
uint32_t WingdingsToUnicode(uint8_t C) {
  if (C >= 128 && C <= 138)
    return C - 80u;
  if (C >= 139 && C <= 149)
    return C - 91u;
  if ((C >= 111 && C <= 114) || (C >= 120 && C <= 122) || C == 127 || C == 168 || C >= 253)
    return 0x25A1;
  if (C == 164 || C == 165 || (C >= 183 && C <= 194))
    return 0x25CE;
  if (C >= 169 && C <= 182)
    return 0x2605;
  switch (C) {
    case 40: return 0x260E;
    case 69: return 0x261C;
    case 70: return 0x261E;
    case 74: return 0x263A;
    case 82: return 0x263C;
    case 92: return 0x0950;
    case 107: return 0x0026;
    case 108: return 0x25CF;
    case 109: case 161: case 162: case 163: case 166: return 0x25CB;
    case 110: return 0x25A0;
    case 115: case 116: case 119: return 0x2666;
    case 117: case 118: return 0x25C6;
    case 158: return 0x00B7;
    case 160: case 167: return 0x25AA;
    case 213: case 215: case 219: case 223: case 231: case 239: return 0x25C4;
    case 214: case 216: case 220: case 224: case 232: case 240: return 0x25BA;
    case 217: case 221: case 225: case 233: case 241: return 0x25B2;
    case 218: case 222: case 226: case 234: case 242: return 0x25BC;
    case 249: case 250: return 0x25AB;
    default: return 0x2022;
  }
}

void SaveMarkerHTML(TStream& Stream, const TMVMarkerItemInfo& Marker, const TMVListInfos& ListStyles,
                    const TMVSaveOptions& Options, bool UseCSS, const std::string& ImageLocation,
                    const std::string& FontCSS, const std::string& OpenTags, const std::string& CloseTags) {
  if (!Options.Contains(mvsoMarkersAsText))
    return;
  const TMVListLevel* V = Marker.GetLevelInfo(ListStyles);
  if (!V)
    return;
  // The distance from marker to text in unscaled pixels, the same sum that ArrangeMarkerBox scales
  // for a device.
  const int32_t Gap = V->LeftIndent() + V->FirstIndent() - V->MarkerIndent();
  switch (V->ListType()) {
    case mvlstPicture:
    case mvlstImageList:
    case mvlstImageListCounter: {
      // Without a saved image there is nothing to refer to, so no tag is written.
      if (ImageLocation.empty())
        return;
      int32_t W = 0, H = 0;
      bool HasSize = false;
      if (V->ListType() == mvlstPicture && V->HasPicture()) {
        W = V->PictureOrNull()->Graphic()->Width();
        H = V->PictureOrNull()->Graphic()->Height();
        HasSize = true;
      } else if (V->ImageList()) {
        W = V->ImageList()->Width();
        H = V->ImageList()->Height();
        HasSize = true;
      }
      // "src" is appended directly after this text, so it has to end with a blank; a marker of
      // unknown size supplies just that blank.
      const std::string Sizes = HasSize ? GetHTMLImageSizeAttrs(Options, W, H, Marker.NoHTMLImageSize) : " ";
      const std::string Img =
          "<img" + Sizes + "src=\"" + mvx::EscapeHTMLAttr(ImageLocation) + "\"" + mvx::GetXHTMLTagEnd(Options) + ">";
      const bool Span = V->ListType() != mvlstPicture && UseCSS && V->MarkerIndent() >= V->LeftIndent();
      if (Span)
        Write(Stream, Format("<span style=\"width:%dpx\">", {Gap}) + Img + "</span>\r\n");
      else
        Write(Stream, Img + "\r\n");
      return;
    }
    default: break;
  }
  // The cast only undoes the const added where V was declared; Font() is called on a non-const
  // level.
  TMVListLevel& Level = const_cast<TMVListLevel&>(*V);
  const std::string FontName = Level.Font().Name();
  const bool Symbolic = IsSymbolic(*V, FontName);
  if (UseCSS) {
    std::string Style = FontCSS;
    // The span gets a width only when the marker does not hang left of the text's left indent.
    if (V->MarkerIndent() >= V->LeftIndent())
      Style += Format(" width: %dpx;", {Gap});
    Write(Stream, "<span style=\"" + mvx::EscapeHTMLAttr(Style) + "\">");
  } else
    Write(Stream, OpenTags);
  if (V->ListType() == mvlstUnicodeBullet)
    Write(Stream, WideToHTML(V->FormatStringW()));
  else if (Symbolic && mvx::AnsiSameText(FontName, "Wingdings")) {
    for (unsigned char C : Marker.DisplayText)
      Write(Stream, Format("&#%d;", {WingdingsToUnicode(C)}));
  } else if (Symbolic)
    Write(Stream, SymbolToHTML(Marker.DisplayText));
  else if (Options.Contains(mvsoUTF8))
    Write(Stream, mvx::WideToUtf8(mvx::AnsiToWide(mvx::CodePageOfCharset(Level.Font().Charset()),
                                                  mvx::EscapeHTMLText(Marker.DisplayText))));
  else
    Write(Stream, mvx::EscapeHTMLText(Marker.DisplayText));
  // The closing part must follow the same UseCSS choice as the opening one, or the tags would not
  // match.
  Write(Stream, (UseCSS ? std::string("</span>") : CloseTags) + "\r\n");
}

// --- Plain text ------------------------------------------------------------------------------
std::string TMVMarkerItemInfo::AsText(int32_t, const std::string&, bool, bool Unicode, const TMVStyle* Style) const {
  return Style ? MarkerAsText(*this, Style->ListStyles(), Unicode) : std::string();
}

std::string MarkerAsText(const TMVMarkerItemInfo& Marker, const TMVListInfos& ListStyles, bool Unicode) {
  TMVListLevel* V = Marker.GetLevelInfo(ListStyles);
  if (!V)
    return "";
  switch (V->ListType()) {
    case mvlstPicture:
    case mvlstImageList:
    case mvlstImageListCounter: return Unicode ? WideToRaw(u"* ") : "* ";
    case mvlstUnicodeBullet: {
      const WideString Text = V->FormatStringW() + u" ";
      if (Unicode)
        return WideToRaw(Text);
      // Characters the code page cannot show become "*".
      std::string Result;
      for (char16_t Unit : Text) {
        const AnsiString One = mvx::WideToAnsi(mvx::SystemCodePage(), std::u16string(1, Unit));
        // A question mark that was not in the source is the conversion's sign for an unsupported
        // character, so it counts as a failure; a real question mark is kept.
        Result += One.empty() || (One == "?" && Unit != u'?') ? std::string("*") : One;
      }
      return Result;
    }
    default: break;
  }
  std::string Text = Marker.DisplayText;
  if (V->FontOrNull() && mvx::AnsiSameText(V->FontOrNull()->Name(), "Symbol")) {
    // Single-character replacements come first. The sequences inserted afterwards are plain ASCII
    // and the bytes searched for are above 0x7F, so no later pass changes an earlier result.
    for (char& C : Text)
      switch (uint8_t(C)) {
        case 0xA7: case 0xA8: case 0xA9: case 0xAA: case 0xB7: case 0xD7: case 0xE0: C = '*'; break;
        default: break;
      }
    Text = ReplaceEvery(Text, "\xDB", "<=>");
    Text = ReplaceEvery(Text, "\xDC", "<=");
    Text = ReplaceEvery(Text, "\xDE", "=>");
    Text = ReplaceEvery(Text, "\xAB", "<->");
    Text = ReplaceEvery(Text, "\xAC", "<-");
    Text = ReplaceEvery(Text, "\xAE", "->");
  }
  Text += ' ';
  if (!Unicode)
    return Text;
  return WideToRaw(mvx::AnsiToWide(mvx::SystemCodePage(), Text));
}
