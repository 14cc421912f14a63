// Counts heap allocations while the range formula is calculated again and
// again with linked arguments: after the first calculation there must be none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "links/EventLink.h"
#include "mathparse/MathParse.h"

namespace {
long allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace velmora {
namespace {

struct Field {
    TData value;
    void Data(TData& answer, std::uint16_t) { answer = value; }
};

struct Label {
    double shown = 0;
    void In(TData& v, std::uint16_t) { shown = v.RealValue; }
};

TEST(NoAllocation, RepeatedRangeCalculation) {
    ActivateLinks();
    Field fields[4];
    const char* texts[] = {"1", "-90", "433", "20"};
    MathParse parser;
    parser.SetArgCount(4);
    parser.SetFormula("10^( (%1 - %2 - %4 - 33)/20 - lg(%3) )");
    parser.SetResultType(MathParse::rtReal);
    parser.SetDefault(0.0);
    parser.SetAngleMode(false);
    parser.SetFuncArg(0);
    for (int k = 0; k < 4; ++k) {
        MakeText(fields[k].value, texts[k]);
        parser.Arg(k + 1) = MakeLink<&Field::Data>(0, fields[k]);
    }
    Label label;
    parser.onResult = MakeLink<&Label::In>(0, label);
    const EventLink calc = MakeLink<&MathParse::calc>(0, parser);

    TData event;
    Fire(calc, event);
    const long before = allocations;
    for (int i = 0; i < 100; ++i) {
        MakeReal(fields[0].value, i);  // the power field changes
        TData v;
        Fire(calc, v);
    }
    const long during = allocations - before;
    DeactivateLinks();
    EXPECT_EQ(during, 0);
    EXPECT_EQ(parser.ErrorIndex(), -1);
    EXPECT_GT(label.shown, 0);
}

// Every step of the compiled program, once the program is made: none
// allocates, whatever the formula, also when the engine fails it itself
// (a fault of the arithmetic carries a message, which does allocate).
TEST(NoAllocation, RepeatedCalculationOfEveryKindOfStep) {
    ActivateLinks();
    const char* const formulas[] = {
        "sqrt((%1 - %2)^2 + (%3 - %4)^2) * sin((%1 + 1.5) / %4) - (%2 - 2*%3)/7",
        "%1 + %2 - %3 * %4 / 7 + %1 * 2 - %2 / 3 + %3 - %4 * 5 + 11 - %1",
        "not (%1 < %2 <= %3) or %4 = 20 xor ~%1 & 6 | 1 << 2 >> 1 ! 3",
        "min(%1, %2, %3) + max(%4, 1) + round(%3, 0.5) + log(2, %3) + atan(%1, %2) + %0",
        "7 div %1 + %3 mod 5 + -%4 + $1F + 0x10 + 1e3 + pi + e",
        "%1 + %2[0]",  // fails with a calculation error: no array behind argument 2
        "%1 + %2 +",   // fails with a syntax error after its reads
    };
    for (const char* formula : formulas) {
        SCOPED_TRACE(formula);
        Field fields[4];
        const double values[] = {1, -90, 433, 20};
        MathParse parser;
        parser.SetArgCount(4);
        parser.SetFormula(formula);
        parser.SetResultType(MathParse::rtReal);
        parser.SetDefault(0.0);
        parser.SetAngleMode(false);
        parser.SetFuncArg(0);
        Label label;
        parser.onResult = MakeLink<&Label::In>(0, label);
        parser.onError = MakeLink<&Label::In>(0, label);
        for (int k = 0; k < 4; ++k) {
            MakeReal(fields[k].value, values[k]);
            parser.Arg(k + 1) = MakeLink<&Field::Data>(0, fields[k]);
        }
        const EventLink calc = MakeLink<&MathParse::calc>(0, parser);
        TData event;
        Fire(calc, event);
        const long before = allocations;
        for (int i = 0; i < 20; ++i) {
            MakeReal(fields[0].value, i + 1.25);
            TData v;
            Fire(calc, v);
        }
        EXPECT_EQ(allocations - before, 0);
    }
    DeactivateLinks();
}

}  // namespace
}  // namespace velmora
