// Tab stops of a paragraph style: one stop (TMVTabInfo) and the list of stops, always sorted
// by ascending position (TMVTabInfos).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Collection.h"

class TCustomIniFile;
class TMVIntegerList;
class TMVTabInfos;

enum TMVTabAlign { mvtaLeft, mvtaRight, mvtaCenter };

// Published: Align (mvtaLeft), Position (always stored), Leader (stored when not empty).
class TMVTabInfo : public TCollectionItem {
public:
  std::string ClassName() const override { return "TMVTabInfo"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();
  // "right at 120 (......)" for a right tab at 120 whose leader is a dot.
  std::string GetDisplayName() const override;
  void Assign(const TPersistent* Source) override;

  TMVTabAlign Align() const { return FAlign; }
  void SetAlign(TMVTabAlign Value) { FAlign = Value; }
  int32_t Position() const { return FPosition; }
  // Re-sorts the collection the tab is in.
  void SetPosition(int32_t Value);
  const std::string& Leader() const { return FLeader; }
  void SetLeader(const std::string& Value) { FLeader = Value; }

  bool IsEqual(const TMVTabInfo& Value) const;
  int32_t Similarity(const TMVTabInfo& Value) const;
  void SaveToINI(TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern) const;
  void LoadFromINI(const TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern);

private:
  TMVTabAlign FAlign = mvtaLeft;
  int32_t FPosition = 0;
  std::string FLeader;
};

class TMVTabInfos : public TCollection {
public:
  explicit TMVTabInfos(TPersistent* Owner = nullptr);
  std::string ClassName() const override { return "TMVTabInfos"; }

  TMVTabInfo* Add() { return static_cast<TMVTabInfo*>(TCollection::Add()); }
  // Raises EListError for an index out of range (there is no fallback tab).
  TMVTabInfo* Items(int32_t Index) const { return static_cast<TMVTabInfo*>(TCollection::Items(Index)); }
  void SortTabs();
  bool IsEqual(const TMVTabInfos& Other) const;
  // The index of the tab at exactly Position, or -1.
  int32_t Find(int32_t Position) const;
  // Keeps only the tabs that Other has at the same position with the same values.
  void Intersect(const TMVTabInfos& Other);
  // Every tab of Other replaces (or adds) the tab at its position.
  void AddFrom(const TMVTabInfos& Other);
  void DeletePositions(const TMVIntegerList& Positions);
  int32_t Similarity(const TMVTabInfos& Other) const;
  void SaveToINI(TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern) const;
  void LoadFromINI(const TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern);
};
