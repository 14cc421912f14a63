"""The keys of velmora-eval's session in a real terminal (tmux): the escape
sequences that terminals send for Home, End, Delete and word movements, Tab
completion and pasted TABs, Ctrl-R with Cyrillic, a resize while typing,
and %0 and the words a person types to leave.

    interactive_keys_test.py VELMORA_EVAL

Exit code 77 means tmux is not installed (scripts/install-deps.sh installs it).
"""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from session_terminal import SYNTAX, WHERE, Failure, check, Terminal, marker_under, session_env

HOME = [b"\x1b[1~", b"\x1b[7~", b"\x1b[H", b"\x1bOH"]
END = [b"\x1b[4~", b"\x1b[8~", b"\x1b[F", b"\x1bOF"]
WORD_LEFT = [b"\x1b[1;5D", b"\x1b[5D", b"\x1bOd", b"\x1b[1;3D", b"\x1b\x1b[D"]
WORD_RIGHT = [b"\x1b[1;5C", b"\x1b[5C", b"\x1bOc", b"\x1b[1;3C", b"\x1b\x1b[C"]
DELETE = b"\x1b[3~"


def key_sequences(program, workdir, env):
    """Each row: text and key sequences in turn, then Enter; the answer."""
    cases = []
    for seq in HOME:
        cases.append(("Home " + repr(seq), ["23", seq, "1"], "123"))
    for seq in END:
        cases.append(("End " + repr(seq), ["12", HOME[0], seq, "3"], "123"))
    for seq in WORD_LEFT:
        cases.append(("word left " + repr(seq), ["11+22", seq, "9"], "933"))  # 11+922
    for seq in WORD_RIGHT:
        cases.append(("word right " + repr(seq), ["11+22", HOME[0], seq, "9"], "141"))  # 119+22
    cases.append(("Delete", ["12", HOME[0], DELETE], "2"))
    cases.append(("Delete at the end", ["12", DELETE], "12"))
    term = Terminal(program, workdir, env)
    try:
        term.wait_prompt()
        for name, parts, answer in cases:
            before = len(term.prompts(term.screen()))
            for part in parts:
                if isinstance(part, bytes):
                    term.hex(part)
                else:
                    term.type(part)
            term.keys("Enter")
            rows = term.answer(before)
            check(rows[-2] == answer and "~" not in rows[0] and ";" not in rows[0],
                  name + " gave " + repr(rows), term.screen())
        # Delete on an empty line ends nothing.
        term.hex(DELETE)
        check(term.enter("1+1")[-2] == "2", "after Delete on an empty line", term.screen())
        term.keys("C-d")
        check(term.exit_status() == "exit 0", "Ctrl-D")
    finally:
        term.close()


def tab_completion(program, workdir, env):
    term = Terminal(program, workdir, env)
    try:
        term.wait_prompt()
        # One match completes; sqr and sqrt agree as far as "sqr".
        before = len(term.prompts(term.screen()))
        term.type("sq")
        term.keys("Tab")
        term.wait("sq completed", lambda s: s if s[term.prompts(s)[-1]] == "> sqr" else None)
        term.type("t(16)+ab")
        term.keys("Tab")
        term.wait("ab completed", lambda s: s if s[term.prompts(s)[-1]] == "> sqrt(16)+abs" else None)
        term.type("(-1)")
        term.keys("Enter")
        check(term.answer(before)[-2] == "5", "sqrt(16)+abs(-1)", term.screen())

        # Several are listed under the line, which stays as it was.
        term.type("1+arcc")
        term.keys("Tab")
        screen = term.wait("the list", lambda s: s if "arccos  arcctg  arcch  arccth" in s else None)
        at = screen.index("arccos  arcctg  arcch  arccth")
        check(screen[at + 1] == "> 1+arcc", "the line below the list", screen)
        term.keys("C-u")

        # A command at the start of the line.
        before = len(term.prompts(term.screen()))
        term.type(":deg")
        term.keys("Tab")
        term.wait(":deg completed", lambda s: s if s[term.prompts(s)[-1]] == "> :degrees" else None)
        term.keys("Enter")
        check(term.answer(before)[-2] == "angles in degrees", ":degrees", term.screen())

        # Behind a number Tab is a TAB, which the engine reads as it does in a
        # batch: 12<TAB>3 is two numbers.
        before = len(term.prompts(term.screen()))
        term.type("12")
        term.keys("Tab")
        term.type("3")
        term.keys("Enter")
        rows = term.answer(before)
        check(rows[2:4] == [SYNTAX, WHERE + "1:4"], "12<TAB>3", rows)

        # A pasted TAB stays a TAB: no list, and the engine gets it.
        before = len(term.prompts(term.screen()))
        term.paste("1+e\t*2")
        term.keys("Enter")
        rows = term.answer(before)
        check(rows[-2] == "6.43656365691809" and len(rows) == 3, "the paste 1+e<TAB>*2", rows)
        term.keys("C-d")
        check(term.exit_status() == "exit 0", "Ctrl-D")
    finally:
        term.close()


def search_cyrillic(program, workdir, env):
    term = Terminal(program, workdir, env)
    try:
        term.wait_prompt()
        term.enter("1 + Жара")
        term.enter("2+2")
        term.enter("Ёж*2")
        # Ctrl-R then Ж: the newest line that holds it.
        term.keys("C-r")
        term.type("Ж")
        term.wait("the line found",
                  lambda s: s if "(search)'Ж': 1 + Жара" in s else None)
        term.type("ар")
        term.wait("the line still found",
                  lambda s: s if "(search)'Жар': 1 + Жара" in s else None)
        before = len(term.prompts(term.screen()))
        term.keys("Enter")
        rows = term.answer(before)
        check(rows[0] == "> 1 + Жара", "the line run", rows)
        marker_under(rows, "Ж")
        # A new search starts from the newest line again; Ctrl-G leaves it.
        term.type("7")
        term.keys("C-r")
        term.type("ж")
        term.wait("ж found", lambda s: s if "(search)'ж': Ёж*2" in s else None)
        term.keys("C-g")
        term.wait("the line before the search",
                  lambda s: s if s[term.prompts(s)[-1]] == "> 7" else None)
        term.keys("C-u")
        term.keys("C-d")
        check(term.exit_status() == "exit 0", "Ctrl-D")
    finally:
        term.close()


def resize_while_typing(program, workdir, env):
    """A line that wraps at 30 columns, the window widened to 60 while it is
    typed: the line shows whole on one row and the answer below it."""
    term = Terminal(program, workdir, env, width=30, height=20)
    try:
        term.wait_prompt()
        formula = "1+" * 20 + "1"
        term.type(formula)
        term.wait("the wrapped line", lambda s: s if any(r.endswith("+1+1+1") and not r.startswith(">")
                                                          for r in s) else None)
        term.tmux("resize-window", "-x", "60", "-y", "20")
        # The window shows the line once, whole on one row.
        term.wait("the line on one row",
                  lambda s: s if [r for r in s if r] == ["> " + formula] else None, term.visible)
        term.type("+1")
        term.keys("Enter")
        term.wait("the answer below the line",
                  lambda s: s if [r for r in s if r] == ["> " + formula + "+1", "22", ">"] else None,
                  term.visible)
        # And back to 30 columns, where it wraps again.
        term.keys("C-l")
        term.type(formula)
        term.tmux("resize-window", "-x", "30", "-y", "20")
        line = "> " + formula
        rows = [line[k:k + 30] for k in range(0, len(line), 30)]
        term.wait("the line on two rows",
                  lambda s: s if [r for r in s if r] == rows else None, term.visible)
        term.type("+2")
        term.keys("Enter")
        line += "+2"
        rows = [line[k:k + 30] for k in range(0, len(line), 30)] + ["23", ">"]
        term.wait("the answer below the line",
                  lambda s: s if [r for r in s if r] == rows else None, term.visible)
        term.keys("C-d")
        check(term.exit_status() == "exit 0", "Ctrl-D")
    finally:
        term.close()


def last_answer(program, workdir, env):
    """%0 is the last answer printed: as printed with --integer, and kept by
    lines that fail, typos and commands."""
    term = Terminal(program + ["--integer"], workdir, env)
    try:
        term.wait_prompt()
        check(term.enter("5/2")[-2] == "2", "5/2", term.screen())
        check(term.enter("%0*2")[-2] == "4", "%0*2 takes the 2 printed", term.screen())
        term.enter("1/0")
        term.enter(":bogus")
        check(term.enter("quit")[-2] == "to end the session, type :quit or press Ctrl-D",
              "quit", term.screen())
        check(term.enter("exit")[-2] == "to end the session, type :quit or press Ctrl-D",
              "exit", term.screen())
        check(term.enter("help")[-2] == "for help, type :help", "help", term.screen())
        check(term.enter("# a comment %0+1") == ["> # a comment %0+1", ">"], "a comment",
              term.screen())
        check(term.enter("Дом+中")[-2].startswith("the engine reads"), "refused", term.screen())
        check(term.enter("%0+1")[-2] == "5", "%0 after failures", term.screen())
        term.type(":quit")
        term.keys("Enter")
        check(term.exit_status() == "exit 0", ":quit")
    finally:
        term.close()


def main():
    program = sys.argv[1:]
    if shutil.which("tmux") is None:
        print("SKIPPED: tmux is not installed (scripts/install-deps.sh installs it)")
        return 77
    with tempfile.TemporaryDirectory() as workdir:
        env = session_env(workdir)
        try:
            for scenario in (key_sequences, tab_completion, search_cyrillic,
                             resize_while_typing, last_answer):
                scenario(program, workdir, env)
        except Failure as failure:
            print("FAIL: %s" % failure)
            return 1
    print("session keys: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
