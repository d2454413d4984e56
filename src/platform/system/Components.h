// Components: the class library's ownership tree.
//
// A component created with an owner is held by that owner (a unique_ptr in the
// owner's list) and freed with it; deleting a component directly removes it
// from its owner's list first.  Owned components are reached by index, as the
// form styling walk and the menu code do.  `ClassName()` answers the exact
// class; exact-class tests elsewhere compare typeid.  A component that keeps
// a reference to another one it does not own asks for a free notification
// (`FreeNotification`) and forgets the reference in `Notification`, as the
// class library's components do.  `TNotifyEvent` is the class library's event
// type: a method pointer, an object and one of its methods taking the sender.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kv {

class TComponent;

// A method pointer: the object (Data) and a function (Code) that calls one of
// its methods with the sender.  Empty when Code is null; calling an empty
// event does nothing.  Two events are equal when both parts are.
struct TNotifyEvent {
  void* Data = nullptr;
  void (*Code)(void* AData, TComponent* ASender) = nullptr;

  // The method AMethod of AObject.
  template <class T, void (T::*AMethod)(TComponent*)>
  static TNotifyEvent Of(T* AObject) {
    return TNotifyEvent{AObject, [](void* AData, TComponent* ASender) { (static_cast<T*>(AData)->*AMethod)(ASender); }};
  }
  explicit operator bool() const { return Code != nullptr; }
  void operator()(TComponent* ASender) const {
    if (Code) Code(Data, ASender);
  }
  bool operator==(const TNotifyEvent&) const = default;
};

class TComponent {
public:
  explicit TComponent(TComponent* AOwner = nullptr);
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return FOwner; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  // Raises the list-index error for an index out of range.
  TComponent* Components(int AIndex) const;
  // Finds an owned component by name (case-insensitive for A to Z); nullptr if none.
  TComponent* FindComponent(const std::string& AName) const;

  std::string Name;
  long long Tag = 0;

  // Called on the owner when a component it owns is about to be freed, and
  // on every component that asked for a free notification of AComponent.
  virtual void Notification(TComponent* AComponent) { (void)AComponent; }

  // Makes AComponent's Notification run when this component is freed (and
  // this one's when AComponent is freed: the link goes both ways).
  void FreeNotification(TComponent* AComponent);
  // Undoes FreeNotification.
  void RemoveFreeNotification(TComponent* AComponent);

private:
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);

  TComponent* FOwner = nullptr;
  std::vector<std::unique_ptr<TComponent>> FComponents;
  std::vector<TComponent*> FFreeNotifies;
  bool FDestroying = false;
};

}  // namespace kv
