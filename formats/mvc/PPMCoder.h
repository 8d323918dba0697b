// The PPM block coder of the mvc container (compression types 3, 4 and 6): an adaptive context
// model over bytes driving a carry-less range coder. Every constant and tie-break of the model is
// part of the block format, because the decoder rebuilds the model symbol by symbol.
#pragma once

#include <cstdint>
#include <vector>

namespace mvx::ppm {

// The block's 4-byte header word (little-endian): 0x6000 + (SizeMB - 1) x 16 + (Order - 1).
uint32_t HeaderWord(uint32_t ModelOrder, uint32_t SizeMB);

// What packing a block did, for checks of the model's memory use.
struct TPPMStatistics {
  uint32_t Restarts = 0;    // model restarts after the arena ran out
  uint32_t MaskClears = 0;  // mask table cleared after the stamp wrapped (restarts included)
};

// Packs Count bytes into Output (replaced; it grows as needed, so nothing is ever written past
// it). Answers the number of bytes of Output, or 0 when the arena cannot be had or the model
// meets an impossible state. ModelOrder 2 to 16, SizeMB 1 to 256.
int64_t PackPPM(const uint8_t* Input, int64_t Count, std::vector<uint8_t>& Output,
                uint32_t ModelOrder, uint32_t SizeMB, TPPMStatistics* Statistics = nullptr);

// Unpacks a block into Output, which has room for Capacity bytes. Answers the number of bytes
// produced up to the end marker, or 0 for a refused header word (bits 12 to 31 must read 6,
// order at least 2), an arena that cannot be had, output that would pass Capacity, or a model
// fault. Produced, when given, receives how far the decoder got even when it failed, for
// callers that keep damaged blocks. Reading past the input's end never happens: missing bytes
// read as all ones.
int64_t UnpackPPM(const uint8_t* Input, int64_t Count, uint8_t* Output, int64_t Capacity,
                  int64_t* Produced = nullptr);

}  // namespace mvx::ppm
