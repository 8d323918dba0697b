// The object text form: the platform's layout, binary -> text -> binary identity, Free
// Pascal's converters as an oracle in both directions, and text that does not parse.
#include <gtest/gtest.h>

#include "platform/ComponentStream.h"
#include "platform/Exception.h"
#include "platform/ObjectText.h"
#include "tests/platform/streaming/Fixtures.h"
#include "tests/support/TestSupport.h"

namespace {

std::string Data(const std::string& Name) {
  return mvx::test::ReadFileBytes(mvx::test::DataPath("streaming/" + Name));
}

TEST(ObjectText, ConvertsFixturesToThePlatformsTextForm) {
  for (const char* Name : {"component-plain", "holder"}) {
    SCOPED_TRACE(Name);
    const std::string Text = mvx::ObjectBinaryToText(Data(std::string(Name) + ".bin"));
    EXPECT_EQ(Text, Data(std::string("text/") + Name + ".txt"));
    EXPECT_EQ(mvx::ObjectTextToBinary(Text), Data(std::string(Name) + ".bin"));
  }
}

// A stream with every value kind the text form can carry, written with the writer directly.
std::string EveryValueKind() {
  TMemoryStream Stream;
  TWriter W(Stream);
  W.WriteSignature();
  W.Stream().WriteUInt8(0xF0 | ffInherited | ffChildPos);  // prefix: inherited, child position 3
  W.WriteInteger(3);
  W.WriteStr("TThing");
  W.WriteStr("Thing1");
  W.WriteStr("Long");
  W.WriteString(std::string(150, 'x') + "\x01" + std::string(20, 'y'));
  W.WriteStr("Wide");
  W.WriteWideString(u"Caf\u00E9 \u20AC 'q'");
  W.WriteStr("Empty");
  W.WriteString("");
  W.WriteStr("Big");
  W.WriteInteger(int64_t(1) << 40);
  W.WriteStr("Negative");
  W.WriteInteger(-70000);
  W.WriteStr("Ratio");
  W.WriteFloat(1.5L);
  W.WriteStr("Tiny");
  W.WriteFloat(-2.5e-5L);
  W.WriteStr("Single");
  W.WriteSingle(0.25f);
  W.WriteStr("Money");
  W.WriteCurrency(125000);
  W.WriteStr("When");
  W.WriteDate(45000.5);
  W.WriteStr("NoSet");
  W.WriteValue(vaSet);
  W.WriteStr("");
  W.WriteStr("Ref");
  W.WriteIdent("nil");
  W.WriteStr("Blob");
  W.WriteBinary(std::string(70, '\xAB'));
  W.WriteStr("Items");
  W.WriteValue(vaCollection);
  W.WriteInteger(5);  // an item carrying its index
  W.WriteListBegin();
  W.WriteListEnd();
  W.WriteListEnd();
  W.WriteListEnd();      // end of properties
  W.WriteStr("TChild");  // one child
  W.WriteStr("");
  W.WriteListEnd();
  W.WriteListEnd();
  W.WriteListEnd();  // end of children
  return Stream.Bytes();
}

TEST(ObjectText, BinaryToTextToBinaryGivesTheSameBytes) {
  for (const std::string& Binary :
       {Data("component-plain.bin"), Data("holder.bin"), EveryValueKind()}) {
    const std::string Text = mvx::ObjectBinaryToText(Binary);
    EXPECT_EQ(mvx::ObjectTextToBinary(Text), Binary) << Text;
  }
}

TEST(ObjectText, WritesLongStringsAndBinaryOverSeveralLines) {
  const std::string Text = mvx::ObjectBinaryToText(EveryValueKind());
  EXPECT_NE(Text.find("inherited Thing1: TThing [3]\r\n"), std::string::npos);
  // Long strings start on their own line and are cut every 64 characters with " +".
  EXPECT_NE(Text.find("  Long = \r\n    '" + std::string(64, 'x') + "' +\r\n    '"),
            std::string::npos);
  EXPECT_NE(Text.find("#1'yyyy"), std::string::npos);
  EXPECT_NE(Text.find("  Wide = 'Caf'#233' '#8364' '#39'q'#39\r\n"), std::string::npos);
  EXPECT_NE(Text.find("  Ratio = 1.5\r\n"), std::string::npos);
  EXPECT_NE(Text.find("  Tiny = -2.5E-5\r\n"), std::string::npos);
  EXPECT_NE(Text.find("  Money = 12.5c\r\n"), std::string::npos);
  std::string Ab32;
  for (int I = 0; I < 32; ++I)
    Ab32 += "AB";
  EXPECT_NE(
      Text.find("  Blob = {\r\n    " + Ab32 + "\r\n    " + Ab32 + "\r\n    ABABABABABAB}\r\n"),
      std::string::npos);
  EXPECT_NE(Text.find("  Items = <\r\n    item [5]\r\n    end>\r\n"), std::string::npos);
  EXPECT_NE(Text.find("  object TChild\r\n  end\r\nend\r\n"), std::string::npos);
}

TEST(ObjectText, ReadsHexadecimalNumbersAndCodesAsThePlatformWritesThem) {
  const std::string Text =
      "object A: TFixtureCell\n  Tag = $FF000008\n  Caption = #$41'b'#67 +\n 'd'\nend\n";
  TMemoryStream Stream;
  Stream.WriteString(mvx::ObjectTextToBinary(Text));
  Stream.SetPosition(0);
  TReader Reader(Stream);
  Reader.ReadSignature();
  EXPECT_EQ(Reader.ReadStr(), "TFixtureCell");
  EXPECT_EQ(Reader.ReadStr(), "A");
  EXPECT_EQ(Reader.ReadStr(), "Tag");
  EXPECT_EQ(Reader.ReadInteger(), int32_t(0xFF000008u));
  EXPECT_EQ(Reader.ReadStr(), "Caption");
  EXPECT_EQ(Reader.ReadString(), "AbCd");

  // Out-of-range numbers keep to their types: the most negative 64-bit value, an infinite
  // single.
  const std::string Edge =
      mvx::ObjectTextToBinary("object A: T\n  X = -$8000000000000000\n  Y = 1E300s\nend");
  EXPECT_NE(Edge.find(std::string("\x13\x00\x00\x00\x00\x00\x00\x00\x80", 9)), std::string::npos);
  EXPECT_NE(Edge.find(std::string("\x0F\x00\x00\x80\x7F", 5)), std::string::npos);
}

TEST(ObjectText, RejectsTextThatDoesNotParse) {
  const std::pair<const char*, const char*> Cases[] = {
      {"", "Line 1: 'object' expected"},
      {"thing A: T\nend", "Line 1: 'object' expected"},
      {"object A: T\n  X = 1\n", "Line 3: identifier expected"},
      {"object A: T\n  X 1\nend", "Line 2: '=' expected"},
      {"object A: T\n  X = 'open\nend", "Line 2: unterminated string"},
      {"object A: T\n  X = {ABC}\nend", "Line 2: invalid binary value"},
      {"object A: T\n  X = {AB", "Line 2: '}' expected"},
      {"object A: T\n  X = #70000\nend", "Line 2: invalid character code"},
      {"object A: T\n  X = (1 2\nend", "Line 3: ')' expected"},
      {"object A: T\n  X = <\n item\n  Y = 1\n>\nend", "Line 5: identifier expected"},
      {"object A: T\n  X = 99999999999999999999\nend", "Line 2: invalid integer"},
      {"object A: T\nend\nextra", "Line 3: end of text expected"},
      {"object A: T\n  X = 1E300c\nend", "Line 2: invalid currency value"},
  };
  for (const auto& [Text, Message] : Cases) {
    SCOPED_TRACE(Text);
    try {
      mvx::ObjectTextToBinary(Text);
      ADD_FAILURE() << "no error";
    } catch (const EReadError& E) {
      EXPECT_EQ(E.Message(), Message);
    }
  }
  // Nesting deeper than the bound is refused, not followed.
  std::string Deep = "object A: T\n  X = ";
  Deep += std::string(200, '(') + std::string(200, ')') + "\nend\n";
  EXPECT_THROW(mvx::ObjectTextToBinary(Deep), EReadError);
  EXPECT_THROW(mvx::ObjectBinaryToText(Data("component-plain.bin").substr(0, 40)), EReadError);
}

// Found by the fuzz target: a byte with the component-prefix pattern (0xF0 | flags) where a list
// element belongs was taken as a value that the converter then never consumed.
TEST(ObjectText, RejectsAPrefixByteInsideAList) {
  const std::string Bytes = Data("list-prefix-byte.bin");
  try {
    mvx::ObjectBinaryToText(Bytes);
    ADD_FAILURE() << "no error";
  } catch (const EReadError& E) {
    EXPECT_EQ(E.Message(), "Invalid stream format");
  }
}

// Free Pascal's converters: its parser reads our text into the golden bytes, and our parser
// reads its text into them too.
TEST(ObjectText, FreePascalConvertsTheSameWay) {
  MVX_REQUIRE_TOOL("fpc");
  mvx::test::TempDir Dir;
  const auto Build = fixtures::BuildFixtureOracle(Dir);
  ASSERT_EQ(Build.ExitCode, 0) << Build.Output << Build.Errors;
  const std::string Oracle = Dir.File("FixtureOracle");
  for (const char* Name : {"component-plain", "holder"}) {
    SCOPED_TRACE(Name);
    const std::string Binary = Data(std::string(Name) + ".bin");
    mvx::test::WriteFileBytes(Dir.File("ours.txt"), mvx::ObjectBinaryToText(Binary));
    ASSERT_EQ(
        mvx::test::RunTool({Oracle, "--text2bin", Dir.File("ours.txt"), Dir.File("theirs.bin")})
            .ExitCode,
        0);
    EXPECT_EQ(mvx::test::ReadFileBytes(Dir.File("theirs.bin")), Binary);

    mvx::test::WriteFileBytes(Dir.File("in.bin"), Binary);
    ASSERT_EQ(mvx::test::RunTool({Oracle, "--bin2text", Dir.File("in.bin"), Dir.File("theirs.txt")})
                  .ExitCode,
              0);
    EXPECT_EQ(mvx::ObjectTextToBinary(mvx::test::ReadFileBytes(Dir.File("theirs.txt"))), Binary);
  }
}

}  // namespace
