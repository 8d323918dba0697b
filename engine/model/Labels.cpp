/*
 * Implements text labels and the numbered items built on them. A label measures its text lazily on
 * a small bitmap canvas, keeps the size until SizeValid is cleared, and uses that size for layout,
 * screen drawing and, scaled, for printing. A numbered item is a label whose Text is derived: the
 * sequence list sets Counter and then calls UpdateText, which rebuilds the text and drops the
 * measured size. Native records are written as ordered lines and read back by line index, so the
 * writer and reader of a class must change together.
 */
#include "engine/model/Labels.h"

#include "engine/model/CustomMVData.h"
#include "engine/model/DeleteUnusedStylesData.h"
#include "engine/model/ItemOutput.h"
#include "engine/model/ItemRegistry.h"
#include "engine/model/ListMarkers.h"  // mvx::IntToAlpha, mvx::IntToRoman
#include "engine/model/TextStyleRendering.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/Numbers.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/DeviceResolution.h"
#include "platform/pictures/Bitmap.h"
#include "platform/Format.h"
#include "platform/Stream.h"
#include "platform/Unicode.h"

namespace {

// Reached through the class's ClassInfo, which is how the item factory makes a label without
// naming its type.
std::unique_ptr<TCustomMVItemInfo> MakeLabel(TCustomMVData* Document) {
  return std::make_unique<TMVLabelItemInfo>(Document);
}
std::unique_ptr<TCustomMVItemInfo> MakeSeq(TCustomMVData* Document) {
  return std::make_unique<TMVSeqItemInfo>(Document);
}

void Write(TStream& Stream, std::string_view Text) { Stream.WriteBuffer(Text.data(), int64_t(Text.size())); }

std::string Lower(std::string_view Text) { return mvx::AnsiLowerCase(Text); }

}  // namespace

namespace mvx {

int32_t MVFLineToInt(const std::string& Line) {
  size_t Pos = 0;
  if (Pos < Line.size() && (Line[Pos] == '-' || Line[Pos] == '+'))
    ++Pos;
  const size_t Digits = Pos;
  int64_t Value = 0;
  // The bound on Value stops the loop long before 64 bits could overflow. For "99999999999" it
  // stops after ten digits, and the digit left over makes the next test raise.
  while (Pos < Line.size() && Line[Pos] >= '0' && Line[Pos] <= '9' && Value <= INT64_C(0xFFFFFFFF)) {
    Value = Value * 10 + (Line[Pos] - '0');
    ++Pos;
  }
  // Refuses an empty line, a lone sign and trailing characters, a space included.
  if (Pos == Digits || Pos != Line.size())
    throw EConvertError(Format(SInvalidInteger, {Line}));
  // Line[0] exists here, because at least one digit was read.
  if (Line[0] == '-')
    Value = -Value;
  // Tested after the sign is applied, so that -2147483648 passes while 2147483648 raises.
  if (Value < INT32_MIN || Value > INT32_MAX)
    throw EConvertError(Format(SInvalidInteger, {Line}));
  return int32_t(Value);
}

}  // namespace mvx

std::string SeqNumberText(int32_t Number, TMVSeqType Type) {
  switch (Type) {
    case mvseqDecimal: return NumberToListText(Number, mvlstDecimal);
    case mvseqLowerAlpha: return NumberToListText(Number, mvlstLowerAlpha);
    case mvseqUpperAlpha: return NumberToListText(Number, mvlstUpperAlpha);
    case mvseqLowerRoman: return NumberToListText(Number, mvlstLowerRoman);
    case mvseqUpperRoman: return NumberToListText(Number, mvlstUpperRoman);
  }
  // Reached only for a Type outside the listed values; the number is then shown as decimal.
  return std::to_string(Number);
}

// --- TMVLabelItemInfo -----------------------------------------------------------------------
const TMVItemClass TMVLabelItemInfo::ClassInfo = {"TMVLabelItemInfo", &TMVRectItemInfo::ClassInfo, MakeLabel};

TMVLabelItemInfo::TMVLabelItemInfo(TCustomMVData* Document) : TMVLabelItemInfo(Document, "", 0) {}

namespace {
// The document state bit that asks for the style sheet's own resolution (a note's text sets it).
constexpr uint32_t StyleResolutionState = 1u << 10;

// A label without a document does not ask for the sheet's resolution.
bool AsksForStyleResolution(const TCustomMVData* Document) {
  return Document && (Document->State() & StyleResolutionState) != 0;
}
}  // namespace

TMVLabelItemInfo::TMVLabelItemInfo(TCustomMVData* Document, const std::string& Text, int32_t TextStyleNo)
    : TMVRectItemInfo(Document), Text(Text), TextStyleNo(TextStyleNo), OwnerData(Document),
      UseStyleResolution(AsksForStyleResolution(Document)) {
  // Replaces whatever number the base constructor left; subclasses set theirs afterwards in the
  // same way.
  StyleNo = mvsLabel;
}

// The flag is read again because the label may have been built for another document, or for none.
// A null Document leaves the present owner in place.
void TMVLabelItemInfo::Inserted(TCustomMVData* Document, int32_t) {
  if (!Document)
    return;
  SetOwnerData(Document);
  UseStyleResolution = AsksForStyleResolution(Document);
}

void TMVLabelItemInfo::SetMinWidth(int32_t Value) {
  if (Value == FMinWidth)
    return;
  FMinWidth = Value;
  // The minimum is part of the measured width, so the kept size is stale once it changes.
  SizeValid = false;
}

void TMVLabelItemInfo::AssignProperties(const TCustomMVItemInfo& Source) {
  // A source that is not a label passes on only what the base class copies. The owner document is
  // not copied here, since the copy may belong to another one.
  if (const auto* L = dynamic_cast<const TMVLabelItemInfo*>(&Source)) {
    TextStyleNo = L->TextStyleNo;
    Text = L->Text;
    ProtectTextStyleNo = L->ProtectTextStyleNo;
    SetMinWidth(L->FMinWidth);
    Alignment = L->Alignment;
    Cursor = L->Cursor;
  }
  TMVRectItemInfo::AssignProperties(Source);
}

bool TMVLabelItemInfo::GetBoolProperty(TMVItemQuery Query) const {
  switch (Query) {
    case mviqChangesFont:
    case mviqAlwaysInText: return true;
    // A protected label answers no, which keeps its own text style out of style switches.
    case mviqSwitchesTextStyle: return !ProtectTextStyleNo;
    default: return TMVRectItemInfo::GetBoolProperty(Query);
  }
}

bool TMVLabelItemInfo::GetBoolPropertyWithStyle(TMVItemStyleQuery Query, const IMVStyleSheet* Style) const {
  if (Query == mvsqPrintAsBitmap)
    return false;
  return TMVRectItemInfo::GetBoolPropertyWithStyle(Query, Style);
}

namespace {

// Null without a document, without a sheet, or when the sheet is not a TMVStyle; callers must test
// for it.
const TMVStyle* SheetOf(const TCustomMVData* Document) {
  return Document ? dynamic_cast<const TMVStyle*>(Document->GetMVStyle()) : nullptr;
}

// Label text is stored in the code page of its style's charset, so the same bytes can give
// different characters under another style. TextStyleNo must name a text style of the sheet. A
// code page of 0 means the system's own.
WideString LabelTextToWide(const TMVStyle& Style, int32_t TextStyleNo, const std::string& Text) {
  const uint32_t CodePage = mvx::CodePageOfCharset(Style.TextStyles().Items(TextStyleNo)->Charset());
  return mvx::AnsiToWide(CodePage == 0 ? mvx::SystemCodePage() : CodePage, Text);
}

}  // namespace

// Const because the size is a mutable cache that the const getters fill on demand. Without a style
// sheet SizeValid stays false, so a later call measures once a sheet is there.
void TMVLabelItemInfo::UpdateMe() const {
  const TMVStyle* Style = SheetOf(OwnerData);
  if (!Style || SizeValid)
    return;
  // Measured on a screen canvas.
  TBitmap Screen(1, 1, pf24bit);
  TCanvas& Canvas = Screen.Canvas();
  // ApplyStyle must come before the measuring calls, which use the font it selects. The cast is
  // needed because the sheet is held as const here.
  const_cast<TMVStyle*>(Style)->ApplyStyle(Canvas, TextStyleNo, mvbdUnspecified, UseStyleResolution, nullptr,
                                           false);
  TTextMetric Metric;
  // If the metrics cannot be had, height and descent keep their earlier values.
  if (Canvas.GetTextMetrics(Metric)) {
    LabelDescent = Metric.tmDescent;
    LabelHeight = Metric.tmHeight;
  }
  // A text 40 pixels wide with a minimum of 100 gives a label 100 wide.
  LabelWidth = std::max(Canvas.TextWidth(std::u16string_view(LabelTextToWide(*Style, TextStyleNo, Text))), FMinWidth);
  SizeValid = true;
}

int32_t TMVLabelItemInfo::GetMinWidth(const TMVDeviceResolution* Resolution) const {
  UpdateMe();
  // The maximum is taken again for a label that could not be measured: its LabelWidth may still be
  // 0, and the minimum must hold all the same.
  const int32_t Width = std::max(LabelWidth, FMinWidth);
  // Scales from screen to device: 48 pixels at 96 per inch become 300 at 600 per inch.
  return Resolution ? MulDiv(Width, Resolution->DevicePixelsPerInchX, Resolution->ScreenPixelsPerInchX) : Width;
}

int32_t TMVLabelItemInfo::GetItemWidth(const IMVStyleSheet*) const {
  UpdateMe();
  return LabelWidth;
}

int32_t TMVLabelItemInfo::GetItemHeight(const IMVStyleSheet*) const {
  UpdateMe();
  return LabelHeight;
}

void TMVLabelItemInfo::Draw(TCanvas& Canvas, int32_t X, int32_t Y, const TMVStyle* Style, uint32_t DrawState) {
  UpdateMe();
  // Uses the screen size unscaled, and passes mvcmColor so that the colours are not mapped.
  if (Style)
    DrawLabel(TRect{X, Y, X + LabelWidth, Y + LabelHeight}, Canvas, Text, mvcmColor, *Style, DrawState);
}

void TMVLabelItemInfo::DrawOnPrinter(TCanvas& Canvas, int32_t X, int32_t Y, int32_t, TMVColorMode ColorMode,
                                     const TMVDeviceResolution& Resolution, const TMVStyle* Style) {
  UpdateMe();
  if (!Style)
    Style = SheetOf(OwnerData);
  if (!Style)
    return;
  // The size measured for the screen is scaled and not measured again on the printer, so the label
  // fills the same share of the line on paper.
  const TRect Rect{X, Y, X + ScreenToDeviceX(LabelWidth, Resolution), Y + ScreenToDeviceY(LabelHeight, Resolution)};
  // Only the resolution state is passed on, so a selected or hovered label prints like any other.
  DrawLabel(Rect, Canvas, GetDisplayText(), ColorMode, *Style, UseStyleResolution ? mvdsStyleResolution : 0);
}

void TMVLabelItemInfo::DrawLabel(const TRect& Rect, TCanvas& Canvas, const std::string& Text, TMVColorMode ColorMode,
                                 const TMVStyle& Style, uint32_t DrawState) const {
  auto& Sheet = const_cast<TMVStyle&>(Style);
  // Font first, then colours, then the field highlight, which may replace the brush that the
  // colours set. The fill and the text follow, so the text lies on top.
  Sheet.ApplyStyle(Canvas, TextStyleNo, mvbdUnspecified, (DrawState & 128) != 0, nullptr, false);
  TMVTextDrawStates States;
  if (DrawState & 1)
    States.Include(mvtsSelected);
  if (DrawState & 64)
    States.Include(mvtsControlFocused);
  if (DrawState & 4)
    States.Include(mvtsHover);
  // The sheet maps colours by the colour mode only when told it prints; screen drawing passes
  // mvcmColor, which maps nothing either way.
  Sheet.ApplyStyleColor(Canvas, TextStyleNo, States, ColorMode != mvcmColor, ColorMode);
  const bool Selected = (DrawState & 1) != 0;
  // Selection wins over the highlight. With mvfhCurrent both bits 2 and 64 are needed: state 66
  // highlights, while 2 alone, or 67 with the selected bit, does not.
  if (!Selected && (Style.FieldHighlightType() == mvfhAlways ||
                    (Style.FieldHighlightType() == mvfhCurrent && (DrawState & 2) && (DrawState & 64)))) {
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.Brush().SetColor(Style.FieldHighlightColor());
  }
  // A clear brush means no background, and what lies beneath the label stays visible.
  if (Canvas.Brush().Style() != bsClear)
    Canvas.FillRect(Rect);
  // Left alignment adds no flag. Alignment shows only when the minimum makes the rectangle wider
  // than the text: 40 pixels of text right-aligned in 100 start 60 pixels in.
  uint32_t Format = DT_SINGLELINE | DT_NOCLIP;
  if (Alignment == mvlaRight)
    Format |= DT_RIGHT;
  else if (Alignment == mvlaCenter)
    Format |= DT_CENTER;
  TRect R = Rect;
  Canvas.DrawText(std::u16string_view(LabelTextToWide(Style, TextStyleNo, Text)), R, Format);
  // Leaves the canvas without a fill, so that the label's background colour does not carry over to
  // what is drawn next.
  Canvas.Brush().SetStyle(bsClear);
}

void TMVLabelItemInfo::MarkUsedStyles(TMVDeleteUnusedStylesData& Data) {
  TMVRectItemInfo::MarkUsedStyles(Data);
  // Without this mark a style used only by labels would count as unused and could be deleted.
  Data.MarkUsed(mvskText, TextStyleNo);
}

void TMVLabelItemInfo::RenumberStyles(const TMVDeleteUnusedStylesData& Data) {
  TMVRectItemInfo::RenumberStyles(Data);
  // Must use the same style kind as the marking above, or the label would end up pointing at a
  // different style once the numbers have moved.
  TextStyleNo = Data.Renumber(mvskText, TextStyleNo);
}

// Has to run before such items are created by style number. Calling it again is harmless, because
// binding the same class twice does nothing; after ResetItemTypeRegistry it must be called again.
void RegisterLabelItemTypes() {
  RegisterMVItemType(mvsLabel, TMVLabelItemInfo::ClassInfo);
  RegisterMVItemType(mvsSequence, TMVSeqItemInfo::ClassInfo);
}

void TMVLabelItemInfo::SaveHTML(TStream& Stream) const { Write(Stream, mvx::EscapeHTMLText(Text)); }
void TMVLabelItemInfo::SaveRTF(TStream& Stream) const { Write(Stream, mvx::EscapeRTFText(Text)); }

std::vector<std::string> TMVLabelItemInfo::GetMVFLines(const std::string& ItemName) const {
  // The position of each line is its index in ReadMVFLine, so a line added or moved here must be
  // changed there too.
  return {Text, std::to_string(TextStyleNo), std::to_string(FMinWidth), std::to_string(int32_t(Alignment)),
          ProtectTextStyleNo ? "protect" : "no-protect", ItemName};
}

bool TMVLabelItemInfo::ReadMVFLine(const std::string& Line, int32_t LineIndex) {
  switch (LineIndex) {
    case 0: Text = Line; return true;
    case 1: TextStyleNo = mvx::MVFLineToInt(Line); return true;
    case 2: SetMinWidth(mvx::MVFLineToInt(Line)); return true;
    case 3: {
      const int32_t Value = mvx::MVFLineToInt(Line);
      // A number outside the enumeration falls back to left: 2 is centred, 7 is left.
      Alignment = Value >= mvlaLeft && Value <= mvlaCenter ? TMVLabelAlignment(Value) : mvlaLeft;
      return true;
    }
    // Anything but the exact word "protect" leaves the style unprotected.
    case 4: ProtectTextStyleNo = Line == "protect"; return true;
    // This line holds the item name, which is not stored here. The virtual SetOwnerData is called
    // with the present owner, so a subclass that overrides it can act once the label's lines are
    // in.
    case 5: SetOwnerData(OwnerData); return true;
    default: return false;
  }
}

// --- TMVSeqItemInfo -------------------------------------------------------------------------
const TMVItemClass TMVSeqItemInfo::ClassInfo = {"TMVSeqItemInfo", &TMVLabelItemInfo::ClassInfo, MakeSeq};

// SeqName stays empty with this constructor; the default name is filled in only by the longer one.
TMVSeqItemInfo::TMVSeqItemInfo(TCustomMVData* Document) : TMVLabelItemInfo(Document) { StyleNo = mvsSequence; }

TMVSeqItemInfo::TMVSeqItemInfo(TCustomMVData* Document, const std::string& SeqName, TMVSeqType NumberType,
                               int32_t TextStyleNo, int32_t StartFrom, bool Reset)
    : TMVLabelItemInfo(Document, "", TextStyleNo), StartFrom(StartFrom), Reset(Reset),
      SeqName(SeqName.empty() ? DefaultSeqName : SeqName), FNumberType(NumberType) {
  StyleNo = mvsSequence;
}

void TMVSeqItemInfo::AssignProperties(const TCustomMVItemInfo& Source) {
  // Counter and IndexInList are not copied, since they depend on the place in a document's
  // sequence list. The shown Text does come along, through the label's part.
  if (const auto* S = dynamic_cast<const TMVSeqItemInfo*>(&Source)) {
    SetNumberType(S->GetNumberType());
    StartFrom = S->StartFrom;
    Reset = S->Reset;
    SeqName = S->SeqName;
    FormatString = S->FormatString;
  }
  TMVLabelItemInfo::AssignProperties(Source);
}

std::string TMVSeqItemInfo::GetNumberText(int32_t Number) const {
  std::string Text = SeqNumberText(Number, GetNumberType());
  if (FormatString.empty())
    return Text;
  std::string Result;
  // The number text is the pattern's only argument, so a Roman 4 reaches it as "iv" and not as a
  // number.
  return TryFormat(Result, FormatString, {Text}) ? Result : Text;
}

void TMVSeqItemInfo::UpdateText() {
  // Call this after changing Counter, the numbering type or FormatString. The size is dropped
  // because the new text may be wider, as when 9 becomes 10.
  Text = GetNumberText(Counter);
  SizeValid = false;
}

int32_t TMVSeqItemInfo::GetIndexInList(const TMVSeqList* List) { return List ? List->CachedIndexOf(*this) : -1; }

void TMVSeqItemInfo::SaveRTF(TStream& Stream) const {
  // The doubled backslashes reach the file as two, which RTF reads as one literal backslash inside
  // the field instruction. Decimal needs no switch.
  std::string Switch;
  switch (GetNumberType()) {
    case mvseqDecimal: break;
    case mvseqLowerAlpha: Switch = "\\\\*alphabetic"; break;
    case mvseqUpperAlpha: Switch = "\\\\*ALPHABETIC"; break;
    case mvseqLowerRoman: Switch = "\\\\*roman"; break;
    case mvseqUpperRoman: Switch = "\\\\*ROMAN"; break;
  }
  // Written only for a restarting item: with StartFrom 5 the field gets an r switch followed by 5.
  // Other items leave the counting to the reading program.
  const std::string Restart = Reset ? " \\\\r " + std::to_string(StartFrom) : "";
  // The current number is stored as the field's result, so a reader can show it without
  // recalculating the field.
  Write(Stream, "{\\field{\\*\\fldinst {SEQ " + mvx::EscapeRTFText(SeqName) + Switch + Restart +
                    " \\\\* MERGEFORMAT }}{\\fldrslt {" + mvx::EscapeRTFText(Text) + "}}}");
}

std::vector<std::string> TMVSeqItemInfo::GetMVFLines(const std::string& ItemName) const {
  return {SeqName,
          std::to_string(int32_t(GetNumberType())),
          Reset ? "1" : "0",
          std::to_string(StartFrom),
          std::to_string(TextStyleNo),
          std::to_string(MinWidth()),
          std::to_string(int32_t(Alignment)),
          ProtectTextStyleNo ? "protect" : "no-protect",
          ItemName,
          FormatString};
}

bool TMVSeqItemInfo::ReadMVFLine(const std::string& Line, int32_t LineIndex) {
  switch (LineIndex) {
    case 0: SeqName = Line; return true;
    case 1: {
      const int32_t Type = mvx::MVFLineToInt(Line);
      // An unknown numbering type is read as decimal.
      SetNumberType(Type >= mvseqDecimal && Type <= mvseqUpperRoman ? TMVSeqType(Type) : mvseqDecimal);
      return true;
    }
    // Any text other than "0" turns the restart on, even an empty line.
    case 2: Reset = Line != "0"; return true;
    case 3: StartFrom = mvx::MVFLineToInt(Line); return true;
    case 4:
    case 5:
    case 6:
    case 7: return TMVLabelItemInfo::ReadMVFLine(Line, LineIndex - 3);
    case 8: SetOwnerData(OwnerData); return true;
    case 9: FormatString = Line; return true;
    default: return false;
  }
}

// --- TMVSeqList -----------------------------------------------------------------------------
// Items of one sequence (names compared without case) count up from 1; an item with Reset
// starts again at its StartFrom, which plays no part otherwise.
void TMVSeqList::Renumber(int32_t Start) {
  // A start outside the list, which includes any start in an empty list, changes nothing.
  if (Start < 0 || Start >= Count())
    return;
  const std::string Name = Lower(FItems[size_t(Start)]->SeqName);
  // Names are lowered once up front, since the backward search below may compare them many times.
  std::vector<std::string> Names;
  Names.reserve(FItems.size());
  for (const TMVSeqItemInfo* Item : FItems)
    Names.push_back(Lower(Item->SeqName));
  // Items before Start are not touched, so their counters must already be right: the first one
  // renumbered may continue from them.
  for (int32_t I = Start; I < Count(); ++I) {
    if (Names[size_t(I)] != Name)
      continue;
    TMVSeqItemInfo& Q = *FItems[size_t(I)];
    if (Q.Reset)
      Q.Counter = Q.StartFrom;
    else {
      Q.Counter = 1;
      // Looks for the nearest earlier item of the same sequence. For fig, tab, fig restarting at
      // 5, fig, a call with Start 0 gives the fig items 1, 5 and 6 and leaves tab alone.
      for (int32_t J = I - 1; J >= 0; --J)
        if (Names[size_t(J)] == Name) {
          Q.Counter = FItems[size_t(J)]->Counter + 1;
          break;
        }
    }
    // Done even if the counter stayed the same, so a changed numbering type or pattern also shows
    // up.
    Q.UpdateText();
  }
}

void TMVSeqItemInfo::MovingToUndoList(int32_t ItemNo, TCustomMVData* Document) {
  TMVLabelItemInfo::MovingToUndoList(ItemNo, Document);
  // The list only borrows its items, so one that leaves the document must be taken out or it would
  // still count in its sequence.
  if (Document)
    Document->RemoveSeqFromList(this, true);
}

void TMVSeqItemInfo::MovingFromUndoList(int32_t ItemNo, TCustomMVData* Document) {
  TMVLabelItemInfo::MovingFromUndoList(ItemNo, Document);
  // AddSeqInList takes an item number and not a pointer, so the check makes sure this item really
  // stands at ItemNo; otherwise another item could be entered in its place.
  if (Document && ItemNo >= 0 && ItemNo < Document->GetItemCount() && Document->GetItem(ItemNo) == this)
    Document->AddSeqInList(ItemNo);
}
