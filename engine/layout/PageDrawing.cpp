// Page drawing: one page of printable data onto a canvas, and the pages of a printing run.
//
// A draw item at document position (x, y) is drawn at (x + GetPrintAreaLeft(page),
// y - GetPageTopY(page)); after a split item that begins the page, GetPagePartTopY replaces
// the page's TopY. Sizes held in screen pixels are converted with the data's resolution record.
#include "engine/layout/PageDrawing.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/layout/FormattedData.h"
#include "engine/layout/ItemLayoutDrawing.h"
#include "engine/model/ControlItem.h"
#include "engine/model/ItemInfo.h"
#include "engine/model/Labels.h"
#include "engine/model/MVStyle.h"
#include "engine/model/MarrowViewError.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/Notes.h"
#include "engine/model/ParaInfo.h"
#include "engine/model/TextPrimitives.h"
#include "platform/Color.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/DeviceResolution.h"
#include "platform/graphics/Graphic.h"
#include "platform/pictures/Bitmap.h"

namespace mvx {

TColor PrintableColor(TColor Color, TMVColorMode ColorMode) {
  switch (ColorMode) {
  case mvcmColor:
    return Color;
  case mvcmPrinterColor:
    return SysColorToPrintColor(Color);
  case mvcmGrayScale:
    return ColorToGray(SysColorToPrintColor(Color));
  case mvcmBlackAndWhite:
  case mvcmBlackOnWhite:
    return clWhite;
  }
  return Color;
}

}  // namespace mvx

namespace {

void FillSolid(TCanvas& Canvas, const TRect& R, TColor Color) {
  Canvas.Brush().SetStyle(bsSolid);
  Canvas.Brush().SetColor(TColor(ColorToRGB(Color)));
  Canvas.FillRect(R);
}

// Puts the canvas's font resolution back when the page is done (or drawing raises).
class TFontResolutionGuard {
public:
  TFontResolutionGuard(TCanvas& Canvas, int32_t PixelsPerInch)
      : FCanvas(Canvas), FSaved(Canvas.Font().PixelsPerInch()) {
    Canvas.Font().SetPixelsPerInch(PixelsPerInch);
  }
  ~TFontResolutionGuard() { FCanvas.Font().SetPixelsPerInch(FSaved); }
  TFontResolutionGuard(const TFontResolutionGuard&) = delete;
  TFontResolutionGuard& operator=(const TFontResolutionGuard&) = delete;

private:
  TCanvas& FCanvas;
  int32_t FSaved;
};

// Restores the canvas's clip (and the rest of its state) as it was before the page.
class TSavedState {
public:
  explicit TSavedState(TCanvas& Canvas) : FCanvas(Canvas), FSaved(Canvas.SaveDC()) {}
  ~TSavedState() { Restore(); }
  void Restore() {
    if (FSaved != 0)
      FCanvas.RestoreDC(FSaved);
    FSaved = 0;
  }
  TSavedState(const TSavedState&) = delete;
  TSavedState& operator=(const TSavedState&) = delete;

private:
  TCanvas& FCanvas;
  int32_t FSaved;
};

// The run of one page: what its steps share.
class TPageRun {
public:
  // Owner: the run of the page a footnote is drawn on; null for a page of its own.
  TPageRun(TCustomPrintableMVData& Data, int32_t PageNo, TCanvas& Canvas, bool Preview, bool Correction,
           const TMVPageDrawing& Drawing, TMVStyle& Style, const TPageRun* Owner)
      : FData(Data), FPageNo(PageNo), FCanvas(Canvas), FPreview(Preview), FCorrection(Correction),
        FDrawing(Drawing), FStyle(Style), FItems(Data.DrawItems), FOwner(Owner) {
    Data.GetDeviceScale(Canvas, FRes);
  }

  const TMVDeviceResolution& Resolution() const { return FRes; }

  // Step 3: the page background, in screen pixels drawn into a bitmap and stretched onto the
  // text area, or the page colour as the colour mode prints it.
  void PaintPageBackground() {
    const int32_t AreaLeft = FData.GetPrintAreaLeft(FPageNo);
    const int32_t AreaTop = FData.GetPrintAreaTop();
    const TMVBackground* Background = FData.GetBackground();
    const TColor Color = FData.GetColor();
    if (Background != nullptr && Background->HasImage()) {
      const int32_t W = DeviceToScreenX(FData.GetWidth(), FRes);
      const int32_t H = DeviceToScreenY(FData.GetHeight(), FRes);
      if (W > 0 && H > 0) {
        FPageBitmap = std::make_unique<TBitmap>(W, H);
        // A background that scrolls with the text prints tiled from the page's corner; it is
        // drawn from a copy so that the document's own background keeps its style.
        const TMVBackground* Shown = Background;
        std::unique_ptr<TMVBackground> Local;
        if (Background->Style == bsTiledAndScrolled) {
          Local = std::make_unique<TMVBackground>();
          Local->Style = bsTiled;
          Local->Picture = Background->Picture->Clone();
          Shown = Local.get();
        }
        Shown->Draw(FPageBitmap->Canvas(), TRect{0, 0, W, H}, 0, 0, 0, 0, W, H, Color, false, true);
        FCanvas.StretchDraw(TRect{AreaLeft, AreaTop, AreaLeft + FData.GetWidth(), AreaTop + FData.GetHeight()},
                            *FPageBitmap);
      }
    } else if (!FData.Transparent && Color != clNone) {
      FCanvas.Pen().SetStyle(psClear);
      FillSolid(FCanvas, TRect{AreaLeft, AreaTop, AreaLeft + FData.GetWidth(), AreaTop + FData.GetHeight()},
                mvx::PrintableColor(Color, FDrawing.ColorMode));
      FCanvas.Pen().SetStyle(psSolid);
    }
    FCanvas.Brush().SetStyle(bsClear);
  }

  // Steps 5 to 8: the page's paragraph decoration, then its draw items.
  void PaintItems() {
    auto* Paged = dynamic_cast<TCustomMultiPagePtblMVData*>(&FData);
    FHasPages = Paged == nullptr || Paged->Pages.Count() > 0;
    if (FHasPages) {
      FData.GetPageDrawItems(FPageNo, FFirst, FFirstPart, FLast);
    } else {
      // A text laid out in a rectangle (a footnote) is one page without a record.
      FFirst = 0;
      FFirstPart = -1;
      FLast = FItems.Count() - 1;
    }
    FLast = std::min(FLast, FItems.Count() - 1);
    if (FFirst < 0 || FFirst > FLast)
      return;
    FX0 = FData.GetPrintAreaLeft(FPageNo);
    FBeginsInPart = FFirstPart >= 0;
    for (int32_t D = FFirst; D <= FLast; ++D)
      if (D == FFirst || (ShowsOtherItem(D) && FData.StartsParagraphAt(FItems[D]->ItemNo)))
        PaintParagraph(D);
    FTopY = FData.GetPageTopY(FPageNo);
    for (int32_t D = FFirst; D <= FLast; ++D) {
      const int32_t Part = PartOf(D);
      PaintDrawItem(D, Part);
      if (Part != -1 && D == FFirst && FHasPages)
        FTopY = FData.GetPagePartTopY(FPageNo);
    }
  }

private:
  bool ShowsOtherItem(int32_t D) const { return D == 0 || FItems[D - 1]->ItemNo != FItems[D]->ItemNo; }

  // The part of a split item a draw item shows on this page: FirstPart for the page's first, 0
  // for a split last one (its first part is here), -1 for all others.
  int32_t PartOf(int32_t D) const {
    if (D == FFirst)
      return FFirstPart;
    return D == FLast && SplitParts(D) > 0 ? 0 : -1;
  }

  // The parts a draw item is cut into; 0 for one that is not split.
  int32_t SplitParts(int32_t D) const {
    const auto* Multi = dynamic_cast<const TMVMultiDrawItemInfo*>(FItems[D]);
    return Multi != nullptr ? Multi->PartCount() : 0;
  }
  int32_t SplitPartHeight(int32_t D, int32_t Part) const {
    return static_cast<const TMVMultiDrawItemInfo&>(*FItems[D]).PartHeight(Part);
  }

  // Where a draw item's top is drawn.
  int32_t PageY(int32_t D, int32_t Part) const {
    if (Part > 0 || (Part == 0 && D == FFirst))
      return -FTopY;
    return FItems[D]->Top - FTopY;
  }

  TMVBiDiMode ParaBiDi(int32_t D) const { return FData.GetParaBiDiMode(FData.GetItemParaNo(FItems[D]->ItemNo)); }

  // The background and border of the paragraph whose first draw item on the page is A.
  void PaintParagraph(int32_t A) {
    const int32_t ItemNo = FItems[A]->ItemNo;
    if (FData.GetItem(ItemNo)->StyleNo == mvsBreak)
      return;
    const TParaInfo& Para = *FStyle.ParaStyles().Items(FData.GetItemParaNo(ItemNo));
    if (Para.Border().Style() == mvbNone && Para.Background().Color() == clNone && !FStyle.OnDrawParaBack)
      return;
    const int32_t TextWidth = FData.TextWidth;
    int32_t Left = ScreenToDeviceX(FData.GetLeftMargin() + Para.LeftIndent(), FRes) + FX0;
    if (Para.FirstIndent() < 0)
      Left += ScreenToDeviceX(Para.FirstIndent(), FRes);
    const int32_t Right = ScreenToDeviceX(FData.GetLeftMargin() - Para.RightIndent(), FRes) + FX0 + TextWidth;
    // Page coordinates: a part that begins the page stands at the text area's top, what follows
    // it below the part.
    const int32_t PageTopY = FData.GetPageTopY(FPageNo);
    const int32_t AfterTopY = FBeginsInPart && FHasPages ? FData.GetPagePartTopY(FPageNo) : PageTopY;
    int32_t Top = 0, Bottom = 0;
    if (A == FFirst && FBeginsInPart) {
      Top = -PageTopY;
      Bottom = Top + SplitPartHeight(A, FFirstPart);
    } else {
      const int32_t TopY = A == FFirst ? PageTopY : AfterTopY;
      Top = FItems[A]->Top - TopY;
      Bottom = LineItemBottom(A) - TopY;
    }
    for (int32_t D = A + 1; D <= FLast; ++D) {
      if (ShowsOtherItem(D) && FData.StartsParagraphAt(FItems[D]->ItemNo))
        break;
      Top = std::min(Top, FItems[D]->Top - AfterTopY);
      Bottom = std::max(Bottom, LineItemBottom(D) - AfterTopY);
    }
    const TRect Rect{Left, Top, Right, Bottom};
    TRect Back = Rect;
    Para.Background().PrepareDrawScaled(Back, FRes);
    FStyle.CurrentItemNo = ItemNo;
    FStyle.CurrentMVData = &FData;
    FStyle.DrawParaBack(FCanvas, FData.GetItemParaNo(ItemNo), Back, true, FDrawing.ColorMode);
    Para.Border().DrawScaled(Rect, FCanvas, FRes, FDrawing.ColorMode);
    FCanvas.Brush().SetStyle(bsClear);
    FCurStyleNo = -1;
  }

  // The bottom of a draw item with its line's gap; only the first part of a split item that
  // ends the page (and goes on to the next) counts.
  int32_t LineItemBottom(int32_t D) const {
    const TMVDrawLineInfo& DI = *FItems[D];
    if (D == FLast && D != FFirst && SplitParts(D) > 0)
      return DI.Top + SplitPartHeight(D, 0);
    return DI.Top + DI.Height + DI.LineGap;
  }

  void PaintDrawItem(int32_t D, int32_t Part) {
    FDrawNo = D;
    FDrawY = PageY(D, Part);
    PaintCurrentDrawItem(D, Part);
    FDrawNo = -1;
  }

  void PaintCurrentDrawItem(int32_t D, int32_t Part) {
    const TMVDrawLineInfo& DI = *FItems[D];
    TCustomMVItemInfo& Item = *FData.GetItem(DI.ItemNo);
    const int32_t StyleNo = FData.GetItemStyleNo(DI.ItemNo);
    const bool IsText = StyleNo >= 0;
    const bool Jump = IsText ? FStyle.IsJump(StyleNo) : Item.GetBoolPropertyWithStyle(mvsqHyperlink, &FStyle);
    if (Jump && FDrawing.OnItemRect)
      FDrawing.OnItemRect(FData, DI.ItemNo,
                          TRect{FX0 + DI.Left, DI.Top - FTopY, FX0 + DI.Left + DI.Width, DI.Top - FTopY + DI.Height});
    if (Item.Checkpoint != nullptr && ShowsOtherItem(D) && Part < 1) {
      const int32_t Y = PageY(D, Part);
      if (FDrawing.OnCheckpointPos)
        FDrawing.OnCheckpointPos(FData, DI.ItemNo, DI.Left + FX0, Y);
      if (FDrawing.ShowCheckpoints) {
        FStyle.DrawCheckpoint(FCanvas, DI.Left + FX0, Y, DI.ItemNo, 0, Item.Checkpoint->RaiseEvent, nullptr, &FData);
        FCurStyleNo = -1;
      }
    }
    if (IsText)
      PaintText(D, StyleNo);
    else
      PaintNonText(D, Item, Part);
  }

  void PaintText(int32_t D, int32_t StyleNo) {
    const TMVDrawLineInfo& DI = *FItems[D];
    const TFontInfo& TextStyle = *FStyle.TextStyles().Items(StyleNo);
    if (StyleNo != FCurStyleNo) {
      FStyle.ApplyStyle(FCanvas, StyleNo, ParaBiDi(D), FDrawing.UseStylesPPI, nullptr, false);
      FCurStyleNo = StyleNo;
    }
    // The colours of the colour mode go over whatever the font brought.
    FStyle.ApplyStyleColor(FCanvas, StyleNo, TMVTextDrawStates(), true, FDrawing.ColorMode);
    const bool Spaced = TextStyle.BiDiMode() == mvbdUnspecified && ParaBiDi(D) == mvbdUnspecified &&
                        TextStyle.CharSpacing() != 0;
    if (Spaced)
      FCanvas.SetTextCharacterExtra(ScreenToDeviceX(TextStyle.CharSpacing(), FRes));
    if (FStyle.OnDrawTextBack)
      FStyle.DrawTextBack(FCanvas, DI.ItemNo, StyleNo, &FData, FX0 + DI.Left, DI.Top - FTopY, DI.Width, DI.Height,
                          TMVTextDrawStates());
    const bool WrappedEnd = D + 1 < FItems.Count() && FItems[D + 1]->StartsScreenLine() &&
                            FItems[D + 1]->ItemNo == DI.ItemNo;
    std::string Shown;
    PrepareTextForDisplay(FItems.GetDrawItemText(D, FData), TextStyle, WrappedEnd, false, false, Shown);
    // Text in a paragraph that starts right to left without a direction of its own is read
    // right to left (as on screen).
    const uint32_t Align = FCanvas.TextAlign();
    const bool ReadsRightToLeft =
        (Align & TA_RTLREADING) == 0 && FData.ReadsRightToLeftInParagraph(D);
    if (ReadsRightToLeft)
      FCanvas.SetTextAlign(Align | TA_RTLREADING);
    FStyle.DrawStyleText(Shown, FCanvas, DI.ItemNo, DI.FirstChar, StyleNo, &FData, DI.JustifyExtra, FX0 + DI.Left,
                         DI.Top - FTopY, DI.Width, DI.Height, TMVTextDrawStates(), true, FPreview && FCorrection,
                         FDrawing.ColorMode, ParaBiDi(D));
    if (ReadsRightToLeft)
      FCanvas.SetTextAlign(Align);
    if (Spaced)
      FCanvas.SetTextCharacterExtra(0);
  }

  // Numbered page by page, a footnote's mark and the note references in its text show its
  // number on the page; empty for every other item.
  std::string PageWiseNoteNumber(const TCustomMVItemInfo& Item) const {
    if (!FStyle.FootnotePageReset())
      return {};
    const TMVFootnotePtblMVData* Footnote = nullptr;
    if (Item.StyleNo == mvsFootnote && !FData.IsInNote()) {
      if (const auto* Paged = dynamic_cast<const TCustomMultiPagePtblMVData*>(&FData))
        Footnote = Paged->FindFootnoteData(static_cast<const TMVFootnoteItemInfo*>(&Item));
    } else if (Item.StyleNo == mvsNoteReference) {
      Footnote = dynamic_cast<const TMVFootnotePtblMVData*>(&FData);
    }
    return Footnote != nullptr && Footnote->NumberOnPage > 0 ? Footnote->PageNumberText() : std::string();
  }

  void PaintNonText(int32_t D, TCustomMVItemInfo& Item, int32_t Part) {
    const TMVDrawLineInfo& DI = *FItems[D];
    const int32_t Y = PageY(D, Part);
    if (const std::string Number = PageWiseNoteNumber(Item); !Number.empty()) {
      // The label over its draw item, which pagination made as wide as the number.
      auto& Label = static_cast<TMVLabelItemInfo&>(Item);
      Label.UpdateMe();
      const TRect Rect{DI.Left + FX0, Y, DI.Left + FX0 + DI.Width, Y + ScreenToDeviceY(Label.LabelHeight, FRes)};
      Label.DrawLabel(Rect, FCanvas, Number, FDrawing.ColorMode, FStyle,
                      Label.UseStyleResolution ? mvdsStyleResolution : 0);
      FCurStyleNo = -1;
      return;
    }
    if (auto* Multi = dynamic_cast<TMVMultiDrawItemInfo*>(FItems[D]); Multi != nullptr && Part >= 0)
      if (Multi->DrawPartOnPrinter(FCanvas, DI.Left + FX0, Y, Part, FDrawing.ColorMode, FRes, &FStyle)) {
        FCurStyleNo = -1;
        return;
      }
    const bool FullLine = Item.GetBoolProperty(mviqFullLine);
    if (Item.GetBoolPropertyWithStyle(mvsqPrintAsBitmap, &FStyle)) {
      // A part of a split picture shows its own rows.
      const TMVMultiImagePrintInfo* Split = mvx::PrintSplitInfoOf(DI);
      const bool ShowsPart = Split != nullptr && Part >= 0 && size_t(Part) < Split->Parts.size();
      const int32_t H = ShowsPart ? Split->Parts[size_t(Part)].PartHeight : Item.GetImageHeight(&FStyle);
      const int32_t W = FullLine ? DeviceToScreenX(FData.GetWidth() - ScreenToDeviceX(FData.GetRightMargin(), FRes) -
                                                       DI.Left,
                                                   FRes)
                                 : Item.GetImageWidth(&FStyle);
      if (W > 0 && H > 0) {
        TBitmap Work(W, H, pf32bit);
        DrawItemBackground(Work, DeviceToScreenX(DI.Left, FRes) + Item.GetSpacingX(),
                           DeviceToScreenY(Y - FData.GetPrintAreaTop(), FRes) + Item.GetSpacingY(), -1);
        if (DrawToBitmap(Item, Work, Part, Split)) {
          const int32_t X = ScreenToDeviceX(Item.GetSpacingX(), FRes) + DI.Left + FX0;
          const int32_t Top = ScreenToDeviceY(Item.GetSpacingY(), FRes) + Y;
          FCanvas.StretchDraw(
              TRect{X, Top, X + ScreenToDeviceX(W, FRes), Top + ScreenToDeviceY(H, FRes)}, Work);
        }
      }
    } else {
      const int32_t Right = FullLine ? ScreenToDeviceX(FData.GetLeftMargin(), FRes) + FX0 + FData.TextWidth : 0;
      Item.DrawOnPrinter(FCanvas, DI.Left + FX0, Y, Right, FDrawing.ColorMode, FRes, &FStyle);
    }
    FCurStyleNo = -1;
  }

  // The item's print picture into Work; a control's comes from the print component's handler
  // when there is one.
  bool DrawToBitmap(TCustomMVItemInfo& Item, TBitmap& Work, int32_t Part, const TMVMultiImagePrintInfo* Split) {
    auto* Control = FDrawing.OnControlImage ? dynamic_cast<TMVControlItemInfo*>(&Item) : nullptr;
    if (Control == nullptr)
      return Item.DrawToBitmapForPrint(Work, FPreview, Part, Split);
    if (!Control->Visible || !Control->Control)
      return false;
    const std::unique_ptr<TGraphic> Image = FDrawing.OnControlImage(*Control->Control);
    return Control->DrawImageForPrint(Work, Image.get(), Part, Split);
  }

  // What lies under the draw item being drawn, into Bitmap whose corner stands at (X, Y) of
  // the text area (screen pixels): the colour of the item's paragraph, else the page background
  // bitmap there, the data's colour or white. A footnote's text shows its own paragraph's
  // colour or else its owner's background at the same spot. Unless ItemBackgroundPart is 0, the
  // item then adds its own print background, with the part as the mode.
  void DrawItemBackground(TBitmap& Bitmap, int32_t X, int32_t Y, int32_t ItemBackgroundPart) const {
    const TRect All{0, 0, Bitmap.Width(), Bitmap.Height()};
    const TColor ParaColor =
        FDrawNo < 0 ? clNone
                    : FStyle.ParaStyles().Items(FData.GetItemParaNo(FItems[FDrawNo]->ItemNo))->Background().Color();
    if (const auto* Rect = dynamic_cast<const TRectPtblMVData*>(&FData)) {
      if (ParaColor != clNone) {
        FillSolid(Bitmap.Canvas(), All, ParaColor);
        return;
      }
      if (FOwner != nullptr && Rect->UseOwnerBackground) {
        // The same spot of the owner's text area: the two areas' origins apart.
        const int32_t DX = FData.GetPrintAreaLeft(FPageNo) - FOwner->FData.GetPrintAreaLeft(FOwner->FPageNo);
        const int32_t DY = FData.GetPrintAreaTop() - FOwner->FData.GetPrintAreaTop();
        FOwner->DrawItemBackground(Bitmap, X + DeviceToScreenX(DX, FRes), Y + DeviceToScreenY(DY, FRes), -1);
        return;
      }
      if (FOwner == nullptr && Rect->UseOwnerBackground && FDrawing.OwnerBackground) {
        FDrawing.OwnerBackground(Bitmap, X, Y);
        return;
      }
    }
    if (ParaColor != clNone) {
      FillSolid(Bitmap.Canvas(), All, ParaColor);
    } else if (FPageBitmap != nullptr) {
      Bitmap.Canvas().CopyRect(All, FPageBitmap->Canvas(), TRect{X, Y, X + Bitmap.Width(), Y + Bitmap.Height()});
    } else {
      const TColor Color = FData.GetColor();
      FillSolid(Bitmap.Canvas(), All, Color == clNone ? clWhite : Color);
    }
    // Only while an item is drawn is there one to ask (the owner of a footnote is done with its
    // items by then).
    if (ItemBackgroundPart == 0 || FDrawNo < 0)
      return;
    const TMVDrawLineInfo& DI = *FItems[FDrawNo];
    const int32_t Left = DeviceToScreenX(DI.Left, FRes) - X;
    const int32_t Top = DeviceToScreenY(FDrawY - FData.GetPrintAreaTop(), FRes) - Y;
    const TRect ItemRect{Left, Top, Left + DeviceToScreenX(DI.Width, FRes), Top + DeviceToScreenY(DI.Height, FRes)};
    FData.GetItem(DI.ItemNo)->DrawPrintBackground(Bitmap.Canvas(), All, ItemBackgroundPart, FDrawing.ColorMode,
                                                  ItemRect);
  }

  TCustomPrintableMVData& FData;
  int32_t FPageNo;
  TCanvas& FCanvas;
  bool FPreview;
  bool FCorrection;
  const TMVPageDrawing& FDrawing;
  TMVStyle& FStyle;
  const TMVDrawLines& FItems;
  TMVDeviceResolution FRes;
  std::unique_ptr<TBitmap> FPageBitmap;  // alive while the page is drawn
  int32_t FFirst = 0, FFirstPart = -1, FLast = -1;
  int32_t FX0 = 0;
  int32_t FTopY = 0;
  bool FBeginsInPart = false;
  bool FHasPages = true;
  int32_t FCurStyleNo = -1;
  int32_t FDrawNo = -1;  // the draw item being drawn; -1 between items
  int32_t FDrawY = 0;    // its page Y
  const TPageRun* FOwner;
};

// The main data of a printing run, when Data is one.
TCustomMainPtblMVData* RunMain(TCustomPrintableMVData& Data) {
  auto* Main = dynamic_cast<TCustomMainPtblMVData*>(&Data);
  return Main != nullptr && Main->Layout != nullptr && !Main->IsInNote() ? Main : nullptr;
}

void SheetRects(TCustomMainPtblMVData& Main, int32_t PageNo, TRect& PageRect, TRect& PrintAreaRect) {
  const int32_t Left = Main.GetPrintAreaLeft(PageNo);
  const int32_t Top = Main.GetPrintAreaTop();
  PrintAreaRect = TRect{Left, Top, Left + Main.GetWidth(), Top + Main.GetHeight()};
  PageRect = TRect{0, 0, Main.GetWidth() + Main.Left + Main.Right, Main.GetHeight() + Main.Top + Main.Bottom};
}

void DrawPageOf(TCustomPrintableMVData& Data, int32_t PageNo, TCanvas& Canvas, bool Preview, bool Correction,
                const TMVPageDrawing& Drawing, const TPageRun* Owner);

// The footnotes of a main page under their short separator, on the page its run draws.
void DrawFootnotes(TCustomMainPtblMVData& Main, int32_t PageNo, TCanvas& Canvas, bool Preview, bool Correction,
                   const TMVPageDrawing& Drawing, const TPageRun& Run) {
  if (PageNo < 1 || PageNo > Main.Pages.Count())
    return;
  const TMVPageInfo& Page = Main.Pages.Items(PageNo - 1);
  if (!Page.Footnotes || Page.Footnotes->empty())
    return;
  for (TMVFootnotePtblMVData* Note : *Page.Footnotes)
    DrawPageOf(*Note, 1, Canvas, Preview, Correction, Drawing, &Run);
  mvx::DrawNoteSeparator(*Main.Layout, PageNo, Page.Footnotes->front()->Top, false, Canvas);
}

thread_local const TMVPageDrawing* DrawingInProgress = nullptr;

// Makes a drawing the one in progress while a page is drawn with it.
class TDrawingInProgress {
public:
  explicit TDrawingInProgress(const TMVPageDrawing& Drawing) : FOuter(DrawingInProgress) {
    DrawingInProgress = &Drawing;
  }
  ~TDrawingInProgress() { DrawingInProgress = FOuter; }
  TDrawingInProgress(const TDrawingInProgress&) = delete;
  TDrawingInProgress& operator=(const TDrawingInProgress&) = delete;

private:
  const TMVPageDrawing* FOuter;
};

void DrawPageOf(TCustomPrintableMVData& Data, int32_t PageNo, TCanvas& Canvas, bool Preview, bool Correction,
                const TMVPageDrawing& Drawing, const TPageRun* Owner) {
  const TDrawingInProgress InProgress(Drawing);
  TMVStyle* Style = Data.GetStyle();
  if (Style == nullptr)
    throw EMarrowViewError("Style of printable Marrowlet component is not assigned");
  TPageRun Run(Data, PageNo, Canvas, Preview, Correction, Drawing, *Style, Owner);
  TFontResolutionGuard FontResolution(Canvas, Run.Resolution().DevicePixelsPerInchY);
  Canvas.Brush().SetStyle(bsClear);
  Run.PaintPageBackground();

  TCustomMainPtblMVData* Main = RunMain(Data);
  TRect PageRect, PrintAreaRect;
  if (Main != nullptr) {
    SheetRects(*Main, PageNo, PageRect, PrintAreaRect);
    if (Drawing.OnPagePrepaint)
      Drawing.OnPagePrepaint(PageNo, Canvas, Preview, PageRect, PrintAreaRect);
  }
  const auto Postpaint = [&] {
    if (Main != nullptr && Drawing.OnPagePostpaint)
      Drawing.OnPagePostpaint(PageNo, Canvas, Preview, PageRect, PrintAreaRect);
  };
  try {
    {
      TSavedState Clip(Canvas);
      if (Main != nullptr && Drawing.ClipMargins)
        Canvas.IntersectClipRect(PrintAreaRect.Left, PrintAreaRect.Top, PrintAreaRect.Right, PrintAreaRect.Bottom);
      if (Data.PageExists(PageNo) && !Data.DrawItems.Empty())
        Run.PaintItems();
    }
    if (Main != nullptr)
      DrawFootnotes(*Main, PageNo, Canvas, Preview, Correction, Drawing, Run);
  } catch (...) {
    // The post-paint event comes however drawing the page ends.
    Postpaint();
    throw;
  }
  Postpaint();
}

}  // namespace

namespace mvx {

const TMVPageDrawing* PageDrawingInProgress() {
  return DrawingInProgress;
}

void ReportDrawnItems(TCustomMVFormattedData& Data, TPoint Origin, const TRect& Visible,
                      const TMVPageDrawing& Drawing) {
  if (!Drawing.OnItemRect && !Drawing.OnCheckpointPos)
    return;
  const IMVStyleSheet* Style = Data.GetMVStyle();
  const TMVDrawLines& Items = Data.DrawItems;
  for (int32_t D = 0; D < Items.Count(); ++D) {
    const TMVDrawLineInfo& DI = *Items[D];
    const TRect R{Origin.X + DI.Left, Origin.Y + DI.Top, Origin.X + DI.Left + DI.Width,
                  Origin.Y + DI.Top + DI.Height};
    if (R.Right <= Visible.Left || R.Left >= Visible.Right || R.Bottom <= Visible.Top || R.Top >= Visible.Bottom)
      continue;
    const TCustomMVItemInfo& Item = *Data.GetItem(DI.ItemNo);
    const int32_t StyleNo = Data.GetItemStyleNo(DI.ItemNo);
    const bool Jump = StyleNo >= 0 ? Style != nullptr && Style->IsJump(StyleNo)
                                   : Item.GetBoolPropertyWithStyle(mvsqHyperlink, Style);
    if (Jump && Drawing.OnItemRect)
      Drawing.OnItemRect(Data, DI.ItemNo, R);
    const bool FirstOfItem = D == 0 || Items[D - 1]->ItemNo != DI.ItemNo;
    if (Item.Checkpoint != nullptr && FirstOfItem && Drawing.OnCheckpointPos)
      Drawing.OnCheckpointPos(Data, DI.ItemNo, R.Left, R.Top);
  }
}

void DrawDataPage(TCustomPrintableMVData& Data, int32_t PageNo, TCanvas& Canvas, bool Preview, bool Correction,
                  const TMVPageDrawing& Drawing) {
  DrawPageOf(Data, PageNo, Canvas, Preview, Correction, Drawing, nullptr);
}

void DrawNoteSeparator(TMVPageLayout& Layout, int32_t PageNo, int32_t Y, bool Full, TCanvas& Canvas) {
  TCustomMainPtblMVData& Main = Layout.Main();
  Canvas.Pen().SetWidth(Layout.SeparatorLineWidth);
  Canvas.Pen().SetStyle(psInsideFrame);
  Canvas.Pen().SetColor(TColor(0x808080));
  const int32_t H = Layout.SeparatorHeight / 2;
  const int32_t X = Main.GetPrintAreaLeft(PageNo) + ScreenToDeviceX(Main.GetLeftMargin(), Main.Resolution);
  int32_t W = Main.GetWidth() - ScreenToDeviceX(Main.GetLeftMargin() + Main.GetRightMargin(), Main.Resolution);
  if (!Full)
    W /= 3;
  Canvas.MoveTo(X + H, Y - H);
  Canvas.LineTo(X + W - Layout.SeparatorHeight, Y - H);
  Canvas.Pen().SetStyle(psSolid);
}

void DrawPrintedPage(TMVPageLayout& Layout, int32_t PageNo, TCanvas& Canvas, bool Preview, bool Correction,
                     const TMVPageDrawing& Drawing) {
  TCustomMainPtblMVData& Main = Layout.Main();
  DrawDataPage(Main, PageNo, Canvas, Preview, Correction, Drawing);
  const int32_t MainPages = Main.Pages.Count();
  if (!Layout.HasEndnoteList || PageNo < MainPages)
    return;
  const int32_t E = PageNo - MainPages;
  if (E < 0 || E >= int32_t(Layout.EndnotePages.size()))
    return;
  const TMVEndnotePage& R = Layout.EndnotePages[size_t(E)];
  if (R.NoteIndex < 0 || R.NoteIndex >= int32_t(Layout.Endnotes.size()))
    return;
  TMVEndnotePtblMVData& Note = *Layout.Endnotes[size_t(R.NoteIndex)];
  if (E == 0 || R.NotePageNo > 1 || Note.StartsNewPage) {
    const bool Full = R.NotePageNo > 1 || Note.StartsNewPage;
    const int32_t Y = Main.Top + Main.TmpTop + (R.NotePageNo > 1 ? Note.NextPagesStart : Note.FirstPageStart);
    DrawNoteSeparator(Layout, PageNo, Y, Full, Canvas);
  }
  DrawDataPage(Note, R.NotePageNo, Canvas, Preview, Correction, Drawing);
  if (R.NotePageNo != Note.Pages.Count())
    return;
  // The endnotes that follow on the same page.
  for (size_t I = size_t(R.NoteIndex) + 1; I < Layout.Endnotes.size(); ++I) {
    TMVEndnotePtblMVData& Next = *Layout.Endnotes[I];
    if (Next.StartsNewPage)
      break;
    DrawDataPage(Next, 1, Canvas, Preview, Correction, Drawing);
    if (Next.Pages.Count() > 1)
      break;
  }
}

void DrawPreview(TMVPageLayout& Layout, int32_t PageNo, TCanvas& Canvas, const TRect& Rect, bool Correction,
                 const TMVPageDrawing& Drawing) {
  TCustomMainPtblMVData& Main = Layout.Main();
  TSavedState Saved(Canvas);
  Canvas.SetMapMode(MM_TEXT);
  Canvas.Pen().SetColor(clWhite);
  FillSolid(Canvas, Rect, clWhite);
  Canvas.SetMapMode(MM_ANISOTROPIC);
  Canvas.SetWindowExt(Main.GetWidth() + Main.Left + Main.Right, Main.GetHeight() + Main.Top + Main.Bottom);
  Canvas.SetViewportExt(Rect.Width(), Rect.Height());
  Canvas.SetViewportOrg(Rect.Left, Rect.Top);
  DrawPrintedPage(Layout, PageNo, Canvas, true, Correction, Drawing);
}

}  // namespace mvx
