// The angle of a point, correctly rounded: CorrectAtan2.
#include "values/arithmetic/CertainRounding.h"
#include "values/arithmetic/RoundingTest.h"
#include "values/arithmetic/Trigonometry.h"
#include "values/arithmetic/TrigonometryTables.h"

namespace velmora {

namespace {

using dd::Dd;
using trig::kAtan;
using trig::kAtanSteps;

constexpr int kBias = SoftExtended::kBias;
constexpr Dd kMinusThird = {-0x1.5555555555555p-2, -0x1.5555555555555p-56};
// 1/n rounded to 64-bit reals (written out: with -frounding-math a quotient
// like 1.0 / 7 would be computed on every call).
constexpr double k1By5 = 0x1.999999999999ap-3, k1By7 = 0x1.2492492492492p-3, k1By9 = 0x1.c71c71c71c71cp-4,
                 k1By11 = 0x1.745d1745d1746p-4;

// The relative error bound of the double-double angle (derived at
// SmallAngle and in CorrectAtan2): within 2^-86, so 2^-84 is certain.
constexpr int kAngleBits = 84;

// A finite number the fast try takes: normal (top significand bit set),
// nonzero, within 2^-400 .. 2^400, so that every double-double step below
// stays in the normal range of 64-bit reals.
bool Moderate(SoftExtended x) {
    const int field = x.exponentField();
    return field > kBias - 400 && field < kBias + 400 && (x.significand() >> 63) != 0;
}

// An encoding the processor does not compute with: pseudo-NaN,
// pseudo-infinity, unnormal (an exponent field not 0 without the top
// significand bit).
bool Unsupported(SoftExtended x) { return x.exponentField() != 0 && (x.significand() >> 63) == 0; }

bool ProperNaN(SoftExtended x) { return x.isNaN() && !Unsupported(x); }

SoftExtended Quiet(SoftExtended x) {
    return SoftExtended::FromBits(x.signExponent(), x.significand() | 0xC000000000000000ULL);
}

// atan(num / den) for 0 < num <= den, within 2^-87.5 (relative).
//
// c = k/256 is the nearest table point to the quotient t (from the quotient
// of the high parts, so |t - c| <= 2^-9 (1 + 2^-50)), and
//   atan t = atan c + atan u,  u = (num - c den) / (den + c num),
// with |u| <= |t - c| / (1 + t c) <= 2^-9 (1 + 2^-50), z = u^2 <= 2^-17.99.
// c den and c num are exact but for the rounding of lo c (2^-106 of them);
// num - c den may cancel, but its error stays below 2^-104 num, which is
// 2^-104 t (den + c num): u is within 2^-104 |t| + 2^-103 |u| of its value.
//   atan u = u + u (-z/3 + z^2 (1/5 - z/7 + z^2/9 - z^3/11)),
// leaving out terms below |u| z^6/13 < 2^-111.6 |u|; the z^2 part, a plain
// double below 2^-38.3, has five roundings, below 2^-50.6 of it: 2^-88.9 |u|.
// For k >= 1 the angle is at least atan(2^-9) > |u| (1 - 2^-17), and
// atan c >= |atan u|; for k = 0 it is atan u itself. With the table's 2^-107
// and some ten double-double steps (2^-104 of at most twice the result
// each, 2^-96.7), the angle is within 2^-88.9 + 2^-95 + 2^-96 of its value
// (relative): below 2^-88.
Dd SmallAngle(Dd num, Dd den) {
    const int k = static_cast<int>(num.hi / den.hi * kAtanSteps + 0.5);
    const double c = static_cast<double>(k) * 0x1p-8;  // k / 256
    const Dd top = dd::Add(num, dd::Negate(dd::Multiply(den, {c, 0})));
    const Dd bottom = dd::Add(den, dd::Multiply(num, {c, 0}));
    const Dd u = dd::Divide(top, bottom);
    const Dd z = dd::Multiply(u, u);
    const double zh = z.hi;
    const double tail = zh * zh * (k1By5 + zh * (-k1By7 + zh * (k1By9 - zh * k1By11)));
    const Dd atanU = dd::Add(u, dd::Multiply(u, dd::Add(dd::Multiply(z, kMinusThird), {tail, 0})));
    return k == 0 ? atanU : dd::Add({kAtan[k][0], kAtan[k][1]}, atanU);
}

bool Greater(Dd a, Dd b) { return a.hi > b.hi || (a.hi == b.hi && a.lo > b.lo); }

}  // namespace

// The angle of (x, y) from the octant's small angle: with |y| <= |x| it is
// atan(|y|/|x|), else pi/2 minus atan(|x|/|y|); for x < 0, pi minus that;
// the sign of y's. The subtractions lose nothing worth counting: pi/2 - a
// for a <= pi/4 is at least half of pi/2, pi - a for a <= pi/2 at least half
// of pi, so they at most double the relative error (2^-87), and the
// constants (2^-107) and the steps (2^-104) add 2^-100: within 2^-86.
SoftExtended CorrectAtan2(SoftExtended y, SoftExtended x) {
    // As the arithmetic treats them: an unsupported encoding is an invalid
    // operation (the default NaN), a NaN operand comes back quieted.
    if (Unsupported(y) || Unsupported(x)) return SoftExtended::FromBits(0xFFFF, 0xC000000000000000ULL);
    if (ProperNaN(y)) return Quiet(y);
    if (ProperNaN(x)) return Quiet(x);
    if (Moderate(y) && Moderate(x) && !y.isZero() && !x.isZero()) {
        const Dd ay = trig::ExactMagnitude(y), ax = trig::ExactMagnitude(x);
        const bool steep = Greater(ay, ax);
        Dd angle = steep ? SmallAngle(ax, ay) : SmallAngle(ay, ax);
        if (steep) angle = dd::Add({trig::kHalfPiHi, trig::kHalfPiLo}, dd::Negate(angle));
        if (x.negative()) angle = dd::Add({trig::kPiHi, trig::kPiLo}, dd::Negate(angle));
        SoftExtended out;
        if (trig::RoundIfCertain(y.negative() ? dd::Negate(angle) : angle, kAngleBits, out)) return out;
    }
    // Zeros, infinities, extreme ranges, and the rare undecided rounding.
    return MpfrRounded(mpfr_atan2, y, x);
}

}  // namespace velmora
