// A window that keeps one size in the normal state, whatever the window
// system asks of it: a request to maximise it or to make it fill the screen
// (a keyboard shortcut of the desktop, a double click on a title bar that the
// toolkit draws, its maximise button) is answered by going back to the
// normal state at once, and on Wayland an interactive resize snaps back.
#pragma once

class QWidget;

namespace velmora {

// True where the toolkit must obey the size that the compositor gives with a
// maximised or full-screen state (a Wayland compositor ends the connection of
// a client whose maximised window keeps another size). There the window's
// maximum size stays open, so that the toolkit can answer such a request for
// the one frame before the window is back to normal; its size is held by
// KeepWindowFixed instead.
bool MaximumMustStayOpen();

// Watches the top-level window for as long as it lives.
void KeepWindowFixed(QWidget& window);

}  // namespace velmora
