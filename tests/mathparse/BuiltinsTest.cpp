/*
 * Checks the formula engine's built-in names from three sides. Tables of formulas go through
 * Evaluate, which runs each in a fresh element, and the outcome, value or error position is
 * compared with the row. Trigonometric results are also held against binary128 references computed
 * from the same rounded argument. The last tests call LookupName and Exp directly, bypassing the
 * element. Tests share only constants and helpers, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <math.h>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "mathparse/Builtins.h"
#include "mathparse/ExtendedMath.h"
#include "values/arithmetic/Extended.h"
#include "values/NumberText.h"

namespace velmora::testing {
namespace {

// The double nearest to pi. Rows without a tolerance compare against it exactly, so the engine's
// pi must be this same double.
constexpr double kPi = 3.141592653589793;

// One table row. The outcome decides which fields count: value and tolerance for a Value row,
// where for the two error outcomes.
struct Case {
    std::string formula;
    Outcome outcome;
    double value;       // expected value
    double tolerance;   // 0: exact
    const char* where;  // line:column of an error
    bool degrees = false;
};

// V and D build rows that expect a value and differ only in the angle mode. Leaving out the
// tolerance asks for exact equality, which suits results such as cos(0) = 1 but not most rounded
// ones.
Case V(std::string f, double v, double tol = 0) { return {std::move(f), Outcome::Value, v, tol, ""}; }
Case D(std::string f, double v, double tol = 0) { return {std::move(f), Outcome::Value, v, tol, "", true}; }
// S expects a syntax error and C a calculation error. Their zero value and tolerance are never
// compared.
Case S(std::string f, const char* where) { return {std::move(f), Outcome::Syntax, 0, 0, where}; }
Case C(std::string f, const char* where) { return {std::move(f), Outcome::Calculation, 0, 0, where}; }

void PrintTo(const Case& c, std::ostream* os) { *os << "\"" << c.formula << "\"" << (c.degrees ? " (degrees)" : ""); }

class Builtin : public ::testing::TestWithParam<Case> {};

TEST_P(Builtin, EvaluatesAsTheTableSays) {
    const Case& c = GetParam();
    const Evaluation e = Evaluate(c.formula, c.degrees);
    // One side is wrapped in std::string so that the texts are compared, not two pointers. A wrong
    // outcome ends the test here, because the value or position would then mean nothing.
    ASSERT_EQ(Name(e.outcome), std::string(Name(c.outcome))) << c.formula << " at " << e.where;
    if (c.outcome != Outcome::Value) {
        EXPECT_EQ(e.where, c.where) << c.formula;
    } else if (c.tolerance == 0) {
        EXPECT_EQ(e.value, c.value) << c.formula;
    } else {
        EXPECT_NEAR(e.value, c.value, c.tolerance) << c.formula;
    }
}

INSTANTIATE_TEST_SUITE_P(Constants, Builtin, ::testing::Values(
    V("pi", kPi), V("PI", kPi), V("Pi", kPi), V("e", 2.718281828459045), V("E", 2.718281828459045),
    S("pi(1)", "1:3"), S("e 1", "1:3"), V("pi*2", 2 * kPi)));

// In the C rows here the fault is reported at the closing bracket: ctg(0) fails at column 6.
// Arguments from 2^63, about 9.22e18, mark a change: at 1e19 sine and cosine give 0, while tg and
// ctg fail. In degrees the limit applies after conversion, so 1e21 degrees, about 1.7e19 radians,
// also gives 0. The tolerance of 1 for sin(9.2e18) is loose because ExactReduction checks that
// argument closely.
INSTANTIATE_TEST_SUITE_P(Trigonometry, Builtin, ::testing::Values(
    V("cos(0)", 1), V("sin(pi/2)", 1), V("Sin(0)", 0), V("COS(pi)", -1), V("tg(pi/4)", 1, 1e-15),
    V("ctg(pi/4)", 1, 1e-15), V("arctg(1)*4", kPi, 1e-15), V("arcctg(0)", kPi / 2),
    V("arcctg(-1)", 3 * kPi / 4, 1e-15), V("arctg(-1)", -kPi / 4, 1e-15), V("arccos(-1)", kPi),
    V("arccos(1)", 0), V("arcsin(-1)", -kPi / 2), V("arccos(0.5)", kPi / 3, 1e-15),
    V("cos(1e19)", 0), V("sin(-1e19)", 0), V("sin(9.2e18)", std::sin(9.2e18), 1),
    D("sin(90)", 1, 1e-15), D("cos(60)", 0.5, 1e-15), D("arcsin(1)", 90, 1e-13), D("arctg(1)", 45, 1e-13),
    D("atan(1, 1)", 45, 1e-13), D("arccos(-1)", 180, 1e-13), D("cos(1e21)", 0),
    C("ctg(0)", "1:6"), C("tg(1e19)", "1:8"), C("ctg(1e19)", "1:9"), C("arcsin(2)", "1:9"),
    C("arccos(-1.5)", "1:12"), C("arcsin(1.0000000000000002)", "1:26")));

// Sine, cosine and tangent near multiples of pi and for large arguments,
// against binary128 functions of the same extended argument x·k, whose
// reduction is exact: the result must lie within one unit in the last place
// of the 64-bit real.
struct TrigCase {
    const char* function;
    const char* argument;
    bool degrees;
};

void PrintTo(const TrigCase& c, std::ostream* os) {
    *os << c.function << "(" << c.argument << ")" << (c.degrees ? " (degrees)" : "");
}

_Float128 ReferenceTrig(const std::string& function, double x, bool degrees) {
    // The engine's argument, x·k in the extended format, exactly in binary128.
    const Extended t = Extended(x) * Extended(degrees ? mathparse::kDegree : 1.0);
    const Extended magnitude = Abs(t);
    // The significand is a 64-bit integer whose top bit weighs 2^BinaryExponent, hence the 63: for
    // 1.0 it is 2^63 with exponent 0, giving 2^63 · 2^-63 = 1. Binary128 holds 113 significant
    // bits, so nothing is rounded. The sign is put back afterwards.
    _Float128 r = ldexpf128(static_cast<_Float128>(Significand(magnitude)), BinaryExponent(magnitude) - 63);
    if (t < Extended(0.0)) r = -r;
    if (function == "sin") return sinf128(r);
    if (function == "cos") return cosf128(r);
    if (function == "tg") return tanf128(r);
    // Any other name is taken as ctg.
    return cosf128(r) / sinf128(r);
}

class ExactReduction : public ::testing::TestWithParam<TrigCase> {};

TEST_P(ExactReduction, AgreesWithTheExactlyReducedFunction) {
    const TrigCase& c = GetParam();
    // Evaluated without degrees, since ReferenceTrig applies the conversion itself.
    const Evaluation argument = Evaluate(c.argument);
    ASSERT_EQ(argument.outcome, Outcome::Value) << c.argument;
    const Evaluation e = Evaluate(std::string(c.function) + "(" + c.argument + ")", c.degrees);
    ASSERT_EQ(e.outcome, Outcome::Value);
    const double expected = static_cast<double>(ReferenceTrig(c.function, argument.value, c.degrees));
    // The gap from |expected| to the next double further from zero. It shrinks with the result:
    // about 2.2e-16 at 1, but about 2.5e-32 for sin(pi), so an absolute error that is harmless
    // near 1 fails here.
    const double ulp = std::nextafter(std::fabs(expected), INFINITY) - std::fabs(expected);
    EXPECT_LE(std::fabs(e.value - expected), ulp) << e.value << " against " << expected;
}

// Arguments chosen to cancel heavily in the reduction: 355 lies within about 3e-5 of 113·pi, and
// 103993 within 2e-5 of 33102·pi. The largest stay below 2^63 radians; 5.2e20 degrees is about
// 9.08e18.
INSTANTIATE_TEST_SUITE_P(Trigonometry, ExactReduction, ::testing::Values(
    TrigCase{"sin", "pi", false}, TrigCase{"sin", "-pi", false}, TrigCase{"sin", "2*pi", false},
    TrigCase{"sin", "1000*pi", false}, TrigCase{"cos", "pi/2", false}, TrigCase{"cos", "3*pi/2", false},
    TrigCase{"tg", "pi", false}, TrigCase{"tg", "pi/2", false}, TrigCase{"ctg", "pi/2", false},
    TrigCase{"ctg", "pi", false}, TrigCase{"sin", "355", false}, TrigCase{"sin", "103993", false},
    TrigCase{"cos", "1e12", false}, TrigCase{"sin", "1e12", false}, TrigCase{"sin", "1e15", false},
    TrigCase{"tg", "1e17", false}, TrigCase{"ctg", "1e18", false}, TrigCase{"sin", "9.2e18", false},
    TrigCase{"cos", "-7.5e18", false}, TrigCase{"sin", "180", true}, TrigCase{"cos", "90", true},
    TrigCase{"tg", "180", true}, TrigCase{"ctg", "90", true}, TrigCase{"sin", "1e14", true},
    TrigCase{"cos", "3.6e16", true}, TrigCase{"tg", "5.2e20", true}, TrigCase{"sin", "-5.2e20", true}));

// The double pi falls short of the true pi by about 1.22e-16, and the sine of that argument is
// this remainder, not 0. For pi/2 the remainder is half as large.
TEST(ExactReduction, SineOfPiPrintsTheTrueValue) {
    const Evaluation e = Evaluate("sin(pi)");
    EXPECT_EQ(RealToText(e.value), "0.000000000000000122464679914735");
    EXPECT_EQ(RealToText(Evaluate("cos(pi/2)").value), "0.0000000000000000612323399573677");
}

// The limits are not symmetric: th(-400) is -1 but th(400) is a calculation error; e^800 is beyond
// the double range, while e^-800 vanishes. The tolerance 1e293 for ch(709) is about 20 units in
// the last place of 4.1e307.
INSTANTIATE_TEST_SUITE_P(Hyperbolic, Builtin, ::testing::Values(
    V("ch(0)", 1), V("sh(0)", 0), V("th(0)", 0), V("sh(1)", 1.1752011936438014, 1e-15),
    V("ch(1)", 1.5430806348152437, 1e-15), V("th(1)", 0.7615941559557649, 1e-15),
    V("cth(1)", 1.3130352854993312, 1e-15), V("th(-400)", -1), V("arcsh(0)", 0), V("arcch(1)", 0),
    V("arcsh(1)", 0.881373587019543, 1e-15), V("arcch(2)", 1.3169578969248166, 1e-15),
    V("arcth(0.5)", 0.5493061443340549, 1e-15), V("arccth(2)", 0.5493061443340549, 1e-15),
    V("ch(709)", 4.109203730777486e307, 1e293),
    C("ch(710)", "1:7"), C("sh(-720)", "1:8"), C("ch(-746)", "1:8"), C("th(400)", "1:7"), C("cth(0)", "1:6"),
    C("cth(400)", "1:8"), C("arcch(0.5)", "1:10"), C("arcch(-1)", "1:9"), C("arcch(-2)", "1:9"),
    C("arcsh(-1e10)", "1:12"), C("arcth(1)", "1:8"), C("arcth(-1)", "1:9"), C("arcth(2)", "1:8"),
    C("arccth(1)", "1:9"), C("arccth(-1)", "1:10"), C("arccth(0.5)", "1:11")));

// log takes the base first, so log(2, 8) is 3. A bad base is reported at the closing bracket too,
// after both values are read. Too small a result of exp becomes 0, too large a one is an error. A
// wrong number of values is a syntax error at the token found instead: the bracket in log(8), the
// second comma in log(2, 8, 3).
INSTANTIATE_TEST_SUITE_P(Logarithms, Builtin, ::testing::Values(
    V("lg(1000)", 3), V("lg(1)", 0), V("ln(1)", 0), V("ln(e)", 1, 1e-15), V("exp(0)", 1),
    V("exp(1)", 2.718281828459045, 4.5e-16), V("exp(-1)", 0.36787944117144233, 1e-16),
    V("exp(709)", 8.218407461554972e307, 1e293), V("exp(-800)", 0), V("log(2, 8)", 3, 1e-15),
    V("log(10, 0.001)", -3, 1e-15), V("lg(433)", 2.6364878963533656, 1e-15),
    C("ln(0)", "1:5"), C("lg(-1)", "1:6"), C("exp(710)", "1:8"), C("log(1, 5)", "1:9"),
    C("log(0, 5)", "1:9"), C("log(-2, 5)", "1:10"), C("log(2, 0)", "1:9"), C("log(2, -8)", "1:10"),
    S("log(8)", "1:6"), S("log(2, 8, 3)", "1:9"), S("atan(1)", "1:7"), S("atan(1, 2, 3)", "1:10")));

// odd and even round to the nearest whole first, ties to even: 2.5 becomes 2 and 3.5 becomes 4, so
// both are even. atan takes y before x. In sqrt(-1, 2) the calculation error wins, because the
// fault arises at the comma before the missing bracket is noticed.
INSTANTIATE_TEST_SUITE_P(Arithmetic, Builtin, ::testing::Values(
    V("sqr(3)", 9), V("sqr(-1.5)", 2.25), V("sqrt(16)", 4), V("sqrt(2)", 1.4142135623730951), V("sqrt(0)", 0),
    V("abs(-3)", 3), V("abs(2)", 2), V("sign(-7)", -1), V("sign(0)", 0), V("sign(0.1)", 1),
    V("odd(3)", 1), V("odd(2.5)", 0), V("odd(-1)", 1), V("even(-1)", 0), V("even(3.5)", 1),
    V("atan(1, 0)", kPi / 2), V("atan(0, -1)", kPi), V("atan(0, 0)", 0), V("atan(-1, -1)", -3 * kPi / 4, 1e-15),
    V("min(3, 1, 2)", 1), V("max(3, 1, 2)", 3), V("min(2, 2)", 2), V("max(-1, -2)", -1),
    V("min(1 < 2, 0)", 0), V("max(not 0, 0 or 0)", 1),
    C("sqr(1e200)", "1:10"), C("sqrt(-1)", "1:8"), C("odd(1e19)", "1:9"), C("even(-1e19)", "1:11"),
    C("sqrt(-1, 2)", "1:8"), S("min(5)", "1:6"), S("max(1, 2", "1:9")));

// The optional second value is the step: trunc(17, 5) takes 3.4 to 3 and returns 15. A negative
// step swaps the directions: floor(2.5, -1) takes -2.5 down to -3 and returns 3. A zero step
// leaves the value unchanged, with a fraction of 0. The size limit concerns the quotient, so
// round(1e30, 1e20) passes with 1e10 while ceil(1, 1e-320) fails.
INSTANTIATE_TEST_SUITE_P(Stepped, Builtin, ::testing::Values(
    V("round(2.5)", 2), V("round(3.5)", 4), V("round(-2.5)", -2), V("round(1234.5678, 0.01)", 1234.57, 1e-9),
    V("trunc(-2.7)", -2), V("trunc(2.7)", 2), V("floor(-2.5)", -3), V("ceil(-2.5)", -2), V("floor(2)", 2),
    V("ceil(2)", 2), V("ceil(2.1)", 3), V("frac(-2.5)", -0.5), V("frac(7, 2)", 1), V("round(5, 0)", 5),
    V("frac(5, 0)", 0), V("trunc(5, 0)", 5), V("floor(2.5, -1)", 3), V("ceil(2.5, -1)", 2),
    V("trunc(17, 5)", 15), V("round(1e30, 1e20)", 1e30, 1e15), V("frac(1e30)", 0),
    C("trunc(1e19)", "1:11"), C("round(-1e19)", "1:12"), C("floor(1e19)", "1:11"), C("ceil(1, 1e-320)", "1:15"),
    S("round(1, 2, 3)", "1:11")));

// A missing token at the end of the text is reported one column past it: "cos" fails at column 4.
INSTANTIATE_TEST_SUITE_P(Syntax, Builtin, ::testing::Values(
    S("cos(1, 2)", "1:6"), S("cos 1", "1:5"), S("cos()", "1:5"), S("cos", "1:4"), S("cos(1", "1:6"),
    S("and(1)", "1:1"), S("div", "1:1"), S("mod(4, 2)", "1:1"), S("1 + xor", "1:5"), S("not", "1:4"),
    S("frac(1,)", "1:8"), S("min(,1)", "1:5"),
    // A Cyrillic name is never built in; with no FuncArg it is unknown.
    S("\xF1\xE8\xED(0)", "1:1"), S("\xD1\xC8\xCD(0)", "1:1")));

TEST(Builtins, NameTableResolvesEveryNameAndNothingElse) {
    using mathparse::LookupName;
    using mathparse::Name;
    const char* names[] = {"cos", "sin", "tg", "ctg", "arccos", "arcsin", "arctg", "arcctg", "ch", "sh",
                           "th", "cth", "arcch", "arcsh", "arcth", "arccth", "lg", "ln", "exp", "sqr",
                           "sqrt", "abs", "sign", "odd", "even", "frac", "trunc", "round", "floor", "ceil",
                           "log", "atan", "min", "max", "and", "or", "xor", "not", "div", "mod", "pi", "e"};
    // The order of the list is the numbering of the enumeration, starting at 1. A new name must go
    // in at its enumerator's place, and the bound 42 must grow with it.
    for (int i = 0; i < 42; ++i) {
        EXPECT_EQ(static_cast<int>(LookupName(names[i])), i + 1) << names[i];
    }
    for (const char* other : {"", "co", "coss", "Cos", "pie", "ee", "arccoss", "x", "sin2", "a", "sqrtt",
                              "arcsinh", "_cos", "\xF1\xE8\xED"}) {
        EXPECT_EQ(LookupName(other), Name::Unknown) << other;
    }
}

// e^t by the general steps: the nearest whole n of t log2 e by the
// arithmetic's rounding, 2^f - 1 of the rest, and the general scaling by
// 2^n. The engine's Exp takes cheaper steps where they give the same.
Extended ExpByGeneralSteps(Extended t) {
    const Extended u = t * MakeExtended(0xB8AA3B295C17F0BCULL, -63);
    const Extended n = RoundToWhole(u);
    const Extended twoF = Exp2Minus1(u - n) + kOne;
    // Clamped before the conversion to an integer, which could not hold n for t = 1e300. The
    // exponents of the format end near 16384 either way, so 2^20000 already overflows and 2^-20000
    // already vanishes.
    const Extended limit = MakeExtended(20000, 0);
    const Extended scale = n < -limit ? -limit : n > limit ? limit : n;
    return ScaleByTwo(twoF, static_cast<int>(WholeToInt64(scale)));
}

// Copies the first eight bytes of the object; memcpy avoids reading it through an unrelated
// pointer type.
std::uint64_t Low64(Extended x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// Where the way 2^n is applied changes (within and beyond 1022), where the
// whole part of t log2 e is large (next to 2^62), around zero and the ends
// of the range, and at random.
TEST(Exp, CheaperStepsGiveWhatTheGeneralStepsGive) {
    // 0.34657… is half of ln 2, where n turns from 0 to 1. 11356 lies just under 16384·ln 2, and
    // 3.2e18 gives a u slightly above 2^62.
    std::vector<Extended> operands = {Extended(0.0), -Extended(0.0), Extended(1e-30), Extended(-1e-30),
                                      Extended(0.34657359027997264), Extended(-0.34657359027997264),
                                      Extended(1.0), Extended(-1.0), Extended(708.0), Extended(-708.0),
                                      Extended(710.0), Extended(-745.0), Extended(11356.0), Extended(-11400.0),
                                      Extended(12000.0), Extended(-12000.0), Extended(3.2e18), Extended(-3.2e18),
                                      Extended(1e300), Extended(-1e300)};
    // n = 1022, 1023 and their negatives, and the halves between.
    const Extended ln2 = MakeExtended(0xB17217F7D1CF79ACULL, -64);
    for (const int k : {1021, 1022, 1023, 1024}) {
        for (const double d : {-0.5, -0.25, 0.0, 0.25, 0.5}) {
            operands.push_back((Extended(k) + Extended(d)) * ln2);
            operands.push_back(-(Extended(k) + Extended(d)) * ln2);
        }
    }
    // u = t log2 e next to 2^62.
    const Extended twoTo62 = MakeExtended(1, 62);
    for (const double d : {-4096.0, -1.0, 0.0, 1.0, 4096.0}) {
        operands.push_back((twoTo62 + Extended(d)) * ln2);
        operands.push_back(-(twoTo62 + Extended(d)) * ln2);
    }
    // A fixed seed gives the same operands on every run, so a failure can be repeated. The product
    // wraps modulo 2^64 as the generator needs, and the top 53 bits fill a double exactly.
    std::uint64_t state = 0x5EEDE;
    for (int i = 0; i < 4000; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const double unit = static_cast<double>(state >> 11) * 0x1p-53;  // [0, 1)
        // Odd rounds stay within ±800, around the range of double results; even ones spread over
        // ±12000, past both ends of the extended range.
        operands.push_back(Extended(i % 2 ? unit * 1600.0 - 800.0 : unit * 24000.0 - 12000.0));
    }
    for (const Extended t : operands) {
        const Extended got = mathparse::Exp(t), expected = ExpByGeneralSteps(t);
        const double shown = ToDouble(t);
        // Bits, exponent and sign are compared separately, so a difference in the last bit, which
        // rounding to double would hide, still fails.
        EXPECT_EQ(Low64(got), Low64(expected)) << "e^" << shown;
        EXPECT_EQ(BinaryExponent(Abs(got)), BinaryExponent(Abs(expected))) << "e^" << shown;
        EXPECT_EQ(got < Extended(0.0), expected < Extended(0.0)) << "e^" << shown;
    }
}

}  // namespace
}  // namespace velmora::testing
