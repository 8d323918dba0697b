// List markers of an RTF read. A numbered or bulleted paragraph gets a list marker item before
// its first item, in a list style of the style sheet that matches its numbering: an existing
// style with equal levels, else one added by the read. Old-style \pn numbering gives one-level
// styles per \pnlvl level; the list table gives one style per list, made when the first
// paragraph refers to a list. Markers are made only when paragraph styles may be added.
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/model/CustomMVData.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/ListStyles.h"
#include "engine/model/MVStyle.h"
#include "formats/rtf/RTFImportBuilder.h"
#include "platform/StringList.h"

namespace {

constexpr int32_t OldStyleLevels = 11;
constexpr int32_t BulletLevel = 11;     // \pnlvlblt
constexpr int32_t BodyLevel = 10;       // \pnlvlbody
constexpr int32_t NoListTab = -1000;

// The numbering kind of a list level shown without a number (\levelnfc255).
constexpr uint8_t NoNumberKind = 7;

TMVListType ListTypeOf(uint8_t NumberingKind) {
  switch (NumberingKind) {
    case 2: return mvlstLowerAlpha;
    case 3: return mvlstUpperAlpha;
    case 4: return mvlstLowerRoman;
    case 5: return mvlstUpperRoman;
    case 6: return mvlstBullet;
    default: return mvlstDecimal;
  }
}

// Old-style numbering without \\pnstart counts from 1.
int32_t StartOf(const TMVRTFMarkerProperties& Marker) { return Marker.StartAt > 0 ? Marker.StartAt : 1; }

TMVMarkerAlignment AlignmentOf(uint8_t Alignment) {
  return Alignment == 1 ? mvmaRight : Alignment == 2 ? mvmaCenter : mvmaLeft;
}

TFontStyles FontStylesOf(uint8_t Bits) {
  TFontStyles Styles;
  if (Bits & rtf_fs_Bold)
    Styles.Include(fsBold);
  if (Bits & rtf_fs_Italic)
    Styles.Include(fsItalic);
  if (Bits & rtf_fs_Underline)
    Styles.Include(fsUnderline);
  if (Bits & rtf_fs_StrikeOut)
    Styles.Include(fsStrikeOut);
  return Styles;
}

// A level text (its length character dropped) as a format string: each character below 10
// stands for the number of that level, "%s" for level 0 (or "%0:s" with ZeroIndexed) and
// "%N:s" for the others.
std::string FormatFromLevelText(const std::string& Body, bool ZeroIndexed) {
  std::string Result;
  for (char C : Body) {
    const auto Code = uint8_t(C);
    if (Code >= 10)
      Result += C;
    else if (Code == 0 && !ZeroIndexed)
      Result += "%s";
    else
      Result += "%" + std::to_string(Code) + ":s";
  }
  return Result;
}

// Both forms a numbered format may be stored in.
bool SameFormat(const TMVListLevel& Existing, const std::string& Format, const std::string& ZeroForm) {
  return Existing.FormatString() == Format || Existing.FormatString() == ZeroForm;
}

// What a level of the file gives a list level, beside the format strings.
struct TLevelWanted {
  TMVListType Type = mvlstDecimal;
  std::string Format, ZeroForm;
  WideString FormatW;
  TMVMarkerAlignment Alignment = mvmaLeft;
  int32_t LeftIndent = 0, MarkerIndent = 0, FirstIndent = 0;
  int32_t StartFrom = 1;
  bool NoRestart = false, Legal = false;
  std::string FontName;
  uint8_t Charset = 1;
  TFontStyles FontStyle;
  TColor Color = clWindowText;
  int32_t FontSize = 12;
};

bool Numbered(TMVListType Type) {
  return Type != mvlstBullet && Type != mvlstUnicodeBullet && Type != mvlstPicture && Type != mvlstImageList;
}

bool Matches(const TMVListLevel& Level, const TLevelWanted& W) {
  // The start of a level without numbers is never seen (and often not written).
  if (Level.ListType() != W.Type || (Numbered(W.Type) && Level.StartFrom() != W.StartFrom) ||
      Level.MarkerAlignment() != W.Alignment ||
      Level.LeftIndent() != W.LeftIndent || Level.MarkerIndent() != W.MarkerIndent ||
      Level.FirstIndent() != W.FirstIndent)
    return false;
  const TMVListLevelOptions Options = Level.Options();
  if (Options.Contains(mvloLevelReset) == W.NoRestart || Options.Contains(mvloLegalStyleNumbering) != W.Legal)
    return false;
  // A level that never had its font set shows the default one.
  static const TMVMarkerFont DefaultFont;
  const TMVMarkerFont& Font = Level.FontOrNull() != nullptr ? *Level.FontOrNull() : DefaultFont;
  if (Font.Style() != W.FontStyle || Font.Color() != W.Color || Font.Size() != W.FontSize ||
      !mvx::SameText(Font.Name(), W.FontName))
    return false;
  switch (W.Type) {
    case mvlstPicture:
    case mvlstImageList:
    case mvlstImageListCounter: return true;
    case mvlstUnicodeBullet: return Level.FormatStringW() == W.FormatW;
    default: return SameFormat(Level, W.Format, W.ZeroForm);
  }
}

void Fill(TMVListLevel& Level, const TLevelWanted& W) {
  Level.SetListType(W.Type);
  Level.SetFormatString(W.Format);
  Level.SetFormatStringW(W.FormatW);
  Level.SetMarkerAlignment(W.Alignment);
  Level.SetLeftIndent(W.LeftIndent);
  Level.SetMarkerIndent(W.MarkerIndent);
  Level.SetFirstIndent(W.FirstIndent);
  Level.SetStartFrom(W.StartFrom);
  TMVListLevelOptions Options = Level.Options();
  if (W.NoRestart)
    Options.Exclude(mvloLevelReset);
  if (W.Legal)
    Options.Include(mvloLegalStyleNumbering);
  Level.SetOptions(Options);
  TMVMarkerFont& Font = Level.Font();
  Font.SetName(W.FontName);
  Font.SetCharset(W.Charset);
  Font.SetStyle(W.FontStyle);
  Font.SetColor(W.Color);
  Font.SetSize(W.FontSize);
}

// A one-character bullet in a symbol font's private-use range is that font's byte.
void SymbolBulletToByte(TLevelWanted& W) {
  if (W.FormatW.size() != 1)
    return;
  const char16_t C = W.FormatW[0];
  const bool Symbol = mvx::SameText(W.FontName, "Symbol") && C >= 0xF0A1 && C <= 0xF0FE;
  const bool Wingdings = mvx::SameText(W.FontName, "Wingdings") && C >= 0xF021 && C <= 0xF0FF;
  if (!Symbol && !Wingdings)
    return;
  W.Type = mvlstBullet;
  W.Format = std::string(1, char(C - 0xF000));
  W.FormatW.clear();
}

class TRTFListBuilder final : public TMVRTFListBuilder {
public:
  explicit TRTFListBuilder(TMVRTFDocumentBuilder& Builder) : FBuilder(Builder) {
    FOldStyleLists.fill(-1);
    if (TMVStyle* Sheet = Builder.StyleSheet())
      FListStylesAtStart = Sheet->ListStyles().Count();
  }

  bool InsertParagraphMarker() override;
  // A refused read leaves the list styles as they were.
  void Finish() override {
    if (!FBuilder.Refused() || FBuilder.StyleSheet() == nullptr)
      return;
    TMVListInfos& Styles = FBuilder.StyleSheet()->ListStyles();
    while (Styles.Count() > FListStylesAtStart)
      Styles.Delete(Styles.Count() - 1);
  }

private:
  bool Enabled() const {
    return FBuilder.Settings().ParaStyleMode() == mvrsAddIfNeeded && FBuilder.StyleSheet() != nullptr;
  }
  bool PlaceMarker(int32_t ListNo, int32_t Level, int32_t StartFrom, bool Reset);
  bool PlaceOldStyleMarker(const TMVRTFMarkerProperties& Marker, const TMVRTFParaProperties& Para);
  bool PlaceListTableMarker(const TMVRTFParaProperties& Para);
  // Old-style numbering.
  int32_t OldStyleList(const TMVRTFMarkerProperties& Marker, const TMVRTFParaProperties& Para);
  TLevelWanted OldStyleLevel(const TMVRTFMarkerProperties& Marker, const TMVRTFParaProperties& Para) const;
  // The list table.
  void BuildListTableStyles();
  void CompleteAddedLevel(size_t ListIndex, int32_t LevelNo, const TMVRTFParaProperties& Para);
  void TakeParagraphIndents(TMVListLevel& Level, const TMVRTFParaProperties& Para) const;
  TLevelWanted ListTableLevel(const TMVRTFListLevel97& Level) const;
  int32_t FindListStyle(const std::vector<TLevelWanted>& Levels, bool FirstLevelOnly) const;
  int32_t AddListStyle(const std::vector<TLevelWanted>& Levels);
  void SetFont(TLevelWanted& W, int32_t FontIndex) const;

  TMVRTFDocumentBuilder& FBuilder;
  std::array<int32_t, OldStyleLevels> FOldStyleLists{};
  std::vector<int32_t> FListStyleOfList;  // per list of the list table
  std::vector<std::vector<bool>> FLevelCompleted;  // per list and level
  bool FListTableBuilt = false;
  int32_t FListStylesAtStart = 0;
};

bool TRTFListBuilder::InsertParagraphMarker() {
  if (!Enabled())
    return false;
  const TMVRTFParaProperties& Para = FBuilder.Reader().State().ParaProps;
  if (Para.Marker && Para.Marker->Level > 0)
    return PlaceOldStyleMarker(*Para.Marker, Para);
  FOldStyleLists.fill(-1);
  return PlaceListTableMarker(Para);
}

bool TRTFListBuilder::PlaceMarker(int32_t ListNo, int32_t Level, int32_t StartFrom, bool Reset) {
  auto Marker = TMVMarkerItemInfo::CreateEx(&FBuilder.Current(), ListNo, Level, StartFrom, Reset);
  Marker->ParaNo = FBuilder.ChooseParaStyle(rtf_ts_NewPara);
  return FBuilder.PlaceItem(std::move(Marker), std::string(), rtf_ts_NewPara, true) >= 0;
}

bool TRTFListBuilder::PlaceOldStyleMarker(const TMVRTFMarkerProperties& Marker, const TMVRTFParaProperties& Para) {
  const int32_t Level = Marker.Level;
  if (Level > OldStyleLevels)
    return false;
  const bool Reset = FOldStyleLists[size_t(Level - 1)] < 0;
  const int32_t ListNo = OldStyleList(Marker, Para);
  return ListNo >= 0 && PlaceMarker(ListNo, 0, StartOf(Marker), Reset);
}

bool TRTFListBuilder::PlaceListTableMarker(const TMVRTFParaProperties& Para) {
  const TMVRTFReader& Reader = FBuilder.Reader();
  const auto& Overrides = Reader.ListOverrideTable();
  if (Para.ListOverrideIndex < 0 || size_t(Para.ListOverrideIndex) >= Overrides.size())
    return false;
  if (!FListTableBuilt)
    BuildListTableStyles();
  const TMVRTFListOverride97& Override = Overrides[size_t(Para.ListOverrideIndex)];
  if (Override.ListIndex < 0 || size_t(Override.ListIndex) >= FListStyleOfList.size())
    return false;
  const int32_t ListNo = FListStyleOfList[size_t(Override.ListIndex)];
  const size_t LevelCount = Reader.ListTable()[size_t(Override.ListIndex)].Levels.size();
  if (ListNo < 0 || LevelCount == 0)
    return false;
  const int32_t Level = std::clamp(Para.ListLevel, 0, int32_t(LevelCount) - 1);
  int32_t StartFrom = 1;
  bool Reset = false;
  if (size_t(Level) < Override.Levels.size()) {
    StartFrom = Override.Levels[size_t(Level)].StartAt;
    Reset = Override.Levels[size_t(Level)].UseStartAt;
  }
  if (ListNo >= FListStylesAtStart)
    CompleteAddedLevel(size_t(Override.ListIndex), Level, Para);
  return PlaceMarker(ListNo, Level, StartFrom, Reset);
}

// The first paragraph of a level of a list added by this read gives the level what the list
// table left out: indents when the paragraph has them, and the text's font size, style and
// colour when the level named no size.
void TRTFListBuilder::CompleteAddedLevel(size_t ListIndex, int32_t LevelNo, const TMVRTFParaProperties& Para) {
  std::vector<bool>& Done = FLevelCompleted[ListIndex];
  if (size_t(LevelNo) >= Done.size() || Done[size_t(LevelNo)])
    return;
  Done[size_t(LevelNo)] = true;
  const TMVRTFListLevel97& Source = FBuilder.Reader().ListTable()[ListIndex].Levels[size_t(LevelNo)];
  TMVListLevel& Level =
      *FBuilder.StyleSheet()->ListStyles().GetItem(FListStyleOfList[ListIndex])->Levels().GetItem(LevelNo);
  if (Para.LeftIndent != 0 || Para.FirstIndent != 0)
    TakeParagraphIndents(Level, Para);
  if (Source.FontSizeDefined)
    return;
  const TMVRTFCharProperties& Char = FBuilder.Reader().State().CharProps;
  TMVMarkerFont& Font = Level.Font();
  Font.SetSize(Char.Size);
  TFontStyles Styles = Font.Style();
  Styles.Bits = uint8_t(Styles.Bits | FontStylesOf(Char.Style).Bits);
  Font.SetStyle(Styles);
  Font.SetColor(Char.Color);
}

void TRTFListBuilder::TakeParagraphIndents(TMVListLevel& Level, const TMVRTFParaProperties& Para) const {
  int32_t Tab = Para.ListTabPos;
  // A hanging marker needs a tab to reach the text: without one nearer than the hanging
  // distance, the text starts at the left indent.
  if (Para.FirstIndent < 0 && (Tab == NoListTab || Tab < Para.LeftIndent))
    Tab = Para.LeftIndent;
  const int32_t MarkerIndent = FBuilder.TwipsToPixels(Para.LeftIndent + Para.FirstIndent);
  const int32_t LeftIndent = FBuilder.TwipsToPixels(Para.LeftIndent);
  const int32_t FirstIndent =
      Tab != NoListTab ? FBuilder.TwipsToPixels(Tab) - LeftIndent
                       : MarkerIndent + Level.LeftIndent() + Level.FirstIndent() - Level.MarkerIndent() - LeftIndent;
  Level.SetMarkerIndent(MarkerIndent);
  Level.SetLeftIndent(LeftIndent);
  Level.SetFirstIndent(FirstIndent);
}

// --- Fonts --------------------------------------------------------------------------------------

void TRTFListBuilder::SetFont(TLevelWanted& W, int32_t FontIndex) const {
  const TMVRTFFontList& Fonts = FBuilder.Reader().FontTable();
  if (Fonts.empty())
    return;
  const TMVRTFFont& Font = Fonts[FontIndex >= 0 && size_t(FontIndex) < Fonts.size() ? size_t(FontIndex) : 0];
  W.FontName = FontNameText(FBuilder.Reader(), Font);
  W.Charset = Font.Charset;
  DeclareFontFamily(Font, W.FontName);
}

// --- Old-style numbering --------------------------------------------------------------------------

TLevelWanted TRTFListBuilder::OldStyleLevel(const TMVRTFMarkerProperties& Marker,
                                            const TMVRTFParaProperties& Para) const {
  TLevelWanted W;
  const bool Bullet = Marker.Level == BulletLevel || (Marker.Level == BodyLevel && Marker.NumberingKind == 0);
  if (Bullet) {
    W.Type = mvlstBullet;
    W.Format = W.ZeroForm = Marker.TextBefore;
  } else {
    W.Type = Marker.NumberingKind == 6 ? mvlstDecimal : ListTypeOf(Marker.NumberingKind);
    W.Format = Marker.TextBefore + "%s" + Marker.TextAfter;
    W.ZeroForm = Marker.TextBefore + "%0:s" + Marker.TextAfter;
  }
  W.Alignment = Marker.Level == BulletLevel ? mvmaLeft : AlignmentOf(Marker.Alignment);
  SetFont(W, Marker.FontIndex);
  W.FontStyle = FontStylesOf(Marker.FontStyle);
  W.Color = Marker.Color;
  W.FontSize = Marker.FontSize;
  W.StartFrom = StartOf(Marker);
  const int32_t L = FBuilder.TwipsToPixels(Para.LeftIndent), F = FBuilder.TwipsToPixels(Para.FirstIndent);
  const int32_t I = FBuilder.TwipsToPixels(Marker.Indent), S = FBuilder.TwipsToPixels(Marker.Space);
  W.LeftIndent = L;
  W.FirstIndent = Marker.Hanging ? std::max(S, F + I) : std::max(0, std::max(I, S) + F);
  W.MarkerIndent = W.Alignment == mvmaLeft    ? L + F
                   : W.Alignment == mvmaRight ? W.FirstIndent + W.LeftIndent
                                              : (L + F + W.FirstIndent + W.LeftIndent) / 2;
  return W;
}

int32_t TRTFListBuilder::OldStyleList(const TMVRTFMarkerProperties& Marker, const TMVRTFParaProperties& Para) {
  const size_t Slot = size_t(Marker.Level - 1);
  if (Marker.Level < BulletLevel && FOldStyleLists[Slot] >= 0)
    return FOldStyleLists[Slot];
  if (Marker.FontIndex >= int32_t(FBuilder.Reader().FontTable().size()))
    return -1;
  const std::vector<TLevelWanted> Levels{OldStyleLevel(Marker, Para)};
  int32_t ListNo = FindListStyle(Levels, true);
  if (ListNo < 0)
    ListNo = AddListStyle(Levels);
  FOldStyleLists[Slot] = ListNo;
  return ListNo;
}

// --- The list table ----------------------------------------------------------------------------------

TLevelWanted TRTFListBuilder::ListTableLevel(const TMVRTFListLevel97& Level) const {
  TLevelWanted W;
  W.Type = ListTypeOf(Level.NumberingKind);
  const std::string Body = Level.Text.empty() ? std::string() : Level.Text.substr(1);
  W.Format = FormatFromLevelText(Body, false);
  W.ZeroForm = FormatFromLevelText(Body, true);
  W.Alignment = AlignmentOf(Level.Alignment);
  SetFont(W, Level.FontIndex);
  if (Level.NumberingKind == NoNumberKind) {
    // A level without a number shows its text alone: as a bullet, whose format gives the
    // numbers' places no text.
    W.Type = mvlstBullet;
    W.ZeroForm = W.Format;
  } else if (W.Type == mvlstBullet) {
    W.Format = W.ZeroForm = Body;
    if (Level.TextW.size() > 1) {
      W.Type = mvlstUnicodeBullet;
      W.FormatW = Level.TextW.substr(1);
      SymbolBulletToByte(W);
    }
  }
  W.FontStyle = FontStylesOf(Level.FontStyle);
  W.Color = Level.Color;
  W.FontSize = Level.FontSize;
  W.LeftIndent = FBuilder.TwipsToPixels(Level.LeftIndent);
  W.MarkerIndent = FBuilder.TwipsToPixels(Level.LeftIndent + Level.FirstIndent);
  W.FirstIndent = Level.TabPos != NoListTab ? FBuilder.TwipsToPixels(Level.TabPos) - W.LeftIndent : 0;
  W.StartFrom = Level.StartAt;
  W.NoRestart = Level.NoRestart;
  W.Legal = Level.Legal;
  return W;
}

// Every list of the file gets the first list style with matching levels that no other list of
// this read took, or a new one.
void TRTFListBuilder::BuildListTableStyles() {
  FListTableBuilt = true;
  const TMVRTFListTable97& Lists = FBuilder.Reader().ListTable();
  FListStyleOfList.assign(Lists.size(), -1);
  FLevelCompleted.assign(Lists.size(), {});
  for (size_t L = 0; L < Lists.size(); ++L) {
    if (Lists[L].Levels.empty())
      continue;
    std::vector<TLevelWanted> Levels;
    for (const TMVRTFListLevel97& Level : Lists[L].Levels)
      Levels.push_back(ListTableLevel(Level));
    int32_t ListNo = FindListStyle(Levels, false);
    if (ListNo < 0)
      ListNo = AddListStyle(Levels);
    FListStyleOfList[L] = ListNo;
    FLevelCompleted[L].assign(Lists[L].Levels.size(), false);
  }
}

int32_t TRTFListBuilder::FindListStyle(const std::vector<TLevelWanted>& Levels, bool FirstLevelOnly) const {
  const TMVListInfos& Styles = FBuilder.StyleSheet()->ListStyles();
  for (int32_t S = 0; S < Styles.Count(); ++S) {
    if (!FirstLevelOnly && std::find(FListStyleOfList.begin(), FListStyleOfList.end(), S) != FListStyleOfList.end())
      continue;
    const TMVListLevelCollection& Have = Styles.GetItem(S)->Levels();
    if (Have.Count() < int32_t(Levels.size()))
      continue;
    bool Same = true;
    for (size_t I = 0; I < Levels.size() && Same; ++I)
      Same = Matches(*Have.GetItem(int32_t(I)), Levels[I]);
    if (Same)
      return S;
  }
  return -1;
}

int32_t TRTFListBuilder::AddListStyle(const std::vector<TLevelWanted>& Levels) {
  TMVListInfos& Styles = FBuilder.StyleSheet()->ListStyles();
  TMVListInfo& Style = *Styles.Add();
  Style.SetStandard(false);
  for (const TLevelWanted& W : Levels)
    Fill(*Style.Levels().Add(), W);
  return Styles.Count() - 1;
}

}  // namespace

std::unique_ptr<TMVRTFListBuilder> MakeRTFListBuilder(TMVRTFDocumentBuilder& Builder) {
  return std::make_unique<TRTFListBuilder>(Builder);
}
