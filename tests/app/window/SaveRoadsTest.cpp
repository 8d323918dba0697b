// New, Save and Save As of the main window: the File commands by Tag, the writer each
// extension and each Save window position chooses (every file read back), the save prompt of
// New, and saves that fail or are only exports keeping the document as it was.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "WindowFixture.h"
#include "formats/mvc/MCLStream.h"
#include "formats/palm/DocFile.h"
#include "formats/xml/component/MarrowViewXML.h"

namespace mvx::test {
namespace {

namespace fs = std::filesystem;

// A paragraph, a horizontal line and a last paragraph.
const std::string Words = "alpha bravo charlie delta echo";
// Both texts are plain ASCII without a hyphen, so any dash found in a text export must come from
// the horizontal line between them.
const std::string Last = "omega";

// Leaves the document modified, so that a cleared flag after a save is the save's own doing. The
// ASSERT at the end leaves only this helper: a caller carries on after it fails.
void Fill(TWindow& W) {
  W.Editor().InsertText(Words, false);
  W.Editor().InsertBreak(1, 0, clNone);
  W.Editor().InsertText(Last, false);
  QApplication::processEvents();
  ASSERT_TRUE(W.Editor().Modified());
}

// The document the program reads from File (its open road), in the same window.
std::string Reopened(TWindow& W, const std::string& File) {
  // The name goes in through FFileToOpen because Open1Click takes no argument, so both fields must
  // be set before the call. The opened document replaces the one in W; check anything about the
  // old one first.
  W->FFileToOpen = File;
  W->FShowOpenWindow = false;
  EXPECT_TRUE(W->Open1Click()) << File;
  return W.Text();
}

// Text bytes: the two paragraphs with the horizontal line's dashes between them, each line
// ended by CR LF (the last one may stand without).
void ExpectTextLines(const std::string& Bytes) {
  // Head takes the line end before the dashes and Tail the one after them, so what remains between
  // the two is the horizontal line alone.
  const std::string Head = Words + "\r\n", Tail = "\r\n" + Last;
  std::string Rest = Bytes;
  // Takes off one closing CR LF at most; a file with an extra empty line at its end still fails
  // the Tail comparison.
  if (Rest.size() >= 2 && Rest.compare(Rest.size() - 2, 2, "\r\n") == 0)
    Rest.resize(Rest.size() - 2);
  // Words has 30 characters, so Head is 32 bytes and Tail 7: the text must be longer than 39
  // bytes. Being strictly longer demands at least one byte for the line, and it keeps the unsigned
  // subtractions below from wrapping round.
  ASSERT_GT(Rest.size(), Head.size() + Tail.size()) << Bytes;
  EXPECT_EQ(Rest.substr(0, Head.size()), Head) << Bytes;
  EXPECT_EQ(Rest.substr(Rest.size() - Tail.size()), Tail) << Bytes;
  const std::string Line = Rest.substr(Head.size(), Rest.size() - Head.size() - Tail.size());
  // npos here means that no character other than a dash was found.
  EXPECT_EQ(Line.find_first_not_of('-'), std::string::npos) << Bytes;
}

// Keeps the low byte of each two-byte unit and expects the high byte to be zero, so it suits only
// characters up to U+00FF. The bytes 61 00 6C 00 become "al". The byte-order mark must be cut off
// first, as its high byte is not zero.
std::string Narrow(const std::string& Utf16LE) {
  std::string Bytes;
  // Testing I + 1 keeps the read of the high byte inside the string; a single byte left at the end
  // is dropped without a failure.
  for (size_t I = 0; I + 1 < Utf16LE.size(); I += 2) {
    EXPECT_EQ(Utf16LE[I + 1], '\0');
    Bytes += Utf16LE[I];
  }
  return Bytes;
}

// The program's own lines of what it wrote to standard error (the platform's notes left out).
std::string OwnLines(const std::string& Errors) {
  // Walks the text line by line and keeps the line ends, so that a caller can count the lines by
  // their '\n'.
  std::string Own;
  size_t Start = 0;
  while (Start < Errors.size()) {
    size_t End = Errors.find('\n', Start);
    // End becomes the start of the next line, or the end of the text when the last line has no
    // '\n'. Either way it lies beyond Start, so the loop ends.
    End = End == std::string::npos ? Errors.size() : End + 1;
    // Compares at the start of the line only: "mvx: " in the middle of a platform message does not
    // count.
    if (Errors.compare(Start, 5, "mvx: ") == 0)
      Own += Errors.substr(Start, End - Start);
    Start = End;
  }
  return Own;
}

// What each written file must hold: read back by the program's readers or as bytes.
using TReadBack = std::function<void(TWindow& W, const std::string& File)>;

const TReadBack NativeBack = [](TWindow& W, const std::string& File) {
  EXPECT_EQ(ReadFileBytes(File).substr(0, 2), "-8") << "the native format's first record";
  EXPECT_EQ(Reopened(W, File), Words + Last);
};
// For saves made without a document password; with one set, the check that the file is not
// protected would not fit.
const TReadBack CompressedBack = [](TWindow& W, const std::string& File) {
  EXPECT_EQ(ReadFileBytes(File).substr(0, 4), "AACS");
  EXPECT_FALSE(mvx::IsMCLFileProtected(File));
  EXPECT_EQ(Reopened(W, File), Words + Last);
};
// The search in the raw bytes needs the first paragraph to stand in the file as one unbroken run,
// with no control word between its words.
const TReadBack RTFBack = [](TWindow& W, const std::string& File) {
  const std::string Bytes = ReadFileBytes(File);
  EXPECT_EQ(Bytes.substr(0, 5), "{\\rtf");
  EXPECT_NE(Bytes.find(Words), std::string::npos);
  EXPECT_EQ(Reopened(W, File), Words + Last);
};
// Works on the bytes alone and leaves the window's document as it is, unlike the checks that open
// the file again.
const TReadBack TextBack = [](TWindow&, const std::string& File) {
  const std::string Bytes = ReadFileBytes(File);
  EXPECT_NE(Bytes.substr(0, 2), "\xFF\xFE") << "no byte-order mark";
  ExpectTextLines(Bytes);
};
const TReadBack UnicodeTextBack = [](TWindow&, const std::string& File) {
  const std::string Bytes = ReadFileBytes(File);
  // An ASSERT, because substr(2) below throws when the file has fewer than two bytes.
  ASSERT_EQ(Bytes.substr(0, 2), "\xFF\xFE") << "the UTF-16 byte-order mark";
  ExpectTextLines(Narrow(Bytes.substr(2)));
};
const TReadBack XMLBack = [](TWindow& W, const std::string& File) {
  const std::string Bytes = ReadFileBytes(File);
  EXPECT_EQ(Bytes.substr(0, 5), "<?xml");
  EXPECT_NE(Bytes.find("<mvdxml"), std::string::npos) << "the root element";
  // xmllint is optional: where the tool is not installed, only the program's own reader below
  // tests the XML.
  if (!FindTool("xmllint").empty()) {
    const ToolResult Lint = RunTool({"xmllint", "--noout", File});
    EXPECT_EQ(Lint.ExitCode, 0) << Lint.Errors;
  }
  // The component reads the file directly here and not through Open1Click. Clearing the editor
  // first makes sure that the text compared below comes from the file and is not left over from
  // the save.
  W.Editor().Clear();
  W->MarrowViewXML1->LoadFromFile(File);
  EXPECT_EQ(W.Text(), Words + Last);
};
const TReadBack PalmBack = [](TWindow&, const std::string& File) {
  TDocFile Book(File);
  EXPECT_FALSE(Book.IsPeanut);
  EXPECT_TRUE(Book.Compressed);
  // The extension is part of the book's name: "book.pdb" is expected, not "book".
  EXPECT_EQ(Book.Name, fs::path(File).filename().string()) << "the book is named by its file";
  ExpectTextLines(Book.GetText());
};

// --- The File commands by Tag ------------------------------------------------------------

TEST(SaveRoads, TheFileCommandsRunByTag) {
  // Outcome is what btnFileClick returns, and Check looks at the window afterwards. A false
  // outcome covers two cases: a command that ran but stored nothing (3, its window cancelled) and
  // a tag without a command (6).
  struct TCase {
    const char* Name;
    int Tag;
    bool Outcome;
    std::function<void(TWindow& W, TWindowHome& Home)> Check;
  };
  const TCase Cases[] = {
      {"1 New empties the document", 1, true,
       [](TWindow& W, TWindowHome&) {
         EXPECT_EQ(W.Text(), "");
         EXPECT_EQ(W->windowTitle().toStdString(), "MVX - Untitled.mvc");
         EXPECT_EQ(W->FSavedFileName, "");
         EXPECT_EQ(W->FDocumentPassword, "") << "a new document has no password";
       }},
      {"2 Save writes the document's file", 2, true,
       [](TWindow& W, TWindowHome& Home) {
         EXPECT_EQ(W.Asked, 0);
         EXPECT_TRUE(fs::exists(Home.Home.File("tagged.mvd")));
         EXPECT_FALSE(W.Editor().Modified());
       }},
      {"3 Save As asks for a name", 3, false,
       [](TWindow& W, TWindowHome&) {
         EXPECT_EQ(W.Asked, 1);
         EXPECT_TRUE(W.Editor().Modified());
       }},
      {"6 does nothing", 6, false,
       [](TWindow& W, TWindowHome&) {
         EXPECT_EQ(W.Text(), "kept");
         EXPECT_EQ(W.Asked, 0);
       }},
      {"8 inserts a horizontal line", 8, true,
       [](TWindow& W, TWindowHome&) {
         TCustomMVData& Data = W.Editor().EditData();
         // The line is inserted at the caret, which stands behind the typed text, so it has to be
         // the last item.
         EXPECT_EQ(Data.GetItemStyleNo(Data.GetItemCount() - 1), mvsBreak);
       }},
      {"9 inserts a page break", 9, true,
       [](TWindow& W, TWindowHome&) {
         TCustomMVData& Data = W.Editor().EditData();
         bool Break = false;
         for (int32_t I = 0; I < Data.GetItemCount(); ++I)
           Break = Break || Data.GetItem(I)->GetPageBreakFlag();
         EXPECT_TRUE(Break);
       }},
      {"11 checks the spelling", 11, true,
       [](TWindow& W, TWindowHome&) {
         EXPECT_EQ(W.Text(), "kept");
         // Stops the check when no box was shown, since back() on an empty vector is undefined.
         ASSERT_FALSE(W.Boxes.empty());
         EXPECT_EQ(W.Boxes.back().Text, "The spelling check is complete.");
       }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TWindowHome Home;
    TWindow W;
    // Name and password are set for all the cases: Save needs the name to run without asking, and
    // New has something to clear.
    W->FSavedFileName = Home.Home.File("tagged.mvd");
    W->FDocumentPassword = "pw";
    W.Type("kept");
    // New finds the typed text unsaved and asks; No lets it discard the text.
    W.BoxAnswer = QMessageBox::No;
    EXPECT_EQ(W->btnFileClick(Case.Tag), Case.Outcome);
    QApplication::processEvents();
    Case.Check(W, Home);
  }
}

TEST(SaveRoads, TheFileButtonsAndMenuItemsCarryTheirTags) {
  TWindowHome Home;
  TWindow W;
  const std::pair<QToolButton*, int> Buttons[] = {
      {W->btnNew, 1}, {W->btnSave, 2}, {W->btnSaveAs, 3}};
  for (const auto& [Button, Tag] : Buttons)
    EXPECT_EQ(Button->property("Tag").toInt(), Tag) << Button->objectName().toStdString();
  // Save As from the menu and from the button ask for a name; New from the menu empties.
  W.Type("text");
  // No file name is given as an answer, so both Save As windows end cancelled and the text stays.
  // New therefore still meets a modified document below and needs the answer No.
  W.Find<QAction>("SaveAs1")->trigger();
  W->btnSaveAs->click();
  EXPECT_EQ(W.Asked, 2);
  W.BoxAnswer = QMessageBox::No;
  W.Find<QAction>("New1")->trigger();
  EXPECT_EQ(W.Text(), "");
}

TEST(SaveRoads, TheSpellingButtonStartsAndStopsLiveSpelling) {
  TWindowHome Home;
  TWindow W;
  auto* Button = W->findChild<QToolButton*>("btnAutoSpell");
  ASSERT_NE(Button, nullptr);
  // Tag 10 is left out of the table of File commands above; it is tested here with real mouse
  // clicks, because the button's checked state has to follow the spelling.
  EXPECT_EQ(Button->property("Tag").toInt(), 10);
  EXPECT_FALSE(W->MarrowViewEdit1.LiveSpellingRunning());
  QTest::mouseClick(Button, Qt::LeftButton);
  EXPECT_TRUE(Button->isChecked());
  EXPECT_TRUE(W->MarrowViewEdit1.LiveSpellingRunning());
  QTest::mouseClick(Button, Qt::LeftButton);
  EXPECT_FALSE(Button->isChecked());
  EXPECT_FALSE(W->MarrowViewEdit1.LiveSpellingRunning());
}

// --- Save by extension -------------------------------------------------------------------

TEST(SaveRoads, SaveWritesTheFormatOfTheFilesExtension) {
  struct TCase {
    const char* Name;
    TReadBack Check;
  };
  // The capitals in "doc.MVC" and "doc.PRC" show that the extension is matched without regard to
  // case, and .prc gets the same kind of book as .pdb.
  const TCase Cases[] = {
      {"doc.mvd", NativeBack}, {"doc.MVC", CompressedBack}, {"doc.rtf", RTFBack},
      {"doc.txt", TextBack},   {"doc.xml", XMLBack},        {"doc.pdb", PalmBack},
      {"doc.PRC", PalmBack},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TWindowHome Home;
    TWindow W;
    const std::string File = Home.Home.File(Case.Name);
    W->FSavedFileName = File;
    Fill(W);
    ASSERT_TRUE(W->SaveDocument()) << (W.Boxes.empty() ? "" : W.Boxes[0].Text);
    EXPECT_TRUE(W.Boxes.empty());
    EXPECT_EQ(W.Asked, 0);
    EXPECT_FALSE(W.Editor().Modified());
    EXPECT_EQ(W->PanelModified->text().toStdString(), "");
    EXPECT_EQ(W->FSavedFileName, File);
    EXPECT_FALSE(W->bsSkinGauge1->isVisible()) << "the gauge is hidden after the save";
    // Comes last because several of these checks load the file into W, which replaces the document
    // whose state was examined above.
    Case.Check(W, File);
  }
}

TEST(SaveRoads, SaveOfAnUnknownExtensionOrOfANewDocumentAsksForAName) {
  // The empty name stands for a document never saved, and "notes.doc" for one whose extension has
  // no writer. Both must lead to the Save window instead of a guessed format.
  for (const char* Saved : {"", "notes.doc"}) {
    SCOPED_TRACE(Saved);
    TWindowHome Home;
    TWindow W;
    W->FSavedFileName = *Saved ? Home.Home.File(Saved) : "";
    W.Type("text");
    EXPECT_FALSE(W->SaveDocument()) << "the Save window was cancelled";
    EXPECT_EQ(W.Asked, 1);
    EXPECT_TRUE(W.Editor().Modified());
    EXPECT_EQ(W->FSavedFileName, W->FSavedFileName.empty() ? "" : Home.Home.File(Saved));
  }
}

// --- Save As through the Save window -----------------------------------------------------

TEST(SaveRoads, SaveAsWritesTheTypeOfEachPositionAndTheDocumentTakesTheFile) {
  struct TCase {
    const char* Name;
    int Position;
    TReadBack Check;
  };
  // Position is the index in the Save window's type list. Positions 3 and 4 share the extension
  // .txt, so only the position can tell plain text from UTF-16. Position 6, the PDF export, has a
  // test of its own because it does not make the file the document's own.
  const TCase Cases[] = {
      {"native.mvd", 0, NativeBack}, {"packed.mvc", 1, CompressedBack}, {"rich.rtf", 2, RTFBack},
      {"plain.txt", 3, TextBack},    {"wide.txt", 4, UnicodeTextBack},  {"tree.xml", 5, XMLBack},
      {"book.pdb", 7, PalmBack},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TWindowHome Home;
    TWindow W;
    const std::string File = Home.Home.File(Case.Name);
    W.AnswerFileName = File;
    W.AnswerType = Case.Position;
    Fill(W);
    ASSERT_TRUE(W->SaveAsDocument()) << (W.Boxes.empty() ? "" : W.Boxes[0].Text);
    EXPECT_EQ(W->windowTitle().toStdString(), std::string("MVX - ") + Case.Name);
    EXPECT_EQ(W->FSavedFileName, File);
    EXPECT_EQ(W->FCurrentFileName, Case.Name);
    EXPECT_FALSE(W.Editor().Modified());
    const std::string First = ReadFileBytes(File);
    // A later Save writes the same format again.
    W.Editor().InsertText(" ", false);
    // The space is taken back, so the second save has the same content as the first and the bytes
    // can be compared.
    W.Editor().Undo();
    // For "wide.txt" the extension alone would not do: a plain Save of a .txt name writes text
    // without a byte-order mark, as the test by extension shows. The window has to remember the
    // type chosen in Save As.
    ASSERT_TRUE(W->SaveDocument());
    // Still one question, the one from Save As: the second save went straight to the file.
    EXPECT_EQ(W.Asked, 1);
    if (Case.Position != 7)  // the book carries its date
      EXPECT_EQ(ReadFileBytes(File), First);
    // Reads the file as the second save left it, so both saves are covered.
    Case.Check(W, File);
  }
}

TEST(SaveRoads, TheWindowIsPreparedFromTheDocumentAndTheDefaultFolder) {
  TWindowHome Home;
  TWindow W;
  const std::string Folder = Home.Home.File("Chosen");
  fs::create_directories(Folder);
  // The label carries a closing slash, while the folder listed in the window is expected without
  // one.
  W->DefSaveToLabel->setText(QString::fromStdString(Folder + "/"));
  std::vector<std::string> Types;
  std::string Name, ListFolder, Title;
  // Stands in for running the window: it copies out what the prepared window shows and then
  // rejects it, so nothing is written. The captured locals must outlive the SaveAsDocument call
  // below.
  W->RunFileWindow = [&](QFileDialog& Window) {
    // A cast to a reference throws when the window is of another type, so a wrong window cannot
    // pass unnoticed.
    auto& Save = dynamic_cast<mvx::app::TSaveFrm&>(Window);
    for (int I = 0; I < Save.ComboBox1->count(); ++I)
      Types.push_back(Save.ComboBox1->itemText(I).toStdString());
    Name = Save.FileNameEdit->text().toStdString();
    ListFolder = Save.ListFolder();
    Title = Save.windowTitle().toStdString();
    EXPECT_EQ(Save.PersonalFolder, W->FDocumentFolder);
    return int(QDialog::Rejected);
  };
  W.Type("text");
  EXPECT_FALSE(W->SaveAsDocument());
  // The order matters as much as the names: the indexes 0 to 7 are the positions by which the
  // other tests choose a type.
  EXPECT_EQ(Types, (std::vector<std::string>{
                       "Marrowlet Documents (*.mvd)", "Compressed Marrowlet Document (*.mvc)",
                       "RTF Files (*.rtf)", "Text Files (*.txt)", "Text Files - Unicode (*.txt)",
                       "XML Files (*.xml)", "PDF Files (*.pdf)",
                       "PalmOS Database Doc as plaintext (*.pdb)"}));
  // The proposed name ends in .mvd although a new document is titled "Untitled.mvc".
  EXPECT_EQ(Name, "Untitled.mvd");
  EXPECT_EQ(ListFolder, Folder);
  EXPECT_EQ(Title, "Save As...");
}

TEST(SaveRoads, ThePdfPositionKeepsTheDocumentsIdentityAndModifiedState) {
  TWindowHome Home;
  TWindow W;
  const std::string Saved = Home.Home.File("kept.mvd");
  W.Type("text");
  // Gives the document its file name and clean state without writing a file. The text typed next
  // makes it modified again, which the export must not undo.
  W->mvActionSave1DocumentFileChange(W.Editor(), false, 0, Saved);
  W.Type(" more");
  W.AnswerFileName = Home.Home.File("export.pdf");
  W->AutoLaunch->setChecked(false);
  // The export is written; the document itself was not stored.
  EXPECT_FALSE(W->SaveAsDocument());
  EXPECT_TRUE(W.Boxes.empty());
  EXPECT_EQ(W->FSavedFileName, Saved);
  EXPECT_EQ(W->windowTitle().toStdString(), "MVX - kept.mvd");
  EXPECT_TRUE(W.Editor().Modified());
  EXPECT_EQ(ReadFileBytes(Home.Home.File("export.pdf")).substr(0, 5), "%PDF-");
  EXPECT_EQ(W->InfoPanel->text(), "Done");
}

// --- The save prompt ---------------------------------------------------------------------

TEST(SaveRoads, NewGoesOnOnlyWhenTheDocumentMayGo) {
  // svStores gives the document a usable file name, svCancelled leaves the name empty so that Save
  // turns into a cancelled Save As, and svFails puts a folder where the file should be.
  enum TSave { svStores, svCancelled, svFails };
  struct TCase {
    const char* Name;
    int Answer;
    TSave Save;
    bool GoesOn;
  };
  const TCase Cases[] = {
      {"No discards", QMessageBox::No, svStores, true},
      {"Cancel keeps", QMessageBox::Cancel, svStores, false},
      {"Yes with a stored save goes on", QMessageBox::Yes, svStores, true},
      {"Yes with a cancelled Save As keeps", QMessageBox::Yes, svCancelled, false},
      {"Yes with a failing save keeps", QMessageBox::Yes, svFails, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TWindowHome Home;
    TWindow W;
    const std::string File = Home.Home.File("doc.mvd");
    if (Case.Save == svStores)
      W->FSavedFileName = File;
    if (Case.Save == svFails) {
      fs::create_directories(File);
      W->FSavedFileName = File;
    }
    W.Type("unsaved");
    W.BoxAnswer = Case.Answer;
    // Keeps the failing case's error line out of the test output; the captured text is thrown
    // away, as another test checks it.
    testing::internal::CaptureStderr();
    EXPECT_EQ(W->New1Click(), Case.GoesOn);
    testing::internal::GetCapturedStderr();
    // At least one box and not exactly one: a failing save adds its own error box after the
    // prompt. The prompt is always the first.
    ASSERT_GE(W.Boxes.size(), 1u);
    EXPECT_EQ(W.Boxes[0].Title, "Confirm");
    // The prompt shows the current name. Setting FSavedFileName directly does not change that, so
    // "Untitled.mvc" is expected even where the file is doc.mvd.
    EXPECT_EQ(W.Boxes[0].Text, "Save changes to Untitled.mvc?");
    EXPECT_EQ(W.Text(), Case.GoesOn ? "" : "unsaved");
    EXPECT_EQ(W.Editor().Modified(), !Case.GoesOn);
    // An empty, unmodified document looks the same after No and after Yes. Only reading the file
    // back proves that Yes stored the text before New cleared it.
    if (Case.Answer == QMessageBox::Yes && Case.Save == svStores)
      EXPECT_EQ(Reopened(W, File), "unsaved");
    // W still ends with this iteration, and a document left unsaved may raise the prompt again; No
    // lets the window go without another save.
    W.BoxAnswer = QMessageBox::No;
  }
}

// --- Saves that fail ---------------------------------------------------------------------

TEST(SaveRoads, AFailedSaveIsReportedAndKeepsTheDocumentModifiedWithItsIdentity) {
  // Every writer, with a folder where its file should be and below a regular file.
  const char* const Extensions[] = {".mvd", ".mvc", ".rtf", ".txt", ".xml", ".pdb"};
  // Two obstacles for six writers make twelve runs, each with its own home folder and window.
  for (bool BelowAFile : {false, true})
    for (const char* Extension : Extensions) {
      SCOPED_TRACE(std::string(Extension) + (BelowAFile ? " below a file" : " onto a folder"));
      TWindowHome Home;
      TWindow W;
      std::string File;
      if (BelowAFile) {
        WriteFileBytes(Home.Home.File("plain"), "x");
        // "plain" is a regular file, so a path that goes through it as if it were a folder cannot
        // be created.
        File = Home.Home.File("plain") + "/doc" + Extension;
      } else {
        File = Home.Home.File(std::string("doc") + Extension);
        fs::create_directories(File);
      }
      W->FSavedFileName = File;
      W->FDocumentPassword = "pw";
      // Title and current name are taken before the save, to be compared with what the window
      // shows after it failed.
      const std::string Title = W->windowTitle().toStdString();
      const std::string Current = W->FCurrentFileName;
      W.Type("text");
      testing::internal::CaptureStderr();
      EXPECT_FALSE(W->SaveDocument());
      const std::string Errors = OwnLines(testing::internal::GetCapturedStderr());
      ASSERT_EQ(W.Boxes.size(), 1u);
      EXPECT_EQ(W.Boxes[0].Title, "Error");
      EXPECT_NE(W.Boxes[0].Text.find(File), std::string::npos) << W.Boxes[0].Text;
      // One '\n' means exactly one line from the program: a second report from a deeper layer
      // would fail here.
      EXPECT_EQ(std::count(Errors.begin(), Errors.end(), '\n'), 1) << Errors;
      // rfind with position 0 looks only at the very start, so this tests that the line begins
      // with the file's full path.
      EXPECT_EQ(Errors.rfind("mvx: " + File + ": ", 0), 0u) << Errors;
      // The line has to be longer than its fixed parts and the '\n' together, which leaves at
      // least one character for the reason.
      EXPECT_GT(Errors.size(), ("mvx: " + File + ": \n").size()) << "a reason is given";
      EXPECT_TRUE(W.Editor().Modified());
      EXPECT_EQ(W->PanelModified->text().toStdString(), "Modified");
      EXPECT_EQ(W->FSavedFileName, File);
      EXPECT_EQ(W->FCurrentFileName, Current);
      EXPECT_EQ(W->windowTitle().toStdString(), Title);
      EXPECT_EQ(W->FDocumentPassword, "pw");
      // In the folder case the folder must still be there: a writer may not remove it to make room
      // for its file.
      EXPECT_TRUE(BelowAFile || fs::is_directory(File));
      EXPECT_FALSE(W->bsSkinGauge1->isVisible());
      W.BoxAnswer = QMessageBox::No;
    }
}

TEST(SaveRoads, AFailedSaveAsKeepsTheOldIdentity) {
  TWindowHome Home;
  TWindow W;
  const std::string Saved = Home.Home.File("kept.mvd");
  W.Type("text");
  W->mvActionSave1DocumentFileChange(W.Editor(), false, 0, Saved);
  W.Type(" more");
  ASSERT_TRUE(W->SaveDocument());
  const std::string Old = ReadFileBytes(Saved);
  // Now the document differs from kept.mvd. Had the failed Save As written to the old file
  // instead, its bytes would no longer equal Old.
  W.Type(" more");
  const std::string Blocked = Home.Home.File("blocked.rtf");
  fs::create_directories(Blocked);
  W.AnswerFileName = Blocked;
  W.BoxAnswer = QMessageBox::Ok;  // replace what is there
  testing::internal::CaptureStderr();
  EXPECT_FALSE(W->SaveAsDocument());
  const std::string Errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(Errors.find("mvx: " + Blocked + ": "), std::string::npos) << Errors;
  EXPECT_EQ(W->FSavedFileName, Saved);
  EXPECT_EQ(W->windowTitle().toStdString(), "MVX - kept.mvd");
  EXPECT_EQ(W->FCurrentFileName, "kept.mvd");
  EXPECT_TRUE(W.Editor().Modified());
  EXPECT_EQ(ReadFileBytes(Saved), Old);
  W.BoxAnswer = QMessageBox::No;
}

TEST(SaveRoads, EveryWriterKeepsALinkItsTargetsModeAndOwner) {
  for (const char* Extension : {".mvd", ".mvc", ".rtf", ".txt", ".xml", ".pdb"}) {
    SCOPED_TRACE(Extension);
    TWindowHome Home;
    TWindow W;
    const std::string Real = Home.Home.File(std::string("real") + Extension);
    const std::string Link = Home.Home.File(std::string("link") + Extension);
    WriteFileBytes(Real, "old");
    ::chmod(Real.c_str(), 0640);
    // Another owner where the tests may give one (as root).
    const bool OtherOwner = ::geteuid() == 0 && ::chown(Real.c_str(), 4321, 4321) == 0;
    // The document is saved through the link's name, while the checks below look at the real file
    // behind it.
    fs::create_symlink(Real, Link);
    W->FSavedFileName = Link;
    W.Type("text");
    ASSERT_TRUE(W->SaveDocument());
    // A writer that puts a new file in place of the name it was given would turn the link into a
    // regular file and leave the target at "old".
    EXPECT_TRUE(fs::is_symlink(Link));
    EXPECT_NE(ReadFileBytes(Real), "old");
    struct stat Info {};
    ASSERT_EQ(::stat(Real.c_str(), &Info), 0);
    // The mask cuts off the file type bits and keeps the permissions with the set-id and sticky
    // bits.
    EXPECT_EQ(Info.st_mode & 07777, 0640u);
    if (OtherOwner) {
      EXPECT_EQ(Info.st_uid, 4321u);
      EXPECT_EQ(Info.st_gid, 4321u);
    }
    // Nothing is left beside the file.
    size_t Files = 0;
    // An entry that is both counts once, because the || gives a single true. The link and its
    // target make 2; a temporary file left behind would make 3. Folders are not counted.
    for (const auto& Entry : fs::directory_iterator(Home.Home.Path()))
      Files += Entry.is_regular_file() || Entry.is_symlink();
    EXPECT_EQ(Files, 2u);
  }
}

}  // namespace
}  // namespace mvx::test
