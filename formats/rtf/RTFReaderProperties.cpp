// TMVRTFReader: property keywords, by the destination they arrive in.
#include "formats/rtf/RTFReader.h"

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/Numbers.h"
#include "platform/Stream.h"

using namespace mvx::rtf;

namespace {
// Half-points to points, halves to even.
int32_t HalfPointsToPoints(int32_t Value) { return int32_t(Round(double(Value) / 2.0)); }

// Only the given bit changes, so bold, italic and the others sharing the byte can be switched
// independently.
void SetStyleBit(uint8_t& Style, uint8_t Bit, bool On) {
  Style = On ? uint8_t(Style | Bit) : uint8_t(Style & ~Bit);
}

// Relies on the numbering codes being contiguous in the enumeration. A new one must lie between
// these two ends, or the numbering destinations in ApplyProperty will drop it.
bool IsPnCode(int32_t Code) { return Code >= ipropPnLevel && Code <= ipropPnSecLevel; }

// The index of the first table entry with Key, or -1.
int32_t FirstIndexOf(const std::unordered_map<int32_t, int32_t>& FirstByKey, int32_t Key) {
  // The maps store table positions, not pointers, so they stay correct when a table grows and its
  // entries move.
  const auto It = FirstByKey.find(Key);
  return It == FirstByKey.end() ? -1 : It->second;
}

// The key of the last entry, Last, changes from Old to New. An earlier entry with Old keeps its
// place; New goes to Last unless an earlier entry has it already.
void ChangeLastKey(std::unordered_map<int32_t, int32_t>& FirstByKey, int32_t Last, int32_t Old,
                   int32_t New) {
  // Example: entry 0 has key 5 and the last entry, 1, goes from key 0 to 5. Key 0 is erased if it
  // pointed to entry 1, and try_emplace leaves 5 pointing to entry 0. If Old equals New, the key
  // is erased and put straight back.
  const auto It = FirstByKey.find(Old);
  if (It != FirstByKey.end() && It->second == Last)
    FirstByKey.erase(It);
  FirstByKey.try_emplace(New, Last);
}

// \highlight's fixed palette (TColor values, blue in the high byte); clNone outside 1-16.
TColor HighlightColor(int32_t Index) {
  constexpr TColor Palette[16] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0xFF00FF, 0x0000FF,
                                  0x00FFFF, 0xFFFFFF, 0x800000, 0x808000, 0x008000, 0x800080,
                                  0x000080, 0x008080, 0x808080, 0xC0C0C0};
  // The keyword counts from 1: index 2 reads Palette[1], 0xFF0000, which is pure blue in this byte
  // order.
  return Index >= 1 && Index <= 16 ? Palette[Index - 1] : clNone;
}
}  // namespace

// On false Color is left untouched, so callers test the result and keep the property's former
// value when an index lies outside the color table.
bool TMVRTFReader::ColorAt(int32_t Index, TColor& Color) const {
  if (Index < 0 || size_t(Index) >= FColorTable.size())
    return false;
  Color = FColorTable[size_t(Index)];
  return true;
}

// Returns nullptr for a number no style has. The pointer leads into FStyleSheet's own storage, so
// don't hold on to it while styles are still being added.
const TMVRTFStyleSheetEntry* TMVRTFReader::StyleEntry(int32_t Number) const {
  const int32_t Index = FirstIndexOf(FStyleByNumber, Number);
  return Index < 0 || size_t(Index) >= FStyleSheet.size() ? nullptr : &FStyleSheet[size_t(Index)];
}

// Tries the requested font number, then the document's default font, then settles for 0. The
// result is never negative, but 0 can also come back when the font table is empty, so check the
// table size before indexing with it.
int32_t TMVRTFReader::FontLookup(int32_t Number) const {
  int32_t Index = FirstIndexOf(FFontByNumber, Number);
  if (Index < 0 && Number != FState.DefFontNumber)
    Index = FirstIndexOf(FFontByNumber, FState.DefFontNumber);
  return Index < 0 ? 0 : Index;
}

// Routes a keyword in stages: codes that ignore the destination, then destinations with their own
// property sets, then document, section, table, character and paragraph properties. The first
// stage that claims a code returns, so the order of the stages decides who gets it. HasParam
// matters only for ipropNoTableClose.
uint8_t TMVRTFReader::ApplyProperty(int32_t Code, int32_t Value, bool HasParam,
                                    TMVRTFPropertyClass Class) {
  (void)Class;
  // Keywords that work the same in every destination.
  switch (Code) {
    case ipropUnicodeSkip:
      // A negative count becomes 0, so FSkipCount is never loaded with a negative number from
      // here.
      FState.UnicodeSkipCount = std::max(Value, 0);
      return rtf_ec_OK;
    case ipropAnsiCodePage:
      // A skipped group must not change how the text outside it is decoded.
      if (FState.Destination != rdsSkip)
        FCodePage = uint32_t(Value);
      return rtf_ec_OK;
    case ipropUnicode:
      // In a skipped group the character is dropped without setting FSkipCount, as the fallback
      // characters are part of the same skipped content.
      return FState.Destination == rdsSkip ? uint8_t(rtf_ec_OK) : ApplyUnicode(Value);
    default:
      break;
  }
  // Each destination named here returns from its case, so its keywords can't leak into the body's
  // character or paragraph properties. Only destinations not listed, such as rdsNormal and
  // rdsPict, go on below.
  switch (FState.Destination) {
    case rdsSkip:
      return rtf_ec_OK;
    case rdsFontTable:
      return ApplyFontTableProperty(Code, Value);
    case rdsStyleSheet:
    case rdsStyleEntryPara:
    case rdsStyleEntryChar:
    case rdsStyleEntrySection:
      return ApplyStyleSheetProperty(Code, Value);
    case rdsColorTable: {
      // Each component has its own byte: red 255, green 128 and blue 0 build up to 0x0080FF.
      const int Shift = Code == ipropRed ? 0 : Code == ipropGreen ? 8 : Code == ipropBlue ? 16 : -1;
      if (Shift < 0 || FColorTable.empty())
        return rtf_ec_OK;
      TColor& Last = FColorTable.back();
      // clWindowText marks an entry that has had no component yet. It has to be cleared before the
      // first OR, or its bits would mix with the color. An entry that gets no component keeps the
      // mark, and the background cases later turn it into clNone.
      if (Last == clWindowText)
        Last = 0;
      // The mask keeps an oversized value inside its own byte: 256 gives 0 rather than spilling
      // into the next component.
      Last = TColor(uint32_t(Last) | (uint32_t(Value & 0xFF) << Shift));
      return rtf_ec_OK;
    }
    case rdsNumbering:
    case rdsTextAfter:
    case rdsTextBefore:
      // Without a current FNumbering there is nothing to fill, and codes outside the numbering
      // range are ignored here.
      if (FNumbering && IsPnCode(Code))
        return ApplyNumberingProperty(*FNumbering, Code, Value);
      return rtf_ec_OK;
    // FPnSecLevel was set by the ipropPnSecLevel case below, which also switched to this
    // destination. The level is checked when the first numbering keyword uses it, not when it is
    // read.
    case rdsNumberingLevel: {
      if (!IsPnCode(Code))
        return rtf_ec_OK;
      // The level being defined must be one of the eleven defaults.
      if (FPnSecLevel < 1 || FPnSecLevel > 11)
        throw EReadError("Numbering level out of range");
      auto& Defaults = FState.SectionProps.LevelDefaults;
      // All eleven levels are created at once, so any level from 1 to 11 can be indexed as level -
      // 1, here and in ApplyNumberingProperty.
      if (!Defaults)
        Defaults.emplace(11);
      return ApplyNumberingProperty((*Defaults)[size_t(FPnSecLevel - 1)], Code, Value);
    }
    case rdsList:
    case rdsListName:
    case rdsListLevel:
    case rdsLevelText:
    case rdsLevelNumbers:
    case rdsListTable:
    case rdsListOverrideTable:
    case rdsListOverride:
    case rdsOverrideLevel:
      return ApplyListProperty(Code, Value);
    default:
      break;
  }
  // Picture codes are claimed in all remaining destinations; ApplyPictureProperty then ignores
  // them unless a picture is being read.
  if (Code >= ipropPicW && Code <= ipropPicBmp)
    return ApplyPictureProperty(Code, Value);
  switch (Code) {
    case ipropObjKind:
      if (FObject)
        FObject->ObjKind = uint8_t(Value);
      return rtf_ec_OK;
    case ipropObjW:
      if (FObject)
        FObject->ObjWidth = Value;
      return rtf_ec_OK;
    case ipropObjH:
      if (FObject)
        FObject->ObjHeight = Value;
      return rtf_ec_OK;
    case ipropDefLanguage:
      FState.DefLanguage = Value;
      return rtf_ec_OK;
    case ipropDefFont:
      if (FState.Destination == rdsNormal)
        FState.DefFontNumber = Value;
      return rtf_ec_OK;
    case ipropPage:
      // Without a handler the keyword has no effect at all, and the pending text isn't flushed
      // either. With one, the text before the break must be delivered first, and a failed flush
      // stops the event.
      if (OnRequiredPageBreak) {
        const uint8_t Result = FlushPending(true, true);
        if (Result != rtf_ec_OK)
          return Result;
        OnRequiredPageBreak(*this);
      }
      return rtf_ec_OK;
    case ipropChFtn:
      if (OnNote) {
        // Text before the mark belongs before it.
        if (const uint8_t Result = FlushPending(true, false); Result != rtf_ec_OK)
          return Result;
        // Paragraph properties are completed before the handler is called, since the note event
        // can come before the paragraph's end has been reached.
        FState.ParaProps.Finalize();
        OnNote(*this, rtf_ne_Character, FPosition);
        // Text after the mark belongs to the same paragraph, so the next run must not be announced
        // as a new one.
        FPosition = rtf_ts_ContinuePara;
      }
      return rtf_ec_OK;
    // Counts only inside a note, where it reports the note as an endnote.
    case ipropFtnAlt:
      if (FState.InNote && OnNote)
        OnNote(*this, rtf_ne_EndNote, FPosition);
      return rtf_ec_OK;
    case ipropPnSecLevel:
      // Changing the destination sends the numbering keywords that follow to the section's level
      // defaults instead of a paragraph's marker.
      FPnSecLevel = Value;
      FState.Destination = rdsNumberingLevel;
      return rtf_ec_OK;
    case ipropListOverride:
      // Stores the position in the override table, not the number from the file; -1 if no override
      // with that number has been read.
      FState.ParaProps.ListOverrideIndex = FirstIndexOf(FOverrideByNumber, Value);
      return rtf_ec_OK;
    case ipropListLevel:
      FState.ParaProps.ListLevel = Value;
      return rtf_ec_OK;
    case ipropStyleNo:
      FState.ParaProps.StyleNumber = Value;
      return rtf_ec_OK;
    default:
      break;
  }
  // Another range test on the order of the enumeration. A code inside the range without a case of
  // its own is swallowed by the default and never reaches the character or paragraph handlers.
  if (Code >= ipropColumns && Code <= ipropViewZoomKind) {
    auto& Section = FState.SectionProps;
    auto& Doc = FState.DocProps;
    switch (Code) {
      case ipropColumns: Section.Columns = Value; break;
      case ipropPageNumX: Section.PageNumX = Value; break;
      case ipropPageNumY: Section.PageNumY = Value; break;
      case ipropHeaderY: Section.HeaderY = Value; break;
      case ipropFooterY: Section.FooterY = Value; break;
      case ipropPaperWidth: Doc.PaperWidth = Value; break;
      case ipropPaperHeight: Doc.PaperHeight = Value; break;
      case ipropLeftMargin: Doc.LeftMargin = Value; break;
      case ipropRightMargin: Doc.RightMargin = Value; break;
      case ipropTopMargin: Doc.TopMargin = Value; break;
      case ipropBottomMargin: Doc.BottomMargin = Value; break;
      case ipropPageStart: Doc.FirstPageNo = Value; break;
      case ipropSectionBreak: Section.BreakKind = uint8_t(Value); break;
      case ipropPageNumFormat: Section.PageNumFormat = uint8_t(Value); break;
      case ipropFacingPages: Doc.FacingPages = Value != 0; break;
      case ipropMirrorMargins: Doc.MirrorMargins = Value != 0; break;
      case ipropLandscape: Doc.Landscape = Value != 0; break;
      case ipropViewScale: Doc.ZoomPercent = Value; break;
      case ipropViewZoomKind: Doc.ZoomKind = uint8_t(Value); break;
      default: break;
    }
    return rtf_ec_OK;
  }
  if (Code == ipropSectionDefault) {
    FState.SectionProps.Reset();
    return rtf_ec_OK;
  }
  if (Code == ipropNoTableClose) {
    // The bare keyword means on; only an explicit 0 turns it off.
    FState.ParaProps.NoTableClose = !HasParam || Value != 0;
    return rtf_ec_OK;
  }
  if ((Code >= ipropRow && Code <= ipropOwnTableBestWidth) || (Code >= ipropCellPaddL && Code <= ipropCellPaddFB))
    return ApplyTableProperty(Code, Value);
  // Character codes are tried first, and 0xFF passes the code on to the paragraph handler. No
  // rtf_ec_ result may therefore use 0xFF. ApplyParaProperty ignores what it doesn't know and
  // returns rtf_ec_OK.
  const uint8_t Result = ApplyCharProperty(Code, Value);
  if (Result != 0xFF)
    return Result;
  return ApplyParaProperty(Code, Value);
}

// Returns 0xFF when Code is not a character property.
uint8_t TMVRTFReader::ApplyCharProperty(int32_t Code, int32_t Value) {
  auto& Char = FState.CharProps;
  TColor Color = 0;
  switch (Code) {
    case ipropBold: SetStyleBit(Char.Style, rtf_fs_Bold, Value != 0); break;
    case ipropItalic: SetStyleBit(Char.Style, rtf_fs_Italic, Value != 0); break;
    case ipropStrike: SetStyleBit(Char.Style, rtf_fs_StrikeOut, Value != 0); break;
    case ipropUnderline:
      SetStyleBit(Char.Style, rtf_fs_Underline, Value != 0);
      // Plain underline replaces any special kind set before it.
      Char.UnderlineKind = 0;
      break;
    case ipropUnderlineKind:
      SetStyleBit(Char.Style, rtf_fs_Underline, Value != 0);
      // A value of 0 clears the underline bit but leaves the stored kind alone, so the kind has
      // meaning only while the bit is set.
      if (Value > 0)
        Char.UnderlineKind = uint8_t(Value);
      break;
    case ipropUnderlineColor:
      if (ColorAt(Value, Color))
        Char.UnderlineColor = Color;
      break;
    case ipropCharScaleX: Char.CharScaleX = Value; break;
    case ipropCharSpacing: Char.CharSpacing = Value; break;
    case ipropSubSuper: Char.SubSuperScript = uint8_t(Value); break;
    case ipropUp: Char.VShift = Value; break;
    // Down is stored as a negative shift: 6 becomes -6. INT32_MIN has no positive counterpart and
    // its negation would overflow, so it is clamped.
    case ipropDown: Char.VShift = Value == INT32_MIN ? INT32_MAX : -Value; break;
    case ipropUpDownProportion: Char.UpDownProportion = Value < 0 ? 0 : Value; break;
    case ipropCaps: SetStyleBit(Char.StyleEx, rtf_fsex_AllCaps, Value != 0); break;
    // Sizes arrive in half-points: 24 gives 12, 25 gives 12 (12.5 to even) and 27 gives 14 (13.5
    // to even).
    case ipropFontSize: Char.Size = HalfPointsToPoints(Value); break;
    case ipropColor:
      if (ColorAt(Value, Color))
        Char.Color = Color;
      break;
    case ipropBackColor:
      // An automatic entry must not turn into a solid fill in the window text color, so it is
      // stored as clNone.
      if (ColorAt(Value, Color))
        Char.BackColor = Color == clWindowText ? clNone : Color;
      break;
    // With fixed colors, a value outside 1-16 clears the background. With the color table, an
    // index outside it leaves the background as it was. In any other mode the keyword is ignored.
    case ipropHighlight:
      if (FConvertHighlight == rtf_hl_FixedColors)
        Char.BackColor = HighlightColor(Value);
      else if (FConvertHighlight == rtf_hl_ColorTable && ColorAt(Value, Color))
        Char.BackColor = Color == clWindowText ? clNone : Color;
      break;
    case ipropLanguage: Char.Language = Value; break;
    case ipropCharDefault:
      // The default font number can be read before the font table, so its index is looked up only
      // at a character reset, and is kept once it is no longer -1.
      if (FState.DefFontIndex == -1)
        FState.DefFontIndex = FontLookup(FState.DefFontNumber);
      Char.Reset(FState.DefLanguage, FState.DefFontIndex);
      break;
    case ipropFont: Char.FontIndex = FontLookup(Value); break;
    // Listed so that they return rtf_ec_OK here instead of 0xFF.
    case ipropAssocFont:
    case ipropFontCharset:
    case ipropFontFamily:
      break;  // font table and list levels only
    case ipropHidden: return ApplyHidden(Value != 0);
    default: return 0xFF;
  }
  return rtf_ec_OK;
}

uint8_t TMVRTFReader::ApplyHidden(bool Hidden) {
  auto& Char = FState.CharProps;
  // Repeating the current state must not split the text into another run.
  if (Char.Hidden == Hidden)
    return rtf_ec_OK;
  // Only body text is delivered in runs, so elsewhere there is nothing to flush before the flag
  // changes.
  if (FState.Destination != rdsNormal) {
    Char.Hidden = Hidden;
    return rtf_ec_OK;
  }
  // Text before and after the change goes in separate runs; the start of hidden text always
  // delivers a run, empty if need be, that carries the pending position.
  FForceFlush = Hidden;
  // With no text pending, the forced empty run must already carry the hidden flag. With text
  // pending, that text was read under the old state, so the flag has to wait until after the
  // flush.
  if (Hidden && FText.empty() && FWideText.empty())
    Char.Hidden = true;
  const uint8_t Result = FlushPending(false, false);
  // The force flag applies to this one flush and is cleared whether or not the flush succeeded, so
  // later flushes behave normally.
  FForceFlush = false;
  Char.Hidden = Hidden;
  return Result;
}

// Finds the side that width, color and style keywords apply to, as chosen by the latest side
// keyword, creating the border or row properties if missing. Returns nullptr for rtf_bt_None,
// which makes the border keywords after a character border have no effect, so callers must test
// it.
TMVRTFBorderSide* TMVRTFReader::CurrentBorderSide() {
  switch (FState.BorderTarget) {
    case rtf_bt_Para: {
      auto& Para = FState.ParaProps;
      if (!Para.Border)
        Para.Border.emplace();
      return &Para.Border->Side(Para.CurBorderSide);
    }
    case rtf_bt_Row:
      if (!FState.RowProps)
        FState.RowProps.emplace();
      return &FState.RowProps->Border.Side(FState.RowProps->CurBorderSide);
    case rtf_bt_Cell: {
      if (!FState.RowProps)
        FState.RowProps.emplace();
      auto& Cell = FState.RowProps->LastCell();
      return &Cell.Border.Side(Cell.CurBorderSide);
    }
    default:
      return nullptr;
  }
}

void TMVRTFReader::ApplyBorderStyle(uint8_t Style) {
  TMVRTFBorderSide* Side = CurrentBorderSide();
  // The first style given to a side wins.
  if (!Side || Side->Style != 0)
    return;
  Side->Style = Style;
  // Gives the side a width if none came before the style. A width keyword that follows overwrites
  // it, and one that came earlier is kept.
  if (Style != 0 && Side->Width == 0)
    Side->Width = 10;
}

uint8_t TMVRTFReader::ApplyParaProperty(int32_t Code, int32_t Value) {
  auto& Para = FState.ParaProps;
  TColor Color = 0;
  // Returns the tab under construction, creating the list and its first tab on demand. RTF writes
  // a tab's alignment and leader before its position, so in \tqr\tx720 the alignment goes to the
  // open tab and the position then completes it. Don't keep the reference across an emplace_back
  // on the list.
  const auto LastTab = [&]() -> TMVRTFTab& {
    if (!Para.Tabs)
      Para.Tabs.emplace();
    if (Para.Tabs->empty())
      Para.Tabs->emplace_back();
    return Para.Tabs->back();
  };
  switch (Code) {
    case ipropLineSpacing: Para.LineSpacing = Value; break;
    case ipropLineSpacingMultiple: Para.LineSpacingMultiple = uint8_t(Value); break;
    case ipropLeftIndent: Para.LeftIndent = Value; break;
    case ipropRightIndent: Para.RightIndent = Value; break;
    case ipropFirstIndent: Para.FirstIndent = Value; break;
    case ipropAlignment: Para.Alignment = uint8_t(Value); break;
    case ipropParaDirection: Para.Direction = uint8_t(Value); break;
    case ipropParaDefault: Para.Reset(); break;
    case ipropSpaceBefore: Para.SpaceBefore = Value; break;
    case ipropSpaceAfter: Para.SpaceAfter = Value; break;
    // Character borders aren't stored; clearing the target keeps their width, color and style from
    // landing on the paragraph, row or cell border chosen before.
    case ipropCharBorder: FState.BorderTarget = rtf_bt_None; break;
    case ipropBorderStyle: ApplyBorderStyle(uint8_t(Value)); break;
    case ipropBorderSide:
      FState.BorderTarget = rtf_bt_Para;
      // The mask keeps the side in 0-3, even for negative input: -1 becomes 3.
      Para.CurBorderSide = uint8_t(Value & 3);
      break;
    case ipropBorderWidth:
      if (auto* Side = CurrentBorderSide())
        Side->Width = Value;
      break;
    case ipropBorderColor:
      if (ColorAt(Value, Color))
        if (auto* Side = CurrentBorderSide())
          Side->Color = Color;
      break;
    case ipropBorderSpacing:
      // Spacing goes to the paragraph's current side directly, whatever BorderTarget is.
      if (!Para.Border)
        Para.Border.emplace();
      Para.Border->Side(Para.CurBorderSide).Spacing = Value;
      break;
    case ipropParaBackColor:
      if (ColorAt(Value, Color))
        Para.BackColor = Color;
      break;
    case ipropPatternColor:
      if (ColorAt(Value, Color))
        Para.PatternColor = Color;
      break;
    case ipropShading: Para.Shading = Value; break;
    case ipropKeep: Para.KeepTogether = true; break;
    case ipropKeepNext: Para.KeepWithNext = true; break;
    case ipropTabPos:
      LastTab().Position = Value;
      // The list always ends with a tab under construction; past the bound further stops
      // only move the last one.
      if (Para.Tabs->size() < MaxTabs)
        Para.Tabs->emplace_back();
      break;
    case ipropTabAlign: LastTab().Align = uint8_t(Value); break;
    case ipropTabLeader: LastTab().Leader = uint8_t(Value); break;
    case ipropListTab: LastTab().IsListTab = true; break;
    case ipropInTable: Para.InTable = true; break;
    case ipropItap:
      // Deeper nesting than any document has ends the reading: each level is a table event.
      if (Value > MaxTableLevel)
        throw EReadError("Table nesting too deep");
      Para.NestingLevel = Value;
      // A nesting level above 0 implies being in a table, but level 0 doesn't clear InTable.
      if (Value > 0)
        Para.InTable = true;
      break;
    default:
      break;
  }
  return rtf_ec_OK;
}

uint8_t TMVRTFReader::ApplyTableProperty(int32_t Code, int32_t Value) {
  // These two describe the paragraph although their codes fall in the table range, and they must
  // not create row properties.
  if (Code == ipropInTable || Code == ipropItap)
    return ApplyParaProperty(Code, Value);
  // The alignment is kept in the reader rather than in the row properties. The separate flag tells
  // an explicit alignment from one that was never given.
  if (Code == ipropRowAlign) {
    FRowAlignment = uint8_t(Value);
    FRowAlignmentGiven = true;
    return rtf_ec_OK;
  }
  // The order matters: the table state is brought up to date, then the cell's remaining text is
  // delivered, and only then is the end of the cell announced. Any failure returns before the
  // event. Text after it starts a new paragraph.
  if (Code == ipropCell) {
    uint8_t Result = SyncTables(true);
    if (Result == rtf_ec_OK)
      Result = FlushPending(true, true);
    if (Result != rtf_ec_OK)
      return Result;
    FPosition = rtf_ts_NewPara;
    RaiseTable(mvf_tbl_CellEnd);
    return rtf_ec_OK;
  }
  if (Code == ipropRow) {
    // The row definition is completed before the tables are synchronized and RowEnd is raised. A
    // row without a definition still raises the event.
    if (FState.RowProps)
      FState.RowProps->Finish();
    const uint8_t Result = SyncTables(true);
    if (Result != rtf_ec_OK)
      return Result;
    RaiseTable(mvf_tbl_RowEnd);
    return rtf_ec_OK;
  }
  if (!FState.RowProps)
    FState.RowProps.emplace();
  auto& Row = *FState.RowProps;
  // Cell keywords describe the last cell, which stays open until its ipropCellX. The reference may
  // dangle once Row.Cells changes, so no case may use Cell after a reset or an emplace_back.
  auto& Cell = Row.LastCell();
  TColor Color = 0;
  switch (Code) {
    case ipropLastRow: Row.LastRow = true; break;
    case ipropRowDefault: Row.Reset(); break;
    case ipropRowGap: Row.Gap = Value; break;
    case ipropRowLeft: Row.Left = Value; break;
    // RTF uses the sign to tell exact from minimum height; only the size is kept, so -400 and 400
    // both give 400. INT32_MIN has no absolute value in this type and is clamped.
    case ipropRowHeight: Row.Height = Value == INT32_MIN ? INT32_MAX : std::abs(Value); break;
    case ipropRowHeader: Row.HeaderRow = Value != 0; break;
    // Padding and spacing arrays share one order: 0 left, 1 top, 2 right, 3 bottom. The size and
    // its unit come as separate keywords, and unit 3 means twips.
    case ipropRowPaddL: Row.Padding[0] = Value; break;
    case ipropRowPaddT: Row.Padding[1] = Value; break;
    case ipropRowPaddR: Row.Padding[2] = Value; break;
    case ipropRowPaddB: Row.Padding[3] = Value; break;
    case ipropRowPaddFL: Row.PaddingInTwips[0] = Value == 3; break;
    case ipropRowPaddFT: Row.PaddingInTwips[1] = Value == 3; break;
    case ipropRowPaddFR: Row.PaddingInTwips[2] = Value == 3; break;
    case ipropRowPaddFB: Row.PaddingInTwips[3] = Value == 3; break;
    case ipropRowSpdL: Row.Spacing[0] = Value; break;
    case ipropRowSpdT: Row.Spacing[1] = Value; break;
    case ipropRowSpdR: Row.Spacing[2] = Value; break;
    case ipropRowSpdB: Row.Spacing[3] = Value; break;
    case ipropRowSpdFL: Row.SpacingInTwips[0] = Value == 3; break;
    case ipropRowSpdFT: Row.SpacingInTwips[1] = Value == 3; break;
    case ipropRowSpdFR: Row.SpacingInTwips[2] = Value == 3; break;
    case ipropRowSpdFB: Row.SpacingInTwips[3] = Value == 3; break;
    // A negative width is a percentage in fiftieths of a percent.
    case ipropRowWidth: Row.BestWidth = Row.WidthIsPercent ? -Value : Value; break;
    // Width and unit may come in either order. Width 2500 followed by unit 2 is flipped here to
    // -2500, which is 50 percent; with the unit first, ipropRowWidth does the negation. The
    // WidthIsPercent test stops a repeated unit 2 from flipping it back. Units other than 2 and 3
    // discard the width read so far.
    case ipropRowWidthUnit:
      if (Value == 2) {
        if (!Row.WidthIsPercent)
          Row.BestWidth = -Row.BestWidth;
        Row.WidthIsPercent = true;
      } else if (Value != 3) {
        Row.BestWidth = 0;
      }
      break;
    case ipropCellVMerge:
      // Once the value is 1, later merge keywords for the same cell can't replace it; other values
      // can be overwritten.
      if (Cell.VMerge != 1)
        Cell.VMerge = uint8_t(Value);
      break;
    case ipropCellHMerge:
      if (Cell.HMerge != 1)
        Cell.HMerge = uint8_t(Value);
      break;
    case ipropCellWidth: Cell.BestWidth = Cell.WidthIsPercent ? -Value : Value; break;
    // Works like the row's width and unit, with the flag held per cell.
    case ipropCellWidthUnit:
      if (Value == 2) {
        if (!Cell.WidthIsPercent)
          Cell.BestWidth = -Cell.BestWidth;
        Cell.WidthIsPercent = true;
      } else if (Value != 3) {
        Cell.BestWidth = 0;
      }
      break;
    case ipropCellColor:
      if (ColorAt(Value, Color))
        Cell.Color = Color == clWindowText ? clNone : Color;
      break;
    case ipropCellPatternColor:
      if (ColorAt(Value, Color))
        Cell.PatternColor = Color;
      break;
    case ipropCellShading: Cell.Shading = Value; break;
    case ipropCellVAlign: Cell.VAlign = uint8_t(Value); break;
    case ipropCellPaddL: Cell.Padding[0] = Value; break;
    case ipropCellPaddT: Cell.Padding[1] = Value; break;
    case ipropCellPaddR: Cell.Padding[2] = Value; break;
    case ipropCellPaddB: Cell.Padding[3] = Value; break;
    case ipropCellPaddFL: Cell.PaddingInTwips[0] = Value == 3; break;
    case ipropCellPaddFT: Cell.PaddingInTwips[1] = Value == 3; break;
    case ipropCellPaddFR: Cell.PaddingInTwips[2] = Value == 3; break;
    case ipropCellPaddFB: Cell.PaddingInTwips[3] = Value == 3; break;
    case ipropCellX:
      // More cells than any row has end the reading: every group copies the row.
      if (Row.Cells.size() >= MaxRowCells)
        throw EReadError("Too many cells in a row");
      // The right boundary closes the cell, so it must be stored before a new one is added. The
      // new last entry collects the keywords of the next cell, and TrailingCellOpen records that
      // it has no boundary yet. The bound checked above counts that open entry too.
      Cell.RightBoundary = Value;
      Row.Cells.emplace_back();
      Row.TrailingCellOpen = true;
      break;
    case ipropRowBorderSide:
      FState.BorderTarget = rtf_bt_Row;
      Row.CurBorderSide = uint8_t(Value & 3);
      break;
    case ipropCellBorderSide:
      FState.BorderTarget = rtf_bt_Cell;
      Cell.CurBorderSide = uint8_t(Value & 3);
      break;
    // These three store their values unchanged, without the percentage sign rule, and OwnUnits
    // marks the row as measured that way.
    case ipropOwnCellBestWidth:
      Cell.BestWidth = Value;
      Row.OwnUnits = true;
      break;
    case ipropOwnCellBestHeight:
      Cell.BestHeight = Value;
      Row.OwnUnits = true;
      break;
    case ipropOwnTableBestWidth:
      Row.BestWidth = Value;
      Row.OwnUnits = true;
      break;
    default:
      break;
  }
  return rtf_ec_OK;
}

uint8_t TMVRTFReader::ApplyFontTableProperty(int32_t Code, int32_t Value) {
  switch (Code) {
    // Opens a new font; the family and charset keywords after it apply to this last entry. If a
    // number repeats, lookups keep finding the first font with it.
    case ipropFont: {
      TMVRTFFont Font;
      Font.Number = Value;
      FFontTable.push_back(std::move(Font));
      FFontByNumber.try_emplace(Value, int32_t(FFontTable.size() - 1));
      return rtf_ec_OK;
    }
    case ipropFontFamily:
    case ipropFontCharset:
      if (FFontTable.empty())
        throw EReadError("Font property before the first font");
      if (Code == ipropFontFamily)
        FFontTable.back().Family = uint8_t(Value);
      else
        FFontTable.back().Charset = Value >= 256 || Value < 0 ? 77 : uint8_t(Value);
      return rtf_ec_OK;
    default:
      return rtf_ec_OK;
  }
}

uint8_t TMVRTFReader::ApplyStyleSheetProperty(int32_t Code, int32_t Value) {
  const auto FindEntry = [&](int32_t Number) { return FirstIndexOf(FStyleByNumber, Number); };
  switch (Code) {
    case ipropStyleNo:
    case ipropCharStyleNo:
    case ipropSectStyleNo:
      if (FStyleSheet.empty())
        throw EReadError("Style number before the first style");
      // The map needs the entry's old number, so it is updated before Number is overwritten.
      ChangeLastKey(FStyleByNumber, int32_t(FStyleSheet.size() - 1), FStyleSheet.back().Number,
                    Value);
      FStyleSheet.back().Number = Value;
      FStyleSheet.back().Kind = Code == ipropStyleNo ? 1 : Code == ipropCharStyleNo ? 0 : 2;
      // The keyword fixes the kind of style, and the changed destination lets the properties that
      // follow reach the entry.
      FState.Destination = Code == ipropStyleNo      ? rdsStyleEntryPara
                           : Code == ipropCharStyleNo ? rdsStyleEntryChar
                                                      : rdsStyleEntrySection;
      return rtf_ec_OK;
    case ipropFont:
      // A font is taken only before the style number has moved the destination on.
      if (FState.Destination != rdsStyleSheet)
        return rtf_ec_OK;
      if (FStyleSheet.empty())
        throw EReadError("Font before the first style");
      FStyleSheet.back().CharProps.FontIndex = FontLookup(Value);
      return rtf_ec_OK;
    default:
      break;
  }
  // The remaining properties need a style whose number keyword has already been read.
  if (FState.Destination == rdsStyleSheet || FStyleSheet.empty())
    return rtf_ec_OK;
  auto& Entry = FStyleSheet.back();
  switch (Code) {
    // Both links are stored as positions in the style sheet, -1 for a number not read so far. A
    // style can name itself as its next style, because its own number was entered in the map
    // first.
    case ipropBasedOn: Entry.BasedOn = FindEntry(Value); break;
    case ipropNextStyle: Entry.NextStyle = FindEntry(Value); break;
    case ipropAdditive: Entry.Additive = true; break;
    case ipropStyleHidden: Entry.Hidden = true; break;
    default: break;
  }
  return rtf_ec_OK;
}

uint8_t TMVRTFReader::ApplyNumberingProperty(TMVRTFMarkerProperties& Marker, int32_t Code,
                                             int32_t Value) {
  TColor Color = 0;
  switch (Code) {
    case ipropPnLevel:
      // Level defaults are merged at the level keyword, so numbering keywords after it overwrite
      // what they brought in. Level 1 reads element 0. The range is checked only when defaults
      // exist, as only then is the value used as an index.
      if (auto& Defaults = FState.SectionProps.LevelDefaults) {
        if (Value < 1 || Value > 11)
          throw EReadError("Numbering level out of range");
        Marker.MergeDefaults((*Defaults)[size_t(Value - 1)]);
      }
      Marker.Level = Value;
      break;
    case ipropPnHang: Marker.Hanging = true; break;
    case ipropPnKind: Marker.NumberingKind = uint8_t(Value); break;
    case ipropPnBold: SetStyleBit(Marker.FontStyle, rtf_fs_Bold, Value != 0); break;
    case ipropPnItalic: SetStyleBit(Marker.FontStyle, rtf_fs_Italic, Value != 0); break;
    case ipropPnUnderline: SetStyleBit(Marker.FontStyle, rtf_fs_Underline, Value != 0); break;
    case ipropPnStrike: SetStyleBit(Marker.FontStyle, rtf_fs_StrikeOut, Value != 0); break;
    case ipropPnColor:
      if (ColorAt(Value, Color))
        Marker.Color = Color;
      Marker.OwnProps |= rtf_own_Color;
      break;
    case ipropPnFont:
      Marker.FontIndex = FontLookup(Value);
      // OwnProps records which of color, font and size were given to the marker by a keyword.
      Marker.OwnProps |= rtf_own_Font;
      break;
    case ipropPnFontSize:
      Marker.FontSize = HalfPointsToPoints(Value);
      Marker.OwnProps |= rtf_own_Size;
      break;
    case ipropPnIndent: Marker.Indent = Value; break;
    case ipropPnSpace: Marker.Space = Value; break;
    case ipropPnAlign: Marker.Alignment = uint8_t(Value); break;
    case ipropPnStart: Marker.StartAt = Value; break;
    default: break;
  }
  return rtf_ec_OK;
}

// The destination decides which table's last entry receives the value: list, list level, override
// or override level. An empty table means the keyword is ignored, not an error.
uint8_t TMVRTFReader::ApplyListProperty(int32_t Code, int32_t Value) {
  const int32_t Destination = FState.Destination;
  if (Destination == rdsList || Destination == rdsListName) {
    if (FListTable.empty())
      return rtf_ec_OK;
    if (Code == ipropListId) {
      // The map is changed while ListId still holds the old id. Overrides find their list through
      // this map.
      ChangeLastKey(FListById, int32_t(FListTable.size() - 1), FListTable.back().ListId, Value);
      FListTable.back().ListId = Value;
    }
    else if (Code == ipropListSimple)
      FListTable.back().Simple = Value != 0;
    return rtf_ec_OK;
  }
  // Level text and level numbers are nested in a level, so keywords met there belong to the same
  // level.
  if (Destination == rdsListLevel || Destination == rdsLevelText || Destination == rdsLevelNumbers) {
    if (FListTable.empty() || FListTable.back().Levels.empty())
      return rtf_ec_OK;
    auto& Level = FListTable.back().Levels.back();
    TColor Color = 0;
    switch (Code) {
      case ipropLevelNfc:
        // Translates RTF's number formats to the reader's kinds: 1 and 2 (upper and lower Roman)
        // to 5 and 4, 3 and 4 (upper and lower letters) to 3 and 2, 23 (bullet) to 6, 255 (no
        // number) to 7. All others, including 0 (Arabic), become 1.
        Level.NumberingKind = Value == 1 ? 5 : Value == 2 ? 4 : Value == 3 ? 3 : Value == 4 ? 2
                              : Value == 23 ? 6 : Value == 255 ? 7 : 1;
        break;
      case ipropLevelJc:
        // RTF counts left, center, right as 0, 1, 2, while the level stores center as 2 and right
        // as 1. Other values leave the alignment unchanged.
        if (Value == 0)
          Level.Alignment = 0;
        else if (Value == 1)
          Level.Alignment = 2;
        else if (Value == 2)
          Level.Alignment = 1;
        break;
      case ipropLevelStartAt: Level.StartAt = Value; break;
      case ipropLevelOld: Level.OldStyle = Value != 0; break;
      case ipropLevelLegal: Level.Legal = Value != 0; break;
      case ipropLevelNoRestart: Level.NoRestart = Value != 0; break;
      case ipropLevelIndent: Level.Indent = Value; break;
      case ipropLevelSpace: Level.Space = Value; break;
      case ipropLevelFollow: Level.Follow = uint8_t(Value); break;
      case ipropFirstIndent: Level.FirstIndent = Value; break;
      case ipropLeftIndent: Level.LeftIndent = Value; break;
      case ipropTabPos: Level.TabPos = Value; break;
      case ipropFont: Level.FontIndex = FontLookup(Value); break;
      case ipropAssocFont:
        // An associated font only fills a gap. FontLookup never returns a negative index, so the
        // first font found here stays unless an ipropFont replaces it.
        if (Level.FontIndex < 0)
          Level.FontIndex = FontLookup(Value);
        break;
      case ipropFontSize:
        Level.FontSize = HalfPointsToPoints(Value);
        Level.FontSizeDefined = true;
        break;
      case ipropColor:
        if (ColorAt(Value, Color))
          Level.Color = Color;
        break;
      case ipropBold: SetStyleBit(Level.FontStyle, rtf_fs_Bold, Value != 0); break;
      case ipropItalic: SetStyleBit(Level.FontStyle, rtf_fs_Italic, Value != 0); break;
      case ipropStrike: SetStyleBit(Level.FontStyle, rtf_fs_StrikeOut, Value != 0); break;
      case ipropUnderline: SetStyleBit(Level.FontStyle, rtf_fs_Underline, Value != 0); break;
      default: break;
    }
    return rtf_ec_OK;
  }
  if (Destination == rdsListOverride && !FListOverrideTable.empty()) {
    auto& Override = FListOverrideTable.back();
    if (Code == ipropListId) {
      // Becomes a position in the list table, or -1 if no list with that id has been read, so the
      // list table has to come first.
      Override.ListIndex = FirstIndexOf(FListById, Value);
    } else if (Code == ipropListOverrideCount) {
      Override.OverrideCount = Value;
    } else if (Code == ipropListOverride) {
      // Keeps the map in step with the number, since ipropListOverride in body text looks
      // overrides up by it.
      ChangeLastKey(FOverrideByNumber, int32_t(FListOverrideTable.size() - 1), Override.Number,
                    Value);
      Override.Number = Value;
    }
    return rtf_ec_OK;
  }
  if (Destination == rdsOverrideLevel && !FListOverrideTable.empty() &&
      !FListOverrideTable.back().Levels.empty()) {
    auto& Level = FListOverrideTable.back().Levels.back();
    // The flag and the start value come as separate keywords in either order, and the value is
    // stored even if the flag never arrives.
    if (Code == ipropListOverrideStartAt)
      Level.UseStartAt = true;
    else if (Code == ipropLevelStartAt)
      Level.StartAt = Value;
  }
  return rtf_ec_OK;
}

uint8_t TMVRTFReader::ApplyPictureProperty(int32_t Code, int32_t Value) {
  // Ignores picture keywords in destinations nested inside or outside the picture itself, and when
  // no picture is open.
  if (!FPicture || FState.Destination != rdsPict)
    return rtf_ec_OK;
  auto& Pic = *FPicture;
  switch (Code) {
    case ipropPicW: Pic.PicW = Value; break;
    case ipropPicH: Pic.PicH = Value; break;
    case ipropPicScaleX: Pic.PicScaleX = Value; break;
    case ipropPicScaleY: Pic.PicScaleY = Value; break;
    case ipropPicWGoal: Pic.PicWGoal = Value; break;
    case ipropPicHGoal: Pic.PicHGoal = Value; break;
    case ipropWBMWidthBytes: Pic.WBMWidthBytes = Value; break;
    case ipropWBMBitsPixel: Pic.WBMBitsPixel = Value; break;
    case ipropWBMPlanes: Pic.WBMPlanes = Value; break;
    case ipropPicKind:
      Pic.PicKind = uint8_t(Value);
      if (Value == 6 && Pic.Data.Size() < 14) {
        // Room for the bitmap file header written when the picture is loaded.
        Pic.Data.SetSize(14);
        // Data written from here on starts at offset 14, behind the reserved bytes.
        Pic.Data.SetPosition(14);
      }
      break;
    case ipropWMetafile:
      Pic.PicKind = 5;
      // Windows mapping modes run from 1 to 8; anything else, such as 0 or 9, falls back to 1.
      Pic.MapMode = Value >= 2 && Value <= 8 ? Value : 1;
      break;
    case ipropPicBmp: Pic.PicBmp = Value != 0; break;
    default: break;
  }
  return rtf_ec_OK;
}

uint8_t TMVRTFReader::ApplyUnicode(int32_t Value) {
  // RTF writes the code as a signed 16-bit number, so values above 32767 arrive negative: -3913
  // becomes 0xF0B7.
  const char16_t Ch = char16_t(uint16_t(Value));
  switch (FState.Destination) {
    case rdsNormal:
      // Without a UTF-16 handler the fallback characters are read as text instead.
      if (!OnNewUnicodeText)
        return rtf_ec_OK;
      // Makes the reader pass over the fallback characters that follow, which would otherwise
      // repeat this one.
      FSkipCount = FState.UnicodeSkipCount;
      return OutputWideChar(Ch);
    case rdsTextAfter:
    case rdsTextBefore: {
      bool SymbolFont = false;
      if (FNumbering && FNumbering->FontIndex >= 0 &&
          size_t(FNumbering->FontIndex) < FFontTable.size()) {
        std::string Name = FFontTable[size_t(FNumbering->FontIndex)].Name;
        // Lowercases a copy, so the name matches in any ASCII case and the font table keeps its
        // spelling.
        for (char& C : Name)
          if (C >= 'A' && C <= 'Z')
            C = char(C - 'A' + 'a');
        SymbolFont = Name == "symbol";
      }
      // Symbol fonts place their 256 glyphs at 0xF000-0xF0FF, so the low byte is the font's own
      // character code: 0xF0B7 is handled as 0xB7. Other characters go on to the ANSI conversion
      // below.
      if (SymbolFont && Ch >= 0xF000 && Ch <= 0xF0FF) {
        FSkipCount = FState.UnicodeSkipCount;
        return HandleChar(uint8_t(Ch & 0xFF));
      }
      break;
    }
    case rdsLevelText: {
      FSkipCount = FState.UnicodeSkipCount;
      if (FListTable.empty() || FListTable.back().Levels.empty())
        return rtf_ec_OK;
      auto& Level = FListTable.back().Levels.back();
      // The first Unicode character starts the wide text from the ANSI text gathered so far. This
      // has to happen before Text is extended, or the character would appear twice in TextW. From
      // then on both strings receive it.
      if (Level.TextW.empty())
        Level.TextW = mvx::AnsiToWide(FCodePage, Level.Text, mvx::atwUseGlyphChars);
      Level.TextW += Ch;
      Level.Text += ToAnsi(Ch);
      return rtf_ec_OK;
    }
    default:
      break;
  }
  if (FState.UnicodeSkipCount <= 0)
    return rtf_ec_OK;
  // The file's fallback characters are skipped, and the reader's own ANSI conversion is fed in
  // their place.
  FSkipCount = FState.UnicodeSkipCount;
  return FeedText(ToAnsi(Ch));
}
