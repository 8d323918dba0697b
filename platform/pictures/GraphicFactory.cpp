/*
 * Keeps one process-wide table that links graphic class names to creators and file extensions, and
 * finds classes by name, by extension or by the first bytes of the data. CreateGraphic hands the
 * request to the hook when one is set and otherwise to the creator registered under that name. A
 * single mutex guards table and hook, and both hook and creators are copied out and run after it
 * is released.
 */
#include "platform/pictures/GraphicFactory.h"

#include "platform/pictures/Bitmap.h"
#include "platform/pictures/GIFImage.h"
#include "platform/pictures/Icon.h"
#include "platform/pictures/JPEGImage.h"
#include "platform/pictures/PNGObject.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

struct TGraphicClass {
  std::string Name;
  TGraphicCreator Creator;
  std::vector<std::string> Extensions;  // lower case, no dot
};

std::string Lower(std::string Text) {
  // Changes only A to Z, whatever the locale: 'J' (74) becomes 'j' (106), and bytes above 127 stay
  // as they are.
  std::transform(Text.begin(), Text.end(), Text.begin(),
                 [](unsigned char C) { return char(C >= 'A' && C <= 'Z' ? C + 32 : C); });
  return Text;
}

std::vector<TGraphicClass> BuiltInClasses() {
  return {
      {"TBitmap", [] { return std::make_unique<TBitmap>(); }, {"bmp", "dib"}},
      {"TJPEGImage", [] { return std::make_unique<TJPEGImage>(); }, {"jpg", "jpeg", "jpe", "jfif"}},
      {"TPNGObject", [] { return std::make_unique<TPNGObject>(); }, {"png"}},
      {"TGIFImage", [] { return std::make_unique<TGIFImage>(); }, {"gif"}},
      {"TIcon", [] { return std::make_unique<TIcon>(); }, {"ico"}},
  };
}

// The process-wide registry and hook; made on first use, reset by tests.
struct TRegistry {
  // Guards Classes and Hook. It is not recursive, so a function holding it must not call another
  // one that locks.
  std::mutex Lock;
  std::vector<TGraphicClass> Classes = BuiltInClasses();
  TCreateGraphicHook Hook;

  // Takes no lock itself: the caller must hold Lock, and may use the pointer only until releasing
  // it, as a change to Classes can move the entries.
  const TGraphicClass* Find(const std::string& Name) const {
    for (const TGraphicClass& C : Classes)
      if (C.Name == Name)
        return &C;
    return nullptr;
  }
};

TRegistry& Registry() {
  // A function-local static is initialised once even when threads race, and is ready for callers
  // that run during static initialisation.
  static TRegistry Instance;
  return Instance;
}

}  // namespace

std::unique_ptr<TGraphic> DefaultCreateGraphic(const std::string& ClassName) {
  // Copied under the lock and called outside it, so a creator may use the registry without
  // deadlock. It stays empty for an unknown name, which yields null.
  TGraphicCreator Creator;
  {
    TRegistry& R = Registry();
    std::lock_guard<std::mutex> Guard(R.Lock);
    if (const TGraphicClass* C = R.Find(ClassName))
      Creator = C->Creator;
  }
  return Creator ? Creator() : nullptr;
}

// A hook can fall back on DefaultCreateGraphic, which does not consult the hook and so cannot loop
// back into it.
std::unique_ptr<TGraphic> CreateGraphic(const std::string& ClassName) {
  TCreateGraphicHook Hook;
  {
    TRegistry& R = Registry();
    std::lock_guard<std::mutex> Guard(R.Lock);
    Hook = R.Hook;
  }
  return Hook ? Hook(ClassName) : DefaultCreateGraphic(ClassName);
}

void SetCreateGraphicHook(TCreateGraphicHook Hook) {
  TRegistry& R = Registry();
  std::lock_guard<std::mutex> Guard(R.Lock);
  // An empty function removes the hook.
  R.Hook = std::move(Hook);
}

namespace mvx {

void RegisterGraphicClass(const std::string& ClassName, TGraphicCreator Creator,
                          const std::vector<std::string>& Extensions) {
  TGraphicClass Entry{ClassName, std::move(Creator), {}};
  // Stored without a leading dot and in lower case, so ".TIF" is kept as "tif", the form that
  // lookups compare against.
  for (const std::string& E : Extensions)
    Entry.Extensions.push_back(Lower(!E.empty() && E[0] == '.' ? E.substr(1) : E));
  TRegistry& R = Registry();
  std::lock_guard<std::mutex> Guard(R.Lock);
  for (TGraphicClass& C : R.Classes)
    if (C.Name == ClassName) {
      // Replacing in place keeps the entry's position, which decides who wins when two classes
      // claim one extension.
      C = std::move(Entry);
      return;
    }
  R.Classes.push_back(std::move(Entry));
}

void UnregisterGraphicClass(const std::string& ClassName) {
  TRegistry& R = Registry();
  std::lock_guard<std::mutex> Guard(R.Lock);
  std::erase_if(R.Classes, [&](const TGraphicClass& C) { return C.Name == ClassName; });
}

bool IsGraphicClassRegistered(const std::string& ClassName) {
  TRegistry& R = Registry();
  std::lock_guard<std::mutex> Guard(R.Lock);
  return R.Find(ClassName) != nullptr;
}

std::string GraphicClassForExtension(const std::string& Extension) {
  // Normalised as at registration: ".JPG" becomes "jpg" and finds TJPEGImage in the built-in
  // table.
  const std::string Wanted = Lower(!Extension.empty() && Extension[0] == '.' ? Extension.substr(1)
                                                                             : Extension);
  TRegistry& R = Registry();
  std::lock_guard<std::mutex> Guard(R.Lock);
  // The first match wins, so a built-in class comes before one added later for the same extension.
  for (const TGraphicClass& C : R.Classes)
    if (std::find(C.Extensions.begin(), C.Extensions.end(), Wanted) != C.Extensions.end())
      return C.Name;
  return {};
}

std::string GraphicClassForContent(const void* Data, int64_t Size) {
  const auto* B = static_cast<const uint8_t*>(Data);
  // The length is passed in because some signatures contain zero bytes, at which a string length
  // would stop.
  auto Starts = [&](const char* Signature, int64_t Length) {
    return B != nullptr && Size >= Length && std::memcmp(B, Signature, size_t(Length)) == 0;
  };
  std::string Name;
  if (Starts("BM", 2))
    Name = "TBitmap";
  else if (Starts("\x89PNG\r\n\x1a\n", 8))
    Name = "TPNGObject";
  else if (Starts("\xFF\xD8\xFF", 3))
    Name = "TJPEGImage";
  else if (Starts("GIF87a", 6) || Starts("GIF89a", 6))
    Name = "TGIFImage";
  else if (Starts("\0\0\1\0", 4) || Starts("\0\0\2\0", 4))
    Name = "TIcon";
  else if (Starts("\xD7\xCD\xC6\x9A", 4) ||
           (Starts("\1\0\0\0", 4) && Size >= 44 && std::memcmp(B + 40, " EMF", 4) == 0))
    Name = "TMetafile";
  // A recognised signature counts only if its class is registered. TMetafile is not among the
  // built-in classes, so metafiles give an empty name until it is added. The check takes the lock
  // itself, so none may be held here.
  if (Name.empty() || !IsGraphicClassRegistered(Name))
    return {};
  return Name;
}

void ResetGraphicClasses() {
  TRegistry& R = Registry();
  std::lock_guard<std::mutex> Guard(R.Lock);
  // Drops added classes and also brings back built-in ones that were unregistered or replaced.
  R.Classes = BuiltInClasses();
  R.Hook = nullptr;
}

}  // namespace mvx
