// Picture files written for HTML export: numbered file names, the reference a page uses, and
// the picture classes that are saved in their own format.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "engine/model/CustomMVData.h"
#include "platform/Color.h"
#include "platform/graphics/Canvas.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/JPEGImage.h"

namespace {
// The list is built on the first call, so classes can be registered from another file's static
// initialiser, whatever order those run in.
std::vector<std::string>& HTMLGraphicClasses() {
  static std::vector<std::string> Classes;
  return Classes;
}

// The error_code overload does not throw; a path that cannot be examined counts as missing.
bool FileExists(const std::string& Name) {
  std::error_code Error;
  return std::filesystem::exists(Name, Error);
}

// access also fails for a missing file, so GetNextFileName asks this only once FileExists has said
// yes.
bool IsReadOnly(const std::string& Name) { return access(Name.c_str(), W_OK) != 0; }

// The folder part of Name, with its trailing slash; empty without one.
std::string FolderOf(const std::string& Name) {
  const size_t Slash = Name.find_last_of('/');
  return Slash == std::string::npos ? std::string() : Name.substr(0, Slash + 1);
}

std::string FileNameOf(const std::string& Name) {
  const size_t Slash = Name.find_last_of('/');
  return Slash == std::string::npos ? Name : Name.substr(Slash + 1);
}
}  // namespace

void RegisterHTMLGraphicClass(const std::string& ClassName) {
  auto& Classes = HTMLGraphicClasses();
  if (std::find(Classes.begin(), Classes.end(), ClassName) == Classes.end())
    Classes.push_back(ClassName);
}

// Matches the exact name the graphic reports; a derived class under another name must be
// registered itself.
bool IsHTMLGraphicClass(const TGraphic& Graphic) {
  const auto& Classes = HTMLGraphicClasses();
  return std::find(Classes.begin(), Classes.end(), Graphic.ClassName()) != Classes.end();
}

void TCustomMVData::GetNextFileName(const std::string& ImagesPrefix, const std::string& Path, std::string& FileName,
                                    bool Overwrite, int32_t& Counter, const std::string& Extension) {
  // An absolute prefix names the folder itself; otherwise the pictures go beside the page.
  std::string Base;
  if (!ImagesPrefix.empty() && ImagesPrefix.front() == '/') {
    Base = ImagesPrefix;
  } else {
    Base = Path;
    // An empty Path gets no slash, which would turn a relative name into one at the root.
    if (!Base.empty() && Base.back() != '/')
      Base += '/';
    Base += ImagesPrefix;
  }
  do {
    ++Counter;
    FileName = Base + std::to_string(Counter) + Extension;
  } while (FileExists(FileName) && (!Overwrite || IsReadOnly(FileName)));
}

void TCustomMVData::SaveImageForHTML(int32_t Format, const std::string& ImagesPrefix, std::string& Location,
                                     TGraphic& Graphic, TColor BackColor, bool Overwrite, int32_t& Counter,
                                     const std::string& Path) {
  const bool Jpeg = Format == 1;
  const bool OwnFormat = Jpeg && IsHTMLGraphicClass(Graphic);
  const std::string Extension = OwnFormat ? "." + Graphic.DefaultExtension() : Jpeg ? ".jpg" : ".bmp";
  std::string FileName;
  GetNextFileName(ImagesPrefix, Path, FileName, Overwrite, Counter, Extension);
  // The page refers to the picture by the prefix's folder, not by Path: prefix "img/p" and Path
  // "out" write out/img/p1.jpg and give "img/p1.jpg".
  Location = FolderOf(ImagesPrefix) + FileNameOf(FileName);

  if (Jpeg && (OwnFormat || dynamic_cast<TJPEGImage*>(&Graphic) != nullptr)) {
    Graphic.SaveToFile(FileName);
    return;
  }
  TBitmap Bitmap;
  if (auto* Source = dynamic_cast<TBitmap*>(&Graphic); Source != nullptr) {
    Bitmap.Assign(Source);
  } else {
    Bitmap.SetPixelFormat(pf32bit);
    Bitmap.SetSize(Graphic.Width(), Graphic.Height());
    // The background goes in first because drawing a transparent picture leaves pixels uncovered;
    // clNone means white here.
    Bitmap.Canvas().Brush().SetColor(BackColor == clNone ? clWhite : BackColor);
    Bitmap.Canvas().FillRect(TRect{0, 0, Bitmap.Width(), Bitmap.Height()});
    Bitmap.Canvas().Draw(0, 0, Graphic);
  }
  if (Jpeg) {
    TJPEGImage Picture;
    Picture.Assign(&Bitmap);
    Picture.SaveToFile(FileName);
  } else {
    Bitmap.SaveToFile(FileName);
  }
}

// The default hook leaves DoDefault true, so DoSaveImage2 goes on to SaveImageForHTML.
void TCustomMVData::SaveImage2(TGraphic&, int32_t, const std::string&, const std::string&, int32_t&, std::string&,
                               bool&) {}

std::string TCustomMVData::DoSaveImage2(TGraphic& Graphic, int32_t SaveFormat, const std::string& Path,
                                        const std::string& ImagePrefix, int32_t& ImageSaveNo, TColor BackColor) {
  std::string Location;
  // A hook that clears DoDefault has to fill Location itself, since that is what is returned. Both
  // ways of saving get ImageSaveNo by reference and so share one numbering.
  bool DoDefault = true;
  GetAbsoluteRootData()->SaveImage2(Graphic, SaveFormat, Path, ImagePrefix, ImageSaveNo, Location, DoDefault);
  // An export never replaces files already beside the page.
  if (DoDefault)
    SaveImageForHTML(SaveFormat, ImagePrefix, Location, Graphic, BackColor, false, ImageSaveNo, Path);
  return Location;
}
