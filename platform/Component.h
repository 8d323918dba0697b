// TComponent: a named persistent object that may own other components and that component
// streams write and read as a whole (class, name, properties, children).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Persistent.h"

// Component states while streaming and going away.
enum TComponentStateBit : uint32_t {
  csLoading = 1u << 0,  // between the start of reading and Loaded
  csReading = 1u << 1,  // its properties are being read
  csWriting = 1u << 2,  // it is being written
  csDestroying = 1u << 3,
};

// What a Notification reports about the component it names.
enum TOperation { opInsert, opRemove };

// Published: "Name" (not stored as a property: the stream carries it in the component's
// header) and "Tag" (default 0). Owned components live in a unique_ptr list; Owner() is a back
// link, never deleted by the child. A component that keeps a pointer to another one it does not
// own asks to be told when that one goes (FreeNotification); the links of both sides are
// dropped by whichever is destroyed first, so neither is told about a component already gone.
class TComponent : public TPersistent {
public:
  TComponent() = default;
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  std::string ClassName() const override { return "TComponent"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();
  TPersistent* GetOwner() const override { return FOwner; }

  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value) { FName = Value; }
  int32_t Tag() const { return FTag; }
  void SetTag(int32_t Value) { FTag = Value; }
  TComponent* Owner() const { return FOwner; }

  // Takes ownership of Component; returns it.
  TComponent* InsertComponent(std::unique_ptr<TComponent> Component);
  // Hands an owned component back to the caller (none when it is not owned here).
  std::unique_ptr<TComponent> RemoveComponent(TComponent* Component);
  int32_t ComponentCount() const { return int32_t(FComponents.size()); }
  // Raises EListError "List index out of bounds (%d)" outside 0..ComponentCount-1.
  TComponent* Components(int32_t Index) const;
  // The owned component of that name (ignoring case), or none.
  TComponent* FindComponent(const std::string& ComponentName) const;

  uint32_t ComponentState() const { return FComponentState; }
  void SetComponentState(uint32_t Bits) { FComponentState |= Bits; }
  void ClearComponentState(uint32_t Bits) { FComponentState &= ~Bits; }

  // The components a stream writes after this one's properties (children). The platform's base
  // component writes none; containers override this.
  virtual void GetChildren(const std::function<void(TComponent&)>& Proc) const { (void)Proc; }
  // Receives a child read from a stream; the base takes ownership of it.
  virtual void ReadChild(std::unique_ptr<TComponent> Child) { InsertComponent(std::move(Child)); }

  // Component will be told, through Notification (*this, opRemove), when this component is
  // destroyed. The link goes both ways: when Component goes first, this one forgets it. Asking
  // twice keeps one link; a component asking about itself is ignored.
  void FreeNotification(TComponent& Component);
  // Drops the link FreeNotification made (both sides); nothing when there is none.
  void RemoveFreeNotification(TComponent& Component);
  // Component is going (opRemove): the base drops its link with it and passes the notice on to
  // every owned component, so that a child holding a pointer to a sibling hears of it as well.
  // Overrides clear their pointers to Component and then call the base.
  virtual void Notification(TComponent& Component, TOperation Operation);

  // Called after the component and its children were read from a stream, when every property
  // holds its stored value. The base clears csLoading.
  virtual void Loaded();

private:
  std::string FName;
  int32_t FTag = 0;
  TComponent* FOwner = nullptr;
  std::vector<std::unique_ptr<TComponent>> FComponents;
  std::vector<TComponent*> FFreeNotifies;  // borrowed; each holds a link back to this one
  uint32_t FComponentState = 0;
};
