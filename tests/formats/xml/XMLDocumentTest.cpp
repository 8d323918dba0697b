// Documents through the XML format: every item kind, tables and the style sheet written and read
// back to the same document (compared by their native form), files accepted by xmllint, and
// malformed files refused with the target left as it was.
#include "formats/xml/XMLDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include "engine/layout/MarrowView.h"
#include "engine/layout/PrintComponent.h"
#include "engine/model/ControlItem.h"
#include "engine/model/EngineRegistration.h"
#include "engine/model/Labels.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/Notes.h"
#include "engine/model/PictureItem.h"
#include "engine/model/StandaloneMVData.h"
#include "engine/model/TextItem.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "formats/xml/XMLTree.h"
#include "platform/ClassRegistry.h"
#include "platform/Component.h"
#include "platform/FailureReason.h"
#include "platform/PropertyRegistry.h"
#include "platform/Stream.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/ImageList.h"
#include "platform/printing/Printer.h"
#include "tests/formats/xml/XMLTestSupport.h"
#include "tests/support/LayoutFixture.h"
#include "tests/support/TestControl.h"
#include "tests/support/TestSupport.h"

using namespace mvx;
using namespace mvx::xmltest;

namespace {

// A control that streams its caption: registered as a control class for the tests.
class TXmlTestButton : public TComponent, public mvx::test::TTestControl {
public:
  TXmlTestButton() : TTestControl(40, 20) {}
  std::string ClassName() const override { return "TXmlTestButton"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType() {
    return mvx::DefineType<TXmlTestButton, TComponent>("TXmlTestButton", [](auto& B) {
      B.String("Caption", &TXmlTestButton::Caption, &TXmlTestButton::SetCaption);
    });
  }
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value) { FCaption = Value; }

private:
  std::string FCaption;
};

std::unique_ptr<TBitmap> SmallBitmap(TColor Corner) {
  auto Bitmap = std::make_unique<TBitmap>(3, 2, pf24bit);
  for (int32_t Y = 0; Y < 2; ++Y)
    for (int32_t X = 0; X < 3; ++X) Bitmap->SetPixel(X, Y, X == 0 && Y == 0 ? Corner : TColor(0x102030 * (X + Y)));
  return Bitmap;
}

class XMLDocumentTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    RegisterEngineItemClasses();
    RegisterTableItemType();
    mvx::RegisterClass<TXmlTestButton>();
  }

  // Text styles 0 (plain), 1 (bold red, named) and 2 (Unicode); paragraph styles 0 and 1
  // (centred, with a tab stop); list style 0 with a decimal level.
  static void FillStyles(TMVStyle& Style) {
    TFontInfo& Bold = *Style.TextStyles().Add();
    Bold.SetStyleName("Strong & <red>");
    Bold.SetColor(clRed);
    Bold.SetStyle({fsBold});
    TFontInfo& Wide = *Style.TextStyles().Add();
    Wide.SetUnicode(true);
    Wide.SetFontName("Liberation Serif");
    TParaInfo& Centred = *Style.ParaStyles().Add();
    Centred.SetAlignment(mvaCenter);
    Centred.Tabs().Add()->SetPosition(120);
    TMVListInfo& List = *Style.ListStyles().Add();
    TMVListLevel& Level = *List.Levels().Add();
    Level.SetListType(mvlstDecimal);
    Level.SetFormatString("%0:s.");
  }

  void AddEveryItemKind(TCustomMVData& Data) {
    Data.AddTextNoTag("Plain \"quoted\" & <marked> text", 0, 0);
    Data.AddTextNoTag(" continues", 1, -1);  // same line, takes the paragraph's style
    Data.AddTextW(u"\u0416\u20AC wide \U0001F600", 2, 1, int32_t(0));
    Data.AddCheckpointToItem(Data.GetItemCount() - 1, int32_t(7), "mark", false);
    Data.AddBreak(3, 3, clRed);
    Data.SetPageBreakAt(Data.GetItemCount() - 1, true);
    auto Picture = std::make_unique<TMVGraphicItemInfo>(&Data, SmallBitmap(clWhite), mvvaMiddle);
    Picture->AltText = "alt";
    Picture->ImageWidth = 30;
    Data.AddItem("picture", std::move(Picture));
    Data.AddItem("hot", std::make_unique<TMVHotGraphicItemInfo>(&Data, SmallBitmap(clBlue), mvvaBaseline));
    auto Bullet = std::make_unique<TMVBulletItemInfo>(&Data);
    Bullet->ImageList = &BulletImages;
    Bullet->ImageIndex = 0;
    Data.AddItem("bullet", std::move(Bullet));
    auto Same = std::make_unique<TMVBulletItemInfo>(&Data);  // the same picture: one list in the file
    Same->ImageList = &BulletImages;
    Same->SetSameLineFlag(true);
    Data.AddItem("again", std::move(Same));
    auto Hotspot = std::make_unique<TMVHotspotItemInfo>(&Data);
    Hotspot->ImageList = &HotspotImages;
    Hotspot->ImageIndex = 0;
    Hotspot->HotImageIndex = 1;
    Data.AddItem("spot", std::move(Hotspot));
    auto Button = std::make_unique<TXmlTestButton>();
    Button->SetCaption("Press & hold");
    Data.AddItem("button", std::make_unique<TMVControlItemInfo>(&Data, std::move(Button), mvvaAbsMiddle));
    auto Marker = TMVMarkerItemInfo::CreateEx(&Data, 0, 0, 3, true);
    Data.AddItem("", std::move(Marker));
    Data.AddTextNoTag("listed", 0, -1);
    auto Tab = std::make_unique<TMVTabItemInfo>(&Data);
    Tab->TextStyleNo = 1;
    Tab->SetSameLineFlag(true);
    Data.AddItem("", std::move(Tab));
    Data.AddTextNoTag("after the tab", 0, -1);
    Data.GetItem(Data.GetItemCount() - 1)->SetSameLineFlag(true);
  }

  void SetUp() override {
    FillStyles(Source.Style);
    FillStyles(Target.Style);
    BulletImages.AddMasked(*SmallBitmap(clBlack), clBlack);
    BulletImages.AddMasked(*SmallBitmap(clWhite), clWhite);
    HotspotImages.AddMasked(*SmallBitmap(clWhite), clWhite);
    HotspotImages.AddMasked(*SmallBitmap(clLime), clLime);
  }

  TCustomImageList BulletImages{3, 2};
  TCustomImageList HotspotImages{3, 2};
  TXmlDoc Source;
  TXmlDoc Target;
  TMVXMLImageLists Lists;
};

TEST_F(XMLDocumentTest, EveryItemKindReadsBackToTheSameDocument) {
  AddEveryItemKind(Source.Data);
  const std::string Xml = SaveXml(Source);
  const size_t Bullets = Xml.find("<bullets>");
  ASSERT_NE(Bullets, std::string::npos);
  EXPECT_EQ(Xml.find("<img>", Xml.find("<img>", Bullets) + 1), std::string::npos);
  ASSERT_TRUE(LoadXml(Target, Xml, {}, Lists)) << FailureReason();
  EXPECT_EQ(NativeForm(Target.Data), NativeForm(Source.Data));
  // The pictures of bullets and hotspots are the ones shown, in lists of the loaded document.
  const auto& Bullet = static_cast<const TMVBulletItemInfo&>(*Target.Data.GetItem(6));
  ASSERT_NE(Bullet.ImageList, nullptr);
  TBitmap Shown;
  ASSERT_TRUE(Bullet.ImageList->GetBitmap(Bullet.ImageIndex, Shown));
  EXPECT_EQ(Shown.Pixel(0, 0), clBlack);
  ExpectXmllintAccepts(Xml);
}

// Labels, numbered sequences, footnotes and endnotes (their text with a note reference, a
// sequence and a table) and a note in a table cell: the kinds the native format keeps beside
// those above, written and read back to the same document in each encoding and naming mode.
TEST_F(XMLDocumentTest, LabelsSequencesAndNotesReadBackToTheSameDocument) {
  const auto SameLine = [](std::unique_ptr<TCustomMVItemInfo> Item) {
    Item->ParaNo = -1;
    Item->SetSameLineFlag(true);
    return Item;
  };
  TCustomMVData& D = Source.Data;
  D.AddTextNoTag("Figure ", 0, 0);
  auto Label = std::make_unique<TMVLabelItemInfo>(&D, "a label & <more>", 1);
  Label->SetMinWidth(40);
  Label->Alignment = mvlaCenter;
  Label->ProtectTextStyleNo = true;
  Label->Hint = "the hint";
  D.AddItem("label name", SameLine(std::move(Label)));
  D.AddItem("", SameLine(std::make_unique<TMVSeqItemInfo>(&D, "Figure", mvseqUpperRoman, 1, 0, false)));
  auto Restarted = std::make_unique<TMVSeqItemInfo>(&D, "Table", mvseqLowerAlpha, 0, 5, true);
  Restarted->FormatString = "(%s)";
  D.AddItem("", std::move(Restarted));
  D.AddTextNoTag("noted", 0, -1);
  auto Footnote = std::make_unique<TMVFootnoteItemInfo>(&D, 1, 3, true);
  TCustomMVData& NoteText = *Footnote->Document;
  NoteText.AddItem("", std::make_unique<TMVNoteReferenceItemInfo>(&NoteText, 1));
  NoteText.AddTextNoTag(" the footnote, ", 0, -1);
  NoteText.AddItem("", SameLine(std::make_unique<TMVSeqItemInfo>(&NoteText, "Figure", mvseqDecimal, 0, 0, false)));
  D.AddItem("", SameLine(std::move(Footnote)));
  auto Endnote = std::make_unique<TMVEndnoteItemInfo>(&D);
  Endnote->Document->AddTextNoTag("the endnote", 0, 0);
  auto InNote = std::make_unique<TMVTableItemInfo>(1, 1, Endnote->Document.get());
  InNote->GetCell(0, 0)->Clear();
  InNote->GetCell(0, 0)->AddTextNoTag("cell in a note", 0, 0);
  Endnote->Document->AddItem("", std::move(InNote));
  D.AddItem("endnote name", SameLine(std::move(Endnote)));
  auto Table = std::make_unique<TMVTableItemInfo>(1, 1, &D);
  TMVTableCellData& Cell = *Table->GetCell(0, 0);
  Cell.Clear();
  Cell.AddTextNoTag("in a cell", 0, 0);
  auto CellNote = std::make_unique<TMVFootnoteItemInfo>(&Cell);
  CellNote->Document->AddTextNoTag("a note in a cell", 0, 0);
  Cell.AddItem("", SameLine(std::move(CellNote)));
  D.AddItem("", std::move(Table));
  for (const auto& [Encoding, UseStyleNames] : {std::pair<const char*, bool>{"UTF-8", false}, {"UTF-8", true},
                                                {"windows-1252", false}}) {
    SCOPED_TRACE(std::string(Encoding) + (UseStyleNames ? " with style names" : ""));
    TMVXMLSaveOptions Options;
    Options.Encoding = Encoding;
    Options.UseStyleNames = UseStyleNames;
    const std::string Xml = SaveXml(Source, Options);
    for (const char* Element : {"<label ", "<seq ", "<footnote ", "<endnote ", "<noteref "})
      EXPECT_NE(Xml.find(Element), std::string::npos) << Element;
    ExpectXmllintAccepts(Xml);
    TXmlDoc Into;
    FillStyles(Into.Style);
    ASSERT_TRUE(LoadXml(Into, Xml, {}, Lists)) << FailureReason();
    EXPECT_EQ(NativeForm(Into.Data), NativeForm(Source.Data)) << Xml;
  }
}

TEST_F(XMLDocumentTest, EveryItemKindInAOneByteEncodingAndWithStyleNames) {
  AddEveryItemKind(Source.Data);
  TMVXMLSaveOptions Options;
  Options.Encoding = "windows-1252";
  Options.UseStyleNames = true;
  const std::string Xml = SaveXml(Source, Options);
  ASSERT_TRUE(LoadXml(Target, Xml, {}, Lists)) << FailureReason();
  EXPECT_EQ(NativeForm(Target.Data), NativeForm(Source.Data));
  ExpectXmllintAccepts(Xml);
}

// Documents at the edges of what the writer meets, each written and read back the same.
TEST_F(XMLDocumentTest, EdgeDocumentsReadBack) {
  const struct {
    const char* Name;
    std::function<void(TCustomMVData&)> Fill;
  } Cases[] = {
      {"one empty line", [](TCustomMVData& D) { D.AddTextNoTag("", 0, 0); }},
      {"empty picture",
       [](TCustomMVData& D) { D.AddItem("", std::make_unique<TMVGraphicItemInfo>(&D, std::make_unique<TBitmap>(), mvvaBaseline)); }},
      {"bullet without an image list", [](TCustomMVData& D) { D.AddItem("b", std::make_unique<TMVBulletItemInfo>(&D)); }},
      {"text in a Cyrillic style",
       [](TCustomMVData& D) {
         TMVStyle& Style = *static_cast<TMVStandaloneData&>(D).Style();
         Style.TextStyles().Add()->SetCharset(204);
         D.AddTextNoTag("\xC0\xC1 \xFF", Style.TextStyles().Count() - 1, 0);
       }},
      {"text with every control character",
       [](TCustomMVData& D) {
         std::string Text;
         for (int C = 1; C < 32; ++C) Text += char(C);
         D.AddTextNoTag(Text + "end", 0, 0);
       }},
      // Characters XML does not allow, in the text, the hint, the tag and the checkpoint name.
      {"UTF-16 text with non-characters, a lone surrogate and a control character",
       [](TCustomMVData& D) {
         TMVStyle& Style = *static_cast<TMVStandaloneData&>(D).Style();
         Style.TextStyles().Add()->SetUnicode(true);
         D.AddTextW(std::u16string(u"a\uFFFF\uFFFEb\xD800c\u0001 100%"), Style.TextStyles().Count() - 1, 0,
                    int32_t(0));
       }},
      {"controls in a hint, a tag and a checkpoint name",
       [](TCustomMVData& D) {
         TMVOptions Options = D.GetOptions();
         Options.Include(mvoTagsArePChars);
         D.SetOptions(Options);
         D.AddText("x", 0, 0, std::string("tag\x01%", 5));
         D.GetItem(0)->Hint = std::string("hint\x02\0", 6);
         D.AddCheckpointToItem(0, std::string("cp\x03"), std::string("name\x1F", 5), true);
       }},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TXmlDoc From, Into;
    Case.Fill(From.Data);
    const std::string Xml = SaveXml(From);
    ExpectXmllintAccepts(Xml);
    ASSERT_TRUE(LoadXml(Into, Xml, {}, Lists)) << FailureReason();
    EXPECT_EQ(NativeForm(Into.Data), NativeForm(From.Data)) << Xml;
  }
}

TEST_F(XMLDocumentTest, TablesWithMergedAndNestedCells) {
  Source.Data.AddTextNoTag("before", 0, 0);
  auto Table = std::make_unique<TMVTableItemInfo>(3, 3, &Source.Data);
  Table->SetBorderWidth(2);
  Table->SetCellBorderStyle(mvtbRaised);
  Table->SetTextColSeparator("\t");
  Table->MergeCells(0, 0, 2, 1, true);  // row 0: one cell over two columns
  Table->MergeCells(1, 2, 1, 2, true);  // column 2: one cell over rows 1 and 2
  Table->GetCell(1, 0)->SetVAlign(mvcTop);
  Table->GetCell(0, 2)->SetColor(clYellow);
  for (int32_t R = 0; R < 3; ++R)
    for (int32_t C = 0; C < 3; ++C)
      if (TMVTableCellData* Cell = Table->GetCell(R, C)) {
        Cell->Clear();
        Cell->AddTextNoTag("cell " + std::to_string(R) + "," + std::to_string(C), 1, 0);
      }
  TMVTableCellData& Host = *Table->GetCell(2, 0);
  auto Inner = std::make_unique<TMVTableItemInfo>(1, 2, &Host);
  Inner->GetCell(0, 1)->Clear();
  Inner->GetCell(0, 1)->AddTextNoTag("inner", 0, 1);
  Host.AddItem("", std::move(Inner));
  Source.Data.AddItem("", std::move(Table));
  Source.Data.AddTextNoTag("after", 0, 0);

  const std::string Xml = SaveXml(Source);
  EXPECT_NE(Xml.find("<cell colspan=\"2\""), std::string::npos);
  EXPECT_NE(Xml.find("<cell rowspan=\"2\""), std::string::npos);
  EXPECT_NE(Xml.find("textsavecolsep=\"&#9;\""), std::string::npos);
  ASSERT_TRUE(LoadXml(Target, Xml, {}, Lists)) << FailureReason();
  EXPECT_EQ(NativeForm(Target.Data), NativeForm(Source.Data));
  ExpectXmllintAccepts(Xml);
}

// Counts beyond the rows and cells the file holds would cost memory the file does not pay for.
TEST_F(XMLDocumentTest, TablesClaimingMoreCellsThanTheFileHoldsAddNothing) {
  for (const char* Table : {"<table rows=\"1\" cols=\"100000\"><row><cell/></row></table>",
                            "<table rows=\"100000\" cols=\"1\"><row><cell/></row></table>",
                            "<table rows=\"0\" cols=\"1\"><row><cell/></row></table>"}) {
    TXmlDoc Into;
    ASSERT_TRUE(LoadXml(Into, std::string("<mvdxml><document><text>a</text>") + Table + "</document></mvdxml>", {},
                        Lists))
        << Table << ": " << FailureReason();
    EXPECT_EQ(Into.Data.GetItemCount(), 1) << Table;
  }
}

TEST_F(XMLDocumentTest, TablesNestedBeyondTheLimitAreRefusedBothWays) {
  TCustomMVData* Host = &Source.Data;
  for (int32_t Depth = 0; Depth <= MaxXMLTableDepth; ++Depth) {
    auto Table = std::make_unique<TMVTableItemInfo>(1, 1, Host);
    TMVTableCellData* Cell = Table->GetCell(0, 0);
    Host->AddItem("", std::move(Table));
    Host = Cell;
  }
  TMemoryStream Stream;
  EXPECT_FALSE(SaveXMLToStream(Source.Data, Source.Style, Stream, {}));
}

// Style numbers of the file reach the right styles in each loading mode. The file has the
// default styles and two more: N "Strong" (bold red) and N + 1 (italic green); the target has
// N (blue) and N + 1 "Strong" (bold red).
TEST_F(XMLDocumentTest, StyleSheetInEachLoadingMode) {
  TXmlDoc File;
  const int32_t N = File.Style.TextStyles().Count();
  TFontInfo& Strong = *File.Style.TextStyles().Add();
  Strong.SetStyleName("Strong");
  Strong.SetColor(clRed);
  Strong.SetStyle({fsBold});
  TFontInfo& Green = *File.Style.TextStyles().Add();
  Green.SetColor(clGreen);
  Green.SetStyle({fsItalic});
  File.Data.AddTextNoTag("strong", N, 0);
  File.Data.AddTextNoTag("green", N + 1, 0);
  const std::string Xml = SaveXml(File);
  struct TCase {
    TStyleLoadingMode Mode;
    int32_t Added;   // text styles the target gains
    int32_t Strong;  // the first item's style
    int32_t Green;   // the second item's style
  };
  for (const TCase& Case : {TCase{slmReplace, 0, N, N + 1}, TCase{slmIgnore, 0, N, N + 1},
                            TCase{slmMerge, 1, N + 1, N + 2}, TCase{slmMap, 0, N + 1, -1}}) {
    TXmlDoc Into;
    Into.Style.TextStyles().Add()->SetColor(clBlue);
    TFontInfo& Similar = *Into.Style.TextStyles().Add();
    Similar.SetStyleName("Strong");
    Similar.SetColor(clRed);
    Similar.SetStyle({fsBold});
    TMVXMLLoadOptions Options;
    Options.StyleLoadingMode = Case.Mode;
    ASSERT_TRUE(LoadXml(Into, Xml, Options, Lists)) << Case.Mode << ": " << FailureReason();
    EXPECT_EQ(Into.Style.TextStyles().Count(), N + 2 + Case.Added) << Case.Mode;
    ASSERT_EQ(Into.Data.GetItemCount(), 2);
    EXPECT_EQ(Into.Data.GetItem(0)->StyleNo, Case.Strong) << Case.Mode;
    if (Case.Green >= 0) EXPECT_EQ(Into.Data.GetItem(1)->StyleNo, Case.Green) << Case.Mode;
    // Mapping picks an existing style for the green text.
    EXPECT_LT(Into.Data.GetItem(1)->StyleNo, Into.Style.TextStyles().Count()) << Case.Mode;
  }
}

TEST_F(XMLDocumentTest, ReplacingTheStyleSheetKeepsEveryWrittenProperty) {
  TParaInfo& Para = *Source.Style.ParaStyles().Items(1);
  Para.Border().SetStyle(mvbDouble);
  Para.Border().VisibleBorders().SetTop(false);
  Para.SetLineSpacingType(mvlsSpaceBetween);
  Para.Background().SetColor(clAqua);
  TFontInfo& Font = *Source.Style.TextStyles().Items(1);
  Font.SetJump(true);
  Font.SetHoverColor(clLime);
  Font.SetCharset(204);
  TMVListLevel& Level = *Source.Style.ListStyles().GetItem(0)->Levels().Add();
  Level.SetListType(mvlstUnicodeBullet);
  Level.SetFormatStringW(u"\u2022");
  Source.Data.AddTextNoTag("x", 0, 0);
  TXmlDoc Into;
  ASSERT_TRUE(LoadXml(Into, SaveXml(Source), {}, Lists)) << FailureReason();
  EXPECT_EQ(NativeStyles(Into), NativeStyles(Source));
}

// Each of these files is refused and leaves the target's items and styles as they were.
TEST_F(XMLDocumentTest, MalformedFilesAreRefusedAndChangeNothing) {
  const std::string Head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><mvdxml><style>";
  const std::string Doc = "</style><document>";
  std::string Deep = Head + Doc;
  for (int I = 0; I < MaxXMLDepth; ++I) Deep += "<table rows=\"1\" cols=\"1\"><row><cell>";
  const struct {
    const char* Name;
    std::string Text;
  } Cases[] = {
      {"truncated", Head + "<font/><para/>" + Doc + "<text>cut"},
      {"cut inside a markup", Head + Doc + "<text textstyleno=\"0\""},
      {"empty file", ""},
      {"declaration only", "<?xml version=\"1.0\"?>"},
      {"wrong root element", "<html><document><text>x</text></document></html>"},
      {"bad reference", Head + Doc + "<text>&#xyz;</text></document></mvdxml>"},
      {"reference past Unicode", Head + Doc + "<text hint=\"&#99999999;\">a</text></document></mvdxml>"},
      {"deep nesting", Deep},
      {"unregistered control class",
       Head + Doc + "<control class=\"TNoSuchControl\" data=\"object A: TNoSuchControl end\"/></document></mvdxml>"},
      {"class that is not a control",
       Head + Doc + "<control class=\"TMVStyle\" data=\"object A: TMVStyle end\"/></document></mvdxml>"},
      {"unregistered picture class", Head + Doc + "<image class=\"TNoSuchPicture\" img=\"00\"/></document></mvdxml>"},
      {"style number outside the sheet", Head + "<font/>" + Doc + "<text textstyleno=\"5\">x</text></document></mvdxml>"},
      {"style sheet without text styles", Head + "<para/>" + Doc + "</document></mvdxml>"},
      {"colour that is no colour", Head + "<font color=\"reddish\"/>" + Doc + "</document></mvdxml>"},
      {"bullet of no image list", Head + Doc + "<bullet img=\"0\"/></document></mvdxml>"},
  };
  Target.Data.AddTextNoTag("kept", 1, 1);
  TMVFOptions Strict = Target.Data.GetMVFOptions();
  Strict.Exclude(mvfoIgnoreUnknownCtrls);
  Strict.Exclude(mvfoIgnoreUnknownPicFmt);
  Target.Data.SetMVFOptions(Strict);
  const std::string Before = NativeForm(Target.Data) + NativeStyles(Target);
  for (const auto& Case : Cases) {
    EXPECT_FALSE(LoadXml(Target, Case.Text, {}, Lists)) << Case.Name;
    EXPECT_EQ(NativeForm(Target.Data) + NativeStyles(Target), Before) << Case.Name;
  }
  EXPECT_TRUE(Lists.Lists.empty());
}

// Lines of a formatted document: seven characters of the test font fit a line of 49 pixels.
TEST_F(XMLDocumentTest, LineBreaksMarkWhereFormattedLinesBegin) {
  mvx::test::TFixedFontDocument<> Fixed;
  Fixed.Doc.SetOptions(TMVOptions{mvoClientTextWidth});
  Fixed.Doc.AddTextNoTag("aaaa bbbb ccccccc", 0, 0);
  Fixed.Doc.AddItem("pic", std::make_unique<TMVGraphicItemInfo>(&Fixed.Doc, SmallBitmap(clRed), mvvaBaseline));
  Fixed.Doc.GetItem(1)->SetSameLineFlag(true);
  Fixed.Doc.ClientWidth = 49;
  Fixed.Doc.ClientHeight = 1000;
  Fixed.Doc.Format(false);
  TMVXMLSaveOptions Options;
  Options.SaveLineBreaks = true;
  TMemoryStream Stream;
  ASSERT_TRUE(SaveXMLToStream(Fixed.Doc, Fixed.Sheet, Stream, Options)) << FailureReason();
  const std::string Xml = Stream.Bytes();
  EXPECT_NE(Xml.find("<linebreak position=\"6\" />"), std::string::npos) << Xml;
  EXPECT_NE(Xml.find("<linebreak position=\"11\" />"), std::string::npos) << Xml;
  EXPECT_NE(Xml.find("<linebreak />\r\n\t\t<image"), std::string::npos) << Xml;
  // Readers pass over them.
  ASSERT_TRUE(LoadXml(Target, Xml, {}, Lists)) << FailureReason();
  ASSERT_EQ(Target.Data.GetItemCount(), 2);
  EXPECT_EQ(Target.Data.GetItemTextA(0), "aaaa bbbb ccccccc");
  EXPECT_TRUE(Target.Data.GetItem(1)->GetSameLineFlag());
  ExpectXmllintAccepts(Xml);
}

TEST_F(XMLDocumentTest, InsertsAtAnItemIndex) {
  Source.Data.AddTextNoTag("one", 1, 0);
  Source.Data.AddTextNoTag("two", 0, 1);
  const std::string Xml = SaveXml(Source);
  Target.Data.AddTextNoTag("first", 0, 0);
  Target.Data.AddTextNoTag("last", 0, 0);
  auto Insert = [&](const std::string& Text, int32_t Index, int32_t& First, int32_t& Count) {
    TMemoryStream Stream;
    Stream.WriteString(Text);
    Stream.SetPosition(0);
    return InsertXMLFromStreamAt(Target.Data, Target.Style, Stream, Index, {}, Lists, First, Count);
  };
  int32_t First = -1, Count = -1;
  ASSERT_TRUE(Insert(Xml, 1, First, Count)) << FailureReason();
  EXPECT_EQ(First, 1);
  EXPECT_EQ(Count, 2);
  ASSERT_EQ(Target.Data.GetItemCount(), 4);
  EXPECT_EQ(Target.Data.GetItemTextA(1), "one");
  EXPECT_EQ(Target.Data.GetItem(1)->StyleNo, 1);
  EXPECT_EQ(Target.Data.GetItem(2)->ParaNo, 1);
  EXPECT_EQ(Target.Data.GetItemTextA(3), "last");
  const std::string Before = NativeForm(Target.Data);
  EXPECT_FALSE(Insert(Xml.substr(0, Xml.size() - 20), 1, First, Count));
  EXPECT_FALSE(Insert(Xml, 5, First, Count));
  EXPECT_EQ(NativeForm(Target.Data), Before);
}

// Items without an element of their own (a kind registered by the application) go through the
// events, and so do controls when asked.
TEST_F(XMLDocumentTest, EventsWriteAndReadWhatTheFormatDoesNotKnow) {
  Source.Data.AddTextNoTag("before", 0, 0);
  auto Own = std::make_unique<TMVRectItemInfo>(&Source.Data);
  Own->StyleNo = -300;  // a kind the application would register
  Source.Data.AddItem("", std::move(Own));
  Source.Data.AddItem("ctl", std::make_unique<TMVControlItemInfo>(&Source.Data, std::make_unique<TXmlTestButton>(),
                                                                  mvvaBaseline));
  TMVXMLSaveOptions SaveOptions;
  SaveOptions.OnUnknownItem = [](TCustomMVData&, int32_t, TCustomMVItemInfo& Item, TXMLTag& Element) {
    Element.Name = "mylabel";
    Element.Attributes.Add("text", "label text " + std::to_string(Item.StyleNo));
  };
  SaveOptions.OnSaveControl = [](TCustomMVData&, int32_t, IMVControl&) { return std::string("button 1"); };
  const std::string Xml = SaveXml(Source, SaveOptions);
  EXPECT_NE(Xml.find("<mylabel text=\"label text -300\" />"), std::string::npos);
  EXPECT_NE(Xml.find("data=\"button 1\""), std::string::npos);
  EXPECT_EQ(SaveXml(Source).find("mylabel"), std::string::npos);  // skipped without the event

  std::vector<std::string> Seen;
  TMVXMLLoadOptions LoadOptions;
  LoadOptions.OnUnknownTag = [&](const TXMLTag& Element, TCustomMVData& Data, int32_t Index) {
    Seen.push_back(Element.Name);
    std::unique_ptr<TCustomMVItemInfo> Label =
        std::make_unique<TMVLabelItemInfo>(&Data, Element.AttrOr("text", ""), 1);
    std::string Text;
    int32_t ListNo = -1;
    bool EditorFlag = false;
    Data.InsertItemObject(Index, Text, ListNo, EditorFlag, false, Label);
  };
  LoadOptions.OnLoadControl = [&](const std::string& Data) {
    Seen.push_back(Data);
    return std::make_unique<TXmlTestButton>();
  };
  ASSERT_TRUE(LoadXml(Target, Xml, LoadOptions, Lists)) << FailureReason();
  EXPECT_EQ(Seen, (std::vector<std::string>{"mylabel", "button 1"}));
  ASSERT_EQ(Target.Data.GetItemCount(), 3);
  EXPECT_EQ(static_cast<const TMVLabelItemInfo&>(*Target.Data.GetItem(1)).Text, "label text -300");
  EXPECT_EQ(Target.Data.GetItem(2)->StyleNo, mvsComponent);
}

TEST_F(XMLDocumentTest, UnknownClassesAreSkippedWhenTheDocumentSaysSo) {
  const std::string Xml =
      "<mvdxml><document><text>a</text><control class=\"TNoSuchControl\" data=\"object A: TNoSuchControl end\"/>"
      "<image class=\"TNoSuchPicture\" img=\"00\"/><text>b</text></document></mvdxml>";
  ASSERT_TRUE(LoadXml(Target, Xml, {}, Lists)) << FailureReason();
  EXPECT_EQ(Target.Data.GetItemCount(), 2);
}

// Files of the format's earlier writers: "&" and "<" raw in attribute values, an end markup
// naming another element, decimal references to characters above 255.
TEST_F(XMLDocumentTest, ReadsFilesOfEarlierWriters) {
  const std::string Xml =
      "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<mvdxml><document stringtags=\"1\">"
      "<text tag=\"a&b<c\" hint=\"say &quot;hi&quot;\">x</wrong><utext>&#1046;&#8364;</utext></document></mvdxml>\r\n";
  ASSERT_TRUE(LoadXml(Target, Xml, {}, Lists)) << FailureReason();
  ASSERT_EQ(Target.Data.GetItemCount(), 2);
  EXPECT_EQ(std::get<std::string>(Target.Data.GetItemTag(0)), "a&b<c");
  EXPECT_EQ(Target.Data.GetItem(0)->Hint, "say \"hi\"");
  EXPECT_EQ(Target.Data.GetItemTextW(1), u"\u0416\u20AC");
}

TEST_F(XMLDocumentTest, PrintSettingsTravelWithTheDocument) {
  Source.Data.AddTextNoTag("x", 0, 0);
  TMVFakePrinter Printer(96, 96, 400, 600, 10, 20);
  TMVPrint Saved(Printer);
  Saved.LeftMarginMM = 31;
  Saved.FooterYMM = 7;
  Saved.MirrorMargins = true;
  Saved.SetTransparentBackground(true);
  TMVXMLSaveOptions SaveOptions;
  SaveOptions.Print = &Saved;
  const std::string Xml = SaveXml(Source, SaveOptions);
  TMVPrint Loaded(Printer);
  TMVXMLLoadOptions LoadOptions;
  LoadOptions.Print = &Loaded;
  ASSERT_TRUE(LoadXml(Target, Xml, LoadOptions, Lists)) << FailureReason();
  EXPECT_EQ(Loaded.LeftMarginMM, 31);
  EXPECT_EQ(Loaded.FooterYMM, 7);
  EXPECT_EQ(Loaded.TopMarginMM, Saved.TopMarginMM);
  EXPECT_TRUE(Loaded.MirrorMargins);
  EXPECT_TRUE(Loaded.TransparentBackground());
}

TEST_F(XMLDocumentTest, ViewerSettingsTravelWithTheDocument) {
  TMarrowView Saved;
  Saved.SetStyle(&Source.Style);
  Saved.MVData().AddTextNoTag("x", 0, 0);
  Saved.SetBackgroundStyle(bsTiled);
  Saved.Background().Picture = SmallBitmap(clRed);
  Saved.SetColor(clCream);
  Saved.SetLeftMargin(17);
  Saved.SetMaxTextWidth(300);
  Saved.SetVScrollVisible(false);
  Saved.SetTabNavigation(mvtnCtrlTab);
  Saved.SetBiDiMode(mvbdRightToLeft);
  Saved.SetCPEventKind(cpeWhenVisible);
  TMVXMLSaveOptions SaveOptions;
  SaveOptions.View = &Saved;
  TMemoryStream Stream;
  ASSERT_TRUE(SaveXMLToStream(Saved.MVData(), Source.Style, Stream, SaveOptions)) << FailureReason();
  EXPECT_NE(Stream.Bytes().find("backstyle=\"fixedtile\""), std::string::npos);

  TMarrowView Loaded;
  Loaded.SetStyle(&Target.Style);
  TMVXMLLoadOptions LoadOptions;
  LoadOptions.View = &Loaded;
  Stream.SetPosition(0);
  ASSERT_TRUE(LoadXMLFromStream(Loaded.MVData(), Target.Style, Stream, LoadOptions, Lists)) << FailureReason();
  EXPECT_EQ(Loaded.BackgroundStyle(), bsTiled);
  ASSERT_NE(Loaded.Background().Picture, nullptr);
  EXPECT_EQ(Loaded.Background().Picture->Width(), 3);
  EXPECT_EQ(Loaded.LeftMargin(), 17);
  EXPECT_EQ(Loaded.MaxTextWidth(), 300);
  EXPECT_FALSE(Loaded.VScrollVisible());
  EXPECT_EQ(Loaded.TabNavigation(), mvtnCtrlTab);
  EXPECT_EQ(Loaded.BiDiMode(), mvbdRightToLeft);
  EXPECT_EQ(Loaded.CPEventKind(), cpeWhenVisible);
  EXPECT_EQ(Loaded.MVData().GetItemCount(), 1);
}

TEST_F(XMLDocumentTest, SavingToAFileReplacesItWhole) {
  AddEveryItemKind(Source.Data);
  const std::filesystem::path Folder = std::filesystem::temp_directory_path() / "mvx-xml-save";
  std::filesystem::remove_all(Folder);
  std::filesystem::create_directories(Folder);
  const std::string File = (Folder / "doc.xml").string();
  std::ofstream(File) << "old";
  TMVXMLSaveOptions Options;
  Options.SaveImgToFiles = true;
  ASSERT_TRUE(SaveXMLToFile(Source.Data, Source.Style, File, Options)) << FailureReason();
  EXPECT_TRUE(std::filesystem::exists(Folder / "picture1.bmp"));
  ASSERT_TRUE(LoadXMLFromFile(Target.Data, Target.Style, File, {}, Lists)) << FailureReason();
  EXPECT_EQ(NativeForm(Target.Data), NativeForm(Source.Data));
  std::filesystem::remove_all(Folder);
}

}  // namespace

namespace {

// Hand-written files (the fuzz seeds) read as the format spells them, not only as our writer
// does.
TEST(XMLDocumentFiles, HandWrittenFilesLoad) {
  RegisterEngineItemClasses();
  RegisterTableItemType();
  TMVXMLImageLists Lists;
  TXmlDoc Items;
  ASSERT_TRUE(LoadXml(Items, mvx::test::ReadFileBytes(mvx::test::DataPath("xml/fuzz/styles-and-items.xml")), {}, Lists))
      << FailureReason();
  ASSERT_EQ(Items.Data.GetItemCount(), 7);
  EXPECT_EQ(Items.Data.GetItemTextA(0), "Plain & <text>\ttab");
  EXPECT_EQ(std::get<std::string>(Items.Data.GetItemTag(0)), "t<1>");
  EXPECT_TRUE(Items.Data.GetItem(1)->GetSameLineFlag());
  EXPECT_EQ(Items.Data.GetItem(1)->Checkpoint->Name, "mark");
  EXPECT_EQ(Items.Data.GetItemTextW(2), u"\u0416\u20AC\U0001F600");
  EXPECT_EQ(Items.Data.GetItem(2)->ParaNo, 1);
  EXPECT_TRUE(Items.Data.GetItem(3)->GetPageBreakFlag());
  EXPECT_EQ(Items.Style.TextStyles().Items(1)->StyleName(), "Strong & bold");
  EXPECT_EQ(Items.Style.ParaStyles().Items(1)->Tabs().Count(), 1);

  TXmlDoc Tables;
  ASSERT_TRUE(LoadXml(Tables, mvx::test::ReadFileBytes(mvx::test::DataPath("xml/fuzz/tables.xml")), {}, Lists))
      << FailureReason();
  ASSERT_EQ(Tables.Data.GetItemCount(), 3);
  const auto& Table = static_cast<const TMVTableItemInfo&>(*Tables.Data.GetItem(1));
  EXPECT_EQ(Table.GetCell(0, 0)->ColSpan, 2);
  EXPECT_EQ(Table.GetCell(0, 1), nullptr);
  EXPECT_EQ(Table.TextColSeparator(), "\t");
  EXPECT_EQ(Table.GetCell(1, 1)->GetItem(0)->StyleNo, mvsTable);

  // What was read is written so that it reads back the same.
  for (TXmlDoc* Doc : {&Items, &Tables}) {
    TXmlDoc Again;
    ASSERT_TRUE(LoadXml(Again, SaveXml(*Doc), {}, Lists)) << FailureReason();
    EXPECT_EQ(NativeForm(Again.Data), NativeForm(Doc->Data));
    EXPECT_EQ(NativeStyles(Again), NativeStyles(*Doc));
  }

  TXmlDoc Cut;
  EXPECT_FALSE(LoadXml(Cut, mvx::test::ReadFileBytes(mvx::test::DataPath("xml/fuzz/old-writer-and-cut.xml")), {}, Lists));
}

}  // namespace
