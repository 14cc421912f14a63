// y * log2(x) and 2^f - 1 against an independent reference: MPFR at 320
// bits or more by other formulas (ln x / ln 2, and 2^f - 1 by subtraction
// at a precision that covers the cancellation), rounded once. Specials as
// the x87 instructions give them; exact ties; hard cases a hair from a
// rounding midpoint, built from continued fractions; random operands.
//
// VELMORA_REFERENCE_SAMPLES sets the random operands per step (default
// 4000, a second under qemu); scripts/check-transcendentals.sh runs a
// million.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../ValueTestSupport.h"
#include "values/arithmetic/Extended.h"
#include "values/arithmetic/Log2Exp2.h"
#include "values/arithmetic/SoftExtended.h"
#if defined(__i386__) || defined(__x86_64__)
#include "values/arithmetic/ExtendedX87.h"
#endif

namespace velmora {
namespace {

using testing::Rng;

using Soft = SoftExtended;
using U128 = unsigned __int128;

using testing::Hex;
using testing::SameBits;

class Mpfr {
public:
    explicit Mpfr(mpfr_prec_t precision) { mpfr_init2(v_, precision); }
    ~Mpfr() { mpfr_clear(v_); }
    Mpfr(const Mpfr&) = delete;
    Mpfr& operator=(const Mpfr&) = delete;
    mpfr_ptr get() { return v_; }

private:
    mpfr_t v_;
};

void Set(mpfr_ptr out, Soft x) {
    const int field = x.exponentField();
    mpfr_set_ui_2exp(out, x.significand(), (field == 0 ? 1 : field) - 16383 - 63, MPFR_RNDN);
    if (x.negative()) mpfr_neg(out, out, MPFR_RNDN);
}

// A nonzero finite reference value rounded once to the extended format: its
// top 120 bits and whether anything lies below them, then the rounding of
// the arithmetic (checked against the x87 processor by BackendIdentityTest).
Soft RoundReference(mpfr_ptr v) {
    mpz_t z;
    mpz_init(z);
    mpfr_exp_t e = mpfr_get_z_2exp(z, v);
    const bool negative = mpz_sgn(z) < 0;
    mpz_abs(z, z);
    const long bits = static_cast<long>(mpz_sizeinbase(z, 2));
    bool sticky = false;
    if (bits > 120) {
        sticky = static_cast<long>(mpz_scan1(z, 0)) < bits - 120;
        mpz_tdiv_q_2exp(z, z, static_cast<unsigned long>(bits - 120));
        e += bits - 120;
    }
    U128 m = 0;
    for (long i = static_cast<long>(mpz_size(z)) - 1; i >= 0; --i) m = m << 64 | mpz_getlimbn(z, i);
    mpz_clear(z);
    if (sticky) m = m << 1 | 1, --e;  // a set bit far below the rounding position
    return RoundScaled(negative, static_cast<int>(e), m, false);
}

// y log2 x as ln x / ln 2 times y, at 320 bits (x > 0 finite, not 1, y finite nonzero).
Soft ReferenceLog2Times(Soft y, Soft x) {
    Mpfr my(64), mx(64), l(320), ln2(320);
    Set(my.get(), y);
    Set(mx.get(), x);
    if (__builtin_popcountll(x.significand()) == 1) {
        // A power of two: the quotient of logarithms would not be the whole
        // number exactly, and exact ties must stay ties.
        mpfr_set_si(l.get(), static_cast<long>(mpfr_get_exp(mx.get())) - 1, MPFR_RNDN);
    } else {
        mpfr_log(l.get(), mx.get(), MPFR_RNDN);
        mpfr_set_ui(ln2.get(), 2, MPFR_RNDN);
        mpfr_log(ln2.get(), ln2.get(), MPFR_RNDN);
        mpfr_div(l.get(), l.get(), ln2.get(), MPFR_RNDN);
    }
    mpfr_mul(l.get(), l.get(), my.get(), MPFR_RNDN);
    return RoundReference(l.get());
}

// 2^f - 1 (f finite nonzero) by subtraction, with 320 bits beyond the
// cancellation; below 2^-100 as t + t^2/2 + t^3/6, t = f ln 2 (the rest is
// below 2^-300 of it).
Soft ReferenceExp2Minus1(Soft f) {
    Mpfr mf(64);
    Set(mf.get(), f);
    if (mpfr_get_exp(mf.get()) < -100) {
        Mpfr t(400), sum(400), power(400);
        mpfr_set_ui(t.get(), 2, MPFR_RNDN);
        mpfr_log(t.get(), t.get(), MPFR_RNDN);
        mpfr_mul(t.get(), t.get(), mf.get(), MPFR_RNDN);
        mpfr_sqr(power.get(), t.get(), MPFR_RNDN);
        mpfr_div_ui(sum.get(), power.get(), 2, MPFR_RNDN);
        mpfr_add(sum.get(), sum.get(), t.get(), MPFR_RNDN);
        mpfr_mul(power.get(), power.get(), t.get(), MPFR_RNDN);
        mpfr_div_ui(power.get(), power.get(), 6, MPFR_RNDN);
        mpfr_add(sum.get(), sum.get(), power.get(), MPFR_RNDN);
        return RoundReference(sum.get());
    }
    const long lost = mpfr_get_exp(mf.get()) < 0 ? -mpfr_get_exp(mf.get()) : 0;
    Mpfr p(320 + lost);
    mpfr_exp2(p.get(), mf.get(), MPFR_RNDN);
    mpfr_sub_ui(p.get(), p.get(), 1, MPFR_RNDN);
    return RoundReference(p.get());
}

// The step on every backend of this build: the shared code, the portable
// backend and, on x86, the x87 one.
std::string CheckLog2Times(Soft y, Soft x, Soft expected) {
    std::string fault;
    auto check = [&](const char* backend, Soft actual) {
        if (!SameBits(actual, expected))
            fault += std::string(backend) + " log2times(" + Hex(y) + ", " + Hex(x) + ") = " + Hex(actual) +
                     ", expected " + Hex(expected) + "\n";
    };
    check("shared", CorrectLog2Times(y, x));
#if !defined(__clang__)  // the portable backend's other steps need g++
    check("portable", Log2Times(y, x));
#endif
#if defined(__i386__) || defined(__x86_64__)
    check("x87", ToSoftExtended(Log2Times(FromSoftExtended(y), FromSoftExtended(x))));
#endif
    return fault;
}

std::string CheckExp2Minus1(Soft f, Soft expected) {
    std::string fault;
    auto check = [&](const char* backend, Soft actual) {
        if (!SameBits(actual, expected))
            fault += std::string(backend) + " exp2minus1(" + Hex(f) + ") = " + Hex(actual) + ", expected " +
                     Hex(expected) + "\n";
    };
    check("shared", CorrectExp2Minus1(f));
#if !defined(__clang__)  // the portable backend's other steps need g++
    check("portable", Exp2Minus1(f));
#endif
#if defined(__i386__) || defined(__x86_64__)
    check("x87", ToSoftExtended(Exp2Minus1(FromSoftExtended(f))));
#endif
    return fault;
}

constexpr Soft B(std::uint16_t se, std::uint64_t sig) { return Soft::FromBits(se, sig); }
constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
const Soft kNaN = B(0xFFFF, 0xC000000000000000ULL);
const Soft kInf = B(0x7FFF, kTop), kMinusInf = B(0xFFFF, kTop);
const Soft kZero = B(0, 0), kMinusZero = B(0x8000, 0);
const Soft kPseudoZero = B(0x3FFF, 0), kUnnormal = B(0x3FFF, 0x0080000000000000ULL);
const Soft kPseudoInfinity = B(0x7FFF, 0), kPseudoDenormal = B(0, kTop);

// What fyl2x and f2xm1 give for special operands.
TEST(CorrectLog2Exp2, SpecialOperandsGiveWhatTheX87Gives) {
    const Soft one = Soft(1.0), minusOne = Soft(-1.0), half = Soft(0.5), two = Soft(2.0);
    const struct {
        Soft y, x, expected;
    } logCases[] = {
        {one, kZero, kMinusInf},        {minusOne, kZero, kInf},           {one, kMinusZero, kMinusInf},
        {kInf, kZero, kMinusInf},       {kZero, kZero, kNaN},              {kMinusZero, kMinusZero, kNaN},
        {kZero, one, kZero},            {kMinusZero, one, kMinusZero},     {minusOne, one, kMinusZero},
        {one, one, kZero},              {kInf, one, kNaN},                 {kMinusInf, one, kNaN},
        {kZero, half, kMinusZero},      {kMinusZero, half, kZero},         {kInf, half, kMinusInf},
        {kMinusZero, two, kMinusZero},  {kMinusInf, two, kMinusInf},       {one, half, Soft(-1.0)},
        {one, kInf, kInf},              {minusOne, kInf, kMinusInf},       {kZero, kInf, kNaN},
        {one, minusOne, kNaN},          {one, kMinusInf, kNaN},            {kNaN, two, kNaN},
        {one, kNaN, kNaN},              {kNaN, kZero, kNaN},               {one, kPseudoZero, kNaN},
        {kPseudoZero, two, kNaN},       {one, kUnnormal, kNaN},            {kPseudoInfinity, two, kNaN},
        {one, kPseudoDenormal, Soft(-16382.0)},
    };
    std::string faults;
    for (const auto& c : logCases) faults += CheckLog2Times(c.y, c.x, c.expected);
    const struct {
        Soft f, expected;
    } expCases[] = {
        {kZero, kZero},      {kMinusZero, kMinusZero}, {one, one},          {minusOne, Soft(-0.5)},
        {kInf, kInf},        {kMinusInf, minusOne},    {kNaN, kNaN},        {kPseudoZero, kNaN},
        {kUnnormal, kNaN},   {B(0, 32), B(0, 22)},     {B(0x8000, 1), B(0x8000, 1)},
        {Soft(20000.0), kInf}, {Soft(-200.0), minusOne},
    };
    for (const auto& c : expCases) faults += CheckExp2Minus1(c.f, c.expected);
    EXPECT_EQ(faults, "");
}

// y log2(2^k) = y k exactly, rounded once: ties go to the even neighbour.
TEST(CorrectLog2Exp2, PowersOfTwoGiveTheExactProductRoundedOnce) {
    const struct {
        Soft y, x, expected;
    } cases[] = {
        // (2^63 + 1) 3 = 3 2^63 + 3: 65 bits, the one dropped is a half and
        // the 64 kept are odd: a tie, up to the even neighbour.
        {B(0x3FFF, kTop | 1), Soft(8.0), B(0x4000, 0xC000000000000002ULL)},
        // (2^63 + 3) 3 = 3 2^63 + 9: a tie again, the 64 kept already even: down.
        {B(0x3FFF, kTop | 3), Soft(8.0), B(0x4000, 0xC000000000000004ULL)},
        // (2^64 - 1) (-5) / 2^63: 67 bits, the three dropped 011, below the half: down, negative.
        {B(0x3FFF, ~std::uint64_t{0}), Soft(0.03125), B(0xC002, 0xA000000000000000ULL - 1)},
        // 1 * 16383 and the largest value times 2: overflow.
        {Soft(1.0), B(0x7FFE, kTop), Soft(16383.0)},
        {B(0x7FFE, ~std::uint64_t{0}), Soft(4.0), kInf},
        // The smallest subnormal times log2 2 and log2 (1/2).
        {B(0, 1), Soft(2.0), B(0, 1)},
        {B(0, 1), Soft(0.5), B(0x8000, 1)},
    };
    std::string faults;
    for (const auto& c : cases) faults += CheckLog2Times(c.y, c.x, c.expected);
    EXPECT_EQ(faults, "");
}

// ---- Hard cases: a convergent p/q of a = v 2^s (v = log2 x, or ln 2) with
// q a 64-bit significand makes q a - p as small as 1/q, so the product of q
// and v lies within about 2^-127 of its own size from p 2^-s; when p is a
// 65-bit odd number that is a rounding midpoint of the 64-bit significand.

// The denominators q of the convergents p/q of a (600 bits) with an odd
// numerator p, q of `minBits` to 64 bits and p of `numeratorBits` bits
// (any when 0).
std::vector<std::uint64_t> OddConvergents(mpfr_ptr a, int minBits, int numeratorBits) {
    std::vector<std::uint64_t> out;
    Mpfr rest(600), whole(600);
    mpfr_set(rest.get(), a, MPFR_RNDN);
    mpz_t p0, q0, p1, q1, term, t;
    mpz_inits(p0, q0, p1, q1, term, t, nullptr);
    mpz_set_ui(p0, 1);  // p_-1 = 1, q_-1 = 0; p_-2 = 0, q_-2 = 1
    mpz_set_ui(q0, 0);
    mpz_set_ui(p1, 0);
    mpz_set_ui(q1, 1);
    for (int n = 0; n < 200; ++n) {
        mpfr_floor(whole.get(), rest.get());
        mpfr_get_z(term, whole.get(), MPFR_RNDN);
        mpz_mul(t, term, p0);
        mpz_add(t, t, p1);
        mpz_set(p1, p0);
        mpz_set(p0, t);
        mpz_mul(t, term, q0);
        mpz_add(t, t, q1);
        mpz_set(q1, q0);
        mpz_set(q0, t);
        const auto qBits = static_cast<int>(mpz_sizeinbase(q0, 2));
        if (qBits > 64) break;
        if (qBits >= minBits && mpz_odd_p(p0) &&
            (numeratorBits == 0 || static_cast<int>(mpz_sizeinbase(p0, 2)) == numeratorBits)) {
            out.push_back(mpz_get_ui(q0));
        }
        mpfr_sub(rest.get(), rest.get(), whole.get(), MPFR_RNDN);
        if (mpfr_zero_p(rest.get())) break;
        mpfr_ui_div(rest.get(), 1, rest.get(), MPFR_RNDN);
    }
    mpz_clears(p0, q0, p1, q1, term, t, nullptr);
    return out;
}

TEST(CorrectLog2Exp2, HardCasesNearRoundingMidpointsRoundCorrectly) {
    std::string faults;
    int cases = 0;
    const std::uint64_t logFallbacks = Log2TimesFallbacks(), expFallbacks = Exp2Minus1Fallbacks();
    // y log2 x: for x of several sizes, near 1 and near powers of two, the
    // y whose significand is the convergent's denominator.
    const Soft xs[] = {Soft(10.0),        Soft(3.0),          Soft(0.1),          B(0x3FFF, kTop | 1),
                       B(0x3FFE, ~std::uint64_t{0}), B(0x400F, 0xC350000000000000ULL), B(0x7FFE, 0xFFFF0000ULL << 32),
                       B(0x0001, kTop | 12345), Soft(1.5), Soft(0.75), Soft(1e300), Soft(7.0), Soft(1e-5)};
    for (const Soft x : xs) {
        Mpfr mx(64), a(600);
        Set(mx.get(), x);
        mpfr_log2(a.get(), mx.get(), MPFR_RNDN);
        mpfr_abs(a.get(), a.get(), MPFR_RNDN);
        // Scaled into [2, 4), so that q a of a 64-bit q is a 65-bit number.
        const long shift = 2 - mpfr_get_exp(a.get());
        mpfr_mul_2si(a.get(), a.get(), shift, MPFR_RNDN);
        for (const std::uint64_t q : OddConvergents(a.get(), 64, 65)) {
            for (const int scale : {0, 40, -3000, 16000}) {
                const Soft y = B(static_cast<std::uint16_t>(0x3FFF + scale - shift), q);
                faults += CheckLog2Times(y, x, ReferenceLog2Times(y, x));
                faults += CheckLog2Times(-y, x, ReferenceLog2Times(-y, x));
                cases += 2;
            }
        }
    }
    // 2^f - 1 for tiny f is f ln 2 to far below the last place: f from the
    // convergents of 4 ln 2, with normal results.
    Mpfr ln2(600), a(600);
    mpfr_const_log2(ln2.get(), MPFR_RNDN);
    mpfr_mul_2si(a.get(), ln2.get(), 2, MPFR_RNDN);
    for (const std::uint64_t q : OddConvergents(a.get(), 64, 65)) {
        for (const int field : {0x3FFF - 1000, 0x3FFF - 16000, 1 + 40}) {
            const Soft f = B(static_cast<std::uint16_t>(field), q);
            faults += CheckExp2Minus1(f, ReferenceExp2Minus1(f));
            faults += CheckExp2Minus1(-f, ReferenceExp2Minus1(-f));
            cases += 2;
        }
    }
    // Subnormal f = n 2^-16445 gives n ln 2 2^-16445, a subnormal midpoint
    // when 2 n ln 2 is near an odd number: the convergents of 2 ln 2.
    mpfr_mul_2si(a.get(), ln2.get(), 1, MPFR_RNDN);
    for (const std::uint64_t n : OddConvergents(a.get(), 8, 0)) {
        if (n >> 63) continue;
        for (const Soft f : {B(0, n), B(0x8000, n)}) {
            faults += CheckExp2Minus1(f, ReferenceExp2Minus1(f));
            ++cases;
        }
    }
    // Operands next to the fast steps' table boundaries and to 1.
    for (int i = -256; i <= 256; i += 1) {
        for (const std::int64_t nudge : {-1, 0, 1}) {
            Soft f = Soft(static_cast<double>(i) / 256.0) + Soft(static_cast<double>(nudge)) * Soft(0x1p-70);
            if (f.isZero() || Abs(f) > Soft(1.0)) continue;
            faults += CheckExp2Minus1(f, ReferenceExp2Minus1(f));
            ++cases;
        }
    }
    for (int k = -65536; k <= 65536; k += 257) {
        for (const double step : {0.0, 0.5}) {
            for (const std::int64_t nudge : {-1, 0, 1}) {
                Soft f = Soft((k + step) / 65536.0) + Soft(static_cast<double>(nudge)) * Soft(0x1p-78);
                if (f.isZero() || Abs(f) > Soft(1.0)) continue;
                faults += CheckExp2Minus1(f, ReferenceExp2Minus1(f));
                ++cases;
            }
        }
    }
    for (std::uint64_t d = 1; d < 200; d += 7) {
        for (const Soft x : {B(0x3FFF, kTop + d), B(0x3FFE, 0 - d), B(0x3FFF, kTop + (d << 40)), B(0x3FFE, 0 - (d << 40))}) {
            faults += CheckLog2Times(Soft(1.0), x, ReferenceLog2Times(Soft(1.0), x));
            ++cases;
        }
    }
    std::printf("%d hard cases; the certain last step ran %llu times for y log2 x, %llu for 2^f - 1\n", cases,
                static_cast<unsigned long long>(Log2TimesFallbacks() - logFallbacks),
                static_cast<unsigned long long>(Exp2Minus1Fallbacks() - expFallbacks));
    EXPECT_EQ(faults, "");
    // The convergent cases are too close to a midpoint for any fast bound.
    EXPECT_GT(Log2TimesFallbacks(), logFallbacks);
    EXPECT_GT(Exp2Minus1Fallbacks(), expFallbacks);
}

// ---- Random operands: x of every size, near 1 and from 64-bit reals; y = 1
// and ln 2 as the logarithms use it, and anything; f in [-1, 1] of every
// size down to subnormal.

std::uint64_t SampleCount() {
    const char* text = std::getenv("VELMORA_REFERENCE_SAMPLES");
    return text != nullptr ? std::strtoull(text, nullptr, 10) : 4000;
}

Soft RandomPositive(Rng& r) {
    const std::uint64_t sig = r.Next() | kTop;
    switch (r.Below(5)) {
    case 0: return B(static_cast<std::uint16_t>(1 + r.Below(0x7FFE)), sig);  // any size
    case 1: return B(0x3FFF, kTop | r.Next() >> (1 + r.Below(63)));        // just above 1
    case 2: return B(0x3FFE, ~(r.Next() >> (1 + r.Below(63))));            // just below 1
    case 3: return Abs(Soft(static_cast<double>(r.Next() >> r.Below(64)) * 0x1p-20 + 1e-300));  // from a 64-bit real
    default: return B(static_cast<std::uint16_t>(0x3FFF - 40 + r.Below(80)), sig);
    }
}

Soft RandomFraction(Rng& r) {
    const std::uint16_t sign = r.Below(2) ? 0x8000 : 0;
    const std::uint64_t sig = r.Next() | kTop;
    switch (r.Below(4)) {
    case 0: return B(static_cast<std::uint16_t>(sign | (0x3FFF - 12 + r.Below(12))), sig);  // 2^-12 <= |f| < 1
    case 1: return B(static_cast<std::uint16_t>(sign | (0x3FFF - 70 + r.Below(70))), sig);
    case 2: return B(static_cast<std::uint16_t>(sign | (1 + r.Below(0x3FFE))), sig);       // any size below 1
    default: return B(sign, r.Next() >> r.Below(64));                                         // subnormal
    }
}

TEST(CorrectLog2Exp2, RandomOperandsMatchTheReference) {
    Rng r{16};
    const std::uint64_t samples = SampleCount();
    const Soft ln2 = B(0x3FFE, 0xB17217F7D1CF79ACULL);
    std::string faults;
    std::uint64_t wrong = 0;
    std::uint64_t logSlow = 0, expSlow = 0, subnormal = 0;
    for (std::uint64_t i = 0; i < samples; ++i) {
        const Soft x = RandomPositive(r);
        if (x == Soft(1.0)) continue;
        const unsigned kind = r.Below(3);
        Soft y = kind == 0 ? Soft(1.0) : kind == 1 ? ln2 : B(static_cast<std::uint16_t>(r.Below(2) << 15 | (0x3FFF - 100 + r.Below(200))), r.Next() | kTop);
        const std::uint64_t before = Log2TimesFallbacks();
        CorrectLog2Times(y, x);
        logSlow += Log2TimesFallbacks() - before;
        const std::string fault = CheckLog2Times(y, x, ReferenceLog2Times(y, x));
        if (!fault.empty() && ++wrong <= 10) faults += fault;
    }
    for (std::uint64_t i = 0; i < samples; ++i) {
        const Soft f = RandomFraction(r);
        if (f.isZero()) continue;
        const std::uint64_t before = Exp2Minus1Fallbacks();
        CorrectExp2Minus1(f);
        expSlow += Exp2Minus1Fallbacks() - before;
        subnormal += f.exponentField() == 0 ? 1 : 0;
        const std::string fault = CheckExp2Minus1(f, ReferenceExp2Minus1(f));
        if (!fault.empty() && ++wrong <= 20) faults += fault;
    }
    std::printf("%llu random operands per step, %llu not correctly rounded; the certain last step ran %llu times "
                "for y log2 x, %llu for 2^f - 1 (%llu of its operands subnormal, which always take it)\n",
                static_cast<unsigned long long>(samples), static_cast<unsigned long long>(wrong),
                static_cast<unsigned long long>(logSlow), static_cast<unsigned long long>(expSlow),
                static_cast<unsigned long long>(subnormal));
    EXPECT_EQ(faults, "");
}

// e^(y l) by the extended steps one at a time, the last rounding to a
// 64-bit real: what ExpOfProduct must give wherever it answers.
double ExpBySteps(double y, Soft l) {
    const Soft u = Soft(y) * l * B(0x3FFF, 0xB8AA3B295C17F0BCULL);  // log2 e
    const Soft n = RoundToWhole(u);
    const Soft twoF = CorrectExp2Minus1(u - n) + Soft(1.0);
    return ToDouble(ScaleByTwo(twoF, static_cast<int>(WholeToInt64(n))));
}

TEST(ExpOfProduct, GivesWhatTheExtendedStepsGive) {
    const Soft ln2 = B(0x3FFE, 0xB17217F7D1CF79ACULL);
    const auto ln = [&](double x) { return CorrectLog2Times(ln2, Soft(x)); };
    struct Case {
        double y;
        double x;
    };
    // Powers as a formula writes them (10^(...), e^..., 2^...), answered on the bits.
    const Case usual[] = {{0.1, 10},       {-0.05, 10},   {1.5, 10},     {-3.25, 10},   {2.5e-3, 10},
                          {7.7, 10},       {300.3, 10},   {-300.3, 10},  {0.5, 2},      {-0.5, 2},
                          {1e-15, 10},     {3.5, 2.718281828459045}, {-700.5, 2.718281828459045},
                          {1021.5, 2},     {-1020.5, 2},  {0.5, 1e300},  {-0.25, 1e-300},
                          {0x1p-70, 2},    {0x1p-1060, 10}};
    for (const Case& c : usual) {
        double got = -1;
        ASSERT_TRUE(ExpOfProduct(c.y, ln(c.x), got)) << c.x << "^" << c.y;
        EXPECT_EQ(got, ExpBySteps(c.y, ln(c.x))) << c.x << "^" << c.y;
    }
    // Left to the steps: u zero (a zero operand, a logarithm of zero) or not
    // finite, and powers near the ends of the range.
    const double inf = 1.0 / 0.0;
    const Case left[] = {{0.0, 10}, {-0.0, 10}, {inf, 10}, {-inf, 10}, {1.5, 1},
                         {1025, 2}, {-1023, 2}, {-1030.25, 2}, {1e300, 10}};
    for (const Case& c : left) {
        double got = -1;
        EXPECT_FALSE(ExpOfProduct(c.y, ln(c.x), got)) << c.x << "^" << c.y;
        EXPECT_EQ(got, -1) << c.x << "^" << c.y;
    }
    // Random exponents of every size against random bases, and powers
    // around the ends of the normal range; every answer must be the steps'.
    Rng r{61};
    for (int i = 0; i < 20000; ++i) {
        const double unit = static_cast<double>(r.Next() >> 11) * 0x1p-53;
        const double y = (r.Below(2) ? -1 : 1) * std::ldexp(1 + unit, static_cast<int>(r.Below(60)) - 48);
        const double x = std::ldexp(1 + static_cast<double>(r.Next() >> 11) * 0x1p-53, static_cast<int>(r.Below(200)) - 100);
        double got = -1;
        if (x != 1 && ExpOfProduct(y, ln(x), got)) {
            EXPECT_EQ(got, ExpBySteps(y, ln(x))) << x << "^" << y;
        }
        const double edge = (r.Below(2) ? 1022.0 : -1022.0) + unit * 4 - 2;
        if (ExpOfProduct(edge, ln2, got)) {
            EXPECT_EQ(got, ExpBySteps(edge, ln2)) << "e^(" << edge << " ln 2)";
        }
    }
}

}  // namespace
}  // namespace velmora
