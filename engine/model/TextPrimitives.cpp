#include "engine/model/TextPrimitives.h"

uint32_t CharsetToCodePage(uint8_t Charset) {
  switch (Charset) {
    case 0: return 1252;
    case 77: return 2;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 1252;
    case 255: return 1;
    default: return 0;
  }
}

int32_t CharsetToLanguageId(uint8_t Charset) {
  switch (Charset) {
    case 0:
    case 1:
    case 178:
    case 186:
    case 238: return 0;
    case 128: return 1041;
    case 129: return 1042;
    case 130: return 2066;
    case 134: return 2052;
    case 136: return 1028;
    case 161: return 1032;
    case 162: return 1055;
    case 163: return 1066;
    case 177: return 1037;
    case 204: return 1049;
    case 222: return 1054;
    default: return 1024;
  }
}

int32_t LanguageIdOf(int32_t Id, int32_t SubLanguage) {
  const uint32_t Low = (uint32_t(Id) | (uint32_t(SubLanguage) << 10)) & 0xFFFF;
  return int32_t((uint32_t(Id) & 0xFFFF0000u) | Low);
}

int32_t LocaleIdOf(int32_t LanguageId, int32_t SortId) {
  return int32_t((uint32_t(SortId) << 16) | (uint32_t(LanguageId) & 0xFFFF));
}

int32_t LanguageToLocaleId(int32_t LanguageId) { return LocaleIdOf(LanguageIdOf(LanguageId, 1), 0); }

std::string RawUnicodeToHTMLEntities(const std::string& Raw, bool NoEscape) {
  std::string Result;
  const size_t Units = Raw.size() / 2;
  auto UnitAt = [&](size_t I) { return char16_t(uint8_t(Raw[2 * I]) | (uint8_t(Raw[2 * I + 1]) << 8)); };
  bool PreviousWasSpace = true;
  for (size_t I = 0; I < Units; ++I) {
    const char16_t U = UnitAt(I);
    if (U < 128) {
      const char C = char(U);
      if (NoEscape) {
        Result += C;
      } else if (C == '&') {
        Result += "&amp;";
      } else if (C == '<') {
        Result += "&lt;";
      } else if (C == '>') {
        Result += "&gt;";
      } else if (C == ' ') {
        if (PreviousWasSpace || I + 1 == Units) {
          Result += "&nbsp;";
        } else {
          Result += ' ';
          PreviousWasSpace = true;
          continue;
        }
      } else {
        Result += C;
      }
      PreviousWasSpace = false;
      continue;
    }
    if (U == 0x00A0) {
      Result += "&nbsp;";
      continue;
    }
    // A surrogate pair stands for one character and gets one reference.
    uint32_t CodePoint = U;
    if (U >= 0xD800 && U <= 0xDBFF && I + 1 < Units) {
      const char16_t Low = UnitAt(I + 1);
      if (Low >= 0xDC00 && Low <= 0xDFFF) {
        CodePoint = 0x10000 + ((uint32_t(U) - 0xD800) << 10) + (uint32_t(Low) - 0xDC00);
        ++I;
      }
    }
    Result += "&#" + std::to_string(CodePoint) + ";";
    PreviousWasSpace = false;
  }
  return Result;
}
