// Fonts of the class library stand-in.
#include "platform/graphics/Fonts.h"

#include "platform/graphics/TextMetrics.h"

namespace kv {

int TFont::Height() const { return -FontPixelSize(*this); }

const TFont& DefaultFont() {
  static const TFont font;
  return font;
}

}  // namespace kv
