// The document-to-PDF export: the report helper's pages drawn on the PDF writer's page canvas,
// with links, checkpoint destinations and form fields.
#include "app/export/PdfExport.h"

#include <QImage>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/layout/ControlImages.h"
#include "engine/layout/FormControl.h"
#include "engine/layout/ReportHelper.h"
#include "engine/model/ControlItem.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/NativeDocument.h"
#include "pdf/PDFFormFields.h"
#include "pdf/TrueTypeFile.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/ExceptionReason.h"
#include "platform/Numbers.h"
#include "platform/controls/FormControls.h"
#include "platform/graphics/QtCanvas.h"
#include "platform/metafile/MetafileCanvas.h"
#include "platform/pictures/Bitmap.h"

namespace mvx::app {

namespace {

// The smallest text area, each way, that the export lays a document out in.
constexpr int32_t MinTextAreaSize = 50;

// The text a hyperlink item's tag holds; empty for a number tag (a document whose tags are not
// texts keeps no targets).
std::string HyperlinkTarget(const TCustomMVData& Data, int32_t ItemNo) {
  const TMVTag Tag = Data.GetItemTag(ItemNo);
  const std::string* Text = std::get_if<std::string>(&Tag);
  return Text != nullptr ? *Text : std::string();
}

// "PAGE#n" (any case) opens page n, counted from 1; a rest that is not a number means page 1.
bool IsPageTarget(const std::string& Target) {
  static constexpr char Prefix[] = "PAGE#";
  if (Target.size() < 5)
    return false;
  for (size_t I = 0; I < 5; ++I)
    if (std::toupper(static_cast<unsigned char>(Target[I])) != Prefix[I])
      return false;
  return true;
}

// The zero-based page of a "PAGE#" target in a document of Pages pages; -1 for none.
int32_t PageTargetIndex(const std::string& Target, int32_t Pages) {
  const char* First = Target.data() + 5;
  const char* Last = Target.data() + Target.size();
  int64_t Number = 1;
  const auto [End, Error] = std::from_chars(First, Last, Number);
  if (First == Last || End != Last)
    Number = 1;
  else if (Error == std::errc::result_out_of_range)
    Number = *First == '-' ? 0 : std::numeric_limits<int64_t>::max();
  return int32_t(std::clamp<int64_t>(Number - 1, -1, Pages - 1));
}

// One piece of a hyperlink drawn on a page: its target and its rectangle on the page's canvas.
struct TLinkPart {
  std::string Target;
  TRect Rect;
};

// Pieces of one line that continue each other (one link made of several items) become one
// rectangle: same target, boxes side by side on the same line.
std::vector<TLinkPart> JoinLineParts(const std::vector<TLinkPart>& Parts) {
  constexpr int32_t Gap = 2;  // canvas units between items that still belong together
  std::vector<TLinkPart> Joined;
  for (const TLinkPart& Part : Parts) {
    if (!Joined.empty()) {
      TLinkPart& Last = Joined.back();
      const bool SameLine = Part.Rect.Top < Last.Rect.Bottom && Last.Rect.Top < Part.Rect.Bottom;
      if (Last.Target == Part.Target && SameLine && Part.Rect.Left >= Last.Rect.Left &&
          Part.Rect.Left <= Last.Rect.Right + Gap) {
        Last.Rect.Right = std::max(Last.Rect.Right, Part.Rect.Right);
        Last.Rect.Top = std::min(Last.Rect.Top, Part.Rect.Top);
        Last.Rect.Bottom = std::max(Last.Rect.Bottom, Part.Rect.Bottom);
        continue;
      }
    }
    Joined.push_back(Part);
  }
  return Joined;
}

// Where a checkpoint was drawn: its name, its page and its top on that page's canvas.
struct TCheckpointPlace {
  std::string Name;
  int32_t PageIndex = 0;
  int32_t Top = 0;
};

// A link to a checkpoint, made once every page is drawn and every checkpoint's place known.
struct TNamedLink {
  int32_t PageIndex = 0;
  TRect Rect;
  std::string Name;
};

// Where the control item of Control stands on page PageNo of Main, relative to the corner of
// the text area (as hyperlink rectangles are reported): the rectangle the page drawing puts the
// control's picture in. False when the control is not one of the page's own items (a control in
// a table cell, a footnote or a header).
bool FindControlRect(TCustomMainPtblMVData& Main, int32_t PageNo, const IMVControl& Control, TRect& Rect) {
  int32_t First = -1, FirstPart = -1, Last = -1;
  Main.GetPageDrawItems(PageNo, First, FirstPart, Last);
  Last = std::min(Last, Main.DrawItems.Count() - 1);
  if (First < 0 || First > Last)
    return false;
  const int32_t Left = Main.GetPrintAreaLeft(PageNo);
  const int32_t Top = Main.GetPageTopY(PageNo);
  for (int32_t D = First; D <= Last; ++D) {
    const TMVDrawLineInfo& DI = *Main.DrawItems[D];
    const auto* Item = dynamic_cast<const TMVControlItemInfo*>(Main.GetItem(DI.ItemNo));
    if (Item == nullptr || Item->Control.get() != &Control)
      continue;
    // Page drawing is in device pixels, which are canvas units at the PDF resolution.
    const int32_t X = Left + DI.Left + Item->GetSpacingX();
    const int32_t Y = DI.Top - Top + Item->GetSpacingY();
    Rect = TRect{X, Y, X + Control.Width(), Y + Control.Height()};
    return true;
  }
  return false;
}

// Whether Text converts to the code page of Charset and back unchanged.
bool CharsetHolds(uint8_t Charset, const std::u16string& Text) {
  AnsiString Bytes;
  WideString Back;
  return TryWideToAnsi(FontCharsetCodePage(Charset), Text, Bytes) &&
         TryAnsiToWide(FontCharsetCodePage(Charset), Bytes, Back) && Back == Text;
}

// The character set of a field showing Texts: the control font's when its code page holds them
// all, else the first single- or double-byte set that does (a control whose font says only
// "default" may hold Greek or Cyrillic text), else the control font's.
uint8_t FieldCharset(uint8_t Own, const std::vector<std::u16string>& Texts) {
  const auto HoldsAll = [&](uint8_t Charset) {
    return std::all_of(Texts.begin(), Texts.end(), [&](const std::u16string& T) { return CharsetHolds(Charset, T); });
  };
  if (HoldsAll(Own))
    return Own;
  static constexpr uint8_t Others[] = {0, 238, 204, 161, 162, 186, 177, 178, 163, 222, 128, 134, 136, 129};
  for (uint8_t Charset : Others)
    if (HoldsAll(Charset))
      return Charset;
  return Own;
}

// A control's text in the bytes of the field font's character set, as field texts are given
// (the field writer reads them back through the same code page).
std::string FieldText(const std::u16string& Text, uint8_t Charset) {
  return WideToAnsi(FontCharsetCodePage(Charset), Text);
}

// The field font: the control's face, style and size (points from its pixel height at 96
// pixels per inch) in Charset.
void AssignFieldFont(const TFormControl& Control, uint8_t Charset, TPDFControlFont& Font) {
  const TFormControlFont& Source = *Control.Font();
  Font.SetName(Source.Name());
  Font.SetCharset(Charset);
  TFontStyles Styles;
  Styles.Bits = uint8_t(Source.Style() & 0x0F);
  Font.SetStyle(Styles);
  Font.SetSize(std::max(1, int32_t(std::lround(std::abs(Source.Height()) * 72.0 / PdfCanvasResolution))));
}

// The numbering of the fields made from embedded controls, from 1 for each kind in every run.
struct TFieldCounters {
  int32_t TextFields = 0, Memos = 0, CheckBoxes = 0, ComboBoxes = 0;
  int32_t Total() const { return TextFields + Memos + CheckBoxes + ComboBoxes; }
};

// Makes the form field of an embedded edit, memo, check box or combo box over Rect of Page;
// false for a control of any other kind.
bool MakeFormField(TPDFPage& Page, IMVControl& Control, const TRect& Rect, TFieldCounters& Counters) {
  auto* Wrapped = dynamic_cast<TMVFormControl*>(&Control);
  if (Wrapped == nullptr)
    return false;
  TFormControl& Source = Wrapped->Control();
  const uint8_t Own = Source.Font()->Charset();
  if (auto* Edit = dynamic_cast<TEdit*>(&Source)) {
    auto& Field = Page.CreateControl<TPDFEdit>("TextField" + std::to_string(++Counters.TextFields), Rect);
    const uint8_t Charset = FieldCharset(Own, {Edit->Text()});
    AssignFieldFont(Source, Charset, Field.Font());
    Field.SetMultiline(false);
    Field.SetText(FieldText(Edit->Text(), Charset));
    Field.SetShowBorder(false);
    return true;
  }
  if (auto* Memo = dynamic_cast<TMemo*>(&Source)) {
    auto& Field = Page.CreateControl<TPDFEdit>("Memo" + std::to_string(++Counters.Memos), Rect);
    const uint8_t Charset = FieldCharset(Own, {Memo->Text()});
    AssignFieldFont(Source, Charset, Field.Font());
    Field.SetMultiline(true);
    Field.SetText(FieldText(Memo->Text(), Charset));
    Field.SetShowBorder(false);
    return true;
  }
  if (auto* CheckBox = dynamic_cast<TcxCheckBox*>(&Source)) {
    auto& Field = Page.CreateControl<TPDFCheckBox>("CheckBox" + std::to_string(++Counters.CheckBoxes), Rect);
    Field.SetChecked(CheckBox->Checked());
    return true;
  }
  if (auto* Combo = dynamic_cast<TComboBox*>(&Source)) {
    auto& Field = Page.CreateControl<TPDFComboBox>("ComboBox" + std::to_string(++Counters.ComboBoxes), Rect);
    std::vector<std::u16string> Texts = Combo->Items()->Lines;
    Texts.push_back(Combo->Text());
    const uint8_t Charset = FieldCharset(Own, Texts);
    AssignFieldFont(Source, Charset, Field.Font());
    Field.SetText(FieldText(Combo->Text(), Charset));
    for (const WideString& Line : Combo->Items()->Lines)
      Field.Items().Add(FieldText(Line, Charset));
    Field.SetEditable(false);
    return true;
  }
  return false;
}


// Gives the current page the settings' sheet.
void SizePage(TPDFPage& Page, const TPdfExportSettings& Settings) {
  if (Settings.PageWidth > 0 && Settings.PageHeight > 0) {
    Page.SetWidth(Settings.PageWidth);
    Page.SetHeight(Settings.PageHeight);
  } else {
    Page.SetPageSize(Settings.PageSizeCode);
    Page.SetOrientation(Settings.Orientation);
  }
}

void Report(const TPdfExportEvents& Events, const std::string& Text) {
  if (Events.Progress)
    Events.Progress(Text);
}

}  // namespace

void ApplyPdfWriterSettings(TPDFDocument& Pdf, const TPdfExportSettings& Settings) {
  Pdf.SetAutoCreateURL(Settings.AutoCreateURL && Settings.Hyperlinks);
  Pdf.SetCompression(ctFlate);
  Pdf.SetJPEGQuality(Settings.JPEGQuality);
  Pdf.SetOnePass(false);
  Pdf.SetEMFImageAsJpeg(false);
  Pdf.SetEMFSimpleText(false);
  Pdf.SetResolution(PdfCanvasResolution);
  // The key length comes before the version: the older version brings it back to 40 bits.
  Pdf.SetProtectionKeyLength(kl128);
  Pdf.SetEmbeddingStyle(fetUsedGlyphsOnly);
  Pdf.SetPageMode(Settings.PageMode);
  Pdf.SetPageLayout(Settings.PageLayout);
  Pdf.SetVersion(Settings.Version);
  Pdf.SetEmbeddingStyle(Settings.EmbeddingStyle);
  Pdf.SetUseStandardFonts(Settings.UseStandardFonts);
  Pdf.SetProtectionEnabled(Settings.ProtectionEnabled);
  if (Settings.ProtectionEnabled) {
    Pdf.SetProtectionOptions(Settings.ProtectionOptions);
    Pdf.SetOwnerPassword(Settings.OwnerPassword);
    Pdf.SetUserPassword(Settings.UserPassword);
  } else {
    Pdf.SetOwnerPassword(std::string());
    Pdf.SetUserPassword(std::string());
  }
  TViewerPreferences Preferences = Settings.ViewerPreferences;
  Preferences.Exclude(vpHideWindowUI);
  Pdf.SetViewerPreferences(Preferences);
  TPDFDocInfo& Info = Pdf.DocumentInfo();
  Info.SetCreator(Settings.Creator);
  Info.SetAuthor(Settings.Author);
  Info.SetSubject(Settings.Subject);
  Info.SetTitle(Settings.Title);
  Info.SetKeywords(Settings.Keywords);
  Pdf.SetAutoLaunch(Settings.AutoLaunch);
  Pdf.SetFileName(Settings.FileName);
}

int32_t MMToPdfUnits(int32_t MM) {
  return MulDiv(MM, PdfCanvasResolution * 5, 127);
}

TPdfPageGeometry PdfPageGeometry(const TPdfExportSettings& Settings) {
  TPdfPageGeometry Geometry;
  if (Settings.PageWidth > 0 && Settings.PageHeight > 0) {
    Geometry.Width = Settings.PageWidth;
    Geometry.Height = Settings.PageHeight;
  } else {
    // A page of an idle writer measures the sheet; it is never written.
    TPDFDocument Measure;
    Measure.SetResolution(PdfCanvasResolution);
    TPDFPage Page(Measure, false);
    SizePage(Page, Settings);
    Geometry.Width = Page.GetWidth();
    Geometry.Height = Page.GetHeight();
  }
  const int32_t Top = std::max(Settings.MarginTop, 0);
  Geometry.TextArea = TRect{Settings.MarginLeft, Top, Geometry.Width - Settings.MarginRight,
                            Geometry.Height - Settings.MarginBottom + Settings.ExtraAreaHeight};
  return Geometry;
}

std::string PdfMarginsMessage(const TPdfExportSettings& Settings) {
  const TPdfPageGeometry Geometry = PdfPageGeometry(Settings);
  if (Geometry.TextArea.Right - Geometry.TextArea.Left < MinTextAreaSize)
    return "Horizontal margins are too large";
  if (Geometry.TextArea.Bottom - Geometry.TextArea.Top < MinTextAreaSize)
    return "Vertical margins are too large";
  return std::string();
}

namespace {

// The canvas the layout measures text on: the screen's resolution, as the PDF canvas has.
struct TFormatCanvas {
  QImage Image{16, 16, QImage::Format_RGB32};
  std::unique_ptr<TQtCanvas> Canvas;
  TFormatCanvas() {
    const int DotsPerMeter = int(std::lround(PdfCanvasResolution / 0.0254));
    Image.setDotsPerMeterX(DotsPerMeter);
    Image.setDotsPerMeterY(DotsPerMeter);
    Canvas = std::make_unique<TQtCanvas>(Image);
  }
};

// Copies Document into Helper and lays it out; false with Failure set when the copy fails.
bool CopyAndLayOut(TMVReportHelper& Helper, TFormatCanvas& Format, TCustomMVData& Document, TMVStyle& Style,
                   TColor Color, const TPdfExportSettings& Settings, std::string& Failure) {
  TMVFixedAreaFormattedData& View = Helper.MarrowView();
  View.SetStyle(&Style);
  // Hyperlink targets are tag texts, which the copy keeps only when it reads tags as texts.
  TMVOptions Options = View.GetOptions();
  if (Document.GetOptions().Contains(mvoTagsArePChars))
    Options.Include(mvoTagsArePChars);
  else
    Options.Exclude(mvoTagsArePChars);
  View.SetOptions(Options);
  {
    TMVMemoryStream Native;
    try {
      if (!SaveMVFToStream(Document, Native, false, Color, nullptr, nullptr)) {
        Failure = "Failed to save to stream";
        return false;
      }
    } catch (...) {
      Failure = "Failed to save to stream";
      return false;
    }
    Native.SetPosition(0);
    try {
      TColor Unused = clNone;
      if (Native.Size() > 0 && !LoadMVFFromStream(View, Native, Unused, nullptr, nullptr)) {
        Failure = "Failed to load from stream";
        return false;
      }
    } catch (...) {
      Failure = "Failed to load from stream";
      return false;
    }
  }
  View.LeftMargin = Settings.ViewLeftMargin;
  View.RightMargin = Settings.ViewRightMargin;
  View.TopMargin = Settings.ViewTopMargin;
  View.BottomMargin = Settings.ViewBottomMargin;
  Helper.MarrowViewColor = Color;
  const TPdfPageGeometry Geometry = PdfPageGeometry(Settings);
  Helper.Init(*Format.Canvas, Geometry.TextArea.Right - Geometry.TextArea.Left);
  while (Helper.FormatNextPage(Geometry.TextArea.Bottom - Geometry.TextArea.Top)) {
  }
  return true;
}

// A report helper that keeps the canvas it laid out on.
class TPdfReportHelper : public TMVReportHelper {
public:
  TFormatCanvas Format;
};

}  // namespace

std::unique_ptr<TMVReportHelper> LayOutForPdf(TCustomMVData& Document, TMVStyle& Style, TColor Color,
                                              const TPdfExportSettings& Settings, std::string& Failure) {
  auto Helper = std::make_unique<TPdfReportHelper>();
  if (!CopyAndLayOut(*Helper, Helper->Format, Document, Style, Color, Settings, Failure))
    return nullptr;
  return Helper;
}

TPdfExportResult ExportDocumentPdf(TCustomMVData& Document, TMVStyle& Style, TColor Color,
                                   const TPdfExportSettings& Settings, const TPdfExportEvents& Events) {
  TPdfExportResult Result;
  TPDFDocument Pdf;
  try {
    ApplyPdfWriterSettings(Pdf, Settings);
  } catch (...) {
    Result.Failure = ExceptionReason(std::current_exception());
    return Result;
  }
  Result.Failure = PdfMarginsMessage(Settings);
  if (!Result.Failure.empty())
    return Result;
  const TPdfPageGeometry Geometry = PdfPageGeometry(Settings);
  const TRect& Area = Geometry.TextArea;
  const int32_t AreaHeight = Area.Bottom - Area.Top;

  Report(Events, "Formatting...");
  TMVReportHelper Helper;
  TFormatCanvas Format;
  try {
    if (!CopyAndLayOut(Helper, Format, Document, Style, Color, Settings, Result.Failure))
      return Result;
  } catch (...) {
    Result.Failure = ExceptionReason(std::current_exception());
    return Result;
  }
  const int32_t Pages = std::max<int32_t>(Helper.GetPagesCount(), 1);  // an empty document is a blank page

  // Every hyperlink drawn becomes a link over its text: "PAGE#n" opens page n, "#name" the
  // place of each checkpoint of that name, any other target opens it. The helper reports
  // rectangles and checkpoint places relative to the text area's corner.
  std::vector<TLinkPart> PageLinks;
  std::vector<TNamedLink> NamedLinks;
  std::vector<TCheckpointPlace> Checkpoints;
  int32_t PageIndex = 0;
  if (Settings.Hyperlinks) {
    Helper.OnDrawHyperlink = [&](TMVReportHelper&, TCustomMVData& MVData, int32_t ItemNo, const TRect& R) {
      std::string Target = HyperlinkTarget(MVData, ItemNo);
      if (!Target.empty())
        PageLinks.push_back(
            {std::move(Target), TRect{R.Left + Area.Left, R.Top + Area.Top, R.Right + Area.Left, R.Bottom + Area.Top}});
    };
    Helper.OnDrawCheckpoint = [&](TMVReportHelper&, TCustomMVData& MVData, int32_t ItemNo, int32_t, int32_t Y) {
      if (const TMVCPInfo* Checkpoint = MVData.GetItemCheckpoint(ItemNo))
        Checkpoints.push_back({Checkpoint->Name, PageIndex, std::max(Y + Area.Top, 0)});
    };
  }
  const auto AddPageLinks = [&](TPDFPage& Page) {
    for (const TLinkPart& Link : JoinLineParts(PageLinks)) {
      if (IsPageTarget(Link.Target)) {
        const int32_t Target = PageTargetIndex(Link.Target, Pages);
        if (Target >= 0)
          Page.SetLinkToPage(Link.Rect, Target, 0);
      } else if (Link.Target[0] == '#') {
        if (Link.Target.size() > 1)
          NamedLinks.push_back({PageIndex, Link.Rect, Link.Target.substr(1)});
      } else {
        Page.SetUrl(Link.Rect, Link.Target);
      }
    }
    PageLinks.clear();
  };

  // Embedded edits, memos, check boxes and combo boxes become form fields where they are drawn;
  // every other control prints its picture. Once a page has failed, later pages print every
  // control as its picture.
  TFieldCounters Counters;
  const bool MakeFields = Settings.FormFields;
  Helper.OnPrintComponent = [&](TCustomMVPrint&, IMVControl& PrintMe, std::unique_ptr<TBitmap>& ComponentImage,
                                TCustomMainPtblMVData& MV) {
    TRect Rect;
    if (MakeFields && FindControlRect(MV, PageIndex + 1, PrintMe, Rect)) {
      Rect = TRect{Rect.Left + Area.Left, Rect.Top + Area.Top, Rect.Right + Area.Left, Rect.Bottom + Area.Top};
      if (MakeFormField(*Pdf.CurrentPage(), PrintMe, Rect, Counters))
        return;
    }
    if (Events.ControlPicture)
      Events.ControlPicture(PrintMe, ComponentImage);
    else
      ComponentImage = mvx::MakeControlImage(PrintMe);
  };

  try {
    Pdf.StartDocument();
    for (int32_t PageNo = 1; PageNo <= Pages; ++PageNo) {
      if (Events.Cancelled && Events.Cancelled()) {
        Pdf.CancelDocument();
        Result.Cancelled = true;
        Result.FieldCount = Counters.Total();
        return Result;
      }
      PageIndex = PageNo - 1;
      char Text[64];
      std::snprintf(Text, sizeof Text, "Writing PDF pages (%d of %d)... ", int(PageNo), int(Pages));
      Report(Events, Text);
      if (PageNo > 1)
        Pdf.AddPage();
      TPDFPage& Page = *Pdf.CurrentPage();
      SizePage(Page, Settings);
      try {
        if (PageNo <= Helper.GetPagesCount())
          Helper.DrawPageAt(Area.Left, Area.Top, PageNo, *Pdf.GetCanvas(), false, AreaHeight);
        if (Events.PageExtras)
          Events.PageExtras(Pdf, Page, PageNo, Pages, Area);
      } catch (...) {
        // The page stays as far as it was drawn; the run goes on and says which pages failed.
        if (Result.FailedPages.empty())
          Result.FailedPagesReason = ExceptionReason(std::current_exception());
        Result.FailedPages.push_back(PageNo);
        Helper.OnPrintComponent = nullptr;
      }
      AddPageLinks(Page);
    }
    // A name without a checkpoint links nowhere; each checkpoint of the name gets its own link.
    for (const TNamedLink& Link : NamedLinks)
      for (const TCheckpointPlace& Place : Checkpoints)
        if (Place.Name == Link.Name)
          Pdf.GetPage(Link.PageIndex).SetLinkToPage(Link.Rect, Place.PageIndex, Place.Top);
    Report(Events, "Saving PDF file...");
    Pdf.FinishDocument();
  } catch (...) {
    Result.Failure = ExceptionReason(std::current_exception());
    if (Pdf.Active()) {
      try {
        Pdf.CancelDocument();
      } catch (...) {
      }
    }
    Result.FieldCount = Counters.Total();
    return Result;
  }
  Result.Pages = Pages;
  Result.Finished = true;
  Result.FieldCount = Counters.Total();
  return Result;
}

}  // namespace mvx::app
