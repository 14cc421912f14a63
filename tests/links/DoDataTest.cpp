/*
 * Checks which value DoData sends on when an event reaches emit: the answer of its linked data,
 * else the stored value, else null. The event's own payload serves only as a trigger. Table cases
 * use a new element, source and sink each, so counts and stored values start clean; the other
 * tests cover chained events and an output without a link.
 */
#include "links/DoData.h"

#include <gtest/gtest.h>

#include "LinkTestSupport.h"

namespace velmora {
namespace {

using namespace velmora::testing;

// dataAnswer matters only when dataLinked is true; otherwise the source stays unlinked and must
// not be asked.
struct DoDataCase {
    const char* name;
    TData incoming;
    TData stored;
    bool dataLinked;
    TData dataAnswer;
    TData expected;
};

class DoDataTest : public LiveLinksTest {};

TEST_F(DoDataTest, EmitsDataAnswerElseStoredElseNull) {
    // Null and no-data are different answers: a linked null is a value and beats the stored 433,
    // while no-data lets the 433 through.
    const DoDataCase cases[] = {
        {"stored real, incoming discarded", Text("abc"), Real(433), false, Null(), Real(433)},
        {"stored text", Integer(5), Text("0"), false, Null(), Text("0")},
        {"nothing stored: null, not the incoming value", Integer(5), Null(), false, Null(), Null()},
        {"linked answer wins over stored", Real(1), Real(433), true, Integer(9), Integer(9)},
        {"linked null answer wins over stored", Real(1), Real(433), true, Null(), Null()},
        {"no-data answer falls back to stored", Real(1), Real(433), true, NoData(), Real(433)},
        {"no-data answer and nothing stored", Real(1), Null(), true, NoData(), Null()},
    };
    for (const DoDataCase& c : cases) {
        SCOPED_TRACE(c.name);
        Sink sink;
        Source source(c.dataAnswer);
        DoData element;
        element.StoredData = c.stored;
        element.onData = sink.Link();
        if (c.dataLinked) element.Data = source.Link();
        TData v = c.incoming;
        Fire(MakeLink<&DoData::emit>(0, element), v);
        ASSERT_EQ(sink.Received.size(), 1u);
        EXPECT_TRUE(SameValue(sink.Received[0], c.expected));
        EXPECT_EQ(source.Calls, c.dataLinked ? 1 : 0);
        EXPECT_TRUE(SameValue(element.StoredData, c.stored)) << "stored value changed";
    }
}

// The event's own chain is dropped before the read, so it never leaks into onData.
TEST_F(DoDataTest, IncomingChainIsDiscarded) {
    TData tail = Integer(2);
    TData v = Integer(1);
    // If the event were read, the 1 would arrive, or the 2 chained behind it.
    v.Next = &tail;
    Sink sink;
    DoData element;
    element.onData = sink.Link();
    Fire(MakeLink<&DoData::emit>(0, element), v);
    ASSERT_EQ(sink.Received.size(), 1u);
    EXPECT_TRUE(SameValue(sink.Received[0], Null()));
    EXPECT_EQ(sink.Received[0].Next, nullptr);
}

// Handing on to an unlinked output ends the chain; the record keeps the value.
TEST_F(DoDataTest, UnlinkedOutputLeavesTheValueInTheRecord) {
    DoData element;
    MakeReal(element.StoredData, 433);
    TData v = Text("x");
    Fire(MakeLink<&DoData::emit>(0, element), v);
    // With no receiver, the result can only be seen in the caller's record.
    EXPECT_TRUE(SameValue(v, Real(433)));
    EXPECT_EQ(v.Kind & kContinuationMark, 0);
}

}  // namespace
}  // namespace velmora
