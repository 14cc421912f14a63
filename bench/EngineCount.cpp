// The engine's calculations of engine_bench, a given number of times and
// without the benchmark library around them, for counting instructions:
//
//   valgrind --tool=callgrind engine_count oneshot A 10000
//
// Two runs with different counts give the instructions of one calculation
// as the difference of their totals over the difference of their counts.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "BenchFormulas.h"
#include "EngineRig.h"

namespace velmora::bench {
namespace {

struct Case {
    const char* name;
    const char* formula;
    const char* constant;
};
constexpr Case kCases[] = {{"R", kRange, "33"}, {"L", kLong, "1.5"}, {"A", kPlain, "11"}};

double OneShot(const Case& c, long count) {
    const auto variants = Variants(c.formula, c.constant);
    Rig rig(variants[0]);
    double sum = 0;
    for (long i = 0; i < count; ++i) {
        rig.parser.SetFormula(variants[static_cast<std::size_t>(i % kVariants)]);
        sum += rig.Calc();
    }
    return sum;
}

double Repeated(const Case& c, long count) {
    Rig rig(c.formula);
    double a = kArgs[0], sum = 0;
    for (long i = 0; i < count; ++i) {
        rig.args[0].value = a = NextPower(a);
        sum += rig.Calc();
    }
    return sum;
}

}  // namespace
}  // namespace velmora::bench

int main(int argc, char** argv) {
    using namespace velmora::bench;
    if (argc != 4) {
        std::fprintf(stderr, "usage: engine_count oneshot|repeated R|L|A COUNT\n");
        return 2;
    }
    for (const Case& c : kCases) {
        if (std::strcmp(c.name, argv[2]) != 0) continue;
        const long count = std::atol(argv[3]);
        const bool once = std::strcmp(argv[1], "oneshot") == 0;
        std::printf("%.17g\n", once ? OneShot(c, count) : Repeated(c, count));
        return 0;
    }
    std::fprintf(stderr, "engine_count: no formula %s\n", argv[2]);
    return 2;
}
