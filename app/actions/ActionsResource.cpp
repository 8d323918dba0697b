/*
 * Builds one QAction for each row of the Texts table and ties each to a command on a borrowed
 * editor. A triggered action goes through Run, which checks that an editor is set, runs the
 * command, stores its outcome in FLastSucceeded and lets UpdateStates recompute what is enabled
 * and checked. Until SetEditor supplies an editor, all actions stay disabled. Commands that change
 * the document first ask MayEdit, while searching also works on a read-only one. Font and
 * paragraph changes share one path: a small function alters a style, and a temporary conversion
 * handler on the editor applies it to each style in the selection.
 */
#include "app/actions/ActionsResource.h"
#include "app/shell/FileNames.h"

#include <QAction>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/actions/StyleConversions.h"
#include "app/ui/Languages.h"
#include "app/ui/MessageBox.h"
#include "engine/edit/MarrowViewEdit.h"
#include "engine/model/FontInfo.h"
#include "engine/model/ItemInfo.h"
#include "engine/model/ListStyles.h"
#include "engine/model/MVStyle.h"
#include "engine/model/ParaInfo.h"
#include "engine/tables/TableInplaceEdit.h"
#include "engine/tables/TableItem.h"
#include "platform/FailureReason.h"
#include "platform/Random.h"
#include "platform/graphics/Font.h"
#include "platform/printing/Printer.h"

namespace mvx::app {

namespace {

using R = TmvActionsResource;

// Captions and hints by message number.
const std::vector<TmvActionTexts> Texts = {
    {&R::mvActionNew1, "mvActionNew1", 18, 19},
    {&R::mvActionOpen1, "mvActionOpen1", 20, 21},
    {&R::mvActionSave1, "mvActionSave1", 22, 23},
    {&R::mvActionSaveAs1, "mvActionSaveAs1", 24, 25},
    {&R::mvActionPrint1, "mvActionPrint1", 30, 31},
    {&R::mvActionQuickPrint1, "mvActionQuickPrint1", 32, 33},
    {&R::mvActionPrintPreview1, "mvActionPrintPreview1", 28, 29},
    {&R::mvActionPageSetup1, "mvActionPageSetup1", 701, 702},
    {&R::mvActionFont1, "mvActionFont1", 717, 718},
    {&R::mvActionFontGrow1, "mvActionFontGrow1", 719, 720},
    {&R::mvActionFontShrink1, "mvActionFontShrink1", 721, 722},
    {&R::mvActionUndo1, "mvActionUndo1", 703, 704},
    {&R::mvActionRedo1, "mvActionRedo1", 705, 706},
    {&R::mvActionCut1, "mvActionCut1", 707, 708},
    {&R::mvActionCopy1, "mvActionCopy1", 709, 710},
    {&R::mvActionPaste1, "mvActionPaste1", 711, 712},
    {&R::mvActionSelectAll1, "mvActionSelectAll1", 713, 714},
    {&R::mvActionDelete1, "mvActionDelete1", 715, 716},
    {&R::mvActionBold1, "mvActionBold1", 723, 724},
    {&R::mvActionItalic1, "mvActionItalic1", 725, 726},
    {&R::mvActionUnderline1, "mvActionUnderline1", 727, 728},
    {&R::mvActionAlignLeft1, "mvActionAlignLeft1", 729, 730},
    {&R::mvActionAlignCenter1, "mvActionAlignCenter1", 731, 732},
    {&R::mvActionAlignRight1, "mvActionAlignRight1", 733, 734},
    {&R::mvActionJustify1, "mvActionJustify1", 735, 736},
    {&R::mvActionBullets1, "mvActionBullets1", 737, 738},
    {&R::mvActionNumbering1, "mvActionNumbering1", 739, 740},
    {&R::mvActionInsertPicture1, "mvActionInsertPicture1", 58, 59},
    {&R::mvActionInsertTable1, "mvActionInsertTable1", 741, 742},
    {&R::mvActionInsertHyperlink1, "mvActionInsertHyperlink1", 62, 63},
    {&R::mvActionInsertFile1, "mvActionInsertFile1", 743, 744},
    {&R::mvActionInsertHLine1, "mvActionInsertHLine1", 60, 61},
    {&R::mvActionItemProperties1, "mvActionItemProperties1", 745, 746},
    {&R::mvActionTableProperties1, "mvActionTableProperties1", 747, 748},
    {&R::mvActionInsertColumn1, "mvActionInsertColumn1", 749, 750},
    {&R::mvActionFind1, "mvActionFind1", 751, 752},
    {&R::mvActionReplace1, "mvActionReplace1", 753, 754},
};

// The part of a hint before "|" (the tooltip) and after it (the status text).
void SetHint(QAction& Action, const QString& Hint) {
  // A hint "Open|Opens a document" gives the tooltip "Open" and the status text "Opens a
  // document". Without a bar indexOf answers -1, and the whole hint serves as both.
  const int Bar = Hint.indexOf('|');
  Action.setToolTip(Bar < 0 ? Hint : Hint.left(Bar));
  Action.setStatusTip(Bar < 0 ? Hint : Hint.mid(Bar + 1));
}

}  // namespace

const std::vector<TmvActionTexts>& TmvActionsResource::ActionTexts() { return Texts; }

// The order matters: the loop over Texts fills the action members, and the shortcuts, the Run
// connections and Translate all dereference them afterwards. No editor is set yet, so the closing
// UpdateStates leaves all actions disabled.
TmvActionsResource::TmvActionsResource(QObject* Parent) : QObject(Parent) {
  setObjectName("mvActionsResource");
  for (const TmvActionTexts& T : Texts) {
    QAction* Action = new QAction(this);
    Action->setObjectName(T.Name);
    // T.Action is a pointer to member, so this fills the named field, such as mvActionNew1, with
    // the new action. A field without a row in Texts would stay null and crash at its first use
    // below.
    this->*T.Action = Action;
    FActions.push_back(Action);
  }
  // Qt flips the check mark of a checkable action by itself before it emits triggered. The mark is
  // therefore only provisional until UpdateStates sets it from the document again.
  for (QAction* Action : {mvActionBold1, mvActionItalic1, mvActionUnderline1, mvActionAlignLeft1,
                          mvActionAlignCenter1, mvActionAlignRight1, mvActionJustify1, mvActionBullets1,
                          mvActionNumbering1})
    Action->setCheckable(true);
  // The standard keys follow the platform's own bindings, and the combinations spelled out with
  // Qt::CTRL are fixed here.
  mvActionNew1->setShortcut(QKeySequence::New);
  mvActionOpen1->setShortcut(QKeySequence::Open);
  mvActionSave1->setShortcut(QKeySequence::Save);
  mvActionPrint1->setShortcut(QKeySequence::Print);
  mvActionUndo1->setShortcut(QKeySequence::Undo);
  mvActionRedo1->setShortcut(QKeySequence::Redo);
  mvActionCut1->setShortcut(QKeySequence::Cut);
  mvActionCopy1->setShortcut(QKeySequence::Copy);
  mvActionPaste1->setShortcut(QKeySequence::Paste);
  mvActionSelectAll1->setShortcut(QKeySequence::SelectAll);
  mvActionBold1->setShortcut(QKeySequence::Bold);
  mvActionItalic1->setShortcut(QKeySequence::Italic);
  mvActionUnderline1->setShortcut(QKeySequence::Underline);
  mvActionAlignLeft1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  mvActionAlignCenter1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  mvActionAlignRight1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  mvActionJustify1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
  mvActionFind1->setShortcut(QKeySequence::Find);
  mvActionReplace1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
  mvActionFontGrow1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_BracketRight));
  mvActionFontShrink1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_BracketLeft));

  // Only a default: AskFileName is a public member, so a caller can replace it after construction,
  // for instance to answer with a name without showing a dialog.
  AskFileName = [this](const QString& Filter, bool Save, QString& FileName) {
    return FileDialog(Filter, Save, FileName);
  };

  Run(mvActionNew1, [this] { return New(); });
  Run(mvActionOpen1, [this] {
    std::string Name;
    // A cancelled question ends the expression here, so Open never runs with an empty Name, and
    // the command counts as not succeeded.
    return AskName(WithCustomFilter(QStringLiteral("Marrowlet Documents (*.mvd);;RTF Files (*.rtf)")), false, Name) &&
           Open(Name);
  });
  Run(mvActionSave1, [this] { return Save(); });
  Run(mvActionSaveAs1, [this] { return SaveAs(); });
  // PrintDocument answers a number of pages, so a cancelled or failed print, which is 0, becomes
  // false.
  Run(mvActionPrint1, [this] { return PrintDocument(true) > 0; });
  Run(mvActionQuickPrint1, [this] { return PrintDocument(false) > 0; });
  Run(mvActionPrintPreview1, [this] { return PrintPreviewDialog(); });
  Run(mvActionPageSetup1, [this] { return PageSetupDialog(); });
  Run(mvActionFont1, [this] { return FontDialog(); });
  // GrowFont has no result to pass on, so the command reports success even when the document did
  // not change. The same holds for the other commands here that end in "return true".
  Run(mvActionFontGrow1, [this] { GrowFont(1); return true; });
  Run(mvActionFontShrink1, [this] { GrowFont(-1); return true; });
  Run(mvActionUndo1, [this] { FEditor->Undo(); return true; });
  Run(mvActionRedo1, [this] { FEditor->Redo(); return true; });
  // The clipboard and selection commands address the innermost editor, so that inside a table cell
  // they act on the cell's text and not on the document around it.
  Run(mvActionCut1, [this] { return FEditor->GetInnermostEditor().CutToClipboard(); });
  Run(mvActionCopy1, [this] { return FEditor->GetInnermostEditor().CopyToClipboard(); });
  Run(mvActionPaste1, [this] { FEditor->GetInnermostEditor().Paste(); return true; });
  Run(mvActionSelectAll1, [this] {
    TCustomMarrowViewEdit& Inner = FEditor->GetInnermostEditor();
    Inner.SelectAll();
    Inner.Invalidate();
    return true;
  });
  Run(mvActionDelete1, [this] { FEditor->GetInnermostEditor().DeleteSelection(); return true; });
  Run(mvActionBold1, [this] { ToggleFontStyle(fsBold); return true; });
  Run(mvActionItalic1, [this] { ToggleFontStyle(fsItalic); return true; });
  Run(mvActionUnderline1, [this] { ToggleFontStyle(fsUnderline); return true; });
  Run(mvActionAlignLeft1, [this] { ApplyAlignment(mvaLeft); return true; });
  Run(mvActionAlignCenter1, [this] { ApplyAlignment(mvaCenter); return true; });
  Run(mvActionAlignRight1, [this] { ApplyAlignment(mvaRight); return true; });
  Run(mvActionJustify1, [this] { ApplyAlignment(mvaJustify); return true; });
  Run(mvActionBullets1, [this] { ToggleList(false); return true; });
  Run(mvActionNumbering1, [this] { ToggleList(true); return true; });
  Run(mvActionInsertPicture1, [this] { return InsertPictureCommand(); });
  Run(mvActionInsertTable1, [this] { return InsertTableDialog(); });
  Run(mvActionInsertHyperlink1, [this] { return InsertHyperlinkDialog(); });
  Run(mvActionInsertFile1, [this] { return InsertFileCommand(); });
  Run(mvActionInsertHLine1, [this] { return InsertHorizontalLine(); });
  Run(mvActionItemProperties1, [this] { return ItemPropertiesDialog(); });
  Run(mvActionTableProperties1, [this] { return TablePropertiesDialog(); });
  Run(mvActionInsertColumn1, [this] { return InsertColumn(); });
  Run(mvActionFind1, [this] { return FindDialog(false); });
  Run(mvActionReplace1, [this] { return FindDialog(true); });

  Translate();
  UpdateStates();
}

// Defined here and not in the header, because destroying FOwnPrinter needs the complete TPrinter
// type, which the header only declares.
TmvActionsResource::~TmvActionsResource() = default;

// The editor is checked when the action fires, not when it is connected, so one connection stays
// valid through later SetEditor calls. The commands passed in may dereference FEditor without a
// check of their own. With this object as the connection's context, Qt drops the connection when
// the object is destroyed.
void TmvActionsResource::Run(QAction* Action, const std::function<bool()>& Command) {
  connect(Action, &QAction::triggered, this, [this, Command] {
    if (FEditor == nullptr) {
      FLastSucceeded = false;
      return;
    }
    FLastSucceeded = Command();
    UpdateStates();
  });
}

// Adds to the options the editor already has and leaves its others as they are. The editor is not
// owned, so call this with null before the editor is destroyed; that also disables the actions.
void TmvActionsResource::SetEditor(TMarrowViewEdit* Editor) {
  FEditor = Editor;
  if (FEditor != nullptr) {
    TMVOptions Options = FEditor->Options();
    FEditor->SetOptions(Options.Include(mvoTagsArePChars));
    // A saved document carries its styles, page layout and background, so that any window
    // reads it as it was.
    TMVFOptions Native = FEditor->MVFOptions();
    for (TMVFOption Option : {mvfoSaveTextStyles, mvfoSaveParaStyles, mvfoSaveLayout, mvfoLoadLayout, mvfoSaveBack,
                              mvfoLoadBack, mvfoSaveDocProperties, mvfoLoadDocProperties})
      Native.Include(Option);
    FEditor->SetMVFOptions(Native);
  }
  UpdateStates();
}

void TmvActionsResource::SetStartFolder(const std::string& Folder) { FStartFolder = Folder; }

// A printer given to SetPrinter wins. Otherwise one is created at the first request and kept, so
// later calls get the same object with its settings.
TPrinter& TmvActionsResource::Printer() {
  if (FPrinter != nullptr)
    return *FPrinter;
  if (!FOwnPrinter)
    FOwnPrinter = std::make_unique<TMVQtPrinter>();
  return *FOwnPrinter;
}

// Can be called again whenever the language table changes; it touches only texts, not the enabled
// or checked state.
void TmvActionsResource::Translate() {
  const TLanguageTables& Tables = TLanguageTables::Instance();
  for (const TmvActionTexts& T : Texts) {
    QAction& Action = *(this->*T.Action);
    Action.setText(Tables.S(T.Caption));
    SetHint(Action, Tables.S(T.Hint));
  }
}

// The null test comes first, so a caller that got true may use FEditor without testing it again.
bool TmvActionsResource::MayEdit() const { return FEditor != nullptr && !FEditor->ReadOnly(); }

void TmvActionsResource::Beep() const {
  if (FEditor != nullptr)
    FEditor->EditData().Beep();
}

TMVTableItemInfo* TmvActionsResource::CaretTable() const {
  // The deepest table the caret is in: the table of a cell being edited, or a table that is the
  // caret's item; an editor of a cell may be editing a table of its own.
  TMVTableItemInfo* Found = nullptr;
  // The walk goes from the document inwards and a deeper find replaces an outer one. With the
  // caret in a cell of table B, itself inside a cell of table A, Found is A at the second level
  // and B at the third. A table that is merely the caret's item counts only at the innermost
  // level; further out the nested editor tells which table is being edited.
  for (TCustomMarrowViewEdit* Level = FEditor; Level != nullptr; Level = Level->GetNestedEditor()) {
    if (auto* Cell = dynamic_cast<TMVTableInplaceEdit*>(Level))
      Found = Cell->Table();
    TMVEditMVData& Data = Level->EditData();
    // A negative CaretDrawItem means there is no caret item to ask for, and -1 then fails the
    // range test below.
    const int32_t ItemNo = Data.CaretDrawItem >= 0 ? Data.GetCaretItemNo() : -1;
    if (ItemNo >= 0 && ItemNo < Data.GetItemCount() && Data.GetItemStyleNo(ItemNo) == mvsTable)
      if (auto* Table = dynamic_cast<TMVTableItemInfo*>(Data.GetItem(ItemNo)))
        if (Level->GetNestedEditor() == nullptr)
          Found = Table;
  }
  return Found;
}

// Reads everything afresh from the editor and keeps no state between calls, so it can run at any
// time and as often as needed.
void TmvActionsResource::UpdateStates() {
  if (FEditor == nullptr) {
    for (QAction* Action : FActions)
      Action->setEnabled(false);
    return;
  }
  TMarrowViewEdit& E = *FEditor;
  const bool Editable = !E.ReadOnly();
  // The clipboard commands work on the cell being edited, when there is one.
  const bool Selected = E.GetInnermostEditor().SelectionExists();
  const bool InTable = CaretTable() != nullptr;
  // Everything is enabled first, which undoes an earlier pass without an editor, and the lines
  // below then narrow it down. Actions not named there, such as New, Open, Print and Find, stay
  // enabled in a read-only document too.
  for (QAction* Action : FActions)
    Action->setEnabled(true);
  mvActionSave1->setEnabled(E.Modified());
  mvActionUndo1->setEnabled(Editable && E.GetUndoType() != 0);
  mvActionRedo1->setEnabled(Editable && E.GetRedoType() != 0);
  mvActionCut1->setEnabled(Editable && Selected);
  mvActionCopy1->setEnabled(Selected);
  mvActionDelete1->setEnabled(Editable && Selected);
  mvActionPaste1->setEnabled(Editable && E.CanPaste());
  mvActionTableProperties1->setEnabled(InTable);
  mvActionInsertColumn1->setEnabled(Editable && InTable);
  const int32_t CaretStyle = E.GetCaretItemStyle();
  mvActionItemProperties1->setEnabled(Editable && (CaretStyle == mvsBreak || CaretStyle == mvsPicture ||
                                                   CaretStyle == mvsHotPicture || InTable));
  for (QAction* Action : {mvActionFont1, mvActionFontGrow1, mvActionFontShrink1, mvActionBold1, mvActionItalic1,
                          mvActionUnderline1, mvActionAlignLeft1, mvActionAlignCenter1, mvActionAlignRight1,
                          mvActionJustify1, mvActionBullets1, mvActionNumbering1, mvActionInsertPicture1,
                          mvActionInsertTable1, mvActionInsertHyperlink1, mvActionInsertFile1,
                          mvActionInsertHLine1, mvActionReplace1})
    Action->setEnabled(Editable);

  // Without a style sheet there are no styles to look up, so the check marks keep their last
  // values.
  TMVStyle* Sheet = E.Style();
  if (Sheet == nullptr)
    return;
  // The check marks follow the style at the caret alone, so a selection of mixed styles shows only
  // that one.
  const TFontInfo& Font = *Sheet->TextStyles().Items(E.GetCurTextStyle());
  mvActionBold1->setChecked(Font.Style().Contains(fsBold));
  mvActionItalic1->setChecked(Font.Style().Contains(fsItalic));
  mvActionUnderline1->setChecked(Font.Style().Contains(fsUnderline));
  const TMVAlignment Align = Sheet->ParaStyles().Items(E.GetCurParaStyle())->Alignment();
  mvActionAlignLeft1->setChecked(Align == mvaLeft);
  mvActionAlignCenter1->setChecked(Align == mvaCenter);
  mvActionAlignRight1->setChecked(Align == mvaRight);
  mvActionJustify1->setChecked(Align == mvaJustify);
  bool Bullets = false, Numbers = false;
  TCustomMarrowViewEdit& Inner = E.GetInnermostEditor();
  TCustomMVData& Data = Inner.EditData();
  // In an empty document the count is 0, so ItemNo becomes -1; the loop and the test after it are
  // both skipped, and neither list button is checked.
  int32_t ItemNo = std::min(Inner.GetCaretItemNo(), Data.GetItemCount() - 1);
  // A list marker is looked for only at the first item of the paragraph. With a marker at item 5
  // and the caret in item 7, the loop steps back over 7 and 6 and stops at 5.
  while (ItemNo > 0 && !Data.StartsParagraphAt(ItemNo))
    --ItemNo;
  if (ItemNo >= 0 && ItemNo < Data.GetItemCount() && Data.GetItemStyleNo(ItemNo) == mvsListMarker) {
    int32_t ListNo = -1, Level = 0, StartFrom = 0;
    bool Reset = false;
    Inner.GetListMarkerInfo(ItemNo, ListNo, Level, StartFrom, Reset);
    // The list number comes from the marker and is checked against the style sheet before use; a
    // list style without levels counts as neither bullets nor numbers.
    if (ListNo >= 0 && ListNo < Sheet->ListStyles().Count() && Sheet->ListStyles().GetItem(ListNo)->Levels().Count() > 0) {
      const bool Numbered = Sheet->ListStyles().GetItem(ListNo)->HasNumbering();
      Bullets = !Numbered;
      Numbers = Numbered;
    }
  }
  mvActionBullets1->setChecked(Bullets);
  mvActionNumbering1->setChecked(Numbers);
}

// --- Text and paragraph commands ---

void TmvActionsResource::ApplyTextChange(const std::function<void(TFontInfo&)>& Change) {
  // Change receives a style's font to alter, and TextStyleLike turns the result into a style
  // number for the selection. Text in different styles thus keeps its other differences: making
  // bold a selection of red and blue text leaves both colours.
  if (!MayEdit() || FEditor->Style() == nullptr)
    return;
  TMarrowViewEdit& E = *FEditor;
  // The editor asks its conversion event for each style of the selection; the main window's own
  // handler (the sub- and superscript buttons) is back in place afterwards.
  TMVStyleConversionEvent Saved = std::move(E.OnStyleConversion);
  // The handler holds Change by reference, so it must not outlive this call. That is why it is
  // taken off on both ways out, normal and by exception.
  E.OnStyleConversion = [&Change](TCustomMarrowViewEdit& Sender, int32_t StyleNo, int32_t, bool,
                                  int32_t& NewStyleNo) {
    NewStyleNo = TextStyleLike(*Sender.Style(), StyleNo, Change);
  };
  try {
    E.ApplyStyleConversion(0);
  } catch (...) {
    // Without this an exception would leave the editor calling a handler whose Change no longer
    // exists, and the window's own handler would be lost.
    E.OnStyleConversion = std::move(Saved);
    throw;
  }
  E.OnStyleConversion = std::move(Saved);
}

// The paragraph counterpart of ApplyTextChange, with the same swap and restore of a handler, here
// OnParaStyleConversion and ParaStyleLike.
void TmvActionsResource::ApplyParaChange(const std::function<void(TParaInfo&)>& Change) {
  if (!MayEdit() || FEditor->Style() == nullptr)
    return;
  TMarrowViewEdit& E = *FEditor;
  TMVStyleConversionEvent Saved = std::move(E.OnParaStyleConversion);
  E.OnParaStyleConversion = [&Change](TCustomMarrowViewEdit& Sender, int32_t StyleNo, int32_t, bool,
                                      int32_t& NewStyleNo) {
    NewStyleNo = ParaStyleLike(*Sender.Style(), StyleNo, Change);
  };
  try {
    E.ApplyParaStyleConversion(0);
  } catch (...) {
    E.OnParaStyleConversion = std::move(Saved);
    throw;
  }
  E.OnParaStyleConversion = std::move(Saved);
}

bool TmvActionsResource::ApplyFontName(const std::string& Name) {
  if (!MayEdit())
    return false;
  const QString Family = QString::fromStdString(Name).trimmed();
  const QStringList Families = QFontDatabase::families();
  // The match ignores case and surrounding blanks, but the style gets the installed family's own
  // spelling: " arial " is applied as "Arial" where that font is installed.
  const auto Found = std::find_if(Families.begin(), Families.end(), [&](const QString& F) {
    return F.compare(Family, Qt::CaseInsensitive) == 0;
  });
  // This must come before Found is dereferenced, since an unknown name leaves it at the end of the
  // list.
  if (Family.isEmpty() || Found == Families.end()) {
    Beep();
    return false;
  }
  const std::string Chosen = Found->toStdString();
  ApplyTextChange([&](TFontInfo& Font) { Font.SetFontName(Chosen); });
  return true;
}

bool TmvActionsResource::ApplyFontSize(int Size) {
  if (!MayEdit())
    return false;
  // Out of range is refused here, not clamped as in GrowFont: 0 and 1639 beep and change nothing.
  if (Size < 1 || Size > 1638) {
    Beep();
    return false;
  }
  ApplyTextChange([Size](TFontInfo& Font) { Font.SetSize(Size); });
  return true;
}

void TmvActionsResource::GrowFont(int Delta) {
  // Each style grows from its own size, so text of 10 and 14 points becomes 11 and 15. At the
  // limits the size stays put: 1 less 1 is 1 again, and 1638 plus 1 is 1638.
  ApplyTextChange([Delta](TFontInfo& Font) { Font.SetSize(std::clamp(Font.Size() + Delta, 1, 1638)); });
}

void TmvActionsResource::ToggleFontStyle(int FontStyle) {
  if (!MayEdit() || FEditor->Style() == nullptr)
    return;
  const TFontStyle Flag = TFontStyle(FontStyle);
  // Decided once, from the style at the caret, so that a mixed selection ends up uniform. If the
  // caret's style is bold, bold comes off everywhere in the selection, and plain parts stay plain;
  // deciding for each style separately would swap the two.
  const bool Has = FEditor->Style()->TextStyles().Items(FEditor->GetCurTextStyle())->Style().Contains(Flag);
  ApplyTextChange([Flag, Has](TFontInfo& Font) {
    TFontStyles Styles = Font.Style();
    if (Has)
      Styles.Exclude(Flag);
    else
      Styles.Include(Flag);
    Font.SetStyle(Styles);
  });
}

void TmvActionsResource::ApplyAlignment(int Alignment) {
  // The number is cast to TMVAlignment unchecked, so callers must pass one of its values.
  ApplyParaChange([Alignment](TParaInfo& Para) { Para.SetAlignment(TMVAlignment(Alignment)); });
}

void TmvActionsResource::ToggleList(bool Numbered) {
  if (!MayEdit() || FEditor->Style() == nullptr)
    return;
  // Needed before isChecked is read: a click has already flipped the action's mark, so a paragraph
  // without bullets would look as if it had them and the list would be removed instead of applied.
  // UpdateStates sets the mark from the caret's paragraph again, which also makes direct calls
  // work.
  UpdateStates();
  if ((Numbered ? mvActionNumbering1 : mvActionBullets1)->isChecked()) {
    FEditor->RemoveLists();
    return;
  }
  // One list style of each kind, found by its levels or added once.
  TMVListLevelCollection Levels;
  TMVListLevel& Level = *Levels.Add();
  Level.SetListType(Numbered ? mvlstDecimal : mvlstBullet);
  Level.SetLeftIndent(24);
  Level.SetMarkerIndent(0);
  Level.SetFirstIndent(0);
  if (Numbered)
    Level.SetFormatString(TMVMarkerFormatString("%0:s."));
  else {
    Level.SetFormatString(TMVMarkerFormatString("\x95"));
  }
  // Levels is a local description to search by. Using a matching list style again keeps repeated
  // toggling from filling the style sheet with equal ones.
  const int32_t ListNo = FEditor->Style()->ListStyles().FindOrAddByLevels(
      Levels, Numbered ? "Numbering" : "Bullets", true);
  FEditor->ApplyListStyle(ListNo, 0, 1, false);
}

// --- Inserting ---

bool TmvActionsResource::InsertTable(int Rows, int Cols) {
  if (!MayEdit() || Rows < 1 || Cols < 1)
    return false;
  // A table needs at least one row and one column, which the test above ensures before anything is
  // created.
  auto Table = std::make_unique<TMVTableItemInfo>(Rows, Cols, &FEditor->GetInnermostEditor().EditData());
  Table->SetBorderWidth(1);
  Table->SetCellBorderWidth(1);
  Table->SetCellPadding(2);
  // The table is handed over here, so Table must not be used after this line.
  return FEditor->InsertItem("", std::move(Table));
}

bool TmvActionsResource::InsertHyperlink(const std::string& Text, const std::string& Target) {
  if (!MayEdit() || Text.empty() || Target.empty() || FEditor->Style() == nullptr)
    return false;
  TMarrowViewEdit& E = *FEditor;
  const int32_t Current = E.GetCurTextStyle();
  // The link style is derived from the current one, so the link keeps the font and size of the
  // text around it and differs only in jump, colour and underline.
  const int32_t Link = TextStyleLike(*E.Style(), Current, [](TFontInfo& Font) {
    Font.SetJump(true);
    Font.SetColor(clBlue);
    TFontStyles Styles = Font.Style();
    Styles.Include(fsUnderline);
    Font.SetStyle(Styles);
  });
  // InsertTaggedText takes no style, so the link style is made current just for the insertion.
  // Putting Current back, also after a failure, keeps the text typed next from becoming part of
  // the link.
  E.SetCurTextStyle(Link);
  const bool Done = E.InsertTaggedText(Text, TMVTag(Target));
  E.SetCurTextStyle(Current);
  return Done;
}

bool TmvActionsResource::InsertFile(const std::string& FileName) {
  if (!MayEdit())
    return false;
  // Clears what an earlier operation may have recorded, so that the report below cannot show an
  // old reason for this file.
  mvx::ClearFailureReason();
  const std::string Ext = LowerExtension(FileName);
  if (Ext == ".mvc" && CustomFileOperation) {
    // The operation reports its own failures.
    bool Cancelled = false;
    // Returns directly and so bypasses ReportFileError, which would otherwise report the same
    // failure twice.
    return CustomFileOperation(3, FileName, Cancelled);
  }
  bool Done = false;
  // The extension alone picks the reader, not the content: an RTF file named notes.txt is inserted
  // as plain text, with its control words visible.
  if (Ext == ".mvd")
    Done = FEditor->InsertMVFFromFile(FileName);
  else if (Ext == ".rtf")
    Done = FEditor->InsertRTFFromFile(FileName);
  else
    Done = FEditor->InsertTextFromFile(FileName);
  if (!Done)
    ReportFileError(FileName, mvx::FailureReasonOr("the file cannot be read"), false);
  return Done;
}

bool TmvActionsResource::InsertHorizontalLine() {
  return MayEdit() && FEditor->InsertBreak(1, 0, clNone);
}

bool TmvActionsResource::InsertColumn() {
  // Asking for the table before MayEdit is fine without an editor: the walk in CaretTable then has
  // no level to visit and answers null.
  TMVTableItemInfo* Table = CaretTable();
  if (!MayEdit() || Table == nullptr)
    return false;
  Table->InsertColsRight(1);
  return true;
}

bool TmvActionsResource::SetTableProperties(int BorderWidth, int CellBorderWidth, int CellPadding, int CellSpacing) {
  TMVTableItemInfo* Table = CaretTable();
  if (!MayEdit() || Table == nullptr)
    return false;
  Table->SetBorderWidth(BorderWidth);
  Table->SetCellBorderWidth(CellBorderWidth);
  Table->SetCellPadding(CellPadding);
  // One spacing value serves both directions, so the gaps between columns and between rows are
  // equal.
  Table->SetCellHSpacing(CellSpacing);
  Table->SetCellVSpacing(CellSpacing);
  return true;
}

// --- Searching ---

bool TmvActionsResource::FindNext(const std::string& Text, bool MatchCase, bool WholeWords) {
  if (FEditor == nullptr || Text.empty())
    return false;
  // Remembered before the search runs, so the text is kept even when it is not found. Replace gets
  // here as well and so updates it too.
  FLastFind = Text;
  // Each option is one bit. With MatchCase set and WholeWords not, the result is mvseDown and
  // mvseMatchCase combined.
  const uint8_t Options =
      uint8_t(mvseDown | (MatchCase ? mvseMatchCase : 0) | (WholeWords ? mvseWholeWord : 0));
  return FEditor->SearchText(Text, Options);
}

int TmvActionsResource::Replace(const std::string& Text, const std::string& With, bool MatchCase, bool WholeWords,
                                bool All) {
  if (!MayEdit() || Text.empty())
    return 0;
  TMarrowViewEdit& E = *FEditor;
  // The exact comparison works on the bytes. The one that ignores case goes through QString, so
  // that letters beyond ASCII, such as "É" and "é", match too.
  auto SelectedIsText = [&] {
    const std::string Selected = E.GetSelText();
    return MatchCase ? Selected == Text
                     : QString::fromStdString(Selected).compare(QString::fromStdString(Text), Qt::CaseInsensitive) == 0;
  };
  int Count = 0;
  if (All) {
    // From the document's start, then on from each replacement.
    bool Found = E.MVData().SearchText(true, MatchCase, WholeWords, true, false, Text);
    // Each round replaces the occurrence just selected and then searches on. The loop ends when
    // nothing more is found or when the editor refuses the insertion, and only insertions that
    // succeeded are counted.
    while (Found && E.InsertText(With, false)) {
      ++Count;
      Found = FindNext(Text, MatchCase, WholeWords);
    }
    E.Invalidate();
    return Count;
  }
  // At most one replacement happens here. On the first press the selection is usually something
  // else, so nothing is replaced and the search below only selects the first occurrence; the next
  // press replaces it and moves on.
  if (E.SelectionExists() && SelectedIsText() && E.InsertText(With, false))
    ++Count;
  // Whether another occurrence exists is not reported: the result is 0 or 1 for the replacement
  // alone.
  FindNext(Text, MatchCase, WholeWords);
  return Count;
}

}  // namespace mvx::app
