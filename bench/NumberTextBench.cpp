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

// Magnitudes from subnormal to the largest, where the digits once took
// hundreds of steps of scaling by ten.
void BM_RealToTextWide(benchmark::State& state) {
    const double inputs[] = {5e-324, 1.7976931348623157e308, 6.02214076e23, 1.602176634e-19, 2.5e100, 7e-200};
    std::size_t i = 0;
    std::string text;
    for (auto _ : state) {
        RealToText(inputs[i++ % 6], text);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_RealToTextWide);

void BM_RealToFixedText(benchmark::State& state) {
    const double inputs[] = {0.18344762926657803, 12.3456, -5, 1e10, 5.8e44, 0.001};
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(RealToFixedText(inputs[i++ % 6], 10, 3));
}
BENCHMARK(BM_RealToFixedText);

}  // namespace
}  // namespace velmora::bench
