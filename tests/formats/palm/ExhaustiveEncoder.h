// The first encoder of the book writer, kept as the yardstick of the matcher: at each position
// it searches the whole window for the candidate byte by byte, so it always finds the longest
// match. The writer's output must never be longer than this one's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mvx::test::exhaustive {
constexpr int64_t MaxDistance = 2047;
constexpr int64_t MinMatch = 3;
constexpr int64_t MaxMatch = 10;
constexpr size_t MaxEscapeRun = 8;

// First pass of the encoder: pairs, space pairs and one-byte escapes, the escapes merged later.
class TEncoder {
public:
  explicit TEncoder(std::string_view Text) : FText(Text) { FOut.reserve(Text.size() * 2); }

  std::string Run();

private:
  void EmitPair(int64_t Distance, int64_t Length);
  void EmitLiteral(uint8_t A);
  void EmitPlain(uint8_t A);
  void FlushPendingSpace();

  std::string_view FText;
  std::string FOut;
  bool FPendingSpace = false;
};

inline std::string TEncoder::Run() {
  const int64_t End = int64_t(FText.size());
  // h: head of the text not yet encoded; t: end (exclusive) of the candidate h..t; w: start
  // of the search window, and after a search the place where the candidate was last found.
  int64_t H = 0, T = 1, W = 0;
  while (H < End) {
    if (H - W > MaxDistance)
      W = H - MaxDistance;
    // The first occurrence of the candidate inside w..t; the candidate itself at h is always
    // there, so finding it at h means it has not occurred before.
    const std::string_view Candidate = FText.substr(size_t(H), size_t(T - H));
    const std::string_view Window = FText.substr(size_t(W), size_t(T - W));
    const size_t Found = Window.find(Candidate);
    int64_t Q = Found == std::string_view::npos ? -1 : W + int64_t(Found);
    const int64_t Length = T - H;
    if (Q < 0 || Q == H || Length > MaxMatch || T == End) {
      if (Length > MinMatch) {
        // The candidate less its last byte was found at w by the previous search.
        EmitPair(H - W, Length - 1);
        H = T - 1;
      } else {
        EmitLiteral(uint8_t(FText[size_t(H)]));
        ++H;
      }
      Q = 0;
    }
    if (T < End)
      ++T;
    W = Q;
  }
  FlushPendingSpace();
  return FOut;
}

inline void TEncoder::FlushPendingSpace() {
  if (!FPendingSpace)
    return;
  FPendingSpace = false;
  FOut.push_back(' ');
}

// Distance in bits 3 to 13, length minus 3 in bits 0 to 2, the first byte marked by bit 7.
inline void TEncoder::EmitPair(int64_t Distance, int64_t Length) {
  FlushPendingSpace();
  const uint32_t Value = uint32_t(Distance * 8 + (Length - MinMatch));
  FOut.push_back(char(0x80 | (Value >> 8)));
  FOut.push_back(char(Value & 0xFF));
}

inline void TEncoder::EmitLiteral(uint8_t A) {
  if (FPendingSpace) {
    // A space followed by a byte from 64 to 127 travels as one byte with bit 7 set.
    if (A >= 64 && A <= 127) {
      FPendingSpace = false;
      FOut.push_back(char(A + 128));
      return;
    }
    FlushPendingSpace();
  }
  if (A == ' ') {
    FPendingSpace = true;
    return;
  }
  EmitPlain(A);
}

// Bytes that the decoder would read as a command travel behind an escape. So does 0, which a
// decoder reads as a space: a NUL in the text comes back as a NUL.
inline void TEncoder::EmitPlain(uint8_t A) {
  if (A == 0 || (A >= 1 && A <= 8) || A >= 128)
    FOut.push_back(char(1));
  FOut.push_back(char(A));
}

// Joins consecutive one-byte escapes into escapes of up to 8 bytes; pairs pass unchanged.
inline std::string MergeEscapes(const std::string& Coded) {
  std::string Out;
  Out.reserve(Coded.size());
  std::string Run;
  auto FlushRun = [&] {
    if (Run.empty())
      return;
    Out.push_back(char(Run.size()));
    Out += Run;
    Run.clear();
  };
  for (size_t I = 0; I < Coded.size();) {
    const uint8_t C = uint8_t(Coded[I]);
    if (C == 1 && I + 1 < Coded.size()) {
      Run.push_back(Coded[I + 1]);
      if (Run.size() == MaxEscapeRun)
        FlushRun();
      I += 2;
      continue;
    }
    FlushRun();
    if (C >= 0x80 && C <= 0xBF && I + 1 < Coded.size()) {
      Out.append(Coded, I, 2);
      I += 2;
      continue;
    }
    Out.push_back(char(C));
    ++I;
  }
  FlushRun();
  return Out;
}

inline std::string Compress(std::string_view Text) {
  return MergeEscapes(TEncoder(Text).Run());
}

}  // namespace mvx::test::exhaustive
