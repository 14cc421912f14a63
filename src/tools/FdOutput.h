// Buffered output to a file descriptor, written in large blocks of whole lines.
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

    // Text of the line in hand; it goes out only with its line end.
    void Append(std::string_view s) { buffer_.append(s.data(), s.size()); }
    void Append(char c) { buffer_.push_back(c); }
    // Ends the line in hand; a full block of lines is written out. So every
    // write holds whole lines, and a program stopped between writes never
    // leaves half a line behind.
    void EndLine() {
        buffer_.push_back('\n');
        if (buffer_.size() >= kBlock) Flush();
    }
    // The buffer itself, for text written straight into it, which becomes
    // part of the line in hand; Size() before and Truncate() take it back.
    std::string& Buffer() { return buffer_; }
    std::size_t Size() const { return buffer_.size(); }
    void Truncate(std::size_t size) { buffer_.resize(size); }
    // Writes out what is buffered. After a write error the output is dropped.
    void Flush();
    bool Failed() const { return error_ != 0; }
    // The errno of the failed write, 0 while none failed.
    int Error() const { return error_; }

private:
    static constexpr std::size_t kBlock = 64 * 1024;
    int fd_;
    int error_ = 0;
    std::string buffer_;
};

}  // namespace velmora
