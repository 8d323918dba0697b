// The container's cipher and hashes against published vectors, and the chaining rules that
// protected files depend on.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/mvc/Cipher.h"
#include "formats/mvc/Hash.h"
#include "formats/mvc/MCLStream.h"
#include "tests/support/TestSupport.h"

namespace {

// The loop variable is unsigned, so bytes from 0x80 up give an index of 8 to 15 instead of a
// negative one. Digits are lower case, as in the vectors compared with.
std::string Hex(const std::string& Bytes) {
  static const char Digits[] = "0123456789abcdef";
  std::string Out;
  for (unsigned char C : Bytes) {
    Out += Digits[C >> 4];
    Out += Digits[C & 15];
  }
  return Out;
}

// Takes two digits a byte; an odd digit at the end is dropped. Testing I + 1 against the size
// avoids a subtraction that would wrap for an empty text.
std::vector<uint8_t> FromHex(const std::string& Text) {
  std::vector<uint8_t> Out;
  for (size_t I = 0; I + 1 < Text.size(); I += 2)
    Out.push_back(uint8_t(std::stoi(Text.substr(I, 2), nullptr, 16)));
  return Out;
}

// Finish must come before DigestBytes, since it completes the last block of the message.
template <class THashClass>
std::string DigestOf(const std::string& Message) {
  THashClass Hash;
  Hash.Update(Message);
  Hash.Finish();
  return Hex(Hash.DigestBytes());
}

// Raw-key access for the published block-cipher vectors.
class TTestRijndael : public TCipher_Rijndael {
public:
  using TCipher_Rijndael::DecryptBlock;
  using TCipher_Rijndael::EncryptBlock;
};

}  // namespace

// The messages run from nothing to 80 characters, so the last one covers input longer than one
// 64-byte block.
TEST(Hashes, MD4MatchesRfc1320) {
  const std::pair<const char*, const char*> Vectors[] = {
      {"", "31d6cfe0d16ae931b73c59d7e0c089c0"},
      {"a", "bde52cb31de33e46245e05fbdbd6fb24"},
      {"abc", "a448017aaf21d8525fc10ae87aa6729d"},
      {"message digest", "d9130a8164549fe818874806e1c7014b"},
      {"abcdefghijklmnopqrstuvwxyz", "d79e1c308aa5bbcdeea8ed63df412da9"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "e33b4ddc9c38f2199c3e7b164fcc0536"},
  };
  for (const auto& [Message, Digest] : Vectors) {
    SCOPED_TRACE(Message);
    EXPECT_EQ(DigestOf<THash_MD4>(Message), Digest);
  }
}

TEST(Hashes, RipeMD256MatchesPublishedVectors) {
  const std::pair<const char*, const char*> Vectors[] = {
      {"", "02ba4c4e5f8ecd1877fc52d64d30e37a2d9774fb1e5d026380ae0168e3c5522d"},
      {"a", "f9333e45d857f5d90a91bab70a1eba0cfb1be4b0783c9acfcd883a9134692925"},
      {"abc", "afbd6e228b9d8cbbcef5ca2d03e6dba10ac0bc7dcbe4680e1e42d2e975459b65"},
      {"message digest", "87e971759a1ce47a514d5c914c392c9018c7c46bc14465554afcdf54a5070c0e"},
  };
  for (const auto& [Message, Digest] : Vectors) {
    SCOPED_TRACE(Message);
    EXPECT_EQ(DigestOf<THash_RipeMD256>(Message), Digest);
  }
  // Fed in pieces across the 64-byte buffer, the digest is the same.
  const std::string Long(1000, 'q');
  // The first piece leaves the buffer one byte short of full. The second has to supply that byte,
  // then 14 whole blocks, and leave 40 bytes for Finish: 63 + 1 + 896 + 40 = 1000.
  THash_RipeMD256 Hash;
  Hash.Update(Long.substr(0, 63));
  Hash.Update(Long.substr(63));
  Hash.Finish();
  EXPECT_EQ(Hex(Hash.DigestBytes()), DigestOf<THash_RipeMD256>(Long));
}

// Covers 16- and 24-byte keys, for which the key schedule must agree with the standard. The block
// is worked on in place, so decrypting it has to bring Plain back.
TEST(Rijndael, ShortKeysMatchFips197) {
  const std::vector<uint8_t> Plain = FromHex("00112233445566778899aabbccddeeff");
  const std::pair<const char*, const char*> Vectors[] = {
      {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
  };
  for (const auto& [Key, Cipher] : Vectors) {
    SCOPED_TRACE(Key);
    const std::vector<uint8_t> KeyBytes = FromHex(Key);
    TTestRijndael R;
    R.Init(KeyBytes.data(), int32_t(KeyBytes.size()), nullptr);
    std::vector<uint8_t> Block = Plain;
    R.EncryptBlock(Block.data());
    EXPECT_EQ(Block, FromHex(Cipher));
    R.DecryptBlock(Block.data());
    EXPECT_EQ(Block, Plain);
  }
}

// With 32-byte keys the schedule chains words 4 to 7 twice. Against FIPS 197 appendix A.3:
// words 8 to 11 are unchanged, word 12 becomes the standard word 12 XOR word 11, word 13 the
// standard word 13 XOR word 4, and the appendix C.3 ciphertext is not reproduced.
TEST(Rijndael, ThirtyTwoByteScheduleDepartsFromAes256) {
  // The example key of FIPS 197 appendix A.3, so the words below can be set beside the standard's
  // list.
  const std::vector<uint8_t> Key =
      FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  TTestRijndael R;
  R.Init(Key.data(), 32, nullptr);
  // Fourteen rounds need 15 round keys of four words, which makes the 60 words checked next. Both
  // are assertions because the lines after them index W.
  ASSERT_EQ(R.Rounds(), 14);
  const std::vector<uint32_t> W = R.RoundKeyWords();
  ASSERT_EQ(W.size(), 60u);
  // Words 0 to 7 are the key itself; this is bytes 16 to 19.
  EXPECT_EQ(W[4], 0x1f352c07u);
  EXPECT_EQ(W[8], 0x9ba35411u);
  EXPECT_EQ(W[9], 0x8e6925afu);
  EXPECT_EQ(W[10], 0xa51a8b5fu);
  EXPECT_EQ(W[11], 0x2067fcdeu);
  // The left operand is the standard word, the right one W[11], so the expected value is
  // 0x88d760c4. In the next line W[4] is mixed in the same way and gives 0x8ce4b8ca.
  EXPECT_EQ(W[12], 0xa8b09c1au ^ 0x2067fcdeu);
  EXPECT_EQ(W[13], 0x93d194cdu ^ 0x1f352c07u);

  const std::vector<uint8_t> C3Key =
      FromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  TTestRijndael C3;
  C3.Init(C3Key.data(), 32, nullptr);
  std::vector<uint8_t> Block = FromHex("00112233445566778899aabbccddeeff");
  C3.EncryptBlock(Block.data());
  // The result must differ from AES-256, yet decrypting must still undo it. Password keys are 32
  // bytes long, so a change to the standard schedule would make data encrypted under a password
  // unreadable.
  EXPECT_NE(Block, FromHex("8ea2b7ca516745bfeafc49904b496089"));
  C3.DecryptBlock(Block.data());
  EXPECT_EQ(Block, FromHex("00112233445566778899aabbccddeeff"));
}

// Rebuilds EncryptWithPassword step by step from the hash and the raw block cipher, to pin down
// how the key, the start of the chain and the tail are derived.
TEST(Rijndael, PasswordKeyIsRipeMD256AndIvIsEncryptedOnes) {
  // The key is the digest of the password; the chain starts at E(16 x 0xFF) under that key.
  THash_RipeMD256 Hash;
  Hash.Update(std::string("secret"));
  Hash.Finish();
  TTestRijndael Raw;
  Raw.Init(Hash.Digest(), 32, nullptr);
  uint8_t Iv[16];
  std::fill(Iv, Iv + 16, 0xFF);
  // Encrypts the sixteen 0xFF bytes in place, so from here on Iv holds the start of the chain.
  Raw.EncryptBlock(Iv);

  // One full block: C = E(P xor IV).
  std::vector<uint8_t> Block(16, 0x42);
  mvx::EncryptWithPassword("secret", Block.data(), 16);
  std::vector<uint8_t> Expected(16);
  for (int I = 0; I < 16; ++I)
    Expected[size_t(I)] = uint8_t(0x42 ^ Iv[I]);
  Raw.EncryptBlock(Expected.data());
  EXPECT_EQ(Block, Expected);

  // A partial block only: the bytes XOR E(IV).
  std::vector<uint8_t> Tail(15, 0x42);
  mvx::EncryptWithPassword("secret", Tail.data(), 15);
  uint8_t Stream[16];
  // EncryptBlock overwrites its argument, so the chain value is copied first. Fifteen bytes are
  // too few for a block, so they are XORed with the first 15 bytes of the encrypted chain value
  // and keep their length.
  std::copy(Iv, Iv + 16, Stream);
  Raw.EncryptBlock(Stream);
  for (int I = 0; I < 15; ++I)
    EXPECT_EQ(Tail[size_t(I)], uint8_t(0x42 ^ Stream[I]));
}

TEST(Rijndael, BuffersRoundTripAndRestartTheChain) {
  // The sizes cover an empty buffer, a tail alone, one exact block, and blocks with a tail: 100 is
  // 6 x 16 + 4 and 1000 is 62 x 16 + 8.
  for (size_t Size : {size_t(0), size_t(15), size_t(16), size_t(100), size_t(1000)}) {
    SCOPED_TRACE(Size);
    std::vector<uint8_t> Data(Size);
    for (size_t I = 0; I < Size; ++I)
      Data[I] = uint8_t(I * 7);
    std::vector<uint8_t> Buffer = Data;
    mvx::EncryptWithPassword("pw", Buffer.data(), int64_t(Size));
    // An empty buffer is the same before and after, so the comparison would fail for it.
    if (Size > 0) {
      EXPECT_NE(Buffer, Data);
    }
    std::vector<uint8_t> Again = Data;
    mvx::EncryptWithPassword("pw", Again.data(), int64_t(Size));
    EXPECT_EQ(Again, Buffer);  // a fresh cipher per buffer starts from the same IV
    mvx::DecryptWithPassword("pw", Buffer.data(), int64_t(Size));
    EXPECT_EQ(Buffer, Data);
  }
  // The 100-byte check pattern under another password does not give the checksum back.
  std::vector<uint8_t> Pattern(100, 0x33);
  // Taken before the pattern is encrypted in place, as the plain bytes are gone afterwards.
  const uint32_t Crc = mvx::BlockChecksum(Pattern.data(), 100);
  mvx::EncryptWithPassword("right", Pattern.data(), 100);
  mvx::DecryptWithPassword("wrong", Pattern.data(), 100);
  EXPECT_NE(mvx::BlockChecksum(Pattern.data(), 100), Crc);
}

// Construction stands outside the try block: the refusal has to come from EncryptBuffer, with this
// code and a text that names the class.
TEST(Rijndael, RefusesToWorkWithoutAKey) {
  TCipher_Rijndael Cipher("");
  uint8_t Block[16] = {};
  try {
    Cipher.EncryptBuffer(Block, Block, 16);
    FAIL() << "no exception";
  } catch (const ECipherException& E) {
    EXPECT_EQ(E.ErrorCode(), 3);
    EXPECT_EQ(E.Message(), "TCipher_Rijndael is not initialized call Init() or InitKey() before.");
  }
}

// The first link, from B to A, is legal. The second would close the loop A, B, A and must be
// refused when it is set, before data runs through the chain.
TEST(Protection, RefusesCircularChains) {
  auto A = std::make_shared<TCipher_Rijndael>("a");
  auto B = std::make_shared<TCipher_Rijndael>("b");
  B->SetProtection(A);
  try {
    A->SetProtection(B);
    FAIL() << "no exception";
  } catch (const EProtection& E) {
    EXPECT_EQ(E.Message(), "Circular Protection detected, Protection Object is invalid.");
  }
}

TEST(BlockChecksum, StartsAtZeroWithoutFinalInversion) {
  // ~crc32(data, 0xFFFFFFFF) of the usual CRC-32 is this register, started at 0.
  const std::string Check = "123456789";
  EXPECT_EQ(mvx::BlockChecksum(reinterpret_cast<const uint8_t*>(Check.data()), 9), 0x2DFD2D88u);
  // With the register at 0, a single byte just selects its entry in the CRC table, so this value
  // is the entry for 0x61.
  EXPECT_EQ(mvx::BlockChecksum(reinterpret_cast<const uint8_t*>("a"), 1), 0x3AB551CEu);
  // With a length of 0 the pointer is not read, and the start value comes back.
  EXPECT_EQ(mvx::BlockChecksum(nullptr, 0), 0u);
}

TEST(Rijndael, OtherChainingModesMatchOpenSsl) {
  // A 16-byte key follows the standard schedule, which the comparison with openssl depends on; a
  // 32-byte key would not match.
  const std::vector<uint8_t> Key = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
  const std::vector<uint8_t> Iv = FromHex("000102030405060708090a0b0c0d0e0f");
  const std::vector<uint8_t> Plain = FromHex(
      "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
      "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
  // Each run builds a new cipher, so the chain starts from Iv again and the decrypting run does
  // not carry on from the encrypting one.
  auto Run = [&](uint8_t Mode, const std::vector<uint8_t>& In, bool Decrypting) {
    TCipher_Rijndael Cipher;
    Cipher.Init(Key.data(), 16, Iv.data());
    Cipher.SetMode(Mode);
    std::vector<uint8_t> Out(In.size());
    if (Decrypting)
      Cipher.DecryptBuffer(In.data(), Out.data(), int64_t(In.size()));
    else
      Cipher.EncryptBuffer(In.data(), Out.data(), int64_t(In.size()));
    return Out;
  };
  // Every mode but 4 (whose tail is not invertible) gives a 70-byte buffer back.
  std::vector<uint8_t> Odd = Plain;
  // Plain is 64 bytes long; six more make 4 x 16 + 6, so each mode also has to deal with a partial
  // block.
  Odd.resize(70, 0x5A);
  for (uint8_t Mode : {0, 1, 2, 3}) {
    SCOPED_TRACE(int(Mode));
    EXPECT_EQ(Run(Mode, Run(Mode, Odd, false), true), Odd);
  }
  for (uint8_t Mode : {5, 6, 7})
    EXPECT_EQ(Run(Mode, Odd, false), Odd);  // the chain runs, the data stays
  // The checks above need no outside program, so they come before this requirement.
  MVX_REQUIRE_TOOL("openssl");
  const std::pair<uint8_t, const char*> Modes[] = {{1, "cbc"}, {2, "cfb8"}, {4, "ecb"}};
  for (const auto& [Mode, Name] : Modes) {
    SCOPED_TRACE(Name);
    // The key is the same as Key above, given raw with -K. Padding is off, which works because 64
    // bytes are whole blocks, and keeps the output as long as the input.
    std::vector<std::string> Args = {"openssl", "enc", std::string("-aes-128-") + Name, "-K",
                                     "2b7e151628aed2a6abf7158809cf4f3c", "-nopad"};
    // ECB does not chain blocks and takes no start value, so -iv is left out for it.
    if (Mode != 4) {
      Args.push_back("-iv");
      Args.push_back("000102030405060708090a0b0c0d0e0f");
    }
    const auto Result = mvx::test::RunTool(Args, std::string(Plain.begin(), Plain.end()));
    ASSERT_EQ(Result.ExitCode, 0) << Result.Errors;
    EXPECT_EQ(Run(Mode, Plain, false), std::vector<uint8_t>(Result.Output.begin(), Result.Output.end()));
  }
}

TEST(Protection, TextStreamAndFileProcessing) {
  TCipher_Rijndael Cipher("pw");
  const std::string Text = Cipher.ProcessText("attack at dawn", paEncrypt, 16);
  // Fourteen characters give 14 bytes of cipher text, so nothing is padded.
  EXPECT_EQ(Text.size(), 28u);  // hexadecimal, two digits a byte
  EXPECT_EQ(Cipher.ProcessText(Text, paDecrypt, 16), "attack at dawn");
  // Text must be decrypted with the same last argument it was encrypted with, here -1 both times.
  EXPECT_EQ(Cipher.ProcessText(Cipher.ProcessText("x", paEncrypt, -1), paDecrypt, -1), "x");

  // Streams go in pieces of 4,096 bytes, each chained on from the last within one action.
  std::string Data(10000, '\0');
  for (size_t I = 0; I < Data.size(); ++I)
    Data[I] = char(I * 13);
  TMemoryStream Stream;
  Stream.WriteString(Data);
  std::vector<int64_t> Reports;
  // The callback is shared state and refers to the local Reports. It is cleared right after the
  // stream is done, so the later file calls neither add to Reports nor reach it after it is gone.
  mvx::SetProtectionProgress([&](TProtection*, int64_t Done, int64_t) { Reports.push_back(Done); });
  Cipher.ProcessStream(Stream, Stream, paEncrypt, -1);
  mvx::SetProtectionProgress(nullptr);
  // The 10000 bytes go as 4096 + 4096 + 1808; a report of 0 comes before the first piece and
  // another after the last.
  EXPECT_EQ(Reports, (std::vector<int64_t>{0, 4096, 8192, 10000, 0}));
  std::string Whole = Data;
  // A new cipher encrypts everything in one call. Equal results show that the pieces chain on
  // without a seam, as 4096 is a multiple of the 16-byte block, and that earlier ProcessText calls
  // leave no trace in the chain.
  TCipher_Rijndael Fresh("pw");
  Fresh.EncryptBuffer(reinterpret_cast<const uint8_t*>(Data.data()),
                      reinterpret_cast<uint8_t*>(Whole.data()), int64_t(Whole.size()));
  EXPECT_EQ(Stream.Bytes(), Whole);

  mvx::test::TempDir Dir;
  mvx::test::WriteFileBytes(Dir.File("in.bin"), Data);
  Cipher.ProcessFile(Dir.File("in.bin"), Dir.File("out.bin"), paEncrypt);
  // The file holds the cipher text alone, equal to that of the buffer, with no header or length
  // added.
  EXPECT_EQ(mvx::test::ReadFileBytes(Dir.File("out.bin")), Whole);
  Cipher.ProcessFile(Dir.File("out.bin"), "", paDecrypt);  // in place
  EXPECT_EQ(mvx::test::ReadFileBytes(Dir.File("out.bin")), Data);
}

// A list entry is the name followed by "=", while CreateCipher takes the bare name. A cipher made
// with a password is ready for use, and an unknown name gives a null pointer instead of an
// exception, so callers have to test for it.
TEST(Protection, CipherRegistryListsRijndael) {
  const std::vector<std::string> List = mvx::CipherList();
  ASSERT_FALSE(List.empty());
  EXPECT_EQ(List[0], "Rijndael=");
  auto Cipher = mvx::CreateCipher("Rijndael", "pw");
  ASSERT_NE(Cipher, nullptr);
  EXPECT_TRUE(Cipher->Initialized());
  EXPECT_EQ(mvx::CreateCipher("Blowfish", "pw"), nullptr);
}
