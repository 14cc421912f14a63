#include "tools/LineEditor.h"

#include <cerrno>
#include <climits>
#include <cwchar>
#include <cwctype>

#include <unistd.h>

#include "tools/ErrorMarker.h"
#include "tools/SessionCompletion.h"
#include "tools/SessionHistory.h"
#include "tools/SessionSignals.h"

namespace velmora {

namespace {

constexpr char kPrompt[] = "> ";
constexpr wchar_t kSearchKey = 0x12;  // Ctrl-R
// The terminal marks what is pasted, so that a pasted TAB is no completion.
constexpr char kPasteOn[] = "\033[?2004h";
constexpr char kPasteOff[] = "\033[?2004l";

// The sequences terminals send for these keys: xterm, the VT220 family
// (tmux, screen, PuTTY), rxvt.
struct Binding {
    const char* keys;
    const char* function;
};
constexpr Binding kBindings[] = {
    {"\033[1~", "ed-move-to-beg"},   {"\033[7~", "ed-move-to-beg"},
    {"\033[H", "ed-move-to-beg"},    {"\033OH", "ed-move-to-beg"},
    {"\033[4~", "ed-move-to-end"},   {"\033[8~", "ed-move-to-end"},
    {"\033[F", "ed-move-to-end"},    {"\033OF", "ed-move-to-end"},
    {"\033[1;5D", "ed-prev-word"},   {"\033[5D", "ed-prev-word"},
    {"\033Od", "ed-prev-word"},      {"\033[1;3D", "ed-prev-word"},
    {"\033\033[D", "ed-prev-word"},  {"\033[1;5C", "em-next-word"},
    {"\033[5C", "em-next-word"},     {"\033Oc", "em-next-word"},
    {"\033[1;3C", "em-next-word"},   {"\033\033[C", "em-next-word"},
    {"\033[3~", "ed-delete-next-char"},
};

std::string Utf8(wchar_t c) {
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    const std::size_t n = std::wcrtomb(bytes, c, &state);
    return n == static_cast<std::size_t>(-1) ? std::string() : std::string(bytes, n);
}

std::size_t CharacterCount(std::string_view s) {
    std::size_t n = 0;
    for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

}  // namespace

LineEditor::LineEditor(std::FILE* screen, SessionHistory& history)
    : screen_(screen),
      history_(history),
      editor_(el_init("velmora-eval", stdin, screen, stderr)),
      reader_(STDIN_FILENO, [this] { Redraw(); }),
      prompt_(kPrompt) {
    el_set(editor_, EL_CLIENTDATA, this);
    el_set(editor_, EL_EDITOR, "emacs");
    el_set(editor_, EL_SIGNAL, 0);
    el_set(editor_, EL_GETCFN, GetCharacter);
    el_set(editor_, EL_PROMPT, Prompt);
    el_set(editor_, EL_HIST, ::history, history.Handle());
    BindKeys();
    el_source(editor_, nullptr);  // the user's ~/.editrc, if any
}

LineEditor::~LineEditor() { el_end(editor_); }

void LineEditor::BindKeys() {
    for (const Binding& b : kBindings) el_set(editor_, EL_BIND, b.keys, b.function, nullptr);
    // Through the wide interface: the narrow one copies the names and never
    // frees the copies.
    el_wset(editor_, EL_ADDFN, L"velmora-complete", L"complete a name or command", OnTab);
    el_set(editor_, EL_BIND, "^I", "velmora-complete", nullptr);
    el_wset(editor_, EL_ADDFN, L"velmora-search", L"search the history", OnSearch);
    el_set(editor_, EL_BIND, "^R", "velmora-search", nullptr);
}

LineEditor& LineEditor::Of(EditLine* editor) {
    void* data = nullptr;
    el_get(editor, EL_CLIENTDATA, &data);
    return *static_cast<LineEditor*>(data);
}

const char* LineEditor::Prompt(EditLine* editor) { return Of(editor).prompt_.c_str(); }

int LineEditor::Columns() {
    int columns = 0;
    if (el_get(editor_, EL_GETTC, "co", &columns) != 0) return 0;
    return columns;
}

LineEditor::Read LineEditor::ReadLine(std::string& line) {
    ClearInterrupt();
    std::fputs(kPasteOn, screen_);
    std::fflush(screen_);
    int count = 0;
    const char* text = el_gets(editor_, &count);
    std::fputs(kPasteOff, screen_);
    if (SessionStopSignal() != 0 || Interrupted()) {
        search_.Stop();
        prompt_ = kPrompt;
        pending_ = 0;
        std::fputc('\n', screen_);
        std::fflush(screen_);
        return SessionStopSignal() != 0 ? Read::Stopped : Read::Interrupted;
    }
    std::fflush(screen_);
    if (!text || count <= 0) return Read::End;
    line.assign(text, static_cast<std::size_t>(count));
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return Read::Line;
}

// The keys for the editor. While a search runs they go to the search, and
// the search key tells the editor to show where it stands.
int LineEditor::GetCharacter(EditLine* editor, wchar_t* character) {
    LineEditor& self = Of(editor);
    if (self.pending_ != 0) {
        *character = self.pending_;
        self.pending_ = 0;
        return 1;
    }
    wchar_t key;
    switch (self.reader_.Next(key)) {
    case TerminalReader::Result::Character: break;
    case TerminalReader::Result::End: return 0;
    case TerminalReader::Result::Signal: errno = EINTR; return -1;
    }
    *character = self.search_.Active() ? self.SearchKey(key) : key;
    return 1;
}

wchar_t LineEditor::SearchKey(wchar_t key) {
    if (key == kSearchKey) {
        search_.Older();
        step_ = SearchStep::Show;
    } else if (key == 0x7F || key == 0x08) {
        search_.Erase();
        step_ = SearchStep::Show;
    } else if (key == 0x07) {  // Ctrl-G
        step_ = SearchStep::Cancel;
    } else if (key >= 0x20 && std::iswprint(static_cast<wint_t>(key))) {
        search_.Type(Utf8(key));
        step_ = SearchStep::Show;
    } else {
        // Any other key takes the line found and then does what it does.
        step_ = SearchStep::Accept;
        pending_ = key;
    }
    return kSearchKey;
}

unsigned char LineEditor::OnSearch(EditLine* editor, int) {
    LineEditor& self = Of(editor);
    if (!self.search_.Active()) {
        self.beforeSearch_ = self.CurrentLine();
        self.step_ = SearchStep::Show;
        self.search_.Start(self.history_.Lines());
    }
    return self.ShowSearch();
}

unsigned char LineEditor::ShowSearch() {
    const SearchStep step = step_;
    step_ = SearchStep::None;
    if (step == SearchStep::Cancel) SetLine(beforeSearch_, beforeSearch_.size());
    if (step == SearchStep::Cancel || step == SearchStep::Accept) {
        search_.Stop();
        prompt_ = kPrompt;
        return CC_REFRESH;
    }
    if (search_.Found()) SetLine(search_.Line(), search_.Offset());
    const bool failed = !search_.Found() && !search_.Pattern().empty();
    prompt_ = std::string(failed ? "(failed search)'" : "(search)'") + search_.Pattern() + "': ";
    return CC_REFRESH;
}

std::string LineEditor::CurrentLine() {
    const LineInfo* line = el_line(editor_);
    return std::string(line->buffer, static_cast<std::size_t>(line->lastchar - line->buffer));
}

// Puts `text` in the place of the line, the cursor at byte `cursor` of it.
void LineEditor::SetLine(const std::string& text, std::size_t cursor) {
    const LineInfoW* line = el_wline(editor_);
    el_cursor(editor_, static_cast<int>(line->lastchar - line->cursor));
    line = el_wline(editor_);
    el_deletestr(editor_, static_cast<int>(line->cursor - line->buffer));
    el_insertstr(editor_, text.c_str());
    el_cursor(editor_, -static_cast<int>(CharacterCount(std::string_view(text).substr(cursor))));
}

unsigned char LineEditor::OnTab(EditLine* editor, int) {
    LineEditor& self = Of(editor);
    if (self.reader_.Pasting()) {
        el_insertstr(editor, "\t");
        return CC_REFRESH;
    }
    const LineInfo* line = el_line(editor);
    const Completion completion =
        Complete(std::string_view(line->buffer, static_cast<std::size_t>(line->cursor - line->buffer)));
    if (completion.tab) {
        el_insertstr(editor, "\t");
        return CC_REFRESH;
    }
    if (!completion.insert.empty()) {
        el_insertstr(editor, completion.insert.c_str());
        return CC_REFRESH;
    }
    if (completion.choices.empty()) return CC_REFRESH_BEEP;
    std::string list;
    for (const std::string_view choice : completion.choices) {
        if (!list.empty()) list += "  ";
        list += choice;
    }
    self.List(list);
    return CC_NORM;
}

// Shows `text` under the line, and the line again below it.
void LineEditor::List(const std::string& text) {
    std::fprintf(screen_, "\n%s\n", text.c_str());
    std::fflush(screen_);
    el_set(editor_, EL_REFRESH);
}

// After a resize the terminal has flowed the line anew at the new width:
// the cursor goes back to where the prompt starts, what is below is cleared,
// and the editor draws prompt and line again from there.
void LineEditor::Redraw() {
    const LineInfo* line = el_line(editor_);
    const int column = ColumnAfter(
        std::string_view(line->buffer, static_cast<std::size_t>(line->cursor - line->buffer)),
        ColumnAfter(prompt_, 0));
    el_resize(editor_);
    const int columns = Columns();
    const int up = columns > 0 ? column / columns : 0;
    std::fputc('\r', screen_);
    if (up > 0) std::fprintf(screen_, "\033[%dA", up);
    std::fputs("\033[J", screen_);
    std::fflush(screen_);
    el_set(editor_, EL_REFRESH);
}

}  // namespace velmora
