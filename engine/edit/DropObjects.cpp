/*
 * Turns dragged data into document content and answers what effect a drag would have. Data arrives
 * keyed by clipboard format number; TMVMimeDragData gives MIME-typed data that shape. While the
 * pointer moves, DragOver just reports an effect, and Drop turns the point into an item position
 * for DropAt. DropAt has ReadDropped fill a separate fragment, inserts that fragment within an
 * undo group and selects the result. The drop source kept in the interaction state marks a drag of
 * the editor's own selection, and a move of it also deletes the dragged range here, with positions
 * corrected for the insertion.
 */
#include "engine/edit/DropObjects.h"

#include <exception>

#include "engine/edit/EditMVData.h"
#include "engine/edit/LinearPositions.h"
#include "engine/edit/Paste.h"
#include "engine/edit/UndoList.h"
#include "engine/layout/ClipboardCopy.h"
#include "engine/model/ClipboardFormats.h"
#include "engine/model/MVStyle.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/PictureItem.h"
#include "engine/model/PlainText.h"
#include "engine/model/StandaloneMVData.h"
#include "engine/model/TextItem.h"
#include "platform/CodePage.h"
#include "platform/Stream.h"
#include "platform/graphics/Clipboard.h"
#include "platform/pictures/Bitmap.h"

namespace mvx {

namespace {

// Little-endian read; the caller must make sure that At + 4 bytes exist. Going through uint8_t
// keeps a negative char from sign-extending over the higher bytes. The bytes 10 01 00 00 (hex)
// give 0x110, or 272.
uint32_t ReadUInt32(std::string_view Bytes, size_t At) {
  return uint32_t(uint8_t(Bytes[At])) | uint32_t(uint8_t(Bytes[At + 1])) << 8 | uint32_t(uint8_t(Bytes[At + 2])) << 16 |
         uint32_t(uint8_t(Bytes[At + 3])) << 24;
}

uint16_t ReadUInt16(std::string_view Bytes, size_t At) {
  return uint16_t(uint8_t(Bytes[At]) | uint16_t(uint8_t(Bytes[At + 1])) << 8);
}

// Takes the whole stream from its first byte, whatever its current position.
std::string BytesOf(TMemoryStream& Stream) {
  return std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
}

void AddPictureItem(TCustomMVData& Fragment, std::unique_ptr<TGraphic> Graphic, int32_t ParaNo) {
  auto Item = std::make_unique<TMVGraphicItemInfo>(&Fragment, std::move(Graphic), mvvaBaseline);
  Item->ParaNo = ParaNo;
  // With items already present, the picture continues the last item's paragraph; as the first item
  // it must not carry the flag, having nothing before it.
  if (Fragment.GetItemCount() > 0)
    Item->ItemOptions |= mvioSameAsPrev;
  Fragment.AddItem(std::string(), std::move(Item));
}

// A dropped file: a picture, else by its extension RTF, a native document or text, appended to
// Fragment. False for any other file and for a file that fails.
bool ReadDroppedFile(const std::string& FileName, TCustomMVData& Fragment, int32_t StyleNo, int32_t ParaNo) {
  try {
    // Success of the picture attempt is judged by whether the fragment grew, so a file that adds
    // no picture goes on to the extension tests.
    const int32_t CountBefore = Fragment.GetItemCount();
    ReadPictureFilesFragment({FileName}, Fragment, false, ParaNo);
    if (Fragment.GetItemCount() > CountBefore)
      return true;
    std::string Extension;
    // The last dot counts when no slash follows it: "/a.b/notes" has no extension, while
    // "/tmp/Notes.RTF" gives ".rtf". Only ASCII letters are lowered, so the locale plays no part.
    const size_t Dot = FileName.rfind('.');
    if (Dot != std::string::npos && FileName.find('/', Dot) == std::string::npos)
      for (size_t I = Dot; I < FileName.size(); ++I)
        Extension.push_back(char(FileName[I] >= 'A' && FileName[I] <= 'Z' ? FileName[I] - 'A' + 'a' : FileName[I]));
    TMemoryStream Stream;
    if (Extension == ".rtf") {
      Stream.LoadFromFile(FileName);
      return ReadRTFFragment(BytesOf(Stream), Fragment, std::string());
    }
    if (Extension == ".mvd") {
      Stream.LoadFromFile(FileName);
      TColor Color = clNone;
      // The item count as the insert position appends after whatever earlier files have put in.
      return InsertMVFFromStreamAt(Fragment, Stream, Fragment.GetItemCount(), false, nullptr, nullptr, Color);
    }
    if (Extension == ".txt")
      return LoadTextFromFile(Fragment, FileName, StyleNo, ParaNo, false);
  } catch (...) {
  }
  // Reached for an unknown extension and after a swallowed exception alike, so one unreadable file
  // does not stop ReadDropped from going on with the next.
  return false;
}

// A missing style sheet or a number outside the text styles counts as not Unicode, which makes
// ReadDropped try ANSI text first. The range test must stay ahead of the lookup.
bool IsUnicodeStyle(const TMVEditMVData& Data, int32_t StyleNo) {
  const IMVStyleSheet* Style = Data.GetMVStyle();
  return Style != nullptr && StyleNo >= 0 && StyleNo < Style->StyleCount(mvskText) && Style->IsUnicodeStyle(StyleNo);
}

}  // namespace

// Bits are tested one by one, so a mask can yield several effects; bits other than these three are
// ignored.
TMVOleDropEffects MVOleEffectsToMV(uint32_t DropEffects) {
  TMVOleDropEffects Result;
  if ((DropEffects & DRAG_EFFECT_COPY) != 0)
    Result.Include(mvdeCopy);
  if ((DropEffects & DRAG_EFFECT_MOVE) != 0)
    Result.Include(mvdeMove);
  if ((DropEffects & DRAG_EFFECT_LINK) != 0)
    Result.Include(mvdeLink);
  return Result;
}

uint32_t MVDropEffectToOle(TMVOleDropEffect Effect) {
  switch (Effect) {
  case mvdeNone:
    return DRAG_EFFECT_NONE;
  case mvdeCopy:
    return DRAG_EFFECT_COPY;
  case mvdeMove:
    return DRAG_EFFECT_MOVE;
  case mvdeLink:
    return DRAG_EFFECT_LINK;
  }
  // Catches a value outside the enumerators, which a cast could produce.
  return DRAG_EFFECT_NONE;
}

TMVDragDropFormats AllDragDropFormats() {
  return TMVDragDropFormats{mvddText, mvddUnicodeText, mvddBitmap, mvddMetafile, mvddFiles, mvddMVF, mvddRTF, mvddURL};
}

// A native block starts with a four-byte length that is stripped here; blocks of other formats
// come back as they are. An empty result stands for an absent format as well as for a malformed
// block.
std::string GetDroppedStream(const TFormatDragData& Data, uint32_t Format) {
  if (!Data.HasFormat(Format))
    return std::string();
  std::string Block = Data.GetData(Format);
  if (Format != ClipboardFormatNative())
    return Block;
  if (Block.size() < 4)
    return std::string();
  const uint32_t Length = ReadUInt32(Block, 0);
  // A block may be longer than its stated length but not shorter. With 10 bytes, a length of 6
  // returns bytes 4 to 9, while 7 returns nothing. The 64-bit comparison keeps large lengths from
  // turning negative.
  if (int64_t(Length) > int64_t(Block.size()) - 4)
    return std::string();
  return Block.substr(4, Length);
}

// Text is left untouched when the format is absent. A present but empty block returns true with
// empty text, so callers who need content must test for it.
bool GetDroppedString(const TFormatDragData& Data, uint32_t Format, std::string& Text) {
  if (!Data.HasFormat(Format))
    return false;
  Text = Data.GetData(Format);
  // find gives npos when there is no terminator, and min then keeps the full length.
  Text.resize(std::min(Text.size(), Text.find('\0')));
  return true;
}

// The result is raw two-byte units without the terminator, not UTF-8.
bool GetDroppedUnicodeString(const TFormatDragData& Data, std::string& Bytes) {
  if (!Data.HasFormat(CF_UNICODETEXT))
    return false;
  Bytes = Data.GetData(CF_UNICODETEXT);
  // An odd last byte is dropped, 7 bytes becoming 6. The scan steps by whole units, so in 41 00 00
  // 42 the two middle zeros belong to different characters and do not end the text.
  size_t End = Bytes.size() & ~size_t(1);
  for (size_t I = 0; I + 1 < Bytes.size(); I += 2)
    if (Bytes[I] == '\0' && Bytes[I + 1] == '\0') {
      End = I;
      break;
    }
  Bytes.resize(End);
  return true;
}

// A DIB that is absent, malformed or fails to load falls through to CF_BITMAP, read as a bitmap
// stream. Null means that neither gave a non-empty picture; the caller owns what is returned.
std::unique_ptr<TBitmap> GetDroppedBitmap(const TFormatDragData& Data, bool TryDIB) {
  if (TryDIB && Data.HasFormat(CF_DIB)) {
    const std::string Dib = Data.GetData(CF_DIB);
    // The header, the colour table its depth (or its count of colours used) asks for, then the
    // pixels; every size is checked against the block.
    if (Dib.size() >= 40) {
      const uint32_t HeaderSize = ReadUInt32(Dib, 0);
      // At least 40 header bytes cover the fields read below, the last of which ends at byte 36.
      if (HeaderSize >= 40 && HeaderSize <= Dib.size()) {
        const uint16_t BitCount = ReadUInt16(Dib, 14);
        const uint32_t Compression = ReadUInt32(Dib, 16);
        const uint32_t ColorsUsed = ReadUInt32(Dib, 32);
        int64_t Colors = 0;
        if (BitCount <= 8) {
          // Up to 8 bits a pixel the table is full unless a smaller count is given: at 8 bits, a
          // count of 16 gives 16 entries, while 0 or 300 gives 256.
          const int64_t Full = int64_t(1) << (BitCount == 0 ? 0 : BitCount);
          Colors = ColorsUsed != 0 && ColorsUsed < Full ? ColorsUsed : Full;
        } else {
          // Deeper bitmaps need no table, yet may declare one, and it has to be skipped to reach
          // the pixels.
          Colors = ColorsUsed;
        }
        // Computed in 64 bits because the colour count comes from the data and four times it can
        // exceed 32 bits. A 40-byte header with 256 colours gives 40 + 1024 = 1064, the offset of
        // the pixels.
        int64_t InfoSize = int64_t(HeaderSize) + Colors * 4;
        if (HeaderSize == 40 && Compression == 3 && (BitCount == 16 || BitCount == 32))
          InfoSize += 12;  // the three colour masks of a bit-field bitmap
        if (InfoSize <= int64_t(Dib.size())) {
          try {
            auto Bitmap = std::make_unique<TBitmap>();
            Bitmap->LoadFromDIBParts(Dib.data(), InfoSize, Dib.data() + InfoSize, int64_t(Dib.size()) - InfoSize);
            if (!Bitmap->Empty())
              return Bitmap;
          } catch (...) {
          }
        }
      }
    }
  }
  if (!Data.HasFormat(CF_BITMAP))
    return nullptr;
  try {
    const std::string Bytes = Data.GetData(CF_BITMAP);
    TMemoryStream Stream;
    if (!Bytes.empty())
      Stream.WriteBuffer(Bytes.data(), int64_t(Bytes.size()));
    // Writing leaves the position at the end, so the stream is rewound before the bitmap is read
    // from it.
    Stream.SetPosition(0);
    auto Bitmap = std::make_unique<TBitmap>();
    Bitmap->LoadFromStream(Stream);
    if (!Bitmap->Empty())
      return Bitmap;
  } catch (...) {
  }
  return nullptr;
}

std::vector<std::string> GetDroppedFileNames(const TFormatDragData& Data) {
  if (!Data.HasFormat(CF_HDROP))
    return {};
  return FileNamesFromUriList(Data.GetData(CF_HDROP));
}

// Takes the title from the first file name in the descriptor block and cuts its last four
// characters, as for an extension: "Home.url" becomes "Home". A name of four characters or fewer
// gives no title, and the caller then falls back to the link target.
std::string DroppedLinkTitle(const TFormatDragData& Data) {
  const uint32_t Format = TClipboardFormatRegistry::Instance().Find("FileGroupDescriptor");
  if (Format == 0 || !Data.HasFormat(Format))
    return std::string();
  const std::string Block = Data.GetData(Format);
  constexpr size_t NameAt = 76, NameSize = 260;
  if (Block.size() <= NameAt)
    return std::string();
  // The name field may be cut short by the end of the block, so the length is limited by both
  // before the terminator is looked for.
  std::string Name = Block.substr(NameAt, std::min(NameSize, Block.size() - NameAt));
  Name.resize(std::min(Name.size(), Name.find('\0')));
  if (Name.size() <= 4)
    return std::string();
  return Name.substr(0, Name.size() - 4);
}

}  // namespace mvx

// --- TMVMimeDragData -----------------------------------------------------------------------------

namespace {
std::string NameOfRegistered(uint32_t Format) { return mvx::TClipboardFormatRegistry::Instance().NameOf(Format); }
// These have fixed numbers below 0xC000, so the walk over registered numbers in Formats cannot
// meet them.
constexpr uint32_t StandardDropFormats[] = {CF_TEXT, CF_BITMAP, CF_DIB, CF_UNICODETEXT, CF_ENHMETAFILE, CF_HDROP};
}  // namespace

// Matching by prefix also finds types with parameters, such as "text/plain;charset=utf-8". The
// first one in the source's order wins.
std::string TMVMimeDragData::PlainTextType() const {
  for (const std::string& Type : FData.Formats())
    if (Type.rfind("text/plain", 0) == 0)
      return Type;
  return std::string();
}

std::vector<uint32_t> TMVMimeDragData::Formats() const {
  // The formats a drop can hold are known by number before the registry is walked.
  RegisterClipboardFormats();
  mvx::ClipboardFormatPNG();
  mvx::ClipboardFormatJPEG();
  std::vector<uint32_t> Result;
  // The walk ends at the first number without a name, so it relies on registered numbers having no
  // gaps. Registered formats end up ahead of the standard ones in the list.
  for (uint32_t Format = 0xC000; Format <= 0xFFFF && !NameOfRegistered(Format).empty(); ++Format)
    if (HasFormat(Format))
      Result.push_back(Format);
  for (const uint32_t Format : StandardDropFormats)
    if (HasFormat(Format))
      Result.push_back(Format);
  return Result;
}

// Unicode text is also reported when just some text/plain type is there, because GetData can
// convert it. The two methods must agree on this.
bool TMVMimeDragData::HasFormat(uint32_t Format) const {
  const std::string Type = mvx::ClipboardMimeType(Format, NameOfRegistered);
  if (Type.empty())
    return false;
  return FData.HasFormat(Type) || (Format == CF_UNICODETEXT && !PlainTextType().empty());
}

// An exact type is handed over unchanged; conversion is the fallback, and for CF_UNICODETEXT
// alone.
std::string TMVMimeDragData::GetData(uint32_t Format) const {
  const std::string Type = mvx::ClipboardMimeType(Format, NameOfRegistered);
  if (Type.empty())
    return std::string();
  if (FData.HasFormat(Type))
    return FData.Data(Type);
  if (Format != CF_UNICODETEXT)
    return std::string();
  // Text in another character set: UTF-8 (the desktop's usual one) unless it names the code
  // page of our single-byte text.
  const std::string Plain = PlainTextType();
  if (Plain.empty())
    return std::string();
  const std::string Text = FData.Data(Plain);
  // The type that CF_TEXT maps to holds system code page bytes and ends at the first zero; other
  // plain types are decoded whole as UTF-8.
  const WideString Wide = Plain == mvx::ClipboardMimeType(CF_TEXT, NameOfRegistered)
                              ? mvx::AnsiToWide(mvx::SystemCodePage(), Text.substr(0, Text.find('\0')))
                              : mvx::Utf8ToWide(Text);
  // Two zero bytes form the terminating unit that CF_UNICODETEXT data carries.
  return mvx::WideToItemBytes(Wide) + std::string(2, '\0');
}

// --- TMVEditorDragDrop ---------------------------------------------------------------------------

bool TMVEditorDragDrop::IsEditable() const { return !FData.IsReadOnly() || DropIntoReadOnly; }

// Refuses to start while a drag is running. The service is put in place for the length of
// StartDragging, and the earlier one comes back afterwards.
uint32_t TMVEditorDragDrop::BeginDrag(TDragDropService& Service) {
  if (Dragging())
    return DRAG_EFFECT_NONE;
  TDragDropService* const Before = FData.InteractionOrNone().DragDropService;
  FData.Interaction().DragDropService = &Service;
  // Restoring in a destructor also covers an exception thrown out of StartDragging.
  struct TRestore {
    TMVEditMVData& Data;
    TDragDropService* Service;
    ~TRestore() { Data.Interaction().DragDropService = Service; }
  } Restore{FData, Before};
  return uint32_t(FData.StartDragging());
}

bool TMVEditorDragDrop::Dragging() const {
  return FData.InteractionOrNone().DropSource != nullptr;
}

// The pointer is borrowed and null when no drag is running. DropAt compares its address with the
// data it receives to recognise the editor's own drag.
const TFormatDragData* TMVEditorDragDrop::OwnDragData() const {
  return FData.InteractionOrNone().DropSource.get();
}

// Needs a laid-out document: without draw items there is nothing to hit, and the answer is false.
bool TMVEditorDragDrop::PositionAt(int32_t X, int32_t Y, mvx::TMVItemPos& Pos) {
  if (FData.DrawItems.Empty())
    return false;
  int32_t DrawNo = -1, DrawOffs = -1;
  FData.FindDrawItemAtPos(X, Y, DrawNo, DrawOffs, false);
  if (DrawNo < 0)
    return false;
  FData.DrawItemPosToItemPos(DrawNo, DrawOffs, Pos.ItemNo, Pos.Offs);
  return Pos.ItemNo >= 0;
}

// An empty document takes a drop at whatever position, since there is no item to check. Otherwise
// the item number is checked before CanInsertAt uses it.
bool TMVEditorDragDrop::CanDropAt(mvx::TMVItemPos At) const {
  if (FData.GetItemCount() == 0)
    return true;
  return At.ItemNo >= 0 && At.ItemNo < FData.GetItemCount() && FData.CanInsertAt(At.ItemNo, At.Offs);
}

// False without a selection. Positions compare by item first, then by offset. With offsets 3 to 6
// of one item selected, 3 and 6 are both inside, so dropping at either edge does nothing.
bool TMVEditorDragDrop::InsideSelection(mvx::TMVItemPos At) const {
  mvx::TMVItemPos From, To;
  if (!mvx::GetOrderedSelection(const_cast<TMVEditMVData&>(FData), From, To))
    return false;
  auto Before = [](mvx::TMVItemPos A, mvx::TMVItemPos B) {
    return A.ItemNo < B.ItemNo || (A.ItemNo == B.ItemNo && A.Offs < B.Offs);
  };
  // The bounds count as inside.
  return !Before(At, From) && !Before(To, At);
}

// Picks the first accepted format in order of preference, then checks that the data has it; it
// does not go on to the next one if not. The result 0 makes ReadDropped try everything in turn.
uint32_t TMVEditorDragDrop::OwnDragFormat(const TFormatDragData& Data) const {
  uint32_t Format = 0;
  const TGraphic* Picture = const_cast<TMVEditMVData&>(FData).GetSelectedImage();
  // The class of the selected picture decides between bitmap and metafile, and matters just when
  // neither native nor RTF data is accepted.
  const std::string PictureClass = Picture != nullptr ? Picture->ClassName() : std::string();
  if (AcceptDragDropFormats.Contains(mvddMVF))
    Format = ClipboardFormatNative();
  else if (AcceptDragDropFormats.Contains(mvddRTF))
    Format = ClipboardFormatRTF();
  else if (PictureClass == "TBitmap" && AcceptDragDropFormats.Contains(mvddBitmap))
    Format = CF_BITMAP;
  else if (PictureClass == "TMetafile" && AcceptDragDropFormats.Contains(mvddMetafile))
    Format = CF_ENHMETAFILE;
  else if (AcceptDragDropFormats.Contains(mvddUnicodeText))
    Format = CF_UNICODETEXT;
  else if (AcceptDragDropFormats.Contains(mvddText))
    Format = CF_TEXT;
  return Format != 0 && Data.HasFormat(Format) ? Format : 0;
}

// Fills Fragment without touching the document. The lambdas below each check that their format is
// accepted and present, and return true once they have read something. New items take the editor's
// current text and paragraph styles where the format brings none.
bool TMVEditorDragDrop::ReadDropped(const TFormatDragData& Data, uint32_t Format, TCustomMVData& Fragment) {
  const int32_t StyleNo = FData.CurrentTextStyle;
  const int32_t ParaNo = FData.CurrentParaStyle;
  auto Accepts = [&](TMVDragDropFormat Option, uint32_t Id) {
    return AcceptDragDropFormats.Contains(Option) && Data.HasFormat(Id);
  };
  auto Native = [&] {
    return Accepts(mvddMVF, ClipboardFormatNative()) &&
           mvx::ReadNativeFragment(Data.GetData(ClipboardFormatNative()), Fragment);
  };
  auto RTF = [&] {
    return Accepts(mvddRTF, ClipboardFormatRTF()) &&
           mvx::ReadRTFFragment(mvx::GetDroppedStream(Data, ClipboardFormatRTF()), Fragment, std::string());
  };
  // Dropped HTML is a page (or a clipboard block, when it carries the header); it is rich text
  // as RTF is, and taken with it.
  auto Html = [&] {
    return mvx::HasHTMLFragmentReader() && Accepts(mvddRTF, ClipboardFormatHTML()) &&
           mvx::ReadHTMLFragment(Data.GetData(ClipboardFormatHTML()), Fragment, std::string());
  };
  auto Url = [&] {
    std::string Target;
    if (!AcceptDragDropFormats.Contains(mvddURL) || !mvx::GetDroppedString(Data, ClipboardFormatURL(), Target) ||
        Target.empty())
      return false;
    std::string Title = mvx::DroppedLinkTitle(Data);
    if (Title.empty())
      Title = Target;
    int32_t LinkStyle = StyleNo, Tag = 0;
    // Without a handler the visible text is the target itself, even if the source supplied a
    // title. With one, style, tag and title are used as they stand after the call.
    if (OnReadHyperlink)
      OnReadHyperlink(Target, LinkStyle, Tag, Title);
    else
      Title = Target;
    auto Item = std::make_unique<TMVTextItemInfo>(&Fragment);
    Item->StyleNo = LinkStyle;
    Item->ParaNo = ParaNo;
    Item->Tag = Tag;
    Fragment.AddItem(Title, std::move(Item));
    return true;
  };
  auto Ansi = [&] {
    return Accepts(mvddText, CF_TEXT) && mvx::ReadTextFragment(Data.GetData(CF_TEXT), Fragment, StyleNo, ParaNo);
  };
  auto Unicode = [&] {
    return Accepts(mvddUnicodeText, CF_UNICODETEXT) &&
           mvx::ReadUnicodeTextFragment(Data.GetData(CF_UNICODETEXT), Fragment, StyleNo, ParaNo);
  };
  auto Text = [&] {
    // The current style decides which encoding is tried first; the other remains as the fallback.
    if (mvx::IsUnicodeStyle(FData, StyleNo))
      return Unicode() || Ansi();
    return Ansi() || Unicode();
  };
  auto Bitmap = [&] {
    if (!AcceptDragDropFormats.Contains(mvddBitmap))
      return false;
    if (std::unique_ptr<TBitmap> Picture = mvx::GetDroppedBitmap(Data, true)) {
      mvx::AddPictureItem(Fragment, std::move(Picture), ParaNo);
      return true;
    }
    // Pictures other programs drop in their own file formats.
    for (const uint32_t Id : {mvx::ClipboardFormatPNG(), mvx::ClipboardFormatJPEG()})
      if (Data.HasFormat(Id) && mvx::ReadPictureFragment(Data.GetData(Id), Fragment, std::string(), ParaNo))
        return true;
    return false;
  };
  auto Metafile = [&] {
    return Accepts(mvddMetafile, CF_ENHMETAFILE) &&
           mvx::ReadPictureFragment(Data.GetData(CF_ENHMETAFILE), Fragment, std::string(), ParaNo);
  };
  auto Files = [&] {
    if (!Accepts(mvddFiles, CF_HDROP))
      return false;
    const std::vector<std::string> Names = mvx::GetDroppedFileNames(Data);
    if (OnDropFiles) {
      int32_t FileAction = 0;
      bool DoDefault = true;
      // If the handler clears DoDefault no file is read, and the false result makes DropAt report
      // DRAG_EFFECT_NONE.
      OnDropFiles(Names, FileAction, DoDefault);
      if (!DoDefault)
        return false;
    }
    bool Any = false;
    for (const std::string& Name : Names) {
      const int32_t CountBefore = Fragment.GetItemCount();
      if (!mvx::ReadDroppedFile(Name, Fragment, StyleNo, ParaNo))
        continue;
      Any = true;
      // Each file goes in where the one before ended, as inserting them one by one would.
      if (CountBefore > 0 && Fragment.GetItemCount() > CountBefore) {
        TCustomMVItemInfo& First = *Fragment.GetItem(CountBefore);
        // The file's first item loses its break flags and joins the paragraph of the item before
        // it. The cast is needed because the bit operators widen to int.
        First.ItemOptions = uint8_t((First.ItemOptions & ~(mvioBR | mvioPageBreakBefore)) | mvioSameAsPrev);
        // The rest of that joined paragraph must share its style. If the earlier files gave 2
        // items, items from 2 onward take the style of item 1 until one starts a new paragraph.
        for (int32_t I = CountBefore; I < Fragment.GetItemCount() && (I == CountBefore || !Fragment.StartsParagraphAt(I));
             ++I)
          Fragment.GetItem(I)->ParaNo = Fragment.GetItem(CountBefore - 1)->ParaNo;
      }
    }
    // A file can be read successfully and still add nothing, so the count is tested too.
    return Any && Fragment.GetItemCount() > 0;
  };
  // The chain stops at the first reader that succeeds, so its order is the order of preference:
  // rich content first, files last.
  if (Format == 0)
    return Native() || RTF() || Html() || Url() || Text() || Bitmap() || Metafile() || Files();
  if (Format == CF_TEXT)
    return Ansi();
  if (Format == CF_UNICODETEXT)
    return Unicode();
  if (Format == CF_BITMAP)
    return Bitmap();
  if (Format == CF_ENHMETAFILE)
    return Metafile();
  if (Format == ClipboardFormatNative())
    return Native();
  if (Format == ClipboardFormatRTF())
    return RTF();
  // OwnDragFormat returns no number other than those handled above.
  return false;
}

// Changes nothing. It shares its position and editability checks with DropAt, and one acceptable
// format is enough.
uint32_t TMVEditorDragDrop::DragOver(const TFormatDragData& Data, bool CtrlDown, int32_t X, int32_t Y, uint32_t Allowed) {
  mvx::TMVItemPos At;
  if (!IsEditable() || !PositionAt(X, Y, At) || !CanDropAt(At))
    return DRAG_EFFECT_NONE;
  bool Acceptable = false;
  for (const uint32_t Format : Data.Formats())
    Acceptable = Acceptable || AcceptsFormat(Format);
  if (!Acceptable)
    return DRAG_EFFECT_NONE;
  // A move is offered just for the editor's own drag, with Ctrl up and the source permitting it;
  // data from elsewhere is copied.
  if (Dragging() && !CtrlDown && (Allowed & DRAG_EFFECT_MOVE) != 0)
    return DRAG_EFFECT_MOVE;
  if ((Allowed & DRAG_EFFECT_COPY) != 0)
    return DRAG_EFFECT_COPY;
  // The remaining answer when copying is not allowed, matching what DropAt reports in that case.
  return DRAG_EFFECT_LINK;
}

// Has to agree with what ReadDropped can read: DIB, PNG and JPEG fall under the bitmap option, and
// HTML under RTF, provided a reader for it exists.
bool TMVEditorDragDrop::AcceptsFormat(uint32_t Format) const {
  const TMVDragDropFormats& A = AcceptDragDropFormats;
  if (Format == CF_TEXT)
    return A.Contains(mvddText);
  if (Format == CF_UNICODETEXT)
    return A.Contains(mvddUnicodeText);
  if (Format == CF_BITMAP || Format == CF_DIB || Format == mvx::ClipboardFormatPNG() ||
      Format == mvx::ClipboardFormatJPEG())
    return A.Contains(mvddBitmap);
  if (Format == CF_ENHMETAFILE)
    return A.Contains(mvddMetafile);
  if (Format == CF_HDROP)
    return A.Contains(mvddFiles);
  if (Format == ClipboardFormatNative())
    return A.Contains(mvddMVF);
  if (Format == ClipboardFormatRTF())
    return A.Contains(mvddRTF);
  if (Format == ClipboardFormatHTML())
    return A.Contains(mvddRTF) && mvx::HasHTMLFragmentReader();
  if (Format == ClipboardFormatURL())
    return A.Contains(mvddURL);
  return false;
}

// Wraps the type in a one-entry source with empty content, as the type name alone decides. This
// way it follows the same mapping as a real drop, including plain text standing in for Unicode
// text.
bool TMVEditorDragDrop::AcceptsMimeFormat(const std::string& MimeType) const {
  TMemoryDragData One;
  One.SetData(MimeType, std::string());
  const TMVMimeDragData Data(One);
  for (const uint32_t Format : Data.Formats())
    if (AcceptsFormat(Format))
      return true;
  return false;
}

uint32_t TMVEditorDragDrop::Drop(const TFormatDragData& Data, bool CtrlDown, int32_t X, int32_t Y, uint32_t Allowed) {
  mvx::TMVItemPos At;
  if (!PositionAt(X, Y, At))
    return DRAG_EFFECT_NONE;
  // The point is kept for OnOleDrop, which DropAt calls; it is zero again afterwards, so a direct
  // call to DropAt reports 0, 0.
  FDropX = X;
  FDropY = Y;
  const uint32_t Effect = DropAt(Data, CtrlDown, At, Allowed);
  FDropX = FDropY = 0;
  return Effect;
}

uint32_t TMVEditorDragDrop::DropAt(const TFormatDragData& Data, bool CtrlDown, mvx::TMVItemPos At, uint32_t Allowed) {
  // Everything is checked, and the dropped data read, before anything changes.
  const bool OwnDrag = Dragging() && &Data == OwnDragData();
  // Moving needs the very data object of the running drag, not merely some drag in progress.
  const bool IsMove = OwnDrag && !CtrlDown && (Allowed & DRAG_EFFECT_MOVE) != 0;
  // Dropping a selection onto itself would change nothing, so it ends here without a beep.
  if (OwnDrag && InsideSelection(At))
    return DRAG_EFFECT_NONE;
  if (!CanDropAt(At))
    return DRAG_EFFECT_NONE;
  if (!IsEditable()) {
    FData.Beep();
    return DRAG_EFFECT_NONE;
  }
  auto Reported = [&](uint32_t Effect) {
    // An insertion is reported as a link when the source did not allow copying, since the answer
    // should be one it offered.
    return Effect == DRAG_EFFECT_COPY && (Allowed & DRAG_EFFECT_COPY) == 0 ? DRAG_EFFECT_LINK : Effect;
  };
  if (OnOleDrop) {
    uint32_t Effect = IsMove ? DRAG_EFFECT_MOVE : DRAG_EFFECT_COPY;
    bool DoDefault = true;
    OnOleDrop(Data, FDropX, FDropY, Effect, DoDefault);
    // The handler has taken over: nothing is inserted, and the effect it left is reported.
    if (!DoDefault)
      return Reported(Effect);
  }
  const uint32_t Format = OwnDrag ? OwnDragFormat(Data) : 0;
  std::unique_ptr<TMVStandaloneData> Fragment = mvx::MakeFragment(FData);
  if (!ReadDropped(Data, Format, *Fragment) || Fragment->GetItemCount() == 0)
    return DRAG_EFFECT_NONE;

  // The dragged selection, when it moves here: its place after the insertion.
  mvx::TMVItemPos From, To;
  // The range is captured now because the selection is cleared before the insertion.
  const bool Moving = IsMove && mvx::GetOrderedSelection(FData, From, To);
  const bool DropBefore = Moving && (At.ItemNo < From.ItemNo || (At.ItemNo == From.ItemNo && At.Offs < From.Offs));
  // The drop cuts the text item in which the selection begins further on. Text offsets start at 1,
  // so offset 1 is the item's start and cuts nothing.
  const bool Splits = Moving && DropBefore && At.ItemNo == From.ItemNo && FData.GetItem(At.ItemNo)->StyleNo >= 0 &&
                      At.Offs > 1 && At.Offs <= FData.GetItemLength(At.ItemNo);

  mvx::TMVItemPos Start = At, End;
  int32_t DroppedLength = 0;
  // Insertion and deletion share this group, so one undo reverses a whole move. Group mode must be
  // switched off on both the normal and the failing path.
  FData.BeginUndoGroup(mvutInsert, true);
  FData.SetUndoGroupMode(true);
  try {
    FData.Deselect(nullptr, false);
    const int32_t CountBefore = FData.GetItemCount();
    mvx::InsertFragmentAt(FData, *Fragment, At, End);
    const int32_t Delta = FData.GetItemCount() - CountBefore;
    // The inserted items end at End.ItemNo, so with 3 items ending at 6 the first is 4. Text
    // begins at offset 1, other items at 0.
    Start = mvx::TMVItemPos{End.ItemNo - Fragment->GetItemCount() + 1,
                            FData.GetItem(End.ItemNo - Fragment->GetItemCount() + 1)->StyleNo >= 0 ? 1 : 0};
    if (Moving) {
      if (DropBefore) {
        if (Splits) {
          // The tail becomes an item of its own and its offsets restart at 1. In "abcdefgh", a
          // drop at 4 and a selection from 7 give 7 - 3 = 4, which is "g" in "defgh". The end
          // shifts likewise if it lies in the same item.
          From.Offs -= At.Offs - 1;
          if (To.ItemNo == From.ItemNo)
            To.Offs -= At.Offs - 1;
        }
        // Delta counts the items added, including one made by a split, so the range follows its
        // content.
        From.ItemNo += Delta;
        To.ItemNo += Delta;
      }
      // The length of what was dropped, to find it again after the deletion.
      FData.Format(false);
      mvx::PlaceCaret(FData, Start);
      const int32_t StartPos = MVGetLinearCaretPos(FData);
      mvx::PlaceCaret(FData, End);
      DroppedLength = MVGetLinearCaretPos(FData) - StartPos;
      FData.Deselect(nullptr, false);
      const int32_t CountInserted = FData.GetItemCount();
      mvx::DeleteRange(FData, From, To);
      // The deleted range lay before the dropped content, so that content moved up by the number
      // of items removed: going from 12 items to 10 turns an end at 9 into 7.
      if (!DropBefore)
        End.ItemNo -= CountInserted - FData.GetItemCount();
    }
  } catch (...) {
    // Group mode is ended before the exception goes on to the caller; otherwise later edits would
    // still run in it.
    FData.SetUndoGroupMode(false);
    throw;
  }
  FData.SetUndoGroupMode(false);
  if (FData.GetFormatCanvas() != nullptr)
    FData.Format(false);
  FData.Change(true);
  // The dropped content is selected.
  if (Moving && !DropBefore) {
    // Deleting ahead of the dropped content can make Start stale, so it is found by stepping back
    // from End by the measured length. For a drop before the selection, the deletion lies behind
    // Start, which stays valid.
    mvx::PlaceCaret(FData, End);
    MVSetLinearCaretPos(FData, MVGetLinearCaretPos(FData) - DroppedLength);
    Start = mvx::TMVItemPos{FData.GetCaretItemNo(), FData.GetCaretOffset()};
    // The end of an item and the start of the next are one place: the dropped items begin there.
    if (Start.ItemNo >= 0 && Start.ItemNo < End.ItemNo && Start.Offs >= FData.GetItemEndOffset(Start.ItemNo))
      Start = mvx::TMVItemPos{Start.ItemNo + 1, FData.GetItem(Start.ItemNo + 1)->StyleNo >= 0 ? 1 : 0};
  }
  mvx::SelectRange(FData, Start, End);
  // The move is done here: the source has nothing left to delete.
  if (Moving)
    FData.SetState(FData.State() & ~mvstDragMoveSource);
  return Reported(Moving ? DRAG_EFFECT_MOVE : DRAG_EFFECT_COPY);
}
