#include "tools/EvalOptions.h"

namespace velmora {

namespace {
constexpr int kMaxWidth = 255;
constexpr int kMaxDecimals = 216;

// A decimal number made of digits only, at most `max`.
bool ParseBounded(std::string_view s, int max, int& value) {
    if (s.empty()) return false;
    long n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
        if (n > max) return false;
    }
    value = static_cast<int>(n);
    return true;
}

// "W,P", each a decimal number in its range.
bool ParseFixed(std::string_view s, EvalOptions& options) {
    const std::size_t comma = s.find(',');
    if (comma == std::string_view::npos) return false;
    return ParseBounded(s.substr(0, comma), kMaxWidth, options.width) &&
           ParseBounded(s.substr(comma + 1), kMaxDecimals, options.decimals);
}

std::string Hint(std::string_view what, std::string_view arg) {
    std::string s(what);
    s += " '";
    s += arg;
    s += "' (see velmora-eval --help)";
    return s;
}
}  // namespace

bool ParseEvalOptions(int argc, const char* const* argv, EvalOptions& options,
                      std::string& error) {
    int i = 1;
    for (; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg.size() < 2 || arg[0] != '-') break;  // FORMULA; "-" alone is one too

        // --name or --name=value
        const std::size_t eq = arg.find('=');
        const std::string_view name = arg.substr(0, eq);
        const bool takesValue = name == "--default" || name == "--fixed";
        std::string_view value;
        if (eq != std::string_view::npos) {
            if (!takesValue) {
                error = Hint("option takes no value:", arg);
                return false;
            }
            value = arg.substr(eq + 1);
        } else if (takesValue) {
            if (i + 1 >= argc) {
                error = Hint("option needs a value:", arg);
                return false;
            }
            value = argv[++i];
        }

        if (name == "--degrees") {
            options.degrees = true;
        } else if (name == "--integer") {
            options.integer = true;
        } else if (name == "--interactive" || name == "-i") {
            options.interactive = true;
        } else if (name == "--batch") {
            options.batch = true;
        } else if (name == "--help") {
            options.help = true;
        } else if (name == "--version") {
            options.version = true;
        } else if (name == "--default") {
            options.hasDefault = true;
            options.defaultText = value;
        } else if (name == "--fixed") {
            if (!ParseFixed(value, options)) {
                error = Hint("--fixed wants W,P with W from 0 to 255 and P from 0 to 216, not", value);
                return false;
            }
            options.fixed = true;
        } else {
            error = Hint("unknown option", arg);
            return false;
        }
    }
    for (; i < argc; ++i) options.positional.emplace_back(argv[i]);
    return true;
}

bool ParseFixedValue(std::string_view value, int& width, int& decimals) {
    EvalOptions parsed;
    if (!ParseFixed(value, parsed)) return false;
    width = parsed.width;
    decimals = parsed.decimals;
    return true;
}

std::string FixedRanges() {
    return "W from 0 to " + std::to_string(kMaxWidth) + " and P from 0 to " +
           std::to_string(kMaxDecimals);
}

}  // namespace velmora
