// The RTF reader's formatting records: the group state with its character, paragraph, section,
// document and row records, the font, colour and style tables, old-style numbering and the list
// tables, and the picture and object records being read.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Color.h"
#include "platform/Stream.h"
#include "platform/Types.h"

class TGraphic;

enum TMVRTFHeaderFooterType : uint8_t { rtf_hf_MainText, rtf_hf_Header, rtf_hf_Footer };

// Font style bits of character and marker records.
enum : uint8_t {
  rtf_fs_Bold = 1 << 0,
  rtf_fs_Italic = 1 << 1,
  rtf_fs_Underline = 1 << 2,
  rtf_fs_StrikeOut = 1 << 3,
};
// Extra style bits.
enum : uint8_t { rtf_fsex_AllCaps = 1 << 0 };

// --- Borders and tabs ----------------------------------------------------------------------

struct TMVRTFBorderSide {
  uint8_t Style = 0;  // 0 none; border style codes of the keyword table
  int32_t Width = 0;  // twips
  TColor Color = clNone;
  int32_t Spacing = 0;  // twips
};

// Four sides (left, top, right, bottom), each present only once a keyword named it.
struct TMVRTFParaBorder {
  std::optional<TMVRTFBorderSide> Sides[4];
  TMVRTFBorderSide& Side(uint8_t Index);  // created on first use
  void Reset();                           // resets the sides it has
};

struct TMVRTFTab {
  int32_t Position = 0;  // twips
  uint8_t Align = 0;     // 0 left, 1 right, 2 centre, 3 decimal
  uint8_t Leader = 0;    // 0 none, 1 dots, 2 middle dots, 3 hyphens, 4 underline, 5 equal signs
  bool IsListTab = false;
};
using TMVRTFTabList = std::vector<TMVRTFTab>;

// --- Numbering -----------------------------------------------------------------------------

// Properties a number gives itself rather than taking them from the text.
enum : uint8_t {
  rtf_own_Font = 1 << 0,
  rtf_own_Size = 1 << 1,
  rtf_own_Color = 1 << 2,
  rtf_own_Bold = 1 << 3,
  rtf_own_Italic = 1 << 4,
  rtf_own_Underline = 1 << 5,
  rtf_own_StrikeOut = 1 << 6,
};

struct TMVRTFCustomMarkerProperties {
  // 1 decimal, 2/3 lower/upper letters, 4/5 lower/upper roman, 6 bullet, 7 no number
  uint8_t NumberingKind = 0;
  int32_t FontIndex = -1;
  int32_t Indent = 0;
  int32_t Space = 0;
  int32_t StartAt = 0;
  uint8_t FontStyle = 0;  // rtf_fs_* bits
  TColor Color = clWindowText;
  uint8_t Alignment = 0;  // 0 left, 1 right, 2 centre
  uint8_t OwnProps = 0;   // rtf_own_* bits
  int32_t FontSize = 12;  // points
};

// Old-style numbering of one paragraph (\pn) or the defaults of one level (\pnseclvl).
struct TMVRTFMarkerProperties : TMVRTFCustomMarkerProperties {
  int32_t Level = 0;
  bool Hanging = false;
  AnsiString TextAfter;
  AnsiString TextBefore;
  // Applies the defaults of a level: the kind, alignment, indent, space, start, own-property
  // bits and texts, and the colour, font, size and style bits the defaults give explicitly.
  // Level stays.
  void MergeDefaults(const TMVRTFMarkerProperties& Defaults);
};

struct TMVRTFListLevel97 : TMVRTFCustomMarkerProperties {
  bool OldStyle = false;
  bool Legal = false;
  bool NoRestart = false;
  AnsiString Text;     // level text, length-prefixed
  AnsiString Numbers;  // positions of the level numbers in Text, length-prefixed
  WideString TextW;    // level text as UTF-16, made once a \u character arrives
  uint8_t Follow = 0;  // 0 tab, 1 space, 2 nothing
  int32_t TabPos = -1000;
  int32_t LeftIndent = 0;
  int32_t FirstIndent = 0;
  bool FontSizeDefined = false;
  bool IndentsUpdated = false;
};

struct TMVRTFList97 {
  std::vector<TMVRTFListLevel97> Levels;
  int32_t ListId = 0;
  bool Simple = false;
  AnsiString Name;
};
using TMVRTFListTable97 = std::vector<TMVRTFList97>;

struct TMVRTFListOverrideLevel97 {
  bool UseStartAt = false;
  int32_t StartAt = 1;
};

struct TMVRTFListOverride97 {
  std::vector<TMVRTFListOverrideLevel97> Levels;
  int32_t ListIndex = -1;
  int32_t Number = 0;
  int32_t OverrideCount = 0;
};
using TMVRTFListOverrideTable97 = std::vector<TMVRTFListOverride97>;

// --- Formatting records --------------------------------------------------------------------

struct TMVRTFCharProperties {
  bool Hidden = false;
  int32_t Size = 12;  // points
  TColor Color = clWindowText;
  TColor BackColor = clNone;
  TColor UnderlineColor = clNone;
  int32_t FontIndex = 0;
  uint8_t Style = 0;    // rtf_fs_* bits
  uint8_t StyleEx = 0;  // rtf_fsex_* bits
  int32_t CharScaleX = 100;
  uint8_t SubSuperScript = 0;  // 0 none, 1 subscript, 2 superscript
  int32_t VShift = 0;          // half-points
  // The size of raised or lowered text in hundredths of a percent of Size; 0 keeps Size.
  int32_t UpDownProportion = 0;
  int32_t CharSpacing = 0;     // twips
  int32_t Language = 0;
  AnsiString FontNameOverride;  // only while a SYMBOL field's character is delivered
  uint8_t UnderlineKind = 0;

  void Reset(int32_t ALanguage, int32_t AFontIndex);
  // Every field except FontNameOverride.
  void Assign(const TMVRTFCharProperties& Source);
};

struct TMVRTFParaProperties {
  int32_t LeftIndent = 0, RightIndent = 0, FirstIndent = 0;
  int32_t ListTabPos = -1000;  // -1000: none
  int32_t SpaceBefore = 0, SpaceAfter = 0;
  uint8_t Alignment = 0;  // 0 left, 1 right, 2 centre, 3 justify
  uint8_t Direction = 0;  // 0 not given, 1 left to right, 2 right to left
  std::optional<TMVRTFParaBorder> Border;
  std::optional<TMVRTFMarkerProperties> Marker;
  uint8_t CurBorderSide = 0;
  int32_t LineSpacing = 240;
  uint8_t LineSpacingMultiple = 1;
  TColor BackColor = clNone;
  int32_t NestingLevel = 1;
  bool InTable = false;
  int32_t Shading = 0;  // hundredths of a percent
  TColor PatternColor = 0;
  int32_t ListOverrideIndex = -1;
  int32_t ListLevel = 0;
  int32_t StyleNumber = 0;  // \s: the number of the paragraph's style-sheet entry
  bool KeepTogether = false, KeepWithNext = false;
  bool NoTableClose = false;
  std::optional<TMVRTFTabList> Tabs;
  bool TabsFinalized = false;

  void Reset() { *this = TMVRTFParaProperties(); }
  // Mixes shading into the background colour and settles the tab stops (the last tab, still
  // under construction, goes; list tabs go and give ListTabPos).
  void Finalize();
};

struct TMVRTFSectionProperties {
  int32_t Columns = 1;
  uint8_t BreakKind = 4;
  int32_t PageNumX = 720, PageNumY = 720;
  uint8_t PageNumFormat = 0;
  int32_t HeaderY = 720, FooterY = 720;
  std::optional<std::vector<TMVRTFMarkerProperties>> LevelDefaults;  // eleven when present

  void Reset() { *this = TMVRTFSectionProperties(); }
  // Every field except HeaderY and FooterY, which keep their latest values.
  void Assign(const TMVRTFSectionProperties& Source);
};

struct TMVRTFDocProperties {
  int32_t PaperWidth = 12240, PaperHeight = 15840;
  int32_t LeftMargin = 1800, TopMargin = 1440, RightMargin = 1800, BottomMargin = 1440;
  int32_t FirstPageNo = 1;
  bool FacingPages = false, MirrorMargins = false, Landscape = false;
  int32_t ZoomPercent = 100;
  uint8_t ZoomKind = 0;
};

struct TMVRTFCellProperties {
  uint8_t HMerge = 0;  // 1 first of a merge, 2 merged into the previous
  uint8_t VMerge = 0;
  bool WidthIsPercent = false;
  int32_t BestWidth = 0;  // negative: fiftieths of a percent
  TColor Color = clNone;
  uint8_t VAlign = 0;  // 0 top, 1 bottom, 2 centre
  TMVRTFParaBorder Border;
  uint8_t CurBorderSide = 0;
  int32_t RightBoundary = 0;
  TColor PatternColor = 0;
  int32_t Shading = 0;
  int32_t BestHeight = 0;
  int32_t Padding[4] = {0, 0, 0, 0};  // left, top, right, bottom; \clpadl ...
  bool PaddingInTwips[4] = {false, false, false, false};
};
using TMVRTFCellPropsList = std::vector<TMVRTFCellProperties>;

struct TMVRTFRowProperties {
  bool WidthIsPercent = false;
  bool HeaderRow = false;
  bool LastRow = false;
  int32_t Gap = 0, Left = 0, Height = 0;
  int32_t BestWidth = 0;
  TMVRTFParaBorder Border;
  uint8_t CurBorderSide = 0;
  TMVRTFCellPropsList Cells = TMVRTFCellPropsList(1);  // the last one is under construction
  bool ShadingPending = true;
  bool TrailingCellOpen = true;
  bool OwnUnits = false;
  int32_t Padding[4] = {0, 0, 0, 0};  // left, top, right, bottom
  int32_t Spacing[4] = {0, 0, 0, 0};
  bool PaddingInTwips[4] = {false, false, false, false};
  bool SpacingInTwips[4] = {false, false, false, false};

  void Reset() { *this = TMVRTFRowProperties(); }
  // The cell that cell properties go to. A row finished with no cell left (a \row without any
  // \cellx) opens a fresh one, so a cell property after it never touches a missing cell.
  TMVRTFCellProperties& LastCell() {
    if (Cells.empty()) {
      Cells.emplace_back();
      TrailingCellOpen = true;
    }
    return Cells.back();
  }
  // At \row: the trailing cell under construction goes and cell shading is mixed.
  void Finish();
  // Copies every field except HeaderRow; cells keep their own WidthIsPercent.
  void Assign(const TMVRTFRowProperties& Source);
};

// --- Tables of the document ----------------------------------------------------------------

struct TMVRTFFont {
  int32_t Number = 0;
  AnsiString Name;
  uint8_t Family = 0;
  uint8_t Charset = 1;
};
using TMVRTFFontList = std::vector<TMVRTFFont>;
using TMVRTFColorList = std::vector<TColor>;

struct TMVRTFStyleSheetEntry {
  TMVRTFParaProperties ParaProps;
  TMVRTFCharProperties CharProps;
  bool Additive = false;
  bool Hidden = false;
  int32_t Number = 0;
  uint8_t Kind = 1;       // 0 character, 1 paragraph, 2 section
  int32_t BasedOn = -1;   // index of another entry, -1 for none
  int32_t NextStyle = -1; // index of another entry; the entry itself when created
  AnsiString Name;
};
using TMVRTFStyleSheet = std::vector<TMVRTFStyleSheetEntry>;

// --- Pictures and objects ------------------------------------------------------------------

struct TMVRTFPicture {
  uint8_t PicKind = 0;  // 0 EMF, 1 PNG, 2 JPEG, 3 Mac PICT, 4 OS/2 metafile, 5 WMF, 6 DIB, 7 DDB
  int32_t MapMode = 0;
  int32_t PicW = 0, PicH = 0;
  int32_t PicWGoal = 0, PicHGoal = 0;
  int32_t PicScaleX = 100, PicScaleY = 100;
  int32_t WBMWidthBytes = 0;
  int32_t WBMBitsPixel = 1;
  int32_t WBMPlanes = 1;
  bool PicBmp = false;
  bool IsShapePicture = false;
  bool InShape = false;  // the picture of a shape ({\sp{\sn pib}{\sv {\pict ...}}})
  TMemoryStream Data;
  int32_t WidthPx = 0, HeightPx = 0;
};

struct TMVRTFObject {
  uint8_t ObjKind = 0;
  TMemoryStream Data;
  int32_t ObjWidth = 0, ObjHeight = 0;
};

// --- The group state -----------------------------------------------------------------------

enum TMVRTFCharMode : uint8_t { rtf_cm_Normal = 0, rtf_cm_Binary = 1, rtf_cm_Hex = 2 };

// Border targets.
enum : uint8_t { rtf_bt_None = 0, rtf_bt_Para = 1, rtf_bt_Row = 2, rtf_bt_Cell = 3 };

struct TMVRTFReaderState {
  TMVRTFReaderState();
  ~TMVRTFReaderState();

  int32_t DefLanguage = 0;
  TMVRTFCharProperties CharProps;
  TMVRTFParaProperties ParaProps;
  TMVRTFSectionProperties SectionProps;
  TMVRTFDocProperties DocProps;
  std::optional<TMVRTFRowProperties> RowProps;
  bool InNote = false;
  bool InShapeText = false;  // inside a text box's \shptxt
  uint8_t BorderTarget = rtf_bt_Para;
  int32_t Destination = 0;  // mvx::rtf::TRTFDestinationCode
  uint8_t CharMode = rtf_cm_Normal;
  AnsiString FieldInstruction;
  AnsiString BookmarkName;
  bool FieldPictureInserted = false;
  bool SkipFieldResult = false;
  std::unique_ptr<TGraphic> PendingFieldPicture;
  int32_t DefFontNumber = 0;
  int32_t DefFontIndex = -1;
  TMVRTFHeaderFooterType HeaderFooterKind = rtf_hf_MainText;
  // \uc: the fallback characters after each \u; a group that changes it gets the old count
  // back when it closes.
  int32_t UnicodeSkipCount = 1;

  // What a group saves and restores; the bookmark name, the field picture and the default
  // font keep their latest values whatever the groups do.
  void Assign(const TMVRTFReaderState& Source);
  // Every field to its default (at the start of a reading).
  void Reset();
};

namespace mvx::rtf {
// Background (white when clNone) mixed with Pattern by Shading hundredths of a percent.
TColor MixShading(TColor Background, TColor Pattern, int32_t Shading);
}  // namespace mvx::rtf
