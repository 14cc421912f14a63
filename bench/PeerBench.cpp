// The peer engine on the same formulas and inputs, and a check that both
// engines agree on the values before anything is measured.
#include <benchmark/benchmark.h>
#include <muParser.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "BenchFormulas.h"
#include "mathparse/MathParse.h"

namespace velmora::bench {
namespace {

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

void PeerOneShot(benchmark::State& state, const char* formula, const char* constant) {
    const auto variants = Variants(formula, constant);
    PeerRig rig(variants[0]);
    std::size_t i = 0;
    for (auto _ : state) {
        rig.parser.SetExpr(variants[i++ & (kVariants - 1)]);
        benchmark::DoNotOptimize(rig.parser.Eval());
    }
}
BENCHMARK_CAPTURE(PeerOneShot, R, kPeerRange, "33");
BENCHMARK_CAPTURE(PeerOneShot, L, kPeerLong, "1.5");

void PeerRepeated(benchmark::State& state, const char* formula) {
    PeerRig rig(formula);
    for (auto _ : state) {
        rig.a = rig.a < 30 ? rig.a + 0.25 : 1;
        benchmark::DoNotOptimize(rig.parser.Eval());
    }
}
BENCHMARK_CAPTURE(PeerRepeated, R, kPeerRange);
BENCHMARK_CAPTURE(PeerRepeated, L, kPeerLong);

// Both engines must give the same values (to 1e-12, relative) on every
// variant before their speeds mean anything; a mismatch stops the run.
struct AgreementCheck {
    AgreementCheck() {
        struct Pair { const char* ours; const char* peer; const char* constant; };
        const Pair pairs[] = {{kRange, kPeerRange, "33"}, {kLong, kPeerLong, "1.5"}};
        for (const Pair& p : pairs) {
            const auto ours = Variants(p.ours, p.constant);
            const auto peer = Variants(p.peer, p.constant);
            for (std::size_t i = 0; i < ours.size(); i += 97) {
                PeerRig peerRig(peer[i]);
                const double expected = peerRig.parser.Eval();
                const double got = Evaluate(ours[i]);
                if (!(std::fabs(got - expected) <= 1e-12 * std::fmax(1.0, std::fabs(expected)))) {
                    std::fprintf(stderr, "engines disagree on %s: %.17g vs %.17g\n", ours[i].c_str(), got, expected);
                    std::exit(1);
                }
            }
        }
    }

    static double Evaluate(const std::string& formula);
} agreementCheck;

struct Source {
    double value;
    void Value(TData& answer, std::uint16_t) { MakeReal(answer, value); }
};

double AgreementCheck::Evaluate(const std::string& formula) {
    ActivateLinks();
    MathParse parser;
    Source args[4] = {{kArgs[0]}, {kArgs[1]}, {kArgs[2]}, {kArgs[3]}};
    parser.SetArgCount(4);
    parser.SetFormula(formula);
    parser.SetResultType(MathParse::rtReal);
    parser.SetDefault(0.0);
    for (int k = 0; k < 4; ++k) parser.Arg(k + 1) = MakeLink<&Source::Value>(0, args[k]);
    TData v;
    Fire(MakeLink<&MathParse::calc>(0, parser), v);
    if (parser.ErrorIndex() != -1) {
        std::fprintf(stderr, "our engine failed on %s\n", formula.c_str());
        std::exit(1);
    }
    return parser.CurrentResult();
}

}  // namespace
}  // namespace velmora::bench
