// The class registry: the classes that may be created by name (from a component stream, a
// picture class name in a file, a control class). A stream names a class; only a registered one
// is ever created, and callers also name the base class the created object must derive from.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Persistent.h"
#include "platform/PropertyRegistry.h"

namespace mvx {

// Registers Info (which must have a factory); registering a class twice is harmless.
void RegisterClass(const TTypeInfo& Info);
template <class T> void RegisterClass() {
  RegisterClass(T::StaticType());
}
// Removes a class from the registry (tests; plug-ins going away).
void UnregisterClass(const std::string& Name);
// The registered class of that name (ignoring case), or none.
const TTypeInfo* GetClass(const std::string& Name);
// As GetClass, but raises EClassNotFound "Class <name> not found".
const TTypeInfo& FindClass(const std::string& Name);
// Creates an object of the registered class Name, which must be BaseName or derive from it.
// Raises EClassNotFound for an unregistered name and EInvalidCast "Invalid class typecast" when
// the class is not of that base.
std::unique_ptr<TPersistent> CreateObject(const std::string& Name, const std::string& BaseName);
// The names registered, in registration order.
std::vector<std::string> RegisteredClassNames();

}  // namespace mvx
