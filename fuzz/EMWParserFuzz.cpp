// Feeds bytes to the metafile loader and converts what loaded onto a PDF page, the way closing
// a page's canvas does. A damaged record must end the picture quietly; only the page's own
// refusals (TPDFException) may come out, and the document is abandoned afterwards.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "pdf/EMWParser.h"
#include "pdf/PDFDocument.h"
#include "pdf/PDFException.h"
#include "pdf/PDFPage.h"
#include "platform/Exception.h"
#include "platform/Stream.h"
#include "platform/metafile/Metafile.h"

// Text records look faces up through the system's font configuration, which keeps its tables
// for the life of the process; they are not a leak of the converter.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TMetafile Metafile;
  try {
    TMemoryStream In;
    In.WriteBuffer(Data, int64_t(Size));
    In.SetPosition(0);
    Metafile.LoadFromStream(In);
  } catch (const Exception&) {
    return 0;
  }
  static const std::string Path = (std::filesystem::temp_directory_path() /
                                   ("mvx-emwparser-fuzz-" + std::to_string(getpid()) + ".pdf"))
                                      .string();
  TPDFDocument Document;
  Document.SetFileName(Path);
  Document.SetResolution(96);
  Document.StartDocument();
  try {
    TEMWParser Parser(*Document.CurrentPage());
    Parser.LoadMetafile(Metafile);
    int32_t Width = 0, Height = 0;
    Parser.GetMetafileSize(Width, Height);
    Parser.Execute();
  } catch (const TPDFException&) {
  }
  Document.CancelDocument();
  std::error_code Ignored;
  std::filesystem::remove(Path, Ignored);
  return 0;
}
