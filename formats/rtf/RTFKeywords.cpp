// The RTF keyword table, sorted at compile time, and the PC 437 to Windows-1252 table.
#include "formats/rtf/RTFKeywords.h"

#include <algorithm>
#include <array>

namespace mvx::rtf {
namespace {

// Holds the fixed data that RTF reading looks up: what each keyword means, and which Windows-1252
// byte stands for a PC 437 byte. The keywords are written by topic in RawTable, sorted into
// SortedTable, then indexed by first byte in FirstByteStarts, all during compilation, so each of
// these tables must be defined after the one it reads. FindKeyword takes its range from the index
// and bisects it, while KeywordCount and KeywordAt walk the same sorted table by position. Nothing
// here changes at run time, so calls share no mutable state and may come in any order.
constexpr TMVRTFKeywordKind A = rtf_kwd_Action;
// In these entries the value is the Unicode character and the code is its single-byte form. Where
// Windows-1252 lacks the character the byte is a plain substitute: lquote pairs 8216 with its own
// byte 145, but emspace pairs 8195 with 32, an ordinary space, and "_" pairs 8209 with 45, an
// ordinary hyphen.
constexpr TMVRTFKeywordKind T = rtf_kwd_Typographic;
// Here the code alone separates the entries, and several keywords may share one. Everything given
// rdsSkip is the same destination as far as this table can tell, so headerf, headerl and headerr
// are indistinguishable after lookup, while header has a code of its own. Likewise shp and shpgrp
// both give rdsShape.
constexpr TMVRTFKeywordKind D = rtf_kwd_Destination;
// The code names the property and the value is what the keyword stands for or defaults to.
// Keywords that are choices for one property share its code and differ in value: ql, qr, qc and qj
// all give ipropAlignment, with 0, 1, 2 and 3, and have the use-default flag set. A keyword such
// as fs leaves the flag clear, and its 24 is a default in half-points, that is 12 points.
constexpr TMVRTFKeywordKind P = rtf_kwd_Property;
// Marks bin, the apostrophe and the asterisk, which are neither a character to emit, a destination
// nor a property. Their value is 0 and carries nothing; the code tells them apart.
constexpr TMVRTFKeywordKind S = rtf_kwd_Special;
// The class for entries outside character and paragraph formatting. All actions, typographic
// characters, specials and destinations have it, and so do many properties, so it must not be read
// as meaning "not a property"; the kind column says that.
constexpr TMVRTFPropertyClass O = rtf_cls_Other;
// The class follows the entry and not the heading it is listed under: deff and deflang stand among
// the character keywords but have class O.
constexpr TMVRTFPropertyClass C = rtf_cls_Char;
// This class reaches beyond the paragraph group: the row and cell border side keywords (trbrdrl,
// clbrdrl and their siblings) have it, as do ls and ilvl. In the other direction, chbrdr is listed
// with the paragraph borders but has class O.
constexpr TMVRTFPropertyClass G = rtf_cls_Para;  // paragraph

// Keyword, default value, use default, kind, code, class.
constexpr TMVRTFsymbol RawTable[] = {
    // Actions: the character they produce.
    {"par", 0, false, A, 10, O}, {"sect", 0, false, A, 10, O}, {"\n", 0, false, A, 10, O},
    {"\r", 0, false, A, 10, O}, {"line", 0, false, A, 13, O}, {"tab", 0, false, A, 9, O},
    {"{", 0, false, A, 123, O},
    {"}", 0, false, A, 125, O}, {"\\", 0, false, A, 92, O},
    // Typographic characters: Unicode value, Windows-1252 byte.
    {"lquote", 8216, false, T, 145, O}, {"rquote", 8217, false, T, 146, O},
    {"ldblquote", 8220, false, T, 147, O}, {"rdblquote", 8221, false, T, 148, O},
    {"endash", 8211, false, T, 150, O}, {"emdash", 8212, false, T, 151, O},
    {"emspace", 8195, false, T, 32, O}, {"enspace", 8194, false, T, 32, O},
    {"qmspace", 8197, false, T, 32, O}, {"-", 173, false, T, 173, O},
    {"~", 160, false, T, 160, O}, {"bullet", 8226, false, T, 149, O}, {"_", 8209, false, T, 45, O},
    // Specials.
    {"bin", 0, false, S, rspBin, O}, {"'", 0, false, S, rspHex, O},
    {"*", 0, false, S, rspIgnorable, O},
    // Destinations.
    {"shppict", 0, false, D, rdsShpPict, O}, {"nonshppict", 0, false, D, rdsNonShpPict, O},
    {"pict", 0, false, D, rdsPict, O},
    {"author", 0, false, D, rdsSkip, O}, {"buptim", 0, false, D, rdsSkip, O},
    {"comment", 0, false, D, rdsSkip, O}, {"creatim", 0, false, D, rdsSkip, O},
    {"doccomm", 0, false, D, rdsSkip, O}, {"footerf", 0, false, D, rdsSkip, O},
    {"footerl", 0, false, D, rdsSkip, O}, {"footerr", 0, false, D, rdsSkip, O},
    {"ftncn", 0, false, D, rdsSkip, O}, {"ftnsep", 0, false, D, rdsSkip, O},
    {"ftnsepc", 0, false, D, rdsSkip, O}, {"headerf", 0, false, D, rdsSkip, O},
    {"headerl", 0, false, D, rdsSkip, O}, {"headerr", 0, false, D, rdsSkip, O},
    {"info", 0, false, D, rdsSkip, O}, {"keywords", 0, false, D, rdsSkip, O},
    {"listtext", 0, false, D, rdsSkip, O}, {"nonesttables", 0, false, D, rdsSkip, O},
    {"operator", 0, false, D, rdsSkip, O}, {"pntext", 0, false, D, rdsSkip, O},
    {"printim", 0, false, D, rdsSkip, O}, {"private1", 0, false, D, rdsSkip, O},
    {"revtim", 0, false, D, rdsSkip, O}, {"rxe", 0, false, D, rdsSkip, O},
    {"subject", 0, false, D, rdsSkip, O}, {"tc", 0, false, D, rdsSkip, O},
    {"title", 0, false, D, rdsSkip, O}, {"txe", 0, false, D, rdsSkip, O},
    {"xe", 0, false, D, rdsSkip, O},
    {"fonttbl", 0, false, D, rdsFontTable, O}, {"stylesheet", 0, false, D, rdsStyleSheet, O},
    {"colortbl", 0, false, D, rdsColorTable, O},
    {"bkmkstart", 0, false, D, rdsBookmarkStart, O}, {"field", 0, false, D, rdsField, O},
    {"fldinst", 0, false, D, rdsFieldInstruction, O},
    {"fldrslt", 0, false, D, rdsFieldResult, O},
    {"nesttableprops", 0, false, D, rdsNestTableProps, O},
    {"header", 0, false, D, rdsHeader, O}, {"footer", 0, false, D, rdsFooter, O},
    {"footnote", 0, false, D, rdsFootnote, O}, {"pntxta", 0, false, D, rdsTextAfter, O},
    {"pntxtb", 0, false, D, rdsTextBefore, O}, {"pn", 0, false, D, rdsNumbering, O},
    {"listtable", 0, false, D, rdsListTable, O}, {"list", 0, false, D, rdsList, O},
    {"listname", 1, false, D, rdsListName, O}, {"listlevel", 0, false, D, rdsListLevel, O},
    {"leveltext", 0, false, D, rdsLevelText, O},
    {"levelnumbers", 0, false, D, rdsLevelNumbers, O},
    {"listoverridetable", 0, false, D, rdsListOverrideTable, O},
    {"listoverride", 0, false, D, rdsListOverride, O},
    {"lfolevel", 0, false, D, rdsOverrideLevel, O}, {"object", 0, false, D, rdsObject, O},
    {"objdata", 0, false, D, rdsObjectData, O}, {"result", 0, false, D, rdsResult, O},
    {"shp", 0, false, D, rdsShape, O}, {"shpgrp", 0, false, D, rdsShape, O},
    {"shpinst", 0, false, D, rdsShapeInstructions, O}, {"sp", 0, false, D, rdsShapeProperty, O},
    {"sn", 0, false, D, rdsShapePropertyName, O}, {"sv", 0, false, D, rdsShapePropertyValue, O},
    {"shptxt", 0, false, D, rdsShapeText, O}, {"shprslt", 0, false, D, rdsShapeResult, O},
    // Character formatting.
    {"b", 1, false, P, ipropBold, C}, {"i", 1, false, P, ipropItalic, C},
    {"strike", 1, false, P, ipropStrike, C}, {"ul", 1, false, P, ipropUnderline, C},
    {"ulnone", 0, true, P, ipropUnderline, C},
    {"uld", 3, false, P, ipropUnderlineKind, C}, {"uldash", 5, false, P, ipropUnderlineKind, C},
    {"uldashd", 9, false, P, ipropUnderlineKind, C},
    {"uldashdd", 11, false, P, ipropUnderlineKind, C},
    {"uldb", 2, false, P, ipropUnderlineKind, C}, {"ulldash", 7, false, P, ipropUnderlineKind, C},
    {"ulth", 1, false, P, ipropUnderlineKind, C}, {"ulthd", 4, false, P, ipropUnderlineKind, C},
    {"ulthdash", 6, false, P, ipropUnderlineKind, C},
    {"ulthdashd", 10, false, P, ipropUnderlineKind, C},
    {"ulthdashdd", 12, false, P, ipropUnderlineKind, C},
    {"ulthldash", 8, false, P, ipropUnderlineKind, C},
    {"ulc", 0, false, P, ipropUnderlineColor, C}, {"charscalex", 100, false, P, ipropCharScaleX, C},
    {"expndtw", 0, false, P, ipropCharSpacing, C}, {"sub", 1, true, P, ipropSubSuper, C},
    {"super", 2, true, P, ipropSubSuper, C}, {"nosupersub", 0, true, P, ipropSubSuper, C},
    {"up", 6, false, P, ipropUp, C}, {"dn", 6, false, P, ipropDown, C},
    {"updnprop", 0, false, P, ipropUpDownProportion, C},
    {"caps", 1, false, P, ipropCaps, C}, {"fs", 24, false, P, ipropFontSize, C},
    {"cf", 0, false, P, ipropColor, C}, {"chcbpat", 0, false, P, ipropBackColor, C},
    {"highlight", 0, false, P, ipropHighlight, C}, {"lang", 0, false, P, ipropLanguage, C},
    {"deflang", 0, false, P, ipropDefLanguage, O}, {"plain", 0, false, P, ipropCharDefault, C},
    {"f", 0, false, P, ipropFont, C}, {"af", 0, false, P, ipropAssocFont, C},
    {"deff", 0, false, P, ipropDefFont, O}, {"v", 1, false, P, ipropHidden, C},
    {"fcharset", 0, false, P, ipropFontCharset, C},
    // Paragraph formatting, borders, shading and tabs.
    {"sl", 240, false, P, ipropLineSpacing, G},
    {"slmult", 1, false, P, ipropLineSpacingMultiple, G},
    {"li", 0, false, P, ipropLeftIndent, G}, {"ri", 0, false, P, ipropRightIndent, G},
    {"ltrpar", 1, true, P, ipropParaDirection, G}, {"rtlpar", 2, true, P, ipropParaDirection, G},
    {"fi", 0, false, P, ipropFirstIndent, G}, {"ql", 0, true, P, ipropAlignment, G},
    {"qr", 1, true, P, ipropAlignment, G}, {"qc", 2, true, P, ipropAlignment, G},
    {"qj", 3, true, P, ipropAlignment, G}, {"pard", 0, false, P, ipropParaDefault, G},
    {"sb", 0, false, P, ipropSpaceBefore, G}, {"sa", 0, false, P, ipropSpaceAfter, G},
    {"chbrdr", 0, true, P, ipropCharBorder, O},
    {"brdrnone", 0, true, P, ipropBorderStyle, G}, {"brdrs", 1, true, P, ipropBorderStyle, G},
    {"brdrth", 2, true, P, ipropBorderStyle, G}, {"brdrsh", 3, true, P, ipropBorderStyle, G},
    {"brdrdb", 4, true, P, ipropBorderStyle, G}, {"brdrdot", 5, true, P, ipropBorderStyle, G},
    {"brdrdash", 6, true, P, ipropBorderStyle, G}, {"brdrhair", 7, true, P, ipropBorderStyle, G},
    {"brdrdashsm", 8, true, P, ipropBorderStyle, G},
    {"brdrdashd", 9, true, P, ipropBorderStyle, G},
    {"brdrdashdd", 10, true, P, ipropBorderStyle, G},
    {"brdrtriple", 11, true, P, ipropBorderStyle, G},
    {"brdrtnthsg", 12, true, P, ipropBorderStyle, G},
    {"brdrthtnsg", 13, true, P, ipropBorderStyle, G},
    {"brdrtnthtnsg", 14, true, P, ipropBorderStyle, G},
    {"brdrtnthmg", 15, true, P, ipropBorderStyle, G},
    {"brdrthtnmg", 16, true, P, ipropBorderStyle, G},
    {"brdrtnthtnmg", 17, true, P, ipropBorderStyle, G},
    {"brdrtnthlg", 18, true, P, ipropBorderStyle, G},
    {"brdrthtnlg", 19, true, P, ipropBorderStyle, G},
    {"brdrtnthtnlg", 20, true, P, ipropBorderStyle, G},
    {"brdrwavy", 21, true, P, ipropBorderStyle, G},
    {"brdrwavydb", 22, true, P, ipropBorderStyle, G},
    {"brdrdashdotstr", 23, true, P, ipropBorderStyle, G},
    {"brdremboss", 24, true, P, ipropBorderStyle, G},
    {"brdrengrave", 24, true, P, ipropBorderStyle, G},
    {"brdrinset", 26, true, P, ipropBorderStyle, G},
    {"brdroutset", 27, true, P, ipropBorderStyle, G},
    {"brdrl", 0, true, P, ipropBorderSide, G}, {"brdrt", 1, true, P, ipropBorderSide, G},
    {"brdrr", 2, true, P, ipropBorderSide, G}, {"brdrb", 3, true, P, ipropBorderSide, G},
    {"brdrw", 1, false, P, ipropBorderWidth, G}, {"brdrcf", 0, false, P, ipropBorderColor, G},
    {"brsp", 0, false, P, ipropBorderSpacing, G}, {"cbpat", 0, false, P, ipropParaBackColor, G},
    {"cfpat", 0, false, P, ipropPatternColor, G}, {"shading", 0, false, P, ipropShading, G},
    {"keep", 1, true, P, ipropKeep, G}, {"keepn", 1, true, P, ipropKeepNext, G},
    {"tx", 0, false, P, ipropTabPos, G}, {"tqr", 1, true, P, ipropTabAlign, G},
    {"tqc", 2, true, P, ipropTabAlign, G}, {"tqdec", 3, true, P, ipropTabAlign, G},
    {"tldot", 1, true, P, ipropTabLeader, G}, {"tlmdot", 2, true, P, ipropTabLeader, G},
    {"tlhyph", 3, true, P, ipropTabLeader, G}, {"tlul", 4, true, P, ipropTabLeader, G},
    {"tlth", 4, true, P, ipropTabLeader, G}, {"tleq", 5, true, P, ipropTabLeader, G},
    {"jclisttab", 0, false, P, ipropListTab, G},
    {"absnoovrlp", 0, false, P, ipropNoTableClose, G},
    // Section and document.
    {"cols", 1, false, P, ipropColumns, O}, {"pgnx", 0, false, P, ipropPageNumX, O},
    {"pgny", 0, false, P, ipropPageNumY, O}, {"headery", 720, false, P, ipropHeaderY, O},
    {"footery", 720, false, P, ipropFooterY, O}, {"paperw", 12240, false, P, ipropPaperWidth, O},
    {"paperh", 15840, false, P, ipropPaperHeight, O},
    {"margl", 1800, false, P, ipropLeftMargin, O}, {"margr", 1800, false, P, ipropRightMargin, O},
    {"margt", 1440, false, P, ipropTopMargin, O}, {"margb", 1440, false, P, ipropBottomMargin, O},
    {"pgnstart", 1, false, P, ipropPageStart, O},
    {"sbknone", 0, true, P, ipropSectionBreak, O}, {"sbkcol", 1, true, P, ipropSectionBreak, O},
    {"sbkeven", 2, true, P, ipropSectionBreak, O}, {"sbkodd", 3, true, P, ipropSectionBreak, O},
    {"sbkpage", 4, true, P, ipropSectionBreak, O},
    {"pgndec", 0, true, P, ipropPageNumFormat, O}, {"pgnucrm", 1, true, P, ipropPageNumFormat, O},
    {"pgnlcrm", 2, true, P, ipropPageNumFormat, O},
    {"pgnucltr", 3, true, P, ipropPageNumFormat, O},
    {"pgnlcltr", 4, true, P, ipropPageNumFormat, O},
    {"facingp", 1, true, P, ipropFacingPages, O}, {"margmirror", 1, true, P, ipropMirrorMargins, O},
    {"landscape", 1, true, P, ipropLandscape, O}, {"viewscale", 100, false, P, ipropViewScale, O},
    {"viewzk", 0, false, P, ipropViewZoomKind, O}, {"sectd", 0, false, P, ipropSectionDefault, O},
    // Tables.
    {"row", 0, true, P, ipropRow, O}, {"nestrow", 1, true, P, ipropRow, O},
    {"cell", 0, true, P, ipropCell, O}, {"nestcell", 1, true, P, ipropCell, O},
    {"intbl", 0, false, P, ipropInTable, O}, {"itap", 1, false, P, ipropItap, O},
    {"lastrow", 0, true, P, ipropLastRow, O}, {"trowd", 0, false, P, ipropRowDefault, O},
    {"trql", 0, true, P, ipropRowAlign, O}, {"trqr", 1, true, P, ipropRowAlign, O},
    {"trqc", 2, true, P, ipropRowAlign, O}, {"trgaph", 0, false, P, ipropRowGap, O},
    {"trleft", 0, false, P, ipropRowLeft, O}, {"trrh", 0, false, P, ipropRowHeight, O},
    {"trhdr", 1, false, P, ipropRowHeader, O},
    {"trpaddl", 0, false, P, ipropRowPaddL, O}, {"trpaddr", 0, false, P, ipropRowPaddR, O},
    {"trpaddt", 0, false, P, ipropRowPaddT, O}, {"trpaddb", 0, false, P, ipropRowPaddB, O},
    {"trpaddfl", 0, false, P, ipropRowPaddFL, O}, {"trpaddfr", 0, false, P, ipropRowPaddFR, O},
    {"trpaddft", 0, false, P, ipropRowPaddFT, O}, {"trpaddfb", 0, false, P, ipropRowPaddFB, O},
    {"trspdl", 0, false, P, ipropRowSpdL, O}, {"trspdr", 0, false, P, ipropRowSpdR, O},
    {"trspdt", 0, false, P, ipropRowSpdT, O}, {"trspdb", 0, false, P, ipropRowSpdB, O},
    {"trspdfl", 0, false, P, ipropRowSpdFL, O}, {"trspdfr", 0, false, P, ipropRowSpdFR, O},
    {"trspdft", 0, false, P, ipropRowSpdFT, O}, {"trspdfb", 0, false, P, ipropRowSpdFB, O},
    {"trwWidth", 0, false, P, ipropRowWidth, O},
    {"trftsWidth", 0, false, P, ipropRowWidthUnit, O},
    {"clvmgf", 1, true, P, ipropCellVMerge, O}, {"clvmrg", 2, true, P, ipropCellVMerge, O},
    {"clmgf", 1, true, P, ipropCellHMerge, O}, {"clmrg", 2, true, P, ipropCellHMerge, O},
    {"clwWidth", 0, false, P, ipropCellWidth, O},
    {"clftsWidth", 0, false, P, ipropCellWidthUnit, O},
    {"clcbpat", 0, false, P, ipropCellColor, O}, {"clcbpatraw", 0, false, P, ipropCellColor, O},
    {"clcfpat", 0, false, P, ipropCellPatternColor, O},
    {"clshdng", 0, false, P, ipropCellShading, O},
    {"clvertalt", 0, true, P, ipropCellVAlign, O}, {"clvertalb", 1, true, P, ipropCellVAlign, O},
    {"clvertalc", 2, true, P, ipropCellVAlign, O}, {"cellx", 0, false, P, ipropCellX, O},
    {"clpadl", 0, false, P, ipropCellPaddL, O}, {"clpadt", 0, false, P, ipropCellPaddT, O},
    {"clpadr", 0, false, P, ipropCellPaddR, O}, {"clpadb", 0, false, P, ipropCellPaddB, O},
    {"clpadfl", 0, false, P, ipropCellPaddFL, O}, {"clpadft", 0, false, P, ipropCellPaddFT, O},
    {"clpadfr", 0, false, P, ipropCellPaddFR, O}, {"clpadfb", 0, false, P, ipropCellPaddFB, O},
    {"trbrdrl", 0, true, P, ipropRowBorderSide, G}, {"trbrdrt", 1, true, P, ipropRowBorderSide, G},
    {"trbrdrr", 2, true, P, ipropRowBorderSide, G}, {"trbrdrb", 3, true, P, ipropRowBorderSide, G},
    {"clbrdrl", 0, true, P, ipropCellBorderSide, G},
    {"clbrdrt", 1, true, P, ipropCellBorderSide, G},
    {"clbrdrr", 2, true, P, ipropCellBorderSide, G},
    {"clbrdrb", 3, true, P, ipropCellBorderSide, G},
    {"marrowviewcbw", 0, false, P, ipropOwnCellBestWidth, O},
    {"marrowviewcbh", 0, false, P, ipropOwnCellBestHeight, O},
    {"marrowviewtbw", 0, false, P, ipropOwnTableBestWidth, O},
    // Fonts, colours and style sheet.
    {"red", 0, false, P, ipropRed, O}, {"green", 0, false, P, ipropGreen, O},
    {"blue", 0, false, P, ipropBlue, O},
    {"fnil", 0, true, P, ipropFontFamily, O}, {"froman", 1, true, P, ipropFontFamily, O},
    {"fswiss", 2, true, P, ipropFontFamily, O}, {"fmodern", 3, true, P, ipropFontFamily, O},
    {"fscript", 4, true, P, ipropFontFamily, O}, {"fdecor", 5, true, P, ipropFontFamily, O},
    {"ftech", 6, true, P, ipropFontFamily, O}, {"fbidi", 7, true, P, ipropFontFamily, O},
    {"s", 0, false, P, ipropStyleNo, O}, {"cs", 0, false, P, ipropCharStyleNo, O},
    {"ds", 0, false, P, ipropSectStyleNo, O}, {"sbasedon", 0, false, P, ipropBasedOn, O},
    {"snext", 0, false, P, ipropNextStyle, O}, {"additive", 0, false, P, ipropAdditive, O},
    {"shidden", 0, false, P, ipropStyleHidden, O},
    // Old-style numbering and lists.
    {"pnlvl", 1, false, P, ipropPnLevel, O}, {"pnlvlbody", 10, true, P, ipropPnLevel, O},
    {"pnlvlblt", 11, true, P, ipropPnLevel, O}, {"pnhang", 1, false, P, ipropPnHang, O},
    {"pndec", 1, true, P, ipropPnKind, O}, {"pnlcltr", 2, true, P, ipropPnKind, O},
    {"pnucltr", 3, true, P, ipropPnKind, O}, {"pnlcrm", 4, true, P, ipropPnKind, O},
    {"pnucrm", 5, true, P, ipropPnKind, O},
    {"pnb", 1, false, P, ipropPnBold, O}, {"pni", 1, false, P, ipropPnItalic, O},
    {"pnstrike", 1, false, P, ipropPnStrike, O},
    {"pnul", 1, false, P, ipropPnUnderline, O}, {"pnuld", 1, false, P, ipropPnUnderline, O},
    {"pnuld", 1, false, P, ipropPnUnderline, O},  // listed twice, as it always was
    {"pnuldb", 1, false, P, ipropPnUnderline, O}, {"pnuldash", 1, false, P, ipropPnUnderline, O},
    {"pnuldashd", 1, false, P, ipropPnUnderline, O},
    {"pnuldashdd", 1, false, P, ipropPnUnderline, O},
    {"pnulhair", 1, false, P, ipropPnUnderline, O}, {"pnulth", 1, false, P, ipropPnUnderline, O},
    {"pnulwave", 1, false, P, ipropPnUnderline, O}, {"pnulw", 1, false, P, ipropPnUnderline, O},
    {"pnulnone", 0, true, P, ipropPnUnderline, O},
    {"pncf", 0, false, P, ipropPnColor, O}, {"pnf", 0, false, P, ipropPnFont, O},
    {"pnfs", 0, false, P, ipropPnFontSize, O}, {"pnindent", 0, false, P, ipropPnIndent, O},
    {"pnsp", 0, false, P, ipropPnSpace, O}, {"pnql", 0, true, P, ipropPnAlign, O},
    {"pnqr", 1, true, P, ipropPnAlign, O}, {"pnqc", 2, true, P, ipropPnAlign, O},
    {"pnstart", 1, false, P, ipropPnStart, O}, {"pnseclvl", 1, false, P, ipropPnSecLevel, O},
    {"listid", 0, false, P, ipropListId, O}, {"listsimple", 1, false, P, ipropListSimple, O},
    {"levelstartat", 1, false, P, ipropLevelStartAt, O},
    {"levelnfc", 0, false, P, ipropLevelNfc, O}, {"leveljc", 0, false, P, ipropLevelJc, O},
    {"levelold", 1, false, P, ipropLevelOld, O},
    {"levelindent", 0, false, P, ipropLevelIndent, O},
    {"levelspace", 0, false, P, ipropLevelSpace, O},
    {"levelfollow", 0, false, P, ipropLevelFollow, O},
    {"levellegal", 1, false, P, ipropLevelLegal, O},
    {"levelnorestart", 1, false, P, ipropLevelNoRestart, O},
    {"listoverridecount", 0, false, P, ipropListOverrideCount, O},
    {"ls", 1, false, P, ipropListOverride, G},
    {"listoverridestartat", 1, false, P, ipropListOverrideStartAt, O},
    {"ilvl", 1, false, P, ipropListLevel, G},
    // Pictures and objects.
    {"picw", 0, false, P, ipropPicW, O}, {"pich", 0, false, P, ipropPicH, O},
    {"picscalex", 100, false, P, ipropPicScaleX, O},
    {"picscaley", 100, false, P, ipropPicScaleY, O},
    {"picwgoal", 0, false, P, ipropPicWGoal, O}, {"pichgoal", 0, false, P, ipropPicHGoal, O},
    {"wbmwidthbytes", 0, false, P, ipropWBMWidthBytes, O},
    {"wbmbitspixel", 1, false, P, ipropWBMBitsPixel, O},
    {"wbmplanes", 1, false, P, ipropWBMPlanes, O},
    {"emfblip", 0, true, P, ipropPicKind, O}, {"pngblip", 1, true, P, ipropPicKind, O},
    {"jpegblip", 2, true, P, ipropPicKind, O}, {"macpict", 3, true, P, ipropPicKind, O},
    {"pmmetafile", 4, true, P, ipropPicKind, O}, {"dibitmap", 6, true, P, ipropPicKind, O},
    {"wbitmap", 7, true, P, ipropPicKind, O}, {"wmetafile", 1, false, P, ipropWMetafile, O},
    {"picbmp", 1, false, P, ipropPicBmp, O},
    {"objemb", 0, true, P, ipropObjKind, O}, {"objlink", 1, true, P, ipropObjKind, O},
    {"objautlink", 2, true, P, ipropObjKind, O}, {"objsub", 3, true, P, ipropObjKind, O},
    {"objpub", 4, true, P, ipropObjKind, O}, {"objicemb", 5, true, P, ipropObjKind, O},
    {"objhtml", 6, true, P, ipropObjKind, O}, {"objocx", 7, true, P, ipropObjKind, O},
    {"objw", 0, false, P, ipropObjW, O}, {"objh", 0, false, P, ipropObjH, O},
    // Other.
    {"ansicpg", 0, false, P, ipropAnsiCodePage, O}, {"u", 0, false, P, ipropUnicode, O},
    {"uc", 1, false, P, ipropUnicodeSkip, O}, {"page", 0, false, P, ipropPage, O},
    {"ftnalt", 0, false, P, ipropFtnAlt, O}, {"chftn", 0, false, P, ipropChFtn, O},
};

// Taken from the array itself, so the sorted copy, the loops and the first-byte index all resize
// when an entry is added or removed.
constexpr size_t EntryCount = sizeof(RawTable) / sizeof(RawTable[0]);
// Stops the build when an entry is lost or added unnoticed, so a deliberate change to the table
// must change this number too. It counts entries, not distinct keywords: both pnuld lines are
// included, and a repeated keyword is not detected as such.
static_assert(EntryCount == 392, "the keyword table has 392 entries");

// Byte order of keywords: std::string_view compares as unsigned chars.
constexpr std::array<TMVRTFsymbol, EntryCount> SortedTable = [] {
  // The braces give every element a value before the loop overwrites it, so constant evaluation
  // never touches an indeterminate one. Because the result initialises a constexpr variable, the
  // table is complete before any code runs, and lookups made while other static objects are being
  // constructed already see it sorted.
  std::array<TMVRTFsymbol, EntryCount> Table{};
  // Sorting a copy lets RawTable stay grouped by topic; a new keyword can go in whichever group
  // suits it, without regard to alphabetical order.
  for (size_t I = 0; I < EntryCount; ++I)
    Table[I] = RawTable[I];
  // std::sort can be used in a constant expression from C++20 on. It is not stable, so equal
  // keywords may end up in either order. That is harmless for pnuld, whose two entries agree in
  // every field, but if a keyword were repeated with different fields, it would be unspecified
  // which of them a lookup returns.
  std::sort(Table.begin(), Table.end(), [](const TMVRTFsymbol& L, const TMVRTFsymbol& R) {
    // The bisection in FindKeyword compares the same way and depends on it: changing one order
    // without the other would make present keywords unfindable. Upper case sorts before lower
    // case, and a prefix sorts before the longer word, so pn comes before pnb.
    return L.Keyword < R.Keyword;
  });
  return Table;
}();

// PC 437 bytes 128-255 as Windows-1252: box drawing becomes |, - and +, characters without a
// counterpart become ?.
constexpr uint8_t OemTable[128] = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xA2, 0xA3, 0xA5, '?',  0x83,
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, '?',  0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
    '?',  '?',  '?',  '|',  '+',  '+',  '+',  '+',  '+',  '+',  '|',  '+',  '+',  '+',  '+',  '+',
    '+',  '+',  '+',  '+',  '-',  '+',  '+',  '+',  '+',  '+',  '+',  '+',  '+',  '-',  '+',  '+',
    '+',  '+',  '+',  '+',  '+',  '+',  '+',  '+',  '+',  '+',  '+',  '?',  '?',  '?',  '?',  '?',
    '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',
    '?',  0xB1, '?',  '?',  '?',  '?',  0xF7, '?',  0xB0, 0xB7, 0xB7, '?',  'n',  0xB2, '?',  0xA0,
};

}  // namespace

// Valid positions for KeywordAt run from 0 to one less than this, so 0 to 391. The repeated pnuld
// counts twice.
int32_t KeywordCount() { return int32_t(EntryCount); }

// Positions follow the sorted order, not the order in which the entries are written, so they shift
// when a keyword is added and should not be stored as lasting identifiers. The checked at() throws
// std::out_of_range for a bad index; a negative one becomes a very large size_t and is caught by
// the same check. The reference points into static storage and stays valid for the whole run.
const TMVRTFsymbol& KeywordAt(int32_t Index) { return SortedTable.at(size_t(Index)); }

namespace {

// Where the keywords of each first byte begin in the sorted table (those of byte B run up to
// where B + 1's begin), so that a lookup searches only among keywords of its own first letter.
constexpr std::array<uint16_t, 257> FirstByteStarts = [] {
  // There is one slot more than there are byte values, so that the end of a range can be read as
  // the next slot even for byte 255.
  std::array<uint16_t, 257> Starts{};
  // Carried over from one byte to the next and never reset, so the whole index is built in a
  // single pass over the table. This works only because the entries are already sorted by their
  // first byte.
  size_t Entry = 0;
  for (size_t Byte = 0; Byte < 256; ++Byte) {
    // Moves past every entry whose first byte is below the current one. The bounds test must come
    // first, since after the last keyword there is no entry to read, and the empty test must
    // precede the access to character 0. Empty keywords would sort to the front, so they would be
    // passed over at byte 0 and belong to no range. The cast keeps bytes from 128 up from
    // comparing as negative where char is signed.
    while (Entry < EntryCount && (SortedTable[Entry].Keyword.empty() ||
                                  static_cast<unsigned char>(SortedTable[Entry].Keyword[0]) < Byte))
      ++Entry;
    // This is the number of entries that start with a smaller byte. Seven keywords start with a
    // symbol or line break below "a" (97), so Starts[97] is 7; five start with "a", so Starts[98]
    // is 12. A byte that starts no keyword gets the same value as its successor, which makes its
    // range empty. The cast to 16 bits loses nothing, as values stop at 392.
    Starts[Byte] = uint16_t(Entry);
  }
  // The loop ends at byte 255, so the closing bound is set by hand; it is the end of the table.
  Starts[256] = uint16_t(EntryCount);
  return Starts;
}();

}  // namespace

// Finds the entry for one whole keyword, or returns null if the table has none. The match is exact
// and case-sensitive, so trwWidth needs its capital W. The introducing backslash and any numeric
// parameter must already be removed: "fs" is found, "fs24" is not. The caller does not own the
// result, which points into the constant table and never expires.
const TMVRTFsymbol* FindKeyword(std::string_view Keyword) {
  // Reading the first character of an empty view would be undefined, so this has to come before
  // the range is chosen.
  if (Keyword.empty())
    return nullptr;
  // Converted to unsigned before it is used as an index; with a signed char, a byte of 128 or more
  // would otherwise give a negative offset.
  const auto First = static_cast<unsigned char>(Keyword[0]);
  const auto Begin = SortedTable.begin() + FirstByteStarts[First];
  // For "a" the range is 7 up to but excluding 12: absnoovrlp, additive, af, ansicpg, author. For
  // a byte that starts no keyword, such as "z", both bounds are equal and the search below ends at
  // once.
  const auto End = SortedTable.begin() + FirstByteStarts[First + 1];
  // Gives the first entry in the range that is not less than the keyword, which is a candidate and
  // not yet a match. "af" lands on af at position 9, "ag" lands on ansicpg at 10, and "az" runs
  // off the end of the range. For a repeated keyword it gives the first of the equal entries.
  const auto It = std::lower_bound(Begin, End, Keyword, [](const TMVRTFsymbol& Entry, std::string_view Key) {
    return Entry.Keyword < Key;
  });
  // The end test must come first, because End is not part of the range and for the last first
  // byte, "~", it is also the end of the array and must not be dereferenced. The comparison then
  // rejects near misses such as "ag", and mere prefixes such as "au", which lands on author.
  if (It == End || It->Keyword != Keyword)
    return nullptr;
  // Turns the iterator into a plain pointer, since a std::array iterator need not be one.
  return &*It;
}

// Bytes below 128 pass through unchanged. The rest are shifted down by 128 to index the table, so
// 128 reads element 0 and gives 0xC7, and 255 reads element 127 and gives 0xA0; no byte value can
// fall outside it. The conversion cannot be undone, because many different bytes become the same
// "+" or "?".
uint8_t OemToAnsi(uint8_t Byte) { return Byte < 128 ? Byte : OemTable[Byte - 128]; }

}  // namespace mvx::rtf
