#include "tools/FormulaRunner.h"

#include <cstring>
#include <stdexcept>

#include "links/EventLink.h"
#include "links/MessageBox.h"
#include "tools/FdOutput.h"
#include "values/Cp1251.h"
#include "values/NumberText.h"

namespace velmora {

std::string_view CaseResult::Position() const {
    const std::string_view message = text;
    const std::size_t space = message.rfind(' ');
    return space == std::string_view::npos ? message : message.substr(space + 1);
}

std::string CaseResult::Message() const { return TerminalText(text); }

FormulaRunner::FormulaRunner(const EvalSettings& settings, bool reuse)
    : settings_(settings), reuse_(reuse) {}

FormulaRunner::~FormulaRunner() = default;

// Out of line: the settings that change seldom, apart from the usual case in Run.
[[gnu::noinline]] void FormulaRunner::Prepare(std::string_view formula, std::size_t count, bool sameFormula) {
    const bool fresh = !reuse_ || !element_;
    if (fresh) {
        element_ = std::make_unique<MathParse>();
        formulaSet_ = false;
        linkedArgs_ = 0;
        element_->onResult = MakeLink<&FormulaRunner::TakeResult>(0, *this);
        element_->onError = MakeLink<&FormulaRunner::TakeError>(0, *this);
    }
    MathParse& e = *element_;
    // The settings, in the order a creator applies them, go to the element
    // when they differ from what it has. The argument count, the formula and
    // FuncArg are what its compiled program rests on: while they stay,
    // consecutive cases run the program of the first. Default resets the
    // result and error state, which is all a calculation keeps.
    if (fresh || count != argCount_) {
        e.SetArgCount(static_cast<std::int32_t>(count));
        argCount_ = count;
        if (linkedArgs_ > count) linkedArgs_ = count;  // the links beyond went with the arguments
    }
    if (!formulaSet_ || (!sameFormula && formula != currentFormula_)) {
        formulaSet_ = false;
        e.SetFormula(formula);  // may throw std::length_error
        currentFormula_.assign(formula.data(), formula.size());
        formulaSet_ = true;
    }
    if (fresh || settings_.integer != appliedInteger_) {
        e.SetResultType(settings_.integer ? MathParse::rtInteger : MathParse::rtReal);
        appliedInteger_ = settings_.integer;
    }
    if (fresh || !keepResult_) e.SetDefault(settings_.defaultResult);
    if (fresh || settings_.degrees != appliedDegrees_) {
        e.SetAngleMode(settings_.degrees);
        appliedDegrees_ = settings_.degrees;
    }
    if (fresh) e.SetFuncArg(0);
    // The links stay with the element; only arguments it did not have yet
    // need theirs.
    for (std::size_t k = linkedArgs_ + 1; k <= count; ++k) {
        e.Arg(static_cast<std::int32_t>(k)) =
            MakeLink<&FormulaRunner::ArgText>(static_cast<std::uint16_t>(k), *this);
    }
    if (count > linkedArgs_) linkedArgs_ = count;
}

void FormulaRunner::Run(std::string_view formula, const std::string_view* args, std::size_t count,
                        CaseResult& result, bool sameFormula) {
    // The formula of the Run before is only known to be the element's when
    // that Run got as far as setting it.
    sameFormula = sameFormula && lastRunSet_;
    lastRunSet_ = false;
    if (count > kMaxArgs) throw std::invalid_argument("more than 65535 ARGs");
    // The usual case of a run of lines with one formula: the element has
    // all of it and only gets its default again.
    if (sameFormula && formulaSet_ && reuse_ && count == argCount_ && count <= linkedArgs_ &&
        settings_.integer == appliedInteger_ && settings_.degrees == appliedDegrees_) {
        if (!keepResult_) element_->SetDefault(settings_.defaultResult);
    } else {
        Prepare(formula, count, sameFormula);
    }
    lastRunSet_ = true;
    args_ = args;
    result_ = &result;
    answered_ = false;

    TData event;  // dtNull
    Fire(MakeLink<&MathParse::calc>(0, *element_), event);

    args_ = nullptr;
    result_ = nullptr;
    if (!answered_) throw std::logic_error("the element answered neither onResult nor onError");
}

void FormulaRunner::ArgText(TData& answer, std::uint16_t index) {
    // The element reads every answer of an argument as a real (FuncArg is
    // 0, so no name is asked for); the text becomes that real here, as
    // AsReal would read it, rather than being copied into the record first.
    // A text beyond the real range fails here as it would there, as a
    // calculation error at the same token.
    MakeReal(answer, TextToReal(args_[index - 1]));
}

void FormulaRunner::TakeResult(TData& v, std::uint16_t) {
    answered_ = true;
    result_->kind = CaseKind::Ok;
    FdOutput* const out = result_->appendTo;
    if (!settings_.fixed && v.Kind == dtReal) {
        result_->value = v.RealValue;
        // AsText, without a new string per case: straight into the output.
        if (out != nullptr) {
            out->Commit(WriteRealText(v.RealValue, out->Room(kRealTextRoom)));
        } else {
            RealToText(v.RealValue, result_->text);
        }
        return;
    }
    result_->value = AsReal(v);
    std::string text = settings_.fixed ? RealToFixedText(result_->value, settings_.width, settings_.decimals) : AsText(v);
    if (out != nullptr) {
        out->Append(text);
    } else {
        result_->text = std::move(text);
    }
}

void FormulaRunner::TakeError(TData& v, std::uint16_t) {
    answered_ = true;
    result_->kind = AsInteger(v) == 0 ? CaseKind::Syntax : CaseKind::Calc;
    result_->text = element_->ErrorMessage();
    result_->offset = element_->ErrorPosition();
}

}  // namespace velmora
