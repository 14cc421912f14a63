"""Runs the real velmora program on a virtual X display for the tests that
look at it from outside: start Xvfb on a free display, start the program,
find and close its window the way a window manager does, and end whatever
is still running when the test is over.
"""

import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77  # ctest's SKIP_RETURN_CODE for these tests


def skip(reason):
    print("SKIPPED: " + reason)
    sys.exit(SKIP)


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def require_tools(*tools):
    for tool in tools:
        if shutil.which(tool) is None:
            skip("%s is not installed (scripts/install-deps.sh installs it)" % tool)


def wait_for(what, probe, timeout, interval=0.1):
    """Calls probe until it returns something other than None; fails after
    timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        result = probe()
        if result is not None:
            return result
        if time.monotonic() >= deadline:
            fail("gave up waiting for %s after %.0f s" % (what, timeout))
        time.sleep(interval)


class Session:
    """A virtual display and the processes started on it; used in a with
    statement, which ends them all whatever happened."""

    def __init__(self):
        self.processes = []
        self.display = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        for process in reversed(self.processes):
            self._end(process)
        return False

    def start_display(self, size=(1280, 1024)):
        # Xvfb chooses a free display itself and writes its number to the
        # pipe once it accepts connections, so nothing races for a number.
        # Without -noreset it resets whenever its last client goes: a
        # program started in that moment cannot connect, and the monitors
        # and keyboard layout that a tool such as xrandr or setxkbmap set are
        # lost as soon as the tool has gone.
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % size, "-nolisten", "tcp",
             "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        self.processes.append(xvfb)
        number = b""
        deadline = time.monotonic() + 30
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip().isdigit():
            fail("Xvfb did not start")
        self.display = ":" + number.strip().decode()
        return self.display

    def start_window_manager(self, argv, timeout=30, attempts=3):
        """Starts a window manager on the display and waits until it has
        announced itself on the root window. One that ends before that (as
        openbox now and then does on a loaded machine while the display is
        still settling) is started again, up to attempts times; its last
        words are in the failure."""
        environment = dict(os.environ)
        environment["DISPLAY"] = self.display
        for attempt in range(1, attempts + 1):
            words = tempfile.TemporaryFile()
            manager = subprocess.Popen(argv, env=environment, stdout=subprocess.DEVNULL, stderr=words)
            self.processes.append(manager)

            def probe():
                if manager.poll() is not None:
                    return False
                found = subprocess.run(["xprop", "-display", self.display, "-root", "_NET_SUPPORTING_WM_CHECK"],
                                       capture_output=True, text=True)
                return True if "window id" in found.stdout else None
            if wait_for("the window manager %s" % argv[0], probe, timeout):
                return manager
            words.seek(0)
            said = words.read().decode(errors="replace").strip()
            if attempt == attempts:
                fail("%s ended with %d: %s" % (argv[0], manager.returncode, said))
            print("%s ended with %d (%s); starting it again" % (argv[0], manager.returncode, said))
            time.sleep(0.5)

    def set_monitors(self, monitors):
        """Divides the screen into monitors, as RandR 1.5 describes them to
        clients: (name, width, height, left, top) each, the first one the
        primary monitor. The screen's one output goes to the primary, so that
        no monitor of the whole screen is left beside them."""
        for number, (name, width, height, left, top) in enumerate(monitors):
            # A width and height in millimetres of 96 dpi.
            geometry = "%d/%dx%d/%d+%d+%d" % (width, width * 254 // 960, height, height * 254 // 960, left, top)
            self.run(["xrandr", "-display", self.display, "--setmonitor", ("*" + name) if number == 0 else name,
                      geometry, "screen" if number == 0 else "none"])
        found = subprocess.run(["xrandr", "-display", self.display, "--listmonitors"], capture_output=True,
                               text=True, check=True)
        if found.stdout.count("\n") != len(monitors) + 1:
            fail("the display has other monitors than those set: %s" % found.stdout)
        return found.stdout

    def screen_size(self):
        found = subprocess.run(["xwininfo", "-display", self.display, "-root"], capture_output=True, text=True,
                               check=True)
        return (int(re.search(r"Width: (\d+)", found.stdout).group(1)),
                int(re.search(r"Height: (\d+)", found.stdout).group(1)))

    def client_geometry(self, window):
        """Left, top, width and height of the window's client area on the screen."""
        found = subprocess.run(["xwininfo", "-display", self.display, "-id", str(window)], capture_output=True,
                               text=True, check=True)
        numbers = [int(re.search(pattern + r":\s+(-?\d+)", found.stdout).group(1))
                   for pattern in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]
        return tuple(numbers)

    def start(self, argv, env=None):
        environment = dict(os.environ if env is None else env)
        environment["DISPLAY"] = self.display
        environment.pop("WAYLAND_DISPLAY", None)
        environment["QT_QPA_PLATFORM"] = "xcb"
        process = subprocess.Popen(argv, env=environment)
        self.processes.append(process)
        return process

    def window_id(self, title, process, timeout=60):
        """The X window of that title, once it is shown."""
        def probe():
            if process.poll() is not None:
                fail("%s ended with %d before its window showed" % (process.args[0], process.returncode))
            found = subprocess.run(["xwininfo", "-display", self.display, "-name", title, "-int"],
                                   capture_output=True, text=True)
            match = re.search(r"Window id: (\d+)", found.stdout)
            return int(match.group(1)) if match else None
        return wait_for("the window '%s'" % title, probe, timeout)

    def window_property(self, window, name):
        result = subprocess.run(["xprop", "-display", self.display, "-id", str(window), name],
                                capture_output=True, text=True, check=True)
        return result.stdout.strip()

    def run(self, argv):
        result = subprocess.run(argv, capture_output=True, text=True)
        if result.returncode != 0:
            fail("%s failed: %s" % (" ".join(argv), result.stderr.strip()))

    def xdotool(self, *arguments):
        """xdotool on the session's display: real pointer and key events."""
        self.run(["env", "DISPLAY=" + self.display, "xdotool"] + [str(a) for a in arguments])

    def selection(self, which):
        """The text of the X selection named which ("primary", "clipboard"),
        or None while nobody owns it."""
        found = subprocess.run(["xclip", "-display", self.display, "-o", "-selection", which],
                               capture_output=True, text=True)
        return found.stdout if found.returncode == 0 else None

    def close_window(self, window):
        """Asks the window to close as the close button of a window manager
        does: with a WM_DELETE_WINDOW client message."""
        with _Xlib(self.display) as (x11, display):
            event = _ClientMessage()
            event.type = 33  # ClientMessage
            event.window = window
            event.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
            event.format = 32
            event.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
            event.data[1] = 0  # CurrentTime
            x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))

    def focus_window(self, window):
        """Gives the window the keyboard input, as a window manager does when
        the window is clicked."""
        with _Xlib(self.display) as (x11, display):
            x11.XSetInputFocus(display, window, 2, 0)  # RevertToParent, CurrentTime

    def wait_for_exit(self, process, timeout=60):
        try:
            return process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            fail("%s did not end within %d s" % (process.args[0], timeout))

    @staticmethod
    def _end(process):
        if process.poll() is not None:
            return
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class _ClientMessage(ctypes.Structure):
    """Xlib's XClientMessageEvent, padded to the size of an XEvent."""
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]


class _Xlib:
    """A connection to the display through libX11, flushed and closed at the
    end of the with statement."""

    def __init__(self, name):
        self.name = name
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XInternAtom.restype = ctypes.c_ulong
        self.x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                        ctypes.c_void_p]
        self.x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = None

    def __enter__(self):
        self.display = self.x11.XOpenDisplay(self.name.encode())
        if not self.display:
            fail("cannot open the display " + self.name)
        return self.x11, self.display

    def __exit__(self, *exc):
        self.x11.XFlush(self.display)
        self.x11.XCloseDisplay(self.display)
        return False
