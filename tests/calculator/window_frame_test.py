"""The window's outer size, frame and caption included, is 405 x 240 and the
window is centred by it on the screen, whatever frame the window manager
gives it: under openbox, and with no window manager at all (no frame); at
the toolkit's scales of 1.5 and 2 under openbox, as near to 1.5 and 2 times
that as whole scaled pixels allow. The
window also keeps its size fixed for that frame: its size hints ask for the
client size that makes 405 x 240.

    window_frame_test.py VELMORA
"""

import os
import re
import sys

from program_session import Session, fail, require_tools, wait_for

OUTER = (405, 240)


def frame_extents(session, window):
    """Left, right, top and bottom of the frame, as the window manager
    announces them; no frame without a window manager."""
    found = session.window_property(window, "_NET_FRAME_EXTENTS")
    numbers = re.findall(r"\d+", found.split("=", 1)[1]) if "=" in found else []
    return tuple(int(n) for n in numbers) if len(numbers) == 4 else None


def size_limits(session, window):
    hints = session.window_property(window, "WM_NORMAL_HINTS")
    least = re.search(r"minimum size: (\d+) by (\d+)", hints)
    most = re.search(r"maximum size: (\d+) by (\d+)", hints)
    if not least or not most:
        fail("the window has no size limits: %s" % hints)
    return tuple(int(n) for n in least.groups()), tuple(int(n) for n in most.groups())


def near(seen, wanted, scale):
    """Within one of the toolkit's (scaled) pixels, the nearest the window
    can come at a fractional scale; exact at a scale of 1."""
    return all(abs(a - b) < scale for a, b in zip(seen, wanted)) if scale != 1 else tuple(seen) == tuple(wanted)


def check(velmora, window_manager, scale=1):
    what = (window_manager[0] if window_manager else "no window manager") + " at scale %g" % scale
    with Session() as session:
        session.start_display()
        if window_manager:
            session.start_window_manager(window_manager)
        env = dict(os.environ, QT_SCALE_FACTOR=str(scale)) if scale != 1 else None
        program = session.start(velmora, env)
        window = session.window_id("Velmora", program)
        screen = session.screen_size()
        outer = (OUTER[0] * scale, OUTER[1] * scale)
        expected = ((screen[0] - outer[0]) / 2, (screen[1] - outer[1]) / 2) + outer
        if scale == 1:
            expected = ((screen[0] - OUTER[0]) // 2, (screen[1] - OUTER[1]) // 2) + OUTER
        seen = {}

        def probe():
            extents = frame_extents(session, window)
            if window_manager and extents is None:
                return None
            left, right, top, bottom = extents or (0, 0, 0, 0)
            x, y, width, height = session.client_geometry(window)
            seen["outer"] = (x - left, y - top, width + left + right, height + top + bottom)
            seen["client"] = (width, height)
            seen["extents"] = (left, right, top, bottom)
            return True if near(seen["outer"], expected, scale) else None
        try:
            wait_for("an outer window of %r" % (expected,), probe, 30)
        finally:
            print("%s: frame (left, right, top, bottom) %s, client %s, outer (left, top, width, height) %s, "
                  "wanted %s" % (what, seen.get("extents"), seen.get("client"), seen.get("outer"), expected))
        least, most = size_limits(session, window)
        # At a fractional scale the toolkit rounds the limits and the
        # window's edges separately: they may differ by a pixel.
        slack = 0 if scale == 1 else 1
        if least != most or any(abs(a - b) > slack for a, b in zip(least, seen["client"])):
            fail("%s: size limits %s to %s, not the client size %s" % (what, least, most, seen["client"]))
        session.close_window(window)
        code = session.wait_for_exit(program)
        if code != 0:
            fail("velmora ended with %d after its window was closed" % code)


def main():
    velmora = sys.argv[1:]
    require_tools("Xvfb", "xwininfo", "xprop", "openbox")
    check(velmora, ["openbox", "--sm-disable"])
    check(velmora, None)
    # At fractional scales the 1-pixel border must not be rounded to whole
    # scaled pixels.
    for scale in (1.5, 2):
        check(velmora, ["openbox", "--sm-disable"], scale)
    print("PASS")


if __name__ == "__main__":
    main()
