/*
 * Turns style numbers into item objects and fills those objects from stored text. One process-wide
 * state holds the text class, the marker class and the registered entries. The creating function
 * picks a class from it or from a fixed switch, and the class's own Create pointer makes the
 * object. Copying skips the lookup and asks the source item for its class. Extra-property lines
 * are matched against two name tables and passed to the item's setters. Custom style numbers must
 * be registered before items with those numbers are created.
 */
#include "engine/model/ItemRegistry.h"

#include <charconv>
#include <vector>

#include "engine/model/ControlItem.h"
#include "engine/model/CustomMVData.h"
#include "engine/model/MarrowViewError.h"
#include "engine/model/PictureItem.h"
#include "engine/model/TextItem.h"

namespace {

// Class pointers are borrowed. TextClass is never null, since its setter replaces null with the
// built-in class; MarkerClass may be null, and markers then cannot be made.
struct TRegistryState {
  std::vector<TMarrowViewItemTypeInfo> Entries;
  const TMVItemClass* TextClass = &TMVTextItemInfo::ClassInfo;
  const TMVItemClass* MarkerClass = nullptr;
};

// The registry lives for the whole process: entries are added by start-up code.
TRegistryState& Registry() {
  // Built on the first call, so registrations that run during static initialisation find it ready
  // whatever the order of the source files.
  static TRegistryState State;
  return State;
}

// The position of a name is its numeric property id, so the order must follow
// TMVExtraItemProperty: "width" is at 3 and "visible" at 14. Slot 0 holds the place of the unknown
// id.
constexpr const char* IntPropNames[] = {"",         "vshift",          "vshiftabs", "width",      "height",
                                        "transparent", "tmode",       "tcolor",    "minheightonpage",
                                        "spacing",  "resizable",       "unremovable", "nohtmlsize",
                                        "ainterval", "visible"};
constexpr const char* StrPropNames[] = {"", "hint", "alt", "filename"};

// Gives null for a missing class and also for a class without a Create function, so callers must
// test the result.
std::unique_ptr<TCustomMVItemInfo> MakeOf(const TMVItemClass* Class, TCustomMVData* Document) {
  if (Class == nullptr || Class->Create == nullptr)
    return nullptr;
  return Class->Create(Document);
}

const TMVItemClass* BuiltInClass(int32_t StyleNo) {
  switch (StyleNo) {
  case mvsTab:
    return &TMVTabItemInfo::ClassInfo;
  case mvsListMarker:
    return Registry().MarkerClass;
  case mvsHotPicture:
    return &TMVHotGraphicItemInfo::ClassInfo;
  case mvsBullet:
    return &TMVBulletItemInfo::ClassInfo;
  case mvsComponent:
    return &TMVControlItemInfo::ClassInfo;
  case mvsHotspot:
    return &TMVHotspotItemInfo::ClassInfo;
  case mvsPicture:
    return &TMVGraphicItemInfo::ClassInfo;
  case mvsBreak:
    return &TMVBreakItemInfo::ClassInfo;
  default:
    return nullptr;
  }
}

// 0 for anything that is not a whole decimal number in the 32-bit range.
int32_t DecimalOrZero(const std::string& Text) {
  int32_t Value = 0;
  const char* First = Text.data();
  const char* Last = Text.data() + Text.size();
  const auto [End, Error] = std::from_chars(First, Last, Value);
  // Both tests are needed: "12px" parses as 12 but stops before the end, while "3000000000" is
  // read to the end but is out of range. Each gives 0, as does an empty text.
  if (Error != std::errc() || End != Last)
    return 0;
  return Value;
}

}  // namespace

void RegisterMVItemType(int32_t StyleNo, const TMVItemClass& Class) {
  // -11 and -12 are below the record types but are built-in kinds the factory makes itself; a
  // registration there would never be used, so it is refused like the others.
  if (StyleNo >= mvsTab)
    throw EMarrowViewError(mvx::SMVItemTypeRegistered);
  for (const TMarrowViewItemTypeInfo& Entry : Registry().Entries) {
    if (Entry.StyleNo != StyleNo)
      continue;
    // Classes are compared by address, so a second TMVItemClass object with the same contents
    // counts as a different class.
    if (Entry.ItemClass == &Class)
      return;
    throw EMarrowViewError(mvx::SMVItemTypeRegistered);
  }
  // Only the address is kept, so Class must live as long as the entry does; the static ClassInfo
  // objects fit this.
  Registry().Entries.push_back({StyleNo, &Class});
}

std::unique_ptr<TCustomMVItemInfo> CreateMVItemByStyleNo(int32_t StyleNo, TCustomMVData* Document) {
  const TMVItemClass* Class = nullptr;
  if (StyleNo >= 0) {
    Class = Registry().TextClass;
  } else {
    Class = BuiltInClass(StyleNo);
    // The registry is searched only below mvsTab, the same bound that registration enforces. A
    // marker number without an installed class stays null here.
    if (Class == nullptr && StyleNo < mvsTab)
      for (const TMarrowViewItemTypeInfo& Entry : Registry().Entries)
        if (Entry.StyleNo == StyleNo) {
          Class = Entry.ItemClass;
          break;
        }
  }
  std::unique_ptr<TCustomMVItemInfo> Item = MakeOf(Class, Document);
  // Set after construction, because a constructor may store a number of its own and one class can
  // serve many numbers: text styles 0 and 3 both use TextClass.
  if (Item)
    Item->StyleNo = StyleNo;
  return Item;
}

std::unique_ptr<TCustomMVItemInfo> CloneItemInfo(const TCustomMVItemInfo& Source, TCustomMVData* Document,
                                                 bool WithCheckpoint) {
  // The class comes from the source object and not from its StyleNo, so the copy keeps its type
  // even if the registry has changed since the source was made.
  std::unique_ptr<TCustomMVItemInfo> Copy = MakeOf(&Source.ItemClass(), Document);
  if (!Copy)
    return nullptr;
  Copy->StyleNo = Source.StyleNo;
  Copy->AssignProperties(Source);
  if (WithCheckpoint && Source.Checkpoint != nullptr) {
    // The unique_ptr frees the record if copying a field raises; release() then hands it to the
    // item's raw Checkpoint pointer.
    auto CP = std::make_unique<TMVCPInfo>();
    CP->Name = Source.Checkpoint->Name;
    CP->RaiseEvent = Source.Checkpoint->RaiseEvent;
    CP->Persistent = Source.Checkpoint->Persistent;
    CP->Tag = Source.Checkpoint->Tag;  // string tags are copied with the record
    Copy->Checkpoint = CP.release();
  }
  Copy->Tag = Source.Tag;
  return Copy;
}

TMVExtraItemProperty GetIntExtraPropId(const std::string& Name) {
  // Starts at 1 so that an empty name does not match the placeholder in slot 0.
  for (size_t I = 1; I < std::size(IntPropNames); ++I)
    if (Name == IntPropNames[I])
      return TMVExtraItemProperty(I);
  return mvepUnknown;
}

TMVExtraItemStrProperty GetStrExtraPropId(const std::string& Name) {
  for (size_t I = 1; I < std::size(StrPropNames); ++I)
    if (Name == StrPropNames[I])
      return TMVExtraItemStrProperty(I);
  return mvespUnknown;
}

const char* GetIntExtraPropName(TMVExtraItemProperty Prop) {
  // The unsigned cast lets one comparison reject negative ids as well as ids past the end of the
  // table.
  if (size_t(Prop) >= std::size(IntPropNames))
    return "";
  return IntPropNames[Prop];
}

const char* GetStrExtraPropName(TMVExtraItemStrProperty Prop) {
  if (size_t(Prop) >= std::size(StrPropNames))
    return "";
  return StrPropNames[Prop];
}

void ReadMVFExtraProperty(TCustomMVItemInfo& Item, const std::string& Line) {
  const size_t Equals = Line.find('=');
  if (Equals == std::string::npos)
    return;
  // Split at the first "=", with nothing trimmed: "alt=a=b" gives the name "alt" and the value
  // "a=b".
  const std::string Name = Line.substr(0, Equals);
  const std::string Value = Line.substr(Equals + 1);  // may itself hold "="
  if (const TMVExtraItemProperty Prop = GetIntExtraPropId(Name); Prop != mvepUnknown) {
    Item.SetExtraIntProperty(Prop, DecimalOrZero(Value));
    return;
  }
  if (const TMVExtraItemStrProperty Prop = GetStrExtraPropId(Name); Prop != mvespUnknown) {
    Item.SetExtraStrProperty(Prop, Value);
    return;
  }
  // Names in neither table end up here, including those that differ only in case, such as "Width".
  Item.SetExtraCustomProperty(Name, Value);
}

namespace mvx {
void SetTextItemClass(const TMVItemClass* Class) {
  Registry().TextClass = Class != nullptr ? Class : &TMVTextItemInfo::ClassInfo;
}
void SetMarkerItemClass(const TMVItemClass* Class) { Registry().MarkerClass = Class; }
void ResetItemTypeRegistry() {
  Registry().Entries.clear();
  Registry().TextClass = &TMVTextItemInfo::ClassInfo;
  Registry().MarkerClass = nullptr;
}
int32_t ItemTypeRegistryCount() { return int32_t(Registry().Entries.size()); }
}  // namespace mvx
