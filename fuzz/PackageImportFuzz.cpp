// Imports the input as a package of both kinds (OpenDocument text, Office Open XML document)
// into an editor, through a private work folder. None may crash, hang or grow without bound, and
// every import leaves the work folder empty. Inputs above 1 MiB are cut: the archive's limits
// are kept while inflating, so a small input reaches every one of them.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/import/PackageImport.h"
#include "engine/edit/MarrowViewEdit.h"
#include "engine/model/MVStyle.h"
#include "formats/rtf/RTFImport.h"

namespace {

constexpr size_t MaxInput = size_t(1) << 20;

void Check(bool Condition) {
  if (!Condition)
    std::abort();
}

const std::string& WorkFolder() {
  static const std::string Folder = [] {
    mvx::InstallRTFReader();
    std::string Pattern = (std::filesystem::temp_directory_path() / "fuzz-package-XXXXXX").string();
    Check(::mkdtemp(Pattern.data()) != nullptr);
    return Pattern;
  }();
  return Folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, size_t Size) {
  const std::string& Work = WorkFolder();
  const std::string_view Input(reinterpret_cast<const char*>(Bytes), std::min(Size, MaxInput));
  for (mvx::app::TPackageKind Kind : {mvx::app::pkOpenDocument, mvx::app::pkWord}) {
    TMVStyle Sheet;
    TMarrowViewEdit Editor;
    Editor.SetStyle(&Sheet);
    mvx::app::TPackageImportOptions Options;
    Options.WorkFolder = Work;
    mvx::app::ImportPackageBytes(Input, Kind, Options, Editor);
    Check(std::filesystem::is_empty(Work));
  }
  return 0;
}
