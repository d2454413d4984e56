// Helpers of the text-family writer tests: a scratch folder per test and
// providers created the way the engine creates them.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "export/core/ExportCellStyle.h"
#include "export/core/ExportProvider.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Exceptions.h"
#include "support/TestErrors.h"
#include "support/TestFiles.h"

namespace kv::testing {

// A style with known colours: borders 1 px grey, black on white, Tahoma 8.
inline TcxExportCellStyle PlainStyle() {
  TcxExportCellStyle style;
  style.AlignText = catCenter;
  style.SetFontName("Tahoma");
  style.FontSize = 8;
  style.FontColor = RGB(0, 0, 0);
  for (TcxExportCellBorder& border : style.CellBorders) {
    border.Width = 1;
    border.Color = RGB(160, 160, 160);
  }
  style.BrushStyle = cbsSolid;
  style.BrushBkColor = RGB(255, 255, 255);
  return style;
}

}  // namespace kv::testing
