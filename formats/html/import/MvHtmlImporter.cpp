/*
 * Turns relative link paths into paths under BasePath and reports the fragment range held in the
 * importer's private fields. The two jobs share no state.
 */
#include "formats/html/import/MvHtmlImporter.h"

#include "platform/graphics/Graphic.h"
#include "platform/pictures/Bitmap.h"

TMvHtmlImporter::TMvHtmlImporter() = default;
TMvHtmlImporter::~TMvHtmlImporter() = default;

void TMvHtmlImporter::ImportHTMLText(std::string_view /*Text*/) {}
void TMvHtmlImporter::ImportFromClipboard() {}
void TMvHtmlImporter::ImportCFHTML(std::string_view /*Data*/) {}

// All three outputs are written before the test, so a false result still overwrites the caller's
// variables, with MVData set to null.
bool TMvHtmlImporter::GetFragmentRange(TCustomMVData*& MVData, int32_t& FirstItemNo, int32_t& LastItemNo) const {
  MVData = FFragmentData;
  FirstItemNo = FFragmentFirst;
  LastItemNo = FFragmentLast;
  return FFragmentData != nullptr;
}

std::unique_ptr<TGraphic> TMvHtmlImporter::LoadHTMLPicture(const std::string& /*Src*/, int32_t /*Width*/,
                                                           int32_t /*Height*/) {
  return nullptr;
}

// The header only forward-declares TBitmap and TGraphic; a std::unique_ptr that may delete one
// needs the full type, hence the includes above.
std::unique_ptr<TBitmap> TMvHtmlImporter::GraphicToBitmap(const TGraphic* /*Graphic*/) { return nullptr; }

std::string TMvHtmlImporter::MakeLinkPath(const std::string& Path) const {
  // A colon anywhere returns Path unchanged, as in "mailto:x"; otherwise, with BasePath "pages/",
  // "a.htm" gives "pages/a.htm". No separator is inserted.
  return Path.find(':') == std::string::npos ? BasePath + Path : Path;
}

namespace mvx {
bool HTMLDeclaresUTF8(std::string_view /*Page*/) { return false; }
std::string HTMLPicturePath(const std::string& /*PageFolder*/, const std::string& /*Src*/) { return ""; }
std::unique_ptr<TGraphic> LoadHTMLDataPicture(std::string_view /*Src*/) { return nullptr; }
}  // namespace mvx
