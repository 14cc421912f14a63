// One line of velmora-eval's batch input: TAB-separated fields with escapes.
#pragma once

#include <cstddef>
#include <cstdint>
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

    std::size_t FieldCount() const { return count_; }
    std::string_view Field(std::size_t i) const { return fields_[i]; }
    // The fields after the first, in order (FieldCount() - 1 of them).
    const std::string_view* Rest() const { return fields_.data() + 1; }
    // A tag of the first field of the line last parsed: two lines with the
    // same tag, other than 0, have the same first field. Lines that repeat
    // the plain first field of a line before them share its tag, so that
    // a formula need not be compared again; 0 tells nothing.
    std::uint64_t FirstTag() const { return firstTag_; }

private:
    const char* Resolve(std::string_view line);
    // Adds a field; fields_ only ever grows, and count_ says how many of
    // its views belong to the line.
    void AddField(const char* data, std::size_t size) {
        if (count_ == fields_.size()) GrowFields(count_);
        fields_[count_++] = std::string_view(data, size);
    }
    // More room in fields_, of which the first `count` views are kept;
    // returns where the next one goes.
    std::string_view* GrowFields(std::size_t count);

    std::vector<std::string_view> fields_;
    std::size_t count_ = 0;
    std::string resolved_;  // the fields of a line with escapes, one after another
    std::vector<std::size_t> ends_;  // where each of them ends in resolved_
    bool ascii_ = true;
    // The first field of the last line that had neither escapes nor bytes
    // above 127 (nor, then, in that field, a TAB).
    std::string plainFirst_;
    std::uint64_t plainTag_ = 0;  // the tag of plainFirst_, counted up at each new one
    std::uint64_t firstTag_ = 0;
};

}  // namespace velmora
