// Painting through the metafile recorder: the drawing records and their key fields, as the
// draw items place them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "PaintTestSupport.h"
#include "engine/layout/WordPainterDrawing.h"
#include "engine/model/TextItem.h"
#include "platform/metafile/EmfRecords.h"
#include "platform/metafile/Metafile.h"
#include "platform/metafile/MetafileCanvas.h"

using namespace mvx::painttest;
using namespace mvx::emf;

namespace {

std::string Point(const TPoint& P) {
  return std::to_string(P.X) + "," + std::to_string(P.Y);
}

// The drawing records of a recording, one line each: text with its reference point, string
// and advances; pictures with their destination; lines and polygons with their points.
// State records (objects, modes, colours) are left out.
std::vector<std::string> DrawingRecords(const TMetafile& Meta) {
  std::vector<std::string> Lines;
  const std::string& Bytes = Meta.EnhancedData();
  if (Bytes.empty())
    return Lines;
  const TEmfReader Reader(Bytes);
  for (const TEmfRecord& R : Reader.Records()) {
    switch (R.Type) {
    case EMR_EXTTEXTOUTW: {
      const uint32_t Count = R.UInt32(44), StringAt = R.UInt32(48), DxAt = R.UInt32(72);
      std::string Line = "text " + Point(R.PointL(36)) + " \"";
      for (uint32_t I = 0; I < Count; ++I)
        Line += char(R.UInt16(StringAt + 2 * I));
      Line += "\" dx";
      for (uint32_t I = 0; I < Count; ++I)
        Line += " " + std::to_string(R.Int32(DxAt + 4 * I));
      Lines.push_back(Line);
      break;
    }
    case EMR_STRETCHDIBITS:
      Lines.push_back("picture " + Point(R.PointL(24)) + " " + std::to_string(R.Int32(72)) + "x" +
                      std::to_string(R.Int32(76)));
      break;
    case EMR_MOVETOEX:
      Lines.push_back("move " + Point(R.PointL(8)));
      break;
    case EMR_LINETO:
      Lines.push_back("line " + Point(R.PointL(8)));
      break;
    case EMR_POLYGON16:
    case EMR_POLYLINE16: {
      std::string Line = R.Type == EMR_POLYGON16 ? "polygon" : "polyline";
      for (const TPoint& P : R.Points(28, R.UInt32(24), true))
        Line += " " + Point(P);
      Lines.push_back(Line);
      break;
    }
    case EMR_RECTANGLE:
    case EMR_ELLIPSE: {
      const TRect Box = R.RectL(8);
      Lines.push_back(std::string(R.Type == EMR_RECTANGLE ? "rectangle " : "ellipse ") +
                      Point(TPoint{Box.Left, Box.Top}) + " " +
                      Point(TPoint{Box.Right, Box.Bottom}));
      break;
    }
    default:
      break;
    }
  }
  return Lines;
}

TEST(MetafileRecords, PaintingGivesTheRecordsOfTheDrawItems) {
  TPaintDocument P;
  P.Doc.LeftMargin = 20;
  P.Add("ab");
  P.AddPicture(6, 4, clRed, true);
  P.Add("c");
  P.Doc.SetPageBreakAt(2, true);
  P.FormatFor(200);
  P.Doc.SetOptions(TMVOptions{mvoShowPageBreaks});
  ASSERT_EQ(P.Doc.DrawItems.Count(), 3);
  const TMVDrawLineInfo& Text1 = *P.Doc.DrawItems[0];    // 20, 0
  const TMVDrawLineInfo& Picture = *P.Doc.DrawItems[1];  // right after "ab", on the baseline
  const TMVDrawLineInfo& Text2 = *P.Doc.DrawItems[2];    // 20, 12
  ASSERT_EQ(Picture.Left, Text1.Left + 2 * CharWidth);
  TMetafile Meta;
  {
    TMetafileCanvas Canvas(Meta);
    P.Doc.PaintTo(Canvas, TRect{0, 0, 200, 60}, false, false, false, false);
  }
  const int32_t BreakY = Text2.Top - 1;  // one pixel above the line that starts the page
  const std::vector<std::string> Expected = {
      "text 20,0 \"ab\" dx 7 7",
      "picture " + Point(TPoint{Picture.Left, Picture.Top}) + " 6x4",
      "move 0," + std::to_string(BreakY),
      "line 12," + std::to_string(BreakY),
      "polygon 12," + std::to_string(BreakY) + " 20," + std::to_string(BreakY + 8) + " 12," +
          std::to_string(BreakY + 8),
      "text 20," + std::to_string(Text2.Top) + " \"c\" dx 7",
  };
  EXPECT_EQ(DrawingRecords(Meta), Expected);
}

TEST(MetafileRecords, ViewRectangleAndScrollingShiftEveryRecord) {
  TPaintDocument P;
  P.Add("ab");
  P.FormatFor(200);
  P.Doc.HScrollPos = 4;
  P.Doc.VScrollPos = 2;
  TMetafile Meta;
  {
    TMetafileCanvas Canvas(Meta);
    // The canvas stands for the client rectangle (10, 20, ...): its corner is that point.
    P.Doc.PaintTo(Canvas, TRect{10, 20, 200, 60}, false, false, false, false);
  }
  EXPECT_EQ(DrawingRecords(Meta), (std::vector<std::string>{"text -14,-22 \"ab\" dx 7 7"}));
}

// The fonts selected and the text drawn, x only: "font NAME" and "text X chars" with the
// characters in hexadecimal.
std::vector<std::string> FontsAndText(const TMetafile& Meta) {
  std::vector<std::string> Lines;
  const TEmfReader Reader(Meta.EnhancedData());
  for (const TEmfRecord& R : Reader.Records()) {
    if (R.Type == EMR_EXTCREATEFONTINDIRECTW) {
      std::string Face;
      for (uint64_t I = 0; I < 32 && R.UInt16(40 + 2 * I) != 0; ++I)
        Face += char(R.UInt16(40 + 2 * I));
      Lines.push_back("font " + Face);
    } else if (R.Type == EMR_EXTTEXTOUTW) {
      std::string Line = "text " + std::to_string(R.Int32(36));
      char Hex[8];
      for (uint32_t I = 0; I < R.UInt32(44); ++I) {
        std::snprintf(Hex, sizeof Hex, " %x", R.UInt16(R.UInt32(48) + 2 * I));
        Line += Hex;
      }
      Lines.push_back(Line);
    }
  }
  return Lines;
}

TEST(MetafileRecords, ParagraphMarksAndLineBreakArrows) {
  TPaintDocument P;
  TFontInfo& Symbolic = *P.Sheet.TextStyles().Add();
  Symbolic.Assign(P.Sheet.TextStyles().Items(0));
  Symbolic.SetFontName("Wingdings");
  P.Add("ab");
  auto NewLine = std::make_unique<TMVTextItemInfo>(&P.Doc);  // "cd" in Wingdings on a new line
  NewLine->StyleNo = P.Sheet.TextStyles().Count() - 1;
  NewLine->ItemOptions = mvioBR;
  P.Doc.AddItem("cd", std::move(NewLine));
  P.Add("ef");
  P.FormatFor(200);
  P.Doc.SetOptions(TMVOptions{mvoShowSpecialCharacters});
  const int32_t CdRight = P.Doc.DrawItems[1]->Left + P.Doc.DrawItems[1]->Width;
  TMetafile Meta;
  {
    TMetafileCanvas Canvas(Meta);
    P.Doc.PaintTo(Canvas, TRect{0, 0, 200, 60}, false, false, false, false);
  }
  const std::vector<std::string> Expected = {
      "font MVX Fixed Test",
      "text 0 61 62",
      "font Symbol",
      "text 14 bf",  // before a new-line item: the return arrow of Symbol
      "font Wingdings",
      "text 0 63 64",
      "font Arial",
      "text " + std::to_string(CdRight) + " b6",  // never a pilcrow in Wingdings
      "font MVX Fixed Test",
      "text 0 65 66",
      "text 14 b6",  // the end of the document
  };
  EXPECT_EQ(FontsAndText(Meta), Expected);
}

TEST(MetafileRecords, MisspellingUnderlineIsOneZigzag) {
  struct TCase {
    const char* What;
    TRect Rect;
    std::string Expected;  // empty: nothing drawn
  };
  const std::string Wide = [] {
    // 2100 pixels: 1024 points, the last one moved to the right edge.
    std::string Line = "polyline";
    for (int32_t I = 0; I < 1023; ++I)
      Line += " " + std::to_string(2 * I) + "," + (I % 2 == 0 ? "8" : "10");
    return Line + " 2100,10";
  }();
  const TCase Cases[] = {
      {"one pixel: a single point, nothing drawn", TRect{5, 0, 6, 10}, ""},
      {"three pixels: one segment from left to right", TRect{5, 0, 8, 10}, "polyline 5,8 8,10"},
      {"a word wider than 2046 pixels", TRect{0, 0, 2100, 10}, Wide},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    TMetafile Meta;
    {
      TMetafileCanvas Canvas(Meta);
      Canvas.Pen().SetColor(clBlue);
      Canvas.Pen().SetWidth(3);
      mvx::DrawMisspellUnderline(Canvas, C.Rect, clRed);
      EXPECT_EQ(Canvas.Pen().Color(), clBlue);  // the pen is given back
      EXPECT_EQ(Canvas.Pen().Width(), 3);
    }
    const std::vector<std::string> Records = DrawingRecords(Meta);
    if (C.Expected.empty())
      EXPECT_TRUE(Records.empty());
    else
      EXPECT_EQ(Records, std::vector<std::string>{C.Expected});
  }
}

}  // namespace
