// Write and read speed of compressed Palm DOC books for a generated text of 2 MB (sentences of
// common English words, with commas, full stops and line breaks), at 1x, 4x and 16x that size,
// and the speed of the record compression alone on one thread.
// "MB/s" counts the bytes of the text; the complexity fit over the three sizes shows whether the
// time grows linearly; times are wall-clock times, as the writer compresses on several threads.
// The books go to a temporary file.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "formats/palm/DocFile.h"

namespace {

constexpr size_t BaseSize = size_t(2) << 20;

std::string Generate(size_t Size) {
  static const char* const Words[] = {
      "the",    "of",     "and",   "a",      "to",     "in",     "is",       "was",     "he",
      "that",   "it",     "for",   "on",     "with",   "as",     "his",      "they",    "at",
      "be",     "this",   "from",  "have",   "or",     "by",     "one",      "had",     "not",
      "but",    "what",   "all",   "were",   "when",   "we",     "there",    "can",     "an",
      "your",   "which",  "their", "said",   "if",     "do",     "will",     "each",    "about",
      "how",    "up",     "out",   "them",   "then",   "she",    "many",     "some",    "so",
      "these",  "would",  "other", "into",   "has",    "more",   "her",      "two",     "like",
      "him",    "see",    "time",  "could",  "no",     "make",   "than",     "first",   "been",
      "its",    "who",    "now",   "people", "my",     "made",   "over",     "did",     "down",
      "only",   "way",    "find",  "use",    "may",    "water",  "long",     "little",  "very",
      "after",  "words",  "called", "just",  "where",  "most",   "know",     "garden",  "letter",
      "window", "morning", "river", "carriage", "evening", "London", "Elizabeth", "answered"};
  std::mt19937 Random(7);
  std::string Text;
  Text.reserve(Size + 16);
  int InSentence = 0;
  while (Text.size() < Size) {
    std::string Word = Words[Random() % std::size(Words)];
    if (InSentence++ == 0)
      Word[0] = char(std::toupper(uint8_t(Word[0])));
    Text += Word;
    if (InSentence > 4 && Random() % 8 == 0) {
      Text += Random() % 4 == 0 ? ".\n" : ". ";
      InSentence = 0;
    } else {
      Text += Random() % 10 == 0 ? ", " : " ";
    }
  }
  Text.resize(Size);
  return Text;
}

const std::string& Sample(size_t Size) {
  static std::map<size_t, std::string> Samples;
  std::string& Text = Samples[Size];
  if (Text.empty())
    Text = Generate(Size);
  return Text;
}

// In memory where the system has a memory file system: the flushes of a save to disk would
// otherwise be timed with the writer.
std::string BookName() {
  const char* Folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return std::string(Folder) + "/mvx-bench-palm-" + std::to_string(getpid()) + ".pdb";
}

void PalmWrite(benchmark::State& State) {
  const std::string& Text = Sample(BaseSize * size_t(State.range(0)));
  const std::string Name = BookName();
  for (auto _ : State) {
    auto Book = TDocFile::CreateNew(Name, true, "bench");
    Book->SaveText(Text);
    benchmark::DoNotOptimize(Book->FileSize);
    State.counters["ratio"] = double(Book->FileSize) / double(Text.size());
  }
  std::remove(Name.c_str());
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Text.size()));
  State.SetComplexityN(int64_t(Text.size()));
}

// The compression alone, record after record on one thread.
void PalmCompress(benchmark::State& State) {
  const std::string& Text = Sample(BaseSize * size_t(State.range(0)));
  for (auto _ : State) {
    size_t Coded = 0;
    for (size_t At = 0; At < Text.size(); At += mvx::palm::DocRecordSize)
      Coded += TDocFile::CompressRecord(Text.substr(At, mvx::palm::DocRecordSize)).size();
    benchmark::DoNotOptimize(Coded);
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Text.size()));
  State.SetComplexityN(int64_t(Text.size()));
}

void PalmRead(benchmark::State& State) {
  const std::string& Text = Sample(BaseSize * size_t(State.range(0)));
  const std::string Name = BookName();
  TDocFile::CreateNew(Name, true, "bench")->SaveText(Text);
  for (auto _ : State) {
    TDocFile Book(Name);
    const AnsiString Back = Book.GetText();
    if (Back.size() < Text.size())
      return State.SkipWithError("text lost");
  }
  std::remove(Name.c_str());
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Text.size()));
  State.SetComplexityN(int64_t(Text.size()));
}

BENCHMARK(PalmWrite)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime()
    ->Complexity(benchmark::oN);
BENCHMARK(PalmCompress)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime()
    ->Complexity(benchmark::oN);
BENCHMARK(PalmRead)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime()
    ->Complexity(benchmark::oN);

}  // namespace
