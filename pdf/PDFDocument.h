// TPDFDocument: the PDF writer component. A caller sets its properties, opens a document with
// StartDocument, draws each page and moves on with AddPage, and ends with FinishDocument (which
// writes every remaining object, the cross-reference table and the trailer) or CancelDocument.
//
// The file is written front to back into a temporary file beside FileName; FinishDocument
// renames it into place, so a failed or cancelled document never replaces an existing file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/CompressionStream.h"
#include "pdf/PDFDocInfo.h"
#include "pdf/PDFFont.h"
#include "pdf/PDFImage.h"
#include "pdf/PDFPage.h"
#include "pdf/PDFSecurity.h"
#include "platform/Component.h"
#include "platform/Set.h"
#include "platform/StringList.h"

class TAtomicFileStream;
class TBitmap;
class TMemoryStream;
class TMetafileCanvas;

enum TCompressionType { ctNone, ctFlate };
enum TPageLayout { plSinglePage, plOneColumn, plTwoColumnLeft, plTwoColumnRight };
enum TPageMode { pmUseNone, pmUseOutlines, pmUseThumbs, pmFullScreen };
enum TViewerPreference {
  vpHideToolBar,
  vpHideMenuBar,
  vpHideWindowUI,
  vpFitWindow,
  vpCenterWindow
};
using TViewerPreferences = TSet<TViewerPreference>;
enum TPDFVersion { v13, v14 };

class TPDFDocument : public TComponent {
public:
  TPDFDocument();
  ~TPDFDocument() override;

  std::string ClassName() const override { return "TPDFDocument"; }

  // ---- Properties. "Refused" setters raise TPDFException "Generation PDF file in progress"
  // while a document is open and keep their value.
  bool AutoLaunch() const { return FAutoLaunch; }
  void SetAutoLaunch(bool Value) { FAutoLaunch = Value; }
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& Value);  // refused
  TCompressionType Compression() const { return FCompression; }
  void SetCompression(TCompressionType Value) { FCompression = Value; }
  TPDFDocInfo& DocumentInfo() { return *FDocInfo; }
  void SetDocumentInfo(const TPDFDocInfo& Value) { FDocInfo->Assign(&Value); }
  TPageLayout PageLayout() const { return FPageLayout; }
  void SetPageLayout(TPageLayout Value) { FPageLayout = Value; }
  TPageMode PageMode() const { return FPageMode; }
  void SetPageMode(TPageMode Value) { FPageMode = Value; }
  bool ProtectionEnabled() const { return FProtectionEnabled; }
  void SetProtectionEnabled(bool Value);  // refused
  const TPDFCtiptoOptions& ProtectionOptions() const { return FProtectionOptions; }
  void SetProtectionOptions(const TPDFCtiptoOptions& Value);  // refused
  const std::string& OwnerPassword() const { return FOwnerPassword; }
  void SetOwnerPassword(const std::string& Value);  // refused
  const std::string& UserPassword() const { return FUserPassword; }
  void SetUserPassword(const std::string& Value);  // refused
  TStringList& NonEmbeddedFont() { return *FNonEmbeddedFont; }
  void SetNonEmbeddedFont(const TStringList& Value);
  int32_t JPEGQuality() const { return FJPEGQuality; }
  void SetJPEGQuality(int32_t Value) { FJPEGQuality = Value; }
  int32_t Resolution() const { return FResolution; }
  void SetResolution(int32_t Value) { FResolution = Value; }
  const TViewerPreferences& ViewerPreferences() const { return FViewerPreferences; }
  void SetViewerPreferences(const TViewerPreferences& Value) { FViewerPreferences = Value; }
  bool AutoCreateURL() const { return FAutoCreateURL; }
  void SetAutoCreateURL(bool Value) { FAutoCreateURL = Value; }
  bool OnePass() const { return FOnePass; }
  void SetOnePass(bool Value);  // refused
  TPDFVersion Version() const { return FVersion; }
  // v13 also sets ProtectionKeyLength to kl40.
  void SetVersion(TPDFVersion Value);
  bool EMFImageAsJpeg() const { return FEMFImageAsJpeg; }
  void SetEMFImageAsJpeg(bool Value) { FEMFImageAsJpeg = Value; }
  bool EMFSimpleText() const { return FEMFSimpleText; }
  void SetEMFSimpleText(bool Value) { FEMFSimpleText = Value; }
  TPDFKeyLength ProtectionKeyLength() const { return FKeyLength; }
  // A change while open raises "Cannot change this value"; kl128 also sets Version to v14.
  void SetProtectionKeyLength(TPDFKeyLength Value);
  TPDFFontEmbeddingType EmbeddingStyle() const { return FEmbeddingStyle; }
  void SetEmbeddingStyle(TPDFFontEmbeddingType Value) { FEmbeddingStyle = Value; }
  // Whether Arial, Times New Roman, Courier New and the standard names become the 14 standard
  // fonts, and the CJK character sets the predefined CJK fonts, none of which is embedded (the
  // reader shows them with fonts of its own; text they cannot hold still goes out in an
  // embedded Unicode font). Off, every font is a TrueType face of the system, embedded as
  // EmbeddingStyle says. On by default.
  bool UseStandardFonts() const { return FUseStandardFonts; }
  void SetUseStandardFonts(bool Value) { FUseStandardFonts = Value; }

  bool Aborted() const { return FAborted; }
  bool Active() const { return FActive; }

  // ---- Life cycle.
  void StartDocument();
  void AddPage();
  void FinishDocument();
  void CancelDocument();
  TPDFPage& GetPage(int32_t Index);
  int32_t GetCurrentPageIndex();
  TPDFPage* CurrentPage() const { return FCurrentPage; }
  // The current page's drawing surface (borrowed); null without a current page.
  TMetafileCanvas* GetCanvas() const { return FCurrentPage ? FCurrentPage->Canvas() : nullptr; }
  // Codes an image of the given kind (0 Flate RGB, 1 JPEG, 4 CCITT Group 4) and returns its
  // index in the image list; every call makes a new image.
  int32_t AddImage(const TBitmap& Bitmap, int32_t Kind);
  int32_t AddImage(const TImageBits& Bits, int32_t Kind);
  // A finished JPEG file stored as it is (kind 1).
  int32_t AddJPEGImage(const std::string& JpegFile);
  // A 1-bit picture coded by CCITT Group 4 (kind 4) with its palette honoured.
  int32_t AddMonoImage(const TMonoBits& Bits);
  TPDFImages& Images() { return *FImages; }
  TPDFFonts& Fonts() { return *FFonts; }
  const TPDFPages& Pages() const { return *FPages; }
  // The actions of the open document's links, written by FinishDocument after the pages.
  TPDFActions& Actions() { return *FActions; }
  // Takes the action into the list and numbers it; "Generation PDF file not activated" when no
  // document is open.
  TPDFAction& RegisterAction(std::unique_ptr<TPDFAction> Action);
  // The interactive form of the open document's fields, written by FinishDocument after the
  // actions when it holds any.
  TPDFAcroForm& AcroForm() { return *FAcroForm; }
  // Deflates finished pages' content while the next pages are drawn (PrepareContent).
  TDeflateQueue& DeflateQueue() { return *FDeflateQueue; }

  // ---- Output primitives shared by every writer of objects.
  int32_t NewObjectNumber();
  // Numbers < 1 first receive NewObjectNumber; "Out of range" above the object counter.
  void StartObject(int32_t& Number);
  void WriteText(const std::string& Text, bool LineEnd = true);
  void WriteBytes(const void* Data, int64_t Count);
  void CloseDictionary() { WriteText(">>"); }
  void CloseObject() { WriteText("endobj"); }
  void BeginStream() { WriteText("stream"); }
  void EndStream() { WriteText("endstream"); }
  int32_t PagesNumber() const { return FPagesNumber; }

  // Security helpers bound to this document's state.
  std::string EncryptString(const std::string& Text, int32_t ObjectNumber) const;
  void EncryptStream(TMemoryStream& Stream, int32_t ObjectNumber) const;
  int32_t PermissionWord() const { return FPermission; }
  const std::string& FileId() const { return FFileId; }

private:
  void CheckIdle() const;
  void CheckActive() const;
  void ResetDocument();
  void FlushOutput();
  void WriteInfo();
  // Numbers the actions, and registers those chained behind them, before the pages refer to them.
  void PrepareActions();
  void WritePagesTree();
  void WriteCatalog();
  void WriteEncryption();
  void WriteXref();
  void WriteTrailer();
  void Launch() const;
  bool Is128() const { return FKeyLength == kl128; }

  bool FAutoLaunch = false;
  std::string FFileName;
  TCompressionType FCompression = ctNone;
  TPageLayout FPageLayout = plSinglePage;
  TPageMode FPageMode = pmUseNone;
  bool FProtectionEnabled = false;
  TPDFCtiptoOptions FProtectionOptions;
  std::string FOwnerPassword;
  std::string FUserPassword;
  int32_t FJPEGQuality = 80;
  int32_t FResolution = 72;
  TViewerPreferences FViewerPreferences;
  bool FAutoCreateURL = false;
  bool FOnePass = false;
  TPDFVersion FVersion = v13;
  bool FEMFImageAsJpeg = false;
  bool FEMFSimpleText = false;
  TPDFKeyLength FKeyLength = kl40;
  TPDFFontEmbeddingType FEmbeddingStyle = fetUsedGlyphsOnly;
  bool FUseStandardFonts = true;

  bool FActive = false;
  bool FAborted = false;
  int32_t FObjectCount = 0;
  std::vector<int64_t> FOffsets;  // index = object number - 1; 0 until written
  int32_t FPagesNumber = 0;
  int32_t FCatalogNumber = 0;
  int32_t FEncryptNumber = 0;
  int64_t FXrefOffset = 0;
  int32_t FPermission = 0;
  std::string FOwnerEntry;
  std::string FFileKey;
  std::string FFileId;

  // Declared before the pages: destroyed after them, it outlives the futures they hold.
  std::unique_ptr<TDeflateQueue> FDeflateQueue = std::make_unique<TDeflateQueue>();
  std::unique_ptr<TPDFActions> FActions;
  // Declared before the pages: the fields leave it when their pages are freed.
  std::unique_ptr<TPDFAcroForm> FAcroForm;
  std::unique_ptr<TPDFPages> FPages;
  std::unique_ptr<TPDFFonts> FFonts;
  std::unique_ptr<TStringList> FNonEmbeddedFont;
  std::unique_ptr<TPDFImages> FImages;
  std::unique_ptr<TPDFDocInfo> FDocInfo;
  TPDFPage* FCurrentPage = nullptr;

  std::unique_ptr<TAtomicFileStream> FOutput;
  std::string FOutputBuffer;
  int64_t FOutputSize = 0;  // bytes written so far, buffered ones included
};

namespace mvx {
// The file identifier: MD5 of FileName followed by Time as "ddd dd-mm-yyyy hh:nn:ss.zzz", as 32
// lower-case hexadecimal digits.
std::string MakeFileID(const std::string& FileName, TDateTime Time);
}  // namespace mvx
