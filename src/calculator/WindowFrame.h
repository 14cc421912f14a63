// The window's size is given as its outer size, frame and caption included,
// while the toolkit sizes the client area and the window manager adds its
// frame. Until the window is shown and its real frame is known, the client
// area is sized for a standard frame: a 3-pixel border on every side and a
// 22-pixel caption bar.
#pragma once

#include <QMargins>

namespace velmora {

constexpr QMargins kStandardFrame(3, 3 + 22, 3, 3);

}  // namespace velmora
