/*
 * Checks footnotes, endnotes and references to them: their numbers, their native, HTML and RTF
 * output, and the style numbers by which items are created. The fixture enters notes into the
 * sequence list by hand and does not add them to the main document, which serves as their owner
 * and gives them the style sheet. A note has its number as text once the sequence has been
 * renumbered, so tests call Texts before they read or write one. The last tests cover the item
 * registry and the shifting of style numbers after unused styles are removed.
 */
#include "engine/model/Notes.h"

#include <gtest/gtest.h>

#include "engine/model/DeleteUnusedStylesData.h"
#include "engine/model/ItemRegistry.h"
#include "engine/model/MVStyle.h"
#include "engine/model/StandaloneMVData.h"
#include "platform/Stream.h"

namespace {

// A main document with its sequence list, as the container keeps it at the root.
class NoteFixture : public ::testing::Test {
protected:
  // The list gets a plain pointer to the note, and Owned takes over the object afterwards, so the
  // note stays valid for as long as the fixture needs it.
  template <class TNote> TNote& Add() {
    auto Note = std::make_unique<TNote>(&Main);
    TNote& Result = *Note;
    Sequences.InsertAfter(Note.get(), Sequences.Count() ? Sequences.Items(Sequences.Count() - 1) : nullptr);
    Owned.push_back(std::move(Note));
    return Result;
  }
  // Returns the texts in document order, each followed by a space, which is why the expected
  // strings end in one.
  std::string Texts() {
    // Each sequence is renumbered from its first item; renumbering from every item does that.
    for (int32_t I = 0; I < Sequences.Count(); ++I)
      Sequences.Renumber(I);
    std::string Result;
    for (int32_t I = 0; I < Sequences.Count(); ++I)
      Result += Sequences.Items(I)->Text + " ";
    return Result;
  }
  TMVStyle Style;
  TMVStandaloneData Main{&Style};
  TMVSeqList Sequences;
  std::vector<std::unique_ptr<TCustomMVNoteItemInfo>> Owned;
};

}  // namespace

// Both kinds share one list, but each counts under its own sequence name. Changing the footnote
// numbering affects the next renumbering and leaves the endnotes in Roman numbers.
TEST_F(NoteFixture, FootnotesAndEndnotesAreNumberedApart) {
  Add<TMVFootnoteItemInfo>();
  Add<TMVEndnoteItemInfo>();
  Add<TMVFootnoteItemInfo>();
  Add<TMVEndnoteItemInfo>();
  Add<TMVFootnoteItemInfo>();
  EXPECT_EQ(Texts(), "1 i 2 ii 3 ");
  Style.SetFootnoteNumbering(mvseqUpperAlpha);
  EXPECT_EQ(Texts(), "A i B ii C ");
  EXPECT_EQ(Owned[0]->StyleNo, -203);
  EXPECT_EQ(Owned[1]->StyleNo, -204);
  EXPECT_EQ(Owned[1]->SeqName, "@endnote@");
}

TEST_F(NoteFixture, NoteReferenceShowsTheNumberOfItsNote) {
  Add<TMVFootnoteItemInfo>();
  TMVFootnoteItemInfo& Second = Add<TMVFootnoteItemInfo>();
  Texts();
  // The reference is made from the note's document, not from the note, and takes its text at that
  // moment, so the notes must have been numbered before.
  TMVNoteReferenceItemInfo Reference(Second.Document.get());
  EXPECT_EQ(Reference.Text, "2");
  EXPECT_EQ(Second.Document->GetAbsoluteRootData(), &Main);
  EXPECT_EQ(Second.Document->GetMVStyle(), &Style);

  // A footnote inserted before it: "3" once renumbered and measured again.
  auto Before = std::make_unique<TMVFootnoteItemInfo>(&Main);
  // A null predecessor puts the new note at the front, which moves Second from number 2 to 3.
  Sequences.InsertAfter(Before.get(), nullptr);
  Owned.push_back(std::move(Before));
  Sequences.Renumber(0);
  // GetDisplayText asks the note each time, while Text keeps the value from the last update and
  // needs UpdateFromDocument to follow.
  EXPECT_EQ(Reference.GetDisplayText(), "3");
  Reference.UpdateFromDocument();
  EXPECT_EQ(Reference.Text, "3");
  TMemoryStream Rtf;
  Reference.SaveRTF(Rtf);
  // RTF gets the automatic number code instead of the digit 3, so the reading program numbers the
  // note itself.
  EXPECT_EQ(std::string(static_cast<const char*>(Rtf.Memory()), size_t(Rtf.Size())), "\\chftn ");
}

// With numbering per page the final number is not known when the text is measured, so the width is
// taken from number 4, "iv". Once the page reset is off, the note's real number "i" is used.
TEST_F(NoteFixture, MeasuredWithTheNumberOfFourWhenNumberedPerPage) {
  TMVFootnoteItemInfo& Note = Add<TMVFootnoteItemInfo>();
  Style.SetFootnoteNumbering(mvseqLowerRoman);
  Texts();
  EXPECT_EQ(Note.GetTextForMeasure(), "iv");
  Style.SetFootnotePageReset(false);
  EXPECT_EQ(Note.GetTextForMeasure(), "i");
}

TEST_F(NoteFixture, NativeLinesCarryTheNoteDocument) {
  TMVFootnoteItemInfo& Note = Add<TMVFootnoteItemInfo>();
  TMVFOptions Options = Main.GetMVFOptions();
  // With binary saving switched off, the note document is written as one line of hex digits, which
  // the check on the last line depends on.
  for (TMVFOption O : {mvfoSaveBack, mvfoSaveTextStyles, mvfoSaveParaStyles, mvfoSaveDocProperties, mvfoSaveBinary})
    Options.Exclude(O);
  Main.SetMVFOptions(Options);
  Note.Document->AddTextNoTag("note text", 0, 0);
  const std::vector<std::string> Lines = Note.GetMVFLines("");
  ASSERT_EQ(Lines.size(), 8u);
  EXPECT_EQ(Lines[4], "0");
  ASSERT_FALSE(Lines[7].empty());
  EXPECT_EQ(Lines[7].find_first_not_of("0123456789ABCDEF"), std::string::npos);

  TMVFootnoteItemInfo Back(&Main);
  // The first seven lines are properties and are read by their index; the eighth holds the
  // document and has a reader of its own.
  for (int32_t I = 0; I < 7; ++I)
    EXPECT_TRUE(Back.ReadMVFLine(Lines[size_t(I)], I));
  ASSERT_TRUE(Back.ReadMVFDocumentLine(Lines[7], false));
  ASSERT_EQ(Back.Document->GetItemCount(), 1);
  EXPECT_EQ(Back.Document->GetItemTextRaw(0), "note text");
  // Cutting off one digit leaves half a byte, and the line must be refused.
  EXPECT_FALSE(Back.ReadMVFDocumentLine(Lines[7].substr(1), false));

  // Copies never share the note document.
  TMVEndnoteItemInfo Copy(&Main);
  // Works across classes: an endnote takes over the content of a footnote as a copy in a document
  // of its own.
  Copy.AssignProperties(Note);
  ASSERT_EQ(Copy.Document->GetItemCount(), 1);
  EXPECT_NE(Copy.Document.get(), Note.Document.get());
  EXPECT_TRUE(Copy.ReplaceDocumentFromStream(nullptr));
  EXPECT_EQ(Copy.Document->GetItemCount(), 0);
}

TEST_F(NoteFixture, WalkingAndOutput) {
  Add<TMVFootnoteItemInfo>();
  TMVFootnoteItemInfo& Second = Add<TMVFootnoteItemInfo>();
  Texts();
  // A null start means searching from the beginning, and a null list gives no result. Notes of
  // another class are passed over.
  EXPECT_EQ(GetNextNoteOfClass(&Sequences, nullptr, TMVEndnoteItemInfo::ClassInfo), nullptr);
  EXPECT_EQ(GetNextNoteOfClass(&Sequences, Owned[0].get(), TMVFootnoteItemInfo::ClassInfo), &Second);
  EXPECT_EQ(GetNextNoteOfClass(nullptr, nullptr, TMVFootnoteItemInfo::ClassInfo), nullptr);
  TMemoryStream Html, Rtf;
  Second.SaveHTML(Html);
  // The caller supplies the writer of the note body, and SaveNoteRTF puts the number code and the
  // footnote group around it. In the HTML form the link target counts from 0, so the note shown as
  // 2 links to footnote1.
  Second.SaveNoteRTF(Rtf, [](TStream& S, TCustomMVData&) { S.WriteBuffer("body", 4); });
  EXPECT_EQ(std::string(static_cast<const char*>(Html.Memory()), size_t(Html.Size())),
            "<a href=\"#footnote1\">2</a>");
  EXPECT_EQ(std::string(static_cast<const char*>(Rtf.Memory()), size_t(Rtf.Size())), "\\chftn{\\footnote body}");
}

// The first call finds no fitting superscript style and appends one, so its index equals the old
// count. The second call must find that style again, or each note would add another.
TEST(NoteNumberStyle, FoundOrAdded) {
  TMVStyle Style;
  const int32_t Count = Style.TextStyles().Count();
  const int32_t First = GetNoteNumberTextStyleNo(Style, 0);
  EXPECT_EQ(First, Count);
  EXPECT_EQ(Style.TextStyles().Items(First)->SubSuperScriptType(), mvsssSuperScript);
  EXPECT_FALSE(Style.TextStyles().Items(First)->Standard());
  EXPECT_EQ(GetNoteNumberTextStyleNo(Style, 0), First);
}

TEST(ItemTypes, RegisteredKindsAreMadeByStyleNumber) {
  // The registry is shared by the whole program, so it is emptied before the test to start from a
  // known state and again at the end to leave nothing behind for other tests.
  mvx::ResetItemTypeRegistry();
  RegisterMarkerItemClass();
  RegisterLabelItemTypes();
  RegisterNoteItemTypes();
  TMVStyle Style;
  TMVStandaloneData Main{&Style};
  const std::pair<int32_t, const TMVItemClass*> Kinds[] = {
      {-11, &TMVMarkerItemInfo::ClassInfo},    {-200, &TMVLabelItemInfo::ClassInfo},
      {-202, &TMVSeqItemInfo::ClassInfo},      {-203, &TMVFootnoteItemInfo::ClassInfo},
      {-204, &TMVEndnoteItemInfo::ClassInfo},  {-205, &TMVNoteReferenceItemInfo::ClassInfo}};
  for (const auto& [StyleNo, Class] : Kinds) {
    SCOPED_TRACE(StyleNo);
    std::unique_ptr<TCustomMVItemInfo> Item = CreateMVItemByStyleNo(StyleNo, &Main);
    ASSERT_NE(Item, nullptr);
    // Class descriptions are compared by address, which works because each class has a single
    // ClassInfo object.
    EXPECT_EQ(&Item->ItemClass(), Class);
    EXPECT_EQ(Item->StyleNo, StyleNo);
  }
  mvx::ResetItemTypeRegistry();
}

// The order of steps matters: Init, then marking the styles in use, then ConvertToShifts, and the
// items last. Style 1 is not marked and drops out, so the label's style 2 moves down by one and
// becomes 1.
TEST(ItemStyles, MarkersAndLabelsMarkAndRenumberTheirStyles) {
  TMVStyle Style;
  Style.TextStyles().Add();
  Style.TextStyles().Add();  // three text styles; 1 stays unused
  static_cast<TFontInfo*>(Style.TextStyles().Items(1))->SetStandard(false);
  static_cast<TFontInfo*>(Style.TextStyles().Items(2))->SetStandard(false);
  TMVDeleteUnusedStylesData Data(true, false, false);
  Data.Init(Style);
  TMVLabelItemInfo Label(nullptr, "x", 2);
  Label.MarkUsedStyles(Data);
  Data.ConvertToShifts(Style);
  Label.RenumberStyles(Data);
  EXPECT_EQ(Label.TextStyleNo, 1);
}
