// The portable extended arithmetic on known cases, on every processor: ties
// to even, subnormals, overflow, and the rounding to a 64-bit real. The
// expected encodings are what the x87 processor gives (BackendIdentityTest
// compares the two at random on x86).
#include "values/arithmetic/SoftExtended.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "../ValueTestSupport.h"

namespace velmora {
namespace {

using Soft = SoftExtended;

struct Bits {
    std::uint16_t signExponent;
    std::uint64_t significand;
};

::testing::AssertionResult Is(Soft x, Bits expected) {
    if (x.signExponent() == expected.signExponent && x.significand() == expected.significand) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << std::hex << x.signExponent() << ":" << x.significand();
}

using testing::DoubleBits;

const Soft kOne = Soft::Make(1, 0);

TEST(SoftExtended, RoundsEveryOperationToNearestWithTiesToEven) {
    EXPECT_TRUE(Is(kOne + Soft::Make(1, -64), {0x3FFF, 0x8000000000000000ULL}));  // tie, down to even
    EXPECT_TRUE(Is(kOne + Soft::Make(3, -65), {0x3FFF, 0x8000000000000001ULL}));  // above the tie
    EXPECT_TRUE(Is(kOne - Soft::Make(1, -65), {0x3FFF, 0x8000000000000000ULL}));  // tie below 1
    EXPECT_TRUE(Is(kOne / Soft(3.0), {0x3FFD, 0xAAAAAAAAAAAAAAABULL}));
    EXPECT_TRUE(Is(Soft(2.0) / Soft(3.0), {0x3FFE, 0xAAAAAAAAAAAAAAABULL}));
    EXPECT_TRUE(Is(Soft(10.0) / Soft(3.0), {0x4000, 0xD555555555555555ULL}));
    EXPECT_TRUE(Is(Soft::Make(0xCCCCCCCCCCCCCCCDULL, -67) * Soft(3.0), {0x3FFD, 0x999999999999999AULL}));
    EXPECT_TRUE(Is(SquareRoot(Soft(2.0)), {0x3FFF, 0xB504F333F9DE6484ULL}));
}

TEST(SoftExtended, UnderflowsGraduallyAndOverflowsToInfinity) {
    const Soft minSubnormal = Soft::FromBits(0, 1);
    EXPECT_TRUE(Is(minSubnormal / Soft(2.0), {0x0000, 0}));  // tie, to the even zero
    EXPECT_TRUE(Is(minSubnormal * Soft(3.0) / Soft(2.0), {0x0000, 2}));
    EXPECT_TRUE(Is(Soft::Make(1, -16382) * Soft(0.5), {0x0000, 0x4000000000000000ULL}));
    EXPECT_TRUE(Is(Soft::FromBits(0x7FFE, ~std::uint64_t{0}) * Soft(2.0), {0x7FFF, 0x8000000000000000ULL}));
    EXPECT_TRUE((Soft(0.0) / Soft(0.0)).isNaN());
    EXPECT_TRUE(Is(kOne / Soft(-0.0), {0xFFFF, 0x8000000000000000ULL}));
    EXPECT_TRUE(Is(kOne - kOne, {0x0000, 0}));          // +0
    EXPECT_TRUE(Is(Soft(-0.0) + Soft(-0.0), {0x8000, 0}));  // -0
}

TEST(SoftExtended, RoundsToA64BitRealAsTheProcessorStoresIt) {
    EXPECT_EQ(DoubleBits(static_cast<double>(kOne + Soft::Make(1, -53))), 0x3FF0000000000000ULL);
    EXPECT_EQ(DoubleBits(static_cast<double>(kOne + Soft::Make(3, -53))), 0x3FF0000000000002ULL);
    EXPECT_EQ(DoubleBits(static_cast<double>(Soft::Make(1, -1075))), 0ULL);  // tie below the least subnormal
    EXPECT_EQ(DoubleBits(static_cast<double>(Soft::Make(3, -1076))), 1ULL);
    const Soft maxDouble = Soft(0x1.fffffffffffffp1023);
    EXPECT_EQ(DoubleBits(static_cast<double>(maxDouble + Soft::Make(1, 970))), 0x7FF0000000000000ULL);
    EXPECT_EQ(DoubleBits(static_cast<double>(maxDouble + Soft::Make(1, 969))), 0x7FEFFFFFFFFFFFFFULL);
    EXPECT_EQ(DoubleBits(static_cast<double>(Soft(-0.0))), 0x8000000000000000ULL);
}

TEST(SoftExtended, WholeNumbersAndIntegers) {
    EXPECT_EQ(static_cast<double>(RoundToWhole(Soft(2.5))), 2.0);
    EXPECT_EQ(static_cast<double>(RoundToWhole(Soft(3.5))), 4.0);
    EXPECT_EQ(DoubleBits(static_cast<double>(RoundToWhole(Soft(-0.25)))), 0x8000000000000000ULL);
    EXPECT_EQ(static_cast<double>(TruncToWhole(Soft(-2.75))), -2.0);
    EXPECT_EQ(WholeToInt64(Soft::Make(1, 63) * Soft(-1.0)), INT64_MIN);
    EXPECT_TRUE(Is(Soft(INT64_MIN + 1), {0xC03D, 0xFFFFFFFFFFFFFFFEULL}));
    EXPECT_TRUE(Is(ScaleByTwo(Soft(3.0), -16446), {0x0000, 2}));  // 1.5 least subnormals: the tie goes to 2
}

// Encodings the x87 does not support give its default NaN (and compare
// unordered) on every processor, without a trap: a pseudo-zero divisor or
// square-root operand once divided by zero here. A pseudo-denormal is the
// number it stands for.
TEST(SoftExtended, OddEncodingsGiveTheX87Results) {
    const Bits nan = {0xFFFF, 0xC000000000000000ULL};
    const Soft pseudoZero = Soft::FromBits(0x3FFF, 0), unnormal = Soft::FromBits(0x4001, 1);
    const Soft pseudoInfinity = Soft::FromBits(0x7FFF, 0), one = Soft(1.0);
    for (const Soft odd : {pseudoZero, unnormal, pseudoInfinity}) {
        EXPECT_TRUE(Is(one / odd, nan));
        EXPECT_TRUE(Is(odd / one, nan));
        EXPECT_TRUE(Is(SquareRoot(odd), nan));
        EXPECT_TRUE(Is(odd + one, nan));
        EXPECT_TRUE(Is(one * odd, nan));
        EXPECT_TRUE(Is(RoundToWhole(odd), nan));
        EXPECT_TRUE(Is(ScaleByTwo(odd, 2), nan));
        EXPECT_TRUE(std::isnan(static_cast<double>(odd)));
        EXPECT_FALSE(odd == odd);
        EXPECT_FALSE(odd < one || odd > one || odd == one);
    }
    const Soft pseudoDenormal = Soft::FromBits(0, 0x8000000000000000ULL);
    EXPECT_TRUE(Is(pseudoDenormal + Soft(0.0), {0x0001, 0x8000000000000000ULL}));
    EXPECT_TRUE(Is(pseudoDenormal * Soft(2.0), {0x0002, 0x8000000000000000ULL}));
}

}  // namespace
}  // namespace velmora
