/*
 * Builds a PDF file from start to commit. StartDocument fixes the encryption key, opens the output
 * and adds the first page; AddPage, AddImage and RegisterAction then collect content, and
 * FinishDocument writes what is left, followed by the cross-reference table and trailer. All
 * output passes through WriteBytes, whose running size supplies the object offsets for that table.
 * FObjectCount and FOffsets grow together, one slot for each number handed out. In one-pass mode a
 * page is written as soon as the next one begins; otherwise pages wait until the end.
 */
#include "pdf/PDFDocument.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "pdf/MD5.h"
#include "pdf/PDFException.h"
#include "pdf/PDFUtils.h"
#include "platform/Stream.h"

namespace {
// A threshold and not a cap: a larger piece is appended whole and then flushed at once.
constexpr size_t OutputBufferLimit = 65536;
const char* const CRLF = "\r\n";
}  // namespace

std::string mvx::MakeFileID(const std::string& FileName, TDateTime Time) {
  static const char* const Days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  int32_t Year, Month, Day, Hour, Min, Sec, MSec;
  DecodeDate(Time, Year, Month, Day);
  DecodeTime(Time, Hour, Min, Sec, MSec);
  const int32_t WeekDay = DayOfWeek(Time);
  // DayOfWeek counts from 1 for Sunday, so 3 picks "Tue"; a value outside 1 to 7 falls back to
  // "Sun" instead of reading past the table. The milliseconds help to tell apart two files of the
  // same name made within one second.
  const std::string Stamp = std::string(Days[(WeekDay >= 1 && WeekDay <= 7) ? WeekDay - 1 : 0]) +
                            " " + PadNumber(Day, 2) + "-" + PadNumber(Month, 2) + "-" +
                            PadNumber(Year, 4) + " " + PadNumber(Hour, 2) + ":" +
                            PadNumber(Min, 2) + ":" + PadNumber(Sec, 2) + "." + PadNumber(MSec, 3);
  return MD5Hex(FileName + Stamp);
}

// Several lists receive a reference to the document while it is still being built, so their
// constructors may store it but must not rely on the document's other members.
TPDFDocument::TPDFDocument()
    : FActions(std::make_unique<TPDFActions>(*this)),
      FAcroForm(std::make_unique<TPDFAcroForm>(*this)), FPages(std::make_unique<TPDFPages>(*this)),
      FFonts(std::make_unique<TPDFFonts>(*this)), FNonEmbeddedFont(std::make_unique<TStringList>()),
      FImages(std::make_unique<TPDFImages>()), FDocInfo(std::make_unique<TPDFDocInfo>()) {}

TPDFDocument::~TPDFDocument() {
  // Destroying an open writer abandons its file; the temporary file goes with the stream.
  FCurrentPage = nullptr;
  // Pages are destroyed here, while the document's other lists still exist, and not in the order
  // of member destruction.
  FPages->Clear();
  FOutput.reset();
}

// ---- Properties -------------------------------------------------------------------------------

void TPDFDocument::CheckIdle() const {
  // The setters that call this change values StartDocument has already used, such as the file name
  // and the passwords behind the key. A change halfway would no longer match what has been
  // written.
  if (FActive)
    throw TPDFException(mvx::SPdfInProgress);
}

void TPDFDocument::CheckActive() const {
  if (!FActive)
    throw TPDFException(mvx::SPdfNotActive);
}

void TPDFDocument::SetFileName(const std::string& Value) {
  CheckIdle();
  FFileName = Value;
}

void TPDFDocument::SetProtectionEnabled(bool Value) {
  CheckIdle();
  FProtectionEnabled = Value;
}

void TPDFDocument::SetProtectionOptions(const TPDFCtiptoOptions& Value) {
  CheckIdle();
  FProtectionOptions = Value;
}

void TPDFDocument::SetOwnerPassword(const std::string& Value) {
  CheckIdle();
  FOwnerPassword = Value;
}

void TPDFDocument::SetUserPassword(const std::string& Value) {
  CheckIdle();
  FUserPassword = Value;
}

void TPDFDocument::SetNonEmbeddedFont(const TStringList& Value) {
  // Not tied to the idle state, unlike the setters above, so the list can also be replaced while a
  // document is open.
  FNonEmbeddedFont->Assign(&Value);
}

void TPDFDocument::SetOnePass(bool Value) {
  // A switch while open would break the output: pages already saved would be written a second time
  // at the end, or pages still waiting would not be written at all.
  CheckIdle();
  FOnePass = Value;
}

void TPDFDocument::SetVersion(TPDFVersion Value) {
  // The version is accepted while open; going back to 1.3 gives up 128-bit keys, which that
  // version cannot carry. While a document is open the key length stays as it was computed;
  // StartDocument applies it to the next document.
  FVersion = Value;
  if (Value == v13 && !FActive)
    FKeyLength = kl40;
}

void TPDFDocument::SetProtectionKeyLength(TPDFKeyLength Value) {
  // Tested before the active check, so setting the present length again is harmless while a
  // document is open.
  if (Value == FKeyLength)
    return;
  if (FActive)
    throw TPDFException(mvx::SPdfCannotChange);
  FKeyLength = Value;
  // 128-bit keys need PDF 1.4, so choosing them raises the version. Choosing 40 bits leaves the
  // version alone.
  if (Value == kl128)
    FVersion = v14;
}

// ---- Output primitives ----------------------------------------------------------------------

int32_t TPDFDocument::NewObjectNumber() {
  ++FObjectCount;
  FOffsets.push_back(0);
  return FObjectCount;
}

// Begins an object and its dictionary. A number below 1 is replaced by a new one, which the caller
// gets back through the reference; a number never handed out is refused, as it has no slot in
// FOffsets. Each call needs a matching CloseDictionary and CloseObject.
void TPDFDocument::StartObject(int32_t& Number) {
  if (Number < 1)
    Number = NewObjectNumber();
  if (Number > FObjectCount)
    throw TPDFException(mvx::SPdfOutOfRange);
  // Must be recorded before the "obj" line is written, since the cross-reference entry points at
  // that line's first byte. Object N uses slot N - 1.
  FOffsets[size_t(Number) - 1] = FOutputSize;
  WriteText(std::to_string(Number) + " 0 obj");
  WriteText("<<", false);
}

void TPDFDocument::WriteBytes(const void* Data, int64_t Count) {
  if (!FOutput)
    throw TPDFException(mvx::SPdfNotActive);
  FOutputBuffer.append(static_cast<const char*>(Data), size_t(Count));
  // Counts buffered bytes as well as flushed ones, so offsets are right whatever the buffer still
  // holds.
  FOutputSize += Count;
  if (FOutputBuffer.size() >= OutputBufferLimit)
    FlushOutput();
}

void TPDFDocument::WriteText(const std::string& Text, bool LineEnd) {
  WriteBytes(Text.data(), int64_t(Text.size()));
  if (LineEnd)
    WriteBytes(CRLF, 2);
}

void TPDFDocument::FlushOutput() {
  if (!FOutput || FOutputBuffer.empty())
    return;
  // Clear the buffer before writing, so that a failed write is not repeated by a later flush.
  std::string Pending;
  Pending.swap(FOutputBuffer);
  FOutput->WriteBuffer(Pending.data(), int64_t(Pending.size()));
}

std::string TPDFDocument::EncryptString(const std::string& Text, int32_t ObjectNumber) const {
  // The leading :: selects the free function; without it the name would find this member.
  return ::EncryptString(FProtectionEnabled, FFileKey, Is128(), Text, ObjectNumber);
}

void TPDFDocument::EncryptStream(TMemoryStream& Stream, int32_t ObjectNumber) const {
  ::EncryptStream(FProtectionEnabled, FFileKey, Is128(), Stream, ObjectNumber);
}

// ---- Life cycle -------------------------------------------------------------------------------

void TPDFDocument::ResetDocument() {
  // Goes back to zero together with FOffsets below, or StartObject would accept numbers that have
  // no slot. The file name, passwords and other settings are kept for the next document, and
  // FActive is left to the callers.
  FObjectCount = 0;
  FDocInfo->SetObjectNumber(0);
  FPagesNumber = 0;
  FCatalogNumber = 0;
  FEncryptNumber = 0;
  FOffsets.clear();
  FCurrentPage = nullptr;
  FImages->Clear();
  FFonts->Clear();
  FAcroForm->Clear();
  FPages->Clear();
  FActions->Clear();
  FOutputBuffer.clear();
  FOutputSize = 0;
  // Dropping a stream that was not committed abandons its file; after a successful Commit it only
  // closes the writer.
  FOutput.reset();
}

void TPDFDocument::StartDocument() {
  CheckIdle();
  ResetDocument();
  // Version 1.3 set while the last document was open: this one starts with the 40-bit key.
  if (FVersion == v13)
    FKeyLength = kl40;
  FFileId = mvx::MakeFileID(FFileName, Now());
  // Needs the final key length, so it follows the version adjustment above.
  FPermission = mvx::PermissionWord(FKeyLength, FProtectionOptions);
  FOwnerEntry.clear();
  FFileKey.clear();
  if (FProtectionEnabled) {
    // The owner entry comes first because the file key is derived from it, along with the
    // permissions and the file identifier. Those inputs must stay unchanged until WriteEncryption
    // and WriteTrailer have written them, or a reader would derive a different key.
    FOwnerEntry = mvx::ComputeOwnerEntry(FOwnerPassword, FUserPassword, Is128());
    FFileKey = mvx::ComputeFileKey(FUserPassword, FOwnerEntry, FPermission,
                                   mvx::FileIdBytes(FFileId), Is128());
  }
  // An empty name would only fail when the finished file is renamed into place.
  if (FFileName.empty())
    throw EFCreateError("Cannot create file \"\". " + std::string(std::strerror(ENOENT)));
  FOutput = std::make_unique<TAtomicFileStream>(FFileName);
  WriteText(FVersion == v13 ? "%PDF-1.3" : "%PDF-1.4");
  // A comment line of bytes above 127, which the PDF standard recommends so that transfer tools
  // treat the file as binary.
  WriteText("%\xD2\xE5\xD1\xF2");
  FActive = true;
  FAborted = false;
  // Reserves the first number, 1, for the page tree, which is written only when the document
  // finishes.
  FPagesNumber = NewObjectNumber();
  FCurrentPage = &FPages->Add();
  FCurrentPage->CreateCanvas();
}

// Closes the current page and opens the next. In one-pass mode the finished page goes to the
// output now, which is why GetPage refuses that mode; otherwise its content is only prepared and
// FinishDocument saves it.
void TPDFDocument::AddPage() {
  CheckActive();
  FCurrentPage->CloseCanvas();
  if (FOnePass)
    FCurrentPage->Save();
  else
    FCurrentPage->PrepareContent();
  FCurrentPage = &FPages->Add();
  FCurrentPage->CreateCanvas();
}

TPDFAction& TPDFDocument::RegisterAction(std::unique_ptr<TPDFAction> Action) {
  CheckActive();
  TPDFAction& Registered = FActions->Add(std::move(Action));
  // Numbered at once, so that a link can write its /A reference before the action itself is
  // written.
  if (Registered.ObjectNumber() < 1)
    Registered.SetObjectNumber(NewObjectNumber());
  return Registered;
}

void TPDFDocument::PrepareActions() {
  // The list grows while it is walked: a chained action is numbered in its turn.
  for (int32_t I = 0; I < FActions->Count(); ++I) {
    TPDFAction& Action = FActions->Action(I);
    if (Action.ObjectNumber() < 1)
      Action.SetObjectNumber(NewObjectNumber());
    // For a chain A, B, C, visiting A appends B, and visiting B appends C. The Action reference
    // stays valid meanwhile, as the list holds pointers. This must run before the actions are
    // saved, because WriteNextEntry omits a follower without a number.
    if (std::unique_ptr<TPDFAction> Next = Action.TakePendingNext())
      Action.AttachNext(RegisterAction(std::move(Next)));
  }
}

TPDFPage& TPDFDocument::GetPage(int32_t Index) {
  CheckActive();
  if (FOnePass)
    throw TPDFException(mvx::SPdfOnePassPage);
  if (Index < 0 || Index >= FPages->Count())
    throw TPDFException(mvx::SPdfOutOfRange);
  return FPages->Page(Index);
}

int32_t TPDFDocument::GetCurrentPageIndex() {
  CheckActive();
  return FPages->IndexOf(FCurrentPage);
}

int32_t TPDFDocument::AddImage(const TImageBits& Bits, int32_t Kind) {
  CheckActive();
  FImages->Add(std::make_unique<TPDFImage>(Bits, this, uint8_t(Kind)));
  // The returned index is the image's position in the list and holds until the document is
  // finished, cancelled or started anew.
  return FImages->Count() - 1;
}

int32_t TPDFDocument::AddImage(const TBitmap& Bitmap, int32_t Kind) {
  CheckActive();
  FImages->Add(std::make_unique<TPDFImage>(Bitmap, this, uint8_t(Kind)));
  return FImages->Count() - 1;
}

int32_t TPDFDocument::AddJPEGImage(const std::string& JpegFile) {
  CheckActive();
  FImages->Add(std::make_unique<TPDFImage>(JpegFile, this));
  return FImages->Count() - 1;
}

int32_t TPDFDocument::AddMonoImage(const TMonoBits& Bits) {
  CheckActive();
  FImages->Add(std::make_unique<TPDFImage>(Bits, this));
  return FImages->Count() - 1;
}

// Writes the closing objects in an order that their references require. Actions are numbered
// before waiting pages are saved, the form is saved before the catalog that names it, and the
// table comes after the last object so that every offset is known.
void TPDFDocument::FinishDocument() {
  CheckActive();
  try {
    FCurrentPage->CloseCanvas();
    if (FOnePass)
      FCurrentPage->Save();
    WriteInfo();
    PrepareActions();
    WritePagesTree();
    if (!FOnePass)
      for (int32_t I = 0; I < FPages->Count(); ++I)
        FPages->Page(I).Save();
    for (int32_t I = 0; I < FActions->Count(); ++I)
      FActions->Action(I).Save();
    if (!FAcroForm->IsEmpty())
      FAcroForm->Save();
    WriteCatalog();
    if (FProtectionEnabled)
      WriteEncryption();
    FFonts->PrepareFontFiles();
    for (int32_t I = 0; I < FFonts->Count(); ++I)
      FFonts->Font(I).Save(*this);
    if (!FOnePass)
      for (int32_t I = 0; I < FImages->Count(); ++I)
        FImages->Image(I).Save(*this);
    WriteXref();
    WriteTrailer();
    // Commit sees only what has reached the stream, so the rest of the buffer has to go out first.
    FlushOutput();
    FOutput->Commit();
  } catch (...) {
    // FActive is still true at this point, so CancelDocument's own check passes and the original
    // exception is the one that reaches the caller.
    CancelDocument();
    throw;
  }
  ResetDocument();
  FActive = false;
  FAborted = false;
  // Runs after the reset, when the file is in place under its final name; ResetDocument leaves
  // FFileName as it was.
  if (FAutoLaunch)
    Launch();
}

void TPDFDocument::CancelDocument() {
  CheckActive();
  // The output was only ever written to a temporary file; dropping the stream removes it and
  // leaves any earlier file of that name as it was.
  ResetDocument();
  FAborted = true;
  FActive = false;
}

// Hands the finished file to the desktop's opener without a shell; a failure is ignored. The
// opener runs in a grandchild so that no zombie is left behind.
void TPDFDocument::Launch() const {
  // An absolute path, so that a name beginning with "-" cannot be taken for an option.
  std::error_code Error;
  const std::string Path = std::filesystem::absolute(FFileName, Error).string();
  if (Error)
    return;
  const pid_t Child = ::fork();
  if (Child < 0)
    return;
  if (Child == 0) {
    // The first child exits right away, so the wait below does not last as long as the viewer. The
    // grandchild reaches _exit only when the opener cannot be started; _exit skips the exit
    // handlers and stream flushing that belong to the parent process.
    if (::fork() == 0) {
      const char* Args[] = {"xdg-open", Path.c_str(), nullptr};
      ::execvp(Args[0], const_cast<char* const*>(Args));
    }
    ::_exit(0);
  }
  int Status = 0;
  ::waitpid(Child, &Status, 0);
}

// ---- Closing objects --------------------------------------------------------------------------

void TPDFDocument::WriteInfo() {
  int32_t Number = 0;
  StartObject(Number);
  FDocInfo->SetObjectNumber(Number);
  // Uses Number after StartObject has filled it in, since each string is encrypted under the
  // number of the object that holds it.
  auto Entry = [&](const char* Key, const std::string& Value) {
    WriteText(std::string(Key) + " (" + EscapeString(EncryptString(Value, Number)) + ")");
  };
  Entry("/Creator", FDocInfo->Creator());
  Entry("/CreationDate", mvx::PdfDateText(FDocInfo->CreationDate()));
  Entry("/Producer", FDocInfo->Producer());
  Entry("/Author", FDocInfo->Author());
  Entry("/Title", FDocInfo->Title());
  Entry("/Subject", FDocInfo->Subject());
  Entry("/Keywords", FDocInfo->Keywords());
  CloseDictionary();
  CloseObject();
}

void TPDFDocument::WritePagesTree() {
  StartObject(FPagesNumber);
  WriteText("/Type /Pages");
  WriteText("/Kids [");
  // Every page needs its object number by now, although waiting pages are written after this tree.
  for (int32_t I = 0; I < FPages->Count(); ++I)
    WriteText(std::to_string(FPages->Page(I).ObjectNumber()) + " 0 R");
  WriteText("]");
  WriteText("/Count " + std::to_string(FPages->Count()));
  CloseDictionary();
  CloseObject();
}

void TPDFDocument::WriteCatalog() {
  // Both tables are indexed directly by enum value, so their order must follow the page layout and
  // page mode enums.
  static const char* const Layouts[] = {"/PageLayout /SinglePage", "/PageLayout /OneColumn",
                                        "/PageLayout /TwoColumnLeft",
                                        "/PageLayout /TwoColumnRight"};
  static const char* const Modes[] = {"/PageMode /UseNone", "/PageMode /UseOutlines",
                                      "/PageMode /UseThumbs", "/PageMode /FullScreen"};
  // The number starts at 0, so StartObject assigns one and keeps it in FCatalogNumber for the
  // trailer's /Root.
  StartObject(FCatalogNumber);
  WriteText("/Type /Catalog");
  WriteText(" /Pages " + std::to_string(FPagesNumber) + " 0 R");
  WriteText(Layouts[FPageLayout]);
  if (!FViewerPreferences.Empty()) {
    WriteText("/ViewerPreferences <<");
    if (FViewerPreferences.Contains(vpHideToolBar))
      WriteText("/HideToolbar true");
    if (FViewerPreferences.Contains(vpHideMenuBar))
      WriteText("/HideMenubar true");
    if (FViewerPreferences.Contains(vpHideWindowUI))
      WriteText("/HideWindowUI true");
    if (FViewerPreferences.Contains(vpFitWindow))
      WriteText("/FitWindow true");
    if (FViewerPreferences.Contains(vpCenterWindow))
      WriteText("/CenterWindow true");
    WriteText(">>");
  }
  WriteText(Modes[FPageMode]);
  if (FAcroForm->ObjectNumber() > 0)
    WriteText("/AcroForm " + std::to_string(FAcroForm->ObjectNumber()) + " 0 R");
  CloseDictionary();
  CloseObject();
}

void TPDFDocument::WriteEncryption() {
  std::random_device Device;
  std::string RandomBytes;
  for (int I = 0; I < 16; ++I)
    RandomBytes += char(32 + Device() % 200);
  const std::string UserEntry =
      mvx::ComputeUserEntry(FFileKey, mvx::FileIdBytes(FFileId), Is128(), RandomBytes);
  StartObject(FEncryptNumber);
  WriteText("/Filter /Standard");
  // The revision must match the way the keys were computed: V 2 with R 3 for 128 bits, V 1 with R
  // 2 for 40 bits.
  if (Is128()) {
    WriteText("/V 2");
    WriteText("/R 3");
    WriteText("/Length 128");
  } else {
    WriteText("/V 1");
    WriteText("/R 2");
  }
  WriteText("/P " + std::to_string(FPermission));
  // Both entries are escaped but not encrypted, because a reader needs them before it has the key.
  WriteText("/O (" + EscapeString(FOwnerEntry) + ")");
  WriteText("/U (" + EscapeString(UserEntry) + ")");
  CloseDictionary();
  CloseObject();
}

void TPDFDocument::WriteXref() {
  // Recorded before the keyword is written, as startxref must give the position of "xref" itself.
  FXrefOffset = FOutputSize;
  WriteText("xref");
  // One more than the object count, to include entry 0, the head of the free list.
  WriteText("0 " + std::to_string(FObjectCount + 1));
  // A number that was handed out but never written (an object dropped before the end) must
  // not point at offset 0: it is listed as free, and the free entries form the chain that
  // starts at entry 0.
  std::vector<int32_t> FreeNumbers;
  for (int32_t N = 1; N <= FObjectCount; ++N)
    if (FOffsets[size_t(N) - 1] == 0)
      FreeNumbers.push_back(N);
  WriteText(PadNumber(FreeNumbers.empty() ? 0 : FreeNumbers.front(), 10) + " 65535 f");
  // If 4 and 7 are free, entry 0 names 4, entry 4 names 7 and entry 7 names 0, which ends the
  // chain.
  size_t NextFree = 0;
  for (int32_t N = 1; N <= FObjectCount; ++N) {
    const int64_t Offset = FOffsets[size_t(N) - 1];
    if (Offset != 0) {
      // Entries must be exactly 20 bytes so that readers can seek to them: 10 digits, a space, 5
      // digits, a space, the letter and the two-byte line end.
      WriteText(PadNumber(Offset, 10) + " 00000 n");
      continue;
    }
    ++NextFree;
    WriteText(PadNumber(NextFree < FreeNumbers.size() ? FreeNumbers[NextFree] : 0, 10) +
              " 00001 f");
  }
}

void TPDFDocument::WriteTrailer() {
  WriteText("trailer");
  WriteText("<<");
  // The highest object number plus one, the same count as in the table's header.
  WriteText("/Size " + std::to_string(FObjectCount + 1));
  WriteText("/Root " + std::to_string(FCatalogNumber) + " 0 R");
  WriteText("/Info " + std::to_string(FDocInfo->ObjectNumber()) + " 0 R");
  if (FProtectionEnabled)
    WriteText("/Encrypt " + std::to_string(FEncryptNumber) + " 0 R");
  // Both halves are the same because the file is newly made and not an update. The identifier
  // stays unencrypted, since it is an input to the key.
  WriteText("/ID [<" + FFileId + "><" + FFileId + ">]");
  WriteText(">>");
  WriteText("startxref");
  WriteText(std::to_string(FXrefOffset));
  WriteText("%%EOF");
}
