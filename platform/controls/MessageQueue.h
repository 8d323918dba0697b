// TMessageQueue: the posted-message queue of one control. Records are typed objects owned by
// the queue from the moment they are posted until the control has handled them; posting to a
// control that is gone drops the record.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

// Message numbers of the platform.
inline constexpr uint32_t WM_TIMER = 0x0113;
inline constexpr uint32_t WM_USER = 0x0400;

// A posted message: its number and, in derived records, its typed fields.
struct TControlMessage {
  explicit TControlMessage(uint32_t Msg) : Msg(Msg) {}
  virtual ~TControlMessage() = default;
  uint32_t Msg;
};

// A tick of timer TimerId. At most one tick of each timer waits in a queue at a time.
struct TTimerMessage : TControlMessage {
  explicit TTimerMessage(uint32_t TimerId) : TControlMessage(WM_TIMER), TimerId(TimerId) {}
  uint32_t TimerId;
};

// Posting is safe from any thread; delivery (Pump) runs on the window thread only. The queue is
// shared: the control holds it, posters hold a TPostTarget, and Pump keeps it alive while it
// delivers, so a handler may destroy its own control.
class TMessageQueue : public std::enable_shared_from_this<TMessageQueue> {
public:
  using TDeliver = std::function<void(TControlMessage&)>;

  explicit TMessageQueue(TDeliver Deliver);
  ~TMessageQueue();
  TMessageQueue(const TMessageQueue&) = delete;
  TMessageQueue& operator=(const TMessageQueue&) = delete;

  // Takes the record; false (and the record destroyed) when the queue is closed.
  bool Post(std::unique_ptr<TControlMessage> Message);
  // Queues a tick of the timer unless one is already waiting.
  void PostTimer(uint32_t TimerId);
  // Drops the waiting tick of the timer (a killed timer delivers nothing more).
  void RemoveTimer(uint32_t TimerId);
  // Delivers the waiting records in order, those posted meanwhile included, until the queue is
  // empty or closed. Each record is destroyed after its delivery, also when the handler throws.
  void Pump();
  // The number of records waiting.
  size_t Pending() const;
  // The control is going: every waiting record is destroyed and later posts are dropped.
  void Close();
  bool Closed() const;

  // Called (under the queue's lock, from the posting thread) when a record arrives; a host sets
  // it to schedule a Pump on the window thread.
  void SetWakeUp(std::function<void()> WakeUp);

private:
  mutable std::mutex FLock;
  std::deque<std::unique_ptr<TControlMessage>> FMessages;
  TDeliver FDeliver;
  std::function<void()> FWakeUp;
  bool FClosed = false;
};

// A poster's handle on a control's queue. Copyable and safe from any thread; it never keeps the
// control alive, and a post after the control is gone is dropped.
class TPostTarget {
public:
  TPostTarget() = default;
  explicit TPostTarget(std::weak_ptr<TMessageQueue> Queue) : FQueue(std::move(Queue)) {}
  // False when the control is gone (the record is destroyed).
  bool Post(std::unique_ptr<TControlMessage> Message) const;
  bool Expired() const;

private:
  std::weak_ptr<TMessageQueue> FQueue;
};
