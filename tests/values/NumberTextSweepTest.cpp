// The number text routines against their step-by-step reference
// (NumberTextReference.h) over many values of each kind that matters.
// VELMORA_NUMBER_TEXT_SWEEP sets how many values of each random kind are
// tried (default 3000); a long run takes tens of millions.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "NumberTextReference.h"
#include "values/NumberText.h"
#include "ValueTestSupport.h"

namespace velmora {
namespace {

using testing::DoubleBits;
using testing::DoubleFromBits;

// An unset, non-numeric, zero or negative setting falls back to 3000, since atol gives 0 for text
// without a leading number.
long SweepCount() {
    const char* text = std::getenv("VELMORA_NUMBER_TEXT_SWEEP");
    const long n = text != nullptr ? std::atol(text) : 0;
    return n > 0 ? n : 3000;
}

// Checks x and -x; stops the test after a few differences.
class TextSweep {
public:
    void Check(double x) {
        CheckOne(x);
        CheckOne(-x);
    }
    int Differences() const { return differences_; }

private:
    // Every difference is counted but only the first ten are printed; the loops run on, and the
    // closing check on Differences() fails the test.
    void CheckOne(double x) {
        const std::string expected = reference::RealText(x);
        if (RealToText(x) == expected) return;
        if (++differences_ <= 10) {
            ADD_FAILURE() << std::hexfloat << x << " gives " << RealToText(x) << ", expected " << expected;
        }
    }
    int differences_ = 0;
};

TEST(RealToTextSweep, RandomBitPatterns) {
    std::mt19937_64 random(1);
    TextSweep sweep;
    for (long i = 0; i < SweepCount(); ++i) {
        const double x = DoubleFromBits(random());
        if (std::isfinite(x)) sweep.Check(x);
    }
    EXPECT_EQ(sweep.Differences(), 0);
}

TEST(RealToTextSweep, ShortDecimals) {
    std::mt19937_64 random(2);
    std::uniform_int_distribution<int> digits(1, 7), exponent(-30, 30);
    TextSweep sweep;
    for (long i = 0; i < SweepCount(); ++i) {
        const int count = digits(random);
        std::string text;
        for (int d = 0; d < count; ++d) text += static_cast<char>('0' + random() % 10);
        text += "e" + std::to_string(exponent(random));
        // strtod makes the input, so a mistake in TextToReal cannot hide one in RealToText.
        sweep.Check(std::strtod(text.c_str(), nullptr));
    }
    EXPECT_EQ(sweep.Differences(), 0);
}

TEST(RealToTextSweep, PowersOfTenAndTheirNeighbours) {
    TextSweep sweep;
    // 1e-323 is the lowest power of ten that does not read as zero, and 1e308 the highest that is
    // finite.
    for (int k = -323; k <= 308; ++k) {
        const double p = std::strtod(("1e" + std::to_string(k)).c_str(), nullptr);
        double up = p, down = p;
        sweep.Check(p);
        for (int step = 0; step < 6; ++step) {
            up = std::nextafter(up, INFINITY);
            // Stepping towards 0.0 stops there: 1e-323 is twice the smallest subnormal, so its
            // second step down is already 0 and the later ones check 0 again.
            down = std::nextafter(down, 0.0);
            if (std::isfinite(up)) sweep.Check(up);
            sweep.Check(down);
        }
    }
    // Neighbours of the bounds the scaling works between, and of 1e15,
    // whose 16 digits keep only the last 15.
    for (const double bound : {5e12, 1e13, 1e14, 1e15, 5e13, 5e14}) {
        // The first round checks the bound itself. Near 1e15 neighbours are 0.125 apart, so 400
        // rounds reach about 50 to either side.
        double up = bound, down = bound;
        for (int step = 0; step < 400; ++step) {
            sweep.Check(up);
            sweep.Check(down);
            up = std::nextafter(up, INFINITY);
            down = std::nextafter(down, 0.0);
        }
    }
    EXPECT_EQ(sweep.Differences(), 0);
}

TEST(RealToTextSweep, Integers) {
    std::mt19937_64 random(3);
    TextSweep sweep;
    for (int n = 1; n <= 20000; ++n) sweep.Check(n);
    for (long i = 0; i < SweepCount(); ++i) {
        // A shift of 11 to 60 leaves 53 to 4 bits, so each integer fits a double exactly and short
        // ones occur as well as long ones.
        sweep.Check(static_cast<double>(random() >> (11 + random() % 50)));
    }
    EXPECT_EQ(sweep.Differences(), 0);
}

// Values whose scaled digits end on a half: the 16th digit a 5 with
// nothing behind it, before or after binary scaling.
TEST(RealToTextSweep, HalfwayDigits) {
    std::mt19937_64 random(4);
    std::uniform_int_distribution<std::int64_t> fifteen(100000000000000, 999999999999999);
    TextSweep sweep;
    for (long i = 0; i < SweepCount(); ++i) {
        const std::int64_t k = fifteen(random);
        // k is below 2^50, so the half is exact: 123456789012345.5 has a 5 as its 16th and last
        // digit.
        sweep.Check(static_cast<double>(k) + 0.5);
        // Here the 5 ends a 16-digit integer. The bound keeps k * 10 + 5 below 2^53
        // (9007199254740992), where the conversion is still exact.
        if (k < 900719925474099) sweep.Check(static_cast<double>(k * 10 + 5));
        sweep.Check(std::ldexp(static_cast<double>(k) + 0.5, static_cast<int>(random() % 2000) - 1000));
        sweep.Check(static_cast<double>(k) / 10 + 0.05);
    }
    EXPECT_EQ(sweep.Differences(), 0);
}

TEST(RealToTextSweep, SubnormalsAndTheLargestReals) {
    std::mt19937_64 random(5);
    TextSweep sweep;
    double small = 0.0, large = DBL_MAX;
    for (int step = 0; step < 300; ++step) {
        // Moving before the check skips zero and starts at the smallest subnormal; large moves
        // after its check, so DBL_MAX itself is tried.
        small = std::nextafter(small, 1.0);
        sweep.Check(small);
        sweep.Check(large);
        large = std::nextafter(large, 0.0);
    }
    for (long i = 0; i < SweepCount(); ++i) {
        // An exponent field of 0 makes these subnormals. The shift leaves 52 to 1 fraction bits,
        // so short and long ones occur; a fraction of 0 would be plain zero and becomes 1.
        const std::uint64_t fraction = random() >> (12 + random() % 52);
        sweep.Check(DoubleFromBits(fraction == 0 ? 1 : fraction));
        sweep.Check(DoubleFromBits((std::uint64_t{0x7FE} << 52) | (random() >> 12)));
    }
    EXPECT_EQ(sweep.Differences(), 0);
}

// ---------------------------------------------------------------- reading

// Checks that TextToReal reads `text` as the reference does, faults included.
class ReadSweep {
public:
    // Bit patterns are compared, not values, so 0.0 and -0.0 count as different. A FloatFault of
    // either side becomes "fault" whatever its kind, so the two need only agree that there is one.
    void Check(const std::string& text) {
        std::string got, expected;
        try {
            got = std::to_string(DoubleBits(TextToReal(text)));
        } catch (const FloatFault&) {
            got = "fault";
        }
        try {
            expected = std::to_string(DoubleBits(reference::TextReal(text)));
        } catch (const FloatFault&) {
            expected = "fault";
        }
        if (got != expected && ++differences_ <= 10) {
            ADD_FAILURE() << '"' << text << "\" gives " << got << ", expected " << expected;
        }
    }
    int Differences() const { return differences_; }

private:
    int differences_ = 0;
};

std::string RandomDigits(std::mt19937_64& random, int count) {
    std::string text;
    for (int d = 0; d < count; ++d) text += static_cast<char>('0' + random() % 10);
    return text;
}

TEST(TextToRealSweep, ShortIntegersAndDecimals) {
    std::mt19937_64 random(6);
    ReadSweep sweep;
    for (long i = 0; i < SweepCount(); ++i) {
        const std::string sign = random() % 2 != 0 ? "-" : "";
        const int whole = static_cast<int>(random() % 20);
        const int fraction = static_cast<int>(random() % 20);
        // The same text grows from check to check, as in "-12", "-12.", "-12.5". Either digit run
        // may be empty, so an empty text, a lone sign and a lone point come up too.
        std::string text = sign + RandomDigits(random, whole);
        sweep.Check(text);
        text += '.';
        sweep.Check(text);
        text += RandomDigits(random, fraction);
        sweep.Check(text);
        // Exponents from -350 to 349 push results past both ends of the range, so zeros and
        // overflow faults are compared as well.
        sweep.Check(text + "e" + std::to_string(static_cast<int>(random() % 700) - 350));
    }
    EXPECT_EQ(sweep.Differences(), 0);
}

// Long fractions: the scale of a digit falls through the subnormals to
// zero near the 325th place, and stays zero.
TEST(TextToRealSweep, LongFractions) {
    ReadSweep sweep;
    for (int zeros = 280; zeros <= 420; ++zeros) {
        for (const char* digits : {"1", "7", "9", "25", "4999999999999999999"}) {
            const std::string text = "0." + std::string(static_cast<std::size_t>(zeros), '0') + digits;
            sweep.Check(text);
            sweep.Check("1" + text);
            // The exponent lifts the tail back into the normal range, where bits lost from a
            // subnormal scale show: 280 zeros and a 1 is 1e-281, and e300 makes it 1e19.
            sweep.Check(text + "e300");
        }
    }
    sweep.Check("0." + std::string(1000, '3'));
    sweep.Check("2.5" + std::string(500, '0') + "1e-10");
    EXPECT_EQ(sweep.Differences(), 0);
}

// The texts RealToText writes read back through the same steps.
TEST(TextToRealSweep, TextsOfRandomReals) {
    std::mt19937_64 random(7);
    ReadSweep sweep;
    for (long i = 0; i < SweepCount() / 4; ++i) {
        // A 53-bit integer times 2^-150 to 2^49 stays below 2^102, so no text overflows on
        // reading.
        const double x = std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 200) - 150);
        sweep.Check(RealToText(x));
    }
    EXPECT_EQ(sweep.Differences(), 0);
}

}  // namespace
}  // namespace velmora
