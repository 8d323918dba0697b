// TPDFPage: one page of a PDF document being written (or one form XObject). It collects the
// page's content stream as operator lines, records the images it shows, and writes its
// resources, content stream and page dictionary when the document asks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TPDFDocument;
class TPDFImage;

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
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  void SetWidth(int32_t Value) { FWidth = Value; }
  void SetHeight(int32_t Value) { FHeight = Value; }
  double Scale() const { return FScale; }

  // Content lines, written unchanged.
  void AppendLine(const std::string& Text) { FContent.push_back(Text); }
  const std::vector<std::string>& Content() const { return FContent; }
  void GStateSave();
  // At depth 1 nothing happens: the page's own opening q is closed only by Save.
  void GStateRestore();
  // Shows image Index of the document's image list in the rectangle (x, y, w, h) in points,
  // rotated by Angle degrees about (x, y). Raises "Out of range" for a bad index.
  void ShowImage(int32_t Index, double X, double Y, double W, double H, double Angle);

  // Ends the drawing of the canvas. Nothing is drawn through a canvas yet, so this only marks
  // the page closed.
  void CloseCanvas() {}
  // Writes every image this page shows that is not written yet.
  void PrepareObjects();
  // Writes the resources object, the content stream and the page (or form) object.
  void Save();

private:
  void WriteStreamPart();

  TPDFDocument& FDocument;
  bool FIsForm;
  int32_t FObjectNumber = 0;
  int32_t FResourcesNumber = 0;
  int32_t FContentNumber = 0;
  int32_t FWidth = 595;
  int32_t FHeight = 842;
  double FScale = 1;
  int32_t FSaveDepth = 0;
  bool FUsesText = false;
  bool FUsesGrayImage = false;
  bool FUsesColourImage = false;
  std::vector<std::string> FContent;
  std::vector<TPDFImage*> FImagesUsed;  // not owned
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
