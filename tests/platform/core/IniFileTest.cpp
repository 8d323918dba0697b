/*
 * Checks how ini text is looked up, edited and stored, mostly on a Windows-style sample with
 * irregular lines. TMemIniFile works on text in memory, given by SetContents or loaded from a
 * path, and touches the disk when UpdateFile is called; TIniFile puts a write on disk at once.
 * Edits are checked against the complete resulting text, so a change to a line that should have
 * stayed alone is caught too. The last test exchanges files with Free Pascal's own ini classes in
 * both directions.
 */
#include "platform/IniFile.h"

#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "platform/StringList.h"
#include "tests/platform/core/CoreSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// A settings file as Windows writes it, with the irregularities hand editing leaves: a comment,
// spaces around names and values, a quoted value, a duplicate key and a duplicate section.
constexpr const char* WindowsIni =
    "; settings\r\n"
    "[Options]\r\n"
    "Language=English\r\n"
    " Zoom = 150 \r\n"
    "Title=\"  spaced  \"\r\n"
    "language=second\r\n"
    "ShowRuler=1\r\n"
    "Hex=$1F\r\n"
    "Bad=12x\r\n"
    "\r\n"
    "[ PDF ]\r\n"
    "Compress=0\r\n"
    "\r\n"
    "[options]\r\n"
    "Late=ignored\r\n";

}  // namespace

using coretest::Contents;

TEST(IniFile, ReadsTheWindowsFormatFirstMatchWinning) {
  TMemIniFile Ini("");
  Ini.SetContents(WindowsIni);
  struct Case {
    const char* Section;
    const char* Key;
    const char* Expected;
  };
  // The word "default" does not occur in the sample, so getting it back proves that the lookup
  // found nothing.
  const Case Cases[] = {
      {"Options", "Language", "English"},  // the first of two keys
      {"OPTIONS", "LANGUAGE", "English"},  // names ignore case
      {"Options", "Zoom", "150"},          // spaces dropped
      {"Options", "Title", "  spaced  "},  // one pair of quotes dropped
      {"PDF", "Compress", "0"},
      {"Options", "Late", "default"},      // only the first section of a name counts
      {"Missing", "Key", "default"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::string(C.Section) + "/" + C.Key);
    EXPECT_EQ(Ini.ReadString(C.Section, C.Key, "default"), C.Expected);
  }
  EXPECT_EQ(Ini.ReadInteger("Options", "Zoom", -1), 150);
  // A leading $ marks hexadecimal: $1F is 16 + 15 = 31.
  EXPECT_EQ(Ini.ReadInteger("Options", "Hex", -1), 31);
  // A value that is not a number as a whole gives the default; the leading 12 is not used.
  EXPECT_EQ(Ini.ReadInteger("Options", "Bad", -1), -1);
  EXPECT_EQ(Ini.ReadInteger("Options", "Language", 7), 7);
  // Here and in the next line the default is the opposite of the stored value, so a failed lookup
  // could not pass unnoticed.
  EXPECT_TRUE(Ini.ReadBool("Options", "ShowRuler", false));
  EXPECT_FALSE(Ini.ReadBool("PDF", "Compress", true));
  EXPECT_TRUE(Ini.ReadBool("PDF", "Missing", true));
  EXPECT_TRUE(Ini.ReadBool("Options", "Zoom", false));  // any integer but 0 is true
  EXPECT_TRUE(Ini.SectionExists("pdf"));
  EXPECT_FALSE(Ini.SectionExists("Form"));
  EXPECT_TRUE(Ini.ValueExists("Options", "zoom"));
  EXPECT_FALSE(Ini.ValueExists("PDF", "Zoom"));
  TStringList Names;
  Ini.ReadSections(Names);
  // Names come in file order without the spaces inside the brackets, and the second [options] is
  // not listed again.
  EXPECT_EQ(Contents(Names), (std::vector<std::string>{"Options", "PDF"}));
  Ini.ReadSection("Options", Names);
  // Both spellings of the duplicate key are listed, although a lookup reaches just the first. The
  // section names from the previous call are gone: each read replaces the list.
  EXPECT_EQ(Contents(Names), (std::vector<std::string>{"Language", "Zoom", "Title", "language", "ShowRuler", "Hex", "Bad"}));
  Ini.ReadSectionValues("PDF", Names);
  EXPECT_EQ(Contents(Names), std::vector<std::string>{"Compress=0"});
}

TEST(IniFile, IntegerEdgeCases) {
  TMemIniFile Ini("");
  // The default is 1 throughout and no key holds that value, so a result of 1 means the text was
  // refused.
  Ini.SetContents("[S]\r\na=-2147483648\r\nb=2147483648\r\nc=0x10\r\nd=$FFFFFFFF\r\ne=\r\nf=+5\r\ng=-\r\n");
  EXPECT_EQ(Ini.ReadInteger("S", "a", 1), INT32_MIN);
  EXPECT_EQ(Ini.ReadInteger("S", "b", 1), 1);  // beyond 32 bits
  EXPECT_EQ(Ini.ReadInteger("S", "c", 1), 16);
  // Hexadecimal digits are taken as a 32-bit pattern, so $FFFFFFFF is -1, while the decimal
  // 2147483648 above, one past the largest int32_t, is refused.
  EXPECT_EQ(Ini.ReadInteger("S", "d", 1), -1);
  EXPECT_EQ(Ini.ReadInteger("S", "e", 1), 1);
  EXPECT_EQ(Ini.ReadInteger("S", "f", 1), 5);
  EXPECT_EQ(Ini.ReadInteger("S", "g", 1), 1);
}

TEST(IniFile, WritesKeepUnchangedLinesAndTheWindowsLayout) {
  TMemIniFile Ini("");
  Ini.SetContents(WindowsIni);
  // The whole line is written anew, so " Zoom = 150 " also loses its spaces and becomes
  // "Zoom=200".
  Ini.WriteString("options", "Zoom", "200");  // replaced where it is, keeping the key's spelling
  Ini.WriteInteger("Options", "New", -5);     // after the section's last key
  Ini.WriteBool("Form", "Visible", true);     // a new section at the end
  Ini.WriteBool("Form", "Hidden", false);
  // Removes the section's last remaining key; the header and the blank line after it stay.
  Ini.DeleteKey("PDF", "compress");
  // Erasing a section that does not exist changes nothing and raises no error.
  Ini.EraseSection("Missing");
  // Comment, quotes and duplicate keys survive as they were. New goes after Bad but before the
  // blank line that ends the section, and a blank line is added ahead of [Form]. The header "[ PDF
  // ]" comes back as "[PDF]", without its inner spaces.
  EXPECT_EQ(Ini.Contents(),
            "; settings\r\n"
            "[Options]\r\n"
            "Language=English\r\n"
            "Zoom=200\r\n"
            "Title=\"  spaced  \"\r\n"
            "language=second\r\n"
            "ShowRuler=1\r\n"
            "Hex=$1F\r\n"
            "Bad=12x\r\n"
            "New=-5\r\n"
            "\r\n"
            "[PDF]\r\n"
            "\r\n"
            "[options]\r\n"
            "Late=ignored\r\n"
            "\r\n"
            "[Form]\r\n"
            "Visible=1\r\n"
            "Hidden=0\r\n");
  // With the first section gone, lookups reach the second one, so Late is found where it gave the
  // default before.
  Ini.EraseSection("options");  // the first of the two
  EXPECT_EQ(Ini.ReadString("Options", "Late", ""), "ignored");
}

TEST(IniFile, NamesAndValuesCannotBreakTheLineStructure) {
  TMemIniFile Ini("");
  Ini.WriteString("S", "Key", "one\r\n[Injected]\r\nx=y");
  // Each CR and each LF becomes one space, which is why two spaces stand where a line ended. The
  // text stays on its key's line and cannot start a section.
  EXPECT_EQ(Ini.ReadString("S", "Key", ""), "one  [Injected]  x=y");
  EXPECT_FALSE(Ini.SectionExists("Injected"));
  // Unlike values, names are refused and not altered. Written out, "a=b" would read back as key a,
  // ";comment" as a comment and "[x" as the start of a section header.
  for (const char* Bad : {"a=b", "a\nb", "", " ", ";comment", "[x"}) {
    SCOPED_TRACE(Bad);
    try {
      Ini.WriteString("S", Bad, "v");
      ADD_FAILURE() << "no exception";
    } catch (const EIniFileException& E) {
      // The message quotes the name unchanged, even when it holds a line break or is empty.
      EXPECT_EQ(E.Message(), std::string("Invalid ini file name '") + Bad + "'");
    }
  }
  // A "]" would end the header early, and a CR could break its line.
  for (const char* Bad : {"a]b", "a\rb", ""})
    EXPECT_THROW(Ini.WriteString(Bad, "k", "v"), EIniFileException);
}

TEST(IniFile, FilesRoundTripAndWriteThroughWhenAsked) {
  mvx::test::TempDir Dir;
  const std::string Path = Dir.File("MVX.ini");
  {
    TMemIniFile Ini(Path);  // missing file: empty
    EXPECT_FALSE(Ini.SectionExists("Options"));
    Ini.WriteString("Options", "Name", "Value");
    Ini.WriteInteger("PDF", "Quality", 90);
    // F_OK asks whether the file exists at all: neither opening a missing file nor writing values
    // creates it.
    EXPECT_EQ(::access(Path.c_str(), F_OK), -1);  // nothing written yet
    Ini.UpdateFile();
  }
  // Sections are separated by one blank line, with none before the first or after the last.
  EXPECT_EQ(mvx::test::ReadFileBytes(Path), "[Options]\r\nName=Value\r\n\r\n[PDF]\r\nQuality=90\r\n");
  {
    TIniFile File(Path);
    TCustomIniFile& Ini = File;  // settings code sees only the common interface
    EXPECT_EQ(Ini.ReadInteger("pdf", "quality", 0), 90);
    Ini.WriteBool("Options", "On", true);  // on disk at once
    // Opens the same path a second time while File is still alive, so the value must have reached
    // the disk during WriteBool and not in a destructor.
    EXPECT_EQ(TMemIniFile(Path).ReadString("Options", "On", ""), "1");
  }
  // The folder does not exist, yet opening and writing still succeed because they work in memory;
  // the error appears when UpdateFile runs.
  TMemIniFile Unwritable(Dir.File("no/such/folder/a.ini"));
  Unwritable.WriteString("S", "K", "V");
  try {
    Unwritable.UpdateFile();
    FAIL() << "no exception";
  } catch (const EIniFileException& E) {
    EXPECT_EQ(E.Message(), "Unable to write to " + Dir.File("no/such/folder/a.ini"));
  }
}

// Free Pascal's ini classes follow the platform's conventions: what it writes we read, and
// what we write it reads.
TEST(IniFile, FreePascalReadsWhatWeWriteAndBack) {
  MVX_REQUIRE_TOOL("fpc");
  mvx::test::TempDir Dir;
  TMemIniFile Ours(Dir.File("ours.ini"));
  Ours.WriteString("Options", "Name", "Value with spaces");
  Ours.WriteInteger("Options", "Count", -5);
  Ours.WriteBool("Options", "On", true);
  Ours.WriteBool("PDF", "Off", false);
  // Must come before the Pascal program runs, since that program reads ours.ini from disk.
  Ours.UpdateFile();
  // One run covers both directions: it reads ours.ini, then writes theirs.ini. The names differ in
  // case from the stored ones, and each default differs from the stored value, so a failed lookup
  // would print ?, 0, FALSE or TRUE instead.
  const std::string Program =
      "program oracle;\n{$mode objfpc}{$H+}\nuses Classes, SysUtils, IniFiles;\n"
      "var F: TIniFile;\nbegin\n"
      "  F := TIniFile.Create('" + Dir.File("ours.ini") + "');\n"
      "  writeln(F.ReadString('options', 'NAME', '?'), '|', F.ReadInteger('Options', 'Count', 0), '|',\n"
      "    F.ReadBool('Options', 'On', False), '|', F.ReadBool('PDF', 'Off', True));\n"
      "  F.Free;\n"
      "  F := TIniFile.Create('" + Dir.File("theirs.ini") + "');\n"
      "  F.WriteString('Options', 'Name', 'Value');\n  F.WriteInteger('Options', 'Count', 42);\n"
      "  F.WriteBool('Options', 'On', True);\n  F.WriteBool('PDF', 'Off', False);\n"
      "  F.UpdateFile;\n  F.Free;\nend.\n";
  mvx::test::ToolResult Run;
  ASSERT_NO_FATAL_FAILURE(coretest::RunFreePascal(Dir, Program, Run));
  // The file stores 1 and 0; TRUE and FALSE are how Pascal's writeln prints a Boolean.
  EXPECT_EQ(Run.Output, "Value with spaces|-5|TRUE|FALSE\n");
  // Opened after the run because the program creates this file. Its lines end in a bare LF, so
  // these reads also show that CRLF is not required.
  TMemIniFile Theirs(Dir.File("theirs.ini"));
  EXPECT_EQ(Theirs.ReadString("Options", "Name", ""), "Value");
  EXPECT_EQ(Theirs.ReadInteger("Options", "Count", 0), 42);
  EXPECT_TRUE(Theirs.ReadBool("Options", "On", false));
  EXPECT_FALSE(Theirs.ReadBool("PDF", "Off", true));
  // Both lay the file out alike; only the line ends differ (theirs are this system's LF).
  std::string Normalised = Ours.Contents();
  // Each round shortens the text by one character, so the search from the start ends once no CRLF
  // is left.
  for (size_t At; (At = Normalised.find("\r\n")) != std::string::npos;)
    Normalised.replace(At, 2, "\n");
  EXPECT_EQ(mvx::test::ReadFileBytes(Dir.File("theirs.ini")),
            "[Options]\nName=Value\nCount=42\nOn=1\n\n[PDF]\nOff=0\n");
  EXPECT_EQ(Normalised, "[Options]\nName=Value with spaces\nCount=-5\nOn=1\n\n[PDF]\nOff=0\n");
}
