// A MathParse element wired as the calculator wires it: its arguments linked
// to data outputs that answer reals, its result handed on to a sink.
#pragma once

#include <cstdint>
#include <string_view>

#include "BenchFormulas.h"
#include "links/EventLink.h"
#include "mathparse/MathParse.h"

namespace velmora::bench {

// A data output that answers one real, as a field of the calculator does.
struct RealSource {
    double value = 0;
    void Value(TData& answer, std::uint16_t) { MakeReal(answer, value); }
};

struct Rig {
    MathParse parser;
    RealSource args[4];
    double result = 0;

    void Sink(TData& v, std::uint16_t) { result = v.RealValue; }

    explicit Rig(std::string_view formula, int argCount = 4) {
        ActivateLinks();
        parser.SetArgCount(argCount);
        parser.SetFormula(formula);
        parser.SetResultType(MathParse::rtReal);
        parser.SetDefault(0.0);
        parser.SetAngleMode(false);
        parser.SetFuncArg(0);
        for (int k = 0; k < argCount; ++k) {
            args[k].value = kArgs[k];
            parser.Arg(k + 1) = MakeLink<&RealSource::Value>(0, args[k]);
        }
        parser.onResult = MakeLink<&Rig::Sink>(0, *this);
        calcLink = MakeLink<&MathParse::calc>(0, parser);
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // One calculation, started as the recalculation hub starts it.
    double Calc() {
        TData v;
        Fire(calcLink, v);
        return result;
    }

    bool Failed() const { return parser.ErrorIndex() != -1; }

private:
    EventLink calcLink;
};

}  // namespace velmora::bench
