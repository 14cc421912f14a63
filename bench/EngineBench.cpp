// Our engine: one-shot and repeated evaluation, and the parse cost per token.
#include <benchmark/benchmark.h>

#include "BenchFormulas.h"
#include "mathparse/MathParse.h"

namespace velmora::bench {
namespace {

// A data output that answers one real, as a field of the calculator does.
struct RealSource {
    double value = 0;
    void Value(TData& answer, std::uint16_t) { MakeReal(answer, value); }
};

// A MathParse element wired to four real sources and to a sink for its result.
struct Rig {
    MathParse parser;
    RealSource args[4];
    double result = 0;

    static void Sink(void* target, TData& v, std::uint16_t) { static_cast<Rig*>(target)->result = v.RealValue; }

    explicit Rig(const std::string& formula, int argCount = 4) {
        ActivateLinks();
        parser.SetArgCount(argCount);
        parser.SetFormula(formula);
        parser.SetResultType(MathParse::rtReal);
        parser.SetDefault(0.0);
        parser.SetAngleMode(false);
        parser.SetFuncArg(0);
        for (int k = 0; k < argCount; ++k) {
            args[k].value = kArgs[k];
            parser.Arg(k + 1) = MakeLink<&RealSource::Value>(0, args[k]);
        }
        parser.onResult = MakeLink(0, &Rig::Sink, this);
    }

    double Calc() {
        TData v;
        Fire(MakeLink<&MathParse::calc>(0, parser), v);
        return result;
    }
};

void OneShot(benchmark::State& state, const char* formula, const char* constant) {
    const auto variants = Variants(formula, constant);
    Rig rig(variants[0]);
    std::size_t i = 0;
    for (auto _ : state) {
        rig.parser.SetFormula(variants[i++ & (kVariants - 1)]);
        benchmark::DoNotOptimize(rig.Calc());
    }
    if (rig.parser.ErrorIndex() != -1) state.SkipWithError("formula failed");
}
BENCHMARK_CAPTURE(OneShot, R, kRange, "33");
BENCHMARK_CAPTURE(OneShot, L, kLong, "1.5");

void Repeated(benchmark::State& state, const char* formula) {
    Rig rig(formula);
    double a = 1;
    for (auto _ : state) {
        rig.args[0].value = a;
        a = a < 30 ? a + 0.25 : 1;
        benchmark::DoNotOptimize(rig.Calc());
    }
    if (rig.parser.ErrorIndex() != -1) state.SkipWithError("formula failed");
}
BENCHMARK_CAPTURE(Repeated, R, kRange);
BENCHMARK_CAPTURE(Repeated, L, kLong);

// Plain arithmetic of 30 tokens: 15 numbers, 13 operators and two brackets.
void ParsePerToken(benchmark::State& state) {
    const char* formula = "1 + 2 * 3 - 4 / 5 + (6 * 7 - 8) / 9 + 10 * 11 - 12 / 13 + 14 * 15";
    constexpr int kTokens = 30;
    Rig rig(formula, 0);
    for (auto _ : state) benchmark::DoNotOptimize(rig.Calc());
    if (rig.parser.ErrorIndex() != -1) state.SkipWithError("formula failed");
    // Shown as seconds per token ("5.1n" is 5.1 ns).
    state.counters["per_token"] =
        benchmark::Counter(kTokens, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(ParsePerToken);

}  // namespace
}  // namespace velmora::bench
