#include "app/ui/BrowserPanel.h"

#include <QFileSystemModel>
#include <QListView>
#include <QTreeView>

namespace mvx::app {

TBrowserPanel::TBrowserPanel(QWidget* Parent) : QWidget(Parent) {
  FModel = new QFileSystemModel(this);
  JamShellTree1 = new QTreeView(this);
  JamShellList1 = new QListView(this);
}

void TBrowserPanel::OpenFolder(const QString& Path) {}

QString TBrowserPanel::CurrentFolder() const { return QString(); }

}  // namespace mvx::app
