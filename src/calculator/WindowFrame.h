// The window's size is given as its outer size, frame and caption included,
// while the toolkit sizes the client area and the window manager adds its
// frame. Where the frame is not known before the window is shown, the client
// area is sized for a standard frame: a 3-pixel border on every side and a
// 22-pixel caption bar.
#pragma once

#include <QSize>

namespace velmora {

constexpr int kFrameLeft = 3;
constexpr int kFrameRight = 3;
constexpr int kFrameTop = 3 + 22;
constexpr int kFrameBottom = 3;

constexpr QSize ClientSizeFor(int outerWidth, int outerHeight) {
    return QSize(outerWidth - kFrameLeft - kFrameRight, outerHeight - kFrameTop - kFrameBottom);
}

}  // namespace velmora
