/*
 * Turns a number and a format code into the text a cell shows. FormatNumber picks one of the
 * code's sections by the number's sign, and Split breaks that section into literal text and format
 * marks. Those parts then decide the path: a date or time mark leads to FormatDate, other marks to
 * FormatPlainNumber, and the word General to FormatGeneral. FormatGeneral also serves as the
 * fallback for an empty code and for serials outside the date range. Nothing is kept between
 * calls, so each call parses its code afresh.
 */
#include "formats/xls/NumberFormat.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/DateTime.h"

namespace {
constexpr const char* MonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};
// Sunday comes first because FormatDate indexes this with the result of DayOfWeek minus one.
constexpr const char* DayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
// Days from 1899-12-30 to 1904-01-01.
constexpr double Days1904 = 1462;

char Lower(char C) { return char(std::tolower(static_cast<unsigned char>(C))); }

// The sections of a code, split at ";" outside quotes and escapes.
std::vector<std::string> Sections(const std::string& Code) {
  // Starting with one empty section means that even an empty code yields an element, so callers
  // may use front() unchecked.
  std::vector<std::string> Result(1);
  for (size_t I = 0; I < Code.size(); ++I) {
    const char C = Code[I];
    if (C == '"') {
      // Quotes and backslashes are copied along with what they protect, because Split still has to
      // interpret them. The code 0;"a;b" gives the two sections 0 and "a;b". An unclosed quote
      // runs to the end of the code.
      const size_t End = Code.find('"', I + 1);
      const size_t Stop = End == std::string::npos ? Code.size() : End + 1;
      Result.back() += Code.substr(I, Stop - I);
      I = Stop - 1;
    } else if (C == '\\' && I + 1 < Code.size()) {
      Result.back() += Code.substr(I, 2);
      ++I;
    } else if (C == ';') {
      Result.emplace_back();
    } else {
      Result.back() += C;
    }
  }
  return Result;
}

// The parts of a section: literal text, and the format's own letters and marks.
struct TPart {
  // A part that is not literal is never empty: it holds one character, or a lower-case bracketed
  // run such as [h]. Callers rely on this when they read Text[0]. A literal can be empty, from a
  // pair of quotes with nothing between.
  bool Literal = false;
  std::string Text;
};

std::vector<TPart> Split(const std::string& Section) {
  std::vector<TPart> Parts;
  // Neighbouring literals merge into one part, while format marks stay one character each and are
  // gathered into runs later by whoever reads them.
  auto AddLiteral = [&](const std::string& Text) {
    if (!Parts.empty() && Parts.back().Literal)
      Parts.back().Text += Text;
    else
      Parts.push_back({true, Text});
  };
  for (size_t I = 0; I < Section.size(); ++I) {
    const char C = Section[I];
    if (C == '"') {
      const size_t End = Section.find('"', I + 1);
      const size_t Stop = End == std::string::npos ? Section.size() : End;
      AddLiteral(Section.substr(I + 1, Stop - I - 1));
      I = Stop;
    } else if (C == '\\' && I + 1 < Section.size()) {
      AddLiteral(Section.substr(++I, 1));
    } else if (C == '_' && I + 1 < Section.size()) {
      // The underscore asks for a gap as wide as the next character; in plain text that becomes
      // one space, and the character itself is dropped.
      AddLiteral(" ");
      ++I;
    } else if (C == '*' && I + 1 < Section.size()) {
      ++I;  // fill characters repeat to the cell's width, which a text has not
    } else if (C == '[') {
      const size_t End = Section.find(']', I);
      if (End == std::string::npos)
        break;
      std::string Inside = Section.substr(I + 1, End - I - 1);
      for (char& Ch : Inside)
        Ch = Lower(Ch);
      // Only a run of a single letter h, m or s is kept, as an elapsed-time mark. Dropping
      // everything else matters to SectionIsDate too: the d in [Red] must not make a number format
      // look like a date.
      if (!Inside.empty() && (Inside[0] == 'h' || Inside[0] == 'm' || Inside[0] == 's') &&
          Inside.find_first_not_of(Inside[0]) == std::string::npos)
        Parts.push_back({false, "[" + Inside + "]"});
      // Colours, conditions and locales do not change the text.
      I = End;
    } else if (std::string("0#?.,%Ee+-").find(C) != std::string::npos ||
               std::isalpha(static_cast<unsigned char>(C)) || C == '@' || C == '/') {
      Parts.push_back({false, std::string(1, C)});
    } else {
      AddLiteral(std::string(1, C));
    }
  }
  return Parts;
}

bool IsDateLetter(char C) {
  C = Lower(C);
  return C == 'y' || C == 'm' || C == 'd' || C == 'h' || C == 's';
}

bool SectionIsDate(const std::vector<TPart>& Parts) {
  // The only bracketed parts that Split lets through are elapsed times, so a leading bracket is
  // enough to tell a date section.
  for (const TPart& Part : Parts)
    if (!Part.Literal && (IsDateLetter(Part.Text[0]) || Part.Text[0] == '['))
      return true;
  return false;
}

std::string Pad(int64_t Value, size_t Width) {
  // Expects a value of zero or more, since zeros go in front of the whole text. Longer text is
  // never cut: 12 padded to width 1 stays 12.
  std::string Text = std::to_string(Value);
  while (Text.size() < Width)
    Text.insert(Text.begin(), '0');
  return Text;
}

std::string FormatDate(double Serial, const std::vector<TPart>& Parts, bool Date1904) {
  // Letters come in runs ("yyyy", "mm"); gather them first, so that "m" can tell minutes from
  // months by its neighbours.
  struct TToken {
    bool Literal;
    std::string Text;
  };
  std::vector<TToken> Tokens;
  bool AmPm = false;
  int FractionDigits = 0;
  for (size_t I = 0; I < Parts.size(); ++I) {
    const TPart& Part = Parts[I];
    if (Part.Literal) {
      Tokens.push_back({true, Part.Text});
      continue;
    }
    const char C = Lower(Part.Text[0]);
    if (Part.Text[0] == '[') {
      Tokens.push_back({false, Part.Text});
      continue;
    }
    // The mark am/pm arrives as five single-character parts and must be taken whole here, or its m
    // would be read as a month or minute.
    if (C == 'a' && I + 4 < Parts.size() + 1) {
      std::string Word;
      for (size_t J = I; J < Parts.size() && J < I + 5; ++J)
        Word += Lower(Parts[J].Text[0]);
      if (Word == "am/pm") {
        Tokens.push_back({false, "ampm"});
        AmPm = true;
        I += 4;
        continue;
      }
    }
    if (IsDateLetter(C)) {
      // Upper and lower case join the same run, since C is already lowered. Any token in between
      // starts a new run.
      if (!Tokens.empty() && !Tokens.back().Literal && Tokens.back().Text[0] == C)
        Tokens.back().Text += C;
      else
        Tokens.push_back({false, std::string(1, C)});
      continue;
    }
    // A point directly after a seconds run begins fractional seconds, and the zeros behind it set
    // how finely the time is rounded below. Elsewhere a point is plain text.
    if (C == '.' && !Tokens.empty() && Tokens.back().Text[0] == 's') {
      std::string Zeros;
      while (I + 1 < Parts.size() && Parts[I + 1].Text == "0") {
        Zeros += '0';
        ++I;
      }
      FractionDigits = int(Zeros.size());
      Tokens.push_back({false, "." + Zeros});
      continue;
    }
    Tokens.push_back({true, Part.Text});
  }

  double Whole = std::floor(Serial);
  double Fraction = Serial - Whole;
  const double Scale = std::pow(10.0, FractionDigits);
  // The time is rounded once, to the smallest unit shown, before it is split up, so a seconds
  // field never reaches 60. Serial 1.999999 has 86399.9136 seconds, which round to 86400; that
  // full day is carried into Whole and the time becomes 00:00:00.
  double Units = std::round(Fraction * 86400.0 * Scale);
  if (Units >= 86400.0 * Scale) {
    Units -= 86400.0 * Scale;
    Whole += 1;
  }
  const int64_t Seconds = int64_t(Units / Scale);
  // With two fraction digits, 12.34 seconds are 1234 units: 12 whole seconds and 34 left over.
  const int64_t SubSeconds = int64_t(Units) - Seconds * int64_t(Scale);
  int32_t Year = 0, Month = 0, Day = 0;
  // The 1904 offset is added only for the calendar date and weekday. Whole itself stays unshifted,
  // because the elapsed-time marks count from serial zero.
  DecodeDate(Whole + (Date1904 ? Days1904 : 0), Year, Month, Day);
  const int32_t WeekDay = DayOfWeek(Whole + (Date1904 ? Days1904 : 0));
  const int64_t Hour = Seconds / 3600, Minute = Seconds / 60 % 60, Second = Seconds % 60;

  std::string Out;
  for (size_t I = 0; I < Tokens.size(); ++I) {
    const TToken& Token = Tokens[I];
    if (Token.Literal) {
      Out += Token.Text;
      continue;
    }
    const std::string& T = Token.Text;
    const size_t N = T.size();
    // An m run means minutes when the nearest token before it that is not literal is an hour, or
    // the nearest one after it is a seconds run. So hh:mm and mm:ss give minutes, while yyyy-mm
    // gives a month. Separators are literal tokens here and are skipped.
    auto IsMinute = [&]() {
      for (size_t J = I; J-- > 0;) {
        if (Tokens[J].Literal) continue;
        if (Tokens[J].Text[0] == 'h' || Tokens[J].Text == "[h]") return true;
        break;
      }
      for (size_t J = I + 1; J < Tokens.size(); ++J) {
        if (Tokens[J].Literal) continue;
        return Tokens[J].Text[0] == 's';
      }
      return false;
    };
    switch (T[0]) {
      case 'y': Out += N <= 2 ? Pad(Year % 100, 2) : Pad(Year, 4); break;
      case 'm':
        if (N <= 2 && IsMinute())
          Out += Pad(Minute, N);
        else if (N <= 2)
          Out += Pad(Month, N);
        else if (N == 3)
          Out += std::string(MonthNames[Month - 1]).substr(0, 3);
        else if (N == 5)
          Out += MonthNames[Month - 1][0];
        else
          Out += MonthNames[Month - 1];
        break;
      case 'd':
        if (N <= 2)
          Out += Pad(Day, N);
        else if (N == 3)
          Out += std::string(DayNames[WeekDay - 1]).substr(0, 3);
        else
          Out += DayNames[WeekDay - 1];
        break;
      case 'h': {
        int64_t H = Hour;
        // AmPm was settled while the tokens were gathered, so the hour is right even though the
        // mark usually follows it. Hour 0 shows as 12 and hour 13 as 1.
        if (AmPm) {
          H %= 12;
          if (H == 0)
            H = 12;
        }
        Out += Pad(H, std::min<size_t>(N, 2));
        break;
      }
      case 's': Out += Pad(Second, std::min<size_t>(N, 2)); break;
      case '.': Out += "." + Pad(SubSeconds, size_t(FractionDigits)); break;
      case '[':
        // Elapsed marks count whole days as well: serial 1.5 under [h] gives 1 * 24 + 12 = 36.
        if (T == "[h]")
          Out += std::to_string(int64_t(Whole) * 24 + Hour);
        else if (T == "[m]")
          Out += std::to_string((int64_t(Whole) * 24 + Hour) * 60 + Minute);
        else
          Out += std::to_string(int64_t(Whole) * 86400 + Seconds);
        break;
      case 'a': Out += Hour < 12 ? "AM" : "PM"; break;
      default: Out += T;
    }
  }
  return Out;
}

// Groups of three digits separated by ",".
std::string Group(const std::string& Digits) {
  std::string Out;
  for (size_t I = 0; I < Digits.size(); ++I) {
    // A comma goes in wherever the digits still to come are a multiple of three: 1234567 gets one
    // before 2 and one before 5.
    if (I > 0 && (Digits.size() - I) % 3 == 0)
      Out += ',';
    Out += Digits[I];
  }
  return Out;
}

std::string FormatPlainNumber(double Value, const std::vector<TPart>& Parts, bool ShowSign) {
  std::string Prefix, Suffix;
  int IntZeros = 0, Decimals = 0, MinDecimals = 0, Percents = 0, ExpDigits = 0;
  bool Grouping = false, SeenPoint = false, SeenDigit = false, Exponent = false, ExpPlus = false;
  bool Text = false;
  for (size_t I = 0; I < Parts.size(); ++I) {
    const TPart& Part = Parts[I];
    // Literal parts read as a null character, so a quoted 0 or % is copied as text and never
    // counted as a mark.
    const char C = Part.Literal ? '\0' : Part.Text[0];
    if (Exponent && (C == '0' || C == '#')) {
      ++ExpDigits;
      continue;
    }
    if (C == '0' || C == '#' || C == '?') {
      SeenDigit = true;
      // Decimals is the most places shown and MinDecimals the place of the last 0 mark. For 0.0#
      // they are 2 and 1, so 1.5 stays 1.5 and 1.25 keeps both digits.
      if (SeenPoint) {
        ++Decimals;
        if (C == '0')
          MinDecimals = Decimals;
      } else if (C == '0') {
        ++IntZeros;
      }
      continue;
    }
    if (C == '.' && !SeenPoint) {
      SeenPoint = true;
      continue;
    }
    if (C == ',' && SeenDigit && !SeenPoint) {
      Grouping = true;
      continue;
    }
    if ((C == 'E' || C == 'e') && I + 1 < Parts.size() &&
        (Parts[I + 1].Text == "+" || Parts[I + 1].Text == "-")) {
      Exponent = true;
      ExpPlus = Parts[I + 1].Text == "+";
      ++I;
      continue;
    }
    if (C == '@') {
      Text = true;
      continue;
    }
    // Each percent sign scales the value by 100 and is also kept as text: 0.25 under 0% shows 25%.
    if (C == '%')
      ++Percents;
    std::string& Target = SeenDigit ? Suffix : Prefix;
    Target += Part.Text;
  }
  if (!SeenDigit && !Text && Prefix.empty() && Suffix.empty())
    return FormatGeneral(Value);
  double V = std::fabs(Value);
  for (int I = 0; I < Percents; ++I)
    V *= 100;
  // The digits are made from the absolute value and the sign is put before the prefix at the end.
  // A negative section supplies its own marking, so -5 under 0;(0) shows (5).
  const bool Negative = Value < 0 && ShowSign;
  std::string Body;
  if (!SeenDigit) {
    Body = Text ? FormatGeneral(V) : "";
  } else if (Exponent) {
    const int IntDigits = std::max(1, IntZeros);
    // Zero is handled apart because its logarithm is minus infinity, which cannot be converted to
    // an int. The exponent is then lowered so that the mantissa has as many integer digits as the
    // format has zeros: 12345 under 00.0E+0 shows 12.3E+3.
    int Exp = V == 0 ? 0 : int(std::floor(std::log10(V)));
    Exp -= IntDigits - 1;
    double Mantissa = V / std::pow(10.0, Exp);
    char Buffer[64];
    std::snprintf(Buffer, sizeof Buffer, "%.*f", Decimals, Mantissa);
    // Rounding can add an integer digit. Under 0.00E+00 the value 9.999 prints as 10.00, so the
    // exponent goes up by one and the result is 1.00E+01.
    if (std::strtod(Buffer, nullptr) >= std::pow(10.0, IntDigits)) {
      ++Exp;
      std::snprintf(Buffer, sizeof Buffer, "%.*f", Decimals, Mantissa / 10);
    }
    std::string ExpText = std::to_string(std::abs(Exp));
    while (int(ExpText.size()) < ExpDigits)
      ExpText.insert(ExpText.begin(), '0');
    Body = std::string(Buffer) + "E" + (Exp < 0 ? "-" : (ExpPlus ? "+" : "")) + ExpText;
  } else {
    char Buffer[400];
    std::snprintf(Buffer, sizeof Buffer, "%.*f", Decimals, V);
    std::string Fixed = Buffer;
    std::string IntPart = Fixed.substr(0, Fixed.find('.'));
    std::string FracPart = Fixed.find('.') == std::string::npos ? "" : Fixed.substr(Fixed.find('.') + 1);
    while (int(FracPart.size()) > MinDecimals && !FracPart.empty() && FracPart.back() == '0')
      FracPart.pop_back();
    // Without a 0 mark before the point a lone zero is dropped, so 0.5 under #.00 shows .50.
    if (IntPart == "0" && IntZeros == 0)
      IntPart.clear();
    while (int(IntPart.size()) < IntZeros)
      IntPart.insert(IntPart.begin(), '0');
    // Grouping comes after the zero padding so that the added zeros are grouped too: 7 under 0,000
    // becomes 0007 and then 0,007.
    if (Grouping)
      IntPart = Group(IntPart);
    Body = IntPart;
    // The point stays even when every decimal was trimmed: 5 under 0.## shows as "5." with nothing
    // behind it.
    if (SeenPoint && (Decimals > 0 || !FracPart.empty()))
      Body += "." + FracPart;
    else if (SeenPoint && Decimals == 0)
      Body += ".";
  }
  return (Negative ? "-" : "") + Prefix + Body + Suffix;
}
}  // namespace

std::string FormatGeneral(double Value) {
  // Infinities and NaN show as 0, so the digit handling below meets only finite values.
  if (Value == 0 || !std::isfinite(Value))
    return "0";
  char Buffer[64];
  // Fifteen significant digits, then the exponent decides between fixed and scientific.
  std::snprintf(Buffer, sizeof Buffer, "%.14e", Value);
  std::string Text = Buffer;
  const size_t E = Text.find('e');
  // The exponent is read from the printed text, not computed from the value, so it already
  // includes any carry from rounding to fifteen digits.
  const int Exp = std::atoi(Text.c_str() + E + 1);
  std::string Digits;
  for (size_t I = 0; I < E; ++I)
    if (std::isdigit(static_cast<unsigned char>(Text[I])))
      Digits += Text[I];
  while (Digits.size() > 1 && Digits.back() == '0')
    Digits.pop_back();
  const std::string Sign = Value < 0 ? "-" : "";
  if (Exp >= 16 || Exp < -9) {
    std::string Mantissa = Digits.substr(0, 1);
    if (Digits.size() > 1)
      Mantissa += "." + Digits.substr(1);
    std::string ExpText = std::to_string(std::abs(Exp));
    while (ExpText.size() < (Exp < 0 ? 2u : 3u))
      ExpText.insert(ExpText.begin(), '0');
    return Sign + Mantissa + "E" + (Exp < 0 ? "-" : "+") + ExpText;
  }
  // Digits has lost its point and trailing zeros, and Exp says where the point belongs. 0.00125
  // has digits 125 and exponent -3, giving two zeros after "0."; 1200 has digits 12 and exponent
  // 3, so two zeros are appended; 1234.5 is split after its fourth digit.
  if (Exp < 0)
    return Sign + "0." + std::string(size_t(-Exp - 1), '0') + Digits;
  if (int(Digits.size()) <= Exp + 1)
    return Sign + Digits + std::string(size_t(Exp + 1) - Digits.size(), '0');
  return Sign + Digits.substr(0, size_t(Exp + 1)) + "." + Digits.substr(size_t(Exp + 1));
}

bool IsDateFormat(const std::string& Code) {
  const std::vector<std::string> All = Sections(Code);
  // Only the first section decides, whatever the later ones hold.
  return SectionIsDate(Split(All.front()));
}

std::string FormatNumber(double Value, const std::string& Code, bool Date1904) {
  std::string Lowered;
  for (const char C : Code)
    Lowered += Lower(C);
  if (Code.empty() || Lowered == "general")
    return FormatGeneral(Value);
  const std::vector<std::string> All = Sections(Code);
  // One section serves every number; two split positive (and zero) from negative; the third
  // is for zero. A section of its own shows the negative number without a sign.
  size_t Index = 0;
  if (All.size() >= 2 && Value < 0)
    Index = 1;
  else if (All.size() >= 3 && Value == 0)
    Index = 2;
  const std::vector<TPart> Parts = Split(All[Index]);
  if (SectionIsDate(Parts)) {
    if (Value < 0 || Value > 2958465)  // 9999-12-31
      return FormatGeneral(Value);
    return FormatDate(Value, Parts, Date1904);
  }
  std::string Section = All[Index];
  for (char& C : Section)
    C = Lower(C);
  // General may also be one section among several, where FormatPlainNumber would copy its letters
  // out as text. In the negative section the number is shown without its sign.
  if (Section == "general")
    return (Index == 1 ? "" : "") + FormatGeneral(Index == 1 ? -Value : Value);
  return FormatPlainNumber(Value, Parts, Index == 0);
}
