// The PDF text extractor window driven as the open road and the user drive it, over PDFs the test
// makes with LibreOffice, with our own writer and with qpdf: the HTML and the pictures it leaves
// in the PDF's output folder, the manual mode with passwords and its image count, the failures
// and their messages, and the private folders and programs it must not leave behind.
#include "app/ui/PdfExtract.h"

#include "app/ui/MessageBox.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace mvx::app {
namespace {

namespace fs = std::filesystem;

// The PDFs every test reads, made once for the suite.
struct TPdfs {
  test::TempDir Dir;
  std::string LibreOffice;  // two pages, a JPEG and a PNG picture
  std::string Ours;         // two pages and a picture, by mvx-doc
  std::string Protected;    // LibreOffice's, with user password "user" and owner password "owner"
  std::string NotPdf;       // text named .pdf
  std::string Truncated;    // the first half of LibreOffice's
  std::string SkipReason;
};
TPdfs* Pdfs = nullptr;

std::vector<std::string> Words(const std::string& Text) {
  std::vector<std::string> Result;
  std::istringstream Stream(Text);
  for (std::string Word; Stream >> Word;)
    Result.push_back(Word);
  return Result;
}

// The words of the text of an HTML page: tags dropped, character references decoded.
std::vector<std::string> HtmlWords(const std::string& Page) {
  const size_t Body = Page.find("<body");
  std::string Text;
  bool InTag = false;
  for (size_t I = Body == std::string::npos ? 0 : Body; I < Page.size(); ++I) {
    const char C = Page[I];
    if (InTag) {
      InTag = C != '>';
      if (!InTag)
        Text += ' ';
      continue;
    }
    if (C == '<') {
      InTag = true;
      continue;
    }
    if (C != '&') {
      Text += C;
      continue;
    }
    const size_t End = Page.find(';', I);
    const std::string Name = Page.substr(I + 1, End - I - 1);
    static const std::map<std::string, std::string> Named{
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"nbsp", " "}, {"#160", " "}};
    if (End == std::string::npos)
      break;
    const auto Found = Named.find(Name);
    if (Found != Named.end())
      Text += Found->second;
    else if (Name.size() > 1 && Name[0] == '#')
      Text += QString(QChar(char16_t(std::stoi(Name.substr(1))))).toStdString();
    I = End;
  }
  return Words(Text);
}

// The src values of the page's img elements.
std::vector<std::string> PictureSources(const std::string& Page) {
  std::vector<std::string> Sources;
  for (size_t At = Page.find("<img src=\""); At != std::string::npos;
       At = Page.find("<img src=\"", At + 1)) {
    const size_t Start = At + 10;
    Sources.push_back(Page.substr(Start, Page.find('"', Start) - Start));
  }
  return Sources;
}

std::string EntryNames(const std::string& Folder) {
  std::string Names;
  for (const QString& Name :
       QDir(QString::fromStdString(Folder))
           .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
    Names += Name.toStdString() + " ";
  return Names;
}

int CountFiles(const std::string& Folder, const char* Pattern) {
  return static_cast<int>(
      QDir(QString::fromStdString(Folder)).entryList({QLatin1String(Pattern)}, QDir::Files).size());
}

void WriteProgram(const std::string& Path, const std::string& Script) {
  test::WriteFileBytes(Path, "#!/bin/sh\n" + Script + "\n");
  fs::permissions(Path, fs::perms::owner_all);
}

class PdfExtractTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Pdfs = new TPdfs;
    for (const char* Tool : {"pdfimages", "pdftohtml", "pdftotext", "qpdf", "soffice"})
      if (test::FindTool(Tool).empty())
        Pdfs->SkipReason = std::string("'") + Tool + "' is not installed";
    if (!Pdfs->SkipReason.empty())
      return;
    const test::TempDir& Dir = Pdfs->Dir;
    QImage Blue(50, 40, QImage::Format_RGB32);
    Blue.fill(QColor(10, 10, 200));
    QImage Red(40, 30, QImage::Format_RGB32);
    Red.fill(QColor(200, 10, 10));
    if (!Blue.save(QString::fromStdString(Dir.File("blue.jpg")), "JPEG") ||
        !Red.save(QString::fromStdString(Dir.File("red.png")), "PNG")) {
      Pdfs->SkipReason = "the test pictures cannot be written";
      return;
    }

    // LibreOffice's PDF of a web page with a page break.
    test::WriteFileBytes(Dir.File("lo.html"),
                         "<html><body><p>Alpha bravo charlie delta.</p>"
                         "<p><img src=\"blue.jpg\" width=\"50\" height=\"40\"></p>"
                         "<p style=\"page-break-before: always\">Echo foxtrot golf hotel.</p>"
                         "<p><img src=\"red.png\" width=\"40\" height=\"30\"></p></body></html>");
    // soffice keeps its profile in HOME, which must be writable.
    test::RunTool({"env", "HOME=" + Dir.Path(), "soffice", "--headless", "--convert-to",
                   "pdf:writer_web_pdf_Export", "--outdir", Dir.Path(), Dir.File("lo.html")},
                  {}, 180);
    Pdfs->LibreOffice = Dir.File("lo.pdf");

    // Our writer's PDF of an RTF document with a picture and a page break.
    std::string Hex;
    for (unsigned char Byte : test::ReadFileBytes(Dir.File("blue.jpg"))) {
      static const char Digits[] = "0123456789abcdef";
      Hex += Digits[Byte >> 4];
      Hex += Digits[Byte & 15];
    }
    test::WriteFileBytes(Dir.File("ours.rtf"),
                         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard India juliet kilo "
                         "lima.\\par{\\pict\\jpegblip\\picw50\\pich40 " +
                             Hex + "}\\par\\page Mike november oscar papa.\\par}");
    test::RunTool({MVX_DOC_PATH, "convert", Dir.File("ours.rtf"), Dir.File("ours.mvd")});
    test::RunTool({MVX_DOC_PATH, "convert", Dir.File("ours.mvd"), Dir.File("ours.pdf")});
    Pdfs->Ours = Dir.File("ours.pdf");

    Pdfs->Protected = Dir.File("protected.pdf");
    test::RunTool(
        {"qpdf", "--encrypt", "user", "owner", "256", "--", Pdfs->LibreOffice, Pdfs->Protected});
    Pdfs->NotPdf = Dir.File("letter.pdf");
    test::WriteFileBytes(Pdfs->NotPdf, "Dear reader,\nthis is a letter, not a PDF file.\n");
    for (const std::string& Made : {Pdfs->LibreOffice, Pdfs->Ours, Pdfs->Protected})
      if (!fs::exists(Made)) {
        Pdfs->SkipReason = Made + " was not made";
        return;
      }
    const std::string Whole = test::ReadFileBytes(Pdfs->LibreOffice);
    Pdfs->Truncated = Dir.File("truncated.pdf");
    test::WriteFileBytes(Pdfs->Truncated, Whole.substr(0, Whole.size() / 2));
  }

  static void TearDownTestSuite() {
    delete Pdfs;
    Pdfs = nullptr;
  }

  void SetUp() override {
    if (!Pdfs->SkipReason.empty())
      GTEST_SKIP() << Pdfs->SkipReason << "; check skipped";
    Root = FDir.File("Extract") + "/";
    Temp = FDir.File("tmp");
    Bin = FDir.File("bin");
    fs::create_directories(Root);
    fs::create_directories(Temp);
    FOldPath = qgetenv("PATH");
    FOldTemp = qgetenv("TMPDIR");
    // Every private folder of a run is made here; none may be left.
    qputenv("TMPDIR", QByteArray::fromStdString(Temp));
    SetMessageBoxAnswer([this](const QString& Text, const QString& Title) {
      Messages.push_back((Text + " | " + Title).toStdString());
      return int(QMessageBox::Ok);
    });
  }

  void TearDown() override {
    if (!Pdfs->SkipReason.empty())
      return;
    EXPECT_EQ(EntryNames(Temp), "") << "left in the temporary folder";
    SetMessageBoxAnswer(nullptr);
    TfrmExtract::SetOpenDialogAnswer(nullptr);
    qputenv("PATH", FOldPath);
    if (FOldTemp.isNull())
      qunsetenv("TMPDIR");
    else
      qputenv("TMPDIR", FOldTemp);
  }

  // PATH becomes a folder of the three programs: the real ones, except those Scripts replaces
  // with a shell script, or leaves out where the script is empty.
  void UsePrograms(const std::map<std::string, std::string>& Scripts) {
    fs::create_directories(Bin);
    for (const char* Tool : {"pdfimages", "pdftohtml", "qpdf"}) {
      const auto Found = Scripts.find(Tool);
      const std::string Path = Bin + "/" + Tool;
      if (Found == Scripts.end())
        fs::create_symlink(test::FindTool(Tool), Path);
      else if (!Found->second.empty())
        WriteProgram(Path, Found->second);
    }
    qputenv("PATH", QByteArray::fromStdString(Bin));
  }

  // The main window's road: the file name set and the window shown modally; it ends by itself.
  int RunFileRoad(TfrmExtract& Form, const std::string& Pdf) {
    Form.SetFileName(Pdf);
    QTimer Guard;  // a run that never ends fails the test instead of hanging it
    Guard.setSingleShot(true);
    QObject::connect(&Guard, &QTimer::timeout, &Form, [&Form] {
      ADD_FAILURE() << "the window did not close";
      Form.reject();
    });
    Guard.start(120000);
    return Form.ShowModal();
  }

  // The manual mode: the window shown, Pdf picked with "PDF File", the passwords typed and
  // "Execute" clicked; returns when the run has ended.
  static void RunManually(TfrmExtract& Form, const std::string& Pdf, const QString& User = {},
                          const QString& Owner = {}) {
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    TfrmExtract::SetOpenDialogAnswer([Pdf] { return QString::fromStdString(Pdf); });
    QTest::mouseClick(Form.LoadBtn, Qt::LeftButton);
    ASSERT_EQ(Form.PdfLabel->text().toStdString(), fs::path(Pdf).filename().string());
    ASSERT_EQ(Form.LabelInfo->text(), "<Ready>");
    ASSERT_TRUE(Form.ExecuteBtn->isEnabled());
    QTest::keyClicks(Form.UserPass, User);
    QTest::keyClicks(Form.OwnerPass, Owner);
    QSignalSpy Ended(&Form, &TfrmExtract::ExtractionEnded);
    QTest::mouseClick(Form.ExecuteBtn, Qt::LeftButton);
    ASSERT_TRUE(Ended.count() > 0 || Ended.wait(120000)) << "the run did not end";
  }

  // Checks the HTML file has the words pdftotext finds in Pdf and pictures beside it by relative
  // names; returns the number of pictures.
  static size_t ExpectTextOf(const std::string& Pdf, const std::string& Html) {
    EXPECT_TRUE(fs::exists(Html)) << Html;
    if (!fs::exists(Html))
      return 0;
    const std::string Page = test::ReadFileBytes(Html);
    const auto Text = test::RunTool({"pdftotext", Pdf, "-"});
    EXPECT_EQ(Text.ExitCode, 0) << Text.Errors;
    EXPECT_EQ(HtmlWords(Page), Words(Text.Output));
    const std::vector<std::string> Sources = PictureSources(Page);
    for (const std::string& Source : Sources) {
      EXPECT_FALSE(fs::path(Source).is_absolute()) << Source;
      EXPECT_TRUE(fs::exists(fs::path(Html).parent_path() / Source)) << Source;
    }
    return Sources.size();
  }

  std::string Root, Temp, Bin;
  std::vector<std::string> Messages;  // "text | title" of every box shown
  QByteArray FOldPath;

private:
  test::TempDir FDir;  // made before TMPDIR points into it
  QByteArray FOldTemp;
};

// --- The main window's road ---

TEST_F(PdfExtractTest, FileRoadLeavesTheWordsAndPicturesInThePdfsFolder) {
  struct TCase {
    const char* Name;
    std::string Pdf;
    const char* CopyAs;  // the PDF under this name, or as it is
    bool Modal;          // through ShowModal, or RunWithoutModalLoop
    size_t Pictures;
  };
  const TCase Cases[] = {
      {"LibreOffice", Pdfs->LibreOffice, nullptr, true, 2},
      {"our writer", Pdfs->Ours, nullptr, true, 1},
      {"without a modal loop", Pdfs->LibreOffice, nullptr, false, 2},
      // Names that would read as options: pdfimages takes "-q" for its quiet option.
      {"a name beginning with -", Pdfs->LibreOffice, "-q.pdf", true, 2},
      {"a name with blanks and a second dot", Pdfs->LibreOffice, "two words.v2.pdf", true, 2},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Messages.clear();
    std::string Pdf = Case.Pdf;
    if (Case.CopyAs) {
      Pdf = (fs::path(Root).parent_path().parent_path() / Case.CopyAs).string();
      fs::copy_file(Case.Pdf, Pdf, fs::copy_options::overwrite_existing);
    }
    const std::string Stem = fs::path(Pdf).stem().string();
    TfrmExtract Form(Root);
    if (Case.Modal) {
      EXPECT_EQ(RunFileRoad(Form, Pdf), QDialog::Accepted);
    } else {
      Form.SetFileName(Pdf);
      Form.RunWithoutModalLoop();
    }
    EXPECT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_FALSE(Form.isVisible());
    EXPECT_TRUE(Form.OpenedWithFile());
    EXPECT_EQ(Form.LabelInfo->text(), "<Finished>");
    EXPECT_EQ(Form.OutputFolder(), Root + Stem + "/");
    EXPECT_EQ(Form.ResultFile(), Root + Stem + "/" + Stem + ".html");
    EXPECT_EQ(ExpectTextOf(Pdf, Form.ResultFile()), Case.Pictures);
    // pdfimages ran too: the picture not stored as JPEG data is there as .ppm.
    EXPECT_GE(CountFiles(Form.OutputFolder(), "*.ppm"), 1);
    // The compact window: only the labels and the status bar.
    EXPECT_EQ(Form.height(), 176);
    EXPECT_EQ(Form.Label1->y(), 45);
    EXPECT_EQ(Form.Label4->y(), 93);
    for (QWidget* Hidden :
         {static_cast<QWidget*>(Form.LoadBtn), static_cast<QWidget*>(Form.ExecuteBtn),
          static_cast<QWidget*>(Form.UserPass), static_cast<QWidget*>(Form.OwnerPass)})
      EXPECT_TRUE(Hidden->isHidden()) << Hidden->objectName().toStdString();
    EXPECT_TRUE(Form.FileName().empty());
  }
}

TEST_F(PdfExtractTest, ARunEmptiesThePdfsFolderButNeverTheRoot) {
  test::WriteFileBytes(Root + "keep.txt", "the root's own file");
  {
    TfrmExtract Form(Root);
    RunFileRoad(Form, Pdfs->LibreOffice);
    ASSERT_EQ(Form.ResultFile(), Root + "lo/lo.html");
  }
  test::WriteFileBytes(Root + "lo/stale.txt", "from an earlier run");
  {
    TfrmExtract Form(Root);
    RunFileRoad(Form, Pdfs->LibreOffice);
    EXPECT_EQ(Form.ResultFile(), Root + "lo/lo.html");
  }
  EXPECT_FALSE(fs::exists(Root + "lo/stale.txt"));
  EXPECT_TRUE(fs::exists(Root + "lo/lo.html"));

  // A file where the PDF's folder would be: the results land in the root, which is not emptied.
  fs::remove_all(Root + "lo");
  test::WriteFileBytes(Root + "lo", "a file, not a folder");
  {
    TfrmExtract Form(Root);
    RunFileRoad(Form, Pdfs->LibreOffice);
    EXPECT_EQ(Form.OutputFolder(), Root);
    EXPECT_EQ(Form.ResultFile(), Root + "lo.html");
    ExpectTextOf(Pdfs->LibreOffice, Form.ResultFile());
  }
  EXPECT_TRUE(fs::exists(Root + "keep.txt"));

  // Names whose stem is "." or "..": as folder names they are the root or its parent, and
  // neither may be emptied.
  const fs::path Parent = fs::path(Root).parent_path().parent_path();
  test::WriteFileBytes((Parent / "beside.txt").string(), "beside the root");
  for (const char* Name : {"..pdf", "...pdf"}) {
    SCOPED_TRACE(Name);
    const std::string Pdf = (Parent / "pdfs" / Name).string();
    fs::create_directories(Parent / "pdfs");
    fs::copy_file(Pdfs->LibreOffice, Pdf, fs::copy_options::overwrite_existing);
    TfrmExtract Form(Root);
    RunFileRoad(Form, Pdf);
    EXPECT_EQ(Form.OutputFolder(), Root);
    ExpectTextOf(Pdf, Form.ResultFile());
  }
  EXPECT_TRUE(fs::exists(Root + "keep.txt"));
  EXPECT_TRUE(fs::exists(Parent / "beside.txt"));
  EXPECT_TRUE(Messages.empty());
}

TEST_F(PdfExtractTest, AMissingRootTakesTheApplicationDataFolder) {
  const std::string Config = Root + "config";
  fs::create_directories(Config);
  const QByteArray OldConfig = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(Config));
  TfrmExtract Form(Root + "missing/");
  EXPECT_EQ(Form.OutputRoot(), Config + "/");
  qputenv("XDG_CONFIG_HOME", OldConfig);
}

// --- Failures ---

TEST_F(PdfExtractTest, FailuresSayWhatWentWrongAndGiveNothing) {
  const char* const Problem = "Problem encountered with this PDF file.";
  struct TCase {
    const char* Name;
    std::string Pdf;
    std::map<std::string, std::string> Programs;  // stand-ins; "" leaves the program out
    int TimeLimit;
    const char* Message;
    const char* Detail;  // in the line under the message
  };
  const TCase Cases[] = {
      {"not a PDF", Pdfs->NotPdf, {}, 300, Problem, "Syntax Error"},
      {"truncated", Pdfs->Truncated, {}, 300, Problem, "Error"},
      // The open road passes no passwords.
      {"protected", Pdfs->Protected, {}, 300, Problem, "Incorrect password"},
      {"pdftohtml missing",
       Pdfs->LibreOffice,
       {{"pdftohtml", ""}},
       300,
       Problem,
       "pdftohtml: program not found"},
      {"pdftohtml fails",
       Pdfs->LibreOffice,
       {{"pdftohtml", "echo 'Syntax Warning: first'; echo 'Stand-in Error: it broke' >&2; exit 1"}},
       300,
       Problem,
       "Stand-in Error: it broke"},
      {"pdftohtml crashes",
       Pdfs->LibreOffice,
       {{"pdftohtml", "kill -SEGV $$"}},
       300,
       Problem,
       "pdftohtml crashed"},
      {"pdftohtml runs too long",
       Pdfs->LibreOffice,
       // pdfimages stands in too, so that only the sleeper can reach the one second.
       {{"pdfimages", "exit 0"}, {"pdftohtml", "exec /bin/sleep 60"}},
       1,
       Problem,
       "pdftohtml did not end within 1 seconds"},
      {"pdfimages runs too long",
       Pdfs->LibreOffice,
       {{"pdfimages", "exec /bin/sleep 60"}},
       1,
       Problem,
       "pdfimages did not end within 1 seconds"},
      {"no HTML after a clean run",
       Pdfs->LibreOffice,
       {{"pdftohtml", "echo 'Stand-in warning' >&2; exit 0"}},
       300,
       "No text extracted from this PDF file.",
       "Stand-in warning"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Messages.clear();
    fs::remove_all(Bin);
    qputenv("PATH", FOldPath);
    if (!Case.Programs.empty())
      UsePrograms(Case.Programs);
    TfrmExtract Form(Root);
    Form.TimeLimitSeconds = Case.TimeLimit;
    EXPECT_EQ(RunFileRoad(Form, Case.Pdf), QDialog::Rejected);
    EXPECT_FALSE(Form.isVisible());
    EXPECT_EQ(Form.LabelInfo->text(), "<Error>");
    EXPECT_EQ(Form.ResultFile(), "");
    ASSERT_EQ(Messages.size(), 1u);
    const QStringList Lines = QString::fromStdString(Messages[0]).split('\n');
    ASSERT_EQ(Lines.size(), 3) << Messages[0];
    EXPECT_EQ(Lines[0].toStdString(), Case.Message);
    EXPECT_TRUE(Lines[1].contains(QLatin1String(Case.Detail))) << Lines[1].toStdString();
    EXPECT_EQ(Lines[2].toStdString(), Case.Pdf + " | Error");
    EXPECT_EQ(EntryNames(Temp), "");
  }
}

// --- The manual mode ---

TEST_F(PdfExtractTest, ManualRunCountsThePpmPictures) {
  TfrmExtract Form(Root);
  RunManually(Form, Pdfs->LibreOffice);
  EXPECT_TRUE(Messages.empty());
  EXPECT_FALSE(Form.OpenedWithFile());
  EXPECT_TRUE(Form.isVisible());
  EXPECT_EQ(Form.LabelInfo->text(), "<Finished>");
  EXPECT_EQ(Form.PdfLabel->text(), "<none selected>");
  EXPECT_FALSE(Form.ExecuteBtn->isEnabled());
  EXPECT_TRUE(Form.LoadBtn->isEnabled());
  ExpectTextOf(Pdfs->LibreOffice, Form.ResultFile());
  // The PNG picture is not JPEG data: one .ppm; the JPEG one comes out as .jpg.
  EXPECT_EQ(Form.ImageCount(), 1);
  EXPECT_EQ(CountFiles(Root + "lo", "*.ppm"), 1);
  EXPECT_EQ(Form.StatusBar1->currentMessage(), "PPM Images: 1");

  // No .ppm picture: the status bar says nothing.
  fs::remove_all(Root + "lo");
  fs::create_directories(Root + "lo");
  Form.CountPpmImages();
  EXPECT_EQ(Form.ImageCount(), 0);
  EXPECT_EQ(Form.StatusBar1->currentMessage(), "");
}

TEST_F(PdfExtractTest, AProtectedPdfOpensWithItsPasswordOnly) {
  struct TCase {
    const char* Name;
    QString User, Owner;
    const char* Failure;  // in the message, or nullptr for a run that gives the text
  };
  const TCase Cases[] = {
      {"user password", "user", "", nullptr},
      {"owner password", "", "owner", nullptr},
      // The user password goes first when both are typed.
      {"both", "user", "wrong", nullptr},
      {"a wrong password", "wrong", "", "invalid password"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Messages.clear();
    fs::remove_all(Root + "protected");
    TfrmExtract Form(Root);
    RunManually(Form, Pdfs->Protected, Case.User, Case.Owner);
    if (Case.Failure) {
      EXPECT_EQ(Form.ResultFile(), "");
      EXPECT_EQ(Form.LabelInfo->text(), "<Error>");
      ASSERT_EQ(Messages.size(), 1u);
      EXPECT_NE(Messages[0].find(Case.Failure), std::string::npos) << Messages[0];
      continue;
    }
    EXPECT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(Form.ResultFile(), Root + "protected/protected.html");
    ExpectTextOf(Pdfs->LibreOffice, Form.ResultFile());
    // Neither the password file nor the decrypted copy reaches the output folder.
    EXPECT_EQ(CountFiles(Root + "protected", "*.pdf"), 0);
    EXPECT_EQ(CountFiles(Root + "protected", "password*"), 0);
    EXPECT_TRUE(Form.UserPass->text().isEmpty());
    EXPECT_TRUE(Form.OwnerPass->text().isEmpty());
  }
}

TEST_F(PdfExtractTest, PasswordsStayOffCommandLines) {
  const std::string Log = Root + "calls.log";
  std::map<std::string, std::string> Programs;
  for (const char* Tool : {"pdfimages", "pdftohtml", "qpdf"})
    Programs[Tool] = std::string("echo \"$0 $*\" >> '") + Log +
                     "'\n"
                     "for A; do case $A in --password-file=*) /usr/bin/stat -c 'mode %a' "
                     "\"${A#--password-file=}\" >> '" +
                     Log + "';; esac; done\nexec '" + test::FindTool(Tool) + "' \"$@\"";
  UsePrograms(Programs);
  TfrmExtract Form(Root);
  RunManually(Form, Pdfs->Protected, "user");
  EXPECT_TRUE(Messages.empty());
  const std::string Calls = test::ReadFileBytes(Log);
  EXPECT_NE(Calls.find("qpdf --password-file="), std::string::npos) << Calls;
  EXPECT_NE(Calls.find("mode 600"), std::string::npos) << Calls;
  EXPECT_NE(Calls.find("pdfimages -f 1 -j "), std::string::npos) << Calls;
  EXPECT_NE(Calls.find("pdftohtml -f 1 -p -noframes -zoom 1 "), std::string::npos) << Calls;
  const std::vector<std::string> Arguments = Words(Calls);
  EXPECT_EQ(std::count(Arguments.begin(), Arguments.end(), "user"), 0) << Calls;
  EXPECT_EQ(Calls.find("pw "), std::string::npos) << Calls;
  qputenv("PATH", FOldPath);  // pdftotext
  ExpectTextOf(Pdfs->LibreOffice, Form.ResultFile());
}

TEST_F(PdfExtractTest, ExitDuringARunEndsTheProgram) {
  const std::string Pids = Root + "pid";
  UsePrograms({{"pdftohtml", "echo $$ > '" + Pids + "'\nexec /bin/sleep 60"}});
  TfrmExtract Form(Root);
  Form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
  TfrmExtract::SetOpenDialogAnswer([] { return QString::fromStdString(Pdfs->LibreOffice); });
  QTest::mouseClick(Form.LoadBtn, Qt::LeftButton);
  QTest::mouseClick(Form.ExecuteBtn, Qt::LeftButton);
  // The window answers while the program runs: the start reaches its label.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return fs::exists(Pids) && Form.LabelInfo->text() == "<Working>"; }, 60000))
      << Form.LabelInfo->text().toStdString();
  EXPECT_TRUE(Form.Running());
  QTest::mouseClick(Form.BitBtn3, Qt::LeftButton);
  EXPECT_FALSE(Form.isVisible());
  EXPECT_FALSE(Form.Running());
  EXPECT_EQ(Form.ResultFile(), "");
  EXPECT_TRUE(Messages.empty());
  const int Pid = std::stoi(test::ReadFileBytes(Pids));
  EXPECT_NE(::kill(Pid, 0), 0) << "the program still runs";
}

}  // namespace
}  // namespace mvx::app
