#include "pdf/EMWParser.h"

#include "pdf/PDFDocument.h"
#include "pdf/PDFException.h"
#include "pdf/PDFPage.h"
#include "platform/Numbers.h"
#include "platform/graphics/DeviceResolution.h"
#include "platform/metafile/Metafile.h"

namespace {
constexpr const char* SMetafileNotLoaded = "Metafile not loaded";
}

TEMWParser::TEMWParser(TPDFPage& Page)
    : FPage(Page), FK(double(Page.Document().Resolution()) / GetScreenPixelsPerInch()) {}

TEMWParser::~TEMWParser() = default;

void TEMWParser::LoadMetafile(TMetafile& Metafile) {
  Metafile.SetEnhanced(true);
  FData = Metafile.EnhancedData();
  FBounds = Metafile.Header().Bounds;
}

void TEMWParser::GetMetafileSize(int32_t& Width, int32_t& Height) const {
  if (FData.empty())
    throw TPDFException(SMetafileNotLoaded);
  Width = int32_t(Round(FBounds.Right * FK) + 1);
  Height = int32_t(Round(FBounds.Bottom * FK) + 1);
}

void TEMWParser::Execute() {
  if (FData.empty())
    throw TPDFException(SMetafileNotLoaded);
}
