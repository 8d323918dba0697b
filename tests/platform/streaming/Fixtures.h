// Classes of the streaming tests: the same shapes as the Pascal oracle program declares
// (oracle/FixtureOracle.pas), so that both write the same bytes for the same values.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Collection.h"
#include "platform/Color.h"
#include "platform/Component.h"
#include "platform/Stream.h"
#include "tests/support/TestSupport.h"

namespace fixtures {

enum TFixtureKind : uint8_t { fkNone, fkFirst, fkSecond };
// Bits of TFixtureItem::Flags.
enum TFixtureFlag : uint8_t { ffBold, ffItalic, ffUnderline, ffStrike };

class TFixtureBorder : public TPersistent {
public:
  std::string ClassName() const override { return "TFixtureBorder"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();

  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t Value) { FWidth = Value; }
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }

private:
  int32_t FWidth = 1;
  TColor FColor = clNone;
};

class TFixtureChild : public TCollectionItem {
public:
  std::string ClassName() const override { return "TFixtureChild"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();

  int32_t Value() const { return FValue; }
  void SetValue(int32_t V) { FValue = V; }

private:
  int32_t FValue = 0;
};

class TFixtureItem : public TCollectionItem {
public:
  TFixtureItem() : FChildren(TCollection::ItemsOf<TFixtureChild>(), this) {}
  std::string ClassName() const override { return "TFixtureItem"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();

  int32_t Size() const { return FSize; }
  void SetSize(int32_t Value) { FSize = Value; }
  int8_t Small() const { return FSmall; }
  void SetSmall(int8_t Value) { FSmall = Value; }
  TFixtureKind Kind() const { return FKind; }
  void SetKind(TFixtureKind Value) { FKind = Value; }
  uint8_t Flags() const { return FFlags; }
  void SetFlags(uint8_t Value) { FFlags = Value; }
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value) { FCaption = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  uint8_t Charset() const { return FCharset; }
  void SetCharset(uint8_t Value) { FCharset = Value; }
  int16_t Cursor() const { return FCursor; }
  void SetCursor(int16_t Value) { FCursor = Value; }
  TFixtureBorder* Border() { return &FBorder; }
  const TFixtureBorder* Border() const { return &FBorder; }
  TCollection& Children() { return FChildren; }
  const TCollection& Children() const { return FChildren; }

private:
  int32_t FSize = 10;
  int8_t FSmall = 0;
  TFixtureKind FKind = fkNone;
  uint8_t FFlags = 0;
  TColor FColor = clWindow;
  std::string FCaption;
  bool FVisible = true;
  uint8_t FCharset = 1;
  int16_t FCursor = 101;
  TFixtureBorder FBorder;
  TCollection FChildren;
};

class TFixtureCell : public TComponent {
public:
  std::string ClassName() const override { return "TFixtureCell"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();

  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t Value) { FWidth = Value; }
  int LoadedCount = 0;
  void Loaded() override {
    TComponent::Loaded();
    ++LoadedCount;
  }

private:
  int32_t FWidth = 0;
};

// A component with published properties and three defined ones: binary "Data", "Rows" (a list
// of integers and booleans) and, when WithCells, "Cells" (counts, spans and a nested component).
class TFixtureControl : public TComponent {
public:
  std::string ClassName() const override { return "TFixtureControl"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();
  void DefineProperties(TFiler& Filer) override;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value) { FCaption = Value; }
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  const WideString& Hint() const { return FHint; }
  void SetHint(const WideString& Value) { FHint = Value; }

  std::string Data;
  // One entry per row value: (is a boolean, value).
  std::vector<std::pair<bool, int64_t>> Rows = {
      {false, 2}, {true, 1}, {false, 100000}, {true, 0}, {false, -300}};
  bool WithCells = false;
  int32_t CellCount = 1, CellColSpan = 1, CellRowSpan = 2;
  TFixtureCell Cell;

private:
  std::string FCaption;
  TColor FColor = clNone;
  WideString FHint;
};

class TStreamHolder : public TComponent {
public:
  TStreamHolder() : FItems(TCollection::ItemsOf<TFixtureItem>(), this) {}
  std::string ClassName() const override { return "TStreamHolder"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();

  TCollection& Items() { return FItems; }
  const TCollection& Items() const { return FItems; }

private:
  TCollection FItems;
};

// Registers the component classes above for creation by name.
void RegisterFixtureClasses();

// The objects the oracle program fills, built the same way.
std::unique_ptr<TCollection> MakeFixtureCollection();
std::unique_ptr<TFixtureControl> MakeFixtureControl(bool WithCells);
std::unique_ptr<TStreamHolder> MakeFixtureHolder();

// Bytes helpers.
std::string WriteToBytes(TComponent& Component);
std::string CollectionToBytes(const TCollection& Collection);

// Compiles the Pascal oracle (oracle/FixtureOracle.pas) with Free Pascal into Dir; the program
// is then Dir.File("FixtureOracle").
mvx::test::ToolResult BuildFixtureOracle(const mvx::test::TempDir& Dir);

}  // namespace fixtures
