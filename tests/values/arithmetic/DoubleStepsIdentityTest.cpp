// The basic operations on two 64-bit reals with a 64-bit real result
// (StoreSum, StoreDifference, StoreProduct, StoreQuotient, and
// StoreSumOfMultiple, a + k b for a digit k) of the portable
// backend (SoftSum ...) against the x87 backend's (X87Sum ...), which are
// the processor's own instructions: bit for bit, NaN bits included. Only
// on x86.
//
// VELMORA_DOUBLE_STEP_PAIRS sets the number of random operand pairs
// (default 200000); scripts/compare-backends.sh runs it with many more.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "values/arithmetic/ExtendedX87.h"
#include "values/arithmetic/SoftDoubleSteps.h"
#include "../ValueTestSupport.h"

namespace velmora {
namespace {

using testing::DoubleBits;
using testing::DoubleFromBits;
using testing::Rng;

std::string Hex(double x) {
    char text[64];
    std::snprintf(text, sizeof text, "%a (%016llx)", x, static_cast<unsigned long long>(DoubleBits(x)));
    return text;
}

enum Op { Add, Subtract, Multiply, Divide };
const char* const kOpNames[] = {"+", "-", "*", "/"};

double X87(Op op, double a, double b) {
    double out;
    switch (op) {
    case Add: X87Sum(out, a, b); break;
    case Subtract: X87Difference(out, a, b); break;
    case Multiply: X87Product(out, a, b); break;
    default: X87Quotient(out, a, b); break;
    }
    return out;
}
double Soft(Op op, double a, double b) {
    switch (op) {
    case Add: return SoftSum(a, b);
    case Subtract: return SoftDifference(a, b);
    case Multiply: return SoftProduct(a, b);
    default: return SoftQuotient(a, b);
    }
}
// The integer layer beneath, which the first one leaves most operands to.
double Exact(Op op, double a, double b) {
    switch (op) {
    case Add: return soft_double::ExactSum(a, b);
    case Subtract: return soft_double::ExactSum(a, -b, soft_double::SlowDifference);
    case Multiply: return soft_double::ExactProduct(a, b);
    default: return soft_double::ExactQuotient(a, b);
    }
}
// Rounded once, straight to 64 bits: what the processor's 64-bit instructions give.
double Once(Op op, double a, double b) {
    volatile double x = a, y = b;
    switch (op) {
    case Add: return x + y;
    case Subtract: return x - y;
    case Multiply: return x * y;
    default: return x / y;
    }
}

std::string Describe(Op op, double a, double b) {
    return Hex(a) + " " + kOpNames[op] + " " + Hex(b) + ": x87 " + Hex(X87(op, a, b)) + ", portable " +
           Hex(Soft(op, a, b)) + ", in integers " + Hex(Exact(op, a, b));
}

const double kInf = __builtin_inf();
const double kMax = 0x1.fffffffffffffp1023;
const double kMinNormal = 0x1p-1022;
const double kMinSub = 0x1p-1074;

struct Case {
    Op op;
    double a, b;
    // The two roundings give another result than one rounding would: the
    // case is one of those that make the extended step matter.
    bool twiceDiffers;
};

const Case kCases[] = {
    // Double rounding: the rounding to 64 bits makes a tie at 53, which ties to even.
    {Add, 1.0, 0x1.0000000000001p-53, true},     // 1 + 2^-53 + 2^-105
    {Subtract, 1.0, -0x1.0000000000001p-53, true},
    {Add, -0x1.0000000000001p0, -0x1.fffffffffffffp-54, true},
    {Multiply, 0x1.f059a48b1f9dp+0, 0x1.86361832c83f6p+1, true},
    {Multiply, 0x1.962d7f1d8eba9p+0, 0x1.38dd5e16c6957p+0, true},
    {Multiply, -0x1.f1f012a802a9cp+0, 0x1.cbab3b96b177fp+2, true},
    {Divide, 0x1.23135775450fep+0, 0x1.da1bf2a0dc70ep+0, true},
    {Divide, 0x1.7bc64330185c7p+0, -0x1.d48827545bd76p+0, true},
    // Products whose exact value lies on a tie of the 64-bit rounding, half
    // its ulp from the midpoint beside the odd product rounded once (the
    // tie goes to the midpoint, which is even there): of 105 and of 106
    // bits, the midpoint above and below.
    {Multiply, 0x1.9cfba7687a66fp+0, 0x1.08f0000000000p+0, true},
    {Multiply, -0x1.ad388ddd6ff55p+0, 0x1.2030000000000p+0, true},
    {Multiply, 0x1.f23b2b4174a67p+0, -0x1.2ae0000000000p+0, true},
    {Multiply, 0x1.6c2eab99de255p+0, 0x1.a060000000000p+0, true},
    // Quotients as near to the midpoint as the rounding to 64 bits still
    // takes them to it, above and below the odd quotient rounded once; and
    // one unit of the remainder further out, where it does not.
    {Divide, 0x1.db31c427a9320p+0, 0x1.4164d9f767c45p+0, true},
    {Divide, -0x1.bdfb1589a870ap+0, 0x1.b0c11cb91ce37p+0, true},
    {Divide, 0x1.d9a4747ed9f2ap+0, 0x1.bb2ed035b7399p+0, false},
    {Divide, 0x1.dc5948e0d7aadp+0, -0x1.63b22c4069545p+0, false},
    // ... into and out of the subnormal range.
    {Multiply, 0x1.2b03ffaecf1f2p-600, 0x1.031ac8b485bddp-422, true},
    {Multiply, 0x1.800ad5aa2759ep-600, 0x1.502970be95ceap-423, true},
    {Divide, 0x1.63dcbd569e6e5p-600, 0x1.f76e618bbb59ap+422, true},
    {Divide, 0x1.dd10017c5a61ap-600, 0x1.45f2685add531p+422, true},
    // Exact ties at bit 53, to even both ways, and at bit 64 in the sum.
    {Add, 1.0, 0x1p-53, false},
    {Add, 0x1.0000000000001p0, 0x1p-53, false},
    {Add, 1.0, 0x1.8p-64, false},
    {Add, 0x1p63, 0x1.8p-1, false},
    {Multiply, 0x1.0000000000001p0, 0x1.8p0, false},
    {Multiply, 0x1.0000000000003p0, 0x1.0000000000001p0, false},
    // Carries: to 64 bits, to 53 bits, into the next power of two.
    {Add, 0x1.fffffffffffffp0, 0x1p-53, false},
    {Add, 0x1.fffffffffffffp0, 0x1.fffffffffffffp-54, true},
    {Multiply, 0x1.fffffffffffffp0, 0x1.0000000000001p0, false},
    {Subtract, 1.0, 0x1p-54, false},
    {Subtract, 1.0, 0x1.0000000000001p-54, true},
    {Subtract, 0x1p-1021, 0x1.0000000000001p-1075, false},
    // Far apart: the smaller one only nudges the rounding, or vanishes.
    {Add, 1.0, 0x1p-80, false},
    {Subtract, 1.0, 0x1p-80, false},
    {Subtract, 1.0, 0x1.fffffffffffffp-1000, false},
    {Add, kMax, kMinSub, false},
    {Subtract, 0x1p-1000, kMinSub, false},
    // Cancellation, exact and to zero of either sign.
    {Subtract, 0x1.0000000000001p0, 1.0, false},
    {Subtract, 1.5, 1.5, false},
    {Add, -1.5, 1.5, false},
    {Subtract, -0.0, 0.0, false},
    {Add, -0.0, -0.0, false},
    {Add, -0.0, 0.0, false},
    {Subtract, 0x1.0000000000001p-1022, 0x1p-1022, false},
    // Subnormal operands and results, and the boundaries of the range.
    {Add, kMinSub, kMinSub, false},
    {Subtract, kMinNormal, kMinSub, false},
    {Add, 0x0.fffffffffffffp-1022, kMinSub, false},
    {Multiply, kMinNormal, 0.5, false},
    {Multiply, kMinNormal, 0x1.fffffffffffffp-1, false},  // rounds up to the smallest normal
    {Multiply, kMinNormal, 0x1.ffffffffffffep-1, false},
    {Multiply, kMinSub, 0.5, false},                      // a tie at the last place: to zero
    {Multiply, kMinSub, 0x1.0000000000001p-1, false},     // above the tie: up
    {Multiply, kMinSub, 1.5, false},                      // a tie: to even
    {Multiply, -kMinSub, 2.5, false},
    {Multiply, 0x1p-600, 0x1p-600, false},               // to zero
    {Divide, kMinSub, 2.0, false},
    {Divide, kMinSub, 0x1.fffffffffffffp0, false},
    {Divide, kMinNormal, 0x1.0000000000001p0, false},
    {Divide, 1.0, kMax, false},
    {Divide, kMinSub, kMax, false},
    {Multiply, 0x1p-1074, 0x1p1023, false},
    // Overflow: the largest number, the tie above it, and beyond.
    {Add, kMax, 0x1p970, false},
    {Add, kMax, 0x1.fffffffffffffp969, true},
    {Add, kMax, 0x1.0000000000001p969, false},
    {Subtract, -kMax, 0x1p970, false},
    {Multiply, kMax, 1.0, false},
    {Multiply, kMax, 0x1.0000000000001p0, false},
    {Multiply, 0x1p1023, 2.0, false},
    {Multiply, 0x1p600, -0x1p600, false},
    {Divide, kMax, 0.5, false},
    {Divide, kMax, 0x1.fffffffffffffp-1, false},
    {Divide, 1.0, kMinSub, false},
    // Signed zeros.
    {Multiply, -0.0, 5.0, false},
    {Multiply, -0.0, -0.0, false},
    {Divide, -0.0, 3.0, false},
    {Divide, 0.0, -kInf, false},
    // Infinities, division by zero, invalid operations.
    {Add, kInf, kInf, false},
    {Subtract, kInf, kInf, false},
    {Add, -kInf, kInf, false},
    {Add, kInf, -kMax, false},
    {Multiply, kInf, 0.0, false},
    {Multiply, -kInf, -2.0, false},
    {Divide, kInf, kInf, false},
    {Divide, 1.0, 0.0, false},
    {Divide, -1.0, 0.0, false},
    {Divide, 1.0, -0.0, false},
    {Divide, 0.0, 0.0, false},
    {Divide, -0.0, 0.0, false},
    {Divide, kInf, 0.0, false},
    {Divide, kMinSub, kInf, false},
};

// NaNs: quiet and signalling, with payloads, in either place and in both.
const std::uint64_t kNaNs[] = {0x7FF8000000000000ULL, 0xFFF8000000000000ULL, 0x7FF0000000000001ULL,
                               0xFFF4000000000123ULL, 0x7FFFFFFFFFFFFFFFULL, 0x7FF8000000000ABCULL};

TEST(DoubleStepIdentity, HardCasesAreBitIdentical) {
    for (const Case& c : kCases) {
        const double x87 = X87(c.op, c.a, c.b);
        EXPECT_EQ(DoubleBits(x87), DoubleBits(Soft(c.op, c.a, c.b))) << Describe(c.op, c.a, c.b);
        EXPECT_EQ(DoubleBits(x87), DoubleBits(Exact(c.op, c.a, c.b))) << Describe(c.op, c.a, c.b);
        // The table holds what it says: the two roundings matter exactly where marked.
        EXPECT_EQ(c.twiceDiffers, DoubleBits(x87) != DoubleBits(Once(c.op, c.a, c.b))) << Describe(c.op, c.a, c.b);
    }
}

bool IsSignalling(std::uint64_t nan) { return (nan & (std::uint64_t{1} << 51)) == 0; }

TEST(DoubleStepIdentity, NaNsGiveTheX87sNaNBits) {
    const double others[] = {0.0, -1.5, kMinSub, kInf, -kInf};
    for (const Op op : {Add, Subtract, Multiply, Divide}) {
        for (const std::uint64_t n : kNaNs) {
            for (const double x : others) {
                EXPECT_EQ(DoubleBits(X87(op, DoubleFromBits(n), x)), DoubleBits(Soft(op, DoubleFromBits(n), x))) << Describe(op, DoubleFromBits(n), x);
                EXPECT_EQ(DoubleBits(X87(op, x, DoubleFromBits(n))), DoubleBits(Soft(op, x, DoubleFromBits(n)))) << Describe(op, x, DoubleFromBits(n));
            }
            for (const std::uint64_t m : kNaNs) {
                // A signalling NaN against another NaN gives one or the
                // other by whether the compiler loaded it first (which
                // quiets it) or took it as the instruction's memory operand:
                // the x87 build has no one answer to compare with.
                if (IsSignalling(n) || IsSignalling(m)) continue;
                EXPECT_EQ(DoubleBits(X87(op, DoubleFromBits(n), DoubleFromBits(m))), DoubleBits(Soft(op, DoubleFromBits(n), DoubleFromBits(m))))
                    << Describe(op, DoubleFromBits(n), DoubleFromBits(m));
            }
        }
    }
}

// 52 fraction bits, often with long runs of zeros or ones at the bottom or
// few bits in all, which make exact results, ties and near-ties common.
std::uint64_t RandomFraction(Rng& r) {
    std::uint64_t f = r.Next() >> 12;
    switch (r.Below(6)) {
    case 0: f &= ~std::uint64_t{0} << r.Below(53); break;
    case 1: f |= ~(~std::uint64_t{0} << r.Below(53)); break;
    case 2: f = (f & (~std::uint64_t{0} << 40)) | (std::uint64_t{1} << r.Below(40)); break;
    default: break;
    }
    return f & ((std::uint64_t{1} << 52) - 1);
}

unsigned RandomField(Rng& r) {
    switch (r.Below(8)) {
    case 0: return r.Below(0x800);         // anything, NaNs and infinities included
    case 1: return r.Below(60);            // subnormal and near it
    case 2: return 0x7FF - 1 - r.Below(60);  // near overflow
    case 3: return 1023 - 30 + r.Below(60);
    default: return 1 + r.Below(0x7FE);
    }
}

double RandomDouble(Rng& r) {
    if (r.Below(16) == 0) return DoubleFromBits(r.Next());
    const std::uint64_t sign = std::uint64_t{r.Below(2)} << 63;
    return DoubleFromBits(sign | std::uint64_t{RandomField(r)} << 52 | RandomFraction(r));
}

// A second operand for op: independent, or placed so that the result lands
// near the rounding places, the subnormal range or the overflow.
double Partner(Rng& r, Op op, double a) {
    const std::uint64_t x = DoubleBits(a);
    const int field = static_cast<int>((x >> 52) & 0x7FF);
    const std::uint64_t sign = std::uint64_t{r.Below(2)} << 63;
    int want;
    switch (r.Below(4)) {
    case 0: return RandomDouble(r);
    case 1:  // near a: sums cancel and round at every place
        want = op == Add || op == Subtract ? field - static_cast<int>(r.Below(80)) + 2
               : op == Multiply            ? 2 * 1023 - field + static_cast<int>(r.Below(5)) - 2
                                           : field + static_cast<int>(r.Below(5)) - 2;
        break;
    case 2:  // a product or quotient at the bottom of the normal range or in the subnormal one
        want = op == Divide ? field + 1022 - static_cast<int>(r.Below(60)) + 5
                            : 1 - field + 1023 + static_cast<int>(r.Below(60)) - 55;
        break;
    default:  // at the top of the range
        want = op == Divide ? field - 1023 + 1 - static_cast<int>(r.Below(3))
                            : 0x7FE - field + 1023 + static_cast<int>(r.Below(3)) - 1;
        if (op == Add || op == Subtract) want = 0x7FE - static_cast<int>(r.Below(70));
        break;
    }
    if (want < 0 || want > 0x7FE) return RandomDouble(r);
    return DoubleFromBits(sign | std::uint64_t(want) << 52 | RandomFraction(r));
}

std::uint64_t PairCount() {
    const char* text = std::getenv("VELMORA_DOUBLE_STEP_PAIRS");
    return text != nullptr ? std::strtoull(text, nullptr, 10) : 200000;
}

TEST(DoubleStepIdentity, RandomOperandsAreBitIdentical) {
    Rng r{20261216};
    const std::uint64_t pairs = PairCount();
    std::uint64_t differences = 0, twice[4] = {}, subnormal = 0, infinite = 0;
    std::string first;
    for (std::uint64_t i = 0; i < pairs; ++i) {
        const Op op = static_cast<Op>(r.Below(4));
        const double a = RandomDouble(r);
        const double b = Partner(r, op, a);
        const double x87 = X87(op, a, b);
        const bool same = DoubleBits(x87) == DoubleBits(Soft(op, a, b)) && DoubleBits(x87) == DoubleBits(Exact(op, a, b));
        if (!same && ++differences <= 12) first += Describe(op, a, b) + "\n";
        if (DoubleBits(x87) != DoubleBits(Once(op, a, b)) && !std::isnan(x87)) ++twice[op];
        if (x87 != 0 && std::fabs(x87) < kMinNormal) ++subnormal;
        if (std::isinf(x87)) ++infinite;
    }
    std::printf("%llu operand pairs, %llu differences; rounded twice unlike once: %llu sums, %llu differences, "
                "%llu products, %llu quotients; %llu subnormal and %llu infinite results\n",
                static_cast<unsigned long long>(pairs), static_cast<unsigned long long>(differences),
                static_cast<unsigned long long>(twice[Add]), static_cast<unsigned long long>(twice[Subtract]),
                static_cast<unsigned long long>(twice[Multiply]), static_cast<unsigned long long>(twice[Divide]),
                static_cast<unsigned long long>(subnormal), static_cast<unsigned long long>(infinite));
    EXPECT_EQ(differences, 0u) << first;
}

double X87Root(double x) {
    double out;
    X87SquareRoot(out, x);
    return out;
}

std::string DescribeRoot(double x) {
    return "sqrt " + Hex(x) + ": x87 " + Hex(X87Root(x)) + ", portable " + Hex(SoftSquareRoot(x));
}

TEST(DoubleStepIdentity, SquareRootsAreBitIdentical) {
    // Roots the two roundings round otherwise than one, and the ends of the range.
    const double twice[] = {0x1.dc211a9a1598bp+0, 0x1.cc6dbbe410953p+1, 0x1.b2d4f45692debp+0,
                            0x1.a09f307f183f1p+1, 0x1.bac1eeb43a26cp-1022, 0x1.ddbc6f0a14a3p-1021};
    for (const double x : twice) {
        EXPECT_EQ(DoubleBits(X87Root(x)), DoubleBits(SoftSquareRoot(x))) << DescribeRoot(x);
        EXPECT_NE(DoubleBits(X87Root(x)), DoubleBits(std::sqrt(x))) << DescribeRoot(x);
    }
    const double ends[] = {0.0, -0.0, kMinSub, 0x1p-1073, 0x1.8p-1074, kMinNormal, 4.0, 2.0, kMax, kInf,
                           -kInf, -1.0, -kMinSub, DoubleFromBits(kNaNs[0]), DoubleFromBits(kNaNs[2]), DoubleFromBits(kNaNs[3])};
    for (const double x : ends) EXPECT_EQ(DoubleBits(X87Root(x)), DoubleBits(SoftSquareRoot(x))) << DescribeRoot(x);

    Rng r{7};
    const std::uint64_t count = PairCount();
    std::uint64_t differences = 0, rounded = 0;
    std::string first;
    for (std::uint64_t i = 0; i < count; ++i) {
        const double x = r.Below(8) == 0 ? RandomDouble(r) : std::fabs(RandomDouble(r));
        const double x87 = X87Root(x);
        if (DoubleBits(x87) != DoubleBits(SoftSquareRoot(x)) && ++differences <= 12) first += DescribeRoot(x) + "\n";
        if (DoubleBits(x87) != DoubleBits(std::sqrt(x)) && !std::isnan(x87)) ++rounded;
    }
    std::printf("%llu square roots, %llu differences; rounded twice unlike once: %llu\n",
                static_cast<unsigned long long>(count), static_cast<unsigned long long>(differences),
                static_cast<unsigned long long>(rounded));
    EXPECT_EQ(differences, 0u) << first;
}

// ------------------------------------------------ a + k b, k a digit

double X87Multiple(double a, unsigned k, double b) {
    double out;
    X87SumOfMultiple(out, a, k, b);
    return out;
}

std::string DescribeMultiple(double a, unsigned k, double b) {
    return Hex(a) + " + " + std::to_string(k) + " * " + Hex(b) + ": x87 " + Hex(X87Multiple(a, k, b)) + ", portable " +
           Hex(SoftSumOfMultiple(a, k, b));
}

struct MultipleCase {
    double a;
    unsigned k;
    double b;
};

const MultipleCase kMultipleCases[] = {
    // Decimal fractions as a text is read: 0.1, 0.7, 1.5, 0.123.
    {0.0, 1, 0x1.999999999999ap-4},
    {0.0, 7, 0x1.999999999999ap-4},
    {1.0, 5, 0x1.999999999999ap-4},
    {0x1.f7ced916872bp-4, 3, 0x1.0624dd2f1a9fcp-10},
    // Rounding twice: a tie at 53 bits made by the rounding to 64.
    {1.0, 1, 0x1.0000000000001p-53},
    {1.0, 9, 0x1.c71c71c71c71dp-57},
    {-0x1.0000000000001p0, 3, -0x1.5555555555555p-55},
    // Exact ties at 53 and at 64 bits; carries into the next power of two.
    {1.0, 1, 0x1p-53},
    {0x1.0000000000001p0, 1, 0x1p-53},
    {1.0, 3, 0x1p-65},
    {0x1.fffffffffffffp0, 1, 0x1p-53},
    {0x1.fffffffffffffp0, 15, 0x1.1111111111111p-57},
    // The multiple larger than a, and of the other sign; cancellation.
    {1.0, 15, 0x1.fffffffffffffp3},
    {1.0, 9, -0x1.c71c71c71c71cp-4},
    {-1.5, 3, 0.5},
    {1.5, 15, -0.1},
    {0x1.0000000000001p0, 2, -0x1p-1},
    // Far apart either way: the smaller only nudges the rounding, or vanishes.
    {1.0, 9, 0x1p-80},
    {1.0, 9, -0x1p-80},
    {1.0, 1, -0x1.fffffffffffffp-1000},
    {0x1p-900, 9, 1.0},
    // The multiple far above a, a's bits reaching the 64-bit rounding place.
    {0x1.3c5e8fc118901p+665, 3, 0x1.51a816a8daee7p+726},
    {-0x1.2d91p+19, 12, -0x1.0dcfa20ca3fffp+80},
    {-0x1p-900, 9, 1.0},
    // Zeros: k zero, a zero of either sign, a zero result.
    {1.5, 0, 0.1},
    {-0.0, 0, 0.1},
    {-0.0, 0, -0.1},
    {0.0, 3, -0.0},
    {-0.0, 3, 0.0},
    {-0.0, 3, 0.5},
    {0.0, 3, -0.5},
    {-1.5, 3, 0.5},
    // Subnormal operands and results, and the bottom of the normal range.
    {0.0, 9, 0x1p-1074},
    {0x1p-1074, 9, 0x1p-1074},
    {0x1p-1022, 1, -0x1p-1074},
    {0x1p-1021, 3, -0x1.5555555555555p-1023},
    {0.0, 3, 0x1.5555555555555p-1024},
    {0x1.8p-1074, 15, 0x1.0000000000001p-1060},
    {1.0, 7, 0x1.8p-1074},
    // Overflow: the largest number, the tie above it, and beyond.
    {kMax, 1, 0x1p970},
    {kMax, 15, 0x1.1111111111111p966},
    {kMax, 1, 0x1.fffffffffffffp969},
    {0.0, 15, kMax},
    {-kMax, 2, -0x1p1022},
    {kMax, 9, 0.1},
    // Infinities and invalid operations.
    {kInf, 3, 1.0},
    {1.0, 3, -kInf},
    {kInf, 3, -kInf},
    {1.0, 0, kInf},
    {-kInf, 0, kInf},
};

TEST(DoubleStepIdentity, SumsOfMultiplesAreBitIdentical) {
    for (const MultipleCase& c : kMultipleCases) {
        EXPECT_EQ(DoubleBits(X87Multiple(c.a, c.k, c.b)), DoubleBits(SoftSumOfMultiple(c.a, c.k, c.b)))
            << DescribeMultiple(c.a, c.k, c.b);
    }
    // The table holds cases where the two roundings give another result
    // than the sum of a and the once-rounded multiple.
    int twice = 0;
    for (const MultipleCase& c : kMultipleCases) {
        volatile double m = c.k * c.b;
        volatile double once = c.a + m;
        if (!std::isnan(once) && DoubleBits(X87Multiple(c.a, c.k, c.b)) != DoubleBits(once)) ++twice;
    }
    EXPECT_GE(twice, 3);
    const double others[] = {0.0, -1.5, kMinSub, kInf, -kInf};
    for (const std::uint64_t n : kNaNs) {
        for (const double x : others) {
            for (const unsigned k : {0u, 1u, 7u}) {
                EXPECT_EQ(DoubleBits(X87Multiple(DoubleFromBits(n), k, x)), DoubleBits(SoftSumOfMultiple(DoubleFromBits(n), k, x)))
                    << DescribeMultiple(DoubleFromBits(n), k, x);
                EXPECT_EQ(DoubleBits(X87Multiple(x, k, DoubleFromBits(n))), DoubleBits(SoftSumOfMultiple(x, k, DoubleFromBits(n))))
                    << DescribeMultiple(x, k, DoubleFromBits(n));
            }
        }
    }
}

TEST(DoubleStepIdentity, RandomSumsOfMultiplesAreBitIdentical) {
    Rng r{16};
    const std::uint64_t count = PairCount();
    std::uint64_t differences = 0, integer = 0;
    std::string first;
    for (std::uint64_t i = 0; i < count; ++i) {
        const unsigned k = r.Below(16);
        const double a = r.Below(16) == 0 ? 0.0 : RandomDouble(r);
        // b mostly near a / k, from just above a's places to far below them.
        double b = Partner(r, Add, a);
        if (r.Below(2) == 0) b = RandomDouble(r);
        const double x87 = X87Multiple(a, k, b);
        if (DoubleBits(x87) != DoubleBits(SoftSumOfMultiple(a, k, b)) && ++differences <= 12)
            first += DescribeMultiple(a, k, b) + "\n";
        if (std::isfinite(x87) && std::fabs(x87) >= kMinNormal && std::isfinite(a) && std::isfinite(b)) ++integer;
    }
    std::printf("%llu sums of multiples, %llu differences; %llu normal results of finite operands\n",
                static_cast<unsigned long long>(count), static_cast<unsigned long long>(differences),
                static_cast<unsigned long long>(integer));
    EXPECT_EQ(differences, 0u) << first;
}

}  // namespace
}  // namespace velmora
