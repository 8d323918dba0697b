/*
 * Recolours the running Qt application after one of thirteen skins. Two tables describe a skin and
 * are matched by position alone: SkinList is public and holds the names and the tool-bar colour,
 * SkinColours is private and holds the remaining colours. ApplySkin takes one row from each and
 * turns them into an application palette, a variant of it for item views, and a style sheet for
 * bars, tabs and splitters.
 */
#include "app/ui/Skins.h"

#include <QApplication>
#include <QPalette>

namespace mvx::app {

namespace {

// The colours a skin gives the windows beside its tool-bar colour.
struct TSkinColours {
  QColor Window;     // window and panel background
  QColor Button;     // buttons and tabs
  QColor Base;       // edit fields and lists
  QColor Text;       // text on Window, Button and Base
  QColor Highlight;  // selected items
  QColor Frame;      // panel frames and status-bar border
};

// Rows must stand in the order of SkinList, since nothing but the index joins the two; index 8 is
// Progressive in both. A row left out at the end would still compile and leave invalid colours.
// The table is built at the first call and the reference stays valid until the program ends.
const std::array<TSkinColours, 13>& SkinColours() {
  static const std::array<TSkinColours, 13> Colours = {{
      // Ampix: warm grey.
      {QColor(225, 221, 211), QColor(236, 233, 225), Qt::white, Qt::black, QColor(168, 140, 96),
       QColor(160, 154, 140)},
      // Futurist Blue: cool grey with blue selection.
      {QColor(200, 200, 204), QColor(214, 214, 220), Qt::white, Qt::black, QColor(58, 96, 168),
       QColor(120, 120, 130)},
      // Longhorn.
      {QColor(212, 212, 212), QColor(226, 226, 226), Qt::white, Qt::black, QColor(74, 120, 176),
       QColor(140, 140, 140)},
      // Mac.
      {QColor(228, 228, 228), QColor(240, 240, 240), Qt::white, Qt::black, QColor(56, 117, 215),
       QColor(165, 165, 165)},
      // Office 2007 Blue.
      {QColor(214, 228, 248), QColor(235, 243, 253), Qt::white, QColor(21, 66, 139),
       QColor(255, 213, 118), QColor(141, 178, 227)},
      // Optima.
      {QColor(226, 230, 236), QColor(238, 241, 245), Qt::white, Qt::black, QColor(90, 120, 160),
       QColor(150, 160, 175)},
      // OS1.
      {QColor(240, 240, 240), QColor(248, 248, 248), Qt::white, Qt::black, QColor(80, 80, 80),
       QColor(170, 170, 170)},
      // Premium.
      {QColor(238, 238, 238), QColor(246, 246, 246), Qt::white, Qt::black, QColor(150, 40, 40),
       QColor(170, 170, 170)},
      // Progressive: the default skin.
      {QColor(240, 240, 240), QColor(248, 248, 248), Qt::white, Qt::black, QColor(51, 102, 187),
       QColor(176, 176, 176)},
      // Vista.
      {QColor(250, 250, 250), QColor(255, 255, 255), Qt::white, Qt::black, QColor(51, 153, 255),
       QColor(190, 190, 190)},
      // XP Silver.
      {QColor(236, 237, 243), QColor(244, 245, 249), Qt::white, Qt::black, QColor(49, 106, 197),
       QColor(160, 162, 175)},
      // neXt Generation Blue: dark, blue selection.
      {QColor(72, 72, 72), QColor(88, 88, 88), QColor(236, 236, 236), QColor(240, 240, 240),
       QColor(40, 110, 200), QColor(40, 40, 40)},
      // neXt Generation Green: dark, green selection.
      {QColor(72, 72, 72), QColor(88, 88, 88), QColor(236, 236, 236), QColor(240, 240, 240),
       QColor(60, 150, 70), QColor(40, 40, 40)},
  }};
  return Colours;
}

// Writes a colour in style-sheet syntax: QColor(225, 221, 211) becomes "rgb(225, 221, 211)". Alpha
// is dropped.
QString Rgb(const QColor& Colour) {
  return QString("rgb(%1, %2, %3)").arg(Colour.red()).arg(Colour.green()).arg(Colour.blue());
}

// Spreads the six colours over the palette's roles. Calls without a colour group set the active,
// inactive and disabled groups alike.
QPalette SkinPalette(const TSkinColours& C) {
  QPalette Palette;
  Palette.setColor(QPalette::Window, C.Window);
  Palette.setColor(QPalette::WindowText, C.Text);
  Palette.setColor(QPalette::Button, C.Button);
  Palette.setColor(QPalette::ButtonText, C.Text);
  Palette.setColor(QPalette::Base, C.Base);
  Palette.setColor(QPalette::AlternateBase, C.Window);
  // Edit fields of the dark skins stay light, so their text stays dark.
  Palette.setColor(QPalette::Text, C.Base.lightness() > 128 ? QColor(Qt::black) : C.Text);
  Palette.setColor(QPalette::Highlight, C.Highlight);
  Palette.setColor(QPalette::HighlightedText, Qt::white);
  Palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
  Palette.setColor(QPalette::ToolTipText, Qt::black);
  Palette.setColor(QPalette::Mid, C.Frame);
  // The bevel shades are derived: darker(130) divides the brightness by 1.3, so 160 becomes about
  // 123, and lighter(110) multiplies it by 1.1, so 88 becomes about 97.
  Palette.setColor(QPalette::Dark, C.Frame.darker(130));
  Palette.setColor(QPalette::Light, C.Button.lighter(110));
  // The disabled entries must follow the general ones, which would otherwise overwrite them.
  // Disabled text takes the frame colour.
  Palette.setColor(QPalette::Disabled, QPalette::WindowText, C.Frame);
  Palette.setColor(QPalette::Disabled, QPalette::ButtonText, C.Frame);
  Palette.setColor(QPalette::Disabled, QPalette::Text, C.Frame);
  return Palette;
}

QString SkinStyleSheet(const TSkinInfo& Skin, const TSkinColours& C) {
  const QString Bar = Rgb(Skin.BarColor);
  // Lightness is the mean of the largest and smallest component. Ampix's bar (213, 209, 199) has
  // 206 and gets black text; the dark skins' bar has 95 and gets their light window text.
  const QString BarText = Skin.BarColor.lightness() > 128 ? "black" : Rgb(C.Text);
  // Each number stands for one colour wherever it occurs, and the single arg call fills in all
  // five together: 1 bar, 2 bar text, 3 frame, 4 button, 5 text. The selected tab takes the bar's
  // colours, so it looks joined to the bars.
  return QString(
             "QToolBar { background: %1; border: none; spacing: 2px; }\n"
             "QToolBar QToolButton { color: %2; }\n"
             "QMenuBar { background: %1; color: %2; }\n"
             "QStatusBar { background: %1; color: %2; border-top: 1px solid %3; }\n"
             "QTabWidget::pane { border: 1px solid %3; }\n"
             "QTabBar::tab { background: %4; color: %5; border: 1px solid %3; padding: 3px 8px; }\n"
             "QTabBar::tab:selected { background: %1; color: %2; }\n"
             "QSplitter::handle { background: %3; }\n")
      .arg(Bar, BarText, Rgb(C.Frame), Rgb(C.Button), Rgb(C.Text));
}

}  // namespace

// The position in this list is the index ApplySkin expects. Inserting or moving a skin means doing
// the same in SkinColours, and a new one also raises both array sizes.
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
  // An index outside 0 to 12 is ignored and the present look stays.
  if (Index < 0 || Index >= static_cast<int>(SkinList().size()))
    return;
  const TSkinColours& Colours = SkinColours()[Index];
  const QPalette Palette = SkinPalette(Colours);
  // The general palette has to be set before the one for item views, because setting a palette
  // without a class name discards those set for single classes.
  Application.setPalette(Palette);
  // Lists and trees draw their branch arrows in the window text colour, on their own ground:
  // they take the text colour that was chosen for that ground.
  QPalette Lists = Palette;
  // In the dark skins the window text (240, 240, 240) would nearly vanish on the list ground (236,
  // 236, 236); the Text role is black there.
  Lists.setColor(QPalette::WindowText, Palette.color(QPalette::Text));
  Lists.setColor(QPalette::ButtonText, Palette.color(QPalette::Text));
  Application.setPalette(Lists, "QAbstractItemView");
  // Replaces the application's whole style sheet, so nothing of the previous skin's rules remains,
  // nor of any other sheet set on the application.
  Application.setStyleSheet(SkinStyleSheet(SkinList()[Index], Colours));
}

}  // namespace mvx::app
