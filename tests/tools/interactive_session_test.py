"""velmora-eval's interactive session as a person meets it: the real program
in a real terminal (a tmux pane on a private server), keys typed with
send-keys, the screen read back with capture-pane.

    interactive_session_test.py VELMORA_EVAL

Exit code 77 means tmux is not installed (scripts/install-deps.sh installs it).
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from session_terminal import (TIMEOUT, SYNTAX, CALC, WHERE, Failure, check, Terminal,
                              marker_under, session_env)


def first_session(program, workdir, env):
    term = Terminal(program, workdir, env)
    try:
        screen = term.wait("the prompt", lambda s: s if s[0] == ">" else None)
        check(screen[0] == ">", "the first row is not the prompt", screen)

        check(term.enter("2+3") == ["> 2+3", "5", ">"], "2+3", term.screen())
        check(term.enter("%0*2") == ["> %0*2", "10", ">"], "%0*2", term.screen())

        # Up recalls the line before; %0 is now 10.
        before = len(term.prompts(term.screen()))
        term.keys("Up")
        term.wait("the recalled line", lambda s: s if s[-1].rstrip() == "> %0*2" or
                  "> %0*2" in s[term.prompts(s)[-1]] else None)
        term.keys("Enter")
        check(term.answer(before) == ["> %0*2", "20", ">"], "Up, Enter", term.screen())

        rows = term.enter("2+*3")
        marker_under(rows, "*")
        check(rows[2:4] == [SYNTAX, WHERE + "1:3"], "the syntax error message", rows)

        # A line that fails leaves %0 as it was.
        check(term.enter("%0+1") == ["> %0+1", "21", ">"], "%0 after an error", term.screen())

        rows = term.enter("lg(0)")
        marker_under(rows, ")")
        check(rows[2:4] == [CALC, WHERE + "1:5"], "the calculation error message", rows)

        # An unknown Cyrillic name: the column counts characters, not bytes.
        rows = term.enter("1 + Дальность")
        marker_under(rows, "Д")
        check(rows[3] == WHERE + "1:5", "the engine's column", rows)

        # A character that Windows-1251 lacks, after Cyrillic letters.
        rows = term.enter("Дом+中")
        marker_under(rows, "中")
        check("Windows-1251" in rows[2], "the report of the character", rows)

        rows = term.enter("%1")
        marker_under(rows, "%")
        check(rows[2:4] == [SYNTAX, WHERE + "1:1"], "%1 has no argument", rows)

        check(term.enter(":degrees")[-2] == "angles in degrees", ":degrees", term.screen())
        check(term.enter("sin(90)") == ["> sin(90)", "1", ">"], "sin(90)", term.screen())

        # Ctrl-R finds an earlier line.
        before = len(term.prompts(term.screen()))
        term.keys("C-r")
        term.type("%0+")
        term.wait("the line found by Ctrl-R",
                  lambda s: s if "(search)'%0+': %0+1" in s else None)
        term.keys("Enter")
        rows = term.answer(before)
        check(rows[-2:] == ["2", ">"], "Ctrl-R, Enter runs %0+1 again", rows)

        # Ctrl-C abandons the line being typed.
        term.type("7*7")
        term.wait("the typed line", lambda s: s if s[term.prompts(s)[-1]] == "> 7*7" else None)
        before = len(term.prompts(term.screen()))
        term.keys("C-c")
        term.wait("a new prompt", lambda s: s if len(term.prompts(s)) > before and
                  s[term.prompts(s)[-1]] == ">" else None)
        check(term.enter("%0") == ["> %0", "2", ">"], "the line after Ctrl-C", term.screen())

        check(term.enter(":fixed 10,3")[-2].startswith("answers with 3 decimals"), ":fixed",
              term.screen())
        check(term.enter("1/3") == ["> 1/3", "     0.333", ">"], "1/3 fixed", term.screen())
        term.enter(":plain")
        check(term.enter("1/4") == ["> 1/4", "0.25", ">"], "1/4 plain", term.screen())
        check(":quit" in "\n".join(term.enter(":help")), ":help", term.screen())

        term.keys("C-d")
        status = term.exit_status()
        check(status == "exit 0", "Ctrl-D ended the session with " + status)
    finally:
        term.close()


def wrapped_line(program, workdir, env):
    """A formula longer than the terminal is wide: the part around the error
    is shown again with the marker under it."""
    term = Terminal(program, workdir, env, width=40)
    try:
        term.wait("the prompt", lambda s: s if s[0] == ">" else None)
        formula = "1+" * 30 + "*5+" + "2+" * 10 + "1"
        term.type(formula)
        term.keys("Enter")
        error = formula.index("*")
        rows = term.wait("the error message",
                         lambda s: s if any(r.startswith(WHERE) for r in s) else None)
        at = next(i for i, r in enumerate(rows) if r.startswith(WHERE))
        check(rows[at] == WHERE + "1:%d" % (error + 1), "the engine's column", rows)
        excerpt, marker = rows[at - 3], rows[at - 2]
        check(marker.strip() == "^", "no marker", rows)
        check(excerpt[marker.index("^")] == "*", "the marker is not under the *", rows)
        term.type(":quit")
        term.keys("Enter")
        check(term.exit_status() == "exit 0", ":quit")
    finally:
        term.close()


def history_file_lines(path):
    with open(path, encoding="utf-8") as f:
        return f.read().split("\n")


def second_session(program, workdir, env):
    """The history of the first session is there: Up recalls its last line."""
    term = Terminal(program, workdir, env)
    try:
        term.wait("the prompt", lambda s: s if s[0] == ">" else None)
        term.keys("Up")
        term.wait("the last line of the last session",
                  lambda s: s if s[0] == "> :help" else None)
        term.keys("C-u")
        term.type(":q")
        term.keys("Enter")
        check(term.exit_status() == "exit 0", ":q")
    finally:
        term.close()


def unwritable_history(program, workdir, env):
    """A state directory that cannot be made is reported once; the session
    goes on."""
    blocker = os.path.join(workdir, "blocker")
    with open(blocker, "w") as f:
        f.write("a file, not a directory\n")
    env = dict(env, XDG_STATE_HOME=blocker)
    term = Terminal(program, workdir, env)
    try:
        screen = term.wait("the prompt", lambda s: s if term.prompts(s) else None)
        report = "".join(screen[:term.prompts(screen)[0]])  # it may take more than one row
        check(report.startswith("velmora-eval: the history cannot be kept in " + blocker),
              "the report before the first prompt", screen)
        check(term.enter("1+1") == ["> 1+1", "2", ">"], "the answer", term.screen())
        check(term.enter("2+2") == ["> 2+2", "4", ">"], "no second report", term.screen())
        term.keys("C-d")
        check(term.exit_status() == "exit 0", "Ctrl-D")
    finally:
        term.close()


def signals(program, workdir, env):
    """A signal sent to the session alone stays with it: its parent shell,
    which traps SIGINT and would die of SIGTERM, goes on. SIGINT drops the
    line being typed; SIGTERM and SIGHUP end the session, its lines saved."""
    parent = 'trap "echo parent-trapped" INT; "$@"; echo "after $?"'
    for name, signal, status in (("SIGTERM", 15, 143), ("SIGHUP", 1, 129)):
        term = Terminal(["bash", "-c", parent, "bash"] + program, workdir, env)
        try:
            term.wait_prompt()
            pid = term.session_pid()
            check(term.enter("%d+1" % signal)[-2] == str(signal + 1), "a line", term.screen())
            term.type("7*7")
            term.wait("the typed line", lambda s: s if s[term.prompts(s)[-1]] == "> 7*7" else None)
            before = len(term.prompts(term.screen()))
            os.kill(pid, 2)
            term.wait("a new prompt", lambda s: s if len(term.prompts(s)) > before and
                      s[term.prompts(s)[-1]] == ">" else None)
            check(term.enter("%0*2")[-2] == str(2 * (signal + 1)), "after SIGINT", term.screen())
            os.kill(pid, signal)
            screen = term.wait("the parent going on",
                               lambda s: s if any(r.startswith("after") for r in s) else None)
            check("after %d" % status in screen, name + ": the exit status", screen)
            check("parent-trapped" not in screen, name + ": the parent got a signal", screen)
        finally:
            term.close()
        history = os.path.join(env["HOME"], ".local", "state", "velmora", "history")
        lines = history_file_lines(history)
        check("%0*2" in lines and "7*7" not in lines, name + ": the history %r" % lines[-3:])


def answers_apart(program, workdir, env):
    """Standard output redirected: the answers go there alone; prompt, line,
    marker and errors stay on the terminal. A failed write of an answer is
    said, and ends the session with 3."""
    answers = os.path.join(workdir, "answers.txt")
    term = Terminal(program, workdir, env, stdout=answers)
    try:
        term.wait_prompt()
        check(term.enter("1+1") == ["> 1+1", ">"], "the answer is not on the terminal",
              term.screen())
        rows = term.enter("2+*3")
        marker_under(rows, "*")
        check(rows[2:4] == [SYNTAX, WHERE + "1:3"], "the error on the terminal", rows)
        check(term.enter(":degrees")[-2] == "angles in degrees", "a notice", term.screen())
        term.enter("sin(90)")
        term.keys("C-d")
        check(term.exit_status() == "exit 0", "Ctrl-D")
    finally:
        term.close()
    with open(answers) as f:
        check(f.read() == "2\n1\n", "the answers file")

    term = Terminal(program, workdir, env, stdout="/dev/full")
    try:
        term.wait_prompt()
        term.type("1+1")
        term.keys("Enter")
        term.wait("the report", lambda s: s if "velmora-eval: writing the answer failed: "
                  "No space left on device" in s else None)
        check(term.exit_status() == "exit 3", "the exit status after a failed write")
    finally:
        term.close()


def no_terminal(program, env):
    """From a pipe, with no FORMULA, the usage error comes at once, though the
    pipe stays open."""
    process = subprocess.Popen(program, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, env=env)
    try:
        process.stdin.write(b"1+1\n")
        process.stdin.flush()
    except BrokenPipeError:
        pass  # it has ended already
    try:
        status = process.wait(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        process.kill()
        raise Failure("velmora-eval waited for its piped input")
    out, err = process.stdout.read(), process.stderr.read()
    try:
        process.stdin.close()
    except BrokenPipeError:
        pass
    check(status == 2, "exit %d, not 2" % status)
    check(out == b"", "it printed %r" % out)
    check(err == b"velmora-eval: FORMULA is missing (see velmora-eval --help)\n",
          "stderr was %r" % err)


def main():
    program = sys.argv[1:]
    if shutil.which("tmux") is None:
        print("SKIPPED: tmux is not installed (scripts/install-deps.sh installs it)")
        return 77
    with tempfile.TemporaryDirectory() as workdir:
        env = session_env(workdir)
        home = env["HOME"]
        try:
            no_terminal(program, env)
            first_session(program, workdir, env)
            history = os.path.join(home, ".local", "state", "velmora", "history")
            check(os.path.exists(history), "no history file at " + history)
            lines = history_file_lines(history)
            for line in ("2+3", "%0*2", "2+*3", ":degrees", "sin(90)", ":help"):
                check(line in lines, "the history file lacks %r: %r" % (line, lines))
            check("7*7" not in lines, "the line abandoned with Ctrl-C is in the history")
            second_session(program, workdir, env)
            state = os.path.join(workdir, "state")
            wrapped_line(program, workdir, dict(env, XDG_STATE_HOME=state))
            check(os.path.exists(os.path.join(state, "velmora", "history")),
                  "XDG_STATE_HOME was not used")
            unwritable_history(program, workdir, env)
            signals(program, workdir, env)
            answers_apart(program, workdir, env)
        except Failure as failure:
            print("FAIL: %s" % failure)
            return 1
    print("interactive session: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
