// The element compiles its formula once and runs the program on every
// calculation: what a calculation reads before it fails, and when the
// program has to be made again.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "ElementTestSupport.h"
#include "mathparse/Engine.h"

namespace velmora::testing {
namespace {

// Three linked arguments answering 1, 2 and 3 that record the order of their reads.
class Compiled : public ElementTest {
protected:
    void Link(MathParse& p) {
        for (int k = 0; k < 3; ++k) {
            args[k].value = Real(k + 1);
            args[k].id = k + 1;
            args[k].order = &order;
            if (k < p.ArgCount()) p.Arg(k + 1) = args[k].Link();
        }
    }
    // Two calculations in a row, each reading these arguments in this order
    // and ending with this error index and position, and with `value` when
    // one is given.
    void ExpectTwoCalculations(MathParse& p, const std::vector<int>& reads, int error, int position,
                               const double* value = nullptr) {
        for (int round = 0; round < 2; ++round) {
            order.clear();
            Calc(p);
            EXPECT_EQ(order, reads);
            EXPECT_EQ(p.ErrorIndex(), error);
            EXPECT_EQ(p.ErrorPosition(), position);
            if (value != nullptr) {
                EXPECT_EQ(p.CurrentResult(), *value);
            }
        }
    }
    Source args[3];
    std::vector<int> order;
};

// A pass (a calculation, or a compilation) marks the arguments it has read
// with its own number; when the number runs out, the marks of all earlier
// passes are cleared, so that no argument counts as read in a pass that has
// not read it.
TEST(CalculationNumber, WrapClearsTheMarksOfEarlierCalculations) {
    mathparse::ReadMarks m;
    m.marks = {0xFFFFFFFEu, 1u, 7u};  // read in passes 0xFFFFFFFE, 1 and 7
    m.pass = 0xFFFFFFFEu;
    m.NewPass();
    EXPECT_EQ(m.pass, 0xFFFFFFFFu);
    EXPECT_FALSE(m.Read(0));
    m.Mark(2);  // read in the last pass before the wrap
    EXPECT_TRUE(m.Read(2));
    m.NewPass();
    EXPECT_EQ(m.pass, 1u);
    EXPECT_EQ(m.marks, (std::vector<std::uint32_t>{0, 0, 0}));
    EXPECT_FALSE(m.Read(2));
}

// A failure that lies further on in the formula comes after the reads in front
// of it, on every calculation, not only on the first.
TEST_F(Compiled, ReadsInFrontOfAFailureHappenBeforeIt) {
    const struct {
        const char* formula;
        std::int32_t funcArg;
        std::vector<int> reads;
        int error;
        int position;
    } cases[] = {
        {"%1 + %2 +", 0, {1, 2}, 0, 9},               // operand missing at the end
        {"%2 * (%1", 0, {2, 1}, 0, 8},                // ")" missing
        {"min(%3, %1", 0, {3, 1}, 0, 10},             // ")" missing after a function's values
        {"%1 <> %2 and", 0, {1, 2}, 0, 12},           // a logical operator without its operand
        {"%2 + %4", 0, {2}, 0, 5},                    // beyond the argument count
        {"%1 + %3", 3, {1}, 0, 5},                    // the argument that answers names
        {"%1 - foo", 0, {1}, 0, 5},                   // an unknown name without FuncArg
        {"%3 * 2 ^ 1e400 + %1", 0, {3}, 1, 9},        // a literal beyond the real range
        {"%3 * 1234567890123456789e300", 0, {3}, 1, 5},
        {"%1 + 1/0 + %2 +", 0, {1}, 1, 9},            // a fault before the syntax error
        {"%1 + sqrt(-%2, 1)", 0, {1, 2}, 1, 13},      // a function's fault before its missing ")"
        {"%2 + %1[0]", 0, {2, 1}, 1, 9},              // argument 1 answers no array
        {"%1 + %2 1", 0, {1, 2}, 0, 8},               // tokens left over
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        MathParse p;
        Configure(p, 3, c.formula, MathParse::rtReal, 0.0, c.funcArg);
        Link(p);
        ExpectTwoCalculations(p, c.reads, c.error, c.position);
    }
}

// A later use of an argument takes the value of its first read, even when
// brackets or another operand stand between them, and an operator fed by it,
// by a constant or by a constant exponent faults at the operator, as one
// whose operand is computed does. A constant zero divisor faults as a
// computed one does. The arguments answer 1, 0 and 1e300.
TEST_F(Compiled, LaterUsesOfAnArgumentAndConstantOperandsFaultAtTheirOperator) {
    const struct {
        const char* formula;
        std::vector<int> reads;
        int error;
        int position;
        double value;
    } cases[] = {
        {"%2 - %1 * %1 / %1 + (%1) / 4 - 2 * %2", {2, 1}, -1, -1, -0.75},
        {"%2 + %1 / %2", {2, 1}, 1, 12, 0},              // 1 / 0 from the cache
        {"%2 + %1 / (%2) + %3", {2, 1}, 1, 15, 0},       // ... in brackets
        {"%2 + %1 / 0 + %3", {2, 1}, 1, 12, 0},          // a constant zero divisor
        {"%1 / 0.0", {1}, 1, 8, 0},                      // a literal one
        {"%2 / 0 + %1", {2}, 1, 7, 0},                   // 0 / 0
        {"%3 * 10 + (%3) * %3 - %1", {3}, 1, 20, 0},     // the product overflows
        {"%1 + %3 ^ 2 - %2", {1, 3}, 1, 12, 0},          // so does the power
        {"%2 ^ (0 - 1) + %1", {2}, 1, 13, 0},            // a computed exponent
        {"%2 ^ 2 + (%1 + 3) ^ 0.5 * %3", {2, 1, 3}, -1, -1, 2e300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        MathParse p;
        Configure(p, 3, c.formula, MathParse::rtReal, 0.0);
        Link(p);
        args[0].value = Real(1);
        args[1].value = Real(0);
        args[2].value = Real(1e300);
        ExpectTwoCalculations(p, c.reads, c.error, c.position, c.error == -1 ? &c.value : nullptr);
    }
}

// The program depends on the formula, the argument count and FuncArg; a
// change of any of them is seen by the next calculation, the other settings
// by the running program itself.
TEST_F(Compiled, TheNextCalculationFollowsChangedSettings) {
    MathParse p;
    Configure(p, 2, "%3 * 2 + %1");
    Link(p);
    Calc(p);
    EXPECT_EQ(p.ErrorIndex(), 0);
    EXPECT_EQ(p.ErrorPosition(), 0);

    p.SetArgCount(3);
    Link(p);
    Calc(p);
    EXPECT_EQ(p.ErrorIndex(), -1);
    EXPECT_EQ(p.CurrentResult(), 7);

    p.SetFuncArg(3);  // %3 now names the argument that answers names
    Calc(p);
    EXPECT_EQ(p.ErrorIndex(), 0);
    EXPECT_EQ(p.ErrorPosition(), 0);
    p.SetFuncArg(0);

    p.SetFormula("sin(%2 * 45) + %0");
    p.SetAngleMode(true);
    Calc(p);
    EXPECT_EQ(p.ErrorIndex(), -1);
    EXPECT_DOUBLE_EQ(p.CurrentResult(), 1.0);
    p.SetResultType(MathParse::rtInteger);
    Calc(p);  // %0 is the result before: 1 + 1
    EXPECT_EQ(ReadResult(p).IntValue, 2);
    p.SetFormula("%2 * 1e300 * 1e300");
    Calc(p);
    EXPECT_EQ(p.ErrorIndex(), 1);
    EXPECT_EQ(p.ErrorPosition(), 18);
}

// The settings the program rests on cannot change under a running
// calculation: an element answering a read that tries fails the calculation.
TEST_F(Compiled, SettingsOfTheProgramAreRefusedWhileItRuns) {
    const struct {
        const char* name;
        void (*change)(MathParse&);
    } changes[] = {
        {"formula", [](MathParse& p) { p.SetFormula("5"); }},
        {"argument count", [](MathParse& p) { p.SetArgCount(1); }},
        {"FuncArg", [](MathParse& p) { p.SetFuncArg(2); }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        MathParse p;
        Configure(p, 3, "%1 + %2 + %3");
        Link(p);
        order.clear();
        bool refused = false;
        args[1].onRead = [&] {
            try {
                change.change(p);
            } catch (const std::logic_error&) {
                refused = true;
                throw;
            }
        };
        Calc(p);
        EXPECT_TRUE(refused);
        EXPECT_EQ(order, (std::vector<int>{1, 2}));
        EXPECT_EQ(p.ErrorIndex(), 1);
        EXPECT_EQ(p.ErrorPosition(), 8);
        EXPECT_EQ(p.Formula(), "%1 + %2 + %3");
        EXPECT_EQ(p.ArgCount(), 3);
        args[1].onRead = nullptr;
        order.clear();
        Calc(p);
        EXPECT_EQ(p.CurrentResult(), 6);
    }
}

}  // namespace
}  // namespace velmora::testing
