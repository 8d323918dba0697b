// Interactive form fields of a PDF page: check boxes, text fields and combo boxes, each a widget
// annotation with its own appearance (drawn on form pages of the document and written as form
// XObjects), and the document's interactive form that lists them with the fonts their
// appearances use.
//
// A field is made by TPDFPage::CreateControl, which gives the page the field (the page owns it
// and writes it when it is saved) and lists it in the document's interactive form (which only
// points to it). The form is written by TPDFDocument::FinishDocument after the pages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/PDFAnnotation.h"
#include "platform/Color.h"
#include "platform/StringList.h"
#include "platform/graphics/Font.h"

class TPDFDocument;
class TPDFFont;
class TPDFPage;

namespace mvx {
inline constexpr const char* SPdfNegativeFontSize = "Cannot set negative size";
}  // namespace mvx

// The font a field's text is shown and typed in.
class TPDFControlFont {
public:
  // Points; TPDFException "Cannot set negative size" below 0.
  int32_t Size() const { return FSize; }
  void SetSize(int32_t Value);
  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value) { FName = Value; }
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  uint8_t Charset() const { return FCharset; }
  void SetCharset(uint8_t Value) { FCharset = Value; }
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles Value) { FStyle = Value; }

private:
  int32_t FSize = 8;
  std::string FName = "Arial";
  TColor FColor = TColor(0);
  uint8_t FCharset = 0;
  TFontStyles FStyle;
};

// What every form field has. The inherited Color is the colour of the field's border (black
// unless set); the field is printed (flags [afPrint]). Texts (name, value, items, caption) are
// bytes in the code page of the field font's character set, as the appearance shows them; each
// is encrypted for the widget's object and escaped when written.
class TPDFControl : public TPDFCustomAnnotation {
public:
  // TPDFException "Annotation must have TPDFPage as owner" for a null page.
  TPDFControl(TPDFPage* Page, const std::string& Name);
  // Leaves the document's interactive form.
  ~TPDFControl() override;

  bool Required() const { return FRequired; }
  void SetRequired(bool Value) { FRequired = Value; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  // The field's name (/T); the caller keeps names unique.
  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value) { FName = Value; }
  TColor Background() const { return FBackground; }
  void SetBackground(TColor Value) { FBackground = Value; }
  TPDFControlFont& Font() { return FFont; }
  const TPDFControlFont& Font() const { return FFont; }
  // The page resource name of the field font, known once the appearance is drawn.
  const std::string& FontResourceName() const { return FFontResourceName; }

protected:
  // The field's rectangle in whole points.
  int32_t FieldWidth() const { return Right() - Left(); }
  int32_t FieldHeight() const { return Top() - Bottom(); }
  // A new form page of the document the size of the field, for one of its appearances.
  std::unique_ptr<TPDFPage> MakeAppearancePage() const;
  // "(...)": Text encrypted for the widget's object and escaped.
  std::string Literal(const std::string& Text) const;
  // The same for a text a viewer shows or hands on (name, value, item): beyond ASCII it is
  // turned from the field font's code page into UTF-16, which every viewer reads alike.
  std::string TextLiteral(const std::string& Text) const;
  // "/DA (...)": the default appearance, field font and colour, as one string.
  std::string DefaultAppearanceEntry() const;
  // Shared lines of every widget.
  void WriteOwnerEntry() const;
  void WriteActionEntries() const;
  // Selects the field font on Page and notes its resource name.
  void SelectFieldFont(TPDFPage& Page);
  // The 0..1 components of a colour as the page's colour operators take them.
  static void FillColor(TPDFPage& Page, TColor Color);
  static void StrokeColor(TPDFPage& Page, TColor Color);
  // Adds the fonts an appearance page used to the interactive form's fonts.
  void ShareFonts(const TPDFPage& Page) const;

private:
  bool FRequired = false;
  bool FReadOnly = false;
  std::string FName;
  TColor FBackground = TColor(0xFFFFFF);
  TPDFControlFont FFont;
  std::string FFontResourceName;
};

// A field a user fills in; Paint draws its appearance while it is saved.
class TPDFInputControl : public TPDFControl {
public:
  using TPDFControl::TPDFControl;

protected:
  virtual void Paint() = 0;
  // The appearance of a text or choice field on Form: the box (filled, and stroked with
  // Border), clipped to the field, and Shown in the field font. A single line is centred
  // vertically; with Multiline the lines (broken at line feeds) stand from the top.
  void PaintTextBox(TPDFPage& Form, bool Border, const std::string& Shown, int32_t Horizontal,
                    bool Multiline);
  // Lists the fonts the appearance used with the form's fonts and writes the form page.
  void SaveAppearance(TPDFPage& Form);
  // The single-line appearance page of a text or choice field made in Form, painted and
  // written (and freed again); its object number.
  int32_t SaveFieldAppearance(std::unique_ptr<TPDFPage>& Form);
  // Starts the widget object of a text or choice field: its type, flags, rectangle, page and
  // name entries, FieldType being the /FT value ("/Tx", "/Ch").
  void StartFieldWidget(const char* FieldType);
};

// A check box: on and off appearances, a cross on the "on" one, and an optional caption.
class TPDFCheckBox : public TPDFInputControl {
public:
  using TPDFInputControl::TPDFInputControl;
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value) { FChecked = Value; }
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value) { FCaption = Value; }
  void Save() override;

protected:
  void Paint() override;

private:
  bool FChecked = false;
  std::string FCaption;
  std::unique_ptr<TPDFPage> FOnPage;  // while saved
  std::unique_ptr<TPDFPage> FOffPage;
};

// A text field of one line or several, optionally showing asterisks for the characters.
class TPDFEdit : public TPDFInputControl {
public:
  using TPDFInputControl::TPDFInputControl;
  const std::string& Text() const { return FText; }
  void SetText(const std::string& Value) { FText = Value; }
  bool Password() const { return FPassword; }
  void SetPassword(bool Value) { FPassword = Value; }
  bool ShowBorder() const { return FShowBorder; }
  void SetShowBorder(bool Value) { FShowBorder = Value; }
  bool Multiline() const { return FMultiline; }
  void SetMultiline(bool Value) { FMultiline = Value; }
  // At most this many characters may be typed; 0 (or less) for no limit.
  int32_t MaxLength() const { return FMaxLength; }
  void SetMaxLength(int32_t Value) { FMaxLength = Value; }
  // 0 left, 1 centred, 2 right (others are taken as left).
  uint8_t Justification() const { return FJustification; }
  void SetJustification(uint8_t Value) { FJustification = Value; }
  void Save() override;

protected:
  void Paint() override;

private:
  std::string FText;
  bool FPassword = false;
  bool FShowBorder = true;
  bool FMultiline = false;
  int32_t FMaxLength = 0;
  uint8_t FJustification = 0;
  std::unique_ptr<TPDFPage> FAppearance;  // while saved
};

// A combo box of the given items, editable unless set otherwise; Text is the value shown.
class TPDFComboBox : public TPDFInputControl {
public:
  using TPDFInputControl::TPDFInputControl;
  bool Editable() const { return FEditable; }
  void SetEditable(bool Value) { FEditable = Value; }
  TStringList& Items() { return FItems; }
  const TStringList& Items() const { return FItems; }
  const std::string& Text() const { return FText; }
  void SetText(const std::string& Value) { FText = Value; }
  void Save() override;

protected:
  void Paint() override;

private:
  bool FEditable = true;
  TStringList FItems;
  std::string FText;
  std::unique_ptr<TPDFPage> FAppearance;  // while saved
};

// The fields of a document in the order they were made (not owning).
class TPDFControls {
public:
  void Add(TPDFControl* Control) { FControls.push_back(Control); }
  void Remove(const TPDFControl* Control);
  void Clear() { FControls.clear(); }
  int32_t Count() const { return int32_t(FControls.size()); }
  TPDFControl& Control(int32_t Index) const { return *FControls.at(size_t(Index)); }

private:
  std::vector<TPDFControl*> FControls;
};

// The document's interactive form: its fields and the fonts their appearances use (which are
// embedded whole, so that a viewer can show whatever a user types).
class TPDFAcroForm {
public:
  explicit TPDFAcroForm(TPDFDocument& Document) : FDocument(Document) {}
  TPDFAcroForm(const TPDFAcroForm&) = delete;
  TPDFAcroForm& operator=(const TPDFAcroForm&) = delete;

  // 0 until Save.
  int32_t ObjectNumber() const { return FObjectNumber; }
  TPDFControls& Controls() { return FControls; }
  const std::vector<TPDFFont*>& Fonts() const { return FFonts; }
  // Once each; the font is marked to be embedded whole.
  void AddFont(TPDFFont& Font);
  void Clear();
  bool IsEmpty() const { return FControls.Count() == 0; }
  // The resource object of the fonts, then the form under a new number; the fields have been
  // written with their pages.
  void Save();

private:
  TPDFDocument& FDocument;
  int32_t FObjectNumber = 0;
  TPDFControls FControls;
  std::vector<TPDFFont*> FFonts;  // the document's
};
