// TJPEGImage: a JPEG picture (libjpeg) that keeps its compressed data and the pixels decoded
// from it.
#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Graphic.h"

class TBitmap;

enum TJPEGPixelFormat { jf24Bit, jf8Bit };

// The compressed bytes are kept as read and written back unchanged, so loading and saving
// loses nothing; they are made anew (at CompressionQuality, in grey when Grayscale is set) only
// when the picture gets its pixels from a bitmap, or by Compress(). Grayscale and PixelFormat
// decide how the data is decoded: in grey, and as 256 quantised colours for jf8Bit. A JPEG is
// never transparent.
class TJPEGImage : public TGraphic {
public:
  TJPEGImage();
  ~TJPEGImage() override;

  std::string ClassName() const override { return "TJPEGImage"; }
  int32_t Width() const override;
  int32_t Height() const override;
  // The size of a JPEG follows its data; these do nothing.
  void SetWidth(int32_t) override {}
  void SetHeight(int32_t) override {}
  bool Empty() const override;
  bool Transparent() const override { return false; }
  void SetTransparent(bool) override {}

  // 1..100 (values outside are clamped); 90 by default.
  int32_t CompressionQuality() const { return FQuality; }
  void SetCompressionQuality(int32_t Value);
  bool Grayscale() const { return FGrayscale; }
  void SetGrayscale(bool Value);
  TJPEGPixelFormat PixelFormat() const { return FPixelFormat; }
  void SetPixelFormat(TJPEGPixelFormat Value);
  // Makes the compressed data anew from the pixels at the current settings.
  void Compress();

  // Raises EInvalidGraphic SInvalidJPEG (or SImageTooLarge) and leaves the picture empty.
  void LoadFromStream(TStream& Stream) override;
  void LoadFromBytes(const void* Data, int64_t Size);
  void SaveToStream(TStream& Stream) override;
  // The compressed data (empty for an empty picture).
  const std::string& Data() const { return FData; }

  std::string DefaultExtension() const override { return "jpg"; }
  std::unique_ptr<TGraphic> Clone() const override;
  // From another JPEG (data and settings) or from a TBitmap (compressed at once).
  void Assign(const TPersistent* Source) override;
  void Draw(TCanvas& Canvas, const TRect& Rect) override;

  // The decoded pixels (pf24bit, or pf8bit in grey or 8-bit mode); borrowed.
  const TBitmap& Bitmap() const { return *FBitmap; }

protected:
  void AssignTo(TPersistent& Dest) const override;

private:
  void Decode();

  std::string FData;
  std::unique_ptr<TBitmap> FBitmap;
  int32_t FQuality = 90;
  bool FGrayscale = false;
  TJPEGPixelFormat FPixelFormat = jf24Bit;
};
