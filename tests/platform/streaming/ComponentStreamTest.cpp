// The binary component stream: golden bytes (checked against Free Pascal's streaming as an
// independent oracle), reading back, and malformed streams.
#include <gtest/gtest.h>

#include <functional>

#include "platform/ClassRegistry.h"
#include "platform/ComponentStream.h"
#include "platform/Exception.h"
#include "platform/PropertyRegistry.h"
#include "tests/platform/streaming/Fixtures.h"
#include "tests/support/TestSupport.h"

using namespace fixtures;

namespace {

// Returns the raw bytes of a stored fixture under streaming/ in the test data. Most tests below
// use these bytes as expected output, as input to read, or as the base that malformed streams are
// cut from, so a changed golden file also shifts the fixed offsets in RejectsMalformedStreams.
std::string Golden(const std::string& Name) {
  return mvx::test::ReadFileBytes(mvx::test::DataPath("streaming/" + Name));
}

// The reader finds a component's class by the name in the stream, so the fixture classes have to
// be registered before a test body runs. SetUp runs once per test, so registration is repeated
// within one process.
class ComponentStream : public ::testing::Test {
protected:
  void SetUp() override { RegisterFixtureClasses(); }
};

// The four fixtures and how this program writes each.
struct TFixtureCase {
  const char* File;
  // Builds a new fixture on every call, so no state carries over from one comparison to the next.
  std::function<std::string()> Write;
};

// Shared by WritesTheGoldenBytes and FreePascalWritesTheSameBytes, which ties the writer to both
// the stored files and the oracle's output. Each File name must match a golden file and a file the
// oracle writes.
std::vector<TFixtureCase> FixtureCases() {
  return {
      {"collection.bin", [] { return CollectionToBytes(*MakeFixtureCollection()); }},
      {"component.bin", [] { return WriteToBytes(*MakeFixtureControl(true)); }},
      {"component-plain.bin", [] { return WriteToBytes(*MakeFixtureControl(false)); }},
      {"holder.bin", [] { return WriteToBytes(*MakeFixtureHolder()); }},
  };
}

TEST_F(ComponentStream, WritesTheGoldenBytes) {
  for (const auto& Case : FixtureCases()) {
    SCOPED_TRACE(Case.File);
    EXPECT_EQ(Case.Write(), Golden(Case.File));
  }
}

TEST_F(ComponentStream, ReadsTheCollectionFixtureThroughTheSetters) {
  TCollection Items(TCollection::ItemsOf<TFixtureItem>());
  // Gives the collection an item beforehand; the count of 2 below then shows that reading replaces
  // items instead of appending to them.
  Items.Add();  // replaced by the stream's items
  TMemoryStream Stream;
  Stream.WriteString(Golden("collection.bin"));
  Stream.SetPosition(0);
  mvx::ReadCollection(Stream, Items);

  ASSERT_EQ(Items.Count(), 2);
  const auto& First = *static_cast<TFixtureItem*>(Items.Items(0));
  EXPECT_EQ(First.Size(), 300);
  EXPECT_EQ(First.Small(), -5);
  EXPECT_EQ(First.Kind(), fkSecond);
  // Flags is a bit mask with one bit per set element, at the element's ordinal. The shifts bind
  // tighter than the |, so no brackets are needed.
  EXPECT_EQ(First.Flags(), 1 << ffBold | 1 << ffUnderline);
  EXPECT_EQ(First.Color(), clRed);
  EXPECT_EQ(First.Caption(), "Heading");
  EXPECT_EQ(First.Charset(), 204);  // written as RUSSIAN_CHARSET
  EXPECT_EQ(First.Cursor(), -21);   // written as crHandPoint
  EXPECT_EQ(First.Border()->Width(), 3);
  ASSERT_EQ(First.Children().Count(), 2);
  EXPECT_EQ(static_cast<TFixtureChild*>(First.Children().Items(1))->Value(), -70000);
  const auto& Second = *static_cast<TFixtureItem*>(Items.Items(1));
  EXPECT_FALSE(Second.Visible());
  EXPECT_EQ(Second.Charset(), 0);
  EXPECT_EQ(Second.Cursor(), 5);
  EXPECT_EQ(Second.Color(), 0x00123456);
  EXPECT_EQ(Second.Border()->Color(), clBlack);
  EXPECT_EQ(Second.Children().Count(), 0);
  // The reader must stop exactly at the end of the collection, since a caller may have further
  // data behind it in the same stream.
  EXPECT_EQ(Stream.Remaining(), 0);
  // Writing the items again catches a property that was read wrongly but is not checked one by one
  // above.
  EXPECT_EQ(CollectionToBytes(Items), Golden("collection.bin"));
}

TEST_F(ComponentStream, ReadsComponentFixturesBackToTheSameBytes) {
  for (const char* File : {"component.bin", "component-plain.bin", "holder.bin"}) {
    SCOPED_TRACE(File);
    TMemoryStream Stream;
    Stream.WriteString(Golden(File));
    Stream.SetPosition(0);
    // The class to create comes from the stream; "TComponent" is only the base it must descend
    // from.
    std::unique_ptr<TComponent> Component = mvx::ReadNewComponent(Stream, "TComponent");
    ASSERT_TRUE(Component);
    EXPECT_EQ(WriteToBytes(*Component), Golden(File));
  }
}

TEST_F(ComponentStream, ReadsDefinedPropertiesAndTheNestedComponent) {
  TFixtureControl Control;
  // Emptied first, so that rows the control may already hold cannot pass for rows read from the
  // stream.
  Control.Rows.clear();
  TMemoryStream Stream;
  Stream.WriteString(Golden("component.bin"));
  Stream.SetPosition(0);
  mvx::ReadComponent(Stream, Control);
  EXPECT_EQ(Control.Name(), "Control1");
  EXPECT_EQ(Control.Tag(), 42);
  EXPECT_EQ(Control.Caption(), "It's");
  EXPECT_EQ(Control.Color(), clWindow);
  // The explicit length of 5 keeps the NUL and the byte after it; without it the literal would end
  // after "BIN". It shows that binary data is not treated as text.
  EXPECT_EQ(Control.Data, std::string("BIN\0\xFF", 5));
  EXPECT_EQ(Control.Rows, MakeFixtureControl(false)->Rows);
  EXPECT_TRUE(Control.WithCells);
  EXPECT_EQ(Control.CellRowSpan, 2);
  EXPECT_EQ(Control.Cell.Name(), "Cell");
  EXPECT_EQ(Control.Cell.Width(), 99);
  EXPECT_EQ(Control.Cell.LoadedCount, 1);  // the loaded hook ran once the cell was complete
  // Both state flags must be cleared once reading is over, or the control would go on behaving as
  // if it were still being loaded.
  EXPECT_EQ(Control.ComponentState() & (csLoading | csReading), 0u);
}

TEST_F(ComponentStream, WritesDottedNamesForOwnedObjects) {
  TFixtureItem Item;
  Item.Border()->SetWidth(2);
  TMemoryStream Stream;
  TWriter Writer(Stream);
  // Writes the property list alone: no signature, no class name and no end marker. Expected are 15
  // bytes for the border width (length 12, the name, kind, value) and 11 for the collection, 26 in
  // all.
  Writer.WriteProperties(Item);
  // "Border.Width" vaInt8 2, then the always-written empty "Children" collection.
  EXPECT_EQ(Stream.Bytes(), std::string("\x0C"
                                        "Border.Width\x02\x02"
                                        "\x08"
                                        "Children\x0E\x00",
                                        26));
}

// The values sit at the edges of the ranges: -128 still fits one byte, 128 needs two, -32769 needs
// four and 2^32 needs eight. The kind byte comes first, then the value in little-endian order, so
// 128 becomes 03 80 00.
TEST_F(ComponentStream, ChoosesTheSmallestIntegerKind) {
  struct TCase {
    int64_t Value;
    std::string Bytes;
  };
  const TCase Cases[] = {
      {0, std::string("\x02\x00", 2)},
      {-128, "\x02\x80"},
      {128, std::string("\x03\x80\x00", 3)},
      {-32769, std::string("\x04\xFF\x7F\xFF\xFF", 5)},
      {INT32_MIN, std::string("\x04\x00\x00\x00\x80", 5)},
      {int64_t(1) << 32, std::string("\x13\x00\x00\x00\x00\x01\x00\x00\x00", 9)},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Value);
    TMemoryStream Stream;
    TWriter(Stream).WriteInteger(Case.Value);
    EXPECT_EQ(Stream.Bytes(), Case.Bytes);
    Stream.SetPosition(0);
    EXPECT_EQ(TReader(Stream).ReadInt64(), Case.Value);
  }
}

// A string of up to 255 bytes gets a one-byte length after kind 06; from 256 on, kind 0C carries a
// four-byte length. The first string takes 2 + 255 = 257 bytes and the second 5 + 256 = 261, which
// puts the wide string at offset 518.
TEST_F(ComponentStream, StringsChooseShortOrLongForm) {
  TMemoryStream Stream;
  TWriter Writer(Stream);
  Writer.WriteString(std::string(255, 'a'));
  Writer.WriteString(std::string(256, 'b'));
  Writer.WriteWideString(u"A\u20AC");
  const std::string Bytes = Stream.Bytes();
  EXPECT_EQ(Bytes.substr(0, 2), "\x06\xFF");
  EXPECT_EQ(Bytes.substr(257, 5), std::string("\x0C\x00\x01\x00\x00", 5));
  // The wide string's count is in UTF-16 units, not bytes: 2 here, followed by four bytes of text.
  EXPECT_EQ(Bytes.substr(518), std::string("\x12\x02\x00\x00\x00"
                                           "A\x00\xAC\x20",
                                           9));
  Stream.SetPosition(0);
  TReader Reader(Stream);
  EXPECT_EQ(Reader.ReadString(), std::string(255, 'a'));
  EXPECT_EQ(Reader.ReadString(), std::string(256, 'b'));
  EXPECT_EQ(Reader.ReadWideString(), u"A\u20AC");
}

// Uses characters outside ASCII, one of them above U+00FF, so a path that narrows the text to
// single bytes would fail here. The result is read into a second control, so the text can only
// come from the stream.
TEST_F(ComponentStream, WideStringPropertiesRoundTrip) {
  TFixtureControl Control;
  Control.SetHint(u"\u00C7a \u20AC");
  TFixtureControl Copy;
  TMemoryStream Stream;
  mvx::WriteComponent(Stream, Control);
  Stream.SetPosition(0);
  mvx::ReadComponent(Stream, Copy);
  EXPECT_EQ(Copy.Hint(), u"\u00C7a \u20AC");
}

// A wrapper component whose published object property carries its own defined binary
// property, as table streams do: the binary property is named through the object ("T.Image").
class TTableLike : public TPersistent {
public:
  std::string ClassName() const override { return "TTableLike"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType() {
    return mvx::DefineType<TTableLike, TPersistent>("TTableLike", [](auto& B) {
      B.Integer("BorderWidth", &TTableLike::BorderWidth, &TTableLike::SetBorderWidth, 0);
    });
  }
  // One definition serves both directions: the filer calls the first function when reading and the
  // second when writing. The last argument tells whether there is anything to write, so an empty
  // Image leaves no entry in the stream.
  void DefineProperties(TFiler& Filer) override {
    Filer.DefineBinaryProperty(
        "Image",
        [this](TStream& S) {
          // The stream passed in holds just this property's data, so its size is the image's size.
          // The string must have that size before ReadBuffer fills it in place.
          Image.assign(size_t(S.Size()), '\0');
          S.ReadBuffer(Image.data(), S.Size());
        },
        [this](TStream& S) { S.WriteString(Image); }, !Image.empty());
  }
  int32_t BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int32_t V) { FBorderWidth = V; }
  std::string Image;

private:
  int32_t FBorderWidth = 0;
};

class TWrapper : public TComponent {
public:
  std::string ClassName() const override { return "TWrapper"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType() {
    return mvx::DefineType<TWrapper, TComponent>("TWrapper", [](auto& B) {
      // The getter is given a const wrapper but has to return an object that the reader can
      // change, hence the cast. It returns the address of a member, so the pointer is valid only
      // as long as the wrapper.
      B.Object("T", [](const TWrapper& W) { return const_cast<TTableLike*>(&W.T); });
    });
  }
  TTableLike T;
};

// After the signature come the class name and an empty component name, then both properties with
// the "T." prefix. The image is kind 0A with a four-byte length of 3. The last two zeros end the
// property list and the list of children.
TEST_F(ComponentStream, NamesDefinedPropertiesOfOwnedObjectsThroughThem) {
  TWrapper Wrapper;
  Wrapper.T.SetBorderWidth(2);
  Wrapper.T.Image = "PNG";
  const std::string Bytes = WriteToBytes(Wrapper);
  EXPECT_EQ(Bytes, "TPF0" + std::string("\x08"
                                        "TWrapper\x00"
                                        "\x0D"
                                        "T.BorderWidth\x02\x02"
                                        "\x07"
                                        "T.Image\x0A\x03\x00\x00\x00"
                                        "PNG"
                                        "\x00\x00",
                                        44));
  TWrapper Copy;
  TMemoryStream Stream;
  Stream.WriteString(Bytes);
  Stream.SetPosition(0);
  mvx::ReadComponent(Stream, Copy);
  EXPECT_EQ(Copy.T.BorderWidth(), 2);
  EXPECT_EQ(Copy.T.Image, "PNG");
}

// A stream that is the golden component with bytes replaced, cut or appended.
std::string Patched(std::string Bytes, size_t Offset, const std::string& With) {
  // Overwrites as many bytes as With holds, so the length stays the same and later offsets remain
  // valid. Bytes is a copy, which leaves the caller's golden string untouched.
  return Bytes.replace(Offset, With.size(), With);
}

TEST_F(ComponentStream, RejectsMalformedStreams) {
  // The offsets below follow from this layout: signature at 0, class name length at 4 and its 15
  // characters from 5, component name from 0x14, then the "Tag" property with its length at 0x1D,
  // name at 0x1E, kind at 0x21 and one-byte value at 0x22. The next property starts at 0x23.
  const std::string Plain = Golden("component-plain.bin");
  const std::string Holder = Golden("holder.bin");
  struct TCase {
    const char* What;
    std::string Bytes;
    const char* Message;
  };
  // Lengths are little-endian and signed: FF FF 00 00 claims 65535 bytes, F0 FF FF FF is -16. Both
  // must be refused with the same error as a stream that is cut short.
  const TCase Cases[] = {
      {"empty", "", "Invalid stream format"},
      {"wrong signature", "TPF1" + Plain.substr(4), "Invalid stream format"},
      {"truncated in the class name", Plain.substr(0, 10), "Stream read error"},
      {"truncated in a value", Plain.substr(0, 0x22), "Stream read error"},
      {"no end of the children", Plain.substr(0, Plain.size() - 1), "Stream read error"},
      {"binary length beyond the data", Patched(Plain, 0x47, std::string("\xFF\xFF\x00\x00", 4)),
       "Stream read error"},
      {"negative binary length", Patched(Plain, 0x47, std::string("\xF0\xFF\xFF\xFF", 4)),
       "Stream read error"},
      {"unknown value kind", Patched(Plain, 0x21, "\x15"), "Invalid stream format"},
      {"value kind of the wrong type", Patched(Plain, 0x21, "\x08"), "Invalid property value"},
      {"unknown colour identifier", Patched(Plain, 0x39, "clWindoX"), "Invalid property value"},
      {"unknown property", Patched(Plain, 0x1E, "Tog"), "Property Tog does not exist"},
      {"path through a non-object",
       Plain.substr(0, 0x1D) +
           "\x07"
           "Tag.Tag\x02\x01" +
           Plain.substr(0x23),
       "Invalid property path"},
      {"unregistered class", Patched(Plain, 5, "TFixtureControX"),
       "Class TFixtureControX not found"},
      {"long string length beyond the data",
       "TPF0" + std::string("\x0F"
                            "TFixtureControl\x00\x07"
                            "Caption\x0C\xFF\xFF\xFF\x7F",
                            30),
       "Stream read error"},
      {"wide string count beyond the data",
       "TPF0" + std::string("\x0F"
                            "TFixtureControl\x00\x04Hint\x12\x00\x00\x00\x40",
                            26),
       "Stream read error"},
      {"unknown set element", Patched(Holder, 0x3F, "ffItalix"), "Invalid property value"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.What);
    TMemoryStream Stream;
    Stream.WriteString(Case.Bytes);
    Stream.SetPosition(0);
    try {
      mvx::ReadNewComponent(Stream, "TComponent");
      ADD_FAILURE() << "no error";
    } catch (const EReadError& E) {
      EXPECT_EQ(E.Message(), Case.Message);
    }
    // A refused length must not have moved the position past the end of the data.
    EXPECT_LE(Stream.Position(), int64_t(Case.Bytes.size()));
  }
}

// The zero after "Styles" ends the holder's properties, and the child follows directly. The three
// zeros at the end close the child's properties, the child's own children and the holder's
// children.
TEST_F(ComponentStream, HandsChildComponentsToTheirParent) {
  // TStreamHolder "Styles" without properties, one child TFixtureCell "Cell" with Width 5.
  const std::string Bytes = "TPF0" + std::string("\x0D"
                                                 "TStreamHolder\x06"
                                                 "Styles\x00"
                                                 "\x0C"
                                                 "TFixtureCell\x04"
                                                 "Cell\x05"
                                                 "Width\x02\x05\x00\x00"
                                                 "\x00",
                                                 51);
  TMemoryStream Stream;
  Stream.WriteString(Bytes);
  Stream.SetPosition(0);
  TStreamHolder Holder;
  mvx::ReadComponent(Stream, Holder);
  ASSERT_EQ(Holder.ComponentCount(), 1);
  // The stream says "Cell" and the look-up says "cell": component names are matched without regard
  // to case.
  auto* Cell = dynamic_cast<TFixtureCell*>(Holder.FindComponent("cell"));
  ASSERT_NE(Cell, nullptr);
  EXPECT_EQ(Cell->Width(), 5);
  // The child belongs to the component it was nested in, so the holder has to outlive the use of
  // this pointer.
  EXPECT_EQ(Cell->Owner(), &Holder);
  EXPECT_EQ(Cell->LoadedCount, 1);
}

TEST_F(ComponentStream, CreatesOnlyClassesOfTheExpectedBase) {
  TMemoryStream Stream;
  Stream.WriteString(Golden("component-plain.bin"));
  Stream.SetPosition(0);
  // The class is registered and the stream is well formed, so the refusal can only come from the
  // expected base. The same bytes are accepted below once the base fits.
  EXPECT_THROW(mvx::ReadNewComponent(Stream, "TStreamHolder"), EReadError);
  Stream.SetPosition(0);
  EXPECT_TRUE(mvx::ReadNewComponent(Stream, "TFixtureControl"));

  // A child naming a class that is registered but not a component is refused too.
  mvx::RegisterClass<TFixtureChild>();
  std::string Bytes = "TPF0" + std::string("\x0D"
                                           "TStreamHolder\x00\x00"
                                           "\x0D"
                                           "TFixtureChild\x00\x00\x00\x00",
                                           35);
  TMemoryStream Bad;
  Bad.WriteString(Bytes);
  Bad.SetPosition(0);
  EXPECT_THROW(mvx::ReadNewComponent(Bad, "TComponent"), EReadError);
  // The class registry outlives the test, so the extra class is taken out again. EXPECT_THROW does
  // not leave the function on failure, so this line is still reached.
  mvx::UnregisterClass("TFixtureChild");
}

TEST_F(ComponentStream, BoundsNesting) {
  // Lists nested 100 deep inside a defined property that skips its value.
  std::string Bytes = "TPF0" + std::string("\x0F"
                                           "TFixtureControl\x00"
                                           "\x04"
                                           "Rows",
                                           22);
  // Each 01 opens a list inside the one before and each 00 closes one, so the depth reaches 100
  // before the first list ends.
  Bytes += std::string(100, '\x01') + std::string(101, '\x00');
  TMemoryStream Stream;
  Stream.WriteString(Bytes);
  Stream.SetPosition(0);
  TFixtureControl Control;
  EXPECT_THROW(mvx::ReadComponent(Stream, Control), EReadError);

  // Collections nested through items deeper than the limit.
  std::string Deep = "TPF0" + std::string("\x0D"
                                          "TStreamHolder\x00",
                                          15);
  // Opens 70 levels: the first through the holder's "Items", the other 69 through "Children" of
  // the item before. In each, 0E starts a collection and 01 an item.
  for (int I = 0; I < 70; ++I)
    Deep += std::string(I == 0 ? "\x05"
                                 "Items"
                               : "\x08"
                                 "Children") +
            "\x0E\x01";
  TMemoryStream DeepStream;
  DeepStream.WriteString(Deep);
  DeepStream.SetPosition(0);
  EXPECT_THROW(mvx::ReadNewComponent(DeepStream, "TComponent"), EReadError);
}

// Free Pascal's streaming, compiled from oracle/FixtureOracle.pas, writes the same fixtures.
TEST_F(ComponentStream, FreePascalWritesTheSameBytes) {
  MVX_REQUIRE_TOOL("fpc");
  mvx::test::TempDir Dir;
  const auto Build = fixtures::BuildFixtureOracle(Dir);
  ASSERT_EQ(Build.ExitCode, 0) << Build.Output << Build.Errors;
  // The oracle gets the temporary folder as its argument and writes its fixture files there. The
  // build must have succeeded first, hence the ASSERT on its exit code above.
  const auto Run = mvx::test::RunTool({Dir.File("FixtureOracle"), Dir.Path()});
  ASSERT_EQ(Run.ExitCode, 0) << Run.Output << Run.Errors;
  for (const auto& Case : FixtureCases()) {
    SCOPED_TRACE(Case.File);
    // Compares with freshly written bytes instead of the golden files, so an outdated golden file
    // cannot hide a difference between the two writers.
    EXPECT_EQ(mvx::test::ReadFileBytes(Dir.File(Case.File)), Case.Write());
  }
}

}  // namespace
