// Packages as the other programs write them: the handbook in tests/data/package made into
// .docx and .odt by pandoc (from its markdown) and into .odt, .ott, .docx and .dotx by
// LibreOffice (from its HTML, the pictures inlined), in the test. Each import has the words of
// the other program's own plain text of the file (pandoc's for Office Open XML, LibreOffice's
// for OpenDocument), and the looks and pictures the file carries in their places.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PackageTestSupport.h"
#include "platform/FailureReason.h"

namespace mvx::test {
namespace {

namespace fs = std::filesystem;
using mvx::app::ImportPackage;
using mvx::app::pirImported;
using mvx::app::TPackageImportOptions;

// Words are letter runs, case-folded.
std::vector<std::string> Words(const std::string& Text) {
  std::vector<std::string> Result;
  QString Word;
  for (const QChar C : QString::fromUtf8(Text.data(), qsizetype(Text.size()))) {
    if (C.isLetter()) {
      Word += C;
      continue;
    }
    if (!Word.isEmpty())
      Result.push_back(Word.toCaseFolded().toStdString());
    Word.clear();
  }
  if (!Word.isEmpty())
    Result.push_back(Word.toCaseFolded().toStdString());
  return Result;
}

// 2 x LCS / (n + m) of the two word sequences, and the words outside the common sequence.
struct TSimilarity {
  double Value = 0;
  std::vector<std::string> OnlyOurs, OnlyTheirs;
};

TSimilarity Similarity(const std::vector<std::string>& Ours,
                       const std::vector<std::string>& Theirs) {
  const size_t N = Ours.size(), M = Theirs.size();
  TSimilarity Result;
  if (N + M == 0) {
    Result.Value = 1;
    return Result;
  }
  std::vector<std::vector<int>> Table(N + 1, std::vector<int>(M + 1, 0));
  for (size_t I = N; I-- > 0;)
    for (size_t J = M; J-- > 0;)
      Table[I][J] = Ours[I] == Theirs[J] ? Table[I + 1][J + 1] + 1
                                         : std::max(Table[I + 1][J], Table[I][J + 1]);
  size_t I = 0, J = 0;
  while (I < N && J < M) {
    if (Ours[I] == Theirs[J]) {
      ++I;
      ++J;
    } else if (Table[I + 1][J] >= Table[I][J + 1]) {
      Result.OnlyOurs.push_back(Ours[I++]);
    } else {
      Result.OnlyTheirs.push_back(Theirs[J++]);
    }
  }
  Result.OnlyOurs.insert(Result.OnlyOurs.end(), Ours.begin() + std::ptrdiff_t(I), Ours.end());
  Result.OnlyTheirs.insert(Result.OnlyTheirs.end(), Theirs.begin() + std::ptrdiff_t(J),
                           Theirs.end());
  Result.Value = 2.0 * Table[0][0] / double(N + M);
  return Result;
}

std::string Joined(const std::vector<std::string>& Words) {
  std::string Text;
  for (const std::string& Word : Words)
    Text += (Text.empty() ? "" : " ") + Word;
  return Text;
}

// One file of the corpus and what it is expected to carry.
struct TCorpusFile {
  std::string Name;
  std::string Path;
  std::string Judge;  // the other program's plain text of the file
  bool Looks;         // colours, sizes, the font and the paragraph alignments
};

// The corpus, made once for the suite in a folder of its own.
class PackageCorpus : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (FindTool("pandoc").empty() || FindTool("soffice").empty())
      return;
    Dir = std::make_unique<TempDir>();
    const std::string Source = DataPath("package/");
    // The two pictures, of sizes that tell them apart.
    QImage Png(120, 80, QImage::Format_RGB32), Jpeg(90, 60, QImage::Format_RGB32);
    Png.fill(QColor(255, 160, 0));
    Jpeg.fill(QColor(0, 128, 0));
    Png.save(QString::fromStdString(Dir->File("garden.png")), "PNG");
    Jpeg.save(QString::fromStdString(Dir->File("shed.jpg")), "JPEG");
    fs::copy_file(Source + "handbook.md", Dir->File("handbook.md"));
    // LibreOffice links the pictures of a page unless they come as data: addresses.
    std::string Html = ReadFileBytes(Source + "handbook.html");
    for (const auto& [Name, Type] :
         {std::pair<std::string, std::string>{"garden.png", "png"}, {"shed.jpg", "jpeg"}}) {
      const std::string Bytes = ReadFileBytes(Dir->File(Name));
      const std::string Data =
          "data:image/" + Type + ";base64," +
          QByteArray(Bytes.data(), qsizetype(Bytes.size())).toBase64().toStdString();
      const size_t At = Html.find("src=\"" + Name + "\"");
      ASSERT_NE(At, std::string::npos) << Name;
      Html.replace(At + 5, Name.size(), Data);
    }
    WriteFileBytes(Dir->File("lo.html"), Html);
    WriteFileBytes(Dir->File("drop.lua"),
                   "function Image() return {} end\nfunction Note() return {} end\n");

    auto Pandoc = [&](const std::string& Out) {
      const ToolResult Run = RunTool({"pandoc", "--resource-path=" + Dir->Path(),
                                      Dir->File("handbook.md"), "-o", Dir->File(Out)});
      EXPECT_EQ(Run.ExitCode, 0) << Run.Errors;
    };
    Pandoc("pandoc.docx");
    Pandoc("pandoc.odt");
    const std::string Profile = "-env:UserInstallation=file://" + Dir->File("profile");
    for (const char* Filter : {"odt:writer8", "ott:writer8_template", "docx:MS Word 2007 XML",
                               "dotx:MS Word 2007 XML Template"}) {
      const ToolResult Run =
          RunTool({"env", "HOME=" + Dir->Path(), "soffice", Profile, "--headless", "--norestore",
                   "--infilter=HTML (StarWriter)", "--convert-to", Filter, "--outdir",
                   Dir->File("lo"), Dir->File("lo.html")},
                  {}, 180);
      EXPECT_EQ(Run.ExitCode, 0) << Run.Errors;
    }
    // The templates under names of their own: the text export names its files by stem.
    for (const auto& [Made, Name] : {std::pair<const char*, const char*>{"lo/lo.odt", "lo.odt"},
                                     {"lo/lo.ott", "lotemplate.ott"},
                                     {"lo/lo.docx", "lo.docx"},
                                     {"lo/lo.dotx", "lotemplate.dotx"}}) {
      std::error_code Failure;
      fs::rename(Dir->File(Made), Dir->File(Name), Failure);
      EXPECT_FALSE(Failure) << Made << ": " << Failure.message();
    }
    // LibreOffice's text of the OpenDocument files.
    const ToolResult Text =
        RunTool({"env", "HOME=" + Dir->Path(), "soffice", Profile, "--headless", "--norestore",
                 "--convert-to", "txt:Text (encoded):UTF8", "--outdir", Dir->File("txt"),
                 Dir->File("pandoc.odt"), Dir->File("lo.odt"), Dir->File("lotemplate.ott")},
                {}, 180);
    EXPECT_EQ(Text.ExitCode, 0) << Text.Errors;
    struct TMade {
      const char* Name;
      bool Looks;
    };
    for (const TMade& Made :
         {TMade{"pandoc.docx", true}, TMade{"pandoc.odt", false}, TMade{"lo.odt", true},
          TMade{"lotemplate.ott", true}, TMade{"lo.docx", true}, TMade{"lotemplate.dotx", true}}) {
      TCorpusFile File{Made.Name, Dir->File(Made.Name), "", Made.Looks};
      const std::string Stem = fs::path(File.Name).stem().string();
      const std::string Ext = fs::path(File.Name).extension().string();
      if (Ext == ".docx" || Ext == ".dotx") {
        const ToolResult Plain = RunTool({"pandoc", "-f", "docx", "-t", "plain", "--wrap=none",
                                          "--lua-filter=" + Dir->File("drop.lua"), File.Path});
        EXPECT_EQ(Plain.ExitCode, 0) << Plain.Errors;
        File.Judge = Plain.Output;
      } else {
        const std::string Txt = Dir->File("txt/" + Stem + ".txt");
        File.Judge = fs::exists(Txt) ? ReadFileBytes(Txt) : std::string();
      }
      Files.push_back(File);
    }
  }
  static void TearDownTestSuite() {
    Files.clear();
    Dir.reset();
  }
  void SetUp() override {
    MVX_REQUIRE_TOOL("pandoc");
    MVX_REQUIRE_TOOL("soffice");
  }

  // The file imported into Editor through a work folder of its own.
  static void Import(const TCorpusFile& File, TImportEditor& Editor, const TempDir& Work) {
    TPackageImportOptions Options;
    Options.WorkFolder = Work.Path();
    ASSERT_EQ(ImportPackage(File.Path, Options, Editor.Editor), pirImported)
        << mvx::FailureReason();
  }

  static std::unique_ptr<TempDir> Dir;
  static std::vector<TCorpusFile> Files;
};

std::unique_ptr<TempDir> PackageCorpus::Dir;
std::vector<TCorpusFile> PackageCorpus::Files;

TEST_F(PackageCorpus, EveryFileHasTheWordsOfItsJudge) {
  ASSERT_EQ(Files.size(), 6u);
  for (const TCorpusFile& File : Files) {
    SCOPED_TRACE(File.Name);
    TImportEditor Editor;
    TempDir Work;
    Import(File, Editor, Work);
    const std::vector<std::string> Judge = Words(File.Judge);
    ASSERT_GT(Judge.size(), 1500u) << File.Judge;
    // The judges leave the pictures out.
    const TSimilarity Result = Similarity(Words(SeenText(Editor.Items(), false)), Judge);
    RecordProperty(File.Name, std::to_string(Result.Value) +
                                  " (only ours: " + Joined(Result.OnlyOurs) +
                                  "; only the judge's: " + Joined(Result.OnlyTheirs) + ")");
    EXPECT_GE(Result.Value, 0.98) << "only ours: " << Joined(Result.OnlyOurs)
                                  << "\nonly the judge's: " << Joined(Result.OnlyTheirs);
    // The work folder is left empty.
    EXPECT_TRUE(fs::is_empty(Work.Path()));
  }
}

// The runs whose text is exactly Text (after the import merged neighbours of one look, a run
// may hold more: the first run containing it).
const TSeenItem* RunWith(const std::vector<TSeenItem>& Items, const std::string& Text) {
  for (const TSeenItem& Item : Items)
    if (!Item.Picture && Item.Text.find(Text) != std::string::npos)
      return &Item;
  return nullptr;
}

TEST_F(PackageCorpus, EveryFileKeepsItsLooksAndPicturesInPlace) {
  ASSERT_EQ(Files.size(), 6u);
  for (const TCorpusFile& File : Files) {
    SCOPED_TRACE(File.Name);
    TImportEditor Editor;
    TempDir Work;
    Import(File, Editor, Work);
    const std::vector<TSeenItem> Items = Editor.Items();
    auto Check = [&](const std::string& Text, const std::function<void(const TSeenItem&)>& Test) {
      SCOPED_TRACE(Text);
      const TSeenItem* Run = RunWith(Items, Text);
      ASSERT_NE(Run, nullptr);
      Test(*Run);
    };
    Check("rules that everyone keeps", [](const TSeenItem& Run) {
      EXPECT_TRUE(Run.Bold);
      EXPECT_FALSE(Run.Italic);
    });
    Check("advice that experience taught us", [](const TSeenItem& Run) {
      EXPECT_TRUE(Run.Italic);
      EXPECT_FALSE(Run.Bold);
    });
    Check("reminders of duties", [](const TSeenItem& Run) { EXPECT_TRUE(Run.Underline); });
    Check("that rotate among the members", [](const TSeenItem& Run) {
      EXPECT_FALSE(Run.Bold || Run.Italic || Run.Underline);
      EXPECT_EQ(Run.Size, 10);
    });
    if (File.Looks) {
      Check("A guide for the members",
            [](const TSeenItem& Run) { EXPECT_EQ(Run.Alignment, mvaCenter); });
      Check("Edition of the spring meeting",
            [](const TSeenItem& Run) { EXPECT_EQ(Run.Alignment, mvaRight); });
      Check("This handbook collects",
            [](const TSeenItem& Run) { EXPECT_EQ(Run.Alignment, mvaLeft); });
      Check("in red", [](const TSeenItem& Run) { EXPECT_EQ(Run.Color, TColor(0x0000FF)); });
      Check("in navy blue", [](const TSeenItem& Run) { EXPECT_EQ(Run.Color, TColor(0x800000)); });
      Check("in large letters", [](const TSeenItem& Run) { EXPECT_EQ(Run.Size, 16); });
      Check("in small ones", [](const TSeenItem& Run) { EXPECT_EQ(Run.Size, 8); });
      Check("in a typewriter face",
            [](const TSeenItem& Run) { EXPECT_EQ(Run.Font, "Courier New"); });
      // Colour, size and font end with their run.
      Check("Our web page is at", [](const TSeenItem& Run) {
        EXPECT_NE(Run.Color, TColor(0x800000));
        EXPECT_EQ(Run.Size, 10);
        EXPECT_NE(Run.Font, "Courier New");
      });
    }
    // The pictures in their places: each right after the paragraph announcing it.
    std::vector<std::string> Pictures;
    for (size_t I = 0; I < Items.size(); ++I) {
      if (!Items[I].Picture)
        continue;
      std::string Before;
      for (size_t J = I; J-- > 0 && Before.empty();)
        Before = Items[J].Picture ? "[picture]" : Items[J].Text;
      Pictures.push_back(std::to_string(Items[I].Width) + "x" + std::to_string(Items[I].Height) +
                         " after \"" + Before + "\"");
    }
    EXPECT_EQ(Pictures,
              (std::vector<std::string>{"120x80 after \"The garden at the end of the lane:\"",
                                        "90x60 after \"The shed in winter:\""}));
    const std::string Text = Editor.Text();
    EXPECT_EQ(Text.find(Work.Path()), std::string::npos);
    EXPECT_EQ(Text.find("Pictures"), std::string::npos);
    EXPECT_EQ(Text.find("media"), std::string::npos);
  }
}

}  // namespace
}  // namespace mvx::test
