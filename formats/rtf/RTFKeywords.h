// The RTF reader's keyword table (control words and symbols with their kind, code and default)
// and the table that maps PC 437 bytes to Windows-1252 for fonts of charset 254.
#pragma once

#include <cstdint>
#include <string_view>

// What a keyword does.
enum TMVRTFKeywordKind : uint8_t {
  rtf_kwd_Action = 0,      // produces a character (\par, \tab, ...)
  rtf_kwd_Typographic = 1, // a typographic character with a Unicode and a Windows-1252 value
  rtf_kwd_Destination = 2, // changes the destination of the group
  rtf_kwd_Property = 3,    // sets a formatting or structure property
  rtf_kwd_Special = 4,     // \bin, \', \*
};

// Property classes; only the character class changes how the reader works (pending text is
// delivered before a character property applies).
enum TMVRTFPropertyClass : uint8_t {
  rtf_cls_Other = 0,
  rtf_cls_Char = 1,
  rtf_cls_Para = 2,
};

// One keyword: the control word without its backslash (or the symbol's one character).
struct TMVRTFsymbol {
  std::string_view Keyword;
  int32_t DefaultValue;  // used without a parameter, always with UseDefault; Unicode of kind 1
  bool UseDefault;
  TMVRTFKeywordKind Kind;
  int32_t Code;          // character, destination, property or special code (see below)
  TMVRTFPropertyClass Class;
};

namespace mvx::rtf {

// Destination codes.
enum TRTFDestinationCode : int32_t {
  rdsNormal = 0,
  rdsShpPict = 1,
  rdsNonShpPict = 2,
  rdsPict = 3,
  rdsSkip = 4,
  rdsFontTable = 5,
  rdsStyleSheet = 6,
  rdsColorTable = 7,
  rdsStyleEntryPara = 8,  // reached through \s, \cs and \ds inside the style sheet
  rdsStyleEntryChar = 9,
  rdsStyleEntrySection = 10,
  rdsBookmarkStart = 11,
  rdsField = 12,
  rdsFieldInstruction = 13,
  rdsFieldResult = 14,
  rdsNestTableProps = 15,
  rdsHeader = 16,
  rdsFooter = 17,
  rdsFootnote = 18,
  rdsTextAfter = 19,
  rdsTextBefore = 20,
  rdsNumbering = 21,
  rdsNumberingLevel = 22,  // reached through \pnseclvl
  rdsListTable = 23,
  rdsList = 24,
  rdsListName = 25,
  rdsListLevel = 26,
  rdsLevelText = 27,
  rdsLevelNumbers = 28,
  rdsListOverrideTable = 29,
  rdsListOverride = 30,
  rdsOverrideLevel = 31,
  rdsObject = 32,
  rdsObjectData = 33,
  rdsResult = 34,
  // Shapes: \shp and \shpgrp, their \shpinst, the {\sp{\sn name}{\sv value}} properties, the
  // value of the picture property (which holds a \pict), a text box's \shptxt and the
  // \shprslt a writer gives for readers without shapes.
  rdsShape = 35,
  rdsShapeInstructions = 36,
  rdsShapeProperty = 37,
  rdsShapePropertyName = 38,
  rdsShapePropertyValue = 39,
  rdsShapePicture = 40,  // reached through \sv of the property "pib"
  rdsShapeText = 41,
  rdsShapeResult = 42,
};

// Special keyword codes.
enum TRTFSpecialCode : int32_t { rspBin = 0, rspHex = 1, rspIgnorable = 2 };

// Property codes (the numbers the table gives; gaps are codes no keyword uses).
enum TRTFPropertyCode : int32_t {
  ipropBold = 0, ipropItalic = 1, ipropStrike = 2, ipropUnderline = 3, ipropUnderlineKind = 4,
  ipropUnderlineColor = 5, ipropCharScaleX = 6, ipropCharSpacing = 7, ipropSubSuper = 8,
  ipropUp = 9, ipropDown = 10, ipropCaps = 11, ipropFontSize = 12, ipropColor = 13,
  ipropBackColor = 14, ipropHighlight = 15, ipropLanguage = 16, ipropDefLanguage = 17,
  ipropLineSpacing = 18, ipropLineSpacingMultiple = 19, ipropLeftIndent = 20,
  ipropRightIndent = 21, ipropFirstIndent = 22, ipropColumns = 23, ipropPageNumX = 24,
  ipropPageNumY = 25, ipropHeaderY = 26, ipropFooterY = 27, ipropPaperWidth = 28,
  ipropPaperHeight = 29, ipropLeftMargin = 30, ipropRightMargin = 31, ipropTopMargin = 32,
  ipropBottomMargin = 33, ipropPageStart = 34, ipropSectionBreak = 35, ipropPageNumFormat = 36,
  ipropFacingPages = 37, ipropMirrorMargins = 38, ipropLandscape = 39, ipropViewScale = 40,
  ipropViewZoomKind = 41, ipropAlignment = 42, ipropParaDefault = 43, ipropCharDefault = 44,
  ipropSectionDefault = 45, ipropFont = 46, ipropAssocFont = 47, ipropDefFont = 48,
  ipropSpaceBefore = 49, ipropSpaceAfter = 50, ipropCharBorder = 51, ipropBorderStyle = 52,
  ipropBorderSide = 53, ipropBorderWidth = 54, ipropBorderColor = 55, ipropBorderSpacing = 56,
  ipropParaBackColor = 57, ipropPatternColor = 58, ipropShading = 59, ipropAnsiCodePage = 60,
  ipropUnicode = 61, ipropUnicodeSkip = 62, ipropPage = 63, ipropHidden = 67, ipropKeep = 68,
  ipropKeepNext = 69, ipropTabPos = 70, ipropTabAlign = 71, ipropTabLeader = 72,
  ipropListTab = 73, ipropRed = 74, ipropGreen = 75, ipropBlue = 76, ipropFontFamily = 77,
  ipropFontCharset = 78, ipropStyleNo = 79, ipropCharStyleNo = 80, ipropSectStyleNo = 81,
  ipropBasedOn = 82, ipropNextStyle = 83, ipropAdditive = 84, ipropStyleHidden = 85,
  ipropPicW = 86, ipropPicH = 87, ipropPicScaleX = 88, ipropPicScaleY = 89,
  ipropPicWGoal = 90, ipropPicHGoal = 91, ipropWBMWidthBytes = 92, ipropWBMBitsPixel = 93,
  ipropWBMPlanes = 94, ipropPicKind = 95, ipropWMetafile = 96, ipropPicBmp = 97,
  ipropObjKind = 98, ipropObjW = 99, ipropObjH = 100, ipropPnLevel = 101, ipropPnHang = 102,
  ipropPnKind = 103, ipropPnBold = 104, ipropPnItalic = 105, ipropPnUnderline = 106,
  ipropPnStrike = 107, ipropPnColor = 108, ipropPnFont = 109, ipropPnFontSize = 110,
  ipropPnIndent = 111, ipropPnSpace = 112, ipropPnAlign = 113, ipropPnStart = 114,
  ipropPnSecLevel = 115, ipropListId = 116, ipropListSimple = 118, ipropLevelStartAt = 120,
  ipropLevelNfc = 121, ipropLevelJc = 122, ipropLevelOld = 123, ipropLevelIndent = 124,
  ipropLevelSpace = 125, ipropLevelFollow = 126, ipropLevelLegal = 127,
  ipropLevelNoRestart = 128, ipropListOverrideCount = 129, ipropListOverride = 130,
  ipropListOverrideStartAt = 131, ipropListLevel = 132, ipropFtnAlt = 133, ipropChFtn = 134,
  ipropRow = 135, ipropCell = 136, ipropInTable = 137, ipropItap = 138, ipropLastRow = 139,
  ipropRowDefault = 140, ipropRowAlign = 141, ipropRowGap = 142, ipropRowLeft = 143,
  ipropRowHeight = 144, ipropRowHeader = 145, ipropRowPaddL = 146, ipropRowPaddR = 147,
  ipropRowPaddT = 148, ipropRowPaddB = 149, ipropRowPaddFL = 150, ipropRowPaddFR = 151,
  ipropRowPaddFT = 152, ipropRowPaddFB = 153, ipropRowSpdL = 154, ipropRowSpdR = 155,
  ipropRowSpdT = 156, ipropRowSpdB = 157, ipropRowSpdFL = 158, ipropRowSpdFR = 159,
  ipropRowSpdFT = 160, ipropRowSpdFB = 161, ipropRowWidth = 162, ipropRowWidthUnit = 163,
  ipropCellVMerge = 164, ipropCellHMerge = 165, ipropCellWidth = 166,
  ipropCellWidthUnit = 167, ipropCellColor = 168, ipropCellPatternColor = 169,
  ipropCellShading = 170, ipropCellVAlign = 171, ipropCellX = 172, ipropRowBorderSide = 173,
  ipropCellBorderSide = 174, ipropNoTableClose = 175, ipropOwnCellBestWidth = 177,
  ipropOwnCellBestHeight = 178, ipropOwnTableBestWidth = 179,
  // A cell's own padding (\clpadl ... and the units of each side, \clpadfl ...).
  ipropCellPaddL = 180, ipropCellPaddT = 181, ipropCellPaddR = 182, ipropCellPaddB = 183,
  ipropCellPaddFL = 184, ipropCellPaddFT = 185, ipropCellPaddFR = 186, ipropCellPaddFB = 187,
  // The size of raised and lowered text (\updnprop, in hundredths of a percent of the size).
  ipropUpDownProportion = 188,
  // The reading direction of a paragraph (\ltrpar 1, \rtlpar 2, as the engine numbers them).
  ipropParaDirection = 189,
};

// The whole table in keyword order (ordinal, case-sensitive): 392 entries.
int32_t KeywordCount();
const TMVRTFsymbol& KeywordAt(int32_t Index);

// The entry of Keyword (case-sensitive), or null when the keyword is unknown.
const TMVRTFsymbol* FindKeyword(std::string_view Keyword);

// The Windows-1252 byte shown for a PC 437 byte 128-255 in a charset-254 font; other bytes
// are returned unchanged.
uint8_t OemToAnsi(uint8_t Byte);

}  // namespace mvx::rtf
