#include "tools/InteractiveSession.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <stdexcept>
#include <string>

#include <langinfo.h>
#include <unistd.h>

#include "tools/BatchMode.h"
#include "tools/ErrorMarker.h"
#include "tools/EvalOptions.h"
#include "tools/FdOutput.h"
#include "tools/LineEditor.h"
#include "tools/LineReader.h"
#include "tools/SessionCommand.h"
#include "tools/SessionHistory.h"
#include "tools/SessionSignals.h"
#include "values/Cp1251.h"

namespace velmora {

namespace {

constexpr char kHelp[] =
    R"(Type a formula and press Enter; the answer is printed below it.
%0 is the last answer printed (as printed: the integer with --integer); a
line that fails leaves it as it was. Up and Down recall earlier lines, Ctrl-R
searches them, Tab completes the names of functions, constants and commands.
A line that starts with # is a comment.

Commands:
  :help        this text
  :degrees     trigonometric functions take and give degrees
  :radians     ... radians
  :fixed W,P   print answers with P decimals, at least W characters wide
  :plain       print answers plainly again
  :quit        end the session (so does Ctrl-D)
)";

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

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

std::string_view Trim(std::string_view s) {
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

class Session {
public:
    Session(const EvalSettings& settings, bool editing);

    // The exit status.
    int Run();

private:
    int RunEditor();
    int RunPipe();
    // Returns false for :quit.
    bool Handle(std::string_view line);
    void Evaluate(const std::string& line);
    void Answer(const std::string& text);
    bool Flushed();
    void Notice(const char* text);
    void Point(const std::string& line, std::size_t index);

    FormulaRunner runner_;
    // %0: the last answer printed.
    double last_;
    // On a terminal the editor shows the prompt and the line, on standard
    // output when it is the terminal, else on standard error; the history is
    // kept. Otherwise lines are read as they come and nothing shows them.
    std::unique_ptr<SessionHistory> history_;
    std::unique_ptr<LineEditor> editor_;
    std::FILE* screen_ = stderr;
    // The answers; from a pipe they go out in blocks, before each wait for
    // more input, and before anything is said on standard error.
    FdOutput out_{STDOUT_FILENO};
    int writeError_ = 0;
};

Session::Session(const EvalSettings& settings, bool editing)
    : runner_(settings), last_(settings.defaultResult) {
    if (!editing) return;
    screen_ = isatty(STDOUT_FILENO) ? stdout : stderr;
    history_ = std::make_unique<SessionHistory>(
        HistoryDirectory(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")), stderr);
    editor_ = std::make_unique<LineEditor>(screen_, *history_);
}

int Session::Run() { return editor_ ? RunEditor() : RunPipe(); }

int Session::RunEditor() {
    for (;;) {
        std::string line;
        switch (editor_->ReadLine(line)) {
        case LineEditor::Read::Line: break;
        case LineEditor::Read::Interrupted: continue;
        case LineEditor::Read::Stopped: return 128 + SessionStopSignal();
        case LineEditor::Read::End:
            std::fputc('\n', screen_);  // Ctrl-D leaves the cursor behind the prompt
            return 0;
        }
        if (Trim(line).empty()) continue;
        const bool more = Handle(line);
        // Saved once the answer is out.
        history_->Add(line);
        if (writeError_ != 0) return 3;
        if (!more) return 0;
    }
}

// Lines from a pipe or a file: read in blocks, as long as a batch's lines.
int Session::RunPipe() {
    LineReader reader(STDIN_FILENO, kMaxBatchLine + 1, [this] { return Flushed(); });
    std::string_view line;
    bool tooLong = false, first = true;
    while (!out_.Failed() && reader.Next(line, tooLong)) {
        if (first && line.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
            line.remove_prefix(kByteOrderMark.size());
        }
        first = false;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (tooLong || line.size() > kMaxBatchLine) {
            Notice("velmora-eval: the line is longer than 1048576 bytes\n");
            continue;
        }
        if (Trim(line).empty()) continue;
        if (!Handle(line)) break;
    }
    if (!Flushed()) return 3;
    if (reader.Failed()) {
        std::fprintf(stderr, "velmora-eval: reading the input failed: %s\n",
                     std::strerror(reader.Error()));
        return 3;
    }
    return 0;
}

bool Session::Handle(std::string_view line) {
    const std::string_view text = Trim(line);
    if (text[0] == '#') return true;  // a comment
    if (text == "quit" || text == "exit") {
        Notice("to end the session, type :quit or press Ctrl-D\n");
        return true;
    }
    if (text == "help") {
        Notice("for help, type :help\n");
        return true;
    }
    const SessionCommand command = ParseSessionCommand(line);
    EvalSettings& settings = runner_.Settings();
    if (command.kind != SessionCommandKind::Formula && command.kind != SessionCommandKind::Fixed &&
        !command.argument.empty()) {
        Notice("this command takes no value (see :help)\n");
        return true;
    }
    switch (command.kind) {
    case SessionCommandKind::Formula:
        Evaluate(std::string(line));
        break;
    case SessionCommandKind::Help:
        Notice(kHelp);
        break;
    case SessionCommandKind::Degrees:
    case SessionCommandKind::Radians:
        settings.degrees = command.kind == SessionCommandKind::Degrees;
        Notice(settings.degrees ? "angles in degrees\n" : "angles in radians\n");
        break;
    case SessionCommandKind::Fixed:
        if (!ParseFixedValue(command.argument, settings.width, settings.decimals)) {
            Notice(":fixed wants W,P, two integers\n");
            break;
        }
        settings.fixed = true;
        Notice(FixedNotice(settings.width, settings.decimals).c_str());
        break;
    case SessionCommandKind::Plain:
        settings.fixed = false;
        Notice("answers printed plainly\n");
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
        Notice(IsUtf8(character)
                   ? "the engine reads Windows-1251 (Cyrillic), which lacks this character\n"
                   : "this is not UTF-8\n");
        return;
    }
    CaseResult result;
    runner_.Settings().defaultResult = last_;
    try {
        runner_.Run(formula, nullptr, 0, result);
    } catch (const std::length_error&) {
        Notice("the formula is longer than 32766 bytes\n");
        return;
    }
    if (result.kind == CaseKind::Ok) {
        last_ = result.value;
        Answer(result.text);
        return;
    }
    Point(line, static_cast<std::size_t>(result.offset));
    Notice((result.Message() + '\n').c_str());
    if (line.find_first_not_of(" \t") == line.find(':')) Notice("(:help lists the commands)\n");
}

// On standard output, alone: whatever else the session says goes to
// standard error, so that standard output holds the answers only.
void Session::Answer(const std::string& text) {
    std::fflush(screen_);
    out_.Append(text);
    out_.EndLine();
    if (editor_) Flushed();
}

// Writes out the answers held; false when that failed, which is then said.
bool Session::Flushed() {
    if (writeError_ != 0) return false;
    out_.Flush();
    if (!out_.Failed()) return true;
    writeError_ = out_.Error();
    std::fprintf(stderr, "velmora-eval: writing the answer failed: %s\n", std::strerror(writeError_));
    return false;
}

void Session::Notice(const char* text) {
    Flushed();
    std::fflush(screen_);
    std::fputs(text, stderr);
}

void Session::Point(const std::string& line, std::size_t index) {
    Flushed();
    if (editor_) {
        // Under the line as the editor showed it.
        std::fputs(ErrorMarker(line, index, LineEditor::kPromptWidth, editor_->Columns()).c_str(),
                   screen_);
        std::fflush(screen_);
        return;
    }
    // Nothing echoed the line: it goes above its marker.
    std::fprintf(stderr, "%s\n%s", line.c_str(), ErrorMarker(line, index, 0, 0).c_str());
}

}  // namespace

int RunInteractive(const EvalSettings& settings) {
    UseUtf8();
    // A terminal to type on, and one to show the line.
    const bool editing = isatty(STDIN_FILENO) && (isatty(STDOUT_FILENO) || isatty(STDERR_FILENO));
    if (editing) CatchSessionSignals();
    int status;
    {
        Session session(settings, editing);
        status = session.Run();
    }
    std::fflush(stderr);
    return status;
}

}  // namespace velmora
