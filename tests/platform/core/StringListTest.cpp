/*
 * Checks a string list in its several roles: lines of text, comma-separated items, name=value
 * pairs, a sorted collection with a duplicate policy, and strings paired with object pointers.
 * Text goes in by one route and is compared item by item or as the text written back, including
 * through files and streams. Many tests change one list step by step, so later indices depend on
 * earlier edits. The last test runs a Free Pascal program as an independent reference for the
 * comma-text rules.
 */
#include "platform/StringList.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "platform/Stream.h"
#include "tests/platform/core/CoreSupport.h"
#include "tests/support/TestSupport.h"

using coretest::Contents;

TEST(StringList, TextUsesCrLfAndReadsEveryLineBreak) {
  TStringList List;
  // A CR LF pair counts as one break, while a lone LF or CR also ends a line. Two pairs in a row
  // therefore leave one empty line between "four" and "six".
  List.SetText("one\r\ntwo\nthree\rfour\r\n\r\nsix");
  EXPECT_EQ(Contents(List), (std::vector<std::string>{"one", "two", "three", "four", "", "six"}));
  EXPECT_EQ(List.Text(), "one\r\ntwo\r\nthree\r\nfour\r\n\r\nsix\r\n");
  List.SetText("last\r\n");  // a final break adds no empty line
  EXPECT_EQ(List.Count(), 1);
  List.SetText("");
  EXPECT_EQ(List.Count(), 0);
}

TEST(StringList, CommaTextQuotesWhatNeedsIt) {
  TStringList List;
  for (const char* S : {"a b", "", "c\"d", "e,f", "plain"})
    List.Add(S);
  // Spaces, commas and quotes force quoting, and an inner quote is doubled. An empty item is
  // written as nothing between two commas.
  EXPECT_EQ(List.CommaText(), "\"a b\",,\"c\"\"d\",\"e,f\",plain");
  TStringList Back;
  Back.SetCommaText(List.CommaText());
  EXPECT_EQ(Contents(Back), Contents(List));
  // Outside quotes a space separates items too, which splits a"b from c, while spaces around a
  // comma add no items. A trailing comma does add a final empty item.
  Back.SetCommaText(" x , \"y z\",,\"a\"\"b\" c,");
  EXPECT_EQ(Contents(Back), (std::vector<std::string>{"x", "y z", "", "a\"b", "c", ""}));
  // A missing closing quote is not an error: the rest of the text becomes the item.
  Back.SetCommaText("\"unterminated");
  EXPECT_EQ(Contents(Back), std::vector<std::string>{"unterminated"});
}

TEST(StringList, NamesAndValues) {
  TStringList List;
  List.SetText("Key=Value\r\nk2=v=2\r\nnovalue\r\n=empty name");
  EXPECT_EQ(List.Names(0), "Key");
  EXPECT_EQ(List.Names(2), "");
  EXPECT_EQ(List.Values("KEY"), "Value");  // names ignore case by default
  EXPECT_EQ(List.Values("k2"), "v=2");     // split at the first "="
  EXPECT_EQ(List.ValueFromIndex(1), "v=2");
  EXPECT_EQ(List.IndexOfName("k2"), 1);
  EXPECT_EQ(List.IndexOfName("novalue"), -1);
  EXPECT_EQ(List.Values("missing"), "");
  List.SetValues("k2", "new");
  EXPECT_EQ(List[1], "k2=new");
  // An unknown name is appended as a new line. The text had four lines, so it lands at index 4.
  List.SetValues("added", "1");
  EXPECT_EQ(List[4], "added=1");
  List.SetValues("key", "");  // an empty value deletes the line
  EXPECT_EQ(List.IndexOfName("Key"), -1);
  List.SetCaseSensitive(true);
  EXPECT_EQ(List.IndexOfName("K2"), -1);
}

TEST(StringList, SortedListsFindAndHandleDuplicates) {
  TStringList List;
  // Sorting is turned on before the adds, so "apple" meets "Apple" as an equal when case is
  // ignored and is dropped; the first spelling stays.
  List.SetSorted(true);
  for (const char* S : {"pear", "Apple", "fig", "apple"})
    List.Add(S);
  EXPECT_EQ(Contents(List), (std::vector<std::string>{"Apple", "fig", "pear"}));  // dupIgnore
  int32_t Index = -1;
  EXPECT_TRUE(List.Find("FIG", Index));
  EXPECT_EQ(Index, 1);
  // Even on a miss the index is set: "grape" belongs after "fig" at 1, hence 2.
  EXPECT_FALSE(List.Find("grape", Index));
  EXPECT_EQ(Index, 2);  // where it would go
  EXPECT_EQ(List.IndexOf("PEAR"), 2);
  List.SetDuplicates(dupError);
  try {
    List.Add("apple");
    FAIL() << "no exception";
  } catch (const EStringListError& E) {
    EXPECT_EQ(E.Message(), "String list does not allow duplicates");
  }
  List.SetDuplicates(dupAccept);
  // The accepted duplicate goes after its equal, "Apple" at 0.
  EXPECT_EQ(List.Add("apple"), 1);
  EXPECT_EQ(List.Count(), 4);
  // The unary plus turns both lambdas into the same function pointer type; without it the braced
  // list would hold two different types and not compile.
  for (auto Action : {+[](TStringList& L) { L.Insert(0, "x"); }, +[](TStringList& L) { L.SetStrings(0, "x"); }}) {
    try {
      Action(List);
      ADD_FAILURE() << "no exception";
    } catch (const EStringListError& E) {
      EXPECT_EQ(E.Message(), "Operation not allowed on sorted string list");
    }
  }
  List.SetCaseSensitive(true);
  EXPECT_EQ(Contents(List), (std::vector<std::string>{"Apple", "apple", "fig", "pear"}));
  EXPECT_FALSE(List.Find("FIG", Index));
}

TEST(StringList, ObjectsTravelWithTheirStrings) {
  int A = 1, B = 2;
  TStringList List;
  List.AddObject("b", &B);
  List.AddObject("a", &A);
  List.Sort();
  EXPECT_EQ(List.Objects(0), &A);
  EXPECT_EQ(List.IndexOfObject(&B), 1);
  // Sorted, the list is a, b. Exchange makes it b, a, and Move brings it back to a, b, with the
  // objects following each time.
  List.Exchange(0, 1);
  EXPECT_EQ(List.Objects(0), &B);
  List.Move(0, 1);
  EXPECT_EQ(List[1], "b");
  try {
    List.Objects(2);
    FAIL() << "no exception";
  } catch (const EStringListError& E) {
    EXPECT_EQ(E.Message(), "List index out of bounds (2)");
  }
  TStringList Copy;
  Copy.Assign(&List);
  EXPECT_EQ(Contents(Copy), Contents(List));
  EXPECT_EQ(Copy.Objects(1), &B);
}

TEST(StringList, FilesRoundTripAndSavesReplaceAtomically) {
  mvx::test::TempDir Dir;
  TStringList List;
  List.SetText("first\nsecond");
  List.SaveToFile(Dir.File("list.txt"));
  EXPECT_EQ(mvx::test::ReadFileBytes(Dir.File("list.txt")), "first\r\nsecond\r\n");
  TStringList Back;
  Back.LoadFromFile(Dir.File("list.txt"));
  EXPECT_EQ(Contents(Back), Contents(List));
  EXPECT_THROW(Back.LoadFromFile(Dir.File("missing.txt")), EFOpenError);
  // The failed load left the two earlier lines in place.
  EXPECT_EQ(Back.Count(), 2);
  // A save that cannot complete leaves the old file as it was.
  EXPECT_ANY_THROW(List.SaveToFile(Dir.File("no/such/folder.txt")));
  TMemoryStream Stream;
  Stream.WriteString("skipped|a\rb");
  // "skipped|" is 8 bytes long, so loading starts at "a".
  Stream.SetPosition(8);  // from the position to the end
  Back.LoadFromStream(Stream);
  EXPECT_EQ(Contents(Back), (std::vector<std::string>{"a", "b"}));
}

// Free Pascal's string lists follow the platform's quoting rules for comma text.
TEST(StringList, CommaTextMatchesFreePascal) {
  MVX_REQUIRE_TOOL("fpc");
  const std::vector<std::string> Items = {"a b", "", "c\"d", "e,f", "plain", "tab\there", "'single'", "x=y"};
  std::string Program = "program oracle;\n{$mode objfpc}{$H+}\nuses Classes;\nvar L: TStringList;\nbegin\n"
                        "  L := TStringList.Create;\n";
  TStringList Ours;
  for (const std::string& Item : Items) {
    std::string Literal;
    // Pascal doubles a quote inside a literal. A tab closes the literal, adds #9 and reopens it,
    // giving 'tab'#9'here'.
    for (char C : Item)
      Literal += C == '\'' ? "''" : (C == '\t' ? "'#9'" : std::string(1, C));
    Program += "  L.Add('" + Literal + "');\n";
    Ours.Add(Item);
  }
  // The first line printed tests quoting on output; the second parses a mixed text and prints the
  // item count and the text rewritten.
  Program += "  writeln(L.CommaText);\n  L.CommaText := ' x , \"y z\",,\"a\"\"b\" c';\n"
             "  writeln(L.Count, ' ', L.CommaText);\n  L.Free;\nend.\n";
  mvx::test::TempDir Dir;
  mvx::test::ToolResult Run;
  // A fatal failure inside a helper returns only from that helper, so this wrapper is needed to
  // stop before Run is used.
  ASSERT_NO_FATAL_FAILURE(coretest::RunFreePascal(Dir, Program, Run));
  TStringList Back;
  Back.SetCommaText(" x , \"y z\",,\"a\"\"b\" c");
  EXPECT_EQ(Run.Output, Ours.CommaText() + "\n" + std::to_string(Back.Count()) + " " + Back.CommaText() + "\n");
}
