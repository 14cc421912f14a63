#!/usr/bin/env python3
"""How long the session takes from Enter to the answer on the terminal, with
a history of 1000 lines of 20, 5,000 and 30,000 bytes. The session runs on
a pseudo-terminal of its own, in a HOME of its own; each of LINES formulas
is typed with Enter, and the time until its answer shows is taken.

    bench/session_answer_delay.py [VELMORA_EVAL] [LINES]

VELMORA_EVAL defaults to build/src/tools/velmora-eval, LINES to 50. Prints
the median and the largest delay for each history.
"""

import os
import pty
import select
import signal
import statistics
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class Screen:
    """What the session wrote, read up to what is waited for."""

    def __init__(self, fd):
        self.fd = fd
        self.data = b""

    def until(self, wanted, limit=30.0):
        deadline = time.monotonic() + limit
        while wanted not in self.data:
            left = deadline - time.monotonic()
            if left <= 0:
                raise SystemExit("no %r from the session; it showed %r" % (wanted, self.data[-200:]))
            ready, _, _ = select.select([self.fd], [], [], left)
            if ready:
                self.data += os.read(self.fd, 65536)
        self.data = self.data[self.data.index(wanted) + len(wanted):]


def delays(program, history_line_bytes, lines):
    with tempfile.TemporaryDirectory() as home:
        state = os.path.join(home, ".local", "state", "velmora")
        os.makedirs(state, mode=0o700)
        with open(os.path.join(state, "history"), "w") as f:
            f.write("_HiStOrY_V2_\n")
            for k in range(1000):
                line = "%d+" % k
                f.write(line + "1" * max(1, history_line_bytes - len(line)) + "\n")
        env = dict(os.environ, HOME=home, LANG="C.UTF-8", TERM="xterm")
        env.pop("XDG_STATE_HOME", None)
        pid, fd = pty.fork()
        if pid == 0:
            os.execve(program, [program], env)
        screen = Screen(fd)
        try:
            screen.until(b"> ")
            taken = []
            for k in range(lines):
                formula = "%d+%d" % (k, 1000)
                os.write(fd, formula.encode())
                screen.until(formula.encode())  # echoed
                start = time.perf_counter()
                os.write(fd, b"\r")
                screen.until(b"%d\r\n" % (k + 1000))
                taken.append(time.perf_counter() - start)
                screen.until(b"> ")
            return taken
        finally:
            os.kill(pid, signal.SIGTERM)
            os.waitpid(pid, 0)
            os.close(fd)


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/src/tools/velmora-eval")
    lines = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    for size in (20, 5000, 30000):
        taken = delays(program, size, lines)
        print("history of 1000 lines of %6d bytes: answer after %.2f ms (median), %.2f ms (largest)"
              % (size, statistics.median(taken) * 1000, max(taken) * 1000))


if __name__ == "__main__":
    main()
