/*
 * Covers the two-way branch element at two levels. First the bare comparison is called with fixed
 * operand pairs and operator codes, then whole elements are fired through a live link to see which
 * output runs and with what value. In the fired tests each operand can come from a linked source,
 * a stored default or the event value itself, and the cases pin the order in which these are
 * tried. Both output sinks write into one log, which sources may share, so a single list shows
 * what was read and which branch followed.
 */
#include "links/If_else.h"

#include <gtest/gtest.h>

#include "LinkTestSupport.h"

namespace velmora {
namespace {

using namespace velmora::testing;

// Expected result for Type 0..5 (=, <, >, <=, >=, <>).
struct CompareCase {
    const char* name;
    TData left;
    TData right;
    bool expected[6];
};

TEST(CompareOperandsTest, OperatorTableByLeftKind) {
    // The left operand's kind selects the conversion, so swapping a pair can change the answer:
    // integer 2 equals real 2.5, yet real 2.5 is greater than integer 2. For text, equality and
    // order use different rules. ABC against abc is neither equal, less nor greater, but <= and >=
    // both hold, so <= cannot be computed as "less or equal" from the other two results.
    const CompareCase cases[] = {
        // Integer left: the right side is read as an integer; signed order.
        {"int 5 ? int 7", Integer(5), Integer(7), {false, true, false, true, false, true}},
        {"int 7 ? int 7", Integer(7), Integer(7), {true, false, false, true, true, false}},
        {"int -1 ? int 0 (signed)", Integer(-1), Integer(0), {false, true, false, true, false, true}},
        {"int 5 ? text 7x", Integer(5), Text("7x"), {false, true, false, true, false, true}},
        {"int 2 ? real 2.5 (ties to even)", Integer(2), Real(2.5), {true, false, false, true, true, false}},
        {"int 0 ? null", Integer(0), Null(), {true, false, false, true, true, false}},
        // Text left: the right side as text; exact equality, case-folded order.
        {"ABC ? abc", Text("ABC"), Text("abc"), {false, false, false, true, true, true}},
        {"abc ? abc", Text("abc"), Text("abc"), {true, false, false, true, true, false}},
        {"abc ? real 0", Text("abc"), Real(0), {false, false, true, false, true, true}},
        {"empty ? real 0", Text(""), Real(0), {false, true, false, true, false, true}},
        {"-5 ? real 0", Text("-5"), Real(0), {false, true, false, true, false, true}},
        {"12 ? int 12", Text("12"), Integer(12), {true, false, false, true, true, false}},
        {"prefix ab ? ABC", Text("ab"), Text("ABC"), {false, true, false, true, false, true}},
        {"abcd ? abc", Text("abcd"), Text("abc"), {false, false, true, false, true, true}},
        // 'a' folds to 'A' (0x41), which lies below '_' (0x5F).
        {"a ? _ (folds upward)", Text("a"), Text("_"), {false, true, false, true, false, true}},
        // Bytes above 127 compare unsigned and are not folded.
        {"cp1251 a ? z", Text("\xE0"), Text("z"), {false, false, true, false, true, true}},
        {"cp1251 a ? A", Text("\xE0"), Text("\xC0"), {false, false, true, false, true, true}},
        {"empty ? null", Text(""), Null(), {true, false, false, true, true, false}},
        // Real left: the right side as a real.
        {"real -5 ? real 0", Real(-5), Real(0), {false, true, false, true, false, true}},
        {"real 0 ? real 0", Real(0), Real(0), {true, false, false, true, true, false}},
        {"real 2.5 ? int 2 (not truncated)", Real(2.5), Integer(2), {false, false, true, false, true, true}},
        {"real 433 ? text 433", Real(433), Text("433"), {true, false, false, true, true, false}},
        {"real 0 ? null", Real(0), Null(), {true, false, false, true, true, false}},
        // Null left: only the right side's kind counts, for every operator.
        {"null ? null", Null(), Null(), {true, true, true, true, true, true}},
        {"null ? real 0", Null(), Real(0), {false, false, false, false, false, false}},
        {"null ? empty text", Null(), Text(""), {false, false, false, false, false, false}},
        // Any other left kind is never true.
        {"no-data ? no-data", NoData(), NoData(), {false, false, false, false, false, false}},
    };
    for (const CompareCase& c : cases) {
        // The bound 6 matches the length of expected. The cast to int in the message makes the
        // code print as a number, since std::uint8_t would stream as a character.
        for (std::uint8_t type = 0; type < 6; ++type)
            EXPECT_EQ(CompareOperands(c.left, c.right, type), c.expected[type]) << c.name << ", Type " << int(type);
    }
}

// Codes above 5 name no operator: false, except for a null left with a null right.
TEST(CompareOperandsTest, UnknownOperatorIsFalse) {
    // The non-null pairs are equal on purpose: a code that fell through to =, <= or >= would
    // answer true and be caught.
    const struct {
        TData left, right;
        bool expected;
    } cases[] = {
        {Integer(7), Integer(7), false},
        {Text("abc"), Text("abc"), false},
        {Real(0), Real(0), false},
        {Null(), Null(), true},
        {Null(), Integer(0), false},
    };
    for (const auto& c : cases) {
        for (int type : {6, 7, 200, 255})
            EXPECT_EQ(CompareOperands(c.left, c.right, static_cast<std::uint8_t>(type)), c.expected)
                << "left kind " << int(c.left.Kind) << ", Type " << type;
    }
}

class If_elseTest : public LiveLinksTest {
protected:
    // The links can be made here, before SetUp activates them, because only firing needs live
    // links.
    If_elseTest() {
        element.onTrue = onTrue.Link();
        element.onFalse = onFalse.Link();
    }
    // The event is copied into a member so a test can still inspect the record after the chain has
    // run. The copy shares its Next pointer with the argument, so chained values must outlive the
    // call.
    void Compare(TData v) {
        incoming = v;
        Fire(MakeLink<&If_else::compare>(0, element), incoming);
    }

    std::vector<std::string> log;
    Sink onTrue{"onTrue", &log};
    Sink onFalse{"onFalse", &log};
    If_else element;
    TData incoming;
};

// The calculator's range checks: the event's figure against a stored 0.
TEST_F(If_elseTest, IncomingAgainstStoredRightOperand) {
    // Op1 has neither link nor default, so the event is the left operand and decides the
    // conversion. Text -5 is less than 0 because '-' (0x2D) sorts below '0' (0x30), not by numeric
    // value. Null equals only null, hence onFalse against a real 0.
    const struct {
        TData value;
        std::uint8_t type;
        const char* expected;
    } cases[] = {
        {Real(-5), If_else::opLess, "onTrue"},
        {Real(0), If_else::opLessEqual, "onTrue"},
        {Real(0), If_else::opLess, "onFalse"},
        {Real(15), If_else::opLess, "onFalse"},
        {Text("abc"), If_else::opLess, "onFalse"},
        {Text("-5"), If_else::opLess, "onTrue"},
        {Null(), If_else::opEqual, "onFalse"},
    };
    for (const auto& c : cases) {
        // One fixture serves every row, so old entries must go: Received[0] below would otherwise
        // still be the first row's value.
        log.clear();
        onTrue.Received.clear();
        onFalse.Received.clear();
        MakeReal(element.Op2Default, 0);
        element.Type = c.type;
        Compare(c.value);
        // This has to be an ASSERT, because log[0] is read next and needs exactly one entry.
        ASSERT_EQ(log, std::vector<std::string>{c.expected}) << "Type " << int(c.type);
        Sink& chosen = log[0] == "onTrue" ? onTrue : onFalse;
        EXPECT_TRUE(SameValue(chosen.Received[0], c.value)) << "the event value goes on as it arrived";
    }
}

TEST_F(If_elseTest, ReadsOp1BeforeOp2AndPassesOnTheArrivingValue) {
    // The sources log their names when asked, which makes the read order visible. With 3 < 4 the
    // branch is onTrue, and the event text takes no part in the comparison.
    Source op1(Integer(3), "Op1", &log), op2(Integer(4), "Op2", &log);
    element.Op1 = op1.Link();
    element.Op2 = op2.Link();
    element.Type = If_else::opLess;
    Compare(Text("event"));
    EXPECT_EQ(log, (std::vector<std::string>{"Op1", "Op2", "onTrue"}));
    EXPECT_TRUE(SameValue(onTrue.Received.at(0), Text("event")));
}

// With both data inputs unlinked and no defaults the left operand consumes the
// event value and the right one gets what is left: the next value of a chain.
TEST_F(If_elseTest, UnlinkedOperandsConsumeTheEventChainInOrder) {
    TData tail = Integer(3);
    TData head = Integer(2);
    head.Next = &tail;
    element.Type = If_else::opLess;  // 2 < 3; the reverse order would give false
    // Compare copies only the head, and the copy still points at the local tail. The left operand
    // takes 2, which moves 3 up for the right one.
    Compare(head);
    ASSERT_EQ(onTrue.Received.size(), 1u);
    EXPECT_TRUE(SameValue(onTrue.Received[0], Integer(2)));
    EXPECT_EQ(onTrue.Received[0].Next, &tail) << "the kept copy carries its chain";
}

TEST_F(If_elseTest, SingleValueLeavesNullForTheRightOperand) {
    element.Type = If_else::opEqual;
    Compare(Real(5));  // 5 = AsReal(null) = 0
    EXPECT_EQ(log, std::vector<std::string>{"onFalse"});
    log.clear();
    Compare(Null());  // null = null
    EXPECT_EQ(log, std::vector<std::string>{"onTrue"});
}

TEST_F(If_elseTest, LeftDefaultLeavesTheEventForTheRightOperand) {
    // A left default is used without touching the event, so the event value is still there for
    // Op2. If the left side consumed it first, the right operand would be null.
    element.Op1Default = Integer(10);
    element.Type = If_else::opGreater;
    Compare(Integer(4));  // 10 > 4
    EXPECT_EQ(log, std::vector<std::string>{"onTrue"});
    log.clear();
    Compare(Integer(40));
    EXPECT_EQ(log, std::vector<std::string>{"onFalse"});
}

TEST_F(If_elseTest, NoDataAnswerFallsBackToDefault) {
    // A linked source may decline by answering with the no-data marker. It is asked once, then the
    // default 100 stands in, and 50 < 100 selects onTrue.
    Source op2(NoData());
    element.Op2 = op2.Link();
    element.Op2Default = Real(100);
    element.Type = If_else::opLess;
    Compare(Real(50));
    EXPECT_EQ(log, std::vector<std::string>{"onTrue"});
    EXPECT_EQ(op2.Calls, 1);
}

TEST_F(If_elseTest, UnlinkedChosenOutputEndsTheChain) {
    // Null equals null selects onTrue, which now has no link. The empty log shows that onFalse
    // does not step in for it.
    element.onTrue = EventLink{};
    element.Type = If_else::opEqual;
    Compare(Null());
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(SameValue(incoming, Null()));
    // The continuation mark is a bit within Kind, so it is tested separately: the record must come
    // back with no onward step pending.
    EXPECT_EQ(incoming.Kind & kContinuationMark, 0);
}

}  // namespace
}  // namespace velmora
