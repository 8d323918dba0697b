// Imports the input as HTML three ways: as a page into a viewer (single-byte or UTF-8 text by
// the first byte's lowest bit), through the paste road into a fragment on a style sheet that is
// left alone (a block beginning with "Version:" by its clipboard header, any other as a page),
// and wrapped into a clipboard block as the desktop clipboard wraps a page. None may crash, hang
// or grow without bound; the fragment's sheet keeps its styles, and the wrapped block gives the
// page back. Only the first 16 KiB are read: every limit the importer keeps (table size and
// nesting, spans, picture sizes) is within reach of that.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/layout/MarrowView.h"
#include "engine/model/MVStyle.h"
#include "engine/model/StandaloneMVData.h"
#include "formats/Startup.h"
#include "formats/html/import/HTMLFragment.h"
#include "formats/html/import/MvHtmlImporter.h"
#include "fuzz/FuzzApplication.h"
#include "platform/graphics/Clipboard.h"

// The system's font configuration keeps its tables for the life of the process, and the
// application, which is never destroyed, its fonts: neither is a leak of the reader.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

namespace {

constexpr size_t MaxInput = 16384;

void Check(bool Condition) {
  if (!Condition)
    std::abort();
}

void StartOnce() {
  mvx::fuzz::StartApplication("fuzz_html_import");
  mvx::RegisterEngineAndFormats();
}

void ImportIntoViewer(const std::string& Input, bool UTF8) {
  TMVStyle Style;
  TMarrowView Viewer;
  Viewer.SetStyle(&Style);
  TMvHtmlImporter Importer;
  Importer.MarrowView = &Viewer;
  Importer.Encoding = UTF8 ? mvhtmleUTF8 : mvhtmleANSI;
  Importer.ImportHTMLText(Input);
  TCustomMVData* Data = nullptr;
  int32_t First = 0, Last = 0;
  Check(!Importer.GetFragmentRange(Data, First, Last));  // a page marks no fragment
}

void PasteIntoFragment(const std::string& Block) {
  TMVStyle Style;
  const int32_t TextStyles = Style.TextStyles().Count(), ParaStyles = Style.ParaStyles().Count();
  TMVStandaloneData Fragment(&Style);
  Fragment.TextStylesReadMode = mvf_sIgnore;
  Fragment.ParaStylesReadMode = mvf_sIgnore;
  mvx::ReadHTMLIntoFragment(Block, Fragment, std::string());
  Check(Style.TextStyles().Count() == TextStyles && Style.ParaStyles().Count() == ParaStyles);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, size_t Size) {
  static const bool Started = (StartOnce(), true);
  (void)Started;
  const std::string Input(reinterpret_cast<const char*>(Bytes), std::min(Size, MaxInput));
  ImportIntoViewer(Input, !Input.empty() && (Input[0] & 1) != 0);
  PasteIntoFragment(Input);

  const std::string Block = mvx::CFHTMLFromPage(Input);
  const bool Page = Input.rfind("Version:", 0) != 0 && Input.rfind("\xFF\xFE", 0) != 0 &&
                    Input.rfind("\xFE\xFF", 0) != 0 && Input.rfind("\xEF\xBB\xBF", 0) != 0;
  if (Page)
    Check(mvx::PageOfCFHTML(Block) == Input);
  PasteIntoFragment(Block);
  return 0;
}
