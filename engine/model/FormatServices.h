// What the document model takes from the shared routines of the format writers: device
// scaling (from the platform), the picture-copy hook, and a few text helpers. The format writers may replace the
// hooks at start-up; the defaults work without them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/model/StyleHelpers.h"
#include "platform/Types.h"
#include "platform/graphics/DeviceResolution.h"

class TCustomMVData;
class TGraphic;
class TStream;

// The RTF import settings of a view, through which the document reads RTF. The formats layer
// implements the reading; the result is the RTF reader's code (0 success, 9 an exception).
// BasePath is the folder linked pictures are looked up in.
class TMVRTFReaderProperties {
public:
  virtual ~TMVRTFReaderProperties() = default;
  virtual int32_t ReadRTFFile(const std::string& FileName, TCustomMVData& Document) = 0;
  virtual int32_t ReadRTFStream(TStream& Stream, TCustomMVData& Document) = 0;
  // Inserts the RTF of Stream into Document before item Index; Index comes back as the last
  // item inserted, or -1 when none was. 11 when the document refused the first item (nothing
  // changed).
  virtual int32_t InsertRTFStream(TStream& Stream, TCustomMVData& Document, int32_t& Index) = 0;
  std::string BasePath;
};

// While it lives, Reader looks linked pictures up in the folder of FileName; the base path it
// had comes back however the read ends.
class TMVRTFBasePathScope {
public:
  TMVRTFBasePathScope(TMVRTFReaderProperties& Reader, const std::string& FileName)
      : FReader(Reader), FSaved(Reader.BasePath) {
    const size_t Slash = FileName.find_last_of('/');
    Reader.BasePath = Slash == std::string::npos ? std::string() : FileName.substr(0, Slash + 1);
  }
  ~TMVRTFBasePathScope() { FReader.BasePath = FSaved; }
  TMVRTFBasePathScope(const TMVRTFBasePathScope&) = delete;
  TMVRTFBasePathScope& operator=(const TMVRTFBasePathScope&) = delete;

private:
  TMVRTFReaderProperties& FReader;
  std::string FSaved;
};

// TMVDeviceResolution and the screen/device converters come from the platform's graphics layer.

// True when Left <= X < Left + Width and Top <= Y < Top + Height (64-bit sums).
bool PointInBounds(int32_t X, int32_t Y, int32_t Left, int32_t Top, int32_t Width, int32_t Height);

namespace mvx {

// Makes a new picture of the same class holding a copy of Source. Item copies never share a
// picture, so every copy of a picture goes through this hook. The default is Source.Clone();
// an empty hook restores it.
using TMVCopyGraphicHook = std::function<std::unique_ptr<TGraphic>(const TGraphic& Source)>;
void SetCopyGraphicHook(TMVCopyGraphicHook Hook);
std::unique_ptr<TGraphic> CopyGraphic(const TGraphic& Source);

}  // namespace mvx

// A text or line colour as a colour mode prints it: clNone stays; printer colours map the
// system colours; grey scale also greys them; both black-and-white modes give white for white
// and black for everything else.
TColor ApplyColorModeToTextColor(TColor Color, TMVColorMode ColorMode);
