#include "app/actions/ActionsResource.h"

#include <QAction>

#include "engine/edit/MarrowViewEdit.h"

namespace mvx::app {

TmvActionsResource::TmvActionsResource(QObject* Parent) : QObject(Parent) {
  setObjectName("mvActionsResource");
  QAction** Slots[] = {&mvActionNew1, &mvActionOpen1, &mvActionSave1, &mvActionSaveAs1, &mvActionPrint1,
                       &mvActionQuickPrint1, &mvActionPrintPreview1, &mvActionPageSetup1, &mvActionFont1,
                       &mvActionFontGrow1, &mvActionFontShrink1, &mvActionUndo1, &mvActionRedo1, &mvActionCut1,
                       &mvActionCopy1, &mvActionPaste1, &mvActionSelectAll1, &mvActionDelete1, &mvActionBold1,
                       &mvActionItalic1, &mvActionUnderline1, &mvActionAlignLeft1, &mvActionAlignCenter1,
                       &mvActionAlignRight1, &mvActionJustify1, &mvActionBullets1, &mvActionNumbering1,
                       &mvActionInsertPicture1, &mvActionInsertTable1, &mvActionInsertHyperlink1,
                       &mvActionInsertFile1, &mvActionInsertHLine1, &mvActionItemProperties1,
                       &mvActionTableProperties1, &mvActionInsertColumn1, &mvActionFind1, &mvActionReplace1};
  for (QAction** Slot : Slots) {
    *Slot = new QAction(this);
    FActions.push_back(*Slot);
  }
}

TmvActionsResource::~TmvActionsResource() = default;

void TmvActionsResource::SetEditor(TMarrowViewEdit* Editor) { FEditor = Editor; }
void TmvActionsResource::SetStartFolder(const std::string& Folder) { FStartFolder = Folder; }
void TmvActionsResource::Translate() {}
void TmvActionsResource::UpdateStates() {}
bool TmvActionsResource::New() { return false; }
bool TmvActionsResource::Open(const std::string&) { return false; }
bool TmvActionsResource::Save() { return false; }
bool TmvActionsResource::SaveAs() { return false; }
bool TmvActionsResource::SaveTo(const std::string&) { return false; }
bool TmvActionsResource::ApplyFontName(const std::string&) { return false; }
bool TmvActionsResource::ApplyFontSize(int) { return false; }

}  // namespace mvx::app
