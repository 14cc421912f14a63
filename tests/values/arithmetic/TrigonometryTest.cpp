// The correctly rounded trigonometric steps against an independent
// reference: MPFR at 256 bits (more where that cannot decide), rounded once
// to the extended format by a rounding test of its own, not by the code
// under test. Hard cases (arguments nearest multiples of pi/2 from the
// continued fractions of pi/2, the cases the earlier backends rounded
// wrongly, tiny and subnormal results, every quadrant of the angle), then
// random operands; on x86 the x87 backend's steps too, which must give the
// same bits.
//
// VELMORA_TRIG_SAMPLES sets the random operands per step (default 1000);
// scripts/check-trigonometry.sh runs it with a million.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <mpfr.h>

#include "../ValueTestSupport.h"
#include "values/arithmetic/CertainRounding.h"
#include "values/arithmetic/Extended.h"
#include "values/arithmetic/SoftExtended.h"
#include "values/arithmetic/Trigonometry.h"
#if defined(__i386__) || defined(__x86_64__)
#include "values/arithmetic/ExtendedX87.h"
#endif

namespace velmora {
namespace {

using Soft = SoftExtended;

enum class Op { Sin, Cos, Tan, Atan2 };
const char* NameOf(Op op) {
    switch (op) {
    case Op::Sin: return "sin";
    case Op::Cos: return "cos";
    case Op::Tan: return "tan";
    default: return "atan2";
    }
}

using testing::Hex;
using testing::SameBits;

// ---- the reference

void Load(mpfr_t v, Soft x) {
    const int field = x.exponentField();
    if (field == 0x7FFF) {
        mpfr_set_inf(v, x.negative() ? -1 : 1);
    } else if (x.significand() == 0) {
        mpfr_set_zero(v, x.negative() ? -1 : 1);
    } else {
        mpfr_set_ui(v, x.significand(), MPFR_RNDN);
        mpfr_mul_2si(v, v, (field == 0 ? 1 : field) - Soft::kBias - 63, MPFR_RNDN);
        if (x.negative()) mpfr_neg(v, v, MPFR_RNDN);
    }
}

// The exact value of op(y, x) rounded to nearest, ties to even, to the
// extended format: computed at `precision` bits (more until its error bound
// decides the rounding), then rounded to the 64 bits of a normal result, or
// to the fewer bits a subnormal one has.
Soft Reference(Op op, Soft y, Soft x) {
    for (mpfr_prec_t precision = 256;; precision *= 4) {
        mpfr_t a, b, r;
        mpfr_inits2(precision, a, b, r, static_cast<mpfr_ptr>(nullptr));
        Load(a, y);
        Load(b, x);
        int exact = 0;
        switch (op) {
        case Op::Sin: exact = mpfr_sin(r, b, MPFR_RNDN); break;
        case Op::Cos: exact = mpfr_cos(r, b, MPFR_RNDN); break;
        case Op::Tan: exact = mpfr_tan(r, b, MPFR_RNDN); break;
        default: exact = mpfr_atan2(r, a, b, MPFR_RNDN); break;
        }
        Soft out;
        bool decided = false;
        if (exact == 0 || !mpfr_regular_p(r)) {
            decided = true;  // an exact result: 0, pi-free constants like 1
        }
        // Bits the result keeps: 64, or fewer below 2^-16382.
        mpfr_prec_t kept = 64;
        if (mpfr_regular_p(r)) {
            const long e = mpfr_get_exp(r);  // r = m 2^e, 1/2 <= m < 1
            if (e < -16381) kept = e + 16445;
            if (kept < 1) kept = 1;
            // MPFR's own test: an error below one ulp of the working precision.
            if (!decided) decided = mpfr_can_round(r, precision - 2, MPFR_RNDN, MPFR_RNDZ, kept + 1) != 0;
        }
        if (decided) {
            if (mpfr_regular_p(r) && mpfr_get_exp(r) < -16444 - 1) {
                out = Soft::FromBits(mpfr_signbit(r) ? 0x8000 : 0, 0);  // below half the smallest subnormal
            } else if (mpfr_regular_p(r)) {
                mpfr_t k;
                mpfr_init2(k, kept);
                mpfr_set(k, r, MPFR_RNDN);
                const long e = mpfr_get_exp(k);
                mpfr_mul_2si(k, k, 64 - e, MPFR_RNDN);
                const bool negative = mpfr_signbit(k) != 0;
                mpfr_abs(k, k, MPFR_RNDN);
                out = RoundScaled(negative, static_cast<int>(e) - 64, mpfr_get_ui(k, MPFR_RNDN));
                mpfr_clear(k);
            } else if (mpfr_zero_p(r)) {
                out = Soft::FromBits(mpfr_signbit(r) ? 0x8000 : 0, 0);
            } else {
                out = Soft::FromBits(0xFFFF, 0xC000000000000000ULL);
            }
        }
        mpfr_clears(a, b, r, static_cast<mpfr_ptr>(nullptr));
        if (decided) return out;
    }
}

// ---- the steps under test, on both backends where both exist

Soft Portable(Op op, Soft y, Soft x) {
    switch (op) {
    case Op::Sin: return CorrectSin(x);
    case Op::Cos: return CorrectCos(x);
    case Op::Tan: return CorrectTan(x);
    default: return CorrectAtan2(y, x);
    }
}

#if defined(__i386__) || defined(__x86_64__)
Soft X87(Op op, Soft y, Soft x) {
    const long double a = FromSoftExtended(y), b = FromSoftExtended(x);
    switch (op) {
    case Op::Sin: return ToSoftExtended(Sin(b));
    case Op::Cos: return ToSoftExtended(Cos(b));
    case Op::Tan: return ToSoftExtended(Tan(b));
    default: return ToSoftExtended(Atan2(a, b));
    }
}
#endif

// Checks op(y, x) on each backend against the reference; a line per fault.
struct Checker {
    std::string faults;
    std::uint64_t checked = 0, wrong = 0;
    void Check(Op op, Soft y, Soft x) {
        const Soft expected = Reference(op, y, x);
        ++checked;
        std::vector<std::pair<const char*, Soft>> got = {{"portable", Portable(op, y, x)}};
#if defined(__i386__) || defined(__x86_64__)
        got.push_back({"x87", X87(op, y, x)});
#endif
        for (const auto& [backend, actual] : got) {
            if (SameBits(expected, actual)) continue;
            ++wrong;
            if (faults.size() < 3000) {
                faults += std::string(backend) + " " + NameOf(op) + "(" + (op == Op::Atan2 ? Hex(y) + ", " : "") + Hex(x) +
                          ") = " + Hex(actual) + ", correctly rounded " + Hex(expected) + "\n";
            }
        }
    }
};

Soft Bits(std::uint16_t se, std::uint64_t sig) { return Soft::FromBits(se, sig); }
Soft Next(Soft x, int step) {  // the neighbour of a positive normal x, within its binade
    return Bits(x.signExponent(), x.significand() + static_cast<std::uint64_t>(step));
}

// x = p 2^e nearest a multiple of pi/2, for p below 2^64: the convergents
// p/q of the continued fraction of pi / 2^(e+1) give |p 2^e - q pi/2| below
// 2^e / q, the closest approaches there are.
std::vector<Soft> NearMultiplesOfHalfPi(int e) {
    std::vector<Soft> out;
    mpfr_t v, f;
    mpfr_inits2(2048, v, f, static_cast<mpfr_ptr>(nullptr));
    mpfr_const_pi(v, MPFR_RNDN);
    mpfr_div_2si(v, v, e + 1, MPFR_RNDN);
    unsigned __int128 p0 = 0, p1 = 1;  // numerators p(-2), p(-1)
    for (int i = 0; i < 60; ++i) {
        mpfr_floor(f, v);
        if (mpfr_cmp_ui(f, 1u << 30) > 0 && i > 0) break;
        const unsigned long a = mpfr_get_ui(f, MPFR_RNDN);
        const unsigned __int128 p = a * p1 + p0;
        if (p >> 64) break;
        if (p >> 32) out.push_back(Soft::Make(static_cast<std::uint64_t>(p), e));
        p0 = p1;
        p1 = p;
        mpfr_sub(v, v, f, MPFR_RNDN);
        if (mpfr_zero_p(v)) break;
        mpfr_ui_div(v, 1, v, MPFR_RNDN);
    }
    mpfr_clears(v, f, static_cast<mpfr_ptr>(nullptr));
    return out;
}

TEST(Trigonometry, ArgumentsNearestMultiplesOfHalfPiAreCorrectlyRounded) {
    Checker c;
    const std::uint64_t before = CertainStepCount();
    for (int e : {-62, -61, -60, -40, -20, -1, 0, 1, 7, 30, 62, 63, 100, 500, 1000, 1023, 4000, 9999, 16000, 16320}) {
        for (Soft x : NearMultiplesOfHalfPi(e)) {
            for (int step : {-1, 0, 1}) {
                const Soft near = Next(x, step);
                for (Op op : {Op::Sin, Op::Cos, Op::Tan}) {
                    c.Check(op, Soft(0.0), near);
                    c.Check(op, Soft(0.0), -near);
                }
            }
        }
    }
    EXPECT_GT(c.checked, 1000u);
    EXPECT_EQ(c.wrong, 0u) << c.faults;
    std::printf("%llu hard cases, %llu took the certain step\n", static_cast<unsigned long long>(c.checked),
                static_cast<unsigned long long>(CertainStepCount() - before));
}

TEST(Trigonometry, KnownHardCasesAreCorrectlyRounded) {
    const struct {
        Op op;
        Soft y, x;
    } cases[] = {
        // The C library's sinl and cosl rounded these the wrong way.
        {Op::Sin, Soft(0.0), Bits(0x402E, 0xF56A81F1E846AFD7)},
        {Op::Cos, Soft(0.0), Bits(0x4035, 0xE116FE73199AC4FC)},
        // cos(2^-32 (1 + 2^-63)) is just below the half-way point under 1.
        {Op::Cos, Soft(0.0), Bits(0x3FDF, 0x8000000000000001)},
        {Op::Cos, Soft(0.0), Bits(0x3FDF, 0x8000000000000000)},
        {Op::Cos, Soft(0.0), Bits(0x3FDE, 0xFFFFFFFFFFFFFFFF)},
        {Op::Atan2, Soft(1.0), Bits(0x4054, 0xFFFFFFFFFFFFFFFF)},
        {Op::Atan2, Soft(-1.0), Bits(0xC054, 0xFFFFFFFFFFFFFFFF)},
        // The largest arguments, the exact reduction's far end.
        {Op::Sin, Soft(0.0), Bits(0x7FFE, 0xFFFFFFFFFFFFFFFF)},
        {Op::Cos, Soft(0.0), Bits(0x7FFE, 0xFFFFFFFFFFFFFFFF)},
        {Op::Tan, Soft(0.0), Bits(0xFFFE, 0xC90FDAA22168C235)},
        {Op::Sin, Soft(0.0), Bits(0x403E, 0xFFFFFFFFFFFFFFFF)},
        // Near the ends of the fast try's ranges: 2^-33, 2^-9.
        {Op::Sin, Soft(0.0), Bits(0x3FDE, 0xFFFFFFFFFFFFFFFF)},
        {Op::Tan, Soft(0.0), Bits(0x3FDE, 0x8000000000000001)},
        {Op::Sin, Soft(0.0), Bits(0x3FF5, 0xFFFFFFFFFFFFFFFF)},
        {Op::Cos, Soft(0.0), Bits(0x3FF6, 0x8000000000000000)},
        // Tiny and subnormal results, pseudo-denormal arguments.
        {Op::Sin, Soft(0.0), Bits(0x0000, 0x0000000000000001)},
        {Op::Tan, Soft(0.0), Bits(0x8000, 0x4000000000000001)},
        {Op::Sin, Soft(0.0), Bits(0x0000, 0x8000000000000001)},
        {Op::Cos, Soft(0.0), Bits(0x0000, 0x0000000000000001)},
        {Op::Atan2, Bits(0x0001, 0x8000000000000000), Soft(4.0)},
        {Op::Atan2, Bits(0x0000, 0x0000000000000003), Soft(1.5)},
        {Op::Atan2, Bits(0x0000, 0x0000000000000001), Bits(0x7FFE, 0xFFFFFFFFFFFFFFFF)},
        {Op::Atan2, Bits(0x8001, 0x8000000000000000), Soft(-3.0)},
        {Op::Atan2, Bits(0x3FFF, 0x8000000000000000), Bits(0x0000, 0x0000000000000001)},
        {Op::Atan2, Bits(0x7FFE, 0x8000000000000000), Bits(0x0001, 0x8000000000000000)},
        // Exact ratios on the arctangent table's points and between them.
        {Op::Atan2, Soft(1.0), Soft(256.0)},
        {Op::Atan2, Soft(3.0), Soft(512.0)},
        {Op::Atan2, Soft(1.0), Soft(1.0)},
        {Op::Atan2, Soft(-1.0), Soft(-1.0)},
    };
    Checker c;
    for (const auto& k : cases) c.Check(k.op, k.y, k.x);
    EXPECT_EQ(c.wrong, 0u) << c.faults;
}

// Every quadrant and axis of the angle, with signed zeros and infinities:
// the conventions of fpatan and C's atan2 (pi, pi/2, pi/4 and 3pi/4 correctly
// rounded).
TEST(Trigonometry, AngleCoversEveryQuadrantZeroAndInfinity) {
    const double inf = __builtin_inf();
    const double values[] = {0.0, -0.0, 1.0, -1.0, 3.5, -3.5, 1e-300, -1e-300, 7e300, -7e300, inf, -inf};
    Checker c;
    for (double y : values)
        for (double x : values) c.Check(Op::Atan2, Soft(y), Soft(x));
    EXPECT_EQ(c.wrong, 0u) << c.faults;
    const Soft pi = Bits(0x4000, 0xC90FDAA22168C235);
    EXPECT_TRUE(SameBits(CorrectAtan2(Soft(0.0), Soft(-0.0)), pi));
    EXPECT_TRUE(SameBits(CorrectAtan2(Soft(-0.0), Soft(-2.0)), -pi));
    EXPECT_TRUE(SameBits(CorrectAtan2(Soft(-0.0), Soft(0.0)), Soft(-0.0)));
    EXPECT_TRUE(SameBits(CorrectAtan2(Soft(-inf), Soft(-inf)), Bits(0xC000, 0x96CBE3F9990E91A8)));
}

TEST(Trigonometry, NotANumberAndOddEncodingsGiveNaN) {
    const Soft nan = Bits(0x7FFF, 0xC000000000000001), inf = Soft(__builtin_inf());
    const Soft unnormal = Bits(0x3FFF, 0x4000000000000000), pseudoInfinity = Bits(0x7FFF, 0);
    for (Soft x : {nan, inf, -inf, unnormal, pseudoInfinity}) {
        EXPECT_TRUE(CorrectSin(x).isNaN()) << Hex(x);
        EXPECT_TRUE(CorrectCos(x).isNaN()) << Hex(x);
        EXPECT_TRUE(CorrectTan(x).isNaN()) << Hex(x);
        const bool infinite = x.exponentField() == 0x7FFF && x.significand() == std::uint64_t{1} << 63;
        EXPECT_EQ(CorrectAtan2(x, Soft(1.0)).isNaN(), !infinite) << Hex(x);
        EXPECT_EQ(CorrectAtan2(Soft(1.0), x).isNaN(), !infinite) << Hex(x);
    }
    EXPECT_EQ(CorrectSin(nan).significand(), nan.significand());  // a NaN passes through
    EXPECT_TRUE(SameBits(CorrectSin(Soft(-0.0)), Soft(-0.0)));
    EXPECT_TRUE(SameBits(CorrectTan(Soft(-0.0)), Soft(-0.0)));
    EXPECT_TRUE(SameBits(CorrectCos(Soft(-0.0)), Soft(1.0)));
}

// ---- random operands

std::uint64_t SampleCount() {
    const char* text = std::getenv("VELMORA_TRIG_SAMPLES");
    return text ? std::strtoull(text, nullptr, 10) : 1000;
}

struct Rng {
    std::uint64_t state;
    std::uint64_t Next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // A random 64-bit significand at a random exponent in [low, high] (kept
    // within the finite normal range), either sign.
    Soft Value(int low, int high) {
        low = std::max(low, -16382);
        high = std::min(high, 16383);
        const int e = low + static_cast<int>(Next() % static_cast<std::uint64_t>(high - low + 1));
        const Soft v = Soft::FromBits(static_cast<std::uint16_t>(e + Soft::kBias), Next() | std::uint64_t{1} << 63);
        return (Next() & 1) ? -v : v;
    }
};

TEST(Trigonometry, RandomOperandsAreCorrectlyRounded) {
    const std::uint64_t n = SampleCount();
    for (Op op : {Op::Sin, Op::Cos, Op::Tan, Op::Atan2}) {
        Rng r{0x5EED0000u + static_cast<unsigned>(op)};
        Checker c;
        const std::uint64_t before = CertainStepCount();
        for (std::uint64_t i = 0; i < n; ++i) {
            // Mostly the arguments formulas meet (|x| < 2^64), a share over
            // the whole range; for the angle, quotients from 2^-70 to 2^70.
            const bool wide = i % 8 == 7;
            if (op == Op::Atan2) {
                const Soft x = r.Value(wide ? -16382 : -40, wide ? 16383 : 40);
                c.Check(op, r.Value(BinaryExponent(Abs(x)) - 70, BinaryExponent(Abs(x)) + 70), x);
            } else {
                c.Check(op, Soft(0.0), r.Value(wide ? -16382 : -40, wide ? 16383 : 63));
            }
        }
        const std::uint64_t certain = CertainStepCount() - before;
        std::printf("%s: %llu random operands, %llu not correctly rounded, %llu took the certain step (on %s)\n",
                    NameOf(op), static_cast<unsigned long long>(n), static_cast<unsigned long long>(c.wrong),
                    static_cast<unsigned long long>(certain),
#if defined(__i386__) || defined(__x86_64__)
                    "both backends"
#else
                    "the portable backend"
#endif
        );
        EXPECT_EQ(c.wrong, 0u) << c.faults;
    }
}

// The one-step sine, cosine and tangent of a 64-bit real give what the
// build's backend gives for the step on the extended value rounded to a
// 64-bit real: on x87 the operand loaded, the step, the rounding store.
TEST(Trigonometry, StepsOfARealGiveTheExtendedStepRounded) {
    std::vector<double> operands = {0.0, -0.0, 4.9406564584124654e-324, -2.2250738585072009e-308,
                                    1e-300, 1e-8, 0.5, 1.0, 1.5707963267948966, -3.141592653589793,
                                    6.283185307179586, 355.0, 1e10, -1e15, 0x1p62, 0x1p63 - 1024.0};
    Rng r{0x5EED5700u};
    for (int i = 0; i < 3000; ++i) {
        const double x = static_cast<double>(r.Value(-60, 62));
        if (std::isfinite(x)) operands.push_back(x);
    }
    using Store = void (*)(double&, double);
    const struct {
        const char* name;
        Store step;
        Extended (*reference)(Extended);
    } steps[] = {{"sin", StoreSine, [](Extended x) { return Sin(x); }},
                 {"cos", StoreCosine, [](Extended x) { return Cos(x); }},
                 {"tan", StoreTangent, [](Extended x) { return Tan(x); }}};
    for (const auto& s : steps) {
        for (const double x : operands) {
            double got, expected;
            s.step(got, x);
            StoreDouble(expected, s.reference(Extended(x)));
            EXPECT_EQ(testing::DoubleBits(got), testing::DoubleBits(expected)) << s.name << "(" << x << ")";
        }
    }
}

}  // namespace
}  // namespace velmora
