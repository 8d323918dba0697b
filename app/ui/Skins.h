// The 13 skins of the main window: each a palette and a style sheet of our own, stored under a
// file name, with the colour the tool bars take.
#pragma once

#include <QColor>

#include <array>

class QApplication;

namespace mvx::app {

struct TSkinInfo {
  const char* Name;
  const char* File;
  QColor BarColor;
};

// The skins in the order of the skin list.
const std::array<TSkinInfo, 13>& SkinList();

// Gives the application the palette and style sheet of skin Index; an index outside the list
// applies none and leaves the application as it is.
void ApplySkin(QApplication& Application, int Index);

}  // namespace mvx::app
