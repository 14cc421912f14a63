/*
 * Exercises MathParse as an element wired to others: sources answer its argument reads, sinks
 * count what it sends out, and a recorded box takes the error message when onError is not linked.
 * A test usually configures an element, attaches links, fires Calc and then looks at the result,
 * the error index and the position. Index -1 stands for no error, 0 for a syntax error and 1 for a
 * calculation error. Several tests fire the same element repeatedly, because a result, a default
 * and an error state persist between calculations.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "ElementTestSupport.h"
#include "values/Cp1251.h"
#include "values/NumberText.h"

namespace velmora::testing {
namespace {

constexpr const char* kRange = "10^( (%1 - %2 - %4 - 33)/20 - lg(%3) )";

// The element's messages hold one byte per Cyrillic letter, so the expected texts are converted
// from the UTF-8 of this source before comparing.
std::string Cp1251(std::string_view utf8) {
    std::string out;
    EXPECT_TRUE(Utf8ToCp1251(utf8, out));
    return out;
}

const std::string kSyntaxHead =
    Cp1251("Ошибка синтаксиса в элементе MathParser\r\nОбнаружена в строке:позиции - ");
const std::string kCalcHead =
    Cp1251("Ошибка вычисления в элементе MathParser\r\nОбнаружена в строке:позиции - ");

// The calculator's element: four arguments linked to sources with texts.
class RangeFormula : public ElementTest {
protected:
    // All four sources write their id into the one `order` vector, which makes the sequence of
    // reads across them visible. The ids equal the argument numbers, counted from 1.
    void SetUp() override {
        ElementTest::SetUp();
        Configure(parser, 4, kRange);
        const char* texts[] = {"1", "-90", "433", "20"};
        for (int k = 0; k < 4; ++k) {
            args[k].value = Text(texts[k]);
            args[k].id = k + 1;
            args[k].order = &order;
            parser.Arg(k + 1) = args[k].Link();
        }
        parser.onResult = result.Link();
    }

    MathParse parser;
    Source args[4];
    std::vector<int> order;
    Sink result;
    Sink error;
};

// With these texts the exponent is (1 + 90 - 20 - 33)/20 - lg(433) = 1.9 - 2.636..., which gives
// 0.1834... The read order is 1, 2, 4, 3 because %4 stands before %3 in the formula.
TEST_F(RangeFormula, GivesTheRangeAndReadsArgumentsInOrderOfFirstUse) {
    Calc(parser);
    ASSERT_EQ(result.count, 1);
    EXPECT_EQ(result.last.Kind, dtReal);
    EXPECT_EQ(RealToText(result.last.RealValue), "0.183447629266578");
    EXPECT_EQ(order, (std::vector<int>{1, 2, 4, 3}));
    EXPECT_EQ(parser.ErrorIndex(), -1);
    EXPECT_EQ(parser.ErrorPosition(), -1);
    EXPECT_TRUE(box.shown.empty());
    const TData answer = ReadResult(parser);
    EXPECT_EQ(answer.Kind, dtReal);
    EXPECT_EQ(answer.RealValue, result.last.RealValue);
}

// An empty text must fail just like 0 and -5. Offset 35 is the bracket that closes lg(%3), the
// token after the operand; the message counts columns from 1 and so says 36.
TEST_F(RangeFormula, ZeroOrNegativeFrequencyShowsTheCalculationErrorBox) {
    for (const char* frequency : {"0", "-5", ""}) {
        args[2].value = Text(frequency);
        // Emptied in each round so that the size check below counts the box of this calculation
        // alone.
        box.shown.clear();
        Calc(parser);
        EXPECT_EQ(result.count, 0) << frequency;
        EXPECT_EQ(parser.ErrorIndex(), 1);
        EXPECT_EQ(parser.ErrorPosition(), 35);
        ASSERT_EQ(box.shown.size(), 1u);
        EXPECT_EQ(box.shown[0].first, "String-Debug");
        EXPECT_EQ(box.shown[0].second, kCalcHead + "1:36");
        EXPECT_EQ(parser.ErrorMessage(), kCalcHead + "1:36");
    }
}

// Calls calc directly on a local value, so that the event can be inspected afterwards: its kind
// and text are unchanged and ContinueWith stays null, so nothing is handed on.
TEST_F(RangeFormula, WithTheBoxTheArrivingValueIsLeftAsItArrived) {
    args[2].value = Text("0");
    TData v = Text("tick");
    parser.calc(v, 0);
    EXPECT_EQ(v.Kind, dtString);
    EXPECT_EQ(v.TextValue, "tick");
    EXPECT_EQ(v.ContinueWith, nullptr);
    EXPECT_EQ(box.shown.size(), 1u);
}

// The same failure as with the box, but the event now carries the error index as an integer, here
// 1.
TEST_F(RangeFormula, LinkedOnErrorReceivesTheErrorIndexInsteadOfTheBox) {
    parser.onError = error.Link();
    args[2].value = Text("0");
    Calc(parser);
    ASSERT_EQ(error.count, 1);
    EXPECT_EQ(error.last.Kind, dtInteger);
    EXPECT_EQ(error.last.IntValue, 1);
    EXPECT_EQ(result.count, 0);
    EXPECT_TRUE(box.shown.empty());
}

// The error index selects the head. Tests elsewhere cut off 71 bytes to reach the position, so a
// change of length breaks them; in UTF-8 the same texts would be longer.
TEST(MessageHeads, AreTheCp1251TextsOf71Bytes) {
    EXPECT_EQ(MathParse::ErrorHead(0), kSyntaxHead);
    EXPECT_EQ(MathParse::ErrorHead(1), kCalcHead);
    EXPECT_EQ(kSyntaxHead.size(), 71u);
    EXPECT_EQ(kCalcHead.size(), 71u);
}

TEST_F(ElementTest, NewElementAnswersAnIntegerZeroAndWorksInRadians) {
    MathParse p;
    TData a = ReadResult(p);
    EXPECT_EQ(a.Kind, dtInteger);
    EXPECT_EQ(a.IntValue, 0);
    EXPECT_EQ(p.ErrorIndex(), -1);
    // Holds in radians alone: in degrees the left side would be 180.
    p.SetFormula("arcsin(1)*2 = pi");
    p.SetResultType(MathParse::rtReal);
    Calc(p);
    EXPECT_EQ(p.CurrentResult(), 1);
}

TEST_F(ElementTest, ResultBeforeAnyCalcIsTheDefaultInTheResultType) {
    MathParse real;
    Configure(real, 0, "1", MathParse::rtReal, 0.0);
    TData a = ReadResult(real);
    EXPECT_EQ(a.Kind, dtReal);
    EXPECT_EQ(a.RealValue, 0.0);

    MathParse integer;
    Configure(integer, 0, "1", MathParse::rtInteger, 2.5);
    a = ReadResult(integer);
    EXPECT_EQ(a.Kind, dtInteger);
    EXPECT_EQ(a.IntValue, 2);
}

TEST_F(ElementTest, SyntaxErrorsShowTheSyntaxHeadWithThePosition) {
    struct Case {
        const char* formula;
        std::int32_t funcArg;
        const char* where;
    };
    for (const Case& c : {Case{"", 0, "1:1"}, Case{"1 2", 0, "1:3"}, Case{"%5", 0, "1:1"}, Case{"1 + %2", 2, "1:5"},
                          Case{"1 +\r\n %1 ?", 0, "2:5"}}) {
        MathParse p;
        Configure(p, 4, c.formula, MathParse::rtReal, 0.0, c.funcArg);
        box.shown.clear();
        Calc(p);
        EXPECT_EQ(p.ErrorIndex(), 0) << c.formula;
        ASSERT_EQ(box.shown.size(), 1u);
        EXPECT_EQ(box.shown[0].second, kSyntaxHead + c.where) << c.formula;
    }
}

// One read serves all three uses: 2 + 2*2 = 6. The next calculation reads afresh, giving 3 + 3*3 =
// 12 and a second read.
TEST_F(ElementTest, EachArgumentIsReadOncePerCalculation) {
    MathParse p;
    Configure(p, 1, "%1 + %1 * %1");
    Source a;
    a.value = Real(2);
    p.Arg(1) = a.Link();
    Calc(p);
    EXPECT_EQ(p.CurrentResult(), 6);
    EXPECT_EQ(a.reads, 1);
    a.value = Real(3);
    Calc(p);
    EXPECT_EQ(p.CurrentResult(), 12);
    EXPECT_EQ(a.reads, 2);
}

TEST_F(ElementTest, CurrentResultIsTheLastSuccessOrTheDefaultAfterAFailure) {
    MathParse p;
    Configure(p, 1, "%0 + 1/%1", MathParse::rtReal, 7.0);
    Sink errors;
    p.onError = errors.Link();
    Source a;
    p.Arg(1) = a.Link();
    const struct {
        double arg;
        int error;
        double result;
    } steps[] = {{1, -1, 8}, {1, -1, 9}, {0, 1, 9}, {1, -1, 8}, {0.5, -1, 10}};
    for (const auto& s : steps) {
        a.value = Real(s.arg);
        Calc(p);
        EXPECT_EQ(p.ErrorIndex(), s.error);
        EXPECT_EQ(p.CurrentResult(), s.result);
    }
}

// Values are handed out by first use, not by argument number. In p the single 5 goes to %2, and
// %1, left without a value, counts as 0.
TEST_F(ElementTest, UnlinkedArgumentsTakeTheCalcValuesInOrderOfFirstUse) {
    MathParse p;
    Configure(p, 2, "%2 - %1");
    Calc(p, Real(5));
    EXPECT_EQ(p.CurrentResult(), 5);

    MathParse q;
    Configure(q, 3, "%3*100 + %1*10 + %2 + %3");
    TData second = Real(7), third = Text("1,1");
    TData chain = Real(5);
    chain.Next = &second;
    second.Next = &third;
    Calc(q, chain);
    // %3 takes 5, %1 takes 7 and %2 takes the text "1,1", which reads as 11. The second %3 uses
    // its 5 again and takes nothing from the chain.
    EXPECT_EQ(q.CurrentResult(), 500 + 70 + 11 + 5);
}

// A linked source that answers dtNoData counts as read, yet the argument then takes the value that
// came with calc: 21 * 2 = 42.
TEST_F(ElementTest, NoDataAnswerFallsBackToTheCalcValue) {
    MathParse p;
    Configure(p, 1, "%1 * 2");
    Source a;
    a.value.Kind = dtNoData;
    p.Arg(1) = a.Link();
    Calc(p, Real(21));
    EXPECT_EQ(p.CurrentResult(), 42);
    EXPECT_EQ(a.reads, 1);
}

TEST_F(ElementTest, IntegerResultTypeRoundsToEvenAndKeepsTheLow32Bits) {
    const struct {
        double value;
        std::int32_t expected;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.4999999999999999, 0}, {4294967301.0, 5},
                 {2147483648.0, -2147483647 - 1}};
    for (const auto& c : cases) {
        MathParse p;
        Configure(p, 1, "%1", MathParse::rtInteger);
        Sink out;
        p.onResult = out.Link();
        Calc(p, Real(c.value));
        ASSERT_EQ(out.count, 1) << c.value;
        EXPECT_EQ(out.last.Kind, dtInteger);
        EXPECT_EQ(out.last.IntValue, c.expected) << c.value;
        const TData r = ReadResult(p);
        EXPECT_EQ(r.Kind, dtInteger);
        EXPECT_EQ(r.IntValue, c.expected) << c.value;
    }
}

// No 64-bit integer holds it: the calculation fails at the end marker instead
// of handing on a meaningless integer.
TEST_F(ElementTest, IntegerResultBeyondTheInt64RangeIsACalculationError) {
    MathParse p;
    Configure(p, 0, "1e19", MathParse::rtInteger, 3.0);
    Sink out, errors;
    p.onResult = out.Link();
    p.onError = errors.Link();
    Calc(p);
    EXPECT_EQ(out.count, 0);
    EXPECT_EQ(errors.last.IntValue, 1);
    EXPECT_EQ(p.ErrorMessage(), kCalcHead + "1:5");
    EXPECT_EQ(p.CurrentResult(), 3.0);

    // A default can be out of range too. No calculation has run here, so the failure shows up in
    // the answer itself: a dtNull value with index 1 and the marker text.
    MathParse q;
    Configure(q, 0, "1", MathParse::rtInteger, 1e300);
    const TData r = ReadResult(q);
    EXPECT_EQ(r.Kind, dtNull);
    EXPECT_EQ(r.IntValue, 1);
    EXPECT_EQ(r.TextValue, "MathParse Exception");
}

// The second element reads the first one's Result as its argument. Its own formula is valid, yet
// it takes over the first one's kind of error, so a syntax error upstream is reported downstream
// with index 0.
TEST_F(ElementTest, ErrorValueTravelsToASecondElementWithItsKind) {
    MathParse first, second;
    Configure(first, 1, "%1");
    Configure(second, 1, "1 + %1 * 2");
    Sink firstErrors, secondErrors;
    first.onError = firstErrors.Link();
    second.onError = secondErrors.Link();
    second.Arg(1) = MakeLink<&MathParse::Result>(0, first);
    Source a;
    first.Arg(1) = a.Link();

    const struct {
        const char* formula;
        int error;
    } cases[] = {{"1 +", 0}, {"1/%1", 1}, {"%1 + 1", -1}};
    for (const auto& c : cases) {
        first.SetFormula(c.formula);
        a.value = Real(0);
        Calc(first);
        ASSERT_EQ(first.ErrorIndex(), c.error) << c.formula;
        const TData r = ReadResult(first);
        if (c.error == -1) {
            EXPECT_EQ(r.Kind, dtReal);
        } else {
            EXPECT_EQ(r.Kind, dtNull);
            EXPECT_EQ(r.IntValue, c.error);
            EXPECT_EQ(r.TextValue, "MathParse Exception");
        }
        Calc(second);
        EXPECT_EQ(second.ErrorIndex(), c.error) << c.formula;
        if (c.error != -1) {
            EXPECT_EQ(second.ErrorPosition(), 7);  // the token after %1
        } else {
            // The first element gives 0 + 1 = 1, so this is 1 + 1*2.
            EXPECT_EQ(second.CurrentResult(), 3);
        }
    }
}

// A null value counts as an error just when its text is the marker. Its index is then narrowed to
// the two kinds: 0 and below mean syntax, 2 means calculation. With another text the calculation
// succeeds.
TEST_F(ElementTest, ErrorValuesFromOtherElementsAreClassifiedByTheirIndex) {
    const struct {
        std::int32_t index;
        const char* text;
        int error;
    } cases[] = {{0, "MathParse Exception", 0}, {-3, "MathParse Exception", 0}, {2, "MathParse Exception", 1},
                 {1, "other", -1}};
    for (const auto& c : cases) {
        MathParse p;
        Configure(p, 1, "%1");
        Sink errors;
        p.onError = errors.Link();
        Source a;
        MakeNull(a.value);
        a.value.IntValue = c.index;
        a.value.TextValue = c.text;
        p.Arg(1) = a.Link();
        Calc(p);
        EXPECT_EQ(p.ErrorIndex(), c.error) << c.index << " " << c.text;
    }
}

// An unreadable number and a C++ exception thrown by the source end alike: the exception does not
// leave calc, and both are placed at offset 8, the token after %1.
TEST_F(ElementTest, FaultsWhileReadingAnArgumentAreCalculationErrors) {
    MathParse p;
    Configure(p, 2, "%2 + %1 * 2");
    Sink errors;
    p.onError = errors.Link();
    Source a, b;
    b.value = Real(1);
    p.Arg(1) = a.Link();
    p.Arg(2) = b.Link();

    a.value = Text("1e400");  // beyond the real range
    Calc(p);
    EXPECT_EQ(p.ErrorIndex(), 1);
    EXPECT_EQ(p.ErrorPosition(), 8);

    a.value = Real(1);
    a.onRead = [] { throw std::runtime_error("source failed"); };
    Calc(p);
    EXPECT_EQ(p.ErrorIndex(), 1);
    EXPECT_EQ(p.ErrorPosition(), 8);
    EXPECT_EQ(errors.count, 2);
}

// An argument read that fires calc of the same element again must not
// overwrite the calculation under way: that calculation fails instead.
TEST_F(ElementTest, CalcEnteredAgainFromAnArgumentReadFailsTheRunningCalculation) {
    MathParse p;
    Configure(p, 1, "1 + %1");
    Sink out, errors;
    p.onResult = out.Link();
    p.onError = errors.Link();
    Source a;
    a.value = Real(2);
    // The hook fires the element while its own read is still open. One error event and no result
    // must come out of the two calls together.
    a.onRead = [&p] { Calc(p); };
    p.Arg(1) = a.Link();
    Calc(p);
    EXPECT_EQ(p.ErrorIndex(), 1);
    EXPECT_EQ(p.ErrorPosition(), 6);
    EXPECT_EQ(errors.count, 1);
    EXPECT_EQ(out.count, 0);

    a.onRead = nullptr;
    Calc(p);
    EXPECT_EQ(p.CurrentResult(), 3);
    EXPECT_EQ(out.count, 1);

    // Settings that the running calculation depends on cannot change under it.
    a.onRead = [&p] { p.SetFormula("2"); };
    Calc(p);
    EXPECT_EQ(p.ErrorIndex(), 1);
    EXPECT_EQ(p.Formula(), "1 + %1");
    a.onRead = [&p] { p.SetArgCount(0); };
    Calc(p);
    EXPECT_EQ(p.ErrorIndex(), 1);
    EXPECT_EQ(p.ArgCount(), 1);
}

// A's read fires B, and B's read fires A again: A is the element entered
// again, so A's calculation fails; B's calculation, in between, goes on and
// succeeds. Every form that reads through a link is such a way back in.
TEST_F(ElementTest, CalcEnteredAgainThroughAnotherElementFailsOnlyTheReenteredOne) {
    // With a function argument set, the name Foo is read through that argument's link. The
    // expected column is the closing bracket where the form has one, and otherwise the end of the
    // formula.
    const struct {
        const char* formula;
        std::int32_t funcArg;
        const char* where;
    } cases[] = {
        {"1 + %1", 0, "1:7"},
        {"1 + %1(2)", 0, "1:9"},
        {"1 + Foo", 1, "1:8"},
        {"1 + Foo(3) * 2", 1, "1:10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        MathParse a, b;
        Configure(a, 1, c.formula, MathParse::rtReal, 0.0, c.funcArg);
        Configure(b, 1, "10 + %1");
        Sink aOut, aErrors, bOut, bErrors;
        a.onResult = aOut.Link();
        a.onError = aErrors.Link();
        b.onResult = bOut.Link();
        b.onError = bErrors.Link();
        Source toB, toA;
        toB.value = Real(2);
        // The path is a, toB, b, toA and back to a. The inner call on a is refused, toA still
        // answers 5, and b finishes with 10 + 5 = 15 before a's own calculation fails.
        toB.onRead = [&b] { Calc(b); };
        toA.value = Real(5);
        toA.onRead = [&a] { Calc(a); };
        a.Arg(1) = toB.Link();
        b.Arg(1) = toA.Link();

        Calc(a);
        EXPECT_EQ(b.ErrorIndex(), -1);
        EXPECT_EQ(bOut.count, 1);
        EXPECT_EQ(bOut.last.RealValue, 15);
        EXPECT_EQ(bErrors.count, 0);
        EXPECT_EQ(a.ErrorIndex(), 1);
        EXPECT_EQ(a.ErrorMessage(), kCalcHead + c.where);
        EXPECT_EQ(aErrors.count, 1);
        EXPECT_EQ(aErrors.last.IntValue, 1);
        EXPECT_EQ(aOut.count, 0);

        // Nothing of it stays behind.
        toB.onRead = nullptr;
        Calc(a);
        EXPECT_EQ(a.ErrorIndex(), -1);
        EXPECT_EQ(aOut.count, 1);
    }
}

// A new formula is not calculated when set, so the old error, its position and the result stay
// until the next Calc. SetDefault differs: it replaces the current result at once.
TEST_F(ElementTest, ChangingTheFormulaKeepsResultAndErrorState) {
    MathParse p;
    Configure(p, 0, "1/0", MathParse::rtReal, 4.0);
    Calc(p);
    ASSERT_EQ(p.ErrorIndex(), 1);
    p.SetFormula("2");
    EXPECT_EQ(p.ErrorIndex(), 1);
    EXPECT_EQ(p.ErrorPosition(), 3);
    EXPECT_EQ(p.CurrentResult(), 4.0);
    EXPECT_EQ(p.Formula(), "2");
    Calc(p);
    EXPECT_EQ(p.ErrorIndex(), -1);
    EXPECT_EQ(p.CurrentResult(), 2.0);
    p.SetDefault(9.0);
    EXPECT_EQ(p.CurrentResult(), 9.0);
}

TEST_F(ElementTest, SuccessHandsTheEventOnAfterCalcHasReturned) {
    MathParse p;
    Configure(p, 0, "6*7");
    bool doneBeforeSink = false;
    struct Checker {
        MathParse* p;
        bool* seen;
        // Looks at the element from inside the result event, so the error state must already be
        // settled when the event arrives.
        void In(TData& v, std::uint16_t) { *seen = p->ErrorIndex() == -1 && v.RealValue == 42; }
    } checker{&p, &doneBeforeSink};
    p.onResult = MakeLink<&Checker::In>(0, checker);
    Calc(p);
    EXPECT_TRUE(doneBeforeSink);
}

// Growing the argument list keeps existing links and adds unlinked ones. Arguments count from 1,
// so 0 is out of range, and a refused formula leaves the former one in place.
TEST_F(ElementTest, SettingsResizeTheArgumentsAndRefuseLongFormulas) {
    MathParse p;
    p.SetArgCount(2);
    Source a;
    p.Arg(2) = a.Link();
    p.SetArgCount(3);
    EXPECT_TRUE(p.Arg(2).Linked());
    EXPECT_FALSE(p.Arg(3).Linked());
    EXPECT_THROW(p.Arg(4), std::out_of_range);
    EXPECT_THROW(p.Arg(0), std::out_of_range);
    p.SetFormula("1");
    EXPECT_THROW(p.SetFormula(std::string(MathParse::kMaxFormulaLength + 1, ' ')), std::length_error);
    EXPECT_EQ(p.Formula(), "1");
    EXPECT_EQ(p.ArgCount(), 3);
}

}  // namespace
}  // namespace velmora::testing
