/*
 * Turns the command line into an EvalOptions in two passes over argv: a first loop consumes
 * options up to the FORMULA or "--", a second collects what remains as positional texts. Small
 * text checks decide what counts as an integer, a W,P pair or a number, and the first mistake ends
 * the parse with a message. Fields are filled as the options are met, so after a failure the
 * struct may be partly set. The stored texts are views into argv, which must outlive the options.
 * The session's :fixed command shares the W,P check through ParseFixedValue.
 */
#include "tools/EvalOptions.h"

#include <algorithm>
#include <limits>

namespace velmora {

namespace {
// An integer: an optional sign, then decimal digits. A value beyond the int
// range is held at its end, where RealToFixedText treats it alike.
bool ParseInteger(std::string_view s, int& value) {
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // Refuses an empty text and a sign with nothing behind it.
    if (s.empty()) return false;
    // 2^31 is one above the largest int, so that "-2147483648" still comes out exactly.
    constexpr long long kLimit = 1LL << 31;
    long long n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        // Capped at each digit, so n * 10 + 9 stays far inside long long however many digits
        // follow: "99999999999" is held at 2147483648, which the clamp below makes 2147483647.
        n = std::min(n * 10 + (c - '0'), kLimit);
    }
    if (negative) n = -n;
    value = static_cast<int>(std::clamp<long long>(n, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
    return true;
}

// "W,P", two integers; RealToFixedText limits them itself.
bool ParseFixed(std::string_view s, EvalOptions& options) {
    // Splits at the first comma: "8,2" gives width 8 and 2 decimals, while "8,2,1" fails because
    // "2,1" is no integer. With "8,x" the width is already stored when the false comes back.
    const std::size_t comma = s.find(',');
    if (comma == std::string_view::npos) return false;
    return ParseInteger(s.substr(0, comma), options.width) &&
           ParseInteger(s.substr(comma + 1), options.decimals);
}

// The options, as the command line may spell them.
bool IsOptionName(std::string_view arg) {
    static constexpr std::string_view kNames[] = {
        "--degrees", "--integer", "--interactive", "-i", "--batch", "--help", "-h",
        "--version", "-V",        "--default",     "--fixed",       "--jobs",
    };
    const std::string_view name = arg.substr(0, arg.find('='));
    for (const std::string_view n : kNames) {
        if (name == n) return true;
    }
    return false;
}

// A number as a person writes one: an optional sign, digits with at most one
// decimal point, an optional exponent. Not "nan", "inf" or an empty text,
// which the lenient scanner would read as something.
bool IsNumberText(std::string_view s) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        return i - from;
    };
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t mantissa = digits();
    if (i < s.size() && s[i] == '.') {
        ++i;
        mantissa += digits();
    }
    // Digits on either side of the point will do: "5." and ".5" pass, "." does not.
    if (mantissa == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    // Anything left over, such as the "x" of "1.5x" or a trailing space, makes it no number.
    return i == s.size();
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
    bool ended = false;  // by "--"
    for (; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") {
            ++i;
            ended = true;
            break;
        }
        if (arg.size() < 2 || arg[0] != '-') break;  // FORMULA; "-" alone is one too
        const bool letter = (arg[1] >= 'a' && arg[1] <= 'z') || (arg[1] >= 'A' && arg[1] <= 'Z');
        // "-90" or "-(1+2)" ends here, while "-x" goes on to be looked up as an option name.
        if (!letter && arg[1] != '-') {
            error = "'" + std::string(arg) + "' is no option: put -- before a FORMULA that starts "
                    "with -, as in velmora-eval -- '" + std::string(arg) + "'";
            return false;
        }

        // --name or --name=value
        const std::size_t eq = arg.find('=');
        const std::string_view name = arg.substr(0, eq);
        const bool takesValue = name == "--default" || name == "--fixed" || name == "--jobs";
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
            // The next argument is the value whatever it looks like, so "--default -5" works;
            // stepping i keeps the loop from reading it as an option.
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
        } else if (name == "--help" || name == "-h") {
            options.help = true;
        } else if (name == "--version" || name == "-V") {
            options.version = true;
        } else if (name == "--default") {
            if (!IsNumberText(value)) {
                error = Hint("--default wants a number, not", value);
                return false;
            }
            options.hasDefault = true;
            options.defaultText = value;
        } else if (name == "--fixed") {
            if (!ParseFixed(value, options)) {
                error = Hint("--fixed wants W,P, two integers, not", value);
                return false;
            }
            options.fixed = true;
        } else if (name == "--jobs") {
            int jobs = 0;
            // ParseInteger has refused an empty value before value[0] is read. It accepts a plus
            // sign, so "+4" has to be turned away separately.
            if (!ParseInteger(value, jobs) || jobs < 1 || value[0] == '+') {
                error = Hint("--jobs wants a whole number of at least 1, not", value);
                return false;
            }
            options.jobs = jobs;
        } else {
            error = Hint("unknown option", arg);
            return false;
        }
    }
    // Here i stands at FORMULA, just behind "--", or at argc, which leaves positional empty and is
    // no error.
    for (; i < argc; ++i) {
        // An ARG that spells an option was surely meant as one.
        if (!ended && !options.positional.empty() && IsOptionName(argv[i])) {
            error = Hint("options go before FORMULA:", argv[i]);
            return false;
        }
        options.positional.emplace_back(argv[i]);
    }
    return true;
}

bool ParseFixedValue(std::string_view value, int& width, int& decimals) {
    // Parsed into a temporary, so that the caller's width and decimals stay as they were when only
    // the first half of the value is good.
    EvalOptions parsed;
    if (!ParseFixed(value, parsed)) return false;
    width = parsed.width;
    decimals = parsed.decimals;
    return true;
}

}  // namespace velmora
