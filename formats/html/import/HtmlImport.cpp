// The start of an import, the token loop and the tag table.
#include "formats/html/import/HtmlImport.h"

#include "engine/layout/MarrowView.h"
#include "engine/model/MVStyle.h"
#include "engine/tables/TableItem.h"
#include "platform/pictures/Bitmap.h"

using namespace mvx::htmlimport;

namespace {

// Runs an import from start to end: ImportHTMLText makes a TRun, whose Run prepares the style
// sheet, the class maps and the document container, then handles the tokens in order. Text gathers
// in PendingText until a Flush, comments are tried as fragment marks before the handler gets them,
// and tags go through a table to their methods. Title, style and noembed instead read on to their
// own closing tags. Working state lives in the TRun; the title and the fragment's range are kept
// in the importer, where they outlast the run.
std::string Lowered(std::string Text) {
  for (char& Ch : Text)
    if (Ch >= 'A' && Ch <= 'Z')
      Ch = char(Ch - 'A' + 'a');
  return Text;
}

}  // namespace

namespace mvx::htmlimport {

bool ReadInteger(std::string_view Text, int32_t& Value) {
  size_t I = 0;
  bool Negative = false;
  if (I < Text.size() && (Text[I] == '-' || Text[I] == '+'))
    Negative = Text[I++] == '-';
  // Refuses an empty text and a sign with no digit after it.
  if (I == Text.size())
    return false;
  int64_t Result = 0;
  for (; I < Text.size(); ++I) {
    if (Text[I] < '0' || Text[I] > '9')
      return false;
    Result = Result * 10 + (Text[I] - '0');
    // Stopping here keeps a long row of digits from overflowing the 64 bits. The bound is one
    // above INT32_MAX because the sign is applied later: "-2147483648" passes here and fits, while
    // "2147483648" passes here and fails the range check below.
    if (Result > int64_t(INT32_MAX) + 1)
      return false;
  }
  if (Negative)
    Result = -Result;
  if (Result < INT32_MIN || Result > INT32_MAX)
    return false;
  Value = int32_t(Result);
  return true;
}

}  // namespace mvx::htmlimport

TMvHtmlImporter::TRun::TRun(TMvHtmlImporter& Owner, std::string_view Text)
    : Owner(Owner), View(*Owner.MarrowView), StyleSheet(Owner.MarrowView->Style()) {
  UTF8 = Owner.Encoding == mvhtmleUTF8;
  // Step 6: a UTF-8 page may begin with its byte-order mark.
  if (UTF8 && Text.substr(0, 3) == "\xEF\xBB\xBF")
    Text.remove_prefix(3);
  // Source is a view, not a copy, so the caller's text must outlive the run.
  Source = Text;
}

TMvHtmlImporter::TRun::~TRun() = default;

const std::unordered_map<std::string_view, TMvHtmlImporter::TRun::TTagHandler>&
TMvHtmlImporter::TRun::Handlers() {
  // Built on the first call and shared by later imports. The keys are views of string literals, so
  // they stay valid; a name added twice would keep its first handler. Closing tags are entries of
  // their own, with the slash as part of the name.
  static const std::unordered_map<std::string_view, TTagHandler> Table = [] {
    std::unordered_map<std::string_view, TTagHandler> T;
    const auto Add = [&T](std::initializer_list<const char*> Names, TTagHandler Handler) {
      for (const char* Name : Names)
        T.emplace(Name, Handler);
    };
    Add({"body"}, &TRun::TagBody);
    Add({"p"}, &TRun::TagP);
    Add({"/p"}, &TRun::TagEndP);
    Add({"br"}, &TRun::TagBr);
    Add({"div"}, &TRun::TagDiv);
    Add({"center"}, &TRun::TagCenter);
    Add({"/div", "/center"}, &TRun::TagEndDiv);
    Add({"h1", "h2", "h3", "h4", "h5", "h6"}, &TRun::TagHeading);
    Add({"/h1", "/h2", "/h3", "/h4", "/h5", "/h6"}, &TRun::TagEndHeading);
    Add({"hr"}, &TRun::TagHr);
    Add({"b", "strong", "i", "em", "u", "strike", "s", "del"}, &TRun::TagFontStyle);
    Add({"/b", "/strong", "/i", "/em", "/u", "/strike", "/s", "/del"}, &TRun::TagEndFontStyle);
    Add({"sup", "sub"}, &TRun::TagSupSub);
    Add({"/sup", "/sub"}, &TRun::TagEndSupSub);
    Add({"font"}, &TRun::TagFont);
    Add({"/font"}, &TRun::TagRestore);
    Add({"span"}, &TRun::TagSpan);
    Add({"/span", "/blockquote"}, &TRun::TagRestore);
    Add({"blockquote"}, &TRun::TagBlockquote);
    Add({"pre"}, &TRun::TagPre);
    Add({"/pre"}, &TRun::TagEndPre);
    Add({"a"}, &TRun::TagA);
    Add({"/a"}, &TRun::TagEndA);
    Add({"img"}, &TRun::TagImg);
    Add({"ol"}, &TRun::TagOrderedList);
    Add({"ul", "dl", "dd"}, &TRun::TagUnorderedList);
    Add({"/ol", "/ul", "/dl", "/dd"}, &TRun::TagEndList);
    Add({"li", "dt"}, &TRun::TagListItem);
    Add({"table"}, &TRun::TagTable);
    Add({"tr", "/tr"}, &TRun::TagRow);
    Add({"td", "th"}, &TRun::TagCell);
    Add({"/td", "/th"}, &TRun::TagEndCell);
    Add({"/table"}, &TRun::TagEndTable);
    return T;
  }();
  return Table;
}

void TMvHtmlImporter::TRun::Run() {
  StartImport();
  Parser = std::make_unique<mvx::THtmlParser>(
      Source, UTF8 ? mvx::HtmlEncodingUTF8 : mvx::HtmlEncodingANSI, Sheet().DefCodePage());
  Parser->LastEndedWithSpace = true;
  LastLineNo = Parser->LineNo;
  // Step 8.
  while (!Parser->AtEnd()) {
    Parser->NextToken();
    HandleToken();
    // Comes after the token is handled, so the text of a token is already pending when its change
    // of line is noticed.
    NewLineHandling();
  }
  // Step 9: tables left open close as "/table" closes them.
  Flush();
  // Ends only because CloseTable takes the innermost open table away each time. The pending text
  // is flushed first, while the container it was read in is still open.
  while (CurrentTable() != nullptr)
    CloseTable();
  // The end mark never came: -1 makes GetFragmentRange run the fragment to the last item.
  if (FragmentStarted && !FragmentEnded)
    Owner.FFragmentLast = -1;
}

// Steps 1 to 5.
void TMvHtmlImporter::TRun::StartImport() {
  TextStyleMap.clear();
  ParaStyleMap.clear();
  Owner.FFragmentData = nullptr;
  Owner.FFragmentFirst = Owner.FFragmentLast = -1;
  if (Owner.ClearDocument)
    View.Clear();
  Sheet().SetColor(Owner.DefaultBGColor);
  View.SetBackgroundBitmap(nullptr);
  View.SetBackgroundStyle(bsNoBitmap);
  BackgroundSet = false;
  LinkColor = Owner.DefaultLinkCol;
  StartedParagraph = -1;
  // Step 4. Text added from UTF-8 keeps every character only in a Unicode style.
  BaseUnicode =
      (Sheet().TextStyles().Count() > 0 && Sheet().TextStyles().Items(0)->Unicode()) || UTF8;
  // BaseUnicode had to be read before this, since clearing drops the style it is read from. One
  // paragraph style is added back because the map and the document container below both refer to
  // number 0.
  if (Owner.ClearDocument) {
    Sheet().TextStyles().Clear();
    Sheet().ListStyles().Clear();
    Sheet().ParaStyles().Clear();
    Sheet().ParaStyles().Add();
  }
  TFontInfo& Base = *Sheet().TextStyles().Add();
  Base.SetFontName(Owner.DefaultFontName);
  Base.SetSize(Owner.DefaultFontSize);
  Base.SetColor(Owner.DefaultColor);
  Base.SetUnicode(BaseUnicode);
  // Without ClearDocument the sheet keeps its styles and the base comes after them: with three
  // styles present it is number 3.
  BaseStyle = Sheet().TextStyles().Count() - 1;
  CurrentStyle = BaseStyle;
  LoadWorkingFont(BaseStyle);
  // Class number 0 thus maps to the base text style, and on the next line to left alignment with
  // paragraph style 0, until a style sheet is read.
  TextStyleMap.push_back(BaseStyle);
  ParaStyleMap.push_back({"left", 0});
  // Step 5.
  auto Document = std::make_unique<TContainer>();
  Document->Kind = ckDocument;
  Document->Alignments.push_back(mvaLeft);
  Document->ParaStyles.push_back(0);
  Document->ParaStyle = 0;
  Document->Data = &View.MVData();
  Document->StyleAtOpen = {BaseStyle, Font};
  // Top() takes the last container without a check, so this one must be in place before the first
  // token. StyleAtOpen copies Font, which is why the working font is loaded earlier.
  Containers.push_back(std::move(Document));
}

int32_t TMvHtmlImporter::TRun::MappedTextStyle(int32_t Number) const {
  // The negative test must come first, as a cast to size_t would turn -1 into a huge index.
  if (Number < 0 || size_t(Number) >= TextStyleMap.size())
    return -1;
  return TextStyleMap[size_t(Number)];
}

int32_t TMvHtmlImporter::TRun::MappedParaStyle(int32_t Number, std::string& Alignment) const {
  // Alignment is left as the caller had it when the number is not mapped.
  if (Number < 0 || size_t(Number) >= ParaStyleMap.size())
    return -1;
  Alignment = ParaStyleMap[size_t(Number)].Alignment;
  return ParaStyleMap[size_t(Number)].ParaNo;
}

void TMvHtmlImporter::TRun::HandleToken() {
  switch (Parser->TokenKind) {
  case mvx::htmltkComment:
    if (HandleFragmentMark(Parser->TokenData))
      return;
    if (Owner.OnComment)
      Owner.OnComment(Owner, Parser->TokenData);
    return;
  case mvx::htmltkText:
    // Text from several tokens is joined here and becomes items at the next Flush; with
    // SeparateLines each text token is flushed by itself.
    PendingText += Parser->TokenData;
    if (Owner.SeparateLines)
      Flush();
    return;
  case mvx::htmltkTag:
    HandleTag(Lowered(Parser->TokenData));
    return;
  }
}

void TMvHtmlImporter::TRun::HandleTag(const std::string& Tag) {
  // The elements read whole end where they open when written "<title/>" (XHTML pages of office
  // suites write an empty title so): reading on to their closing tag would swallow the page.
  if (Parser->SelfClosing && (Tag == "title" || Tag == "style" || Tag == "noembed")) {
    // Gives the same empty title that ReadTitle would store for an element without text.
    if (Tag == "title")
      Owner.Title.clear();
    return;
  }
  if (Tag == "title") {
    ReadTitle();
    return;
  }
  if (Tag == "style") {
    ReadStyleElement();
    return;
  }
  if (Tag == "noembed") {
    SkipNoEmbed();
    return;
  }
  // A tag without an entry is skipped, but the text inside its element still arrives as text
  // tokens and is imported.
  const auto& Table = Handlers();
  const auto Found = Table.find(Tag);
  if (Found != Table.end())
    (this->*Found->second)(Tag);
}

// Raised when the tokenizer's line number changes; without a handler, inside "pre" each source
// line starts a paragraph.
void TMvHtmlImporter::TRun::NewLineHandling() {
  // At most one change is raised for a token: when it moves the number from 4 to 7, the handler is
  // called once, not three times.
  if (Parser->LineNo == LastLineNo)
    return;
  LastLineNo = Parser->LineNo;
  if (Owner.OnNewLine) {
    Owner.OnNewLine(Owner);
    return;
  }
  if (InPre)
    AddLineBreakParagraph();
}

// Takes tokens away from the main loop, so the title's text never reaches PendingText. Tags and
// comments inside are dropped, and without a closing tag the title takes all the text up to the
// end of the page.
void TMvHtmlImporter::TRun::ReadTitle() {
  std::string Text;
  while (!Parser->AtEnd()) {
    Parser->NextToken();
    if (Parser->TokenKind == mvx::htmltkTag && Lowered(Parser->TokenData) == "/title")
      break;
    if (Parser->TokenKind == mvx::htmltkText)
      Text += Parser->TokenData;
  }
  Owner.Title = std::move(Text);
  Parser->LastEndedWithSpace = true;
  // Catches up with the lines read here; otherwise NewLineHandling, called next by Run, would
  // raise a change for them.
  LastLineNo = Parser->LineNo;
}

// The tokens of the element are read as one text: a sheet outside a comment comes as one token a
// line, and a rule may span lines (as in our XHTML pages).
void TMvHtmlImporter::TRun::ReadStyleElement() {
  // This local hides the method Sheet() for the rest of the function.
  std::string Sheet;
  while (!Parser->AtEnd()) {
    Parser->NextToken();
    if (Parser->TokenKind == mvx::htmltkTag && Lowered(Parser->TokenData) == "/style")
      break;
    // The space keeps words apart across tokens: "div" and "p" on two lines give "div p", not
    // "divp".
    if (!Sheet.empty())
      Sheet += ' ';
    // As written: the reader compares names and keywords in any case, and font names and
    // picture files keep theirs.
    Sheet += Parser->TokenData;
  }
  mvx::ReadStyleSheet(*this, Sheet, View);
  // Styles may have been changed in place, so text styles looked up earlier by their properties
  // could no longer match.
  StylesChanged();
  // The sheet may have changed the base style.
  if (CurrentStyle == BaseStyle)
    LoadWorkingFont(BaseStyle);
  LastLineNo = Parser->LineNo;
}

void TMvHtmlImporter::TRun::SkipNoEmbed() {
  while (!Parser->AtEnd()) {
    Parser->NextToken();
    if (Parser->TokenKind == mvx::htmltkTag && Lowered(Parser->TokenData) == "/noembed")
      break;
  }
  LastLineNo = Parser->LineNo;
}

void TMvHtmlImporter::TRun::TagBody(std::string_view) {
  const auto& A = Parser->Attributes;
  const std::string BgColor = mvx::GetHTMLAttr(A, "bgcolor");
  if (!BgColor.empty())
    Sheet().SetColor(mvx::HTMLColorToColor(BgColor));
  const std::string Text = mvx::GetHTMLAttr(A, "text");
  if (!Text.empty()) {
    Sheet().TextStyles().Items(BaseStyle)->SetColor(mvx::HTMLColorToColor(Text));
    StylesChanged();
    // The working font follows the new colour only while the base style is in use; text inside an
    // open formatting tag keeps its own font.
    if (CurrentStyle == BaseStyle)
      Font.Color = mvx::HTMLColorToColor(Text);
  }
  const std::string Link = mvx::GetHTMLAttr(A, "link");
  if (!Link.empty())
    LinkColor = mvx::HTMLColorToColor(Link);
  // A background already set wins over the attribute, though the colours above have been applied
  // by now.
  if (BackgroundSet)
    return;
  const std::string Background = mvx::GetHTMLAttr(A, "background");
  if (Background.empty()) {
    View.SetBackgroundBitmap(nullptr);
    View.SetBackgroundStyle(bsNoBitmap);
    return;
  }
  std::unique_ptr<TGraphic> Picture = Owner.LoadHTMLPicture(Background, 0, 0);
  std::unique_ptr<TBitmap> Bitmap = TMvHtmlImporter::GraphicToBitmap(Picture.get());
  // A picture that does not load leaves the background as it was.
  if (Bitmap) {
    View.SetBackgroundBitmap(Bitmap.get());
    View.SetBackgroundStyle(bsTiled);
  }
}

// --- The component -----------------------------------------------------------------------------

TMvHtmlImporter::TMvHtmlImporter() = default;
TMvHtmlImporter::~TMvHtmlImporter() = default;

void TMvHtmlImporter::ImportHTMLText(std::string_view Text) {
  // Must be tested before the TRun is made, because its constructor dereferences MarrowView.
  if (MarrowView == nullptr || MarrowView->Style() == nullptr)
    return;
  TRun Run(*this, Text);
  Run.Run();
}

bool TMvHtmlImporter::GetFragmentRange(TCustomMVData*& MVData, int32_t& FirstItemNo,
                                       int32_t& LastItemNo) const {
  if (FFragmentData == nullptr)
    return false;
  MVData = FFragmentData;
  FirstItemNo = FFragmentFirst;
  LastItemNo = FFragmentLast;
  const int32_t Count = FFragmentData->GetItemCount();
  // The recorded number may be -1, for no end mark, or the item count at the end mark, for a table
  // still open then. With 7 items recorded and the table added as the eighth, 7 is valid; were it
  // not added, 7 would be cut to 6. With no items the result is -1, below FirstItemNo, which means
  // an empty range.
  if (LastItemNo < 0 || LastItemNo >= Count)
    LastItemNo = Count - 1;
  return true;
}

// An absolute path ("/...") and a place in the page ("#name") are not relative to the page's
// folder either.
std::string TMvHtmlImporter::MakeLinkPath(const std::string& Path) const {
  if (Path.find(':') != std::string::npos || (!Path.empty() && (Path[0] == '/' || Path[0] == '#')))
    return Path;
  return BasePath + Path;
}
