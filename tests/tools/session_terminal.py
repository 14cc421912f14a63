"""A velmora-eval session in a real terminal for the tests: a tmux pane on a
private tmux server, keys typed with send-keys, the screen read back with
capture-pane."""

import os
import subprocess
import time

TIMEOUT = 20  # seconds for anything to show; the sanitizer build is slow

SYNTAX = "Ошибка синтаксиса в элементе MathParser"
CALC = "Ошибка вычисления в элементе MathParser"
WHERE = "Обнаружена в строке:позиции - "


class Failure(Exception):
    pass


def check(condition, message, screen=None):
    if not condition:
        raise Failure(message + ("\n--- screen ---\n" + "\n".join(screen) if screen else ""))


class Terminal:
    """One session of velmora-eval in a tmux pane of its own tmux server."""

    count = 0

    def __init__(self, program, workdir, env, width=100, height=50, stdout=None):
        """`stdout`: a file that standard output goes to instead of the pane."""
        Terminal.count += 1
        self.socket = os.path.join(workdir, "tmux%d.sock" % Terminal.count)
        self.status = os.path.join(workdir, "status%d" % Terminal.count)
        self.env = env
        # Ctrl-C reaches the shell too; it must live on to report the status.
        command = ('trap : INT; exec 2>&1; s=$1; o=$2; shift 2; if [ -n "$o" ]; then '
                   '"$@" > "$o"; else "$@"; fi; echo "exit $?" > "$s"; sleep 60')
        self.tmux("new-session", "-d", "-x", str(width), "-y", str(height),
                  "sh", "-c", command, "sh", self.status, stdout or "", *program)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-u", "-S", self.socket, "-f", "/dev/null", *args],
                              env=self.env, check=True, capture_output=True,
                              text=True).stdout

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], env=self.env,
                       capture_output=True)

    def screen(self):
        return [row.rstrip() for row in self.tmux("capture-pane", "-p", "-S", "-").split("\n")]

    def visible(self):
        """The rows in the window now, without those scrolled out of it."""
        return [row.rstrip() for row in self.tmux("capture-pane", "-p").split("\n")]

    def wait(self, what, probe, screen_of=None):
        deadline = time.monotonic() + TIMEOUT
        while True:
            screen = (screen_of or self.screen)()
            found = probe(screen)
            if found is not None:
                return found
            if time.monotonic() > deadline:
                raise Failure("gave up waiting for " + what + "\n--- screen ---\n" +
                              "\n".join(screen))
            time.sleep(0.05)

    def type(self, text):
        self.tmux("send-keys", "-l", text)

    def keys(self, *keys):
        self.tmux("send-keys", *keys)

    def prompts(self, screen):
        return [i for i, row in enumerate(screen) if row.startswith(">")]

    def enter(self, line):
        """Types a line and Enter; returns the rows from the typed line to the
        next empty prompt (both included) once that prompt is there."""
        before = len(self.prompts(self.screen()))
        self.type(line)
        self.keys("Enter")
        return self.answer(before)

    def answer(self, prompts_before):
        def probe(screen):
            prompts = self.prompts(screen)
            if len(prompts) <= prompts_before or screen[prompts[-1]] != ">":
                return None
            return screen[prompts[-2]:prompts[-1] + 1]
        return self.wait("the answer and a new prompt", probe)

    def exit_status(self):
        deadline = time.monotonic() + TIMEOUT
        while not os.path.exists(self.status) or not open(self.status).read().endswith("\n"):
            if time.monotonic() > deadline:
                raise Failure("the session did not end\n" + "\n".join(self.screen()))
            time.sleep(0.05)
        return open(self.status).read().strip()



    def wait_prompt(self):
        return self.wait("the prompt", lambda s: s if self.prompts(s) and
                         s[self.prompts(s)[-1]] == ">" else None)

    def hex(self, data):
        """Sends bytes as they are, such as an escape sequence."""
        self.tmux("send-keys", "-H", *["%02x" % b for b in data])

    def paste(self, text):
        """Pastes text as a terminal does, marked as a paste when the program
        asked for that."""
        self.tmux("set-buffer", "--", text)
        self.tmux("paste-buffer", "-p")

    def session_pid(self):
        """The process of the program: the newest descendant of the pane's shell."""
        pid = int(self.tmux("display-message", "-p", "#{pane_pid}").strip())
        while True:
            try:
                with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
                    children = [int(c) for c in f.read().split()]
            except OSError:
                return pid
            if not children:
                return pid
            pid = children[-1]


def marker_under(rows, character):
    """The marker line is right under the typed line, "^" under `character`,
    counted in screen columns (the characters in front are one column each)."""
    typed, marker = rows[0], rows[1]
    check(marker.strip() == "^", "no marker under %r" % typed, rows)
    check(marker.index("^") == typed.index(character),
          "the marker under %r stands at column %d, not under %r at column %d" %
          (typed, marker.index("^"), character, typed.index(character)), rows)


def session_env(workdir):
    """The environment of a session: a HOME of its own, UTF-8, xterm."""
    home = os.path.join(workdir, "home")
    os.makedirs(home, exist_ok=True)
    env = {k: v for k, v in os.environ.items()
           if k not in ("XDG_STATE_HOME", "TMUX", "EDITRC", "LC_ALL")}
    env.update(HOME=home, LANG="C.UTF-8", TERM="xterm")
    return env
