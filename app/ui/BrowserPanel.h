// The browser panel: a tree of folders above a list of the open folder's folders and files.
// Choosing a file in the list makes it the chosen file; choosing a folder opens it in the list;
// a double click on a file activates it (the main window opens it).
#pragma once

#include <QString>
#include <QWidget>

class QFileSystemModel;
class QItemSelection;
class QListView;
class QModelIndex;
class QTreeView;

namespace mvx::app {

class TBrowserPanel : public QWidget {
  Q_OBJECT

public:
  // Starts in the user's home folder.
  explicit TBrowserPanel(QWidget* Parent = nullptr);

  QTreeView* JamShellTree1 = nullptr;
  QListView* JamShellList1 = nullptr;

  // The file of the selected list item; empty when nothing or a folder is selected.
  QString ChosenFile() const { return FChosenFile; }
  // Shows the entries of folder Path in the list and makes it the tree's current folder; a path
  // that is not a folder changes nothing.
  void OpenFolder(const QString& Path);
  // The folder the list shows.
  QString CurrentFolder() const;

signals:
  void FileChosen(QString Path);
  void FileActivated(QString Path);

private:
  void ListSelectionChanged();
  void ListDoubleClicked(const QModelIndex& Index);
  void TreeCurrentChanged(const QModelIndex& Current);

  QFileSystemModel* FTreeModel = nullptr;
  QFileSystemModel* FListModel = nullptr;
  QString FChosenFile;
};

}  // namespace mvx::app
