/*
 * Runs the engine's and the formats' registration and installation calls in one fixed sequence:
 * picture classes first, then form controls, item classes and tables, then the picture factory,
 * the viewer services, and the readers and writers.
 */
#include "formats/Startup.h"

#include <mutex>

#include "engine/edit/Paste.h"
#include "engine/edit/ViewerServices.h"
#include "engine/layout/FormControl.h"
#include "engine/model/CustomMVData.h"
#include "engine/model/EngineRegistration.h"
#include "engine/model/ItemNativeData.h"
#include "engine/tables/TableItem.h"
#include "formats/html/HTMLWriter.h"
#include "formats/html/import/HTMLFragment.h"
#include "formats/rtf/RTFImport.h"
#include "formats/rtf/RTFWriter.h"
#include "platform/ClassRegistry.h"
#include "platform/PropertyRegistry.h"
#include "platform/pictures/GIFImage.h"
#include "platform/pictures/GraphicFactory.h"
#include "platform/pictures/PNGObject.h"

namespace mvx {

namespace {

// GIF and PNG pictures as classes that streams may name; HTML export writes them in their own
// format.
void RegisterOwnFormatPictures() {
  RegisterClass(DefineType<TGIFImage, TPersistent>("TGIFImage", [](auto&) {}));
  RegisterHTMLGraphicClass("TGIFImage");
  RegisterClass(DefineType<TPNGObject, TPersistent>("TPNGObject", [](auto&) {}));
  RegisterHTMLGraphicClass("TPNGObject");
}

}  // namespace

void RegisterEngineAndFormats() {
  static std::once_flag Once;
  // Callers that arrive while the steps run wait until they are done. A step that throws leaves
  // the flag unset, so the next call starts again from the first step.
  std::call_once(Once, [] {
    RegisterOwnFormatPictures();
    InstallFormControls();
    RegisterEngineItemClasses();
    RegisterTableItemType();
    // Only the callback is stored here; a picture is made when a class name is passed to it.
    SetMVFGraphicFactory([](const std::string& ClassName) { return CreateGraphic(ClassName); });
    InstallViewerServices();
    InstallRTFReader();
    InstallRTFWriter();
    InstallHTMLWriters();
    SetHTMLFragmentReader(ReadHTMLIntoFragment);
  });
}

}  // namespace mvx
