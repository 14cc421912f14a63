"""The real program on a real Wayland compositor: weston, on a virtual X
display, with the client-side frame that Qt draws.

    wayland_test.py VELMORA...

VELMORA is the program's command line, which may start with an emulator that
runs it; VELMORA_QT_PLATFORMS is the directory of Qt's platform plugins for
it (without the Wayland plugin there the test is skipped).

What the compositor sees comes from the program's own record of the Wayland
protocol (WAYLAND_DEBUG): the window's size (its xdg_surface window geometry,
frame included), the boxes' parent window. The maximise and full-screen
requests are the compositor's own: its key bindings Super+Shift+M and
Super+Shift+F, pressed on the virtual display's keyboard. Each request must
leave the program running, with its window back at 405 x 240. The window's
own minimise button must send set_minimized and leave the program running;
the compositor's window switcher (Super+Tab) brings the window back. Screenshots of
the compositor's output are left in the working directory.
"""

import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from program_session import Session, fail, require_tools, skip, wait_for

OUTER = (405, 240)
WINDOW_BUTTONS = ["close", "minimise"]  # from the right
BOX_BUTTONS = ["close"]
TIMEOUT = 30  # seconds for each wait
OUTPUT = (1024, 768)  # the compositor's output, a window on the X display


class ProtocolLog:
    """The client's side of the Wayland protocol as WAYLAND_DEBUG records it:
    each toplevel window with its title, parent, configure events and window
    geometries, in order."""

    REQUEST = re.compile(r"-> (\w+)@(\d+)\.(\w+)\((.*)\)$")
    EVENT = re.compile(r"\] (\w+)@(\d+)\.(\w+)\((.*)\)$")

    def __init__(self, path):
        self.path = path

    def windows(self):
        """A list of windows: dicts with title, toplevel, parent (the parent's
        toplevel id), geometries [(w, h)] and configures [(w, h)]."""
        windows = []
        by_surface = {}
        by_toplevel = {}
        with open(self.path, encoding="utf-8", errors="replace") as log:
            for line in log:
                line = line.rstrip("\n")
                request = self.REQUEST.search(line)
                if request:
                    kind, number, name, arguments = request.groups()
                    if kind == "xdg_surface" and name == "get_toplevel":
                        toplevel = re.search(r"xdg_toplevel@(\d+)", arguments).group(1)
                        window = {"title": None, "toplevel": toplevel, "parent": None, "geometries": [],
                                  "configures": [], "requests": [], "min_sizes": [], "max_sizes": []}
                        windows.append(window)
                        by_surface[number] = window
                        by_toplevel[toplevel] = window
                    elif kind == "xdg_surface" and name == "set_window_geometry" and number in by_surface:
                        sizes = [int(n) for n in arguments.split(",")[2:]]
                        by_surface[number]["geometries"].append(tuple(sizes))
                    elif kind == "xdg_toplevel" and number in by_toplevel:
                        window = by_toplevel[number]
                        window["requests"].append(name)
                        if name == "set_title":
                            window["title"] = arguments.strip('"')
                        elif name in ("set_min_size", "set_max_size"):
                            sizes = tuple(int(n) for n in arguments.split(","))
                            window[name[4:] + "s"].append(sizes)
                        elif name == "set_parent":
                            parent = re.search(r"xdg_toplevel@(\d+)", arguments)
                            window["parent"] = parent.group(1) if parent else None
                    continue
                event = self.EVENT.search(line)
                if event:
                    kind, number, name, arguments = event.groups()
                    if kind == "xdg_toplevel" and name == "configure" and number in by_toplevel:
                        width, height = (int(n) for n in arguments.split(",")[:2])
                        by_toplevel[number]["configures"].append((width, height))
        return windows

    def messages(self):
        """What the program wrote on standard error besides the protocol."""
        with open(self.path, encoding="utf-8", errors="replace") as log:
            return "".join(line for line in log if not line.startswith("["))[-3000:]

    def tail(self, count):
        """The record's last lines, protocol and messages alike."""
        with open(self.path, encoding="utf-8", errors="replace") as log:
            return "".join(log.readlines()[-count:])

    def window(self, title):
        found = [w for w in self.windows() if w["title"] == title]
        return found[-1] if found else None


class Compositor:
    """weston on the session's X display, with a runtime directory of its own."""

    def __init__(self, session, runtime):
        self.session = session
        self.runtime = runtime
        self.socket = "wayland-velmora-test"
        env = dict(os.environ, DISPLAY=session.display, XDG_RUNTIME_DIR=runtime)
        env.pop("WAYLAND_DISPLAY", None)
        self.process = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", "--socket=" + self.socket, "--no-config",
             "--width=%d" % OUTPUT[0], "--height=%d" % OUTPUT[1], "--idle-time=0"],
            env=env, stdout=subprocess.DEVNULL, stderr=open(os.path.join(runtime, "weston.log"), "w"))
        session.processes.append(self.process)

        def ready():
            if self.process.poll() is not None:
                fail("weston ended with %d: %s" % (self.process.returncode, self.log()))
            return True if os.path.exists(os.path.join(runtime, self.socket)) else None
        wait_for("weston's socket", ready, TIMEOUT)
        # The keyboard of the X display reaches the compositor's window
        # under the pointer. The pointer goes there from outside: weston's
        # X backend moves its own pointer by the X pointer's motion since it
        # last entered the window, so without an entry of the X pointer (as
        # when it was already inside when the window was mapped), weston's
        # pointer lies off by where the first motion began, and presses
        # land elsewhere than the test aims.
        self.xdotool("mousemove", str(OUTPUT[0] + 50), str(OUTPUT[1] + 50))
        time.sleep(0.2)
        self.xdotool("mousemove", str(OUTPUT[0] // 2), str(OUTPUT[1] // 2))

    def log(self):
        with open(os.path.join(self.runtime, "weston.log"), encoding="utf-8", errors="replace") as log:
            return log.read()[-2000:]

    def xdotool(self, *arguments):
        self.session.xdotool(*arguments)

    def keys(self, *keys):
        """Key strokes on the display's keyboard, to the focused window."""
        for key in keys:
            self.xdotool("key", key)
            time.sleep(0.1)

    def screenshot(self, name):
        """The compositor's output, left as a PNG file and returned as
        Pixels. The pointer, which the compositor draws into its output,
        is parked first on the output's last pixel, where no more than its
        tip shows: over a window's top row it would hide the frame that the
        test looks for."""
        self.xdotool("mousemove", str(OUTPUT[0] - 1), str(OUTPUT[1] - 1))
        time.sleep(0.2)
        path = os.path.abspath("wayland-%s.png" % name)
        subprocess.run(["import", "-display", self.session.display, "-window", "root",
                        "-crop", "%dx%d+0+0" % OUTPUT, path], check=True)
        print("screenshot %s" % path)
        raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                             stdout=subprocess.PIPE).stdout
        return Pixels(raw, OUTPUT[0])

    def click(self, point, count=1):
        self.xdotool("mousemove", str(point[0]), str(point[1]), "click", "--repeat", str(count),
                     "--delay", "80", "1")

    def drag(self, start, offset, pressed=lambda: True, wait=10, steps=10):
        """The left button pressed at start and moved by offset. The pointer
        rests at start before the press, so that the program has had its
        arrival; the moves begin once pressed() is true (or after `wait` s),
        so that a program slowed by a loaded machine has answered the press
        while the button is still down, as a compositor's move needs."""
        self.xdotool("mousemove", str(start[0]), str(start[1]))
        time.sleep(0.3)
        self.xdotool("mousedown", "1")
        deadline = time.monotonic() + wait
        while not pressed() and time.monotonic() < deadline:
            time.sleep(0.05)
        for step in range(1, steps + 1):
            self.xdotool("mousemove", str(start[0] + offset[0] * step // steps),
                         str(start[1] + offset[1] * step // steps))
            time.sleep(0.02)
        self.xdotool("mouseup", "1")

    def start(self, velmora, arguments, name):
        """The program as a Wayland client, recording its protocol."""
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=self.socket,
                   QT_QPA_PLATFORM="wayland", WAYLAND_DEBUG="client")
        env.pop("DISPLAY", None)
        path = os.path.join(self.runtime, name + ".protocol")
        program = subprocess.Popen(velmora + arguments, env=env, stdout=subprocess.DEVNULL,
                                   stderr=open(path, "w"))
        self.session.processes.append(program)
        return program, ProtocolLog(path)


class Pixels:
    """A screenshot's RGB pixels, row by row."""

    def __init__(self, raw, width):
        self.raw = raw
        self.width = width
        self.height = len(raw) // (3 * width)

    def at(self, x, y):
        offset = 3 * (y * self.width + x)
        return self.raw[offset:offset + 3]

    def row(self, y, left, right):
        return self.raw[3 * (y * self.width + left):3 * (y * self.width + right)]

    def plain(self, y, left, right, colour):
        return self.row(y, left, right) == colour * (right - left)


class OwnFrame:
    """The frame that the program draws itself, found on a screenshot: a
    rectangle of the window's outer size whose top row and bottom border are
    of one colour, the title bar's. Its close button sits at the right end of
    the bar, the main window's minimise button right beside it; nothing else
    is drawn between the caption and those buttons."""

    BORDER = 3
    BAR = 30           # the bar's height, the top border included
    BUTTON = 22        # each button, square
    BUTTON_RIGHT = 2   # from the close button to the right border
    FREE = 70          # left of the buttons: where a maximise button would be

    def __init__(self, pixels, size, place):
        self.pixels = pixels
        self.size = size
        self.left, self.top, self.colour = place

    @classmethod
    def on(cls, pixels, size):
        """The frame of that size on a screenshot, or None."""
        place = cls.find(pixels, size)
        return cls(pixels, size, place) if place else None

    def shown_on(self, pixels):
        """Whether the bar's top row is at its place on another screenshot,
        in one colour, the active or the inactive one: the frame's foot may
        be covered by then."""
        colour = pixels.at(self.left, self.top)
        right = self.left + self.size[0]
        return (pixels.plain(self.top, self.left, right, colour) and
                (right == pixels.width or pixels.at(right, self.top) != colour))

    @staticmethod
    def find(pixels, size):
        width, height = size
        for y in range(pixels.height - height + 1):
            row = pixels.row(y, 0, pixels.width)
            for x in range(pixels.width - width + 1):
                colour = row[3 * x:3 * x + 3]
                if (colour == row[3 * (x + width - 1):3 * (x + width)] and
                        row[3 * x:3 * (x + width)] == colour * width and
                        pixels.plain(y + height - 1, x, x + width, colour) and
                        (x + width == pixels.width or pixels.at(x + width, y) != colour)):
                    return x, y, colour
        return None

    def button(self, place):
        """The centre of the button at that place from the right (0 for the
        close button, 1 for minimise), on the display."""
        right = self.left + self.size[0] - self.BORDER - self.BUTTON_RIGHT - place * self.BUTTON
        return right - self.BUTTON // 2, self.top + self.BAR // 2 + 1

    def close_button(self):
        return self.button(0)

    def minimise_button(self):
        return self.button(1)

    def drawn(self, centre):
        """Whether a glyph is drawn around that centre: some pixels in the
        middle of the button not of the bar's colour."""
        x, y = centre
        return any(not self.pixels.plain(row, x - 4, x + 5, self.colour) for row in range(y - 5, y + 6))

    def check_buttons(self, what, names):
        """The bar shows the buttons named, from the right, each with its
        glyph; left of them it is plain: no other button (a maximise button
        above all)."""
        right = self.left + self.size[0] - self.BORDER - self.BUTTON_RIGHT - len(names) * self.BUTTON
        for y in range(self.top + self.BORDER, self.top + self.BAR):
            if not self.pixels.plain(y, right - self.FREE, right, self.colour):
                fail("the title bar of %s shows more than its caption and %s (row %d)" % (
                    what, " and ".join(names), y))
        centres = [self.button(place) for place in range(len(names))]
        for name, centre in zip(names, centres):
            if not self.drawn(centre):
                fail("the title bar of %s shows no %s button at %r" % (what, name, centre))
        print("%s: own frame at %r, bar colour %s, buttons %s at %s" % (
            what, (self.left, self.top), self.colour.hex(), names, centres))


def own_frame(compositor, name, size):
    """The frame of a window of that size, on a screenshot taken again until
    it shows: a window that has just closed fades out over the others for a
    moment, and a window that has just come takes a moment to be drawn."""
    deadline = time.monotonic() + TIMEOUT
    while True:
        frame = OwnFrame.on(compositor.screenshot(name), size)
        if frame:
            return frame
        if time.monotonic() >= deadline:
            fail("no window of %r with a frame of its own on the screenshot after %d s" % (size, TIMEOUT))
        time.sleep(0.3)


def check_size_limits(window, size, what):
    """The compositor is told the window's outer size as its minimum, from the
    first, and no maximum (which would make a forced maximise fatal): none
    when the window is made, none in the end. A box that fixes its size when
    it lays itself out again has its maximum opened again at once."""
    print("%s: min sizes %s, max sizes %s" % (what, window["min_sizes"], window["max_sizes"]))
    if not window["min_sizes"] or set(window["min_sizes"]) != {size}:
        fail("%s tells the compositor the minimum sizes %s, not its outer size %r" % (
            what, window["min_sizes"], size))
    if window["max_sizes"] and (window["max_sizes"][0] != (0, 0) or window["max_sizes"][-1] != (0, 0)):
        fail("%s tells the compositor the maximum sizes %s" % (what, window["max_sizes"]))


def running(program, what):
    if program.poll() is not None:
        fail("velmora ended with %d %s" % (program.returncode, what))


def shown(program, log, title):
    """The window of that title, once the compositor has configured it."""
    def probe():
        running(program, "before its window '%s' showed" % title)
        window = log.window(title)
        return window if window and window["configures"] and window["geometries"] else None
    return wait_for("the window '%s'" % title, probe, TIMEOUT)


def filling_requests(compositor, program, log, title, size):
    for keys, what in (("super+shift+m", "a maximise request"), ("super+shift+f", "a full-screen request")):
        window = log.window(title)
        before = len([c for c in window["configures"] if c[0] > size[0] or c[1] > size[1]])
        compositor.keys(keys)

        def filled():
            running(program, "after %s" % what)
            configures = log.window(title)["configures"]
            return True if len([c for c in configures if c[0] > size[0] or c[1] > size[1]]) > before else None
        wait_for("the compositor to send %s to '%s'" % (what, title), filled, TIMEOUT)

        def back():
            running(program, "after %s" % what)
            return True if log.window(title)["geometries"][-1] == size else None
        wait_for("the window '%s' back at %r after %s" % (title, size, what), back, TIMEOUT)
        time.sleep(0.5)
        running(program, "after %s" % what)
        window = log.window(title)
        print("'%s' after %s: configures %s, geometries %s" % (title, what, window["configures"][-3:],
                                                              window["geometries"][-3:]))
        if window["geometries"][-1] != size:
            fail("after %s the window '%s' is %r" % (what, title, window["geometries"][-1]))


def check_title_bar(compositor, program, log):
    """Dragging the title bar moves the window by as much; a double click on
    it changes nothing: no maximise, no other size."""
    frame = own_frame(compositor, "window-before-move", OUTER)
    offset = (-100, -80)

    def moves():
        return log.window("Velmora")["requests"].count("move")
    # A press that a nested compositor on a loaded machine loses, so that
    # the program never asks for the move, is tried again.
    for attempt in range(1, 4):
        before = moves()
        compositor.drag((frame.left + 100, frame.top + OwnFrame.BAR // 2), offset,
                        pressed=lambda: moves() > before)
        if moves() > before:
            break
        print("a press on the title bar sent no move request (try %d)" % attempt)
    time.sleep(0.3)
    moved = own_frame(compositor, "window-moved", OUTER)
    print("the window dragged by its title bar from %r to %r" % ((frame.left, frame.top), (moved.left, moved.top)))
    if (moved.left - frame.left, moved.top - frame.top) != offset:
        fail("dragging the title bar by %r moved the window from %r to %r" % (
            offset, (frame.left, frame.top), (moved.left, moved.top)))
    configures = len(log.window("Velmora")["configures"])
    compositor.click((moved.left + 200, moved.top + OwnFrame.BAR // 2), count=2)
    time.sleep(0.5)
    running(program, "after a double click on the title bar")
    window = log.window("Velmora")
    after = own_frame(compositor, "window-double-clicked", OUTER)
    if (window["configures"][configures:] and max(window["configures"][configures:]) > (0, 0) or
            window["geometries"][-1] != OUTER or (after.left, after.top) != (moved.left, moved.top)):
        fail("a double click on the title bar changed the window: configures %s, geometry %r, place %r" % (
            window["configures"][configures:], window["geometries"][-1], (after.left, after.top)))


def click_button(compositor, point, done, what, log, tries=5, wait=10):
    """Clicks a title-bar button until done() is true. The pointer goes to
    the button first and rests there before the press, so that the program
    has had the pointer's arrival over its frame when the press comes; a
    click that a nested compositor on a loaded machine might lose is tried
    again, a button that never works still fails with the end of the
    program's protocol record, and the number of clicks needed is
    printed."""
    for attempt in range(1, tries + 1):
        compositor.xdotool("mousemove", str(point[0]), str(point[1]))
        time.sleep(0.3 * attempt)
        compositor.xdotool("click", "1")
        deadline = time.monotonic() + wait
        while time.monotonic() < deadline:
            if done():
                if attempt > 1:
                    print("%s: %d clicks needed" % (what, attempt))
                return
            time.sleep(0.1)
        compositor.xdotool("mousemove", "0", str(OUTPUT[1] - 1))
        time.sleep(0.3)
    print("the program's protocol record, its end:\n" + log.tail(60))
    fail("%s: nothing after %d clicks" % (what, tries))


def destroyed(program, log, title):
    """Whether the program has destroyed its window of that title, which
    its last window's close button must do."""
    def probe():
        return "destroy" in log.window(title)["requests"] or program.poll() is not None
    return probe


def backtrace(program):
    """Where each of the program's threads is: gdb's backtrace, or the
    kernel's record of the process where gdb is missing."""
    if shutil.which("gdb"):
        result = subprocess.run(["gdb", "-p", str(program.pid), "-batch", "-nx", "-ex", "thread apply all bt"],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        return result.stdout.decode("utf-8", "replace")[-8000:]
    try:
        with open("/proc/%d/status" % program.pid, encoding="utf-8") as status:
            return status.read()
    except OSError as error:
        return str(error)


def check_ends(program, log, what):
    """Once its last window is gone the program ends, with 0: it must not
    linger without a window (as a toolkit teardown that waits for ever on the
    compositor connection would make it)."""
    try:
        code = program.wait(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        print(backtrace(program))
        fail("velmora %s: its window is gone and it still runs %d s later" % (what, TIMEOUT))
    if code != 0:
        fail("velmora ended with %d %s:\n%s" % (code, what, log.messages()))


def check_minimise(compositor, program, log, frame):
    """The minimise button asks the compositor to minimise the window, which
    goes from the screen while the program runs on; the compositor's window
    switcher (Super+Tab) brings it back at its place."""
    def minimised():
        running(program, "after its minimise button was clicked")
        return "set_minimized" in log.window("Velmora")["requests"]
    click_button(compositor, frame.minimise_button(), minimised, "the window's minimise button", log)
    time.sleep(0.5)
    running(program, "after its window was minimised")
    if frame.shown_on(compositor.screenshot("window-minimised")):
        fail("the window is still on the screen after set_minimized")
    compositor.keys("super+Tab")
    wait_for("the window back on the screen", lambda: frame.shown_on(
        compositor.screenshot("window-restored")) or None, TIMEOUT)
    running(program, "after its window was restored")
    if log.window("Velmora")["geometries"][-1] != OUTER:
        fail("the window is %r once restored" % (log.window("Velmora")["geometries"][-1],))
    print("the window minimised and back at %r" % ((frame.left, frame.top),))


def check_window_and_error_box(compositor, velmora):
    program, log = compositor.start(velmora, [], "calculator")
    window = shown(program, log, "Velmora")
    print("the window's first geometry %r, all %s" % (window["geometries"][0], window["geometries"]))
    if window["geometries"][0] != OUTER or window["geometries"][-1] != OUTER:
        fail("the window's geometries are %s, not %r from the first" % (window["geometries"], OUTER))
    check_size_limits(window, OUTER, "the window")
    time.sleep(0.5)
    own_frame(compositor, "window", OUTER).check_buttons("the window", WINDOW_BUTTONS)
    filling_requests(compositor, program, log, "Velmora", OUTER)
    own_frame(compositor, "window-after-requests", OUTER).check_buttons("the window", WINDOW_BUTTONS)
    check_title_bar(compositor, program, log)

    # Frequency emptied (read as 0), then a margin keystroke: the
    # calculation fails and the error box opens over the window.
    compositor.keys("Tab", "Tab", "ctrl+a", "BackSpace", "Tab", "End", "BackSpace")
    box = shown(program, log, "String-Debug")
    print("the error box: parent %s (window %s), geometries %s" % (box["parent"], window["toplevel"],
                                                                  box["geometries"]))
    if box["parent"] != window["toplevel"]:
        fail("the error box's parent is %s, not the window %s" % (box["parent"], window["toplevel"]))
    size = box["geometries"][-1]
    check_size_limits(box, size, "the error box")
    time.sleep(0.5)
    own_frame(compositor, "error-box", size).check_buttons("the error box", BOX_BUTTONS)
    filling_requests(compositor, program, log, "String-Debug", size)
    compositor.keys("Return")
    time.sleep(0.5)
    running(program, "after the error box was closed with its OK button")
    if log.window("Velmora")["geometries"][-1] != OUTER:
        fail("after the error box the window is %r" % (log.window("Velmora")["geometries"][-1],))

    # The error box again, closed with its own close button this time; then
    # the window, minimised with its minimise button and brought back, is
    # closed with its close button, which ends the program.
    # A click on the window's title bar gives it the keyboard again (the
    # compositor leaves it nowhere when the box closes); the margin field has
    # the focus still, and one more digit fails the calculation again.
    boxes = len([w for w in log.windows() if w["title"] == "String-Debug"])
    frame = own_frame(compositor, "window-between-boxes", OUTER)
    compositor.click((frame.left + OUTER[0] // 2, frame.top + OwnFrame.BAR // 2))
    time.sleep(0.3)
    compositor.keys("3")
    wait_for("a second error box", lambda: len(
        [w for w in log.windows() if w["title"] == "String-Debug" and w["geometries"]]) > boxes or None, TIMEOUT)
    time.sleep(0.5)
    frame = own_frame(compositor, "error-box-again", log.window("String-Debug")["geometries"][-1])
    def closed():
        running(program, "after the error box's close button was clicked")
        return "destroy" in log.window("String-Debug")["requests"]
    click_button(compositor, frame.close_button(), closed, "the error box's close button", log)
    frame = own_frame(compositor, "window-before-minimise", OUTER)
    # Back on the screen, the window has its place of before (weston's input
    # panel, which may come up over its foot, leaves its bar clear).
    check_minimise(compositor, program, log, frame)
    time.sleep(0.3)
    click_button(compositor, frame.close_button(), destroyed(program, log, "Velmora"),
                 "the window's close button", log)
    check_ends(program, log, "after its window's close button was clicked")


def check_info_box(compositor, velmora):
    program, log = compositor.start(velmora, ["/ih"], "info")
    box = shown(program, log, "Zarox Info")
    size = box["geometries"][-1]
    check_size_limits(box, size, "the /ih box")
    time.sleep(0.5)
    own_frame(compositor, "info-box", size).check_buttons("the /ih box", BOX_BUTTONS)
    filling_requests(compositor, program, log, "Zarox Info", size)
    frame = own_frame(compositor, "info-box-after-requests", size)
    frame.check_buttons("the /ih box", BOX_BUTTONS)
    click_button(compositor, frame.close_button(), destroyed(program, log, "Zarox Info"),
                 "the /ih box's close button", log)
    check_ends(program, log, "/ih after its box's close button was clicked")


def check_ends_every_time(compositor, velmora, runs=12):
    """The program ends at once when its box closes, start after start: the
    toolkit's teardown of the compositor connection, which it skips, waited
    for ever now and then (in a few starts out of a hundred, more often on a
    loaded machine)."""
    for run in range(runs):
        program, log = compositor.start(velmora, ["/ih"], "info-%d" % run)
        shown(program, log, "Zarox Info")
        time.sleep(0.2)
        compositor.keys("Return")
        check_ends(program, log, "/ih after its box was closed with Return (start %d)" % (run + 1))
    print("velmora /ih ended each of %d times its box was closed" % runs)


def main():
    velmora = sys.argv[1:]
    require_tools("Xvfb", "weston", "xdotool", "import")
    platforms = os.environ.get("VELMORA_QT_PLATFORMS", "")
    if not glob.glob(os.path.join(platforms, "libqwayland-*.so")):
        skip("Qt's Wayland platform plugin is not installed in %r (qt6-wayland)" % platforms)
    with Session() as session, tempfile.TemporaryDirectory() as runtime:
        os.chmod(runtime, 0o700)
        session.start_display()
        compositor = Compositor(session, runtime)
        check_window_and_error_box(compositor, velmora)
        check_info_box(compositor, velmora)
        check_ends_every_time(compositor, velmora)
    print("PASS")


if __name__ == "__main__":
    main()
