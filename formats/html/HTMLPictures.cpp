/*
 * Names and saves the pictures of a page in formats that browsers show. A caller takes the
 * extension from WebPictureExtension, a free name from NextPictureFileName, saves with
 * SaveWebPicture and turns the name into a URL with FileNameToURL. IsWebFormat decides both the
 * extension and the bytes written, so the two agree.
 */
#include "formats/html/HTMLPictures.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "engine/model/MarrowViewError.h"
#include "platform/Color.h"
#include "platform/Stream.h"
#include "platform/graphics/Canvas.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/GIFImage.h"
#include "platform/pictures/JPEGImage.h"
#include "platform/pictures/PNGObject.h"

namespace mvx {

namespace {

bool IsWebFormat(const TGraphic& Graphic) {
  return dynamic_cast<const TPNGObject*>(&Graphic) || dynamic_cast<const TJPEGImage*>(&Graphic) ||
         dynamic_cast<const TGIFImage*>(&Graphic);
}

// Any other picture as PNG: a bitmap's pixels (with its transparency), anything else drawn.
void SaveAsPNG(TGraphic& Graphic, TColor BackColor, TStream& Stream) {
  TPNGObject Png;
  if (auto* Bitmap = dynamic_cast<TBitmap*>(&Graphic)) {
    Png.Assign(Bitmap);
  } else {
    // A picture without a size still gives one pixel. The background is filled before drawing,
    // because a 24-bit bitmap has no transparency to keep.
    TBitmap Drawn(std::max(Graphic.Width(), 1), std::max(Graphic.Height(), 1), pf24bit);
    Drawn.Canvas().Brush().SetColor(BackColor == clNone ? clWhite : BackColor);
    Drawn.Canvas().FillRect(TRect{0, 0, Drawn.Width(), Drawn.Height()});
    Drawn.Canvas().Draw(0, 0, Graphic);
    Png.Assign(&Drawn);
  }
  Png.SaveToStream(Stream);
}

// The percent sign is encoded, since the input is a file name: "a%20b.png" becomes "a%2520b.png"
// and still finds its file.
bool IsURLSafe(uint8_t C) {
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '-' ||
         C == '.' || C == '_' || C == '~' || C == '/';
}

}  // namespace

std::string WebPictureExtension(const TGraphic& Graphic) {
  return IsWebFormat(Graphic) ? Graphic.DefaultExtension() : "png";
}

void SaveWebPicture(TGraphic& Graphic, TColor BackColor, const std::string& FileName) {
  TAtomicFileStream File(FileName);
  if (IsWebFormat(Graphic))
    Graphic.SaveToStream(File);
  else
    SaveAsPNG(Graphic, BackColor, File);
  // Commit comes last, so an exception while saving skips it.
  File.Commit();
}

bool MayWritePicture(const std::string& FileName, bool Replace) {
  struct stat St;
  // lstat does not follow links, so a symbolic link counts as a name in use and is not replaced.
  // Errors other than a missing file also refuse the name.
  if (::lstat(FileName.c_str(), &St) != 0)
    return errno == ENOENT;
  // A file without write permission stays, even for a user the system lets write anything.
  return Replace && S_ISREG(St.st_mode) && (St.st_mode & 0222) != 0 &&
         ::access(FileName.c_str(), W_OK) == 0;
}

// An absolute prefix ignores Folder. With "/out", "pic" and counter 4, "/out/pic5.png" is tried
// first, then 6.
std::string NextPictureFileName(const std::string& Folder, const std::string& Prefix,
                                int32_t& Counter, const std::string& Extension, bool Replace) {
  std::string Base = Prefix;
  if (Prefix.empty() || Prefix.front() != '/') {
    Base = Folder;
    if (!Base.empty() && Base.back() != '/')
      Base += '/';
    Base += Prefix;
  }
  for (;;) {
    // Tested before the increment, which would otherwise overflow.
    if (Counter == std::numeric_limits<int32_t>::max())
      throw EMarrowViewError("No picture file name is left");
    ++Counter;
    std::string FileName = Base + std::to_string(Counter) + Extension;
    if (MayWritePicture(FileName, Replace))
      return FileName;
  }
}

std::string FileNameToURL(const std::string& FileName) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string URL;
  for (char Ch : FileName) {
    const uint8_t C = uint8_t(Ch);
    if (IsURLSafe(C)) {
      URL += Ch;
      continue;
    }
    URL += '%';
    URL += Hex[C >> 4];
    URL += Hex[C & 15];
  }
  return URL;
}

}  // namespace mvx
