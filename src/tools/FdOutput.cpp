#include "tools/FdOutput.h"

#include <cerrno>
#include <utility>
#include <unistd.h>

namespace velmora {

namespace {
// A block and a few lines beyond it, which is as far as the buffer gets
// unless a single line is longer.
constexpr std::size_t kInitialCapacity = 64 * 1024 + 4096;
}  // namespace

FdOutput::FdOutput(int fd)
    : fd_(fd), data_(new char[kInitialCapacity]), capacity_(kInitialCapacity) {}

FdOutput::~FdOutput() { Flush(); }

void FdOutput::Grow(std::size_t n) {
    std::size_t capacity = capacity_ * 2;
    if (capacity - size_ < n) capacity = size_ + n;
    std::unique_ptr<char[]> data(new char[capacity]);
    std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
}

void FdOutput::Flush() {
    if (fd_ < 0) return;  // held
    const char* p = data_.get();
    std::size_t left = error_ != 0 ? 0 : size_;
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    size_ = 0;
}

}  // namespace velmora
