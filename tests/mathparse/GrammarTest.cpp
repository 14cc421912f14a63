/*
 * Evaluates formulas as text and checks the outcome of each: an exact value, or the kind of error
 * with its line and column. Most checks are table rows that one parameterised test passes to
 * Evaluate. The rest build long or deeply nested formulas, compare repeated calculations with
 * fresh threads, or drive a MathParse directly for the length limit. In the error rows a
 * calculation error is mostly placed at the token after the failing operand, while a syntax error
 * is placed at the token that does not fit.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "EngineTestSupport.h"
#include "values/NumberText.h"

namespace velmora::testing {
namespace {

// Which of the last two fields counts depends on the outcome: the test reads value just for
// Outcome::Value and where just for the two errors.
struct Case {
    std::string formula;
    Outcome outcome;
    double value;       // for Outcome::Value, compared exactly
    const char* where;  // line:column for the errors
};

Case V(std::string f, double v) { return {std::move(f), Outcome::Value, v, ""}; }
Case S(std::string f, const char* where) { return {std::move(f), Outcome::Syntax, 0, where}; }
Case C(std::string f, const char* where) { return {std::move(f), Outcome::Calculation, 0, where}; }

// GoogleTest finds this by argument lookup and names a failing row by its formula instead of
// dumping the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << "\"" << c.formula << "\""; }

class Grammar : public ::testing::TestWithParam<Case> {};

TEST_P(Grammar, EvaluatesAsTheTableSays) {
    const Case& c = GetParam();
    const Evaluation e = Evaluate(c.formula);
    // The outcome is asserted first, because value and position mean nothing when the kind
    // differs. The std::string makes the comparison one of text.
    ASSERT_EQ(Name(e.outcome), std::string(Name(c.outcome))) << c.formula << " at " << e.where;
    if (c.outcome == Outcome::Value) {
        EXPECT_EQ(e.value, c.value) << c.formula;
        // The values 0.0 and -0.0 compare equal, so the sign needs its own check; the row "-0"
        // expects -0.0.
        EXPECT_EQ(std::signbit(e.value), std::signbit(c.value)) << c.formula;
    } else {
        EXPECT_EQ(e.where, c.where) << c.formula;
    }
}

// Several rows differ from common habits. A shift binds tighter than a power or a sum: 2^1<<2 is
// 2^(1<<2) = 16 and 1+2<<1 is 1+4 = 5. A power binds tighter than a leading sign, so -2^2 is -4,
// and "not" covers a whole comparison, so not 1 < 2 is 0.
INSTANTIATE_TEST_SUITE_P(Precedence, Grammar, ::testing::Values(
    V("1+2*3", 7), V("2*3^2", 18), V("2^3^2", 64), V("-2^2", -4), V("2^1<<2", 16),
    V("1+2<<1", 5), V("1 < 2 and 3", 1), V("not 1 < 2", 0), V("1 + 2 = 3", 1),
    V("6 & 3 ^ 2", 4), V("2 ^ 3 & 1", 2), V("2*3<<1", 12), V("2*3 mod 4", 2),
    V("1=1 and 2=3", 0), V("not 0 and 0", 0), V("(1+2)*3", 9)));

// Operators of one level group from the left, powers included: 2^2^3 is 4^3 = 64, not 2^8. The
// words "and" and "or" share a level, so 1 or 0 and 0 is (1 or 0) and 0 = 0.
INSTANTIATE_TEST_SUITE_P(Associativity, Grammar, ::testing::Values(
    V("1-2-3", -4), V("8/4/2", 1), V("100 div 10 div 3", 3), V("7 mod 4 * 2", 6),
    V("1 or 0 and 0", 0), V("1 xor 1 xor 1", 1), V("1<<2<<3", 32), V("16>>2>>1", 2),
    V("6 & 3 | 8", 10), V("2^2^3", 64)));

// A sign may open a formula, a bracket, the right side of a comparison or the operand of "not".
// Directly after an arithmetic or bit operator, or after another sign, it is a syntax error at the
// sign.
INSTANTIATE_TEST_SUITE_P(Signs, Grammar, ::testing::Values(
    V("-3", -3), V("+3", 3), V("2*(-3)", -6), V("1<-2", 0), V("not -1", 0),
    V("-7 div 2", -3), V("-0", -0.0),
    S("2*-3", "1:3"), S("2^-1", "1:3"), S("1--2", "1:3"), S("~-1", "1:2"), S("- -1", "1:3"),
    S("1&-1", "1:3")));

// Any nonzero operand counts as true and the answer is 0 or 1. Both sides are calculated, so 0 and
// 1/0 fails although the left side already settles it.
INSTANTIATE_TEST_SUITE_P(Logic, Grammar, ::testing::Values(
    V("1 and 2", 1), V("0 or 0", 0), V("0 or 3", 1), V("3 xor 0", 1), V("3 xor 4", 0),
    V("not 0", 1), V("not 3", 0), V("1 AND 0", 0), V("-0 or 0", 0), V("NOT 0", 1),
    C("0 and 1/0", "1:10"), S("not not 1", "1:5"), S("1 + not 0", "1:5"), S("1 and", "1:6")));

// A chain holds when every neighbouring pair holds. 3>2>1 gives 1, where comparing the first
// answer, 1, with 1 would give 0. Later operands are still calculated after a pair has failed,
// hence the error in 3<2<1/0.
INSTANTIATE_TEST_SUITE_P(Chains, Grammar, ::testing::Values(
    V("1<2<3", 1), V("3>2>1", 1), V("1<3>2", 1), V("2=2=1", 0), V("1<>2<>1", 1),
    V("1<=1>=1", 1), V("3<2<1", 0), V("0=-0", 1), C("3<2<1/0", "1:8"), S("1<", "1:3")));

// Operands are first rounded to whole numbers, halves to even: 2.5 becomes 2, 3.5 becomes 4, and a
// divisor of 0.4 becomes 0 and fails. The quotient is cut towards zero and the remainder takes the
// sign of the dividend. The lowest 64-bit integer divided by -1 must give itself, a case in which
// plain C++ division overflows.
INSTANTIATE_TEST_SUITE_P(Integers, Grammar, ::testing::Values(
    V("7 div 2", 3), V("(-7) div 2", -3), V("7 mod (-2)", 1), V("(-7) mod 2", -1),
    V("2.5 div 1", 2), V("3.5 div 1", 4), V("(-2.5) div 1", -2), V("7 DIV 2", 3), V("7 Mod 4", 3),
    V("(-2^63) div (-1)", -9223372036854775808.0),
    V("(-2^63) mod (-1)", 0), V("(-2^63) div 1", -9223372036854775808.0),
    C("7 div 0.4", "1:10"), C("7 mod 0", "1:8"), C("1/0", "1:4"), C("0/0", "1:4"),
    C("9223372036854775808 div 1", "1:26"), C("1 div 9223372036854775808 + 1", "1:27")));

// Right shifts bring in zeros, so (-1)>>60 is 15. Counts past 63 are fixed too: 64 and 127 give 0,
// 128 and 160 leave 1 unchanged, and -1 acts like 255. The sign "!" is the bitwise exclusive or,
// while the word "xor" is logical.
INSTANTIATE_TEST_SUITE_P(Bits, Grammar, ::testing::Values(
    V("5 & 3", 1), V("5 | 3", 7), V("5 ! 3", 6), V("5 xor 3", 0), V("1<<4", 16),
    V("1<<63", -9223372036854775808.0), V("(-1)>>60", 15), V("(-1)>>1", 9223372036854775807.0),
    V("1<<64", 0), V("1<<127", 0), V("1<<128", 1), V("1<<160", 1), V("1<<256", 1),
    V("1<<(-1)", 2147483648.0), V("1<<255", 2147483648.0), V("2.5<<1", 4), V("3.5&7", 4),
    V("~0", -1), V("~5", -6), V("~2.5", -3), V("~1+1", -1), V("~(~1)", 1),
    S("~~1", "1:2"), C("~9223372036854775808", "1:21"), C("1 & 1e19", "1:9")));

// A negative base needs a whole exponent, so (-8)^(1/3) fails. Results too small for a double
// become 0, as in 2^(-1080), but results too large are errors, as in 2^1024.
INSTANTIATE_TEST_SUITE_P(Power, Grammar, ::testing::Values(
    V("(-2)^3", -8), V("(-2)^(-2)", 0.25), V("4^0.5", 2), V("0^0", 1), V("0^0.5", 0),
    V("(-0.5)^(-0)", 1), V("2^(-1074)", 4.9406564584124654e-324), V("2^(-1080)", 0),
    V("2^1023", 0x1p1023), V("(-1)^2147483647", -1), V("2^(-2147483648)", 0),
    C("0^(-1)", "1:7"), C("0^(-0.5)", "1:9"), C("(-8)^(1/3)", "1:11"), C("10^400", "1:7"),
    C("2^1024", "1:7"), C("(-2)^4294967296", "1:16"), C("2^1e19", "1:7"), C("2^0.5e10", "1:9")));

// The logarithm of a power's base is kept for the next power of the same
// base: powers of bases that repeat, differ in the last bit, or fault, in
// one sequence on one thread, must each give what they give alone on a
// thread of their own, where nothing is kept yet.
TEST(PowerBase, KeptLogarithmGivesWhatAFreshOneGives) {
    // The order matters: neighbours of 10 stand between powers of 10, faulting powers stand before
    // valid ones, and -0 stands next to 0, which compares equal to it but has other bits.
    const std::vector<std::string> formulas = {
        "10^300.5", "10^300.5", "10.000000000000002^300.5", "10^300.5", "9.999999999999998^300.5",
        "(-10)^0.5", "10^(-0.5)", "0^(-0.5)", "0^0.5", "10^1e-30",
        "(-0)^0.5", "0^0.5", "2^0.5", "4^0.5", "2^0.5", "1e308^1.5", "1e308^0.5",
    };
    std::vector<Evaluation> inSequence;
    for (const std::string& f : formulas) inSequence.push_back(Evaluate(f));
    for (std::size_t i = 0; i < formulas.size(); ++i) {
        Evaluation alone;
        // Joining at once means that `alone` is complete before it is read.
        std::thread([&] { alone = Evaluate(formulas[i]); }).join();
        ASSERT_EQ(Name(inSequence[i].outcome), std::string(Name(alone.outcome))) << formulas[i];
        // Comparing bytes also tells 0 from -0, which == would not.
        EXPECT_EQ(std::memcmp(&inSequence[i].value, &alone.value, sizeof alone.value), 0)
            << formulas[i] << ": " << inSequence[i].value << " and alone " << alone.value;
        EXPECT_EQ(inSequence[i].where, alone.where) << formulas[i];
    }
}

// A literal that is too large fails at its own start, 1:1, while an overflowing operator fails
// behind its right operand.
INSTANTIATE_TEST_SUITE_P(Overflow, Grammar, ::testing::Values(
    C("1e308*10", "1:9"), C("1e308+1e308", "1:12"), C("-1e308-1e308", "1:13"), C("1e308/1e-10", "1:12"),
    C("1e400", "1:1"), V("1e-400", 0)));

// Hexadecimal literals keep their low 32 bits as a signed number: $FFFFFFFF is -1 and $100000000
// is 0. Just the small x makes a prefix, so 0X1F is a 0 followed by a name, refused at column 2.
INSTANTIATE_TEST_SUITE_P(Literals, Grammar, ::testing::Values(
    V("$FF", 255), V("0xff", 255), V("$FFFFFFFF", -1), V("$100000000", 0), V("$7FFFFFFF", 2147483647),
    V("$80000000", -2147483648.0), V("1e3", 1000), V("1E3", 1000), V(".5", 0.5), V("5.", 5),
    V("0.25e+1", 2.5), S("0X1F", "1:2"), S(".", "1:1"), S("1e", "1:1"), S("2.5e-", "1:1"),
    S("$", "1:1"), S("0x", "1:1"), S("%", "1:1"), S("1 $", "1:3")));

// The first fault from the left wins: 1/0 + reports the division, not the missing operand. The
// string with a zero byte needs its explicit length, or it would end at that byte.
INSTANTIATE_TEST_SUITE_P(Completeness, Grammar, ::testing::Values(
    S("", "1:1"), S("   ", "1:4"), S("1 2", "1:3"), S("(1", "1:3"), S("1)", "1:2"), C("1/0 +", "1:5"),
    S("()", "1:2"), S("1 @ 2", "1:3"), S("1 +", "1:4"), S(")", "1:1"), S(",", "1:1"), S("1,2", "1:2"),
    S("[1]", "1:1"), S("=1", "1:1"), S("&1", "1:1"), S("1 ; 2", "1:3"),
    S(std::string("1\x01", 2), "1:2"), S(std::string("1\0+1", 4), "1:2"),
    S("1 +\r\n  *2", "2:3"), S("1 +\n  *2", "1:7"), S("1 +\r  *2", "2:3"),
    S("x", "1:1"), S("%1", "1:1"), S("%0[1]", "1:3"), S("%0(1)", "1:3"), V("%0", 0),
    S("%99999999999999999999", "1:1")));

// Brackets, indices and argument lists nest at most 256 deep; one more is a
// syntax error at the opening token that goes too deep, never a stack overflow.
std::string Nested(const std::string& open, const std::string& inner, const std::string& close, int depth) {
    // With "min(1,", "2", ")" and depth 2 this gives min(1,min(1,2)).
    std::string f;
    for (int i = 0; i < depth; ++i) f += open;
    f += inner;
    for (int i = 0; i < depth; ++i) f += close;
    return f;
}

// The error column is that of the 257th opening bracket, not of the sign or name before it: for
// "abs(" it is 256*4 + 4 = 1028.
INSTANTIATE_TEST_SUITE_P(Nesting, Grammar, ::testing::Values(
    V(Nested("(", "1", ")", 256), 1), S(Nested("(", "1", ")", 257), "1:257"),
    V(Nested("-(", "1", ")", 256), 1), S(Nested("-(", "1", ")", 257), "1:514"),
    V(Nested("sin(", "0", ")", 256), 0),
    V(Nested("abs(", "2", ")", 256), 2), S(Nested("abs(", "2", ")", 257), "1:1028"),
    V(Nested("min(1,", "2", ")", 256), 1), S(Nested("min(1,", "2", ")", 257), "1:1540"),
    S(Nested("(", "1", ")", 10000), "1:257"), S(std::string(30000, '('), "1:257")));

// Decimal literals of every length read exactly as TextToReal reads them.
TEST(Grammar, IntegerLiteralsReadAsTextToRealReadsThem) {
    // The list includes 2^53 + 1, which a double cannot hold exactly, and 2^64 + 1, which
    // overflows a 64-bit integer.
    for (const char* digits : {"0", "7", "007", "433", "123456789012345", "999999999999999", "9007199254740993",
                               "9999999999999999", "18446744073709551617", "123456789012345678901234567890"}) {
        const Evaluation e = Evaluate(digits);
        ASSERT_EQ(e.outcome, Outcome::Value) << digits;
        EXPECT_EQ(e.value, TextToReal(digits)) << digits;
    }
}

// The deepest nesting that the grammar allows stays far from the end of the
// stack: all its forms together fit in 1 MiB, an eighth of the default stack,
// also with the larger frames of a sanitizer build.
TEST(Grammar, DeepestNestingFitsInOneMebibyteOfStack) {
    struct Run {
        static void* Body(void* out) {
            auto* outcomes = static_cast<std::vector<Outcome>*>(out);
            for (const std::string& f : {Nested("(", "1", ")", 256), Nested("-(", "1", ")", 256),
                                         Nested("abs(", "2", ")", 256), Nested("min(1,", "2", ")", 256),
                                         Nested("~(", "2", ")", 256), Nested("(", "1", ")", 257)}) {
                outcomes->push_back(Evaluate(f).outcome);
            }
            return nullptr;
        }
    };
    std::vector<Outcome> outcomes;
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    // The stack size is the reason for pthreads here, as std::thread offers no way to set it.
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 1 << 20), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, &Run::Body, &outcomes), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    // The last formula is one level too deep, so the refusal too has to work within this stack.
    EXPECT_EQ(outcomes, (std::vector<Outcome>{Outcome::Value, Outcome::Value, Outcome::Value, Outcome::Value,
                                              Outcome::Value, Outcome::Syntax}));
}

TEST(Grammar, LongFormulaIsRefusedWhenSet) {
    MathParse parser;
    EXPECT_THROW(parser.SetFormula(std::string(32767, '1')), std::length_error);
    parser.SetFormula(std::string(32766, ' '));
    TData v;
    parser.onError = EventLink{[](void*, TData&, std::uint16_t) {}, &parser, 0};
    parser.calc(v, 0);
    EXPECT_EQ(parser.ErrorIndex(), 0);
    EXPECT_EQ(parser.ErrorPosition(), 32766);
    // The first 71 bytes are the fixed message head. The column is the zero-based position plus
    // one.
    EXPECT_EQ(parser.ErrorMessage().substr(71), "1:32767");
}

TEST(Grammar, LongestFormulaEvaluates) {
    std::string f = "1";
    while (f.size() + 2 <= MathParse::kMaxFormulaLength) f += "+1";
    // The sum has an odd length, so a blank fills it up to the even limit of 32766: one 1 and
    // 16382 times "+1" make 16383.
    f += std::string(MathParse::kMaxFormulaLength - f.size(), ' ');
    ASSERT_EQ(f.size(), MathParse::kMaxFormulaLength);
    const Evaluation e = Evaluate(f);
    ASSERT_EQ(e.outcome, Outcome::Value) << e.where;
    EXPECT_EQ(e.value, 16383);
}

}  // namespace
}  // namespace velmora::testing
