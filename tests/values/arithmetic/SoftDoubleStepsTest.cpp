// The portable steps on 64-bit reals (SoftSum and the others) against the
// portable extended operations followed by the conversion to double, on
// every processor: the layer that takes the processor's own 64-bit
// operation and corrects it must give what the general code gives. (On x86
// both are checked against the x87 itself, in DoubleStepsIdentityTest.)
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "values/arithmetic/SoftDoubleSteps.h"
#include "../ValueTestSupport.h"

namespace velmora {
namespace {

using testing::DoubleBits;
using testing::DoubleFromBits;
using testing::Rng;

std::string Hex(double x) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", x);
    return text;
}

// Results the x87 gives, where rounding once would give the neighbour.
TEST(SoftDoubleSteps, RoundTwiceAsTheX87Does) {
    EXPECT_EQ(SoftSum(1.0, 0x1.0000000000001p-53), 1.0);
    EXPECT_EQ(SoftDifference(1.0, 0x1.0000000000001p-54), 1.0);
    EXPECT_EQ(SoftSum(0x1.fffffffffffffp1023, 0x1.fffffffffffffp969), HUGE_VAL);
    EXPECT_EQ(SoftProduct(0x1.f059a48b1f9dp+0, 0x1.86361832c83f6p+1), 0x1.7a48b93fc259p+2);
    EXPECT_EQ(SoftProduct(0x1.962d7f1d8eba9p+0, 0x1.38dd5e16c6957p+0), 0x1.f066ad7b9a21ap+0);
    EXPECT_EQ(SoftProduct(0x1.2b03ffaecf1f2p-600, 0x1.031ac8b485bddp-422), 0x1.2ea45483ce14ap-1022);
    EXPECT_EQ(SoftQuotient(0x1.23135775450fep+0, 0x1.da1bf2a0dc70ep+0), 0x1.3a569c8cc3c54p-1);
    EXPECT_EQ(SoftQuotient(0x1.7bc64330185c7p+0, -0x1.d48827545bd76p+0), -0x1.9f0214850a958p-1);
    EXPECT_EQ(SoftQuotient(0x1.63dcbd569e6e5p-600, 0x1.f76e618bbb59ap+422), 0x0.b4f5acf3807acp-1022);
    EXPECT_EQ(SoftSquareRoot(0x1.dc211a9a1598bp+0), 0x1.5d204eadf66fcp+0);
    EXPECT_EQ(SoftSquareRoot(0x1.cc6dbbe410953p+1), 0x1.e587b3f38def2p+0);
    EXPECT_EQ(SoftSquareRoot(0x1.bac1eeb43a26cp-1022), 0x1.50ab3b7e5c01ap-511);
}

// Operands whose results often land in the double-rounding cases: exponents
// near each other and near 0, fractions with long runs of zeros or ones.
double Operand(Rng& r) {
    const std::uint64_t n = r.Next();
    std::uint64_t fraction = r.Next() >> 12;
    if (n & 1) fraction &= ~std::uint64_t{0} << (n >> 8) % 53;
    if (n & 2) fraction |= ~(~std::uint64_t{0} << (n >> 16) % 53);
    const std::uint64_t field = (n & 4) ? (n >> 24) % 0x7FF : 1023 - 4 + (n >> 24) % 8;
    return DoubleFromBits((n & 8) << 60 | field << 52 | (fraction & ((std::uint64_t{1} << 52) - 1)));
}

bool Same(double expected, double actual) {
    return DoubleBits(expected) == DoubleBits(actual) || (std::isnan(expected) && std::isnan(actual));
}

// The results that differ from the extended operations', the first few of
// them written out.
struct Differences {
    int count = 0;
    std::string first;
    void check(const char* op, double a, double b, double expected, double actual) {
        if (Same(expected, actual) || ++count > 8) return;
        first += Hex(a) + " " + op + " " + Hex(b) + ": " + Hex(expected) + " expected, " + Hex(actual) + "\n";
    }
};

TEST(SoftDoubleSteps, AgreeWithTheExtendedOperations) {
    Rng r{42};
    Differences d;
    for (int i = 0; i < 50000; ++i) {
        const double a = Operand(r);
        const double b = Operand(r);
        const SoftExtended x = a, y = b;
        d.check("+", a, b, ToDouble(x + y), SoftSum(a, b));
        d.check("-", a, b, ToDouble(x - y), SoftDifference(a, b));
        d.check("*", a, b, ToDouble(x * y), SoftProduct(a, b));
        d.check("/", a, b, ToDouble(x / y), SoftQuotient(a, b));
        d.check("sqrt", a, 0, ToDouble(SquareRoot(x)), SoftSquareRoot(a));
    }
    EXPECT_EQ(d.count, 0) << d.first;
}

// x's sign and fraction with the binary exponent e (a normal number).
double AtExponent(double x, int e) {
    const std::uint64_t signAndFraction = DoubleBits(x) & ~(std::uint64_t{0x7FF} << 52);
    return DoubleFromBits(signAndFraction | static_cast<std::uint64_t>(e + 1023) << 52);
}

// Products and quotients whose exact error is found by splitting the
// operands (where the processor has no fused multiply-add): operands up to
// and past the largest that split safely, against ones small enough to
// keep the result in range, and results near the smallest that the quick
// layer takes, where the split halves' products are smallest.
TEST(SoftDoubleSteps, ProductsAndQuotientsAtTheEdgesOfTheQuickLayer) {
    struct Edge {
        int large;  // exponent of one operand
        int small;  // exponent of the other
    };
    const Edge edges[] = {
        {990, -300}, {992, -300}, {993, -300}, {994, -300}, {1000, -300},  // the split's limit
        {767, 0}, {768, -1}, {-767, 0}, {-768, 1},                          // the quick range's ends
        {-383, -384}, {-384, -384}, {-400, -368},                           // tiny products
        {383, 384}, {384, 384},                                             // huge products
    };
    Rng r{7};
    Differences d;
    for (const Edge& e : edges) {
        for (int i = 0; i < 4000; ++i) {
            // Operand's signs and fractions, at the edge's exponents.
            const double a = AtExponent(Operand(r), e.large);
            const double b = AtExponent(Operand(r), e.small);
            const SoftExtended x = a, y = b;
            d.check("*", a, b, ToDouble(x * y), SoftProduct(a, b));
            d.check("/", a, b, ToDouble(x / y), SoftQuotient(a, b));
            d.check("/", b, a, ToDouble(y / x), SoftQuotient(b, a));
            // a quotient that comes back near a, whose product with b is a's neighbourhood again
            const double q = SoftQuotient(a, b);
            d.check("*", q, b, ToDouble(SoftExtended(q) * y), SoftProduct(q, b));
        }
    }
    EXPECT_EQ(d.count, 0) << d.first;
}

}  // namespace
}  // namespace velmora
