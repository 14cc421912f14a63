// The four basic operations on two 64-bit reals, and the square root of
// one, with a 64-bit real result,
// computed as the x87 computes them: the exact result rounded to the
// extended format (64-bit significand, ties to even) and that rounded to a
// 64-bit real (ties to even, subnormal results, overflow to infinity), the
// same figures as SoftExtended's operators followed by its conversion to
// double, without building the extended operands. In three layers:
//   - the processor's own 64-bit operation, corrected by its exact error
//     where the two roundings can differ from one (most results);
//   - integer code on the 53-bit significands taken straight from the bits,
//     the exact result (it fits in 128 bits) rounded twice on the spot
//     (normal operands with a normal result);
//   - SoftExtended, out of line (zeros, subnormals, infinities, NaNs, exact
//     zero results, results beyond the normal range).
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "values/arithmetic/DoubleDouble.h"
#include "values/arithmetic/SoftExtended.h"

namespace velmora {

namespace soft_double {

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
constexpr std::uint64_t kFraction = (std::uint64_t{1} << 52) - 1;

inline std::uint64_t Bits(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}
inline double FromBits(std::uint64_t bits) {
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}
inline unsigned Field(std::uint64_t bits) { return static_cast<unsigned>(bits >> 52) & 0x7FF; }
// Both exponent fields 1 to 0x7FE: finite, nonzero, normal.
inline bool BothNormal(std::uint64_t a, std::uint64_t b) { return (Field(a) - 1 < 0x7FE) & (Field(b) - 1 < 0x7FE); }
// The 53-bit significand of a normal number, its leading bit included.
inline std::uint64_t Significand(std::uint64_t bits) { return (bits & kFraction) | (kFraction + 1); }

// The number (m + s) * 2^exponent, m not 0, 0 < s < 1 when `sticky` (m then
// reaching past 64 bits) and s = 0 otherwise, rounded to 64 bits and then
// to 53, both ties to even, into `out` with the sign bit given; true when
// the result is a normal 64-bit real or the infinity a carry out of the
// largest one gives, false (out untouched) otherwise.
inline bool RoundTwice(std::uint64_t sign, int exponent, unsigned __int128 m, bool sticky, double& out) {
    const auto high = static_cast<std::uint64_t>(m >> 64);
    const auto low = static_cast<std::uint64_t>(m);
    std::uint64_t kept;
    std::uint64_t rest;
    int top;  // the power of two of the leading bit
    if (high != 0) {
        const int lead = __builtin_clzll(high);
        kept = high << lead | (low >> 1) >> (63 - lead);
        rest = low << lead;
        top = exponent + 127 - lead;
    } else {
        const int lead = __builtin_clzll(low);
        kept = low << lead;
        rest = 0;
        top = exponent + 63 - lead;
    }
    // To 64 bits: up above the half, or at it with something lost below m or an odd last bit.
    kept += static_cast<std::uint64_t>(rest > kTop) |
            (static_cast<std::uint64_t>(rest == kTop) & (static_cast<std::uint64_t>(sticky) | (kept & 1)));
    if (kept == 0) {  // carried out of the top bit
        kept = kTop;
        ++top;
    }
    if (top < -1022 || top > 1023) return false;
    // To 53 bits, on the 11 below: up above the half, or at it with an odd 53rd bit.
    const std::uint64_t kept53 = (kept >> 11) + (((kept & 0x7FF) + 0x3FF + ((kept >> 11) & 1)) >> 11);
    // The leading bit adds one to the field; a carry out of the 53 bits
    // lands in the exponent, past the largest number in infinity.
    out = FromBits(sign | ((static_cast<std::uint64_t>(top + 1022) << 52) + kept53));
    return true;
}

// The processor's own operations on 64-bit reals round once, to nearest
// with ties to even; the x87 rounds twice, first to 64 bits. The two differ
// only where the rounding to 64 bits lands exactly on the midpoint between
// two 64-bit reals, which the exact result does not reach, and ties to even
// there go to the other neighbour of the once-rounded s than the exact
// result's rounding. So a once-rounded s with an even last bit is the
// x87's result as well (a tie goes back to it). For an odd s the exact
// error of s tells: with R the error and H half an ulp of s in the same
// units, the midpoint on the error's side lies at H - |R| from the exact
// result, and the rounding to 64 bits (whose ulp there is H 2^-10, and
// whose ties go to the midpoint, which is even at 64 bits) reaches it when
// 0 < H - |R| <= H 2^-11; H - |R| is exact (the two are within a factor of
// two of each other whenever it matters). Then the x87's result is s's
// neighbour on the error's side, one step in the bits.
//
// Used where the operations are carried out in 64 bits (not on 32-bit x86,
// where the compiler may keep them in the x87's registers), for finite
// nonzero results well inside the normal range (InRange), where the errors
// are exact and nothing overflows or underflows; all else goes to the
// integer code.
inline bool IsEvenFinite(double s) {
    const std::uint64_t bits = Bits(s);
    return (bits & 1) == 0 && Field(bits) != 0x7FF;
}
// 2^-767 <= |x| < 2^768.
inline bool InRange(double x) { return Field(Bits(x)) - 0x100 < 0x600; }
// Below 2^993, where the split in Dekker's product cannot overflow.
inline bool Splittable(double x) { return Field(Bits(x)) < 0x7E0; }
// Half an ulp of a normal s, exact.
inline double HalfUlp(double s) { return FromBits(static_cast<std::uint64_t>(Field(Bits(s)) - 53) << 52); }
// s rounded once, odd, R the exact error in units where half an ulp of s
// is H; `up`: the exact result lies above s.
inline double Nudged(double s, double r, double h, bool up) {
    const double d = h - std::fabs(r);
    if (!(d > 0 && d <= h * 0x1p-11)) return s;
    // One step away from zero when the error points away from zero, else toward it.
    return FromBits(Bits(s) + ((up == (s > 0)) ? 1 : std::uint64_t(-1)));
}

// The exact error of the rounded product a b, for a and b Splittable and
// no partial product below the normal range: by a fused multiply-add where
// the processor has one that the compiler may use, else by Dekker's
// product, which costs more instructions than a library call to fma, none
// of them on the product's own path that the next step waits for.
inline double ProductError(double a, double b) {
#if defined(__FP_FAST_FMA)
    return std::fma(a, b, -(a * b));
#else
    return dd::TwoProduct(a, b).lo;
#endif
}

// Everything the inline code leaves: through the extended operations.
double SlowSum(double a, double b);
// a - b, given a and -b (the sign of a NaN b is its own).
double SlowDifference(double a, double minusB);
double SlowProduct(double a, double b);
double SlowQuotient(double a, double b);
double SlowSquareRoot(double x);
double SlowSumOfMultiple(double a, unsigned k, double b);

// a + b through the extended format, in integers; `slow` takes what is left.
inline double ExactSum(double a, double b, double (*slow)(double, double) = SlowSum) {
    std::uint64_t x = Bits(a);
    std::uint64_t y = Bits(b);
    if (BothNormal(x, y)) {
        // Larger magnitude first; the bits without the sign order magnitudes.
        const bool swap = (x << 1) < (y << 1);
        const std::uint64_t larger = swap ? y : x;
        y = swap ? x : y;
        x = larger;
        const unsigned d = Field(x) - Field(y);
        // The larger significand 72 places up leaves room for 72 places of
        // the smaller below it; one further down lies wholly below the
        // 64-bit rounding place (the result's leading bit is at place 123
        // or above) and counts only as not zero, which a 1 at the bottom says.
        const unsigned __int128 A = static_cast<unsigned __int128>(Significand(x)) << 72;
        const unsigned __int128 B = d <= 72 ? static_cast<unsigned __int128>(Significand(y)) << (72 - d) : 1;
        const bool subtract = ((x ^ y) >> 63) != 0;
        const unsigned __int128 m = subtract ? A - B : A + B;
        double out;
        if (m != 0 && RoundTwice(x & kTop, static_cast<int>(Field(x)) - 1075 - 72, m, false, out)) return out;
    }
    return slow(a, b);
}

// a * b through the extended format, in integers.
inline double ExactProduct(double a, double b) {
    const std::uint64_t x = Bits(a);
    const std::uint64_t y = Bits(b);
    if (BothNormal(x, y)) {
        const unsigned __int128 m = static_cast<unsigned __int128>(Significand(x)) * Significand(y);
        double out;
        if (RoundTwice((x ^ y) & kTop, static_cast<int>(Field(x) + Field(y)) - 2 * 1075, m, false, out)) return out;
    }
    return SlowProduct(a, b);
}

// a / b through the extended format, in integers.
inline double ExactQuotient(double a, double b) {
    const std::uint64_t x = Bits(a);
    const std::uint64_t y = Bits(b);
    if (BothNormal(x, y)) {
        // The significands with their leading bit at the top, as the extended format keeps them.
        const SoftExtended::QuotientBits q = SoftExtended::DivideSignificands(Significand(x) << 11, Significand(y) << 11);
        double out;
        if (RoundTwice((x ^ y) & kTop, static_cast<int>(Field(x)) - static_cast<int>(Field(y)) - 65, q.m, q.sticky, out))
            return out;
    }
    return SlowQuotient(a, b);
}

// a + k b through the extended format, k < 16, in integers. k b is exact
// there (57 bits at most), and so is every step below up to the rounding:
// the term with the larger exponent goes 70 places up (below 2^127), the
// other one 70 - d places up for exponents d apart; one further down lies
// below half a 64-bit place of the result (whose leading bit is at place
// 121 or above, the larger term having 53 bits at least), so the sum rounds
// as the larger term with a 1 at the bottom does.
inline double ExactSumOfMultiple(double a, unsigned k, double b) {
    const std::uint64_t x = Bits(a);
    const std::uint64_t y = Bits(b);
    const bool aZero = (x << 1) == 0;
    if (k - 1 < 15 && Field(y) - 1 < 0x7FE && (aZero || Field(x) - 1 < 0x7FE)) {
        const int eb = static_cast<int>(Field(y)) - 1075;
        const int ea = aZero ? eb : static_cast<int>(Field(x)) - 1075;
        const std::uint64_t ma = aZero ? 0 : Significand(x);
        const std::uint64_t mb = k * Significand(y);
        const bool aFirst = ea >= eb;
        const unsigned d = static_cast<unsigned>(aFirst ? ea - eb : eb - ea);
        const unsigned __int128 A = static_cast<unsigned __int128>(aFirst ? ma : mb) << 70;
        const unsigned __int128 B = d <= 70 ? static_cast<unsigned __int128>(aFirst ? mb : ma) << (70 - d) : 1;
        const std::uint64_t signA = (aFirst ? x : y) & kTop;
        const std::uint64_t signB = (aFirst ? y : x) & kTop;
        unsigned __int128 m;
        std::uint64_t sign = signA;
        if (signA == signB) {
            m = A + B;
        } else if (A >= B) {
            m = A - B;
        } else {
            m = B - A;
            sign = signB;
        }
        double out;
        if (m != 0 && RoundTwice(sign, (aFirst ? ea : eb) - 70, m, false, out)) return out;
    }
    return SlowSumOfMultiple(a, k, b);
}

}  // namespace soft_double

// a + k b through the extended format, for a whole number 0 <= k < 16.
inline double SoftSumOfMultiple(double a, unsigned k, double b) { return soft_double::ExactSumOfMultiple(a, k, b); }

// a + b, a - b, a * b, a / b through the extended format. Where the
// processor's own operation and its error answer (FLT_EVAL_METHOD 0), they
// are inlined wholly, into every step of a formula's program, and the
// integer code that takes the rest is called out of line.
namespace soft_double {
#if FLT_EVAL_METHOD == 0
#define VELMORA_QUICK_STEP [[gnu::always_inline]] inline
double ExactSumOutOfLine(double a, double b, double (*slow)(double, double));
double ExactProductOutOfLine(double a, double b);
double ExactQuotientOutOfLine(double a, double b);
#else
#define VELMORA_QUICK_STEP inline
#endif

VELMORA_QUICK_STEP double Sum(double a, double b, double (*slow)(double, double)) {
#if FLT_EVAL_METHOD == 0
    const double s = a + b;
    if (IsEvenFinite(s)) return s;
    if (InRange(s)) {
        // The exact error of s (Knuth's two-sum).
        const double bb = s - a;
        const double e = (a - (s - bb)) + (b - bb);
        return Nudged(s, e, HalfUlp(s), e > 0);
    }
    return ExactSumOutOfLine(a, b, slow);
#else
    return ExactSum(a, b, slow);
#endif
}
}  // namespace soft_double

VELMORA_QUICK_STEP double SoftSum(double a, double b) { return soft_double::Sum(a, b, soft_double::SlowSum); }
VELMORA_QUICK_STEP double SoftDifference(double a, double b) {
    return soft_double::Sum(a, -b, soft_double::SlowDifference);
}

VELMORA_QUICK_STEP double SoftProduct(double a, double b) {
    using namespace soft_double;
#if FLT_EVAL_METHOD == 0
    const double s = a * b;
    if (IsEvenFinite(s)) return s;
    if (InRange(s) && Splittable(a) && Splittable(b)) {
        const double e = ProductError(a, b);  // exact
        return Nudged(s, e, HalfUlp(s), e > 0);
    }
    return ExactProductOutOfLine(a, b);
#else
    return ExactProduct(a, b);
#endif
}

VELMORA_QUICK_STEP double SoftQuotient(double a, double b) {
    using namespace soft_double;
#if FLT_EVAL_METHOD == 0
    const double s = a / b;
    if (IsEvenFinite(s)) return s;
    if (InRange(s) && InRange(a) && InRange(b)) {
        // a = s b + r exactly, and the exact quotient s + r / b: in the
        // units of r, half an ulp of s is |b| u/2. s b lies within an ulp
        // of a, so a - p is exact, and so is r, a number of the format.
        const double p = s * b;
        const double r = (a - p) - ProductError(s, b);
        return Nudged(s, r, std::fabs(b) * HalfUlp(s), (r > 0) == (b > 0));
    }
    return ExactQuotientOutOfLine(a, b);
#else
    return ExactQuotient(a, b);
#endif
}
#undef VELMORA_QUICK_STEP

// The square root of x through the extended format. As above, an even s
// rounded once is the answer. For an odd s, with u its ulp, the midpoint m
// on the side of the exact root v lies at |x - m^2| / (v + m) from it, and
// the rounding to 64 bits reaches m when that is at most u 2^-12, so only
// when |x - m^2| <= (2s + u) u 2^-12, as v + m < 2s + u. Here x - m^2 = r - s u
// sign(r) - u^2/4 with r = x - s^2 exact; r - s u sign(r) is computed with
// a relative error of at most 2^-53 and u^2/4 is below s u 2^-54, so a
// computed distance above s u 2^-10 is certainly outside; the rest (one in
// a thousand) goes to the extended square root.
inline double SoftSquareRoot(double x) {
    using namespace soft_double;
#if FLT_EVAL_METHOD == 0
    if (x > 0 && InRange(x)) {
        const double s = std::sqrt(x);
        if ((Bits(s) & 1) == 0) return s;
        const double su = s * (2 * HalfUlp(s));
        const double p = s * s;
        const double r = (x - p) - ProductError(s, s);  // x - s^2, exact
        if (std::fabs(r - std::copysign(su, r)) > su * 0x1p-10) return s;
    }
#endif
    return SlowSquareRoot(x);
}

}  // namespace velmora
