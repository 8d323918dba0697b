// The document tool run as a program: text conversion judged by iconv, a dump of the bundled
// sample that must not drift, and PDF output judged by the poppler tools and qpdf.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>

#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/layout/FixedAreaFormattedData.h"
#include "engine/layout/ReportHelper.h"
#include "engine/model/EngineRegistration.h"
#include "engine/model/FontInfo.h"
#include "engine/model/MVStyle.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/StandaloneMVData.h"
#include "platform/graphics/QtCanvas.h"
#include "tests/support/TestSupport.h"

using namespace mvx::test;

namespace {

ToolResult MvxDoc(const std::vector<std::string>& Args, const std::string& Input = {},
                  int TimeoutSeconds = 120) {
  std::vector<std::string> Full{MVX_DOC_PATH};
  Full.insert(Full.end(), Args.begin(), Args.end());
  return RunTool(Full, Input, TimeoutSeconds);
}

// What iconv makes of a file, as UTF-8.
std::string Iconv(const std::string& From, const std::string& File) {
  const ToolResult R = RunTool({FindTool("iconv"), "-f", From, "-t", "UTF-8", File});
  EXPECT_EQ(R.ExitCode, 0) << R.Errors;
  return R.Output;
}

struct TextCase {
  const char* Name;
  std::string Bytes;
  const char* IconvFrom;       // iconv's name of the encoding
  std::vector<std::string> Options;  // what mvx-doc is told
};

// Lines end with CR LF, which is what the tool writes between paragraphs, so the text iconv
// gives and the tool's output agree byte for byte.
const std::vector<TextCase>& TextCases() {
  static const std::vector<TextCase> Cases = {
      {"utf8", "Caf\xC3\xA9\t\xE2\x82\xAC 5\r\n\xD0\x9C\xD0\xB8\xD1\x80\r\n\r\nend", "UTF-8", {}},
      {"cp1251", "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0\r\n\x80 \x88\r\nlast", "CP1251", {"--codepage", "1251"}},
      {"utf16bom", std::string("\xFF\xFE" "A\0\xAC\x20\r\0\n\0\x1F\x04\x40\x04\r\0\n\0", 18) + std::string("z\0", 2),
       "UTF-16", {}},
      {"utf16le", std::string("h\0i\0\r\0\n\0\x3D\xD8\x00\xDE", 12), "UTF-16LE", {"--codepage", "1200"}},
  };
  return Cases;
}

TEST(MvxDoc, ConvertsTextAsIconvReadsIt) {
  MVX_REQUIRE_TOOL("iconv");
  TempDir Dir;
  for (const TextCase& C : TextCases()) {
    SCOPED_TRACE(C.Name);
    const std::string In = Dir.File(std::string(C.Name) + ".txt");
    const std::string Out = Dir.File(std::string(C.Name) + "-out.txt");
    WriteFileBytes(In, C.Bytes);
    std::vector<std::string> Args{"convert", In, Out};
    Args.insert(Args.end(), C.Options.begin(), C.Options.end());
    const ToolResult R = MvxDoc(Args);
    ASSERT_EQ(R.ExitCode, 0) << R.Errors;
    EXPECT_EQ(ReadFileBytes(Out), Iconv(C.IconvFrom, In));

    // Through the native format and back the text stays the same.
    const std::string Native = Dir.File(std::string(C.Name) + ".mvd");
    const std::string Back = Dir.File(std::string(C.Name) + "-back.txt");
    Args = {"convert", In, Native};
    Args.insert(Args.end(), C.Options.begin(), C.Options.end());
    ASSERT_EQ(MvxDoc(Args).ExitCode, 0);
    ASSERT_EQ(MvxDoc({"convert", Native, Back}).ExitCode, 0);
    EXPECT_EQ(ReadFileBytes(Back), ReadFileBytes(Out));
  }
}

TEST(MvxDoc, DumpOfTheSampleIsStable) {
  const std::string Sample = SourceDir() + "/resources/samples/welcome.mvd";
  const ToolResult R = MvxDoc({"dump", Sample});
  ASSERT_EQ(R.ExitCode, 0) << R.Errors;
  EXPECT_EQ(R.Output, ReadFileBytes(DataPath("native/welcome.dump")));

  // Saved again, the sample dumps the same.
  TempDir Dir;
  ASSERT_EQ(MvxDoc({"convert", Sample, Dir.File("again.mvd")}).ExitCode, 0);
  EXPECT_EQ(MvxDoc({"dump", Dir.File("again.mvd")}).Output, R.Output);
}

// Every command line the tool cannot follow and every file it cannot read or write is told on
// standard error, naming what was wrong. In Args and Errors "@" stands for the test's folder.
struct FailureCase {
  std::vector<std::string> Args;
  int ExitCode;
  std::string Errors;   // the whole of standard error
  bool Prefix = false;  // Errors is only the start of the one line (the reader words the rest)
};

const std::vector<FailureCase>& FailureCases() {
  static const std::string ConvertUsage =
      "usage: mvx-doc convert IN OUT [--codepage N] [--password] [--compression N] [--classic-html] "
      "[--pdf-protect 40|128]\n";
  static const std::vector<FailureCase> Cases = {
      // The command line.
      {{"convert", "@/a.txt"}, 2, "mvx-doc: convert takes two files, not 1\n" + ConvertUsage},
      {{"dump"}, 2, "mvx-doc: dump takes one file, not 0\nusage: mvx-doc dump FILE [--codepage N] [--password]\n"},
      {{"frob", "@/a.txt"}, 2, "mvx-doc: unknown command 'frob'\n"},  // the usage goes to standard output
      {{"dump", "@/a.txt", "--codepage"}, 2, "mvx-doc: --codepage needs a value\n"},
      {{"dump", "@/a.txt", "--codepage", "99999"}, 2, "mvx-doc: --codepage: code page 99999 is not known\n"},
      {{"dump", "@/a.txt", "--codepage", "abc"}, 2, "mvx-doc: --codepage: 'abc' is not a code page number\n"},
      {{"dump", "@/a.txt", "--codepage", "-1"}, 2, "mvx-doc: --codepage: '-1' is not a code page number\n"},
      {{"convert", "@/a.txt", "@/b.mvc", "--compression"}, 2, "mvx-doc: --compression needs a value\n"},
      {{"convert", "@/a.txt", "@/b.mvc", "--compression", "10"}, 2,
       "mvx-doc: --compression: '10' is not a number from 0 to 9\n"},
      {{"dump", "@/a.txt", "--level"}, 2, "mvx-doc: unknown option '--level'\n"},
      {{"dump", "@/a.mvc", "--password"}, 2, "mvx-doc: --password: no password on standard input\n"},
      // Files the system refuses.
      {{"dump", "@/missing.mvd"}, 1, "mvx-doc: @/missing.mvd: No such file or directory\n"},
      {{"dump", "@/missing.HTM"}, 1, "mvx-doc: @/missing.HTM: No such file or directory\n"},
      {{"convert", "@/a.txt", "@/locked.txt"}, 1, "mvx-doc: @/locked.txt: Permission denied\n"},
      {{"convert", "@/a.txt", "@/nowhere/b.txt"}, 1, "mvx-doc: @/nowhere/b.txt: No such file or directory\n"},
      {{"convert", "@/a.txt", "@/folder.txt"}, 1, "mvx-doc: @/folder.txt: Is a directory\n"},
      {{"convert", "@/a.txt", "@/b.xyz"}, 1,
       "mvx-doc: @/b.xyz: unknown file type (the tool writes .mvd, .mvc, .txt, .pdb, .prc, .rtf, .xml, .pdf, .html "
       "and .htm)\n"},
      {{"convert", "@/b.pdf", "@/c.txt"}, 1,
       "mvx-doc: @/b.pdf: unknown file type (the tool knows .mvd, .mvc, .txt, .pdb, .prc, .rtf, .xml, .html, .htm, "
       "the OpenDocument and Office Open XML text types, .wpd, .wpt and what a document converter on PATH reads)\n"},
      // Files whose contents are wrong.
      {{"dump", "@/odd.txt"}, 1, "mvx-doc: @/odd.txt: UTF-16 text ends in half a character at byte 2\n"},
      {{"dump", "@/bad.mvd"}, 1, "mvx-doc: @/bad.mvd: ", true},
      {{"dump", "@/truncated.mvc"}, 1, "mvx-doc: @/truncated.mvc: ", true},
      {{"dump", "@/broken.pdb"}, 1, "mvx-doc: @/broken.pdb: ", true},
      {{"dump", "@/open.rtf"}, 1, "mvx-doc: @/open.rtf: the RTF ends with groups open\n"},
      {{"dump", "@/truncated.xml"}, 1, "mvx-doc: @/truncated.xml: ", true},
      // A 0-byte native document is an empty document, in its container too.
      {{"dump", "@/empty.mvd"}, 0, ""},
      {{"dump", "@/empty.mvc"}, 0, ""},
  };
  return Cases;
}

std::string InFolder(const std::string& Text, const std::string& Folder) {
  std::string Result;
  for (char C : Text) {
    if (C == '@')
      Result += Folder;
    else
      Result.push_back(C);
  }
  return Result;
}

TEST(MvxDoc, SaysWhatFailedAndWhy) {
  TempDir Dir;
  const std::string Sample = SourceDir() + "/resources/samples/welcome.mvd";
  WriteFileBytes(Dir.File("a.txt"), "text\r\n");
  WriteFileBytes(Dir.File("odd.txt"), std::string("\xFF\xFE" "a", 3));
  WriteFileBytes(Dir.File("bad.mvd"), "0 1 0 0 0 99999999\r\n");
  WriteFileBytes(Dir.File("open.rtf"), "{\\rtf1 {\\b a group left open");
  WriteFileBytes(Dir.File("truncated.xml"), "<?xml version=\"1.0\"?>\n<marrowview><document");
  WriteFileBytes(Dir.File("empty.mvd"), "");
  WriteFileBytes(Dir.File("empty.mvc"), "");
  WriteFileBytes(Dir.File("locked.txt"), "kept");
  ASSERT_EQ(chmod(Dir.File("locked.txt").c_str(), 0444), 0);
  ASSERT_EQ(mkdir(Dir.File("folder.txt").c_str(), 0755), 0);
  ASSERT_EQ(MvxDoc({"convert", Sample, Dir.File("a.mvc"), "--compression", "5"}).ExitCode, 0);
  const std::string Container = ReadFileBytes(Dir.File("a.mvc"));
  WriteFileBytes(Dir.File("truncated.mvc"), Container.substr(0, Container.size() / 2));
  ASSERT_EQ(MvxDoc({"convert", Dir.File("a.txt"), Dir.File("book.pdb")}).ExitCode, 0);
  WriteFileBytes(Dir.File("broken.pdb"), ReadFileBytes(Dir.File("book.pdb")).substr(0, 70));

  for (const FailureCase& C : FailureCases()) {
    std::vector<std::string> Args;
    for (const std::string& A : C.Args) Args.push_back(InFolder(A, Dir.Path()));
    SCOPED_TRACE(testing::PrintToString(Args));
    const ToolResult R = MvxDoc(Args);
    EXPECT_EQ(R.ExitCode, C.ExitCode);
    const std::string Expected = InFolder(C.Errors, Dir.Path());
    if (C.Prefix) {
      EXPECT_EQ(R.Errors.substr(0, Expected.size()), Expected) << R.Errors;
      EXPECT_GT(R.Errors.size(), Expected.size() + 1) << "no reason given";
      EXPECT_EQ(R.Errors.find('\n'), R.Errors.size() - 1) << "not one line: " << R.Errors;
    } else {
      EXPECT_EQ(R.Errors, Expected);
    }
  }
  // Nothing that was refused changed.
  EXPECT_EQ(ReadFileBytes(Dir.File("locked.txt")), "kept");
  EXPECT_FALSE(std::filesystem::exists(Dir.File("b.xyz")));
}

// A named pipe, given as the document or linked from it as a picture, is refused at once instead
// of holding the tool until someone writes to it; each run gets 30 seconds, where it needs a
// fraction of one.
TEST(MvxDoc, RefusesANamedPipeAtOnce) {
  TempDir Dir;
  for (const char* Ext : {"mvd", "mvc", "txt", "rtf", "xml", "pdb", "png"})
    ASSERT_EQ(mkfifo(Dir.File(std::string("pipe.") + Ext).c_str(), 0644), 0);
  for (const char* Ext : {"mvd", "mvc", "txt", "rtf", "xml", "pdb"}) {
    const std::string Pipe = Dir.File(std::string("pipe.") + Ext);
    SCOPED_TRACE(Pipe);
    const ToolResult R = MvxDoc({"dump", Pipe}, {}, 30);
    EXPECT_EQ(R.ExitCode, 1);
    EXPECT_EQ(R.Errors, "mvx-doc: " + Pipe + ": Is a named pipe, not a regular file\n");
  }
  // A picture linked to a named pipe is left out; a real one beside it is read.
  WriteFileBytes(Dir.File("real.png"), ReadFileBytes(DataPath("pictures/rgb.png")));
  for (const auto& [Picture, Items] : {std::pair{"pipe.png", 1}, std::pair{"real.png", 3}}) {
    SCOPED_TRACE(Picture);
    const std::string Rtf = Dir.File(std::string(Picture) + ".rtf");
    WriteFileBytes(Rtf, std::string("{\\rtf1 a{\\field{\\*\\fldinst INCLUDEPICTURE \"") + Picture +
                            "\" \\\\d}{\\fldrslt }} b\\par}");
    const ToolResult R = MvxDoc({"dump", Rtf}, {}, 30);
    ASSERT_EQ(R.ExitCode, 0) << R.Errors;
    EXPECT_EQ(R.Output.substr(0, R.Output.find('\n')), "items " + std::to_string(Items));
  }
}

// A folder that cannot be written is named: for a new file, for a file that may be written in
// a folder that may not, and for the real folder of a link. The superuser may write anywhere,
// so as the superuser the tool runs as user "nobody".
TEST(MvxDoc, SaysWhichFolderCannotBeWritten) {
  std::vector<std::string> AsUser;
  if (geteuid() == 0) {
    MVX_REQUIRE_TOOL("setpriv");
    AsUser = {FindTool("setpriv"), "--reuid=65534", "--regid=65534", "--clear-groups"};
  }
  TempDir Dir;
  ASSERT_EQ(chmod(Dir.Path().c_str(), 0755), 0);
  WriteFileBytes(Dir.File("a.txt"), "text\r\n");
  ASSERT_EQ(mkdir(Dir.File("locked").c_str(), 0755), 0);
  WriteFileBytes(Dir.File("locked/old.txt"), "old");
  ASSERT_EQ(chmod(Dir.File("locked/old.txt").c_str(), 0666), 0);
  ASSERT_EQ(symlink("locked/old.txt", Dir.File("link.txt").c_str()), 0);
  ASSERT_EQ(chmod(Dir.File("locked").c_str(), 0555), 0);
  const std::string Reason =
      ": The folder \"" + Dir.File("locked") + "\" cannot be written: Permission denied\n";
  for (const std::string& Out :
       {Dir.File("locked/new.mvd"), Dir.File("locked/old.txt"), Dir.File("link.txt")}) {
    SCOPED_TRACE(Out);
    std::vector<std::string> Args = AsUser;
    Args.insert(Args.end(), {MVX_DOC_PATH, "convert", Dir.File("a.txt"), Out});
    const ToolResult R = RunTool(Args);
    EXPECT_EQ(R.ExitCode, 1);
    EXPECT_EQ(R.Errors, "mvx-doc: " + Out + Reason);
  }
  EXPECT_EQ(ReadFileBytes(Dir.File("locked/old.txt")), "old");
  chmod(Dir.File("locked").c_str(), 0755);
}

// Saving through a symbolic link, in every format the tool writes: the real file gets the new
// contents and keeps its mode, the link stays a link, and nothing else is left in the folders.
TEST(MvxDoc, SavesThroughALink) {
  TempDir Dir;
  WriteFileBytes(Dir.File("in.txt"), "new text\r\n");
  ASSERT_EQ(mkdir(Dir.File("real").c_str(), 0755), 0);
  for (const char* Ext : {"mvd", "mvc", "pdb", "txt"}) {
    SCOPED_TRACE(Ext);
    const std::string Real = Dir.File(std::string("real/doc.") + Ext);
    const std::string Link = Dir.File(std::string("doc.") + Ext);
    WriteFileBytes(Real, "old");
    ASSERT_EQ(chmod(Real.c_str(), 0640), 0);
    ASSERT_EQ(symlink(Real.c_str(), Link.c_str()), 0);
    const ToolResult R = MvxDoc({"convert", Dir.File("in.txt"), Link});
    ASSERT_EQ(R.ExitCode, 0) << R.Errors;
    struct stat St;
    ASSERT_EQ(lstat(Link.c_str(), &St), 0);
    EXPECT_TRUE(S_ISLNK(St.st_mode));
    ASSERT_EQ(stat(Real.c_str(), &St), 0);
    EXPECT_EQ(St.st_mode & 07777, 0640u);
    EXPECT_NE(ReadFileBytes(Real), "old");
    const ToolResult Back = MvxDoc({"convert", Link, Dir.File("back.txt")});
    ASSERT_EQ(Back.ExitCode, 0) << Back.Errors;
    EXPECT_EQ(ReadFileBytes(Dir.File("back.txt")), "new text\r\n");
  }
  size_t Count = 0;
  for (const auto& Entry : std::filesystem::directory_iterator(Dir.File("real"))) (void)Entry, ++Count;
  EXPECT_EQ(Count, 4u);
}

// Characters that the book's code page cannot hold are written as '?' and counted on standard
// error; the input is UTF-16 so that --codepage concerns only the book.
TEST(MvxDoc, PalmBooksCountTheCharactersWrittenAsQuestionMarks) {
  TempDir Dir;
  // Cyrillic, a Latin letter with an accent, a question mark of the text's own and a Chinese
  // character.
  const std::u16string Text = u"\u041C\u0438\u0440 \u00E9 ? \u4E2D";
  std::string Bytes = "\xFF\xFE";
  for (char16_t C : Text) Bytes += {char(C & 0xFF), char(C >> 8)};
  WriteFileBytes(Dir.File("in.txt"), Bytes);
  struct Case {
    const char* CodePage;
    std::string Errors;
  };
  for (const Case& C : {Case{"1252", "4 characters not in code page 1252 written as '?'"},
                        Case{"1251", "1 character not in code page 1251 written as '?'"},
                        Case{"65001", ""}}) {
    SCOPED_TRACE(C.CodePage);
    const std::string Book = Dir.File(std::string("cp") + C.CodePage + ".pdb");
    const ToolResult R = MvxDoc({"convert", Dir.File("in.txt"), Book, "--codepage", C.CodePage});
    EXPECT_EQ(R.ExitCode, 0);
    EXPECT_EQ(R.Errors, C.Errors.empty() ? "" : "mvx-doc: " + Book + ": " + C.Errors + "\n");
  }
}

// A Palm DOC book written from text and read back gives the text again, across several text
// records and in the book's code page.
TEST(MvxDoc, PalmBooksCarryTheText) {
  MVX_REQUIRE_TOOL("iconv");
  TempDir Dir;
  std::string Text;
  for (int I = 0; I < 400; ++I) Text += "Line " + std::to_string(I) + " caf\xE9 na\xEFve\tend\r\n";
  Text += "last";
  WriteFileBytes(Dir.File("in.txt"), Text);
  ToolResult R = MvxDoc({"convert", Dir.File("in.txt"), Dir.File("My Book.pdb"), "--codepage", "1252"});
  ASSERT_EQ(R.ExitCode, 0) << R.Errors;
  const std::string Book = ReadFileBytes(Dir.File("My Book.pdb"));
  ASSERT_GT(Book.size(), 78u);
  EXPECT_EQ(Book.substr(0, 8), std::string("My Book\0", 8));
  EXPECT_EQ(Book.substr(60, 8), "TEXtREAd");
  R = MvxDoc({"convert", Dir.File("My Book.pdb"), Dir.File("out.txt")});
  ASSERT_EQ(R.ExitCode, 0) << R.Errors;
  EXPECT_EQ(ReadFileBytes(Dir.File("out.txt")), Iconv("CP1252", Dir.File("in.txt")));

  WriteFileBytes(Dir.File("broken.pdb"), Book.substr(0, 70));
  EXPECT_NE(MvxDoc({"dump", Dir.File("broken.pdb")}).ExitCode, 0);
}

// The native document inside the compressed container, with and without a password; the
// password comes on standard input.
TEST(MvxDoc, ContainersHoldTheNativeDocument) {
  TempDir Dir;
  const std::string Sample = SourceDir() + "/resources/samples/welcome.mvd";
  const std::string Expected = MvxDoc({"dump", Sample}).Output;
  ASSERT_FALSE(Expected.empty());
  struct Case {
    const char* Name;
    std::string Password;
    const char* Compression;
  };
  for (const Case& C : {Case{"stored", "", "0"}, Case{"zlib", "", "5"}, Case{"protected", "s3cret pass", "3"},
                        Case{"bzip2", "pw", "9"}}) {
    SCOPED_TRACE(C.Name);
    const std::string File = Dir.File(std::string(C.Name) + ".mvc");
    std::vector<std::string> Args{"convert", Sample, File, "--compression", C.Compression};
    if (!C.Password.empty()) Args.push_back("--password");
    ToolResult R = MvxDoc(Args, C.Password + "\n");
    ASSERT_EQ(R.ExitCode, 0) << R.Errors;
    const std::string Bytes = ReadFileBytes(File);
    // Stored without a password, the container is the plain document itself.
    const bool Plain = C.Password.empty() && std::string(C.Compression) == "0";
    EXPECT_EQ(Bytes.substr(0, 4), Plain ? "-8 1" : "AACS");
    if (!C.Password.empty()) {
      EXPECT_EQ(Bytes.find(C.Password), std::string::npos);
      EXPECT_NE(MvxDoc({"dump", File}).ExitCode, 0);
      EXPECT_NE(MvxDoc({"dump", File, "--password"}, "wrong\n").ExitCode, 0);
      R = MvxDoc({"dump", File, "--password"}, C.Password + "\n");
    } else {
      R = MvxDoc({"dump", File});
    }
    ASSERT_EQ(R.ExitCode, 0) << R.Errors;
    EXPECT_EQ(R.Output, Expected);
    // And out again as a plain native document.
    ASSERT_EQ(MvxDoc({"convert", File, Dir.File("back.mvd"), "--password"}, C.Password + "\n").ExitCode, 0);
    EXPECT_EQ(MvxDoc({"dump", Dir.File("back.mvd")}).Output, Expected);
  }
  EXPECT_NE(MvxDoc({"convert", Sample, Dir.File("x.mvc"), "--compression", "10"}).ExitCode, 0);
  EXPECT_NE(MvxDoc({"dump", Sample, "--password"}, "").ExitCode, 0);
}

}  // namespace

namespace {

// Words joined by single spaces, whatever white space was between them.
std::string Words(const std::string& Text) {
  std::istringstream In(Text);
  std::string Word, Result;
  while (In >> Word)
    Result += (Result.empty() ? "" : " ") + Word;
  return Result;
}

// The "Pages:" line of pdfinfo.
int PdfPages(const std::string& File) {
  const ToolResult R = RunTool({"pdfinfo", File});
  EXPECT_EQ(R.ExitCode, 0) << R.Errors;
  const size_t At = R.Output.find("Pages:");
  return At == std::string::npos ? -1 : std::stoi(R.Output.substr(At + 6));
}

}  // namespace

// A document of some twenty letter-size pages, paragraphs of three text styles, converted to
// PDF: as many pages as the report helper lays out for the same page setup, a file qpdf finds
// nothing wrong with, and the text in reading order.
TEST(MvxDoc, ConvertsADocumentToAPdfOfItsPages) {
  MVX_REQUIRE_TOOL("pdfinfo");
  MVX_REQUIRE_TOOL("pdftotext");
  MVX_REQUIRE_TOOL("qpdf");
  mvx::RegisterEngineItemClasses();
  TempDir Dir;
  const std::string In = Dir.File("report.mvd");
  const std::string Out = Dir.File("report.pdf");
  std::string Expected;
  {
    TMVStyle Sheet;
    Sheet.TextStyles().Items(0)->SetSize(11);
    TFontInfo& Heading = *Sheet.TextStyles().Add();
    Heading.SetSize(18);
    Heading.SetStyle(TFontStyles{fsBold});
    TFontInfo& Small = *Sheet.TextStyles().Add();
    Small.SetSize(8);
    Small.SetStyle(TFontStyles{fsItalic});
    TMVStandaloneData Doc(&Sheet);
    // Letter paper, one-inch side margins and three-quarter-inch top and bottom ones.
    Doc.DocParameters() = {"PageWidth=8.5", "PageHeight=11",  "LeftMargin=1",
                           "RightMargin=1", "TopMargin=0.75", "BottomMargin=0.75"};
    const char* const Vocabulary[] = {"amber", "birch", "cedar", "delta", "ember", "fjord", "grove",
                                      "harbor", "inlet", "juniper", "kelp", "lagoon", "meadow"};
    uint32_t Seed = 12345;
    for (int32_t P = 1; P <= 480; ++P) {
      const int32_t Style = P % 11 == 1 ? 1 : P % 7 == 3 ? 2 : 0;
      std::string Text = (Style == 1 ? "Section " : "P") + std::to_string(P);
      Seed = Seed * 1103515245u + 12345u;
      const int32_t Count = Style == 1 ? 2 : 4 + int32_t((Seed >> 16) % 40);
      for (int32_t W = 0; W < Count; ++W) {
        Seed = Seed * 1103515245u + 12345u;
        Text += std::string(" ") + Vocabulary[(Seed >> 16) % 13];
      }
      Doc.AddTextNoTag(Text, Style, 0);
      Expected += (Expected.empty() ? "" : " ") + Text;
    }
    ASSERT_TRUE(mvx::SaveMVFToFile(Doc, In, false, clNone, nullptr, nullptr));
  }

  const ToolResult R = MvxDoc({"convert", In, Out});
  ASSERT_EQ(R.ExitCode, 0) << R.Errors;

  // The same layout made here: the text area at 96 pixels an inch inside the margins.
  int32_t Pages = 0;
  {
    TMVStyle Sheet;
    TMVReportHelper Helper;
    Helper.MarrowView().SetStyle(&Sheet);
    TColor Color = clNone;
    ASSERT_TRUE(mvx::LoadMVFFromFile(Helper.MarrowView(), In, Color, nullptr, nullptr));
    QImage Image(16, 16, QImage::Format_RGB32);
    Image.setDotsPerMeterX(3780);
    Image.setDotsPerMeterY(3780);
    TQtCanvas Canvas(Image);
    Helper.Init(Canvas, 816 - 2 * 96);
    while (Helper.FormatNextPage(1056 - 2 * 72)) {
    }
    Pages = Helper.GetPagesCount();
  }
  EXPECT_GE(Pages, 15);
  EXPECT_LE(Pages, 30);
  EXPECT_EQ(PdfPages(Out), Pages);
  EXPECT_NE(R.Errors.find(" " + std::to_string(Pages) + " pages\n"), std::string::npos) << R.Errors;
  const ToolResult Info = RunTool({"pdfinfo", Out});
  EXPECT_NE(Info.Output.find("612 x 792 pts"), std::string::npos) << Info.Output;

  const ToolResult Check = RunTool({"qpdf", "--check", Out});
  EXPECT_EQ(Check.ExitCode, 0) << Check.Output << Check.Errors;
  EXPECT_EQ(Check.Output.find("WARNING"), std::string::npos) << Check.Output;
  EXPECT_TRUE(Check.Errors.empty()) << Check.Errors;

  const ToolResult Text = RunTool({"pdftotext", "-layout", Out, "-"});
  ASSERT_EQ(Text.ExitCode, 0) << Text.Errors;
  EXPECT_EQ(Words(Text.Output), Expected);

  // A PDF that cannot be written is said as the other formats say it, and leaves nothing.
  const std::string Nowhere = Dir.File("nowhere/report.pdf");
  const ToolResult Failed = MvxDoc({"convert", In, Nowhere});
  EXPECT_EQ(Failed.ExitCode, 1);
  EXPECT_NE(Failed.Errors.find("mvx-doc: " + Nowhere + ": No such file or directory\n"), std::string::npos)
      << Failed.Errors;
}

namespace {

// The words of a text, in order, without punctuation: what two programs' plain text of one
// document share even where they lay it out differently.
std::vector<std::string> PlainWords(const std::string& Text) {
  std::vector<std::string> Result;
  std::string Word;
  for (const char C : Text + " ") {
    if (std::isalnum(static_cast<unsigned char>(C)) || (C & 0x80) != 0) {
      Word += C;
    } else if (!Word.empty()) {
      Result.push_back(Word);
      Word.clear();
    }
  }
  return Result;
}

// The document formats the tool reads and writes: each written file is judged by a program of
// its own kind, and what the tool reads back from it has the text it was made from.
TEST(MvxDoc, ConvertsBetweenDocumentFormats) {
  struct Case {
    const char* Name;
    std::string File;
    std::vector<std::string> Options;
    std::vector<std::string> Judge;  // prints the file's text; {} when the tool reads it back itself
    bool ReadBack;
  };
  TempDir Dir;
  const std::string Sample = SourceDir() + "/resources/samples/welcome.mvd";
  const std::string SampleText = Dir.File("sample.txt");
  ASSERT_EQ(MvxDoc({"convert", Sample, SampleText}).ExitCode, 0);
  const std::vector<std::string> Expected = PlainWords(ReadFileBytes(SampleText));
  ASSERT_GT(Expected.size(), 20u);
  const std::vector<Case> Cases = {
      {"rtf", Dir.File("a.rtf"), {}, {"pandoc", "-f", "rtf", "-t", "plain", "--wrap=none"}, true},
      {"xml", Dir.File("a.xml"), {}, {}, true},
      {"css html", Dir.File("a.html"), {}, {"pandoc", "-f", "html", "-t", "plain", "--wrap=none"}, false},
      {"classic html", Dir.File("b.htm"), {"--classic-html"}, {"pandoc", "-f", "html", "-t", "plain", "--wrap=none"},
       false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<std::string> Args{"convert", Sample, C.File};
    Args.insert(Args.end(), C.Options.begin(), C.Options.end());
    const ToolResult Written = MvxDoc(Args);
    ASSERT_EQ(Written.ExitCode, 0) << Written.Errors;
    if (!C.Judge.empty() && !FindTool(C.Judge[0]).empty()) {
      std::vector<std::string> Judge = C.Judge;
      Judge.push_back(C.File);
      const ToolResult Read = RunTool(Judge);
      ASSERT_EQ(Read.ExitCode, 0) << Read.Errors;
      EXPECT_EQ(PlainWords(Read.Output), Expected);
    }
    if (!C.ReadBack) continue;
    // Back through the native format: the same text.
    const std::string Native = C.File + ".mvd", Text = C.File + ".txt";
    ASSERT_EQ(MvxDoc({"convert", C.File, Native}).ExitCode, 0);
    ASSERT_EQ(MvxDoc({"convert", Native, Text}).ExitCode, 0);
    EXPECT_EQ(PlainWords(ReadFileBytes(Text)), Expected);
  }
  // An RTF file of its own carries its style sheet and page setup.
  const std::string Rtf = ReadFileBytes(Dir.File("a.rtf"));
  EXPECT_NE(Rtf.find("{\\stylesheet"), std::string::npos);
  EXPECT_NE(Rtf.find("\\paperw"), std::string::npos);
  // XML files the tool writes are well-formed XML.
  if (!FindTool("xmllint").empty()) {
    const ToolResult Lint = RunTool({"xmllint", "--noout", Dir.File("a.xml")});
    EXPECT_EQ(Lint.ExitCode, 0) << Lint.Errors;
  }
  // An RTF file straight to pages.
  if (!FindTool("pdftotext").empty()) {
    ASSERT_EQ(MvxDoc({"convert", Dir.File("a.rtf"), Dir.File("a.pdf")}).ExitCode, 0);
    const ToolResult Pages = RunTool({"pdftotext", Dir.File("a.pdf"), "-"});
    EXPECT_EQ(PlainWords(Pages.Output), Expected);
  }
}

}  // namespace

// A protected PDF: the owner and the user password come as two lines of standard input, never
// as arguments, and qpdf opens the file with either from a password file.
TEST(MvxDoc, ProtectsAPdfWithPasswordsFromStandardInput) {
  MVX_REQUIRE_TOOL("qpdf");
  TempDir Dir;
  const std::string Sample = SourceDir() + "/resources/samples/welcome.mvd";
  const std::string Owner = "0wner pass", User = "us3r pass";
  const auto ShowEncryption = [&](const std::string& File, const std::string& Password) {
    WriteFileBytes(Dir.File("password"), Password);
    return RunTool({"qpdf", "--show-encryption", "--password-file=" + Dir.File("password"), File});
  };
  struct Case {
    const char* Bits;
    const char* Revision;  // 40 bits are revision 2, 128 bits revision 3
  };
  for (const Case& C : {Case{"40", "R = 2"}, Case{"128", "R = 3"}}) {
    SCOPED_TRACE(C.Bits);
    const std::string Out = Dir.File(std::string("protected") + C.Bits + ".pdf");
    const ToolResult R = MvxDoc({"convert", Sample, Out, "--pdf-protect", C.Bits}, Owner + "\n" + User + "\r\n");
    ASSERT_EQ(R.ExitCode, 0) << R.Errors;
    EXPECT_EQ((R.Output + R.Errors).find("pass"), std::string::npos) << R.Errors;
    ToolResult Shown = ShowEncryption(Out, User);
    EXPECT_EQ(Shown.ExitCode, 0) << Shown.Errors;
    EXPECT_NE(Shown.Output.find(C.Revision), std::string::npos) << Shown.Output;
    EXPECT_NE(Shown.Output.find("Supplied password is user password"), std::string::npos) << Shown.Output;
    for (const char* Permission : {"print high resolution: allowed", "modify other: allowed",
                                   "extract for any purpose: allowed", "modify annotations: allowed"})
      EXPECT_NE(Shown.Output.find(Permission), std::string::npos) << Permission;
    Shown = ShowEncryption(Out, Owner);
    EXPECT_NE(Shown.Output.find("Supplied password is owner password"), std::string::npos) << Shown.Output;
    WriteFileBytes(Dir.File("password"), "wrong");
    EXPECT_NE(RunTool({"qpdf", "--check", "--password-file=" + Dir.File("password"), Out}).ExitCode, 0);
  }
  struct Refused {
    const char* Name;
    std::vector<std::string> Args;
    std::string Input;
  };
  const Refused Refusals[] = {
      {"passwords as arguments", {"--pdf-protect", "128", Owner, User}, Owner + "\n" + User + "\n"},
      {"one line of input", {"--pdf-protect", "128"}, Owner + "\n"},
      {"no key length", {"--pdf-protect", "64"}, Owner + "\n" + User + "\n"},
  };
  for (const Refused& C : Refusals) {
    SCOPED_TRACE(C.Name);
    std::vector<std::string> Args{"convert", Sample, Dir.File("refused.pdf")};
    Args.insert(Args.end(), C.Args.begin(), C.Args.end());
    EXPECT_EQ(MvxDoc(Args, C.Input).ExitCode, 2);
    EXPECT_FALSE(std::filesystem::exists(Dir.File("refused.pdf")));
  }
  EXPECT_EQ(MvxDoc({"convert", Sample, Dir.File("plain.mvd"), "--pdf-protect", "40"}, "a\nb\n").ExitCode, 2);
}
