"""Without a display to open its window on, velmora ends with one line on
stderr that names the missing display, and exit code 1; a platform that needs
no display is let through. In a Wayland session without Qt's Wayland plugin
the line says what to install.

    no_display_test.py VELMORA

VELMORA_QT_PLATFORMS is the directory of Qt's platform plugins for the
program; a copy of the program with a qt.conf beside it sees all of them but
the Wayland ones.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from program_session import fail


def unused_display():
    for number in range(4093, 4000, -1):
        if not os.path.exists("/tmp/.X11-unix/X%d" % number) and not os.path.exists("/tmp/.X%d-lock" % number):
            return ":%d" % number
    fail("no unused display number")


def environment(**settings):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.update(settings)
    return env


def without_wayland_plugin(velmora):
    """The program in a Wayland session (no DISPLAY, WAYLAND_DISPLAY set),
    where Qt has no Wayland platform plugin to use."""
    platforms = os.environ.get("VELMORA_QT_PLATFORMS", "")
    if not os.path.isdir(platforms):
        print("no Qt platform plugin directory given: the Wayland session without the plugin is not tried")
        return
    with tempfile.TemporaryDirectory() as place:
        os.makedirs(os.path.join(place, "plugins", "platforms"))
        for plugin in os.listdir(platforms):
            if "wayland" not in plugin:
                os.symlink(os.path.join(platforms, plugin), os.path.join(place, "plugins", "platforms", plugin))
        program = os.path.join(place, "velmora")
        shutil.copy2(velmora[-1], program)
        with open(os.path.join(place, "qt.conf"), "w", encoding="utf-8") as conf:
            conf.write("[Paths]\nPlugins=%s\n" % os.path.join(place, "plugins"))
        cases = [
            ("Wayland session without the plugin", [], {}),
            ("Wayland session without the plugin, information box", ["/ih"], {}),
            ("Wayland chosen without the plugin", [], {"QT_QPA_PLATFORM": "wayland"}),
        ]
        for what, arguments, settings in cases:
            env = environment(WAYLAND_DISPLAY="wayland-velmora-test", XDG_SESSION_TYPE="wayland", **settings)
            result = subprocess.run(velmora[:-1] + [program] + arguments, env=env, capture_output=True, text=True,
                                    timeout=60)
            print("%s: exit %d, stderr %r" % (what, result.returncode, result.stderr))
            lines = result.stderr.splitlines()
            if result.returncode != 1:
                fail("%s: exit code %d, not 1" % (what, result.returncode))
            if len(lines) != 1 or "Wayland platform plugin" not in lines[0] or "qt6-wayland" not in lines[0]:
                fail("%s: stderr is not one line naming the missing plugin and its package" % what)


def main():
    velmora = sys.argv[1:]
    nowhere = unused_display()
    # (what, arguments, environment, a text the line must contain)
    cases = [
        ("no display at all", [], environment(), "DISPLAY"),
        ("no display, information box", ["/ih"], environment(), "DISPLAY"),
        ("X11 chosen, no DISPLAY", [], environment(QT_QPA_PLATFORM="xcb"), "DISPLAY"),
        ("X11 chosen by switch, no DISPLAY", ["-platform", "xcb"], environment(), "DISPLAY"),
        ("DISPLAY names no server", [], environment(DISPLAY=nowhere), nowhere),
        ("DISPLAY names no server, information box", ["/ih"], environment(DISPLAY=nowhere), nowhere),
    ]
    for what, arguments, env, named in cases:
        result = subprocess.run(velmora + arguments, env=env, capture_output=True, text=True, timeout=60)
        lines = result.stderr.splitlines()
        print("%s: exit %d, stderr %r" % (what, result.returncode, result.stderr))
        if result.returncode != 1:
            fail("%s: exit code %d, not 1" % (what, result.returncode))
        if len(lines) != 1 or not lines[0].startswith("velmora: ") or named not in lines[0]:
            fail("%s: stderr is not one line naming %s" % (what, named))
        if result.stdout:
            fail("%s: printed %r on stdout" % (what, result.stdout))

    without_wayland_plugin(velmora)

    # A platform that needs no display starts as usual.
    program = subprocess.Popen(velmora, env=environment(QT_QPA_PLATFORM="offscreen"),
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    time.sleep(2)
    if program.poll() is not None:
        fail("velmora on the offscreen platform ended with %d: %s" % (program.returncode, program.stderr.read()))
    program.terminate()
    program.wait(timeout=30)
    print("PASS")


if __name__ == "__main__":
    main()
