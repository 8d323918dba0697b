// (Private to this suite.) The main window as the program makes it, in folders of the test's
// own: HOME, XDG_CONFIG_HOME and XDG_DATA_HOME point into a temporary folder for the fixture's
// life, message boxes are answered by the test, the printer is a fake A4 one and beeps are
// counted.
#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QSize>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/actions/ActionsResource.h"
#include "app/ui/FileWindows.h"
#include "app/ui/Languages.h"
#include "app/ui/MessageBox.h"
#include "engine/edit/FragmentInsertion.h"
#include "engine/model/CustomMVData.h"
#include "engine/model/FontInfo.h"
#include "platform/controls/QtHost.h"
#include "platform/printing/Printer.h"
#include "tests/support/TestSupport.h"

namespace mvx::test {

// A message box the window showed.
struct TShownBox {
  std::string Text, Title;
};

// The folders of one test run: kept while windows come and go, so a second window reads what
// the first wrote.
class TWindowHome {
public:
  TWindowHome() {
    Environment.Set("HOME", Home.Path());
    Environment.Set("XDG_CONFIG_HOME", Home.File("config"));
    Environment.Set("XDG_DATA_HOME", Home.File("data"));
    Environment.Set("XDG_DOCUMENTS_DIR", Home.File("Documents"));
  }
  std::string SettingsFolder() const { return Home.File("config") + "/MVX/"; }
  std::string IniFile() const { return SettingsFolder() + "MVX.ini"; }

  TempDir Home;
  TScopedEnvironment Environment;
};

// One main window, shown, with its action pack.
class TWindow {
public:
  // The printer is a 96 dpi one with pages of PrinterPage pixels (A4 portrait by default).
  explicit TWindow(std::vector<std::string> Arguments = {}, bool Show = true,
                   QSize PrinterPage = QSize(794, 1123))
      : Printer(96, 96, PrinterPage.width(), PrinterPage.height(), 0, 0) {
    mvx::app::RegisterApplicationClasses();
    mvx::SetBeepHook([this] { ++Beeps; });
    mvx::app::SetMessageBoxAnswer([this](const QString& Text, const QString& Title) {
      Boxes.push_back({Text.toStdString(), Title.toStdString()});
      return BoxAnswer;
    });
    Actions = std::make_unique<mvx::app::TmvActionsResource>();
    Actions->AskFileName = [this](const QString&, bool Save, QString& FileName) {
      ++Asked;
      if (AnswerFileName.empty())
        return false;
      FileName = QString::fromStdString(AnswerFileName);
      return true;
    };
    mvx::app::TForm1Options Options;
    Options.Arguments = std::move(Arguments);
    Options.Printer = &Printer;
    Options.OnFirstDocumentFrame = [this] { ++FirstFrames; };
    Form = std::make_unique<mvx::app::TForm1>(*Actions, Options);
    Form->RunFileWindow = [this](QFileDialog& Window) { return AnswerFileWindow(Window); };
    if (Show)
      ShowWindow();
  }
  ~TWindow() {
    if (Form && Form->isVisible())
      Close();
    Form.reset();
    Actions.reset();
    mvx::app::SetMessageBoxAnswer(nullptr);
    mvx::SetBeepHook(nullptr);
    // The Open and Save windows make the chosen folder the current one; a test's folder goes
    // when the test ends, and the next test must not run in a folder that is gone.
    QDir::setCurrent(StartFolder);
  }
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  void ShowWindow() {
    Form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    QApplication::processEvents();
  }
  // Closes the window as the user does; true when it closed.
  bool Close() {
    const bool Closed = Form->close();
    QApplication::processEvents();
    return Closed;
  }

  mvx::app::TForm1& operator*() const { return *Form; }
  mvx::app::TForm1* operator->() const { return Form.get(); }
  TMarrowViewEdit& Editor() const { return Form->MarrowViewEdit1; }
  QWidget& Viewport() const { return Form->EditorHost().Viewport(); }
  template <class T = QWidget> T* Find(const char* Name) const { return Form->findChild<T*>(Name); }

  // The Save and Open windows answered with AnswerFileName as the user gives it: shown, the
  // folder opened, the type of the name's extension (or AnswerType) chosen (Save), the name
  // typed, then Save or
  // Open; Cancel when AnswerFileName is empty. Counted in Asked.
  int AnswerFileWindow(QFileDialog& Window) {
    ++Asked;
    Window.show();
    QApplication::processEvents();
    if (AnswerFileName.empty()) {
      Window.reject();
      Form->activateWindow();
      return Window.result();
    }
    const std::filesystem::path Path(AnswerFileName);
    if (auto* Save = dynamic_cast<mvx::app::TSaveFrm*>(&Window)) {
      static const char* const Extensions[] = {".mvd", ".mvc", ".rtf", ".txt",
                                               "",     ".xml", ".pdf", ".pdb"};
      for (int Position = 0; Position < 8; ++Position)
        if (Path.extension() == Extensions[Position])
          Save->ComboBox1->setCurrentIndex(Position);
      if (AnswerType >= 0)
        Save->ComboBox1->setCurrentIndex(AnswerType);
      Save->SetListFolder(Path.parent_path().string());
      Save->FileNameEdit->setText(QString::fromStdString(Path.filename().string()));
      Save->accept();
    } else if (auto* Open = dynamic_cast<mvx::app::TOpenFrm*>(&Window)) {
      Open->SetListFolder(Path.parent_path().string());
      Open->FileNameEdit->setText(QString::fromStdString(Path.filename().string()));
      Open->accept();
    }
    QApplication::processEvents();
    if (Window.isVisible())
      Window.reject();
    // The main window is the active one again, as after a modal window (its shortcuts work).
    Form->activateWindow();
    QApplication::processEvents();
    return Window.result();
  }

  // Types into the editor as the user does.
  void Type(const char* Text) {
    Viewport().setFocus();
    QTest::keyClicks(&Viewport(), Text);
    QApplication::processEvents();
  }
  // The caret goes to the position as a click puts it there (the editor reports the move).
  void PlaceCaret(int32_t ItemNo, int32_t Offs) {
    mvx::PlaceCaret(Editor().EditData(), TMVItemPos{ItemNo, Offs});
    Editor().EditData().UpdateCaret(true, false, false);
    QApplication::processEvents();
  }
  // Keys pressed in the editor.
  void Key(Qt::Key Which, Qt::KeyboardModifiers Modifiers = {}) {
    Viewport().setFocus();
    QTest::keyClick(&Viewport(), Which, Modifiers);
    QApplication::processEvents();
  }
  // The texts of the document's items joined.
  std::string Text() const {
    std::string Joined;
    TCustomMVData& Data = Editor().EditData();
    for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
      const int32_t StyleNo = Data.GetItemStyleNo(I);
      std::string Raw = Data.GetItemTextRaw(I);
      // Unicode items hold UTF-16LE: the tests' texts are ASCII.
      if (StyleNo >= 0 && Form->MVStyle1.TextStyles().Items(StyleNo)->Unicode())
        for (size_t C = 0; C < Raw.size(); C += 2)
          Joined += Raw[C];
      else
        Joined += Raw;
    }
    return Joined;
  }

  TMVFakePrinter Printer;
  std::unique_ptr<mvx::app::TmvActionsResource> Actions;
  // The current folder when the window was made.
  const QString StartFolder = QDir::currentPath();
  std::unique_ptr<mvx::app::TForm1> Form;
  int Beeps = 0;
  int FirstFrames = 0;
  int Asked = 0;
  std::string AnswerFileName;
  // The Save window's type position chosen for AnswerFileName; -1: by its extension.
  int AnswerType = -1;
  int BoxAnswer = QMessageBox::No;
  std::vector<TShownBox> Boxes;
};

// Lines "Line 001" .. in paragraphs of their own, in a font pdftotext reads back.
inline void FillLines(mvx::app::TForm1& Form, int Count) {
  TMarrowViewEdit& E = Form.MarrowViewEdit1;
  for (int32_t I = 0; I < Form.MVStyle1.TextStyles().Count(); ++I)
    Form.MVStyle1.TextStyles().Items(I)->SetFontName("Liberation Sans");
  E.Clear();
  for (int I = 1; I <= Count; ++I) {
    char Text[32];
    std::snprintf(Text, sizeof Text, "Line %03d", I);
    E.AddTextNoTag(Text, 0, 0);
  }
  E.Format();
}

// Header right-aligned and "Footing" centred, both red, and the angled text watermark
// "CONFIDENTIAL" chosen by Watermark (the watermark group's index: 0 none, 1 text).
inline void SetRedHeaderFooterAndWatermark(TWindow& W, const std::string& Header, int Watermark) {
  W->FHeaderFooterSettings.HeaderInfo.Text = Header;
  W->FHeaderFooterSettings.HeaderInfo.Alignment = 2;
  W->FHeaderFooterSettings.FooterInfo.Text = "Footing";
  W->FHeaderFooterSettings.FooterInfo.Alignment = 1;
  for (mvx::app::THFInfo* Info :
       {&W->FHeaderFooterSettings.HeaderInfo, &W->FHeaderFooterSettings.FooterInfo})
    Info->FontColor = clRed;
  W->WaterMarkText->setText("CONFIDENTIAL");
  W->AngledWatermarks->setChecked(true);
  W->WaterMarkGroup->setCurrentIndex(Watermark);
}

inline std::string WelcomeDocument() {
  return SourceDir() + "/resources/samples/welcome.mvd";
}

// A Ctrl+click on the link, as the user follows it; the link is followed once the click has
// been handled.
inline void ClickLink(TWindow& W, int32_t ItemNo) {
  W.Editor().Format();
  int32_t Left = 0, Top = 0;
  ASSERT_TRUE(W.Editor().GetItemCoords(ItemNo, Left, Top));
  const QPoint At(Left - W.Editor().HPos() + 3, Top - W.Editor().VPos() + 4);
  QWidget& View = W.Viewport();
  View.setFocus();
  QTest::keyPress(&View, Qt::Key_Control);
  QTest::mouseMove(&View, At);
  QApplication::processEvents();
  QTest::mouseClick(&View, Qt::LeftButton, Qt::ControlModifier, At);
  QTest::keyRelease(&View, Qt::Key_Control);
  QApplication::processEvents();
  QApplication::processEvents();
}

}  // namespace mvx::test
