/*
 * Gives persistent objects their fallbacks: Assign hands the copying to the source's AssignTo,
 * whose base version only raises, so a copy needs one of the two overridden.
 */
#include "platform/Persistent.h"

#include "platform/Exception.h"
#include "platform/PropertyRegistry.h"

namespace {

[[noreturn]] void RaiseAssignError(const std::string& SourceName, const std::string& DestName) {
  throw EConvertError("Cannot assign a " + SourceName + " to a " + DestName);
}

}  // namespace

void TPersistent::Assign(const TPersistent* Source) {
  if (!Source)
    RaiseAssignError("nil", ClassName());
  Source->AssignTo(*this);
}

void TPersistent::AssignTo(TPersistent& Dest) const {
  RaiseAssignError(ClassName(), Dest.ClassName());
}

const TTypeInfo& TPersistent::Type() const {
  return StaticType();
}

const TTypeInfo& TPersistent::StaticType() {
  // The void base leaves Parent null, which ends walks up the ancestors.
  return mvx::DefineType<TPersistent, void>("TPersistent", [](auto&) {});
}

void TPersistent::DefineProperties(TFiler&) {}
