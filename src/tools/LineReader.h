// Reads a file descriptor line by line through one reused buffer.
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>

namespace velmora {

class LineReader {
public:
    // `beforeWait` runs each time the reader is about to block on a read for
    // more input, so that answers to the lines read so far can go out first;
    // when it returns false the reader reads no more and Next gives no further
    // line (not even a last one without LF that was partly read).
    // Each read asks for up to about `chunk` bytes.
    LineReader(int fd, std::size_t maxLine, std::function<bool()> beforeWait = {},
               std::size_t chunk = 64 * 1024);

    // The next line without its LF (a last line without LF counts too);
    // false at the end of input. A line longer than maxLine bytes (not
    // counting its LF) is dropped and comes back as an empty view with
    // `tooLong` set. The view stays valid until the next call.
    bool Next(std::string_view& line, bool& tooLong) {
        // The usual case, a whole line among the bytes read, without a call.
        return NextBuffered(line, tooLong) || NextAfterScan(line, tooLong);
    }
    // Next, when the next line lies whole among the bytes read already;
    // otherwise false, and nothing is read or moved: the views given since
    // the last call of Next stay valid, and Next gives that line later.
    bool NextBuffered(std::string_view& line, bool& tooLong) {
        tooLong = false;
        const std::size_t from = begin_ + scanned_;
        const void* lf = std::memchr(buffer_.get() + from, '\n', end_ - from);
        if (lf == nullptr) return false;
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(lf) - buffer_.get());
        if (at - begin_ > maxLine_) return TakeLine(line, tooLong, at);
        line = std::string_view(buffer_.get() + begin_, at - begin_);
        begin_ = at + 1;
        scanned_ = 0;
        return true;
    }
    // Whether reading stopped on an error rather than at the end of input,
    // and the errno of that error.
    bool Failed() const { return error_ != 0; }
    int Error() const { return error_; }

private:
    // Next, once the bytes from begin_ on are known to hold no LF.
    bool NextAfterScan(std::string_view& line, bool& tooLong);
    // Next for the line that ends at `at`: an empty view with tooLong set
    // when it is over the limit or its first bytes were dropped already.
    bool TakeLine(std::string_view& line, bool& tooLong, std::size_t at);
    void Fill();

    int fd_;
    std::size_t maxLine_;
    std::function<bool()> beforeWait_;
    // Not cleared when made or grown: only the bytes read are looked at, and
    // a start that reads one short line touches one page of it.
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    std::size_t chunk_;
    std::size_t begin_ = 0;    // first byte not yet returned
    std::size_t scanned_ = 0;  // bytes from begin_ known to hold no LF
    std::size_t end_ = 0;      // end of the bytes read
    bool eof_ = false;
    bool stopped_ = false;  // beforeWait said no more
    int error_ = 0;
};

}  // namespace velmora
