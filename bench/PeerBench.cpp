// The peer engine on the same formulas and inputs, and a check that both
// engines agree on the values before anything is measured.
#include <benchmark/benchmark.h>
#include <muParser.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchFormulas.h"
#include "EngineRig.h"

namespace velmora::bench {
namespace {

// The peer's parser with a, b, c, d bound to the four arguments.
struct PeerRig {
    mu::Parser parser;
    double a = kArgs[0], b = kArgs[1], c = kArgs[2], d = kArgs[3];

    explicit PeerRig(const std::string& formula) {
        parser.DefineVar("a", &a);
        parser.DefineVar("b", &b);
        parser.DefineVar("c", &c);
        parser.DefineVar("d", &d);
        parser.SetExpr(formula);
    }
};

// One-shot: a fresh expression string, SetExpr, then Eval.
void PeerOneShot(benchmark::State& state, const char* formula, const char* constant) {
    const auto variants = Variants(formula, constant);
    PeerRig rig(variants[0]);
    std::size_t i = 0;
    for (auto _ : state) {
        rig.parser.SetExpr(variants[i++ % kVariants]);
        benchmark::DoNotOptimize(rig.parser.Eval());
    }
}
BENCHMARK_CAPTURE(PeerOneShot, R, kPeerRange, "33");
BENCHMARK_CAPTURE(PeerOneShot, L, kPeerLong, "1.5");
BENCHMARK_CAPTURE(PeerOneShot, A, kPeerPlain, "11");

// Repeated: Eval after changing a variable.
void PeerRepeated(benchmark::State& state, const char* formula) {
    PeerRig rig(formula);
    for (auto _ : state) {
        rig.a = NextPower(rig.a);
        benchmark::DoNotOptimize(rig.parser.Eval());
    }
}
BENCHMARK_CAPTURE(PeerRepeated, R, kPeerRange);
BENCHMARK_CAPTURE(PeerRepeated, L, kPeerLong);
BENCHMARK_CAPTURE(PeerRepeated, A, kPeerPlain);

bool Agree(double ours, double peer) { return std::fabs(ours - peer) <= 1e-12 * std::fmax(1.0, std::fabs(peer)); }

[[noreturn]] void Disagree(const std::string& formula, double a, double ours, double peer) {
    std::fprintf(stderr, "engines disagree on %s with %%1 = %g: %.17g against %.17g\n", formula.c_str(), a, ours, peer);
    std::exit(1);
}

// Both engines must give the same values (to 1e-12, relative) before their
// speeds mean anything: every one-shot variant, and every value of argument 1
// that the repeated runs go through. A mismatch or a failure stops the run.
void CheckAgreement(const char* ours, const char* peer, const char* constant) {
    const auto ourTexts = Variants(ours, constant);
    const auto peerTexts = Variants(peer, constant);
    for (int i = 0; i < kVariants; ++i) {
        Rig rig(ourTexts[i]);
        PeerRig peerRig(peerTexts[i]);
        const double got = rig.Calc();
        const double expected = peerRig.parser.Eval();
        if (rig.Failed() || !Agree(got, expected)) Disagree(ourTexts[i], kArgs[0], got, expected);
    }
    Rig rig(ours);
    PeerRig peerRig(peer);
    double a = kArgs[0];
    do {
        rig.args[0].value = peerRig.a = a;
        const double got = rig.Calc();
        const double expected = peerRig.parser.Eval();
        if (rig.Failed() || !Agree(got, expected)) Disagree(ours, a, got, expected);
        a = NextPower(a);
    } while (a != kArgs[0]);
}

const bool agreementChecked = [] {
    CheckAgreement(kRange, kPeerRange, "33");
    CheckAgreement(kLong, kPeerLong, "1.5");
    CheckAgreement(kPlain, kPeerPlain, "11");
    return true;
}();

}  // namespace
}  // namespace velmora::bench
