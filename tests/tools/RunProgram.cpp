#include "RunProgram.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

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

std::vector<char*> ArgvOf(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    return args;
}

ProgramRun RunProgram(const std::vector<std::string>& argv, std::string_view input) {
    TempFile in(input), out, err;
    const std::vector<char*> args = ArgvOf(argv);

    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::dup2(in.fd(), 0);
        ::dup2(out.fd(), 1);
        ::dup2(err.fd(), 2);
        ::execv(args[0], args.data());
        std::_Exit(127);
    }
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
