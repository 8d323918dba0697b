// Start-up of RTF reading: the viewer's RTF load, the import settings views make, and paste and
// drop reading RTF through the document builder.
#include "engine/edit/Paste.h"
#include "engine/layout/MarrowView.h"
#include "engine/layout/ViewerData.h"
#include "engine/model/FormatSupport.h"
#include "formats/rtf/RTFFragment.h"
#include "formats/rtf/RTFImport.h"

namespace mvx {

namespace {
// The view's own settings when it has them, else the defaults; with ReadDocParameters the page
// setup goes to the view's parameters.
bool LoadViewerRTF(TCustomMarrowView& View, TStream& Stream) {
  TCustomMVData& Data = View.MVData();
  TMVRTFReaderProperties* Own = Data.GetRTFReadProperties();
  TMVRTFImportSettings Defaults;
  auto* Settings = Own != nullptr ? dynamic_cast<TMVRTFImportSettings*>(Own) : &Defaults;
  if (Settings == nullptr)
    return Data.LoadRTFFromStream(Stream) == rtf_ec_OK;
  TMVDocParameters* Saved = Settings->DocParameters;
  if (Settings->ReadDocParameters && Settings->DocParameters == nullptr)
    Settings->DocParameters = View.DocParameters();
  const int32_t OldLast = Data.GetItemCount() - 1;
  const int32_t Result = Settings->ReadRTFStream(Stream, Data);
  Settings->DocParameters = Saved;
  Data.MergeItemsInRange(OldLast, Data.GetItemCount() - 1);
  return Result == rtf_ec_OK;
}
}  // namespace

void InstallRTFReader() {
  ViewerDocumentWriters().LoadRTF = LoadViewerRTF;
  SetRTFReadPropertiesMaker([] { return std::make_unique<TMVRTFImportSettings>(); });
  InstallRTFFragmentReader();
}

}  // namespace mvx
