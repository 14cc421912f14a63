#include "tools/BatchLine.h"

#include <cstring>

namespace velmora {

const char* BatchLine::Parse(std::string_view line) {
    fields_.clear();
    if (std::memchr(line.data(), '\\', line.size()) == nullptr) {
        Split(line);
        return nullptr;
    }
    return Resolve(line);
}

// A line without escapes: its fields are the runs between TABs.
void BatchLine::Split(std::string_view line) {
    const char* start = line.data();
    const char* const end = start + line.size();
    while (const void* tab = std::memchr(start, '\t', static_cast<std::size_t>(end - start))) {
        const char* const at = static_cast<const char*>(tab);
        fields_.emplace_back(start, static_cast<std::size_t>(at - start));
        start = at + 1;
    }
    fields_.emplace_back(start, static_cast<std::size_t>(end - start));
}

// A line with escapes: the fields are resolved into resolved_, whose
// storage is reserved for the whole line first, so that the views taken
// of it afterwards are not moved by a reallocation.
const char* BatchLine::Resolve(std::string_view line) {
    resolved_.clear();
    resolved_.reserve(line.size());
    ends_.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        // Plain bytes are copied a run at a time.
        const std::size_t start = i;
        while (i < line.size() && line[i] != '\t' && line[i] != '\\') ++i;
        resolved_.append(line.data() + start, i - start);
        if (i == line.size()) break;

        if (line[i++] == '\t') {
            ends_.push_back(resolved_.size());
            continue;
        }
        if (i == line.size() || line[i] == '\t') return "backslash at the end of a field";
        switch (line[i++]) {
        case 't': resolved_.push_back('\t'); break;
        case 'r': resolved_.push_back('\r'); break;
        case 'n': resolved_.push_back('\n'); break;
        case '\\': resolved_.push_back('\\'); break;
        default: return "unknown escape (the known ones are \\t \\r \\n \\\\)";
        }
    }
    ends_.push_back(resolved_.size());
    const std::string_view all = resolved_;
    std::size_t start = 0;
    for (const std::size_t end : ends_) {
        fields_.push_back(all.substr(start, end - start));
        start = end;
    }
    return nullptr;
}

}  // namespace velmora
