// The interactive session's history of lines, kept across sessions in the
// XDG state directory: $XDG_STATE_HOME/velmora/history, by default
// ~/.local/state/velmora/history.
//
// The file is read by our own code and written line by line: each session
// appends the lines entered in it under a lock on the directory, so that
// sessions running at once keep every line of each other, in the order they
// were entered. Now and then (when the file holds twice kMaxHistoryLines)
// it is rewritten with the newest kMaxHistoryLines lines, through a file of
// a unique name made in the same directory. The lines are stored as the
// line editor stores them: a "_HiStOrY_V2_" header, then one line each,
// encoded with strvis(3).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <histedit.h>

namespace velmora {

constexpr int kMaxHistoryLines = 1000;

// The directory that holds the history: from XDG_STATE_HOME when it is an
// absolute path, else from HOME. Empty when neither gives one.
std::string HistoryDirectory(const char* xdgStateHome, const char* home);

class SessionHistory {
public:
    // Makes `directory` when it is missing and loads its history file. A
    // directory that another user owns or that others may write, a history
    // that is no regular file, a read-only history: each is reported on
    // `report`, once, and the session goes on without saving (the lines of
    // a read-only history are still loaded).
    SessionHistory(std::string directory, std::FILE* report);
    // A history of this session alone, neither loaded nor saved.
    SessionHistory();
    ~SessionHistory();
    SessionHistory(const SessionHistory&) = delete;
    SessionHistory& operator=(const SessionHistory&) = delete;

    // For the line editor.
    History* Handle() { return history_; }
    // Enters a line and appends it to the file. A line equal to the one
    // before it is kept once.
    void Add(const std::string& line);
    // The lines, newest first.
    std::vector<std::string> Lines();

private:
    bool OpenDirectory();
    void Load();
    void Enter(const std::string& line);
    void Append(const std::string& line);
    void Trim();
    void GiveUp(const std::string& what, int error);

    History* history_;
    std::string directory_;
    std::string path_;
    int directoryFd_ = -1;  // the directory as checked; every file is opened relative to it
    std::FILE* report_ = nullptr;
    bool saving_ = true;
    long fileLines_ = 0;  // lines in the file, as far as this session knows
};

}  // namespace velmora
