/*
 * Holds an ini file as a list of sections, each a list of raw lines, and answers reads and writes
 * from that list. SetContents splits text into sections and marks the key lines; Contents joins
 * them again. Lookups take the first match, and the integer and boolean calls build on ReadString
 * and WriteString. WriteString, EraseSection and DeleteKey edit the list and then call Changed,
 * where TIniFile saves at once; a plain TMemIniFile reaches the disk only through UpdateFile.
 */
#include "platform/IniFile.h"

#include <charconv>
#include <utility>

#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/Stream.h"
#include "platform/StringList.h"

namespace {

// Strips spaces and tabs only, and returns a view into S, so the caller's text must outlive the
// result.
std::string_view Trim(std::string_view S) {
  size_t Begin = 0;
  while (Begin < S.size() && (S[Begin] == ' ' || S[Begin] == '\t'))
    ++Begin;
  size_t End = S.size();
  while (End > Begin && (S[End - 1] == ' ' || S[End - 1] == '\t'))
    --End;
  return S.substr(Begin, End - Begin);
}

bool HasLineBreak(std::string_view S) { return S.find_first_of("\r\n") != std::string_view::npos; }

[[noreturn]] void InvalidName(std::string_view Name) {
  throw EIniFileException(Format(mvx::SIniFileInvalidName, {Name}));
}

void CheckSectionName(std::string_view Section) {
  if (Trim(Section).empty() || HasLineBreak(Section) || Section.find(']') != std::string_view::npos)
    InvalidName(Section);
}

void CheckKey(std::string_view Ident) {
  const std::string_view Key = Trim(Ident);
  // Each refused form would be parsed as something else on reloading: "a=b" would split after "a",
  // ";a" would be a comment and "[a]" a header.
  if (Key.empty() || HasLineBreak(Ident) || Ident.find('=') != std::string_view::npos ||
      Key.front() == ';' || Key.front() == '[')
    InvalidName(Ident);
}

}  // namespace

TMemIniFile::TMemIniFile(std::string FileName) : TCustomIniFile(std::move(FileName)) {
  try {
    // The parameter has been moved from and hides the method of the same name, hence the qualified
    // call.
    if (mvx::FileExists(TCustomIniFile::FileName()))
      SetContents(mvx::ReadFile(TCustomIniFile::FileName()));
  } catch (const Exception&) {
    FSections.clear();  // unreadable: an empty file, as the system's ini calls see it
  }
}

void TMemIniFile::SetContents(std::string_view Text) {
  FSections.clear();
  // Collects the lines above the first header. It is removed again below if it stays empty, so a
  // section without a header can only be the first.
  FSections.push_back(TSection{"", false, {}});
  TStringList Lines;
  Lines.SetText(Text);
  for (int32_t I = 0; I < Lines.Count(); ++I) {
    const std::string& Raw = Lines[I];
    const std::string_view T = Trim(Raw);
    if (!T.empty() && T.front() == '[') {
      const size_t Close = T.find(']');
      if (Close != std::string_view::npos) {
        FSections.push_back(TSection{std::string(Trim(T.substr(1, Close - 1))), true, {}});
        continue;
      }
    }
    TLine Line;
    Line.Text = Raw;
    const size_t Eq = T.find('=');
    if (!T.empty() && T.front() != ';' && Eq != std::string_view::npos && Eq != 0) {
      Line.IsKey = true;
      Line.Key = std::string(Trim(T.substr(0, Eq)));
    }
    FSections.back().Lines.push_back(std::move(Line));
  }
  if (FSections.front().Lines.empty())
    FSections.erase(FSections.begin());
}

std::string TMemIniFile::Contents() const {
  std::string Result;
  for (const TSection& Section : FSections) {
    if (Section.HasHeader)
      Result += "[" + Section.Name + "]\r\n";
    for (const TLine& Line : Section.Lines)
      Result += Line.Text + "\r\n";
  }
  return Result;
}

const TMemIniFile::TSection* TMemIniFile::FindSection(std::string_view Name) const {
  const std::string_view Wanted = Trim(Name);
  // Lines above the first header are held under an empty name; the HasHeader test keeps them from
  // answering a request for section "".
  for (const TSection& Section : FSections)
    if (Section.HasHeader && mvx::SameText(Section.Name, Wanted))
      return &Section;
  return nullptr;
}

TMemIniFile::TSection* TMemIniFile::FindSection(std::string_view Name) {
  // as_const selects the const overload; without it this method would call itself without end.
  return const_cast<TSection*>(std::as_const(*this).FindSection(Name));
}

const TMemIniFile::TLine* TMemIniFile::FindKey(const TSection& Section, std::string_view Ident) {
  const std::string_view Wanted = Trim(Ident);
  for (const TLine& Line : Section.Lines)
    if (Line.IsKey && mvx::SameText(Line.Key, Wanted))
      return &Line;
  return nullptr;
}

std::string TMemIniFile::ValueOf(const TLine& Line) {
  // The first "=" ends the key, so Title = "a=b" gives a=b. A lone quote is kept, because a pair
  // needs two characters.
  std::string_view Value = Trim(std::string_view(Line.Text).substr(Line.Text.find('=') + 1));
  if (Value.size() >= 2 && (Value.front() == '"' || Value.front() == '\'') && Value.back() == Value.front())
    Value = Value.substr(1, Value.size() - 2);
  return std::string(Value);
}

std::string TMemIniFile::ReadString(std::string_view Section, std::string_view Ident,
                                    const std::string& Default) const {
  const TSection* S = FindSection(Section);
  const TLine* Line = S ? FindKey(*S, Ident) : nullptr;
  return Line ? ValueOf(*Line) : Default;
}

void TMemIniFile::WriteString(std::string_view Section, std::string_view Ident, std::string_view Value) {
  // Both checks throw before anything is changed, so a refused name leaves the contents as they
  // were.
  CheckSectionName(Section);
  CheckKey(Ident);
  std::string Clean(Value);
  for (char& C : Clean)
    if (C == '\r' || C == '\n')
      C = ' ';  // a value stays on its own line: it can never add keys or sections
  TSection* S = FindSection(Section);
  if (!S) {
    // A new section goes at the end, after one blank line when the file has lines before it.
    if (!FSections.empty()) {
      TSection& Last = FSections.back();
      // A bare header counts as a line, so an empty "[A]" at the end gets the blank line too; a
      // file already ending in a blank line gets no second one.
      if (Last.Lines.empty() ? Last.HasHeader : !Trim(Last.Lines.back().Text).empty())
        Last.Lines.push_back(TLine{});
    }
    // push_back may move the sections, so S is taken afterwards and Last must not be used any
    // more.
    FSections.push_back(TSection{std::string(Trim(Section)), true, {}});
    S = &FSections.back();
  }
  const std::string Key(Trim(Ident));
  if (TLine* Line = const_cast<TLine*>(FindKey(*S, Key))) {
    // The stored spelling is kept: writing "WIDTH" over "Width = 5" gives "Width=" and the new
    // value, without the old spaces.
    Line->Text = Line->Key + "=" + Clean;
  } else {
    // After the section's last non-blank line, so the blank line before the next section stays.
    size_t At = S->Lines.size();
    // With the lines "a=1", "" and "", At goes from 3 to 1 and the new key lands right after
    // "a=1". In a section with no lines or only blank ones it reaches 0, directly below the
    // header.
    while (At > 0 && Trim(S->Lines[At - 1].Text).empty())
      --At;
    S->Lines.insert(S->Lines.begin() + ptrdiff_t(At), TLine{Key + "=" + Clean, Key, true});
  }
  Changed();
}

int32_t TCustomIniFile::ReadInteger(std::string_view Section, std::string_view Ident, int32_t Default) const {
  const std::string Text = ReadString(Section, Ident, "");
  std::string_view S = Text;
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
    return Default;
  uint64_t Magnitude = 0;
  // The number must use up the whole text, so "12px" and "--5" give Default, and so does a lone
  // "0x", which is read as decimal and stops at the "x".
  auto [End, Error] = std::from_chars(S.data(), S.data() + S.size(), Magnitude, Base);
  if (Error != std::errc() || End != S.data() + S.size())
    return Default;
  // Hexadecimal values may name all 32 bits ($FFFFFFFF is -1); decimal ones must fit the range.
  if (Base == 16 && !Negative && Magnitude <= 0xFFFFFFFFull)
    return int32_t(uint32_t(Magnitude));
  const int64_t Value = Negative ? -int64_t(Magnitude) : int64_t(Magnitude);
  // Magnitude is tested as well as the range, because 18446744073709551615 becomes -1 as int64_t
  // and would pass. -2147483648 is accepted, 2147483648 is not.
  if (Magnitude > 0x80000000ull || Value < INT32_MIN || Value > INT32_MAX)
    return Default;
  return int32_t(Value);
}

void TCustomIniFile::WriteInteger(std::string_view Section, std::string_view Ident, int32_t Value) {
  WriteString(Section, Ident, std::to_string(Value));
}

bool TCustomIniFile::ReadBool(std::string_view Section, std::string_view Ident, bool Default) const {
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(std::string_view Section, std::string_view Ident, bool Value) {
  WriteString(Section, Ident, Value ? "1" : "0");
}

void TMemIniFile::ReadSection(std::string_view Section, TStringList& Strings) const {
  Strings.Clear();
  if (const TSection* S = FindSection(Section))
    for (const TLine& Line : S->Lines)
      if (Line.IsKey)
        Strings.Add(Line.Key);
}

void TMemIniFile::ReadSections(TStringList& Strings) const {
  Strings.Clear();
  for (const TSection& Section : FSections) {
    if (!Section.HasHeader)
      continue;
    bool Seen = false;
    // Names are compared as in FindSection, so "[A]" and a later "[a]" give one entry, in the
    // first spelling.
    for (int32_t I = 0; I < Strings.Count() && !Seen; ++I)
      Seen = mvx::SameText(Strings[I], Section.Name);
    if (!Seen)
      Strings.Add(Section.Name);
  }
}

void TMemIniFile::ReadSectionValues(std::string_view Section, TStringList& Strings) const {
  Strings.Clear();
  if (const TSection* S = FindSection(Section))
    for (const TLine& Line : S->Lines)
      if (Line.IsKey)
        Strings.Add(Line.Key + "=" + ValueOf(Line));
}

bool TMemIniFile::SectionExists(std::string_view Section) const { return FindSection(Section) != nullptr; }

bool TMemIniFile::ValueExists(std::string_view Section, std::string_view Ident) const {
  const TSection* S = FindSection(Section);
  return S && FindKey(*S, Ident);
}

void TMemIniFile::EraseSection(std::string_view Section) {
  const TSection* S = FindSection(Section);
  if (!S)
    return;
  // S points into the vector, so its distance from data() is the index to erase. A later section
  // of the same name is then the one that lookups find.
  FSections.erase(FSections.begin() + (S - FSections.data()));
  Changed();
}

void TMemIniFile::DeleteKey(std::string_view Section, std::string_view Ident) {
  TSection* S = FindSection(Section);
  const TLine* Line = S ? FindKey(*S, Ident) : nullptr;
  // Nothing was removed, so Changed is not called and TIniFile does not rewrite the file.
  if (!Line)
    return;
  S->Lines.erase(S->Lines.begin() + (Line - S->Lines.data()));
  Changed();
}

void TMemIniFile::UpdateFile() {
  try {
    // Callers get one exception type that names the file; the message of the underlying Exception
    // is dropped.
    mvx::WriteFileAtomically(FileName(), Contents());
  } catch (const Exception&) {
    throw EIniFileException(Format(mvx::SIniFileWriteError, {FileName()}));
  }
}
