// TMVRTFReader: pictures, objects, fields (INCLUDEPICTURE and IMPORT, SYMBOL, SEQ) and
// bookmarks.
#include "formats/rtf/RTFReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/metafile/Metafile.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/GraphicFactory.h"
#include "platform/pictures/JPEGImage.h"
#include "platform/Exception.h"
#include "platform/Numbers.h"
#include "platform/Stream.h"

using namespace mvx::rtf;

namespace {
// Decoded picture bytes collect up to this count before ReadHexPicture writes them to the
// picture's data, so that a long run costs one stream write per 65536 bytes and not one per byte.
constexpr size_t StagingSize = 65536;
// Linked pictures larger than this are not read.
constexpr int64_t MaxLinkedPictureSize = int64_t(256) << 20;

// The -1 for anything but a hexadecimal digit matters as much as the values: ReadHexPicture finds
// the end of its run by it, HandleObjectChar rejects bad data by it, and DecodeUrlFileName leaves
// a malformed escape as it stands.
int HexValue(uint8_t Ch) {
  if (Ch >= '0' && Ch <= '9')
    return Ch - '0';
  if (Ch >= 'a' && Ch <= 'f')
    return Ch - 'a' + 10;
  if (Ch >= 'A' && Ch <= 'F')
    return Ch - 'A' + 10;
  return -1;
}

// Reads little-endian by starting at the highest byte: 50 00 00 00 (hexadecimal) gives 80. There
// is no bounds check here, so the caller must make sure that four bytes follow Offset.
uint32_t ReadU32(const std::string& Data, size_t Offset) {
  uint32_t Value = 0;
  for (int I = 3; I >= 0; --I)
    Value = (Value << 8) | uint8_t(Data[Offset + size_t(I)]);
  return Value;
}

// Changes ASCII letters only, whatever the locale, so the length and every byte offset stay those
// of the input. The field methods use the result just to test for a leading keyword and take
// parameters from the text in its own case.
std::string UpperCase(std::string Text) {
  for (char& C : Text)
    if (C >= 'a' && C <= 'z')
      C = char(C - 'a' + 'A');
  return Text;
}

// Text made of nothing but blanks gives an empty string; the test for npos must come before
// substr, which would throw on that position.
std::string Trim(const std::string& Text) {
  const size_t First = Text.find_first_not_of(" \t\r\n");
  if (First == std::string::npos)
    return {};
  const size_t Last = Text.find_last_not_of(" \t\r\n");
  return Text.substr(First, Last - First + 1);
}

// The first parameter of a field instruction: from the second character on, the first
// character that is neither a space nor a backslash and follows a space; quoted parameters
// run to the first space after the closing quote; the quotes go.
std::string FirstParameter(const std::string& Text) {
  // The scan starts at index 1 because it looks back one character. For INCLUDEPICTURE "my
  // pic.png" \d it stops at the opening quote, the one character after a space that is neither a
  // space nor a backslash.
  size_t Start = std::string::npos;
  for (size_t I = 1; I < Text.size(); ++I)
    if (Text[I] != ' ' && Text[I] != '\\' && Text[I - 1] == ' ') {
      Start = I;
      break;
    }
  if (Start == std::string::npos)
    return {};
  size_t End;
  // A quoted parameter may hold spaces, so the space that ends it is looked for only from the
  // closing quote on. Without a closing quote the parameter runs to the end of the text.
  if (Text[Start] == '"') {
    const size_t Close = Text.find('"', Start + 1);
    End = Close == std::string::npos ? Text.size() : Text.find(' ', Close);
  } else {
    End = Text.find(' ', Start);
  }
  if (End == std::string::npos)
    End = Text.size();
  std::string Param = Text.substr(Start, End - Start);
  if (!Param.empty() && Param.front() == '"')
    Param.erase(0, 1);
  // Emptiness is tested again because the parameter may have been a single quote, which the line
  // above has already removed.
  if (!Param.empty() && Param.back() == '"')
    Param.pop_back();
  return Param;
}

// "file:" URLs and %XX escapes in linked picture names become a plain file name.
std::string DecodeUrlFileName(const std::string& Name) {
  std::string Text = Name;
  if (Text.rfind("file:///", 0) == 0)
    Text.erase(0, 7);
  else if (Text.rfind("file:", 0) == 0)
    Text.erase(0, 5);
  std::string Result;
  for (size_t I = 0; I < Text.size(); ++I) {
    // An escape needs two characters after the percent sign: a%20b becomes "a b", while a name
    // ending in %2 keeps those characters. A decoded byte is not looked at again, so %2541 gives
    // %41 and not A.
    if (Text[I] == '%' && I + 2 < Text.size() + 0 && I + 2 <= Text.size() - 1 + 1) {
      const int High = I + 1 < Text.size() ? HexValue(uint8_t(Text[I + 1])) : -1;
      const int Low = I + 2 < Text.size() ? HexValue(uint8_t(Text[I + 2])) : -1;
      if (High >= 0 && Low >= 0) {
        Result += char(High * 16 + Low);
        I += 2;
        continue;
      }
    }
    Result += Text[I];
  }
  return Result;
}

// The real path of Name, a linked picture's file ('\\' read as '/'), when it lies inside Folder
// or below it; empty otherwise. The real paths of both follow symbolic links, so that no "..",
// absolute name or link leads out; without a folder no file is read. Only a regular file is
// named: a device or a pipe could block the reading.
std::string PathInsideFolder(const std::string& Folder, std::string Name) {
  if (Folder.empty() || Name.empty())
    return {};
  std::replace(Name.begin(), Name.end(), '\\', '/');
  // realpath allocates its result and gives null for a name that does not exist. Both results are
  // copied into strings and freed before the first return that depends on them.
  char* Real = realpath(Name.c_str(), nullptr);
  char* RealFolder = realpath(Folder.c_str(), nullptr);
  std::string Path = Real != nullptr ? Real : "";
  std::string Base = RealFolder != nullptr ? RealFolder : "";
  std::free(Real);
  std::free(RealFolder);
  if (Path.empty() || Base.empty())
    return {};
  // The closing slash makes the prefix test compare whole folder names: with /docs/ as the base,
  // /docs2/a.png does not pass, as it would with /docs.
  if (Base.back() != '/')
    Base += '/';
  struct stat Info {};
  if (Path.compare(0, Base.size(), Base) != 0 || stat(Path.c_str(), &Info) != 0 || !S_ISREG(Info.st_mode))
    return {};
  return Path;
}

// The one bitmap of a metafile that holds nothing else of substance, or null. Every offset
// and size of the DIB record is checked against the record before the bitmap is made.
std::unique_ptr<TBitmap> ExtractSingleBitmap(const std::string& Emf) {
  // The record types that may stand beside the bitmap without counting as content. Any type
  // outside this list and the two bitmap records makes the function return null, and the caller
  // then keeps the metafile.
  constexpr uint32_t Harmless[] = {1, 9, 10, 11, 14, 17, 21, 24, 25, 33, 34, 37, 48, 70, 75};
  constexpr uint32_t SetDIBitsToDevice = 80, StretchDIBits = 81;
  size_t Offset = 0;
  size_t DibRecord = std::string::npos;
  size_t DibSize = 0;
  while (Offset + 8 <= Emf.size()) {
    const uint32_t Type = ReadU32(Emf, Offset);
    const uint32_t Size = ReadU32(Emf, Offset + 4);
    // A size below 8 could not even cover the type and size fields, and a size of 0 would keep the
    // loop at the same offset for ever. The subtraction cannot wrap, because the loop condition
    // keeps Offset below the total size.
    if (Size < 8 || Size > Emf.size() - Offset)
      return nullptr;
    if (Type == SetDIBitsToDevice || Type == StretchDIBits) {
      // A second bitmap record means that one bitmap alone would not show the whole picture.
      if (DibRecord != std::string::npos)
        return nullptr;
      DibRecord = Offset;
      DibSize = Size;
    } else if (std::find(std::begin(Harmless), std::end(Harmless), Type) == std::end(Harmless)) {
      return nullptr;
    }
    Offset += Size;
    if (Type == 14)
      break;
  }
  // The four fields read next end at byte 63 of the record, so a shorter record must be turned
  // away before ReadU32 touches them.
  if (DibRecord == std::string::npos || DibSize < 64)
    return nullptr;
  // Both records hold offBmiSrc, cbBmiSrc, offBitsSrc, cbBitsSrc at bytes 48-63.
  const uint64_t BmiOffset = ReadU32(Emf, DibRecord + 48);
  const uint64_t BmiSize = ReadU32(Emf, DibRecord + 52);
  const uint64_t BitsOffset = ReadU32(Emf, DibRecord + 56);
  const uint64_t BitsSize = ReadU32(Emf, DibRecord + 60);
  // Each offset is checked before it is subtracted, since the unsigned difference would otherwise
  // wrap to a huge value. In a record of 100 bytes, an offset of 80 with a size of 40 fails
  // because only 20 bytes remain.
  if (BmiOffset > DibSize || BmiSize > DibSize - BmiOffset || BitsOffset > DibSize ||
      BitsSize > DibSize - BitsOffset || BmiSize == 0)
    return nullptr;
  auto Bitmap = std::make_unique<TBitmap>();
  Bitmap->LoadFromDIBParts(Emf.data() + DibRecord + BmiOffset, int64_t(BmiSize),
                           Emf.data() + DibRecord + BitsOffset, int64_t(BitsSize));
  return Bitmap;
}

// Copies the whole stream wherever its position was and leaves the position at 0, so later readers
// of the same data start at its beginning.
std::string StreamBytes(TMemoryStream& Stream) {
  std::string Bytes(size_t(Stream.Size()), '\0');
  Stream.SetPosition(0);
  if (!Bytes.empty())
    Stream.ReadBuffer(Bytes.data(), int64_t(Bytes.size()));
  Stream.SetPosition(0);
  return Bytes;
}
}  // namespace

// --- Picture data -----------------------------------------------------------------------------

uint8_t TMVRTFReader::ReadHexPicture(uint8_t First) {
  // A character that cannot start hexadecimal data is dropped, so that reading advances.
  if (HexValue(First) < 0)
    return rtf_ec_OK;
  // FPicture must be set here. The pairing of digits is local to this call: a high digit without a
  // partner at the end of the run is dropped, and the next run starts with a high digit again.
  std::vector<uint8_t> Staging;
  Staging.reserve(StagingSize);
  bool High = true;
  uint8_t Byte = 0;
  uint8_t Ch = First;
  while (true) {
    const int Digit = HexValue(Ch);
    // Two digits make a byte, high half first: 4 and then D give 0x40 | 0x0D = 0x4D.
    if (Digit >= 0) {
      if (High) {
        Byte = uint8_t(Digit << 4);
      } else {
        Staging.push_back(uint8_t(Byte | Digit));
        if (Staging.size() == StagingSize) {
          FPicture->Data.Write(Staging.data(), int64_t(Staging.size()));
          Staging.clear();
        }
      }
      // Carriage returns and line feeds do not reach this toggle, so a line break may fall between
      // the two digits of a byte. Any other character that is not a digit ends the run and is
      // pushed back for the parse loop, which needs to see a closing brace, for example.
      High = !High;
    } else if (Ch != 13 && Ch != 10) {
      UngetChar();
      break;
    }
    if (AtEnd() || !GetChar(Ch))
      break;
  }
  // Writes the remainder below a full staging buffer; without it the last bytes of nearly every
  // picture would be lost.
  if (!Staging.empty())
    FPicture->Data.Write(Staging.data(), int64_t(Staging.size()));
  return rtf_ec_OK;
}

// PicKind chooses the class, then the way the data is loaded. A kind without a class leaves
// Graphic null and still returns rtf_ec_OK, so EndPicture does not offer it; an exception gives
// rtf_ec_InvalidPicture, which EndPicture turns into an offer without a graphic. The caller must
// have made sure that FPicture is set.
uint8_t TMVRTFReader::LoadPicture(std::unique_ptr<TGraphic>& Graphic) {
  TMVRTFPicture& Pic = *FPicture;
  try {
    switch (Pic.PicKind) {
      case 0: Graphic = std::make_unique<TMetafile>(); break;
      case 1: Graphic = CreateGraphic("TPNGObject"); break;
      case 2: Graphic = std::make_unique<TJPEGImage>(); break;
      case 5: Graphic = std::make_unique<TMetafile>(); break;
      case 6:
      case 7: Graphic = std::make_unique<TBitmap>(); break;
      default: break;
    }
    if (!Graphic)
      return rtf_ec_OK;
    switch (Pic.PicKind) {
      case 5: {
        auto* Meta = static_cast<TMetafile*>(Graphic.get());
        // The sizes count 2540 units to the inch, that is hundredths of a millimetre: a PicW of
        // 2540 at 96 pixels per inch gives 96 pixels. Goal sizes, when both are given, replace
        // this result below.
        if (Pic.PicW > 0 && Pic.PicH > 0) {
          Pic.WidthPx = int32_t(Round(double(Pic.PicW) / 2540.0 * FPixelsPerInch));
          Pic.HeightPx = int32_t(Round(double(Pic.PicH) / 2540.0 * FPixelsPerInch));
        }
        Meta->LoadFromWindowsMetafileBits(StreamBytes(Pic.Data), Pic.MapMode, Pic.PicW, Pic.PicH);
        Meta->SetEnhanced(true);
        // Moving the bitmap into Graphic destroys the metafile that Meta points to, so Meta must
        // not be used after this.
        if (FExtractMetafileBitmaps)
          if (auto Bitmap = ExtractSingleBitmap(Meta->EnhancedData()))
            Graphic = std::move(Bitmap);
        break;
      }
      case 6: {
        // A bitmap file header in the 14 bytes kept free: "BM", the total size, two reserved
        // words and a pixel offset of 0 (the pixels follow the colour table).
        const int64_t Size = Pic.Data.Size();
        if (Size < 14)
          throw EInvalidGraphic("Invalid bitmap");
        uint8_t Header[14] = {'B', 'M'};
        // The total size goes in lowest byte first: 310 is 0x0136 and is stored as 36 01 00 00.
        // The size already includes the 14 header bytes, as they are part of the data stream.
        for (int I = 0; I < 4; ++I)
          Header[2 + I] = uint8_t(uint64_t(Size) >> (8 * I));
        Pic.Data.SetPosition(0);
        Pic.Data.WriteBuffer(Header, 14);
        Pic.Data.SetPosition(0);
        // With exactly 14 bytes there is a header and nothing behind it, so the bitmap is left as
        // it was created.
        if (Size > 14)
          Graphic->LoadFromStream(Pic.Data);
        break;
      }
      case 7: {
        // The platform checks that the bytes cover every row before it reads them.
        const std::string Bytes = StreamBytes(Pic.Data);
        static_cast<TBitmap*>(Graphic.get())
            ->LoadFromDDB(Pic.PicW, Pic.PicH, Pic.WBMPlanes, Pic.WBMBitsPixel, Pic.WBMWidthBytes,
                          Bytes.data(), int64_t(Bytes.size()));
        break;
      }
      // The remaining kinds hold a complete file of their own format, which the graphic reads from
      // the start of the data.
      default:
        Pic.Data.SetPosition(0);
        Graphic->LoadFromStream(Pic.Data);
        break;
    }
    // Goal sizes are in twips, 1440 to the inch: 2880 at 96 pixels per inch gives 192 pixels. Both
    // must be given, otherwise the size found so far stays.
    if (Pic.PicWGoal != 0 && Pic.PicHGoal != 0) {
      Pic.WidthPx = int32_t(Round(double(Pic.PicWGoal) * FPixelsPerInch / 1440.0));
      Pic.HeightPx = int32_t(Round(double(Pic.PicHGoal) * FPixelsPerInch / 1440.0));
    }
  } catch (...) {
    Graphic.reset();
    return rtf_ec_InvalidPicture;
  }
  return rtf_ec_OK;
}

// The single way to OnNewPicture for embedded, linked and held pictures. Record is null for the
// latter two. An exception from the handler does not leave this method but becomes rtf_ec_Aborted,
// and FPosition moves on only when the handler reports the picture as inserted.
uint8_t TMVRTFReader::OfferPicture(TMVRTFPicture* Record, std::unique_ptr<TGraphic>& Graphic,
                                   const std::string& FileName, bool& Inserted) {
  Inserted = false;
  if (!OnNewPicture)
    return rtf_ec_OK;
  FState.ParaProps.Finalize();
  if (Record)
    Record->Data.SetPosition(0);
  try {
    OnNewPicture(*this, Record, Graphic, FPosition, FileName, Inserted);
  } catch (...) {
    return rtf_ec_Aborted;
  }
  if (Inserted)
    FPosition = rtf_ts_ContinuePara;
  return rtf_ec_OK;
}

// Pending text is flushed first so that the handlers receive it before the picture that follows
// it. A failed flush returns early and leaves FPicture in place.
uint8_t TMVRTFReader::EndPicture() {
  uint8_t Result = FlushPending(true, true);
  if (Result != rtf_ec_OK || !FPicture)
    return Result;
  std::unique_ptr<TMVRTFPicture> Record = std::move(FPicture);
  FPicture = std::move(Record);  // handlers may read it while the picture is offered
  bool Inserted = false;
  // When the field's linked picture has already been offered, the embedded copy in the field
  // result is passed over, as it would show the same picture twice.
  if (!FState.FieldPictureInserted) {
    std::unique_ptr<TGraphic> Graphic;
    Result = LoadPicture(Graphic);
    // A damaged picture is offered without a graphic (the document shows its placeholder) and
    // the rest of the document is read.
    const bool Damaged = Result == rtf_ec_InvalidPicture;
    if (Damaged)
      Result = rtf_ec_OK;
    if (Result == rtf_ec_OK && (Graphic || Damaged)) {
      Result = OfferPicture(FPicture.get(), Graphic, std::string(), Inserted);
      // The first flag follows this one picture and can fall back to false; the second is only
      // ever raised here, so one inserted picture is enough to mark the shape's content as read.
      if (FPicture->IsShapePicture)
        FShapePictureInserted = Inserted;
      if (FPicture->InShape && Inserted)
        FShapeContentRead = true;
    }
  }
  // A linked picture that the import handler marked invalid was held back by IncludePicture. It
  // gets its turn only now, when no embedded picture has taken its place.
  if (Result == rtf_ec_OK && !Inserted && FState.PendingFieldPicture) {
    std::unique_ptr<TGraphic> Held = std::move(FState.PendingFieldPicture);
    bool HeldInserted = false;
    Result = OfferPicture(nullptr, Held, std::string(), HeldInserted);
    if (!HeldInserted && Held)
      FState.PendingFieldPicture = std::move(Held);
  }
  FPicture.reset();
  FState.PendingFieldPicture.reset();
  return Result;
}

// --- Objects ----------------------------------------------------------------------------------

uint8_t TMVRTFReader::HandleObjectChar(uint8_t Ch) {
  if (!FObject)
    return rtf_ec_OK;
  // In binary mode the bytes are the data itself and bypass the digit pairing, whose state stays
  // untouched.
  if (FState.CharMode == rtf_cm_Binary) {
    FObject->Data.Write(&Ch, 1);
    return rtf_ec_OK;
  }
  // Stricter than ReadHexPicture: whatever is not a digit, a line break included, is an error once
  // it arrives here.
  const int Digit = HexValue(Ch);
  if (Digit < 0)
    return rtf_ec_InvalidPicture;
  // One character comes per call, so the half-read byte lives in members between calls: A stores
  // 0xA0, and a following 5 writes 0xA5.
  if (FHexIsHigh) {
    FHexHigh = uint8_t(Digit << 4);
  } else {
    const uint8_t Byte = uint8_t(FHexHigh | Digit);
    FObject->Data.Write(&Byte, 1);
  }
  FHexIsHigh = !FHexIsHigh;
  return rtf_ec_OK;
}

// Hands the collected data to OnNewObject after the text before it, rewound so that the handler
// reads from the start. FObject is kept, and FPosition continues the paragraph even if the handler
// did not insert the object, unlike in OfferPicture.
uint8_t TMVRTFReader::EndObjectData() {
  uint8_t Result = FlushPending(true, true);
  if (Result != rtf_ec_OK || !FObject)
    return Result;
  FState.ParaProps.Finalize();
  FObject->Data.SetPosition(0);
  bool Inserted = false;
  try {
    if (OnNewObject)
      OnNewObject(*this, *FObject, FPosition, Inserted);
  } catch (...) {
    return rtf_ec_Aborted;
  }
  FObjectInserted = Inserted;
  FPosition = rtf_ts_ContinuePara;
  return rtf_ec_OK;
}

// --- Fields -----------------------------------------------------------------------------------

uint8_t TMVRTFReader::EndFieldInstruction() {
  // The three field methods can be tried in turn because each returns rtf_ec_OK without doing
  // anything for an instruction that is not its own. The first error stops the row.
  const std::string Instruction = Trim(FState.FieldInstruction);
  uint8_t Result = IncludePicture(Instruction);
  if (Result == rtf_ec_OK)
    Result = SymbolField(Instruction);
  if (Result == rtf_ec_OK)
    Result = SeqField(Instruction);
  // The picture state belongs to the field group, which outlives this one.
  if (!FStack.empty()) {
    TMVRTFReaderState& FieldState = *FStack.back();
    FieldState.FieldPictureInserted = FState.FieldPictureInserted;
    // The held picture is moved only when there is one, so that a null does not wipe out a picture
    // the field group already holds.
    if (FState.PendingFieldPicture)
      FieldState.PendingFieldPicture = std::move(FState.PendingFieldPicture);
  }
  return Result;
}

// A picture still held when the field ends is offered here for the last time. After that the
// picture state is cleared in the current state and in the top entry of the group stack, where
// EndFieldInstruction put it, so that the next field starts without it.
uint8_t TMVRTFReader::EndField() {
  uint8_t Result = rtf_ec_OK;
  if (FState.PendingFieldPicture) {
    std::unique_ptr<TGraphic> Held = std::move(FState.PendingFieldPicture);
    bool Inserted = false;
    Result = OfferPicture(nullptr, Held, std::string(), Inserted);
    FPosition = rtf_ts_ContinuePara;
  }
  FState.FieldInstruction.clear();
  FState.FieldPictureInserted = false;
  FState.PendingFieldPicture.reset();
  if (!FStack.empty()) {
    FStack.back()->FieldPictureInserted = false;
    FStack.back()->PendingFieldPicture.reset();
  }
  return Result;
}

// Only a file whose content is a picture of a registered class is read: the field names a
// picture, so nothing else is ever embedded, whatever the name's extension says.
std::unique_ptr<TGraphic> TMVRTFReader::LoadLinkedPicture(const std::string& Name, bool& Invalid) {
  // The handler comes first and may supply any graphic; if it throws, that counts as no graphic
  // and the file is tried. Failures of the file path return null without an error code, because a
  // missing linked picture must not end the reading.
  std::unique_ptr<TGraphic> Graphic;
  Invalid = false;
  if (OnImportPicture) {
    try {
      OnImportPicture(*this, Name, Graphic, Invalid);
    } catch (...) {
      Graphic.reset();
    }
    if (Graphic)
      return Graphic;
  }
  try {
    const std::string Path = PathInsideFolder(BaseFolder, Name);
    if (Path.empty())
      return nullptr;
    // Only a regular file: a named pipe or a device would hold the reader.
    std::string Bytes;
    if (!mvx::TryReadFile(Path, MaxLinkedPictureSize, Bytes) || Bytes.empty())
      return nullptr;
    const int64_t Size = int64_t(Bytes.size());
    const std::string ClassName = mvx::GraphicClassForContent(Bytes.data(), Size);
    if (ClassName.empty())
      return nullptr;
    Graphic = CreateGraphic(ClassName);
    if (!Graphic)
      return nullptr;
    TMemoryStream Stream;
    Stream.WriteBuffer(Bytes.data(), Size);
    Stream.SetPosition(0);
    Graphic->LoadFromStream(Stream);
    // A graphic that loaded without an exception but holds nothing counts as not found, which lets
    // the caller try the decoded name.
    if (Graphic->Empty())
      return nullptr;
    return Graphic;
  } catch (...) {
    return nullptr;
  }
}

uint8_t TMVRTFReader::IncludePicture(const std::string& Instruction) {
  if (!OnNewPicture)
    return rtf_ec_OK;
  std::string Text = Instruction;
  if (!Text.empty() && Text[0] == '\\')
    Text.erase(0, 1);
  const std::string Upper = UpperCase(Text);
  if (Upper.rfind("INCLUDEPICTURE", 0) != 0 && Upper.rfind("IMPORT", 0) != 0)
    return rtf_ec_OK;
  try {
    std::string Name = FirstParameter(Text);
    // Field text doubles its backslashes. Each pass removes one of a pair and steps past the
    // other, so pics\\\\a.png with four of them keeps two and not one.
    for (size_t Pos = 0; (Pos = Name.find("\\\\", Pos)) != std::string::npos; ++Pos)
      Name.erase(Pos, 1);
    if (Name.empty())
      return rtf_ec_OK;
    // Keeps a single separator at the joint: the folder /docs/ and the name /a.png give
    // /docs/a.png. A name with a colon, such as a URL or a drive path, is not joined to the folder
    // at all.
    if (!BaseFolder.empty() && (BaseFolder.back() == '/' || BaseFolder.back() == '\\') &&
        (Name[0] == '/' || Name[0] == '\\'))
      Name.erase(0, 1);
    if (Name.find(':') == std::string::npos)
      Name = BaseFolder + Name;
    bool Invalid = false;
    std::unique_ptr<TGraphic> Graphic = LoadLinkedPicture(Name, Invalid);
    // The name is tried as written before its decoded form, so a file whose real name contains %20
    // is found under that name. The decoded form replaces an invalid graphic only if it yields one
    // itself.
    if (!Graphic || Invalid) {
      const std::string Decoded = DecodeUrlFileName(Name);
      if (Decoded != Name) {
        bool DecodedInvalid = false;
        if (auto Other = LoadLinkedPicture(Decoded, DecodedInvalid)) {
          Graphic = std::move(Other);
          Invalid = DecodedInvalid;
        }
      }
    }
    if (!Graphic)
      return rtf_ec_OK;
    if (Invalid) {
      FState.PendingFieldPicture = std::move(Graphic);
      return rtf_ec_OK;
    }
    // While the picture is offered the instruction of an enclosing field shows, so that a
    // picture inside a hyperlink can see the hyperlink.
    const std::string Own = FState.FieldInstruction;
    // The top of the stack is the state of this instruction's own field, so the enclosing
    // instruction is looked up one entry below it.
    if (FStack.size() >= 2)
      FState.FieldInstruction = FStack[FStack.size() - 2]->FieldInstruction;
    bool Inserted = false;
    const uint8_t Result = OfferPicture(nullptr, Graphic, Name, Inserted);
    // OfferPicture turns handler exceptions into a result code, so the own instruction is put back
    // after a failing handler too.
    FState.FieldInstruction = Own;
    if (Result != rtf_ec_OK)
      return rtf_ec_OK;  // failures of linked pictures are silent
    FPosition = rtf_ts_ContinuePara;
    // Set once the offer went through, whatever Inserted says; EndPicture then leaves out the copy
    // in the field result.
    FState.FieldPictureInserted = true;
  } catch (...) {
  }
  return rtf_ec_OK;
}

// Turns the field into a one-character run. SYMBOL 183 \f "Symbol" \s 10 yields code 183, font
// name Symbol and size 10. The minimum length of 8 leaves at least one character behind the
// keyword and its space; an instruction without both switches or without a quoted font name is
// ignored.
uint8_t TMVRTFReader::SymbolField(const std::string& Instruction) {
  if (UpperCase(Instruction).rfind("SYMBOL", 0) != 0 || Instruction.size() < 8)
    return rtf_ec_OK;
  const std::string Rest = Instruction.substr(7);
  const size_t Space = Rest.find(' ');
  const std::string CodeText = Rest.substr(0, Space);
  const size_t FontAt = Rest.find("\\f");
  const size_t SizeAt = Rest.find("\\s");
  if (FontAt == std::string::npos || SizeAt == std::string::npos || CodeText.empty())
    return rtf_ec_OK;
  const size_t Open = Rest.find('"', FontAt);
  const size_t Close = Open == std::string::npos ? Open : Rest.find('"', Open + 1);
  if (Close == std::string::npos)
    return rtf_ec_OK;
  const std::string FontName = Rest.substr(Open + 1, Close - Open - 1);
  // A code or size that is not a number ends the reading.
  size_t Used = 0;
  // Base 0 lets the prefix decide: 183 and 0xB7 are the same code, while a leading zero means
  // octal, so 010 is 8. Comparing Used with the length rejects trailing characters such as in 18x.
  const long Code = std::stol(CodeText, &Used, 0);
  if (Used != CodeText.size() || Code < 0 || Code > 255)
    throw EConvertError("Invalid symbol code");
  std::string SizeText = Trim(Rest.substr(SizeAt + 2));
  SizeText = SizeText.substr(0, SizeText.find(' '));
  const double Size = std::stod(SizeText, &Used);
  // The range test is written as a negation so that NaN, which stod accepts, fails it as well.
  if (Used != SizeText.size() || !(Size >= 0 && Size < 1e6))
    throw EConvertError("Invalid symbol size");
  auto& Char = FState.CharProps;
  const int32_t KeepSize = Char.Size;
  Char.FontNameOverride = FontName;
  Char.Size = int32_t(Round(Size));
  const int32_t KeepDestination = FState.Destination;
  FState.Destination = rdsNormal;
  uint8_t Result = OutputChar(uint8_t(Code), true, true);
  // The run must be flushed while the font name, size and destination set above are in force,
  // since handlers read them from the current state. The lines after it restore the state for
  // error results too.
  if (Result == rtf_ec_OK)
    Result = FlushPending(true, true);
  FState.Destination = KeepDestination;
  Char.Size = KeepSize;
  Char.FontNameOverride.clear();
  return Result;
}

// Reads the name, the number format and the restart value: SEQ Figure \* ROMAN \r 5 reports
// Figure, rtf_seqUpperRoman, Reset true and StartFrom 5.
uint8_t TMVRTFReader::SeqField(const std::string& Instruction) {
  if (UpperCase(Instruction).rfind("SEQ", 0) != 0)
    return rtf_ec_OK;
  const std::string Name = FirstParameter(Instruction);
  TMVRTFSeqType Type = rtf_seqDecimal;
  const size_t Switch = Instruction.find("\\* ");
  if (Switch != std::string::npos) {
    const std::string After = Instruction.substr(Switch + 3);
    struct {
      const char* Word;
      TMVRTFSeqType Type;
    } constexpr Kinds[] = {{"alphabetic", rtf_seqLowerAlpha},
                           {"ALPHABETIC", rtf_seqUpperAlpha},
                           {"roman", rtf_seqLowerRoman},
                           {"ROMAN", rtf_seqUpperRoman}};
    // The comparison respects case, as the case of the word chooses between small and capital
    // forms. If several words occur, the earliest wins; with none of them the type stays decimal.
    size_t Best = std::string::npos;
    for (const auto& Kind : Kinds) {
      const size_t At = After.find(Kind.Word);
      if (At != std::string::npos && (Best == std::string::npos || At < Best)) {
        Best = At;
        Type = Kind.Type;
      }
    }
  }
  bool Reset = false;
  int32_t StartFrom = 0;
  const size_t ResetAt = Instruction.find("\\r ");
  if (ResetAt != std::string::npos) {
    int64_t Value = 0;
    for (size_t I = ResetAt + 3; I < Instruction.size() && Instruction[I] >= '0' && Instruction[I] <= '9'; ++I) {
      // Reset is set by the first digit, so a switch without a number does not restart the
      // sequence.
      Reset = true;
      // Held at INT32_MAX after each digit, so the 64-bit product cannot overflow however many
      // digits follow, and the cast below keeps the value.
      Value = std::min<int64_t>(Value * 10 + (Instruction[I] - '0'), INT32_MAX);
    }
    StartFrom = int32_t(Value);
  }
  if (!OnNewSeq)
    return rtf_ec_OK;
  FState.ParaProps.Finalize();
  try {
    OnNewSeq(*this, FPosition, Name, Type, Reset, StartFrom);
  } catch (...) {
    return rtf_ec_Aborted;
  }
  FPosition = rtf_ts_ContinuePara;
  // Reached only when a handler has accepted the sequence; without a handler, or after an
  // exception, the flag is left as it was.
  FState.SkipFieldResult = true;
  return rtf_ec_OK;
}
