// Buffered output to a file descriptor, written in large blocks of whole lines.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace velmora {

class FdOutput {
public:
    // A descriptor below 0 makes a held buffer, which writes nothing: its
    // lines stay in it until another output takes them with AppendLines and
    // it is truncated.
    explicit FdOutput(int fd);
    ~FdOutput();  // flushes
    FdOutput(const FdOutput&) = delete;
    FdOutput& operator=(const FdOutput&) = delete;

    // Text of the line in hand; it goes out only with its line end.
    void Append(std::string_view s) {
        if (s.empty()) return;
        std::memcpy(Room(s.size()), s.data(), s.size());
        size_ += s.size();
    }
    void Append(char c) { *Room(1) = c, ++size_; }
    // Ends the line in hand; a full block of lines is written out. So every
    // write holds whole lines, and a program stopped between writes never
    // leaves half a line behind.
    void EndLine() {
        Append('\n');
        if (size_ >= kBlock) Flush();
    }
    // Whole lines, as EndLine ends them, taken in at once.
    void AppendLines(std::string_view lines) {
        Append(lines);
        if (size_ >= kBlock) Flush();
    }
    // Room for at least n more bytes of the line in hand, written straight
    // into the buffer at the pointer returned; Commit(end) then takes the
    // bytes up to `end` in.
    char* Room(std::size_t n) {
        if (capacity_ - size_ < n) Grow(n);
        return data_.get() + size_;
    }
    void Commit(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
    // The text buffered so far; Size() before and Truncate() take some back.
    std::string_view Text() const { return {data_.get(), size_}; }
    std::size_t Size() const { return size_; }
    void Truncate(std::size_t size) { size_ = size; }
    // Writes out what is buffered. After a write error the output is dropped.
    void Flush();
    bool Failed() const { return error_ != 0; }
    // The errno of the failed write, 0 while none failed.
    int Error() const { return error_; }

private:
    void Grow(std::size_t n);

    static constexpr std::size_t kBlock = 64 * 1024;
    int fd_;
    int error_ = 0;
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace velmora
