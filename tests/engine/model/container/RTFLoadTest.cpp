// Reading RTF through the root's reader settings: the result code, joining the new items with
// the one before them, and the base path of a file read.
#include <gtest/gtest.h>

#include <memory>

#include "ContainerFixture.h"
#include "engine/model/FormatServices.h"
#include "platform/Stream.h"

using namespace mvx::test;

namespace {

// Stands in for the RTF reader: the file and stream reads both end in ReadRTFStreamBody, which
// adds one item "lo" and returns Result, so whatever else a test sees was done by the root around
// the read.
class TFakeRTFReader : public TMVRTFReaderProperties {
public:
  int32_t ReadRTFFile(const std::string&, TCustomMVData& Document) override {
    // Noted during the call, because the old base path is back in place by the time the test can
    // look.
    PathDuringRead = BasePath;
    return ReadRTFStreamBody(Document);
  }
  int32_t ReadRTFStream(TStream&, TCustomMVData& Document) override { return ReadRTFStreamBody(Document); }
  int32_t InsertRTFStream(TStream&, TCustomMVData&, int32_t& Index) override {
    Index = -1;
    return Result;
  }
  int32_t ReadRTFStreamBody(TCustomMVData& Document) {
    // Paragraph -1 continues the paragraph of the item before, which lets the root join "lo" to
    // "Hel".
    Document.AddTextNoTag("lo", 0, -1);
    return Result;
  }
  int32_t Result = 0;
  std::string PathDuringRead;
};

class TRTFRootData : public TTestRootData {
public:
  using TTestRootData::TTestRootData;
  TMVRTFReaderProperties* GetRTFReadProperties() const override { return Reader; }
  TMVRTFReaderProperties* Reader = nullptr;
};

TEST(RTFLoading, NewItemsJoinTheOneBeforeThem) {
  auto Sheet = TTestStyleSheet::Make(1);
  TRTFRootData Doc(Sheet.get());
  TFakeRTFReader Reader;
  Doc.Reader = &Reader;
  Doc.AddTextNoTag("Hel", 0, 0);
  TMemoryStream Stream;
  EXPECT_EQ(Doc.LoadRTFFromStream(Stream), 0);
  // The adjacent literals form "Hello"; two separate items would print as "Hel|lo".
  EXPECT_EQ(Texts(Doc), "Hel" "lo");
  Reader.Result = 3;  // the reader's own code goes back to the caller
  EXPECT_EQ(Doc.LoadRTFFromStream(Stream), 3);
}

TEST(RTFLoading, WithoutReaderSettingsTheResultIsSix) {
  TRTFRootData Doc;
  TMemoryStream Stream;
  EXPECT_EQ(Doc.LoadRTFFromStream(Stream), 6);
  EXPECT_EQ(Doc.LoadRTFFromFile("/tmp/x.rtf"), 6);
  EXPECT_EQ(Doc.GetItemCount(), 0);
}

TEST(RTFLoading, FileIsReadWithItsFolderAsBasePath) {
  TRTFRootData Doc;
  TFakeRTFReader Reader;
  // A path set beforehand shows that the load changes it only for the read and then restores it.
  Reader.BasePath = "/old/";
  Doc.Reader = &Reader;
  EXPECT_EQ(Doc.LoadRTFFromFile("/docs/letters/a.rtf"), 0);
  EXPECT_EQ(Reader.PathDuringRead, "/docs/letters/");
  EXPECT_EQ(Reader.BasePath, "/old/");
  EXPECT_EQ(Texts(Doc), "lo");
}

}  // namespace
