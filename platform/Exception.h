// The exception hierarchy of the platform layer: every error the engine, the formats and the
// PDF writer raise derives from Exception and carries an exact English message.
#pragma once

#include <string>

// Base of our own exceptions. Message() is the text the user or a test sees.
class Exception {
public:
  // Does not derive from std::exception, so a handler for that type misses these errors; code that
  // wants both kinds needs two handlers.
  explicit Exception(std::string Message) : FMessage(std::move(Message)) {}
  virtual ~Exception() = default;
  // The reference is valid only while the exception object lives, and SetMessage changes the text
  // behind it.
  const std::string& Message() const { return FMessage; }
  // Lets a handler that caught by non-const reference reword the error and pass it on with a plain
  // throw, which keeps its exact type.
  void SetMessage(std::string Message) { FMessage = std::move(Message); }

private:
  std::string FMessage;
};

// Inherits the base constructors, so each declared class is built from a message alone and differs
// only by type. Base must already be declared, and the use supplies the closing semicolon.
#define MVX_DECLARE_EXCEPTION(Name, Base)                                      \
  class Name : public Base {                                                   \
  public:                                                                      \
    using Base::Base;                                                          \
  }

// Root of the stream errors. Handlers for derived classes must stand before those for their bases,
// or they are never reached.
MVX_DECLARE_EXCEPTION(EStreamError, Exception);
MVX_DECLARE_EXCEPTION(EFileStreamError, EStreamError);
MVX_DECLARE_EXCEPTION(EFCreateError, EFileStreamError);
MVX_DECLARE_EXCEPTION(EFOpenError, EFileStreamError);
MVX_DECLARE_EXCEPTION(EReadError, EStreamError);
MVX_DECLARE_EXCEPTION(EWriteError, EStreamError);
// Being a read error, an unknown class is also caught by handlers for EReadError.
MVX_DECLARE_EXCEPTION(EClassNotFound, EReadError);
MVX_DECLARE_EXCEPTION(EListError, Exception);
MVX_DECLARE_EXCEPTION(EStringListError, Exception);
// Raised by EncodeDate and EncodeTime for fields out of range, and by Format for a pattern that
// does not fit its arguments.
MVX_DECLARE_EXCEPTION(EConvertError, Exception);
MVX_DECLARE_EXCEPTION(EInvalidOperation, Exception);
MVX_DECLARE_EXCEPTION(EInvalidPointer, Exception);
MVX_DECLARE_EXCEPTION(EInvalidCast, Exception);
MVX_DECLARE_EXCEPTION(EOutOfMemory, Exception);
MVX_DECLARE_EXCEPTION(EPropertyError, Exception);
MVX_DECLARE_EXCEPTION(EInOutError, Exception);
MVX_DECLARE_EXCEPTION(EOSError, Exception);
MVX_DECLARE_EXCEPTION(EIntOverflow, Exception);
MVX_DECLARE_EXCEPTION(EDivByZero, Exception);
MVX_DECLARE_EXCEPTION(ERangeError, Exception);
// Derives straight from Exception, so a general handler for Exception catches it too.
MVX_DECLARE_EXCEPTION(EAbort, Exception);
MVX_DECLARE_EXCEPTION(EInvalidGraphic, Exception);
MVX_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception);
MVX_DECLARE_EXCEPTION(EPrinter, Exception);
MVX_DECLARE_EXCEPTION(EIniFileException, Exception);

namespace mvx {
// The platform's fixed messages.
inline constexpr const char* SReadError = "Stream read error";
inline constexpr const char* SWriteError = "Stream write error";
inline constexpr const char* SMemoryStreamError = "Out of memory while expanding memory stream";
// Texts holding %d or %s are patterns: Exception stores its message as given, so they must be
// filled in before the throw.
inline constexpr const char* SListIndexError = "List index out of bounds (%d)";
inline constexpr const char* SListCountError = "List count out of bounds (%d)";
inline constexpr const char* SListCapacityError = "List capacity out of bounds (%d)";
inline constexpr const char* SDuplicateString = "String list does not allow duplicates";
inline constexpr const char* SSortedListError = "Operation not allowed on sorted string list";
inline constexpr const char* SAssignError = "Cannot assign a %s to a %s";
inline constexpr const char* SUnknownProperty = "Property %s does not exist";
inline constexpr const char* SInvalidPropertyValue = "Invalid property value";
inline constexpr const char* SFCreateError = "Cannot create file \"%s\". %s";
inline constexpr const char* SFOpenError = "Cannot open file \"%s\". %s";
// Filled with 12x, this reads: '12x' is not a valid integer value.
inline constexpr const char* SInvalidInteger = "'%s' is not a valid integer value";
}  // namespace mvx
