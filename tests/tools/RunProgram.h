// Runs a program with given standard input and collects what it printed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

struct ProgramRun {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
    long maxRssKiB = 0;
};

ProgramRun RunProgram(const std::vector<std::string>& argv, std::string_view input = {});

// argv as execv takes it: pointers into the strings, then a null pointer.
std::vector<char*> ArgvOf(const std::vector<std::string>& argv);
// Starts argv[0] with `in`, `out` and `err` as its standard input, output and
// error, and SIGPIPE at its default action or ignored.
pid_t StartProgram(const std::vector<std::string>& argv, int in, int out, int err,
                   bool ignoreSigpipe = false);
// Waits for `pid` at most `seconds` and returns its wait status; when it has
// not ended by then it is killed, and the result is -1.
int WaitProgram(pid_t pid, double seconds);

// Temporary file with the given content, open for reading from its start;
// closed by the destructor.
class TempFile {
public:
    explicit TempFile(std::string_view content = {});
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    int fd() const { return fd_; }
    std::string ReadAll() const;

private:
    int fd_;
};
