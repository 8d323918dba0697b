// The binary component stream ("TPF0"): TWriter and TReader, the value kinds, and the
// WriteComponent / ReadComponent entry points. Style tables, table items and embedded
// controls are stored in this form, so it is kept byte for byte as the platform writes it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Component.h"
#include "platform/Persistent.h"
#include "platform/Stream.h"
#include "platform/Types.h"

class TCollection;
class TReader;
class TWriter;
struct TPropInfo;

// Value kinds, as the stream numbers them.
enum TValueType : uint8_t {
  vaNull = 0,  // end of a list
  vaList = 1,
  vaInt8 = 2,
  vaInt16 = 3,
  vaInt32 = 4,
  vaExtended = 5,  // 10-byte extended float
  vaString = 6,    // length byte, bytes
  vaIdent = 7,     // an enumeration literal or named constant, as a short string
  vaFalse = 8,
  vaTrue = 9,
  vaBinary = 10,   // 32-bit length, bytes
  vaSet = 11,      // element names as short strings, ended by an empty one
  vaLString = 12,  // 32-bit length, bytes
  vaNil = 13,
  vaCollection = 14,  // items (each a list of properties), ended by vaNull
  vaSingle = 15,
  vaCurrency = 16,  // 64-bit integer, value times 10000
  vaDate = 17,      // 8-byte double, days since 1899-12-30
  vaWString = 18,   // 32-bit count of UTF-16 units, units little-endian
  vaInt64 = 19,
  vaUTF8String = 20,  // 32-bit length, UTF-8 bytes
};
inline constexpr TValueType vaLastKnown = vaUTF8String;

// Flags of a component's optional prefix byte (0xF0 | flags).
enum TFilerFlag : uint8_t { ffInherited = 1, ffChildPos = 2, ffInline = 4 };

namespace mvx {
inline constexpr const char* SInvalidImage = "Invalid stream format";
inline constexpr const char* SInvalidPropertyPath = "Invalid property path";
inline constexpr const char* SNestingTooDeep = "Stream nesting too deep";
// Lists, collections, sub-objects and components nest at most this deep in one stream, and
// at most this many readers may be active at once on one thread (a component whose binary
// property holds another component stream).
inline constexpr int MaxStreamDepth = 64;
}  // namespace mvx

// A component that keeps the properties its class does not know (a control written by a program
// that publishes more than this one), so that it can write them back unchanged. The reader hands
// each such property over, with the path it was written under and the bytes of its value, instead
// of failing on it; the component writes them back from its DefineProperties.
class IKeepsUnknownProperties {
public:
  virtual ~IKeepsUnknownProperties() = default;
  virtual void KeepUnknownProperty(const std::string& Path, std::string ValueBytes) = 0;
};

// What TWriter and TReader share: the property path of the object being streamed, and the
// interface through which objects define their own streamed data.
class TFiler {
public:
  using TReaderProc = std::function<void(TReader&)>;
  using TWriterProc = std::function<void(TWriter&)>;
  using TStreamProc = std::function<void(TStream&)>;

  virtual ~TFiler() = default;

  // A value of the object's own: WriteData writes it with the writer's Write* calls (lists,
  // integers, booleans, strings, nested components), ReadData reads it back. Written only
  // when HasData.
  virtual void DefineProperty(const std::string& Name, const TReaderProc& ReadData,
                              const TWriterProc& WriteData, bool HasData) = 0;
  // A block of bytes: written as vaBinary, a 32-bit length and the bytes; ReadData gets a
  // stream holding exactly those bytes.
  virtual void DefineBinaryProperty(const std::string& Name, const TStreamProc& ReadData,
                                    const TStreamProc& WriteData, bool HasData) = 0;
};

// Writes values, objects and components to a stream.
class TWriter : public TFiler {
public:
  explicit TWriter(TStream& Stream) : FStream(Stream) {}

  void WriteSignature();
  // A component: class name and name as short strings, properties, end, children, end.
  void WriteComponent(TComponent& Component);
  // The signature, then the component.
  void WriteRootComponent(TComponent& Component);
  // Published properties that differ from their defaults (or that the stored-test asks for),
  // in declared order, inherited first; then the object's DefineProperties.
  void WriteProperties(const TPersistent& Instance);
  // vaCollection, each item as a list of its properties, end.
  void WriteCollection(const TCollection& Collection);

  // The smallest of vaInt8, vaInt16, vaInt32 (vaInt64 beyond 32 bits) that holds Value.
  void WriteInteger(int64_t Value);
  void WriteInt64(int64_t Value);  // always vaInt64
  void WriteBoolean(bool Value);
  // vaString up to 255 bytes, else vaLString.
  void WriteString(const AnsiString& Value);
  void WriteWideString(const WideString& Value);
  void WriteUTF8String(const std::string& Value);
  // vaFalse / vaTrue / vaNil / vaNull for those words (ignoring case), else vaIdent.
  void WriteIdent(const std::string& Ident);
  void WriteFloat(long double Value);
  void WriteSingle(float Value);
  void WriteCurrency(int64_t ValueTimes10000);
  void WriteDate(double Value);
  void WriteListBegin() { WriteValue(vaList); }
  void WriteListEnd() { WriteValue(vaNull); }
  void WriteValue(TValueType Value);
  // A short string: a length byte and the bytes. Raises EWriteError for more than 255 bytes.
  void WriteStr(const std::string& Value);
  void WriteBinary(const std::string& Bytes);

  void DefineProperty(const std::string& Name, const TReaderProc& ReadData,
                      const TWriterProc& WriteData, bool HasData) override;
  void DefineBinaryProperty(const std::string& Name, const TStreamProc& ReadData,
                            const TStreamProc& WriteData, bool HasData) override;

  TStream& Stream() { return FStream; }

private:
  void WriteProperty(const TPersistent& Instance, const TPropInfo& Prop);
  void WritePropName(const std::string& Name);

  TStream& FStream;
  std::string FPropPath;  // "Border." while a sub-object's properties are written
};

// Reads values, objects and components from a stream. Every malformed input (a truncated
// value, a length beyond the data, an unknown value kind, a value of the wrong kind for its
// property, an unknown property, a class that is not registered or not of the expected base,
// nesting deeper than MaxStreamDepth) raises EReadError; the reader never reads past the data.
class TReader : public TFiler {
public:
  explicit TReader(TStream& Stream);
  ~TReader() override;
  TReader(const TReader&) = delete;
  TReader& operator=(const TReader&) = delete;

  // Raises EReadError "Invalid stream format" unless the next four bytes are "TPF0".
  void ReadSignature();
  // Reads a component into Instance: the stream's class name is not checked (the caller chose
  // the object), its name is taken, the properties are set through their setters, children are
  // created (registered subclasses of TComponent) and handed to Instance.ReadChild, then
  // Instance.Loaded() is called. Loaded runs as soon as the component and its children are
  // complete (children before their parent, a component read inside a defined property before
  // the rest of the enclosing stream), so no component is touched after its reader returns.
  void ReadComponent(TComponent& Instance);
  // Creates the component the stream names, which must be a registered class deriving from
  // BaseClass, and reads it.
  std::unique_ptr<TComponent> ReadNewComponent(const std::string& BaseClass);
  // The signature, then ReadComponent / ReadNewComponent.
  void ReadRootComponent(TComponent& Instance);
  // Properties until the end of the list (the end marker is left for the caller).
  void ReadProperties(TPersistent& Instance);
  // After vaCollection has been read: the items, replacing the collection's, and the end.
  void ReadCollection(TCollection& Collection);

  TValueType NextValue();
  TValueType ReadValue();
  // True at the end marker of a list (properties, children, items, list values).
  bool EndOfList() { return PeekByte() == vaNull; }
  void ReadListBegin() { CheckValue(vaList); }
  void ReadListEnd() { CheckValue(vaNull); }
  // Integers of any width; ReadInteger raises for a value beyond 32 bits.
  int32_t ReadInteger();
  int64_t ReadInt64();
  bool ReadBoolean();
  // vaString, vaLString; vaWString and vaUTF8String are narrowed (units above 255 become '?').
  AnsiString ReadString();
  // vaWString, vaUTF8String; vaString and vaLString are widened byte by byte.
  WideString ReadWideString();
  // vaIdent, and the words of vaFalse, vaTrue, vaNil, vaNull.
  std::string ReadIdent();
  long double ReadFloat();
  std::string ReadStr();
  // vaBinary: the bytes.
  std::string ReadBinary();
  // Skips one value of any kind.
  void SkipValue();
  // Skips one value of any kind and answers its bytes (the value kind included).
  std::string ReadRawValue();

  void DefineProperty(const std::string& Name, const TReaderProc& ReadData,
                      const TWriterProc& WriteData, bool HasData) override;
  void DefineBinaryProperty(const std::string& Name, const TStreamProc& ReadData,
                            const TStreamProc& WriteData, bool HasData) override;

  TStream& Stream() { return FStream; }

private:
  void CheckValue(TValueType Expected);
  uint8_t PeekByte();
  void ReadPrefix(uint8_t& Flags, int32_t& ChildPos);
  void ReadComponentBody(TComponent& Instance);
  void ReadProperty(TPersistent& Instance);
  void ReadPropValue(TPersistent& Instance, const TPropInfo& Prop);
  void ReadSetValue(TPersistent& Instance, const TPropInfo& Prop);
  // Raises unless Count bytes remain; answers Count.
  int64_t CheckLength(int64_t Count);
  int32_t ReadLength();
  void Enter();
  void Leave() { --FDepth; }

  TStream& FStream;
  int FDepth = 0;
  std::string FPropName;  // the defined property looked for by DefineProperties
  bool FPropFound = false;
};

namespace mvx {
// Writes "TPF0" and Component.
void WriteComponent(TStream& Stream, TComponent& Component);
// Reads a component stream into Instance. Any failure raises EReadError (errors raised by
// setters are passed on as EReadError with their message).
void ReadComponent(TStream& Stream, TComponent& Instance);
// Creates and reads the component a stream names; it must be registered and derive from
// BaseClass.
std::unique_ptr<TComponent> ReadNewComponent(TStream& Stream, const std::string& BaseClass);
// A collection as style tables store it: vaCollection and the items (no signature).
void WriteCollection(TStream& Stream, const TCollection& Collection);
// Reads such a collection: the first byte must be vaCollection. Raises EReadError.
void ReadCollection(TStream& Stream, TCollection& Collection);
}  // namespace mvx
