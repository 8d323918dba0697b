// Words of the pandoc corpus listings (.native files) and their order in a text read from RTF.
#pragma once

#include <string>
#include <vector>

namespace mvx::test {

// Every word appears in Text, in order; ASCII case is ignored, as all-capitals text (\caps)
// is stored in its own case. A missing word fails the current test.
void ExpectWordsInOrder(const std::vector<std::string>& ExpectedWords, const std::string& RawText);
// Blanks the alternative text of images (it is not text of an RTF document).
std::string WithoutImageText(std::string Native);
// The Str strings of a listing's body (its metadata comes from the information group, which is
// not text), with the escapes decoded to UTF-8.
std::vector<std::string> NativeWords(const std::string& Listing);

}  // namespace mvx::test
