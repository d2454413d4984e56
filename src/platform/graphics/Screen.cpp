// The screen resolution setting.
#include "platform/graphics/Screen.h"

#include <atomic>

namespace kv {

namespace {
// Process-wide setting, atomic so threads read whole values; starts at 96.
std::atomic<int> GPixelsPerInch{DefaultPixelsPerInch};
}

int ScreenPixelsPerInch() { return GPixelsPerInch.load(); }

void SetScreenPixelsPerInch(int APixelsPerInch) {
  // Values below 1, such as 0 or -5, store 96 instead.
  GPixelsPerInch.store(APixelsPerInch < 1 ? DefaultPixelsPerInch : APixelsPerInch);
}

}  // namespace kv
