/*
 * Builds a style sheet with its default styles, describes its properties to the type registry and
 * answers tab-stop, drawing and style-index requests from it. The constructor creates the four
 * collections before the two reset methods fill the text and paragraph ones, and Loaded relinks
 * the templates once a sheet has been read. The draw methods offer the work to an event handler
 * first and paint only if DoDefault is still true afterwards. The accessors that take a
 * TMVStyleKind mostly go through Collection, which turns the kind into one of three collections or
 * null.
 */
#include "engine/model/MVStyle.h"

#include "engine/model/ScreenCursors.h"
#include "platform/PropertyRegistry.h"
#include "platform/graphics/Canvas.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/Picture.h"

namespace {

// The built-in picture for pictures that cannot be shown: a white square in a grey frame,
// crossed out in red. Drawn pixel by pixel, so it needs no resources and looks the same
// everywhere.
std::unique_ptr<TBitmap> MakeBadPictureBitmap() {
  constexpr int32_t Size = 24;
  auto Bitmap = std::make_unique<TBitmap>(Size, Size, pf24bit);
  for (int32_t Y = 0; Y < Size; ++Y)
    for (int32_t X = 0; X < Size; ++X) {
      // TColor keeps red in the low byte, so 0x0000FF further down is red, not blue.
      TColor Color = 0xFFFFFF;
      // The frame is tested first, so the cross can't overwrite it. Each diagonal is two pixels
      // wide: row 10 is red at X = 9 and 10 for one, and at 12 and 13 for the other. The limits on
      // X leave a white gap between cross and frame.
      if (X == 0 || Y == 0 || X == Size - 1 || Y == Size - 1)
        Color = 0x808080;
      else if (X >= 4 && X < Size - 4 && (X == Y || X + 1 == Y || X == Size - 1 - Y || X + 1 == Size - 1 - Y))
        Color = 0x0000FF;
      Bitmap->SetPixel(X, Y, Color);
    }
  return Bitmap;
}

}  // namespace

// The last argument of each scalar property repeats the initialiser of its field in the class.
// Change the two together, or a new sheet will differ from its declared default.
const TTypeInfo& TMVStyle::StaticType() {
  using T = TMVStyle;
  return mvx::DefineType<T, TComponent>("TMVStyle", [](auto& B) {
    B.Collection("TextStyles", [](const T& O) { return O.FTextStyles.get(); });
    B.Collection("ParaStyles", [](const T& O) { return O.FParaStyles.get(); });
    B.Collection("ListStyles", [](const T& O) { return O.FListStyles.get(); });
    B.Integer("SpacesInTab", &T::SpacesInTab, &T::SetSpacesInTab, 0);
    B.Integer("DefTabWidth", &T::DefTabWidth, &T::SetDefTabWidth, 48);
    B.Cursor("JumpCursor", &T::JumpCursor, &T::SetJumpCursor, crJump);
    B.Cursor("LineSelectCursor", &T::LineSelectCursor, &T::SetLineSelectCursor, crLineSelect);
    B.Boolean("FullRedraw", &T::FullRedraw, &T::SetFullRedraw, false);
    B.Boolean("UseSound", &T::UseSound, &T::SetUseSound, true);
    B.Color("Color", &T::Color, &T::SetColor, clWindow);
    B.Color("HoverColor", &T::HoverColor, &T::SetHoverColor, clNone);
    B.Color("CurrentItemColor", &T::CurrentItemColor, &T::SetCurrentItemColor, clNone);
    B.Color("SelColor", &T::SelColor, &T::SetSelColor, clHighlight);
    B.Color("SelTextColor", &T::SelTextColor, &T::SetSelTextColor, clHighlightText);
    B.Color("InactiveSelColor", &T::InactiveSelColor, &T::SetInactiveSelColor, clHighlight);
    B.Color("InactiveSelTextColor", &T::InactiveSelTextColor, &T::SetInactiveSelTextColor, clHighlightText);
    B.Color("CheckpointColor", &T::CheckpointColor, &T::SetCheckpointColor, clGreen);
    B.Color("CheckpointEvColor", &T::CheckpointEvColor, &T::SetCheckpointEvColor, clLime);
    B.Color("PageBreakColor", &T::PageBreakColor, &T::SetPageBreakColor, clBtnShadow);
    B.Color("SoftPageBreakColor", &T::SoftPageBreakColor, &T::SetSoftPageBreakColor, clBtnFace);
    B.Color("LiveSpellingColor", &T::LiveSpellingColor, &T::SetLiveSpellingColor, clRed);
    B.Enumeration("SelectionMode", {"mvsmChar", "mvsmWord", "mvsmParagraph"}, &T::SelectionMode,
                  &T::SetSelectionMode, mvsmWord);
    B.Enumeration("SelectionStyle", {"mvssItems", "mvssLines"}, &T::SelectionStyle, &T::SetSelectionStyle,
                  mvssItems);
    B.Color("FieldHighlightColor", &T::FieldHighlightColor, &T::SetFieldHighlightColor, clBtnFace);
    B.Enumeration("FieldHighlightType", {"mvfhNever", "mvfhCurrent", "mvfhAlways"}, &T::FieldHighlightType,
                  &T::SetFieldHighlightType, mvfhCurrent);
    // Shared by both numbering properties and listed in the order of TMVSeqType; a new enum value
    // needs its name at the same place here.
    const std::vector<std::string> SeqNames = {"mvseqDecimal", "mvseqLowerAlpha", "mvseqUpperAlpha",
                                               "mvseqLowerRoman", "mvseqUpperRoman"};
    B.Enumeration("FootnoteNumbering", SeqNames, &T::FootnoteNumbering, &T::SetFootnoteNumbering, mvseqDecimal);
    B.Enumeration("EndnoteNumbering", SeqNames, &T::EndnoteNumbering, &T::SetEndnoteNumbering, mvseqLowerRoman);
    B.Boolean("FootnotePageReset", &T::FootnotePageReset, &T::SetFootnotePageReset, true);
    B.Integer("DefUnicodeStyle", [](const T& O) { return O.FDefUnicodeStyle; },
              [](T& O, int32_t V) { O.FDefUnicodeStyle = V; }, -1);
    // Reads the field directly because the DefCodePage getter returns an unsigned value, while the
    // field and its setter are signed.
    B.Integer("DefCodePage", [](const T& O) { return O.FDefCodePage; }, &T::SetDefCodePage, 0);
    B.Collection("StyleTemplates", [](const T& O) { return O.FStyleTemplates.get(); });
  });
}

TMVStyle::TMVStyle() {
  mvx::RegisterEngineCursors();
  FTextStyles = std::make_unique<TFontInfos>(GetTextStyleClass(), this);
  FParaStyles = std::make_unique<TParaInfos>(GetParaStyleClass(), this);
  FListStyles = std::make_unique<TMVListInfos>(this, GetListStyleClass());
  FStyleTemplates = std::make_unique<TMVStyleTemplateCollection>(this);
  ResetParaStyles();
  ResetTextStyles();
}

TMVStyle::~TMVStyle() {
  // Templates go first: while they are freed they may still look at the sheet's styles.
  FStyleTemplates.reset();
  // Paragraph and text styles are freed after this body, as members, so they outlive both the
  // templates and the list styles.
  FListStyles.reset();
}

void TMVStyle::Loaded() {
  TComponent::Loaded();
  FStyleTemplates->UpdateParentReferences();
}

void TMVStyle::ImageListRemoved(const TCustomImageList* ImageList) {
  if (ImageList)
    FListStyles->RemoveImageList(ImageList);
}

// The sheet keeps ownership of the result. The pointer survives a later SetInvalidPicture with
// another picture, which refills the same object, but dangles after SetInvalidPicture(nullptr).
TPicture* TMVStyle::InvalidPicture() {
  if (!FInvalidPicture) {
    FInvalidPicture = std::make_unique<TPicture>();
    FInvalidPicture->TakeGraphic(MakeBadPictureBitmap());
  }
  return FInvalidPicture.get();
}

void TMVStyle::SetInvalidPicture(const TPicture* Value) {
  if (Value == nullptr) {
    FInvalidPicture.reset();
    return;
  }
  // Passing back what InvalidPicture returned would otherwise assign the picture to itself.
  if (Value == FInvalidPicture.get())
    return;
  if (!FInvalidPicture)
    FInvalidPicture = std::make_unique<TPicture>();
  FInvalidPicture->Assign(Value);
}

TCollection::TItemFactory TMVStyle::GetTextStyleClass() const { return TCollection::ItemsOf<TFontInfo>(); }
TCollection::TItemFactory TMVStyle::GetParaStyleClass() const { return TCollection::ItemsOf<TParaInfo>(); }

// The order of the table fixes the style indexes: 0 is normal text, and 4 and 5 are the jumps.
// Styles already in the sheet are dropped first, so an index above 5 no longer has a style after
// this call.
void TMVStyle::ResetTextStyles() {
  struct TDefault {
    const char* Name;
    TFontStyles Style;
    TColor Color;
    bool Jump;
  };
  const TDefault Defaults[] = {
      {"Normal text", {}, clWindowText, false}, {"Heading", {fsBold}, clBlue, false},
      {"Subheading", {fsBold}, clNavy, false},  {"Keywords", {fsItalic}, clMaroon, false},
      {"Jump 1", {fsUnderline}, clGreen, true}, {"Jump 2", {fsUnderline}, clGreen, true},
  };
  FTextStyles->Clear();
  for (const TDefault& D : Defaults) {
    TFontInfo* Style = FTextStyles->Add();
    Style->SetStyleName(D.Name);
    Style->SetStyle(D.Style);
    Style->SetColor(D.Color);
    if (D.Jump) {
      Style->SetJump(true);
      // Takes the sheet's current jump cursor: crJump during construction, or whatever
      // SetJumpCursor stored before a later reset. Changing the sheet's cursor afterwards does not
      // touch these styles.
      Style->SetJumpCursor(FJumpCursor);
    }
  }
}

// Leaves two styles: index 0 exactly as Add makes it, and index 1 centred.
void TMVStyle::ResetParaStyles() {
  FParaStyles->Clear();
  FParaStyles->Add();
  TParaInfo* Centered = FParaStyles->Add();
  Centered->SetStyleName("Centered");
  Centered->SetAlignment(mvaCenter);
}

void TMVStyle::GetNextTab(int32_t ParaNo, int32_t X, const TMVDeviceResolution& Resolution, int32_t Origin,
                          int32_t& Position, std::string& Leader, TMVTabAlign& Align, TMVBiDiMode BiDiMode,
                          int32_t StartStop, int32_t EndStop) const {
  const TParaInfo& Para = *ParaStyles().Items(ParaNo);
  const TMVTabInfos& Tabs = Para.Tabs();
  // Step 1: an unspecified direction follows the paragraph.
  if (BiDiMode == mvbdUnspecified)
    BiDiMode = Para.BiDiMode();
  // Step 2: positions relative to the line area; right-to-left lines are mirrored.
  const bool RightToLeft = BiDiMode == mvbdRightToLeft;
  // With X = 100 and Origin = 20, XRel is 80. For right-to-left, the difference between the two
  // indents is added here and taken off again in step 5, so an answer of EndStop comes back as
  // StartStop.
  int32_t XRel = X - Origin;
  int32_t Indent = StartStop;
  if (RightToLeft) {
    XRel += EndStop - StartStop;
    Indent = EndStop;
  }
  auto AnswerIndent = [&] {
    Position = Indent + Origin;
    Leader.clear();
    Align = mvtaLeft;
  };
  // Step 3: the first tab after X, unless the indent stop comes before it.
  bool Answered = false;
  // Takes the first match in collection order, so the nearest stop is found only if the tabs are
  // in ascending order of position.
  for (int32_t I = 0; I < Tabs.Count() && !Answered; ++I) {
    const int32_t P = ScreenToDeviceX(Tabs.Items(I)->Position(), Resolution);
    // With XRel = 80, an indent at 90 and tabs at 48 and 96, the first tab is passed over and the
    // indent wins at 90. An indent at exactly 96 loses to the tab, whose leader and alignment then
    // apply.
    if (XRel < Indent && Indent < P) {
      AnswerIndent();
      Answered = true;
    } else if (P > XRel) {
      Position = P + Origin;
      Leader = Tabs.Items(I)->Leader();
      Align = Tabs.Items(I)->Align();
      Answered = true;
    }
  }
  // Step 4: the indent stop when it lies ahead and no tab is beyond it, else a default stop.
  if (!Answered) {
    // The count is tested first because an empty collection has no last tab to read.
    const bool NoTabBeyondIndent =
        Tabs.Count() == 0 || ScreenToDeviceX(Tabs.Items(Tabs.Count() - 1)->Position(), Resolution) < Indent;
    if (XRel < Indent && NoTabBeyondIndent) {
      AnswerIndent();
    } else {
      // Both guards keep Step at 1 or more, since it is a divisor: the width may be zero or
      // negative, and a small width may scale down to 0 device pixels.
      const int32_t D = ScreenToDeviceX(FDefTabWidth > 0 ? FDefTabWidth : 1, Resolution);
      const int32_t Step = D > 0 ? D : 1;
      // Gives the next multiple of Step strictly after XRel, so a tab always advances: with Step
      // 48, XRel 50 gives 96, and XRel 48 also gives 96 rather than 48. The sum is done in 64 bits
      // so that it can't overflow.
      Position = int32_t((int64_t(XRel) + Step) / Step * Step) + Origin;
      Leader.clear();
      Align = mvtaLeft;
    }
  }
  // Step 5: right-to-left answers go back to the unmirrored coordinates.
  if (RightToLeft)
    Position = Position - EndStop + StartStop;
}

void TMVStyle::DrawParaBack(TCanvas& Canvas, int32_t ParaNo, const TRect& Rect, bool Printing,
                            TMVColorMode ColorMode) {
  bool DoDefault = true;
  if (OnDrawParaBack)
    OnDrawParaBack(*this, Canvas, ParaNo, Rect, DoDefault);
  if (DoDefault)
    ParaStyles().Items(ParaNo)->Background().Draw(Rect, Canvas, Printing, ColorMode);
}

void TMVStyle::DrawCheckpoint(TCanvas& Canvas, int32_t X, int32_t Y, int32_t ItemNo, int32_t XShift,
                              bool RaiseEvent, void* Control, void* MVData) {
  bool DoDefault = true;
  if (OnDrawCheckpoint) {
    // The event has no parameter for MVData, so a handler reads it from the sheet. Both fields
    // keep their values after the call and are not set when there is no handler.
    CurrentMVData = MVData;
    CurrentItemNo = ItemNo;
    OnDrawCheckpoint(*this, Canvas, X, Y, ItemNo, XShift, RaiseEvent, Control, DoDefault);
  }
  if (DoDefault) {
    Canvas.Pen().SetWidth(1);
    Canvas.Pen().SetColor(RaiseEvent ? FCheckpointEvColor : FCheckpointColor);
    Canvas.Brush().SetStyle(bsClear);
    // For ItemNo -1 the pen and brush are still prepared, but no mark is drawn. Otherwise the
    // circle's box reaches 2 pixels each way: (10, 20) gives 8 to 12 by 18 to 22.
    if (ItemNo != -1) {
      Canvas.Pen().SetStyle(psSolid);
      Canvas.Ellipse(X - 2, Y - 2, X + 2, Y + 2);
    }
  }
  // Runs even when a handler did the drawing, so callers get back a solid pen and a clear brush
  // whatever the handler selected. Pen width and colour are not restored.
  Canvas.Pen().SetStyle(psSolid);
  Canvas.Brush().SetStyle(bsClear);
}

// --- IMVStyleSheet ----------------------------------------------------------------------------
TCustomMVInfos* TMVStyle::Collection(TMVStyleKind Kind) const {
  // There is no default case; a value outside the enum falls through to null, which callers turn
  // into a count of 0, false, -1 or no action. Index, by contrast, is passed on by them unchecked.
  switch (Kind) {
    case mvskText: return FTextStyles.get();
    case mvskPara: return FParaStyles.get();
    case mvskList: return FListStyles.get();
  }
  return nullptr;
}

int32_t TMVStyle::StyleCount(TMVStyleKind Kind) const {
  const TCustomMVInfos* Styles = Collection(Kind);
  return Styles ? Styles->Count() : 0;
}

void TMVStyle::DeleteStyle(TMVStyleKind Kind, int32_t Index) {
  if (TCustomMVInfos* Styles = Collection(Kind))
    Styles->Delete(Index);
}

bool TMVStyle::IsStandardStyle(TMVStyleKind Kind, int32_t Index) const {
  const TCustomMVInfos* Styles = Collection(Kind);
  return Styles && Styles->Info(Index)->Standard();
}

int32_t TMVStyle::BaseStyleNo(TMVStyleKind Kind, int32_t Index) const {
  const TCustomMVInfos* Styles = Collection(Kind);
  return Styles ? Styles->Info(Index)->BaseStyleNo() : -1;
}

void TMVStyle::SetBaseStyleNo(TMVStyleKind Kind, int32_t Index, int32_t Value) {
  if (TCustomMVInfos* Styles = Collection(Kind))
    Styles->Info(Index)->SetBaseStyleNo(Value);
}

// Switches on the kind itself instead of using Collection, because text and paragraph styles name
// this property differently and list styles have none: they answer -1, and SetNextStyleNo ignores
// them.
int32_t TMVStyle::NextStyleNo(TMVStyleKind Kind, int32_t Index) const {
  switch (Kind) {
    case mvskText: return TextStyles().Items(Index)->NextStyleNo();
    case mvskPara: return ParaStyles().Items(Index)->NextParaNo();
    case mvskList: return -1;
  }
  return -1;
}

void TMVStyle::SetNextStyleNo(TMVStyleKind Kind, int32_t Index, int32_t Value) {
  switch (Kind) {
    case mvskText: TextStyles().Items(Index)->SetNextStyleNo(Value); break;
    case mvskPara: ParaStyles().Items(Index)->SetNextParaNo(Value); break;
    case mvskList: break;
  }
}
