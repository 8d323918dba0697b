// Pending text, paragraphs, alignments and text styles, and the tags that change them.
#include "formats/html/import/HtmlImport.h"

#include "engine/layout/MarrowView.h"
#include "engine/model/CustomMVData.h"
#include "engine/model/MVStyle.h"
#include "engine/tables/TableItem.h"
#include "platform/CodePage.h"

using namespace mvx::htmlimport;

namespace {

bool IsBlank(std::string_view Text) {
  return Text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Halves a size, rounding to nearest and halves to even.
int32_t Halved(int32_t Size) {
  const int32_t Half = Size / 2;
  if (Size % 2 == 0)
    return Half;
  return Half % 2 == 0 ? Half : Half + 1;
}

bool StartsWithNoCase(std::string_view Text, std::string_view Prefix) {
  if (Text.size() < Prefix.size())
    return false;
  for (size_t I = 0; I < Prefix.size(); ++I) {
    char Ch = Text[I];
    if (Ch >= 'A' && Ch <= 'Z')
      Ch = char(Ch - 'A' + 'a');
    if (Ch != Prefix[I])
      return false;
  }
  return true;
}

// The number after the four letters of a class ("mvts12"); -1 when none reads.
int32_t ClassNumber(std::string_view Class) {
  int32_t Number = -1;
  if (!ReadInteger(Class.substr(4), Number) || Number < 0)
    return -1;
  return Number;
}

}  // namespace

// --- Pending text ---------------------------------------------------------------------------

void TMvHtmlImporter::TRun::Flush() {
  if (PendingText.empty())
    return;
  if (Data() == nullptr) {
    PendingText.clear();
    return;
  }
  // 1. A lone space does not open a paragraph. (It is dropped without taking the paragraph
  // start, so that what follows still starts the paragraph it is due.)
  if (PendingText == " " && Top().ParaStyle != StartedParagraph) {
    PendingText.clear();
    return;
  }
  // 2. Each line break ends the paragraph.
  std::string Text = std::move(PendingText);
  PendingText.clear();
  size_t Start = 0;
  for (size_t I = 0; I < Text.size(); ++I) {
    if (Text[I] != '\r' && Text[I] != '\n')
      continue;
    AddPiece(Text.substr(Start, I - Start));
    PendingText.clear();
    AddLineBreakParagraph();
    if (Text[I] == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n')
      ++I;
    Start = I + 1;
  }
  AddPiece(Text.substr(Start));
}

// 3. One piece without line breaks.
void TMvHtmlImporter::TRun::AddPiece(std::string Piece) {
  TContainer& C = Top();
  // The pending list item's marker (AddListMarker makes its paragraph the one started).
  if (C.MarkerPending)
    AddListMarker();
  if (IsBlank(Piece)) {
    PendingText = std::move(Piece);
    return;
  }
  const int32_t ParaNo = NextParaNo();
  int32_t StyleNo = CurrentStyle;
  TMVTag Tag = int32_t(0);
  if (LinkPending) {
    std::string Name;
    ReadHyperlink(LinkTarget(), StyleNo, Tag, Name);
    if (!Name.empty())
      Piece = std::move(Name);
  }
  AddTextItem(Piece, StyleNo, ParaNo, Tag);
  PendingText.clear();
}

void TMvHtmlImporter::TRun::AddTextItem(const std::string& Text, int32_t StyleNo, int32_t ParaNo,
                                        const TMVTag& Tag) {
  TCustomMVData* Target = Data();
  if (Target == nullptr)
    return;
  if (UTF8)
    Target->AddTextW(mvx::AnsiToWide(65001, Text), StyleNo, ParaNo, Tag);
  else
    Target->AddText(Text, StyleNo, ParaNo, Tag);
}

// A blank line: an empty item of the base text style in paragraph style 0.
void TMvHtmlImporter::TRun::AddEmptyParagraph() {
  if (Data() != nullptr)
    Data()->AddTextNoTag("", BaseStyle, 0);
}

// An empty item in the current text style that starts a paragraph of the container's style.
void TMvHtmlImporter::TRun::AddLineBreakParagraph() {
  if (Data() == nullptr)
    return;
  Data()->AddTextNoTag("", CurrentStyle, Top().ParaStyle);
  StartedParagraph = Top().ParaStyle;
}

// The paragraph number of the next item: -1 continues the paragraph last started.
int32_t TMvHtmlImporter::TRun::NextParaNo() {
  TContainer& C = Top();
  if (C.ParaStyle == StartedParagraph)
    return -1;
  StartedParagraph = C.ParaStyle;
  if (C.Lists.empty())
    return C.ParaStyle;
  AddListMarker();
  return -1;
}

// --- Alignments and paragraph styles ------------------------------------------------------------

// The first paragraph style equal to style 0 but for its alignment (style 0 tried first), else a
// new non-standard copy of style 0 with that alignment.
int32_t TMvHtmlImporter::TRun::ParaStyleForAlignment(TMVAlignment Alignment) {
  TParaInfos& Styles = Sheet().ParaStyles();
  int32_t& Cached = AlignmentStyles[size_t(Alignment)];
  if (Cached >= 0 && Cached < Styles.Count() && Styles.Items(Cached)->Alignment() == Alignment &&
      (Cached == 0 ||
       Styles.Items(0)->SameAsExcept(*Styles.Items(Cached), TMVParaInfoProperties{mvpiAlignment})))
    return Cached;
  int32_t Found = Styles.FindStyleWithAlignment(0, Alignment);
  if (Found < 0) {
    TParaInfo& Style = *Styles.Add();
    Style.Assign(Styles.Items(0));
    Style.SetAlignment(Alignment);
    Style.SetStandard(false);
    Found = Styles.Count() - 1;
  }
  Cached = Found;
  return Found;
}

void TMvHtmlImporter::TRun::PushAlignment(TMVAlignment Alignment, int32_t ParaStyle) {
  TContainer& C = Top();
  C.Alignments.push_back(Alignment);
  C.ParaStyles.push_back(ParaStyle);
  RecomputeParaStyle();
}

void TMvHtmlImporter::TRun::PopAlignment() {
  TContainer& C = Top();
  if (C.Alignments.size() <= 1)
    return;
  C.Alignments.pop_back();
  C.ParaStyles.pop_back();
  RecomputeParaStyle();
}

void TMvHtmlImporter::TRun::RecomputeParaStyle() {
  TContainer& C = Top();
  const int32_t Style = C.ParaStyles.back();
  C.ParaStyle = Style >= 0 && Style < Sheet().ParaStyles().Count()
                    ? Style
                    : ParaStyleForAlignment(C.Alignments.back());
}

TMVAlignment TMvHtmlImporter::TRun::CurrentAlignment() const {
  return Containers.back()->Alignments.back();
}

// --- Text styles
// ----------------------------------------------------------------------------------

// The first text style with the working font's size, colour, name and style, the link state and
// the vertical shift (and the base style's Unicode flag); else a new non-standard one.
int32_t TMvHtmlImporter::TRun::FindTextStyle() {
  TFontInfos& Styles = Sheet().TextStyles();
  const auto KeyOf = [](const TFontInfo& S) {
    return TStyleKey(S.Size(), S.Color(), S.Jump(), S.FontName(), S.Style().Bits, S.VShift(),
                     S.Unicode());
  };
  for (; IndexedStyles < Styles.Count(); ++IndexedStyles)
    StyleIndex.emplace(KeyOf(*Styles.Items(IndexedStyles)), IndexedStyles);
  const TStyleKey Wanted(Font.Size, Font.Color, LinkPending, Font.Name, Font.Style.Bits,
                         Font.VShift, BaseUnicode);
  const auto Found = StyleIndex.find(Wanted);
  if (Found != StyleIndex.end()) {
    if (Found->second < Styles.Count() && KeyOf(*Styles.Items(Found->second)) == Wanted)
      return Found->second;
    // A style changed since it was indexed: index them all again.
    StylesChanged();
    return FindTextStyle();
  }
  TFontInfo& Style = *Styles.Add();
  Style.SetFontName(Font.Name);
  Style.SetSize(Font.Size);
  Style.SetColor(Font.Color);
  Style.SetStyle(Font.Style);
  Style.SetVShift(Font.VShift);
  Style.SetJump(LinkPending);
  Style.SetUnicode(BaseUnicode);
  Style.SetStandard(false);
  return Styles.Count() - 1;
}

void TMvHtmlImporter::TRun::StylesChanged() {
  StyleIndex.clear();
  IndexedStyles = 0;
  AlignmentStyles.fill(-1);
}

void TMvHtmlImporter::TRun::LoadWorkingFont(int32_t StyleNo) {
  const TFontInfo& Style = *Sheet().TextStyles().Items(StyleNo);
  Font.Name = Style.FontName();
  Font.Size = Style.Size();
  Font.Color = Style.Color();
  Font.Style = Style.Style();
  Font.VShift = Style.VShift();
}

// An opening formatting tag has changed the working font (Saved is what it was): the style in
// use goes on the stack and the style of the new font becomes current.
void TMvHtmlImporter::TRun::PushTextStyle() {
  if (Data() == nullptr)
    return;
  CurrentStyle = FindTextStyle();
}

void TMvHtmlImporter::TRun::FindStyleAgain() {
  if (Data() == nullptr)
    return;
  CurrentStyle = FindTextStyle();
}

// The style (and font) saved by the opening tag comes back.
void TMvHtmlImporter::TRun::RestoreTextStyle() {
  TContainer& C = Top();
  if (C.TextStyles.empty())
    return;
  const TSavedTextStyle Saved = C.TextStyles.back();
  C.TextStyles.pop_back();
  CurrentStyle = Saved.StyleNo;
  Font = Saved.Font;
}

// --- Containers -------------------------------------------------------------------------------

void TMvHtmlImporter::TRun::PushContainer(TContainerKind Kind, TMVAlignment Alignment) {
  const TContainer& Parent = Top();
  auto C = std::make_unique<TContainer>();
  C->Kind = Kind;
  C->Color = Parent.Color;
  C->Data = Parent.Data;
  C->VAlign = Parent.Kind == ckTable || Parent.Kind == ckRow ? Parent.VAlign : 1;
  C->StyleAtOpen = {CurrentStyle, Font};
  C->Alignments.push_back(Alignment);
  C->ParaStyles.push_back(-1);
  Containers.push_back(std::move(C));
  RecomputeParaStyle();
  // A new container starts with the base text style.
  CurrentStyle = BaseStyle;
  LoadWorkingFont(BaseStyle);
  StartedParagraph = -1;
}

std::unique_ptr<TMvHtmlImporter::TRun::TContainer> TMvHtmlImporter::TRun::PopContainer() {
  if (Containers.size() <= 1)
    return nullptr;
  std::unique_ptr<TContainer> C = std::move(Containers.back());
  Containers.pop_back();
  CurrentStyle = C->StyleAtOpen.StyleNo;
  Font = C->StyleAtOpen.Font;
  StartedParagraph = -1;
  return C;
}

// --- Block tags
// -----------------------------------------------------------------------------------

void TMvHtmlImporter::TRun::TagP(std::string_view) {
  Parser->LastEndedWithSpace = true;
  Flush();
  const std::string Class = mvx::GetHTMLAttr(Parser->Attributes, "class");
  bool Mapped = false;
  if (Class.size() >= 5 && Class.compare(0, 4, "mvps") == 0) {
    std::string Align;
    const int32_t ParaNo = MappedParaStyle(ClassNumber(Class), Align);
    if (ParaNo >= 0 && ParaNo < Sheet().ParaStyles().Count()) {
      TMVAlignment Alignment = CurrentAlignment();
      if (Align == "left")
        Alignment = mvaLeft;
      else if (Align == "right")
        Alignment = mvaRight;
      else if (Align == "center")
        Alignment = mvaCenter;
      else if (Align == "justify")
        Alignment = mvaJustify;
      PushAlignment(Alignment, ParaNo);
      Mapped = true;
    }
  }
  if (!Mapped)
    PushAlignment(mvx::HTMLAlignToAlignment(Parser->Attributes, CurrentAlignment()), -1);
  ++Top().OpenParagraphs;
  StartedParagraph = -1;
}

void TMvHtmlImporter::TRun::TagEndP(std::string_view) {
  Flush();
  AddEmptyParagraph();
  if (Top().OpenParagraphs > 0)
    --Top().OpenParagraphs;
  PopAlignment();
  StartedParagraph = -1;
}

void TMvHtmlImporter::TRun::TagBr(std::string_view) {
  Parser->LastEndedWithSpace = true;
  Flush();
  if (StartedParagraph == -1)
    AddEmptyParagraph();
  StartedParagraph = -1;
}

void TMvHtmlImporter::TRun::TagDiv(std::string_view) {
  Flush();
  if (!Top().Lists.empty())
    return;
  PushAlignment(mvx::HTMLAlignToAlignment(Parser->Attributes, CurrentAlignment()), -1);
  StartedParagraph = -1;
}

void TMvHtmlImporter::TRun::TagCenter(std::string_view) {
  Flush();
  PushAlignment(mvaCenter, -1);
}

void TMvHtmlImporter::TRun::TagEndDiv(std::string_view) {
  Parser->LastEndedWithSpace = true;
  Flush();
  if (!Top().Lists.empty())
    return;
  PopAlignment();
  StartedParagraph = -1;
}

// A heading ends an open "p" (what that pushed goes), starts a paragraph of its own and is bold
// at the heading's size; its closing tag only restores the text style, so a heading inside an
// aligned block keeps the block's alignment for what follows.
void TMvHtmlImporter::TRun::TagHeading(std::string_view Tag) {
  static constexpr int32_t Sizes[] = {20, 18, 16, 14, 12, 10};
  Flush();
  AddLineBreakParagraph();
  if (Top().OpenParagraphs > 0) {
    --Top().OpenParagraphs;
    PopAlignment();
  }
  StartedParagraph = -1;
  Top().TextStyles.push_back({CurrentStyle, Font});
  Font.Size = Sizes[Tag[1] - '1'];
  Font.Style = TFontStyles{fsBold};
  PushTextStyle();
}

void TMvHtmlImporter::TRun::TagEndHeading(std::string_view) {
  Flush();
  StartedParagraph = -1;
  RestoreTextStyle();
}

void TMvHtmlImporter::TRun::TagHr(std::string_view) {
  Flush();
  if (Data() != nullptr)
    Data()->AddBreak();
  // What follows the line starts a paragraph of its own.
  StartedParagraph = -1;
}

// --- Formatting tags
// --------------------------------------------------------------------------------

namespace {

TFontStyle StyleOfTag(std::string_view Tag) {
  if (!Tag.empty() && Tag[0] == '/')
    Tag.remove_prefix(1);
  if (Tag == "b" || Tag == "strong")
    return fsBold;
  if (Tag == "i" || Tag == "em")
    return fsItalic;
  if (Tag == "u")
    return fsUnderline;
  return fsStrikeOut;
}

}  // namespace

void TMvHtmlImporter::TRun::TagFontStyle(std::string_view Tag) {
  Flush();
  Top().TextStyles.push_back({CurrentStyle, Font});
  Font.Style.Include(StyleOfTag(Tag));
  PushTextStyle();
}

void TMvHtmlImporter::TRun::TagEndFontStyle(std::string_view Tag) {
  Flush();
  Font.Style.Exclude(StyleOfTag(Tag));
  if (!Top().TextStyles.empty())
    Top().TextStyles.pop_back();
  FindStyleAgain();
}

void TMvHtmlImporter::TRun::TagSupSub(std::string_view Tag) {
  Flush();
  Top().TextStyles.push_back({CurrentStyle, Font});
  Font.VShift = Tag == "sup" ? 45 : -25;
  Font.Size = Halved(Font.Size);
  PushTextStyle();
}

// The size comes back as the opening tag found it (doubling the halved size would turn 11
// points into 12).
void TMvHtmlImporter::TRun::TagEndSupSub(std::string_view) {
  Flush();
  TContainer& C = Top();
  Font.VShift = 0;
  // The size the opening tag found comes back; a closing tag without one leaves the size.
  if (!C.TextStyles.empty()) {
    Font.Size = C.TextStyles.back().Font.Size;
    C.TextStyles.pop_back();
  }
  FindStyleAgain();
}

void TMvHtmlImporter::TRun::TagFont(std::string_view) {
  Flush();
  Top().TextStyles.push_back({CurrentStyle, Font});
  const auto& A = Parser->Attributes;
  std::string Face = mvx::GetHTMLAttr(A, "face");
  Face = Face.substr(0, Face.find(','));
  if (!Face.empty())
    Font.Name = Face;
  const std::string Size = mvx::GetHTMLAttr(A, "size");
  if (!Size.empty()) {
    int32_t Level = 3;
    if (Size[0] == '+' || Size[0] == '-') {
      int32_t Step = 0;
      if (!ReadInteger(Size.substr(1), Step))
        Step = 0;
      Level = mvx::htmlimport::FontSizeToHTMLSize(Font.Size) + (Size[0] == '+' ? Step : -Step);
    } else if (!ReadInteger(Size, Level)) {
      Level = 3;
    }
    Font.Size = mvx::htmlimport::HTMLSizeToFontSize(Level);
  }
  const std::string Color = mvx::GetHTMLAttr(A, "color");
  if (!Color.empty())
    Font.Color = mvx::HTMLColorToColor(Color);
  PushTextStyle();
}

void TMvHtmlImporter::TRun::TagRestore(std::string_view) {
  Flush();
  RestoreTextStyle();
}

// A class "mvts" and a number: the text style of that style-sheet rule.
int32_t TMvHtmlImporter::TRun::ClassTextStyle(const std::string& Class) const {
  if (Class.size() < 5 || !StartsWithNoCase(Class, "mvts"))
    return -1;
  const int32_t StyleNo = MappedTextStyle(ClassNumber(Class));
  return StyleNo >= 0 && StyleNo < Sheet().TextStyles().Count() ? StyleNo : -1;
}

void TMvHtmlImporter::TRun::TagSpan(std::string_view) {
  Flush();
  const int32_t StyleNo = ClassTextStyle(mvx::GetHTMLAttr(Parser->Attributes, "class"));
  if (StyleNo < 0)
    return;
  Top().TextStyles.push_back({CurrentStyle, Font});
  LoadWorkingFont(StyleNo);
  CurrentStyle = StyleNo;
}

void TMvHtmlImporter::TRun::TagBlockquote(std::string_view) {
  Flush();
}

void TMvHtmlImporter::TRun::TagPre(std::string_view) {
  Flush();
  Parser->CollapseSpaces = false;
  InPre = true;
  Top().TextStyles.push_back({CurrentStyle, Font});
  Font.Name = Owner.DefaultCFontName;
  Font.Size = Owner.DefaultCFontSize;
  PushTextStyle();
}

void TMvHtmlImporter::TRun::TagEndPre(std::string_view) {
  Parser->CollapseSpaces = true;
  Flush();
  InPre = false;
  RestoreTextStyle();
}
