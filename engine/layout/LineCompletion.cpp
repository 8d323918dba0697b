// Line completion: a finished screen line gets its pending tab widened, is moved or stretched
// by its paragraph's alignment, gets the room its line spacing asks for below it, has its
// absolutely aligned items placed against its extents, and is put into visual order when its
// paragraph has a reading direction or it holds right-to-left text.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/layout/FormattedData.h"
#include "engine/layout/LineState.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/MVStyle.h"
#include "engine/model/ParaInfo.h"
#include "engine/model/TextPrimitives.h"
#include "platform/Unicode.h"
#include "platform/graphics/DeviceResolution.h"

#include <unicode/ubidi.h>

namespace {

// The first draw item of the screen line that holds DrawNo.
int32_t LineFirstDrawItem(const TMVDrawLines& DrawItems, int32_t DrawNo) {
  while (DrawNo > 0 && !DrawItems[DrawNo]->StartsLine)
    --DrawNo;
  return DrawNo;
}

// The last draw item of that line.
int32_t LineLastDrawItem(const TMVDrawLines& DrawItems, int32_t DrawNo) {
  while (DrawNo + 1 < DrawItems.Count() && DrawItems[DrawNo + 1] &&
         !DrawItems[DrawNo + 1]->StartsLine)
    ++DrawNo;
  return DrawNo;
}

bool IsAbsolutelyAligned(const TCustomMVItemInfo& Item) {
  auto* Rect = dynamic_cast<const TMVRectItemInfo*>(&Item);
  return Rect && (Rect->VAlign == mvvaAbsTop || Rect->VAlign == mvvaAbsBottom ||
                  Rect->VAlign == mvvaAbsMiddle);
}

// A text draw item whose first shown character is a space: a gap that justification widens.
bool IsJustifyGap(const TCustomMVFormattedData& Data, const TMVDrawLineInfo& DrawItem) {
  const TCustomMVItemInfo& Item = *Data.GetItem(DrawItem.ItemNo);
  return Item.StyleNo >= 0 && DrawItem.CharCount > 0 &&
         ItemTextIsSpaceAt(Data.GetItemTextRaw(DrawItem.ItemNo), DrawItem.FirstChar,
                           Item.ItemOptions);
}

const TParaInfo& ParaOfDrawItem(const TCustomMVFormattedData& Data,
                                const TMVDrawLineInfo& DrawItem) {
  return *Data.GetStyle()->ParaStyles().Items(Data.GetItem(DrawItem.ItemNo)->ParaNo);
}

// Every draw item from From to Last is placed right after the one before it.
void CloseUp(TMVDrawLines& DrawItems, int32_t From, int32_t Last) {
  for (int32_t I = std::max(From, 1); I <= Last; ++I)
    DrawItems[I]->Left = DrawItems[I - 1]->Left + DrawItems[I - 1]->Width;
}

}  // namespace

// --- Completing a line -----------------------------------------------------------------------

void TCustomMVFormattedData::FinishLine(const TMVFormatScale& Scale, int32_t RightX,
                                        TCanvas& /*Canvas*/, bool& NoLineYet, int32_t& Extra,
                                        bool AbsAlign, bool ParaEnd, int32_t DrawCount) {
  Extra = 0;
  if (NoLineYet) {
    NoLineYet = false;
    return;
  }
  if (DrawCount <= 0 || DrawCount > DrawItems.Count())
    return;
  const int32_t LastNo = DrawCount - 1;
  TMVDrawLineInfo& Last = *DrawItems[LastNo];
  if (GetItem(Last.ItemNo)->GetBoolProperty(mviqFullLine))
    return;
  const int32_t FirstNo = LineFirstDrawItem(DrawItems, LastNo);
  const TParaInfo& Para = ParaOfDrawItem(*this, Last);
  // 1. Alignment.
  TMVAlignment Alignment = Para.Alignment();
  if (Alignment == mvaJustify && Para.BiDiMode() != mvbdUnspecified)
    Alignment = mvaLeft;
  const bool Justifying = Alignment == mvaJustify && !ParaEnd && LastNo > FirstNo;
  int32_t Shift = RightX - (Last.Left + Last.Width);
  if (Alignment == mvaLeft || (Alignment == mvaJustify && !Justifying))
    Shift = 0;
  else if (Alignment == mvaCenter)
    Shift = std::max(Shift / 2, 0);
  // 2.
  const int32_t AbsExtra = AbsAlign ? ApplyAbsoluteVAlign(LastNo) : 0;
  // 3. Line spacing.
  if (Para.LineSpacingType() == mvlsPercent && Para.LineSpacing() != 100 &&
      Para.LineSpacing() > 49) {
    bool HasText = false;
    int32_t Top = 0, Bottom = 0;
    for (int32_t I = FirstNo; I <= LastNo; ++I) {
      const TMVDrawLineInfo& D = *DrawItems[I];
      if (GetItem(D.ItemNo)->StyleNo < 0)
        continue;
      Top = HasText ? std::min(Top, D.Top) : D.Top;
      Bottom = HasText ? std::max(Bottom, D.Top + D.Height) : D.Top + D.Height;
      HasText = true;
    }
    if (HasText)
      Extra = int32_t(int64_t(Bottom - Top) * (Para.LineSpacing() - 100) / 100);
  } else if (Para.LineSpacingType() == mvlsSpaceBetween && Para.LineSpacing() >= 0) {
    Extra = ScreenToDeviceY(Para.LineSpacing(), Scale.Resolution);
  }
  if (Extra != 0)
    for (int32_t I = FirstNo; I <= LastNo; ++I)
      DrawItems[I]->LineGap = Extra;
  Extra += AbsExtra;
  // 4. Moved as a whole.
  if (!Justifying) {
    if (Shift != 0)
      for (int32_t I = FirstNo; I <= LastNo; ++I)
        DrawItems[I]->Left += Shift;
    ReorderBiDiLine(LastNo, Scale);
    return;
  }
  // 5. Justified: the free space goes to the gaps after the line's last tab, the remainder to
  // the later ones (10 over 3 gaps: 3, 3, 4).
  int32_t Gaps = 0;
  int32_t FirstGapSearch = FirstNo + 1;
  for (int32_t I = LastNo; I > FirstNo; --I) {
    if (GetItem(DrawItems[I]->ItemNo)->StyleNo == mvsTab) {
      FirstGapSearch = I + 1;
      break;
    }
    if (IsJustifyGap(*this, *DrawItems[I]))
      ++Gaps;
  }
  int32_t Free = std::max(Shift, 0);
  for (int32_t I = FirstGapSearch; I <= LastNo && Gaps > 0; ++I) {
    TMVDrawLineInfo& D = *DrawItems[I];
    if (!IsJustifyGap(*this, D))
      continue;
    const int32_t Share = Free / Gaps;
    D.JustifyExtra = Share;
    D.Width += Share;
    Free -= Share;
    --Gaps;
  }
  CloseUp(DrawItems, FirstNo + 1, LastNo);
  ReorderBiDiLine(LastNo, Scale);
}

int32_t TCustomMVFormattedData::ApplyAbsoluteVAlign(int32_t LastDrawNo) {
  const int32_t FirstNo = LineFirstDrawItem(DrawItems, LastDrawNo);
  bool HasExtent = false;
  int32_t Top = DrawItems[FirstNo]->Top, Bottom = Top;
  for (int32_t I = FirstNo; I <= LastDrawNo; ++I) {
    const TMVDrawLineInfo& D = *DrawItems[I];
    if (IsAbsolutelyAligned(*GetItem(D.ItemNo)))
      continue;
    Top = HasExtent ? std::min(Top, D.Top) : D.Top;
    Bottom = HasExtent ? std::max(Bottom, D.Top + D.Height) : D.Top + D.Height;
    HasExtent = true;
  }
  int32_t HighestTop = Top;
  for (int32_t I = FirstNo; I <= LastDrawNo; ++I) {
    TMVDrawLineInfo& D = *DrawItems[I];
    auto* Rect = dynamic_cast<const TMVRectItemInfo*>(GetItem(D.ItemNo));
    if (!Rect || !IsAbsolutelyAligned(*Rect))
      continue;
    if (Rect->VAlign == mvvaAbsTop)
      D.Top = Top;
    else if (Rect->VAlign == mvvaAbsBottom)
      D.Top = Bottom - D.Height;
    else
      D.Top = (Top + Bottom - D.Height) / 2;
    HighestTop = std::min(HighestTop, D.Top);
  }
  // An item that reaches above the line moves the whole line down. The baseline stays where it
  // was, so the room the next line needs is measured from the line's bottom before the move.
  const int32_t Down = Top - HighestTop;
  int32_t Lowest = Bottom;
  for (int32_t I = FirstNo; I <= LastDrawNo; ++I) {
    TMVDrawLineInfo& D = *DrawItems[I];
    D.Top += Down;
    Lowest = std::max(Lowest, D.Top + D.Height);
  }
  return Lowest - Bottom;
}

// --- Right-to-left order ---------------------------------------------------------------------

void TCustomMVFormattedData::ShiftRtlFirstLine(int32_t FirstDrawNo, int32_t LastDrawNo,
                                               const TMVFormatScale& Scale) {
  const TMVDrawLineInfo& First = *DrawItems[FirstDrawNo];
  const TCustomMVItemInfo& Item = *GetItem(First.ItemNo);
  // Only a paragraph's first line carries the first-line indent.
  if (!Item.StartsParagraph() || First.FirstChar > 1)
    return;
  int32_t Shift = ScreenToDeviceX(ParaOfDrawItem(*this, First).FirstIndent(), Scale.Resolution);
  if (auto* Marker = dynamic_cast<const TMVMarkerItemInfo*>(&Item))
    Shift = Marker->GetLeftOverhang();
  for (int32_t I = FirstDrawNo; I <= LastDrawNo; ++I)
    DrawItems[I]->Left -= Shift;
}

void TCustomMVFormattedData::GetTextRunDirections(int32_t DrawNo, TMVBiDiMode& FirstDir,
                                                  TMVBiDiMode& LastDir) {
  const TMVDrawLineInfo& D = *DrawItems[DrawNo];
  const TCustomMVItemInfo& Item = *GetItem(D.ItemNo);
  const TMVBiDiMode ParaMode = GetParaBiDiMode(Item.ParaNo);
  FirstDir = LastDir = ParaMode;
  if (Item.StyleNo < 0 || D.CharCount <= 0)
    return;
  const int32_t StyleNo = GetActualStyleOfItem(Item);
  const TMVBiDiMode StyleMode = GetStyle()->TextStyles().Items(StyleNo)->BiDiMode();
  if (StyleMode != mvbdUnspecified)
    FirstDir = LastDir = StyleMode;
  const std::u16string Chars = DrawItemChars(DrawNo);
  if (Chars.empty())
    return;
  auto Strong = [](char16_t C, TMVBiDiMode& Dir) {
    const mvx::TBidiClass Class = mvx::BidiClassOf(C);
    if (Class == mvx::bcL)
      Dir = mvbdLeftToRight;
    else if (mvx::IsRightToLeftClass(Class))
      Dir = mvbdRightToLeft;
  };
  Strong(Chars.front(), FirstDir);
  Strong(Chars.back(), LastDir);
}

std::u16string TCustomMVFormattedData::DrawItemChars(int32_t DrawNo) const {
  const TMVDrawLineInfo& D = *DrawItems[DrawNo];
  const TCustomMVItemInfo& Item = *GetItem(D.ItemNo);
  if (Item.StyleNo < 0 || D.CharCount <= 0)
    return {};
  const std::string Text = DrawItems.GetDrawItemText(DrawNo, *this);
  if (Item.IsUnicode())
    return mvx::ItemBytesToWide(Text);
  return mvx::ItemBytesToWide(AnsiToRawUnicode(GetStyleCodePage(GetActualStyleOfItem(Item)), Text));
}

namespace {

// A character that sets a direction: the bidi class L, R or AL.
bool IsStrong(char16_t C, bool& RightToLeft) {
  const mvx::TBidiClass Class = mvx::BidiClassOf(C);
  if (Class != mvx::bcL && !mvx::IsRightToLeftClass(Class))
    return false;
  RightToLeft = Class != mvx::bcL;
  return true;
}

bool HasRightToLeft(std::u16string_view Text) {
  return std::any_of(Text.begin(), Text.end(),
                     [](char16_t C) { return mvx::IsRightToLeftClass(mvx::BidiClassOf(C)); });
}

// The bidi embedding level of each run of the line from ICU's algorithm at the paragraph's
// level: the level of its first letter with a direction (a run that mixes directions orders
// itself when drawn; the blanks at its ends do not decide where it goes), else the lowest level
// of its characters; the paragraph's level for a run without characters. Empty when ICU fails.
std::vector<UBiDiLevel> RunLevels(const std::u16string& Line, const std::vector<size_t>& RunStart,
                                  UBiDiLevel ParaLevel) {
  UErrorCode Status = U_ZERO_ERROR;
  UBiDi* Bidi = ubidi_openSized(int32_t(Line.size()), 0, &Status);
  if (U_FAILURE(Status))
    return {};
  ubidi_setPara(Bidi, reinterpret_cast<const UChar*>(Line.data()), int32_t(Line.size()), ParaLevel,
                nullptr, &Status);
  const UBiDiLevel* Levels = U_SUCCESS(Status) ? ubidi_getLevels(Bidi, &Status) : nullptr;
  std::vector<UBiDiLevel> Result;
  if (U_SUCCESS(Status) && Levels)
    for (size_t K = 0; K + 1 < RunStart.size(); ++K) {
      UBiDiLevel Level = ParaLevel;
      if (RunStart[K] < RunStart[K + 1])
        Level = *std::min_element(Levels + RunStart[K], Levels + RunStart[K + 1]);
      bool RightToLeft = false;
      for (size_t I = RunStart[K]; I < RunStart[K + 1]; ++I)
        if (IsStrong(Line[I], RightToLeft)) {
          Level = Levels[I];
          break;
        }
      Result.push_back(Level);
    }
  ubidi_close(Bidi);
  return Result;
}

}  // namespace

bool TCustomMVFormattedData::ParagraphStartsRightToLeft(int32_t DrawNo) const {
  int32_t ItemNo = DrawItems[DrawNo]->ItemNo;
  while (ItemNo > 0 && !GetItem(ItemNo)->StartsParagraph())
    --ItemNo;
  for (; ItemNo < GetItemCount(); ++ItemNo) {
    if (ItemNo > DrawItems[DrawNo]->ItemNo && GetItem(ItemNo)->StartsParagraph())
      break;
    const TCustomMVItemInfo& Item = *GetItem(ItemNo);
    if (Item.StyleNo < 0)
      continue;
    std::u16string Chars;
    const std::string Text = GetItemTextRaw(ItemNo);
    if (Item.IsUnicode())
      Chars = mvx::ItemBytesToWide(Text);
    else
      Chars = mvx::ItemBytesToWide(
          AnsiToRawUnicode(GetStyleCodePage(GetActualStyleOfItem(Item)), Text));
    bool RightToLeft = false;
    for (char16_t C : Chars)
      if (IsStrong(C, RightToLeft))
        return RightToLeft;
  }
  return false;
}

bool TCustomMVFormattedData::ReadsRightToLeftInParagraph(int32_t DrawNo) const {
  return GetItemBiDiMode(DrawItems[DrawNo]->ItemNo) == mvbdUnspecified &&
         ParagraphStartsRightToLeft(DrawNo);
}

bool TCustomMVFormattedData::LineReadsRightToLeft(int32_t DrawNo) const {
  const TMVBiDiMode Mode = GetParaBiDiMode(GetItem(DrawItems[DrawNo]->ItemNo)->ParaNo);
  if (Mode != mvbdUnspecified)
    return Mode == mvbdRightToLeft;
  return ParagraphStartsRightToLeft(DrawNo);
}

bool TCustomMVFormattedData::TextReadsRightToLeft(int32_t DrawNo) const {
  const TMVBiDiMode Mode = GetItemBiDiMode(DrawItems[DrawNo]->ItemNo);
  if (Mode != mvbdUnspecified)
    return Mode == mvbdRightToLeft;
  return ParagraphStartsRightToLeft(DrawNo);
}

// The runs of a line are put into visual order by the bidi algorithm over the line's text at
// the paragraph's level. A paragraph without a reading direction takes it from its first
// letter that has one; when that reads left to right, only its lines that hold right-to-left
// text are reordered.
void TCustomMVFormattedData::ReorderBiDiLine(int32_t LastDrawNo, const TMVFormatScale& Scale) {
  const int32_t FirstNo = LineFirstDrawItem(DrawItems, LastDrawNo);
  const TMVBiDiMode ParaMode = GetParaBiDiMode(GetItem(DrawItems[LastDrawNo]->ItemNo)->ParaNo);
  if (ParaMode == mvbdRightToLeft)
    ShiftRtlFirstLine(FirstNo, LastDrawNo, Scale);
  if (LastDrawNo <= FirstNo)
    return;
  // The line's text: each text run's characters; a tab separates, any other item is an object.
  std::u16string Line;
  std::vector<size_t> RunStart;
  for (int32_t I = FirstNo; I <= LastDrawNo; ++I) {
    RunStart.push_back(Line.size());
    const int32_t StyleNo = GetItem(DrawItems[I]->ItemNo)->StyleNo;
    if (StyleNo >= 0)
      Line += DrawItemChars(I);
    else
      Line += StyleNo == mvsTab ? u'\t' : u'\uFFFC';
  }
  RunStart.push_back(Line.size());
  const bool RightToLeft = LineReadsRightToLeft(FirstNo);
  if (ParaMode == mvbdUnspecified && !RightToLeft && !HasRightToLeft(Line))
    return;
  std::vector<UBiDiLevel> Levels = RunLevels(Line, RunStart, RightToLeft ? 1 : 0);
  if (Levels.empty())
    return;
  std::vector<int32_t> Map(Levels.size());
  ubidi_reorderVisual(Levels.data(), int32_t(Levels.size()), Map.data());
  // Each draw item keeps the gap to its logical predecessor.
  std::vector<int32_t> Gap(size_t(LastDrawNo - FirstNo + 1), 0);
  for (int32_t I = FirstNo + 1; I <= LastDrawNo; ++I)
    Gap[size_t(I - FirstNo)] =
        DrawItems[I]->Left - (DrawItems[I - 1]->Left + DrawItems[I - 1]->Width);
  int32_t X = DrawItems[FirstNo]->Left;
  for (size_t K = 0; K < Map.size(); ++K) {
    const int32_t Logical = Map[K];
    TMVDrawLineInfo& D = *DrawItems[FirstNo + Logical];
    if (K > 0)
      X += Gap[size_t(Logical)];
    D.Left = X;
    X += D.Width;
  }
}

// --- Tabs ------------------------------------------------------------------------------------

void TCustomMVFormattedData::FinishTab(TMVLineState& State) {
  if (State.TabDrawNo < 0)
    return;
  const int32_t TabNo = State.TabDrawNo;
  State.TabDrawNo = -1;
  if (TabNo >= State.InsertAt)
    return;
  TMVDrawLineInfo& Tab = *DrawItems[TabNo];
  const TMVDrawLineInfo& Last = *DrawItems[State.InsertAt - 1];
  // A stop beyond the line counts as its right edge.
  const int32_t Stop = std::min(State.TabPos, State.LineWidth + State.LineStart);
  int32_t Amount = 0;
  if (State.TabAlign == mvtaRight)
    Amount = Stop - (Last.Left + Last.Width);
  else if (State.TabAlign == mvtaCenter)
    Amount = (2 * Stop - (Tab.Left + Tab.Width) - (Last.Left + Last.Width)) / 2;
  if (Amount <= 0)
    return;
  Tab.Width += Amount;
  for (int32_t I = TabNo + 1; I < State.InsertAt; ++I)
    DrawItems[I]->Left += Amount;
  State.PenX += Amount;
}

// --- Changing a width afterwards -------------------------------------------------------------

void TCustomMVFormattedData::SetDrawItemWidth(int32_t DrawNo, int32_t NewWidth) {
  TMVDrawLineInfo& D = *DrawItems[DrawNo];
  const int32_t Delta = NewWidth - D.Width;
  D.Width = NewWidth;
  if (Delta == 0)
    return;
  const int32_t FirstNo = LineFirstDrawItem(DrawItems, DrawNo);
  const int32_t LastNo = LineLastDrawItem(DrawItems, DrawNo);
  switch (ParaOfDrawItem(*this, D).Alignment()) {
  case mvaRight:
    for (int32_t I = FirstNo; I <= DrawNo; ++I)
      DrawItems[I]->Left -= Delta;
    break;
  case mvaJustify: {
    // The gaps give back what the draw item grew by, an equal share each.
    int32_t Gaps = 0;
    for (int32_t I = FirstNo; I <= LastNo; ++I)
      if (IsJustifyGap(*this, *DrawItems[I]))
        ++Gaps;
    int32_t Left = Delta;
    for (int32_t I = FirstNo; I <= LastNo && Gaps > 0 && Left > 0; ++I) {
      TMVDrawLineInfo& G = *DrawItems[I];
      if (!IsJustifyGap(*this, G))
        continue;
      const int32_t Take = std::min(std::max(Left / Gaps, 1), G.JustifyExtra);
      G.JustifyExtra -= Take;
      G.Width -= Take;
      Left -= Take;
      --Gaps;
    }
    CloseUp(DrawItems, FirstNo + 1, LastNo);
    break;
  }
  case mvaLeft:
  case mvaCenter:
    for (int32_t I = DrawNo + 1; I <= LastNo; ++I)
      DrawItems[I]->Left += Delta;
    break;
  }
}
