// TEMWParser: turns the enhanced metafile recorded on a page's canvas (or any EMF picture) into
// content lines of that page, drawing through the page's canvas-coordinate operations.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pdf/PDFUtils.h"
#include "platform/Types.h"
#include "platform/graphics/Font.h"

class TMetafile;
class TPDFPage;

namespace mvx::emf {
struct TEmfRecord;
class TEmfState;
}  // namespace mvx::emf

// The GDI state the records build up is kept by the metafile layer's state model (the same one
// playback onto a canvas uses), so mapping, world transforms, save and restore and the selected
// objects behave as on a device; the parser keeps only what it has written to the page (colours,
// line width, dash, font, clip, text object) so that each line is written when it changes.
//
// A record whose fields do not fit in it (an offset, size or count beyond the record) ends the
// conversion of the picture at that record; what was converted before it stays on the page.
// Errors of the page (TPDFException) pass through. Borrows the page, which outlives the parser.
class TEMWParser {
public:
  explicit TEMWParser(TPDFPage& Page);
  ~TEMWParser();
  TEMWParser(const TEMWParser&) = delete;
  TEMWParser& operator=(const TEMWParser&) = delete;

  // Marks the metafile enhanced and takes a copy of its records.
  void LoadMetafile(TMetafile& Metafile);
  // The recorded bounds' right and bottom edges in canvas units, plus 1:
  // (Round(right x k) + 1, Round(bottom x k) + 1) with k = Resolution / screen pixels per inch.
  // Raises TPDFException "Metafile not loaded" before LoadMetafile.
  void GetMetafileSize(int32_t& Width, int32_t& Height) const;
  // Appends the converted records to the page's content. Raises "Metafile not loaded".
  void Execute();

private:
  // How a shape is painted when no path is being built (see Paint).
  enum TRule { rStroke, rFill, rBox };

  // ---- the playback loop
  void Dispatch(const mvx::emf::TEmfRecord& Record);
  void SetTextMode(bool On);
  void AfterState(const mvx::emf::TEmfRecord& Record);
  void DrawRecord(const mvx::emf::TEmfRecord& Record);
  void DrawPolyDraw(const mvx::emf::TEmfRecord& Record);
  void DrawBox(const mvx::emf::TEmfRecord& Record);
  void DrawArc(const mvx::emf::TEmfRecord& Record);
  void DrawAngleArc(const mvx::emf::TEmfRecord& Record);
  void PaintPath(uint32_t Type);
  void DrawBitmap(const mvx::emf::TEmfRecord& Record);
  void DrawText(const mvx::emf::TEmfRecord& Record);
  void DrawSmallText(const mvx::emf::TEmfRecord& Record);

  // ---- coordinates: logical units to canvas units
  TPDFPoint Canvas(double X, double Y) const;
  TPDFPoint Canvas(const TPoint& P) const { return Canvas(P.X, P.Y); }
  void CanvasBox(const TRect& Rect, TPDFPoint& TopLeft, TPDFPoint& BottomRight) const;
  // Canvas units per logical unit along x and y (magnitudes, world transform included).
  double SizeX() const;
  double SizeY() const;
  // Whether the world transform keeps the axes (no rotation or shear), so that boxes stay boxes.
  bool AxisAligned() const;
  // Whether the mapping mirrors one axis, which turns the direction of arcs.
  bool Mirrored() const;
  // The baseline's angle on the page in degrees counter-clockwise, the escapement included.
  double TextAngle() const;

  // ---- shapes (logical points)
  void MoveTo(const TPoint& P);
  void LineTo(const TPoint& P);
  void CurveTo(const TPoint& P1, const TPoint& P2, const TPoint& P3);
  void TurnedEllipse(double Left, double Top, double Right, double Bottom);
  void TurnedArc(double Cx, double Cy, double Rx, double Ry, double Start, double Sweep, bool Move);
  void TurnedRoundRect(double Left, double Top, double Right, double Bottom, double CornerW,
                       double CornerH);
  void PaintPathText(uint32_t Type);
  void DrawTurnedArc(uint32_t Type, const TRect& Rect, const TPoint& StartL, const TPoint& EndL);

  // ---- painting: the state a shape needs goes out before its path, its operator after it
  bool PenVisible() const;
  bool NullBrush() const;
  bool AlternateFill() const;
  void Shape(TRule Rule, const std::function<void()>& Draw);
  void Prepare(TRule Rule);
  void Paint(TRule Rule);
  void WritePen();
  void WriteFillColor(TColor Color);
  void ForgetGraphicsState();

  // ---- clip
  void OpenClip();
  void CloseClip();

  // ---- text
  void ApplyFont();
  // Wide text that the page font's encoding cannot hold, or whose characters are shown in
  // another order than they are stored (right-to-left text), is handed back in Unheld, and the
  // result is then empty.
  std::string DecodeText(const mvx::emf::TEmfRecord& Record, uint64_t Offset, uint32_t Count,
                         bool Wide, std::u16string* Unheld = nullptr, bool RightToLeft = false) const;
  void DrawUnheldText(TPoint Reference, const std::u16string& Text, const std::vector<int32_t>& Dx,
                      bool RightToLeft);
  double TextWidth(const std::string& Text) const;
  std::vector<double> TextShifts(const std::string& Text, const std::vector<int32_t>& Dx, double Spacing) const;
  TFontHandle& MeasureFont();
  TPDFPoint PlaceText(TPoint Reference, double Advance);
  TPDFPoint OnGdiBaseline(TPDFPoint P);

  TPDFPage& FPage;
  std::string FData;            // the EMF records
  TRect FBounds{0, 0, -1, -1};  // the header's bounds, device units
  double FK = 1;

  // Conversion state, reset by Execute.
  std::unique_ptr<mvx::emf::TEmfState> FState;
  bool FTextMode = false;
  bool FPathMode = false;
  // Lines of the path being built, kept off the page until a record paints or clips with it,
  // so that nothing written in between can split or end it.
  std::vector<std::string> FPath;
  // Text objects written inside the path being built, painted with it.
  std::vector<std::string> FPathText;
  // The clip: its path lines, whether it is in force for drawing, and whether its q is open
  // (it is closed around text and set up again after it).
  std::vector<std::string> FClipLines;
  bool FClipActive = false;
  bool FClipOpen = false;
  // What is in force on the page; -1 (or an empty dash) is not known, as after a Q.
  int64_t FStrokeWritten = -1;
  int64_t FFillWritten = -1;
  double FWidthWritten = -1;
  std::string FDashWritten;
  // The GDI font last applied to the page, at what size, and whether it must be applied again.
  TLogFont FFont;
  double FFontSize = 0;
  bool FFontChanged = true;
  bool FFontApplied = false;
  bool FWingdings = false;
  std::array<int32_t, 256> FCharWidths{};
  // The character widths of each page font (its index in the document's list) at each size
  // met on this page.
  struct TWidthTable {
    int32_t Font = -1;
    double Size = 0;
    std::array<int32_t, 256> Widths{};
  };
  std::vector<TWidthTable> FWidthTables;
  std::shared_ptr<TFontHandle> FMeasure;  // realised on first use for the current font
  // The ascent of FMeasure (kept with the handle it was read from): every text record asks.
  std::shared_ptr<TFontHandle> FAscentOf;
  int32_t FAscent = 0;
};
