// The main window's presentation: the interface language and the captions it gives, the skin
// and the tool bars' colour, the four collapsible panels with their arrows and splitters.
#include "app/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPolygon>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "app/PanelWidgets.h"
#include "app/actions/ActionsResource.h"
#include "app/ui/Languages.h"
#include "app/ui/Ruler.h"
#include "app/ui/Skins.h"

namespace mvx::app {

namespace {

// Works on its own copy, so the caller's string stays as it is, and removes the character wherever
// it occurs: "A&B&C" without '&' is "ABC". Used to strip access keys, colons and dots from menu
// texts.
QString Less(QString Text, QChar Removed) {
  return Text.remove(Removed);
}

// The arrow pictures: a small triangle pointing the way a click moves the panel's edge.
// The arrow in the text colour of the panel it stands on, so that every skin shows it.
QPixmap ArrowPicture(const QString& Direction, const QColor& Ink) {
  QPixmap Picture(14, 14);
  Picture.fill(Qt::transparent);
  QPainter Painter(&Picture);
  Painter.setRenderHint(QPainter::Antialiasing);
  Painter.setPen(Qt::NoPen);
  Painter.setBrush(Ink);
  QPolygon Shape;
  if (Direction == "up")
    Shape << QPoint(2, 10) << QPoint(12, 10) << QPoint(7, 4);
  else if (Direction == "down")
    Shape << QPoint(2, 4) << QPoint(12, 4) << QPoint(7, 10);
  else if (Direction == "left")
    Shape << QPoint(10, 2) << QPoint(10, 12) << QPoint(4, 7);
  else
    Shape << QPoint(4, 2) << QPoint(4, 12) << QPoint(10, 7);
  Painter.drawPolygon(Shape);
  return Picture;
}

// Two chevrons pointing along the bar.
QPixmap MorePicture(const QColor& Ink) {
  QPixmap Picture(12, 12);
  Picture.fill(Qt::transparent);
  QPainter Painter(&Picture);
  Painter.setPen(QPen(Ink, 2));
  // The two starting columns draw one chevron from 2 to 5 and the other from 6 to 9, both with
  // their points at row 6.
  for (int X : {2, 6}) {
    Painter.drawLine(X, 3, X + 3, 6);
    Painter.drawLine(X + 3, 6, X, 9);
  }
  return Picture;
}

}  // namespace

// --- Language --------------------------------------------------------------------------------

void TForm1::LanguageComboBoxCloseUp() {
  // An unknown name throws the tables' "Invalid language: " + name and keeps the language.
  TLanguageTables::Instance().Select(LanguageComboBox->currentText().toStdString());
  // Reached just when Select has accepted the name; after an exception the captions keep the
  // previous language.
  LocalizeCaptions();
}

// Gives the interface its texts in the selected language. Widgets and actions are found by object
// name, and a name that finds nothing is passed over. The order matters where one text is read
// back from another control, so a moved line can pick up the old language.
void TForm1::LocalizeCaptions() {
  const TLanguageTables& L = TLanguageTables::Instance();
  auto S = [&L](int N) { return L.S(N); };
  auto H = [&L](int N) { return L.H(N); };
  auto Widget = [this](const char* Name) { return findChild<QWidget*>(Name); };
  auto Item = [this](const char* Name) { return findChild<QAction*>(Name); };
  // A hint shows its part before "|" as the tool tip and the part after it in the status bar.
  auto SetHint = [](QObject* Target, const QString& Hint) {
    if (Target == nullptr)
      return;
    // "Open|Open a file" gives the tip "Open" and the status text "Open a file". Without a bar the
    // whole text serves as both.
    const qsizetype Bar = Hint.indexOf('|');
    const QString Tip = Bar < 0 ? Hint : Hint.left(Bar);
    const QString Status = Bar < 0 ? Hint : Hint.mid(Bar + 1);
    if (auto* W = qobject_cast<QWidget*>(Target)) {
      W->setToolTip(Tip);
      W->setStatusTip(Status);
    } else if (auto* A = qobject_cast<QAction*>(Target)) {
      A->setToolTip(Tip);
      A->setStatusTip(Status);
    }
  };
  auto Hint = [this, &SetHint](const char* Name, const QString& Text) {
    SetHint(findChild<QWidget*>(Name), Text);
  };
  // Reads a tip that is already set, so the source must have been translated before its hint is
  // passed on.
  auto HintOf = [](QObject* Target) {
    if (auto* W = qobject_cast<QWidget*>(Target))
      return W->toolTip();
    if (auto* A = qobject_cast<QAction*>(Target))
      return A->toolTip();
    return QString();
  };
  auto SetCaption = [](QObject* Target, const QString& Text) {
    if (auto* A = qobject_cast<QAction*>(Target))
      A->setText(Text);
    else if (auto* Label = qobject_cast<QLabel*>(Target))
      Label->setText(Less(Text, '&'));  // a label has no access key to mark
    else if (auto* Button = qobject_cast<QAbstractButton*>(Target))
      Button->setText(Text);
  };
  auto Caption = [&](const char* Name, const QString& Text) {
    // An action is tried first, and a widget just when no action has the name. If both share a
    // name, the widget is left untouched.
    QObject* Target = Item(Name);
    if (Target == nullptr)
      Target = Widget(Name);
    if (Target != nullptr)
      SetCaption(Target, Text);
  };
  auto CaptionOf = [&](const char* Name) {
    if (QAction* A = Item(Name))
      return A->text();
    if (auto* Label = findChild<QLabel*>(Name))
      return Label->text();
    return QString();
  };
  auto Tab = [](QTabWidget* Pages, const char* Name, const QString& Text) {
    // The tab is found by the object name of its page, since its visible text changes with the
    // language.
    for (int I = 0; I < Pages->count(); ++I)
      if (Pages->widget(I)->objectName() == Name)
        Pages->setTabText(I, Text);
  };
  auto Items = [](QComboBox* Box, std::initializer_list<QString> Texts) {
    int I = 0;
    // Texts beyond the number of entries are ignored. Replacing a text keeps the current index, so
    // the index handlers do not run and the document is not marked modified by a change of
    // language.
    for (const QString& Text : Texts)
      if (I < Box->count())
        Box->setItemText(I++, Text);
  };
  auto Menu = [this](const char* Name, const QString& Text) {
    if (auto* M = findChild<QMenu*>(Name))
      M->setTitle(Text);
  };

  // Step 1: the fonts' character set (Qt draws Unicode; the set is kept for the form fonts).
  FFontCharset = L.Charset();
  // Step 2: the action pack's own captions and hints, and the ruler's.
  FActions.Translate();
  Ruler->SetHintTexts(S(790), S(791), S(792));

  // Step 3, in the order the captions depend on each other.
  Caption("SelectTable1", S(130) + " (" + S(387) + ")");
  Caption("Border1", S(17));
  Hint("btnOpen", H(21));
  Caption("Open1", S(20));
  Menu("Tools1", S(657));
  Caption("bsSkinStdLabel3", H(677));
  Caption("bsSkinStdLabel4", H(678));
  Hint("btnSave", H(23));
  Caption("Save1", S(22));
  Hint("btnSaveAs", H(25));
  Caption("SaveAs1", S(24));
  Hint("InsHyperBtn", S(63));
  // Reads the caption just given to SaveAs1, so it has to follow that line. The dots are removed:
  // "Save As..." would become "Save As PDF".
  Hint("btnPDF", Less(CaptionOf("SaveAs1"), '.') + " PDF");
  Hint("btnPrint", H(31));
  Caption("Print1", S(30));
  Hint("btnQuickPrint", "Fast " + H(33));
  Caption("Import1", S(647));
  Menu("File1", S(1));
  Caption("LblFile", S(1));
  Menu("Edit1", S(2));
  SetHint(Widget("btnInsFile"), HintOf(Item("File2")));
  Caption("LblHLine", H(60));
  const QString Color = Less(Less(S(408), ':'), '&');
  Caption("btnHBreak", Color);
  Hint("btnHBreak", Color);
  Caption("Picture1", Less(S(58), '&'));
  Hint("InsPictureBtn", S(59));
  Caption("lblBreakWidth", S(409));
  // The unit is taken from the ruler, which SetPageMarginUnits keeps in step, and the two text
  // numbers are the same as there. A change of language thus keeps the unit shown.
  Caption("lblInches", Ruler->Millimetres() ? S(597) : S(598));
  Caption("bsSkinStdLabel2", S(661));
  Hint("btnAutoSpell", Less(S(188), '&') + " (Auto)");
  Hint("btnSpellCheck", H(189));
  Hint("btnThesaurus", H(191));
  Hint("btnSpellSetup", S(650));
  SetHint(Widget("btnInsHLine"), HintOf(Item("HorizontalLine1")));
  Hint("bsSkinSpeedButton16", H(77));
  Hint("dxBarButton27", S(111));
  const QString Preview = Less(S(28), '&');
  Hint("btnPdfPreview", "PDF " + Preview);
  Hint("NUpPreview", Preview);
  Hint("btnPdfPreview2", "PDF " + Preview);
  Hint("NUpPreview2", Preview);
  Caption("PdfPrintPreview1", "PDF " + Preview);
  Caption("PrintPreview1", Preview);
  Caption("Font1", S(4));
  Caption("LblFont", S(4));
  Caption("Paragraph1", S(5));
  Caption("LblParagraph", S(5));
  Menu("Format1", S(3));
  Caption("bsSkinStdLabel17", S(4) + " (Default)");
  Caption("DefFormatLbl", S(22) + " " + S(3) + " (Default)");
  Menu("Insert1", S(6));
  Caption("btnHOk", S(6));
  Hint("btnHOk", H(77));
  Hint("btnEditBookmark", S(6) + " Bookmark");
  Tab(PgControl, "TabInsert", S(6));
  Hint("btnNew", H(19));
  Caption("New1", S(18));
  Menu("able1", S(7));
  Hint("Image6", S(407) + " (" + S(7) + ")");
  Tab(PgControl, "TabTable", S(7));
  Caption("LblTable", S(7));
  Menu("Help1", S(9));
  Caption("Exit1", S(10));
  Caption("LblStyles", S(14) + " >");
  Caption("cxLabel3", S(667));
  Caption("cxLabel4", S(668));
  Caption("cxLabel5", S(669));
  Caption("LblPdfPageSize", S(608));
  Caption("LblPdfPageMode", S(672));
  Caption("LblPdfOrientation", S(673));
  Caption("LblPdfFont", S(4));
  Caption("LblPdfLayout", S(383));
  Tab(PgControl, "TabLayout", S(383));
  const QString Top = Less(S(600), ':');
  const QString Bottom = Less(S(602), ':');
  Caption("lblTop", Top);
  Caption("LblTopIndent", Top + " Indent");
  Caption("lblLeft", Less(S(599), ':'));
  Caption("lblRight", Less(S(601), ':'));
  Caption("lblBottom", Bottom);
  Caption("LblBottomIndent", Bottom + " Indent");
  const QString Mirror = Less(S(603), '&');
  Caption("cbMirror", Mirror);
  Hint("cbMirror", Mirror);
  Caption("cbHOnFirstPage", S(612));
  Caption("cbFOnFirstPage", S(619));
  Caption("HyperLinkBox", "Activate " + S(350));
  Hint("HyperLinkBox", "Activate " + S(349));
  Caption("CreateHLBox", S(670) + " " + S(350));
  Hint("CreateHLBox", S(670) + " " + S(350));
  Caption("Border1", S(17));
  Caption("LblCellSpace", Less(S(414), ':'));
  Caption("LblCellPad", Less(S(413), ':'));
  Caption("defHeaderLbl", S(610) + " " + S(321));
  Caption("defFooterLbl", S(617) + " " + S(321));
  // Position 0 is portrait and 1 landscape in the code that reads this box, so the texts must be
  // given in that order.
  Items(cbOrientation, {Less(S(605), '&'), Less(S(606), '&')});
  SetHint(cbOrientation, S(673));
  // The texts are not in numerical order, because the stored alignments are 0 left, 1 right and 2
  // centred: 616 goes to the second place and 615 to the third. The footer's 623 and 622 follow
  // the same rule.
  Items(cbHeaderAlign, {Less(S(614), '&'), Less(S(616), '&'), Less(S(615), '&')});
  SetHint(cbHeaderAlign, S(542));
  Items(cbFooterAlign, {Less(S(621), '&'), Less(S(623), '&'), Less(S(622), '&')});
  SetHint(cbFooterAlign, S(542));
  Hint("spinFirstPage", H(624) + Less(S(625), '&').toLower());
  const QString Background = Less(S(32), '&') + " " + S(291) + " " + Less(S(292), ':');
  Caption("cbPBackGround", Background);
  Hint("cbPBackGround", Background);
  SetHint(LanguageComboBox, S(661));
  // The image manager's copy and paste take the hints of the tool bar's copy and paste.
  SetHint(Widget("bsSkinSpeedButton14"), HintOf(Widget("btnCopy")));
  SetHint(Widget("bsSkinSpeedButton15"), HintOf(Widget("btnPaste")));
  // Our file bar shows words, not glyphs: its buttons read as their menu items.
  for (auto [Button, MenuItem] : {std::pair{btnNew, "New1"}, std::pair{btnOpen, "Open1"},
                                  std::pair{btnSave, "Save1"}, std::pair{btnSaveAs, "SaveAs1"}})
    Button->setText(CaptionOf(MenuItem));
  // Comes last because the new button texts change the width the bars need.
  FitFileBars();
}

// Needs a dock with a box layout and at least two bars, and does nothing otherwise. It can be
// called repeatedly, since the direction is changed just when it differs.
void TForm1::FitFileBars() {
  if (FDocks.empty() || FToolBars.size() < 2)
    return;
  QWidget* Dock = FDocks.front();
  auto* Row = qobject_cast<QBoxLayout*>(Dock->layout());
  if (Row == nullptr)
    return;
  // Both bars side by side when they fit with all their buttons, else one above the other.
  const int Needed = FToolBars[0]->sizeHint().width() + FToolBars[1]->sizeHint().width();
  // Bars of 600 and 500 need 1100: in a dock 1000 wide they are stacked, in one of 1100 they stand
  // side by side.
  const auto Direction = Needed > Dock->width() ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
  if (Row->direction() != Direction)
    Row->setDirection(Direction);
}

// --- Skins -----------------------------------------------------------------------------------

void TForm1::bsSkinComboBox1Change() {
  const int Index = bsSkinComboBox1->currentIndex();
  // The colour used when the index names no skin: that of the first dock, or the last colour set
  // when there are no docks. SetBarColor stores the colour in the dock's palette as well as in its
  // style sheet, which is what makes it readable here.
  QColor Bar = FDocks.empty() ? FBarColor : FDocks.front()->palette().color(QPalette::Window);
  if (Index >= 0 && Index < int(SkinList().size())) {
    if (auto* Application = qobject_cast<QApplication*>(QCoreApplication::instance()))
      ApplySkin(*Application, Index);
    // The skin is applied before the bars are coloured and the arrows redrawn, because SetArrow
    // takes its ink from the palette then in force.
    Bar = SkinList()[size_t(Index)].BarColor;
  }
  // For any index (also none): every dock and bar takes the first dock's colour.
  SetBarColor(Bar);
  // The arrows are drawn again in the new skin's text colour.
  for (QLabel* Arrow : {Image1, Image2, Image3, Image4})
    if (Arrow != nullptr && Arrow->property("Arrow").isValid())
      SetArrow(Arrow, Arrow->property("Arrow").toString().toUtf8().constData(), Arrow->toolTip());
}

void TForm1::SetBarColor(const QColor& Color) {
  const QString Sheet = QString("background-color: rgb(%1, %2, %3); border: none;")
                            .arg(Color.red())
                            .arg(Color.green())
                            .arg(Color.blue());
  for (QWidget* Dock : FDocks) {
    QPalette Palette = Dock->palette();
    Palette.setColor(QPalette::Window, Color);
    Dock->setPalette(Palette);
    // The selector with the object name confines the sheet to the dock itself. Without it the
    // background and the missing border would pass to the widgets inside.
    Dock->setStyleSheet(QString("QWidget#%1 { %2 }").arg(Dock->objectName(), Sheet));
  }
  // The button that offers a bar's buttons beyond its end is drawn to stand out from the bar.
  const QColor Ink = Color.lightness() > 128 ? QColor(Qt::black) : QColor(Qt::white);
  const QIcon More(MorePicture(Ink));
  for (QToolBar* Bar : FToolBars) {
    QPalette Palette = Bar->palette();
    Palette.setColor(QPalette::Window, Color);
    Bar->setPalette(Palette);
    Bar->setStyleSheet(QString("QToolBar#%1 { %2 }").arg(Bar->objectName(), Sheet));
    if (auto* Extension = Bar->findChild<QToolButton*>("qt_toolbar_ext_button"))
      Extension->setIcon(More);
  }
  // Kept as the fallback for bsSkinComboBox1Change.
  FBarColor = Color;
}

// --- Panels ----------------------------------------------------------------------------------

void TForm1::SetArrow(QLabel* Arrow, const char* Direction, const QString& Hint) {
  Arrow->setPixmap(ArrowPicture(Direction, Arrow->palette().color(QPalette::WindowText)));
  // The direction is remembered because a pixmap cannot be recoloured; after a change of skin
  // bsSkinComboBox1Change reads it, with the tip, and calls this method again.
  Arrow->setProperty("Arrow", QString(Direction));
  Arrow->setToolTip(Hint);
}

void TForm1::SetPropertiesPanelHeight(int Height) {
  bsSkinPanel3->setFixedHeight(Height);
}
// A collapsed panel shows only its arrow.
void TForm1::SetUtilitiesPanelWidth(int Width) {
  bsSkinPanel1->setFixedWidth(Width);
  // The limit of 15 lies just above the collapsed width of 14, so the contents vanish at that size
  // and return as soon as the panel is wider.
  bsSkinExPanel10->setVisible(Width >= 15);
  bsSkinExPanel6->setVisible(Width >= 15);
}
void TForm1::SetImageManagerWidth(int Width) {
  bsSkinPanel4->setFixedWidth(Width);
}
void TForm1::SetOptionsPanelHeight(int Height) {
  bsSkinPanel5->setFixedHeight(Height);
  // The same limit as for the utilities panel, applied to the height.
  OptionsPages->setVisible(Height >= 15);
}

bool TForm1::LayoutTabActive() const {
  // Compares the object name and not the caption, which is translated. A tab control without a
  // current page counts as not showing the layout tab.
  return PgControl->currentWidget() != nullptr &&
         PgControl->currentWidget()->objectName() == "TabLayout";
}

void TForm1::Image4Click() {
  // From a height of 20 the panel counts as open and is collapsed; below that it is opened, with
  // more room when the layout tab is in front because its grid has more rows.
  if (bsSkinPanel3->height() >= 20) {
    PgControl->hide();
    SetPropertiesPanelHeight(14);
    SetArrow(Image4, "down", "Show Properties Panel");
    return;
  }
  SetPropertiesPanelHeight(LayoutTabActive() ? 159 : 142);
  PgControl->show();
  SetArrow(Image4, "up", "Hide Properties Panel");
}

void TForm1::PgControlChange() {
  // The layout page needs more height than the other pages, so the panel is resized whenever
  // another tab comes to the front.
  SetPropertiesPanelHeight(LayoutTabActive() ? 162 : 142);
}

void TForm1::Image1Click() {
  // A panel narrower than its arrow is first brought to 14, so the next test treats it as
  // collapsed. A width of 3 thus opens to 227, while a width of 60 is closed to 14.
  if (bsSkinPanel1->width() < 14)
    SetUtilitiesPanelWidth(14);
  if (bsSkinPanel1->width() < 15) {
    SetUtilitiesPanelWidth(227);
    SetArrow(Image1, "right", "Hide Utilities Panel");
    return;
  }
  SetUtilitiesPanelWidth(14);
  SetArrow(Image1, "left", "Show Utilities Panel");
}

void TForm1::Image2Click() {
  if (bsSkinPanel5->height() >= 20) {
    SetOptionsPanelHeight(14);
    SetArrow(Image2, "up", "Show Options Panel");
    return;
  }
  // A low window gives the panel half its height, so the text above keeps some room: 480 gives
  // 240, whereas 900 gives the fixed 230.
  SetOptionsPanelHeight(height() <= 500 ? height() / 2 : 230);
  SetArrow(Image2, "down", "Hide Options Panel");
}

void TForm1::Image3Click() {
  // Works as Image1Click does, but SetImageManagerWidth does not touch the contents, so
  // bsSkinPanel8 is shown and hidden here.
  if (bsSkinPanel4->width() < 14)
    SetImageManagerWidth(14);
  if (bsSkinPanel4->width() < 15) {
    bsSkinPanel8->show();
    SetImageManagerWidth(315);
    SetArrow(Image3, "left", "Hide Image Manager");
    return;
  }
  bsSkinPanel8->hide();
  SetImageManagerWidth(14);
  SetArrow(Image3, "right", "Show Image Manager");
}

void TForm1::Splitter1Moved() {
  // The width is the one the panel already has. Setting it again fixes it there and brings the
  // visibility of the contents in line with it.
  SetUtilitiesPanelWidth(bsSkinPanel1->width());
  // The arrow follows the dragged size by the same limit the click uses: at 14 it offers to show
  // the panel, at 15 to hide it.
  if (bsSkinPanel1->width() < 15)
    SetArrow(Image1, "left", "Show Utilities Panel");
  else
    SetArrow(Image1, "right", "Hide Utilities Panel");
}

void TForm1::Splitter3Moved() {
  // The splitter stands at the panel's top edge in the window's layout.
  SetOptionsPanelHeight(bsSkinPanel5->height());
  if (bsSkinPanel5->height() < 15)
    SetArrow(Image2, "up", "Show Options Panel");
  else
    SetArrow(Image2, "down", "Hide Options Panel");
}

void TForm1::Splitter2Moved() {
  // Unlike the other two handlers this one leaves the size alone and changes just the contents and
  // the arrow, with the limit of 15 that Image3Click uses.
  if (bsSkinPanel4->width() < 15) {
    bsSkinPanel8->hide();
    SetArrow(Image3, "right", "Show Image Manager");
  } else {
    bsSkinPanel8->show();
    SetArrow(Image3, "left", "Hide Image Manager");
  }
}

}  // namespace mvx::app
