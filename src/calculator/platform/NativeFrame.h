// The frame that the window manager put around a window, in the display's
// own pixels. The toolkit gives the frame in its scaled (logical) pixels,
// rounded to whole ones: at a scale of 1.5 or 2 a 1-pixel border becomes 1
// logical pixel, and a window sized by it misses its outer size by a pixel or
// two. On X11 the window manager's own figures are read.
#pragma once

#include <QMargins>

class QWindow;

namespace velmora {

// False where the window system does not say (no window manager, another
// platform than X11).
bool NativeFrameMargins(QWindow& window, QMargins& frame);

}  // namespace velmora
