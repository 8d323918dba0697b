// The program's start-up pieces: the application object, whose event delivery reports an
// exception that no handler caught and goes on, and the registrations every document read needs.
#pragma once

#include <QApplication>

#include <functional>
#include <memory>
#include <string>

class TGraphic;

namespace mvx::app {

class TMvxApplication : public QApplication {
public:
  TMvxApplication(int& Argc, char** Argv);
  // Delivers the event; an exception escaping its handler is written to standard error as
  // "mvx: " + the reason, and the program goes on (the event counts as not handled).
  bool notify(QObject* Receiver, QEvent* Event) override;
};

// Runs Deliver and answers its result; an exception escaping it is written to standard error
// as "mvx: " + its reason, and the answer is false. The application's event delivery goes
// through it.
bool DeliverReportingFailure(const std::function<bool()>& Deliver);

// The picture factory the engine calls whenever it needs an empty picture of a class: the
// registered class's own creator. Null only for a class that is not a picture class.
std::unique_ptr<TGraphic> CreateGraphicOfClass(const std::string& ClassName);

// Before any document is read: the engine and the formats, the pictures HTML export writes in
// their own format (GIF and PNG), the control classes documents may hold, the picture factory,
// and the beep. Calling it again changes nothing.
void RegisterApplicationClasses();

}  // namespace mvx::app
