#include "tests/formats/xls/XlsPeerFixtures.h"

#include <filesystem>

namespace mvx::test::xls {
namespace {
const char* Head = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
)";

const char* Styles = R"(<office:automatic-styles>
 <number:date-style style:name="NDate"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
 <number:date-style style:name="NDate2"><number:day number:style="long"/><number:text>/</number:text><number:month number:style="long"/><number:text>/</number:text><number:year number:style="long"/><number:text> </number:text><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/></number:date-style>
 <number:number-style style:name="NGroup"><number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:number-style>
 <number:number-style style:name="NFixed3"><number:number number:decimal-places="3" number:min-decimal-places="3" number:min-integer-digits="1"/></number:number-style>
 <number:number-style style:name="NSci"><number:scientific-number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1" number:min-exponent-digits="2"/></number:number-style>
 <number:percentage-style style:name="NPct"><number:number number:decimal-places="1" number:min-decimal-places="1" number:min-integer-digits="1"/><number:text>%</number:text></number:percentage-style>
 <style:style style:name="date" style:family="table-cell" style:data-style-name="NDate"/>
 <style:style style:name="datetime" style:family="table-cell" style:data-style-name="NDate2"/>
 <style:style style:name="group" style:family="table-cell" style:data-style-name="NGroup"><style:text-properties fo:font-weight="bold" fo:font-family="DejaVu Sans" fo:font-size="14pt"/></style:style>
 <style:style style:name="fixed" style:family="table-cell" style:data-style-name="NFixed3"><style:text-properties fo:font-style="italic" style:text-underline-style="solid" style:text-underline-width="auto" style:text-underline-color="font-color"/></style:style>
 <style:style style:name="sci" style:family="table-cell" style:data-style-name="NSci"/>
 <style:style style:name="pct" style:family="table-cell" style:data-style-name="NPct"/>
 <style:style style:name="boxed" style:family="table-cell"><style:table-cell-properties fo:border="0.74pt solid #000000"/><style:paragraph-properties fo:text-align="center"/></style:style>
 <style:style style:name="under" style:family="table-cell"><style:table-cell-properties fo:border-bottom="2.49pt solid #000000"/><style:paragraph-properties fo:text-align="end"/></style:style>
 <style:style style:name="tall" style:family="table-row"><style:table-row-properties style:row-height="1.2cm" style:use-optimal-row-height="false"/></style:style>
 <style:style style:name="wide" style:family="table-column"><style:table-column-properties style:column-width="5cm"/></style:style>
</office:automatic-styles>
)";

std::string Number(const char* Value, const char* Style = nullptr) {
  return std::string("<table:table-cell") + (Style ? std::string(" table:style-name=\"") + Style + "\"" : "") +
         " office:value-type=\"float\" office:value=\"" + Value + "\"/>";
}
std::string Text(const char* Value) {
  return std::string("<table:table-cell office:value-type=\"string\"><text:p>") + Value + "</text:p></table:table-cell>";
}
std::string Formula(const char* Value, const char* Style = nullptr) {
  return std::string("<table:table-cell") + (Style ? std::string(" table:style-name=\"") + Style + "\"" : "") +
         " table:formula=\"of:=" + Value + "\"/>";
}
std::string Row(const std::string& Cells, const char* Attributes = "") {
  return std::string("<table:table-row ") + Attributes + ">" + Cells + "</table:table-row>\n";
}

// Values, formats, fonts, borders, merges, sizes, a hidden row and a print area; the formula
// sheet uses every operator and function of the engine, and the third sheet is named with a
// space.
std::string MainBook() {
  std::string Values =
      "<table:table table:name=\"Values\" table:print-ranges=\"Values.A1:C5\">"
      "<table:table-column table:style-name=\"wide\"/><table:table-column table:number-columns-repeated=\"3\"/>" +
      Row(Number("1.5") + Number("2") + Text("Hello") + Number("-7")) +
      Row(Number("45351", "date") + Number("45351.75", "datetime") + Number("1234567.891", "group") + Number("0.1234", "pct"),
          "table:style-name=\"tall\"") +
      Row(Number("3.14159", "fixed") + Number("123456", "sci") + Text("hidden row") + Number("0.1"),
          "table:visibility=\"collapse\"") +
      Row("<table:table-cell table:style-name=\"boxed\" table:number-columns-spanned=\"2\" table:number-rows-spanned=\"2\" "
          "office:value-type=\"string\"><text:p>merged</text:p></table:table-cell><table:covered-table-cell/>" +
          std::string("<table:table-cell table:style-name=\"under\" office:value-type=\"float\" office:value=\"5\"/>") +
          "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"true\"/>") +
      Row("<table:covered-table-cell/><table:covered-table-cell/>" + Number("123456789012") + Number("1e-10")) +
      Row(Number("1e20") + Number("0.333333333333333333") + Text("&lt;b&gt;&amp;") + Text("Ünïcödé €")) +
      "</table:table>\n";

  const char* Expressions[] = {
      "1+2*3", "(1+2)*3", "8/2/2", "2^3^2", "-2^2", "2^-1", "1/3*3", "10-4-3", "50%", "-50%*2",
      "&quot;a&quot;&amp;&quot;b&quot;&amp;1", "1&lt;2", "2&lt;=2", "3&gt;4", "3&gt;=4", "1=1",
      "&quot;A&quot;=&quot;a&quot;", "1&lt;&gt;2", "&quot;abc&quot;&lt;&quot;abd&quot;", "1+2&amp;3",
      "1/0", "&quot;a&quot;+1", "1/0+[.A1]", "[$Values.A1]*[$Values.B1]", "[$Values.C1]&amp;&quot; world&quot;",
      "[$Values.C1]+1", "[$'Third Sheet'.A1]*2", "SUM(1;2;3)", "SUM([$Values.A1:.D1])",
      "AVERAGE([$Values.A1:.B1])", "COUNT([$Values.A1:.D1])", "COUNTA([$Values.A1:.D3])",
      "MAX([$Values.A1:.D1])", "MIN([$Values.A1:.D1])", "ROUND(2.675;2)", "ROUND(-2.5;0)",
      "ROUND(1234.5;-2)", "INT(-2.5)", "ABS(-3)", "MOD(-7;3)", "MOD(7;-3)", "SQRT(16)",
      "PRODUCT(2;3;4)", "IF(1&gt;2;&quot;y&quot;;&quot;n&quot;)", "IF(1&lt;2;10)", "IF(0;1)",
      "AND(TRUE();FALSE())", "OR(FALSE();1)", "NOT(0)", "CONCATENATE(&quot;a&quot;;1;&quot;-&quot;;2.5)",
      "LEN(&quot;hello&quot;)", "LEFT(&quot;hello&quot;;2)", "RIGHT(&quot;hello&quot;;3)",
      "MID(&quot;hello&quot;;2;3)", "LEFT(&quot;abc&quot;)", "DATE(2024;14;1)", "MOD(10;0)",
      "AVERAGE([$'Third Sheet'.B1:.B3])", "SUM([.A1:.A3])", "[.A1]+[.A2]", "TRUE()", "5&lt;&quot;a&quot;",
  };
  std::string Formulas = "<table:table table:name=\"Formulas\">";
  for (const char* Expression : Expressions)
    Formulas += Row(Formula(Expression));
  Formulas += Row(Formula("DATE(2024;2;29)", "date"));
  Formulas += Row(Formula("TODAY()", "date"));
  Formulas += "</table:table>\n";

  std::string Third = "<table:table table:name=\"Third Sheet\">" + Row(Number("21") + Number("4")) +
                      Row(Text("x") + Text("text")) + Row(Number("0") + Number("8")) + "</table:table>\n";
  return std::string(Head) + Styles + "<office:body><office:spreadsheet>\n" + Values + Formulas + Third +
         "</office:spreadsheet></office:body></office:document>\n";
}

// The same kind of values in a book that counts dates from 1904.
std::string Book1904() {
  std::string Sheet = "<table:table table:name=\"Dates\">" +
                      Row(Number("0", "date") + Number("1", "date") + Number("43000.5", "datetime")) +
                      Row(Formula("DATE(2000;1;1)", "date") + Formula("DATE(2000;1;1)") + Formula("[.A1]+1", "date")) +
                      "</table:table>\n";
  return std::string(Head) + Styles +
         "<office:body><office:spreadsheet><table:calculation-settings><table:null-date "
         "table:date-value=\"1904-01-01\"/></table:calculation-settings>\n" +
         Sheet + "</office:spreadsheet></office:body></office:document>\n";
}
// Rows of the same formulas, which LibreOffice stores once and shares between the rows.
std::string SharedFormulas() {
  std::string Sheet = "<table:table table:name=\"Shared\">";
  for (int R = 1; R <= 40; ++R) {
    const std::string N = std::to_string(R);
    Sheet += Row(Number(std::to_string(R * 1.5).c_str()) + Formula(("[.A" + N + "]*2+1").c_str()) +
                 Formula(("SUM([.$A$1:.A" + N + "])").c_str()) + Formula(("IF([.A" + N + "]&gt;30;[.B" + N + "];-[.C" + N + "])").c_str()));
  }
  Sheet += "</table:table>\n";
  return std::string(Head) + Styles + "<office:body><office:spreadsheet>\n" + Sheet +
         "</office:spreadsheet></office:body></office:document>\n";
}
}  // namespace

std::vector<TFodsBook> FodsBooks() {
  return {{"main", MainBook()}, {"dates1904", Book1904()}, {"shared", SharedFormulas()}};
}

std::vector<TXlwtBook> XlwtBooks() {
  return {
      {"xlwt-values", R"PY(
import sys, datetime, xlwt
book = xlwt.Workbook()
s = book.add_sheet("First")
t = book.add_sheet("Second")
bold = xlwt.easyxf("font: bold on, height 280; borders: left thin, right thin, top thin, bottom double; align: horiz center")
money = xlwt.easyxf(num_format_str="#,##0.00")
date = xlwt.easyxf(num_format_str="YYYY-MM-DD")
pct = xlwt.easyxf(num_format_str="0.00%")
s.write(0, 0, 1.25)
s.write(0, 1, "text")
s.write(0, 2, True)
s.write(0, 3, 1234.5678, money)
s.write(1, 0, datetime.date(2021, 3, 4), date)
s.write(1, 1, 0.25, pct)
s.write(1, 2, -12, bold)
s.write_merge(2, 3, 0, 1, "merged", bold)
s.write(2, 2, xlwt.Formula("A1*4+D1"))
s.write(2, 3, xlwt.Formula('CONCATENATE(B1;"-";A1)'))
s.write(3, 2, xlwt.Formula("SUM(A1:A2)/COUNT(A1:C2)"))
s.write(3, 3, xlwt.Formula("IF(A1>1;ROUND(D1;1);0)"))
s.write(4, 0, xlwt.Formula("Second!A1+Second!B2"))
s.write(4, 1, xlwt.Formula("MAX(A1;C2;-5)-MIN(A1:D1)"))
s.write(4, 2, xlwt.Formula("LEN(B1)&LEFT(B1;2)&MID(B1;2;2)"))
s.write(4, 3, xlwt.Formula("1/0"))
s.row(5).hidden = True
s.write(5, 0, "in a hidden row")
s.col(1).width = 6000
s.row(0).height_mismatch = True
s.row(0).height = 600
t.write(0, 0, 40)
t.write(1, 1, 2.5)
t.write(2, 0, xlwt.Formula("PRODUCT(A1;B2;2)"))
t.write(2, 1, xlwt.Formula("AND(A1>1;B2<3)"))
book.save(sys.argv[1])
)PY"},
  };
}

std::string Convert(const TempDir& Dir, const std::string& Input, const std::string& Filter,
                    const std::string& Extension) {
  // soffice keeps its profile in HOME, which must be writable.
  RunTool({"env", "HOME=" + Dir.Path(), "soffice", "--headless", "--convert-to", Filter, "--outdir",
           Dir.Path() + "/out", Input},
          {}, 180);
  const std::string Stem = std::filesystem::path(Input).stem().string();
  const std::string Output = Dir.Path() + "/out/" + Stem + "." + Extension;
  return std::filesystem::exists(Output) ? Output : std::string();
}

namespace {
std::vector<std::vector<std::string>> ParseCsv(const std::string& Text) {
  std::vector<std::vector<std::string>> Rows;
  std::vector<std::string> Fields;
  std::string Field;
  bool Quoted = false, Any = false;
  for (size_t I = 0; I < Text.size(); ++I) {
    const char C = Text[I];
    Any = true;
    if (Quoted) {
      if (C == '"' && I + 1 < Text.size() && Text[I + 1] == '"') {
        Field += '"';
        ++I;
      } else if (C == '"') {
        Quoted = false;
      } else {
        Field += C;
      }
    } else if (C == '"') {
      Quoted = true;
    } else if (C == ',') {
      Fields.push_back(std::move(Field));
      Field.clear();
    } else if (C == '\n') {
      Fields.push_back(std::move(Field));
      Field.clear();
      Rows.push_back(std::move(Fields));
      Fields.clear();
      Any = false;
    } else if (C != '\r') {
      Field += C;
    }
  }
  if (Any) {
    Fields.push_back(std::move(Field));
    Rows.push_back(std::move(Fields));
  }
  return Rows;
}
}  // namespace

std::vector<std::vector<std::vector<std::string>>> SheetsAsCsv(const TempDir& Dir, const std::string& Xls,
                                                               const std::vector<std::string>& SheetNames) {
  const std::string Folder = Dir.Path() + "/csv-" + std::filesystem::path(Xls).stem().string();
  std::filesystem::create_directories(Folder);
  RunTool({"env", "HOME=" + Dir.Path(), "soffice", "--headless", "--convert-to",
           "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1", "--outdir", Folder, Xls},
          {}, 180);
  std::vector<std::vector<std::vector<std::string>>> Sheets;
  const std::string Stem = std::filesystem::path(Xls).stem().string();
  for (const std::string& Name : SheetNames) {
    std::string Path = Folder + "/" + Stem + "-" + Name + ".csv";
    if (SheetNames.size() == 1 && !std::filesystem::exists(Path))
      Path = Folder + "/" + Stem + ".csv";
    if (!std::filesystem::exists(Path))
      return {};
    Sheets.push_back(ParseCsv(ReadFileBytes(Path)));
  }
  return Sheets;
}

std::string PythonWithXlwt() {
  for (const char* Python : {"/usr/bin/python3", "python3"})
    if (RunTool({Python, "-c", "import xlwt"}).ExitCode == 0)
      return Python;
  return "";
}

}  // namespace mvx::test::xls
