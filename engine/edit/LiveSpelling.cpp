#include "engine/edit/LiveSpelling.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

#include "engine/edit/UrlDetection.h"
#include "engine/layout/FormattedData.h"
#include "engine/model/FontInfo.h"
#include "engine/model/MVStyle.h"

// One result handed back to the window thread.
struct TMVWordEnumThread::TResult {
  enum TKind : uint8_t {
    rkDropMarks,   // every mark of the item
    rkDropFrom,    // the marks from Start on
    rkMark,        // a misspelled word: Start, Length
    rkChecked,     // the item is checked
  };
  TKind Kind = rkMark;
  TCustomMVData* Data = nullptr;
  int32_t ItemNo = 0;
  int32_t Start = 0;
  int32_t Length = 0;
};

// What the thread shares with the records it posts: the results not yet applied, under the lock
// that also guards the thread's reads of marks and spell-checked flags. A record that arrives
// after the thread finished finds it closed.
struct TMVWordEnumThread::TShared {
  std::mutex Lock;
  std::vector<TResult> Results;
  TMVWordEnumThread* Owner = nullptr;  // null once closed
};

// Tells the window thread that results wait.
struct TMVWordEnumThread::TResultsMessage : TControlMessage {
  explicit TResultsMessage(std::weak_ptr<TShared> Shared)
      : TControlMessage(WM_MVSPELLINGRESULTS), Shared(std::move(Shared)) {}
  std::weak_ptr<TShared> Shared;
};

TMVWordEnumThread::TMVWordEnumThread() : FShared(std::make_shared<TShared>()) {
  FShared->Owner = this;
  FThread = std::thread([this] { Execute(); });
}

TMVWordEnumThread::~TMVWordEnumThread() {
  Finish();
  if (FThread.joinable())
    FThread.join();
}

namespace {

// The document holding Data's items: for a table cell edited in place the cell editor's, which
// has them while the editor is open; else Data itself.
TCustomMVData* ItemsHolder(TCustomMVData* Data) { return Data != nullptr ? Data->GetMVData() : nullptr; }

// The sub-documents of item ItemNo (the cells of a table), the existing ones, each as the
// document holding its items.
std::vector<TCustomMVData*> SubDocuments(const TCustomMVData& Data, int32_t ItemNo) {
  std::vector<TCustomMVData*> Result;
  const TCustomMVItemInfo& Item = *Data.GetItem(ItemNo);
  if (Item.StyleNo >= 0 || !Item.GetBoolProperty(mviqHasSubDocuments))
    return Result;
  for (TCustomMVData* Sub : Data.SubDocumentsOf(ItemNo))
    if (TCustomMVData* Holder = ItemsHolder(Sub))
      Result.push_back(Holder);
  return Result;
}

// The items from From down to Target; false when Target is not below From.
template <class TFrameT>
bool FindPath(TCustomMVData& From, const TCustomMVData* Target, std::vector<TFrameT>& Path) {
  if (&From == Target)
    return true;
  for (int32_t I = 0; I < From.GetItemCount(); ++I) {
    const std::vector<TCustomMVData*> Subs = SubDocuments(From, I);
    for (size_t K = 0; K < Subs.size(); ++K) {
      Path.push_back(TFrameT{&From, I, K});
      if (FindPath(*Subs[K], Target, Path))
        return true;
      Path.pop_back();
    }
  }
  return false;
}

}  // namespace

// --- The thread ------------------------------------------------------------------------------

void TMVWordEnumThread::Execute() {
  for (;;) {
    {
      std::unique_lock<std::mutex> Lock(FLock);
      while (FSuspended && !FTerminated) {
        FParked = true;
        FWake.notify_all();
        FWake.wait(Lock);
      }
      if (FTerminated) {
        FParked = true;
        FWake.notify_all();
        return;
      }
      FParked = false;
    }
    // A stop request is answered before anything else; the stopped thread does no work.
    const int32_t State = FCheckState.load();
    if (State != 0 || FBinding.Data == nullptr) {
      std::lock_guard<std::mutex> Lock(FLock);
      if (FCheckState.load() == 1)
        FCheckState.store(2);
      FSuspended = true;
      continue;
    }
    // After an edit: wait until 50 ms pass without another one.
    if (FDelayPending.load()) {
      FEditedDuringDelay.store(false);
      std::unique_lock<std::mutex> Lock(FLock);
      FWake.wait_for(Lock, std::chrono::milliseconds(50),
                     [this] { return FTerminated || FCheckState.load() != 0; });
      if (FCheckState.load() == 0)
        FDelayPending.store(FEditedDuringDelay.load());
      continue;
    }
    if (!Step()) {
      // The whole document is checked: wait for work, attached.
      std::lock_guard<std::mutex> Lock(FLock);
      if (FCheckState.load() == 0) {
        FIdle = true;
        FSuspended = true;
      }
    }
  }
}

bool TMVWordEnumThread::IsDelimiter(unsigned char Char) const {
  return Char == 0 || FBinding.Delimiters.find(char(Char)) != std::string::npos;
}

bool TMVWordEnumThread::IsItemToSkip(const TCustomMVData& Data, int32_t ItemNo) const {
  const TCustomMVItemInfo& Item = *Data.GetItem(ItemNo);
  if (Item.StyleNo < 0)
    return true;
  if (CheckUnmarkedOnly.load())
    return false;
  std::lock_guard<std::mutex> Lock(FShared->Lock);
  return Item.SpellChecked;
}

void TMVWordEnumThread::LoadItem(const TCustomMVData& Data, int32_t ItemNo) {
  TCustomMVData* Current = FCurrentData.load();
  FItemText = Data.GetItemTextA(ItemNo);
  FTextPos = 0;
  FItemStarted = true;
  // Links that are addresses and text in a symbol font are not checked.
  const TCustomMVItemInfo& Item = *Data.GetItem(ItemNo);
  const auto* Sheet = dynamic_cast<const TMVStyle*>(Data.GetMVStyle());
  const int32_t StyleNo = Data.GetActualStyleOfItem(Item);
  bool Unchecked = false;
  if (Sheet != nullptr && StyleNo >= 0 && StyleNo < Sheet->TextStyles().Count()) {
    const TFontInfo& Font = *Sheet->TextStyles().Items(StyleNo);
    Unchecked = Font.Charset() == 2 ||
                (Font.Jump() && (mvx::IsURLPrefixed(FItemText) || mvx::IsEMailLike(FItemText)));
  }
  if (Unchecked) {
    FItemText.clear();
    HandBack({TResult::rkDropMarks, Current, ItemNo, 0, 0});
  } else if (!CheckUnmarkedOnly.load()) {
    HandBack({TResult::rkDropMarks, Current, ItemNo, 0, 0});
  }
}

bool TMVWordEnumThread::GetNextWord(std::string& Word) {
  const std::string& Text = FItemText;
  for (;;) {
    auto Quote = [](unsigned char C) { return C == 39 || C == 146; };
    while (FTextPos < Text.size() &&
           (IsDelimiter(static_cast<unsigned char>(Text[FTextPos])) || Quote(static_cast<unsigned char>(Text[FTextPos]))))
      ++FTextPos;
    if (FTextPos >= Text.size()) {
      CheckUnmarkedOnly.store(false);
      return false;
    }
    const size_t Start = FTextPos;
    // An apostrophe between letters stays inside the word; a closing quote does not.
    while (FTextPos < Text.size()) {
      const auto C = static_cast<unsigned char>(Text[FTextPos]);
      if (Quote(C)) {
        if (FTextPos + 1 >= Text.size() || IsDelimiter(static_cast<unsigned char>(Text[FTextPos + 1])))
          break;
      } else if (IsDelimiter(C)) {
        break;
      }
      ++FTextPos;
    }
    if (CheckUnmarkedOnly.load()) {
      const TCustomMVData* Data = FCurrentData.load();
      std::lock_guard<std::mutex> Lock(FShared->Lock);
      if (Data->GetItem(FCurrentItem.load())->HasMisspellPainterAt(int32_t(Start) + 1))
        continue;  // already marked: passed over
    }
    FWordOffset = int32_t(Start) + 1;
    FWordLength = int32_t(FTextPos - Start);
    Word = Text.substr(Start, FTextPos - Start);
    return true;
  }
}

bool TMVWordEnumThread::Step() {
  TCustomMVData* Data = FCurrentData.load();
  const int32_t ItemNo = FCurrentItem.load();
  if (Data == nullptr)
    return false;
  if (ItemNo >= Data->GetItemCount()) {
    if (FStack.empty())
      return false;  // the end of the document
    // The end of a cell: the next cell of its table, else the item after the table.
    TFrame& Top = FStack.back();
    const std::vector<TCustomMVData*> Subs = SubDocuments(*Top.Data, Top.ItemNo);
    if (Top.SubIndex + 1 < Subs.size()) {
      ++Top.SubIndex;
      FCurrentData.store(Subs[Top.SubIndex]);
      FCurrentItem.store(0);
    } else {
      FCurrentData.store(Top.Data);
      FCurrentItem.store(Top.ItemNo + 1);
      FStack.pop_back();
    }
    FItemStarted = false;
    return true;
  }
  if (!FItemStarted) {
    const std::vector<TCustomMVData*> Subs = SubDocuments(*Data, ItemNo);
    if (!Subs.empty()) {
      FStack.push_back(TFrame{Data, ItemNo, 0});
      FCurrentData.store(Subs[0]);
      FCurrentItem.store(0);
      return true;
    }
    if (IsItemToSkip(*Data, ItemNo)) {
      FCurrentItem.store(ItemNo + 1);
      return true;
    }
    LoadItem(*Data, ItemNo);
  }
  std::string Word;
  if (GetNextWord(Word)) {
    const int32_t StyleNo = Data->GetItem(ItemNo)->StyleNo;
    if (FBinding.OnSpellingCheck && FBinding.OnSpellingCheck(Word, StyleNo))
      HandBack({TResult::rkMark, Data, ItemNo, FWordOffset, FWordLength});
    return true;
  }
  HandBack({TResult::rkChecked, Data, ItemNo, 0, 0});
  FCurrentItem.store(ItemNo + 1);
  FItemStarted = false;
  return true;
}

void TMVWordEnumThread::HandBack(TResult Result) {
  bool First = false;
  {
    std::lock_guard<std::mutex> Lock(FShared->Lock);
    First = FShared->Results.empty();
    FShared->Results.push_back(Result);
  }
  if (First)
    FBinding.Target.Post(std::make_unique<TResultsMessage>(FShared));
}

// --- The window thread -------------------------------------------------------------------------

void TMVWordEnumThread::WaitUntilParked() {
  std::unique_lock<std::mutex> Lock(FLock);
  if (!FParked || !FSuspended) {
    if (FCheckState.load() == 0)
      FCheckState.store(1);
    FWake.notify_all();
    // The thread never waits for the window thread, so this wait ends.
    FWake.wait(Lock, [this] { return FParked && FSuspended; });
  }
  FSuspended = true;
  if (FCheckState.load() != 3)
    FCheckState.store(2);
}

void TMVWordEnumThread::AttachTo(TBinding Binding) {
  WaitUntilParked();
  ApplyResults();
  FBinding = std::move(Binding);
  FCurrentData.store(FBinding.Data);
  FCurrentItem.store(0);
  FStack.clear();
  FItemStarted = false;
  FRestartRequired.store(false);
  CheckUnmarkedOnly.store(false);
  WordModified.store(false);
  FPendingData = nullptr;
  FPendingItem = -1;
  std::lock_guard<std::mutex> Lock(FLock);
  FIdle = false;
}

void TMVWordEnumThread::StopChecking(bool ResetPosition) {
  if (FCheckState.load() == 3)
    return;
  if (ResetPosition) {
    FPendingData = nullptr;
    FPendingItem = -1;
  }
  WaitUntilParked();
  ApplyResults();
  TCustomMVData* Data = FCurrentData.load();
  const int32_t ItemNo = FCurrentItem.load();
  if (ResetPosition && Data != nullptr && ItemNo >= 0 && ItemNo < Data->GetItemCount())
    Data->GetItem(ItemNo)->DropMisspellPainters();
  FItemStarted = false;
}

void TMVWordEnumThread::Resume() {
  if (FCheckState.load() == 3)
    return;
  std::lock_guard<std::mutex> Lock(FLock);
  FCheckState.store(0);
  FSuspended = false;
  FIdle = false;
  FWake.notify_all();
}

void TMVWordEnumThread::DelayAndResume() {
  if (FCheckState.load() == 3)
    return;
  WaitUntilParked();
  ApplyRecheckPosition();
  FDelayPending.store(true);
  FEditedDuringDelay.store(true);
  Resume();
}

void TMVWordEnumThread::Finish() {
  if (FCheckState.load() != 3) {
    WaitUntilParked();
    std::lock_guard<std::mutex> Lock(FLock);
    FTerminated = true;
    FCheckState.store(3);
    FWake.notify_all();
  }
  if (FThread.joinable())
    FThread.join();
  std::lock_guard<std::mutex> Lock(FShared->Lock);
  FShared->Results.clear();
  FShared->Owner = nullptr;
  FItemText.clear();
}

void TMVWordEnumThread::SetRecheckPosition(TCustomMVData* Data, int32_t ItemNo, int32_t Offset) {
  Data = ItemsHolder(Data);
  if (FPendingItem == -1 || Data != FPendingData || ItemNo < FPendingItem ||
      (ItemNo == FPendingItem && Offset < FPendingOffset)) {
    FPendingData = Data;
    FPendingItem = ItemNo;
    FPendingOffset = Offset;
  }
}

void TMVWordEnumThread::RecheckModifiedWord(TCustomMVData* Data, int32_t ItemNo) {
  if (!WordModified.exchange(false))
    return;
  Data = ItemsHolder(Data);
  if (Data == nullptr || ItemNo < 0 || ItemNo >= Data->GetItemCount() || !IsPastPosition(Data, ItemNo))
    return;
  if (FCurrentItem.load() > ItemNo || FCurrentData.load() != Data)
    Data->GetItem(ItemNo)->DropMisspellPainters();
  FPendingData = Data;
  FPendingItem = ItemNo;
  FPendingOffset = 0;
  ApplyRecheckPosition();
}

void TMVWordEnumThread::NotifyCellRemoved(TCustomMVData* Cell) {
  if (Cell == nullptr)
    return;
  // The walk and a pending position may stand in the document going away or below it (a cell
  // editor closing takes the documents of the tables in it along).
  bool Inside = Cell == FCurrentData.load();
  for (const TFrame& Frame : FStack)
    Inside = Inside || Frame.Data == Cell;
  if (Inside)
    FRestartRequired.store(true);
  if (FPendingData == Cell) {
    FPendingData = nullptr;
    FPendingItem = -1;
  }
}

bool TMVWordEnumThread::IsPastPosition(TCustomMVData* Data, int32_t ItemNo) const {
  Data = ItemsHolder(Data);
  TCustomMVData* Current = FCurrentData.load();
  if (Current == nullptr || Data == nullptr)
    return false;
  if (Current == Data)
    return FCurrentItem.load() >= ItemNo;
  try {
    // The current item of a finished cell lies past its end: compare with its last item.
    const int32_t CurrentItem = std::min(FCurrentItem.load(), Current->GetItemCount() - 1);
    return Current->ComparePositions(CurrentItem, Data, ItemNo) >= 0;
  } catch (...) {
    return false;
  }
}

void TMVWordEnumThread::ApplyRecheckPosition() {
  if (FPendingItem == -1) {
    if (FRestartRequired.exchange(false)) {
      FCurrentData.store(FBinding.Data);
      FCurrentItem.store(0);
      FStack.clear();
      FItemStarted = false;
    }
    return;
  }
  TCustomMVData* Data = FPendingData;
  const int32_t ItemNo = FPendingItem;
  const int32_t Offset = FPendingOffset;
  FPendingData = nullptr;
  FPendingItem = -1;
  if (Data == nullptr || ItemNo < 0 || ItemNo >= Data->GetItemCount())
    return;
  const bool Restart = FRestartRequired.exchange(false);
  const int32_t Current = FCurrentItem.load();
  const bool SameData = FCurrentData.load() == Data;
  if (!Restart && !IsPastPosition(Data, ItemNo))
    return;  // the thread gets there by itself
  const bool StrictlyAfter = Restart || !SameData || Current > ItemNo;
  std::vector<TFrame> Path;
  if (FBinding.Data == nullptr || !FindPath(*FBinding.Data, Data, Path))
    return;
  TCustomMVItemInfo& Item = *Data->GetItem(ItemNo);
  Item.SpellChecked = false;
  FStack = std::move(Path);
  FCurrentData.store(Data);
  FCurrentItem.store(ItemNo);
  FItemStarted = false;
  if (StrictlyAfter && Offset > 1 && Item.StyleNo >= 0) {
    // From the start of the word that holds Offset; the marks from there on go.
    FItemText = Data->GetItemTextA(ItemNo);
    size_t Pos = std::min(size_t(Offset - 1), FItemText.size());
    while (Pos > 0 && !IsDelimiter(static_cast<unsigned char>(FItemText[Pos - 1])))
      --Pos;
    FTextPos = Pos;
    FItemStarted = true;
    Item.DropWordPaintersFrom(int32_t(Pos) + 1);
    return;
  }
  if (!CheckUnmarkedOnly.load())
    Item.DropMisspellPainters();
}

void TMVWordEnumThread::ApplyResults() {
  std::vector<TResult> Results;
  {
    std::lock_guard<std::mutex> Lock(FShared->Lock);
    Results.swap(FShared->Results);
    for (const TResult& R : Results) {
      if (R.Data == nullptr || R.ItemNo < 0 || R.ItemNo >= R.Data->GetItemCount())
        continue;
      TCustomMVItemInfo& Item = *R.Data->GetItem(R.ItemNo);
      switch (R.Kind) {
      case TResult::rkDropMarks:
        Item.DropMisspellPainters();
        break;
      case TResult::rkDropFrom:
        Item.DropWordPaintersFrom(R.Start);
        break;
      case TResult::rkMark:
        Item.AddMisspellPainter(R.Start, R.Length);
        break;
      case TResult::rkChecked:
        Item.SpellChecked = true;
        break;
      }
    }
  }
  // The marked words are painted again, with a margin for the underline; a document that is
  // not laid out has nothing to paint.
  for (const TResult& R : Results) {
    if (R.Kind != TResult::rkMark)
      continue;
    auto* Formatted = dynamic_cast<TCustomMVFormattedData*>(R.Data);
    if (Formatted == nullptr || Formatted->DrawItems.Empty() || R.ItemNo >= Formatted->GetItemCount())
      continue;
    int32_t First = -1, Last = -1, Offs = 0;
    Formatted->ItemPosToDrawItemPos(R.ItemNo, R.Start, First, Offs);
    Formatted->ItemPosToDrawItemPos(R.ItemNo, R.Start + R.Length, Last, Offs);
    if (First < 0 || Last < First)
      continue;
    for (int32_t D = First; D <= Last && D < Formatted->DrawItems.Count(); ++D)
      Formatted->InvalidateDrawItem(D, 3);
  }
}

bool TMVWordEnumThread::HandleMessage(TControlMessage& Message) {
  auto* Record = dynamic_cast<TResultsMessage*>(&Message);
  if (Record == nullptr)
    return false;
  const std::shared_ptr<TShared> Shared = Record->Shared.lock();
  if (!Shared)
    return true;
  TMVWordEnumThread* Owner = nullptr;
  {
    std::lock_guard<std::mutex> Lock(Shared->Lock);
    Owner = Shared->Owner;
  }
  if (Owner != nullptr)
    Owner->ApplyResults();
  return true;
}

bool TMVWordEnumThread::Idle() const {
  std::lock_guard<std::mutex> Lock(FLock);
  return FIdle && FParked;
}

size_t TMVWordEnumThread::PendingResults() const {
  std::lock_guard<std::mutex> Lock(FShared->Lock);
  return FShared->Results.size();
}
