// The exported SetFormStyle and the view style bitmaps: which styles get
// "header.bmp" and "content.bmp", styles shared between views and taken from
// style sheets, the panel's "panel.bmp", exact classes only, a bad bitmap
// ending the walk, and the current directory an export prompt moved to.
#include <gtest/gtest.h>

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
