// mvx-doc convert x.rtf x.pdf on documents that LibreOffice writes from HTML: text in many
// scripts, a bulleted list, code in a monospaced face and a face that is not installed. Poppler
// must read the text back, every font must be an embedded subset with a map back to Unicode,
// and qpdf must find nothing wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

using namespace mvx::test;

namespace {

struct TScriptCase {
  const char* Name;  // also the file name
  const char* Body;  // HTML body; "%ZH%" stands for an installed Chinese face
  const char* Text;  // what the reader must give back (blanks collapsed)
  const char* Face;  // a face that is not installed: the PDF must use fontconfig's match
  bool NeedsChinese;
};

constexpr TScriptCase Cases[] = {
    {"greek", "<p>Καλημέρα κόσμε, ωραία μέρα</p>", "Καλημέρα κόσμε, ωραία μέρα", nullptr, false},
    {"cyrillic", "<p>Съешь же ещё этих мягких булок</p>", "Съешь же ещё этих мягких булок", nullptr,
     false},
    {"hebrew", "<p dir=\"rtl\">שלום עולם</p>", "שלום עולם", nullptr, false},
    {"arabic", "<p dir=\"rtl\" style=\"font-family: 'DejaVu Sans'\">مرحبا بالعالم</p>",
     "مرحبا بالعالم", nullptr, false},
    {"chinese", "<p style=\"font-family: '%ZH%'\">中文文本的例子</p>", "中文文本的例子", nullptr,
     true},
    {"bullets", "<ul><li>First item</li><li>Second item</li></ul>", "• First item • Second item",
     nullptr, false},
    {"code", "<p><code style=\"font-family: Consolas\">int main() { return 0; }</code></p>",
     "int main() { return 0; }", "Consolas", false},
    {"missing-face", "<p style=\"font-family: Calibri\">Calibri words come as bold</p>",
     "Calibri words come as bold", "Calibri", false},
};

std::string Replace(std::string Text, const std::string& What, const std::string& With) {
  for (size_t At = Text.find(What); At != std::string::npos; At = Text.find(What, At + With.size()))
    Text.replace(At, What.size(), With);
  return Text;
}

// Blanks and line ends collapsed to one blank; the direction marks (U+202A to U+202E) that
// pdftotext puts round right-to-left words dropped.
std::string Normalised(const std::string& Text) {
  std::string Out;
  for (size_t I = 0; I < Text.size(); ++I) {
    const unsigned char C = static_cast<unsigned char>(Text[I]);
    if (C == 0xE2 && I + 2 < Text.size() && static_cast<unsigned char>(Text[I + 1]) == 0x80 &&
        static_cast<unsigned char>(Text[I + 2]) >= 0xAA &&
        static_cast<unsigned char>(Text[I + 2]) <= 0xAE) {
      I += 2;
      continue;
    }
    if (C == ' ' || C == '\n' || C == '\r' || C == '\t' || C == '\f') {
      if (!Out.empty() && Out.back() != ' ')
        Out += ' ';
      continue;
    }
    Out += char(C);
  }
  while (!Out.empty() && Out.back() == ' ')
    Out.pop_back();
  return Out;
}

std::string FirstLine(const std::string& Text) {
  return Text.substr(0, Text.find_first_of(",\n"));
}

struct TFontRow {
  std::string Name, Type, Emb, Sub, Uni;
};

// pdffonts' table, read at its fixed columns (names and types may hold blanks).
std::vector<TFontRow> PdfFonts(const std::string& Path) {
  const ToolResult Result = RunTool({"pdffonts", Path});
  EXPECT_EQ(Result.ExitCode, 0) << Result.Errors;
  std::vector<TFontRow> Rows;
  std::istringstream Lines(Result.Output);
  std::string Line;
  for (int Number = 1; std::getline(Lines, Line); ++Number) {
    if (Number <= 2 || Line.size() < 84)
      continue;
    TFontRow Row{Line.substr(0, 36), Line.substr(37, 17), Line.substr(72, 3), Line.substr(76, 3),
                 Line.substr(80, 3)};
    for (std::string* Field : {&Row.Name, &Row.Type})
      Field->erase(Field->find_last_not_of(' ') + 1);
    Rows.push_back(Row);
  }
  return Rows;
}

// Subset names carry a tag of six capitals and "+".
bool HasSubsetTag(const std::string& Name) {
  if (Name.size() < 8 || Name[6] != '+')
    return false;
  for (int I = 0; I < 6; ++I)
    if (Name[I] < 'A' || Name[I] > 'Z')
      return false;
  return true;
}

TEST(PdfScripts, LibreOfficeDocumentsComeBackFromThePdfInEmbeddedFonts) {
  MVX_REQUIRE_TOOL("soffice");
  MVX_REQUIRE_TOOL("pdftotext");
  MVX_REQUIRE_TOOL("pdffonts");
  MVX_REQUIRE_TOOL("qpdf");
  MVX_REQUIRE_TOOL("fc-list");
  const std::string Chinese = FirstLine(RunTool({"fc-list", ":lang=zh", "family"}).Output);
  TempDir Dir;
  std::vector<std::string> Convert = {
      "env",          "HOME=" + Dir.Path(),   "soffice",  "--headless",
      "--convert-to", "rtf:Rich Text Format", "--outdir", Dir.Path()};
  for (const TScriptCase& Case : Cases) {
    if (Case.NeedsChinese && Chinese.empty())
      continue;
    const std::string Body = Replace(Case.Body, "%ZH%", Chinese);
    WriteFileBytes(
        Dir.File(std::string(Case.Name) + ".html"),
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>t</title></head><body>" + Body +
            "</body></html>\n");
    Convert.push_back(Dir.File(std::string(Case.Name) + ".html"));
  }
  const ToolResult Made = RunTool(Convert, {}, 300);
  for (const TScriptCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    if (Case.NeedsChinese && Chinese.empty()) {
      std::cout << Case.Name
                << " not checked: no Chinese font is installed (fc-list :lang=zh is empty)\n";
      continue;
    }
    const std::string Rtf = Dir.File(std::string(Case.Name) + ".rtf");
    const std::string Pdf = Dir.File(std::string(Case.Name) + ".pdf");
    if (!std::filesystem::exists(Rtf))
      GTEST_SKIP() << "soffice made no RTF: " << Made.Output << Made.Errors;
    const ToolResult Converted = RunTool({MVX_DOC_PATH, "convert", Rtf, Pdf});
    ASSERT_EQ(Converted.ExitCode, 0) << Converted.Output << Converted.Errors;

    // The layout draws the runs of a line in their stored order, so the text comes back in
    // content order (a right-to-left run reads right to left within itself).
    const ToolResult Text = RunTool({"pdftotext", "-raw", "-enc", "UTF-8", Pdf, "-"});
    ASSERT_EQ(Text.ExitCode, 0) << Text.Errors;
    EXPECT_NE(Normalised(Text.Output).find(Case.Text), std::string::npos) << Text.Output;

    const std::vector<TFontRow> Rows = PdfFonts(Pdf);
    EXPECT_FALSE(Rows.empty());
    for (const TFontRow& Row : Rows) {
      SCOPED_TRACE(Row.Name);
      EXPECT_EQ(Row.Emb + Row.Sub + Row.Uni, "yesyesyes");
      EXPECT_TRUE(HasSubsetTag(Row.Name));
    }
    if (Case.Face) {
      // The face fontconfig matches stands in for the missing one, as in the layout.
      const std::string Matched = RunTool({"fc-match", "-f", "%{family[0]}", Case.Face}).Output;
      bool Found = false;
      for (const TFontRow& Row : Rows)
        Found = Found || Row.Name.substr(7) == Matched;
      EXPECT_TRUE(Found) << "no font of the face " << Matched;
    }
    const ToolResult Check = RunTool({"qpdf", "--check", Pdf});
    EXPECT_EQ(Check.ExitCode, 0) << Check.Output << Check.Errors;
    EXPECT_EQ(Check.Output.find("WARNING"), std::string::npos) << Check.Output;
  }
}

}  // namespace
