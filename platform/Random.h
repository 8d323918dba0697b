// The process's random source: Random(N), Randomize and a settable seed. With a seed set the
// sequence is the same on every run, which is what tests rely on.
#pragma once

#include <cstdint>

namespace mvx {

// A source of random numbers. The default is the platform's 32-bit linear congruential
// generator (seed * 0x08088405 + 1), so a given seed always gives the same sequence.
class TRandomSource {
public:
  virtual ~TRandomSource() = default;
  // 0 <= result < Range; 0 when Range <= 0.
  virtual int32_t Random(int32_t Range) = 0;
  // 0 <= result < 1.
  virtual double RandomFloat() = 0;
  virtual void SetSeed(uint32_t Seed) = 0;
  virtual uint32_t Seed() const = 0;
};

class TLinearRandomSource : public TRandomSource {
public:
  explicit TLinearRandomSource(uint32_t Seed = 0) : FSeed(Seed) {}
  int32_t Random(int32_t Range) override;
  double RandomFloat() override;
  void SetSeed(uint32_t Seed) override { FSeed = Seed; }
  uint32_t Seed() const override { return FSeed; }

private:
  uint32_t Next();
  uint32_t FSeed;
};

// The process-wide source (borrowed; SetRandomSource(nullptr) restores the default one, which
// is not thread-safe: callers on other threads keep a source of their own).
TRandomSource& RandomSource();
void SetRandomSource(TRandomSource* Source);

// Installs a source for its lifetime and puts the previous one back afterwards.
class TScopedRandomSource {
public:
  explicit TScopedRandomSource(TRandomSource& Source);
  ~TScopedRandomSource();
  TScopedRandomSource(const TScopedRandomSource&) = delete;
  TScopedRandomSource& operator=(const TScopedRandomSource&) = delete;

private:
  TRandomSource* FPrevious;
};

}  // namespace mvx

// From the process's source.
int32_t Random(int32_t Range);
double Random();
// Seeds the process's source from the system clock and the process id.
void Randomize();
void SetRandSeed(uint32_t Seed);
uint32_t RandSeed();
