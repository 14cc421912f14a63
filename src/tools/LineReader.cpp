#include "tools/LineReader.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace velmora {

LineReader::LineReader(int fd, std::size_t maxLine, std::function<bool()> beforeWait, std::size_t chunk)
    : fd_(fd),
      maxLine_(maxLine),
      beforeWait_(std::move(beforeWait)),
      buffer_(new char[chunk]),
      capacity_(chunk),
      chunk_(chunk) {}

bool LineReader::TakeLine(std::string_view& line, bool& tooLong, std::size_t at) {
    // The last read may have brought a whole line just over the limit.
    if (at - begin_ > maxLine_) tooLong = true;
    line = tooLong ? std::string_view() : std::string_view(buffer_.get() + begin_, at - begin_);
    begin_ = at + 1;
    scanned_ = 0;
    return true;
}

bool LineReader::NextAfterScan(std::string_view& line, bool& tooLong) {
    for (;;) {
        scanned_ = end_ - begin_;
        if (tooLong || scanned_ > maxLine_) {
            // Drop the bytes of an overlong line as they come.
            tooLong = true;
            begin_ = end_ = scanned_ = 0;
        }
        if (eof_) {
            // A line cut short by a stop is no line.
            if (!stopped_ && (tooLong || begin_ < end_)) {
                line = tooLong ? std::string_view() : std::string_view(buffer_.get() + begin_, end_ - begin_);
                begin_ = end_;
                scanned_ = 0;
                return true;
            }
            return false;
        }
        Fill();
        const char* base = buffer_.get();
        const std::size_t from = begin_ + scanned_;
        const void* lf = std::memchr(base + from, '\n', end_ - from);
        if (lf != nullptr) return TakeLine(line, tooLong, static_cast<std::size_t>(static_cast<const char*>(lf) - base));
    }
}

void LineReader::Fill() {
    if (begin_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (capacity_ - end_ < chunk_ / 2) {
        // Twice the room, as a long line needs it: a line of n bytes is
        // copied about twice over, not once for every chunk of it.
        std::unique_ptr<char[]> grown(new char[2 * capacity_]);
        std::memcpy(grown.get(), buffer_.get(), end_);
        buffer_ = std::move(grown);
        capacity_ *= 2;
    }
    if (beforeWait_ && !beforeWait_()) {
        stopped_ = eof_ = true;
        return;
    }
    for (;;) {
        const ssize_t n = ::read(fd_, buffer_.get() + end_, capacity_ - end_);
        if (n > 0) {
            end_ += static_cast<std::size_t>(n);
            return;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error_ = errno, stopped_ = true;  // nor is a line cut short by an error
        eof_ = true;
        return;
    }
}

}  // namespace velmora
