// TRadioGroup: a titled group of radio buttons, one of them chosen, laid out in columns.
#pragma once

#include <QGroupBox>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractButton;
class QButtonGroup;

namespace mvx::app {

class TRadioGroup : public QGroupBox {
  Q_OBJECT

public:
  // Items in Columns columns (0: all in one row); the first item is chosen.
  TRadioGroup(const QString& Title, const QStringList& Items, int Columns = 0, QWidget* Parent = nullptr);
  TRadioGroup(const QString& Title, const QStringList& Items, QWidget* Parent)
      : TRadioGroup(Title, Items, 0, Parent) {}
  // The chosen item (-1: none).
  int ItemIndex() const;
  // Chooses item Index; an index outside the items changes nothing.
  void SetItemIndex(int Index);
  int Count() const;
  QString Item(int Index) const;
  QAbstractButton* Button(int Index) const;
  // Follows the user's choice (not SetItemIndex).
  std::function<void()> Click;

private:
  QButtonGroup* FButtons = nullptr;
};

}  // namespace mvx::app
