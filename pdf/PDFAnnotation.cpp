/*
 * Turns links and the actions behind them into PDF objects. An annotation converts its canvas
 * rectangle to page points and hands its action to the document, which owns and numbers it; the
 * annotation keeps only a pointer and writes a reference. Each Save opens a numbered object,
 * writes its entries and closes it through the document, so the document must be open.
 */
#include "pdf/PDFAnnotation.h"

#include <algorithm>

#include "pdf/PDFDocument.h"
#include "pdf/PDFException.h"
#include "pdf/PDFPage.h"
#include "pdf/PDFUtils.h"
#include "platform/Numbers.h"

// ---- Annotations ------------------------------------------------------------------------------

TPDFCustomAnnotation::TPDFCustomAnnotation(TPDFPage* Page) : FPage(Page) {
  if (Page == nullptr)
    throw TPDFException(mvx::SPdfAnnotationOwner);
}

void TPDFCustomAnnotation::SetRect(const TRect& CanvasRect) {
  double X1 = CanvasRect.Left, Y1 = CanvasRect.Top, X2 = CanvasRect.Right, Y2 = CanvasRect.Bottom;
  NormalizeRealCoords(X1, Y1, X2, Y2);
  // PDF y grows upwards, so the smaller canvas y becomes FTop, the larger PDF value.
  FLeft = int32_t(Round(FPage->CanvasToPdfX(X1)));
  FTop = int32_t(Round(FPage->CanvasToPdfY(Y1)));
  FBottom = int32_t(Round(FPage->CanvasToPdfY(Y2)));
  FRight = int32_t(Round(FPage->CanvasToPdfX(X2)));
}

// The enumerator is the bit position: afPrint (2) with afReadOnly (6) gives 4 + 64 = 68.
int32_t TPDFCustomAnnotation::FlagsValue() const {
  int32_t Value = 0;
  for (int32_t Bit = afInvisible; Bit <= afReadOnly; ++Bit)
    if (FFlags.Contains(TPDFAnnotationFlag(Bit)))
      Value |= 1 << Bit;
  return Value;
}

std::string TPDFCustomAnnotation::RectEntry() const {
  return "/Rect [" + std::to_string(FLeft) + " " + std::to_string(FBottom) + " " +
         std::to_string(FRight) + " " + std::to_string(FTop) + "]";
}

void TPDFActionAnnotation::SetAction(std::unique_ptr<TPDFAction> Action) {
  // The pointer holds until the document clears its action list, when the document is finished,
  // cancelled or started anew.
  FAction = &Page().Document().RegisterAction(std::move(Action));
}

void TPDFActionAnnotation::Save() {
  TPDFDocument& Document = Page().Document();
  // Scales one colour byte to the range 0 to 1. The lowest byte is written first, as red, so the
  // default 0x00FFFF gives 1, 1, 0, which is yellow.
  const auto Component = [](TColor Color, int Shift) {
    return FormatNumber(((Color >> Shift) & 0xFF) / 255.0);
  };
  int32_t Number = ObjectNumber();
  Document.StartObject(Number);
  // StartObject may have assigned a new number to the local variable, so it is stored back.
  SetObjectNumber(Number);
  Document.WriteText("/Type /Annot");
  Document.WriteText("/Subtype /Link");
  Document.WriteText("/Border " + Border());
  Document.WriteText("/F " + std::to_string(FlagsValue()));
  Document.WriteText("/C [" + Component(Color(), 0) + " " + Component(Color(), 8) + " " +
                     Component(Color(), 16) + " ]");
  Document.WriteText(RectEntry());
  if (FAction != nullptr)
    Document.WriteText("/A " + std::to_string(FAction->ObjectNumber()) + " 0 R");
  Document.CloseDictionary();
  Document.CloseObject();
}

// ---- Actions ----------------------------------------------------------------------------------

void TPDFAction::SetNext(std::unique_ptr<TPDFAction> Action) {
  // Without this, setting a null action would make Next() fall back to the follower registered
  // earlier.
  FNext = nullptr;
  FPendingNext = std::move(Action);
}

std::unique_ptr<TPDFAction> TPDFAction::TakePendingNext() {
  // Leaves the pending pointer null, so a second call yields nothing and Next() then relies on
  // AttachNext.
  return std::move(FPendingNext);
}

void TPDFAction::WriteNextEntry() {
  const TPDFAction* Following = Next();
  // An unnumbered follower is left out, since a reference to object 0 would lead nowhere.
  if (Following != nullptr && Following->ObjectNumber() > 0)
    FDocument->WriteText("/Next " + std::to_string(Following->ObjectNumber()) + " 0 R");
}

void TPDFURLAction::SetURL(const std::string& Value) {
  if (Value.empty())
    throw TPDFException(mvx::SPdfEmptyUrl);
  FURL = Value;
}

void TPDFURLAction::Save() {
  TPDFDocument& D = *Document();
  int32_t Number = ObjectNumber();
  D.StartObject(Number);
  // The object number takes part in the encryption, so it must be the one this object is written
  // under. Escaping comes last because encrypted bytes may include parentheses.
  D.WriteText("/S /URI /URI (" + EscapeString(D.EncryptString(FURL, Number)) + ")");
  WriteNextEntry();
  D.CloseDictionary();
  D.CloseObject();
}

void TPDFGoToPageAction::SetPageIndex(int32_t Value) {
  if (Value < 0)
    throw TPDFException(mvx::SPdfNegativePageIndex);
  FPageIndex = Value;
}

void TPDFGoToPageAction::SetTopOffset(int32_t Value) {
  if (Value < 0)
    throw TPDFException(mvx::SPdfNegativeTopOffset);
  FTopOffset = Value;
}

void TPDFGoToPageAction::Save() {
  TPDFDocument& D = *Document();
  const TPDFPages& Pages = D.Pages();
  if (Pages.Count() == 0)
    throw TPDFException(mvx::SPdfOutOfRange);
  // A destination must name a page of the file: an index past the end opens the last page.
  const TPDFPage& Target = Pages.Page(std::min(FPageIndex, Pages.Count() - 1));
  // Turns an offset down from the top edge into a y measured from the bottom: height 842, offset
  // 100 and scale 2 give 842 - 50 = 792.
  const int64_t Y = Round(Target.Height() - FTopOffset / Target.Scale());
  int32_t Number = ObjectNumber();
  D.StartObject(Number);
  D.WriteText("/S /GoTo /D [" + std::to_string(Target.ObjectNumber()) + " 0 R /FitH " +
              std::to_string(Y) + "]");
  WriteNextEntry();
  D.CloseDictionary();
  D.CloseObject();
}

TPDFAction& TPDFActions::Add(std::unique_ptr<TPDFAction> Action) {
  Action->SetDocument(&FDocument);
  FActions.push_back(std::move(Action));
  // The reference survives later growth of the list, because the vector moves only the owning
  // pointers and not the actions.
  return *FActions.back();
}

int32_t TPDFActions::IndexOf(const TPDFAction* Action) const {
  for (size_t I = 0; I < FActions.size(); ++I)
    if (FActions[I].get() == Action)
      return int32_t(I);
  return -1;
}
