// The session's line editor on a terminal: libedit, with our own reading of
// the keys (TerminalReader), our own signal handling (SessionSignals), the
// keys that terminals send for Home, End, Delete and word movements, Tab
// completion, an incremental search (Ctrl-R) over the history, and a redraw
// of the line when the window is resized.
#pragma once

#include <cstdio>
#include <string>

#include <histedit.h>

#include "tools/HistorySearch.h"
#include "tools/TerminalReader.h"

namespace velmora {

class SessionHistory;

class LineEditor {
public:
    // Edits lines typed on standard input, a terminal, and shows them on
    // `screen`; the lines entered go to `history`.
    LineEditor(std::FILE* screen, SessionHistory& history);
    ~LineEditor();
    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    enum class Read { Line, Interrupted, Stopped, End };
    // The next line, without its line break. Interrupted: SIGINT dropped the
    // line being typed; Stopped: SIGTERM or SIGHUP came; End: Ctrl-D or the
    // end of input.
    Read ReadLine(std::string& line);

    // The terminal's width in columns, 0 when unknown.
    int Columns();
    static constexpr int kPromptWidth = 2;

private:
    enum class SearchStep { None, Show, Cancel, Accept };

    static LineEditor& Of(EditLine* editor);
    static int GetCharacter(EditLine* editor, wchar_t* character);
    static const char* Prompt(EditLine* editor);
    static unsigned char OnTab(EditLine* editor, int key);
    static unsigned char OnSearch(EditLine* editor, int key);

    void BindKeys();
    void Redraw();
    wchar_t SearchKey(wchar_t key);
    unsigned char ShowSearch();
    void SetLine(const std::string& text, std::size_t cursor);
    std::string CurrentLine();
    void List(const std::string& text);

    std::FILE* screen_;
    SessionHistory& history_;
    EditLine* editor_;
    TerminalReader reader_;
    HistorySearch search_;
    SearchStep step_ = SearchStep::None;
    std::string beforeSearch_;  // the line as it was when the search began
    wchar_t pending_ = 0;       // a key that ended a search, for the editor next
    std::string prompt_;
};

}  // namespace velmora
