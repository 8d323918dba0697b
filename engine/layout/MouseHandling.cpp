// What a formatted document does with its control's mouse: a press starts a selection by
// characters, words, lines or paragraphs (or asks for a drag of the selection), moves grow it
// and hover hyperlinks, a release ends it and follows the hyperlink pressed; double clicks
// select words. Also the events fired through the absolute root, hyperlink lookups, mouse
// capture by an item, the checkpoints that scroll into view, dragging the selection and the
// caret shown where a drag would drop.
#include <algorithm>

#include "engine/layout/FormattedData.h"
#include "engine/layout/DropSource.h"
#include "engine/model/ItemInfo.h"
#include "engine/model/MVStyle.h"
#include "engine/model/MarrowViewError.h"
#include "engine/model/TextPrimitives.h"
#include "platform/graphics/Canvas.h"

namespace {

constexpr const char* SMVNotFormatted = "Marrowlet must be formatted for this operation";

// Client point (X, Y) on a hyperlink rectangle shifted by the scroll positions, edges included.
bool JumpHolds(const TMVJumpInfo& Jump, int32_t X, int32_t Y, int32_t HS, int32_t VS) {
  // The subtraction is done in 64 bits so that extreme scroll positions cannot overflow. With
  // Jump.Left 100, Width 50 and HS 30 the rectangle holds X from 70 to 120. Two rectangles that
  // touch both hold the shared edge, and the callers here take the first match in Jumps.
  const int64_t Left = int64_t(Jump.Left) - HS;
  const int64_t Top = int64_t(Jump.Top) - VS;
  return X >= Left && X <= Left + Jump.Width && Y >= Top && Y <= Top + Jump.Height;
}

// Answers nullptr both for a null Data and for data that is not a formatted document, so callers
// must test the result.
TCustomMVFormattedData* AsFormatted(TCustomMVData* Data) { return dynamic_cast<TCustomMVFormattedData*>(Data); }

}  // namespace

// --- Events of the absolute root --------------------------------------------------------------

namespace {
// The item holding the mouse gets the release wherever it happens, relative to its own corner
// (X, Y in document coordinates); its index is answered.
int32_t MouseUpToCapturedItem(TCustomMVFormattedData& Data, int32_t Button, TMVShiftState Shift, int32_t X,
                              int32_t Y) {
  // The caller must have checked that an item holds the mouse, as Item is used without a test. The
  // item may give up the capture inside its MouseUp, which is why MouseUp of the document looks at
  // CapturedItem again afterwards.
  TCustomMVItemInfo* Item = Data.InteractionOrNone().CapturedItem;
  const int32_t ItemNo = Data.GetItemNo(Item);
  int32_t Left = 0, Top = 0;
  Data.GetItemCoords(ItemNo, Left, Top);
  Item->MouseUp(Button, Shift, X - Left, Y - Top, &Data, ItemNo);
  return ItemNo;
}

// Handlers are kept in the outermost document, so events of nested documents are looked up there.
// When that root is not a formatted document, Data stands in for it and the reference is still
// valid.
TCustomMVFormattedData& EventRoot(TCustomMVFormattedData& Data) {
  TCustomMVFormattedData* Root = AsFormatted(Data.GetAbsoluteRootData());
  return Root != nullptr ? *Root : Data;
}
}  // namespace

// Id goes to the handler unchanged, so the caller must already have added the root's FirstJumpNo,
// as MouseUp does.
void TCustomMVFormattedData::DoJump(int32_t Id) {
  TCustomMVFormattedData& Root = EventRoot(*this);
  if (Root.Interaction().OnJump)
    Root.Interaction().OnJump(Root, Id);
}

void TCustomMVFormattedData::DoSelect() {
  TCustomMVFormattedData& Root = EventRoot(*this);
  if (Root.Interaction().OnSelect)
    Root.Interaction().OnSelect(Root);
}

// The handler's sender is the root, but ItemNo counts in the document that was pressed and X, Y
// are passed on unshifted. ItemNo is -1 when the press hit no item.
void TCustomMVFormattedData::DoMVMouseDown(int32_t Button, TMVShiftState Shift, int32_t ItemNo, int32_t X, int32_t Y) {
  TCustomMVFormattedData& Root = EventRoot(*this);
  if (Root.Interaction().OnMVMouseDown)
    Root.Interaction().OnMVMouseDown(Root, Button, Shift, ItemNo, X, Y);
}

void TCustomMVFormattedData::DoMVMouseUp(int32_t Button, TMVShiftState Shift, int32_t ItemNo, int32_t X, int32_t Y) {
  TCustomMVFormattedData& Root = EventRoot(*this);
  if (Root.Interaction().OnMVMouseUp)
    Root.Interaction().OnMVMouseUp(Root, Button, Shift, ItemNo, X, Y);
}

void TCustomMVFormattedData::DoMVDblClick(const std::string& Word, int32_t StyleNo) {
  TCustomMVFormattedData& Root = EventRoot(*this);
  if (Root.Interaction().OnMVDblClick)
    Root.Interaction().OnMVDblClick(Root, Word, StyleNo);
}

// A null Checkpoint is a valid report: CheckCheckpointsVisibility sends it when the checkpoint
// reported last no longer applies.
void TCustomMVFormattedData::DoCheckpointVisible(TMVCPInfo* Checkpoint) {
  TCustomMVFormattedData& Root = EventRoot(*this);
  if (Root.Interaction().OnCheckpointVisible)
    Root.Interaction().OnCheckpointVisible(Root, Checkpoint);
}

// --- Mouse ------------------------------------------------------------------------------------

void TCustomMVFormattedData::MouseDown(int32_t Button, TMVShiftState Shift, int32_t X, int32_t Y) {
  // The press goes first to the item under the mouse, then to the event handler, then to the
  // hyperlinks, and only then to the selection. Each stage can end the press: an item that
  // captures the mouse or an open inplace editor keeps the selection code from running.
  TCustomMVFormattedData& Root = EventRoot(*this);
  const int32_t HS = GetHScrollPos();
  const int32_t VS = GetVScrollPos();
  const bool Double = (Shift & ssDouble) != 0;

  DoCaretMoved();
  // The hover item is brought up to date at the press point first, because the focus, item and
  // capture steps below all read HoverDrawNo.
  UpdateHoverDrawItem(X, Y, HS, VS);
  Interaction().PressedDrawNo = InteractionOrNone().HoverDrawNo;

  // Focus and nested editors.
  int32_t ItemNo = -1;
  if (InteractionOrNone().HoverDrawNo < 0) {
    DestroyInplaceEditor();
    if (!Double)
      SetControlFocus();
  } else {
    const TMVDrawLineInfo& D = *DrawItems[InteractionOrNone().HoverDrawNo];
    ItemNo = D.ItemNo;
    TCustomMVItemInfo* Item = GetItem(ItemNo);
    // Pressing the chosen item, or the one that holds the selection, must not unassign it before
    // it has seen the press. Any other item takes that role away first.
    if (Item != InteractionOrNone().ChosenItem && Item != GetSelectionItem()) {
      UnassignChosenMVData(nullptr);
      if (!Double)
        SetControlFocus();
    }
    // An inplace editor outlives the press only when the pressed item owns it.
    if (void* Editor = GetInplaceEditor(); Editor != nullptr && !Item->OwnsInplaceEditor(Editor)) {
      DestroyInplaceEditor();
      if (!Double)
        SetControlFocus();
    }
    // Client coordinates become document ones by adding the scroll position, then item ones by
    // subtracting the corner: X 50 with HS 200 and D.Left 220 gives 30.
    Item->MouseDown(Button, Shift, X + HS - D.Left, Y + VS - D.Top, this, ItemNo);
  }

  // Asked again after the item has handled the press, so that an editor opened or closed by it is
  // taken into account.
  const bool HasInplaceEditor = GetInplaceEditor() != nullptr;
  if (!HasInplaceEditor)
    DoMVMouseDown(Button, Shift, ItemNo, X, Y);
  if (!HasInplaceEditor && Button == mbLeft) {
    // Keeps the hyperlink's own Id, without FirstJumpNo, for MouseUp to compare. It is reset
    // first, so a press beside all hyperlinks leaves nothing to follow.
    Interaction().PressedJumpId = -1;
    for (int32_t I = 0; I < Jumps.Count(); ++I)
      if (JumpHolds(*Jumps[I], X, Y, HS, VS)) {
        Interaction().PressedJumpId = Jumps[I]->Id;
        break;
      }
  }

  if (InteractionOrNone().CapturedItem != nullptr || HasInplaceEditor) {
    if (InteractionOrNone().HoverDrawNo >= 0) {
      // Both ends are set to the same position in the pressed item, which leaves an empty
      // selection there while the item or editor works with the mouse.
      SelStartDrawNo = SelEndDrawNo = InteractionOrNone().HoverDrawNo;
      SelStartOffs = SelEndOffs = 1;
      DoSelectionChanged(true);
    }
    return;
  }
  // After a double click has selected a word, the flag keeps a further press from replacing that
  // selection; MouseUp clears it. A requested drag likewise needs the selection left as it is.
  if (Button != mbLeft || (State() & mvstWordDblClicked) != 0 || (Root.State() & mvstDragRequested) != 0)
    return;

  const TMVOptions Options = GetOptions();
  // In single click mode the press itself fires the double click event. DblClick returns early in
  // this mode unless it has a word to select.
  if (Options.Contains(mvoSingleClick) && Root.Interaction().OnMVDblClick) {
    std::string Word;
    int32_t StyleNo = 0, WordItemNo = -1, Offs = 0;
    TCustomMVFormattedData* Data = nullptr;
    if (GetWordAt(Word, X, Y, StyleNo, WordItemNo, Offs, Data))
      DoMVDblClick(Word, StyleNo);
  }
  if (!Options.Contains(mvoAllowSelection) || (Shift & ssLeft) == 0)
    return;

  SetState(State() & ~mvstLineSelecting);
  UnassignChosenMVData(nullptr);
  int32_t AnchorNo = -1, AnchorOffs = 0;
  // The anchor has to be read before SelStartDrawNo and SelStartOffs are overwritten below,
  // otherwise Shift would have nothing to extend from.
  GetSelStartDrawPos(AnchorNo, AnchorOffs);
  int32_t D = -1, O = -1;
  FindDrawItemAtPos(X + HS, Y + VS, D, O, false);

  // A press inside the selection may start dragging it instead (message 1040, posted).
  if (D >= 0 && IsDrawPosInSelection(D, O, true)) {
    int32_t ExactNo = -1, ExactOffs = -1;
    FindDrawItemAtPos(X + HS, Y + VS, ExactNo, ExactOffs, true);
    // The second lookup must also land in the selection. Shift means extending and the left margin
    // means selecting lines, so neither starts a drag, and mvstDragNothingDropped is set while
    // StartDragging is running. The selection stays untouched here; if nothing gets dropped,
    // StartDragging turns it into a caret.
    if (ExactNo >= 0 && (Shift & ssShift) == 0 && X + HS >= GetLeftMargin() &&
        (Root.State() & mvstDragNothingDropped) == 0 && IsDrawPosInSelection(ExactNo, ExactOffs, true) &&
        CanStartDrag()) {
      Root.SetState(Root.State() | mvstDragRequested);
      Root.PostStartDragging();
      return;
    }
  }

  SelEndDrawNo = D;
  SelEndOffs = O;
  // With the anchor at item 4, offset 2, a Shift press at item 7, offset 5 selects from the one to
  // the other. Without Shift both ends become item 7, offset 5, an empty selection for the moves
  // to grow.
  if ((Shift & ssShift) == 0 || AnchorNo < 0) {
    SelStartDrawNo = D;
    SelStartOffs = O;
  } else {
    // Shift extends from the anchor read above (an editor's caret when nothing was selected).
    SelStartDrawNo = AnchorNo;
    SelStartOffs = AnchorOffs;
  }
  // A negative draw item means that the lookup found no position, so later moves must not extend
  // anything.
  if (D < 0) {
    SetState(State() & ~mvstSelecting);
  } else {
    SetState(State() | mvstSelecting);
    Interaction().SelectingInfo.reset();
    const TMVStyle* Style = GetStyle();
    // Selecting by lines needs a line cursor in the style, a press left of the text and a document
    // that is not right to left. It is tested before the style's selection mode and therefore wins
    // over words and paragraphs, leaving SelectingInfo empty.
    if (Style != nullptr && Style->LineSelectCursor() != -1 && GetBiDiMode() != mvbdRightToLeft &&
        X + HS < GetLeftMargin() && (Shift & ssShift) == 0) {
      SetState(State() | mvstLineSelecting);
      ExpandSelectionToLines(true);
    } else if (Style != nullptr && Style->SelectionMode() != mvsmChar) {
      // SelectingInfo exists only while selecting by words or paragraphs; for characters it stays
      // null. It remembers the anchor apart from the selection's ends.
      Interaction().SelectingInfo = std::make_unique<TMVSelectingInfo>();
      TMVSelectingInfo& Info = *InteractionOrNone().SelectingInfo;
      Info.AnchorDrawNo = SelStartDrawNo;
      Info.AnchorOffs = SelStartOffs;
      Info.FocusOffs = SelStartOffs;
      if (Style->SelectionMode() == mvsmParagraph) {
        Info.InitFocus(3);
        if ((Shift & ssShift) != 0)
          ExtendMouseSelection(X + HS, Y + VS);
      } else if (IsInWord(SelStartDrawNo, SelStartOffs)) {
        // The word's bounds are stored before InitFocus is called, and only when the anchor lies
        // in a word. An anchor outside a word starts with a different focus value.
        GetWordBounds(SelStartDrawNo, SelStartOffs, Info.AnchorWordStart, Info.AnchorWordEnd);
        Info.InitFocus(0);
      } else {
        Info.InitFocus(2);
      }
    }
  }
  DoSelectionChanged(true);
  Invalidate();
}

int32_t TCustomMVFormattedData::MouseMove(TMVShiftState Shift, int32_t X, int32_t Y) {
  const TMVStyle* Style = GetStyle();
  if (Style == nullptr)
    return 0;
  // The button is no longer down although a selection was in progress, so its release never
  // reached MouseUp. Ending the selection here stops it from following a mouse with no button
  // pressed.
  if ((State() & mvstSelecting) != 0 && (Shift & ssLeft) == 0) {
    SetState(State() & ~(mvstSelecting | mvstLineSelecting));
    Interaction().SelectingInfo.reset();
  }
  // The overlay is removed before anything below can repaint. It is erased by drawing it a second
  // time, so a repaint in between would leave marks. Each later return goes through MoveXor, which
  // draws it again at the new point.
  ClearXorDrawing();
  const int32_t HS = GetHScrollPos();
  const int32_t VS = GetVScrollPos();
  const TMVOptions Options = GetOptions();

  auto MoveXor = [this, X, Y] { return MoveXorDrawing(X, Y); };

  // An item holding the mouse gets the moves wherever they happen, measured from its own corner,
  // and neither selection nor hover is updated.
  if (InteractionOrNone().CapturedItem != nullptr) {
    int32_t Left = 0, Top = 0;
    GetItemCoords(GetItemNo(InteractionOrNone().CapturedItem), Left, Top);
    InteractionOrNone().CapturedItem->MouseMove(Shift, X + HS - Left, Y + VS - Top,
                                                GetItemNo(InteractionOrNone().CapturedItem), this);
    return MoveXor();
  }

  const bool Selecting = (State() & mvstSelecting) != 0;
  if (Selecting) {
    int32_t PX = X, PY = Y;
    // A mouse outside the window selects up to the nearest edge: with a width of 300, X -20
    // becomes 0 and X 350 becomes 300. The inner max keeps the upper bound from falling below the
    // lower one, which std::clamp requires.
    if ((GetControlFlags() & mvflMouseXYAlwaysValid) == 0) {
      PX = std::clamp(PX, 0, std::max(GetWidth(), 0));
      PY = std::clamp(PY, 0, std::max(GetHeight(), 0));
    }
    const bool ByLines = (State() & mvstLineSelecting) != 0;
    bool Changed = false;
    if (ByLines) {
      Changed = ExtendLineSelection(PX + HS, PY + VS);
      ExpandSelectionToLines(false);
    } else {
      Changed = ExtendMouseSelection(PX + HS, PY + VS);
    }
    if (Changed) {
      DoSelectionChanged(!ByLines);
      Refresh();
    }
  }

  // Returning here lets the margin win over hyperlinks and items. The test uses the state from
  // before the extension above, so the cursor does not change while a selection is being dragged.
  if (Style->LineSelectCursor() != -1 && !Selecting && GetBiDiMode() != mvbdRightToLeft &&
      X + HS < GetLeftMargin() && Options.Contains(mvoAllowSelection)) {
    SetCursor(Style->LineSelectCursor());
    return MoveXor();
  }

  if ((GetControlFlags() & mvflBuildJumps) != 0) {
    const TMVJumpInfo* Hovered = nullptr;
    for (int32_t I = 0; I < Jumps.Count() && Hovered == nullptr; ++I)
      if (JumpHolds(*Jumps[I], X, Y, HS, VS))
        Hovered = Jumps[I];
    if (Hovered != nullptr) {
      TCustomMVFormattedData* Data = Hovered->MVData != nullptr ? Hovered->MVData : this;
      SetCursor(Hovered->Cursor);
      // Both the document and the Id must match for the hover to count as unchanged, as the
      // hyperlink may belong to a nested document. The event and the repaints thus happen on a
      // change of hyperlink, not on each move.
      if (InteractionOrNone().HoverMVData != Data ||
          Data->InteractionOrNone().HoverJumpId != Hovered->Id) {
        if (InteractionOrNone().HoverMVData != nullptr) {
          // The hover state is cleared before the repaint so that the hyperlink left behind is
          // drawn in its normal look.
          InteractionOrNone().HoverMVData->SetState(InteractionOrNone().HoverMVData->State() &
                                                    ~mvstHover);
          InteractionOrNone().HoverMVData->RepaintJump(
              InteractionOrNone().HoverMVData->InteractionOrNone().HoverJumpId);
        }
        Data->Interaction().HoverJumpId = Hovered->Id;
        Interaction().HoverMVData = Data;
        DoMVMouseMove(Hovered->Id + EventRoot(*this).FirstJumpNo);
        // DrawItemNo is an index into the document that holds the hyperlink, which may not be this
        // one, so it is checked and used against Data.
        if (Hovered->DrawItemNo >= 0 && Hovered->DrawItemNo < Data->DrawItems.Count()) {
          const TMVDrawLineInfo& D = *Data->DrawItems[Hovered->DrawItemNo];
          TCustomMVItemInfo* Item = Data->GetItem(D.ItemNo);
          Item->MouseMove(Shift, X + HS - Hovered->Left, Y + VS - Hovered->Top, D.ItemNo, Data);
          // Only items whose look depends on hovering set the state and pay for a repaint.
          if (Item->GetBoolPropertyWithStyle(mvsqHoverChanges, Data->GetMVStyle())) {
            Data->SetState(Data->State() | mvstHover);
            Data->RepaintJump(Hovered->Id);
          }
        }
      }
      return MoveXor();
    }
    if (InteractionOrNone().HoverMVData != nullptr) {
      // The pressed hyperlink stays pressed: coming back over it before the release follows it.
      InteractionOrNone().HoverMVData->SetState(InteractionOrNone().HoverMVData->State() &
                                                ~mvstHover);
      InteractionOrNone().HoverMVData->RepaintJump(
          InteractionOrNone().HoverMVData->InteractionOrNone().HoverJumpId);
      // The Id is cleared after the repaint, which still needs it, and the handler is then told -1
      // for no hyperlink.
      InteractionOrNone().HoverMVData->Interaction().HoverJumpId = -1;
      Interaction().HoverMVData = nullptr;
      DoMVMouseMove(-1);
    }
  }

  UpdateHoverDrawItem(X, Y, HS, VS);
  bool Taken = false;
  if (InteractionOrNone().HoverDrawNo < 0) {
    if (Options.Contains(mvoShowItemHints))
      ShowItemHint(*this, -1, std::string());
  } else {
    const TMVDrawLineInfo& D = *DrawItems[InteractionOrNone().HoverDrawNo];
    TCustomMVItemInfo* Item = GetItem(D.ItemNo);
    if (Options.Contains(mvoShowItemHints))
      ShowItemHint(*this, D.ItemNo, Item->Hint);
    // An item that answers true has dealt with the cursor itself. Otherwise a selection that could
    // be dragged shows the arrow, and everything else gets the normal cursor.
    Taken = Item->MouseMove(Shift, X + HS - D.Left, Y + VS - D.Top, D.ItemNo, this);
    if (!Taken && (Shift & ssShift) == 0 && CanStartDrag()) {
      int32_t ExactNo = -1, ExactOffs = -1;
      FindDrawItemAtPos(X + HS, Y + VS, ExactNo, ExactOffs, true);
      if (ExactNo >= 0 && IsDrawPosInSelection(ExactNo, ExactOffs, true)) {
        SetCursor(crArrow);
        Taken = true;
      }
    }
  }
  if (!Taken)
    SetCursor(GetNormalCursor());
  return MoveXor();
}

void TCustomMVFormattedData::MouseUp(int32_t Button, TMVShiftState Shift, int32_t X, int32_t Y) {
  TCustomMVFormattedData& Root = EventRoot(*this);
  // Read before the release can alter the selection. Below it tells a plain click from the end of
  // a selection, and only a plain click focuses an item or follows a hyperlink.
  const bool HadSelection = SelectionExists(true, true);
  const int32_t HS = GetHScrollPos();
  const int32_t VS = GetVScrollPos();

  if (InteractionOrNone().CapturedItem == nullptr) {
    SetState(State() & ~mvstWordDblClicked);
    if ((State() & mvstSelecting) != 0 && Button == mbLeft) {
      int32_t PX = X, PY = Y;
      if ((GetControlFlags() & mvflMouseXYAlwaysValid) == 0) {
        PX = std::clamp(PX, 0, std::max(GetWidth(), 0));
        PY = std::clamp(PY, 0, std::max(GetHeight(), 0));
      }
      // The release may come at a point no move has reported, so the selection is extended once
      // more before the selecting states are cleared.
      if ((State() & mvstLineSelecting) != 0)
        ExtendLineSelection(PX + HS, PY + VS);
      else
        ExtendMouseSelection(PX + HS, PY + VS);
      SetState(State() & ~(mvstSelecting | mvstLineSelecting));
      Interaction().SelectingInfo.reset();
      UpdateHoverDrawItem(X, Y, HS, VS);
      AfterMouseSelection();
      DoSelectionChanged(true);
      if (SelectionExists(false, false))
        ActivateInParent();
      Invalidate();
      DoSelect();
    }
    if (GetOptions().Contains(mvoRClickDeselects) && Button == mbRight) {
      int32_t D = -1, O = -1;
      FindDrawItemAtPos(X + HS, Y + VS, D, O, false);
      int32_t StartNo, EndNo, StartOffs, EndOffs;
      GetDrawSelectionBounds(StartNo, EndNo, StartOffs, EndOffs, true);
      // Positions on the bounds count as inside. For a selection from item 3, offset 4 to item 5,
      // offset 2, a click at item 4, offset 9 keeps it, while one at item 5, offset 3 puts an
      // empty selection there.
      const bool Before = D < StartNo || (D == StartNo && O < StartOffs);
      const bool After = D > EndNo || (D == EndNo && O > EndOffs);
      if (D >= 0 && (Before || After)) {
        SelStartDrawNo = SelEndDrawNo = D;
        SelStartOffs = SelEndOffs = O;
        DoSelectionChanged(true);
        Refresh();
        DoSelect();
      }
    }
  }

  UpdateHoverDrawItem(X, Y, HS, VS);
  int32_t ItemNo = -1;
  if (InteractionOrNone().CapturedItem != nullptr) {
    ItemNo = MouseUpToCapturedItem(*this, Button, Shift, X + HS, Y + VS);
  } else if (InteractionOrNone().HoverDrawNo >= 0) {
    const TMVDrawLineInfo& D = *DrawItems[InteractionOrNone().HoverDrawNo];
    ItemNo = D.ItemNo;
    GetItem(ItemNo)->MouseUp(Button, Shift, X + HS - D.Left, Y + VS - D.Top, this, ItemNo);
  }
  // The item kept the capture through its own MouseUp, so this release is its affair alone: no
  // focus change, event or hyperlink follows.
  if (InteractionOrNone().CapturedItem != nullptr)
    return;

  TCustomMVFormattedData* Own = AsFormatted(GetRootData());
  if (!HadSelection && (Button == mbLeft || Button == mbRight) && ItemNo >= 0 &&
      GetItem(ItemNo)->GetBoolPropertyWithStyle(mvsqFocusable, GetMVStyle()) && Own != nullptr &&
      Own->ClickFocusesItems()) {
    SetFocusedItemNo(ItemNo);
    GetItem(ItemNo)->FocusedByClick();
  }
  DoMVMouseUp(Button, Shift, ItemNo, X, Y);
  if (Button == mbRight && Root.Interaction().OnMVRightClick) {
    std::string Word;
    int32_t StyleNo = 0, WordItemNo = -1, Offs = 0;
    TCustomMVFormattedData* Data = nullptr;
    // Unlike the mouse up event, which gets client coordinates, this one gets screen coordinates.
    // It is not fired when no word is found at the point.
    if (GetWordAt(Word, X, Y, StyleNo, WordItemNo, Offs, Data)) {
      int32_t ScreenX = X, ScreenY = Y;
      ClientToScreen(ScreenX, ScreenY);
      Root.Interaction().OnMVRightClick(Root, Word, StyleNo, ScreenX, ScreenY);
    }
  }
  // A hyperlink fires when the button goes down and up over it with nothing selected before.
  if (Button == mbLeft && InteractionOrNone().PressedJumpId != -1 && Root.Interaction().OnJump &&
      !HadSelection) {
    for (int32_t I = 0; I < Jumps.Count(); ++I) {
      const TMVJumpInfo& Jump = *Jumps[I];
      // All rectangles are tried, so when several share one Id, a press on one and a release on
      // another still follow the hyperlink.
      if (Jump.Id == InteractionOrNone().PressedJumpId && JumpHolds(Jump, X, Y, HS, VS)) {
        // The pressed Id is cleared before the handler runs and the method returns right after it,
        // so changes the handler makes to the document or its Jumps do not disturb this loop.
        Interaction().PressedJumpId = -1;
        DoJump(Jump.Id + Root.FirstJumpNo);
        return;
      }
    }
    Interaction().PressedJumpId = -1;
    Interaction().PressedDrawNo = -1;
  }
}

void TCustomMVFormattedData::DblClick(int32_t X, int32_t Y) {
  TCustomMVFormattedData& Root = EventRoot(*this);
  const TMVOptions Options = GetOptions();
  const bool SelectsWord = Options.Contains(mvoDblClickSelectsWord);
  // Without word selection the only work left is the event, and that is skipped when nobody
  // listens or when single click mode has already fired it on the press.
  if (!SelectsWord && (Options.Contains(mvoSingleClick) || !Root.Interaction().OnMVDblClick))
    return;
  std::string Word;
  int32_t StyleNo = 0, ItemNo = -1, Offs = 0;
  TCustomMVFormattedData* Data = nullptr;
  if (!GetWordAt(Word, X, Y, StyleNo, ItemNo, Offs, Data) || Data == nullptr)
    return;
  if (SelectsWord && Options.Contains(mvoAllowSelection) && ItemNo >= 0) {
    // Items with a negative style number are not text and are selected whole, from 0 to 1. In
    // text, a word of 4 characters found at Offs 5 is selected from 5 to 9, its length being
    // measured under the item's options.
    if (Data->GetItemStyleNo(ItemNo) < 0)
      Data->SetSelectionBounds(ItemNo, ItemNo, 0, 1);
    else
      Data->SetSelectionBounds(ItemNo, ItemNo, Offs,
                               Offs + ItemTextLength(Word, Data->GetItemOptions(ItemNo)));
    // The caret of an editor goes to the word's end, as after selecting it with the mouse.
    Data->DoSelectionChanged(true);
    Data->ActivateInParent();
    // Selecting must end here, or the next move with the button down would stretch the word. The
    // other state makes MouseDown leave the word alone until MouseUp.
    Data->SetState((Data->State() | mvstWordDblClicked) & ~mvstSelecting);
    Invalidate();
    SetState(State() & ~mvstSelecting);
    DoMVDblClick(Word, StyleNo);
    SetState(State() | mvstWordDblClicked);
    return;
  }
  DoMVDblClick(Word, StyleNo);
}

// --- Hyperlinks -------------------------------------------------------------------------------

void TCustomMVFormattedData::GetJumpLocation(int32_t Id, TCustomMVFormattedData*& Data, int32_t& ItemNo) {
  // A null Data and an ItemNo of -1 mean not found. Id is the number events carry, with the root's
  // FirstJumpNo included. The nested document holding the selection is asked first, and the
  // entries of this one follow.
  Data = nullptr;
  ItemNo = -1;
  if (TCustomMVFormattedData* Sub = GetSelectionSubData(); Sub != nullptr && Sub != this) {
    Sub->GetJumpLocation(Id, Data, ItemNo);
    if (ItemNo >= 0)
      return;
  }
  const int32_t First = EventRoot(*this).FirstJumpNo;
  for (int32_t I = 0; I < Jumps.Count(); ++I) {
    const TMVJumpInfo& Jump = *Jumps[I];
    if (Jump.Id + First != Id)
      continue;
    TCustomMVFormattedData* Holder = Jump.MVData != nullptr ? Jump.MVData : this;
    // An entry whose draw item is out of range is passed over, and the search goes on with the
    // remaining ones.
    if (Jump.DrawItemNo < 0 || Jump.DrawItemNo >= Holder->DrawItems.Count())
      continue;
    Data = Holder;
    ItemNo = Holder->DrawItems[Jump.DrawItemNo]->ItemNo;
    return;
  }
}

int32_t TCustomMVFormattedData::GetJumpItemNo(int32_t Id) {
  TCustomMVFormattedData* Data = nullptr;
  int32_t ItemNo = -1;
  GetJumpLocation(Id, Data, ItemNo);
  // The index counts in the document that holds the hyperlink, which may be a nested one. Callers
  // that need to know which document must use GetJumpLocation.
  return ItemNo;
}

// --- Checkpoints ------------------------------------------------------------------------------

int32_t TCustomMVFormattedData::GetCheckpointY(const TMVCPInfo* Checkpoint) {
  if (Checkpoint == nullptr)
    throw EMarrowViewError(mvx::SMVParameterNil);
  // A checkpoint without an item stands at the end of the document, so its position is the
  // document's height.
  if (Checkpoint->ItemInfo == nullptr)
    return DocumentHeight;
  const int32_t DrawNo = FirstDrawItemOf(*Checkpoint->ItemInfo);
  // The draw item must lead back to the same item; an index that is merely in range could be left
  // from an earlier layout.
  if (DrawNo < 0 || DrawNo >= DrawItems.Count() || GetItem(DrawItems[DrawNo]->ItemNo) != Checkpoint->ItemInfo)
    throw EMarrowViewError(SMVNotFormatted);
  return DrawItems[DrawNo]->Top;
}

// Walks the checkpoints in order until the first raising one at or below the top of the view,
// relying on them running downwards. For a view from 1000 to 1600 and checkpoints at 200, 900 and
// 2000, section mode reports 900, the section being read, while the other mode reports that none
// is visible. A checkpoint at 1200 would be reported in both.
void TCustomMVFormattedData::CheckCheckpointsVisibility() {
  TCustomMVFormattedData& Root = EventRoot(*this);
  if (!Root.Interaction().OnCheckpointVisible || Root.InteractionOrNone().CPEventKind == cpeNone)
    return;
  const int32_t Top = GetVScrollPos();
  const int32_t Bottom = Top + GetHeight();
  auto Report = [this](TMVCPInfo* Checkpoint) {
    if (Checkpoint == InteractionOrNone().LastVisibleCheckpoint)
      return;
    // Stored before the event fires, so a handler that scrolls and comes back here does not get
    // the same checkpoint again.
    Interaction().LastVisibleCheckpoint = Checkpoint;
    DoCheckpointVisible(Checkpoint);
  };
  auto ClearReport = [this] {
    if (InteractionOrNone().LastVisibleCheckpoint == nullptr)
      return;
    Interaction().LastVisibleCheckpoint = nullptr;
    DoCheckpointVisible(nullptr);
  };
  // The y of a checkpoint's item; false when the item has not been formatted.
  auto TopOf = [this](const TMVCPInfo& Checkpoint, int32_t& Y) {
    const TCustomMVItemInfo* Item = Checkpoint.ItemInfo;
    const int32_t DrawNo = Item != nullptr ? FirstDrawItemOf(*Item) : -1;
    if (DrawNo < 0 || DrawNo >= DrawItems.Count() || GetItem(DrawItems[DrawNo]->ItemNo) != Item)
      return false;
    Y = DrawItems[DrawNo]->Top;
    return true;
  };
  TMVCPInfo* EndCheckpoint = PendingCheckpoint();
  const bool EndVisible =
      EndCheckpoint != nullptr && EndCheckpoint->RaiseEvent && DocumentHeight < Bottom;

  TMVCPInfo* Above = nullptr;  // the last raising checkpoint above the view
  for (TMVCPInfo* Checkpoint = FirstCheckpoint(); Checkpoint != nullptr; Checkpoint = Checkpoint->Next) {
    if (!Checkpoint->RaiseEvent)
      continue;
    int32_t Y = 0;
    // Without a position the order cannot be judged, so the last report is left standing.
    if (!TopOf(*Checkpoint, Y))
      return;
    if (Y < Top) {
      Above = Checkpoint;
      continue;
    }
    const bool Inside = Y < Bottom;
    if (Root.InteractionOrNone().CPEventKind == cpeAsSectionStart) {
      if (Inside)
        Report(Checkpoint);
      else if (Above != nullptr)
        Report(Above);
    } else if (Inside) {
      Report(Checkpoint);
    } else {
      ClearReport();
    }
    return;
  }
  // Reached only when no raising checkpoint lies at or below the top of the view. The one at the
  // document's end then comes first if that end is in view.
  if (EndVisible)
    Report(EndCheckpoint);
  else if (Root.InteractionOrNone().CPEventKind == cpeAsSectionStart && Above != nullptr)
    Report(Above);
  else if (Root.InteractionOrNone().CPEventKind == cpeWhenVisible)
    ClearReport();
}

// --- Mouse capture ----------------------------------------------------------------------------

void TCustomMVFormattedData::SetMouseCapture(TCustomMVItemInfo* Item, int32_t& Left, int32_t& Top) {
  Interaction().CapturedItem = Item;
  Left = 0;
  Top = 0;
  const int32_t ItemNo = GetItemNo(Item);
  // HoverDrawNo must point to a part of the capturing item. If the mouse was over another item,
  // the first draw item of this one is taken instead. Left and Top answer that part's corner and
  // stay 0 when there is none.
  if (InteractionOrNone().HoverDrawNo < 0 || InteractionOrNone().HoverDrawNo >= DrawItems.Count() ||
      DrawItems[InteractionOrNone().HoverDrawNo]->ItemNo != ItemNo)
    GetItemFirstDrawItem(ItemNo, Interaction().HoverDrawNo);
  if (InteractionOrNone().HoverDrawNo >= 0 && InteractionOrNone().HoverDrawNo < DrawItems.Count()) {
    Left = DrawItems[InteractionOrNone().HoverDrawNo]->Left;
    Top = DrawItems[InteractionOrNone().HoverDrawNo]->Top;
  }
}

void TCustomMVFormattedData::ReleaseMouseCapture(TCustomMVItemInfo* Item) {
  // Only the item that holds the mouse can release it; a late call from another item changes
  // nothing.
  if (InteractionOrNone().CapturedItem == Item)
    Interaction().CapturedItem = nullptr;
}

void TCustomMVFormattedData::FreeItem(std::unique_ptr<TCustomMVItemInfo> Item, bool Clearing) {
  // The capture is dropped before the item is handed on to be freed, otherwise the next MouseMove
  // would call a destroyed item.
  if (Item != nullptr && Item.get() == InteractionOrNone().CapturedItem)
    Interaction().CapturedItem = nullptr;
  TCustomMVData::FreeItem(std::move(Item), Clearing);
}

// --- The XOR overlay -------------------------------------------------------------------------

void TCustomMVFormattedData::ToggleXorDrawing() {
  if (InteractionOrNone().XorDrawingCallback == nullptr ||
      InteractionOrNone().XorDrawingOwner == nullptr)
    return;
  // Drawing twice at the same point restores what was there, so the stored point must not change
  // while the overlay is shown.
  InteractionOrNone().XorDrawingCallback(*InteractionOrNone().XorDrawingOwner, *this, 0,
                                         InteractionOrNone().XorDrawingX,
                                         InteractionOrNone().XorDrawingY);
  Interaction().XorDrawingShown = InteractionOrNone().XorDrawingShown != 0 ? 0 : 1;
}

void TCustomMVFormattedData::AssignXorDrawing(TMVXorDrawingProc Callback, TCustomMVItemInfo* Owner) {
  // The old overlay has to be erased by the callback that drew it, hence before the new one is
  // stored.
  ClearXorDrawing();
  Interaction().XorDrawingCallback = Callback;
  Interaction().XorDrawingOwner = Owner;
}

void TCustomMVFormattedData::UnassignXorDrawing(TMVXorDrawingProc Callback, TCustomMVItemInfo*) {
  if (!UsesXorDrawing(Callback))
    return;
  ClearXorDrawing();
  Interaction().XorDrawingCallback = nullptr;
  Interaction().XorDrawingOwner = nullptr;
}

int32_t TCustomMVFormattedData::MoveXorDrawing(int32_t X, int32_t Y) {
  // Expects the overlay to be hidden already, as ClearXorDrawing leaves it, because it changes the
  // point and then toggles. The answer is 1 when the overlay is now shown and 0 when no callback
  // is assigned.
  Interaction().XorDrawingX = X;
  Interaction().XorDrawingY = Y;
  ToggleXorDrawing();
  return InteractionOrNone().XorDrawingShown != 0 ? 1 : 0;
}

bool TCustomMVFormattedData::ClearXorDrawing() {
  if (InteractionOrNone().XorDrawingShown == 0)
    return false;
  ToggleXorDrawing();
  return true;
}

// --- Dragging ---------------------------------------------------------------------------------

bool TCustomMVFormattedData::InitDragging(int32_t& Effects) {
  Effects = DRAG_EFFECT_NONE;
  // Any source from an earlier drag is dropped even when this one is refused, so DoDragDrop cannot
  // pick up a stale one.
  Interaction().DropSource.reset();
  if (GetOptions().Contains(mvoDisallowDrag) || !SelectionExists(false, false))
    return false;
  Interaction().DropSource = std::make_unique<TMVDropSource>(*this);
  Effects = DRAG_EFFECT_COPY;
  return true;
}

int32_t TCustomMVFormattedData::DoDragDrop(int32_t Effects) {
  TDragDropService* Service = GetDragDropService();
  if (Service == nullptr || InteractionOrNone().DropSource == nullptr)
    return DRAG_EFFECT_NONE;
  return int32_t(Service->DoDragDrop(*InteractionOrNone().DropSource, uint32_t(Effects)));
}

void TCustomMVFormattedData::DoneDragging(bool /*Moved*/) {
  Interaction().DropSource.reset();
}

int32_t TCustomMVFormattedData::StartDragging() {
  // Both states are set before the drag and read again after it, so whoever handles the drop can
  // clear them in between. The request is cleared as well, to let MouseDown ask for another drag
  // later.
  SetState((State() & ~mvstDragRequested) | mvstDragMoveSource | mvstDragNothingDropped);
  int32_t Effects = 0;
  int32_t Effect = 0;
  if (InitDragging(Effects)) {
    try {
      Effect = DoDragDrop(Effects);
    } catch (...) {
      // A failed drag must free the source and clear the states too; mvstDragNothingDropped left
      // set on the root would block further drags in MouseDown.
      DoneDragging(false);
      SetState(State() & ~(mvstDragMoveSource | mvstDragNothingDropped));
      throw;
    }
    DoneDragging(Effect == DRAG_EFFECT_MOVE && (State() & mvstDragMoveSource) != 0);
  }
  int32_t X = 0, Y = 0;
  // The cursor is asked for its position because the point of the press was not kept.
  if (Effect == 0 && (State() & mvstDragNothingDropped) != 0 && GetCursorClientPos(X, Y)) {
    // Nothing was dropped anywhere: the press was a click inside the selection.
    TCustomMVFormattedData* Data = nullptr;
    int32_t ItemNo = -1, Offs = 0;
    bool AcceptsDrop = false;
    FindItemAtPosDeep(X + GetHScrollPos(), Y + GetVScrollPos(), Data, ItemNo, Offs, false, AcceptsDrop);
    if (Data != nullptr && ItemNo >= 0) {
      Data->SetSelectionBounds(ItemNo, ItemNo, Offs, Offs);
      // An editor's caret goes there too, as after any click.
      Data->DoSelectionChanged(true);
      Data->Invalidate();
    }
  }
  SetState(State() & ~(mvstDragMoveSource | mvstDragNothingDropped));
  return Effect;
}

TMVDragDropCaretInfo* TCustomMVFormattedData::GetDragDropCaretInfo() {
  TCustomMVFormattedData* Root = AsFormatted(GetAbsoluteRootData());
  // Nested documents share the caret of the outermost one. At the root itself this answers
  // nullptr, which makes the caret methods below do nothing.
  return Root != nullptr && Root != this ? Root->GetDragDropCaretInfo() : nullptr;
}

void TCustomMVFormattedData::SetDragDropCaretPos(int32_t ItemNo, int32_t Offs) {
  TMVDragDropCaretInfo* Info = GetDragDropCaretInfo();
  if (Info == nullptr)
    return;
  Info->MVData = this;
  Info->ItemNo = ItemNo;
  Info->Offs = Offs;
  int32_t DrawNo = -1, DrawOffs = 0;
  ItemPosToDrawItemPos(ItemNo, Offs, DrawNo, DrawOffs);
  if (DrawNo < 0)
    return;
  const TMVDrawLineInfo& D = *DrawItems[DrawNo];
  Info->Y = D.Top;
  Info->Height = D.Height;
  TCanvas* Canvas = GetFormatCanvas();
  TMVStyle* Style = GetStyle();
  const int32_t StyleNo = GetItemStyleNo(ItemNo);
  if (StyleNo < 0 || D.CharCount <= 0 || Canvas == nullptr || Style == nullptr) {
    // Where no text can be measured, the caret goes to one edge. A picture at Left 40 with Width
    // 100 gets it at 40 for Offs 0 and at 140 for Offs 1.
    Info->X = Offs > (StyleNo >= 0 ? 1 : 0) ? D.Left + D.Width : D.Left;
    return;
  }
  Style->ApplyStyle(*Canvas, StyleNo, GetParaBiDiMode(GetItemParaNo(ItemNo)),
                    (GetControlFlags() & mvflStyleResolution) != 0, nullptr, false);
  std::string Shown;
  // The text is measured in the form in which it is displayed, as special characters or a wrapped
  // line end may change its width.
  PrepareTextForDisplay(DrawItems.GetDrawItemText(DrawNo, *this), *Style->TextStyles().Items(StyleNo),
                        IsWrappedLineEnd(DrawNo), GetOptions().Contains(mvoShowSpecialCharacters), false, Shown);
  const uint8_t Options = GetItemOptions(ItemNo);
  // Offsets in a draw item start at 1. With 5 characters, offset 1 gives 0 and offset 6 gives 5,
  // and anything beyond is held to that range.
  const int32_t K = std::clamp(DrawOffs, 1, D.CharCount + 1) - 1;  // characters before the caret
  std::vector<int32_t> Positions;
  if (ShowsRightToLeft(DrawNo) && GetVisualCaretPositions(*Canvas, DrawNo, Shown, Positions) &&
      size_t(K) < Positions.size()) {
    Info->X = D.Left + D.JustifyExtra + Positions[size_t(K)];
    return;
  }
  // The text is drawn after the space justification put in front of it.
  int32_t Extent = 0;
  if (K > 0) {
    int32_t Fit = 0;
    std::vector<int32_t> Extents;
    // The generous width limit lets the whole text fit, so that an extent is found for each
    // character. With extents 7, 15, 22 and K 3 the caret stands 22 after the start; the min
    // covers an array shorter than K.
    ItemTextExtentEx(*Canvas, Shown, 10 * std::max(D.Width, 1), Fit, &Extents, Options);
    if (!Extents.empty())
      Extent = Extents[size_t(std::min<int32_t>(K, int32_t(Extents.size())) - 1)];
  }
  Info->X = D.Left + D.JustifyExtra + Extent;
}

void TCustomMVFormattedData::DrawDragDropCaret(TCanvas& Canvas, bool Nested) {
  TMVDragDropCaretInfo* Info = GetDragDropCaretInfo();
  if (Info == nullptr || Info->MVData == nullptr)
    return;
  if (Info->MVData != this) {
    // The caret is drawn by the document it stands in, on that document's own canvas. Nested stops
    // the call from being passed on a second time.
    if (!Nested)
      if (TCanvas* Own = Info->MVData->GetFormatCanvas(); Own != nullptr)
        Info->MVData->DrawDragDropCaret(*Own, true);
    return;
  }
  int32_t OX = 0, OY = 0;
  GetOrigin(OX, OY);
  // Info holds document coordinates. The origin, the vertical offset and the root's scroll
  // position turn them into canvas ones.
  OY -= GetVertOffset();
  if (TCustomMVFormattedData* Root = AsFormatted(GetRootData()); Root != nullptr) {
    OX -= Root->GetHScrollPos();
    OY -= Root->GetVScrollPos();
  }
  // This mode inverts the pixels, so a second drawing at the same place erases the caret.
  // Scrolling between the two would leave both on the canvas.
  Canvas.Pen().SetMode(pmNot);
  Canvas.Pen().SetWidth(1);
  Canvas.Brush().SetStyle(bsClear);
  Canvas.Pen().SetStyle(psDot);
  const int32_t X = Info->X + OX;
  for (int32_t Row = Info->Y + OY; Row <= Info->Y + OY + Info->Height; ++Row) {
    // Comparing with 0 also works for negative rows, whose remainder is -1 when odd.
    if (Row % 2 != 0)
      continue;
    Canvas.MoveTo(X, Row);
    Canvas.LineTo(X + 2, Row);
  }
  Canvas.Pen().SetStyle(psSolid);
  Canvas.Pen().SetMode(pmCopy);
}

void TCustomMVFormattedData::EraseDragDropCaret() {
  if (TCanvas* Canvas = GetFormatCanvas(); Canvas != nullptr)
    DrawDragDropCaret(*Canvas, false);
}

void TCustomMVFormattedData::MoveDragDropCaret(int32_t X, int32_t Y) {
  // Has to run before the position changes, as it erases by redrawing at the stored place. If no
  // item is found below, the second call simply brings the caret back where it was.
  EraseDragDropCaret();
  TCustomMVFormattedData* Data = nullptr;
  int32_t ItemNo = -1, Offs = 0;
  bool AcceptsDrop = false;
  FindItemAtPosDeep(X + GetHScrollPos(), Y + GetVScrollPos(), Data, ItemNo, Offs, false, AcceptsDrop);
  if (Data != nullptr && ItemNo >= 0)
    Data->SetDragDropCaretPos(ItemNo, Offs);
  EraseDragDropCaret();  // drawn again at the new place
  TMVDragDropCaretInfo* Info = GetDragDropCaretInfo();
  if (Data != nullptr && Info != nullptr && !AcceptsDrop)
    Data->ShowRectangle(Info->X, Info->Y, 1, Info->Height);
}
