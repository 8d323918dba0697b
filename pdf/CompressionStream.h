// TCompressionStream: a write-only stream that deflates (zlib format, default level) everything
// written into it into a target stream. All Flate data of the PDF writer goes through it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Stream.h"

MVX_DECLARE_EXCEPTION(ECompressionError, Exception);

namespace mvx {
inline constexpr const char* SInvalidStreamOperation = "Invalid stream operation";
inline constexpr const char* SCompressionError = "Compression error";
}  // namespace mvx

// The target is borrowed and must outlive the compression stream. The compressed data is
// complete only after Finish() (or the destructor, which swallows errors: call Finish() where a
// failure must be seen).
class TCompressionStream : public TStream {
public:
  explicit TCompressionStream(TStream& Target);
  ~TCompressionStream() override;
  TCompressionStream(const TCompressionStream&) = delete;
  TCompressionStream& operator=(const TCompressionStream&) = delete;

  // Raises ECompressionError "Invalid stream operation".
  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  // Only Seek(0, soCurrent) is allowed: the number of bytes written so far, before compression.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return FTotalIn; }

  // Ends the deflate stream and writes what remains; later writes raise "Compression error".
  void Finish();

private:
  struct TState;
  void FlushOutput(int Flush);

  TStream& FTarget;
  int64_t FTargetPosition;
  int64_t FTotalIn = 0;
  bool FFinished = false;
  std::unique_ptr<TState> FState;
  std::vector<uint8_t> FBuffer;
};

namespace mvx {
// Deflates Data in one piece (zlib format, default level).
std::string DeflateBytes(const std::string& Data);
}  // namespace mvx

// One thread that deflates the texts handed to it, in order, while its owner goes on with other
// work. The thread starts with the first text; the destructor lets it finish every text handed
// over (their futures stay good) and waits for it. A compression error reaches the future.
class TDeflateQueue {
public:
  TDeflateQueue() = default;
  ~TDeflateQueue();
  TDeflateQueue(const TDeflateQueue&) = delete;
  TDeflateQueue& operator=(const TDeflateQueue&) = delete;

  std::future<std::string> Deflate(std::string Text);

private:
  void Run();

  std::mutex FLock;
  std::condition_variable FWake;
  std::deque<std::packaged_task<std::string()>> FTasks;
  bool FStopping = false;
  std::thread FThread;
};
