// List markers, labels, sequences, notes and note references in the native format: exact
// records, round trips in text and binary mode (notes with their own documents), and damaged
// records that fail the read.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/model/EngineRegistration.h"
#include "engine/model/Labels.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/MVStyle.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/Notes.h"
#include "engine/model/StandaloneMVData.h"
#include "engine/model/TextItem.h"
#include "tests/support/TestSupport.h"

using namespace mvx;
using namespace std::string_literals;

namespace {

struct ListDoc {
  TMVStyle Style;
  TMVStandaloneData Data{&Style};
  explicit ListDoc(bool Binary = false) {
    RegisterEngineItemClasses();
    TMVFOptions O = Data.GetMVFOptions();
    O.Exclude(mvfoSaveBack);
    O.Exclude(mvfoSaveTextStyles);
    O.Exclude(mvfoSaveParaStyles);
    O.Exclude(mvfoSaveDocProperties);
    if (Binary) O.Include(mvfoSaveBinary);
    else O.Exclude(mvfoSaveBinary);
    Data.SetMVFOptions(O);
    // One decimal list "%0:s." and a second one, so that list numbers other than 0 are kept.
    for (int32_t L = 0; L < 2; ++L) {
      TMVListLevel& Level = *Style.ListStyles().Add()->Levels().Add();
      Level.SetListType(mvlstDecimal);
      Level.SetFormatString("%0:s.");
    }
  }
  void Text(const std::string& S, int32_t ParaNo = -1) { Data.AddTextNoTag(S, 0, ParaNo); }
};

std::string Save(TCustomMVData& Data) {
  TMVMemoryStream Stream;
  EXPECT_TRUE(SaveMVFToStream(Data, Stream, false, clNone, nullptr, nullptr));
  return Stream.Bytes();
}

bool Load(TCustomMVData& Data, const std::string& Bytes) {
  TMVMemoryStream Stream;
  Stream.WriteString(Bytes);
  Stream.SetPosition(0);
  TColor Color = clNone;
  return LoadMVFFromStream(Data, Stream, Color, nullptr, nullptr);
}

// Kind, paragraph, item name, and what each kind keeps, item by item.
std::string Listing(TCustomMVData& Data) {
  std::string Out;
  for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
    TCustomMVItemInfo* Item = Data.GetItem(I);
    Out += std::to_string(Item->StyleNo) + "/" + std::to_string(Item->ParaNo) + ":" + Data.GetItemTextRaw(I);
    if (auto* M = dynamic_cast<TMVMarkerItemInfo*>(Item))
      Out += "[" + std::to_string(M->ListNo) + " " + std::to_string(M->Level) + " " + std::to_string(M->StartFrom) +
             " " + (M->Reset ? "r" : "-") + (M->NoHTMLImageSize ? " nohtml" : "") + " " + M->DisplayText + "]";
    if (auto* N = dynamic_cast<TCustomMVNoteItemInfo*>(Item)) {
      Out += "[" + N->Text + " {";
      for (int32_t J = 0; J < N->Document->GetItemCount(); ++J) Out += N->Document->GetItemTextRaw(J) + ";";
      Out += "}]";
    } else if (auto* S = dynamic_cast<TMVSeqItemInfo*>(Item)) {
      Out += "[" + S->SeqName + " " + std::to_string(int32_t(S->GetNumberType())) + " " + S->FormatString + " " +
             S->Text + "]";
    } else if (auto* L = dynamic_cast<TMVLabelItemInfo*>(Item)) {
      Out += "[" + L->Text + " " + std::to_string(L->TextStyleNo) + " " + std::to_string(L->MinWidth()) + " " +
             std::to_string(int32_t(L->Alignment)) + (L->ProtectTextStyleNo ? " p" : "") + " " + L->Hint + "]";
    }
    Out += "|";
  }
  return Out;
}

// A document with two numbered paragraphs (the second restarting at 5), a label, a sequence,
// and a footnote and an endnote whose documents hold text and a note reference.
void Fill(ListDoc& D) {
  D.Data.SetListMarker(-1, 0, 0, 0, 0, false);
  D.Text("first");
  D.Data.SetListMarker(-1, 1, 0, 5, 0, true);
  D.Text("second");
  auto Label = std::make_unique<TMVLabelItemInfo>(&D.Data, "a label", 0);
  Label->ParaNo = 0;
  Label->SetMinWidth(40);
  Label->Alignment = mvlaCenter;
  Label->ProtectTextStyleNo = true;
  Label->Hint = "tip";
  D.Data.AddItem("lab", std::move(Label));
  auto Seq = std::make_unique<TMVSeqItemInfo>(&D.Data, "Figure", mvseqUpperRoman, 0, 0, false);
  Seq->ParaNo = -1;
  Seq->FormatString = "Fig. %s";
  D.Data.AddItem("seq", std::move(Seq));
  auto Foot = std::make_unique<TMVFootnoteItemInfo>(&D.Data);
  Foot->ParaNo = -1;
  Foot->Document->AddTextNoTag("note text", 0, 0);
  auto Ref = std::make_unique<TMVNoteReferenceItemInfo>(Foot->Document.get());
  Ref->ParaNo = -1;
  Foot->Document->AddItem("", std::move(Ref));
  D.Data.AddItem("", std::move(Foot));
  auto End = std::make_unique<TMVEndnoteItemInfo>(&D.Data);
  End->ParaNo = -1;
  End->Document->AddTextNoTag("end text", 0, 0);
  D.Data.AddItem("", std::move(End));
  // Appending does not number sequences; entering them in the root's list does.
  for (int32_t I = 0; I < D.Data.GetItemCount(); ++I) D.Data.AddSeqInList(I);
}

TEST(NativeListItems, MarkerRecordIsExact) {
  ListDoc D;
  D.Data.SetListMarker(-1, 1, 0, 5, 0, true);
  D.Text("x");
  static_cast<TMVMarkerItemInfo*>(D.Data.GetItem(0))->NoHTMLImageSize = true;
  EXPECT_EQ(Save(D.Data), "-8 1 3\r\n-11 1 0 0 0 0 1 0 5 1\r\nnohtmlsize=1\r\n0 1 -1 1 0 0\r\nx\r\n");
}

TEST(NativeListItems, LabelAndSequenceLinesAreExact) {
  ListDoc D;
  auto Label = std::make_unique<TMVLabelItemInfo>(&D.Data, "L", 0);
  Label->ParaNo = 0;
  Label->SetMinWidth(7);
  D.Data.AddItem("name", std::move(Label));
  auto Seq = std::make_unique<TMVSeqItemInfo>(&D.Data, "Table", mvseqLowerAlpha, 0, 3, true);
  Seq->ParaNo = -1;
  D.Data.AddItem("", std::move(Seq));
  EXPECT_EQ(Save(D.Data),
            "-8 1 3\r\n"
            "-200 6 0 0 0 0 0\r\nL\r\n0\r\n7\r\n0\r\nno-protect\r\nname\r\n"
            "-202 10 0 1 0 0 0\r\nTable\r\n1\r\n1\r\n3\r\n0\r\n0\r\n0\r\nno-protect\r\n\r\n\r\n");
}

TEST(NativeListItems, FootnoteInTextModeHasEightLinesEndingInHex) {
  ListDoc D;
  auto Foot = std::make_unique<TMVFootnoteItemInfo>(&D.Data);
  Foot->ParaNo = 0;
  Foot->Document->AddTextNoTag("n", 0, 0);
  D.Data.AddItem("", std::move(Foot));
  const std::string Bytes = Save(D.Data);
  const std::string Inner = "-8 1 3\r\n0 1 0 0 0 0\r\nn\r\n";
  std::string Hex;
  for (unsigned char C : Inner) {
    static const char* Digits = "0123456789ABCDEF";
    Hex += Digits[C >> 4];
    Hex += Digits[C & 15];
  }
  EXPECT_EQ(Bytes, "-8 1 3\r\n-203 8 0 0 0 0 0\r\n0\r\n0\r\n0\r\nno-protect\r\n0\r\n0\r\n\r\n" + Hex + "\r\n");
}

class NativeListItemsRoundTrip : public ::testing::TestWithParam<bool> {};

TEST_P(NativeListItemsRoundTrip, SavesAndLoadsTheSame) {
  ListDoc Source(GetParam());
  Fill(Source);
  const std::string Before = Listing(Source.Data);
  ASSERT_NE(Before.find("[Figure 4 Fig. %s Fig. I]|-203/0:[1 {note text;;}]|-204/0:[i {end text;}]"),
            std::string::npos)
      << Before;
  const std::string Bytes = Save(Source.Data);
  if (GetParam()) {
    EXPECT_NE(Bytes.find("-203 8 0 1 2 0 0\r\n"), std::string::npos) << Bytes;
  }

  // A document with items is replaced; one without takes the items as they are read.
  for (const bool Empty : {false, true}) {
    SCOPED_TRACE(Empty ? "empty target" : "target with an item");
    ListDoc Target(GetParam());
    if (!Empty) Target.Text("old", 0);
    ASSERT_TRUE(Load(Target.Data, Bytes));
    EXPECT_EQ(Listing(Target.Data), Before);
    // The read items are numbered in their documents: the markers and sequences at the root,
    // the notes' references in the notes.
    ASSERT_NE(Target.Data.GetMarkers(false), nullptr);
    EXPECT_EQ(Target.Data.GetMarkers(false)->Count(), 2);
    ASSERT_NE(Target.Data.GetSeqList(false), nullptr);
    EXPECT_EQ(Target.Data.GetSeqList(false)->Count(), 3);
    auto* Foot = dynamic_cast<TMVFootnoteItemInfo*>(Target.Data.GetItem(Target.Data.GetItemCount() - 2));
    ASSERT_NE(Foot, nullptr);
    EXPECT_EQ(Foot->Document->GetAbsoluteRootData(), &Target.Data);
    // Saved again, the same bytes.
    EXPECT_EQ(Save(Target.Data), Bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(TextAndBinary, NativeListItemsRoundTrip, ::testing::Bool());

TEST(NativeListItems, StreamEndingWithAMarkerGetsAnEmptyText) {
  ListDoc D;
  ASSERT_TRUE(Load(D.Data, "-8 1 3\r\n-11 0 0 0 0 0 0 0 0 0\r\n"));
  EXPECT_EQ(Listing(D.Data), "-11/0:[0 0 0 - 1.]|0/0:|");
  // Inserted into a paragraph, the marker is followed by the existing text instead.
  ListDoc E;
  E.Text("ab", 0);
  E.Text("cd");
  TMVMemoryStream Stream;
  Stream.WriteString("-8 1 3\r\n-11 0 0 0 0 0 0 0 0 0\r\n");
  Stream.SetPosition(0);
  TColor Color = clNone;
  ASSERT_TRUE(InsertMVFFromStreamAt(E.Data, Stream, 1, false, nullptr, nullptr, Color));
  ASSERT_EQ(E.Data.GetItemCount(), 3);
  EXPECT_EQ(E.Data.GetItem(1)->StyleNo, mvsListMarker);
  EXPECT_FALSE(E.Data.GetItem(2)->StartsParagraph());
}

TEST(NativeListItems, ListNumbersTheSheetDoesNotHaveBecomeTheFirstList) {
  ListDoc D;
  ASSERT_TRUE(Load(D.Data, "-8 1 3\r\n-11 0 0 0 0 0 9 0 0 0\r\n0 1 -1 1 0 0\r\nx\r\n"));
  EXPECT_EQ(static_cast<TMVMarkerItemInfo*>(D.Data.GetItem(0))->ListNo, 0);
  EXPECT_NE(D.Data.GetByteSetting() & mvfwStyleIndex, 0);
}

// Records whose lines do not fit their kind fail the read and leave the document as it was.
TEST(NativeListItems, DamagedRecordsFailTheRead) {
  const std::string Cases[] = {
      "-8 1 3\r\n-11 0 0 0 0 0 1 0 5\r\n",                                             // three numbers
      "-8 1 3\r\n-11 0 0 0 0 0 1 x 5 1\r\n",                                           // a letter
      "-8 1 3\r\n-200 6 0 0 0 0 0\r\nL\r\nzero\r\n0\r\n0\r\nno-protect\r\n\r\n",       // not a number
      "-8 1 3\r\n-202 10 0 0 0 0 0\r\nS\r\n0\r\n0\r\n1x\r\n0\r\n0\r\n0\r\nx\r\n\r\n\r\n",  // StartFrom
      "-8 1 3\r\n-203 8 0 0 0 0 0\r\n0\r\n0\r\n0\r\nno-protect\r\n0\r\n0\r\n\r\n0G\r\n",  // bad hex
      "-8 1 3\r\n-203 8 0 0 0 0 0\r\n0\r\n0\r\n0\r\nno-protect\r\n0\r\n0\r\n\r\n414\r\n",  // odd hex
      "-8 1 3\r\n-203 8 0 0 0 0 0\r\n0\r\n0\r\n0\r\nno-protect\r\n0\r\n0\r\n\r\n41\r\n",   // not a document
      "-8 1 3\r\n-203 3 0 0 0 0 0\r\n0\r\n0\r\n0\r\n",                                 // too short
      "-8 1 3\r\n-203 8 0 0 2 0 0\r\n0\r\n0\r\n0\r\nno-protect\r\n0\r\n0\r\n\r\n\x40\0\0\0AB"s,  // block past end
  };
  for (const std::string& Case : Cases) {
    SCOPED_TRACE(Case);
    ListDoc D;
    D.Text("keep", 0);
    EXPECT_FALSE(Load(D.Data, Case));
    EXPECT_EQ(Listing(D.Data), "0/0:keep|");
  }
}

bool Insert(TCustomMVData& Data, const std::string& Bytes, int32_t Index) {
  TMVMemoryStream Stream;
  Stream.WriteString(Bytes);
  Stream.SetPosition(0);
  TColor Color = clNone;
  return InsertMVFFromStreamAt(Data, Stream, Index, false, nullptr, nullptr, Color);
}

void SaveStyleTables(ListDoc& D, bool Binary) {
  TMVFOptions O = D.Data.GetMVFOptions();
  O.Include(mvfoSaveTextStyles);
  O.Include(mvfoSaveParaStyles);
  if (Binary) O.Include(mvfoSaveBinary);
  D.Data.SetMVFOptions(O);
}

// The list style table travels with the paragraph styles: loading replaces the sheet's lists
// (identities included), pasting reuses equal lists and adds the others, and the pasted
// markers follow their lists to their new numbers.
TEST(NativeListItems, ListStyleTableIsLoadedAndMerged) {
  for (const bool Binary : {false, true}) {
    SCOPED_TRACE(Binary);
    ListDoc Source;
    SaveStyleTables(Source, Binary);
    // A third list, roman, that the target does not have.
    TMVListInfo& Roman = *Source.Style.ListStyles().Add();
    TMVListLevel& Level = *Roman.Levels().Add();
    Level.SetListType(mvlstUpperRoman);
    Level.SetFormatString("%0:s)");
    Source.Data.SetListMarker(-1, 2, 0, 0, 0, false);
    Source.Text("roman");
    const int32_t Id = Roman.GetListId();
    const std::string Bytes = Save(Source.Data);
    ASSERT_NE(Bytes.find(Binary ? "-9 2 0 0 2 0 4\r\n" : "-9 2 0 0 0 0 4\r\n"), std::string::npos);

    ListDoc Loaded;
    ASSERT_TRUE(Load(Loaded.Data, Bytes));
    ASSERT_EQ(Loaded.Style.ListStyles().Count(), 3);
    EXPECT_EQ(Loaded.Style.ListStyles().GetItem(2)->ListId(), Id);
    EXPECT_EQ(Listing(Loaded.Data), "-11/0:[2 0 0 - I)]|0/0:roman|");

    // The target has the source's two decimal lists (the same identities) and one of its own;
    // lists are the same only with equal identities, so the roman one is added after them.
    ListDoc Target;
    for (int32_t I = 0; I < 2; ++I)
      Target.Style.ListStyles().GetItem(I)->SetListId(Source.Style.ListStyles().GetItem(I)->GetListId());
    TMVListLevel& Own = *Target.Style.ListStyles().Add()->Levels().Add();
    Own.SetListType(mvlstLowerAlpha);
    Target.Text("x", 0);
    ASSERT_TRUE(Insert(Target.Data, Bytes, 1));
    ASSERT_EQ(Target.Style.ListStyles().Count(), 4);
    EXPECT_EQ(Target.Style.ListStyles().GetItem(3)->Levels().GetItem(0)->ListType(), mvlstUpperRoman);
    ASSERT_EQ(Target.Data.GetItem(1)->StyleNo, mvsListMarker);
    EXPECT_EQ(static_cast<TMVMarkerItemInfo*>(Target.Data.GetItem(1))->ListNo, 3);
    // Pasting again adds nothing more.
    ASSERT_TRUE(Insert(Target.Data, Bytes, Target.Data.GetItemCount()));
    EXPECT_EQ(Target.Style.ListStyles().Count(), 4);
  }
}

// A note's text is read while its record is, before the file's style tables reach the sheet:
// it is numbered with the file's styles all the same. Loaded into a sheet of fewer styles, a
// note in styles of the file's own keeps them; pasted with merging, its styles follow theirs
// to their new numbers, and a marker in it its list.
TEST(NativeListItems, ANoteTextKeepsTheStylesOfTheFile) {
  for (const bool Binary : {false, true}) {
    SCOPED_TRACE(Binary);
    ListDoc Source;
    SaveStyleTables(Source, Binary);
    const int32_t Base = Source.Style.TextStyles().Count();
    for (const int32_t Size : {30, 40}) Source.Style.TextStyles().Add()->SetSize(Size);
    Source.Style.ParaStyles().Add()->SetFirstIndent(20);
    const int32_t Para = Source.Style.ParaStyles().Count() - 1;
    TMVListLevel& Roman = *Source.Style.ListStyles().Add()->Levels().Add();
    Roman.SetListType(mvlstUpperRoman);
    Source.Text("x", 0);
    auto Note = std::make_unique<TMVFootnoteItemInfo>(&Source.Data);
    Note->ParaNo = -1;
    Note->Document->SetListMarker(-1, 2, 0, 0, Para, false);
    Note->Document->AddTextNoTag("note", Base + 1, -1);
    Source.Data.AddItem("", std::move(Note));
    const std::string Bytes = Save(Source.Data);
    // The styles of the note's items: text, paragraph and list.
    const auto NoteStyles = [](TCustomMVData& Data) {
      const TCustomMVData& Text = *static_cast<TMVFootnoteItemInfo*>(Data.GetItem(Data.GetItemCount() - 1))->Document;
      const auto& Marker = static_cast<const TMVMarkerItemInfo&>(*Text.GetItem(0));
      return std::to_string(Text.GetItem(1)->StyleNo) + "/" + std::to_string(Text.GetItem(1)->ParaNo) + "/" +
             std::to_string(Marker.ListNo);
    };

    TMVStyle Fresh;
    TMVStandaloneData Loaded(&Fresh);
    Loaded.SetMVFOptions(Source.Data.GetMVFOptions());
    ASSERT_TRUE(Load(Loaded, Bytes));
    EXPECT_EQ(NoteStyles(Loaded), std::to_string(Base + 1) + "/" + std::to_string(Para) + "/2");
    EXPECT_EQ(Save(Loaded), Bytes);

    // The target has a text style and a paragraph style of its own where the file has its
    // first added ones, and none of the file's lists.
    TMVStyle Other;
    Other.TextStyles().Add()->SetSize(9);
    Other.ParaStyles().Add()->SetFirstIndent(5);
    TMVStandaloneData Target(&Other);
    Target.AddTextNoTag("y", 0, 0);
    ASSERT_TRUE(Insert(Target, Bytes, 1));
    ASSERT_EQ(Other.TextStyles().Count(), Base + 3);
    EXPECT_EQ(Other.TextStyles().Items(Base + 2)->Size(), 40);
    EXPECT_EQ(NoteStyles(Target), std::to_string(Base + 2) + "/" + std::to_string(Para + 1) + "/2");
  }
}

// A printed part writes its markers as restarts at the numbers they show, so that the part
// numbers on from where the document was; the document's own markers are left as they were.
TEST(NativeListItems, PrintedPartWritesMarkersAsRestarts) {
  ListDoc D;
  for (const char* Text : {"a", "b", "c"}) {
    D.Data.SetListMarker(-1, 0, 0, 0, 0, false);
    D.Text(Text);
  }
  TMVStoreRange Range;
  Range.StartNo = 2;
  Range.StartOffs = 0;
  Range.EndNo = 5;
  Range.EndOffs = 2;
  TMVLayoutInfo Layout;
  TMVMemoryStream Stream;
  ASSERT_TRUE(SaveMVFRangeToStream(D.Data, Stream, mvrkPart, Range, clNone, nullptr, &Layout));
  const std::string Bytes = Stream.Bytes();
  EXPECT_NE(Bytes.find("-11 0 0 0 0 0 0 0 2 1\r\n"), std::string::npos) << Bytes;
  EXPECT_NE(Bytes.find("-11 0 0 0 0 0 0 0 3 1\r\n"), std::string::npos) << Bytes;
  for (int32_t I : {0, 2, 4}) {
    const auto& Marker = static_cast<const TMVMarkerItemInfo&>(*D.Data.GetItem(I));
    EXPECT_FALSE(Marker.Reset);
    EXPECT_EQ(Marker.StartFrom, 0);
  }
  ListDoc Part;
  ASSERT_TRUE(Load(Part.Data, Bytes));
  EXPECT_EQ(Listing(Part.Data), "-11/0:[0 0 2 r 2.]|0/0:b|-11/0:[0 0 3 r 3.]|0/0:c|");
}

// A stored file holding every kind, with one note document in hexadecimal and one in a binary
// block, and a note reference inside the first note.
TEST(NativeListItems, ReadsTheStoredSample) {
  std::ifstream In(mvx::test::DataPath("native/lists.mvd"), std::ios::binary);
  ASSERT_TRUE(In);
  std::stringstream Bytes;
  Bytes << In.rdbuf();
  ListDoc D;
  ASSERT_TRUE(Load(D.Data, Bytes.str()));
  EXPECT_EQ(Listing(D.Data),
            "-11/0:[0 0 0 - 1.]|0/0:first|-11/0:[1 0 5 r nohtml 5.]|0/0:second|-200/0:lab[a label 0 40 2 p tip]|"
            "-202/0:seq[Figure 4 Fig. %s Fig. I]|-203/0:[1 {note text;;}]|-204/0:[i {note text;;}]|");
  auto* Foot = static_cast<TCustomMVNoteItemInfo*>(D.Data.GetItem(6));
  ASSERT_EQ(Foot->Document->GetItemCount(), 2);
  EXPECT_EQ(Foot->Document->GetItem(1)->StyleNo, mvsNoteReference);
}

}  // namespace

namespace {

// A printed part that starts after the first marker carries the markers before it (the kind 6
// record, before the layout block) in text and binary form, and a load hands them to the
// layout's list of preceding markers.
TEST(NativeListItems, PrintedPartCarriesThePrecedingMarkers) {
  // Marker 0 of list 0, level 0, no restart, start 0, shown number 1.
  const std::string Marker = "\0\0\0\0\1\0\0\0"s "\0\0\0\0\0\0\0\0\0\0\0\0\0\1\0\0\0"s;
  for (const bool Binary : {false, true}) {
    SCOPED_TRACE(Binary ? "binary" : "text");
    ListDoc D(Binary);
    for (const char* Text : {"a", "b"}) {
      D.Data.SetListMarker(-1, 0, 0, 0, 0, false);
      D.Text(Text);
    }
    TMVStoreRange Range;
    Range.StartNo = 2;
    Range.StartOffs = 0;
    Range.EndNo = 3;
    Range.EndOffs = 2;
    TMVLayoutInfo Layout;
    TMVMemoryStream Stream;
    ASSERT_TRUE(SaveMVFRangeToStream(D.Data, Stream, mvrkPart, Range, clNone, nullptr, &Layout));
    const std::string Bytes = Stream.Bytes();
    const std::string Record =
        Binary ? "-9 2 0 0 2 0 6\r\n\r\n"s + "\x19\0\0\0"s + Marker
               : "-9 2 0 0 0 0 6\r\n\r\n"s + MVFStringToHexText(Marker) + "\r\n";
    const size_t At = Bytes.find(Record);
    ASSERT_NE(At, std::string::npos) << Bytes;
    EXPECT_LT(At, Bytes.find(Binary ? "-9 2 0 0 2 0 3\r\n" : "-9 2 0 0 0 0 3\r\n")) << "before the layout block";

    ListDoc Part;
    TMVMarkerList Previous;
    TMVLayoutInfo Loaded;
    Loaded.PrevMarkers = &Previous;
    TMVMemoryStream In;
    In.WriteString(Bytes);
    In.SetPosition(0);
    TColor Color = clNone;
    ASSERT_TRUE(LoadMVFFromStream(Part.Data, In, Color, &Loaded, nullptr));
    ASSERT_EQ(Previous.Count(), 1);
    EXPECT_EQ(Previous.Items(0)->ListNo, 0);
    EXPECT_EQ(Previous.Items(0)->Counter, 1);
    EXPECT_EQ(Listing(Part.Data), "-11/0:[0 0 2 r 2.]|0/0:b|");
  }
  // A part from item 0 has no markers before it.
  ListDoc D;
  D.Data.SetListMarker(-1, 0, 0, 0, 0, false);
  D.Text("a");
  TMVStoreRange Range;
  Range.EndNo = 1;
  Range.EndOffs = 2;
  TMVLayoutInfo Layout;
  TMVMemoryStream Stream;
  ASSERT_TRUE(SaveMVFRangeToStream(D.Data, Stream, mvrkPart, Range, clNone, nullptr, &Layout));
  EXPECT_EQ(Stream.Bytes().find(" 6\r\n"), std::string::npos);
}

// Marker data the bytes cannot hold fails the read and leaves the target alone.
TEST(NativeListItems, DamagedPrecedingMarkersFailTheRead) {
  ListDoc D;
  D.Text("kept", 0);
  TMVMarkerList Previous;
  TMVLayoutInfo Layout;
  Layout.PrevMarkers = &Previous;
  TMVMemoryStream In;
  In.WriteString("-8 1 3\r\n-9 2 0 0 0 0 6\r\n\r\n" + MVFStringToHexText("\0\0\0\0\2\0\0\0"s) + "\r\n");
  In.SetPosition(0);
  TColor Color = clNone;
  EXPECT_FALSE(LoadMVFFromStream(D.Data, In, Color, &Layout, nullptr));
  EXPECT_EQ(Previous.Count(), 0);
  EXPECT_EQ(D.Data.GetItemCount(), 1);
}

}  // namespace
