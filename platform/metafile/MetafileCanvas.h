// TMetafileCanvas: a canvas that records what is drawn on it as enhanced-metafile records and
// hands them to its TMetafile when it is destroyed (or Close() is called).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/metafile/EmfState.h"

class TMetafile;

// Records in the logical units of its own mapping (MM_TEXT: reference-device pixels). Objects
// are created when a drawing record first needs them, selected, and deleted once replaced;
// clear pens and brushes are the stock NULL_PEN and NULL_BRUSH. Text records always carry the
// advance of every character; pictures become stretch-DIB-bits records of 24-bit pixels, with
// any transparency flattened over white. Borrows the metafile (which must outlive it) and the
// reference device, if any, whose capabilities it reports; without one it stands for the
// screen.
class TMetafileCanvas : public TCanvas {
public:
  explicit TMetafileCanvas(TMetafile& Metafile, const TCanvas* ReferenceDevice = nullptr);
  ~TMetafileCanvas() override;

  // Ends the recording: the records go to the metafile. Drawing afterwards is ignored.
  void Close();

  void MoveTo(int32_t X, int32_t Y) override;
  void LineTo(int32_t X, int32_t Y) override;
  void Polyline(std::span<const TPoint> Points) override;
  void Polygon(std::span<const TPoint> Points) override;
  void PolyBezier(std::span<const TPoint> Points) override;
  void Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) override;
  using TCanvas::Rectangle;
  void RoundRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3) override;
  void Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) override;
  using TCanvas::Ellipse;
  void Arc(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4, int32_t Y4) override;
  void Chord(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4, int32_t Y4) override;
  void Pie(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4, int32_t Y4) override;
  void FillRect(const TRect& R) override;
  void DrawFocusRect(const TRect& R) override;
  bool ExtTextOut(int32_t X, int32_t Y, uint32_t Options, const TRect* Rect, std::u16string_view Text,
                  std::span<const int32_t> Dx) override;
  using TCanvas::ExtTextOut;
  void DrawImageBits(const TRect& Dest, const TImageBits& Bits, const TRect& Source) override;
  TDeviceCaps DeviceCaps() const override;

  void SetTextAlign(uint32_t Value) override;
  void SetBkMode(int32_t Value) override;
  void SetBkColor(TColor Value) override;
  void SetBrushOrigin(TPoint Value) override;
  int32_t SaveDC() override;
  bool RestoreDC(int32_t Saved) override;
  int32_t IntersectClipRect(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) override;
  int32_t ExcludeClipRect(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) override;
  int32_t SelectClipRect(const TRect* Rect, int32_t Mode = RGN_COPY) override;
  void SetMapMode(int32_t Value) override;
  void SetWindowOrg(int32_t X, int32_t Y) override;
  bool SetWindowExt(int32_t X, int32_t Y) override;
  void SetViewportOrg(int32_t X, int32_t Y) override;
  bool SetViewportExt(int32_t X, int32_t Y) override;

private:
  // What the records have selected so far; saved and restored with SAVEDC and RESTOREDC.
  struct TSelection {
    uint32_t Pen = 0x80000000u | 7;     // BLACK_PEN
    uint32_t Brush = 0x80000000u | 0;   // WHITE_BRUSH
    uint32_t Font = 0x80000000u | 13;   // SYSTEM_FONT
    mvx::emf::TEmfPen PenValue;
    mvx::emf::TEmfBrush BrushValue{mvx::emf::BS_SOLID, 0xFFFFFF, 0};
    TLogFont FontValue;
    bool FontValid = false;
    uint32_t TextColor = 0;
    int32_t Rop2 = 13;
  };

  void Emit(std::string Record);
  void SelectPen();
  void SelectBrush();
  void SelectFont();
  void SelectTextColor();
  void SelectRop2();
  uint32_t CreateObjectSlot();
  void Select(uint32_t Index);
  void Release(uint32_t Index);
  void SelectStock(uint32_t& Selected, uint32_t Stock);
  void FreePendingObjects();
  // Bounds, in device pixels, of a logical box (right and bottom excluded) widened by the pen.
  void AddBounds(const TRect& Logical, bool WithPen);
  void AddDeviceBounds(const TRect& Device);
  TRect InclusiveDeviceBox(const TRect& Logical) const;
  int32_t PenReach() const;
  void AddPointBounds(std::span<const TPoint> Points);
  void PolyRecord(uint32_t Type16, uint32_t Type32, std::span<const TPoint> Points);
  void BoxRecord(uint32_t Type, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
  void ArcRecord(uint32_t Type, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4,
                 int32_t Y4);

  TMetafile* FMetafile;
  const TCanvas* FReference;
  bool FClosed = false;
  bool FRestoring = false;
  std::string FBody;
  uint32_t FRecordCount = 0;
  TSelection FSelection;
  std::vector<TSelection> FSavedSelections;
  std::vector<bool> FSlots;            // index 0 is never used
  std::vector<uint32_t> FPendingFree;  // replaced objects a saved state may still select
  uint32_t FHandles = 1;
  bool FHasBounds = false;
  TRect FBounds;
};
