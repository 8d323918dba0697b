// The CSS writer: formatting as classes of the document's style sheet, or inline styles; HTML
// 4.01 Transitional or, under mvsoXHTML, XHTML 1.1.
#include "engine/model/FontInfo.h"
#include "engine/model/HTMLSupport.h"
#include "engine/model/ListMarkerDrawing.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/ListStyles.h"
#include "engine/model/MVStyle.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/Notes.h"
#include "engine/model/ParaInfo.h"
#include "formats/html/HTMLPageWriter.h"
#include "platform/Stream.h"

namespace mvx {

namespace {

// CSS text placed inside a style element: "<" (and in XHTML "&" and the ">" of "]]>") become
// CSS escapes, so that names and faces written into the sheet cannot end the element or start
// markup.
std::string MakeStyleElementText(const std::string& CSS, bool XHTML) {
  // The space after each escape belongs to it: it ends the hexadecimal digits, so a following
  // letter such as "a" is not read as part of the code. A lone ">" stays as it is, because CSS
  // uses it in selectors; only the one completing "]]>" is replaced, and that test looks back into
  // the input, not the result.
  std::string Result;
  Result.reserve(CSS.size());
  for (size_t I = 0; I < CSS.size(); ++I) {
    const char C = CSS[I];
    if (C == '<')
      Result += "\\3C ";
    else if (XHTML && C == '&')
      Result += "\\26 ";
    else if (XHTML && C == '>' && I >= 2 && CSS.compare(I - 2, 2, "]]") == 0)
      Result += "\\3E ";
    else
      Result += C;
  }
  return Result;
}

// Runs a writer that only knows streams against a memory stream and hands back its bytes, so that
// style declarations can be escaped and joined as strings before they reach the output.
std::string StreamText(const std::function<void(TStream&)>& WriteTo) {
  TMemoryStream Stream;
  WriteTo(Stream);
  return std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
}

// CSS keywords for one background style. Vertical and Horizontal are set together or both null, so
// testing Vertical is enough.
struct TBackgroundPlacement {
  const char* Repeat;
  const char* Attachment;
  const char* Vertical;  // nullptr: no position
  const char* Horizontal;
};

// Stretching has no counterpart here and is written like a centred picture. The value after the
// switch serves bsNoBitmap and any value outside the enumeration.
TBackgroundPlacement PlacementOf(TBackgroundStyle Style) {
  switch (Style) {
  case bsStretched:
  case bsCentered:
    return {"no-repeat", "fixed", "center", "center"};
  case bsTiled:
    return {"repeat", "fixed", nullptr, nullptr};
  case bsTiledAndScrolled:
    return {"repeat", "scroll", nullptr, nullptr};
  case bsTopLeft:
    return {"no-repeat", "fixed", "top", "left"};
  case bsTopRight:
    return {"no-repeat", "fixed", "top", "right"};
  case bsBottomLeft:
    return {"no-repeat", "fixed", "bottom", "left"};
  case bsBottomRight:
    return {"no-repeat", "fixed", "bottom", "right"};
  case bsNoBitmap:
    break;
  }
  return {"repeat", "fixed", nullptr, nullptr};
}

// Writes one document in a single pass over its items. A paragraph element stays open until the
// next paragraph start or the end of the body closes it, and a text span stays open while the
// following items can share it; the private fields remember what is open. Nested documents get a
// writer of their own with the same sheet and output.
class TMVCSSHTMLWriter : public TMVHTMLPageWriter {
public:
  TMVCSSHTMLWriter(TCustomMVData& Document, TMVStyle& Sheet, TStream& Stream,
                   TMVHTMLSaveParams& Params, int32_t Depth)
      : TMVHTMLPageWriter(Document, Sheet, Stream, Params, true, Depth),
        Prefix(Params.CheckpointPrefix.empty() ? DefaultCheckpointPrefix
                                               : Params.CheckpointPrefix) {
    const TFontInfos& Text = Sheet.TextStyles();
    // Text in style 0 may go without a span only if the page default can stand in for it: the
    // style must exist, be no hyperlink style, have no background colour of its own, and the
    // default style must not be switched off by mvsoNoDefCSSStyle.
    Style0IsDefault = Text.Count() > 0 && !Text.Items(0)->Jump() &&
                      Text.Items(0)->BackColor() == clNone &&
                      !P.Options.Contains(mvsoNoDefCSSStyle);
  }

protected:
  void WriteHead() override;
  void WriteBody() override;
  void WriteEnd() override;
  std::unique_ptr<TMVHTMLPageWriter> MakeNested(TCustomMVData& Nested,
                                                TMVHTMLSaveParams& Params) override {
    return MakeCSSWriter(Nested, Sheet, Out, Params, Depth + 1);
  }

private:
  bool Inline() const { return P.Options.Contains(mvsoInlineCSS); }
  void WriteDocumentType();
  void WriteStyleElement();
  void WriteBodyRule();
  // Step 1: what a line or paragraph start writes.
  void StartLine(int32_t ItemNo);
  void CloseParagraphElement(int32_t ItemNo);
  void OpenMarkerParagraph(int32_t ItemNo, TMVMarkerItemInfo& Marker, const TMVListLevel& Level);
  void OpenParagraph(int32_t ItemNo);
  void WriteItem(int32_t ItemNo);
  void WriteText(int32_t ItemNo, int32_t StyleNo);
  bool SpanContinues(int32_t ItemNo, int32_t StyleNo) const;

  std::string GetCSSTextStyleAttr(int32_t StyleNo) const;
  std::string GetCSSPageBreak(int32_t ItemNo, bool InsideStyle, bool AddSpace) const;
  std::string GetCSSInlineParaStyle(int32_t ItemNo, bool ListParagraph) const;
  std::string GetCSSParaAttr(int32_t ItemNo, bool ListParagraph) const;
  std::string GetHTMLDivAlign(int32_t ItemNo) const;
  int32_t GetCSSItemStyleNo(int32_t ItemNo) const;
  const TParaInfo& ParaOf(int32_t ItemNo) const {
    return *Sheet.ParaStyles().Items(Doc.GetItemParaNo(ItemNo));
  }

  const std::string Prefix;
  bool Style0IsDefault = false;
  bool ParagraphOpen = false;  // a "p" or "div" paragraph element
  int32_t OpenParaStyle = -1;
  // The open paragraph element is a div, not a p; decides which end tag is written.
  bool DivOpen = false;
  // The inner alignment tag of an open div paragraph. Being non-empty is also the sign that a
  // second div has to be closed.
  std::string DivAlignText;
  // The text style whose span is still open, -1 for none.
  int32_t OpenSpanStyle = -1;
};

// --- Head ---

void TMVCSSHTMLWriter::WriteDocumentType() {
  if (XHTML()) {
    WriteXMLDeclaration();
    WriteLine("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
              "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">");
    WriteLine("<html xmlns=\"http://www.w3.org/1999/xhtml\">");
    return;
  }
  WriteLine("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">");
  Write("<html>");
}

void TMVCSSHTMLWriter::WriteHead() {
  WriteDocumentType();
  WriteLine("<head><title>" + PageTitle() + "</title>");
  WriteCharsetMeta();
  WriteLine("<meta http-equiv=\"Content-Style-Type\" content=\"text/css\"" + TagEnd() + ">");
  WriteStyleElement();
  // The link follows the style element, so by the CSS cascade the external sheet wins over the
  // body rule where both set the same property with equal weight. Inline mode needs no classes and
  // so no link.
  if (!P.ExternalCSS.empty() && !Inline())
    WriteLine("<link type=\"text/css\" href=\"" +
              EscapeHTMLURL(Utf8FromCodePage(P.ExternalCSS, Sheet.DefCodePage())) +
              "\" rel=\"stylesheet\"" + TagEnd() + ">");
  WriteExtraText(mv_thms_Head, false);
  WriteLine("</head>");
  Write("<body");
  WriteExtraText(mv_thms_BodyAttribute, true);
  WriteLine(">");
  WriteExtraText(mv_thms_Body, false);
}

void TMVCSSHTMLWriter::WriteStyleElement() {
  Write("<style type=\"text/css\">");
  // In HTML the rules are wrapped in a comment, which browsers ignore inside a style element. An
  // XML parser would drop a real comment together with the rules, so XHTML gets an empty line
  // instead, and the closing mark below is tied to the same test.
  WriteLine(XHTML() ? "" : "<!--");
  WriteBodyRule();
  // The sheet's own classes are written only if elements refer to classes and no external sheet
  // supplies them. The body rule before and the extra styles after are written in each mode.
  if (P.ExternalCSS.empty() && !Inline()) {
    uint32_t Flags = 0;
    if (P.Options.Contains(mvsoNoDefCSSStyle))
      Flags |= mvcssNoDefaultStyle;
    if (UTF8())
      Flags |= mvcssUTF8;
    if (P.Options.Contains(mvsoDefault0Style))
      Flags |= mvcssSkipTextStyle0;
    Write(MakeStyleElementText(StreamText([&](TStream& S) { Sheet.SaveCSSToStream(S, Flags); }),
                               XHTML()));
  }
  if (!P.ExtraStyles.empty())
    WriteLine(Utf8FromCodePage(P.ExtraStyles, Sheet.DefCodePage()));
  if (!XHTML())
    Write("-->");
  WriteLine("</style>");
}

void TMVCSSHTMLWriter::WriteBodyRule() {
  WriteLine("body {");
  // CSS reads four margins clockwise from the top: top, right, bottom, left.
  WriteLine(Format("  margin: %dpx %dpx %dpx %dpx;",
                   {P.TopMargin, P.RightMargin, P.BottomMargin, P.LeftMargin}));
  if (const std::string Color = ::ColorToHTMLColor(P.Color); !Color.empty())
    WriteLine("  background-color: " + Color + ";");
  // Without a background, or when no location comes back for it, the location is empty and all the
  // background properties are left out, so Placement is never asked of a null background.
  const std::string Location = P.Background ? BackgroundImageLocation(*P.Background) : "";
  if (!Location.empty()) {
    const TBackgroundPlacement Placement = PlacementOf(P.Background->Style);
    WriteLine("  background-image: url(\"" +
              MakeStyleElementText(EscapeHTMLURL(Location), XHTML()) + "\");");
    WriteLine(std::string("  background-repeat: ") + Placement.Repeat + ";");
    WriteLine(std::string("  background-attachment: ") + Placement.Attachment + ";");
    if (Placement.Vertical)
      WriteLine(std::string("  background-position: ") + Placement.Vertical + " " +
                Placement.Horizontal + ";");
  }
  WriteLine("}");
}

// --- Attributes ---

std::string TMVCSSHTMLWriter::GetCSSTextStyleAttr(int32_t StyleNo) const {
  // The class name is the style's index behind a fixed prefix, so style 3 gives mvts3; it has to
  // agree with the selectors of the sheet in use. Inline mode puts the declarations themselves
  // into the attribute, escaped because a quoted font name would otherwise end it.
  if (!Inline())
    return "class=" + MakeHTMLStrValue("mvts" + std::to_string(StyleNo), P.Options);
  const TFontInfo& Style = *Sheet.TextStyles().Items(StyleNo);
  return "style=\"" + EscapeHTMLAttr(StreamText([&](TStream& S) {
           Style.SaveCSSToStream(S, nullptr, false, UTF8());
         })) +
         "\"";
}

// InsideStyle yields the bare declaration for a style attribute being put together, otherwise a
// complete attribute. AddSpace sets a space in front when something precedes it. Without a page
// break the result is empty, space included.
std::string TMVCSSHTMLWriter::GetCSSPageBreak(int32_t ItemNo, bool InsideStyle,
                                              bool AddSpace) const {
  if (!Doc.HasPageBreakAt(ItemNo))
    return "";
  const std::string Break =
      InsideStyle ? "page-break-before: always;" : "style=\"page-break-before: always;\"";
  return AddSpace ? " " + Break : Break;
}

// Outside inline mode only the page break can be in the result, since the class carries the rest;
// the list marker paragraphs rely on this when they merge it with their indent.
std::string TMVCSSHTMLWriter::GetCSSInlineParaStyle(int32_t ItemNo, bool ListParagraph) const {
  std::string Result;
  if (Inline())
    Result = StreamText([&](TStream& S) {
      ParaOf(ItemNo).SaveCSSToStream(S, nullptr, false, false, ListParagraph);
    });
  return Result + GetCSSPageBreak(ItemNo, true, !Result.empty());
}

// Gives the attributes without a leading space, and possibly nothing: paragraph style 0 has no
// class unless mvsoNoDefCSSStyle is set, and then only a page break is left. Callers therefore
// test for empty before adding their own space. Style 2 with a page break gives the class mvps2
// followed by a style attribute.
std::string TMVCSSHTMLWriter::GetCSSParaAttr(int32_t ItemNo, bool ListParagraph) const {
  if (Inline())
    return "style=\"" + EscapeHTMLAttr(GetCSSInlineParaStyle(ItemNo, ListParagraph)) + "\"";
  const int32_t ParaNo = Doc.GetItemParaNo(ItemNo);
  if (ParaNo > 0 || P.Options.Contains(mvsoNoDefCSSStyle))
    return "class=" + MakeHTMLStrValue("mvps" + std::to_string(ParaNo), P.Options) +
           GetCSSPageBreak(ItemNo, false, true);
  return GetCSSPageBreak(ItemNo, false, false);
}

std::string TMVCSSHTMLWriter::GetHTMLDivAlign(int32_t ItemNo) const {
  // XHTML 1.1 has no align attribute, so no inner div is written there. Left and justified
  // paragraphs get none either.
  if (XHTML())
    return "";
  switch (ParaOf(ItemNo).Alignment()) {
  case mvaRight:
    return "<div align=right>";
  case mvaCenter:
    return "<div align=center>";
  case mvaLeft:
  case mvaJustify:
    break;
  }
  return "";
}

// The style number by which WriteText and SpanContinues compare items: the actual style for text,
// the own text style for other items that have one, else the negative StyleNo, which matches no
// text style.
int32_t TMVCSSHTMLWriter::GetCSSItemStyleNo(int32_t ItemNo) const {
  const TCustomMVItemInfo& Item = *Doc.GetItem(ItemNo);
  if (Item.StyleNo >= 0)
    return Doc.GetActualStyleOfItem(Item);
  const int32_t Own = Item.GetOwnTextStyleNo();
  return Own >= 0 ? Own : Item.StyleNo;
}

// --- Body ---

void TMVCSSHTMLWriter::WriteBody() {
  // StartLine runs before the item it belongs to and closes the previous paragraph itself, so
  // after the loop just the last one can still be open.
  for (int32_t I = 0; I < Doc.GetItemCount(); ++I) {
    if (Doc.StartsNewLineAt(I))
      StartLine(I);
    WriteItem(I);
  }
  // 5. What is still open.
  const int32_t Count = Doc.GetItemCount();
  // The item must be closed before the lists around it. Count, one past the last item, stands for
  // the position after the end.
  if (ListItemOpen)
    CloseOpenListItem(Count);
  WriteListTransition(nullptr);
  if (ParagraphOpen)
    CloseParagraphElement(Count);
  // 6. The checkpoint after the last item, then the notes.
  WritePendingCheckpoint(Prefix);
  WriteNotes(TMVFootnoteItemInfo::ClassInfo);
  WriteNotes(TMVEndnoteItemInfo::ClassInfo);
}

void TMVCSSHTMLWriter::CloseParagraphElement(int32_t ItemNo) {
  // The alignment div was opened inside the paragraph's div and so is closed first. The flags are
  // reset before the boundary is written, and ItemNo is the item that starts what follows, not one
  // of the closed paragraph.
  if (DivOpen) {
    if (!DivAlignText.empty())
      Write("</div>");
    WriteLine("</div>");
    DivAlignText.clear();
  } else {
    WriteLine("</p>");
  }
  DivOpen = false;
  ParagraphOpen = false;
  WriteParaBoundary(ItemNo, false);
}

void TMVCSSHTMLWriter::StartLine(int32_t ItemNo) {
  const bool LineBreak = !Doc.StartsParagraphAt(ItemNo);
  // 1.1, 1.2.
  if (!(ParagraphOpen || ListItemOpen) || LineBreak)
    Write(CRLF());
  // A new line within the paragraph is just a br; the paragraph or list item around it stays open
  // and nothing below applies.
  if (LineBreak) {
    Write("<br" + TagEnd() + ">");
    return;
  }
  // 1.3, 1.4.
  if (ListItemOpen)
    CloseOpenListItem(ItemNo);
  else if (ParagraphOpen)
    CloseParagraphElement(ItemNo);
  // A paragraph without a colour of its own lets the page colour show, so that becomes the current
  // colour for what is written from here on.
  const TColor ParaColor = ParaOf(ItemNo).Background().Color();
  P.CurrentColor = ParaColor != clNone ? ParaColor : P.Color;
  // 1.5 - 1.8.
  const int32_t StyleNo = Doc.GetItemStyleNo(ItemNo);
  if (StyleNo == mvsListMarker) {
    // A marker with a list level becomes a list item or a marker paragraph. One without a level
    // falls through to an ordinary p outside any list.
    if (const TMVListLevel* Level = MarkerLevel(ItemNo)) {
      OpenMarkerParagraph(ItemNo, *MarkerAt(ItemNo), *Level);
      return;
    }
    WriteListTransition(nullptr);
    WriteParaBoundary(ItemNo, true);
    const std::string Attr = GetCSSParaAttr(ItemNo, false);
    Write(Attr.empty() ? "<p>" : "<p " + Attr + ">");
    ParagraphOpen = true;
    OpenParaStyle = Doc.GetItemParaNo(ItemNo);
    return;
  }
  // A break opens no paragraph element: its own markup stands between paragraphs. The previous
  // paragraph is already closed, so the next start finds nothing open and begins on a fresh line.
  if (StyleNo == mvsBreak) {
    OpenParaStyle = -1;
    return;
  }
  OpenParagraph(ItemNo);
}

void TMVCSSHTMLWriter::OpenMarkerParagraph(int32_t ItemNo, TMVMarkerItemInfo& Marker,
                                           const TMVListLevel& Level) {
  if (P.Options.Contains(mvsoMarkersAsText)) {
    WriteParaBoundary(ItemNo, true);
    const std::string Indent = EscapeHTMLAttr(Level.GetHTMLIndentCSS());
    // Paragraph style 0 has no class here and inline mode uses no classes, so in both cases the
    // paragraph's declarations are joined with the indent in one style attribute.
    if ((Doc.GetItemParaNo(ItemNo) == 0 && !P.Options.Contains(mvsoNoDefCSSStyle)) || Inline())
      Write("<p style=\"" + EscapeHTMLAttr(GetCSSInlineParaStyle(ItemNo, true)) + " " + Indent +
            "\">");
    else
      Write("<p " + GetCSSParaAttr(ItemNo, true) + " style=\"" + Indent + "\">");
    ParagraphOpen = true;
    OpenParaStyle = Doc.GetItemParaNo(ItemNo);
    return;
  }
  // The list has to be opened or changed to the marker's level first, so that the item lands
  // inside it. ParagraphOpen stays false: ListItemOpen tracks this element and CloseOpenListItem
  // ends it.
  WriteListTransition(&Marker);
  WriteParaBoundary(ItemNo, true);
  std::string Tag =
      Level.HasNumbering() ? "<li value=" + MakeHTMLIntValue(Marker.Counter, P.Options) : "<li";
  if (const std::string Attr = GetCSSParaAttr(ItemNo, true); !Attr.empty())
    Tag += " " + Attr;
  const TParaInfo& Para = ParaOf(ItemNo);
  Tag +=
      GetHTMLListItemStyle(Marker, Sheet.ListStyles(), "", Para.LeftIndent(), Para.FirstIndent());
  OpenListItemTag(Tag + ">");
  OpenParaStyle = -1;
}

void TMVCSSHTMLWriter::OpenParagraph(int32_t ItemNo) {
  WriteListTransition(nullptr);
  WriteParaBoundary(ItemNo, true);
  std::string Attr = GetCSSParaAttr(ItemNo, false);
  if (!Attr.empty())
    Attr = " " + Attr;
  DivAlignText.clear();
  // HTML allows no block element inside a p; a parser would end the p early. A paragraph starting
  // with a block item therefore becomes a div. Only this first item decides, and an inner div may
  // add the alignment.
  if (Doc.GetItem(ItemNo)->GetBoolProperty(mviqHTMLBlock)) {
    Write("<div" + Attr + ">");
    DivAlignText = GetHTMLDivAlign(ItemNo);
    Write(DivAlignText);
    DivOpen = true;
  } else {
    Write("<p" + Attr + ">");
  }
  ParagraphOpen = true;
  OpenParaStyle = Doc.GetItemParaNo(ItemNo);
}

void TMVCSSHTMLWriter::WriteItem(int32_t ItemNo) {
  // The checkpoint comes first, so that a jump to it lands in front of the item's content.
  WriteCheckpoint(ItemNo, false, Prefix);
  const TCustomMVItemInfo& Item = *Doc.GetItem(ItemNo);
  if (Item.StyleNo < 0 && Item.GetOwnTextStyleNo() < 0) {
    // 3. Items that write themselves.
    const std::string Anchor = IsHyperlink(ItemNo) ? GetHyperlinkOpenTag(ItemNo, "") : "";
    Write(Anchor);
    WriteItemHTML(ItemNo);
    if (!Anchor.empty())
      Write("</a>");
    return;
  }
  const int32_t StyleNo = GetCSSItemStyleNo(ItemNo);
  // An item whose style is no HTML text style writes nothing beyond its checkpoint.
  if (IsHTMLTextStyle(StyleNo))
    WriteText(ItemNo, StyleNo);
}

// Whether the next item can go into the span now open. With items 4 and 5 both in style 2 on one
// line, item 4 leaves its span open, item 5 adds its text and closes it. A hyperlink style ends
// the sharing because the style belongs on each anchor, and a new line ends it because the
// paragraph may be closed there.
bool TMVCSSHTMLWriter::SpanContinues(int32_t ItemNo, int32_t StyleNo) const {
  const int32_t Next = ItemNo + 1;
  return Next < Doc.GetItemCount() && GetCSSItemStyleNo(Next) == StyleNo &&
         !Sheet.TextStyles().Items(StyleNo)->Jump() && !Doc.StartsNewLineAt(Next);
}

void TMVCSSHTMLWriter::WriteText(int32_t ItemNo, int32_t StyleNo) {
  // 4.1 A hyperlink carries the style on its anchor.
  const std::string Anchor =
      IsHyperlink(ItemNo) ? GetHyperlinkOpenTag(ItemNo, GetCSSTextStyleAttr(StyleNo)) : "";
  Write(Anchor);
  // 4.2 Otherwise a span of the style (none for the page's default style), and a title span.
  std::string Title;
  if (Anchor.empty()) {
    if (StyleNo != OpenSpanStyle) {
      // Style 0 can rely on the page default only when a style sheet defines it; inline mode has
      // none, so there it gets a span like the others.
      if (StyleNo == 0 && Style0IsDefault && !Inline()) {
        OpenSpanStyle = -1;
      } else {
        Write("<span " + GetCSSTextStyleAttr(StyleNo) + ">");
        OpenSpanStyle = StyleNo;
      }
    }
    // The title span is nested within the style span, which may outlive this item; it is therefore
    // opened second and closed first.
    Title = HintAttr(ItemNo);
    if (!Title.empty())
      Write("<span " + Title + ">");
  }
  // 4.3 The content.
  if (Doc.GetItem(ItemNo)->StyleNo < 0)
    WriteItemHTML(ItemNo);
  else
    Write(GetItemText(ItemNo, true));
  // 4.4 Closing.
  if (!Title.empty())
    Write("</span>");
  if (!Anchor.empty()) {
    Write("</a>");
    return;
  }
  // No span is open after style 0 text written without one, and then there is nothing to close.
  if (OpenSpanStyle >= 0 && !SpanContinues(ItemNo, StyleNo)) {
    Write("</span>");
    OpenSpanStyle = -1;
  }
}

void TMVCSSHTMLWriter::WriteEnd() {
  Write(CRLF());
  WriteExtraText(mv_thms_End, false);
  WriteLine("</body></html>");
}

}  // namespace

// The class is local to this unit, so writers are made here, for the outer document as well as for
// nested ones, which pass a Depth one higher.
std::unique_ptr<TMVHTMLPageWriter> MakeCSSWriter(TCustomMVData& Document, TMVStyle& Sheet,
                                                 TStream& Stream, TMVHTMLSaveParams& Params,
                                                 int32_t Depth) {
  return std::make_unique<TMVCSSHTMLWriter>(Document, Sheet, Stream, Params, Depth);
}

}  // namespace mvx
