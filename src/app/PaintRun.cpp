// The paint command: the styled host form drawn into a PNG file.
#include "app/PaintRun.h"

#include <algorithm>
#include <initializer_list>
#include <iostream>
#include <optional>

#include "library/job/ExportForm.h"
#include "layout/Layout.h"
#include "gridpack/DataController.h"
#include "gridpack/Grid.h"
#include "gridpack/GridPainter.h"
#include "gridpack/TableView.h"
#include "layout/Layout.h"
#include "library/Exports.h"
#include "library/KvPanel.h"
#include "platform/graphics/Canvas.h"
#include "platform/system/Files.h"

namespace kv::app {

namespace {

// Gives every slot of AView that has no style (none assigned, none from a
// style sheet) a style of AForm's repository, as a desktop host's form does,
// so that SetFormStyle has somewhere to put the pictures.  The styles assign
// nothing, so the view looks as before until a picture arrives.
void FillEmptyStyleSlots(TComponent& AForm, TcxGridTableView& AView) {
  TcxStyleRepository* repository = nullptr;
  for (const int slot :
       std::initializer_list<int>{TcxGridTableViewStyles::vsHeader, TcxGridTableViewStyles::vsContent,
                                  TcxGridTableViewStyles::vsFooter, TcxGridTableViewStyles::vsBackground}) {
    if (AView.Styles()->GetStyle(slot)) continue;
    if (!repository) repository = new TcxStyleRepository(&AForm);
    AView.Styles()->SetValues(slot, repository->CreateItem());
  }
}

}  // namespace

TBitmap PaintForm(const TExportRequest& ARequest, int AWidth, int AHeight) {
  std::optional<TLayout> layout;
  if (!ARequest.Layout.empty()) layout = ReadLayoutFile(ARequest.Layout);
  TExportForm form(ARequest, layout ? &*layout : nullptr, [](int) {});
  TComponent& host = form.Form();

  auto* panel = new TKvPanel(&host);
  panel->Name = "TitlePanel";
  panel->Caption = DataCaption(ARequest);
  panel->Font.Size = 12;
  panel->Font.Style = fsBold;
  panel->SetBounds(0, 0, AWidth, PaintPanelHeight);
  // The painter draws table and banded views (cards and charts draw otherwise).
  auto* view = dynamic_cast<TcxGridTableView*>(form.View());
  if (!view) throw Exception("layout " + ARequest.Layout + ": paint draws table and banded views only");
  FillEmptyStyleSlots(host, *view);
  TcxGrid* grid = form.Grid();
  grid->Width = AWidth;
  grid->Height = std::max(AHeight - PaintPanelHeight, 0);

  if (ARequest.Expand) view->DataController()->FullExpand();
  SetFormStyle(&host);

  TBitmap picture(AWidth, AHeight);
  picture.Fill(ColorToRGB(clBtnFace));
  panel->PaintTo(picture.Canvas(), panel->Left, panel->Top);
  PaintGrid(picture.Canvas(), 0, PaintPanelHeight, *grid);
  return picture;
}

int RunPaint(const TExportRequest& ARequest, int AWidth, int AHeight) {
  const TBitmap picture = PaintForm(ARequest, AWidth, AHeight);
  const std::string target = ExpandFileName(ARequest.Output);
  SaveToPNGFile(picture, target);
  std::cout << "kvpublic: painted " << target << " (" << AWidth << "x" << AHeight << ")\n";
  return ExitWritten;
}

}  // namespace kv::app
