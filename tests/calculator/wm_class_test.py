"""The desktop entry's StartupWMClass names the class that the program's
windows really carry, the calculator's and the information box of "/ih", so
that a desktop puts a running window under the entry's icon; each window
carries Velmora's icon itself (_NET_WM_ICON, 128 x 128); and each closes as a
window manager closes it.

    wm_class_test.py DESKTOP_FILE VELMORA...

VELMORA is the program's command line, which may start with an emulator that
runs it.
"""

import re
import sys

from program_session import Session, fail, require_tools


def startup_wm_class(desktop_file):
    with open(desktop_file, encoding="utf-8") as entry:
        for line in entry:
            if line.startswith("StartupWMClass="):
                return line.strip().split("=", 1)[1]
    fail("%s has no StartupWMClass" % desktop_file)


def icon_sizes(session, window):
    """The sizes of the images in the window's _NET_WM_ICON."""
    found = session.window_property(window, "_NET_WM_ICON")
    return re.findall(r"Icon \((\d+) x (\d+)\)", found)


def check(session, velmora, arguments, title, expected):
    program = session.start(velmora + arguments)
    window = session.window_id(title, program)
    # WM_CLASS(STRING) = "instance", "class"
    found = re.findall(r'"([^"]*)"', session.window_property(window, "WM_CLASS"))
    sizes = icon_sizes(session, window)
    print("%s: WM_CLASS %s, StartupWMClass=%s, icon sizes %s" % (title, found, expected, sizes))
    if len(found) != 2 or found[1] != expected:
        fail("%s: the window's class is not the desktop entry's StartupWMClass %s" % (title, expected))
    if ("128", "128") not in sizes:
        fail("%s: the window carries no 128 x 128 icon" % title)
    session.close_window(window)
    code = session.wait_for_exit(program)
    if code != 0:
        fail("velmora %s ended with %d after its window was closed" % (" ".join(arguments), code))


def main():
    desktop_file, velmora = sys.argv[1], sys.argv[2:]
    require_tools("Xvfb", "xwininfo", "xprop")
    expected = startup_wm_class(desktop_file)
    with Session() as session:
        session.start_display()
        check(session, velmora, [], "Velmora", expected)
        check(session, velmora, ["/ih"], "Zarox Info", expected)
    print("PASS")


if __name__ == "__main__":
    main()
