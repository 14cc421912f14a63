"""A Russian user's keyboard: the real program on a virtual X display whose
layout is Russian (setxkbmap -layout ru,us), with NumLock on. Keys are sent
by their keycodes, as the keyboard sends them, so that the layout gives them
their characters: the keypad's decimal key (KP_Separator, a comma, in this
layout) and a comma on the main keys (Shift and the key right of the full
stop's) both type the decimal point. The field's text is read back through
the clipboard (Ctrl+A, Ctrl+C) and the range from the primary selection
(the figure selected with the mouse).

    keyboard_layout_test.py VELMORA...

VELMORA is the program's command line, which may start with an emulator that
runs it.
"""

import re
import subprocess
import sys
import time

from program_session import Session, fail, require_tools, wait_for

# The result label's box in the window's client area.
RESULT = (200, 150, 133, 24)
TIMEOUT = 30

# Keycodes of the evdev keyboard: the layout gives them their characters.
KP_1, KP_5, KP_DECIMAL = 87, 84, 91
MAIN_2, MAIN_5, MAIN_SLASH = 11, 14, 61
SELECT_ALL, COPY = "ctrl+38", "ctrl+54"  # the keys of A and C

# What is typed into the power field (which has the focus at the start),
# what the field then holds and the range it gives.
CASES = [
    ("the keypad: 1, decimal key, 5", [KP_1, KP_DECIMAL, KP_5], "1.5", "0.194"),
    ("the main keys: 2, comma, 5", [MAIN_2, "shift+%d" % MAIN_SLASH, MAIN_5], "2.5", "0.218"),
]


def expect(session, which, wanted, what):
    seen = {}

    def probe():
        seen["text"] = session.selection(which)
        return True if seen["text"] == wanted else None
    try:
        wait_for(what, probe, TIMEOUT)
    finally:
        print("%s: %r, wanted %r" % (what, seen.get("text"), wanted))


def keysyms(session, keycode):
    found = subprocess.run(["xmodmap", "-display", session.display, "-pke"], capture_output=True, text=True,
                           check=True)
    match = re.search(r"^keycode +%d = (.*)$" % keycode, found.stdout, re.MULTILINE)
    return match.group(1).split() if match else []


def main():
    velmora = sys.argv[1:]
    require_tools("Xvfb", "xwininfo", "xdotool", "xclip", "setxkbmap", "xmodmap", "xset")
    with Session() as session:
        session.start_display()
        session.run(["setxkbmap", "-display", session.display, "-layout", "ru,us"])
        # The layout took: the keypad's decimal key gives a comma with
        # NumLock, the main key a full stop and, with Shift, a comma.
        print("keycode %d: %s; keycode %d: %s" % (KP_DECIMAL, keysyms(session, KP_DECIMAL), MAIN_SLASH,
                                                  keysyms(session, MAIN_SLASH)))
        if keysyms(session, KP_DECIMAL)[1:2] != ["KP_Separator"] or keysyms(session, MAIN_SLASH)[:2] != [
                "period", "comma"]:
            fail("setxkbmap did not give the display the Russian layout")
        program = session.start(velmora)
        window = session.window_id("Velmora", program)
        x, y, _, _ = session.client_geometry(window)
        left, top, width, height = RESULT
        row = y + top + height // 2

        time.sleep(1)
        session.focus_window(window)
        session.xdotool("key", "Num_Lock")
        leds = subprocess.run(["xset", "-display", session.display, "q"], capture_output=True, text=True).stdout
        if not re.search(r"Num Lock:\s+on", leds):
            fail("NumLock did not go on: %s" % leds)
        for what, keys, text, figure in CASES:
            print(what)
            session.xdotool("key", SELECT_ALL, *keys)
            session.xdotool("key", SELECT_ALL, COPY)
            expect(session, "clipboard", text, "the power field")
            session.xdotool("mousemove", x + left + 1, row, "mousedown", 1)
            session.xdotool("mousemove", x + left + width // 2, row)
            session.xdotool("mousemove", x + left + width - 1, row, "mouseup", 1)
            expect(session, "primary", figure, "the range")
        if program.poll() is not None:
            fail("velmora ended with %d" % program.returncode)
        session.close_window(window)
        code = session.wait_for_exit(program)
        if code != 0:
            fail("velmora ended with %d after its window was closed" % code)
    print("PASS")


if __name__ == "__main__":
    main()
