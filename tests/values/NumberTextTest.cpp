#include "values/NumberText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "values/FloatFault.h"
#include "ValueTestSupport.h"

namespace velmora {
namespace {

using testing::DoubleBits;

// ---------------------------------------------------------------- integers

TEST(IntToText, Table) {
    const struct {
        std::int32_t n;
        const char* text;
    } rows[] = {
        {0, "0"},
        {7, "7"},
        {-7, "-7"},
        {1000, "1000"},
        {-90, "-90"},
        {2147483647, "2147483647"},
        {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
    };
    for (const auto& row : rows) EXPECT_EQ(IntToText(row.n), row.text) << row.n;
}

TEST(TextToInt, Table) {
    const struct {
        const char* text;
        std::int32_t n;
    } rows[] = {
        {"", 0},
        {"0", 0},
        {"433", 433},
        {"-90", -90},
        {"+5", 5},
        {" 5", 0},           // a leading space ends the number at once
        {"-", 0},
        {"+", 0},
        {"12abc", 12},       // trailing characters are ignored
        {"1 2", 1},
        {"--5", 0},          // only one sign
        {"007", 7},
        {"2147483647", 2147483647},
        {"2147483648", std::numeric_limits<std::int32_t>::min()},  // wraps
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"4294967297", 1},
        {"-4294967295", 1},
    };
    for (const auto& row : rows) EXPECT_EQ(TextToInt(row.text), row.n) << '"' << row.text << '"';
}

TEST(HexToInt, Table) {
    const struct {
        const char* text;
        std::int32_t n;
    } rows[] = {
        {"", 0},
        {"$", 0},
        {"$FF", 255},
        {"ff", 255},
        {"aBcD", 0xABCD},
        {"FFFFFFFF", -1},
        {"80000000", std::numeric_limits<std::int32_t>::min()},
        {"123456789", 0x23456789},  // only the last eight digits count
        {"1G", 1},
        {"$$1", 0},                 // one "$" only
        {"-1", 0},                  // no sign
        {" 1", 0},
    };
    for (const auto& row : rows) EXPECT_EQ(HexToInt(row.text), row.n) << '"' << row.text << '"';
}

// ---------------------------------------------------------------- text to real

TEST(TextToReal, LenientScannerTable) {
    const struct {
        const char* text;
        double value;
    } rows[] = {
        {"", 0.0},
        {"-90", -90.0},
        {"433", 433.0},
        {" 1.5", 1.5},
        {"1,5", 15.0},
        {"abc", 0.0},
        {"1.2.3", 1.2},
        {"12abc34", 1234.0},
        {"5-3", 53.0},
        {"--5", -5.0},
        {" -5", 5.0},
        {"+7", 7.0},
        {".5", 0.5},
        {"-.5", -0.5},
        {"1e3", 1000.0},
        {"2.5E-1", 0.25},
        {"1e+2", 100.0},
        {"1e", 1.0},
        {"1e 2", 1.0},
        {"-", -0.0},
        // Plain integers of up to 15 digits are read as one integer; the
        // rows around that length, zeros and a byte that ends the digits.
        {"0", 0.0},
        {"-0", -0.0},
        {"-000", -0.0},
        {"007", 7.0},
        {"-0042", -42.0},
        {"999999999999999", 999999999999999.0},
        {"-999999999999999", -999999999999999.0},
        {"9999999999999999", 1e16},
        {"0000000000000001", 1.0},
        {"12x", 12.0},
        {"-12-3", -123.0},
        {"12345678901234x5", 123456789012345.0},
        {"e5", 0.0},
        {"1e2x5", 100.0},
        {"1.5e1.9", 15.0},   // the exponent is read as an integer
        {"0.1", 0.1},
        {"0.5e1", 5.0},
        {"1e22", 1e22},
        {"1e-2", 0.01},
        {"1e-320", 1e-320},  // subnormal results are kept
        {"1e-400", 0.0},     // below the smallest real: zero, silently
        {"1e-5000", 0.0},    // the power of ten is beyond the extended range
        {"-1e-5000", -0.0},
        {"0e5000", 0.0},
        {"0e2147483647", 0.0},
        {"1e-2147483648", 0.0},
        // Each operation is rounded to extended precision and each stored value
        // to a 64-bit real, the fraction scale included; most of these differ
        // from a correctly rounded reading. Expected values were computed
        // with exact rational arithmetic, rounding the same way step by step.
        {"0.3", 0x1.3333333333334p-2},
        {"12.3456", 0x1.8b0f27bb2fec6p+3},
        {"0.000123456789", 0x1.02e85be111842p-13},
        {"6.02214076e23", 0x1.fe185ca57c516p+78},
        {"123456789012345678901234567890", 0x1.8ee90ff6c373dp+96},
        {"17976931348623157e292", 0x1.ffffffffffffep+1023},
        {"2.2250738585072014e-308", 0x1.0000000000001p-1022},
        {"9007199254740993", 0x1p+53},
        // Integer digits go on past a skipped byte and past leading zeros.
        {"123456789012345,6", 1234567890123456.0},
        {"-0000000000000000000001", -1.0},
        {"3.14159265358979", 0x1.921fb54442d11p+1},
        {"1.7976931348623157e308", DBL_MAX},
        {"4.9406564584124654e-324", 0x0.0000000000001p-1022},
    };
    for (const auto& row : rows) {
        double value = 0.0;
        EXPECT_NO_THROW(value = TextToReal(row.text)) << '"' << row.text << '"';
        EXPECT_EQ(DoubleBits(value), DoubleBits(row.value))
            << '"' << row.text << "\" gives " << value << ", expected " << row.value;
    }
    // 309 integer digits still fit.
    EXPECT_EQ(DoubleBits(TextToReal("1" + std::string(308, '0'))), DoubleBits(0x1.1ccf385ebc89fp+1023));
}

TEST(TextToReal, ValueBeyondRealRangeIsOverflowFault) {
    const std::string digits310 = "1" + std::string(309, '0');
    const std::string rows[] = {
        "1e400",
        "-1e400",
        "1.8e308",
        "0.5e309",
        "1e5000",                     // the power of ten is beyond the extended range
        "0.0000001e2147483647",
        digits310,
        "-" + digits310,
        digits310 + ".5",
    };
    for (const auto& text : rows) {
        try {
            const double value = TextToReal(text);
            ADD_FAILURE() << '"' << text << "\" gave " << value << " without a fault";
        } catch (const FloatFault& fault) {
            EXPECT_EQ(fault.kind(), FloatFault::Overflow) << '"' << text << '"';
        }
    }
}

// ---------------------------------------------------------------- real to text

TEST(RealToText, Table) {
    const struct {
        double x;
        const char* text;
    } rows[] = {
        {433.0, "433"},
        {-90.0, "-90"},
        {20.0, "20"},
        {0.0, "0"},
        {-0.0, "0"},
        {0.5, "0.5"},
        {-0.5, "-0.5"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {12.3456, "12.3456"},
        {0.001, "0.001"},
        {1e-5, "0.00001"},
        {0.1 + 0.2, "0.3"},
        {1e10, "10000000000"},
        {1e14, "100000000000000"},
        {1e15, "1000000000000000"},
        {1e20, "100000000000000000000"},
        {1e-20, "0.00000000000000000001"},
        {99999999999999.9, "100000000000000"},
        {123456789012345678.0, "123456789012346000"},
        {-123.456, "-123.456"},
        {5e12, "5000000000000"},
        {1e13, "10000000000000"},
        {4999999999999.5, "4999999999999.5"},
        {0.000123456789012345678, "0.000123456789012346"},
        // Exact ties at the 15th digit round to even.
        {500000000000.0625, "500000000000.062"},
        {500000000000.1875, "500000000000.188"},
    };
    std::string text(40, '#');  // the form that fills a given string replaces what it held
    for (const auto& row : rows) {
        EXPECT_EQ(RealToText(row.x), row.text) << row.x;
        RealToText(row.x, text);
        EXPECT_EQ(text, row.text) << row.x;
    }
}

TEST(RealToText, NeverUsesAnExponent) {
    EXPECT_EQ(RealToText(1e20).size(), 21u);
    EXPECT_EQ(RealToText(1e-20).size(), 22u);

    const std::string largest = RealToText(DBL_MAX);
    EXPECT_EQ(largest, "179769313486232" + std::string(294, '0'));

    const std::string smallest = RealToText(-std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(smallest, "-0." + std::string(323, '0') + "494065645841247");
}

// The 15 significant digits of printf, laid out the way RealToText lays them out.
std::string PlainFromPrintf(double x) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(x));
    std::string digits;
    digits += buffer[0];
    digits.append(buffer + 2, 14);
    const int n = std::atoi(buffer + 17) + 1;
    std::string text = x < 0 ? "-" : "";
    if (n >= 15) return text + digits + std::string(n - 15, '0');
    std::string body = n > 0 ? digits.substr(0, n) + "." + digits.substr(n)
                             : "0." + std::string(-n, '0') + digits;
    while (body.back() == '0') body.pop_back();
    if (body.back() == '.') body.pop_back();
    return text + body;
}

// How far the exact value lies from a rounding tie at the 15th digit, in
// hundred-thousandths of a unit of that digit.
int DistanceFromTie(double x) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.24e", std::fabs(x));
    const int following = std::atoi(std::string(buffer + 16, 5).c_str());
    return std::abs(following - 50000);
}

// Scaling by ten in extended precision costs at most a few hundredths of a unit
// in the 15th digit, so away from ties the digits are those of printf.
TEST(RealToText, AgreesWithPrintfAwayFromTies) {
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> plain(0.0, 1e6);
    int compared = 0;
    for (int i = 0; i < 40000; ++i) {
        double x;
        if (i % 2 == 0) {
            const std::uint64_t bits = random();
            std::memcpy(&x, &bits, sizeof x);
            if (!std::isfinite(x) || x == 0.0) continue;
        } else {
            x = std::round(plain(random) * 1000.0) / 1000.0;
            if (i % 4 == 1) x = -x;
            if (x == 0.0) continue;
        }
        if (DistanceFromTie(x) <= 5000) continue;
        ++compared;
        ASSERT_EQ(RealToText(x), PlainFromPrintf(x)) << std::hexfloat << x;
    }
    EXPECT_GT(compared, 30000);
}

// ---------------------------------------------------------------- fixed text

TEST(RealToFixedText, CalculatorResultTable) {
    const struct {
        double x;
        const char* text;
    } rows[] = {
        {12.3456, "    12.346"},
        {0.001, "     0.001"},
        {-5.0, "    -5.000"},
        {1e10, "10000000000.000"},
        {1.6e36, " 1.6E+0036"},
        {0.0, "     0.000"},
        {-0.0, "    -0.000"},
        {0.0005, "     0.001"},
        {0.00025, "     0.000"},
        {-0.0004, "    -0.000"},
        {9.9995, "     9.999"},  // its 64-bit value lies just below 9.9995
        {2.0005, "     2.001"},
        {99999.9996, "100000.000"},
        {1234567.891, "1234567.891"},
        {2e36, " 2.0E+0036"},
        {-5.55e40, "-5.5E+0040"},
        {0.183, "     0.183"},
        {15.0, "    15.000"},
        {9.9996, "    10.000"},  // the carry reaches the integer part
        {1e-300, "     0.000"},
        {1e300, " 1.0E+0300"},
        {-DBL_MAX, "-1.8E+0308"},
        {9.96e40, " 1.0E+0041"},  // the carry makes a new lead digit
        {1.29e38, " 1.3E+0038"},  // scaled mantissa of 12.9: lead digit 1
        {1.2e36, "1199999999999999962000000000000000000.000"},  // still fixed: exponent 35
    };
    for (const auto& row : rows) EXPECT_EQ(RealToFixedText(row.x, 10, 3), row.text) << row.x;
}

TEST(RealToFixedText, RoundingRulesTable) {
    const struct {
        double x;
        int width;
        int decimals;
        const char* text;
    } rows[] = {
        // The kept digits round half up on the decimal digit string.
        {2.5, 0, 0, "3"},
        {3.5, 0, 0, "4"},
        {-0.5, 0, 0, "-1"},
        {0.125, 0, 2, "0.13"},
        {0.375, 0, 2, "0.38"},
        {0.4, 0, 0, "0"},
        // The 18 digits behind the lead digit come from m × 10^17 rounded to
        // even: 1 + 2^-18 gives ...562.5 there, kept as ...562.
        {1.000003814697265625, 0, 17, "1.00000381469726562"},
        {1.000011444091796875, 0, 17, "1.00001144409179688"},
        // Beyond the 18 digits only zeros follow.
        {1.0 / 3.0, 0, 20, "0.33333333333333331000"},
        {123.0, 0, 18, "123.000000000000000000"},
        // Width fills on the left and never cuts.
        {1.5, 6, 1, "   1.5"},
        {-1.5, 6, 1, "  -1.5"},
        {123456.0, 3, 0, "123456"},
        {7.0, -4, 0, "7"},
        {7.0, 3, 0, "  7"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(RealToFixedText(row.x, row.width, row.decimals), row.text)
            << row.x << " width " << row.width << " decimals " << row.decimals;
    }
}

TEST(RealToFixedText, WidthAndDecimalsAreLimited) {
    const std::string wide = RealToFixedText(1.0, 1000, 0);
    EXPECT_EQ(wide, std::string(254, ' ') + "1");

    const std::string precise = RealToFixedText(1.0, 0, 300);
    EXPECT_EQ(precise, "1." + std::string(216, '0'));

    const std::string both = RealToFixedText(-0.5, 400, 400);
    ASSERT_EQ(both.size(), 255u);
    EXPECT_EQ(both.substr(0, 36), std::string(36, ' '));
    EXPECT_EQ(both.substr(36, 4), "-0.5");
    EXPECT_EQ(both.substr(40), std::string(215, '0'));
}

// A width below 0 is taken as 0, down to the bottom of the 32-bit range that
// ConvertorEx hands on unchecked; the routine never fails.
TEST(RealToFixedText, WidthBelowZeroIsNoFill) {
    constexpr int kLowest = std::numeric_limits<int>::min();
    const struct {
        double x;
        int width;
        int decimals;
        std::string text;
    } rows[] = {
        {7.0, kLowest, 2, "7.00"},
        {-7.0, -1, 0, "-7"},
        {2e36, kLowest, 3, " 2.0E+0036"},
        {-2e36, kLowest + 7, 0, "-2.0E+0036"},
        {12345.0, kLowest, -1, " 1.2E+0004"},
        {0.001, -9, kLowest, " 1.0E-0003"},
        {1.5, kLowest, std::numeric_limits<int>::max(), "1.5" + std::string(215, '0')},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(RealToFixedText(row.x, row.width, row.decimals), row.text)
            << row.x << " width " << row.width << " decimals " << row.decimals;
    }
    EXPECT_EQ(RealToFixedText(1.0, std::numeric_limits<int>::max(), 0), std::string(254, ' ') + "1");
}

TEST(RealToFixedText, ScientificFormTable) {
    const struct {
        double x;
        int width;
        int decimals;
        const char* text;
    } rows[] = {
        // Width 10 and less: two digits, no fill.
        {2e36, 10, 0, " 2.0E+0036"},
        {2e36, 4, 0, " 2.0E+0036"},
        {-2e36, 0, 0, "-2.0E+0036"},
        // Width 26 and more: eighteen digits, then fill to the width.
        // (the 64-bit value of 2.5e50 is 2.49999999999999998305...e50)
        {2.5e50, 26, 2, " 2.49999999999999998E+0050"},
        {2.5e50, 30, 2, "     2.49999999999999998E+0050"},
        {2.5e50, 12, 2, " 2.500E+0050"},
        {1.29e38, 26, 3, " 1.28999999999999991E+0038"},
        {1e300, 14, 0, " 1.00000E+0300"},
        // A negative decimal count asks for the scientific form at any magnitude.
        {12345.0, 10, -1, " 1.2E+0004"},
        {-12345.0, 12, -1, "-1.235E+0004"},  // half up on the digit string
        {5.0, 10, -1, " 5.0E+0000"},
        {0.0, 10, -1, " 0.0E+0000"},
        {-0.0, 10, -1, "-0.0E+0000"},
        {0.001, 10, -1, " 1.0E-0003"},
        {0.000987, 11, -1, " 9.87E-0004"},
        {1.5e-10, 10, -1, " 1.5E-0010"},
        {0.96, 10, -1, " 9.6E-0001"},
        {0.996, 10, -1, " 1.0E+0000"},
        {4.9406564584124654e-324, 12, -1, " 4.941E-0324"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(RealToFixedText(row.x, row.width, row.decimals), row.text)
            << row.x << " width " << row.width << " decimals " << row.decimals;
    }
}

// How far the exact value of x lies from a rounding tie after `decimals`
// decimals, in ten-thousandths of a unit of the last kept digit.
int FixedDistanceFromTie(double x, int decimals) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals + 6, std::fabs(x));
    const std::string text = buffer;
    const int following = std::atoi(text.substr(text.size() - 6, 4).c_str());
    return std::abs(following - 5000);
}

// Up to about 15 kept digits the digit string is exact enough that, away from
// ties, the text is the correctly rounded one that printf gives.
TEST(RealToFixedText, AgreesWithPrintfAwayFromTies) {
    std::mt19937_64 random(77);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> magnitude(-8, 8);
    std::uniform_int_distribution<int> decimalCount(0, 5);
    std::uniform_int_distribution<int> widthCount(0, 20);
    int compared = 0;
    for (int i = 0; i < 20000; ++i) {
        double x = unit(random) * std::pow(10.0, magnitude(random));
        if (i % 3 == 0) x = -x;
        const int decimals = decimalCount(random);
        const int width = widthCount(random);
        if (FixedDistanceFromTie(x, decimals) <= 100) continue;
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, x);
        ++compared;
        ASSERT_EQ(RealToFixedText(x, width, decimals), buffer)
            << std::hexfloat << x << " width " << width << " decimals " << decimals;
    }
    EXPECT_GT(compared, 19000);
}

// The scientific form shows d = width - 8 significant digits, correctly
// rounded away from ties, with the exponent as four digits.
TEST(RealToFixedText, ScientificAgreesWithPrintfAwayFromTies) {
    std::mt19937_64 random(4242);
    std::uniform_real_distribution<double> unit(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-307, 307);
    std::uniform_int_distribution<int> widthCount(10, 23);
    int compared = 0;
    for (int i = 0; i < 20000; ++i) {
        const int e = exponent(random);
        const double x = unit(random) * std::pow(10.0, e);
        const bool large = x >= 1e37;
        const int width = widthCount(random);
        const int d = width - 8;
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*e", d + 5, x);
        const int following = std::atoi(std::string(buffer + d + 1, 4).c_str());
        if (std::abs(following - 5000) <= 100) continue;
        std::snprintf(buffer, sizeof buffer, "%.*E", d - 1, x);
        const char* mark = std::strchr(buffer, 'E');
        char expected[64];
        std::snprintf(expected, sizeof expected, " %.*sE%c%04d", static_cast<int>(mark - buffer), buffer,
                      mark[1], std::abs(std::atoi(mark + 1)));
        ++compared;
        // Magnitudes of 1e37 and more take the scientific form by themselves.
        ASSERT_EQ(RealToFixedText(x, width, large ? 3 : -1), expected)
            << std::hexfloat << x << " width " << width;
    }
    EXPECT_GT(compared, 19000);
}

}  // namespace
}  // namespace velmora
