// Hyperlinks on the main window: following a clicked link (documents by the Open road, programs
// and scripts refused, other files only after a Yes, web and mail addresses to the desktop's
// handler and nothing else), the link under the mouse, and scanning for and removing links with
// and without a selection.
#include <gtest/gtest.h>

#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QObject>
#include <QUrl>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/model/FontInfo.h"
#include "engine/model/ItemInfo.h"
#include "tests/app/window/EditingSupport.h"
#include "tests/app/window/WindowFixture.h"

namespace mvx::test {
namespace {

namespace fs = std::filesystem;

// Takes the place of the desktop's program for the schemes it is installed for.
class TUrlCatcher : public QObject {
  Q_OBJECT

public:
  static constexpr const char* Schemes[] = {"http", "https",      "ftp", "mailto",
                                            "file", "javascript", "smb"};
  TUrlCatcher() {
    for (const char* Scheme : Schemes)
      QDesktopServices::setUrlHandler(Scheme, this, "Open");
  }
  ~TUrlCatcher() override {
    for (const char* Scheme : Schemes)
      QDesktopServices::unsetUrlHandler(Scheme);
  }
  QStringList Urls;

public slots:
  void Open(const QUrl& Url) { Urls << Url.toString(); }
};

// The item of the first link of the document.
int32_t FirstLink(TWindow& W) {
  TCustomMVData& Data = W.Editor().EditData();
  for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
    const int32_t Style = Data.GetItemStyleNo(I);
    if (Style >= 0 && W->MVStyle1.TextStyles().Items(Style)->Jump())
      return I;
  }
  return -1;
}

// A window on Folder/document.mvd holding "See " and a link to Target.
void MakeLinkDocument(TWindow& W, const std::string& Folder, const std::string& Target) {
  W.Type("See ");
  ASSERT_TRUE(W.Actions->InsertHyperlink("the link", Target));
  if (!Folder.empty()) {
    // A name of its own each time: the Save window asks before replacing a file.
    static int Documents = 0;
    W.AnswerFileName = Folder + "/document" + std::to_string(++Documents) + ".mvd";
    ASSERT_TRUE(W->SaveAs1Click());
  }
  QApplication::processEvents();
}

// The working directory for the guard's life.
class TScopedCurrentPath {
public:
  explicit TScopedCurrentPath(const std::string& Path) : FPrevious(fs::current_path()) {
    fs::current_path(Path);
  }
  ~TScopedCurrentPath() { fs::current_path(FPrevious); }

private:
  fs::path FPrevious;
};

void WriteExecutable(const std::string& Path, const std::string& Content, bool Execute) {
  WriteFileBytes(Path, Content);
  ::chmod(Path.c_str(), Execute ? 0755 : 0644);
}

TEST(Hyperlinks, FollowingALinkByItsTarget) {
  TWindowHome Home;
  TempDir Folder;
  const std::string Marker = Folder.File("ran.marker");
  fs::copy_file(WelcomeDocument(), Folder.File("other.mvd"));
  WriteFileBytes(Folder.File("notes.rtf"), "{\\rtf1\\ansi Notes from RTF\\par}");
  WriteExecutable(Folder.File("run.sh"), "#!/bin/sh\ntouch '" + Marker + "'\n", true);
  WriteExecutable(Folder.File("launch.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Launch\nExec=touch " + Marker + "\n",
                  false);
  WriteExecutable(Folder.File("script.py"), "#!/usr/bin/env python3\nopen('" + Marker + "', 'w')\n",
                  false);
  // An ELF program without its execute bit: its content makes it one.
  fs::copy_file("/usr/bin/touch", Folder.File("tool"));
  ::chmod(Folder.File("tool").c_str(), 0644);
  WriteFileBytes(Folder.File("data.dat"), "some data");
  // A file of the working directory that the document's folder lacks.
  TempDir Elsewhere;
  fs::copy_file(WelcomeDocument(), Elsewhere.File("cwdonly.mvd"));
  TScopedCurrentPath WorkingDirectory(Elsewhere.Path());

  enum TOutcome { oOpened, oRefused, oAsked, oUrl, oNothing };
  struct TCase {
    std::string Target;
    TOutcome Outcome;
    std::string Detail;  // the document opened, the box's path, or the URL reached
    int Answer = QMessageBox::No;
  };
  const std::string Dir = fs::canonical(Folder.Path()).string();
  const TCase Cases[] = {
      {"other.mvd", oOpened, Dir + "/other.mvd"},
      {"notes.rtf", oOpened, Dir + "/notes.rtf"},
      {"./other.mvd", oOpened, Dir + "/other.mvd"},
      {"file://" + Dir + "/other.mvd", oOpened, Dir + "/other.mvd"},
      {Dir + "/notes.rtf", oOpened, Dir + "/notes.rtf"},
      {"run.sh", oRefused, Dir + "/run.sh"},
      {"launch.desktop", oRefused, Dir + "/launch.desktop"},
      {"script.py", oRefused, Dir + "/script.py"},
      {"tool", oRefused, Dir + "/tool"},
      {"file:run.sh", oRefused, Dir + "/run.sh"},
      {"data.dat", oAsked, Dir + "/data.dat", QMessageBox::No},
      {"data.dat", oUrl, "file://" + Dir + "/data.dat", QMessageBox::Yes},
      {"http://example.com/page?q=1", oUrl, "http://example.com/page?q=1"},
      {"https://example.com/", oUrl, "https://example.com/"},
      {"ftp://example.com/file.txt", oUrl, "ftp://example.com/file.txt"},
      {"mailto:someone@example.org", oUrl, "mailto:someone@example.org"},
      {"www.example.com", oUrl, "http://www.example.com"},
      {"someone@example.org", oUrl, "mailto:someone@example.org"},
      {"javascript:alert(1)", oNothing, ""},
      {"smb://server/share", oNothing, ""},
      {"cwdonly.mvd", oNothing, ""},
      {"missing.mvd", oNothing, ""},
      {"file://" + Dir + "/missing.mvd", oNothing, ""},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Target + (Case.Answer == QMessageBox::Yes ? " (Yes)" : ""));
    TUrlCatcher Catcher;
    TWindow W;
    MakeLinkDocument(W, Dir, Case.Target);
    const std::string Document = W->FDocumentPath;
    const std::string Before = NativeItems(W.Editor());
    W.Boxes.clear();
    W.BoxAnswer = Case.Answer;
    ClickLink(W, FirstLink(W));
    std::this_thread::sleep_for(std::chrono::milliseconds(Case.Outcome == oRefused ? 200 : 0));
    EXPECT_FALSE(fs::exists(Marker)) << "nothing a link names is run";
    switch (Case.Outcome) {
    case oOpened:
      EXPECT_EQ(W->FDocumentPath, Case.Detail);
      EXPECT_TRUE(W.Boxes.empty());
      EXPECT_TRUE(Catcher.Urls.isEmpty());
      break;
    case oRefused:
      ASSERT_EQ(W.Boxes.size(), 1u);
      EXPECT_NE(W.Boxes[0].Text.find(Case.Detail), std::string::npos) << W.Boxes[0].Text;
      EXPECT_TRUE(Catcher.Urls.isEmpty());
      break;
    case oAsked:
      ASSERT_EQ(W.Boxes.size(), 1u);
      EXPECT_NE(W.Boxes[0].Text.find(Case.Detail), std::string::npos) << W.Boxes[0].Text;
      EXPECT_TRUE(Catcher.Urls.isEmpty()) << "No opens nothing";
      break;
    case oUrl:
      EXPECT_EQ(Catcher.Urls, QStringList{QString::fromStdString(Case.Detail)});
      break;
    case oNothing:
      EXPECT_TRUE(Catcher.Urls.isEmpty());
      EXPECT_TRUE(W.Boxes.empty());
      break;
    }
    if (Case.Outcome != oOpened) {
      EXPECT_EQ(W->FDocumentPath, Document);
      EXPECT_EQ(NativeItems(W.Editor()), Before);
    }
  }
}

TEST(Hyperlinks, RelativeTargetsOfADocumentWithoutAFileGoNowhere) {
  TWindowHome Home;
  TUrlCatcher Catcher;
  TWindow W;
  fs::copy_file(WelcomeDocument(), Home.Home.File("other.mvd"));
  TScopedCurrentPath WorkingDirectory(Home.Home.Path());
  MakeLinkDocument(W, "", "other.mvd");
  const std::string Before = NativeItems(W.Editor());
  ClickLink(W, FirstLink(W));
  EXPECT_EQ(NativeItems(W.Editor()), Before);
  EXPECT_TRUE(Catcher.Urls.isEmpty());
}

TEST(Hyperlinks, ABookmarkTargetJumpsToTheBookmark) {
  // The bookmark "target" sits on the last of many lines below the link; names count case.
  const std::pair<const char*, bool> Cases[] = {
      {"#target", true}, {"#Target", false}, {"#missing", false}};
  for (const auto& [Target, Jumps] : Cases) {
    SCOPED_TRACE(Target);
    TWindowHome Home;
    TUrlCatcher Catcher;
    TWindow W;
    MakeLinkDocument(W, "", Target);
    std::string Lines;
    for (int Line = 0; Line < 60; ++Line)
      Lines += "\r\nline";
    ASSERT_TRUE(W.Editor().InsertText(Lines, false));
    QApplication::processEvents();
    TMVEditMVData& Data = W.Editor().EditData();
    const int32_t Last = Data.GetItemCount() - 1;
    W.Editor().SetCheckpointAt(Last, 0, "target", false);
    const std::string Before = NativeItems(W.Editor());
    W.PlaceCaret(0, 1);
    W.Boxes.clear();
    ClickLink(W, FirstLink(W));
    EXPECT_EQ(W.Editor().GetCaretItemNo() == Last, Jumps);
    if (Jumps) {
      EXPECT_EQ(W.Editor().GetCaretOffset(), 1);
      int32_t Left = 0, Top = 0;
      ASSERT_TRUE(Data.GetItemClientCoords(Last, Left, Top));
      EXPECT_GE(Top, 0);
      EXPECT_LT(Top, W.Viewport().height());
    }
    EXPECT_EQ(NativeItems(W.Editor()), Before);
    EXPECT_TRUE(W.Boxes.empty());
    EXPECT_TRUE(Catcher.Urls.isEmpty());
  }
}

TEST(Hyperlinks, TheLinkUnderTheMouseShowsInTheStatusBar) {
  const std::pair<const char*, const char*> Cases[] = {
      {"https://example.com/", "https://example.com/"},
      {"#chapter2", "Bookmark: #chapter2"},
  };
  for (const auto& [Target, Shown] : Cases) {
    SCOPED_TRACE(Target);
    TWindowHome Home;
    TWindow W;
    MakeLinkDocument(W, "", Target);
    W.Editor().Format();
    int32_t Left = 0, Top = 0;
    ASSERT_TRUE(W.Editor().GetItemCoords(FirstLink(W), Left, Top));
    QWidget& View = W.Viewport();
    View.setFocus();
    // Links answer the mouse while Ctrl is held.
    QTest::keyPress(&View, Qt::Key_Control);
    QTest::mouseMove(&View, QPoint(Left - W.Editor().HPos() + 3, Top - W.Editor().VPos() + 4));
    QApplication::processEvents();
    EXPECT_EQ(W->InfoPanel->text().toStdString(), Shown);
    QTest::mouseMove(&View, QPoint(View.width() - 5, View.height() - 5));
    QApplication::processEvents();
    QTest::keyRelease(&View, Qt::Key_Control);
    EXPECT_EQ(W->InfoPanel->text().toStdString(), "");
  }
}

// --- Scanning and removing -------------------------------------------------------------------

// The document's links: text and tag, one per line.
std::string Links(TWindow& W) {
  std::string Lines;
  TCustomMVData& Data = W.Editor().EditData();
  for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
    const int32_t Style = Data.GetItemStyleNo(I);
    if (Style < 0 || !W->MVStyle1.TextStyles().Items(Style)->Jump())
      continue;
    const TFontInfo& Font = *W->MVStyle1.TextStyles().Items(Style);
    Lines += Data.GetItemTextA(I) + " -> " + W->TagToText(Data.GetItemTag(I));
    if (!Font.Style().Contains(fsUnderline) || Font.Color() != clBlue)
      Lines += " (not in the link style)";
    Lines += '\n';
  }
  return Lines;
}

TEST(Hyperlinks, ScanForHyperlinks) {
  struct TCase {
    const char* Name;
    bool Select;  // the second address and what follows it
    const char* Links;
    bool Undoable;
  };
  const TCase Cases[] = {
      {"the whole document", false,
       "www.example.com -> www.example.com\nme@example.org -> mailto:me@example.org\n", false},
      {"the selection", true, "me@example.org -> mailto:me@example.org\n", true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TWindowHome Home;
    TWindow W;
    // Put in at once: typed, the blanks would already make links of the addresses.
    ASSERT_TRUE(W.Editor().InsertText("see www.example.com or write to me@example.org today", false));
    const std::string Before = NativeItems(W.Editor());
    if (Case.Select)
      W.Editor().SetSelectionBounds(0, 24, 0, 47);
    W->ScanforHyperlinks1->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Links(W), Case.Links);
    EXPECT_EQ(DocumentText(W.Editor().EditData()).toStdString(),
              "see www.example.com or write to me@example.org today");
    EXPECT_TRUE(W.Editor().Modified());
    W.Editor().Undo();
    QApplication::processEvents();
    EXPECT_EQ(NativeItems(W.Editor()) == Before, Case.Undoable);
  }
}

TEST(Hyperlinks, AReadOnlyDocumentKeepsItsText) {
  for (bool Select : {false, true}) {
    SCOPED_TRACE(Select ? "selection" : "whole document");
    TWindowHome Home;
    TWindow W;
    ASSERT_TRUE(W.Editor().InsertText("see www.example.com today", false));
    W.Editor().SetReadOnly(true);
    if (Select)
      W.Editor().SelectAll();
    const std::string Before = NativeItems(W.Editor());
    W->ScanforHyperlinks1->trigger();
    QApplication::processEvents();
    EXPECT_EQ(NativeItems(W.Editor()), Before);
    EXPECT_EQ(Links(W), "");
    EXPECT_GT(W.Beeps, 0);
  }
}

TEST(Hyperlinks, LinksReadFromAFileKeepTheirTargetsAsText) {
  TWindowHome Home;
  TempDir Folder;
  const std::string File = Folder.File("links.rtf");
  WriteFileBytes(File,
                 "{\\rtf1\\ansi Read {\\field{\\*\\fldinst HYPERLINK \"https://example.com/x\"}"
                 "{\\fldrslt here}} now\\par}");
  TWindow W;
  W->FFileToOpen = File;
  W->FShowOpenWindow = false;
  ASSERT_TRUE(W->Open1Click());
  QApplication::processEvents();
  // The link keeps the look the file gives it; only plain web addresses take the link style.
  EXPECT_EQ(Links(W), "here -> https://example.com/x (not in the link style)\n");
}

TEST(Hyperlinks, RemoveHyperlinksAsksFirst) {
  struct TCase {
    const char* Name;
    bool Select;  // the first link only
    int Answer;
    const char* Left;
    const char* Caption;
  };
  const TCase Cases[] = {
      {"the whole document", false, QMessageBox::Yes, "", "Hyperlinks"},
      {"the selection", true, QMessageBox::Yes, "second -> https://two.example/\n",
       "Hyperlinks (Selection)"},
      {"cancelled", false, QMessageBox::Cancel,
       "first -> https://one.example/\nsecond -> https://two.example/\n", "Hyperlinks"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TWindowHome Home;
    TWindow W;
    W.Type("A ");
    ASSERT_TRUE(W.Actions->InsertHyperlink("first", "https://one.example/"));
    W.Type(" and ");
    ASSERT_TRUE(W.Actions->InsertHyperlink("second", "https://two.example/"));
    QApplication::processEvents();
    const std::string Before = NativeItems(W.Editor());
    if (Case.Select)
      W.Editor().SetSelectionBounds(0, 1, FirstLink(W), 6);
    // The "Remove" menu names what it removes.
    auto* Remove = W.Find<QMenu>("Remove1");
    ASSERT_NE(Remove, nullptr);
    Remove->popup(W->mapToGlobal(QPoint(30, 30)));
    QApplication::processEvents();
    EXPECT_EQ(W->RemoveHyperlinks1->text().toStdString(), Case.Caption);
    W.Boxes.clear();
    W.BoxAnswer = Case.Answer;
    QTest::mouseClick(Remove, Qt::LeftButton, {},
                      Remove->actionGeometry(W->RemoveHyperlinks1).center());
    QApplication::processEvents();
    Remove->hide();
    ASSERT_EQ(W.Boxes.size(), 1u);
    EXPECT_EQ(W.Boxes[0].Text, "Are you sure you want to remove hyperlinks?");
    EXPECT_EQ(W.Boxes[0].Title, "Confirm");
    EXPECT_EQ(Links(W), Case.Left);
    EXPECT_EQ(DocumentText(W.Editor().EditData()).toStdString(), "A first and second");
    // The plain text has no tag left.
    if (Case.Answer == QMessageBox::Yes && !Case.Select)
      for (int32_t I = 0; I < W.Editor().EditData().GetItemCount(); ++I)
        EXPECT_EQ(W->TagToText(W.Editor().EditData().GetItemTag(I)), "");
    if (Case.Select) {
      W.Editor().Undo();
      QApplication::processEvents();
      EXPECT_EQ(NativeItems(W.Editor()), Before);
    }
  }
}

TEST(Hyperlinks, SavedLinksKeepTheirTargets) {
  TWindowHome Home;
  TWindow W;
  MakeLinkDocument(W, "", "https://example.com/a");
  TMemoryStream Rtf;
  ASSERT_TRUE(W.Editor().SaveRTFToStream(Rtf, false));
  EXPECT_NE(Rtf.Bytes().find("https://example.com/a"), std::string::npos);
}

}  // namespace
}  // namespace mvx::test

#include "HyperlinksTest.moc"
