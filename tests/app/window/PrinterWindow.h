// (Private to this suite.) The main window over a printer the test makes (the window fixture's
// is a plain A4 fake): offsets that eat into the margins, paper forms, no printer at all, or
// QPrinter writing a PDF file. Boxes are recorded and answered No; beeps are counted.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/actions/ActionsResource.h"
#include "app/ui/MessageBox.h"
#include "engine/model/CustomMVData.h"
#include "platform/controls/QtHost.h"
#include "platform/printing/Printer.h"
#include "tests/app/window/WindowFixture.h"

namespace mvx::test {

class TPrinterWindow {
public:
  explicit TPrinterWindow(TPrinter& Printer) {
    mvx::app::RegisterApplicationClasses();
    mvx::SetBeepHook([this] { ++Beeps; });
    mvx::app::SetMessageBoxAnswer([this](const QString& Text, const QString& Title) {
      Boxes.push_back({Text.toStdString(), Title.toStdString()});
      return int(QMessageBox::No);
    });
    Actions = std::make_unique<mvx::app::TmvActionsResource>();
    mvx::app::TForm1Options Options;
    Options.Printer = &Printer;
    Form = std::make_unique<mvx::app::TForm1>(*Actions, Options);
    Form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    QApplication::processEvents();
  }
  ~TPrinterWindow() {
    Form->MarrowViewEdit1.SetModified(false);
    Form->close();
    QApplication::processEvents();
    Form.reset();
    Actions.reset();
    mvx::app::SetMessageBoxAnswer(nullptr);
    mvx::SetBeepHook(nullptr);
  }
  TPrinterWindow(const TPrinterWindow&) = delete;
  TPrinterWindow& operator=(const TPrinterWindow&) = delete;

  mvx::app::TForm1* operator->() const { return Form.get(); }
  TMarrowViewEdit& Editor() const { return Form->MarrowViewEdit1; }

  TWindowHome Home;
  std::unique_ptr<mvx::app::TmvActionsResource> Actions;
  std::unique_ptr<mvx::app::TForm1> Form;
  int Beeps = 0;
  std::vector<TShownBox> Boxes;
};

}  // namespace mvx::test
