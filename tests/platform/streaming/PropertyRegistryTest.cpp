// Published properties by name, the class registry, collections, Assign, and colours.
#include <gtest/gtest.h>

#include <tuple>

#include "platform/ClassRegistry.h"
#include "platform/Color.h"
#include "platform/ComponentStream.h"
#include "platform/Exception.h"
#include "platform/IntegerIdents.h"
#include "platform/PropertyRegistry.h"
#include "platform/Set.h"
#include "tests/platform/streaming/Fixtures.h"

using namespace fixtures;

namespace {

// A class whose set property is a TSet and whose integer is 16 bits wide.
class TStyled : public TPersistent {
public:
  std::string ClassName() const override { return "TStyled"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType() {
    return mvx::DefineType<TStyled, TPersistent>("TStyled", [](auto& B) {
      // The names are matched to bits by position, so ffBold is bit 0 and ffStrike bit 3;
      // reordering them would change both the mask and the streamed names. The trailing 0 is the
      // default mask, which the writer leaves out.
      B.Set("Style", {"ffBold", "ffItalic", "ffUnderline", "ffStrike"}, &TStyled::Style,
            &TStyled::SetStyle, 0);
      B.Integer("Weight", &TStyled::Weight, &TStyled::SetWeight, 400);
      // The predicate decides at write time whether Note is streamed at all. The cast holds
      // because this property is declared only on TStyled.
      B.String("Note", &TStyled::Note, &TStyled::SetNote).Stored = [](const TPersistent& O) {
        return static_cast<const TStyled&>(O).FKeepNote;
      };
    });
  }
  TSet<TFixtureFlag> Style() const { return FStyle; }
  void SetStyle(TSet<TFixtureFlag> Value) { FStyle = Value; }
  uint16_t Weight() const { return FWeight; }
  void SetWeight(uint16_t Value) { FWeight = Value; }
  const std::string& Note() const { return FNote; }
  void SetNote(const std::string& Value) { FNote = Value; }
  bool FKeepNote = true;

private:
  TSet<TFixtureFlag> FStyle;
  // Must equal the default declared in StaticType. Otherwise an untouched object would write its
  // weight, and one read back without that entry would end up with a different value.
  uint16_t FWeight = 400;
  std::string FNote;
};

TEST(PropertyRegistry, ListsInheritedPropertiesFirstInDeclaredOrder) {
  std::vector<std::string> Names;
  for (const TPropInfo* Prop : TFixtureControl::StaticType().AllProperties())
    Names.push_back(Prop->Name);
  EXPECT_EQ(Names, (std::vector<std::string>{"Name", "Tag", "Caption", "Color", "Hint"}));
}

TEST(PropertyRegistry, GetsAndSetsPropertiesByName) {
  TFixtureControl Control;
  SetOrdProp(Control, "tag", 7);  // names compare ignoring case
  EXPECT_EQ(Control.Tag(), 7);
  EXPECT_EQ(GetOrdProp(Control, "Color"), clNone);
  SetStrProp(Control, "Caption", "Hello");
  EXPECT_EQ(GetStrProp(Control, "Caption"), "Hello");
  SetWideStrProp(Control, "Hint", u"\u20AC");
  EXPECT_EQ(Control.Hint(), u"\u20AC");

  TFixtureItem Item;
  // 200 is 0xC8, which as a signed byte reads 200 - 256 = -56. Both the accessor and the by-name
  // getter see the narrowed value.
  SetOrdProp(Item, "Small", 200);  // stored in 8 signed bits
  EXPECT_EQ(Item.Small(), -56);
  EXPECT_EQ(GetOrdProp(Item, "Small"), -56);
  // The lookup ignores case, while the getter answers with the spelling used in the declaration.
  SetEnumProp(Item, "Kind", "FKSECOND");
  EXPECT_EQ(GetEnumProp(Item, "Kind"), "fkSecond");
  EXPECT_EQ(GetEnumProp(Item, "Visible"), "True");
  EXPECT_EQ(GetObjectProp(Item, "Border"), Item.Border());

  TStyled Styled;
  // A set passes through the ordinal functions as its bit mask: 0b1010 has bits 1 and 3, the
  // second and fourth declared names.
  SetOrdProp(Styled, "Style", 0b1010);
  EXPECT_TRUE(Styled.Style().Contains(ffItalic));
  EXPECT_TRUE(Styled.Style().Contains(ffStrike));
  EXPECT_EQ(GetOrdProp(Styled, "Style"), 0b1010);
  // The value is cut to the setter's 16 bits without an error, leaving 4464.
  SetOrdProp(Styled, "Weight", 70000);  // 16 unsigned bits
  EXPECT_EQ(Styled.Weight(), 70000 - 65536);
}

TEST(PropertyRegistry, RaisesThePropertyErrorForUnknownNamesAndWrongKinds) {
  TFixtureItem Item;
  // Each lambda holds Item by reference and runs only in the loop below. "Border.Width" fails
  // because these functions look up one plain name and do not follow dotted paths, unlike the
  // reader. The last five cases name properties that exist but have the wrong kind or a value
  // outside the enumeration.
  const std::pair<std::function<void()>, const char*> Cases[] = {
      {[&] { GetOrdProp(Item, "Width"); }, "Property Width does not exist"},
      {[&] { SetOrdProp(Item, "Border.Width", 1); }, "Property Border.Width does not exist"},
      {[&] { SetStrProp(Item, "Nope", "x"); }, "Property Nope does not exist"},
      {[&] { GetOrdProp(Item, "Caption"); }, "Invalid property value"},
      {[&] { SetStrProp(Item, "Size", "1"); }, "Invalid property value"},
      {[&] { SetEnumProp(Item, "Kind", "fkFourth"); }, "Invalid property value"},
      {[&] { SetOrdProp(Item, "Kind", 3); }, "Invalid property value"},
      {[&] { GetObjectProp(Item, "Size"); }, "Invalid property value"},
  };
  for (const auto& [Call, Message] : Cases) {
    SCOPED_TRACE(Message);
    try {
      Call();
      // Reached only when the call raised nothing. It records the failure without leaving the
      // loop, so the remaining cases still run.
      ADD_FAILURE() << "no error";
    } catch (const EPropertyError& E) {
      EXPECT_EQ(E.Message(), Message);
    }
  }
}

TEST(PropertyRegistry, SuppressesDefaultsAndHonoursStoredTests) {
  TStyled Styled;
  TMemoryStream Stream;
  TWriter(Stream).WriteProperties(Styled);
  // Size 0 also shows that WriteProperties adds no list end of its own; the caller has to write
  // it.
  EXPECT_EQ(Stream.Size(), 0);  // every value is its default

  Styled.SetWeight(700);
  Styled.SetStyle(TSet<TFixtureFlag>{ffBold});
  // Note now differs from its initial value, so only the stored test on the next line can keep it
  // out of the stream.
  Styled.SetNote("n");
  Styled.FKeepNote = false;
  TMemoryStream Written;
  TWriter(Written).WriteProperties(Styled);
  // Names are preceded by their length. 0x0B opens the set, whose element names end at an empty
  // one (the 0x00), and 0x03 precedes a 16-bit little-endian integer: BC 02 is 0x02BC = 700. The
  // length 25 is passed because the zero byte would otherwise end the string, and the literal is
  // split so that "\x06" does not swallow the hex digits "ff".
  EXPECT_EQ(Written.Bytes(), std::string("\x05"
                                         "Style\x0B\x06"
                                         "ffBold\x00"
                                         "\x06"
                                         "Weight\x03\xBC\x02",
                                         25));

  // ReadProperties needs this end mark to know where the properties stop. It is written after the
  // comparison above so that the expected bytes hold the properties alone.
  TWriter(Written).WriteListEnd();
  Written.SetPosition(0);
  TStyled Copy;
  TReader Reader(Written);
  Reader.ReadProperties(Copy);
  EXPECT_EQ(Copy.Weight(), 700);
  EXPECT_EQ(Copy.Style(), TSet<TFixtureFlag>{ffBold});
}

// Owned objects inside owned objects: "Background.BorderOffsets.Width".
class TBackground : public TPersistent {
public:
  std::string ClassName() const override { return "TBackground"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType() {
    return mvx::DefineType<TBackground, TPersistent>("TBackground", [](auto& B) {
      // The getter hands out a mutable pointer to a member the object owns, so the reader can fill
      // the nested object in place. No setter is needed, and the pointer lives only as long as its
      // owner.
      B.Object("BorderOffsets",
               [](const TBackground& G) { return const_cast<TFixtureBorder*>(&G.Offsets); });
    });
  }
  TFixtureBorder Offsets;
};

class TBoxed : public TPersistent {
public:
  std::string ClassName() const override { return "TBoxed"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType() {
    return mvx::DefineType<TBoxed, TPersistent>("TBoxed", [](auto& B) {
      B.Object("Background",
               [](const TBoxed& X) { return const_cast<TBackground*>(&X.Background); });
    });
  }
  TBackground Background;
};

TEST(PropertyRegistry, StreamsObjectsInsideObjectsWithDottedNames) {
  TBoxed Boxed;
  Boxed.Background.Offsets.SetWidth(4);
  TMemoryStream Stream;
  TWriter Writer(Stream);
  Writer.WriteProperties(Boxed);
  Writer.WriteListEnd();
  // 0x1E is 30, the length of the whole dotted name. 0x02 precedes a one-byte integer, here 4, and
  // the final 0x00 is the list end, making 1 + 30 + 2 + 1 = 34 bytes.
  EXPECT_EQ(Stream.Bytes(), std::string("\x1E"
                                        "Background.BorderOffsets.Width\x02\x04\x00",
                                        34));
  Stream.SetPosition(0);
  TBoxed Copy;
  TReader Reader(Stream);
  Reader.ReadProperties(Copy);
  EXPECT_EQ(Copy.Background.Offsets.Width(), 4);
}

TEST(PropertyRegistry, RefusesASecondClassOfTheSameName) {
  auto Twin = std::make_unique<TTypeInfo>();
  Twin->Name = "tfixtureborder";
  // Makes sure the real type is defined first, whatever tests ran before; otherwise the twin could
  // be the first holder of the name and be accepted.
  TFixtureBorder::StaticType();
  EXPECT_THROW(mvx::AddType(std::move(Twin)), EInvalidOperation);
}

TEST(ClassRegistry, CreatesOnlyRegisteredClassesOfTheAskedBase) {
  RegisterFixtureClasses();
  EXPECT_EQ(mvx::GetClass("tfixturecell"), &TFixtureCell::StaticType());
  // Having type information is not enough: the border has a StaticType but is not among the
  // classes registered for lookup by name.
  EXPECT_EQ(mvx::GetClass("TFixtureBorder"), nullptr);
  // The second argument names the base the new object must descend from. A registered class
  // outside that base raises EInvalidCast, as checked further down.
  auto Created = mvx::CreateObject("TFixtureCell", "TComponent");
  EXPECT_EQ(Created->ClassName(), "TFixtureCell");
  try {
    mvx::FindClass("TNope");
    ADD_FAILURE() << "no error";
  } catch (const EClassNotFound& E) {
    EXPECT_EQ(E.Message(), "Class TNope not found");
  }
  EXPECT_THROW(mvx::CreateObject("TFixtureCell", "TStreamHolder"), EInvalidCast);
  mvx::UnregisterClass("TFixtureCell");
  EXPECT_EQ(mvx::GetClass("TFixtureCell"), nullptr);
  // Puts the class back, since the registry is shared by all tests in the process.
  mvx::RegisterClass<TFixtureCell>();
}

class TCountingCollection : public TCollection {
public:
  TCountingCollection() : TCollection(ItemsOf<TFixtureChild>()) {}
  int Updates = 0;

protected:
  // Counts change notifications, which lets the test tell single changes from bracketed ones.
  void Update(TCollectionItem*) override { ++Updates; }
};

TEST(Collection, KeepsItemsInOrderWithIdsAndChecksIndexes) {
  TCountingCollection Items;
  Items.Add();
  Items.Add();
  // Ids follow creation, not position: the items now stand as 2, 0, 1.
  Items.Insert(0);
  EXPECT_EQ(Items.Updates, 3);
  EXPECT_EQ(Items.Items(0)->ID(), 2);
  EXPECT_EQ(Items.Items(2)->Index(), 2);
  Items.Items(0)->SetIndex(5);  // clamped to the last place
  EXPECT_EQ(Items.Items(2)->ID(), 2);
  // Inside the bracket notifications are held back, so two deletions add one update. After the
  // move the order is 0, 1, 2, and deleting the first place twice leaves id 2.
  Items.BeginUpdate();
  Items.Delete(0);
  Items.Delete(0);
  Items.EndUpdate();
  EXPECT_EQ(Items.Updates, 5);  // one for the move, one for the bracket
  EXPECT_EQ(Items.Count(), 1);
  EXPECT_EQ(Items.FindItemID(2), Items.Items(0));
  try {
    Items.Items(5);
    ADD_FAILURE() << "no error";
  } catch (const EListError& E) {
    EXPECT_EQ(E.Message(), "List index out of bounds (5)");
  }
  EXPECT_THROW(Items.Insert(3), EListError);
}

TEST(Persistent, AssignRaisesTheCannotAssignError) {
  TFixtureBorder Border;
  const std::pair<const TPersistent*, const char*> Cases[] = {
      {nullptr, "Cannot assign a nil to a TFixtureBorder"},
      {&Border, "Cannot assign a TFixtureBorder to a TFixtureBorder"},
  };
  for (const auto& [Source, Message] : Cases) {
    try {
      TFixtureBorder Dest;
      Dest.Assign(Source);
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& E) {
      EXPECT_EQ(E.Message(), Message);
    }
  }
  // A collection copies item by item; items that cannot assign make the copy fail.
  TCollection Source(TCollection::ItemsOf<TFixtureChild>()),
      Dest(TCollection::ItemsOf<TFixtureChild>());
  // The source needs an item, because the failure comes from assigning items and an empty
  // collection would have none to assign.
  Source.Add();
  EXPECT_THROW(Dest.Assign(&Source), EConvertError);
  EXPECT_THROW(Dest.Assign(&Border), EConvertError);
}

TEST(Color, MapsIdentifiersBothWays) {
  const std::pair<TColor, const char*> Named[] = {
      {clBlack, "clBlack"},     {clRed, "clRed"},         {clWhite, "clWhite"},
      {clSilver, "clSilver"},   {clWindow, "clWindow"},   {clWindowText, "clWindowText"},
      {clBtnFace, "clBtnFace"}, {clInfoBk, "clInfoBk"},   {clNone, "clNone"},
      {clDefault, "clDefault"}, {clMenuBar, "clMenuBar"}, {clHighlightText, "clHighlightText"},
  };
  for (const auto& [Color, Name] : Named) {
    SCOPED_TRACE(Name);
    std::string Ident;
    ASSERT_TRUE(ColorToIdent(Color, Ident));
    EXPECT_EQ(Ident, Name);
    TColor Back = 0;
    ASSERT_TRUE(IdentToColor(Name, Back));
    EXPECT_EQ(Back, Color);
  }
  // The constant is 0xFF000008 read as a signed 32-bit number: -16777216 + 8.
  EXPECT_EQ(clWindowText, -16777208);
  std::string Ident;
  EXPECT_FALSE(ColorToIdent(0x123456, Ident));
  EXPECT_EQ(ColorToString(0x123456), "$00123456");
  // Both names stand for the same value, so going back to text can give only one of them. The
  // table above therefore lists clSilver.
  EXPECT_EQ(ColorToString(clLtGray), "clSilver");
  TColor Color = 0;
  EXPECT_TRUE(IdentToColor("CLRED", Color));
  // A known name at the start, here clRed, is not enough; the whole text must match.
  EXPECT_FALSE(IdentToColor("clReddish", Color));
}

TEST(IntegerIdents, NamesCharsetsAndCursors) {
  // Each row carries its own pair of conversion functions, so charsets and cursors go through the
  // same round-trip loop.
  const std::tuple<bool (*)(int64_t, std::string&), bool (*)(const std::string&, int64_t&), int64_t,
                   const char*>
      Cases[] = {
          {mvx::CharsetToIdent, mvx::IdentToCharset, 1, "DEFAULT_CHARSET"},
          {mvx::CharsetToIdent, mvx::IdentToCharset, 238, "EASTEUROPE_CHARSET"},
          {mvx::CharsetToIdent, mvx::IdentToCharset, 255, "OEM_CHARSET"},
          {mvx::CursorToIdent, mvx::IdentToCursor, 0, "crDefault"},
          {mvx::CursorToIdent, mvx::IdentToCursor, -21, "crHandPoint"},
          {mvx::CursorToIdent, mvx::IdentToCursor, -22, "crSize"},
      };
  for (const auto& [ToIdent, FromIdent, Value, Name] : Cases) {
    SCOPED_TRACE(Name);
    std::string Ident;
    ASSERT_TRUE(ToIdent(Value, Ident));
    EXPECT_EQ(Ident, Name);
    int64_t Back = 0;
    ASSERT_TRUE(FromIdent(Name, Back));
    EXPECT_EQ(Back, Value);
  }
  std::string Ident;
  EXPECT_FALSE(mvx::CharsetToIdent(3, Ident));
  EXPECT_FALSE(mvx::CursorToIdent(101, Ident));  // the style sheet's own hand cursor has no name
  int64_t Value = 0;
  // crSizeAll is a second name for -22. It is accepted on reading, while writing gives crSize, as
  // in the table.
  EXPECT_TRUE(mvx::IdentToCursor("crsizeall", Value));
  EXPECT_EQ(Value, -22);
}

TEST(Color, ConvertsTextsAndResolvesSystemColours) {
  EXPECT_EQ(StringToColor("clBlue"), clBlue);
  // Blue sits in the third byte and red in the lowest, which is why 255 is clRed below.
  EXPECT_EQ(StringToColor("$00FF0000"), clBlue);
  // Eight hex digits may exceed the signed range; they wrap to the same negative value that the
  // decimal text below spells out.
  EXPECT_EQ(StringToColor("$FF000008"), clWindowText);
  EXPECT_EQ(StringToColor("-16777208"), clWindowText);
  EXPECT_EQ(StringToColor("255"), clRed);
  // These fail for different reasons: no digits, a character that is no digit, trailing text, and
  // a number too large for a colour. The message quotes the text as given.
  for (const char* Bad : {"", "zz", "$", "12x", "99999999999"}) {
    SCOPED_TRACE(Bad);
    try {
      StringToColor(Bad);
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& E) {
      EXPECT_EQ(E.Message(), std::string("'") + Bad + "' is not a valid integer value");
    }
  }
  EXPECT_EQ(ColorToRGB(clWindowText), 0x000000);
  EXPECT_EQ(ColorToRGB(clWindow), 0xFFFFFF);
  // In the same byte order this is red D4, green D0, blue C8.
  EXPECT_EQ(ColorToRGB(clBtnFace), 0xC8D0D4);
  EXPECT_EQ(ColorToRGB(clInfoBk), 0xE1FFFF);
  EXPECT_EQ(ColorToRGB(TColor(0x80000005u)), 0xFFFFFF);  // the older form of a system colour
  // Ordinary colours, and clNone below, come back unchanged; only system colours are looked up.
  EXPECT_EQ(ColorToRGB(0x00123456), 0x00123456);
  EXPECT_EQ(ColorToRGB(clNone), clNone);
}

}  // namespace
