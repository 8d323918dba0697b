// The classic writer: text formatted with font tags and attributes.
#include "engine/model/FontInfo.h"
#include "engine/model/HTMLSupport.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/ListStyles.h"
#include "engine/model/MVStyle.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/Notes.h"
#include "engine/model/ParaInfo.h"
#include "formats/html/HTMLPageWriter.h"
#include "platform/CodePage.h"

namespace mvx {

namespace {

// Writes the items in one pass, each paragraph as a div and each list item as an li. The tags of
// text style 0 enclose the whole body, and items in other styles add their own font tags inside.
// At most one of the two paragraph elements is open at a time, because StartLine closes the old
// one before it opens the next.
class TMVClassicHTMLWriter : public TMVHTMLPageWriter {
public:
  TMVClassicHTMLWriter(TCustomMVData& Document, TMVStyle& Sheet, TStream& Stream,
                       TMVHTMLSaveParams& Params, int32_t Depth)
      : TMVHTMLPageWriter(Document, Sheet, Stream, Params, false, Depth) {}

protected:
  void WriteHead() override;
  void WriteBody() override;
  void WriteEnd() override;
  std::unique_ptr<TMVHTMLPageWriter> MakeNested(TCustomMVData& Nested,
                                                TMVHTMLSaveParams& Params) override {
    return MakeClassicWriter(Nested, Sheet, Out, Params, Depth + 1);
  }

private:
  void WriteBodyTag();
  // Step 2.1: what a line or paragraph start writes.
  void StartLine(int32_t ItemNo);
  void OpenListItem(int32_t ItemNo, TMVMarkerItemInfo& Marker, const TMVListLevel& Level);
  void CloseParagraph(int32_t ItemNo);
  void WriteItem(int32_t ItemNo);
  void WriteTextStyled(int32_t ItemNo, int32_t StyleNo, const std::string& Title);
  std::string ParaOpenTag(int32_t ItemNo) const;
  std::string PageBreakAttr(int32_t ItemNo) const;
  std::string Style0Tags(bool Opening) const;

  // A paragraph div is open. List items are not counted here; ListItemOpen tells of them.
  bool ParagraphOpen = false;
};

void TMVClassicHTMLWriter::WriteHead() {
  if (XHTML())
    WriteXMLDeclaration();
  WriteLine("<html><head><title>" + PageTitle() + "</title>");
  WriteCharsetMeta();
  WriteExtraText(mv_thms_Head, false);
  WriteLine("</head>");
  WriteBodyTag();
}

void TMVClassicHTMLWriter::WriteBodyTag() {
  Write("<body");
  // Without a page colour the attribute is left out, and the browser's own background shows.
  if (P.Color != clNone)
    Write(" bgcolor=" + ::ColorToHTMLColor(P.Color, true));
  if (P.Background) {
    const std::string Location = BackgroundImageLocation(*P.Background);
    if (!Location.empty()) {
      Write(" background=\"" + EscapeHTMLURL(Location) + "\"");
      // The tag can only say whether the picture stays in place while the page scrolls. Every
      // style but bsTiledAndScrolled is written as fixed, and centring or corner placement is not
      // expressed.
      if (P.Background->Style != bsTiledAndScrolled)
        Write(" bgproperties=" + MakeHTMLStrValue("fixed", P.Options));
    }
  }
  // Has to come before the tag is ended below, since the text becomes part of the body tag; the
  // mv_thms_Body text follows after it.
  WriteExtraText(mv_thms_BodyAttribute, true);
  Write(" leftmargin=" + MakeHTMLIntValue(P.LeftMargin, P.Options) +
        " topmargin=" + MakeHTMLIntValue(P.TopMargin, P.Options) +
        " rightmargin=" + MakeHTMLIntValue(P.RightMargin, P.Options) +
        " bottommargin=" + MakeHTMLIntValue(P.BottomMargin, P.Options));
  WriteLine(">");
  WriteExtraText(mv_thms_Body, false);
}

// Style 0 is passed both as the style and as the base, with the flag false where WriteTextStyled
// passes true. The tags are converted from the system code page to UTF-8, as they are there.
std::string TMVClassicHTMLWriter::Style0Tags(bool Opening) const {
  const TFontInfo& Style0 = *Sheet.TextStyles().Items(0);
  const std::string Tags = Opening ? GetHTMLOpenTextStyleTags(Style0, Style0, false, P.Options)
                                   : GetHTMLCloseTextStyleTags(Style0, Style0, false);
  return Utf8FromCodePage(Tags, SystemCodePage());
}

void TMVClassicHTMLWriter::WriteBody() {
  // These tags enclose all items, which is why WriteTextStyled writes none for style 0. The
  // closing call after the loop must test the same option, or the tags would not pair up.
  if (!P.Options.Contains(mvsoDefault0Style))
    WriteLine(Style0Tags(true));
  for (int32_t I = 0; I < Doc.GetItemCount(); ++I) {
    if (Doc.StartsNewLineAt(I))
      StartLine(I);
    WriteItem(I);
  }
  // 3. What is still open.
  const int32_t Count = Doc.GetItemCount();
  // The list item goes first, then the lists around it, then an open div; the style 0 tags were
  // opened before all of them and so are closed last.
  if (ListItemOpen)
    CloseOpenListItem(Count);
  WriteListTransition(nullptr);
  if (ParagraphOpen) {
    WriteLine("</div>");
    WriteParaBoundary(Count, false);
  }
  if (!P.Options.Contains(mvsoDefault0Style))
    WriteLine(Style0Tags(false));
  // 5. The checkpoint after the last item, then the notes.
  WritePendingCheckpoint(DefaultCheckpointPrefix);
  WriteNotes(TMVFootnoteItemInfo::ClassInfo);
  WriteNotes(TMVEndnoteItemInfo::ClassInfo);
}

// Ends whatever the previous paragraph left open, list item or div. ItemNo is the item starting
// the next paragraph. Does nothing at the first paragraph.
void TMVClassicHTMLWriter::CloseParagraph(int32_t ItemNo) {
  if (ListItemOpen)
    CloseOpenListItem(ItemNo);
  if (ParagraphOpen) {
    WriteLine("</div>");
    WriteParaBoundary(ItemNo, false);
    ParagraphOpen = false;
  }
}

void TMVClassicHTMLWriter::StartLine(int32_t ItemNo) {
  // A line break inside a paragraph leaves the div or list item open.
  if (!Doc.StartsParagraphAt(ItemNo)) {
    WriteLine("<br" + TagEnd() + ">");
    return;
  }
  CloseParagraph(ItemNo);
  const int32_t StyleNo = Doc.GetItemStyleNo(ItemNo);
  // With mvsoMarkersAsText, or when the marker has no list level, the paragraph falls through to
  // an ordinary div.
  if (StyleNo == mvsListMarker && !P.Options.Contains(mvsoMarkersAsText))
    if (const TMVListLevel* Level = MarkerLevel(ItemNo)) {
      OpenListItem(ItemNo, *MarkerAt(ItemNo), *Level);
      return;
    }
  // A break stands outside any div; ParagraphOpen stays false and the next paragraph has nothing
  // to close.
  if (StyleNo == mvsBreak)
    return;
  WriteListTransition(nullptr);
  WriteParaBoundary(ItemNo, true);
  Write(ParaOpenTag(ItemNo));
  ParagraphOpen = true;
}

void TMVClassicHTMLWriter::OpenListItem(int32_t ItemNo, TMVMarkerItemInfo& Marker,
                                        const TMVListLevel& Level) {
  // The list must be at the marker's level before the item is opened in it.
  WriteListTransition(&Marker);
  WriteParaBoundary(ItemNo, true);
  // The value states the number outright: a Counter of 4 shows 4 even if the items before it were
  // numbered otherwise. Levels without numbering get a plain item.
  if (Level.HasNumbering())
    OpenListItemTag("<li value=" + MakeHTMLIntValue(Marker.Counter, P.Options) +
                    PageBreakAttr(ItemNo) + ">");
  else
    OpenListItemTag("<li" + PageBreakAttr(ItemNo) + ">");
}

std::string TMVClassicHTMLWriter::PageBreakAttr(int32_t ItemNo) const {
  // The page break needs a style attribute, which this writer uses only when mvsoForceNonTextCSS
  // permits it. The result brings its own leading space, so callers append it straight to a tag.
  if (!P.Options.Contains(mvsoForceNonTextCSS) || !Doc.HasPageBreakAt(ItemNo))
    return "";
  return " style=\"page-break-before: always;\"";
}

// Builds the tag attribute by attribute, and each brings its leading space. Left alignment and a
// direction that is neither of the two below add nothing, so a plain left paragraph is a bare div.
// A centred right-to-left paragraph gets align center and dir RTL.
std::string TMVClassicHTMLWriter::ParaOpenTag(int32_t ItemNo) const {
  const TParaInfo& Para = *Sheet.ParaStyles().Items(Doc.GetItemParaNo(ItemNo));
  std::string Tag = "<div";
  switch (Para.Alignment()) {
  case mvaRight:
    Tag += " align=" + MakeHTMLStrValue("right", P.Options);
    break;
  case mvaCenter:
    Tag += " align=" + MakeHTMLStrValue("center", P.Options);
    break;
  case mvaJustify:
    Tag += " align=" + MakeHTMLStrValue("justify", P.Options);
    break;
  case mvaLeft:
    break;
  }
  if (Para.BiDiMode() == mvbdLeftToRight)
    Tag += " dir=" + MakeHTMLStrValue("LTR", P.Options);
  else if (Para.BiDiMode() == mvbdRightToLeft)
    Tag += " dir=" + MakeHTMLStrValue("RTL", P.Options);
  return Tag + PageBreakAttr(ItemNo) + ">";
}

void TMVClassicHTMLWriter::WriteItem(int32_t ItemNo) {
  WriteCheckpoint(ItemNo, true, DefaultCheckpointPrefix);
  const TCustomMVItemInfo& Item = *Doc.GetItem(ItemNo);
  // 3. A hyperlink's anchor; without one the hint becomes a title.
  std::string Anchor = IsHyperlink(ItemNo) ? GetHyperlinkOpenTag(ItemNo, "") : "";
  Write(Anchor);
  // An item gets either an anchor or a title, not both; the title is applied by WriteTextStyled.
  const std::string Title = Anchor.empty() ? HintAttr(ItemNo) : "";
  // 4. Items that write themselves.
  if (Item.StyleNo < 0 && Item.GetOwnTextStyleNo() < 0) {
    WriteItemHTML(ItemNo);
    // A break has no paragraph element whose end tag would finish the line, so the line end is
    // written here.
    if (Item.StyleNo == mvsBreak)
      Write(CRLF());
  } else {
    // 5. Text, or an item with a text style of its own.
    const int32_t StyleNo =
        Item.StyleNo >= 0 ? Doc.GetActualStyleOfItem(Item) : Item.GetOwnTextStyleNo();
    // Text in a style that is no HTML text style is left out, though an anchor opened above is
    // still closed.
    if (IsHTMLTextStyle(StyleNo))
      WriteTextStyled(ItemNo, StyleNo, Title);
  }
  if (!Anchor.empty())
    Write("</a>");
}

void TMVClassicHTMLWriter::WriteTextStyled(int32_t ItemNo, int32_t StyleNo,
                                           const std::string& Title) {
  const TFontInfo& Style = *Sheet.TextStyles().Items(StyleNo);
  const TFontInfo& Style0 = *Sheet.TextStyles().Items(0);
  if (!Title.empty())
    Write("<span " + Title + ">");
  // The style's tags are worked out with style 0 as the base, and the closing call gets the same
  // pair so that both ends match. Style 0 itself needs nothing, as its tags are set around the
  // body.
  if (StyleNo != 0)
    Write(Utf8FromCodePage(GetHTMLOpenTextStyleTags(Style, Style0, true, P.Options),
                           SystemCodePage()));
  // An item with a text style of its own still writes its own content, but inside the font tags.
  if (Doc.GetItem(ItemNo)->StyleNo < 0)
    WriteItemHTML(ItemNo);
  else
    Write(GetItemText(ItemNo, false));
  if (StyleNo != 0)
    Write(Utf8FromCodePage(GetHTMLCloseTextStyleTags(Style, Style0, true), SystemCodePage()));
  // Opened before the font tags, so closed after them.
  if (!Title.empty())
    Write("</span>");
}

void TMVClassicHTMLWriter::WriteEnd() {
  // The closing text still belongs to the body and must precede its end tag.
  WriteExtraText(mv_thms_End, false);
  WriteLine("</body></html>");
}

}  // namespace

// The one way to get this writer from outside; MakeNested comes back through it with Depth raised
// by one.
std::unique_ptr<TMVHTMLPageWriter> MakeClassicWriter(TCustomMVData& Document, TMVStyle& Sheet,
                                                     TStream& Stream, TMVHTMLSaveParams& Params,
                                                     int32_t Depth) {
  return std::make_unique<TMVClassicHTMLWriter>(Document, Sheet, Stream, Params, Depth);
}

}  // namespace mvx
