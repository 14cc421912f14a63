// One line of velmora-eval's batch input answered: the case run, or the
// usage line for a line that is no valid case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/BatchLine.h"
#include "tools/FdOutput.h"
#include "tools/FormulaRunner.h"

namespace velmora {

// The longest input line taken, not counting its line end; a longer one is
// answered with a usage line.
constexpr std::size_t kMaxBatchLine = 1024 * 1024;

// Everything one run of lines keeps from line to line: the element, which
// consecutive lines with one formula reuse, and the buffers. Its answers
// depend on nothing but the line, so lines may be shared out among several.
class BatchAnswerer {
public:
    BatchAnswerer(const EvalSettings& settings, bool reuse) : runner_(settings, reuse) {}

    // Writes the answer to `line` (without its LF), as one whole line, into
    // `out`. `tooLong` marks a line over kMaxBatchLine that was dropped;
    // `first` the first line of the input, where a byte-order mark is
    // skipped. An exception other than those the answers report leaves
    // `out` as it was before the line.
    void Answer(std::string_view line, bool tooLong, bool first, FdOutput& out);

private:
    FormulaRunner runner_;
    BatchLine fields_;
    std::string text_;  // the line in cp1251
    CaseResult result_;
    std::uint64_t ranTag_ = 0;  // the first field's tag of the line last run
};

}  // namespace velmora
