/*
 * Turns clipboard contents into document items and inserts them at the caret. Each paste method
 * checks that editing is allowed, builds a separate fragment on the editor's style sheet and load
 * settings, lets a Read function fill it from the raw clipboard block, and hands it to
 * InsertFragment. The editor's items are touched only in that last step, so a block that cannot be
 * read leaves them alone. Paste tries the native format first, then RTF, HTML and the fallbacks.
 * The RTF and HTML readers are registered from outside and shared by the whole process.
 */
#include "engine/edit/Paste.h"

#include <exception>

#include "engine/edit/EditMVData.h"
#include "engine/edit/FragmentInsertion.h"
#include "engine/model/ClipboardFormats.h"
#include "engine/model/MVStyle.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/PictureItem.h"
#include "engine/model/PlainText.h"
#include "engine/model/StandaloneMVData.h"
#include "platform/Stream.h"
#include "platform/graphics/Clipboard.h"
#include "platform/graphics/DragDrop.h"
#include "platform/metafile/EmfRecords.h"
#include "platform/metafile/Metafile.h"
#include "platform/metafile/Wmf.h"
#include "platform/pictures/GraphicFactory.h"

namespace mvx {

namespace {

TRTFFragmentReader& RTFReader() {
  static TRTFFragmentReader Reader;  // built on first use, never at load time
  return Reader;
}

TMVHTMLFragmentReader& HTMLReader() {
  static TMVHTMLFragmentReader Reader;  // built on first use, never at load time
  return Reader;
}

// A memory stream holding Bytes, at position 0.
void Fill(TMemoryStream& Stream, std::string_view Bytes) {
  if (!Bytes.empty())
    Stream.WriteBuffer(Bytes.data(), int64_t(Bytes.size()));
  // Writing leaves the position at the end, where a loader would find nothing to read.
  Stream.SetPosition(0);
}

// Drops whatever a failed reader left.
bool Failed(TCustomMVData& Fragment) {
  Fragment.Clear();
  // The constant result lets a reader clear the fragment and report failure in one return
  // statement.
  return false;
}

// Without a zero, find gives npos and substr keeps the whole block. Otherwise the terminator and
// anything after it are dropped.
std::string_view CutAtZero(std::string_view Block) { return Block.substr(0, Block.find('\0')); }

std::string_view CutAtZeroUnit(std::string_view Block) {
  // Steps by whole 16-bit units. In the bytes 41 00 00 42 the two zeros belong to different units,
  // so they do not end the text.
  for (size_t I = 0; I + 1 < Block.size(); I += 2)
    if (Block[I] == '\0' && Block[I + 1] == '\0')
      return Block.substr(0, I);
  return Block.substr(0, Block.size() & ~size_t(1));
}

// Only Text is folded to lower case, and only its ASCII letters, so Prefix must be given in lower
// case.
bool StartsWithNoCase(std::string_view Text, std::string_view Prefix) {
  if (Text.size() < Prefix.size())
    return false;
  for (size_t I = 0; I < Prefix.size(); ++I) {
    char C = Text[I];
    if (C >= 'A' && C <= 'Z')
      C = char(C - 'A' + 'a');
    if (C != Prefix[I])
      return false;
  }
  return true;
}

std::unique_ptr<TGraphic> LoadGraphic(std::string_view Bytes) {
  // The class is chosen from the bytes themselves, not from a clipboard format or a file
  // extension. Null is returned when no class fits, none can be created, or the loaded graphic is
  // empty.
  const std::string Class = GraphicClassForContent(Bytes.data(), int64_t(Bytes.size()));
  if (Class.empty())
    return nullptr;
  std::unique_ptr<TGraphic> Graphic = CreateGraphic(Class);
  if (!Graphic)
    return nullptr;
  TMemoryStream Stream;
  Fill(Stream, Bytes);
  Graphic->LoadFromStream(Stream);
  if (Graphic->Empty())
    return nullptr;
  return Graphic;
}

void AddPicture(TCustomMVData& Fragment, std::unique_ptr<TGraphic> Graphic, const std::string& Name, int32_t ParaNo,
                const std::string& FileName) {
  auto Item = std::make_unique<TMVGraphicItemInfo>(&Fragment, std::move(Graphic), mvvaBaseline);
  Item->ParaNo = ParaNo;
  if (!FileName.empty())
    Item->ImageFileName = FileName;
  // Only the first item goes without this flag, so several pictures added to one fragment follow
  // each other instead of each starting afresh.
  if (Fragment.GetItemCount() > 0)
    Item->ItemOptions |= mvioSameAsPrev;
  Fragment.AddItem(Name, std::move(Item));
}

// The name a pasted picture gets: the clipboard's single-byte text with TextAsName.
std::string PictureName(const TClipboard& Clipboard, bool TextAsName) {
  // An empty name is the normal result, both when no name was asked for and when the clipboard
  // holds no such text.
  if (!TextAsName || !Clipboard.HasFormat(CF_TEXT))
    return std::string();
  const std::string Text = Clipboard.GetBlock(CF_TEXT);
  return Text.substr(0, Text.find('\0'));
}

// Programs that leave the units per inch of a placeable header at 0 mean twips.
void DefaultPlaceableInch(std::string& Bytes) {
  constexpr uint64_t InchOffset = 14;
  constexpr uint16_t TwipsPerInch = 1440;
  if (Bytes.size() < wmf::PlaceableHeaderSize || !wmf::LooksLikePlaceable(Bytes))
    return;
  const emf::TEmfRecord Header{0, wmf::PlaceableHeaderSize, reinterpret_cast<const uint8_t*>(Bytes.data())};
  if (Header.UInt16(InchOffset) != 0)
    return;
  // The field is stored low byte first: 1440 is 0x05A0, so A0 goes to offset 14 and 05 to offset
  // 15. A header with a value of its own was left alone above.
  Bytes[InchOffset] = char(TwipsPerInch & 0xFF);
  Bytes[InchOffset + 1] = char(TwipsPerInch >> 8);
}

}  // namespace

// Replaces the reader for the whole process. Storing an empty one switches RTF reading off,
// because ReadRTFFragment tests the reader before each use.
void SetRTFFragmentReader(TRTFFragmentReader Reader) { RTFReader() = std::move(Reader); }
bool HasRTFFragmentReader() { return static_cast<bool>(RTFReader()); }
void SetHTMLFragmentReader(TMVHTMLFragmentReader Reader) { HTMLReader() = std::move(Reader); }
bool HasHTMLFragmentReader() { return static_cast<bool>(HTMLReader()); }

uint32_t ClipboardFormatPNG() { return TClipboardFormatRegistry::Instance().Register("PNG"); }
uint32_t ClipboardFormatJPEG() { return TClipboardFormatRegistry::Instance().Register("JFIF"); }

std::unique_ptr<TMVStandaloneData> MakeFragment(TMVEditMVData& Data) {
  // The cast gives null when the editor's sheet is not a TMVStyle, and the fragment is then
  // created without one.
  auto Fragment = std::make_unique<TMVStandaloneData>(dynamic_cast<TMVStyle*>(Data.GetMVStyle()));
  Fragment->SetOptions(Data.GetOptions());
  Fragment->SetMVFOptions(Data.GetMVFOptions());
  Fragment->TextStylesReadMode = Data.GetMVFTextStylesReadMode();
  Fragment->ParaStylesReadMode = Data.GetMVFParaStylesReadMode();
  // The fragment keeps a pointer to Data and so must not outlive it; the paste methods drop their
  // fragment on return.
  Fragment->ProgressTarget = &Data;
  return Fragment;
}

bool ReadNativeFragment(std::string_view Block, TCustomMVData& Fragment) {
  // The length prefix is checked against the bytes that follow it.
  if (Block.size() < 4)
    return false;
  // Assembled low byte first; the casts through uint8_t keep bytes above 7F from being
  // sign-extended. The bytes 05 00 00 00 mean 5, so the block must hold at least 9 bytes.
  const uint32_t Length = uint32_t(uint8_t(Block[0])) | uint32_t(uint8_t(Block[1])) << 8 |
                          uint32_t(uint8_t(Block[2])) << 16 | uint32_t(uint8_t(Block[3])) << 24;
  // Compared in 64 bits, so that a huge length cannot wrap around. Bytes beyond the stated length
  // are allowed and ignored.
  if (int64_t(Length) > int64_t(Block.size()) - 4)
    return false;
  try {
    TMemoryStream Stream;
    Fill(Stream, Block.substr(4, Length));
    TColor Color = clNone;
    if (!InsertMVFFromStreamAt(Fragment, Stream, 0, false, nullptr, nullptr, Color))
      return Failed(Fragment);
  } catch (...) {
    return Failed(Fragment);
  }
  // A stream that loads but yields no items counts as failure, so the caller does not insert an
  // empty fragment.
  return Fragment.GetItemCount() > 0;
}

bool ReadRTFFragment(std::string_view Block, TCustomMVData& Fragment, const std::string& BasePath) {
  const TRTFFragmentReader& Reader = RTFReader();
  if (!Reader || Block.empty())
    return false;
  try {
    TMemoryStream Stream;
    Fill(Stream, Block);
    if (!Reader(Stream, Fragment, BasePath))
      return Failed(Fragment);
  } catch (...) {
    return Failed(Fragment);
  }
  // Success here rests on the reader's own result; unlike the other readers this one does not ask
  // whether any items came out.
  return true;
}

bool ReadHTMLFragment(std::string_view Block, TCustomMVData& Fragment, const std::string& BasePath) {
  const TMVHTMLFragmentReader& Reader = HTMLReader();
  // HTML goes to its reader as the block itself, not as a stream, so the reader also sees any
  // header lines in front of the markup.
  if (!Reader || Block.empty())
    return false;
  try {
    if (!Reader(Block, Fragment, BasePath))
      return Failed(Fragment);
  } catch (...) {
    return Failed(Fragment);
  }
  return Fragment.GetItemCount() > 0;
}

bool ReadTextFragment(std::string_view Block, TCustomMVData& Fragment, int32_t StyleNo, int32_t ParaNo) {
  // The cut comes before the test for emptiness, so a block holding only a terminator is refused
  // rather than loaded as an empty text.
  const std::string_view Text = CutAtZero(Block);
  if (Text.empty())
    return false;
  TMemoryStream Stream;
  Fill(Stream, Text);
  if (!LoadTextFromStream(Fragment, Stream, StyleNo, ParaNo, false))
    return Failed(Fragment);
  return Fragment.GetItemCount() > 0;
}

bool ReadUnicodeTextFragment(std::string_view Block, TCustomMVData& Fragment, int32_t StyleNo, int32_t ParaNo) {
  // An odd size cannot be a sequence of 16-bit units, so the block is refused as a whole instead
  // of losing its last byte.
  if (Block.size() % 2 != 0)
    return false;
  const std::string_view Text = CutAtZeroUnit(Block);
  if (Text.empty())
    return false;
  TMemoryStream Stream;
  Fill(Stream, Text);
  if (!LoadUnicodeTextFromStream(Fragment, Stream, StyleNo, ParaNo, false))
    return Failed(Fragment);
  return Fragment.GetItemCount() > 0;
}

bool ReadPictureFragment(std::string_view Block, TCustomMVData& Fragment, const std::string& Name, int32_t ParaNo) {
  try {
    std::unique_ptr<TGraphic> Graphic = LoadGraphic(Block);
    if (!Graphic)
      return false;
    AddPicture(Fragment, std::move(Graphic), Name, ParaNo, std::string());
  } catch (...) {
    return Failed(Fragment);
  }
  return true;
}

bool ReadMetafileFragment(std::string_view Block, TCustomMVData& Fragment, const std::string& Name, int32_t ParaNo) {
  std::string Bytes(Block);
  // Done on a private copy, since Block is a read-only view, and before loading, so that the
  // metafile takes its size from the filled-in header.
  DefaultPlaceableInch(Bytes);
  try {
    auto Metafile = std::make_unique<TMetafile>();
    TMemoryStream Stream;
    Fill(Stream, Bytes);
    Metafile->LoadFromStream(Stream);
    if (Metafile->Empty())
      return false;
    // Read before the metafile is moved into the item, as the pointer is null afterwards.
    const int32_t Width = Metafile->Width(), Height = Metafile->Height();
    AddPicture(Fragment, std::move(Metafile), Name, ParaNo, std::string());
    // AddPicture appends, so the picture just added is the last item. Its size is stored there as
    // explicit width and height.
    TCustomMVItemInfo& Item = *Fragment.GetItem(Fragment.GetItemCount() - 1);
    Item.SetExtraIntProperty(mvepImageWidth, Width);
    Item.SetExtraIntProperty(mvepImageHeight, Height);
  } catch (const Exception&) {  // a header or record the reader refuses
    return Failed(Fragment);
  } catch (const std::exception&) {
    return Failed(Fragment);
  }
  return true;
}

bool ReadPictureFilesFragment(const std::vector<std::string>& Files, TCustomMVData& Fragment, bool FileNameAsItemName,
                              int32_t ParaNo) {
  for (const std::string& File : Files) {
    // The try block sits inside the loop so that one bad file does not stop the rest: of three
    // files with one unreadable, two pictures are still added. The result is false only if the
    // fragment ends up empty.
    try {
      TMemoryStream Stream;
      Stream.LoadFromFile(File);
      std::unique_ptr<TGraphic> Graphic =
          LoadGraphic(std::string_view(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size())));
      if (Graphic)
        AddPicture(Fragment, std::move(Graphic), FileNameAsItemName ? File : std::string(), ParaNo, File);
    } catch (...) {
      // A file that does not load as a picture is passed over.
    }
  }
  return Fragment.GetItemCount() > 0;
}

std::string HTMLBasePath(std::string_view Block) {
  static constexpr std::string_view Key = "SourceURL:";
  const size_t Found = Block.find(Key);
  if (Found == std::string_view::npos)
    return std::string();
  std::string_view Url = Block.substr(Found + Key.size());
  // The length 3 is needed because the list starts with a zero character, which would otherwise
  // end it at once. The address thus stops at a line end or a terminator.
  Url = Url.substr(0, Url.find_first_of(std::string_view("\0\n\r", 3)));
  bool Web = false;
  if (StartsWithNoCase(Url, "file://")) {
    Url.remove_prefix(7);
  } else if (StartsWithNoCase(Url, "http://")) {
    Url.remove_prefix(7);
    Web = true;
  }
  std::string Path(Url);
  for (char& C : Path)
    if (C == '/')
      C = '\\';
  const size_t Last = Path.rfind('\\');
  Path = Last == std::string::npos ? std::string() : Path.substr(0, Last + 1);
  if (!Web)
    return Path;
  for (char& C : Path)
    if (C == '\\')
      C = '/';
  return "http://" + Path;
}

}  // namespace mvx

// --- TMVClipboardPaste ---------------------------------------------------------------------------

bool TMVClipboardPaste::CanPaste() const {
  const TClipboard& Clipboard = mvx::Clipboard();
  for (const uint32_t Format : {CF_TEXT, CF_UNICODETEXT, CF_BITMAP, CF_METAFILEPICT, CF_HDROP})
    if (Clipboard.HasFormat(Format))
      return true;
  // RTF counts as soon as its format is present, whereas HTML also needs a registered reader.
  return CanPasteRTF() || CanPasteMVF() || CanPasteHTML() || Clipboard.HasFormat(mvx::ClipboardFormatPNG()) ||
         Clipboard.HasFormat(mvx::ClipboardFormatJPEG());
}

int32_t TMVClipboardPaste::EMCanPaste(uint32_t Format) const {
  if (FData.IsReadOnly())
    return 0;
  // Zero asks whether anything at all can be pasted.
  if (Format == 0)
    return CanPaste() ? 1 : 0;
  // Standard formats are matched by the low 16 bits only, while the registered formats further
  // down are compared with the full value.
  switch (Format & 0xFFFF) {
  case CF_TEXT:
  case CF_BITMAP:
  case CF_METAFILEPICT:
  case CF_UNICODETEXT:
  case CF_HDROP:
    return mvx::Clipboard().HasFormat(Format & 0xFFFF) ? 1 : 0;
  default:
    break;
  }
  if (Format == ClipboardFormatRTF())
    return CanPasteRTF() ? 1 : 0;
  if (Format == ClipboardFormatNative())
    return CanPasteMVF() ? 1 : 0;
  return 0;
}

bool TMVClipboardPaste::CanPasteMVF() const { return mvx::Clipboard().HasFormat(ClipboardFormatNative()); }

bool TMVClipboardPaste::CanPasteRTF() const { return mvx::Clipboard().HasFormat(ClipboardFormatRTF()); }

bool TMVClipboardPaste::CanPasteHTML() const {
  return mvx::HasHTMLFragmentReader() && mvx::Clipboard().HasFormat(ClipboardFormatHTML());
}

bool TMVClipboardPaste::CurrentStyleIsUnicode() const {
  const IMVStyleSheet* Style = FData.GetMVStyle();
  // A missing sheet or a current style outside it counts as not Unicode, which makes PasteFallback
  // prefer single-byte text when both kinds are present.
  return Style != nullptr && FData.CurrentTextStyle >= 0 && FData.CurrentTextStyle < Style->StyleCount(mvskText) &&
         Style->IsUnicodeStyle(FData.CurrentTextStyle);
}

// The common last step of the paste methods. The two text pastes pass true for PlainText.
bool TMVClipboardPaste::InsertFragment(TCustomMVData& Fragment, bool PlainText) {
  return mvx::InsertFragmentAtCaret(FData, Fragment, PlainText);
}

bool TMVClipboardPaste::Paste() {
  if (!Allowed())
    return false;
  try {
    bool DoDefault = true;
    if (OnPaste)
      OnPaste(DoDefault);
    // A handler that clears DoDefault takes over the paste, and the result is then false, just as
    // when nothing could be pasted.
    if (!DoDefault)
      return false;
    // Native data decides the outcome alone: its result is returned even if it is false. RTF and
    // HTML that fail let the next format have a try.
    if (CanPasteMVF())
      return PasteMVF();
    if (CanPasteRTF() && PasteRTF())
      return true;
    if (CanPasteHTML() && PasteHTML())
      return true;
    return PasteFallback();
  } catch (...) {
    // Any exception from the handler, a reader or the insertion ends here as a beep and false, so
    // callers of Paste need not catch.
    FData.Beep();
    return false;
  }
}

bool TMVClipboardPaste::PasteFallback() {
  const TClipboard& Clipboard = mvx::Clipboard();
  if (Clipboard.HasFormat(CF_UNICODETEXT)) {
    // With both kinds of text on the clipboard, the current style decides: a Unicode style takes
    // the Unicode text, another takes the single-byte text.
    if (CurrentStyleIsUnicode() || !Clipboard.HasFormat(CF_TEXT))
      return PasteUnicodeText();
    return PasteText();
  }
  if (Clipboard.HasFormat(CF_TEXT))
    return PasteText();
  // Comes before the bitmap formats, but files that contain no loadable picture do not end the
  // search.
  if (PasteGraphicFiles(false))
    return true;
  if (Clipboard.HasFormat(CF_BITMAP))
    return PastePicture(CF_BITMAP, false);
  if (Clipboard.HasFormat(CF_METAFILEPICT))
    return PasteMetafile(false);
  for (const uint32_t Format : {mvx::ClipboardFormatPNG(), mvx::ClipboardFormatJPEG(), CF_ENHMETAFILE})
    if (Clipboard.HasFormat(Format))
      return PastePicture(Format, false);
  return false;
}

bool TMVClipboardPaste::PasteMVF() {
  // Asked again although Paste has already done so, because this method can also be called
  // directly.
  if (!Allowed())
    return false;
  auto Fragment = mvx::MakeFragment(FData);
  if (!mvx::ReadNativeFragment(mvx::Clipboard().GetBlock(ClipboardFormatNative()), *Fragment))
    return false;
  return InsertFragment(*Fragment);
}

bool TMVClipboardPaste::PasteRTF() {
  if (!Allowed() || !CanPasteRTF())
    return false;
  auto Fragment = mvx::MakeFragment(FData);
  // The RTF reader gets its base path from the HTML block on the same clipboard, if there is one;
  // otherwise the path is empty.
  if (!mvx::ReadRTFFragment(mvx::Clipboard().GetBlock(ClipboardFormatRTF()), *Fragment, GetClipboardHTMLBasePath()))
    return false;
  return InsertFragment(*Fragment);
}

bool TMVClipboardPaste::PasteHTML() {
  if (!Allowed() || !CanPasteHTML())
    return false;
  auto Fragment = mvx::MakeFragment(FData);
  // The block's own "SourceURL:" line gives the reader its base path.
  if (!mvx::ReadHTMLFragment(mvx::Clipboard().GetBlock(ClipboardFormatHTML()), *Fragment, std::string()))
    return false;
  return InsertFragment(*Fragment);
}

bool TMVClipboardPaste::PasteText() {
  if (!Allowed() || !mvx::Clipboard().HasFormat(CF_TEXT))
    return false;
  auto Fragment = mvx::MakeFragment(FData);
  // Plain text carries no formatting of its own, so it is read with the current text and paragraph
  // styles.
  if (!mvx::ReadTextFragment(mvx::Clipboard().GetBlock(CF_TEXT), *Fragment, FData.CurrentTextStyle,
                             FData.CurrentParaStyle))
    return false;
  return InsertFragment(*Fragment, true);
}

bool TMVClipboardPaste::PasteUnicodeText() {
  if (!Allowed() || !mvx::Clipboard().HasFormat(CF_UNICODETEXT))
    return false;
  auto Fragment = mvx::MakeFragment(FData);
  if (!mvx::ReadUnicodeTextFragment(mvx::Clipboard().GetBlock(CF_UNICODETEXT), *Fragment, FData.CurrentTextStyle,
                                    FData.CurrentParaStyle))
    return false;
  return InsertFragment(*Fragment, true);
}

bool TMVClipboardPaste::PastePicture(uint32_t Format, bool TextAsName) {
  const TClipboard& Clipboard = mvx::Clipboard();
  if (!Allowed() || !Clipboard.HasFormat(Format))
    return false;
  auto Fragment = mvx::MakeFragment(FData);
  // One route serves the bitmap, PNG, JPEG and enhanced metafile formats, since the reader
  // recognises the kind of picture from its content.
  if (!mvx::ReadPictureFragment(Clipboard.GetBlock(Format), *Fragment, mvx::PictureName(Clipboard, TextAsName),
                                FData.CurrentParaStyle))
    return false;
  return InsertFragment(*Fragment);
}

bool TMVClipboardPaste::PasteMetafile(bool TextAsName) {
  const TClipboard& Clipboard = mvx::Clipboard();
  if (!Allowed() || !Clipboard.HasFormat(CF_METAFILEPICT))
    return false;
  auto Fragment = mvx::MakeFragment(FData);
  if (!mvx::ReadMetafileFragment(Clipboard.GetBlock(CF_METAFILEPICT), *Fragment,
                                 mvx::PictureName(Clipboard, TextAsName), FData.CurrentParaStyle))
    return false;
  return InsertFragment(*Fragment);
}

bool TMVClipboardPaste::PasteGraphicFiles(bool FileNameAsItemName) {
  if (!Allowed() || !mvx::Clipboard().HasFormat(CF_HDROP))
    return false;
  auto Fragment = mvx::MakeFragment(FData);
  const std::vector<std::string> Files = mvx::FileNamesFromUriList(mvx::Clipboard().GetBlock(CF_HDROP));
  if (!mvx::ReadPictureFilesFragment(Files, *Fragment, FileNameAsItemName, FData.CurrentParaStyle))
    return false;
  return InsertFragment(*Fragment);
}

bool TMVClipboardPaste::CutToClipboard() {
  if (!Allowed())
    return false;
  mvx::TMVItemPos From, To;
  // Without a selection nothing is copied, so the clipboard keeps what it held.
  if (!mvx::GetOrderedSelection(FData, From, To))
    return false;
  // Copying comes before deleting: if it fails, the selected text stays in the document.
  if (!FData.CopyToClipboard(clNone, nullptr))
    return false;
  return mvx::DeleteSelectionWithUndo(FData);
}

std::string TMVClipboardPaste::GetClipboardHTMLBasePath() const {
  if (!mvx::Clipboard().HasFormat(ClipboardFormatHTML()))
    return std::string();
  return mvx::HTMLBasePath(mvx::Clipboard().GetBlock(ClipboardFormatHTML()));
}
