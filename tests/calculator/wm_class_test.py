"""The desktop entry's StartupWMClass names the class that the calculator's
window really carries, so that a desktop puts the running window under the
entry's icon; and the window closes as a window manager closes it.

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


def main():
    desktop_file, velmora = sys.argv[1], sys.argv[2:]
    require_tools("Xvfb", "xwininfo", "xprop")
    expected = startup_wm_class(desktop_file)
    with Session() as session:
        session.start_display()
        program = session.start(velmora)
        window = session.window_id("Velmora", program)
        # WM_CLASS(STRING) = "instance", "class"
        found = re.findall(r'"([^"]*)"', session.window_property(window, "WM_CLASS"))
        print("WM_CLASS %s, StartupWMClass=%s" % (found, expected))
        if len(found) != 2 or found[1] != expected:
            fail("the window's class is not the desktop entry's StartupWMClass %s" % expected)
        session.close_window(window)
        code = session.wait_for_exit(program)
        if code != 0:
            fail("velmora ended with %d after its window was closed" % code)
    print("PASS")


if __name__ == "__main__":
    main()
