// The PDF export from the main window: a LibreOffice-made document with bookmarks, links,
// fields, header, footer and watermark becomes a PDF the checking tools accept; the option tabs
// reach the file; the passwords go nowhere else; the Save window and the failures (Save As
// with the PDF type: SaveRoadsTest; the mail attachment: ShellCommandsTest).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "app/export/PdfExport.h"
#include "app/pages/HeaderFooterCodes.h"
#include "app/ui/BookmarkList.h"
#include "app/ui/FrmCombo.h"
#include "engine/layout/FormControl.h"
#include "engine/model/ControlItem.h"
#include "pdf/PDFPage.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/controls/FormControls.h"

namespace mvx::test {
namespace {

namespace fs = std::filesystem;
using mvx::app::TPdfExportResult;

// Counted in days, so the .5 is midday. The frozen clock and the expected footer date both come
// from this value, which keeps the result independent of the day the test runs.
constexpr double Noon = 39000.5;
// Odd enough not to turn up by chance in a status text, a message box or the ini file, so any hit
// in the search at the end of the protection test is a real leak.
const std::string OwnerSecret = "Owner-Secret-7q";
const std::string UserSecret = "User-Secret-9z";

// The texts InfoPanel showed, each when it was painted, and whether events had been pumped by
// then (a zero timer started before the export has fired).
class TPanelWatcher : public QObject {
public:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::Paint)
      if (auto* Label = qobject_cast<QLabel*>(Watched)) {
        const std::string Text = Label->text().toStdString();
        // A label may be painted again with an unchanged text, so a text is recorded only when it
        // differs from the last one: "Formatting...", "Formatting...", "Done" gives two entries.
        // An empty label leaves no entry.
        if (!Text.empty() && (Texts.empty() || Texts.back() != Text)) {
          Texts.push_back(Text);
          PumpedAt.push_back(Pumped);
        }
      }
    // The event goes on to the label, which still has to paint itself.
    return false;
  }
  std::vector<std::string> Texts;
  std::vector<bool> PumpedAt;
  bool Pumped = false;
};

// Standard error into a file while it lives.
class TCapturedErrors {
public:
  // Works on descriptor 2 rather than on the stderr stream, so writes by libraries and child
  // processes are caught too. The flush comes first so that text still buffered goes where it was
  // meant to go, and the duplicate in FSaved keeps the old target open for the destructor.
  explicit TCapturedErrors(const std::string& File) {
    std::fflush(stderr);
    FSaved = ::dup(2);
    const int Into = ::open(File.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(Into, 2);
    ::close(Into);
  }
  ~TCapturedErrors() {
    // Flushed before the descriptor is switched back, otherwise buffered text would miss the file.
    // The file is therefore complete only once this object is gone.
    std::fflush(stderr);
    ::dup2(FSaved, 2);
    ::close(FSaved);
  }

private:
  int FSaved = -1;
};

// The main window with the launch of finished files off, the field windows answered and its
// status panel watched.
class TPdfWindow : public TWindow {
public:
  TPdfWindow() {
    Form->AutoLaunch->setChecked(false);
    // Stands in for the modal window, which would otherwise wait for a user and hang the test. The
    // items given here fix the indices used later: 0 is "red", 1 is "green".
    Form->RunComboWindow = [](mvx::app::TFrmCombo& Window) {
      Window.SetItems({"red", "green"});
      return int(QDialog::Accepted);
    };
    Form->AskFieldHint = [](const QString&, const QString&, QString&) { return false; };
    Form->InfoPanel->installEventFilter(&Watcher);
  }
  // The export to File without the Save window, as Save As and mail merge call it.
  TPdfExportResult Export(const std::string& File) {
    Watcher.Texts.clear();
    Watcher.PumpedAt.clear();
    Watcher.Pumped = false;
    // A zero timer fires only when events are processed. If the export pumped events, Pumped would
    // turn true and the next text painted would be recorded with it; a run whose entries are all
    // false painted its texts directly.
    QTimer::singleShot(0, [this] { Watcher.Pumped = true; });
    Form->SaveFrm->ChosenFileName = File;
    // Makes ExportPdf take ChosenFileName instead of asking. It holds for one run only: the export
    // has to set it back to true, also after a failure, which is checked below for every call.
    Form->FAskPdfFileName = false;
    const TPdfExportResult Result = Form->ExportPdf();
    EXPECT_TRUE(Form->FAskPdfFileName);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass stays";
    // Lets the zero timer fire here at the latest, so that one left over from this run cannot set
    // Pumped during the next.
    QApplication::processEvents();
    return Result;
  }
  void Click(QAbstractButton* Button) {
    // ASSERT_NE leaves only this function, not the test that called it, and it needs a function
    // returning void.
    ASSERT_NE(Button, nullptr);
    QTest::mouseClick(Button, Qt::LeftButton);
    QApplication::processEvents();
  }
  // "Insert Bookmark" on the Bookmarks tab with Name typed.
  void AddBookmark(const char* Name) {
    if (Form->width() < 1400) {
      Form->resize(1400, 800);
      QApplication::processEvents();
      QApplication::processEvents();
    }
    // Image4Click is called only while the tabs are hidden, so a second bookmark finds them open
    // and leaves them as they are.
    if (!Form->PgControl->isVisible())
      Form->Image4Click();
    Form->PgControl->setCurrentWidget(Find("TabBookmarks"));
    QApplication::processEvents();
    Click(Form->btnEditBookmark);
    // The name typed for an earlier bookmark may still be in the box, and the keys below would be
    // added to it.
    Form->BMName->clear();
    QTest::keyClicks(Form->BMName, Name);
    Click(Form->btnAddBM);
  }
  // Clicks the field button of Tag (0 text field, 1 check box, 2 combo box, 3 memo).
  void PressField(int Tag) {
    // The four buttons are numbered in the order of the tags: tag 0 gives bsSkinSpeedButton19 and
    // tag 3 gives bsSkinSpeedButton22.
    auto* Button = Find<QToolButton>(("bsSkinSpeedButton" + std::to_string(19 + Tag)).c_str());
    ASSERT_NE(Button, nullptr);
    Button->click();
    QApplication::processEvents();
  }
  // Searches from the end of the document, so with several fields of one kind the last one in the
  // text is returned. The casts go from item to form field to the control inside it, and a control
  // derived from T matches as well. Without a match the result is null, so callers that use it
  // directly must have inserted such a field before.
  template <class T> T* LastField() const {
    TCustomMVData& Data = Editor().EditData();
    for (int32_t I = Data.GetItemCount() - 1; I >= 0; --I)
      if (auto* Item = dynamic_cast<TMVControlItemInfo*>(Data.GetItem(I)))
        if (auto* Field = dynamic_cast<TMVFormControl*>(Item->Control.get()))
          if (auto* Control = dynamic_cast<T*>(&Field->Control()))
            return Control;
    return nullptr;
  }
  // Opens File by the Open road without its window.
  void Open(const std::string& File) {
    Form->FFileToOpen = File;
    Form->FShowOpenWindow = false;
    ASSERT_TRUE(Form->Open1Click()) << File;
    QApplication::processEvents();
  }

  // As a member of the derived class it is destroyed before the window in the base class. Qt drops
  // an event filter when its object goes, so the label is not left with a dangling one.
  TPanelWatcher Watcher;
};

std::string Base64Png() {
  // At 96 pixels per inch 48 by 32 pixels are 0.5 by 0.33 inches, the size the picture's frame has
  // in the fixture, so the picture keeps its proportions.
  QImage Image(48, 32, QImage::Format_RGB32);
  Image.fill(QColor(30, 90, 200));
  QByteArray Bytes;
  QBuffer Buffer(&Bytes);
  Buffer.open(QIODevice::WriteOnly);
  Image.save(&Buffer, "PNG");
  return Bytes.toBase64().toStdString();
}

// LibreOffice's RTF of a one-page document with headings, a table, a footnote and a picture,
// made once per run; empty when soffice made none.
const std::string& FixtureRtf() {
  // Declared before File so that the folder exists when the lambda writes into it. Being static,
  // it stays until the program ends, and the path returned remains valid for every later caller.
  static TempDir Dir;
  static const std::string File = [] {
    const std::string Text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
        " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
        " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
        " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
        " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
        " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
        " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
        " office:version=\"1.3\" office:mimetype=\"application/vnd.oasis.opendocument.text\">"
        "<office:body><office:text>"
        "<text:h text:outline-level=\"1\">Quarterly notes</text:h>"
        "<text:p>The opening paragraph of the fixture.</text:p>"
        "<text:h text:outline-level=\"2\">Figures</text:h>"
        "<table:table table:name=\"T1\"><table:table-column table:number-columns-repeated=\"2\"/>"
        "<table:table-row><table:table-cell><text:p>North</text:p></table:table-cell>"
        "<table:table-cell><text:p>South</text:p></table:table-cell></table:table-row>"
        "<table:table-row><table:table-cell><text:p>East</text:p></table:table-cell>"
        "<table:table-cell><text:p>West</text:p></table:table-cell></table:table-row>"
        "</table:table>"
        "<text:p>A claim<text:note text:id=\"n1\" text:note-class=\"footnote\">"
        "<text:note-citation>1</text:note-citation><text:note-body><text:p>The source of the"
        " claim.</text:p></text:note-body></text:note> with its note.</text:p>"
        "<text:p>Picture <draw:frame draw:name=\"p1\" text:anchor-type=\"as-char\""
        " svg:width=\"0.5in\" svg:height=\"0.33in\"><draw:image><office:binary-data>" +
        Base64Png() +
        "</office:binary-data></draw:image></draw:frame> here.</text:p>"
        "</office:text></office:body></office:document>";
    WriteFileBytes(Dir.File("fixture.fodt"), Text);
    // HOME points into the temporary folder, so soffice makes a fresh profile there and neither
    // reads nor changes the user's own.
    RunTool({"env", "HOME=" + Dir.Path(), "soffice", "--headless", "--convert-to", "rtf",
             "--outdir", Dir.Path(), Dir.File("fixture.fodt")},
            {}, 300);
    // The presence of the file decides, not the exit code. The empty string is remembered like a
    // path, so a failed conversion is not tried again in the same run.
    return fs::exists(Dir.File("fixture.rtf")) ? Dir.File("fixture.rtf") : std::string();
  }();
  return File;
}

// Returns the value of a "Key:   value" line. The newline in the search ties the key to the start
// of a line, so callers put one before the output or its first line would be missed. For "\nPages:
// 2\n" the match is at 0, the search for the value starts at 0 + 5 + 2 = 7, behind the colon, and
// the result is "2". A missing key and an empty value both give "".
std::string Field(const std::string& Output, const std::string& Key) {
  const size_t At = Output.find("\n" + Key + ":");
  if (At == std::string::npos)
    return "";
  size_t From = Output.find_first_not_of(' ', At + Key.size() + 2);
  return Output.substr(From, Output.find('\n', From) - From);
}

std::string PageText(const std::string& Pdf, int Page) {
  return RunTool({"pdftotext", "-layout", "-f", std::to_string(Page), "-l", std::to_string(Page),
                  Pdf, "-"})
      .Output;
}

// The file uncompressed, as text, for looking at its objects.
std::string Uncompressed(const std::string& Pdf, const std::string& PasswordFile = "") {
  // Page and catalog entries may sit in compressed object streams, where a text search cannot see
  // them. These options write every object out plainly, into a second file beside the PDF.
  std::vector<std::string> Args{"qpdf", "--qdf", "--object-streams=disable"};
  if (!PasswordFile.empty())
    Args.push_back("--password-file=" + PasswordFile);
  Args.insert(Args.end(), {Pdf, Pdf + ".qdf"});
  RunTool(Args);
  return fs::exists(Pdf + ".qdf") ? ReadFileBytes(Pdf + ".qdf") : std::string();
}

// Moves on by one character after a hit, so overlapping matches count separately: "aa" is found
// twice in "aaa".
size_t Count(const std::string& Text, const std::string& What) {
  size_t N = 0;
  for (size_t At = Text.find(What); At != std::string::npos; At = Text.find(What, At + 1))
    ++N;
  return N;
}

// --- The whole road ----------------------------------------------------------------------------

TEST(PdfExportWindow, ALibreOfficeDocumentWithEveryExtraBecomesACheckedPdf) {
  for (const char* Tool : {"soffice", "qpdf", "pdfinfo", "pdftotext"})
    MVX_REQUIRE_TOOL(Tool);
  if (FixtureRtf().empty())
    GTEST_SKIP() << "soffice made no RTF";
  TWindowHome Home;
  TempDir Dir;
  TFixedClock Clock(Noon);
  TScopedClock Frozen(Clock);
  TPdfWindow W;
  W.Open(FixtureRtf());
  W.PlaceCaret(0, 0);
  W.AddBookmark("Intro");
  W.Key(Qt::Key_End, Qt::ControlModifier);
  W->btnFileClick(9);  // a page break: the links and fields are on page 2
  W.Type("Second page. ");
  W.AddBookmark("Close");
  W.Key(Qt::Key_End, Qt::ControlModifier);
  // Apart from the two addresses and the bookmark, the targets are edge cases: page 3 lies beyond
  // the two pages of the document, x is no number, and 0 comes before the first page. "page" in
  // small letters also checks that the case of the prefix does not matter.
  const std::pair<const char*, const char*> Links[] = {
      {"three", "PAGE#3"}, {"letters", "page#x"}, {"zero", "PAGE#0"}, {"intro", "#Intro"},
      {"web", "https://example.org/a"}, {"mail", "mailto:someone@example.org"}};
  for (const auto& [Text, Target] : Links) {
    W.Type(" ");
    ASSERT_TRUE(W.Actions->InsertHyperlink(Text, Target)) << Target;
  }
  W.Key(Qt::Key_Return);
  // Inserts one field of each kind at the end of the document, so LastField finds exactly the one
  // meant when the values are set afterwards.
  for (int Tag = 0; Tag < 4; ++Tag) {
    W.PressField(Tag);
    W.Type(" ");
  }
  W.LastField<TEdit>()->SetText(u"Filled in");
  W.LastField<TcxCheckBox>()->SetChecked(true);
  W.LastField<TComboBox>()->SetItemIndex(1);
  W.LastField<TComboBox>()->SetText(u"green");
  // The codes are replaced on each page: &p by its number and &P by the page count, so the second
  // page must read "Page 2 of 2". &d gives the date of the frozen clock.
  W->FHeaderFooterSettings.HeaderInfo.Text = "Page &p of &P";
  W->FHeaderFooterSettings.FooterInfo.Text = "Made &d";
  W->WaterMarkGroup->setCurrentIndex(1);
  W->WaterMarkText->setText("DRAFT");
  W->PdfTitle->setText("Quarterly notes");
  W->Author->setText("A. Writer");
  W->Subject->setText("Export check");
  W->KeyWords->setText("pdf, export");

  const std::string Pdf = Dir.File("whole.pdf");
  const TPdfExportResult Result = W.Export(Pdf);
  ASSERT_TRUE(Result.Finished) << Result.Failure;
  // Finished alone does not prove that all went well, since a run with an incomplete page also
  // counts as finished.
  EXPECT_TRUE(Result.FailedPages.empty()) << Result.FailedPagesReason;
  EXPECT_EQ(Result.Pages, 2);
  // The message after the check is evaluated only when the check fails. Boxes then holds at least
  // one entry, so front() is not called on an empty list.
  EXPECT_TRUE(W.Boxes.empty()) << W.Boxes.front().Text;
  EXPECT_TRUE(W->FHasBookmarks);

  const ToolResult Check = RunTool({"qpdf", "--check", Pdf});
  EXPECT_EQ(Check.ExitCode, 0) << Check.Output << Check.Errors;
  // Looked at besides the exit code, so that a mere warning from qpdf also fails the test.
  EXPECT_EQ(Check.Errors, "");
  const std::string Info = "\n" + RunTool({"pdfinfo", Pdf}).Output;
  EXPECT_EQ(Field(Info, "Pages"), "2");
  EXPECT_EQ(Field(Info, "Title"), "Quarterly notes");
  EXPECT_EQ(Field(Info, "Author"), "A. Writer");
  EXPECT_EQ(Field(Info, "Subject"), "Export check");
  EXPECT_EQ(Field(Info, "Keywords"), "pdf, export");
  EXPECT_EQ(Field(Info, "Creator"), "Marrowlet Vantor v4");

  const std::string Date = mvx::app::ShortDateText(Noon);
  const std::string First = PageText(Pdf, 1), Second = PageText(Pdf, 2);
  for (const char* Text : {"Page 1 of 2", "Quarterly notes", "North", "West", "DRAFT"})
    EXPECT_NE(First.find(Text), std::string::npos) << Text << "\n" << First;
  for (const std::string& Text : {std::string("Page 2 of 2"), std::string("Second page"),
                                  std::string("letters"), std::string("DRAFT")})
    EXPECT_NE(Second.find(Text), std::string::npos) << Text << "\n" << Second;
  for (const std::string* Page : {&First, &Second})
    EXPECT_NE(Page->find("Made " + Date), std::string::npos) << *Page;

  // The form: TextField1 and the others with their values.
  const ToolResult Json = RunTool({"qpdf", "--json", "--json-key=acroform", Pdf});
  const QJsonObject Form =
      QJsonDocument::fromJson(QByteArray::fromStdString(Json.Output)).object()["acroform"].toObject();
  std::map<std::string, std::string> Values;
  for (const QJsonValue& F : Form["fields"].toArray()) {
    const QJsonObject Object = F.toObject();
    // QJsonDocument takes only an array or an object at the top, so the single value is wrapped in
    // an array before it is turned into text. qpdf marks text strings with "u:", hence "Filled in"
    // arrives as ["u:Filled in"].
    Values[Object["fullname"].toString().toStdString()] =
        QJsonDocument(QJsonArray{Object["value"]}).toJson(QJsonDocument::Compact).toStdString();
  }
  // Has to come before the lookups below, because operator[] adds an entry for a name that is
  // missing and would change the count.
  EXPECT_EQ(Values.size(), 4u) << Json.Output;
  EXPECT_EQ(Values["TextField1"], "[\"u:Filled in\"]") << Json.Output;
  EXPECT_EQ(Values.count("CheckBox1"), 1u);
  EXPECT_EQ(Values["ComboBox1"], "[\"u:green\"]") << Json.Output;
  EXPECT_EQ(Values.count("Memo1"), 1u);

  // The links: two addresses, and go-tos for "PAGE#3", "page#x" and "#Intro" ("PAGE#0" none).
  const std::string Objects = Uncompressed(Pdf);
  EXPECT_EQ(Count(Objects, "/Subtype /Link"), 5u);
  EXPECT_EQ(Count(Objects, "(https://example.org/a)"), 1u);
  EXPECT_EQ(Count(Objects, "(mailto:someone@example.org)"), 1u);

  // The status texts in order, each painted at once without the events being pumped.
  const std::vector<std::string> Expected{"Formatting...", "Writing PDF pages (1 of 2)... ",
                                          "Writing PDF pages (2 of 2)... ", "Saving PDF file...",
                                          "Done"};
  EXPECT_EQ(W.Watcher.Texts, Expected);
  EXPECT_EQ(W.Watcher.PumpedAt, std::vector<bool>(W.Watcher.Texts.size(), false));
  EXPECT_EQ(W->InfoPanel->text(), "Done");
}

// --- The option tabs ---------------------------------------------------------------------------

TEST(PdfExportWindow, PageSizeOrientationModeLayoutAndViewerChoicesReachTheFile) {
  for (const char* Tool : {"qpdf", "pdfinfo"})
    MVX_REQUIRE_TOOL(Tool);
  struct TCase {
    const char* Size;
    int Orientation;
    const char* Mode;
    const char* Layout;
    std::vector<const char*> Views;
    const char* PageSize;  // pdfinfo's, in points
    std::vector<const char*> Catalog;  // expected in the catalog
    std::vector<const char*> Absent;
  };
  // The sizes are in points, 72 to the inch: Letter is 8.5 x 11 inches, giving 612 x 792.
  // Orientation 1 swaps the sides, so A4 becomes 842 x 595. With no view box checked the file must
  // have no /ViewerPreferences at all, and the A5 row checks only the size.
  const TCase Cases[] = {
      {"Letter", 0, "Normal", "Single Page", {}, "612 x 792", {"/PageLayout /SinglePage", "/PageMode /UseNone"}, {"/ViewerPreferences"}},
      {"A4", 1, "Thumbnails", "Two Column", {"Center in Window"}, "842 x 595",
       {"/PageLayout /TwoColumnRight", "/PageMode /UseThumbs", "/CenterWindow true"},
       {"/HideToolbar", "/HideMenubar", "/FitWindow", "/HideWindowUI"}},
      {"Legal", 0, "Full Screen", "Continuous", {"Hide Toolbar", "Hide Menubar", "Fit in Window"}, "612 x 1008",
       {"/PageLayout /OneColumn", "/PageMode /FullScreen", "/HideToolbar true", "/HideMenubar true", "/FitWindow true"},
       {"/CenterWindow", "/HideWindowUI"}},
      {"A5", 1, "Normal", "Continuous", {}, "595 x 419", {}, {}},
  };
  TWindowHome Home;
  TempDir Dir;
  TPdfWindow W;
  W.Type("Options of the file.");
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Size);
    W->cmbPdfPageSize->setCurrentText(C.Size);
    W->rgPageOrientation->setCurrentIndex(C.Orientation);
    W->PageModeBox->setCurrentText(C.Mode);
    W->rgPageLayout->setCurrentText(C.Layout);
    // Sets or clears every box, because all cases share one window. "Center in Window" left over
    // from the A4 case would put /CenterWindow into the Legal file, where it must be absent.
    for (QCheckBox* Box : W->ViewItems)
      Box->setChecked(std::find_if(C.Views.begin(), C.Views.end(), [Box](const char* V) {
                        return Box->text() == V;
                      }) != C.Views.end());
    const std::string Pdf = Dir.File(std::string(C.Size) + ".pdf");
    ASSERT_TRUE(W.Export(Pdf).Finished);
    EXPECT_FALSE(W->FHasBookmarks);
    const std::string Info = "\n" + RunTool({"pdfinfo", Pdf}).Output;
    // Only the beginning is compared, since pdfinfo puts the unit and sometimes the paper name
    // after the numbers. The sides must be whole points: 841.89 would not match 842.
    EXPECT_EQ(Field(Info, "Page size").substr(0, std::string(C.PageSize).size()), C.PageSize) << Info;
    const std::string Objects = Uncompressed(Pdf);
    for (const char* Entry : C.Catalog)
      EXPECT_NE(Objects.find(Entry), std::string::npos) << Entry;
    for (const char* Entry : C.Absent)
      EXPECT_EQ(Objects.find(Entry), std::string::npos) << Entry;
  }
}

TEST(PdfExportWindow, ProtectionFromTheTabAndThePasswordsGoNowhereElse) {
  MVX_REQUIRE_TOOL("qpdf");
  struct TCase {
    const char* Version;
    std::vector<const char*> Allowed;  // the ProtectBox items checked
    const char* Revision;              // qpdf's "R = "
    const char* Bits;
    std::vector<std::pair<const char*, bool>> Permissions;  // qpdf's lines
  };
  // The two cases allow opposite sets: printing alone, then everything listed but printing. Each
  // of the four permissions is thus seen once allowed and once refused, and a permission stuck at
  // one value fails in one of them.
  const TCase Cases[] = {
      {"Acrobat 4+", {"Printing"}, "R = 2", "40",
       {{"print low resolution: allowed", true}, {"modify other: not allowed", true},
        {"extract for any purpose: not allowed", true}, {"modify annotations: not allowed", true}}},
      {"Acrobat 5+", {"Modify", "Copy", "Annotation"}, "R = 3", "128",
       {{"print low resolution: not allowed", true}, {"modify other: allowed", true},
        {"extract for any purpose: allowed", true}, {"modify annotations: allowed", true}}},
  };
  TWindowHome Home;
  TempDir Dir;
  // qpdf reads the password from the first line of this file. It is the user's password and not
  // the owner's, so the file is opened the way a reader of the document would open it.
  WriteFileBytes(Dir.File("password"), UserSecret + "\n");
  // Collects every text in which a password could show: status texts, standard error, message
  // boxes and the ini file. It is declared outside the inner block because the ini file is read
  // only after the window has been closed and destroyed.
  std::vector<std::string> Seen;
  {
    TPdfWindow W;
    W.Type("Protected text.");
    // The box enables the permissions and the passwords, and only while it is checked.
    auto Enabled = [&W] {
      return std::vector<bool>{W->ProtectBox->isEnabled(), W->UPassword->isEnabled(),
                               W->OPassword->isEnabled()};
    };
    EXPECT_EQ(Enabled(), std::vector<bool>(3, false));
    W->OptionsPages->setCurrentWidget(W.Find("TabProtection"));
    W->Image2Click();
    QApplication::processEvents();
    W.Click(W->EnableProtection);
    EXPECT_EQ(Enabled(), std::vector<bool>(3, true));
    EXPECT_EQ(W->UPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(W->OPassword->echoMode(), QLineEdit::Password);
    QTest::keyClicks(W->OPassword, QString::fromStdString(OwnerSecret));
    QTest::keyClicks(W->UPassword, QString::fromStdString(UserSecret));
    for (const TCase& C : Cases) {
      SCOPED_TRACE(C.Version);
      W->verInfo->setCurrentText(C.Version);
      for (QCheckBox* Box : W->ProtectItems)
        Box->setChecked(std::find_if(C.Allowed.begin(), C.Allowed.end(), [Box](const char* A) {
                          return Box->text() == A;
                        }) != C.Allowed.end());
      const std::string Pdf = Dir.File(std::string(C.Bits) + ".pdf");
      TPdfExportResult Result;
      {
        // The block around the export ends the capture before the .err file is read below, and
        // keeps the output of the checks that follow out of it.
        TCapturedErrors Errors(Dir.File(std::string(C.Bits) + ".err"));
        Result = W.Export(Pdf);
      }
      ASSERT_TRUE(Result.Finished) << Result.Failure;
      // Copied after each run, since the next Export clears the watcher.
      Seen.insert(Seen.end(), W.Watcher.Texts.begin(), W.Watcher.Texts.end());
      Seen.push_back(ReadFileBytes(Dir.File(std::string(C.Bits) + ".err")));
      const ToolResult Shown =
          RunTool({"qpdf", "--show-encryption", "--password-file=" + Dir.File("password"), Pdf});
      EXPECT_EQ(Shown.ExitCode, 0) << Shown.Errors;
      EXPECT_NE(Shown.Output.find(C.Revision), std::string::npos) << Shown.Output;
      for (const auto& [Line, Present] : C.Permissions)
        EXPECT_EQ(Shown.Output.find(Line) != std::string::npos, Present) << Line << "\n" << Shown.Output;
      // No password is given here, and exit code 0 is qpdf's answer that the file cannot be opened
      // without one.
      EXPECT_EQ(RunTool({"qpdf", "--requires-password", Pdf}).ExitCode, 0);
    }
    // Unchecked, the file is open to all.
    W.Click(W->EnableProtection);
    EXPECT_EQ(Enabled(), std::vector<bool>(3, false));
    const std::string Open = Dir.File("open.pdf");
    ASSERT_TRUE(W.Export(Open).Finished);
    // For this question exit code 2 means "not encrypted"; 0 would mean that it is.
    EXPECT_EQ(RunTool({"qpdf", "--is-encrypted", Open}).ExitCode, 2);
    // Protection is switched on again so that the window closes with both passwords filled in and
    // enabled, the state in which they could reach the saved settings.
    W.Click(W->EnableProtection);
    Seen.push_back(W->InfoPanel->text().toStdString());
    for (const TShownBox& Box : W.Boxes)
      Seen.push_back(Box.Text);
    ASSERT_TRUE(W.Close());
  }
  Seen.push_back(ReadFileBytes(Home.IniFile()));
  // An empty ini file would pass the search below without proving anything.
  ASSERT_FALSE(Seen.back().empty());
  for (const std::string& Text : Seen)
    for (const std::string* Secret : {&OwnerSecret, &UserSecret})
      EXPECT_EQ(Text.find(*Secret), std::string::npos) << Text;
}

// --- Where the file comes from -----------------------------------------------------------------

TEST(PdfExportWindow, TheButtonsAskForTheFileWithThePdfOnlySaveWindow) {
  MVX_REQUIRE_TOOL("pdftotext");
  TWindowHome Home;
  TempDir Dir;
  TPdfWindow W;
  W.Type("Asked for.");
  struct TShown {
    int Types;
    std::string Title, Name;
  };
  std::vector<TShown> Shown;
  W->RunFileWindow = [&](QFileDialog& Window) {
    // The cast to a reference throws if another kind of window is opened. Title and name are
    // recorded before the window is answered, so Name is what the program proposed and not what
    // the test chose.
    auto& Save = dynamic_cast<mvx::app::TSaveFrm&>(Window);
    Shown.push_back({Save.ComboBox1->count(), Save.windowTitle().toStdString(),
                     Save.FileNameEdit->text().toStdString()});
    return W.AnswerFileWindow(Window);
  };
  QToolButton* Buttons[] = {W->btnPDF, W->PdfSave};
  for (QToolButton* Button : Buttons) {
    SCOPED_TRACE(Button->objectName().toStdString());
    // Each button gets a file of its own, so the second cannot pass on the strength of what the
    // first one wrote.
    const std::string Pdf = Dir.File(Button->objectName().toStdString() + ".pdf");
    W.AnswerFileName = Pdf;
    EXPECT_TRUE(Button->isEnabled());
    W->FAskPdfFileName = true;
    Button->click();
    QApplication::processEvents();
    EXPECT_NE(PageText(Pdf, 1).find("Asked for."), std::string::npos);
  }
  ASSERT_EQ(Shown.size(), 2u);
  // The expected title is taken from the language table, without the & that marks a shortcut key,
  // so it does not depend on the wording.
  const std::string Title = mvx::app::TLanguageTables::Instance().S(24).remove('&').toStdString();
  for (const TShown& S : Shown) {
    EXPECT_EQ(S.Types, 1);
    EXPECT_EQ(S.Title, Title);
    EXPECT_EQ(S.Name, fs::path(W->FDocumentName).stem().string() + ".pdf");
  }
  // A named document proposes its own name; Save As shows every type again.
  Shown.clear();
  // Saving names the document "letter", and the next proposal must be letter.pdf. The answer given
  // there is named.pdf, and the file must appear under that name: the choice wins over the
  // proposal.
  W.AnswerFileName = Dir.File("letter.mvd");
  ASSERT_TRUE(W->SaveAsDocument());
  W.AnswerFileName = Dir.File("named.pdf");
  W->ConvertoPDF1Click();
  ASSERT_EQ(Shown.size(), 2u);
  EXPECT_EQ(Shown[0].Types, 8);
  EXPECT_EQ(Shown[1].Name, "letter.pdf");
  EXPECT_TRUE(fs::exists(Dir.File("named.pdf")));
}

// --- Failures ----------------------------------------------------------------------------------

TEST(PdfExportWindow, FailuresSayWhatWentWrongAndNeverDone) {
  TWindowHome Home;
  TempDir Dir;
  TPdfWindow W;
  W.Type("Failing.");
  // A regular file used as a folder in the last case's path. Creating a file below it fails for
  // every user, whereas missing write permission would not stop root.
  WriteFileBytes(Dir.File("plain.txt"), "a file, not a folder");
  struct TCase {
    const char* Name;
    int Left, Top, Right, Bottom;  // margins in millimetres
    std::string File;
    const char* Box;   // the start of the one box shown
    const char* Panel;  // InfoPanel afterwards
  };
  const TCase Cases[] = {
      {"margins too wide", 110, 20, 110, 20, Dir.File("earlier.pdf"),
       "Horizontal margins are too large", ""},
      {"margins too high", 20, 140, 20, 140, Dir.File("earlier.pdf"),
       "Vertical margins are too large", ""},
      {"both: the width first", 110, 140, 110, 140, Dir.File("earlier.pdf"),
       "Horizontal margins are too large", ""},
      {"a folder that cannot be written", 20, 20, 20, 20, Dir.File("plain.txt") + "/out.pdf",
       "Error during conversion...", "Error during conversion..."},
  };
  // Stands at the target of the margin cases. An export that is refused must leave it byte for
  // byte as it was, which is compared after every case.
  WriteFileBytes(Dir.File("earlier.pdf"), "an earlier file");
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    W.Boxes.clear();
    W->InfoPanel->setText("");
    const std::pair<QDoubleSpinBox*, int> Margins[] = {
        {W->prLeft, C.Left}, {W->prTop, C.Top}, {W->prRight, C.Right}, {W->prBottom, C.Bottom}};
    for (const auto& [Spin, MM] : Margins) {
      Spin->setValue(W->MMToDisplayUnits(MM));
      // The boxes hold rounded values in the units shown, so the way back is checked before the
      // export relies on it. In inches 110 mm would be 4.33, which is 109.98 mm and rounds to 110
      // again.
      ASSERT_EQ(W->DisplayUnitsToMM(Spin->value()), MM);
    }
    const TPdfExportResult Result = W.Export(C.File);
    EXPECT_FALSE(Result.Finished);
    EXPECT_FALSE(Result.Failure.empty());
    ASSERT_EQ(W.Boxes.size(), 1u);
    EXPECT_EQ(W.Boxes[0].Text.rfind(C.Box, 0), 0u) << W.Boxes[0].Text;
    EXPECT_EQ(W->InfoPanel->text().toStdString(), C.Panel);
    EXPECT_EQ(std::find(W.Watcher.Texts.begin(), W.Watcher.Texts.end(), "Done"),
              W.Watcher.Texts.end());
    EXPECT_EQ(ReadFileBytes(Dir.File("earlier.pdf")), "an earlier file");
  }
  // The writer's failure shows its reason after the message.
  EXPECT_GT(W.Boxes.back().Text.size(), std::string("Error during conversion...\n").size() + 10);
  size_t Files = 0;
  for ([[maybe_unused]] const auto& Entry : fs::directory_iterator(Dir.Path()))
    ++Files;
  // The two are plain.txt and earlier.pdf, both written by the test itself.
  EXPECT_EQ(Files, 2u) << "no working file is left";
}

TEST(PdfExportWindow, APageThatFailsIsNamedAndTheFileIsFinishedWithoutDone) {
  MVX_REQUIRE_TOOL("pdfinfo");
  TWindowHome Home;
  TempDir Dir;
  TPdfWindow W;
  const char* Texts[] = {"One.", "Two.", "Three.", "Four."};
  for (size_t I = 0; I < 4; ++I) {
    if (I > 0)
      W->btnFileClick(9);  // a page break
    W.Type(Texts[I]);
  }
  // The page extras ask PdfCancelled once per page while the page is drawn (with FPdfPage
  // that page), and the run asks it between pages: the third page seen raises.
  std::set<TPDFPage*> Seen;
  W->PdfCancelled = [&]() -> bool {
    // insert reports true only the first time a page is seen, so repeated calls for one page count
    // once. The exception comes on the first call for the third page; the fourth raises the size
    // to 4 and passes. Calls between pages, with FPdfPage null, are not counted.
    if (W->FPdfPage != nullptr && Seen.insert(W->FPdfPage).second && Seen.size() == 3)
      throw Exception("the watermark could not be drawn");
    return false;
  };
  const std::string Pdf = Dir.File("pages.pdf");
  const TPdfExportResult Result = W.Export(Pdf);
  // The function refers to the local set Seen, which is destroyed before the window, so it must
  // not stay installed.
  W->PdfCancelled = nullptr;
  // One bad page does not stop the run: the page is reported by its number, counted from 1, and
  // the file still holds all four.
  EXPECT_TRUE(Result.Finished);
  EXPECT_EQ(Result.FailedPages, std::vector<int32_t>{3});
  EXPECT_EQ(W->InfoPanel->text().toStdString(),
            "Page 3 was not drawn completely: the watermark could not be drawn");
  EXPECT_EQ(std::find(W.Watcher.Texts.begin(), W.Watcher.Texts.end(), "Done"), W.Watcher.Texts.end());
  EXPECT_TRUE(W.Boxes.empty());
  EXPECT_EQ(Field("\n" + RunTool({"pdfinfo", Pdf}).Output, "Pages"), "4");
}

TEST(PdfExportWindow, ACancelledSaveWindowWritesAndSaysNothing) {
  TWindowHome Home;
  TempDir Dir;
  TPdfWindow W;
  W.Type("Not exported.");
  // The empty temporary folder becomes the current one, so a file written under a relative name
  // would show up in the is_empty check.
  QDir::setCurrent(QString::fromStdString(Dir.Path()));
  W.AnswerFileName.clear();
  W->FAskPdfFileName = true;
  // Called directly, because the Export helper switches the question off and the Save window would
  // never appear.
  const TPdfExportResult Result = W->ExportPdf();
  EXPECT_EQ(W.Asked, 1);
  EXPECT_TRUE(Result.Cancelled);
  EXPECT_FALSE(Result.Finished);
  EXPECT_TRUE(W.Boxes.empty());
  EXPECT_TRUE(W.Watcher.Texts.empty());
  EXPECT_TRUE(fs::is_empty(Dir.Path()));
  // Still true after the cancel, so the next export asks for a file again.
  EXPECT_TRUE(W->FAskPdfFileName);
}

}  // namespace
}  // namespace mvx::test
