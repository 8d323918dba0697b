/*
 * Writes one body of a document as HTML and holds the routines its concrete writers share.
 * WritePage chooses head, body and end by the part options and leaves their content to virtual
 * methods, which call back into the routines here for text, links, lists, pictures and notes. Most
 * output goes through Write, where XHTML gets its named entities as numbers. A nested body runs in
 * a writer of its own, and the picture and checkpoint counters are handed in and taken back so
 * that numbering goes on. Open lists are a stack: WriteListTransition sets it up for a paragraph,
 * then OpenListItemTag and CloseOpenListItem mark its item open and ended.
 */
#include "formats/html/HTMLPageWriter.h"

#include "engine/model/ControlItem.h"
#include "engine/model/FontInfo.h"
#include "engine/model/HTMLSupport.h"
#include "engine/model/Labels.h"
#include "engine/model/ListMarkerDrawing.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/ListStyles.h"
#include "engine/model/MVStyle.h"
#include "engine/model/MarrowViewError.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/Notes.h"
#include "engine/model/PictureItem.h"
#include "engine/model/TextItem.h"
#include "engine/model/TextPrimitives.h"
#include "engine/tables/TableItem.h"
#include "formats/html/HTMLPictures.h"
#include "platform/CodePage.h"
#include "platform/Format.h"
#include "platform/Unicode.h"
#include "platform/pictures/Bitmap.h"
#include "platform/Stream.h"
#include "platform/graphics/Graphic.h"

namespace mvx {

namespace {

// Delimiters such as '/', '?', '#' and '&' pass, because the input is a whole URL that has to keep
// its structure. Escaping for HTML is a separate step in EscapeHTMLURL.
bool IsUnreservedURLByte(uint8_t C) {
  // Bytes that may stand in a URL as they are; everything else (blanks, quotes, angle brackets,
  // controls, bytes above 7-bit ASCII) is percent-encoded.
  if (C <= 0x20 || C >= 0x7F)
    return false;
  switch (C) {
  case '"':
  case '<':
  case '>':
  case '\\':
  case '^':
  case '`':
  case '{':
  case '|':
  case '}':
    return false;
  default:
    return true;
  }
}

// The charset of fonts whose bytes are glyph numbers.
constexpr uint8_t SymbolCharset = 2;

// ASCII as it is, every other character as a numeric reference: right in a page of any
// ASCII-based encoding.
std::string NonASCIIAsReferences(const WideString& Text) {
  std::string Result;
  Result.reserve(Text.size());
  for (size_t I = 0; I < Text.size(); ++I) {
    uint32_t CodePoint = Text[I];
    if (CodePoint < 0x80) {
      Result += char(CodePoint);
      continue;
    }
    if (CodePoint >= 0xD800 && CodePoint <= 0xDBFF && I + 1 < Text.size() &&
        Text[I + 1] >= 0xDC00 && Text[I + 1] <= 0xDFFF) {
      CodePoint = 0x10000 + ((CodePoint - 0xD800) << 10) + (uint32_t(Text[I + 1]) - 0xDC00);
      ++I;
    }
    Result += "&#" + std::to_string(CodePoint) + ";";
  }
  return Result;
}

}  // namespace

std::string EscapeHTMLTextBlanks(std::string_view Text) {
  // Every pair of blanks becomes "&nbsp; ", so that n blanks show as n.
  const std::string Escaped = EscapeHTMLText(Text);
  // Blanks are replaced after the escaping, or the ampersand of "&nbsp;" would be escaped itself.
  // A blank changes only when another follows it, so three blanks become "&nbsp;&nbsp; " and the
  // last one still lets the line break.
  std::string Result;
  Result.reserve(Escaped.size());
  for (size_t I = 0; I < Escaped.size(); ++I) {
    if (Escaped[I] == ' ' && I + 1 < Escaped.size() && Escaped[I + 1] == ' ')
      Result += "&nbsp;";
    else
      Result += Escaped[I];
  }
  return Result;
}

// Two layers in a fixed order: percent-encoding for the URL, then escaping for the quoted
// attribute it stands in. The UTF-8 bytes C3 A9 become "%C3%A9", while an ampersand passes the
// first layer and is left to EscapeHTMLAttr.
std::string EscapeHTMLURL(std::string_view URL) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string Encoded;
  for (char Ch : URL) {
    // The cast matters where char is signed: a byte above 0x7F would otherwise be negative, and
    // the shift below would index outside Hex.
    const uint8_t C = uint8_t(Ch);
    if (IsUnreservedURLByte(C)) {
      Encoded += Ch;
      continue;
    }
    Encoded += '%';
    Encoded += Hex[C >> 4];
    Encoded += Hex[C & 15];
  }
  return EscapeHTMLAttr(Encoded);
}

// The enumerators double as bit numbers, so the order of the enumeration is part of the option
// word's format. The word 0x4001 gives the set of mvsoOverrideImages (bit 0) and mvsoUTF8 (bit
// 14).
TMVSaveOptions SaveOptionsFromBits(uint32_t Bits) {
  TMVSaveOptions Result;
  for (int32_t Bit = mvsoOverrideImages; Bit <= mvsoUTF8; ++Bit)
    if (Bits & (1u << Bit))
      Result.Include(TMVSaveOption(Bit));
  return Result;
}

// A writer given a bullet image table uses that one, so nested bodies share the table of the
// outermost writer; without one it points to its own member. Depth 64 is still accepted and 65
// throws, before anything is written.
TMVHTMLPageWriter::TMVHTMLPageWriter(TCustomMVData& Document, TMVStyle& StyleSheet, TStream& Stream,
                                     TMVHTMLSaveParams& Params, bool CSS, int32_t Level)
    : Doc(Document), Sheet(StyleSheet), Out(Stream), P(Params), CSSVersion(CSS), Depth(Level),
      BulletImages(Params.BulletImages ? Params.BulletImages : &OwnBulletImages) {
  if (Depth > MaxHTMLNesting)
    throw EMarrowViewError("Documents are nested too deeply");
}

// Each part is blocked by the options of the other two, so no option writes all three and one
// option writes its own part. Two part options together write nothing, which is why
// WriteNestedBody clears two of them when it sets the third.
void TMVHTMLPageWriter::WritePage() {
  const TMVSaveOptions& O = P.Options;
  if (!O.Contains(mvsoMiddleOnly) && !O.Contains(mvsoLastOnly))
    WriteHead();
  if (!O.Contains(mvsoFirstOnly) && !O.Contains(mvsoLastOnly))
    WriteBody();
  if (!O.Contains(mvsoFirstOnly) && !O.Contains(mvsoMiddleOnly))
    WriteEnd();
}

// Copies the text in stretches: From is the first character not yet copied, and a stretch is
// written only when a reference is replaced or the text ends. In "a&nbsp;b" the ampersand is at 1
// and the semicolon at 6, so "a" and "&#160;" are appended and From becomes 7.
std::string NumericEntityReferences(const std::string& Text) {
  std::string Result;
  size_t From = 0;
  for (size_t Amp = Text.find('&'); Amp != std::string::npos; Amp = Text.find('&', Amp + 1)) {
    const size_t Semicolon = Text.find(';', Amp);
    // The distance limit leaves room for names of up to nine characters and keeps a bare ampersand
    // from pairing with a semicolon far behind it. Skipped references stay in the text, since From
    // has not moved.
    if (Semicolon == std::string::npos || Semicolon - Amp > 10)
      continue;
    const uint32_t CodePoint =
        HTMLEntityCodePoint(std::string_view(Text).substr(Amp + 1, Semicolon - Amp - 1));
    if (CodePoint == 0)
      continue;
    Result.append(Text, From, Amp - From);
    Result += "&#" + std::to_string(CodePoint) + ";";
    From = Semicolon + 1;
  }
  return Result.append(Text, From, std::string::npos);
}

// The entities are replaced within one call, so a reference must not be split over two calls:
// neither half would be recognised under XHTML.
void TMVHTMLPageWriter::Write(const std::string& Text) {
  Out.WriteString(XHTML() ? NumericEntityReferences(Text) : Text);
}
void TMVHTMLPageWriter::WriteLine(const std::string& Text) {
  Write(Text + "\r\n");
}
bool TMVHTMLPageWriter::UTF8() const {
  return P.Options.Contains(mvsoUTF8);
}
bool TMVHTMLPageWriter::XHTML() const {
  return P.Options.Contains(mvsoXHTML);
}
std::string TMVHTMLPageWriter::TagEnd() const {
  return GetXHTMLTagEnd(P.Options);
}

// Without mvsoUTF8 the bytes go out as they are, so the caller has to make sure that they suit the
// page's encoding. Text may be escaped before this call, because the added markup is ASCII.
std::string TMVHTMLPageWriter::Utf8FromCodePage(const std::string& Text, uint32_t CodePage) const {
  return UTF8() ? WideToUtf8(AnsiToWide(CodePage, Text)) : Text;
}

std::string TMVHTMLPageWriter::PageTitle() const {
  return Utf8FromCodePage(EscapeHTMLText(P.Title), Sheet.DefCodePage());
}

// An empty name means that the encoding is unknown. WriteXMLDeclaration then leaves out the
// encoding attribute, and WriteCharsetMeta writes no tag at all.
std::string TMVHTMLPageWriter::CharsetName() const {
  if (UTF8())
    return "UTF-8";
  if (Sheet.TextStyles().Count() == 0)
    return "";
  return CharsetToHTMLName(Sheet.TextStyles().Items(0)->Charset());
}

void TMVHTMLPageWriter::WriteXMLDeclaration() {
  std::string Declaration = "<?xml version=\"1.0\"";
  if (const std::string Charset = CharsetName(); !Charset.empty())
    Declaration += " encoding=\"" + Charset + "\"";
  WriteLine(Declaration + "?>");
}

void TMVHTMLPageWriter::WriteCharsetMeta() {
  const std::string Charset = CharsetName();
  if (!Charset.empty())
    WriteLine("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + Charset + "\"" +
              TagEnd() + ">");
}

// The caller's hook replaces the document's answer and is not added to it. The leading blank is
// written only with a text, so that an empty answer leaves no stray blank inside a tag.
void TMVHTMLPageWriter::WriteExtraText(TMVHTMLSaveArea Area, bool LeadingBlank) {
  const std::string Text = P.Hooks && P.Hooks->SaveHTMLExtra ? P.Hooks->SaveHTMLExtra(Area, CSSVersion)
                                                             : Doc.SaveHTMLExtra(Area, CSSVersion);
  if (!Text.empty())
    Write(LeadingBlank ? " " + Text : Text);
}

void TMVHTMLPageWriter::WriteParaBoundary(int32_t ItemNo, bool Opening) {
  if (P.Hooks && P.Hooks->ParaBoundary)
    Write(P.Hooks->ParaBoundary(Doc, ItemNo, Opening, CSSVersion));
}

// A negative ItemNo stands for the document's pending checkpoint. Without a checkpoint nothing is
// written, not even the line end asked for.
void TMVHTMLPageWriter::WriteCheckpoint(int32_t ItemNo, bool LeadingLineEnd,
                                        const std::string& Prefix) {
  const TMVCPInfo* Checkpoint =
      ItemNo >= 0 ? Doc.GetItemCheckpoint(ItemNo) : Doc.PendingCheckpoint();
  if (!Checkpoint)
    return;
  if (LeadingLineEnd)
    Write(CRLF());
  // A name is the document's text: it is escaped for the attribute. A numbered anchor is ours;
  // XHTML quotes it as every attribute value.
  if (P.Options.Contains(mvsoUseCheckpointsNames) && !Checkpoint->Name.empty())
    WriteLine("<a name=\"" + EscapeHTMLAttr(Checkpoint->Name) + "\"></a>");
  else
    WriteLine("<a name=" + MakeHTMLStrValue(Prefix + std::to_string(CheckpointCount), P.Options) +
              "></a>");
  // Named checkpoints count too, so numbers may have gaps: an unnamed, a named and another unnamed
  // one use Prefix0, the name and Prefix2.
  ++CheckpointCount;
}

void TMVHTMLPageWriter::WritePendingCheckpoint(const std::string& Prefix) {
  WriteCheckpoint(-1, false, Prefix);
}

// An empty answer means that no anchor was opened, so the caller must not write a closing tag for
// it. Extra attributes alone are enough for an anchor, which then has no href.
std::string TMVHTMLPageWriter::GetHyperlinkOpenTag(int32_t ItemNo,
                                                   const std::string& ExtraAttributes) {
  // The target the item keeps (a string tag), unless the caller's hook or the document (its
  // viewer's events) says otherwise.
  const TCustomMVItemInfo& Item = *Doc.GetItem(ItemNo);
  std::string Target =
      std::holds_alternative<std::string>(Item.Tag) ? std::get<std::string>(Item.Tag) : "";
  std::string Extras;
  // JumpId counts within its document; FirstJumpNo shifts it to the number that the hook and the
  // document's event receive.
  const int32_t Id = Item.JumpId + Doc.FirstJumpNo;
  if (P.Hooks && P.Hooks->WriteHyperlink)
    P.Hooks->WriteHyperlink(Id, Doc, ItemNo, Target, Extras);
  else
    Doc.WriteHyperlink(Id, Doc, ItemNo, mvsfHTML, Target, Extras);
  if (Target.empty() && Extras.empty())
    return "";
  // A URL is percent-encoded UTF-8 whatever the page's encoding. A target read from a file
  // holds the bytes its percent escapes stood for, which are UTF-8; other bytes are text in the
  // document's code page.
  if (WideToUtf8(Utf8ToWide(Target)) != Target)
    Target = WideToUtf8(AnsiToWide(Sheet.DefCodePage(), Target));
  // The extras are converted but not escaped: the hook or the event has to supply finished
  // attributes.
  Extras = Utf8FromCodePage(Extras, Sheet.DefCodePage());
  const std::string Extra = Extras.empty() ? "" : " " + Extras;
  const std::string Attributes = ExtraAttributes.empty() ? "" : " " + ExtraAttributes;
  if (Target.empty())
    return "<a" + Attributes + Extra + ">";
  return "<a" + Attributes + " href=\"" + EscapeHTMLURL(Target) + "\"" + Extra + ">";
}

bool TMVHTMLPageWriter::IsHyperlink(int32_t ItemNo) const {
  return Doc.GetItem(ItemNo)->GetBoolPropertyWithStyle(mvsqHyperlink, Doc.GetMVStyle());
}

// False only for a style of RTF code that is not HTML code as well; a style with both options
// counts as HTML text.
bool TMVHTMLPageWriter::IsHTMLTextStyle(int32_t StyleNo) const {
  const TMVTextOptions Options = Sheet.TextStyles().Items(StyleNo)->Options();
  return !(Options.Contains(mvteoRTFCode) && !Options.Contains(mvteoHTMLCode));
}

// The call's own answer is not used: a Hint that is still empty is the sign that there is nothing
// to write.
std::string TMVHTMLPageWriter::HintAttr(int32_t ItemNo) const {
  std::string Hint;
  Doc.GetItemExtraStrProperty(ItemNo, mvespHint, Hint);
  if (Hint.empty())
    return "";
  return Utf8FromCodePage(MakeExportHint(Hint), Sheet.DefCodePage());
}

// The first source that applies wins, so the application's export comes before the rule for empty
// lines. That rule needs an empty item that starts a line and is the last of its paragraph, or
// else a break would be added beside other content. The result is markup for Write and must not be
// escaped again.
std::string TMVHTMLPageWriter::GetItemText(int32_t ItemNo, bool SymbolEntities) {
  std::string Text = Doc.GetItemTextRaw(ItemNo);
  const TCustomMVItemInfo& Item = *Doc.GetItem(ItemNo);
  // 1. The application may export the item itself.
  if (std::string Exported; Doc.SaveItemToFile(P.Path, Doc, ItemNo, mvsfHTML, UTF8(), Exported))
    return UTF8() ? WideToUtf8(ItemBytesToWide(Exported)) : Exported;
  // 2. An empty line keeps its height.
  if (Text.empty() && Doc.StartsNewLineAt(ItemNo) &&
      (ItemNo + 1 == Doc.GetItemCount() || Doc.StartsParagraphAt(ItemNo + 1)))
    return "<br" + TagEnd() + ">";
  // 3. The text escaped (raw for a style of HTML code), or the Symbol font as entities.
  const int32_t StyleNo = Doc.GetActualStyleOfItem(Item);
  const TFontInfo& Style = *Sheet.TextStyles().Items(StyleNo);
  const bool Raw = Style.Options().Contains(mvteoHTMLCode);
  // The font name is compared without regard to case, and only when the caller asks for entities.
  const bool Symbol = SymbolEntities && AnsiSameText(Style.FontName(), "Symbol");
  if (Item.IsUnicode()) {
    if (Symbol)
      return SymbolUnicodeTextToHTMLEntities(Text);
    // Unicode text in a page that is not UTF-8 is written as entities, so it does not depend on
    // the page's code page. Raw is passed on so that HTML code keeps its markup.
    return UTF8() ? RawUnicodeToHTMLText(Text, Raw) : RawUnicodeToHTMLEntities(Text, Raw);
  }
  if (Symbol)
    return SymbolTextToHTMLEntities(Text);
  const std::string Html = Raw ? Text : EscapeHTMLTextBlanks(Text);
  const uint32_t CodePage = Doc.GetStyleCodePage(StyleNo);
  if (UTF8())
    return Utf8FromCodePage(Html, CodePage);
  // The page is in the code page of text style 0: text in another one keeps its characters as
  // references. Symbol fonts' bytes are glyph numbers, not characters of a code page.
  if (CodePage == Doc.GetStyleCodePage(0) || Style.Charset() == SymbolCharset)
    return Html;
  // Converting after the escaping is fine because markup is ASCII and passes unchanged. With text
  // style 0 in code page 1252 and this item in 1251, byte 0xE9 is U+0439 and becomes "&#1081;"; as
  // a plain byte, the page would show it as another letter.
  return NonASCIIAsReferences(AnsiToWide(CodePage, Html));
}

// ItemNo must be a valid index; NestsInOpenListItem, which may get the item count, checks that
// before it comes here.
TMVMarkerItemInfo* TMVHTMLPageWriter::MarkerAt(int32_t ItemNo) const {
  if (Doc.GetItemStyleNo(ItemNo) != mvsListMarker)
    return nullptr;
  return dynamic_cast<TMVMarkerItemInfo*>(Doc.GetItem(ItemNo));
}

// Null has two meanings: the item is no marker, or its marker has no level among the list styles.
// Either way the paragraph is not treated as nested.
const TMVListLevel* TMVHTMLPageWriter::MarkerLevel(int32_t ItemNo) const {
  const TMVMarkerItemInfo* Marker = MarkerAt(ItemNo);
  return Marker ? Marker->GetLevelInfo(Sheet.ListStyles()) : nullptr;
}

bool TMVHTMLPageWriter::NestsInOpenListItem(int32_t ItemNo) const {
  if (OpenListLevels.empty() || ItemNo >= Doc.GetItemCount() ||
      P.Options.Contains(mvsoMarkersAsText) || !MarkerLevel(ItemNo))
    return false;
  const TMVMarkerItemInfo& Marker = *MarkerAt(ItemNo);
  // With levels 0 and 1 of a list open, a marker of the same list at level 2 nests in the open
  // item. One at level 1 is the next item, and one of another list ends these lists.
  return Marker.ListNo == OpenListNo && Marker.Level > OpenListLevels.back().Level;
}

// Closes from the innermost level outwards, each item before the list that holds it. Levels are
// counted from 0, so -1 closes everything and also resets OpenListNo.
void TMVHTMLPageWriter::CloseListLevelsAbove(int32_t Level) {
  while (!OpenListLevels.empty() && OpenListLevels.back().Level > Level) {
    if (OpenListLevels.back().ItemOpen)
      WriteLine("</li>");
    WriteLine(OpenListLevels.back().CloseTag);
    OpenListLevels.pop_back();
  }
  if (OpenListLevels.empty())
    OpenListNo = -1;
}

// Closing comes before opening. A missing marker or one of another list ends all open lists; a
// marker of the same list ends only deeper levels and the previous item at its own level. Call it
// before OpenListItemTag, which expects the innermost open level to be the marker's.
void TMVHTMLPageWriter::WriteListTransition(const TMVMarkerItemInfo* Marker) {
  const size_t LevelsBefore = OpenListLevels.size();
  if (!Marker || Marker->ListNo != OpenListNo) {
    CloseListLevelsAbove(-1);
  } else {
    CloseListLevelsAbove(Marker->Level);
    // The item before, at this level, holds the lists just closed.
    if (!OpenListLevels.empty() && OpenListLevels.back().Level == Marker->Level &&
        OpenListLevels.back().ItemOpen) {
      WriteLine("</li>");
      OpenListLevels.back().ItemOpen = false;
    }
  }
  if (!Marker) {
    if (OpenListLevels.size() != LevelsBefore)
      Write(CRLF());
    return;
  }
  // A list inside a list belongs to an item of the outer one: the open item, or one without a
  // marker of its own for a level that has no item.
  OpenListNo = Marker->ListNo;
  bool Opened = false;
  // Opens every level still missing, not just the last. For a marker at level 1 with no list open,
  // level 0 opens first; it has no item yet, so an item without a marker is written to hold the
  // list of level 1.
  for (int32_t L = OpenListLevels.empty() ? 0 : OpenListLevels.back().Level + 1; L <= Marker->Level;
       ++L) {
    const TMVListLevel* Level = Marker->GetLevelInfoAt(Sheet.ListStyles(), L);
    // A level that the list style lacks gets no tag and no place on the stack, so nothing has to
    // be closed for it later.
    if (!Level)
      continue;
    if (!OpenListLevels.empty() && !OpenListLevels.back().ItemOpen) {
      Write("<li style=\"list-style-type: none;\">");
      OpenListLevels.back().ItemOpen = true;
    }
    // The level writes to a stream, so its tag is collected in memory first and then takes the
    // same way through Write as other text.
    TMemoryStream Tag;
    Level->WriteHTMLOpenTag(Tag, CSSVersion);
    Write(std::string(static_cast<const char*>(Tag.Memory()), size_t(Tag.Size())));
    // The level starts without an open item. OpenListItemTag sets the flag, or the next round of
    // this loop does when a deeper list needs an item to stand in.
    OpenListLevels.push_back({L, Level->HasNumbering() ? "</ol>" : "</ul>", false});
    Opened = true;
  }
  // Both tests are needed: closing one level and opening another leaves the count as it was,
  // though tags were written.
  if (Opened || OpenListLevels.size() != LevelsBefore)
    Write(CRLF());
}

// Two flags with different lifetimes: ItemOpen belongs to the list level and may outlast the
// paragraph while a nested list follows, whereas ListItemOpen ends with the paragraph.
void TMVHTMLPageWriter::OpenListItemTag(const std::string& Tag) {
  Write(Tag);
  if (!OpenListLevels.empty())
    OpenListLevels.back().ItemOpen = true;
  ListItemOpen = true;
}

// When the next paragraph nests here, ItemOpen stays true; the closing tag is then written later,
// by CloseListLevelsAbove or WriteListTransition. The paragraph hook runs in both cases and gets
// the number of the next paragraph, not of the one that ends.
void TMVHTMLPageWriter::CloseOpenListItem(int32_t ItemNo) {
  // An item that holds the list of the next paragraph stays open until that list ends.
  if (NestsInOpenListItem(ItemNo)) {
    Write(CRLF());
  } else {
    WriteLine("</li>");
    if (!OpenListLevels.empty())
      OpenListLevels.back().ItemOpen = false;
  }
  WriteParaBoundary(ItemNo, false);
  ListItemOpen = false;
}

// Three sources in order: the item's own file name, the hook's location, a newly saved file. The
// first two are plain paths and go through MakeHTMLPath; SavePicture answers a finished location.
std::string TMVHTMLPageWriter::PictureLocation(TGraphic& Graphic, int32_t ItemNo,
                                               const std::string& FileName, TColor BackColor,
                                               TCustomMVData& Owner) {
  std::string Location;
  if (!FileName.empty() && P.Options.Contains(mvsoUseItemImageFileNames))
    return MakeHTMLPath(RelativeToPage(FileName), P.Options, Sheet.DefCodePage());
  bool DoDefault = true;
  AskImageLocation(Owner, ItemNo, BackColor, Location, DoDefault);
  if (!DoDefault)
    return MakeHTMLPath(Location, P.Options, Sheet.DefCodePage());
  return SavePicture(Owner, Graphic, BackColor);
}

void TMVHTMLPageWriter::AskImageLocation(TCustomMVData& Owner, int32_t ItemNo, TColor BackColor,
                                         std::string& Location, bool& DoDefault) {
  if (P.Hooks && P.Hooks->SaveImage)
    P.Hooks->SaveImage(Owner, ItemNo, P.Path, BackColor, Location, DoDefault);
  else
    Owner.HTMLSaveImage(Owner, ItemNo, P.Path, BackColor, Location, DoDefault);
}

std::string TMVHTMLPageWriter::SavePicture(TCustomMVData& Owner, TGraphic& Graphic,
                                           TColor BackColor) {
  // The application's picture hook first.
  std::string Location;
  bool DoDefault = true;
  Owner.GetAbsoluteRootData()->SaveImage2(Graphic, 1, P.Path, P.ImagesPrefix, P.ImageCounter,
                                          Location, DoDefault);
  if (!DoDefault)
    return MakeHTMLPath(Location, P.Options, Sheet.DefCodePage());
  // Then the next numbered file beside the page, in a format browsers show. The page's own
  // pictures are replaced at every save; other names in use only when the options ask.
  const bool Replace = P.ReplaceOwnPictures || P.Options.Contains(mvsoOverrideImages);
  // The call advances P.ImageCounter to the number it chose, so the next picture of the page goes
  // on from there.
  const std::string FileName = NextPictureFileName(P.Path, P.ImagesPrefix, P.ImageCounter,
                                                   "." + WebPictureExtension(Graphic), Replace);
  SaveWebPicture(Graphic, BackColor, FileName);
  const size_t PrefixFolder = P.ImagesPrefix.rfind('/');
  const std::string Folder =
      PrefixFolder == std::string::npos ? "" : P.ImagesPrefix.substr(0, PrefixFolder + 1);
  // The location repeats the folder of the prefix, not the page's path: path "/out/" and prefix
  // "img/pic" save "/out/img/pic1.png" and answer "img/pic1.png". For a name without a slash, npos
  // + 1 is 0 and the whole name is taken.
  return FileNameToURL(Folder + FileName.substr(FileName.rfind('/') + 1));
}

// With the path "/out/", "/out/img/a.png" becomes "img/a.png". A name equal to the path stays
// unchanged, so the result is not empty for it.
std::string TMVHTMLPageWriter::RelativeToPage(const std::string& FileName) const {
  if (!P.Path.empty() && FileName.size() > P.Path.size() &&
      FileName.compare(0, P.Path.size(), P.Path) == 0)
    return FileName.substr(P.Path.size());
  return FileName;
}

// The empty file name makes PictureLocation pass over the item's own name and go straight to the
// hook and then to saving.
std::string TMVHTMLPageWriter::BackgroundImageLocation(const TMVBackground& Background) {
  if (Background.Style == bsNoBitmap || !Background.HasImage())
    return "";
  return PictureLocation(*Background.GetImage(), -1, "", P.Color, Doc);
}

// The application's export replaces everything else. After it the first matching type wins, so a
// class derived from one tested here has to be tested before it. An item of none of these types
// writes nothing.
void TMVHTMLPageWriter::WriteItemHTML(int32_t ItemNo) {
  if (std::string Exported; Doc.SaveItemToFile(P.Path, Doc, ItemNo, mvsfHTML, UTF8(), Exported)) {
    Write(UTF8() ? WideToUtf8(ItemBytesToWide(Exported)) : Exported);
    return;
  }
  TCustomMVItemInfo* Item = Doc.GetItem(ItemNo);
  const TColor Back = P.CurrentColor;
  if (auto* Table = dynamic_cast<TMVTableItemInfo*>(Item)) {
    WriteTable(*Table, ItemNo);
  } else if (auto* Break = dynamic_cast<TMVBreakItemInfo*>(Item)) {
    Write(GetBreakHTML(*Break, P.Options, CSSVersion));
  } else if (auto* Picture = dynamic_cast<TMVGraphicItemInfo*>(Item)) {
    if (Picture->Graphic)
      Write(GetPictureImageTag(
          *Picture, PictureLocation(*Picture->Graphic, ItemNo, Picture->ImageFileName, Back, Doc),
          P.Options, CSSVersion));
  } else if (auto* Bullet = dynamic_cast<TMVBulletItemInfo*>(Item)) {
    // The application may place the image itself; otherwise it is saved once per export.
    std::string Location;
    bool DoDefault = true;
    AskImageLocation(Doc, ItemNo, Back, Location, DoDefault);
    if (DoDefault)
      Location = SaveHTMLBulletImage(Bullet->ImageList, Bullet->ImageIndex, nullptr, Back, *BulletImages,
                                     [&](TBitmap& Image) { return SavePicture(Doc, Image, Back); });
    else
      Location = MakeHTMLPath(Location, P.Options, Sheet.DefCodePage());
    Write(GetBulletImageTag(*Bullet, Location, P.Options, CSSVersion));
  } else if (auto* Control = dynamic_cast<TMVControlItemInfo*>(Item)) {
    if (Control->Control)
      Write(Doc.SaveComponentToFile(P.Path, *Control->Control, mvsfHTML));  // the application's HTML
  } else if (auto* Tab = dynamic_cast<TMVTabItemInfo*>(Item)) {
    Write(GetTabHTML(Tab->Leader, Sheet.SpacesInTab()));
  } else if (auto* Marker = dynamic_cast<TMVMarkerItemInfo*>(Item)) {
    // A marker whose level is not found writes nothing. The level's font is handed over both as
    // CSS and as font tags, the tags made with text style 0 as their base.
    if (const TMVListLevel* Level = Marker->GetLevelInfo(Sheet.ListStyles())) {
      TMVListLevel& L = const_cast<TMVListLevel&>(*Level);
      const TFontInfo& Base = *Sheet.TextStyles().Items(0);
      SaveMarkerHTML(Out, *Marker, Sheet.ListStyles(), P.Options, CSSVersion, "",
                     FontToCSS(L.Font(), true),
                     GetHTMLOpenFontTags(L.Font(), Base, true, P.Options),
                     GetHTMLCloseFontTags(L.Font(), Base, true));
    }
  } else if (auto* Label = dynamic_cast<TMVLabelItemInfo*>(Item)) {
    Label->SaveHTML(Out);
  }
}

// The nested writer gets a new parameter block; a field not copied here, such as Title, keeps its
// default. The block is declared before the writer, which keeps a reference to it, and so outlives
// it.
void TMVHTMLPageWriter::WriteNestedBody(TCustomMVData& Nested, TColor Color) {
  TMVHTMLSaveParams Params;
  Params.Path = P.Path;
  Params.ImagesPrefix = P.ImagesPrefix;
  Params.ReplaceOwnPictures = P.ReplaceOwnPictures;
  Params.Options = P.Options;
  Params.Options.Include(mvsoMiddleOnly).Exclude(mvsoFirstOnly).Exclude(mvsoLastOnly);
  Params.Color = Color;
  Params.ImageCounter = P.ImageCounter;
  // Shares the table itself, not a copy, so an image saved in a cell is known to the bodies
  // written after it.
  Params.BulletImages = BulletImages;
  Params.Hooks = P.Hooks;
  Params.CheckpointPrefix = P.CheckpointPrefix;
  Params.CurrentColor = Color;
  // Checkpoint anchors are numbered across the whole page, so that no two share a name.
  const std::unique_ptr<TMVHTMLPageWriter> Writer = MakeNested(Nested, Params);
  Writer->CheckpointCount = CheckpointCount;
  Writer->WritePage();
  // Both counters are taken back after the page is written. If the count is 3 and a cell has two
  // checkpoints, they use 3 and 4, and the outer body goes on with 5.
  CheckpointCount = Writer->CheckpointCount;
  P.ImageCounter = Params.ImageCounter;
}

// One call handles one class of notes in the order of the sequence list. The rule is written just
// before the first match, so a class without notes leaves no line behind, and each class that has
// some gets a rule of its own.
void TMVHTMLPageWriter::WriteNotes(const TMVItemClass& NoteClass) {
  // Notes are written once, after the main text: never inside a note's own text or a cell.
  if (dynamic_cast<TMVNoteData*>(&Doc) || Depth > 0)
    return;
  const TMVSeqList* Notes = Doc.GetSeqList(false);
  if (!Notes)
    return;
  bool First = true;
  for (int32_t I = 0; I < Notes->Count(); ++I) {
    auto* Note = dynamic_cast<TCustomMVNoteItemInfo*>(Notes->Items(I));
    if (!Note || !Note->InheritsFrom(NoteClass) || !Note->Document)
      continue;
    if (First)
      WriteNoteRule();
    First = false;
    Write("<a name=\"" + Format(Note->HTMLAnchorName(), {Note->IndexInList}) + "\"></a>");
    WriteNestedBody(*Note->Document, P.Color);
  }
}

// The colour is a style in the CSS version or when CSS is forced for what is not text, and a color
// attribute otherwise.
void TMVHTMLPageWriter::WriteNoteRule() {
  const std::string Gray = ::ColorToHTMLColor(0xC0C0C0);
  const std::string ColorAttr = CSSVersion || P.Options.Contains(mvsoForceNonTextCSS)
                                    ? "style=\"color : " + Gray + "\""
                                    : "color=\"" + Gray + "\"";
  WriteLine("<hr " + MakeHTMLBoolAttr("noshade", P.Options) + " " + ColorAttr +
            " width=\"30%\" align=\"left\" size=\"2\" " + TagEnd() + ">");
}

}  // namespace mvx
