// The cost of each correctly rounded step of the extended arithmetic beside
// the x87 instruction it replaces: y log2 x (fyl2x) with a new x on every
// call and with a repeated x (as in a power of 10), and 2^f - 1 (f2xm1).
// "Backend" is the step as the core calls it in this build (the x87 one
// converts to the portable type and back), "Shared" the common code on the
// portable type. The counter "slow" is the share of calls that needed MPFR.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "values/arithmetic/Extended.h"
#include "values/arithmetic/Log2Exp2.h"

namespace velmora::bench {
namespace {

constexpr int kOperands = 1024;

// Operands as the engine meets them: 64-bit reals of ordinary sizes.
std::vector<double> Positives() {
    std::vector<double> out;
    std::uint64_t s = 88172645463325252ULL;
    for (int i = 0; i < kOperands; ++i) {
        s ^= s << 13, s ^= s >> 7, s ^= s << 17;
        out.push_back(static_cast<double>(s >> 11) * 0x1p-45 + 1e-3);  // 0.001 .. 262144
    }
    return out;
}
std::vector<double> Fractions() {
    std::vector<double> out;
    for (double x : Positives()) out.push_back(x / 262144.0 - 0.5);  // -0.5 .. 0.5
    return out;
}

void Slow(benchmark::State& state, std::uint64_t before, std::uint64_t (*count)()) {
    state.counters["slow"] = static_cast<double>(count() - before) / static_cast<double>(state.iterations());
}

template <class T>
void Log2TimesNewX(benchmark::State& state) {
    std::vector<T> xs;
    for (double x : Positives()) xs.push_back(T(x));
    const T y = T(0.6931471805599453);
    const std::uint64_t before = Log2TimesFallbacks();
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(Log2Times(y, xs[i++ % kOperands]));
    Slow(state, before, Log2TimesFallbacks);
}
template <class T>
void Log2TimesRepeatedX(benchmark::State& state) {
    std::vector<T> ys;
    for (double y : Fractions()) ys.push_back(T(y * 40));
    const T x = T(10.0);
    const std::uint64_t before = Log2TimesFallbacks();
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(Log2Times(ys[i++ % kOperands], x));
    Slow(state, before, Log2TimesFallbacks);
}
template <class T>
void Exp2Minus1Step(benchmark::State& state) {
    std::vector<T> fs;
    for (double f : Fractions()) fs.push_back(T(f));
    const std::uint64_t before = Exp2Minus1Fallbacks();
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(Exp2Minus1(fs[i++ % kOperands]));
    Slow(state, before, Exp2Minus1Fallbacks);
}

BENCHMARK_TEMPLATE(Log2TimesNewX, Extended)->Name("Log2Times/new_x/Backend");
BENCHMARK_TEMPLATE(Log2TimesNewX, SoftExtended)->Name("Log2Times/new_x/Shared");
BENCHMARK_TEMPLATE(Log2TimesRepeatedX, Extended)->Name("Log2Times/repeated_x/Backend");
BENCHMARK_TEMPLATE(Log2TimesRepeatedX, SoftExtended)->Name("Log2Times/repeated_x/Shared");
BENCHMARK_TEMPLATE(Exp2Minus1Step, Extended)->Name("Exp2Minus1/Backend");
BENCHMARK_TEMPLATE(Exp2Minus1Step, SoftExtended)->Name("Exp2Minus1/Shared");

#if defined(__i386__) || defined(__x86_64__)
// The processor instructions the steps replace.
long double Fyl2x(long double y, long double x) {
    long double r;
    __asm__ volatile("fyl2x" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
    return r;
}
long double F2xm1(long double f) {
    long double r;
    __asm__ volatile("f2xm1" : "=t"(r) : "0"(f));
    return r;
}
void Fyl2xInstruction(benchmark::State& state) {
    std::vector<long double> xs;
    for (double x : Positives()) xs.push_back(x);
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(Fyl2x(0.6931471805599453L, xs[i++ % kOperands]));
}
void F2xm1Instruction(benchmark::State& state) {
    std::vector<long double> fs;
    for (double f : Fractions()) fs.push_back(f);
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(F2xm1(fs[i++ % kOperands]));
}
BENCHMARK(Fyl2xInstruction)->Name("Log2Times/x87_fyl2x");
BENCHMARK(F2xm1Instruction)->Name("Exp2Minus1/x87_f2xm1");
#endif

}  // namespace
}  // namespace velmora::bench
