// TMVRTFImportSettings: the RTF import settings of a view or editor, and the reads that build
// the RTF reader's events into a document (text, styles, pictures, notes, hyperlinks, sequences,
// bookmarks, page breaks, headers and footers, page setup). Table rows and list markers go
// through the table and list builders of RTFImportBuilder.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/model/FormatServices.h"
#include "engine/model/ItemInfo.h"
#include "engine/model/StyleSeam.h"
#include "formats/rtf/RTFReader.h"
#include "platform/Persistent.h"

class TCustomMVData;
class TMVDocParameters;
class TStream;

enum TMVReaderUnicode { mvruMixed, mvruNoUnicode, mvruOnlyUnicode };
enum TMVReaderStyleMode { mvrsUseSpecified, mvrsUseClosest, mvrsAddIfNeeded };
enum TMVRTFHighlight { rtfhlIgnore, rtfhlFixedColors, rtfhlColorTable };

// Which styles the closest-style search may choose (Kind mvskText or mvskPara); all without it.
using TMVRTFStyleFilter = std::function<bool(TMVStyleKind Kind, int32_t StyleNo)>;
// Makes the item of a picture in place of the default picture item: Graphic may be taken (moved
// out); a null Item leaves the picture out.
using TMVRTFPictureItemMaker =
    std::function<void(TCustomMVData& Document, TMVRTFPicture* RTFPicture, std::unique_ptr<TGraphic>& Graphic,
                       const std::string& FileName, std::unique_ptr<TCustomMVItemInfo>& Item)>;
// Turns a hyperlink's target and hint into the item's tag; may change StyleNo (a text style for
// text; the item kind for pictures, asked with mvsPicture). The default stores the target as the
// tag when the document's tags are strings and makes pictures hot pictures.
using TMVRTFHyperlinkReader = std::function<void(TCustomMVData& Document, const std::string& Target,
                                                 const std::string& Hint, TMVTag& Tag, int32_t& StyleNo)>;

class TMVRTFImportSettings : public TPersistent, public TMVRTFReaderProperties {
public:
  TMVRTFImportSettings() = default;
  std::string ClassName() const override { return "TMVRTFImportSettings"; }
  // From other import settings: every setting except IgnoreBookmarks, AutoHideTableGridLines,
  // ReadDocParameters, UseSingleCellPadding, StoreImagesFileNames and BasePathLinks.
  void Assign(const TPersistent* Source) override;

  // --- Reading ---------------------------------------------------------------------------------
  // Appends the content of the file or stream to Document; the reader's result code (9 for an
  // error escaping the reading, 11 when the document refused the content).
  int32_t ReadRTFFile(const std::string& FileName, TCustomMVData& Document) override;
  int32_t ReadRTFStream(TStream& Stream, TCustomMVData& Document) override;
  // Inserts at Index; Index comes back as the last item inserted, or -1. When the document
  // refuses the first item (a read-only or protected place) the answer is 11 and neither the
  // document nor its style sheet has changed.
  int32_t InsertRTFStream(TStream& Stream, TCustomMVData& Document, int32_t& Index);

  // --- Settings --------------------------------------------------------------------------------
  TMVReaderUnicode UnicodeMode() const { return FUnicodeMode; }
  void SetUnicodeMode(TMVReaderUnicode Value) { FUnicodeMode = Value; }
  TMVReaderStyleMode TextStyleMode() const { return FTextStyleMode; }
  void SetTextStyleMode(TMVReaderStyleMode Value) { FTextStyleMode = Value; }
  // List markers are built only with mvrsAddIfNeeded.
  TMVReaderStyleMode ParaStyleMode() const { return FParaStyleMode; }
  void SetParaStyleMode(TMVReaderStyleMode Value) { FParaStyleMode = Value; }
  // The styles of mvrsUseSpecified. A negative value raises EMarrowViewError "Value must not be
  // negative" and the old value stays.
  int32_t ParaStyleNo() const { return FParaStyleNo; }
  void SetParaStyleNo(int32_t Value);
  int32_t TextStyleNo() const { return FTextStyleNo; }
  void SetTextStyleNo(int32_t Value);
  TMVRTFHighlight ConvertHighlight() const { return FConvertHighlight; }
  void SetConvertHighlight(TMVRTFHighlight Value) { FConvertHighlight = Value; }

  bool IgnorePictures = false;
  bool IgnoreTables = false;  // cell text becomes paragraphs
  bool IgnoreBookmarks = false;
  bool IgnoreNotes = false;
  bool IgnoreSequences = false;
  bool UseHypertextStyles = false;  // closest styles of plain text may be hypertext styles
  bool SkipHiddenText = true;
  bool AutoHideTableGridLines = false;
  bool LineBreaksAsParagraphs = false;
  bool ReadDocParameters = false;
  bool UseSingleCellPadding = false;
  bool ExtractMetafileBitmaps = true;
  bool StoreImagesFileNames = false;
  bool BasePathLinks = true;  // relative hyperlink targets get BasePath in front

  // --- Working settings (not copied by Assign) ------------------------------------------------
  // Sub-documents that receive \header and \footer content, when set; the distances read, in
  // millimetres (-1 when none).
  TCustomMVData* HeaderDocument = nullptr;  // borrowed
  TCustomMVData* FooterDocument = nullptr;  // borrowed
  int32_t HeaderDistance = -1;
  int32_t FooterDistance = -1;
  // The page setup ReadDocParameters fills; without one, a document that keeps page-parameter
  // lines (a stand-alone document) gets them.
  TMVDocParameters* DocParameters = nullptr;  // borrowed
  TMVRTFStyleFilter StyleFilter;
  TMVRTFPictureItemMaker OnImportPictureItem;
  TMVRTFHyperlinkReader OnReadHyperlink;

  // A keyword the reader asks about before its own handling; nothing here.
  virtual void TranslateKeyword(TMVRTFReader& Reader, const std::string& Keyword, int32_t Param, bool HasParam,
                                std::string& Text, bool& DoDefault);

private:
  int32_t Read(TCustomMVData& Document, int32_t& Index, bool Inserting,
               const std::function<uint8_t(TMVRTFReader&)>& Run);

  // By default a read keeps what the file says: styles equal to its formatting (added when the
  // sheet has none, paragraph styles under the file's names), and UTF-16 text where single
  // bytes would lose it.
  TMVReaderUnicode FUnicodeMode = mvruMixed;
  TMVReaderStyleMode FTextStyleMode = mvrsAddIfNeeded;
  TMVReaderStyleMode FParaStyleMode = mvrsAddIfNeeded;
  int32_t FParaStyleNo = 0;
  int32_t FTextStyleNo = 0;
  TMVRTFHighlight FConvertHighlight = rtfhlColorTable;
};

namespace mvx {
// Reads an RTF file or stream into Document with default import settings (the file's folder as
// the base path of linked pictures and links), joining the new items with the one before them.
// The reader's result code.
int32_t LoadRTFFromFile(TCustomMVData& Document, const std::string& FileName);
int32_t LoadRTFFromStream(TCustomMVData& Document, TStream& Stream);
// At start-up: the viewer's RTF load, the import settings views make on first use, and paste
// and drop reading RTF through the document builder.
void InstallRTFReader();
}  // namespace mvx
