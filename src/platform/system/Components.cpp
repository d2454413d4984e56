// The ownership tree of components.
#include "platform/system/Components.h"

#include <algorithm>

#include "platform/system/Exceptions.h"
#include "platform/system/Files.h"

namespace kv {

// The owner adds this component to its own list, so deleting the owner also deletes it.
TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  // While this is set, RemoveComponent called on this component skips Notification.
  FDestroying = true;
  // Those that keep a reference to this component forget it first.
  while (!FFreeNotifies.empty()) {
    // Each link is removed from both lists before Notification runs, so when the other component
    // is freed later it no longer reaches this freed one.
    TComponent* other = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    std::erase(other->FFreeNotifies, this);
    other->Notification(this);
  }
  // Free owned components, last first, each detached before it is deleted.
  while (!FComponents.empty()) {
    // The pointer is released before pop_back so the unique_ptr does not delete it. FOwner is
    // cleared so the child's destructor does not call RemoveComponent on this shrinking list.
    TComponent* child = FComponents.back().release();
    FComponents.pop_back();
    child->FOwner = nullptr;
    delete child;
  }
  // The owner runs Notification and drops its unique_ptr without deleting this component.
  if (FOwner) FOwner->RemoveComponent(this);
}

TComponent* TComponent::Components(int AIndex) const {
  if (AIndex < 0 || AIndex >= ComponentCount()) RaiseListIndexError(AIndex);
  return FComponents[static_cast<size_t>(AIndex)].get();
}

TComponent* TComponent::FindComponent(const std::string& AName) const {
  for (const auto& c : FComponents)
    if (!AName.empty() && SameTextAscii(c->Name, AName)) return c.get();
  return nullptr;
}

void TComponent::FreeNotification(TComponent* AComponent) {
  // Null and self are ignored, and the find checks stop duplicates, so each side lists the other
  // at most once.
  if (!AComponent || AComponent == this) return;
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
    FFreeNotifies.push_back(AComponent);
  if (std::find(AComponent->FFreeNotifies.begin(), AComponent->FFreeNotifies.end(), this) ==
      AComponent->FFreeNotifies.end())
    AComponent->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  std::erase(FFreeNotifies, AComponent);
  std::erase(AComponent->FFreeNotifies, this);
}

void TComponent::InsertComponent(TComponent* AComponent) {
  AComponent->FOwner = this;
  FComponents.emplace_back(AComponent);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (!FDestroying) Notification(AComponent);
  auto it = std::find_if(FComponents.begin(), FComponents.end(),
                         [&](const std::unique_ptr<TComponent>& p) { return p.get() == AComponent; });
  if (it != FComponents.end()) {
    // The component is already being deleted by its destructor, so the pointer is released before
    // the erase to keep it from being deleted a second time.
    it->release();
    FComponents.erase(it);
  }
  AComponent->FOwner = nullptr;
}

}  // namespace kv
