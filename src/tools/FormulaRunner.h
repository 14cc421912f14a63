// Runs one velmora-eval case: a MathParse element with the tool's settings,
// its ArgK linked to the ARG texts and onResult and onError to a sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "mathparse/MathParse.h"
#include "values/TData.h"

namespace velmora {

class FdOutput;

struct EvalSettings {
    bool degrees = false;
    bool integer = false;
    double defaultResult = 0.0;
    bool fixed = false;
    int width = 0;
    int decimals = 0;
};

enum class CaseKind { Ok, Syntax, Calc };

struct CaseResult {
    CaseKind kind = CaseKind::Ok;
    // Ok: the result text (AsText of the fired value, or the --fixed text).
    // Syntax, Calc: the element's error message, cp1251, head and line:column.
    std::string text;
    // Ok: the value fired, as a real.
    double value = 0.0;
    // Ok: when set, the result text is appended here, to the line in hand,
    // instead of being put into `text`, which is then left alone.
    FdOutput* appendTo = nullptr;
    // Syntax, Calc: the offset of the failing token in the formula, which
    // counts characters, one cp1251 byte each.
    int offset = -1;
    // Syntax, Calc: the "line:column" at the end of the message.
    std::string_view Position() const;
    // Syntax, Calc: the message as a person reads it, UTF-8, its CR LF a LF.
    std::string Message() const;
};

// The most ARGs a case can have: a link's point index is 16 bits wide.
constexpr std::size_t kMaxArgs = 65535;

class FormulaRunner {
public:
    // With `reuse`, one element serves every case: before each case it gets
    // every setting again (Default resets its result and error state, which
    // is all a calculation keeps), and Formula only when it changed. Without
    // it each case builds a fresh element, the reference behaviour.
    explicit FormulaRunner(const EvalSettings& settings, bool reuse = true);
    ~FormulaRunner();
    FormulaRunner(const FormulaRunner&) = delete;
    FormulaRunner& operator=(const FormulaRunner&) = delete;

    // Evaluates `formula` (cp1251) over args[0..count-1] (cp1251 texts) by
    // firing calc once with a dtNull value. Links must be active. Throws
    // std::length_error for a formula the element refuses as too long, and
    // std::invalid_argument for more than kMaxArgs ARGs. `sameFormula` says
    // that the formula is that of the Run before, whatever came of it; it
    // is then not compared again.
    void Run(std::string_view formula, const std::string_view* args, std::size_t count,
             CaseResult& result, bool sameFormula = false);

    // A session: each case goes on from what the previous one left, so %0
    // is the last answer, or the default after a failure, as the element
    // keeps them. Default is then applied once, to the new element.
    void KeepResult() { keepResult_ = true; }
    // The settings for the cases that follow.
    EvalSettings& Settings() { return settings_; }

    // Data output behind ArgK: the real of the K-th ARG text, as AsReal of
    // the text as a dtString gives it.
    void ArgText(TData& answer, std::uint16_t index);
    // Behind onResult and onError.
    void TakeResult(TData& v, std::uint16_t index);
    void TakeError(TData& v, std::uint16_t index);

private:
    void Prepare(std::string_view formula, std::size_t count, bool sameFormula);

    EvalSettings settings_;
    bool reuse_;
    bool keepResult_ = false;
    std::unique_ptr<MathParse> element_;
    bool formulaSet_ = false;  // element_ holds currentFormula_
    bool lastRunSet_ = false;  // the Run before set the formula it was given
    std::size_t linkedArgs_ = 0;  // Arg1..ArgN of element_ are linked to ArgText
    std::size_t argCount_ = 0;    // the argument count element_ has
    bool appliedDegrees_ = false;  // the angle mode and result type element_ has
    bool appliedInteger_ = false;
    std::string currentFormula_;
    const std::string_view* args_ = nullptr;
    CaseResult* result_ = nullptr;
    bool answered_ = false;
};

}  // namespace velmora
