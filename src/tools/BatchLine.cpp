#include "tools/BatchLine.h"

namespace velmora {

std::string& BatchLine::NewField() {
    if (count_ == fields_.size()) fields_.emplace_back();
    std::string& field = fields_[count_++];
    field.clear();
    return field;
}

const char* BatchLine::Parse(std::string_view line) {
    count_ = 0;
    std::string* field = &NewField();
    std::size_t i = 0;
    while (i < line.size()) {
        // Plain bytes are copied a run at a time.
        const std::size_t start = i;
        while (i < line.size() && line[i] != '\t' && line[i] != '\\') ++i;
        field->append(line.data() + start, i - start);
        if (i == line.size()) break;

        if (line[i++] == '\t') {
            field = &NewField();
            continue;
        }
        if (i == line.size() || line[i] == '\t') return "backslash at the end of a field";
        switch (line[i++]) {
        case 't': field->push_back('\t'); break;
        case 'r': field->push_back('\r'); break;
        case 'n': field->push_back('\n'); break;
        case '\\': field->push_back('\\'); break;
        default: return "unknown escape (the known ones are \\t \\r \\n \\\\)";
        }
    }
    return nullptr;
}

}  // namespace velmora
