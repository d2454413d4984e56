// The options of the grid menu's export commands, as the host set them.
#include "commands/MenuExportOptions.h"

#include <utility>

namespace kv {

namespace {

TMenuExportOptions& Options() {
  static TMenuExportOptions options;
  return options;
}

}  // namespace

TMenuExportOptions SetMenuExportOptions(TMenuExportOptions AOptions) {
  TMenuExportOptions previous = std::move(Options());
  Options() = std::move(AOptions);
  return previous;
}

const TMenuExportOptions& MenuExportOptions() { return Options(); }

}  // namespace kv
