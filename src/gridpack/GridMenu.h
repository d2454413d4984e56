// The commands behind the grid's context menu items.
//
// The grid's click handlers (TcxCustomGrid, Grid.h) run commands that live in
// a higher layer (export and totals commands).  That layer fills this table
// at start-up; the grid pack only calls through it, so it never depends on
// the commands.  An entry left null makes its menu item do nothing.
#pragma once

namespace kv {

class TcxGrid;

struct TcxGridMenuCommands {
  using TCommand = void (*)(TcxGrid* AGrid);
  TCommand DBF = nullptr;     // "数据转入DBF格式"
  TCommand Text = nullptr;    // "数据转入文本格式"
  TCommand Word = nullptr;    // "数据转入Word格式"
  TCommand Excel = nullptr;   // "数据转入Excel格式"
  TCommand HTML = nullptr;    // "数据转入HTML格式"
  TCommand XML = nullptr;     // "数据转入XML格式"
  TCommand Access = nullptr;  // "数据转入Access格式"
  TCommand Totals = nullptr;  // "合计"
};

// The process's table, read by every grid's handlers when they run.
TcxGridMenuCommands& GridMenuCommands();

}  // namespace kv
