"""The history of velmora-eval's session in a real terminal (tmux), as a
power user and a hostile neighbour meet it: sessions at once, a link
planted in the state directory, a directory open to others, a history that
is a FIFO, and lines of the lengths that trouble the line editor's loader.

    interactive_history_test.py VELMORA_EVAL

Exit code 77 means tmux is not installed (scripts/install-deps.sh installs it).
"""

import os
import shutil
import stat
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from session_terminal import Failure, check, Terminal, session_env

HEADER = "_HiStOrY_V2_"


def state_dir(env):
    path = os.path.join(env["HOME"], ".local", "state", "velmora")
    os.makedirs(path, mode=0o700, exist_ok=True)
    return path


def write_history(path, lines):
    with open(path, "w", encoding="utf-8") as f:
        f.write(HEADER + "\n" + "".join(line + "\n" for line in lines))


def read_history(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    check(lines[0] == HEADER and lines[-1] == "", "the history file's form: %r" % lines[:3])
    return lines[1:-1]


def quit(term):
    term.keys("C-d")
    status = term.exit_status()
    check(status == "exit 0", "Ctrl-D ended the session with " + status)


def sessions_at_once(program, workdir, env):
    """Two sessions typing in turn, then both pasted into at once: every line
    of both is kept, in the order entered, and the next session recalls them."""
    history = os.path.join(state_dir(env), "history")
    a, b = Terminal(program, workdir, env), Terminal(program, workdir, env)
    try:
        a.wait_prompt()
        b.wait_prompt()
        typed = []
        for k in range(4):
            for name, term in (("a", a), ("b", b)):
                line = "%d+%d" % (k, 10 if name == "a" else 20)
                term.enter(line)
                typed.append(line)
        check(read_history(history) == typed, "the lines typed in turn: %r" % read_history(history))
        pasted_a = ["1000+%d" % k for k in range(40)]
        pasted_b = ["2000+%d" % k for k in range(40)]
        a.paste("\n".join(pasted_a) + "\n")
        b.paste("\n".join(pasted_b) + "\n")
        for term, last in ((a, "1039"), (b, "2039")):
            term.wait("the answers to the paste",
                      lambda s: s if last in s and s[term.prompts(s)[-1]] == ">" and
                      term.prompts(s)[-1] > s.index(last) else None)
        lines = read_history(history)
        check(lines[:len(typed)] == typed, "the lines typed in turn after the paste")
        rest = lines[len(typed):]
        check(sorted(rest) == sorted(pasted_a + pasted_b), "the pasted lines: %r" % rest)
        check([l for l in rest if l.startswith("1000")] == pasted_a and
              [l for l in rest if l.startswith("2000")] == pasted_b,
              "each session's lines in the order entered: %r" % rest)
        quit(a)
        quit(b)
    finally:
        a.close()
        b.close()
    # The next session recalls the newest line of all.
    last = read_history(history)[-1]
    term = Terminal(program, workdir, env)
    try:
        term.wait_prompt()
        term.keys("Up")
        term.wait("the newest line", lambda s: s if s[term.prompts(s)[-1]] == "> " + last else None)
        term.keys("C-u")
        quit(term)
    finally:
        term.close()


def planted_link(program, workdir, env):
    """A link planted under the name the history was once written through:
    the file it points to stays as it is, also when the history is rewritten."""
    directory = state_dir(env)
    history = os.path.join(directory, "history")
    victim = os.path.join(workdir, "victim")
    with open(victim, "w") as f:
        f.write("another user's file\n")
    os.symlink(victim, os.path.join(directory, "history.new"))
    old = ["%d*1" % k for k in range(1999)]  # one short of the rewrite
    write_history(history, old)
    term = Terminal(program, workdir, env)
    try:
        term.wait_prompt()
        check(term.enter("6*7")[-2] == "42", "6*7", term.screen())
        quit(term)
    finally:
        term.close()
    with open(victim) as f:
        check(f.read() == "another user's file\n", "the file behind the planted link changed")
    check(stat.S_ISREG(os.lstat(history).st_mode), "the history is no longer a regular file")
    check(read_history(history) == old[-999:] + ["6*7"], "the history after the rewrite")
    os.unlink(os.path.join(directory, "history.new"))


def long_lines(program, workdir, env):
    """Lines of the lengths around the line editor's buffers, and of 1 MiB,
    load (the sanitizer build runs this too) and the newest is recalled."""
    lines = ["1" * n for n in (1 << 20, 4096, 2049, 2048, 2047, 1025, 1024, 1023)] + ["7*6"]
    history = os.path.join(state_dir(env), "history")
    write_history(history, lines)
    term = Terminal(program, workdir, env)
    try:
        term.wait_prompt()
        before = len(term.prompts(term.screen()))
        term.keys("Up")
        term.wait("the newest line", lambda s: s if s[term.prompts(s)[-1]] == "> 7*6" else None)
        term.keys("Enter")
        check(term.answer(before)[-2] == "42", "the line recalled", term.screen())
        quit(term)
    finally:
        term.close()
    check(read_history(history) == lines, "the history after the session")
    os.unlink(history)


def left_alone(program, workdir, env):
    """A history that is a FIFO, and a state directory that others may
    write: said once before the first prompt; the session goes on."""
    def fifo(directory):
        os.mkfifo(os.path.join(directory, "history"))

    def open_directory(directory):
        os.chmod(directory, 0o777)

    cases = [("a FIFO", fifo, "is not a regular file"),
             ("a directory others may write", open_directory, "which others may write")]
    for name, make, report in cases:
        state = os.path.join(workdir, name.replace(" ", "-"))
        directory = os.path.join(state, "velmora")
        os.makedirs(directory, mode=0o700)
        make(directory)
        term = Terminal(program, workdir, dict(env, XDG_STATE_HOME=state))
        try:
            screen = term.wait_prompt()
            said = "".join(screen[:term.prompts(screen)[0]])
            check(report in said and said.count("velmora-eval:") == 1, name + ": the report", screen)
            check(term.enter("1+1") == ["> 1+1", "2", ">"], name + ": the answer", term.screen())
            check(term.enter("2+2") == ["> 2+2", "4", ">"], name + ": no second report",
                  term.screen())
            quit(term)
        finally:
            term.close()
        check(sorted(os.listdir(directory)) == (["history"] if make is fifo else []),
              name + ": the directory changed: %r" % os.listdir(directory))


def main():
    program = sys.argv[1:]
    if shutil.which("tmux") is None:
        print("SKIPPED: tmux is not installed (scripts/install-deps.sh installs it)")
        return 77
    with tempfile.TemporaryDirectory() as workdir:
        env = session_env(workdir)
        try:
            for scenario in (sessions_at_once, planted_link, long_lines, left_alone):
                scenario(program, workdir, env)
        except Failure as failure:
            print("FAIL: %s" % failure)
            return 1
    print("session history: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
