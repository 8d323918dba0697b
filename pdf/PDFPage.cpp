#include "pdf/PDFPage.h"

#include <algorithm>
#include <cmath>

#include "pdf/CompressionStream.h"
#include "pdf/PDFDocument.h"
#include "pdf/PDFException.h"
#include "pdf/PDFUtils.h"

TPDFPage::TPDFPage(TPDFDocument& Document, bool IsForm)
    : FDocument(Document), FIsForm(IsForm), FObjectNumber(Document.NewObjectNumber()),
      FScale(Document.Resolution() / 72.0) {
  AppendLine("q");
  FSaveDepth = 1;
}

TPDFPage::~TPDFPage() = default;

void TPDFPage::GStateSave() {
  AppendLine("q");
  ++FSaveDepth;
}

void TPDFPage::GStateRestore() {
  if (FSaveDepth == 1)
    return;
  AppendLine("Q");
  --FSaveDepth;
}

void TPDFPage::ShowImage(int32_t Index, double X, double Y, double W, double H, double Angle) {
  TPDFImages& Images = FDocument.Images();
  if (Index < 0 || Index >= Images.Count())
    throw TPDFException(mvx::SPdfOutOfRange);
  TPDFImage& Image = Images.Image(Index);
  if (Image.IsGray())
    FUsesGrayImage = true;
  else
    FUsesColourImage = true;
  GStateSave();
  AppendLine("1 0 0 1 " + FormatNumber(X) + " " + FormatNumber(Y) + " cm");
  if (std::fabs(Angle) > 0.001) {
    double Cos = 0, Sin = 0;
    RotatePoint(Cos, Sin, 1, 0, Angle);
    AppendLine(FormatNumber(Cos) + " " + FormatNumber(Sin) + " " + FormatNumber(-Sin) + " " +
               FormatNumber(Cos) + " 0 0 cm");
  }
  AppendLine(FormatNumber(W) + " 0 0 " + FormatNumber(H) + " 0 0 cm");
  AppendLine("/" + Image.Name() + " Do");
  GStateRestore();
  if (std::find(FImagesUsed.begin(), FImagesUsed.end(), &Image) == FImagesUsed.end())
    FImagesUsed.push_back(&Image);
}

void TPDFPage::PrepareObjects() {
  for (TPDFImage* Image : FImagesUsed)
    Image->Save(FDocument);
}

// The content stream's dictionary entries, data and "endstream"; the caller has opened the
// object and closes it.
void TPDFPage::WriteStreamPart() {
  std::string Text;
  for (const std::string& Line : FContent)
    Text += Line + "\r\n";
  FContent.clear();
  const int32_t Holder = FIsForm ? FObjectNumber : FContentNumber;
  if (FDocument.Compression() == ctFlate) {
    TMemoryStream Data;
    {
      TCompressionStream Deflate(Data);
      Deflate.WriteString(Text);
      Deflate.Finish();
    }
    FDocument.EncryptStream(Data, Holder);
    FDocument.WriteText("/Length " + std::to_string(Data.Size()));
    FDocument.WriteText("/Filter /FlateDecode");
    FDocument.CloseDictionary();
    FDocument.BeginStream();
    FDocument.WriteBytes(Data.Memory(), Data.Size());
  } else {
    const std::string Encrypted = FDocument.EncryptString(Text, Holder);
    FDocument.WriteText("/Length " + std::to_string(Encrypted.size()));
    FDocument.CloseDictionary();
    FDocument.BeginStream();
    FDocument.WriteText(Encrypted, false);
  }
  FDocument.WriteText("");
  FDocument.EndStream();
}

void TPDFPage::Save() {
  PrepareObjects();
  while (FSaveDepth > 1)
    GStateRestore();
  FResourcesNumber = FDocument.NewObjectNumber();
  if (!FIsForm)
    FContentNumber = FDocument.NewObjectNumber();
  FSaveDepth = 2;
  GStateRestore();

  std::string ProcSet = " /ProcSet [/PDF ";
  if (FUsesText)
    ProcSet += "/Text ";
  if (FUsesGrayImage)
    ProcSet += "/ImageB ";
  if (FUsesColourImage)
    ProcSet += "/ImageC ";
  FDocument.StartObject(FResourcesNumber);
  FDocument.WriteText(ProcSet + "]");
  if (!FImagesUsed.empty()) {
    FDocument.WriteText(" /XObject <<");
    for (const TPDFImage* Image : FImagesUsed)
      FDocument.WriteText("/" + Image->Name() + " " + std::to_string(Image->ObjectNumber()) +
                          " 0 R");
    FDocument.WriteText(">>");
  }
  FDocument.CloseDictionary();
  FDocument.CloseObject();

  if (FIsForm) {
    FDocument.StartObject(FObjectNumber);
    FDocument.WriteText("/Type /XObject");
    FDocument.WriteText("/Subtype /Form");
    FDocument.WriteText("/Resources " + std::to_string(FResourcesNumber) + " 0 R");
    FDocument.WriteText("/Matrix [1 0 0 1 0 0 ]");
    FDocument.WriteText("/BBox [0 0 " + std::to_string(FWidth) + " " + std::to_string(FHeight) +
                        "]");
    WriteStreamPart();
    FDocument.CloseObject();
    return;
  }
  FDocument.StartObject(FContentNumber);
  WriteStreamPart();
  FDocument.CloseObject();
  FDocument.StartObject(FObjectNumber);
  FDocument.WriteText("/Type /Page");
  FDocument.WriteText("/Parent " + std::to_string(FDocument.PagesNumber()) + " 0 R");
  FDocument.WriteText("/Resources " + std::to_string(FResourcesNumber) + " 0 R");
  FDocument.WriteText("/Contents [" + std::to_string(FContentNumber) + " 0 R]");
  FDocument.WriteText("/MediaBox [0 0 " + std::to_string(FWidth) + " " + std::to_string(FHeight) +
                      "]");
  FDocument.CloseDictionary();
  FDocument.CloseObject();
}

TPDFPage& TPDFPages::Add() {
  FPages.push_back(std::make_unique<TPDFPage>(FDocument, FIsForm));
  return *FPages.back();
}

int32_t TPDFPages::IndexOf(const TPDFPage* Page) const {
  for (size_t I = 0; I < FPages.size(); ++I)
    if (FPages[I].get() == Page)
      return int32_t(I);
  return -1;
}
