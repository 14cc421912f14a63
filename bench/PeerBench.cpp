// muparser, the peer engine from Debian, on the same formulas and inputs as
// ours (PeerOneShot/..., PeerRepeated/...), after the check that it agrees.
#include <muParser.h>

#include <string>

#include "BenchFormulas.h"
#include "PeerBench.h"

namespace velmora::bench {
namespace {

// muparser's parser with a, b, c, d bound to the four arguments.
struct MuparserRig {
    using Value = double;
    mu::Parser parser;
    double a = kArgs[0], b = kArgs[1], c = kArgs[2], d = kArgs[3];

    explicit MuparserRig(const std::string& formula) {
        parser.DefineVar("a", &a);
        parser.DefineVar("b", &b);
        parser.DefineVar("c", &c);
        parser.DefineVar("d", &d);
        parser.SetExpr(formula);
    }
    MuparserRig(const MuparserRig&) = delete;
    MuparserRig& operator=(const MuparserRig&) = delete;

    // A formula muparser cannot read throws, here or in Eval.
    bool SetFormula(const std::string& formula) {
        parser.SetExpr(formula);
        return true;
    }
    double Eval() { return parser.Eval(); }
};

const bool registered = RegisterPeer<MuparserRig>("muparser", "Peer");

}  // namespace
}  // namespace velmora::bench
