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
#include "platform/CodePage.h"
#include "platform/spelling/SpellChecker.h"

namespace mvx::app {

namespace {

QString FromAnsi(uint32_t CodePage, const std::string& Text) {
  return QString::fromStdU16String(mvx::AnsiToWide(CodePage, Text));
}

bool IsQuote(unsigned char C) {
  return C == 39 || C == 146;
}

}  // namespace

TSpellCheckDialog::TSpellCheckDialog(TCustomMarrowViewEdit& Editor, THunspellChecker& Checker,
                                     QWidget* Parent)
    : QDialog(Parent), FEditor(Editor), FChecker(Checker) {
  setObjectName("SpellCheckDialog");
  setWindowTitle("Spell Check");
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
  connect(Suggestions, &QListWidget::currentTextChanged, ChangeTo, [this](const QString& Text) {
    if (!Text.isEmpty())
      ChangeTo->setText(Text);
  });
  auto* Buttons = new QDialogButtonBox(Qt::Vertical, this);
  auto Button = [&](const char* Name, const char* Caption) {
    auto* B = Buttons->addButton(Caption, QDialogButtonBox::ActionRole);
    B->setObjectName(Name);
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

bool TSpellCheckDialog::Start() {
  FItemNo = 0;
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
  if (With != FWord) {
    // The word is still selected: typing over it is one undoable replacement.
    if (!FEditor.InsertText(With, false)) {
      FEditor.EditData().Beep();
      return;
    }
    ++FChanged;
    // The caret stands after the new word, in the item that holds it.
    FItemNo = FEditor.GetCaretItemNo();
    const int32_t Offset = FEditor.GetCaretOffset();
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
  FIgnored.insert(FWord);
  Ignore();
}

bool TSpellCheckDialog::ItemIsChecked(int32_t ItemNo) const {
  const TCustomMVData& Data = FEditor.EditData();
  const int32_t StyleNo = Data.GetItemStyleNo(ItemNo);
  if (StyleNo < 0)
    return false;
  const TMVStyle* Sheet = FEditor.Style();
  if (Sheet == nullptr || StyleNo >= Sheet->TextStyles().Count())
    return true;
  const TFontInfo& Font = *Sheet->TextStyles().Items(StyleNo);
  return !Font.Jump() && Font.Charset() != 2;
}

void TSpellCheckDialog::FindNext() {
  const TCustomMVData& Data = FEditor.EditData();
  const std::string& Delimiters = FEditor.Delimiters();
  auto IsDelimiter = [&](unsigned char C) {
    return C == 0 || Delimiters.find(char(C)) != std::string::npos;
  };
  for (; FItemNo < Data.GetItemCount(); ++FItemNo, FTextPos = 0) {
    if (!ItemIsChecked(FItemNo))
      continue;
    const std::string Text = Data.GetItemTextA(FItemNo);
    while (FTextPos < Text.size()) {
      while (FTextPos < Text.size() &&
             (IsDelimiter(uint8_t(Text[FTextPos])) || IsQuote(uint8_t(Text[FTextPos]))))
        ++FTextPos;
      const size_t Start = FTextPos;
      // An apostrophe between letters stays inside the word.
      while (FTextPos < Text.size() && !IsDelimiter(uint8_t(Text[FTextPos]))) {
        if (IsQuote(uint8_t(Text[FTextPos])) &&
            (FTextPos + 1 >= Text.size() || IsDelimiter(uint8_t(Text[FTextPos + 1])) ||
             IsQuote(uint8_t(Text[FTextPos + 1]))))
          break;
        ++FTextPos;
      }
      if (FTextPos == Start)
        continue;
      const std::string Word = Text.substr(Start, FTextPos - Start);
      if (FIgnored.count(Word) != 0 || FChecker.IsCorrect(Word, FCodePage))
        continue;
      FWordStart = Start;
      FWord = Word;
      FEditor.SetSelectionBounds(FItemNo, int32_t(Start) + 1, FItemNo,
                                 int32_t(Start + Word.size()) + 1);
      FEditor.Invalidate();
      ShowWord();
      return;
    }
  }
  FFinished = true;
  FWord.clear();
  ShowWord();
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
  if (Suggestions->count() > 0)
    Suggestions->setCurrentRow(0);
  else
    ChangeTo->setText(NotInDictionary->text());
}

}  // namespace mvx::app
