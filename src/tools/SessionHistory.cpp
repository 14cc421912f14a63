#include "tools/SessionHistory.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

constexpr int kMaxLines = 1000;

// Makes `path` and its missing parents, each readable by the owner only.
bool MakeDirectories(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

}  // namespace

std::string HistoryDirectory(const char* xdgStateHome, const char* home) {
    if (xdgStateHome && xdgStateHome[0] == '/') return std::string(xdgStateHome) + "/velmora";
    std::string base = home ? home : "";
    if (base.empty()) {
        if (const passwd* pw = getpwuid(getuid())) base = pw->pw_dir ? pw->pw_dir : "";
    }
    if (base.empty() || base[0] != '/') return {};
    return base + "/.local/state/velmora";
}

SessionHistory::SessionHistory() : history_(history_init()), saving_(false) {
    HistEvent event;
    history(history_, &event, H_SETSIZE, kMaxLines);
    history(history_, &event, H_SETUNIQUE, 1);
}

SessionHistory::SessionHistory(std::string directory, std::FILE* report) : SessionHistory() {
    directory_ = std::move(directory);
    report_ = report;
    saving_ = true;
    HistEvent event;
    if (directory_.empty()) {
        GiveUp("the history is not kept: neither XDG_STATE_HOME nor HOME names a directory", 0);
        return;
    }
    path_ = directory_ + "/history";
    if (access(path_.c_str(), F_OK) == 0 && history(history_, &event, H_LOAD, path_.c_str()) < 0) {
        GiveUp("the history " + path_ + " cannot be read", errno);
    }
}

SessionHistory::~SessionHistory() { history_end(history_); }

void SessionHistory::Add(const std::string& line) {
    HistEvent event;
    history(history_, &event, H_ENTER, line.c_str());
    Save();
}

// Writes the whole history to a new file that then takes the old one's
// place, so that a session that ends at any moment leaves a whole file.
void SessionHistory::Save() {
    if (!saving_) return;
    if (!MakeDirectories(directory_)) {
        GiveUp("the history cannot be kept in " + directory_, errno);
        return;
    }
    const std::string temporary = path_ + ".new";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::FILE* file = fd < 0 ? nullptr : fdopen(fd, "w");
    if (!file) {
        const int error = errno;
        if (fd >= 0) close(fd);
        GiveUp("the history cannot be kept in " + directory_, error);
        return;
    }
    HistEvent event;
    const bool written = history(history_, &event, H_SAVE_FP, file) >= 0;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || rename(temporary.c_str(), path_.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        GiveUp("the history cannot be written to " + path_, error);
    }
}

void SessionHistory::GiveUp(const std::string& what, int error) {
    saving_ = false;
    std::fprintf(report_, "velmora-eval: %s%s%s; this session's lines are not saved\n",
                 what.c_str(), error ? ": " : "", error ? std::strerror(error) : "");
}

}  // namespace velmora
