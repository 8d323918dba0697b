// (Shared by the import and window suites.) Packages written in the test with libzip, an editor
// with the RTF reader installed, and the imported document seen as paragraphs of runs and pictures.
#pragma once

#include <gtest/gtest.h>
#include <zip.h>

#include <memory>
#include <string>
#include <vector>

#include "app/import/PackageImport.h"
#include "engine/edit/MarrowViewEdit.h"
#include "engine/model/CustomMVData.h"
#include "engine/model/FontInfo.h"
#include "engine/model/ItemInfo.h"
#include "engine/model/MVStyle.h"
#include "engine/model/ParaInfo.h"
#include "formats/rtf/RTFImport.h"
#include "platform/CodePage.h"
#include "platform/graphics/Graphic.h"
#include "tests/support/TestSupport.h"

namespace mvx::test {

// One entry of a package: its name, its bytes, stored or deflated.
struct TEntry {
  std::string Name;
  std::string Bytes;
  bool Stored = false;
};

// The entries as a ZIP archive's bytes.
inline std::string ZipBytes(const std::vector<TEntry>& Entries) {
  TempDir Dir;
  const std::string File = Dir.File("package.zip");
  int Code = 0;
  zip_t* Zip = zip_open(File.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &Code);
  EXPECT_NE(Zip, nullptr);
  if (Zip == nullptr)
    return std::string();
  for (const TEntry& Entry : Entries) {
    zip_source_t* Source = zip_source_buffer(Zip, Entry.Bytes.data(), Entry.Bytes.size(), 0);
    const zip_int64_t Index = zip_file_add(Zip, Entry.Name.c_str(), Source, ZIP_FL_ENC_UTF_8);
    EXPECT_GE(Index, 0) << Entry.Name;
    if (Index >= 0)
      zip_set_file_compression(Zip, zip_uint64_t(Index),
                               Entry.Stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9);
    else
      zip_source_free(Source);
  }
  EXPECT_EQ(zip_close(Zip), 0);
  return ReadFileBytes(File);
}

// An OpenDocument text: content.xml of Body inside office:text, with AutomaticStyles.
inline std::string OdtContent(const std::string& Body, const std::string& AutomaticStyles = "") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<office:document-content "
         "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
         " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
         " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
         " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
         " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
         " xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
         "<office:automatic-styles>" +
         AutomaticStyles + "</office:automatic-styles><office:body><office:text>" + Body +
         "</office:text></office:body></office:document-content>";
}

// An Office Open XML document.xml of Body inside w:body.
inline std::string DocxDocument(const std::string& Body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
         "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
         " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
         " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
         " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><w:body>" +
         Body + "</w:body></w:document>";
}

// A relationships part naming Targets as rId1, rId2, ...
inline std::string DocxRelationships(const std::vector<std::string>& Targets) {
  std::string Xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (size_t I = 0; I < Targets.size(); ++I)
    Xml += "<Relationship Id=\"rId" + std::to_string(I + 1) +
           "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\""
           " Target=\"" +
           Targets[I] + "\"/>";
  return Xml + "</Relationships>";
}

// An inline picture run of relationship Id.
inline std::string DocxPicture(const std::string& Id) {
  return "<w:r><w:drawing><a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=\"" +
         Id + "\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></w:drawing></w:r>";
}

// What a document holds, one entry per item.
struct TSeenItem {
  bool Picture = false;
  bool StartsParagraph = false;
  std::string Text;  // UTF-8
  bool Bold = false, Italic = false, Underline = false;
  int Size = 0;
  std::string Font;
  TColor Color = clNone;
  TMVAlignment Alignment = mvaLeft;
  int Width = 0, Height = 0;  // a picture's
};

inline std::vector<TSeenItem> SeenItems(const TCustomMVData& Data, const TMVStyle& Sheet) {
  std::vector<TSeenItem> Seen;
  for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
    TSeenItem Item;
    const int32_t StyleNo = Data.GetItemStyleNo(I);
    Item.StartsParagraph = Data.GetItem(I)->StartsParagraph();
    Item.Alignment = Sheet.ParaStyles().Items(Data.GetItemParaNo(I))->Alignment();
    if (StyleNo >= 0) {
      const TFontInfo& Font = *Sheet.TextStyles().Items(StyleNo);
      const std::string& Raw = Data.GetItemTextRaw(I);
      Item.Text = mvx::WideToUtf8(Font.Unicode() ? ItemBytesToWide(Raw)
                                                 : mvx::AnsiToWide(Sheet.DefCodePage(), Raw));
      Item.Bold = Font.Style().Contains(fsBold);
      Item.Italic = Font.Style().Contains(fsItalic);
      Item.Underline = Font.Style().Contains(fsUnderline);
      Item.Size = Font.Size();
      Item.Font = Font.FontName();
      Item.Color = Font.Color();
    } else if (const TGraphic* Graphic = Data.GetItem(I)->GetGraphic()) {
      Item.Picture = true;
      Item.Width = Graphic->Width();
      Item.Height = Graphic->Height();
    }
    Seen.push_back(Item);
  }
  return Seen;
}

// The whole text, paragraphs joined with "\n", pictures as "[picture WxH]" (or nothing).
inline std::string SeenText(const std::vector<TSeenItem>& Items, bool Pictures = true) {
  std::string Text;
  for (size_t I = 0; I < Items.size(); ++I) {
    if (I > 0 && Items[I].StartsParagraph)
      Text += "\n";
    if (Items[I].Picture && !Pictures)
      continue;
    Text += Items[I].Picture ? "[picture " + std::to_string(Items[I].Width) + "x" +
                                   std::to_string(Items[I].Height) + "]"
                             : Items[I].Text;
  }
  return Text;
}

// An editor on a sheet of its own, as the window's scratch editor is, with the RTF reader.
class TImportEditor {
public:
  TImportEditor() {
    mvx::InstallRTFReader();
    Editor.SetStyle(&Sheet);
  }
  std::vector<TSeenItem> Items() const { return SeenItems(Editor.EditData(), Sheet); }
  std::string Text() const { return SeenText(Items()); }

  TMVStyle Sheet;
  TMarrowViewEdit Editor;
};

}  // namespace mvx::test
