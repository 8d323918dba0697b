// Private to formats/html: the picture files a page refers to. Each picture is saved in a format
// every browser shows (PNG, JPEG and GIF pictures as they are, any other as PNG) under a
// numbered name, and referred to by a relative URL.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Types.h"

class TGraphic;

namespace mvx {

// "png", "jpg" or "gif": the format Graphic's file gets.
std::string WebPictureExtension(const TGraphic& Graphic);

// Writes Graphic to FileName (through a temporary file renamed over it) in the format
// WebPictureExtension names. A bitmap keeps its transparency; pictures of other kinds are drawn
// over BackColor (white for clNone). File errors propagate.
void SaveWebPicture(TGraphic& Graphic, TColor BackColor, const std::string& FileName);

// Whether a picture may be written to FileName: a name nothing has, or, with Replace, a regular
// file with write permission that the user may write. A symbolic link, a folder or any other
// kind of file is never replaced, so that a picture cannot land outside the page's folder or
// over what is not a picture file.
bool MayWritePicture(const std::string& FileName, bool Replace);

// The next numbered picture file: Prefix (a folder and the start of the name; absolute, or
// inside Folder), ++Counter and Extension (with its dot), skipping names MayWritePicture refuses.
// Raises EMarrowViewError when the numbers run out.
std::string NextPictureFileName(const std::string& Folder, const std::string& Prefix,
                                int32_t& Counter, const std::string& Extension, bool Replace);

// A file name as a URL inside a page: every byte other than an ASCII letter, a digit and
// "-._~/" is percent-encoded, so that blanks, "#", "%", quotes, parentheses and non-ASCII
// names survive attributes and CSS url() alike.
std::string FileNameToURL(const std::string& FileName);

}  // namespace mvx
