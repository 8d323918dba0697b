/*
 * Supplies the process's random numbers through a replaceable source. The free functions at the
 * end forward to whichever source is installed, or to a built-in linear generator while the stored
 * pointer is null.
 */
#include "platform/Random.h"

#include <unistd.h>

#include <atomic>
#include <chrono>

namespace mvx {

uint32_t TLinearRandomSource::Next() {
  FSeed = FSeed * 0x08088405u + 1u;  // wraps modulo 2^32 by design
  return FSeed;
}

int32_t TLinearRandomSource::Random(int32_t Range) {
  // Drawn before the range check, so a call that returns 0 for a bad Range still advances the
  // sequence. From seed 0, the second Random(100) draws 134775814 and returns 3.
  const uint32_t Value = Next();
  if (Range <= 0)
    return 0;
  // The high bits of the product scale the 32-bit value into the range without a modulo bias
  // towards small numbers.
  return int32_t((uint64_t(Value) * uint64_t(uint32_t(Range))) >> 32);
}

double TLinearRandomSource::RandomFloat() { return double(Next()) / 4294967296.0; }

namespace {

TLinearRandomSource& DefaultSource() {
  static TLinearRandomSource Instance;
  return Instance;
}

std::atomic<TRandomSource*>& CurrentSource() {
  static std::atomic<TRandomSource*> Current{nullptr};
  return Current;
}

}  // namespace

TRandomSource& RandomSource() {
  TRandomSource* Current = CurrentSource().load();
  return Current ? *Current : DefaultSource();
}

void SetRandomSource(TRandomSource* Source) { CurrentSource().store(Source); }

// Nested scopes must end in reverse order, since each destructor stores back the pointer found
// here, null included.
TScopedRandomSource::TScopedRandomSource(TRandomSource& Source)
    : FPrevious(CurrentSource().exchange(&Source)) {}

TScopedRandomSource::~TScopedRandomSource() { CurrentSource().store(FPrevious); }

}  // namespace mvx

int32_t Random(int32_t Range) { return mvx::RandomSource().Random(Range); }

double Random() { return mvx::RandomSource().RandomFloat(); }

void Randomize() {
  const auto Ticks = std::chrono::steady_clock::now().time_since_epoch().count() ^
                     std::chrono::system_clock::now().time_since_epoch().count();
  // Folds the high half of the ticks into the low half so that both affect the 32-bit seed.
  mvx::RandomSource().SetSeed(uint32_t(Ticks) ^ uint32_t(uint64_t(Ticks) >> 32) ^ uint32_t(getpid()));
}

void SetRandSeed(uint32_t Seed) { mvx::RandomSource().SetSeed(Seed); }

uint32_t RandSeed() { return mvx::RandomSource().Seed(); }
