#include "formats/rtf/RTFFragment.h"

#include "engine/edit/Paste.h"
#include "engine/model/CustomMVData.h"
#include "formats/rtf/RTFImport.h"

namespace mvx {

bool ReadRTFIntoFragment(TStream& Stream, TCustomMVData& Fragment, const std::string& BasePath) {
  // The closest existing styles: pasting adds no styles to the editor's sheet. Text that single
  // bytes cannot hold stays UTF-16.
  TMVRTFImportSettings Settings;
  Settings.SetTextStyleMode(mvrsUseClosest);
  Settings.SetParaStyleMode(mvrsUseClosest);
  Settings.SetUnicodeMode(mvruMixed);
  Settings.BasePath = BasePath;
  return Settings.ReadRTFStream(Stream, Fragment) == rtf_ec_OK;
}

void InstallRTFFragmentReader() { SetRTFFragmentReader(ReadRTFIntoFragment); }

}  // namespace mvx
