/*
 * Keeps the state of form controls (buttons, edits, check boxes, combo boxes, memos, containers)
 * in plain fields and mirrors it to a Qt widget made on demand. Setters store the value first and
 * push it to the widget if there is one; the widget's signals write the user's edits back into the
 * same fields and end in Changed. Without a QApplication there is no widget, yet a control can
 * still be read, saved and drawn through PaintTo. ReadFormControl makes a control by class name
 * and LoadFromBytes fills it, keeping the bytes so that SaveToBytes can give them back while
 * nothing has changed.
 */
#include "platform/controls/FormControls.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include "platform/ClassRegistry.h"
#include "platform/Exception.h"
#include "platform/PropertyRegistry.h"
#include "platform/Stream.h"
#include "platform/controls/KeyMap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"

namespace {

// Lengths here and in FromQt count UTF-16 code units, so a surrogate pair is two and a null inside
// the text does not end it.
QString ToQt(const WideString& Text) {
  return QString::fromUtf16(Text.data(), qsizetype(Text.size()));
}

WideString FromQt(const QString& Text) {
  return WideString(reinterpret_cast<const char16_t*>(Text.utf16()), size_t(Text.size()));
}

// A plain QCoreApplication or QGuiApplication does not count: Qt ends the program when a widget is
// made without a QApplication.
bool WidgetsRun() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// Splits at CR LF, LF or CR, as memo text comes from the widget.
std::vector<WideString> SplitLines(const WideString& Text) {
  // A break ends a line but starts none: "a\r\nb\n" gives a and b, with no empty third line, while
  // "\n\n" gives two empty lines.
  std::vector<WideString> Lines;
  WideString Line;
  for (size_t I = 0; I < Text.size(); ++I) {
    const char16_t C = Text[I];
    if (C == u'\r' || C == u'\n') {
      Lines.push_back(std::move(Line));
      Line.clear();
      // CR LF is one break, so its LF is skipped; otherwise it would add an empty line.
      if (C == u'\r' && I + 1 < Text.size() && Text[I + 1] == u'\n')
        ++I;
      continue;
    }
    Line.push_back(C);
  }
  if (!Line.empty())
    Lines.push_back(std::move(Line));
  return Lines;
}

// The separator stands between lines only, never after the last, so no lines and one empty line
// both give an empty text.
WideString JoinLines(const std::vector<WideString>& Lines, const WideString& Separator) {
  WideString Text;
  for (size_t I = 0; I < Lines.size(); ++I) {
    if (I > 0)
      Text += Separator;
    Text += Lines[I];
  }
  return Text;
}

// The limit is 7 bits: 0xE9 would fit a byte but fails, because a byte above 0x7F needs a code
// page to be read back as the same character.
bool FitsOneByte(const WideString& Text) {
  for (char16_t C : Text)
    if (C > 0x7F)
      return false;
  return true;
}

TShiftState ShiftOf(const QMouseEvent& Event) {
  return mvx::ShiftFromQtMouse(unsigned(Event.modifiers()), unsigned(Event.buttons()));
}

bool ButtonOf(Qt::MouseButton Button, TMouseButton& Result) {
  return mvx::MouseButtonFromQt(unsigned(Button), Result);
}

// Watches the mouse over a control's widget and its parts and reports it to the control's
// events, in the widget's coordinates. Nothing is taken from the widget. A press a part leaves
// unaccepted reaches the widget too: such an event is reported once.
class TMouseReporter : public QObject {
public:
  // Being a child of the widget, the reporter is destroyed with it and needs no other owner.
  TMouseReporter(TFormControl& Control, QWidget& Widget)
      : QObject(&Widget), FControl(Control), FWidget(Widget) {
    Watch(Widget);
  }
  void Watch(QWidget& Part) { Part.installEventFilter(this); }

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    const QEvent::Type Type = Event->type();
    if (Type != QEvent::MouseButtonPress && Type != QEvent::MouseButtonRelease &&
        Type != QEvent::MouseButtonDblClick && Type != QEvent::MouseMove)
      return false;
    auto& Mouse = static_cast<QMouseEvent&>(*Event);
    const QPointF Global = Mouse.globalPosition();
    // Qt gives an event passed on to a parent the same time and screen point, so type, time,
    // button and global position together show the repeat. The local position would differ from
    // part to widget and cannot be used.
    if (Type == FLastType && Mouse.timestamp() == FLastTime && Mouse.button() == FLastButton &&
        Global == FLastGlobal)
      return false;  // the same event on its way from a part to the widget
    FLastType = Type;
    FLastTime = Mouse.timestamp();
    FLastButton = Mouse.button();
    FLastGlobal = Global;
    auto* Part = static_cast<QWidget*>(Watched);
    // A part reports positions from its own corner; the handlers expect them from the widget's, so
    // they are mapped.
    const QPoint P = Part == &FWidget ? Mouse.position().toPoint()
                                      : Part->mapTo(&FWidget, Mouse.position().toPoint());
    // The handlers may change the control's widgets; the control is read before each call.
    TFormControl& Control = FControl;
    TMouseButton Button = mbLeftButton;
    switch (Type) {
    case QEvent::MouseButtonPress:
      // A button without a TMouseButton of its own is not reported.
      if (ButtonOf(Mouse.button(), Button) && Control.OnMouseDown)
        Control.OnMouseDown(Control, Button, ShiftOf(Mouse), P.x(), P.y());
      break;
    case QEvent::MouseMove:
      if (Control.OnMouseMove)
        Control.OnMouseMove(Control, ShiftOf(Mouse), P.x(), P.y());
      break;
    case QEvent::MouseButtonRelease:
      // Qt sends the release to the widget that took the press even when the pointer has left it.
      // The rectangle test therefore drops a press that is dragged out and released elsewhere.
      if (Mouse.button() == Qt::LeftButton && FWidget.rect().contains(P) && Control.OnClick)
        Control.OnClick(Control);
      break;
    case QEvent::MouseButtonDblClick:
      if (Mouse.button() == Qt::LeftButton && Control.OnDblClick)
        Control.OnDblClick(Control);
      break;
    default:
      break;
    }
    return false;
  }

private:
  TFormControl& FControl;  // owns the widget, and so this
  QWidget& FWidget;
  QEvent::Type FLastType = QEvent::None;
  quint64 FLastTime = 0;
  Qt::MouseButton FLastButton = Qt::NoButton;
  QPointF FLastGlobal;
};

// Sets style and colour each time, since Frame leaves the brush clear. Neither function restores
// the pen or brush, so later drawing must set its own.
void Fill(TCanvas& Canvas, const TRect& R, TColor Color) {
  Canvas.Brush().SetStyle(bsSolid);
  Canvas.Brush().SetColor(Color);
  Canvas.FillRect(R);
}

void Frame(TCanvas& Canvas, const TRect& R, TColor Color) {
  Canvas.Pen().SetStyle(psSolid);
  Canvas.Pen().SetWidth(1);
  Canvas.Pen().SetColor(Color);
  // The clear brush keeps Rectangle from painting over what is already inside the border.
  Canvas.Brush().SetStyle(bsClear);
  Canvas.Rectangle(R);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Font and lines

const TTypeInfo& TFormControlFont::StaticType() {
  return mvx::DefineType<TFormControlFont, TPersistent>("TFormControlFont", [](auto& B) {
    B.Charset("Charset", &TFormControlFont::Charset, &TFormControlFont::SetCharset, 1);
    B.Color("Color", &TFormControlFont::Color, &TFormControlFont::SetColor, int64_t(clWindowText));
    B.Integer("Height", &TFormControlFont::Height, &TFormControlFont::SetHeight, -11);
    B.String("Name", &TFormControlFont::Name, &TFormControlFont::SetName);
    // The order of the names gives the bits that UpdateWidget tests: fsBold 1, fsItalic 2,
    // fsUnderline 4, fsStrikeOut 8. Bold and underlined is 5.
    B.Set("Style", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}, &TFormControlFont::Style,
          &TFormControlFont::SetStyle, 0);
  });
}

void TFormControlFont::AssignTo(TFont& Font) const {
  Font.SetPixelsPerInch(96);
  Font.SetName(FName);
  Font.SetHeight(FHeight);
  TFontStyles Styles;
  Styles.Bits = FStyle;
  Font.SetStyle(Styles);
  Font.SetCharset(FCharset);
  Font.SetColor(FColor);
}

void TFormStrings::DefineProperties(TFiler& Filer) {
  Filer.DefineProperty(
      "Strings",
      [this](TReader& Reader) {
        // Reading replaces the lines instead of adding to them; the list carries an end mark, not
        // a count.
        Lines.clear();
        Reader.ReadListBegin();
        while (!Reader.EndOfList())
          Lines.push_back(Reader.ReadWideString());
        Reader.ReadListEnd();
      },
      [this](TWriter& Writer) {
        Writer.WriteListBegin();
        // Lines that fit in bytes are written as byte strings, others in UTF-16.
        for (const WideString& Line : Lines) {
          if (FitsOneByte(Line))
            Writer.WriteString(AnsiString(Line.begin(), Line.end()));
          else
            Writer.WriteWideString(Line);
        }
        Writer.WriteListEnd();
      },
      !Lines.empty());
}

// ---------------------------------------------------------------------------------------------
// TFormControl

struct TFormControl::TWidgets {
  // Qt destroys a widget together with its parent. These pointers then turn null by themselves,
  // and the next call of Widget makes a new widget from the fields.
  QPointer<QWidget> Widget;
  QPointer<QWidget> Parent;
};

TFormControl::TFormControl()
    : FFont(std::make_unique<TFormControlFont>()), FWidgets(std::make_unique<TWidgets>()) {}

TFormControl::~TFormControl() {
  // The control owns the widget even while a Qt parent holds it. If that parent went first, the
  // pointer is null and nothing is deleted twice.
  delete FWidgets->Widget.data();
}

QWidget* TFormControl::ExistingWidget() const {
  return FWidgets->Widget.data();
}

QWidget* TFormControl::ParentWidget() const {
  return FWidgets->Parent.data();
}

const TTypeInfo& TFormControl::StaticType() {
  return mvx::DefineType<TFormControl, TComponent>("TFormControl", [](auto& B) {
    B.Integer("Left", &TFormControl::Left, &TFormControl::SetLeft);
    B.Integer("Top", &TFormControl::Top, &TFormControl::SetTop);
    B.Integer("Width", &TFormControl::Width, &TFormControl::SetWidth);
    B.Integer("Height", &TFormControl::Height, &TFormControl::SetHeight);
    B.Boolean("Enabled", &TFormControl::Enabled, &TFormControl::SetEnabled, true);
    // With ParentFont the font's own values are not used, so they are not stored either.
    B.Object("Font", &TFormControl::Font).Stored = [](const TPersistent& O) {
      return !static_cast<const TFormControl&>(O).ParentFont();
    };
    B.WideStr("Hint", &TFormControl::Hint, &TFormControl::SetHint);
    B.Boolean("ParentFont", &TFormControl::ParentFont, &TFormControl::SetParentFont, true);
    B.Boolean("ShowHint", &TFormControl::ShowHint, &TFormControl::SetShowHint, false);
  });
}

void TFormControl::SetWidth(int32_t Value) {
  FWidth = Value;
  if (QWidget* W = ExistingWidget())
    W->resize(FWidth, FHeight);
}

void TFormControl::SetHeight(int32_t Value) {
  FHeight = Value;
  if (QWidget* W = ExistingWidget())
    W->resize(FWidth, FHeight);
}

void TFormControl::SetEnabled(bool Value) {
  FEnabled = Value;
  if (QWidget* W = ExistingWidget())
    W->setEnabled(Value);
}

void TFormControl::SetHint(const WideString& Value) {
  FHint = Value;
  if (QWidget* W = ExistingWidget())
    W->setToolTip(FShowHint ? ToQt(FHint) : QString());
}

void TFormControl::SetShowHint(bool Value) {
  FShowHint = Value;
  // Setting the same text again pushes it to the tool tip, or clears the tip when hints are off.
  SetHint(FHint);
}

QWidget* TFormControl::Widget() {
  // Answers the widget already made, or null where widgets cannot run; callers must expect null.
  if (FWidgets->Widget || !WidgetsRun())
    return FWidgets->Widget.data();
  FWidgets->Widget = MakeWidget();
  // The mouse over the control is the control's: what its frame leaves never reaches the view
  // behind it (where a press would move the caret).
  FWidgets->Widget->setAttribute(Qt::WA_NoMousePropagation);
  // The widget's parts made with it report the mouse as the widget does.
  auto* Reporter = new TMouseReporter(*this, *FWidgets->Widget);
  // Only the parts that exist now are watched, such as the edit line of a combo box. A part added
  // later needs its own call of Watch.
  for (QWidget* Part : FWidgets->Widget->findChildren<QWidget*>())
    Reporter->Watch(*Part);
  FWidgets->Widget->setParent(ParentWidget());
  // A virtual call that fills the new widget from the fields, so whatever was set before it
  // existed takes effect here.
  UpdateWidget();
  return FWidgets->Widget.data();
}

void TFormControl::SetParentWidget(QWidget* Parent) {
  // Stored before Widget is called, because a widget made there takes its parent from this field.
  FWidgets->Parent = Parent;
  // Taking away the parent of a control that has no widget must not create one.
  if (Parent == nullptr && !FWidgets->Widget)
    return;
  if (QWidget* W = Widget()) {
    W->setParent(Parent);
    // Qt hides a widget when its parent changes, so its state is applied again, which also shows
    // it if it should be visible.
    UpdateWidget();
  }
}

void TFormControl::SetVisible(bool Value) {
  FVisible = Value;
  // A widget without a parent would open as a window of its own, so it stays hidden until it has
  // one.
  if (QWidget* W = ExistingWidget())
    W->setVisible(FVisible && ParentWidget() != nullptr);
}

void TFormControl::SetPlacement(TPoint Value) {
  FPlacement = Value;
  if (QWidget* W = ExistingWidget())
    W->move(Value.X, Value.Y);
}

bool TFormControl::CanFocus() const {
  const QWidget* W = ExistingWidget();
  // Asks the stored flags, not the widget's visibility on screen, so the answer does not depend on
  // whether the parent is shown.
  return W != nullptr && FVisible && FEnabled && ParentWidget() != nullptr &&
         W->focusPolicy() != Qt::NoFocus;
}

void TFormControl::SetFocus() {
  if (CanFocus())
    ExistingWidget()->setFocus(Qt::OtherFocusReason);
}

// The one place that carries all common state to the widget. Overrides call this first and then
// add their own state; before a widget exists they do nothing, so setters may call it at any time,
// constructors included.
void TFormControl::UpdateWidget() {
  QWidget* W = ExistingWidget();
  if (W == nullptr)
    return;
  // The position is the one given to SetPlacement; the Left and Top properties are not read here.
  // The size comes from Width and Height.
  W->setGeometry(FPlacement.X, FPlacement.Y, FWidth, FHeight);
  W->setEnabled(FEnabled);
  W->setToolTip(FShowHint ? ToQt(FHint) : QString());
  if (!FParentFont) {
    QFont F(QString::fromStdString(FFont->Name()));
    // The sign of Height is dropped: -11 and 11 both give 11 pixels. QFont refuses a pixel size of
    // 0, so a height of 0 becomes 11.
    F.setPixelSize(FFont->Height() < 0 ? -FFont->Height()
                                       : (FFont->Height() > 0 ? FFont->Height() : 11));
    F.setBold((FFont->Style() & 1) != 0);
    F.setItalic((FFont->Style() & 2) != 0);
    F.setUnderline((FFont->Style() & 4) != 0);
    F.setStrikeOut((FFont->Style() & 8) != 0);
    W->setFont(F);
  }
  W->setVisible(FVisible && ParentWidget() != nullptr);
}

void TFormControl::AssignFontTo(TFont& Font) const {
  if (FParentFont) {
    // A fresh TFormControlFont supplies the default values, so whatever FFont holds has no effect
    // while ParentFont is on.
    TFormControlFont().AssignTo(Font);
    return;
  }
  FFont->AssignTo(Font);
}

void TFormControl::Changed() {
  if (OnChange)
    OnChange(*this);
}

// Draws from the fields alone, so it works without a widget. Overrides keep to the same rectangle,
// from X, Y to X + Width, Y + Height.
void TFormControl::PaintTo(TCanvas& Canvas, int32_t X, int32_t Y) const {
  const TRect R{X, Y, X + FWidth, Y + FHeight};
  Fill(Canvas, R, FColor);
  Frame(Canvas, R, clWindowFrame);
}

void TFormControl::KeepUnknownProperty(const std::string& Path, std::string ValueBytes) {
  // A path seen before gets its new bytes in place, so each is written once and the order of first
  // arrival is kept.
  for (auto& [Name, Bytes] : FUnknown) {
    if (mvx::SameIdent(Name, Path)) {
      Bytes = std::move(ValueBytes);
      return;
    }
  }
  FUnknown.emplace_back(Path, std::move(ValueBytes));
}

void TFormControl::DefineProperties(TFiler& Filer) {
  TComponent::DefineProperties(Filer);
  for (const auto& [Name, Bytes] : FUnknown) {
    // A plain reference for the lambda to capture, as C++17 does not let one capture a structured
    // binding. It points into FUnknown, which must not change while the properties are written.
    const std::string& Value = Bytes;
    Filer.DefineProperty(
        Name, nullptr,
        [&Value](TWriter& Writer) {
          Writer.Stream().WriteBuffer(Value.data(), int64_t(Value.size()));
        },
        true);
  }
}

void TFormControl::LoadFromBytes(const std::string& Bytes) {
  // Forgotten before anything can fail, so after a failed load SaveToBytes writes the present
  // fields and not the bytes of an earlier load.
  FUnknown.clear();
  FReadBytes.clear();
  FReadCanonical.clear();
  TMemoryStream Stream;
  Stream.WriteString(Bytes);
  Stream.SetPosition(0);
  try {
    // The class the stream names must be this control's; the inherited and inline forms of
    // forms are never a document's.
    TReader Peek(Stream);
    Peek.ReadSignature();
    // This byte is taken from the stream itself, which works only if Peek has not read ahead. A
    // high half of 0xF marks a flags prefix; any other value is the first byte of the class name.
    if ((Stream.ReadUInt8() & 0xF0) == 0xF0)
      throw EReadError(mvx::SInvalidImage);
    // Steps back so that ReadStr sees the class name from its start.
    Stream.Seek(-1, soCurrent);
    if (!mvx::SameIdent(Peek.ReadStr(), ClassName()))
      throw EReadError("Invalid class typecast");
  } catch (const EReadError&) {
    throw;
  } catch (const Exception& E) {
    // Other failures in this header check, such as a stream that ends early, reach the caller as
    // EReadError too. Errors from ReadComponent below are outside the block and pass as they are.
    throw EReadError(E.Message());
  }
  // The check used up the signature and class name, which ReadComponent needs to read again.
  Stream.SetPosition(0);
  mvx::ReadComponent(Stream, *this);
  // Bytes left over after the component make the whole image invalid. The properties have been set
  // by then, but FReadBytes is still empty.
  if (Stream.Position() != Stream.Size())
    throw EReadError(mvx::SInvalidImage);
  UpdateWidget();
  FReadBytes = Bytes;
  // Taken after UpdateWidget, so a value the widget alters on the way in, such as a text cut to
  // MaxLength, does not count as an edit.
  FReadCanonical = CanonicalBytes();
}

std::string TFormControl::CanonicalBytes() {
  TMemoryStream Stream;
  mvx::WriteComponent(Stream, *this);
  return Stream.Bytes();
}

std::string TFormControl::SaveToBytes() {
  std::string Bytes = CanonicalBytes();
  // The same state can be written in more than one way, so the test compares two canonical forms,
  // not the bytes read. While they match, the original bytes go back exactly; an edit that is
  // undone brings them back too.
  if (!FReadBytes.empty() && Bytes == FReadCanonical)
    return FReadBytes;
  return Bytes;
}

// ---------------------------------------------------------------------------------------------
// TButton

TButton::TButton() {
  SetWidth(75);
  SetHeight(25);
  SetColor(clBtnFace);
}

const TTypeInfo& TButton::StaticType() {
  return mvx::DefineType<TButton, TFormControl>("TButton", [](auto& B) {
    B.WideStr("Caption", &TButton::Caption, &TButton::SetCaption);
    B.Boolean("Cancel", &TButton::Cancel, &TButton::SetCancel, false);
    B.Boolean("Default", &TButton::Default, &TButton::SetDefault, false);
  });
}

void TButton::SetCaption(const WideString& Value) {
  FCaption = Value;
  // The cast relies on MakeWidget returning a QPushButton; the two must change together. The other
  // controls cast in the same way.
  if (auto* W = static_cast<QPushButton*>(ExistingWidget()))
    W->setText(ToQt(FCaption));
}

QWidget* TButton::MakeWidget() {
  return new QPushButton();
}

void TButton::UpdateWidget() {
  TFormControl::UpdateWidget();
  if (auto* W = static_cast<QPushButton*>(ExistingWidget()))
    W->setText(ToQt(FCaption));
}

// ---------------------------------------------------------------------------------------------
// TEdit

TEdit::TEdit() {
  SetWidth(121);
  SetHeight(21);
}

const TTypeInfo& TEdit::StaticType() {
  return mvx::DefineType<TEdit, TFormControl>("TEdit", [](auto& B) {
    B.Boolean("AutoSize", &TEdit::AutoSize, &TEdit::SetAutoSize, true);
    B.Color("Color", &TEdit::Color, &TEdit::SetColor, int64_t(clWindow));
    B.Boolean("Ctl3D", &TEdit::Ctl3D, &TEdit::SetCtl3D, true);
    B.Integer("MaxLength", &TEdit::MaxLength, &TEdit::SetMaxLength, 0);
    B.Boolean("ParentCtl3D", &TEdit::ParentCtl3D, &TEdit::SetParentCtl3D, true);
    B.Boolean("ReadOnly", &TEdit::ReadOnly, &TEdit::SetReadOnly, false);
    B.WideStr("Text", &TEdit::Text, &TEdit::SetText);
  });
}

void TEdit::SetCtl3D(bool Value) {
  FCtl3D = Value;
  UpdateWidget();
}

void TEdit::SetMaxLength(int32_t Value) {
  FMaxLength = Value;
  UpdateWidget();
}

void TEdit::SetReadOnly(bool Value) {
  FReadOnly = Value;
  UpdateWidget();
}

void TEdit::SetText(const WideString& Value) {
  FText = Value;
  // An equal text is not set again, since setText moves the cursor to the end and clears the undo
  // history.
  if (auto* W = static_cast<QLineEdit*>(ExistingWidget());
      W != nullptr && FromQt(W->text()) != FText)
    W->setText(ToQt(FText));
}

QWidget* TEdit::MakeWidget() {
  auto* W = new QLineEdit();
  // textChanged also comes when the program sets the text, so it only updates the field.
  // textEdited comes for the user's typing alone, and only there does Changed run.
  QObject::connect(W, &QLineEdit::textChanged, W,
                   [this](const QString& Text) { FText = FromQt(Text); });
  // The line reports an edit before the change: the text is taken here too.
  QObject::connect(W, &QLineEdit::textEdited, W, [this](const QString& Text) {
    FText = FromQt(Text);
    Changed();
  });
  return W;
}

void TEdit::UpdateWidget() {
  TFormControl::UpdateWidget();
  auto* W = static_cast<QLineEdit*>(ExistingWidget());
  if (W == nullptr)
    return;
  W->setFrame(true);
  // A limit of 0 means none, for which QLineEdit's own default of 32767 is used. It is set before
  // the text, so the line cuts a longer one and textChanged brings the result back: with MaxLength
  // 3, "abcdef" leaves "abc" in FText.
  W->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
  W->setReadOnly(FReadOnly);
  if (FromQt(W->text()) != FText) {
    W->setText(ToQt(FText));
    W->setCursorPosition(0);  // the text shows from its start
  }
}

// ---------------------------------------------------------------------------------------------
// TcxCheckBox

TcxCheckBox::TcxCheckBox() {
  SetWidth(121);
  SetHeight(21);
  SetColor(clBtnFace);
}

const TTypeInfo& TcxCheckBox::StaticType() {
  return mvx::DefineType<TcxCheckBox, TFormControl>("TcxCheckBox", [](auto& B) {
    B.Boolean("AutoSize", &TcxCheckBox::AutoSize, &TcxCheckBox::SetAutoSize, true);
    B.WideStr("Caption", &TcxCheckBox::Caption, &TcxCheckBox::SetCaption);
    B.Boolean("Checked", &TcxCheckBox::Checked, &TcxCheckBox::SetChecked, false);
    B.Boolean("Transparent", &TcxCheckBox::Transparent, &TcxCheckBox::SetTransparent, false);
  });
}

void TcxCheckBox::SetCaption(const WideString& Value) {
  FCaption = Value;
  UpdateWidget();
}

void TcxCheckBox::SetChecked(bool Value) {
  FChecked = Value;
  if (auto* W = static_cast<QCheckBox*>(ExistingWidget());
      W != nullptr && W->isChecked() != FChecked)
    W->setChecked(FChecked);
}

QWidget* TcxCheckBox::MakeWidget() {
  auto* W = new QCheckBox();
  // toggled also follows setChecked, so it only keeps the field in step; clicked comes from the
  // user's action and is what reports a change.
  QObject::connect(W, &QCheckBox::toggled, W, [this](bool Checked) { FChecked = Checked; });
  // After the tick (toggled comes first).
  QObject::connect(W, &QCheckBox::clicked, W, [this] { Changed(); });
  return W;
}

void TcxCheckBox::UpdateWidget() {
  TFormControl::UpdateWidget();
  auto* W = static_cast<QCheckBox*>(ExistingWidget());
  if (W == nullptr)
    return;
  W->setText(ToQt(FCaption));
  if (W->isChecked() != FChecked)
    W->setChecked(FChecked);
}

void TcxCheckBox::PaintTo(TCanvas& Canvas, int32_t X, int32_t Y) const {
  if (!FTransparent)
    Fill(Canvas, TRect{X, Y, X + Width(), Y + Height()}, Color());
  // A 13-pixel box at the left, centred in the height, and the caption after it.
  const int32_t Box = 13;
  // With the default height of 21 the box starts (21 - 13) / 2 = 4 pixels down and ends at 17.
  const int32_t BoxTop = Y + (Height() - Box) / 2;
  const TRect BoxRect{X + 1, BoxTop, X + 1 + Box, BoxTop + Box};
  Fill(Canvas, BoxRect, clWindow);
  Frame(Canvas, BoxRect, clBtnShadow);
  if (FChecked) {
    Canvas.Pen().SetColor(clWindowText);
    Canvas.Pen().SetWidth(2);
    const TPoint Mark[] = {{BoxRect.Left + 3, BoxRect.Top + 6},
                           {BoxRect.Left + 5, BoxRect.Top + 9},
                           {BoxRect.Left + 10, BoxRect.Top + 3}};
    Canvas.Polyline(Mark);
    // The tick is two pixels wide; the width goes back to 1 for whatever is drawn next.
    Canvas.Pen().SetWidth(1);
  }
  if (FCaption.empty())
    return;
  AssignFontTo(Canvas.Font());
  Canvas.Brush().SetStyle(bsClear);
  // The caption starts 18 pixels from X: 1 before the box, 13 for the box and 4 of gap.
  TRect Text{BoxRect.Right + 4, Y, X + Width(), Y + Height()};
  // DT_VCENTER works only together with DT_SINGLELINE. DT_NOPREFIX draws an ampersand as it is
  // instead of underlining the next letter.
  Canvas.DrawText(FCaption, Text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// ---------------------------------------------------------------------------------------------
// TComboBox

TComboBox::TComboBox() : FItems(std::make_unique<TFormStrings>()) {
  SetWidth(145);
  SetHeight(21);
}

const TTypeInfo& TComboBox::StaticType() {
  return mvx::DefineType<TComboBox, TFormControl>("TComboBox", [](auto& B) {
    B.Color("Color", &TComboBox::Color, &TComboBox::SetColor, int64_t(clWindow));
    B.Object("Items", &TComboBox::Items);
    B.Integer("ItemIndex", &TComboBox::ItemIndex, &TComboBox::SetItemIndex, -1);
    B.WideStr("Text", &TComboBox::Text, &TComboBox::SetText);
  });
}

void TComboBox::SetItems(std::vector<WideString> Lines) {
  FItems->Lines = std::move(Lines);
  UpdateWidget();
}

void TComboBox::SetItemIndex(int32_t Value) {
  // Any value is stored; UpdateWidget checks it against the list, so an index may be set before
  // its items.
  FItemIndex = Value;
  UpdateWidget();
}

void TComboBox::SetText(const WideString& Value) {
  FText = Value;
  UpdateWidget();
}

void TComboBox::Loaded() {
  TFormControl::Loaded();
  // Fills the list once more when all properties are read, as Items are read straight into FItems
  // without passing through SetItems.
  UpdateWidget();
}

QWidget* TComboBox::MakeWidget() {
  auto* W = new QComboBox();
  W->setEditable(true);
  // The index and text signals also fire while UpdateWidget rebuilds the list, and FUpdating tells
  // those from the user's choices.
  QObject::connect(W, &QComboBox::currentIndexChanged, W, [this](int Index) {
    if (!FUpdating)
      FItemIndex = Index;
  });
  QObject::connect(W, &QComboBox::editTextChanged, W, [this](const QString& Text) {
    if (!FUpdating)
      FText = FromQt(Text);
  });
  // A choice from the list, or typing into the text.
  QObject::connect(W, &QComboBox::activated, W, [this] { Changed(); });
  QObject::connect(W->lineEdit(), &QLineEdit::textEdited, W, [this](const QString& Text) {
    FText = FromQt(Text);  // the line reports the edit before the box reports the text
    Changed();
  });
  return W;
}

void TComboBox::UpdateWidget() {
  TFormControl::UpdateWidget();
  auto* W = static_cast<QComboBox*>(ExistingWidget());
  if (W == nullptr)
    return;
  // Without the flag, clear and the first addItem would signal a new index and text, overwriting
  // FItemIndex and FText before they are applied below.
  FUpdating = true;
  W->clear();
  for (const WideString& Line : FItems->Lines)
    W->addItem(ToQt(Line));
  // An index outside the list selects nothing, while FItemIndex keeps its value.
  W->setCurrentIndex(FItemIndex >= 0 && FItemIndex < W->count() ? FItemIndex : -1);
  // Comes after the index, because selecting an item puts its text into the line; the stored Text
  // then replaces it.
  W->setEditText(ToQt(FText));
  if (QLineEdit* Line = W->lineEdit())
    Line->setCursorPosition(0);  // the text shows from its start
  FUpdating = false;
}

void TComboBox::PaintTo(TCanvas& Canvas, int32_t X, int32_t Y) const {
  const TRect R{X, Y, X + Width(), Y + Height()};
  Fill(Canvas, R, Color());
  Frame(Canvas, R, clBtnShadow);
  // The drop-down button at the right, as wide as a scroll bar, with its arrow.
  const int32_t ButtonWidth = std::min<int32_t>(16, Width() / 2);
  // The button takes 16 pixels, or half the width of a narrow box: 10 of 20. At 0, 0 with the
  // default 145 by 21 it spans 128 to 144 across and 1 to 20 down.
  const TRect Button{R.Right - 1 - ButtonWidth, R.Top + 1, R.Right - 1, R.Bottom - 1};
  Fill(Canvas, Button, clBtnFace);
  const int32_t MidX = (Button.Left + Button.Right) / 2;
  const int32_t MidY = (Button.Top + Button.Bottom) / 2;
  Canvas.Pen().SetColor(clWindowText);
  Canvas.Brush().SetStyle(bsSolid);
  Canvas.Brush().SetColor(clWindowText);
  // For that button the middle is 136, 10, so the arrow has its corners at 133, 9 and 139, 9 and
  // its tip at 136, 12.
  const TPoint Arrow[] = {{MidX - 3, MidY - 1}, {MidX + 3, MidY - 1}, {MidX, MidY + 2}};
  Canvas.Polygon(Arrow);
  if (FText.empty())
    return;
  AssignFontTo(Canvas.Font());
  Canvas.Brush().SetStyle(bsClear);
  // Ends one pixel before the button, so a long text does not run under the arrow.
  TRect Text{R.Left + 3, R.Top + 1, Button.Left - 1, R.Bottom - 1};
  Canvas.DrawText(FText, Text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// ---------------------------------------------------------------------------------------------
// TMemo

TMemo::TMemo() : FLines(std::make_unique<TFormStrings>()) {
  SetWidth(185);
  SetHeight(89);
}

const TTypeInfo& TMemo::StaticType() {
  return mvx::DefineType<TMemo, TFormControl>("TMemo", [](auto& B) {
    B.Enumeration("Alignment", {"taLeftJustify", "taRightJustify", "taCenter"}, &TMemo::Alignment,
                  &TMemo::SetAlignment, 0);
    B.Color("Color", &TMemo::Color, &TMemo::SetColor, int64_t(clWindow));
    B.Boolean("Ctl3D", &TMemo::Ctl3D, &TMemo::SetCtl3D, true);
    B.Object("Lines", &TMemo::Lines);
    B.Boolean("ReadOnly", &TMemo::ReadOnly, &TMemo::SetReadOnly, false);
    B.Boolean("WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap, true);
  });
}

void TMemo::SetLines(std::vector<WideString> Lines) {
  FLines->Lines = std::move(Lines);
  UpdateWidget();
}

WideString TMemo::Text() const {
  // Callers get CR LF between lines, while the widget is given LF in UpdateWidget.
  return JoinLines(FLines->Lines, u"\r\n");
}

void TMemo::SetReadOnly(bool Value) {
  FReadOnly = Value;
  UpdateWidget();
}

void TMemo::SetWordWrap(bool Value) {
  FWordWrap = Value;
  UpdateWidget();
}

QWidget* TMemo::MakeWidget() {
  auto* W = new QPlainTextEdit();
  QObject::connect(W, &QPlainTextEdit::textChanged, W, [this, W] {
    // Text put in by UpdateWidget is no edit: without this test it would be split back into the
    // lines and reported as a change.
    if (FUpdating)
      return;
    FLines->Lines = SplitLines(FromQt(W->toPlainText()));
    Changed();
  });
  return W;
}

void TMemo::UpdateWidget() {
  TFormControl::UpdateWidget();
  auto* W = static_cast<QPlainTextEdit*>(ExistingWidget());
  if (W == nullptr)
    return;
  FUpdating = true;
  W->setReadOnly(FReadOnly);
  W->setLineWrapMode(FWordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  const QString Text = ToQt(JoinLines(FLines->Lines, u"\n"));
  // toPlainText separates lines with LF, so the joined text compares directly. Setting it only
  // when it differs keeps the cursor, scroll position and undo history, for example when just
  // ReadOnly changes.
  if (W->toPlainText() != Text)
    W->setPlainText(Text);
  FUpdating = false;
}

// ---------------------------------------------------------------------------------------------
// TOleContainer

TOleContainer::TOleContainer() {
  SetWidth(185);
  SetHeight(89);
}

const TTypeInfo& TOleContainer::StaticType() {
  // Publishes nothing beyond the properties of TFormControl.
  return mvx::DefineType<TOleContainer, TFormControl>("TOleContainer", [](auto&) {});
}

QWidget* TOleContainer::MakeWidget() {
  auto* W = new QFrame();
  W->setFrameShape(QFrame::Box);
  W->setAutoFillBackground(true);
  return W;
}

void TOleContainer::PaintTo(TCanvas& Canvas, int32_t X, int32_t Y) const {
  const TRect R{X, Y, X + Width(), Y + Height()};
  Fill(Canvas, R, clWindow);
  Frame(Canvas, R, clWindowText);
}

// ---------------------------------------------------------------------------------------------
// Registration and reading

namespace mvx {

// Must run before IsFormControlClass or ReadFormControl, which find classes by their registered
// name.
void RegisterFormControlClasses() {
  RegisterClass<TButton>();
  RegisterClass<TEdit>();
  RegisterClass<TcxCheckBox>();
  RegisterClass<TComboBox>();
  RegisterClass<TMemo>();
  RegisterClass<TOleContainer>();
}

bool IsFormControlClass(const std::string& ClassName) {
  const TTypeInfo* Info = GetClass(ClassName);
  return Info != nullptr && Info->InheritsFrom("TFormControl");
}

std::unique_ptr<TFormControl> ReadFormControl(const std::string& ClassName,
                                              const std::string& Bytes) {
  // A class that is no form control gives null, whereas a damaged image of a known class throws
  // from LoadFromBytes.
  if (!IsFormControlClass(ClassName))
    return nullptr;
  std::unique_ptr<TPersistent> Object = FindClass(ClassName).Create();
  // The check above makes the cast valid. Ownership moves to Control at once, so the object is
  // freed if loading throws.
  std::unique_ptr<TFormControl> Control(static_cast<TFormControl*>(Object.release()));
  Control->LoadFromBytes(Bytes);
  return Control;
}

}  // namespace mvx
