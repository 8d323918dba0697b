// The RTF reader's formatting records: resetting, copying and finalising them.
#include "formats/rtf/RTFState.h"

#include "platform/graphics/Graphic.h"

namespace mvx::rtf {

// Averages each of the three colour bytes separately, weighted by Shading and rounded down.
// Shading 0 gives the background and 10000 the pattern; white with a black pattern at 2500 gives
// 255 * 7500 / 10000 = 191 per channel.
TColor MixShading(TColor Background, TColor Pattern, int32_t Shading) {
  if (Background == clNone)
    Background = 0xFFFFFF;
  TColor Result = 0;
  for (int Shift = 0; Shift <= 16; Shift += 8) {
    // The products below are 64-bit, so a large Shading does not overflow them.
    const int64_t B = (uint32_t(Background) >> Shift) & 0xFF;
    const int64_t P = (uint32_t(Pattern) >> Shift) & 0xFF;
    const int64_t Channel = ((B * (10000 - int64_t(Shading)) + P * int64_t(Shading)) / 10000) & 0xFF;
    Result |= TColor(Channel << Shift);
  }
  return Result;
}

}  // namespace mvx::rtf

TMVRTFBorderSide& TMVRTFParaBorder::Side(uint8_t Index) {
  // The mask wraps the index into the four slots, so 5 reaches side 1. Even a call that only reads
  // makes the side present.
  auto& Slot = Sides[Index & 3];
  if (!Slot)
    Slot.emplace();
  return *Slot;
}

// Absent sides stay absent, and present ones stay present with default values.
void TMVRTFParaBorder::Reset() {
  for (auto& Slot : Sides)
    if (Slot)
      *Slot = TMVRTFBorderSide();
}

void TMVRTFMarkerProperties::MergeDefaults(const TMVRTFMarkerProperties& Defaults) {
  NumberingKind = Defaults.NumberingKind;
  Alignment = Defaults.Alignment;
  Indent = Defaults.Indent;
  Space = Defaults.Space;
  StartAt = Defaults.StartAt;
  OwnProps = Defaults.OwnProps;
  TextAfter = Defaults.TextAfter;
  TextBefore = Defaults.TextBefore;
  Hanging = Defaults.Hanging;
  // What the defaults fix explicitly shows in the record, marked as its own by OwnProps above.
  if (Defaults.OwnProps & rtf_own_Color)
    Color = Defaults.Color;
  if (Defaults.OwnProps & rtf_own_Font)
    FontIndex = Defaults.FontIndex;
  if (Defaults.OwnProps & rtf_own_Size)
    FontSize = Defaults.FontSize;
  // Copies a style bit in both directions: a default that owns bold but has it off clears bold
  // here, while a bit it does not own is left as it was.
  const auto TakeBit = [&](uint8_t Own, uint8_t Bit) {
    if (Defaults.OwnProps & Own)
      FontStyle = uint8_t((FontStyle & ~Bit) | (Defaults.FontStyle & Bit));
  };
  TakeBit(rtf_own_Bold, rtf_fs_Bold);
  TakeBit(rtf_own_Italic, rtf_fs_Italic);
  TakeBit(rtf_own_Underline, rtf_fs_Underline);
  TakeBit(rtf_own_StrikeOut, rtf_fs_StrikeOut);
}

// Unlike Assign, this also clears FontNameOverride.
void TMVRTFCharProperties::Reset(int32_t ALanguage, int32_t AFontIndex) {
  *this = TMVRTFCharProperties();
  Language = ALanguage;
  FontIndex = AFontIndex;
}

void TMVRTFCharProperties::Assign(const TMVRTFCharProperties& Source) {
  // Moved out first because the whole-record copy would overwrite it.
  AnsiString Override = std::move(FontNameOverride);
  *this = Source;
  FontNameOverride = std::move(Override);
}

void TMVRTFParaProperties::Finalize() {
  if (Shading != 0) {
    BackColor = mvx::rtf::MixShading(BackColor, PatternColor, Shading);
    // Zeroed so that a second call does not mix the pattern in again.
    Shading = 0;
  }
  if (!Tabs || Tabs->empty() || TabsFinalized)
    return;
  // Dropped before the scan, so the unfinished tab can never supply ListTabPos.
  Tabs->pop_back();  // the tab under construction
  // From the last to the first, so that the first list tab gives the list tab position.
  for (size_t I = Tabs->size(); I-- > 0;) {
    if (!(*Tabs)[I].IsListTab)
      continue;
    ListTabPos = (*Tabs)[I].Position;
    // Walking backwards keeps the indexes still to be visited valid after an erase.
    Tabs->erase(Tabs->begin() + std::ptrdiff_t(I));
  }
  TabsFinalized = true;
}

void TMVRTFSectionProperties::Assign(const TMVRTFSectionProperties& Source) {
  const int32_t KeepHeaderY = HeaderY, KeepFooterY = FooterY;
  *this = Source;
  HeaderY = KeepHeaderY;
  FooterY = KeepFooterY;
}

void TMVRTFRowProperties::Finish() {
  if (TrailingCellOpen) {
    if (!Cells.empty())
      Cells.pop_back();
    TrailingCellOpen = false;
  }
  if (ShadingPending) {
    for (auto& Cell : Cells) {
      // Skipped cells keep their colour, clNone included; mixing would turn clNone into white.
      if (Cell.Shading <= 0)
        continue;
      Cell.Color = mvx::rtf::MixShading(Cell.Color, Cell.PatternColor, Cell.Shading);
      Cell.Shading = 0;
    }
    ShadingPending = false;
  }
}

void TMVRTFRowProperties::Assign(const TMVRTFRowProperties& Source) {
  const bool KeepHeader = HeaderRow;
  // Collected before the copy replaces Cells, then put back by index. With flags true, false here
  // and three source cells, the result is true, false, false.
  std::vector<bool> KeepPercent;
  for (const auto& Cell : Cells)
    KeepPercent.push_back(Cell.WidthIsPercent);
  *this = Source;
  HeaderRow = KeepHeader;
  for (size_t I = 0; I < Cells.size(); ++I)
    Cells[I].WidthIsPercent = I < KeepPercent.size() ? bool(KeepPercent[I]) : false;
}

TMVRTFReaderState::TMVRTFReaderState() = default;
// Defined here, where Graphic.h is included, because destroying the unique_ptr needs the complete
// TGraphic type.
TMVRTFReaderState::~TMVRTFReaderState() = default;

void TMVRTFReaderState::Assign(const TMVRTFReaderState& Source) {
  CharProps.Assign(Source.CharProps);
  ParaProps = Source.ParaProps;
  SectionProps.Assign(Source.SectionProps);
  DocProps = Source.DocProps;
  DefLanguage = Source.DefLanguage;
  if (Source.RowProps) {
    // A row record created here starts from defaults, so its HeaderRow and the percent flags of
    // its cells end up false whatever Source holds.
    if (!RowProps)
      RowProps.emplace();
    RowProps->Assign(*Source.RowProps);
  } else {
    RowProps.reset();
  }
  Destination = Source.Destination;
  CharMode = Source.CharMode;
  BorderTarget = Source.BorderTarget;
  HeaderFooterKind = Source.HeaderFooterKind;
  FieldInstruction = Source.FieldInstruction;
  SkipFieldResult = Source.SkipFieldResult;
  InNote = Source.InNote;
  InShapeText = Source.InShapeText;
  UnicodeSkipCount = Source.UnicodeSkipCount;
}

void TMVRTFReaderState::Reset() {
  DefLanguage = 0;
  CharProps.Reset(0, 0);
  ParaProps.Reset();
  SectionProps.Reset();
  DocProps = TMVRTFDocProperties();
  RowProps.reset();
  InNote = false;
  InShapeText = false;
  BorderTarget = rtf_bt_Para;
  Destination = 0;
  CharMode = rtf_cm_Normal;
  FieldInstruction.clear();
  BookmarkName.clear();
  FieldPictureInserted = false;
  SkipFieldResult = false;
  // Destroys a picture still held from an earlier reading.
  PendingFieldPicture.reset();
  DefFontNumber = 0;
  DefFontIndex = -1;
  HeaderFooterKind = rtf_hf_MainText;
  UnicodeSkipCount = 1;
}
