// One line of velmora-eval's batch input: TAB-separated fields with escapes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Splits a line (without its LF) at every TAB into fields and resolves the
// escapes \t \r \n \\ inside each field. Every other byte, a raw CR included,
// stands for itself. The fields view the line itself when it holds no
// backslash, the usual case, and otherwise a buffer of resolved text that is
// kept from line to line; they stay valid until the next Parse, and as long
// as the line's bytes do.
class BatchLine {
public:
    // Returns nullptr, or a message when the line is malformed: a backslash
    // followed by another byte or by nothing.
    const char* Parse(std::string_view line);
    // Whether the line last parsed held bytes below 128 only.
    bool Ascii() const { return ascii_; }

    std::size_t FieldCount() const { return fields_.size(); }
    std::string_view Field(std::size_t i) const { return fields_[i]; }
    // The fields after the first, in order (FieldCount() - 1 of them).
    const std::string_view* Rest() const { return fields_.data() + 1; }

private:
    const char* Resolve(std::string_view line);

    std::vector<std::string_view> fields_;
    std::string resolved_;  // the fields of a line with escapes, one after another
    std::vector<std::size_t> ends_;  // where each of them ends in resolved_
    bool ascii_ = true;
    // The first field of the last line that had neither escapes nor bytes
    // above 127 (nor, then, in that field, a TAB).
    std::string plainFirst_;
};

}  // namespace velmora
