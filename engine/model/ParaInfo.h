// Paragraph styles: indents, spacing, alignment, line spacing, options, direction, border,
// background and tabs (TCustomMVParaInfo), the style sheet's paragraph style class (TParaInfo)
// and its collection (TParaInfos) with the finders and the fallback style.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/model/Backgrounds.h"
#include "engine/model/Borders.h"
#include "engine/model/StyleBase.h"
#include "engine/model/Tabs.h"
#include "platform/Set.h"

// Only references to the stream appear in this header, so a forward declaration is enough; code
// that calls into the stream has to include its full definition.
class TStream;

enum TMVAlignment { mvaLeft, mvaRight, mvaCenter, mvaJustify };
// Decides how the LineSpacing number is read. Type and number have separate setters and neither
// adjusts the other, so code that switches the type should also set a number that fits: the
// default 100 would otherwise stay behind under the new meaning.
enum TMVLineSpacingType { mvlsPercent, mvlsSpaceBetween };
enum TMVParaOption {
  mvpaoNoWrap, mvpaoReadOnly, mvpaoStyleProtect, mvpaoDoNotWantReturns, mvpaoKeepLinesTogether,
  mvpaoKeepWithNext, mvpaoWidowOrphanControl
};
using TMVParaOptions = TSet<TMVParaOption>;
// Every member, bits 0 to 35.
TMVParaInfoProperties AllParaInfoProperties();

// Published after the base four: FirstIndent, LeftIndent, RightIndent, SpaceBefore, SpaceAfter
// (0), Alignment (mvaLeft), Border, Background, LineSpacing (100), LineSpacingType
// (mvlsPercent), Options, BiDiMode, Tabs. Lengths are screen pixels.
class TCustomMVParaInfo : public TCustomMVInfo {
public:
  TCustomMVParaInfo();

  std::string ClassName() const override { return "TCustomMVParaInfo"; }
  // StaticType() is not virtual and is looked up in the class where this line stands. A subclass
  // therefore has to repeat this override together with its own StaticType(), as TParaInfo does,
  // or its objects report the type of the base.
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();

  void Assign(const TPersistent* Source) override;
  void AssignSelected(const TCustomMVParaInfo& Source, const TMVParaInfoProperties& Props);
  bool HasExtraLineSpacing() const;

  bool SameAs(const TCustomMVInfo& Value, bool IgnoreReferences, bool IgnoreIdentity) const override;
  int32_t Similarity(const TCustomMVInfo& Value) const override;
  // Virtual together with LoadFromINI, so a call through a TCustomMVParaInfo reference reaches the
  // version in TParaInfo. Keep the two signatures in step with the overrides there.
  virtual void SaveToINI(TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern) const;
  virtual void LoadFromINI(const TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern);
  virtual bool SameAsExcept(const TCustomMVInfo& Value, const TMVParaInfoProperties& IgnoreList) const;

  // The CSS declarations (StyleOutput.cpp).
  void SaveCSSToStream(TStream& Stream, const TCustomMVParaInfo* BaseStyle, bool Multiline, bool OmitLeftAlignment,
                       bool NoIndents) const;

  int32_t FirstIndent() const { return FFirstIndent; }
  // The plain setters here store the value as it comes, with no range check and no notification. A
  // negative number is kept, so code that reads it must cope with one.
  void SetFirstIndent(int32_t Value) { FFirstIndent = Value; }
  int32_t LeftIndent() const { return FLeftIndent; }
  void SetLeftIndent(int32_t Value) { FLeftIndent = Value; }
  int32_t RightIndent() const { return FRightIndent; }
  void SetRightIndent(int32_t Value) { FRightIndent = Value; }
  int32_t SpaceBefore() const { return FSpaceBefore; }
  void SetSpaceBefore(int32_t Value) { FSpaceBefore = Value; }
  int32_t SpaceAfter() const { return FSpaceAfter; }
  void SetSpaceAfter(int32_t Value) { FSpaceAfter = Value; }
  TMVAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TMVAlignment Value) { FAlignment = Value; }
  // Hands out the live border, not a copy: changes made through this reference alter the style at
  // once. Background() and Tabs() work the same way.
  TMVBorder& Border() { return FBorder; }
  const TMVBorder& Border() const { return FBorder; }
  // Copies the contents into the existing border, so a reference obtained earlier from Border()
  // stays valid and shows the new values.
  void SetBorder(const TMVBorder& Value) { FBorder.Assign(&Value); }
  TMVBackgroundRect& Background() { return FBackground; }
  const TMVBackgroundRect& Background() const { return FBackground; }
  void SetBackground(const TMVBackgroundRect& Value) { FBackground.Assign(&Value); }
  int32_t LineSpacing() const { return FLineSpacing; }
  void SetLineSpacing(int32_t Value) { FLineSpacing = Value; }
  TMVLineSpacingType LineSpacingType() const { return FLineSpacingType; }
  void SetLineSpacingType(TMVLineSpacingType Value) { FLineSpacingType = Value; }
  // Returned by value. To change one option, read the set, alter the copy and pass it to
  // SetOptions; altering the returned set alone leaves the style as it was.
  TMVParaOptions Options() const { return FOptions; }
  void SetOptions(TMVParaOptions Value) { FOptions = Value; }
  TMVBiDiMode BiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TMVBiDiMode Value) { FBiDiMode = Value; }
  TMVTabInfos& Tabs() { return FTabs; }
  const TMVTabInfos& Tabs() const { return FTabs; }
  void SetTabs(const TMVTabInfos& Value) { FTabs.Assign(&Value); }

private:
  int32_t FFirstIndent = 0;
  int32_t FLeftIndent = 0;
  int32_t FRightIndent = 0;
  int32_t FSpaceBefore = 0;
  int32_t FSpaceAfter = 0;
  TMVAlignment FAlignment = mvaLeft;
  TMVBorder FBorder;
  TMVBackgroundRect FBackground;
  // Goes with the default mvlsPercent below, so a new style starts at 100 percent.
  int32_t FLineSpacing = 100;
  TMVLineSpacingType FLineSpacingType = mvlsPercent;
  TMVParaOptions FOptions;
  TMVBiDiMode FBiDiMode = mvbdUnspecified;
  // Receives a pointer to the style that holds it. As the last member it is built after the other
  // fields and destroyed before them.
  TMVTabInfos FTabs{this};
};

// Members 0 to 26 and 27 to 34 of the property set, stored as two properties.
using TMVParaInfoProperties1 = TMVParaInfoProperties;
using TMVParaInfoProperties2 = TMVParaInfoProperties;

// The style sheet's paragraph style. Adds NextParaNo (-1), DefStyleNo (-1),
// ModifiedProperties1 and ModifiedProperties2.
class TParaInfo : public TCustomMVParaInfo {
public:
  // The member initializers do the work: both style numbers start at -1 and both property sets
  // start empty.
  TParaInfo() = default;
  std::string ClassName() const override { return "TParaInfo"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();

  // The base version cannot reach the four private fields declared in this class, which is why
  // copying and comparing are overridden here. A field added below needs a place in these methods
  // too.
  void Assign(const TPersistent* Source) override;
  bool SameAs(const TCustomMVInfo& Value, bool IgnoreReferences, bool IgnoreIdentity) const override;
  // Unlike in SameAs, Value is not const here, so the caller must not count on it staying
  // unchanged.
  bool SameAsForMerge(TCustomMVInfo& Value, const TMVIntegerList& Mapping) const override;
  bool SameAsExcept(const TCustomMVInfo& Value, const TMVParaInfoProperties& IgnoreList) const override;
  void SaveToINI(TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern) const override;
  void LoadFromINI(const TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern) override;
  // Const, so checking leaves the style as it is, while TranslateMergeReferences may rewrite it.
  // TextStyleMap is a pointer in both and can be absent; Map is a reference and must exist.
  void CheckMergeReferences(int32_t SourceCount, const TMVIntegerList* TextStyleMap) const override;
  void TranslateMergeReferences(const TMVIntegerList& Map, const TMVIntegerList* TextStyleMap) override;

  int32_t NextParaNo() const { return FNextParaNo; }
  void SetNextParaNo(int32_t Value) { FNextParaNo = Value; }
  int32_t DefStyleNo() const { return FDefStyleNo; }
  void SetDefStyleNo(int32_t Value) { FDefStyleNo = Value; }
  TMVParaInfoProperties ModifiedProperties1() const { return FModifiedProperties1; }
  // Each of the two sets has its own range of members. Member 30, for example, belongs in
  // ModifiedProperties2, and member 35, the last one in AllParaInfoProperties(), falls in neither
  // range.
  void SetModifiedProperties1(TMVParaInfoProperties Value);
  TMVParaInfoProperties ModifiedProperties2() const { return FModifiedProperties2; }
  void SetModifiedProperties2(TMVParaInfoProperties Value);

private:
  // -1 is no valid position in a collection and so stands for no style; test for it before using
  // the number as an index.
  int32_t FNextParaNo = -1;
  int32_t FDefStyleNo = -1;
  TMVParaInfoProperties FModifiedProperties1;  // members 0 to 26 only
  TMVParaInfoProperties FModifiedProperties2;  // members 27 to 34 only
};

class TParaInfos : public TCustomMVInfos {
public:
  // ItemFactory must create TParaInfo objects, because Add() casts its result without a check.
  // Owner matters as well: GetInvalidItem depends on its being a style sheet.
  TParaInfos(TItemFactory ItemFactory, TPersistent* Owner);
  ~TParaInfos() override;
  std::string ClassName() const override { return "TParaInfos"; }

  TParaInfo* Add() { return static_cast<TParaInfo*>(TCollection::Add()); }
  // The style at Index, or the fallback style (a red frame) out of range.
  TParaInfo* Items(int32_t Index) const;
  // Goes to TCollection::Items and not to the Items of this class, so a wrong index cannot
  // overwrite the shared fallback style. The item keeps its address; only its contents change.
  void SetItems(int32_t Index, const TParaInfo& Value) { TCollection::Items(Index)->Assign(&Value); }
  // Shares the fallback of Items(), so a result that is not null does not prove that Index is in
  // range.
  TParaInfo* operator[](int32_t Index) const { return Items(Index); }
  // Raises EInvalidCast when the owner is no style sheet.
  TParaInfo* GetInvalidItem() const;

  // Both finders are const and give back just a number, so creating a style that is lacking is
  // left to the caller.
  int32_t FindStyleWithAlignment(int32_t BaseStyle, TMVAlignment Alignment) const;
  int32_t FindStyleLike(int32_t BaseStyle, const TParaInfo& Style, const TMVParaInfoProperties& Mask) const;

private:
  // Mutable so that the const GetInvalidItem can fill it. The collection owns the object: callers
  // must not delete the pointer or keep it longer than the collection.
  mutable std::unique_ptr<TParaInfo> FInvalidItem;
};
