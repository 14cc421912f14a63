/*
 * Turns history entries into single lines and back, and creates new files under random names.
 * Encoding escapes line breaks inside an entry, so an LF in the file can only end a line.
 * ReadHistory cuts raw blocks at each LF, joins the pieces of a line that crosses blocks, and
 * hands it to Keep, which counts and decodes it and drops the oldest entry beyond the limit.
 */
#include "tools/HistoryFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#define LIBBSD_OPENBSD_VIS
#include <bsd/vis.h>

namespace velmora {

namespace {

constexpr std::size_t kBlock = 64 * 1024;

// An entry as stored; a line that is no valid encoding is taken as it is.
std::string Decode(const std::string& line) {
    // Decoding never lengthens the text; the extra byte is for the NUL that strunvis writes.
    std::string entry(line.size() + 1, '\0');
    const int n = strunvis(entry.data(), line.c_str());
    if (n < 0) return line;
    entry.resize(static_cast<std::size_t>(n));
    return entry;
}

void Keep(const std::string& line, std::size_t keep, std::deque<std::string>& entries,
          long& count) {
    // The LF was cut off by the reader, so it is put back to compare. Once something has been
    // counted, the same text is an ordinary entry.
    if (count == 0 && line + '\n' == kHistoryHeader) return;
    ++count;
    entries.push_back(Decode(line));
    // With `keep` 0 the entry just added goes again, and only the count grows.
    if (entries.size() > keep) entries.pop_front();
}

}  // namespace

std::string EncodeHistoryLine(std::string_view entry) {
    std::string line;
    line.reserve(entry.size() + 1);
    for (const char c : entry) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters; unsigned, UTF-8 stays unescaped.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\') {
            line += "\\\\";
        } else if (u < 0x20 || u == 0x7F) {
            // Backslash, three digits and NUL: a tab becomes \011.
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", u);
            line += octal;
        } else {
            line += c;
        }
    }
    line += '\n';
    return line;
}

bool ReadHistory(int fd, std::size_t keep, std::deque<std::string>& entries, long& count) {
    count = 0;
    entries.clear();
    std::vector<char> block(kBlock);
    std::string line;
    bool tooLong = false;
    for (;;) {
        const ssize_t n = ::read(fd, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        const char* p = block.data();
        const char* end = p + n;
        while (p < end) {
            const char* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
            const char* stop = lf ? lf : end;
            if (!tooLong) {
                line.append(p, stop);
                // Dropping the pieces bounds the memory; the flag stays set across blocks until
                // the LF that ends this line.
                if (line.size() > kMaxHistoryEntry) tooLong = true, line.clear();
            }
            if (!lf) break;
            if (tooLong) {
                ++count;  // a line of the file all the same
            } else {
                Keep(line, keep, entries, count);
            }
            line.clear();
            tooLong = false;
            p = lf + 1;
        }
    }
    // A last line that lacks its LF is still an entry.
    if (!line.empty() && !tooLong) Keep(line, keep, entries, count);
    return true;
}

int CreateUniqueFile(int dirFd, std::string_view stem, std::string& name) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        name.assign(stem);
        name += '.';
        // The array's size includes its NUL; less one, the index runs from 0 to 61.
        for (int k = 0; k < 10; ++k) name += kLetters[random() % (sizeof kLetters - 1)];
        const int fd = ::openat(dirFd, name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // Only a name already taken is worth another try; any other error returns with openat's
        // errno.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace velmora
