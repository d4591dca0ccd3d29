#pragma once

// The runner's small forms keep their text at one pixel size on any screen:
// the point sizes are worked out from the screen's pixels per inch.

class QLabel;

namespace korval {

// Headline 1152 and version label 672 divided by the screen's pixels per
// inch (whole-number division), in points; the headline bold.
void setPixelStableFonts(QLabel* headline, QLabel* version);

}  // namespace korval
