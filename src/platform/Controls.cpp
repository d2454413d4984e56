// The base of visible controls: the context menu reference.
#include "platform/Controls.h"

namespace kv {

void TControl::SetPopupMenu(TComponent* AValue) {
  if (AValue == FPopupMenu) return;
  // An owned menu still tells its owner when it is freed, link or not.
  if (FPopupMenu) RemoveFreeNotification(FPopupMenu);
  FPopupMenu = AValue;
  if (AValue) FreeNotification(AValue);
}

void TControl::Notification(TComponent* AComponent) {
  TComponent::Notification(AComponent);
  if (AComponent == FPopupMenu) FPopupMenu = nullptr;
}

}  // namespace kv
