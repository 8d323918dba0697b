/*
 * LoadFromFile and LoadFromStream read the whole input into memory and meet in LoadBytes, which
 * picks a class, has LoadAs decode into a fresh graphic and hands the result to TakeGraphic. A new
 * graphic is thus installed only after it has decoded. Assign and SetGraphic copy their source and
 * end in TakeGraphic too, which hooks the graphic's OnChange so that edits made to it directly
 * come out as the picture's own OnChange.
 */
#include "platform/pictures/Picture.h"

#include "platform/pictures/Bitmap.h"
#include "platform/pictures/GraphicFactory.h"
#include "platform/pictures/PictureErrors.h"

#include "platform/Exception.h"
#include "platform/Stream.h"

namespace {

// Reads a block of bytes it borrows.
class TBytesStream : public TCustomMemoryStream {
public:
  explicit TBytesStream(const std::string& Bytes) {
    // The stream only borrows Bytes, so the string must outlive it. Write stores nothing, so the
    // buffer behind the cast is not changed through it.
    SetPointer(const_cast<char*>(Bytes.data()), int64_t(Bytes.size()));
  }
  int64_t Write(const void*, int64_t) override { return 0; }
};

std::string ExtensionOf(const std::string& FileName) {
  const size_t Slash = FileName.find_last_of('/');
  const size_t Dot = FileName.find_last_of('.');
  // A dot before the last slash belongs to a directory: "a.b/c" gives no extension, "a.b/c.PNG"
  // gives "PNG" with its case kept.
  if (Dot == std::string::npos || (Slash != std::string::npos && Dot < Slash))
    return {};
  return FileName.substr(Dot + 1);
}

// Loads Bytes into a new graphic of ClassName.
std::unique_ptr<TGraphic> LoadAs(const std::string& ClassName, const std::string& Bytes) {
  std::unique_ptr<TGraphic> Graphic = CreateGraphic(ClassName);
  if (!Graphic)
    throw EInvalidGraphic(mvx::SUnknownPictureFormat);
  TBytesStream Stream(Bytes);
  Graphic->LoadFromStream(Stream);
  return Graphic;
}

}  // namespace

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed() {
  if (OnChange)
    OnChange(*this);
}

void TPicture::SetGraphic(const TGraphic* Source) {
  // Also covers null when the picture is already empty; neither case copies or notifies.
  if (Source == FGraphic.get())
    return;
  std::unique_ptr<TGraphic> Copy;
  if (Source != nullptr) {
    // The factory goes first so that a registered replacement class is used; Clone serves a class
    // the factory does not make.
    Copy = CreateGraphic(Source->ClassName());
    if (!Copy)
      Copy = Source->Clone();
    else
      Copy->Assign(Source);
  }
  TakeGraphic(std::move(Copy));
}

void TPicture::TakeGraphic(std::unique_ptr<TGraphic> Graphic) {
  FGraphic = std::move(Graphic);
  if (FGraphic)
    FGraphic->OnChange = [this](TGraphic&) { Changed(); };
  Changed();
}

TBitmap& TPicture::Bitmap() {
  if (auto* Bitmap = dynamic_cast<TBitmap*>(FGraphic.get()))
    return *Bitmap;
  std::unique_ptr<TGraphic> Made = CreateGraphic("TBitmap");
  // The cast gives null for a missing graphic and for one of another class, so the static_cast at
  // the end always has a TBitmap.
  if (!dynamic_cast<TBitmap*>(Made.get()))
    Made = std::make_unique<TBitmap>();
  TakeGraphic(std::move(Made));
  return static_cast<TBitmap&>(*FGraphic);
}

int32_t TPicture::Width() const { return FGraphic ? FGraphic->Width() : 0; }
int32_t TPicture::Height() const { return FGraphic ? FGraphic->Height() : 0; }

void TPicture::LoadBytes(const std::string& Bytes, const std::string& ClassName, bool ByContent) {
  const std::string Sniffed = mvx::GraphicClassForContent(Bytes.data(), int64_t(Bytes.size()));
  if (ClassName.empty()) {
    if (Sniffed.empty()) {
      FGraphic.reset();
      Changed();
      throw EInvalidGraphic(mvx::SUnknownPictureFormat);
    }
    TakeGraphic(LoadAs(Sniffed, Bytes));
    return;
  }
  // Only EInvalidGraphic leads to a second try; any other exception passes through with the held
  // picture unchanged.
  try {
    TakeGraphic(LoadAs(ClassName, Bytes));
  } catch (const EInvalidGraphic&) {
    // Files often carry the wrong extension (a PNG named .jpg); the signature decides then.
    if (!ByContent || Sniffed.empty() || Sniffed == ClassName) {
      FGraphic.reset();
      Changed();
      throw;
    }
    TakeGraphic(LoadAs(Sniffed, Bytes));
  }
}

void TPicture::LoadFromFile(const std::string& FileName) {
  const std::string Extension = ExtensionOf(FileName);
  const std::string ClassName = mvx::GraphicClassForExtension(Extension);
  const std::string Bytes = mvx::ReadFile(FileName);
  // Tested before LoadBytes, so the message can name the extension and the held picture survives a
  // file of unknown kind.
  if (ClassName.empty() &&
      mvx::GraphicClassForContent(Bytes.data(), int64_t(Bytes.size())).empty()) {
    std::string Message = mvx::SUnknownExtension;
    Message.replace(Message.find("%s"), 2, Extension);
    throw EInvalidGraphic(Message);
  }
  LoadBytes(Bytes, ClassName, true);
}

void TPicture::SaveToFile(const std::string& FileName) {
  if (!FGraphic)
    throw EInvalidGraphicOperation(mvx::SInvalidImage);
  FGraphic->SaveToFile(FileName);
}

void TPicture::LoadFromStream(TStream& Stream) {
  const int64_t Count = Stream.Remaining();
  // The limit of 1 GiB applies before the buffer is allocated; exactly 2^30 bytes still pass.
  if (Count > (int64_t(1) << 30))
    throw EInvalidGraphic(mvx::SImageTooLarge);
  std::string Bytes(size_t(Count), '\0');
  Stream.ReadBuffer(Bytes.data(), Count);
  LoadBytes(Bytes, {}, true);
}

void TPicture::SaveToStream(TStream& Stream) {
  // An empty picture writes nothing here, whereas SaveToFile raises.
  if (FGraphic)
    FGraphic->SaveToStream(Stream);
}

void TPicture::Assign(const TPersistent* Source) {
  if (Source == nullptr) {
    SetGraphic(nullptr);
    return;
  }
  if (const auto* Picture = dynamic_cast<const TPicture*>(Source)) {
    if (Picture != this)
      SetGraphic(Picture->FGraphic.get());
    return;
  }
  if (const auto* Graphic = dynamic_cast<const TGraphic*>(Source)) {
    SetGraphic(Graphic);
    return;
  }
  TPersistent::Assign(Source);
}

void TPicture::AssignTo(TPersistent& Dest) const {
  if (auto* Graphic = dynamic_cast<TGraphic*>(&Dest); Graphic && FGraphic) {
    Graphic->Assign(FGraphic.get());
    return;
  }
  TPersistent::AssignTo(Dest);
}
