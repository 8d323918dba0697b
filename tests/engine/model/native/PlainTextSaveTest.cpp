// Plain text written from a document holding non-text items: list markers, a horizontal line and
// a label give their text forms, TextOnly keeps only the items that are always text, a range
// starting inside a numbered line brings the line's marker text, in single-byte and UTF-16
// output.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/model/EngineRegistration.h"
#include "engine/model/Labels.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/MVStyle.h"
#include "engine/model/Notes.h"
#include "engine/model/PlainText.h"
#include "engine/model/StandaloneMVData.h"
#include "engine/model/TextItem.h"
#include "platform/CodePage.h"
#include "platform/Stream.h"

using namespace mvx;
using namespace std::string_literals;

namespace {

// "1." marker, "ab", label "L" | thick line | "c", UTF-16 "\u041F" (text style 1).
struct TextDoc {
  TMVStyle Style;
  TMVStandaloneData Data{&Style};
  TextDoc() {
    RegisterEngineItemClasses();
    Style.SetDefCodePage(1251);
    Style.TextStyles().Add()->SetUnicode(true);
    TMVListLevel& Level = *Style.ListStyles().Add()->Levels().Add();
    Level.SetListType(mvlstDecimal);
    Level.SetFormatString("%0:s.");
    Data.SetListMarker(-1, 0, 0, 0, 0, false);
    Data.AddTextNoTag("ab", 0, -1);
    auto Label = std::make_unique<TMVLabelItemInfo>(&Data, "L", 0);
    Label->ParaNo = -1;
    Data.AddItem("", std::move(Label));
    auto Break = std::make_unique<TMVBreakItemInfo>(&Data, uint8_t(2), uint8_t(0), clNone);
    Break->ParaNo = 0;
    Data.AddItem("", std::move(Break));
    Data.AddTextNoTag("c", 0, 0);
    Data.AddTextW(u"\u041F", 1, -1, int32_t(0));
  }
};

std::string Wide(const std::u16string& Text) { return WideToItemBytes(Text); }

// The horizontal line of the fixture (two pixels thick) across lines of 80.
const std::string Line(80, '=');
const std::u16string WideLine(80, u'=');

struct SaveCase {
  const char* Name;
  std::optional<TMVTextRange> Range;
  bool TextOnly;
  bool Unicode;
  bool WriteBOM;
  std::string Expected;
};

}  // namespace

TEST(PlainTextSave, NonTextItemsRangesAndEncodings) {
  const SaveCase Cases[] = {
      {"whole, single-byte", std::nullopt, false, false, false, "1. abL\r\n" + Line + "\r\nc\xCF"},
      {"whole, UTF-16 with mark", std::nullopt, false, true, true, "\xFF\xFE"s + Wide(u"1. abL\r\n" + WideLine + u"\r\nc\u041F")},
      {"text only keeps labels and line ends", std::nullopt, true, false, false, "abL\r\n\r\nc\xCF"},
      {"text only, UTF-16", std::nullopt, true, true, false, Wide(u"abL\r\n\r\nc\u041F")},
      {"range inside a numbered line", TMVTextRange{1, 1, 4, 1}, false, false, false, "1. bL\r\n" + Line + "\r\nc"},
      {"range inside a numbered line, text only", TMVTextRange{1, 1, 2, 1}, true, false, false, "1. bL"},
      {"range from the marker writes it once", TMVTextRange{0, 0, 1, 1}, false, false, false, "1. a"},
      {"range after the marker", TMVTextRange{0, 1, 1, 2}, false, true, false, Wide(u"1. ab")},
      {"range ending before a label", TMVTextRange{4, 0, 5, 1}, false, true, false, Wide(u"c\u041F")},
      {"range of UTF-16 text in single bytes", TMVTextRange{5, 0, 5, 1}, false, false, false, "\xCF"},
      {"empty range", TMVTextRange{1, 1, 1, 1}, false, false, false, ""},
      {"reversed range", TMVTextRange{3, 0, 1, 1}, false, false, false, ""},
      {"range past the end", TMVTextRange{0, 0, 9, 1}, false, false, false, ""},
  };
  TextDoc D;
  for (const SaveCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TMemoryStream Out;
    ASSERT_TRUE(SaveTextToStream(D.Data, "", Out, 80, C.Range ? &*C.Range : nullptr, C.TextOnly, C.Unicode,
                                 C.WriteBOM));
    EXPECT_EQ(Out.Bytes(), C.Expected);
  }
}

TEST(PlainTextSave, ConvenienceFormWritesEveryItem) {
  TextDoc D;
  TMemoryStream Out;
  ASSERT_TRUE(SaveTextToStream(D.Data, Out, false, false));
  EXPECT_EQ(Out.Bytes(), "1. abL\r\n" + Line + "\r\nc\xCF");
}

// Sequences and notes are always text: their numbers survive TextOnly.
TEST(PlainTextSave, SequencesAndNotesGiveTheirNumbers) {
  TextDoc D;
  TMVStandaloneData& Data = D.Data;
  Data.Clear();
  Data.AddTextNoTag("x", 0, 0);
  auto Seq = std::make_unique<TMVSeqItemInfo>(&Data, "Figure", mvseqUpperRoman, 0, 0, false);
  Seq->ParaNo = -1;
  Data.AddItem("", std::move(Seq));
  auto Foot = std::make_unique<TMVFootnoteItemInfo>(&Data);
  Foot->ParaNo = -1;
  Foot->Document->AddTextNoTag("note text", 0, 0);
  Data.AddItem("", std::move(Foot));
  for (int32_t I = 0; I < Data.GetItemCount(); ++I) Data.AddSeqInList(I);
  TMemoryStream Out;
  ASSERT_TRUE(SaveTextToStream(Data, "", Out, 80, nullptr, true, false, false));
  EXPECT_EQ(Out.Bytes(), "xI1");
}

// The view's item export comes first and is written as it is; items it leaves to the default
// give their own text form, and the handler sees the document, the item and the format.
TEST(PlainTextSave, ViewExportOfAnItemWinsOverItsOwnText) {
  TextDoc D;
  std::vector<int32_t> Asked;
  D.Data.OnSaveItemToFile = [&](const std::string& Path, TCustomMVData& Data, int32_t ItemNo,
                                TMVSaveFormat Format, bool Unicode, std::string& Text, bool& DoDefault) {
    EXPECT_EQ(Path, "/docs");
    EXPECT_EQ(&Data, &D.Data);
    EXPECT_EQ(Format, mvsfText);
    Asked.push_back(ItemNo);
    if (Data.GetItem(ItemNo)->StyleNo == mvsLabel) {
      Text = Unicode ? Wide(u"<\u0416>") : "<label>";
      DoDefault = false;
    }
  };
  TMemoryStream Single;
  ASSERT_TRUE(SaveTextToStream(D.Data, "/docs", Single, 80, nullptr, false, false, false));
  EXPECT_NE(Single.Bytes().find("ab<label>"), std::string::npos) << Single.Bytes();
  EXPECT_EQ(Single.Bytes().rfind("1.", 0), 0u);  // the marker was left to its own text
  EXPECT_EQ(Asked.size(), 3u);                   // marker, label, line

  TMemoryStream Utf16;
  ASSERT_TRUE(SaveTextToStream(D.Data, "/docs", Utf16, 80, nullptr, false, true, false));
  EXPECT_NE(Utf16.Bytes().find(Wide(u"ab<\u0416>")), std::string::npos);
}
