#include "formats/html/import/HTMLFragment.h"

#include "formats/html/import/MvHtmlImporter.h"
#include "engine/layout/MarrowView.h"
#include "engine/layout/ViewerData.h"
#include "engine/model/CustomMVData.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/MVStyle.h"
#include "engine/model/NativeDocument.h"
#include "platform/CodePage.h"

namespace mvx {

namespace {

// A page's bytes as the importer reads them, and the encoding to read them in.
struct TPageText {
  std::string Text;
  TMVHTMLEncoding Encoding = mvhtmleANSI;
};

TPageText PageText(std::string_view Page) {
  const bool Little = Page.substr(0, 2) == "\xFF\xFE", Big = Page.substr(0, 2) == "\xFE\xFF";
  if (!Little && !Big)
    return TPageText{std::string(Page), HTMLDeclaresUTF8(Page) ? mvhtmleUTF8 : mvhtmleANSI};
  std::u16string Units;
  Units.reserve(Page.size() / 2);
  for (size_t I = 2; I + 1 < Page.size(); I += 2) {
    const uint16_t First = uint8_t(Page[I]), Second = uint8_t(Page[I + 1]);
    Units.push_back(char16_t(Little ? First | Second << 8 : First << 8 | Second));
  }
  return TPageText{WideToAnsi(65001, Units), mvhtmleUTF8};
}

void CopyStyleSheet(const IMVStyleSheet* From, TMVStyle& To) {
  const auto* Sheet = dynamic_cast<const TMVStyle*>(From);
  if (Sheet == nullptr)
    return;
  To.SetTextStyles(Sheet->TextStyles());
  To.SetParaStyles(Sheet->ParaStyles());
  To.SetListStyles(Sheet->ListStyles());
}

// The hidden viewer the importer fills, on a sheet of its own; options as Like's, but what it
// hands on carries the styles the importer made.
class THiddenViewer {
public:
  THiddenViewer(const TCustomMVData& Like, TMVStyle& Sheet) {
    FViewer.SetStyle(&Sheet);
    FViewer.SetOptions(Like.GetOptions());
    TMVFOptions Options = Like.GetMVFOptions();
    Options.Include(mvfoSaveTextStyles);
    Options.Include(mvfoSaveParaStyles);
    FViewer.SetMVFOptions(Options);
    FImporter.MarrowView = &FViewer;
  }
  TMvHtmlImporter& Importer() { return FImporter; }
  TCustomMVData& Data() { return FViewer.MVData(); }

private:
  TMarrowView FViewer;
  TMvHtmlImporter FImporter;
};

// Appends items First..Last of Source to Target through the native format, as a paste of them.
bool AppendItems(TCustomMVData& Source, int32_t First, int32_t Last, TCustomMVData& Target) {
  if (First < 0 || Last < First || Last >= Source.GetItemCount())
    return false;
  TMVStoreRange Range;
  Range.StartNo = First;
  Range.EndNo = Last;
  Range.StartOffs = Source.GetItem(First)->StyleNo >= 0 ? 1 : 0;
  Range.EndOffs = Source.GetItemEndOffset(Last);
  TMVMemoryStream Stream;
  if (!SaveMVFSelection(Source, Stream, Range, clNone, nullptr))
    return false;
  Stream.SetPosition(0);
  TColor Color = clNone;
  return InsertMVFFromStreamAt(Target, Stream, Target.GetItemCount(), false, nullptr, nullptr,
                               Color);
}

}  // namespace

bool ReadHTMLIntoFragment(std::string_view Block, TCustomMVData& Fragment,
                          const std::string& BasePath) {
  TMVStyle Sheet;
  CopyStyleSheet(Fragment.GetMVStyle(), Sheet);
  THiddenViewer Hidden(Fragment, Sheet);
  TMvHtmlImporter& Importer = Hidden.Importer();
  // The editor's styles stay as they are, so that what the HTML has in common with them is
  // found there again.
  Importer.ClearDocument = false;
  Importer.BasePath = BasePath;
  const int32_t CountBefore = Fragment.GetItemCount();
  if (Block.substr(0, 8) == "Version:") {
    Importer.ImportCFHTML(Block);
    TCustomMVData* Data = nullptr;
    int32_t First = -1, Last = -1;
    if (!Importer.GetFragmentRange(Data, First, Last) || Data == nullptr)
      return false;
    if (!AppendItems(*Data, First, Last, Fragment))
      return false;
  } else {
    const TPageText Page = PageText(Block);
    Importer.Encoding = Page.Encoding;
    Importer.ImportHTMLText(Page.Text);
    TCustomMVData& Data = Hidden.Data();
    if (Data.GetItemCount() == 0 || !AppendItems(Data, 0, Data.GetItemCount() - 1, Fragment))
      return false;
  }
  return Fragment.GetItemCount() > CountBefore;
}

bool ReadHTMLPage(std::string_view Page, TCustomMVData& Document, const std::string& BasePath) {
  auto* Sheet = dynamic_cast<TMVStyle*>(Document.GetMVStyle());
  if (Sheet == nullptr)
    return false;
  // The page's styles replace the document's: the importer works on the document's own sheet.
  Document.Clear();
  THiddenViewer Hidden(Document, *Sheet);
  TMvHtmlImporter& Importer = Hidden.Importer();
  Importer.BasePath = BasePath;
  const TPageText Text = PageText(Page);
  Importer.Encoding = Text.Encoding;
  Importer.ImportHTMLText(Text.Text);
  // The items move as they are: the sheet is the document's already, and a round trip through
  // the native format would cost what that format costs for deep tables and large merged cells.
  Document.MoveItemsFrom(&Hidden.Data());
  return true;
}

}  // namespace mvx
