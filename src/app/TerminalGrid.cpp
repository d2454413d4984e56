// The interactive grid: what the terminal shows of a grid view (headers,
// group, data and detail rows, the footer, cell texts and their widths), the
// keys that move, expand and collapse, the pop-up list of the grid's context
// menu, and the bottom line that tells how the menu's exports went.
#include "app/TerminalGrid.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>

#include "app/CursesScreen.h"
#include "commands/ExportOutcome.h"
#include "commands/ExportPrompt.h"
#include "commands/MenuExportOptions.h"
#include "export/GridCustomExport.h"
#include "library/job/ExportForm.h"
#include "gridpack/BandedTableView.h"
#include "gridpack/DBTableView.h"
#include "gridpack/DataSummary.h"
#include "gridpack/EditProperties.h"
#include "gridpack/Grid.h"
#include "gridpack/GridRecords.h"
#include "gridpack/TableView.h"
#include "layout/Layout.h"
#include "library/Exports.h"
#include "platform/data/DB.h"
#include "platform/system/Exceptions.h"
#include "platform/ui/Forms.h"
#include "platform/data/MemDataSet.h"
#include "platform/ui/Menus.h"
#include "platform/system/SysUtils.h"
#include "platform/ui/UIService.h"
#include "writers/common/WorkbookCuts.h"

namespace kv::app {

namespace {

// The widest a column gets (in terminal columns); longer texts are cut and
// end in "…".
constexpr int MaxColumnChars = 30;
constexpr int MinColumnChars = 4;
// Columns left of a data row's cells for its "[+] " mark.
constexpr int RowMarkerChars = 4;

std::string Aligned(const std::string& AText, int AWidth, TAlignment AAlignment) {
  std::string fit = TerminalTextCut(AText, AWidth);
  int gap = AWidth - TerminalTextWidth(fit);
  int before = AAlignment == taRightJustify ? gap : AAlignment == taCenter ? gap / 2 : 0;
  return std::string(static_cast<size_t>(before), ' ') + fit + std::string(static_cast<size_t>(gap - before), ' ');
}

uint32_t LittleEndian32(const std::string& ABytes, size_t AAt) {
  return static_cast<uint32_t>(static_cast<unsigned char>(ABytes[AAt])) |
         static_cast<uint32_t>(static_cast<unsigned char>(ABytes[AAt + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(ABytes[AAt + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(ABytes[AAt + 3])) << 24;
}

}  // namespace

std::string BinaryCellText(const std::string& ABytes) {
  if (ABytes.empty()) return std::string();
  // A bitmap names its size in its header: the core header's 16-bit sides,
  // the later headers' 32-bit ones (a negative height: rows top down).
  if (ABytes.size() >= 26 && ABytes[0] == 'B' && ABytes[1] == 'M') {
    const uint32_t header = LittleEndian32(ABytes, 14);
    int64_t width = 0, height = 0;
    if (header == 12) {
      width = static_cast<unsigned char>(ABytes[18]) | static_cast<unsigned char>(ABytes[19]) << 8;
      height = static_cast<unsigned char>(ABytes[20]) | static_cast<unsigned char>(ABytes[21]) << 8;
    } else if (header >= 40) {
      width = static_cast<int32_t>(LittleEndian32(ABytes, 18));
      height = static_cast<int32_t>(LittleEndian32(ABytes, 22));
    }
    if (width > 0 && height != 0) return "[图片 " + std::to_string(width) + "×" + std::to_string(std::llabs(height)) + "]";
  }
  return "[二进制 " + std::to_string(ABytes.size()) + " B]";
}

std::string TerminalCellText(TcxCustomGridRecord& ARecord, TcxGridColumn& AColumn) {
  TcxCustomEditProperties* properties = AColumn.GetProperties(&ARecord);
  TcxGridItemDBDataBinding* binding = DBDataBindingOf(&AColumn);
  const TField* field = binding ? binding->Field() : nullptr;
  if (dynamic_cast<TcxImageProperties*>(properties) || (field && IsBinaryFieldType(field->DataType()))) {
    const Variant value = ARecord.Values(AColumn.Index());
    return value.IsEmptyOrNull() ? std::string() : BinaryCellText(value.AsString());
  }
  std::string text = ARecord.CellDisplayText(&AColumn, properties);
  // A line break or other control character would move the terminal's
  // cursor: it shows as a blank.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return text;
}

namespace {

// What the dialogs of one menu command were asked and answered.
struct TDialogJournal {
  bool FileCancelled = false;    // a save or open dialog was cancelled
  bool FormCancelled = false;    // a modal form was closed without OK
  std::string Declined;          // the file the user chose not to replace
  std::string LastMessage;       // the last message shown (its first line)
};

// The screen's dialogs, with a journal of what they were asked and
// answered, for the status line after a command.
class TObservingUI : public TUIService {
 public:
  explicit TObservingUI(TUIService& AInner) : FInner(AInner) {}

  TDialogJournal Journal;
  // Told the file chosen in a save dialog (or "" after a form's OK), before
  // the command goes to work.
  std::function<void(const std::string&)> OnConfirmed;

  bool SaveDialog(const TSaveDialogRequest& ARequest, std::string& AFileName) override {
    const bool confirmed = FInner.SaveDialog(ARequest, AFileName);
    Journal.FileCancelled = !confirmed;
    if (confirmed && OnConfirmed) OnConfirmed(AFileName);
    return confirmed;
  }
  bool OpenDialog(const TSaveDialogRequest& ARequest, std::string& AFileName) override {
    return FInner.OpenDialog(ARequest, AFileName);
  }
  int ShowModal(TForm& AForm) override {
    const int result = FInner.ShowModal(AForm);
    Journal.FormCancelled = result != mrOk;
    return result;
  }
  int MessageBox(const std::string& AText, const std::string& ACaption, int AFlags) override {
    const int answer = FInner.MessageBox(AText, ACaption, AFlags);
    const std::string file = OverwriteQuestionFile(AText);
    if (!file.empty()) {
      Journal.Declined = answer == IDNO ? file : std::string();
      if (answer != IDNO && OnConfirmed) OnConfirmed(file);
    } else {
      Noted(AText);
    }
    return answer;
  }
  void ShowMessage(const std::string& AText) override {
    FInner.ShowMessage(AText);
    Noted(AText);
  }

 private:
  void Noted(const std::string& AText) {
    std::string text = Trim(AText);
    const size_t end = text.find_first_of("\r\n");
    Journal.LastMessage = Trim(text.substr(0, end));
  }

  TUIService& FInner;
};

// The status line after an export of the menu: the file written and its
// records, or why nothing was written.
std::string ExportStatus(const std::optional<TMenuExportOutcome>& AOutcome, const std::string& AError,
                         const TDialogJournal& AJournal) {
  if (AOutcome) {
    const std::string records = "（" + std::to_string(AOutcome->Records) + " 条记录）";
    if (!AOutcome->Table.empty()) return "已写入 " + AOutcome->FileName + " 的表 " + AOutcome->Table + records;
    return "已写入 " + AOutcome->FileName + records;
  }
  if (!AError.empty()) return "没有写入文件：" + AError;
  if (!AJournal.Declined.empty()) return "没有写入文件：保留了已有的 " + AJournal.Declined;
  if (AJournal.FileCancelled || AJournal.FormCancelled) return "没有写入文件：已取消";
  if (!AJournal.LastMessage.empty()) return "没有写入文件：" + AJournal.LastMessage;
  return "没有写入文件：这个视图不能这样导出（需要有记录的数据表视图）";
}

// The status line while the export engine writes AFileName: its phase and
// how far it got.
std::string ExportPhaseStatus(const std::string& AFileName, TcxExportPhase APhase, int ACount, int ATotal) {
  const std::string into = AFileName.empty() ? "正在导出" : "正在导出到 " + AFileName;
  switch (APhase) {
    case TcxExportPhase::LayOut:
      return into + "：排列记录 " + std::to_string(ACount) + " / " + std::to_string(ATotal);
    case TcxExportPhase::WriteCells:
      return into + "：写入单元格 " + std::to_string(ACount) +
             (ATotal >= 0 ? " / " + std::to_string(ATotal) : std::string());
    case TcxExportPhase::Finish:
      break;
  }
  return into + "：保存文件 …";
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
  TTerminalGrid(TCursesScreen& AScreen, TObservingUI& AUI, TcxGrid& AGrid, TcxGridTableView& AView,
                std::string ATitle)
      : FScreen(AScreen), FUI(AUI), FGrid(AGrid), FView(AView), FTitle(std::move(ATitle)) {}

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
  // Widens AView's shown columns to ARecord's texts (up to MaxColumnChars).
  void Widen(TcxGridTableView& AView, TcxCustomGridRecord& ARecord);
  // Columns left of a view's headers and data cells: the row marker and the
  // indent of data rows under their groups.
  int CellsLeft(TcxGridTableView& AView) const;
  TcxCustomGridRecord* RecordOf(const TGridLine& ALine) const;
  int BodyTop() const;
  int BodyRows() const;
  void Move(int ADelta);
  void Expand(bool AExpand);
  void ShowMenu();
  void RunItem(TMenuItem* AItem);
  // The bottom line: the status of the last export, else the keys.
  void DrawBottomLine();
  // Shows AText on the bottom line at once (progress while a command runs).
  void ShowStatus(const std::string& AText);

  TCursesScreen& FScreen;
  TObservingUI& FUI;
  TcxGrid& FGrid;
  TcxGridTableView& FView;
  std::string FTitle;
  std::vector<TGridLine> FLines;
  int FFocus = 0;     // the focused line (never a detail header)
  int FTop = 0;       // the first line shown
  int FLeftCol = 0;   // the first column shown (horizontal scroll)
  mutable std::map<const TcxGridColumn*, int> FColumnChars;
  std::string FStatus;  // shown on the bottom line until the next key
};

// Columns of the terminal a grid column takes: its caption, the texts of the
// data rows among the view's first 200 rows and its footer texts, whichever
// is widest, between 4 and 30.  Measured once per column until a command
// has run; a longer text that scrolls into view later widens the column
// (Draw), so that no text is cut that fits in 30 columns.
int TTerminalGrid::ColumnChars(TcxGridColumn* AColumn) const {
  auto found = FColumnChars.find(AColumn);
  if (found != FColumnChars.end()) return found->second;
  int chars = TerminalTextWidth(AColumn->Caption());
  if (auto* view = dynamic_cast<TcxGridTableView*>(AColumn->GridView())) {
    TcxGridViewData* rows = view->ViewData();
    for (int i = 0; i < rows->RecordCount() && i < 200; ++i) {
      TcxCustomGridRecord* record = rows->Records(i);
      if (record->IsData()) chars = std::max(chars, TerminalTextWidth(TerminalCellText(*record, *AColumn)));
    }
    // The footer's texts under the column when the footer is shown.
    const TcxDataSummary& summary = view->DataController()->Summary();
    for (int i = 0; view->OptionsView.Footer && i < summary.FooterSummaryItems().Count(); ++i) {
      auto* item = dynamic_cast<TcxGridTableSummaryItem*>(summary.FooterSummaryItems().Items(i));
      if (item && item->Column() == AColumn) chars = std::max(chars, TerminalTextWidth(summary.FooterSummaryTexts(i)));
    }
  }
  chars = std::clamp(chars, MinColumnChars, MaxColumnChars);
  FColumnChars[AColumn] = chars;
  return chars;
}

void TTerminalGrid::Widen(TcxGridTableView& AView, TcxCustomGridRecord& ARecord) {
  for (TcxGridColumn* column : ShownColumns(AView)) {
    ColumnChars(column);  // measured first
    int& chars = FColumnChars[column];
    if (chars >= MaxColumnChars) continue;
    chars = std::clamp(TerminalTextWidth(TerminalCellText(ARecord, *column)), chars, MaxColumnChars);
  }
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
    TcxCustomEditProperties* properties = column->GetProperties(ARecord);
    TAlignment alignment = properties ? properties->Alignment.Horz : taLeftJustify;
    out += Aligned(TerminalCellText(*ARecord, *column), ColumnChars(column), alignment) + "│";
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

int TTerminalGrid::CellsLeft(TcxGridTableView& AView) const {
  return RowMarkerChars + AView.DataController()->GroupingLevelCount() * 2;
}

void TTerminalGrid::Draw() {
  FScreen.Clear();
  const int cols = FScreen.Cols();
  int records = FView.DataController()->RecordCount();
  FScreen.Put(0, 0, TerminalTextPad(" " + FTitle + "  (" + std::to_string(records) + " 条记录)", cols),
              TTerminalAttr::Reverse);

  // Keep the focused line on screen, and widen the columns to the texts
  // shown before anything is drawn, so that headers and cells agree.
  const int body = BodyRows();
  if (FFocus < FTop) FTop = FFocus;
  if (FFocus >= FTop + body) FTop = FFocus - body + 1;
  const int shown = std::min(body, static_cast<int>(FLines.size()) - FTop);
  for (int i = 0; i < shown; ++i) {
    const TGridLine& line = FLines[FTop + i];
    TcxCustomGridRecord* record = line.Kind == TGridLine::lkData ? RecordOf(line) : nullptr;
    if (record) Widen(*line.View, *record);
  }

  const int left = CellsLeft(FView);
  int row = 1;
  std::string bands = BandCells(FView);
  if (!bands.empty()) FScreen.Put(row++, left, bands, TTerminalAttr::Bold);
  FScreen.Put(row, 0, TerminalTextPad("", left) + HeaderCells(FView), TTerminalAttr::Bold);
  for (int i = 0; i < shown; ++i) {
    const TGridLine& line = FLines[FTop + i];
    const int y = BodyTop() + i;
    std::string text(static_cast<size_t>(line.Indent), ' ');
    if (line.Kind == TGridLine::lkDetailHeader) {
      FScreen.Put(y, 0, text + TerminalTextPad("", CellsLeft(*line.View)) + HeaderCells(*line.View),
                  TTerminalAttr::Bold);
      continue;
    }
    TcxCustomGridRecord* record = RecordOf(line);
    if (!record) continue;
    std::string marker = record->Expandable() ? (record->Expanded() ? "[-] " : "[+] ") : "    ";
    std::string levelIndent(static_cast<size_t>(record->Level() * 2), ' ');
    if (line.Kind == TGridLine::lkGroup)
      text += levelIndent + marker + static_cast<TcxGridGroupRow*>(record)->DisplayText();
    else
      text += marker + TerminalTextPad("", CellsLeft(*line.View) - RowMarkerChars) + Cells(*line.View, record);
    TTerminalAttr attr = FTop + i == FFocus ? TTerminalAttr::Reverse : TTerminalAttr::Normal;
    FScreen.Put(y, 0, TerminalTextPad(text, cols), attr);
  }
  if (FView.OptionsView.Footer)
    FScreen.Put(BodyTop() + body, 0, TerminalTextPad("", left) + FooterCells(FView), TTerminalAttr::Bold);
  DrawBottomLine();
  FScreen.Flush();
}

void TTerminalGrid::DrawBottomLine() {
  const std::string text =
      FStatus.empty() ? " ↑↓ PgUp PgDn Home End 移动  ←→ 列  +/- 展开/折叠  m F10 菜单  q 退出" : " " + FStatus;
  FScreen.Put(FScreen.Rows() - 1, 0, TerminalTextPad(TerminalTextCut(text, FScreen.Cols()), FScreen.Cols()),
              TTerminalAttr::Reverse);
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

void TTerminalGrid::ShowStatus(const std::string& AText) {
  FStatus = AText;
  DrawBottomLine();
  FScreen.Flush();
}

void TTerminalGrid::RunItem(TMenuItem* AItem) {
  // The menu's exports all start with these words; the status line tells
  // what they wrote.
  const bool isExport = AItem->Caption.rfind("数据转入", 0) == 0;
  FUI.Journal = TDialogJournal();
  // A name typed in the save dialog is not yet the file (the command adds
  // its extension): the status names the target once the command has it.
  FUI.OnConfirmed = [this](const std::string&) { ShowStatus("正在导出…"); };
  std::string target;
  std::optional<TMenuExportOutcome> outcome;
  TExportOutcomeListener listener = SetExportOutcomeListener([&outcome](const TMenuExportOutcome& AOutcome) {
    outcome = AOutcome;
  });
  // Progress on the bottom line, at most ten times a second: the rows of
  // the commands that let the screen draw after each row.
  const int total = FView.DataController()->RecordCount();
  auto last = std::chrono::steady_clock::now();
  auto progress = [&](const std::string& AText) {
    const auto now = std::chrono::steady_clock::now();
    if (now - last < std::chrono::milliseconds(100)) return;
    last = now;
    ShowStatus(AText);
  };
  int rows = 0;
  std::function<void()> hook = Application->OnProcessMessages;
  Application->OnProcessMessages = [&] {
    ++rows;
    progress("正在导出：第 " + std::to_string(rows) + " 条，共 " + std::to_string(total) + " 条记录");
  };
  // The export engine's phases; a new phase shows at once.
  std::optional<TcxExportPhase> shownPhase;
  TMenuExportOptions options;
  options.Started = [&](const std::string& AFileName) {
    target = AFileName;
    ShowStatus("正在导出到 " + target + " …");
  };
  options.Progress = [&](TcxExportPhase APhase, int ACount, int ATotal) {
    if (shownPhase != APhase) last = std::chrono::steady_clock::time_point();
    shownPhase = APhase;
    progress(ExportPhaseStatus(target, APhase, ACount, ATotal));
  };
  TMenuExportOptions savedOptions = SetMenuExportOptions(std::move(options));
  std::string error;
  try {
    AItem->Click();
  } catch (const std::exception& e) {
    error = TApplication::ExceptionMessage(e);
    // The class library's default error display, as a desktop host shows
    // an error that leaves a command.  A workbook cut at the .xls sheet's
    // rows gets the hint where they all fit.
    const std::string message = TApplication::ExceptionMessage(e);
    const std::string gridCut = cxGetResourceString(scxWorkbookGridCut);
    if (message.compare(0, gridCut.find(','), gridCut, 0, gridCut.find(',')) == 0)
      Application->ShowException(
          Exception(message + "\n(kvpublic export --format xlsx holds up to 1,048,576 rows)"));
    else
      Application->ShowException(e);
  }
  Application->OnProcessMessages = std::move(hook);
  SetMenuExportOptions(std::move(savedOptions));
  SetExportOutcomeListener(std::move(listener));
  FUI.OnConfirmed = nullptr;
  FStatus = isExport ? ExportStatus(outcome, error, FUI.Journal) : std::string();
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
    if (FScreen.Rows() < count + 2 || FScreen.Cols() < width) {
      // No room for the menu: say so until the screen grows or a key closes it.
      FScreen.Put(0, 0, TerminalTextPad("终端窗口太小，无法显示菜单 (Esc 取消)", FScreen.Cols()), TTerminalAttr::Reverse);
      FScreen.Flush();
      const int key = FScreen.ReadKey();
      if (key == tkResize) {
        Draw();
        continue;
      }
      if (IsCancelKey(key) || key == 'q') {
        Draw();
        return;
      }
      continue;
    }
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
    if (IsCancelKey(key) || key == 'q') {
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
    // The status of the last export stays until the next key.
    if (key != tkResize) FStatus.clear();
    switch (key) {
      case tkEndOfInput:
      case 'q':
      case 'Q':
      case tkInterrupt:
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
  const std::string problem = TCursesScreen::Problem();
  if (!problem.empty()) {
    std::cerr << "kvpublic: grid: " << problem << "\n";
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
  TScreenUIService dialogs(screen);
  TObservingUI ui(dialogs);
  TUIServiceScope scope(ui);
  TTerminalGrid grid(screen, ui, *form.Grid(), *view, DataCaption(ARequest));
  grid.Run();
  return ExitWritten;
}

}  // namespace kv::app
