// The commands behind the grid's menu items, handed to the grid pack.
#include "commands/GridCommands.h"

#include "commands/GridExportAccess.h"
#include "commands/GridExportWord.h"
#include "commands/GridExports.h"
#include "commands/GridTotals.h"
#include "gridpack/GridMenu.h"

namespace kv {

void RegisterGridMenuCommands() {
  TcxGridMenuCommands& commands = GridMenuCommands();
  commands.DBF = GridExportDBF;
  commands.Text = GridExportText;
  commands.Word = GridExportWord;
  commands.Excel = GridExportExcel;
  commands.HTML = GridExportHTML;
  commands.XML = GridExportXML;
  commands.Access = GridExportAccess;
  commands.Totals = GridSetTotals;
}

}  // namespace kv
