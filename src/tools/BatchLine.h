// One line of velmora-eval's batch input: TAB-separated fields with escapes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Splits a line (without its LF) at every TAB into fields and resolves the
// escapes \t \r \n \\ inside each field. Every other byte, a raw CR included,
// stands for itself. The field strings are kept from line to line, so a long
// run of lines does not allocate once their sizes have been seen.
class BatchLine {
public:
    // Returns nullptr, or a message when the line is malformed: a backslash
    // followed by another byte or by nothing.
    const char* Parse(std::string_view line);

    std::size_t FieldCount() const { return count_; }
    const std::string& Field(std::size_t i) const { return fields_[i]; }
    // The fields after the first, in order (FieldCount() - 1 of them).
    const std::string* Rest() const { return fields_.data() + 1; }

private:
    std::string& NewField();

    std::vector<std::string> fields_;
    std::size_t count_ = 0;
};

}  // namespace velmora
