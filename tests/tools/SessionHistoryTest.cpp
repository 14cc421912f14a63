#include "tools/SessionHistory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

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
    std::vector<std::string> lines;
    HistEvent event;
    for (int r = history(h.Handle(), &event, H_LAST); r >= 0;
         r = history(h.Handle(), &event, H_PREV)) {
        lines.emplace_back(event.str);
    }
    return lines;
}

std::string Contents(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string s;
    for (int c; (c = std::fgetc(file)) != EOF;) s += static_cast<char>(c);
    return s;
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
