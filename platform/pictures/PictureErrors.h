// The fixed messages of the picture classes and the size limit every decoder applies before it
// allocates pixels.
#pragma once

#include <cstdint>

namespace mvx {

inline constexpr const char* SInvalidBitmap = "Bitmap image is not valid";
inline constexpr const char* SInvalidIcon = "Icon image is not valid";
inline constexpr const char* SInvalidJPEG = "JPEG image is not valid";
inline constexpr const char* SInvalidPNG = "PNG image is not valid";
inline constexpr const char* SInvalidGIF = "GIF image is not valid";
inline constexpr const char* SInvalidImage = "Invalid image";
inline constexpr const char* SImageTooLarge = "Image is too large";
inline constexpr const char* SUnknownExtension = "Unknown picture file extension (.%s)";
inline constexpr const char* SUnknownPictureFormat = "Unknown picture format";
inline constexpr const char* SScanLine = "Scan line index out of range";
inline constexpr const char* SChangeIconSize = "Cannot change the size of an icon";
inline constexpr const char* SImageIndexError = "Invalid ImageList Index";

// No decoder makes a picture wider or higher than MaxPictureSide pixels or with more than
// MaxPicturePixels pixels: outside data could otherwise ask for gigabytes with a few bytes.
inline constexpr int64_t MaxPictureSide = 32768;
inline constexpr int64_t MaxPicturePixels = int64_t(1) << 26;

// Raises EInvalidGraphic SImageTooLarge when Width x Height is beyond the limits, and
// EInvalidGraphic Message when either side is not positive.
void CheckPictureSize(int64_t Width, int64_t Height, const char* Message);

}  // namespace mvx
