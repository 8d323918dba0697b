// Text formats for cipher input and output (a plain copy, hexadecimal, MIME Base64, UU and XX
// coding), their registry by number, and the small byte helpers the cipher and hashes share.
// The container itself works on binary buffers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Exception.h"

MVX_DECLARE_EXCEPTION(EStringFormat, Exception);

// A text format. Formats hold no state: each is one shared, immutable instance found through
// FindTextFormat. The base class copies its input unchanged.
class TStringFormat {
public:
  virtual ~TStringFormat() = default;
  virtual std::string DecodeText(const std::string& Text) const { return Text; }
  virtual std::string EncodeText(const std::string& Bytes) const { return Bytes; }
  virtual std::string DisplayName() const { return "copy Input to Output"; }
  virtual int32_t FormatId() const { return 1; }
  // Whether Input can be converted; decoding asks for text made of the format's characters.
  virtual bool CanConvert(const std::string& Input, bool Decoding) const;
  // The coding characters first, then the separators tolerated when decoding; empty for a copy.
  virtual std::string Alphabet() const { return {}; }
};

class TStringFormat_HEX : public TStringFormat {
public:
  std::string DecodeText(const std::string& Text) const override;
  std::string EncodeText(const std::string& Bytes) const override;
  std::string DisplayName() const override { return "Hexadecimal"; }
  int32_t FormatId() const override { return 16; }
  bool CanConvert(const std::string& Input, bool Decoding) const override;
  std::string Alphabet() const override;
};

class TStringFormat_HEXL : public TStringFormat_HEX {
public:
  std::string DisplayName() const override { return "Hexadecimal lowercase"; }
  int32_t FormatId() const override { return 1016; }
  std::string Alphabet() const override;
};

class TStringFormat_MIME64 : public TStringFormat_HEX {
public:
  std::string DecodeText(const std::string& Text) const override;
  std::string EncodeText(const std::string& Bytes) const override;
  std::string DisplayName() const override { return "MIME Base 64"; }
  int32_t FormatId() const override { return 4196; }
  std::string Alphabet() const override;
};

class TStringFormat_UU : public TStringFormat {
public:
  std::string DecodeText(const std::string& Text) const override;
  std::string EncodeText(const std::string& Bytes) const override;
  std::string DisplayName() const override { return "UU Coding"; }
  int32_t FormatId() const override { return 21845; }
  bool CanConvert(const std::string& Input, bool Decoding) const override;
  std::string Alphabet() const override;
};

class TStringFormat_XX : public TStringFormat_UU {
public:
  std::string DisplayName() const override { return "XX Coding"; }
  int32_t FormatId() const override { return 22616; }
  std::string Alphabet() const override;
};

namespace mvx {

inline constexpr int32_t DefaultTextFormat = 4196;

// Replaces the registered format with the same id, or appends it (id -1 is never registered).
// The six formats above are registered on first use of the registry.
void RegisterTextFormats(const std::vector<const TStringFormat*>& Formats);
// The format with this id (-1: the default), or nullptr.
const TStringFormat* FindTextFormat(int32_t Id);

// Length < 0: the input runs to its first zero byte. Empty result for no input, a zero length
// or id 0. Raises EStringFormat "String Format "%d" not exists." for an unknown id, and
// "Input can not be convert to %s Format." / "Input is not an valid %s Format." when the format
// refuses the input.
std::string BytesToText(const char* Bytes, int64_t Length, int32_t Id);
std::string TextToBytes(const char* Text, int64_t Length, int32_t Id);

// Byte helpers.
void XorBuffers(const uint8_t* A, const uint8_t* B, int64_t Count, uint8_t* Target);
uint32_t SwapBytes32(uint32_t Value);
void SwapBytes32(uint32_t* Values, int64_t Count);
// 0 when equal, else the difference of the first unequal bytes.
int CompareMemory(const uint8_t* P, const uint8_t* Q, int64_t Size);
inline uint32_t RotateLeft32(uint32_t Value, uint32_t Count) {
  Count &= 31;
  return Count == 0 ? Value : (Value << Count) | (Value >> (32 - Count));
}

}  // namespace mvx
