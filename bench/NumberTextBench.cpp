// The number text routines on the inputs that the calculator and formulas meet.
#include <benchmark/benchmark.h>

#include <string>

#include "values/NumberText.h"

namespace velmora::bench {
namespace {

void BM_TextToReal(benchmark::State& state) {
    const std::string inputs[] = {"433", "-90", "0.183447629266578", "1.5e+3", "20", "123456.789"};
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(TextToReal(inputs[i++ % 6]));
}
BENCHMARK(BM_TextToReal);

void BM_RealToText(benchmark::State& state) {
    const double inputs[] = {433, -90, 0.18344762926657803, 1500, 1.0 / 3, 123456.789};
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(RealToText(inputs[i++ % 6]));
}
BENCHMARK(BM_RealToText);

void BM_RealToFixedText(benchmark::State& state) {
    const double inputs[] = {0.18344762926657803, 12.3456, -5, 1e10, 5.8e44, 0.001};
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(RealToFixedText(inputs[i++ % 6], 10, 3));
}
BENCHMARK(BM_RealToFixedText);

}  // namespace
}  // namespace velmora::bench
