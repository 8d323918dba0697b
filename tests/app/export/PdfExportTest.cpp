// The document-to-PDF export judged by the outside PDF tools: the pages the layout makes, the
// document information, links of every kind, form fields from embedded controls, the writer's
// options and protection, and what a failed run leaves behind.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/export/PdfExport.h"
#include "engine/layout/FormControl.h"
#include "engine/layout/ReportHelper.h"
#include "engine/model/ControlItem.h"
#include "engine/model/EngineRegistration.h"
#include "engine/model/FontInfo.h"
#include "engine/model/MVStyle.h"
#include "engine/model/StandaloneMVData.h"
#include "platform/Exception.h"
#include "platform/controls/FormControls.h"
#include "tests/pdf/PdfLinkReader.h"
#include "tests/pdf/PdfTestSupport.h"
#include "tests/support/PdfWords.h"
#include "tests/support/TestSupport.h"

using namespace mvx::test;
using namespace mvx::app;

namespace {

// A document made in code: text style 0 plain, 1 a hyperlink; targets are tag texts.
class TTestDocument {
public:
  // Registering the item classes and installing the form controls come first, before the document
  // can get an item, so a test only has to construct this object and chain calls on it.
  TTestDocument() {
    mvx::RegisterEngineItemClasses();
    mvx::InstallFormControls();
    // Styles 0 and 1 are reused when the fresh style sheet already has them and added when it
    // doesn't. Either way the indexes that Para, Text and Link pass to AddText are valid, and both
    // styles use the same font, so tests can look for one font name in the output.
    for (int32_t I = 0; I < 2; ++I) {
      TFontInfo& F = I < Style.TextStyles().Count() ? *Style.TextStyles().Items(I) : *Style.TextStyles().Add();
      F.SetFontName("Liberation Sans");
      F.SetSize(11);
      F.SetStyle(I == 1 ? TFontStyles{fsUnderline} : TFontStyles{});
      F.SetJump(I == 1);
    }
    // The options are taken out, changed and put back, so whatever else was set stays as it was.
    // The flag is set before the first item is added, because each text below carries a tag built
    // from a string.
    TMVOptions Options = Data.GetOptions();
    Options.Include(mvoTagsArePChars);
    Data.SetOptions(Options);
  }

  // A new paragraph, on a new page when PageBreak.
  TTestDocument& Para(const std::string& Text, bool PageBreak = false) {
    // The third argument picks the paragraph: 0 starts a new one, while the -1 in Text and Link
    // continues the current one. So a line is built as one Para followed by chained Text, Link and
    // Control calls.
    Data.AddText(Text, 0, 0, TMVTag(std::string()));
    // The break is set on the item just added, the last one, which is the first item of the new
    // paragraph.
    if (PageBreak)
      Data.SetPageBreakAt(Data.GetItemCount() - 1, true);
    return *this;
  }
  // Text after the last item of the paragraph.
  TTestDocument& Text(const std::string& Text) {
    Data.AddText(Text, 0, -1, TMVTag(std::string()));
    return *this;
  }
  // Style 1 is the one marked as a jump in the constructor, and the target travels in the item's
  // tag. The target can be a page, a checkpoint name after "#", or an address.
  TTestDocument& Link(const std::string& Text, const std::string& Target) {
    Data.AddText(Text, 1, -1, TMVTag(Target));
    return *this;
  }
  // The checkpoint Name on the last item.
  TTestDocument& Checkpoint(const std::string& Name) {
    // The name applies to whatever item was added last, so this must follow the Para, Text, Link
    // or Control call it is meant for. The same name may be given more than once in a document.
    Data.AddCheckpointToItem(Data.GetItemCount() - 1, TMVTag(std::string()), Name, false);
    return *this;
  }
  // Takes over the control and hands it on: the control goes into the form-control wrapper, the
  // wrapper into the item, the item into Data. The caller has to finish setting the control up
  // before the call, as its pointer is empty afterwards.
  TTestDocument& Control(std::unique_ptr<TFormControl> Control) {
    // The name is copied before the move below, since Control is null once it has been moved from.
    const std::string Name = Control->Name();
    auto Item = std::make_unique<TMVControlItemInfo>(&Data, std::make_unique<TMVFormControl>(std::move(Control)),
                                                     mvvaBaseline);
    // As with text, -1 keeps the control on the current paragraph's line, so a control needs a
    // Para before it.
    Item->ParaNo = -1;
    Data.AddItem(Name, std::move(Item));
    return *this;
  }

  TPdfExportResult Export(const TPdfExportSettings& Settings, const TPdfExportEvents& Events = {}) {
    return ExportDocumentPdf(Data, Style, clNone, Settings, Events);
  }
  // Lays the document out without writing a file, to give a page count that the export's own count
  // can be compared with. A failed layout is reported as a test failure and answers -1, which no
  // expected page count equals.
  int32_t LaidOutPages(const TPdfExportSettings& Settings) {
    std::string Failure;
    const std::unique_ptr<TMVReportHelper> Helper = LayOutForPdf(Data, Style, clNone, Settings, Failure);
    EXPECT_TRUE(Helper) << Failure;
    // EXPECT_TRUE above doesn't end the function, so the null helper still has to be handled here.
    return Helper ? Helper->GetPagesCount() : -1;
  }

  // Style is declared before Data because Data is built with a pointer to it. Members are
  // destroyed in reverse order, so Data also goes first at the end.
  TMVStyle Style;
  TMVStandaloneData Data{&Style};
};

// Sizes are in canvas units, 96 to the inch, so a width of 140 comes out as 140 * 0.75 = 105
// points in the file. The result is typed as the base class; callers cast it back to the TControl
// they asked for, which is the only cast that is valid.
template <class TControl> std::unique_ptr<TFormControl> MakeControl(const std::string& Name, int32_t Width,
                                                                    int32_t Height) {
  auto Control = std::make_unique<TControl>();
  Control->SetName(Name);
  Control->SetWidth(Width);
  Control->SetHeight(Height);
  return Control;
}

// Charset 1 is the default character set and 204 the Cyrillic one. The two let a test put text of
// another script into a field both with a matching character set and without one.
std::unique_ptr<TFormControl> Edit(const std::string& Name, const std::u16string& Text, uint8_t Charset = 1) {
  auto Control = MakeControl<TEdit>(Name, 140, 22);
  static_cast<TEdit&>(*Control).SetText(Text);
  Control->SetParentFont(false);  // the font is stored only then
  Control->Font()->SetCharset(Charset);
  return Control;
}

// Letter paper, 20 mm margins all round.
TPdfExportSettings LetterSettings(const std::string& File) {
  // Page-size code 1 is Letter, 612 x 792 points. The 792 used throughout the tests to turn
  // bottom-up PDF heights into distances from the top of the page relies on it, so a test that
  // changes the size can't use those helpers.
  TPdfExportSettings Settings;
  Settings.FileName = File;
  Settings.PageSizeCode = 1;
  Settings.MarginLeft = Settings.MarginTop = Settings.MarginRight = Settings.MarginBottom = MMToPdfUnits(20);
  return Settings;
}

// Runs pdfinfo and splits each line of its output at the first colon, so a value that has colons
// of its own stays whole. "Pages:           2" becomes the key "Pages" with the value "2".
std::map<std::string, std::string> PdfInfo(const std::string& Pdf) {
  const ToolResult Info = RunTool({"pdfinfo", Pdf});
  EXPECT_EQ(Info.ExitCode, 0) << Info.Errors;
  std::map<std::string, std::string> Fields;
  size_t Start = 0;
  // Only text that ends in a newline counts as a line; a last piece without one would be dropped.
  for (size_t End = Info.Output.find('\n'); End != std::string::npos;
       Start = End + 1, End = Info.Output.find('\n', Start)) {
    const std::string Line = Info.Output.substr(Start, End - Start);
    const size_t Colon = Line.find(':');
    if (Colon == std::string::npos)
      continue;
    // With nothing but blanks after the colon the search finds no position, and the field is
    // stored as an empty string instead of being left out.
    const size_t Value = Line.find_first_not_of(' ', Colon + 1);
    Fields[Line.substr(0, Colon)] = Value == std::string::npos ? "" : Line.substr(Value);
  }
  return Fields;
}

// The file's objects as qpdf's JSON gives them, with the trailer's catalog at hand.
struct TPdfObjects {
  QJsonObject Root;
  QJsonObject Objects;
  // Follows one reference: the string "5 0 R" is looked up under the key "obj:5 0 R" and its
  // "value" returned. Anything else comes back unchanged, so callers can pass an entry without
  // knowing whether it was written inline or as an object of its own.
  QJsonValue Resolve(const QJsonValue& Value) const {
    return Value.isString() && Value.toString().endsWith(" R")
               ? Objects.value("obj:" + Value.toString()).toObject().value("value")
               : Value;
  }
  // Goes from the trailer's "/Root" to the catalog. If a step is absent the result is an empty
  // object, and lookups in it then give their defaults.
  QJsonObject Catalog() const {
    return Resolve(Objects.value("trailer").toObject().value("value").toObject().value("/Root")).toObject();
  }
};

// The two --json-key arguments limit the output to the objects and the form summary, which
// ReadFields takes from Root.
TPdfObjects ReadObjects(const std::string& Pdf) {
  const ToolResult Json = RunTool({"qpdf", "--json=2", "--json-key=qpdf", "--json-key=acroform", Pdf});
  EXPECT_EQ(Json.ExitCode, 0) << Json.Errors;
  TPdfObjects Result;
  Result.Root = QJsonDocument::fromJson(QByteArray::fromStdString(Json.Output)).object();
  // In version 2 of qpdf's JSON the "qpdf" entry is an array of two: a header, then the map of
  // objects. When the output can't be parsed this ends as an empty object, not a crash.
  Result.Objects = Result.Root.value("qpdf").toArray().at(1).toObject();
  return Result;
}

// The form fields: name -> (value, page from 1).
struct TField {
  std::string Value;
  int32_t Page = 0;
  std::string Type;
  double Left = 0, Top = 0, Right = 0, Bottom = 0;  // points from the page's top-left corner
};
// Joins qpdf's form summary (name, type, value, page) with the rectangle of the field's widget.
// Fields are keyed by full name, so two fields of one name would leave a single entry; comparing
// the map's size with the exporter's field count therefore also shows that the names are unique.
std::map<std::string, TField> ReadFields(const TPdfObjects& Pdf) {
  std::map<std::string, TField> Fields;
  for (const QJsonValue Entry : Pdf.Root.value("acroform").toObject().value("fields").toArray()) {
    const QJsonObject Field = Entry.toObject();
    const QJsonValue Value = Pdf.Resolve(Field.value("value"));
    const QJsonObject Widget =
        Pdf.Resolve(Field.value("annotation").toObject().value("object")).toObject();
    // A PDF rectangle is left, bottom, right, top, measured from the bottom of the page. On Letter
    // paper [100 700 205 716] gives Left 100, Top 792 - 716 = 76, Right 205 and Bottom 792 - 700 =
    // 92. For a page of another height Top and Bottom would be wrong.
    const QJsonArray Rect = Pdf.Resolve(Widget.value("/Rect")).toArray();
    Fields[Field.value("fullname").toString().toStdString()] = {
        Value.isString() ? mvx::test::detail::PdfStringOf(Value) : std::string(),
        Field.value("pageposfrom1").toInt(),
        Field.value("fieldtype").toString().toStdString(),
        Rect.at(0).toDouble(),
        792 - Rect.at(3).toDouble(),
        Rect.at(2).toDouble(),
        792 - Rect.at(1).toDouble()};
  }
  return Fields;
}

using TWord = TPdfWord;
const auto ReadWords = ReadPdfWords;

// Lists the direct entries of the folder, subfolders included. The order of a directory iteration
// is unspecified, so callers compare the number of names or a list of just one.
std::vector<std::string> FilesIn(const std::string& Folder) {
  std::vector<std::string> Names;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder))
    Names.push_back(Entry.path().filename().string());
  return Names;
}

// ---------------------------------------------------------------------------------------------
// The whole run over one document of two pages: links of every kind, two checkpoints of one
// name and one of another, every field kind, the document information.

struct TExported {
  // The folder lives as long as this object, so the files written in SetUpTestSuite are still
  // there for each test of the suite.
  TempDir Dir;
  std::string Pdf;
  TPdfExportResult Result;
  int32_t LaidOut = 0;
  std::vector<std::string> Progress;
  std::vector<std::pair<int32_t, int32_t>> Extras;  // page, pages count
  TPdfExportResult Second;
  std::string SecondPdf;
};
// Filled once by SetUpTestSuite and only read by the tests, which makes them independent of the
// order they run in. It is a global so that the event handlers can reach it without a capture.
TExported* Shared = nullptr;

// The suite exports one rich document once and lets each test look at a different side of the
// result, as running the whole export for each test would only repeat the work.
class ExportDocument : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // Created first, because the event handlers and the file names below already use it.
    Shared = new TExported;
    TTestDocument Doc;
    // The left-to-right order of these links is the order of the cases in
    // EveryKindOfLinkOpensItsTarget, which matches links to cases by position. They also have to
    // fit on one line, since that test collects the links of a single line. PageZero and WrongCase
    // are there to produce no link.
    Doc.Para("Links: ")
        .Link("PageThree", "PAGE#3")
        .Text(" ")
        .Link("LowerX", "page#x")
        .Text(" ")
        .Link("PageZero", "PAGE#0")
        .Text(" ")
        .Link("ToTwice", "#twice")
        .Text(" ")
        .Link("ToOnce", "#Once")
        .Text(" ")
        .Link("WrongCase", "#once")
        .Text(" ")
        .Link("Web", "http://mvx.example/web")
        .Text(" ")
        .Link("Mail", "mailto:someone@mvx.example");
    // The names given here don't reach the file: the fields are numbered by kind, so First, Second
    // and Third are expected as TextField1 to TextField3. The order of the edits is therefore the
    // order of the numbers.
    Doc.Para("Fields: ")
        .Control(Edit("First", u"Alpha"))
        .Text(" ")
        .Control(Edit("Second", u"Вода и ток", 204))
        .Text(" ")
        .Control(Edit("Third", u"Ελληνικά"));
    // The memo, the check box and the combo box are set up through their own pointers before they
    // are moved into the document, because those pointers are empty afterwards.
    auto Memo = MakeControl<TMemo>("Notes", 200, 60);
    static_cast<TMemo&>(*Memo).SetLines({u"one", u"two"});
    auto Check = MakeControl<TcxCheckBox>("Tick", 20, 20);
    static_cast<TcxCheckBox&>(*Check).SetChecked(true);
    auto Combo = MakeControl<TComboBox>("Choice", 120, 22);
    static_cast<TComboBox&>(*Combo).SetItems({u"red", u"green"});
    static_cast<TComboBox&>(*Combo).SetText(u"green");
    Doc.Para("More: ").Control(std::move(Memo)).Text(" ").Control(std::move(Check)).Text(" ").Control(std::move(Combo));
    // The filler pushes TwiceFirst down the page, so a link that merely opened the top of page 1
    // would miss its place by far more than the tolerance. The text must still fit one page, as
    // two pages in all are expected.
    for (int32_t I = 0; I < 12; ++I)
      Doc.Para("Filler paragraph number " + std::to_string(I) + " of the first page.");
    Doc.Para("TwiceFirst place").Checkpoint("twice");
    // This paragraph opens page 2 and TwiceSecond stands eight fillers below it, so two links to
    // the same page have clearly different heights to land on.
    Doc.Para("OnceTarget place", true).Checkpoint("Once");
    for (int32_t I = 0; I < 8; ++I)
      Doc.Para("Filler paragraph number " + std::to_string(I) + " of the second page.");
    Doc.Para("TwiceSecond place").Checkpoint("twice");

    TPdfExportSettings Settings = LetterSettings(Shared->Dir.File("whole.pdf"));
    Settings.Title = "The title";
    Settings.Author = "An author";
    Settings.Subject = "A subject";
    Settings.Keywords = "one two";
    Settings.Creator = "The creator";
    TPdfExportEvents Events;
    // The handlers write straight into Shared. They are passed to the first run only, so Progress
    // and Extras hold the record of a single export.
    Events.Progress = [](const std::string& Text) { Shared->Progress.push_back(Text); };
    Events.PageExtras = [](TPDFDocument&, TPDFPage&, int32_t PageNo, int32_t Pages, const TRect&) {
      Shared->Extras.emplace_back(PageNo, Pages);
    };
    Shared->Pdf = Settings.FileName;
    // The layout is done on its own with the same settings before the export, so the page count it
    // gives doesn't come from the writer.
    Shared->LaidOut = Doc.LaidOutPages(Settings);
    Shared->Result = Doc.Export(Settings, Events);
    Shared->SecondPdf = Shared->Dir.File("again.pdf");
    // The second run uses the same document object and a new file, to show that numbering and
    // other state of the first run don't carry over.
    Settings.FileName = Shared->SecondPdf;
    Shared->Second = Doc.Export(Settings);
  }
  static void TearDownTestSuite() {
    delete Shared;
    Shared = nullptr;
  }
};

TEST_F(ExportDocument, WritesTheLaidOutPagesWithTheDocumentInformation) {
  MVX_REQUIRE_TOOL("qpdf");
  MVX_REQUIRE_TOOL("pdfinfo");
  // This one is an ASSERT because the checks after it open a file that exists only when the run
  // finished.
  ASSERT_TRUE(Shared->Result.Finished) << Shared->Result.Failure;
  EXPECT_TRUE(Shared->Result.Failure.empty());
  EXPECT_TRUE(Shared->Result.FailedPages.empty());
  EXPECT_TRUE(QpdfAccepts(Shared->Pdf));
  ASSERT_EQ(Shared->LaidOut, 2);
  EXPECT_EQ(Shared->Result.Pages, 2);
  // The map isn't const, as operator[] is used on it: a field pdfinfo didn't print reads as an
  // empty string, and the comparison fails with both values shown.
  std::map<std::string, std::string> Info = PdfInfo(Shared->Pdf);
  EXPECT_EQ(Info["Pages"], "2");
  EXPECT_EQ(Info["Title"], "The title");
  EXPECT_EQ(Info["Author"], "An author");
  EXPECT_EQ(Info["Subject"], "A subject");
  EXPECT_EQ(Info["Keywords"], "one two");
  EXPECT_EQ(Info["Creator"], "The creator");
  // The whole list is compared, so the texts, their order, the trailing blank of the page messages
  // and the absence of further messages are all fixed here.
  EXPECT_EQ(Shared->Progress, (std::vector<std::string>{"Formatting...", "Writing PDF pages (1 of 2)... ",
                                                        "Writing PDF pages (2 of 2)... ", "Saving PDF file..."}));
  EXPECT_EQ(Shared->Extras, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {2, 2}}));
  // No working file stays beside the result.
  EXPECT_EQ(FilesIn(Shared->Dir.Path()).size(), 2u);
}

// Reads links and words with separate tools and compares them by position on the page. Link
// rectangles are measured from the bottom of the page and words from the top, so each comparison
// goes through 792 minus one of them.
TEST_F(ExportDocument, EveryKindOfLinkOpensItsTarget) {
  MVX_REQUIRE_TOOL("qpdf");
  MVX_REQUIRE_TOOL("pdftotext");
  const TPdfLinks Links = ReadPdfLinks(Shared->Pdf);
  ASSERT_TRUE(Links.Read) << Links.Errors;
  const std::vector<TWord> Words = ReadWords(Shared->Pdf);
  // Answers the first word with exactly this text, so the landmarks in the document must be
  // unique. A lambda that returns a value can't use ASSERT, hence the recorded failure and an
  // empty word.
  const auto WordOf = [&](const std::string& Text) {
    for (const TWord& W : Words)
      if (W.Text == Text)
        return W;
    ADD_FAILURE() << Text << " not found";
    return TWord{};
  };
  // The links over a word of the first line, by the word's left end.
  const auto LinksOver = [&](const std::string& Text) {
    // Only the page and the height are compared, so this gives the links of the whole line the
    // word stands on. A word from 60 to 72 below the top covers 720 to 732 from the bottom, and a
    // link from 720.5 to 731.5 matches it thanks to the one point allowed on each side.
    const TWord Word = WordOf(Text);
    std::vector<TPdfLink> Found;
    for (const TPdfLink& L : Links.Links)
      if (L.Page == Word.Page && 792 - Word.Bottom >= L.Bottom - 1 && 792 - Word.Top <= L.Top + 1)
        Found.push_back(L);
    // In the order the words stand; the links of one word by the page they open.
    std::sort(Found.begin(), Found.end(), [](const TPdfLink& A, const TPdfLink& B) {
      return A.Left != B.Left ? A.Left < B.Left : A.GoToPage < B.GoToPage;
    });
    return Found;
  };
  // Six words carry a link, but "#twice" names two checkpoints and gives two links over its word,
  // which makes seven.
  const std::vector<TPdfLink> Line = LinksOver("PageThree");
  // PageThree, LowerX, ToTwice (twice), ToOnce, Web, Mail; nothing for PAGE#0 and "#once".
  ASSERT_EQ(Line.size(), 7u);
  // The cases stand in the order of the sorted links, so Line[I] belongs to Cases[I]. GoTo is 0
  // for a link that leaves the file, and Uri is empty for one that stays in it.
  struct TCase {
    const char* Name;
    int32_t GoTo;
    const char* Uri;
    const char* LandsOn;  // a word at the top of the target place
  };
  // A page number past the end opens the last page, and one that isn't a number opens page 1. The
  // word "page" is accepted in either case, whereas checkpoint names have to match exactly:
  // "#Once" works and "#once" gives nothing.
  const TCase Cases[] = {{"PAGE#3 in a 2-page file", 2, "", nullptr},
                         {"page#x", 1, "", nullptr},
                         {"#twice, first place", 1, "", "TwiceFirst"},
                         {"#twice, second place", 2, "", "TwiceSecond"},
                         {"#Once", 2, "", "OnceTarget"},
                         {"web", 0, "http://mvx.example/web", nullptr},
                         {"mail", 0, "mailto:someone@mvx.example", nullptr}};
  for (size_t I = 0; I < std::size(Cases); ++I) {
    SCOPED_TRACE(Cases[I].Name);
    EXPECT_EQ(Line[I].GoToPage, Cases[I].GoTo);
    EXPECT_EQ(Line[I].Uri, Cases[I].Uri);
    if (Cases[I].LandsOn != nullptr) {
      // FitH is the height the viewer scrolls to, measured from the bottom. With FitH 742 the view
      // starts 792 - 742 = 50 points below the top, which fits a target word whose Top lies
      // between 36 and 64.
      const TWord Target = WordOf(Cases[I].LandsOn);
      EXPECT_EQ(Target.Page, Cases[I].GoTo);
      // Within one line of the checkpoint's line.
      EXPECT_NEAR(792 - Line[I].FitH, Target.Top, 14);
    }
  }
  // The two links to "#twice" lie over the same word.
  EXPECT_EQ(Line[2].Left, Line[3].Left);
}

TEST_F(ExportDocument, EmbeddedControlsBecomeNumberedFieldsWithTheirValues) {
  MVX_REQUIRE_TOOL("qpdf");
  const TPdfObjects Pdf = ReadObjects(Shared->Pdf);
  const std::map<std::string, TField> Fields = ReadFields(Pdf);
  EXPECT_EQ(Shared->Result.FieldCount, 6);
  // An ASSERT on the size of the map: six fields reported and six different names found means no
  // two fields share a name.
  ASSERT_EQ(Fields.size(), 6u);
  // Name is the field's name, optionally followed by a comma and a remark that only serves the
  // trace.
  struct TCase {
    const char* Name;
    const char* Type;
    std::string Value;
  };
  const TCase Cases[] = {{"TextField1", "/Tx", "Alpha"},
                         {"TextField2, Cyrillic in its own character set", "/Tx", "Вода и ток"},
                         {"TextField3, Greek in a font of the default set", "/Tx", "Ελληνικά"},
                         {"Memo1", "/Tx", "one\r\ntwo"},
                         {"CheckBox1", "/Btn", ""},
                         {"ComboBox1", "/Ch", "green"}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // "TextField2, Cyrillic in its own character set" is cut to "TextField2". Without a comma find
    // answers npos, and substr then keeps the whole name.
    const std::string Name = std::string(Case.Name).substr(0, std::string(Case.Name).find(','));
    const auto Field = Fields.find(Name);
    ASSERT_NE(Field, Fields.end());
    EXPECT_EQ(Field->second.Type, Case.Type);
    EXPECT_EQ(Field->second.Page, 1);
    // One side is made a std::string so that the characters are compared and not two pointers. The
    // check box is left out, as its expected value in the table is only a blank.
    if (Case.Type != std::string("/Btn"))
      EXPECT_EQ(Field->second.Value, Case.Value);
  }
  // The fields stand where the controls were laid out: the edits on the line of "Fields:", after
  // it and one after the other.
  MVX_REQUIRE_TOOL("pdftotext");
  TWord Label;
  for (const TWord& W : ReadWords(Shared->Pdf))
    if (W.Text == "Fields:")
      Label = W;
  ASSERT_EQ(Label.Page, 1);
  const TField& First = Fields.at("TextField1");
  const TField& Second = Fields.at("TextField2");
  EXPECT_GT(First.Left, Label.Right);
  // The fields needn't line up exactly with the label; it is enough that their vertical spans
  // overlap, which puts them on the same line. The width is checked in points: 140 canvas units *
  // 0.75 = 105.
  for (const TField* Field : {&First, &Second}) {
    EXPECT_LT(Field->Top, Label.Bottom);
    EXPECT_GT(Field->Bottom, Label.Top);
    EXPECT_NEAR(Field->Right - Field->Left, 140 * 0.75, 1);
  }
  EXPECT_GE(Second.Left, First.Right);
  // A second run numbers from 1 again.
  EXPECT_EQ(Shared->Second.FieldCount, 6);
  // The first run made three text fields, so a counter that carried on would start this file at
  // TextField4. The presence of TextField1 and the absence of TextField4 together rule that out.
  const std::map<std::string, TField> Again = ReadFields(ReadObjects(Shared->SecondPdf));
  EXPECT_EQ(Again.count("TextField1"), 1u);
  EXPECT_EQ(Again.count("TextField4"), 0u);
}

// ---------------------------------------------------------------------------------------------
// The writer's options.

TEST(ExportOptions, PageSizesAndOrientationGiveTheSheet) {
  MVX_REQUIRE_TOOL("pdfinfo");
  // Points of page-size codes 1 to 19.
  const std::pair<int32_t, int32_t> Sizes[19] = {{612, 792},  {595, 842}, {842, 1190}, {612, 1008}, {516, 728},
                                                 {459, 649},  {595, 792}, {728, 1031}, {419, 595},  {612, 936},
                                                 {522, 756},  {728, 1031}, {499, 708}, {323, 459},  {312, 623},
                                                 {279, 540},  {279, 639}, {297, 684},  {324, 747}};
  // One document and one file name serve all 38 combinations, so each run also replaces the file
  // of the run before it.
  TempDir Dir;
  TTestDocument Doc;
  Doc.Para("A page.");
  for (int32_t Code = 1; Code <= 19; ++Code)
    for (uint8_t Orientation = 0; Orientation < 2; ++Orientation) {
      SCOPED_TRACE("code " + std::to_string(Code) + (Orientation ? " landscape" : " portrait"));
      TPdfExportSettings Settings = LetterSettings(Dir.File("size.pdf"));
      Settings.MarginLeft = Settings.MarginRight = Settings.MarginTop = Settings.MarginBottom = MMToPdfUnits(10);
      Settings.PageSizeCode = Code;
      Settings.Orientation = Orientation;
      const TPdfExportResult Result = Doc.Export(Settings);
      ASSERT_TRUE(Result.Finished) << Result.Failure;
      // The pair is copied, so swapping the sides for landscape leaves the table as it is for the
      // next code.
      auto [W, H] = Sizes[Code - 1];
      if (Orientation == 1)
        std::swap(W, H);
      // pdfinfo may add a paper name after the size, as in "612 x 792 pts (letter)", so only the
      // start of the text is compared; rfind with position 0 can match nowhere else.
      const std::string Size = PdfInfo(Settings.FileName)["Page size"];
      EXPECT_EQ(Size.rfind(std::to_string(W) + " x " + std::to_string(H) + " pts", 0), 0u) << Size;
      // The geometry is in canvas units and the table in points: 612 * 96 / 72 = 816 and 792 * 96
      // / 72 = 1056 for Letter. One unit is allowed for rounding.
      const TPdfPageGeometry Geometry = PdfPageGeometry(Settings);
      EXPECT_NEAR(Geometry.Width, W * 96.0 / 72, 1);
      EXPECT_NEAR(Geometry.Height, H * 96.0 / 72, 1);
    }
}

// Each case writes a file with one mode, one layout and a set of preferences, then reads the three
// entries back from the catalog.
TEST(ExportOptions, ModesLayoutsAndViewerPreferencesReachTheCatalog) {
  MVX_REQUIRE_TOOL("qpdf");
  struct TCase {
    const char* Name;
    TPageMode Mode;
    TPageLayout Layout;
    TViewerPreferences Preferences;
    const char* PageMode;    // the catalog's entry ("" for none)
    const char* PageLayout;
    std::set<std::string> Shown;  // the viewer preferences set to true
  };
  // The last case asks for vpHideWindowUI and expects no preference to be set in the file.
  const TCase Cases[] = {
      {"normal, single page", pmUseNone, plSinglePage, {}, "/UseNone", "/SinglePage", {}},
      {"thumbnails, continuous", pmUseThumbs, plOneColumn, {vpHideToolBar}, "/UseThumbs", "/OneColumn",
       {"/HideToolbar"}},
      {"full screen, two columns", pmFullScreen, plTwoColumnRight, {vpHideMenuBar, vpFitWindow}, "/FullScreen",
       "/TwoColumnRight", {"/HideMenubar", "/FitWindow"}},
      {"only centre in window", pmUseNone, plOneColumn, {vpCenterWindow}, "/UseNone", "/OneColumn",
       {"/CenterWindow"}},
      {"the window's interface is never hidden", pmUseNone, plOneColumn, {vpHideWindowUI}, "/UseNone", "/OneColumn",
       {}},
  };
  TempDir Dir;
  TTestDocument Doc;
  Doc.Para("A page.");
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TPdfExportSettings Settings = LetterSettings(Dir.File("options.pdf"));
    Settings.PageMode = Case.Mode;
    Settings.PageLayout = Case.Layout;
    Settings.ViewerPreferences = Case.Preferences;
    ASSERT_TRUE(Doc.Export(Settings).Finished);
    const TPdfObjects Pdf = ReadObjects(Settings.FileName);
    const QJsonObject Catalog = Pdf.Catalog();
    // The defaults passed to toString are the ones a PDF viewer assumes when an entry is absent,
    // so a writer that leaves the default modes out passes as well as one that writes them.
    EXPECT_EQ(Catalog.value("/PageMode").toString("/UseNone").toStdString(), Case.PageMode);
    EXPECT_EQ(Catalog.value("/PageLayout").toString("/SinglePage").toStdString(), Case.PageLayout);
    std::set<std::string> Shown;
    const QJsonObject Preferences = Pdf.Resolve(Catalog.value("/ViewerPreferences")).toObject();
    // Only entries that are true are collected; an entry written as false, or one that isn't a
    // boolean, counts as not set. Comparing whole sets also catches a preference nobody asked for.
    for (auto It = Preferences.begin(); It != Preferences.end(); ++It)
      if (It.value().toBool())
        Shown.insert(It.key().toStdString());
    EXPECT_EQ(Shown, Case.Shown);
  }
}

// The document has one real link and one address that is just typed text. The typed address
// becomes a link only with both switches on, and AutoCreateURL alone gives no link at all.
TEST(ExportOptions, LinksNeedTheHyperlinksBoxAndAddressesInTextBoth) {
  MVX_REQUIRE_TOOL("qpdf");
  struct TCase {
    bool Hyperlinks, AutoCreateURL;
    std::set<std::string> Uris;
  };
  const TCase Cases[] = {
      {true, false, {"http://mvx.example/item"}},
      {true, true, {"http://mvx.example/item", "http://mvx.example/typed"}},
      {false, true, {}},
      {false, false, {}},
  };
  TempDir Dir;
  TTestDocument Doc;
  Doc.Para("An ").Link("item", "http://mvx.example/item").Text(" and http://mvx.example/typed in the text.");
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::string("hyperlinks ") + (Case.Hyperlinks ? "on" : "off") + ", addresses " +
                 (Case.AutoCreateURL ? "on" : "off"));
    TPdfExportSettings Settings = LetterSettings(Dir.File("links.pdf"));
    Settings.Hyperlinks = Case.Hyperlinks;
    Settings.AutoCreateURL = Case.AutoCreateURL;
    ASSERT_TRUE(Doc.Export(Settings).Finished);
    // A set is used because the order of the links, or one address covered by several rectangles,
    // doesn't matter here.
    std::set<std::string> Uris;
    for (const TPdfLink& Link : ReadPdfLinks(Settings.FileName).Links)
      Uris.insert(Link.Uri);
    EXPECT_EQ(Uris, Case.Uris);
  }
}

TEST(ExportOptions, TheEmbeddingStyleDecidesWhatOfTheFontsIsEmbedded) {
  MVX_REQUIRE_TOOL("pdffonts");
  struct TCase {
    TPDFFontEmbeddingType Style;
    const char* Embedded;  // pdffonts' "emb" and "sub" columns of the text's font
    const char* Subset;
  };
  // The full font is embedded but is no subset, and a font that isn't embedded can't be one
  // either, so both columns are needed to tell the three styles apart.
  const TCase Cases[] = {{fetUsedGlyphsOnly, "yes", "yes"}, {fetFullFont, "yes", "no"}, {fetNotEmbed, "no", "no"}};
  TempDir Dir;
  TTestDocument Doc;
  Doc.Para("Embedded text.");
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(int(Case.Style));
    TPdfExportSettings Settings = LetterSettings(Dir.File("fonts.pdf"));
    Settings.EmbeddingStyle = Case.Style;
    ASSERT_TRUE(Doc.Export(Settings).Finished);
    const ToolResult Fonts = RunTool({"pdffonts", Settings.FileName});
    ASSERT_EQ(Fonts.ExitCode, 0) << Fonts.Errors;
    // name type encoding emb sub uni object ID
    const size_t Line = Fonts.Output.find("Liberation Sans");
    // The search is for the family name inside the line, so a subset prefix in front of the font's
    // name doesn't get in the way.
    ASSERT_NE(Line, std::string::npos) << Fonts.Output;
    // The name and the type may contain blanks, so the columns are counted from the right. A line
    // ending in "yes no yes 8 0" has the object number and generation last, then uni, sub and emb;
    // emb is thus the fifth word from the end and sub the fourth.
    std::istringstream Columns(Fonts.Output.substr(Line, Fonts.Output.find('\n', Line) - Line));
    std::vector<std::string> Words{std::istream_iterator<std::string>(Columns), {}};
    // Seven words are the two of the name and the five fixed columns; the check also keeps the
    // subtractions below from wrapping round on a short line.
    ASSERT_GE(Words.size(), 7u) << Fonts.Output;
    EXPECT_EQ(Words[Words.size() - 5], Case.Embedded) << Fonts.Output;
    EXPECT_EQ(Words[Words.size() - 4], Case.Subset) << Fonts.Output;
  }
}

// The file is opened with the user password, and the revision and permissions are read from qpdf's
// report. The version decides the key length: v13 gives revision 2 and v14 revision 3.
TEST(ExportOptions, ProtectionHasTheVersionsKeyAndThePermissionBoxes) {
  MVX_REQUIRE_TOOL("qpdf");
  struct TCase {
    const char* Name;
    TPDFVersion Version;
    TPDFCtiptoOptions Options;
    const char* Revision;  // R of the encryption dictionary: 2 for 40 bits, 3 for 128
    // The names are the words of qpdf's report, since they are searched for in its output as they
    // stand.
    std::vector<std::pair<std::string, bool>> Permissions;
  };
  const TCase Cases[] = {
      {"older version, all boxes", v13, {coPrint, coModifyStructure, coCopyInformation, coModifyAnnotation}, "R = 2",
       {{"print high resolution", true}, {"modify other", true}, {"extract for any purpose", true},
        {"modify annotations", true}}},
      {"older version, printing only", v13, {coPrint}, "R = 2",
       {{"print high resolution", true}, {"modify other", false}, {"extract for any purpose", false},
        {"modify annotations", false}}},
      {"newer version, copy and annotations", v14, {coCopyInformation, coModifyAnnotation}, "R = 3",
       {{"print high resolution", false}, {"modify other", false}, {"extract for any purpose", true},
        {"modify annotations", true}}},
      {"newer version, no box", v14, {}, "R = 3",
       {{"print high resolution", false}, {"modify other", false}, {"extract for any purpose", false},
        {"modify annotations", false}}},
  };
  TempDir Dir;
  TTestDocument Doc;
  Doc.Para("A protected page.");
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TPdfExportSettings Settings = LetterSettings(Dir.File("protected.pdf"));
    Settings.Version = Case.Version;
    Settings.ProtectionEnabled = true;
    Settings.ProtectionOptions = Case.Options;
    Settings.OwnerPassword = "owner-secret";
    Settings.UserPassword = "user-secret";
    TPdfExportEvents Events;
    // Collects the progress texts to check that neither password shows up in them. Both passwords
    // contain "secret", so one search covers the two.
    std::string Said;
    Events.Progress = [&](const std::string& Text) { Said += Text; };
    ASSERT_TRUE(Doc.Export(Settings, Events).Finished);
    EXPECT_EQ(Said.find("secret"), std::string::npos);
    EXPECT_TRUE(QpdfAccepts(Settings.FileName, "user-secret"));
    std::vector<std::string> Args = {"qpdf", "--show-encryption"};
    for (const std::string& Arg : QpdfPasswordArgs(Settings.FileName, "user-secret"))
      Args.push_back(Arg);
    Args.push_back(Settings.FileName);
    const ToolResult Shown = RunTool(Args);
    EXPECT_EQ(Shown.ExitCode, 0) << Shown.Errors;
    EXPECT_NE(Shown.Output.find(Case.Revision), std::string::npos) << Shown.Output;
    // The two passwords differ, so this line of the report shows that they weren't written the
    // wrong way round.
    EXPECT_NE(Shown.Output.find("Supplied password is user password"), std::string::npos) << Shown.Output;
    // The colon and blank are part of the search, so "modify other: not allowed" can't be taken
    // for "modify other: allowed".
    for (const auto& [Permission, Allowed] : Case.Permissions)
      EXPECT_NE(Shown.Output.find(Permission + ": " + (Allowed ? "allowed" : "not allowed")), std::string::npos)
          << Permission << "\n"
          << Shown.Output;
  }
  // Without protection the passwords are not used.
  TPdfExportSettings Open = LetterSettings(Dir.File("open.pdf"));
  Open.UserPassword = "user-secret";
  ASSERT_TRUE(Doc.Export(Open).Finished);
  EXPECT_NE(RunTool({"qpdf", "--show-encryption", Open.FileName}).Output.find("File is not encrypted"),
            std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Failures.

TEST(ExportFailures, MarginsThatLeaveNoTextAreaWriteNothing) {
  // The margins are in canvas units and the text area must keep at least 50 of them. The first
  // case leaves 816 - 400 - 370 = 46 across, the second 1056 - 500 - 510 = 46 down, and the third
  // fails both ways but reports the width.
  struct TCase {
    const char* Name;
    int32_t Left, Right, Top, Bottom;
    const char* Message;
  };
  // Letter paper is 816 x 1056 canvas units.
  const TCase Cases[] = {
      {"horizontal", 400, 370, 10, 10, "Horizontal margins are too large"},
      {"vertical", 10, 10, 500, 510, "Vertical margins are too large"},
      {"both: the width is told first", 400, 400, 500, 510, "Horizontal margins are too large"},
  };
  TTestDocument Doc;
  Doc.Para("Text.");
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // A folder for each case, so the listing at the end of the loop shows only what this run left.
    TempDir Dir;
    TPdfExportSettings Settings = LetterSettings(Dir.File("earlier.pdf"));
    Settings.MarginLeft = Case.Left;
    Settings.MarginRight = Case.Right;
    Settings.MarginTop = Case.Top;
    Settings.MarginBottom = Case.Bottom;
    // The earlier file stands at the target, so the checks below can tell a run that refused to
    // start from one that emptied or replaced the file.
    WriteFileBytes(Settings.FileName, "an earlier file");
    // The message can be asked for without an export, and the export has to give the same text as
    // its failure.
    EXPECT_EQ(PdfMarginsMessage(Settings), Case.Message);
    const TPdfExportResult Result = Doc.Export(Settings);
    EXPECT_EQ(Result.Failure, Case.Message);
    EXPECT_FALSE(Result.Finished);
    EXPECT_EQ(ReadFileBytes(Settings.FileName), "an earlier file");
    EXPECT_EQ(FilesIn(Dir.Path()), std::vector<std::string>{"earlier.pdf"});
  }
  // A negative top margin counts as none; 50 canvas units of text are enough.
  TPdfExportSettings Settings = LetterSettings("unused.pdf");
  Settings.MarginTop = -30;
  EXPECT_EQ(PdfPageGeometry(Settings).TextArea.Top, 0);
  // (816 - 50) / 2 is 383, and 816 - 2 * 383 leaves exactly 50, the smallest width accepted; the
  // 46 of the first case above is refused. Only the settings are examined here, so no file is
  // written.
  Settings.MarginLeft = Settings.MarginRight = (816 - 50) / 2;
  EXPECT_EQ(PdfMarginsMessage(Settings), "");
}

// Pages 1 and 2 hold an edit each, pages 3 and 4 a button and an edit. The picture handler throws
// on its first call, and the run has to name page 3 as failed, go on with page 4 and still save a
// file qpdf accepts.
TEST(ExportFailures, APageThatFailsIsReportedAndTheFileStillFinished) {
  MVX_REQUIRE_TOOL("qpdf");
  TTestDocument Doc;
  for (int32_t Page = 1; Page <= 4; ++Page) {
    Doc.Para("Page " + std::to_string(Page) + " text.", Page > 1);
    if (Page == 3 || Page == 4)
      Doc.Control(MakeControl<TButton>("Button" + std::to_string(Page), 80, 24));
    Doc.Control(Edit("Edit" + std::to_string(Page), u"value"));
  }
  TempDir Dir;
  const TPdfExportSettings Settings = LetterSettings(Dir.File("failed.pdf"));
  TPdfExportEvents Events;
  int32_t Pictures = 0;
  // Only the first call throws; later calls return without touching the bitmap, so one failed page
  // is all that can come from here.
  Events.ControlPicture = [&](IMVControl&, std::unique_ptr<TBitmap>&) {
    if (++Pictures == 1)
      throw Exception("the button cannot be drawn");
  };
  const TPdfExportResult Result = Doc.Export(Settings, Events);
  EXPECT_TRUE(Result.Finished);
  // The failed page still counts: Pages is 4, while FailedPages lists page 3, counted from 1, and
  // the reason is the exception's text unchanged.
  EXPECT_EQ(Result.Pages, 4);
  EXPECT_EQ(Result.FailedPages, std::vector<int32_t>{3});
  EXPECT_EQ(Result.FailedPagesReason, "the button cannot be drawn");
  EXPECT_TRUE(QpdfAccepts(Settings.FileName));
  // Page 4 draws its controls as pictures: no field is made there.
  const std::map<std::string, TField> Fields = ReadFields(ReadObjects(Settings.FileName));
  // The pages are gathered from the fields, so the check is on where fields exist and not on how
  // they are named.
  std::set<int32_t> FieldPages;
  for (const auto& [Name, Field] : Fields)
    FieldPages.insert(Field.Page);
  EXPECT_EQ(FieldPages, (std::set<int32_t>{1, 2}));
}

// The run is stopped part way. The outcome must be neither finished nor counted in pages, and the
// file already at the target keeps its content.
TEST(ExportFailures, ACancelledRunKeepsTheEarlierFile) {
  TTestDocument Doc;
  for (int32_t Page = 1; Page <= 3; ++Page)
    Doc.Para("Page " + std::to_string(Page), Page > 1);
  TempDir Dir;
  const TPdfExportSettings Settings = LetterSettings(Dir.File("earlier.pdf"));
  WriteFileBytes(Settings.FileName, "an earlier file");
  TPdfExportEvents Events;
  int32_t Asked = 0;
  // Only the second question is answered with true. A run that ignored that answer would get false
  // on the next one and finish, so the test would notice.
  Events.Cancelled = [&] { return ++Asked == 2; };
  const TPdfExportResult Result = Doc.Export(Settings, Events);
  EXPECT_TRUE(Result.Cancelled);
  EXPECT_FALSE(Result.Finished);
  EXPECT_EQ(Result.Pages, 0);
  EXPECT_EQ(ReadFileBytes(Settings.FileName), "an earlier file");
  EXPECT_EQ(FilesIn(Dir.Path()), std::vector<std::string>{"earlier.pdf"});
}

// Both targets fail because of their folder: "missing" doesn't exist and "plain" is a file. The
// reason's text isn't fixed, it only has to be there.
TEST(ExportFailures, AnUnwritableTargetAnswersTheWritersReasonAndLeavesNoFile) {
  TempDir Dir;
  WriteFileBytes(Dir.File("plain"), "a file, not a folder");
  TTestDocument Doc;
  Doc.Para("Text.");
  for (const std::string& Target : {Dir.File("missing/out.pdf"), Dir.File("plain/out.pdf")}) {
    SCOPED_TRACE(Target);
    const TPdfExportResult Result = Doc.Export(LetterSettings(Target));
    EXPECT_FALSE(Result.Finished);
    EXPECT_FALSE(Result.Failure.empty());
    EXPECT_EQ(Result.Pages, 0);
    // For "plain/out.pdf" the path runs through a file; exists treats that as not found and
    // answers false without throwing.
    EXPECT_FALSE(std::filesystem::exists(Target));
  }
  // The listing includes folders, so this also shows that "missing" wasn't created and that no
  // working file was left.
  EXPECT_EQ(FilesIn(Dir.Path()), std::vector<std::string>{"plain"});
}

}  // namespace
