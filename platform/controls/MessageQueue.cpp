/*
 * Carries records from posting threads to the control's handler, which Pump calls for one record
 * at a time. One mutex guards the records, both callbacks and the closed flag. Closing is final:
 * Close empties the queue, and later posts are refused.
 */
#include "platform/controls/MessageQueue.h"

#include <utility>
#include <vector>

TMessageQueue::TMessageQueue(TDeliver Deliver) : FDeliver(std::move(Deliver)) {}

TMessageQueue::~TMessageQueue() = default;

bool TMessageQueue::Post(std::unique_ptr<TControlMessage> Message) {
  if (!Message)
    return false;
  std::unique_lock Lock(FLock);
  if (FClosed) {
    Lock.unlock();  // the record's destructor runs outside the lock
    return false;
  }
  FMessages.push_back(std::move(Message));
  // FWakeUp runs with FLock held, and std::mutex is not recursive, so the callback must not call
  // back into this queue.
  if (FWakeUp)
    FWakeUp();
  return true;
}

void TMessageQueue::PostTimer(uint32_t TimerId) {
  std::lock_guard Lock(FLock);
  if (FClosed)
    return;
  // Msg is tested before the cast, so a record numbered WM_TIMER must really be a TTimerMessage.
  for (const auto& Message : FMessages)
    if (Message->Msg == WM_TIMER && static_cast<const TTimerMessage&>(*Message).TimerId == TimerId)
      return;
  FMessages.push_back(std::make_unique<TTimerMessage>(TimerId));
  if (FWakeUp)
    FWakeUp();
}

void TMessageQueue::RemoveTimer(uint32_t TimerId) {
  // Declared before the lock, so the record is destroyed after the lock is released.
  std::unique_ptr<TControlMessage> Removed;
  std::lock_guard Lock(FLock);
  for (auto It = FMessages.begin(); It != FMessages.end(); ++It)
    if ((*It)->Msg == WM_TIMER && static_cast<const TTimerMessage&>(**It).TimerId == TimerId) {
      Removed = std::move(*It);
      FMessages.erase(It);
      return;
    }
}

// The queue must be owned by a shared_ptr, or shared_from_this throws.
void TMessageQueue::Pump() {
  // Holds the queue while a handler runs: the handler may destroy the control, which closes
  // the queue, and the loop then stops.
  std::shared_ptr<TMessageQueue> Self = shared_from_this();
  for (;;) {
    std::unique_ptr<TControlMessage> Message;
    TDeliver Deliver;
    {
      std::lock_guard Lock(FLock);
      if (FClosed || FMessages.empty())
        return;
      Message = std::move(FMessages.front());
      FMessages.pop_front();
      // Copied under the lock because Close may clear FDeliver while the handler runs; the call
      // itself is made unlocked, so handlers can post.
      Deliver = FDeliver;
    }
    if (Deliver)
      Deliver(*Message);
  }
}

size_t TMessageQueue::Pending() const {
  std::lock_guard Lock(FLock);
  return FMessages.size();
}

void TMessageQueue::Close() {
  std::deque<std::unique_ptr<TControlMessage>> Dropped;
  {
    std::lock_guard Lock(FLock);
    FClosed = true;
    FDeliver = nullptr;
    FWakeUp = nullptr;
    Dropped.swap(FMessages);
  }
  // Destroyed here, outside the lock: a record's destructor may post elsewhere.
}

bool TMessageQueue::Closed() const {
  std::lock_guard Lock(FLock);
  return FClosed;
}

void TMessageQueue::SetWakeUp(std::function<void()> WakeUp) {
  std::lock_guard Lock(FLock);
  if (!FClosed)
    FWakeUp = std::move(WakeUp);
}

bool TPostTarget::Post(std::unique_ptr<TControlMessage> Message) const {
  // The strong reference keeps the queue alive during the post, which still fails if the queue is
  // closed.
  std::shared_ptr<TMessageQueue> Queue = FQueue.lock();
  if (!Queue)
    return false;
  return Queue->Post(std::move(Message));
}

bool TPostTarget::Expired() const {
  return FQueue.expired();
}
