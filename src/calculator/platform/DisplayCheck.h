// The window system's start, watched: a program that has no display to open
// its window on ends with one line on stderr and exit code 1, instead of the
// toolkit's report of its platform plugins and an abort.
#pragma once

#include <string>

namespace velmora {

// The line that says why no window can open, or an empty text when the
// window system to be used may start. Only a missing display is foreseen:
// the toolkit's default window system (or X11 chosen by name) while neither
// DISPLAY nor WAYLAND_DISPLAY is set (DISPLAY alone for X11). A platform
// chosen by -platform or QT_QPA_PLATFORM that needs no display passes.
std::string MissingDisplay(int argc, const char* const* argv);

// Lives while the application object is made. When MissingDisplay names a
// reason, prints it and ends the program at once; otherwise it holds back
// the toolkit's messages while the window system starts: should the start
// fail (a display that cannot be reached), one line says so and the program
// ends with exit code 1 (in a Wayland session where the toolkit lacks its
// Wayland plugin, the line names the plugin and the package that brings it);
// should it succeed, the messages held back are
// passed on when the watch ends.
class DisplayCheck {
public:
    DisplayCheck(int argc, const char* const* argv);
    ~DisplayCheck();
    DisplayCheck(const DisplayCheck&) = delete;
    DisplayCheck& operator=(const DisplayCheck&) = delete;
};

}  // namespace velmora
