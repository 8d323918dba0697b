// Opening by file type in the real main window: one file per road, reached through the Open
// window, the command line, the browser panel and a drop; bad files of each road reported with
// the file and the reason while the document, its name, its save target and its modified state
// stay; the Open command's edge cases, the HTML importer's pictures and the browser panel's
// other files.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileSystemModel>
#include <QListView>
#include <QMimeData>
#include <QStatusBar>
#include <QUrl>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>

#include "WindowFixture.h"
#include "app/PanelWidgets.h"
#include "app/ui/BrowserPanel.h"
#include "app/ui/ImageManager.h"
#include "app/ui/PdfExtract.h"
#include "engine/layout/PrintComponent.h"
#include "engine/model/ItemInfo.h"
#include "formats/palm/DocFile.h"
#include "formats/rtf/RTFImport.h"
#include "formats/xml/component/MarrowViewXML.h"
#include "platform/CodePage.h"
#include "platform/IniFile.h"
#include "platform/StringList.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/PNGObject.h"

namespace mvx::test {
namespace {

namespace fs = std::filesystem;

// The name, save target, caption and modified state of the window's document.
struct TIdentity {
  explicit TIdentity(TWindow& W)
      : Text(W.Text()), Title(W->windowTitle().toStdString()), Saved(W->FSavedFileName),
        Current(W->FCurrentFileName), Modified(W.Editor().Modified()) {}
  TIdentity(std::string Text, std::string Title, std::string Saved, std::string Current,
            bool Modified)
      : Text(std::move(Text)), Title(std::move(Title)), Saved(std::move(Saved)),
        Current(std::move(Current)), Modified(Modified) {}
  bool operator==(const TIdentity&) const = default;
  std::string Text, Title, Saved, Current;
  bool Modified;
};

void PrintTo(const TIdentity& I, std::ostream* Out) {
  *Out << "{text '" << I.Text << "', title '" << I.Title << "', saved '" << I.Saved
       << "', current '" << I.Current << "', modified " << I.Modified << "}";
}

// A PDF of one page with Text in Helvetica, its cross-reference table at the right offsets.
std::string MinimalPDF(const std::string& Text) {
  const std::string Content = "BT /F1 24 Tf 72 720 Td (" + Text + ") Tj ET";
  const std::vector<std::string> Objects = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> "
      ">> /Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Length " + std::to_string(Content.size()) + " >>\nstream\n" + Content + "\nendstream"};
  std::string Pdf = "%PDF-1.4\n";
  std::vector<size_t> Offsets;
  for (size_t I = 0; I < Objects.size(); ++I) {
    Offsets.push_back(Pdf.size());
    Pdf += std::to_string(I + 1) + " 0 obj\n" + Objects[I] + "\nendobj\n";
  }
  const size_t XRef = Pdf.size();
  Pdf += "xref\n0 " + std::to_string(Objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t Offset : Offsets) {
    char Line[32];
    std::snprintf(Line, sizeof Line, "%010zu 00000 n \n", Offset);
    Pdf += Line;
  }
  Pdf += "trailer\n<< /Size " + std::to_string(Objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(XRef) + "\n%%EOF\n";
  return Pdf;
}

// The files of every road, written once into a folder of the test's own by a window of its
// own (so that the window under test starts from the first-run state).
class TRoadFiles {
public:
  TRoadFiles() {
    TWindow Maker;
    auto Write = [&](const char* Text, const std::function<bool()>& Save) {
      Maker.Editor().Clear();
      Maker.Editor().Format();
      Maker.Type(Text);
      ASSERT_TRUE(Save()) << Text;
    };
    Write("native words", [&] { return Maker.Editor().SaveMVF(File("doc.mvd"), false); });
    Write("compressed words", [&] {
      bool Cancelled = false;
      return Maker->MVAControlPanel1CustomFileOperation(mvx::app::mvafoSave, File("doc.mvc"),
                                                        Cancelled);
    });
    Write("rtf words", [&] { return Maker.Editor().SaveRTF(File("doc.rtf"), false); });
    Write("xml words", [&] {
      Maker->MarrowViewXML1->SaveToFile(File("ours.xml"));
      return true;
    });
    const std::string Ours = ReadFileBytes(File("ours.xml"));
    const size_t Line = Ours.find('\n');
    EXPECT_EQ(Ours.compare(Line + 1, 8, "<mvdxml>"), 0) << Ours.substr(0, 80);
    std::string Spaced = Ours;
    Spaced.insert(Line + 1, " ");
    WriteFileBytes(File("spaced.xml"), Spaced);
    WriteFileBytes(File("generic.xml"),
                   "<?xml version=\"1.0\"?>\n<doc xmlns:w=\"urn:w\">\n  <w:p>generic <b>xml</b>\n"
                   "   words</w:p>\n</doc>\n");
    const std::string Page = "<html><head><title>t</title></head><body><p>html words</p>"
                             "</body></html>";
    for (const char* Name : {"page.Htm", "page.shtml", "page.mhtml"})
      WriteFileBytes(File(Name), Page);
    WriteFileBytes(File("notes.pdf.txt"), "text words\r\n");
    WriteFileBytes(File("code.h"), "header words\n");
    WriteFileBytes(File("wide.txt"),
                   std::string("\xFF\xFE", 2) + std::string("w\0i\0d\0e\0 \0w\0o\0r\0d\0s\0", 20));
    WriteFileBytes(File("doc.PDFX"), MinimalPDF("pdf words"));
    for (const char* Name : {"doc.pdb", "doc.prc"}) {
      auto Book = TDocFile::CreateNew(File(Name), true, "doc");
      Book->SaveText(AnsiString("palm words"));
    }
    auto Book = TDocFile::CreateNew(File("page.pdb"), true, "page");
    Book->SaveText(AnsiString("<html><body><p>palm page</p></body></html>"));
    for (const char* Name : {"doc.wpd", "doc.odt", "doc.xls"})
      WriteFileBytes(File(Name), "not read");
  }
  std::string File(const std::string& Name) const { return Dir.File(Name); }
  TempDir Dir;
};

// Made on first use; call it before the test makes its own window (the maker's window answers
// the message boxes while it lives, and stops answering when it goes).
const TRoadFiles& Files() {
  static const TRoadFiles Made;
  return Made;
}

// One road: the file, and what the document is after it opened.
struct TRoad {
  const char* Name;
  const char* Text;  // the items' texts joined
  // The file becomes the save target and the caption (else the caption stays, no target).
  bool Named;
  // The name the document goes by when it is not the file's.
  const char* Current;
  const char* Tool = nullptr;  // an outside program the road needs
  // The browser panel's list of document types has the extension (else the file goes to the
  // desktop's program for it).
  bool Browsed = true;
};

const TRoad Roads[] = {
    {"doc.mvd", "native words", true, nullptr},
    {"doc.mvc", "compressed words", true, nullptr},
    {"doc.rtf", "rtf words", true, nullptr},
    {"ours.xml", "xml words", true, nullptr},
    {"doc.pdb", "palm words", true, nullptr},
    {"doc.prc", "palm words", true, nullptr},
    {"page.pdb", "palm page", true, nullptr},
    {"notes.pdf.txt", "text words", true, nullptr},
    {"wide.txt", "wide words", true, nullptr},
    // A converted document is new and unnamed (named by the default format, compressed).
    {"generic.xml", "generic xml words", false, "Untitled.mvc"},
    {"spaced.xml", "xml words", false, "Untitled.mvc"},
    // Pages keep the caption and get no save target.
    {"page.Htm", "html words", false, "Untitled.mvd"},
    {"page.shtml", "html words", false, "Untitled.mvd", nullptr, false},
    {"page.mhtml", "html words", false, "Untitled.mvd", nullptr, false},
    {"doc.PDFX", "pdf words", false, "Untitled.mvd", "pdftohtml", false},
};

TIdentity Expected(const TRoad& Road, const std::string& TitleBefore) {
  const std::string File = Files().File(Road.Name);
  if (Road.Named)
    return TIdentity(Road.Text, std::string("MVX - ") + Road.Name, File, Road.Name, false);
  const bool Converted = std::string(Road.Current) == "Untitled.mvc";
  return TIdentity(Road.Text, Converted ? "MVX - Untitled.mvc" : TitleBefore, "", Road.Current,
                   false);
}

// The items' texts joined with blanks squeezed out of the comparison: the generic XML road
// keeps the blanks of its character data.
std::string Squeezed(std::string Text) {
  std::string Out;
  for (char C : Text)
    if (C != '\r' && C != '\n')
      Out += C;
  return Out;
}

// The entry points that open a file as the document.
enum TEntry { eOpenWindow, eCommandLine, eBrowser };

// The extractor runs without its modal loop; what would go to the desktop is recorded.
void SetUpWindow(TWindow& W, std::vector<QStringList>& Started) {
  W->RunExtractWindow = [](mvx::app::TfrmExtract& Extract) { Extract.RunWithoutModalLoop(); };
  W->StartDetached = [&Started](const QString& Program, const QStringList& Arguments) {
    Started.push_back(QStringList{Program} + Arguments);
    return true;
  };
}

bool OpenBy(TEntry Entry, TWindow& W, const std::string& File) {
  switch (Entry) {
  case eOpenWindow:
    W.AnswerFileName = File;
    W->FShowOpenWindow = true;
    return W->Open1Click();
  case eBrowser: {
    mvx::app::TBrowserPanel& Panel = *W->BrowserPanel;
    Panel.OpenFolder(QString::fromStdString(fs::path(File).parent_path().string()));
    auto* Model = qobject_cast<QFileSystemModel*>(Panel.JamShellList1->model());
    EXPECT_NE(Model, nullptr);
    if (Model == nullptr)
      return false;
    const QModelIndex Index = Model->index(QString::fromStdString(File));
    // The folder's entries come in the background.
    for (int Wait = 0; Wait < 100 && !Panel.JamShellList1->visualRect(Index).isValid(); ++Wait)
      QTest::qWait(20);
    Panel.JamShellList1->scrollTo(Index);
    const QRect Place = Panel.JamShellList1->visualRect(Index);
    if (!Place.isValid() || !Panel.JamShellList1->isVisible()) {
      // A panel rolled up: the list's own activation, as a double click gives it.
      emit Panel.FileActivated(QString::fromStdString(File));
      return !W->FDocumentPath.empty() && W->FDocumentPath == File;
    }
    QTest::mouseClick(Panel.JamShellList1->viewport(), Qt::LeftButton, {}, Place.center());
    QTest::mouseDClick(Panel.JamShellList1->viewport(), Qt::LeftButton, {}, Place.center());
    QApplication::processEvents();
    return W->FDocumentPath == File;
  }
  case eCommandLine:
    break;
  }
  return false;
}

TEST(OpenRoads, EachFileTypeOpensByItsRoadFromEachEntryPoint) {
  const TRoadFiles& Made = Files();
  for (TEntry Entry : {eOpenWindow, eCommandLine, eBrowser}) {
    for (const TRoad& Road : Roads) {
      SCOPED_TRACE(std::string(Road.Name) + " by entry " + std::to_string(Entry));
      if (Road.Tool != nullptr && FindTool(Road.Tool).empty()) {
        ADD_FAILURE() << Road.Tool << " is not installed; " << Road.Name << " not checked";
        continue;
      }
      const std::string File = Made.File(Road.Name);
      const std::string Before = ReadFileBytes(File);
      std::unique_ptr<TWindow> W;
      std::vector<QStringList> Started;
      std::string TitleBefore;
      if (Entry == eCommandLine) {
        W = std::make_unique<TWindow>(std::vector<std::string>{File}, false);
        SetUpWindow(*W, Started);
        W->ShowWindow();
        TitleBefore = "MVX - Untitled.mvc";
      } else {
        W = std::make_unique<TWindow>();
        SetUpWindow(*W, Started);
        TitleBefore = (*W)->windowTitle().toStdString();
        if (Entry == eBrowser && !(*W)->bsSkinExPanel6->isVisible()) {
          (*W)->Image1Click();
          (*W)->bsSkinExPanel6->SetRolledUp(false);
        }
        EXPECT_EQ(OpenBy(Entry, *W, File), Entry != eBrowser || Road.Browsed);
      }
      TIdentity Now(*W);
      Now.Text = Squeezed(Now.Text);
      if (Entry == eBrowser && !Road.Browsed) {
        EXPECT_EQ(Now, TIdentity("", TitleBefore, "", "Untitled.mvc", false));
        ASSERT_EQ(Started.size(), 1u);
        EXPECT_EQ(Started[0], (QStringList{"xdg-open", QString::fromStdString(File)}));
        continue;
      }
      EXPECT_TRUE(Started.empty());
      EXPECT_EQ(Now, Expected(Road, TitleBefore));
      EXPECT_EQ((*W)->FDocumentPath, File);
      EXPECT_TRUE(W->Boxes.empty()) << W->Boxes.front().Text;
      EXPECT_EQ(ReadFileBytes(File), Before);
    }
  }
}

// A package or a spreadsheet that does not read says so and keeps the document.
TEST(OpenRoads, FilesThatDoNotReadSaySoAndKeepTheDocument) {
  const TRoadFiles& Made = Files();
  // A spreadsheet opens in the spreadsheet window, which says why this one cannot be read.
  const std::map<std::string, std::string> Said = {
      {"doc.odt", "Unable to load document. May be locked by another application!"},
      {"doc.xls", "Invalid data in file " + Made.File("doc.xls") + "\nit is not a compound file"}};
  for (const auto& [Name, Text] : Said) {
    SCOPED_TRACE(Name);
    TWindow W;
    W.Type("kept");
    W.BoxAnswer = QMessageBox::No;
    W->FFileToOpen = Made.File(Name);
    W->FShowOpenWindow = false;
    EXPECT_FALSE(W->Open1Click());
    ASSERT_EQ(W.Boxes.size(), 2u);  // the save prompt, then the message
    EXPECT_EQ(W.Boxes[1].Text, Text);
    EXPECT_EQ(W.Boxes[1].Title, "Error");
    EXPECT_EQ(W.Text(), "kept");
    EXPECT_TRUE(W.Editor().Modified());
  }
}

// A drop inserts at the caret and leaves the document's name; the road goes by the extension
// alone, so a text file in a folder named html is inserted as text.
TEST(OpenRoads, ADroppedFileIsInsertedByItsExtension) {
  TempDir Dir;
  fs::create_directories(Dir.File("html"));
  WriteFileBytes(Dir.File("html/notes.txt"), "dropped text");
  WriteFileBytes(Dir.File("page.HTML"), "<html><body><p>dropped page</p></body></html>");
  struct TCase {
    std::string File;
    bool Default;  // left to the editor's own drop
    const char* Inserted;
  };
  const TCase Cases[] = {
      {Files().File("doc.mvc"), false, "compressed words"},
      {Dir.File("page.HTML"), false, "dropped page"},
      {Dir.File("html/notes.txt"), true, "dropped text"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.File);
    {
      TWindow W;
      W.Type("kept ");
      TMVDropFileAction Action = mvdfInsert;
      bool DoDefault = true;
      W->MarrowViewEdit1DropFiles({Case.File}, Action, DoDefault);
      EXPECT_EQ(DoDefault, Case.Default);
      if (!Case.Default)
        EXPECT_EQ(W.Text(), std::string("kept ") + Case.Inserted);
    }
    // The same as a desktop drop of a file URL, and undone in one step.
    TWindow W;
    W.Type("kept ");
    const TIdentity Before(W);
    QMimeData Data;
    Data.setUrls({QUrl::fromLocalFile(QString::fromStdString(Case.File))});
    QWidget& Port = W.Viewport();
    const QPoint At(Port.width() - 5, 5);
    QDragEnterEvent Enter(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Port, &Enter);
    QDragMoveEvent Move(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Port, &Move);
    QDropEvent Dropped(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Port, &Dropped);
    QApplication::processEvents();
    EXPECT_NE(W.Text().find(Case.Inserted), std::string::npos) << W.Text();
    EXPECT_EQ(W->FSavedFileName, Before.Saved);
    EXPECT_EQ(W->windowTitle().toStdString(), Before.Title);
    EXPECT_TRUE(W.Boxes.empty());
    W.Editor().Undo();
    EXPECT_EQ(W.Text(), "kept ");
  }
}

// When the editor reads RTF as Unicode only, a dropped page comes in as Unicode text too.
TEST(OpenRoads, ADroppedPageIsUnicodeWhenTheEditorWantsOnlyUnicode) {
  TempDir Dir;
  // A page without a charset: single-byte text in the style sheet's code page.
  WriteFileBytes(Dir.File("page.htm"), "<html><body><p>caf\xE9 <b>cr\xE8me</b></p></body></html>");
  for (bool OnlyUnicode : {false, true}) {
    SCOPED_TRACE(OnlyUnicode);
    TWindow W;
    auto* Settings = dynamic_cast<TMVRTFImportSettings*>(W.Editor().RTFReadProperties());
    ASSERT_NE(Settings, nullptr);
    Settings->SetUnicodeMode(OnlyUnicode ? mvruOnlyUnicode : mvruMixed);
    TMVDropFileAction Action = mvdfInsert;
    bool DoDefault = true;
    W->MarrowViewEdit1DropFiles({Dir.File("page.htm")}, Action, DoDefault);
    EXPECT_FALSE(DoDefault);
    TCustomMVData& Data = W.Editor().EditData();
    std::u16string Text;
    bool AllUnicode = true;
    for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
      const int32_t StyleNo = Data.GetItemStyleNo(I);
      if (StyleNo < 0)
        continue;
      const TFontInfo& Font = *W->MVStyle1.TextStyles().Items(StyleNo);
      const std::string Raw = Data.GetItemTextRaw(I);
      if (Raw.empty())
        continue;
      AllUnicode = AllUnicode && Font.Unicode();
      Text +=
          Font.Unicode() ? ItemBytesToWide(Raw) : mvx::AnsiToWide(W->MVStyle1.DefCodePage(), Raw);
    }
    EXPECT_EQ(Text, u"caf\u00E9 cr\u00E8me");
    EXPECT_EQ(AllUnicode, OnlyUnicode);
  }
}

// A file of each road that cannot be read: one box with the file and the reason; the document,
// its name, its save target and its modified state stay, and the next Save writes the
// document's own file, never the bad one.
TEST(OpenRoads, ABadFileOfEachRoadIsReportedAndLeavesTheDocument) {
  TempDir Dir;
  const std::string Good = ReadFileBytes(Files().File("doc.mvd"));
  const std::string Rtf = ReadFileBytes(Files().File("doc.rtf"));
  const std::string Ours = ReadFileBytes(Files().File("ours.xml"));
  struct TCase {
    const char* Name;
    std::string Bytes;  // none: a folder in the file's place (unreadable also as root)
    bool Folder = false;
  };
  const TCase Cases[] = {
      {"cut.mvd", Good.substr(0, Good.size() / 2)},
      {"cut.rtf", Rtf.substr(0, Rtf.size() / 3)},
      {"cut.mvc", ReadFileBytes(Files().File("doc.mvc")).substr(0, 40)},
      {"ours.xml", Ours.substr(0, Ours.size() / 2)},
      {"broken.xml", "<?xml version=\"1.0\"?>\n<a><b>text</a>\n"},
      {"bad.pdb", "this is no palm database at all, only some text"},
      {"bad.prc", std::string(78, '\0')},
      {"folder.txt", "", true},
      {"folder.mvd", "", true},
      {"folder.rtf", "", true},
      {"folder.xml", "", true},
      {"folder.htm", "", true},
      {"folder.pdb", "", true},
      {"bad.pdf", "this is no PDF"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string Bad = Dir.File(Case.Name);
    if (Case.Folder)
      fs::create_directories(Bad);
    else
      WriteFileBytes(Bad, Case.Bytes);
    const std::string Own = Dir.File("own.mvd");
    WriteFileBytes(Own, Good);
    TWindow W;
    W->RunExtractWindow = [](mvx::app::TfrmExtract& Extract) { Extract.RunWithoutModalLoop(); };
    W->FFileToOpen = Own;
    W->FShowOpenWindow = false;
    ASSERT_TRUE(W->Open1Click());
    W.Type("more ");
    const TIdentity Before(W);
    W.Boxes.clear();
    W.BoxAnswer = QMessageBox::No;
    W->FFileToOpen = Bad;
    W->FShowOpenWindow = false;
    EXPECT_FALSE(W->Open1Click());
    EXPECT_EQ(TIdentity(W), Before);
    // The save prompt and one report (the compressed road and the extractor give their own).
    ASSERT_EQ(W.Boxes.size(), 2u);
    const TShownBox& Box = W.Boxes[1];
    EXPECT_EQ(Box.Title, "Error");
    const std::string Name = Case.Name;
    if (Name != "cut.mvc" && Name != "bad.pdf") {
      EXPECT_EQ(Box.Text.rfind("Error loading file.", 0), 0u) << Box.Text;
      EXPECT_NE(Box.Text.find(Bad + ":\n"), std::string::npos) << Box.Text;
      EXPECT_GT(Box.Text.size(), Box.Text.find(Bad + ":\n") + Bad.size() + 2) << "no reason";
    }
    ASSERT_TRUE(W->Save1Click());
    EXPECT_FALSE(W.Editor().Modified());
    if (!Case.Folder)
      EXPECT_EQ(ReadFileBytes(Bad), Case.Bytes);
    EXPECT_NE(ReadFileBytes(Own), Good);
  }
}

// A plain e-book gets its own page (print margins 13, 25, 13, 13 mm, stored in its
// properties; editor margins of 5 pixels) and its addresses become links.
TEST(OpenRoads, AnEBookGetsItsPageAndItsLinks) {
  TempDir Dir;
  TDocFile::CreateNew(Dir.File("book.pdb"), true, "book")
      ->SaveText(AnsiString("read www.example.com or mail me@example.org today"));
  TWindow W;
  W->FFileToOpen = Dir.File("book.pdb");
  W->FShowOpenWindow = false;
  ASSERT_TRUE(W->Open1Click());
  std::vector<std::string> Links;
  TCustomMVData& Data = W.Editor().EditData();
  for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
    const int32_t StyleNo = Data.GetItemStyleNo(I);
    if (StyleNo >= 0 && W->MVStyle1.TextStyles().Items(StyleNo)->Jump())
      Links.push_back(Data.GetItemTextRaw(I) + " " + std::get<std::string>(Data.GetItemTag(I)));
  }
  EXPECT_EQ(Links, (std::vector<std::string>{"www.example.com www.example.com",
                                             "me@example.org mailto:me@example.org"}));
  EXPECT_EQ(W->Print().TopMarginMM, 13);
  EXPECT_EQ(W->Print().BottomMarginMM, 25);
  EXPECT_EQ(W->Print().LeftMarginMM, 13);
  EXPECT_EQ(W->Print().RightMarginMM, 13);
  EXPECT_EQ(W.Editor().DocProperties().Values("TopMarginMM"), "13");
  EXPECT_EQ(W.Editor().TopMargin(), 5);
  EXPECT_EQ(W.Editor().BottomMargin(), 5);
  EXPECT_FALSE(W.Editor().Modified());
}

// The page geometry a converted document carries: margins in whole millimetres through the
// screen's pixels, and the text width when the page width and both side margins are there.
TEST(OpenRoads, ImportedPageGeometryGivesMarginsAndTextWidth) {
  struct TCase {
    std::vector<std::string> Lines;
    int Left, Top, Right, Bottom;  // millimetres afterwards
    int TextWidth;                 // pixels; -1: left as it was
  };
  const TCase Cases[] = {
      {{"PageWidthMM=210", "LeftMarginMM=20", "RightMarginMM=20", "TopMarginMM=10",
        "BottomMarginMM=30"},
       20,
       10,
       20,
       30,
       806 - 77 - 77},
      {{"PageWidthMM=0", "LeftMarginMM=20", "RightMarginMM=20"}, 20, 19, 20, 25, -1},
      {{"PageWidthMM=210", "LeftMarginMM=20"}, 20, 19, 19, 25, -1},
      {{"PageWidthMM=210", "LeftMarginMM=2.5", "RightMarginMM=", "TopMarginMM=x"},
       19,
       19,
       19,
       25,
       -1},
      {{"pagewidthmm=100", "leftmarginmm=5", "rightmarginmm=5"}, 5, 19, 5, 25, 384 - 19 - 19},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Lines.front());
    TWindow W;
    ASSERT_EQ(W->EditorHost().Viewport().logicalDpiX(), 96);
    W->LoadDocProps();
    const int WidthBefore = int(W.Editor().MaxTextWidth());
    for (const std::string& Line : Case.Lines)
      W.Editor().DocProperties().Add(Line);
    W->ApplyImportedPageGeometry();
    const TMVPrint& Print = W->Print();
    EXPECT_EQ(Print.LeftMarginMM, Case.Left);
    EXPECT_EQ(Print.TopMarginMM, Case.Top);
    EXPECT_EQ(Print.RightMarginMM, Case.Right);
    EXPECT_EQ(Print.BottomMarginMM, Case.Bottom);
    EXPECT_EQ(int(W.Editor().MaxTextWidth()), Case.TextWidth < 0 ? WidthBefore : Case.TextWidth);
    if (Case.TextWidth >= 0)
      EXPECT_EQ(int(W.Editor().MinTextWidth()), Case.TextWidth);
  }
}

// Cancel in the save prompt: nothing happens. Cancel in the Open window: the document stays,
// shown as not modified, and the work folder has been emptied.
TEST(OpenRoads, CancelInThePromptOrInTheOpenWindow) {
  TWindow W;
  W.Type("kept");
  const std::string Work = W->FWorkFolder;
  WriteFileBytes((fs::path(Work) / "scrap.txt").string(), "x");
  W.BoxAnswer = QMessageBox::Cancel;
  W->FShowOpenWindow = true;
  EXPECT_FALSE(W->Open1Click());
  EXPECT_EQ(W.Asked, 0);
  EXPECT_TRUE(W.Editor().Modified());
  EXPECT_TRUE(fs::exists(fs::path(Work) / "scrap.txt"));

  W.BoxAnswer = QMessageBox::No;
  W.AnswerFileName.clear();
  EXPECT_FALSE(W->Open1Click());
  EXPECT_EQ(W.Asked, 1);
  EXPECT_EQ(W.Text(), "kept");
  EXPECT_FALSE(W.Editor().Modified());
  EXPECT_FALSE(fs::exists(fs::path(Work) / "scrap.txt"));
  EXPECT_TRUE(W->FShowOpenWindow);
}

// Links into the page itself become local anchors when the page's name is written as it is,
// in whatever case each link writes it; a page whose links use only another case keeps them.
TEST(OpenRoads, LinksIntoThePageItselfBecomeLocalAnchors) {
  TempDir Dir;
  struct TCase {
    const char* Links;
    std::vector<std::string> Targets;
  };
  const TCase Cases[] = {
      {"<a href=\"a.htm#one\">1</a> <a href=\"A.HTM#two\">2</a>", {"#one", "#two"}},
      {"<a href=\"A.HTM#two\">2</a>", {Dir.Path() + "/A.HTM#two"}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Links);
    WriteFileBytes(Dir.File("a.htm"),
                   std::string("<html><body><p>") + Case.Links + "</p></body></html>");
    TWindow W;
    W->FFileToOpen = Dir.File("a.htm");
    W->FShowOpenWindow = false;
    ASSERT_TRUE(W->Open1Click());
    std::vector<std::string> Targets;
    TCustomMVData& Data = W.Editor().EditData();
    for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
      const int32_t StyleNo = Data.GetItemStyleNo(I);
      const TMVTag Tag = Data.GetItemTag(I);
      if (StyleNo >= 0 && W->MVStyle1.TextStyles().Items(StyleNo)->Jump() &&
          std::holds_alternative<std::string>(Tag))
        Targets.push_back(std::get<std::string>(Tag));
    }
    EXPECT_EQ(Targets, Case.Targets);
  }
}

// The importer's pictures: files of the page's folder by their type, data: URLs, and a white
// placeholder with a red "?!" of the requested size (at least 1 x 1) for anything else.
TEST(OpenRoads, PicturesOfAPageComeFromItsFolderOrAreAPlaceholder) {
  TempDir Dir;
  fs::create_directories(Dir.File("site/img"));
  {
    TPNGObject Png;
    TBitmap Dot(3, 2);
    Png.Assign(&Dot);
    Png.SaveToFile(Dir.File("site/img/my pic.png"));
    Png.SaveToFile(Dir.File("outside.png"));
  }
  const std::string DataUrl =
      "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQ"
      "DwAEhQGAhKmMIQAAAABJRU5ErkJggg==";
  struct TCase {
    std::string Src;
    int Width, Height;
    const char* Class;
    int ShownWidth, ShownHeight;
  };
  const TCase Cases[] = {
      {"img/my%20pic.png", 0, 0, "TPNGObject", 3, 2},
      {DataUrl, 0, 0, "TPNGObject", 1, 1},
      {"img/missing.png", 30, 20, "TBitmap", 30, 20},
      {"../outside.png", 12, 16, "TBitmap", 12, 16},
      {Dir.File("outside.png"), 12, 16, "TBitmap", 12, 16},
      {"http://example.com/x.png", 8, 9, "TBitmap", 8, 9},
      {"img/missing.gif", 1, 0, "TBitmap", 1, 1},
      {"img/missing.gif", -4, 5, "TBitmap", 1, 5},
  };
  TWindow W;
  W->FOpenFileName = Dir.File("site/page.html");
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Src.substr(0, 40) + " " + std::to_string(Case.Width));
    std::unique_ptr<TGraphic> Img;
    W->MvHtmlImporter1ImageRequired2(Case.Src, Case.Width, Case.Height, Img);
    ASSERT_TRUE(Img);
    EXPECT_EQ(Img->ClassName(), Case.Class);
    EXPECT_EQ(Img->Width(), Case.ShownWidth);
    EXPECT_EQ(Img->Height(), Case.ShownHeight);
    auto* Placeholder = dynamic_cast<TBitmap*>(Img.get());
    if (Placeholder == nullptr || Case.ShownWidth < 12)
      continue;
    EXPECT_EQ(Placeholder->TransparentColor(), clWhite);
    EXPECT_EQ(Placeholder->Pixel(0, 0), clRed);
    EXPECT_EQ(Placeholder->Pixel(Case.ShownWidth - 1, Case.ShownHeight - 1), clRed);
    EXPECT_EQ(Placeholder->Pixel(Case.ShownWidth - 2, Case.ShownHeight - 2), clWhite);
    // The text is red and starts at (2, 2).
    int Red = 0;
    for (int Y = 1; Y < Case.ShownHeight - 1; ++Y)
      for (int X = 1; X < Case.ShownWidth - 1; ++X)
        if (Placeholder->Pixel(X, Y) != clWhite) {
          ++Red;
          EXPECT_GE(X, 2);
          EXPECT_GE(Y, 2);
        }
    EXPECT_GT(Red, 3);
  }
}

// The browser panel: the document types of its list open (".h" is found in "*.htm", so it
// opens as text); other files go to the desktop's program for them with the path as the one
// argument; pictures go to the image-manager panel.
TEST(OpenRoads, TheBrowserPanelOpensDocumentsAndHandsOtherFilesOn) {
  TempDir Dir;
  WriteFileBytes(Dir.File("README"), "readme");
  WriteFileBytes(Dir.File("-n.odp"), "slides");
  QImage Shot(3, 2, QImage::Format_RGB32);
  Shot.fill(Qt::red);
  ASSERT_TRUE(Shot.save(QString::fromStdString(Dir.File("shot.png"))));
  struct TCase {
    std::string File;
    const char* Text;  // the document then
    bool Started;      // given to the desktop
  };
  const TCase Cases[] = {
      {Files().File("code.h"), "header words", false},
      {Dir.File("README"), "kept", true},
      {Dir.File("-n.odp"), "kept", true},
      {Dir.File("shot.png"), "kept", false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.File);
    TWindow W;
    W.Type("kept");
    W.BoxAnswer = QMessageBox::No;
    std::vector<QStringList> Started;
    W->StartDetached = [&](const QString& Program, const QStringList& Arguments) {
      Started.push_back(QStringList{Program} + Arguments);
      return true;
    };
    emit W->BrowserPanel->FileActivated(QString::fromStdString(Case.File));
    QApplication::processEvents();
    EXPECT_EQ(W.Text(), Case.Text);
    if (Case.Started) {
      ASSERT_EQ(Started.size(), 1u);
      EXPECT_EQ(Started[0], (QStringList{"xdg-open", QString::fromStdString(Case.File)}));
    } else {
      EXPECT_TRUE(Started.empty());
    }
    if (Case.File.ends_with(".png")) {
      EXPECT_GT(W->bsSkinPanel4->width(), 14);
      EXPECT_EQ(W->ImageManager1->Picture().size(), QSize(3, 2));
      EXPECT_EQ(W->ImageManager1->ImageFileName(), Case.File);
    }
  }
  // The Open command of a chosen .h file: the text road.
  TWindow W;
  emit W->BrowserPanel->FileActivated(QString::fromStdString(Files().File("code.h")));
  EXPECT_EQ(W->FCurrentFileName, "code.h");
  EXPECT_EQ(W->FSavedFileName, Files().File("code.h"));
}

// The PDF road gives the extractor the time limit of the settings ("PDF", "ToolTimeLimit",
// seconds; 300 when missing or below 1).
TEST(OpenRoads, TheExtractorsTimeLimitIsASetting) {
  struct TCase {
    const char* Ini;
    int Seconds;
  };
  const TCase Cases[] = {
      {"", 300},
      {"[PDF]\r\nToolTimeLimit=20\r\n", 20},
      {"[PDF]\r\nToolTimeLimit=0\r\n", 300},
      {"[PDF]\r\nToolTimeLimit=soon\r\n", 300},
  };
  const std::string Pdf = Files().File("doc.PDFX");
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Ini);
    TWindowHome Home;
    fs::create_directories(Home.SettingsFolder());
    WriteFileBytes(Home.IniFile(), Case.Ini);
    TWindow W;
    int Given = -1;
    W->RunExtractWindow = [&](mvx::app::TfrmExtract& Extract) { Given = Extract.TimeLimitSeconds; };
    W->FFileToOpen = Pdf;
    W->FShowOpenWindow = false;
    EXPECT_FALSE(W->Open1Click());
    EXPECT_EQ(Given, Case.Seconds);
  }
}

}  // namespace
}  // namespace mvx::test
