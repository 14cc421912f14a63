// 2^f - 1, correctly rounded. The first approximation is integer arithmetic
// on the significand: f = i/256 + j/2^16 + r with |r| <= 2^-17 exactly,
// 2^(i/256) and 2^(j/2^16) from tables, 2^r - 1 by its series, rounded once
// when the error bound allows; MPFR decides the rest and every |f| > 1.
#include <atomic>
#include <cmath>
#include <cstring>

#include "values/arithmetic/CertainRounding.h"
#include "values/arithmetic/Fixed128.h"
#include "values/arithmetic/Log2Exp2.h"

namespace velmora {

namespace {

using fixed::U128;
using I128 = __int128;

std::atomic<std::uint64_t> fallbacks{0};

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

U128 Word(tables::Word128 w) { return fixed::FromWord(w); }

// The series (e^t - 1)/t = sum_{n=0..10} t^n/(n+1)! at 2^-127, for
// |t| = tMagnitude 2^-136 <= 2^-9.5 of the given sign, by Horner from
// 1/11!. Each product truncates by < 1 unit of 2^-127 after its shift,
// each coefficient is within 1/2 unit and earlier errors shrink by |t|, so
// the sum is within 1.51 units; the first omitted term, t^11/12!, is below
// 2^-133.
U128 Series(U128 tMagnitude, bool tNegative) {
    U128 s = Word(tables::kReciprocalFactorial[10]);
    for (int n = 9; n >= 0; --n) {
        const U128 product = fixed::MulHigh(tMagnitude, s) >> 8;  // from 2^-135 to 2^-127
        const U128 c = Word(tables::kReciprocalFactorial[n]);
        s = tNegative ? c - product : c + product;
    }
    return s;
}

// The first approximation of 2^f - 1 for 0 < |f| <= 1, f = sig 2^(e - 63)
// with sig normalised: rounded into `out` when certain.
//
// |f| < 2^-17 (e <= -18): 2^f - 1 = f (ln 2 S(t)), t = f ln 2, kept in
// floating form. t at 2^-136 is truncated (S needs it only to 2^-136);
// ln 2 S at 2^-127: 1/2 + 1.51 * 0.7 + 1 < 2.6 units; times the exact
// significand of f and truncated: within 3.6 units, of a value of at
// least 2^125.4, at most two normalising shifts: 4 << shift units.
//
// 2^-17 <= |f| <= 1: k = round(f 2^16) = 256 i + j with 0 <= j < 256, and
// r = f - k/2^16, |r| <= 2^-17, exact as a 64-bit integer at 2^-80 (the
// bits of f reach no lower than 2^-80). Then 2^f - 1 = (A B - 1) + A B q
// with A = 2^(i/256), B = 2^(j/2^16) from tables and q = 2^r - 1 = r D(r),
// D(r) = d1 + r (d2 + r T(r)), T(r) = d3 + r (d4 + r (d5 + r d6)),
// dn = (ln 2)^n/n!. Error bound:
// - T in 64-bit words at 2^-68: each step truncates by < 1 unit, each
//   coefficient is within 1/2 unit, earlier errors shrink by |r|: within
//   1.6 units; the omitted d7 r^4 is below 2^-84. r T is exact in 128 bits,
//   so d2 + r T is within 2^-17 * 2^-67.3 + 2^-128 and D (its product with
//   r truncated once more) within 2^-101.3 + 2^-127 absolute.
// - q = r D at 2^-144: within 2^-17 * 2^-101.2 + 2^-144, below 2^-118.2.
// - A B at 2^-125 (A within 1/2 unit of 2^-126, B within 1/2 unit of
//   2^-127, a product without its low halves, less than 3 units below):
//   within 3.8 units; A B q at 2^-125: q's error times A B <= 2.01, below
//   2^-117.2, is 2^7.8 units, plus A B's error times |q| <= 2^-17, 3 units
//   of 2^-141 and the truncation to 2^-125: below 2^7.8 + 1.01 units. The
//   sum is within 2^7.8 + 4.9 < 256 units of 2^-125, of a value of at least
//   2^-17.5.
// Inlined into both callers: a call of its own costs a case of the batch
// about 28 instructions.
[[gnu::always_inline]] inline bool FastExp2Minus1(bool negative, int e, std::uint64_t sig, SoftExtended& out) {
    if (e <= -18) {
        const U128 ln2 = Word(tables::kLn2);
        // t 2^136 = sig ln2 2^(e + 73), with sig ln2 2^64 from the product.
        const int down = -(e + 9);
        const U128 t = down >= 128 ? 0 : fixed::MulHigh(U128{sig} << 64, ln2) >> down;
        const U128 ln2Series = fixed::MulHigh(ln2, Series(t, negative));  // at 2^-127
        U128 m = fixed::MulHigh64(ln2Series, sig);  // 2^f - 1 = m 2^(e - 126)
        int exponent = e - 126;
        const int lead = fixed::LeadingZeros(m);
        m <<= lead;
        exponent -= lead;
        return RoundIfCertain(negative, exponent, m, std::uint64_t{4} << lead, out);
    }
    const U128 f = U128{sig} << (e + 64);                            // |f| at 2^-127
    const int k = static_cast<int>((f + (U128{1} << 110)) >> 111);  // round(|f| 2^16)
    const U128 nearest = U128(k) << 111;
    const bool below = f < nearest;
    const bool rNegative = below != negative;
    const auto rScaled = static_cast<std::uint64_t>((below ? nearest - f : f - nearest) >> 47);  // |r| at 2^-80
    const int signedK = negative ? -k : k;
    const int i = signedK >> 8;  // floor(k / 256), so that j >= 0
    const int j = signedK - i * 256;
    // A B, off the path of the series.
    const U128 ab = fixed::MulHighTruncated(Word(tables::kExpPower[i + 256]), Word(tables::kExpFine[j]));  // at 2^-125

    // T at 2^-68 in 64-bit words; every partial sum stays positive.
    std::uint64_t t = tables::kExp2SeriesTail[3];
    for (int n = 2; n >= 0; --n) {
        const auto product = static_cast<std::uint64_t>((U128{t} * rScaled) >> 80);  // from 2^-148 to 2^-68
        t = rNegative ? tables::kExp2SeriesTail[n] - product : tables::kExp2SeriesTail[n] + product;
    }
    const U128 rt = (U128{t} * rScaled) >> 20;                                // r T at 2^-128, from 2^-148
    const U128 inner = rNegative ? Word(tables::kExp2Series[1]) - rt : Word(tables::kExp2Series[1]) + rt;
    const U128 rInner = fixed::MulHigh64(inner, rScaled) >> 16;               // at 2^-128, from 2^-144
    const U128 d = rNegative ? Word(tables::kExp2Series[0]) - rInner : Word(tables::kExp2Series[0]) + rInner;
    const U128 q = fixed::MulHigh64(d, rScaled);                              // |q| at 2^-144
    const U128 abq = fixed::MulHighTruncated(ab, q) >> 16;                            // |A B q| at 2^-125, from 2^-141
    I128 sum = static_cast<I128>(ab) - (I128{1} << 125);
    sum += rNegative ? -static_cast<I128>(abq) : static_cast<I128>(abq);
    const bool resultNegative = sum < 0;
    U128 m = static_cast<U128>(resultNegative ? -sum : sum);
    if (m >> 100 == 0) return false;  // |2^f - 1| >= 2^-17.5: cannot happen
    const int lead = fixed::LeadingZeros(m);
    m <<= lead;
    return RoundIfCertain(resultNegative, -125 - lead, m, std::uint64_t{256} << lead, out);
}

// The certain last step: e^t - 1 for t = f ln 2, at a precision raised until
// it rounds certainly (2^f - 1 is irrational for f not a whole number).
SoftExtended Exp2Minus1ByMpfr(SoftExtended f) {
    fallbacks.fetch_add(1, std::memory_order_relaxed);
    MpfrNumber mf(64);
    SetMpfr(mf.get(), f);
    for (mpfr_prec_t precision = 128;; precision *= 2) {
        MpfrNumber t(precision), result(precision);
        mpfr_const_log2(t.get(), MPFR_RNDN);
        mpfr_mul(t.get(), t.get(), mf.get(), MPFR_RNDN);
        mpfr_expm1(result.get(), t.get(), MPFR_RNDN);
        // t is within 2^(1 - precision) (1 + 2^-precision) relative; e^t - 1
        // turns a relative error a of t into at most (1 + |t|) a, and rounds
        // within 2^-precision: below (1 + |t|) 2^(2 - precision) relative.
        const mpfr_exp_t tExponent = mpfr_get_exp(t.get());
        const mpfr_prec_t growth = tExponent > 0 ? tExponent + 1 : 1;
        SoftExtended out;
        if (RoundMpfrIfCertain(result.get(), precision - 2 - growth, out)) return out;
    }
}

}  // namespace

SoftExtended CorrectExp2Minus1(SoftExtended f) {
    if (f.isUnsupported()) return SoftExtended::FromBits(0xFFFF, 0xC000000000000000ULL);
    if (f.isNaN()) return f * f;
    if (f.isZero()) return f;
    if (f.exponentField() == 0x7FFF) return f.negative() ? SoftExtended(-1.0) : f;
    const int field = f.exponentField();
    std::uint64_t sig = f.significand();
    const int lead = __builtin_clzll(sig);
    sig <<= lead;
    const int e = (field == 0 ? 1 : field) - SoftExtended::kBias - lead;
    // Beyond these the result is infinite, or -1 within less than a quarter
    // of its last place.
    if (e >= 15 && !f.negative()) return SoftExtended::FromBits(0x7FFF, kTop);
    if (e >= 7 && f.negative()) return SoftExtended(-1.0);
    SoftExtended out;
    if ((e < 0 || (e == 0 && sig == kTop)) && FastExp2Minus1(f.negative(), e, sig, out)) return out;
    return Exp2Minus1ByMpfr(f);
}

// The products and the sum are the portable type's own operations (inline
// for normal numbers); n and f are cut out of u's significand, where
// f = u - n is exact; 2^n, applied to the 64-bit real that (2^f - 1) + 1
// rounds to, is exact as long as the product is a normal 64-bit real, so
// it is the rounding of the extended 2^n 2^f.
bool ExpOfProduct(double y, SoftExtended l, double& out) {
    const SoftExtended u = SoftExtended(y) * l * SoftExtended::Make(kLog2ESignificand, -63);
    const int uField = u.exponentField();
    // u = u.significand() 2^uExponent; zero, subnormal, not finite, or
    // |u| >= 2^10 (beyond the normal 64-bit reals, or close to their ends):
    // left to the steps.
    const int uExponent = uField - SoftExtended::kBias - 63;
    if (uField == 0 || uExponent + 63 >= 10) return false;
    const bool negative = u.negative();
    // n the whole number nearest u (ties to even), |f| = |u - n| = fMagnitude 2^uExponent.
    // Which way u rounds is as likely one way as the other: masks, not branches.
    std::int32_t n = 0;
    std::uint64_t fMagnitude = u.significand();
    bool fNegative = negative;
    if (uExponent > -65) {
        const int s = -uExponent;  // 54 to 64 places below the point
        const U128 one = U128{1} << s;
        const U128 fraction = U128{u.significand()} & (one - 1);
        const auto whole = static_cast<std::int32_t>(U128{u.significand()} >> s);
        const U128 half = one >> 1;
        const bool up = (fraction > half) | ((fraction == half) & ((whole & 1) != 0));
        const std::uint64_t upMask = 0 - static_cast<std::uint64_t>(up);
        const auto low = static_cast<std::uint64_t>(fraction);
        // one - fraction fits in 64 bits whenever up holds (fraction > 0).
        fMagnitude = (static_cast<std::uint64_t>(one - fraction) & upMask) | (low & ~upMask);
        fNegative = up != negative;
        const std::int32_t magnitude = whole + static_cast<std::int32_t>(up);
        n = negative ? -magnitude : magnitude;
    }
    // 2^f in [1/2, 2] times 2^n: normal for -1021 <= n, finite below 2^1024.
    if (n < -1021) return false;
    SoftExtended twoF(1.0);
    if (fMagnitude != 0) {
        const int lead = __builtin_clzll(fMagnitude);
        SoftExtended minusOne;
        if (!FastExp2Minus1(fNegative, uExponent - lead + 63, fMagnitude << lead, minusOne)) return false;
        twoF = minusOne + twoF;
    }
    const std::uint64_t powerBits = static_cast<std::uint64_t>(n + 1023) << 52;
    double power;
    std::memcpy(&power, &powerBits, sizeof power);
    const double result = ToDouble(twoF) * power;
    if (!std::isfinite(result)) return false;
    out = result;
    return true;
}

std::uint64_t Exp2Minus1Fallbacks() { return fallbacks.load(std::memory_order_relaxed); }

}  // namespace velmora
