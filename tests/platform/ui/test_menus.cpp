// Popup menus, menu items, method pointers and a control's context menu
// reference.
#include <gtest/gtest.h>

#include "platform/system/Exceptions.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Menus.h"

namespace kv {
namespace {

struct Listener : TComponent {
  using TComponent::TComponent;
  std::vector<TComponent*> Senders;
  void Clicked(TComponent* ASender) { Senders.push_back(ASender); }
};

TEST(Menus, ClearFreesEveryItemWhoeverOwnsIt) {
  TComponent form;
  auto* menu = new TPopupMenu(&form);
  auto* ownedByForm = new TMenuItem(&form);
  auto* ownedByMenu = new TMenuItem(menu);
  menu->Items()->Add(ownedByForm);
  menu->Items()->Add(ownedByMenu);
  ASSERT_EQ(menu->Items()->Count(), 2);
  EXPECT_EQ(menu->Items()->Items(0), ownedByForm);
  EXPECT_EQ(ownedByMenu->Parent(), menu->Items());
  menu->Items()->Clear();
  EXPECT_EQ(menu->Items()->Count(), 0);
  EXPECT_EQ(form.ComponentCount(), 1);  // only the menu is left
  EXPECT_EQ(menu->ComponentCount(), 0);
  EXPECT_THROW(menu->Items()->Items(0), EListError);
}

TEST(Menus, FreeingAnItemTakesItOutOfItsListAndFreesItsSubItems) {
  TComponent form;
  auto* menu = new TPopupMenu(&form);
  auto* a = new TMenuItem(&form);
  auto* b = new TMenuItem(&form);
  auto* sub = new TMenuItem(&form);
  menu->Items()->Add(a);
  menu->Items()->Add(b);
  b->Add(sub);
  delete b;
  ASSERT_EQ(menu->Items()->Count(), 1);
  EXPECT_EQ(menu->Items()->Items(0), a);
  EXPECT_EQ(form.ComponentCount(), 2);  // the menu and a; sub went with b
  // Adding an item to another list moves it.
  auto* other = new TPopupMenu(&form);
  other->Items()->Add(a);
  EXPECT_EQ(menu->Items()->Count(), 0);
  EXPECT_EQ(other->Items()->IndexOf(a), 0);
  // A menu frees its entries, also those another component owns.
  delete other;
  EXPECT_EQ(form.ComponentCount(), 1);
}

TEST(Menus, OnClickIsAMethodOfAnObject) {
  Listener listener;
  TMenuItem item;
  item.Click();  // no handler: nothing happens
  item.OnClick = TNotifyEvent::Of<Listener, &Listener::Clicked>(&listener);
  EXPECT_EQ(item.OnClick.Data, &listener);
  EXPECT_TRUE(item.OnClick == (TNotifyEvent::Of<Listener, &Listener::Clicked>(&listener)));
  item.Click();
  ASSERT_EQ(listener.Senders.size(), 1u);
  EXPECT_EQ(listener.Senders[0], &item);
}

TEST(Controls, PopupMenuIsClearedWhenTheMenuIsFreed) {
  TComponent form;
  auto* control = new TControl(&form);
  auto* first = new TPopupMenu(&form);
  auto* second = new TPopupMenu(&form);
  control->SetPopupMenu(first);
  EXPECT_EQ(control->PopupMenu(), first);
  control->SetPopupMenu(second);
  delete first;  // no longer named: nothing changes
  EXPECT_EQ(control->PopupMenu(), second);
  delete second;
  EXPECT_EQ(control->PopupMenu(), nullptr);
  // A menu outliving the control keeps no link to it.
  auto* third = new TPopupMenu(&form);
  control->SetPopupMenu(third);
  delete control;
  delete third;
  EXPECT_EQ(form.ComponentCount(), 0);
}

}  // namespace
}  // namespace kv
