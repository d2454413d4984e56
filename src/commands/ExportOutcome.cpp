// The listener of the export commands' written files.
#include "commands/ExportOutcome.h"

#include <utility>

namespace kv {

namespace {

TExportOutcomeListener& Listener() {
  static TExportOutcomeListener listener;
  return listener;
}

}  // namespace

TExportOutcomeListener SetExportOutcomeListener(TExportOutcomeListener AListener) {
  TExportOutcomeListener previous = std::move(Listener());
  Listener() = std::move(AListener);
  return previous;
}

void ReportExportOutcome(const TMenuExportOutcome& AOutcome) {
  if (Listener()) Listener()(AOutcome);
}

}  // namespace kv
