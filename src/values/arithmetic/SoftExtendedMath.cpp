// The transcendental building blocks of the portable backend: the binary128
// functions of the C library (113-bit significand, exact argument reduction)
// of the exact binary128 value of the argument, rounded once to the
// extended format. Built with g++ (clang 14 gets no binary128 functions from
// glibc's headers), so that on x86 the x87 backend can be checked against it.
#include "values/arithmetic/SoftExtended.h"

#if defined(__clang__) && defined(VELMORA_EXTENDED_PORTABLE)
#error "the portable backend needs g++: clang 14 gets no binary128 functions from glibc's headers"
#endif
#if !defined(__clang__)

#include <cmath>
#include <cstring>
#include <math.h>

#include "values/arithmetic/DoubleDouble.h"
#include "values/arithmetic/Trigonometry.h"

namespace velmora {

namespace {

using U128 = unsigned __int128;
using Quad = _Float128;

Quad ToQuad(SoftExtended x) {
    if (x.isNaN()) return __builtin_nanf128("");
    const int field = x.exponentField();
    Quad magnitude;
    if (field == 0x7FFF) magnitude = __builtin_inff128();
    else magnitude = ldexpf128(static_cast<Quad>(x.significand()), (field == 0 ? 1 : field) - SoftExtended::kBias - 63);
    return x.negative() ? -magnitude : magnitude;
}

SoftExtended FromQuad(Quad q) {
    U128 bits;
    std::memcpy(&bits, &q, sizeof bits);
    const bool negative = (bits >> 127) != 0;
    const int field = static_cast<int>((bits >> 112) & 0x7FFF);
    const U128 fraction = bits & ((U128{1} << 112) - 1);
    if (field == 0x7FFF) {
        if (fraction == 0) return SoftExtended::FromBits(negative ? 0xFFFF : 0x7FFF, std::uint64_t{1} << 63);
        return SoftExtended::FromBits(0xFFFF, 0xC000000000000000ULL);
    }
    // Both formats have a 15-bit exponent with the same bias.
    const U128 m = field == 0 ? fraction : fraction | (U128{1} << 112);
    return RoundScaled(negative, (field == 0 ? 1 : field) - SoftExtended::kBias - 112, m);
}

}  // namespace

SoftExtended QuadLog2Times(SoftExtended y, SoftExtended x) { return FromQuad(ToQuad(y) * log2f128(ToQuad(x))); }

SoftExtended QuadExp2Minus1(SoftExtended f) {
    static const Quad kLn2 = logf128(2);
    return FromQuad(expm1f128(ToQuad(f) * kLn2));
}

namespace {

// ---- fast first tries in double-double arithmetic (error below 2^-95
// relative), rounded once; where the rounding could go either way within
// 2^-80, the binary128 functions decide.

using dd::Dd;

// ln 2 and 1/ln 2 to about 107 bits.
constexpr Dd kLn2Dd = {0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};
constexpr Dd kLog2EDd = {0x1.71547652b82fep0, 0x1.777d0ffda0d24p-56};

// 2^e for a normal 64-bit real, -1022 <= e <= 1023.
double PowerOfTwo(int e) {
    const std::uint64_t bits = static_cast<std::uint64_t>(e + 1023) << 52;
    double p;
    std::memcpy(&p, &bits, sizeof p);
    return p;
}

// A finite nonzero extended value in moderate range as an exact double-double
// (the scaling stays in the normal range, so the products are exact).
Dd ToDd(SoftExtended x) {
    const int scale = x.exponentField() - SoftExtended::kBias - 63;
    const std::uint64_t sig = x.significand();
    const double unit = PowerOfTwo(scale);
    const double hi = static_cast<double>(sig & ~std::uint64_t{0x7FF}) * unit;
    const double lo = static_cast<double>(sig & 0x7FF) * unit;
    return x.negative() ? Dd{-hi, -lo} : Dd{hi, lo};
}

// The significand (53 bits, as an integer) and exponent of a finite nonzero
// normal 64-bit real: |v| = m 2^e.
std::uint64_t Decompose(double v, int& e) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const int field = static_cast<int>((bits >> 52) & 0x7FF);
    e = field - 1075;
    return (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
}

// Rounds hi + lo (normal, in moderate range, |lo| below an ulp of hi) once
// to the extended format when every value within 2^-80 of it rounds alike;
// otherwise answers false.
bool RoundSafely(Dd v, SoftExtended& out) {
    if (v.hi == 0) return false;
    int eh, el = 0;
    const std::uint64_t mh = Decompose(v.hi, eh);
    const bool negative = v.hi < 0;
    // hi + lo exactly as m 2^e, with m of 106 to 128 bits.
    U128 m = U128{mh} << 74;
    int e = eh - 74;
    if (v.lo != 0) {
        const std::uint64_t ml = Decompose(v.lo, el);
        const int d = el - e;
        const bool sameSign = (v.lo < 0) == negative;
        if (d >= 0) {
            if (d > 40) return false;  // lo is not below an ulp of hi
            m = sameSign ? m + (U128{ml} << d) : m - (U128{ml} << d);
        } else if (d > -64) {
            const U128 part = U128{ml} >> -d;
            m = sameSign ? m + part : m - part - 1;  // the bits of lo below m only tip the rounding
        } else {
            m = sameSign ? m : m - 1;
        }
    }
    // The 64 bits kept and the rest, against the half-way point.
    const int length = (m >> 64) != 0 ? 128 - __builtin_clzll(static_cast<std::uint64_t>(m >> 64)) : 64;
    const int shift = length - 64;
    if (shift < 24) return false;
    const U128 rest = m & ((U128{1} << shift) - 1);
    const U128 half = U128{1} << (shift - 1);
    const U128 margin = U128{1} << (shift - 16);
    const U128 distance = rest > half ? rest - half : half - rest;
    if (distance <= margin) return false;
    out = RoundScaled(negative, e, m, true);
    return true;
}

bool InModerateRange(SoftExtended x) {
    const int field = x.exponentField();
    return field > SoftExtended::kBias - 900 && field < SoftExtended::kBias + 900;
}

// The series coefficients: 1/(2j + 1) and 1/n! as double-doubles for the
// leading terms, as plain 64-bit reals for the small ones behind them.
constexpr int kOddTerms = 21, kOddLeading = 7;
constexpr int kExpTerms = 14, kExpLeading = 8;
struct Coefficients {
    Dd oddReciprocal[kOddLeading];
    double oddTail[kOddTerms];
    Dd factorialReciprocal[kExpLeading];
    double factorialTail[kExpTerms];
    Coefficients() {
        for (int j = 0; j < kOddTerms; ++j) {
            const Dd c = dd::Divide({1, 0}, {2.0 * j + 1, 0});
            if (j < kOddLeading) oddReciprocal[j] = c;
            oddTail[j] = c.hi;
        }
        Dd f = {1, 0};
        for (int n = 0; n < kExpTerms; ++n) {
            if (n > 0) f = dd::Divide(f, {static_cast<double>(n), 0});
            if (n < kExpLeading) factorialReciprocal[n] = f;
            factorialTail[n] = f.hi;
        }
    }
};

const Coefficients& Table() {
    static const Coefficients table;
    return table;
}

// log2 x for a positive finite x: x = m 2^k with sqrt(1/2) <= m < sqrt(2),
// ln m = 2 atanh(s), s = (m - 1)/(m + 1), |s| < 0.172, by its series.
Dd Log2Dd(SoftExtended x) {
    std::uint64_t sig = x.significand();
    int k = (x.exponentField() == 0 ? 1 : x.exponentField()) - SoftExtended::kBias;
    const int z = __builtin_clzll(sig);
    sig <<= z;
    k -= z;
    Dd m = {static_cast<double>(sig & ~std::uint64_t{0x7FF}) * 0x1p-63, static_cast<double>(sig & 0x7FF) * 0x1p-63};
    if (sig >= 0xB504F333F9DE6484ULL) {  // m >= sqrt(2)
        m = {m.hi * 0.5, m.lo * 0.5};
        ++k;
    }
    const Dd f = dd::FastTwoSum(m.hi - 1.0, m.lo);
    const Dd s = dd::Divide(f, dd::Add(m, {1.0, 0}));
    const Dd s2 = dd::Multiply(s, s);
    // The tail z^j/(2j+1), j = 7 .. 20, in plain doubles (its rounding stays
    // below 2^-90 of the sum), then Horner in double-double down to j = 0.
    const Coefficients& c = Table();
    double tail = 0;
    for (int j = kOddTerms - 1; j >= kOddLeading; --j) tail = tail * s2.hi + c.oddTail[j];
    Dd p = dd::Multiply(s2, {tail, 0});
    for (int j = kOddLeading - 1; j >= 0; --j) {
        p = dd::Add(c.oddReciprocal[j], p);
        if (j > 0) p = dd::Multiply(s2, p);
    }
    // ln m = 2 s p; log2 m = ln m / ln 2.
    const Dd log2m = dd::Multiply(dd::Multiply(s, p), {2.0 * kLog2EDd.hi, 2.0 * kLog2EDd.lo});
    return dd::Add({static_cast<double>(k), 0}, log2m);
}

// e^t - 1 for |t| <= 1: t halved r times to below 1/16, the Taylor series,
// then e^(2u) - 1 = (e^u - 1)(e^u - 1 + 2) r times.
Dd ExpMinus1Dd(Dd t) {
    int r = 0;
    while (std::fabs(t.hi) > 0.0625) {
        t = {t.hi * 0.5, t.lo * 0.5};
        ++r;
    }
    // The terms from t^8/8! on in plain doubles (their rounding stays below
    // 2^-90 of the sum), then Horner in double-double.
    const Coefficients& c = Table();
    double tail = 0;
    for (int n = kExpTerms - 1; n >= kExpLeading; --n) tail = tail * t.hi + c.factorialTail[n];
    Dd p = dd::Multiply(t, {tail, 0});
    for (int n = kExpLeading - 1; n >= 1; --n) {
        p = dd::Add(c.factorialReciprocal[n], p);
        if (n > 1) p = dd::Multiply(t, p);
    }
    Dd e = dd::Multiply(t, p);
    for (; r > 0; --r) e = dd::Multiply(e, dd::Add(e, {2.0, 0}));
    return e;
}

// Log2Dd of the last two arguments on this thread: a power of a constant
// base (10^x is 2^(x log2 10)) asks for the same logarithm on every call,
// also when another logarithm comes between, as in 10^(a - lg b). A zero
// argument never reaches Log2Dd, so the empty entries match nothing.
Dd CachedLog2Dd(SoftExtended x) {
    struct Entry {
        std::uint16_t signExponent = 0;
        std::uint64_t significand = 0;
        Dd value = {0, 0};
    };
    thread_local Entry recent[2];
    thread_local int older = 0;
    for (const Entry& e : recent)
        if (x.signExponent() == e.signExponent && x.significand() == e.significand) return e.value;
    Entry& e = recent[older];
    older ^= 1;
    e.value = Log2Dd(x);
    e.signExponent = x.signExponent();
    e.significand = x.significand();
    return e.value;
}

}  // namespace

SoftExtended Log2Times(SoftExtended y, SoftExtended x) {
    const bool plain = !x.isNaN() && !x.negative() && !x.isZero() && x.exponentField() != 0x7FFF &&
                       !y.isNaN() && !y.isZero() && InModerateRange(y);
    SoftExtended out;
    if (plain && RoundSafely(dd::Multiply(ToDd(y), CachedLog2Dd(x)), out)) return out;
    return QuadLog2Times(y, x);
}

SoftExtended Exp2Minus1(SoftExtended f) {
    SoftExtended out;
    if (!f.isNaN() && !f.isZero() && InModerateRange(f) && Abs(f) <= SoftExtended(1.0) &&
        RoundSafely(ExpMinus1Dd(dd::Multiply(ToDd(f), kLn2Dd)), out)) {
        return out;
    }
    return QuadExp2Minus1(f);
}

SoftExtended Atan2(SoftExtended y, SoftExtended x) { return CorrectAtan2(y, x); }
SoftExtended Sin(SoftExtended x) { return CorrectSin(x); }
SoftExtended Cos(SoftExtended x) { return CorrectCos(x); }
SoftExtended Tan(SoftExtended x) { return CorrectTan(x); }

}  // namespace velmora

#endif
