// Fuzz target: RealToText and RealToFixedText on finite 64-bit reals,
// denormals included, with width and decimals taken from the input.
//
// Input: one mode byte, eight bytes of the real, two bytes of width and two
// of decimals (signed 16-bit, so that negative and over-limit values occur);
// missing bytes count as zero. Mode bit 0 makes the real a short decimal
// fraction (a 32-bit integer over a power of ten) instead of a bit pattern,
// which reaches rounding ties and carries far more often.
//
// Invariants of RealToText:
// - "0" for zero; otherwise digits with at most one point, "-" in front
//   exactly when the real is negative, never an exponent, no superfluous
//   leading or trailing zeros, at most 15 significant digits;
// - the text is the real rounded to its 15 significant digits: it lies within
//   half a unit of the 15th digit (and the few hundredths of a unit that the
//   extended scaling may add) of the real;
// - read back with TextToReal it is close to the real. TextToReal rounds to a
//   64-bit real at every digit, so the error it adds grows with the length of
//   the text: up to about 20 digits the round trip stays within 1e-14
//   relative, but the 300-odd digits of a real near 1e300 or 1e-300 can add
//   several times that, the subnormal reals lose their relative precision in
//   its fraction scale, and the 15-digit text of a real just below the
//   largest 64-bit real lies above it, so reading it back overflows. The
//   bound checked is the one the reading provably keeps.
//
// Invariants of RealToFixedText (W capped at 255, P at 216):
// - at least W characters; spaces only on the left;
// - fixed form for P >= 0 and magnitudes below 1e36, scientific form for a
//   negative P and for magnitudes of 1.6e37 and more;
// - fixed form: an optional "-", integer digits without superfluous leading
//   zeros, and "." with exactly P decimals when P > 0; within half a unit of
//   the last decimal of the real (plus the error of the 19-digit string);
// - scientific form: W - d - 8 spaces, "-" or a space, d significant digits
//   with a point after the first, "E", a sign and four exponent digits, with
//   d = W - 8 limited to 2 .. 18; within half a unit of the last digit;
// - "-" exactly when the sign bit of the real is set.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "values/FloatFault.h"
#include "values/NumberText.h"

namespace velmora::fuzz {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One rounding to a 64-bit real after an extended step, a little over 2^-53.
constexpr long double kRounding = 1.12e-16L;

struct Input {
    double x = 0.0;
    int width = 0;
    int decimals = 0;
};

Input Decode(const std::uint8_t* data, std::size_t size) {
    std::uint8_t bytes[13] = {};
    std::memcpy(bytes, data, std::min(size, sizeof bytes));
    Input in;
    if (bytes[0] & 1) {
        std::int32_t n;
        std::memcpy(&n, bytes + 1, sizeof n);
        in.x = static_cast<double>(n) / std::pow(10.0, bytes[5] % 24);
    } else {
        std::memcpy(&in.x, bytes + 1, sizeof in.x);
    }
    std::int16_t w, p;
    std::memcpy(&w, bytes + 9, sizeof w);
    std::memcpy(&p, bytes + 11, sizeof p);
    in.width = w;
    in.decimals = p;
    return in;
}

// "RealToFixedText(x, W, P) gives <text>", for the messages.
std::string Describe(const Input& in, const std::string& text) {
    std::ostringstream out;
    out.precision(17);
    out << "RealToFixedText(" << in.x << ", " << in.width << ", " << in.decimals << ") gives " << Quoted(text);
    return out.str();
}

long double ReadExactly(const std::string& text) { return std::strtold(text.c_str(), nullptr); }

long double PowerOfTen(int n) { return std::pow(10.0L, static_cast<long double>(n)); }

void CheckRealToText(double x) {
    const std::string text = RealToText(x);
    if (x == 0.0) {
        FUZZ_CHECK(text == "0", "RealToText(" << x << ") gives " << Quoted(text));
        return;
    }

    // Layout: [-] digits [. digits], nothing else.
    const bool negative = !text.empty() && text[0] == '-';
    FUZZ_CHECK(negative == (x < 0), "RealToText(" << x << ") gives " << Quoted(text) << ": wrong sign");
    const std::string body = text.substr(negative ? 1 : 0);
    const std::size_t point = body.find('.');
    const std::string integerPart = body.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : body.substr(point + 1);
    const bool allDigits = std::all_of(integerPart.begin(), integerPart.end(), IsDigit) &&
                           std::all_of(fraction.begin(), fraction.end(), IsDigit);
    FUZZ_CHECK(!integerPart.empty() && allDigits,
               "RealToText(" << x << ") gives " << Quoted(text) << ": not plain digits with one point");
    FUZZ_CHECK(integerPart == "0" || integerPart[0] != '0',
               "RealToText(" << x << ") gives " << Quoted(text) << ": leading zero");
    FUZZ_CHECK(point == std::string::npos || (!fraction.empty() && fraction.back() != '0'),
               "RealToText(" << x << ") gives " << Quoted(text) << ": trailing zero or point");

    // Significant digits: from the first non-zero digit to the last one.
    const std::string digits = integerPart + fraction;
    const std::size_t first = digits.find_first_not_of('0');
    const std::size_t last = digits.find_last_not_of('0');
    FUZZ_CHECK(first != std::string::npos, "RealToText(" << x << ") gives " << Quoted(text) << " for a non-zero real");
    FUZZ_CHECK(last - first + 1 <= 15,
               "RealToText(" << x << ") gives " << Quoted(text) << ": more than 15 significant digits");

    // The 15th significant digit has the place value 10^(e - 14), e the
    // decimal exponent of the first one.
    const int e = first < integerPart.size() ? static_cast<int>(integerPart.size() - 1 - first)
                                             : -static_cast<int>(first - integerPart.size() + 1);
    const long double unit = PowerOfTen(e - 14);
    const long double ax = std::fabs(static_cast<long double>(x));
    const long double shown = ReadExactly(body);
    const long double digitError = std::fabs(shown - ax);
    FUZZ_CHECK(digitError <= 0.5L * unit + 2e-17L * ax + 1e-19L * shown,
               "RealToText(" << x << ") gives " << Quoted(text) << ", off by " << static_cast<double>(digitError / unit)
                             << " units of the 15th digit");

    // Round trip through TextToReal: each digit character costs it at most
    // two roundings; subnormal steps of its fraction scale add a little
    // absolute error. For up to about 20 digits this is within 1e-14.
    const long double steps = static_cast<long double>(integerPart.size() + fraction.size());
    double back = 0.0;
    try {
        back = TextToReal(text);
    } catch (const FloatFault&) {
        FUZZ_CHECK(shown > DBL_MAX * (1.0L - (2 * steps + 4) * kRounding),
                   "RealToText(" << x << ") gives " << Quoted(text) << ", which TextToReal cannot read back");
        return;
    }
    const long double roundTrip = std::fabs(static_cast<long double>(back) - static_cast<long double>(x));
    const long double bound = 0.5L * unit + 2e-17L * ax + (2 * steps + 4) * kRounding * ax + 128 * 0x1p-1074L;
    FUZZ_CHECK(roundTrip <= bound, "RealToText(" << x << ") gives " << Quoted(text) << ", read back as " << back
                                                 << ": " << static_cast<double>(roundTrip / ax) << " relative");
    if (steps <= 20 && ax >= DBL_MIN) {
        FUZZ_CHECK(roundTrip <= 1e-14L * ax, "RealToText(" << x << ") gives " << Quoted(text) << ", read back as "
                                                           << back << ": " << static_cast<double>(roundTrip / ax)
                                                           << " relative");
    }
}

void CheckFixedForm(const Input& in, int width, int decimals, const std::string& text) {
    const std::size_t start = text.find_first_not_of(' ');
    FUZZ_CHECK(start != std::string::npos, "fixed text " << Quoted(text) << " is blank");
    const std::string body = text.substr(start);
    const bool negative = body[0] == '-';
    const std::string number = body.substr(negative ? 1 : 0);
    const std::size_t point = number.find('.');
    const std::string integerPart = number.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : number.substr(point + 1);
    FUZZ_CHECK(negative == static_cast<bool>(std::signbit(in.x)),
               Describe(in, text) << ": wrong sign");
    FUZZ_CHECK(!integerPart.empty() && std::all_of(integerPart.begin(), integerPart.end(), IsDigit) &&
                   (integerPart == "0" || integerPart[0] != '0'),
               Describe(in, text) << ": malformed integer part");
    if (decimals > 0) {
        FUZZ_CHECK(point != std::string::npos && static_cast<int>(fraction.size()) == decimals &&
                       std::all_of(fraction.begin(), fraction.end(), IsDigit),
                   Describe(in, text) << ": not exactly " << decimals << " decimals");
    } else {
        FUZZ_CHECK(point == std::string::npos, Describe(in, text) << ": a point");
    }
    const std::size_t expectedLength = std::max<std::size_t>(body.size(), width > 0 ? width : 0);
    FUZZ_CHECK(text.size() == expectedLength, Describe(in, text) << ": wrong fill");

    // The digit string carries 19 significant digits, rounded once, plus the
    // error of the scaling by powers of ten; the kept digits are rounded half up.
    const long double ax = std::fabs(static_cast<long double>(in.x));
    const long double shown = ReadExactly(number);
    const long double error = std::fabs(shown - ax);
    const long double bound = 0.5L * PowerOfTen(-decimals) + std::max(1.0L, ax) * 1e-17L + shown * 1e-19L;
    FUZZ_CHECK(error <= bound, Describe(in, text) << ", off by " << static_cast<double>(error));
}

void CheckScientificForm(const Input& in, int width, const std::string& text) {
    const int d = std::clamp(width - 8, 2, 18);
    const std::size_t pad = width - d - 8 > 0 ? static_cast<std::size_t>(width - d - 8) : 0;
    FUZZ_CHECK(text.size() == pad + d + 8, Describe(in, text) << ": length " << text.size() << ", expected " << pad + d + 8);
    // The sign place of a positive real is a space too.
    bool wellFormed = text.find_first_not_of(' ') >= pad;
    const std::string form = text.substr(pad);
    wellFormed = wellFormed && (form[0] == '-' || form[0] == ' ') && IsDigit(form[1]) && form[2] == '.';
    for (int i = 3; i < d + 2; ++i) wellFormed = wellFormed && IsDigit(form[i]);
    wellFormed = wellFormed && form[d + 2] == 'E' && (form[d + 3] == '+' || form[d + 3] == '-');
    for (int i = d + 4; i < d + 8; ++i) wellFormed = wellFormed && IsDigit(form[i]);
    FUZZ_CHECK(wellFormed, Describe(in, text) << ": not the scientific form with " << d << " digits");
    FUZZ_CHECK((form[0] == '-') == static_cast<bool>(std::signbit(in.x)), Describe(in, text) << ": wrong sign");
    FUZZ_CHECK(form[1] != '0' || in.x == 0.0, Describe(in, text) << ": lead digit 0");

    const int exponent = std::atoi(form.c_str() + d + 3);
    const long double ax = std::fabs(static_cast<long double>(in.x));
    const long double shown = std::strtold(form.substr(1, d + 1).c_str(), nullptr) * PowerOfTen(exponent);
    const long double error = std::fabs(shown - ax);
    const long double bound = 0.5L * PowerOfTen(exponent - d + 1) + ax * 1e-17L + shown * 1e-18L;
    FUZZ_CHECK(error <= bound, Describe(in, text) << ": off by " << static_cast<double>(error / PowerOfTen(exponent - d + 1))
                                          << " units of the last digit");
}

void CheckRealToFixedText(const Input& in) {
    const std::string text = RealToFixedText(in.x, in.width, in.decimals);
    const int width = std::min(in.width, 255);
    const int decimals = std::min(in.decimals, 216);
    FUZZ_CHECK(static_cast<int>(text.size()) >= width,
               Describe(in, text) << ", shorter than the width");

    const bool scientific = text.find('E') != std::string::npos;
    const double ax = std::fabs(in.x);
    if (decimals < 0 || ax >= 1.6e37) {
        FUZZ_CHECK(scientific, Describe(in, text) << ", expected the scientific form");
    } else if (ax < 1e36) {
        FUZZ_CHECK(!scientific, Describe(in, text) << ", expected the fixed form");
    }
    if (scientific) {
        CheckScientificForm(in, width, text);
    } else {
        CheckFixedForm(in, width, decimals, text);
    }
}

}  // namespace
}  // namespace velmora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const velmora::fuzz::Input in = velmora::fuzz::Decode(data, size);
    if (!std::isfinite(in.x)) return 0;  // the arithmetic never produces these
    velmora::fuzz::CheckRealToText(in.x);
    velmora::fuzz::CheckRealToFixedText(in);
    return 0;
}
