// The browser panel: a tree of folders beside a list of the chosen folder's entries, both on one
// file-system model.
#pragma once

#include <QString>
#include <QWidget>

class QFileSystemModel;
class QListView;
class QTreeView;

namespace mvx::app {

class TBrowserPanel : public QWidget {
  Q_OBJECT

public:
  explicit TBrowserPanel(QWidget* Parent = nullptr);

  QTreeView* JamShellTree1 = nullptr;
  QListView* JamShellList1 = nullptr;

  // The file of the selected list item; empty when none or a folder is selected.
  QString ChosenFile() const { return FChosenFile; }
  // Shows Path in the tree and its entries in the list.
  void OpenFolder(const QString& Path);
  QString CurrentFolder() const;

signals:
  void FileChosen(QString Path);
  void FileActivated(QString Path);

private:
  QFileSystemModel* FModel = nullptr;
  QString FChosenFile;
};

}  // namespace mvx::app
