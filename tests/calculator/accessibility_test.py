"""The calculator as a screen reader sees it: the real program on a virtual
X display, looked at through the accessibility bus (AT-SPI).

    accessibility_test.py VELMORA...

VELMORA is the program's command line, which may start with an emulator that
runs it.

Finds the four fields and the result label by their accessible names, types
into one field through the editable-text interface and into another with key
strokes, and reads the new range back from the result label, whose changes
must reach the bus as name changes. Needs Xvfb, dbus-run-session, at-spi2-core
and python3-pyatspi (scripts/install-deps.sh installs them); without one of
them it is skipped.
"""

import os
import sys
import time

from program_session import Session, fail, require_tools, skip, wait_for

FIELDS = [  # accessible name, initial text
    ("Мощность передатчика, dBm", "1"),
    ("Чувствительность приемника, dBm", "-90"),
    ("Рабочая частота, MHz", "433"),
    ("Запас по энергетике канала, dB", "20"),
]
RESULT_NAME = "Расчетная дальность, км"
STATUS_NAME = "Status line"

# X keysyms for the key strokes.
KEY_HOME = 0xFF50
KEY_DELETE = 0xFFFF
KEY_3 = 0x33

TIMEOUT = 30  # seconds for each wait


def main():
    velmora = sys.argv[1:]
    require_tools("Xvfb", "dbus-run-session", "dbus-update-activation-environment", "xwininfo")
    if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
        skip("the accessibility bus (at-spi2-core) is not installed")
    # Every run gets a session bus of its own, and with it an accessibility
    # bus of its own: the script runs itself again under dbus-run-session.
    if os.environ.get("VELMORA_A11Y_SESSION") != "1":
        os.environ["VELMORA_A11Y_SESSION"] = "1"
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)  # a desktop's own bus
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable] + sys.argv)
    with Session() as session:
        display = session.start_display()
        os.environ["DISPLAY"] = display
        # The accessibility bus and its registry start on demand from this
        # session bus; the registry needs the display to make key strokes.
        # So the display goes into the activation environment before the
        # import below can start the bus: a registry started without it
        # gives up, and the one started again later knows of no listener.
        session.run(["dbus-update-activation-environment", "DISPLAY=" + display])
        try:
            import pyatspi
            from gi.repository import GLib
        except ImportError as error:
            skip("python3-pyatspi is not installed for %s (%s)" % (sys.executable, error))
        # Listening first: the program learns which events are listened to
        # when it joins the bus.
        names = []
        pyatspi.Registry.registerEventListener(
            lambda event: names.append(event.source.name), "object:property-change:accessible-name")
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        program = session.start(velmora, env)
        window = session.window_id("Velmora", program)
        run(pyatspi, GLib, session, program, window, names)
        session.close_window(window)
        code = session.wait_for_exit(program)
        if code != 0:
            fail("velmora ended with %d after its window was closed" % code)
    print("PASS")


def run(pyatspi, GLib, session, program, window, names):
    """Checks the program's accessible objects; names collects the accessible
    names that name-change events announce."""
    context = GLib.MainContext.default()

    def pump():
        while context.iteration(False):
            pass

    def application():
        if program.poll() is not None:
            fail("velmora ended with %d" % program.returncode)
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "velmora":
                return app
        return None

    app = wait_for("velmora on the accessibility bus", application, TIMEOUT)

    def find(what, predicate):
        return wait_for(what, lambda: pyatspi.findDescendant(app, predicate), TIMEOUT)

    def result_figure():
        """The figure that the result label's name announces."""
        name = result.name
        if not name.startswith(RESULT_NAME + ": "):
            fail("result label name '%s'" % name)
        return name[len(RESULT_NAME) + 2:]

    def expect_range(figure, how):
        def announced():
            pump()
            return figure if (RESULT_NAME + ": " + figure) in names else None
        wait_for("the range %s to be announced after %s (names seen: %s)" % (figure, how, names), announced, TIMEOUT)
        if result_figure() != figure:
            fail("after %s the result label reads %s, not %s" % (how, result_figure(), figure))
        print("after %s the result label is announced as '%s'" % (how, result.name))

    fields = {}
    for name, text in FIELDS:
        field = find("the field '%s'" % name, lambda a, name=name: a.name == name)
        fields[name] = field
        if field.getRole() != pyatspi.ROLE_TEXT or not field.getState().contains(pyatspi.STATE_EDITABLE):
            fail("'%s' is a %s, not an editable text" % (name, field.getRoleName()))
        if not field.description:
            fail("the field '%s' has no description" % name)
        if field.queryText().getText(0, -1) != text:
            fail("the field '%s' holds '%s', not '%s'" % (name, field.queryText().getText(0, -1), text))
        print("field '%s' (%s): '%s'" % (name, field.description, text))

    result = find("the result label", lambda a: a.name.startswith(RESULT_NAME + ": "))
    if result.getRole() != pyatspi.ROLE_LABEL or not result.description:
        fail("the result label is a %s with description '%s'" % (result.getRoleName(), result.description))
    status = find("the status line", lambda a: a.name == STATUS_NAME)
    if status.getRole() != pyatspi.ROLE_STATUS_BAR or not status.description:
        fail("the status line is a %s with description '%s'" % (status.getRoleName(), status.description))

    # The first figure comes with the start-up tick.
    wait_for("the start-up range", lambda: "0.183" if result_figure() == "0.183" else None, TIMEOUT)
    print("at start the result label reads '%s' (%s)" % (result.name, result.description))

    # As assistive technology edits a text: the whole text replaced.
    power = fields[FIELDS[0][0]]
    power.queryEditableText().setTextContents("15")
    expect_range("0.919", "setting the power to 15")

    # As a user types: focus in the margin field, Home, Delete, 3 make "20"
    # into "0" and then "30". The window gets the input focus as from a
    # window manager.
    margin = fields[FIELDS[3][0]]
    session.focus_window(window)
    margin.queryComponent().grabFocus()
    wait_for("the focus in the margin field",
             lambda: True if margin.getState().contains(pyatspi.STATE_FOCUSED) else None, TIMEOUT)
    for key in (KEY_HOME, KEY_DELETE, KEY_3):
        pyatspi.Registry.generateKeyboardEvent(key, None, pyatspi.KEY_SYM)
    wait_for("the margin field to read 30",
             lambda: True if margin.queryText().getText(0, -1) == "30" else None, TIMEOUT)
    expect_range("0.291", "typing a margin of 30")


if __name__ == "__main__":
    main()
