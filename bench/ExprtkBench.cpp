// ExprTk on the same formulas and inputs as ours, with double
// (ExprtkOneShot/..., ExprtkRepeated/...) and with long double
// (ExprtkLdOneShot/..., ExprtkLdRepeated/...), after the check that it
// agrees. The header comes from scripts/fetch-peers.sh; it is large and slow
// to compile, so this is the only file that includes it.

// Features of ExprTk's language that these formulas do not use, left out to
// shorten the compile: strings, the I/O and vector packages of its run-time
// library, and the return, break and continue statements. None of them takes
// part in reading or evaluating arithmetic.
#define exprtk_disable_string_capabilities
#define exprtk_disable_rtl_io
#define exprtk_disable_rtl_io_file
#define exprtk_disable_rtl_vecops
#define exprtk_disable_return_statement
#define exprtk_disable_break_continue
#include <exprtk.hpp>

#include <string>

#include "BenchFormulas.h"
#include "PeerBench.h"

namespace velmora::bench {
namespace {

// ExprTk's parser and one compiled expression, with a, b, c, d of the
// number type T in its symbol table.
template <class T>
struct ExprtkRig {
    using Value = T;
    T a = kArgs[0], b = kArgs[1], c = kArgs[2], d = kArgs[3];
    exprtk::symbol_table<T> symbols;
    exprtk::expression<T> expression;
    exprtk::parser<T> parser;

    explicit ExprtkRig(const std::string& formula) {
        symbols.add_variable("a", a);
        symbols.add_variable("b", b);
        symbols.add_variable("c", c);
        symbols.add_variable("d", d);
        expression.register_symbol_table(symbols);
        SetFormula(formula);
    }
    ExprtkRig(const ExprtkRig&) = delete;
    ExprtkRig& operator=(const ExprtkRig&) = delete;

    bool SetFormula(const std::string& formula) { return parser.compile(formula, expression); }
    T Eval() { return expression.value(); }
};

const bool registered = RegisterPeer<ExprtkRig<double>>("ExprTk (double)", "Exprtk") &&
                        RegisterPeer<ExprtkRig<long double>>("ExprTk (long double)", "ExprtkLd");

}  // namespace
}  // namespace velmora::bench
