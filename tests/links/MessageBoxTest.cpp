#include "links/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace velmora {
namespace {

// What ShowMessageBox writes to the standard error stream.
std::string StderrOf(std::string_view caption, std::string_view text) {
    char name[] = "/tmp/velmora-test-XXXXXX";
    const int file = ::mkstemp(name);
    ::unlink(name);
    std::fflush(stderr);
    const int saved = ::dup(2);
    ::dup2(file, 2);
    ShowMessageBox(caption, text);
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::string out;
    char buffer[4096];
    ::lseek(file, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(file, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
    ::close(file);
    return out;
}

// Without a message box service the message goes to stderr as UTF-8, its
// CR LF line breaks as line feeds; the cp1251 bytes never reach the terminal.
TEST(MessageBox, WithoutAServiceWritesUtf8ToStderr) {
    InstallMessageBoxService(nullptr);
    const struct {
        std::string caption;
        std::string text;
        std::string written;
    } cases[] = {
        {"String-Debug",
         "\xCE\xF8\xE8\xE1\xEA\xE0 \xE2\xFB\xF7\xE8\xF1\xEB\xE5\xED\xE8\xFF \xE2 "
         "\xFD\xEB\xE5\xEC\xE5\xED\xF2\xE5 MathParser\r\n"
         "\xCE\xE1\xED\xE0\xF0\xF3\xE6\xE5\xED\xE0 \xE2 \xF1\xF2\xF0\xEE\xEA\xE5:"
         "\xEF\xEE\xE7\xE8\xF6\xE8\xE8 - 1:36",
         "String-Debug: Ошибка вычисления в элементе MathParser\n"
         "Обнаружена в строке:позиции - 1:36\n"},
        {"\xC8\xED\xF4\xEE", "a\rb\nc\r\n", "Инфо: a\rb\nc\n\n"},  // only CR LF is a break
        {"", "\x98\xA8\xB8\xB9", ": \xEF\xBF\xBD" "Ёё№\n"},        // 0x98 has no character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StderrOf(c.caption, c.text), c.written) << c.written;
    }
}

// A service gets the cp1251 bytes as they are, and nothing goes to stderr.
TEST(MessageBox, AServiceGetsTheBytesAsTheyAre) {
    struct Recorder : MessageBoxService {
        void Show(std::string_view caption, std::string_view text) override {
            shown.emplace_back(std::string(caption), std::string(text));
        }
        std::vector<std::pair<std::string, std::string>> shown;
    } recorder;
    InstallMessageBoxService(&recorder);
    EXPECT_EQ(StderrOf("String-Debug", "\xCE\r\n1:1"), "");
    InstallMessageBoxService(nullptr);
    ASSERT_EQ(recorder.shown.size(), 1u);
    EXPECT_EQ(recorder.shown[0].first, "String-Debug");
    EXPECT_EQ(recorder.shown[0].second, "\xCE\r\n1:1");
}

}  // namespace
}  // namespace velmora
