// The interactive grid: what the terminal shows of a grid view (headers,
// group, data and detail rows, the footer), the keys that move, expand and
// collapse, and the pop-up list of the grid's context menu.
#include "app/TerminalGrid.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <optional>

#include "app/CursesScreen.h"
#include "library/job/ExportForm.h"
#include "layout/Layout.h"
#include "gridpack/BandedTableView.h"
#include "gridpack/DataSummary.h"
#include "gridpack/EditProperties.h"
#include "gridpack/Grid.h"
#include "gridpack/GridRecords.h"
#include "gridpack/TableView.h"
#include "library/Exports.h"
#include "platform/Forms.h"
#include "platform/MemDataSet.h"
#include "platform/Menus.h"

namespace kv::app {

namespace {

std::string Aligned(const std::string& AText, int AWidth, TAlignment AAlignment) {
  std::string fit = TerminalTextFit(AText, AWidth);
  int gap = AWidth - TerminalTextWidth(fit);
  int before = AAlignment == taRightJustify ? gap : AAlignment == taCenter ? gap / 2 : 0;
  return std::string(static_cast<size_t>(before), ' ') + fit + std::string(static_cast<size_t>(gap - before), ' ');
}

// One line of the grid's body.
struct TGridLine {
  enum TKind { lkGroup, lkData, lkDetailHeader } Kind = lkData;
  TcxGridTableView* View = nullptr;  // the view the row belongs to
  int RowIndex = -1;                 // the row in that view's data
  int Indent = 0;                    // columns left of the row's cells
  int DetailDepth = 0;               // 0: the grid's own view
};

class TTerminalGrid {
 public:
  TTerminalGrid(TCursesScreen& AScreen, TcxGrid& AGrid, TcxGridTableView& AView, std::string ATitle)
      : FScreen(AScreen), FGrid(AGrid), FView(AView), FTitle(std::move(ATitle)) {}

  void Run();
  void Draw();

 private:
  void BuildLines();
  void AddRows(TcxGridTableView& AView, int AIndent, int ADepth);
  std::string Cells(TcxGridTableView& AView, TcxCustomGridRecord* ARecord) const;
  std::string HeaderCells(TcxGridTableView& AView) const;
  std::string BandCells(TcxGridTableView& AView) const;
  std::string FooterCells(TcxGridTableView& AView) const;
  std::vector<TcxGridColumn*> ShownColumns(TcxGridTableView& AView) const;
  int ColumnChars(TcxGridColumn* AColumn) const;
  TcxCustomGridRecord* RecordOf(const TGridLine& ALine) const;
  int BodyTop() const;
  int BodyRows() const;
  void Move(int ADelta);
  void Expand(bool AExpand);
  void ShowMenu();
  void RunItem(TMenuItem* AItem);

  TCursesScreen& FScreen;
  TcxGrid& FGrid;
  TcxGridTableView& FView;
  std::string FTitle;
  std::vector<TGridLine> FLines;
  int FFocus = 0;     // the focused line (never a detail header)
  int FTop = 0;       // the first line shown
  int FLeftCol = 0;   // the first column shown (horizontal scroll)
  mutable std::map<const TcxGridColumn*, int> FColumnChars;
};

// Columns of the terminal a grid column takes: its caption, the widest of
// its first 200 records' texts or its footer texts, whichever is wider,
// between 4 and 30.  Measured once per column until a command has run.
int TTerminalGrid::ColumnChars(TcxGridColumn* AColumn) const {
  auto found = FColumnChars.find(AColumn);
  if (found != FColumnChars.end()) return found->second;
  int chars = TerminalTextWidth(AColumn->Caption());
  if (TcxCustomGridTableView* view = AColumn->GridView()) {
    const TcxCustomDataController* data = view->DataController();
    for (int i = 0; i < data->RecordCount() && i < 200; ++i)
      chars = std::max(chars, TerminalTextWidth(data->GetDisplayText(i, AColumn)));
    // The footer's texts under the column when the footer is shown.
    auto* table = dynamic_cast<TcxGridTableView*>(view);
    const TcxDataSummary& summary = data->Summary();
    for (int i = 0; table && table->OptionsView.Footer && i < summary.FooterSummaryItems().Count(); ++i) {
      auto* item = dynamic_cast<TcxGridTableSummaryItem*>(summary.FooterSummaryItems().Items(i));
      if (item && item->Column() == AColumn) chars = std::max(chars, TerminalTextWidth(summary.FooterSummaryTexts(i)));
    }
  }
  chars = std::clamp(chars, 4, 30);
  FColumnChars[AColumn] = chars;
  return chars;
}

std::vector<TcxGridColumn*> TTerminalGrid::ShownColumns(TcxGridTableView& AView) const {
  std::vector<TcxGridColumn*> columns;
  for (TcxCustomGridTableItem* item : AView.GetVisibleItems()) columns.push_back(static_cast<TcxGridColumn*>(item));
  if (&AView == &FView && FLeftCol > 0)
    columns.erase(columns.begin(), columns.begin() + std::min<size_t>(FLeftCol, columns.size()));
  return columns;
}

std::string TTerminalGrid::Cells(TcxGridTableView& AView, TcxCustomGridRecord* ARecord) const {
  std::string out;
  for (TcxGridColumn* column : ShownColumns(AView)) {
    TcxCustomEditProperties* properties = column->GetProperties();
    TAlignment alignment = properties ? properties->Alignment.Horz : taLeftJustify;
    out += Aligned(ARecord->DisplayTexts(column->Index()), ColumnChars(column), alignment) + "│";
  }
  return out;
}

std::string TTerminalGrid::HeaderCells(TcxGridTableView& AView) const {
  std::string out;
  for (TcxGridColumn* column : ShownColumns(AView))
    out += Aligned(column->Caption(), ColumnChars(column), column->HeaderAlignmentHorz) + "│";
  return out;
}

std::string TTerminalGrid::BandCells(TcxGridTableView& AView) const {
  auto* banded = dynamic_cast<TcxGridBandedTableView*>(&AView);
  if (!banded || !banded->OptionsView.BandHeaders || banded->Bands()->Count() == 0) return std::string();
  // Neighbouring columns of one band share its caption.
  std::string out;
  TcxGridBand* band = nullptr;
  int width = 0;
  auto flush = [&] {
    if (width > 0) out += Aligned(band ? band->Caption() : std::string(), width - 1, taCenter) + "│";
  };
  for (TcxGridColumn* column : ShownColumns(AView)) {
    TcxGridBand* own = static_cast<TcxGridBandedColumn*>(column)->Position().Band();
    if (own != band) {
      flush();
      band = own;
      width = 0;
    }
    width += ColumnChars(column) + 1;
  }
  flush();
  return out;
}

std::string TTerminalGrid::FooterCells(TcxGridTableView& AView) const {
  const TcxDataSummary& summary = AView.DataController()->Summary();
  const TcxDataSummaryItems& items = summary.FooterSummaryItems();
  std::string out;
  for (TcxGridColumn* column : ShownColumns(AView)) {
    std::string text;
    for (int i = 0; i < items.Count(); ++i) {
      auto* item = dynamic_cast<TcxGridTableSummaryItem*>(items.Items(i));
      if (item && item->Column() == column) {
        text = summary.FooterSummaryTexts(i);
        break;
      }
    }
    out += Aligned(text, ColumnChars(column), column->FooterAlignmentHorz) + "│";
  }
  return out;
}

void TTerminalGrid::AddRows(TcxGridTableView& AView, int AIndent, int ADepth) {
  TcxGridViewData* data = AView.ViewData();
  for (int i = 0; i < data->RecordCount(); ++i) {
    TcxCustomGridRecord* record = data->Records(i);
    TGridLine line;
    line.Kind = record->IsData() ? TGridLine::lkData : TGridLine::lkGroup;
    line.View = &AView;
    line.RowIndex = i;
    line.Indent = AIndent;
    line.DetailDepth = ADepth;
    FLines.push_back(line);
    auto* master = dynamic_cast<TcxGridMasterDataRow*>(record);
    if (master && master->Expanded()) {
      if (auto* detail = dynamic_cast<TcxGridTableView*>(master->ActiveDetailGridView())) {
        TGridLine header;
        header.Kind = TGridLine::lkDetailHeader;
        header.View = detail;
        header.Indent = AIndent + 4;
        header.DetailDepth = ADepth + 1;
        FLines.push_back(header);
        AddRows(*detail, AIndent + 4, ADepth + 1);
      }
      // Expanding may have made the master view's rows again.
      data = AView.ViewData();
    }
  }
}

void TTerminalGrid::BuildLines() {
  FLines.clear();
  AddRows(FView, 0, 0);
  FFocus = std::clamp(FFocus, 0, std::max(0, static_cast<int>(FLines.size()) - 1));
  while (FFocus > 0 && FLines[FFocus].Kind == TGridLine::lkDetailHeader) --FFocus;
}

TcxCustomGridRecord* TTerminalGrid::RecordOf(const TGridLine& ALine) const {
  if (ALine.Kind == TGridLine::lkDetailHeader) return nullptr;
  TcxGridViewData* data = ALine.View->ViewData();
  return ALine.RowIndex < data->RecordCount() ? data->Records(ALine.RowIndex) : nullptr;
}

int TTerminalGrid::BodyTop() const { return BandCells(FView).empty() ? 2 : 3; }

int TTerminalGrid::BodyRows() const {
  int footer = FView.OptionsView.Footer ? 1 : 0;
  return std::max(1, FScreen.Rows() - BodyTop() - 1 - footer);
}

void TTerminalGrid::Draw() {
  FScreen.Clear();
  const int cols = FScreen.Cols();
  int records = FView.DataController()->RecordCount();
  FScreen.Put(0, 0, TerminalTextPad(" " + FTitle + "  (" + std::to_string(records) + " 条记录)", cols),
              TTerminalAttr::Reverse);
  const int gutter = 4;
  int row = 1;
  std::string bands = BandCells(FView);
  if (!bands.empty()) FScreen.Put(row++, gutter, bands, TTerminalAttr::Bold);
  FScreen.Put(row, 0, TerminalTextPad("", gutter) + HeaderCells(FView), TTerminalAttr::Bold);

  // Keep the focused line on screen.
  const int body = BodyRows();
  if (FFocus < FTop) FTop = FFocus;
  if (FFocus >= FTop + body) FTop = FFocus - body + 1;
  for (int i = 0; i < body && FTop + i < static_cast<int>(FLines.size()); ++i) {
    const TGridLine& line = FLines[FTop + i];
    const int y = BodyTop() + i;
    std::string text(static_cast<size_t>(line.Indent), ' ');
    if (line.Kind == TGridLine::lkDetailHeader) {
      FScreen.Put(y, 0, text + TerminalTextPad("", gutter) + HeaderCells(*line.View), TTerminalAttr::Bold);
      continue;
    }
    TcxCustomGridRecord* record = RecordOf(line);
    if (!record) continue;
    std::string marker = record->Expandable() ? (record->Expanded() ? "[-] " : "[+] ") : "    ";
    std::string levelIndent(static_cast<size_t>(record->Level() * 2), ' ');
    if (line.Kind == TGridLine::lkGroup)
      text += levelIndent + marker + static_cast<TcxGridGroupRow*>(record)->DisplayText();
    else
      text += marker + levelIndent + Cells(*line.View, record);
    TTerminalAttr attr = FTop + i == FFocus ? TTerminalAttr::Reverse : TTerminalAttr::Normal;
    FScreen.Put(y, 0, TerminalTextPad(text, cols), attr);
  }
  if (FView.OptionsView.Footer)
    FScreen.Put(BodyTop() + body, 0, TerminalTextPad("", gutter) + FooterCells(FView), TTerminalAttr::Bold);
  FScreen.Put(FScreen.Rows() - 1, 0,
              TerminalTextPad(" ↑↓ PgUp PgDn Home End 移动  ←→ 列  +/- 展开/折叠  m F10 菜单  q 退出", cols),
              TTerminalAttr::Reverse);
  FScreen.Flush();
}

void TTerminalGrid::Move(int ADelta) {
  if (FLines.empty()) return;
  int last = static_cast<int>(FLines.size()) - 1;
  int step = ADelta < 0 ? -1 : 1;
  int target = std::clamp(FFocus + ADelta, 0, last);
  // Detail headers are passed over.
  while (target >= 0 && target <= last && FLines[target].Kind == TGridLine::lkDetailHeader) target += step;
  if (target < 0 || target > last) return;
  FFocus = target;
  const TGridLine& line = FLines[FFocus];
  if (line.DetailDepth == 0) FView.Controller()->SetFocusedRecordIndex(line.RowIndex);
}

void TTerminalGrid::Expand(bool AExpand) {
  if (FLines.empty()) return;
  TcxCustomGridRecord* record = RecordOf(FLines[FFocus]);
  if (!record || !record->Expandable() || record->Expanded() == AExpand) return;
  record->SetExpanded(AExpand);
  BuildLines();
}

void TTerminalGrid::RunItem(TMenuItem* AItem) {
  try {
    AItem->Click();
  } catch (const std::exception& e) {
    // The class library's default error display, as a desktop host shows
    // an error that leaves a command.
    Application->ShowException(e);
  }
  // The command may have changed formats and the footer.
  FColumnChars.clear();
  BuildLines();
}

void TTerminalGrid::ShowMenu() {
  auto* menu = dynamic_cast<TPopupMenu*>(FGrid.PopupMenu());
  if (!menu || menu->Items()->Count() == 0) return;
  TMenuItem* items = menu->Items();
  const int count = items->Count();
  int width = 10;
  for (int i = 0; i < count; ++i) width = std::max(width, TerminalTextWidth(items->Items(i)->Caption) + 4);
  int chosen = 0;
  while (chosen < count && items->Items(chosen)->Caption == "-") ++chosen;
  for (;;) {
    const int top = std::max(0, (FScreen.Rows() - count - 2) / 2);
    const int left = std::max(0, (FScreen.Cols() - width) / 2);
    std::string rule;
    for (int i = 0; i < width - 2; ++i) rule += "─";
    FScreen.Put(top, left, "┌" + rule + "┐");
    for (int i = 0; i < count; ++i) {
      TMenuItem* item = items->Items(i);
      if (item->Caption == "-") {
        FScreen.Put(top + 1 + i, left, "├" + rule + "┤");
        continue;
      }
      FScreen.Put(top + 1 + i, left, "│");
      FScreen.Put(top + 1 + i, left + 1, " " + TerminalTextPad(item->Caption, width - 3),
                  i == chosen ? TTerminalAttr::Reverse : TTerminalAttr::Normal);
      FScreen.Put(top + 1 + i, left + width - 1, "│");
    }
    FScreen.Put(top + count + 1, left, "└" + rule + "┘");
    FScreen.Flush();
    int key = FScreen.ReadKey();
    if (key == tkEscape || key == tkEndOfInput || key == 'q') {
      Draw();
      return;
    }
    if (key == tkResize) Draw();
    if (key == tkEnter) {
      Draw();
      RunItem(items->Items(chosen));
      return;
    }
    int step = key == tkUp ? -1 : key == tkDown ? 1 : 0;
    if (step != 0) {
      int next = chosen;
      do next = (next + step + count) % count;
      while (items->Items(next)->Caption == "-" && next != chosen);
      chosen = next;
    }
  }
}

void TTerminalGrid::Run() {
  BuildLines();
  Move(0);
  FScreen.OnRedraw = [this] { Draw(); };
  for (;;) {
    Draw();
    int key = FScreen.ReadKey();
    switch (key) {
      case tkEndOfInput:
      case 'q':
      case 'Q':
      case 3:  // Ctrl+C
        return;
      case tkUp:
        Move(-1);
        break;
      case tkDown:
        Move(1);
        break;
      case tkPageUp:
        Move(-BodyRows());
        break;
      case tkPageDown:
        Move(BodyRows());
        break;
      case tkHome:
        FFocus = 0;
        Move(0);
        break;
      case tkEnd:
        FFocus = std::max(0, static_cast<int>(FLines.size()) - 1);
        Move(0);
        break;
      case tkLeft:
        FLeftCol = std::max(0, FLeftCol - 1);
        break;
      case tkRight:
        FLeftCol = std::min(FLeftCol + 1, std::max(0, FView.VisibleColumnCount() - 1));
        break;
      case '+':
        Expand(true);
        break;
      case '-':
        Expand(false);
        break;
      case 'm':
      case 'M':
      case tkMenu:
      case tkF10:
        ShowMenu();
        break;
      default:
        break;
    }
  }
}

}  // namespace

int RunGrid(const TExportRequest& ARequest) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::cerr << "kvpublic: grid needs a terminal (standard input and output must be a terminal)\n";
    return ExitBadArguments;
  }
  std::optional<TLayout> layout;
  if (!ARequest.Layout.empty()) layout = ReadLayoutFile(ARequest.Layout);
  TExportForm form(ARequest, layout ? &*layout : nullptr, [](int) {});
  // The terminal shows table and banded views (cards and charts do not fit
  // its rows of cells).
  auto* view = dynamic_cast<TcxGridTableView*>(form.View());
  if (!view) {
    std::cerr << "kvpublic: layout " << ARequest.Layout << ": grid shows table and banded views only\n";
    return ExitBadArguments;
  }
  // The form is styled as a desktop host styles its forms: the grid gets its
  // context menu (and the views and panels their bitmaps, where the current
  // folder has them).
  SetFormStyle(&form.Form());

  TCursesScreen screen;
  TScreenUIService ui(screen);
  TUIServiceScope scope(ui);
  TTerminalGrid grid(screen, *form.Grid(), *view, DataCaption(ARequest));
  grid.Run();
  return ExitWritten;
}

}  // namespace kv::app
