// The requests that writers and readers make of a document and that reach the control's events:
// every document passes them to its absolute root; a root without a control answers the
// defaults written here (a viewer's document overrides them, ViewerData.cpp).
#include "engine/model/CustomMVData.h"

#include "engine/model/EditServices.h"
#include "platform/graphics/Graphic.h"

namespace {

// The absolute root of Data when it is another document, else null.
TCustomMVData* OtherAbsoluteRoot(const TCustomMVData& Data) {
  // A null root and a root that is this document both come out as null, so callers test one
  // pointer. Without the comparison with this, the root would forward each request to itself and
  // recurse without end.
  TCustomMVData* Root = Data.GetAbsoluteRootData();
  return Root == &Data ? nullptr : Root;
}

}  // namespace

std::string TCustomMVData::GetJumpURL(int32_t Id) {
  if (TCustomMVData* Root = OtherAbsoluteRoot(*this))
    return Root->GetJumpURL(Id);
  return "";
}

// Goes up through GetRootData, not through the absolute root as most requests here do, so each
// document on the way may answer GetURL in its own manner. Only where no other root is left does
// the request turn into GetJumpURL, which then looks for the absolute root itself.
std::string TCustomMVData::GetURL(int32_t Id) {
  TCustomMVData* Root = GetRootData();
  if (Root != nullptr && Root != this)
    return Root->GetURL(Id);
  return GetJumpURL(Id);
}

// False at the root itself, since this default has no control to ask.
bool TCustomMVData::HasProgressHandler() const {
  const TCustomMVData* Root = OtherAbsoluteRoot(*this);
  return Root != nullptr && Root->HasProgressHandler();
}

// With no other root the report is dropped silently; callers need no check before reporting
// progress.
void TCustomMVData::DoProgress(TMVLongOperation Operation, TMVProgressStage Stage, uint8_t PercentDone) {
  if (TCustomMVData* Root = OtherAbsoluteRoot(*this))
    Root->DoProgress(Operation, Stage, PercentDone);
}

std::string TCustomMVData::SaveComponentToFile(const std::string& Path, IMVControl& Control,
                                               TMVSaveFormat Format) {
  if (TCustomMVData* Root = OtherAbsoluteRoot(*this))
    return Root->SaveComponentToFile(Path, Control, Format);
  return "";
}

void TCustomMVData::ReadHyperlink(const std::string& Target, const std::string& Extras, TMVLoadFormat DocFormat,
                                  int32_t& StyleNo, TMVTag& Tag, std::string& Name) {
  if (TCustomMVData* Root = OtherAbsoluteRoot(*this)) {
    Root->ReadHyperlink(Target, Extras, DocFormat, StyleNo, Tag, Name);
    // The root has already settled StyleNo, Tag and Name, so the defaults below must not be
    // applied on top of its answer.
    return;
  }
  // Target goes into the tag only under this option; otherwise Tag keeps what the caller put
  // there. Extras, DocFormat and Name play no part in the default.
  if (GetOptions().Contains(mvoTagsArePChars))
    Tag = Target;
  // Only pictures and bullets are switched to their hypertext kinds. Any other StyleNo, text
  // styles included, stays as the caller passed it.
  if (StyleNo == mvsPicture)
    StyleNo = mvsHotPicture;
  else if (StyleNo == mvsBullet)
    StyleNo = mvsHotspot;
}

// Without another root Target and Extras are left untouched, so the caller must give them their
// starting values before the call.
void TCustomMVData::WriteHyperlink(int32_t Id, TCustomMVData& Document, int32_t ItemNo, TMVSaveFormat Format,
                                   std::string& Target, std::string& Extras) {
  if (TCustomMVData* Root = OtherAbsoluteRoot(*this))
    Root->WriteHyperlink(Id, Document, ItemNo, Format, Target, Extras);
}

std::unique_ptr<TGraphic> TCustomMVData::ImportPicture(const std::string& Location, int32_t Width, int32_t Height,
                                                       bool& Invalid) {
  if (TCustomMVData* Root = OtherAbsoluteRoot(*this))
    return Root->ImportPicture(Location, Width, Height, Invalid);
  // Set explicitly because the caller may pass an uninitialised flag; a null result with Invalid
  // false means just that no picture was supplied.
  Invalid = false;
  return nullptr;
}

std::unique_ptr<TGraphic> TCustomMVData::MVFPictureNeeded(const std::string& Name, const TMVTag& Tag) {
  if (TCustomMVData* Root = OtherAbsoluteRoot(*this))
    return Root->MVFPictureNeeded(Name, Tag);
  return nullptr;
}

std::unique_ptr<IMVControl> TCustomMVData::MVFControlNeeded(const std::string& Name, const TMVTag& Tag) {
  if (TCustomMVData* Root = OtherAbsoluteRoot(*this))
    return Root->MVFControlNeeded(Name, Tag);
  return nullptr;
}

TCustomImageList* TCustomMVData::MVFImageListNeeded(int32_t ImageListTag) {
  if (TCustomMVData* Root = OtherAbsoluteRoot(*this))
    return Root->MVFImageListNeeded(ImageListTag);
  return nullptr;
}

// Location and DoDefault are in-out: with no other root both keep the caller's values, so
// DoDefault has to be set before the call.
void TCustomMVData::HTMLSaveImage(TCustomMVData& Document, int32_t ItemNo, const std::string& Path,
                                  TColor BackgroundColor, std::string& Location, bool& DoDefault) {
  if (TCustomMVData* Root = OtherAbsoluteRoot(*this))
    Root->HTMLSaveImage(Document, ItemNo, Path, BackgroundColor, Location, DoDefault);
}

// Obj is untyped and is handed on as it is, together with both indexes; the default reads none of
// them and adds no text.
std::string TCustomMVData::SaveRTFExtra(TMVRTFSaveArea Area, const void* Obj, int32_t Index1, int32_t Index2,
                                        bool InStyleSheet) {
  if (TCustomMVData* Root = OtherAbsoluteRoot(*this))
    return Root->SaveRTFExtra(Area, Obj, Index1, Index2, InStyleSheet);
  return "";
}

std::string TCustomMVData::SaveHTMLExtra(TMVHTMLSaveArea Area, bool CSSVersion) {
  if (TCustomMVData* Root = OtherAbsoluteRoot(*this))
    return Root->SaveHTMLExtra(Area, CSSVersion);
  return "";
}

// Answered here without asking any root, unlike GetDocParameters below.
TStringList* TCustomMVData::GetDocProperties() { return nullptr; }

// AllowCreate is only passed upwards. At the top nothing is created even when it is true, so
// callers have to be ready for null.
TMVDocParameters* TCustomMVData::GetDocParameters(bool AllowCreate) {
  TCustomMVData* Root = GetRootData();
  if (Root == nullptr || Root == this)
    return nullptr;
  return Root->GetDocParameters(AllowCreate);
}

std::string TCustomMVData::GetNoteText() const {
  if (const TCustomMVData* Root = OtherAbsoluteRoot(*this))
    return Root->GetNoteText();
  return "";
}

// Null means that the top document offers no place for the maps. Otherwise the pointer leads to
// the root's own places, shared by the documents nested in it.
TMVFReadMaps* TCustomMVData::GetMVFReadMaps() {
  TCustomMVData* Root = GetRootData();
  if (Root == nullptr || Root == this)
    return nullptr;
  return Root->GetMVFReadMaps();
}

// Does nothing and does not forward to the root, whatever Own says; this matches GetMVFReadMaps,
// which offers no places at the top.
void TCustomMVData::FreeMVFReadMaps(TMVFReadMaps& /*Maps*/, bool /*Own*/) {}
