// The document converters: which of them a PATH has gives the list, the filter and the
// converter a file goes to; stand-ins show the command each gets and the ErrorCode of each way
// a run fails, with nothing reaching the editor then and no private folder left; the installed
// converters import files of their masks made here.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/layout/MarrowView.h"
#include "engine/model/FontInfo.h"
#include "engine/model/MVStyle.h"
#include "engine/model/StandaloneMVData.h"
#include "formats/Startup.h"
#include "formats/office/OfficeConverter.h"
#include "platform/CodePage.h"
#include "platform/FailureReason.h"
#include "tests/support/TestSupport.h"

namespace mvx::test {
namespace {

namespace fs = std::filesystem;
using mvx::TMVOfficeConverter;

void WriteScript(const std::string& Path, const std::string& Body) {
  WriteFileBytes(Path, "#!/bin/sh\n" + Body + "\n");
  ::chmod(Path.c_str(), 0755);
}

std::vector<std::string> Split(const std::string& Text, char By) {
  std::vector<std::string> Parts;
  size_t From = 0;
  for (size_t At = Text.find(By); At != std::string::npos; At = Text.find(By, From)) {
    Parts.push_back(Text.substr(From, At - From));
    From = At + 1;
  }
  Parts.push_back(Text.substr(From));
  return Parts;
}

// A viewer's document text, paragraphs joined with "|", bold items between "*".
std::string Describe(const TCustomMVData& Data, const TMVStyle& Sheet) {
  std::string Out;
  for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
    if (I > 0 && Data.StartsParagraphAt(I))
      Out += "|";
    const int32_t StyleNo = Data.GetItemStyleNo(I);
    if (StyleNo < 0)
      continue;
    const bool Bold = Sheet.TextStyles().Items(StyleNo)->Style().Contains(fsBold);
    const std::string Text = mvx::WideToUtf8(Data.GetItemTextW(I));
    Out += Bold ? "*" + Text + "*" : Text;
  }
  return Out;
}

// Private folders of the code under test go into Temp; stand-ins live in Bin, the only folder
// on PATH.
class OfficeConverter : public ::testing::Test {
protected:
  void SetUp() override {
    mvx::RegisterEngineAndFormats();
    Environment.Set("TMPDIR", Temp.Path());
    Environment.Set("PATH", Bin.Path());
  }
  void ExpectNoFolderLeft() { EXPECT_TRUE(fs::is_empty(Temp.Path())); }
  // A stand-in that records its arguments, one a line, in Calls, then runs Body.
  void StandIn(const char* Program, const std::string& Body) {
    WriteScript(Bin.File(Program),
                "for A; do printf '%s\\n' \"$A\"; done > '" + Calls.File(Program) + "'\n" + Body);
  }
  std::vector<std::string> CallOf(const char* Program) {
    std::vector<std::string> Lines = Split(ReadFileBytes(Calls.File(Program)), '\n');
    Lines.pop_back();
    return Lines;
  }

  TempDir Temp, Bin, Calls, Documents;
  TScopedEnvironment Environment;
};

// The converters a PATH has, in their order, and the converter of a few extensions.
TEST_F(OfficeConverter, ThePathGivesTheListFilterAndConverterOfAFile) {
  struct TCase {
    std::vector<const char*> Programs;
    bool ExcludeHTML;
    std::vector<std::string> Names;
    // The converter of each of these files (-1: none).
    int Docx, Md, Abw, Html, Wpd, Xyz;
  };
  const std::vector<TCase> Cases = {
      {{}, false, {}, -1, -1, -1, -1, -1, -1},
      {{"pandoc"}, false, {"Pandoc"}, 0, 0, -1, 0, -1, -1},
      {{"abiword"}, false, {"AbiWord"}, 0, -1, 0, 0, 0, -1},
      {{"abiword", "soffice"}, false, {"LibreOffice", "AbiWord"}, 0, -1, 0, 0, 0, -1},
      {{"pandoc", "abiword", "soffice"},
       false,
       {"LibreOffice", "Pandoc", "AbiWord"},
       0,
       1,
       0,
       0,
       0,
       -1},
      {{"pandoc", "abiword", "soffice"},
       true,
       {"LibreOffice", "Pandoc", "AbiWord"},
       0,
       1,
       0,
       -1,
       0,
       -1},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.Programs.size()) + " programs, HTML " +
                 (Case.ExcludeHTML ? "excluded" : "kept"));
    for (const auto& Entry : fs::directory_iterator(Bin.Path()))
      fs::remove(Entry.path());
    for (const char* Program : Case.Programs)
      WriteScript(Bin.File(Program), "exit 0");
    for (bool WithExtensions : {false, true}) {
      TMVOfficeConverter Converter;
      Converter.ExcludeHTMLImportConverter = Case.ExcludeHTML;
      Converter.ExtensionsInFilter = WithExtensions;
      std::vector<std::string> Names;
      for (const auto& Info : Converter.GetImportConverters()) {
        Names.push_back(Info.Name);
        EXPECT_EQ(fs::path(Info.Path).parent_path(), fs::path(Bin.Path()));
        EXPECT_EQ(Info.Filter.find("*.html") != std::string::npos, !Case.ExcludeHTML);
        for (const std::string& Mask : Split(Info.Filter, ';'))
          EXPECT_TRUE(Mask.size() > 2 && Mask.compare(0, 2, "*.") == 0) << Mask;
      }
      EXPECT_EQ(Names, Case.Names);
      // "Name|masks" (or "Name (masks)|masks") for each, joined by "|".
      std::string Filter = "unchanged";
      Converter.GetImportFilter(Filter);
      if (Case.Names.empty()) {
        EXPECT_EQ(Filter, "");
      } else {
        const std::vector<std::string> Fields = Split(Filter, '|');
        ASSERT_EQ(Fields.size(), 2 * Case.Names.size()) << Filter;
        for (size_t I = 0; I < Case.Names.size(); ++I) {
          const std::string& Masks = Converter.GetImportConverters()[I].Filter;
          EXPECT_EQ(Fields[2 * I],
                    WithExtensions ? Case.Names[I] + " (" + Masks + ")" : Case.Names[I]);
          EXPECT_EQ(Fields[2 * I + 1], Masks);
        }
      }
      EXPECT_EQ(Converter.ConverterFor("a.docx"), Case.Docx);
      EXPECT_EQ(Converter.ConverterFor("/x/b.DOCX"), Case.Docx);
      EXPECT_EQ(Converter.ConverterFor("notes.md"), Case.Md);
      EXPECT_EQ(Converter.ConverterFor("old.abw"), Case.Abw);
      EXPECT_EQ(Converter.ConverterFor("page.Html"), Case.Html);
      EXPECT_EQ(Converter.ConverterFor("doc.wpd"), Case.Wpd);
      EXPECT_EQ(Converter.ConverterFor("data.xyz"), Case.Xyz);
      EXPECT_EQ(Converter.ConverterFor("docx"), -1);
    }
  }
  // The list is made once: a converter installed later is not seen by the same component, nor
  // does the exclusion set later change it.
  TMVOfficeConverter Converter;
  EXPECT_EQ(Converter.GetImportConverters().size(), 3u);
  fs::remove(Bin.File("pandoc"));
  Converter.ExcludeHTMLImportConverter = false;
  EXPECT_EQ(Converter.GetImportConverters().size(), 3u);
  EXPECT_EQ(TMVOfficeConverter().GetImportConverters().size(), 2u);
}

// What each converter is given: its options, a private folder for its output and the file's
// absolute path, so no name reads as an option.
TEST_F(OfficeConverter, EachProgramGetsItsCommand) {
  const std::string Rtf = "{\\rtf1\\ansi converted {\\b words}\\par}";
  StandIn("pandoc", "printf '%s' '" + Rtf + "' > \"$6\"");
  StandIn("abiword", "printf '%s' '" + Rtf + "' > \"$3\"");
  // The suite writes DIR/NAME.rtf for NAME.EXT.
  StandIn("soffice", "N=${8##*/}; printf '%s' '" + Rtf + "' > \"$7/${N%.*}.rtf\"");
  const std::string Profiles = Documents.File("settings folder");
  const std::string File = Documents.File("-n two words.docx");
  WriteFileBytes(File, "anything");
  const fs::path Caller = fs::current_path();
  fs::current_path(Documents.Path());
  struct TCase {
    const char* Program;
    int Index;
  };
  for (const TCase& Case : {TCase{"soffice", 0}, TCase{"pandoc", 1}, TCase{"abiword", 2}}) {
    SCOPED_TRACE(Case.Program);
    TMVOfficeConverter Converter;
    Converter.ProfileFolder = Profiles;
    ASSERT_EQ(Converter.GetImportConverters().size(), 3u);
    std::vector<int> Percents;
    Converter.OnConverting = [&](TMVOfficeConverter& Sender, int Percent) {
      EXPECT_EQ(&Sender, &Converter);
      Percents.push_back(Percent);
    };
    // Named relative to the caller's folder.
    ASSERT_TRUE(Converter.ImportRTF("-n two words.docx", Case.Index)) << Converter.FailureText();
    EXPECT_EQ(Converter.ErrorCode, 0);
    EXPECT_EQ(Converter.RTF(), Rtf);
    EXPECT_EQ(Percents, (std::vector<int>{0, 100}));
    const std::vector<std::string> Call = CallOf(Case.Program);
    ASSERT_FALSE(Call.empty());
    EXPECT_EQ(Call.back(), File);
    // The output folder: private, below the temporary folder, gone now.
    std::vector<std::string> Expected;
    const std::string Private = Call.size() > 6 ? Call[6] : "";
    if (std::string(Case.Program) == "soffice") {
      Expected = {"-env:UserInstallation=file://" + Documents.Path() +
                      "/settings%20folder/OfficeProfile",
                  "--headless",
                  "--norestore",
                  "--convert-to",
                  "rtf:Rich Text Format",
                  "--outdir",
                  Private,
                  File};
      EXPECT_TRUE(fs::is_directory(Profiles + "/OfficeProfile"));
      EXPECT_EQ(fs::status(Profiles + "/OfficeProfile").permissions() & fs::perms::all,
                fs::perms::owner_all);
    } else if (std::string(Case.Program) == "pandoc") {
      const std::string Out = Call.size() > 5 ? Call[5] : "";
      Expected = {"--sandbox", "-s", "-t", "rtf", "-o", Out, File};
      EXPECT_EQ(fs::path(Out).filename(), "out.rtf");
    } else {
      const std::string Out = Call.size() > 2 ? Call[2] : "";
      Expected = {"--to=rtf", "-o", Out, File};
      EXPECT_EQ(fs::path(Out).filename(), "out.rtf");
    }
    EXPECT_EQ(Call, Expected);
    ExpectNoFolderLeft();
  }
  fs::current_path(Caller);
}

// Each way a run fails gives its ErrorCode and a reason; nothing reaches the editor and no
// private folder is left.
TEST_F(OfficeConverter, AFailedRunGivesItsErrorCode) {
  const std::string File = Documents.File("doc.md");
  WriteFileBytes(File, "# Title\n");
  const std::string Blocked = Documents.File("blocked");
  WriteFileBytes(Blocked, "a file where a folder should be");
  struct TCase {
    const char* Name;
    const char* Program;
    std::string Script;  // empty: written as an executable without an interpreter line
    uint16_t ErrorCode;
    std::string Reason;
    const char* TempFolder = nullptr;  // TMPDIR for the run
    const char* Profile = nullptr;     // ProfileFolder
    // The document tool's road (default time limit, no profile folder) fails the same way.
    bool Tool = true;
  };
  const std::vector<TCase> Cases = {
      {"cannot start", "pandoc", "", TMVOfficeConverter::ecCannotStart, "could not be started"},
      {"writes no RTF", "pandoc", "echo 'nothing to say' >&2", TMVOfficeConverter::ecNoRTF,
       "wrote no RTF: nothing to say"},
      {"writes an empty file", "pandoc", ": > \"$6\"", TMVOfficeConverter::ecNoRTF, "wrote no RTF"},
      {"writes something else", "pandoc", "echo 'plain text' > \"$6\"", TMVOfficeConverter::ecNoRTF,
       "wrote no RTF"},
      {"exits 1 after writing RTF", "pandoc",
       "printf '{\\\\rtf1 partial' > \"$6\"; echo 'pandoc: broken input' >&2; exit 1",
       TMVOfficeConverter::ecExitStatus + 1, "ended with exit status 1: pandoc: broken input"},
      {"exits 64", "pandoc", "exit 64", TMVOfficeConverter::ecExitStatus + 64,
       "ended with exit status 64"},
      {"killed", "pandoc", "kill -KILL $$", TMVOfficeConverter::ecExitStatus + 128 + 9,
       "was ended by signal 9"},
      {"hangs", "pandoc", "exec /bin/sleep 100", TMVOfficeConverter::ecTimeout,
       "did not end within 1 seconds", nullptr, nullptr, false},
      {"no private folder", "pandoc", "exit 0", TMVOfficeConverter::ecNoFolder,
       "no private temporary folder could be made", "/nonexistent/mvx"},
      {"no profile", "soffice", "exit 0", TMVOfficeConverter::ecNoFolder, "cannot be made", nullptr,
       "blocked", false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    for (const auto& Entry : fs::directory_iterator(Bin.Path()))
      fs::remove(Entry.path());
    if (Case.Script.empty()) {
      WriteFileBytes(Bin.File(Case.Program), "exit 0\n");
      ::chmod(Bin.File(Case.Program).c_str(), 0755);
    } else {
      StandIn(Case.Program, Case.Script);
    }
    TScopedEnvironment Run;
    if (Case.TempFolder)
      Run.Set("TMPDIR", Case.TempFolder);
    TMVOfficeConverter Converter;
    Converter.TimeLimitSeconds = 1;
    if (Case.Profile)
      Converter.ProfileFolder = Documents.File(Case.Profile);
    std::vector<int> Percents;
    Converter.OnConverting = [&](TMVOfficeConverter&, int Percent) { Percents.push_back(Percent); };
    TMVStyle Sheet;
    TMarrowView Editor;
    Editor.SetStyle(&Sheet);
    Editor.MVData().AddTextNoTag("kept", 0, 0);
    EXPECT_FALSE(Converter.ImportToEditor(File, Editor, 0));
    EXPECT_EQ(Converter.ErrorCode, Case.ErrorCode);
    EXPECT_NE(Converter.FailureText().find(Case.Reason), std::string::npos)
        << Converter.FailureText();
    EXPECT_EQ(Percents, (std::vector<int>{0, 100}));
    EXPECT_EQ(Describe(Editor.MVData(), Sheet), "kept");
    ExpectNoFolderLeft();
    if (!Case.Tool)
      continue;
    TMVStandaloneData Document(&Sheet);
    mvx::ClearFailureReason();
    EXPECT_FALSE(mvx::ReadConvertedDocument(File, Document));
    EXPECT_NE(mvx::FailureReason().find(Case.Reason), std::string::npos) << mvx::FailureReason();
    EXPECT_EQ(Document.GetItemCount(), 0);
  }
  // A converter number that is not there.
  TMVOfficeConverter Converter;
  EXPECT_FALSE(Converter.ImportRTF(File, 1));
  EXPECT_EQ(Converter.ErrorCode, TMVOfficeConverter::ecCannotStart);
  EXPECT_FALSE(Converter.ImportRTF(File, -1));
  // No converter reads the file.
  TMVStyle Sheet;
  TMVStandaloneData Document(&Sheet);
  mvx::ClearFailureReason();
  EXPECT_FALSE(mvx::ReadConvertedDocument(Documents.File("data.xyz"), Document));
  EXPECT_EQ(mvx::FailureReason(), "no installed document converter reads \".xyz\" files");
  fs::remove(Bin.File("pandoc"));
  fs::remove(Bin.File("soffice"));
  mvx::ClearFailureReason();
  EXPECT_FALSE(mvx::ReadConvertedDocument(File, Document));
  EXPECT_EQ(mvx::FailureReason(), "no document converter is installed");
}

// A successful conversion is appended to the editor's document.
TEST_F(OfficeConverter, TheRTFIsAppendedToTheEditor) {
  StandIn("pandoc", "printf '%s' '{\\rtf1\\ansi converted {\\b words}\\par}' > \"$6\"");
  const std::string File = Documents.File("doc.md");
  WriteFileBytes(File, "# Title\n");
  TMVStyle Sheet;
  TMarrowView Editor;
  Editor.SetStyle(&Sheet);
  Editor.MVData().AddTextNoTag("kept", 0, 0);
  TMVOfficeConverter Converter;
  ASSERT_TRUE(Converter.ImportToEditor(File, Editor, 0)) << Converter.FailureText();
  EXPECT_EQ(Converter.ErrorCode, 0);
  EXPECT_EQ(Describe(Editor.MVData(), Sheet), "kept|converted *words*");
  EXPECT_EQ(Converter.RTF(), "");
  ExpectNoFolderLeft();
  // RTF the reader refuses: the conversion went well, the import did not.
  StandIn("pandoc", "printf '%s' '{\\rtf1 {\\b open' > \"$6\"");
  EXPECT_FALSE(Converter.ImportToEditor(File, Editor, 0));
  EXPECT_EQ(Converter.ErrorCode, 0);
  EXPECT_EQ(Converter.FailureText(), "the converted RTF cannot be read");
  ExpectNoFolderLeft();
}

// The installed converters on files of their masks made here.
class InstalledConverter : public ::testing::Test {
protected:
  void SetUp() override {
    mvx::RegisterEngineAndFormats();
    Environment.Set("TMPDIR", Temp.Path());
    const std::string Markdown = "# Heading\n\nConverted **bold** words.\n";
    WriteFileBytes(Documents.File("doc.md"), Markdown);
    WriteFileBytes(Documents.File("doc.html"),
                   "<html><body><h1>Heading</h1><p>Converted <b>bold</b> words.</p></body>"
                   "</html>");
    WriteFileBytes(Documents.File("doc.rst"), "Heading\n=======\n\nConverted **bold** words.\n");
    WriteFileBytes(Documents.File("doc.tex"),
                   "\\documentclass{article}\\begin{document}\\section{Heading}Converted "
                   "\\textbf{bold} words.\\end{document}\n");
  }
  // pandoc makes Name from the markdown; false when it cannot.
  bool MadeByPandoc(const std::string& Name) {
    if (fs::exists(Documents.File(Name)))
      return true;
    const ToolResult Made =
        RunTool({"pandoc", "-o", Documents.File(Name), Documents.File("doc.md")});
    return Made.ExitCode == 0;
  }
  // Converts Name with converter Index; the document's text as Describe gives it.
  std::string Import(TMVOfficeConverter& Converter, const std::string& Name, int Index) {
    TMVStyle Sheet;
    TMarrowView Editor;
    Editor.SetStyle(&Sheet);
    EXPECT_TRUE(Converter.ImportToEditor(Documents.File(Name), Editor, Index))
        << Converter.ErrorCode << ": " << Converter.FailureText();
    EXPECT_TRUE(fs::is_empty(Temp.Path()));
    return Describe(Editor.MVData(), Sheet);
  }
  int IndexOf(TMVOfficeConverter& Converter, const std::string& Name) {
    const mvx::TMVOfficeCnvList& List = Converter.GetImportConverters();
    for (size_t I = 0; I < List.size(); ++I)
      if (List[I].Name == Name)
        return int(I);
    return -1;
  }

  TempDir Temp, Documents, Settings;
  TScopedEnvironment Environment;
};

// The words of the test's documents, as every converter gives them (headings and paragraphs
// may be joined differently, so only the words are compared).
bool HasTheWords(const std::string& Text) {
  return Text.find("Heading") != std::string::npos && Text.find("*bold*") != std::string::npos &&
         Text.find("words.") != std::string::npos;
}

TEST_F(InstalledConverter, PandocImportsItsFormats) {
  MVX_REQUIRE_TOOL("pandoc");
  TMVOfficeConverter Converter;
  const int Index = IndexOf(Converter, "Pandoc");
  ASSERT_GE(Index, 0);
  for (const std::string Name :
       {"doc.md", "doc.html", "doc.rst", "doc.tex", "doc.docx", "doc.odt", "doc.epub"}) {
    SCOPED_TRACE(Name);
    ASSERT_TRUE(MadeByPandoc(Name));
    const std::string Text = Import(Converter, Name, Index);
    EXPECT_TRUE(HasTheWords(Text)) << Text;
  }
}

TEST_F(InstalledConverter, LibreOfficeImportsItsFormats) {
  MVX_REQUIRE_TOOL("soffice");
  MVX_REQUIRE_TOOL("pandoc");
  TMVOfficeConverter Converter;
  Converter.ProfileFolder = Settings.Path();
  const int Index = IndexOf(Converter, "LibreOffice");
  ASSERT_GE(Index, 0);
  // A WordPerfect 5 document: the 16-byte header, then text with bold on and off.
  WriteFileBytes(Documents.File("doc.wpd"),
                 std::string("\xFFWPC\x10\x00\x00\x00\x01\x0A\x00\x00\x00\x00\x00\x00", 16) +
                     "Heading\x0A"
                     "Converted \xC3\x0C\xC3"
                     "bold\xC4\x0C\xC4 words.");
  ASSERT_TRUE(MadeByPandoc("doc.docx"));
  ASSERT_TRUE(MadeByPandoc("doc.odt"));
  // An old binary Word file, made by the suite itself from the OpenDocument one.
  const ToolResult Made =
      RunTool({Converter.GetImportConverters()[size_t(Index)].Path,
               "-env:UserInstallation=file://" + Settings.File("maker"), "--headless",
               "--convert-to", "doc", "--outdir", Documents.Path(), Documents.File("doc.odt")});
  ASSERT_TRUE(fs::exists(Documents.File("doc.doc"))) << Made.Output << Made.Errors;
  for (const std::string Name : {"doc.odt", "doc.docx", "doc.doc", "doc.wpd", "doc.html"}) {
    SCOPED_TRACE(Name);
    const std::string Text = Import(Converter, Name, Index);
    EXPECT_TRUE(HasTheWords(Text)) << Text;
  }
  // The profile stays in the settings folder for the next run.
  EXPECT_TRUE(fs::is_directory(Settings.File("OfficeProfile")));
}

// The processes whose command line holds Text.
std::vector<std::string> ProcessesWith(const std::string& Text) {
  std::vector<std::string> Found;
  std::error_code Failure;
  for (const auto& Entry : fs::directory_iterator("/proc", Failure)) {
    std::string Line;
    try {
      Line = ReadFileBytes((Entry.path() / "cmdline").string());
    } catch (const std::exception&) {
      continue;
    }
    if (Line.find(Text) != std::string::npos)
      Found.push_back(Entry.path().filename().string() + ": " + Line);
  }
  return Found;
}

// At the time limit the suite's launcher and the office process it started both end.
TEST_F(InstalledConverter, LibreOfficeEndsAtTheTimeLimit) {
  MVX_REQUIRE_TOOL("soffice");
  MVX_REQUIRE_TOOL("pandoc");
  ASSERT_TRUE(MadeByPandoc("doc.odt"));
  TMVOfficeConverter Converter;
  // A fresh profile takes the suite several seconds to set up.
  Converter.ProfileFolder = Settings.Path();
  Converter.TimeLimitSeconds = 1;
  const int Index = IndexOf(Converter, "LibreOffice");
  ASSERT_GE(Index, 0);
  EXPECT_FALSE(Converter.ImportRTF(Documents.File("doc.odt"), Index));
  EXPECT_EQ(Converter.ErrorCode, TMVOfficeConverter::ecTimeout) << Converter.FailureText();
  EXPECT_TRUE(fs::is_empty(Temp.Path()));
  std::vector<std::string> Left;
  for (int Wait = 0; Wait < 100; ++Wait) {
    Left = ProcessesWith(Settings.Path());
    if (Left.empty())
      break;
    usleep(20000);
  }
  EXPECT_TRUE(Left.empty()) << Left.front();
}

TEST_F(InstalledConverter, AbiWordImportsItsFormats) {
  MVX_REQUIRE_TOOL("abiword");
  MVX_REQUIRE_TOOL("pandoc");
  TMVOfficeConverter Converter;
  const int Index = IndexOf(Converter, "AbiWord");
  ASSERT_GE(Index, 0);
  for (const std::string Name : {"doc.docx", "doc.odt", "doc.html"}) {
    SCOPED_TRACE(Name);
    ASSERT_TRUE(MadeByPandoc(Name));
    const std::string Text = Import(Converter, Name, Index);
    EXPECT_TRUE(HasTheWords(Text)) << Text;
  }
}

// The document tool's road: the first converter of the file's masks.
TEST_F(InstalledConverter, TheToolReadsThroughTheFirstConverterOfTheFile) {
  MVX_REQUIRE_TOOL("pandoc");
  TMVStyle Sheet;
  TMVStandaloneData Document(&Sheet);
  mvx::ClearFailureReason();
  ASSERT_TRUE(mvx::ReadConvertedDocument(Documents.File("doc.md"), Document))
      << mvx::FailureReason();
  EXPECT_TRUE(HasTheWords(Describe(Document, Sheet))) << Describe(Document, Sheet);
  EXPECT_TRUE(fs::is_empty(Temp.Path()));
}

}  // namespace
}  // namespace mvx::test
