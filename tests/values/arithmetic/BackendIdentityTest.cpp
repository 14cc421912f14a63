// The portable extended arithmetic against the x87 processor's own, bit for
// bit, on random and boundary operands: every basic operation, conversion
// and comparison the core uses. Only on x86, where both exist.
//
// VELMORA_IDENTITY_PAIRS sets the number of operand pairs (default 300000);
// scripts/compare-backends.sh runs it with ten million.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../ValueTestSupport.h"
#include "values/arithmetic/ExtendedX87.h"
#include "values/arithmetic/SoftExtended.h"

namespace velmora {
namespace {

using testing::Rng;

using Soft = SoftExtended;

Soft ToSoft(long double x) { return ToSoftExtended(x); }

using testing::Hex;
std::string Hex(long double x) { return Hex(ToSoft(x)); }

// Equal encodings; any NaN equals any NaN, since which NaN arises is never observed.
bool Same(long double expected, Soft actual) { return testing::SameBits(ToSoft(expected), actual); }
bool Same(double expected, double actual) {
    if (std::isnan(expected)) return std::isnan(actual);
    return testing::DoubleBits(expected) == testing::DoubleBits(actual);
}

// Any encoding, as it is.
long double FromBits(std::uint16_t se, std::uint64_t sig) {
    long double x = 0;
    std::memcpy(&x, &sig, sizeof sig);
    std::memcpy(reinterpret_cast<char*>(&x) + 8, &se, sizeof se);
    return x;
}

long double FromFields(bool negative, unsigned field, std::uint64_t sig) {
    // Canonical encodings only: the integer bit is set exactly for normal numbers.
    if (field == 0) sig &= ~(std::uint64_t{1} << 63);
    else sig |= std::uint64_t{1} << 63;
    long double x = 0;
    const std::uint16_t se = static_cast<std::uint16_t>((negative ? 0x8000 : 0) | field);
    std::memcpy(&x, &sig, sizeof sig);
    std::memcpy(reinterpret_cast<char*>(&x) + 8, &se, sizeof se);
    return x;
}

// Significands with long runs of zeros or ones at the bottom make exact
// results and ties common.
std::uint64_t RandomSignificand(Rng& r) {
    std::uint64_t sig = r.Next();
    switch (r.Below(6)) {
    case 0: sig &= ~std::uint64_t{0} << r.Below(64); break;
    case 1: sig |= ~(~std::uint64_t{0} << r.Below(64)); break;
    case 2: sig = (sig & (~std::uint64_t{0} << 40)) | (std::uint64_t{1} << r.Below(40)); break;
    default: break;
    }
    return sig;
}

const long double kBoundary[] = {
    0.0L, -0.0L, 1.0L, -1.0L, 0.5L, 1.5L, 2.5L, -2.5L, 3.5L, 0.1L, 10.0L, 0x1p63L, -0x1p63L, 0x1p64L,
    0x1.fffffffffffffffep62L, -0x1.fffffffffffffffep62L, 0x1p-1L, 0x1.0000000000000002p-1L,
    __builtin_infl(), -__builtin_infl(), __builtin_nanl(""), 0x1p-16445L, 0x1p-16382L, 0x1.fffffffffffffffep-16383L,
    0x1.fffffffffffffffep16383L, 0x1p16383L, 0x1p-1074L, 0x1p-1022L, 0x1.fffffffffffffp1023L,
    0x1.fffffffffffff8p1023L, 0x1.fffffffffffff7ffp1023L, 0x1p-1075L, 0x1.0000000000001p-1075L, 0x1.8p-1074L,
    0x1.00000000000008p0L, 0x1.00000000000018p0L, 0x1.00000000000008p-1030L, 4503599627370496.5L,
};

long double RandomExtended(Rng& r) {
    const bool negative = r.Below(2) != 0;
    switch (r.Below(12)) {
    case 0: return kBoundary[r.Below(sizeof kBoundary / sizeof kBoundary[0])];
    case 1:
    case 2: {  // a 64-bit real, as the engine's operands are
        const std::uint64_t bits = r.Next();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return std::isnan(d) ? 1.0L : static_cast<long double>(d);
    }
    case 3: return FromFields(negative, 0, RandomSignificand(r) >> r.Below(64));  // subnormal
    case 4: {  // whole numbers and halves around the 64-bit integer range
        const auto n = static_cast<std::int64_t>(r.Next() >> r.Below(64));
        return static_cast<long double>(negative ? -n : n) / static_cast<long double>(1u << r.Below(3));
    }
    case 5: return FromFields(negative, 1 + r.Below(130), RandomSignificand(r));  // near underflow
    case 6: return FromFields(negative, 32766 - r.Below(130), RandomSignificand(r));  // near overflow
    case 7: return FromFields(negative, 1 + r.Below(32766), RandomSignificand(r));
    default: return FromFields(negative, 16383 - 80 + r.Below(160), RandomSignificand(r));
    }
}

// A second operand: independent, or with an exponent close to the first one's,
// where sums cancel and round on ties.
long double Partner(Rng& r, long double a) {
    long double b = RandomExtended(r);
    if (r.Below(3) == 0 && std::isfinite(a) && std::isfinite(b) && a != 0 && b != 0) {
        const int shift = static_cast<int>(r.Below(140)) - 70;
        b = __builtin_scalbnl(b, __builtin_ilogbl(a) - __builtin_ilogbl(b) + shift);
    }
    return b;
}

struct Tally {
    std::uint64_t operations = 0;
    std::uint64_t mismatches = 0;
    std::string first;
    void Check(bool same, const std::string& what) {
        ++operations;
        if (same) return;
        if (++mismatches <= 12) first += what + "\n";
    }
};

std::uint64_t PairCount() {
    const char* text = std::getenv("VELMORA_IDENTITY_PAIRS");
    return text != nullptr ? std::strtoull(text, nullptr, 10) : 300000;
}

TEST(BackendIdentity, BasicOperationsConversionsAndComparisonsAreBitIdentical) {
    Rng r{20261216};
    Tally t;
    const std::uint64_t pairs = PairCount();
    for (std::uint64_t i = 0; i < pairs; ++i) {
        const long double a = RandomExtended(r);
        const long double b = Partner(r, a);
        const Soft sa = ToSoft(a), sb = ToSoft(b);
        const std::string ab = Hex(a) + " " + Hex(b);
        t.Check(Same(a + b, sa + sb), "add " + ab);
        t.Check(Same(a - b, sa - sb), "subtract " + ab);
        t.Check(Same(a * b, sa * sb), "multiply " + ab);
        t.Check(Same(a / b, sa / sb), "divide " + ab);
        t.Check(Same(SquareRoot(a), SquareRoot(sa)), "square root " + Hex(a));
        t.Check(Same(static_cast<double>(a), static_cast<double>(sa)), "to double " + Hex(a));
        const double d = static_cast<double>(b);
        t.Check(Same(static_cast<long double>(d), Soft(d)), "from double " + Hex(b));
        t.Check(Same(RoundToWhole(a), RoundToWhole(sa)), "round to whole " + Hex(a));
        t.Check(Same(TruncToWhole(a), TruncToWhole(sa)), "truncate " + Hex(a));
        const long double whole = RoundToWhole(a);
        if (whole >= -0x1p63L && whole < 0x1p63L) {
            t.Check(WholeToInt64(whole) == WholeToInt64(RoundToWhole(sa)), "to integer " + Hex(a));
        }
        const auto n = static_cast<std::int64_t>(r.Next() >> r.Below(64)) * (r.Below(2) ? -1 : 1);
        t.Check(Same(static_cast<long double>(n), Soft(n)), "from integer " + std::to_string(n));
        const int scale = r.Below(8) == 0 ? static_cast<int>(r.Below(70000)) - 35000 : static_cast<int>(r.Below(140)) - 70;
        t.Check(Same(ScaleByTwo(a, scale), ScaleByTwo(sa, scale)), "scale " + Hex(a) + " " + std::to_string(scale));
        const bool order[6] = {a == b, a != b, a < b, a > b, a <= b, a >= b};
        const bool soft[6] = {sa == sb, sa != sb, sa < sb, sa > sb, sa <= sb, sa >= sb};
        t.Check(std::memcmp(order, soft, sizeof order) == 0, "compare " + ab);
    }
    std::printf("%llu operand pairs, %llu operations compared, %llu differences\n",
                static_cast<unsigned long long>(pairs), static_cast<unsigned long long>(t.operations),
                static_cast<unsigned long long>(t.mismatches));
    EXPECT_EQ(t.mismatches, 0u) << t.first;
}

// Encodings the x87 does not support (an exponent field that is not 0 with
// the integer bit clear: pseudo-zero, unnormal, pseudo-infinity, pseudo-NaN)
// and the pseudo-denormals it reads as numbers, against ordinary operands:
// every operation as the processor does it, and no crash (a pseudo-zero
// divisor or square-root operand once divided by zero in the portable one).
TEST(BackendIdentity, OddEncodingsGiveWhatTheX87Gives) {
    const long double odd[] = {
        FromBits(0x3FFF, 0),      FromBits(0x0001, 0),      FromBits(0xFFFE, 0),  // pseudo-zeros
        FromBits(0x3FFF, 0x0080000000000000ULL), FromBits(0x8001, 1),           // unnormals
        FromBits(0x7FFF, 0),      FromBits(0x7FFF, 0x4000000000000000ULL),      // pseudo-infinity, pseudo-NaN
        FromBits(0x0000, 0x8000000000000000ULL), FromBits(0x8000, 0xC000000000000001ULL),  // pseudo-denormals
    };
    const long double plain[] = {1.0L, 0.0L, -0.0L, 2.5L, -3.0L, __builtin_infl(), __builtin_nanl(""), 0x1p-16445L};
    Tally t;
    for (const long double a : odd) {
        const Soft sa = ToSoft(a);
        t.Check(Same(SquareRoot(a), SquareRoot(sa)), "square root " + Hex(a));
        t.Check(Same(static_cast<double>(a), static_cast<double>(sa)), "to double " + Hex(a));
        t.Check(Same(RoundToWhole(a), RoundToWhole(sa)), "round to whole " + Hex(a));
        t.Check(Same(TruncToWhole(a), TruncToWhole(sa)), "truncate " + Hex(a));
        t.Check(Same(ScaleByTwo(a, 3), ScaleByTwo(sa, 3)), "scale " + Hex(a));
        for (const long double b : plain) {
            for (int order = 0; order < 2; ++order) {
                const long double x = order == 0 ? a : b, y = order == 0 ? b : a;
                const Soft sx = ToSoft(x), sy = ToSoft(y);
                const std::string xy = Hex(x) + " " + Hex(y);
                t.Check(Same(x + y, sx + sy), "add " + xy);
                t.Check(Same(x - y, sx - sy), "subtract " + xy);
                t.Check(Same(x * y, sx * sy), "multiply " + xy);
                t.Check(Same(x / y, sx / sy), "divide " + xy);
                const bool order6[6] = {x == y, x != y, x < y, x > y, x <= y, x >= y};
                const bool soft[6] = {sx == sy, sx != sy, sx < sy, sx > sy, sx <= sy, sx >= sy};
                t.Check(std::memcmp(order6, soft, sizeof order6) == 0, "compare " + xy);
            }
        }
    }
    EXPECT_EQ(t.mismatches, 0u) << t.first;
}

TEST(BackendIdentity, ConstantsFromBitPatternsAreTheExtendedValues) {
    EXPECT_TRUE(Same(0.1L, Soft::Make(0xCCCCCCCCCCCCCCCDULL, -67)));
    EXPECT_TRUE(Same(10.0L, Soft::Make(10, 0)));
    EXPECT_TRUE(Same(0x1p63L, Soft::Make(1, 63)));
    EXPECT_TRUE(Same(MakeX87(0xADF85458A2BB465DULL, -62), Soft::Make(0xADF85458A2BB465DULL, -62)));
    EXPECT_TRUE(Same(MakeX87(0xAE3511626ED559F0ULL, 15244), Soft::Make(0xAE3511626ED559F0ULL, 15244)));
}

#if !defined(__clang__)
// The transcendental steps are one correctly rounded code for both
// backends, reached through each backend's own entry points (the x87 one
// converts its 80 bits to the portable type and back): the same bits.
TEST(BackendIdentity, TranscendentalStepsAreIdentical) {
    Rng r{7};
    const std::uint64_t samples = PairCount() / 3;
    const long double ln2 = MakeX87(0xB17217F7D1CF79ACULL, -64);
    struct Step {
        const char* name;
        long double (*x87)(long double, long double);
        Soft (*soft)(Soft, Soft);
        std::uint64_t differences = 0;
    } steps[] = {
        {"log2", [](long double, long double x) { return Log2Times(1.0L, x); }, [](Soft, Soft x) { return Log2Times(Soft(1.0), x); }},
        {"ln2*log2", [](long double y, long double x) { return Log2Times(y, x); }, [](Soft y, Soft x) { return Log2Times(y, x); }},
        {"2^f-1", [](long double, long double f) { return Exp2Minus1(f); }, [](Soft, Soft f) { return Exp2Minus1(f); }},
        {"atan2", [](long double y, long double x) { return Atan2(y, x); }, [](Soft y, Soft x) { return Atan2(y, x); }},
        {"sin", [](long double, long double x) { return Sin(x); }, [](Soft, Soft x) { return Sin(x); }},
        {"cos", [](long double, long double x) { return Cos(x); }, [](Soft, Soft x) { return Cos(x); }},
        {"tan", [](long double, long double x) { return Tan(x); }, [](Soft, Soft x) { return Tan(x); }},
    };
    std::string differing;
    for (Step& step : steps) {
        const std::string name = step.name;
        for (std::uint64_t i = 0; i < samples; ++i) {
            long double x = RandomExtended(r);
            long double y = name == "ln2*log2" ? ln2 : RandomExtended(r);
            if (!std::isfinite(x) || !std::isfinite(y)) continue;
            if (name == "log2" || name == "ln2*log2") x = __builtin_fabsl(x);
            if (name == "2^f-1") x = __builtin_fmodl(x, 1.0L);
            if (x == 0 && name.find("log2") != std::string::npos) continue;
            const long double expected = step.x87(y, x);
            const Soft actual = step.soft(ToSoft(y), ToSoft(x));
            if (Same(expected, actual)) continue;
            ++step.differences;
            if (differing.size() < 2000) differing += name + " " + Hex(y) + " " + Hex(x) + "\n";
        }
        std::printf("%s: %llu samples, %llu differ\n", step.name, static_cast<unsigned long long>(samples),
                    static_cast<unsigned long long>(step.differences));
    }
    EXPECT_TRUE(differing.empty()) << differing;
}
#endif

}  // namespace
}  // namespace velmora
