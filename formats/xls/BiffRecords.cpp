/*
 * Turns a BIFF workbook stream into logical records and converts cell formulas between their
 * stored tokens and trees. SplitRecords joins continuation records to the record they extend and
 * remembers where the joins lie; TBiffCursor then reads little-endian fields from that joined data
 * and uses the joins to decode strings that cross them. DecodeFormula takes a cursor and builds a
 * tree from postfix tokens with a stack, and EncodeFormula walks a tree in the same postfix order
 * to write tokens. EBiffFault reports bytes that do not hold together, while EBiffUnsupported
 * reports content that this code declines to convert.
 */
#include "formats/xls/BiffRecords.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/CodePage.h"

namespace mvx::xls {
namespace {
constexpr size_t MaxRecordData = 8224;

std::string Hex4(uint16_t Value) {
  const char* Digits = "0123456789ABCDEF";
  std::string Text = "0x";
  for (int Shift = 12; Shift >= 0; Shift -= 4)
    Text += Digits[(Value >> Shift) & 0xF];
  return Text;
}
}  // namespace

// Each record starts with four bytes, a little-endian type and a little-endian data size, so bytes
// 09 08 give type 0x0809. One to three bytes left at the end cannot hold a header and end the loop
// without an error.
std::vector<TBiffRecordData> SplitRecords(const std::string& Stream) {
  std::vector<TBiffRecordData> Records;
  size_t Pos = 0;
  const auto* P = reinterpret_cast<const unsigned char*>(Stream.data());
  while (Pos + 4 <= Stream.size()) {
    const uint16_t Type = uint16_t(P[Pos] | P[Pos + 1] << 8);
    const uint16_t Size = uint16_t(P[Pos + 2] | P[Pos + 3] << 8);
    // An end record alone does not stop the loop, because a workbook stream holds several
    // substreams that each have one. Only an all-zero header directly after an end record counts
    // as padding.
    if (Type == 0 && Size == 0 && !Records.empty() && Records.back().Type == brEof)
      break;  // the zeros that pad a stream to its sector size
    if (Size > MaxRecordData)
      throw EBiffFault("record " + Hex4(Type) + " is longer than a record may be");
    if (Pos + 4 + Size > Stream.size())
      throw EBiffFault("record " + Hex4(Type) + " runs past the end of the workbook stream");
    // The break is noted before the data is appended, so it is the index of the continuation's
    // first byte: 8224 bytes followed by a 100-byte continuation give break 8224 and 8324 bytes of
    // data. Breaks therefore stay in ascending order, which the binary search in AtBreak needs. A
    // continuation with no record before it is kept as a record of its own.
    if (Type == brContinue && !Records.empty()) {
      Records.back().Breaks.push_back(Records.back().Data.size());
      Records.back().Data.append(Stream, Pos + 4, Size);
    } else {
      TBiffRecordData Record;
      Record.Type = Type;
      Record.StreamOffset = int64_t(Pos);
      Record.Data.assign(Stream, Pos + 4, Size);
      Records.push_back(std::move(Record));
    }
    Pos += 4 + size_t(Size);
  }
  return Records;
}

// End is clamped to the data, so a caller may pass a larger value to mean the whole record. Start
// may equal the end, which gives a cursor with nothing left to read.
TBiffCursor::TBiffCursor(const TBiffRecordData& Record, size_t Start, size_t End)
    : FRecord(Record), FPos(Start), FEnd(std::min(End, Record.Data.size())) {
  if (FPos > FEnd)
    Fail("a field lies past the end of the record");
}

// This throws on every call, so the checks that call it need no return after them. The offset
// reported is that of the record's header in the workbook stream.
void TBiffCursor::Fail(const std::string& What) const {
  throw EBiffFault("record " + Hex4(FRecord.Type) + " at offset " + std::to_string(FRecord.StreamOffset) +
                   ": " + What);
}

// Count is compared with what remains before it is added, so a huge count from the file cannot
// wrap the position around.
void TBiffCursor::Skip(size_t Count) {
  if (Count > Remaining())
    Fail("the record ends early");
  FPos += Count;
}

std::string TBiffCursor::Bytes(size_t Count) {
  if (Count > Remaining())
    Fail("the record ends early");
  std::string Result = FRecord.Data.substr(FPos, Count);
  FPos += Count;
  return Result;
}

uint8_t TBiffCursor::U8() {
  if (Remaining() < 1)
    Fail("the record ends early");
  return uint8_t(FRecord.Data[FPos++]);
}

// The low byte is read in a statement of its own because C++ does not fix the order in which the
// operands of | are evaluated. Bytes 34 12 give 0x1234.
uint16_t TBiffCursor::U16() {
  const uint16_t Low = U8();
  return uint16_t(Low | U8() << 8);
}

// The high half is widened before the shift; as a promoted int, a value of 0x8000 or more would
// overflow the sign bit.
uint32_t TBiffCursor::U32() {
  const uint32_t Low = U16();
  return Low | uint32_t(U16()) << 16;
}

// The bits are assembled from the last byte down, which gives the same result on any host byte
// order. Six zero bytes followed by F0 3F become 0x3FF0000000000000, which is 1.0.
double TBiffCursor::F64() {
  const std::string Raw = Bytes(8);
  uint64_t Bits = 0;
  for (int I = 7; I >= 0; --I)
    Bits = Bits << 8 | uint8_t(Raw[size_t(I)]);
  double Value = 0;
  std::memcpy(&Value, &Bits, sizeof Value);
  return Value;
}

// True when the next byte to read is the first one of a continuation.
bool TBiffCursor::AtBreak() const {
  return std::binary_search(FRecord.Breaks.begin(), FRecord.Breaks.end(), FPos);
}

// Inside a string, each continuation starts with a flag byte whose low bit sets the character
// width anew; it does not count as a character. Five characters that break after two narrow ones
// and go on wide take 2 + 1 + 6 = 9 bytes. A break before the first character is left to the
// caller, hence the test on I.
std::string TBiffCursor::Characters(size_t Count, bool HighBytes) {
  WideString Text;
  // Count comes from the file, so the reservation is capped by the bytes that are really there.
  Text.reserve(std::min(Count, Remaining()));
  for (size_t I = 0; I < Count; ++I) {
    if (I > 0 && AtBreak())
      HighBytes = (U8() & 1) != 0;
    Text.push_back(HighBytes ? char16_t(U16()) : char16_t(U8()));
  }
  return WideToUtf8(Text);
}

// The optional run count and phonetic size stand before the characters, but the blocks they
// measure come after them. Both blocks are skipped, four bytes for each run, so the cursor ends
// just past the whole string. A CountBytes other than 1 means a two-byte count.
std::string TBiffCursor::UnicodeString(int CountBytes) {
  const size_t Count = CountBytes == 1 ? U8() : U16();
  const uint8_t Flags = U8();
  const uint16_t Runs = (Flags & 0x08) ? U16() : 0;
  const uint32_t Phonetic = (Flags & 0x04) ? U32() : 0;
  // A continuation may begin right before the first character too.
  bool HighBytes = (Flags & 1) != 0;
  if (Count > 0 && AtBreak())
    HighBytes = (U8() & 1) != 0;
  std::string Text = Characters(Count, HighBytes);
  Skip(size_t(Runs) * 4);
  Skip(Phonetic);
  return Text;
}

namespace {
// The position in this table plus 0x03 is the operator's token, from "+" at 0x03 to "<>" at 0x0E.
// Decoding and encoding both depend on this order.
constexpr const char* BinaryOps[] = {"+", "-", "*", "/", "^", "&", "<", "<=", "=", ">=", ">", "<>"};

TFormulaTree Leaf(TFormulaNode::TKind Kind) {
  auto Node = std::make_unique<TFormulaNode>();
  Node->Kind = Kind;
  return Node;
}

// Bit 15 of the column field marks a relative row and bit 14 a relative column, so 0xC002 is
// column 2 with both relative. With Relative set, those parts are signed offsets: row field 0xFFFF
// is -1, and from row 0 it leads to row 65535.
TCellRef DecodeRef(uint16_t Row, uint16_t ColField, bool Relative, const TTokenContext& Context) {
  TCellRef Ref;
  Ref.RowAbs = (ColField & 0x8000) == 0;
  Ref.ColAbs = (ColField & 0x4000) == 0;
  int32_t R = Row, C = ColField & 0x00FF;
  // Relative tokens of shared formulas hold offsets from the formula's cell, wrapping around
  // the sheet's edges.
  if (Relative && !Ref.RowAbs)
    R = (Context.Row + int16_t(Row) + 65536) % 65536;
  // Adding 256 keeps the remainder from going negative: offset 0xFF from column 0 gives (0 - 1 +
  // 256) % 256 = 255.
  if (Relative && !Ref.ColAbs)
    C = (Context.Col + int8_t(uint8_t(ColField & 0xFF)) + 256) % 256;
  Ref.Row = R;
  Ref.Col = C;
  return Ref;
}
}  // namespace

// Operands are pushed as trees, and operators replace the top ones with a node that owns them. For
// A1+2 the reference and the number are pushed, then token 0x03 joins them. The cursor must stand
// at the first token, and Length counts the token bytes only.
TFormulaTree DecodeFormula(TBiffCursor& Cursor, size_t Length, const TTokenContext& Context) {
  if (Length > Cursor.Remaining())
    Cursor.Fail("a formula's tokens run past the end of the record");
  const size_t End = Cursor.Position() + Length;
  std::vector<TFormulaTree> Stack;
  auto Pop = [&]() {
    if (Stack.empty())
      Cursor.Fail("a formula's operator has no operand");
    TFormulaTree Node = std::move(Stack.back());
    Stack.pop_back();
    return Node;
  };
  // The limit is the formula's own end, not the record's, so a token cut short is not filled up
  // from the fields that follow the formula.
  auto NeedBytes = [&](size_t Count) {
    if (Count > End - Cursor.Position())
      Cursor.Fail("a formula's tokens run past its end");
  };
  // The arguments are the top Args entries, taken from the deepest up so that they keep their
  // left-to-right order. The resize then drops the emptied slots. Zero arguments are valid and
  // simply push a new node.
  auto PushFunction = [&](const TFormulaFunction& Function, size_t Args) {
    if (Args > Stack.size())
      Cursor.Fail("a formula's function has fewer operands than it takes");
    auto Node = Leaf(TFormulaNode::fkFunction);
    Node->Text = Function.Name;
    for (size_t I = Stack.size() - Args; I < Stack.size(); ++I)
      Node->Args.push_back(std::move(Stack[I]));
    Stack.resize(Stack.size() - Args);
    Stack.push_back(std::move(Node));
  };
  while (Cursor.Position() < End) {
    const uint8_t Token = Cursor.U8();
    // Operand tokens come in several classes that differ in the bits above the low five. Folding
    // them lets one case serve all: 0x24, 0x44 and 0x64 become 0x24.
    const uint8_t Base = Token >= 0x20 ? uint8_t((Token & 0x1F) | 0x20) : Token;
    switch (Base) {
      case 0x01: case 0x02:
        throw EBiffUnsupported("a formula shared with other cells");
      case 0x03: case 0x04: case 0x05: case 0x06: case 0x07: case 0x08: case 0x09: case 0x0A:
      case 0x0B: case 0x0C: case 0x0D: case 0x0E: {
        // The right operand was pushed last and so comes off first; swapping the two pops would
        // turn 5-3 into 3-5.
        auto Right = Pop();
        auto Left = Pop();
        auto Node = Leaf(TFormulaNode::fkBinary);
        Node->Text = BinaryOps[Base - 0x03];
        Node->Args.push_back(std::move(Left));
        Node->Args.push_back(std::move(Right));
        Stack.push_back(std::move(Node));
        break;
      }
      case 0x0F: case 0x10: case 0x11:
        throw EBiffUnsupported("a formula with intersections or unions of references");
      case 0x12: case 0x13: case 0x14: case 0x15: {
        auto Node = Leaf(Base == 0x14 ? TFormulaNode::fkPercent
                         : Base == 0x15 ? TFormulaNode::fkParen : TFormulaNode::fkUnary);
        Node->Text = Base == 0x12 ? "+" : Base == 0x13 ? "-" : Base == 0x14 ? "%" : "";
        Node->Args.push_back(Pop());
        Stack.push_back(std::move(Node));
        break;
      }
      // An omitted argument still takes a stack slot, so the function after it finds the number of
      // operands it expects.
      case 0x16: Stack.push_back(Leaf(TFormulaNode::fkMissing)); break;
      case 0x17: {
        NeedBytes(2);
        const size_t Count = Cursor.U8();
        const bool High = (Cursor.U8() & 1) != 0;
        NeedBytes(Count * (High ? 2 : 1));
        auto Node = Leaf(TFormulaNode::fkString);
        Node->Text = Cursor.Characters(Count, High);
        Stack.push_back(std::move(Node));
        break;
      }
      // The meaning of the two data bytes depends on the flags. Attributes other than the two
      // handled below are consumed without changing the tree.
      case 0x19: {
        NeedBytes(3);
        const uint8_t Flags = Cursor.U8();
        const uint16_t Data = Cursor.U16();
        // The table holds one more two-byte entry than Data says: Data of 3 skips (3 + 1) * 2 = 8
        // bytes.
        if (Flags & 0x04) {  // a jump table for CHOOSE
          NeedBytes((size_t(Data) + 1) * 2);
          Cursor.Skip((size_t(Data) + 1) * 2);
        }
        if (Flags & 0x10)  // SUM of one argument
          PushFunction(*FindFunction("SUM"), 1);
        break;
      }
      case 0x1C: {
        NeedBytes(1);
        auto Node = Leaf(TFormulaNode::fkError);
        Node->Error = TSpreadError(Cursor.U8());
        Stack.push_back(std::move(Node));
        break;
      }
      case 0x1D: {
        NeedBytes(1);
        auto Node = Leaf(TFormulaNode::fkBoolean);
        Node->Number = Cursor.U8() != 0;
        Stack.push_back(std::move(Node));
        break;
      }
      case 0x1E: {
        NeedBytes(2);
        auto Node = Leaf(TFormulaNode::fkNumber);
        Node->Number = Cursor.U16();
        Stack.push_back(std::move(Node));
        break;
      }
      case 0x1F: {
        NeedBytes(8);
        auto Node = Leaf(TFormulaNode::fkNumber);
        Node->Number = Cursor.F64();
        Stack.push_back(std::move(Node));
        break;
      }
      // Token 0x21 stores no argument count, so the function table supplies it through MinArgs;
      // 0x22 has a count byte before the function number. The masks drop the top bit of each
      // field.
      case 0x21: case 0x22: {
        NeedBytes(Base == 0x21 ? 2 : 3);
        const size_t Args = Base == 0x22 ? (Cursor.U8() & 0x7F) : 0;
        const uint16_t Number = Cursor.U16() & 0x7FFF;
        const TFormulaFunction* Function = FindFunction(Number);
        if (!Function)
          throw EBiffUnsupported("a formula with a function this program does not know");
        PushFunction(*Function, Base == 0x21 ? Function->MinArgs : Args);
        break;
      }
      // The row and column are read even for 0x2A, a deleted reference, so that the cursor reaches
      // the next token.
      case 0x24: case 0x2C: case 0x2A: {
        NeedBytes(4);
        const uint16_t Row = Cursor.U16(), Col = Cursor.U16();
        if (Base == 0x2A) {
          auto Node = Leaf(TFormulaNode::fkError);
          Node->Error = seRef;
          Stack.push_back(std::move(Node));
          break;
        }
        auto Node = Leaf(TFormulaNode::fkRef);
        Node->First = DecodeRef(Row, Col, Base == 0x2C, Context);
        Stack.push_back(std::move(Node));
        break;
      }
      case 0x25: case 0x2D: case 0x2B: {
        NeedBytes(8);
        // Both rows are stored before both columns, and the encoder writes them in the same order.
        const uint16_t Row1 = Cursor.U16(), Row2 = Cursor.U16(), Col1 = Cursor.U16(), Col2 = Cursor.U16();
        if (Base == 0x2B) {
          auto Node = Leaf(TFormulaNode::fkError);
          Node->Error = seRef;
          Stack.push_back(std::move(Node));
          break;
        }
        auto Node = Leaf(TFormulaNode::fkArea);
        Node->First = DecodeRef(Row1, Col1, Base == 0x2D, Context);
        Node->Last = DecodeRef(Row2, Col2, Base == 0x2D, Context);
        Stack.push_back(std::move(Node));
        break;
      }
      case 0x26: case 0x27: case 0x28:  // the sub-expression that follows is read as usual
        NeedBytes(6);
        Cursor.Skip(6);
        break;
      case 0x29:
        NeedBytes(2);
        Cursor.Skip(2);
        break;
      case 0x3A: case 0x3C: {
        NeedBytes(6);
        const uint16_t Entry = Cursor.U16(), Row = Cursor.U16(), Col = Cursor.U16();
        auto Node = Leaf(Base == 0x3C ? TFormulaNode::fkError : TFormulaNode::fkRef);
        Node->Error = seRef;
        // An entry that yields no sheet name becomes a reference error. Left as a reference with
        // an empty Sheet, it would pass for one to the formula's own sheet.
        if (Base == 0x3A) {
          Node->Sheet = Context.SheetOfEntry(Entry);
          Node->First = DecodeRef(Row, Col, false, Context);
          if (Node->Sheet.empty())
            Node = Leaf(TFormulaNode::fkError), Node->Error = seRef;
        }
        Stack.push_back(std::move(Node));
        break;
      }
      case 0x3B: case 0x3D: {
        NeedBytes(10);
        const uint16_t Entry = Cursor.U16(), Row1 = Cursor.U16(), Row2 = Cursor.U16(),
                       Col1 = Cursor.U16(), Col2 = Cursor.U16();
        auto Node = Leaf(Base == 0x3D ? TFormulaNode::fkError : TFormulaNode::fkArea);
        Node->Error = seRef;
        if (Base == 0x3B) {
          Node->Sheet = Context.SheetOfEntry(Entry);
          Node->First = DecodeRef(Row1, Col1, false, Context);
          Node->Last = DecodeRef(Row2, Col2, false, Context);
          if (Node->Sheet.empty())
            Node = Leaf(TFormulaNode::fkError), Node->Error = seRef;
        }
        Stack.push_back(std::move(Node));
        break;
      }
      case 0x18: case 0x20: case 0x23: case 0x39:
        throw EBiffUnsupported("a formula with arrays or defined names");
      // The length of an unknown token is unknown too, so there is no next token to resume from.
      default:
        Cursor.Fail("a formula holds an unknown token");
    }
  }
  // This also rejects an empty formula, which leaves nothing on the stack.
  if (Stack.size() != 1)
    Cursor.Fail("a formula's tokens do not add up to one value");
  return std::move(Stack.front());
}

namespace {
void Put8(std::string& Out, uint8_t V) { Out += char(V); }
void Put16(std::string& Out, uint16_t V) {
  Out += char(V & 0xFF);
  Out += char(V >> 8);
}
// The inverse of the flag handling in DecodeRef: a set bit means relative, so column 2 gives
// 0xC002 when both parts are relative and 0x0002 when both are absolute. The column has to fit the
// low byte, as it is not masked here.
uint16_t ColField(const TCellRef& Ref) {
  return uint16_t(Ref.Col | (Ref.ColAbs ? 0 : 0x4000) | (Ref.RowAbs ? 0 : 0x8000));
}

// References inside a function's arguments are passed as references (class 0x20); elsewhere as
// values (0x40).
void Encode(const TFormulaNode& Node, const TTokenContext& Context, bool AsReference, std::string& Out) {
  // The class is merged with the low bits of the token: a plain reference becomes 0x24 as a
  // reference and 0x44 as a value.
  const uint8_t Class = AsReference ? 0x20 : 0x40;
  switch (Node.Kind) {
    case TFormulaNode::fkNumber:
      // Whole numbers from 0 to 65535 take three bytes, so 7 is 1E 07 00. Others, such as -1, 2.5
      // or 65536, take the nine-byte form, and so does NaN, which fails the comparisons.
      if (Node.Number >= 0 && Node.Number <= 65535 && Node.Number == std::floor(Node.Number)) {
        Put8(Out, 0x1E);
        Put16(Out, uint16_t(Node.Number));
      } else {
        Put8(Out, 0x1F);
        uint64_t Bits = 0;
        std::memcpy(&Bits, &Node.Number, 8);
        for (int I = 0; I < 8; ++I)
          Put8(Out, uint8_t(Bits >> (8 * I)));
      }
      return;
    // The length is one byte and counts UTF-16 units, so a surrogate pair uses two of the 255.
    // Characters are written wide whatever the text, which is what the flag byte 1 says.
    case TFormulaNode::fkString: {
      const WideString Text = Utf8ToWide(Node.Text);
      if (Text.size() > 255)
        throw EBiffUnsupported("a formula's text constant is longer than 255 characters");
      Put8(Out, 0x17);
      Put8(Out, uint8_t(Text.size()));
      Put8(Out, 1);
      for (const char16_t C : Text)
        Put16(Out, uint16_t(C));
      return;
    }
    case TFormulaNode::fkBoolean: Put8(Out, 0x1D); Put8(Out, Node.Number != 0); return;
    case TFormulaNode::fkError:
      if (!Node.Text.empty())
        throw EBiffUnsupported("a formula with a name this program does not know");
      Put8(Out, 0x1C);
      Put8(Out, uint8_t(Node.Error));
      return;
    case TFormulaNode::fkMissing: Put8(Out, 0x16); return;
    case TFormulaNode::fkRef:
      if (Node.Sheet.empty()) {
        Put8(Out, uint8_t(Class | 0x04));
      } else {
        Put8(Out, uint8_t(Class | 0x1A));
        Put16(Out, Context.EntryOfSheet(Node.Sheet));
      }
      Put16(Out, uint16_t(Node.First.Row));
      Put16(Out, ColField(Node.First));
      return;
    case TFormulaNode::fkArea:
      if (Node.Sheet.empty()) {
        Put8(Out, uint8_t(Class | 0x05));
      } else {
        Put8(Out, uint8_t(Class | 0x1B));
        Put16(Out, Context.EntryOfSheet(Node.Sheet));
      }
      Put16(Out, uint16_t(Node.First.Row));
      Put16(Out, uint16_t(Node.Last.Row));
      Put16(Out, ColField(Node.First));
      Put16(Out, ColField(Node.Last));
      return;
    case TFormulaNode::fkUnary:
      Encode(*Node.Args.at(0), Context, false, Out);
      Put8(Out, Node.Text == "-" ? 0x13 : 0x12);
      return;
    case TFormulaNode::fkPercent:
      Encode(*Node.Args.at(0), Context, false, Out);
      Put8(Out, 0x14);
      return;
    // Parentheses pass the class through, so a reference in them is still passed as a reference
    // inside a function's arguments.
    case TFormulaNode::fkParen:
      Encode(*Node.Args.at(0), Context, AsReference, Out);
      Put8(Out, 0x15);
      return;
    case TFormulaNode::fkBinary: {
      Encode(*Node.Args.at(0), Context, false, Out);
      Encode(*Node.Args.at(1), Context, false, Out);
      const auto It = std::find_if(std::begin(BinaryOps), std::end(BinaryOps),
                                   [&](const char* Op) { return Node.Text == Op; });
      if (It == std::end(BinaryOps))
        throw EBiffUnsupported("a formula with an unknown operator");
      Put8(Out, uint8_t(0x03 + (It - std::begin(BinaryOps))));
      return;
    }
    case TFormulaNode::fkFunction: {
      const TFormulaFunction* Function = FindFunction(Node.Text);
      if (!Function)
        throw EBiffUnsupported("a formula with a function this program does not know");
      if (Node.Args.size() < Function->MinArgs || Node.Args.size() > Function->MaxArgs)
        throw EBiffUnsupported("a formula whose function has the wrong number of arguments");
      // The class applies to direct arguments: in SUM(A1) the reference is 0x24, but in SUM(A1+B1)
      // the operator asks for values and both become 0x44.
      for (const auto& Arg : Node.Args)
        Encode(*Arg, Context, true, Out);
      // A fixed function is written without its argument count, and DecodeFormula takes MinArgs
      // instead. The table must therefore give such a function equal minimum and maximum counts.
      if (Function->Fixed) {
        Put8(Out, 0x41);
      } else {
        Put8(Out, 0x42);
        Put8(Out, uint8_t(Node.Args.size()));
      }
      Put16(Out, Function->FileNumber);
      return;
    }
  }
}
}  // namespace

// The root is encoded as a value, and the size is checked once the whole formula is written;
// exactly 1800 bytes still pass.
std::string EncodeFormula(const TFormulaNode& Tree, const TTokenContext& Context) {
  std::string Out;
  Encode(Tree, Context, false, Out);
  if (Out.size() > 1800)
    throw EBiffUnsupported("a formula is too long for the file format");
  return Out;
}

}  // namespace mvx::xls
