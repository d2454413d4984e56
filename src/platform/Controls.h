// Controls of the class library stand-in: the base of visible controls.
//
// `TControl` is a component with the control's context menu: `PopupMenu`
// names any component (the class library types it as a component; users of
// it test its class) and forgets it when that component is freed.
#pragma once

#include "platform/Components.h"

namespace kv {

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

  // The menu shown on a right click; nullptr when none.
  TComponent* PopupMenu() const { return FPopupMenu; }
  // Names AValue (nullptr: none) and asks to be told when it is freed.
  void SetPopupMenu(TComponent* AValue);

  void Notification(TComponent* AComponent) override;

 private:
  TComponent* FPopupMenu = nullptr;
};

}  // namespace kv
