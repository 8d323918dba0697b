/*
 * Turns a short text into a document and back, so that editing tests can give their start and
 * their expected result as strings. Load runs a TReader over the text, which appends items and
 * collects the '^' marks; it then formats the document and turns the marks into a caret or a
 * selection. Dump goes the other way, item by item through ItemText. The Expect methods compare
 * native saves instead, since the text form leaves out details such as a picture's size, and use
 * LayoutIsFresh to check the layout an edit or an undo leaves behind.
 */
#include "InsertionTestSupport.h"

#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/edit/FragmentInsertion.h"
#include "engine/edit/UndoList.h"
#include "engine/model/ListStyles.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/TextItem.h"
#include "platform/Stream.h"
#include "platform/pictures/Bitmap.h"

namespace mvx::inserttest {

namespace {

// The bytes of ASCII Text as UTF-16LE.
std::string Widen(const std::string& Text) {
  // Each character becomes two bytes, low byte first, so "ab" gives a, 0, b, 0. The high byte is a
  // fixed zero, which fits ASCII input alone.
  std::string Wide;
  for (const char Ch : Text) {
    Wide += Ch;
    Wide += '\0';
  }
  return Wide;
}

// Undoes Widen by keeping the low byte of each pair, so a character above U+00FF would come out as
// another one. The bound I + 1 < size skips an odd last byte and also holds for an empty string,
// where size - 1 would wrap around.
std::string Narrow(const std::string& Wide) {
  std::string Text;
  for (size_t I = 0; I + 1 < Wide.size(); I += 2)
    Text += Wide[I];
  return Text;
}

// Reads the text form of a document into Doc.
class TReader {
public:
  // Both arguments are kept as references, so the document and the text have to outlive the
  // reader.
  TReader(TInsertDocument& T, const std::string& Text) : FT(T), FText(Text) {}
  void Read();
  std::vector<mvx::TMVItemPos> Marks;

private:
  TInsertData& Doc() { return FT.Doc; }
  void StartItem(TCustomMVItemInfo& Item);
  void AddItem(std::string Text, std::unique_ptr<TCustomMVItemInfo> Item);
  void AddText(const std::string& Text);
  void MarkCaret();
  int32_t Number(size_t& I, char Close);

  TInsertDocument& FT;
  const std::string& FText;
  char FStart = '|';  // how the next item starts: '|' paragraph, '/' line, '.' same line
  bool FFirst = true;
  // The text style falls back to 0 after each text item, while the paragraph style holds until the
  // next '|' or horizontal line.
  int32_t FStyleNo = 0, FParaNo = 0;
  // Set when a '^' stands before an item that does not exist yet; the next item other than a list
  // marker takes the mark.
  bool FMarkBeforeNext = false;
};

void TReader::StartItem(TCustomMVItemInfo& Item) {
  Item.ParaNo = FParaNo;
  // The first item starts a paragraph whatever FStart says, as there is no line before it to
  // continue.
  if (FFirst || FStart == '|')
    Item.ItemOptions &= uint8_t(~(mvioSameAsPrev | mvioBR));
  else if (FStart == '/')
    Item.SetNewLineFlag(true);
  else
    Item.SetSameLineFlag(true);
}

void TReader::AddItem(std::string Text, std::unique_ptr<TCustomMVItemInfo> Item) {
  StartItem(*Item);
  Doc().AddItemAsIs(std::move(Text), std::move(Item));
  if (FMarkBeforeNext) {
    const int32_t ItemNo = Doc().GetItemCount() - 1;
    Marks.push_back({ItemNo, Doc().GetItemStyleNo(ItemNo) >= 0 ? 1 : 0});
    FMarkBeforeNext = false;
  }
  FFirst = false;
  // An item with no separator before it continues the line, as the text does in "[P]tail".
  FStart = '.';
}

void TReader::AddText(const std::string& Text) {
  auto Item = std::make_unique<TMVTextItemInfo>(&Doc());
  Item->StyleNo = FStyleNo;
  // The style decides the encoding, and the item's flag has to match it, because ItemText goes by
  // the flag when it narrows the text again.
  const bool Wide = FT.Sheet.IsUnicodeStyle(FStyleNo);
  if (Wide)
    Item->ItemOptions |= mvioUnicode;
  AddItem(Wide ? Widen(Text) : Text, std::move(Item));
  FStyleNo = 0;
}

int32_t TReader::Number(size_t& I, char Close) {
  const size_t End = FText.find(Close, I);
  const int32_t Value = std::stoi(FText.substr(I + 1, End - I - 1));
  I = End;
  return Value;
}

void TReader::Read() {
  std::string Run;
  bool InRun = false;
  const auto EndRun = [&] {
    if (InRun)
      AddText(Run);
    Run.clear();
    InRun = false;
  };
  for (size_t I = 0; I < FText.size(); ++I) {
    const char Ch = FText[I];
    if (Ch == '^') {
      if (InRun) {
        // Inside the run: the text item is made at its end, so the offset is counted now.
        Marks.push_back({Doc().GetItemCount(), int32_t(Run.size()) + 1});
      } else if (FFirst || FStart != '.') {
        // A paragraph or line is about to start, so the place belongs to the item still to come
        // and not to the end of the last one.
        FMarkBeforeNext = true;
      } else {
        // On the same line the mark goes to the end of the item already there: "ab.^" gives item
        // 0, offset 3.
        const int32_t ItemNo = Doc().GetItemCount() - 1;
        Marks.push_back({ItemNo, Doc().GetItemEndOffset(ItemNo)});
      }
      continue;
    }
    if (Ch == '|' || Ch == '/' || Ch == '.') {
      EndRun();
      FStart = Ch;
      if (Ch == '|')
        FParaNo = 0;
      continue;
    }
    // These tokens end the run before they take effect, so in "ab{1}cd" the new style goes to "cd"
    // and "ab" keeps its own.
    if (Ch == '{' || Ch == '<' || Ch == '[' || Ch == '#' || Ch == '~')
      EndRun();
    if (Ch == '{') {
      FStyleNo = Number(I, '}');
    } else if (Ch == '<') {
      FParaNo = Number(I, '>');
    } else if (Ch == '~') {
      AddText(std::string());
    } else if (Ch == '#') {
      const char Start = FStart;
      // A pending '^' is not used up here, so "|^#one" marks the start of "one" and not the
      // marker.
      Doc().SetListMarker(Doc().GetItemCount(), 0, 0, 0, FParaNo, false);
      FStart = Start;
      TCustomMVItemInfo& Marker = *Doc().GetItem(Doc().GetItemCount() - 1);
      StartItem(Marker);
      FFirst = false;
      FStart = '.';
    } else if (Ch == '[') {
      const char Kind = FText.at(I + 1);
      I += 2;
      if (Kind == 'P')
        mvx::test::AddPictureItem(Doc(), std::make_unique<TBitmap>(20, 10), FParaNo);
      else if (Kind == 'T')
        Doc().AddItem("", std::make_unique<TMVTabItemInfo>(&Doc()));
      else
        Doc().AddBreak();
      TCustomMVItemInfo& Item = *Doc().GetItem(Doc().GetItemCount() - 1);
      // A horizontal line gets a paragraph of its own in paragraph style 0, and the item after it
      // starts another, so "ab[-]cd" reads like "ab|[-]|cd".
      if (Kind == '-') {
        FStart = '|';
        FParaNo = 0;
      }
      StartItem(Item);
      if (FMarkBeforeNext) {
        Marks.push_back({Doc().GetItemCount() - 1, 0});
        FMarkBeforeNext = false;
      }
      FFirst = false;
      FStart = Kind == '-' ? '|' : '.';
    } else {
      Run += Ch;
      InRun = true;
    }
  }
  // The last run has no token behind it that would end it.
  EndRun();
}

// The text form of item ItemNo, with the marks in Marks that fall into it.
std::string ItemText(TInsertData& Doc, int32_t ItemNo, const std::vector<mvx::TMVItemPos>& Marks) {
  const auto MarksAt = [&](int32_t Offs) {
    std::string Out;
    for (const mvx::TMVItemPos& Mark : Marks)
      if (Mark.ItemNo == ItemNo && Mark.Offs == Offs)
        Out += '^';
    return Out;
  };
  const int32_t StyleNo = Doc.GetItemStyleNo(ItemNo);
  if (StyleNo < 0) {
    // A negative style other than these three is written as a picture.
    const char* Token = StyleNo == mvsListMarker ? "#"
                        : StyleNo == mvsTab      ? "[T]"
                        : StyleNo == mvsBreak    ? "[-]"
                                                 : "[P]";
    return MarksAt(0) + Token + MarksAt(1);
  }
  std::string Text = Doc.GetItem(ItemNo)->IsUnicode() ? Narrow(Doc.GetItemTextRaw(ItemNo))
                                                      : Doc.GetItemTextRaw(ItemNo);
  std::string Out = StyleNo != 0 ? "{" + std::to_string(StyleNo) + "}" : "";
  // The mark goes before the '~', where Read finds it again: "|{4}^~" loads with offset 1 and
  // dumps the same.
  if (Text.empty())
    return Out + MarksAt(1) + "~";
  // Goes one step past the text so that a mark at its end is written too: for "ab" that is offset
  // 3, reached at I = 2.
  for (size_t I = 0; I <= Text.size(); ++I) {
    Out += MarksAt(int32_t(I) + 1);
    if (I < Text.size())
      Out += Text[I];
  }
  return Out;
}

}  // namespace

TInsertDocument::TInsertDocument() {
  while (Sheet.TextStyles().Count() < 3)
    Sheet.TextStyles().Add();
  // Styles the base fixture already had are overwritten too, so the styles differ in nothing but
  // what is set on them afterwards.
  for (int32_t I = 1; I < Sheet.TextStyles().Count(); ++I)
    Sheet.TextStyles().Items(I)->Assign(Sheet.TextStyles().Items(0));
  Sheet.TextStyles().Items(2)->SetUnicode(true);
  while (Sheet.ParaStyles().Count() < 2)
    Sheet.ParaStyles().Add()->Assign(Sheet.ParaStyles().Items(0));
  TMVListLevel& Level = *Sheet.ListStyles().Add()->Levels().Add();
  Level.SetListType(mvlstDecimal);
  Level.SetFormatString("%0:s.");
  Sheet.SetUseSound(true);
  // The hook holds this, so the destructor has to take it out before the object is gone.
  mvx::SetBeepHook([this] { ++Beeps; });
  Doc.SetOptions(TMVOptions{mvoClientTextWidth});
  Doc.ClientWidth = 400;
  Doc.ClientHeight = 1000;
}

TInsertDocument::~TInsertDocument() {
  mvx::SetBeepHook(nullptr);
}

void TInsertDocument::Load(const std::string& Text) {
  Doc.Clear();
  TReader Reader(*this, Text);
  Reader.Read();
  Doc.Format(false);
  if (Reader.Marks.empty()) {
    const int32_t Last = Doc.GetItemCount() - 1;
    PutCaret(Last, Doc.GetItemEndOffset(Last));
  } else if (Reader.Marks.size() == 1) {
    PutCaret(Reader.Marks[0].ItemNo, Reader.Marks[0].Offs);
  } else {
    // Marks come in the order of the text, so the first is where the selection starts; marks after
    // the second are ignored.
    Select(Reader.Marks[0].ItemNo, Reader.Marks[0].Offs, Reader.Marks[1].ItemNo,
           Reader.Marks[1].Offs);
  }
  Doc.UpdateCaret(false, false, false);
  // Cleared last, so that Beeps counts what the test does and nothing from the loading.
  Beeps = 0;
}

std::string TInsertDocument::Dump() {
  std::vector<mvx::TMVItemPos> Marks;
  mvx::TMVItemPos From, To;
  if (mvx::GetOrderedSelection(Doc, From, To))
    Marks = {From, To};
  else
    Marks = {{Doc.GetCaretItemNo(), Doc.GetCaretOffset()}};
  // The start of an item that continues a line is the same place as the end of the item before.
  for (mvx::TMVItemPos& Mark : Marks) {
    const int32_t I = Mark.ItemNo;
    // A mark at item 1, offset 1 in "ab.{1}cd" becomes item 0, offset 3 and is written
    // "ab^.{1}cd". Behind a list marker it stays with the text.
    if (I > 0 && Mark.Offs <= (Doc.GetItemStyleNo(I) >= 0 ? 1 : 0) &&
        Doc.GetItem(I)->GetSameLineFlag() && Doc.GetItemStyleNo(I - 1) != mvsListMarker)
      Mark = {I - 1, Doc.GetItemEndOffset(I - 1)};
  }
  std::string Out;
  for (int32_t I = 0; I < Doc.GetItemCount(); ++I) {
    const TCustomMVItemInfo& Item = *Doc.GetItem(I);
    // A '.' is written between two text items alone, as tokens such as "[P]" already separate
    // their neighbours.
    if (I > 0 && Item.StartsParagraph())
      Out += '|';
    else if (I > 0 && Item.GetNewLineFlag())
      Out += '/';
    else if (I > 0 && Item.StyleNo >= 0 && Doc.GetItemStyleNo(I - 1) >= 0)
      Out += '.';
    if (Item.StartsParagraph() && Item.ParaNo != 0)
      Out += "<" + std::to_string(Item.ParaNo) + ">";
    Out += ItemText(Doc, I, Marks);
  }
  return Out;
}

std::string TInsertDocument::Native() {
  TMemoryStream Stream;
  if (!mvx::SaveMVFToStream(Doc, Stream, false, clNone, nullptr, nullptr))
    throw std::runtime_error("native save failed");
  // Built with an explicit size, since the saved bytes may contain zeros.
  return std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
}

void TInsertDocument::PutCaret(int32_t ItemNo, int32_t Offs) {
  Doc.PlaceCaretAfterEdit(ItemNo, Offs);
}

void TInsertDocument::Select(int32_t FromItemNo, int32_t FromOffs, int32_t ToItemNo,
                             int32_t ToOffs) {
  mvx::SelectRange(Doc, {FromItemNo, FromOffs}, {ToItemNo, ToOffs});
}

bool TInsertDocument::LayoutIsFresh(std::string& Difference) {
  const auto Snapshot = [this] {
    std::string Out;
    for (int32_t I = 0; I < Doc.DrawItems.Count(); ++I) {
      const TMVDrawLineInfo& D = *Doc.DrawItems[I];
      Out += std::to_string(D.ItemNo) + ":" + std::to_string(D.FirstChar) + "+" +
             std::to_string(D.CharCount) + "@" + std::to_string(D.Left) + "," +
             std::to_string(D.Top) + " " + std::to_string(D.Width) + "x" +
             std::to_string(D.Height) + "\n";
    }
    return Out;
  };
  // Taken before Format, which replaces the layout being checked.
  const std::string Edited = Snapshot();
  const int32_t ItemNo = Doc.GetCaretItemNo(), Offs = Doc.GetCaretOffset();
  Doc.Format(false);
  const std::string Fresh = Snapshot();
  // Brings back a single position; a selection held before the call is lost.
  PutCaret(ItemNo, Offs);
  Difference = Edited == Fresh ? std::string() : "edited:\n" + Edited + "fresh:\n" + Fresh;
  return Edited == Fresh;
}

int32_t TInsertDocument::UndoGroups() const {
  return Doc.UndoHistory->Count();
}

int32_t TInsertDocument::RedoGroups() const {
  return Doc.RedoHistory->Count();
}

void TInsertDocument::ExpectOneUndoStep(const std::string& Before, bool FreshAfterUndo) {
  std::string Difference;
  EXPECT_TRUE(LayoutIsFresh(Difference)) << Difference;
  const std::string After = Native();
  // Counts the whole list, so the edit under test must have started with no undo groups.
  ASSERT_EQ(UndoGroups(), 1);
  Doc.UndoHistory->Undo(Doc);
  EXPECT_EQ(Native(), Before);
  if (FreshAfterUndo)
    EXPECT_TRUE(LayoutIsFresh(Difference)) << Difference;
  ASSERT_EQ(RedoGroups(), 1);
  Doc.RedoHistory->Redo(Doc);
  EXPECT_EQ(Native(), After);
}

void TInsertDocument::ExpectUndoAllRedoAll(const std::string& First) {
  // Saved before the undoing below takes this state away.
  const std::string Last = Native();
  while (Doc.UndoHistory->Count() > 0)
    Doc.UndoHistory->Undo(Doc);
  EXPECT_EQ(Native(), First);
  while (Doc.RedoHistory->Count() > 0)
    Doc.RedoHistory->Redo(Doc);
  EXPECT_EQ(Native(), Last);
}

}  // namespace mvx::inserttest
