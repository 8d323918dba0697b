// Lists: levels opened by "ol", "ul", "dl" and "dd", items of "li" and "dt", and their markers.
#include "formats/html/import/HtmlImport.h"

#include "engine/model/CustomMVData.h"
#include "engine/model/MVStyle.h"
#include "engine/tables/TableItem.h"

using namespace mvx::htmlimport;

namespace {

// Marker type codes of the tokenizer's list types.
constexpr int32_t MarkerNone = 0;
constexpr int32_t MarkerDisc = 1;
constexpr int32_t MarkerCircle = 2;
constexpr int32_t MarkerSquare = 3;
constexpr int32_t MarkerDecimal = 4;

constexpr int32_t IndentStep = 24;

// Whether Level shows the marker of MarkerType.
bool LevelShows(const TMVListLevel& Level, int32_t MarkerType) {
  switch (MarkerType) {
  case MarkerNone:
    return Level.FormatString().empty();
  case MarkerDisc:
    return Level.ListType() == mvlstBullet && Level.FormatString() == "\xB7";
  case MarkerCircle:
    return Level.ListType() == mvlstBullet && Level.FormatString() == "o";
  case MarkerSquare:
    return Level.ListType() == mvlstBullet && Level.FormatString() == "\xA7";
  case 4:
    return Level.ListType() == mvlstDecimal;
  case 5:
    return Level.ListType() == mvlstLowerAlpha;
  case 6:
    return Level.ListType() == mvlstUpperAlpha;
  case 7:
    return Level.ListType() == mvlstLowerRoman;
  case 8:
    return Level.ListType() == mvlstUpperRoman;
  default:
    return false;
  }
}

int32_t StartAttribute(const THtmlAttributes& Attributes, int32_t Default) {
  int32_t Value = Default;
  if (!ReadInteger(mvx::GetHTMLAttr(Attributes, "start"), Value))
    return Default;
  return Value;
}

}  // namespace

// Level number n (index + 1) of a list in MarkerType's look.
void TMvHtmlImporter::TRun::SetUpLevel(TMVListLevel& Level, int32_t LevelIndex, int32_t MarkerType,
                                       int32_t LevelNumber) const {
  Level.SetFirstIndent(0);
  Level.SetMarkerIndent(LevelNumber * IndentStep);
  Level.SetLeftIndent(LevelNumber * IndentStep + IndentStep);
  Level.SetFormatString("%" + std::to_string(LevelIndex) + ":s.");
  Level.Font().SetSize(Owner.DefaultFontSize);
  const auto Bullet = [&Level](const char* FontName, uint8_t Charset, const char* Character) {
    Level.SetListType(mvlstBullet);
    Level.Font().SetName(FontName);
    Level.Font().SetCharset(Charset);
    Level.SetFormatString(Character);
  };
  switch (MarkerType) {
  case MarkerNone:
    Level.SetListType(mvlstBullet);
    Level.SetFormatString("");
    break;
  case MarkerDisc:
    Bullet("Symbol", SYMBOL_CHARSET, "\xB7");
    break;
  case MarkerCircle:
    Bullet("Courier New", ANSI_CHARSET, "o");
    break;
  case MarkerSquare:
    Bullet("Wingdings", SYMBOL_CHARSET, "\xA7");
    break;
  case MarkerDecimal:
    Level.SetListType(mvlstDecimal);
    break;
  case 5:
    Level.SetListType(mvlstLowerAlpha);
    break;
  case 6:
    Level.SetListType(mvlstUpperAlpha);
    break;
  case 7:
    Level.SetListType(mvlstLowerRoman);
    break;
  case 8:
    Level.SetListType(mvlstUpperRoman);
    break;
  default:
    break;
  }
}

void TMvHtmlImporter::TRun::OpenList(TListKind Kind, int32_t MarkerType) {
  TContainer& C = Top();
  C.Lists.push_back({Kind, MarkerType, StartAttribute(Parser->Attributes, 1)});
  if (Owner.EnforceListLevels) {
    // A list that opens with none open starts a list style of its own; every opening adds a
    // level to it.
    if (C.ListStyle < 0 || C.ListStyle >= Sheet().ListStyles().Count()) {
      Sheet().ListStyles().Add()->SetStandard(false);
      C.ListStyle = Sheet().ListStyles().Count() - 1;
    }
    TMVListInfo& Style = *Sheet().ListStyles().GetItem(C.ListStyle);
    TMVListLevel& Level = *Style.Levels().Add();
    const int32_t LevelIndex = Style.Levels().Count() - 1;
    SetUpLevel(Level, LevelIndex, MarkerType, LevelIndex + 1);
  } else if (C.ListStyle < 0 && Sheet().ListStyles().Count() > 0) {
    C.ListStyle = 0;
  }
  StartedParagraph = -1;
}

void TMvHtmlImporter::TRun::TagOrderedList(std::string_view) {
  Flush();
  OpenList(lkOrdered,
           mvx::HTMLListTypeCode(mvx::GetHTMLAttr(Parser->Attributes, "type"), MarkerDecimal));
}

// "ul" by depth (disc, circle, square), "dl" and "dd" without a marker; "type" overrides.
void TMvHtmlImporter::TRun::TagUnorderedList(std::string_view Tag) {
  Flush();
  int32_t Default = MarkerNone;
  if (Tag == "ul") {
    const size_t Depth = Top().Lists.size();
    Default = Depth == 0 ? MarkerDisc : Depth == 1 ? MarkerCircle : MarkerSquare;
  }
  OpenList(lkUnordered,
           mvx::HTMLListTypeCode(mvx::GetHTMLAttr(Parser->Attributes, "type"), Default));
}

// Closing a list of a kind removes, from the top, every level down to and including the last
// level of that kind.
void TMvHtmlImporter::TRun::TagEndList(std::string_view Tag) {
  Flush();
  TContainer& C = Top();
  const TListKind Kind = Tag == "/ol" ? lkOrdered : lkUnordered;
  size_t Last = C.Lists.size();
  while (Last > 0 && C.Lists[Last - 1].Kind != Kind)
    --Last;
  if (Last > 0)
    C.Lists.resize(Last - 1);
  if (C.Lists.empty())
    C.ListStyle = -1;
  C.PendingMarkerType = MarkerNone;
  StartedParagraph = -1;
}

void TMvHtmlImporter::TRun::TagListItem(std::string_view Tag) {
  Flush();
  TContainer& C = Top();
  int32_t Value = 0;
  if (!ReadInteger(mvx::GetHTMLAttr(Parser->Attributes, "value"), Value) || Value < 1)
    Value = 0;
  const int32_t Default =
      C.Lists.empty() ? (Tag == "li" ? MarkerDisc : MarkerNone) : C.Lists.back().MarkerType;
  C.PendingMarkerType =
      mvx::HTMLListTypeCode(mvx::GetHTMLAttr(Parser->Attributes, "type"), Default);
  if (C.Lists.empty()) {
    C.PendingNumber = Value;
  } else {
    TListLevelRecord& Level = C.Lists.back();
    if (Value >= 1)
      Level.Counter = Value;
    C.PendingNumber = Level.Counter;
    if (Level.Counter < INT32_MAX)
      ++Level.Counter;
  }
  C.MarkerPending = true;
  StartedParagraph = -1;
}

// The level of the container's list style that shows MarkerType at Depth (without enforced
// levels: found or added by its look and indent).
int32_t TMvHtmlImporter::TRun::ListLevelFor(int32_t MarkerType, int32_t Depth) {
  TMVListInfo& Style = *Sheet().ListStyles().GetItem(Top().ListStyle);
  if (Owner.EnforceListLevels)
    return Depth == 0 || Depth > Style.Levels().Count() ? -1 : Depth - 1;
  for (int32_t I = 0; I < Style.Levels().Count(); ++I) {
    const TMVListLevel& Level = *Style.Levels().GetItem(I);
    if (Level.MarkerIndent() == Depth * IndentStep && LevelShows(Level, MarkerType))
      return I;
  }
  TMVListLevel& Level = *Style.Levels().Add();
  const int32_t LevelIndex = Style.Levels().Count() - 1;
  SetUpLevel(Level, LevelIndex, MarkerType, Depth);
  return LevelIndex;
}

void TMvHtmlImporter::TRun::AddListMarker() {
  TContainer& C = Top();
  C.MarkerPending = false;
  // With levels by depth, an item outside every list has none.
  if (Data() == nullptr || (Owner.EnforceListLevels && C.Lists.empty()))
    return;
  if (C.ListStyle < 0 || C.ListStyle >= Sheet().ListStyles().Count()) {
    Sheet().ListStyles().Add()->SetStandard(false);
    C.ListStyle = Sheet().ListStyles().Count() - 1;
  }
  const int32_t Level = ListLevelFor(C.PendingMarkerType, int32_t(C.Lists.size()));
  if (Level < 0)
    return;
  Data()->SetListMarker(-1, C.ListStyle, Level, C.PendingNumber, C.ParaStyle, true);
  StartedParagraph = C.ParaStyle;
}
