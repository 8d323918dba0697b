// The remaining shell commands on the offscreen main window: extending and deleting the
// selection, page breaks, the spell check and the thesaurus, hyperlinks made while typing, mail
// through a stand-in xdg-email and the import through stand-in converters.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "app/ui/SpellCheckDialog.h"
#include "app/ui/ThesaurusDialog.h"
#include "engine/layout/PrintComponent.h"
#include "engine/model/FontInfo.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "tests/app/window/WindowFixture.h"

namespace mvx::test {
namespace {

namespace fs = std::filesystem;

// Plays a user at the main window: commands are triggered through their actions and buttons, and
// the text, selection, message boxes and files they leave are checked. A test that meets a dialog
// first puts a lambda into RunCommandDialog, or a TImportAnswer into RunFileWindow; the window
// calls it with the dialog, and what it returns is the dialog's result. Outside programs are shell
// scripts in the folder that TStandIns makes the PATH, steered by environment variables, so these
// are set before the command that starts the program. Mail runs beside the window, so those tests
// wait for a file or a message box before they check anything.
void Trigger(TWindow& W, const char* Item) {
  QAction* Action = W.Find<QAction>(Item);
  ASSERT_NE(Action, nullptr) << Item;
  ASSERT_TRUE(Action->isEnabled()) << Item;
  Action->trigger();
  QApplication::processEvents();
}

// Item numbers count from 0 and offsets from 1, an offset being the place before that character.
// In "delta epsilon", 13 characters long, offset 1 is the start and 14 the end.
struct TSelection {
  int32_t StartNo, StartOffs, EndNo, EndOffs;
  bool operator==(const TSelection&) const = default;
};
// Lets a failed comparison print the bounds, such as (0, 7)-(1, 14), instead of raw bytes.
std::ostream& operator<<(std::ostream& Os, const TSelection& S) {
  return Os << "(" << S.StartNo << ", " << S.StartOffs << ")-(" << S.EndNo << ", " << S.EndOffs
            << ")";
}
TSelection Selection(TWindow& W) {
  TSelection S{};
  W.Editor().GetSelectionBounds(S.StartNo, S.StartOffs, S.EndNo, S.EndOffs, true);
  return S;
}

// Programs the window runs, as shell scripts in a folder that is the whole PATH (so no
// installed program of the same name is found).
class TStandIns {
public:
  // PATH is replaced and not extended, so a script has to name outside tools by their full path,
  // as /bin/cp and /bin/sleep below; the rest is done with what the shell has built in.
  TStandIns() { Environment.Set("PATH", Folder.Path()); }
  // The interpreter line holds a full path, so it works with the replaced PATH. Without the
  // execute permission set afterwards the script could not be started as a program.
  void Add(const std::string& Name, const std::string& Script) {
    const std::string File = Folder.File(Name);
    WriteFileBytes(File, "#!/bin/sh\n" + Script);
    ::chmod(File.c_str(), 0755);
  }
  // Declared before Environment, so the folder exists when the constructor puts it into PATH and
  // is destroyed after Environment.
  TempDir Folder;
  TScopedEnvironment Environment;
};

// A file that is missing or empty gives an empty result and no error, and the line break at the
// end adds no empty last line. Callers check the count before they index.
std::vector<std::string> Lines(const std::string& File) {
  std::vector<std::string> Result;
  std::ifstream In(File);
  for (std::string Line; std::getline(In, Line);)
    Result.push_back(Line);
  return Result;
}

// --- Selection, Delete, page breaks -------------------------------------------------------

TEST(ShellCommands, SelectFromTopAndToBottom) {
  // The selection takes in the whole word around the caret. Offset 9 in "alpha beta gamma" is
  // "alpha be|ta": to the bottom it starts at 7, before "beta", and from the top it ends at 11,
  // after "beta". Likewise 3 in "delta epsilon" is "de|lta", which ends at 6.
  struct TCase {
    const char* Item;
    int32_t CaretItem, CaretOffs;
    TSelection Expected;
    const char* Text;
  };
  // "alpha beta gamma" and "delta epsilon"; the caret in the middle of a word.
  const TCase Cases[] = {
      {"SelecttoBottom1", 0, 9, {0, 7, 1, 14}, "beta gamma\ndelta epsilon"},
      {"SelectfromTop1", 0, 9, {0, 1, 0, 11}, "alpha beta"},
      {"SelectfromTop1", 1, 3, {0, 1, 1, 6}, "alpha beta gamma\ndelta"},
      {"SelecttoBottom1", 1, 9, {1, 7, 1, 14}, "epsilon"},
  };
  // One window serves all the cases, since they change only the caret and the selection and leave
  // the text alone.
  TWindowHome Home;
  TWindow W;
  W.Type("alpha beta gamma");
  W.Key(Qt::Key_Return);
  W.Type("delta epsilon");
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Item) + " " + std::to_string(Case.CaretItem) + ":" +
                 std::to_string(Case.CaretOffs));
    W.PlaceCaret(Case.CaretItem, Case.CaretOffs);
    Trigger(W, Case.Item);
    EXPECT_EQ(Selection(W), Case.Expected);
    std::string Selected = W.Editor().GetSelText();
    // The expected texts separate paragraphs by a line feed alone, so carriage returns are dropped
    // before the comparison.
    std::erase(Selected, '\r');
    EXPECT_EQ(Selected, Case.Text);
  }
}

TEST(ShellCommands, DeleteRemovesTheSelectionAsOneStep) {
  TWindowHome Home;
  TWindow W;
  W.Type("keep this and that");
  // Nothing selected: the item is disabled, and the command deletes nothing.
  W.PlaceCaret(0, 6);
  EXPECT_FALSE(W.Find<QAction>("Delete1")->isEnabled());
  // Called directly, because Trigger would fail on the disabled action.
  W->Delete1Click();
  EXPECT_EQ(W.Text(), "keep this and that");
  // Offset 6 lies before "this" and 15 before "that", so the nine characters "this and " go and
  // "keep that" remains.
  W.Editor().SetSelectionBounds(0, 6, 0, 15);
  W->MarrowViewEdit1Select();  // what the editor's selection report runs
  Trigger(W, "Delete1");
  EXPECT_EQ(W.Text(), "keep that");
  EXPECT_TRUE(W.Editor().Modified());
  // A single Undo has to bring back the whole selection, not one character or word of it.
  W.Editor().Undo();
  EXPECT_EQ(W.Text(), "keep this and that");
}

TEST(ShellCommands, ViewPageBreaksCountsThePages) {
  TWindowHome Home;
  TWindow W;
  W.Type("Page one");
  W.Key(Qt::Key_Return);
  W.Type("Page two");
  W->btnFileClick(9);  // a page break before the caret's paragraph
  W.Key(Qt::Key_Return);
  W.Type("Page three");
  W->btnFileClick(9);
  // The two breaks stand before the second and the third paragraph, which makes three pages. The
  // panel's text and the print component have to agree on that.
  Trigger(W, "ViewPageBreaks1");
  EXPECT_EQ(W->InfoPanel->text().toStdString(), "3 Pages");
  EXPECT_EQ(W->Print().GetPagesCount(), 3);
}

// --- Spelling and the thesaurus ----------------------------------------------------------------

// One answer of the spell check dialog: the word it must show, then the button; for Change
// either a text typed into "Change to" or a suggestion picked from the list.
struct TSpellAnswer {
  const char* Word;
  const char* Button;
  // Null leaves the text that the dialog itself offers in "Change to".
  const char* ChangeTo = nullptr;
  const char* Pick = nullptr;
};

TEST(ShellCommands, SpellCheckWalksTheMisspelledWords) {
  // Answers holds the words in the order the check must reach them. Completed tells whether the
  // message about the finished check is the last box; it is false where the user closes the dialog
  // early.
  struct TCase {
    const char* Name;
    const char* Typed;
    std::vector<TSpellAnswer> Answers;
    const char* Result;
    bool Completed;
  };
  const TCase Cases[] = {
      {"change and ignore",
       "Thiss is a tesst of speling",
       {{"Thiss", "btnChange", "This"},
        {"tesst", "btnIgnore"},
        {"speling", "btnChange", nullptr, "spelling"}},
       "This is a tesst of spelling",
       true},
      {"ignore all skips the word from then on",
       "tesst one tesst two speling",
       {{"tesst", "btnIgnoreAll"}, {"speling", "btnIgnore"}},
       "tesst one tesst two speling",
       true},
      {"close stops the check",
       "Thiss is a tesst",
       {{"Thiss", "btnClose"}},
       "Thiss is a tesst",
       false},
      {"a document without misspellings", "This is right", {}, "This is right", true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Home and window are made anew for each case, so neither text nor message boxes carry over.
    TWindowHome Home;
    TWindow W;
    W.Type(Case.Typed);
    // Lives outside the lambda so that it can be compared with the number of answers after the
    // command: a smaller count means that the check ended before reaching all the expected words.
    size_t Answered = 0;
    W->RunCommandDialog = [&](QWidget& Window) {
      auto* Dialog = dynamic_cast<mvx::app::TSpellCheckDialog*>(&Window);
      // EXPECT and an explicit return are used because the ASSERT macros return nothing, which a
      // lambda with an int result does not allow. The casts to int keep the types of all its
      // return statements equal.
      EXPECT_NE(Dialog, nullptr);
      if (Dialog == nullptr)
        return int(QDialog::Rejected);
      // Ends when the dialog has finished or the answers are used up, so an unexpected further
      // word cannot make it read past the list. With no answers the body does not run at all.
      while (!Dialog->Finished() && Answered < Case.Answers.size()) {
        const TSpellAnswer& Answer = Case.Answers[Answered++];
        EXPECT_EQ(Dialog->Word(), Answer.Word);
        EXPECT_EQ(W.Editor().GetSelText(), Answer.Word);  // the word is shown selected
        // The first suggestion is offered.
        EXPECT_GT(Dialog->Suggestions->count(), 0);
        // The check above does not stop the test, so an empty list has to be kept away from
        // item(0).
        if (Dialog->Suggestions->count() > 0)
          EXPECT_EQ(Dialog->ChangeTo->text(), Dialog->Suggestions->item(0)->text());
        if (Answer.Pick != nullptr) {
          // The suggestion is looked up by its exact text, so its place in the list does not
          // matter. Making it the current item must by itself carry it into "Change to", which is
          // checked before the button is clicked.
          const auto Found = Dialog->Suggestions->findItems(Answer.Pick, Qt::MatchExactly);
          EXPECT_FALSE(Found.isEmpty());
          if (!Found.isEmpty())
            Dialog->Suggestions->setCurrentItem(Found.front());
          EXPECT_EQ(Dialog->ChangeTo->text().toStdString(), Answer.Pick);
        }
        // Comes after the pick, so a typed text would win if an answer had both.
        if (Answer.ChangeTo != nullptr)
          Dialog->ChangeTo->setText(Answer.ChangeTo);
        Dialog->findChild<QPushButton*>(Answer.Button)->click();
        // Close ends the dialog with words still open, so the lambda returns at once without
        // asking Finished() again.
        if (std::string(Answer.Button) == "btnClose")
          return Dialog->result();
      }
      return Dialog->result();
    };
    // This test starts the check by its command number; the later ones go through the SpellCheck1
    // action and the btnSpellCheck button.
    W->btnFileClick(11);
    EXPECT_EQ(Answered, Case.Answers.size());
    EXPECT_EQ(W.Text(), Case.Result);
    // The list is tested for being empty first, because the closed check may leave no box and
    // back() needs one.
    const bool Completed =
        !W.Boxes.empty() && W.Boxes.back().Text == "The spelling check is complete.";
    EXPECT_EQ(Completed, Case.Completed);
  }
}

TEST(ShellCommands, SpellCheckGoesThroughTableCells) {
  TWindowHome Home;
  TWindow W;
  W.Type("Firstt");
  // One row of three columns, so the cells used below are (0, 0) and (0, 2).
  ASSERT_TRUE(W->Actions().InsertTable(1, 3));
  W.Type("Lastt");  // after the table
  TCustomMVData& Data = W.Editor().EditData();
  TMVTableItemInfo* Table = nullptr;
  // The cast gives null for an item that is not a table, and the loop stops at the first one that
  // is.
  for (int32_t I = 0; I < Data.GetItemCount() && Table == nullptr; ++I)
    Table = dynamic_cast<TMVTableItemInfo*>(Data.GetItem(I));
  ASSERT_NE(Table, nullptr);
  // The first and the last cell get text; the middle one stays empty.
  for (auto [Col, Text] : {std::pair{0, "Thiss cell"}, std::pair{2, "Secnd"}}) {
    Table->EditCell(0, Col);
    // While a cell is being edited, text inserted through the main editor lands in that cell. The
    // cell's editor is closed after each text, before the next cell is opened.
    ASSERT_TRUE(W.Editor().InsertText(Text, false));
    Table->DestroyInplaceEditor(true);
  }
  // The order is that of the document: the text before the table, the cells from left to right,
  // then the text after it. The empty middle cell brings no stop.
  const std::vector<TSpellAnswer> Answers = {{"Firstt", "btnChange", "First"},
                                             {"Thiss", "btnChange", "This"},
                                             {"Secnd", "btnIgnore"},
                                             {"Lastt", "btnChange", "Last"}};
  size_t Answered = 0;
  W->RunCommandDialog = [&](QWidget& Window) {
    // The cast to a reference throws if another window comes up, so no null check is needed here.
    auto& Dialog = dynamic_cast<mvx::app::TSpellCheckDialog&>(Window);
    while (!Dialog.Finished() && Answered < Answers.size()) {
      const TSpellAnswer& Answer = Answers[Answered++];
      EXPECT_EQ(Dialog.Word(), Answer.Word);
      // The innermost editor is the cell's own while the check is inside the table, and the main
      // editor for the text around it. Asking the main editor alone would not cover both.
      EXPECT_EQ(W.Editor().GetInnermostEditor().GetSelText(), Answer.Word);
      if (Answer.ChangeTo != nullptr)
        Dialog.ChangeTo->setText(Answer.ChangeTo);
      Dialog.findChild<QPushButton*>(Answer.Button)->click();
    }
    return Dialog.result();
  };
  Trigger(W, "SpellCheck1");
  EXPECT_EQ(Answered, Answers.size());
  EXPECT_EQ(Data.GetItemTextA(0), "First");
  // The last item is the paragraph typed after the table; its number depends on how many items
  // come before it, so it is taken from the count.
  EXPECT_EQ(Data.GetItemTextA(Data.GetItemCount() - 1), "Last");
  // Joins the items of a cell with nothing between them, so the comparison does not depend on how
  // the changed text is divided into items.
  auto CellText = [&](int32_t Col) {
    const TCustomMVData& Cell = *Table->GetCell(0, Col)->GetMVData();
    std::string Text;
    for (int32_t I = 0; I < Cell.GetItemCount(); ++I)
      Text += Cell.GetItemTextA(I);
    return Text;
  };
  EXPECT_EQ(CellText(0), "This cell");
  EXPECT_EQ(CellText(2), "Secnd");
  // The cell's editor is closed again.
  EXPECT_EQ(&W.Editor().GetInnermostEditor(), &W.Editor());
  // Has to stop the test, as back() on an empty list is undefined.
  ASSERT_FALSE(W.Boxes.empty());
  EXPECT_EQ(W.Boxes.back().Text, "The spelling check is complete.");
}

TEST(ShellCommands, SpellCheckChangesUndoOneByOne) {
  TWindowHome Home;
  TWindow W;
  W.Type("Thiss tesst");
  W->RunCommandDialog = [&](QWidget& Window) {
    auto& Dialog = dynamic_cast<mvx::app::TSpellCheckDialog&>(Window);
    // Change moves on to the next misspelled word, so the second text set below answers "tesst"
    // and not "Thiss" again.
    Dialog.ChangeTo->setText("This");
    Dialog.Change();
    Dialog.ChangeTo->setText("test");
    Dialog.Change();
    return Dialog.result();
  };
  Trigger(W, "SpellCheck1");
  EXPECT_EQ(W.Text(), "This test");
  // Only the later change goes: "This test" becomes "This tesst", with the first correction still
  // in place. If the whole check were one step, "Thiss tesst" would come back.
  W.Editor().Undo();
  EXPECT_EQ(W.Text(), "This tesst");
}

TEST(ShellCommands, SpellingOptionsDriveLiveSpelling) {
  TWindowHome Home;
  TWindow W;
  auto* AutoSpell = W.Find<QToolButton>("btnAutoSpell");
  // On comes before off, so the second pass has a running live spelling to stop.
  for (const bool On : {true, false}) {
    SCOPED_TRACE(On);
    W->RunCommandDialog = [&](QWidget& Window) {
      // Found by its object name, so the test does not need the dialog's type.
      auto* Live = Window.findChild<QCheckBox*>("LiveSpelling");
      EXPECT_NE(Live, nullptr);
      if (Live != nullptr)
        Live->setChecked(On);
      return int(QDialog::Accepted);
    };
    W.Find<QToolButton>("btnSpellSetup")->click();
    QApplication::processEvents();
    // The toolbar button and the editor are checked apart, since one could follow the option
    // without the other.
    EXPECT_EQ(AutoSpell->isChecked(), On);
    EXPECT_EQ(W.Editor().LiveSpellingRunning(), On);
  }
  // The spell check leaves live spelling as the button has it.
  AutoSpell->click();
  // The loop ended with live spelling off and the click above turned it on again, so the
  // misspelled word is typed with it running.
  W.Type("Thiss");
  // Dismisses the dialog without an answer, so "Thiss" is still misspelled when the command
  // returns.
  W->RunCommandDialog = [](QWidget& Window) { return int(QDialog::Rejected); };
  W.Find<QToolButton>("btnSpellCheck")->click();
  EXPECT_TRUE(AutoSpell->isChecked());
  EXPECT_TRUE(W.Editor().LiveSpellingRunning());
}

TEST(ShellCommands, ThesaurusReplacesTheWordAtTheCaret) {
  TWindowHome Home;
  TWindow W;
  W.Type("I am happy today");
  W.PlaceCaret(0, 8);  // "I am ha|ppy"
  bool Shown = false;
  W->RunCommandDialog = [&](QWidget& Window) {
    Shown = true;
    auto& Dialog = dynamic_cast<mvx::app::TThesaurusDialog&>(Window);
    EXPECT_EQ(Dialog.Word(), "happy");
    EXPECT_EQ(Dialog.LookedUp->text().toStdString(), "happy");
    // Only the caret was placed, so the command itself must have selected the word, which the
    // replacement then overwrites.
    EXPECT_EQ(W.Editor().GetSelText(), "happy");
    // The meaning that offers "glad", then that term.
    for (int M = 0; M < Dialog.MeaningList->count(); ++M) {
      // The list of terms follows the current meaning, so the row has to be set before the terms
      // are searched.
      Dialog.MeaningList->setCurrentRow(M);
      const auto Found = Dialog.TermList->findItems("glad", Qt::MatchExactly);
      if (!Found.isEmpty()) {
        Dialog.TermList->setCurrentItem(Found.front());
        break;
      }
    }
    // Also catches the case that no meaning offers "glad", where the loop runs out without
    // choosing a term.
    EXPECT_EQ(Dialog.ReplaceWith->text().toStdString(), "glad");
    Dialog.btnReplace->click();
    return Dialog.result();
  };
  W.Find<QToolButton>("btnThesaurus")->click();
  EXPECT_TRUE(Shown);
  EXPECT_EQ(W.Text(), "I am glad today");
  // The caret between two words: nothing to look up, and the dialog does not show.
  Shown = false;
  // Three blanks go in before "I", so offset 3 has two blanks on its left and one on its right and
  // touches no word.
  W.Editor().SetSelectionBounds(0, 1, 0, 1);
  W.Editor().InsertText("   ", false);
  W.PlaceCaret(0, 3);
  Trigger(W, "hesaurus1");
  // The lambda from above is still installed and would set Shown again, which is why the flag was
  // cleared before the command.
  EXPECT_FALSE(Shown);
  ASSERT_FALSE(W.Boxes.empty());
  EXPECT_EQ(W.Boxes.back().Text, "Place the caret in a word to look it up.");
}

// --- Hyperlinks while typing ----------------------------------------------------------------

// The document's items as "text" for plain text and "[text -> tag]" for hyperlinks.
std::string Items(TWindow& W) {
  std::string Result;
  TCustomMVData& Data = W.Editor().EditData();
  for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
    // A negative number refers to no text style, so such an item is passed over before the number
    // is used as an index.
    const int32_t StyleNo = Data.GetItemStyleNo(I);
    // A bar marks each paragraph start but the document's first. It is written before the item can
    // be skipped, so a paragraph that begins with a skipped item is still marked.
    if (I > 0 && Data.StartsParagraphAt(I))
      Result += "|";
    if (StyleNo < 0)
      continue;
    const std::string Text = Data.GetItemTextA(I);
    if (!W->MVStyle1.TextStyles().Items(StyleNo)->Jump()) {
      Result += Text;
      continue;
    }
    const TMVTag Tag = Data.GetItemTag(I);
    // The tag can hold other types than a string. For those the pointer is null and "?" is
    // written, so a link without a text target shows up as a difference and not as a crash.
    const auto* Target = std::get_if<std::string>(&Tag);
    Result += "[" + Text + " -> " + (Target ? *Target : "?") + "]";
  }
  return Result;
}

TEST(ShellCommands, AddressesBecomeHyperlinksWhenTyped) {
  struct TCase {
    const char* Typed;
    Qt::Key Key;
    const char* After;
    const char* Expected;
  };
  const TCase Cases[] = {
      {"see www.example.com", Qt::Key_Space, "now", "see [www.example.com -> www.example.com] now"},
      {"mail me@example.org", Qt::Key_Return, "next",
       "mail [me@example.org -> mailto:me@example.org]|next"},
      {"at https://example.com/a.", Qt::Key_Space, "end",
       "at [https://example.com/a -> https://example.com/a]. end"},
      {"plain words.", Qt::Key_Space, "more", "plain words. more"},
      {"no www. here", Qt::Key_Space, "x", "no www. here x"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Typed);
    TWindowHome Home;
    TWindow W;
    W.Type(Case.Typed);
    W.Key(Case.Key);
    // Text typed after the link must come out plain, which shows that the link's style ends with
    // the address.
    W.Type(Case.After);
    EXPECT_EQ(Items(W), Case.Expected);
  }
}

TEST(ShellCommands, TypedHyperlinkUndoesAsOneStep) {
  TWindowHome Home;
  TWindow W;
  W.Type("see www.example.com");
  W.Key(Qt::Key_Space);
  // Makes sure that the link and the blank after it are there; otherwise the final comparison
  // could succeed without a link ever having been made.
  ASSERT_EQ(Items(W), "see [www.example.com -> www.example.com] ");
  // The space first, then the link.
  W.Editor().Undo();
  W.Editor().Undo();
  EXPECT_EQ(Items(W), "see www.example.com");
}

// --- Mail -----------------------------------------------------------------------------------

// xdg-email that records its arguments and a copy of the attachment, then exits with
// $MAIL_EXIT.
const char* const MailStandIn =
    "for A in \"$@\"; do printf '%s\\n' \"$A\"; done > \"$MAIL_RECORD/args\"\n"
    "[ -f \"$4\" ] && /bin/cp \"$4\" \"$MAIL_RECORD/attachment.rtf\"\n"
    "exit ${MAIL_EXIT:-0}\n";

TEST(ShellCommands, MailAttachesTheDocumentAsRTF) {
  TWindowHome Home;
  TStandIns Programs;
  // The script writes one line for each argument. The fourth is the path of the attachment, which
  // it copies to the record folder if the file exists; then it ends with MAIL_EXIT, or 0 when that
  // is not set.
  Programs.Add("xdg-email", MailStandIn);
  TempDir Record;
  Programs.Environment.Set("MAIL_RECORD", Record.Path());
  // Held by a pointer so that the window can be destroyed in the middle of the test, to see what
  // becomes of the attachment.
  auto W = std::make_unique<TWindow>();
  // A file of the document's name in the document folder is never touched.
  const std::string Untitled = (*W)->FDocumentFolder + "Untitled.rtf";
  WriteFileBytes(Untitled, "not to be replaced");
  W->Type("Mailed text");
  // The names expected in the subject and the attachment follow from this one, with .mvc replaced
  // by .rtf.
  ASSERT_EQ((*W)->FDocumentName, "Untitled.mvc");
  Trigger(*W, "RTFAttachment1");
  // The script writes its arguments before it copies the attachment, so once the copy is there the
  // args file is complete.
  QTRY_VERIFY_WITH_TIMEOUT(fs::exists(Record.File("attachment.rtf")), 10000);
  const std::vector<std::string> Args = Lines(Record.File("args"));
  ASSERT_EQ(Args.size(), 4u);
  EXPECT_EQ(Args[0], "--subject");
  EXPECT_EQ(Args[1], "Emailing: Untitled.rtf");
  EXPECT_EQ(Args[2], "--attach");
  const fs::path Attachment = Args[3];
  EXPECT_EQ(Attachment.filename(), "Untitled.rtf");
  // In the window's private work folder, kept while the window lives.
  EXPECT_EQ(Attachment.string().rfind((*W)->FWorkFolder, 0), 0u) << Attachment;
  EXPECT_TRUE(fs::exists(Attachment));
  EXPECT_EQ(ReadFileBytes(Untitled), "not to be replaced");
  {
    // Declared before Reader, which is given its address, so it is destroyed after Reader.
    TMVStyle Style;
    TMarrowViewEdit Reader;
    Reader.SetStyle(&Style);
    ASSERT_TRUE(Reader.LoadRTF(Record.File("attachment.rtf")));
    EXPECT_EQ(Reader.GetItemTextA(0), "Mailed text");
  }
  // Lets the event loop run a little longer, so that a message about the program's end would have
  // arrived before the boxes are checked.
  QTest::qWait(50);
  EXPECT_TRUE(W->Boxes.empty());
  // A second mail does not replace the first attachment.
  Trigger(*W, "RTFAttachment1");
  // The args file of the first mail is still there, so its mere existence proves nothing. The wait
  // is for a fourth line with a path other than the first attachment's.
  QTRY_VERIFY_WITH_TIMEOUT(Lines(Record.File("args")).size() == 4 &&
                               Lines(Record.File("args"))[3] != Attachment.string(),
                           10000);
  EXPECT_TRUE(fs::exists(Attachment));
  // Attachments live as long as the window: this file was still there after the second mail and
  // must be gone now.
  W.reset();
  EXPECT_FALSE(fs::exists(Attachment));
}

TEST(ShellCommands, MailTakesAnyDocumentNameAsOneArgument) {
  TWindowHome Home;
  TStandIns Programs;
  Programs.Add("xdg-email", MailStandIn);
  TempDir Record;
  Programs.Environment.Set("MAIL_RECORD", Record.Path());
  TWindow W;
  W.Type("Named");
  // The names hold what a shell or an option parser would act on: quotes, a command substitution,
  // blanks and leading dashes. Only the last extension is replaced, so "report.final.mvc" becomes
  // "report.final.rtf".
  for (const char* Name : {"-a \"quoted\" $(name).mvd", "report.final.mvc", "--attach x.mvd"}) {
    SCOPED_TRACE(Name);
    // Removes the record of the previous name, which would otherwise end the wait below at once.
    fs::remove(Record.File("args"));
    W->FDocumentName = Name;
    Trigger(W, "RTFAttachment1");
    QTRY_VERIFY_WITH_TIMEOUT(fs::exists(Record.File("args")), 10000);
    const std::string Attachment = fs::path(Name).stem().string() + ".rtf";
    const std::vector<std::string> Args = Lines(Record.File("args"));
    // Exactly four means that the blanks and quotes in the name have not split it into further
    // arguments.
    ASSERT_EQ(Args.size(), 4u);
    EXPECT_EQ(Args[1], "Emailing: " + Attachment);
    EXPECT_EQ(fs::path(Args[3]).filename(), Attachment);
    EXPECT_TRUE(fs::exists(Args[3]));
  }
}

TEST(ShellCommands, MailFailuresAreReported) {
  // Statuses 3 and 4 share the message about the absent mail program, while 1 is reported by its
  // number.
  struct TCase {
    const char* Exit;
    const char* Expected;
  };
  const TCase Cases[] = {
      {"3", "Error sending mail\nNo mail program is set up on this system."},
      {"4", "Error sending mail\nNo mail program is set up on this system."},
      {"1", "Error sending mail\nThe mail program ended with status 1."},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Exit);
    TWindowHome Home;
    TStandIns Programs;
    Programs.Add("xdg-email", MailStandIn);
    TempDir Record;
    Programs.Environment.Set("MAIL_RECORD", Record.Path());
    Programs.Environment.Set("MAIL_EXIT", Case.Exit);
    TWindow W;
    W.Type("Mailed text");
    Trigger(W, "RTFAttachment1");
    // The status is known only after the program has ended, so the box comes some time after the
    // command.
    QTRY_VERIFY_WITH_TIMEOUT(!W.Boxes.empty(), 10000);
    EXPECT_EQ(W.Boxes.front().Text, Case.Expected);
  }
  // No xdg-email at all.
  TWindowHome Home;
  // Nothing is added to the folder, so the start itself fails and there is no exit status to
  // report.
  TStandIns Programs;
  TWindow W;
  Trigger(W, "RTFAttachment1");
  QTRY_VERIFY_WITH_TIMEOUT(!W.Boxes.empty(), 10000);
  // Only the beginning is compared, as rfind with position 0 looks for a match at the start alone;
  // what follows in the message is left open.
  EXPECT_EQ(W.Boxes.front().Text.rfind("Error sending mail\nThe mail program (xdg-email) cannot "
                                       "be started",
                                       0),
            0u)
      << W.Boxes.front().Text;
}

TEST(ShellCommands, MailAttachesTheDocumentsPdfExport) {
  TWindowHome Home;
  TempDir Record;
  // Record and Args stand outside the block, so the recorded mail can still be examined once the
  // window and its work folder are gone.
  std::vector<std::string> Args;
  {
    // Confined to the block so that the replaced PATH no longer applies when pdftotext is looked
    // up at the end.
    TStandIns Programs;
    Programs.Add("xdg-email", MailStandIn);
    Programs.Environment.Set("MAIL_RECORD", Record.Path());
    TWindow W;
    W->AutoLaunch->setChecked(false);
    W.Type("Mailed text");
    Trigger(W, "PDFAttachment1");
    // The stand-in keeps its copy under an .rtf name whatever it was given.
    QTRY_VERIFY_WITH_TIMEOUT(fs::exists(Record.File("attachment.rtf")), 10000);
    Args = Lines(Record.File("args"));
    ASSERT_EQ(Args.size(), 4u);
    // A result of 0 means that the path begins with the window's work folder.
    EXPECT_EQ(Args[3].rfind(W->FWorkFolder, 0), 0u) << Args[3];
    EXPECT_TRUE(W.Boxes.empty());
    EXPECT_EQ(W->InfoPanel->text(), "Done");
  }
  EXPECT_EQ(Args[1], "Emailing: Untitled.pdf");
  EXPECT_EQ(fs::path(Args[3]).filename(), "Untitled.pdf");
  // The copy is a PDF file in spite of its name, as its first five bytes show.
  EXPECT_EQ(ReadFileBytes(Record.File("attachment.rtf")).substr(0, 5), "%PDF-");
  // The text inside can be checked only where pdftotext is installed; elsewhere the signature
  // above has to do.
  if (!FindTool("pdftotext").empty())
    EXPECT_NE(RunTool({"pdftotext", Record.File("attachment.rtf"), "-"}).Output.find("Mailed text"),
              std::string::npos);
}

TEST(ShellCommands, HelpAndTheMakersAddressesGoToTheDesktop) {
  TWindowHome Home;
  TWindow W;
  std::vector<std::string> Started;
  // Records the command line instead of starting a program, and reports success so that the window
  // sees no failure.
  W->StartDetached = [&](const QString& Program, const QStringList& Arguments) {
    Started.push_back((Program + " " + Arguments.join(' ')).toStdString());
    return true;
  };
  std::vector<std::string> Help;
  // Only the file name is kept, so the folder the help lies in does not matter here.
  W->OpenHelpPage = [&](const QUrl& Page) { Help.push_back(Page.fileName().toStdString()); };
  Trigger(W, "EmailOstrivane1");
  Trigger(W, "OstrivaneWebsite1");
  Trigger(W, "Help2");
  // The order is that of the triggers. The help page does not appear, as it goes through
  // OpenHelpPage.
  EXPECT_EQ(Started, (std::vector<std::string>{"xdg-email mailto:support@mvx.example",
                                               "xdg-open https://mvx.example/"}));
  EXPECT_EQ(Help, std::vector<std::string>{"index.html"});
}

// --- Import ---------------------------------------------------------------------------------

// The import's open window answered: the filters it offered are kept, then the filter at
// FilterIndex and File are chosen (Cancel for an empty File).
struct TImportAnswer {
  QStringList Filters;
  // An index into the filters the window offers, counted from 0; the built-in RTF filter comes
  // first.
  int FilterIndex = 0;
  std::string File;
  int Shown = 0;

  // The lambda holds a pointer to this object and reads its fields each time the window opens. The
  // object must therefore outlive the last import, and File and FilterIndex can be changed between
  // two imports without installing it again.
  void Install(TWindow& W) {
    W->RunFileWindow = [this](QFileDialog& Window) {
      ++Shown;
      EXPECT_EQ(Window.objectName(), "ocd");
      EXPECT_EQ(Window.windowTitle(), "Open file");
      Filters = Window.nameFilters();
      // The filters were stored before this, so a cancelled import still tells what was offered.
      // An index out of range cancels too and is not used on the list.
      if (File.empty() || FilterIndex >= Filters.size())
        return int(QDialog::Rejected);
      Window.selectNameFilter(Filters[FilterIndex]);
      Window.selectFile(QString::fromStdString(File));
      // QFileDialog declares accept() protected while QDialog has it public, hence the cast; the
      // call is virtual and still runs the file dialog's own version.
      static_cast<QDialog&>(Window).accept();  // Open, as the button does
      return Window.result();
    };
  }
};

// Serves both as a file to import directly and as the output of the converter script, so both ways
// must end in "Converted text".
const char* const ConvertedRtf = "{\\rtf1\\ansi Converted text\\par}";

// soffice --convert-to rtf --outdir DIR FILE, writing DIR/NAME.rtf (and DIR/out.rtf).
const char* const SofficeStandIn = "while [ $# -gt 1 ]; do\n"
                                   "  [ \"$1\" = --outdir ] && OUT=\"$2\"\n"
                                   "  shift\n"
                                   "done\n"
                                   "NAME=\"${1##*/}\"\n"
                                   "[ \"$CONVERTER_FAIL\" = hang ] && /bin/sleep 60\n"
                                   "[ \"$CONVERTER_FAIL\" = exit ] && { echo \"Error: source file "
                                   "could not be loaded\" >&2; exit 1; }\n"
                                   "printf '%s' \"$CONVERTED\" > \"$OUT/${NAME%.*}.rtf\"\n"
                                   "printf '%s' \"$CONVERTED\" > \"$OUT/out.rtf\"\n";

// A document that came from a file: the import must neither change it on failure nor keep its
// save target on success.
void OpenPrevious(TWindow& W, TWindowHome& Home) {
  const std::string Previous = Home.Home.File("previous.rtf");
  WriteFileBytes(Previous, "{\\rtf1\\ansi Previous text\\par}");
  W->FFileToOpen = Previous;
  // Makes Open1Click take FFileToOpen without showing a window to choose a file.
  W->FShowOpenWindow = false;
  ASSERT_TRUE(W->Open1Click());
  // The starting point that the import tests compare with: a save target and an unmodified text.
  ASSERT_EQ(W->FSavedFileName, Previous);
  ASSERT_FALSE(W.Editor().Modified());
}

TEST(ShellCommands, ImportWithoutConvertersReadsRTFOnly) {
  TWindowHome Home;
  TStandIns Programs;  // nothing on PATH
  TWindow W;
  QAction* Import = W.Find<QAction>("Import1");
  ASSERT_NE(Import, nullptr);
  EXPECT_NE(Import->statusTip().indexOf("No document converter is installed"), -1);
  OpenPrevious(W, Home);
  const std::string File = Home.Home.File("in.rtf");
  WriteFileBytes(File, ConvertedRtf);
  TImportAnswer Answer;
  Answer.File = File;
  Answer.Install(W);
  Trigger(W, "Import1");
  // With no converter on PATH the built-in filter is the only one, and index 0 chooses it.
  EXPECT_EQ(Answer.Filters, QStringList{"RTF (Built-In) (*.rtf)"});
  EXPECT_EQ(W.Text(), "Converted text");
  // A new document without a file: Save would ask for a name.
  EXPECT_EQ(W->FSavedFileName, "");
  EXPECT_EQ(W->windowTitle().toStdString(), "MVX - Untitled.mvc");
  // The imported text counts as unchanged although it has no file yet.
  EXPECT_FALSE(W.Editor().Modified());
  EXPECT_TRUE(W.Boxes.empty());
}

TEST(ShellCommands, ImportConvertsFirst) {
  // Both failures must leave the previous document and its save target as they were. Reason is a
  // part of the message that tells the two apart.
  struct TCase {
    const char* Name;
    const char* Fail;    // the stand-in's way to fail, or none
    const char* Reason;  // what the message says after the file name
  };
  const TCase Cases[] = {
      {"success", nullptr, nullptr},
      {"the converter fails", "exit", "status 1"},
      // The time limit is the settings' (one second here), after which the converter ends.
      {"the converter hangs", "hang", "time limit of 1 s"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TWindowHome Home;
    fs::create_directories(Home.SettingsFolder());
    // Written before the window is made, so that the limit of one second is there when the
    // settings are read. The script would otherwise sleep for 60 seconds in the hanging case.
    WriteFileBytes(Home.IniFile(), "[Import]\r\nConverterTimeLimit=1\r\n");
    TStandIns Programs;
    // The script shifts through its arguments until one is left, the input file, and picks up the
    // folder after --outdir on the way. From the input "in.doc" it writes "in.rtf" into that
    // folder.
    Programs.Add("soffice", SofficeStandIn);
    Programs.Environment.Set("CONVERTED", ConvertedRtf);
    if (Case.Fail)
      Programs.Environment.Set("CONVERTER_FAIL", Case.Fail);
    TWindow W;
    EXPECT_EQ(W.Find<QAction>("Import1")->statusTip(), "");
    OpenPrevious(W, Home);
    // The first time only to read the filter the converter offers.
    TImportAnswer Answer;
    // File is still empty, so this first import is cancelled after the filters have been stored.
    Answer.Install(W);
    Trigger(W, "Import1");
    ASSERT_EQ(Answer.Filters.size(), 2);
    EXPECT_EQ(Answer.Filters[0], "RTF (Built-In) (*.rtf)");
    // A file of the converter's first mask, with a name no option parser may take for one.
    const QString Masks = Answer.Filters[1].section('(', -1).section(')', 0, 0);
    // Takes the first mask and drops its asterisk, so masks such as "*.abc *.def" give ".abc". The
    // extension thus comes from the filter and is not fixed in the test.
    const std::string Extension = Masks.section(' ', 0, 0).mid(1).toStdString();
    ASSERT_FALSE(Extension.empty());
    const std::string File = Home.Home.File("-letter $(x)" + Extension);
    WriteFileBytes(File, "whatever the converter reads");
    Answer.File = File;
    Answer.FilterIndex = 1;
    Trigger(W, "Import1");
    EXPECT_EQ(Answer.Shown, 2);
    // A failure gives exactly one box, which begins with text 227 of the language tables and names
    // both the file and the reason.
    if (Case.Fail) {
      ASSERT_EQ(W.Boxes.size(), 1u);
      const std::string& Text = W.Boxes[0].Text;
      EXPECT_EQ(Text.rfind(mvx::app::TLanguageTables::Instance().S(227).toStdString(), 0), 0u)
          << Text;
      EXPECT_NE(Text.find(File), std::string::npos) << Text;
      EXPECT_NE(Text.find(Case.Reason), std::string::npos) << Text;
      EXPECT_EQ(W.Text(), "Previous text");
      EXPECT_EQ(W->FSavedFileName, Home.Home.File("previous.rtf"));
    } else {
      EXPECT_TRUE(W.Boxes.empty());
      EXPECT_EQ(W.Text(), "Converted text");
      EXPECT_EQ(W->FSavedFileName, "");
      EXPECT_EQ(W->windowTitle().toStdString(), "MVX - Untitled.mvc");
    }
  }
}

TEST(ShellCommands, ImportReadsPagesWithItsOwnHTMLImporter) {
  TWindowHome Home;
  TStandIns Programs;
  Programs.Add("soffice", SofficeStandIn);
  Programs.Environment.Set("CONVERTER_FAIL", "exit");  // the converter must not be asked
  TWindow W;
  const std::string Page = Home.Home.File("page.html");
  WriteFileBytes(Page, "<html><body><p>From the page</p></body></html>");
  TImportAnswer Answer;
  Answer.File = Page;
  // Chooses the converter's filter, so it is the page itself that must lead the import past the
  // converter.
  Answer.FilterIndex = 1;
  Answer.Install(W);
  Trigger(W, "Import1");
  ASSERT_EQ(Answer.Filters.size(), 2);
  // The text after the check is evaluated only when it fails, and then there is a box for front()
  // to return.
  EXPECT_TRUE(W.Boxes.empty()) << W.Boxes.front().Text;
  EXPECT_NE(W.Text().find("From the page"), std::string::npos) << W.Text();
}

TEST(ShellCommands, ImportCancelledKeepsTheDocument) {
  TWindowHome Home;
  TStandIns Programs;
  TWindow W;
  OpenPrevious(W, Home);
  TImportAnswer Answer;  // no file: Cancel
  Answer.Install(W);
  Trigger(W, "Import1");
  // Shows that the window did come up once, so the unchanged document is due to Cancel and not to
  // a command that did nothing.
  EXPECT_EQ(Answer.Shown, 1);
  EXPECT_EQ(W.Text(), "Previous text");
  EXPECT_EQ(W->FSavedFileName, Home.Home.File("previous.rtf"));
}

}  // namespace
}  // namespace mvx::test
