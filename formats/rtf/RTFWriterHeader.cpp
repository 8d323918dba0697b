// The RTF writer's header: the colour and font tables built before writing, the document
// keywords, the style sheet and the list and list-override tables.
#include "formats/rtf/RTFWriterContext.h"

#include "engine/model/DocParameters.h"
#include "engine/model/FontInfo.h"
#include "engine/model/FormatSupport.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/ListStyles.h"
#include "engine/model/MVStyle.h"
#include "engine/model/Notes.h"
#include "engine/model/ParaInfo.h"
#include "engine/model/StandaloneMVData.h"
#include "engine/model/TextPrimitives.h"
#include "platform/CodePage.h"
#include "platform/Random.h"

namespace mvx::rtfwriter {

namespace {

// The sixteen colours every colour table starts with, after the automatic colour.
constexpr TColor FixedColors[] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0xFF00FF, 0x0000FF,
                                  0x00FFFF, 0xFFFFFF, 0x800000, 0x808000, 0x008000, 0x800080,
                                  0x000080, 0x008080, 0x808080, 0xC0C0C0};

// Must run before any item is collected: it empties the colour list and the override counters,
// then refills them from the style sheet. A colour's position in the list is the number that "\cf"
// and similar keywords write, so nothing may be reordered or removed once writing has begun.
void AddStyleColors(const TMVStyle& Style, TSharedTables& Tables) {
  TMVColorList& Colors = Tables.Colors;
  Colors.Clear();
  Tables.ListOverrideCounters.Clear();
  Colors.Add(int32_t(clWindowText));
  // With the automatic colour at position 0, these take positions 1 to 16. The style colours that
  // follow go through AddUnique, so a style that uses one of the sixteen reuses its position.
  for (TColor Color : FixedColors)
    Colors.Add(int32_t(Color));
  const TFontInfos& Text = Style.TextStyles();
  for (int32_t I = 0; I < Text.Count(); ++I) {
    const TFontInfo& S = *Text.Items(I);
    for (TColor Color : {S.Color(), S.BackColor(), S.HoverColor(), S.HoverBackColor(), S.UnderlineColor(),
                         S.HoverUnderlineColor()})
      Colors.AddUnique(Color);
  }
  const TParaInfos& Paras = Style.ParaStyles();
  for (int32_t I = 0; I < Paras.Count(); ++I) {
    const TParaInfo& P = *Paras.Items(I);
    if (P.Border().Style() != mvbNone)
      Colors.AddUnique(P.Border().Color());
    Colors.AddUnique(P.Background().Color());
  }
  const TMVListInfos& Lists = Style.ListStyles();
  for (int32_t I = 0; I < Lists.Count(); ++I) {
    // One counter per list, starting at 1 for the list's base override. A value above 1 later
    // tells WriteListOverrideTable that markers of this list need overrides of their own.
    Tables.ListOverrideCounters.Add(1);
    const TMVListLevelCollection& Levels = Lists.GetItem(I)->Levels();
    for (int32_t L = 0; L < Levels.Count(); ++L)
      if (Levels.GetItem(L)->UsesFont())
        Colors.AddUnique(LevelFont(*Levels.GetItem(L)).Color());
  }
}

// Whether the document or one nested in it holds an item of Class.
bool HoldsItemOf(const TCustomMVData& Document, const TMVItemClass& Class) {
  for (int32_t I = 0; I < Document.GetItemCount(); ++I) {
    if (Document.GetItem(I)->InheritsFrom(Class))
      return true;
    for (TCustomMVData* Sub : Document.SubDocumentsOf(I))
      if (HoldsItemOf(*Sub, Class))
        return true;
  }
  return false;
}

// Each kind of note gets its separator and continuation separator only if such a note occurs
// somewhere, including inside nested documents. Without notes the result is empty and the header
// carries no note keywords.
std::string NoteSeparators(const TCustomMVData& Document) {
  std::string Out;
  if (HoldsItemOf(Document, TMVEndnoteItemInfo::ClassInfo))
    Out += "\\fet2{\\*\\aftnsep\\pard\\plain\\chftnsep }{\\*\\aftnsepc\\pard\\plain\\chftnsepc}";
  if (HoldsItemOf(Document, TMVFootnoteItemInfo::ClassInfo))
    Out += "\\fet2{\\*\\ftnsep\\pard\\plain\\chftnsep }{\\*\\ftnsepc\\pard\\plain\\chftnsepc}";
  return Out;
}

// The page setup: the settings' parameters, else the root's (its viewer's, when it has them),
// else the root's page-parameter lines.
std::string PageSetup(const TWriteContext& Context) {
  if (const TMVDocParameters* Parameters = Context.Tables.Settings->DocParameters)
    return Parameters->GetRTFText();
  if (const TMVDocParameters* Parameters = Context.Document.GetDocParameters(false))
    return Parameters->GetRTFText();
  auto* Extras = dynamic_cast<IMVFDocumentExtras*>(Context.Document.GetAbsoluteRootData());
  TMVDocParameters Stored;
  // Stored lines count only if they parse. A root without the extras interface, with no lines or
  // with unreadable ones falls through to the default below.
  if (Extras && !Extras->DocParameters().empty() && Stored.LoadFromMVFLines(Extras->DocParameters()))
    return Stored.GetRTFText();
  // Sizes are in twips, 1440 to the inch: A4 paper (210 by 297 mm) with side margins of 1.25
  // inches and top and bottom margins of 1 inch.
  return "\\paperw11906\\paperh16838\\margl1800\\margr1800\\margt1440\\margb1440\r\n";
}

// A font name as the font table holds it: the characters that would end or break the entry
// (";" ends it, braces and backslashes open groups and keywords) become "_".
std::string EscapeFontName(std::string Name) {
  // The semicolon is replaced here, before the shared style name escaping deals with the other
  // characters: "A;B" becomes "A_B".
  for (char& C : Name)
    if (C == ';')
      C = '_';
  return EscapeRTFStyleName(Name);
}

// The loop index becomes the "\f" number, so it must match the positions that StyleToFont holds
// and that FontFormatting looks up. The table has to be complete before this runs, as a font added
// later would have a number but no entry.
std::string FontTable(const TSharedTables& Tables) {
  std::string Out = "{\\fonttbl";
  for (int32_t I = 0; I < Tables.Fonts.Count(); ++I) {
    const TMVRTFFontTableItem& Font = *Tables.Fonts.GetFont(I);
    Out += "{\\f" + std::to_string(I) + "\\fnil";
    if (Font.Charset != DEFAULT_CHARSET)
      Out += "\\fcharset" + std::to_string(Font.Charset);
    Out += " " + EscapeFontName(Font.FontName) + ";}";
  }
  return Out + "}";
}

// The lone ";" after "\colortbl" is entry 0, the automatic colour, which is why the loop starts at
// 1. List positions and entry numbers therefore agree, and an empty list still gives a valid
// table.
std::string ColorTable(const TSharedTables& Tables) {
  std::string Out = "{\\colortbl;";
  for (int32_t I = 1; I < Tables.Colors.Count(); ++I) {
    // System colours are resolved to real ones first. The low byte is red and the third is blue,
    // so 0xFF0000 is written as "\red0\green0\blue255".
    const uint32_t RGB = uint32_t(ColorToRGB(TColor(Tables.Colors.GetItem(I))));
    Out += "\\red" + std::to_string(RGB & 0xFF) + "\\green" + std::to_string((RGB >> 8) & 0xFF) + "\\blue" +
           std::to_string((RGB >> 16) & 0xFF) + ";";
  }
  return Out + "}";
}

// Only standard styles are written, but each keeps its index as its number, so gaps are normal.
// Paragraph and character styles share one range of numbers: with 3 paragraph styles, text style 0
// becomes "\cs3". Code that refers to a character style has to add the same offset.
void WriteStyleSheet(TWriteContext& Context) {
  const TParaInfos& Paras = Context.Style.ParaStyles();
  const TFontInfos& Text = Context.Style.TextStyles();
  Context.Out.Put("{\\stylesheet");
  for (int32_t I = 0; I < Paras.Count(); ++I) {
    if (!Paras.Items(I)->Standard())
      continue;
    Context.Out.Put("{\\s" + std::to_string(I));
    WriteParaFormatting(Context, I, true, nullptr);
    Context.Out.Put(EscapeRTFStyleName(Paras.Items(I)->StyleName()) + ";}");
  }
  for (int32_t I = 0; I < Text.Count(); ++I) {
    if (!Text.Items(I)->Standard())
      continue;
    Context.Out.Put("{\\*\\cs" + std::to_string(I + Paras.Count()));
    WriteTextStyle(Context, I, true);
    Context.Out.Put(EscapeRTFStyleName(Text.Items(I)->StyleName()) + ";}");
  }
  Context.Out.Put("}");
}

// The results are RTF's "\levelnfc" codes. 23 means a bullet and takes every type without a number
// of its own; ListLevel also tests for it to leave out the start number. Image list counters are
// written as plain decimals.
int32_t ListTypeToRTFNumberFormat(TMVListType Type) {
  switch (Type) {
    case mvlstDecimal:
    case mvlstImageListCounter: return 0;
    case mvlstUpperRoman: return 1;
    case mvlstLowerRoman: return 2;
    case mvlstUpperAlpha: return 3;
    case mvlstLowerAlpha: return 4;
    default: return 23;
  }
}

int32_t MarkerAlignmentToRTFJustify(TMVMarkerAlignment Alignment) {
  switch (Alignment) {
    case mvmaLeft: return 0;
    case mvmaCenter: return 1;
    case mvmaRight: return 2;
  }
  // Reached only by a value outside the three cases, which is then treated as left aligned.
  return 0;
}

// A pseudo-random id from 0 to 2,147,483,646 that none of Issued holds.
int32_t DrawListId(const std::vector<int32_t>& Issued) {
  for (;;) {
    const int32_t Id = RandomSource().Random(2147483647);
    if (std::find(Issued.begin(), Issued.end(), Id) == Issued.end())
      return Id;
  }
}

std::string ListLevel(const TMVListLevel& Level, const TWriteContext& Context) {
  const int32_t Format = ListTypeToRTFNumberFormat(Level.ListType());
  std::string Out = "{\\listlevel\\levelnfc" + std::to_string(Format) + "\\leveljc" +
                    std::to_string(MarkerAlignmentToRTFJustify(Level.MarkerAlignment())) +
                    LevelIndents(Level, Context.Tables.TwipsPerPixel);
  if (Format != 23)
    Out += "\\levelstartat" + std::to_string(Level.StartFrom());
  if (Level.Options().Contains(mvloLegalStyleNumbering))
    Out += "\\levellegal1";
  if (!Level.Options().Contains(mvloLevelReset))
    Out += "\\levelnorestart1";
  // BuildRTFLevelText fills both strings: the marker's text and the list of places in it where
  // level numbers stand. They describe the same text, so they must come from one call and be
  // written together.
  std::string Text, Numbers;
  BuildRTFLevelText(Level, Context.Style.DefCodePage(), Context.Tables.Options.Contains(mvrtfDuplicateUnicode),
                    Text, Numbers);
  Out += "{\\leveltext" + Text + ";}{\\levelnumbers" + Numbers + ";}";
  // The level's font is written by number, so BuildFontTable and AddStyleColors must already have
  // entered its font and colour.
  if (Level.UsesFont())
    Out += FontFormatting(LevelFont(Level), Context.Style, Context.Tables);
  return Out + "}\r\n";
}

// Appends exactly one entry to ListIds for each call. Called in list order, this makes ListIds[I]
// the id of list I, which the override table relies on.
void WriteList(TWriteContext& Context, const TMVListInfo& List, std::vector<int32_t>& TemplateIds) {
  std::vector<int32_t>& ListIds = Context.Tables.ListIds;
  TemplateIds.push_back(DrawListId(ListIds));
  const TMVListLevelCollection& Levels = List.Levels();
  std::string Out = "{\\list\\listtemplateid" + std::to_string(TemplateIds.back());
  if (Levels.Count() == 1)
    Out += "\\listsimple1";
  Context.Out.Put(Out + "\r\n");
  // RTF knows lists of one level, marked "\listsimple1", and lists of nine. A list with more than
  // one level is therefore filled up to nine by repeating its last: with 3 levels, indexes 3 to 8
  // all write level 2 again. A list without levels writes none.
  const int32_t Written = Levels.Count() == 0 ? 0 : Levels.Count() == 1 ? 1 : 9;
  for (int32_t L = 0; L < Written; ++L)
    Context.Out.Put(ListLevel(*Levels.GetItem(std::min(L, Levels.Count() - 1)), Context));
  ListIds.push_back(DrawListId(TemplateIds));
  Context.Out.Put("\\listid" + std::to_string(ListIds.back()) + "}\r\n");
}

// A marker with an override of its own: it restarts numbering of a numbered level.
bool TakesOwnOverride(const TMVMarkerItemInfo& Marker, const TMVListInfos& Lists) {
  // A negative list or level number means there is no level to look up, so it is rejected before
  // GetLevelInfo is asked.
  if (!Marker.Reset || Marker.ListNo < 0 || Marker.Level < 0)
    return false;
  const TMVListLevel* Level = Marker.GetLevelInfo(Lists);
  return Level && Level->HasNumbering() && Level->ListType() != mvlstImageListCounter;
}

// N is shared with the caller, so the "\ls" numbers run on from the list's base override into
// these and then into the next list. Markers are taken in the order in which the root document's
// marker list holds them.
void WriteMarkerOverrides(TWriteContext& Context, int32_t ListNo, int32_t& N) {
  TMVMarkerList* Markers = Context.Document.GetAbsoluteRootData()->GetMarkers(false);
  if (!Markers)
    return;
  const TMVListInfos& Lists = Context.Style.ListStyles();
  const std::string ListId = std::to_string(Context.Tables.ListIds[size_t(ListNo)]);
  for (int32_t M = 0; M < Markers->Count(); ++M) {
    const TMVMarkerItemInfo& Marker = *Markers->Items(M);
    if (Marker.ListNo != ListNo || !TakesOwnOverride(Marker, Lists))
      continue;
    // The override has to describe all levels down to the marker's own, and the ones above stay
    // empty. A marker at level 2 gives "\listoverridecount3", two empty "{\lfolevel}" groups and a
    // third that holds the new start number.
    std::string Out = "{\\listoverride\\listid" + ListId + "\\listoverridecount" + std::to_string(Marker.Level + 1);
    for (int32_t L = 0; L < Marker.Level; ++L)
      Out += "{\\lfolevel}";
    Out += "{\\lfolevel\\listoverridestartat\\levelstartat" + std::to_string(Marker.StartFrom) + "}\\ls" +
           std::to_string(N++) + "}\r\n";
    Context.Out.Put(Out);
  }
}

// Each list writes its base override first, then those of its restarting markers, all numbered in
// one run from 1. ListIds must already hold an id for each list.
void WriteListOverrideTable(TWriteContext& Context) {
  const TMVListInfos& Lists = Context.Style.ListStyles();
  TMVIntegerList& Counters = Context.Tables.ListOverrideCounters;
  Context.Out.Put("{\\*\\listoverridetable\r\n");
  int32_t N = 1;
  for (int32_t I = 0; I < Lists.Count(); ++I) {
    Context.Out.Put("{\\listoverride\\listid" + std::to_string(Context.Tables.ListIds[size_t(I)]) +
                    "\\listoverridecount0\\ls" + std::to_string(N++) + "}\r\n");
    if (I < Counters.Count() && Counters.GetItem(I) > 1)
      WriteMarkerOverrides(Context, I, N);
  }
  Context.Out.Put("}\r\n");
  // The counters become the "\ls" numbers of the lists' base overrides.
  int32_t Next = 1;
  // Turns counts into starting numbers: 1, 3, 1 becomes 1, 2, 5. This matches the numbers written
  // above only if each count is 1 plus the list's marker overrides. It must run once per header,
  // since a second pass would take the starting numbers for counts.
  for (int32_t I = 0; I < Counters.Count(); ++I) {
    const int32_t Count = Counters.GetItem(I);
    Counters.SetItem(I, Next);
    Next += Count;
  }
}

void WriteListTable(TWriteContext& Context) {
  const TMVListInfos& Lists = Context.Style.ListStyles();
  if (Lists.Count() == 0) {
    Context.Out.Put("\r\n");
    return;
  }
  Context.Out.Put("{\\*\\listtable");
  std::vector<int32_t> TemplateIds;
  Context.Tables.ListIds.clear();
  for (int32_t I = 0; I < Lists.Count(); ++I)
    WriteList(Context, *Lists.GetItem(I), TemplateIds);
  Context.Out.Put("}\r\n");
  WriteListOverrideTable(Context);
}

}  // namespace

// AddStyleColorsToo is for the outermost document only, because AddStyleColors empties the tables.
// Cells and notes come back here with false, so that they add to what is already collected. Items
// with a negative style number are the non-text ones.
void BuildColorTable(TCustomMVData& Document, TSharedTables& Tables, bool AddStyleColorsToo) {
  if (AddStyleColorsToo)
    AddStyleColors(StyleSheetOf(Document), Tables);
  for (int32_t I = 0; I < Document.GetItemCount(); ++I)
    if (Document.GetItemStyleNo(I) < 0)
      FillItemTables(Document, I, Tables);
}

// StyleToFont gets one entry per text style, in style order. Fonts of list levels go into the
// table only, and FontFormatting finds them by name and charset. Text styles come first, so the
// first one's font is the "\f0" that "\deff0" in the header names.
void BuildFontTable(const TMVStyle& Style, TSharedTables& Tables) {
  Tables.Fonts.Clear();
  Tables.StyleToFont.clear();
  const TFontInfos& Text = Style.TextStyles();
  for (int32_t I = 0; I < Text.Count(); ++I)
    Tables.StyleToFont.push_back(Tables.Fonts.AddFont(Text.Items(I)->FontName(), Text.Items(I)->Charset()));
  const TMVListInfos& Lists = Style.ListStyles();
  for (int32_t I = 0; I < Lists.Count(); ++I) {
    const TMVListLevelCollection& Levels = Lists.GetItem(I)->Levels();
    for (int32_t L = 0; L < Levels.Count(); ++L)
      if (Levels.GetItem(L)->UsesFont())
        Tables.Fonts.AddFont(LevelFont(*Levels.GetItem(L)).Name(), LevelFont(*Levels.GetItem(L)).Charset());
  }
}

uint32_t FileCodePage(const TMVStyle& Style) {
  const uint32_t CodePage = ResolveCodePage(Style.DefCodePage());
  // An invalid code page or UTF-8 is replaced by the system's code page.
  return IsValidCodePage(CodePage) && CodePage != CP_UTF8 ? CodePage : SystemCodePage();
}

// The cast is there to reach the non-const Font() from a const level. Callers ask UsesFont()
// first.
const TFont& LevelFont(const TMVListLevel& Level) { return const_cast<TMVListLevel&>(Level).Font(); }

std::string FontFormatting(const TFont& Font, const TMVStyle& Style, const TSharedTables& Tables) {
  std::string Out;
  const int32_t FontNo = Tables.Fonts.IndexOfFont(Font.Name(), Font.Charset());
  // A font that is not in the table writes no "\f", which leaves the reader's current font in
  // force.
  if (FontNo >= 0)
    Out += "\\f" + std::to_string(FontNo);
  if (Font.Style().Contains(fsBold))
    Out += "\\b";
  if (Font.Style().Contains(fsItalic))
    Out += "\\i";
  if (Font.Style().Contains(fsUnderline))
    Out += "\\ul";
  if (Font.Style().Contains(fsStrikeOut))
    Out += "\\strike";
  // "\fs" counts half points, so size 11 is written as "\fs22".
  Out += "\\fs" + std::to_string(Font.Size() * 2);
  const TFontInfos& Text = Style.TextStyles();
  const int32_t Language = CharsetToLanguageId(Font.Charset());
  // The language is written only if it adds something: the charset is a specific one, it has a
  // known language, and it differs from that of the first text style, whose language the header
  // already gives as the default.
  if (Font.Charset() != DEFAULT_CHARSET && (Text.Count() == 0 || Text.Items(0)->Charset() != Font.Charset()) &&
      Language != 0)
    Out += "\\lang" + std::to_string(Language);
  if (Font.Color() != clWindowText)
    Out += "\\cf" + std::to_string(Tables.Colors.IndexOf(int32_t(Font.Color())));
  return Out;
}

// Needs the colour table, font table and code page to be ready. The font and colour tables go out
// before the style sheet and the lists, which refer to their entries by number.
void WriteHeader(TWriteContext& Context) {
  const TFontInfos& Text = Context.Style.TextStyles();
  const std::string Language =
      std::to_string(CharsetToLanguageId(Text.Count() > 0 ? Text.Items(0)->Charset() : DEFAULT_CHARSET));
  std::string Out = "{\\rtf1\\ansi\\ansicpg" + std::to_string(Context.Tables.CodePage) + "\\uc1\\deff0\\deflang" +
                    Language + "\\deflangfe" + Language;
  if (Context.Document.GetBiDiMode() == mvbdLeftToRight)
    Out += "\\ltrdoc";
  else if (Context.Document.GetBiDiMode() == mvbdRightToLeft)
    Out += "\\rtldoc";
  Out += NoteSeparators(Context.Document);
  if (Context.Tables.Options.Contains(mvrtfSaveDocParameters))
    Out += PageSetup(Context);
  Context.Out.Put(Out + FontTable(Context.Tables) + ColorTable(Context.Tables));
  if (Context.Tables.Options.Contains(mvrtfSaveStyleSheet))
    WriteStyleSheet(Context);
  WriteListTable(Context);
  // WriteListTable has just turned the counters into the base "\ls" numbers. The copy keeps those
  // fixed while the counters move on as restarting markers are written; taken any earlier, it
  // would hold plain counts.
  Context.Tables.ListOverrideBases.Assign(Context.Tables.ListOverrideCounters);
  Context.Out.Put(Context.Extra(mv_rtfs_Doc, nullptr, -1, -1, false) + "\r\n");
}

}  // namespace mvx::rtfwriter
