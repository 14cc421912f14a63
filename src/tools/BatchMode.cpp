#include "tools/BatchMode.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "tools/BatchLine.h"
#include "tools/FdOutput.h"
#include "tools/LineReader.h"
#include "tools/StopSignals.h"
#include "values/Cp1251.h"

namespace velmora {

namespace {
// Exit status 3 for a failed read or write, with what failed and why.
int Failure(std::string* failure, const char* what, int error) {
    if (failure != nullptr) *failure = std::string(what) + " failed: " + std::strerror(error);
    return 3;
}
}  // namespace

int RunBatch(int inFd, int outFd, const EvalSettings& settings, bool reuse, std::string* failure) {
    FdOutput out(outFd);
    // Before a wait for input every answer goes out, after which a stop
    // signal may end the program at once; one that came just before stops
    // the reading here.
    LineReader reader(inFd, kMaxBatchLine + 1, [&out] {
        out.Flush();
        if (out.Failed()) return false;
        SetIdle(true);
        return StopSignal() == 0;
    });
    FormulaRunner runner(settings, reuse);
    BatchLine fields;
    std::string text;  // the line in cp1251
    CaseResult result;
    result.appendTo = &out;

    const auto usage = [&out](std::string_view message) {
        out.Append("usage ");
        out.Append(message);
        out.EndLine();
    };

    std::string_view line;
    bool tooLong = false, first = true;
    std::uint64_t ranTag = 0;  // the first field's tag of the line last run
    // A failed write or a stop signal ends the run before the next line.
    while (!out.Failed() && StopSignal() == 0 && reader.Next(line, tooLong)) {
        SetIdle(false);
        // A UTF-8 byte-order mark at the very start is no part of the case.
        if (first && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
        first = false;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (tooLong || line.size() > kMaxBatchLine) {
            usage("line longer than 1048576 bytes");
            continue;
        }
        // ASCII text is the same in UTF-8 and cp1251 and needs no
        // conversion. TAB and backslash are the same bytes in both, so a
        // line with other bytes is converted whole and split again.
        const char* message = fields.Parse(line);
        if (!fields.Ascii()) {
            if (!Utf8ToCp1251(line, text)) {
                usage("not UTF-8, or a character that Windows-1251 lacks");
                continue;
            }
            line = text;
            message = fields.Parse(line);
        }
        if (message != nullptr) {
            usage(message);
            continue;
        }
        // A result goes straight into the output behind the "ok " put
        // there first; number texts are ASCII, the same in cp1251 and
        // UTF-8. Any other answer takes the line back for its own words.
        // A line with the first field of the line run before it has its
        // formula too, which the runner then need not compare.
        const std::uint64_t tag = fields.FirstTag();
        const bool sameFormula = tag != 0 && tag == ranTag;
        ranTag = tag;
        const std::size_t lineStart = out.Size();
        out.Append("ok ");
        try {
            runner.Run(fields.Field(0), fields.Rest(), fields.FieldCount() - 1, result, sameFormula);
        } catch (const std::length_error&) {
            out.Truncate(lineStart);
            usage("formula longer than 32766 bytes");
            continue;
        } catch (const std::invalid_argument& e) {
            out.Truncate(lineStart);
            usage(e.what());
            continue;
        } catch (...) {
            out.Truncate(lineStart);  // no half line goes out
            throw;
        }
        if (result.kind != CaseKind::Ok) out.Truncate(lineStart);
        switch (result.kind) {
        case CaseKind::Ok: break;
        case CaseKind::Syntax:
            out.Append("syntax ");
            out.Append(result.Position());
            break;
        case CaseKind::Calc:
            out.Append("calc ");
            out.Append(result.Position());
            break;
        }
        out.EndLine();
    }
    out.Flush();
    SetIdle(false);
    if (out.Failed()) return Failure(failure, "writing the answers", out.Error());
    if (reader.Failed()) return Failure(failure, "reading the cases", reader.Error());
    if (StopSignal() != 0) return 128 + StopSignal();
    return 0;
}

}  // namespace velmora
