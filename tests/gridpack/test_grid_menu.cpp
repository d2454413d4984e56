// The grid's context menu: BuildExportMenu with and without a host menu, and
// the click handlers running the commands of the grid menu command table.
#include <gtest/gtest.h>

#include <vector>

#include "gridpack/Grid.h"
#include "gridpack/GridMenu.h"
#include "platform/ui/Menus.h"

namespace kv {
namespace {

const char* const kCaptions[] = {"字段定位Ctrl+F",   "数据转入DBF格式",  "数据转入文本格式",
                                 "数据转入Word格式", "数据转入Excel格式", "数据转入HTML格式",
                                 "数据转入XML格式",  "数据转入Access格式", "合计"};

std::vector<std::string> Captions(const TPopupMenu* AMenu) {
  std::vector<std::string> result;
  for (int i = 0; i < AMenu->Items()->Count(); ++i) result.push_back(AMenu->Items()->Items(i)->Caption);
  return result;
}

// The nine items at the end of AMenu, in order, tagged 99, with their owners
// and handlers as the menu defines them.
void ExpectExportItems(TcxCustomGrid* AGrid, TPopupMenu* AMenu) {
  TMenuItem* items = AMenu->Items();
  ASSERT_GE(items->Count(), 9);
  int first = items->Count() - 9;
  const TNotifyEvent handlers[] = {
      TNotifyEvent{},
      TNotifyEvent::Of<TcxCustomGrid, &TcxCustomGrid::DBFItemClick>(AGrid),
      TNotifyEvent::Of<TcxCustomGrid, &TcxCustomGrid::TextItemClick>(AGrid),
      TNotifyEvent::Of<TcxCustomGrid, &TcxCustomGrid::WordItemClick>(AGrid),
      TNotifyEvent::Of<TcxCustomGrid, &TcxCustomGrid::ExcelItemClick>(AGrid),
      TNotifyEvent::Of<TcxCustomGrid, &TcxCustomGrid::HTMLItemClick>(AGrid),
      TNotifyEvent::Of<TcxCustomGrid, &TcxCustomGrid::XMLItemClick>(AGrid),
      TNotifyEvent::Of<TcxCustomGrid, &TcxCustomGrid::AccessItemClick>(AGrid),
      TNotifyEvent::Of<TcxCustomGrid, &TcxCustomGrid::TotalsItemClick>(AGrid),
  };
  for (int i = 0; i < 9; ++i) {
    TMenuItem* item = items->Items(first + i);
    EXPECT_EQ(item->Caption, kCaptions[i]);
    EXPECT_EQ(item->Tag, 99);
    // The DBF item and "合计" belong to the menu, the others to the grid.
    TComponent* owner = (i == 1 || i == 8) ? static_cast<TComponent*>(AMenu) : AGrid;
    EXPECT_EQ(item->Owner(), owner) << item->Caption;
    EXPECT_TRUE(item->OnClick == handlers[i]) << item->Caption;
  }
}

TEST(GridMenu, WithoutAHostMenuTheGridsOwnMenuHoldsNineItems) {
  TComponent form;
  auto* grid = new TcxGrid(&form);
  ASSERT_NE(grid->GridPopupMenu(), nullptr);
  EXPECT_EQ(grid->GridPopupMenu()->Owner(), grid);
  EXPECT_EQ(grid->PopupMenu(), nullptr);
  for (int build = 0; build < 2; ++build) {
    grid->BuildExportMenu();
    EXPECT_EQ(grid->PopupMenu(), grid->GridPopupMenu());
    ASSERT_EQ(grid->GridPopupMenu()->Items()->Count(), 9);  // no separator, never eighteen
    ExpectExportItems(grid, grid->GridPopupMenu());
  }
  // The menu, the seven items the grid owns: the first build's items are gone.
  EXPECT_EQ(grid->ComponentCount(), 1 + 7);
  EXPECT_EQ(grid->GridPopupMenu()->ComponentCount(), 2);
}

struct THostMenuCase {
  std::vector<std::string> HostCaptions;
  std::vector<long long> HostTags;
  std::vector<std::string> Expected;  // captions before the nine items
};

TEST(GridMenu, HostMenuKeepsItsItemsAndGetsOneSeparator) {
  const THostMenuCase cases[] = {
      {{"新增", "删除", "刷新"}, {0, 0, 0}, {"新增", "删除", "刷新", "-"}},
      {{"新增", "-"}, {0, 0}, {"新增", "-"}},  // already ends in a separator
      {{}, {}, {}},                             // empty: no separator
      {{"新增", "旧项", "刷新"}, {0, 99, 0}, {"新增", "刷新", "-"}},  // a host item tagged 99 goes
      {{"新增", "刷新"}, {0, 99}, {"新增", "-"}},
  };
  for (const THostMenuCase& c : cases) {
    TComponent form;
    auto* grid = new TcxGrid(&form);
    auto* host = new TPopupMenu(&form);
    std::vector<TMenuItem*> hostItems;
    for (size_t i = 0; i < c.HostCaptions.size(); ++i) {
      auto* item = new TMenuItem(host);
      item->Caption = c.HostCaptions[i];
      item->Tag = c.HostTags[i];
      host->Items()->Add(item);
      hostItems.push_back(item);
    }
    grid->SetPopupMenu(host);
    for (int build = 0; build < 2; ++build) {
      grid->BuildExportMenu();
      EXPECT_EQ(grid->PopupMenu(), host);
      std::vector<std::string> captions = Captions(host);
      ASSERT_EQ(captions.size(), c.Expected.size() + 9) << build;
      EXPECT_EQ(std::vector<std::string>(captions.begin(), captions.end() - 9), c.Expected);
      ExpectExportItems(grid, host);
      EXPECT_EQ(grid->GridPopupMenu()->Items()->Count(), 0);
    }
    // The host's own untagged items are the very same objects, in order.
    int next = 0;
    for (size_t i = 0; i < hostItems.size(); ++i)
      if (c.HostTags[i] != 99) {
        EXPECT_EQ(host->Items()->Items(next++), hostItems[i]);
      }
  }
}

TEST(GridMenu, HostMenuSetAfterAnEarlierBuildGetsTheItems) {
  TComponent form;
  auto* grid = new TcxGrid(&form);
  grid->BuildExportMenu();
  auto* host = new TPopupMenu(&form);
  auto* own = new TMenuItem(host);
  own->Caption = "打印";
  host->Items()->Add(own);
  grid->SetPopupMenu(host);
  grid->BuildExportMenu();
  EXPECT_EQ(grid->GridPopupMenu()->Items()->Count(), 0);
  EXPECT_EQ(Captions(host).size(), 1u + 1 + 9);
  ExpectExportItems(grid, host);
  // The first build's items (seven owned by the grid) were freed; the grid
  // now owns its menu and the seven new ones.
  EXPECT_EQ(grid->ComponentCount(), 1 + 7);
  EXPECT_EQ(grid->GridPopupMenu()->ComponentCount(), 0);
}

TEST(GridMenu, HostPopupOfAnotherKindIsLeftAlone) {
  TComponent form;
  auto* grid = new TcxGrid(&form);
  grid->BuildExportMenu();
  auto* other = new TComponent(&form);
  grid->SetPopupMenu(other);
  grid->BuildExportMenu();
  EXPECT_EQ(grid->PopupMenu(), other);
  EXPECT_EQ(grid->GridPopupMenu()->Items()->Count(), 0);
  EXPECT_EQ(grid->ComponentCount(), 1);  // only its (empty) menu
}

TEST(GridMenu, FreedMenusAreForgottenAndMadeAgain) {
  TComponent form;
  auto* grid = new TcxGrid(&form);
  auto* host = new TPopupMenu(&form);
  grid->SetPopupMenu(host);
  grid->BuildExportMenu();
  delete host;  // the seven items of the grid go with the host's menu
  EXPECT_EQ(grid->PopupMenu(), nullptr);
  EXPECT_EQ(grid->ComponentCount(), 1);
  delete grid->GridPopupMenu();
  EXPECT_EQ(grid->GridPopupMenu(), nullptr);
  grid->BuildExportMenu();
  ASSERT_NE(grid->GridPopupMenu(), nullptr);
  EXPECT_EQ(grid->PopupMenu(), grid->GridPopupMenu());
  ExpectExportItems(grid, grid->GridPopupMenu());
}

TEST(GridMenu, AGridFreedBeforeTheHostMenuTakesItsItemsAlong) {
  TComponent form;
  auto* grid = new TcxGrid(&form);
  auto* host = new TPopupMenu(&form);
  auto* own = new TMenuItem(host);
  own->Caption = "打印";
  host->Items()->Add(own);
  grid->SetPopupMenu(host);
  grid->BuildExportMenu();
  delete grid;
  ASSERT_EQ(host->Items()->Count(), 1);
  EXPECT_EQ(host->Items()->Items(0), own);
  EXPECT_EQ(host->ComponentCount(), 1);
}

// Records the grids the commands ran on, per command.
std::vector<std::pair<int, TcxGrid*>> gRuns;
template <int N>
void Record(TcxGrid* AGrid) {
  gRuns.emplace_back(N, AGrid);
}

TEST(GridMenu, ClickHandlersRunTheirCommandsOnTheGrid) {
  TcxGridMenuCommands saved = GridMenuCommands();
  TcxGridMenuCommands& table = GridMenuCommands();
  table = TcxGridMenuCommands{};
  table.DBF = Record<1>;
  table.Text = Record<2>;
  table.Word = Record<3>;
  table.Excel = Record<4>;
  table.HTML = Record<5>;
  table.XML = Record<6>;
  table.Access = Record<7>;
  table.Totals = Record<8>;
  TComponent form;
  auto* grid = new TcxGrid(&form);
  grid->BuildExportMenu();
  gRuns.clear();
  TMenuItem* items = grid->GridPopupMenu()->Items();
  for (int i = 0; i < items->Count(); ++i) items->Items(i)->Click();
  std::vector<std::pair<int, TcxGrid*>> expected;
  for (int n = 1; n <= 8; ++n) expected.emplace_back(n, grid);
  EXPECT_EQ(gRuns, expected);  // "字段定位Ctrl+F" runs nothing

  // An unset command does nothing.
  gRuns.clear();
  table.Word = nullptr;
  items->Items(3)->Click();
  EXPECT_TRUE(gRuns.empty());
  GridMenuCommands() = saved;
}

}  // namespace
}  // namespace kv
