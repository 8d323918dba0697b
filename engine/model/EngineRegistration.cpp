/*
 * Runs the registrations in the initialiser of a function-local static, so the first call does the
 * work and later ones find it done.
 */
#include "engine/model/EngineRegistration.h"

#include "engine/model/Labels.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/Notes.h"
#include "platform/metafile/Metafile.h"

namespace mvx {

void RegisterEngineItemClasses() {
  static const bool Registered = [] {
    RegisterMarkerItemClass();
    RegisterLabelItemTypes();
    RegisterNoteItemTypes();
    RegisterMetafileClass();
    return true;
  }();
  (void)Registered;
}

}  // namespace mvx
