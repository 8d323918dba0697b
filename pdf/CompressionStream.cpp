/*
 * Compresses bytes with zlib into a target stream, directly or on a background thread. Write feeds
 * its input to FlushOutput, which runs deflate into a fixed buffer and passes that on once it is
 * full; Finish drains what is left. In the queue, Deflate pairs each text with a future and wakes
 * Run, whose thread calls DeflateBytes. FLock guards the task list and the stop flag.
 */
#include "pdf/CompressionStream.h"

#include <zlib.h>

#include <limits>

namespace {
constexpr size_t OutputBufferSize = 65536;
}

struct TCompressionStream::TState {
  z_stream Z{};
};

TCompressionStream::TCompressionStream(TStream& Target)
    : FTarget(Target), FTargetPosition(Target.Position()), FState(std::make_unique<TState>()),
      FBuffer(OutputBufferSize) {
  if (deflateInit(&FState->Z, Z_DEFAULT_COMPRESSION) != Z_OK)
    throw ECompressionError(mvx::SCompressionError);
  FState->Z.next_out = FBuffer.data();
  FState->Z.avail_out = uInt(FBuffer.size());
}

TCompressionStream::~TCompressionStream() {
  try {
    Finish();
  } catch (...) {
    // A destructor must not throw; callers that need the outcome call Finish() themselves.
  }
  deflateEnd(&FState->Z);
}

int64_t TCompressionStream::Read(void*, int64_t) {
  throw ECompressionError(mvx::SInvalidStreamOperation);
}

int64_t TCompressionStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  if (Offset == 0 && Origin == soCurrent)
    return FTotalIn;
  throw ECompressionError(mvx::SInvalidStreamOperation);
}

// Writes the filled part of the output buffer to the target at the remembered position.
void TCompressionStream::FlushOutput(int Flush) {
  z_stream& Z = FState->Z;
  for (;;) {
    const int Result = deflate(&Z, Flush);
    if (Result < 0 && Result != Z_BUF_ERROR)
      throw ECompressionError(mvx::SCompressionError);
    const size_t Produced = FBuffer.size() - Z.avail_out;
    // Read before avail_out is reset below: a full buffer means deflate may hold more output, so
    // the loop runs again even with no input left.
    const bool Full = Z.avail_out == 0;
    if (Produced > 0 && (Full || Flush == Z_FINISH)) {
      // The target may have been moved between flushes, so writing resumes where this stream's
      // last block ended.
      if (FTarget.Position() != FTargetPosition)
        FTarget.SetPosition(FTargetPosition);
      FTarget.WriteBuffer(FBuffer.data(), int64_t(Produced));
      FTargetPosition += int64_t(Produced);
      Z.next_out = FBuffer.data();
      Z.avail_out = uInt(FBuffer.size());
    }
    if (Flush == Z_FINISH) {
      if (Result == Z_STREAM_END)
        return;
      continue;
    }
    if (Z.avail_in == 0 && !Full)
      return;
  }
}

int64_t TCompressionStream::Write(const void* Buffer, int64_t Count) {
  if (FFinished)
    throw ECompressionError(mvx::SCompressionError);
  const auto* Bytes = static_cast<const Bytef*>(Buffer);
  int64_t Left = Count;
  while (Left > 0) {
    // avail_in is a uInt, so a large Count goes in pieces: with a 32-bit uInt, 5000000000 bytes
    // become 2147483647, 2147483647 and 705032706.
    const uInt Piece = uInt(std::min<int64_t>(Left, std::numeric_limits<uInt>::max() / 2));
    FState->Z.next_in = const_cast<Bytef*>(Bytes);
    FState->Z.avail_in = Piece;
    FlushOutput(Z_NO_FLUSH);
    Bytes += Piece;
    Left -= Piece;
  }
  FTotalIn += Count;
  return Count;
}

void TCompressionStream::Finish() {
  if (FFinished)
    return;
  // Set before flushing, so that after a failure the destructor's call returns at once instead of
  // running deflate again.
  FFinished = true;
  FState->Z.next_in = nullptr;
  FState->Z.avail_in = 0;
  FlushOutput(Z_FINISH);
}

std::string mvx::DeflateBytes(const std::string& Data) {
  TMemoryStream Target;
  {
    TCompressionStream Stream(Target);
    Stream.WriteBuffer(Data.data(), int64_t(Data.size()));
    Stream.Finish();
  }
  return Target.Bytes();
}

TDeflateQueue::~TDeflateQueue() {
  {
    // Without the lock, Run could test the flag, miss the notification and then sleep for good.
    std::lock_guard<std::mutex> Guard(FLock);
    FStopping = true;
  }
  FWake.notify_one();
  if (FThread.joinable())
    FThread.join();
}

std::future<std::string> TDeflateQueue::Deflate(std::string Text) {
  std::packaged_task<std::string()> Task([Text = std::move(Text)] { return mvx::DeflateBytes(Text); });
  std::future<std::string> Result = Task.get_future();
  {
    std::lock_guard<std::mutex> Guard(FLock);
    FTasks.push_back(std::move(Task));
    if (!FThread.joinable())
      FThread = std::thread([this] { Run(); });
  }
  FWake.notify_one();
  return Result;
}

void TDeflateQueue::Run() {
  for (;;) {
    std::packaged_task<std::string()> Task;
    {
      std::unique_lock<std::mutex> Guard(FLock);
      FWake.wait(Guard, [this] { return FStopping || !FTasks.empty(); });
      if (FTasks.empty())
        return;  // stopping, and everything handed over is done
      Task = std::move(FTasks.front());
      FTasks.pop_front();
    }
    // Runs outside the lock so that Deflate can queue more meanwhile; the packaged task stores an
    // exception in its future, and the thread lives on.
    Task();
  }
}
