// The placeholders of a document filled from a record: the scan of one text item, the items'
// encodings, and the items below tables and notes.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/merge/MergeFields.h"
#include "app/merge/MergeTable.h"
#include "engine/model/CustomMVData.h"
#include "engine/model/FontInfo.h"
#include "engine/model/MVStyle.h"
#include "engine/model/Notes.h"
#include "engine/model/StandaloneMVData.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "platform/CodePage.h"

namespace {

using mvx::app::FillMergeFields;
using mvx::app::TMergeFill;
using mvx::app::TMergeTable;

// Text styles: 0 single-byte Western (1252), 1 Unicode, 2 single-byte Cyrillic (1251).
constexpr int32_t Western = 0, Unicode = 1, Cyrillic = 2;

class MergeFields : public ::testing::Test {
protected:
  void SetUp() override {
    Style.TextStyles().Items(Western)->SetCharset(0);
    Style.TextStyles().Items(Unicode)->SetUnicode(true);
    Style.TextStyles().Items(Cyrillic)->SetCharset(204);
    Table.Open({{"NAME", "City", "VAL", "GREEK", "CYR", "LINES"},
                {"Anna", "Oslo", "<NAME>", "Αθήνα", "Москва", "a\r\nb\nc\rd\te"}});
    Fill.Value = [this](const std::string& Name) { return Table.GetMergeFieldValue(Name); };
    Fill.UnicodeStyleNo = [this](int32_t StyleNo) {
      AskedUnicodeFor.push_back(StyleNo);
      return Unicode;
    };
  }
  // One text item of StyleNo holding Text (UTF-8).
  void AddText(TCustomMVData& Into, const std::string& Text, int32_t StyleNo) {
    Into.AddTextW(mvx::Utf8ToWide(Text), StyleNo, 0, int32_t(0));
  }
  static std::string TextOf(const TCustomMVData& Data, int32_t ItemNo) {
    return mvx::WideToUtf8(Data.GetItemTextW(ItemNo));
  }

  TMVStyle Style;
  TMVStandaloneData Data{&Style};
  TMergeTable Table;
  TMergeFill Fill;
  std::vector<int32_t> AskedUnicodeFor;
};

TEST_F(MergeFields, ScanOfOneItem) {
  struct TCase {
    const char* Text;
    const char* Filled;
  } const Cases[] = {
      {"Dear <NAME>,", "Dear Anna,"},
      {"Dear <name>,", "Dear Anna,"},
      {"<City> and <NAME>", "Oslo and Anna"},
      // The nearest ">" closes the placeholder: only "<City>" is replaced.
      {"<City>b>", "Oslob>"},
      {"x > y < z", "x > y < z"},
      {"a<>b", "ab"},
      {"<<NAME>>", "<Anna>"},
      {"[<UNKNOWN>]", "[]"},
      // A value holding a placeholder goes in as it is.
      {"<VAL>", "<NAME>"},
      {"no placeholder", "no placeholder"},
      {"<LINES>", "a b c d e"},
  };
  for (const int32_t StyleNo : {Western, Unicode})
    for (const TCase& Case : Cases) {
      SCOPED_TRACE(std::string(Case.Text) + (StyleNo == Unicode ? " (Unicode)" : " (1252)"));
      Data.Clear();
      AddText(Data, Case.Text, StyleNo);
      FillMergeFields(Data, Fill);
      EXPECT_EQ(TextOf(Data, 0), Case.Filled);
      EXPECT_EQ(Data.GetItem(0)->IsUnicode(), StyleNo == Unicode);
    }
  EXPECT_TRUE(AskedUnicodeFor.empty());
}

TEST_F(MergeFields, ItemsKeepTheirEncoding) {
  // The Unicode item takes both scripts as UTF-16; the Cyrillic item keeps its code page for a
  // Cyrillic value; the Western item cannot hold Greek and becomes a Unicode one.
  AddText(Data, "<GREEK> <CYR>", Unicode);
  AddText(Data, "Город: <CYR>", Cyrillic);
  AddText(Data, "Stadt: <GREEK>", Western);
  FillMergeFields(Data, Fill);
  EXPECT_EQ(TextOf(Data, 0), "Αθήνα Москва");
  EXPECT_EQ(TextOf(Data, 1), "Город: Москва");
  EXPECT_FALSE(Data.GetItem(1)->IsUnicode());
  EXPECT_EQ(Data.GetItemTextRaw(1), mvx::WideToAnsi(1251, u"Город: Москва"));
  EXPECT_EQ(TextOf(Data, 2), "Stadt: Αθήνα");
  EXPECT_TRUE(Data.GetItem(2)->IsUnicode());
  EXPECT_EQ(Data.GetItemStyleNo(2), Unicode);
  EXPECT_EQ(AskedUnicodeFor, std::vector<int32_t>{Western});
}

TEST_F(MergeFields, CellsAndNestedTablesButNotNotes) {
  // A 2 x 2 table whose first row is one merged cell; the last cell holds a nested table. A
  // footnote after the table holds a placeholder too.
  AddText(Data, "<NAME>", Western);
  auto Outer = std::make_unique<TMVTableItemInfo>(2, 2, &Data);
  TMVTableItemInfo& Grid = *Outer;
  Data.AddItem("", std::move(Outer));
  Grid.GetCell(0, 0)->Clear();
  AddText(*Grid.GetCell(0, 0), "top <NAME>", Western);
  Grid.MergeCells(0, 0, 2, 1, true);
  Grid.GetCell(1, 0)->Clear();
  AddText(*Grid.GetCell(1, 0), "<City>", Unicode);
  TMVTableCellData& Last = *Grid.GetCell(1, 1);
  Last.Clear();
  AddText(Last, "outer <CYR>", Unicode);
  auto Inner = std::make_unique<TMVTableItemInfo>(1, 1, &Last);
  TMVTableItemInfo& Nested = *Inner;
  Last.AddItem("", std::move(Inner));
  Nested.GetCell(0, 0)->Clear();
  AddText(*Nested.GetCell(0, 0), "inner <name>", Western);
  auto Note = std::make_unique<TMVFootnoteItemInfo>(&Data);
  AddText(*Note->Document, "note <NAME>", Western);
  TMVFootnoteItemInfo& Footnote = *Note;
  Data.AddItem("", std::move(Note));

  EXPECT_EQ(FillMergeFields(Data, Fill), 5);
  EXPECT_EQ(TextOf(Data, 0), "Anna");
  ASSERT_EQ(Grid.GetCell(0, 1), nullptr);
  EXPECT_EQ(TextOf(*Grid.GetCell(0, 0), 0), "top Anna");
  EXPECT_EQ(TextOf(*Grid.GetCell(1, 0), 0), "Oslo");
  EXPECT_EQ(TextOf(Last, 0), "outer Москва");
  EXPECT_EQ(TextOf(*Nested.GetCell(0, 0), 0), "inner Anna");
  EXPECT_EQ(TextOf(*Footnote.Document, 0), "note <NAME>");
}

TEST_F(MergeFields, ClosedTableEmptiesEveryPlaceholder) {
  Table.Close();
  AddText(Data, "Dear <NAME>, <City>!", Western);
  FillMergeFields(Data, Fill);
  EXPECT_EQ(TextOf(Data, 0), "Dear , !");
}

}  // namespace
