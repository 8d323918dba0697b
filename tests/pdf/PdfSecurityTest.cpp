/*
 * Tests the protection of written PDF files from the bottom up. MD5 and RC4 are checked against
 * published vectors, then the permission word, password padding and string encryption built for
 * the PDF format. The last tests write whole protected files through WritePdf and ask qpdf which
 * passwords open them and which permissions it reads.
 */
#include <gtest/gtest.h>

#include "pdf/MD5.h"
#include "pdf/PDFDocument.h"
#include "pdf/PDFSecurity.h"
#include "pdf/PDFUtils.h"
#include "pdf/RC4.h"
#include "tests/pdf/PdfTestSupport.h"

using namespace mvx::test;

namespace {

// The cast keeps bytes from 0x80 up from turning negative where char is signed. The digits come
// out in upper case, as the RC4 vectors are written; the MD5 vectors are in lower case and go
// through MD5Hex instead.
std::string Hex(const std::string& Bytes) {
  std::string Text;
  for (char Ch : Bytes)
    Text += ByteToHex(uint8_t(Ch));
  return Text;
}

TEST(PdfMD5, PublishedVectors) {
  constexpr std::pair<const char*, const char*> Vectors[] = {
      // RFC 1321, appendix A.5
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [Text, Digest] : Vectors) {
    SCOPED_TRACE(Text);
    EXPECT_EQ(MD5Hex(Text), Digest);
  }
  // Fed in uneven pieces, across block boundaries.
  const std::string Long(1000, 'x');
  TMD5 Pieces;
  // The second piece covers bytes 37 to 73 and so crosses the 64-byte block boundary. After 27
  // full pieces (999 bytes) the last one is a single byte.
  for (size_t At = 0; At < Long.size(); At += 37)
    Pieces.Add(Long.substr(At, 37));
  EXPECT_EQ(Pieces.Finish(), MD5Digest(Long));
}

// RC4 combines the text with its key stream by exclusive or. The same call therefore decrypts, and
// a text of zero bytes yields the key stream itself.
TEST(PdfRC4, PublishedVectors) {
  constexpr std::tuple<const char*, const char*, const char*> Vectors[] = {
      {"Key", "Plaintext", "BBF316E8D940AF0AD3"},
      {"Wiki", "pedia", "1021BF0420"},
      {"Secret", "Attack at dawn", "459448701A190F4FA514250A38D4"},
  };
  for (const auto& [Key, Text, Cipher] : Vectors) {
    SCOPED_TRACE(Key);
    EXPECT_EQ(Hex(RC4Crypt(Key, Text)), Cipher);
    EXPECT_EQ(RC4Crypt(Key, RC4Crypt(Key, Text)), Text);
  }
  // RFC 6229, 40-bit key 0102030405: the first 16 bytes of key stream.
  EXPECT_EQ(Hex(RC4Crypt(std::string("\x01\x02\x03\x04\x05", 5), std::string(16, '\0'))),
            "B2396305F03DC027CCC3524A0A1118A8");
}

// With 40 bits the word starts at -64 and print, modify, copy and annotate add 4, 8, 16 and 32;
// all four give -4. With 128 bits it starts at -3904 and the options set further bits: print adds
// 4 + 2048, giving -1852, and annotate adds 32 + 256, giving -3616.
TEST(PdfSecurity, PermissionWordTable) {
  constexpr std::tuple<TPDFKeyLength, uint32_t, int32_t> Cases[] = {
      // key length, option bits (print, modify, copy, annotate), /P
      {kl40, 0, -64}, {kl128, 0, -3904}, {kl40, 1, -60}, {kl128, 1, -1852},
      {kl40, 15, -4}, {kl128, 15, -4},   {kl40, 4, -48}, {kl128, 8, -3616},
  };
  for (const auto& [Length, Bits, Word] : Cases) {
    SCOPED_TRACE(Word);
    EXPECT_EQ(mvx::PermissionWord(Length, TPDFCtiptoOptions::FromBits(Bits)), Word);
  }
}

// The password comes first and the padding follows from its beginning, so "ab" is followed by 28
// BF. An empty password becomes the whole padding, and 40 characters are cut to 32.
TEST(PdfSecurity, PasswordsArePaddedAndCutAtThirtyTwoBytes) {
  EXPECT_EQ(mvx::PadPassword(""), mvx::PasswordPadding());
  EXPECT_EQ(mvx::PadPassword("ab").substr(0, 4), std::string("ab\x28\xBF"));
  EXPECT_EQ(mvx::PadPassword(std::string(40, 'p')), std::string(32, 'p'));
}

// The last argument goes into the key, so equal texts differ between 4 and 5. The length stays at
// 9 bytes, and encrypting the result again with the same arguments gives the text back. With the
// first argument false the text passes through unchanged.
TEST(PdfSecurity, StringsEncryptPerObjectAndEmptyStaysEmpty) {
  const std::string Key = "\x01\x02\x03\x04\x05";
  EXPECT_EQ(EncryptString(true, Key, false, "", 4), "");
  EXPECT_EQ(EncryptString(false, Key, false, "text", 4), "text");
  const std::string A = EncryptString(true, Key, false, "same text", 4);
  const std::string B = EncryptString(true, Key, false, "same text", 5);
  EXPECT_NE(A, B);
  EXPECT_EQ(A.size(), 9u);
  EXPECT_EQ(EncryptString(true, Key, false, A, 4), "same text");
}

// What qpdf reports for a protected file opened with a password.
struct TQpdfEncryption {
  int ExitCode = -1;
  std::string Text;
};

// Both outputs are joined, so searches and failure messages cover what qpdf printed to either.
TQpdfEncryption ShowEncryption(const std::string& Path, const std::string& Password) {
  const ToolResult R = RunTool({"qpdf", "--password=" + Password, "--show-encryption", Path});
  return {R.ExitCode, R.Output + R.Errors};
}

struct TProtectionCase {
  const char* Name;
  TPDFKeyLength Length;
  // Bits from the lowest up, 1, 2, 4 and 8; 12 is copy with annotate.
  uint32_t Options;  // print, modify, copy, annotate
  // Kept as text because it is searched for both in the file and in the report of qpdf.
  const char* P;
  const char* Print;  // low and high resolution alike
  const char* Modify;
  const char* Extract;
  const char* Annotate;
};

// The words are those qpdf prints. P follows from the options: for 40 bits with copy and annotate,
// -64 + 16 + 32 = -16.
constexpr TProtectionCase ProtectionCases[] = {
    {"40-print", kl40, 1, "-60", "allowed", "not allowed", "not allowed", "not allowed"},
    {"40-copy-annotate", kl40, 12, "-16", "not allowed", "not allowed", "allowed", "allowed"},
    {"128-print", kl128, 1, "-1852", "allowed", "not allowed", "not allowed", "not allowed"},
    {"128-all", kl128, 15, "-4", "allowed", "allowed", "allowed", "allowed"},
    {"128-none", kl128, 0, "-3904", "not allowed", "not allowed", "not allowed", "not allowed"},
};

// Writes one file per case, checks its raw bytes, then opens it with either password. The same
// permissions are expected for both, as qpdf reports what the file stores, not what the owner may
// do.
TEST(PdfSecurity, QpdfReportsThePermissionsForUserAndOwner) {
  MVX_REQUIRE_TOOL("qpdf");
  TempDir Dir;
  for (const TProtectionCase& Case : ProtectionCases) {
    SCOPED_TRACE(Case.Name);
    const std::string Path = Dir.File(std::string(Case.Name) + ".pdf");
    const std::string Bytes = WritePdf(Path, [&](TPDFDocument& D) {
      D.SetProtectionEnabled(true);
      D.SetProtectionKeyLength(Case.Length);
      D.SetProtectionOptions(TPDFCtiptoOptions::FromBits(Case.Options));
      D.SetUserPassword("user");
      D.SetOwnerPassword("owner");
      D.DocumentInfo().SetTitle("Secret title");
    });
    EXPECT_EQ(Bytes.find("Secret title"), std::string::npos);
    EXPECT_EQ(Bytes.find("(D:"), std::string::npos);  // the creation date is encrypted too
    // The line end closes the number, so "-4" cannot match the start of a longer one.
    EXPECT_NE(Bytes.find(std::string("/P ") + Case.P + "\r\n"), std::string::npos);
    // The key length also decides the PDF version and the encryption dictionary: 128 bits need
    // version 1.4 with revision 3, 40 bits stay at 1.3 with revision 2.
    if (Case.Length == kl128) {
      EXPECT_EQ(Bytes.substr(0, 8), "%PDF-1.4");
      EXPECT_NE(Bytes.find("/V 2\r\n/R 3\r\n/Length 128\r\n"), std::string::npos);
    } else {
      EXPECT_EQ(Bytes.substr(0, 8), "%PDF-1.3");
      EXPECT_NE(Bytes.find("/V 1\r\n/R 2\r\n"), std::string::npos);
    }
    EXPECT_TRUE(QpdfAccepts(Path, "user"));
    for (const char* Password : {"user", "owner"}) {
      SCOPED_TRACE(Password);
      const TQpdfEncryption Shown = ShowEncryption(Path, Password);
      EXPECT_EQ(Shown.ExitCode, 0) << Shown.Text;
      EXPECT_NE(Shown.Text.find(std::string("P = ") + Case.P + "\n"), std::string::npos)
          << Shown.Text;
      // The label is searched together with its answer, because "allowed" alone would also be
      // found inside "not allowed".
      EXPECT_NE(Shown.Text.find(std::string("print low resolution: ") + Case.Print),
                std::string::npos)
          << Shown.Text;
      EXPECT_NE(Shown.Text.find(std::string("print high resolution: ") + Case.Print),
                std::string::npos);
      EXPECT_NE(Shown.Text.find(std::string("modify annotations: ") + Case.Annotate),
                std::string::npos);
      EXPECT_NE(Shown.Text.find(std::string("extract for any purpose: ") + Case.Extract),
                std::string::npos);
      EXPECT_NE(Shown.Text.find(std::string("modify other: ") + Case.Modify), std::string::npos);
      // The owner entry holds the user password encrypted under the owner password, so qpdf can
      // recover and print it when opened as owner.
      if (std::string(Password) == "owner") {
        EXPECT_NE(Shown.Text.find("User password = user"), std::string::npos) << Shown.Text;
      }
    }
    const ToolResult Wrong = RunTool({"qpdf", "--password=wrong", "--check", Path});
    EXPECT_NE(Wrong.ExitCode, 0);
    EXPECT_NE((Wrong.Output + Wrong.Errors).find("invalid password"), std::string::npos)
        << Wrong.Errors;
  }
}

// Protection without passwords still encrypts the file, but the empty password opens it. No
// options are set, so the words are the starting values -64 and -3904, with none of the four
// permissions granted.
TEST(PdfSecurity, EmptyPasswordsOpenWithoutAPassword) {
  MVX_REQUIRE_TOOL("qpdf");
  TempDir Dir;
  for (TPDFKeyLength Length : {kl40, kl128}) {
    const std::string Path = Dir.File(Length == kl40 ? "40.pdf" : "128.pdf");
    WritePdf(Path, [&](TPDFDocument& D) {
      D.SetProtectionEnabled(true);
      D.SetProtectionKeyLength(Length);
    });
    EXPECT_TRUE(QpdfAccepts(Path));
    const TQpdfEncryption Shown = ShowEncryption(Path, "");
    EXPECT_NE(Shown.Text.find(Length == kl40 ? "P = -64" : "P = -3904"), std::string::npos)
        << Shown.Text;
  }
}

// qpdf can print the user password only when the given password works as the owner's, which is how
// this test tells the two roles apart.
TEST(PdfSecurity, EmptyOwnerPasswordFallsBackToTheUserPassword) {
  MVX_REQUIRE_TOOL("qpdf");
  TempDir Dir;
  const std::string Path = Dir.File("user-only.pdf");
  WritePdf(Path, [](TPDFDocument& D) {
    D.SetProtectionEnabled(true);
    D.SetUserPassword("only");
  });
  const TQpdfEncryption Shown = ShowEncryption(Path, "only");
  EXPECT_EQ(Shown.ExitCode, 0) << Shown.Text;
  // The owner entry was made from the user password, so that password is also the owner's.
  EXPECT_NE(Shown.Text.find("User password = only"), std::string::npos) << Shown.Text;
}

}  // namespace
