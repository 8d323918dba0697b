// TGIFImage: a GIF picture (giflib): the first frame, and every frame of an animation with its
// delay, composed as the file's disposal methods say.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Graphic.h"

class TBitmap;

// Each frame is kept as a whole pf32bit picture of the logical screen's size (transparent
// pixels with alpha 0), already composed over the frames before it. The bytes read are kept and
// written back unchanged; a picture assigned from a bitmap is written as a new GIF (colours
// beyond 256 are reduced to a fixed palette). Width and Height are the logical screen's.
class TGIFImage : public TGraphic {
public:
  TGIFImage();
  ~TGIFImage() override;

  std::string ClassName() const override { return "TGIFImage"; }
  int32_t Width() const override;
  int32_t Height() const override;
  // The size follows the frames; these do nothing.
  void SetWidth(int32_t) override {}
  void SetHeight(int32_t) override {}
  bool Empty() const override { return FFrames.empty(); }
  // Whether the first frame has transparent pixels.
  bool Transparent() const override;

  int32_t FrameCount() const { return int32_t(FFrames.size()); }
  // Raise EListError SListIndexError for an index outside 0..FrameCount-1.
  const TBitmap& Frame(int32_t Index) const;
  // The delay after the frame in milliseconds (the file stores hundredths of a second).
  int32_t FrameDelay(int32_t Index) const;
  // The animation's repeat count from its NETSCAPE2.0 block (0: for ever); -1 without one.
  int32_t LoopCount() const { return FLoopCount; }

  // Raises EInvalidGraphic SInvalidGIF (or SImageTooLarge) and leaves the picture empty. A
  // file cut short after at least one whole frame keeps the frames read.
  void LoadFromStream(TStream& Stream) override;
  void LoadFromBytes(const void* Data, int64_t Size);
  void SaveToStream(TStream& Stream) override;

  std::string DefaultExtension() const override { return "gif"; }
  std::unique_ptr<TGraphic> Clone() const override;
  // From another GIF, or from a TBitmap (one frame; its transparency is kept).
  void Assign(const TPersistent* Source) override;
  // Draws the first frame.
  void Draw(TCanvas& Canvas, const TRect& Rect) override;

protected:
  // To a TBitmap: the first frame, pf32bit with its alpha.
  void AssignTo(TPersistent& Dest) const override;

private:
  struct TFrame {
    std::unique_ptr<TBitmap> Bitmap;
    int32_t Delay = 0;
  };
  void Clear();
  std::string Encode() const;

  std::string FData;
  std::vector<TFrame> FFrames;
  int32_t FLoopCount = -1;
};
