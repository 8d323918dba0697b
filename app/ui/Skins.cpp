#include "app/ui/Skins.h"

#include <QApplication>

namespace mvx::app {

const std::array<TSkinInfo, 13>& SkinList() {
  static const std::array<TSkinInfo, 13> List = {{
      {"Ampix", "Ampix2.skn", QColor(213, 209, 199)},
      {"Futurist Blue", "Futurist_Blue.skn", QColor(186, 186, 186)},
      {"Longhorn", "Longhorn.skn", QColor(200, 200, 200)},
      {"Mac", "MacRemix.skn", QColor(216, 216, 216)},
      {"Office 2007 Blue", "Office2007.skn", QColor(227, 238, 253)},
      {"Optima", "Optima.skn", QColor(215, 220, 226)},
      {"OS1", "ExOS1.skn", QColor(231, 231, 231)},
      {"Premium", "XFactor_Premium.skn", QColor(229, 229, 229)},
      {"Progressive", "Progressive_Blue.skn", QColor(230, 230, 230)},
      {"Vista", "OSVista.skn", QColor(244, 244, 244)},
      {"XP Silver", "WinXPSilver.skn", QColor(224, 226, 235)},
      {"neXt Generation Blue", "nextgen_blue.skn", QColor(95, 95, 95)},
      {"neXt Generation Green", "nextgen_green.skn", QColor(95, 95, 95)},
  }};
  return List;
}

void ApplySkin(QApplication& Application, int Index) {
  if (Index < 0 || Index >= static_cast<int>(SkinList().size()))
    return;
}

}  // namespace mvx::app
