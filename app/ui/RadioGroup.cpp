/*
 * Builds a grid of radio buttons whose ids in one button group are their item indexes, so
 * choosing, reading and looking up items all go through that group.
 */
#include "app/ui/RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace mvx::app {

TRadioGroup::TRadioGroup(const QString& Title, const QStringList& Items, int Columns, QWidget* Parent)
    : QGroupBox(Title, Parent), FButtons(new QButtonGroup(this)) {
  if (Columns <= 0)
    Columns = std::max(1, int(Items.size()));
  auto* Grid = new QGridLayout(this);
  for (int I = 0; I < Items.size(); ++I) {
    auto* Button = new QRadioButton(Items[I], this);
    FButtons->addButton(Button, I);
    // Fills row by row: with 3 columns, item 4 goes to row 1, column 1.
    Grid->addWidget(Button, I / Columns, I % Columns);
  }
  SetItemIndex(0);
  // Click is read at each user click, so it can be set or replaced after construction.
  connect(FButtons, &QButtonGroup::idClicked, this, [this] {
    if (Click)
      Click();
  });
}

int TRadioGroup::ItemIndex() const {
  return FButtons->checkedId();
}

void TRadioGroup::SetItemIndex(int Index) {
  if (QAbstractButton* Chosen = FButtons->button(Index))
    Chosen->setChecked(true);
}

int TRadioGroup::Count() const {
  return int(FButtons->buttons().size());
}

QString TRadioGroup::Item(int Index) const {
  QAbstractButton* Chosen = FButtons->button(Index);
  return Chosen ? Chosen->text() : QString();
}

QAbstractButton* TRadioGroup::Button(int Index) const {
  return FButtons->button(Index);
}

}  // namespace mvx::app
