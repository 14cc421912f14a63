// What the benchmarks of every peer engine share: one-shot and repeated runs
// on the same formulas and inputs as ours, and a check that the peer agrees
// with our engine before anything is measured.
//
// A peer comes as a rig, a class with
//
//     using Value = ...;                       // the peer's number type
//     Value a, b, c, d;                        // bound to the formula's a, b, c, d,
//                                              // starting at kArgs
//     explicit PeerRig(const std::string& formula);
//     bool SetFormula(const std::string&);     // false if the peer cannot read it
//     Value Eval();
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchFormulas.h"
#include "EngineRig.h"

namespace velmora::bench {

// One-shot: a fresh expression string, read, then evaluated.
template <class PeerRig>
void PeerOneShotOf(benchmark::State& state, const char* formula, const char* constant) {
    const auto variants = Variants(formula, constant);
    PeerRig rig(variants[0]);
    std::size_t i = 0;
    for (auto _ : state) {
        if (!rig.SetFormula(variants[i++ % kVariants])) {
            state.SkipWithError("formula failed");
            break;
        }
        benchmark::DoNotOptimize(rig.Eval());
    }
}

// Repeated: evaluated again after changing a variable.
template <class PeerRig>
void PeerRepeatedOf(benchmark::State& state, const char* formula) {
    PeerRig rig(formula);
    for (auto _ : state) {
        rig.a = NextPower(rig.a);
        benchmark::DoNotOptimize(rig.Eval());
    }
}

inline bool Agree(double ours, double peer) {
    return std::fabs(ours - peer) <= 1e-12 * std::fmax(1.0, std::fabs(peer));
}

[[noreturn]] inline void Disagree(const char* peerName, const std::string& formula, double a, double ours,
                                  double peer) {
    std::fprintf(stderr, "our engine and %s disagree on %s with %%1 = %g: %.17g against %.17g\n", peerName,
                 formula.c_str(), a, ours, peer);
    std::exit(1);
}

[[noreturn]] inline void PeerFailed(const char* peerName, const std::string& formula) {
    std::fprintf(stderr, "%s cannot read %s\n", peerName, formula.c_str());
    std::exit(1);
}

// Both engines must give the same values (to 1e-12, relative) before their
// speeds mean anything: every one-shot variant, and every value of argument 1
// that the repeated runs go through. A mismatch or a failure stops the run.
template <class PeerRig>
void CheckAgreement(const char* peerName, const char* ours, const char* peer, const char* constant) {
    const auto ourTexts = Variants(ours, constant);
    const auto peerTexts = Variants(peer, constant);
    PeerRig variantRig(peerTexts[0]);
    for (int i = 0; i < kVariants; ++i) {
        Rig rig(ourTexts[i]);
        if (!variantRig.SetFormula(peerTexts[i])) PeerFailed(peerName, peerTexts[i]);
        const double got = rig.Calc();
        const double expected = static_cast<double>(variantRig.Eval());
        if (rig.Failed() || !Agree(got, expected)) Disagree(peerName, ourTexts[i], kArgs[0], got, expected);
    }
    Rig rig(ours);
    PeerRig peerRig(peer);
    if (!peerRig.SetFormula(peer)) PeerFailed(peerName, peer);
    double a = kArgs[0];
    do {
        rig.args[0].value = a;
        peerRig.a = static_cast<typename PeerRig::Value>(a);
        const double got = rig.Calc();
        const double expected = static_cast<double>(peerRig.Eval());
        if (rig.Failed() || !Agree(got, expected)) Disagree(peerName, ours, a, got, expected);
        a = NextPower(a);
    } while (a != kArgs[0]);
}

// Checks that the peer agrees with our engine on R, L and A, then registers
// its benchmarks <prefix>OneShot/R|L|A and <prefix>Repeated/R|L|A. Meant for
// a namespace-scope initializer, as the benchmark macros register theirs.
template <class PeerRig>
bool RegisterPeer(const char* peerName, const std::string& prefix) {
    struct Formula {
        const char* name;
        const char* ours;
        const char* peer;
        const char* constant;
    };
    static const Formula formulas[] = {
        {"R", kRange, kPeerRange, "33"},
        {"L", kLong, kPeerLong, "1.5"},
        {"A", kPlain, kPeerPlain, "11"},
    };
    for (const auto& f : formulas) CheckAgreement<PeerRig>(peerName, f.ours, f.peer, f.constant);
    for (const auto& f : formulas)
        benchmark::RegisterBenchmark((prefix + "OneShot/" + f.name).c_str(), PeerOneShotOf<PeerRig>, f.peer,
                                     f.constant);
    for (const auto& f : formulas)
        benchmark::RegisterBenchmark((prefix + "Repeated/" + f.name).c_str(), PeerRepeatedOf<PeerRig>, f.peer);
    return true;
}

}  // namespace velmora::bench
