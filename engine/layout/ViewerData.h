// TMarrowViewMVData: the root document of a viewer. It answers every document-wide setting
// from its control's properties (options, margins, client size, scroll position, colour,
// style sheet) and fires the control's events for the whole tree of nested documents.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/layout/Animation.h"
#include "engine/layout/ControlData.h"
#include "engine/layout/FormattedData.h"
#include "engine/layout/SmartPopup.h"
#include "engine/model/StandaloneMVData.h"

class TCustomMarrowView;

// Created by its viewer (GetDataClass) and destroyed by it; it borrows the viewer for its whole
// life. The control-data layer below it gives the viewer item focus, Tab navigation and the
// buffered paint.
class TMarrowViewMVData : public virtual TMVControlData, public IMVFDocumentExtras {
public:
  explicit TMarrowViewMVData(TCustomMarrowView& Owner);
  ~TMarrowViewMVData() override;
  std::string ClassName() const override { return "TMarrowViewMVData"; }

  TCustomMarrowView& MarrowView() const { return FMarrowView; }

  // --- Settings answered from the viewer ---
  bool GetWordWrap() const override;
  TMVOptions GetOptions() const override;
  void SetOptions(TMVOptions Value) override;
  TMVFOptions GetMVFOptions() const override;
  void SetMVFOptions(TMVFOptions Value) override;
  TMVRTFOptions GetRTFOptions() const override;
  void SetRTFOptions(TMVRTFOptions Value) override;
  uint8_t GetByteSetting() const override;
  void SetByteSetting(uint8_t Value) override;
  TMVFReaderStyleMode GetMVFTextStylesReadMode() const override;
  TMVFReaderStyleMode GetMVFParaStylesReadMode() const override;
  uint16_t GetControlFlags() const override;
  void SetControlFlags(uint16_t Value) override;
  int32_t GetMaxLength() const override;
  IMVStyleSheet* GetMVStyle() const override;
  TMVPaletteAction GetDoInPaletteMode() const override;
  // The viewer's palette (none unless the screen is palette-based).
  uintptr_t GetMVPalette() const override;
  TMVBiDiMode GetBiDiMode() const override;
  std::string GetDelimiters() const override;
  // The viewer's Color; clNone gives the style sheet's.
  TColor GetColor() const override;
  // The viewer's RTF import settings (made on first use); a nested document asks its root.
  TMVRTFReaderProperties* GetRTFReadProperties() const override;

  // --- The control's geometry and scrolling ---
  // By VAlign: 0 at the top; half, or all, of the space the document leaves in the window;
  // never negative.
  int32_t GetVertOffset() override;
  void GetOrigin(int32_t& X, int32_t& Y) override;
  void GetClientOrigin(int32_t& X, int32_t& Y) override;
  int32_t GetAreaWidth() override;
  int32_t GetAreaHeight() override;
  int32_t GetLeftMargin() override;
  int32_t GetRightMargin() override;
  int32_t GetTopMargin() override;
  int32_t GetBottomMargin() override;
  int32_t GetMinTextWidth() override;
  int32_t GetMaxTextWidth() override;
  int32_t GetWidth() override;
  int32_t GetHeight() override;
  int32_t GetHScrollPos() override;
  // VPos x VSmallStep less the vertical offset.
  int32_t GetVScrollPos() override;
  int32_t GetVSmallStep() override;
  TMVBackground* GetBackground() override;
  TCanvas* GetFormatCanvas() override;
  void SetDocumentAreaSize(int32_t Width, int32_t Height, bool UpdateHorizontal) override;
  void ScrollTo(int32_t Y, bool Redraw) override;
  void HScrollTo(int32_t X) override;
  // Keeps the vertical range at or below 32000 units: a taller document gets a larger unit,
  // and the 10-pixel unit comes back as soon as it fits.
  void AdjustVSmallStep() override;

  // --- The control's window ---
  void Invalidate() override;
  void Refresh() override;
  void UpdateView() override;
  void InvalidateRect(const TRect& R) override;
  void SetCursor(TCursor Cursor) override;
  TCursor GetNormalCursor() override;
  bool GetCursorClientPos(int32_t& X, int32_t& Y) override;
  bool IsControlFocused() override;
  // The viewer's window takes the keyboard focus (a click in the document).
  void SetControlFocus() override;
  // Posts message 1040 to the viewer: the drag starts once the mouse event is over.
  void PostStartDragging() override;
  // False with mvoDisallowDrag, else while no drag runs.
  bool CanStartDrag() override;

  // --- Events of the viewer ---
  // The formatted data's events of the whole tree (OnJump, OnSelect, OnMVMouseDown, ...) are
  // set by the constructor to fire the viewer's; OnSelect not while the viewer is being
  // destroyed or has no window.
  void DoMVMouseMove(int32_t Id) override;
  // OnItemAction, OnControlAction (the main document only; a nested one asks its root) and
  // OnSaveImage2.
  using TMVControlData::DoItemAction;
  // OnItemAction may change the text that is inserted (mviaInserting) or that the item's text
  // becomes (mviaTextModifying); for the other actions it gets a copy.
  void DoItemAction(TMVItemAction Action, TCustomMVItemInfo* Item, std::string& Text,
                    TCustomMVData& Document) override;
  // OnControlAction gets the item's own control: what the handler leaves there (another
  // control, or none when it takes the control) is the item's control. The style sheet's
  // CurrentMVData names Document while the event runs.
  using TMVControlData::DoControlAction;
  void DoControlAction(TMVControlAction Action, TCustomMVItemInfo* Item, int32_t ItemNo,
                       TCustomMVData& Document) override;
  void SaveImage2(TGraphic& Graphic, int32_t SaveFormat, const std::string& Path, const std::string& ImagePrefix,
                  int32_t& ImageSaveNo, std::string& Location, bool& DoDefault) override;

  // --- The requests of readers and writers: the viewer's events ---
  // Each fires the viewer's event when it is assigned (string answers start empty, DoDefault
  // true); a document without the main-document bit (a cell editor's) passes the request on to
  // its absolute root as every nested document does.
  // OnURLNeeded.
  std::string GetJumpURL(int32_t Id) override;
  bool HasProgressHandler() const override;
  void DoProgress(TMVLongOperation Operation, TMVProgressStage Stage, uint8_t PercentDone) override;
  // OnSaveItemToFile: true when the handler took the item (cleared DoDefault).
  bool SaveItemToFile(const std::string& Path, TCustomMVData& Data, int32_t ItemNo, TMVSaveFormat Format,
                      bool Unicode, std::string& Text) const override;
  std::string SaveComponentToFile(const std::string& Path, IMVControl& Control, TMVSaveFormat Format) override;
  // The document's defaults (string tags take the target; a picture becomes a hyperlink picture
  // and a bullet a hotspot), then OnReadHyperlink.
  void ReadHyperlink(const std::string& Target, const std::string& Extras, TMVLoadFormat DocFormat,
                     int32_t& StyleNo, TMVTag& Tag, std::string& Name) override;
  // Extras become the item's hint in the format's form; then OnWriteHyperlink, or without it
  // OnURLNeeded gives the target. Without either the writer's target (the item's string tag)
  // stays.
  void WriteHyperlink(int32_t Id, TCustomMVData& Document, int32_t ItemNo, TMVSaveFormat Format,
                      std::string& Target, std::string& Extras) override;
  // OnImportPicture; what it gives is never invalid.
  std::unique_ptr<TGraphic> ImportPicture(const std::string& Location, int32_t Width, int32_t Height,
                                          bool& Invalid) override;
  std::unique_ptr<TGraphic> MVFPictureNeeded(const std::string& Name, const TMVTag& Tag) override;
  std::unique_ptr<IMVControl> MVFControlNeeded(const std::string& Name, const TMVTag& Tag) override;
  TCustomImageList* MVFImageListNeeded(int32_t ImageListTag) override;
  void HTMLSaveImage(TCustomMVData& Document, int32_t ItemNo, const std::string& Path, TColor BackgroundColor,
                     std::string& Location, bool& DoDefault) override;
  std::string SaveRTFExtra(TMVRTFSaveArea Area, const void* Obj, int32_t Index1, int32_t Index2,
                           bool InStyleSheet) override;
  std::string SaveHTMLExtra(TMVHTMLSaveArea Area, bool CSSVersion) override;
  // The viewer's DocProperties; none without the main-document bit.
  TStringList* GetDocProperties() override;
  // The viewer's page setup (a cell editor's: that of the control holding its table); none
  // while it has none unless AllowCreate.
  TMVDocParameters* GetDocParameters(bool AllowCreate) override;
  // The native format's document-wide lines: the viewer's DocProperties and the lines of its
  // page setup, taken from the viewer when asked. The reader stores into them; the viewer's
  // native readers then hand what was read to the viewer (TakeDocumentExtras).
  std::vector<std::string>& DocProperties() override;
  std::vector<std::string>& DocParameters() override;
  // A viewer's file holds the page-parameter record only when it has page parameters.
  bool WritesEmptyParameters() const override { return false; }
  void TakeDocumentExtras();
  // The viewer's NoteText ("?" unless set) with the main-document bit, else the root's.
  std::string GetNoteText() const override;
  // The places of the read maps: this document's own with the main-document bit, else the
  // root's. FreeMVFReadMaps frees the maps in the places (this document's own then).
  TMVFReadMaps* GetMVFReadMaps() override;
  void FreeMVFReadMaps(TMVFReadMaps& Maps, bool Own) override;
  // Whether the viewer has a handler for these events (callers that prepare costly arguments
  // ask first).
  bool HasCopyHandler() const;
  bool HasMVMouseUpHandler() const;
  bool HasMVMouseDownHandler() const;
  bool HasMVRightClickHandler() const;
  bool HasJumpHandler() const;
  bool HasMVDblClickHandler() const;
  bool HasCheckpointVisibleHandler() const;

  // The numbering lists of the whole tree are this document's with the main-document bit;
  // without it (a cell editor's) they are its root's.
  bool KeepsOwnNumberingLists() const override;

  // --- Animated pictures ---
  // The viewer's AnimationMode is not mvaniDisabled (a nested viewer's document asks its root).
  bool AnimationsEnabled() const override;
  // Lists Animator (the list is made on first use) and starts the timer at once while the
  // viewer's animations run; false when the list is full.
  bool AddAnimator(TMVPictureAnimator& Animator) override;
  // Every animation starts again.
  void ResetAnimators();

  // Stops the animations that run only after formatting, then clears the document.
  void Clear() override;

  // --- The table-cell editor open in the viewer (the scroller's chosen document) ---
  // The cell editor's control (a TCustomControl), or none.
  void* GetInplaceEditor() override;
  // Closes the cell editor; its cell takes its content back.
  void DestroyInplaceEditor() override;
  // Data (the edited cell, or the editor's document standing for it) is no longer chosen: the
  // cell editor closes, the viewer forgets the cell and its table drops its chosen cell. A
  // release that comes back here while it runs does nothing.
  void UnassignInplaceEditor(TCustomMVFormattedData* Data) override;
  // The document holding the selection while a cell is edited (the cell editor's), and the
  // item (the table) holding that document; none otherwise.
  TCustomMVFormattedData* GetSelectionSubData() const override;
  TCustomMVItemInfo* GetSelectionItem() const override;

  // --- Item hints ---
  // The hint of item ItemNo of Document (its Hint, as OnItemHint may change it); Default when
  // ItemNo is -1 or the result is empty.
  std::string GetItemHint(TCustomMVFormattedData& Document, int32_t ItemNo, const std::string& Default);
  // The hint of item ItemNo of Document under the mouse (mvoShowItemHints; Document is this one
  // or one nested in it, a table cell, a note): OnItemHint may change it; the viewer's Hint
  // becomes the text, shown at once at the pointer when it changed, taken away when empty.
  void ShowItemHint(TCustomMVFormattedData& Document, int32_t ItemNo, const std::string& Text) override;

  // --- The font information cache of a formatting run ---
  // A new cache for this document: one canvas per style with mvoFastFormatting, else one shared
  // canvas; it serves the run from now on. A cache made before is freed by the run that holds
  // it (a run may start another inside it). Nested documents (bit 8 clear) ask their root.
  void CreateFontInfoCache(TCanvas& Canvas) override;
  // The cache made for the run, or a new one for Requester (not kept).
  TMVFontInfoCache* GetFontInfoCache(TCanvas& Canvas, TCustomMVFormattedData* Requester) override;
  // Frees Cache when this data made it (forgetting it as the run's).
  void DestroyFontInfoCache(TMVFontInfoCache*& Cache) override;
  TMVFontInfoCache* FontInfoCache() const { return FFontInfoCache; }

  // --- The smart-popup button ---
  // Shows the button at item ItemNo of Data (this document or a nested one), replacing the one
  // shown before; placed at once when the document is formatted.
  void ShowSmartPopup(TCustomMVFormattedData& Data, int32_t ItemNo);
  void HideSmartPopup();
  // Places the button again after Data was formatted; a button whose item has no draw item
  // goes.
  void UpdateSmartPopup(TCustomMVFormattedData& Data);
  // The button's client rectangle now (empty without a button).
  TRect SmartPopupRect();
  std::unique_ptr<TMVSmartPopupButton> SmartPopupButton;

  // Whether the data is applying a loaded layout block (a BiDiMode change then does not
  // format).
  bool ApplyingLayout = false;
  // The viewer's animations are running (new animated pictures start at once).
  bool AnimationsStarted = false;
  // Made with the first animated picture.
  std::unique_ptr<TMVAnimatorList> Animators;

private:
  bool IsMainDocument() const;

  TCustomMarrowView& FMarrowView;  // borrowed; the viewer owns this data
  std::vector<std::string> FExtraProperties, FExtraParameters;
  TMVFReadMaps FMVFReadMaps;
  bool FUnassigningEditor = false;  // UnassignInplaceEditor is running
  TMVFontInfoCache* FFontInfoCache = nullptr;     // the newest of FOwnCaches, or none
  std::vector<TMVFontInfoCache*> FOwnCaches;      // owned: made and not destroyed yet
};
