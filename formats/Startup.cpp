#include "formats/Startup.h"

#include <mutex>

#include "engine/edit/ViewerServices.h"
#include "engine/model/EngineRegistration.h"
#include "engine/model/ItemNativeData.h"
#include "engine/tables/TableItem.h"
#include "formats/html/HTMLWriter.h"
#include "formats/rtf/RTFImport.h"
#include "formats/rtf/RTFWriter.h"
#include "platform/pictures/GraphicFactory.h"

namespace mvx {

void RegisterEngineAndFormats() {
  static std::once_flag Once;
  std::call_once(Once, [] {
    RegisterEngineItemClasses();
    RegisterTableItemType();
    SetMVFGraphicFactory([](const std::string& ClassName) { return CreateGraphic(ClassName); });
    InstallViewerServices();
    InstallRTFReader();
    InstallRTFWriter();
    InstallHTMLWriters();
  });
}

}  // namespace mvx
