/*
 * Keeps a list of names in which each row carries the text shown and, under Qt::UserRole, the
 * original bytes. AddName stores both; Names reads back only the bytes, in row order. The button
 * follows the selection, through the list's signal and again whenever the window is shown.
 */
#include "app/ui/BookmarkList.h"

#include <QByteArray>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace mvx::app {

TfrmList::TfrmList(QWidget* Parent) : QDialog(Parent) {
  setObjectName("frmList");
  setWindowTitle("Bookmarks");
  auto* Layout = new QVBoxLayout(this);
  lst = new QListWidget(this);
  lst->setObjectName("lst");
  Layout->addWidget(lst);
  auto* Row = new QHBoxLayout;
  Row->addStretch(1);
  btnGoTo = new QPushButton("Go to", this);
  btnGoTo->setObjectName("btnGoTo");
  btnGoTo->setEnabled(false);
  Row->addWidget(btnGoTo);
  Layout->addLayout(Row);
  connect(lst, &QListWidget::itemSelectionChanged, this, [this] { lstClick(); });
  connect(btnGoTo, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmList::AddName(const std::string& Name, const QString& Shown) {
  // Passing lst as the parent appends the item and gives the list its ownership.
  auto* Entry = new QListWidgetItem(Shown, lst);
  // The shown text need not give the bytes back (a code page has holes): they travel along.
  Entry->setData(Qt::UserRole, QByteArray::fromStdString(Name));
}

std::vector<std::string> TfrmList::Names() const {
  std::vector<std::string> Result;
  Result.reserve(size_t(lst->count()));
  for (int I = 0; I < lst->count(); ++I)
    Result.push_back(lst->item(I)->data(Qt::UserRole).toByteArray().toStdString());
  return Result;
}

void TfrmList::Clear() {
  lst->clear();
  // Clearing resets the list's model, which drops the selection without a selection signal, so the
  // button is switched off by hand.
  btnGoTo->setEnabled(false);
}

void TfrmList::lstClick() {
  btnGoTo->setEnabled(!lst->selectedItems().isEmpty());
}

void TfrmList::FormShow() {
  lstClick();
}

void TfrmList::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  FormShow();
}

}  // namespace mvx::app
