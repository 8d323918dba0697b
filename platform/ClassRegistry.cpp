/*
 * Keeps one process-wide, mutex-guarded list of type descriptors and finds entries by a linear
 * scan over their names. Creation by name runs through FindClass and GetClass, then checks the
 * base class before calling the descriptor's factory. The list stores pointers, so a descriptor
 * must outlive its entry.
 */
#include "platform/ClassRegistry.h"

#include <algorithm>
#include <mutex>

#include "platform/Exception.h"

namespace {

struct TClassTable {
  std::mutex Lock;
  std::vector<const TTypeInfo*> Classes;
};

// Built on the first call, so a static initializer in another file can already register classes.
TClassTable& Classes() {
  static TClassTable Table;
  return Table;
}

}  // namespace

namespace mvx {

void RegisterClass(const TTypeInfo& Info) {
  if (!Info.Create)
    throw EInvalidOperation("Class " + Info.Name + " cannot be created by name");
  TClassTable& Table = Classes();
  std::lock_guard<std::mutex> Guard(Table.Lock);
  // The first descriptor under a name stays; a later one is dropped without an error.
  for (const TTypeInfo* Known : Table.Classes)
    if (SameIdent(Known->Name, Info.Name))
      return;
  Table.Classes.push_back(&Info);
}

void UnregisterClass(const std::string& Name) {
  TClassTable& Table = Classes();
  std::lock_guard<std::mutex> Guard(Table.Lock);
  std::erase_if(Table.Classes, [&](const TTypeInfo* Info) { return SameIdent(Info->Name, Name); });
}

const TTypeInfo* GetClass(const std::string& Name) {
  TClassTable& Table = Classes();
  std::lock_guard<std::mutex> Guard(Table.Lock);
  for (const TTypeInfo* Info : Table.Classes)
    if (SameIdent(Info->Name, Name))
      return Info;
  return nullptr;
}

const TTypeInfo& FindClass(const std::string& Name) {
  const TTypeInfo* Info = GetClass(Name);
  if (!Info)
    throw EClassNotFound("Class " + Name + " not found");
  return *Info;
}

std::unique_ptr<TPersistent> CreateObject(const std::string& Name, const std::string& BaseName) {
  const TTypeInfo& Info = FindClass(Name);
  if (!Info.InheritsFrom(BaseName))
    throw EInvalidCast("Invalid class typecast");
  // GetClass has released the lock by now, so a factory may use the registry without deadlocking
  // on the non-recursive mutex.
  return Info.Create();
}

std::vector<std::string> RegisteredClassNames() {
  TClassTable& Table = Classes();
  std::lock_guard<std::mutex> Guard(Table.Lock);
  std::vector<std::string> Names;
  for (const TTypeInfo* Info : Table.Classes)
    Names.push_back(Info->Name);
  return Names;
}

}  // namespace mvx
