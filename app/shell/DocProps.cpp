#include "app/shell/DocProps.h"

#include "platform/StringList.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace mvx::app {

namespace {

// A text value as one line: every line break (CR LF, CR or LF) becomes one space.
std::string OneLine(std::string_view Text) {
  std::string Line;
  Line.reserve(Text.size());
  for (size_t I = 0; I < Text.size(); ++I) {
    const char C = Text[I];
    if (C == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n')
      continue;  // the LF that follows gives the space
    Line += C == '\r' || C == '\n' ? ' ' : C;
  }
  return Line;
}

bool SameKey(std::string_view A, std::string_view B) {
  if (A.size() != B.size())
    return false;
  for (size_t I = 0; I < A.size(); ++I) {
    char X = A[I], Y = B[I];
    if (X >= 'a' && X <= 'z')
      X = char(X - 'a' + 'A');
    if (Y >= 'a' && Y <= 'z')
      Y = char(Y - 'a' + 'A');
    if (X != Y)
      return false;
  }
  return true;
}

// The value of the first line whose name is Key, ignoring ASCII case (whatever case rule the
// list itself has); nothing when no line has that name.
std::optional<std::string> Lookup(const TStringList& Lines, std::string_view Key) {
  for (int32_t I = 0; I < Lines.Count(); ++I) {
    const std::string& Line = Lines[I];
    const size_t Eq = Line.find('=');
    if (Eq != std::string::npos && SameKey(std::string_view(Line).substr(0, Eq), Key))
      return Line.substr(Eq + 1);
  }
  return std::nullopt;
}

// An integer as the system's string-to-integer conversion reads it: leading blanks, a sign,
// decimal digits or "$"/"0x" and hexadecimal digits, nothing after them, within 32 bits.
std::optional<int> ParseInteger(std::string_view S) {
  while (!S.empty() && S.front() == ' ')
    S.remove_prefix(1);
  bool Negative = false;
  if (!S.empty() && (S.front() == '-' || S.front() == '+')) {
    Negative = S.front() == '-';
    S.remove_prefix(1);
  }
  int Base = 10;
  if (!S.empty() && S.front() == '$') {
    Base = 16;
    S.remove_prefix(1);
  } else if (S.size() > 2 && S[0] == '0' && (S[1] == 'x' || S[1] == 'X')) {
    Base = 16;
    S.remove_prefix(2);
  }
  if (S.empty())
    return std::nullopt;
  uint64_t Magnitude = 0;
  const auto [End, Error] = std::from_chars(S.data(), S.data() + S.size(), Magnitude, Base);
  if (Error != std::errc() || End != S.data() + S.size())
    return std::nullopt;
  const int64_t Value = Negative ? -int64_t(Magnitude) : int64_t(Magnitude);
  if (Magnitude > uint64_t(INT64_MAX) || Value < INT32_MIN || Value > INT32_MAX)
    return std::nullopt;
  return int(Value);
}

int ReadInteger(const TStringList& Lines, std::string_view Key, int Default) {
  const std::optional<std::string> Text = Lookup(Lines, Key);
  if (!Text)
    return Default;
  return ParseInteger(*Text).value_or(Default);
}

std::string ReadText(const TStringList& Lines, std::string_view Key) {
  return Lookup(Lines, Key).value_or(std::string());
}

}  // namespace

void SaveDocProps(const TDocPropsState& S, TStringList& DocProperties) {
  DocProperties.Clear();
  auto Text = [&](const char* Key, const std::string& Value) {
    DocProperties.Add(std::string(Key) + "=" + OneLine(Value));
  };
  auto Number = [&](const char* Key, int Value) {
    DocProperties.Add(std::string(Key) + "=" + std::to_string(Value));
  };
  Text("HeaderText", S.HeaderText);
  Text("FooterText", S.FooterText);
  Text("Subject", S.Subject);
  Number("HeaderAlign", S.HeaderAlign);
  Number("FooterAlign", S.FooterAlign);
  Number("HeaderFP", S.HeaderFP ? 1 : 0);
  Number("FooterFP", S.FooterFP ? 1 : 0);
  Number("LeftMarginMM", S.LeftMarginMM);
  Number("TopMarginMM", S.TopMarginMM);
  Number("RightMarginMM", S.RightMarginMM);
  Number("BottomMarginMM", S.BottomMarginMM);
  Text("HeaderFont", S.HeaderFont);
  Text("FooterFont", S.FooterFont);
  Number("HPrintType", S.HPrintType);
  Number("FPrintType", S.FPrintType);
}

TDocPropsState LoadDocProps(const TStringList& Lines, const std::string& DefaultFont,
                            bool& WasEmpty) {
  TDocPropsState S;
  WasEmpty = Lines.Count() == 0;
  if (WasEmpty) {
    // A new document, or one stored without properties: the new-document page set-up.
    S.HeaderFont = DefaultFont;
    S.FooterFont = DefaultFont;
    return S;
  }
  // Every key on its own: what the list lacks takes its default, and the fonts stay empty.
  S.HPrintType = ReadInteger(Lines, "HPrintType", 0);
  S.FPrintType = ReadInteger(Lines, "FPrintType", 0);
  S.HeaderText = ReadText(Lines, "HeaderText");
  S.FooterText = ReadText(Lines, "FooterText");
  S.Subject = ReadText(Lines, "Subject");
  S.HeaderAlign = ReadInteger(Lines, "HeaderAlign", 2);
  S.FooterAlign = ReadInteger(Lines, "FooterAlign", 1);
  S.HeaderFP = ReadInteger(Lines, "HeaderFP", 1) != 0;
  S.FooterFP = ReadInteger(Lines, "FooterFP", 0) != 0;
  S.LeftMarginMM = ReadInteger(Lines, "LeftMarginMM", 19);
  S.TopMarginMM = ReadInteger(Lines, "TopMarginMM", 19);
  S.RightMarginMM = ReadInteger(Lines, "RightMarginMM", 19);
  S.BottomMarginMM = ReadInteger(Lines, "BottomMarginMM", 25);
  S.HeaderFont = ReadText(Lines, "HeaderFont");
  S.FooterFont = ReadText(Lines, "FooterFont");
  S.PageWidthMM = ReadInteger(Lines, "PageWidthMM", 0);
  return S;
}

}  // namespace mvx::app
