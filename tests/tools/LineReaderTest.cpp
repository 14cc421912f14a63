#include "tools/LineReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    // Exactly at the limit it is still a line.
    const std::string limit(200000, 'y');
    EXPECT_EQ(ReadLines(limit + "\n", 200000), (std::vector<Line>{{limit, false}}));
}

TEST(LineReader, FlushesBeforeWaitingForMoreInput) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], "a\nb", 3), 3);
    int waits = 0;
    LineReader reader(fds[0], 100, [&] { ++waits; });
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

}  // namespace
}  // namespace velmora
