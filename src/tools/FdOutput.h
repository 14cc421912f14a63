// Buffered output to a file descriptor, written in large blocks.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

class FdOutput {
public:
    explicit FdOutput(int fd);
    ~FdOutput();  // flushes
    FdOutput(const FdOutput&) = delete;
    FdOutput& operator=(const FdOutput&) = delete;

    void Append(std::string_view s) {
        buffer_.append(s.data(), s.size());
        if (buffer_.size() >= kBlock) Flush();
    }
    void Append(char c) {
        buffer_.push_back(c);
        if (buffer_.size() >= kBlock) Flush();
    }
    // Writes out what is buffered. After a write error the output is dropped.
    void Flush();
    bool Failed() const { return failed_; }

private:
    static constexpr std::size_t kBlock = 64 * 1024;
    int fd_;
    bool failed_ = false;
    std::string buffer_;
};

}  // namespace velmora
