// The interactive session's history of lines, kept across sessions in the
// XDG state directory: $XDG_STATE_HOME/velmora/history, by default
// ~/.local/state/velmora/history.
#pragma once

#include <cstdio>
#include <string>

#include <histedit.h>

namespace velmora {

// The directory that holds the history: from XDG_STATE_HOME when it is an
// absolute path, else from HOME. Empty when neither gives one.
std::string HistoryDirectory(const char* xdgStateHome, const char* home);

class SessionHistory {
public:
    // Loads the history file of `directory` when there is one. Problems are
    // reported on `report`, once: the session goes on without saving.
    SessionHistory(std::string directory, std::FILE* report);
    // A history of this session alone, neither loaded nor saved.
    SessionHistory();
    ~SessionHistory();
    SessionHistory(const SessionHistory&) = delete;
    SessionHistory& operator=(const SessionHistory&) = delete;

    // For the line editor.
    History* Handle() { return history_; }
    // Enters a line and saves the history (creating its directory first).
    void Add(const std::string& line);

private:
    void Save();
    void GiveUp(const std::string& what, int error);

    History* history_;
    std::string directory_;
    std::string path_;
    std::FILE* report_ = nullptr;
    bool saving_ = true;
};

}  // namespace velmora
