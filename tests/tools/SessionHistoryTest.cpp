#include "tools/SessionHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/HistoryFile.h"

namespace velmora {
namespace {

TEST(SessionHistory, DirectoryFollowsXdgStateHomeThenHome) {
    EXPECT_EQ(HistoryDirectory("/state", "/home/u"), "/state/velmora");
    EXPECT_EQ(HistoryDirectory(nullptr, "/home/u"), "/home/u/.local/state/velmora");
    EXPECT_EQ(HistoryDirectory("", "/home/u"), "/home/u/.local/state/velmora");
    // A relative XDG_STATE_HOME is no directory to trust.
    EXPECT_EQ(HistoryDirectory("state", "/home/u"), "/home/u/.local/state/velmora");
    EXPECT_EQ(HistoryDirectory(nullptr, "relative"), "");
}

class TemporaryDirectory {
public:
    TemporaryDirectory() {
        char name[] = "/tmp/velmora-history-XXXXXX";
        path_ = mkdtemp(name);
    }
    ~TemporaryDirectory() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::vector<std::string> Entries(SessionHistory& h) {
    std::vector<std::string> lines = h.Lines();
    std::reverse(lines.begin(), lines.end());
    return lines;
}

std::string Contents(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string s;
    for (int c; (c = std::fgetc(file)) != EOF;) s += static_cast<char>(c);
    return s;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The entries of a history file, as a session loads them.
std::vector<std::string> FileEntries(const std::string& directory) {
    std::FILE* report = std::tmpfile();
    SessionHistory h(directory, report);
    std::fclose(report);
    return Entries(h);
}

std::vector<std::string> Numbered(const char* prefix, int count) {
    std::vector<std::string> lines;
    for (int k = 0; k < count; ++k) lines.push_back(prefix + std::to_string(k));
    return lines;
}

std::string FileOf(const std::vector<std::string>& lines) {
    std::string text(kHistoryHeader);
    for (const std::string& line : lines) text += EncodeHistoryLine(line);
    return text;
}

// Counts the reports written to `report`: one line each.
long Reports(std::FILE* report) {
    const std::string text = Contents(report);
    return std::count(text.begin(), text.end(), '\n');
}

TEST(SessionHistory, SavedLinesComeBackInTheNextSession) {
    TemporaryDirectory temp;
    const std::string directory = temp.path() + "/state/velmora";  // missing parents too
    std::FILE* report = std::tmpfile();
    {
        SessionHistory first(directory, report);
        first.Add("2+3");
        first.Add("Дом+中");
        first.Add("Дом+中");  // an adjacent repeat is kept once
        first.Add("%0*2");
    }
    struct stat st;
    ASSERT_EQ(stat(directory.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((directory + "/history").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    SessionHistory second(directory, report);
    EXPECT_EQ(Entries(second), (std::vector<std::string>{"2+3", "Дом+中", "%0*2"}));
    EXPECT_EQ(Contents(report), "");
    std::fclose(report);
}

// Lines around the sizes of the line editor's own buffers (its loader read
// past one at 1024 bytes), a very long one, and every byte that needs
// encoding in the file.
TEST(SessionHistory, LinesOfAnyLengthAndAnyByteComeBackWhole) {
    std::vector<std::string> lines;
    for (const std::size_t size : {1023, 1024, 1025, 2047, 2048, 2049, 4096, 1 << 20}) {
        std::string line(size, '1');
        line[size / 2] = '+';
        lines.push_back(line);
    }
    lines.insert(lines.end(), {"a\\b", "\\", "tab\there", "cr\rhere", "\x01\x1f\x7f", "  blank  ",
                               "Дом+中", "_HiStOrY_V2_", "\\040"});
    TemporaryDirectory temp;
    {
        std::FILE* report = std::tmpfile();
        SessionHistory h(temp.path(), report);
        for (const std::string& line : lines) h.Add(line);
        EXPECT_EQ(Contents(report), "");
        std::fclose(report);
    }
    EXPECT_EQ(FileEntries(temp.path()), lines);
    // The file as the line editor's loader failed on it: the header, then
    // a line of exactly 1024 bytes.
    WriteFile(temp.path() + "/history", "_HiStOrY_V2_\n" + std::string(1024, '7') + "\n");
    EXPECT_EQ(FileEntries(temp.path()), std::vector<std::string>{std::string(1024, '7')});
}

// What the line editor itself wrote: strvis(3) with VIS_WHITE.
TEST(SessionHistory, ReadsTheLineEditorsOwnEncoding) {
    TemporaryDirectory temp;
    WriteFile(temp.path() + "/history",
              "_HiStOrY_V2_\n1\\040+\\0402\nx\\011y\n\\M-P\\M^T\\M-P\\M->\\M-P\\M-<+1\na\\\\b\n");
    EXPECT_EQ(FileEntries(temp.path()),
              (std::vector<std::string>{"1 + 2", "x\ty", "Дом+1", "a\\b"}));
}

// A directory that others may write, or that another user owns, could hold
// a link planted there: it is not used, and that is said once.
TEST(SessionHistory, RefusesADirectoryOpenToOthers) {
    struct Case {
        const char* what;
        mode_t mode;
        bool otherOwner;
        const char* report;
    };
    const std::vector<Case> cases = {
        {"others may write", 0757, false, "which others may write"},
        {"the group may write", 0770, false, "which others may write"},
        {"another user owns it", 0700, true, "which another user owns"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.otherOwner && geteuid() != 0) continue;  // only root can give it away
        TemporaryDirectory temp;
        const std::string directory = temp.path() + "/velmora";
        ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
        ASSERT_EQ(chmod(directory.c_str(), c.mode), 0);
        if (c.otherOwner) {
            ASSERT_EQ(chown(directory.c_str(), 65534, 65534), 0);
        }
        WriteFile(directory + "/history", FileOf({"1+1"}));
        const std::string before = ReadFile(directory + "/history");
        std::FILE* report = std::tmpfile();
        {
            SessionHistory h(directory, report);
            h.Add("2+2");
            h.Add("3+3");
        }
        EXPECT_EQ(ReadFile(directory + "/history"), before);
        const std::string text = Contents(report);
        EXPECT_EQ(Reports(report), 1) << text;
        EXPECT_NE(text.find(c.report), std::string::npos) << text;
        std::fclose(report);
    }
}

// A link planted under any name in the directory is never followed: the
// file it points to stays as it was, also when the history is rewritten.
TEST(SessionHistory, APlantedLinkIsNeverFollowed) {
    TemporaryDirectory temp;
    const std::string directory = temp.path() + "/velmora";
    ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
    const std::string victim = temp.path() + "/victim";
    WriteFile(victim, "precious\n");
    ASSERT_EQ(symlink(victim.c_str(), (directory + "/history.new").c_str()), 0);
    // One line short of the rewrite.
    WriteFile(directory + "/history", FileOf(Numbered("old", 2 * kMaxHistoryLines - 1)));
    std::FILE* report = std::tmpfile();
    {
        SessionHistory h(directory, report);
        h.Add("new");  // the rewrite
    }
    EXPECT_EQ(Contents(report), "");
    std::fclose(report);
    EXPECT_EQ(ReadFile(victim), "precious\n");
    struct stat st;
    ASSERT_EQ(lstat((directory + "/history").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    std::vector<std::string> expected = Numbered("old", 2 * kMaxHistoryLines - 1);
    expected.erase(expected.begin(), expected.end() - (kMaxHistoryLines - 1));
    expected.push_back("new");
    EXPECT_EQ(FileEntries(directory), expected);
    // No file of the rewrite is left behind.
    std::vector<std::string> names;
    DIR* dir = opendir(directory.c_str());
    while (const dirent* e = readdir(dir)) names.emplace_back(e->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "history", "history.new"}));
}

// Keeps at most kMaxHistoryLines: the file is rewritten when it holds
// twice as many, at the start or as lines are added.
TEST(SessionHistory, KeepsTheNewestLines) {
    TemporaryDirectory temp;
    const std::vector<std::string> many = Numbered("n", 2 * kMaxHistoryLines + 500);
    WriteFile(temp.path() + "/history", FileOf(many));
    ASSERT_EQ(chmod((temp.path() + "/history").c_str(), 0640), 0);
    std::FILE* report = std::tmpfile();
    {
        SessionHistory h(temp.path(), report);
        EXPECT_EQ(Entries(h), std::vector<std::string>(many.end() - kMaxHistoryLines, many.end()));
    }
    const std::string text = ReadFile(temp.path() + "/history");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kMaxHistoryLines + 1);  // and the header
    struct stat st;
    ASSERT_EQ(stat((temp.path() + "/history").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // the rewrite keeps the mode
    EXPECT_EQ(Contents(report), "");
    std::fclose(report);
}

// Sessions at once each append their lines: none is lost and the order is
// the order of entry.
TEST(SessionHistory, SessionsAtOnceKeepEveryLineInOrder) {
    TemporaryDirectory temp;
    std::FILE* report = std::tmpfile();
    std::vector<std::string> expected;
    {
        SessionHistory a(temp.path(), report);
        SessionHistory b(temp.path(), report);
        for (int k = 0; k < 5; ++k) {
            a.Add("a" + std::to_string(k));
            b.Add("b" + std::to_string(k));
            expected.push_back("a" + std::to_string(k));
            expected.push_back("b" + std::to_string(k));
        }
    }
    EXPECT_EQ(FileEntries(temp.path()), expected);
    EXPECT_EQ(Contents(report), "");
    std::fclose(report);
}

// A history that is no regular file is reported once and left alone: the
// session neither blocks on it nor reads it without end.
TEST(SessionHistory, LeavesAHistoryThatIsNoRegularFileAlone) {
    struct Case {
        const char* what;
        void (*make)(const std::string& path);
    };
    const std::vector<Case> cases = {
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"a directory", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); }},
        {"a link to /dev/full", [](const std::string& p) { ASSERT_EQ(symlink("/dev/full", p.c_str()), 0); }},
        {"a link to /dev/zero", [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryDirectory temp;
        const std::string path = temp.path() + "/history";
        c.make(path);
        struct stat before;
        ASSERT_EQ(lstat(path.c_str(), &before), 0);
        std::FILE* report = std::tmpfile();
        alarm(20);  // a session that blocks or reads without end fails here
        {
            SessionHistory h(temp.path(), report);
            h.Add("1+1");
            h.Add("2+2");
            EXPECT_EQ(Entries(h), (std::vector<std::string>{"1+1", "2+2"}));
        }
        alarm(0);
        struct stat after;
        ASSERT_EQ(lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        const std::string text = Contents(report);
        EXPECT_EQ(Reports(report), 1) << text;
        EXPECT_NE(text.find("is not a regular file"), std::string::npos) << text;
        std::fclose(report);
    }
}

TEST(SessionHistory, AReadOnlyHistoryStaysAsItIs) {
    TemporaryDirectory temp;
    const std::string path = temp.path() + "/history";
    WriteFile(path, FileOf({"1+1", "2+2"}));
    ASSERT_EQ(chmod(path.c_str(), 0400), 0);
    const std::string before = ReadFile(path);
    std::FILE* report = std::tmpfile();
    {
        SessionHistory h(temp.path(), report);
        EXPECT_EQ(Entries(h), (std::vector<std::string>{"1+1", "2+2"}));  // loaded all the same
        h.Add("3+3");
    }
    EXPECT_EQ(ReadFile(path), before);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0400u);
    const std::string text = Contents(report);
    EXPECT_EQ(Reports(report), 1) << text;
    EXPECT_NE(text.find("read-only"), std::string::npos) << text;
    std::fclose(report);
}

// A history that is a link stays one; the file it points to is what grows,
// and what is rewritten.
TEST(SessionHistory, AHistoryThatIsALinkStaysOne) {
    TemporaryDirectory temp;
    const std::string directory = temp.path() + "/velmora";
    ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((temp.path() + "/kept").c_str(), 0700), 0);
    const std::string target = temp.path() + "/kept/lines";
    WriteFile(target, FileOf(Numbered("old", 2 * kMaxHistoryLines - 2)));
    ASSERT_EQ(symlink("../kept/lines", (directory + "/history").c_str()), 0);
    std::FILE* report = std::tmpfile();
    {
        SessionHistory h(directory, report);
        h.Add("appended");
        h.Add("rewritten");  // the rewrite
    }
    EXPECT_EQ(Contents(report), "");
    std::fclose(report);
    struct stat st;
    ASSERT_EQ(lstat((directory + "/history").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    const std::vector<std::string> lines = FileEntries(directory);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kMaxHistoryLines));
    EXPECT_EQ(lines[kMaxHistoryLines - 2], "appended");
    EXPECT_EQ(lines[kMaxHistoryLines - 1], "rewritten");
}

TEST(SessionHistory, UnwritableDirectoryIsReportedOnceAndTheSessionGoesOn) {
    TemporaryDirectory temp;
    const std::string file = temp.path() + "/file";
    std::ofstream(file) << "not a directory\n";
    std::FILE* report = std::tmpfile();
    SessionHistory history(file + "/velmora", report);
    history.Add("1+1");
    history.Add("2+2");
    EXPECT_EQ(Entries(history), (std::vector<std::string>{"1+1", "2+2"}));  // kept in memory
    const std::string text = Contents(report);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(text.find(file + "/velmora"), std::string::npos) << text;
    std::fclose(report);
}

}  // namespace
}  // namespace velmora
