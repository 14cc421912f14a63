#include "tools/FdOutput.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

namespace velmora {
namespace {

// What went into the file behind `file` so far.
std::string FileText(std::FILE* file) {
    std::string text;
    char chunk[4096];
    ::lseek(fileno(file), 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fileno(file), chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(n));
    return text;
}

// Lines of every length, text written straight into the room and taken
// back, a line longer than the buffer: the bytes come out in order, and
// only whole lines leave before the end.
TEST(FdOutput, WritesWholeLinesInOrder) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::string expected;
    {
        FdOutput out(fileno(file));
        for (int i = 0; i < 3000; ++i) {
            const std::string line(static_cast<std::size_t>(i % 97), static_cast<char>('a' + i % 26));
            out.Append(line);
            out.Append(std::string_view());
            const std::size_t start = out.Size();
            char* p = out.Room(400);
            p[0] = '#';
            p[1] = '!';
            out.Commit(p + 2);
            if (i % 3 == 0) out.Truncate(start);  // taken back
            out.Append('.');
            out.EndLine();
            expected += line + (i % 3 == 0 ? "" : "#!") + ".\n";
            if (i % 250 != 0) continue;
            // Whole lines only: what has gone out ends with a line end.
            const std::string written = FileText(file);
            ASSERT_TRUE(written.empty() || written.back() == '\n');
            ASSERT_EQ(written, expected.substr(0, written.size()));
        }
        const std::string longLine(300000, 'x');
        out.Append("<");
        out.Append(longLine);
        char* p = out.Room(5);
        *p++ = '>';
        out.Commit(p);
        out.EndLine();
        expected += "<" + longLine + ">\n";
        out.Append("last");
        out.EndLine();
        expected += "last\n";
    }
    EXPECT_EQ(FileText(file), expected);
    std::fclose(file);
}

}  // namespace
}  // namespace velmora
