#include "links/Hub.h"

#include <gtest/gtest.h>

#include "LinkTestSupport.h"
#include "links/DoData.h"
#include "links/If_else.h"

namespace velmora {
namespace {

using namespace velmora::testing;

class HubTest : public LiveLinksTest {};

TEST_F(HubTest, WithoutOutputsDoesNothing) {
    Hub hub;
    hub.SetInCount(2);
    TData v = Integer(7);
    Fire(MakeLink<&Hub::in>(1, hub), v);
    EXPECT_EQ(hub.OutCount(), 0);
    EXPECT_TRUE(SameValue(v, Integer(7)));
    EXPECT_EQ(v.ContinueWith, nullptr);
}

TEST_F(HubTest, ResizingKeepsExistingLinksAndAddsUnlinkedOnes) {
    Hub hub;
    Sink sink;
    hub.SetOutCount(2);
    hub.out(0) = sink.Link();
    hub.SetOutCount(4);
    ASSERT_EQ(hub.OutCount(), 4);
    EXPECT_TRUE(hub.out(0).Linked());
    for (std::size_t i = 1; i < 4; ++i) EXPECT_FALSE(hub.out(i).Linked()) << i;
    hub.SetOutCount(1);
    EXPECT_EQ(hub.OutCount(), 1);
    EXPECT_TRUE(hub.out(0).Linked());
}

// Every output gets the value as it arrived, for each kind, on any input.
TEST_F(HubTest, EveryOutputGetsTheArrivingValueInIndexOrder) {
    const TData values[] = {Null(), Integer(-90), Text("433"), Real(0.183)};
    for (std::uint16_t input = 0; input < 3; ++input) {
        for (const TData& value : values) {
            std::vector<std::string> log;
            Sink a("a", &log), b("b", &log), c("c", &log);
            Hub hub;
            hub.SetInCount(3);
            hub.SetOutCount(3);
            hub.out(0) = a.Link();
            hub.out(1) = b.Link();
            hub.out(2) = c.Link();
            TData v = value;
            Fire(MakeLink<&Hub::in>(input, hub), v);
            EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
            for (Sink* s : {&a, &b, &c}) {
                ASSERT_EQ(s->Received.size(), 1u) << s->Name;
                EXPECT_TRUE(SameValue(s->Received[0], value)) << s->Name;
            }
            EXPECT_TRUE(SameValue(v, value)) << "incoming record changed";
        }
    }
}

// out0's chain hands on a different value and runs to its end before out1
// fires; out1 still gets the value as it arrived at the hub.
TEST_F(HubTest, EarlierChainFinishesFirstAndCannotChangeLaterValues) {
    std::vector<std::string> log;
    Sink first("first", &log), afterHandOn("afterHandOn", &log), second("second", &log);
    first.action = [](TData& v) { MakeText(v, "changed by first"); };
    DoData stored;
    MakeReal(stored.StoredData, 433);
    stored.onData = afterHandOn.Link();
    Hub chainHead;  // out0: the sink that mangles its copy, then a DoData handing on 433
    chainHead.SetOutCount(2);
    chainHead.out(0) = first.Link();
    chainHead.out(1) = MakeLink<&DoData::emit>(0, stored);

    Hub hub;
    hub.SetOutCount(2);
    hub.out(0) = MakeLink<&Hub::in>(0, chainHead);
    hub.out(1) = second.Link();

    TData v = Integer(15);
    Fire(MakeLink<&Hub::in>(0, hub), v);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "afterHandOn", "second"}));
    ASSERT_EQ(afterHandOn.Received.size(), 1u);
    EXPECT_TRUE(SameValue(afterHandOn.Received[0], Real(433)));
    ASSERT_EQ(second.Received.size(), 1u);
    EXPECT_TRUE(SameValue(second.Received[0], Integer(15)));
}

// A chain value reaches every output whole, even when an earlier output's
// element consumed the head of its own copy.
TEST_F(HubTest, ChainTravelsWithEveryCopy) {
    TData tail = Integer(2);
    TData v = Integer(1);
    v.Next = &tail;

    If_else consumer;  // reads both operands from the event: 1 < 2, consuming its copy
    consumer.Type = If_else::opLess;
    Sink onTrue("onTrue"), last("last");
    consumer.onTrue = onTrue.Link();
    Hub hub;
    hub.SetOutCount(2);
    hub.out(0) = MakeLink<&If_else::compare>(0, consumer);
    hub.out(1) = last.Link();

    Fire(MakeLink<&Hub::in>(0, hub), v);
    ASSERT_EQ(onTrue.Received.size(), 1u);
    ASSERT_EQ(last.Received.size(), 1u);
    EXPECT_TRUE(SameValue(last.Received[0], Integer(1)));
    EXPECT_EQ(last.Received[0].Next, &tail);
    EXPECT_EQ(v.Next, &tail);
}

TEST(HubInertTest, FiresNothingBeforeLinksAreActive) {
    DeactivateLinks();
    Hub hub;
    Sink sink;
    hub.SetOutCount(1);
    hub.out(0) = sink.Link();
    TData v = Integer(1);
    hub.in(v, 0);
    EXPECT_TRUE(sink.Received.empty());
}

}  // namespace
}  // namespace velmora
