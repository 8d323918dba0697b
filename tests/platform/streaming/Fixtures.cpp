/*
 * Describes the fixture classes' properties to the streaming code, and builds the filled objects
 * whose bytes the tests compare. Each StaticType ties property names to getters and setters, and
 * most properties also give a default. TFixtureControl adds three properties that its own reader
 * and writer lambdas handle, so each such pair must agree on the order of values. The Make
 * functions return new objects owned by the caller, which the ToBytes helpers turn into byte
 * strings through a memory stream. BuildFixtureOracle compiles the Pascal counterpart, so any
 * change to a property or value here has to be matched there.
 */
#include "tests/platform/streaming/Fixtures.h"

#include <filesystem>

#include "platform/ClassRegistry.h"
#include "platform/ComponentStream.h"
#include "platform/PropertyRegistry.h"

namespace fixtures {

const TTypeInfo& TFixtureBorder::StaticType() {
  return mvx::DefineType<TFixtureBorder, TPersistent>("TFixtureBorder", [](auto& B) {
    // The trailing 1 repeats the initial value of FWidth in the header; change both together.
    B.Integer("Width", &TFixtureBorder::Width, &TFixtureBorder::SetWidth, 1);
    B.Color("Color", &TFixtureBorder::Color, &TFixtureBorder::SetColor, clNone);
  });
}

const TTypeInfo& TFixtureChild::StaticType() {
  return mvx::DefineType<TFixtureChild, TCollectionItem>("TFixtureChild", [](auto& B) {
    B.Integer("Value", &TFixtureChild::Value, &TFixtureChild::SetValue);
  });
}

const TTypeInfo& TFixtureItem::StaticType() {
  return mvx::DefineType<TFixtureItem, TCollectionItem>("TFixtureItem", [](auto& B) {
    B.Integer("Size", &TFixtureItem::Size, &TFixtureItem::SetSize, 10);
    B.Integer("Small", &TFixtureItem::Small, &TFixtureItem::SetSmall, 0);
    // Names are listed in enumerator order, so an ordinal picks its name: fkSecond is 2, the third
    // entry.
    B.Enumeration("Kind", {"fkNone", "fkFirst", "fkSecond"}, &TFixtureItem::Kind,
                  &TFixtureItem::SetKind, fkNone);
    // Names follow bit numbers: ffBold is bit 0 and ffStrike bit 3, so a Flags value of 5 means
    // ffBold and ffUnderline.
    B.Set("Flags", {"ffBold", "ffItalic", "ffUnderline", "ffStrike"}, &TFixtureItem::Flags,
          &TFixtureItem::SetFlags, 0);
    B.Color("Color", &TFixtureItem::Color, &TFixtureItem::SetColor, clWindow);
    B.String("Caption", &TFixtureItem::Caption, &TFixtureItem::SetCaption);
    B.Boolean("Visible", &TFixtureItem::Visible, &TFixtureItem::SetVisible, true);
    B.Charset("Charset", &TFixtureItem::Charset, &TFixtureItem::SetCharset, 1);
    B.Cursor("Cursor", &TFixtureItem::Cursor, &TFixtureItem::SetCursor, 101);
    // The getter hands out the item's own border, and no setter is registered. The cast is needed
    // because the lambda receives a const item.
    B.Object("Border", [](const TFixtureItem& I) { return const_cast<TFixtureItem&>(I).Border(); });
    B.Collection("Children",
                 [](const TFixtureItem& I) { return &const_cast<TFixtureItem&>(I).Children(); });
  });
}

const TTypeInfo& TFixtureCell::StaticType() {
  return mvx::DefineType<TFixtureCell, TComponent>("TFixtureCell", [](auto& B) {
    B.Integer("Width", &TFixtureCell::Width, &TFixtureCell::SetWidth, 0);
  });
}

const TTypeInfo& TFixtureControl::StaticType() {
  return mvx::DefineType<TFixtureControl, TComponent>("TFixtureControl", [](auto& B) {
    B.String("Caption", &TFixtureControl::Caption, &TFixtureControl::SetCaption);
    B.Color("Color", &TFixtureControl::Color, &TFixtureControl::SetColor, clNone);
    B.WideStr("Hint", &TFixtureControl::Hint, &TFixtureControl::SetHint);
  });
}

void TFixtureControl::DefineProperties(TFiler& Filer) {
  TComponent::DefineProperties(Filer);
  Filer.DefineBinaryProperty(
      "Data",
      [this](TStream& Stream) {
        // Sized first, because ReadBuffer copies into existing storage. An empty stream leaves
        // Data empty.
        Data.assign(size_t(Stream.Size()), '\0');
        Stream.ReadBuffer(Data.data(), Stream.Size());
      },
      [this](TStream& Stream) { Stream.WriteString(Data); }, !Data.empty());
  // The final true asks for Rows to be stored whatever it holds; an empty vector becomes an empty
  // list.
  Filer.DefineProperty(
      "Rows",
      [this](TReader& Reader) {
        // A new control starts with five rows, which would otherwise stay in front of the ones
        // read.
        Rows.clear();
        Reader.ReadListBegin();
        while (!Reader.EndOfList()) {
          // Looks at the kind without consuming it, so the matching Read call below still finds
          // the whole value.
          const TValueType Next = Reader.NextValue();
          if (Next == vaTrue || Next == vaFalse)
            Rows.emplace_back(true, Reader.ReadBoolean() ? 1 : 0);
          else
            Rows.emplace_back(false, Reader.ReadInteger());
        }
        Reader.ReadListEnd();
      },
      [this](TWriter& Writer) {
        Writer.WriteListBegin();
        // The flag keeps a boolean apart from an equal number: {true, 1} is written as a boolean,
        // {false, 1} as an integer.
        for (const auto& [IsBoolean, Value] : Rows) {
          if (IsBoolean)
            Writer.WriteBoolean(Value != 0);
          else
            Writer.WriteInteger(Value);
        }
        Writer.WriteListEnd();
      },
      true);
  Filer.DefineProperty(
      "Cells",
      [this](TReader& Reader) {
        // Marks the cells as present, so a control that has read them also writes them again.
        WithCells = true;
        CellCount = Reader.ReadInteger();
        Reader.ReadListBegin();
        CellColSpan = Reader.ReadInteger();
        CellRowSpan = Reader.ReadInteger();
        // Fills the Cell member in place, after the two spans, as the writer below orders them.
        Reader.ReadComponent(Cell);
        Reader.ReadListEnd();
      },
      [this](TWriter& Writer) {
        Writer.WriteInteger(CellCount);
        Writer.WriteListBegin();
        Writer.WriteInteger(CellColSpan);
        Writer.WriteInteger(CellRowSpan);
        Writer.WriteComponent(Cell);
        Writer.WriteListEnd();
      },
      WithCells);
}

const TTypeInfo& TStreamHolder::StaticType() {
  return mvx::DefineType<TStreamHolder, TComponent>("TStreamHolder", [](auto& B) {
    B.Collection("Items",
                 [](const TStreamHolder& H) { return &const_cast<TStreamHolder&>(H).Items(); });
  });
}

void RegisterFixtureClasses() {
  mvx::RegisterClass<TFixtureControl>();
  mvx::RegisterClass<TFixtureCell>();
  mvx::RegisterClass<TStreamHolder>();
}

std::unique_ptr<TCollection> MakeFixtureCollection() {
  auto Items = std::make_unique<TCollection>(TCollection::ItemsOf<TFixtureItem>());
  auto* Item = static_cast<TFixtureItem*>(Items->Add());
  Item->SetSize(300);
  Item->SetSmall(-5);
  Item->SetKind(fkSecond);
  // Bits 0 and 2, giving 1 + 4 = 5.
  Item->SetFlags(1 << ffBold | 1 << ffUnderline);
  Item->SetColor(clRed);
  Item->SetCaption("Heading");
  Item->SetCharset(204);
  Item->SetCursor(-21);
  Item->Border()->SetWidth(3);
  static_cast<TFixtureChild*>(Item->Children().Add())->SetValue(7);
  static_cast<TFixtureChild*>(Item->Children().Add())->SetValue(-70000);
  Item = static_cast<TFixtureItem*>(Items->Add());
  // Equal to the registered default, unlike the 300 of the first item.
  Item->SetSize(10);
  Item->SetVisible(false);
  Item->SetCharset(0);
  Item->SetCursor(5);
  Item->SetColor(0x00123456);
  Item->Border()->SetColor(0);
  return Items;
}

std::unique_ptr<TFixtureControl> MakeFixtureControl(bool WithCells) {
  auto Control = std::make_unique<TFixtureControl>();
  Control->SetName("Control1");
  Control->SetTag(42);
  Control->SetCaption("It's");
  Control->SetColor(clWindow);
  // The explicit length 5 keeps the zero byte and the 0xFF after it; without it the string would
  // end after "BIN".
  Control->Data = std::string("BIN\0\xFF", 5);
  // Cell is filled in either case; WithCells alone decides whether it is streamed.
  Control->Cell.SetWidth(99);
  Control->Cell.SetName("Cell");
  Control->WithCells = WithCells;
  return Control;
}

std::unique_ptr<TStreamHolder> MakeFixtureHolder() {
  auto Holder = std::make_unique<TStreamHolder>();
  Holder->SetName("Styles");
  auto* Item = static_cast<TFixtureItem*>(Holder->Items().Add());
  Item->SetSize(300);
  Item->SetKind(fkFirst);
  Item->SetFlags(1 << ffItalic | 1 << ffStrike);
  Item->SetCaption("Line 1\r\ncaf\xE9 'q'");
  static_cast<TFixtureChild*>(Item->Children().Add())->SetValue(1);
  // A second item left entirely at its initial values.
  Holder->Items().Add();
  return Holder;
}

std::string WriteToBytes(TComponent& Component) {
  TMemoryStream Stream;
  mvx::WriteComponent(Stream, Component);
  return Stream.Bytes();
}

std::string CollectionToBytes(const TCollection& Collection) {
  TMemoryStream Stream;
  mvx::WriteCollection(Stream, Collection);
  return Stream.Bytes();
}

mvx::test::ToolResult BuildFixtureOracle(const mvx::test::TempDir& Dir) {
  const std::string Source = Dir.File("FixtureOracle.pas");
  // copy_file throws if the target exists, so a directory can be used for one build only.
  std::filesystem::copy_file(
      mvx::test::SourceDir() + "/tests/platform/streaming/oracle/FixtureOracle.pas", Source);
  return mvx::test::RunTool({mvx::test::FindTool("fpc"), "-v0", "-FE" + Dir.Path(), Source});
}

}  // namespace fixtures
