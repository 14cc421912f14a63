"""The range figure copied as a user copies it: the real program on a virtual
X display, the mouse dragged over the figure, Ctrl+C pressed in the focused
field (with and without a selection of its own), the label's context menu
opened with the right button and its first entry clicked; the X clipboard and
the primary selection are read back.

    copy_figure_test.py VELMORA...

VELMORA is the program's command line, which may start with an emulator that
runs it.
"""

import sys
import time

from program_session import Session, fail, require_tools, wait_for

# The result label's box in the window's client area.
RESULT = (200, 150, 133, 24)
FIGURE = "0.183"
# The power field's text, in the field that has the focus at the start.
POWER = "1"
TIMEOUT = 30


def main():
    velmora = sys.argv[1:]
    require_tools("Xvfb", "xwininfo", "xdotool", "xclip")
    with Session() as session:
        session.start_display()
        program = session.start(velmora)
        window = session.window_id("Velmora", program)
        x, y, _, _ = session.client_geometry(window)
        left, top, width, height = RESULT
        row = y + top + height // 2

        # The start-up figure, before anything is copied.
        time.sleep(1)
        session.focus_window(window)
        # Dragging over the whole label, its padding spaces included, selects
        # the figure: the primary selection gets it without the spaces.
        session.xdotool("mousemove", x + left + 1, row, "mousedown", 1)
        session.xdotool("mousemove", x + left + width // 2, row)
        session.xdotool("mousemove", x + left + width - 1, row, "mouseup", 1)
        selected = wait_for("the primary selection", lambda: session.selection("primary") or None, TIMEOUT)
        print("selected by dragging: %r" % selected)
        if selected != FIGURE:
            fail("dragging over the figure put %r into the primary selection, not %r" % (selected, FIGURE))

        # Ctrl+C in the focused field, which has no selection of its own,
        # copies the figure selected in the label.
        session.xdotool("key", "ctrl+c")
        copied = wait_for("the clipboard", lambda: session.selection("clipboard"), TIMEOUT)
        print("copied with Ctrl+C: %r" % copied)
        if copied != FIGURE:
            fail("Ctrl+C copied %r, not the selected figure %r" % (copied, FIGURE))
        # A selection in the field goes first: Ctrl+A selects the power.
        session.xdotool("key", "ctrl+a", "ctrl+c")
        copied = wait_for("the field's text in the clipboard",
                          lambda: session.selection("clipboard") if session.selection("clipboard") != FIGURE
                          else None, TIMEOUT)
        print("copied with Ctrl+A, Ctrl+C: %r" % copied)
        if copied != POWER:
            fail("Ctrl+C with the power field's text selected copied %r, not %r" % (copied, POWER))

        # The context menu's first entry copies the whole figure, unpadded.
        session.xdotool("mousemove", x + left + width // 2, row, "click", 3)
        time.sleep(0.5)
        session.xdotool("mousemove_relative", "--", 20, 10, "click", 1)
        copied = wait_for("the clipboard", lambda: session.selection("clipboard") if session.selection("clipboard")
                          != POWER else None, TIMEOUT)
        print("copied from the context menu: %r" % copied)
        if copied != FIGURE:
            fail("the context menu copied %r, not %r" % (copied, FIGURE))
        if program.poll() is not None:
            fail("velmora ended with %d" % program.returncode)
        session.close_window(window)
        code = session.wait_for_exit(program)
        if code != 0:
            fail("velmora ended with %d after its window was closed" % code)
    print("PASS")


if __name__ == "__main__":
    main()
