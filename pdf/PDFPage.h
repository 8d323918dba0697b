// TPDFPage: one page of a PDF document being written (or one form XObject). It collects the
// page's content stream as operator lines, tracks the text and graphics state that decides
// which lines are needed, records the fonts, images and annotations it uses, and writes its
// resources, content stream and page (or form) dictionary when the document asks.
#pragma once

#include <array>
#include <cstdint>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "pdf/PDFAnnotation.h"
#include "pdf/PDFFormFields.h"
#include "pdf/PDFUtils.h"
#include "platform/Types.h"
#include "platform/graphics/Font.h"

class TMetafile;
class TMetafileCanvas;
class TPDFDocument;
class TPDFFont;
class TPDFImage;
class TPDFPage;

namespace mvx {
inline constexpr const char* SPdfTextObjectTwice = "Cannot begin text object twice";
inline constexpr const char* SPdfTextObjectOpen = "Text object inited";
inline constexpr const char* SPdfTextObjectClosed = "Text object not inited";
inline constexpr const char* SPdfNoActiveFont = "Active font not setting";
inline constexpr const char* SPdfPageInProgress = "Page in progress";
inline constexpr const char* SPdfUrlOnForm = "Cannot create URL to watermark";
inline constexpr const char* SPdfLinkOnForm = "Cannot create \"Link To Page\" to watermark";
inline constexpr const char* SPdfCanvasExists = "Canvas for this page already created";
}  // namespace mvx

// A link found in a text: its rectangle in canvas units and its address.
struct TPDFAutoLink {
  TRect Rect;
  std::string Url;
};

// Page coordinates are points from the bottom-left corner, y upwards; the operations named
// Canvas... take canvas units (points x Resolution / 72) from the top-left corner, y downwards.
// Refusals raise TPDFException with the messages above and change nothing. The page borrows its
// document and the fonts and images of the document's lists; it owns its content, annotations
// and canvas.
class TPDFPage {
public:
  // Takes the document's next object number and writes the page's opening q.
  TPDFPage(TPDFDocument& Document, bool IsForm);
  ~TPDFPage();
  TPDFPage(const TPDFPage&) = delete;
  TPDFPage& operator=(const TPDFPage&) = delete;

  TPDFDocument& Document() const { return FDocument; }
  bool IsForm() const { return FIsForm; }
  int32_t ObjectNumber() const { return FObjectNumber; }
  // Size in points.
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  uint8_t Orientation() const { return FOrientation; }
  double Scale() const { return FScale; }
  // False: SetActiveFont leaves fake bold and italic, underline and strike-out as they are.
  bool StyleSimulation() const { return FStyleSimulation; }
  void SetStyleSimulation(bool Value) { FStyleSimulation = Value; }
  // A form whose content is saved as one line (field appearances).
  bool SingleLineContent() const { return FSingleLineContent; }
  void SetSingleLineContent(bool Value) { FSingleLineContent = Value; }
  bool InTextObject() const { return FInTextObject; }
  double FontSize() const { return FFontSize; }
  const std::vector<std::string>& Content() const { return FContent; }
  const std::vector<TPDFFont*>& FontsUsed() const { return FFontsUsed; }

  // ---- Canvas and page coordinates. Each conversion to the page marks drawing begun.
  double CanvasToPdfX(double X);
  double CanvasToPdfY(double Y);
  double PdfToCanvasX(double X) const { return X * FScale; }
  double PdfToCanvasY(double Y) const { return (FHeight - Y) * FScale; }

  // ---- Paths in page coordinates; all but Clip refused inside a text object.
  void MoveTo(double X, double Y);
  void LineTo(double X, double Y);
  void CurveTo(double X1, double Y1, double X2, double Y2, double X3, double Y3);
  void Rectangle(double X, double Y, double W, double H);
  void ClosePath();
  void NewPath();
  void Clip();
  void Stroke();
  void Fill();
  void EoFill();
  void FillAndStroke();
  void EoFillAndStroke();
  // The bounding box's ellipse as one m and four c lines, not closed.
  void Ellipse(double X1, double Y1, double X2, double Y2);
  // Angles in degrees, clockwise in page coordinates; returns the start point.
  TPDFPoint ArcByAngles(double X1, double Y1, double X2, double Y2, double A1, double A2);
  // From the radial point (X3, Y3) to (X4, Y4); returns the start point.
  TPDFPoint ArcByPoints(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4,
                        double Y4);
  // The arc, one radius to the centre, and the other radius as a second subpath.
  void Pie(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4, double Y4);

  // ---- The same in canvas coordinates.
  void CanvasMoveTo(double X, double Y);
  void CanvasLineTo(double X, double Y);
  void CanvasCurveTo(double X1, double Y1, double X2, double Y2, double X3, double Y3);
  // Written from the top-left corner with a negative height, whatever the corners' order.
  void CanvasRectangle(double X1, double Y1, double X2, double Y2);
  void CanvasEllipse(double X1, double Y1, double X2, double Y2);
  // Angles counter-clockwise as on the screen; the start point is returned in canvas units.
  TPDFPoint CanvasArcByAngles(double X1, double Y1, double X2, double Y2, double Start, double End);
  TPDFPoint CanvasArcByPoints(double X1, double Y1, double X2, double Y2, double X3, double Y3,
                              double X4, double Y4);
  void CanvasPie(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4,
                 double Y4);
  void CanvasRoundRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t W, int32_t H);

  // ---- Graphics state.
  void GStateSave();
  // At depth 1 nothing happens: the page's own opening q is closed only by Save.
  void GStateRestore();
  void Concat(double A, double B, double C, double D, double E, double F);
  void Translate(double X, double Y);
  void Rotate(double Angle);
  // Canvas units; written on every call.
  void SetLineWidth(double Width);
  // Written only when it differs from the pattern in force, for example "[8 2 2 2] 0".
  void SetDash(const std::string& Pattern);
  void NoDash();
  // Components 0..1; written on every call.
  void SetRGBFillColor(double R, double G, double B);
  void SetRGBStrokeColor(double R, double G, double B);
  void SetRGBColor(double R, double G, double B);
  // Content lines, written unchanged.
  void AppendLine(const std::string& Text) { FContent.push_back(Text); }
  void AppendLine(std::string&& Text) { FContent.push_back(std::move(Text)); }
  // Removes the lines from Index on and hands them back (a metafile path is kept apart until it
  // is painted); nothing when Index is at or past the end.
  std::vector<std::string> TakeLines(size_t Index);

  // ---- Text state and text objects. SetActiveFont, SetCharacterSpacing and
  // SetTextRenderingMode bracket their line with BT and ET outside a text object without
  // opening one; the matrix operations are refused outside one.
  void BeginText();
  void EndText();
  // Style bits: bold, italic, underline, strike-out. The document's font list chooses the font.
  void SetActiveFont(const std::string& Name, TFontStyles Style, int32_t Charset, double Size);
  void SetCharacterSpacing(double Spacing);  // canvas units
  void SetHorizontalScaling(double Percent);
  void SetTextRenderingMode(int32_t Mode);
  void SetTextMatrix(double A, double B, double C, double D, double E, double F);
  // The text matrix becomes the given matrix times the current one.
  void ConcatTextMatrix(double A, double B, double C, double D, double E, double F);
  void SetTextPosition(double X, double Y);
  // The canvas point is the top of the text line; the baseline lies one font size below.
  void CanvasSetTextPosition(double X, double Y);
  void SetTextRotation(double Angle);
  // Skew angles in degrees; with fake italic on, the text is slanted by 7 degrees more (once,
  // however often this is called).
  void SetTextSkew(double Alpha, double Beta);
  void ResetTextMatrix();
  const TPDFMatrix& TextMatrix() const { return FTextMatrix; }

  // ---- Text showing. Single-byte text in the current font's encoding.
  // Shifts, when given, move the text along its line in front of the bytes they are given for:
  // Shifts[i] canvas units (to the right) before byte i, written as the numbers of a TJ array.
  // Without shifts, or with none that moves a glyph, the text is one Tj.
  void ShowText(const std::string& Text, std::span<const double> Shifts = {});
  void ShowTextAt(const std::string& Text, double X, double Y, double Angle, std::span<const double> Shifts = {});
  // (X, Y) is the top-left of the text in canvas units; unrotated text may become links.
  void TextOut(double X, double Y, double Angle, const std::string& Text, std::span<const double> Shifts = {});
  // The codes of Text in the current font's encoding; false when a character has none there.
  bool EncodeText(std::u16string_view Text, std::string& Bytes) const;
  // Text that the current font's encoding cannot hold, in the document's Unicode font
  // of the face and style the current font was asked for, placed like TextOut. Advances
  // are the canvas-unit advances of the UTF-16 units in logical order (the second half of a
  // surrogate pair advances 0); the characters stand in the visual order of the bidi algorithm
  // (a right-to-left paragraph when RightToLeft), each where the advances before it put it.
  // The current font is in force again afterwards.
  void TextOutUnicode(double X, double Y, double Angle, std::u16string_view Text,
                      std::span<const double> Advances, bool RightToLeft);
  // Vertical 0 top, 1 middle, 2 bottom; horizontal 0 left, 1 centre, 2 right.
  void TextBox(const TRect& Rect, const std::string& Text, int32_t Vertical, int32_t Horizontal);
  // The links unrotated text at (X, Y) becomes when the document's AutoCreateURL is on: the
  // first word of each address prefix ("http://", "www.", ...) that begins the text or follows
  // a blank, in prefix order, with its rectangle in canvas units.
  std::vector<TPDFAutoLink> FindAutoLinks(const std::string& Text, double X, double Y) const;
  // Canvas units; the empty text measures minus the character spacing.
  double GetTextWidth(const std::string& Text) const;
  // Advance of every code in thousandths of canvas units.
  void GetCharWidths(std::array<int32_t, 256>& Widths) const;

  // ---- Images: index Index of the document's image list; "Out of range" otherwise.
  void ShowImage(int32_t Index, double X, double Y, double W, double H, double Angle);
  // (X, Y) is the top-left corner in canvas units.
  void CanvasShowImage(int32_t Index, double X, double Y, double W, double H, double Angle);

  // ---- Links and fields. The page owns every annotation added to it; the document owns the
  // actions. Links are refused on forms ("Cannot create URL to watermark", "Cannot create "Link
  // To Page" to watermark"), and a refused link adds nothing.
  // A link over Rect (canvas units) that opens Url ("URL cannot be empty").
  TPDFActionAnnotation& SetUrl(const TRect& Rect, const std::string& Url);
  // A link over Rect that opens page PageIndex (zero-based) of the document with TopOffset
  // canvas units below its top edge at the top of the window ("PageIndex cannot be negative",
  // "Top Offset cannot be negative").
  TPDFActionAnnotation& SetLinkToPage(const TRect& Rect, int32_t PageIndex, int32_t TopOffset);
  // A form field of class TControl (TPDFCheckBox, TPDFEdit, TPDFComboBox) named Name over Rect
  // (canvas units), owned by the page and listed in the document's interactive form.
  template <class TControl> TControl& CreateControl(const std::string& Name, const TRect& Rect) {
    return static_cast<TControl&>(AddControl(std::make_unique<TControl>(this, Name), Rect));
  }
  TPDFCustomAnnotation& AddAnnotation(std::unique_ptr<TPDFCustomAnnotation> Annotation);
  int32_t AnnotationCount() const { return int32_t(FAnnotations.size()); }
  TPDFCustomAnnotation& Annotation(int32_t Index) const { return *FAnnotations.at(size_t(Index)); }
  void ClearAnnotations() { FAnnotations.clear(); }

  // ---- Page size ("Page in progress" once drawing has begun) and canvas.
  // Codes 1 to 19 of the paper table; other codes keep the size.
  void SetPageSize(int32_t Code);
  void SetHeight(double Value);  // canvas units
  void SetWidth(double Value);   // canvas units
  // 0 portrait, 1 landscape.
  void SetOrientation(uint8_t Value);
  int32_t GetHeight() const;  // canvas units
  int32_t GetWidth() const;   // canvas units
  // A metafile canvas for the page's drawing; "Canvas for this page already created".
  void CreateCanvas();
  // Borrowed; null without a canvas.
  TMetafileCanvas* Canvas() const { return FCanvas.get(); }
  // Converts what was drawn on the canvas into content placed before the lines written so far;
  // afterwards the page has no canvas.
  void CloseCanvas();
  // Drops the canvas without converting it.
  void DeleteCanvas();

  // ---- Writing, called by the document.
  // Numbers the fonts and annotations used and writes the images not written yet.
  void PrepareObjects();
  // Writes the annotations, the resources object, the content stream and the page (or form)
  // object; the content is empty afterwards.
  void Save();
  // Starts deflating the content as Save would write it now (what is open closed) on the
  // document's deflate thread, for a page that is done with while the next ones are drawn; Save takes the
  // result when it writes that very content, else compresses it itself. Nothing without Flate
  // compression.
  void PrepareContent();

private:
  // The content lines, each ended by CR LF.
  std::string JoinedContent() const;
  void CheckOutsideText() const;
  void CheckInsideText() const;
  void CheckFont() const;
  void CheckNotBegun() const;
  void AppendArcSegment(bool First, double Cx, double Cy, double Rx, double Ry, double Start,
                        double Sweep);
  void ArcFromAngles(double Cx, double Cy, double Rx, double Ry, double Start, double Sweep);
  void WriteTextMatrix();
  void DrawTextLine(double X, double Y, double Length, double Thickness, double Angle);
  // The underline and strike-out bars of text Length points long shown at the text matrix's
  // origin; the text object is closed for them and opened again.
  void DrawTextBars(double Length);
  void ShowUnicodeText(std::u16string_view Text, std::span<const double> Advances,
                       bool RightToLeft);
  void WriteStreamPart();
  TPDFActionAnnotation& AddLink(const TRect& Rect, std::unique_ptr<TPDFAction> Action);
  TPDFControl& AddControl(std::unique_ptr<TPDFControl> Control, const TRect& Rect);

  TPDFDocument& FDocument;
  bool FIsForm;
  int32_t FObjectNumber = 0;
  int32_t FResourcesNumber = 0;
  int32_t FContentNumber = 0;
  int32_t FWidth = 595;
  int32_t FHeight = 842;
  uint8_t FOrientation = 0;
  double FScale = 1;
  bool FDrawingBegun = false;
  int32_t FSaveDepth = 0;
  bool FInTextObject = false;
  bool FFontSet = false;
  int32_t FCurrentFont = -1;
  TPDFFont* FFont = nullptr;  // the document's font at FCurrentFont
  std::string FRequestedFace;  // what SetActiveFont was asked for, for the Unicode font
  TFontStyles FRequestedStyle;
  double FFontSize = 10;
  double FCharacterSpacing = 0;  // points
  double FHorizontalScaling = 100;
  int32_t FRenderingMode = 0;
  std::string FDashPattern = "[] 0";
  TPDFMatrix FTextMatrix;  // as last written
  TPDFMatrix FTextBase;    // the same without the fake italic slant
  bool FSlanted = false;   // the slant is applied
  double FCurrentRotation = 0;
  double FRequestedRotation = 0;
  bool FFakeBold = false;
  bool FFakeItalic = false;
  bool FUnderline = false;
  bool FStrikeOut = false;
  bool FStyleSimulation = true;
  bool FSingleLineContent = false;
  bool FUsesText = false;
  bool FUsesGrayImage = false;
  bool FUsesColourImage = false;
  std::vector<std::string> FContent;
  // The content PrepareContent deflates, and the deflated bytes to come.
  std::string FPreparedText;
  std::future<std::string> FPrepared;
  std::vector<std::unique_ptr<TPDFCustomAnnotation>> FAnnotations;
  std::vector<TPDFFont*> FFontsUsed;    // not owned
  std::vector<TPDFImage*> FImagesUsed;  // not owned
  std::unique_ptr<TMetafile> FMetafile;
  std::unique_ptr<TMetafileCanvas> FCanvas;  // records into FMetafile
};

// The document's pages in order (owning).
class TPDFPages {
public:
  explicit TPDFPages(TPDFDocument& Document, bool IsForm = false)
      : FDocument(Document), FIsForm(IsForm) {}
  TPDFPage& Add();
  void Clear() { FPages.clear(); }
  int32_t Count() const { return int32_t(FPages.size()); }
  TPDFPage& Page(int32_t Index) const { return *FPages.at(size_t(Index)); }
  int32_t IndexOf(const TPDFPage* Page) const;

private:
  TPDFDocument& FDocument;
  bool FIsForm;
  std::vector<std::unique_ptr<TPDFPage>> FPages;
};
