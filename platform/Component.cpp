#include "platform/Component.h"

#include "platform/Exception.h"
#include "platform/PropertyRegistry.h"

#include <algorithm>

namespace {

void EraseLink(std::vector<TComponent*>& Links, const TComponent* Component) {
  Links.erase(std::remove(Links.begin(), Links.end(), Component), Links.end());
}

}  // namespace

const TTypeInfo& TComponent::StaticType() {
  return mvx::DefineType<TComponent, TPersistent>("TComponent", [](auto& B) {
    B.String("Name", &TComponent::Name, &TComponent::SetName).Stored = [](const TPersistent&) {
      return false;
    };
    B.Integer("Tag", &TComponent::Tag, &TComponent::SetTag, 0);
  });
}

TComponent::~TComponent() {
  FComponentState |= csDestroying;
  // Those holding a pointer to this one clear it now. Only this base part still stands, so a
  // notice may compare the address but not call into the component. Each link is dropped
  // before its notice, so a handler that changes links does not disturb the walk.
  while (!FFreeNotifies.empty()) {
    TComponent* Other = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    EraseLink(Other->FFreeNotifies, this);
    Other->Notification(*this, opRemove);
  }
  // Children go first, last inserted first, each seeing its owner still whole.
  while (!FComponents.empty())
    FComponents.pop_back();
}

TComponent* TComponent::InsertComponent(std::unique_ptr<TComponent> Component) {
  if (!Component)
    return nullptr;
  Component->FOwner = this;
  FComponents.push_back(std::move(Component));
  return FComponents.back().get();
}

std::unique_ptr<TComponent> TComponent::RemoveComponent(TComponent* Component) {
  for (auto It = FComponents.begin(); It != FComponents.end(); ++It) {
    if (It->get() == Component) {
      std::unique_ptr<TComponent> Result = std::move(*It);
      FComponents.erase(It);
      Result->FOwner = nullptr;
      return Result;
    }
  }
  return nullptr;
}

TComponent* TComponent::Components(int32_t Index) const {
  if (Index < 0 || Index >= ComponentCount())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FComponents[size_t(Index)].get();
}

TComponent* TComponent::FindComponent(const std::string& ComponentName) const {
  if (ComponentName.empty())
    return nullptr;
  for (const auto& C : FComponents)
    if (mvx::SameIdent(C->Name(), ComponentName))
      return C.get();
  return nullptr;
}

void TComponent::FreeNotification(TComponent& Component) {
  if (&Component == this)
    return;
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), &Component) != FFreeNotifies.end())
    return;
  FFreeNotifies.push_back(&Component);
  Component.FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent& Component) {
  EraseLink(FFreeNotifies, &Component);
  EraseLink(Component.FFreeNotifies, this);
}

void TComponent::Notification(TComponent& Component, TOperation Operation) {
  if (Operation != opRemove)
    return;
  RemoveFreeNotification(Component);
  for (const auto& Child : FComponents)
    if (Child.get() != &Component)
      Child->Notification(Component, Operation);
}

void TComponent::Loaded() {
  ClearComponentState(csLoading);
}
