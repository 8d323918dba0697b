// TPicture: holds one picture of any registered class and loads it from a file or stream,
// choosing the class by the file's extension or by the data's signature.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Graphic.h"

class TBitmap;
class TStream;

// Owns its graphic (none at first). Classes are made through the graphic factory
// (CreateGraphic), so a class the application registers or hooks in is used here as well.
class TPicture : public TPersistent {
public:
  TPicture();
  ~TPicture() override;
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;

  std::string ClassName() const override { return "TPicture"; }

  // The picture held, or null (borrowed; valid until the picture is replaced).
  TGraphic* Graphic() const { return FGraphic.get(); }
  // Holds a copy of Source (a new graphic of its class, assigned from it); null empties.
  void SetGraphic(const TGraphic* Source);
  // Takes Graphic over.
  void TakeGraphic(std::unique_ptr<TGraphic> Graphic);
  // The held picture as a bitmap: when it is something else it is replaced by an empty bitmap,
  // as the platform does.
  TBitmap& Bitmap();

  int32_t Width() const;
  int32_t Height() const;

  // The class by the extension (case-insensitively); when the extension is not known, or the
  // data is not of that class but its signature names another, by the signature. Raises
  // EInvalidGraphic SUnknownExtension when neither names a class, the class's error when the
  // data is bad (the picture is then empty), EFOpenError when the file cannot be read.
  void LoadFromFile(const std::string& FileName);
  // Raises EInvalidGraphicOperation when there is no picture; writes through a temporary file.
  void SaveToFile(const std::string& FileName);
  // The class by the data's signature, from the stream's position to its end. Raises
  // EInvalidGraphic SUnknownPictureFormat when no class knows the data.
  void LoadFromStream(TStream& Stream);
  void SaveToStream(TStream& Stream);

  // From another TPicture (a copy of its graphic) or from a graphic (a copy of it).
  void Assign(const TPersistent* Source) override;

  std::function<void(TPicture&)> OnChange;

protected:
  void AssignTo(TPersistent& Dest) const override;

private:
  void LoadBytes(const std::string& Bytes, const std::string& ClassName, bool ByContent);
  void Changed();

  std::unique_ptr<TGraphic> FGraphic;
};
