// The form controls documents embed: their published properties read from and written to
// component streams, properties of other programs kept, damaged streams refused, the Qt
// widgets that show them, and the events that report what the user does in them.
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/ClassRegistry.h"
#include "platform/ComponentStream.h"
#include "platform/Exception.h"
#include "platform/Stream.h"
#include "platform/controls/FormControls.h"

using namespace mvx;

namespace {

// Keeps just the low byte of each character, so U+9752 becomes 0x52, the letter R. That will do
// for making texts readable, but two texts that differ in the high bytes alone look the same in
// Describe.
std::string Narrow(const WideString& Text) {
  return std::string(Text.begin(), Text.end());
}

// The brackets make empty lines and the number of lines visible: "first", an empty line and
// "third" give [first][][third].
std::string LinesOf(const TFormStrings& Strings) {
  std::string Out;
  for (const WideString& Line : Strings.Lines)
    Out += "[" + Narrow(Line) + "]";
  return Out;
}

// Everything the classes publish, in one line, to compare controls with.
std::string Describe(const TFormControl& C) {
  // A published property missing from this text is not compared after reading, so one added to a
  // class has to be added here as well.
  std::string Out = C.ClassName() + " " + C.Name() + " " + std::to_string(C.Left()) + "," +
                    std::to_string(C.Top()) + " " + std::to_string(C.Width()) + "x" +
                    std::to_string(C.Height()) + " enabled=" + std::to_string(C.Enabled()) +
                    " hint=" + Narrow(C.Hint()) + " showhint=" + std::to_string(C.ShowHint()) +
                    " parentfont=" + std::to_string(C.ParentFont()) + " font=" + C.Font()->Name() +
                    "/" + std::to_string(C.Font()->Height()) + "/" +
                    std::to_string(C.Font()->Style()) + " tag=" + std::to_string(C.Tag());
  if (const auto* B = dynamic_cast<const TButton*>(&C))
    Out += " caption=" + Narrow(B->Caption()) + " default=" + std::to_string(B->Default());
  if (const auto* E = dynamic_cast<const TEdit*>(&C))
    Out += " text=" + Narrow(E->Text()) + " maxlength=" + std::to_string(E->MaxLength()) +
           " readonly=" + std::to_string(E->ReadOnly()) + " ctl3d=" + std::to_string(E->Ctl3D());
  if (const auto* K = dynamic_cast<const TcxCheckBox*>(&C))
    Out += " caption=" + Narrow(K->Caption()) + " checked=" + std::to_string(K->Checked());
  if (const auto* Combo = dynamic_cast<const TComboBox*>(&C))
    Out += " items=" + LinesOf(*Combo->Items()) + " index=" + std::to_string(Combo->ItemIndex()) +
           " text=" + Narrow(Combo->Text());
  if (const auto* M = dynamic_cast<const TMemo*>(&C))
    Out += " lines=" + LinesOf(*M->Lines()) + " wrap=" + std::to_string(M->WordWrap()) +
           " align=" + std::to_string(M->Alignment());
  return Out;
}

std::string Bytes(TFormControl& Control) {
  return Control.SaveToBytes();
}

TEST(FormControls, RegistersTheSixClassesInOrder) {
  RegisterFormControlClasses();
  // The second call must change nothing, or the names would be listed twice.
  RegisterFormControlClasses();
  std::vector<std::string> Controls;
  for (const std::string& Name : RegisteredClassNames())
    if (IsFormControlClass(Name))
      Controls.push_back(Name);
  const std::vector<std::string> Expected = {"TButton",   "TEdit", "TcxCheckBox",
                                             "TComboBox", "TMemo", "TOleContainer"};
  EXPECT_EQ(Controls, Expected);
  EXPECT_FALSE(IsFormControlClass("TComponent"));
  // A class that is not a form control gives null even for an empty stream, whereas a known class
  // with the same empty stream raises EReadError.
  EXPECT_EQ(ReadFormControl("TComponent", ""), nullptr);
  EXPECT_EQ(ReadFormControl("TNoSuchClass", ""), nullptr);
}

// Each class written with its properties set reads back the same and writes the same bytes.
TEST(FormControls, PublishedPropertiesSurviveTheStream) {
  RegisterFormControlClasses();
  struct TCase {
    std::function<std::unique_ptr<TFormControl>()> Make;
  };
  const std::vector<TCase> Cases = {
      {[] {
        auto B = std::make_unique<TButton>();
        B->SetCaption(u"Send");
        B->SetDefault(true);
        return B;
      }},
      {[] {
        auto E = std::make_unique<TEdit>();
        E->SetText(u"Hello, world");
        E->SetMaxLength(40);
        E->SetReadOnly(true);
        E->SetCtl3D(false);
        E->SetParentFont(false);
        E->Font()->SetName("Courier New");
        E->Font()->SetHeight(-16);
        E->Font()->SetStyle(1 | 4);
        return E;
      }},
      {[] {
        auto K = std::make_unique<TcxCheckBox>();
        K->SetCaption(u"Agree");
        K->SetChecked(true);
        return K;
      }},
      {[] {
        auto C = std::make_unique<TComboBox>();
        // One item is plain ASCII, one needs a character above 127 and one a character beyond a
        // single byte, so text must be streamed without losing any of them.
        C->SetItems({u"red", u"gr\u00FCn", u"\u9752"});
        C->SetItemIndex(2);
        C->SetText(u"\u9752");
        return C;
      }},
      {[] {
        auto M = std::make_unique<TMemo>();
        // The empty middle line must come back as a line of its own.
        M->SetLines({u"first", u"", u"third"});
        M->SetWordWrap(false);
        M->SetAlignment(2);
        return M;
      }},
      {[] { return std::make_unique<TOleContainer>(); }},
  };
  for (const TCase& Case : Cases) {
    std::unique_ptr<TFormControl> Control = Case.Make();
    SCOPED_TRACE(Control->ClassName());
    Control->SetName("Field1");
    Control->SetLeft(12);
    Control->SetTop(-3);
    Control->SetWidth(150);
    Control->SetHeight(30);
    Control->SetHint(u"Type here");
    Control->SetShowHint(true);
    Control->SetEnabled(false);
    const std::string Written = Bytes(*Control);
    ASSERT_EQ(Written.substr(0, 4), "TPF0");
    // The class name is handed over beside the bytes and must agree with the one inside them.
    std::unique_ptr<TFormControl> Read = ReadFormControl(Control->ClassName(), Written);
    ASSERT_NE(Read, nullptr);
    // An untouched control writes back the bytes it was read from, so equal bytes alone would not
    // show that the properties were understood; Describe compares the values themselves.
    EXPECT_EQ(Describe(*Read), Describe(*Control));
    EXPECT_EQ(Bytes(*Read), Written);
  }
}

// A TEdit stream of a program that publishes more: its own properties, some inside the font.
std::string ForeignEditStream(const std::string& Text) {
  TMemoryStream Stream;
  TWriter W(Stream);
  W.WriteSignature();
  W.WriteStr("TEdit");
  W.WriteStr("TextField0a5");
  W.WriteStr("Left");
  W.WriteInteger(8);
  W.WriteStr("Anchors");  // a set
  // A set is its kind byte followed by element names, and an empty name ends it.
  W.WriteValue(vaSet);
  W.WriteStr("akLeft");
  W.WriteStr("akTop");
  W.WriteStr("");
  W.WriteStr("Top");
  W.WriteInteger(4);
  W.WriteStr("Width");
  W.WriteInteger(200);
  W.WriteStr("Height");
  W.WriteInteger(24);
  W.WriteStr("Font.Quality");  // unknown inside a known object
  W.WriteIdent("fqClearType");
  W.WriteStr("ParentFont");
  W.WriteBoolean(false);
  W.WriteStr("Text");
  W.WriteString(Text);
  W.WriteStr("OnChange");  // an event handler's name
  W.WriteIdent("FormFieldChange");
  W.WriteStr("Margins.Left");  // an object this program does not have
  W.WriteInteger(3);
  // The first end closes the property list, the second the list of child components, which is
  // empty here.
  W.WriteListEnd();
  W.WriteListEnd();
  return Stream.Bytes();
}

TEST(FormControls, KeepsPropertiesItDoesNotKnow) {
  RegisterFormControlClasses();
  const std::string Foreign = ForeignEditStream("typed");
  std::unique_ptr<TFormControl> Control = ReadFormControl("TEdit", Foreign);
  ASSERT_NE(Control, nullptr);
  auto& Edit = static_cast<TEdit&>(*Control);
  EXPECT_EQ(Edit.Text(), u"typed");
  EXPECT_EQ(Edit.Width(), 200);
  EXPECT_FALSE(Edit.ParentFont());
  std::vector<std::string> Kept;
  for (const auto& [Path, Value] : Edit.UnknownProperties())
    Kept.push_back(Path);
  const std::vector<std::string> Expected = {"Anchors", "Font.Quality", "OnChange", "Margins.Left"};
  EXPECT_EQ(Kept, Expected);
  // Unchanged, it writes back what it read, order and all.
  EXPECT_EQ(Bytes(Edit), Foreign);

  // Changed, it writes its own stream with the kept properties after the published ones.
  Edit.SetText(u"changed");
  const std::string Changed = Bytes(Edit);
  EXPECT_NE(Changed, Foreign);
  std::unique_ptr<TFormControl> Again = ReadFormControl("TEdit", Changed);
  ASSERT_NE(Again, nullptr);
  EXPECT_EQ(static_cast<TEdit&>(*Again).Text(), u"changed");
  EXPECT_EQ(Again->UnknownProperties(), Edit.UnknownProperties());
  // Reading the rewritten stream and writing it once more gives the same bytes, so repeated saving
  // does not move or multiply the kept properties.
  EXPECT_EQ(Bytes(*Again), Changed);
}

// An OLE container holds what its stream holds (the object's data among it) and gives it back.
TEST(FormControls, OleContainerWritesBackItsBytes) {
  RegisterFormControlClasses();
  TMemoryStream Stream;
  TWriter W(Stream);
  W.WriteSignature();
  W.WriteStr("TOleContainer");
  W.WriteStr("OLECtrl0a5");
  W.WriteStr("AllowInPlace");
  W.WriteBoolean(false);
  W.WriteStr("Left");
  W.WriteInteger(0);
  W.WriteStr("Top");
  W.WriteInteger(0);
  W.WriteStr("Width");
  W.WriteInteger(120);
  W.WriteStr("Height");
  W.WriteInteger(80);
  W.WriteStr("Data");
  // The length is given because the data has a zero byte in it: 6 bytes and the 7 letters of
  // payload make 13.
  W.WriteBinary(std::string("\xD0\xCF\x11\xE0\x00\x01payload", 13));
  W.WriteListEnd();
  W.WriteListEnd();
  const std::string Original = Stream.Bytes();
  std::unique_ptr<TFormControl> Ole = ReadFormControl("TOleContainer", Original);
  ASSERT_NE(Ole, nullptr);
  EXPECT_EQ(Ole->Width(), 120);
  EXPECT_EQ(Ole->Height(), 80);
  // AllowInPlace and Data count as unknown; Left, Top, Width and Height are the control's own.
  EXPECT_EQ(Ole->UnknownProperties().size(), 2u);
  EXPECT_EQ(Bytes(*Ole), Original);
}

// Streams that are not a control's: each raises EReadError, none reads past its bytes.
TEST(FormControls, RejectsDamagedStreams) {
  RegisterFormControlClasses();
  TEdit Good;
  Good.SetName("Edit1");
  Good.SetText(u"some text");
  const std::string Valid = Bytes(Good);
  // Gives a stream that is right up to the component's name and stops where the property list
  // would begin; the cases that use it add their own bad ending. The literals are split because
  // \x05 followed directly by E would be read as one longer hex escape.
  const auto Header = [](const std::string& ClassName) {
    return std::string("TPF0") + char(ClassName.size()) + ClassName +
           "\x05"
           "Edit1";
  };
  const auto LengthLE = [](uint32_t N) {
    return std::string{char(N), char(N >> 8), char(N >> 16), char(N >> 24)};
  };
  // A length must be checked against the bytes that are left before it is used: 0x7FFFFFF0
  // announces almost 2 GB with three bytes following. 0x40000000 wide characters of two bytes make
  // 0x80000000, which no longer fits a signed 32-bit size, and 0xFFFFFFFF reads as -1. The two
  // zero bytes that end some cases close both lists, so that only the fault in question is left to
  // refuse. Kind 99 sits in an unknown property, whose value could be kept only if its length were
  // known.
  const std::pair<const char*, std::string> Bad[] = {
      {"empty", ""},
      {"no signature", "TPF1" + Valid.substr(4)},
      {"another class's stream", Header("TButton") + std::string("\0\0", 2)},
      {"a huge string length", Header("TEdit") +
                                   "\x04"
                                   "Text" +
                                   char(vaLString) + LengthLE(0x7FFFFFF0) + "abc"},
      {"a huge wide string count", Header("TEdit") +
                                       "\x04"
                                       "Text" +
                                       char(vaWString) + LengthLE(0x40000000) + "ab"},
      {"a negative length", Header("TEdit") +
                                "\x04"
                                "Text" +
                                char(vaLString) + LengthLE(0xFFFFFFFF)},
      {"a value of the wrong kind", Header("TEdit") +
                                        "\x05"
                                        "Width" +
                                        char(vaString) +
                                        "\x01"
                                        "x" +
                                        std::string("\0\0", 2)},
      {"an unknown value kind", Header("TEdit") +
                                    "\x03"
                                    "Foo" +
                                    char(99) + std::string("\0\0", 2)},
      {"bytes after the component", Valid + "x"},
  };
  for (const auto& [What, Stream] : Bad) {
    SCOPED_TRACE(What);
    EXPECT_THROW(ReadFormControl("TEdit", Stream), EReadError);
  }
  // Cut anywhere, the stream is refused.
  for (size_t Length = 0; Length < Valid.size(); ++Length) {
    SCOPED_TRACE(Length);
    EXPECT_THROW(ReadFormControl("TEdit", Valid.substr(0, Length)), EReadError);
  }
}

// The widgets show the properties, and what the user does in them becomes the properties.
TEST(FormControls, WidgetsShowAndChangeTheProperties) {
  RegisterFormControlClasses();
  QWidget Window;
  Window.resize(400, 300);
  TEdit Edit;
  Edit.SetText(u"Hello");
  Edit.SetWidth(120);
  Edit.SetHeight(24);
  // The widget exists once the control has a parent; showing it is a separate step, and the combo
  // box, memo and button below are checked without it.
  Edit.SetParentWidget(&Window);
  Edit.SetPlacement(TPoint{10, 20});
  Edit.SetVisible(true);
  auto* Line = qobject_cast<QLineEdit*>(Edit.Widget());
  ASSERT_NE(Line, nullptr);
  EXPECT_EQ(Line->parentWidget(), &Window);
  EXPECT_EQ(Line->text(), "Hello");
  // The point comes from SetPlacement, the size from Width and Height; Left and Top are not set
  // here.
  EXPECT_EQ(Line->geometry(), QRect(10, 20, 120, 24));

  TcxCheckBox Check;
  Check.SetCaption(u"Agree");
  Check.SetParentWidget(&Window);
  Check.SetPlacement(TPoint{10, 60});
  Check.SetVisible(true);
  auto* Box = qobject_cast<QCheckBox*>(Check.Widget());
  ASSERT_NE(Box, nullptr);
  EXPECT_EQ(Box->text(), "Agree");

  TComboBox Combo;
  Combo.SetItems({u"one", u"two"});
  Combo.SetParentWidget(&Window);
  Combo.SetPlacement(TPoint{10, 100});
  auto* Choice = qobject_cast<QComboBox*>(Combo.Widget());
  ASSERT_NE(Choice, nullptr);
  EXPECT_EQ(Choice->count(), 2);

  TMemo Memo;
  Memo.SetLines({u"a", u"b"});
  Memo.SetParentWidget(&Window);
  Memo.SetPlacement(TPoint{200, 10});
  auto* Text = qobject_cast<QPlainTextEdit*>(Memo.Widget());
  ASSERT_NE(Text, nullptr);
  EXPECT_EQ(Text->toPlainText(), "a\nb");

  TButton Button;
  Button.SetCaption(u"Go");
  Button.SetParentWidget(&Window);
  Button.SetPlacement(TPoint{200, 150});
  ASSERT_NE(qobject_cast<QPushButton*>(Button.Widget()), nullptr);
  EXPECT_EQ(qobject_cast<QPushButton*>(Button.Widget())->text(), "Go");

  Window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
  EXPECT_TRUE(Line->isVisible());
  // The typing lands behind Hello, as the cursor stands at the end of the text set.
  QTest::keyClicks(Line, " there");
  EXPECT_EQ(Edit.Text(), u"Hello there");
  // 8 pixels in and half way down is the tick box itself; a click past the caption would not
  // toggle a QCheckBox.
  QTest::mouseClick(Box, Qt::LeftButton, {}, QPoint(8, Box->height() / 2));
  EXPECT_TRUE(Check.Checked());
  // Goes to the widget and not to the control, which has to follow what the widget reports; the
  // text must change along with the index.
  Choice->setCurrentIndex(1);
  EXPECT_EQ(Combo.ItemIndex(), 1);
  EXPECT_EQ(Combo.Text(), u"two");
  Text->setPlainText("x\ny\nz");
  EXPECT_EQ(LinesOf(*Memo.Lines()), "[x][y][z]");

  // What the user typed is what the control streams.
  std::unique_ptr<TFormControl> Read = ReadFormControl("TEdit", Bytes(Edit));
  ASSERT_NE(Read, nullptr);
  EXPECT_EQ(static_cast<TEdit&>(*Read).Text(), u"Hello there");
}

// OnChange follows the user's typing, ticking and choosing, with the new value already in the
// control; the setters never call it.
TEST(FormControls, ChangesByTheUserAreReportedWithTheirValue) {
  RegisterFormControlClasses();
  QWidget Window;
  Window.resize(400, 300);
  TEdit Edit;
  TcxCheckBox Check;
  TComboBox Combo;
  Combo.SetItems({u"one", u"two"});
  TMemo Memo;
  // Each row changes a control first by its setter and then by its widget. The functions capture
  // the local controls by reference, so the rows are of use only inside this test.
  struct TCase {
    const char* Name;
    TFormControl& Control;
    std::function<void()> Set;   // through the setter
    std::function<void()> User;  // in the widget
    std::function<std::string()> Value;
    const char* Expected;  // the value OnChange sees
  };
  const TCase Cases[] = {
      {"typing into an edit", Edit, [&] { Edit.SetText(u"set"); },
       [&] { QTest::keyClicks(Edit.Widget(), "ab"); }, [&] { return Narrow(Edit.Text()); },
       "setab"},
      {"ticking a check box", Check, [&] { Check.SetChecked(true); },
       [&] {
         // The setter has ticked the box by now, so the user's click clears it.
         QTest::mouseClick(Check.Widget(), Qt::LeftButton, {},
                           QPoint(8, Check.Widget()->height() / 2));
       },
       [&] { return std::string(Check.Checked() ? "ticked" : "clear"); }, "clear"},
      {"choosing in a combo box", Combo, [&] { Combo.SetItemIndex(1); },
       [&] {
         // Without this the setter's choice, the last item, would stand and Down would have
         // nowhere to go. From -1 the key moves to item 0, hence one/0.
         Combo.SetItemIndex(-1);
         QTest::keyClick(Combo.Widget(), Qt::Key_Down);
       },
       [&] { return Narrow(Combo.Text()) + "/" + std::to_string(Combo.ItemIndex()); }, "one/0"},
      {"typing into a combo box", Combo, [&] { Combo.SetText(u"set"); },
       [&] {
         auto* Line = static_cast<QComboBox*>(Combo.Widget())->lineEdit();
         Line->setCursorPosition(3);
         QTest::keyClicks(Line, "x");
       },
       [&] { return Narrow(Combo.Text()); }, "setx"},
      {"typing into a memo", Memo, [&] { Memo.SetLines({u"set"}); },
       [&] {
         auto* Text = static_cast<QPlainTextEdit*>(Memo.Widget());
         Text->moveCursor(QTextCursor::End);
         QTest::keyClicks(Text, "x");
       },
       [&] { return Narrow(Memo.Text()); }, "setx"},
  };
  for (const TCase& Case : Cases) {
    Case.Control.SetParentWidget(&Window);
    Case.Control.SetVisible(true);
  }
  Window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    std::vector<std::string> Seen;
    Case.Control.OnChange = [&](TFormControl& Sender) {
      EXPECT_EQ(&Sender, &Case.Control);
      // Read inside the handler: a control that raised OnChange before storing the value would
      // show the old one here.
      Seen.push_back(Case.Value());
    };
    Case.Set();
    EXPECT_TRUE(Seen.empty()) << "a setter is no change by the user";
    Case.User();
    ASSERT_FALSE(Seen.empty());
    // Typing two letters may report twice; the last report has to carry the final text.
    EXPECT_EQ(Seen.back(), Case.Expected);
    // The handler refers to Seen, which ends with this round, and the combo box comes up again in
    // the next.
    Case.Control.OnChange = nullptr;
  }
}

// The mouse over a control and over its parts is reported in the control's coordinates, and
// none of it reaches the widget behind the control.
TEST(FormControls, TheMouseIsReportedInTheControlsCoordinatesAndStaysThere) {
  RegisterFormControlClasses();
  // Qt passes a mouse event that a widget does not accept on to its parent; this window counts the
  // presses that get through.
  struct TBehind : QWidget {
    void mousePressEvent(QMouseEvent*) override { ++Presses; }
    int Presses = 0;
  } Window;
  Window.resize(400, 300);
  TComboBox Combo;
  TMemo Memo;
  Combo.SetParentWidget(&Window);
  Combo.SetPlacement(TPoint{10, 10});
  Memo.SetParentWidget(&Window);
  Memo.SetPlacement(TPoint{10, 60});
  for (TFormControl* Control :
       {static_cast<TFormControl*>(&Combo), static_cast<TFormControl*>(&Memo)})
    Control->SetVisible(true);
  Window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
  std::vector<std::string> Events;
  for (TFormControl* Control :
       {static_cast<TFormControl*>(&Combo), static_cast<TFormControl*>(&Memo)}) {
    Control->OnMouseDown = [&](TFormControl& Sender, TMouseButton Button, TShiftState Shift,
                               int32_t X, int32_t Y) {
      // The shift state is masked down to the Shift key, since the pressed button may be part of
      // it as well.
      Events.push_back(Sender.ClassName() + " down " + std::to_string(Button) + " " +
                       std::to_string(Shift & ShiftShift) + " " + std::to_string(X) + "," +
                       std::to_string(Y));
    };
    Control->OnMouseMove = [&](TFormControl& Sender, TShiftState Shift, int32_t X, int32_t Y) {
      Events.push_back(Sender.ClassName() + " move " + std::to_string((Shift & ShiftLeft) != 0) +
                       " " + std::to_string(X) + "," + std::to_string(Y));
    };
    Control->OnClick = [&](TFormControl& Sender) {
      Events.push_back(Sender.ClassName() + " click");
    };
    Control->OnDblClick = [&](TFormControl& Sender) {
      Events.push_back(Sender.ClassName() + " dblclick");
    };
  }
  QLineEdit* Line = static_cast<QComboBox*>(Combo.Widget())->lineEdit();
  // The events go to the inner line edit, but the reports must be in the combo box's own
  // coordinates, so the point is mapped outwards for the expected text.
  const QPoint LineAt = Line->mapTo(Combo.Widget(), QPoint(4, 5));
  const std::string At = std::to_string(LineAt.x()) + "," + std::to_string(LineAt.y());
  QTest::mousePress(Line, Qt::LeftButton, Qt::ShiftModifier, QPoint(4, 5));
  // The move ends two pixels to the right of the press, hence the + 2 in the expected entry, and
  // the left button counts as held until the release.
  QTest::mouseMove(Line, QPoint(6, 5));
  QTest::mouseRelease(Line, Qt::LeftButton, {}, QPoint(6, 5));
  QTest::mouseDClick(Line, Qt::LeftButton, {}, QPoint(4, 5));
  // A QPlainTextEdit takes the mouse in its viewport, a child inset by the frame.
  QWidget* Area = static_cast<QPlainTextEdit*>(Memo.Widget())->viewport();
  QTest::mousePress(Area, Qt::RightButton, {}, QPoint(3, 3));
  // Releasing the right button inside the control gives no click; that is for the left one.
  QTest::mouseRelease(Area, Qt::RightButton, {}, QPoint(3, 3));
  // The left button released outside the control is no click.
  QTest::mousePress(Memo.Widget(), Qt::LeftButton, {}, QPoint(1, 1));
  QTest::mouseRelease(Memo.Widget(), Qt::LeftButton, {}, QPoint(-20, 1));
  const QPoint AreaAt = Area->mapTo(Memo.Widget(), QPoint(3, 3));
  const std::vector<std::string> Expected = {
      "TComboBox down 0 1 " + At,
      "TComboBox move 1 " + std::to_string(LineAt.x() + 2) + "," + std::to_string(LineAt.y()),
      "TComboBox click",
      "TComboBox dblclick",
      "TMemo down 1 0 " + std::to_string(AreaAt.x()) + "," + std::to_string(AreaAt.y()),
      "TMemo down 0 0 1,1",
  };
  // The whole list is compared, so an event too many fails as much as a missing one.
  EXPECT_EQ(Events, Expected);
  EXPECT_EQ(Window.Presses, 0) << "a press on the memo's frame stays with the memo";
}

// A widget deleted by Qt with its parent leaves the control working without one.
TEST(FormControls, SurvivesItsWidgetGoingWithTheParent) {
  // Declared outside the block so that it outlives the window, which deletes its child widgets
  // when it goes.
  TEdit Edit;
  {
    QWidget Window;
    Edit.SetParentWidget(&Window);
    ASSERT_NE(Edit.Widget(), nullptr);
  }
  // The control must notice the deletion; a pointer kept to the dead widget would be used by the
  // setters below.
  EXPECT_EQ(Edit.ParentWidget(), nullptr);
  Edit.SetText(u"still here");
  Edit.SetVisible(true);
  EXPECT_EQ(Edit.Text(), u"still here");
}

}  // namespace
