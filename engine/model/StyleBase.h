// What text, paragraph and list styles share: the style base (TCustomMVInfo), the style
// collection with merging of style tables (TCustomMVInfos), and the ini helpers every style
// class writes and reads its keys with.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/model/StyleSeam.h"  // TMVBiDiMode, TMVProtectOption, IMVStyleSheet
#include "platform/Collection.h"
#include "platform/Exception.h"
#include "platform/Types.h"

class TCustomIniFile;
class TFont;
class TMVIntegerList;
class TMVStyle;

using TMVStyleTemplateId = int32_t;

// Style merge modes of TCustomMVInfos::MergeWith.
inline constexpr int32_t mvmmReuseOrAdd = 0;
inline constexpr int32_t mvmmMapToClosest = 1;
inline constexpr int32_t mvmmAddAll = 2;

// The base of every style. Published: BaseStyleNo (-1), StyleName (no declared default),
// Standard (true), StyleTemplateId (-1).
class TCustomMVInfo : public TCollectionItem {
public:
  TCustomMVInfo() = default;

  std::string ClassName() const override { return "TCustomMVInfo"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();
  std::string GetDisplayName() const override { return FStyleName; }

  // From another style: the four base properties; anything else goes to the platform.
  void Assign(const TPersistent* Source) override;

  int32_t BaseStyleNo() const { return FBaseStyleNo; }
  void SetBaseStyleNo(int32_t Value) { FBaseStyleNo = Value; }
  const std::string& StyleName() const { return FStyleName; }
  void SetStyleName(const std::string& Value) { FStyleName = Value; }
  bool Standard() const { return FStandard; }
  void SetStandard(bool Value) { FStandard = Value; }
  TMVStyleTemplateId StyleTemplateId() const { return FStyleTemplateId; }
  void SetStyleTemplateId(TMVStyleTemplateId Value) { FStyleTemplateId = Value; }

  // Exact comparison; the base answers false.
  virtual bool SameAs(const TCustomMVInfo& Value, bool IgnoreReferences, bool IgnoreIdentity) const;
  // Whether this existing style stands for the incoming Value while a table is merged;
  // Mapping holds the existing index chosen for each incoming style so far. May clear a
  // reference of Value to a style not mapped yet. The base answers false.
  virtual bool SameAsForMerge(TCustomMVInfo& Value, const TMVIntegerList& Mapping) const;
  // Higher for more alike styles; the base answers 0.
  virtual int32_t Similarity(const TCustomMVInfo& Value) const;

  // Merge hooks. Candidate passes of the closest-style mode: the number of restricted passes
  // tried before all styles, and whether Candidate is in pass Pass for this incoming style.
  virtual int32_t MergePassCount() const { return 0; }
  virtual bool InMergePass(const TCustomMVInfo& Candidate, int32_t Pass) const;
  // Raises the integer list's index error when a reference of this incoming style is not an
  // index of its table (SourceCount) or of the text map; nothing is changed.
  virtual void CheckMergeReferences(int32_t SourceCount, const TMVIntegerList* TextStyleMap) const;
  // Translates the references of a style appended by a merge through Map (and TextStyleMap).
  virtual void TranslateMergeReferences(const TMVIntegerList& Map, const TMVIntegerList* TextStyleMap);

protected:
  void SaveBaseToINI(TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern) const;
  void LoadBaseFromINI(const TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern,
                       const std::string& DefName);
  // Whether an incoming style's next-style reference Incoming, mapped through Mapping, names
  // Own. One to a style not mapped yet is dropped (set to -1) and matches, as does none.
  static bool SameNextStyleForMerge(int32_t& Incoming, int32_t Own, const TMVIntegerList& Mapping);

private:
  int32_t FBaseStyleNo = -1;
  std::string FStyleName;
  bool FStandard = true;
  TMVStyleTemplateId FStyleTemplateId = -1;
};

// The base of the three style collections. Owner is the style sheet, or none for a table
// built by a reader before it is merged.
class TCustomMVInfos : public TCollection {
public:
  TCustomMVInfos(TItemFactory ItemFactory, TPersistent* Owner);

  std::string ClassName() const override { return "TCustomMVInfos"; }

  TCustomMVInfo* Info(int32_t Index) const { return static_cast<TCustomMVInfo*>(TCollection::Items(Index)); }

  // Merges the styles of Source (a collection of the same kind) into this one; afterwards
  // Map[i] is the index here that stands for Source's style i. Every reference of the styles
  // to be appended is checked before anything is appended: a bad one raises EListError and
  // leaves this collection as it was.
  void MergeWith(TCustomMVInfos& Source, int32_t Mode, TMVIntegerList& Map, const TMVIntegerList* TextStyleMap);

  // A string list target receives the style names in index order.
  void AssignTo(TPersistent& Dest) const override;

protected:
  // List styles: whether an incoming style claims its target exclusively (numbered lists).
  virtual bool TakesTargetExclusively(const TCustomMVInfo& Incoming) const;
  // Called after a copy of Incoming was appended.
  virtual void AppendedCopyOf(TCustomMVInfo& Copy, const TCustomMVInfo& Incoming);

  // The style sheet owning this collection; EInvalidCast when the owner is not a style sheet.
  const TMVStyle& OwnerSheet() const;
  // The stand-in answered for an index the collection does not have: made by Factory, kept in
  // Slot, and a copy of the first style when there is one. The caller marks it so that what
  // uses a missing style shows. EInvalidCast when Factory makes something other than a TStyle.
  template <class TStyle>
  TStyle* MakeInvalidItem(std::unique_ptr<TStyle>& Slot, const TItemFactory& Factory) const;
};

template <class TStyle>
TStyle* TCustomMVInfos::MakeInvalidItem(std::unique_ptr<TStyle>& Slot, const TItemFactory& Factory) const {
  std::unique_ptr<TCollectionItem> Made = Factory();
  auto* Style = dynamic_cast<TStyle*>(Made.get());
  if (!Style)
    throw EInvalidCast("Invalid class typecast");
  Made.release();
  Slot.reset(Style);
  if (Count() > 0)
    Style->Assign(TCollection::Items(0));
  return Style;
}

// --- Ini helpers -------------------------------------------------------------------------------
namespace mvx {
// KeyPattern with its placeholder ("%s") replaced by Name.
std::string IniKey(std::string_view KeyPattern, std::string_view Name);
}  // namespace mvx

void WriteIniIntIfChanged(TCustomIniFile& Ini, std::string_view Section, std::string_view Key, int32_t Value,
                          int32_t Default);
void WriteIniBoolIfChanged(TCustomIniFile& Ini, std::string_view Section, std::string_view Key, bool Value,
                           bool Default);
bool ReadIniBool(const TCustomIniFile& Ini, std::string_view Section, std::string_view Key, bool Default);
// Pieces of 500 characters under Key_0, Key_1, ...; an empty value writes nothing.
void WriteIniLongString(TCustomIniFile& Ini, std::string_view Section, std::string_view Key,
                        const std::string& Value);
std::string ReadIniLongString(const TCustomIniFile& Ini, std::string_view Section, std::string_view Key);
// "name,height,styles,pitch,colour,charset"; TextToFont leaves missing trailing fields as they
// are and raises EConvertError for a height, pitch or charset that is not an integer.
std::string FontToText(const TFont& Font);
void TextToFont(const std::string& Text, TFont& Font);
