// The controls documents embed: buttons, edit fields, check boxes, combo boxes, memos and OLE
// containers. Each is a component whose published properties are its stored state (component
// streams read and write them) and which shows itself through a Qt widget of its kind.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Color.h"
#include "platform/Component.h"
#include "platform/ComponentStream.h"
#include "platform/Types.h"
#include "platform/controls/Control.h"

class QWidget;
class TCanvas;
class TFont;

// The font of a form control as streams hold it (Font.Name, Font.Height, ...).
class TFormControlFont : public TPersistent {
public:
  std::string ClassName() const override { return "TFont"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();

  uint8_t Charset() const { return FCharset; }
  void SetCharset(uint8_t Value) { FCharset = Value; }
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  int32_t Height() const { return FHeight; }
  void SetHeight(int32_t Value) { FHeight = Value; }
  const AnsiString& Name() const { return FName; }
  void SetName(const AnsiString& Value) { FName = Value; }
  // TFontStyle bits.
  uint8_t Style() const { return FStyle; }
  void SetStyle(uint8_t Value) { FStyle = Value; }
  // The canvas font these properties make (at 96 pixels per inch).
  void AssignTo(TFont& Font) const;

private:
  uint8_t FCharset = 1;  // DEFAULT_CHARSET
  TColor FColor = clWindowText;
  int32_t FHeight = -11;
  AnsiString FName = "Arial";
  uint8_t FStyle = 0;
};

// A list of lines as streams hold it: "Items.Strings", "Lines.Strings".
class TFormStrings : public TPersistent {
public:
  std::string ClassName() const override { return "TStrings"; }
  void DefineProperties(TFiler& Filer) override;

  std::vector<WideString> Lines;
};

// The base of the six classes. Left and Top are the control's place as it was stored; where a
// document shows it is the widget's own position (SetPlacement), which is not stored. The control
// owns its widget, made on first need while a widget application runs (none without one, so
// documents with controls load in programs without a display). Properties the class does not
// publish are kept as they were read and written back after the published ones. The events
// report what the user does in the widget; the widget still does what it does with the mouse.
class TFormControl : public TComponent, public IKeepsUnknownProperties {
public:
  TFormControl();
  ~TFormControl() override;
  std::string ClassName() const override { return "TFormControl"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();

  // --- Published ---
  int32_t Left() const { return FLeft; }
  void SetLeft(int32_t Value) { FLeft = Value; }
  int32_t Top() const { return FTop; }
  void SetTop(int32_t Value) { FTop = Value; }
  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t Value);
  int32_t Height() const { return FHeight; }
  void SetHeight(int32_t Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  TFormControlFont* Font() const { return FFont.get(); }
  const WideString& Hint() const { return FHint; }
  void SetHint(const WideString& Value);
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value) { FParentFont = Value; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }

  // --- Shown in a window ---
  // The widget, made now when a widget application runs; null otherwise.
  QWidget* Widget();
  // The widget's parent (a view's viewport); null: the widget stays unshown.
  void SetParentWidget(QWidget* Parent);
  QWidget* ParentWidget() const;
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  // Where the control stands in its parent widget.
  TPoint Placement() const { return FPlacement; }
  void SetPlacement(TPoint Value);
  bool CanFocus() const;
  void SetFocus();

  // --- Events (not stored) ---
  // Mouse points are in the widget's coordinates, also over its parts (a combo box's text
  // line, a memo's text area).
  std::function<void(TFormControl& Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                     int32_t Y)>
      OnMouseDown;
  std::function<void(TFormControl& Sender, TShiftState Shift, int32_t X, int32_t Y)> OnMouseMove;
  // The left button pressed and released over the widget.
  std::function<void(TFormControl& Sender)> OnClick;
  std::function<void(TFormControl& Sender)> OnDblClick;
  // The user changed the value in the widget (typed, ticked, chose); setters never call it.
  std::function<void(TFormControl& Sender)> OnChange;

  // Draws the control in its plain look with its top-left corner at (X, Y): for printing and
  // for canvases that are not windows.
  virtual void PaintTo(TCanvas& Canvas, int32_t X, int32_t Y) const;

  // --- Streaming ---
  void KeepUnknownProperty(const std::string& Path, std::string ValueBytes) override;
  void DefineProperties(TFiler& Filer) override;
  // The properties kept, in the order they were read.
  const std::vector<std::pair<std::string, std::string>>& UnknownProperties() const {
    return FUnknown;
  }
  // Reads the control from a component stream (the "TPF0" form); the control's class must be
  // the stream's. Raises EReadError for anything that is not such a stream.
  void LoadFromBytes(const std::string& Bytes);
  // The component stream of the control. A control whose state is what it read writes back
  // exactly the bytes it read.
  std::string SaveToBytes();

protected:
  // Makes the widget of the class (a widget application runs).
  virtual QWidget* MakeWidget() = 0;
  // Gives the widget the control's properties.
  virtual void UpdateWidget();
  // The font made from Font (the canvas's font at 96 pixels per inch).
  void AssignFontTo(TFont& Font) const;
  // The widget when it has been made (and Qt has not deleted it with its parent); else null.
  QWidget* ExistingWidget() const;
  // Calls OnChange when it is set.
  void Changed();

private:
  std::string CanonicalBytes();

  int32_t FLeft = 0;
  int32_t FTop = 0;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  bool FEnabled = true;
  std::unique_ptr<TFormControlFont> FFont;
  WideString FHint;
  bool FParentFont = true;
  bool FShowHint = false;
  TColor FColor = clWindow;

  std::vector<std::pair<std::string, std::string>> FUnknown;
  // The bytes read, and the stream this control wrote for them at that time: while it would
  // write the same stream, the bytes read are written back.
  std::string FReadBytes;
  std::string FReadCanonical;

  struct TWidgets;  // the widget and its parent, forgotten when Qt deletes them
  std::unique_ptr<TWidgets> FWidgets;
  bool FVisible = false;
  TPoint FPlacement;
};

// A push button (QPushButton).
class TButton : public TFormControl {
public:
  TButton();
  std::string ClassName() const override { return "TButton"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();

  const WideString& Caption() const { return FCaption; }
  void SetCaption(const WideString& Value);
  bool Cancel() const { return FCancel; }
  void SetCancel(bool Value) { FCancel = Value; }
  bool Default() const { return FDefault; }
  void SetDefault(bool Value) { FDefault = Value; }

protected:
  QWidget* MakeWidget() override;
  void UpdateWidget() override;

private:
  WideString FCaption;
  bool FCancel = false;
  bool FDefault = false;
};

// A single-line text field (QLineEdit). Typing into the widget changes Text.
class TEdit : public TFormControl {
public:
  TEdit();
  std::string ClassName() const override { return "TEdit"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();

  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value) { FAutoSize = Value; }
  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool Value);
  int32_t MaxLength() const { return FMaxLength; }
  void SetMaxLength(int32_t Value);
  bool ParentCtl3D() const { return FParentCtl3D; }
  void SetParentCtl3D(bool Value) { FParentCtl3D = Value; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  const WideString& Text() const { return FText; }
  void SetText(const WideString& Value);

protected:
  QWidget* MakeWidget() override;
  void UpdateWidget() override;

private:
  bool FAutoSize = true;
  bool FCtl3D = true;
  int32_t FMaxLength = 0;
  bool FParentCtl3D = true;
  bool FReadOnly = false;
  WideString FText;
};

// A check box (QCheckBox). Ticking it in the widget changes Checked.
class TcxCheckBox : public TFormControl {
public:
  TcxCheckBox();
  std::string ClassName() const override { return "TcxCheckBox"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();

  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value) { FAutoSize = Value; }
  const WideString& Caption() const { return FCaption; }
  void SetCaption(const WideString& Value);
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value) { FTransparent = Value; }

  void PaintTo(TCanvas& Canvas, int32_t X, int32_t Y) const override;

protected:
  QWidget* MakeWidget() override;
  void UpdateWidget() override;

private:
  bool FAutoSize = true;
  WideString FCaption;
  bool FChecked = false;
  bool FTransparent = false;
};

// A combo box with a list of choices and an editable text (QComboBox). Choosing or typing in
// the widget changes Text and ItemIndex.
class TComboBox : public TFormControl {
public:
  TComboBox();
  std::string ClassName() const override { return "TComboBox"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();

  TFormStrings* Items() const { return FItems.get(); }
  // Sets the choices (the widget follows).
  void SetItems(std::vector<WideString> Lines);
  int32_t ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int32_t Value);
  const WideString& Text() const { return FText; }
  void SetText(const WideString& Value);

  void PaintTo(TCanvas& Canvas, int32_t X, int32_t Y) const override;
  void Loaded() override;

protected:
  QWidget* MakeWidget() override;
  void UpdateWidget() override;

private:
  std::unique_ptr<TFormStrings> FItems;
  int32_t FItemIndex = -1;
  WideString FText;
  bool FUpdating = false;
};

// A multi-line text box (QPlainTextEdit). Typing into the widget changes Lines.
class TMemo : public TFormControl {
public:
  TMemo();
  std::string ClassName() const override { return "TMemo"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();

  // 0 left, 1 right, 2 centred.
  uint8_t Alignment() const { return FAlignment; }
  void SetAlignment(uint8_t Value) { FAlignment = Value; }
  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool Value) { FCtl3D = Value; }
  TFormStrings* Lines() const { return FLines.get(); }
  void SetLines(std::vector<WideString> Lines);
  // The lines joined by CR LF.
  WideString Text() const;
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);

protected:
  QWidget* MakeWidget() override;
  void UpdateWidget() override;

private:
  uint8_t FAlignment = 0;
  bool FCtl3D = true;
  std::unique_ptr<TFormStrings> FLines;
  bool FReadOnly = false;
  bool FWordWrap = true;
  bool FUpdating = false;
};

// An OLE object's container. No OLE server runs here: the container keeps what its stream holds
// and writes it back unchanged, and shows a framed box of its size.
class TOleContainer : public TFormControl {
public:
  TOleContainer();
  std::string ClassName() const override { return "TOleContainer"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();

  void PaintTo(TCanvas& Canvas, int32_t X, int32_t Y) const override;

protected:
  QWidget* MakeWidget() override;
};

namespace mvx {
// Registers TButton, TEdit, TcxCheckBox, TComboBox, TMemo and TOleContainer with the class
// registry, in that order, so that streams naming them can be read. Calling it again changes
// nothing.
void RegisterFormControlClasses();
// Makes the form control of a registered class ClassName (null for any other class) and reads
// it from Bytes, a component stream. Raises EReadError when the bytes are not a stream of it.
std::unique_ptr<TFormControl> ReadFormControl(const std::string& ClassName,
                                              const std::string& Bytes);
// Whether ClassName is a registered form control class.
bool IsFormControlClass(const std::string& ClassName);
}  // namespace mvx
