// One engine side of the harness: builds a MathParse element for a Case,
// wires its arguments to data outputs as the calculator does, fires calc
// twice through a link and records everything the element shows outward.
//
// Included by ReferenceSide.cpp (compiled with -Dvelmora=velmora_ref against
// the exported reference source) and CandidateSide.cpp (against the working
// tree); each defines EVAL_FUNCTION to the name of the function it exports.
// Everything used here of the engine, the links and the value record is what
// run.sh expects a reference revision to have.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Case.h"
#include "links/EventLink.h"
#include "links/MessageBox.h"
#include "mathparse/MathParse.h"
#include "values/TData.h"

#ifndef EVAL_FUNCTION
#error "EVAL_FUNCTION must name the exported function"
#endif

namespace {

using namespace velmora;
using diffcase::ArgSetup;

constexpr std::string_view kErrorValueText = "MathParse Exception";

std::uint64_t Bits(double x) {
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

void AppendHex(std::string& out, std::uint64_t v) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%llx", static_cast<unsigned long long>(v));
    out += buffer;
}

// A value chain as text, for the read log: kind, then the payload that kind uses.
void Describe(std::string& out, const TData& head) {
    int n = 0;
    for (const TData* v = &head; v != nullptr && n < 12; v = v->Next, ++n) {
        if (n > 0) out += ',';
        out += std::to_string(static_cast<int>(v->Kind));
        switch (v->Kind) {
        case dtInteger: out += 'i'; out += std::to_string(v->IntValue); break;
        case dtReal: out += 'r'; AppendHex(out, Bits(v->RealValue)); break;
        case dtString: out += 's'; out += std::to_string(v->TextValue.size()); out += ':'; out += v->TextValue; break;
        default:
            // A null or other value: the slots a reader could look at.
            if (v->IntValue != 0 || !v->TextValue.empty()) {
                out += 'n';
                out += std::to_string(v->IntValue);
                out += ':';
                out += v->TextValue;
            }
            break;
        }
    }
}

// The data output behind one argument link.
struct Source final : ItemProvider, CellProvider {
    const ArgSetup* setup = nullptr;
    int id = 0;
    std::string* log = nullptr;
    MathParse* parser = nullptr;

    void Value(TData& answer, std::uint16_t) {
        *log += 'r';
        *log += std::to_string(id);
        *log += '{';
        Describe(*log, answer);
        *log += "} ";
        switch (setup->kind) {
        case diffcase::akReal: MakeReal(answer, setup->real); break;
        case diffcase::akInteger: MakeInteger(answer, setup->integer); break;
        case diffcase::akText: MakeText(answer, setup->text); break;
        case diffcase::akError:
            MakeNull(answer);
            answer.IntValue = setup->integer;
            answer.TextValue.assign(kErrorValueText.data(), kErrorValueText.size());
            break;
        case diffcase::akNoData: answer.Kind = dtNoData; break;
        case diffcase::akNull: MakeNull(answer); break;
        case diffcase::akArray: MakeArray(answer, this); break;
        case diffcase::akMatrix: MakeMatrix(answer, this); break;
        case diffcase::akFunction: Function(answer); break;
        case diffcase::akThrow: throw std::runtime_error("source fault");
        case diffcase::akReenter: {
            TData again;
            parser->calc(again, 0);
            MakeReal(answer, setup->real);
            break;
        }
        default: MakeNull(answer); break;
        }
    }

    // Answers from the chain it is handed: a name and values for an external
    // function, values for a call, a fresh record for a plain read.
    void Function(TData& answer) {
        double sum = 0.0;
        int count = 0;
        for (const TData* v = &answer; v != nullptr && count < 1000; v = v->Next, ++count) {
            if (v->Kind == dtReal) sum += v->RealValue;
        }
        const bool named = answer.Kind == dtString;
        const std::size_t nameLength = named ? answer.TextValue.size() : 0;
        const std::uint8_t headKind = answer.Kind;
        switch (setup->mode) {
        case diffcase::fmNull: MakeNull(answer); return;
        case diffcase::fmNoData: answer.Kind = dtNoData; return;
        case diffcase::fmOddName:
            if (named && !answer.TextValue.empty() && (static_cast<unsigned char>(answer.TextValue[0]) & 1) != 0) {
                MakeNull(answer);
                return;
            }
            break;
        case diffcase::fmText: MakeText(answer, "12.5e1x"); return;
        case diffcase::fmFirstKind: MakeInteger(answer, headKind * 100 + count); return;
        default: break;
        }
        MakeReal(answer, sum + static_cast<double>(nameLength));
    }

    bool Item(const TData& index, TData& answer) override {
        *log += 'i';
        *log += std::to_string(id);
        *log += '{';
        Describe(*log, index);
        *log += "} ";
        const double i = index.RealValue;
        if (!(i >= 0 && i < 4 && static_cast<double>(static_cast<int>(i)) == i)) return false;
        if (setup->mode & 1) {
            MakeText(answer, setup->text);
        } else {
            MakeReal(answer, setup->real + i);
        }
        return true;
    }

    void Cell(std::int32_t i, std::int32_t j, TData& answer) override {
        *log += 'c';
        *log += std::to_string(id);
        *log += '{';
        *log += std::to_string(i);
        *log += ',';
        *log += std::to_string(j);
        *log += "} ";
        if (i < 0 || i > 2 || j < 0 || j > 2) return;
        if (setup->mode & 1) {
            MakeText(answer, setup->text);
        } else {
            MakeReal(answer, setup->real + 10.0 * i + j);
        }
    }
};

// Receives onResult and onError.
struct Sink {
    diffcase::CalcOutcome* out = nullptr;
    void Record(const TData& v) {
        out->firedKind = v.Kind;
        out->firedInt = v.IntValue;
        out->firedRealBits = Bits(v.RealValue);
    }
    void OnResult(TData& v, std::uint16_t) {
        ++out->results;
        Record(v);
    }
    void OnError(TData& v, std::uint16_t) {
        ++out->errors;
        Record(v);
    }
};

class Boxes final : public MessageBoxService {
public:
    diffcase::CalcOutcome* out = nullptr;
    void Show(std::string_view caption, std::string_view text) override {
        if (out == nullptr) return;
        ++out->boxes;
        out->boxText.assign(caption.data(), caption.size());
        out->boxText += '|';
        out->boxText.append(text.data(), text.size());
    }
};

Boxes& TheBoxes() {
    static Boxes boxes;
    static const bool installed = [] {
        InstallMessageBoxService(&boxes);
        ActivateLinks();
        return true;
    }();
    (void)installed;
    return boxes;
}

void SetCalcValue(TData& v, std::uint8_t kind, const diffcase::CalcValue& c, int i) {
    switch (kind) {
    case 1: MakeInteger(v, c.ints[i]); break;
    case 2: MakeText(v, c.texts[i]); break;
    default: MakeReal(v, c.reals[i]); break;
    }
}

void Observe(MathParse& parser, diffcase::CalcOutcome& out);

// One element with its argument sources and its sink.
struct Element {
    MathParse parser;
    Source sources[diffcase::kMaxArgs];
    Sink sink;
    EventLink calcLink;
    // The calc values behind the fired head: the element keeps a reference
    // to them in its last calc value, so they live as long as it does.
    TData chain[3];
    std::string log;

    // The settings in the creator's order; false when SetFormula refused the formula.
    bool SetUp(const diffcase::Case& c, const std::string& formula, std::string& refusal) {
        parser.SetArgCount(c.argCount);
        try {
            parser.SetFormula(formula);
        } catch (const std::exception& e) {
            refusal = e.what();
            return false;
        }
        parser.SetResultType(c.resultType);
        parser.SetDefault(c.defaultResult);
        parser.SetAngleMode(c.degrees);
        parser.SetFuncArg(c.funcArg);
        parser.onResult = MakeLink<&Sink::OnResult>(0, sink);
        if (c.errorLinked) parser.onError = MakeLink<&Sink::OnError>(0, sink);
        calcLink = MakeLink<&MathParse::calc>(0, parser);
        return true;
    }

    // One calculation fired through a link, with the sources answering as
    // `setups` say, and everything the element shows afterwards.
    void Calc(const diffcase::ArgSetup* setups, const diffcase::CalcValue& in, diffcase::CalcOutcome& out) {
        Boxes& boxes = TheBoxes();
        for (int k = 0; k < parser.ArgCount() && k < diffcase::kMaxArgs; ++k) {
            Source& s = sources[k];
            s.setup = &setups[k];
            s.id = k + 1;
            s.log = &log;
            s.parser = &parser;
            parser.Arg(k + 1) =
                s.setup->kind == diffcase::akUnlinked ? EventLink{} : MakeLink<&Source::Value>(0, s);
        }

        TData v;
        for (int i = 0; i < 3; ++i) MakeNull(chain[i]);
        if (in.count > 0) {
            SetCalcValue(v, in.kinds[0], in, 0);
            for (int i = 1; i < in.count && i < 3; ++i) {
                SetCalcValue(chain[i], in.kinds[i], in, i);
                if (i == 1) {
                    v.Next = &chain[1];
                } else {
                    chain[i - 1].Next = &chain[i];
                }
            }
        }

        log.clear();
        sink.out = &out;
        boxes.out = &out;
        try {
            Fire(calcLink, v);
        } catch (const std::exception& e) {
            out.escaped = std::string("exception: ") + e.what();
        } catch (...) {
            out.escaped = "unknown exception";
        }
        boxes.out = nullptr;
        Observe(parser, out);
        out.log = log;
    }
};

// The state an element shows between calculations.
void Observe(MathParse& parser, diffcase::CalcOutcome& out) {
    out.errorIndex = parser.ErrorIndex();
    out.errorPosition = parser.ErrorPosition();
    out.resultBits = Bits(parser.CurrentResult());
    out.message = parser.ErrorMessage();
    TData answer;
    parser.Result(answer, 0);
    out.answerKind = answer.Kind;
    out.answerInt = answer.IntValue;
    out.answerRealBits = Bits(answer.RealValue);
    out.answerText = answer.TextValue;
}

// The settings that the case changes between the two calculations.
void ApplyBetween(MathParse& parser, const diffcase::Between& b) {
    if (b.setArgCount) parser.SetArgCount(b.argCount);
    if (b.setFormula) parser.SetFormula(b.formula);
    if (b.setResultType) parser.SetResultType(b.resultType);
    if (b.setDefault) parser.SetDefault(b.defaultResult);
    if (b.setAngleMode) parser.SetAngleMode(b.degrees);
    if (b.setFuncArg) parser.SetFuncArg(b.funcArg);
}

}  // namespace

diffcase::Outcome EVAL_FUNCTION(const diffcase::Case& c) {
    diffcase::Outcome result;
    Element element;
    if (!element.SetUp(c, c.formula, result.setFormulaError)) return result;
    element.Calc(c.args[0], c.incoming[0], result.calcs[0]);

    // Declared here so that it is still alive during the second calculation.
    Element sibling;
    const diffcase::Between& b = c.between;
    if (b.sibling) {
        std::string refusal;
        if (sibling.SetUp(c, b.siblingFormula, refusal)) {
            sibling.Calc(c.args[0], c.incoming[0], result.sibling);
        } else {
            result.sibling.escaped = "SetFormula: " + refusal;
        }
    }
    try {
        ApplyBetween(element.parser, b);
    } catch (const std::exception& e) {
        result.betweenError = e.what();
        return result;
    }
    Observe(element.parser, result.beforeSecond);
    element.Calc(c.args[1], c.incoming[1], result.calcs[1]);
    return result;
}
