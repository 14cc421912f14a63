#include "tools/FdOutput.h"

#include <cerrno>
#include <unistd.h>

namespace velmora {

FdOutput::FdOutput(int fd) : fd_(fd) { buffer_.reserve(kBlock + 4096); }

FdOutput::~FdOutput() { Flush(); }

void FdOutput::Flush() {
    const char* p = buffer_.data();
    std::size_t left = error_ != 0 ? 0 : buffer_.size();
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
    buffer_.clear();
}

}  // namespace velmora
