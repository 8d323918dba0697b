#include "formats/html/import/StyleSheetReader.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <optional>

#include "formats/html/import/HtmlParser.h"
#include "engine/layout/MarrowView.h"
#include "engine/model/Backgrounds.h"
#include "engine/model/Borders.h"
#include "engine/model/FontInfo.h"
#include "engine/model/MVStyle.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/ParaInfo.h"
#include "platform/Exception.h"
#include "platform/pictures/Bitmap.h"

namespace mvx {

namespace {

// Lengths read from a style sheet are kept within these bounds.
constexpr int32_t MaxLength = 10000;
constexpr int32_t MaxFontSize = 1000;

bool IsCSSSpace(char C) {
  return C == ' ' || C == '\t' || C == '\n' || C == '\r' || C == '\f';
}

std::string_view Trim(std::string_view Text) {
  while (!Text.empty() && IsCSSSpace(Text.front()))
    Text.remove_prefix(1);
  while (!Text.empty() && IsCSSSpace(Text.back()))
    Text.remove_suffix(1);
  return Text;
}

std::string LowerAscii(std::string_view Text) {
  std::string Result(Text);
  for (char& C : Result)
    if (C >= 'A' && C <= 'Z')
      C = char(C - 'A' + 'a');
  return Result;
}

// A whole decimal integer; nothing when the text is not one.
std::optional<int32_t> ReadInteger(std::string_view Text) {
  Text = Trim(Text);
  if (!Text.empty() && Text.front() == '+')
    Text.remove_prefix(1);
  int32_t Value = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  if (Text.empty() || Error != std::errc() || End != Text.data() + Text.size())
    return std::nullopt;
  return Value;
}

// The number written before Unit ("12pt", "5px"), or the whole text when Unit is absent.
std::optional<int32_t> ReadNumberBefore(std::string_view Text, std::string_view Unit) {
  const size_t At = Text.find(Unit);
  return ReadInteger(At == std::string_view::npos ? Text : Text.substr(0, At));
}

// One rule's declarations, as written and lower-cased (the same offsets).
class TDeclarations {
public:
  TDeclarations(std::string_view Text, std::string_view Lower) : FText(Text), FLower(Lower) {}

  // The value of property Name, read as GetCSSValue reads it, but only where Name stands as a
  // whole property name (so "color" does not find the end of "background-color"); lower-cased
  // unless AsWritten. Nothing when the rule does not set the property.
  std::optional<std::string> Value(std::string_view Name, bool AsWritten = false) const {
    const std::optional<size_t> At = Find(Name);
    if (!At)
      return std::nullopt;
    const std::string_view Source = AsWritten ? FText : FLower;
    return GetCSSValue(Source.substr(*At), Source.substr(*At, Name.size()));
  }

  // Where property Name starts in the rule; nothing when the rule does not set it.
  std::optional<size_t> Find(std::string_view Name) const {
    for (size_t At = FLower.find(Name); At != std::string_view::npos;
         At = FLower.find(Name, At + 1)) {
      if (At > 0 && !IsCSSSpace(FLower[At - 1]) && FLower[At - 1] != ';' && FLower[At - 1] != '{')
        continue;
      size_t After = At + Name.size();
      while (After < FLower.size() && IsCSSSpace(FLower[After]))
        ++After;
      if (After < FLower.size() && FLower[After] == ':')
        return At;
    }
    return std::nullopt;
  }

  std::string_view Text() const { return FText; }

private:
  std::string_view FText;
  std::string_view FLower;
};

// A colour value; "transparent" and "none" stand for no colour.
TColor CSSColor(const std::string& Value) {
  const std::string_view V = Trim(Value);
  if (V == "transparent" || V == "none")
    return clNone;
  return HTMLColorToColor(V);
}

// The first family of a "font-family" value, without quotes.
std::string FirstFontFamily(std::string_view Value) {
  Value = Value.substr(0, Value.find(','));
  Value = Trim(Value);
  if (!Value.empty() && (Value.front() == '\'' || Value.front() == '"'))
    Value.remove_prefix(1);
  if (!Value.empty() && (Value.back() == '\'' || Value.back() == '"'))
    Value.remove_suffix(1);
  return std::string(Trim(Value));
}

// "margin": one to four lengths in pixels (top, right, bottom, left, as CSS repeats them); a
// length that does not read is 0.
struct TMargins {
  int32_t Top = 0, Right = 0, Bottom = 0, Left = 0;
};
TMargins ReadMargins(std::string_view Value) {
  int32_t Numbers[4] = {0, 0, 0, 0};
  int32_t Count = 0;
  Value = Trim(Value);
  while (!Value.empty() && Count < 4) {
    size_t End = 0;
    while (End < Value.size() && !IsCSSSpace(Value[End]))
      ++End;
    Numbers[Count++] =
        std::clamp(ReadNumberBefore(Value.substr(0, End), "px").value_or(0), -MaxLength, MaxLength);
    Value = Trim(Value.substr(End));
  }
  switch (Count) {
  case 0:
  case 1:
    return {Numbers[0], Numbers[0], Numbers[0], Numbers[0]};
  case 2:
    return {Numbers[0], Numbers[1], Numbers[0], Numbers[1]};
  case 3:
    return {Numbers[0], Numbers[1], Numbers[2], Numbers[1]};
  default:
    return {Numbers[0], Numbers[1], Numbers[2], Numbers[3]};
  }
}

// "font-size": the number before "pt", or the whole value; 10 points when it does not read.
int32_t ReadFontSize(const std::string& Value) {
  return ReadNumberBefore(Value, "pt").value_or(10);
}

// Font style and the extra styles of a text style from "font-style", "font-weight",
// "text-decoration" and "text-transform". A rule states the decoration and the capitals whole
// (our writer says "none" where a style lacks what the one it is based on has).
void ApplyFontStyles(const TDeclarations& D, TCustomMVFontInfo& Style) {
  TFontStyles Styles = Style.Style();
  TMVFontStyles StylesEx = Style.StyleEx();
  if (const auto V = D.Value("font-style")) {
    if (Trim(*V) == "italic")
      Styles.Include(fsItalic);
    else if (Trim(*V) == "normal")
      Styles.Exclude(fsItalic);
  }
  if (const auto V = D.Value("font-weight")) {
    if (Trim(*V) == "bold")
      Styles.Include(fsBold);
    else if (Trim(*V) == "normal")
      Styles.Exclude(fsBold);
  }
  if (const auto V = D.Value("text-decoration")) {
    auto Set = [&](bool On, auto& Into, auto Element) {
      if (On)
        Into.Include(Element);
      else
        Into.Exclude(Element);
    };
    Set(V->find("underline") != std::string::npos, Styles, fsUnderline);
    Set(V->find("line-through") != std::string::npos, Styles, fsStrikeOut);
    Set(V->find("overline") != std::string::npos, StylesEx, mvfsOverline);
  }
  if (const auto V = D.Value("text-transform")) {
    if (Trim(*V) == "uppercase")
      StylesEx.Include(mvfsAllCaps);
    else
      StylesEx.Exclude(mvfsAllCaps);
  }
  Style.SetStyle(Styles);
  Style.SetStyleEx(StylesEx);
}

// The font properties shared by the body rule and the text-style classes.
void ApplyTextStyle(const TDeclarations& D, TCustomMVFontInfo& Style, bool ReadBackColor) {
  if (const auto V = D.Value("font-family", true)) {
    const std::string Family = FirstFontFamily(*V);
    if (!Family.empty())
      Style.SetFontName(Family);
  }
  if (const auto V = D.Value("font-size")) {
    const int32_t Size = ReadFontSize(*V);
    if (Size > 0 && Size <= MaxFontSize)
      Style.SetSize(Size);
  }
  if (const auto V = D.Value("color")) {
    const TColor Color = CSSColor(*V);
    if (Color != clNone)
      Style.SetColor(Color);
  }
  if (ReadBackColor)
    if (const auto V = D.Value("background-color"))
      Style.SetBackColor(CSSColor(*V));
  ApplyFontStyles(D, Style);
}

// A bitmap of the picture (the picture itself when it is one), or none.
std::unique_ptr<TBitmap> PictureToBitmap(TGraphic& Picture) {
  if (auto* Bitmap = dynamic_cast<TBitmap*>(&Picture)) {
    auto Copy = std::make_unique<TBitmap>();
    Copy->Assign(Bitmap);
    return Copy;
  }
  const int32_t W = Picture.Width(), H = Picture.Height();
  if (W <= 0 || H <= 0)
    return nullptr;
  auto Result = std::make_unique<TBitmap>(W, H);
  Picture.Draw(Result->Canvas(), TRect{0, 0, W, H});
  return Result;
}

// The address of a "background-image" value url("file") (quotes optional), as written.
std::string UrlAddress(std::string_view Value) {
  Value = Trim(Value);
  if (Value.size() < 4 || LowerAscii(Value.substr(0, 4)) != "url(")
    return {};
  Value = Trim(Value.substr(4));
  if (!Value.empty() && (Value.front() == '"' || Value.front() == '\'')) {
    const char Quote = Value.front();
    Value.remove_prefix(1);
    return std::string(Value.substr(0, Value.find(Quote)));
  }
  return std::string(Trim(Value.substr(0, Value.find(')'))));
}

void ApplyBackgroundImage(THtmlStyleSheetTarget& Target, const TDeclarations& D,
                          TCustomMarrowView& Viewer) {
  const std::optional<size_t> At = D.Find("background-image");
  if (!At)
    return;
  // The address is read from the declaration as written (a file name keeps its case and may be
  // longer than a value GetCSSValue reads).
  std::string_view Value = D.Text().substr(*At + std::string_view("background-image").size());
  Value = Trim(Value);
  if (!Value.empty() && Value.front() == ':')
    Value.remove_prefix(1);
  const std::string Address = UrlAddress(Value);
  if (Address.empty())
    return;
  std::unique_ptr<TGraphic> Picture = Target.LoadPicture(Address);
  if (!Picture)
    return;
  std::unique_ptr<TBitmap> Bitmap;
  try {
    Bitmap = PictureToBitmap(*Picture);
  } catch (const Exception&) {
    return;
  } catch (const std::exception&) {
    return;
  }
  if (!Bitmap)
    return;
  Viewer.SetBackgroundBitmap(Bitmap.get());
  Target.BackgroundSet = true;
  TBackgroundStyle Placement = bsTiled;
  const std::string Position = std::string(Trim(D.Value("background-position").value_or("")));
  if (Position == "top left")
    Placement = bsTopLeft;
  else if (Position == "top right")
    Placement = bsTopRight;
  else if (Position == "bottom left")
    Placement = bsBottomLeft;
  else if (Position == "bottom right")
    Placement = bsBottomRight;
  else if (!Position.empty())
    Placement = bsCentered;
  else if (Trim(D.Value("background-attachment").value_or("")) == "scroll")
    Placement = bsTiledAndScrolled;
  Viewer.SetBackgroundStyle(Placement);
}

void ApplyBodyRule(THtmlStyleSheetTarget& Target, const TDeclarations& D,
                   TCustomMarrowView& Viewer) {
  TMVStyle& Sheet = *Viewer.Style();
  ApplyTextStyle(D, *Sheet.TextStyles().Items(0), false);
  if (const auto V = D.Value("background-color")) {
    const TColor Color = CSSColor(*V);
    if (Color != clNone)
      Sheet.SetColor(Color);
  }
  ApplyBackgroundImage(Target, D, Viewer);
  if (const auto V = D.Value("margin")) {
    const TMargins M = ReadMargins(*V);
    Viewer.SetTopMargin(std::max(M.Top, 0));
    Viewer.SetRightMargin(std::max(M.Right, 0));
    Viewer.SetBottomMargin(std::max(M.Bottom, 0));
    Viewer.SetLeftMargin(std::max(M.Left, 0));
  }
}

void ApplyParaRule(const TDeclarations& D, TCustomMVParaInfo& Style) {
  if (const auto V = D.Value("text-align")) {
    const std::string_view A = Trim(*V);
    if (A == "left")
      Style.SetAlignment(mvaLeft);
    else if (A == "right")
      Style.SetAlignment(mvaRight);
    else if (A == "center")
      Style.SetAlignment(mvaCenter);
    else if (A == "justify")
      Style.SetAlignment(mvaJustify);
  }
  if (const auto V = D.Value("background"))
    Style.Background().SetColor(CSSColor(*V));
  if (const auto V = D.Value("margin")) {
    const TMargins M = ReadMargins(*V);
    Style.SetSpaceBefore(M.Top);
    Style.SetRightIndent(M.Right);
    Style.SetSpaceAfter(M.Bottom);
    Style.SetLeftIndent(M.Left);
  }
  TMVBorder& Border = Style.Border();
  if (const auto V = D.Value("border-color"))
    Border.SetColor(HTMLColorToColor(*V));
  if (const auto V = D.Value("border-style")) {
    const std::string_view S = Trim(*V);
    if (S == "none")
      Border.SetStyle(mvbNone);
    else if (S == "solid")
      Border.SetStyle(mvbSingle);
    else if (S == "double")
      Border.SetStyle(mvbDouble);
  }
  if (const auto V = D.Value("border-width"))
    Border.SetWidth(std::clamp(ReadNumberBefore(*V, "px").value_or(0), 0, MaxLength));
  // Each side is drawn unless the rule says "none" for it.
  auto Visible = [&](const char* Side) { return Trim(D.Value(Side).value_or("")) != "none"; };
  Border.VisibleBorders().SetBottom(Visible("border-bottom"));
  Border.VisibleBorders().SetLeft(Visible("border-left"));
  Border.VisibleBorders().SetRight(Visible("border-right"));
  Border.VisibleBorders().SetTop(Visible("border-top"));
}

// The class number right after a selector prefix ("span.mvts12" gives 12); nothing when no
// number (or one beyond MaxStyleSheetClass) follows.
std::optional<size_t> ClassNumber(std::string_view Rest) {
  size_t Digits = 0;
  while (Digits < Rest.size() && Rest[Digits] >= '0' && Rest[Digits] <= '9')
    ++Digits;
  if (Digits == 0 || Digits > 5)
    return std::nullopt;
  const std::optional<int32_t> N = ReadInteger(Rest.substr(0, Digits));
  if (!N || *N > MaxStyleSheetClass)
    return std::nullopt;
  return size_t(*N);
}

// The map element of a class: element N for a numbered class, the next free position (after
// the last one in use) for a class without a readable number.
template <typename T>
T& MapElement(std::vector<T>& Map, std::optional<size_t> Number, const T& Unmapped) {
  const size_t Index = Number.value_or(Map.size());
  if (Index >= Map.size())
    Map.resize(Index + 1, Unmapped);
  return Map[Index];
}

class TStyleSheetReader {
public:
  TStyleSheetReader(THtmlStyleSheetTarget& Target, std::string_view Text, TCustomMarrowView& Viewer)
      : FTarget(Target), FText(Text), FLowerCopy(LowerAscii(Text)), FLower(FLowerCopy),
        FViewer(Viewer), FSheet(*Viewer.Style()) {}

  void Read() {
    if (FTarget.TextStyleMap.empty())
      FTarget.TextStyleMap.push_back(0);
    if (FTarget.ParaStyleMap.empty())
      FTarget.ParaStyleMap.push_back({"left", 0});
    while (FPos < FLower.size()) {
      SkipSpacesAndComments();
      if (FPos >= FLower.size())
        break;
      if (ReadKnownRule())
        continue;
      if (FLower[FPos] == '@') {
        SkipAtRule();
        continue;
      }
      // Anything else (other selectors, hover rules of link classes, declarations of rules
      // passed over) is passed over word by word.
      while (FPos < FLower.size() && !IsCSSSpace(FLower[FPos]))
        ++FPos;
    }
  }

private:
  bool StartsWith(std::string_view Prefix) const {
    return FLower.substr(FPos, Prefix.size()) == Prefix;
  }

  void SkipSpacesAndComments() {
    for (;;) {
      while (FPos < FLower.size() && IsCSSSpace(FLower[FPos]))
        ++FPos;
      if (!StartsWith("/*"))
        return;
      const size_t End = FLower.find("*/", FPos + 2);
      FPos = End == std::string_view::npos ? FLower.size() : End + 2;
    }
  }

  // An at-rule ("@media print { body { ... } }", "@import ...;") is passed over whole, so the
  // rules of other media do not reach the document.
  void SkipAtRule() {
    int32_t Depth = 0;
    for (; FPos < FLower.size(); ++FPos) {
      const char C = FLower[FPos];
      if (C == ';' && Depth == 0) {
        ++FPos;
        return;
      }
      if (C == '{')
        ++Depth;
      if (C == '}' && --Depth <= 0) {
        ++FPos;
        return;
      }
    }
  }

  // The declarations of the rule whose selector starts at the read position: the text between
  // the next "{" and the following "}", consumed through that "}". A rule without both reads as
  // empty, and only its selector word is passed over.
  TDeclarations TakeDeclarations() {
    const size_t Open = NextOf('{', FPos, FOpenSearch);
    const size_t Close =
        Open == std::string_view::npos ? Open : NextOf('}', Open + 1, FCloseSearch);
    if (Close == std::string_view::npos) {
      while (FPos < FLower.size() && !IsCSSSpace(FLower[FPos]))
        ++FPos;
      return TDeclarations({}, {});
    }
    FPos = Close + 1;
    return TDeclarations(FText.substr(Open + 1, Close - Open - 1),
                         FLower.substr(Open + 1, Close - Open - 1));
  }

  // The first C at or after From. Searches only move forward, so the answer of the last search
  // stands while it lies at or after From; rules without their braces then cost no rescans.
  struct TSearch {
    bool Done = false;
    size_t Found = std::string_view::npos;
  };
  size_t NextOf(char C, size_t From, TSearch& Last) const {
    if (!Last.Done || (Last.Found != std::string_view::npos && Last.Found < From)) {
      Last.Found = FLower.find(C, From);
      Last.Done = true;
    }
    return Last.Found;
  }

  bool ReadKnownRule() {
    if (StartsWith("body")) {
      const TDeclarations D = TakeDeclarations();
      ApplyBodyRule(FTarget, D, FViewer);
      return true;
    }
    if (StartsWith("span.mvts")) {
      const std::optional<size_t> Number = ClassNumber(FLower.substr(FPos + 9));
      const TDeclarations D = TakeDeclarations();
      TFontInfos& Styles = FSheet.TextStyles();
      const TFontInfo& Base = *Styles.Items(0);
      TFontInfo& Style = *Styles.Add();
      Style.Assign(&Base);
      Style.SetStandard(false);
      ApplyTextStyle(D, Style, true);
      MapElement(FTarget.TextStyleMap, Number, -1) = Styles.Count() - 1;
      return true;
    }
    if (StartsWith("p,ul,ol")) {
      const TDeclarations D = TakeDeclarations();
      ApplyParaRule(D, *FSheet.ParaStyles().Items(0));
      return true;
    }
    if (StartsWith(".mvps")) {
      const std::optional<size_t> Number = ClassNumber(FLower.substr(FPos + 5));
      const TDeclarations D = TakeDeclarations();
      TParaInfos& Styles = FSheet.ParaStyles();
      const TParaInfo& Base = *Styles.Items(0);
      TParaInfo& Style = *Styles.Add();
      Style.Assign(&Base);
      Style.SetStandard(false);
      ApplyParaRule(D, Style);
      MapElement(FTarget.ParaStyleMap, Number, TMVParas{}) =
          TMVParas{std::string(Trim(D.Value("text-align").value_or(""))), Styles.Count() - 1};
      return true;
    }
    return false;
  }

  THtmlStyleSheetTarget& FTarget;
  std::string_view FText;
  std::string FLowerCopy;
  std::string_view FLower;
  TCustomMarrowView& FViewer;
  TMVStyle& FSheet;
  size_t FPos = 0;
  TSearch FOpenSearch;
  TSearch FCloseSearch;
};

}  // namespace

void ReadStyleSheet(THtmlStyleSheetTarget& Target, std::string_view CSSText,
                    TCustomMarrowView& Viewer) {
  TStyleSheetReader(Target, CSSText, Viewer).Read();
}

}  // namespace mvx
