// The main window's form fields: the Insert tab's field buttons, the fields' settings and
// names, design mode (selecting and dragging controls, setting up choices and hints), the
// handlers every field's control calls and the editor's control events.
#include "app/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>

#include "app/ui/FrmCombo.h"
#include "engine/layout/FormControl.h"
#include "engine/model/ControlItem.h"
#include "platform/DateTime.h"
#include "platform/Numbers.h"
#include "platform/controls/FormControls.h"
#include "platform/graphics/Canvas.h"
#include "platform/pictures/Bitmap.h"

namespace mvx::app {

namespace {

enum TFieldKind {
  fkTextField = 0,
  fkCheckBox = 1,
  fkComboBox = 2,
  fkTextBox = 3,
  fkOle = 4,
  fkDesign = 5
};

struct TFieldButton {
  const char* Name;
  const char* Text;
  const char* Hint;
};

constexpr TFieldButton FieldButtons[] = {
    {"bsSkinSpeedButton19", "Text Field", "Insert Text Field"},
    {"bsSkinSpeedButton20", "Checkbox", "Insert Checkbox"},
    {"bsSkinSpeedButton21", "ComboBox", "Insert ComboBox"},
    {"bsSkinSpeedButton22", "Text Box", "Insert Text Box"},
    {"bsSkinSpeedButton23", "OLE Control", "Insert OLE Control"},
    {"bsSkinSpeedButton24", "Design Mode", "Toggle Design Mode"},
};

constexpr const char* NamePrefixes[] = {"TextField", "CheckBox", "ComboBox", "TextBox"};

QString ToQt(const WideString& Text) {
  return QString::fromUtf16(Text.data(), qsizetype(Text.size()));
}

WideString FromQt(const QString& Text) {
  return WideString(reinterpret_cast<const char16_t*>(Text.utf16()), size_t(Text.size()));
}

// Value in the general form of at most 15 significant digits: fixed-point down to 0.00001,
// else a mantissa and "E" with the exponent's sign only when negative ("1.5E-6").
std::string GeneralFloat(double Value) {
  if (Value == 0 || !std::isfinite(Value))
    return "0";
  char Buffer[64];
  const double Magnitude = std::fabs(Value);
  if (Magnitude >= 1e-5 && Magnitude < 1e15) {
    // Fixed-point: as many decimals as 15 significant digits leave, trailing zeros cut.
    const int Exponent = int(std::floor(std::log10(Magnitude)));
    const int Decimals = std::clamp(14 - Exponent, 0, 20);
    std::snprintf(Buffer, sizeof Buffer, "%.*f", Decimals, Value);
    std::string Text = Buffer;
    if (Text.find('.') != std::string::npos) {
      while (Text.back() == '0')
        Text.pop_back();
      if (Text.back() == '.')
        Text.pop_back();
    }
    return Text;
  }
  std::snprintf(Buffer, sizeof Buffer, "%.15g", Value);
  std::string Text = Buffer;
  const size_t E = Text.find('e');
  if (E == std::string::npos)
    return Text;
  // "1.5e-06" becomes "1.5E-6", "2e+20" "2E20".
  std::string Mantissa = Text.substr(0, E);
  std::string Exponent = Text.substr(E + 1);
  const bool Negative = !Exponent.empty() && Exponent[0] == '-';
  if (!Exponent.empty() && (Exponent[0] == '-' || Exponent[0] == '+'))
    Exponent.erase(0, 1);
  while (Exponent.size() > 1 && Exponent[0] == '0')
    Exponent.erase(0, 1);
  return Mantissa + "E" + (Negative ? "-" : "") + Exponent;
}

// The size box's text as a size; false when it is not a number (or no size at all).
bool ReadSizeBox(const QString& Text, int& Size) {
  const std::string Digits = Text.toStdString();
  const char* End = Digits.data() + Digits.size();
  auto [Stop, Error] = std::from_chars(Digits.data(), End, Size);
  return !Digits.empty() && Error == std::errc() && Stop == End && Size > 0;
}

// The font of a new field: the font box's name in Points.
void SetFieldFont(TFormControl& Control, const QString& Name, int Points) {
  Control.SetParentFont(false);
  Control.Font()->SetName(Name.toStdString());
  Control.Font()->SetHeight(-MulDiv(Points, 96, 72));
}

TMVFormControl* AsField(IMVControl* Control) {
  return dynamic_cast<TMVFormControl*>(Control);
}

template <class T> T* FieldOf(IMVControl& Control) {
  TMVFormControl* Field = AsField(&Control);
  return Field != nullptr ? dynamic_cast<T*>(&Field->Control()) : nullptr;
}

// Every form control of Data and of the documents its items hold (table cells), in order.
void CollectFields(TCustomMVData& Data, std::vector<TMVFormControl*>& Fields) {
  for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
    TCustomMVItemInfo* Item = Data.GetItem(I);
    if (auto* ControlItem = dynamic_cast<TMVControlItemInfo*>(Item)) {
      if (TMVFormControl* Field = AsField(ControlItem->Control.get()))
        Fields.push_back(Field);
      continue;
    }
    std::unique_ptr<TMVSubDataPosition> Position;
    for (TCustomMVData* Sub = Item->GetSubMVData(Position, mvsdFirst); Sub != nullptr;
         Sub = Item->GetSubMVData(Position, mvsdNext))
      CollectFields(*Sub, Fields);
  }
}

// Names compare as component names do, ignoring case.
std::string NameKey(std::string Name) {
  for (char& C : Name)
    if (C >= 'a' && C <= 'z')
      C = char(C - 'a' + 'A');
  return Name;
}

// Base when no name in Taken is it, else Base followed by "a" and the first number that makes
// a name not taken.
std::string FreeName(const std::string& Base, const std::set<std::string>& Taken) {
  if (Taken.count(NameKey(Base)) == 0)
    return Base;
  for (int N = 1;; ++N) {
    std::string Candidate = Base + "a" + std::to_string(N);
    if (Taken.count(NameKey(Candidate)) == 0)
      return Candidate;
  }
}

}  // namespace

// --- Buttons and states --------------------------------------------------------------------

void TForm1::CreateFieldCommands(QToolBar& Bar) {
  for (int Tag = 0; Tag < int(std::size(FieldButtons)); ++Tag) {
    const TFieldButton& Info = FieldButtons[Tag];
    auto* Button = new QToolButton(&Bar);
    Button->setObjectName(Info.Name);
    Button->setText(Info.Text);
    Button->setToolTip(Info.Hint);
    Button->setProperty("Tag", Tag);
    connect(Button, &QToolButton::clicked, this, [this, Tag] { InsertFieldClick(Tag); });
    QAction* Placed = Bar.addWidget(Button);
    if (Tag == fkOle)
      Placed->setVisible(false);
  }
  FrmCombo = new TFrmCombo(this);
  MarrowViewEdit1.OnControlAction = [this](TCustomMarrowView&, TMVControlAction Action,
                                           int32_t ItemNo, std::unique_ptr<IMVControl>& Control) {
    MarrowViewEdit1ControlAction(Action, ItemNo, Control);
  };
}

void TForm1::UpdateFieldCommandStates(bool InTable) {
  for (int Tag = fkTextField; Tag <= fkOle; ++Tag)
    if (auto* Button = findChild<QToolButton*>(FieldButtons[Tag].Name))
      Button->setEnabled(!InTable);
}

// --- Inserting -----------------------------------------------------------------------------

std::string TForm1::FieldNameSuffix(double Now) {
  // The time of day as the clock gives it, to the millisecond, and the day.
  int32_t Hour = 0, Minute = 0, Second = 0, MSec = 0;
  DecodeTime(Now, Hour, Minute, Second, MSec);
  const double Time = EncodeTime(Hour, Minute, Second, MSec);
  const double Day = std::trunc(Now);
  std::string Suffix = GeneralFloat(Time) + GeneralFloat(Day);
  for (char& C : Suffix)
    if (C < '0' || C > '9')
      C = 'a';
  return Suffix;
}

bool TForm1::InsertFieldClick(int Tag) {
  if (Tag == fkDesign) {
    FDesignMode = !FDesignMode;
    ShowModifiedState(MarrowViewEdit1.Modified());
    return false;
  }
  // No OLE server runs here: the OLE button stays hidden and inserts nothing.
  if (Tag < fkTextField || Tag > fkTextBox)
    return false;

  // Step 1.
  const std::string Suffix = FieldNameSuffix(::Now());
  // Step 2: the control and its settings.
  int Size = 0;
  const bool HasSize = ReadSizeBox(cmbFontSize->currentText(), Size);
  const QString FontName = cmbFont->currentText();
  std::unique_ptr<TFormControl> Control;
  std::string ItemName = Suffix;
  switch (Tag) {
  case fkTextField: {
    auto Edit = std::make_unique<TEdit>();
    Edit->SetAutoSize(false);
    Edit->SetCtl3D(false);
    Edit->SetParentCtl3D(false);
    Edit->SetHeight(24);
    // Step 3: the selected text names the item and sizes the field; it does not go into it.
    ItemName.clear();
    if (MarrowViewEdit1.SelectionExists()) {
      ItemName = MarrowViewEdit1.GetSelText();
      const size_t Length = MarrowViewEdit1.GetSelTextW().size();
      if (Length >= 5 && Length <= 60)
        Edit->SetWidth(int32_t(8 * Length));
    }
    SetFieldFont(*Edit, FontName, HasSize ? Size : 10);
    Edit->SetShowHint(true);
    Control = std::move(Edit);
    break;
  }
  case fkCheckBox: {
    auto Check = std::make_unique<TcxCheckBox>();
    Check->SetAutoSize(false);
    Check->SetTransparent(true);
    const int Side = std::max(HasSize ? Size : 10, 16);
    Check->SetHeight(Side);
    Check->SetWidth(Side);
    SetFieldFont(*Check, FontName, HasSize ? Size : 8);
    Check->Font()->SetColor(clBlack);
    Control = std::move(Check);
    break;
  }
  case fkComboBox: {
    auto Combo = std::make_unique<TComboBox>();
    SetFieldFont(*Combo, FontName, HasSize ? Size : 8);
    Combo->SetShowHint(true);
    Combo->SetText(u"DblClick to Set Items");
    Control = std::move(Combo);
    break;
  }
  case fkTextBox: {
    auto Memo = std::make_unique<TMemo>();
    Memo->SetCtl3D(false);
    SetFieldFont(*Memo, FontName, HasSize ? Size : 8);
    Memo->SetShowHint(true);
    Control = std::move(Memo);
    break;
  }
  }
  // Names are unique in the document: one taken already (fields made within one tick of the
  // clock) gets a number after it.
  std::vector<TMVFormControl*> Fields;
  CollectFields(MarrowViewEdit1.EditData(), Fields);
  std::set<std::string> Taken;
  for (TMVFormControl* Field : Fields)
    Taken.insert(NameKey(Field->Control().Name()));
  Control->SetName(FreeName(NamePrefixes[Tag] + Suffix, Taken));
  auto Field = std::make_unique<TMVFormControl>(std::move(Control));
  TMVFormControl& Placed = *Field;
  AttachFieldEvents(Placed);

  // Step 4: a refused insertion has freed the control; nothing is counted.
  if (!MarrowViewEdit1.InsertControl(ItemName, std::move(Field), mvvaBaseline))
    return false;
  // Step 5.
  if (Tag == fkComboBox && RunSelections() == QDialog::Accepted &&
      FrmCombo->ListBox1->count() > 0) {
    auto& Combo = static_cast<TComboBox&>(Placed.Control());
    std::vector<WideString> Items;
    for (const QString& Item : FrmCombo->Items())
      Items.push_back(FromQt(Item));
    Combo.SetItems(std::move(Items));
    Combo.SetItemIndex(-1);
    Combo.SetText(u"");
  }
  // Step 6: all but check boxes are resized with the mouse.
  if (Tag != fkCheckBox && MarrowViewEdit1.GetCaretItemStyle() == mvsComponent)
    MarrowViewEdit1.SetCurrentItemExtraIntProperty(mvepResizable, 1, true);
  // Step 7.
  ++FControlCount;
  return true;
}

int TForm1::RunSelections() {
  return RunComboWindow ? RunComboWindow(*FrmCombo) : FrmCombo->exec();
}

void TForm1::AttachFieldEvents(IMVControl& Control) {
  TMVFormControl* Field = AsField(&Control);
  if (Field == nullptr)
    return;
  TFormControl& C = Field->Control();
  // Sender is the document's control; it owns C and so these handlers.
  IMVControl* Sender = &Control;
  const bool Edit = dynamic_cast<TEdit*>(&C) != nullptr;
  const bool Check = dynamic_cast<TcxCheckBox*>(&C) != nullptr;
  const bool Combo = dynamic_cast<TComboBox*>(&C) != nullptr;
  const bool Memo = dynamic_cast<TMemo*>(&C) != nullptr;
  const bool Button = dynamic_cast<TButton*>(&C) != nullptr;
  const bool Ole = dynamic_cast<TOleContainer*>(&C) != nullptr;
  if (Edit || Check || Combo || Memo || Button)
    C.OnClick = [this, Sender](TFormControl&) { OnControlClick(*Sender); };
  if (Edit || Check || Combo || Memo)
    C.OnChange = [this, Sender](TFormControl&) { FormFieldChange(*Sender); };
  if (Edit || Combo || Memo)
    C.OnDblClick = [this, Sender](TFormControl&) { ComboBoxDblClick(*Sender); };
  // A combo box's presses open its list; it is selected by its click alone.
  if (Edit || Check || Memo || Button || Ole) {
    C.OnMouseDown = [this, Sender](TFormControl&, TMouseButton B, TShiftState Shift, int32_t X,
                                   int32_t Y) { ControlMouseDown(*Sender, B, Shift, X, Y); };
    C.OnMouseMove = [this, Sender](TFormControl&, TShiftState Shift, int32_t X, int32_t Y) {
      ControlMouseMove(*Sender, Shift, X, Y);
    };
  }
}

// --- Design mode and the controls' handlers ------------------------------------------------

void TForm1::ControlMouseDown(IMVControl& Sender, TMouseButton Button, TShiftState, int X, int Y) {
  // Step 1.
  FPopupOleContainer = nullptr;
  // Step 2.
  if (Button == mbRightButton) {
    if (FieldOf<TOleContainer>(Sender) != nullptr)
      FPopupOleContainer = &Sender;
    return;
  }
  // Step 3.
  if (Button != mbLeftButton || !FDesignMode)
    return;
  MarrowViewEdit1.SelectControl(&Sender);
  FDragControl = &Sender;
  FDragStartPoint = TPoint{X, Y};
}

void TForm1::ControlMouseMove(IMVControl& Sender, TShiftState Shift, int X, int Y) {
  if (!FDesignMode || (Shift & mvx::ShiftLeft) == 0 || FDragControl != &Sender)
    return;
  const int64_t DX = int64_t(X) - FDragStartPoint.X;
  const int64_t DY = int64_t(Y) - FDragStartPoint.Y;
  if (DX * DX + DY * DY <= 10)
    return;
  // One drag a press: the moves that follow before it starts ask for no other.
  FDragControl = nullptr;
  MarrowViewEdit1.BeginOleDrag();
}

void TForm1::OnControlClick(IMVControl& Sender) {
  if (FDesignMode)
    MarrowViewEdit1.SelectControl(&Sender);
}

void TForm1::ComboBoxDblClick(IMVControl& Sender) {
  if (!FDesignMode)
    return;
  if (auto* Combo = FieldOf<TComboBox>(Sender)) {
    QStringList Items;
    for (const WideString& Item : Combo->Items()->Lines)
      Items.push_back(ToQt(Item));
    FrmCombo->SetItems(Items);
    FrmCombo->HintEdit->setText(ToQt(Combo->Hint()));
    // Accept with an empty list changes nothing.
    if (RunSelections() != QDialog::Accepted || FrmCombo->ListBox1->count() == 0)
      return;
    std::vector<WideString> Choices;
    for (const QString& Item : FrmCombo->Items())
      Choices.push_back(FromQt(Item));
    Combo->SetItemIndex(-1);
    Combo->SetItems(std::move(Choices));
    Combo->SetText(u"");
    const QString Hint = FrmCombo->HintEdit->text();
    if (!Hint.isEmpty())
      Combo->SetHint(FromQt(Hint));
    Combo->SetShowHint(!Hint.isEmpty());
    // The choices are the document's: it has changed.
    ShowModifiedState(true);
    return;
  }
  TFormControl* Field = FieldOf<TEdit>(Sender);
  if (Field == nullptr)
    Field = FieldOf<TMemo>(Sender);
  if (Field == nullptr)
    return;
  QString Hint = ToQt(Field->Hint());
  bool Answered = false;
  if (AskFieldHint) {
    Answered = AskFieldHint("Hint", "Show Prompt", Hint);
  } else {
    Hint = QInputDialog::getText(this, "Hint", "Show Prompt", QLineEdit::Normal, Hint, &Answered);
  }
  // Cancel leaves the field as it was.
  if (!Answered)
    return;
  // An empty answer hides the hint and keeps its text.
  if (!Hint.isEmpty())
    Field->SetHint(FromQt(Hint));
  Field->SetShowHint(!Hint.isEmpty());
  ShowModifiedState(true);
}

void TForm1::FormFieldChange(IMVControl& Sender) {
  TMVFormControl* Field = AsField(&Sender);
  if (Field == nullptr)
    return;
  if (auto* Edit = FieldOf<TEdit>(Sender); Edit != nullptr && AutoSizeTF->isChecked()) {
    // The text's width and 6 pixels inside the border, at least 20.
    TBitmap Measure(1, 1);
    TCanvas& Canvas = Measure.Canvas();
    Field->AssignFontTo(Canvas.Font());
    const int32_t ClientWidth =
        std::max(Canvas.TextWidth(std::u16string_view(Edit->Text())) + 6, 20);
    const int32_t Border = Edit->Ctl3D() ? 2 : 1;
    Edit->SetWidth(ClientWidth + 2 * Border);
    MarrowViewEdit1.AdjustControlItem(&Sender);
  }
  ShowModifiedState(true);
}

// --- The editor's control events -----------------------------------------------------------

void TForm1::SetUpLoadedControl(IMVControl& Control) {
  TMVFormControl* Field = AsField(&Control);
  if (Field == nullptr)
    return;
  AttachFieldEvents(Control);
  TFormControl& C = Field->Control();
  // An OLE container keeps what it read: its hint would offer an activation that does not
  // exist here.
  if (auto* Button = dynamic_cast<TButton*>(&C)) {
    Button->SetName("BtnCtrl" + std::to_string(FControlCount));
  } else if (auto* Edit = dynamic_cast<TEdit*>(&C)) {
    Edit->SetShowHint(true);
  } else if (auto* Check = dynamic_cast<TcxCheckBox*>(&C)) {
    Check->SetCaption(u"");
    Check->SetAutoSize(false);
    Check->SetTransparent(true);
  } else if (auto* Memo = dynamic_cast<TMemo*>(&C)) {
    Memo->SetCtl3D(false);
    Memo->SetShowHint(true);
  } else if (auto* Combo = dynamic_cast<TComboBox*>(&C)) {
    Combo->SetShowHint(true);
  }
}

void TForm1::MarrowViewEdit1ControlAction(TMVControlAction Action, int32_t,
                                          std::unique_ptr<IMVControl>& Control) {
  IMVControl* Subject = Control.get();
  // Step 1, and controls that come back from the undo list: their names are checked once the
  // operation is over (a drag's move deletes the originals only after the copies came in).
  if ((Action == mvcaAfterMVFLoad || Action == mvcaMoveFromUndoList) &&
      AsField(Subject) != nullptr) {
    if (Action == mvcaAfterMVFLoad)
      SetUpLoadedControl(*Subject);
    FUncheckedNames.push_back(Subject);
    if (!FNameCheckPosted) {
      FNameCheckPosted = true;
      QTimer::singleShot(0, this, [this] {
        FNameCheckPosted = false;
        MakeControlNamesUnique();
      });
    }
  }
  // Step 2.
  if (Subject != nullptr && Subject == FActiveOleContainer &&
      (Action == mvcaDestroy || Action == mvcaMoveToUndoList || Action == mvcaBeforeMVFSave))
    CloseOleObjects();
  // What is saved holds unique names.
  if (Action == mvcaBeforeMVFSave)
    MakeControlNamesUnique();
  if (Action == mvcaDestroy || Action == mvcaMoveToUndoList || Action == mvcaDestroyInUndoList)
    ForgetControl(Subject);
}

void TForm1::MakeControlNamesUnique() {
  if (FUncheckedNames.empty())
    return;
  std::vector<TMVFormControl*> Fields;
  CollectFields(MarrowViewEdit1.EditData(), Fields);
  auto Unchecked = [this](const TMVFormControl* Field) {
    return std::find(FUncheckedNames.begin(), FUncheckedNames.end(), Field) !=
           FUncheckedNames.end();
  };
  // The names of the controls that were there keep; a newcomer taking one of them, or the name
  // of a newcomer before it, gets a number after it.
  std::set<std::string> Taken;
  for (TMVFormControl* Field : Fields)
    if (!Unchecked(Field))
      Taken.insert(NameKey(Field->Control().Name()));
  for (TMVFormControl* Field : Fields) {
    if (!Unchecked(Field) || Field->Control().Name().empty())
      continue;
    const std::string Name = FreeName(Field->Control().Name(), Taken);
    Field->Control().SetName(Name);
    Taken.insert(NameKey(Name));
  }
  FUncheckedNames.clear();
}

void TForm1::ForgetControl(const IMVControl* Control) {
  if (Control == nullptr)
    return;
  FUncheckedNames.erase(std::remove(FUncheckedNames.begin(), FUncheckedNames.end(), Control),
                        FUncheckedNames.end());
  if (FDragControl == Control)
    FDragControl = nullptr;
  if (FPopupOleContainer == Control)
    FPopupOleContainer = nullptr;
  if (FActiveOleContainer == Control)
    FActiveOleContainer = nullptr;
}

void TForm1::CloseOleObjects() {
  FActiveOleContainer = nullptr;
  FPopupOleContainer = nullptr;
}

}  // namespace mvx::app
