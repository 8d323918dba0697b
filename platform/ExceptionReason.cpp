/*
 * Rethrows the stored exception to sort it by type; Exception needs its own handler because it is
 * no std::exception.
 */
#include "platform/ExceptionReason.h"

#include "platform/Exception.h"

namespace mvx {

std::string ExceptionReason(const std::exception_ptr& Error) {
  try {
    std::rethrow_exception(Error);
  } catch (const Exception& E) {
    return E.Message();
  } catch (const std::exception& E) {
    return E.what();
  } catch (...) {
  }
  return "unknown error";
}

}  // namespace mvx
