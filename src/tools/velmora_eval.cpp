// velmora-eval: evaluates formulas with the MathParse engine from the shell.
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "links/EventLink.h"
#include "tools/BatchHelpers.h"
#include "tools/BatchMode.h"
#include "tools/EvalOptions.h"
#include "tools/FdOutput.h"
#include "tools/FormulaRunner.h"
#include "tools/InteractiveSession.h"
#include "tools/StopSignals.h"
#include "values/Cp1251.h"
#include "values/FloatFault.h"
#include "values/NumberText.h"

#ifndef VELMORA_VERSION
#error "VELMORA_VERSION must be defined by the build"
#endif

namespace {

using namespace velmora;

// These values are part of what kHelp promises under "Exit status", so a change here needs the
// same change there. Scripts can tell a formula that failed (1) from a call that was wrong (2) and
// from output that got lost (3).
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitIo = 3;

constexpr char kHelp[] = R"(Usage: velmora-eval [OPTIONS] FORMULA [ARG...]
       velmora-eval [OPTIONS] --batch
       velmora-eval [OPTIONS] [--interactive]

Evaluates FORMULA with the Velmora formula engine and prints the result.
%1, %2, ... in FORMULA stand for the ARGs, read as numbers; %0 is the result
before the calculation (0, or the --default value).

Options (before FORMULA; "--" ends them, so a FORMULA may begin with "-",
as in velmora-eval -- -2+3):
  --degrees     trigonometric functions take and give degrees, not radians
  --integer     print the engine's Integer result: the result rounded to a
                64-bit integer, ties to even, of which the low 32 bits are
                kept as a signed number (--integer 3e9 prints -1294967296)
  --default X   the result before the calculation, a number such as 2.5 or
                -1e3 (0)
  --fixed W,P   print the result with P decimals, filled with spaces on the
                left to at least W characters: W and P are integers, W at
                most 255 (below 0 counts as 0), P at most 216; a negative P
                prints the scientific form, such as " 1.2E+0004", with W-8
                digits (2 to 18); so do magnitudes of 10^36 and more
  --batch       evaluate the cases on standard input, one per line
  --jobs N      with --batch, answer on at most N threads (by default as
                many as the processors this process may run on, up to 16);
                the answers are the same, in the same order
  -i, --interactive
                a session: a prompt, one formula per line, the answer below
                it (the default with no FORMULA when standard input is a
                terminal; without one, a missing FORMULA is a usage error)
  -h, --help    show this help and exit
  -V, --version show the version and exit

On failure the engine's error message is printed on standard error: the
kind of error and its line:column position in FORMULA.

Batch format: every input line is one case: the formula, then its ARG texts,
separated by TAB characters. Within a field \t, \r, \n and \\ stand for TAB,
CR, LF and a backslash. Every input line gives exactly one output line:
  ok TEXT            the result, printed as in single mode
  syntax LINE:COL    a syntax error at that position of the formula
  calc LINE:COL      a calculation error at that position
  usage MESSAGE      a line that is no valid case: not UTF-8, a character
                     that Windows-1251 lacks, an unknown escape, a formula
                     longer than 32766 bytes or a line longer than 1 MiB
                     (1048576 bytes, not counting the line end)
Answers are written in whole lines. The first failed write ends the run;
SIGINT and SIGTERM end it after the line in hand.

Session: %0 is the last answer printed (as printed: the integer with
--integer; before the first, the --default value); a line that fails leaves
it as it was. An error is pointed at with a ^ under the formula. Answers go
to standard output, everything else (prompt and line when standard output
is no terminal, errors, notices) to standard error. Up and Down recall
earlier lines, Ctrl-R searches them, Tab completes names and commands,
Ctrl-C drops the line being typed, SIGTERM and SIGHUP end the session (exit
status 143 and 129). The newest 1000 lines are kept in
$XDG_STATE_HOME/velmora/history (by default ~/.local/state/velmora/history),
in a directory that is the user's own and closed to others. A line that
starts with # is a comment. Commands: :help, :degrees, :radians, :fixed W,P,
:plain, :quit (or Ctrl-D).
  $ velmora-eval
  > 2+3
  5
  > %0*2
  10
  > 2+*3
      ^
  Ошибка синтаксиса в элементе MathParser
  Обнаружена в строке:позиции - 1:3

Texts are UTF-8; the engine works in Windows-1251 (Cyrillic).

Exit status: 0 success (in batch mode: all input read; a session: ended);
1 the formula failed; 2 usage error; 3 read or write error; 130 and 143
batch stopped by SIGINT and SIGTERM; 143 and 129 a session ended by SIGTERM
and SIGHUP.
)";

// Returns the status as well as printing, so that a caller can leave with a single return
// statement.
int Usage(std::string_view message) {
    // The precision bounds the print because a string_view need not end in a null byte.
    std::fprintf(stderr, "velmora-eval: %.*s\n", static_cast<int>(message.size()), message.data());
    return kExitUsage;
}

// `what` names the input at fault and becomes the start of the message, as in "ARG 2 is not UTF-8,
// ...". On success `error` is left as it was.
bool ToCp1251(std::string_view utf8, std::string& out, std::string_view what, std::string& error) {
    if (Utf8ToCp1251(utf8, out)) return true;
    error = std::string(what) + " is not UTF-8, or holds a character that Windows-1251 lacks";
    return false;
}

// Writes `text` to standard output; a failed write is reported with what
// was being written and the system's reason, and gives exit status 3.
int WriteOut(std::string_view text, std::string_view what, int status) {
    FdOutput out(STDOUT_FILENO);
    out.Append(text);
    out.Flush();
    // Asked only after Flush, so that a failure counts whether it came up while appending or while
    // flushing. The caller's `status` survives only when everything went out.
    if (!out.Failed()) return status;
    std::fprintf(stderr, "velmora-eval: writing the %.*s failed: %s\n", static_cast<int>(what.size()),
                 what.data(), std::strerror(out.Error()));
    return kExitIo;
}

// Needs at least one positional, the formula; main turns an empty list away beforehand. Without
// that check positional[0] would not exist and size() - 1 would wrap round to a huge count. The
// links have to be active by now as well.
int RunSingle(const EvalOptions& options, const EvalSettings& settings) {
    std::string formula, error;
    if (!ToCp1251(options.positional[0], formula, "FORMULA", error)) return Usage(error);
    std::vector<std::string> args(options.positional.size() - 1);
    for (std::size_t k = 0; k < args.size(); ++k) {
        // The number in the message is the one the formula uses: positional[1] becomes args[0], is
        // reported as ARG 1 and is read as %1. For the call '%1*%2' 6 7, args holds two texts, "6"
        // and "7".
        if (!ToCp1251(options.positional[k + 1], args[k], "ARG " + std::to_string(k + 1), error)) {
            return Usage(error);
        }
    }

    FormulaRunner runner(settings);
    CaseResult result;
    try {
        // The views point into the strings of `args`, which must therefore stay unchanged until
        // Run returns. With no ARG the list is empty and Run gets a count of 0.
        const std::vector<std::string_view> views(args.begin(), args.end());
        // Run receives the converted text, in which a Cyrillic letter takes one byte and not the
        // two it has in UTF-8.
        runner.Run(formula, views.data(), views.size(), result);
    } catch (const std::length_error&) {
        return Usage("FORMULA is longer than 32766 bytes");
    } catch (const std::invalid_argument& e) {
        return Usage(e.what());
    }
    // A formula that succeeds can still end in status 3, when its answer cannot be written.
    if (result.kind == CaseKind::Ok) return WriteOut(result.text + '\n', "result", 0);
    // On standard error, so that a result captured from standard output is
    // never an error text.
    std::fputs((result.Message() + '\n').c_str(), stderr);
    return kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
    EvalOptions options;
    std::string error;
    if (!ParseEvalOptions(argc, argv, options, error)) return Usage(error);
    // Help and version come before the checks for options that exclude each other, so --help
    // together with --jobs 4 still prints the help. An error from the parser comes first, though.
    if (options.help) return WriteOut(kHelp, "help", 0);
    if (options.version) return WriteOut("velmora-eval " VELMORA_VERSION "\n", "version", 0);
    // A value of 0 counts as no --jobs at all, here and where the helpers are chosen below.
    if (options.jobs != 0 && !options.batch) return Usage("--jobs goes with --batch");
    if (options.batch && !options.positional.empty()) {
        return Usage("--batch takes its cases from standard input, not from the command line");
    }
    // With no FORMULA on a terminal, a session; scripts never wait for one.
    const bool session = options.interactive ||
                         (!options.batch && options.positional.empty() && isatty(STDIN_FILENO));
    // Only an explicit --interactive can get here with a conflict, since the automatic choice
    // above already demands no --batch and no FORMULA.
    if (session && (options.batch || !options.positional.empty())) {
        return Usage("--interactive reads its formulas from the terminal, not --batch or FORMULA");
    }
    if (!session && !options.batch && options.positional.empty()) {
        return Usage("FORMULA is missing (see velmora-eval --help)");
    }

    EvalSettings settings;
    settings.degrees = options.degrees;
    settings.integer = options.integer;
    settings.fixed = options.fixed;
    settings.width = options.width;
    settings.decimals = options.decimals;
    // Without --default, defaultResult keeps the value EvalSettings starts with.
    if (options.hasDefault) {
        std::string text;
        if (!ToCp1251(options.defaultText, text, "the --default value", error)) return Usage(error);
        try {
            settings.defaultResult = TextToReal(text);
        } catch (const FloatFault&) {
            return Usage("the --default value lies beyond the range of a real number");
        }
    }

    // Has to come before all three ways of evaluating below. It stands after the option checks, so
    // a call refused there, or one for help or version, never gets this far.
    ActivateLinks();
    if (session) return RunInteractive(settings);
    if (!options.batch) return RunSingle(options, settings);
    // For the batch alone: a single formula keeps the usual action of Ctrl-C, and the session has
    // its own handling. It must precede RunBatch, as StopSignal() stays 0 without it. A signal
    // that arrives while idle exits at once with 128 plus its number: 130 for SIGINT (2), 143 for
    // SIGTERM (15).
    CatchStopSignals();
    std::string failure;
    // Helpers are the threads besides this one: --jobs 4 gives 3 and --jobs 1 gives none. The test
    // for 0 also keeps the subtraction from turning into a huge unsigned count.
    const unsigned helpers = options.jobs != 0 ? static_cast<unsigned>(options.jobs - 1) : DefaultBatchHelpers();
    const int status = RunBatch(STDIN_FILENO, STDOUT_FILENO, settings, true, &failure, helpers);
    // The message goes to standard error, so standard output carries nothing but answer lines. It
    // does not alter the status, which RunBatch alone decides.
    if (!failure.empty()) std::fprintf(stderr, "velmora-eval: %s\n", failure.c_str());
    return status;
}
