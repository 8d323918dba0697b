/*
 * Runs the HTML importer against a headless viewer and renders the document it builds as one
 * string that tests can compare. The constructor links importer and viewer, so that link is in
 * place before an import; Import then fills the viewer's document and Dump walks it item by item.
 * The style lookups go from an item through its style number to the viewer's style sheet, so the
 * document passed in must use that sheet. The cells of a table can be passed to the same helpers,
 * which is how tests look inside tables.
 */
#include "tests/formats/htmlimport/ImporterFixture.h"

#include <variant>

#include "engine/model/CustomMVData.h"
#include "engine/model/ItemInfo.h"
#include "engine/tables/TableItem.h"
#include "platform/CodePage.h"

namespace mvx::test {

TImporterFixture::TImporterFixture() {
  Importer.MarrowView = &Viewer.View;
  TMVOptions Options = Viewer.View.Options();
  // With this option on, link targets are kept as string tags, which Dump prints for hyperlink
  // pictures.
  Options.Include(mvoTagsArePChars);
  Viewer.View.SetOptions(Options);
}

std::string TImporterFixture::Import(std::string_view Html) {
  Importer.ImportHTMLText(Html);
  return Dump(Doc());
}

TCustomMVData& TImporterFixture::Doc() const {
  return Viewer.View.MVData();
}

const TFontInfo& TImporterFixture::TextStyleOf(const TCustomMVData& Data, int32_t ItemNo) const {
  // Only for text items: a picture, line, table or list marker has a negative StyleNo, which is no
  // index into the text styles.
  return *Viewer.Sheet.TextStyles().Items(Data.GetItem(ItemNo)->StyleNo);
}

const TParaInfo& TImporterFixture::ParaStyleOf(const TCustomMVData& Data, int32_t ItemNo) const {
  return *Viewer.Sheet.ParaStyles().Items(Data.GetItem(ItemNo)->ParaNo);
}

int32_t TImporterFixture::FindText(const TCustomMVData& Data, std::string_view Text) {
  // Compares whole texts, so "b" does not match an item " b". The StyleNo test keeps non-text
  // items out of the search.
  for (int32_t I = 0; I < Data.GetItemCount(); ++I)
    if (Data.GetItem(I)->StyleNo >= 0 && ItemText(Data, I) == Text)
      return I;
  return -1;
}

TMVTableItemInfo* TImporterFixture::FirstTable(const TCustomMVData& Data) {
  for (int32_t I = 0; I < Data.GetItemCount(); ++I)
    if (auto* Table = dynamic_cast<TMVTableItemInfo*>(Data.GetItem(I)))
      return Table;
  return nullptr;
}

std::string ItemText(const TCustomMVData& Data, int32_t ItemNo) {
  return mvx::WideToAnsi(65001, Data.GetItemTextW(ItemNo));
}

std::string Dump(const TCustomMVData& Data) {
  std::string Out;
  for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
    const TCustomMVItemInfo& Item = *Data.GetItem(I);
    // The paragraph test comes first, so an item that starts a paragraph gives "\n" and not "/" as
    // well. The first item gets no separator.
    if (I > 0 && Data.StartsParagraphAt(I))
      Out += "\n";
    else if (I > 0 && Data.StartsNewLineAt(I))
      Out += "/";
    if (Item.Checkpoint != nullptr)
      Out += "{" + Item.Checkpoint->Name + "}";
    switch (Item.StyleNo) {
    case mvsListMarker: {
      int32_t ListNo = 0, Level = 0, Start = 0;
      bool Reset = false;
      // The call fills four values but the dump shows two of them; tests about the list style
      // itself have to look at the style sheet.
      Data.GetListMarker(I, ListNo, Level, Start, Reset);
      Out += "[*" + std::to_string(Level) + ":" + std::to_string(Start) + "]";
      break;
    }
    case mvsPicture:
      Out += "[img]";
      break;
    case mvsHotPicture: {
      const TMVTag Tag = Data.GetItemTag(I);
      Out +=
          "[img->" +
          (std::holds_alternative<std::string>(Tag) ? std::get<std::string>(Tag) : std::string()) +
          "]";
      break;
    }
    case mvsBreak:
      Out += "[hr]";
      break;
    case mvsTable: {
      const auto& Table = static_cast<const TMVTableItemInfo&>(Item);
      Out += "[table " + std::to_string(Table.GetRowCount()) + "x" +
             std::to_string(Table.GetColCount()) + "]";
      break;
    }
    default:
      Out += ItemText(Data, I);
      break;
    }
  }
  return Out;
}

}  // namespace mvx::test
