/*
 * Connects the viewer to the linear text positions, the word-walking thread and the picture
 * animators. InstallViewerServices fills two tables of functions that belong to the viewer. When a
 * live speller is requested, Create builds a TThreadSpeller, which binds a thread object of its
 * own to that view and passes every call on to it.
 */
#include "engine/edit/ViewerServices.h"

#include <mutex>

#include "engine/edit/LinearPositions.h"
#include "engine/edit/LiveSpelling.h"
#include "engine/layout/Animation.h"
#include "engine/layout/MarrowView.h"

namespace {

// The viewer's spelling thread: the editing library's word walker bound to the viewer.
class TThreadSpeller : public TMVLiveSpeller {
public:
  explicit TThreadSpeller(TCustomMarrowView& View) {
    TMVWordEnumThread::TBinding Binding;
    // The binding holds a pointer to the view's document, so a speller must not outlive the view
    // it was made for.
    Binding.Data = &View.MVData();
    Binding.Delimiters = View.Delimiters();
    Binding.OnSpellingCheck = View.OnSpellingCheck;
    Binding.Target = View.PostTarget();
    FThread.AttachTo(std::move(Binding));
  }
  void StopChecking(bool ResetPosition) override { FThread.StopChecking(ResetPosition); }
  void DelayAndResume() override { FThread.DelayAndResume(); }
  void Resume() override { FThread.Resume(); }
  void SetRecheckPosition(TCustomMVData* Data, int32_t ItemNo, int32_t Offset) override {
    FThread.SetRecheckPosition(Data, ItemNo, Offset);
  }
  void NotifyCellRemoved(TCustomMVData* Cell) override { FThread.NotifyCellRemoved(Cell); }
  bool IsPastPosition(TCustomMVData* Data, int32_t ItemNo) const override {
    return FThread.IsPastPosition(Data, ItemNo);
  }
  // The flag lives in the thread object and goes through atomic load and store, so it can be
  // touched while the thread runs.
  bool WordModified() const override { return FThread.WordModified.load(); }
  void SetWordModified(bool Value) override { FThread.WordModified.store(Value); }
  void SetCheckUnmarkedOnly(bool Value) override { FThread.CheckUnmarkedOnly.store(Value); }

private:
  TMVWordEnumThread FThread;
};

}  // namespace

namespace mvx {

void InstallViewerServices() {
  static std::once_flag Once;
  // A second caller arriving during the first call waits until the tables are filled. If the body
  // throws, the flag stays unset and the next call tries again.
  std::call_once(Once, [] {
    TMVLinearTextServices& Linear = ViewerLinearText();
    Linear.TextLength = [](TCustomMVFormattedData& Data) { return MVGetLinearTextLength(Data); };
    Linear.TextRange = [](TCustomMVFormattedData& Data, int32_t Start, int32_t Length) {
      return MVGetLinearTextRange(Data, Start, Length);
    };
    Linear.GetSelection = [](TCustomMVFormattedData& Data, int32_t& Start, int32_t& Length) {
      MVGetLinearSelection(Data, Start, Length);
    };
    Linear.SetSelection = [](TCustomMVFormattedData& Data, int32_t Start, int32_t Length) {
      MVSetLinearSelection(Data, Start, Length);
    };
    TMVLiveSpellingServices& Spelling = ViewerLiveSpelling();
    Spelling.Create = [](TCustomMarrowView& View) -> std::unique_ptr<TMVLiveSpeller> {
      return std::make_unique<TThreadSpeller>(View);
    };
    Spelling.HandleMessage = [](TControlMessage& Message) { return TMVWordEnumThread::HandleMessage(Message); };
    InstallPictureAnimators();
  });
}

}  // namespace mvx
