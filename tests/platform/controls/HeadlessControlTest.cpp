// The control base on the headless host: posted records and timers through the pumped queue,
// scroll-bar state, wheel notches.
#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/controls/HeadlessHost.h"

namespace {

// Runs a control on a headless host, with no real window, and checks what reaches it. Posted
// records and timer ticks wait in the control's queue until ProcessMessages or Pump delivers them,
// and AdvanceTime moves the clock that the timers run on. The probe control writes each delivery
// into Log, so one comparison checks content and order together. Where a test puts the host on the
// stack after the control, the host is destroyed first and detaches while the control is still
// alive.
constexpr uint32_t WM_PROBE = WM_USER + 15;

// A record that counts its own destruction, so tests see that the queue freed it.
struct TProbeMessage : TControlMessage {
  TProbeMessage(int32_t Value, std::atomic<int>& Freed)
      : TControlMessage(WM_PROBE), Value(Value), Freed(Freed) {}
  ~TProbeMessage() override { ++Freed; }
  int32_t Value;
  // Held by reference, so the counter must outlive every record. The tests declare it before the
  // control, because records still waiting are freed as late as the control's destruction.
  std::atomic<int>& Freed;
};

class TProbeControl : public TCustomControl {
public:
  std::vector<std::string> Log;
  std::function<void(int32_t)> OnProbe;  // runs inside the handler
  std::function<void(uint32_t)> OnTimerTick;

protected:
  void HandleMessage(TControlMessage& Message) override {
    if (Message.Msg == WM_PROBE) {
      // The cast relies on the message number alone, so only a TProbeMessage may carry WM_PROBE.
      // The value is read before the handler runs.
      const int32_t Value = static_cast<TProbeMessage&>(Message).Value;
      Log.push_back("probe " + std::to_string(Value));
      // A copy runs, so a handler may destroy the control (and this member) on its way.
      if (auto Handler = OnProbe)
        Handler(Value);
      // No member may be touched between the handler and this return, since the control may
      // already be destroyed.
      return;
    }
    TCustomControl::HandleMessage(Message);
  }
  void Timer(uint32_t Id) override {
    Log.push_back("timer " + std::to_string(Id));
    // Called in place, not through a copy as OnProbe is, so a tick handler must not destroy the
    // control or replace OnTimerTick while it runs.
    if (OnTimerTick)
      OnTimerTick(Id);
  }
};

std::unique_ptr<TProbeMessage> Probe(int32_t Value, std::atomic<int>& Freed) {
  return std::make_unique<TProbeMessage>(Value, Freed);
}

TEST(ControlQueue, DeliversPostedRecordsInOrderOnlyWhenPumpedAndFreesThem) {
  std::atomic<int> Freed = 0;
  TProbeControl Control;
  THeadlessHost Host(Control, 100, 50);
  EXPECT_TRUE(Control.PostMessage(Probe(1, Freed)));
  EXPECT_TRUE(Control.PostTarget().Post(Probe(2, Freed)));
  // A record posted while another is handled comes after the ones already waiting.
  Control.OnProbe = [&](int32_t Value) {
    // Without this test each delivery would post a further record. Handling 1 puts 3 behind the
    // waiting 2, and the same ProcessMessages call still delivers it.
    if (Value == 1)
      Control.PostMessage(Probe(3, Freed));
  };
  EXPECT_TRUE(Control.Log.empty());
  Host.ProcessMessages();
  EXPECT_EQ(Control.Log, (std::vector<std::string>{"probe 1", "probe 2", "probe 3"}));
  EXPECT_EQ(Freed, 3);
  EXPECT_EQ(Control.Queue().Pending(), 0u);
}

TEST(ControlQueue, DropsRecordsWhenTheControlIsGone) {
  std::atomic<int> Freed = 0;
  TPostTarget Target;
  {
    TProbeControl Control;
    THeadlessHost Host(Control, 100, 50);
    // The target is copied out of the scope so that it can be tried after the control has gone.
    Target = Control.PostTarget();
    Control.PostMessage(Probe(1, Freed));
    Target.Post(Probe(2, Freed));
  }
  EXPECT_EQ(Freed, 2);  // waiting records freed undelivered
  EXPECT_TRUE(Target.Expired());
  // A refused record is still freed, which takes the count from 2 to 3.
  EXPECT_FALSE(Target.Post(Probe(3, Freed)));
  EXPECT_EQ(Freed, 3);
}

TEST(ControlQueue, AHandlerMayDestroyItsOwnControl) {
  std::atomic<int> Freed = 0;
  auto Control = std::make_unique<TProbeControl>();
  auto Host = std::make_unique<THeadlessHost>(*Control, 100, 50);
  Control->PostMessage(Probe(1, Freed));
  Control->PostMessage(Probe(2, Freed));
  // This share keeps the queue alive while Pump is running in it and the handler destroys the
  // control.
  std::shared_ptr<TMessageQueue> Queue = Control->Queue().shared_from_this();
  Control->OnProbe = [&](int32_t) { Control.reset(); };
  Queue->Pump();
  EXPECT_FALSE(Control);
  EXPECT_EQ(Freed, 2);  // the second record is dropped, not delivered to a dead control
  EXPECT_EQ(Host->Control(), nullptr);
}

TEST(ControlQueue, RecordsPostedFromAnotherThreadArriveOnThePump) {
  std::atomic<int> Freed = 0;
  TProbeControl Control;
  THeadlessHost Host(Control, 100, 50);
  std::atomic<int> WakeUps = 0;
  // The callback can run on the posting thread, hence the atomic counter. It fires once for each
  // post, even when earlier records are still waiting.
  Control.Queue().SetWakeUp([&] { ++WakeUps; });
  const TPostTarget Target = Control.PostTarget();
  std::thread Poster([&] {
    for (int32_t I = 0; I < 200; ++I)
      Target.Post(Probe(I, Freed));
  });
  // Joining before the pump fixes the counts, and it leaves Log to this thread alone, so Log needs
  // no lock.
  Poster.join();
  EXPECT_EQ(WakeUps, 200);
  Host.ProcessMessages();
  ASSERT_EQ(Control.Log.size(), 200u);
  EXPECT_EQ(Control.Log.front(), "probe 0");
  EXPECT_EQ(Control.Log.back(), "probe 199");
  EXPECT_EQ(Freed, 200);
}

TEST(ControlTimers, TicksComeThroughTheQueueInTimeOrder) {
  TProbeControl Control;
  THeadlessHost Host(Control, 100, 50);
  ASSERT_TRUE(Control.SetTimer(1, 100));
  ASSERT_TRUE(Control.SetTimer(2, 250));
  Host.AdvanceTime(99);
  EXPECT_TRUE(Control.Log.empty());
  Host.AdvanceTime(451);  // now 550: timer 1 at 100..500, timer 2 at 250 and 500
  // One large step delivers each tick that fell due, at 100, 200, 250, 300, 400, 500 and 500.
  // Where both timers are due at 500, timer 1 comes first.
  EXPECT_EQ(Control.Log, (std::vector<std::string>{"timer 1", "timer 1", "timer 2", "timer 1",
                                                   "timer 1", "timer 1", "timer 2"}));
}

TEST(ControlTimers, AKilledTimerDeliversNothingMore) {
  TProbeControl Control;
  THeadlessHost Host(Control, 100, 50);
  Control.SetTimer(1, 100);
  Control.SetTimer(3, 100);
  // The tick of timer 1 already waits in the queue when the first handler kills it.
  Control.OnTimerTick = [&](uint32_t Id) {
    if (Id == 3)
      Control.KillTimer(1);
  };
  // HostTimer queues a tick without moving the clock. Timer 3 goes in first so that its handler
  // runs while the tick of timer 1 is still waiting.
  Control.HostTimer(3);
  Control.HostTimer(1);
  Host.ProcessMessages();
  EXPECT_EQ(Control.Log, (std::vector<std::string>{"timer 3"}));
  EXPECT_FALSE(Control.TimerRunning(1));
  Host.AdvanceTime(1000);
  // Timer 3 keeps running through the advance, so only the entries of timer 1 are counted.
  EXPECT_EQ(std::count(Control.Log.begin(), Control.Log.end(), "timer 1"), 0);
}

TEST(ControlTimers, OneWaitingTickPerTimerAndNoneWithoutAWindow) {
  TProbeControl Control;
  EXPECT_FALSE(Control.SetTimer(1, 100));  // no window yet
  THeadlessHost Host(Control, 100, 50);
  Control.SetTimer(1, 100);
  Control.HostTimer(1);
  Control.HostTimer(1);
  // The second tick is dropped because one for the same timer is already waiting.
  EXPECT_EQ(Control.Queue().Pending(), 1u);
}

// Scroll-bar state as the platform keeps it: position within Min..Max - Page + 1, hidden when
// the page covers the range.
TEST(ControlScrollBars, SetScrollInfoClampsAndShows) {
  struct TCase {
    const char* Name;
    TScrollInfo Info;
    // Expected both as the return value of SetScrollInfo and as the stored position. For range
    // 0..99 with page 10 the last position is 99 - 10 + 1 = 90, so 95 becomes 90.
    int32_t Pos;
    bool Visible;
    bool Enabled;
  };
  const TCase Cases[] = {
      {"inside", {SIF_ALL, 0, 99, 10, 40, 0}, 40, true, true},
      {"beyond the last page", {SIF_ALL, 0, 99, 10, 95, 0}, 90, true, true},
      {"negative", {SIF_ALL, 0, 99, 10, -5, 0}, 0, true, true},
      {"page covers the range", {SIF_ALL, 0, 9, 10, 3, 0}, 0, false, true},
      {"hidden by range 0..1 and page 2", {SIF_ALL, 0, 1, 2, 0, 0}, 0, false, true},
      {"kept, disabled", {SIF_ALL | SIF_DISABLENOSCROLL, 0, 9, 10, 3, 0}, 0, true, false},
      {"32-bit range", {SIF_ALL, 0, 2000000000, 50, 1999999990, 0}, 1999999951, true, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // A fresh control for each case keeps one case's range and visibility out of the next.
    TProbeControl Control;
    THeadlessHost Host(Control, 100, 50);
    EXPECT_EQ(Control.SetScrollInfo(sbVertical, Case.Info, true), Case.Pos);
    const TScrollBarState& Bar = Control.ScrollBar(sbVertical);
    EXPECT_EQ(Bar.Pos, Case.Pos);
    EXPECT_EQ(Bar.Visible, Case.Visible);
    // Enabled is compared only for a visible bar, so its value in the hidden cases has no effect.
    if (Bar.Visible) {
      EXPECT_EQ(Bar.Enabled, Case.Enabled);
    }
  }
}

TEST(ControlScrollBars, PositionAloneIsClampedByTheStoredRange) {
  TProbeControl Control;
  THeadlessHost Host(Control, 100, 50);
  Control.SetScrollInfo(sbHorizontal, TScrollInfo{SIF_ALL, 0, 199999, 1000, 0, 0}, true);
  // SIF_POS alone leaves the stored range and page in force, and the zeros beside it are ignored.
  // The limit stays 199999 - 1000 + 1 = 199000, which is where 300000 ends up below.
  EXPECT_EQ(Control.SetScrollInfo(sbHorizontal, TScrollInfo{SIF_POS, 0, 0, 0, 150000, 0}, true),
            150000);
  EXPECT_EQ(Control.SetScrollInfo(sbHorizontal, TScrollInfo{SIF_POS, 0, 0, 0, 300000, 0}, true),
            199000);
}

TEST(ControlWheel, PartsOfANotchAddUpAndTheEventMayTakeTheWheel) {
  TProbeControl Control;
  THeadlessHost Host(Control, 100, 50);
  int32_t Ups = 0;
  int32_t Downs = 0;
  Control.OnMouseWheelUp = [&](TCustomControl&, TShiftState, TPoint, bool& Handled) {
    ++Ups, Handled = true;
  };
  Control.OnMouseWheelDown = [&](TCustomControl&, TShiftState, TPoint, bool& Handled) {
    ++Downs, Handled = true;
  };
  // A notch is 120, so 40 and 80 raise no event and the third call completes one. The -360 that
  // follows makes three notches, with one event for each.
  EXPECT_FALSE(Control.HostMouseWheel(0, 40, {}));
  EXPECT_FALSE(Control.HostMouseWheel(0, 40, {}));
  EXPECT_TRUE(Control.HostMouseWheel(0, 40, {}));
  EXPECT_EQ(Ups, 1);
  EXPECT_TRUE(Control.HostMouseWheel(0, -360, {}));
  EXPECT_EQ(Downs, 3);
  // This event comes before the up and down events. Once it sets Handled they are not raised, so
  // Ups stays at 1 after a full notch.
  Control.OnMouseWheel = [](TCustomControl&, TShiftState, int32_t, TPoint, bool& Handled) {
    Handled = true;
  };
  EXPECT_TRUE(Control.HostMouseWheel(0, 120, {}));
  EXPECT_EQ(Ups, 1);
}

TEST(ControlWindow, DetachingTheHostStopsTimersAndTheCaret) {
  TProbeControl Control;
  {
    THeadlessHost Host(Control, 100, 50);
    Control.SetTimer(1, 100);
    Control.CreateCaret(1, 14);
    Control.ShowCaret();
    EXPECT_TRUE(Control.CaretShown());
    EXPECT_TRUE(Control.HandleAllocated());
  }
  // The control is still alive here, so its own destructor has cleared nothing. The end of the
  // host alone must take away the window, timer, caret and canvas.
  EXPECT_FALSE(Control.HandleAllocated());
  EXPECT_FALSE(Control.TimerRunning(1));
  EXPECT_FALSE(Control.CaretShown());
  EXPECT_EQ(Control.Canvas(), nullptr);
}

}  // namespace
