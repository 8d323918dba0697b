// The file commands: New, Open of native and RTF files by their extension, Save and Save As
// through a temporary file renamed over the target, and what a failure leaves behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QFileDialog>

#include <filesystem>
#include <functional>

#include "tests/app/actions/ActionsFixture.h"
#include "platform/StringList.h"
#include "tests/support/TestSupport.h"

namespace mvx::test {
namespace {

namespace fs = std::filesystem;

// Runs the action pack's file commands on real files in a temporary folder and compares the
// editor, the reported changes and the recorded message boxes afterwards. A test loads known text,
// scripts the file name if a dialog would be asked, then triggers an action or calls the pack
// directly. Answer replaces the pack's question for a name with a queue, and Asked keeps the
// filter and the save flag of each request. Boxes and Changes of the fixture only grow, so looped
// cases clear them before counting.
class ActionsFilesTest : public testing::Test, public ActionsFixture {
public:
  // The names the file dialog answers, in turn; none left: cancelled.
  void Answer(std::vector<std::string> Names) {
    // Sizes checked later count only the requests made since this call.
    Asked.clear();
    // The lambda is mutable because it uses up its own copy of the names; another Answer drops
    // what was left of the queue.
    Actions.AskFileName = [this, Names = std::move(Names)](const QString& Filter, bool Save, QString& FileName) mutable {
      Asked.push_back({Filter.toStdString(), Save});
      if (Names.empty())
        return false;
      FileName = QString::fromStdString(Names.front());
      Names.erase(Names.begin());
      return true;
    };
  }
  std::vector<std::pair<std::string, bool>> Asked;
  TempDir Dir;
};

// Unless told otherwise the names come from a file dialog in the start folder.
TEST_F(ActionsFilesTest, TheFileDialogAsksInTheStartFolder) {
  // Answer is not called in this test, so the pack's own question for a name must be in place and
  // a real dialog opens.
  ASSERT_TRUE(Actions.AskFileName);
  Actions.SetStartFolder(Dir.Path());
  WriteFileBytes(Dir.File("pick.rtf"), "{\\rtf1\\ansi picked\\par}");
  Load({"old"});
  std::string Folder;
  // Has to be set up before Trigger, which does not return until the modal dialog closes; the
  // timer behind it fires inside the dialog's own event loop.
  WhenDialogShows([&](QWidget& Dialog) {
    auto* Files = dynamic_cast<QFileDialog*>(&Dialog);
    ASSERT_NE(Files, nullptr);
    Folder = Files->directory().absolutePath().toStdString();
    Files->selectFile(QString::fromStdString(Dir.File("pick.rtf")));
    // accept is a protected slot of QFileDialog, so it is invoked by name through the meta-object.
    QMetaObject::invokeMethod(Files, "accept");
  });
  Trigger(Actions.mvActionOpen1);
  // Symbolic links in the temporary path are resolved on the expected side, so the dialog has to
  // stand in the real folder.
  EXPECT_EQ(Folder, fs::canonical(Dir.Path()).string());
  EXPECT_TRUE(Actions.LastSucceeded());
  EXPECT_EQ(Actions.FileName(), Dir.File("pick.rtf"));
}

TEST_F(ActionsFilesTest, SaveAsAsksOnceThenSaveWritesTheSameFile) {
  Load({"one two"});
  F.Editor.SetModified(true);
  // The name comes without an extension; the save is expected to add the native one, so "doc"
  // becomes "doc.mvd" below.
  Answer({Dir.File("doc")});
  Trigger(Actions.mvActionSave1);  // a new document: Save asks for a name
  EXPECT_TRUE(Actions.LastSucceeded());
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_TRUE(Asked[0].second);
  const std::string Saved = Dir.File("doc.mvd");
  // The editor is written out afresh for the comparison, so the file must hold the whole current
  // document, byte for byte.
  EXPECT_EQ(ReadFileBytes(Saved), F.NativeBytes());
  EXPECT_FALSE(F.Editor.Modified());
  EXPECT_EQ(Actions.FileName(), Saved);
  ASSERT_EQ(Changes.size(), 1u);
  EXPECT_FALSE(Changes[0].IsNew);
  EXPECT_EQ(Changes[0].FileName, Saved);
  EXPECT_EQ(Changes[0].Format, mvx::app::mvffNative);

  // Offset 8 is the caret behind the seven characters of "one two", so the insertion gives "one
  // two three" and the second save has different bytes to write.
  Select(0, 8, 0);
  F.Editor.InsertText(" three", false);
  Actions.UpdateStates();
  Trigger(Actions.mvActionSave1);
  EXPECT_TRUE(Actions.LastSucceeded());
  EXPECT_EQ(Asked.size(), 1u);  // not asked again
  EXPECT_EQ(ReadFileBytes(Saved), F.NativeBytes());
  // Nothing but the document is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir.Path()), fs::directory_iterator()), 1);
  // The file has the permissions of a new file, not those of a private temporary one.
  struct stat Info {};
  ASSERT_EQ(stat(Saved.c_str(), &Info), 0);
  // The mask can only be read by setting it, so it is set to 0 and put back at once. With a mask
  // of 022 the file must have mode 0644, where a file made by mkstemp would have 0600.
  const mode_t Mask = umask(0);
  umask(Mask);
  EXPECT_EQ(Info.st_mode & 0777, 0666 & ~Mask);
}

TEST_F(ActionsFilesTest, AFailedOrCancelledSaveKeepsTheDocumentModified) {
  const fs::path Locked = fs::path(Dir.Path()) / "locked";
  fs::create_directory(Locked);
  // Read and execute let the folder be entered and listed, which the emptiness check at the end
  // needs, but nothing can be created in it.
  fs::permissions(Locked, fs::perms::owner_read | fs::perms::owner_exec);
  // A folder that already bears the target's name: a file cannot be renamed over it, so this save
  // fails at its last step if the temporary file was written first.
  fs::create_directory(Dir.File("folder.mvd"));
  WriteFileBytes(Dir.File("file"), "x");
  const bool Root = geteuid() == 0;  // root writes into the locked folder
  struct TCase {
    const char* Name;
    std::vector<std::string> Answers;
    bool Reported;
  };
  // Each case fails for its own reason. The one in /proc fails for root as well, so an unwritable
  // folder is covered even when the permission case is left out. Cancelling counts as not
  // succeeded too, but shows no box.
  std::vector<TCase> Cases = {
      {"a missing folder", {Dir.File("none/doc.mvd")}, true},
      {"a file's name as the folder", {Dir.File("file/doc.mvd")}, true},
      {"the name of a folder", {Dir.File("folder.mvd")}, true},
      {"a folder no one writes in", {"/proc/doc.mvd"}, true},
      {"another format", {Dir.File("doc.rtf")}, true},
      {"cancelled", {}, false},
  };
  if (!Root)
    Cases.push_back({"a folder without write permission", {(Locked / "doc.mvd").string()}, true});
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Load({"one two"});
    F.Editor.SetModified(true);
    Boxes.clear();
    Changes.clear();
    Answer(Case.Answers);
    Trigger(Actions.mvActionSaveAs1);
    EXPECT_FALSE(Actions.LastSucceeded());
    // The flag was set before the save, so this proves that a failure does not clear it.
    EXPECT_TRUE(F.Editor.Modified());
    EXPECT_TRUE(Changes.empty());
    ASSERT_EQ(Boxes.size(), Case.Reported ? 1u : 0u);
    if (Case.Reported) {
      EXPECT_EQ(Boxes[0].first, "Error");
      // rfind with position 0 looks only at the start, so this tests that the message begins with
      // the phrase; the next check wants the file's name somewhere in it.
      EXPECT_EQ(Boxes[0].second.rfind("Error saving file.", 0), 0u) << Boxes[0].second;
      EXPECT_NE(Boxes[0].second.find(Case.Answers[0]), std::string::npos) << Boxes[0].second;
    }
  }
  // No temporary file is left behind.
  EXPECT_TRUE(fs::is_empty(Dir.File("folder.mvd")));
  if (!Root)
    EXPECT_TRUE(fs::is_empty(Locked));
  // The three entries are the ones made above: "locked", "folder.mvd" and "file". A leftover
  // temporary file would be a fourth.
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir.Path()), fs::directory_iterator()), 3);
  fs::permissions(Locked, fs::perms::owner_all);
}

TEST_F(ActionsFilesTest, OpenReadsNativeAndRTFFilesByTheirExtension) {
  // A native file written by the editor, and RTF written by hand.
  Load({"native one", "native two"});
  // The upper-case extension checks that the choice of format ignores case.
  const std::string Native = Dir.File("n.MVD");
  // Saved through the editor and not the pack, so the pack has not yet met this file name when it
  // opens it.
  ASSERT_TRUE(F.Editor.SaveMVF(Native, false));
  WriteFileBytes(Dir.File("r.rtf"), "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 rich {\\b bold}\\par second\\par}");
  struct TCase {
    std::string File;
    int Format;
    const char* After;
  };
  // The native text has style 0 and so shows no brackets. The RTF names no size, so it gets RTF's
  // default of 12 points, which differs from style 0 and shows as "s12"; the bold group becomes a
  // piece of its own after "/", and \par starts the next paragraph at "|".
  const TCase Cases[] = {
      {Native, mvx::app::mvffNative, "native one|native two"},
      {Dir.File("r.rtf"), mvx::app::mvffRTF, "[s12]rich /[Bs12]bold|[s12]second"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.File);
    Load({"old text"});
    // Set so that the check after opening shows the flag being cleared by Open, not left clear by
    // Load.
    F.Editor.SetModified(true);
    Changes.clear();
    Answer({Case.File});
    Trigger(Actions.mvActionOpen1);
    EXPECT_TRUE(Actions.LastSucceeded());
    EXPECT_EQ(Describe(F.Editor), Case.After);
    EXPECT_FALSE(F.Editor.Modified());
    EXPECT_EQ(F.Editor.GetUndoType(), 0);
    EXPECT_EQ(Actions.FileName(), Case.File);
    EXPECT_EQ(Actions.FileFormat(), Case.Format);
    ASSERT_EQ(Changes.size(), 1u);
    EXPECT_FALSE(Changes[0].IsNew);
    EXPECT_EQ(Changes[0].FileName, Case.File);
    EXPECT_EQ(Changes[0].Format, Case.Format);
  }
}

TEST_F(ActionsFilesTest, AFileThatCannotBeOpenedLeavesTheDocument) {
  WriteFileBytes(Dir.File("bad.mvd"), "this is no document");
  WriteFileBytes(Dir.File("bad.rtf"), "{\\rtf1 cut short");
  WriteFileBytes(Dir.File("doc.odt"), "PK");
  // Three kinds of failure: content that is not a document, a file that does not exist, and an
  // extension the pack does not open.
  for (const std::string& File : {Dir.File("bad.mvd"), Dir.File("none.rtf"), Dir.File("doc.odt")}) {
    SCOPED_TRACE(File);
    Load({"kept text"});
    F.Editor.SetModified(true);
    // The full native bytes are kept, so a change to styles or other data that Describe leaves out
    // would be noticed as well.
    const std::string Before = F.NativeBytes();
    Boxes.clear();
    Changes.clear();
    EXPECT_FALSE(Actions.Open(File));
    EXPECT_EQ(F.NativeBytes(), Before);
    EXPECT_TRUE(F.Editor.Modified());
    EXPECT_TRUE(Changes.empty());
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].first, "Error");
    EXPECT_EQ(Boxes[0].second.rfind("Error loading file.", 0), 0u) << Boxes[0].second;
    EXPECT_NE(Boxes[0].second.find(File), std::string::npos);
  }
}

// A new window's empty document is read into directly; a failure leaves it empty.
TEST_F(ActionsFilesTest, AFileThatCannotBeOpenedInAnEmptyWindowLeavesItEmpty) {
  WriteFileBytes(Dir.File("bad.mvd"), "0 1\nthis is no document");
  WriteFileBytes(Dir.File("good.rtf"), "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 text\\par}");
  for (const std::string& File : {Dir.File("bad.mvd"), Dir.File("none.rtf")}) {
    SCOPED_TRACE(File);
    // One empty paragraph stands for the new window's document; Describe gives an empty string for
    // it.
    Load({""});
    Boxes.clear();
    EXPECT_FALSE(Actions.Open(File));
    EXPECT_EQ(Describe(F.Editor), "");
    EXPECT_FALSE(F.Editor.Modified());
    EXPECT_EQ(Boxes.size(), 1u);
  }
  // The same pack and editor still open a good file after the failures.
  Load({""});
  EXPECT_TRUE(Actions.Open(Dir.File("good.rtf")));
  EXPECT_EQ(Describe(F.Editor), "[s12]text");
}

TEST_F(ActionsFilesTest, NewEmptiesTheDocumentAndForgetsItsFile) {
  Load({"one", "two"});
  // Gives the document a file name, so that there is one for New to forget.
  ASSERT_TRUE(Actions.SaveTo(Dir.File("a.mvd")));
  Select(0, 1, 0);
  F.Editor.InsertText("x", false);
  // A property besides the text edit, so that New must clear the document's properties as well as
  // its paragraphs.
  F.Editor.DocProperties().Add("Subject=x");
  // Drops what the save reported, so the one change counted below is New's.
  Changes.clear();
  Trigger(Actions.mvActionNew1);
  EXPECT_TRUE(Actions.LastSucceeded());
  // Either form of an empty document passes: no items at all, or a single empty paragraph, whose
  // text is a line break.
  EXPECT_EQ(F.Text(), F.Editor.EditData().GetItemCount() == 0 ? "" : "\n");
  EXPECT_FALSE(F.Editor.Modified());
  EXPECT_EQ(F.Editor.GetUndoType(), 0);
  EXPECT_EQ(F.Editor.DocProperties().Count(), 0);
  EXPECT_EQ(Actions.FileName(), "");
  ASSERT_EQ(Changes.size(), 1u);
  EXPECT_TRUE(Changes[0].IsNew);
  // The next Save asks for a name.
  Answer({});
  // With no names to give, the dialog counts as cancelled and Save fails; the single request
  // proves that the old name was not reused.
  EXPECT_FALSE(Actions.Save());
  EXPECT_EQ(Asked.size(), 1u);
}

// Every RTF file of the corpus (written by pandoc's test suite) opens; saved as a native file and
// opened again it is the same document; LibreOffice's RTF of the same native file opens too.
TEST_F(ActionsFilesTest, RealFilesOpenAndComeBackFromTheNativeFormat) {
  const std::string Corpus = CorpusDir();
  if (Corpus.empty())
    GTEST_SKIP() << "no shared corpus";
  int Opened = 0;
  for (const auto& Entry : fs::directory_iterator(fs::path(Corpus) / "rtf-pandoc")) {
    if (Entry.path().extension() != ".rtf")
      continue;
    const std::string File = Entry.path().string();
    SCOPED_TRACE(File);
    Load({"old"});
    Boxes.clear();
    // Only files with "malformed" in their path may fail to open; a refusal of any other is an
    // error.
    const bool Malformed = File.find("malformed") != std::string::npos;
    if (!Actions.Open(File)) {
      // A malformed file may be refused, with a message; the document stays.
      EXPECT_TRUE(Malformed);
      EXPECT_EQ(Describe(F.Editor), "old");
      EXPECT_EQ(Boxes.size(), 1u);
      continue;
    }
    ++Opened;
    EXPECT_TRUE(Boxes.empty());
    EXPECT_GT(F.Editor.GetItemCount(), 0);
    // The round trip is compared by description: text, character looks, alignment and kinds of
    // items, not every property.
    const std::string Before = Describe(F.Editor);
    ASSERT_TRUE(Actions.SaveTo(Dir.File("copy.mvd")));
    // Replaces the text first, so an Open that did nothing could not pass as a match.
    Load({"other"});
    ASSERT_TRUE(Actions.Open(Dir.File("copy.mvd")));
    EXPECT_EQ(Describe(F.Editor), Before);
    EXPECT_EQ(Actions.FileFormat(), mvx::app::mvffNative);
  }
  // Keeps the test from passing on a corpus folder with few or no files in it.
  EXPECT_GE(Opened, 14);
}

// Compressed files go to the operation the window supplies; the pack adopts the file only when
// the operation did its work, and adds no message of its own to a refused open or insert.
TEST_F(ActionsFilesTest, CompressedFilesGoThroughTheCustomOperation) {
  using R = mvx::app::TmvActionsResource;
  struct TCase {
    const char* Name;
    std::function<bool(R& A, const std::string& File)> Run;
    int Operation;
    bool Succeeds;
    bool Adopted;         // the pack takes the file as the document's
    size_t Boxes;         // the pack's own messages
  };
  auto OpenIt = [](R& A, const std::string& F) { return A.Open(F); };
  auto InsertIt = [](R& A, const std::string& F) { return A.InsertFile(F); };
  // The operation is called with 0 for an open and 3 for an insert. Only the open that succeeded
  // changes the document's file; an inserted file leaves the name and format alone.
  const TCase Cases[] = {
      {"open done", OpenIt, 0, true, true, 0},
      {"open refused", OpenIt, 0, false, false, 0},
      {"insert done", InsertIt, 3, true, false, 0},
      {"insert refused", InsertIt, 3, false, false, 0},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Changes.clear();
    Boxes.clear();
    Load({"kept"});
    std::vector<std::pair<int, std::string>> Calls;
    Actions.CustomFileOperation = [&](int Operation, const std::string& FileName, bool& Cancelled) {
      Calls.push_back({Operation, FileName});
      // Marks a false result as a failure and not as the user's cancelling.
      Cancelled = false;
      return Case.Succeeds;
    };
    // The first four letters make the name, "open.MVC" or "inse.MVC". No such file is created, so
    // the pack must hand the name on without reading it.
    const std::string File = Dir.File(std::string(Case.Name).substr(0, 4) + ".MVC");
    // Read anew for each case, since the first one changes the name.
    const std::string Before = Actions.FileName();
    EXPECT_EQ(Case.Run(Actions, File), Case.Succeeds);
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].first, Case.Operation);
    EXPECT_EQ(Calls[0].second, File);
    EXPECT_EQ(Boxes.size(), Case.Boxes);
    EXPECT_EQ(Changes.size(), Case.Adopted ? 1u : 0u);
    EXPECT_EQ(Actions.FileName(), Case.Adopted ? File : Before);
    if (Case.Adopted)
      EXPECT_EQ(Actions.FileFormat(), mvx::app::mvffCustom);
  }
}

TEST_F(ActionsFilesTest, SaveAsOfACompressedNameSavesThroughTheCustomOperation) {
  Actions.CustomFilter = "Compressed Marrowlet Document (*.mvc)";
  for (bool Succeeds : {true, false}) {
    SCOPED_TRACE(Succeeds ? "stored" : "failed");
    Changes.clear();
    Boxes.clear();
    Load({"words"});
    F.Editor.SetModified(true);
    int Saves = 0;
    Actions.CustomFileOperation = [&](int Operation, const std::string&, bool&) {
      // A save reaches the operation as 1.
      EXPECT_EQ(Operation, 1);
      ++Saves;
      return Succeeds;
    };
    Answer({Dir.File("packed.mvc")});
    Trigger(Actions.mvActionSaveAs1);
    ASSERT_EQ(Asked.size(), 1u);
    // The window's own filter must be among those offered in the dialog.
    EXPECT_NE(Asked[0].first.find("Compressed Marrowlet Document (*.mvc)"), std::string::npos);
    EXPECT_EQ(Saves, 1);
    EXPECT_EQ(Actions.LastSucceeded(), Succeeds);
    EXPECT_EQ(F.Editor.Modified(), !Succeeds);
    EXPECT_EQ(Changes.size(), Succeeds ? 1u : 0u);
    // Unlike a refused open or insert, where the operation is left to explain itself, a failed
    // save gets a box from the pack.
    EXPECT_EQ(Boxes.size(), Succeeds ? 0u : 1u) << "a failed save is the pack's to report";
  }
}

TEST_F(ActionsFilesTest, WithoutTheCustomOperationCompressedFilesAreRefused) {
  Load({"kept"});
  // Each test has a fixture of its own, so no operation from the tests above is still set here.
  EXPECT_FALSE(Actions.Open(Dir.File("doc.mvc")));
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_TRUE(Changes.empty());
}

}  // namespace
}  // namespace mvx::test
