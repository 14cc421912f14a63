#include "values/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "values/FloatFault.h"

namespace velmora {

namespace {

static_assert(std::numeric_limits<long double>::digits == 64 && std::numeric_limits<long double>::max_exponent == 16384,
              "the x87 80-bit extended format is required");

// Powers of ten in the x87 extended format, each the value nearest to the
// exact power (ties to even). They were computed offline with exact integer
// arithmetic: for 10^k take the top 64 bits of the big integer, round on the
// bits below, and write mantissa and binary exponent as a hex literal.
// 10^0 .. 10^27 are exact; the rest are correctly rounded.
constexpr long double kPow10Small[32] = {
    0x8000000000000000p-63L,   // 1e0
    0xA000000000000000p-60L,   // 1e1
    0xC800000000000000p-57L,   // 1e2
    0xFA00000000000000p-54L,   // 1e3
    0x9C40000000000000p-50L,   // 1e4
    0xC350000000000000p-47L,   // 1e5
    0xF424000000000000p-44L,   // 1e6
    0x9896800000000000p-40L,   // 1e7
    0xBEBC200000000000p-37L,   // 1e8
    0xEE6B280000000000p-34L,   // 1e9
    0x9502F90000000000p-30L,   // 1e10
    0xBA43B74000000000p-27L,   // 1e11
    0xE8D4A51000000000p-24L,   // 1e12
    0x9184E72A00000000p-20L,   // 1e13
    0xB5E620F480000000p-17L,   // 1e14
    0xE35FA931A0000000p-14L,   // 1e15
    0x8E1BC9BF04000000p-10L,   // 1e16
    0xB1A2BC2EC5000000p-7L,    // 1e17
    0xDE0B6B3A76400000p-4L,    // 1e18
    0x8AC7230489E80000p+0L,    // 1e19
    0xAD78EBC5AC620000p+3L,    // 1e20
    0xD8D726B7177A8000p+6L,    // 1e21
    0x878678326EAC9000p+10L,   // 1e22
    0xA968163F0A57B400p+13L,   // 1e23
    0xD3C21BCECCEDA100p+16L,   // 1e24
    0x84595161401484A0p+20L,   // 1e25
    0xA56FA5B99019A5C8p+23L,   // 1e26
    0xCECB8F27F4200F3Ap+26L,   // 1e27
    0x813F3978F8940984p+30L,   // 1e28
    0xA18F07D736B90BE5p+33L,   // 1e29
    0xC9F2C9CD04674EDFp+36L,   // 1e30
    0xFC6F7C4045812296p+39L,   // 1e31
};

// 10^(32 i), i = 0 .. 15.
constexpr long double kPow10Mid[16] = {
    0x8000000000000000p-63L,     // 1e0
    0x9DC5ADA82B70B59Ep+43L,     // 1e32
    0xC2781F49FFCFA6D5p+149L,    // 1e64
    0xEFB3AB16C59B14A3p+255L,    // 1e96
    0x93BA47C980E98CE0p+362L,    // 1e128
    0xB616A12B7FE617AAp+468L,    // 1e160
    0xE070F78D3927556Bp+574L,    // 1e192
    0x8A5296FFE33CC930p+681L,    // 1e224
    0xAA7EEBFB9DF9DE8Ep+787L,    // 1e256
    0xD226FC195C6A2F8Cp+893L,    // 1e288
    0x81842F29F2CCE376p+1000L,   // 1e320
    0x9FA42700DB900AD2p+1106L,   // 1e352
    0xC4C5E310AEF8AA17p+1212L,   // 1e384
    0xF28A9C07E9B09C59p+1318L,   // 1e416
    0x957A4AE1EBF7F3D4p+1425L,   // 1e448
    0xB83ED8DC0795A262p+1531L,   // 1e480
};

// 10^(512 j), j = 0 .. 9 (the last one that fits the extended range).
constexpr long double kPow10Big[10] = {
    0x8000000000000000p-63L,     // 1e0
    0xE319A0AEA60E91C7p+1637L,   // 1e512
    0xC976758681750C17p+3338L,   // 1e1024
    0xB2B8353B3993A7E4p+5039L,   // 1e1536
    0x9E8B3B5DC53D5DE5p+6740L,   // 1e2048
    0x8CA554C020A1F0A6p+8441L,   // 1e2560
    0xF9895D25D88B5A8Bp+10141L,  // 1e3072
    0xDD5DC8A2BF27F3F8p+11842L,  // 1e3584
    0xC46052028A20979Bp+13543L,  // 1e4096
    0xAE3511626ED559F0p+15244L,  // 1e4608
};

// The extended constant nearest to 0.1.
constexpr long double kTenth = 0.1L;

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The nearest integer to x (0 <= x < 2^63), ties to even, as the processor
// rounds in its default mode. Adding 2^63 leaves no fraction bits in the
// 64-bit mantissa, so the sum is rounded to an integer and its mantissa,
// less the top bit, is that integer. This avoids the control-word switch
// that a truncating x87 conversion needs.
inline std::uint64_t RoundEvenToInteger(long double x) {
    const long double shifted = x + 0x1p63L;
    std::uint64_t mantissa;
    std::memcpy(&mantissa, &shifted, sizeof mantissa);
    return mantissa & ~(std::uint64_t{1} << 63);
}

// e with 2^e <= m < 2^(e+1), for a positive normal extended m, read from
// the exponent field (bytes 8 and 9 of the x87 format).
inline int BinaryExponent(long double m) {
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &m, sizeof bytes);
    return ((bytes[9] & 0x7F) << 8 | bytes[8]) - 16383;
}

// Stores an extended value as a 64-bit real; a result beyond the 64-bit
// range is the overflow fault.
inline double StoreReal(long double x) {
    const double d = static_cast<double>(x);
    if (std::isinf(d)) RaiseFloatFault(FloatFault::Overflow);
    return d;
}

// 10^a by square-and-multiply on 10, in extended precision. Overflows to
// infinity when a is beyond the extended range.
long double PowerOfTen(std::uint32_t a) {
    long double result = 1.0L;
    long double base = 10.0L;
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
long double ScaleByPowerOfTen(long double m, int t) {
    const unsigned a = static_cast<unsigned>(t < 0 ? -t : t);
    const unsigned big = a / 512 < 10 ? a / 512 : 9;
    const long double factors[3] = {kPow10Small[a % 32], kPow10Mid[(a / 32) % 16], kPow10Big[big]};
    for (long double f : factors) {
        if (f == 1.0L) continue;
        m = t > 0 ? m / f : m * f;
    }
    return m;
}

// Brings m to 1 <= m < 16 by the estimated decimal exponent; returns the
// exponent. Applies to m >= 10, and (for the scientific form) to 0 < m < 1.
int NormaliseDecimal(long double& m) {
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
void BuildDigits(long double m, char* digits) {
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
std::string ScientificText(long double m, int k, bool negative, int width) {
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

double TextToReal(std::string_view s) {
    std::size_t i = 0;
    const bool negative = !s.empty() && s[0] == '-';
    if (negative) i = 1;
    // Up to 15 leading digits: every step value × 10 + digit of the scan
    // below is exact for them, so they are summed as an integer instead.
    const std::size_t wholeEnd = std::min(s.size(), i + 15);
    std::uint64_t whole = 0;
    for (; i < wholeEnd && IsDigit(s[i]); ++i) whole = whole * 10 + static_cast<unsigned>(s[i] - '0');
    double value = static_cast<double>(whole);
    double scale = 1.0;
    bool fraction = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (IsDigit(c)) {
            const int digit = c - '0';
            if (!fraction) {
                value = StoreReal(static_cast<long double>(value) * 10.0L + digit);
            } else {
                scale = static_cast<double>(static_cast<long double>(scale) * kTenth);
                value = StoreReal(static_cast<long double>(value) + digit * static_cast<long double>(scale));
            }
        } else if (c == '.') {
            if (fraction) break;
            fraction = true;
        } else if (c == 'e' || c == 'E') {
            const std::int32_t n = TextToInt(s.substr(i + 1));
            // An exponent beyond the extended range: the power is infinite,
            // and its reciprocal zero. A zero value stays zero.
            if (value != 0.0) {
                const std::uint32_t a = n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
                long double power = PowerOfTen(a);
                if (n < 0) power = 1.0L / power;
                value = StoreReal(static_cast<long double>(value) * power);
            }
            break;
        }
    }
    return negative ? -value : value;
}

std::string RealToText(double x) {
    std::string text;
    RealToText(x, text);
    return text;
}

void RealToText(double x, std::string& text) {
    if (x == 0.0) {
        text.assign("0");
        return;
    }
    if (std::isnan(x)) {
        text.assign("NAN");
        return;
    }
    if (std::isinf(x)) {
        text.assign(x < 0 ? "-INF" : "INF");
        return;
    }

    long double m = std::fabs(static_cast<long double>(x));
    int n = 15;
    if (m < 5e12L) {
        do {
            m *= 10.0L;
            --n;
        } while (m < 5e12L);
    } else {
        while (m >= 1e13L) {
            m /= 10.0L;
            ++n;
        }
    }
    std::uint64_t digitsValue;
    for (;;) {
        digitsValue = RoundEvenToInteger(m);
        if (digitsValue >= 100000000000000ull) break;
        m *= 10.0L;
        --n;
    }
    char digits[15];
    for (int i = 14; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + digitsValue % 10);
        digitsValue /= 10;
    }

    // At most "-0." + 330 zeros + 15 digits, or "-" + 15 digits + 295 zeros.
    char buffer[360];
    char* out = buffer;
    if (x < 0) *out++ = '-';
    if (n >= 15) {
        for (char c : digits) *out++ = c;
        for (int i = 15; i < n; ++i) *out++ = '0';
        text.assign(buffer, out);
        return;
    }
    if (n > 0) {
        for (int i = 0; i < n; ++i) *out++ = digits[i];
        *out++ = '.';
        for (int i = n; i < 15; ++i) *out++ = digits[i];
    } else {
        *out++ = '0';
        *out++ = '.';
        for (int i = n; i < 0; ++i) *out++ = '0';
        for (char c : digits) *out++ = c;
    }
    while (out[-1] == '0') --out;
    if (out[-1] == '.') --out;
    text.assign(buffer, out);
}

std::string RealToFixedText(double x, int width, int decimals) {
    // A width below 0 asks for no fill, like 0 (and keeps width - 8 in range).
    if (width < 0) width = 0;
    if (width > 255) width = 255;
    if (decimals > 216) decimals = 216;
    const bool negative = std::signbit(x);
    if (std::isnan(x)) return PaddedWord("NAN", width);
    if (std::isinf(x)) return PaddedWord(negative ? "-INF" : "INF", width);

    long double m = std::fabs(static_cast<long double>(x));
    int k = 0;
    if (decimals < 0) {
        // The scientific form also brings a magnitude below 1 up to its
        // first significant digit, with a negative exponent.
        if (m >= 10.0L || (m > 0.0L && m < 1.0L)) k = NormaliseDecimal(m);
        return ScientificText(m, k, negative, width);
    }
    if (m >= 10.0L) {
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
