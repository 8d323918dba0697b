#include "engine/model/MVEvent.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using TTextEvent = TMVEvent<void(std::string& Text)>;

void AppendBang(std::string& Text) { Text += '!'; }

// What the event does when fired on "x"; "unset" when it has no handler.
std::string Fire(const TTextEvent& Event) {
  if (!Event)
    return "unset";
  std::string Text = "x";
  Event(Text);
  return Text;
}

}  // namespace

// Whatever stands for "no handler" in a std::function leaves the event unset, so that the
// documents' `if (OnX)` tests keep skipping it.
TEST(MVEvent, EmptyHandlersLeaveItUnset) {
  struct TCase {
    const char* Name;
    std::function<void(TTextEvent&)> Assign;
    std::string Expected;
  };
  void (*NoFunction)(std::string&) = nullptr;
  const TCase Cases[] = {
      {"nothing assigned", [](TTextEvent&) {}, "unset"},
      {"a lambda", [](TTextEvent& E) { E = [](std::string& T) { T += '1'; }; }, "x1"},
      {"a function", [](TTextEvent& E) { E = AppendBang; }, "x!"},
      {"a null function pointer", [&](TTextEvent& E) { E = NoFunction; }, "unset"},
      {"an empty std::function", [](TTextEvent& E) { E = std::function<void(std::string&)>(); }, "unset"},
      {"nullptr after a handler",
       [](TTextEvent& E) {
         E = AppendBang;
         E = nullptr;
       },
       "unset"},
      {"an empty std::function after a handler",
       [](TTextEvent& E) {
         E = AppendBang;
         E = std::function<void(std::string&)>();
       },
       "unset"},
      {"an unset event after a handler",
       [](TTextEvent& E) {
         E = AppendBang;
         E = TTextEvent();
       },
       "unset"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TTextEvent Event;
    Case.Assign(Event);
    EXPECT_EQ(Fire(Event), Case.Expected);
    EXPECT_EQ(Event.Handler() != nullptr, bool(Event));
  }
  std::string Text;
  EXPECT_THROW(TTextEvent()(Text), std::bad_function_call);
}

// A copied event (a view taking over another's events) keeps its own handler.
TEST(MVEvent, CopiesHoldTheirOwnHandler) {
  std::vector<std::string> Calls;
  TTextEvent Source = [&](std::string& T) { Calls.push_back("source " + T); };
  TTextEvent Copy = Source;
  TTextEvent Assigned;
  Assigned = Source;
  Source = AppendBang;
  std::string Text = "a";
  Copy(Text);
  Assigned(Text);
  EXPECT_EQ(Calls, (std::vector<std::string>{"source a", "source a"}));
  EXPECT_EQ(Fire(Source), "x!");

  TTextEvent Moved = std::move(Source);
  EXPECT_EQ(Fire(Moved), "x!");
  Assigned = TTextEvent();
  Copy = Assigned;
  EXPECT_EQ(Fire(Copy), "unset");
}
