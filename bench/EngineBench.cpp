// Our engine: one-shot and repeated evaluation, and the parse cost per token.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchFormulas.h"
#include "EngineRig.h"
#include "mathparse/Tokenizer.h"

namespace velmora::bench {
namespace {

// One-shot: every iteration sets a formula text that differs from the one
// before and calculates it once.
void OneShot(benchmark::State& state, const char* formula, const char* constant) {
    const auto variants = Variants(formula, constant);
    Rig rig(variants[0]);
    std::size_t i = 0;
    for (auto _ : state) {
        rig.parser.SetFormula(variants[i++ % kVariants]);
        benchmark::DoNotOptimize(rig.Calc());
    }
    if (rig.Failed()) state.SkipWithError("formula failed");
}
BENCHMARK_CAPTURE(OneShot, R, kRange, "33");
BENCHMARK_CAPTURE(OneShot, L, kLong, "1.5");
BENCHMARK_CAPTURE(OneShot, A, kPlain, "11");

// Repeated: the same formula while argument 1 changes.
void Repeated(benchmark::State& state, const char* formula) {
    Rig rig(formula);
    double a = kArgs[0];
    for (auto _ : state) {
        rig.args[0].value = a = NextPower(a);
        benchmark::DoNotOptimize(rig.Calc());
    }
    if (rig.Failed()) state.SkipWithError("formula failed");
}
BENCHMARK_CAPTURE(Repeated, R, kRange);
BENCHMARK_CAPTURE(Repeated, L, kLong);
BENCHMARK_CAPTURE(Repeated, A, kPlain);

// The tokens of a formula, as the engine's tokenizer cuts it (the end
// marker is not counted).
int CountTokens(const std::string& formula) {
    mathparse::Tokenizer tok;
    tok.SetFormula(formula);
    int count = 0;
    for (tok.nextToken(); !tok.AtEnd(); tok.nextToken()) ++count;
    return count;
}

// Plain arithmetic of 30 tokens: a sign, 14 numbers, 13 operators and two
// brackets, set again before every calculation, so that each one compiles it
// and runs the program.
void ParsePerToken(benchmark::State& state) {
    const std::string formula = "-1 + 2 * 3 - 4 / 5 + (6 * 7 - 8) / 9 + 10 * 11 - 12 / 13 + 14";
    const int tokens = CountTokens(formula);
    Rig rig(formula, 0);
    for (auto _ : state) {
        rig.parser.SetFormula(formula);
        benchmark::DoNotOptimize(rig.Calc());
    }
    if (rig.Failed()) state.SkipWithError("formula failed");
    // Shown as seconds per token ("5.1n" is 5.1 ns).
    state.counters["tokens"] = tokens;
    state.counters["per_token"] =
        benchmark::Counter(tokens, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(ParsePerToken);

}  // namespace
}  // namespace velmora::bench
