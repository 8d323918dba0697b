// (Private to the page tests, also used by the window's.) Reading pages back: where the words
// of a PDF page stand (pdftotext -bbox) and where the ink of a page image lies, as fractions of
// the page.
#pragma once

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace mvx::test {

// A box as fractions of the sheet's width and height.
struct TBox {
  double X0 = 1, Y0 = 1, X1 = 0, Y1 = 0;
  bool Found() const { return X1 >= X0; }
  void Add(double X, double Y) {
    X0 = std::min(X0, X);
    Y0 = std::min(Y0, Y);
    X1 = std::max(X1, X);
    Y1 = std::max(Y1, Y);
  }
  double MidX() const { return (X0 + X1) / 2; }
  double MidY() const { return (Y0 + Y1) / 2; }
};

inline std::ostream& operator<<(std::ostream& Out, const TBox& B) {
  return Out << "[" << B.X0 << ", " << B.Y0 << " - " << B.X1 << ", " << B.Y1 << "]";
}

struct TLineBoxes {
  TBox Header, Footer, First, Last;
};

// Where pdftotext -bbox finds the header's, the footer's and the body's first and last words
// (FirstLine, LastLine), as fractions of the page.
inline TLineBoxes WordBoxes(const std::string& Pdf, const std::string& Header = "Heading",
                            const std::string& Footer = "Footing") {
  const ToolResult Result = RunTool({"pdftotext", "-bbox", Pdf, "-"});
  EXPECT_EQ(Result.ExitCode, 0) << Result.Errors;
  TLineBoxes Boxes;
  std::smatch Page;
  const std::regex PageSize("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\"");
  if (!std::regex_search(Result.Output, Page, PageSize)) {
    ADD_FAILURE() << Result.Output;
    return Boxes;
  }
  const double W = std::stod(Page[1]), H = std::stod(Page[2]);
  const std::regex Word(
      "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)"
      "</word>");
  for (auto It = std::sregex_iterator(Result.Output.begin(), Result.Output.end(), Word);
       It != std::sregex_iterator(); ++It) {
    const std::smatch& M = *It;
    TBox* Box = M[5] == Header        ? &Boxes.Header
                : M[5] == Footer      ? &Boxes.Footer
                : M[5] == "FirstLine" ? &Boxes.First
                : M[5] == "LastLine"  ? &Boxes.Last
                                      : nullptr;
    if (!Box)
      continue;
    Box->Add(std::stod(M[1]) / W, std::stod(M[2]) / H);
    Box->Add(std::stod(M[3]) / W, std::stod(M[4]) / H);
  }
  return Boxes;
}

// The preview's ink: red for the header (upper half) and footer (lower half), black for the
// body's first and last lines.
inline TLineBoxes InkBoxes(const QImage& Image) {
  TLineBoxes Boxes;
  const double W = Image.width(), H = Image.height();
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X) {
      const QColor C = Image.pixelColor(X, Y);
      if (C.red() > 150 && C.green() < 110 && C.blue() < 110)
        (Y < Image.height() / 2 ? Boxes.Header : Boxes.Footer).Add(X / W, (Y + 1) / H);
      else if (C.red() < 110 && C.green() < 110 && C.blue() < 110)
        (Y < Image.height() / 2 ? Boxes.First : Boxes.Last).Add(X / W, (Y + 1) / H);
    }
  // Ink rows end at the next row's edge: the top of a row is Y, its bottom Y + 1.
  for (TBox* Box : {&Boxes.Header, &Boxes.Footer, &Boxes.First, &Boxes.Last})
    Box->Y0 -= 1 / H;
  return Boxes;
}

// What a set of pixels looks like: its box (fractions of the page), size in inches at 48 dpi
// and the direction of its long axis in degrees (counter-clockwise from the x axis).
struct TInk {
  TBox Box;
  double WidthInches = 0, HeightInches = 0, Angle = 0;
  int64_t Count = 0;
};

inline TInk FindInk(const QImage& Image, const std::function<bool(const QColor&)>& Is) {
  TInk Ink;
  double SumX = 0, SumY = 0, SumXX = 0, SumYY = 0, SumXY = 0;
  int MinX = Image.width(), MinY = Image.height(), MaxX = -1, MaxY = -1;
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X) {
      if (!Is(Image.pixelColor(X, Y)))
        continue;
      ++Ink.Count;
      SumX += X;
      SumY += Y;
      SumXX += double(X) * X;
      SumYY += double(Y) * Y;
      SumXY += double(X) * Y;
      MinX = std::min(MinX, X);
      MinY = std::min(MinY, Y);
      MaxX = std::max(MaxX, X);
      MaxY = std::max(MaxY, Y);
    }
  if (Ink.Count == 0)
    return Ink;
  const double N = double(Ink.Count);
  Ink.Box.Add(double(MinX) / Image.width(), double(MinY) / Image.height());
  Ink.Box.Add(double(MaxX + 1) / Image.width(), double(MaxY + 1) / Image.height());
  Ink.WidthInches = (MaxX + 1 - MinX) / 48.0;
  Ink.HeightInches = (MaxY + 1 - MinY) / 48.0;
  const double Mx = SumX / N, My = SumY / N;
  const double Cxx = SumXX / N - Mx * Mx, Cyy = SumYY / N - My * My, Cxy = SumXY / N - Mx * My;
  // y grows downwards in the image: turned round so that the angle counts counter-clockwise.
  Ink.Angle = -0.5 * std::atan2(2 * Cxy, Cxx - Cyy) * 180 / 3.14159265358979;
  return Ink;
}

inline bool IsGrey(const QColor& C) {
  const int Max = std::max({C.red(), C.green(), C.blue()});
  const int Min = std::min({C.red(), C.green(), C.blue()});
  return Max - Min < 16 && Min > 110 && Max < 236;
}

inline bool IsRed(const QColor& C) {
  return C.red() > 200 && C.green() < 80 && C.blue() < 80;
}

}  // namespace mvx::test
