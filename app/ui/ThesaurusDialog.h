// The thesaurus of an editor: the word at the caret is selected and looked up; the dialog shows
// its meanings and the terms of the chosen meaning, and "Replace" puts the chosen term in the
// word's place.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/spelling/Thesaurus.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TCustomMarrowViewEdit;

namespace mvx::app {

// The editor and the thesaurus are borrowed and must outlive the dialog.
class TThesaurusDialog : public QDialog {
public:
  TThesaurusDialog(TCustomMarrowViewEdit& Editor, TThesaurus& Thesaurus, QWidget* Parent = nullptr);

  // Selects the word at the caret and looks it up; false when the caret is at no word.
  bool Start();
  // Looks up ReplaceWith's text (the word to replace stays the selected one).
  void LookUp();
  // The selected word becomes ReplaceWith's text (one undoable replacement) and the dialog
  // closes (accepted); nothing when that text is empty.
  void Replace();

  // The word looked up last (UTF-8) and what the thesaurus gave for it.
  const std::string& Word() const { return FWord; }
  const std::vector<TThesaurusMeaning>& Meanings() const { return FMeanings; }

  QLabel* LookedUp = nullptr;
  QListWidget* MeaningList = nullptr;
  QListWidget* TermList = nullptr;
  QLineEdit* ReplaceWith = nullptr;
  QPushButton *btnLookUp = nullptr, *btnReplace = nullptr, *btnClose = nullptr;

private:
  void ShowMeanings();
  void ShowTerms(int Meaning);

  TCustomMarrowViewEdit& FEditor;
  TThesaurus& FThesaurus;
  uint32_t FCodePage = 1252;
  std::string FWord;
  std::vector<TThesaurusMeaning> FMeanings;
};

}  // namespace mvx::app
