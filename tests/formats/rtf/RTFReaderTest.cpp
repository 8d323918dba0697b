// The RTF reader: result codes, text runs and their positions, the formatting records, lists,
// table rows, and files written by other programs.
#include "formats/rtf/RTFReader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "platform/CodePage.h"
#include "platform/Stream.h"
#include "tests/formats/rtf/CorpusWords.h"
#include "tests/formats/rtf/TestPictures.h"
#include "tests/support/TestSupport.h"

namespace {

// Records every event as a line: "T<pos>:text", "U<pos>:utf8", "tbl<kind>", ...
class TRecorder {
public:
  explicit TRecorder(bool Unicode = true) {
    Reader.OnNewText = [this](TMVRTFReader&, const AnsiString& Text, TMVRTFPosition Pos) {
      Events.push_back("T" + std::to_string(Pos) + ":" + Text);
    };
    if (Unicode)
      Reader.OnNewUnicodeText = [this](TMVRTFReader&, const WideString& Text, TMVRTFPosition Pos) {
        Events.push_back("U" + std::to_string(Pos) + ":" + mvx::WideToUtf8(Text));
      };
    // The kind is recorded as its number, so expected strings depend on the enumerator values. The
    // bool is left as the reader passed it.
    Reader.OnTable = [this](TMVRTFReader& R, TMVRTFTableEventKind Kind, bool&) {
      Events.push_back("tbl" + std::to_string(Kind));
      // The row properties are copied during the event because State() describes the current
      // reading point and moves on afterwards. LastRow therefore holds the most recently ended row
      // that had properties.
      if (Kind == mvf_tbl_RowEnd && R.State().RowProps)
        LastRow = *R.State().RowProps;
    };
  }
  // Events is not cleared here, so a second Read on the same recorder appends to the first one's
  // events. Tests that compare Joined() use a fresh recorder for each document.
  uint8_t Read(const std::string& Rtf) {
    TMemoryStream Stream;
    if (!Rtf.empty())
      Stream.WriteBuffer(Rtf.data(), int64_t(Rtf.size()));
    // Writing leaves the position at the end; without the rewind the reader would see an empty
    // stream.
    Stream.SetPosition(0);
    return Reader.ReadFromStream(Stream);
  }
  // An empty Result marks the first event. That works because each event starts with a letter, so
  // even an empty run ("T2:") leaves Result non-empty.
  std::string Joined() const {
    std::string Result;
    for (const auto& E : Events)
      Result += (Result.empty() ? "" : "|") + E;
    return Result;
  }
  // Public so that tests can add handlers or replace those set above. A test that replaces
  // OnNewText gets no "T" events any more.
  TMVRTFReader Reader;
  std::vector<std::string> Events;
  TMVRTFRowProperties LastRow;
};

// One document with its expected result code and events. Events is checked even when Result is an
// error, since runs delivered before the error stay recorded.
struct TCase {
  const char* Rtf;
  uint8_t Result;
  const char* Events;  // the events joined with |
  bool Unicode = true;
};

// Text, positions and result codes.
constexpr TCase Cases[] = {
    {"", 0, ""},
    {"plain", 0, "T2:plain"},
    {"{\\rtf1 a}}b", 0, "T2:a"},
    {"{\\rtf1 a", 3, "T2:a"},
    {"}", 1, ""},
    {"{\\rtf1 \\'4g}", 4, ""},
    {"{\\rtf1 a\\", 7, ""},  // errors stop at once
    {"{\\rtf1 a\\par\\par b}", 0, "T2:a|T2:|T2:b"},
    {"{\\rtf1 a\\line b}", 0, "T2:a|T1:b"},
    {"{\\rtf1\\uc1 \\u8364?x}", 0, "U2:\xE2\x82\xAC|T0:x"},
    {"{\\rtf1\\uc1 \\u8364?x}", 0, "T2:?x", false},
    {"{\\rtf1 \\u-4064?}", 0, "U2:\xEF\x80\xA0"},
    {"{\\rtf1 \\u8364}", 0, "U2:\xE2\x82\xAC"},  // UTF-16 text pending at the end is delivered
    {"{\\rtf1 {\\*\\unknown text}b}", 0, "T2:b"},
    {"{\\rtf1 {\\unknown text}}", 0, "T2:text"},
    {"{\\rtf1 \\bin3 {}\\}", 0, "T2:{}\\"},
    {"{\\rtf1 \\bin0 x}", 0, "T2:x"},  // \bin0 takes no byte
    // \uc holds within its group only.
    {"{\\rtf1 {\\uc2 a}\\u8364 xyz}", 0, "T2:a|U0:\xE2\x82\xAC|T0:yz"},
    {"{\\rtf1 \\B x}", 0, "T2:x"},
    {"{\\rtf1 {\\b bold} plain}", 0, "T2:bold|T0: plain"},
    {"{\\rtf1 a\\tab b}", 0, "T2:a\tb"},
    {"{\\rtf1 \\'e9t\\'e9}", 0, "T2:\xE9t\xE9"},
    {"{\\rtf1{\\fonttbl{\\f0\\fcharset254 Term;}}\\f0 \\'c9\\'cd\\'bb}", 0, "T2:+-+"},
    {"{\\rtf1{\\object\\objemb{\\*\\objdata 0a1 }}}", 0, ""},
    {"{\\rtf1{\\pict{\\pict}}}", 0, ""},
    {"{\\rtf1\\intbl a\\cell\\row}", 0, "tbl0|T2:a|tbl4|tbl3|tbl2"},
    {"{\\rtf1\\itap100 x}", 9, ""},
    {"{\\rtf1{\\fonttbl x}}", 9, ""},
    {"{\\rtf1{\\fonttbl\\fcharset0}}", 9, ""},
};

TEST(RtfReader, DeliversRunsAndResultCodes) {
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Rtf);
    TRecorder Recorder(Case.Unicode);
    EXPECT_EQ(Recorder.Read(Case.Rtf), Case.Result);
    EXPECT_EQ(Recorder.Joined(), Case.Events);
  }
}

TEST(RtfReader, PicturesObjectsAndSequences) {
  {
    // With a picture handler, a \pict inside a picture is an error; bad object data too.
    TRecorder Recorder;
    // The handler does nothing, yet setting it changes the outcome: the same document returns 0 in
    // the Cases table, where no picture handler exists, and 10 here.
    Recorder.Reader.OnNewPicture = [](TMVRTFReader&, TMVRTFPicture*, std::unique_ptr<TGraphic>&,
                                      TMVRTFPosition, const std::string&, bool&) {};
    EXPECT_EQ(Recorder.Read("{\\rtf1{\\pict{\\pict}}}"), 10);
  }
  {
    // A picture whose data does not decode is offered without a graphic, and reading goes on.
    TRecorder Recorder;
    std::vector<bool> Offered;
    // Stores true for a missing graphic, so the expected {true} below means exactly one offer, and
    // that one without a graphic.
    Recorder.Reader.OnNewPicture = [&](TMVRTFReader&, TMVRTFPicture*, std::unique_ptr<TGraphic>& Graphic,
                                       TMVRTFPosition, const std::string&, bool&) { Offered.push_back(!Graphic); };
    EXPECT_EQ(Recorder.Read("{\\rtf1{\\pict\\pngblip 0102}after}"), 0);  // not a PNG
    EXPECT_EQ(Offered, std::vector<bool>{true});
    EXPECT_EQ(Recorder.Joined(), "T2:after");
  }
  {
    TRecorder Recorder;
    // As with pictures, the data is only judged when a handler is set. The three hex digits "0a1"
    // leave half a byte over, which gives 10 here and 0 in the Cases table.
    Recorder.Reader.OnNewObject = [](TMVRTFReader&, TMVRTFObject&, TMVRTFPosition, bool&) {};
    EXPECT_EQ(Recorder.Read("{\\rtf1{\\object\\objemb{\\*\\objdata 0a1 }}}"), 10);
  }
  {
    TRecorder Recorder;
    std::string Seq;
    Recorder.Reader.OnNewSeq = [&](TMVRTFReader&, TMVRTFPosition, const std::string& Name,
                                   TMVRTFSeqType Type, bool Reset, int32_t Start) {
      // Name, type, reset flag and start value are joined into one string so that a single
      // comparison covers them; std::to_string turns the bool into 0 or 1.
      Seq = Name + "/" + std::to_string(Type) + "/" + std::to_string(Reset) + "/" +
            std::to_string(Start);
    };
    // The doubled backslashes survive into the RTF as escaped ones, so the field code itself reads
    // SEQ Table \* ROMAN \r 3. ROMAN yields type 4, and \r 3 sets both the reset flag and the
    // start value 3.
    EXPECT_EQ(Recorder.Read("{\\rtf1 {\\field{\\*\\fldinst SEQ Table \\\\* ROMAN \\\\r 3}"
                            "{\\fldrslt III}}}"),
              0);
    EXPECT_EQ(Seq, "Table/4/1/3");
    EXPECT_EQ(Recorder.Joined(), "");  // the result text is skipped
  }
  {
    // A device-dependent bitmap whose bytes do not cover its rows is refused: no graphic.
    TRecorder Recorder;
    int Pictures = 0;
    Recorder.Reader.OnNewPicture = [&](TMVRTFReader&, TMVRTFPicture*, std::unique_ptr<TGraphic>& Graphic,
                                       TMVRTFPosition, const std::string&, bool&) {
      // This check only runs if the handler is called, which is why the calls are counted and
      // compared with 1 below.
      EXPECT_EQ(Graphic, nullptr);
      ++Pictures;
    };
    // 4000 pixels of 24 bits need 12000 bytes a row, 48,000,000 bytes for 4000 rows, while the
    // data holds a single byte. The size must be checked against the data before rows are read.
    EXPECT_EQ(Recorder.Read("{\\rtf1{\\pict\\wbitmap0\\picw4000\\pich4000\\wbmbitspixel24 00}}"), 0);
    EXPECT_EQ(Pictures, 1);
  }
}

TEST(RtfReader, LinkedPicturesMustBePictures) {
  mvx::test::TempDir Dir;
  // The extension claims a picture and the contents do not, so the decision has to come from the
  // bytes.
  mvx::test::WriteFileBytes(Dir.File("secret.png"), "not a picture at all");
  TRecorder Recorder;
  int Pictures = 0;
  Recorder.Reader.OnNewPicture = [&](TMVRTFReader&, TMVRTFPicture*, std::unique_ptr<TGraphic>&,
                                     TMVRTFPosition, const std::string&, bool&) { ++Pictures; };
  Recorder.Reader.BaseFolder = Dir.Path() + "/";
  EXPECT_EQ(Recorder.Read("{\\rtf1{\\field{\\*\\fldinst INCLUDEPICTURE \"secret.png\"}"
                          "{\\fldrslt x}}}"),
            0);
  // Unlike undecodable \pict data, which is offered without a graphic, a linked file that is no
  // picture is not offered at all.
  EXPECT_EQ(Pictures, 0);
  EXPECT_EQ(Recorder.Joined(), "T2:x");
}

// A linked picture is read only from the document's folder or below it: names that lead out
// through "..", absolute names, file: URLs, percent escapes or symbolic links give no picture,
// nor does a pipe; the field's text result is read either way.
TEST(RtfReader, LinkedPicturesStayInsideTheDocumentsFolder) {
  mvx::test::TempDir Dir;
  // The document's folder lies one level below the temporary one, so that outside.png can sit next
  // to it, reachable but not allowed.
  const std::string Doc = Dir.File("doc");
  std::filesystem::create_directories(Doc + "/sub");
  // The same valid PNG is written inside and outside the folder. A refused name that leads to it
  // is thus refused for its place, not for its contents.
  const std::string Png = mvx::test::PngBytes(3, 2);
  mvx::test::WriteFileBytes(Doc + "/pic.png", Png);
  mvx::test::WriteFileBytes(Doc + "/sub/pic.png", Png);
  mvx::test::WriteFileBytes(Dir.File("outside.png"), Png);
  // A relative link target is resolved from the link's own folder, so doc/link.png leads to the
  // outside.png above doc.
  std::filesystem::create_symlink("../outside.png", Doc + "/link.png");
  // Through this link "up/outside.png" leaves the folder without any ".." in the name; checking
  // the text of the name alone would let it pass.
  std::filesystem::create_directory_symlink("..", Doc + "/up");
  // Opening a pipe for reading normally blocks until a writer appears, so a reader that tried
  // would hang the test. The assertion matters because without the pipe the case would pass merely
  // as a missing file.
  ASSERT_EQ(mkfifo((Doc + "/pipe.png").c_str(), 0600), 0);
  const std::string Outside = Dir.File("outside.png");
  // Each name with whether its picture is expected. Four backslashes here are two in the RTF and
  // one in the file name, where it separates folders. ".." alone is no reason to refuse:
  // sub/../pic.png ends inside the folder. Likewise a file: URL is accepted when it points there.
  const std::pair<std::string, bool> Cases[] = {
      {"pic.png", true},
      {"sub/pic.png", true},
      {"sub\\\\pic.png", true},
      {"sub/../pic.png", true},
      {"file://" + Doc + "/pic.png", true},
      {"../outside.png", false},
      {"..\\\\outside.png", false},
      {"sub/../../outside.png", false},
      {"..%2Foutside.png", false},
      {"%2E%2E%2Foutside.png", false},
      {"file://" + Outside, false},
      {"file:" + Outside, false},
      {Outside, false},
      {"link.png", false},
      {"up/outside.png", false},
      {"pipe.png", false},
      {"missing.png", false},
  };
  for (const auto& [Name, Read] : Cases) {
    SCOPED_TRACE(Name);
    TRecorder Recorder;
    std::vector<std::string> Files;
    Recorder.Reader.OnNewPicture = [&](TMVRTFReader&, TMVRTFPicture*, std::unique_ptr<TGraphic>& Graphic,
                                       TMVRTFPosition, const std::string& FileName, bool& Inserted) {
      Files.push_back(FileName);
      // Reports the picture as inserted whenever there is a graphic. The field result is still
      // expected as text afterwards, so the events are the same for both kinds of case.
      Inserted = Graphic != nullptr;
    };
    Recorder.Reader.BaseFolder = Doc + "/";
    EXPECT_EQ(Recorder.Read("{\\rtf1 a{\\field{\\*\\fldinst INCLUDEPICTURE \"" + Name +
                            "\" \\\\d}{\\fldrslt result}} b}"),
              0);
    EXPECT_EQ(Files.size(), Read ? 1u : 0u);
    // The result continues the paragraph begun by "a", hence position 0. The blank before b is
    // text, because it follows a closing brace and not a keyword.
    EXPECT_EQ(Recorder.Joined(), "T2:a|T0:result|T0: b");
  }
  // Without a folder no linked file is read.
  TRecorder Recorder;
  int Pictures = 0;
  Recorder.Reader.OnNewPicture = [&](TMVRTFReader&, TMVRTFPicture*, std::unique_ptr<TGraphic>&, TMVRTFPosition,
                                     const std::string&, bool&) { ++Pictures; };
  // BaseFolder is left unset, and the absolute name leads to a valid PNG, so the refusal cannot
  // come from a missing or broken file.
  EXPECT_EQ(Recorder.Read("{\\rtf1{\\field{\\*\\fldinst IMPORT \"" + Doc + "/pic.png\"}{\\fldrslt x}}}"), 0);
  EXPECT_EQ(Pictures, 0);
}

TEST(RtfReader, FormattingRecords) {
  TRecorder Recorder;
  std::vector<TMVRTFCharProperties> Chars;
  std::vector<TMVRTFParaProperties> Paras;
  // Replaces the recorder's handler, so nothing goes to Events. Both records are copied at each
  // run, which makes Chars[i] and Paras[i] the formatting of the same run: 0 is "a", 1 is "b", 2
  // is "c".
  Recorder.Reader.OnNewText = [&](TMVRTFReader& R, const AnsiString&, TMVRTFPosition) {
    Chars.push_back(R.State().CharProps);
    Paras.push_back(R.State().ParaProps);
  };
  ASSERT_EQ(Recorder.Read("{\\rtf1\\deff3{\\fonttbl{\\f1 A;}{\\f3 Times New Roman Cyr\\fcharset204;}"
                          "{\\f4\\fcharset204 Cyr;}}"
                          "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue0;}"
                          "\\plain\\fs21\\cf1 a\\fs23\\cf5\\qc5 b\\par"
                          "\\pard\\tqc\\tldot\\tx1440\\tx2880\\brdrb\\brdrs\\brdrdb"
                          "\\cbpat1\\cfpat2\\shading5000 c}"),
            0);
  ASSERT_EQ(Chars.size(), 3u);
  const auto& Fonts = Recorder.Reader.FontTable();
  ASSERT_EQ(Fonts.size(), 3u);
  // The " Cyr" suffix is dropped from the name. The next font is called just "Cyr" and keeps its
  // name, so stripping must not leave an empty one.
  EXPECT_EQ(Fonts[1].Name, "Times New Roman");
  EXPECT_EQ(Fonts[2].Name, "Cyr");
  EXPECT_EQ(Chars[0].FontIndex, 1);  // \plain takes the default font \deff3
  // Font sizes come in half points, and a half is rounded to the even number: \fs21 is 10.5 and
  // gives 10, \fs23 is 11.5 and gives 12.
  EXPECT_EQ(Chars[0].Size, 10);
  // Red is the lowest byte of a colour value, so \red255 reads as 0x0000FF.
  EXPECT_EQ(Chars[0].Color, 0x0000FF);
  EXPECT_EQ(Chars[1].Size, 12);
  EXPECT_EQ(Chars[1].Color, 0x0000FF);  // \cf5 is outside the table
  // \qc takes no parameter; the 5 in \qc5 is ignored and the paragraph is still centred.
  EXPECT_EQ(Paras[1].Alignment, 2);
  const auto& Para = Paras[2];
  ASSERT_TRUE(Para.Tabs.has_value());
  ASSERT_EQ(Para.Tabs->size(), 2u);
  EXPECT_EQ((*Para.Tabs)[0].Position, 1440);
  // \tqc and \tldot apply to the next \tx only: the tab at 1440 gets both, while the one at 2880
  // is back to alignment 0.
  EXPECT_EQ((*Para.Tabs)[0].Align, 2);
  EXPECT_EQ((*Para.Tabs)[0].Leader, 1);
  EXPECT_EQ((*Para.Tabs)[1].Position, 2880);
  EXPECT_EQ((*Para.Tabs)[1].Align, 0);
  ASSERT_TRUE(Para.Border && Para.Border->Sides[3]);
  EXPECT_EQ(Para.Border->Sides[3]->Style, 1);  // the first style wins
  // \shading5000 is 50 percent in hundredths, so 255 becomes 127, or 0x7F.
  EXPECT_EQ(Para.BackColor, 0x00007F);  // red mixed half with black
  // The shading is already mixed into BackColor; keeping the percentage as well would let a user
  // of the record apply it twice.
  EXPECT_EQ(Para.Shading, 0);
  // The colour table loses the entry opened by the last ';' when the reading ends.
  EXPECT_EQ(Recorder.Reader.ColorTable().size(), 3u);
}

TEST(RtfReader, ListTablesAndOldNumbering) {
  TRecorder Recorder;
  std::optional<TMVRTFMarkerProperties> Marker;
  // The reader reports -1 for "no override", so the start value must differ from it to show that a
  // run arrived.
  int32_t Override = -2;
  Recorder.Reader.OnNewText = [&](TMVRTFReader& R, const AnsiString&, TMVRTFPosition) {
    if (R.State().ParaProps.Marker)
      Marker = R.State().ParaProps.Marker;
    Override = R.State().ParaProps.ListOverrideIndex;
  };
  ASSERT_EQ(Recorder.Read("{\\rtf1{\\fonttbl{\\f3 Symbol;}}"
                          "{\\*\\listtable{\\list\\listid7{\\listlevel\\levelnfc23"
                          "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}{\\listname Bullets;}}}"
                          "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}}"
                          "{\\pn\\pnlvlblt\\pnf3\\pnfs20{\\pntxtb\\'b7}}\\ls5 x}"),
            0);
  const auto& Lists = Recorder.Reader.ListTable();
  ASSERT_EQ(Lists.size(), 1u);
  EXPECT_EQ(Lists[0].Name, "Bullets;");
  ASSERT_EQ(Lists[0].Levels.size(), 1u);
  EXPECT_EQ(Lists[0].Levels[0].NumberingKind, 6);
  // The length is given because the text contains a zero byte, at which a plain literal would end.
  // The bytes are the count 2, the placeholder for level 0 and the dot; the closing semicolon is
  // dropped here but kept in Numbers.
  EXPECT_EQ(Lists[0].Levels[0].Text, std::string("\x02\x00.", 3));
  EXPECT_EQ(Lists[0].Levels[0].Numbers, "\x01;");
  ASSERT_EQ(Recorder.Reader.ListOverrideTable().size(), 1u);
  // An index into ListTable(), not the \listid: list 7 is the first entry, so 0.
  EXPECT_EQ(Recorder.Reader.ListOverrideTable()[0].ListIndex, 0);
  EXPECT_EQ(Override, -1);  // no override numbered 5
  ASSERT_TRUE(Marker.has_value());
  EXPECT_EQ(Marker->Level, 11);
  // \pnf3 is translated through the font table like \f: font number 3 is the first entry. \pnfs20
  // is in half points and gives 10.
  EXPECT_EQ(Marker->FontIndex, 0);
  EXPECT_EQ(Marker->FontSize, 10);
  EXPECT_EQ(Marker->OwnProps, rtf_own_Font | rtf_own_Size);
  EXPECT_EQ(Marker->TextBefore, "\xB7");
  // Levels outside 1-11 and an empty level text are checked, not trusted.
  EXPECT_EQ(Recorder.Read("{\\rtf1{\\*\\pnseclvl12\\pndec}}"), 9);
  EXPECT_EQ(Recorder.Read("{\\rtf1{\\*\\pnseclvl1\\pndec{\\pn\\pnlvl0}}}"), 9);
  EXPECT_EQ(Recorder.Read("{\\rtf1{\\*\\listtable{\\list{\\listlevel{\\leveltext}}}}}"), 0);
}

// An override names its list by \listid and a paragraph its override by \ls: each finds the
// first entry with that number as the entry stands when it is named (ids may repeat or change).
TEST(RtfReader, ListIdsAndOverrideNumbersFindTheFirstEntry) {
  struct TListCase {
    const char* Tables;                 // list and override tables
    const char* Body;                   // the \ls keyword before the text
    std::vector<int32_t> ListIndexes;   // of each override
    int32_t OverrideIndex;              // of the paragraph
  };
  // In the second case the first list ends up with id 7, its later \listid replacing 5, so id 5
  // finds list 1 and id 7 list 0. In the third a list without \listid counts as id 0. In the last
  // a second \listtable replaces the first, so id 1 finds nothing (-1), and the override without
  // \ls answers to \ls0.
  const TListCase ListCases[] = {
      {"{\\*\\listtable{\\list\\listid7}{\\list\\listid7}}"
       "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}}",
       "\\ls1", {0}, 0},
      {"{\\*\\listtable{\\list\\listid5\\listid7}{\\list\\listid5}}"
       "{\\*\\listoverridetable{\\listoverride\\listid5\\ls1}{\\listoverride\\listid7\\ls2}}",
       "\\ls2", {1, 0}, 1},
      {"{\\*\\listtable{\\list}{\\list\\listid0}}"
       "{\\*\\listoverridetable{\\listoverride\\listid0\\ls1}{\\listoverride\\listid9\\ls2}}",
       "\\ls1", {0, -1}, 0},
      {"{\\*\\listtable{\\list\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls3\\ls4}"
       "{\\listoverride\\listid1\\ls3}{\\listoverride\\listid1\\ls4}}",
       "\\ls3", {0, 0, 0}, 1},
      {"{\\*\\listtable{\\list\\listid1}}{\\*\\listtable{\\list\\listid2}}"
       "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}{\\listoverride\\listid2}}",
       "\\ls0", {-1, 0}, 1},
  };
  for (const auto& Case : ListCases) {
    SCOPED_TRACE(Case.Tables);
    TRecorder Recorder;
    int32_t Override = -2;
    Recorder.Reader.OnNewText = [&](TMVRTFReader& R, const AnsiString&, TMVRTFPosition) {
      Override = R.State().ParaProps.ListOverrideIndex;
    };
    ASSERT_EQ(Recorder.Read(std::string("{\\rtf1") + Case.Tables + Case.Body + " x}"), 0);
    std::vector<int32_t> ListIndexes;
    for (const auto& Entry : Recorder.Reader.ListOverrideTable())
      ListIndexes.push_back(Entry.ListIndex);
    EXPECT_EQ(ListIndexes, Case.ListIndexes);
    EXPECT_EQ(Override, Case.OverrideIndex);
  }
}

// \f finds the first font with its number; an unknown number takes the \deff font, else the first.
TEST(RtfReader, FontNumbersFindTheFirstFont) {
  // The expected value is the index in the font table. In the last case the second \fonttbl
  // replaces the first: \f1 finds C at index 1, whereas an appended table would have given A at 0.
  const std::pair<const char*, int32_t> FontCases[] = {
      {"{\\rtf1{\\fonttbl{\\f4 A;}{\\f7 B;}{\\f7 C;}}\\f7 x}", 1},
      {"{\\rtf1\\deff4{\\fonttbl{\\f7 A;}{\\f4 B;}}\\f9 x}", 1},
      {"{\\rtf1{\\fonttbl{\\f7 A;}{\\f4 B;}}\\f9 x}", 0},
      {"{\\rtf1{\\fonttbl{\\f1 A;}}{\\fonttbl{\\f2 B;}{\\f1 C;}}\\f1 x}", 1},
  };
  for (const auto& [Rtf, FontIndex] : FontCases) {
    SCOPED_TRACE(Rtf);
    TRecorder Recorder;
    int32_t Seen = -2;
    Recorder.Reader.OnNewText = [&](TMVRTFReader& R, const AnsiString&, TMVRTFPosition) {
      Seen = R.State().CharProps.FontIndex;
    };
    ASSERT_EQ(Recorder.Read(Rtf), 0);
    EXPECT_EQ(Seen, FontIndex);
  }
}

// \sbasedon and \snext name a style by number: the first entry with it, as numbered so far.
TEST(RtfReader, StyleNumbersFindTheFirstEntry) {
  // The expected values are indexes into the style sheet, -1 meaning none. A style without \snext
  // is followed by itself, so its Next is its own index.
  struct TStyleCase {
    const char* Sheet;
    std::vector<int32_t> BasedOn, Next;  // of each entry
  };
  // In the third sheet A ends as number 6, so \sbasedon5 finds B (1) and \snext6 finds A (0). In
  // the fourth \s2 bases A on itself, and \cs2 shares the same numbers, so B also finds A. In the
  // last, number 0 matches nothing yet when A names it, since the unnumbered B comes later.
  const TStyleCase StyleCases[] = {
      {"{\\s0 Normal;}{\\s1\\sbasedon0\\snext1 Heading;}", {-1, 0}, {0, 1}},
      {"{\\s3 A;}{\\s3 B;}{\\s4\\sbasedon3\\snext9 C;}", {-1, -1, 0}, {0, 1, -1}},
      {"{\\s5\\s6 A;}{\\s5 B;}{\\s7\\sbasedon5\\snext6 C;}", {-1, -1, 1}, {0, 1, 0}},
      {"{\\s2\\sbasedon2 A;}{\\cs2\\sbasedon2 B;}", {0, 0}, {0, 1}},
      {"{\\s1\\sbasedon0 A;}{ B;}", {-1, -1}, {0, 1}},
  };
  for (const auto& Case : StyleCases) {
    SCOPED_TRACE(Case.Sheet);
    TRecorder Recorder;
    ASSERT_EQ(Recorder.Read(std::string("{\\rtf1{\\stylesheet") + Case.Sheet + "} x}"), 0);
    std::vector<int32_t> BasedOn, Next;
    for (const auto& Entry : Recorder.Reader.StyleSheet()) {
      BasedOn.push_back(Entry.BasedOn);
      Next.push_back(Entry.NextStyle);
    }
    EXPECT_EQ(BasedOn, Case.BasedOn);
    EXPECT_EQ(Next, Case.Next);
  }
}

TEST(RtfReader, TableRowsAndCells) {
  TRecorder Recorder;
  ASSERT_EQ(Recorder.Read("{\\rtf1{\\colortbl;\\red0\\green0\\blue0;}"
                          "\\trowd\\trrh-400\\clvmgf\\clvmrg\\clftsWidth2\\clwWidth2500\\cellx2000"
                          "\\clvmrg\\clvmgf\\clwWidth2500\\clftsWidth2\\clshdng5000\\clcfpat1"
                          "\\cellx4000\\intbl a\\cell b\\cell\\row}"),
            0);
  const auto& Row = Recorder.LastRow;
  // The sign of \trrh is not kept in Height: -400 is stored as 400.
  EXPECT_EQ(Row.Height, 400);
  ASSERT_EQ(Row.Cells.size(), 2u);
  EXPECT_EQ(Row.Cells[0].RightBoundary, 2000);
  EXPECT_EQ(Row.Cells[1].RightBoundary, 4000);
  EXPECT_EQ(Row.Cells[0].VMerge, 1);
  EXPECT_EQ(Row.Cells[1].VMerge, 1);  // \clvmrg\clvmgf: the first mark stays
  EXPECT_EQ(Row.Cells[0].BestWidth, -2500);
  // The second cell gives the width before its unit and the first the other way round; both must
  // arrive at -2500, the negative form of a percentage width.
  EXPECT_EQ(Row.Cells[1].BestWidth, -2500);
  // Without a background colour the pattern mixes with white: half of black over 255 leaves 127,
  // or 0x7F, in each channel.
  EXPECT_EQ(Row.Cells[1].Color, 0x7F7F7F);
  EXPECT_EQ(Recorder.Joined(), "tbl0|T2:a|tbl4|T2:b|tbl4|tbl3|tbl2");
}

TEST(RtfReader, NestingIsBounded) {
  TRecorder Recorder;
  // The code is 2 and not the 3 of an unclosed group, so the depth limit stops the reading before
  // the end of input is reached.
  EXPECT_EQ(Recorder.Read(std::string(5000, '{')), 2);
  // Real tables nest a few levels; beyond the bound the reading ends instead of raising one
  // event per level.
  EXPECT_EQ(Recorder.Read("{\\rtf1\\itap2147483647 x}"), 9);
  // Level 64 is still accepted, while \itap100 in the Cases table is refused with 9.
  EXPECT_EQ(Recorder.Read("{\\rtf1\\intbl\\itap64 x}"), 0);
}

// --- Files written by other programs ----------------------------------------------------------

// The plain text of a document: the runs outside the font, colour, style, information and
// picture destinations (those are never delivered as text), as UTF-8.
std::string PlainText(const std::string& Rtf, uint8_t& Result) {
  TMVRTFReader Reader;
  std::string Text;
  Reader.OnNewText = [&](TMVRTFReader& R, const AnsiString& Run, TMVRTFPosition Pos) {
    // A blank goes before each run that starts a paragraph or line, so words on either side of a
    // break stay apart.
    if (Pos != rtf_ts_ContinuePara)
      Text += ' ';
    uint32_t CodePage = R.CodePage() ? R.CodePage() : 1252;
    const int32_t Font = R.State().CharProps.FontIndex;
    // The font index may be negative or lie outside the table, so the sign is checked before the
    // cast to size_t, which would turn -1 into a huge number.
    if (Font >= 0 && size_t(Font) < R.FontTable().size()) {
      const uint8_t Charset = R.FontTable()[size_t(Font)].Charset;
      // Charsets 0, 1 and 2 (ANSI, default and symbol) name no code page of their own, so the
      // document's code page stays in force, or 1252 if it gives none.
      if (Charset != 0 && Charset != 1 && Charset != 2)
        CodePage = mvx::CodePageOfCharset(Charset);
    }
    Text += mvx::WideToUtf8(mvx::AnsiToWide(CodePage, Run));
  };
  Reader.OnNewUnicodeText = [&](TMVRTFReader&, const WideString& Run, TMVRTFPosition Pos) {
    if (Pos != rtf_ts_ContinuePara)
      Text += ' ';
    Text += mvx::WideToUtf8(Run);
  };
  // Table events add a blank too; otherwise the words of neighbouring cells could run together and
  // no longer match.
  Reader.OnTable = [&](TMVRTFReader&, TMVRTFTableEventKind, bool&) { Text += ' '; };
  Reader.OnNote = [&](TMVRTFReader&, TMVRTFNoteEventType, TMVRTFPosition) { Text += ' '; };
  TMemoryStream Stream;
  Stream.WriteBuffer(Rtf.data(), int64_t(Rtf.size()));
  Stream.SetPosition(0);
  Result = Reader.ReadFromStream(Stream);
  return Text;
}

using mvx::test::ExpectWordsInOrder;
using mvx::test::NativeWords;

TEST(RtfReader, ReadsPandocCorpus) {
  const std::string Corpus = mvx::test::CorpusDir();
  if (Corpus.empty())
    GTEST_SKIP() << "the shared corpus is not there";
  const std::filesystem::path Dir = std::filesystem::path(Corpus) / "rtf-pandoc";
  int Files = 0;
  // This constructor throws if the folder is missing, so a corpus without rtf-pandoc fails the
  // test instead of skipping it.
  for (const auto& Entry : std::filesystem::directory_iterator(Dir)) {
    if (Entry.path().extension() != ".rtf")
      continue;
    SCOPED_TRACE(Entry.path().string());
    ++Files;
    // Starts as a value other than success, so that 0 can only come from the reader.
    uint8_t Result = 0xFF;
    const std::string Text = PlainText(mvx::test::ReadFileBytes(Entry.path().string()), Result);
    EXPECT_EQ(Result, 0);
    auto Native = Entry.path();
    Native.replace_extension(".native");
    // The .native file holds the expected content. A document without one is still read and must
    // return 0, but its text is not compared.
    if (std::filesystem::exists(Native))
      ExpectWordsInOrder(NativeWords(mvx::test::ReadFileBytes(Native.string())), Text);
  }
  // Guards against passing on a folder that holds no .rtf file.
  EXPECT_GT(Files, 0);
}

// The words cover plain ASCII, an accented letter and the euro sign, in the order both sample
// inputs use them. Order matters, as ExpectWordsInOrder compares against the text as read.
const char* const SampleWords[] = {"Alpha", "beta", "caf\xC3\xA9", "\xE2\x82\xAC", "gamma", "delta"};

std::vector<std::string> SampleWordList() { return {std::begin(SampleWords), std::end(SampleWords)}; }

TEST(RtfReader, ReadsPandocOutput) {
  MVX_REQUIRE_TOOL("pandoc");
  mvx::test::TempDir Dir;
  mvx::test::WriteFileBytes(Dir.File("in.md"),
                            "# Alpha\n\nbeta *caf\xC3\xA9* \xE2\x82\xAC\n\n| gamma | delta |\n|---|---|\n| 1 | 2 |\n");
  // -s asks for a complete document; without it pandoc writes a fragment that lacks the RTF
  // header.
  const auto Run = mvx::test::RunTool({"pandoc", "-s", Dir.File("in.md"), "-o", Dir.File("x.rtf")});
  ASSERT_EQ(Run.ExitCode, 0) << Run.Errors;
  uint8_t Result = 0xFF;
  const std::string Text = PlainText(mvx::test::ReadFileBytes(Dir.File("x.rtf")), Result);
  EXPECT_EQ(Result, 0);
  ExpectWordsInOrder(SampleWordList(), Text);
}

TEST(RtfReader, ReadsLibreOfficeOutput) {
  MVX_REQUIRE_TOOL("soffice");
  mvx::test::TempDir Dir;
  mvx::test::WriteFileBytes(Dir.File("in.txt"),
                            "Alpha\nbeta caf\xC3\xA9 \xE2\x82\xAC\ngamma delta\n");
  // soffice keeps its profile in HOME, which must be writable.
  const auto Run = mvx::test::RunTool(
      {"env", "HOME=" + Dir.Path(), "soffice", "--headless", "--infilter=Text (encoded):UTF8",
       "--convert-to", "rtf", "--outdir", Dir.Path(), Dir.File("in.txt")},
      {}, 300);
  // Success is judged by the output file and not by the exit code; a soffice that cannot convert
  // here skips the test rather than failing the reader.
  if (!std::filesystem::exists(Dir.File("in.rtf")))
    GTEST_SKIP() << "soffice made no RTF: " << Run.Output << Run.Errors;
  uint8_t Result = 0xFF;
  const std::string Text = PlainText(mvx::test::ReadFileBytes(Dir.File("in.rtf")), Result);
  EXPECT_EQ(Result, 0);
  ExpectWordsInOrder(SampleWordList(), Text);
}

}  // namespace
