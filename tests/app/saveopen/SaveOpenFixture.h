// (Private to this suite.) Saving and opening as the user does it: the main window of the
// window suite, the real Save and Open windows driven from inside their modal loops, a fixture
// document, the document tool that reads the files back, and small file systems that refuse
// writing.
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <sys/mount.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/ui/FileWindows.h"
#include "tests/app/window/WindowFixture.h"

namespace mvx::test {

// Does what the user does in a modal window of class TFrm as soon as it shows, from inside its
// modal loop. A window the steps leave open is cancelled, and one that never comes leaves
// Shown() at 0: a fault fails the test instead of hanging it.
template <class TFrm> class TWhenShown {
public:
  explicit TWhenShown(std::function<void(TFrm&)> Steps = {}) : FSteps(std::move(Steps)) {
    FTimer.setInterval(10);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
    FTimer.start();
  }
  TWhenShown(const TWhenShown&) = delete;
  TWhenShown& operator=(const TWhenShown&) = delete;
  int Shown() const { return FShown; }
  bool LeftOpen() const { return FLeftOpen; }

private:
  void Poll() {
    auto* Frm = qobject_cast<TFrm*>(QApplication::activeModalWidget());
    if (Frm == nullptr || !Frm->isVisible())
      return;
    FTimer.stop();
    ++FShown;
    if (FSteps)
      FSteps(*Frm);
    QApplication::processEvents();
    if (Frm->isVisible()) {
      FLeftOpen = true;
      Frm->reject();
    }
  }

  std::function<void(TFrm&)> FSteps;
  QTimer FTimer;
  int FShown = 0;
  bool FLeftOpen = false;
};

// The main window with its real Save and Open windows: the window suite's fixture answers them
// in place of their modal loops, these tests drive them while they run. Prepare runs before the
// first show, which opens the command line's document.
class TRealWindow : public TWindow {
public:
  explicit TRealWindow(std::vector<std::string> Arguments = {},
                       const std::function<void(TWindow&)>& Prepare = {})
      : TWindow(std::move(Arguments), false) {
    Form->RunFileWindow = nullptr;
    if (Prepare)
      Prepare(*this);
    ShowWindow();
  }
};

// The type list of a file window set to Position with the keyboard, as the user picks it.
inline void ChooseType(QComboBox* Types, int Position) {
  Types->setFocus();
  QTest::keyClick(Types, Qt::Key_Home);
  for (int I = 0; I < Position; ++I)
    QTest::keyClick(Types, Qt::Key_Down);
  QApplication::processEvents();
}

// Text typed into a line edit over what it holds, a key a character (characters that no key of
// the test's keyboard gives come as the text of a key event, as an input method sends them).
inline void TypeOver(QLineEdit* Edit, const std::string& Text) {
  Edit->setFocus();
  QTest::keyClick(Edit, Qt::Key_A, Qt::ControlModifier);
  for (const QChar C : QString::fromStdString(Text)) {
    if (C.unicode() < 0x80) {
      QTest::keyClicks(Edit, QString(C));
    } else {
      QKeyEvent Press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(C));
      QKeyEvent Release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(C));
      QApplication::sendEvent(Edit, &Press);
      QApplication::sendEvent(Edit, &Release);
    }
  }
}

// Name typed over the file-name edit's text; no Enter.
inline void TypeFileName(QLineEdit* Edit, const std::string& Name) {
  TypeOver(Edit, Name);
  QApplication::processEvents();
  // The completion list the edit may offer is left aside, as a click elsewhere does.
  if (QCompleter* Completer = Edit->completer(); Completer && Completer->popup()->isVisible())
    Completer->popup()->hide();
}

inline void PressEnter(QLineEdit* Edit) {
  QTest::keyClick(Edit, Qt::Key_Return);
  QApplication::processEvents();
}

// The Save window's steps for one file: the folder shown, the type chosen, the password box
// set, the name typed, Enter.
struct TSaveChoice {
  std::string Folder;  // empty: the folder the window shows
  int Position = 0;
  std::string Name;
  // None: "Password?" as the window shows it; empty: un-ticked; else ticked and this typed over
  // the edit's text.
  std::optional<std::string> Password = std::nullopt;
};

inline void ClickCheckBox(QCheckBox* Box) {
  QTest::mouseClick(Box, Qt::LeftButton, {}, QPoint(6, Box->height() / 2));
  QApplication::processEvents();
}

inline void FillSaveWindow(mvx::app::TSaveFrm& Frm, const TSaveChoice& Choice) {
  if (!Choice.Folder.empty())
    Frm.SetListFolder(Choice.Folder);
  ChooseType(Frm.ComboBox1, Choice.Position);
  if (Choice.Password) {
    if (Frm.pwcb->isChecked() != !Choice.Password->empty())
      ClickCheckBox(Frm.pwcb);
    if (!Choice.Password->empty()) {
      TypeOver(Frm.pwedit, *Choice.Password);
    }
  }
  TypeFileName(Frm.FileNameEdit, Choice.Name);
  PressEnter(Frm.FileNameEdit);
}

// Save As through the Save As button and the real Save window; true when the window came.
inline bool SaveAsThroughTheWindow(TWindow& W, const TSaveChoice& Choice) {
  TWhenShown<mvx::app::TSaveFrm> Steps(
      [&](mvx::app::TSaveFrm& Frm) { FillSaveWindow(Frm, Choice); });
  W->btnSaveAs->click();
  QApplication::processEvents();
  EXPECT_FALSE(Steps.LeftOpen()) << "the Save window stayed open for " << Choice.Name;
  return Steps.Shown() == 1;
}

// The fixture document: a heading in a style of its own, a paragraph with non-ASCII text and
// character styles, a paragraph longer than a text line, a table and a closing paragraph.
inline const char* FixtureRTF() {
  return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New "
         "Roman;}}\n"
         "{\\stylesheet{\\s0\\f0\\fs20 Normal;}{\\s1\\f0\\fs32\\b heading 1;}}\n"
         "{\\pard\\s1\\f0\\fs32\\b Greetings\\par}\n"
         "{\\pard\\s0\\f0\\fs20 Gr\\'fc\\'dfe aus K\\'f6ln, with a {\\b bold} word and an {\\i "
         "italic} one.\\par}\n"
         "{\\pard\\s0\\f1\\fs24 This paragraph is long enough to wrap at eighty columns when it is "
         "written "
         "as text, so that the text writer breaks it into several lines.\\par}\n"
         "\\trowd\\cellx2000\\cellx4000\n\\pard\\intbl Alpha\\cell Beta\\cell\\row\n"
         "\\trowd\\cellx2000\\cellx4000\n\\pard\\intbl Gamma\\cell Delta\\cell\\row\n"
         "\\pard\\s0 The end.\\par\n}\n";
}

// The fixture's words in their order (UTF-8).
inline std::vector<std::string> FixtureWords() {
  return {"Greetings", "Grüße",   "aus",    "Köln", "with",    "a",         "bold",  "word",
          "and",       "an",      "italic", "one",  "This",    "paragraph", "is",    "long",
          "enough",    "to",      "wrap",   "at",   "eighty",  "columns",   "when",  "it",
          "is",        "written", "as",     "text", "so",      "that",      "the",   "text",
          "writer",    "breaks",  "it",     "into", "several", "lines",     "Alpha", "Beta",
          "Gamma",     "Delta",   "The",    "end"};
}

// The words of a text: runs of letters and digits, any non-ASCII character counting as a letter
// (so "Grüße" stays one word); a byte-order mark is no word.
inline std::vector<std::string> Words(std::string Text) {
  if (Text.rfind("\xEF\xBB\xBF", 0) == 0)
    Text.erase(0, 3);
  std::vector<std::string> Result;
  std::string Word;
  for (char C : Text) {
    const unsigned char U = static_cast<unsigned char>(C);
    if (std::isalnum(U) || U >= 0x80) {
      Word += C;
    } else if (!Word.empty()) {
      Result.push_back(Word);
      Word.clear();
    }
  }
  if (!Word.empty())
    Result.push_back(Word);
  return Result;
}

// The document tool.
inline ToolResult MvxDoc(const std::vector<std::string>& Args, const std::string& Input = {}) {
  std::vector<std::string> Full{MVX_DOC_PATH};
  Full.insert(Full.end(), Args.begin(), Args.end());
  return RunTool(Full, Input);
}

// The texts of the items of a dump, decoded, joined by line feeds.
inline std::string DumpText(const std::string& Dump) {
  std::istringstream In(Dump);
  std::string Joined;
  for (std::string Line; std::getline(In, Line);) {
    const size_t At = Line.find(" text=\"");
    if (Line.find(" kind=") == std::string::npos || At == std::string::npos)
      continue;
    std::string Text = Line.substr(At + 7);
    if (!Text.empty() && Text.back() == '"')
      Text.pop_back();
    // Control characters are shown as \xNN: line breaks inside an item separate words.
    for (size_t Escape; (Escape = Text.find("\\x")) != std::string::npos;)
      Text.replace(Escape, 4, " ");
    Joined += Text + "\n";
  }
  return Joined;
}

// A dump without its "layout" line: formats that carry no editor layout read back without one.
// With Paragraphs false, also without the paragraph styles: a file without a style sheet gives
// its paragraphs their look, not their style's name.
inline std::string Comparable(const std::string& Dump, bool Paragraphs = true) {
  std::istringstream In(Dump);
  std::string Kept;
  bool InParagraphStyles = false;
  for (std::string Line; std::getline(In, Line);) {
    if (Line.rfind("layout ", 0) == 0)
      continue;
    if (!Paragraphs) {
      if (Line.rfind("paragraph styles ", 0) == 0)
        InParagraphStyles = true;
      else if (Line.rfind("  ", 0) != 0)
        InParagraphStyles = false;
      if (InParagraphStyles)
        continue;
      if (const size_t At = Line.find(" para="); At != std::string::npos)
        Line.erase(At, Line.find(' ', At + 1) - At);
    }
    Kept += Line + "\n";
  }
  return Kept;
}

// Single-byte text in code page 1252 as UTF-8 (the fixture's characters are all in Latin-1).
inline std::string Latin1ToUtf8(const std::string& Bytes) {
  std::string Out;
  for (char C : Bytes) {
    const unsigned char U = static_cast<unsigned char>(C);
    if (U < 0x80) {
      Out += C;
    } else {
      Out += char(0xC0 | (U >> 6));
      Out += char(0x80 | (U & 0x3F));
    }
  }
  return Out;
}

// A small file system of its own mounted on a fresh folder, taken away again at the end. Needs
// the right to mount: Mounted() tells whether it is there.
class TSmallFileSystem {
public:
  explicit TSmallFileSystem(const std::string& Folder, const char* Options = "size=64k")
      : FFolder(Folder) {
    std::filesystem::create_directories(Folder);
    if (::mount("tmpfs", Folder.c_str(), "tmpfs", 0, Options) == 0)
      FMounted = true;
    else
      FError = std::strerror(errno);
  }
  ~TSmallFileSystem() {
    if (FMounted)
      ::umount2(FFolder.c_str(), MNT_DETACH);
  }
  TSmallFileSystem(const TSmallFileSystem&) = delete;
  TSmallFileSystem& operator=(const TSmallFileSystem&) = delete;
  bool Mounted() const { return FMounted; }
  const std::string& Error() const { return FError; }
  // From now on nothing may be written, by anyone.
  bool MakeReadOnly() {
    return ::mount("tmpfs", FFolder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
  // Fills every free block; true when the system said it is full.
  bool Fill() {
    std::ofstream Filler(FFolder + "/filler", std::ios::binary);
    const std::string Block(4096, 'x');
    for (int I = 0; I < 100000 && Filler; ++I)
      Filler.write(Block.data(), std::streamsize(Block.size())).flush();
    return !Filler;
  }

private:
  std::string FFolder;
  bool FMounted = false;
  std::string FError;
};

}  // namespace mvx::test
