/*
 * Writes and reads the records of an enhanced metafile, each of which starts with a 32-bit type
 * and a 32-bit size. The builder appends little-endian fields to a string and fills in the size
 * last. The reader validates the header first, because the byte count stored there limits the walk
 * that then cuts the data into records. Those records are views into the caller's bytes, and their
 * accessors check each field against the record's size as it is read. Malformed input ends in one
 * exception, raised through a single function.
 */
#include "platform/metafile/EmfRecords.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/Exception.h"

namespace mvx::emf {

void Invalid() { throw EInvalidGraphic(SInvalidMetafile); }

// Points are row vectors, so B's linear part also acts on A's offset before B's own offset is
// added. With A moving x by 10 and B scaling by 2, eDx is 10 * 2 + 0 = 20; in the opposite order
// it would stay 10.
TXForm Multiply(const TXForm& A, const TXForm& B) {
  TXForm R;
  R.eM11 = A.eM11 * B.eM11 + A.eM12 * B.eM21;
  R.eM12 = A.eM11 * B.eM12 + A.eM12 * B.eM22;
  R.eM21 = A.eM21 * B.eM11 + A.eM22 * B.eM21;
  R.eM22 = A.eM21 * B.eM12 + A.eM22 * B.eM22;
  R.eDx = A.eDx * B.eM11 + A.eDy * B.eM21 + B.eDx;
  R.eDy = A.eDx * B.eM12 + A.eDy * B.eM22 + B.eDy;
  return R;
}

// ---- builder ---------------------------------------------------------------------------------

TEmfRecordBuilder::TEmfRecordBuilder(uint32_t Type) {
  FBytes.reserve(128);  // most records fit; saves the growth steps of the appends below
  UInt32(Type);
  UInt32(0);  // the size, patched by Finish
}

TEmfRecordBuilder& TEmfRecordBuilder::UInt8(uint8_t Value) {
  FBytes.push_back(char(Value));
  return *this;
}
TEmfRecordBuilder& TEmfRecordBuilder::Float(float Value) {
  uint32_t Bits;
  // Copies the bit pattern, so the float is stored in its 32-bit representation and not converted
  // to an integer.
  std::memcpy(&Bits, &Value, 4);
  return UInt32(Bits);
}
TEmfRecordBuilder& TEmfRecordBuilder::RectL(const TRect& Value) {
  return Int32(Value.Left).Int32(Value.Top).Int32(Value.Right).Int32(Value.Bottom);
}
TEmfRecordBuilder& TEmfRecordBuilder::PointL(const TPoint& Value) { return Int32(Value.X).Int32(Value.Y); }
TEmfRecordBuilder& TEmfRecordBuilder::Bytes(const void* Data, size_t Count) {
  FBytes.append(static_cast<const char*>(Data), Count);
  return *this;
}
TEmfRecordBuilder& TEmfRecordBuilder::Pad4() {
  while (FBytes.size() % 4 != 0)
    FBytes.push_back('\0');
  return *this;
}
// The four bytes at At must already have been written, since nothing here extends the string or
// checks the position.
void TEmfRecordBuilder::PatchUInt32(uint32_t At, uint32_t Value) {
  for (int I = 0; I < 4; ++I)
    FBytes[At + I] = char((Value >> (8 * I)) & 0xFF);
}
// Padding comes before the patch so that the stored size includes it. The bytes are moved out, so
// a builder is good for one Finish only.
std::string TEmfRecordBuilder::Finish() {
  Pad4();
  PatchUInt32(4, uint32_t(FBytes.size()));
  return std::move(FBytes);
}

// The order of the appends fixes the offsets that ReadHeader relies on: the signature lands at 40,
// the byte count at 48, the description's length and offset at 60 and 64, the device size at 72
// and the micrometres at 100. The fixed part ends at 108, which is why HeaderSizeFull serves as
// the description's offset. An empty description gets offset 0.
std::string BuildHeader(const TEmfHeader& Header) {
  TEmfRecordBuilder B(EMR_HEADER);
  B.RectL(Header.Bounds).RectL(Header.Frame);
  B.UInt32(EmfSignature).UInt32(Header.Version).UInt32(Header.Bytes).UInt32(Header.Records);
  B.UInt16(Header.Handles).UInt16(0);
  const uint32_t DescriptionChars = uint32_t(Header.Description.size());
  B.UInt32(DescriptionChars).UInt32(DescriptionChars ? HeaderSizeFull : 0);
  B.UInt32(Header.PalEntries);
  B.Int32(Header.Device.cx).Int32(Header.Device.cy);
  B.Int32(Header.Millimeters.cx).Int32(Header.Millimeters.cy);
  B.UInt32(0).UInt32(0).UInt32(0);  // no pixel format, no OpenGL records
  B.Int32(Header.Micrometers.cx).Int32(Header.Micrometers.cy);
  for (char16_t C : Header.Description)
    B.UInt16(uint16_t(C));
  return B.Finish();
}

std::string BuildEof() {
  // nPalEntries, offPalEntries, nSizeLast (the record's own size, read from the end).
  return TEmfRecordBuilder(EMR_EOF).UInt32(0).UInt32(16).UInt32(20).Finish();
}

// ---- reader ----------------------------------------------------------------------------------

void TEmfRecord::CheckRange(uint64_t Offset, uint64_t Count, uint64_t ElementSize) const {
  // Count and ElementSize come from 32-bit fields, so the product fits in 64 bits.
  if (Offset > Size || Count * ElementSize > Size - Offset)
    Invalid();
}

// Assembling the value from single bytes makes it independent of the host's byte order and of the
// alignment of Data.
uint32_t TEmfRecord::UInt32(uint64_t Offset) const {
  CheckRange(Offset, 1, 4);
  const uint8_t* P = Data + Offset;
  return uint32_t(P[0]) | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16 | uint32_t(P[3]) << 24;
}
int32_t TEmfRecord::Int32(uint64_t Offset) const { return int32_t(UInt32(Offset)); }
uint16_t TEmfRecord::UInt16(uint64_t Offset) const {
  CheckRange(Offset, 1, 2);
  return uint16_t(Data[Offset] | Data[Offset + 1] << 8);
}
int16_t TEmfRecord::Int16(uint64_t Offset) const { return int16_t(UInt16(Offset)); }
uint8_t TEmfRecord::UInt8(uint64_t Offset) const {
  CheckRange(Offset, 1, 1);
  return Data[Offset];
}
float TEmfRecord::Float(uint64_t Offset) const {
  const uint32_t Bits = UInt32(Offset);
  float Value;
  std::memcpy(&Value, &Bits, 4);
  return Value;
}
TRect TEmfRecord::RectL(uint64_t Offset) const {
  return TRect{Int32(Offset), Int32(Offset + 4), Int32(Offset + 8), Int32(Offset + 12)};
}
TPoint TEmfRecord::PointL(uint64_t Offset) const { return TPoint{Int32(Offset), Int32(Offset + 4)}; }
// The 16-bit values are sign-extended, so a stored 0xFFFF becomes -1.
TPoint TEmfRecord::PointS(uint64_t Offset) const { return TPoint{Int16(Offset), Int16(Offset + 2)}; }
TXForm TEmfRecord::XForm(uint64_t Offset) const {
  return TXForm{Float(Offset),      Float(Offset + 4),  Float(Offset + 8),
                Float(Offset + 12), Float(Offset + 16), Float(Offset + 20)};
}

// The range check has to come before the reserve; otherwise a count taken from the file would
// decide how much memory is requested.
std::vector<TPoint> TEmfRecord::Points(uint64_t Offset, uint64_t Count, bool Short) const {
  const uint64_t Element = Short ? 4 : 8;
  CheckRange(Offset, Count, Element);
  std::vector<TPoint> Result;
  Result.reserve(size_t(Count));  // bounded by the record size checked above
  for (uint64_t I = 0; I < Count; ++I)
    Result.push_back(Short ? PointS(Offset + I * Element) : PointL(Offset + I * Element));
  return Result;
}

bool LooksLikeEmf(const std::string& Bytes) {
  if (Bytes.size() < HeaderSizeBase)
    return false;
  // The view covers just the 88 bytes known to be there, whatever size the record itself claims.
  TEmfRecord R{0, uint32_t(HeaderSizeBase), reinterpret_cast<const uint8_t*>(Bytes.data())};
  return R.UInt32(0) == EMR_HEADER && R.UInt32(40) == EmfSignature;
}

TEmfReader::TEmfReader(const std::string& Bytes) {
  // Must run first: it sets FHeader.Bytes and guarantees that this count does not exceed the data
  // held.
  ReadHeader(Bytes);
  const uint8_t* Base = reinterpret_cast<const uint8_t*>(Bytes.data());
  // The header's byte count bounds the records; anything after it is not part of the metafile.
  const uint64_t End = FHeader.Bytes;
  uint64_t Position = 0;
  // Position never passes End, because a record larger than the remainder is rejected before it is
  // added; the unsigned subtraction therefore cannot wrap. A tail of fewer than 8 bytes cannot
  // hold a type and size and is ignored.
  while (End - Position >= 8) {
    TEmfRecord Probe{0, 8, Base + Position};
    const uint32_t Type = Probe.UInt32(0);
    const uint32_t Size = Probe.UInt32(4);
    // A size of 0 would never advance: it is taken as the end of the data.
    if (Size == 0)
      break;
    if (Size < 8 || Size % 4 != 0 || Size > End - Position)
      Invalid();
    // The header is itself the first record in the list, and the EOF record is kept too.
    FRecords.push_back(TEmfRecord{Type, Size, Base + Position});
    Position += Size;
    if (Type == EMR_EOF)
      break;
  }
}

void TEmfReader::ReadHeader(const std::string& Bytes) {
  if (!LooksLikeEmf(Bytes))
    Invalid();
  const uint64_t Available = Bytes.size();
  TEmfRecord H{0, HeaderSizeBase, reinterpret_cast<const uint8_t*>(Bytes.data())};
  const uint32_t Size = H.UInt32(4);
  if (Size < HeaderSizeBase || Size % 4 != 0 || Size > Available)
    Invalid();
  // The view starts at the minimum size and is widened once the stored size has proved plausible,
  // so that the description and the optional fields can be reached.
  H.Size = Size;
  FHeader.Bounds = H.RectL(8);
  FHeader.Frame = H.RectL(24);
  FHeader.Version = H.UInt32(44);
  FHeader.Bytes = H.UInt32(48);
  if (FHeader.Bytes < Size || FHeader.Bytes > Available)
    Invalid();
  FHeader.Records = H.UInt32(52);
  FHeader.Handles = H.UInt16(56);
  const uint32_t DescriptionChars = H.UInt32(60);
  const uint32_t DescriptionOffset = H.UInt32(64);
  if (DescriptionChars != 0) {
    // Checking the whole range first keeps a false character count from growing the string. The
    // text is taken by its count, so embedded zeros stay in it.
    H.CheckRange(DescriptionOffset, DescriptionChars, 2);
    for (uint32_t I = 0; I < DescriptionChars; ++I)
      FHeader.Description.push_back(char16_t(H.UInt16(uint64_t(DescriptionOffset) + 2 * I)));
  }
  FHeader.PalEntries = H.UInt32(68);
  FHeader.Device = TSize{H.Int32(72), H.Int32(76)};
  FHeader.Millimeters = TSize{H.Int32(80), H.Int32(84)};
  if (FHeader.Device.cx <= 0 || FHeader.Device.cy <= 0 || FHeader.Millimeters.cx <= 0 ||
      FHeader.Millimeters.cy <= 0)
    Invalid();
  // The pixel-format fields exist only in headers of 100 bytes or more. Their data is not used,
  // but its range must still lie inside the record.
  if (Size >= 100) {
    const uint32_t PixelFormatSize = H.UInt32(88);
    const uint32_t PixelFormatOffset = H.UInt32(92);
    if (PixelFormatSize != 0)
      H.CheckRange(PixelFormatOffset, PixelFormatSize, 1);
  }
  // A shorter header has no micrometre field, so the value is derived from the millimetres: 508
  // becomes 508000. The 64-bit product is capped because anything above 2147483 mm would overflow
  // int32_t.
  if (Size >= HeaderSizeFull)
    FHeader.Micrometers = TSize{H.Int32(100), H.Int32(104)};
  else
    FHeader.Micrometers = TSize{int32_t(std::min<int64_t>(int64_t(FHeader.Millimeters.cx) * 1000, INT32_MAX)),
                                int32_t(std::min<int64_t>(int64_t(FHeader.Millimeters.cy) * 1000, INT32_MAX))};
}

}  // namespace mvx::emf
