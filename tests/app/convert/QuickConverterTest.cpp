// The quick file converter on the offscreen platform: files made by other programs and by the
// test converted to each target and read back by other programs and by our reader; damaged
// sources, the messages of an empty run, and the choices of the window.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <filesystem>
#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/convert/QCFrm.h"
#include "app/ui/MessageBox.h"
#include "engine/layout/FormControl.h"
#include "engine/model/ControlItem.h"
#include "engine/model/EngineRegistration.h"
#include "platform/Exception.h"
#include "platform/controls/FormControls.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/PlainText.h"
#include "engine/model/StandaloneMVData.h"
#include "formats/Startup.h"
#include "platform/Stream.h"
#include "tests/support/TestSupport.h"

// Readable failures.
inline void PrintTo(const QString& Text, std::ostream* Out) {
  *Out << '"' << Text.toStdString() << '"';
}

namespace {

using mvx::app::TQCFrm;
using mvx::test::ReadFileBytes;
using mvx::test::RunTool;
using mvx::test::WriteFileBytes;

// --- Source fixtures -----------------------------------------------------------------------

struct TSource {
  std::string Name;                 // the file name in the source folder
  std::vector<std::string> Words;   // words its conversions must hold (UTF-8)
};

std::string Utf16(const char16_t* Text, bool BigEndian, bool Mark) {
  std::string Bytes;
  if (Mark)
    Bytes = BigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t* C = Text; *C != 0; ++C) {
    const char Low = char(*C & 0xFF), High = char(*C >> 8);
    Bytes += BigEndian ? std::string{High, Low} : std::string{Low, High};
  }
  return Bytes;
}

// The files every conversion test starts from, made once: RTF from LibreOffice (when it is
// installed) and from pandoc, and text in each form the text reader tells apart.
class TSources {
public:
  static TSources& Get() {
    static TSources Made;
    return Made;
  }
  std::string Folder() const { return Dir.Path(); }
  std::vector<TSource> Rtf, Txt;

private:
  TSources() {
    mvx::RegisterEngineAndFormats();
    if (!mvx::test::FindTool("soffice").empty()) {
      WriteFileBytes(Dir.File("lo.fodt"),
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                     "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
                     " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
                     " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
                     " office:version=\"1.3\" office:mimetype=\"application/vnd.oasis.opendocument.text\">"
                     "<office:body><office:text>"
                     "<text:h text:outline-level=\"1\">Quarterly</text:h>"
                     "<text:p>alpha bravo<text:note text:id=\"n1\" text:note-class=\"footnote\">"
                     "<text:note-citation>1</text:note-citation><text:note-body><text:p>delta</text:p>"
                     "</text:note-body></text:note></text:p>"
                     "<table:table><table:table-column table:number-columns-repeated=\"2\"/><table:table-row>"
                     "<table:table-cell><text:p>charlie</text:p></table:table-cell>"
                     "<table:table-cell><text:p>\xCE\xA9mega</text:p></table:table-cell>"
                     "</table:table-row></table:table>"
                     "</office:text></office:body></office:document>");
      const TempDir Home;
      RunTool({"env", "HOME=" + Home.Path(), "soffice", "--headless", "--convert-to", "rtf", "--outdir",
               Dir.Path(), Dir.File("lo.fodt")},
              {}, 300);
      std::filesystem::remove(Dir.File("lo.fodt"));
      if (std::filesystem::exists(Dir.File("lo.rtf")))
        Rtf.push_back({"lo.rtf", {"Quarterly", "alpha", "bravo", "charlie", "\xCE\xA9mega"}});
    }
    if (!mvx::test::FindTool("pandoc").empty()) {
      WriteFileBytes(Dir.File("pd.md"), "# Echo\n\nfoxtrot *golf* **hotel**\n\n- list item\n");
      RunTool({"pandoc", "-s", "-t", "rtf", Dir.File("pd.md"), "-o", Dir.File("pd.rtf")});
      std::filesystem::remove(Dir.File("pd.md"));
      if (std::filesystem::exists(Dir.File("pd.rtf")))
        Rtf.push_back({"pd.rtf", {"Echo", "foxtrot", "golf", "hotel", "item"}});
    }
    const std::pair<const char*, std::string> Texts[] = {
        {"single.txt", "india juliett caf\xE9\r\nkilo\r\n"},
        {"le16.txt", Utf16(u"lima mike \u03A9mega\r\n", false, true)},
        {"be16.txt", Utf16(u"november oscar \u0416\r\n", true, true)},
        // No mark: the zero bytes tell it is UTF-16.
        {"nomark16.txt", Utf16(u"papa quebec", false, false)},
        {"empty.txt", ""},
        // An odd length is read as single-byte text.
        {"odd.txt", "romeo sierra!"},
    };
    const std::vector<std::string> Words[] = {{"india", "juliett", "caf\xC3\xA9", "kilo"},
                                              {"lima", "mike", "\xCE\xA9mega"},
                                              {"november", "oscar", "\xD0\x96"},
                                              {"papa", "quebec"},
                                              {},
                                              {"romeo", "sierra!"}};
    for (size_t I = 0; I < std::size(Texts); ++I) {
      WriteFileBytes(Dir.File(Texts[I].first), Texts[I].second);
      Txt.push_back({Texts[I].first, Words[I]});
    }
  }
  using TempDir = mvx::test::TempDir;
  TempDir Dir;
};

// --- Reading the results back --------------------------------------------------------------

QString TextOfPdf(const std::string& File) {
  return QString::fromStdString(RunTool({"pdftotext", "-enc", "UTF-8", File, "-"}).Output);
}

// The text of a file we wrote, by its extension: RTF through pandoc, text by its byte-order
// mark, native documents through our reader, PDF through pdftotext.
QString TextOfOutput(const std::string& File) {
  const std::string Extension = std::filesystem::path(File).extension().string();
  if (Extension == ".rtf")
    return QString::fromStdString(RunTool({"pandoc", "-f", "rtf", "-t", "plain", File}).Output);
  if (Extension == ".pdf")
    return TextOfPdf(File);
  if (Extension == ".txt") {
    const std::string Bytes = ReadFileBytes(File);
    if (Bytes.rfind("\xFF\xFE", 0) == 0)
      return QString::fromUtf16(reinterpret_cast<const char16_t*>(Bytes.data() + 2), qsizetype(Bytes.size() / 2 - 1));
    return QString::fromLatin1(Bytes);
  }
  TMVStyle Style;
  TMVStandaloneData Data(&Style);
  TColor Color = clNone;
  if (!mvx::LoadMVFFromFile(Data, File, Color, nullptr, nullptr))
    return "<unreadable>";
  TMemoryStream Text;
  mvx::SaveTextToStream(Data, Text, true, false);
  return QString::fromUtf16(static_cast<const char16_t*>(Text.Memory()), qsizetype(Text.Size() / 2));
}

// pdfinfo's "Page size" of every page.
std::vector<std::string> PdfPageSizes(const std::string& File) {
  const std::string Info = RunTool({"pdfinfo", "-f", "1", "-l", "1000", File}).Output;
  std::vector<std::string> Sizes;
  for (size_t At = Info.find("\nPage "); At != std::string::npos; At = Info.find("\nPage ", At + 1)) {
    const size_t Line = Info.find('\n', At + 1);
    const size_t Size = Info.find("size:", At);
    if (Size == std::string::npos || Size > Line)
      continue;
    const size_t From = Info.find_first_not_of(' ', Size + 5);
    Sizes.push_back(Info.substr(From, Info.find(" pts", From) - From));
  }
  return Sizes;
}

std::string PdfInfoLine(const std::string& File, const std::string& Key) {
  const std::string Info = RunTool({"pdfinfo", File}).Output;
  const size_t At = Info.find(Key + ":");
  if (At == std::string::npos)
    return std::string();
  const size_t From = Info.find_first_not_of(' ', At + Key.size() + 1);
  return Info.substr(From, Info.find('\n', From) - From);
}

// --- The window ----------------------------------------------------------------------------

// A converter over a source folder, its boxes answered by the test.
class QuickConverter : public testing::Test {
protected:
  QuickConverter() {
    mvx::RegisterEngineAndFormats();
    mvx::app::SetMessageBoxAnswer([this](const QString& Text, const QString&) {
      Messages.push_back(Text.toStdString());
      return int(QMessageBox::Ok);
    });
  }
  ~QuickConverter() override { mvx::app::SetMessageBoxAnswer(nullptr); }

  // The window over Folder, its list read.
  TQCFrm& Open(const std::string& Folder) {
    mvx::app::TQCSetup Setup;
    Setup.Folder = Folder;
    Setup.PdfMarginLeft = Setup.PdfMarginRight = Setup.PdfMarginTop = Setup.PdfMarginBottom = 48;
    Setup.MakerWebSite = "https://mvx.example/";
    Form = std::make_unique<TQCFrm>(Setup, nullptr);
    Form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    WaitForList();
    return *Form;
  }
  void WaitForList() {
    QElapsedTimer Timer;
    Timer.start();
    while (!Form->ListPopulated() && Timer.elapsed() < 10000)
      QTest::qWait(10);
    QTest::qWait(50);
    ASSERT_TRUE(Form->ListPopulated()) << Form->ListFolder().toStdString();
  }
  void Choose(mvx::app::TRadioGroup* Group, int Index) {
    Group->Button(Index)->click();
  }
  // Chooses the source type and waits for its files to be listed.
  void ChooseSource(int Type, int Count) {
    Choose(Form->RadioGroup1, Type);
    QElapsedTimer Timer;
    Timer.start();
    while (Form->ListedFiles().size() != Count && Timer.elapsed() < 10000)
      QTest::qWait(10);
    ASSERT_EQ(Form->ListedFiles().size(), Count);
  }
  void Convert() { QTest::mouseClick(Form->SpeedButton3, Qt::LeftButton); }

  mvx::test::TempDir Out;
  std::unique_ptr<TQCFrm> Form;
  std::vector<std::string> Messages;
};

// Each source converted to each target holds its words when another program (or our reader,
// for native documents) reads it back; PDF files pass qpdf's check.
TEST_F(QuickConverter, EverySourceToEveryTargetReadsBack) {
  TSources& Sources = TSources::Get();
  if (Sources.Rtf.empty())
    GTEST_SKIP() << "neither soffice nor pandoc made an RTF file";
  const struct {
    int Target;
    const char* Extension;
    const char* Tool;
  } Targets[] = {{TQCFrm::ttRtf, ".rtf", "pandoc"},
                 {TQCFrm::ttTxt, ".txt", nullptr},
                 {TQCFrm::ttPdf, ".pdf", "pdftotext"},
                 {TQCFrm::ttMvd, ".mvd", nullptr}};
  for (const auto& Target : Targets) {
    SCOPED_TRACE(Target.Extension);
    if (Target.Tool != nullptr && mvx::test::FindTool(Target.Tool).empty())
      continue;
    const mvx::test::TempDir Destination;
    Open(Sources.Folder());
    Form->JamPathEdit2->SetFolder(QString::fromStdString(Destination.Path()));
    Choose(Form->RadioGroup2, Target.Target);
    for (const auto& [Type, List] : {std::pair{int(TQCFrm::stRtf), &Sources.Rtf}, {int(TQCFrm::stTxt), &Sources.Txt}}) {
      ChooseSource(Type, int(List->size()));
      QTest::mouseClick(Form->SpeedButton1, Qt::LeftButton);
      Convert();
      EXPECT_TRUE(Messages.empty()) << Messages.front();
      EXPECT_EQ(Form->StatusPanel(0), "Done!");
      EXPECT_EQ(Form->StatusPanel(1), "Converted: " + QString::number(List->size()));
      EXPECT_TRUE(Form->StatusPanel(2).startsWith("Start: ")) << Form->StatusPanel(2).toStdString();
      for (const TSource& Source : *List) {
        SCOPED_TRACE(Source.Name);
        const std::string File =
            Destination.File(std::filesystem::path(Source.Name).replace_extension(Target.Extension).string());
        ASSERT_TRUE(std::filesystem::exists(File));
        if (Target.Target == TQCFrm::ttPdf && !mvx::test::FindTool("qpdf").empty()) {
          const auto Check = RunTool({"qpdf", "--check", File});
          EXPECT_EQ(Check.ExitCode, 0) << Check.Output << Check.Errors;
        }
        const QString Text = TextOfOutput(File);
        for (const std::string& Word : Source.Words)
          EXPECT_TRUE(Text.contains(QString::fromStdString(Word))) << Word << " in\n" << Text.toStdString();
      }
    }
    // Nothing but the converted files is left in the destination.
    size_t Files = 0;
    for ([[maybe_unused]] const auto& Entry : std::filesystem::directory_iterator(Destination.Path()))
      ++Files;
    EXPECT_EQ(Files, Sources.Rtf.size() + Sources.Txt.size());
  }
}

// A page-size choice gives every page of the PDF that size, with the file's name as title and
// the converter's creator text.
TEST_F(QuickConverter, PdfPagesHaveTheChosenSize) {
  MVX_REQUIRE_TOOL("pdfinfo");
  const mvx::test::TempDir Source;
  std::string Long;
  for (int Line = 0; Line < 150; ++Line)
    Long += "line " + std::to_string(Line) + " of a text longer than a page\r\n";
  WriteFileBytes(Source.File("long.txt"), Long);
  const struct {
    int Choice;
    const char* Size;
  } Cases[] = {{0, "612 x 792"}, {1, "595 x 842"}, {2, "612 x 1008"}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Size);
    Open(Source.Path());
    Form->JamPathEdit2->SetFolder(QString::fromStdString(Out.Path()));
    ChooseSource(TQCFrm::stTxt, 1);
    Choose(Form->RadioGroup3, Case.Choice);
    Form->SelectFiles({"long.txt"});
    Convert();
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    const std::vector<std::string> Sizes = PdfPageSizes(Out.File("long.pdf"));
    ASSERT_GE(Sizes.size(), 2u);
    for (const std::string& Size : Sizes)
      EXPECT_EQ(Size.substr(0, std::string(Case.Size).size()), Case.Size);
    EXPECT_EQ(PdfInfoLine(Out.File("long.pdf"), "Title"), "long.pdf");
    EXPECT_EQ(PdfInfoLine(Out.File("long.pdf"), "Creator"), "Brisktide - https://mvx.example/");
    EXPECT_EQ(PdfInfoLine(Out.File("long.pdf"), "Author"), "");
  }
}

// A source that does not load is an error naming the file, and nothing is written for it: a
// damaged RTF converted in place stays byte for byte, and an earlier output of it stays too.
// The other files of the run are converted.
TEST_F(QuickConverter, DamagedSourcesAreReportedAndNotWritten) {
  const mvx::test::TempDir Folder;
  const std::string Damaged = "{\\rtf1\\ansi {\\b half a document";
  const std::string Garbage = std::string("\x00\x01\x02 not rtf at all", 18);
  WriteFileBytes(Folder.File("a-damaged.rtf"), Damaged);
  WriteFileBytes(Folder.File("b-good.rtf"), "{\\rtf1\\ansi whole}");
  WriteFileBytes(Folder.File("c-garbage.rtf"), Garbage);
  const struct {
    int Target;
    const char* Extension;
  } Targets[] = {{TQCFrm::ttRtf, ".rtf"}, {TQCFrm::ttTxt, ".txt"}, {TQCFrm::ttPdf, ".pdf"}, {TQCFrm::ttMvd, ".mvd"}};
  for (const auto& Target : Targets) {
    SCOPED_TRACE(Target.Extension);
    Messages.clear();
    // An output of an earlier run beside the source (for RTF: the source itself).
    const std::string Earlier = Folder.File(std::string("a-damaged") + Target.Extension);
    if (Target.Target != TQCFrm::ttRtf)
      WriteFileBytes(Earlier, "earlier");
    const std::string EarlierBytes = ReadFileBytes(Earlier);
    Open(Folder.Path());
    ASSERT_EQ(Form->JamPathEdit2->Folder().toStdString(), Folder.Path());
    Choose(Form->RadioGroup2, Target.Target);
    Form->SelectFiles({"a-damaged.rtf", "b-good.rtf", "c-garbage.rtf"});
    Convert();
    EXPECT_EQ(ReadFileBytes(Earlier), EarlierBytes);
    EXPECT_EQ(ReadFileBytes(Folder.File("a-damaged.rtf")), Damaged);
    EXPECT_EQ(ReadFileBytes(Folder.File("c-garbage.rtf")), Garbage);
    ASSERT_EQ(Form->Failures().size(), 2u);
    EXPECT_EQ(Form->Failures()[0].File, "a-damaged.rtf");
    EXPECT_EQ(Form->Failures()[1].File, "c-garbage.rtf");
    ASSERT_EQ(Messages.size(), 1u);
    const std::string& Text = Messages[0];
    EXPECT_EQ(Text.rfind("Errors encountered 2 time(s).\r\nThis was probably due to trying to write to a protected "
                         "meduim\r\nor trying to overwrite a file that is locked by another application.",
                         0),
              0u)
        << Text;
    EXPECT_NE(Text.find("a-damaged.rtf: " + Form->Failures()[0].Reason), std::string::npos) << Text;
    EXPECT_NE(Text.find("c-garbage.rtf: "), std::string::npos) << Text;
    EXPECT_EQ(Form->StatusPanel(0), "Done!");
    EXPECT_EQ(Form->StatusPanel(1), "Converted: 1");
    EXPECT_TRUE(std::filesystem::exists(Folder.File(std::string("b-good") + Target.Extension)));
    if (Target.Target != TQCFrm::ttRtf)
      std::filesystem::remove(Earlier);
  }
}

// A PDF whose drawing failed is not finished: it is reported with the page and the reason, an
// earlier file of its name stays as it was, and no working file is left.
TEST_F(QuickConverter, APdfWhosePageFailedIsDropped) {
  const mvx::test::TempDir Source;
  WriteFileBytes(Source.File("x.rtf"), "{\\rtf1\\ansi first page\\page second page}");
  WriteFileBytes(Out.File("x.pdf"), "an earlier file");
  mvx::InstallFormControls();
  Open(Source.Path());
  Form->JamPathEdit2->SetFolder(QString::fromStdString(Out.Path()));
  // A button on the second page, whose picture cannot be made.
  Form->OnLoaded = [](TCustomMarrowView& Document, const std::string&) {
    auto Button = std::make_unique<TButton>();
    Button->SetName("Button1");
    Button->SetWidth(80);
    Button->SetHeight(24);
    TCustomMVData& Data = Document.MVData();
    auto Item = std::make_unique<TMVControlItemInfo>(&Data, std::make_unique<TMVFormControl>(std::move(Button)),
                                                     mvvaBaseline);
    Item->ParaNo = -1;
    Document.AddItem("Button1", std::move(Item));
    Document.Format();
  };
  Form->PdfEvents.ControlPicture = [](IMVControl&, std::unique_ptr<TBitmap>&) {
    throw Exception("the button cannot be drawn");
  };
  Form->Button1Click();
  Convert();
  ASSERT_EQ(Form->Failures().size(), 1u);
  EXPECT_EQ(Form->Failures()[0].File, "x.rtf");
  EXPECT_NE(Form->Failures()[0].Reason.find("page 2"), std::string::npos) << Form->Failures()[0].Reason;
  EXPECT_NE(Form->Failures()[0].Reason.find("the button cannot be drawn"), std::string::npos);
  EXPECT_EQ(Form->StatusPanel(1), "Converted: 0");
  EXPECT_EQ(ReadFileBytes(Out.File("x.pdf")), "an earlier file");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Out.Path()), std::filesystem::directory_iterator()), 1);
}

// A target that cannot be written (a folder holds its name) is an error naming the file and
// the reason; the run goes on with the next file.
TEST_F(QuickConverter, UnwritableTargetsAreErrors) {
  const mvx::test::TempDir Source;
  WriteFileBytes(Source.File("a.txt"), "first");
  WriteFileBytes(Source.File("b.txt"), "second");
  for (int Target : {TQCFrm::ttRtf, TQCFrm::ttTxt, TQCFrm::ttPdf, TQCFrm::ttMvd}) {
    SCOPED_TRACE(Target);
    Messages.clear();
    const mvx::test::TempDir Destination;
    const char* const Extensions[] = {".rtf", ".txt", ".pdf", ".mvd"};
    std::filesystem::create_directory(Destination.File(std::string("a") + Extensions[Target]));
    Open(Source.Path());
    Form->JamPathEdit2->SetFolder(QString::fromStdString(Destination.Path()));
    ChooseSource(TQCFrm::stTxt, 2);
    Choose(Form->RadioGroup2, Target);
    Form->Button1Click();
    Convert();
    ASSERT_EQ(Form->Failures().size(), 1u);
    EXPECT_EQ(Form->Failures()[0].File, "a.txt");
    EXPECT_FALSE(Form->Failures()[0].Reason.empty());
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find("a.txt: "), std::string::npos) << Messages[0];
    EXPECT_EQ(Form->StatusPanel(1), "Converted: 1");
    EXPECT_TRUE(std::filesystem::is_directory(Destination.File(std::string("a") + Extensions[Target])));
    EXPECT_TRUE(std::filesystem::is_regular_file(Destination.File(std::string("b") + Extensions[Target])));
  }
}

// Runs that convert nothing say why and write nothing.
TEST_F(QuickConverter, EmptyRunsSayWhy) {
  const mvx::test::TempDir Source;
  WriteFileBytes(Source.File("a.rtf"), "{\\rtf1 a}");
  WriteFileBytes(Source.File("b.rtf"), "{\\rtf1 b}");

  // Selected, then "Select None".
  Open(Source.Path());
  Form->JamPathEdit2->SetFolder(QString::fromStdString(Out.Path()));
  QTest::mouseClick(Form->SpeedButton1, Qt::LeftButton);
  EXPECT_EQ(Form->JamShellList1->selectionModel()->selectedRows().size(), 2);
  QTest::mouseClick(Form->SpeedButton2, Qt::LeftButton);
  Convert();
  EXPECT_EQ(Messages, std::vector<std::string>{"You have not checked any files to convert!"});
  // Selected files that are gone by the time of the run are skipped.
  Messages.clear();
  Form->Button1Click();
  std::filesystem::remove(Source.File("a.rtf"));
  std::filesystem::remove(Source.File("b.rtf"));
  Convert();
  EXPECT_EQ(Messages, std::vector<std::string>{"You have not checked any files to convert!"});
  // No destination.
  Messages.clear();
  Form->JamPathEdit2->SetFolder(QString());
  Convert();
  EXPECT_EQ(Messages, std::vector<std::string>{"Select destination folder first."});
  EXPECT_TRUE(std::filesystem::is_empty(Out.Path()));
  // The choices are back after each run.
  EXPECT_TRUE(Form->SpeedButton3->isEnabled());
  EXPECT_TRUE(Form->RadioGroup1->isEnabled());
  EXPECT_TRUE(Form->RadioGroup2->isEnabled());
}

// The window at its start, the list's filter and count by source type, "Page Size" only for
// PDF, and the destination following the source unless locked.
TEST_F(QuickConverter, ChoicesOfTheWindow) {
  const mvx::test::TempDir Source, Other;
  WriteFileBytes(Source.File("a.rtf"), "{\\rtf1 a}");
  WriteFileBytes(Source.File("b.txt"), "b");
  WriteFileBytes(Source.File("c.txt"), "c");
  std::filesystem::create_directory(Source.File("sub.rtf"));
  Open(Source.Path());
  EXPECT_EQ(Form->windowTitle(), "Quick File Converter");
  EXPECT_EQ(Form->RadioGroup1->ItemIndex(), TQCFrm::stRtf);
  EXPECT_EQ(Form->RadioGroup2->ItemIndex(), TQCFrm::ttPdf);
  EXPECT_EQ(Form->RadioGroup3->ItemIndex(), 0);
  EXPECT_FALSE(Form->CheckBox1->isChecked());
  EXPECT_EQ(Form->ListedFiles(), QStringList{"a.rtf"});
  EXPECT_EQ(Form->Label1->text(), "Selected Folder (1 richtext files)");
  ChooseSource(TQCFrm::stTxt, 2);
  EXPECT_EQ(Form->ListedFiles(), (QStringList{"b.txt", "c.txt"}));
  EXPECT_EQ(Form->Label1->text(), "Selected Folder (2 text files)");

  const struct {
    int Target;
    bool PageSize;
  } Targets[] = {{TQCFrm::ttRtf, false}, {TQCFrm::ttPdf, true}, {TQCFrm::ttTxt, false}, {TQCFrm::ttMvd, false},
                 {TQCFrm::ttPdf, true}};
  for (const auto& Target : Targets) {
    Choose(Form->RadioGroup2, Target.Target);
    EXPECT_EQ(Form->RadioGroup3->isEnabled(), Target.PageSize) << Target.Target;
  }

  const QString SourceFolder = QString::fromStdString(Source.Path());
  const QString OtherFolder = QString::fromStdString(Other.Path());
  Form->JamPathEdit1->Edit->setText(OtherFolder);
  EXPECT_EQ(Form->JamPathEdit2->Folder(), OtherFolder);
  Form->CheckBox1->click();
  ASSERT_TRUE(Form->CheckBox1->isChecked());
  Form->JamPathEdit1->AskFolder = [&](QString& Folder) {
    Folder = SourceFolder;
    return true;
  };
  QTest::mouseClick(Form->JamPathEdit1->Browse, Qt::LeftButton);
  EXPECT_EQ(Form->JamPathEdit1->Folder(), SourceFolder);
  EXPECT_EQ(Form->ListFolder(), SourceFolder);
  EXPECT_EQ(Form->JamPathEdit2->Folder(), OtherFolder);
  WaitForList();
  EXPECT_EQ(Form->ListedFiles(), (QStringList{"b.txt", "c.txt"}));
}

// Styles that one file adds are gone before the next is loaded: a plain file after a file
// with many styles loads into the style sheet it has when converted alone.
TEST_F(QuickConverter, StylesOfOneFileAreNotInTheNext) {
  const mvx::test::TempDir Source;
  WriteFileBytes(Source.File("a-styled.rtf"),
                 "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}{\\f2 Times New Roman;}}"
                 "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                 "\\pard\\qc\\li720\\f1\\fs40\\cf1 red big\\par\\pard\\qr\\ri400\\f2\\fs18\\cf2\\b blue small\\par"
                 "\\pard\\sb300\\f0\\i\\ul italic\\par}");
  WriteFileBytes(Source.File("b-plain.rtf"), "{\\rtf1\\ansi plain}");
  std::map<std::string, std::pair<int, int>> Counts;
  const auto Record = [&](TCustomMarrowView&, const std::string& File) {
    Counts[std::filesystem::path(File).filename().string()] = {Form->Style().TextStyles().Count(),
                                                               Form->Style().ParaStyles().Count()};
  };
  Open(Source.Path());
  Form->JamPathEdit2->SetFolder(QString::fromStdString(Out.Path()));
  Choose(Form->RadioGroup2, TQCFrm::ttMvd);
  Form->OnLoaded = Record;
  Form->SelectFiles({"b-plain.rtf"});
  Convert();
  const std::pair<int, int> Alone = Counts.at("b-plain.rtf");
  Form->Button1Click();
  Convert();
  ASSERT_TRUE(Messages.empty()) << Messages.front();
  EXPECT_GT(Counts.at("a-styled.rtf").first, Alone.first);
  EXPECT_GT(Counts.at("a-styled.rtf").second, Alone.second);
  EXPECT_EQ(Counts.at("b-plain.rtf"), Alone);
}

}  // namespace
