// TMVWordEnumThread: live spelling. One background thread per viewer walks the document word by
// word, asks the viewer's spelling check about each word (on this thread) and hands the results
// back to the window thread through the control's posted-message queue, where the misspelling
// marks are put on the items and the words repainted.
//
// Only the window thread changes the document. Before every change it pauses the thread
// (StopChecking), which returns only when the thread has left every access to the document and
// waits parked; the results handed back so far are applied then, so they always meet the
// document they were found in. The thread never writes the document: dropping marks, adding
// them and setting an item's spell-checked flag are all handed back.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/controls/MessageQueue.h"

class TCustomMVData;
class TCustomMVFormattedData;

// The message number of the thread's hand-back records.
inline constexpr uint32_t WM_MVSPELLINGRESULTS = WM_USER + 0x60;

class TMVWordEnumThread {
public:
  // What the thread checks and how it reaches its viewer.
  struct TBinding {
    TCustomMVData* Data = nullptr;  // the viewer's document (borrowed; outlives the binding)
    std::string Delimiters;                  // the viewer's word delimiters
    // The viewer's OnSpellingCheck: true for a misspelled word. Runs on the spelling thread and
    // must not touch the user interface.
    std::function<bool(const std::string& Word, int32_t StyleNo)> OnSpellingCheck;
    TPostTarget Target;  // the viewer's queue
  };

  // Created suspended: the thread runs but waits until it is attached and resumed.
  TMVWordEnumThread();
  // Finishes the thread.
  ~TMVWordEnumThread();
  TMVWordEnumThread(const TMVWordEnumThread&) = delete;
  TMVWordEnumThread& operator=(const TMVWordEnumThread&) = delete;

  // --- Window thread ---
  // Binds the thread (paused or not yet resumed) and starts over at item 0 of the document.
  void AttachTo(TBinding Binding);
  // Pauses the thread and applies what it handed back. Returns when the thread no longer reads
  // the document. With ResetPosition the pending position is forgotten and the current item's
  // marks are dropped. The current item is checked again from its start when it resumes.
  void StopChecking(bool ResetPosition);
  // After an edit: the pending position is taken, and the thread goes on after 50 ms without a
  // further edit.
  void DelayAndResume();
  // Resumes at once (starting live spelling); the thread must be attached.
  void Resume();
  // Stops for good and joins the thread; results not yet applied are dropped.
  void Finish();
  // Keeps the earliest position to check again.
  void SetRecheckPosition(TCustomMVData* Data, int32_t ItemNo, int32_t Offset);
  // Before a change at item ItemNo of Data: a word modified at or after the check position
  // without touching a mark makes the item checked again. Call while paused.
  void RecheckModifiedWord(TCustomMVData* Data, int32_t ItemNo);
  // A table cell (or a cell editor's document) went away; when the thread walks it or a
  // document inside it, it starts again from the top, and a pending position in it is dropped.
  // Call while paused. Positions naming an edited cell stand for its editor's document, which
  // the walk enters in the cell's place.
  void NotifyCellRemoved(TCustomMVData* Cell);
  // The thread's position is at or after item ItemNo of Data (in document order, table cells
  // included).
  bool IsPastPosition(TCustomMVData* Data, int32_t ItemNo) const;
  // Applies the results handed back (what delivering the thread's record does).
  void ApplyResults();
  // Delivers a record of a spelling thread: true when Message was one (it is then handled,
  // also when its thread is gone). The viewer calls it for every posted record.
  static bool HandleMessage(TControlMessage& Message);

  // 0 running, 1 stop requested, 2 stopped, 3 finished.
  int32_t CheckState() const { return FCheckState.load(); }
  // The whole document is checked and the thread waits for work.
  bool Idle() const;
  // Results handed back and not yet applied.
  size_t PendingResults() const;

  // Set by the viewer after it shifted an item's marks for an insertion or deletion.
  std::atomic<bool> WordModified{false};
  std::atomic<bool> CheckUnmarkedOnly{false};

private:
  struct TResult;
  struct TShared;
  struct TResultsMessage;
  // A sub-document being walked: the item that holds it and which of its sub-documents it is.
  struct TFrame {
    TCustomMVData* Data = nullptr;
    int32_t ItemNo = 0;
    size_t SubIndex = 0;
  };

  void Execute();
  // One step of the walk; false at the end of the document.
  bool Step();
  bool GetNextWord(std::string& Word);
  void LoadItem(const TCustomMVData& Data, int32_t ItemNo);
  bool IsItemToSkip(const TCustomMVData& Data, int32_t ItemNo) const;
  void HandBack(TResult Result);
  void ApplyRecheckPosition();
  // Parks the thread (stop requested): waits until it no longer reads the document.
  void WaitUntilParked();
  bool IsDelimiter(unsigned char Char) const;
  // Moves the walk to item ItemNo of Data, found below the viewer's document.
  void MoveTo(TCustomMVData* Data, int32_t ItemNo);

  std::shared_ptr<TShared> FShared;
  TBinding FBinding;
  // The walk; changed by the window thread only while the thread is parked.
  std::atomic<TCustomMVData*> FCurrentData{nullptr};
  std::atomic<int32_t> FCurrentItem{0};
  std::vector<TFrame> FStack;  // the items holding FCurrentData, outermost first
  std::string FItemText;
  size_t FTextPos = 0;
  int32_t FWordOffset = 0;
  int32_t FWordLength = 0;
  bool FItemStarted = false;
  // The earliest position to check again (FPendingItem -1: none); window thread only.
  TCustomMVData* FPendingData = nullptr;
  int32_t FPendingItem = -1;
  int32_t FPendingOffset = 0;
  std::atomic<int32_t> FCheckState{0};
  std::atomic<bool> FRestartRequired{false};
  std::atomic<bool> FDelayPending{false};
  std::atomic<bool> FEditedDuringDelay{false};

  // Parking: the thread waits on FWake while FSuspended; FParked tells the window thread that
  // it does.
  mutable std::mutex FLock;
  std::condition_variable FWake;
  bool FSuspended = true;
  bool FParked = false;
  bool FTerminated = false;
  bool FIdle = false;
  std::thread FThread;
};
