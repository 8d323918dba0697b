/*
 * Keeps the table of class descriptions and gets or sets published properties by name through
 * them. An access by name asks the instance for its Type(), searches from that class up through
 * Parent, checks the kind of the property found and then calls the getter or setter stored in its
 * TPropInfo. The table is shared behind one mutex, but property access does not take it:
 * DefineType completes a description before AddType files it.
 */
#include "platform/PropertyRegistry.h"

#include <map>
#include <mutex>

#include "platform/Exception.h"
#include "platform/StringList.h"

namespace {

// Folds only A to Z, whatever the locale; other bytes stay as they are, so a table key does not
// depend on the user's settings.
std::string LowerAscii(const std::string& Text) {
  std::string Result = Text;
  for (char& C : Result)
    if (C >= 'A' && C <= 'Z')
      C = char(C - 'A' + 'a');
  return Result;
}

struct TTypeTable {
  std::mutex Lock;
  std::map<std::string, std::unique_ptr<TTypeInfo>> ByName;  // key: lower-case name
};

TTypeTable& Types() {
  // Built on first call, so a StaticType() that runs during static initialisation still finds a
  // constructed table.
  static TTypeTable Table;
  return Table;
}

[[noreturn]] void RaiseUnknownProperty(const std::string& PropName) {
  throw EPropertyError("Property " + PropName + " does not exist");
}

[[noreturn]] void RaiseInvalidValue() {
  throw EPropertyError(mvx::SInvalidPropertyValue);
}

// With Ordinal true, Kind is ignored and every ordinal kind passes, which lets GetOrdProp serve
// sets, booleans and colours as well as integers.
const TPropInfo& FindOfKind(const TPersistent& Instance, const std::string& PropName, bool Ordinal,
                            TPropKind Kind) {
  const TPropInfo& Prop = FindPropInfo(Instance, PropName);
  if (Ordinal ? !Prop.IsOrdinal() : Prop.Kind != Kind)
    RaiseInvalidValue();
  return Prop;
}

}  // namespace

int64_t TPropInfo::Normalize(int64_t Value) const {
  // The narrowing cast drops the high bits and the widening one restores the sign: in one byte,
  // 255 becomes -1 when signed, and 300 becomes 44 when unsigned. Sizes other than 1 and 2 count
  // as 4.
  switch (OrdSize) {
  case 1:
    return OrdSigned ? int64_t(int8_t(Value)) : int64_t(uint8_t(Value));
  case 2:
    return OrdSigned ? int64_t(int16_t(Value)) : int64_t(uint16_t(Value));
  default:
    return OrdSigned ? int64_t(int32_t(Value)) : int64_t(uint32_t(Value));
  }
}

bool TTypeInfo::InheritsFrom(const std::string& Base) const {
  for (const TTypeInfo* T = this; T; T = T->Parent)
    if (mvx::SameIdent(T->Name, Base))
      return true;
  return false;
}

std::vector<const TPropInfo*> TTypeInfo::AllProperties() const {
  // Parent links lead only upwards, so the chain is collected first and then walked backwards to
  // put the root's properties in front. A name declared again in a descendant is listed twice.
  std::vector<const TTypeInfo*> Chain;
  for (const TTypeInfo* T = this; T; T = T->Parent)
    Chain.push_back(T);
  std::vector<const TPropInfo*> Result;
  for (auto It = Chain.rbegin(); It != Chain.rend(); ++It)
    for (const TPropInfo& P : (*It)->Properties)
      Result.push_back(&P);
  return Result;
}

const TPropInfo* TTypeInfo::FindProperty(const std::string& PropName) const {
  // The nearest class wins: a property declared again in a descendant hides the inherited one.
  for (const TTypeInfo* T = this; T; T = T->Parent)
    for (const TPropInfo& P : T->Properties)
      if (mvx::SameIdent(P.Name, PropName))
        return &P;
  return nullptr;
}

namespace mvx {

bool SameIdent(const std::string& A, const std::string& B) { return SameText(A, B); }

const TTypeInfo* FindType(const std::string& Name) {
  TTypeTable& Table = Types();
  std::lock_guard<std::mutex> Guard(Table.Lock);
  auto It = Table.ByName.find(LowerAscii(Name));
  // The pointer may be used after the lock is released, because entries are not removed and each
  // description has its own heap block.
  return It == Table.ByName.end() ? nullptr : It->second.get();
}

const TTypeInfo& AddType(std::unique_ptr<TTypeInfo> Info) {
  TTypeTable& Table = Types();
  std::lock_guard<std::mutex> Guard(Table.Lock);
  // Indexing creates an empty slot for a new name, so a filled one means the name is taken, even
  // if spelt in another case.
  auto& Slot = Table.ByName[LowerAscii(Info->Name)];
  // Two classes of one name would make streams ambiguous, and the second class would be read
  // and written through the first one's getters.
  if (Slot)
    throw EInvalidOperation("Class " + Info->Name + " is described twice");
  Slot = std::move(Info);
  return *Slot;
}

}  // namespace mvx

const TPropInfo* GetPropInfo(const TPersistent& Instance, const std::string& PropName) {
  return Instance.Type().FindProperty(PropName);
}

const TPropInfo& FindPropInfo(const TPersistent& Instance, const std::string& PropName) {
  const TPropInfo* Prop = GetPropInfo(Instance, PropName);
  if (!Prop)
    RaiseUnknownProperty(PropName);
  return *Prop;
}

int64_t GetOrdProp(const TPersistent& Instance, const std::string& PropName) {
  const TPropInfo& Prop = FindOfKind(Instance, PropName, true, pkInteger);
  return Prop.Normalize(Prop.GetOrd(Instance));
}

void SetOrdProp(TPersistent& Instance, const std::string& PropName, int64_t Value) {
  const TPropInfo& Prop = FindOfKind(Instance, PropName, true, pkInteger);
  // Cut before the range check, so the check sees what would be stored: for a one-byte enumeration
  // of two literals, 257 becomes 1 and passes, while 2 is refused.
  Value = Prop.Normalize(Value);
  // An enumeration holds only its literals; any other ordinal would be no value of its type.
  if (Prop.Kind == pkEnumeration && (Value < 0 || Value >= int64_t(Prop.Names.size())))
    RaiseInvalidValue();
  Prop.SetOrd(Instance, Value);
}

AnsiString GetStrProp(const TPersistent& Instance, const std::string& PropName) {
  const TPropInfo& Prop = FindPropInfo(Instance, PropName);
  if (Prop.Kind == pkString)
    return Prop.GetStr(Instance);
  RaiseInvalidValue();
}

void SetStrProp(TPersistent& Instance, const std::string& PropName, const AnsiString& Value) {
  FindOfKind(Instance, PropName, false, pkString).SetStr(Instance, Value);
}

WideString GetWideStrProp(const TPersistent& Instance, const std::string& PropName) {
  return FindOfKind(Instance, PropName, false, pkWideString).GetWideStr(Instance);
}

void SetWideStrProp(TPersistent& Instance, const std::string& PropName, const WideString& Value) {
  FindOfKind(Instance, PropName, false, pkWideString).SetWideStr(Instance, Value);
}

TPersistent* GetObjectProp(const TPersistent& Instance, const std::string& PropName) {
  const TPropInfo& Prop = FindPropInfo(Instance, PropName);
  if (Prop.Kind != pkClass && Prop.Kind != pkCollection)
    RaiseInvalidValue();
  return Prop.GetObject(Instance);
}

std::string GetEnumProp(const TPersistent& Instance, const std::string& PropName) {
  const TPropInfo& Prop = FindPropInfo(Instance, PropName);
  if (Prop.Kind != pkEnumeration && Prop.Kind != pkBoolean)
    RaiseInvalidValue();
  const int64_t Value = Prop.Normalize(Prop.GetOrd(Instance));
  // An ordinal without a literal comes back as decimal digits, a form SetEnumProp does not accept.
  if (Value < 0 || Value >= int64_t(Prop.Names.size()))
    return std::to_string(Value);
  return Prop.Names[size_t(Value)];
}

void SetEnumProp(TPersistent& Instance, const std::string& PropName, const std::string& Literal) {
  const TPropInfo& Prop = FindPropInfo(Instance, PropName);
  if (Prop.Kind != pkEnumeration && Prop.Kind != pkBoolean)
    RaiseInvalidValue();
  for (size_t I = 0; I < Prop.Names.size(); ++I) {
    if (mvx::SameIdent(Prop.Names[I], Literal)) {
      // Names are in ordinal order, so the index is the value: "true" matches "True" at index 1 of
      // a boolean.
      Prop.SetOrd(Instance, int64_t(I));
      return;
    }
  }
  RaiseInvalidValue();
}

bool IsStoredProp(const TPersistent& Instance, const TPropInfo& Prop) {
  return !Prop.Stored || Prop.Stored(Instance);
}

bool IsDefaultPropValue(const TPersistent& Instance, const TPropInfo& Prop) {
  switch (Prop.Kind) {
  case pkInteger:
  case pkEnumeration:
  case pkSet:
  case pkBoolean:
  case pkColor:
    // Both sides are normalized, so a default declared as -1 equals a stored 255 in an unsigned
    // byte. Without a declared default the answer is false, even for zero.
    return Prop.Default && Prop.Normalize(Prop.GetOrd(Instance)) == Prop.Normalize(*Prop.Default);
  case pkString:
    return Prop.GetStr(Instance).empty();
  case pkWideString:
    return Prop.GetWideStr(Instance).empty();
  case pkClass:
  case pkCollection:
    return false;
  }
  return false;
}
