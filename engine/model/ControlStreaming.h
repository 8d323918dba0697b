// How the native format stores the control of a control item: the control's class name and the
// bytes of its component stream. The application installs the factory that makes controls of
// the classes it registered; without one no control class is known and control bodies are not
// written.
#pragma once

#include <functional>
#include <memory>
#include <string>

class IMVControl;

namespace mvx {

// A control that the native format can store with its body: its class name and its streamed
// bytes. The controls the factory makes answer it beside IMVControl.
class IMVFStreamedControl {
public:
  virtual ~IMVFStreamedControl() = default;
  virtual std::string StreamedClassName() const = 0;
  // The component stream of the control as it is now; raises when it cannot be written.
  virtual std::string StreamedBytes() const = 0;
};

// Makes the control of a class named in a file from the bytes of its component stream: null
// when the class is not a registered control class; raises (any exception) when the bytes are
// not a valid stream for it. The control made is hidden and has no parent. IsControlClass answers
// whether a class line names a class the factory makes, before the data line is read.
using TMVFControlFactory = std::function<std::unique_ptr<IMVControl>(const std::string& ClassName,
                                                                     const std::string& Bytes)>;
using TMVFControlClassTest = std::function<bool(const std::string& ClassName)>;
void SetMVFControlFactory(TMVFControlFactory Factory, TMVFControlClassTest IsControlClass);
// The installed factory's answers, for other readers of component streams (false and null
// without a factory); MVFCreateControl raises as the factory does.
bool MVFIsControlClass(const std::string& ClassName);
std::unique_ptr<IMVControl> MVFCreateControl(const std::string& ClassName,
                                             const std::string& Bytes);
// A new control made from Control's class and stream, as a file would give it back: null when
// Control does not stream itself or its class is not the factory's. Never raises.
std::unique_ptr<IMVControl> MVFCopyControl(const IMVControl& Control);

}  // namespace mvx
