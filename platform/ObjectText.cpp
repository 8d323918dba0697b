/*
 * Converts a component stream between its binary form and an indented text form, in both
 * directions. One class walks the binary through a TReader and appends text; the other scans text
 * one token ahead and sends each piece to a TWriter as soon as it is parsed. The two mirror each
 * other, so a change to how one writes a value needs the matching change in how the other reads
 * it. Both count their nesting against the same limit. Results are gathered in memory and reach
 * the output stream after the whole conversion has succeeded.
 */
#include "platform/ObjectText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/ComponentStream.h"
#include "platform/Exception.h"
#include "platform/PropertyRegistry.h"

namespace {

// The scanner skips the carriage return and counts lines by the line feed, so text with plain line
// feeds is read as well.
constexpr const char* LineBreak = "\r\n";
// Strings longer than this are started on a line of their own and continued with " +"
// every this many characters.
constexpr size_t LineLength = 64;
// Binary values of this many bytes or more are written one line per this many bytes.
constexpr int64_t BytesPerLine = 32;

// "1.5", "1E20", "-2.5E-5": the shortest general form that reads back to the same value.
std::string FloatText(long double Value) {
  char Buffer[64];
  // Tries 15 significant digits first and adds one at a time until the text reads back equal; %Lg
  // drops trailing zeros, so 1.5 stays "1.5". NaN equals nothing, not even itself, so it needs its
  // own way out.
  for (int Digits = 15; Digits <= 21; ++Digits) {
    std::snprintf(Buffer, sizeof Buffer, "%.*Lg", Digits, Value);
    if (std::strtold(Buffer, nullptr) == Value || std::isnan(Value))
      break;
  }
  std::string Text;
  const char* P = Buffer;
  for (; *P && *P != 'e'; ++P)
    Text.push_back(*P);
  // Rewrites the C exponent: "1e+20" becomes "1E20" and "2.5e-05" becomes "2.5E-5". The plus sign
  // and leading zeros go, but the last digit is kept even if it is a zero.
  if (*P == 'e') {
    ++P;
    Text.push_back('E');
    if (*P == '-')
      Text.push_back(*P);
    if (*P == '-' || *P == '+')
      ++P;
    while (*P == '0' && P[1])
      ++P;
    Text += P;
  }
  return Text;
}

// Writes the text form while a TReader walks the binary form.
class TBinaryToText {
public:
  TBinaryToText(TStream& Input, std::string& Out) : FReader(Input), FOut(Out) {}

  void Run() {
    FReader.ReadSignature();
    ConvertObject();
  }

private:
  // Objects and values share this count, so a deeply nested or damaged stream ends in an exception
  // instead of exhausting the call stack.
  void Enter() {
    if (++FDepth > mvx::MaxStreamDepth)
      throw EReadError(mvx::SNestingTooDeep);
  }
  void Leave() { --FDepth; }
  void WriteIndent() { FOut.append(size_t(FLevel) * 2, ' '); }
  void NewLine() {
    FOut += LineBreak;
    WriteIndent();
  }

  void ConvertObject() {
    Enter();
    uint8_t Flags = 0;
    int32_t Position = 0;
    // An object may start with a flag byte, known by its high four bits all being set. Any other
    // byte already belongs to the class name, so it is put back for ReadStr. With ffChildPos the
    // position follows the flags and must be read before the names.
    const uint8_t First = FReader.Stream().ReadUInt8();
    if ((First & 0xF0) == 0xF0) {
      Flags = First & 0x0F;
      if (Flags & ffChildPos)
        Position = FReader.ReadInteger();
    } else {
      FReader.Stream().Seek(-1, soCurrent);
    }
    const std::string ClassName = FReader.ReadStr();
    const std::string ObjectName = FReader.ReadStr();
    WriteIndent();
    FOut += (Flags & ffInherited) ? "inherited " : (Flags & ffInline) ? "inline " : "object ";
    if (!ObjectName.empty())
      FOut += ObjectName + ": ";
    FOut += ClassName;
    if (Flags & ffChildPos)
      FOut += " [" + std::to_string(Position) + "]";
    FOut += LineBreak;
    ++FLevel;
    // Two lists follow the header, first the properties and then the child objects, each with its
    // own end mark. EndOfList just looks at the mark; ReadListEnd has to consume it before the
    // next list can be read.
    while (!FReader.EndOfList())
      ConvertProperty();
    FReader.ReadListEnd();
    while (!FReader.EndOfList())
      ConvertObject();
    FReader.ReadListEnd();
    --FLevel;
    WriteIndent();
    FOut += "end";
    FOut += LineBreak;
    Leave();
  }

  void ConvertProperty() {
    WriteIndent();
    FOut += FReader.ReadStr();
    FOut += " = ";
    ConvertValue();
    FOut += LineBreak;
  }

  void ConvertValue() {
    Enter();
    // NextValue shows the type without consuming it. The typed Read calls below take the type byte
    // themselves, while lists, sets and collections drop it with ReadValue and then read their
    // contents.
    switch (FReader.NextValue()) {
    case vaList:
      FReader.ReadValue();
      FOut += "(";
      ++FLevel;
      while (!FReader.EndOfList()) {
        NewLine();
        ConvertValue();
      }
      FReader.ReadListEnd();
      --FLevel;
      FOut += ")";
      break;
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64:
      // The stored width is not kept in the text: the same number reads alike whether it took one
      // byte or eight.
      FOut += std::to_string(FReader.ReadInt64());
      break;
    case vaExtended:
      FOut += FloatText(FReader.ReadFloat());
      break;
    case vaSingle:
      // The suffixes s, c and d keep the stored type, since the digits alone do not show it.
      // ReadNumber picks them up again and ParseValue chooses the matching write call.
      FOut += FloatText(FReader.ReadFloat()) + "s";
      break;
    case vaCurrency:
      FOut += FloatText(FReader.ReadFloat()) + "c";
      break;
    case vaDate:
      FOut += FloatText(FReader.ReadFloat()) + "d";
      break;
    case vaString:
    case vaLString: {
      const std::string S = FReader.ReadString();
      // Each byte becomes one 16-bit unit. Where char is signed, byte E9 widens to FFE9, but with
      // Wide false WriteQuoted narrows it back to E9, so high bytes come through unchanged.
      WriteQuoted(WideString(S.begin(), S.end()), false);
      break;
    }
    case vaWString:
    case vaUTF8String:
      WriteQuoted(FReader.ReadWideString(), true);
      break;
    case vaIdent:
    case vaFalse:
    case vaTrue:
    case vaNil:
    case vaNull:
      FOut += FReader.ReadIdent();
      break;
    case vaBinary:
      ConvertBinary();
      break;
    case vaSet: {
      FReader.ReadValue();
      FOut += "[";
      bool First = true;
      // An empty string ends the set, so "[]" comes from a set whose first string is already
      // empty.
      for (std::string S = FReader.ReadStr(); !S.empty(); S = FReader.ReadStr()) {
        if (!First)
          FOut += ", ";
        FOut += S;
        First = false;
      }
      FOut += "]";
      break;
    }
    case vaCollection:
      FReader.ReadValue();
      FOut += "<";
      ++FLevel;
      while (!FReader.EndOfList()) {
        NewLine();
        FOut += "item";
        // An item may carry an integer in front of its property list. Its type is checked first
        // because ReadListBegin would not accept a number; a value of 3 gives "item [3]".
        const TValueType Next = FReader.NextValue();
        if (Next == vaInt8 || Next == vaInt16 || Next == vaInt32 || Next == vaInt64) {
          FOut += " [";
          ConvertValue();
          FOut += "]";
        }
        FOut += LineBreak;
        FReader.ReadListBegin();
        ++FLevel;
        while (!FReader.EndOfList())
          ConvertProperty();
        FReader.ReadListEnd();
        --FLevel;
        WriteIndent();
        FOut += "end";
      }
      FReader.ReadListEnd();
      --FLevel;
      FOut += ">";
      break;
    }
    Leave();
  }

  void ConvertBinary() {
    const std::string Bytes = FReader.ReadBinary();
    static const char Hex[] = "0123456789ABCDEF";
    FOut += "{";
    ++FLevel;
    // 31 bytes stay on the line of the property; 40 bytes give one line of 32 and one of 8.
    // ParseBinary skips the line breaks and indentation.
    const bool MultiLine = int64_t(Bytes.size()) >= BytesPerLine;
    for (size_t I = 0; I < Bytes.size(); ++I) {
      if (MultiLine && I % size_t(BytesPerLine) == 0)
        NewLine();
      FOut.push_back(Hex[uint8_t(Bytes[I]) >> 4]);
      FOut.push_back(Hex[uint8_t(Bytes[I]) & 15]);
    }
    --FLevel;
    FOut += "}";
  }

  // Quoted runs of printable characters and #N for the others (the quote itself included).
  // Byte strings keep bytes above 127 inside quotes; wide strings write every unit above 127
  // as #N. A string longer than LineLength starts on its own line and is cut every LineLength
  // characters with " +".
  void WriteQuoted(const WideString& S, bool Wide) {
    // The loop below would write nothing for an empty string, leaving the property without a
    // value.
    if (S.empty()) {
      FOut += "''";
      return;
    }
    auto Printable = [Wide](char16_t C) { return C >= u' ' && C != u'\'' && (!Wide || C <= 127); };
    ++FLevel;
    // The deeper level applies to continuation lines. A string of 64 characters stays beside its
    // property name; one of 65 starts below it.
    if (S.size() > LineLength)
      NewLine();
    size_t I = 0, LineStart = 0;
    while (I < S.size()) {
      bool Break = false;
      if (Printable(S[I])) {
        const size_t J = I;
        // The first character is known to be printable, so the loop takes at least one and the
        // outer loop advances. The limit counts characters of the string, not the quotes or #N
        // codes written for them.
        do
          ++I;
        while (I < S.size() && Printable(S[I]) && I - LineStart < LineLength);
        Break = I - LineStart >= LineLength;
        FOut += "'";
        for (size_t K = J; K < I; ++K)
          FOut.push_back(char(S[K]));
        // Quoted runs and #N codes touch without a separator, which is how ReadString joins them:
        // a, line feed, b becomes 'a'#10'b'.
        FOut += "'";
      } else {
        FOut += "#" + std::to_string(unsigned(S[I]));
        ++I;
        Break = I - LineStart >= LineLength;
      }
      // No " +" follows the last piece. 100 plain characters give 64, then " +" and 36 on the next
      // line; 128 give two pieces and one " +".
      if (Break && I < S.size()) {
        FOut += " +";
        NewLine();
        LineStart = I;
      }
    }
    --FLevel;
  }

  TReader FReader;
  std::string& FOut;
  // Indentation in steps of two spaces. It is separate from FDepth, which counts recursion and
  // also rises for values that add no indentation.
  int FLevel = 0;
  int FDepth = 0;
};

// ---------------------------------------------------------------------------------------------
// Text to binary

enum TTokenKind { tkEnd, tkSymbol, tkIdent, tkString, tkInteger, tkFloat };

// Kind tells which of the other fields holds the value; the rest keep their defaults because Next
// starts from a fresh token.
struct TToken {
  TTokenKind Kind = tkEnd;
  char Symbol = 0;
  std::string Text;   // identifier
  WideString String;  // string value
  int64_t Integer = 0;
  long double Float = 0;
  char FloatType = 0;  // 's', 'c', 'd' or 0
};

// A recursive descent parser with one token of lookahead. Each Parse method expects FToken to be
// the first token of its construct and leaves it on the first token after it; a new method has to
// keep to this.
class TTextToBinary {
public:
  TTextToBinary(const std::string& Text, TStream& Output) : FText(Text), FWriter(Output) {}

  void Run() {
    // Loads the first token, which ParseObject examines before it reads anything.
    Next();
    FWriter.WriteSignature();
    ParseObject();
    if (FToken.Kind != tkEnd)
      Error("end of text expected");
  }

private:
  [[noreturn]] void Error(const std::string& What) {
    // FLine is where the scanner stands, so the reported line is that of the lookahead token.
    throw EReadError("Line " + std::to_string(FLine) + ": " + What);
  }
  void Enter() {
    if (++FDepth > mvx::MaxStreamDepth)
      Error(mvx::SNestingTooDeep);
  }
  void Leave() { --FDepth; }

  bool IsIdent(const char* Word) const {
    return FToken.Kind == tkIdent && mvx::SameIdent(FToken.Text, Word);
  }
  bool IsSymbol(char C) const { return FToken.Kind == tkSymbol && FToken.Symbol == C; }
  // Checks the current token and moves past it; IsSymbol and IsIdent look without moving.
  void ExpectSymbol(char C) {
    if (!IsSymbol(C))
      Error(std::string("'") + C + "' expected");
    Next();
  }
  std::string ExpectIdent() {
    if (FToken.Kind != tkIdent)
      Error("identifier expected");
    std::string Result = FToken.Text;
    Next();
    return Result;
  }
  // An identifier with dotted parts ("Border.Width", "Form1.Button1").
  std::string ExpectDottedIdent() {
    std::string Result = ExpectIdent();
    while (IsSymbol('.')) {
      Next();
      Result += "." + ExpectIdent();
    }
    return Result;
  }
  bool AtObjectStart() const {
    // These words are ordinary identifiers to the scanner. They gain their meaning here, so a
    // property with such a name would be taken for the start of an object.
    return IsIdent("object") || IsIdent("inherited") || IsIdent("inline");
  }

  void ParseObject() {
    Enter();
    if (!AtObjectStart())
      Error("'object' expected");
    uint8_t Flags = IsIdent("inherited") ? ffInherited : IsIdent("inline") ? ffInline : 0;
    Next();
    // The first identifier is taken for the class until a colon shows it was the name: "object
    // Button1: TButton" has both, "object TButton" has no name and writes an empty one.
    std::string Name, ClassName = ExpectIdent();
    if (IsSymbol(':')) {
      Next();
      Name = ClassName;
      ClassName = ExpectIdent();
    }
    int64_t Position = 0;
    if (IsSymbol('[')) {
      Next();
      if (FToken.Kind != tkInteger)
        Error("integer expected");
      Position = FToken.Integer;
      Flags |= ffChildPos;
      Next();
      ExpectSymbol(']');
    }
    // A plain object gets no flag byte and starts directly with its class name, which is what
    // ConvertObject checks for. The position has to follow the flags at once.
    if (Flags) {
      FWriter.Stream().WriteUInt8(uint8_t(0xF0 | Flags));
      if (Flags & ffChildPos)
        FWriter.WriteInteger(Position);
    }
    // The binary form puts the class before the name, the reverse of the text.
    Write([&] {
      FWriter.WriteStr(ClassName);
      FWriter.WriteStr(Name);
    });
    // Properties have to come before child objects: after the first child, anything but another
    // object or "end" is an error. If the text runs out, the parse calls raise an error, so
    // neither loop can spin at the end.
    while (!IsIdent("end") && !AtObjectStart())
      ParseProperty();
    FWriter.WriteListEnd();
    while (!IsIdent("end"))
      ParseObject();
    FWriter.WriteListEnd();
    Next();
    Leave();
  }

  void ParseProperty() {
    // The scanner delivers the dots as symbols, so a name such as Border.Width is joined here and
    // stored as one string.
    const std::string Name = ExpectDottedIdent();
    Write([&] { FWriter.WriteStr(Name); });
    ExpectSymbol('=');
    ParseValue();
  }

  // Names longer than a short string can hold are a text error, not a write error.
  template <class F> void Write(F Action) {
    // Turns the writer's complaint into an error with a line number, so each name taken from the
    // text should be written through here.
    try {
      Action();
    } catch (const EWriteError&) {
      Error("name too long");
    }
  }

  void ParseValue() {
    Enter();
    switch (FToken.Kind) {
    case tkInteger:
      FWriter.WriteInteger(FToken.Integer);
      Next();
      break;
    case tkFloat:
      switch (FToken.FloatType) {
      case 's':
        // A value such as 1E39s is beyond float and becomes infinity here, because the cast of a
        // finite value out of range would be undefined.
        FWriter.WriteSingle(float(Clamped(FToken.Float, std::numeric_limits<float>::max())));
        break;
      case 'c': {
        // Currency is a 64-bit count of ten-thousandths.
        const long double Scaled = std::roundl(FToken.Float * 10000);
        // 1.5c gives 15000. The bound lies just under the 64-bit limit, so the cast below fits,
        // and the negated comparison also turns away NaN.
        if (!(std::fabs(Scaled) < 9.2e18L))
          Error("invalid currency value");
        FWriter.WriteCurrency(int64_t(Scaled));
        break;
      }
      case 'd':
        FWriter.WriteDate(double(Clamped(FToken.Float, std::numeric_limits<double>::max())));
        break;
      default:
        FWriter.WriteFloat(FToken.Float);
      }
      Next();
      break;
    case tkString: {
      // Copied out because Next overwrites the token.
      WideString Value = FToken.String;
      Next();
      // 'abc' + 'def': the parts of a string cut over several lines.
      while (IsSymbol('+')) {
        Next();
        if (FToken.Kind != tkString)
          Error("string expected");
        Value += FToken.String;
        Next();
      }
      // The characters alone decide the stored type. 'é' given as #233 fits one byte and makes a
      // byte string; a single #8364 makes the whole string wide.
      bool Wide = false;
      for (char16_t C : Value)
        Wide = Wide || C > 255;
      if (Wide) {
        FWriter.WriteWideString(Value);
      } else {
        std::string Bytes;
        for (char16_t C : Value)
          Bytes.push_back(char(C));
        FWriter.WriteString(Bytes);
      }
      break;
    }
    case tkIdent:
      Write([&] { FWriter.WriteIdent(ExpectDottedIdent()); });
      break;
    case tkSymbol:
      switch (FToken.Symbol) {
      case '[':
        ParseSet();
        break;
      case '(':
        Next();
        FWriter.WriteListBegin();
        while (!IsSymbol(')')) {
          // Elements are separated by white space alone. Checking for the end here gives the
          // message that names the missing bracket.
          if (FToken.Kind == tkEnd)
            Error("')' expected");
          ParseValue();
        }
        Next();
        FWriter.WriteListEnd();
        break;
      // FPos stands just behind the brace and nothing may call Next before ParseBinary, which
      // reads the characters raw.
      case '{':
        ParseBinary();
        break;
      case '<':
        ParseCollection();
        break;
      default:
        Error("invalid property value");
      }
      break;
    case tkEnd:
      Error("invalid property value");
    }
    Leave();
  }

  void ParseSet() {
    Next();
    FWriter.WriteValue(vaSet);
    if (!IsSymbol(']')) {
      for (;;) {
        // An identifier has at least one character, so an element cannot be mistaken for the empty
        // string that ends the set. One is required after each comma too.
        const std::string Element = ExpectIdent();
        Write([&] { FWriter.WriteStr(Element); });
        if (IsSymbol(']'))
          break;
        ExpectSymbol(',');
      }
    }
    Next();
    FWriter.WriteStr("");
  }

  void ParseCollection() {
    Next();
    FWriter.WriteValue(vaCollection);
    while (!IsSymbol('>')) {
      if (!IsIdent("item"))
        Error("'item' expected");
      Next();
      // The optional index goes out before the list begins, the order in which ConvertValue looks
      // for it.
      if (IsSymbol('[')) {
        Next();
        if (FToken.Kind != tkInteger)
          Error("integer expected");
        FWriter.WriteInteger(FToken.Integer);
        Next();
        ExpectSymbol(']');
      }
      FWriter.WriteListBegin();
      while (!IsIdent("end")) {
        if (FToken.Kind == tkEnd)
          Error("'end' expected");
        ParseProperty();
      }
      Next();
      // Ends the properties of one item; the call after the loop ends the collection itself.
      FWriter.WriteListEnd();
    }
    Next();
    FWriter.WriteListEnd();
  }

  // "{" hexadecimal digits, white space between them allowed, "}".
  void ParseBinary() {
    std::string Bytes;
    // The first digit of a pair, or -1 between bytes. White space may even fall inside a pair.
    int Half = -1;
    for (;;) {
      // Works on FText directly because Next would split digits such as 0A1B into a number and an
      // identifier. For the same reason it counts line feeds itself.
      if (FPos >= FText.size())
        Error("'}' expected");
      const char C = FText[FPos++];
      if (C == '}')
        break;
      if (C == '\n')
        ++FLine;
      if (C == ' ' || C == '\t' || C == '\r' || C == '\n')
        continue;
      const int Digit = HexDigit(C);
      if (Digit < 0)
        Error("invalid binary value");
      if (Half < 0) {
        Half = Digit;
      } else {
        // For 4F the stored 4 becomes 64 and adding 15 gives byte 79.
        Bytes.push_back(char(Half << 4 | Digit));
        Half = -1;
      }
    }
    // An odd number of digits leaves half a byte, which is refused rather than padded.
    if (Half >= 0)
      Error("invalid binary value");
    FWriter.WriteBinary(Bytes);
    Next();
  }

  // Values beyond a narrower float type become its infinity instead of overflowing the cast.
  static long double Clamped(long double Value, long double Max) {
    // NaN fails both comparisons and is returned as it is.
    if (Value > Max)
      return std::numeric_limits<long double>::infinity();
    if (Value < -Max)
      return -std::numeric_limits<long double>::infinity();
    return Value;
  }

  static int HexDigit(char C) {
    if (C >= '0' && C <= '9')
      return C - '0';
    if (C >= 'a' && C <= 'f')
      return C - 'a' + 10;
    if (C >= 'A' && C <= 'F')
      return C - 'A' + 10;
    return -1;
  }
  static bool IsIdentStart(char C) {
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_';
  }
  static bool IsDigit(char C) { return C >= '0' && C <= '9'; }

  // Reads the next token; a '{' is left for ParseBinary to read raw.
  void Next() {
    // If only white space is left, the fresh token's tkEnd is the result, and further calls give
    // it again.
    FToken = TToken();
    while (FPos < FText.size()) {
      const char C = FText[FPos];
      if (C == '\n')
        ++FLine;
      if (C != ' ' && C != '\t' && C != '\r' && C != '\n')
        break;
      ++FPos;
    }
    if (FPos >= FText.size())
      return;
    const char C = FText[FPos];
    if (IsIdentStart(C)) {
      const size_t Start = FPos;
      while (FPos < FText.size() && (IsIdentStart(FText[FPos]) || IsDigit(FText[FPos])))
        ++FPos;
      FToken.Kind = tkIdent;
      FToken.Text = FText.substr(Start, FPos - Start);
      return;
    }
    if (C == '\'' || C == '#') {
      ReadString();
      return;
    }
    // A minus starts a number just when a digit or $ follows; otherwise it becomes a symbol, like
    // any character not known here, and the parser decides whether to accept it.
    if (IsDigit(C) || C == '$' ||
        (C == '-' && FPos + 1 < FText.size() &&
         (IsDigit(FText[FPos + 1]) || FText[FPos + 1] == '$'))) {
      ReadNumber();
      return;
    }
    FToken.Kind = tkSymbol;
    FToken.Symbol = C;
    ++FPos;
  }

  void ReadNumber() {
    const size_t Start = FPos;
    bool Negative = false;
    if (FText[FPos] == '-') {
      Negative = true;
      ++FPos;
    }
    if (FPos < FText.size() && FText[FPos] == '$') {
      ++FPos;
      uint64_t Value = 0;
      size_t Digits = 0;
      while (FPos < FText.size() && HexDigit(FText[FPos]) >= 0) {
        // Sixteen digits fill the 64-bit value exactly; one more would shift the top digit out.
        if (++Digits > 16)
          Error("invalid integer");
        Value = Value << 4 | uint64_t(HexDigit(FText[FPos++]));
      }
      if (Digits == 0)
        Error("invalid integer");
      // Eight digits or fewer are a 32-bit value ($FF000008 is the negative system colour).
      const uint64_t Bits = Digits <= 8 ? uint64_t(int64_t(int32_t(uint32_t(Value)))) : Value;
      FToken.Kind = tkInteger;
      // Negating as unsigned wraps where a signed negation of the minimum would be undefined.
      FToken.Integer = int64_t(Negative ? uint64_t(0) - Bits : Bits);
      return;
    }
    bool IsFloat = false;
    while (FPos < FText.size()) {
      const char C = FText[FPos];
      if (IsDigit(C)) {
        // A point is taken only with a digit behind it, and an e only with a digit or sign, so
        // other characters end the number and are left for the next token.
        ++FPos;
      } else if (C == '.' && FPos + 1 < FText.size() && IsDigit(FText[FPos + 1])) {
        IsFloat = true;
        ++FPos;
      } else if ((C == 'e' || C == 'E') && FPos + 1 < FText.size() &&
                 (IsDigit(FText[FPos + 1]) || FText[FPos + 1] == '-' || FText[FPos + 1] == '+')) {
        IsFloat = true;
        FPos += 2;
      } else {
        break;
      }
    }
    const std::string Text = FText.substr(Start, FPos - Start);
    char Suffix = 0;
    // A suffix alone makes the number a float: FloatText writes a single of 5 as "5", so "5s" has
    // neither point nor exponent. Setting bit 0x20 turns the letter into lower case.
    if (FPos < FText.size() && (FText[FPos] == 's' || FText[FPos] == 'c' || FText[FPos] == 'd' ||
                                FText[FPos] == 'S' || FText[FPos] == 'C' || FText[FPos] == 'D')) {
      Suffix = char(FText[FPos] | 0x20);
      ++FPos;
      IsFloat = true;
    }
    if (IsFloat) {
      FToken.Kind = tkFloat;
      FToken.Float = std::strtold(Text.c_str(), nullptr);
      FToken.FloatType = Suffix;
      return;
    }
    // strtoll reports overflow through errno but does not clear it, so an older error would
    // otherwise be taken for its own. Text includes the minus sign, so the 64-bit minimum can be
    // read.
    errno = 0;
    char* End = nullptr;
    const long long Value = std::strtoll(Text.c_str(), &End, 10);
    if (errno != 0 || End == Text.c_str())
      Error("invalid integer");
    FToken.Kind = tkInteger;
    FToken.Integer = Value;
  }

  // Quoted runs ('' inside stands for one quote) and #N / #$N characters, adjacent.
  void ReadString() {
    WideString Value;
    for (;;) {
      if (FPos < FText.size() && FText[FPos] == '\'') {
        ++FPos;
        for (;;) {
          // A quoted run has to close on its own line; longer strings are joined with + in
          // ParseValue.
          if (FPos >= FText.size() || FText[FPos] == '\r' || FText[FPos] == '\n')
            Error("unterminated string");
          const char C = FText[FPos++];
          if (C == '\'') {
            // Two quotes in a row add one and the run goes on: 'it''s' gives it's.
            if (FPos < FText.size() && FText[FPos] == '\'') {
              Value.push_back(u'\'');
              ++FPos;
              continue;
            }
            break;
          }
          // The step through uint8_t keeps byte E9 at 233. Sign extension would give FFE9, and
          // ParseValue would then store a wide string.
          Value.push_back(char16_t(uint8_t(C)));
        }
      } else if (FPos < FText.size() && FText[FPos] == '#') {
        ++FPos;
        uint32_t Code = 0;
        size_t Digits = 0;
        if (FPos < FText.size() && FText[FPos] == '$') {
          ++FPos;
          // The digit limits here and below keep Code well inside 32 bits until it is tested
          // against 0xFFFF. #65 and #$41 are the same character.
          while (FPos < FText.size() && HexDigit(FText[FPos]) >= 0 && Digits < 5) {
            Code = Code << 4 | uint32_t(HexDigit(FText[FPos++]));
            ++Digits;
          }
        } else {
          while (FPos < FText.size() && IsDigit(FText[FPos]) && Digits < 6) {
            Code = Code * 10 + uint32_t(FText[FPos++] - '0');
            ++Digits;
          }
        }
        if (Digits == 0 || Code > 0xFFFF)
          Error("invalid character code");
        Value.push_back(char16_t(Code));
      } else {
        break;
      }
    }
    FToken.Kind = tkString;
    FToken.String = std::move(Value);
  }

  // Held by reference: the text has to outlive the parser.
  const std::string& FText;
  size_t FPos = 0;
  int FLine = 1;
  TToken FToken;
  TWriter FWriter;
  int FDepth = 0;
};

}  // namespace

namespace mvx {

void ObjectBinaryToText(TStream& Input, TStream& Output) {
  // Input errors surface before Output is touched, so a failed conversion writes nothing to it.
  std::string Text;
  try {
    TBinaryToText(Input, Text).Run();
  } catch (const EReadError&) {
    throw;
  } catch (const Exception& E) {
    // Callers get EReadError for a bad stream even when the reader raised another kind of
    // Exception; the message is kept.
    throw EReadError(E.Message());
  }
  Output.WriteString(Text);
}

void ObjectTextToBinary(TStream& Input, TStream& Output) {
  // Takes everything from the current position to the end, so text placed after the object is an
  // error in Run.
  const int64_t Size = Input.Remaining();
  std::string Text(size_t(Size), '\0');
  Input.ReadBuffer(Text.data(), Size);
  TMemoryStream Binary;
  TTextToBinary(Text, Binary).Run();
  Output.WriteString(Binary.Bytes());
}

std::string ObjectBinaryToText(const std::string& Binary) {
  TMemoryStream Input, Output;
  Input.WriteString(Binary);
  // Writing leaves the position at the end, and the conversion reads from the current position.
  Input.SetPosition(0);
  ObjectBinaryToText(Input, Output);
  return Output.Bytes();
}

std::string ObjectTextToBinary(const std::string& Text) {
  TMemoryStream Input, Output;
  Input.WriteString(Text);
  Input.SetPosition(0);
  ObjectTextToBinary(Input, Output);
  return Output.Bytes();
}

}  // namespace mvx
