#include "tools/InteractiveSession.h"

#include <csignal>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <stdexcept>
#include <string>

#include <histedit.h>
#include <langinfo.h>
#include <unistd.h>

#include "tools/ErrorMarker.h"
#include "tools/EvalOptions.h"
#include "tools/SessionCommand.h"
#include "tools/SessionHistory.h"
#include "values/Cp1251.h"

namespace velmora {

namespace {

constexpr char kPrompt[] = "> ";
constexpr int kPromptWidth = 2;

constexpr char kHelp[] =
    R"(Type a formula and press Enter; the answer is printed below it.
%0 is the previous answer (after an error: the --default value, 0 unless
given). Up and Down recall earlier lines, Ctrl-R searches them.

Commands:
  :help        this text
  :degrees     trigonometric functions take and give degrees
  :radians     ... radians
  :fixed W,P   print answers with P decimals, at least W characters wide
  :plain       print answers plainly again
  :quit        end the session (so does Ctrl-D)
)";

const char* Prompt(EditLine*) { return kPrompt; }

volatile std::sig_atomic_t interrupted = 0;
void OnInterrupt(int) { interrupted = 1; }

// Ctrl-C abandons the line being typed, as in a shell, rather than the
// session. No SA_RESTART: the editor's read returns and el_gets with it.
void CatchInterrupt() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

// The terminal speaks UTF-8: the editor reads and shows it as such whatever
// the locale names.
void UseUtf8() {
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// Where the first character that has no cp1251 form (or is no UTF-8 at
// all) lies: its index in characters, and its bytes.
std::size_t FirstUnconvertible(std::string_view line, std::string_view& character) {
    std::string out;
    std::size_t count = 0, i = 0;
    while (i < line.size()) {
        std::size_t n = 1;
        while (i + n < line.size() && (static_cast<unsigned char>(line[i + n]) & 0xC0) == 0x80) ++n;
        character = line.substr(i, n);
        if (!Utf8ToCp1251(character, out)) break;
        i += n;
        ++count;
    }
    return count;
}

bool IsUtf8(std::string_view character) {
    std::mbstate_t state{};
    wchar_t wc;
    return std::mbrtowc(&wc, character.data(), character.size(), &state) == character.size();
}

class Session {
public:
    explicit Session(const EvalSettings& settings);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void Run();

private:
    // Returns false for :quit.
    bool Handle(const std::string& line);
    void Evaluate(const std::string& line);
    void Point(const std::string& line, std::size_t index);
    int Columns();

    FormulaRunner runner_;
    EditLine* editor_;
    // Whether the editor works: on a terminal (standard input and output) it
    // shows the prompt and the line, and the history is kept; otherwise lines
    // are read as they come and nothing shows them.
    bool editing_;
    std::unique_ptr<SessionHistory> history_;
};

Session::Session(const EvalSettings& settings)
    : runner_(settings), editor_(el_init("velmora-eval", stdin, stdout, stderr)) {
    // The editor works only then; it says so nowhere.
    editing_ = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
    history_ = editing_ ? std::make_unique<SessionHistory>(
                              HistoryDirectory(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")),
                              stderr)
                        : std::make_unique<SessionHistory>();
    runner_.KeepResult();
    el_set(editor_, EL_EDITOR, "emacs");
    el_set(editor_, EL_PROMPT, Prompt);
    el_set(editor_, EL_SIGNAL, 1);
    el_set(editor_, EL_HIST, history, history_->Handle());
    el_set(editor_, EL_BIND, "^R", "em-inc-search-prev", nullptr);
    el_source(editor_, nullptr);  // the user's ~/.editrc, if any
}

Session::~Session() { el_end(editor_); }

void Session::Run() {
    for (;;) {
        int count = 0;
        interrupted = 0;
        const char* read = el_gets(editor_, &count);
        if (interrupted) {
            std::fputc('\n', stdout);
            continue;
        }
        if (!read || count <= 0) break;
        std::string line(read, count);
        if (line.back() == '\n') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        history_->Add(line);
        if (!Handle(line)) return;
        std::fflush(stdout);
    }
    if (editing_) std::fputc('\n', stdout);  // Ctrl-D leaves the cursor behind the prompt
}

bool Session::Handle(const std::string& line) {
    const SessionCommand command = ParseSessionCommand(line);
    EvalSettings& settings = runner_.Settings();
    if (command.kind != SessionCommandKind::Formula && command.kind != SessionCommandKind::Fixed &&
        !command.argument.empty()) {
        std::puts("this command takes no value (see :help)");
        return true;
    }
    switch (command.kind) {
    case SessionCommandKind::Formula:
        Evaluate(line);
        break;
    case SessionCommandKind::Help:
        std::fputs(kHelp, stdout);
        break;
    case SessionCommandKind::Degrees:
    case SessionCommandKind::Radians:
        settings.degrees = command.kind == SessionCommandKind::Degrees;
        std::printf("angles in %s\n", settings.degrees ? "degrees" : "radians");
        break;
    case SessionCommandKind::Fixed:
        if (!ParseFixedValue(command.argument, settings.width, settings.decimals)) {
            std::puts(":fixed wants W,P, two integers");
            break;
        }
        settings.fixed = true;
        std::printf("answers with %d decimals, at least %d characters wide\n", settings.decimals,
                    settings.width);
        break;
    case SessionCommandKind::Plain:
        settings.fixed = false;
        std::puts("answers printed plainly");
        break;
    case SessionCommandKind::Quit:
        return false;
    }
    return true;
}

void Session::Evaluate(const std::string& line) {
    std::string formula;
    if (!Utf8ToCp1251(line, formula)) {
        std::string_view character;
        Point(line, FirstUnconvertible(line, character));
        std::puts(IsUtf8(character)
                      ? "the engine reads Windows-1251 (Cyrillic), which lacks this character"
                      : "this is not UTF-8");
        return;
    }
    CaseResult result;
    try {
        runner_.Run(formula, nullptr, 0, result);
    } catch (const std::length_error&) {
        std::puts("the formula is longer than 32766 bytes");
        return;
    }
    if (result.kind == CaseKind::Ok) {
        std::puts(result.text.c_str());
        return;
    }
    Point(line, static_cast<std::size_t>(result.offset));
    std::puts(result.Message().c_str());
    if (line.find_first_not_of(" \t") == line.find(':')) std::puts("(:help lists the commands)");
}

void Session::Point(const std::string& line, std::size_t index) {
    if (editing_) {
        std::fputs(ErrorMarker(line, index, kPromptWidth, Columns()).c_str(), stdout);
        return;
    }
    // Nothing echoed the line: it goes above its marker.
    std::printf("%s\n%s", line.c_str(), ErrorMarker(line, index, 0, 0).c_str());
}

int Session::Columns() {
    int columns = 0;
    if (el_get(editor_, EL_GETTC, "co", &columns) != 0) return 0;
    return columns;
}

}  // namespace

int RunInteractive(const EvalSettings& settings) {
    UseUtf8();
    CatchInterrupt();
    {
        Session session(settings);
        session.Run();
    }
    return std::fflush(stdout) != 0 || std::ferror(stdout) ? 3 : 0;
}

}  // namespace velmora
