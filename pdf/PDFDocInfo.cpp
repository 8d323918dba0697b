/*
 * Fills and copies the document information values and formats a date the way a PDF file stores
 * it.
 */
#include "pdf/PDFDocInfo.h"

#include "pdf/PDFUtils.h"

TPDFDocInfo::TPDFDocInfo() : FCreationDate(Now()) {}

void TPDFDocInfo::Assign(const TPersistent* Source) {
  const auto* Info = dynamic_cast<const TPDFDocInfo*>(Source);
  // Any other source, null included, is left to the base class.
  if (!Info) {
    TPersistent::Assign(Source);
    return;
  }
  FCreator = Info->FCreator;
  FCreationDate = Info->FCreationDate;
  FAuthor = Info->FAuthor;
  FTitle = Info->FTitle;
  FSubject = Info->FSubject;
  FKeywords = Info->FKeywords;
}

std::string mvx::PdfDateText(TDateTime Value) {
  int32_t Year, Month, Day, Hour, Min, Sec, MSec;
  DecodeDate(Value, Year, Month, Day);
  DecodeTime(Value, Hour, Min, Sec, MSec);
  // Fixed widths keep the fields at known positions: 9:05:03 ends the text as 090503.
  return "D:" + PadNumber(Year, 4) + PadNumber(Month, 2) + PadNumber(Day, 2) + PadNumber(Hour, 2) +
         PadNumber(Min, 2) + PadNumber(Sec, 2);
}
