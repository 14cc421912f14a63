#include "tools/BatchAnswerer.h"

#include <stdexcept>

#include "values/Cp1251.h"

namespace velmora {

namespace {
void Usage(FdOutput& out, std::string_view message) {
    out.Append("usage ");
    out.Append(message);
    out.EndLine();
}
}  // namespace

void BatchAnswerer::Answer(std::string_view line, bool tooLong, bool first, FdOutput& out) {
    // A UTF-8 byte-order mark at the very start is no part of the case.
    if (first && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (tooLong || line.size() > kMaxBatchLine) return Usage(out, "line longer than 1048576 bytes");
    // ASCII text is the same in UTF-8 and cp1251 and needs no conversion.
    // TAB and backslash are the same bytes in both, so a line with other
    // bytes is converted whole and split again.
    const char* message = fields_.Parse(line);
    if (!fields_.Ascii()) {
        if (!Utf8ToCp1251(line, text_)) return Usage(out, "not UTF-8, or a character that Windows-1251 lacks");
        line = text_;
        message = fields_.Parse(line);
    }
    if (message != nullptr) return Usage(out, message);
    // A result goes straight into the output behind the "ok " put there
    // first; number texts are ASCII, the same in cp1251 and UTF-8. Any
    // other answer takes the line back for its own words. A line with the
    // first field of the line run before it has its formula too, which the
    // runner then need not compare.
    const std::uint64_t tag = fields_.FirstTag();
    const bool sameFormula = tag != 0 && tag == ranTag_;
    ranTag_ = tag;
    const std::size_t lineStart = out.Size();
    out.Append("ok ");
    result_.appendTo = &out;
    try {
        runner_.Run(fields_.Field(0), fields_.Rest(), fields_.FieldCount() - 1, result_, sameFormula);
    } catch (const std::length_error&) {
        out.Truncate(lineStart);
        return Usage(out, "formula longer than 32766 bytes");
    } catch (const std::invalid_argument& e) {
        out.Truncate(lineStart);
        return Usage(out, e.what());
    } catch (...) {
        out.Truncate(lineStart);  // no half line goes out
        throw;
    }
    if (result_.kind != CaseKind::Ok) out.Truncate(lineStart);
    switch (result_.kind) {
    case CaseKind::Ok: break;
    case CaseKind::Syntax:
        out.Append("syntax ");
        out.Append(result_.Position());
        break;
    case CaseKind::Calc:
        out.Append("calc ");
        out.Append(result_.Position());
        break;
    }
    out.EndLine();
}

}  // namespace velmora
