// The item-type registry and factory: binds style numbers below the built-in kinds to item
// classes, makes items by style number, copies items, and reads extra-property lines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/model/ItemInfo.h"

class TCustomMVData;

// One registry entry.
struct TMarrowViewItemTypeInfo {
  int32_t StyleNo = 0;
  const TMVItemClass* ItemClass = nullptr;
};

// Binds StyleNo to Class. Style numbers -12 and above name built-in kinds, record types or text
// styles and cannot be bound; neither can a number already bound to another class. Both raise
// EMarrowViewError "Can't register Marrowlet item type - this StyleNo is already registered"
// and leave the registry unchanged. Binding the same class again does nothing.
void RegisterMVItemType(int32_t StyleNo, const TMVItemClass& Class);
// An empty item of the kind StyleNo names, its StyleNo set to StyleNo; null for a negative
// number that is neither built in nor registered. Never raises.
std::unique_ptr<TCustomMVItemInfo> CreateMVItemByStyleNo(int32_t StyleNo, TCustomMVData* Document);
// A new item of Source's class equal to Source; with WithCheckpoint, a copy of Source's
// checkpoint record travels with it (the document takes it over when the item is added).
std::unique_ptr<TCustomMVItemInfo> CloneItemInfo(const TCustomMVItemInfo& Source, TCustomMVData* Document,
                                                 bool WithCheckpoint);
// The id of an extra-property name (exact, lower case); 0 when the name is not in the table.
TMVExtraItemProperty GetIntExtraPropId(const std::string& Name);
TMVExtraItemStrProperty GetStrExtraPropId(const std::string& Name);
const char* GetIntExtraPropName(TMVExtraItemProperty Prop);
const char* GetStrExtraPropName(TMVExtraItemStrProperty Prop);
// One "name=value" line: an integer property (a non-number reads as 0), a string property, or
// the item's custom property; a line without "=" is ignored.
void ReadMVFExtraProperty(TCustomMVItemInfo& Item, const std::string& Line);

namespace mvx {
// The class made for text style numbers (TMVTextItemInfo unless replaced at start-up) and for
// list markers (none until the list-marker unit installs its class).
void SetTextItemClass(const TMVItemClass* Class);
void SetMarkerItemClass(const TMVItemClass* Class);
// Forgets every registered entry and restores the two classes above (for tests).
void ResetItemTypeRegistry();
int32_t ItemTypeRegistryCount();
}  // namespace mvx
