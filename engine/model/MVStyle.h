// TMVStyle: the style sheet component. It owns the text and paragraph styles every document
// refers to by index, the colours and settings painting, selection and editing read, and the
// drawing services (paragraph backgrounds, checkpoints, text in a style) that the application
// can take over through events. It is the IMVStyleSheet the document container asks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/model/FontInfo.h"
#include "engine/model/ListStyles.h"
#include "engine/model/ParaInfo.h"
#include "engine/model/StyleHelpers.h"
#include "engine/model/StyleSeam.h"
#include "engine/model/StyleTemplates.h"
#include "platform/Collection.h"
#include "platform/Component.h"
#include "platform/graphics/DeviceResolution.h"

class TCanvas;
class TCustomImageList;
class TPicture;
class TStream;

enum TMVSelectionMode { mvsmChar, mvsmWord, mvsmParagraph };
enum TMVSelectionStyle { mvssItems, mvssLines };
enum TMVFieldHighlightType { mvfhNever, mvfhCurrent, mvfhAlways };
enum TMVSeqType { mvseqDecimal, mvseqLowerAlpha, mvseqUpperAlpha, mvseqLowerRoman, mvseqUpperRoman };
enum TMVPageBreakType { mvpbSoftPageBreak, mvpbPageBreak };
using TMVCodePage = int32_t;

// Options of the whole-sheet CSS writer.
inline constexpr uint32_t mvcssBaseStyles = 1u << 0;         // write each style against its base style
inline constexpr uint32_t mvcssOmitLeftAlignment = 1u << 1;  // no "text-align: left" without a base
inline constexpr uint32_t mvcssNoDefaultStyle = 1u << 2;     // style 0 is an ordinary class
inline constexpr uint32_t mvcssUTF8 = 1u << 3;               // names converted to UTF-8
inline constexpr uint32_t mvcssSkipTextStyle0 = 1u << 4;     // text style 0 not written

class TMVStyle : public TComponent, public IMVStyleSheet {
public:
  TMVStyle();
  ~TMVStyle() override;

  std::string ClassName() const override { return "TMVStyle"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();

  // The classes of the styles the sheet makes; a descendant may answer others.
  virtual TCollection::TItemFactory GetTextStyleClass() const;
  virtual TCollection::TItemFactory GetParaStyleClass() const;
  virtual TCollection::TItemFactory GetListStyleClass() const { return TCollection::ItemsOf<TMVListInfo>(); }

  // After reading from a component stream: the templates link parents and children again.
  void Loaded() override;
  // An image list is going away: no list level may keep pointing at it.
  void ImageListRemoved(const TCustomImageList* ImageList);

  TFontInfos& TextStyles() { return *FTextStyles; }
  const TFontInfos& TextStyles() const { return *FTextStyles; }
  void SetTextStyles(const TFontInfos& Value) { FTextStyles->Assign(&Value); }
  TParaInfos& ParaStyles() { return *FParaStyles; }
  const TParaInfos& ParaStyles() const { return *FParaStyles; }
  void SetParaStyles(const TParaInfos& Value) { FParaStyles->Assign(&Value); }

  TMVListInfos& ListStyles() { return *FListStyles; }
  const TMVListInfos& ListStyles() const { return *FListStyles; }
  void SetListStyles(const TMVListInfos& Value) { FListStyles->Assign(&Value); }
  TMVStyleTemplateCollection& StyleTemplates() { return *FStyleTemplates; }
  const TMVStyleTemplateCollection& StyleTemplates() const { return *FStyleTemplates; }
  void SetStyleTemplates(const TMVStyleTemplateCollection& Value) { FStyleTemplates->Assign(&Value); }

  void ResetTextStyles();
  void ResetParaStyles();

  // The picture drawn in place of a picture that cannot be shown: the sheet's own, made on
  // first use (a built-in crossed-out frame) and kept until it is replaced or the sheet goes.
  TPicture* InvalidPicture();
  // Null frees the sheet's picture (the next read makes the built-in one again); another
  // picture is copied into the sheet's; the sheet's own picture changes nothing.
  void SetInvalidPicture(const TPicture* Value);

  // The next tab stop after X for a paragraph of style ParaNo (see GetNextTab in MVStyle.cpp).
  // Origin is the horizontal origin of the line area; StartStop and EndStop are device pixels
  // relative to it.
  void GetNextTab(int32_t ParaNo, int32_t X, const TMVDeviceResolution& Resolution, int32_t Origin,
                  int32_t& Position, std::string& Leader, TMVTabAlign& Align, TMVBiDiMode BiDiMode,
                  int32_t StartStop, int32_t EndStop) const;
  // Paints the background of paragraph style ParaNo into Rect (already widened by its offsets).
  void DrawParaBack(TCanvas& Canvas, int32_t ParaNo, const TRect& Rect, bool Printing, TMVColorMode ColorMode);
  // Marks a checkpoint at (X, Y); nothing but the pen colour when ItemNo is -1.
  void DrawCheckpoint(TCanvas& Canvas, int32_t X, int32_t Y, int32_t ItemNo, int32_t XShift, bool RaiseEvent,
                      void* Control, void* MVData);

  // --- Text drawing hooks (TextStyleRendering.cpp); each fires its event first and does the
  // default work only when the handler leaves DoDefault true. Styles are taken through
  // TextStyles().Items, so a bad index draws with the fallback style.
  void ApplyStyle(TCanvas& Canvas, int32_t StyleNo, TMVBiDiMode DefBiDiMode, bool CanUseCustomPPI,
                  const int32_t* ExtraHeight, bool IgnoreSubSuperScript);
  void ApplyStyleColor(TCanvas& Canvas, int32_t StyleNo, TMVTextDrawStates DrawState, bool Printing,
                       TMVColorMode ColorMode);
  void DrawStyleText(const std::string& Text, TCanvas& Canvas, int32_t ItemNo, int32_t OffsetInItem, int32_t StyleNo,
                     void* MVData, int32_t SpaceBefore, int32_t Left, int32_t Top, int32_t Width, int32_t Height,
                     TMVTextDrawStates DrawState, bool Printing, bool PreviewCorrection, TMVColorMode ColorMode,
                     TMVBiDiMode DefBiDiMode);
  // Only the event: there is no default text background.
  void DrawTextBack(TCanvas& Canvas, int32_t ItemNo, int32_t StyleNo, void* MVData, int32_t Left, int32_t Top,
                    int32_t Width, int32_t Height, TMVTextDrawStates DrawState);
  // Whether text of style StyleNo looks different under the mouse.
  bool IsStyleHoverSensitive(int32_t StyleNo);
  // Marks a page break at height Y in the left margin: a line that stops 8 pixels before the
  // text's left edge (LeftMargin, the document's left margin) and a triangle reaching it. Leaves
  // a solid pen and a clear brush.
  void DrawPageBreak(TCanvas& Canvas, int32_t Y, int32_t XShift, TMVPageBreakType PageBreakType, void* Control,
                     void* MVData, int32_t ItemNo, int32_t LeftMargin);

  // The whole sheet as CSS (StyleOutput.cpp).
  void SaveCSSToStream(TStream& Stream, uint32_t Options) const;

  // Hover colour: Color, or the sheet's HoverColor for clNone.
  TColor GetHoverColor(TColor Color) const { return Color == clNone ? FHoverColor : Color; }
  TColor GetTextStyleHoverColor(int32_t StyleNo) const { return GetHoverColor(TextStyles().Items(StyleNo)->HoverColor()); }

  // --- Settings ---
  int32_t SpacesInTab() const { return FSpacesInTab; }
  void SetSpacesInTab(int32_t Value) { FSpacesInTab = Value; }
  int32_t DefTabWidth() const { return FDefTabWidth; }
  void SetDefTabWidth(int32_t Value) { FDefTabWidth = Value; }
  TCursor JumpCursor() const { return FJumpCursor; }
  void SetJumpCursor(TCursor Value) { FJumpCursor = Value; }
  TCursor LineSelectCursor() const { return FLineSelectCursor; }
  void SetLineSelectCursor(TCursor Value) { FLineSelectCursor = Value; }
  bool FullRedraw() const { return FFullRedraw; }
  void SetFullRedraw(bool Value) { FFullRedraw = Value; }
  bool UseSound() const override { return FUseSound; }
  void SetUseSound(bool Value) { FUseSound = Value; }
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  TColor HoverColor() const { return FHoverColor; }
  void SetHoverColor(TColor Value) { FHoverColor = Value; }
  TColor CurrentItemColor() const { return FCurrentItemColor; }
  void SetCurrentItemColor(TColor Value) { FCurrentItemColor = Value; }
  TColor SelColor() const { return FSelColor; }
  void SetSelColor(TColor Value) { FSelColor = Value; }
  TColor SelTextColor() const { return FSelTextColor; }
  void SetSelTextColor(TColor Value) { FSelTextColor = Value; }
  TColor InactiveSelColor() const { return FInactiveSelColor; }
  void SetInactiveSelColor(TColor Value) { FInactiveSelColor = Value; }
  TColor InactiveSelTextColor() const { return FInactiveSelTextColor; }
  void SetInactiveSelTextColor(TColor Value) { FInactiveSelTextColor = Value; }
  TColor CheckpointColor() const { return FCheckpointColor; }
  void SetCheckpointColor(TColor Value) { FCheckpointColor = Value; }
  TColor CheckpointEvColor() const { return FCheckpointEvColor; }
  void SetCheckpointEvColor(TColor Value) { FCheckpointEvColor = Value; }
  TColor PageBreakColor() const { return FPageBreakColor; }
  void SetPageBreakColor(TColor Value) { FPageBreakColor = Value; }
  TColor SoftPageBreakColor() const { return FSoftPageBreakColor; }
  void SetSoftPageBreakColor(TColor Value) { FSoftPageBreakColor = Value; }
  TColor LiveSpellingColor() const { return FLiveSpellingColor; }
  void SetLiveSpellingColor(TColor Value) { FLiveSpellingColor = Value; }
  TMVSelectionMode SelectionMode() const { return FSelectionMode; }
  void SetSelectionMode(TMVSelectionMode Value) { FSelectionMode = Value; }
  TMVSelectionStyle SelectionStyle() const { return FSelectionStyle; }
  void SetSelectionStyle(TMVSelectionStyle Value) { FSelectionStyle = Value; }
  TColor FieldHighlightColor() const { return FFieldHighlightColor; }
  void SetFieldHighlightColor(TColor Value) { FFieldHighlightColor = Value; }
  TMVFieldHighlightType FieldHighlightType() const { return FFieldHighlightType; }
  void SetFieldHighlightType(TMVFieldHighlightType Value) { FFieldHighlightType = Value; }
  TMVSeqType FootnoteNumbering() const { return FFootnoteNumbering; }
  void SetFootnoteNumbering(TMVSeqType Value) { FFootnoteNumbering = Value; }
  TMVSeqType EndnoteNumbering() const { return FEndnoteNumbering; }
  void SetEndnoteNumbering(TMVSeqType Value) { FEndnoteNumbering = Value; }
  bool FootnotePageReset() const { return FFootnotePageReset; }
  void SetFootnotePageReset(bool Value) { FFootnotePageReset = Value; }
  int32_t DefUnicodeStyle() const override { return FDefUnicodeStyle; }
  void SetDefUnicodeStyle(int32_t Value) override { FDefUnicodeStyle = Value; }
  uint32_t DefCodePage() const override { return uint32_t(FDefCodePage); }
  void SetDefCodePage(TMVCodePage Value) { FDefCodePage = Value; }

  // --- Events (DoDefault starts true) ---
  std::function<void(TMVStyle& Sender, TCanvas& Canvas, int32_t ParaNo, const TRect& Rect, bool& DoDefault)>
      OnDrawParaBack;
  std::function<void(TMVStyle& Sender, TCanvas& Canvas, int32_t X, int32_t Y, int32_t ItemNo, int32_t XShift,
                     bool RaiseEvent, void* Control, bool& DoDefault)>
      OnDrawCheckpoint;

  std::function<void(TMVStyle& Sender, TCanvas& Canvas, int32_t StyleNo, bool& DoDefault)> OnApplyStyle;
  std::function<void(TMVStyle& Sender, TCanvas& Canvas, int32_t StyleNo, TMVTextDrawStates DrawState,
                     bool& DoDefault)>
      OnApplyStyleColor;
  std::function<void(TMVStyle& Sender, const std::string& Text, TCanvas& Canvas, int32_t StyleNo,
                     int32_t SpaceBefore, int32_t Left, int32_t Top, int32_t Width, int32_t Height,
                     TMVTextDrawStates DrawState, bool& DoDefault)>
      OnDrawStyleText;
  std::function<void(TMVStyle& Sender, int32_t StyleNo, bool& Sensitive)> OnStyleHoverSensitive;
  std::function<void(TMVStyle& Sender, TCanvas& Canvas, int32_t StyleNo, int32_t Left, int32_t Top, int32_t Width,
                     int32_t Height, TMVTextDrawStates DrawState, bool& DoDefault)>
      OnDrawTextBack;
  std::function<void(TMVStyle& Sender, TCanvas& Canvas, int32_t Y, int32_t XShift, TMVPageBreakType PageBreakType,
                     void* Control, bool& DoDefault)>
      OnDrawPageBreak;

  // The drawing context stored for event handlers.
  void* CurrentMVData = nullptr;
  int32_t CurrentItemNo = -1;
  int32_t CurrentOffsetInItem = 0;

  // --- IMVStyleSheet ---
  int32_t StyleCount(TMVStyleKind Kind) const override;
  void DeleteStyle(TMVStyleKind Kind, int32_t Index) override;
  bool IsStandardStyle(TMVStyleKind Kind, int32_t Index) const override;
  int32_t BaseStyleNo(TMVStyleKind Kind, int32_t Index) const override;
  void SetBaseStyleNo(TMVStyleKind Kind, int32_t Index, int32_t Value) override;
  int32_t NextStyleNo(TMVStyleKind Kind, int32_t Index) const override;
  void SetNextStyleNo(TMVStyleKind Kind, int32_t Index, int32_t Value) override;
  uint8_t TextCharset(int32_t Index) const override { return TextStyles().Items(Index)->Charset(); }
  bool IsUnicodeStyle(int32_t Index) const override { return TextStyles().Items(Index)->Unicode(); }
  bool IsJump(int32_t Index) const override { return TextStyles().Items(Index)->Jump(); }
  uint32_t TextProtection(int32_t Index) const override {
    return uint32_t(TextStyles().Items(Index)->Protection().ToBits());
  }
  TMVBiDiMode TextBiDiMode(int32_t Index) const override { return TextStyles().Items(Index)->BiDiMode(); }
  TColor TextColor(int32_t Index) const override { return TextStyles().Items(Index)->Color(); }
  int32_t ParaDefStyleNo(int32_t Index) const override { return ParaStyles().Items(Index)->DefStyleNo(); }
  void SetParaDefStyleNo(int32_t Index, int32_t Value) override { ParaStyles().Items(Index)->SetDefStyleNo(Value); }
  TMVBiDiMode ParaBiDiMode(int32_t Index) const override { return ParaStyles().Items(Index)->BiDiMode(); }

private:
  TCustomMVInfos* Collection(TMVStyleKind Kind) const;

  std::unique_ptr<TFontInfos> FTextStyles;
  std::unique_ptr<TParaInfos> FParaStyles;
  std::unique_ptr<TMVListInfos> FListStyles;
  std::unique_ptr<TMVStyleTemplateCollection> FStyleTemplates;
  std::unique_ptr<TPicture> FInvalidPicture;
  int32_t FSpacesInTab = 0;
  int32_t FDefTabWidth = 48;
  TCursor FJumpCursor = crJump;
  TCursor FLineSelectCursor = crLineSelect;
  bool FFullRedraw = false;
  bool FUseSound = true;
  TColor FColor = clWindow;
  TColor FHoverColor = clNone;
  TColor FCurrentItemColor = clNone;
  TColor FSelColor = clHighlight;
  TColor FSelTextColor = clHighlightText;
  TColor FInactiveSelColor = clHighlight;
  TColor FInactiveSelTextColor = clHighlightText;
  TColor FCheckpointColor = clGreen;
  TColor FCheckpointEvColor = clLime;
  TColor FPageBreakColor = clBtnShadow;
  TColor FSoftPageBreakColor = clBtnFace;
  TColor FLiveSpellingColor = clRed;
  TMVSelectionMode FSelectionMode = mvsmWord;
  TMVSelectionStyle FSelectionStyle = mvssItems;
  TColor FFieldHighlightColor = clBtnFace;
  TMVFieldHighlightType FFieldHighlightType = mvfhCurrent;
  TMVSeqType FFootnoteNumbering = mvseqDecimal;
  TMVSeqType FEndnoteNumbering = mvseqLowerRoman;
  bool FFootnotePageReset = true;
  int32_t FDefUnicodeStyle = -1;
  TMVCodePage FDefCodePage = 0;
};
