// Every conversion road of the document tool, run on documents other programs wrote (pandoc,
// LibreOffice and the shared corpus) and judged by outside programs: LibreOffice reads what we
// wrote (RTF, HTML, and the native, compressed and XML files by way of our RTF of them) and its
// reading is compared with its reading of the original; pdftotext, qpdf and pdfimages judge the
// PDF; the plain text is compared word for word. The table of figures is printed.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "tests/support/TestSupport.h"

using namespace mvx::test;
namespace fs = std::filesystem;

namespace {

ToolResult MvxDoc(const std::vector<std::string>& Args) {
  std::vector<std::string> Full{MVX_DOC_PATH};
  Full.insert(Full.end(), Args.begin(), Args.end());
  return RunTool(Full, {}, 300);
}

// What a reader of a document found in it.
struct TCounts {
  int Headings = 0;
  int Links = 0;
  int Tables = 0;
  int Notes = 0;
  int Pictures = 0;
  std::vector<std::string> Words;
};

size_t CountOf(const std::string& Text, const std::regex& Pattern) {
  return size_t(std::distance(std::sregex_iterator(Text.begin(), Text.end(), Pattern), std::sregex_iterator()));
}

void AppendUtf8(std::string& Out, uint32_t C) {
  std::u16string Units;
  if (C >= 0x10000 && C <= 0x10FFFF) {
    C -= 0x10000;
    Units += char16_t(0xD800 + (C >> 10));
    Units += char16_t(0xDC00 + (C & 0x3FF));
  } else {
    Units += char16_t(C);
  }
  Out += mvx::WideToUtf8(Units);
}

// Characters that part words: ASCII other than letters and digits, Latin-1 punctuation and
// signs, general punctuation (quotes, dashes, bullets), arrows and symbols, and private-use
// characters (symbol-font bullets).
bool PartsWords(uint32_t C) {
  return (C < 0x80 && !std::isalnum(int(C))) || (C >= 0xA0 && C <= 0xBF) || C == 0xD7 || C == 0xF7 ||
         (C >= 0x2000 && C <= 0x2BFF) || (C >= 0xE000 && C <= 0xF8FF) || C == 0xFEFF;
}

// The words of a UTF-8 text: runs of characters between those that part words, ASCII letters in
// lower case (capitals set as a text style are written as capitals by some).
std::vector<std::string> WordsOf(const std::string& Text) {
  std::vector<std::string> Words;
  std::string Word;
  for (size_t I = 0; I < Text.size();) {
    const auto B = static_cast<unsigned char>(Text[I]);
    const size_t Length = B < 0x80 ? 1 : B < 0xE0 ? 2 : B < 0xF0 ? 3 : 4;
    uint32_t C = Length == 1 ? B : Length == 2 ? B & 0x1F : Length == 3 ? B & 0x0F : B & 0x07;
    for (size_t K = 1; K < Length && I + K < Text.size(); ++K) C = (C << 6) | (Text[I + K] & 0x3F);
    if (PartsWords(C)) {
      if (!Word.empty()) Words.push_back(Word);
      Word.clear();
    } else {
      Word.append(Text, I, Length);
      if (Length == 1) Word.back() = char(std::tolower(B));
    }
    I += Length;
  }
  if (!Word.empty()) Words.push_back(Word);
  return Words;
}

// The text of an HTML page: the body without tags, with the character references resolved.
std::string HtmlText(const std::string& Html) {
  std::string Body = Html;
  const size_t Start = Body.find("<body");
  if (Start != std::string::npos) Body = Body.substr(Start);
  Body = std::regex_replace(Body, std::regex("<(style|script)[^>]*>[\\s\\S]*?</\\1>"), " ");
  // Tags inside a line part no words; those of blocks and breaks do.
  Body = std::regex_replace(
      Body, std::regex("</?(span|sup|sub|b|i|u|s|strike|font|a|em|strong|small|big|code)(\\s[^>]*)?>", std::regex::icase),
      "");
  Body = std::regex_replace(Body, std::regex("<[^>]*>"), " ");
  std::string Out;
  for (size_t I = 0; I < Body.size(); ++I) {
    if (Body[I] != '&') {
      Out += Body[I];
      continue;
    }
    const size_t End = Body.find(';', I);
    if (End == std::string::npos || End - I > 10) {
      Out += '&';
      continue;
    }
    const std::string Name = Body.substr(I + 1, End - I - 1);
    if (!Name.empty() && Name[0] == '#') {
      const bool Hex = Name.size() > 1 && (Name[1] == 'x' || Name[1] == 'X');
      AppendUtf8(Out, uint32_t(std::strtoul(Name.c_str() + (Hex ? 2 : 1), nullptr, Hex ? 16 : 10)));
    } else if (Name == "amp") {
      Out += '&';
    } else if (Name == "lt") {
      Out += '<';
    } else if (Name == "gt") {
      Out += '>';
    } else if (Name == "quot") {
      Out += '"';
    } else {
      Out += ' ';
    }
    I = End;
  }
  return Out;
}

// What LibreOffice's HTML of a document shows.
TCounts CountsOfLibreOfficeHtml(const std::string& Html) {
  TCounts C;
  C.Headings = int(CountOf(Html, std::regex("<h[1-6][ >]", std::regex::icase)));
  C.Links = int(CountOf(Html, std::regex("<a href=\"(https?|mailto|ftp):", std::regex::icase)));
  C.Tables = int(CountOf(Html, std::regex("<table[ >]", std::regex::icase)));
  C.Notes = int(CountOf(Html, std::regex("class=\"sd(foot|end)noteanc\"", std::regex::icase)));
  C.Pictures = int(CountOf(Html, std::regex("<img ", std::regex::icase)));
  C.Words = WordsOf(HtmlText(Html));
  return C;
}

// The page without the bodies of its footnotes and endnotes (plain text keeps only the marks).
std::string WithoutNoteBodies(const std::string& Html) {
  return std::regex_replace(Html, std::regex("<div id=\"sd(foot|end)note[0-9]+\">[\\s\\S]*?</div>"), " ");
}

// The share of the reference's words that the other text has (as a multiset); Missing gets the
// first few words it lacks.
double WordRecall(const std::vector<std::string>& Reference, const std::vector<std::string>& Other,
                  std::string& Missing) {
  Missing.clear();
  if (Reference.empty()) return 1.0;
  std::map<std::string, int> Have;
  for (const std::string& W : Other) ++Have[W];
  size_t Found = 0;
  for (const std::string& W : Reference) {
    auto It = Have.find(W);
    if (It != Have.end() && It->second > 0) {
      --It->second;
      ++Found;
    } else if (Missing.size() < 200) {
      Missing += " " + W;
    }
  }
  return double(Found) / double(Reference.size());
}

std::string PngOf(int Width, int Height) {
  QImage Image(Width, Height, QImage::Format_ARGB32);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) Image.setPixel(X, Y, qRgba(40 * X % 256, 30 * Y % 256, 128, X == 0 ? 0 : 255));
  QByteArray Bytes;
  QBuffer Buffer(&Bytes);
  Buffer.open(QIODevice::WriteOnly);
  Image.save(&Buffer, "PNG");
  return Bytes.toStdString();
}

const char* const MarkdownSource =
    "# Introduction\n\n"
    "Plain words here with a [first link](https://example.com/a?b=1&c=2) and a note.[^1]\n\n"
    "## Lists and tables\n\n"
    "- first bullet\n  - nested bullet\n- second bullet\n\n"
    "1. one\n2. two\n\n"
    "| Left | Right |\n|------|-------|\n| a1 | b1 |\n| a2 | b2 |\n\n"
    "![A picture](pic.png)\n\n"
    "Greek \xCE\xB1\xCE\xB2\xCE\xB3 \xCE\xB4\xCE\xAD\xCE\xBB\xCF\x84\xCE\xB1, Cyrillic "
    "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80, and a "
    "[second link](http://example.org/b).\n\n"
    "[^1]: The note text.\n";

const char* const HtmlSource =
    "<html><head><meta charset=\"utf-8\"></head><body>"
    "<h1>Report title</h1><p>Intro with <a href=\"https://example.org/x\">a link</a>.</p>"
    "<h2>Table part</h2>"
    "<table border=\"1\"><tr><td colspan=\"2\">merged wide</td><td>c3</td></tr>"
    "<tr><td rowspan=\"2\">tall</td><td>b2</td><td>c2</td></tr><tr><td>b3</td><td>c4</td></tr></table>"
    "<ul><li>alpha<ul><li>beta</li></ul></li><li>gamma</li></ul>"
    "<p><img src=\"pic.png\" width=\"96\" height=\"48\"></p>"
    "<p dir=\"rtl\">\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D</p>"
    "<p dir=\"rtl\">\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85</p>"
    "</body></html>";

// The roads: what the tool writes, and for the files LibreOffice cannot read, the RTF the tool
// makes of them again.
struct TRoad {
  const char* Name;
  const char* Extension;
  bool ThroughRtf;  // judged by LibreOffice reading our RTF of the written file
};
const TRoad AllRoads[] = {{"rtf", ".rtf", false}, {"mvd", ".mvd", true}, {"mvc", ".mvc", true},
                       {"xml", ".xml", true},  {"html", ".html", false}, {"txt", ".txt", false},
                       {"pdf", ".pdf", false}};

// Shortfalls that are known and left as they are, with the reason.
struct TKnownShortfall {
  const char* Document;
  const char* Road;
  const char* Why;
};
const TKnownShortfall KnownShortfalls[] = {
    {"corpus-table_error_codes", "pdf",
     "its rows of four cells give one cell boundary 7.5 inches out: the table is wider than the page and the "
     "columns past the right margin are not printed"},
};

const TKnownShortfall* KnownShortfall(const std::string& Document, const std::string& Road) {
  for (const TKnownShortfall& K : KnownShortfalls)
    if (Document == K.Document && Road == K.Road) return &K;
  return nullptr;
}

class Roads : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Dir = std::make_unique<TempDir>();
    Inputs.clear();
    if (FindTool("soffice").empty() || FindTool("pandoc").empty()) return;
    const std::string Make = Dir->File("make");
    fs::create_directories(Make);
    WriteFileBytes(Make + "/pic.png", PngOf(24, 12));
    WriteFileBytes(Make + "/doc.md", MarkdownSource);
    WriteFileBytes(Make + "/page.html", HtmlSource);
    const std::string In = Dir->File("in");
    fs::create_directories(In);
    RunTool({"pandoc", "-s", "-t", "rtf", "--resource-path", Make, Make + "/doc.md", "-o", In + "/pandoc.rtf"});
    RunTool({"pandoc", "--resource-path", Make, Make + "/doc.md", "-o", Make + "/lodocx.docx"});
    RunTool({"env", "HOME=" + Make, "soffice", "--headless", "--convert-to", "rtf", "--outdir", In,
             Make + "/lodocx.docx"},
            {}, 300);
    RunTool({"env", "HOME=" + Make, "soffice", "--headless", "--infilter=HTML (StarWriter)", "--convert-to", "rtf",
             "--outdir", In, Make + "/page.html"},
            {}, 300);
    fs::rename(In + "/page.rtf", In + "/lohtml.rtf");
    const std::string Corpus = CorpusDir();
    if (!Corpus.empty()) {
      for (const auto& Entry : fs::directory_iterator(Corpus + "/rtf-pandoc"))
        if (Entry.path().extension() == ".rtf")
          fs::copy_file(Entry.path(), In + "/corpus-" + Entry.path().filename().string());
    }
    for (const auto& Entry : fs::directory_iterator(In))
      if (Entry.path().extension() == ".rtf") Inputs.push_back(Entry.path().stem().string());
    std::sort(Inputs.begin(), Inputs.end());
  }
  static void TearDownTestSuite() { Dir.reset(); }

  static std::unique_ptr<TempDir> Dir;
  static std::vector<std::string> Inputs;
};
std::unique_ptr<TempDir> Roads::Dir;
std::vector<std::string> Roads::Inputs;

// LibreOffice's HTML of each file, read through the import filter given (empty: by its type),
// keyed by the file's stem.
std::map<std::string, std::string> LibreOfficeHtml(const std::string& Home, const std::vector<std::string>& Files,
                                                   const std::string& OutDir, const std::string& Filter) {
  std::vector<std::string> Args{"env", "HOME=" + Home, "soffice", "--headless"};
  if (!Filter.empty()) Args.push_back("--infilter=" + Filter);
  Args.insert(Args.end(), {"--convert-to", "html:HTML (StarWriter)", "--outdir", OutDir});
  Args.insert(Args.end(), Files.begin(), Files.end());
  RunTool(Args, {}, 600);
  std::map<std::string, std::string> Pages;
  for (const std::string& File : Files) {
    const std::string Stem = fs::path(File).stem().string();
    const std::string Page = OutDir + "/" + Stem + ".html";
    if (fs::exists(Page)) Pages[Stem] = ReadFileBytes(Page);
  }
  return Pages;
}

TEST_F(Roads, EveryRoadKeepsWhatOtherProgramsWrote) {
  if (Inputs.empty()) GTEST_SKIP() << "soffice or pandoc is not installed, or made no documents; check skipped";
  MVX_REQUIRE_TOOL("pdftotext");
  MVX_REQUIRE_TOOL("qpdf");
  const std::string In = Dir->File("in");
  const std::string Out = Dir->File("out");
  fs::create_directories(Out);

  // Step 1: every road of every document; none may refuse.
  std::map<std::string, std::map<std::string, int>> Exit;  // input -> road -> exit code
  std::vector<std::string> ForRtfReading;
  std::vector<std::string> ForHtmlReading;
  for (const std::string& Name : Inputs) {
    const std::string Source = In + "/" + Name + ".rtf";
    ForRtfReading.push_back(Source);
    for (const TRoad& Road : AllRoads) {
      const std::string Target = Out + "/" + Name + "-" + Road.Name + Road.Extension;
      ToolResult R = MvxDoc({"convert", Source, Target});
      if (R.ExitCode == 0 && Road.ThroughRtf) {
        const std::string Back = Out + "/" + Name + "-" + Road.Name + ".rtf";
        R = MvxDoc({"convert", Target, Back});
        if (R.ExitCode == 0) ForRtfReading.push_back(Back);
      } else if (R.ExitCode == 0 && std::string(Road.Name) == "rtf") {
        ForRtfReading.push_back(Target);
      } else if (R.ExitCode == 0 && std::string(Road.Name) == "html") {
        ForHtmlReading.push_back(Target);
      }
      Exit[Name][Road.Name] = R.ExitCode;
      EXPECT_EQ(R.ExitCode, 0) << Name << " by " << Road.Name << ": " << R.Errors;
    }
  }

  // Step 2: LibreOffice reads the originals and what we wrote, in two runs.
  const std::string Judged = Dir->File("judged");
  const std::string JudgedHtml = Dir->File("judged-html");
  fs::create_directories(Judged);
  fs::create_directories(JudgedHtml);
  const auto RtfPages = LibreOfficeHtml(Dir->File("make"), ForRtfReading, Judged, "");
  const auto HtmlPages = LibreOfficeHtml(Dir->File("make"), ForHtmlReading, JudgedHtml, "HTML (StarWriter)");

  // Step 3: each road against LibreOffice's reading of the original.
  std::printf("%-28s %-5s %5s %9s %9s %9s %9s %9s\n", "document", "road", "words", "headings", "links", "tables",
              "notes", "pictures");
  for (const std::string& Name : Inputs) {
    const auto RefIt = RtfPages.find(Name);
    if (RefIt == RtfPages.end()) continue;  // LibreOffice could not read the original
    const TCounts Ref = CountsOfLibreOfficeHtml(RefIt->second);
    const std::vector<std::string> RefBodyWords = WordsOf(HtmlText(WithoutNoteBodies(RefIt->second)));
    for (const TRoad& Road : AllRoads) {
      if (Exit[Name][Road.Name] != 0) continue;
      const std::string Stem = Name + "-" + Road.Name;
      const std::string Target = Out + "/" + Stem + Road.Extension;
      TCounts Got;
      bool Structured = true;  // the road keeps structure that can be counted
      const std::string RoadName = Road.Name;
      if (RoadName == "txt") {
        Got.Words = WordsOf(ReadFileBytes(Target));
        Structured = false;
      } else if (RoadName == "pdf") {
        const ToolResult Check = RunTool({"qpdf", "--check", Target});
        EXPECT_EQ(Check.ExitCode, 0) << Stem << ": " << Check.Output << Check.Errors;
        Got.Words = WordsOf(RunTool({"pdftotext", "-enc", "UTF-8", Target, "-"}).Output);
        const std::string Qdf = RunTool({"qpdf", "--qdf", "--object-streams=disable", Target, "-"}).Output;
        Got.Links = int(CountOf(Qdf, std::regex("/Subtype /Link")));
        Structured = false;
      } else {
        const auto& Pages = RoadName == "html" ? HtmlPages : RtfPages;
        const auto It = Pages.find(Stem);
        if (It == Pages.end()) {
          ADD_FAILURE() << Stem << ": LibreOffice could not read it";
          continue;
        }
        Got = CountsOfLibreOfficeHtml(It->second);
      }
      std::string Missing;
      const double Recall = WordRecall(RoadName == "txt" ? RefBodyWords : Ref.Words, Got.Words, Missing);
      std::printf("%-28s %-5s %5.3f %4d/%-4d %4d/%-4d %4d/%-4d %4d/%-4d %4d/%-4d\n", Name.c_str(), Road.Name, Recall,
                  Got.Headings, Ref.Headings, Got.Links, Ref.Links, Got.Tables, Ref.Tables, Got.Notes, Ref.Notes,
                  Got.Pictures, Ref.Pictures);
      if (const TKnownShortfall* Known = KnownShortfall(Name, RoadName)) {
        std::printf("  (known: %s)\n", Known->Why);
      } else {
        EXPECT_GE(Recall, 0.95) << Stem << " lacks" << Missing;
      }
      if (RoadName == "pdf") {
        EXPECT_GE(Got.Links, Ref.Links) << Stem << ": link annotations";
      }
      if (!Structured) continue;
      // What LibreOffice found in the original must be there; more is allowed (it drops the
      // links of some files it wrote itself, and the tables of a malformed one).
      EXPECT_GE(Got.Tables, Ref.Tables) << Stem << ": tables";
      EXPECT_GE(Got.Links, Ref.Links) << Stem << ": links";
      EXPECT_GE(Got.Pictures, Ref.Pictures) << Stem << ": pictures";
      // HTML keeps a heading's style as a class of the page, which readers do not take for a
      // heading; and it has no notes.
      if (RoadName != "html") {
        EXPECT_GE(Got.Headings, Ref.Headings) << Stem << ": headings";
        EXPECT_GE(Got.Notes, Ref.Notes) << Stem << ": notes";
      }
    }
  }
  std::fflush(stdout);
}

}  // namespace
