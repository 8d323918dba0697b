/*
 * Turns a document into an HTML page through one of two page writers, classic or CSS, and hides
 * failures behind a bool. The stream functions pick the writer and hand it to SavePage, which
 * checks the style sheet and catches exceptions. The file functions wrap them: they write to an
 * atomic file stream, settle folder and picture names in a copy of the parameters, and commit only
 * after the page succeeded. InstallHTMLWriters plugs the file functions into the viewer's save
 * hooks, with parameters built from the viewer.
 */
#include "formats/html/HTMLWriter.h"

#include "engine/layout/MarrowView.h"
#include "engine/model/MVStyle.h"
#include "formats/html/HTMLPageWriter.h"
#include "platform/Exception.h"
#include "platform/Stream.h"

namespace mvx {

namespace {

using TMakeWriter = std::unique_ptr<TMVHTMLPageWriter> (*)(TCustomMVData&, TMVStyle&, TStream&,
                                                           TMVHTMLSaveParams&, int32_t);

// Make is called only once the sheet is known to have at least one text style and one paragraph
// style, so a refused document leaves the stream untouched. An exception during writing becomes
// false, with the partial output still in the stream.
bool SavePage(TCustomMVData& Document, TStream& Stream, TMVHTMLSaveParams& Params,
              TMakeWriter Make) {
  auto* Sheet = dynamic_cast<TMVStyle*>(Document.GetMVStyle());
  if (!Sheet || Sheet->TextStyles().Count() == 0 || Sheet->ParaStyles().Count() == 0)
    return false;
  try {
    Make(Document, *Sheet, Stream, Params, 0)->WritePage();
    return true;
  } catch (const Exception&) {
  } catch (const std::exception&) {
  }
  return false;
}

// The slash is kept, so that a name can be appended directly: "/a/page.html" gives "/a/", and
// "page.html" gives an empty folder.
std::string FolderOf(const std::string& FileName) {
  const size_t Slash = FileName.rfind('/');
  return Slash == std::string::npos ? std::string() : FileName.substr(0, Slash + 1);
}

// The page's file name without its folder and its extension: "page" for "/a/page.html".
std::string StemOf(const std::string& FileName) {
  const size_t Slash = FileName.rfind('/');
  std::string Name = Slash == std::string::npos ? FileName : FileName.substr(Slash + 1);
  const size_t Dot = Name.rfind('.');
  // A dot at position 0 is part of the name, so ".page" stays whole; only the last extension goes,
  // so "a.b.html" gives "a.b".
  if (Dot != std::string::npos && Dot > 0)
    Name.resize(Dot);
  return Name;
}

}  // namespace

bool SaveHTMLToStream(TCustomMVData& Document, TStream& Stream, TMVHTMLSaveParams& Params) {
  return SavePage(Document, Stream, Params, MakeClassicWriter);
}

bool SaveCSSHTMLToStream(TCustomMVData& Document, TStream& Stream, TMVHTMLSaveParams& Params) {
  // The text starts on the page colour; whatever the caller left in CurrentColor is overwritten.
  Params.CurrentColor = Params.Color;
  return SavePage(Document, Stream, Params, MakeCSSWriter);
}

bool SaveHTMLToFile(TCustomMVData& Document, const std::string& FileName, TMVHTMLSaveParams& Params,
                    bool Classic) {
  try {
    TAtomicFileStream File(FileName);
    // The caller's parameters, with what this file decides; the counters go back to the caller.
    TMVHTMLSaveParams Page = Params;
    Page.Path = FolderOf(FileName);
    // Bullet pictures recorded by another save are not shared with this file, so the writer starts
    // its own list.
    Page.BulletImages = nullptr;
    if (Page.ImagesPrefix.empty()) {
      Page.ImagesPrefix = StemOf(FileName) + "_";
      Page.ReplaceOwnPictures = true;
    }
    const bool Written = Classic ? SaveHTMLToStream(Document, File, Page)
                                 : SaveCSSHTMLToStream(Document, File, Page);
    // Copied back before the result is checked: a failed page may already have saved pictures, and
    // the caller's counter must move past their numbers.
    Params.ImageCounter = Page.ImageCounter;
    Params.CurrentColor = Page.CurrentColor;
    if (!Written)
      return false;  // the stream is dropped: the old file stays
    File.Commit();
    return true;
  } catch (const Exception&) {
  } catch (const std::exception&) {
  }
  return false;
}

bool SaveHTMLToFile(TCustomMVData& Document, const std::string& FileName, const std::string& Title,
                    const TMVSaveOptions& Options, bool Classic) {
  TMVHTMLSaveParams Params;
  Params.Title = Title;
  Params.Options = Options;
  return SaveHTMLToFile(Document, FileName, Params, Classic);
}

namespace {

// The viewer's page: its colour, margins and background; its document answers the writer's
// requests with the viewer's events.
TMVHTMLSaveParams ViewerPage(TCustomMarrowView& View, const std::string& Title, const std::string& ImagesPrefix,
                             uint32_t SaveOptions) {
  TMVHTMLSaveParams Params;
  Params.Title = Title;
  Params.ImagesPrefix = ImagesPrefix;
  Params.Options = SaveOptionsFromBits(SaveOptions);
  Params.Color = View.GetBackgroundColor();
  Params.LeftMargin = View.LeftMargin();
  Params.TopMargin = View.TopMargin();
  Params.RightMargin = View.RightMargin();
  Params.BottomMargin = View.BottomMargin();
  // Only the address is taken, so the view must outlive the returned parameters.
  Params.Background = &View.Background();
  return Params;
}

}  // namespace

void InstallHTMLWriters() {
  ViewerDocumentWriters().SaveHTML = [](TCustomMarrowView& View, const std::string& FileName,
                                        const std::string& Title, const std::string& ImagesPrefix,
                                        uint32_t SaveOptions) {
    TMVHTMLSaveParams Params = ViewerPage(View, Title, ImagesPrefix, SaveOptions);
    // An empty ImagesPrefix from the viewer is replaced there by the page's own name.
    return SaveHTMLToFile(View.MVData(), FileName, Params, true);
  };
  ViewerDocumentWriters().SaveHTMLEx = [](TCustomMarrowView& View, const std::string& FileName,
                                          const std::string& Title, const std::string& ImagesPrefix,
                                          const std::string& ExtraStyles, const std::string& ExternalCSS,
                                          const std::string& CheckpointPrefix, uint32_t SaveOptions) {
    TMVHTMLSaveParams Params = ViewerPage(View, Title, ImagesPrefix, SaveOptions);
    Params.ExtraStyles = ExtraStyles;
    Params.ExternalCSS = ExternalCSS;
    Params.CheckpointPrefix = CheckpointPrefix;  // empty: the writer's own
    return SaveHTMLToFile(View.MVData(), FileName, Params, false);
  };
}

}  // namespace mvx
