// TMetafile: a picture made of drawing records. It holds an enhanced metafile (EMF) in memory
// whatever it was loaded from; placeable Windows metafiles (WMF) are converted to EMF records on
// load and written back from them on save when the picture is not Enhanced.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/Graphic.h"
#include "platform/metafile/EmfRecords.h"

class TMetafileCanvas;

// Sizes: MMWidth and MMHeight are the picture's size in 0.01 mm (the header's inclusive frame);
// Width and Height are the same size in pixels at the screen's resolution. Setting either
// changes the size the picture is recorded and drawn at, not its records.
class TMetafile : public TGraphic {
public:
  TMetafile();
  ~TMetafile() override;

  std::string ClassName() const override { return "TMetafile"; }
  int32_t Width() const override;
  int32_t Height() const override;
  void SetWidth(int32_t Value) override;
  void SetHeight(int32_t Value) override;
  int32_t MMWidth() const { return FMMWidth; }
  int32_t MMHeight() const { return FMMHeight; }
  void SetMMWidth(int32_t Value);
  void SetMMHeight(int32_t Value);
  // True (the default) saves EMF; false saves a placeable WMF.
  bool Enhanced() const { return FEnhanced; }
  void SetEnhanced(bool Value);
  // Units per inch of the placeable WMF header this picture was loaded from (0 for EMF).
  int32_t Inch() const { return FInch; }
  // No records.
  bool Empty() const override { return FData.empty(); }
  void Clear();

  // EMF or placeable WMF, recognised by content. Raises EInvalidGraphic "Invalid metafile" (the
  // picture is then empty) or EReadError.
  void LoadFromStream(TStream& Stream) override;
  // EMF when Enhanced, else a placeable WMF (22-byte header first). An empty picture writes
  // nothing.
  void SaveToStream(TStream& Stream) override;
  // The records of a Windows metafile without the placeable header, as RTF and the clipboard
  // carry them, with the metafile-picture values: MapMode, and XExt/YExt (0.01 mm in
  // MM_ISOTROPIC and MM_ANISOTROPIC). The picture becomes enhanced. Raises EInvalidGraphic.
  void LoadFromWindowsMetafileBits(const std::string& Bits, int32_t MapMode, int32_t XExt, int32_t YExt);
  // The EMF bytes (validated); empty when Empty().
  const std::string& EnhancedData() const { return FData; }
  // Takes EMF bytes; raises EInvalidGraphic "Invalid metafile" (the picture then stays as it
  // was) when they are not a well-formed metafile.
  void SetEnhancedData(std::string Data);
  // The header of the records (bounds (0, 0, -1, -1) when nothing was drawn).
  const mvx::emf::TEmfHeader& Header() const { return FHeader; }

  std::string DefaultExtension() const override { return FEnhanced ? "emf" : "wmf"; }
  std::unique_ptr<TGraphic> Clone() const override;
  void Assign(const TPersistent* Source) override;
  // Plays the records back stretched so that the frame fills Rect.
  void Draw(TCanvas& Canvas, const TRect& Rect) override;

private:
  friend class TMetafileCanvas;
  // A recording canvas hands over its records; the size is kept when one was set.
  void TakeRecording(std::string Data);
  void SetSizeFromHeader();

  std::string FData;
  mvx::emf::TEmfHeader FHeader;
  int32_t FMMWidth = 0;
  int32_t FMMHeight = 0;
  int32_t FInch = 0;
  bool FEnhanced = true;
};

// The factory's creator for "TMetafile", and its registration with the graphic factory (class
// name "TMetafile", extensions "emf" and "wmf"); start-up code and test fixtures call it.
std::unique_ptr<TGraphic> CreateMetafileGraphic();
void RegisterMetafileClass();
