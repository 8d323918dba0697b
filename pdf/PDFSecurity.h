// The standard security handler: permission word, owner and user entries, file and object keys
// (40-bit revision 2 and 128-bit revision 3), and RC4 encryption of strings and streams.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Set.h"

class TMemoryStream;

enum TPDFCriptoOption { coPrint, coModifyStructure, coCopyInformation, coModifyAnnotation };
using TPDFCtiptoOptions = TSet<TPDFCriptoOption>;
enum TPDFKeyLength { kl40, kl128 };

namespace mvx {

// The /P word: -64 (40-bit) or -3904 (128-bit) plus the bits each option grants.
int32_t PermissionWord(TPDFKeyLength KeyLength, const TPDFCtiptoOptions& Options);
// The first 32 bytes of Password, completed with the leading bytes of the standard padding.
std::string PadPassword(const std::string& Password);
// The standard 32-byte padding string.
const std::string& PasswordPadding();
// The 16 bytes of a 32-digit hexadecimal file identifier (pairs of digits).
std::string FileIdBytes(const std::string& FileIdHex);

// /O: from the owner password (the user password when the owner password is empty).
std::string ComputeOwnerEntry(const std::string& OwnerPassword, const std::string& UserPassword,
                              bool Is128);
// The file key: 5 bytes (40-bit) or 16 bytes (128-bit).
std::string ComputeFileKey(const std::string& UserPassword, const std::string& OwnerEntry,
                           int32_t Permission, const std::string& FileId, bool Is128);
// /U. For 128 bits the last 16 bytes are arbitrary (each 32..231); RandomBytes supplies them.
std::string ComputeUserEntry(const std::string& FileKey, const std::string& FileId, bool Is128,
                             const std::string& RandomBytes);
// The RC4 key of one object (generation 0).
std::string ObjectKey(const std::string& FileKey, int32_t ObjectNumber, bool Is128);

}  // namespace mvx

// Text unchanged when protection is off or Text is empty; else its RC4 encryption with the key
// of ObjectNumber.
std::string EncryptString(bool Enabled, const std::string& FileKey, bool Is128,
                          const std::string& Text, int32_t ObjectNumber);
// Replaces the bytes of a non-empty stream in place by their encryption, when protection is on.
void EncryptStream(bool Enabled, const std::string& FileKey, bool Is128, TMemoryStream& Stream,
                   int32_t ObjectNumber);
