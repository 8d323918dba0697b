// Fuzz target for the mvc container. What one run does follows from the input's first bytes:
// - "AACS": opened as a container (password "fuzz") and read as a stream or as the content of
//   a document file (byte 27); a container that fails to read is copied once more as a salvage
//   copy, which must deliver every byte it declares;
// - a PPM block header word (bytes 2 and 3 zero, byte 1 0x60 to 0x6F): the PPM block decoder;
// - anything else: byte 0 picks a compression type (low nibble, 0 to 9) and a password (bit 4),
//   and the rest is written through a new container, which must read back unchanged.
// Every input must end in a result or one of the container's exceptions.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formats/mvc/MCLStream.h"
#include "formats/mvc/PPMCoder.h"

namespace {

// Sizes a run may declare or unpack. A larger block or more content is the same code over more
// bytes; blocks of any size up to the largest a type writes (1.5 MiB) still open. The PPM model
// takes up to 8 microseconds a byte here (every symbol of noise escapes to the order-0 context
// and walks its 256 states), so its blocks are kept small: a container's first PPM block holds
// at most 4 KiB, the decoder on its own gives at most 256 bytes, and at most 256 bytes are
// written through a PPM type.
constexpr int64_t MaxBlockSize = 2 * 1048576;
constexpr int64_t MaxContent = 1048576;
constexpr int64_t MaxPPMBlock = 4096;
constexpr int64_t MaxPPMOutput = 256;
constexpr size_t MaxWritten = 4096;
constexpr size_t MaxPPMWritten = 256;

bool IsPPMType(uint8_t Type) { return Type == 3 || Type == 4 || Type == 6; }

void Check(bool Condition) {
  if (!Condition)
    std::abort();
}

uint32_t GetLE(const uint8_t* P) {
  return uint32_t(P[0]) | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16 | uint32_t(P[3]) << 24;
}

// Byte 27 (unused by the header) chooses between reading the container as a stream, from its
// start and again from the middle, and reading it as the content of a document file.
void ReadContainer(const uint8_t* Data, size_t Size) {
  // Negative sizes are left to the container to refuse.
  if (Size >= 8 && int32_t(GetLE(Data + 4)) > MaxBlockSize)
    return;
  if (Size >= 27 && IsPPMType(Data[20])) {
    const uint64_t First = 128 + uint64_t(GetLE(Data + 23));
    if (First + 8 <= Size && int32_t(GetLE(Data + First + 4)) > MaxPPMBlock)
      return;
  }
  TMemoryStream Bytes;
  Bytes.WriteBuffer(Data, int64_t(Size));
  Bytes.Seek(0, soBeginning);
  try {
    if (Size <= 27 || Data[27] & 1) {
      TMemoryStream Content;
      mvx::UnpackDocumentContainer(Bytes, "fuzz", Content);
      return;
    }
    TMCLStream Stream(&Bytes, false, "fuzz", 0, 0);
    const int64_t Want = std::min<int64_t>(Stream.Size(), MaxContent);
    std::vector<uint8_t> Buffer(size_t(Want) + 1);
    Check(Stream.Read(Buffer.data(), Want + 1) == Want || Stream.Size() > Want);
    Stream.Seek(Want / 2, soBeginning);
    Check(Stream.Read(Buffer.data(), Want - Want / 2) == Want - Want / 2);
    return;
  } catch (const Exception&) {
  }
  // What failed to read is copied once more as a salvage copy, which delivers every byte.
  try {
    Bytes.Seek(0, soBeginning);
    TMCLStream Stream(&Bytes, false, "fuzz", 0, 0);
    if (Stream.Size() > MaxContent)
      return;
    TMemoryStream Salvage;
    Stream.SaveToStream(Salvage, true);
    Check(Salvage.Size() == Stream.Size());
  } catch (const Exception&) {
  }
}

// The block's arena size (bits 4 to 11 of its header word, MiB - 1) is capped at 4 MiB: the
// arena's memory is taken afresh for every block, which at sizes up to 256 MiB costs more than
// decoding, and a small arena only makes the model restart sooner.
void UnpackBlock(const uint8_t* Data, size_t Size) {
  std::vector<uint8_t> Input(Data, Data + Size);
  const uint32_t Word = GetLE(Input.data());
  const uint32_t SizeMB = ((Word >> 4) & 255) + 1;
  if (SizeMB > 4) {
    const uint32_t Capped = (Word & ~uint32_t(0xFF0)) | (3u << 4);
    for (int I = 0; I < 4; ++I)
      Input[size_t(I)] = uint8_t(Capped >> (8 * I));
  }
  std::vector<uint8_t> Output(static_cast<size_t>(MaxPPMOutput));
  int64_t Produced = 0;
  const int64_t Count = mvx::ppm::UnpackPPM(Input.data(), int64_t(Size), Output.data(),
                                            int64_t(Output.size()), &Produced);
  Check(Count >= 0 && Count <= MaxPPMOutput && Produced >= 0 && Produced <= MaxPPMOutput);
}

void WriteAndReadBack(uint8_t Choice, const uint8_t* Data, size_t Size) {
  const uint8_t Type = uint8_t((Choice & 15) % 10);
  const std::string Password = Choice & 16 ? "fuzz" : "";
  const std::string Content(reinterpret_cast<const char*>(Data),
                            std::min(Size, IsPPMType(Type) ? MaxPPMWritten : MaxWritten));
  TMemoryStream Bytes;
  {
    TMCLStream Stream(&Bytes, true, Password, Type, 0);
    Stream.WriteString(Content);
  }
  // Type 0 stores the content itself, which may read as a container.
  if (Type == 0 && Content.compare(0, 4, "AACS") == 0)
    return;
  Bytes.Seek(0, soBeginning);
  TMCLStream Again(&Bytes, false, Password, 0, 0);
  std::string Back(size_t(Again.Size()), '\0');
  Check(Again.Read(Back.data(), int64_t(Back.size())) == int64_t(Back.size()));
  Check(Back == Content);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size >= 4 && std::memcmp(Data, "AACS", 4) == 0) {
    ReadContainer(Data, Size);
  } else if (Size >= 4 && Data[1] >= 0x60 && Data[1] <= 0x6F && Data[2] == 0 && Data[3] == 0) {
    UnpackBlock(Data, Size);
  } else {
    try {
      WriteAndReadBack(Size > 0 ? Data[0] : 0, Data + (Size > 0), Size - (Size > 0));
    } catch (const Exception&) {
      std::abort();  // what the container wrote must read back
    }
  }
  return 0;
}
