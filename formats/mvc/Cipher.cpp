/*
 * Encrypts and decrypts buffers of any length with a password-keyed Rijndael cipher, building its
 * S-boxes at compile time and keeping a list of ciphers that can be made by name. A password is
 * hashed into a key, Init has the derived class expand it and sets the start vector, and Code then
 * drives EncryptBlock and DecryptBlock over the data. The running feedback is a member, so
 * consecutive buffers continue one chain until ResetChain puts the start vector back. Keying must
 * come first, because Code and BeginAction throw on an uninitialised cipher.
 */
#include "formats/mvc/Cipher.h"

#include <array>
#include <cstring>

#include "formats/mvc/Hash.h"
#include "formats/mvc/StringFormat.h"

namespace {

// Doubles B in GF(2^8): a bit shifted out of the top is folded back by XOR with 0x1B. So 0x57
// gives 0xAE, and 0xAE gives 0x5C ^ 0x1B = 0x47.
constexpr uint8_t XTime(uint8_t B) { return uint8_t((B << 1) ^ ((B & 0x80) ? 0x1B : 0)); }

// Shift-and-add product in the same field: A doubles at each step and is added where B has a bit
// set. For B = 9 (binary 1001) the result is A ^ 8A.
constexpr uint8_t Multiply(uint8_t A, uint8_t B) {
  uint8_t Product = 0;
  for (; B; B >>= 1, A = XTime(A))
    if (B & 1)
      Product ^= A;
  return Product;
}

// The S-box: the multiplicative inverse in GF(2^8) followed by the affine map. P walks the
// powers of 3 (a generator) while Q walks the powers of its inverse, so Q = 1 / P throughout.
constexpr std::array<uint8_t, 256> MakeSBox() {
  std::array<uint8_t, 256> Box{};
  auto Rotate = [](uint8_t X, int N) { return uint8_t((X << N) | (X >> (8 - N))); };
  uint8_t P = 1, Q = 1;
  // P starts at 1 and must move before the test, hence do-while; it returns to 1 after passing
  // through all 255 nonzero values.
  do {
    P = uint8_t(P ^ (P << 1) ^ ((P & 0x80) ? 0x1B : 0));
    // The three shifts and the 0x09 correction divide Q by 3. In the first pass Q goes 1, 3, 0x0F,
    // 0xFF, then 0xF6, the inverse of P = 3, and Box[3] becomes 0x7B.
    Q = uint8_t(Q ^ (Q << 1));
    Q = uint8_t(Q ^ (Q << 2));
    Q = uint8_t(Q ^ (Q << 4));
    if (Q & 0x80)
      Q = uint8_t(Q ^ 0x09);
    Box[P] = uint8_t(Q ^ Rotate(Q, 1) ^ Rotate(Q, 2) ^ Rotate(Q, 3) ^ Rotate(Q, 4) ^ 0x63);
  } while (P != 1);
  // Zero has no inverse and the loop never reaches it, so its entry is the affine constant alone.
  Box[0] = 0x63;
  return Box;
}

constexpr std::array<uint8_t, 256> SBox = MakeSBox();

// SBox is a permutation, so swapping index and value fills every slot; for example Box[0x63] = 0.
constexpr std::array<uint8_t, 256> MakeInverseSBox() {
  std::array<uint8_t, 256> Box{};
  for (int X = 0; X < 256; ++X)
    Box[SBox[size_t(X)]] = uint8_t(X);
  return Box;
}

constexpr std::array<uint8_t, 256> InverseSBox = MakeInverseSBox();

// XOR undoes itself, so encryption and decryption share this step.
void AddRoundKey(uint8_t* State, const uint8_t* Key) {
  for (int I = 0; I < 16; ++I)
    State[I] ^= Key[I];
}

// The state is column-major: byte 4c + r is row r of column c.
void SubShift(uint8_t* S) {
  // Row R moves left by R columns, so bytes are read from columns that an in-place loop would
  // already have overwritten. For C = 3, R = 1, T[13] comes from S[1].
  uint8_t T[16];
  for (int C = 0; C < 4; ++C)
    for (int R = 0; R < 4; ++R)
      T[4 * C + R] = SBox[S[4 * ((C + R) % 4) + R]];
  std::memcpy(S, T, 16);
}

// Moves each byte back to the column SubShift took it from: S[13] returns to T[1].
void InverseSubShift(uint8_t* S) {
  uint8_t T[16];
  for (int C = 0; C < 4; ++C)
    for (int R = 0; R < 4; ++R)
      T[4 * ((C + R) % 4) + R] = InverseSBox[S[4 * C + R]];
  std::memcpy(S, T, 16);
}

void MixColumns(uint8_t* S) {
  for (int C = 0; C < 4; ++C) {
    uint8_t* Col = S + 4 * C;
    // All four outputs need the old column, so it is copied before Col[0] is written. A factor of
    // 3 appears as XTime(A) ^ A.
    const uint8_t A0 = Col[0], A1 = Col[1], A2 = Col[2], A3 = Col[3];
    Col[0] = uint8_t(XTime(A0) ^ XTime(A1) ^ A1 ^ A2 ^ A3);
    Col[1] = uint8_t(A0 ^ XTime(A1) ^ XTime(A2) ^ A2 ^ A3);
    Col[2] = uint8_t(A0 ^ A1 ^ XTime(A2) ^ XTime(A3) ^ A3);
    Col[3] = uint8_t(XTime(A0) ^ A0 ^ A1 ^ A2 ^ XTime(A3));
  }
}

// Multiplies each column by the inverse matrix (14, 11, 13, 9, rotated per row), which cancels
// MixColumns.
void InverseMixColumns(uint8_t* S) {
  for (int C = 0; C < 4; ++C) {
    uint8_t* Col = S + 4 * C;
    const uint8_t A0 = Col[0], A1 = Col[1], A2 = Col[2], A3 = Col[3];
    Col[0] = uint8_t(Multiply(A0, 14) ^ Multiply(A1, 11) ^ Multiply(A2, 13) ^ Multiply(A3, 9));
    Col[1] = uint8_t(Multiply(A0, 9) ^ Multiply(A1, 14) ^ Multiply(A2, 11) ^ Multiply(A3, 13));
    Col[2] = uint8_t(Multiply(A0, 13) ^ Multiply(A1, 9) ^ Multiply(A2, 14) ^ Multiply(A3, 11));
    Col[3] = uint8_t(Multiply(A0, 11) ^ Multiply(A1, 13) ^ Multiply(A2, 9) ^ Multiply(A3, 14));
  }
}

}  // namespace

TCipher::TCipher(const char* ClassName, int BlockSize, int KeySize)
    : FClassName(ClassName), FBlockSize(BlockSize), FKeySize(KeySize),
      FVector(size_t(BlockSize)), FFeedback(size_t(BlockSize)), FBuffer(size_t(BlockSize)) {}

TCipher::~TCipher() { std::fill(FBuffer.begin(), FBuffer.end(), 0); }

void TCipher::Setup(const std::string& Password) {
  Wipe();
  if (!Password.empty())
    InitKey(Password, nullptr);
}

// The 0xFF fill is part of the key setup: without an IV, Init encrypts this very block to get the
// start vector.
void TCipher::Wipe() {
  std::fill(FVector.begin(), FVector.end(), 0xFF);
  std::fill(FFeedback.begin(), FFeedback.end(), 0xFF);
  std::fill(FBuffer.begin(), FBuffer.end(), 0);
}

void TCipher::InitKey(const std::string& Password, const uint8_t* IV) {
  THash_RipeMD256 KeyHash;
  KeyHash.Update(Password);
  KeyHash.Finish();
  uint8_t Digest[32];
  std::memcpy(Digest, KeyHash.Digest(), 32);
  Init(Digest, std::min(KeyHash.DigestSize(), FKeySize), IV);
  // The raw key does not stay in memory: the digest is encrypted under itself.
  EncryptBuffer(Digest, Digest, 32);
  // Encrypting the digest may have advanced the feedback. Without this reset the first real buffer
  // would start from that state instead of the start vector.
  ResetChain();
  FFlags |= 1;
}

void TCipher::Init(const uint8_t* Key, int32_t Length, const uint8_t* IV) {
  // The initialised bit stays clear until the schedule and the vector are both ready, so the
  // cipher does not count as keyed halfway through.
  FFlags &= uint8_t(~2);
  Wipe();
  if (Length < 0)
    Length = 0;
  if (Length > FKeySize)
    Length = FKeySize;
  ExpandKey(Key, Length);
  if (IV) {
    std::memcpy(FVector.data(), IV, FVector.size());
  } else {
    // Calls the block function directly, since EncryptBuffer would throw while the initialised bit
    // is clear.
    EncryptBlock(FVector.data());  // sixteen 0xFF bytes under the new key
  }
  FFeedback = FVector;
  FFlags |= 2;
}

// When the chain has moved, its last value is saved in FBuffer before the restart; mode 4 fills up
// a partial tail from there.
void TCipher::ResetChain() {
  if (FFeedback != FVector) {
    FBuffer = FFeedback;
    FFeedback = FVector;
  }
}

void TCipher::CheckInitialized() const {
  if (!Initialized())
    throw ECipherException(std::string(FClassName) +
                               " is not initialized call Init() or InitKey() before.",
                           3);
}

// Chaining, F starting at Feedback. Mode 0 (the one the system uses): full blocks
// C = E(P xor F), then F = C xor F; a partial tail is XORed with B = E(F) in both directions,
// then F = B xor F. Nothing is padded. The other modes follow the same pattern (see each case).
void TCipher::Code(const uint8_t* Source, uint8_t* Target, int64_t Size, bool Decrypting) {
  CheckInitialized();
  const int64_t N = FBlockSize;
  // F points into the member, so the chain outlives the call. In mode 0, two calls split at a
  // multiple of the block size give the same bytes as one call.
  uint8_t* F = FFeedback.data();
  std::vector<uint8_t> Block(static_cast<size_t>(N)), Input(static_cast<size_t>(N));
  auto EncryptFeedback = [&] {
    std::memcpy(Block.data(), F, size_t(N));
    EncryptBlock(Block.data());
  };
  // Partial tails of modes 0 and 1: the bytes XOR E(F); F = E(F) xor F.
  auto StreamTail = [&](int64_t At) {
    // The mask depends only on F, which is equal on both sides at this point, so the same step
    // encrypts and decrypts. F is replaced last because the mask is made from it.
    EncryptFeedback();
    mvx::XorBuffers(Source + At, Block.data(), Size - At, Target + At);
    mvx::XorBuffers(Block.data(), F, N, F);
  };
  // Shifts F left by one byte and appends Byte.
  auto ShiftIn = [&](uint8_t Byte) {
    std::memmove(F, F + 1, size_t(N - 1));
    F[N - 1] = Byte;
  };
  // Modes 5 to 7 leave the data as it is and only run the chain over it.
  if (FMode >= 5 && Source != Target)
    std::memmove(Target, Source, size_t(Size));
  int64_t At = 0;
  switch (FMode) {
  case 0:
  case 1:
    for (; At + N <= Size; At += N) {
      // Source and Target may be the same buffer. The copy keeps the cipher block, which the
      // feedback still needs after the plain text has been written over it.
      std::memcpy(Input.data(), Source + At, size_t(N));
      if (Decrypting) {
        std::memcpy(Block.data(), Input.data(), size_t(N));
        DecryptBlock(Block.data());
        mvx::XorBuffers(Block.data(), F, N, Target + At);
        if (FMode == 0)
          mvx::XorBuffers(Input.data(), F, N, F);
        else
          std::memcpy(F, Input.data(), size_t(N));
      } else {
        mvx::XorBuffers(Input.data(), F, N, Block.data());
        EncryptBlock(Block.data());
        std::memcpy(Target + At, Block.data(), size_t(N));
        if (FMode == 0)
          mvx::XorBuffers(Block.data(), F, N, F);
        else
          std::memcpy(F, Block.data(), size_t(N));
      }
    }
    // With 16-byte blocks, a 40-byte buffer has full blocks at 0 and 16 and leaves 8 bytes at 32
    // for the tail.
    if (At < Size)
      StreamTail(At);
    return;
  case 2:  // per byte; the cipher byte is shifted in
  case 3:  // per byte; the key-stream byte is shifted in
    for (; At < Size; ++At) {
      // Costs one block encryption per data byte, as only the first byte of the result is used.
      EncryptFeedback();
      const uint8_t In = Source[At];
      const uint8_t Out = uint8_t(In ^ Block[0]);
      Target[At] = Out;
      // In mode 2 both directions must shift in the cipher byte: that is the input when decrypting
      // and the output when encrypting.
      ShiftIn(FMode == 3 ? Block[0] : (Decrypting ? In : Out));
    }
    return;
  case 4:  // every full block alone
    for (; At + N <= Size; At += N) {
      std::memcpy(Block.data(), Source + At, size_t(N));
      if (Decrypting)
        DecryptBlock(Block.data());
      else
        EncryptBlock(Block.data());
      std::memcpy(Target + At, Block.data(), size_t(N));
    }
    if (At < Size) {
      // The tail is encrypted inside a block in both directions (not invertible).
      std::memcpy(Block.data(), FBuffer.data(), size_t(N));
      // The tail covers the front of the block and the bytes after it remain those of FBuffer.
      std::memcpy(Block.data(), Source + At, size_t(Size - At));
      EncryptBlock(Block.data());
      std::memcpy(Target + At, Block.data(), size_t(Size - At));
    }
    return;
  case 5:
  case 6:
    for (; At + N <= Size; At += N) {
      mvx::XorBuffers(Source == Target ? Target + At : Source + At, F, N, Block.data());
      EncryptBlock(Block.data());
      if (FMode == 5)
        mvx::XorBuffers(Block.data(), F, N, F);
      else
        std::memcpy(F, Block.data(), size_t(N));
    }
    if (At < Size) {
      EncryptFeedback();
      mvx::XorBuffers(Block.data(), F, N, F);
    }
    return;
  // SetMode masks the mode to 0 to 7, so only 7 gets here.
  default:  // 7: per byte, the data XOR the key-stream byte is shifted in
    for (; At < Size; ++At) {
      EncryptFeedback();
      ShiftIn(uint8_t(Target[At] ^ Block[0]));
    }
    return;
  }
}

void TCipher::EncryptBuffer(const uint8_t* Source, uint8_t* Target, int64_t Size) {
  Code(Source, Target, Size, false);
}

void TCipher::DecryptBuffer(const uint8_t* Source, uint8_t* Target, int64_t Size) {
  Code(Source, Target, Size, true);
}

void TCipher::BeginAction(TPAction Action) {
  CheckInitialized();
  // A wipe runs from filler bytes instead of the start vector, a digest action leaves the feedback
  // where it stands, and other actions restart the chain.
  if (Action == paWipe)
    mvx::FillWipeBytes(FFeedback.data(), int64_t(FFeedback.size()));
  else if (Action != paDigest)
    ResetChain();
  TProtection::BeginAction(Action);
}

void TCipher::EndAction(TPAction Action) {
  TProtection::EndAction(Action);
  if (Action == paWipe)
    mvx::FillWipeBytes(FFeedback.data(), int64_t(FFeedback.size()));
  else if (Action != paDigest)
    ResetChain();
}

// Every action other than paDecrypt takes the encrypting direction.
void TCipher::CodeBuffer(uint8_t* Buffer, int64_t Size, TPAction Action) {
  if (Action == paDecrypt)
    DecryptBuffer(Buffer, Buffer, Size);
  else
    EncryptBuffer(Buffer, Buffer, Size);
}

TCipher_Rijndael::TCipher_Rijndael(const std::string& Password,
                                   std::shared_ptr<TProtection> Protection)
    : TCipher("TCipher_Rijndael", 16, 32) {
  if (Protection)
    SetProtection(std::move(Protection));
  Setup(Password);
}

TCipher_Rijndael::~TCipher_Rijndael() { std::memset(FRoundKeys, 0, sizeof FRoundKeys); }

// Key expansion over KC key words kept in tk. For 16- and 24-byte keys this is the standard
// schedule. For 32-byte keys the first chaining runs over all of tk[1..7] before tk[4] takes
// SubWord(tk[3]) and tk[5..7] are chained again: stored files depend on this.
void TCipher_Rijndael::ExpandKey(const uint8_t* Key, int Length) {
  std::memset(FRoundKeys, 0, sizeof FRoundKeys);
  FRounds = Length <= 16 ? 10 : (Length <= 24 ? 12 : 14);
  // Gives 4, 6 or 8 key words for 10, 12 or 14 rounds. A 32-byte key thus fills 60 schedule words;
  // a shorter key is padded with the zeros of Tk.
  const int KC = FRounds - 6;
  uint8_t Tk[8][4] = {};
  std::memcpy(Tk, Key, size_t(Length));
  const int Words = (FRounds + 1) * 4;
  int Taken = 0;
  auto Take = [&] {
    // The second condition cuts the last pass short: 60 words are seven passes of 8 and one of 4.
    for (int J = 0; J < KC && Taken < Words; ++J, ++Taken)
      std::memcpy(FRoundKeys[Taken / 4] + 4 * (Taken % 4), Tk[J], 4);
  };
  auto ChainFrom = [&](int First, int Last) {
    for (int J = First; J <= Last; ++J)
      for (int B = 0; B < 4; ++B)
        Tk[J][B] ^= Tk[J - 1][B];
  };
  Take();
  uint8_t Rcon = 1;
  while (Taken < Words) {
    // Last is read before ChainFrom changes that word. Its bytes are taken in the order 1, 2, 3,
    // 0, which is the one-byte rotation of the schedule.
    const uint8_t* Last = Tk[KC - 1];
    Tk[0][0] ^= uint8_t(SBox[Last[1]] ^ Rcon);
    Tk[0][1] ^= SBox[Last[2]];
    Tk[0][2] ^= SBox[Last[3]];
    Tk[0][3] ^= SBox[Last[0]];
    // For a 16-byte key the ten passes use 1, 2, 4 and so on to 0x80, then 0x1B and 0x36.
    Rcon = XTime(Rcon);
    if (KC != 8) {
      ChainFrom(1, KC - 1);
    } else {
      ChainFrom(1, 7);
      for (int B = 0; B < 4; ++B)
        Tk[4][B] ^= SBox[Tk[3][B]];
      // This works on words the first chaining already changed, so terms cancel: Tk[5] ends as its
      // value before the pass XOR SubWord(Tk[3]).
      ChainFrom(5, 7);
    }
    Take();
  }
}

std::vector<uint32_t> TCipher_Rijndael::RoundKeyWords() const {
  std::vector<uint32_t> Words;
  for (int I = 0; I < (FRounds + 1) * 4; ++I) {
    const uint8_t* W = FRoundKeys[I / 4] + 4 * (I % 4);
    Words.push_back(uint32_t(W[0]) << 24 | uint32_t(W[1]) << 16 | uint32_t(W[2]) << 8 | W[3]);
  }
  return Words;
}

void TCipher_Rijndael::EncryptBlock(uint8_t* Block) {
  AddRoundKey(Block, FRoundKeys[0]);
  for (int Round = 1; Round < FRounds; ++Round) {
    SubShift(Block);
    MixColumns(Block);
    AddRoundKey(Block, FRoundKeys[Round]);
  }
  // The last round has no MixColumns, and DecryptBlock relies on that by starting without its
  // inverse.
  SubShift(Block);
  AddRoundKey(Block, FRoundKeys[FRounds]);
}

void TCipher_Rijndael::DecryptBlock(uint8_t* Block) {
  AddRoundKey(Block, FRoundKeys[FRounds]);
  for (int Round = FRounds - 1; Round >= 1; --Round) {
    InverseSubShift(Block);
    // The round key is removed before the columns are unmixed because the schedule holds the
    // encryption keys unchanged; swapping the two steps would need transformed keys.
    AddRoundKey(Block, FRoundKeys[Round]);
    InverseMixColumns(Block);
  }
  InverseSubShift(Block);
  AddRoundKey(Block, FRoundKeys[0]);
}

namespace mvx {

// The size stays the same as nothing is padded. An empty password leaves the cipher unkeyed, so
// the call throws ECipherException.
void EncryptWithPassword(const std::string& Password, uint8_t* Buffer, int64_t Size) {
  TCipher_Rijndael Cipher(Password);
  Cipher.EncryptBuffer(Buffer, Buffer, Size);
}

// The new cipher derives the same key and start vector from the same password, which is what makes
// it undo EncryptWithPassword on the whole buffer.
void DecryptWithPassword(const std::string& Password, uint8_t* Buffer, int64_t Size) {
  TCipher_Rijndael Cipher(Password);
  Cipher.DecryptBuffer(Buffer, Buffer, Size);
}

}  // namespace mvx

namespace mvx {
namespace {

// ClassName identifies an entry when registering, while Name is what CreateCipher looks up.
struct TCipherEntry {
  std::string ClassName;
  std::string Name;
  std::string Description;
  TCipherFactory Factory;
};

std::vector<TCipherEntry>& Ciphers() {
  // Built on the first call, so registration works even from the initialisers of other static
  // objects.
  static std::vector<TCipherEntry> List = {
      {"TCipher_Rijndael", "Rijndael", "",
       [](const std::string& Password) { return std::make_unique<TCipher_Rijndael>(Password); }}};
  return List;
}

}  // namespace

void RegisterCipher(const std::string& ClassName, const std::string& Name,
                    const std::string& Description, TCipherFactory Factory) {
  std::string Listed = Name;
  if (Listed.find_first_not_of(" \t") == std::string::npos) {
    // "TCipher_Rijndael" becomes "Cipher_Rijndael" here and "Rijndael" after the cut at the
    // underscore; without an underscore only the leading T goes.
    Listed = ClassName.substr(!ClassName.empty() && ClassName[0] == 'T' ? 1 : 0);
    const size_t Underscore = Listed.find('_');
    if (Underscore != std::string::npos)
      Listed = Listed.substr(Underscore + 1);
  }
  for (TCipherEntry& Entry : Ciphers())
    if (Entry.ClassName == ClassName) {
      // Replacing in place keeps the entry's position, which matters because CreateCipher takes
      // the first match when two classes share a name.
      Entry = {ClassName, Listed, Description, std::move(Factory)};
      return;
    }
  Ciphers().push_back({ClassName, Listed, Description, std::move(Factory)});
}

std::vector<std::string> CipherList() {
  std::vector<std::string> Lines;
  for (const TCipherEntry& Entry : Ciphers())
    Lines.push_back(Entry.Name + "=" + Entry.Description);
  return Lines;
}

// Names are compared exactly, including case. An entry with an empty factory is passed over and
// the search goes on.
std::unique_ptr<TCipher> CreateCipher(const std::string& Name, const std::string& Password) {
  for (const TCipherEntry& Entry : Ciphers())
    if (Entry.Name == Name && Entry.Factory)
      return Entry.Factory(Password);
  return nullptr;
}

}  // namespace mvx
