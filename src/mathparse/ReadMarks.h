// Which arguments a pass over the formula (a calculation, or a compilation)
// has read so far.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora::mathparse {

// Argument i + 1 has been read in this pass when marks[i] holds the pass's
// number. A new pass counts the number up instead of clearing the marks;
// only when the count runs out are they cleared, so that no argument counts
// as read in a pass that has not read it.
struct ReadMarks {
    std::vector<std::uint32_t> marks;
    std::uint32_t pass = 0;

    // Room for n arguments; those added are unread.
    void Resize(std::size_t n) { marks.resize(n, 0); }
    void NewPass() {
        if (++pass == 0) {
            std::fill(marks.begin(), marks.end(), 0);
            pass = 1;
        }
    }
    bool Read(std::size_t i) const { return marks[i] == pass; }
    void Mark(std::size_t i) { marks[i] = pass; }
};

}  // namespace velmora::mathparse
