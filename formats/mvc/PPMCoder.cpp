/*
 * Packs and unpacks byte blocks by predicting each byte from the ones before it and handing the
 * prediction to a range coder. PackPPM and UnpackPPM deal with the header word, renew the thread's
 * arena and run one TPPMModel per block. For a symbol, CodeSymbol tries the active context,
 * escapes to shorter ones while the symbol is missing, then lets LearnSymbol extend the model.
 * Contexts and states live in the arena and refer to each other by TRef, with 0 as null. Both
 * directions run the same templates, so a change to the arithmetic or its order changes the block
 * format.
 */
#include "formats/mvc/PPMCoder.h"

#include <cstring>

#include "formats/mvc/PPMArena.h"

namespace mvx::ppm {
namespace {

// ResetModel divides these by the row number plus 2 to get the starting hit chances: row 0, column
// 0 gives 16384 - 15581 / 2 = 8594 out of 16384.
constexpr uint16_t BinarySeed[16] = {0x3CDD, 0x1F3F, 0x59BF, 0x48F3, 0x5FFB, 0x5545,
                                     0x63D1, 0x5D9D, 0x64A1, 0x5ABC, 0x6632, 0x6051,
                                     0x68F6, 0x549B, 0x6BCA, 0x3AB0};
// Indexed by the top four bits of a 14-bit hit chance, so the less likely the hit was, the larger
// the escape share a context gets when it grows to two states.
constexpr uint8_t EscapeEstimate[16] = {25, 14, 9, 7, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2};

// The result is even because LastHit adds 0 or 1 to it. A shorter context with 4 states passes N =
// 3 and uses column 6 or 7; the largest column is 15.
constexpr uint32_t BinaryColumn(uint32_t N) { return N <= 5 ? 2 * N : (N <= 49 ? 12 : 14); }

// Maps the unmasked count minus one to an Escape row, in steps that widen from 1 to 2, 4 and 8.
// The largest input is 253 (255 states, one masked), which gives 26 + 16 = 42, the last of the 43
// rows.
constexpr uint32_t DiffClass(uint32_t D) {
  if (D <= 3)
    return D;
  if (D <= 11)
    return ((D - 4) >> 1) + 4;
  if (D <= 43)
    return ((D - 12) >> 2) + 8;
  return ((D - 44) >> 3) + 16;
}

// Two states fill one 12-byte unit, hence the (N + 1) / 2 unit counts wherever a state array is
// taken, grown, shrunk or returned.
constexpr uint32_t StateSize = 6;
// A hit adds 4, so a state can reach 128 before HalveFrequencies adds another 4; both values still
// fit the one-byte field.
constexpr uint32_t MaxFreq = 124;
constexpr uint32_t EndMarker = 256;  // no state holds it
constexpr uint32_t Top = 1u << 24;
constexpr uint32_t Bottom = 1u << 15;

// An impossible model state or a zero divisor: the block fails as a whole.
struct EModelFault {};

// A running mean of the escape frequency, scaled by 2^Shift. Each use takes the mean, Sum >>
// Shift, out of Sum, and an escape adds the interval total back. Countdown counts the hits left
// before the scale doubles.
struct TEscapeEntry {
  uint16_t Sum = 0;
  uint8_t Shift = 0;
  uint8_t Countdown = 0;
};

// Where BuildNextContexts starts: at LastState itself, at the next shorter context, or one context
// below that.
enum TSkip { skNone, skOne, skTwo };

// The model and the range coder's registers. Contexts are 12-byte units laid out as
// StateCount (2 bytes), then either FreqTotal (2) and StateArray (4) or the inline state (6),
// then ShorterContext (4). States are Symbol (1), Freq (1), NextContext (4).
class TPPMModel {
public:
  // The tables stay unset here; Pack and Unpack call ResetModel before the first symbol. The arena
  // is borrowed and must outlive the model.
  TPPMModel(TPPMArena& Arena, uint32_t Order) : A(Arena), ModelOrder(Order) {}

  void Pack(const uint8_t* Input, int64_t Count, std::vector<uint8_t>& Output);
  int64_t Unpack(const uint8_t* Input, int64_t Count, uint8_t* Output, int64_t Capacity,
                 int64_t& Produced);
  uint32_t Restarts() const { return FRestarts; }
  uint32_t MaskClears() const { return FMaskClears; }

private:
  // Field access.
  uint32_t StateCount(TRef C) const { return A.Word(C); }
  void SetStateCount(TRef C, uint32_t V) { A.SetWord(C, uint16_t(V)); }
  // A one-state context keeps no total of its own: the two bytes read here are then its inline
  // state's symbol and frequency, as the block format has always had it.
  uint32_t FreqTotal(TRef C) const { return A.Word(C + 2); }
  void SetFreqTotal(TRef C, uint32_t V) { A.SetWord(C + 2, uint16_t(V)); }
  TRef StateArray(TRef C) const { return A.Long(C + 4); }
  void SetStateArray(TRef C, TRef V) { A.SetLong(C + 4, V); }
  TRef Shorter(TRef C) const { return A.Long(C + 8); }
  void SetShorter(TRef C, TRef V) { A.SetLong(C + 8, V); }
  // The inline state overlaps FreqTotal and StateArray, so writing one form destroys the other.
  // Code that changes a context's form must copy the state first.
  static TRef InlineState(TRef C) { return C + 2; }

  uint32_t Symbol(TRef S) const { return A.Byte(S); }
  void SetSymbol(TRef S, uint32_t V) { A.SetByte(S, uint8_t(V)); }
  uint32_t Freq(TRef S) const { return A.Byte(S + 1); }
  void SetFreq(TRef S, uint32_t V) { A.SetByte(S + 1, uint8_t(V)); }
  TRef NextContext(TRef S) const { return A.Long(S + 2); }
  void SetNextContext(TRef S, TRef V) { A.SetLong(S + 2, V); }
  // Only the contents trade places. A TRef to either state then names the other one, so callers
  // move their reference along.
  void SwapStates(TRef P, TRef Q) {
    uint8_t T[StateSize];
    std::memcpy(T, A.At(P), StateSize);
    std::memcpy(A.At(P), A.At(Q), StateSize);
    std::memcpy(A.At(Q), T, StateSize);
  }
  // The state of Sym in a context of several states; every symbol of a context is also in
  // each shorter one, so a miss means a broken model.
  TRef FindState(TRef C, uint32_t Sym) const;
  TRef Need(TRef Ref) const {
    if (Ref == 0)
      throw EModelFault();
    return Ref;
  }

  // Range coder.
  void DivideRange(uint32_t Total) {
    Range /= Total;
    if (Range == 0)
      throw EModelFault();
  }
  // The binary scale is 16384. Normalise returns only with Range at 2^15 or more, so a step here
  // is at least 2.
  void DivideBinary() {
    Range >>= 14;
    if (Range == 0)
      throw EModelFault();
  }
  uint32_t Target() const { return (Code - Low) / Range; }
  // With a step of 1000, the interval 3 to 7 moves Low up by 3000 and leaves a Range of 4000. An
  // empty interval could not be decoded, so it is a fault.
  void Narrow(uint32_t IntervalLow, uint32_t IntervalHigh) {
    if (IntervalHigh <= IntervalLow)
      throw EModelFault();
    Low += Range * IntervalLow;
    Range *= IntervalHigh - IntervalLow;
  }
  template <bool Decoding>
  void Normalise();
  void ShiftInByte();

  // Model.
  void ResetModel();
  void Restart();
  // One symbol; false when the end marker was coded. The decoder learns Symbol.
  template <bool Decoding>
  bool CodeSymbol(uint32_t& Sym);
  template <bool Decoding>
  void CodeBinaryContext(uint32_t Sym);
  template <bool Decoding>
  void CodeFirstContext(uint32_t Sym);
  template <bool Decoding>
  void CodeMaskedContext(uint32_t Sym);
  void HalveFrequencies(TRef C);
  void LearnSymbol();
  bool BuildNextContexts(TSkip Skip, TRef P1);

  TPPMArena& A;
  uint32_t ModelOrder;
  uint32_t FRestarts = 0;
  uint32_t FMaskClears = 0;

  // Equal to TopContext when a symbol starts. Escapes move only ActiveContext, so the contexts
  // from TopContext down to it are those that lack the symbol.
  TRef ActiveContext = 0;
  TRef TopContext = 0;
  // Zero after a coding step means the context escaped.
  TRef LastState = 0;
  // A context with StateCount 0. LearnSymbol gives it its symbol and successor, and
  // BuildNextContexts later sets its frequency and count, when the model is about to enter it.
  TRef PendingContext = 0;
  // How many orders ActiveContext lies below ModelOrder; each step to a shorter context adds one.
  uint32_t OrderGap = 0;
  uint32_t MaskedCount = 0;
  uint32_t NewEscape = 0;
  // A symbol is masked while its MaskTable entry equals this stamp, so raising the stamp unmasks
  // all symbols without touching the table.
  uint8_t MaskStamp = 0;
  // 1 when the last symbol was a binary hit or a first state holding over half its total. It picks
  // the odd columns of BinaryTable.
  uint32_t LastHit = 0;

  TEscapeEntry Escape[43][8];
  TEscapeEntry RootEscape;
  uint16_t BinaryTable[128][16];
  uint8_t MaskTable[256];

  uint32_t Low = 0;
  uint32_t Range = 0;
  uint32_t Code = 0;
  std::vector<uint8_t>* Out = nullptr;
  const uint8_t* In = nullptr;
  const uint8_t* InEnd = nullptr;
};

TRef TPPMModel::FindState(TRef C, uint32_t Sym) const {
  const TRef Array = StateArray(C);
  const uint32_t N = StateCount(C);
  for (uint32_t I = 0; I < N; ++I)
    if (Symbol(Array + I * StateSize) == Sym)
      return Array + I * StateSize;
  throw EModelFault();
}

void TPPMModel::ShiftInByte() {
  // A byte past the end reads as all ones, which leaves Code at 0xFFFFFFFF.
  if (In < InEnd)
    Code = (Code << 8) | *In++;
  else
    Code = 0xFFFFFFFF;
}

// Emit (or take in) top bytes while the top byte of Low is settled; when the range has become
// too small without settling, cut it at the next 2^15 boundary instead of carrying.
template <bool Decoding>
void TPPMModel::Normalise() {
  for (;;) {
    // The top byte still differs between the two ends. With Low 0x12FFFF00 and Range 0x200 the
    // range is too small and is cut to 0x100, which ends it at 0x13000000, so 0x12 can go out
    // without a later carry.
    if ((Low ^ (Low + Range)) >= Top) {
      if (Range >= Bottom)
        return;
      Range = (0u - Low) & (Bottom - 1);
    }
    if constexpr (Decoding)
      ShiftInByte();
    else
      Out->push_back(uint8_t(Low >> 24));
    Low <<= 8;
    Range <<= 8;
  }
}

void TPPMModel::ResetModel() {
  A.ResetArena();
  // 2: the order-0 root holds every byte once.
  const TRef Root = Need(A.TakeContextUnit());
  PendingContext = Root;
  SetStateCount(Root, 256);
  // 256 states of frequency 1, plus 1 for the escape that codes the end marker.
  SetFreqTotal(Root, 257);
  SetShorter(Root, 0);
  const TRef Array = Need(A.TakeUnits(128));
  SetStateArray(Root, Array);
  for (uint32_t I = 0; I < 256; ++I) {
    const TRef S = Array + I * StateSize;
    SetSymbol(S, I);
    SetFreq(S, 1);
    SetNextContext(S, 0);
  }
  // 3-5: a chain of one-state contexts of symbol 0 up to the model order; the last is pending.
  LastHit = 0;
  OrderGap = 1;
  TRef S = Array;
  // For order 4 this makes four contexts above the root, the fourth pending and the third active,
  // as if zero bytes had come before the block. That is why OrderGap starts at 1. A ModelOrder of
  // 0 would never meet the exit test; the entry points require at least 2.
  for (uint32_t I = 1;; ++I) {
    const TRef C = Need(A.TakeContextUnit());
    SetNextContext(S, C);
    SetStateCount(C, 1);
    SetShorter(C, PendingContext);
    PendingContext = C;
    if (I == ModelOrder)
      break;
    S = InlineState(C);
    SetSymbol(S, 0);
    SetFreq(S, 1);
  }
  SetStateCount(PendingContext, 0);
  ActiveContext = TopContext = Shorter(PendingContext);
  // 6-8: tables.
  for (uint32_t I = 0; I < 128; ++I)
    for (uint32_t K = 0; K < 16; ++K)
      BinaryTable[I][K] = uint16_t(16384 - BinarySeed[K] / (I + 2));
  // Shift 3 makes the starting mean 4 * I + 10: row 0 stores 80, which reads as 10.
  for (uint32_t I = 0; I < 43; ++I)
    for (TEscapeEntry& Entry : Escape[I])
      Entry = {uint16_t((4 * I + 10) * 8), 3, 3};
  // Shift 7 keeps the rescaling in CodeMaskedContext away from this entry; the root's escape
  // frequency is fixed at 1.
  RootEscape = {0, 7, 0};
  std::memset(MaskTable, 0, sizeof MaskTable);
  // Must differ from the 0 that fills the table, or every symbol would start out masked.
  MaskStamp = 1;
}

// An allocation failed while learning: the model starts again from scratch; the symbol just
// coded stays coded. MaskStamp 0 makes the caller clear the mask table.
void TPPMModel::Restart() {
  // Any TRef taken before this call refers to the discarded model, so LearnSymbol returns right
  // after it.
  ++FRestarts;
  ResetModel();
  MaskStamp = 0;
}

// Range must be normalised on entry, which the closing Normalise ensures for the next symbol. The
// encoder reads Sym; the decoder sets it.
template <bool Decoding>
bool TPPMModel::CodeSymbol(uint32_t& Sym) {
  LastState = 0;
  if (StateCount(ActiveContext) != 1)
    CodeFirstContext<Decoding>(Sym);
  else
    CodeBinaryContext<Decoding>(Sym);
  while (LastState == 0) {
    Normalise<Decoding>();
    // A shorter context holds every symbol of the longer one, so an equal count means all its
    // symbols are already masked. Both sides skip it without coding anything.
    do {
      ++OrderGap;
      ActiveContext = Shorter(ActiveContext);
      if (ActiveContext == 0)
        return false;  // escaped from the root: the end marker
    } while (StateCount(ActiveContext) == MaskedCount);
    CodeMaskedContext<Decoding>(Sym);
  }
  if constexpr (Decoding)
    Sym = Symbol(LastState);
  const TRef Next = NextContext(LastState);
  // At full order with a finished successor there is nothing to add. A stamp that wrapped to 0
  // cannot be missed here, since the stamp rises only after an escape, when OrderGap is above 0.
  if (OrderGap == 0 && Next != 0 && StateCount(Next) != 0) {
    ActiveContext = TopContext = Next;
  } else {
    LearnSymbol();
    if (MaskStamp == 0) {
      ++FMaskClears;
      MaskStamp = 1;
      std::memset(MaskTable, 0, sizeof MaskTable);
    }
  }
  Normalise<Decoding>();
  return true;
}

template <bool Decoding>
void TPPMModel::CodeBinaryContext(uint32_t Sym) {
  const TRef S = InlineState(ActiveContext);
  // Frequencies run from 1 to 128 and select rows 0 to 127; the hit branch stops counting at 128
  // for that reason.
  const uint32_t Row = Freq(S) - 1;
  const TRef Suffix = Need(Shorter(ActiveContext));
  const uint32_t Column = LastHit + BinaryColumn(StateCount(Suffix) - 1);
  if (Row >= 128 || Column >= 16)
    throw EModelFault();
  uint16_t& Cell = BinaryTable[Row][Column];
  const uint32_t E = Cell;
  DivideBinary();
  const bool Hit = Decoding ? Target() < E : Symbol(S) == Sym;
  if (Hit) {
    Narrow(0, E);
    LastState = S;
    if (Freq(S) < 128)
      SetFreq(S, Freq(S) + 1);
    // Moves the chance about 1/128 of the way: 8594 becomes 8655 after a hit and 8527 after a
    // miss. The rounding stops it at 16352 and 95, so neither interval ever becomes empty.
    Cell = uint16_t(E + 128 - ((E + 32) >> 7));
    LastHit = 1;
    return;
  }
  Narrow(E, 16384);
  Cell = uint16_t(E - ((E + 32) >> 7));
  // Uses the lowered chance: 8527 >> 10 is 8, which gives 4. LearnSymbol adds it to the total if
  // this context gains its second state.
  NewEscape = EscapeEstimate[(Cell >> 10) & 15];
  MaskedCount = 1;
  MaskTable[Symbol(S)] = MaskStamp;
  LastHit = 0;
  LastState = 0;
}

// States take consecutive intervals in array order and the escape gets what is left of the total,
// so the order of the array is part of what both sides must agree on.
template <bool Decoding>
void TPPMModel::CodeFirstContext(uint32_t Sym) {
  const TRef C = ActiveContext;
  const uint32_t N = StateCount(C);
  if (N < 2)
    throw EModelFault();  // a pending context is never coded in
  const uint32_t T = FreqTotal(C);
  const TRef Array = StateArray(C);
  DivideRange(T);
  const uint32_t Goal = Decoding ? Target() : 0;
  const TRef First = Array;
  if (Decoding ? Goal < Freq(First) : Symbol(First) == Sym) {
    Narrow(0, Freq(First));
    // Judged on the frequency before the bonus; moving this below SetFreq would change the result.
    LastHit = 2 * Freq(First) > T ? 1 : 0;
    LastState = First;
    SetFreq(First, Freq(First) + 4);
    SetFreqTotal(C, T + 4);
    if (Freq(First) > MaxFreq)
      HalveFrequencies(C);
    return;
  }
  LastHit = 0;
  uint32_t Acc = Freq(First);
  for (uint32_t I = 1; I < N; ++I) {
    const TRef Q = Array + I * StateSize;
    if (Decoding ? Acc + Freq(Q) > Goal : Symbol(Q) == Sym) {
      Narrow(Acc, Acc + Freq(Q));
      LastState = Q;
      SetFreq(Q, Freq(Q) + 4);
      SetFreqTotal(C, T + 4);
      // A state moves up at most one place per hit, which keeps the array close to sorted by
      // falling frequency. LastState must follow the move because HalveFrequencies starts from it.
      if (Freq(Q) > Freq(Q - StateSize)) {
        SwapStates(Q, Q - StateSize);
        LastState = Q - StateSize;
        if (Freq(LastState) > MaxFreq)
          HalveFrequencies(C);
      }
      return;
    }
    Acc += Freq(Q);
  }
  // Escape takes the span from the sum of all frequencies up to the total.
  Narrow(Acc, T);
  for (uint32_t I = 0; I < N; ++I)
    MaskTable[Symbol(Array + I * StateSize)] = MaskStamp;
  MaskedCount = N;
  LastState = 0;
}

template <bool Decoding>
void TPPMModel::CodeMaskedContext(uint32_t Sym) {
  const TRef C = ActiveContext;
  const uint32_t N = StateCount(C);
  const uint32_t M = MaskedCount;
  if (N < 2 || M >= N)
    throw EModelFault();
  const uint32_t Diff = N - M;
  // Secondary escape estimation: the entry is chosen by the number of unmasked symbols and
  // three flags of the context.
  TEscapeEntry* Entry = &RootEscape;
  uint32_t EscFreq = 1;
  if (N != 256) {
    const TRef Suffix = Shorter(C);
    const int32_t SuffixCount = Suffix ? int32_t(StateCount(Suffix)) : 0;
    // With N = 6, M = 2, a shorter context of 20 states and a total of 50: 4 < 14 gives 1, 50 < 66
    // gives 2, 2 > 4 gives 0, so column 3, and row DiffClass(3) = 3.
    const uint32_t Column = (int32_t(Diff) < SuffixCount - int32_t(N) ? 1 : 0) +
                            (FreqTotal(C) < 11 * N ? 2 : 0) + (M > Diff ? 4 : 0);
    Entry = &Escape[DiffClass(Diff - 1)][Column];
    const uint32_t R = Entry->Sum >> Entry->Shift;
    Entry->Sum = uint16_t(Entry->Sum - R);
    EscFreq = R & 1023;
    // A zero mean would leave the escape an empty interval, which Narrow rejects.
    if (EscFreq == 0)
      EscFreq = 1;
  }
  TRef Candidates[256];
  uint32_t CandidateCount = 0;
  uint32_t Total = 0;
  const TRef Array = StateArray(C);
  for (uint32_t I = 0; I < N; ++I) {
    const TRef S = Array + I * StateSize;
    if (MaskTable[Symbol(S)] == MaskStamp)
      continue;
    Candidates[CandidateCount++] = S;
    Total += Freq(S);
  }
  const uint32_t IntervalTotal = EscFreq + Total;
  DivideRange(IntervalTotal);
  const uint32_t Goal = Decoding ? Target() : 0;
  uint32_t Below = 0;
  for (uint32_t I = 0; I < CandidateCount; ++I) {
    const TRef Q = Candidates[I];
    // In the decoder, a Goal at or beyond Total lies in the escape interval, so no candidate may
    // match.
    const bool Hit = Decoding ? (Goal < Total && Below + Freq(Q) > Goal) : Symbol(Q) == Sym;
    if (!Hit) {
      Below += Freq(Q);
      continue;
    }
    Narrow(Below, Below + Freq(Q));
    // A fresh entry doubles its scale after 3 hits and then waits 3 << 3 = 24 more. The countdown
    // is computed from the old Shift, before the increment. Growth ends at Shift 7, where the mean
    // adapts most slowly.
    if (Entry->Shift < 7 && --Entry->Countdown == 0) {
      Entry->Sum = uint16_t(2 * Entry->Sum);
      Entry->Countdown = uint8_t(3 << Entry->Shift);
      ++Entry->Shift;
    }
    LastState = Q;
    SetFreq(Q, Freq(Q) + 4);
    SetFreqTotal(C, FreqTotal(C) + 4);
    if (Freq(Q) > MaxFreq)
      HalveFrequencies(C);
    // Unmasks everything for the next symbol; at 255 it wraps to 0, which CodeSymbol handles.
    ++MaskStamp;
    return;
  }
  Narrow(Total, IntervalTotal);
  for (uint32_t I = 0; I < CandidateCount; ++I)
    MaskTable[Symbol(Candidates[I])] = MaskStamp;
  Entry->Sum = uint16_t(Entry->Sum + IntervalTotal);
  // All N symbols are stamped now, those masked earlier included.
  MaskedCount = N;
}

// Expects LastState to be the state just coded in C. It may move or free the state array, so it
// sets LastState again and callers must not use older state references.
void TPPMModel::HalveFrequencies(TRef C) {
  const uint32_t N = StateCount(C);
  TRef Array = StateArray(C);
  // 1-2: the symbol just coded goes to the front and gets its bonus again.
  for (TRef P = LastState; P != Array; P -= StateSize)
    SwapStates(P, P - StateSize);
  SetFreq(Array, Freq(Array) + 4);
  SetFreqTotal(C, FreqTotal(C) + 4);
  // What the total holds beyond the first state. The loop subtracts each old frequency in turn,
  // leaving only the escape share.
  uint32_t EscFreq = FreqTotal(C) - Freq(Array);
  // After an escape, halving rounds up and a frequency of 1 survives; at full order it rounds
  // down, so 1 becomes 0 and the state is dropped.
  const uint32_t Adder = OrderGap != 0 ? 1 : 0;
  // 3-4: halve, keeping the array sorted by falling frequency.
  SetFreq(Array, (Freq(Array) + Adder) >> 1);
  uint32_t Total = Freq(Array);
  for (uint32_t I = 1; I < N; ++I) {
    const TRef P = Array + I * StateSize;
    EscFreq -= Freq(P);
    SetFreq(P, (Freq(P) + Adder) >> 1);
    Total += Freq(P);
    if (Freq(P) <= Freq(P - StateSize))
      continue;
    uint8_t Moving[StateSize];
    std::memcpy(Moving, A.At(P), StateSize);
    uint32_t J = I;
    do {
      std::memcpy(A.At(Array + J * StateSize), A.At(Array + (J - 1) * StateSize), StateSize);
      --J;
    } while (J > 0 && Moving[1] > Freq(Array + (J - 1) * StateSize));
    std::memcpy(A.At(Array + J * StateSize), Moving, StateSize);
  }
  SetFreqTotal(C, Total);
  // 5: states whose frequency fell to 0 leave the context.
  uint32_t Kept = N;
  if (Freq(Array + (N - 1) * StateSize) == 0) {
    uint32_t Zeros = 0;
    // Sorting has put the zero frequencies at the end, so they can be cut off there. Each one adds
    // 1 to the escape share.
    while (Zeros < N && Freq(Array + (N - 1 - Zeros) * StateSize) == 0)
      ++Zeros;
    EscFreq += Zeros;
    Kept = N - Zeros;
    SetStateCount(C, Kept);
    if (Kept == 1) {
      uint8_t Only[StateSize];
      std::memcpy(Only, A.At(Array), StateSize);
      // Shrinks the survivor's frequency in step with the escape share: 62 with a share of 5 goes
      // to 31, then 16, as the share goes to 2, then 1.
      do {
        Only[1] = uint8_t(Only[1] - (Only[1] >> 1));
        EscFreq >>= 1;
      } while (EscFreq > 1);
      A.ReturnBlock(Array, (N + 1) / 2);
      std::memcpy(A.At(InlineState(C)), Only, StateSize);
      LastState = InlineState(C);
      return;
    }
  }
  // 6-8.
  SetFreqTotal(C, FreqTotal(C) + EscFreq - (EscFreq >> 1));
  if ((N + 1) / 2 != (Kept + 1) / 2) {
    Array = A.ShrinkBlock(Array, (N + 1) / 2, (Kept + 1) / 2);
    SetStateArray(C, Array);
  }
  LastState = Array;
}

// Called after a hit, with LastState in ActiveContext. It may end in Restart at several points,
// each of which leaves a complete fresh model.
void TPPMModel::LearnSymbol() {
  const uint32_t FsSymbol = Symbol(LastState);
  const uint32_t FsFreq = Freq(LastState);
  const TRef FsNext = NextContext(LastState);

  // 1: the symbol also gains in the next shorter context.
  TRef P = 0;
  const TRef S = Shorter(ActiveContext);
  if (FsFreq < 31 && S != 0) {
    const uint32_t SCount = StateCount(S);
    if (SCount >= 2) {
      P = FindState(S, FsSymbol);
      // Compared before the bonus, so ties move forward too. P follows the state because
      // BuildNextContexts uses it later.
      if (P != StateArray(S) && Freq(P) >= Freq(P - StateSize)) {
        SwapStates(P, P - StateSize);
        P -= StateSize;
      }
      if (Freq(P) < 108) {
        SetFreq(P, Freq(P) + 2);
        SetFreqTotal(S, FreqTotal(S) + 2);
      }
    } else if (SCount == 1) {
      P = InlineState(S);
      if (Freq(P) < 32)
        SetFreq(P, Freq(P) + 1);
    } else {
      throw EModelFault();
    }
  }

  // 2: at the top order only the successors are built.
  if (OrderGap == 0) {
    if (!BuildNextContexts(skTwo, 0)) {
      Restart();
      return;
    }
    ActiveContext = TopContext = FsNext;
    return;
  }

  // 3-4.
  --OrderGap;
  TRef Succ = 0;
  bool Direct = false;
  // Once the gap closes, the successor already stored serves as Succ. Otherwise a new pending
  // context is taken, which all the states added below share.
  if (OrderGap == 0) {
    Succ = FsNext;
    Direct = true;
  } else {
    Succ = A.TakeContextUnit();
    if (Succ == 0) {
      Restart();
      return;
    }
    SetStateCount(Succ, 0);
  }
  if (StateCount(PendingContext) == 0) {
    SetSymbol(InlineState(PendingContext), FsSymbol);
    SetNextContext(InlineState(PendingContext), Succ);
  }

  // 5-6: add the symbol to every context above the one it was found in.
  const uint32_t Ns = StateCount(ActiveContext);
  // The total beyond one count per state and beyond the coded symbol's excess; it weighs the new
  // frequencies in the loop.
  const uint32_t S0 = FreqTotal(ActiveContext) - Ns - (FsFreq - 1);
  for (TRef Pc = TopContext; Pc != ActiveContext; Pc = Need(Shorter(Pc))) {
    const uint32_t K = StateCount(Pc);
    if (K >= 2) {
      // An even count means the K / 2 units are full, so 4 states need a third unit before the
      // fifth fits.
      if ((K & 1) == 0) {
        const TRef Grown = A.GrowBlock(StateArray(Pc), K / 2);
        if (Grown == 0) {
          Restart();
          return;
        }
        SetStateArray(Pc, Grown);
      }
      const uint32_t T = FreqTotal(Pc);
      SetFreqTotal(Pc, T + 2 * ((T <= 8 * K && 4 * K <= Ns) ? 1 : 0) + (2 * K < Ns ? 1 : 0));
    } else if (K == 1) {
      const TRef Array = A.TakeUnits(1);
      if (Array == 0) {
        Restart();
        return;
      }
      // The copy must come before SetStateArray and SetFreqTotal, which overwrite the inline
      // state.
      std::memcpy(A.At(Array), A.At(InlineState(Pc)), StateSize);
      SetStateArray(Pc, Array);
      const uint32_t F = Freq(Array) < 30 ? 2 * Freq(Array) : 120;
      SetFreq(Array, F);
      SetFreqTotal(Pc, F + NewEscape + (Ns > 3 ? 1 : 0));
    } else {
      throw EModelFault();
    }
    const uint32_t Total = FreqTotal(Pc);
    // Scales the symbol's weight in ActiveContext to this one, then reduces it to 1 to 7. With
    // FsFreq 4, Total 20 and S0 10, Cf is 208 and Sf is 30; 208 is at least 180 but below 270, so
    // the state gets 4.
    uint32_t Cf = 2 * FsFreq * (Total + 6);
    const uint32_t Sf = S0 + Total;
    if (Cf < 6 * Sf) {
      Cf = 1 + (Cf > Sf ? 1 : 0) + (Cf >= 4 * Sf ? 1 : 0);
      SetFreqTotal(Pc, Total + 3);
    } else {
      Cf = 4 + (Cf >= 9 * Sf ? 1 : 0) + (Cf >= 12 * Sf ? 1 : 0) + (Cf >= 15 * Sf ? 1 : 0);
      SetFreqTotal(Pc, Total + Cf);
    }
    const TRef Slot = StateArray(Pc) + K * StateSize;
    SetSymbol(Slot, FsSymbol);
    SetFreq(Slot, Cf);
    SetNextContext(Slot, Succ);
    SetStateCount(Pc, K + 1);
  }

  // 7-8.
  if (FsNext != 0) {
    // A pending successor must be completed before it can be entered. If Succ is that same
    // context, LastState keeps it; otherwise LastState is given a new one, so the successor is
    // read again below.
    if (StateCount(FsNext) == 0 && !BuildNextContexts(Direct ? skOne : skNone, P)) {
      Restart();
      return;
    }
    ActiveContext = Need(NextContext(LastState));
  } else {
    // With no successor yet, LastState gets the pending one and the order stays as it was, which
    // undoes the earlier decrement.
    SetNextContext(LastState, Succ);
    ++OrderGap;
  }
  TopContext = ActiveContext;
  PendingContext = Succ;
}

// Turns the pending context Up into real one-state contexts, one for each state on the walk that
// still leads to it. False means the arena ran out with some links already changed, so the caller
// must restart.
bool TPPMModel::BuildNextContexts(TSkip Skip, TRef P1) {
  const TRef Up = Need(NextContext(LastState));
  const uint32_t Sym = Symbol(LastState);
  TRef Pc = ActiveContext;
  TRef Chain[20];
  uint32_t ChainCount = 0;
  auto Append = [&](TRef State) {
    if (ChainCount >= 20)
      throw EModelFault();
    Chain[ChainCount++] = State;
  };

  // 1-3: walk the shorter contexts while their state of the symbol still leads to Up.
  bool Walk = true;
  if (Skip == skNone) {
    Append(LastState);
    if (Shorter(Pc) == 0)
      Walk = false;
  } else if (Skip == skTwo) {
    Pc = Need(Shorter(Pc));
  }
  if (Walk) {
    TRef P = 0;
    bool Entered = false;
    if (P1 != 0) {
      P = P1;
      Pc = Need(Shorter(Pc));
      Entered = true;
    }
    for (;;) {
      if (!Entered) {
        Pc = Need(Shorter(Pc));
        const uint32_t Count = StateCount(Pc);
        if (Count == 0)
          throw EModelFault();
        P = Count >= 2 ? FindState(Pc, Sym) : InlineState(Pc);
      }
      Entered = false;
      // This state already has its own successor, which becomes the shorter context of the new
      // ones. If the walk reaches the root first, the root takes that role.
      if (NextContext(P) != Up) {
        Pc = Need(NextContext(P));
        break;
      }
      Append(P);
      if (Shorter(Pc) == 0)
        break;
    }
  }

  // 4: the state every new context starts with: the symbol that followed, at a frequency
  // estimated from the context found.
  const uint32_t USymbol = Symbol(InlineState(Up));
  const TRef UNext = NextContext(InlineState(Up));
  uint32_t UFreq = 0;
  const uint32_t PcCount = StateCount(Pc);
  if (PcCount >= 2) {
    const TRef Q = FindState(Pc, USymbol);
    const uint32_t Cf = Freq(Q) - 1;
    const uint32_t S0 = FreqTotal(Pc) - PcCount - Cf;
    // With Cf 2 and S0 6, 4 <= 6 and 10 > 6 give 2. With Cf 10 the other branch gives 1 + 37 / 12
    // = 4.
    if (2 * Cf <= S0) {
      UFreq = 1 + (5 * Cf > S0 ? 1 : 0);
    } else {
      const uint32_t Divisor = 2 * S0;
      if (Divisor == 0)
        throw EModelFault();
      UFreq = 1 + (2 * Cf + 3 * S0 - 1) / Divisor;
    }
  } else if (PcCount == 1) {
    UFreq = Freq(InlineState(Pc));
  } else {
    throw EModelFault();
  }
  SetFreq(InlineState(Up), UFreq);

  // 5-6.
  for (uint32_t I = ChainCount; I-- > 0;) {
    const TRef C = A.TakeContextUnit();
    if (C == 0)
      return false;
    SetNextContext(Chain[I], C);
    SetStateCount(C, 1);
    SetShorter(C, Pc);
    const TRef U = InlineState(C);
    SetSymbol(U, USymbol);
    SetFreq(U, UFreq);
    SetNextContext(U, UNext);
    Pc = C;
  }
  // At full order Up itself becomes the longest context, linked above the chain just built.
  if (OrderGap == 0) {
    SetStateCount(Up, 1);
    SetShorter(Up, Pc);
  }
  return true;
}

void TPPMModel::Pack(const uint8_t* Input, int64_t Count, std::vector<uint8_t>& Output) {
  Out = &Output;
  Low = 0;
  Range = 0xFFFFFFFF;
  ResetModel();
  for (int64_t I = 0; I < Count; ++I) {
    uint32_t Sym = Input[I];
    CodeSymbol<false>(Sym);
  }
  // Matches no state, so it escapes through every context down to the root and beyond, which the
  // decoder recognises as the end.
  uint32_t Sym = EndMarker;
  CodeSymbol<false>(Sym);
  // Writes out all of Low, to match the four bytes the decoder loads before its first symbol.
  for (int I = 0; I < 4; ++I) {
    Output.push_back(uint8_t(Low >> 24));
    Low <<= 8;
  }
}

int64_t TPPMModel::Unpack(const uint8_t* Input, int64_t Count, uint8_t* Output, int64_t Capacity,
                          int64_t& Produced) {
  In = Input;
  InEnd = Input + Count;
  Low = 0;
  Code = 0;
  Range = 0xFFFFFFFF;
  for (int I = 0; I < 4; ++I)
    ShiftInByte();
  ResetModel();
  for (;;) {
    uint32_t Sym = 0;
    if (!CodeSymbol<true>(Sym))
      return Produced;
    // Tested after decoding, so a block that exactly fills Output can still deliver its end
    // marker.
    if (Produced >= Capacity)
      return -1;
    Output[Produced++] = uint8_t(Sym);
  }
}

}  // namespace

namespace {
// The arena every block of this thread is coded in.
TPPMArena& BlockArena() {
  thread_local TPPMArena Arena;
  return Arena;
}
}  // namespace

// Order 8 with 64 MB gives 0x6000 + 0x3F0 + 7 = 0x63F7. Within the permitted ranges the two fields
// cannot overlap.
uint32_t HeaderWord(uint32_t ModelOrder, uint32_t SizeMB) {
  return 0x6000 + (SizeMB - 1) * 16 + (ModelOrder - 1);
}

int64_t PackPPM(const uint8_t* Input, int64_t Count, std::vector<uint8_t>& Output,
                uint32_t ModelOrder, uint32_t SizeMB, TPPMStatistics* Statistics) {
  Output.clear();
  if (ModelOrder < 2 || ModelOrder > 16 || SizeMB < 1 || SizeMB > 256 || Count < 0)
    return 0;
  const uint32_t H = HeaderWord(ModelOrder, SizeMB);
  for (int I = 0; I < 4; ++I)
    Output.push_back(uint8_t(H >> (8 * I)));
  TPPMArena& Arena = BlockArena();
  if (!Arena.RenewArena(SizeMB))
    return 0;
  try {
    TPPMModel Model(Arena, ModelOrder);
    Model.Pack(Input, Count, Output);
    if (Statistics)
      Statistics->Restarts = Model.Restarts();
    if (Statistics)
      Statistics->MaskClears = Model.MaskClears();
  } catch (const EModelFault&) {
    Output.clear();
    return 0;
  }
  return int64_t(Output.size());
}

int64_t UnpackPPM(const uint8_t* Input, int64_t Count, uint8_t* Output, int64_t Capacity,
                  int64_t* Produced) {
  int64_t Done = 0;
  if (Produced)
    *Produced = 0;
  if (Count < 4)
    return 0;
  const uint32_t H = uint32_t(Input[0]) | uint32_t(Input[1]) << 8 | uint32_t(Input[2]) << 16 |
                     uint32_t(Input[3]) << 24;
  // True unless bits 12 to 31 read 6: 0x63F7 gives 6 + 65 = 71 and then decodes as order 8 and 64
  // MB.
  if ((int32_t(H) >> 12) + 65 != 71)
    return 0;
  const uint32_t ModelOrder = (H & 15) + 1;
  const uint32_t SizeMB = ((H >> 4) & 255) + 1;
  if (ModelOrder < 2)
    return 0;
  TPPMArena& Arena = BlockArena();
  if (!Arena.RenewArena(SizeMB))
    return 0;
  int64_t Result = 0;
  try {
    TPPMModel Model(Arena, ModelOrder);
    Result = Model.Unpack(Input + 4, Count - 4, Output, Capacity, Done);
  } catch (const EModelFault&) {
    Result = -1;
  }
  if (Produced)
    *Produced = Done;
  // An empty block also answers 0, so the result alone does not tell it from a failure.
  return Result < 0 ? 0 : Result;
}

}  // namespace mvx::ppm
