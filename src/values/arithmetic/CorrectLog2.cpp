// y * log2(x), correctly rounded. The first approximation is integer
// arithmetic on the significand: two table steps reduce x = m 2^k to
// 1 + z with |z| < 2^-16.99 exactly, a short series gives log2(1 + z) to
// about 2^-115 (its high terms in 64-bit words), and the sum is rounded once
// when its error bound allows; MPFR decides the rest.
#include <atomic>

#include "values/arithmetic/CertainRounding.h"
#include "values/arithmetic/Fixed128.h"
#include "values/arithmetic/Log2Exp2.h"

namespace velmora {

namespace {

using fixed::U128;
using I128 = __int128;

std::atomic<std::uint64_t> fallbacks{0};

// An error bound that no rounding test passes.
constexpr std::uint64_t kUncertain = std::uint64_t{1} << 62;

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

SoftExtended DefaultNaN() { return SoftExtended::FromBits(0xFFFF, 0xC000000000000000ULL); }
SoftExtended Infinity(bool negative) { return SoftExtended::FromBits(negative ? 0xFFFF : 0x7FFF, kTop); }

// A finite nonzero value as significand * 2^(exponent - 63), the
// significand normalised to its top bit (subnormals included).
struct Normalised {
    bool negative;
    int exponent;
    std::uint64_t significand;
};

Normalised Normalise(SoftExtended x) {
    std::uint64_t sig = x.significand();
    const int lead = __builtin_clzll(sig);
    const int field = x.exponentField();
    return {x.negative(), (field == 0 ? 1 : field) - SoftExtended::kBias - lead, sig << lead};
}

// log2 x, approximately: m * 2^exponent (bit 127 of m set) within `error`
// units of m, with its sign.
struct Logarithm {
    bool negative;
    int exponent;
    U128 m;
    std::uint64_t error;
};

U128 Word(tables::Word128 w) { return fixed::FromWord(w); }

// log2 x for x = sig 2^(k - 63) > 0 with sig normalised and not 2^63 when k = 0.
//
// Reduction, all exact in integers: i1 = round((m - 1) 256) picks
// r1 = R1/2^12 near 1/m (r1 = 1 for i1 = 0 and 1/2 for i1 = 256), so that
// z1 = m r1 - 1 has |z1| <= 2^-9 + 2^-12; i2 = round(z1 2^16) picks
// r2 = R2/2^28 near 1/(1 + z1) (exactly 1 for i2 = 0), so that
// z2 = m r1 r2 - 1 = sig R1 R2 / 2^103 - 1 has |z2| < 2^-16.99 (83 bits at
// most). Then log2 x = k - log2 r1 - log2 r2 + log2(1 + z2), with
// log2(1 + z) = z (a1 - z (a2 - z T(z))), an = log2(e)/n,
// T(z) = a3 - z (a4 - z (a5 - z a6)); each word only as wide as its share
// of the sum needs.
//
// Error bound (w = |z2|, every partial sum positive):
// - T in 64-bit words at 2^-65, by Horner with w truncated to 2^-80: each
//   step within 1 unit (truncation) + 1/2 (coefficient) + 2^-16 (w's
//   truncation times T < 2^64 units), earlier errors shrinking by w: within
//   1.51 units; the omitted a7 z^4 is below 2^-70.2: T within 2^-64.38.
// - U = a2 -+ w T at 2^-127: w times T's error, 2^-16.99 2^-64.38, plus
//   2 units of truncation and 1/2 of a2: within 2^-81.36 (absolute).
// - V = a1 -+ w U at 2^-127: 2^-16.99 2^-81.36 plus 3 units (the product
//   without its low halves) and 1/2 of a1: within 2^-98.34.
// - P = w V at 2^-127, |log2(1 + z2)|: 2^-16.99 2^-98.34 plus 3 units:
//   within 2^-115.32, 2^10.68 < 1642 units of 2^-126.
// - The tables are within 1/2 unit each at 2^-126 and P's last bit is cut
//   off, so the fractional sum -log2 r1 - log2 r2 -+ P is within 1645 units
//   of 2^-126; 2048 is the bound used.
// - For k = 0 or -1 the sum is kept at 2^-126 (within 2048 units);
//   otherwise |log2 x| >= 1 and it is kept at 2^-112: 2048/2^14 + 1
//   (truncation) < 2 units.
// - When k - log2 r1 = 0 and i2 = 0 (x within 2^-17 of 1) the result is
//   w V alone, kept in floating form: w normalised exactly to w', V within
//   2^-98.34 = 2^28.66 units of 2^-127, so w' V / 2^128 within 2^28.66 + 3
//   < 2^29 units of a value of at least 2^126.5, 2^29 << s units after the
//   normalising shift by s <= 1 bit.
Logarithm Log2(std::uint64_t sig, int k) {
    const int i1 = static_cast<int>((sig - kTop + (std::uint64_t{1} << 54)) >> 55);
    const U128 p1 = U128{sig} * tables::kLogR1[i1];                    // m r1 at 2^-75
    const I128 z1 = static_cast<I128>(p1) - (I128{1} << 75);           // z1 at 2^-75
    const int i2 = static_cast<int>((z1 + (I128{1} << 58)) >> 59);     // round(z1 2^16)
    const U128 p2 = p1 * tables::kLogR2[i2 + 145];                     // (1 + z2) at 2^-103
    const I128 z2 = static_cast<I128>(p2) - (I128{1} << 103);
    const bool zNegative = z2 < 0;
    const U128 w = static_cast<U128>(zNegative ? -z2 : z2) << 25;       // |z2| at 2^-128, exact

    const auto w64 = static_cast<std::uint64_t>(w >> 48);  // |z2| at 2^-80
    std::uint64_t t = tables::kLog2ESeriesTail[3];
    for (int n = 2; n >= 0; --n) {
        const auto product = static_cast<std::uint64_t>((U128{t} * w64) >> 80);  // from 2^-145 to 2^-65
        t = zNegative ? tables::kLog2ESeriesTail[n] + product : tables::kLog2ESeriesTail[n] - product;
    }
    const U128 wt = fixed::MulHigh64(w, t) >> 2;  // from 2^-129 to 2^-127
    const U128 u = zNegative ? Word(tables::kLog2ESeries[1]) + wt : Word(tables::kLog2ESeries[1]) - wt;
    const U128 wu = fixed::MulHighTruncated(w, u);
    const U128 v = zNegative ? Word(tables::kLog2ESeries[0]) + wu : Word(tables::kLog2ESeries[0]) - wu;

    const bool nearOne = i2 == 0 && ((k == 0 && i1 == 0) || (k == -1 && i1 == 256));
    if (nearOne) {
        const int lead = fixed::LeadingZeros(w);
        const U128 m = fixed::MulHighTruncated(w << lead, v);  // at 2^-(127 + lead), at least 2^126.5
        const int shift = fixed::LeadingZeros(m);
        return {zNegative, -127 - lead - shift, m << shift, (std::uint64_t{1} << 29) << shift};
    }

    const U128 zp = fixed::MulHighTruncated(w, v) >> 1;                // at 2^-126
    const tables::SignedWord128 t2 = tables::kLogMinusLog2R2[i2 + 145];
    I128 fraction = static_cast<I128>(Word(tables::kLogMinusLog2R1[i1]));
    fraction += t2.negative ? -static_cast<I128>(Word(t2.magnitude)) : static_cast<I128>(Word(t2.magnitude));
    fraction += zNegative ? -static_cast<I128>(zp) : static_cast<I128>(zp);
    I128 sum;
    int scale;
    std::uint64_t error;
    if (k == 0 || k == -1) {
        sum = (k == 0 ? 0 : -(I128{1} << 126)) + fraction;
        scale = 126;
        error = 2048;
    } else {
        sum = static_cast<I128>(k) * (I128{1} << 112) + (fraction >> 14);
        scale = 112;
        error = 2;
    }
    const bool negative = sum < 0;
    const U128 magnitude = static_cast<U128>(negative ? -sum : sum);
    // |log2 x| >= 2^-16.5 here, so at most 19 leading zeros; the guard only
    // keeps a broken bound from passing as certain.
    if (magnitude >> 100 == 0) return {negative, 0, U128{1} << 127, kUncertain};
    const int lead = fixed::LeadingZeros(magnitude);
    return {negative, -scale - lead, magnitude << lead, error << lead};
}

// The logarithms of the last two arguments on this thread: a power of a
// constant base (10^x is e^(x ln 10)) asks for the same logarithm on every
// call, also when another logarithm comes between, as in 10^(a - lg b).
const Logarithm& CachedLog2(SoftExtended x, std::uint64_t sig, int k) {
    struct Entry {
        std::uint16_t signExponent = 0;
        std::uint64_t significand = 0;  // 0 matches no argument
        Logarithm value{};
    };
    thread_local Entry recent[2];
    thread_local int older = 0;
    for (const Entry& e : recent)
        if (e.significand == x.significand() && e.signExponent == x.signExponent()) return e.value;
    Entry& e = recent[older];
    older ^= 1;
    e.value = Log2(sig, k);
    e.signExponent = x.signExponent();
    e.significand = x.significand();
    return e.value;
}

// The certain last step: log2 x at a precision raised until y log2 x
// rounds certainly (it is never a 64-bit number or a midpoint for an x that
// is not a power of two, so the loop ends).
SoftExtended Log2TimesByMpfr(SoftExtended y, SoftExtended x) {
    fallbacks.fetch_add(1, std::memory_order_relaxed);
    MpfrNumber mx(64), my(64);
    SetMpfr(mx.get(), x);
    SetMpfr(my.get(), y);
    for (mpfr_prec_t precision = 128;; precision *= 2) {
        MpfrNumber logarithm(precision), product(precision);
        mpfr_log2(logarithm.get(), mx.get(), MPFR_RNDN);
        mpfr_mul(product.get(), logarithm.get(), my.get(), MPFR_RNDN);
        // Each step is within half an ulp, 2^-precision relative, so the
        // product is within 2^(1 - precision) (1 + 2^-precision) relative,
        // below 2^(EXP - precision + 2).
        SoftExtended out;
        if (RoundMpfrIfCertain(product.get(), precision - 2, out)) return out;
    }
}

}  // namespace

SoftExtended CorrectLog2Times(SoftExtended y, SoftExtended x) {
    if (x.isUnsupported() || y.isUnsupported()) return DefaultNaN();
    if (x.isNaN() || y.isNaN()) return y.isNaN() ? y * y : x * x;
    const bool xFinitePositive = !x.negative() && !x.isZero() && x.exponentField() != 0x7FFF;
    if (!xFinitePositive || x == SoftExtended(1.0)) {
        // log2 x is -infinity, NaN, infinity or +0; the product's rules do the rest.
        SoftExtended logarithm;
        if (x.isZero()) logarithm = Infinity(true);
        else if (x.negative()) logarithm = DefaultNaN();
        else if (x.exponentField() == 0x7FFF) logarithm = Infinity(false);
        return y * logarithm;
    }
    if (y.isZero() || y.exponentField() == 0x7FFF) return y * SoftExtended(x > SoftExtended(1.0) ? 1.0 : -1.0);

    const Normalised nx = Normalise(x), ny = Normalise(y);
    if (nx.significand == kTop) {
        // A power of two: y k, exact before its one rounding.
        const int k = nx.exponent;
        const auto magnitude = static_cast<std::uint64_t>(k < 0 ? -k : k);
        return RoundScaled(ny.negative != (k < 0), ny.exponent - 63, U128{ny.significand} * magnitude);
    }
    const Logarithm& logarithm = CachedLog2(x, nx.significand, nx.exponent);
    if (logarithm.error >= kUncertain) return Log2TimesByMpfr(y, x);
    SoftExtended out;
    if (ny.significand == kTop) {
        // y a power of two (1 for a plain logarithm): the product is exact.
        if (RoundIfCertain(logarithm.negative != ny.negative, logarithm.exponent + ny.exponent, logarithm.m,
                           logarithm.error, out))
            return out;
        return Log2TimesByMpfr(y, x);
    }
    // The product with y's significand, truncated to its top 128 bits: within
    // error + 1 units, twice that after a normalising shift.
    U128 m = fixed::MulHigh64(logarithm.m, ny.significand);
    int exponent = logarithm.exponent + ny.exponent + 1;
    std::uint64_t error = logarithm.error + 1;
    if (!(m >> 127)) {
        m <<= 1;
        --exponent;
        error *= 2;
    }
    if (RoundIfCertain(logarithm.negative != ny.negative, exponent, m, error, out)) return out;
    return Log2TimesByMpfr(y, x);
}

std::uint64_t Log2TimesFallbacks() { return fallbacks.load(std::memory_order_relaxed); }

}  // namespace velmora
