// The data table of mail merge: field names from column names, records from rows, and the
// value of a field of the current record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/merge/MergeTable.h"

namespace {

using mvx::app::QuoteFieldName;
using mvx::app::TMergeTable;

TEST(MergeTable, QuoteFieldName) {
  struct TCase {
    const char* Column;
    const char* Field;
  } const Cases[] = {
      {"NAME", "NAME"},
      {"First Name", "First Name"},
      {"it's", "it's"},
      {"Amount (EUR)", "'Amount (EUR)'"},
      {"a)", "'a)'"},
      {"in/out", "'in/out'"},
      {"C:\\x", "'C:\\x'"},
      {"Bob's (own)", "'Bob''s (own)'"},
      {"", ""},
  };
  for (const TCase& Case : Cases)
    EXPECT_EQ(QuoteFieldName(Case.Column), Case.Field) << Case.Column;
}

TEST(MergeTable, RowsBecomeFieldsAndRecords) {
  TMergeTable Table;
  EXPECT_FALSE(Table.Active());
  Table.Open({{"Name", "Amount (EUR)", "Όνομα"}, {"Anna", "10"}, {"Bo", "20", "Βήτα", "extra"}});
  ASSERT_TRUE(Table.Active());
  EXPECT_EQ(Table.FieldCount(), 3);
  EXPECT_EQ(Table.FieldName(1), "'Amount (EUR)'");
  ASSERT_EQ(Table.RecordCount(), 2);
  EXPECT_EQ(Table.Value(0, 2), "");
  EXPECT_EQ(Table.Value(1, 2), "Βήτα");
  EXPECT_EQ(Table.RecNo(), 0);

  // Names compare upper-cased, Greek ones too; the quotes belong to the name.
  struct TCase {
    int Record;
    const char* Name;
    const char* Value;
  } const Cases[] = {
      {0, "name", "Anna"},     {0, "NAME", "Anna"},  {0, "'amount (eur)'", "10"},
      {0, "Amount (EUR)", ""}, {1, "ΌΝΟΜΑ", "Βήτα"}, {1, "όνομα", "Βήτα"},
      {1, "Nam", ""},          {1, "", ""},
  };
  for (const TCase& Case : Cases) {
    Table.GoTo(Case.Record);
    EXPECT_EQ(Table.GetMergeFieldValue(Case.Name), Case.Value) << Case.Name;
  }
  Table.Close();
  EXPECT_EQ(Table.GetMergeFieldValue("Name"), "");
}

}  // namespace
