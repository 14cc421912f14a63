/*
 * Checks how number text is judged, in part while it may still be unfinished, and how its letters
 * are folded. One parameterised test runs JudgeNumberText over a table that pairs each text with
 * its expected verdict, so a new case needs only a new table entry. Folding has a test of its own.
 */
#include "calculator/NumberFilter.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

struct FilterCase {
    const char* text;
    NumberTextJudgement expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FilterCase; failures then show the quoted text.
void PrintTo(const FilterCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class NumberFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(NumberFilterTest, JudgesText) {
    EXPECT_EQ(JudgeNumberText(GetParam().text), GetParam().expected);
}

constexpr auto A = NumberTextJudgement::Accepted;
constexpr auto P = NumberTextJudgement::Partial;
constexpr auto R = NumberTextJudgement::Rejected;

// Only the form counts, not the range: "1e400" is accepted though it overflows a double. Blanks
// may follow the mantissa or the exponent's sign, but not the exponent's digits: "1 e 5" passes,
// "1e5 " does not.
INSTANTIATE_TEST_SUITE_P(Texts, NumberFilterTest, ::testing::Values(
    // Accepted: sign, mantissa forms, trailing blanks, exponents, folded letters.
    FilterCase{"1", A}, FilterCase{"-90", A}, FilterCase{"+5", A}, FilterCase{"1.", A},
    FilterCase{".5", A}, FilterCase{"-.5", A}, FilterCase{"12.25", A}, FilterCase{"1 ", A},
    FilterCase{"1\t \t", A}, FilterCase{"1e5", A}, FilterCase{"1E5", A}, FilterCase{"2E-3", A},
    FilterCase{"1 e 5", A}, FilterCase{"1e 5", A}, FilterCase{"1e- 5", A}, FilterCase{"1.e+7", A},
    FilterCase{"-0", A}, FilterCase{"00", A}, FilterCase{"1e400", A},
    // Partial: a "0" appended makes them numbers.
    FilterCase{"", P}, FilterCase{"+", P}, FilterCase{"-", P}, FilterCase{".", P}, FilterCase{"-.", P},
    FilterCase{"5e", P}, FilterCase{"5e-", P}, FilterCase{"5 e", P}, FilterCase{"5E+ ", P},
    // Rejected: letters, commas, a second point or sign, leading blanks,
    // anything after an exponent's digits, an exponent without mantissa.
    FilterCase{"a", R}, FilterCase{"1a", R}, FilterCase{"1,5", R}, FilterCase{"1.5.", R},
    FilterCase{"1..", R}, FilterCase{" 1", R}, FilterCase{"\t1", R}, FilterCase{"1e5 ", R},
    FilterCase{"1e5.", R}, FilterCase{"e5", R}, FilterCase{"+-1", R}, FilterCase{"--", R},
    FilterCase{"1 2", R}, FilterCase{"1e5e", R}, FilterCase{"0x10", R}, FilterCase{"1\xD0", R},
    FilterCase{"inf", R}, FilterCase{"1ee5", R}));

// Bytes above 0x7F must come through unchanged, which a locale-dependent lowercasing would not
// guarantee.
TEST(FoldNumberTextTest, FoldsOnlyAsciiCapitals) {
    EXPECT_EQ(FoldNumberText("1E5 AZaz\xC0\xDF"), "1e5 azaz\xC0\xDF");
}

}  // namespace
}  // namespace velmora
