// Removal notices between components: who is told when a component it refers to is destroyed,
// and that neither side of a link is told about the other once that one is gone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"

namespace {

// Records the name of every component it hears has gone.
class TWatcher : public TComponent {
public:
  explicit TWatcher(std::vector<std::string>& Log) : FLog(Log) {}
  void Notification(TComponent& Component, TOperation Operation) override {
    if (Operation == opRemove)
      FLog.push_back(Name() + " heard " + Component.Name());
    TComponent::Notification(Component, Operation);
  }

private:
  std::vector<std::string>& FLog;
};

std::unique_ptr<TComponent> Named(const std::string& Name) {
  auto C = std::make_unique<TComponent>();
  C->SetName(Name);
  return C;
}

std::unique_ptr<TWatcher> Watcher(const std::string& Name, std::vector<std::string>& Log) {
  auto W = std::make_unique<TWatcher>(Log);
  W->SetName(Name);
  return W;
}

TEST(ComponentNotification, TheWatcherIsToldOnceWhenTheWatchedGoes) {
  std::vector<std::string> Log;
  auto W = Watcher("W", Log);
  auto Sheet = Named("Sheet");
  Sheet->FreeNotification(*W);
  Sheet->FreeNotification(*W);      // one link
  Sheet->FreeNotification(*Sheet);  // ignored
  Sheet.reset();
  EXPECT_EQ(Log, std::vector<std::string>{"W heard Sheet"});
}

TEST(ComponentNotification, NobodyIsToldAfterTheLinkIsDroppedOrTheWatcherWent) {
  std::vector<std::string> Log;
  auto Kept = Watcher("Kept", Log);
  auto Dropped = Watcher("Dropped", Log);
  auto Gone = Watcher("Gone", Log);
  auto Sheet = Named("Sheet");
  for (TComponent* C :
       {static_cast<TComponent*>(Kept.get()), static_cast<TComponent*>(Dropped.get()),
        static_cast<TComponent*>(Gone.get())})
    Sheet->FreeNotification(*C);
  Sheet->RemoveFreeNotification(*Dropped);
  Gone.reset();  // under the sanitizer: the sheet's end must not reach it
  Sheet.reset();
  EXPECT_EQ(Log, std::vector<std::string>{"Kept heard Sheet"});
}

// The owner passes the notice on, so a component on a form hears of a sibling that the form
// was linked with.
TEST(ComponentNotification, TheOwnerPassesTheNoticeToItsComponents) {
  std::vector<std::string> Log;
  auto Form = Watcher("Form", Log);
  auto Child = Watcher("Child", Log);
  Form->InsertComponent(std::move(Child));
  auto Sheet = Named("Sheet");
  Sheet->FreeNotification(*Form);
  Sheet.reset();
  const std::vector<std::string> Expected{"Form heard Sheet", "Child heard Sheet"};
  EXPECT_EQ(Log, Expected);
}

}  // namespace
