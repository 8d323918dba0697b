/*
 * Turns GIF bytes into fully composed frames, and frames back into GIF bytes, with giflib reading
 * and writing the format itself. A load runs DecodeGif over an in-memory cursor and then wraps
 * each finished screen in a TBitmap of its own. FFrames holds those bitmaps, while FData holds the
 * matching file bytes: the ones loaded, or the ones Encode makes through Quantize at the first
 * save. Loading clears the old picture before decoding, so a failed load leaves it empty, and
 * FData is set only once decoding has succeeded.
 */
#include "platform/pictures/GIFImage.h"

#include "platform/pictures/Bitmap.h"
#include "platform/pictures/BitmapImage.h"
#include "platform/pictures/PictureErrors.h"

#include "platform/Exception.h"
#include "platform/Stream.h"
#include "platform/graphics/Canvas.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

// Frames beyond this many are not read: each one is a whole screen of pixels.
constexpr int32_t MaxFrames = 4096;

// The source behind giflib's read callback. Data is borrowed and must outlive the giflib file;
// ReadBytes keeps Position within 0..Size.
struct TReadCursor {
  const uint8_t* Data = nullptr;
  int64_t Size = 0;
  int64_t Position = 0;
};

int ReadBytes(GifFileType* File, GifByteType* Buffer, int Length) {
  auto* Cursor = static_cast<TReadCursor*>(File->UserData);
  // Near the end the count comes out smaller than asked: with Size 100 and Position 98, a request
  // for 255 bytes copies 2. giflib takes the short count as a read error, which is how a cut-off
  // file ends the decoding loop.
  const int64_t Count = std::clamp<int64_t>(Cursor->Size - Cursor->Position, 0, std::max(Length, 0));
  std::memcpy(Buffer, Cursor->Data + Cursor->Position, size_t(Count));
  Cursor->Position += Count;
  return int(Count);
}

int WriteBytes(GifFileType* File, const GifByteType* Buffer, int Length) {
  static_cast<std::string*>(File->UserData)->append(reinterpret_cast<const char*>(Buffer),
                                                    size_t(std::max(Length, 0)));
  // giflib compares this with the length it asked for, so returning it unchanged reports success.
  return Length;
}

// Closes the giflib file on every way out of the decoder.
struct TGifCloser {
  // Stays null when DGifOpen fails, and the destructor then has nothing to close.
  GifFileType* File = nullptr;
  ~TGifCloser() {
    if (File) {
      int Error = 0;
      DGifCloseFile(File, &Error);
    }
  }
};

// One composed screen, with its delay already in milliseconds.
struct TDecodedFrame {
  QImage Image;
  int32_t Delay = 0;
};

// Reads every frame. Returns false when not even one frame could be read.
bool DecodeGif(const uint8_t* Data, int64_t Size, std::vector<TDecodedFrame>& Frames,
               int32_t& LoopCount, bool& TooLarge) {
  // Declared before Closer and so destroyed after it: the open giflib file keeps a pointer to this
  // cursor.
  TReadCursor Cursor{Data, Size, 0};
  int Error = 0;
  TGifCloser Closer;
  Closer.File = DGifOpen(&Cursor, ReadBytes, &Error);
  GifFileType* File = Closer.File;
  if (File == nullptr)
    return false;
  int64_t ScreenWidth = File->SWidth, ScreenHeight = File->SHeight;
  // Screen gathers the frames as they are drawn over each other; Previous is a snapshot for frames
  // that ask to be undone afterwards.
  QImage Screen, Previous;
  // Applies to the next image only: an extension record fills it, the image uses it, and it is
  // reset at the end of the loop.
  GraphicsControlBlock Control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  std::vector<GifPixelType> Line;
  for (;;) {
    GifRecordType Record = UNDEFINED_RECORD_TYPE;
    // A read error leaves the loop instead of failing outright, so the frames already stored still
    // count.
    if (DGifGetRecordType(File, &Record) == GIF_ERROR)
      break;
    if (Record == TERMINATE_RECORD_TYPE)
      break;
    if (Record == EXTENSION_RECORD_TYPE) {
      int Code = 0;
      GifByteType* Block = nullptr;
      if (DGifGetExtension(File, &Code, &Block) == GIF_ERROR)
        break;
      bool Netscape = false;
      // Block[0] is the length of the data that follows it, hence the check for 4 bytes and the
      // Block + 1.
      if (Code == GRAPHICS_EXT_FUNC_CODE && Block != nullptr && Block[0] >= 4)
        DGifExtensionToGCB(Block[0], Block + 1, &Control);
      if (Code == APPLICATION_EXT_FUNC_CODE && Block != nullptr && Block[0] == 11 &&
          std::memcmp(Block + 1, "NETSCAPE2.0", 11) == 0)
        Netscape = true;
      bool Failed = false;
      // The sub-blocks have to be read up to the null that ends them, even for extensions of no
      // interest, or the next record would be looked for in the middle of this one.
      while (Block != nullptr) {
        if (DGifGetExtensionNext(File, &Block) == GIF_ERROR) {
          Failed = true;
          break;
        }
        // The count is stored low byte first: a block of 3, 1, 0x2C, 0x01 gives 0x2C + 256 = 300.
        if (Netscape && Block != nullptr && Block[0] >= 3 && Block[1] == 1)
          LoopCount = Block[2] | (Block[3] << 8);
      }
      if (Failed)
        break;
      continue;
    }
    if (Record != IMAGE_DESC_RECORD_TYPE)
      break;
    if (DGifGetImageDesc(File) == GIF_ERROR)
      break;
    const GifImageDesc& Desc = File->Image;
    if (int32_t(Frames.size()) >= MaxFrames || Desc.Width <= 0 || Desc.Height <= 0)
      break;
    // Runs for the first image only, so the TooLarge exits below are taken while Frames is still
    // empty. Later frames are drawn on this same screen, whatever their own extent.
    if (Screen.isNull()) {
      // A screen of no size takes the first frame's extent.
      if (ScreenWidth <= 0 || ScreenHeight <= 0) {
        ScreenWidth = int64_t(Desc.Left) + Desc.Width;
        ScreenHeight = int64_t(Desc.Top) + Desc.Height;
      }
      if (ScreenWidth > mvx::MaxPictureSide || ScreenHeight > mvx::MaxPictureSide ||
          ScreenWidth * ScreenHeight > mvx::MaxPicturePixels) {
        TooLarge = true;
        return false;
      }
      Screen = QImage(int(ScreenWidth), int(ScreenHeight), QImage::Format_ARGB32);
      if (Screen.isNull()) {
        TooLarge = true;
        return false;
      }
      // Alpha 0 everywhere, so parts of the screen that no frame covers stay transparent.
      Screen.fill(0u);
    }
    // Every frame is a whole screen of pixels: their total is bounded like one picture's.
    if (int64_t(Frames.size() + 1) * ScreenWidth * ScreenHeight > mvx::MaxPicturePixels)
      break;
    if (int64_t(Desc.Width) > mvx::MaxPictureSide || int64_t(Desc.Height) > mvx::MaxPictureSide)
      break;
    // A frame's own palette takes precedence over the file's. Both may be absent, in which case
    // Map is null and the pixels come out black.
    const ColorMapObject* Map = Desc.ColorMap ? Desc.ColorMap : File->SColorMap;
    if (Control.DisposalMode == DISPOSE_PREVIOUS)
      Previous = Screen.copy();
    Line.assign(size_t(Desc.Width), 0);
    // Interlaced frames come in four passes.
    static constexpr int Starts[4] = {0, 4, 2, 1}, Steps[4] = {8, 8, 4, 2};
    // With a height of 10 the passes bring rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and
    // 9.
    const int Passes = Desc.Interlace ? 4 : 1;
    bool Failed = false;
    for (int Pass = 0; Pass < Passes && !Failed; ++Pass) {
      const int Start = Desc.Interlace ? Starts[Pass] : 0, Step = Desc.Interlace ? Steps[Pass] : 1;
      for (int Row = Start; Row < Desc.Height; Row += Step) {
        // Each row is read before its position is checked, because giflib hands rows out in
        // sequence: skipping the read for a row outside the screen would shift all rows after it.
        if (DGifGetLine(File, Line.data(), Desc.Width) == GIF_ERROR) {
          Failed = true;
          break;
        }
        const int64_t Y = int64_t(Desc.Top) + Row;
        if (Y < 0 || Y >= ScreenHeight)
          continue;
        auto* Out = reinterpret_cast<QRgb*>(Screen.scanLine(int(Y)));
        for (int Column = 0; Column < Desc.Width; ++Column) {
          const int64_t X = int64_t(Desc.Left) + Column;
          const int Index = Line[size_t(Column)];
          // A transparent pixel leaves what earlier frames drew there. Without transparency the
          // value is -1, which no index equals.
          if (X < 0 || X >= ScreenWidth || Index == Control.TransparentColor)
            continue;
          // An index past the end of the palette is drawn as opaque black rather than read from
          // outside Colors.
          if (Map != nullptr && Index < Map->ColorCount) {
            const GifColorType& C = Map->Colors[Index];
            Out[X] = qRgba(C.Red, C.Green, C.Blue, 255);
          } else {
            Out[X] = qRgba(0, 0, 0, 255);
          }
        }
      }
    }
    // A frame that broke off part way is dropped, though some of its rows are already on Screen;
    // the frames before it are kept.
    if (Failed)
      break;
    // The copy is taken before disposal, which changes Screen for the next frame. Delays go from
    // hundredths of a second to milliseconds, so 7 becomes 70.
    Frames.push_back({Screen.copy(), Control.DelayTime * 10});
    // Prepare the screen for the next frame.
    if (Control.DisposalMode == DISPOSE_BACKGROUND) {
      // Clears only the frame's own rectangle, clipped to the screen: Left 90 and Width 20 on a
      // screen 100 wide clear columns 90 to 99.
      for (int64_t Y = std::max<int64_t>(Desc.Top, 0);
           Y < std::min<int64_t>(int64_t(Desc.Top) + Desc.Height, ScreenHeight); ++Y) {
        auto* Out = reinterpret_cast<QRgb*>(Screen.scanLine(int(Y)));
        for (int64_t X = std::max<int64_t>(Desc.Left, 0);
             X < std::min<int64_t>(int64_t(Desc.Left) + Desc.Width, ScreenWidth); ++X)
          Out[X] = 0;
      }
    } else if (Control.DisposalMode == DISPOSE_PREVIOUS && !Previous.isNull()) {
      Screen = Previous;
    }
    // Without this reset, a frame that has no control block would inherit the delay, disposal and
    // transparent index of the one before.
    Control = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  }
  return !Frames.empty();
}

// The palette of one frame: its exact colours when they fit, else a fixed 6 x 6 x 6 cube and a
// grey ramp. With transparency the last index stands for transparent pixels.
struct TQuantized {
  // Quantize pads this to a power of two; Indices holds one entry per pixel, row after row without
  // padding.
  std::vector<GifColorType> Colors;
  std::vector<GifPixelType> Indices;
  int Transparent = NO_TRANSPARENT_COLOR;
};

// Works in two passes over the pixels: the first collects colours and looks for transparency, the
// second writes an index for each pixel once the palette is settled.
TQuantized Quantize(const QImage& Frame) {
  TQuantized Q;
  const int W = Frame.width(), H = Frame.height();
  bool HasTransparency = false;
  std::unordered_map<QRgb, int> Exact;
  bool Fits = true;
  for (int Y = 0; Y < H; ++Y) {
    const auto* Row = reinterpret_cast<const QRgb*>(Frame.constScanLine(Y));
    for (int X = 0; X < W; ++X) {
      // GIF has no partial alpha, so 127 becomes fully transparent and 128 fully opaque. The
      // second pass must use the same threshold.
      if (qAlpha(Row[X]) < 128) {
        HasTransparency = true;
        continue;
      }
      // The map's size before the insertion becomes the new colour's index, so indices run 0, 1, 2
      // without gaps. Once Fits is false no more colours are gathered, but the scan goes on to
      // find transparent pixels.
      if (Fits && Exact.emplace(Row[X] | 0xFF000000u, int(Exact.size())).second &&
          Exact.size() > 255)
        Fits = false;
    }
  }
  // Transparency takes one of the 256 possible entries, leaving 255 for colours.
  const int Limit = HasTransparency ? 255 : 256;
  QList<QRgb> Table;
  if (Fits && int(Exact.size()) <= Limit) {
    Table.resize(qsizetype(Exact.size()));
    for (const auto& [Color, Index] : Exact)
      Table[Index] = Color;
  } else {
    Table = mvx::DefaultColorTable(pf8bit);
    Table.resize(Limit);
  }
  // Stays null when the table is empty, as for a frame with only transparent pixels; each pixel
  // then takes the transparent index.
  QImage Indexed;
  if (!Table.isEmpty())
    Indexed = mvx::ConvertImage(Frame, pf8bit, Table);
  for (QRgb C : Table)
    Q.Colors.push_back(GifColorType{uint8_t(qRed(C)), uint8_t(qGreen(C)), uint8_t(qBlue(C))});
  if (HasTransparency) {
    // The entry goes right after the colours: three colours at 0 to 2 make the transparent index
    // 3.
    Q.Transparent = int(Q.Colors.size());
    Q.Colors.push_back(GifColorType{0, 0, 0});
  }
  // giflib wants a power-of-two palette of at least two entries.
  size_t Size = 2;
  // Five entries, for example, grow the size from 2 to 4 to 8. The padding goes at the end, so
  // indices already given out stay valid.
  while (Size < Q.Colors.size())
    Size *= 2;
  Q.Colors.resize(Size, GifColorType{0, 0, 0});
  Q.Indices.resize(size_t(W) * size_t(H));
  for (int Y = 0; Y < H; ++Y) {
    const auto* Row = reinterpret_cast<const QRgb*>(Frame.constScanLine(Y));
    for (int X = 0; X < W; ++X) {
      GifPixelType& Out = Q.Indices[size_t(Y) * size_t(W) + size_t(X)];
      if (qAlpha(Row[X]) < 128)
        Out = GifPixelType(Q.Transparent);
      else
        Out = Indexed.isNull() ? 0 : GifPixelType(Indexed.pixelIndex(X, Y));
    }
  }
  return Q;
}

}  // namespace

TGIFImage::TGIFImage() = default;
TGIFImage::~TGIFImage() = default;

int32_t TGIFImage::Width() const { return FFrames.empty() ? 0 : FFrames[0].Bitmap->Width(); }
int32_t TGIFImage::Height() const { return FFrames.empty() ? 0 : FFrames[0].Bitmap->Height(); }

bool TGIFImage::Transparent() const {
  if (FFrames.empty())
    return false;
  const TImageBits Bits = FFrames[0].Bitmap->ImageBits(true);
  return std::any_of(Bits.Pixels.begin(), Bits.Pixels.end(),
                     [](uint32_t P) { return (P >> 24) != 0xFF; });
}

// The reference points into this picture and ends with the next load or assignment that replaces
// the frames.
const TBitmap& TGIFImage::Frame(int32_t Index) const {
  if (Index < 0 || Index >= FrameCount())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return *FFrames[size_t(Index)].Bitmap;
}

int32_t TGIFImage::FrameDelay(int32_t Index) const {
  if (Index < 0 || Index >= FrameCount())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FFrames[size_t(Index)].Delay;
}

// Does not call Changed; the methods that refill the picture do that once they have finished.
void TGIFImage::Clear() {
  FData.clear();
  FFrames.clear();
  FLoopCount = -1;
}

void TGIFImage::LoadFromStream(TStream& Stream) {
  std::string Bytes;
  try {
    Bytes = mvx::ReadRest(Stream, mvx::SInvalidGIF);
  } catch (...) {
    // A failed read never reaches LoadFromBytes, so the old picture has to be dropped here to
    // leave it empty in this case too.
    Clear();
    throw;
  }
  LoadFromBytes(Bytes.data(), int64_t(Bytes.size()));
}

void TGIFImage::LoadFromBytes(const void* Data, int64_t Size) {
  Clear();
  const auto* Bytes = static_cast<const uint8_t*>(Data);
  // Only "GIF8" is compared, so both the 87a and 89a signatures pass; the length check covers the
  // full six bytes.
  if (Bytes == nullptr || Size < 6 || std::memcmp(Bytes, "GIF8", 4) != 0)
    throw EInvalidGraphic(mvx::SInvalidGIF);
  std::vector<TDecodedFrame> Decoded;
  int32_t LoopCount = -1;
  bool TooLarge = false;
  if (!DecodeGif(Bytes, Size, Decoded, LoopCount, TooLarge))
    throw EInvalidGraphic(TooLarge ? mvx::SImageTooLarge : mvx::SInvalidGIF);
  for (TDecodedFrame& D : Decoded) {
    TFrame Frame;
    Frame.Bitmap = std::make_unique<TBitmap>();
    SetBitmapImageInternal(*Frame.Bitmap, std::move(D.Image), pf32bit);
    Frame.Delay = D.Delay;
    FFrames.push_back(std::move(Frame));
  }
  FLoopCount = LoopCount;
  FData.assign(reinterpret_cast<const char*>(Bytes), size_t(Size));
  Changed();
}

// Builds a new file from FFrames alone, without looking at FData. Any giflib failure clears Ok,
// which stops further writing but still lets the file be closed before the exception.
std::string TGIFImage::Encode() const {
  std::string Out;
  int Error = 0;
  GifFileType* File = EGifOpen(&Out, WriteBytes, &Error);
  if (File == nullptr)
    throw EInvalidGraphic(mvx::SInvalidGIF);
  // Asks for GIF89a, the version that defines the graphics control extension written before each
  // frame.
  EGifSetGifVersion(File, true);
  // There is no shared palette, as each frame brings its own.
  bool Ok = EGifPutScreenDesc(File, Width(), Height(), 8, 0, nullptr) != GIF_ERROR;
  for (const TFrame& Frame : FFrames) {
    if (!Ok)
      break;
    const QImage Image = mvx::BitsToImage(Frame.Bitmap->ImageBits(true));
    TQuantized Q = Quantize(Image);
    // Frames are whole screens, so each replaces the one before it.
    GraphicsControlBlock Control{DISPOSE_BACKGROUND, false, Frame.Delay / 10, Q.Transparent};
    GifByteType Extension[4];
    const size_t Length = EGifGCBToExtension(&Control, Extension);
    // giflib accepts only power-of-two counts here, which Quantize ensures. EGifPutImageDesc
    // copies the map, so it can be freed straight after, and freeing null does nothing.
    ColorMapObject* Map = GifMakeMapObject(int(Q.Colors.size()), Q.Colors.data());
    Ok = Map != nullptr &&
         EGifPutExtension(File, GRAPHICS_EXT_FUNC_CODE, int(Length), Extension) != GIF_ERROR &&
         EGifPutImageDesc(File, 0, 0, Image.width(), Image.height(), false, Map) != GIF_ERROR;
    GifFreeMapObject(Map);
    for (int Y = 0; Ok && Y < Image.height(); ++Y)
      Ok = EGifPutLine(File, &Q.Indices[size_t(Y) * size_t(Image.width())], Image.width()) !=
           GIF_ERROR;
  }
  // Must run even after a failure, since it releases File. It also writes the trailer, so its own
  // error makes the result unusable.
  if (EGifCloseFile(File, &Error) == GIF_ERROR)
    Ok = false;
  if (!Ok)
    throw EInvalidGraphic(mvx::SInvalidGIF);
  return Out;
}

void TGIFImage::SaveToStream(TStream& Stream) {
  if (Empty())
    return;
  // Encoding happens once and the result is kept for later saves; a loaded picture already has its
  // bytes and skips this.
  if (FData.empty())
    FData = Encode();
  Stream.WriteString(FData);
}

std::unique_ptr<TGraphic> TGIFImage::Clone() const {
  auto Copy = std::make_unique<TGIFImage>();
  Copy->Assign(this);
  return Copy;
}

void TGIFImage::Assign(const TPersistent* Source) {
  if (const auto* Gif = dynamic_cast<const TGIFImage*>(Source)) {
    // Has to come before Clear, which would destroy the frames about to be copied.
    if (Gif == this)
      return;
    Clear();
    for (const TFrame& F : Gif->FFrames) {
      TFrame Frame;
      Frame.Bitmap = std::make_unique<TBitmap>();
      Frame.Bitmap->Assign(F.Bitmap.get());
      Frame.Delay = F.Delay;
      FFrames.push_back(std::move(Frame));
    }
    FData = Gif->FData;
    FLoopCount = Gif->FLoopCount;
    Changed();
    return;
  }
  if (const auto* Bitmap = dynamic_cast<const TBitmap*>(Source)) {
    // FData stays empty after this, so the next save encodes the bitmap. The delay stays 0 and the
    // loop count -1, and an empty bitmap gives an empty picture.
    Clear();
    if (!Bitmap->Empty()) {
      TFrame Frame;
      Frame.Bitmap = std::make_unique<TBitmap>();
      Frame.Bitmap->SetImageBits(Bitmap->ImageBits(Bitmap->PixelFormat() == pf32bit &&
                                                   !Bitmap->Transparent()));
      FFrames.push_back(std::move(Frame));
    }
    Changed();
    return;
  }
  TGraphic::Assign(Source);
}

void TGIFImage::AssignTo(TPersistent& Dest) const {
  if (auto* Bitmap = dynamic_cast<TBitmap*>(&Dest)) {
    if (FFrames.empty())
      Bitmap->SetSize(0, 0);
    else
      Bitmap->Assign(FFrames[0].Bitmap.get());
    return;
  }
  TGraphic::AssignTo(Dest);
}

void TGIFImage::Draw(TCanvas& Canvas, const TRect& Rect) {
  if (Empty())
    return;
  Canvas.DrawImageBits(Rect, FFrames[0].Bitmap->ImageBits(true), TRect{0, 0, Width(), Height()});
}
