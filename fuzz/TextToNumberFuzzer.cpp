// Fuzz target: TextToInt, HexToInt and TextToReal on arbitrary bytes.
//
// Invariants:
// - TextToInt agrees with the C library's strtoll on the sign and digits it
//   reads (while they are few enough for strtoll), cut to 32 bits, and ignores
//   everything after them.
// - HexToInt equals strtoul of the last eight hex digits it reads.
// - TextToReal fails only with the overflow fault; it never gives an infinity
//   or a NaN; the sign of its result is set exactly when the text starts with
//   "-"; it ignores every character that it skips (removing them changes
//   nothing); and on plain number texts it is close to the correctly rounded
//   strtod, within the rounding that its digit-by-digit scan accumulates.
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "values/FloatFault.h"
#include "values/NumberText.h"

namespace velmora::fuzz {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

void CheckTextToInt(std::string_view s) {
    const std::int32_t n = TextToInt(s);
    std::size_t start = 0;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) start = 1;
    std::size_t end = start;
    while (end < s.size() && IsDigit(s[end])) ++end;

    // What follows the digits is ignored.
    FUZZ_CHECK(TextToInt(s.substr(0, end)) == n, "text " << Quoted(s));

    // strtoll reads up to 18 digits without overflow; a leading space or a
    // second sign would be read differently by it, so only the run is passed.
    if (end - start <= 18) {
        const std::string run = (start == 1 && s[0] == '-' ? "-" : "") + std::string(s.substr(start, end - start));
        const long long wide = run.empty() || run == "-" ? 0 : std::strtoll(run.c_str(), nullptr, 10);
        const auto expected = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned long long>(wide)));
        FUZZ_CHECK(n == expected, "text " << Quoted(s) << " gives " << n << ", strtoll cut to 32 bits gives " << expected);
    }
}

void CheckHexToInt(std::string_view s) {
    const std::int32_t n = HexToInt(s);
    std::size_t start = !s.empty() && s[0] == '$' ? 1 : 0;
    std::size_t end = start;
    while (end < s.size() && IsHexDigit(s[end])) ++end;
    if (end - start > 8) start = end - 8;  // only the last eight digits count
    const std::string last(s.substr(start, end - start));
    const unsigned long word = last.empty() ? 0 : std::strtoul(last.c_str(), nullptr, 16);
    const auto expected = static_cast<std::int32_t>(static_cast<std::uint32_t>(word));
    FUZZ_CHECK(n == expected, "text " << Quoted(s) << " gives " << n << ", expected " << expected);
}

// The outcome of one TextToReal call: its value, or the overflow fault.
struct Reading {
    bool overflow = false;
    double value = 0.0;
};

Reading Read(std::string_view s) {
    Reading r;
    try {
        r.value = TextToReal(s);
    } catch (const FloatFault& fault) {
        FUZZ_CHECK(fault.kind() == FloatFault::Overflow,
                   "text " << Quoted(s) << " fails with " << fault.kindName() << " instead of the overflow fault");
        r.overflow = true;
    } catch (...) {
        FUZZ_CHECK(false, "text " << Quoted(s) << " raises something other than FloatFault");
    }
    return r;
}

bool SameReading(const Reading& a, const Reading& b) {
    if (a.overflow || b.overflow) return a.overflow == b.overflow;
    return std::memcmp(&a.value, &b.value, sizeof a.value) == 0;
}

// The text with every character that the scanner skips removed: a leading "-"
// stays, and so do digits, points and everything from the first "e" or "E" on.
std::string Skimmed(std::string_view s) {
    std::string kept;
    std::size_t i = 0;
    if (!s.empty() && s[0] == '-') {
        kept += '-';
        i = 1;
    }
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c == 'e' || c == 'E') {
            kept.append(s.substr(i));
            break;
        }
        if (IsDigit(c) || c == '.') kept += c;
    }
    return kept;
}

// A skimmed text split into what the scanner reads: sign, integer digits,
// fraction digits and the exponent (read with TextToInt, checked above).
struct PlainNumber {
    bool negative = false;
    std::string integerDigits;
    std::string fractionDigits;
    std::int32_t exponent = 0;
};

PlainNumber Split(std::string_view t) {
    PlainNumber p;
    std::size_t i = 0;
    if (!t.empty() && t[0] == '-') {
        p.negative = true;
        i = 1;
    }
    bool fraction = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (IsDigit(c)) {
            (fraction ? p.fractionDigits : p.integerDigits) += c;
        } else if (c == '.') {
            if (fraction) break;
            fraction = true;
        } else {  // "e" or "E": the skimmed text holds nothing else
            p.exponent = TextToInt(t.substr(i + 1));
            break;
        }
    }
    return p;
}

// Each digit costs the scanner at most two roundings to a 64-bit real (one
// for the fraction scale), each of relative size 2^-53 and a little more for
// the extended step before it; the power of ten and the final product a few
// more. Over at most 40 digits and exponents up to 400 the total stays within
// (2 D + 6) roundings, D the number of digits that carry error.
void CompareWithStrtod(std::string_view text, const PlainNumber& p, const Reading& r) {
    std::size_t lead = 0;
    while (lead < p.integerDigits.size() && p.integerDigits[lead] == '0') ++lead;
    const std::size_t digits = p.integerDigits.size() - lead + p.fractionDigits.size();
    if (digits == 0 || digits > 40 || p.exponent < -400 || p.exponent > 400) return;

    const std::string plain =
        "0" + p.integerDigits + "." + p.fractionDigits + "e" + std::to_string(static_cast<long>(p.exponent));
    errno = 0;
    const double exact = std::strtod(plain.c_str(), nullptr);
    const double tolerance = (2.0 * static_cast<double>(digits) + 6.0) * 0x1p-53;
    if (exact == 0.0 || exact < 0x1p-1000) return;  // underflow: no relative bound

    if (r.overflow) {
        FUZZ_CHECK(exact >= DBL_MAX * (1.0 - tolerance),
                   "text " << Quoted(text) << " overflows, but its value is " << exact);
        return;
    }
    if (exact > DBL_MAX * (1.0 - tolerance)) return;  // either outcome may be right
    const double value = std::fabs(r.value);
    FUZZ_CHECK(std::fabs(value - exact) <= tolerance * exact,
               "text " << Quoted(text) << " gives " << value << ", strtod of " << plain << " gives " << exact
                       << ", beyond " << tolerance << " relative");
}

void CheckTextToReal(std::string_view s) {
    const Reading r = Read(s);
    if (!r.overflow) {
        FUZZ_CHECK(std::isfinite(r.value), "text " << Quoted(s) << " gives " << r.value);
        const bool negative = !s.empty() && s[0] == '-';
        FUZZ_CHECK(std::signbit(r.value) == negative,
                   "text " << Quoted(s) << " gives " << r.value << " with the wrong sign");
    }

    const std::string skimmed = Skimmed(s);
    const Reading again = Read(skimmed);
    FUZZ_CHECK(SameReading(r, again), "text " << Quoted(s) << " and its skimmed form " << Quoted(skimmed)
                                              << " read differently: " << r.value << (r.overflow ? " (overflow)" : "")
                                              << " and " << again.value << (again.overflow ? " (overflow)" : ""));

    CompareWithStrtod(s, Split(skimmed), r);
}

}  // namespace
}  // namespace velmora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view s(reinterpret_cast<const char*>(data), size);
    velmora::fuzz::CheckTextToInt(s);
    velmora::fuzz::CheckHexToInt(s);
    velmora::fuzz::CheckTextToReal(s);
    return 0;
}
