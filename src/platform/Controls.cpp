// Forms and standard controls: modal showing, closing, tab order, clicks.
#include "platform/Controls.h"

#include <algorithm>

#include "platform/Forms.h"

namespace kv {

TForm* TControl::ParentForm() const { return dynamic_cast<TForm*>(Owner()); }

void TControl::SetPopupMenu(TComponent* AValue) {
  // Setting the menu it already holds returns here, so the free-notification link is not removed
  // and set up again for nothing.
  if (AValue == FPopupMenu) return;
  // An owned menu still tells its owner when it is freed, link or not.
  if (FPopupMenu) RemoveFreeNotification(FPopupMenu);
  FPopupMenu = AValue;
  // This registers for the notification that Notification below handles by clearing FPopupMenu.
  if (AValue) FreeNotification(AValue);
}

void TControl::Notification(TComponent* AComponent) {
  TComponent::Notification(AComponent);
  if (AComponent == FPopupMenu) FPopupMenu = nullptr;
}

void TButtonControl::Click() {
  if (OnClick) OnClick();
  // The form's result is set only after OnClick has run, and only when the button's owner is a
  // TForm; buttons owned by other components change nothing.
  if (ModalResult != mrNone)
    if (TForm* form = ParentForm()) form->ModalResult = ModalResult;
}

int TForm::ShowModal() {
  // The result is reset first, so a result left over from an earlier showing is not taken as this
  // one's answer.
  ModalResult = mrNone;
  int result = Application->UIService().ShowModal(*this);
  // A service that comes back with no result is reported as a cancel.
  if (result == mrNone) result = mrCancel;
  ModalResult = result;
  return result;
}

void TForm::Close() {
  // A result already set, for example by a button's Click, is kept rather than overwritten with
  // cancel.
  if (ModalResult == mrNone) ModalResult = mrCancel;
}

std::vector<TControl*> TForm::Controls() const {
  std::vector<TControl*> controls;
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* control = dynamic_cast<TControl*>(Components(i))) controls.push_back(control);
  return controls;
}

std::vector<TControl*> TForm::TabOrderList() const {
  std::vector<TControl*> list;
  for (TControl* c : Controls())
    if (c->Focusable()) list.push_back(c);
  std::stable_sort(list.begin(), list.end(), [](const TControl* A, const TControl* B) {
    // Controls with a negative TabOrder sort after all others, and stable_sort keeps ownership
    // order among equal values; for example, tab orders 2, -1 and 0 come out as 0, 2, -1.
    if ((A->TabOrder < 0) != (B->TabOrder < 0)) return B->TabOrder < 0;
    return A->TabOrder < B->TabOrder;
  });
  return list;
}

void TForm::HandleException(const std::exception& AError) { Application->ShowException(AError); }

}  // namespace kv
