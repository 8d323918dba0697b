// Write and read speed of compressed Palm DOC books for a generated text of 2 MB (sentences of
// common English words, with commas, full stops and line breaks), at 1x, 4x and 16x that size,
// and the speed of the record compression alone on one thread.
// "MB/s" counts the bytes of the text; the complexity fit over the three sizes shows whether the
// time grows linearly; times are wall-clock times, as the writer compresses on several threads.
// The books go to a temporary file.
// TextToPalmFile is the whole road of a plain text file converted to a book, as the document
// tool takes it: UTF-8 text read from a file, loaded line by line into a document, the
// document's text written into a compressed book in code page 1252 and the document freed;
// "MB/s" counts the bytes of the text, from 64 KB to 32 MB.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "engine/model/PlainText.h"
#include "engine/model/StandaloneMVData.h"
#include "formats/palm/DocFile.h"
#include "platform/Stream.h"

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

// Text of about Size bytes as a book has it: the sentences above in lines of about seventy
// bytes, a blank line between paragraphs, now and then a word with a Latin-1 letter (in UTF-8).
std::string BookText(size_t Size) {
  const std::string& Words = Sample(Size);
  std::mt19937 Random(5);
  std::string Text;
  Text.reserve(Size + Size / 8);
  size_t Line = 0;
  for (size_t At = 0; At < Words.size() && Text.size() < Size;) {
    size_t Space = Words.find(' ', At);
    if (Space == std::string::npos)
      Space = Words.size();
    Text.append(Words, At, Space - At);
    Line += Space - At + 1;
    At = Space + 1;
    if (Random() % 32 == 0)
      Text += " caf\xC3\xA9";
    if (Line < 70) {
      Text += ' ';
      continue;
    }
    Text += Random() % 5 == 0 ? "\n\n" : "\n";
    Line = 0;
  }
  return Text;
}

void TextToPalmFile(benchmark::State& State) {
  const std::string Text = BookText(size_t(State.range(0)));
  const std::string In = BookName() + ".txt";
  const std::string Out = BookName();
  mvx::WriteFileAtomically(In, Text);
  int64_t Written = 0;
  for (auto _ : State) {
    TMVStyle Style;
    TMVStandaloneData Data(&Style);
    Style.TextStyles().Items(0)->SetUnicode(true);
    {
      TFileStream File(In, fmOpenRead);
      if (!mvx::LoadTextFromStreamAsUnicode(Data, File, 65001, 0, 0, false))
        return State.SkipWithError("load failed");
    }
    auto Book = TDocFile::CreateNew(Out, true, "bench");
    Book->SaveText(
        [&Data](TStream& Into) {
          if (!mvx::SaveTextToStream(Data, Into, true, false))
            throw Exception("the document has no text form");
        },
        1252);
    Written = Book->FileSize;
  }
  std::remove(In.c_str());
  std::remove(Out.c_str());
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Text.size()));
  State.SetComplexityN(int64_t(Text.size()));
  State.counters["bytes"] = double(Written);
}

// Argument: the bytes of text.
BENCHMARK(TextToPalmFile)
    ->RangeMultiplier(8)
    ->Range(64 << 10, 32 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity(benchmark::oN);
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
