// Save As from the main window through the real Save window, one type position after another:
// what each file holds as our reader and other programs read it, the document's identity after
// it, and a later Save writing the same format again.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

#include <set>

#include "tests/app/saveopen/SaveOpenFixture.h"

namespace mvx::test {
namespace {

struct TFormat {
  const char* Name;
  int Position;
  const char* FileName;
};

// The document as a native save writes it, dumped.
std::string NativeDump(TWindow& W, const TempDir& Scratch) {
  const std::string Reference = Scratch.File("reference.mvd");
  EXPECT_TRUE(W.Editor().SaveMVF(Reference, false));
  const ToolResult Dump = MvxDoc({"dump", Reference});
  EXPECT_EQ(Dump.ExitCode, 0) << Dump.Errors;
  return Dump.Output;
}

// The lines of a text without their CR LF ends; Bare counts line feeds without a carriage return
// before them and carriage returns without a line feed after them.
std::vector<std::string> CrLfLines(const std::u16string& Text, int& Bare) {
  std::vector<std::string> Lines;
  std::u16string Line;
  Bare = 0;
  for (size_t I = 0; I < Text.size(); ++I) {
    if (Text[I] == u'\r' && I + 1 < Text.size() && Text[I + 1] == u'\n') {
      Lines.push_back(QString::fromStdU16String(Line).toStdString());
      Line.clear();
      ++I;
    } else if (Text[I] == u'\r' || Text[I] == u'\n') {
      ++Bare;
    } else {
      Line += Text[I];
    }
  }
  if (!Line.empty())
    Lines.push_back(QString::fromStdU16String(Line).toStdString());
  return Lines;
}

// Text lines end with CR LF.
void ExpectCrLfLines(const std::u16string& Text) {
  int Bare = 0;
  const std::vector<std::string> Lines = CrLfLines(Text, Bare);
  EXPECT_EQ(Bare, 0) << "every line ends with CR LF";
  EXPECT_GE(Lines.size(), 8u);
}

// The text of a saved text file or Palm DOC book, as UTF-16.
std::u16string TextOf(int Position, const std::string& File) {
  const std::string Bytes = ReadFileBytes(File);
  if (Position == 3)
    return QString::fromStdString(Latin1ToUtf8(Bytes)).toStdU16String();
  if (Position == 4) {
    std::u16string Text;
    for (size_t I = 2; I + 1 < Bytes.size(); I += 2)
      Text += char16_t(uint8_t(Bytes[I]) | (uint8_t(Bytes[I + 1]) << 8));
    return Text;
  }
  return QString::fromStdString(DumpText(MvxDoc({"dump", File}).Output)).toStdU16String();
}

// Whether a program is installed; the ones that are not are gathered in Missing, so that the
// test says which checks it left out.
bool Have(const char* Tool, std::set<std::string>* Missing) {
  if (!FindTool(Tool).empty())
    return true;
  Missing->insert(Tool);
  return false;
}

// What the file holds, by type position: the document as our reader reads it back (Reference:
// the dump of a native save), the bytes of the text forms, and, unless Peers is null, what other
// programs read (those not installed go into *Peers).
void ExpectFile(const TFormat& Format, const std::string& File,
                const std::vector<std::string>& ExpectedWords, const std::string& Reference,
                std::set<std::string>* Peers, const TempDir& Scratch) {
  SCOPED_TRACE(File);
  ASSERT_TRUE(std::filesystem::is_regular_file(File));
  const std::string Bytes = ReadFileBytes(File);
  std::vector<std::string> DumpArgs{"dump", File};
  if (Format.Position == 3)
    DumpArgs.insert(DumpArgs.end(), {"--codepage", "1252"});
  const ToolResult Dump = MvxDoc(DumpArgs);
  ASSERT_EQ(Dump.ExitCode, 0) << Dump.Errors;
  switch (Format.Position) {
  case 0:
  case 1:
    EXPECT_EQ(Dump.Output, Reference);
    break;
  case 2:
    EXPECT_EQ(Bytes.rfind("{\\rtf1", 0), 0u);
    // The main window's RTF carries no style sheet.
    EXPECT_EQ(Comparable(Dump.Output, false), Comparable(Reference, false));
    break;
  case 5:
    EXPECT_EQ(Bytes.rfind("<?xml", 0), 0u);
    EXPECT_EQ(Comparable(Dump.Output), Comparable(Reference));
    break;
  case 3: {
    EXPECT_NE(Bytes.rfind("\xEF\xBB\xBF", 0), 0u) << "no byte-order mark";
    EXPECT_NE(Bytes.find("Gr\xFC\xDF"
                         "e aus K\xF6ln"),
              std::string::npos)
        << "single-byte characters";
    ExpectCrLfLines(TextOf(3, File));
    EXPECT_EQ(Words(DumpText(Dump.Output)), ExpectedWords);
    break;
  }
  case 4: {
    ASSERT_GE(Bytes.size(), 2u);
    EXPECT_EQ(Bytes.substr(0, 2), "\xFF\xFE") << "UTF-16 little endian with its byte-order mark";
    EXPECT_EQ(Bytes.size() % 2, 0u);
    const std::u16string Text = TextOf(4, File);
    EXPECT_NE(Text.find(u"Grüße aus Köln"), std::u16string::npos);
    ExpectCrLfLines(Text);
    EXPECT_EQ(Words(DumpText(Dump.Output)), ExpectedWords);
    break;
  }
  case 7:
    ASSERT_GE(Bytes.size(), 78u);
    EXPECT_EQ(Bytes.substr(60, 8), "TEXtREAd") << "a Palm DOC book";
    EXPECT_EQ(Bytes.rfind(std::filesystem::path(File).stem().string(), 0), 0u)
        << "the book is named after the file";
    EXPECT_EQ(Words(DumpText(Dump.Output)), ExpectedWords);
    break;
  }
  if (!Peers)
    return;
  switch (Format.Position) {
  case 2: {
    if (Have("soffice", Peers)) {
      // LibreOffice keeps its profile in HOME, which must be writable.
      const ToolResult Run =
          RunTool({"env", "HOME=" + Scratch.Path(), "soffice", "--headless", "--convert-to",
                   "txt:Text (encoded):UTF8", "--outdir", Scratch.Path(), File});
      const std::string Text = Scratch.File(std::filesystem::path(File).stem().string() + ".txt");
      ASSERT_TRUE(std::filesystem::exists(Text)) << Run.Output << Run.Errors;
      EXPECT_EQ(Words(ReadFileBytes(Text)), ExpectedWords) << "the words LibreOffice reads";
    }
    if (Have("pandoc", Peers)) {
      const ToolResult Run = RunTool({"pandoc", "-f", "rtf", "-t", "plain", File});
      ASSERT_EQ(Run.ExitCode, 0) << Run.Errors;
      EXPECT_EQ(Words(Run.Output), ExpectedWords) << "the words pandoc reads";
    }
    break;
  }
  case 5:
    if (Have("xmllint", Peers)) {
      const ToolResult Run = RunTool({"xmllint", "--noout", File});
      EXPECT_EQ(Run.ExitCode, 0) << Run.Errors;
      EXPECT_EQ(Run.Errors, "");
    }
    break;
  case 7: {
    if (Have("ebook-convert", Peers)) {
      const std::string Text = Scratch.File("calibre.txt");
      const ToolResult Run =
          RunTool({"env", "HOME=" + Scratch.Path(), "ebook-convert", File, Text}, {}, 180);
      ASSERT_TRUE(std::filesystem::exists(Text)) << Run.Output << Run.Errors;
      EXPECT_EQ(Words(ReadFileBytes(Text)), ExpectedWords) << "the words calibre reads";
    }
    if (Have("txt2pdbdoc", Peers)) {
      const std::string Text = Scratch.File("txt2pdbdoc.txt");
      const ToolResult Run = RunTool({"txt2pdbdoc", "-d", File, Text});
      ASSERT_TRUE(std::filesystem::exists(Text)) << Run.Output << Run.Errors;
      EXPECT_EQ(Words(Latin1ToUtf8(ReadFileBytes(Text))), ExpectedWords)
          << "the words txt2pdbdoc reads";
    }
    break;
  }
  }
}

void ExpectSavedAs(TWindow& W, const std::string& File) {
  EXPECT_EQ(W->windowTitle().toStdString(),
            "MVX - " + std::filesystem::path(File).filename().string());
  EXPECT_EQ(W->FSavedFileName, File);
  EXPECT_EQ(W->FCurrentFileName, std::filesystem::path(File).filename().string());
  EXPECT_FALSE(W.Editor().Modified());
  EXPECT_EQ(W->PanelModified->text().toStdString(), "");
  EXPECT_FALSE(W->bsSkinGauge1->isVisible()) << "the gauge is hidden after the save";
}

TEST(SaveAs, EveryTypePositionWritesItsFormatAndALaterSaveWritesItAgain) {
  const TFormat Formats[] = {
      {"native", 0, "Grüße an alle.mvd"}, {"compressed", 1, "doc.mvc"},  {"RTF", 2, "doc.rtf"},
      {"single-byte text", 3, "doc.txt"}, {"UTF-16 text", 4, "doc.txt"}, {"XML", 5, "doc.xml"},
      {"Palm DOC", 7, "book.pdb"},
  };
  TWindowHome Home;
  const std::string Fixture = Home.Home.File("fixture.rtf");
  WriteFileBytes(Fixture, FixtureRTF());
  std::set<std::string> Missing;
  for (const TFormat& Format : Formats) {
    SCOPED_TRACE(Format.Name);
    TempDir Scratch;
    TRealWindow W({Fixture});
    ASSERT_EQ(W->windowTitle().toStdString(), "MVX - fixture.rtf");
    const std::string File = W->FDocumentFolder + Format.FileName;
    std::filesystem::remove(File);
    const std::string Reference = NativeDump(W, Scratch);
    ASSERT_TRUE(SaveAsThroughTheWindow(W, {"", Format.Position, Format.FileName}));
    EXPECT_TRUE(W.Boxes.empty()) << W.Boxes.front().Text;
    ExpectSavedAs(W, File);
    ExpectFile(Format, File, FixtureWords(), Reference, &Missing, Scratch);

    // Changed and saved with the Save button: no window, the same format.
    W.PlaceCaret(0, 1);
    W.Type("Zusatz ");
    ASSERT_TRUE(W.Editor().Modified());
    std::vector<std::string> Changed{"Zusatz"};
    for (const std::string& Word : FixtureWords())
      Changed.push_back(Word);
    const std::string ChangedReference = NativeDump(W, Scratch);
    TWhenShown<QDialog> NoWindow;
    W->btnSave->click();
    QApplication::processEvents();
    EXPECT_EQ(NoWindow.Shown(), 0) << "Save asks for nothing";
    EXPECT_TRUE(W.Boxes.empty()) << W.Boxes.front().Text;
    ExpectSavedAs(W, File);
    ExpectFile(Format, File, Changed, ChangedReference, nullptr, Scratch);
  }
  if (!Missing.empty()) {
    std::string Names;
    for (const std::string& Name : Missing)
      Names += " " + Name;
    GTEST_SKIP() << "not installed, their checks left out:" << Names;
  }
}

TEST(SaveAs, TheTextFormsDrawAHorizontalLineAcrossTheLineWidth) {
  const TFormat Formats[] = {{"single-byte text", 3, "line.txt"},
                             {"UTF-16 text", 4, "line.txt"},
                             {"Palm DOC", 7, "line.pdb"}};
  for (const TFormat& Format : Formats) {
    SCOPED_TRACE(Format.Name);
    TWindowHome Home;
    TRealWindow W;
    W.Type("Above");
    W.Find<QToolButton>("btnInsHLine")->click();
    QApplication::processEvents();
    W.Type("Below");
    ASSERT_TRUE(SaveAsThroughTheWindow(W, {"", Format.Position, Format.FileName}));
    const std::string File = W->FDocumentFolder + Format.FileName;
    ASSERT_EQ(W->FSavedFileName, File);
    std::vector<std::string> Lines;
    std::string Line;
    for (const char16_t C : TextOf(Format.Position, File)) {
      if (C == u'\r' || C == u'\n') {
        if (!Line.empty())
          Lines.push_back(Line);
        Line.clear();
      } else {
        Line += char(C < 0x80 ? C : '?');
      }
    }
    if (!Line.empty())
      Lines.push_back(Line);
    EXPECT_EQ(Lines, (std::vector<std::string>{"Above", std::string(80, '-'), "Below"}))
        << "the text's line width is 80 characters";
  }
}

}  // namespace
}  // namespace mvx::test
