#include "values/arithmetic/Trigonometry.h"

#include "values/arithmetic/MpfrStep.h"
#include "values/arithmetic/PiReduction.h"
#include "values/arithmetic/RoundingTest.h"
#include "values/arithmetic/TrigonometryTables.h"

namespace velmora {

namespace {

using dd::Dd;
using trig::kSinCos;

constexpr int kBias = SoftExtended::kBias;
constexpr Dd kMinusSixth = {-0x1.5555555555555p-3, -0x1.5555555555555p-57};

enum class Step { Sin, Cos, Tan };

// The relative error bounds of the double-double results (derived at
// Kernel below): sine and cosine within 2^-86.7, so 2^-84 is certain; the
// tangent, their quotient, within 2^-85.6, so 2^-83.
constexpr int kSinCosBits = 84;
constexpr int kTanBits = 83;

SoftExtended DefaultNaN() { return SoftExtended::FromBits(0xFFFF, 0xC000000000000000ULL); }

// What the x87 processor gives for an argument that is not a finite
// number: a NaN quieted, the default NaN for an infinity (an invalid
// operation) and for the encodings it does not compute with (pseudo-NaN,
// pseudo-infinity, unnormal).
SoftExtended NotANumberFor(SoftExtended x) {
    const bool properNaN = x.isNaN() && (x.significand() >> 63) != 0;
    return properNaN ? SoftExtended::FromBits(x.signExponent(), x.significand() | 0xC000000000000000ULL) : DefaultNaN();
}

struct SinCos {
    Dd sin, cos;
};

// sin b and cos b for b = 2 pi j / 1024 + r, 0 <= j <= 255, |r| <= pi/1024
// (1 + 2^-90), within 2^-86.7 of each (relative).
//
// With z = r^2 <= 2^-16.69:
//   sin r = r + r (-z/6 + z^2 (1/120 - z/5040 + z^2/362880)), leaving out
//           terms below |r| z^5/11! < 2^-108.8 |r|;
//   cos r = 1 + cm, cm = -z/2 + z^2 (1/24 - z/720 + z^2/40320), leaving out
//           terms below z^5/10! < 2^-105.3.
// The z^2 parts are plain doubles, below 2^-40.3 (relative to r) and 2^-38;
// their five roundings (z's high part, the coefficients, the products) stay
// below 2^-50.6 of them: errors below 2^-90.9 |r| and 2^-88.6. Every
// double-double operation is within 2^-104 of its result (relative); about
// ten of them, none larger than 2 |result|, add 2^-96. The tables are within
// 2^-107 (S = sin(2 pi j/1024), C = cos(2 pi j/1024)), and r within 2^-94.
// Then, for j >= 1:
//   sin b = S + (S cm + C sin r),  cos b = C + (C cm - S sin r),
// where |sin b| >= S / 2 and |sin b| >= |r| (b lies at least pi/1024 from 0
// and b - r at least twice that), and likewise |cos b| >= C / 2 and >= |r|
// (j <= 255 keeps b below pi/2 - pi/1024). Relative to the result: cm's
// error 2 * 2^-88.6 = 2^-87.6, sin r's 2^-90.9 + 2^-94, the rest 2^-95.5: in
// all below 2^-86.7. For j = 0 the results are sin r and 1 + cm directly,
// with smaller errors.
SinCos Kernel(unsigned j, Dd r, bool wantSin, bool wantCos) {
    const Dd z = dd::Multiply(r, r);
    const double zh = z.hi;
    const double sinTail = zh * zh * (1.0 / 120 + zh * (-1.0 / 5040 + zh * (1.0 / 362880)));
    const Dd sinr = dd::Add(r, dd::Multiply(r, dd::Add(dd::Multiply(z, kMinusSixth), {sinTail, 0})));
    const double cosTail = zh * zh * (1.0 / 24 + zh * (-1.0 / 720 + zh * (1.0 / 40320)));
    const Dd cm = dd::Add({-0.5 * z.hi, -0.5 * z.lo}, {cosTail, 0});
    if (j == 0) return {sinr, dd::Add({1.0, 0}, cm)};
    const Dd S = {kSinCos[j][0], kSinCos[j][1]};
    const Dd C = {kSinCos[j][2], kSinCos[j][3]};
    SinCos out{};
    if (wantSin) out.sin = dd::Add(S, dd::Add(dd::Multiply(S, cm), dd::Multiply(C, sinr)));
    if (wantCos) out.cos = dd::Add(C, dd::Add(dd::Multiply(C, cm), dd::Negate(dd::Multiply(S, sinr))));
    return out;
}

SoftExtended Certain(Step step, SoftExtended x) {
    switch (step) {
    case Step::Sin: return trig::MpfrRounded(mpfr_sin, x);
    case Step::Cos: return trig::MpfrRounded(mpfr_cos, x);
    default: return trig::MpfrRounded(mpfr_tan, x);
    }
}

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
    // |x| = 2 pi (n + turn/1024) + r.
    unsigned turn = 0;
    Dd r;
    if (field < kBias - 9) {
        r = trig::ExactMagnitude(x);  // |x| < 2^-9 < pi/1024: r = |x| itself
    } else {
        const trig::Reduced reduced = trig::ReduceByTurns(sig, field - kBias - 63);
        if (!reduced.certain) return Certain(step, x);
        turn = reduced.turn;
        r = reduced.rest;
    }
    // |x| = quadrant pi/2 + b, b = 2 pi j/1024 + r.
    const unsigned quadrant = turn >> 8, j = turn & 255;
    const bool odd = (quadrant & 1) != 0;
    const bool wantSin = step == Step::Tan || (step == Step::Sin) != odd;
    const bool wantCos = step == Step::Tan || (step == Step::Sin) == odd;
    const SinCos b = Kernel(j, r, wantSin, wantCos);
    Dd v;
    bool negate;
    switch (step) {
    case Step::Sin:  // sin, cos, -sin, -cos of b; odd in x
        v = odd ? b.cos : b.sin;
        negate = (quadrant >= 2) != x.negative();
        break;
    case Step::Cos:  // cos, -sin, -cos, sin of b; even in x
        v = odd ? b.sin : b.cos;
        negate = quadrant == 1 || quadrant == 2;
        break;
    default:  // sin/cos or -cos/sin of b; odd in x
        v = odd ? dd::Divide(b.cos, b.sin) : dd::Divide(b.sin, b.cos);
        negate = odd != x.negative();
        break;
    }
    SoftExtended out;
    if (trig::RoundIfCertain(negate ? dd::Negate(v) : v, step == Step::Tan ? kTanBits : kSinCosBits, out)) return out;
    return Certain(step, x);
}

}  // namespace

SoftExtended CorrectSin(SoftExtended x) { return Trigonometric(Step::Sin, x); }
SoftExtended CorrectCos(SoftExtended x) { return Trigonometric(Step::Cos, x); }
SoftExtended CorrectTan(SoftExtended x) { return Trigonometric(Step::Tan, x); }

}  // namespace velmora
