/*
 * Turns the bytes of a terminal into wide characters. Next decodes from a buffer that More
 * refills, while SkipPasteMark takes out the marks around pasted text and records in pasting_
 * whether a paste is open. More is also where signals surface: a redraw is handled inside the
 * wait, while an interrupt or stop goes back to the caller.
 */
#include "tools/TerminalReader.h"

#include <cerrno>
#include <cwchar>
#include <string_view>

#include <unistd.h>

#include "tools/SessionSignals.h"

namespace velmora {

namespace {
constexpr std::size_t kBlock = 4096;
constexpr std::string_view kPasteStart = "\033[200~";
constexpr std::string_view kPasteEnd = "\033[201~";
// How long the rest of a sequence may take to come.
constexpr int kSequenceMs = 50;

bool Stopping() { return Interrupted() || SessionStopSignal() != 0; }
}  // namespace

TerminalReader::TerminalReader(int fd, std::function<void()> onRedraw)
    : fd_(fd), onRedraw_(std::move(onRedraw)) {}

// Reads what there is, waiting at most `timeoutMs` (-1: without limit).
TerminalReader::Fill TerminalReader::More(int timeoutMs) {
    // Drops what was consumed and moves the rest to the front, so a view into bytes_ taken before
    // this call no longer holds.
    if (at_ > 0) {
        bytes_.erase(0, at_);
        at_ = 0;
    }
    for (;;) {
        if (Stopping()) return Fill::Signal;
        const int ready = WaitForInput(fd_, timeoutMs);
        if (ready == 0) {
            if (TakeRedraw() && onRedraw_) onRedraw_();
            if (Stopping()) return Fill::Signal;
            // A redraw signal also ends a limited wait here, before its time is up.
            if (timeoutMs >= 0) return Fill::Timeout;
            continue;
        }
        char block[kBlock];
        const ssize_t n = ready < 0 ? -1 : ::read(fd_, block, sizeof block);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return Fill::End;
        bytes_.append(block, static_cast<std::size_t>(n));
        return Fill::Read;
    }
}

// Takes out a paste mark at the read position, waiting a moment for the
// rest of one that came in part.
bool TerminalReader::SkipPasteMark() {
    for (;;) {
        const std::string_view rest = std::string_view(bytes_).substr(at_);
        for (const std::string_view mark : {kPasteStart, kPasteEnd}) {
            if (rest.substr(0, mark.size()) == mark) {
                at_ += mark.size();
                pasting_ = mark == kPasteStart;
                return true;
            }
        }
        // An ESC, "[" and "2" could begin either mark, so it waits for more; ESC, "[" and "A" fits
        // neither and is left for Next to decode. A lone ESC is held back up to 50 ms.
        const bool partial = rest.size() < kPasteStart.size() &&
                             (kPasteStart.substr(0, rest.size()) == rest ||
                              kPasteEnd.substr(0, rest.size()) == rest);
        if (!partial || More(kSequenceMs) != Fill::Read) return false;
    }
}

TerminalReader::Result TerminalReader::Next(wchar_t& character) {
    for (;;) {
        if (at_ == bytes_.size()) {
            switch (More(-1)) {
            case Fill::Read: break;
            case Fill::Signal: return Result::Signal;
            default: return Result::End;
            }
        }
        if (bytes_[at_] == '\033' && SkipPasteMark()) continue;
        // A fresh state each time, because a character that came in part is decoded again from its
        // first byte. In UTF-8, C3 alone gives -2; once A9 has joined it, both are read as one
        // character. If the rest does not come, the part is dropped.
        std::mbstate_t state{};
        const std::size_t n = std::mbrtowc(&character, bytes_.data() + at_, bytes_.size() - at_, &state);
        if (n == static_cast<std::size_t>(-2)) {
            // A character in part: the rest follows at once.
            if (More(kSequenceMs) != Fill::Read) at_ = bytes_.size();
            continue;
        }
        if (n == static_cast<std::size_t>(-1)) {
            // Skips a single byte, so decoding picks up again at the next valid character.
            ++at_;
            continue;
        }
        // For a NUL character mbrtowc returns 0, though it takes up one byte; adding 0 would
        // return it forever.
        at_ += n == 0 ? 1 : n;
        return Result::Character;
    }
}

}  // namespace velmora
