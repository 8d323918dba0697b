#include "app/Application.h"

#include <cstdio>
#include <exception>

#include "engine/model/CustomMVData.h"  // the beep hook
#include "formats/Startup.h"
#include "platform/Exception.h"
#include "platform/ExceptionReason.h"
#include "platform/graphics/Graphic.h"
#include "platform/pictures/GraphicFactory.h"

namespace mvx::app {

TMvxApplication::TMvxApplication(int& Argc, char** Argv) : QApplication(Argc, Argv) {}

bool TMvxApplication::notify(QObject* Receiver, QEvent* Event) {
  return DeliverReportingFailure([&] { return QApplication::notify(Receiver, Event); });
}

bool DeliverReportingFailure(const std::function<bool()>& Deliver) {
  try {
    return Deliver();
  } catch (...) {
    // The event is lost; the program goes on.
    std::fprintf(stderr, "mvx: %s\n", ExceptionReason(std::current_exception()).c_str());
    return false;
  }
}


std::unique_ptr<TGraphic> CreateGraphicOfClass(const std::string& ClassName) {
  return DefaultCreateGraphic(ClassName);
}

void RegisterApplicationClasses() {
  // The engine's classes, GIF and PNG pictures (kept in their own format by HTML export) and
  // the six form controls documents may hold, before any document is read.
  mvx::RegisterEngineAndFormats();
  SetCreateGraphicHook(&CreateGraphicOfClass);
  mvx::SetBeepHook([] { QApplication::beep(); });
}

}  // namespace mvx::app
