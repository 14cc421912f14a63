// The command line of velmora-eval: options first, then FORMULA and its ARGs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct EvalOptions {
    bool degrees = false;
    bool integer = false;
    bool batch = false;
    bool interactive = false;  // --interactive, -i
    bool help = false;
    bool version = false;
    bool hasDefault = false;
    std::string_view defaultText;  // the --default value as given (UTF-8)
    bool fixed = false;
    // --fixed W,P as given, for RealToFixedText: W above 255 is 255 and below
    // 0 is 0; P above 216 is 216, and a negative P is the scientific form.
    int width = 0;
    int decimals = 0;
    int jobs = 0;  // --jobs N, at least 1; 0 when not given
    std::vector<std::string_view> positional;  // FORMULA, then the ARGs
};

// Reads argv[1..argc-1]. Options are recognised only before the first
// positional argument (so an ARG such as "-90" is never taken for one) and
// until "--". Returns false with a one-line message in `error` on a usage error.
bool ParseEvalOptions(int argc, const char* const* argv, EvalOptions& options,
                      std::string& error);

// Reads a --fixed value "W,P" into `width` and `decimals`; false when it is
// not two integers.
bool ParseFixedValue(std::string_view value, int& width, int& decimals);

}  // namespace velmora
