/*
 * Connects a document to the viewer that shows it. Settings, geometry and window requests are
 * answered from the viewer, and document events are passed on to the viewer's handlers. Many
 * methods first ask IsMainDocument: the main document answers from its own viewer, while another
 * one falls back to the inherited behaviour or asks its absolute root. The object also holds state
 * that spans several calls: the smart-popup button, the list of animators, a stack of font caches
 * and copies of the document's properties and parameters for readers and writers.
 */
#include "engine/layout/ViewerData.h"

#include <algorithm>

#include "engine/layout/FontInfoCacheFast.h"
#include "engine/layout/MarrowView.h"
#include "engine/model/ControlItem.h"
#include "engine/model/FormatSupport.h"
#include "engine/model/ItemOutput.h"
#include "engine/model/DocParameters.h"
#include "engine/model/MVStyle.h"
#include "platform/StringList.h"
#include "platform/graphics/Graphic.h"

TMarrowViewMVData::TMarrowViewMVData(TCustomMarrowView& Owner) : FMarrowView(Owner) {
  mvx::InstallPictureAnimators();
  // Nested documents fire these through their absolute root: they reach the viewer's events.
  Interaction().OnJump = [this](TCustomMVFormattedData&, int32_t Id) {
    // The viewer's event is looked up at each firing, so a handler may be assigned or removed long
    // after this constructor has run. The same holds for the other forwarders below.
    if (FMarrowView.OnJump)
      FMarrowView.OnJump(FMarrowView, Id);
  };
  Interaction().OnSelect = [this](TCustomMVFormattedData&) {
    // Selection changes that come while the viewer is being destroyed, or before it has a window,
    // are not reported.
    if ((FMarrowView.ComponentState() & csDestroying) != 0 || !FMarrowView.HandleAllocated())
      return;
    if (FMarrowView.OnSelect)
      FMarrowView.OnSelect(FMarrowView);
  };
  Interaction().OnMVMouseDown = [this](TCustomMVFormattedData&, int32_t Button, TMVShiftState Shift,
                                       int32_t ItemNo, int32_t X, int32_t Y) {
    if (FMarrowView.OnMVMouseDown)
      FMarrowView.OnMVMouseDown(FMarrowView, TMouseButton(Button), Shift, ItemNo, X, Y);
  };
  Interaction().OnMVMouseUp = [this](TCustomMVFormattedData&, int32_t Button, TMVShiftState Shift,
                                     int32_t ItemNo, int32_t X, int32_t Y) {
    if (FMarrowView.OnMVMouseUp)
      FMarrowView.OnMVMouseUp(FMarrowView, TMouseButton(Button), Shift, ItemNo, X, Y);
  };
  Interaction().OnMVDblClick = [this](TCustomMVFormattedData&, const std::string& Word,
                                      int32_t StyleNo) {
    if (FMarrowView.OnMVDblClick)
      FMarrowView.OnMVDblClick(FMarrowView, Word, StyleNo);
  };
  Interaction().OnMVRightClick = [this](TCustomMVFormattedData&, const std::string& Word,
                                        int32_t StyleNo, int32_t X, int32_t Y) {
    if (FMarrowView.OnMVRightClick)
      FMarrowView.OnMVRightClick(FMarrowView, Word, StyleNo, X, Y);
  };
  Interaction().OnCheckpointVisible = [this](TCustomMVFormattedData&, TMVCPInfo* Checkpoint) {
    if (FMarrowView.OnCheckpointVisible)
      FMarrowView.OnCheckpointVisible(FMarrowView, Checkpoint);
  };
  OnCopy = [this](TCustomMVFormattedData&) {
    if (FMarrowView.OnCopy)
      FMarrowView.OnCopy(FMarrowView);
  };
}

TMarrowViewMVData::~TMarrowViewMVData() {
  // The animation stops while the members are still alive; they are destroyed only after this body
  // ends.
  FMarrowView.StopAnimation();
  // Frees the caches of runs that never reached DestroyFontInfoCache. That method takes a cache
  // out of the list before deleting it, so none is deleted twice.
  for (TMVFontInfoCache* Cache : FOwnCaches)
    delete Cache;
}

bool TMarrowViewMVData::IsMainDocument() const {
  // The viewer's flag decides this, not the document's place in the tree. A view without the flag,
  // such as a cell editor, therefore takes the other branch throughout this class.
  return (FMarrowView.ViewerFlags() & mvflRoot) != 0;
}

// --- Settings answered from the viewer ---

bool TMarrowViewMVData::GetWordWrap() const {
  return IsMainDocument() ? FMarrowView.WordWrap() : TCustomMVFormattedData::GetWordWrap();
}
TMVOptions TMarrowViewMVData::GetOptions() const { return FMarrowView.Options(); }
void TMarrowViewMVData::SetOptions(TMVOptions Value) { FMarrowView.SetOptions(Value); }
TMVFOptions TMarrowViewMVData::GetMVFOptions() const { return FMarrowView.MVFOptions(); }
void TMarrowViewMVData::SetMVFOptions(TMVFOptions Value) { FMarrowView.SetMVFOptions(Value); }
TMVRTFOptions TMarrowViewMVData::GetRTFOptions() const { return FMarrowView.RTFOptions(); }
void TMarrowViewMVData::SetRTFOptions(TMVRTFOptions Value) { FMarrowView.SetRTFOptions(Value); }
uint8_t TMarrowViewMVData::GetByteSetting() const { return FMarrowView.ReadWarnings(); }
void TMarrowViewMVData::SetByteSetting(uint8_t Value) { FMarrowView.SetReadWarnings(Value); }
TMVFReaderStyleMode TMarrowViewMVData::GetMVFTextStylesReadMode() const {
  return FMarrowView.MVFTextStylesReadMode();
}
TMVFReaderStyleMode TMarrowViewMVData::GetMVFParaStylesReadMode() const {
  return FMarrowView.MVFParaStylesReadMode();
}
uint16_t TMarrowViewMVData::GetControlFlags() const { return FMarrowView.ViewerFlags(); }
void TMarrowViewMVData::SetControlFlags(uint16_t Value) { FMarrowView.SetViewerFlags(Value); }
int32_t TMarrowViewMVData::GetMaxLength() const {
  return IsMainDocument() ? FMarrowView.MaxLength() : TCustomMVFormattedData::GetMaxLength();
}
IMVStyleSheet* TMarrowViewMVData::GetMVStyle() const { return FMarrowView.Style(); }
TMVPaletteAction TMarrowViewMVData::GetDoInPaletteMode() const { return FMarrowView.DoInPaletteMode(); }
uintptr_t TMarrowViewMVData::GetMVPalette() const { return FMarrowView.Palette(); }
TMVBiDiMode TMarrowViewMVData::GetBiDiMode() const { return FMarrowView.BiDiMode(); }
std::string TMarrowViewMVData::GetDelimiters() const { return FMarrowView.Delimiters(); }

TColor TMarrowViewMVData::GetColor() const {
  // clNone means "take the style's colour". Without a style there is nothing to ask, and clNone
  // itself is returned.
  if (FMarrowView.Color() != clNone || FMarrowView.Style() == nullptr)
    return FMarrowView.Color();
  return FMarrowView.Style()->Color();
}

// The main document's view makes its settings on first use; another view answers the ones it
// has (a cell editor: those of the control around its table).
TMVRTFReaderProperties* TMarrowViewMVData::GetRTFReadProperties() const {
  if (IsMainDocument() || FMarrowView.HasRTFReadProperties())
    return FMarrowView.GetRTFReadProperties();
  return TCustomMVFormattedData::GetRTFReadProperties();
}

// --- Geometry and scrolling ---

int32_t TMarrowViewMVData::GetVertOffset() {
  // Negative when the document is taller than the window. With a window of 400 and a document of
  // 300, centring gives 50 and bottom alignment 100; with a document of 500, centring gives -50,
  // which the final max turns into 0, so the top of a long document stays reachable.
  const int32_t Space = FMarrowView.ClientHeight() - DocumentHeight;
  int32_t Offset = 0;
  switch (FMarrowView.VAlign()) {
  case tlTop:
    return 0;
  case tlCenter:
    Offset = Space / 2;
    break;
  case tlBottom:
    Offset = Space;
    break;
  }
  return std::max(Offset, 0);
}

void TMarrowViewMVData::GetOrigin(int32_t& X, int32_t& Y) {
  // Only the vertical alignment moves the document, so the horizontal origin stays 0.
  X = 0;
  Y = GetVertOffset();
}

void TMarrowViewMVData::GetClientOrigin(int32_t& X, int32_t& Y) {
  X = 0;
  Y = GetVertOffset();
}

int32_t TMarrowViewMVData::GetAreaWidth() { return FMarrowView.XSize(); }
int32_t TMarrowViewMVData::GetAreaHeight() { return FMarrowView.YSize(); }
int32_t TMarrowViewMVData::GetLeftMargin() { return FMarrowView.LeftMargin(); }
int32_t TMarrowViewMVData::GetRightMargin() { return FMarrowView.RightMargin(); }
int32_t TMarrowViewMVData::GetTopMargin() { return FMarrowView.TopMargin(); }
int32_t TMarrowViewMVData::GetBottomMargin() { return FMarrowView.BottomMargin(); }
int32_t TMarrowViewMVData::GetMinTextWidth() { return FMarrowView.MinTextWidth(); }
int32_t TMarrowViewMVData::GetMaxTextWidth() { return FMarrowView.MaxTextWidth(); }
int32_t TMarrowViewMVData::GetWidth() { return FMarrowView.ClientWidth(); }
int32_t TMarrowViewMVData::GetHeight() { return FMarrowView.ClientHeight(); }
int32_t TMarrowViewMVData::GetHScrollPos() { return FMarrowView.HPos(); }

int32_t TMarrowViewMVData::GetVScrollPos() {
  // The scroll bar counts in small steps, so the position is multiplied into pixels, in 64 bits to
  // keep the product from overflowing. The alignment offset is subtracted: an unscrolled document
  // pushed down by 50 has position -50, and its line at 0 appears at client 50.
  return int32_t(int64_t(FMarrowView.VPos()) * FMarrowView.VSmallStep() - GetVertOffset());
}

int32_t TMarrowViewMVData::GetVSmallStep() { return FMarrowView.VSmallStep(); }
TMVBackground* TMarrowViewMVData::GetBackground() { return &FMarrowView.Background(); }
TCanvas* TMarrowViewMVData::GetFormatCanvas() { return FMarrowView.Canvas(); }

void TMarrowViewMVData::SetDocumentAreaSize(int32_t Width, int32_t Height, bool UpdateHorizontal) {
  FMarrowView.SetDocumentAreaSize(Width, Height, UpdateHorizontal);
}

void TMarrowViewMVData::ScrollTo(int32_t Y, bool Redraw) { FMarrowView.ScrollTo(Y, Redraw); }
void TMarrowViewMVData::HScrollTo(int32_t X) { FMarrowView.SetHPos(X); }

void TMarrowViewMVData::AdjustVSmallStep() {
  // The scroll range is held to this many steps by making each step larger for tall documents.
  constexpr int32_t MaxUnits = 32000;
  const int32_t Height = DocumentHeight;
  const int32_t Step = FMarrowView.VSmallStep();
  if (FMarrowView.VScrollVisible() && Step > 0 && Height / Step > MaxUnits) {
    // A height of 1000000 with step 10 needs 100000 units. The first try is 1000000 / 32000 = 31,
    // which still gives 32258 units, so the step becomes 32 and the range 31250. The condition
    // above implies a height over 32000, so the new step is at least 1 and the next division
    // cannot be by zero.
    int32_t NewStep = Height / MaxUnits;
    if (Height / NewStep > MaxUnits)
      ++NewStep;
    FMarrowView.SetVSmallStep(NewStep);
    return;
  }
  // Goes back to the finer step once the document fits the range with it, that is up to a height
  // of 320009. A taller document whose enlarged step still fits keeps that step, and a step of 10
  // or less is left alone.
  if (Step > 10 && Height / 10 <= MaxUnits)
    FMarrowView.SetVSmallStep(10);
}

// --- The control's window ---

void TMarrowViewMVData::Invalidate() { FMarrowView.Invalidate(); }
void TMarrowViewMVData::Refresh() { FMarrowView.Refresh(); }
void TMarrowViewMVData::UpdateView() { FMarrowView.Update(); }
void TMarrowViewMVData::InvalidateRect(const TRect& R) {
  // Without a window neither the viewer nor the repaint hook below is told.
  if (!FMarrowView.HandleAllocated())
    return;
  FMarrowView.InvalidateRect(R);
  // The hook is optional; it gets the same rectangle after the viewer's own invalidation.
  if (const auto* Repaint = RootRepaint())
    (*Repaint)(FMarrowView, mvrkInvalidateRect, R);
}
// The shown cursor, not the viewer's text cursor (its Cursor property).
void TMarrowViewMVData::SetCursor(TCursor Cursor) { FMarrowView.TCustomControl::SetCursor(Cursor); }
TCursor TMarrowViewMVData::GetNormalCursor() { return FMarrowView.Cursor(); }

bool TMarrowViewMVData::GetCursorClientPos(int32_t& X, int32_t& Y) {
  // On failure X and Y keep the values the caller gave them.
  if (!FMarrowView.HandleAllocated())
    return false;
  const TPoint P = FMarrowView.Host()->CursorPos();
  X = P.X;
  Y = P.Y;
  return true;
}

bool TMarrowViewMVData::IsControlFocused() { return TMVScroller::IsFocusedOrEditor(&FMarrowView); }

void TMarrowViewMVData::SetControlFocus() {
  // A viewer that already has the focus is not focused a second time.
  if (FMarrowView.CanFocus() && !FMarrowView.Focused())
    FMarrowView.SetFocus();
}

void TMarrowViewMVData::PostStartDragging() { FMarrowView.BeginOleDrag(); }

bool TMarrowViewMVData::CanStartDrag() {
  if (GetOptions().Contains(mvoDisallowDrag))
    return false;
  // Either of the two state bits is enough to refuse a new drag.
  return (State() & (mvstDragMoveSource | mvstDragNothingDropped)) == 0;
}

void TMarrowViewMVData::DoMVMouseMove(int32_t Id) {
  if (FMarrowView.OnMVMouseMove)
    FMarrowView.OnMVMouseMove(FMarrowView, Id);
}

void TMarrowViewMVData::Clear() {
  // Only this animation mode stops the animation on clearing; in the other modes it is left as it
  // is.
  if (FMarrowView.AnimationMode() == mvaniOnFormat)
    FMarrowView.StopAnimation();
  // The spelling thread leaves before any item goes.
  if (IsMainDocument())
    FMarrowView.StopLiveSpelling();
  // The button keeps a bare pointer to its item, so it has to go before the inherited Clear
  // removes the items.
  SmartPopupButton.reset();
  TMVControlData::Clear();
}

// --- The table-cell editor ---

void* TMarrowViewMVData::GetInplaceEditor() { return FMarrowView.GetInplaceEditor(); }

void TMarrowViewMVData::DestroyInplaceEditor() { FMarrowView.DestroyInplaceEditor(); }

void TMarrowViewMVData::UnassignInplaceEditor(TCustomMVFormattedData* Data) {
  // Closing the editor releases its cell through here again.
  if (FUnassigningEditor)
    return;
  FUnassigningEditor = true;
  // Lowers the flag on every way out, including the early return for a viewer being destroyed. A
  // flag left raised would turn all later calls into no-ops.
  struct TGuardReset {
    bool& Flag;
    ~TGuardReset() { Flag = false; }
  } Reset{FUnassigningEditor};
  TMVControlData::UnassignInplaceEditor(Data);
  // A viewer going away closes its cell editor itself.
  if ((FMarrowView.ComponentState() & csDestroying) != 0)
    return;
  // The document may match either the stored chosen document or the one GetChosenMVData answers. A
  // null Data never counts as chosen, so it closes no editor here, but it is still passed on to
  // UnassignChosenData.
  const bool Chosen = Data != nullptr && (Data == FMarrowView.ChosenMVData() || Data == FMarrowView.GetChosenMVData());
  // The editor closes while the viewer still knows its cell: the cell takes its content back
  // before it stops being chosen.
  if (Chosen)
    FMarrowView.DestroyInplaceEditor();
  FMarrowView.UnassignChosenData(Data);
}

TCustomMVFormattedData* TMarrowViewMVData::GetSelectionSubData() const { return FMarrowView.GetChosenMVData(); }

TCustomMVItemInfo* TMarrowViewMVData::GetSelectionItem() const { return FMarrowView.ChosenItem(); }

// --- The smart-popup button ---

void TMarrowViewMVData::ShowSmartPopup(TCustomMVFormattedData& Data, int32_t ItemNo) {
  // The old button goes first, so that its destructor clears the entry in the shared settings
  // before the new constructor sets it. An index outside the document leaves no button, and the
  // check also protects the constructor, which fetches the item at once.
  SmartPopupButton.reset();
  if (ItemNo < 0 || ItemNo >= Data.GetItemCount())
    return;
  SmartPopupButton = std::make_unique<TMVSmartPopupButton>(FMarrowView.SmartPopupProperties(), Data, ItemNo);
  // Gives the new button its position. If the item has no draw item, this call removes the button
  // again.
  UpdateSmartPopup(Data);
  Invalidate();
}

void TMarrowViewMVData::HideSmartPopup() {
  if (!SmartPopupButton)
    return;
  SmartPopupButton.reset();
  Invalidate();
}

void TMarrowViewMVData::UpdateSmartPopup(TCustomMVFormattedData& Data) {
  // A call for another document leaves the button alone, since its item belongs to the document it
  // was shown for.
  if (!SmartPopupButton || &SmartPopupButton->Data() != &Data)
    return;
  // The larger of document and window bounds the button, so that beside a short document it may
  // still use the empty part of the window.
  const int32_t MaxX = std::max(FMarrowView.XSize(), FMarrowView.ClientWidth());
  // YSize is counted in small steps and has to be turned into pixels before the comparison: 50
  // units of 10 make 500, which wins over a window height of 400.
  const int32_t MaxY = std::max(FMarrowView.YSize() * FMarrowView.VSmallStep(), FMarrowView.ClientHeight());
  if (!SmartPopupButton->Place(MaxX, MaxY))
    SmartPopupButton.reset();
}

TRect TMarrowViewMVData::SmartPopupRect() {
  if (!SmartPopupButton)
    return TRect{};
  // Turns root coordinates into client coordinates by taking off the scroll position: a document Y
  // of 120 scrolled by 30 gives a top of 90. A document pushed down by its alignment has a
  // negative position, which moves the button down with it.
  const int32_t Left = SmartPopupButton->DocumentX() - GetHScrollPos();
  const int32_t Top = SmartPopupButton->DocumentY() - GetVScrollPos();
  return TRect{Left, Top, Left + TMVSmartPopupButton::Size, Top + TMVSmartPopupButton::Size};
}

// --- Animated pictures ---

bool TMarrowViewMVData::AnimationsEnabled() const {
  if (!IsMainDocument()) {
    // A nested document follows its root's setting. The test against this stops endless recursion
    // when a document without the main flag is its own root, and a root of another type counts as
    // disabled.
    auto* Root = dynamic_cast<const TMVControlData*>(GetAbsoluteRootData());
    return Root != nullptr && Root != this && Root->AnimationsEnabled();
  }
  return FMarrowView.AnimationMode() != mvaniDisabled;
}

bool TMarrowViewMVData::AddAnimator(TMVPictureAnimator& Animator) {
  if (!IsMainDocument()) {
    // Animators of nested documents are gathered in the root's list, with the same guard against
    // recursion as in AnimationsEnabled. False tells the caller that the animator was not taken.
    auto* Root = dynamic_cast<TMVControlData*>(GetAbsoluteRootData());
    return Root != nullptr && Root != this && Root->AddAnimator(Animator);
  }
  if (!Animators)
    Animators = std::make_unique<TMVAnimatorList>();
  if (!Animators->Add(Animator))
    return false;
  // Before the animation has started, an animator is only collected; afterwards each accepted one
  // calls StartAnimation.
  if (AnimationsStarted)
    FMarrowView.StartAnimation();
  return true;
}

void TMarrowViewMVData::ResetAnimators() {
  if (Animators)
    Animators->Reset();
}

// --- The font information cache ---

void TMarrowViewMVData::CreateFontInfoCache(TCanvas& Canvas) {
  if (!IsMainDocument()) {
    TMVControlData::CreateFontInfoCache(Canvas);
    return;
  }
  // A run inside a run (a repeat for a changed client area) takes a new cache; the outer run
  // still holds the old one and frees it when it ends.
  FFontInfoCache = nullptr;
  TMVStyle* Style = GetStyle();
  // Without a style the current cache stays null, and GetFontInfoCache then turns to the inherited
  // method.
  if (Style == nullptr)
    return;
  const bool CanvasFlag = (GetControlFlags() & mvflStyleResolution) != 0;
  if (GetOptions().Contains(mvoFastFormatting))
    FFontInfoCache = new TMVFontInfoCacheFast(this, *Style, Canvas, CanvasFlag);
  else
    FFontInfoCache = new TMVFontInfoCacheLowResource(this, *Style, Canvas, CanvasFlag);
  // The list works as a stack: its last entry belongs to the innermost run and is the cache in
  // use.
  FOwnCaches.push_back(FFontInfoCache);
}

TMVFontInfoCache* TMarrowViewMVData::GetFontInfoCache(TCanvas& Canvas, TCustomMVFormattedData* Requester) {
  // During a run every requester shares the run's cache, whatever canvas it passes.
  if (IsMainDocument() && FFontInfoCache != nullptr)
    return FFontInfoCache;
  return TMVControlData::GetFontInfoCache(Canvas, Requester);
}

void TMarrowViewMVData::DestroyFontInfoCache(TMVFontInfoCache*& Cache) {
  const auto Own = std::find(FOwnCaches.begin(), FOwnCaches.end(), Cache);
  // A cache that is not in the list was not made by this object, so the base class deals with it.
  if (Own == FOwnCaches.end()) {
    TMVControlData::DestroyFontInfoCache(Cache);
    return;
  }
  // With outer cache A and inner cache B the list is A, B and B is in use. Ending the inner run
  // leaves A in the list and makes it current; ending the outer run then leaves the list empty and
  // the current cache null.
  FOwnCaches.erase(Own);
  // An inner run ends: the outer run's cache serves again.
  if (Cache == FFontInfoCache)
    FFontInfoCache = FOwnCaches.empty() ? nullptr : FOwnCaches.back();
  delete Cache;
  Cache = nullptr;
}

// --- Item hints ---

std::string TMarrowViewMVData::GetItemHint(TCustomMVFormattedData& Document, int32_t ItemNo,
                                           const std::string& Default) {
  // An index outside the document gives the default text without firing the event.
  if (ItemNo < 0 || ItemNo >= Document.GetItemCount())
    return Default;
  std::string Hint = Document.GetItem(ItemNo)->Hint;
  // The handler receives the item's own hint and may replace or clear it. The default is applied
  // only afterwards, so a handler that clears the hint gets the default text, not an empty hint.
  if (FMarrowView.OnItemHint)
    FMarrowView.OnItemHint(FMarrowView, Document, ItemNo, Hint);
  return Hint.empty() ? Default : Hint;
}

void TMarrowViewMVData::ShowItemHint(TCustomMVFormattedData& Document, int32_t ItemNo, const std::string& Text) {
  if (!IsMainDocument()) {
    TMVControlData::ShowItemHint(Document, ItemNo, Text);
    return;
  }
  const std::string Hint = GetItemHint(Document, ItemNo, Text);
  // Read before SetHint overwrites it; the comparison at the end needs the old text, so that
  // repeated calls with the same hint do not show it again.
  const std::string Previous = FMarrowView.Hint();
  FMarrowView.SetHint(Hint);
  // The Hint property is already updated here; only showing or hiding the hint needs a window.
  if (!FMarrowView.HandleAllocated())
    return;
  if (Hint.empty()) {
    FMarrowView.Host()->HideHint();
    return;
  }
  if (Hint != Previous)
    FMarrowView.Host()->ShowHint(Hint, FMarrowView.Host()->CursorPos());
}

// --- Item, control and export events ---

void TMarrowViewMVData::DoItemAction(TMVItemAction Action, TCustomMVItemInfo* Item, std::string& Text,
                                     TCustomMVData& Document) {
  if (!FMarrowView.OnItemAction)
    return;
  // For these two actions the handler works on the caller's text and may change it. For the others
  // it gets a copy, and its edits are dropped.
  if (Action == mviaInserting || Action == mviaTextModifying) {
    FMarrowView.OnItemAction(FMarrowView, Action, Item, Text, &Document);
    return;
  }
  std::string Copy = Text;
  FMarrowView.OnItemAction(FMarrowView, Action, Item, Copy, &Document);
}

void TMarrowViewMVData::DoControlAction(TMVControlAction Action, TCustomMVItemInfo* Item, int32_t ItemNo,
                                        TCustomMVData& Document) {
  if (!IsMainDocument()) {
    TMVControlData::DoControlAction(Action, Item, ItemNo, Document);
    return;
  }
  if (!FMarrowView.OnControlAction)
    return;
  // The event's arguments do not name the document, so it is put into the style before the handler
  // runs.
  if (TMVStyle* Sheet = FMarrowView.Style())
    Sheet->CurrentMVData = &Document;
  auto* ControlItem = dynamic_cast<TMVControlItemInfo*>(Item);
  // An empty pointer for items that are not control items. As a named variable it lets both
  // branches of the conditional below yield an existing object, so no unique_ptr has to be copied.
  std::unique_ptr<IMVControl> None;
  FMarrowView.OnControlAction(FMarrowView, Action, ItemNo, ControlItem != nullptr ? ControlItem->Control : None);
}

void TMarrowViewMVData::SaveImage2(TGraphic& Graphic, int32_t SaveFormat, const std::string& Path,
                                   const std::string& ImagePrefix, int32_t& ImageSaveNo, std::string& Location,
                                   bool& DoDefault) {
  // Without a handler the location, the image number and DoDefault stay as the caller set them.
  if (FMarrowView.OnSaveImage2)
    FMarrowView.OnSaveImage2(FMarrowView, Graphic, SaveFormat, Path, ImagePrefix, ImageSaveNo, Location, DoDefault);
}

// --- The requests of readers and writers ---

std::string TMarrowViewMVData::GetJumpURL(int32_t Id) {
  if (!IsMainDocument())
    return TMVControlData::GetJumpURL(Id);
  std::string URL;
  // Without a handler the result is an empty string.
  if (FMarrowView.OnURLNeeded)
    FMarrowView.OnURLNeeded(FMarrowView, Id, URL);
  return URL;
}

bool TMarrowViewMVData::HasProgressHandler() const {
  if (!IsMainDocument())
    return TMVControlData::HasProgressHandler();
  return bool(FMarrowView.OnProgress);
}

void TMarrowViewMVData::DoProgress(TMVLongOperation Operation, TMVProgressStage Stage, uint8_t PercentDone) {
  if (!IsMainDocument()) {
    TMVControlData::DoProgress(Operation, Stage, PercentDone);
    return;
  }
  if (FMarrowView.OnProgress)
    FMarrowView.OnProgress(FMarrowView, Operation, Stage, PercentDone);
}

bool TMarrowViewMVData::SaveItemToFile(const std::string& Path, TCustomMVData& Data, int32_t ItemNo,
                                       TMVSaveFormat Format, bool Unicode, std::string& Text) const {
  if (!IsMainDocument())
    return TMVControlData::SaveItemToFile(Path, Data, ItemNo, Format, Unicode, Text);
  // A handler set on the document itself (as on a document without a viewer) still answers.
  if (!FMarrowView.OnSaveItemToFile)
    return TMVControlData::SaveItemToFile(Path, Data, ItemNo, Format, Unicode, Text);
  // The handler must clear this flag to claim the item. The method then returns true, and
  // otherwise false, whatever the handler put into Text.
  bool DoDefault = true;
  FMarrowView.OnSaveItemToFile(FMarrowView, Path, Data, ItemNo, Format, Unicode, Text, DoDefault);
  return !DoDefault;
}

std::string TMarrowViewMVData::SaveComponentToFile(const std::string& Path, IMVControl& Control,
                                                   TMVSaveFormat Format) {
  if (!IsMainDocument())
    return TMVControlData::SaveComponentToFile(Path, Control, Format);
  std::string Text;
  if (FMarrowView.OnSaveComponentToFile)
    FMarrowView.OnSaveComponentToFile(FMarrowView, Path, Control, Format, Text);
  return Text;
}

void TMarrowViewMVData::ReadHyperlink(const std::string& Target, const std::string& Extras, TMVLoadFormat DocFormat,
                                      int32_t& StyleNo, TMVTag& Tag, std::string& Name) {
  // The defaults first (a nested document's root gives them and fires its own event).
  TMVControlData::ReadHyperlink(Target, Extras, DocFormat, StyleNo, Tag, Name);
  // Runs after the defaults, so the handler sees them and has the last word on style, tag and
  // name.
  if (IsMainDocument() && FMarrowView.OnReadHyperlink)
    FMarrowView.OnReadHyperlink(FMarrowView, Target, Extras, DocFormat, StyleNo, Tag, Name);
}

void TMarrowViewMVData::WriteHyperlink(int32_t Id, TCustomMVData& Document, int32_t ItemNo, TMVSaveFormat Format,
                                       std::string& Target, std::string& Extras) {
  if (!IsMainDocument()) {
    TMVControlData::WriteHyperlink(Id, Document, ItemNo, Format, Target, Extras);
    return;
  }
  // Stays empty when the item supplies no hint. Each branch below then sets Extras anew, so
  // whatever the caller passed in it is lost.
  std::string Hint;
  Document.GetItemExtraStrProperty(ItemNo, mvespHint, Hint);
  // The hint as an RTF field switch, an escaped HTML title attribute, or as it is.
  if (Hint.empty())
    Extras.clear();
  else if (Format == mvsfHTML)
    Extras = mvx::MakeExportHint(Hint);
  else
    Extras = mvx::MakeExportHint(Format == mvsfRTF ? mvx::mvehRTF : 0, Hint);
  // OnWriteHyperlink takes precedence, and when it is set OnURLNeeded is not asked. With neither
  // handler, Target keeps the caller's value.
  if (FMarrowView.OnWriteHyperlink)
    FMarrowView.OnWriteHyperlink(FMarrowView, Id, Document, ItemNo, Format, Target, Extras);
  else if (FMarrowView.OnURLNeeded)
    Target = GetJumpURL(Id);
}

std::unique_ptr<TGraphic> TMarrowViewMVData::ImportPicture(const std::string& Location, int32_t Width,
                                                           int32_t Height, bool& Invalid) {
  if (!IsMainDocument())
    return TMVControlData::ImportPicture(Location, Width, Height, Invalid);
  // Reset whatever the caller passed, as the event has no argument for it. A missing handler or
  // picture shows only as a null result.
  Invalid = false;
  std::unique_ptr<TGraphic> Graphic;
  if (FMarrowView.OnImportPicture)
    FMarrowView.OnImportPicture(FMarrowView, Location, Width, Height, Graphic);
  return Graphic;
}

std::unique_ptr<TGraphic> TMarrowViewMVData::MVFPictureNeeded(const std::string& Name, const TMVTag& Tag) {
  if (!IsMainDocument())
    return TMVControlData::MVFPictureNeeded(Name, Tag);
  // The handler fills this pointer and the caller becomes its owner; null means that nobody
  // supplied a picture. MVFControlNeeded below works the same way for controls.
  std::unique_ptr<TGraphic> Graphic;
  if (FMarrowView.OnMVFPictureNeeded)
    FMarrowView.OnMVFPictureNeeded(FMarrowView, Name, Tag, Graphic);
  return Graphic;
}

std::unique_ptr<IMVControl> TMarrowViewMVData::MVFControlNeeded(const std::string& Name, const TMVTag& Tag) {
  if (!IsMainDocument())
    return TMVControlData::MVFControlNeeded(Name, Tag);
  std::unique_ptr<IMVControl> Control;
  if (FMarrowView.OnMVFControlNeeded)
    FMarrowView.OnMVFControlNeeded(FMarrowView, Name, Tag, Control);
  return Control;
}

TCustomImageList* TMarrowViewMVData::MVFImageListNeeded(int32_t ImageListTag) {
  if (!IsMainDocument())
    return TMVControlData::MVFImageListNeeded(ImageListTag);
  // A plain pointer, unlike the pictures and controls above: nothing here frees the list.
  TCustomImageList* Images = nullptr;
  if (FMarrowView.OnMVFImageListNeeded)
    FMarrowView.OnMVFImageListNeeded(FMarrowView, ImageListTag, Images);
  return Images;
}

void TMarrowViewMVData::HTMLSaveImage(TCustomMVData& Document, int32_t ItemNo, const std::string& Path,
                                      TColor BackgroundColor, std::string& Location, bool& DoDefault) {
  if (!IsMainDocument()) {
    TMVControlData::HTMLSaveImage(Document, ItemNo, Path, BackgroundColor, Location, DoDefault);
    return;
  }
  // Without a handler Location and DoDefault are untouched, so the caller's own choice stands.
  if (FMarrowView.OnHTMLSaveImage)
    FMarrowView.OnHTMLSaveImage(FMarrowView, Document, ItemNo, Path, BackgroundColor, Location, DoDefault);
}

std::string TMarrowViewMVData::SaveRTFExtra(TMVRTFSaveArea Area, const void* Obj, int32_t Index1, int32_t Index2,
                                            bool InStyleSheet) {
  if (!IsMainDocument())
    return TMVControlData::SaveRTFExtra(Area, Obj, Index1, Index2, InStyleSheet);
  std::string Code;
  if (FMarrowView.OnSaveRTFExtra)
    FMarrowView.OnSaveRTFExtra(FMarrowView, Area, Obj, Index1, Index2, InStyleSheet, Code);
  return Code;
}

std::string TMarrowViewMVData::SaveHTMLExtra(TMVHTMLSaveArea Area, bool CSSVersion) {
  if (!IsMainDocument())
    return TMVControlData::SaveHTMLExtra(Area, CSSVersion);
  std::string Code;
  if (FMarrowView.OnSaveHTMLExtra)
    FMarrowView.OnSaveHTMLExtra(FMarrowView, Area, CSSVersion, Code);
  return Code;
}

TStringList* TMarrowViewMVData::GetDocProperties() {
  return IsMainDocument() ? &FMarrowView.DocProperties() : nullptr;
}

std::vector<std::string>& TMarrowViewMVData::DocProperties() {
  // The copy is rebuilt at every call. Lines that a reader changes in the returned vector reach
  // the viewer only through TakeDocumentExtras, which has to run before this method is called
  // again, or they are overwritten.
  FExtraProperties.clear();
  if (TStringList* List = GetDocProperties())
    for (int32_t I = 0; I < List->Count(); ++I)
      FExtraProperties.push_back(List->Strings(I));
  return FExtraProperties;
}

std::vector<std::string>& TMarrowViewMVData::DocParameters() {
  // Asks with false, so that merely reading the parameters does not create them in the viewer. The
  // result is again a copy, rebuilt at each call.
  const TMVDocParameters* Parameters = GetDocParameters(false);
  FExtraParameters = Parameters != nullptr ? Parameters->GetMVFLines() : std::vector<std::string>();
  return FExtraParameters;
}

void TMarrowViewMVData::TakeDocumentExtras() {
  if (TStringList* List = GetDocProperties()) {
    // The properties are replaced as a whole, so an empty copy empties the viewer's list.
    List->Clear();
    for (const std::string& Line : FExtraProperties)
      List->Add(Line);
  }
  // Unlike the properties, empty parameters change nothing: the viewer keeps those it has, and
  // none are created for a document that brought none.
  if (!FExtraParameters.empty())
    if (TMVDocParameters* Parameters = GetDocParameters(true))
      Parameters->LoadFromMVFLines(FExtraParameters);
}

TMVDocParameters* TMarrowViewMVData::GetDocParameters(bool AllowCreate) {
  // HasDocParameters is asked first, so a caller that does not want creation gets null instead of
  // reaching the viewer's getter.
  if (!AllowCreate && !FMarrowView.HasDocParameters())
    return nullptr;
  return FMarrowView.GetDocParameters();
}

std::string TMarrowViewMVData::GetNoteText() const {
  if (!IsMainDocument())
    return TMVControlData::GetNoteText();
  return FMarrowView.NoteText();
}

TMVFReadMaps* TMarrowViewMVData::GetMVFReadMaps() {
  if (!IsMainDocument())
    return TMVControlData::GetMVFReadMaps();
  return &FMVFReadMaps;
}

void TMarrowViewMVData::FreeMVFReadMaps(TMVFReadMaps& Maps, bool Own) {
  if (!IsMainDocument()) {
    TMVControlData::FreeMVFReadMaps(Maps, Own);
    return;
  }
  // These maps are normally the member that GetMVFReadMaps hands out, so their content is released
  // and the object itself stays. For the main document Own makes no difference.
  Maps.Free();
}

// The constructor always installs its forwarders, so they cannot tell whether anyone listens. This
// query and those below look at the viewer's own events instead.
bool TMarrowViewMVData::HasCopyHandler() const { return bool(FMarrowView.OnCopy); }
bool TMarrowViewMVData::HasMVMouseUpHandler() const { return bool(FMarrowView.OnMVMouseUp); }
bool TMarrowViewMVData::HasMVMouseDownHandler() const { return bool(FMarrowView.OnMVMouseDown); }
bool TMarrowViewMVData::HasMVRightClickHandler() const { return bool(FMarrowView.OnMVRightClick); }
bool TMarrowViewMVData::HasJumpHandler() const { return bool(FMarrowView.OnJump); }
bool TMarrowViewMVData::HasMVDblClickHandler() const { return bool(FMarrowView.OnMVDblClick); }
bool TMarrowViewMVData::HasCheckpointVisibleHandler() const { return bool(FMarrowView.OnCheckpointVisible); }

bool TMarrowViewMVData::KeepsOwnNumberingLists() const {
  // The main document always keeps its own lists; for another one the inherited rule decides.
  return IsMainDocument() || TMVControlData::KeepsOwnNumberingLists();
}
