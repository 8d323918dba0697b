#include "platform/ComponentStream.h"

#include <cstring>
#include <limits>

#include "platform/ClassRegistry.h"
#include "platform/Collection.h"
#include "platform/Exception.h"
#include "platform/PropertyRegistry.h"

static_assert(std::numeric_limits<long double>::digits == 64,
              "vaExtended maps onto the 80-bit extended long double");

namespace {

[[noreturn]] void RaiseRead(const std::string& Message) {
  throw EReadError(Message);
}
[[noreturn]] void RaiseInvalidValue() {
  RaiseRead(mvx::SInvalidPropertyValue);
}

// Readers active on this thread: a component's binary property may hold a whole document that
// holds another component stream; the count bounds that recursion.
thread_local int ActiveReaders = 0;

void WriteLE(TStream& Stream, uint64_t Value, int Bytes) {
  uint8_t Buffer[8];
  for (int I = 0; I < Bytes; ++I)
    Buffer[I] = uint8_t(Value >> (8 * I));
  Stream.WriteBuffer(Buffer, Bytes);
}

uint64_t ReadLE(TStream& Stream, int Bytes) {
  uint8_t Buffer[8];
  Stream.ReadBuffer(Buffer, Bytes);
  uint64_t Value = 0;
  for (int I = 0; I < Bytes; ++I)
    Value |= uint64_t(Buffer[I]) << (8 * I);
  return Value;
}

bool IsIntegerKind(TValueType Value) {
  return Value == vaInt8 || Value == vaInt16 || Value == vaInt32 || Value == vaInt64;
}

// Decodes UTF-8 into UTF-16; an invalid sequence gives U+FFFD and decoding goes on after its
// first byte.
WideString Utf8ToUtf16(const std::string& Bytes) {
  WideString Result;
  size_t I = 0;
  while (I < Bytes.size()) {
    const uint8_t C = uint8_t(Bytes[I]);
    uint32_t Code = 0xFFFD;
    size_t Length = 1;
    const size_t Extra = C < 0x80             ? 0
                         : (C & 0xE0) == 0xC0 ? 1
                         : (C & 0xF0) == 0xE0 ? 2
                         : (C & 0xF8) == 0xF0 ? 3
                                              : 9;
    if (Extra == 0) {
      Code = C;
    } else if (Extra <= 3 && Extra < Bytes.size() - I) {
      uint32_t Value = C & (0x3Fu >> Extra);
      bool Valid = true;
      for (size_t K = 1; K <= Extra; ++K) {
        const uint8_t Next = uint8_t(Bytes[I + K]);
        Valid = Valid && (Next & 0xC0) == 0x80;
        Value = (Value << 6) | (Next & 0x3F);
      }
      if (Valid && Value <= 0x10FFFF && !(Value >= 0xD800 && Value <= 0xDFFF)) {
        Code = Value;
        Length = Extra + 1;
      }
    }
    if (Code >= 0x10000) {
      Code -= 0x10000;
      Result.push_back(char16_t(0xD800 + (Code >> 10)));
      Result.push_back(char16_t(0xDC00 + (Code & 0x3FF)));
    } else {
      Result.push_back(char16_t(Code));
    }
    I += Length;
  }
  return Result;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TWriter

void TWriter::WriteValue(TValueType Value) {
  FStream.WriteUInt8(uint8_t(Value));
}

void TWriter::WriteSignature() {
  FStream.WriteBuffer("TPF0", 4);
}

void TWriter::WriteStr(const std::string& Value) {
  if (Value.size() > 255)
    throw EWriteError(mvx::SWriteError);
  FStream.WriteUInt8(uint8_t(Value.size()));
  FStream.WriteBuffer(Value.data(), int64_t(Value.size()));
}

void TWriter::WriteRootComponent(TComponent& Component) {
  WriteSignature();
  WriteComponent(Component);
}

void TWriter::WriteComponent(TComponent& Component) {
  const bool WasWriting = (Component.ComponentState() & csWriting) != 0;
  Component.SetComponentState(csWriting);
  const std::string SavedPath = FPropPath;
  FPropPath.clear();
  try {
    WriteStr(Component.ClassName());
    WriteStr(Component.Name());
    WriteProperties(Component);
    WriteListEnd();
    Component.GetChildren([this](TComponent& Child) { WriteComponent(Child); });
    WriteListEnd();
  } catch (...) {
    FPropPath = SavedPath;
    if (!WasWriting)
      Component.ClearComponentState(csWriting);
    throw;
  }
  FPropPath = SavedPath;
  if (!WasWriting)
    Component.ClearComponentState(csWriting);
}

void TWriter::WriteProperties(const TPersistent& Instance) {
  for (const TPropInfo* Prop : Instance.Type().AllProperties())
    if (IsStoredProp(Instance, *Prop))
      WriteProperty(Instance, *Prop);
  const_cast<TPersistent&>(Instance).DefineProperties(*this);
}

void TWriter::WritePropName(const std::string& Name) {
  WriteStr(FPropPath + Name);
}

void TWriter::WriteProperty(const TPersistent& Instance, const TPropInfo& Prop) {
  if (Prop.Kind == pkClass) {
    TPersistent* Object = Prop.GetObject(Instance);
    if (!Object)
      return;
    if (auto* Collection = dynamic_cast<TCollection*>(Object)) {
      WritePropName(Prop.Name);
      WriteCollection(*Collection);
      return;
    }
    // An owned object's properties are written with dotted names ("Border.Width").
    const std::string SavedPath = FPropPath;
    FPropPath += Prop.Name + ".";
    try {
      WriteProperties(*Object);
    } catch (...) {
      FPropPath = SavedPath;
      throw;
    }
    FPropPath = SavedPath;
    return;
  }
  if (Prop.Kind == pkCollection) {
    auto* Collection = dynamic_cast<TCollection*>(Prop.GetObject(Instance));
    if (!Collection)
      return;
    WritePropName(Prop.Name);
    WriteCollection(*Collection);
    return;
  }
  if (IsDefaultPropValue(Instance, Prop))
    return;
  switch (Prop.Kind) {
  case pkInteger:
  case pkColor: {
    const int64_t Value = Prop.Normalize(Prop.GetOrd(Instance));
    WritePropName(Prop.Name);
    std::string Ident;
    if (Prop.IntToIdent && Prop.IntToIdent(Value, Ident))
      WriteIdent(Ident);
    else
      WriteInteger(Value);
    return;
  }
  case pkBoolean:
    WritePropName(Prop.Name);
    WriteBoolean(Prop.GetOrd(Instance) != 0);
    return;
  case pkEnumeration: {
    const int64_t Value = Prop.Normalize(Prop.GetOrd(Instance));
    WritePropName(Prop.Name);
    if (Value >= 0 && Value < int64_t(Prop.Names.size()))
      WriteIdent(Prop.Names[size_t(Value)]);
    else
      WriteInteger(Value);
    return;
  }
  case pkSet: {
    const uint64_t Bits = uint64_t(Prop.Normalize(Prop.GetOrd(Instance)));
    WritePropName(Prop.Name);
    WriteValue(vaSet);
    for (size_t I = 0; I < Prop.Names.size() && I < 32; ++I)
      if (Bits & (uint64_t(1) << I))
        WriteStr(Prop.Names[I]);
    WriteStr("");
    return;
  }
  case pkString:
    WritePropName(Prop.Name);
    WriteString(Prop.GetStr(Instance));
    return;
  case pkWideString:
    WritePropName(Prop.Name);
    WriteWideString(Prop.GetWideStr(Instance));
    return;
  case pkClass:
  case pkCollection:
    return;
  }
}

void TWriter::WriteCollection(const TCollection& Collection) {
  WriteValue(vaCollection);
  const std::string SavedPath = FPropPath;
  FPropPath.clear();
  try {
    for (int32_t I = 0; I < Collection.Count(); ++I) {
      WriteListBegin();
      WriteProperties(*Collection.Items(I));
      WriteListEnd();
    }
  } catch (...) {
    FPropPath = SavedPath;
    throw;
  }
  FPropPath = SavedPath;
  WriteListEnd();
}

void TWriter::WriteInteger(int64_t Value) {
  if (Value >= -128 && Value <= 127) {
    WriteValue(vaInt8);
    WriteLE(FStream, uint64_t(Value), 1);
  } else if (Value >= -32768 && Value <= 32767) {
    WriteValue(vaInt16);
    WriteLE(FStream, uint64_t(Value), 2);
  } else if (Value >= INT32_MIN && Value <= INT32_MAX) {
    WriteValue(vaInt32);
    WriteLE(FStream, uint64_t(Value), 4);
  } else {
    WriteInt64(Value);
  }
}

void TWriter::WriteInt64(int64_t Value) {
  WriteValue(vaInt64);
  WriteLE(FStream, uint64_t(Value), 8);
}

void TWriter::WriteBoolean(bool Value) {
  WriteValue(Value ? vaTrue : vaFalse);
}

void TWriter::WriteString(const AnsiString& Value) {
  if (Value.size() <= 255) {
    WriteValue(vaString);
    WriteStr(Value);
    return;
  }
  if (Value.size() > size_t(INT32_MAX))
    throw EWriteError(mvx::SWriteError);
  WriteValue(vaLString);
  WriteLE(FStream, Value.size(), 4);
  FStream.WriteBuffer(Value.data(), int64_t(Value.size()));
}

void TWriter::WriteWideString(const WideString& Value) {
  if (Value.size() > size_t(INT32_MAX / 2))
    throw EWriteError(mvx::SWriteError);
  WriteValue(vaWString);
  WriteLE(FStream, Value.size(), 4);
  for (char16_t Unit : Value)
    WriteLE(FStream, Unit, 2);
}

void TWriter::WriteUTF8String(const std::string& Value) {
  if (Value.size() > size_t(INT32_MAX))
    throw EWriteError(mvx::SWriteError);
  WriteValue(vaUTF8String);
  WriteLE(FStream, Value.size(), 4);
  FStream.WriteBuffer(Value.data(), int64_t(Value.size()));
}

void TWriter::WriteIdent(const std::string& Ident) {
  if (mvx::SameIdent(Ident, "False"))
    WriteValue(vaFalse);
  else if (mvx::SameIdent(Ident, "True"))
    WriteValue(vaTrue);
  else if (mvx::SameIdent(Ident, "Null"))
    WriteValue(vaNull);
  else if (mvx::SameIdent(Ident, "nil"))
    WriteValue(vaNil);
  else {
    WriteValue(vaIdent);
    WriteStr(Ident);
  }
}

void TWriter::WriteFloat(long double Value) {
  WriteValue(vaExtended);
  uint8_t Bytes[sizeof(long double)] = {};
  std::memcpy(Bytes, &Value, sizeof Value);
  FStream.WriteBuffer(Bytes, 10);
}

void TWriter::WriteSingle(float Value) {
  WriteValue(vaSingle);
  uint32_t Bits;
  std::memcpy(&Bits, &Value, 4);
  WriteLE(FStream, Bits, 4);
}

void TWriter::WriteCurrency(int64_t ValueTimes10000) {
  WriteValue(vaCurrency);
  WriteLE(FStream, uint64_t(ValueTimes10000), 8);
}

void TWriter::WriteDate(double Value) {
  WriteValue(vaDate);
  uint64_t Bits;
  std::memcpy(&Bits, &Value, 8);
  WriteLE(FStream, Bits, 8);
}

void TWriter::WriteBinary(const std::string& Bytes) {
  if (Bytes.size() > size_t(INT32_MAX))
    throw EWriteError(mvx::SWriteError);
  WriteValue(vaBinary);
  WriteLE(FStream, Bytes.size(), 4);
  FStream.WriteBuffer(Bytes.data(), int64_t(Bytes.size()));
}

void TWriter::DefineProperty(const std::string& Name, const TReaderProc&,
                             const TWriterProc& WriteData, bool HasData) {
  if (!HasData || !WriteData)
    return;
  WritePropName(Name);
  WriteData(*this);
}

void TWriter::DefineBinaryProperty(const std::string& Name, const TStreamProc&,
                                   const TStreamProc& WriteData, bool HasData) {
  if (!HasData || !WriteData)
    return;
  TMemoryStream Data;
  WriteData(Data);
  WritePropName(Name);
  WriteBinary(Data.Bytes());
}

// ---------------------------------------------------------------------------------------------
// TReader

TReader::TReader(TStream& Stream) : FStream(Stream) {
  if (ActiveReaders >= mvx::MaxStreamDepth)
    RaiseRead(mvx::SNestingTooDeep);
  ++ActiveReaders;
}

TReader::~TReader() {
  --ActiveReaders;
}

void TReader::Enter() {
  if (++FDepth > mvx::MaxStreamDepth) {
    --FDepth;
    RaiseRead(mvx::SNestingTooDeep);
  }
}

int64_t TReader::CheckLength(int64_t Count) {
  if (Count < 0 || Count > FStream.Remaining())
    RaiseRead(mvx::SReadError);
  return Count;
}

int32_t TReader::ReadLength() {
  return int32_t(CheckLength(int32_t(ReadLE(FStream, 4))));
}

void TReader::ReadSignature() {
  char Signature[4];
  if (FStream.Read(Signature, 4) != 4 || std::memcmp(Signature, "TPF0", 4) != 0)
    RaiseRead(mvx::SInvalidImage);
}

uint8_t TReader::PeekByte() {
  uint8_t Value;
  if (FStream.Read(&Value, 1) != 1)
    RaiseRead(mvx::SReadError);
  FStream.Seek(-1, soCurrent);
  return Value;
}

TValueType TReader::NextValue() {
  const uint8_t Value = PeekByte();
  if (Value > vaLastKnown)
    RaiseRead(mvx::SInvalidImage);
  return TValueType(Value);
}

TValueType TReader::ReadValue() {
  const uint8_t Value = FStream.ReadUInt8();
  if (Value > vaLastKnown)
    RaiseRead(mvx::SInvalidImage);
  return TValueType(Value);
}

void TReader::CheckValue(TValueType Expected) {
  if (ReadValue() != Expected)
    RaiseInvalidValue();
}

std::string TReader::ReadStr() {
  const uint8_t Length = FStream.ReadUInt8();
  std::string Result(Length, '\0');
  FStream.ReadBuffer(Result.data(), Length);
  return Result;
}

int64_t TReader::ReadInt64() {
  switch (ReadValue()) {
  case vaInt8:
    return int8_t(ReadLE(FStream, 1));
  case vaInt16:
    return int16_t(ReadLE(FStream, 2));
  case vaInt32:
    return int32_t(ReadLE(FStream, 4));
  case vaInt64:
    return int64_t(ReadLE(FStream, 8));
  default:
    RaiseInvalidValue();
  }
}

int32_t TReader::ReadInteger() {
  const int64_t Value = ReadInt64();
  if (Value < INT32_MIN || Value > INT32_MAX)
    RaiseInvalidValue();
  return int32_t(Value);
}

bool TReader::ReadBoolean() {
  const TValueType Value = ReadValue();
  if (Value != vaTrue && Value != vaFalse)
    RaiseInvalidValue();
  return Value == vaTrue;
}

AnsiString TReader::ReadString() {
  const TValueType Value = ReadValue();
  switch (Value) {
  case vaString: {
    return ReadStr();
  }
  case vaLString:
  case vaUTF8String: {
    const int32_t Length = ReadLength();
    std::string Result(size_t(Length), '\0');
    FStream.ReadBuffer(Result.data(), Length);
    if (Value == vaLString)
      return Result;
    AnsiString Narrow;
    for (char16_t Unit : Utf8ToUtf16(Result))
      Narrow.push_back(Unit < 256 ? char(Unit) : '?');
    return Narrow;
  }
  case vaWString: {
    const int32_t Count = int32_t(ReadLE(FStream, 4));
    if (Count < 0)
      RaiseRead(mvx::SReadError);
    CheckLength(int64_t(Count) * 2);
    AnsiString Narrow;
    Narrow.reserve(size_t(Count));
    for (int32_t I = 0; I < Count; ++I) {
      const uint16_t Unit = uint16_t(ReadLE(FStream, 2));
      Narrow.push_back(Unit < 256 ? char(Unit) : '?');
    }
    return Narrow;
  }
  default:
    RaiseInvalidValue();
  }
}

WideString TReader::ReadWideString() {
  const TValueType Value = NextValue();
  if (Value == vaWString) {
    ReadValue();
    const int32_t Count = int32_t(ReadLE(FStream, 4));
    if (Count < 0)
      RaiseRead(mvx::SReadError);
    CheckLength(int64_t(Count) * 2);
    WideString Result;
    Result.reserve(size_t(Count));
    for (int32_t I = 0; I < Count; ++I)
      Result.push_back(char16_t(ReadLE(FStream, 2)));
    return Result;
  }
  if (Value == vaUTF8String) {
    ReadValue();
    const int32_t Length = ReadLength();
    std::string Bytes(size_t(Length), '\0');
    FStream.ReadBuffer(Bytes.data(), Length);
    return Utf8ToUtf16(Bytes);
  }
  const AnsiString Bytes = ReadString();
  WideString Result;
  for (char C : Bytes)
    Result.push_back(char16_t(uint8_t(C)));
  return Result;
}

std::string TReader::ReadIdent() {
  switch (ReadValue()) {
  case vaIdent:
    return ReadStr();
  case vaFalse:
    return "False";
  case vaTrue:
    return "True";
  case vaNil:
    return "nil";
  case vaNull:
    return "Null";
  default:
    RaiseInvalidValue();
  }
}

long double TReader::ReadFloat() {
  switch (ReadValue()) {
  case vaExtended: {
    uint8_t Bytes[sizeof(long double)] = {};
    FStream.ReadBuffer(Bytes, 10);
    long double Value;
    std::memcpy(&Value, Bytes, sizeof Value);
    return Value;
  }
  case vaSingle: {
    const uint32_t Bits = uint32_t(ReadLE(FStream, 4));
    float Value;
    std::memcpy(&Value, &Bits, 4);
    return Value;
  }
  case vaDate: {
    const uint64_t Bits = ReadLE(FStream, 8);
    double Value;
    std::memcpy(&Value, &Bits, 8);
    return Value;
  }
  case vaCurrency:
    return (long double)int64_t(ReadLE(FStream, 8)) / 10000;
  case vaInt8:
  case vaInt16:
  case vaInt32:
  case vaInt64:
    FStream.Seek(-1, soCurrent);
    return (long double)ReadInt64();
  default:
    RaiseInvalidValue();
  }
}

std::string TReader::ReadBinary() {
  CheckValue(vaBinary);
  const int32_t Length = ReadLength();
  std::string Bytes(size_t(Length), '\0');
  FStream.ReadBuffer(Bytes.data(), Length);
  return Bytes;
}

void TReader::SkipValue() {
  const TValueType Value = NextValue();
  switch (Value) {
  case vaNull:
  case vaFalse:
  case vaTrue:
  case vaNil:
    ReadValue();
    return;
  case vaList:
    ReadValue();
    Enter();
    while (!EndOfList())
      SkipValue();
    ReadListEnd();
    Leave();
    return;
  case vaInt8:
  case vaInt16:
  case vaInt32:
  case vaInt64:
    ReadInt64();
    return;
  case vaExtended:
  case vaSingle:
  case vaDate:
  case vaCurrency:
    ReadFloat();
    return;
  case vaString:
  case vaLString:
  case vaWString:
  case vaUTF8String:
    ReadString();
    return;
  case vaIdent:
    ReadIdent();
    return;
  case vaBinary:
    ReadBinary();
    return;
  case vaSet:
    ReadValue();
    while (!ReadStr().empty()) {
    }
    return;
  case vaCollection:
    ReadValue();
    Enter();
    while (!EndOfList()) {
      if (IsIntegerKind(NextValue()))
        ReadInt64();
      ReadListBegin();
      while (!EndOfList()) {
        ReadStr();
        SkipValue();
      }
      ReadListEnd();
    }
    ReadListEnd();
    Leave();
    return;
  }
  RaiseRead(mvx::SInvalidImage);
}

void TReader::ReadPrefix(uint8_t& Flags, int32_t& ChildPos) {
  Flags = 0;
  ChildPos = -1;
  uint8_t Byte;
  if (FStream.Read(&Byte, 1) != 1)
    RaiseRead(mvx::SReadError);
  if ((Byte & 0xF0) != 0xF0) {
    FStream.Seek(-1, soCurrent);
    return;
  }
  Flags = Byte & 0x0F;
  if (Flags & ffChildPos)
    ChildPos = ReadInteger();
}

void TReader::ReadRootComponent(TComponent& Instance) {
  ReadSignature();
  ReadComponent(Instance);
}

void TReader::ReadComponent(TComponent& Instance) {
  Enter();
  uint8_t Flags;
  int32_t ChildPos;
  ReadPrefix(Flags, ChildPos);
  ReadStr();  // the class name: the caller chose the object
  const std::string Name = ReadStr();
  Instance.SetName(Name);
  ReadComponentBody(Instance);
  Leave();
}

std::unique_ptr<TComponent> TReader::ReadNewComponent(const std::string& BaseClass) {
  Enter();
  uint8_t Flags;
  int32_t ChildPos;
  ReadPrefix(Flags, ChildPos);
  const std::string ClassName = ReadStr();
  const std::string Name = ReadStr();
  const TTypeInfo* Class = mvx::GetClass(ClassName);
  if (!Class)
    throw EClassNotFound("Class " + ClassName + " not found");
  if (!Class->InheritsFrom(BaseClass) || !Class->InheritsFrom("TComponent"))
    RaiseRead("Invalid class typecast");
  std::unique_ptr<TPersistent> Object = Class->Create();
  std::unique_ptr<TComponent> Component(dynamic_cast<TComponent*>(Object.get()));
  if (!Component)
    RaiseRead("Invalid class typecast");
  Object.release();
  Component->SetName(Name);
  ReadComponentBody(*Component);
  Leave();
  return Component;
}

void TReader::ReadComponentBody(TComponent& Instance) {
  Instance.SetComponentState(csLoading | csReading);
  try {
    while (!EndOfList())
      ReadProperty(Instance);
    ReadListEnd();
    while (!EndOfList())
      Instance.ReadChild(ReadNewComponent("TComponent"));
    ReadListEnd();
  } catch (...) {
    Instance.ClearComponentState(csLoading | csReading);
    throw;
  }
  Instance.ClearComponentState(csReading);
  Instance.Loaded();
  Instance.ClearComponentState(csLoading);
}

void TReader::ReadProperties(TPersistent& Instance) {
  while (!EndOfList())
    ReadProperty(Instance);
}

std::string TReader::ReadRawValue() {
  const int64_t Start = FStream.Position();
  SkipValue();
  const int64_t End = FStream.Position();
  std::string Bytes(size_t(End - Start), '\0');
  FStream.SetPosition(Start);
  FStream.ReadBuffer(Bytes.data(), End - Start);
  return Bytes;
}

void TReader::ReadProperty(TPersistent& Instance) {
  const std::string FullName = ReadStr();
  if (FullName.empty())
    RaiseRead(mvx::SInvalidPropertyPath);
  // A property the instance's class does not know: kept by an instance that keeps them, else
  // the stream is not one for this class.
  auto* Keeper = dynamic_cast<IKeepsUnknownProperties*>(&Instance);
  const auto KeepOrRaise = [&](const std::string& Message) {
    if (!Keeper)
      RaiseRead(Message);
    Keeper->KeepUnknownProperty(FullName, ReadRawValue());
  };
  // "Border.Width": each part before the last names an owned object of the one before.
  TPersistent* Object = &Instance;
  size_t Start = 0;
  int Parts = 0;
  for (size_t Dot; (Dot = FullName.find('.', Start)) != std::string::npos; Start = Dot + 1) {
    if (++Parts > mvx::MaxStreamDepth)
      RaiseRead(mvx::SNestingTooDeep);
    const std::string Part = FullName.substr(Start, Dot - Start);
    const TPropInfo* Prop = Object->Type().FindProperty(Part);
    Object = Prop && Prop->Kind == pkClass ? Prop->GetObject(*Object) : nullptr;
    if (!Object)
      return KeepOrRaise(mvx::SInvalidPropertyPath);
  }
  const std::string Name = FullName.substr(Start);
  if (const TPropInfo* Prop = Object->Type().FindProperty(Name)) {
    ReadPropValue(*Object, *Prop);
    return;
  }
  const std::string SavedName = FPropName;
  const bool SavedFound = FPropFound;
  FPropName = Name;
  FPropFound = false;
  try {
    Object->DefineProperties(*this);
  } catch (...) {
    FPropName = SavedName;
    FPropFound = SavedFound;
    throw;
  }
  const bool Found = FPropFound;
  FPropName = SavedName;
  FPropFound = SavedFound;
  if (!Found)
    KeepOrRaise("Property " + FullName + " does not exist");
}

void TReader::ReadPropValue(TPersistent& Instance, const TPropInfo& Prop) {
  switch (Prop.Kind) {
  case pkInteger:
  case pkColor: {
    if (NextValue() == vaIdent) {
      int64_t Value = 0;
      if (!Prop.IdentToInt || !Prop.IdentToInt(ReadIdent(), Value))
        RaiseInvalidValue();
      Prop.SetOrd(Instance, Prop.Normalize(Value));
      return;
    }
    Prop.SetOrd(Instance, Prop.Normalize(ReadInt64()));
    return;
  }
  case pkBoolean:
  case pkEnumeration: {
    if (IsIntegerKind(NextValue())) {
      const int64_t Value = ReadInt64();
      if (Value < 0 || Value >= int64_t(Prop.Names.size()))
        RaiseInvalidValue();
      Prop.SetOrd(Instance, Value);
      return;
    }
    const std::string Ident = ReadIdent();
    for (size_t I = 0; I < Prop.Names.size(); ++I) {
      if (mvx::SameIdent(Prop.Names[I], Ident)) {
        Prop.SetOrd(Instance, int64_t(I));
        return;
      }
    }
    RaiseInvalidValue();
  }
  case pkSet:
    ReadSetValue(Instance, Prop);
    return;
  case pkString:
    Prop.SetStr(Instance, ReadString());
    return;
  case pkWideString:
    Prop.SetWideStr(Instance, ReadWideString());
    return;
  case pkClass:
  case pkCollection: {
    const TValueType Value = ReadValue();
    if (Value == vaNil)
      return;
    auto* Collection = dynamic_cast<TCollection*>(Prop.GetObject(Instance));
    if (Value != vaCollection || !Collection)
      RaiseInvalidValue();
    ReadCollection(*Collection);
    return;
  }
  }
  RaiseInvalidValue();
}

void TReader::ReadSetValue(TPersistent& Instance, const TPropInfo& Prop) {
  CheckValue(vaSet);
  uint64_t Bits = 0;
  for (std::string Element = ReadStr(); !Element.empty(); Element = ReadStr()) {
    size_t I = 0;
    while (I < Prop.Names.size() && !mvx::SameIdent(Prop.Names[I], Element))
      ++I;
    if (I == Prop.Names.size() || I >= 32)
      RaiseInvalidValue();
    Bits |= uint64_t(1) << I;
  }
  Prop.SetOrd(Instance, int64_t(Bits));
}

void TReader::ReadCollection(TCollection& Collection) {
  Enter();
  Collection.BeginUpdate();
  try {
    Collection.Clear();
    while (!EndOfList()) {
      // An item may carry its index before its properties; it is not needed to place it.
      if (IsIntegerKind(NextValue()))
        ReadInt64();
      ReadListBegin();
      TCollectionItem* Item = Collection.Add();
      ReadProperties(*Item);
      ReadListEnd();
    }
    ReadListEnd();
  } catch (...) {
    Collection.EndUpdate();
    Leave();
    throw;
  }
  Collection.EndUpdate();
  Leave();
}

void TReader::DefineProperty(const std::string& Name, const TReaderProc& ReadData,
                             const TWriterProc&, bool) {
  if (FPropFound || !mvx::SameIdent(Name, FPropName))
    return;
  FPropFound = true;
  Enter();
  if (ReadData)
    ReadData(*this);
  else
    SkipValue();
  Leave();
}

void TReader::DefineBinaryProperty(const std::string& Name, const TStreamProc& ReadData,
                                   const TStreamProc&, bool) {
  if (FPropFound || !mvx::SameIdent(Name, FPropName))
    return;
  FPropFound = true;
  const std::string Bytes = ReadBinary();
  if (!ReadData)
    return;
  // The property's reader sees exactly its own bytes, so it cannot run into what follows.
  TMemoryStream Data;
  Data.WriteString(Bytes);
  Data.SetPosition(0);
  ReadData(Data);
}

// ---------------------------------------------------------------------------------------------
// Entry points

namespace {

// Runs a read; every failure leaves as EReadError (setters may raise other errors).
template <class F> auto GuardRead(F Read) {
  try {
    return Read();
  } catch (const EReadError&) {
    throw;
  } catch (const Exception& E) {
    throw EReadError(E.Message());
  } catch (const std::bad_alloc&) {
    throw EReadError(mvx::SReadError);
  }
}

}  // namespace

namespace mvx {

void WriteComponent(TStream& Stream, TComponent& Component) {
  TWriter Writer(Stream);
  Writer.WriteRootComponent(Component);
}

void ReadComponent(TStream& Stream, TComponent& Instance) {
  GuardRead([&] {
    TReader Reader(Stream);
    Reader.ReadRootComponent(Instance);
  });
}

std::unique_ptr<TComponent> ReadNewComponent(TStream& Stream, const std::string& BaseClass) {
  return GuardRead([&] {
    TReader Reader(Stream);
    Reader.ReadSignature();
    return Reader.ReadNewComponent(BaseClass);
  });
}

void WriteCollection(TStream& Stream, const TCollection& Collection) {
  TWriter Writer(Stream);
  Writer.WriteCollection(Collection);
}

void ReadCollection(TStream& Stream, TCollection& Collection) {
  GuardRead([&] {
    TReader Reader(Stream);
    if (Reader.ReadValue() != vaCollection)
      throw EReadError(SInvalidPropertyValue);
    Reader.ReadCollection(Collection);
  });
}

}  // namespace mvx
