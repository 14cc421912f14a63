// Each trigonometric step's cost, the correctly rounded code (on the x87
// backend's long double and on the portable type) beside what it replaces:
// the C library's sinl/cosl, the processor's fpatan, and the binary128
// functions the portable backend called before.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "values/arithmetic/Extended.h"
#include "values/arithmetic/SoftExtended.h"
#include "values/arithmetic/Trigonometry.h"
#if defined(__i386__) || defined(__x86_64__)
#include <math.h>

#include "values/arithmetic/ExtendedX87.h"
#endif

namespace velmora::bench {
namespace {

constexpr int kCount = 1024;

// Arguments formulas meet: 0.01 .. 100 in magnitude, either sign, full
// 64-bit significands.
std::vector<SoftExtended> Arguments(std::uint64_t seed) {
    std::vector<SoftExtended> out;
    std::uint64_t s = seed;
    for (int i = 0; i < kCount; ++i) {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        const double magnitude = std::pow(10.0, -2.0 + 4.0 * static_cast<double>(s >> 11) * 0x1p-53);
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        const SoftExtended x = SoftExtended(magnitude) * SoftExtended::Make((s >> 11) | 1, -53) +
                               SoftExtended(magnitude);
        out.push_back((s & 1) ? -x : x);
    }
    return out;
}

template <class F>
void OverArguments(benchmark::State& state, F step) {
    const auto xs = Arguments(1), ys = Arguments(2);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(step(ys[i], xs[i]));
        i = (i + 1) % kCount;
    }
}

void PortableSin(benchmark::State& s) { OverArguments(s, [](SoftExtended, SoftExtended x) { return CorrectSin(x); }); }
void PortableCos(benchmark::State& s) { OverArguments(s, [](SoftExtended, SoftExtended x) { return CorrectCos(x); }); }
void PortableTan(benchmark::State& s) { OverArguments(s, [](SoftExtended, SoftExtended x) { return CorrectTan(x); }); }
void PortableAtan2(benchmark::State& s) { OverArguments(s, [](SoftExtended y, SoftExtended x) { return CorrectAtan2(y, x); }); }
BENCHMARK(PortableSin);
BENCHMARK(PortableCos);
BENCHMARK(PortableTan);
BENCHMARK(PortableAtan2);

#if defined(__i386__) || defined(__x86_64__)
long double L(SoftExtended x) { return FromSoftExtended(x); }

void X87Sin(benchmark::State& s) { OverArguments(s, [](SoftExtended, SoftExtended x) { return Sin(L(x)); }); }
void X87Cos(benchmark::State& s) { OverArguments(s, [](SoftExtended, SoftExtended x) { return Cos(L(x)); }); }
void X87Tan(benchmark::State& s) { OverArguments(s, [](SoftExtended, SoftExtended x) { return Tan(L(x)); }); }
void X87Atan2(benchmark::State& s) { OverArguments(s, [](SoftExtended y, SoftExtended x) { return Atan2(L(y), L(x)); }); }
BENCHMARK(X87Sin);
BENCHMARK(X87Cos);
BENCHMARK(X87Tan);
BENCHMARK(X87Atan2);

// What the x87 backend used before: the C library and the processor.
long double Fpatan(long double y, long double x) {
    long double r;
    __asm__("fpatan" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
    return r;
}
void Sinl(benchmark::State& s) { OverArguments(s, [](SoftExtended, SoftExtended x) { return sinl(L(x)); }); }
void Cosl(benchmark::State& s) { OverArguments(s, [](SoftExtended, SoftExtended x) { return cosl(L(x)); }); }
void InstructionFpatan(benchmark::State& s) {
    OverArguments(s, [](SoftExtended y, SoftExtended x) { return Fpatan(L(y), L(x)); });
}
BENCHMARK(Sinl);
BENCHMARK(Cosl);
BENCHMARK(InstructionFpatan);

#if !defined(__clang__)
// What the portable backend used before: binary128 functions (the
// conversions to and from binary128 cost a few ns more there).
void Binary128Sin(benchmark::State& s) {
    OverArguments(s, [](SoftExtended, SoftExtended x) { return static_cast<long double>(sinf128(static_cast<_Float128>(L(x)))); });
}
void Binary128Tan(benchmark::State& s) {
    OverArguments(s, [](SoftExtended, SoftExtended x) { return static_cast<long double>(tanf128(static_cast<_Float128>(L(x)))); });
}
void Binary128Atan2(benchmark::State& s) {
    OverArguments(s, [](SoftExtended y, SoftExtended x) {
        return static_cast<long double>(atan2f128(static_cast<_Float128>(L(y)), static_cast<_Float128>(L(x))));
    });
}
BENCHMARK(Binary128Sin);
BENCHMARK(Binary128Tan);
BENCHMARK(Binary128Atan2);
#endif
#endif

}  // namespace
}  // namespace velmora::bench
