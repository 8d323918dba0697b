// Words of the pandoc corpus listings and their order in a text.
#include "tests/formats/rtf/CorpusWords.h"

#include <gtest/gtest.h>

#include <cctype>

#include "platform/CodePage.h"

namespace mvx::test {

namespace {
std::string AsciiLower(std::string Text) {
  for (char& C : Text)
    if (C >= 'A' && C <= 'Z')
      C = char(C - 'A' + 'a');
  return Text;
}

}  // namespace

// Every word appears in Text, in order; ASCII case is ignored, as all-capitals text (\\caps)
// is stored in its own case.
void ExpectWordsInOrder(const std::vector<std::string>& ExpectedWords, const std::string& RawText) {
  const std::string Text = AsciiLower(RawText);
  size_t From = 0;
  for (const auto& RawWord : ExpectedWords) {
    const std::string Word = AsciiLower(RawWord);
    const size_t At = Text.find(Word, From);
    ASSERT_NE(At, std::string::npos) << "missing '" << Word << "' after offset " << From
                                     << " in: " << Text;
    From = At + Word.size();
  }
}

// Blanks the alternative text of images (it is not text of an RTF document): the bracketed
// list that follows an Image's attribute tuple.
std::string WithoutImageText(std::string Native) {
  for (size_t At = 0; (At = Native.find("Image", At)) != std::string::npos; At += 5) {
    size_t I = Native.find('(', At);
    int Depth = 0;
    bool InString = false;
    for (; I < Native.size(); ++I) {
      const char C = Native[I];
      if (InString) {
        if (C == '\\')
          ++I;
        else if (C == '"')
          InString = false;
        continue;
      }
      if (C == '"')
        InString = true;
      else if (C == '(' || C == '[')
        ++Depth;
      else if ((C == ')' || C == ']') && --Depth == 0)
        break;
    }
    const size_t Alt = Native.find('[', I);
    if (Alt == std::string::npos)
      break;
    size_t J = Alt;
    for (Depth = 0, InString = false; J < Native.size(); ++J) {
      const char C = Native[J];
      if (InString) {
        if (C == '\\')
          ++J;
        else if (C == '"')
          InString = false;
        continue;
      }
      if (C == '"')
        InString = true;
      else if (C == '[')
        ++Depth;
      else if (C == ']' && --Depth == 0)
        break;
    }
    for (size_t K = Alt; K < J && K < Native.size(); ++K)
      Native[K] = ' ';
  }
  return Native;
}

// The Str strings of a pandoc native listing's body (its metadata comes from the information
// group, which is not text), with Haskell escapes decoded to UTF-8.
std::vector<std::string> NativeWords(const std::string& Listing) {
  std::vector<std::string> Result;
  const size_t Body = Listing.find("\n  [");
  const std::string Native = WithoutImageText(Listing.substr(Body == std::string::npos ? 0 : Body));
  for (size_t At = 0; (At = Native.find("Str \"", At)) != std::string::npos;) {
    At += 5;
    std::u32string Word;
    while (At < Native.size() && Native[At] != '"') {
      if (Native[At] != '\\') {
        Word += char32_t(uint8_t(Native[At++]));
        continue;
      }
      ++At;
      if (At < Native.size() && isdigit(uint8_t(Native[At]))) {
        char32_t Code = 0;
        while (At < Native.size() && isdigit(uint8_t(Native[At])))
          Code = Code * 10 + char32_t(Native[At++] - '0');
        Word += Code;
      } else if (At < Native.size()) {
        if (Native[At] != '&')
          Word += char32_t(uint8_t(Native[At]));
        ++At;
      }
    }
    std::u16string Utf16;
    for (char32_t C : Word) {
      if (C >= 0x10000) {
        Utf16 += char16_t(0xD800 + ((C - 0x10000) >> 10));
        Utf16 += char16_t(0xDC00 + ((C - 0x10000) & 0x3FF));
      } else {
        Utf16 += char16_t(C);
      }
    }
    Result.push_back(mvx::WideToUtf8(Utf16));
  }
  return Result;
}

}  // namespace mvx::test
