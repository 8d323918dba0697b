// Books written by us are read by independent readers with the same text, and books written by
// independent writers are read by us with the same text.
#include <gtest/gtest.h>

#include <sstream>

#include "formats/palm/DocFile.h"
#include "tests/support/TestSupport.h"

using namespace mvx::test;

namespace {

// Paragraphs separated by blank lines, plain words only, long enough for several records.
std::string SampleText(const std::string& Break) {
  std::string Text;
  for (int I = 1; I <= 60; ++I) {
    Text += "Paragraph " + std::to_string(I) +
            " tells how the quick brown fox jumped over the lazy dog again and again.";
    Text += Break + Break;
  }
  return Text;
}

// The words of a text, one space apart: readers that reflow paragraphs keep the words.
std::string Words(const std::string& Text) {
  std::istringstream In(Text);
  std::string Word, Out;
  while (In >> Word)
    Out += (Out.empty() ? "" : " ") + Word;
  return Out;
}

std::string CrLf(const std::string& Text) {
  std::string Out;
  for (char C : Text) {
    if (C == '\n')
      Out += '\r';
    Out += C;
  }
  return Out;
}

void SaveBook(const std::string& FileName, const std::string& Text, bool Compressed,
              bool WithBookmark) {
  auto Book = TDocFile::CreateNew(FileName, Compressed, "Sample book");
  if (WithBookmark) {
    auto Mark = std::make_unique<TBookmark>();
    Mark->Name = "middle";
    Mark->Position = int32_t(Text.size() / 2);
    Book->Bookmarks.push_back(std::move(Mark));
  }
  Book->SaveText(Text);
}

std::string ReadBook(const std::string& FileName) {
  TDocFile Book(FileName);
  return Book.GetText();
}

}  // namespace

TEST(OutsideReaders, Txt2pdbdocReadsOurBooks) {
  MVX_REQUIRE_TOOL("txt2pdbdoc");
  const std::string Text = SampleText("\r\n");
  for (bool Compressed : {false, true}) {
    SCOPED_TRACE(Compressed);
    TempDir Dir;
    // This reader decodes every record after the first as text, bookmarks included.
    SaveBook(Dir.File("ours.pdb"), Text, Compressed, false);
    const ToolResult Run =
        RunTool({"txt2pdbdoc", "-d", Dir.File("ours.pdb"), Dir.File("out.txt")}, {}, 60);
    ASSERT_EQ(Run.ExitCode, 0) << Run.Errors;
    // The book keeps line feeds as its line breaks.
    EXPECT_EQ(CrLf(ReadFileBytes(Dir.File("out.txt"))), Text);
  }
}

TEST(OutsideReaders, WeReadTxt2pdbdocBooks) {
  MVX_REQUIRE_TOOL("txt2pdbdoc");
  const std::string Text = SampleText("\n");
  for (bool Compressed : {false, true}) {
    SCOPED_TRACE(Compressed);
    TempDir Dir;
    WriteFileBytes(Dir.File("in.txt"), Text);
    std::vector<std::string> Args = {"txt2pdbdoc"};
    if (!Compressed)
      Args.push_back("-c");
    Args.insert(Args.end(), {"Their book", Dir.File("in.txt"), Dir.File("theirs.pdb")});
    const ToolResult Run = RunTool(Args, {}, 60);
    ASSERT_EQ(Run.ExitCode, 0) << Run.Errors;
    TDocFile Book(Dir.File("theirs.pdb"));
    EXPECT_EQ(Book.Compressed, Compressed);
    EXPECT_EQ(Book.Name, "Their book");
    EXPECT_EQ(Book.GetText(), CrLf(Text));
  }
}

// The e-book converter starts slowly: one conversion each way.
TEST(OutsideReaders, TheEbookConverterReadsOurBooks) {
  MVX_REQUIRE_TOOL("ebook-convert");
  const std::string Text = SampleText("\r\n");
  TempDir Dir;
  SaveBook(Dir.File("ours.pdb"), Text, true, true);
  const ToolResult Run = RunTool({"ebook-convert", Dir.File("ours.pdb"), Dir.File("out.txt"),
                                  "--newline=unix", "--max-line-length=0"},
                                 {}, 240);
  ASSERT_EQ(Run.ExitCode, 0) << Run.Output << Run.Errors;
  std::string Out = ReadFileBytes(Dir.File("out.txt"));
  if (Out.rfind("\xEF\xBB\xBF", 0) == 0)
    Out.erase(0, 3);  // the converter may start its text with a byte-order mark
  EXPECT_EQ(Words(Out), Words(Text));
}

TEST(OutsideReaders, WeReadTheEbookConvertersBooks) {
  MVX_REQUIRE_TOOL("ebook-convert");
  const std::string Text = SampleText("\n");
  TempDir Dir;
  WriteFileBytes(Dir.File("in.txt"), Text);
  const ToolResult Run = RunTool(
      {"ebook-convert", Dir.File("in.txt"), Dir.File("theirs.pdb"), "--format=doc"}, {}, 240);
  ASSERT_EQ(Run.ExitCode, 0) << Run.Output << Run.Errors;
  const std::string Ours = ReadBook(Dir.File("theirs.pdb"));
  EXPECT_EQ(Words(Ours), Words(Text));
  // Its paragraphs end in CR LF pairs, which stay as they are.
  EXPECT_NE(Ours.find("again.\r\n"), std::string::npos);
  EXPECT_EQ(Ours.find("\r\r"), std::string::npos);
  // And a second, independent reader finds the same bytes.
  if (!FindTool("txt2pdbdoc").empty()) {
    const ToolResult Decoded =
        RunTool({"txt2pdbdoc", "-d", Dir.File("theirs.pdb"), Dir.File("out.txt")}, {}, 60);
    ASSERT_EQ(Decoded.ExitCode, 0) << Decoded.Errors;
    EXPECT_EQ(CrLf(ReadFileBytes(Dir.File("out.txt"))), CrLf(Ours));
  }
}
