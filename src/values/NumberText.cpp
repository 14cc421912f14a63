#include "values/NumberText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

#include "values/DecimalPowers.h"
#include "values/arithmetic/Extended.h"
#include "values/FloatFault.h"

namespace velmora {

namespace {

// Powers of ten in the extended format, each the value nearest to the exact
// power (ties to even). They were computed offline with exact integer
// arithmetic: for 10^k take the top 64 bits of the big integer, round on the
// bits below, and write significand and binary exponent.
// 10^0 .. 10^27 are exact; the rest are correctly rounded.
constexpr Extended kPow10Small[32] = {
    MakeExtended(0x8000000000000000ULL, -63),   // 1e0
    MakeExtended(0xA000000000000000ULL, -60),   // 1e1
    MakeExtended(0xC800000000000000ULL, -57),   // 1e2
    MakeExtended(0xFA00000000000000ULL, -54),   // 1e3
    MakeExtended(0x9C40000000000000ULL, -50),   // 1e4
    MakeExtended(0xC350000000000000ULL, -47),   // 1e5
    MakeExtended(0xF424000000000000ULL, -44),   // 1e6
    MakeExtended(0x9896800000000000ULL, -40),   // 1e7
    MakeExtended(0xBEBC200000000000ULL, -37),   // 1e8
    MakeExtended(0xEE6B280000000000ULL, -34),   // 1e9
    MakeExtended(0x9502F90000000000ULL, -30),   // 1e10
    MakeExtended(0xBA43B74000000000ULL, -27),   // 1e11
    MakeExtended(0xE8D4A51000000000ULL, -24),   // 1e12
    MakeExtended(0x9184E72A00000000ULL, -20),   // 1e13
    MakeExtended(0xB5E620F480000000ULL, -17),   // 1e14
    MakeExtended(0xE35FA931A0000000ULL, -14),   // 1e15
    MakeExtended(0x8E1BC9BF04000000ULL, -10),   // 1e16
    MakeExtended(0xB1A2BC2EC5000000ULL, -7),    // 1e17
    MakeExtended(0xDE0B6B3A76400000ULL, -4),    // 1e18
    MakeExtended(0x8AC7230489E80000ULL, 0),    // 1e19
    MakeExtended(0xAD78EBC5AC620000ULL, 3),    // 1e20
    MakeExtended(0xD8D726B7177A8000ULL, 6),    // 1e21
    MakeExtended(0x878678326EAC9000ULL, 10),   // 1e22
    MakeExtended(0xA968163F0A57B400ULL, 13),   // 1e23
    MakeExtended(0xD3C21BCECCEDA100ULL, 16),   // 1e24
    MakeExtended(0x84595161401484A0ULL, 20),   // 1e25
    MakeExtended(0xA56FA5B99019A5C8ULL, 23),   // 1e26
    MakeExtended(0xCECB8F27F4200F3AULL, 26),   // 1e27
    MakeExtended(0x813F3978F8940984ULL, 30),   // 1e28
    MakeExtended(0xA18F07D736B90BE5ULL, 33),   // 1e29
    MakeExtended(0xC9F2C9CD04674EDFULL, 36),   // 1e30
    MakeExtended(0xFC6F7C4045812296ULL, 39),   // 1e31
};

// 10^(32 i), i = 0 .. 15.
constexpr Extended kPow10Mid[16] = {
    MakeExtended(0x8000000000000000ULL, -63),     // 1e0
    MakeExtended(0x9DC5ADA82B70B59EULL, 43),     // 1e32
    MakeExtended(0xC2781F49FFCFA6D5ULL, 149),    // 1e64
    MakeExtended(0xEFB3AB16C59B14A3ULL, 255),    // 1e96
    MakeExtended(0x93BA47C980E98CE0ULL, 362),    // 1e128
    MakeExtended(0xB616A12B7FE617AAULL, 468),    // 1e160
    MakeExtended(0xE070F78D3927556BULL, 574),    // 1e192
    MakeExtended(0x8A5296FFE33CC930ULL, 681),    // 1e224
    MakeExtended(0xAA7EEBFB9DF9DE8EULL, 787),    // 1e256
    MakeExtended(0xD226FC195C6A2F8CULL, 893),    // 1e288
    MakeExtended(0x81842F29F2CCE376ULL, 1000),   // 1e320
    MakeExtended(0x9FA42700DB900AD2ULL, 1106),   // 1e352
    MakeExtended(0xC4C5E310AEF8AA17ULL, 1212),   // 1e384
    MakeExtended(0xF28A9C07E9B09C59ULL, 1318),   // 1e416
    MakeExtended(0x957A4AE1EBF7F3D4ULL, 1425),   // 1e448
    MakeExtended(0xB83ED8DC0795A262ULL, 1531),   // 1e480
};

// 10^(512 j), j = 0 .. 9 (the last one that fits the extended range).
constexpr Extended kPow10Big[10] = {
    MakeExtended(0x8000000000000000ULL, -63),     // 1e0
    MakeExtended(0xE319A0AEA60E91C7ULL, 1637),   // 1e512
    MakeExtended(0xC976758681750C17ULL, 3338),   // 1e1024
    MakeExtended(0xB2B8353B3993A7E4ULL, 5039),   // 1e1536
    MakeExtended(0x9E8B3B5DC53D5DE5ULL, 6740),   // 1e2048
    MakeExtended(0x8CA554C020A1F0A6ULL, 8441),   // 1e2560
    MakeExtended(0xF9895D25D88B5A8BULL, 10141),  // 1e3072
    MakeExtended(0xDD5DC8A2BF27F3F8ULL, 11842),  // 1e3584
    MakeExtended(0xC46052028A20979BULL, 13543),  // 1e4096
    MakeExtended(0xAE3511626ED559F0ULL, 15244),  // 1e4608
};

// The extended constant nearest to 0.1.
constexpr Extended kTenth = MakeExtended(0xCCCCCCCCCCCCCCCDULL, -67);
constexpr Extended kTen = MakeExtended(10, 0);

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The nearest integer to x (0 <= x < 2^63), ties to even, as the processor
// rounds in its default mode. Adding 2^63 leaves no fraction bits in the
// 64-bit mantissa, so the sum is rounded to an integer and its mantissa,
// less the top bit, is that integer. This avoids the control-word switch
// that a truncating x87 conversion needs.
inline std::uint64_t RoundEvenToInteger(Extended x) {
    return Significand(x + kTwo63) & ~(std::uint64_t{1} << 63);
}

// Stores an extended value as a 64-bit real; a result beyond the 64-bit
// range is the overflow fault.
inline double StoreReal(Extended x) {
    const double d = ToDouble(x);
    if (std::isinf(d)) RaiseFloatFault(FloatFault::Overflow);
    return d;
}

// The scale of the n-th fraction digit read (n = 1, 2, ...): starting from
// 1, each one the last times the extended tenth, stored as a 64-bit real.
// Made once, by those same steps. They reach zero near the 325th digit and
// stay there, so the last entry serves every digit beyond the table.
constexpr std::size_t kFractionScaleCount = 400;

const double* FractionScales() {
    static const auto table = [] {
        std::array<double, kFractionScaleCount> scales{};
        double scale = 1.0;
        for (double& entry : scales) {
            entry = scale;
            scale = ToDouble(Extended(scale) * kTenth);
        }
        return scales;
    }();
    return table.data();
}

// value + digit * scale, a 64-bit real as StoreReal gives it (the product
// is exact in the extended format; the sum is rounded once there).
inline double StoreSumOfDigit(double value, unsigned digit, double scale) {
    double sum;
    StoreSumOfMultiple(sum, value, digit, scale);
    if (std::isinf(sum)) RaiseFloatFault(FloatFault::Overflow);
    return sum;
}

// 10^a by square-and-multiply on 10, in extended precision. Overflows to
// infinity when a is beyond the extended range.
Extended PowerOfTen(std::uint32_t a) {
    Extended result = kOne;
    Extended base = kTen;
    for (;;) {
        if (a & 1u) result *= base;
        a >>= 1;
        if (a == 0) return result;
        base *= base;
    }
}

// floor(e * 19728 / 65536): an estimate of the decimal exponent of 2^e
// (for positive e never above the true one).
inline int DecimalExponentEstimate(int e) {
    const int p = e * 19728;
    return p >= 0 ? p / 65536 : -((-p + 65535) / 65536);
}

// m / 10^t for t > 0, m * 10^-t for t < 0, one table factor at a time,
// each product or quotient rounded to extended precision. For a 64-bit real
// |t| stays below 330; the big table only keeps the index in range.
Extended ScaleByPowerOfTen(Extended m, int t) {
    const unsigned a = static_cast<unsigned>(t < 0 ? -t : t);
    const unsigned big = a / 512 < 10 ? a / 512 : 9;
    const Extended factors[3] = {kPow10Small[a % 32], kPow10Mid[(a / 32) % 16], kPow10Big[big]};
    for (Extended f : factors) {
        if (f == kOne) continue;
        m = t > 0 ? m / f : m * f;
    }
    return m;
}

// Brings m to 1 <= m < 16 by the estimated decimal exponent; returns the
// exponent. Applies to m >= 10, and (for the scientific form) to 0 < m < 1.
int NormaliseDecimal(Extended& m) {
    int k = 0;
    for (;;) {
        const int t = DecimalExponentEstimate(BinaryExponent(m));
        if (t == 0) return k;
        k += t;
        m = ScaleByPowerOfTen(m, t);
    }
}

// Lead digit (0 or 1) and 18 more digits of m * 10^17, for 0 <= m < 16.
// digits[0] is the lead digit, digits[1..18] the rest.
void BuildDigits(Extended m, char* digits) {
    std::uint64_t g = RoundEvenToInteger(m * kPow10Small[17]);
    constexpr std::uint64_t kLead = 1000000000000000000ull;
    if (g >= kLead) {
        digits[0] = '1';
        g -= kLead;
    } else {
        digits[0] = '0';
    }
    for (int i = 18; i >= 1; --i) {
        digits[i] = static_cast<char>('0' + g % 10);
        g /= 10;
    }
}

// Keeps `kept` digits after the lead digit, rounding half up on the digit
// that follows; the carry may reach the lead digit.
void RoundDigits(char* digits, int kept) {
    if (kept >= 18 || digits[kept + 1] < '5') return;
    int i = kept;
    while (digits[i] == '9') digits[i--] = '0';
    ++digits[i];
}

// Digit at position i after the lead digit; zeros beyond the 18th.
inline char DigitAt(const char* digits, int i) { return i <= 18 ? digits[i] : '0'; }

std::string PaddedWord(const char* word, int width) {
    std::string text(word);
    if (width > static_cast<int>(text.size())) text.insert(0, width - text.size(), ' ');
    return text;
}

// d.ddd...E+nnnn for m * 10^k (0 <= m < 16), with the sign character in front.
std::string ScientificText(Extended m, int k, bool negative, int width) {
    int d = width - 8;
    if (d < 2) d = 2;
    if (d > 18) d = 18;
    char digits[19];
    BuildDigits(m, digits);
    // d significant digits are shown: behind a lead "1" that is d - 1 more.
    RoundDigits(digits, digits[0] == '1' ? d - 1 : d);

    const bool leadOne = digits[0] == '1';
    const int exponent = k + (leadOne ? 1 : 0);
    const int pad = width - d - 8 > 0 ? width - d - 8 : 0;
    std::string text(pad + d + 8, ' ');
    char* out = &text[pad];
    *out++ = negative ? '-' : ' ';
    const char* from = leadOne ? digits : digits + 1;
    *out++ = from[0];
    *out++ = '.';
    for (int i = 1; i < d; ++i) *out++ = from[i];
    *out++ = 'E';
    *out++ = exponent < 0 ? '-' : '+';
    unsigned a = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
    for (int i = 3; i >= 0; --i) {
        out[i] = static_cast<char>('0' + a % 10);
        a /= 10;
    }
    return text;
}

}  // namespace

std::string IntToText(std::int32_t n) {
    char buffer[12];
    char* end = buffer + sizeof buffer;
    char* p = end;
    std::uint32_t u = n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (n < 0) *--p = '-';
    return std::string(p, end);
}

std::int32_t TextToInt(std::string_view s) {
    std::size_t i = 0;
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        i = 1;
    }
    std::uint32_t value = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i) value = value * 10u + static_cast<std::uint32_t>(s[i] - '0');
    if (negative) value = 0u - value;
    return static_cast<std::int32_t>(value);
}

std::int32_t HexToInt(std::string_view s) {
    std::size_t i = (!s.empty() && s[0] == '$') ? 1 : 0;
    std::uint32_t value = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        std::uint32_t digit;
        if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F') digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f') digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else break;
        value = (value << 4) | digit;
    }
    return static_cast<std::int32_t>(value);
}

namespace {

// TextToReal from s[i] on, after the integer `whole` of the digits before
// (none, or the leading ones that the plain integer path read up to a
// byte that is no digit): the rest of the first 15 digits, the digits
// beyond them, the fraction and the exponent.
[[gnu::noinline]] double TextToRealFrom(std::string_view s, std::size_t i, std::uint64_t whole, bool negative) {
    // Up to 15 leading digits: every step value × 10 + digit of the scan
    // below is exact for them, so they are summed as an integer instead.
    const std::size_t wholeEnd = std::min(s.size(), (negative ? 1 : 0) + std::size_t{15});
    for (; i < wholeEnd && IsDigit(s[i]); ++i) whole = whole * 10 + static_cast<unsigned>(s[i] - '0');
    double value = static_cast<double>(whole);
    const double* scales = nullptr;  // set at the decimal point
    std::size_t place = 0;           // fraction digits read
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (IsDigit(c)) {
            const int digit = c - '0';
            if (scales == nullptr) {
                value = StoreReal(Extended(value) * kTen + Extended(digit));
            } else {
                ++place;
                // A zero digit adds an exact zero to a finite value: nothing
                // changes, and nothing overflows.
                if (digit != 0) {
                    const double scale = scales[std::min(place, kFractionScaleCount - 1)];
                    value = StoreSumOfDigit(value, static_cast<unsigned>(digit), scale);
                }
            }
        } else if (c == '.') {
            if (scales != nullptr) break;
            scales = FractionScales();
        } else if (c == 'e' || c == 'E') {
            const std::int32_t n = TextToInt(s.substr(i + 1));
            // An exponent beyond the extended range: the power is infinite,
            // and its reciprocal zero. A zero value stays zero.
            if (value != 0.0) {
                const std::uint32_t a = n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
                Extended power = PowerOfTen(a);
                if (n < 0) power = kOne / power;
                value = StoreReal(Extended(value) * power);
            }
            break;
        }
    }
    return negative ? -value : value;
}

}  // namespace

// A text of at most 15 digits, with or without a minus sign, is read here
// as one integer, which the general scan would sum to the same value; any
// other text goes on to that scan from the first byte that is no digit.
double TextToReal(std::string_view s) {
    const char* const p = s.data();
    const std::size_t size = s.size();
    const bool negative = size != 0 && *p == '-';
    const std::size_t sign = negative ? 1 : 0;
    std::uint64_t whole = 0;
    if (size - sign <= 15) {
        std::size_t i = sign;
        for (; i < size; ++i) {
            const unsigned digit = static_cast<unsigned char>(p[i]) - unsigned{'0'};
            if (digit > 9) return TextToRealFrom(s, i, whole, negative);
            whole = whole * 10 + digit;
        }
        // Below 10^15: the signed conversion gives the same, exact value.
        const double value = static_cast<double>(static_cast<std::int64_t>(whole));
        return negative ? -value : value;
    }
    return TextToRealFrom(s, sign, 0, negative);
}

std::string RealToText(double x) {
    std::string text;
    RealToText(x, text);
    return text;
}

namespace {

// A positive value s * 2^(e - 63) of the extended format, s with its top bit
// set, on which the text below repeats multiplications and divisions by ten
// in integer arithmetic. Each step is rounded to 64 bits, ties to even, as
// the same step in the extended format is, so the values met are the same.
struct ScaledValue {
    std::uint64_t s;
    int e;
};

// Whether a < b, both normalised.
inline bool Below(ScaledValue a, ScaledValue b) { return a.e < b.e || (a.e == b.e && a.s < b.s); }

// v * 10. The 68-bit product drops 3 bits, or 4 from s * 10 >= 2^67 on;
// adding half a unit less one, plus the last kept bit, rounds it to
// nearest with ties to even.
inline void TimesTen(ScaledValue& v) {
    const unsigned shift = v.s > 0xCCCCCCCCCCCCCCCCULL ? 4 : 3;
    unsigned __int128 p = static_cast<unsigned __int128>(v.s) * 10u;
    const std::uint64_t last = static_cast<std::uint64_t>(p >> shift) & 1u;
    p += ((std::uint64_t{1} << (shift - 1)) - 1) + last;
    v.e += static_cast<int>(shift);
    if ((p >> (64 + shift)) != 0) {  // rounded up to 2^64
        v.s = std::uint64_t{1} << 63;
        ++v.e;
        return;
    }
    v.s = static_cast<std::uint64_t>(p >> shift);
}

// v / 10: the quotient of s * 2^64 by ten by long division in 32-bit
// pieces, of which the top 64 bits are kept; the bits below and the
// remainder decide the rounding.
inline void OverTen(ScaledValue& v) {
    std::uint64_t t = v.s >> 32;
    const std::uint64_t q3 = t / 10;
    t = ((t % 10) << 32) | (v.s & 0xFFFFFFFFu);
    const std::uint64_t q2 = t / 10;
    t = (t % 10) << 32;
    const std::uint64_t q1 = t / 10;
    t = (t % 10) << 32;
    const std::uint64_t q0 = t / 10;
    const bool inexact = t % 10 != 0;
    const unsigned __int128 q = (static_cast<unsigned __int128>((q3 << 32) | q2) << 64) | ((q1 << 32) | q0);
    // q lies in [2^123, 2^125).
    const int shift = (q >> 124) != 0 ? 61 : 60;
    std::uint64_t s = static_cast<std::uint64_t>(q >> shift);
    const std::uint64_t rest = static_cast<std::uint64_t>(q) & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    v.e += shift - 64;
    if (rest > half || (rest == half && (inexact || (s & 1u) != 0))) {
        if (++s == 0) {
            s = std::uint64_t{1} << 63;
            ++v.e;
        }
    }
    v.s = s;
}

// The nearest integer to v, ties to even, for 1 <= v < 2^63.
inline std::uint64_t NearestInteger(ScaledValue v) {
    const int shift = 63 - v.e;
    if (shift == 0) return v.s;
    std::uint64_t n = v.s >> shift;
    const std::uint64_t rest = v.s & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (n & 1u) != 0)) ++n;
    return n;
}

// |x| for a finite, non-zero x; a subnormal is normalised, as the extended
// format holds it.
inline ScaledValue Magnitude(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0) {
        const int lead = __builtin_clzll(fraction);
        return {fraction << lead, -1011 - lead};
    }
    return {(fraction | (std::uint64_t{1} << 52)) << 11, biased - 1023};
}

// n * 2^(63 - e) normalised, for an integer n that fits in 64 bits.
constexpr ScaledValue Whole(std::uint64_t n, int e) { return {n << (63 - e), e}; }

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Eight decimal digits of n < 10^8 at p, two at a time from one product:
// y = n M with M = ceil(2^48 / 10^6) is n / 10^6 at 2^-48, above it by less
// than 10^8 * 0.3 / 2^48 < 1.1e-7 and never below. Its whole part is the
// first pair; each multiplication of the fraction by 100 brings up the next,
// and multiplies the excess by 100, which stays below 0.11 of a unit of the
// last pair: a fraction j / 10^6 + excess never reaches the next whole.
inline void EightDigits(std::uint32_t n, char* p) {
    constexpr std::uint64_t kMultiplier = 281474977;  // ceil(2^48 / 10^6)
    constexpr std::uint64_t kFraction = (std::uint64_t{1} << 48) - 1;
    std::uint64_t y = n * kMultiplier;
    std::memcpy(p, kDigitPairs + 2 * (y >> 48), 2);
    y = (y & kFraction) * 100;
    std::memcpy(p + 2, kDigitPairs + 2 * (y >> 48), 2);
    y = (y & kFraction) * 100;
    std::memcpy(p + 4, kDigitPairs + 2 * (y >> 48), 2);
    y = (y & kFraction) * 100;
    std::memcpy(p + 6, kDigitPairs + 2 * (y >> 48), 2);
}

// The last 15 decimal digits of n at digits[1..15] (digits[0] is a spare 0).
inline void FifteenDigits(std::uint64_t n, char* digits) {
    EightDigits(static_cast<std::uint32_t>(n / 100000000 % 10000000), digits);
    EightDigits(static_cast<std::uint32_t>(n % 100000000), digits + 8);
}

// The steps themselves: |x| multiplied by ten until it reaches 5e12, or
// divided by ten while it is 1e13 or more, then multiplied by ten until it
// rounds to an integer of at least 1e14: that integer, and 15 less the
// number of multiplications (plus the divisions).
void ExactDigits(double x, std::uint64_t& digitsValue, int& n) {
    constexpr ScaledValue kFiveE12 = Whole(5000000000000ULL, 42);
    constexpr ScaledValue kE13 = Whole(10000000000000ULL, 43);
    ScaledValue m = Magnitude(x);
    n = 15;
    if (Below(m, kFiveE12)) {
        do {
            TimesTen(m);
            --n;
        } while (Below(m, kFiveE12));
    } else {
        while (!Below(m, kE13)) {
            OverTen(m);
            ++n;
        }
    }
    for (;;) {
        digitsValue = NearestInteger(m);
        if (digitsValue >= 100000000000000ull) break;
        TimesTen(m);
        --n;
    }
}

// floor(e * log10(2)) for |e| < 2600.
inline int FloorLog10Pow2(int e) { return (e * 315653) >> 20; }

// The same integer and count as ExactDigits, from one product of x and a
// power of ten, where that is provably what the steps give; false where it
// is too close to call. The steps are S roundings to 64 bits, each off by a
// factor of at most 1 +- 2^-64; the product is off by at most one rounding
// more (the power's) and a truncation below 2^-64. Below 2^50 all of it
// stays under (S + 2) * 2^-14. So where the product lies further than that
// from the halfway point between two integers, and from the bounds that end
// the scaling loops, the steps round to the integer the product rounds to.
//  - x < 5e12: the multiplications go on until the value rounds to 1e14 or
//    more, so they number k, with x * 10^k in [1e14, 1e15).
//  - x >= 5e12: j divisions leave the value below 1e13, and two
//    multiplications bring it to [1e14, 1e15): k = 2 - j, S = j + 2.
// Keeping x * 10^k within [1e14 + 1, 1e15 - 11] keeps every bound clear.
bool QuickDigits(double x, std::uint64_t& digitsValue, int& n) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction52 = bits & ((std::uint64_t{1} << 52) - 1);
    // x = significand * 2^exponent with the significand's top bit set, so
    // that the product below has its top bit at 126 or 127 and the binary
    // point, for a product near the range sought, in its upper half. Whole
    // and fraction come out as from the 53-bit significand: the shift only
    // adds zeros below the bits that they take.
    std::uint64_t significand;
    int exponent;
    if (biased == 0) {
        const int lead = __builtin_clzll(fraction52);
        significand = fraction52 << lead;
        exponent = -1074 - lead;
    } else {
        significand = (fraction52 | (std::uint64_t{1} << 52)) << 11;
        exponent = biased - 1086;
    }
    const int top = exponent + 63;  // 2^top <= x < 2^(top + 1)
    constexpr std::uint64_t kLow = 100000000000000ULL + 1;
    constexpr std::uint64_t kHigh = 1000000000000000ULL - 11;
    int k = 14 - FloorLog10Pow2(top);
    std::uint64_t whole = 0, fraction = 0;
    for (int attempt = 0;; ++attempt) {
        const int index = k - kLeastDecimalPower;
        if (attempt == 3 || index < 0 || index >= static_cast<int>(std::size(kDecimalPowers))) return false;
        const DecimalPower& power = kDecimalPowers[index];
        const unsigned __int128 product = static_cast<unsigned __int128>(significand) * power.significand;
        // x * 10^k ~ product / 2^(64 + r); a whole part of 64 bits or more
        // (r <= 0) is far from the range, as is one of no bits (r >= 64).
        const int r = -(exponent + power.exponent) - 64;
        if (r <= 0 || r >= 64) return false;
        const auto high = static_cast<std::uint64_t>(product >> 64);
        const auto low = static_cast<std::uint64_t>(product);
        whole = high >> r;
        fraction = (high << (64 - r)) | (low >> r);
        if (whole >= kHigh + 11) --k;
        else if (whole < kLow - 1) ++k;
        else break;
    }
    if (whole < kLow || whole > kHigh) return false;
    const bool small = x < 5e12;
    if (small ? k < 2 : k > 2) return false;
    const int steps = small ? k : 4 - k;
    const std::uint64_t margin = static_cast<std::uint64_t>(steps + 4) << 50;
    constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
    const std::uint64_t distance = fraction >= kHalf ? fraction - kHalf : kHalf - fraction;
    if (distance <= margin) return false;
    digitsValue = whole + (fraction > kHalf ? 1 : 0);
    n = 15 - k;
    return true;
}

}  // namespace

char* WriteRealText(double x, char* buffer) {
    if (x == 0.0) {
        *buffer = '0';
        return buffer + 1;
    }
    if (std::isnan(x)) {
        std::memcpy(buffer, "NAN", 3);
        return buffer + 3;
    }
    if (std::isinf(x)) {
        const std::string_view word = x < 0 ? "-INF" : "INF";
        std::memcpy(buffer, word.data(), word.size());
        return buffer + word.size();
    }

    std::uint64_t digitsValue;
    int n;
    const double magnitude = std::fabs(x);
    if (!QuickDigits(magnitude, digitsValue, n)) ExactDigits(magnitude, digitsValue, n);
    // The 15 digits from digits[0], and room for 16-byte copies of them.
    char spare[32] = {};
    FifteenDigits(digitsValue, spare);
    const char* const digits = spare + 1;

    // At most "-0." + 323 zeros + 15 digits, or "-" + 15 digits + 294 zeros;
    // the copies of 16 bytes write one byte more than the digits need.
    char* out = buffer;
    if (x < 0) *out++ = '-';
    if (n >= 15) {
        std::memcpy(out, digits, 16);
        std::memset(out + 15, '0', static_cast<std::size_t>(n - 15));
        return out + n;
    }
    if (n > 0) {
        std::memcpy(out, digits, 16);
        std::memcpy(out + n + 1, digits + n, 16);
        out[n] = '.';
        out += 16;
    } else {
        *out++ = '0';
        *out++ = '.';
        // Up to 16 zeros, the usual case, as one copy of 16, without a call.
        static constexpr char kZeros[] = "0000000000000000";
        if (-n <= 16) std::memcpy(out, kZeros, 16);
        else std::memset(out, '0', static_cast<std::size_t>(-n));
        out += -n;
        std::memcpy(out, digits, 16);
        out += 15;
    }
    while (out[-1] == '0') --out;
    if (out[-1] == '.') --out;
    return out;
}

void RealToText(double x, std::string& text) {
    char buffer[kRealTextRoom];
    text.assign(buffer, WriteRealText(x, buffer));
}

void AppendRealText(double x, std::string& text) {
    char buffer[kRealTextRoom];
    text.append(buffer, WriteRealText(x, buffer));
}


std::string RealToFixedText(double x, int width, int decimals) {
    // A width below 0 asks for no fill, like 0 (and keeps width - 8 in range).
    if (width < 0) width = 0;
    if (width > 255) width = 255;
    if (decimals > 216) decimals = 216;
    const bool negative = std::signbit(x);
    if (std::isnan(x)) return PaddedWord("NAN", width);
    if (std::isinf(x)) return PaddedWord(negative ? "-INF" : "INF", width);

    Extended m = Abs(Extended(x));
    int k = 0;
    if (decimals < 0) {
        // The scientific form also brings a magnitude below 1 up to its
        // first significant digit, with a negative exponent.
        if (m >= kTen || (m > Extended(0.0) && m < kOne)) k = NormaliseDecimal(m);
        return ScientificText(m, k, negative, width);
    }
    if (m >= kTen) {
        k = NormaliseDecimal(m);
        if (k > 35) return ScientificText(m, k, negative, width);
    }

    char digits[19];
    BuildDigits(m, digits);
    RoundDigits(digits, k + 1 + decimals);

    // Integer part: positions 1 .. k+1, behind a lead "1" when there is one;
    // decimals: positions k+2 .. k+1+decimals.
    const bool leadOne = digits[0] == '1';
    const int intLength = k + 1 + (leadOne ? 1 : 0);
    const int bodyLength = (negative ? 1 : 0) + intLength + (decimals > 0 ? 1 + decimals : 0);
    const int length = width > bodyLength ? width : bodyLength;
    std::string text(static_cast<std::size_t>(length), ' ');
    char* out = &text[static_cast<std::size_t>(length - bodyLength)];
    if (negative) *out++ = '-';
    if (leadOne) *out++ = '1';
    for (int i = 1; i <= k + 1; ++i) *out++ = DigitAt(digits, i);
    if (decimals > 0) {
        *out++ = '.';
        for (int i = k + 2; i <= k + 1 + decimals; ++i) *out++ = DigitAt(digits, i);
    }
    return text;
}

}  // namespace velmora
