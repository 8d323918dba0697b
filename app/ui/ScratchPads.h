// TScratchPad: the scratch pads, three small rich-text editors on tabs of one tool window whose
// notes are kept from one run to the next in "SP1.pad", "SP2.pad" and "SP3.pad" of the
// document folder.
#pragma once

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/edit/MarrowViewEdit.h"
#include "engine/model/MVStyle.h"

class QCheckBox;
class QPushButton;
class QTabWidget;
class TQtControlHost;

namespace mvx::app {

// The pad files are read when the window is first shown and written when it is destroyed (at
// program exit) or when the session ends (the desktop's logout), never while the user works.
// An empty pad (no item, or one empty text item) has no file: its file is deleted. A pad file
// that could not be read is kept as it is unless its pad was edited; then it is kept beside
// as "SPn.pad.bak" before the pad is written. Every write goes through a temporary file renamed
// over the old one, so a failed write keeps the old file.
class TScratchPad : public QWidget {
  Q_OBJECT

public:
  static constexpr int PadCount = 3;

  // DocumentFolder: the folder of the pad files (with or without the trailing '/'). Main: the
  // window the pads are placed beside at the first showing (borrowed; may be null).
  TScratchPad(std::string DocumentFolder, QWidget* Main = nullptr);
  ~TScratchPad() override;

  // Pad Index (0..2) and its file's full name.
  TMarrowViewEdit& Pad(int Index) const;
  std::string PadFileName(int Index) const;
  // The pad holds nothing worth a file.
  bool PadIsEmpty(int Index) const;

  // Writes or deletes the pad files, if the window was shown during this run. A failure is
  // written to standard error with the file's name and the reason.
  void WritePads();

  // "Erase" and "Load" on the pad of the active tab. Load reads the chosen file into a
  // document of its own and replaces the pad's only when it read; else a message names the
  // file and the reason and the pad stays as it was.
  void EraseBtnClick();
  void OpenFile();
  // Loads File as the open dialog's filter Filter (0 native, 1 RTF, 2 text) into the pad of
  // the active tab; false (after the message) when it did not read.
  bool LoadIntoActivePad(const std::string& File, int Filter);

  // Asks for the file to load and its filter position (tests set it; default the open dialog).
  std::function<bool(std::string& File, int& Filter)> AskFile;
  // Called while a pad file is written, after its contents and before they replace the old
  // file (tests throw from it to make the write fail).
  std::function<void(int Index)> OnWritingPad;

  // The controls, named as on the form.
  QTabWidget* PageControl = nullptr;
  QPushButton *EraseBtn = nullptr, *LoadBtn = nullptr;
  QCheckBox* OnTopCheckBox = nullptr;

  void setVisible(bool Visible) override;

private:
  struct TPadState {
    TMVStyle Style;
    std::unique_ptr<TMarrowViewEdit> Edit;
    std::unique_ptr<TQtControlHost> Host;
    bool LoadFailed = false;  // the pad's file exists but did not read
  };

  void FormShow();
  void PlaceBesideMain();
  void LoadPadFile(int Index);
  void WritePad(int Index);
  void OnTopCheckBoxClick();
  int ActivePad() const;
  // Replaces pad Index's document by what Read puts into a scratch editor set up as the pad,
  // over a copy of its style sheet; false (the reason recorded) when Read fails.
  bool ReplaceThroughScratch(int Index, const std::function<bool(TMarrowViewEdit& Probe)>& Read);

  std::array<TPadState, PadCount> FPads;
  std::string FDocumentFolder;
  std::string FPadsFolder;  // set at the first showing
  QWidget* FMain = nullptr;
  bool FFirstShow = true;
};

}  // namespace mvx::app
