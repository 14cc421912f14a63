#include "tools/FormulaRunner.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "links/EventLink.h"
#include "mathparse/MathParse.h"
#include "tools/FdOutput.h"

namespace velmora {
namespace {

struct Step {
    std::string formula;
    std::string answer;  // the result text, or the error's line:column
    bool degrees = false;
};

// In a session the element keeps its result from line to line: %0 is the
// last answer, and the default again after a failure, as the engine has it.
TEST(FormulaRunner, KeepResultCarriesPercentZeroFromCaseToCase) {
    ActivateLinks();
    EvalSettings settings;
    settings.defaultResult = 7;
    FormulaRunner runner(settings);
    runner.KeepResult();
    const std::vector<Step> steps = {
        {"%0", "7"},      {"2+3", "5"},        {"%0*2", "10"}, {"%0+1", "11"},
        {"1/0", "1:4"},   {"%0", "7"},         // the default after a failure
        {"%1", "1:1"},    {"%0", "7"},         // no arguments in a session
        {"sin(90)", "1", true},  {"%0+1", "2", true},  // settings change, the result stays
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.formula);
        runner.Settings().degrees = step.degrees;
        CaseResult result;
        runner.Run(step.formula, nullptr, 0, result);
        EXPECT_EQ(result.kind == CaseKind::Ok ? result.text : std::string(result.Position()),
                  step.answer);
    }
}

TEST(FormulaRunner, WithoutKeepResultEveryCaseStartsFromTheDefault) {
    ActivateLinks();
    EvalSettings settings;
    settings.defaultResult = 7;
    FormulaRunner runner(settings);
    CaseResult result;
    runner.Run("2+3", nullptr, 0, result);
    runner.Run("%0", nullptr, 0, result);
    EXPECT_EQ(result.text, "7");
}

// One element serves consecutive cases of one formula: a setting or an
// argument count that changes between them still reaches the calculation.
TEST(FormulaRunner, SettingsChangedBetweenCasesOfOneFormulaApply) {
    ActivateLinks();
    const struct {
        const char* formula;
        std::vector<std::string_view> args;
        bool degrees;
        bool integer;
        const char* answer;
    } rows[] = {
        {"sin(%1)", {"90"}, true, false, "1"},
        {"sin(%1)", {"90"}, false, false, "0.893996663600558"},
        {"sin(%1)", {"90"}, true, false, "1"},
        {"%1/4", {"10"}, false, true, "2"},
        {"%1/4", {"10"}, false, false, "2.5"},
        {"%1/4", {"10", "2"}, false, true, "2"},
        {"%1/4", {"10", "2"}, false, false, "2.5"},
        {"%1/4", {}, false, false, "1:1"},
        {"%1/4", {"6"}, false, false, "1.5"},
    };
    FormulaRunner runner(EvalSettings{});
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.formula) + " " + std::to_string(row.args.size()));
        runner.Settings().degrees = row.degrees;
        runner.Settings().integer = row.integer;
        CaseResult result;
        runner.Run(row.formula, row.args.data(), row.args.size(), result);
        EXPECT_EQ(result.kind == CaseKind::Ok ? result.text : std::string(result.Position()), row.answer);
    }
}

// With appendTo, a result goes there, behind what the line has so far; an
// error adds nothing.
TEST(FormulaRunner, ResultsAreAppendedToTheLine) {
    ActivateLinks();
    EvalSettings settings;
    FormulaRunner runner(settings);
    const int devNull = ::open("/dev/null", O_WRONLY);
    ASSERT_GE(devNull, 0);
    FdOutput out(devNull);
    out.Append("a\n");
    CaseResult result;
    result.appendTo = &out;
    runner.Run("1/8", nullptr, 0, result);
    runner.Run("1/0", nullptr, 0, result);
    EXPECT_EQ(result.kind, CaseKind::Calc);
    runner.Run("-1/3", nullptr, 0, result);
    runner.Settings().fixed = true;
    runner.Settings().width = 6;
    runner.Settings().decimals = 2;
    runner.Run("2/3", nullptr, 0, result);
    EXPECT_EQ(out.Text(), "a\n0.125-0.333333333333333  0.67");
    out.Flush();
    EXPECT_FALSE(out.Failed());
    ::close(devNull);
}

TEST(FormulaRunner, ErrorOffsetAndMessage) {
    ActivateLinks();
    FormulaRunner runner(EvalSettings{});
    CaseResult result;
    runner.Run("1+\r\n*2", nullptr, 0, result);
    EXPECT_EQ(result.kind, CaseKind::Syntax);
    EXPECT_EQ(result.offset, 4);  // the "*", on line 2
    EXPECT_EQ(result.Message(),
              "Ошибка синтаксиса в элементе MathParser\nОбнаружена в строке:позиции - 2:1");
}

// The ARG texts reach the element as the reals they stand for rather than as
// text records; every answer, fault and position must be what an element
// shows whose arguments answer the texts themselves.
struct TextArgs {
    std::vector<std::string> texts;
    void Text(TData& answer, std::uint16_t index) { MakeText(answer, texts[index - 1]); }
};

struct Outcome {
    int error = -1;
    int position = -1;
    std::string text;
    void Take(TData& v, std::uint16_t) { text = AsText(v); }
};

TEST(FormulaRunner, ArgumentTextsAnswerAsTextRecordsWould) {
    ActivateLinks();
    const std::vector<std::string> formulas = {
        "%1 + %2", "%2 * 10 + %1", "%1[0] + %2", "%2(1) + %1", "%1 + %1 + %2 / 0", "lg(%2) + %1",
    };
    const std::vector<std::vector<std::string>> argSets = {
        {"2", "3"}, {"1e400", "3"}, {"3", "-1e400"}, {" 5", "2,5"}, {"abc", "$1F"},
        {"-0", "1e-400"}, {"7e-2", "9999999999999999999999"}, {"", "0x10"},
    };
    FormulaRunner runner(EvalSettings{});
    for (const std::string& formula : formulas) {
        for (const auto& args : argSets) {
            SCOPED_TRACE(formula + " with " + args[0] + ", " + args[1]);
            const std::string_view views[] = {args[0], args[1]};
            CaseResult result;
            runner.Run(formula, views, 2, result);

            TextArgs source{args};
            Outcome expected;
            MathParse e;
            e.SetArgCount(2);
            e.SetFormula(formula);
            e.SetResultType(MathParse::rtReal);
            e.SetDefault(0.0);
            e.SetAngleMode(false);
            e.SetFuncArg(0);
            e.Arg(1) = MakeLink<&TextArgs::Text>(1, source);
            e.Arg(2) = MakeLink<&TextArgs::Text>(2, source);
            e.onResult = MakeLink<&Outcome::Take>(0, expected);
            e.onError = MakeLink<&Outcome::Take>(0, expected);
            TData event;
            Fire(MakeLink<&MathParse::calc>(0, e), event);

            ASSERT_EQ(result.kind == CaseKind::Ok, e.ErrorIndex() == -1);
            if (result.kind == CaseKind::Ok) {
                EXPECT_EQ(result.text, expected.text);
            } else {
                EXPECT_EQ(result.kind == CaseKind::Syntax, e.ErrorIndex() == 0);
                EXPECT_EQ(result.offset, e.ErrorPosition());
            }
        }
    }
}

}  // namespace
}  // namespace velmora
