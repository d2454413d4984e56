// The demo's style pictures: the three bitmap files a host's form styling
// reads ("panel.bmp", "header.bmp", "content.bmp"), generated, so that the
// painted demo form shows what each one does.
#pragma once

#include <string>

namespace kv::app {

// A 48 x 48 tile of the title panel: a blue gradient with light diagonal
// stripes (seamless side by side).
std::string DemoPanelBitmap();
// An 8 x 24 tile of the column headers: white fading to light blue downwards.
std::string DemoHeaderBitmap();
// A 16 x 16 tile of the data cells, footer and background: white and a very
// light blue in 8-pixel squares.
std::string DemoContentBitmap();

// Writes the three files into ADir (which ends with a path delimiter),
// replacing earlier ones; raises a stream error when one cannot be written.
void WriteDemoFormBitmaps(const std::string& ADir);

}  // namespace kv::app
