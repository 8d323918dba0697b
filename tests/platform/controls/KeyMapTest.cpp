// Qt key and input-method events as a control receives them (offscreen platform): the virtual
// key and shift state of each key-down, the characters after it, system characters with Alt,
// a composition that is shown but typed only at its commit, and the caret's blink.
#include <memory>
#include <string>
#include <vector>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QInputMethodEvent>
#include <QStyleHints>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/controls/KeyMap.h"
#include "platform/controls/QtHost.h"
#include "platform/graphics/Canvas.h"

namespace {

std::string Units(std::u16string_view Text) {
  std::string Result;
  for (const char16_t Unit : Text)
    Result += (Result.empty() ? "" : ",") + std::to_string(int(Unit));
  return Result;
}

// Writes down the keyboard and input-method messages in the order they come.
class TKeyLogControl : public TCustomControl {
public:
  std::vector<std::string> Log;

protected:
  void WMKeyDown(TKey& Key, TShiftState Shift, std::u16string_view Chars) override {
    Log.push_back("down " + std::to_string(Key) + " " + std::to_string(Shift) + " [" + Units(Chars) + "]");
  }
  void WMKeyUp(TKey& Key, TShiftState Shift) override {
    if (Key != VK_SHIFT && Key != VK_CONTROL && Key != VK_MENU)
      Log.push_back("up " + std::to_string(Key));
  }
  void WMChar(char16_t Char) override { Log.push_back("char " + std::to_string(int(Char))); }
  void WMSysChar(char16_t Char) override { Log.push_back("syschar " + std::to_string(int(Char))); }
  void WMImeStartComposition() override { Log.push_back("ime start"); }
  void WMImeComposition(const std::u16string& Result) override { Log.push_back("ime result " + Units(Result)); }
  void WMImeEndComposition() override { Log.push_back("ime end"); }
  void Paint() override {
    Canvas()->Brush().SetColor(0x00FFFFFF);
    Canvas()->FillRect(ClientRect());
  }
};

struct KeyMapFixture : testing::Test {
  KeyMapFixture() {
    Control.SetBounds(0, 0, 200, 80);
    Host = std::make_unique<TQtControlHost>(Control);
    Host->Widget().show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Host->Widget()));
    Host->Widget().setFocus();
    Control.Log.clear();
  }
  void SendInputMethod(const QString& Preedit, const QString& Commit) {
    QInputMethodEvent Event(Preedit, {});
    Event.setCommitString(Commit);
    QApplication::sendEvent(&Host->Widget(), &Event);
  }

  TKeyLogControl Control;
  std::unique_ptr<TQtControlHost> Host;
};

struct TKeyCase {
  Qt::Key Key;
  Qt::KeyboardModifiers Modifiers;
  QString Text;  // what Qt says the key types
  std::vector<std::string> Expected;
};

TEST_F(KeyMapFixture, KeysBecomeVirtualKeysFollowedByTheirCharacters) {
  const Qt::KeyboardModifiers None = Qt::NoModifier;
  const TKeyCase Cases[] = {
      {Qt::Key_A, None, "a", {"down 65 0 [97]", "char 97", "up 65"}},
      {Qt::Key_A, Qt::ShiftModifier, "A", {"down 16 1 []", "down 65 1 [65]", "char 65", "up 65"}},
      // Ctrl with a letter types its control code, which the views see as a character.
      {Qt::Key_Z, Qt::ControlModifier, "z", {"down 17 4 []", "down 90 4 [26]", "char 26", "up 90"}},
      // Shifted symbols come from their unshifted key.
      {Qt::Key_Exclam, Qt::ShiftModifier, "!", {"down 16 1 []", "down 49 1 [33]", "char 33", "up 49"}},
      {Qt::Key_Semicolon, None, ";", {"down 186 0 [59]", "char 59", "up 186"}},
      // Letters of other scripts have no key of their own.
      {Qt::Key(0x416), None, QString(QChar(0x436)), {"down 231 0 [1078]", "char 1078", "up 231"}},
      {Qt::Key_Backspace, None, "\b", {"down 8 0 [8]", "char 8", "up 8"}},
      {Qt::Key_Backspace, Qt::ControlModifier, "\b", {"down 17 4 []", "down 8 4 [127]", "char 127", "up 8"}},
      {Qt::Key_Return, None, "\r", {"down 13 0 [13]", "char 13", "up 13"}},
      {Qt::Key_Return, Qt::ControlModifier, "\r", {"down 17 4 []", "down 13 4 [10]", "char 10", "up 13"}},
      // Ctrl+Tab types nothing by itself.
      {Qt::Key_Tab, Qt::ControlModifier, "\t", {"down 17 4 []", "down 9 4 []", "up 9"}},
      // Movement and editing keys type nothing whatever text Qt gives them.
      {Qt::Key_Delete, None, QString(QChar(0x7F)), {"down 46 0 []", "up 46"}},
      {Qt::Key_Left, Qt::ShiftModifier, "", {"down 16 1 []", "down 37 1 []", "up 37"}},
      {Qt::Key_F5, None, "", {"down 116 0 []", "up 116"}},
      // Alt with a key types system characters (menu mnemonics).
      {Qt::Key_Backspace, Qt::AltModifier, "\b", {"down 18 2 []", "down 8 2 [8]", "syschar 8", "up 8"}},
      {Qt::Key_F, Qt::AltModifier, "f", {"down 18 2 []", "down 70 2 [102]", "syschar 102", "up 70"}},
      // The keypad's digits are keys of their own.
      {Qt::Key_7, Qt::KeypadModifier, "7", {"down 103 0 [55]", "char 55", "up 103"}},
  };
  for (const TKeyCase& Case : Cases) {
    SCOPED_TRACE(testing::Message() << "key " << Case.Key << " modifiers " << int(Case.Modifiers));
    Control.Log.clear();
    QTest::sendKeyEvent(QTest::Click, &Host->Widget(), Case.Key, Case.Text, Case.Modifiers);
    EXPECT_EQ(Control.Log, Case.Expected);
  }
}

TEST_F(KeyMapFixture, APostedCharacterArrivesAsATypedOne) {
  Control.PostMessage(std::make_unique<TCharMessage>(u'\t'));
  QTRY_COMPARE(Control.Log.size(), size_t(1));
  EXPECT_EQ(Control.Log[0], "char 9");
}

TEST_F(KeyMapFixture, ACompositionIsShownAtTheCaretAndTypedOnlyWhenCommitted) {
  Control.CreateCaret(1, 16);
  Control.SetCaretPos(40, 20);
  Control.ShowCaret();
  const QImage Before = Host->Viewport().grab().toImage();
  SendInputMethod("ni", "");
  SendInputMethod("nih", "");
  EXPECT_EQ(Control.CompositionText(), u"nih");
  EXPECT_TRUE(Control.Composing());
  // The preedit is painted at the caret, and only there.
  const QImage During = Host->Viewport().grab().toImage();
  EXPECT_NE(During.copy(40, 20, 40, 16), Before.copy(40, 20, 40, 16));
  EXPECT_EQ(During.copy(0, 0, 40, 80), Before.copy(0, 0, 40, 80));
  SendInputMethod("", QString(QChar(0x4F60)));
  // A cancelled composition ends without a result.
  SendInputMethod("ha", "");
  SendInputMethod("", "");
  EXPECT_EQ(Control.Log, (std::vector<std::string>{"ime start", "ime result 20320", "ime end", "ime start",
                                                   "ime end"}));
  EXPECT_TRUE(Control.CompositionText().empty());
  const QRect Reported = Host->Widget().inputMethodQuery(Qt::ImCursorRectangle).toRect();
  EXPECT_EQ(Reported, QRect(Host->Viewport().pos() + QPoint(40, 20), QSize(1, 16)));
  EXPECT_TRUE(Host->Widget().inputMethodQuery(Qt::ImEnabled).toBool());
}

TEST_F(KeyMapFixture, TheCaretBlinksWhileTheControlHasTheFocus) {
  if (QGuiApplication::styleHints()->cursorFlashTime() <= 0)
    GTEST_SKIP() << "the platform's caret does not blink";
  QTRY_VERIFY(Host->Widget().hasFocus());
  Control.CreateCaret(2, 10);
  Control.SetCaretPos(12, 8);
  Control.ShowCaret();
  auto CaretPixel = [&] { return Host->Viewport().grab().toImage().pixel(12, 8); };
  EXPECT_EQ(CaretPixel(), qRgb(0, 0, 0));  // white inverted
  QTRY_COMPARE_WITH_TIMEOUT(CaretPixel(), qRgb(255, 255, 255), 3000);
  QTRY_COMPARE_WITH_TIMEOUT(CaretPixel(), qRgb(0, 0, 0), 3000);
  // Moving it shows it at once.
  QTRY_COMPARE_WITH_TIMEOUT(CaretPixel(), qRgb(255, 255, 255), 3000);
  Control.SetCaretPos(12, 8 + 1);
  Control.SetCaretPos(12, 8);
  EXPECT_EQ(CaretPixel(), qRgb(0, 0, 0));
}

}  // namespace
