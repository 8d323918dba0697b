// The WordPerfect road: the document converted by the outside converter into RTF in the work
// folder, read into a document of its own and only then put in the editor as a new, unnamed
// document with the page of plain imports.
#include "app/MainWindow.h"

#include <filesystem>
#include <system_error>

#include "app/actions/StyleConversions.h"
#include "app/import/RichMemo.h"
#include "app/import/WordPerfect.h"
#include "engine/edit/UrlDetection.h"
#include "engine/layout/PrintComponent.h"
#include "engine/model/FontInfo.h"
#include "engine/model/Normalize.h"
#include "platform/FailureReason.h"

namespace mvx::app {

std::string TForm1::PlaceWpdConverter() {
  return FindWpdConverter();
}

bool TForm1::OpenWordPerfect(const std::string& File) {
  mvx::ClearFailureReason();
  const std::string Program = PlaceWpdConverter();
  if (Program.empty()) {
    mvx::RecordFailureReason(
        "the WordPerfect converter \"wpd2raw\" is not installed (Debian package libwpd-tools)");
    ReportLoadFailure(File);
    return false;
  }
  // Convert first: the document in hand stays until the converted one has been read.
  TWordPerfectOptions Options;
  Options.Program = Program;
  Options.TimeLimitSeconds = FSettings.WpdTimeLimit;
  const std::string WorkFile = (std::filesystem::path(FWorkFolder) / "Tmp.rtf").string();
  struct TRemove {
    const std::string& File;
    ~TRemove() {
      std::error_code Ignored;
      std::filesystem::remove(File, Ignored);
    }
  } Remove{WorkFile};
  if (!ConvertWordPerfectToRtf(File, WorkFile, Options, *RMemo)) {
    ReportLoadFailure(File);
    return false;
  }
  if (!LoadThroughScratch(File, [&](TMarrowViewEdit& Probe) { return Probe.LoadRTF(WorkFile); }))
    return false;
  // A converted document has no file of its own.
  mvActionSave1DocumentFileChange(MarrowViewEdit1, true, 0, "");
  ApplyPlainImportPageSetUp();
  MarrowViewEdit1.SetModified(false);
  return true;
}

void TForm1::ApplyPlainImportPageSetUp() {
  MarrowViewEdit1.SetTopMargin(5);
  MarrowViewEdit1.SetBottomMargin(5);
  Print().TopMarginMM = 13;
  Print().BottomMarginMM = 25;
  Print().LeftMarginMM = 13;
  Print().RightMarginMM = 13;
  SaveDocProps();
  LoadDocProps();
  NormalizeDocumentData(MarrowViewEdit1.EditData());
  MarrowViewEdit1.Format();
  mvx::DetectURLs(MarrowViewEdit1.EditData(), true,
                  [this](int32_t StyleNo, int32_t& NewStyleNo, bool ToHypertext) {
                    if (!ToHypertext)
                      return;
                    NewStyleNo = TextStyleLike(MVStyle1, StyleNo, [](TFontInfo& Font) {
                      Font.SetJump(true);
                      Font.SetColor(clBlue);
                      TFontStyles Styles = Font.Style();
                      Styles.Include(fsUnderline);
                      Font.SetStyle(Styles);
                    });
                  });
  MarrowViewEdit1.Format();
  MarrowViewEdit1.ScrollTo(0);
}

}  // namespace mvx::app
