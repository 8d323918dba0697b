/*
 * Looks up a word from the editor and replaces the editor's selection with the term chosen. Start
 * puts the selected word into the ReplaceWith box and calls LookUp, which reads that box, so the
 * same box holds both the word to search and the replacement. From there the lists drive each
 * other: a current meaning fills the terms, and a current term is written back to the box. Text is
 * converted from the editor's code page on reading and back to it on insertion.
 */
#include "app/ui/ThesaurusDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "engine/edit/MarrowViewEdit.h"
#include "engine/model/MVStyle.h"
#include "platform/CodePage.h"

namespace mvx::app {

namespace {

// What the selection holds, as UTF-8 text, without the blanks and stops around a word.
std::string Trimmed(std::string Text) {
  // Only the ends are cut: "(well-known)," gives "well-known". Text made up of nothing but these
  // characters gives an empty string, which Start takes as no word. All of them are ASCII, so the
  // search cannot split a UTF-8 character.
  const char* const Around = " \t\r\n.,;:!?\"()";
  const size_t First = Text.find_first_not_of(Around);
  if (First == std::string::npos)
    return {};
  const size_t Last = Text.find_last_not_of(Around);
  return Text.substr(First, Last - First + 1);
}

}  // namespace

TThesaurusDialog::TThesaurusDialog(TCustomMarrowViewEdit& Editor, TThesaurus& Thesaurus,
                                   QWidget* Parent)
    : QDialog(Parent), FEditor(Editor), FThesaurus(Thesaurus) {
  setObjectName("ThesaurusDialog");
  setWindowTitle("Thesaurus");
  if (Editor.Style() != nullptr)
    FCodePage = Editor.Style()->DefCodePage();
  auto* Grid = new QGridLayout(this);
  Grid->addWidget(new QLabel("Looked up:", this), 0, 0);
  LookedUp = new QLabel(this);
  LookedUp->setObjectName("LookedUp");
  Grid->addWidget(LookedUp, 0, 1);
  Grid->addWidget(new QLabel("Meanings:", this), 1, 0, Qt::AlignTop);
  MeaningList = new QListWidget(this);
  MeaningList->setObjectName("MeaningList");
  Grid->addWidget(MeaningList, 1, 1);
  Grid->addWidget(new QLabel("Synonyms:", this), 2, 0, Qt::AlignTop);
  TermList = new QListWidget(this);
  TermList->setObjectName("TermList");
  Grid->addWidget(TermList, 2, 1);
  Grid->addWidget(new QLabel("Replace with:", this), 3, 0);
  ReplaceWith = new QLineEdit(this);
  ReplaceWith->setObjectName("ReplaceWith");
  Grid->addWidget(ReplaceWith, 3, 1);
  connect(MeaningList, &QListWidget::currentRowChanged, this, [this](int Row) { ShowTerms(Row); });
  connect(TermList, &QListWidget::currentRowChanged, this, [this](int Row) {
    const int Meaning = MeaningList->currentRow();
    // Clearing a list leaves no current row (-1); the return then keeps the text in the box.
    if (Meaning < 0 || Meaning >= int(FMeanings.size()) || Row < 0 ||
        Row >= int(FMeanings[size_t(Meaning)].Terms.size()))
      return;
    // Takes the bare term from FMeanings, not the list's text, which may carry a note in
    // parentheses.
    ReplaceWith->setText(
        QString::fromStdString(FMeanings[size_t(Meaning)].Terms[size_t(Row)].Term));
  });
  auto* Buttons = new QDialogButtonBox(Qt::Vertical, this);
  auto Button = [&](const char* Name, const char* Caption) {
    // With ActionRole the button box neither accepts nor rejects the dialog by itself; the
    // handlers below decide when it closes.
    auto* B = Buttons->addButton(Caption, QDialogButtonBox::ActionRole);
    B->setObjectName(Name);
    // Push buttons in a dialog are auto-default, so Enter in the edit box would otherwise press
    // one of them.
    B->setAutoDefault(false);
    return B;
  };
  btnReplace = Button("btnReplace", "&Replace");
  btnLookUp = Button("btnLookUp", "&Look Up");
  btnClose = Button("btnClose", "Close");
  Grid->addWidget(Buttons, 0, 2, 4, 1);
  connect(btnReplace, &QPushButton::clicked, this, [this] { Replace(); });
  connect(btnLookUp, &QPushButton::clicked, this, [this] { LookUp(); });
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

bool TThesaurusDialog::Start() {
  FEditor.SelectCurrentWord();
  const std::string Selected =
      Trimmed(mvx::WideToUtf8(mvx::AnsiToWide(FCodePage, FEditor.GetSelText())));
  if (Selected.empty())
    return false;
  // Must come before LookUp, which takes its word from this box.
  ReplaceWith->setText(QString::fromStdString(Selected));
  LookUp();
  return true;
}

void TThesaurusDialog::LookUp() {
  FWord = ReplaceWith->text().trimmed().toStdString();
  // Replaced before the lists are rebuilt, because their row handlers index FMeanings while that
  // happens.
  FMeanings = FThesaurus.Lookup(FWord);
  LookedUp->setText(QString::fromStdString(FWord));
  ShowMeanings();
}

void TThesaurusDialog::Replace() {
  const QString With = ReplaceWith->text().trimmed();
  if (With.isEmpty())
    return;
  // InsertText runs only when there is a selection to replace. If it refuses, the dialog beeps and
  // stays open, so another term can be tried.
  if (FEditor.SelectionExists() &&
      !FEditor.InsertText(mvx::WideToAnsi(FCodePage, With.toStdU16String()), false)) {
    FEditor.EditData().Beep();
    return;
  }
  accept();
}

void TThesaurusDialog::ShowMeanings() {
  MeaningList->clear();
  TermList->clear();
  for (const TThesaurusMeaning& Meaning : FMeanings) {
    // Each meaning must hold at least one term, since front() needs one. A part of speech "noun"
    // with the first term "house" is listed as "(noun) house".
    QString Text = QString::fromStdString(Meaning.Terms.front().Term);
    if (!Meaning.PartOfSpeech.empty())
      Text = "(" + QString::fromStdString(Meaning.PartOfSpeech) + ") " + Text;
    MeaningList->addItem(Text);
  }
  // Making row 0 current triggers the handler that fills the terms. The placeholder row has no
  // entry in FMeanings, and the range check in ShowTerms covers it.
  if (MeaningList->count() > 0)
    MeaningList->setCurrentRow(0);
  else
    MeaningList->addItem("(no meanings found)");
}

void TThesaurusDialog::ShowTerms(int Meaning) {
  TermList->clear();
  if (Meaning < 0 || Meaning >= int(FMeanings.size()))
    return;
  // Rows are added in the order of Terms, so a row number also serves as index into it.
  for (const TThesaurusTerm& Term : FMeanings[size_t(Meaning)].Terms)
    TermList->addItem(
        QString::fromStdString(Term.Note.empty() ? Term.Term : Term.Term + " (" + Term.Note + ")"));
}

}  // namespace mvx::app
