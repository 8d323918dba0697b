// Style templates: named, inheritable text and paragraph formatting (TMVStyleTemplate) in the
// style sheet's collection (TMVStyleTemplateCollection). Applying a template to a style copies
// what the template chain defines, keeps the user's own changes unless told otherwise, and
// fills the rest from the "Normal" template or from style 0.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/model/FontInfo.h"
#include "engine/model/ListStyles.h"
#include "engine/model/ParaInfo.h"
#include "platform/Collection.h"

class TMVStyle;
class TMVStyleTemplate;
class TMVStyleTemplateCollection;

namespace mvx {
inline constexpr const char* SMVNotValidHere = "This property is not valid here";
inline constexpr const char* SMVCircularReferences = "Circular references are not allowed";
}  // namespace mvx

using TMVStyleTemplateName = std::string;

// The style objects inside a template: the base properties have no meaning there, and setting
// one through these classes raises EMarrowViewError "This property is not valid here".
//
// Streaming: the four base properties are redeclared write-only, so a template never writes
// them and a stream that names one raises. Assigning a full style keeps them at their defaults.
class TMVSTFontInfo : public TCustomMVFontInfo {
public:
  TMVSTFontInfo();
  std::string ClassName() const override { return "TMVSTFontInfo"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();
  void Assign(const TPersistent* Source) override;
  TPersistent* GetOwner() const override { return FOwner; }
  void SetBaseStyleNo(int32_t);
  void SetStyleName(const std::string&);
  void SetStandard(bool);
  void SetStyleTemplateId(TMVStyleTemplateId);
  TPersistent* FOwner = nullptr;  // the template
};
class TMVSTParaInfo : public TCustomMVParaInfo {
public:
  TMVSTParaInfo();
  std::string ClassName() const override { return "TMVSTParaInfo"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();
  void Assign(const TPersistent* Source) override;
  TPersistent* GetOwner() const override { return FOwner; }
  void SetBaseStyleNo(int32_t);
  void SetStyleName(const std::string&);
  void SetStandard(bool);
  void SetStyleTemplateId(TMVStyleTemplateId);
  TPersistent* FOwner = nullptr;
};
class TMVSTListInfo : public TMVListInfo {
public:
  std::string ClassName() const override { return "TMVSTListInfo"; }
  TPersistent* GetOwner() const override { return FOwner; }
  void SetBaseStyleNo(int32_t);
  void SetStyleName(const std::string&);
  void SetStandard(bool);
  void SetStyleTemplateId(TMVStyleTemplateId);
  TPersistent* FOwner = nullptr;
};

// One template. Owns its three style objects and the list of its children (borrowed entries);
// Parent is a back link kept in step with ParentId while the template is attached.
class TMVStyleTemplate : public TCollectionItem {
public:
  TMVStyleTemplate();
  ~TMVStyleTemplate() override;

  std::string ClassName() const override { return "TMVStyleTemplate"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();
  // Text and paragraph formatting, name and valid sets; ParentId only within one collection.
  void Assign(const TPersistent* Source) override;
  std::string GetDisplayName() const override { return FName; }
  // Published in this order: TextStyle, ParaStyle, the three valid sets, Name, ParentId.
  // "IDProp": always written as GetId.
  void DefineProperties(TFiler& Filer) override;

  TMVSTFontInfo& TextStyle() { return *FTextStyle; }
  const TMVSTFontInfo& TextStyle() const { return *FTextStyle; }
  void SetTextStyle(const TCustomMVFontInfo& Value) { FTextStyle->Assign(&Value); }
  TMVSTParaInfo& ParaStyle() { return *FParaStyle; }
  const TMVSTParaInfo& ParaStyle() const { return *FParaStyle; }
  void SetParaStyle(const TCustomMVParaInfo& Value) { FParaStyle->Assign(&Value); }
  TMVSTListInfo& ListStyle() { return *FListStyle; }

  TMVFontInfoProperties ValidTextProperties() const { return FValidTextProperties; }
  void SetValidTextProperties(TMVFontInfoProperties Value) { FValidTextProperties = Value; }
  TMVParaInfoProperties1 ValidParaProperties1() const { return FValidParaProperties1; }
  void SetValidParaProperties1(TMVParaInfoProperties1 Value);
  TMVParaInfoProperties2 ValidParaProperties2() const { return FValidParaProperties2; }
  void SetValidParaProperties2(TMVParaInfoProperties2 Value);

  const TMVStyleTemplateName& Name() const { return FName; }
  // The template last named "Normal" is the collection's Normal template.
  void SetName(const TMVStyleTemplateName& Value);
  // Drawn at random, unique in the collection, on first request.
  TMVStyleTemplateId GetId();
  TMVStyleTemplateId Id() const { return FId; }
  TMVStyleTemplateId ParentId() const { return FParentId; }
  // Links to the parent with that Id while attached. A parent whose chain reaches this template
  // raises EMarrowViewError "Circular references are not allowed" and leaves no parent.
  void SetParentId(TMVStyleTemplateId Value);
  TMVStyleTemplate* Parent() const { return FParent; }
  const std::vector<TMVStyleTemplate*>* Children() const { return FChildren.get(); }

  // True when Template reaches this one through Parent links (or is it).
  bool IsAncestorOrSelf(const TMVStyleTemplate* Template) const;

  void ApplyToTextStyle(TCustomMVFontInfo& Style, const TCustomMVParaInfo* ParaStyle, bool OverrideAll);
  void ApplyToParaStyle(TCustomMVParaInfo& Style, bool OverrideAll);

private:
  friend class TMVStyleTemplateCollection;
  TMVStyleTemplateCollection* Templates() const;
  bool Attached() const;
  void AddChild(TMVStyleTemplate* Child);
  void RemoveChild(TMVStyleTemplate* Child);
  TMVFontInfoProperties CopyTextChain(TCustomMVFontInfo& Style, const TMVFontInfoProperties& Mask) const;
  TMVParaInfoProperties CopyParaChain(TCustomMVParaInfo& Style, const TMVParaInfoProperties& Mask) const;

  std::unique_ptr<TMVSTFontInfo> FTextStyle;
  std::unique_ptr<TMVSTParaInfo> FParaStyle;
  std::unique_ptr<TMVSTListInfo> FListStyle;
  TMVFontInfoProperties FValidTextProperties;
  TMVParaInfoProperties1 FValidParaProperties1;
  TMVParaInfoProperties2 FValidParaProperties2;
  TMVStyleTemplateName FName;
  TMVStyleTemplateId FId = -1;
  TMVStyleTemplateId FParentId = -1;
  TMVStyleTemplate* FParent = nullptr;
  std::unique_ptr<std::vector<TMVStyleTemplate*>> FChildren;
};

class TMVStyleTemplateCollection : public TCollection {
public:
  // Owner: the style sheet, or none.
  explicit TMVStyleTemplateCollection(TMVStyle* Owner = nullptr);
  // Frees the templates while the collection's own fields still exist (they look at them).
  ~TMVStyleTemplateCollection() override;
  std::string ClassName() const override { return "TMVStyleTemplateCollection"; }

  TMVStyleTemplate* GetItem(int32_t Index) const { return static_cast<TMVStyleTemplate*>(Items(Index)); }
  // A new template with a default name ("Style 1", ...) unless the style sheet is loading.
  TMVStyleTemplate* Add();
  int32_t FindById(TMVStyleTemplateId Id);
  void Assign(const TPersistent* Source) override;
  // Copies Source's templates; CopyIds keeps their identities, otherwise parents are linked by
  // position among the copies.
  void AssignTemplates(const TMVStyleTemplateCollection& Source, bool CopyIds);
  void ResetTextStyle(TCustomMVFontInfo& Style, const TCustomMVParaInfo* ParaStyle);
  void ResetParaStyle(TCustomMVParaInfo& Style);
  // Builds the Parent/Children links from ParentId (after loading from a stream).
  void UpdateParentReferences();

  const std::string& DefStyleName() const { return FDefStyleName; }
  void SetDefStyleName(const std::string& Value) { FDefStyleName = Value; }
  TMVStyleTemplate* NormalTemplate() const { return FNormalTemplate; }
  TMVStyle* Style() const { return FStyle; }

  int32_t NameCounter = 0;

private:
  friend class TMVStyleTemplate;
  bool Loading() const;
  std::string FDefStyleName = "Style %d";
  TMVStyleTemplate* FNormalTemplate = nullptr;
  TMVStyle* FStyle = nullptr;
};
