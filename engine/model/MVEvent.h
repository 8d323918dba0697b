// TMVEvent: an event handler of a document, one pointer wide while no handler is set.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

template <class Signature>
class TMVEvent;

// Holds a std::function on the heap once a handler is assigned, and nothing before. Every
// document carries its events, a table every one of its cells: an empty std::function would
// cost each cell 32 bytes per event that only the root document ever fires. Used as the
// std::function it stands for: assigned a callable, nullptr or another event (which is
// copied), tested with `if (OnX)`, called with `OnX(...)`; calling an empty event raises
// std::bad_function_call, as the std::function does.
template <class Result, class... Arguments>
class TMVEvent<Result(Arguments...)> {
public:
  using TFunction = std::function<Result(Arguments...)>;

  TMVEvent() = default;
  TMVEvent(std::nullptr_t) {}
  TMVEvent(const TMVEvent& Other) { *this = Other; }
  TMVEvent(TMVEvent&&) noexcept = default;
  template <class Callable>
    requires(!std::is_same_v<std::remove_cvref_t<Callable>, TMVEvent> &&
             !std::is_same_v<std::remove_cvref_t<Callable>, std::nullptr_t> &&
             std::is_constructible_v<TFunction, Callable &&>)
  TMVEvent(Callable&& Handler) {
    Set(TFunction(std::forward<Callable>(Handler)));
  }

  TMVEvent& operator=(const TMVEvent& Other) {
    if (this != &Other)
      FHandler = Other.FHandler ? std::make_unique<TFunction>(*Other.FHandler) : nullptr;
    return *this;
  }
  TMVEvent& operator=(TMVEvent&&) noexcept = default;
  TMVEvent& operator=(std::nullptr_t) {
    FHandler.reset();
    return *this;
  }
  template <class Callable>
    requires(!std::is_same_v<std::remove_cvref_t<Callable>, TMVEvent> &&
             !std::is_same_v<std::remove_cvref_t<Callable>, std::nullptr_t> &&
             std::is_constructible_v<TFunction, Callable &&>)
  TMVEvent& operator=(Callable&& Handler) {
    Set(TFunction(std::forward<Callable>(Handler)));
    return *this;
  }

  explicit operator bool() const { return FHandler != nullptr; }
  Result operator()(Arguments... Values) const {
    if (!FHandler)
      throw std::bad_function_call();
    return (*FHandler)(std::forward<Arguments>(Values)...);
  }
  // The handler; null while none is set.
  const TFunction* Handler() const { return FHandler.get(); }

private:
  // An empty function (a null function pointer, say) leaves the event unset.
  void Set(TFunction&& Handler) {
    if (!Handler) {
      FHandler.reset();
      return;
    }
    if (FHandler)
      *FHandler = std::move(Handler);
    else
      FHandler = std::make_unique<TFunction>(std::move(Handler));
  }

  std::unique_ptr<TFunction> FHandler;
};
