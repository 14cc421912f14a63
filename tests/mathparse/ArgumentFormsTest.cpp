#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ElementTestSupport.h"

namespace velmora::testing {
namespace {

// Items 10, 20, 30 at indexes 1 to 3; other indexes have none.
class Items : public ItemProvider {
public:
    bool Item(const TData& index, TData& answer) override {
        indexes.push_back(index);
        if (index.Kind != dtReal || index.RealValue < 1 || index.RealValue > 3) return false;
        MakeReal(answer, 10 * index.RealValue);
        return true;
    }
    std::vector<TData> indexes;
};

// Cell (i, j) is 10 i + j; row 0 has no cells.
class Cells : public CellProvider {
public:
    void Cell(std::int32_t i, std::int32_t j, TData& answer) override {
        asked.emplace_back(i, j);
        if (i != 0) MakeInteger(answer, 10 * i + j);
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> asked;
};

// A data output that answers with a provider, or with an answer computed from
// the value chain it is handed.
struct Provider {
    Items items;
    Cells cells;
    DataKind kind = dtArray;
    int reads = 0;
    std::vector<std::vector<std::string>> chains;  // AsText of every value handed in
    TData answer;                                   // the answer to a call

    void Data(TData& v, std::uint16_t) {
        ++reads;
        if (v.Kind != dtNull) {
            std::vector<std::string> chain;
            for (const TData* t = &v; t != nullptr; t = t->Next) {
                chain.push_back((t->Kind == dtReal ? "r:" : t->Kind == dtString ? "s:" : "?:") + AsText(*t));
            }
            chains.push_back(chain);
            v = answer;
            return;
        }
        if (kind == dtArray) MakeArray(v, &items);
        if (kind == dtMatrix) MakeMatrix(v, &cells);
    }
    EventLink Link() { return MakeLink<&Provider::Data>(0, *this); }
};

class ArgumentForms : public ElementTest {
protected:
    void SetUp() override {
        ElementTest::SetUp();
        parser.onError = errors.Link();
    }

    // Evaluates `formula` with argument 1 linked to the provider and 2 unlinked.
    void Run(std::string_view formula, std::int32_t funcArg = 0) {
        Configure(parser, 2, formula, MathParse::rtReal, 0.0, funcArg);
        parser.Arg(1) = provider.Link();
        Calc(parser, Real(99));
    }

    std::string Where() const { return parser.ErrorMessage().substr(71); }

    MathParse parser;
    Provider provider;
    Sink errors;
};

TEST_F(ArgumentForms, ArrayItemsAreReadWithARealIndexAndNotCached) {
    Run("%1[2] + %1[1+2]");
    ASSERT_EQ(parser.ErrorIndex(), -1) << Where();
    EXPECT_EQ(parser.CurrentResult(), 50);
    EXPECT_EQ(provider.reads, 2);
    ASSERT_EQ(provider.items.indexes.size(), 2u);
    EXPECT_EQ(provider.items.indexes[0].Kind, dtReal);
    EXPECT_EQ(provider.items.indexes[1].RealValue, 3);
}

TEST_F(ArgumentForms, MatrixCellsAreReadWithRoundedIndexes) {
    provider.kind = dtMatrix;
    Run("%1[2.5, 3.5] + %1[1, -1]");
    ASSERT_EQ(parser.ErrorIndex(), -1) << Where();
    EXPECT_EQ(parser.CurrentResult(), 24 + 9);
    EXPECT_EQ(provider.cells.asked,
              (std::vector<std::pair<std::int32_t, std::int32_t>>{{2, 4}, {1, -1}}));
}

TEST_F(ArgumentForms, FailuresHaveTheirKindAndPosition) {
    struct Case {
        DataKind kind;
        const char* formula;
        int error;
        const char* where;
    };
    const Case cases[] = {
        {dtArray, "%1[4]", 1, "1:5"},         // the provider has no item 4
        {dtArray, "%1[1,2]", 1, "1:5"},       // no matrix behind an array
        {dtMatrix, "%1[1]", 1, "1:5"},        // no array behind a matrix
        {dtMatrix, "%1[0,1]", 1, "1:7"},      // the cell stays dtNull
        {dtMatrix, "%1[2,3,4]", 0, "1:7"},    // a third index
        {dtNull, "%1[2,3,4]", 1, "1:5"},      // nothing behind the argument
        {dtArray, "%1[1", 0, "1:5"},
        {dtArray, "%1[1)", 0, "1:5"},
        {dtArray, "%1[]", 0, "1:4"},
        {dtMatrix, "%1[1,2", 0, "1:7"},
        {dtMatrix, "%1[1e19,2]", 1, "1:10"},  // an index beyond the 64-bit range
        {dtArray, "%1[1/0]", 1, "1:7"},
        {dtArray, "%3[1]", 0, "1:1"},
    };
    for (const Case& c : cases) {
        provider.kind = c.kind;
        Run(c.formula);
        EXPECT_EQ(parser.ErrorIndex(), c.error) << c.formula;
        EXPECT_EQ(Where(), c.where) << c.formula;
    }
}

TEST_F(ArgumentForms, UnlinkedArgumentHasNoArrayAndNoCall) {
    for (const char* formula : {"%2[1]", "%2(1)"}) {
        Run(formula);
        EXPECT_EQ(parser.ErrorIndex(), 1) << formula;
        EXPECT_EQ(Where(), "1:5") << formula;
    }
}

TEST_F(ArgumentForms, CallHandsTheValuesAsARealChainEveryTime) {
    provider.answer = Text("42");
    Run("%1(2, 3*2) + %1(1 < 2)");
    ASSERT_EQ(parser.ErrorIndex(), -1) << Where();
    EXPECT_EQ(parser.CurrentResult(), 84);
    EXPECT_EQ(provider.chains,
              (std::vector<std::vector<std::string>>{{"r:2", "r:6"}, {"r:1"}}));
}

TEST_F(ArgumentForms, CallFailures) {
    struct Case {
        const char* formula;
        DataKind answer;
        int error;
        const char* where;
    };
    const Case cases[] = {
        {"%1(1)", dtNull, 1, "1:5"},
        {"%1(1, 2)", dtNoData, 1, "1:8"},
        {"%1()", dtReal, 0, "1:4"},
        {"%1(1, 2", dtReal, 0, "1:8"},
        {"%1(1, 2]", dtReal, 0, "1:8"},
        {"%1(1, 1/0)", dtReal, 1, "1:10"},
    };
    for (const Case& c : cases) {
        provider.answer = Real(5);
        provider.answer.Kind = c.answer;
        Run(c.formula);
        EXPECT_EQ(parser.ErrorIndex(), c.error) << c.formula;
        EXPECT_EQ(Where(), c.where) << c.formula;
    }
}

// An answering element that uses up the head of the chain it was handed, as
// a consuming read does, must not make the engine lose or double-free values.
TEST_F(ArgumentForms, CallChainIsFreedWhateverTheAnswerDidWithIt) {
    struct Consumer {
        void Data(TData& v, std::uint16_t) {
            double sum = 0;
            while (v.Kind != dtNull) {
                sum += AsReal(v);
                if (v.Next != nullptr) {
                    TData* next = v.Next;
                    v = *next;
                } else {
                    MakeNull(v);
                }
            }
            MakeReal(v, sum);
        }
    } consumer;
    Configure(parser, 1, "%1(1, 2, 3, 4)");
    parser.Arg(1) = MakeLink<&Consumer::Data>(0, consumer);
    Calc(parser);
    EXPECT_EQ(parser.CurrentResult(), 10);
}

TEST_F(ArgumentForms, ExternalFunctionGetsTheNameAsWrittenAndItsValues) {
    provider.answer = Real(7);
    Run("Foo(2, 3) + 2*bAR + \xC4\xE0(1)", 1);
    ASSERT_EQ(parser.ErrorIndex(), -1) << Where();
    EXPECT_EQ(parser.CurrentResult(), 7 + 14 + 7);
    EXPECT_EQ(provider.chains, (std::vector<std::vector<std::string>>{
                                   {"s:Foo", "r:2", "r:3"}, {"s:bAR"}, {"s:\xC4\xE0", "r:1"}}));
}

TEST_F(ArgumentForms, ExternalFunctionFailures) {
    struct Case {
        const char* formula;
        std::int32_t funcArg;
        DataKind answer;
        int error;
        const char* where;
    };
    const Case cases[] = {
        {"1 + Foo(2, 3)", 1, dtNull, 0, "1:5"},   // no answer: at the name
        {"1 + Foo", 1, dtNoData, 0, "1:5"},
        {"1 + Foo", 2, dtReal, 0, "1:5"},         // FuncArg 2 is not linked: no answer
        {"1 + Foo", 0, dtReal, 0, "1:5"},         // no FuncArg
        {"1 + Foo", 3, dtReal, 0, "1:5"},         // FuncArg beyond the argument count
        {"1 + Foo(2", 1, dtReal, 0, "1:10"},
        {"1 + Foo()", 1, dtReal, 0, "1:9"},
        {"1 + Foo(1/0)", 1, dtReal, 1, "1:12"},
        {"%1 + 1", 1, dtReal, 0, "1:1"},          // the FuncArg argument is no value
        {"Foo 1", 1, dtReal, 0, "1:5"},           // the name stands alone; "1" is left over
    };
    for (const Case& c : cases) {
        provider.answer = Real(5);
        provider.answer.Kind = c.answer;
        Run(c.formula, c.funcArg);
        EXPECT_EQ(parser.ErrorIndex(), c.error) << c.formula;
        EXPECT_EQ(Where(), c.where) << c.formula;
    }
}

// Before ActivateLinks every read through a link answers dtNull: an argument
// call or an external function then fails as an unanswered one does, never
// answering with the values it was asked with.
TEST_F(ArgumentForms, BeforeActivationLinkedReadsAnswerNull) {
    struct Case {
        const char* formula;
        std::int32_t funcArg;
        int error;
        const char* where;
        double result;
    };
    const Case cases[] = {
        {"%1(2)", 0, 1, "1:5", 0},
        {"1 + %1(2, 3)", 0, 1, "1:12", 0},
        {"1 + Foo(2, 3)", 1, 0, "1:5", 0},
        {"Foo", 1, 0, "1:1", 0},
        {"%1[1]", 0, 1, "1:5", 0},
        {"%1[1, 2]", 0, 1, "1:5", 0},
        {"1 + %1", 0, -1, "", 1},  // the plain argument reads as 0
    };
    DeactivateLinks();
    provider.answer = Real(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        Configure(parser, 2, c.formula, MathParse::rtReal, 0.0, c.funcArg);
        parser.Arg(1) = provider.Link();
        TData event = Real(99);
        parser.calc(event, 0);  // Fire would not deliver it
        EXPECT_EQ(parser.ErrorIndex(), c.error);
        if (c.error != -1) {
            EXPECT_EQ(Where(), c.where);
        } else {
            EXPECT_EQ(parser.CurrentResult(), c.result);
        }
    }
    EXPECT_EQ(provider.reads, 0);
    EXPECT_TRUE(box.shown.empty());
}

}  // namespace
}  // namespace velmora::testing
