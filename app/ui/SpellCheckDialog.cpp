/*
 * Walks the words of an editor's document, stops at the ones the checker rejects and lets the user
 * replace or skip them. Start resets the walk; FindNext then moves on, handing plain items to
 * NextWordIn and tables to NextWordInTable, which runs NextWordIn over one cell after another. The
 * position is kept in FItemNo, FRow, FCol, FCellItemNo and FTextPos, so that each button handler
 * sets where to go on and calls FindNext again. A word found is selected in the editor and shown
 * by ShowWord; Change relies on that selection still standing when it types over the word.
 */
#include "app/ui/SpellCheckDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "engine/edit/MarrowViewEdit.h"
#include "engine/model/FontInfo.h"
#include "engine/model/MVStyle.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "platform/CodePage.h"
#include "platform/spelling/SpellChecker.h"

namespace mvx::app {

namespace {

QString FromAnsi(uint32_t CodePage, const std::string& Text) {
  return QString::fromStdU16String(mvx::AnsiToWide(CodePage, Text));
}

// Code 39 is the plain apostrophe, and 146 is the curly one of code page 1252.
bool IsQuote(unsigned char C) {
  return C == 39 || C == 146;
}

}  // namespace

TSpellCheckDialog::TSpellCheckDialog(TCustomMarrowViewEdit& Editor, THunspellChecker& Checker,
                                     QWidget* Parent)
    : QDialog(Parent), FEditor(Editor), FChecker(Checker) {
  setObjectName("SpellCheckDialog");
  setWindowTitle("Spell Check");
  // Without a style sheet the code page stays at the header's default of 1252.
  if (Editor.Style() != nullptr)
    FCodePage = Editor.Style()->DefCodePage();
  auto* Grid = new QGridLayout(this);
  Grid->addWidget(new QLabel("Not in dictionary:", this), 0, 0);
  NotInDictionary = new QLabel(this);
  NotInDictionary->setObjectName("NotInDictionary");
  Grid->addWidget(NotInDictionary, 0, 1);
  Grid->addWidget(new QLabel("Change to:", this), 1, 0);
  ChangeTo = new QLineEdit(this);
  ChangeTo->setObjectName("ChangeTo");
  Grid->addWidget(ChangeTo, 1, 1);
  Grid->addWidget(new QLabel("Suggestions:", this), 2, 0, Qt::AlignTop);
  Suggestions = new QListWidget(this);
  Suggestions->setObjectName("Suggestions");
  Grid->addWidget(Suggestions, 2, 1);
  // Clearing the list can report an empty text, which must not wipe the edit line. ChangeTo is the
  // context object, so the connection ends with it when the dialog's children are destroyed.
  connect(Suggestions, &QListWidget::currentTextChanged, ChangeTo, [this](const QString& Text) {
    if (!Text.isEmpty())
      ChangeTo->setText(Text);
  });
  auto* Buttons = new QDialogButtonBox(Qt::Vertical, this);
  auto Button = [&](const char* Name, const char* Caption) {
    auto* B = Buttons->addButton(Caption, QDialogButtonBox::ActionRole);
    B->setObjectName(Name);
    // With auto-default off, Enter in the edit line presses none of these buttons.
    B->setAutoDefault(false);
    return B;
  };
  btnChange = Button("btnChange", "&Change");
  btnIgnore = Button("btnIgnore", "&Ignore");
  btnIgnoreAll = Button("btnIgnoreAll", "Ignore &All");
  btnClose = Button("btnClose", "Close");
  Grid->addWidget(Buttons, 0, 2, 3, 1);
  connect(btnChange, &QPushButton::clicked, this, [this] { Change(); });
  connect(btnIgnore, &QPushButton::clicked, this, [this] { Ignore(); });
  connect(btnIgnoreAll, &QPushButton::clicked, this, [this] { IgnoreAll(); });
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Restarts the walk but keeps the ignored words and the count of changes from an earlier run.
bool TSpellCheckDialog::Start() {
  FItemNo = 0;
  FRow = -1;
  FTextPos = 0;
  FFinished = false;
  FindNext();
  return !FFinished;
}

void TSpellCheckDialog::Change() {
  if (FFinished)
    return;
  const std::string With = mvx::WideToAnsi(FCodePage, ChangeTo->text().toStdU16String());
  if (With.empty())
    return;
  // An unchanged text makes no replacement and no undo step; the walk just goes on behind the
  // word, as for Ignore.
  if (With != FWord) {
    // The word is still selected (in the cell's editor for a cell): typing over it is one
    // undoable replacement.
    if (!FEditor.InsertText(With, false)) {
      // The editor refused the text. The position and the selection are left alone, so the same
      // word can be tried again.
      FEditor.EditData().Beep();
      return;
    }
    ++FChanged;
    // The caret stands after the new word, in the item that holds it.
    TCustomMarrowViewEdit& Inner = FEditor.GetInnermostEditor();
    (FRow >= 0 ? FCellItemNo : FItemNo) = Inner.GetCaretItemNo();
    // Caret offsets count from 1 and FTextPos from 0. A three-letter word put at index 4 leaves
    // the caret at offset 8, so the search goes on at index 7.
    const int32_t Offset = Inner.GetCaretOffset();
    FTextPos = Offset > 0 ? size_t(Offset - 1) : 0;
  } else {
    FTextPos = FWordStart + FWord.size();
  }
  FindNext();
}

void TSpellCheckDialog::Ignore() {
  if (FFinished)
    return;
  FTextPos = FWordStart + FWord.size();
  FindNext();
}

void TSpellCheckDialog::IgnoreAll() {
  if (FFinished)
    return;
  // The set is compared byte for byte, so another capitalisation of the word is still reported.
  FIgnored.insert(FWord);
  Ignore();
}

// Items with a negative style number are not text and are skipped. A style number beyond the sheet
// has no font to look at, so such an item is checked.
bool TSpellCheckDialog::ItemIsChecked(const TCustomMVData& Data, int32_t ItemNo) const {
  const int32_t StyleNo = Data.GetItemStyleNo(ItemNo);
  if (StyleNo < 0)
    return false;
  const TMVStyle* Sheet = FEditor.Style();
  if (Sheet == nullptr || StyleNo >= Sheet->TextStyles().Count())
    return true;
  const TFontInfo& Font = *Sheet->TextStyles().Items(StyleNo);
  return !Font.Jump() && Font.Charset() != 2;
}

// ItemNo and TextPos are read and moved on: after fnWord, TextPos stands just behind the word kept
// in FWord and FWordStart; after fnTable, ItemNo is the table itself.
TSpellCheckDialog::TFound TSpellCheckDialog::NextWordIn(const TCustomMVData& Data, int32_t& ItemNo,
                                                        size_t& TextPos, bool StopAtTables) {
  const std::string& Delimiters = FEditor.Delimiters();
  auto IsDelimiter = [&](unsigned char C) {
    return C == 0 || Delimiters.find(char(C)) != std::string::npos;
  };
  for (; ItemNo < Data.GetItemCount(); ++ItemNo, TextPos = 0) {
    if (StopAtTables && dynamic_cast<const TMVTableItemInfo*>(Data.GetItem(ItemNo)) != nullptr)
      return fnTable;
    if (!ItemIsChecked(Data, ItemNo))
      continue;
    const std::string Text = Data.GetItemTextA(ItemNo);
    while (TextPos < Text.size()) {
      // Leading quotes are skipped like delimiters, so an opening quotation mark does not become
      // part of the word.
      while (TextPos < Text.size() &&
             (IsDelimiter(uint8_t(Text[TextPos])) || IsQuote(uint8_t(Text[TextPos]))))
        ++TextPos;
      const size_t Start = TextPos;
      // An apostrophe between letters stays inside the word.
      while (TextPos < Text.size() && !IsDelimiter(uint8_t(Text[TextPos]))) {
        // A quote ends the word when the text ends there or a delimiter or another quote follows.
        // In "dogs' tails" the word is "dogs", while in "don't" the letter after the quote keeps
        // it inside.
        if (IsQuote(uint8_t(Text[TextPos])) &&
            (TextPos + 1 >= Text.size() || IsDelimiter(uint8_t(Text[TextPos + 1])) ||
             IsQuote(uint8_t(Text[TextPos + 1]))))
          break;
        ++TextPos;
      }
      if (TextPos == Start)
        continue;
      std::string Word = Text.substr(Start, TextPos - Start);
      if (FIgnored.count(Word) != 0 || FChecker.IsCorrect(Word, FCodePage))
        continue;
      FWordStart = Start;
      FWord = std::move(Word);
      return fnWord;
    }
  }
  return fnEnd;
}

bool TSpellCheckDialog::NextWordInTable() {
  auto* Table = dynamic_cast<TMVTableItemInfo*>(FEditor.EditData().GetItem(FItemNo));
  if (Table == nullptr)
    return false;
  // A negative FRow means the table has just been reached; otherwise the search resumes in the
  // cell where the last word was found.
  if (FRow < 0) {
    FRow = 0;
    FCol = 0;
    FCellItemNo = 0;
    FTextPos = 0;
  }
  for (; FRow < Table->GetRowCount(); ++FRow, FCol = 0) {
    for (; FCol < Table->GetColCount(); ++FCol, FCellItemNo = 0, FTextPos = 0) {
      // A slot that a merged cell covers has no cell of its own.
      TMVTableCellData* Cell = Table->GetCell(FRow, FCol);
      if (Cell == nullptr)
        continue;
      if (NextWordIn(*Cell->GetMVData(), FCellItemNo, FTextPos, false) != fnWord)
        continue;
      // The word is shown in the cell's editor, opened on this cell.
      TCustomMarrowViewEdit* Inner = &FEditor.GetInnermostEditor();
      // An editor already open on this cell is reused; one open on another cell is closed first.
      if (Inner == &FEditor || Cell->GetMVData() != &Inner->EditData()) {
        Table->DestroyInplaceEditor(true);
        Table->EditCell(FRow, FCol);
        Inner = &FEditor.GetInnermostEditor();
      }
      if (Inner == &FEditor)
        continue;  // the cell may not be edited
      Inner->SetSelectionBounds(FCellItemNo, int32_t(FWordStart) + 1, FCellItemNo,
                                int32_t(FWordStart + FWord.size()) + 1);
      Inner->Invalidate();
      return true;
    }
  }
  // Past the last cell, FRow goes back to -1 so that FindNext treats the next item as a fresh one.
  CloseCellEditor();
  FRow = -1;
  FTextPos = 0;
  return false;
}

void TSpellCheckDialog::CloseCellEditor() {
  if (auto* Table = dynamic_cast<TMVTableItemInfo*>(FEditor.EditData().GetItem(FItemNo)))
    Table->DestroyInplaceEditor(true);
}

void TSpellCheckDialog::FindNext() {
  TCustomMVData& Data = FEditor.EditData();
  while (FItemNo < Data.GetItemCount()) {
    if (FRow >= 0 || dynamic_cast<TMVTableItemInfo*>(Data.GetItem(FItemNo)) != nullptr) {
      if (NextWordInTable()) {
        ShowWord();
        return;
      }
      ++FItemNo;
      continue;
    }
    // On fnTable, FItemNo is already at the table, so the next turn of the loop takes the table
    // branch above.
    const TFound Found = NextWordIn(Data, FItemNo, FTextPos, true);
    if (Found == fnTable)
      continue;
    if (Found == fnEnd)
      break;
    FEditor.SetSelectionBounds(FItemNo, int32_t(FWordStart) + 1, FItemNo,
                               int32_t(FWordStart + FWord.size()) + 1);
    FEditor.Invalidate();
    ShowWord();
    return;
  }
  FFinished = true;
  FWord.clear();
  ShowWord();
  // Start can reach the end before the dialog is shown; then there is nothing to close and just
  // the result is set.
  if (isVisible())
    accept();
  else
    setResult(QDialog::Accepted);
}

void TSpellCheckDialog::ShowWord() {
  NotInDictionary->setText(FromAnsi(FCodePage, FWord));
  Suggestions->clear();
  ChangeTo->clear();
  if (FWord.empty())
    return;
  for (const std::string& Suggestion : FChecker.Suggest(FWord, FCodePage))
    Suggestions->addItem(FromAnsi(FCodePage, Suggestion));
  // Choosing the first row fills ChangeTo through the list's signal connected in the constructor.
  // Without suggestions the word itself is offered for editing.
  if (Suggestions->count() > 0)
    Suggestions->setCurrentRow(0);
  else
    ChangeTo->setText(NotInDictionary->text());
}

}  // namespace mvx::app
