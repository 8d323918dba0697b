/*
 * Draws form fields on temporary form pages, writes them as widget annotations, and writes the
 * interactive form that lists them. A field's Save paints and writes its appearance first, because
 * the widget refers to it by object number. Painting also notes the field font's resource name,
 * which the default appearance string of text and combo fields needs afterwards. Those fields also
 * hand their fonts to TPDFAcroForm, whose Save runs after the pages and lists the fonts under the
 * same names.
 */
#include "pdf/PDFFormFields.h"

#include <algorithm>

#include "pdf/PDFDocument.h"
#include "pdf/PDFException.h"
#include "pdf/PDFFont.h"
#include "pdf/PDFPage.h"
#include "pdf/PDFUtils.h"
#include "pdf/TrueTypeFile.h"
#include "platform/CodePage.h"
#include "platform/Numbers.h"

namespace {

// TColor keeps red in its lowest byte, so Shift 0 gives red, 8 green and 16 blue. 0x0080FF yields
// 1 for red, 128/255 or about 0.502 for green, and 0 for blue.
double Component(TColor Color, int Shift) {
  return ((Color >> Shift) & 0xFF) / 255.0;
}

// Field flags (/Ff) shared by every kind.
constexpr int32_t FfReadOnly = 1;
constexpr int32_t FfRequired = 2;
// Every flag is a bit of its own, so they can be added: a required multiline field gives 2 + 4096
// = 4098.
constexpr int32_t FfMultiline = 4096;
constexpr int32_t FfPassword = 8192;
constexpr int32_t FfCombo = 131072;
constexpr int32_t FfEdit = 262144;

}  // namespace

// ---- TPDFControlFont --------------------------------------------------------------------------

void TPDFControlFont::SetSize(int32_t Value) {
  if (Value < 0)
    throw TPDFException(mvx::SPdfNegativeFontSize);
  FSize = Value;
}

// ---- TPDFControl ------------------------------------------------------------------------------

TPDFControl::TPDFControl(TPDFPage* Page, const std::string& Name)
    : TPDFCustomAnnotation(Page), FName(Name) {
  SetFlags(TPDFAnnotationFlags{afPrint});
  SetColor(TColor(0));
}

// The interactive form holds plain pointers, so a field must leave it before its memory goes. The
// page and document must still exist here.
TPDFControl::~TPDFControl() {
  Page().Document().AcroForm().Controls().Remove(this);
}

std::unique_ptr<TPDFPage> TPDFControl::MakeAppearancePage() const {
  // The page's size is given in canvas units: the form's box is then the field's rectangle in
  // points, and the appearance is shown at the size it is drawn.
  auto Form = std::make_unique<TPDFPage>(Page().Document(), true);
  Form->SetWidth(FieldWidth() * Form->Scale());
  Form->SetHeight(FieldHeight() * Form->Scale());
  return Form;
}

// Encryption comes before escaping because its output may hold parentheses or backslashes. The
// object number goes into the encryption, so the result is only good inside this widget's own
// object.
std::string TPDFControl::Literal(const std::string& Text) const {
  return "(" + EscapeString(Page().Document().EncryptString(Text, ObjectNumber())) + ")";
}

std::string TPDFControl::TextLiteral(const std::string& Text) const {
  const bool Ascii = std::all_of(Text.begin(), Text.end(),
                                 [](char Ch) { return static_cast<uint8_t>(Ch) < 0x80; });
  WideString Characters;
  // Text that cannot be converted is written with its bytes unchanged instead of failing the save.
  if (Ascii || !mvx::TryAnsiToWide(mvx::FontCharsetCodePage(FFont.Charset()), Text, Characters))
    return Literal(Text);
  // FE FF announces UTF-16 with the high byte first, and the loop must keep to that order: byte E9
  // in code page 1252 becomes FE FF 00 E9.
  std::string Bytes = "\xFE\xFF";
  for (char16_t Unit : Characters) {
    Bytes += char(Unit >> 8);
    Bytes += char(Unit & 0xFF);
  }
  return Literal(Bytes);
}

// SelectFieldFont must have run before, or the font name in the string is empty. Literal is used,
// not TextLiteral, because this text is content operators and not something to show.
std::string TPDFControl::DefaultAppearanceEntry() const {
  const TColor Color = FFont.Color();
  const std::string Text = "/" + FFontResourceName + " " + std::to_string(FFont.Size()) + " Tf " +
                           FormatNumber(Component(Color, 0)) + " " +
                           FormatNumber(Component(Color, 8)) + " " +
                           FormatNumber(Component(Color, 16)) + " rg";
  return "/DA " + Literal(Text);
}

void TPDFControl::WriteOwnerEntry() const {
  Page().Document().WriteText("/P " + std::to_string(Page().ObjectNumber()) + " 0 R");
}

// No field carries actions of its own: the additional-actions dictionary stays empty.
void TPDFControl::WriteActionEntries() const {
  Page().Document().WriteText("/AA <<>>");
}

// The name comes from the document's active font, so it must be read before any other font is
// selected.
void TPDFControl::SelectFieldFont(TPDFPage& Form) {
  Form.SetActiveFont(FFont.Name(), FFont.Style(), FFont.Charset(), FFont.Size());
  FFontResourceName = Page().Document().Fonts().ActiveFont()->Alias();
}

void TPDFControl::FillColor(TPDFPage& Form, TColor Color) {
  Form.SetRGBFillColor(Component(Color, 0), Component(Color, 8), Component(Color, 16));
}

void TPDFControl::StrokeColor(TPDFPage& Form, TColor Color) {
  Form.SetRGBStrokeColor(Component(Color, 0), Component(Color, 8), Component(Color, 16));
}

void TPDFControl::ShareFonts(const TPDFPage& Form) const {
  for (TPDFFont* Font : Form.FontsUsed())
    Page().Document().AcroForm().AddFont(*Font);
}

namespace {

// A rectangle of a form page given in points from its top-left corner, in the page's canvas
// units as TextBox takes it.
TRect CanvasBox(const TPDFPage& Form, double Left, double Top, double Right, double Bottom) {
  const double S = Form.Scale();
  TRect R;
  R.Left = int32_t(Round(Left * S));
  R.Top = int32_t(Round(Top * S));
  R.Right = int32_t(Round(Right * S));
  R.Bottom = int32_t(Round(Bottom * S));
  return R;
}

// The lines of a field's text: broken at line feeds, a carriage return before one dropped.
std::vector<std::string> TextLines(const std::string& Text) {
  // "a\r\nb\n" gives "a", "b" and an empty last line. Empty text gives one empty line, so the
  // result has at least one entry.
  std::vector<std::string> Lines;
  size_t Start = 0;
  while (true) {
    const size_t End = Text.find('\n', Start);
    std::string Line = Text.substr(Start, End == std::string::npos ? End : End - Start);
    if (!Line.empty() && Line.back() == '\r')
      Line.pop_back();
    Lines.push_back(std::move(Line));
    if (End == std::string::npos)
      return Lines;
    Start = End + 1;
  }
}

}  // namespace

// ---- TPDFCheckBox -----------------------------------------------------------------------------

void TPDFCheckBox::Save() {
  TPDFDocument& D = Page().Document();
  FOnPage = MakeAppearancePage();
  FOffPage = MakeAppearancePage();
  struct TRelease {
    TPDFCheckBox& Box;
    // Runs on an exception too, so neither page outlives the save. Both must exist until then,
    // since Paint tells them apart by pointer.
    ~TRelease() {
      Box.FOnPage.reset();
      Box.FOffPage.reset();
    }
  } Release{*this};
  Paint();
  FOnPage->Save();
  FOffPage->Save();

  int32_t Number = ObjectNumber();
  D.StartObject(Number);
  D.WriteText("/Type /Annot");
  D.WriteText("/Subtype /Widget");
  D.WriteText("/H /T");
  D.WriteText(RectEntry());
  WriteOwnerEntry();
  // /AS selects an appearance by name, so Yes and Off must match the keys of the /N dictionary
  // below.
  D.WriteText(FChecked ? "/V /Yes /AS /Yes" : "/V /Off /AS /Off");
  D.WriteText("/T " + TextLiteral(Name()));
  D.WriteText("/FT /Btn");
  D.WriteText("/F " + std::to_string(FlagsValue()));
  D.WriteText("/Ff " +
              std::to_string((ReadOnly() ? FfReadOnly : 0) + (Required() ? FfRequired : 0)));
  D.WriteText("/AP <</N << /Yes " + std::to_string(FOnPage->ObjectNumber()) + " 0 R ", false);
  D.WriteText("/Off  " + std::to_string(FOffPage->ObjectNumber()) + " 0 R >> ", false);
  D.WriteText(">>");
  WriteActionEntries();
  D.CloseDictionary();
  D.CloseObject();
}

// The box takes a square about as wide as the field is high, and the caption gets the rest. In a
// field 100 points by 12, the cross has size 10 and the caption runs from 16 to 100.
void TPDFCheckBox::Paint() {
  const double W = FieldWidth(), H = FieldHeight();
  for (TPDFPage* Form : {FOnPage.get(), FOffPage.get()}) {
    const bool On = Form == FOnPage.get();
    Form->SetLineWidth(Form->Scale());  // 1 point
    FillColor(*Form, Background());
    Form->Rectangle(0, 0, W, H);
    Form->Fill();
    if (On)
      FillColor(*Form, Color());
    StrokeColor(*Form, Color());
    // A stroke straddles its path, so starting half a point in keeps the 1-point line from losing
    // its outer half at the field's edge.
    Form->Rectangle(0.5, 0.5, H - 1, H - 1);
    Form->Stroke();
    Form->BeginText();
    if (On) {
      // ZapfDingbats "8" is a heavy ballot cross.
      Form->SetActiveFont("ZapfDingbats", {}, 0, std::max(H - 2, 1.0));
      Form->TextBox(CanvasBox(*Form, 2, 2, H - 2, H - 4), "8", 1, 1);
    }
    FillColor(*Form, Font().Color());
    SelectFieldFont(*Form);
    Form->TextBox(CanvasBox(*Form, H + 4, 0, W, H), Caption(), 1, 0);
    Form->EndText();
  }
}

// ---- Text and choice fields -------------------------------------------------------------------

void TPDFInputControl::PaintTextBox(TPDFPage& Form, bool Border, const std::string& Shown,
                                    int32_t Horizontal, bool Multiline) {
  const double W = FieldWidth(), H = FieldHeight();
  Form.SetStyleSimulation(false);
  Form.SetLineWidth(Form.Scale());  // 1 point
  FillColor(Form, Background());
  StrokeColor(Form, Color());
  Form.Rectangle(0, 0, W, H);
  if (Border)
    Form.FillAndStroke();
  else
    Form.Fill();
  Form.NewPath();
  // Painting the box used up its path, so the clip needs the rectangle again. The NewPath after
  // Clip ends that path without painting it.
  Form.Rectangle(0, 0, W, H);
  Form.Clip();
  Form.NewPath();
  // The section from here to EMC is what a viewer replaces when the value changes. The background
  // and border stay outside it so that they survive the change.
  Form.AppendLine("/Tx BMC");
  Form.BeginText();
  FillColor(Form, Font().Color());
  SelectFieldFont(Form);
  if (!Shown.empty()) {
    if (!Multiline) {
      Form.TextBox(CanvasBox(Form, 2, 2, W - 2, H - 2), Shown, 1, Horizontal);
    } else {
      // Several lines stand from the top, one line height apart.
      const double LineHeight = Font().Size() * 1.15;
      double Top = 2;
      // At size 8 the lines start 2, 11.2 and 20.4 points from the top. Lines below the field's
      // lower edge are still written, but the clip hides them.
      for (const std::string& Line : TextLines(Shown)) {
        Form.TextBox(CanvasBox(Form, 2, Top, W - 2, Top + Font().Size()), Line, 0, Horizontal);
        Top += LineHeight;
      }
    }
  }
  Form.EndText();
  Form.AppendLine("EMC");
}

void TPDFInputControl::SaveAppearance(TPDFPage& Form) {
  ShareFonts(Form);
  Form.Save();
}

// Form must be the very member that the subclass's Paint draws on, as Paint takes no argument and
// would otherwise find no page. The number is read before Release frees the page.
int32_t TPDFInputControl::SaveFieldAppearance(std::unique_ptr<TPDFPage>& Form) {
  Form = MakeAppearancePage();
  Form->SetSingleLineContent(true);
  // The page goes once it is written, whatever happens.
  struct TRelease {
    std::unique_ptr<TPDFPage>& Form;
    ~TRelease() { Form.reset(); }
  } Release{Form};
  Paint();
  SaveAppearance(*Form);
  return Form->ObjectNumber();
}

// Leaves the object and its dictionary open: the caller adds its own entries, then calls
// CloseDictionary and CloseObject.
void TPDFInputControl::StartFieldWidget(const char* FieldType) {
  TPDFDocument& D = Page().Document();
  int32_t Number = ObjectNumber();
  D.StartObject(Number);
  D.WriteText("/Type /Annot");
  D.WriteText("/Subtype /Widget");
  D.WriteText(RectEntry());
  D.WriteText(std::string("/FT ") + FieldType);
  D.WriteText("/F " + std::to_string(FlagsValue()));
  WriteOwnerEntry();
  D.WriteText("/T " + TextLiteral(Name()));
}

void TPDFEdit::Save() {
  TPDFDocument& D = Page().Document();
  const int32_t AppearanceNumber = SaveFieldAppearance(FAppearance);

  StartFieldWidget("/Tx");
  D.WriteText("/Ff " +
              std::to_string((ReadOnly() ? FfReadOnly : 0) + (Required() ? FfRequired : 0) +
                             (FMultiline ? FfMultiline : 0) + (FPassword ? FfPassword : 0)));
  // Left is what a viewer assumes without /Q, so 0 and values above 2 write nothing, just as Paint
  // draws them left.
  if (FJustification == 1 || FJustification == 2)
    D.WriteText("/Q " + std::to_string(FJustification));
  if (!FText.empty()) {
    D.WriteText("/V " + TextLiteral(FText));
    D.WriteText("/DV " + TextLiteral(FText));
  }
  if (FMaxLength > 0)
    D.WriteText("/MaxLen " + std::to_string(FMaxLength));
  D.WriteText(DefaultAppearanceEntry());
  D.WriteText("/AP <</N " + std::to_string(AppearanceNumber) + " 0 R >> ");
  WriteActionEntries();
  D.CloseDictionary();
  D.CloseObject();
}

void TPDFEdit::Paint() {
  const int32_t Horizontal = FJustification <= 2 ? FJustification : 0;
  // A password field shows one asterisk for every character.
  const std::string Shown = FPassword ? std::string(FText.size(), '*') : FText;
  // Line feeds have become asterisks as well, so a password is drawn as a single line even when
  // FMultiline is set.
  PaintTextBox(*FAppearance, FShowBorder, Shown, Horizontal, FMultiline && !FPassword);
}

void TPDFComboBox::Save() {
  TPDFDocument& D = Page().Document();
  const int32_t AppearanceNumber = SaveFieldAppearance(FAppearance);

  StartFieldWidget("/Ch");
  // Without FfCombo a /Ch field would be a list box. A required, editable combo box gives 2 +
  // 131072 + 262144 = 393218.
  D.WriteText("/Ff " +
              std::to_string((ReadOnly() ? FfReadOnly : 0) + (Required() ? FfRequired : 0) +
                             FfCombo + (FEditable ? FfEdit : 0)));
  D.WriteText("/Opt [", false);
  for (int32_t I = 0; I < FItems.Count(); ++I)
    D.WriteText(TextLiteral(FItems[I]));
  D.WriteText("]");
  if (!FText.empty()) {
    D.WriteText("/V " + TextLiteral(FText));
    D.WriteText("/DV " + TextLiteral(FText));
  }
  D.WriteText(DefaultAppearanceEntry());
  D.WriteText("/MK << /BC [ 0.0000 0.0000 0.0000 ] /BG [ 1.0000 1.0000 1.0000 ] >> ");
  D.WriteText("/AP <</N " + std::to_string(AppearanceNumber) + " 0 R >> ");
  WriteActionEntries();
  D.CloseDictionary();
  D.CloseObject();
}

void TPDFComboBox::Paint() {
  PaintTextBox(*FAppearance, true, FText, 0, false);
}

// ---- TPDFControls and TPDFAcroForm ------------------------------------------------------------

void TPDFControls::Remove(const TPDFControl* Control) {
  // A field that is not listed is no error, since Clear may have emptied the list before the field
  // is destroyed.
  const auto Found = std::find(FControls.begin(), FControls.end(), Control);
  if (Found != FControls.end())
    FControls.erase(Found);
}

// Fonts are compared by address, so one shared by several fields is listed once and gives a single
// key in the /Font dictionary.
void TPDFAcroForm::AddFont(TPDFFont& Font) {
  Font.MarkFieldFont();
  if (std::find(FFonts.begin(), FFonts.end(), &Font) == FFonts.end())
    FFonts.push_back(&Font);
}

void TPDFAcroForm::Clear() {
  FControls.Clear();
  FFonts.clear();
  FObjectNumber = 0;
}

void TPDFAcroForm::Save() {
  // The fonts are written first because /DR below needs their object's number. Starting from 0
  // makes StartObject assign a new one.
  int32_t Resources = 0;
  FDocument.StartObject(Resources);
  FDocument.WriteText("/Font <<", false);
  for (const TPDFFont* Font : FFonts)
    FDocument.WriteText("/" + Font->Alias() + " " + std::to_string(Font->FontNumber()) + " 0 R ",
                        false);
  FDocument.WriteText(">>");
  FDocument.CloseDictionary();
  FDocument.CloseObject();

  FObjectNumber = 0;
  FDocument.StartObject(FObjectNumber);
  FDocument.WriteText("/Fields [", false);
  for (int32_t I = 0; I < FControls.Count(); ++I) {
    // A field of a page that was never written (not one of the document's pages) is left out.
    const int32_t Number = FControls.Control(I).ObjectNumber();
    if (Number > 0)
      FDocument.WriteText(std::to_string(Number) + " 0 R ", false);
  }
  FDocument.WriteText("]", false);
  FDocument.WriteText("/DR " + std::to_string(Resources) + " 0 R");
  FDocument.WriteText("/CO [", false);
  FDocument.WriteText("]", false);
  FDocument.CloseDictionary();
  FDocument.CloseObject();
}
