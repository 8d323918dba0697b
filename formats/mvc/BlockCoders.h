// The zlib and bzip2 block coders of the container (types 1, 2, 5 and 7, 8, 9): whole buffers
// to complete zlib (RFC 1950) or bzip2 streams and back.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Exception.h"

MVX_DECLARE_EXCEPTION(EZlibError, Exception);
MVX_DECLARE_EXCEPTION(ECompressionError, EZlibError);
MVX_DECLARE_EXCEPTION(EDecompressionError, EZlibError);
MVX_DECLARE_EXCEPTION(EBZip2Error, Exception);
MVX_DECLARE_EXCEPTION(EBZCompressionError, EBZip2Error);
MVX_DECLARE_EXCEPTION(EBZDecompressionError, EBZip2Error);

namespace mvx {

// A zlib stream at Level (window bits 15, memory level 8, default strategy). Raises
// ECompressionError "error".
std::vector<uint8_t> ZlibPack(const uint8_t* Input, int64_t Count, int Level);
// A bzip2 stream with blocks of BlockSize100k x 100 k. Raises EBZCompressionError "error %d".
std::vector<uint8_t> Bzip2Pack(const uint8_t* Input, int64_t Count, int BlockSize100k);

// Unpacking. Estimate is the stated unpacked size: the output never grows past it (a stream
// that holds more fails), and input that ends before the stream does fails instead of looping.
// Raises EDecompressionError "error" / EBZDecompressionError "error %d"; with KeepPartial,
// Output keeps what was produced before the failure, otherwise it is emptied.
void ZlibUnpack(const uint8_t* Input, int64_t Count, int64_t Estimate, bool KeepPartial,
                std::vector<uint8_t>& Output);
void Bzip2Unpack(const uint8_t* Input, int64_t Count, int64_t Estimate, bool KeepPartial,
                 std::vector<uint8_t>& Output);

}  // namespace mvx
