/*
 * Joins a scrolling window to the document it shows: the view keeps the properties, events and
 * background, and hands content, layout, selection and saving to the data object it owns. Calls
 * that add or load content pause the live speller for as long as they run and do not call Format
 * themselves, so the caller does that afterwards. Format and Reformat both go through DoFormat,
 * which also refreshes the smart popup. RTF and HTML go through function slots in one shared
 * table, and a slot that is not filled makes the call return false. The type description at the
 * end publishes the properties with their defaults.
 */
#include "engine/layout/MarrowView.h"

#include <exception>

#include "engine/layout/PrintComponent.h"
#include "engine/model/DocParameters.h"
#include "engine/model/FontInfo.h"
#include "engine/model/FormatServices.h"
#include "engine/model/FormatSupport.h"
#include "engine/model/MVStyle.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/PlainText.h"
#include "platform/Exception.h"
#include "platform/FailureReason.h"
#include "platform/PropertyRegistry.h"
#include "platform/Stream.h"
#include "platform/StringList.h"
#include "platform/controls/Actions.h"
#include "platform/controls/Menu.h"
#include "platform/graphics/Canvas.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/ImageList.h"

namespace mvx {

// A function-local static is built on the first call, so code that fills the slots during start-up
// finds the table ready whatever the order of static initialization. The reference is to one
// object for the whole program: what is installed here serves every view.
TMVDocumentWriters& ViewerDocumentWriters() {
  static TMVDocumentWriters Writers;
  return Writers;
}

TMVLiveSpellingServices& ViewerLiveSpelling() {
  static TMVLiveSpellingServices Services;
  return Services;
}

TMVLinearTextServices& ViewerLinearText() {
  static TMVLinearTextServices Services;
  return Services;
}

}  // namespace mvx

namespace {

// Each constant is used twice, by the constructor and as the default in StaticType, so the state
// of a new view and its published default stay the same when a value is changed here.
constexpr uint64_t DefaultOptions = 326949;
constexpr uint64_t DefaultMVFOptions = 49219;
constexpr uint64_t DefaultRTFOptions = 14;

}  // namespace

// --- Construction ---

TCustomMarrowView::TCustomMarrowView()
    : TCustomMarrowView([](TCustomMarrowView& Owner) { return std::make_unique<TMarrowViewMVData>(Owner); }) {}

// The factory runs inside the initializer list, before the body has given the data its window or
// set the border and bounds. It receives a view that is still being built and should do no more
// than keep the reference.
TCustomMarrowView::TCustomMarrowView(const TDataFactory& MakeData)
    : FOptions(TMVOptions::FromBits(DefaultOptions)),
      FRTFOptions(TMVRTFOptions::FromBits(DefaultRTFOptions)),
      FDelimiters(DefaultDelimiters()),
      FMVFOptions(TMVFOptions::FromBits(DefaultMVFOptions)),
      FDocProperties(std::make_unique<TStringList>()),
      FBackground(std::make_unique<TMVBackground>(true)),
      FMVData(MakeData(*this)) {
  // The callback captures this without owning it. That holds because the view owns the data and
  // destroys it in its own destructor, so the callback cannot outlive the view.
  FMVData->SetControl(&FWindow);
  FMVData->OnFocusNextControl = [this](bool Backward) { return FocusNextControl(Backward); };
  SetBorderStyle(bsSingle);
  SetBounds(0, 0, 100, 40);
}

// The order matters: the timer stops first so that no tick arrives during teardown, the window is
// detached while the document still exists, and only then are the items and the data object
// removed.
TCustomMarrowView::~TCustomMarrowView() {
  SetComponentState(csDestroying);
  StopAutoScrollTimer();
  // The window goes while the document can still answer.
  DetachHost();
  FMVData->Clear();
  // reset makes the pointer null before it deletes the object, so an Invalidate or Update reached
  // from the data's own destructor finds null and skips the repaint handler.
  FMVData.reset();
}

const std::string& TCustomMarrowView::DefaultDelimiters() {
  // Static, so the returned reference stays valid and the published property can compare against
  // it. A hex escape swallows every hex digit after it, so a digit or a letter from A to F must
  // not be placed directly behind one of these codes.
  static const std::string Delimiters =
      " .;,:(){}\"/\\<>!?[]\x91\x92\x93\x94-+*=\xA0\x84";
  return Delimiters;
}

// --- Properties ---

void TCustomMarrowView::SetAnimationMode(TMVAnimationMode Value) {
  // Only mvaniDisabled acts at once. The other modes are just stored, and Format reads the field
  // later to decide whether to start the animation.
  FAnimationMode = Value;
  if (Value != mvaniDisabled)
    return;
  // Disabled: the animated pictures go altogether and are shown still.
  KillAnimators();
  Invalidate();
}

void TCustomMarrowView::SetBackgroundStyle(TBackgroundStyle Value) {
  FBackground->Style = Value;
  BackgroundChanged();
}

// The image may be of another graphic class; the cast then gives null, just as it does when there
// is no image.
TBitmap* TCustomMarrowView::BackgroundBitmap() const { return dynamic_cast<TBitmap*>(FBackground->GetImage()); }

void TCustomMarrowView::SetBackgroundBitmap(const TBitmap* Value) {
  // The background gets a copy of its own, so the caller keeps its bitmap and may change or free
  // it. Null is turned into an empty bitmap instead of being passed on.
  auto Copy = Value != nullptr ? mvx::CopyGraphic(*Value) : std::make_unique<TBitmap>();
  FBackground->AssignImage(std::move(Copy), FMVData.get(), false);
  BackgroundChanged();
}

// Common last step for a new background style or image. It does nothing while the data is updating
// the background's palette, since that work changes the image without any new background being
// set.
void TCustomMarrowView::BackgroundChanged() {
  if (FMVData->IsUpdatingBackgroundPalette())
    return;
  // A picture that stays in place while the text scrolls cannot be shifted along with the old
  // pixels, so each scroll has to repaint everything. With an image set, bsStretched turns full
  // redraw on and bsTiledAndScrolled turns it off; without an image it is off for every style.
  SetFullRedraw(!FBackground->IsEmpty() && FBackground->Style != bsNoBitmap &&
                FBackground->Style != bsTiledAndScrolled);
  if (FOptions.Contains(mvoFormatInvalidate))
    Invalidate();
  // The colour and picture behind the animations have changed, so the animators start over, as
  // they do in SetColor.
  if (FMVData->Animators)
    FMVData->Animators->Reset();
}

void TCustomMarrowView::UpdatePaletteInfo() {
  TMVScroller::UpdatePaletteInfo();
  if (!FMVData)
    return;
  // Every item adapts its pictures to the palette first, then the background does, and one
  // Invalidate at the end shows both.
  for (int32_t I = 0; I < FMVData->GetItemCount(); ++I)
    FMVData->GetItem(I)->UpdatePaletteInfo(DoInPaletteMode(), false, Palette());
  FMVData->UpdateBackgroundPalette(*FBackground);
  Invalidate();
}

// The selection is dropped before the new layout is made. Setting the value already in force
// returns early and costs neither the selection nor a format.
void TCustomMarrowView::SetBiDiMode(TMVBiDiMode Value) {
  if (Value == BiDiMode())
    return;
  TMVScroller::SetBiDiMode(Value);
  Deselect();
  // ApplyLayoutInfo raises this flag so that a direction read from a file does not format a
  // document its caller is going to format anyway.
  if (!FMVData->ApplyingLayout)
    Format();
}

void TCustomMarrowView::SetColor(TColor Value) {
  // clNone is a valid value here and means that the view has no colour of its own;
  // GetBackgroundColor then asks the style.
  if (Value == FColor)
    return;
  FColor = Value;
  if (FMVData->Animators)
    FMVData->Animators->Reset();
  Invalidate();
}

void TCustomMarrowView::SetCursor(TCursor Value) {
  FTextCursor = Value;
  TCustomControl::SetCursor(Value);
}

// The style is borrowed. FreeNotification asks it to report its destruction, and Notification then
// calls this again with null so that no dangling pointer stays behind. The document is not
// formatted here, so after a change of style the caller has to call Format.
void TCustomMarrowView::SetStyle(TMVStyle* Value) {
  FStyle = Value;
  if (Value != nullptr)
    Value->FreeNotification(*this);
  if (FOptions.Contains(mvoFormatInvalidate))
    Invalidate();
}

void TCustomMarrowView::SetAllowSelection(bool Value) {
  if (Value)
    FOptions.Include(mvoAllowSelection);
  else
    FOptions.Exclude(mvoAllowSelection);
}

void TCustomMarrowView::SetSingleClick(bool Value) {
  if (Value)
    FOptions.Include(mvoSingleClick);
  else
    FOptions.Exclude(mvoSingleClick);
}

TMVDocParameters* TCustomMarrowView::GetDocParameters() {
  // Made on first request, so a view whose parameters are never asked for carries no object for
  // them.
  if (!FDocParameters)
    FDocParameters = std::make_unique<TMVDocParameters>();
  return FDocParameters.get();
}

void TCustomMarrowView::SetDocParameters(const TMVDocParameters* Value) {
  // Null discards the object; the next request creates a new one with its start values. A pointer
  // that came from this view is recognised below and not assigned to itself.
  if (Value == nullptr) {
    FDocParameters.reset();
    return;
  }
  if (TMVDocParameters* Own = DocParameters(); Value != Own)
    Own->Assign(Value);
}

TMVSmartPopupProperties& TCustomMarrowView::SmartPopupProperties() {
  if (!FSmartPopupProperties)
    FSmartPopupProperties = std::make_unique<TMVSmartPopupProperties>(this);
  return *FSmartPopupProperties;
}

// Assigning copies the settings into the view's own object and does not keep the pointer. Null
// removes the object, and SmartPopupProperties makes a fresh one when next asked.
void TCustomMarrowView::SetSmartPopupProperties(const TMVSmartPopupProperties* Value) {
  if (Value == nullptr) {
    // The button borrows the settings.
    FMVData->HideSmartPopup();
    FSmartPopupProperties.reset();
    return;
  }
  if (Value != FSmartPopupProperties.get())
    SmartPopupProperties().Assign(Value);
}

void TCustomMarrowView::SetVSmallStep(int32_t Value) {
  // The vertical range stays at or below 32000 units.
  if (Value <= 0)
    return;
  // Checked only while the vertical scroll bar is shown. With a document height of 96000, a step
  // of 2 gives 48000 and is refused, while a step of 3 gives exactly 32000 and is accepted. A
  // refused value leaves the old step in force without any report.
  if (FMVData && VScrollVisible() && FMVData->DocumentHeight / Value > 32000)
    return;
  TMVScroller::SetVSmallStep(Value);
}

// The view's own colour comes first, then the style's, then the system window colour. Copying and
// HTML export use this resolved value, while the native format is given FColor itself, so that
// clNone survives saving.
TColor TCustomMarrowView::GetBackgroundColor() const {
  if (FColor != clNone)
    return FColor;
  if (FStyle != nullptr)
    return FStyle->Color();
  return clWindow;
}

// Runs once the properties have been read. Palettes are brought up to date before the first
// format, so items are laid out with their pictures already adapted.
void TCustomMarrowView::Loaded() {
  TMVScroller::Loaded();
  UpdatePaletteInfo();
  Format();
}

// The style, the image list and the menu are borrowed from other components. Whichever of them is
// being destroyed is let go here before its memory is gone.
void TCustomMarrowView::Notification(TComponent& Component, TOperation Operation) {
  if (Operation == opRemove) {
    // The cast makes both sides TComponent pointers, so the comparison is between addresses of the
    // same base part of the object.
    if (FStyle != nullptr && &Component == static_cast<TComponent*>(FStyle))
      SetStyle(nullptr);
    // The field is tested directly instead of calling SmartPopupProperties, which would create the
    // object merely to compare it.
    if (FSmartPopupProperties && &Component == FSmartPopupProperties->ImageList())
      FSmartPopupProperties->SetImageList(nullptr);
    if (FSmartPopupProperties && &Component == FSmartPopupProperties->Menu())
      FSmartPopupProperties->SetMenu(nullptr);
  }
  TMVScroller::Notification(Component, Operation);
}

// Handlers are replaced one for one, so an event that Source leaves empty becomes empty here too.
// A new event has to be added to this list by hand, or copies of a view will silently lack it.
void TCustomMarrowView::AssignEvents(const TCustomMarrowView& Source) {
  OnURLNeeded = Source.OnURLNeeded;
  OnSelect = Source.OnSelect;
  OnMVRightClick = Source.OnMVRightClick;
  OnMVDblClick = Source.OnMVDblClick;
  OnJump = Source.OnJump;
  OnMVMouseMove = Source.OnMVMouseMove;
  OnCopy = Source.OnCopy;
  OnItemHint = Source.OnItemHint;
  OnItemAction = Source.OnItemAction;
  OnControlAction = Source.OnControlAction;
  OnSaveImage2 = Source.OnSaveImage2;
  OnMVMouseDown = Source.OnMVMouseDown;
  OnMVMouseUp = Source.OnMVMouseUp;
  OnClick = Source.OnClick;
  OnKeyDown = Source.OnKeyDown;
  OnKeyUp = Source.OnKeyUp;
  OnKeyPress = Source.OnKeyPress;
  OnDblClick = Source.OnDblClick;
  OnSaveComponentToFile = Source.OnSaveComponentToFile;
  OnSaveItemToFile = Source.OnSaveItemToFile;
  OnImportPicture = Source.OnImportPicture;
  OnMVFPictureNeeded = Source.OnMVFPictureNeeded;
  OnMVFImageListNeeded = Source.OnMVFImageListNeeded;
  OnMVFControlNeeded = Source.OnMVFControlNeeded;
  OnHTMLSaveImage = Source.OnHTMLSaveImage;
  OnReadHyperlink = Source.OnReadHyperlink;
  // These two handlers are held by the data and its interaction state instead of the view, so they
  // are copied from one data object to the other.
  FMVData->OnSaveItemToFile = Source.FMVData->OnSaveItemToFile;
  FMVData->Interaction().OnRepaint = Source.FMVData->Interaction().OnRepaint;
}

void TCustomMarrowView::Invalidate() {
  TMVScroller::Invalidate();
  // The data goes before the viewer does.
  if (FMVData == nullptr)
    return;
  // The handler is optional: RootRepaint gives null when there is none. It is told which kind of
  // repaint was asked for, here and in Update, and gets the whole client rectangle in both cases.
  if (const auto* Repaint = FMVData->RootRepaint())
    (*Repaint)(*this, mvrkInvalidate, ClientRect());
}

void TCustomMarrowView::Update() {
  TMVScroller::Update();
  if (FMVData == nullptr)
    return;
  if (const auto* Repaint = FMVData->RootRepaint())
    (*Repaint)(*this, mvrkUpdate, ClientRect());
}

// --- Formatting ---

void TCustomMarrowView::Format() {
  // A full format that does not keep the scroll position. Reformat differs in keeping the position
  // and in passing true for ReformatFlagB, and it does not start animations.
  DoFormat(false, true, false, true, false);
  if (FOptions.Contains(mvoFormatInvalidate))
    Invalidate();
  if (FAnimationMode == mvaniOnFormat)
    StartAnimation();
}

TMVRTFReaderProperties* TCustomMarrowView::GetRTFReadProperties() {
  // The factory may yield null, so the result has to be tested before use, as SetRTFReadProperties
  // and LoadRTF do.
  if (!FRTFReadProperties)
    FRTFReadProperties = mvx::MakeRTFReadProperties();
  return FRTFReadProperties.get();
}

void TCustomMarrowView::SetRTFReadProperties(const TMVRTFReaderProperties* Value) {
  if (Value == nullptr) {
    FRTFReadProperties.reset();
    return;
  }
  TMVRTFReaderProperties* Own = RTFReadProperties();
  if (Own == nullptr || Own == Value)
    return;
  // The copy goes through TPersistent, which the reader's interface type does not promise. If
  // either object is not a TPersistent, the settings stay as they were.
  auto* Target = dynamic_cast<TPersistent*>(Own);
  const auto* Source = dynamic_cast<const TPersistent*>(Value);
  if (Target != nullptr && Source != nullptr)
    Target->Assign(Source);
}

void TCustomMarrowView::Reformat() {
  DoFormat(true, true, false, true, true);
  if (FOptions.Contains(mvoFormatInvalidate))
    Invalidate();
}

void TCustomMarrowView::DoFormat(bool KeepPosition, bool FullFormat, bool OnlyTail, bool ReformatFlagA,
                                 bool ReformatFlagB) {
  if (!FMVData)
    return;
  // OnlyTail moves behind the two flags in this call. All of these are plain bools, so a swapped
  // pair would compile without a warning.
  FMVData->FormatDocument(KeepPosition, FullFormat, ReformatFlagA, ReformatFlagB, OnlyTail, Canvas(), 0,
                          false);
  // Formatting can move the item the popup button belongs to, so the button is updated after every
  // format.
  RefreshSmartPopup();
}

void TCustomMarrowView::RefreshSmartPopup() { FMVData->UpdateSmartPopup(*FMVData); }

void TCustomMarrowView::ResetFormatting() {
  // The auto-scroll timer is stopped before the layout it scrolls over is dropped.
  StopAutoScrollTimer();
  FMVData->ResetFormatting();
}

// The layout goes first and the items after it, so that layout data does not refer to items
// already deleted.
void TCustomMarrowView::Clear() {
  ResetFormatting();
  FMVData->Clear();
}

// --- Content and queries ---

TCustomMarrowView::TSpellingPause::TSpellingPause(TCustomMarrowView& View) : FSpeller(View.FSpeller.get()) {
  // Checking stops before the document changes and resumes when the guard leaves its scope, which
  // also covers early returns and exceptions. Without a speller the guard does nothing. It keeps a
  // plain pointer, so the view must not replace its speller while a guard is alive.
  if (FSpeller != nullptr)
    FSpeller->StopChecking(false);
}

TCustomMarrowView::TSpellingPause::~TSpellingPause() {
  if (FSpeller != nullptr)
    FSpeller->DelayAndResume();
}

void TCustomMarrowView::AddTextItem(const std::string& Text, int32_t StyleNo, int32_t ParaNo, const TMVTag& Tag) {
  TSpellingPause Pause(*this);
  FMVData->AddTextInternal(Text, StyleNo, ParaNo, Tag);
}

void TCustomMarrowView::AddTextToLine(const std::string& Text, int32_t StyleNo, const TMVTag& Tag) {
  TSpellingPause Pause(*this);
  // The paragraph number is fixed at -1, which is the only difference from AddTextItem.
  FMVData->AddTextInternal(Text, StyleNo, -1, Tag);
}

void TCustomMarrowView::AddTextLineA(const AnsiString& Text, int32_t StyleNo, int32_t ParaNo, const TMVTag& Tag) {
  TSpellingPause Pause(*this);
  FMVData->AddText(Text, StyleNo, ParaNo, Tag);
}

void TCustomMarrowView::AddTextNoTag(const std::string& Text, int32_t StyleNo, int32_t ParaNo) {
  TSpellingPause Pause(*this);
  FMVData->AddTextNoTag(Text, StyleNo, ParaNo);
}

bool TCustomMarrowView::AddTextLines(const std::string& Text, int32_t StyleNo, int32_t FirstParaNo,
                                     int32_t ParaNo) {
  TSpellingPause Pause(*this);
  return mvx::AddTextLines(*FMVData, Text, StyleNo, FirstParaNo, ParaNo);
}

// The view takes ownership and passes it to the document, so the caller must not rely on a raw
// pointer it kept unless the document still holds the item.
void TCustomMarrowView::AddItem(const std::string& Text, std::unique_ptr<TCustomMVItemInfo> Item) {
  TSpellingPause Pause(*this);
  FMVData->AddItem(Text, std::move(Item));
}

int32_t TCustomMarrowView::GetItemCount() const { return FMVData->GetItemCount(); }

// The position in front of an item's content: text items, whose style number is 0 or more, count
// from 1, and all other items start at 0.
int32_t TCustomMarrowView::GetOffsBeforeItem(int32_t ItemNo) const {
  return FMVData->GetItemStyleNo(ItemNo) >= 0 ? 1 : 0;
}

void TCustomMarrowView::Deselect() { FMVData->Deselect(nullptr, true); }

// No Invalidate is called here, so a caller that wants the new selection shown adds it, as
// ExecuteAction does.
void TCustomMarrowView::SelectAll() { FMVData->SelectAllDrawItems(); }

// The fr values are bit numbers and have to be shifted, while the mvse values are masks already.
// Options with only bit frDown set gives exactly mvseDown; bits of the find dialog that have no
// counterpart here are dropped.
uint8_t TCustomMarrowView::FindOptionsToSearchOptions(uint16_t Options) {
  uint8_t Result = 0;
  if ((Options & (1u << frMatchCase)) != 0)
    Result |= mvseMatchCase;
  if ((Options & (1u << frDown)) != 0)
    Result |= mvseDown;
  if ((Options & (1u << frWholeWord)) != 0)
    Result |= mvseWholeWord;
  return Result;
}

bool TCustomMarrowView::SearchText(const std::string& Text, uint8_t Options) {
  // Without mvseDown the search runs upwards. The three masks become separate bools in the order
  // down, match case, whole word.
  const bool Found = FMVData->SearchText((Options & mvseDown) != 0, (Options & mvseMatchCase) != 0,
                                         (Options & mvseWholeWord) != 0, false, false, Text);
  if (Found)
    Invalidate();
  return Found;
}

bool TCustomMarrowView::AssignSoftPageBreaks(TCustomMVPrint& Print) {
  // An unformatted print has no pages to take breaks from. The breaks the document already has are
  // left alone in that case.
  if (!Print.Formatted())
    return false;
  FMVData->RebuildSoftPageBreaks(Print.MainData());
  return true;
}

void TCustomMarrowView::ClearSoftPageBreaks() {
  if (FMVData->ClearSoftPageBreaks())
    Invalidate();
}

// Puts the viewer between its child controls, so that Tab can return to it and reach the links
// that lie between two controls. If the base list is viewer, A, B, the result is viewer, A,
// viewer, B, viewer.
void TCustomMarrowView::GetTabOrderList(std::vector<TCustomControl*>& List) {
  TMVScroller::GetTabOrderList(List);
  if (FTabNavigation == mvtnNone)
    return;
  // Going from the end down keeps the indexes still to be visited valid, because an insertion
  // moves only later entries. The last index handled is 2. The test comes before the decrement
  // takes effect, so a list of two or fewer entries never enters the loop, although size_t cannot
  // go below 0.
  for (size_t I = List.size(); I-- > 2;)
    if (List[I]->Parent() == this)
      List.insert(List.begin() + std::ptrdiff_t(I), this);
  // A list with a single entry has no control to come back from, so nothing is appended.
  if (List.size() > 1)
    List.push_back(this);
}

namespace {

// A document of one text item without text is empty for select-all.
bool DocumentIsEmpty(const TCustomMVData& Data) {
  if (Data.GetItemCount() == 0)
    return true;
  // A lone item that is not text, such as a picture, counts as content. The style number is tested
  // first, so the text is read only from a text item.
  return Data.GetItemCount() == 1 && Data.GetItem(0)->StyleNo >= 0 && Data.GetItemTextA(0).empty();
}

}  // namespace

bool TCustomMarrowView::ExecuteAction(TBasicAction& Action) {
  if (dynamic_cast<TEditCopy*>(&Action) != nullptr) {
    // The result of the copy is not passed on: the action counts as handled even if nothing
    // reached the clipboard.
    CopyToClipboard();
    return true;
  }
  if (dynamic_cast<TEditSelectAll*>(&Action) != nullptr) {
    SelectAll();
    Invalidate();
    return true;
  }
  return TMVScroller::ExecuteAction(Action);
}

bool TCustomMarrowView::UpdateAction(TBasicAction& Action) {
  // Without the focus the view leaves the action to the base class, so its selection does not
  // enable or disable commands meant for another control.
  if (!Focused())
    return TMVScroller::UpdateAction(Action);
  if (dynamic_cast<TEditCopy*>(&Action) != nullptr) {
    Action.Enabled = SelectionExists();
    return true;
  }
  if (dynamic_cast<TEditSelectAll*>(&Action) != nullptr) {
    Action.Enabled = !DocumentIsEmpty(*FMVData);
    return true;
  }
  return TMVScroller::UpdateAction(Action);
}

bool TCustomMarrowView::SelectionExists() { return FMVData->SelectionExists(true, true); }

std::string TCustomMarrowView::GetSelText() { return FMVData->GetSelText(false); }

// With true the data returns the selection as UTF-16 kept in a byte string, which has to be
// converted before it is usable as wide text.
WideString TCustomMarrowView::GetSelTextW() { return mvx::ItemBytesToWide(FMVData->GetSelText(true)); }

void TCustomMarrowView::DeleteUnusedStyles(bool TextStyles, bool ParaStyles, bool ListStyles) {
  FMVData->DeleteUnusedStyles(TextStyles, ParaStyles, ListStyles);
}

bool TCustomMarrowView::CopyToClipboard() {
  // Only the platform's Exception becomes a false result; an exception of any other type reaches
  // the caller.
  try {
    return FMVData->CopyToClipboard(GetBackgroundColor(), FBackground.get());
  } catch (const Exception&) {
    return false;
  }
}

bool TCustomMarrowView::IsCopyShortcut(TShiftState Shift, TKey Key) {
  // Ctrl+C or Ctrl+Insert, with or without Shift. Alt rules it out because many keyboards report
  // AltGr as Ctrl+Alt, and typing a character that way must not copy.
  return (Shift & mvx::ShiftCtrl) != 0 && (Shift & mvx::ShiftAlt) == 0 && (Key == 'C' || Key == VK_INSERT);
}

bool TCustomMarrowView::IsCutShortcut(TShiftState Shift, TKey Key) {
  if ((Shift & mvx::ShiftCtrl) != 0 && (Shift & mvx::ShiftAlt) == 0 && Key == 'X')
    return true;
  // An exact comparison: Shift must be the only thing set in the state, so Ctrl+Shift+Delete is
  // not a cut. IsPasteShortcut treats Shift+Insert in the same way.
  return Shift == mvx::ShiftShift && Key == VK_DELETE;
}

bool TCustomMarrowView::IsPasteShortcut(TShiftState Shift, TKey Key) {
  if ((Shift & mvx::ShiftCtrl) != 0 && (Shift & mvx::ShiftAlt) == 0 && Key == 'V')
    return true;
  return Shift == mvx::ShiftShift && Key == VK_INSERT;
}

// --- Native format, text, RTF and HTML ---

TMVLayoutInfo TCustomMarrowView::CreateLayoutInfo() const {
  // The fields here and in ApplyLayoutInfo form a pair: a value added to one must be added to the
  // other, or it is lost between saving and loading.
  TMVLayoutInfo Info;
  Info.LeftMargin = FLeftMargin;
  Info.RightMargin = FRightMargin;
  Info.TopMargin = FTopMargin;
  Info.BottomMargin = FBottomMargin;
  Info.MinTextWidth = FMinTextWidth;
  Info.MaxTextWidth = FMaxTextWidth;
  Info.BiDiMode = uint8_t(BiDiMode());
  return Info;
}

void TCustomMarrowView::ApplyLayoutInfo(const TMVLayoutInfo& Info) {
  // The fields are written directly, so the margins and widths take effect only with the next
  // format.
  FLeftMargin = Info.LeftMargin;
  FRightMargin = Info.RightMargin;
  FTopMargin = Info.TopMargin;
  FBottomMargin = Info.BottomMargin;
  FMinTextWidth = Info.MinTextWidth;
  FMaxTextWidth = Info.MaxTextWidth;
  // The caller formats: the BiDiMode change must not.
  FMVData->ApplyingLayout = true;
  // The flag has to come down on both paths. If it stayed up after an exception, later changes of
  // the direction would no longer format the document.
  try {
    // The byte comes from a file and may hold anything. A value above mvbdRightToLeft is turned
    // into mvbdUnspecified instead of being cast to an enumerator that does not exist.
    SetBiDiMode(Info.BiDiMode <= mvbdRightToLeft ? TMVBiDiMode(Info.BiDiMode) : mvbdUnspecified);
  } catch (...) {
    FMVData->ApplyingLayout = false;
    throw;
  }
  FMVData->ApplyingLayout = false;
}

bool TCustomMarrowView::InsertMVFFromStream(TStream& Stream, int32_t Index) {
  TSpellingPause Pause(*this);
  // The reader gets a copy that starts as the current colour, so a stream without a colour leaves
  // it unchanged. It is written back to the field directly, without the repaint SetColor would
  // cause.
  TColor Color = FColor;
  const bool Result =
      mvx::InsertMVFFromStreamAt(*FMVData, Stream, Index, false, nullptr, FBackground.get(), Color);
  FColor = Color;
  return Result;
}

bool TCustomMarrowView::LoadMVFFromStream(TStream& Stream) {
  TSpellingPause Pause(*this);
  TColor Color = FColor;
  TMVLayoutInfo Layout;
  // The two calls are made for their effect, not their result. They must come before the read, and
  // TakeDocumentExtras after it collects what the document then holds.
  FMVData->DocProperties();  // what the file does not give stays as it is
  FMVData->DocParameters();
  const bool Result = mvx::LoadMVFFromStream(*FMVData, Stream, Color, &Layout, FBackground.get());
  FMVData->TakeDocumentExtras();
  // Loaded stays false when the stream brought no layout, and the view then keeps its margins,
  // widths and direction.
  if (Layout.Loaded)
    ApplyLayoutInfo(Layout);
  FColor = Color;
  return Result;
}

// The same steps in the same order as LoadMVFFromStream, with a file as the source; a change to
// one belongs in the other.
bool TCustomMarrowView::LoadMVF(const std::string& FileName) {
  TSpellingPause Pause(*this);
  TColor Color = FColor;
  TMVLayoutInfo Layout;
  FMVData->DocProperties();
  FMVData->DocParameters();
  const bool Result = mvx::LoadMVFFromFile(*FMVData, FileName, Color, &Layout, FBackground.get());
  FMVData->TakeDocumentExtras();
  if (Layout.Loaded)
    ApplyLayoutInfo(Layout);
  FColor = Color;
  return Result;
}

// The viewer's selection in the native format, as a copy writes it: a table holding a selection
// of cells writes those cells; nothing selected writes nothing.
static bool SaveSelectedMVF(TCustomMVFormattedData& Data, TStream& Stream, TColor Color,
                            const TMVBackground* Background) {
  TMVStoreRange Range;
  Data.GetSelectionBounds(Range.StartNo, Range.EndNo, Range.StartOffs, Range.EndOffs, true);
  // A chosen item with a selection of its own overrides the document's range. If it is item 4, the
  // range becomes item 4 from offset 0 to 1, which is the whole of an item that is not text.
  if (Data.InteractionOrNone().ChosenItem != nullptr &&
      Data.InteractionOrNone().ChosenItem->HasOwnSelection()) {
    const int32_t ItemNo = Data.GetItemNo(Data.InteractionOrNone().ChosenItem);
    Range = TMVStoreRange{ItemNo, ItemNo, 0, 1};
  }
  return mvx::SaveMVFSelection(Data, Stream, Range, Color, Background);
}

bool TCustomMarrowView::SaveMVFToStream(TStream& Stream, bool SelectionOnly) {
  // A saved selection carries no layout. Margins, widths and direction are written only with the
  // whole document.
  if (SelectionOnly)
    return SaveSelectedMVF(*FMVData, Stream, FColor, FBackground.get());
  const TMVLayoutInfo Layout = CreateLayoutInfo();
  return mvx::SaveMVFToStream(*FMVData, Stream, SelectionOnly, FColor, FBackground.get(), &Layout);
}

bool TCustomMarrowView::SaveMVF(const std::string& FileName, bool SelectionOnly) {
  if (SelectionOnly) {
    try {
      TAtomicFileStream Stream(FileName);
      if (!SaveSelectedMVF(*FMVData, Stream, FColor, FBackground.get()))
        return false;
      // Reached only after the whole selection has been written. A false result or an exception
      // leaves the stream uncommitted.
      Stream.Commit();
      return true;
    } catch (const Exception& E) {
      // The caller gets only false, so the message is recorded for whoever wants to report why the
      // save failed.
      mvx::RecordFailureReason(E.Message());
    } catch (...) {
      mvx::RecordFailureReason("the file could not be written");
    }
    return false;
  }
  const TMVLayoutInfo Layout = CreateLayoutInfo();
  return mvx::SaveMVFToFile(*FMVData, FileName, SelectionOnly, FColor, FBackground.get(), &Layout);
}

bool TCustomMarrowView::LoadText(const std::string& FileName, int32_t StyleNo, int32_t ParaNo,
                                 bool AsSingleParagraph) {
  TSpellingPause Pause(*this);
  return mvx::LoadTextFromFile(*FMVData, FileName, StyleNo, ParaNo, AsSingleParagraph);
}

bool TCustomMarrowView::LoadTextW(const std::string& FileName, int32_t StyleNo, int32_t ParaNo,
                                  bool AsSingleParagraph) {
  TSpellingPause Pause(*this);
  return mvx::LoadUnicodeTextFromFile(*FMVData, FileName, StyleNo, ParaNo, AsSingleParagraph);
}

bool TCustomMarrowView::SaveText(const std::string& FileName, int32_t LineWidth) {
  // The last argument chooses the encoding: false here for single-byte text, true in SaveTextW for
  // Unicode.
  return mvx::SaveTextToFile(*FMVData, FileName, LineWidth, false);
}

bool TCustomMarrowView::SaveTextW(const std::string& FileName, int32_t LineWidth) {
  return mvx::SaveTextToFile(*FMVData, FileName, LineWidth, true);
}

namespace {

bool SaveTextOf(TCustomMVFormattedData& Data, const std::string& Path, TStream& Stream, int32_t LineWidth,
                bool SelectionOnly, bool TextOnly, bool Unicode) {
  // A null range stands for the whole document.
  if (!SelectionOnly)
    return mvx::SaveTextToStream(Data, Path, Stream, LineWidth, nullptr, TextOnly, Unicode, false);
  // Tested before the bounds are asked for, and reported as success, so a caller cannot tell an
  // empty selection from a written one by the result.
  if (!Data.SelectionExists(false, false))
    return true;  // an empty selection writes nothing
  mvx::TMVTextRange Range;
  Data.GetSelectionItemBounds(Range.StartItem, Range.StartOffset, Range.EndItem, Range.EndOffset, true);
  return mvx::SaveTextToStream(Data, Path, Stream, LineWidth, &Range, TextOnly, Unicode, false);
}

}  // namespace

bool TCustomMarrowView::SaveTextToStream(const std::string& Path, TStream& Stream, int32_t LineWidth,
                                         bool SelectionOnly, bool TextOnly) {
  return SaveTextOf(*FMVData, Path, Stream, LineWidth, SelectionOnly, TextOnly, false);
}

bool TCustomMarrowView::SaveTextToStreamW(const std::string& Path, TStream& Stream, int32_t LineWidth,
                                          bool SelectionOnly, bool TextOnly) {
  return SaveTextOf(*FMVData, Path, Stream, LineWidth, SelectionOnly, TextOnly, true);
}

// RTF and HTML go through the writers the formats library installs, run by the document (an
// editor's keeps its hyperlinks active meanwhile).
bool TCustomMarrowView::SaveRTFToStream(TStream& Stream, bool SelectionOnly) {
  // The slot is an empty function until a library installs a writer; calling it then would throw,
  // so it is tested first. The same test opens each RTF and HTML method.
  const auto& Writer = mvx::ViewerDocumentWriters().SaveRTF;
  if (!Writer)
    return false;
  try {
    // Any exception ends as false, whatever its type, so no failure of an installed writer reaches
    // the caller.
    return FMVData->RunWriter([&] { return Writer(*this, Stream, SelectionOnly); });
  } catch (...) {
    return false;
  }
}

bool TCustomMarrowView::SaveRTF(const std::string& FileName, bool SelectionOnly) {
  const auto& Writer = mvx::ViewerDocumentWriters().SaveRTFFile;
  if (!Writer)
    return false;
  try {
    return FMVData->RunWriter([&] { return Writer(*this, FileName, SelectionOnly); });
  } catch (...) {
    return false;
  }
}

bool TCustomMarrowView::LoadRTF(const std::string& FileName) {
  std::unique_ptr<TFileStream> File;
  try {
    // Opened before anything else, so a missing file returns false without touching the reader's
    // base path. The share mode lets the file be read while another program has it open.
    File = std::make_unique<TFileStream>(FileName, fmOpenRead | fmShareDenyNone);
  } catch (...) {
    return false;
  }
  // Linked pictures are found beside the file while it is read; the old base path comes back
  // however the read ends.
  TMVRTFReaderProperties* Reader = RTFReadProperties();
  // Without reader properties there is no base path to set, and the file is read like any other
  // stream.
  if (Reader == nullptr)
    return LoadRTFFromStream(*File);
  // The scope object needs a name: an unnamed temporary would restore the old path at the end of
  // its own statement, before the file is read.
  const TMVRTFBasePathScope Scope(*Reader, FileName);
  return LoadRTFFromStream(*File);
}

bool TCustomMarrowView::LoadRTFFromStream(TStream& Stream) {
  const auto& Reader = mvx::ViewerDocumentWriters().LoadRTF;
  if (!Reader)
    return false;
  // Placed after the test for a reader, so a call that cannot load anything does not interrupt
  // spelling, and outside the try block, so checking resumes after a failure too.
  TSpellingPause Pause(*this);
  try {
    return Reader(*this, Stream);
  } catch (...) {
    return false;
  }
}

// Sets the state that SaveHTMLImage reads while a writer is running, so it must be called before
// the writer. The counter goes back to 0 for each export, and the background colour is resolved
// once so that all images of one export use the same one.
void TCustomMarrowView::StartHTMLExport(const std::string& ImagesPrefix, uint32_t SaveOptions) {
  FHTMLImagesPrefix = ImagesPrefix;
  FHTMLSaveOptions = SaveOptions;
  FHTMLImageBackColor = GetBackgroundColor();
  FHTMLImageCounter = 0;
}

bool TCustomMarrowView::SaveHTML(const std::string& FileName, const std::string& Title,
                                 const std::string& ImagesPrefix, uint32_t SaveOptions) {
  const auto& Writer = mvx::ViewerDocumentWriters().SaveHTML;
  if (!Writer)
    return false;
  // Comes after the test for a writer, so an export that cannot start leaves the state of the
  // previous one unchanged.
  StartHTMLExport(ImagesPrefix, SaveOptions);
  try {
    return FMVData->RunWriter([&] { return Writer(*this, FileName, Title, ImagesPrefix, SaveOptions); });
  } catch (...) {
    return false;
  }
}

bool TCustomMarrowView::SaveHTMLEx(const std::string& FileName, const std::string& Title,
                                   const std::string& ImagesPrefix, const std::string& ExtraStyles,
                                   const std::string& ExternalCSS, const std::string& CheckpointPrefix,
                                   uint32_t SaveOptions) {
  const auto& Writer = mvx::ViewerDocumentWriters().SaveHTMLEx;
  if (!Writer)
    return false;
  // The extra styles, external style sheet and checkpoint prefix go straight to the writer; only
  // the prefix and options are kept for the images.
  StartHTMLExport(ImagesPrefix, SaveOptions);
  try {
    return FMVData->RunWriter([&] {
      return Writer(*this, FileName, Title, ImagesPrefix, ExtraStyles, ExternalCSS, CheckpointPrefix, SaveOptions);
    });
  } catch (...) {
    return false;
  }
}

bool TCustomMarrowView::SaveHTMLImage(int32_t Kind, const std::string& Path, TGraphic& Graphic,
                                      std::string& Location) {
  // Only this bit is looked at here: save options of 5 ask for images to be overwritten, 4 does
  // not.
  constexpr uint32_t OverrideImages = 1;  // bit 0 of the save options
  try {
    // Any Kind other than 1 is treated as 0.
    FMVData->SaveImageForHTML(Kind == 1 ? 1 : 0, FHTMLImagesPrefix, Location, Graphic, FHTMLImageBackColor,
                              (FHTMLSaveOptions & OverrideImages) != 0, FHTMLImageCounter, Path);
    return true;
  } catch (const Exception&) {
  } catch (const std::exception&) {
  }
  // A location set before the failure must not end up in the page, so the caller gets an empty
  // string together with false. Exceptions of neither caught type pass through.
  Location.clear();
  return false;
}

// --- Cursors ---

TCursorShape TCustomMarrowView::CursorShape(TCursor Value) const {
  // Only the viewer's own two cursors are translated here; every other value is left to the base
  // class.
  if (Value == crJump)
    return cshHand;
  if (Value == crLineSelect)
    return cshFlipArrow;
  return TMVScroller::CursorShape(Value);
}

// --- Published properties ---

const TTypeInfo& TCustomMarrowView::StaticType() {
  using T = TCustomMarrowView;
  // The last argument of most entries is the property's default and has to match what a new view
  // holds: bsSingle, for example, stands both here and in the constructor. The names are plain
  // strings, so the compiler does not notice when one differs from its enumerator or is out of
  // order.
  return mvx::DefineType<T, TComponent>("TCustomMarrowView", [](auto& B) {
    B.Enumeration("AnimationMode", {"mvaniDisabled", "mvaniManualStart", "mvaniOnFormat"}, &T::AnimationMode,
                  &T::SetAnimationMode, mvaniManualStart);
    B.Enumeration("BackgroundStyle",
                  {"bsNoBitmap", "bsStretched", "bsTiled", "bsTiledAndScrolled", "bsCentered", "bsTopLeft",
                   "bsTopRight", "bsBottomLeft", "bsBottomRight"},
                  &T::BackgroundStyle, &T::SetBackgroundStyle, bsNoBitmap);
    B.Enumeration("BiDiMode", {"mvbdUnspecified", "mvbdLeftToRight", "mvbdRightToLeft"}, &T::BiDiMode,
                  &T::SetBiDiMode, mvbdUnspecified);
    B.Enumeration("BorderStyle", {"bsNone", "bsSingle"}, &T::BorderStyle, &T::SetBorderStyle, bsSingle);
    B.Integer("BottomMargin", &T::BottomMargin, &T::SetBottomMargin, 5);
    B.Color("Color", &T::Color, &T::SetColor, clNone);
    B.Enumeration("CPEventKind", {"cpeNone", "cpeAsSectionStart", "cpeWhenVisible"}, &T::CPEventKind,
                  &T::SetCPEventKind, cpeNone);
    B.Cursor("Cursor", &T::Cursor, &T::SetCursor, 0);
    TPropInfo& Delimiters = B.String("Delimiters", &T::Delimiters, &T::SetDelimiters);
    // A string property is given no default value above, so this function decides instead: the
    // delimiters are stored only when they differ from the standard set.
    Delimiters.Stored = [](const TPersistent& O) {
      return static_cast<const T&>(O).Delimiters() != DefaultDelimiters();
    };
    B.Enumeration("DoInPaletteMode",
                  {"mvpaDoNothing", "mvpaAssignPalette", "mvpaCreateCopies", "mvpaCreateCopiesEx"},
                  &T::DoInPaletteMode, &T::SetDoInPaletteMode, mvpaCreateCopies);
    B.Integer("FirstJumpNo", &T::FirstJumpNo, &T::SetFirstJumpNo, 0);
    B.Boolean("HScrollVisible", &T::HScrollVisible, &T::SetHScrollVisible, true);
    B.Integer("LeftMargin", &T::LeftMargin, &T::SetLeftMargin, 5);
    B.Integer("MaxLength", &T::MaxLength, &T::SetMaxLength, 0);
    B.Integer("MaxTextWidth", &T::MaxTextWidth, &T::SetMaxTextWidth, 0);
    B.Integer("MinTextWidth", &T::MinTextWidth, &T::SetMinTextWidth, 0);
    B.Set("Options",
          {"mvoAllowSelection", "mvoSingleClick", "mvoScrollToEnd", "mvoClientTextWidth", "mvoShowCheckpoints",
           "mvoShowPageBreaks", "mvoShowSpecialCharacters", "mvoTagsArePChars", "mvoAutoCopyText",
           "mvoAutoCopyUnicodeText", "mvoAutoCopyMVF", "mvoAutoCopyImage", "mvoAutoCopyRTF",
           "mvoFormatInvalidate", "mvoDblClickSelectsWord", "mvoRClickDeselects", "mvoDisallowDrag",
           "mvoShowItemHints", "mvoFastFormatting"},
          &T::Options, &T::SetOptions, int64_t(DefaultOptions));
    B.Set("RTFOptions",
          {"mvrtfSaveStyleSheet", "mvrtfDuplicateUnicode", "mvrtfSaveEMFAsWMF", "mvrtfSaveJpegAsJpeg",
           "mvrtfSaveBitmapDefault", "mvrtfSaveEMFDefault", "mvrtfSavePicturesBinary", "mvrtfPNGInsteadOfBitmap",
           "mvrtfSaveDocParameters"},
          &T::RTFOptions, &T::SetRTFOptions, int64_t(DefaultRTFOptions));
    B.Set("MVFOptions",
          {"mvfoSavePicturesBody", "mvfoSaveControlsBody", "mvfoIgnoreUnknownPicFmt", "mvfoIgnoreUnknownCtrls",
           "mvfoConvUnknownStylesToZero", "mvfoConvLargeImageIdxToZero", "mvfoSaveBinary", "mvfoUseStyleNames",
           "mvfoSaveBack", "mvfoLoadBack", "mvfoSaveTextStyles", "mvfoSaveParaStyles", "mvfoSaveLayout",
           "mvfoLoadLayout", "mvfoSaveDocProperties", "mvfoLoadDocProperties"},
          &T::MVFOptions, &T::SetMVFOptions, int64_t(DefaultMVFOptions));
    B.Enumeration("MVFParaStylesReadMode", {"mvf_sIgnore", "mvf_sInsertMap", "mvf_sInsertMerge"},
                  &T::MVFParaStylesReadMode, &T::SetMVFParaStylesReadMode, mvf_sInsertMerge);
    B.Enumeration("MVFTextStylesReadMode", {"mvf_sIgnore", "mvf_sInsertMap", "mvf_sInsertMerge"},
                  &T::MVFTextStylesReadMode, &T::SetMVFTextStylesReadMode, mvf_sInsertMerge);
    B.Integer("RightMargin", &T::RightMargin, &T::SetRightMargin, 5);
    B.Enumeration("TabNavigation", {"mvtnNone", "mvtnTab", "mvtnCtrlTab"}, &T::TabNavigation,
                  &T::SetTabNavigation, mvtnTab);
    B.Integer("TopMargin", &T::TopMargin, &T::SetTopMargin, 5);
    B.Boolean("Tracking", &T::Tracking, &T::SetTracking, true);
    B.Boolean("UseXPThemes", &T::UseXPThemes, &T::SetUseXPThemes, true);
    B.Enumeration("VAlign", {"tlTop", "tlCenter", "tlBottom"}, &T::VAlign, &T::SetVAlign, tlTop);
    B.Boolean("VScrollVisible", &T::VScrollVisible, &T::SetVScrollVisible, true);
    B.Integer("WheelStep", &T::WheelStep, &T::SetWheelStep, 2);
    B.Boolean("WordWrap", &T::WordWrap, &T::SetWordWrap, true);
  });
}

// Adds no properties of its own; everything published comes from the base type named in the
// template arguments.
const TTypeInfo& TMarrowView::StaticType() {
  return mvx::DefineType<TMarrowView, TCustomMarrowView>("TMarrowView", [](auto&) {});
}
