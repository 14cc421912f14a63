// The characters typed at the session's terminal, read in blocks for the
// line editor. The bracketed-paste marks that the terminal puts around
// pasted text are taken out here; Pasting() tells whether a character came
// from a paste, so that a pasted TAB stays a TAB.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace velmora {

class TerminalReader {
public:
    enum class Result { Character, End, Signal };

    // `onRedraw` runs when the window was resized, or the session continued,
    // while the reader waited.
    TerminalReader(int fd, std::function<void()> onRedraw);

    // The next character; Signal when an interrupt or a stop signal came
    // (see SessionSignals.h), End at the end of input. Bytes that are no
    // UTF-8 are dropped.
    Result Next(wchar_t& character);
    bool Pasting() const { return pasting_; }

private:
    enum class Fill { Read, Signal, Timeout, End };
    Fill More(int timeoutMs);
    bool SkipPasteMark();

    int fd_;
    std::function<void()> onRedraw_;
    std::string bytes_;
    std::size_t at_ = 0;
    bool pasting_ = false;
};

}  // namespace velmora
