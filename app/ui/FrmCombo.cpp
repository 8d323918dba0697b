/*
 * Edits a list of texts in a modal window: one line edit feeds the list through the add and
 * replace buttons, and a click on an entry copies it back for editing. The list widget itself
 * holds the data; Items() and SetItems() copy it out and in, so nothing has to be kept in step
 * with it. The button handlers end by giving Edit1 the focus, ready for the next text.
 */
#include "app/ui/FrmCombo.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace mvx::app {

namespace {

// Whether Text holds something besides blanks.
bool HasText(const QString& Text) {
  // An empty text runs no turn of the loop and so counts as blank.
  for (QChar C : Text)
    if (!C.isSpace())
      return true;
  return false;
}

}  // namespace

TFrmCombo::TFrmCombo(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("FrmCombo");
  setWindowTitle("Selections");
  auto* Layout = new QVBoxLayout(this);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName("ListBox1");
  Layout->addWidget(ListBox1);
  auto* Fields = new QGridLayout();
  Label1 = new QLabel("Item:", this);
  Label1->setObjectName("Label1");
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName("Edit1");
  Label1->setBuddy(Edit1);
  Label2 = new QLabel("Hint: ", this);
  Label2->setObjectName("Label2");
  HintEdit = new QLineEdit(this);
  HintEdit->setObjectName("HintEdit");
  Label2->setBuddy(HintEdit);
  Fields->addWidget(Label1, 0, 0);
  Fields->addWidget(Edit1, 0, 1);
  Fields->addWidget(Label2, 1, 0);
  Fields->addWidget(HintEdit, 1, 1);
  Layout->addLayout(Fields);
  auto* Buttons = new QHBoxLayout();
  auto Button = [&](const char* Name, const char* Text) {
    auto* B = new QPushButton(Text, this);
    B->setObjectName(Name);
    // A QDialog makes its push buttons auto-default, so Enter in one of the edits would press one;
    // here Enter presses none.
    B->setAutoDefault(false);
    Buttons->addWidget(B);
    return B;
  };
  Button1 = Button("Button1", "Add");
  Button4 = Button("Button4", "Replace");
  Button2 = Button("Button2", "Remove");
  Button3 = Button("Button3", "Accept");
  Layout->addLayout(Buttons);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button3, &QPushButton::clicked, this, &QDialog::accept);
  // Only a mouse click copies an entry; moving through the list with the keys leaves Edit1 as it
  // is.
  connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
}

QStringList TFrmCombo::Items() const {
  QStringList Items;
  for (int I = 0; I < ListBox1->count(); ++I)
    Items.push_back(ListBox1->item(I)->text());
  return Items;
}

void TFrmCombo::SetItems(const QStringList& Items) {
  ListBox1->clear();
  ListBox1->addItems(Items);
}

void TFrmCombo::Button1Click() {
  // The text is tested but not trimmed, and an equal entry may already be in the list: " a " goes
  // in with its blanks, twice if added twice.
  if (HasText(Edit1->text()))
    ListBox1->addItem(Edit1->text());
  Edit1->setFocus();
}

void TFrmCombo::Button4Click() {
  // The current item can be unselected, so both are checked before the text is changed.
  QListWidgetItem* Selected = ListBox1->currentItem();
  if (Selected != nullptr && Selected->isSelected() && HasText(Edit1->text()))
    Selected->setText(Edit1->text());
  Edit1->setFocus();
}

void TFrmCombo::Button2Click() {
  QListWidgetItem* Selected = ListBox1->currentItem();
  if (Selected != nullptr && Selected->isSelected()) {
    // takeItem() hands the item over to the caller, so it is deleted here.
    delete ListBox1->takeItem(ListBox1->row(Selected));
    // No entry is selected afterwards: "Replace" must not hit the next one.
    ListBox1->clearSelection();
    ListBox1->setCurrentItem(nullptr);
  }
  Edit1->setFocus();
}

void TFrmCombo::ListBox1Click() {
  if (QListWidgetItem* Selected = ListBox1->currentItem())
    Edit1->setText(Selected->text());
  Edit1->setFocus();
}

void TFrmCombo::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  if (QWidget* Owner = parentWidget()) {
    const QRect Area = Owner->frameGeometry();
    // A parent frame of 800 x 600 at (0, 0) has its centre at (399, 299); a window of 300 x 200
    // then goes to (249, 199).
    move(Area.center() - QPoint(width() / 2, height() / 2));
  }
}

}  // namespace mvx::app
