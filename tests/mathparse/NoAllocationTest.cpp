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

}  // namespace
}  // namespace velmora
