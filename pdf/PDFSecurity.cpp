/*
 * Derives the values of PDF password protection with MD5 and RC4, then encrypts strings and
 * streams with them. The permission word and the result of ComputeOwnerEntry go into
 * ComputeFileKey, whose key goes into ComputeUserEntry and, through ObjectKey, into EncryptString
 * and EncryptStream. That fixes the order of calls. Apart from the constant padding no state is
 * shared, so the caller must pass the same Is128, file identifier and permission throughout one
 * document.
 */
#include "pdf/PDFSecurity.h"

#include "pdf/MD5.h"
#include "pdf/RC4.h"
#include "platform/Stream.h"

namespace {

std::string DigestText(const TMD5Digest& Digest, size_t Count = 16) {
  return std::string(reinterpret_cast<const char*>(Digest.data()), Count);
}

std::string XorKey(const std::string& Key, uint8_t Value) {
  std::string Result = Key;
  for (char& Ch : Result)
    Ch = char(uint8_t(Ch) ^ Value);
  return Result;
}

}  // namespace

int32_t mvx::PermissionWord(TPDFKeyLength KeyLength, const TPDFCtiptoOptions& Options) {
  // Revision 3 grants each option together with its companion right: printing with
  // high-quality printing, modifying with assembling, copying with extraction for
  // accessibility, annotating with filling in form fields.
  const bool Is128 = KeyLength == kl128;
  // With coPrint alone, kl128 gives 0xFFFFF8C4, returned as -1852, and kl40 gives 0xFFFFFFC4,
  // returned as -60.
  uint32_t Word = Is128 ? 0xFFFFF0C0u : 0xFFFFFFC0u;
  if (Options.Contains(coPrint))
    Word |= Is128 ? 0x804 : 4;
  if (Options.Contains(coModifyStructure))
    Word |= Is128 ? 0x408 : 8;
  if (Options.Contains(coCopyInformation))
    Word |= Is128 ? 0x210 : 0x10;
  if (Options.Contains(coModifyAnnotation))
    Word |= Is128 ? 0x120 : 0x20;
  return int32_t(Word);
}

const std::string& mvx::PasswordPadding() {
  // The length is given because the padding contains a zero byte, at which a plain C string would
  // end.
  static const std::string Padding(
      "\x28\xBF\x4E\x5E\x4E\x75\x8A\x41\x64\x00\x4E\x56\xFF\xFA\x01\x08"
      "\x2E\x2E\x00\xB6\xD0\x68\x3E\x80\x2F\x0C\xA9\xFE\x64\x53\x69\x7A",
      32);
  return Padding;
}

std::string mvx::PadPassword(const std::string& Password) {
  std::string Result = Password.substr(0, 32);
  // A password of 8 bytes takes 24 bytes of padding, an empty one all 32, a full one none.
  Result += PasswordPadding().substr(0, 32 - Result.size());
  return Result;
}

std::string mvx::FileIdBytes(const std::string& FileIdHex) {
  auto Nibble = [](char Ch) -> int {
    if (Ch >= '0' && Ch <= '9')
      return Ch - '0';
    if (Ch >= 'a' && Ch <= 'f')
      return Ch - 'a' + 10;
    if (Ch >= 'A' && Ch <= 'F')
      return Ch - 'A' + 10;
    return 0;
  };
  std::string Bytes;
  // A last unpaired digit is dropped, and a character that is no hexadecimal digit counts as 0.
  for (size_t I = 0; I + 1 < FileIdHex.size(); I += 2)
    Bytes += char(Nibble(FileIdHex[I]) << 4 | Nibble(FileIdHex[I + 1]));
  return Bytes;
}

std::string mvx::ComputeOwnerEntry(const std::string& OwnerPassword,
                                   const std::string& UserPassword, bool Is128) {
  TMD5Digest Digest = MD5Digest(PadPassword(OwnerPassword.empty() ? UserPassword : OwnerPassword));
  if (Is128)
    for (int I = 0; I < 50; ++I)
      Digest = MD5Digest(Digest.data(), Digest.size());
  const std::string Key = DigestText(Digest, Is128 ? 16 : 5);
  // The encrypted data is the padded user password, so whoever has the owner password can recover
  // it.
  std::string Entry = RC4Crypt(Key, PadPassword(UserPassword));
  if (Is128)
    for (int I = 1; I <= 19; ++I)
      Entry = RC4Crypt(XorKey(Key, uint8_t(I)), Entry);
  return Entry;
}

std::string mvx::ComputeFileKey(const std::string& UserPassword, const std::string& OwnerEntry,
                                int32_t Permission, const std::string& FileId, bool Is128) {
  TMD5 Md5;
  // The digest depends on this order of inputs. The permission goes in low byte first on any
  // machine, and must equal the value written to the file, or a reader derives another key.
  Md5.Add(PadPassword(UserPassword));
  Md5.Add(OwnerEntry);
  const uint32_t P = uint32_t(Permission);
  const uint8_t PBytes[4] = {uint8_t(P), uint8_t(P >> 8), uint8_t(P >> 16), uint8_t(P >> 24)};
  Md5.Add(PBytes, 4);
  Md5.Add(FileId);
  TMD5Digest Digest = Md5.Finish();
  if (!Is128)
    return DigestText(Digest, 5);
  for (int I = 0; I < 50; ++I)
    Digest = MD5Digest(Digest.data(), Digest.size());
  return DigestText(Digest);
}

std::string mvx::ComputeUserEntry(const std::string& FileKey, const std::string& FileId, bool Is128,
                                  const std::string& RandomBytes) {
  if (!Is128)
    return RC4Crypt(FileKey, PasswordPadding());
  TMD5 Md5;
  Md5.Add(PasswordPadding());
  Md5.Add(FileId);
  std::string Entry = RC4Crypt(FileKey, DigestText(Md5.Finish()));
  for (int I = 1; I <= 19; ++I)
    Entry = RC4Crypt(XorKey(FileKey, uint8_t(I)), Entry);
  // The encrypted digest has 16 bytes, so this tail brings the entry to 32, the length of the
  // 40-bit one. Missing random bytes become spaces.
  std::string Tail = RandomBytes.substr(0, 16);
  Tail.resize(16, ' ');
  return Entry + Tail;
}

std::string mvx::ObjectKey(const std::string& FileKey, int32_t ObjectNumber, bool Is128) {
  const uint32_t N = uint32_t(ObjectNumber);
  // The object number goes in as three bytes, low byte first, then two zero bytes for the
  // generation: object 258 gives 2, 1, 0, 0, 0.
  const uint8_t Suffix[5] = {uint8_t(N), uint8_t(N >> 8), uint8_t(N >> 16), 0, 0};
  TMD5 Md5;
  Md5.Add(FileKey);
  Md5.Add(Suffix, 5);
  // The key is five bytes longer than the file key but at most 16: 5 + 5 = 10 for 40-bit.
  return DigestText(Md5.Finish(), Is128 ? 16 : 10);
}

std::string EncryptString(bool Enabled, const std::string& FileKey, bool Is128,
                          const std::string& Text, int32_t ObjectNumber) {
  if (!Enabled || Text.empty())
    return Text;
  return RC4Crypt(mvx::ObjectKey(FileKey, ObjectNumber, Is128), Text);
}

void EncryptStream(bool Enabled, const std::string& FileKey, bool Is128, TMemoryStream& Stream,
                   int32_t ObjectNumber) {
  if (!Enabled || Stream.Size() == 0)
    return;
  const std::string Key = mvx::ObjectKey(FileKey, ObjectNumber, Is128);
  TRC4 Cipher(Key.data(), Key.size());
  Cipher.Crypt(Stream.Memory(), Stream.Memory(), size_t(Stream.Size()));
}
