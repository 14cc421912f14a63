/*
 * Calculates the range formula without links, from texts chained behind the calc value.
 */
#include <gtest/gtest.h>

#include "mathparse/MathParse.h"
#include "values/NumberText.h"

namespace velmora {
namespace {

TEST(RangeFormula, Quick) {
    MathParse p;
    p.SetArgCount(4);
    p.SetFormula("10^( (%1 - %2 - %4 - 33)/20 - lg(%3) )");
    p.SetResultType(MathParse::rtReal);
    p.SetDefault(0.0);
    TData v;
    MakeText(v, "1");
    TData* a = &v;
    // Chained values are taken by first use in the formula, where %4 precedes %3, hence 20 before
    // 433.
    const char* texts[] = {"-90", "20", "433"};
    std::vector<TData*> nodes;
    for (const char* t : texts) { TData* n = new TData; MakeText(*n, t); a->Next = n; a = n; nodes.push_back(n); }
    p.calc(v, 0);
    EXPECT_EQ(p.ErrorIndex(), -1);
    EXPECT_EQ(RealToText(p.CurrentResult()), "0.183447629266578");
    for (auto* n : nodes) delete n;
}

}  // namespace
}  // namespace velmora
