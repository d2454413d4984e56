// What an export command of the grid's menu wrote, told to a host that shows
// it (the terminal grid's status line says which file and how many records).
//
// The commands end quietly when nothing is written (a cancelled prompt, a No,
// a failed precondition) and raise their writers' errors; a host that wants
// to say what happened hears of the written file here and works out the
// rest from the dialogs it showed.
#pragma once

#include <functional>
#include <string>

namespace kv {

struct TMenuExportOutcome {
  std::string FileName;  // the file (or database) written
  std::string Table;     // the table written in a database; empty for files
  int Records = 0;       // records written
};

using TExportOutcomeListener = std::function<void(const TMenuExportOutcome&)>;

// Sets the listener told of every file written; returns the one before.
TExportOutcomeListener SetExportOutcomeListener(TExportOutcomeListener AListener);

// Tells the listener (if any) that a command wrote AOutcome.
void ReportExportOutcome(const TMenuExportOutcome& AOutcome);

}  // namespace kv
