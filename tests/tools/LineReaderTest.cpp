#include "tools/LineReader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "RunProgram.h"

namespace velmora {
namespace {

struct Line {
    std::string text;
    bool tooLong;
    bool operator==(const Line& o) const { return text == o.text && tooLong == o.tooLong; }
};

std::ostream& operator<<(std::ostream& os, const Line& l) {
    return os << (l.tooLong ? "<too long>" : "") << l.text.size() << ':' << l.text.substr(0, 20);
}

std::vector<Line> ReadLines(const std::string& input, std::size_t maxLine) {
    TempFile file(input);
    LineReader reader(file.fd(), maxLine);
    std::vector<Line> lines;
    std::string_view line;
    bool tooLong;
    while (reader.Next(line, tooLong)) lines.push_back({std::string(line), tooLong});
    EXPECT_FALSE(reader.Failed());
    return lines;
}

TEST(LineReader, SplitsAtLineFeeds) {
    EXPECT_EQ(ReadLines("", 100), std::vector<Line>{});
    EXPECT_EQ(ReadLines("\n", 100), (std::vector<Line>{{"", false}}));
    EXPECT_EQ(ReadLines("a\n\nb\r\n", 100),
              (std::vector<Line>{{"a", false}, {"", false}, {"b\r", false}}));
    EXPECT_EQ(ReadLines("a\nlast", 100), (std::vector<Line>{{"a", false}, {"last", false}}));
}

TEST(LineReader, LinesAcrossManyReadsKeepTheirBytes) {
    // Lines of growing length cross every position of the 64 KiB read blocks.
    std::string input;
    std::vector<Line> expected;
    for (std::size_t n = 0; input.size() < 400000; n += 997) {
        std::string line(n, static_cast<char>('a' + n % 26));
        input += line + '\n';
        expected.push_back({line, false});
    }
    EXPECT_EQ(ReadLines(input, 1 << 20), expected);
}

TEST(LineReader, DropsAnOverlongLineAndGoesOn) {
    const std::string big(300000, 'x');
    EXPECT_EQ(ReadLines("1\n" + big + "\n2\n" + big, 200000),
              (std::vector<Line>{{"1", false}, {"", true}, {"2", false}, {"", true}}));
}

// The limit is exact however the line falls into the read blocks: a line one
// byte over it is dropped even when its LF came in the same read.
TEST(LineReader, TheLimitIsExact) {
    for (const std::size_t limit : {std::size_t{1000}, std::size_t{65536}, std::size_t{1} << 20}) {
        SCOPED_TRACE(limit);
        const std::string at(limit, 'y');
        const std::string over(limit + 1, 'z');
        const std::string far(limit + 40000, 'w');
        EXPECT_EQ(ReadLines(at + "\n" + over + "\n" + at + "\n" + far + "\nend", limit),
                  (std::vector<Line>{{at, false}, {"", true}, {at, false}, {"", true}, {"end", false}}));
        EXPECT_EQ(ReadLines(at, limit), (std::vector<Line>{{at, false}}));
        EXPECT_EQ(ReadLines("1\n" + over, limit), (std::vector<Line>{{"1", false}, {"", true}}));
    }
}

TEST(LineReader, FlushesBeforeWaitingForMoreInput) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], "a\nb", 3), 3);
    int waits = 0;
    LineReader reader(fds[0], 100, [&] {
        ++waits;
        return true;
    });
    std::string_view line;
    bool tooLong;
    ASSERT_TRUE(reader.Next(line, tooLong));
    EXPECT_EQ(line, "a");
    const int waitsForFirst = waits;
    ::close(fds[1]);
    ASSERT_TRUE(reader.Next(line, tooLong));
    EXPECT_EQ(line, "b");
    EXPECT_GT(waits, waitsForFirst);  // it had to wait for the rest of "b"
    EXPECT_FALSE(reader.Next(line, tooLong));
    ::close(fds[0]);
}

// When the wait is refused the reader ends there: the lines read so far come
// out, a part of a line read without its LF does not.
TEST(LineReader, EndsWhereTheWaitIsRefused) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], "a\nb\npart", 9), 9);
    bool refuse = false;
    LineReader reader(fds[0], 100, [&] { return !refuse; });
    std::string_view line;
    bool tooLong;
    ASSERT_TRUE(reader.Next(line, tooLong));
    EXPECT_EQ(line, "a");
    refuse = true;
    ASSERT_TRUE(reader.Next(line, tooLong));
    EXPECT_EQ(line, "b");
    EXPECT_FALSE(reader.Next(line, tooLong));  // would block on the pipe otherwise
    EXPECT_FALSE(reader.Next(line, tooLong));
    EXPECT_FALSE(reader.Failed());
    ::close(fds[0]);
    ::close(fds[1]);
}

// A read error ends the input with its errno; a line it cut short is dropped.
TEST(LineReader, AReadErrorKeepsItsReason) {
    char dir[] = "/tmp/velmora-test-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const int fd = ::open(dir, O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    LineReader reader(fd, 100);
    std::string_view line;
    bool tooLong;
    EXPECT_FALSE(reader.Next(line, tooLong));
    EXPECT_TRUE(reader.Failed());
    EXPECT_EQ(reader.Error(), EISDIR);
    ::close(fd);
    ::rmdir(dir);
}

}  // namespace
}  // namespace velmora
