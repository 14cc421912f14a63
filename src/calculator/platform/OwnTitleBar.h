// A title bar and border that the program draws itself, for the window
// systems whose own frame cannot be trusted: Qt 6.4's client-side title bar
// on Wayland always offers a minimise and a maximise button, whatever the
// window's flags. The window is made frameless and gets, inside its own
// surface, a 3-pixel border and a title bar with its icon, its caption, a
// minimise button where the window's flags ask for one and a close button;
// never a maximise button. Pressing on the bar moves the window (the
// compositor's interactive move); a double click on it does nothing.
#pragma once

#include <QMargins>

class QWidget;

namespace velmora {

// The room that the frame takes inside the window: the same as the frame
// that Qt's Wayland client draws, so that the window keeps its outer size
// and its client area keeps its place in it.
constexpr QMargins kOwnFrame(3, 30, 3, 3);

// True where windows draw their own frame (on Wayland).
bool DrawsOwnFrame();

// Makes the top-level window frameless and draws the frame inside it, with a
// minimise button if its flags have Qt::WindowMinimizeButtonHint. Its
// layout, if it has one, keeps its items clear of the frame; children placed
// by hand must be placed inside kOwnFrame.
void GiveOwnFrame(QWidget& window);

// The buttons' accessible names and tooltips.
extern const char kCloseText[];
extern const char kMinimiseText[];

}  // namespace velmora
