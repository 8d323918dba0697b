/*
 * Couples two file-system views so that they stay on the same folder. A choice in the tree or of a
 * folder in the list ends in OpenFolder, which moves both views; its check against CurrentFolder
 * ends the signal loop this causes. A choice of a file is remembered in FChosenFile and announced
 * by a signal.
 */
#include "app/ui/BrowserPanel.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QListView>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

namespace mvx::app {

TBrowserPanel::TBrowserPanel(QWidget* Parent) : QWidget(Parent) {
  setObjectName("BrowserPanel");
  // The tree lists folders only; the list lists every folder and file of its folder (what "*.*"
  // means to a shell list: every file, with an extension or without).
  FTreeModel = new QFileSystemModel(this);
  FTreeModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  FTreeModel->setRootPath(QDir::rootPath());
  FListModel = new QFileSystemModel(this);
  FListModel->setFilter(QDir::AllEntries | QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);

  JamShellTree1 = new QTreeView(this);
  JamShellTree1->setObjectName("JamShellTree1");
  JamShellTree1->setModel(FTreeModel);
  JamShellTree1->setHeaderHidden(true);
  for (int Column = 1; Column < FTreeModel->columnCount(); ++Column)
    JamShellTree1->hideColumn(Column);

  JamShellList1 = new QListView(this);
  JamShellList1->setObjectName("JamShellList1");
  JamShellList1->setModel(FListModel);
  JamShellList1->setSelectionMode(QAbstractItemView::SingleSelection);
  JamShellList1->setEditTriggers(QAbstractItemView::NoEditTriggers);

  auto* Splitter = new QSplitter(Qt::Vertical, this);
  Splitter->addWidget(JamShellTree1);
  Splitter->addWidget(JamShellList1);
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(Splitter);

  // Each view gets its selection model from setModel, so these connections have to come after it;
  // setting another model later would lose them.
  connect(JamShellList1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TBrowserPanel::ListSelectionChanged);
  connect(JamShellList1, &QListView::doubleClicked, this, &TBrowserPanel::ListDoubleClicked);
  connect(JamShellTree1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &TBrowserPanel::TreeCurrentChanged);

  // Runs last because it relies on both models and views being in place.
  OpenFolder(QDir::homePath());
}

void TBrowserPanel::OpenFolder(const QString& Path) {
  QFileInfo Info(Path);
  if (!Info.isDir())
    return;
  const QString Folder = Info.absoluteFilePath();
  // Setting the tree's current folder below calls TreeCurrentChanged, which comes back here with
  // the same folder. The list's root is already moved by then, so the nested call ends at this
  // test.
  if (Folder == CurrentFolder())
    return;
  FListModel->setRootPath(Folder);
  JamShellList1->setRootIndex(FListModel->index(Folder));
  // The selected entry belongs to the folder just left. Clearing it runs ListSelectionChanged with
  // nothing selected, which also empties FChosenFile.
  JamShellList1->clearSelection();
  const QModelIndex TreeIndex = FTreeModel->index(Folder);
  if (JamShellTree1->currentIndex() != TreeIndex) {
    JamShellTree1->setCurrentIndex(TreeIndex);
    JamShellTree1->scrollTo(TreeIndex);
  }
}

QString TBrowserPanel::CurrentFolder() const {
  const QModelIndex Root = JamShellList1->rootIndex();
  return Root.isValid() ? FListModel->filePath(Root) : QString();
}

void TBrowserPanel::ListSelectionChanged() {
  const QModelIndexList Selected = JamShellList1->selectionModel()->selectedIndexes();
  if (Selected.isEmpty()) {
    FChosenFile.clear();
    return;
  }
  const QString Path = FListModel->filePath(Selected.first());
  if (QFileInfo(Path).isFile()) {
    FChosenFile = Path;
    emit FileChosen(Path);
    return;
  }
  // Not a file: open it as a folder; what cannot be opened stays as it is.
  FChosenFile.clear();
  OpenFolder(Path);
}

void TBrowserPanel::ListDoubleClicked(const QModelIndex& Index) {
  const QString Path = FListModel->filePath(Index);
  // A folder needs no action here, since selecting it has already opened it.
  if (QFileInfo(Path).isFile())
    emit FileActivated(Path);
}

void TBrowserPanel::TreeCurrentChanged(const QModelIndex& Current) {
  if (Current.isValid())
    OpenFolder(FTreeModel->filePath(Current));
}

}  // namespace mvx::app
