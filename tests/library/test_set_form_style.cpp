// The exported SetFormStyle and the view style bitmaps: which styles get
// "header.bmp" and "content.bmp", styles shared between views and taken from
// style sheets, the panel's "panel.bmp", the grids' export menus, exact
// classes only, a bad bitmap ending the walk, a panel.bmp that is no regular
// file, and the current directory an export prompt moved to.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "commands/ExportPrompt.h"
#include "gridpack/DBBandedTableView.h"
#include "gridpack/Grid.h"
#include "library/Exports.h"
#include "library/KvPanel.h"
#include "library/ViewStyleBitmaps.h"
#include "platform/system/Exceptions.h"
#include "platform/system/Files.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ScriptedUI.h"
#include "support/TestFiles.h"

namespace kv {
namespace {

using testing::TCurrentDirGuard;
using testing::TScratchDir;
using Slots = TcxGridTableViewStyles;

class TDerivedBandedView : public TcxGridDBBandedTableView {
 public:
  using TcxGridDBBandedTableView::TcxGridDBBandedTableView;
};
class TDerivedKvPanel : public TKvPanel {
 public:
  using TKvPanel::TKvPanel;
};
class TDerivedGrid : public TcxGrid {
 public:
  using TcxGrid::TcxGrid;
};

// The captions of a menu's items, in order.
std::vector<std::string> Captions(const TPopupMenu* AMenu) {
  std::vector<std::string> result;
  for (int i = 0; i < AMenu->Items()->Count(); ++i) result.push_back(AMenu->Items()->Items(i)->Caption);
  return result;
}

// A one-colour bitmap file of AWidth x AHeight pixels.
void WriteBitmap(const std::string& AFileName, int AWidth, uint32_t ARGB) {
  TBitmap b(AWidth, 4);
  b.Fill(ARGB);
  b.SaveToFile(AFileName);
}

// The colour of a style's picture: its top-left pixel, or 0 when it has none.
uint32_t PictureColor(const TcxStyle* AStyle) { return AStyle->Bitmap()->Empty() ? 0 : AStyle->Bitmap()->Pixel(0, 0); }

class FormStyleTest : public ::testing::Test {
 protected:
  FormStyleTest() {
    SetCurrentDir(dir.Path());
    repository = new TcxStyleRepository(&form);
    for (int slot : std::initializer_list<int>{Slots::vsBackground, Slots::vsContent, Slots::vsFooter, Slots::vsHeader,
                                               Slots::vsGroup}) {
      TcxStyle* style = repository->CreateItem();
      view->Styles()->SetValues(slot, style);
    }
  }
  TcxStyle* Slot(int AIndex) const { return view->Styles()->GetStyle(AIndex); }

  TCurrentDirGuard cwd;
  TScratchDir dir;
  TComponent form;
  TcxStyleRepository* repository = nullptr;
  TcxGridDBBandedTableView* view = new TcxGridDBBandedTableView(&form);
};

constexpr uint32_t HeaderColor = 0x3366CC, ContentColor = 0x99CCFF, PanelColor = 0x22AA22;

TEST_F(FormStyleTest, EachFileGoesToItsSlotsAndOnlyThere) {
  struct TCase {
    bool Header, Content;
  } cases[] = {{true, false}, {false, true}, {true, true}, {false, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Header) + std::to_string(c.Content));
    for (int slot : std::initializer_list<int>{Slots::vsBackground, Slots::vsContent, Slots::vsFooter, Slots::vsHeader})
      Slot(slot)->Bitmap()->SetSize(0, 0);
    DeleteFile(HeaderBitmapFile);
    DeleteFile(ContentBitmapFile);
    if (c.Header) WriteBitmap(HeaderBitmapFile, 3, HeaderColor);
    if (c.Content) WriteBitmap(ContentBitmapFile, 5, ContentColor);
    SetFormStyle(&form);
    EXPECT_EQ(PictureColor(Slot(Slots::vsHeader)), c.Header ? HeaderColor : 0);
    for (int slot : std::initializer_list<int>{Slots::vsContent, Slots::vsFooter, Slots::vsBackground})
      EXPECT_EQ(PictureColor(Slot(slot)), c.Content ? ContentColor : 0) << slot;
    EXPECT_TRUE(Slot(Slots::vsGroup)->Bitmap()->Empty());  // other slots are left alone
    if (c.Content) {
      EXPECT_EQ(Slot(Slots::vsContent)->Bitmap()->Width(), 5);
      EXPECT_TRUE(Slot(Slots::vsContent)->AssignedValues() & svBitmap);
    }
  }
}

TEST_F(FormStyleTest, CallingAgainReadsTheFilesAgain) {
  WriteBitmap(ContentBitmapFile, 5, ContentColor);
  SetFormStyle(&form);
  SetFormStyle(&form);
  EXPECT_EQ(PictureColor(Slot(Slots::vsFooter)), ContentColor);
  WriteBitmap(ContentBitmapFile, 5, 0x010101);
  SetFormStyle(&form);
  EXPECT_EQ(PictureColor(Slot(Slots::vsFooter)), 0x010101u);
}

TEST_F(FormStyleTest, SharedStylesShowThePictureInEveryViewAndSheetsFillEmptySlots) {
  // A second view on another form shares the content style.
  TComponent otherForm;
  auto* other = new TcxGridDBBandedTableView(&otherForm);
  other->Styles()->SetValues(Slots::vsContent, Slot(Slots::vsContent));
  // The header slot is empty: the style sheet's header style gets the picture.
  auto* sheet = new TcxGridTableViewStyleSheet(&form);
  TcxStyle* sheetHeader = repository->CreateItem();
  sheet->Styles()->SetValues(Slots::vsHeader, sheetHeader);
  view->Styles()->SetValues(Slots::vsHeader, nullptr);
  view->Styles()->SetStyleSheet(sheet);
  // The background slot has neither a style nor one in the sheet: skipped.
  view->Styles()->SetValues(Slots::vsBackground, nullptr);
  WriteBitmap(HeaderBitmapFile, 3, HeaderColor);
  WriteBitmap(ContentBitmapFile, 5, ContentColor);
  SetFormStyle(&form);
  EXPECT_EQ(PictureColor(other->Styles()->GetStyle(Slots::vsContent)), ContentColor);
  EXPECT_EQ(PictureColor(sheetHeader), HeaderColor);
  EXPECT_EQ(view->Styles()->GetStyle(Slots::vsBackground), nullptr);
  EXPECT_EQ(PictureColor(Slot(Slots::vsFooter)), ContentColor);  // the slot after it was still done
}

TEST_F(FormStyleTest, PanelsOfExactlyTheClassGetPanelBmp) {
  auto* panel = new TKvPanel(&form);
  auto* derived = new TDerivedKvPanel(&form);
  auto* derivedView = new TDerivedBandedView(&form);
  TcxStyle* derivedContent = repository->CreateItem();
  derivedView->Styles()->SetValues(Slots::vsContent, derivedContent);
  auto* child = new TKvPanel(panel);  // owned by the panel, not by the form
  SetFormStyle(&form);
  EXPECT_TRUE(panel->Bitmap->Empty());  // no panel.bmp yet
  WriteBitmap("panel.bmp", 7, PanelColor);
  WriteBitmap(ContentBitmapFile, 5, ContentColor);
  SetFormStyle(&form);
  EXPECT_EQ(panel->Bitmap->Width(), 7);
  EXPECT_EQ(panel->Bitmap->Pixel(0, 0), PanelColor);
  EXPECT_TRUE(derived->Bitmap->Empty());
  EXPECT_TRUE(derivedContent->Bitmap()->Empty());
  EXPECT_TRUE(child->Bitmap->Empty());
  // A panel whose host dropped its bitmap gets a new one.
  panel->Bitmap.reset();
  SetFormStyle(&form);
  ASSERT_TRUE(panel->Bitmap);
  EXPECT_EQ(panel->Bitmap->Pixel(0, 0), PanelColor);
}

TEST_F(FormStyleTest, GridsOfExactlyTheClassGetOneSetOfMenuItems) {
  const std::vector<std::string> nine = {"字段定位Ctrl+F",   "数据转入DBF格式",  "数据转入文本格式",
                                         "数据转入Word格式", "数据转入Excel格式", "数据转入HTML格式",
                                         "数据转入XML格式",  "数据转入Access格式", "合计"};
  auto* grid = new TcxGrid(&form);
  auto* derived = new TDerivedGrid(&form);
  // A grid with the host's own menu of two items.
  auto* hosted = new TcxGrid(&form);
  auto* host = new TPopupMenu(&form);
  for (const char* caption : {"新增", "刷新"}) {
    auto* item = new TMenuItem(host);
    item->Caption = caption;
    host->Items()->Add(item);
  }
  hosted->SetPopupMenu(host);
  auto* nested = new TcxGrid(grid);  // owned by the grid, not by the form
  std::vector<std::string> withHost = {"新增", "刷新", "-"};
  withHost.insert(withHost.end(), nine.begin(), nine.end());
  for (int call = 1; call <= 2; ++call) {
    SCOPED_TRACE(call);
    SetFormStyle(&form);
    EXPECT_EQ(grid->PopupMenu(), grid->GridPopupMenu());
    EXPECT_EQ(Captions(grid->GridPopupMenu()), nine);
    EXPECT_EQ(Captions(host), withHost);
    // A descendant of the grid class and a grid the form does not own
    // directly get nothing.
    EXPECT_EQ(derived->PopupMenu(), nullptr);
    EXPECT_EQ(derived->GridPopupMenu()->Items()->Count(), 0);
    EXPECT_EQ(nested->PopupMenu(), nullptr);
  }
}

TEST_F(FormStyleTest, APanelBmpThatIsNoRegularFileIsRefusedAtOnce) {
  // A FIFO named panel.bmp: opening it would wait for a writer for ever.
  auto* panel = new TKvPanel(&form);
  ASSERT_EQ(mkfifo("panel.bmp", 0600), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(SetFormStyle(&form), EFOpenError);
  EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count(), 2);
  EXPECT_TRUE(panel->Bitmap->Empty());
}

TEST_F(FormStyleTest, ABadBitmapEndsTheWalk) {
  auto* panel = new TKvPanel(&form);  // after the view in the form's order
  dir.Write(HeaderBitmapFile, "not a bitmap at all");
  WriteBitmap(ContentBitmapFile, 5, ContentColor);
  WriteBitmap("panel.bmp", 7, PanelColor);
  EXPECT_THROW(SetFormStyle(&form), EInvalidGraphic);
  EXPECT_TRUE(Slot(Slots::vsHeader)->Bitmap()->Empty());
  EXPECT_TRUE(Slot(Slots::vsContent)->Bitmap()->Empty());  // the routine stopped at the header
  EXPECT_TRUE(panel->Bitmap->Empty());                     // and the walk with it
}

TEST_F(FormStyleTest, AFormWithoutComponentsAndANullFormDoNothing) {
  TComponent empty;
  WriteBitmap("panel.bmp", 7, PanelColor);
  SetFormStyle(&empty);
  SetFormStyle(nullptr);
  EXPECT_EQ(empty.ComponentCount(), 0);
}

TEST_F(FormStyleTest, PanelBmpIsLookedUpWhereAConfirmedExportPromptWent) {
  TScriptedUIService ui;
  TUIServiceScope scope(ui);
  auto* panel = new TKvPanel(&form);
  std::filesystem::create_directory(dir.File("exports"));
  WriteBitmap(dir.File("exports/panel.bmp"), 7, PanelColor);
  SetFormStyle(&form);
  EXPECT_TRUE(panel->Bitmap->Empty());
  ui.QueueSave(dir.File("exports/orders.xls"));
  std::string chosen;
  ASSERT_TRUE(PromptExportFile("文本文件(*.xls)|*.xls", chosen));
  SetFormStyle(&form);
  EXPECT_EQ(panel->Bitmap->Pixel(0, 0), PanelColor);
}

}  // namespace
}  // namespace kv
