/*
 * Runs programs as child processes with unlinked temporary files as their standard streams.
 * RunProgram fills the input file, starts the child, waits for it and only then reads the outputs;
 * with files instead of pipes the child cannot block on a full pipe meanwhile. StartProgram and
 * WaitProgram split the same work for callers that need a time limit.
 */
#include "RunProgram.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

TempFile::TempFile(std::string_view content) {
    char name[] = "/tmp/velmora-test-XXXXXX";
    fd_ = ::mkstemp(name);
    if (fd_ < 0) throw std::runtime_error("mkstemp failed");
    ::unlink(name);
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd_, content.data() + done, content.size() - done);
        if (n <= 0) throw std::runtime_error("write failed");
        done += static_cast<std::size_t>(n);
    }
    ::lseek(fd_, 0, SEEK_SET);
}

TempFile::~TempFile() { ::close(fd_); }

// A child writes through the same open file description and so moves this offset too; without the
// rewind its output would be skipped.
std::string TempFile::ReadAll() const {
    std::string s;
    char buf[65536];
    ::lseek(fd_, 0, SEEK_SET);
    for (;;) {
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0) break;
        s.append(buf, static_cast<std::size_t>(n));
    }
    return s;
}

// The pointers borrow from argv, which must outlive the result unchanged.
std::vector<char*> ArgvOf(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    return args;
}

pid_t StartProgram(const std::vector<std::string>& argv, int in, int out, int err, bool ignoreSigpipe) {
    const std::vector<char*> args = ArgvOf(argv);

    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // An ignored signal stays ignored across execv, so the program inherits this choice.
        std::signal(SIGPIPE, ignoreSigpipe ? SIG_IGN : SIG_DFL);
        ::execv(args[0], args.data());
        // Reached only when execv fails; _Exit runs no exit handlers and flushes no stdio buffers
        // copied from the parent.
        std::_Exit(127);
    }
    return pid;
}

// Polls every 2 ms. The result is the raw wait status, not the exit code; after a kill the second
// waitpid reaps the child.
int WaitProgram(pid_t pid, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return status;
}

ProgramRun RunProgram(const std::vector<std::string>& argv, std::string_view input) {
    TempFile in(input), out, err;
    const pid_t pid = StartProgram(argv, in.fd(), out.fd(), err.fd());
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);

    ProgramRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = out.ReadAll();
    run.err = err.ReadAll();
    run.maxRssKiB = usage.ru_maxrss;
    return run;
}
