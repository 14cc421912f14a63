#include "values/arithmetic/RoundingTest.h"

#include <cstring>

namespace velmora::trig {

namespace {

using U128 = unsigned __int128;

// |v| = m 2^e for a finite nonzero 64-bit real, m below 2^53.
std::uint64_t Decompose(double v, int& e) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const int field = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (field == 0) {
        e = -1074;
        return fraction;
    }
    e = field - 1075;
    return fraction | (std::uint64_t{1} << 52);
}

}  // namespace

double PowerOfTwo(int e) {
    const std::uint64_t bits = static_cast<std::uint64_t>(e + 1023) << 52;
    double p;
    std::memcpy(&p, &bits, sizeof p);
    return p;
}

dd::Dd ExactMagnitude(SoftExtended x) {
    const double unit = PowerOfTwo(x.exponentField() - SoftExtended::kBias - 63);
    const std::uint64_t sig = x.significand();
    return {static_cast<double>(sig & ~std::uint64_t{0x7FF}) * unit, static_cast<double>(sig & 0x7FF) * unit};
}

bool RoundIfCertain(dd::Dd v, int errorBits, SoftExtended& out) {
    if (!(v.hi == v.hi) || v.hi == 0 || v.hi - v.hi != 0) return false;  // NaN, zero, infinity
    const bool negative = v.hi < 0;
    const double hi = negative ? -v.hi : v.hi;
    const double lo = negative ? -v.lo : v.lo;
    int eh;
    const std::uint64_t mh = Decompose(hi, eh);
    if ((mh >> 52) == 0) return false;  // a subnormal hi
    // hi + lo as m 2^e with m near 2^126; lo's bits below the unit 2^e are
    // cut off, an error below one unit.
    U128 m = U128{mh} << 74;
    const int e = eh - 74;
    if (lo != 0) {
        int el;
        const std::uint64_t ml = Decompose(lo < 0 ? -lo : lo, el);
        const int d = el - e;
        if (d > 22) return false;  // lo is not below an ulp of hi
        const U128 part = d >= 0 ? U128{ml} << d : d > -64 ? U128{ml} >> -d : 0;
        m = lo > 0 ? m + part : m - part;
    }
    // Now 2^125 < m < 2^128: the top 64 bits are kept, the `shift` bits below
    // decide the rounding against the half-way point. The true value lies
    // within 2^-errorBits |v| < 2^(length - errorBits) units of m, plus the
    // unit lost from lo; if it cannot reach the half-way point, it rounds as m
    // does. (Across a power of two the half-way points lie at least 2^(shift-2)
    // units away, far beyond the margin, so a bound that crosses one changes
    // nothing.)
    const int length = 128 - __builtin_clzll(static_cast<std::uint64_t>(m >> 64));
    const int shift = length - 64;
    const U128 rest = m & ((U128{1} << shift) - 1);
    const U128 half = U128{1} << (shift - 1);
    const U128 distance = rest > half ? rest - half : half - rest;
    const U128 margin = (U128{1} << (length - errorBits)) + 1;
    if (distance <= margin) return false;
    out = RoundScaled(negative, e, m);
    return true;
}

}  // namespace velmora::trig
