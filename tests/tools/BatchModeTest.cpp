#include "tools/BatchMode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "links/EventLink.h"

namespace velmora {
namespace {

std::string Batch(const std::string& input, const EvalSettings& settings, bool reuse) {
    TempFile in(input), out;
    EXPECT_EQ(RunBatch(in.fd(), out.fd(), settings, reuse), 0);
    return out.ReadAll();
}

// Cases chosen to meet whatever an element keeps from one calculation to the
// next: the result (%0), the error state, the argument cache and count, the
// formula, the last calc value.
const char* const kCases[] = {
    "5",
    "%0",
    "%0 + 1",
    "1/0",
    "%0",
    "1 2",
    "%0",
    "%1\t3",
    "%1",
    "%1\t7",
    "%1 + %1 * %1\t2",
    "%2 - %1\t1",
    "%2 - %1\t1\t4",
    "%2 - %1\t1\t4\t9",
    "%3\t1\t4\t9",
    "%3\t1\t4",
    "10^( (%1 - %2 - %4 - 33)/20 - lg(%3) )\t1\t-90\t433\t20",
    "10^( (%1 - %2 - %4 - 33)/20 - lg(%3) )\t1\t-90\t0\t20",
    "10^( (%1 - %2 - %4 - 33)/20 - lg(%3) )\t2\t-90\t433\t20",
    "%0",
    "round(%0 + 2.5)",
    "sin(%1) + cos(%1)\t90",
    "arctg(%1)\t1",
    "max(%1, %2, %3)\t1\t9\t3",
    "%1[1]\t2",
    "%1[1, 2]\t2",
    "%1(2)\t3",
    "foo(1)",
    "7 div 2 + 7 mod 2",
    "(%1 < %2) and not (%2 < %1)\t1\t2",
    "%1\t1e400",
    "%0",
    "",
    "2.5",
};

TEST(BatchMode, OneElementForAllCasesAnswersAsAFreshElementPerCase) {
    ActivateLinks();
    std::string input;
    for (const char* c : kCases) input += std::string(c) + '\n';

    EvalSettings integer;
    integer.integer = true;
    EvalSettings degrees;
    degrees.degrees = true;
    degrees.defaultResult = 2.5;
    EvalSettings fixed;
    fixed.fixed = true;
    fixed.width = 10;
    fixed.decimals = 3;
    for (const EvalSettings& settings : {EvalSettings(), integer, degrees, fixed}) {
        const std::string fresh = Batch(input, settings, false);
        EXPECT_EQ(std::count(fresh.begin(), fresh.end(), '\n'), std::size(kCases));
        EXPECT_EQ(Batch(input, settings, true), fresh);
    }
    DeactivateLinks();
}

// A byte-order mark at the very start of the input is skipped; anywhere
// else it is a character like any other, which Windows-1251 lacks.
TEST(BatchMode, SkipsAByteOrderMarkAtTheStart) {
    ActivateLinks();
    EXPECT_EQ(Batch("\xEF\xBB\xBF" "1+1\r\n" "\xEF\xBB\xBF" "2\n", EvalSettings{}, true),
              "ok 2\nusage not UTF-8, or a character that Windows-1251 lacks\n");
}

}  // namespace
}  // namespace velmora
