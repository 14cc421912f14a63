#include "tools/FormulaRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "links/EventLink.h"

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

}  // namespace
}  // namespace velmora
