"""The window is centred on the primary monitor's own rectangle, wherever
that monitor stands on the desktop: the real program on a virtual X display
divided into monitors with xrandr (RandR 1.5 monitors, as a desktop with
several screens has them), with no window manager, so that the window's
client area is its whole outer size.

    monitors_test.py VELMORA...

VELMORA is the program's command line, which may start with an emulator that
runs it.
"""

import sys

from program_session import Session, fail, require_tools, wait_for

OUTER = (405, 240)

# The desktop's size, its monitors (name, width, height, left, top; the
# primary first) and where the window's outer left and top must be.
LAYOUTS = [
    ("one monitor", (1920, 1080), [("monitor", 1920, 1080, 0, 0)], (757, 420)),
    ("a laptop left of the primary monitor", (3286, 1392),
     [("external", 1920, 1080, 1366, 0), ("laptop", 1366, 768, 0, 312)], (2123, 420)),
    ("a laptop left of a larger primary monitor", (3926, 1440),
     [("external", 2560, 1440, 1366, 0), ("laptop", 1366, 768, 0, 672)], (2443, 600)),
    ("the primary monitor below another", (1920, 2160),
     [("lower", 1920, 1080, 0, 1080), ("upper", 1920, 1080, 0, 0)], (757, 1500)),
]


def main():
    velmora = sys.argv[1:]
    require_tools("Xvfb", "xwininfo", "xrandr")
    for what, size, monitors, position in LAYOUTS:
        with Session() as session:
            session.start_display(size)
            print("%s:\n%s" % (what, session.set_monitors(monitors).rstrip()))
            program = session.start(velmora)
            window = session.window_id("Velmora", program)
            wanted = position + OUTER
            seen = {}

            def probe():
                seen["window"] = session.client_geometry(window)
                return True if seen["window"] == wanted else None
            try:
                wait_for("the window at %r" % (wanted,), probe, 30)
            finally:
                print("window (left, top, width, height) %s, wanted %s" % (seen.get("window"), wanted))
            session.close_window(window)
            code = session.wait_for_exit(program)
            if code != 0:
                fail("velmora ended with %d after its window was closed" % code)
    print("PASS")


if __name__ == "__main__":
    main()
