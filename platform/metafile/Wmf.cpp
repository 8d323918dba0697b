/*
 * Converts pictures held in memory between 16-bit WMF and 32-bit EMF, in both directions. Towards
 * EMF, SplitRecords cuts the bytes into checked records, a prelude sets the mapping, TWmfToEmf
 * translates record by record, and a header with the final counts goes in front at the end.
 * Towards WMF, TEmfToWmf runs the records through a TEmfState that tracks mapping and selected
 * objects, and TWmfWriter stores coordinates already resolved to pixels. WMF creation records
 * carry no index, so both directions keep a slot table that must stay in step with creations and
 * deletions.
 */
#include "platform/metafile/Wmf.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "platform/metafile/Dib.h"
#include "platform/metafile/EmfRecords.h"
#include "platform/metafile/EmfState.h"
#include "platform/CodePage.h"

namespace mvx::wmf {

using namespace mvx::emf;

namespace {

// WMF record functions.
enum : uint16_t {
  META_EOF = 0x0000,
  META_REALIZEPALETTE = 0x0035,
  META_SETPALENTRIES = 0x0037,
  META_SETBKMODE = 0x0102,
  META_SETMAPMODE = 0x0103,
  META_SETROP2 = 0x0104,
  META_SETPOLYFILLMODE = 0x0106,
  META_SETSTRETCHBLTMODE = 0x0107,
  META_SAVEDC = 0x001E,
  META_RESTOREDC = 0x0127,
  META_SELECTCLIPREGION = 0x012C,
  META_SELECTOBJECT = 0x012D,
  META_SETTEXTALIGN = 0x012E,
  META_DIBCREATEPATTERNBRUSH = 0x0142,
  META_DELETEOBJECT = 0x01F0,
  META_CREATEPATTERNBRUSH = 0x01F9,
  META_SETBKCOLOR = 0x0201,
  META_SETTEXTCOLOR = 0x0209,
  META_SETWINDOWORG = 0x020B,
  META_SETWINDOWEXT = 0x020C,
  META_SETVIEWPORTORG = 0x020D,
  META_SETVIEWPORTEXT = 0x020E,
  META_OFFSETWINDOWORG = 0x020F,
  META_LINETO = 0x0213,
  META_MOVETO = 0x0214,
  META_SELECTPALETTE = 0x0234,
  META_CREATEPALETTE = 0x00F7,
  META_CREATEPENINDIRECT = 0x02FA,
  META_CREATEFONTINDIRECT = 0x02FB,
  META_CREATEBRUSHINDIRECT = 0x02FC,
  META_POLYGON = 0x0324,
  META_POLYLINE = 0x0325,
  META_SCALEWINDOWEXT = 0x0410,
  META_EXCLUDECLIPRECT = 0x0415,
  META_INTERSECTCLIPRECT = 0x0416,
  META_ELLIPSE = 0x0418,
  META_RECTANGLE = 0x041B,
  META_SETPIXEL = 0x041F,
  META_TEXTOUT = 0x0521,
  META_POLYPOLYGON = 0x0538,
  META_PATBLT = 0x061D,
  META_ROUNDRECT = 0x061C,
  META_CREATEREGION = 0x06FF,
  META_ARC = 0x0817,
  META_PIE = 0x081A,
  META_CHORD = 0x0830,
  META_DIBBITBLT = 0x0940,
  META_EXTTEXTOUT = 0x0A32,
  META_DIBSTRETCHBLT = 0x0B41,
  META_SETDIBTODEV = 0x0D33,
  META_STRETCHDIB = 0x0F43,
};

constexpr uint32_t MetaHeaderSize = 18;

// One WMF record: Data points at its first byte, Size is in bytes. Parameters are 16-bit
// words from offset 6; Word(i) is the i-th parameter word, checked against the record.
struct TWmfRecord {
  uint16_t Function = 0;
  TEmfRecord Bytes;  // reused for its checked little-endian accessors
  // The six bytes skipped are the record's 32-bit size and 16-bit function, so Word(3) reads bytes
  // 12 and 13.
  int16_t Word(uint64_t Index) const { return Bytes.Int16(6 + 2 * Index); }
  uint16_t UWord(uint64_t Index) const { return Bytes.UInt16(6 + 2 * Index); }
  uint32_t DWord(uint64_t Index) const { return Bytes.UInt32(6 + 2 * Index); }
  // The subtraction cannot wrap, because SplitRecords refuses records of fewer than 6 bytes.
  // Convert uses this count to tell apart forms of a function that differ in length.
  uint64_t Words() const { return (Bytes.Size - 6) / 2; }
};

// Splits the records after the 18-byte METAHEADER at Data. Stops at META_EOF or the end of the
// data; a record shorter than its own header or reaching past the data is invalid.
std::vector<TWmfRecord> SplitRecords(const uint8_t* Data, uint64_t Size, uint16_t& Objects) {
  TEmfRecord Header{0, uint32_t(std::min<uint64_t>(Size, MetaHeaderSize)), Data};
  if (Size < MetaHeaderSize)
    Invalid();
  const uint16_t Type = Header.UInt16(0);
  const uint16_t HeaderWords = Header.UInt16(2);
  if ((Type != 1 && Type != 2) || HeaderWords != 9)
    Invalid();
  // The declared object count fixes the size of TWmfToEmf's slot table; objects created beyond it
  // are dropped.
  Objects = Header.UInt16(10);
  std::vector<TWmfRecord> Records;
  uint64_t Position = MetaHeaderSize;
  // Position never passes Size, since each record is tested against what is left, so the unsigned
  // difference cannot wrap. Fewer than 6 trailing bytes cannot hold a record header and are
  // ignored.
  while (Size - Position >= 6) {
    TEmfRecord Probe{0, 6, Data + Position};
    // The size is stored in 16-bit words, header included: 5 means 10 bytes. Widening before
    // doubling keeps a huge value from wrapping into a small one that would pass the test.
    const uint64_t Bytes = uint64_t(Probe.UInt32(0)) * 2;
    const uint16_t Function = Probe.UInt16(4);
    // The lower bound also guarantees progress: with a size of 0, Position would stay put and the
    // loop would not end.
    if (Bytes < 6 || Bytes > Size - Position)
      Invalid();
    // The record points into Data without copying it, so the caller's bytes must outlive the
    // returned vector.
    Records.push_back(TWmfRecord{Function, TEmfRecord{0, uint32_t(Bytes), Data + Position}});
    Position += Bytes;
    if (Function == META_EOF)
      break;
  }
  return Records;
}

// The EMF records a WMF's records convert to, with the object-table bookkeeping of WMF: every
// object created takes the lowest free slot, palettes and regions included.
class TWmfToEmf {
public:
  TWmfToEmf(uint16_t Objects) : FSlots(Objects, Kind::Free), FSlotCharset(Objects, -1) {}

  // Has to run before the converted records. It maps Window onto a viewport of Pixels at the
  // origin; the picture's own window records may replace the window later, but Convert drops its
  // viewport and map mode records, so this viewport stays.
  void Prelude(const TRect& Window, TSize Pixels) {
    Add(TEmfRecordBuilder(EMR_SETMAPMODE).Int32(MM_ANISOTROPIC).Finish());
    Add(TEmfRecordBuilder(EMR_SETWINDOWORGEX).PointL(TPoint{Window.Left, Window.Top}).Finish());
    // A zero extent would leave the mapping dividing by zero, so a window 0 wide and 50 high is
    // written as 1 by 50. Negative extents pass through and keep a flipped axis flipped.
    Add(TEmfRecordBuilder(EMR_SETWINDOWEXTEX).Int32(Window.Width() ? Window.Width() : 1)
            .Int32(Window.Height() ? Window.Height() : 1).Finish());
    Add(TEmfRecordBuilder(EMR_SETVIEWPORTORGEX).PointL(TPoint{0, 0}).Finish());
    Add(TEmfRecordBuilder(EMR_SETVIEWPORTEXTEX).Int32(std::max(1, Pixels.cx)).Int32(std::max(1, Pixels.cy)).Finish());
  }

  void Convert(const TWmfRecord& R);

  std::string Finish(TSize Pixels, int32_t MMWidth, int32_t MMHeight) {
    TEmfHeader Header;
    // Bounds and frame include their right and bottom edges: 96 pixels run from 0 to 95.
    Header.Bounds = TRect{0, 0, Pixels.cx - 1, Pixels.cy - 1};
    Header.Frame = TRect{0, 0, MMWidth - 1, MMHeight - 1};
    // Handle 0 is reserved in an EMF, so the table counts one more than the slots, and slot N is
    // written as handle N + 1 throughout.
    Header.Handles = uint16_t(std::min<size_t>(FSlots.size() + 1, UINT16_MAX));
    const std::string Eof = BuildEof();
    // FCount covers what Add appended; the other two are the header and the end record.
    Header.Records = FCount + 2;
    // Summed in 64 bits, so that a result too large for the 32-bit size field is refused instead
    // of wrapping.
    const uint64_t Total = HeaderSizeFull + FBody.size() + Eof.size();
    if (Total > UINT32_MAX)
      Invalid();
    Header.Bytes = uint32_t(Total);
    return BuildHeader(Header) + FBody + Eof;
  }

private:
  // Other marks palettes and regions. They hold a slot so that the indices of later objects come
  // out right, but no EMF object stands behind them.
  enum class Kind { Free, Drawing, Other };

  void Add(std::string Record) {
    FBody += Record;
    ++FCount;
  }
  // The slot a new object takes, or -1 when the table is full (the object is then dropped, as
  // a full table would refuse it).
  int64_t Take(Kind K) {
    // Scanning from the start yields the lowest free slot: with 0, 1 and 2 taken and 1 deleted,
    // the next object gets 1 and the one after it 3.
    for (size_t I = 0; I < FSlots.size(); ++I)
      if (FSlots[I] == Kind::Free) {
        FSlots[I] = K;
        // A deleted font leaves its character set behind. Without this reset, a pen reusing the
        // slot would change FCharset when selected.
        FSlotCharset[I] = -1;
        return int64_t(I);
      }
    return -1;
  }
  // First is the index of the bottom word: Box(R, 2) takes bottom from word 2 and left from word
  // 5.
  static TRect Box(const TWmfRecord& R, int First) {
    // Bottom, right, top, left: WMF stores parameters in reverse order.
    return TRect{R.Word(First + 3), R.Word(First + 2), R.Word(First + 1), R.Word(First)};
  }
  void PointsRecord(uint32_t Type, const TWmfRecord& R) {
    const uint16_t Count = R.UWord(0);
    // Tests the whole array at once, Count points of 4 bytes from byte 8, so an oversized count is
    // caught before anything is built.
    R.Bytes.CheckRange(8, Count, 4);
    TEmfRecordBuilder B(Type);
    // Right and bottom below left and top make an empty rectangle: no bounding box is worked out
    // for the converted record.
    B.RectL(TRect{0, 0, -1, -1}).UInt32(Count);
    for (uint16_t I = 0; I < Count; ++I)
      B.Int16(R.Word(1 + 2 * I)).Int16(R.Word(2 + 2 * I));
    Add(B.Finish());
  }
  // Dest and Source are not edge rectangles here: Left and Top hold the position, Right and Bottom
  // the width and height. DibWord is the parameter word at which the bitmap starts.
  void DibRecord(const TWmfRecord& R, uint64_t DibWord, TRect Dest, TRect Source, uint32_t Rop, uint32_t Usage) {
    const uint64_t At = 6 + DibWord * 2;
    if (At >= R.Bytes.Size)
      return;
    const uint64_t Available = R.Bytes.Size - At;
    const uint8_t* Dib = R.Bytes.Data + At;
    const uint64_t InfoSize = DibInfoSize(Dib, Available);
    if (InfoSize == 0)
      return;  // a bitmap this reader does not know is left out
    // A WMF bitmap is one block, the info followed directly by the bits, so it can be copied
    // whole. With 40 info bytes in a block of 100, the info lands at offset 80 and the 60 bytes of
    // bits at 120.
    const uint64_t BitsSize = Available - InfoSize;
    // The bytes ahead of the bitmap: 8 of type and size, 16 of bounds, and fourteen 32-bit fields.
    constexpr uint32_t Fixed = 80;
    TEmfRecordBuilder B(EMR_STRETCHDIBITS);
    B.RectL(TRect{0, 0, -1, -1}).Int32(Dest.Left).Int32(Dest.Top);
    B.Int32(Source.Left).Int32(Source.Top).Int32(Source.Right).Int32(Source.Bottom);
    B.UInt32(Fixed).UInt32(uint32_t(InfoSize)).UInt32(Fixed + uint32_t(InfoSize)).UInt32(uint32_t(BitsSize));
    B.UInt32(Usage).UInt32(Rop).Int32(Dest.Right).Int32(Dest.Bottom);
    B.Bytes(Dib, size_t(Available));
    Add(B.Finish());
  }
  // StringAt and DxAt are byte offsets into the record, not word indices. DxAt is not read when
  // HasDx is false.
  void Text(const TWmfRecord& R, TPoint At, uint16_t Options, TRect Clip, uint64_t StringAt, uint16_t Count,
            uint64_t DxAt, bool HasDx) {
    R.Bytes.CheckRange(StringAt, Count, 1);
    const std::string_view Bytes(reinterpret_cast<const char*>(R.Bytes.Data + StringAt), Count);
    std::vector<int32_t> ByteAdvances;
    // WMF advances belong to bytes, while EMF wants them per UTF-16 unit. They go through the
    // decoder together with the bytes, since a double-byte character merges two of them.
    if (HasDx)
      for (uint16_t I = 0; I < Count; ++I)
        ByteAdvances.push_back(R.Bytes.Int16(DxAt + 2 * uint64_t(I)));
    // The bytes are in the code page of the selected font's character set.
    std::u16string Chars;
    std::vector<int32_t> Advances;
    DecodeCharsetText(FCharset, Bytes, ByteAdvances, Chars, Advances);
    const uint32_t Units = uint32_t(Chars.size());
    const uint32_t Fixed = 76;
    // The advances start on a 4-byte boundary after the string: 3 units take 6 bytes, padded to 8,
    // which puts them at 84. This has to agree with the Pad4 call below.
    const uint32_t DxOffset = Fixed + ((Units * 2 + 3) / 4) * 4;
    TEmfRecordBuilder B(EMR_EXTTEXTOUTW);
    B.RectL(TRect{0, 0, -1, -1}).Int32(GM_COMPATIBLE).Float(0).Float(0);
    B.PointL(At).UInt32(Units).UInt32(Fixed).UInt32(Options).RectL(Clip).UInt32(HasDx ? DxOffset : 0);
    for (char16_t C : Chars)
      B.UInt16(uint16_t(C));
    B.Pad4();
    if (HasDx)
      for (int32_t A : Advances)
        B.Int32(A);
    Add(B.Finish());
  }

  std::vector<Kind> FSlots;
  std::vector<int16_t> FSlotCharset;  // the character set of a font in a slot, -1 otherwise
  uint8_t FCharset = ANSI_CHARSET;    // of the selected font
  std::string FBody;
  uint32_t FCount = 0;
};

// Translates one record. WMF stores parameters largely in reverse, y before x and height before
// width, which is why the word indices below run backwards. The accessors check each read against
// the record's length.
void TWmfToEmf::Convert(const TWmfRecord& R) {
  auto Simple = [&](uint32_t Type, int32_t Value) { Add(TEmfRecordBuilder(Type).Int32(Value).Finish()); };
  switch (R.Function) {
  case META_SAVEDC: Add(TEmfRecordBuilder(EMR_SAVEDC).Finish()); return;
  // Read as signed, because a negative number is relative: -1 means the most recently saved state.
  case META_RESTOREDC: Simple(EMR_RESTOREDC, R.Word(0)); return;
  case META_SETBKCOLOR: Simple(EMR_SETBKCOLOR, int32_t(R.DWord(0))); return;
  case META_SETTEXTCOLOR: Simple(EMR_SETTEXTCOLOR, int32_t(R.DWord(0))); return;
  case META_SETBKMODE: Simple(EMR_SETBKMODE, R.UWord(0)); return;
  case META_SETPOLYFILLMODE: Simple(EMR_SETPOLYFILLMODE, R.UWord(0)); return;
  case META_SETROP2: Simple(EMR_SETROP2, R.UWord(0)); return;
  case META_SETSTRETCHBLTMODE: Simple(EMR_SETSTRETCHBLTMODE, R.UWord(0)); return;
  case META_SETTEXTALIGN: Simple(EMR_SETTEXTALIGN, R.UWord(0)); return;
  case META_SETWINDOWORG:
    Add(TEmfRecordBuilder(EMR_SETWINDOWORGEX).Int32(R.Word(1)).Int32(R.Word(0)).Finish());
    return;
  case META_SETWINDOWEXT:
    Add(TEmfRecordBuilder(EMR_SETWINDOWEXTEX).Int32(R.Word(1)).Int32(R.Word(0)).Finish());
    return;
  // The map mode and the viewport belong to whoever plays the picture: the prelude set them.
  case META_SETMAPMODE:
  case META_SETVIEWPORTORG:
  case META_SETVIEWPORTEXT:
    return;
  case META_MOVETO: Add(TEmfRecordBuilder(EMR_MOVETOEX).Int32(R.Word(1)).Int32(R.Word(0)).Finish()); return;
  case META_LINETO: Add(TEmfRecordBuilder(EMR_LINETO).Int32(R.Word(1)).Int32(R.Word(0)).Finish()); return;
  case META_RECTANGLE: Add(TEmfRecordBuilder(EMR_RECTANGLE).RectL(Box(R, 0)).Finish()); return;
  case META_ELLIPSE: Add(TEmfRecordBuilder(EMR_ELLIPSE).RectL(Box(R, 0)).Finish()); return;
  case META_ROUNDRECT:
    // Words 0 and 1 are the corner's height and width, so the box starts at word 2.
    Add(TEmfRecordBuilder(EMR_ROUNDRECT).RectL(Box(R, 2)).Int32(R.Word(1)).Int32(R.Word(0)).Finish());
    return;
  case META_ARC:
  case META_PIE:
  case META_CHORD: {
    const uint32_t Type = R.Function == META_ARC ? EMR_ARC : R.Function == META_PIE ? EMR_PIE : EMR_CHORD;
    // Words 0 to 3 are end y, end x, start y, start x. EMF wants the start point first and x
    // before y, which is the exact reverse.
    Add(TEmfRecordBuilder(Type).RectL(Box(R, 4)).Int32(R.Word(3)).Int32(R.Word(2)).Int32(R.Word(1))
            .Int32(R.Word(0)).Finish());
    return;
  }
  case META_POLYGON: PointsRecord(EMR_POLYGON16, R); return;
  case META_POLYLINE: PointsRecord(EMR_POLYLINE16, R); return;
  case META_POLYPOLYGON: {
    const uint16_t Polys = R.UWord(0);
    R.Bytes.CheckRange(8, Polys, 2);
    uint64_t Total = 0;
    for (uint16_t I = 0; I < Polys; ++I)
      Total += R.UWord(1 + I);
    // The counts sit between the polygon count and the points: two polygons fill bytes 8 to 11,
    // and the points begin at 12.
    const uint64_t PointsAt = 8 + uint64_t(Polys) * 2;
    // Total is a 64-bit sum of 16-bit counts and cannot overflow. Once it is known to fit the
    // record, narrowing it to 32 bits below loses nothing.
    R.Bytes.CheckRange(PointsAt, Total, 4);
    TEmfRecordBuilder B(EMR_POLYPOLYGON16);
    B.RectL(TRect{0, 0, -1, -1}).UInt32(Polys).UInt32(uint32_t(Total));
    for (uint16_t I = 0; I < Polys; ++I)
      B.UInt32(R.UWord(1 + I));
    for (uint64_t I = 0; I < Total; ++I)
      B.Int16(R.Bytes.Int16(PointsAt + I * 4)).Int16(R.Bytes.Int16(PointsAt + I * 4 + 2));
    Add(B.Finish());
    return;
  }
  case META_SETPIXEL:
    Add(TEmfRecordBuilder(EMR_SETPIXELV).Int32(R.Word(3)).Int32(R.Word(2)).UInt32(R.DWord(0)).Finish());
    return;
  case META_TEXTOUT: {
    const uint16_t Count = R.UWord(0);
    const uint64_t StringAt = 8;
    // The position follows the string, which is padded to whole words: 5 bytes take 3 words, so y
    // is word 4 and x is word 5.
    const uint64_t After = 1 + (uint64_t(Count) + 1) / 2;
    Text(R, TPoint{R.Word(After + 1), R.Word(After)}, 0, TRect{0, 0, -1, -1}, StringAt, Count, 0, false);
    return;
  }
  case META_EXTTEXTOUT: {
    const TPoint At{R.Word(1), R.Word(0)};
    const uint16_t Count = R.UWord(2);
    const uint16_t Options = R.UWord(3);
    uint64_t Word = 4;
    TRect Clip{0, 0, -1, -1};
    // The rectangle is there only with one of these options, and it pushes the string from word 4
    // to word 8. Unlike the boxes of the shape records, it is stored left, top, right, bottom.
    if (Options & (ETO_OPAQUE | ETO_CLIPPED)) {
      Clip = TRect{R.Word(4), R.Word(5), R.Word(6), R.Word(7)};
      Word = 8;
    }
    const uint64_t StringAt = 6 + Word * 2;
    const uint64_t DxAt = StringAt + ((uint64_t(Count) + 1) / 2) * 2;
    // The advances are optional: present when the record is long enough for them.
    const bool HasDx = Count != 0 && DxAt <= R.Bytes.Size && (R.Bytes.Size - DxAt) / 2 >= Count;
    Text(R, At, Options & (ETO_OPAQUE | ETO_CLIPPED), Clip, StringAt, Count, DxAt, HasDx);
    return;
  }
  case META_CREATEPENINDIRECT: {
    const int64_t Slot = Take(Kind::Drawing);
    // The object is dropped without a trace; a later selection of an index past the table is
    // ignored as well.
    if (Slot < 0)
      return;
    Add(TEmfRecordBuilder(EMR_CREATEPEN).UInt32(uint32_t(Slot + 1)).UInt32(R.UWord(0)).Int32(R.Word(1)).Int32(R.Word(2))
            .UInt32(R.DWord(3)).Finish());
    return;
  }
  case META_CREATEBRUSHINDIRECT: {
    const int64_t Slot = Take(Kind::Drawing);
    if (Slot < 0)
      return;
    Add(TEmfRecordBuilder(EMR_CREATEBRUSHINDIRECT).UInt32(uint32_t(Slot + 1)).UInt32(R.UWord(0)).UInt32(R.DWord(1))
            .UInt32(R.UWord(3)).Finish());
    return;
  }
  case META_DIBCREATEPATTERNBRUSH:
  case META_CREATEPATTERNBRUSH: {
    // Patterns are not kept: a mid-grey brush stands in, so that fills still show.
    const int64_t Slot = Take(Kind::Drawing);
    if (Slot < 0)
      return;
    Add(TEmfRecordBuilder(EMR_CREATEBRUSHINDIRECT).UInt32(uint32_t(Slot + 1)).UInt32(BS_SOLID).UInt32(0x808080)
            .UInt32(0).Finish());
    return;
  }
  case META_CREATEFONTINDIRECT: {
    const int64_t Slot = Take(Kind::Drawing);
    if (Slot < 0)
      return;
    // LOGFONT16: five 16-bit numbers, eight bytes of flags, then the face (bytes, up to 32).
    TEmfRecordBuilder B(EMR_EXTCREATEFONTINDIRECTW);
    B.UInt32(uint32_t(Slot + 1));
    // Widened with their sign, so a negative height, which asks for a character height instead of
    // a cell height, stays negative.
    for (int I = 0; I < 5; ++I)
      B.Int32(R.Word(I));
    for (int I = 0; I < 8; ++I)
      B.UInt8(R.Bytes.UInt8(16 + I));
    const uint8_t Charset = R.Bytes.UInt8(19);
    // Text records carry bare bytes, so the character set is remembered per slot until this font
    // is selected.
    FSlotCharset[size_t(Slot)] = Charset;
    std::string FaceBytes;
    // The name ends at a zero byte, after 32 bytes or at the end of the record, whichever comes
    // first.
    for (uint64_t I = 24; I < R.Bytes.Size && I < 24 + 32; ++I) {
      const uint8_t C = R.Bytes.UInt8(I);
      if (C == 0)
        break;
      FaceBytes.push_back(char(C));
    }
    std::u16string Face;
    std::vector<int32_t> Unused;
    // The symbol character set describes the font's glyphs, not the text of its name, so the name
    // is read as ANSI.
    DecodeCharsetText(Charset == SYMBOL_CHARSET ? ANSI_CHARSET : Charset, FaceBytes, {}, Face, Unused);
    // Cutting at 31 units leaves room for the terminating zero in the fixed field of 32.
    Face.resize(std::min<size_t>(Face.size(), 31));
    for (size_t I = 0; I < 32; ++I)
      B.UInt16(I < Face.size() ? uint16_t(Face[I]) : 0);
    Add(B.Finish());
    return;
  }
  case META_CREATEPALETTE:
  case META_CREATEREGION:
    Take(Kind::Other);  // takes a slot; nothing drawn comes of it
    return;
  case META_SELECTOBJECT: {
    const uint16_t Index = R.UWord(0);
    // Selecting a palette, a region, a free slot or an index past the table writes nothing, since
    // no EMF handle exists for it.
    if (Index < FSlots.size() && FSlots[Index] == Kind::Drawing) {
      Simple(EMR_SELECTOBJECT, Index + 1);
      // Pens and brushes hold -1 here and leave the character set of the current font alone.
      if (FSlotCharset[Index] >= 0)
        FCharset = uint8_t(FSlotCharset[Index]);
    }
    return;
  }
  case META_DELETEOBJECT: {
    const uint16_t Index = R.UWord(0);
    if (Index >= FSlots.size())
      return;
    // A palette or region frees its slot without a record, because the EMF never had the object.
    if (FSlots[Index] == Kind::Drawing)
      Simple(EMR_DELETEOBJECT, Index + 1);
    FSlots[Index] = Kind::Free;
    return;
  }
  case META_INTERSECTCLIPRECT: Add(TEmfRecordBuilder(EMR_INTERSECTCLIPRECT).RectL(Box(R, 0)).Finish()); return;
  case META_EXCLUDECLIPRECT: Add(TEmfRecordBuilder(EMR_EXCLUDECLIPRECT).RectL(Box(R, 0)).Finish()); return;
  case META_SELECTCLIPREGION:
    // No region data together with RGN_COPY removes the clipping. The region the record names is
    // not carried over.
    Add(TEmfRecordBuilder(EMR_EXTSELECTCLIPRGN).UInt32(0).Int32(RGN_COPY).Finish());
    return;
  case META_PATBLT: {
    const uint32_t Rop = R.DWord(0);
    const int32_t H = R.Word(2), W = R.Word(3), Y = R.Word(4), X = R.Word(5);
    TEmfRecordBuilder B(EMR_BITBLT);
    B.RectL(TRect{0, 0, -1, -1}).Int32(X).Int32(Y).Int32(W).Int32(H).UInt32(Rop).Int32(0).Int32(0);
    B.Float(1).Float(0).Float(0).Float(1).Float(0).Float(0).UInt32(0).UInt32(0);
    // Zero offsets and sizes mean that there is no source bitmap. TEmfToWmf tests one of these
    // sizes to recognise a pattern fill on the way back.
    B.UInt32(0).UInt32(0).UInt32(0).UInt32(0);
    Add(B.Finish());
    return;
  }
  case META_STRETCHDIB: {
    // ROP, usage, source height, width, y, x, destination height, width, y, x, then the DIB.
    const uint32_t Rop = R.DWord(0);
    const uint16_t Usage = R.UWord(2);
    DibRecord(R, 11, TRect{R.Word(10), R.Word(9), R.Word(8), R.Word(7)},
              TRect{R.Word(6), R.Word(5), R.Word(4), R.Word(3)}, Rop, Usage);
    return;
  }
  case META_DIBSTRETCHBLT: {
    // ROP, source height, width, y, x, destination height, width, y, x, then the DIB; the
    // form without a bitmap has one more word and is a pattern fill left out here.
    const uint32_t Rop = R.DWord(0);
    // A DIB starting at word 10 needs far more than one word for its header, so a record of 11
    // words cannot hold one.
    if (R.Words() <= 11)
      return;
    DibRecord(R, 10, TRect{R.Word(9), R.Word(8), R.Word(7), R.Word(6)},
              TRect{R.Word(5), R.Word(4), R.Word(3), R.Word(2)}, Rop, DIB_RGB_COLORS);
    return;
  }
  case META_DIBBITBLT: {
    // ROP, source y, x, height, width, destination y, x, then the DIB.
    const uint32_t Rop = R.DWord(0);
    if (R.Words() <= 9)
      return;
    // One width and height serve source and destination alike, so the bitmap is copied unscaled.
    const int16_t W = R.Word(5), H = R.Word(4);
    DibRecord(R, 8, TRect{R.Word(7), R.Word(6), W, H}, TRect{R.Word(3), R.Word(2), W, H}, Rop, DIB_RGB_COLORS);
    return;
  }
  case META_SETDIBTODEV: {
    // Usage, scan count, start scan, source y, x, height, width, destination y, x, DIB.
    const uint16_t Usage = R.UWord(0);
    const int16_t W = R.Word(6), H = R.Word(5);
    // This record has no raster operation of its own, so a plain copy is passed.
    DibRecord(R, 9, TRect{R.Word(8), R.Word(7), W, H}, TRect{R.Word(4), R.Word(3), W, H}, SRCCOPY, Usage);
    return;
  }
  default: return;  // escapes, palettes and the rest draw nothing a canvas shows
  }
}

// The first window origin and extent the records set, if any.
bool FindWindow(const std::vector<TWmfRecord>& Records, TRect& Window) {
  // Origin and extent are picked up separately, in either order, and later changes of the window
  // are ignored. A missing origin counts as 0, 0.
  bool HaveOrg = false, HaveExt = false;
  TPoint Org{0, 0};
  TSize Ext{0, 0};
  for (const TWmfRecord& R : Records) {
    if (R.Function == META_SETWINDOWORG && !HaveOrg) {
      Org = TPoint{R.Word(1), R.Word(0)};
      HaveOrg = true;
    } else if (R.Function == META_SETWINDOWEXT && !HaveExt) {
      Ext = TSize{R.Word(1), R.Word(0)};
      HaveExt = true;
    }
  }
  // A zero extent in either direction gives no usable size and is treated like having no window.
  if (!HaveExt || Ext.cx == 0 || Ext.cy == 0)
    return false;
  // A negative extent puts Right below Left: origin (10, 20) with extent (100, -50) gives 10, 20,
  // 110, -30. Code that measures the window has to take absolute values.
  Window = TRect{Org.X, Org.Y, Org.X + Ext.cx, Org.Y + Ext.cy};
  return true;
}

std::string Convert(const std::vector<TWmfRecord>& Records, uint16_t Objects, const TRect& Window, TSize Pixels,
                    int32_t MMWidth, int32_t MMHeight) {
  TWmfToEmf Converter(Objects);
  Converter.Prelude(Window, Pixels);
  for (const TWmfRecord& R : Records)
    Converter.Convert(R);
  return Converter.Finish(Pixels, MMWidth, MMHeight);
}

}  // namespace

bool LooksLikePlaceable(const std::string& Bytes) {
  // The key as it lies in memory, low byte first. The casts matter where char is signed: 0xD7
  // would otherwise compare as a negative number.
  return Bytes.size() >= 4 && uint8_t(Bytes[0]) == 0xD7 && uint8_t(Bytes[1]) == 0xCD && uint8_t(Bytes[2]) == 0xC6 &&
         uint8_t(Bytes[3]) == 0x9A;
}

std::string PlaceableToEmf(const std::string& Bytes, TWmfPictureSize& Size) {
  if (Bytes.size() < PlaceableHeaderSize + MetaHeaderSize || !LooksLikePlaceable(Bytes))
    Invalid();
  const uint8_t* Data = reinterpret_cast<const uint8_t*>(Bytes.data());
  TEmfRecord H{0, PlaceableHeaderSize, Data};
  // Key, handle, box (left, top, right, bottom), units per inch, reserved, checksum. The
  // checksum is not enforced: writers are known to get it wrong.
  const TRect Box{H.Int16(6), H.Int16(8), H.Int16(10), H.Int16(12)};
  const uint16_t Inch = H.UInt16(14);
  // The box may have its edges swapped. The size ignores that, while Convert below gets the box as
  // it stands, so a flipped picture stays flipped.
  const int32_t BoxWidth = std::abs(Box.Right - Box.Left);
  const int32_t BoxHeight = std::abs(Box.Bottom - Box.Top);
  if (Inch == 0 || BoxWidth == 0 || BoxHeight == 0)
    Invalid();
  uint16_t Objects = 0;
  const auto Records = SplitRecords(Data + PlaceableHeaderSize, Bytes.size() - PlaceableHeaderSize, Objects);
  Size.Inch = Inch;
  // An inch is 2540 hundredths of a millimetre: a box 1440 wide at 1440 units per inch gives 2540
  // here and 96 pixels below.
  Size.MMWidth = int32_t(std::lround(BoxWidth * 2540.0 / Inch));
  Size.MMHeight = int32_t(std::lround(BoxHeight * 2540.0 / Inch));
  const TSize Pixels{std::max(1, int32_t(std::lround(BoxWidth * 96.0 / Inch))),
                     std::max(1, int32_t(std::lround(BoxHeight * 96.0 / Inch)))};
  return Convert(Records, Objects, Box, Pixels, Size.MMWidth, Size.MMHeight);
}

// Takes bare metafile bits without a placeable header. The size comes from the caller's extents
// or, failing that, from the picture's own window.
std::string BitsToEmf(const std::string& Bits, int32_t MapMode, int32_t XExt, int32_t YExt, TWmfPictureSize& Size) {
  uint16_t Objects = 0;
  const auto Records = SplitRecords(reinterpret_cast<const uint8_t*>(Bits.data()), Bits.size(), Objects);
  TRect Window;
  const bool HasWindow = FindWindow(Records, Window);
  const bool Scalable = MapMode == MM_ISOTROPIC || MapMode == MM_ANISOTROPIC;
  // The extents count as a size in 0.01 mm only in these two map modes. Zero or negative ones fall
  // through to the window.
  if (Scalable && XExt > 0 && YExt > 0) {
    Size.MMWidth = XExt;
    Size.MMHeight = YExt;
  } else if (HasWindow) {
    // Without a size, the window's units are taken as pixels.
    Size.MMWidth = int32_t(std::lround(std::abs(Window.Width()) * 2540.0 / 96));
    // 192 units at 96 per inch are two inches, 5080 in 0.01 mm. The absolute value covers windows
    // with a negative extent.
    Size.MMHeight = int32_t(std::lround(std::abs(Window.Height()) * 2540.0 / 96));
  } else {
    // With neither a size nor a window there is nothing to scale the picture by.
    Invalid();
  }
  // With no window recorded, one logical unit is made one pixel at 96 per inch: a width of 5080
  // gives a window 192 wide.
  if (!HasWindow)
    Window = TRect{0, 0, int32_t(std::lround(Size.MMWidth * 96.0 / 2540)), int32_t(std::lround(Size.MMHeight * 96.0 / 2540))};
  const TSize Pixels{std::max(1, int32_t(std::lround(Size.MMWidth * 96.0 / 2540))),
                     std::max(1, int32_t(std::lround(Size.MMHeight * 96.0 / 2540)))};
  // Bare bits state no units per inch.
  Size.Inch = 0;
  return Convert(Records, Objects, Window, Pixels, Size.MMWidth, Size.MMHeight);
}

// ---- EMF to WMF ------------------------------------------------------------------------------

namespace {

class TWmfWriter {
public:
  // The short form for records without trailing data. Values keep their low 16 bits, so -1 is
  // stored as 0xFFFF and reads back as -1.
  void Record(uint16_t Function, std::initializer_list<int32_t> Words) {
    std::vector<uint16_t> W;
    for (int32_t V : Words)
      W.push_back(uint16_t(V));
    Record(Function, W, {});
  }
  void Record(uint16_t Function, const std::vector<uint16_t>& Words, const std::string& Tail) {
    // Counted in words: 3 for size and function, the parameters, and the tail rounded up. Two
    // parameters and a tail of 5 bytes make 3 + 2 + 3 = 8.
    const uint64_t Size = 3 + Words.size() + (Tail.size() + 1) / 2;
    Put32(uint32_t(Size));
    Put16(Function);
    for (uint16_t V : Words)
      Put16(V);
    FBody += Tail;
    // The padding keeps FBody at an even length, which Finish relies on when it halves the byte
    // count.
    if (Tail.size() % 2)
      FBody.push_back('\0');
    FMaxRecord = std::max<uint64_t>(FMaxRecord, Size);
  }
  std::string Finish(int32_t Width, int32_t Height, uint16_t Objects) {
    // The end record goes in before the headers are built, so that the total size includes it.
    Record(META_EOF, {});
    std::string Out;
    auto P16 = [&Out](uint16_t V) {
      Out.push_back(char(V & 0xFF));
      Out.push_back(char(V >> 8));
    };
    auto P32 = [&](uint32_t V) {
      P16(uint16_t(V & 0xFFFF));
      P16(uint16_t(V >> 16));
    };
    // Placeable header: key, handle 0, box, 96 units per inch, reserved, checksum of the words.
    P32(PlaceableKey);
    P16(0);
    P16(0);
    P16(0);
    P16(uint16_t(Width));
    P16(uint16_t(Height));
    P16(96);
    P32(0);
    uint16_t Sum = 0;
    // XORs the ten words written so far, so it has to run before the checksum itself is appended.
    for (size_t I = 0; I < 20; I += 2)
      Sum ^= uint16_t(uint8_t(Out[I]) | uint8_t(Out[I + 1]) << 8);
    P16(Sum);
    // METAHEADER: disk file, 9 words, version 3, size in words, objects, largest record, 0.
    P16(1);
    P16(9);
    P16(0x0300);
    // The size covers the 9-word METAHEADER and the records, but not the placeable header in
    // front.
    P32(uint32_t(9 + FBody.size() / 2));
    P16(Objects);
    P32(uint32_t(FMaxRecord));
    P16(0);
    return Out + FBody;
  }

private:
  void Put16(uint16_t V) {
    FBody.push_back(char(V & 0xFF));
    FBody.push_back(char(V >> 8));
  }
  void Put32(uint32_t V) {
    Put16(uint16_t(V & 0xFFFF));
    Put16(uint16_t(V >> 16));
  }
  std::string FBody;
  // Starts at the size of a record without parameters, the smallest there is.
  uint64_t FMaxRecord = 3;
};

// A scale of a header with zero sizes gives NaN, which no clamp can bring into range.
int16_t S16(double V) {
  if (std::isnan(V))
    return 0;
  // Halves round upwards on both sides of zero, 2.5 to 3 and -2.5 to -2, so a shape keeps its form
  // when shifted by whole pixels. The clamp comes before the cast because converting an
  // out-of-range double to an integer is undefined.
  return int16_t(std::clamp(std::floor(V + 0.5), double(INT16_MIN), double(INT16_MAX)));
}

class TEmfToWmf {
public:
  // Keeps a reference to Reader, which must outlive the converter.
  TEmfToWmf(const TEmfReader& Reader, int32_t Width, int32_t Height)
      : FReader(Reader), FState(Reader.Header().Handles), FWidth(Width), FHeight(Height),
        FMap(Reader.Header().Handles, -1) {
    const TEmfHeader& H = Reader.Header();
    // Device pixels per 0.01 mm: 1920 pixels across 508 mm give 1920 / 50800, about 0.0378, or 96
    // per inch.
    FPerMMX = double(H.Device.cx) / (double(H.Millimeters.cx) * 100.0);
    FPerMMY = double(H.Device.cy) / (double(H.Millimeters.cy) * 100.0);
    // The frame's corner in whole device pixels. P subtracts it, so the corner lands at 0, 0 in
    // the WMF.
    FOriginX = std::round(H.Frame.Left * FPerMMX);
    FOriginY = std::round(H.Frame.Top * FPerMMY);
  }

  std::string Run() {
    FOut.Record(META_SETWINDOWORG, {0, 0});
    FOut.Record(META_SETWINDOWEXT, {FHeight, FWidth});
    // Record 0 is the header, whose fields the constructor has already used.
    for (size_t I = 1; I < FReader.Records().size(); ++I)
      Convert(FReader.Records()[I]);
    // FSlots grows when no free slot is left and does not shrink, so its size is the largest
    // number of objects alive at once, known only now.
    return FOut.Finish(FWidth, FHeight, uint16_t(std::min<size_t>(FSlots.size(), UINT16_MAX)));
  }

private:
  // Applies the mapping in force at this moment, so FState must have seen the earlier records
  // first. Because the results are final pixels, mapping records need no WMF counterpart.
  void P(TPoint L, int16_t& X, int16_t& Y) const {
    double DX, DY;
    FState.ToDevice(L.X, L.Y, DX, DY);
    X = S16(DX - FOriginX);
    Y = S16(DY - FOriginY);
  }
  // Returns the words in WMF order: bottom, right, top, left.
  std::vector<uint16_t> Box(const TRect& R) const {
    int16_t L, T, Rt, B;
    P(TPoint{R.Left, R.Top}, L, T);
    P(TPoint{R.Right, R.Bottom}, Rt, B);
    return {uint16_t(B), uint16_t(Rt), uint16_t(T), uint16_t(L)};
  }
  int TakeSlot() {
    // Must choose the lowest free slot as a WMF reader does, such as TWmfToEmf::Take above. Any
    // other choice would make later select and delete records name the wrong object.
    for (size_t I = 0; I < FSlots.size(); ++I)
      if (!FSlots[I]) {
        FSlots[I] = true;
        return int(I);
      }
    FSlots.push_back(true);
    return int(FSlots.size() - 1);
  }
  void FreeSlot(int Slot) {
    // The delete record and the table entry go together; doing one without the other would shift
    // the numbering of objects created later.
    FOut.Record(META_DELETEOBJECT, {Slot});
    FSlots[size_t(Slot)] = false;
  }
  // Stock objects have no WMF form: a stand-in of each kind is created when one is selected.
  void SelectStock(uint32_t Number) {
    int Kind;
    TEmfDeviceState Probe;
    // Stock numbers run from brushes through pens to fonts, so two comparisons sort them. The kind
    // doubles as the index into FStandIn.
    if (Number <= NULL_BRUSH) {
      Kind = 0;
    } else if (Number <= NULL_PEN) {
      Kind = 1;
    } else {
      return;  // stock fonts and palettes: the last real font stays
    }
    TEmfObject Object;
    if (Kind == 0) {
      Object.Kind = TEmfObject::okBrush;
      Object.Brush = FState.DC.Brush;  // the state has already taken the stock values
    } else {
      Object.Kind = TEmfObject::okPen;
      Object.Pen = FState.DC.Pen;
    }
    const int Slot = Create(Object);
    FOut.Record(META_SELECTOBJECT, {Slot});
    if (FStandIn[Kind] >= 0)
      FreeSlot(FStandIn[Kind]);
    FStandIn[Kind] = Slot;
  }
  // Writes the creation record with sizes scaled by the current mapping, so it is called at
  // selection time. The slot returned is the number that select and delete records must use.
  int Create(const TEmfObject& O) {
    const int Slot = TakeSlot();
    switch (O.Kind) {
    case TEmfObject::okPen: {
      // A real width never shrinks to nothing: 3 units at a scale of 0.1 round to 0 and are raised
      // to 1. Zero or less stays 0, the thinnest line.
      const int32_t Width = O.Pen.Width <= 0 ? 0 : std::max(1, int32_t(std::lround(O.Pen.Width * std::fabs(FState.ScaleX()))));
      const uint32_t C = uint32_t(O.Pen.Color);
      FOut.Record(META_CREATEPENINDIRECT, {O.Pen.Style, Width, 0, int32_t(C & 0xFFFF), int32_t(C >> 16)});
      break;
    }
    case TEmfObject::okBrush: {
      const uint32_t C = uint32_t(O.Brush.Color);
      FOut.Record(META_CREATEBRUSHINDIRECT, {O.Brush.Style, int32_t(C & 0xFFFF), int32_t(C >> 16), O.Brush.Hatch});
      break;
    }
    case TEmfObject::okFont: {
      const TLogFont& F = O.Font;
      // Absolute scales leave the sign of lfHeight alone, since that sign chooses between cell
      // height and character height.
      const double SY = std::fabs(FState.ScaleY()), SX = std::fabs(FState.ScaleX());
      std::vector<uint16_t> W{uint16_t(S16(F.lfHeight * SY)), uint16_t(S16(F.lfWidth * SX)),
                              uint16_t(F.lfEscapement), uint16_t(F.lfOrientation), uint16_t(F.lfWeight)};
      std::string Tail;
      for (uint8_t B : {F.lfItalic, F.lfUnderline, F.lfStrikeOut, F.lfCharSet, F.lfOutPrecision, F.lfClipPrecision,
                        F.lfQuality, F.lfPitchAndFamily})
        Tail.push_back(char(B));
      // The face in the code page of the font's character set, zero-terminated, in 32 bytes.
      std::string Face;
      std::vector<int32_t> Unused;
      EncodeCharsetText(F.lfCharSet == SYMBOL_CHARSET ? ANSI_CHARSET : F.lfCharSet, mvx::Utf8ToWide(F.lfFaceName), {},
                        Face, Unused);
      // At most 31 bytes of the name are kept, then zeros fill the field to 32, so it is
      // terminated.
      Face.resize(std::min<size_t>(Face.size(), 31));
      Face.resize(32, '\0');
      FOut.Record(META_CREATEFONTINDIRECT, W, Tail + Face);
      break;
    }
    case TEmfObject::okNone:
      break;
    }
    return Slot;
  }

  void Convert(const TEmfRecord& R) {
    // Objects first: creation waits until selection, when the mapping that sizes it is known.
    if (R.Type == EMR_CREATEPEN || R.Type == EMR_EXTCREATEPEN || R.Type == EMR_CREATEBRUSHINDIRECT ||
        R.Type == EMR_EXTCREATEFONTINDIRECTW) {
      const uint32_t Index = R.UInt32(8);
      FState.Apply(R);
      // The index is being redefined, so the WMF object built from the old definition is deleted,
      // and the next selection builds one from the new.
      if (Index < FMap.size() && FMap[Index] >= 0) {
        FreeSlot(FMap[Index]);
        FMap[Index] = -1;
      }
      return;
    }
    if (R.Type == EMR_DELETEOBJECT) {
      const uint32_t Index = R.UInt32(8);
      FState.Apply(R);
      if (Index < FMap.size() && FMap[Index] >= 0) {
        FreeSlot(FMap[Index]);
        FMap[Index] = -1;
      }
      return;
    }
    if (R.Type == EMR_SELECTOBJECT) {
      const uint32_t Index = R.UInt32(8);
      // The object as it is now, before the state takes it over.
      TEmfDeviceState Before = FState.DC;
      FState.Apply(R);
      // Has to come before the table test below: the stock flag makes these numbers far larger
      // than any table index, and they would be discarded.
      if (Index & ENHMETA_STOCK_OBJECT) {
        SelectStock(Index & ~ENHMETA_STOCK_OBJECT);
        return;
      }
      if (Index >= FMap.size())
        return;
      TEmfObject O;
      if (!(FState.DC.Pen == Before.Pen)) {
        O.Kind = TEmfObject::okPen;
        O.Pen = FState.DC.Pen;
      } else if (!(FState.DC.Brush == Before.Brush)) {
        O.Kind = TEmfObject::okBrush;
        O.Brush = FState.DC.Brush;
      } else if (!(FState.DC.Font == Before.Font)) {
        O.Kind = TEmfObject::okFont;
        O.Font = FState.DC.Font;
      } else {
        return;  // the same values are selected already
      }
      // An earlier WMF object may have been sized under a different mapping, so it is replaced
      // instead of being selected again.
      if (FMap[Index] >= 0)
        FreeSlot(FMap[Index]);
      FMap[Index] = Create(O);
      FOut.Record(META_SELECTOBJECT, {FMap[Index]});
      return;
    }
    // Apply returns true for the records the state takes in. Those that still matter to a WMF
    // reader are repeated here, and the others go on to the drawing switch below.
    if (FState.Apply(R)) {
      switch (R.Type) {
      case EMR_SAVEDC: FOut.Record(META_SAVEDC, {}); break;
      case EMR_RESTOREDC: FOut.Record(META_RESTOREDC, {R.Int32(8)}); break;
      case EMR_SETBKMODE: FOut.Record(META_SETBKMODE, {R.Int32(8), 0}); break;
      case EMR_SETPOLYFILLMODE: FOut.Record(META_SETPOLYFILLMODE, {R.Int32(8), 0}); break;
      case EMR_SETROP2: FOut.Record(META_SETROP2, {R.Int32(8), 0}); break;
      case EMR_SETSTRETCHBLTMODE: FOut.Record(META_SETSTRETCHBLTMODE, {R.Int32(8), 0}); break;
      case EMR_SETTEXTALIGN: FOut.Record(META_SETTEXTALIGN, {int32_t(R.UInt32(8) & 0xFFFF), 0}); break;
      case EMR_SETTEXTCOLOR:
      case EMR_SETBKCOLOR: {
        const uint32_t C = R.UInt32(8);
        FOut.Record(R.Type == EMR_SETTEXTCOLOR ? META_SETTEXTCOLOR : META_SETBKCOLOR,
                    {int32_t(C & 0xFFFF), int32_t(C >> 16)});
        break;
      }
      case EMR_MOVETOEX: {
        int16_t X, Y;
        P(R.PointL(8), X, Y);
        FOut.Record(META_MOVETO, {Y, X});
        break;
      }
      default: break;  // mapping: already in the coordinates written
      }
      return;
    }
    switch (R.Type) {
    case EMR_LINETO: {
      int16_t X, Y;
      P(R.PointL(8), X, Y);
      FOut.Record(META_LINETO, {Y, X});
      // Apply did not take this record, so the current position is moved here by hand, in logical
      // units.
      FState.DC.CurrentPosition = R.PointL(8);
      return;
    }
    case EMR_RECTANGLE: FOut.Record(META_RECTANGLE, Box(R.RectL(8)), {}); return;
    case EMR_ELLIPSE: FOut.Record(META_ELLIPSE, Box(R.RectL(8)), {}); return;
    case EMR_ROUNDRECT: {
      auto W = Box(R.RectL(8));
      // The corner's height and width go ahead of the box. Absolute scales keep them positive when
      // an axis is flipped.
      W.insert(W.begin(), {uint16_t(S16(R.Int32(28) * std::fabs(FState.ScaleY()))),
                           uint16_t(S16(R.Int32(24) * std::fabs(FState.ScaleX())))});
      FOut.Record(META_ROUNDRECT, W, {});
      return;
    }
    case EMR_ARC:
    case EMR_CHORD:
    case EMR_PIE: {
      int16_t SX, SY, EX, EY;
      P(R.PointL(24), SX, SY);
      P(R.PointL(32), EX, EY);
      // End point before start point, y before x, and the box last.
      std::vector<uint16_t> W{uint16_t(EY), uint16_t(EX), uint16_t(SY), uint16_t(SX)};
      const auto B = Box(R.RectL(8));
      W.insert(W.end(), B.begin(), B.end());
      FOut.Record(R.Type == EMR_ARC ? META_ARC : R.Type == EMR_CHORD ? META_CHORD : META_PIE, W, {});
      return;
    }
    case EMR_POLYLINE:
    case EMR_POLYLINE16:
    case EMR_POLYGON:
    case EMR_POLYGON16:
    case EMR_POLYBEZIER:
    case EMR_POLYBEZIER16: {
      // The 16-bit record types are numbered above their 32-bit counterparts, so one comparison
      // tells the point size.
      const bool Short = R.Type >= EMR_POLYBEZIER16;
      auto Points = R.Points(28, R.UInt32(24), Short);
      // Flattening turns 3n + 1 points into 16n + 1: 4 become 17, and a curve of 500 segments
      // gives 8001 and exceeds the limit below.
      if (R.Type == EMR_POLYBEZIER || R.Type == EMR_POLYBEZIER16)
        Points = Flatten(Points);
      if (Points.empty() || Points.size() > 8000)
        return;  // a WMF record's count is 16-bit; such shapes are left out
      // The points keep x before y, unlike the single coordinates of other records.
      std::vector<uint16_t> W{uint16_t(Points.size())};
      for (const TPoint& L : Points) {
        int16_t X, Y;
        P(L, X, Y);
        W.push_back(uint16_t(X));
        W.push_back(uint16_t(Y));
      }
      FOut.Record(R.Type == EMR_POLYGON || R.Type == EMR_POLYGON16 ? META_POLYGON : META_POLYLINE, W, {});
      return;
    }
    case EMR_SETPIXELV: {
      int16_t X, Y;
      P(R.PointL(8), X, Y);
      const uint32_t C = R.UInt32(16);
      FOut.Record(META_SETPIXEL, {int32_t(C & 0xFFFF), int32_t(C >> 16), Y, X});
      return;
    }
    case EMR_INTERSECTCLIPRECT: FOut.Record(META_INTERSECTCLIPRECT, Box(R.RectL(8)), {}); return;
    case EMR_EXCLUDECLIPRECT: FOut.Record(META_EXCLUDECLIPRECT, Box(R.RectL(8)), {}); return;
    case EMR_BITBLT: {
      if (R.UInt32(88) != 0)
        return;  // bitmaps come as stretch-DIB records from our own recordings
      int16_t X1, Y1, X2, Y2;
      const int32_t X = R.Int32(24), Y = R.Int32(28);
      P(TPoint{X, Y}, X1, Y1);
      // Both corners are converted and the size is their difference, so neighbouring fills meet
      // exactly. At scale 0.5 and origin 0, x 3 with width 3 runs from 2 to 3, and the next one
      // starts at 3. The 64-bit sum avoids signed overflow.
      P(TPoint{int32_t(int64_t(X) + R.Int32(32)), int32_t(int64_t(Y) + R.Int32(36))}, X2, Y2);
      const uint32_t Rop = R.UInt32(40);
      FOut.Record(META_PATBLT, {int32_t(Rop & 0xFFFF), int32_t(Rop >> 16), Y2 - Y1, X2 - X1, Y1, X1});
      return;
    }
    case EMR_STRETCHDIBITS: {
      const uint32_t OffBmi = R.UInt32(48), CbBmi = R.UInt32(52), OffBits = R.UInt32(56), CbBits = R.UInt32(60);
      R.CheckRange(OffBmi, 1, CbBmi);
      R.CheckRange(OffBits, 1, CbBits);
      const uint64_t Words = 11 + (uint64_t(CbBmi) + CbBits + 1) / 2;
      if (CbBmi == 0 || Words > UINT32_MAX / 2)
        return;
      int16_t X1, Y1, X2, Y2;
      const int32_t X = R.Int32(24), Y = R.Int32(28);
      P(TPoint{X, Y}, X1, Y1);
      P(TPoint{int32_t(int64_t(X) + R.Int32(72)), int32_t(int64_t(Y) + R.Int32(76))}, X2, Y2);
      const uint32_t Rop = R.UInt32(68);
      // The source rectangle is in bitmap pixels and is copied unchanged; only the destination
      // goes through the mapping.
      std::vector<uint16_t> W{uint16_t(Rop & 0xFFFF), uint16_t(Rop >> 16), uint16_t(R.UInt32(64)),
                              uint16_t(R.Int32(44)), uint16_t(R.Int32(40)), uint16_t(R.Int32(36)),
                              uint16_t(R.Int32(32)), uint16_t(Y2 - Y1), uint16_t(X2 - X1), uint16_t(Y1),
                              uint16_t(X1)};
      // An EMF gives info and bits separate offsets, possibly with a gap between them. A WMF
      // reader expects the bits right after the info, so the two are joined here.
      std::string Dib(reinterpret_cast<const char*>(R.Data + OffBmi), CbBmi);
      Dib.append(reinterpret_cast<const char*>(R.Data + OffBits), CbBits);
      FOut.Record(META_STRETCHDIB, W, Dib);
      return;
    }
    case EMR_EXTTEXTOUTW:
    case EMR_EXTTEXTOUTA: {
      const uint32_t Count = R.UInt32(44), OffString = R.UInt32(48), Options = R.UInt32(52), OffDx = R.UInt32(72);
      if (Count == 0 || Count > 8000)
        return;
      // The characters and their advances in the picture's pixels, scaled cumulatively.
      std::vector<int32_t> Raw;
      if (OffDx != 0) {
        // With this option bit the entries are 8 bytes apart, and only the first 4 bytes of each
        // are used.
        const uint64_t Step = (Options & 0x2000) ? 8 : 4;
        R.CheckRange(OffDx, Count, Step);
        for (uint32_t I = 0; I < Count; ++I)
          Raw.push_back(R.Int32(OffDx + I * Step));
      }
      const uint8_t Charset = FState.DC.Font.lfCharSet;
      std::u16string Chars;
      if (R.Type == EMR_EXTTEXTOUTW) {
        R.CheckRange(OffString, Count, 2);
        for (uint32_t I = 0; I < Count; ++I)
          Chars.push_back(char16_t(R.UInt16(uint64_t(OffString) + 2 * I)));
      } else {
        R.CheckRange(OffString, Count, 1);
        std::vector<int32_t> Units;
        DecodeCharsetText(Charset, std::string_view(reinterpret_cast<const char*>(R.Data + OffString), Count), Raw,
                          Chars, Units);
        // From here on Raw holds advances per UTF-16 unit in both cases, as the wide form has from
        // the start.
        Raw = std::move(Units);
      }
      std::vector<int32_t> Pixels;
      const double Scale = std::fabs(FState.ScaleX());
      double Sum = 0;
      int32_t Previous = 0;
      for (int32_t A : Raw) {
        Sum += A;
        // Rounds the running position, not each advance, so errors do not add up. Advances 5, 5, 5
        // at scale 0.5 reach 3, 5 and 8, giving 3, 2, 3; rounding one by one would give 9 in
        // total.
        const int32_t Position = S16(Sum * Scale);
        Pixels.push_back(Position - Previous);
        Previous = Position;
      }
      std::string Text;
      std::vector<int32_t> ByteAdvances;
      EncodeCharsetText(Charset, Chars, Pixels, Text, ByteAdvances);
      // Tested again because a character may take more than one byte once encoded.
      if (Text.empty() || Text.size() > 8000)
        return;
      int16_t X, Y;
      P(R.PointL(36), X, Y);
      const uint16_t Kept = uint16_t(Options & (ETO_OPAQUE | ETO_CLIPPED));
      std::vector<uint16_t> W{uint16_t(Y), uint16_t(X), uint16_t(Text.size()), Kept};
      // The rectangle is written exactly when one of the two options is set, because a reader
      // finds the string by the same test. Its order is left, top, right, bottom.
      if (Kept) {
        const TRect Clip = R.RectL(56);
        int16_t L, T, Rt, B;
        P(TPoint{Clip.Left, Clip.Top}, L, T);
        P(TPoint{Clip.Right, Clip.Bottom}, Rt, B);
        W.insert(W.end(), {uint16_t(L), uint16_t(T), uint16_t(Rt), uint16_t(B)});
      }
      std::string Tail = Text;
      // Aligns the advances to a word, where readers look for them after an odd-length string.
      if (Tail.size() % 2)
        Tail.push_back('\0');
      for (int32_t A : ByteAdvances) {
        const uint16_t Advance = uint16_t(A);
        Tail.push_back(char(Advance & 0xFF));
        Tail.push_back(char(Advance >> 8));
      }
      FOut.Record(META_EXTTEXTOUT, W, Tail);
      return;
    }
    default: return;
    }
  }

  // Beziers have no WMF record: each segment becomes 16 line pieces.
  static std::vector<TPoint> Flatten(const std::vector<TPoint>& Points) {
    // Fewer than four points make no segment. The empty result tells Convert to write nothing.
    std::vector<TPoint> Out;
    if (Points.size() < 4)
      return Out;
    Out.push_back(Points[0]);
    // Each segment starts at the end of the one before, so three new points complete it; one or
    // two left over at the end are ignored.
    for (size_t I = 1; I + 2 < Points.size(); I += 3) {
      const TPoint &P0 = Points[I - 1], &P1 = Points[I], &P2 = Points[I + 1], &P3 = Points[I + 2];
      // Starts at 1 because the start point is already in Out. At S = 16, T is 1 and the piece
      // ends exactly on P3.
      for (int S = 1; S <= 16; ++S) {
        const double T = S / 16.0, U = 1 - T;
        const double X = U * U * U * P0.X + 3 * U * U * T * P1.X + 3 * U * T * T * P2.X + T * T * T * P3.X;
        const double Y = U * U * U * P0.Y + 3 * U * U * T * P1.Y + 3 * U * T * T * P2.Y + T * T * T * P3.Y;
        Out.push_back(TPoint{int32_t(std::lround(X)), int32_t(std::lround(Y))});
      }
    }
    return Out;
  }

  const TEmfReader& FReader;
  TEmfState FState;
  int32_t FWidth, FHeight;
  std::vector<int> FMap;  // EMF object index to WMF slot, -1 when not created there
  // True for slots in use. Grows on demand, since the number of objects is not known in advance.
  std::vector<bool> FSlots;
  int FStandIn[2] = {-1, -1};
  double FPerMMX = 1, FPerMMY = 1, FOriginX = 0, FOriginY = 0;
  TWmfWriter FOut;
};

}  // namespace

std::string EmfToPlaceable(const std::string& Emf, int32_t MMWidth, int32_t MMHeight) {
  TEmfReader Reader(Emf);
  // The size at 96 pixels per inch, so 2540 gives 96. It becomes the placeable box, whose corners
  // are signed 16-bit, hence the upper limit; the lower one keeps the box from being empty, which
  // PlaceableToEmf refuses.
  const int32_t Width = std::clamp(int32_t(std::lround(MMWidth * 96.0 / 2540)), 1, int32_t(INT16_MAX));
  const int32_t Height = std::clamp(int32_t(std::lround(MMHeight * 96.0 / 2540)), 1, int32_t(INT16_MAX));
  return TEmfToWmf(Reader, Width, Height).Run();
}

}  // namespace mvx::wmf
