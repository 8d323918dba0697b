// The graphic factory: picture classes registered by class name (with the file extensions they
// read), and the process-wide hook through which the engine makes every picture.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Graphic.h"

// Makes an empty picture of one class.
using TGraphicCreator = std::function<std::unique_ptr<TGraphic>()>;
// Makes an empty picture of the named class, or returns null for a class it cannot make.
using TCreateGraphicHook = std::function<std::unique_ptr<TGraphic>(const std::string& ClassName)>;

// Makes an empty picture of ClassName through the installed hook (the registry's creator by
// default); null when the class is not known. Readers that restore a picture by its class name
// call this.
std::unique_ptr<TGraphic> CreateGraphic(const std::string& ClassName);
// Installs Hook in place of the default (an empty hook restores the default). The application
// installs its own at start-up.
void SetCreateGraphicHook(TCreateGraphicHook Hook);
// The default hook: the registered creator of the class.
std::unique_ptr<TGraphic> DefaultCreateGraphic(const std::string& ClassName);

namespace mvx {

// The registry of picture classes. It starts with TBitmap ("bmp", "dib"), TJPEGImage ("jpg",
// "jpeg", "jpe", "jfif"), TPNGObject ("png"), TGIFImage ("gif") and TIcon ("ico"); the metafile
// library adds TMetafile. Registering a known class name replaces its entry. Extensions are
// given without the dot and matched case-insensitively.
void RegisterGraphicClass(const std::string& ClassName, TGraphicCreator Creator,
                          const std::vector<std::string>& Extensions = {});
void UnregisterGraphicClass(const std::string& ClassName);
bool IsGraphicClassRegistered(const std::string& ClassName);
// The class that reads files with Extension ("png", ".PNG"), or an empty string.
std::string GraphicClassForExtension(const std::string& Extension);
// The class whose signature starts Data (BMP, PNG, JPEG, GIF, ICO, EMF, placeable WMF), or an
// empty string; only classes that are registered are answered.
std::string GraphicClassForContent(const void* Data, int64_t Size);
// Back to the built-in classes and the default hook (for tests).
void ResetGraphicClasses();

}  // namespace mvx
