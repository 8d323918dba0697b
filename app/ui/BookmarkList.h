// The bookmark list window: a list of names and a "Go to" button. The main window makes it at
// start-up and never shows it; its list is the shared list of the document's bookmark names.
#pragma once

#include <QDialog>
#include <QString>

#include <string>
#include <vector>

class QListWidget;
class QPushButton;

namespace mvx::app {

class TfrmList : public QDialog {
  Q_OBJECT

public:
  explicit TfrmList(QWidget* Parent = nullptr);

  // The names as the document holds them (bytes of its code page), each shown as Shown.
  void AddName(const std::string& Name, const QString& Shown);
  std::vector<std::string> Names() const;
  void Clear();

  // "Go to" is enabled only while an entry is selected.
  void lstClick();
  void FormShow();

  QListWidget* lst = nullptr;
  QPushButton* btnGoTo = nullptr;

protected:
  void showEvent(QShowEvent* Event) override;
};

}  // namespace mvx::app
