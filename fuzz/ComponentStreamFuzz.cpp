// Feeds arbitrary bytes to the component stream reader (as a component and as a collection)
// and to both object text converters. Every malformed input must end in one of our exceptions;
// a crash, a sanitizer report or any other exception is a finding. A component that reads must
// write and read back again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ClassRegistry.h"
#include "platform/Collection.h"
#include "platform/Color.h"
#include "platform/Component.h"
#include "platform/ComponentStream.h"
#include "platform/Exception.h"
#include "platform/ObjectText.h"
#include "platform/PropertyRegistry.h"

namespace {

// A nested object that the item below holds by value. Its class name, "TFixtureBorder", must stay
// the same in ClassName and in StaticType, since the type is defined under that string.
class TFuzzBorder : public TPersistent {
public:
  std::string ClassName() const override { return "TFixtureBorder"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType() {
    return mvx::DefineType<TFuzzBorder, TPersistent>("TFixtureBorder", [](auto& B) {
      // The last argument repeats the member's initial value, here 1 for FWidth. Keep the two in
      // step in all three classes, so that a fresh object agrees with what its type declares.
      B.Integer("Width", &TFuzzBorder::Width, &TFuzzBorder::SetWidth, 1);
      B.Color("Color", &TFuzzBorder::Color, &TFuzzBorder::SetColor, clNone);
    });
  }
  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t V) { FWidth = V; }
  TColor Color() const { return FColor; }
  void SetColor(TColor V) { FColor = V; }

private:
  int32_t FWidth = 1;
  TColor FColor = clNone;
};

class TFuzzItem : public TCollectionItem {
public:
  // The collection's items are TFuzzItem again, so the input decides how deep Children nests.
  TFuzzItem() : FChildren(TCollection::ItemsOf<TFuzzItem>(), this) {}
  std::string ClassName() const override { return "TFixtureItem"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType() {
    return mvx::DefineType<TFuzzItem, TCollectionItem>("TFixtureItem", [](auto& B) {
      B.Integer("Size", &TFuzzItem::Size, &TFuzzItem::SetSize, 10);
      // Small is an int8_t where Size is an int32_t, so the same kind of property runs against two
      // widths.
      B.Integer("Small", &TFuzzItem::Small, &TFuzzItem::SetSmall, 0);
      // The setters of Kind and Flags store any uint8_t without a range check, so a value outside
      // the three or four names listed here is not stopped by this class.
      B.Enumeration("Kind", {"fkNone", "fkFirst", "fkSecond"}, &TFuzzItem::Kind,
                    &TFuzzItem::SetKind, 0);
      B.Set("Flags", {"ffBold", "ffItalic", "ffUnderline", "ffStrike"}, &TFuzzItem::Flags,
            &TFuzzItem::SetFlags, 0);
      B.Color("Color", &TFuzzItem::Color, &TFuzzItem::SetColor, clWindow);
      B.String("Caption", &TFuzzItem::Caption, &TFuzzItem::SetCaption);
      B.Boolean("Visible", &TFuzzItem::Visible, &TFuzzItem::SetVisible, true);
      B.Charset("Charset", &TFuzzItem::Charset, &TFuzzItem::SetCharset, 1);
      B.Cursor("Cursor", &TFuzzItem::Cursor, &TFuzzItem::SetCursor, 101);
      // No setter is given: the getter hands out the embedded border itself, which stays owned by
      // the item and is filled in place. The const_cast is needed because the getter receives a
      // const item. Children and Items work the same way.
      B.Object("Border", [](const TFuzzItem& I) { return const_cast<TFuzzBorder*>(&I.FBorder); });
      B.Collection("Children",
                   [](const TFuzzItem& I) { return const_cast<TCollection*>(&I.FChildren); });
    });
  }
  int32_t Size() const { return FSize; }
  void SetSize(int32_t V) { FSize = V; }
  int8_t Small() const { return FSmall; }
  void SetSmall(int8_t V) { FSmall = V; }
  uint8_t Kind() const { return FKind; }
  void SetKind(uint8_t V) { FKind = V; }
  uint8_t Flags() const { return FFlags; }
  void SetFlags(uint8_t V) { FFlags = V; }
  TColor Color() const { return FColor; }
  void SetColor(TColor V) { FColor = V; }
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& V) { FCaption = V; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool V) { FVisible = V; }
  uint8_t Charset() const { return FCharset; }
  void SetCharset(uint8_t V) { FCharset = V; }
  int16_t Cursor() const { return FCursor; }
  void SetCursor(int16_t V) { FCursor = V; }

private:
  int32_t FSize = 10;
  int8_t FSmall = 0;
  uint8_t FKind = 0, FFlags = 0;
  TColor FColor = clWindow;
  std::string FCaption;
  bool FVisible = true;
  uint8_t FCharset = 1;
  int16_t FCursor = 101;
  TFuzzBorder FBorder;
  TCollection FChildren;
};

// Registered under the names of the test fixtures, so that the golden fixtures are good seeds.
class TFuzzControl : public TComponent {
public:
  TFuzzControl() : FItems(TCollection::ItemsOf<TFuzzItem>(), this) {}
  std::string ClassName() const override { return FClassName; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType() {
    return mvx::DefineType<TFuzzControl, TComponent>("TFixtureControl", [](auto& B) {
      B.String("Caption", &TFuzzControl::Caption, &TFuzzControl::SetCaption);
      B.Color("Color", &TFuzzControl::Color, &TFuzzControl::SetColor, clNone);
      B.WideStr("Hint", &TFuzzControl::Hint, &TFuzzControl::SetHint);
      B.Collection("Items",
                   [](const TFuzzControl& C) { return const_cast<TCollection*>(&C.FItems); });
      B.Integer("Width", &TFuzzControl::Width, &TFuzzControl::SetWidth, 0);
    });
  }
  // Adds four properties beside the registered ones. Only Data has a writer; Rows, Cells and
  // Skipped pass null and false, so they are accepted on input but absent from what the control
  // writes.
  void DefineProperties(TFiler& Filer) override {
    Filer.DefineBinaryProperty(
        "Data",
        [this](TStream& S) {
          // The string must have its full length first, because ReadBuffer fills memory that
          // already exists. The size comes from the stream handed in, and zero leaves FData empty.
          FData.assign(size_t(S.Size()), '\0');
          S.ReadBuffer(FData.data(), S.Size());
        },
        [this](TStream& S) { S.WriteString(FData); }, !FData.empty());
    Filer.DefineProperty(
        "Rows",
        [this](TReader& R) {
          // Clearing first makes a repeated Rows property replace the earlier rows instead of
          // adding to them.
          FRows.clear();
          R.ReadListBegin();
          // NextValue only peeks, so it can be asked twice before the value is read. Booleans are
          // folded into the integers as -1 and -2: the list True, 7, False gives -1, 7, -2.
          while (!R.EndOfList())
            FRows.push_back(R.NextValue() == vaTrue || R.NextValue() == vaFalse
                                ? (R.ReadBoolean() ? -1 : -2)
                                : R.ReadInteger());
          R.ReadListEnd();
        },
        nullptr, false);
    Filer.DefineProperty(
        "Cells",
        [](TReader& R) {
          // The layout is one integer, then a list whose entries are two integers and a component.
          // The integers are read only to move past them.
          R.ReadInteger();
          R.ReadListBegin();
          while (!R.EndOfList()) {
            R.ReadInteger();
            R.ReadInteger();
            // A new control for each entry, dropped after reading. It is the same class as the
            // outer one, so a cell can contain Cells of its own.
            TFuzzControl Cell;
            R.ReadComponent(Cell);
          }
          R.ReadListEnd();
        },
        nullptr, false);
    Filer.DefineProperty("Skipped", nullptr, nullptr, false);
  }
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& V) { FCaption = V; }
  TColor Color() const { return FColor; }
  void SetColor(TColor V) { FColor = V; }
  const WideString& Hint() const { return FHint; }
  void SetHint(const WideString& V) { FHint = V; }
  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t V) { FWidth = V; }

private:
  std::string FClassName = "TFixtureControl";
  std::string FCaption, FData;
  TColor FColor = clNone;
  WideString FHint;
  int32_t FWidth = 0;
  std::vector<int64_t> FRows;
  TCollection FItems;
};

// Catches only Exception and its descendants; anything else leaves the target and ends the run.
// Each step gets its own Try, so a rejection in one does not keep the later ones from running.
template <class F> void Try(F Step) {
  try {
    Step();
  } catch (const Exception&) {
    // A rejected input: what every malformed stream must give.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  // The target is called many times in one process, and the static initialiser registers the class
  // on the first call only.
  static const bool Registered = [] {
    mvx::RegisterClass<TFuzzControl>();
    return true;
  }();
  (void)Registered;
  const std::string Bytes(reinterpret_cast<const char*>(Data), Size);

  Try([&] {
    TMemoryStream Stream;
    Stream.WriteString(Bytes);
    // Writing leaves the position at the end, so the stream is rewound before reading.
    Stream.SetPosition(0);
    std::unique_ptr<TComponent> Component = mvx::ReadNewComponent(Stream, "TComponent");
    TMemoryStream Again;
    // An Exception thrown while writing is swallowed by the surrounding Try; only a failure to
    // read back traps.
    mvx::WriteComponent(Again, *Component);
    Again.SetPosition(0);
    // This inner try is needed because the outer Try would take the failure for a rejected input.
    // Copy is a TFuzzControl, the one class registered here. Its values are not compared with the
    // original's.
    try {
      TFuzzControl Copy;
      mvx::ReadComponent(Again, Copy);
    } catch (const Exception&) {
      __builtin_trap();  // what this program wrote must read back
    }
  });
  Try([&] {
    TMemoryStream Stream;
    Stream.WriteString(Bytes);
    Stream.SetPosition(0);
    // The collection has no owner here and is read without a component around it.
    TCollection Items(TCollection::ItemsOf<TFuzzItem>());
    mvx::ReadCollection(Stream, Items);
  });
  // Both conversions share one Try, so text that fails to convert back counts as a rejection, not
  // a finding.
  Try([&] { mvx::ObjectTextToBinary(mvx::ObjectBinaryToText(Bytes)); });
  // Here the raw input itself is taken as object text, which reaches the text parser with
  // malformed syntax that the converter above would not produce.
  Try([&] { mvx::ObjectTextToBinary(Bytes); });
  return 0;
}
