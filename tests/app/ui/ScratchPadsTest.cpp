// The scratch pads: their files across runs, the empty pads, files that did not read, "Erase",
// "Load", the placement and "On Top".
#include "app/ui/ScratchPads.h"

#include "app/ui/MessageBox.h"
#include "formats/rtf/RTFImport.h"
#include "platform/pictures/Bitmap.h"
#include "platform/Stream.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

namespace fs = std::filesystem;

namespace mvx::app {
namespace {

using mvx::test::ReadFileBytes;
using mvx::test::TempDir;
using mvx::test::WriteFileBytes;

// The pad's text, paragraphs joined by '|'.
std::string PadText(const TMarrowViewEdit& Edit) {
  std::string Text;
  for (int32_t I = 0; I < Edit.GetItemCount(); ++I) {
    if (I > 0 && Edit.IsParaStart(I))
      Text += '|';
    if (Edit.GetItemStyle(I) >= 0)
      Text += std::string(Edit.GetItemTextA(I));
  }
  return Text;
}

// Collects the message boxes shown while it lives, answering OK.
struct TMessages {
  TMessages() {
    SetMessageBoxAnswer([this](const QString& Text, const QString&) {
      Texts.push_back(Text.toStdString());
      return int(QMessageBox::Ok);
    });
  }
  ~TMessages() { SetMessageBoxAnswer({}); }
  std::vector<std::string> Texts;
};

class ScratchPadsTest : public testing::Test {
protected:
  static void SetUpTestSuite() { mvx::InstallRTFReader(); }

  // One run of the program: the window made, shown (unless told not to), given to Work, and
  // destroyed as at exit.
  void Run(const std::function<void(TScratchPad& Pads)>& Work, bool Show = true) {
    TScratchPad Pads(Dir.Path());
    if (Show)
      Pads.show();
    Work(Pads);
  }

  static void Type(TScratchPad& Pads, int Index, const std::string& Text) {
    Pads.PageControl->setCurrentIndex(Index);
    Pads.Pad(Index).InsertText(Text, false);
  }

  std::string File(int Index) const { return Dir.File("SP" + std::to_string(Index) + ".pad"); }

  TempDir Dir;
  TMessages Messages;
};

TEST_F(ScratchPadsTest, KeepTheirTextFromOneRunToTheNext) {
  Run([](TScratchPad& Pads) {
    EXPECT_EQ(Pads.windowTitle(), "Scratch Pads");
    EXPECT_EQ(Pads.PageControl->tabText(1), "ScratchPad2");
    Type(Pads, 1, "second pad");
    // Hidden and shown again, the pads keep what they hold and nothing is written yet.
    Pads.hide();
    Pads.show();
    EXPECT_EQ(PadText(Pads.Pad(1)), "second pad");
  });
  EXPECT_TRUE(fs::exists(File(2)));
  EXPECT_FALSE(fs::exists(File(1)));
  EXPECT_FALSE(fs::exists(File(3)));
  Run([](TScratchPad& Pads) {
    EXPECT_EQ(PadText(Pads.Pad(1)), "second pad");
    EXPECT_TRUE(Pads.PadIsEmpty(0));
  });
  EXPECT_TRUE(Messages.Texts.empty());
}

// A pad of one empty paragraph is empty: its file goes. "Erase" empties a pad. A picture or a
// table alone is content.
TEST_F(ScratchPadsTest, EmptyPadsLeaveNoFile) {
  Run([](TScratchPad& Pads) {
    Type(Pads, 0, "one");
    Type(Pads, 1, "two");
    Type(Pads, 2, "three");
  });
  ASSERT_TRUE(fs::exists(File(1)) && fs::exists(File(2)) && fs::exists(File(3)));
  Run([](TScratchPad& Pads) {
    Pads.PageControl->setCurrentIndex(0);
    QTest::mouseClick(Pads.EraseBtn, Qt::LeftButton);
    EXPECT_TRUE(Pads.PadIsEmpty(0));
    EXPECT_EQ(PadText(Pads.Pad(1)), "two");  // only the active pad
    // Pad 2: its text deleted, one empty paragraph stays.
    TMarrowViewEdit& Two = Pads.Pad(1);
    Two.SelectAll();
    Two.DeleteSelection();
    EXPECT_EQ(Two.GetItemCount(), 1);
    EXPECT_TRUE(Pads.PadIsEmpty(1));
    // Pad 3: a picture alone.
    TMarrowViewEdit& Three = Pads.Pad(2);
    Three.Clear();
    Three.Format();
    auto Picture = std::make_unique<TBitmap>(4, 4);
    Three.InsertPicture("", std::move(Picture), mvvaBaseline);
    EXPECT_FALSE(Pads.PadIsEmpty(2));
  });
  EXPECT_FALSE(fs::exists(File(1)));
  EXPECT_FALSE(fs::exists(File(2)));
  EXPECT_GT(fs::file_size(File(3)), 0u);
}

TEST_F(ScratchPadsTest, AWindowNeverShownTouchesNoFile) {
  WriteFileBytes(File(1), "not a pad");
  Run([](TScratchPad&) {}, false);
  EXPECT_EQ(ReadFileBytes(File(1)), "not a pad");
  EXPECT_TRUE(Messages.Texts.empty());
}

// A pad file that does not read is reported and kept; once its pad is edited it is kept as
// "SPn.pad.bak".
TEST_F(ScratchPadsTest, KeepAPadFileThatDidNotRead) {
  WriteFileBytes(File(1), "not a pad");
  Run([](TScratchPad& Pads) { EXPECT_TRUE(Pads.PadIsEmpty(0)); });
  ASSERT_EQ(Messages.Texts.size(), 1u);
  EXPECT_NE(Messages.Texts[0].find("SP1.pad"), std::string::npos) << Messages.Texts[0];
  EXPECT_EQ(ReadFileBytes(File(1)), "not a pad");
  EXPECT_FALSE(fs::exists(File(1) + ".bak"));

  Run([](TScratchPad& Pads) { Type(Pads, 0, "fresh notes"); });
  EXPECT_EQ(ReadFileBytes(File(1) + ".bak"), "not a pad");
  Run([](TScratchPad& Pads) { EXPECT_EQ(PadText(Pads.Pad(0)), "fresh notes"); });

  // Erasing counts as an edit too: the bad file is kept aside and no pad file stays.
  fs::remove(File(1) + ".bak");
  WriteFileBytes(File(1), "still not a pad");
  Run([](TScratchPad& Pads) {
    Pads.PageControl->setCurrentIndex(0);
    Pads.EraseBtnClick();
  });
  EXPECT_EQ(ReadFileBytes(File(1) + ".bak"), "still not a pad");
  EXPECT_FALSE(fs::exists(File(1)));
}

TEST_F(ScratchPadsTest, AFailedWriteKeepsTheOldFile) {
  Run([](TScratchPad& Pads) { Type(Pads, 1, "old"); });
  Run([](TScratchPad& Pads) {
    Type(Pads, 1, " and new");
    Pads.OnWritingPad = [](int Index) {
      if (Index == 1)
        throw std::runtime_error("disk full");
    };
  });
  Run([](TScratchPad& Pads) { EXPECT_EQ(PadText(Pads.Pad(1)), "old"); });
}

// "Load" reads a native, an RTF or a UTF-16 text file into the active pad; a file that does
// not read leaves the pad as it was, with a message naming the file.
TEST_F(ScratchPadsTest, LoadReplacesThePadOnlyWhenTheFileReads) {
  // A native document made by the pads themselves.
  Run([](TScratchPad& Pads) { Type(Pads, 0, "native text"); });
  fs::copy_file(File(1), Dir.File("note.mvd"));
  WriteFileBytes(Dir.File("note.rtf"),
                 "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 rich\\par text\\par}");
  // UTF-16 with a byte-order mark: "wide" and a second line.
  WriteFileBytes(Dir.File("note.txt"), std::string("\xFF\xFE"
                                                   "w\0i\0d\0e\0\r\0\n\0t\0w\0o\0",
                                                   20));
  WriteFileBytes(Dir.File("bad.mvd"), "no document");
  struct {
    const char* File;
    int Filter;
    const char* Text;  // the pad afterwards
  } const Cases[] = {
      {"note.mvd", 0, "native text"}, {"note.rtf", 1, "rich|text"}, {"note.txt", 2, "wide|two"},
      {"bad.mvd", 0, "kept"},         {"missing.rtf", 1, "kept"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.File);
    Messages.Texts.clear();
    Run([&](TScratchPad& Pads) {
      Pads.PageControl->setCurrentIndex(2);
      Pads.EraseBtnClick();
      Type(Pads, 2, "kept");
      Pads.AskFile = [&](std::string& Name, int& Filter) {
        Name = Dir.File(Case.File);
        Filter = Case.Filter;
        return true;
      };
      QTest::mouseClick(Pads.LoadBtn, Qt::LeftButton);
      EXPECT_EQ(PadText(Pads.Pad(2)), Case.Text);
      EXPECT_EQ(PadText(Pads.Pad(0)), "native text");
    });
    const bool Failed = std::string(Case.Text) == "kept";
    ASSERT_EQ(Messages.Texts.size(), Failed ? 1u : 0u);
    if (Failed)
      EXPECT_NE(Messages.Texts[0].find(Case.File), std::string::npos) << Messages.Texts[0];
  }
}

// An RTF file of another program (the shared corpus) loads with its paragraphs.
TEST_F(ScratchPadsTest, LoadTakesRtfOfOtherPrograms) {
  const std::string Corpus = mvx::test::CorpusDir();
  if (Corpus.empty())
    GTEST_SKIP() << "the shared corpus is not there; check skipped";
  Run([&](TScratchPad& Pads) {
    Pads.PageControl->setCurrentIndex(1);
    ASSERT_TRUE(Pads.LoadIntoActivePad(Corpus + "/rtf-pandoc/heading.rtf", 1));
    EXPECT_EQ(PadText(Pads.Pad(1)), "Heading 1|Heading 2|Heading 3|Paragraph");
  });
  Run([](TScratchPad& Pads) {
    EXPECT_EQ(PadText(Pads.Pad(1)), "Heading 1|Heading 2|Heading 3|Paragraph");
  });
}

// Beside the main window, and flush with the screen's right edge when that is too far right.
TEST_F(ScratchPadsTest, OpenBesideTheMainWindow) {
  const QRect Screen = QGuiApplication::primaryScreen()->geometry();
  struct {
    int Left, Width;
    bool AtEdge;
  } const Cases[] = {{0, 10, false}, {Screen.width() - 150, 120, true}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Left);
    QWidget Main;
    Main.setGeometry(Case.Left, 40, Case.Width, 100);
    Main.show();
    TScratchPad Pads(Dir.Path(), &Main);
    Pads.show();
    const int Expected = Case.AtEdge ? Screen.width() - Pads.frameGeometry().width()
                                     : Main.frameGeometry().left() + Main.frameGeometry().width();
    EXPECT_EQ(Pads.frameGeometry().left(), Expected);
    EXPECT_EQ(Pads.frameGeometry().top(), Main.frameGeometry().top());
    ASSERT_LE(Pads.frameGeometry().right(), Screen.right());
  }
}

TEST_F(ScratchPadsTest, OnTopFollowsItsCheckBox) {
  Run([](TScratchPad& Pads) {
    EXPECT_TRUE(Pads.OnTopCheckBox->isChecked());
    EXPECT_TRUE(Pads.windowFlags() & Qt::WindowStaysOnTopHint);
    Pads.OnTopCheckBox->setChecked(false);
    EXPECT_FALSE(Pads.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(Pads.isVisible());
    Pads.OnTopCheckBox->setChecked(true);
    EXPECT_TRUE(Pads.windowFlags() & Qt::WindowStaysOnTopHint);
  });
}

}  // namespace
}  // namespace mvx::app
