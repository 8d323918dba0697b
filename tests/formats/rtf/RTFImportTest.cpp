// RTF built into documents: paragraphs and lines, hidden text, hyperlinks, notes, pictures,
// sequences, bookmarks, page breaks, page setup, code pages, the three style modes, refused
// insertion, and files written by other programs.
#include "formats/rtf/RTFImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "engine/model/DocParameters.h"
#include "engine/model/MarrowViewError.h"
#include "engine/model/MVStyle.h"
#include "engine/model/Notes.h"
#include "engine/model/PictureItem.h"
#include "engine/model/StandaloneMVData.h"
#include "engine/model/TextItem.h"
#include "platform/CodePage.h"
#include "platform/FailureReason.h"
#include "platform/graphics/DeviceResolution.h"
#include "platform/Stream.h"
#include "platform/pictures/Picture.h"
#include "tests/formats/rtf/CorpusWords.h"
#include "tests/formats/rtf/TestPictures.h"
#include "tests/support/TestSupport.h"

namespace {

std::string Utf8Of(const TCustomMVData& Document, int32_t Index) {
  const TCustomMVItemInfo& Item = *Document.GetItem(Index);
  if (Item.IsUnicode())
    return mvx::WideToUtf8(mvx::ItemBytesToWide(Document.GetItemTextRaw(Index)));
  return mvx::WideToUtf8(mvx::AnsiToWide(Document.GetStyleCodePage(Item.StyleNo), Document.GetItemTextRaw(Index)));
}

// The document as text: "\n" before each paragraph but the first, "|" before each new line.
std::string TextOf(const TCustomMVData& Document) {
  std::string Result;
  for (int32_t I = 0; I < Document.GetItemCount(); ++I) {
    const TCustomMVItemInfo& Item = *Document.GetItem(I);
    if (I > 0 && Item.StartsParagraph())
      Result += "\n";
    else if (Item.GetNewLineFlag())
      Result += "|";
    if (Item.StyleNo >= 0)
      Result += Utf8Of(Document, I);
    else if (Item.StyleNo == mvsTab)
      Result += "\t";
    else
      Result += "[" + Item.ClassName() + "]";
  }
  return Result;
}

class RTFImportTest : public ::testing::Test {
protected:
  RTFImportTest() { Sheet.SetSpacesInTab(0); }

  int32_t Read(const std::string& Rtf) {
    TMemoryStream Stream;
    Stream.WriteBuffer(Rtf.data(), int64_t(Rtf.size()));
    Stream.SetPosition(0);
    return Settings.ReadRTFStream(Stream, Doc);
  }
  const TFontInfo& TextStyleOf(int32_t Index) const { return *Sheet.TextStyles().Items(Doc.GetItem(Index)->StyleNo); }
  const TParaInfo& ParaStyleOf(int32_t Index) const { return *Sheet.ParaStyles().Items(Doc.GetItem(Index)->ParaNo); }

  TMVStyle Sheet;
  TMVStandaloneData Doc{&Sheet};
  TMVRTFImportSettings Settings;
};

TEST_F(RTFImportTest, ParagraphsLinesAndHiddenText) {
  struct Case {
    const char* Rtf;
    bool LineBreaksAsParagraphs;
    bool SkipHidden;
    const char* Text;
  };
  const Case Cases[] = {
      {"{\\rtf1 a\\par b}", false, true, "a\nb"},
      {"{\\rtf1 a\\line b}", false, true, "a|b"},
      {"{\\rtf1 a\\line b}", true, true, "a\nb"},
      {"{\\rtf1 a{\\v hidden}b}", false, true, "ab"},
      {"{\\rtf1 a{\\v hidden}b}", false, false, "ahiddenb"},
      {"{\\rtf1 a\\par\\par b}", false, true, "a\n\nb"},
      {"{\\rtf1 a\\tab b}", false, true, "a\tb"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Rtf);
    Doc.Clear();
    Settings.LineBreaksAsParagraphs = C.LineBreaksAsParagraphs;
    Settings.SkipHiddenText = C.SkipHidden;
    ASSERT_EQ(Read(C.Rtf), 0);
    EXPECT_EQ(TextOf(Doc), C.Text);
  }
}

// Typographic keywords are the characters themselves, whatever the code page of the text, and
// \uc holds only within its group.
TEST_F(RTFImportTest, SpecialCharactersAndUnicodeSkipCount) {
  struct Case {
    const char* Rtf;
    TMVReaderUnicode Mode;
    const char* Text;
  };
  const Case Cases[] = {
      {"{\\rtf1\\ansi a\\~b\\bullet c\\_d}", mvruOnlyUnicode, "a\xC2\xA0" "b\xE2\x80\xA2" "c\xE2\x80\x91" "d"},
      {"{\\rtf1\\ansi a\\~b\\bullet c}", mvruNoUnicode, "a\xC2\xA0" "b\xE2\x80\xA2" "c"},
      // In a Japanese document the non-breaking space must not take the next character with it.
      {"{\\rtf1\\ansi\\ansicpg932 a\\~b\\bullet c}", mvruMixed, "a\xC2\xA0" "b\xE2\x80\xA2" "c"},
      {"{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0 x\\~y\\-z}", mvruNoUnicode, "x?yz"},
      {"{\\rtf1 {\\uc2 a}\\u8364 xyz}", mvruOnlyUnicode, "a\xE2\x82\xAC" "yz"},
      {"{\\rtf1\\uc2 {\\uc0 a}\\u8364 xyz}", mvruOnlyUnicode, "a\xE2\x82\xAC" "z"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Rtf);
    Doc.Clear();
    Settings.SetUnicodeMode(C.Mode);
    Settings.SetTextStyleMode(mvrsAddIfNeeded);
    ASSERT_EQ(Read(C.Rtf), 0);
    EXPECT_EQ(TextOf(Doc), C.Text);
  }
}

// Single-byte text is in the code page of its font's character set; the document's code page
// serves only the default character set.
TEST_F(RTFImportTest, CodePageOfTheFontsCharacterSet) {
  struct Case {
    const char* Rtf;
    const char* Text;
  };
  const Case Cases[] = {
      {"{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset0 Arial;}}\\f0 espa\\'f1ola \\'d6sterreich}",
       "espa\xC3\xB1ola \xC3\x96sterreich"},
      {"{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}",
       "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {"{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset1 Arial;}}\\f0 \\'cf}", "\xD0\x9F"},
      {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset163 Arial;}}\\f0 \\'f5}", "\xC6\xA1"},
      {"{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0 \\'93\\'fa\\'96\\'7b}",
       "\xE6\x97\xA5\xE6\x9C\xAC"},
  };
  for (TMVReaderUnicode Mode : {mvruNoUnicode, mvruMixed}) {
    for (const Case& C : Cases) {
      SCOPED_TRACE(C.Rtf);
      Doc.Clear();
      Settings.SetUnicodeMode(Mode);
      Settings.SetTextStyleMode(mvrsAddIfNeeded);
      ASSERT_EQ(Read(C.Rtf), 0);
      EXPECT_EQ(TextOf(Doc), C.Text);
    }
  }
}

// Font names are text in the code page of their font's character set (the document's for the
// default set), double-byte ones too, as LibreOffice writes them; the styles keep them as text.
TEST_F(RTFImportTest, FontNamesReadInTheirCharacterSet) {
  struct Case {
    const char* Font;  // the font table entry of \\f1
    const char* Name;
  };
  const Case Cases[] = {
      {"\\fcharset134 \\'cb\\'ce\\'cc\\'e5", "\xE5\xAE\x8B\xE4\xBD\x93"},
      {"\\fnil\\fprq0\\fcharset128 \\'82\\'6c\\'82\\'72 \\'96\\'be\\'92\\'a9",
       "\xEF\xBC\xAD\xEF\xBC\xB3 \xE6\x98\x8E\xE6\x9C\x9D"},
      {"\\fcharset129 \\'b1\\'bc\\'b8\\'b2", "\xEA\xB5\xB4\xEB\xA6\xBC"},
      {"\\fcharset136 \\'b7\\'73\\'b2\\'d3\\'a9\\'fa\\'c5\\'e9", "\xE6\x96\xB0\xE7\xB4\xB0\xE6\x98\x8E\xE9\xAB\x94"},
      {"\\fcharset204 \\'c0\\'f0\\'e8\\'e0\\'eb", "\xD0\x90\xD1\x80\xD0\xB8\xD0\xB0\xD0\xBB"},
      {"\\fcharset1 \\'c0\\'f0\\'e8\\'e0\\'eb", "\xD0\x90\xD1\x80\xD0\xB8\xD0\xB0\xD0\xBB"},  // \\ansicpg1251
      {"\\fcharset0 Gar\\'e7on", "Gar\xC3\xA7on"},
      {"\\fcharset134 Arial Unicode MS", "Arial Unicode MS"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Doc.Clear();
    ASSERT_EQ(Read(std::string("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}{\\f1") + C.Font + ";}}\\f1 x}"), 0);
    EXPECT_EQ(TextStyleOf(0).FontName(), C.Name);
  }
  // A list level's font too.
  Doc.Clear();
  ASSERT_EQ(Read("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
                 "{\\*\\listtable{\\list\\listid1{\\listlevel\\levelnfc0\\f1{\\leveltext\\'02\\'00.;}}}}"
                 "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\\pard\\ls1 item\\par}"),
            0);
  ASSERT_EQ(Sheet.ListStyles().Count(), 1);
  EXPECT_EQ(Sheet.ListStyles().GetItem(0)->Levels().GetItem(0)->Font().Name(), "\xE5\xAE\x8B\xE4\xBD\x93");
}

TEST_F(RTFImportTest, HyperlinkTargetsAndHints) {
  TMVOptions Options = Doc.GetOptions();
  Options.Include(mvoTagsArePChars);
  Doc.SetOptions(Options);
  struct Case {
    const char* Instruction;
    const char* BasePath;
    const char* Target;
    const char* Hint;
  };
  const Case Cases[] = {
      {"HYPERLINK \"doc.htm\" \\\\l \"part\"", "", "doc.htm#part", ""},
      {"HYPERLINK \"doc.htm\" \\\\l \"part\"", "/base/", "/base/doc.htm#part", ""},
      {"HYPERLINK \"http://x.org/a%20b\" \\\\o \"the hint\"", "/base/", "http://x.org/a b", "the hint"},
      {"HYPERLINK \\\\l \"#top\"", "/base/", "#top", ""},
      {"HYPERLINK \"\\\\\\\\\\\\\\\\server\\\\\\\\share\"", "/base/", "\\\\server\\share", ""},
      {"HYPERLINK \"q%22b%5Cc%7Bd%7De\\'c3\\'a9\"", "", "q\"b\\c{d}e\xC3\xA9", ""},
      // The instruction in a group of its own, as word processors write it.
      {"{HYPERLINK \"x.htm\" }", "", "x.htm", ""},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Instruction);
    Doc.Clear();
    Settings.BasePath = C.BasePath;
    ASSERT_EQ(Read(std::string("{\\rtf1 see {\\field{\\*\\fldinst ") + C.Instruction +
                   "}{\\fldrslt link}} end}"),
              0);
    ASSERT_EQ(TextOf(Doc), "see link end");
    const int32_t Link = 1;
    EXPECT_EQ(std::get<std::string>(Doc.GetItem(Link)->Tag), C.Target);
    EXPECT_EQ(Doc.GetItem(Link)->Hint, C.Hint);
    EXPECT_TRUE(TextStyleOf(Link).Jump());
    EXPECT_FALSE(TextStyleOf(0).Jump());
  }
}

TEST_F(RTFImportTest, FootnotesAndEndnotesHoldTheirText) {
  // The first mark follows the text without a group of its own, as many programs write it.
  ASSERT_EQ(Read("{\\rtf1 main\\chftn{\\footnote {\\super\\chftn} note text} after"
                 "{\\super\\chftn}{\\footnote\\ftnalt {\\super\\chftn} end text} last}"),
            0);
  EXPECT_EQ(TextOf(Doc), "main[TMVFootnoteItemInfo] after[TMVEndnoteItemInfo] last");
  auto* Footnote = dynamic_cast<TMVFootnoteItemInfo*>(Doc.GetItem(1));
  auto* Endnote = dynamic_cast<TMVEndnoteItemInfo*>(Doc.GetItem(3));
  ASSERT_TRUE(Footnote && Endnote);
  EXPECT_EQ(TextOf(*Footnote->Document), "[TMVNoteReferenceItemInfo] note text");
  EXPECT_EQ(TextOf(*Endnote->Document), "[TMVNoteReferenceItemInfo] end text");

  Doc.Clear();
  Settings.IgnoreNotes = true;
  ASSERT_EQ(Read("{\\rtf1 main{\\footnote note}}"), 0);
  EXPECT_EQ(TextOf(Doc), "main");
}

// Paragraph and line breaks in a note's text break the note's text only; what follows the note
// goes on in the paragraph that holds it.
TEST_F(RTFImportTest, BreaksInANoteStayInTheNote) {
  struct Case {
    const char* Body;
    const char* Main;
    const char* Note;
  };
  const Case Cases[] = {
      {"a{\\footnote x\\par y\\par} b\\par c", "a[TMVFootnoteItemInfo] b\nc", "x\ny"},
      {"a{\\footnote x\\line y} b", "a[TMVFootnoteItemInfo] b", "x|y"},
      {"a\\par{\\footnote x\\par} b", "a\n[TMVFootnoteItemInfo] b", "x"},
      {"a{\\footnote\\ftnalt x\\par} b", "a[TMVEndnoteItemInfo] b", "x"},
      // As pandoc writes a note: the mark, then the note's paragraph ended by its own \par.
      {"{\\pard before{\\super\\chftn}{\\*\\footnote\\chftn\\plain\\pard {\\pard note\\par}\n} after\\par}"
       "{\\pard next\\par}",
       "before[TMVFootnoteItemInfo] after\nnext", "[TMVNoteReferenceItemInfo]note"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Body);
    Doc.Clear();
    ASSERT_EQ(Read(std::string("{\\rtf1 ") + C.Body + "}"), 0);
    EXPECT_EQ(TextOf(Doc), C.Main);
    for (int32_t I = 0; I < Doc.GetItemCount(); ++I)
      if (auto* Note = dynamic_cast<TCustomMVNoteItemInfo*>(Doc.GetItem(I)))
        EXPECT_EQ(TextOf(*Note->Document), C.Note);
  }
}

TEST_F(RTFImportTest, BookmarksSequencesAndPageBreaks) {
  ASSERT_EQ(Read("{\\rtf1 a{\\*\\bkmkstart mark}{\\*\\bkmkend mark}b\\page c "
                 "{\\field{\\*\\fldinst SEQ Figure \\\\* ARABIC}{\\fldrslt 1}}}"),
            0);
  EXPECT_EQ(TextOf(Doc), "ab\nc [TMVSeqItemInfo]");
  ASSERT_NE(Doc.GetItem(1)->Checkpoint, nullptr);
  EXPECT_EQ(Doc.GetItem(1)->Checkpoint->Name, "mark");
  EXPECT_TRUE(Doc.GetItem(2)->GetPageBreakFlag());
  EXPECT_FALSE(Doc.GetItem(1)->GetPageBreakFlag());
}

// A damaged picture is replaced by the sheet's placeholder; the rest of the document stays.
TEST_F(RTFImportTest, DamagedPictureBecomesThePlaceholder) {
  ASSERT_EQ(Read("{\\rtf1 a{\\pict\\pngblip 0102030405}b\\par c}"), 0);
  EXPECT_EQ(TextOf(Doc), "a[TMVGraphicItemInfo]b\nc");
  auto* Picture = dynamic_cast<TMVGraphicItemInfo*>(Doc.GetItem(1));
  ASSERT_TRUE(Picture && Picture->Graphic);
  EXPECT_EQ(Picture->Graphic->Width(), Sheet.InvalidPicture()->Graphic()->Width());

  Doc.Clear();
  Settings.IgnorePictures = true;
  ASSERT_EQ(Read("{\\rtf1 a{\\pict\\pngblip 0102030405}b}"), 0);
  EXPECT_EQ(TextOf(Doc), "ab");
}

// Goal sizes and scales give the shown size of every picture (at 96 pixels per inch); a picture
// asked for at its own size keeps no size of its own.
TEST_F(RTFImportTest, PictureSizes) {
  const std::string Png = mvx::test::HexDigits(mvx::test::PngBytes(6, 4));
  struct Case {
    const char* Keywords;
    int32_t Width, Height;  // the item's image size; 0: the picture's own
  };
  const Case Cases[] = {
      {"\\picwgoal180\\pichgoal120", 12, 8},
      {"\\picwgoal1440\\pichgoal960", 96, 64},
      {"\\picwgoal90\\pichgoal60", 0, 0},
      {"\\picwgoal180\\pichgoal120\\picscalex50\\picscaley200", 6, 16},
      {"\\picscalex200\\picscaley50", 12, 2},
      {"\\picscaley200", 6, 8},
      {"\\picscalex100\\picscaley100", 0, 0},
      // As LibreOffice writes a picture shown at 0.75 inch: goals of the pixel size, scaled.
      {"\\picwgoal90\\pichgoal60\\picscalex1200\\picscaley1200", 72, 48},
      {"\\picscalex0\\picscaley-5", 0, 0},
      {"\\picwgoal2147483647\\pichgoal60\\picscalex2147483647", 100000, 4},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Keywords);
    Doc.Clear();
    ASSERT_EQ(Read(std::string("{\\rtf1{\\pict\\pngblip\\picw6\\pich4") + C.Keywords + " " + Png + "}}"), 0);
    auto* Picture = dynamic_cast<TMVGraphicItemInfo*>(Doc.GetItem(0));
    ASSERT_TRUE(Picture && Picture->Graphic);
    EXPECT_EQ(Picture->Graphic->Width(), 6);
    EXPECT_EQ(Picture->ImageWidth, C.Width);
    EXPECT_EQ(Picture->ImageHeight, C.Height);
  }
}

// A shape's picture is a picture at the shape's anchor and a text box's text its paragraphs
// there; the fallback a writer gives for readers without shapes is read only when the shape
// gave neither, and the values of other shape properties never show as text.
TEST_F(RTFImportTest, ShapesGivePicturesAndTextBoxes) {
  const std::string Pict = "{\\pict\\pngblip\\picw6\\pich4 " + mvx::test::HexDigits(mvx::test::PngBytes(6, 4)) + "}";
  const std::string Pib = "{\\sp{\\sn pib}{\\sv " + Pict + "}}";
  const std::string Name = "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn wzName}{\\sv Picture 1}}";
  struct Case {
    const char* Name;
    std::string Body;
    const char* Text;
  };
  const Case Cases[] = {
      {"a picture shape", "a{\\shp{\\*\\shpinst\\shpleft0\\shpright1440" + Name + Pib + "}}b",
       "a[TMVGraphicItemInfo]b"},
      {"its fallback is skipped", "a{\\shp{\\*\\shpinst" + Pib + "}{\\shprslt\\par " + Pict + "\\par}}b",
       "a[TMVGraphicItemInfo]b"},
      {"a shape without picture or text keeps its fallback",
       "a{\\shp{\\*\\shpinst" + Name + "}{\\shprslt fallback}}b", "afallbackb"},
      {"a text box", "a {\\shp{\\*\\shpinst" + Name + "{\\shptxt one\\par two}}{\\shprslt{\\*\\do\\dptxbx{\\shptxt x}}}}b",
       "a \none\ntwo\nb"},
      {"a text box ending in its own paragraph break", "a{\\shp{\\*\\shpinst{\\shptxt\\pard one\\par\\pard}}} b",
       "a\none\n b"},
      {"a group of shapes", "a{\\shpgrp{\\*\\shpinst{\\shp{\\*\\shpinst" + Pib + "}}{\\shp{\\*\\shpinst{\\shptxt t}}}}"
                            "{\\shprslt fallback}}b",
       "a[TMVGraphicItemInfo]\nt\nb"},
      {"shape properties outside a shape", "a{\\sp{\\sn pib}{\\sv " + Pict + "}}{\\shptxt x}b", "ab"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Doc.Clear();
    ASSERT_EQ(Read("{\\rtf1 " + C.Body + "}"), 0);
    EXPECT_EQ(TextOf(Doc), C.Text);
  }
}

// Headers and footers go to their documents when they are given, and are left out otherwise.
TEST_F(RTFImportTest, HeadersAndFooters) {
  const std::string Rtf = "{\\rtf1\\sectd\\headery1440\\footery720 {\\header top} body {\\footer bottom} more}";
  ASSERT_EQ(Read(Rtf), 0);
  EXPECT_EQ(TextOf(Doc), " body  more");

  TMVStandaloneData Header(&Sheet), Footer(&Sheet);
  Header.AddTextNoTag("old", 0, 0);
  Settings.HeaderDocument = &Header;
  Settings.FooterDocument = &Footer;
  Doc.Clear();
  ASSERT_EQ(Read(Rtf), 0);
  EXPECT_EQ(TextOf(Doc), " body  more");
  EXPECT_EQ(TextOf(Header), "top");
  EXPECT_EQ(TextOf(Footer), "bottom");
  EXPECT_EQ(Settings.HeaderDistance, 25);
  EXPECT_EQ(Settings.FooterDistance, 13);
}

TEST_F(RTFImportTest, PageSetupGoesToTheDocumentParameters) {
  Settings.ReadDocParameters = true;
  ASSERT_EQ(Read("{\\rtf1\\paperw11906\\paperh16838\\margl1134\\margr850\\margt1417\\margb1133\\landscape"
                 "\\viewscale150\\sectd\\headery567\\footery709 text}"),
            0);
  TMVDocParameters Parameters;
  ASSERT_TRUE(Parameters.LoadFromMVFLines(Doc.DocParameters()));
  struct Case {
    const char* Name;
    TMVDocParameters::TLength Value;
    int32_t Twips;
  };
  const Case Cases[] = {{"PageWidth", Parameters.PageWidth, 11906},   {"PageHeight", Parameters.PageHeight, 16838},
                        {"LeftMargin", Parameters.LeftMargin, 1134},  {"RightMargin", Parameters.RightMargin, 850},
                        {"TopMargin", Parameters.TopMargin, 1417},    {"BottomMargin", Parameters.BottomMargin, 1133},
                        {"HeaderY", Parameters.HeaderY, 567},         {"FooterY", Parameters.FooterY, 709}};
  for (const Case& C : Cases)
    EXPECT_EQ(Parameters.UnitsToTwips(C.Value), C.Twips) << C.Name;
  EXPECT_EQ(Parameters.Orientation, poLandscape);
  EXPECT_EQ(Parameters.ZoomPercent, 150);

  // Inserting never touches the page setup.
  Doc.DocParameters().clear();
  TMemoryStream Stream;
  const std::string Rtf = "{\\rtf1\\paperw5000 x}";
  Stream.WriteBuffer(Rtf.data(), int64_t(Rtf.size()));
  Stream.SetPosition(0);
  int32_t Index = 0;
  ASSERT_EQ(Settings.InsertRTFStream(Stream, Doc, Index), 0);
  EXPECT_TRUE(Doc.DocParameters().empty());
}

// One fixture read in each mode: the given styles, the closest existing ones, equal ones added.
TEST_F(RTFImportTest, StyleModes) {
  const std::string Rtf = "{\\rtf1{\\fonttbl{\\f0\\fcharset0 Arial;}}\\f0\\fs22 {\\b bold} {\\b again} "
                          "{\\i italic}\\par\\qc\\keepn centred\\par}";
  struct Case {
    TMVReaderStyleMode Mode;
    int32_t AddedTextStyles;
    int32_t AddedParaStyles;
  };
  const Case Cases[] = {{mvrsUseSpecified, 0, 0}, {mvrsUseClosest, 0, 0}, {mvrsAddIfNeeded, 3, 1}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(int(C.Mode));
    Sheet.ResetTextStyles();
    Sheet.ResetParaStyles();
    Doc.Clear();
    Settings.SetTextStyleMode(C.Mode);
    Settings.SetParaStyleMode(C.Mode);
    Settings.SetTextStyleNo(2);
    Settings.SetParaStyleNo(1);
    ASSERT_EQ(Read(Rtf), 0);
    ASSERT_EQ(TextOf(Doc), "bold again italic\ncentred");
    EXPECT_EQ(Sheet.TextStyles().Count(), 6 + C.AddedTextStyles);
    EXPECT_EQ(Sheet.ParaStyles().Count(), 2 + C.AddedParaStyles);
    const int32_t Bold = 0, Again = 2, Italic = 4, Centred = 5;
    switch (C.Mode) {
      case mvrsUseSpecified:
        for (int32_t I = 0; I < Doc.GetItemCount(); ++I) {
          EXPECT_EQ(Doc.GetItem(I)->StyleNo, 2);
          EXPECT_EQ(Doc.GetItem(I)->ParaNo, 1);
        }
        break;
      case mvrsUseClosest:
        EXPECT_TRUE(TextStyleOf(Bold).Style().Contains(fsBold));
        EXPECT_TRUE(TextStyleOf(Italic).Style().Contains(fsItalic));
        EXPECT_FALSE(TextStyleOf(Italic).Jump());
        EXPECT_EQ(ParaStyleOf(Centred).Alignment(), mvaCenter);
        break;
      case mvrsAddIfNeeded:
        EXPECT_EQ(Doc.GetItem(Bold)->StyleNo, Doc.GetItem(Again)->StyleNo);
        EXPECT_EQ(TextStyleOf(Bold).FontName(), "Arial");
        EXPECT_EQ(TextStyleOf(Bold).Size(), 11);
        EXPECT_TRUE(TextStyleOf(Bold).Style().Contains(fsBold));
        EXPECT_TRUE(TextStyleOf(Italic).Style().Contains(fsItalic));
        EXPECT_EQ(ParaStyleOf(Centred).Alignment(), mvaCenter);
        EXPECT_TRUE(ParaStyleOf(Centred).Options().Contains(mvpaoKeepWithNext));
        EXPECT_FALSE(Sheet.TextStyles().Items(6)->Standard());
        break;
    }
  }
}

// The closest style prefers an unprotected one over a protected style of the same look; a
// paragraph with keep-with-next matches a style whose only option is that.
// Text raised or lowered with \up or \dn takes the share of the size that {\*\updnprop N} gives
// (hundredths of a percent), within the group that gave it; the shift then counts in the
// smaller size. Sub- and superscripts size themselves, and the share never grows the text.
TEST_F(RTFImportTest, RaisedTextTakesTheSizeTheFileAsksFor) {
  struct Case {
    const char* Body;  // in a paragraph of 12-point text; the last run is the one looked at
    int32_t Size;
    int32_t VShift;
    TMVSubSuperScriptType Type;
  };
  const Case Cases[] = {
      {"{\\*\\updnprop8000}\\up8 y", 10, 40, mvsssNormal},
      {"{\\*\\updnprop5800}\\dn6 y", 7, -43, mvsssNormal},
      {"\\up8 y", 12, 33, mvsssNormal},
      {"{\\*\\updnprop8000}\\super y", 12, 0, mvsssSuperScript},
      {"{\\*\\updnprop8000}\\up0 y", 12, 0, mvsssNormal},
      {"{\\*\\updnprop8000} y", 12, 0, mvsssNormal},
      {"{{\\*\\updnprop8000}\\up8 x}\\up8 y", 12, 33, mvsssNormal},
      {"{\\*\\updnprop8000}\\plain\\fs24\\up8 y", 12, 33, mvsssNormal},
      {"{\\*\\updnprop20000}\\up8 y", 12, 33, mvsssNormal},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Body);
    Doc.Clear();
    ASSERT_EQ(Read(std::string("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 a") + C.Body + "}"), 0);
    const int32_t Last = Doc.GetItemCount() - 1;
    ASSERT_TRUE(Doc.GetItemTextRaw(Last).ends_with("y"));
    EXPECT_EQ(TextStyleOf(Last).Size(), C.Size);
    EXPECT_EQ(TextStyleOf(Last).VShift(), C.VShift);
    EXPECT_EQ(TextStyleOf(Last).SubSuperScriptType(), C.Type);
    EXPECT_EQ(TextStyleOf(0).Size(), 12);
  }
}

TEST_F(RTFImportTest, ClosestAndEqualStyleChoices) {
  TFontInfo* Protected = Sheet.TextStyles().Add();
  Protected->SetStyle({fsItalic});
  Protected->SetProtection(TMVProtectOptions{mvprModifyProtect});
  TFontInfo* Plain = Sheet.TextStyles().Add();
  Plain->SetStyle({fsItalic});
  TParaInfo* Keep = Sheet.ParaStyles().Add();
  Keep->SetOptions(TMVParaOptions{mvpaoKeepWithNext});
  Settings.SetTextStyleMode(mvrsUseClosest);
  Settings.SetParaStyleMode(mvrsAddIfNeeded);
  ASSERT_EQ(Read("{\\rtf1\\keepn {\\i x}\\par}"), 0);
  EXPECT_EQ(Doc.GetItem(0)->StyleNo, 7);
  EXPECT_EQ(Doc.GetItem(0)->ParaNo, 2);
  EXPECT_EQ(Sheet.ParaStyles().Count(), 3);
}

// A paragraph's reading direction: \rtlpar makes it right-to-left until \ltrpar or \pard. Its
// alignment is the side of the page (\ql and no alignment draw at the left, as the peers draw
// them); its \li is the indent where it starts, at the right. Left-to-right is what a paragraph
// without a direction reads anyway and is not kept (it would stop justification), nor are the
// run directions (\rtlch and \ltrch), which the peers give every run in pairs.
TEST_F(RTFImportTest, ParagraphDirectionAlignmentAndIndents) {
  struct TCase {
    const char* Keywords;
    TMVBiDiMode Direction;
    TMVAlignment Alignment;
    int32_t Left, Right;  // pixels at 96 per inch
  };
  const TCase Cases[] = {
      {"\\rtlpar", mvbdRightToLeft, mvaLeft, 0, 0},
      {"\\rtlpar\\ql", mvbdRightToLeft, mvaLeft, 0, 0},
      {"\\qr\\rtlpar", mvbdRightToLeft, mvaRight, 0, 0},
      {"\\rtlpar\\qc", mvbdRightToLeft, mvaCenter, 0, 0},
      {"\\rtlpar\\qj", mvbdRightToLeft, mvaJustify, 0, 0},
      {"\\rtlpar\\li1440\\ri720", mvbdRightToLeft, mvaLeft, 48, 96},
      {"\\li1440\\ri720", mvbdUnspecified, mvaLeft, 96, 48},
      {"\\ltrpar\\qr", mvbdUnspecified, mvaRight, 0, 0},
      {"\\rtlpar\\ltrpar", mvbdUnspecified, mvaLeft, 0, 0},
      {"\\rtlpar\\pard", mvbdUnspecified, mvaLeft, 0, 0},
      {"\\rtlch", mvbdUnspecified, mvaLeft, 0, 0},
      {"\\rtlpar\\rtlch\\af1 \\ltrch", mvbdRightToLeft, mvaLeft, 0, 0},
  };
  ASSERT_EQ(GetScreenPixelsPerInch(), 96);
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Keywords);
    TMVStyle Sheet;
    TMVStandaloneData Doc(&Sheet);
    TMVRTFImportSettings Settings;
    Settings.SetUnicodeMode(mvruMixed);
    const std::string Rtf = std::string("{\\rtf1\\pard") + C.Keywords + " \\u1513?\\u1500? x\\par\\pard after\\par}";
    TMemoryStream Stream;
    Stream.WriteBuffer(Rtf.data(), int64_t(Rtf.size()));
    Stream.SetPosition(0);
    ASSERT_EQ(Settings.ReadRTFStream(Stream, Doc), 0);
    const int32_t After = Doc.GetItemCount() - 1;
    ASSERT_TRUE(After > 0 && Doc.GetItem(After)->StartsParagraph());
    const TParaInfo& Para = *Sheet.ParaStyles().Items(Doc.GetItem(0)->ParaNo);
    EXPECT_EQ(Para.BiDiMode(), C.Direction);
    EXPECT_EQ(Para.Alignment(), C.Alignment);
    EXPECT_EQ(Para.LeftIndent(), C.Left);
    EXPECT_EQ(Para.RightIndent(), C.Right);
    EXPECT_EQ(Sheet.TextStyles().Items(Doc.GetItem(0)->StyleNo)->BiDiMode(), mvbdUnspecified);
    // The next paragraph reads without a direction again.
    EXPECT_EQ(Sheet.ParaStyles().Items(Doc.GetItem(After)->ParaNo)->BiDiMode(), mvbdUnspecified);
  }
}

// With the closest styles, a right-to-left paragraph takes a right-to-left style over an
// otherwise equal one, and a paragraph without a direction the other.
TEST_F(RTFImportTest, ClosestParagraphStyleKeepsTheDirection) {
  TParaInfo* RightToLeft = Sheet.ParaStyles().Add();
  RightToLeft->SetBiDiMode(mvbdRightToLeft);
  Settings.SetParaStyleMode(mvrsUseClosest);
  ASSERT_EQ(Read("{\\rtf1\\rtlpar a\\par\\pard b\\par}"), 0);
  ASSERT_EQ(Doc.GetItemCount(), 2);
  EXPECT_EQ(Doc.GetItem(0)->ParaNo, Sheet.ParaStyles().Count() - 1);
  EXPECT_EQ(Doc.GetItem(1)->ParaNo, 0);
}

// By default a read keeps what the file says: equal styles, added when missing, and paragraph
// styles under the names of the file's style sheet (its default style, number 0, stands for
// ours); a paragraph of no named style takes none of the file's names.
TEST_F(RTFImportTest, ParagraphStylesKeepTheFilesNames) {
  const TMVRTFImportSettings Defaults;
  EXPECT_EQ(Defaults.TextStyleMode(), mvrsAddIfNeeded);
  EXPECT_EQ(Defaults.ParaStyleMode(), mvrsAddIfNeeded);
  EXPECT_EQ(Defaults.UnicodeMode(), mvruMixed);
  ASSERT_EQ(Read("{\\rtf1{\\stylesheet{\\s0 Normal;}{\\s1\\sb240\\keepn heading 1;}{\\s2 Quote;}{\\*\\cs3 Strong;}}"
                 "\\pard\\s1\\sb240\\keepn Title\\par"
                 "\\pard\\s0 Body\\par"
                 "\\pard\\s2 Quoted\\par"
                 "\\pard\\s1\\sb240\\keepn Again\\par"
                 "\\pard\\sb240\\keepn Unnamed\\par"
                 "\\pard\\s3 Character style number\\par}"),
            0);
  std::vector<std::string> Names;
  for (int32_t I = 0; I < Doc.GetItemCount(); ++I)
    Names.push_back(ParaStyleOf(I).StyleName());
  EXPECT_EQ(Names, (std::vector<std::string>{"heading 1", "Paragraph Style", "Quote", "heading 1",
                                             "Paragraph Style", "Paragraph Style"}));
  EXPECT_EQ(Doc.GetItem(0)->ParaNo, Doc.GetItem(3)->ParaNo);
  EXPECT_NE(Doc.GetItem(0)->ParaNo, Doc.GetItem(4)->ParaNo);
  EXPECT_EQ(Doc.GetItem(1)->ParaNo, 0);
  EXPECT_TRUE(ParaStyleOf(0).Options().Contains(mvpaoKeepWithNext));
  // Names are text in the document's code page.
  Doc.Clear();
  ASSERT_EQ(Read("{\\rtf1\\ansi\\ansicpg936{\\stylesheet{\\s1 \\'b1\\'ea\\'cc\\'e2 1;}}\\pard\\s1 x\\par}"), 0);
  EXPECT_EQ(ParaStyleOf(0).StyleName(), "\xE6\xA0\x87\xE9\xA2\x98 1");
}

// RTF begins with "{\\rtf" (after blanks, line ends and a byte-order mark); anything else, an
// empty file too, is refused as a reading that failed, and nothing is read into the document.
TEST_F(RTFImportTest, DataThatIsNotRTFIsRefused) {
  const std::pair<std::string, int32_t> Cases[] = {
      {"", rtf_ec_Exception},
      {"plain text", rtf_ec_Exception},
      {"{\\rt", rtf_ec_Exception},
      {"\\rtf1 a}", rtf_ec_Exception},
      {"<html>{\\rtf1 a}</html>", rtf_ec_Exception},
      {"{\\rtf1 a}", rtf_ec_OK},
      {" \r\n\t{\\rtf1 a}", rtf_ec_OK},
      {"\xEF\xBB\xBF{\\rtf1 a}", rtf_ec_OK},
      {"{\\rtf", rtf_ec_UnmatchedBrace},  // RTF, cut short
      {std::string(5000, ' ') + "{\\rtf1 a}", rtf_ec_Exception},
  };
  for (const auto& [Data, Result] : Cases) {
    SCOPED_TRACE(Data.substr(0, 20));
    Doc.Clear();
    mvx::ClearFailureReason();
    EXPECT_EQ(Read(Data), Result);
    if (Result != rtf_ec_Exception)
      continue;
    EXPECT_EQ(Doc.GetItemCount(), 0);
    EXPECT_NE(mvx::FailureReason().find("not an RTF file"), std::string::npos);
    TMemoryStream Stream;
    Stream.WriteString(Data);
    Stream.SetPosition(0);
    int32_t Index = 0;
    EXPECT_EQ(Settings.InsertRTFStream(Stream, Doc, Index), Result);
    EXPECT_EQ(Index, -1);
  }
}

TEST_F(RTFImportTest, NegativeSpecifiedStylesAreRefused) {
  EXPECT_THROW(Settings.SetTextStyleNo(-1), EMarrowViewError);
  EXPECT_THROW(Settings.SetParaStyleNo(-2), EMarrowViewError);
  EXPECT_EQ(Settings.TextStyleNo(), 0);
  EXPECT_EQ(Settings.ParaStyleNo(), 0);

  TMVRTFImportSettings Other;
  Other.ReadDocParameters = true;
  Other.SetTextStyleNo(3);
  Other.LineBreaksAsParagraphs = true;
  Settings.Assign(&Other);
  EXPECT_FALSE(Settings.ReadDocParameters);
  EXPECT_EQ(Settings.TextStyleNo(), 3);
  EXPECT_TRUE(Settings.LineBreaksAsParagraphs);
}

// A document that refuses what is inserted (a read-only or protected place): the read fails and
// neither the items nor the style sheet change.
class TRefusingDocument : public TMVStandaloneData {
public:
  using TMVStandaloneData::TMVStandaloneData;
  bool InsertItemObject(int32_t&, std::string&, int32_t&, bool&, bool, std::unique_ptr<TCustomMVItemInfo>&) override {
    return false;
  }
};

TEST_F(RTFImportTest, RefusedInsertionFailsAndChangesNothing) {
  TRefusingDocument Refusing(&Sheet);
  Settings.SetTextStyleMode(mvrsAddIfNeeded);
  Settings.SetParaStyleMode(mvrsAddIfNeeded);
  const std::string Rtf = "{\\rtf1{\\fonttbl{\\f0 Courier;}}\\f0\\fs40\\qc big\\par}";
  TMemoryStream Stream;
  Stream.WriteBuffer(Rtf.data(), int64_t(Rtf.size()));
  Stream.SetPosition(0);
  int32_t Index = 0;
  EXPECT_EQ(Settings.InsertRTFStream(Stream, Refusing, Index), 11);
  EXPECT_EQ(Index, -1);
  EXPECT_EQ(Refusing.GetItemCount(), 0);
  EXPECT_EQ(Sheet.TextStyles().Count(), 6);
  EXPECT_EQ(Sheet.ParaStyles().Count(), 2);
  Stream.SetPosition(0);
  EXPECT_EQ(Settings.ReadRTFStream(Stream, Refusing), 11);
}

TEST_F(RTFImportTest, InsertionGoesAtTheIndex) {
  Doc.AddTextNoTag("first", 0, 0);
  Doc.AddTextNoTag("last", 0, 0);
  const std::string Rtf = "{\\rtf1 one\\par two}";
  TMemoryStream Stream;
  Stream.WriteBuffer(Rtf.data(), int64_t(Rtf.size()));
  Stream.SetPosition(0);
  int32_t Index = 1;
  ASSERT_EQ(Settings.InsertRTFStream(Stream, Doc, Index), 0);
  EXPECT_EQ(Index, 2);
  EXPECT_EQ(TextOf(Doc), "first\none\ntwo\nlast");
}

// --- Files of other programs ---------------------------------------------------------------------

// The text of a document as UTF-8, the text of a note or of a table's cells in its place.
std::string PlainTextOf(const TCustomMVData& Document) {
  std::string Text;
  for (int32_t I = 0; I < Document.GetItemCount(); ++I) {
    const TCustomMVItemInfo& Item = *Document.GetItem(I);
    if (!Item.GetSameLineFlag())
      Text += "\n";
    if (Item.StyleNo >= 0)
      Text += Utf8Of(Document, I);
    else if (auto* Note = dynamic_cast<const TCustomMVNoteItemInfo*>(&Item))
      Text += " " + PlainTextOf(*Note->Document) + " ";
    else
      Text += " ";
    for (const TCustomMVData* Cell : Document.SubDocumentsOf(I))
      Text += " " + PlainTextOf(*Cell) + " ";
  }
  return Text;
}

TEST(RTFImportFiles, CorpusTextInOrder) {
  const std::string Corpus = mvx::test::CorpusDir();
  if (Corpus.empty())
    GTEST_SKIP() << "the shared corpus is not present";
  const std::string Folder = Corpus + "/rtf-pandoc";
  int32_t Files = 0;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder)) {
    if (Entry.path().extension() != ".rtf")
      continue;
    SCOPED_TRACE(Entry.path().filename().string());
    std::filesystem::path NativePath = Entry.path();
    NativePath.replace_extension(".native");
    TMVStyle Sheet;
    TMVStandaloneData Doc(&Sheet);
    ASSERT_EQ(mvx::LoadRTFFromFile(Doc, Entry.path().string()), 0);
    mvx::test::ExpectWordsInOrder(mvx::test::NativeWords(mvx::test::ReadFileBytes(NativePath.string())),
                                  PlainTextOf(Doc));
    ++Files;
  }
  EXPECT_GT(Files, 0);
}

}  // namespace
