// List styles of the style sheet: the marker font, one level of a list (TMVListLevel), the
// levels of one list style (TMVListLevelCollection), the list style (TMVListInfo) and the
// sheet's collection of them (TMVListInfos). Comparison, similarity, find-or-add, component
// streaming with the coded properties, ini files and the HTML list tags a level writes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/model/StyleBase.h"
#include "platform/Set.h"
#include "platform/Stream.h"
#include "platform/Types.h"
#include "platform/graphics/Font.h"

class TCustomImageList;
class TCustomIniFile;
class TCustomMVData;
class TFiler;
class TPicture;

enum TMVListType {
  mvlstBullet,
  mvlstPicture,
  mvlstImageList,
  mvlstDecimal,
  mvlstLowerAlpha,
  mvlstUpperAlpha,
  mvlstLowerRoman,
  mvlstUpperRoman,
  mvlstImageListCounter,
  mvlstUnicodeBullet
};
enum TMVMarkerAlignment { mvmaLeft, mvmaRight, mvmaCenter };
enum TMVListLevelOption { mvloContinuous, mvloLevelReset, mvloLegalStyleNumbering };
using TMVListLevelOptions = TSet<TMVListLevelOption>;
using TMVMarkerFormatString = AnsiString;
using TMVMarkerFormatStringW = WideString;

// The font of a text marker: Arial 8 unless changed.
class TMVMarkerFont : public TFont {
public:
  TMVMarkerFont();
  TMVMarkerFont(const TMVMarkerFont& Other) : TFont(Other) {}

  std::string ClassName() const override { return "TMVMarkerFont"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();

  // Size 8, clWindowText, character set 1, no style, name "Arial" in any letter case.
  bool IsDefault() const;
  // Height, style, colour and character set equal; names equal ignoring case.
  bool SameAs(const TMVMarkerFont& Other) const;
};

// One level of a list style. Owns its picture and font, both made on first read; borrows its
// image list (the style sheet clears the reference when the image list goes away).
class TMVListLevel : public TCollectionItem {
public:
  TMVListLevel();
  ~TMVListLevel() override;

  std::string ClassName() const override { return "TMVListLevel"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();
  // From another level: every property (picture and font by their assignment rules); other
  // sources go to the platform, which raises its cannot-assign error.
  void Assign(const TPersistent* Source) override;
  // "<list type name> <LeftIndent>/<MarkerIndent>/<FirstIndent>".
  std::string GetDisplayName() const override;
  // "ILTag", "FormatStringWCode" and "FormatStringCode".
  void DefineProperties(TFiler& Filer) override;

  TMVListType ListType() const { return FListType; }
  void SetListType(TMVListType Value) { FListType = Value; }
  int32_t StartFrom() const { return FStartFrom; }
  void SetStartFrom(int32_t Value) { FStartFrom = Value; }
  TCustomImageList* ImageList() const { return FImageList; }
  void SetImageList(TCustomImageList* Value) { FImageList = Value; }
  int32_t ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int32_t Value) { FImageIndex = Value; }
  const TMVMarkerFormatString& FormatString() const { return FFormatString; }
  void SetFormatString(const TMVMarkerFormatString& Value) { FFormatString = Value; }
  const TMVMarkerFormatStringW& FormatStringW() const { return FFormatStringW; }
  void SetFormatStringW(const TMVMarkerFormatStringW& Value) { FFormatStringW = Value; }
  int32_t LeftIndent() const { return FLeftIndent; }
  void SetLeftIndent(int32_t Value) { FLeftIndent = Value; }
  int32_t FirstIndent() const { return FFirstIndent; }
  void SetFirstIndent(int32_t Value) { FFirstIndent = Value; }
  int32_t MarkerIndent() const { return FMarkerIndent; }
  void SetMarkerIndent(int32_t Value) { FMarkerIndent = Value; }
  TMVMarkerAlignment MarkerAlignment() const { return FMarkerAlignment; }
  void SetMarkerAlignment(TMVMarkerAlignment Value) { FMarkerAlignment = Value; }
  TMVListLevelOptions Options() const { return FOptions; }
  void SetOptions(TMVListLevelOptions Value) { FOptions = Value; }

  // Made empty on first read.
  TPicture& Picture();
  // A picture with a graphic is copied (its graphic made transparent); none, or a picture
  // without a graphic, frees the level's picture.
  void SetPicture(const TPicture* Value);
  // Made with the marker defaults on first read.
  TMVMarkerFont& Font();
  void SetFont(const TFont* Value);
  // Without making anything.
  TPicture* PictureOrNull() const { return FPicture.get(); }
  TMVMarkerFont* FontOrNull() const { return FFont.get(); }

  bool UsesFont() const;
  bool HasNumbering() const;
  bool HasTextCounter() const;
  bool HasPicture() const;

  bool SameAs(const TMVListLevel& Other) const;
  int32_t Similarity(const TMVListLevel& Other) const;

  // HTML list tags (the lines end in CR LF).
  std::string GetHTMLIndentCSS() const;
  std::string GetHTMLTypeAttr() const;
  void WriteHTMLOpenTag(TStream& Stream, bool UseCSS) const;
  void WriteHTMLCloseTag(TStream& Stream) const;

  void SaveToINI(TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern) const;
  void LoadFromINI(const TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern);

private:
  TCustomMVData* LoadingMVData() const;

  TMVListType FListType = mvlstBullet;
  int32_t FStartFrom = 1;
  TCustomImageList* FImageList = nullptr;  // borrowed
  int32_t FImageIndex = 0;
  TMVMarkerFormatString FFormatString = "\xB7";
  TMVMarkerFormatStringW FFormatStringW;
  int32_t FLeftIndent = 0;
  int32_t FFirstIndent = 10;
  int32_t FMarkerIndent = 0;
  TMVMarkerAlignment FMarkerAlignment = mvmaLeft;
  std::unique_ptr<TPicture> FPicture;
  std::unique_ptr<TMVMarkerFont> FFont;
  TMVListLevelOptions FOptions{mvloContinuous, mvloLevelReset};
};

// The levels of one list style, index 0 the outermost; owner the TMVListInfo holding it.
class TMVListLevelCollection : public TCollection {
public:
  explicit TMVListLevelCollection(TPersistent* Owner = nullptr);
  std::string ClassName() const override { return "TMVListLevelCollection"; }

  TMVListLevel* GetItem(int32_t Index) const { return static_cast<TMVListLevel*>(Items(Index)); }
  TMVListLevel* Add() { return static_cast<TMVListLevel*>(TCollection::Add()); }
  // The same number of levels, equal pairwise.
  bool SameAs(const TMVListLevelCollection& Other) const;
};

class TMVListInfos;

// One list style. ListId is its identity across documents, drawn at random on first request.
class TMVListInfo : public TCustomMVInfo {
public:
  TMVListInfo();

  std::string ClassName() const override { return "TMVListInfo"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();
  // Levels and OneLevelPreview; ListId only while the collection's AllowAssignListId is set;
  // then the base properties.
  void Assign(const TPersistent* Source) override;
  // "LstID".
  void DefineProperties(TFiler& Filer) override;

  TMVListLevelCollection& Levels() { return *FLevels; }
  const TMVListLevelCollection& Levels() const { return *FLevels; }
  void SetLevels(const TMVListLevelCollection& Value) { FLevels->Assign(&Value); }
  bool OneLevelPreview() const { return FOneLevelPreview; }
  void SetOneLevelPreview(bool Value) { FOneLevelPreview = Value; }
  // 0 while not assigned.
  int32_t ListId() const { return FListId; }
  void SetListId(int32_t Value) { FListId = Value; }
  // Assigns a random identity in 1 .. 2,147,483,646 first when there is none.
  int32_t GetListId() const;

  bool HasNumbering() const;
  bool AllNumbered() const;
  bool HasTextCounters() const;

  bool SameAs(const TCustomMVInfo& Value, bool IgnoreReferences, bool IgnoreIdentity) const override;
  // SameAs with the identities compared: lists from another document stay separate.
  bool SameAsForMerge(TCustomMVInfo& Value, const TMVIntegerList& Mapping) const override;
  int32_t Similarity(const TCustomMVInfo& Value) const override;

  void SaveToINI(TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern) const;
  void LoadFromINI(const TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern);

private:
  TMVListInfos* Infos() const;
  std::unique_ptr<TMVListLevelCollection> FLevels;
  bool FOneLevelPreview = false;
  mutable int32_t FListId = 0;
};

// The style sheet's list styles.
class TMVListInfos : public TCustomMVInfos {
public:
  explicit TMVListInfos(TPersistent* Owner = nullptr,
                        TCollection::TItemFactory Factory = TCollection::ItemsOf<TMVListInfo>());
  std::string ClassName() const override { return "TMVListInfos"; }

  TMVListInfo* GetItem(int32_t Index) const { return static_cast<TMVListInfo*>(Items(Index)); }
  void SetItem(int32_t Index, const TMVListInfo& Value) { GetItem(Index)->Assign(&Value); }
  TMVListInfo* Add() { return static_cast<TMVListInfo*>(TCollection::Add()); }

  // The first style equal to Style ignoring identities; else -1, or (AddIfNotFound) the index
  // of a new copy with Standard cleared.
  int32_t FindOrAddStyle(const TMVListInfo& Style, bool AddIfNotFound);
  // The first style with equal levels (names, identities and previews not looked at); else
  // -1, or a new non-standard style named StyleName with OneLevelPreview and those levels.
  int32_t FindOrAddByLevels(const TMVListLevelCollection& Levels, const std::string& StyleName,
                            bool AddIfNotFound);
  // Clears every level's reference to ImageList.
  void RemoveImageList(const TCustomImageList* ImageList);

  // The document whose native file is being read while this table is streamed from it.
  TCustomMVData* LoadingMVData = nullptr;
  // Set only while a stored table replaces this one: Assign then copies ListId too.
  bool AllowAssignListId = false;
  // "ILTag": the tag an image list is written as, and the image list a tag read back stands
  // for (asked only while LoadingMVData is set; the document's root viewer answers).
  std::function<int32_t(const TCustomImageList&)> OnGetImageListTag;
  std::function<TCustomImageList*(TCustomMVData&, int32_t Tag)> OnImageListNeeded;

protected:
  // Merging: two numbered incoming lists never share one existing list style, and an appended
  // copy keeps the identity of the list it came from.
  bool TakesTargetExclusively(const TCustomMVInfo& Incoming) const override;
  void AppendedCopyOf(TCustomMVInfo& Copy, const TCustomMVInfo& Incoming) override;
};

namespace mvx {
// The list-type names of GetDisplayName ("bullet", "pic", ..., "unicode bullet").
std::string ListTypeName(TMVListType Type);
// Two upper-case hexadecimal digits per byte, and back (stopping at the first bad pair).
std::string BytesToHex(std::string_view Bytes);
std::string HexToBytes(std::string_view Hex);
}  // namespace mvx
