/*
 * Keeps the session's lines in the line editor's history object and mirrors them to a file. The
 * saving constructor checks the directory, holds it open and loads the file; after that Add enters
 * each new line in memory and appends it on disk. Appends and rewrites run under a lock on that
 * directory, which sessions share, and Trim swaps in a shorter file once the old one has grown. A
 * failure ends in GiveUp, which turns saving off for good while the history in memory goes on
 * working.
 */
#include "tools/SessionHistory.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/HistoryFile.h"

namespace velmora {

namespace {

constexpr char kFileName[] = "history";

// Makes `path` and its missing parents, each readable by the owner only.
bool MakeDirectories(const std::string& path) {
    // The search starts at 1 to pass over the leading slash, which would give an empty first part.
    // "/a/b" makes "/a" and then, with no slash left, the whole path. A part that exists already
    // is no failure.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    return true;
}

// Holds an exclusive lock on the history directory while it lives: every
// session appends and rewrites only under it.
class DirectoryLock {
public:
    explicit DirectoryLock(int fd) : fd_(fd) {
        // Waits until no other session holds the lock; a signal during the wait only starts it
        // again.
        while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~DirectoryLock() { flock(fd_, LOCK_UN); }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

private:
    int fd_;
};

// Owns one file descriptor and closes it on every way out of a scope; -1 stands for none. Calling
// release() hands the descriptor over, and the destructor then leaves it alone.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void reset(int fd) {
        if (fd_ >= 0) close(fd_);
        fd_ = fd;
    }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // A write may take only part of the text; the loop goes on with what is left.
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Opens the history without waiting on it (a FIFO opens at once) and
// without taking a terminal; -1 with errno ENOENT when there is none, and
// with EINVAL when it is no regular file.
int OpenRegular(int dirFd, int flags) {
    const int fd = ::openat(dirFd, kFileName, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        // Set after close, which may change errno itself. Callers look for EINVAL and then leave
        // the system's error text out of their report.
        errno = EINVAL;
        return -1;
    }
    // Non-blocking mode was wanted for the open alone.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

std::string HistoryDirectory(const char* xdgStateHome, const char* home) {
    if (xdgStateHome && xdgStateHome[0] == '/') return std::string(xdgStateHome) + "/velmora";
    std::string base = home ? home : "";
    // The password database is asked only when HOME is unset or empty. A relative HOME is not
    // replaced by it and gives an empty result.
    if (base.empty()) {
        if (const passwd* pw = getpwuid(getuid())) base = pw->pw_dir ? pw->pw_dir : "";
    }
    if (base.empty() || base[0] != '/') return {};
    return base + "/.local/state/velmora";
}

SessionHistory::SessionHistory() : history_(history_init()), saving_(false) {
    HistEvent event;
    history(history_, &event, H_SETSIZE, kMaxHistoryLines);
    // Makes the history object drop a line equal to the one entered just before it, which also
    // covers repeats among the loaded lines.
    history(history_, &event, H_SETUNIQUE, 1);
}

// Delegates first, so that the history object exists even if the directory is refused. The report
// stream has to be set before the first GiveUp, which writes to it.
SessionHistory::SessionHistory(std::string directory, std::FILE* report) : SessionHistory() {
    directory_ = std::move(directory);
    report_ = report;
    saving_ = true;
    if (directory_.empty()) {
        GiveUp("the history is not kept: neither XDG_STATE_HOME nor HOME names a directory", 0);
        return;
    }
    path_ = directory_ + "/" + kFileName;
    if (OpenDirectory()) Load();
}

SessionHistory::~SessionHistory() {
    if (directoryFd_ >= 0) close(directoryFd_);
    history_end(history_);
}

// The directory must be the user's own and closed to others, as ssh wants
// its directory: anyone else who may write there could plant a link or
// replace the history.
bool SessionHistory::OpenDirectory() {
    if (!MakeDirectories(directory_)) {
        GiveUp("the history cannot be kept in " + directory_, errno);
        return false;
    }
    Descriptor fd(::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The checks look at the opened descriptor, not at the path again, so the directory they pass
    // is the very one used afterwards. Mode 0755 passes; 0775 has the group's write bit and is
    // refused.
    struct stat st;
    if (fd.get() < 0 || fstat(fd.get(), &st) != 0) {
        GiveUp("the history cannot be kept in " + directory_, errno);
        return false;
    }
    if (st.st_uid != geteuid()) {
        GiveUp("the history is not kept in " + directory_ + ", which another user owns", 0);
        return false;
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        GiveUp("the history is not kept in " + directory_ + ", which others may write", 0);
        return false;
    }
    directoryFd_ = fd.release();
    return true;
}

void SessionHistory::Load() {
    struct stat st;
    if (fstatat(directoryFd_, kFileName, &st, 0) != 0) {
        // No file yet is the normal first run: saving stays on and the first Append creates it.
        if (errno != ENOENT) GiveUp("the history " + path_ + " cannot be read", errno);
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        GiveUp("the history " + path_ + " is not a regular file; it is left alone", 0);
        return;
    }
    Descriptor fd(OpenRegular(directoryFd_, O_RDONLY));
    std::deque<std::string> lines;
    if (fd.get() < 0 || !ReadHistory(fd.get(), kMaxHistoryLines, lines, fileLines_)) {
        GiveUp("the history " + path_ + " cannot be read", errno == EINVAL ? 0 : errno);
        return;
    }
    // Enter rather than Add, which would append the loaded lines to the file a second time.
    for (const std::string& line : lines) Enter(line);
    // Read-only by its mode (which binds even a user who could write it) or
    // for this user.
    if ((st.st_mode & S_IWUSR) == 0 || faccessat(directoryFd_, kFileName, W_OK, AT_EACCESS) != 0) {
        GiveUp("the history " + path_ + " is read-only; it is left as it is", 0);
        return;
    }
    // Sessions count only their own appends, so the file can outgrow the limit unnoticed: from
    // 1500 lines, two sessions adding 300 each leave 2100 while each counts 1800. The next load
    // sees the real number.
    if (fileLines_ > 2 * kMaxHistoryLines) Trim();
}

void SessionHistory::Enter(const std::string& line) {
    HistEvent event;
    history(history_, &event, H_ENTER, line.c_str());
}

void SessionHistory::Add(const std::string& line) {
    HistEvent event;
    // H_FIRST gives the newest line and fails on an empty history, in which case event.str is not
    // looked at. A repeat is kept out of both memory and file.
    const bool repeat = history(history_, &event, H_FIRST) >= 0 && line == event.str;
    if (repeat) return;
    Enter(line);
    Append(line);
}

std::vector<std::string> SessionHistory::Lines() {
    std::vector<std::string> lines;
    HistEvent event;
    for (int r = history(history_, &event, H_FIRST); r >= 0;
         r = history(history_, &event, H_NEXT)) {
        lines.emplace_back(event.str);
    }
    return lines;
}

void SessionHistory::Append(const std::string& line) {
    if (!saving_) return;
    {
        // Taken before the size is read, so that two sessions that find the file empty do not both
        // write the header. Declared before the descriptor, it is also released after it.
        const DirectoryLock lock(directoryFd_);
        Descriptor fd(OpenRegular(directoryFd_, O_WRONLY | O_APPEND | O_CREAT));
        struct stat st;
        if (fd.get() < 0 || fstat(fd.get(), &st) != 0) {
            GiveUp("the history " + path_ + " cannot be written",
                   errno == EINVAL ? 0 : errno);
            return;
        }
        // One write, so that a line is never mixed with another session's.
        const std::string text =
            (st.st_size == 0 ? std::string(kHistoryHeader) : std::string()) + EncodeHistoryLine(line);
        // An error may show only at close, so its result counts too; release() keeps the
        // destructor from closing the same number again.
        if (!WriteAll(fd.get(), text) || close(fd.release()) != 0) {
            GiveUp("the history " + path_ + " cannot be written", errno);
            return;
        }
    }
    // Outside the block above, because Trim takes the lock itself. On the same descriptor a second
    // flock succeeds at once, and the inner unlock would end the outer lock as well.
    if (++fileLines_ >= 2 * kMaxHistoryLines) Trim();
}

// Rewrites the file with its newest lines: a new file of a unique name in
// the same directory as the file takes its place. A history that is a link
// stays one: the file it points to is what is rewritten.
void SessionHistory::Trim() {
    const DirectoryLock lock(directoryFd_);
    // The lines come from the file, not from memory, since other sessions may have added theirs.
    Descriptor in(OpenRegular(directoryFd_, O_RDONLY));
    std::deque<std::string> lines;
    struct stat st;
    if (in.get() < 0 || fstat(in.get(), &st) != 0 ||
        !ReadHistory(in.get(), kMaxHistoryLines, lines, fileLines_)) {
        GiveUp("the history " + path_ + " cannot be read", errno == EINVAL ? 0 : errno);
        return;
    }
    std::string target = kFileName;
    int targetDirFd = directoryFd_;
    Descriptor linkedDir(-1);
    char resolved[PATH_MAX];
    struct stat link;
    if (fstatat(directoryFd_, kFileName, &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode)) {
        if (!realpath(path_.c_str(), resolved)) {
            GiveUp("the history " + path_ + " cannot be written", errno);
            return;
        }
        const std::string real = resolved;
        const std::size_t slash = real.rfind('/');
        target = real.substr(slash + 1);
        // "/srv/notes/h" splits into "/srv/notes" and "h". For "/h" the part before the slash is
        // empty, hence the explicit "/".
        linkedDir.reset(::open(slash == 0 ? "/" : real.substr(0, slash).c_str(),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (linkedDir.get() < 0) {
            GiveUp("the history " + path_ + " cannot be written", errno);
            return;
        }
        targetDirFd = linkedDir.get();
    }
    std::string temporary;
    Descriptor out(CreateUniqueFile(targetDirFd, target, temporary));
    // Noted now because release() below sets the descriptor to -1, and the cleanup must still know
    // that a file was made.
    const bool created = out.get() >= 0;
    std::string text(kHistoryHeader);
    for (const std::string& line : lines) text += EncodeHistoryLine(line);
    // The order matters: the rename comes last and runs only if each step before it succeeded, so
    // until then the old history stays in place. The mask keeps the permission bits and drops the
    // file type.
    const bool written = out.get() >= 0 && fchmod(out.get(), st.st_mode & 07777) == 0 &&
                         WriteAll(out.get(), text) && close(out.release()) == 0 &&
                         renameat(targetDirFd, temporary.c_str(), targetDirFd, target.c_str()) == 0;
    if (!written) {
        // Saved first, since unlinkat may change errno before it is reported.
        const int error = errno;
        if (created) unlinkat(targetDirFd, temporary.c_str(), 0);
        GiveUp("the history " + path_ + " cannot be written", error);
        return;
    }
    fileLines_ = static_cast<long>(lines.size());
}

// Nothing sets saving_ back to true, so later Appends return at once and the message is not
// repeated. An error of 0 leaves out the system's text.
void SessionHistory::GiveUp(const std::string& what, int error) {
    saving_ = false;
    std::fprintf(report_, "velmora-eval: %s%s%s; this session's lines are not saved\n",
                 what.c_str(), error ? ": " : "", error ? std::strerror(error) : "");
    std::fflush(report_);
}

}  // namespace velmora
