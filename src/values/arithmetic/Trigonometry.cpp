#include "values/arithmetic/Trigonometry.h"

#include "values/arithmetic/CertainRounding.h"
#include "values/arithmetic/Extended.h"
#include "values/arithmetic/DoubleDouble.h"
#include "values/arithmetic/PiReduction.h"
#include "values/arithmetic/RoundingTest.h"
#include "values/arithmetic/TrigonometryTables.h"

namespace velmora {

namespace {

using U128 = unsigned __int128;
using trig::kSinCos;

constexpr int kBias = SoftExtended::kBias;

enum class Step { Sin, Cos, Tan };

U128 Word128(const std::uint64_t (&w)[2]) { return U128{w[0]} << 64 | w[1]; }

// The top 128 bits of the 256-bit product a b, from three of its four
// 64-bit partial products: at most 3 units below the exact floor(a b / 2^128)
// (the cut-off low halves of the two cross products and al bl, each below
// one unit).
U128 MulHigh(U128 a, U128 b) {
    const auto ah = static_cast<std::uint64_t>(a >> 64), al = static_cast<std::uint64_t>(a);
    const auto bh = static_cast<std::uint64_t>(b >> 64), bl = static_cast<std::uint64_t>(b);
    return U128{ah} * bh + ((U128{ah} * bl) >> 64) + ((U128{al} * bh) >> 64);
}

// A number m 2^exponent (m > 0) known within `error` units of m: rounded
// once to the extended format when every value that close rounds alike
// (its distance from the half-way point of the 64 bits kept exceeds the
// error; across a power of two the half-way points lie 2^62 units away),
// else false.
bool RoundFixed(bool negative, U128 m, int exponent, U128 error, SoftExtended& out) {
    const auto high = static_cast<std::uint64_t>(m >> 64);
    const int lead = high != 0 ? __builtin_clzll(high) : 64 + __builtin_clzll(static_cast<std::uint64_t>(m));
    m <<= lead;
    error <<= lead;
    if (error >= U128{1} << 61) return false;
    const auto low = static_cast<std::uint64_t>(m);
    const std::uint64_t half = std::uint64_t{1} << 63;
    const std::uint64_t distance = low > half ? low - half : half - low;
    if (distance <= error) return false;
    // Not a tie (distance > 0): the top 64 bits, plus one above the half.
    std::uint64_t kept = static_cast<std::uint64_t>(m >> 64);
    int field = exponent - lead + 127 + kBias;
    if (field < 1 || field >= 0x7FFF) {  // outside the normal range (no trigonometric result is)
        out = RoundScaled(negative, exponent - lead, m);
        return true;
    }
    if (low > half && ++kept == 0) {
        kept = half;
        ++field;
    }
    out = SoftExtended::FromBits(static_cast<std::uint16_t>((negative ? 0x8000 : 0) | field), kept);
    return true;
}

// ---- the kernel, in 128-bit fixed point
//
// r = M 2^k (M with its top bit set, |r| <= pi/1024 < 2^-8.35), as the
// reduction or the argument itself gives it; U = r 2^136 (below 2^128).
// With z = r^2 < 2^-16.69, in units of 2^-128:
//   Z  = z 2^128 = (U^2 / 2^128) / 2^16, within 2 units;
//   D  = (1 - sin r / r) 2^128 = Z/3! - Ts 2^128, Ts = z^2 (1/5! - z/7! + z^2/9!),
//   Cm = (1 - cos r) 2^128     = Z/2! - Tc 2^128, Tc = z^2 (1/4! - z/6! + z^2/8!).
// The terms left out stay below z^5/11! < 2^-108.8 and z^5/10! < 2^-105.3
// (2^19.2 and 2^22.7 units). The tails Ts < 2^-40.3 and Tc < 2^-38 are
// plain doubles from z's top bits (z within 2^-78, the coefficients and each
// step rounded: 6 roundings, within 2^-50.4 of them): errors below 2^-90.7
// and 2^-88.4 (2^37.3 and 2^39.6 units), and cut to 2^-103 and 2^-100 on
// the way to fixed point (2^25 and 2^28 units). Z/3! is a full 128-bit
// product (at most 3 units low), Z/2 exact but for Z's 2 units. So D and Cm
// lie within 2^40 units. sin r = r (1 - D): in M's units M - M D / 2^128,
// within 2^40 + 3 units of M's (plus M's own error).
constexpr U128 kSeriesError = U128{1} << 40;

// 1/n! rounded to 64-bit reals (written out: with -frounding-math a quotient
// like 1.0 / 120 would be computed on every call).
constexpr double k1By24 = 0x1.5555555555555p-5, k1By120 = 0x1.1111111111111p-7, k1By720 = 0x1.6c16c16c16c17p-10,
                 k1By5040 = 0x1.a01a01a01a01ap-13, k1By40320 = 0x1.a01a01a01a01ap-16, k1By362880 = 0x1.71de3a556c734p-19;

struct Series {
    U128 d, cm;
};

Series SeriesOf(U128 u) {
    const U128 z = MulHigh(u, u) >> 16;
    const double zd = static_cast<double>(static_cast<std::int64_t>(z >> 50)) * 0x1p-78;
    const double sinTail = zd * zd * (k1By120 + zd * (-k1By5040 + zd * k1By362880));
    const double cosTail = zd * zd * (k1By24 + zd * (-k1By720 + zd * k1By40320));
    return {MulHigh(z, Word128(trig::kByFactorial3)) - (U128{static_cast<std::uint64_t>(sinTail * 0x1p103)} << 25),
            (z >> 1) - (U128{static_cast<std::uint64_t>(cosTail * 0x1p100)} << 28)};
}

// A fixed-point result: value = m 2^exponent within `error` units of m, and
// its sign.
struct Fixed {
    bool negative;
    U128 m;
    int exponent;
    U128 error;
};

dd::Dd ToDd(const Fixed& f) {
    const double unit = trig::PowerOfTwo(f.exponent + 64);
    const double hi = static_cast<double>(static_cast<std::uint64_t>(f.m >> 64) & ~std::uint64_t{0x7FF}) * unit;
    const double lo = static_cast<double>(f.m - (U128{static_cast<std::uint64_t>(f.m >> 64) & ~std::uint64_t{0x7FF}} << 64)) *
                      trig::PowerOfTwo(f.exponent);
    return f.negative ? dd::Dd{-hi, -lo} : dd::Dd{hi, lo};
}

struct SinCos {
    Fixed sin, cos;
};

// sin b and cos b for b = 2 pi j / 1024 + r, r = ±M 2^k known within
// mError units of M.
//
// j = 0: sin b = sin r as above, within 2^40 + 3 + mError units of M
// (relative); cos b = 1 - Cm within 2^40 units of 2^-128.
// j >= 1, with S = sin(2 pi j/1024), C = cos(2 pi j/1024) (each within half
// a unit of 2^-128) and sin r in units of 2^-128 (within 2 units: its value
// is below 2^-8.35, so M's units shrink by 2^8 or more on the way):
//   sin b = S - S Cm + C sin r,   cos b = C - C Cm - S sin r,
// each within 0.5 + (3 + 2^40) + (3 + 2) < 2^40 + 16 units, and r's own
// error (below 2 pi 2^-127, 16 units) adds at most 16 more. b lies within
// [pi/1024, pi/2 - pi/1024], so both are at least 2^-8.4: at most 9 of the
// 128 bits are leading zeros.
SinCos Kernel(unsigned j, bool negative, U128 M, int k, U128 mError, bool wantSin, bool wantCos) {
    const int toU = -(k + 136);  // U = M >> toU, toU >= 0
    const U128 u = toU >= 128 ? 0 : M >> toU;
    const Series series = SeriesOf(u);
    const U128 sinM = M - MulHigh(M, series.d), cm = series.cm;
    SinCos out;  // only the parts asked for are set
    if (j == 0) {
        // 1 - Cm; Cm within 2^40 units of a value above 0, so Cm <= 2^40
        // means cos r is within 2^-87 of 1, and rounds to 1.
        out.sin = {negative, sinM, k, kSeriesError + 3 + mError};
        out.cos = cm <= kSeriesError ? Fixed{false, U128{1} << 127, -127, 0} : Fixed{false, 0 - cm, -128, kSeriesError};
        return out;
    }
    const int toAbsolute = -(k + 128);  // >= 8
    const U128 sinR = toAbsolute >= 128 ? 0 : sinM >> toAbsolute;
    const U128 S = U128{kSinCos[j][0]} << 64 | kSinCos[j][1];
    const U128 C = U128{kSinCos[j][2]} << 64 | kSinCos[j][3];
    constexpr U128 kError = kSeriesError + 32;
    if (wantSin) {
        const U128 sinB = S - MulHigh(S, cm), part = MulHigh(C, sinR);
        out.sin = {false, negative ? sinB - part : sinB + part, -128, kError};
    }
    if (wantCos) {
        const U128 cosB = C - MulHigh(C, cm), part = MulHigh(S, sinR);
        out.cos = {false, negative ? cosB + part : cosB - part, -128, kError};
    }
    return out;
}

SoftExtended Certain(Step step, SoftExtended x) {
    switch (step) {
    case Step::Sin: return MpfrRounded(mpfr_sin, x);
    case Step::Cos: return MpfrRounded(mpfr_cos, x);
    default: return MpfrRounded(mpfr_tan, x);
    }
}

// What the x87 processor gives for an argument that is not a finite
// number: a NaN quieted, the default NaN for an infinity (an invalid
// operation) and for the encodings it does not compute with (pseudo-NaN,
// pseudo-infinity, unnormal).
SoftExtended NotANumberFor(SoftExtended x) {
    const bool properNaN = x.isNaN() && (x.significand() >> 63) != 0;
    return properNaN ? SoftExtended::FromBits(x.signExponent(), x.significand() | 0xC000000000000000ULL)
                     : SoftExtended::FromBits(0xFFFF, 0xC000000000000000ULL);
}

// The tangent, sin b / cos b or -cos b / sin b, divided in double-double:
// both within 2^-78.9 (relative: 2^40 + 32 units of at least 2^-9 of the
// 128-bit scale; or M's 2^40 + 2^41 + 8 units on the j = 0 side, 2^-85.4),
// their conversion 2^-106 each, the division 2^-104: within 2^-77.8.
constexpr int kTanBits = 77;

SoftExtended Trigonometric(Step step, SoftExtended x) {
    const int field = x.exponentField();
    const std::uint64_t sig = x.significand();
    if (field == 0x7FFF || (field != 0 && (sig >> 63) == 0)) return NotANumberFor(x);
    if (x.isZero()) return step == Step::Cos ? SoftExtended(1.0) : x;
    if (field < kBias - 33) {
        // |x| < 2^-33: sin x and tan x lie within x^3/3 < 2^-66 |x| of x, cos x
        // within x^2/2 < 2^-67 of 1, closer than half an ulp; a subnormal x
        // (or its pseudo-denormal encoding) comes back in its own encoding.
        if (step == Step::Cos) return SoftExtended(1.0);
        return RoundScaled(x.negative(), (field == 0 ? 1 : field) - kBias - 63, sig);
    }
    // |x| = 2 pi (n + turn/1024) + r, r = ±M 2^k within mError units of M.
    unsigned turn = 0;
    bool negativeR = false;
    U128 M, mError = 0;
    int k;
    if (field < kBias - 9) {
        M = U128{sig} << 64;  // |x| < 2^-9 < pi/1024: r = |x| itself, exact
        k = field - kBias - 127;
    } else {
        const trig::Reduced reduced = trig::ReduceByTurns(sig, field - kBias - 63);
        if (!reduced.certain) return Certain(step, x);
        turn = reduced.turn;
        negativeR = reduced.negative;
        // r = 2 pi |s| = (fraction 2pi 2^125 / 2^128) 2^-(125 + lead): the
        // product at most 3 units low, 2 pi 2^125 within half a unit, |s|
        // within 2^errorExponent = 2^(errorExponent + 128 + lead) units of
        // the fraction (below 2^41 with the reduction's limits on lead).
        M = MulHigh(reduced.fraction, Word128(trig::kTwoPi125));
        k = -(125 + reduced.lead);
        const int errorBits = reduced.errorExponent + 128 + reduced.lead;
        mError = 5 + (errorBits >= 0 ? U128{1} << errorBits : 1);
        if ((M >> 127) == 0) {
            M <<= 1;
            mError <<= 1;
            --k;
        }
    }
    // |x| = quadrant pi/2 + b, b = 2 pi j/1024 + r.
    const unsigned quadrant = turn >> 8, j = turn & 255;
    const bool odd = (quadrant & 1) != 0;
    const bool wantSin = step == Step::Tan || (step == Step::Sin) != odd;
    const bool wantCos = step == Step::Tan || (step == Step::Sin) == odd;
    const SinCos b = Kernel(j, negativeR, M, k, mError, wantSin, wantCos);
    SoftExtended out;
    if (step == Step::Tan) {
        // sin/cos or -cos/sin of b; odd in x.
        const dd::Dd s = ToDd(b.sin), c = ToDd(b.cos);
        const dd::Dd t = odd ? dd::Divide(c, s) : dd::Divide(s, c);
        if (trig::RoundIfCertain(odd != x.negative() ? dd::Negate(t) : t, kTanBits, out)) return out;
        return Certain(step, x);
    }
    Fixed v;
    bool negate;
    if (step == Step::Sin) {  // sin, cos, -sin, -cos of b; odd in x
        v = odd ? b.cos : b.sin;
        negate = (quadrant >= 2) != x.negative();
    } else {  // cos, -sin, -cos, sin of b; even in x
        v = odd ? b.sin : b.cos;
        negate = quadrant == 1 || quadrant == 2;
    }
    if (RoundFixed(v.negative != negate, v.m, v.exponent, v.error, out)) return out;
    return Certain(step, x);
}

}  // namespace

SoftExtended CorrectSin(SoftExtended x) { return Trigonometric(Step::Sin, x); }
SoftExtended CorrectCos(SoftExtended x) { return Trigonometric(Step::Cos, x); }
SoftExtended CorrectTan(SoftExtended x) { return Trigonometric(Step::Tan, x); }

void StoreSine(double& out, double x) { out = static_cast<double>(CorrectSin(SoftExtended(x))); }
void StoreCosine(double& out, double x) { out = static_cast<double>(CorrectCos(SoftExtended(x))); }
void StoreTangent(double& out, double x) { out = static_cast<double>(CorrectTan(SoftExtended(x))); }

}  // namespace velmora
