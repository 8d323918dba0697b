// The words of a caught exception, whatever its kind.
#pragma once

#include <exception>
#include <string>

namespace mvx {

// The message of an Exception, the what() of another std::exception, else "unknown error".
std::string ExceptionReason(const std::exception_ptr& Error);

}  // namespace mvx
