/*
 * Tests event links in three parts: firing, handing on and reading through data links. Fire calls
 * the linked method on the caller's own record; if that method used one of the PassOn routines,
 * the record comes back marked and Fire's loop delivers it to the next link. Reads go the other
 * way: they ask a linked output first, then fall back to a default or to the incoming event, which
 * they use up. Small recorders, sources and relays stand at the ends of the links. Delivery and
 * answers depend on a shared switch, set by ActivateLinks and cleared by DeactivateLinks.
 */
#include "links/EventLink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "values/FloatFault.h"

namespace velmora {
namespace {

// An input that records every event it receives.
struct Recorder {
    // Keeps a copy of the record, so later changes to the travelling record do not show here. Next
    // is copied as a bare pointer, so the chained records must outlive the checks that use it.
    struct Entry {
        std::uint16_t index;
        TData value;
    };
    std::vector<Entry> events;
    // Null means no logging. Pointing several elements at one log puts their entries in a common
    // order.
    std::vector<std::string>* log = nullptr;

    void in(TData& v, std::uint16_t index) {
        events.push_back({index, v});
        if (log != nullptr) log->push_back("recorder");
    }
};

// A data output that answers with a stored value and remembers what it was asked with.
struct Source {
    TData answer;
    TData seen;
    std::uint16_t seenIndex = 0;
    int asks = 0;

    // Question and answer travel in the same record, so the question has to be saved before it is
    // overwritten.
    void data(TData& v, std::uint16_t index) {
        seen = v;
        seenIndex = index;
        ++asks;
        v = answer;
    }
};

// An input that hands its event on to its output in one of the four ways.
struct Relay {
    enum Way { Copy, Integer, Real, Text };
    Way way = Copy;
    // Used by Copy alone; the other three ways take their payload from the constants in the
    // switch.
    TData w;
    EventLink onOut;
    std::vector<std::string>* log = nullptr;

    // The two log entries bracket the hand-on, so a log shows whether the next element ran inside
    // this method or after it.
    void in(TData& v, std::uint16_t) {
        if (log != nullptr) log->push_back("relay begin");
        switch (way) {
        case Copy: PassOn(v, onOut, w); break;
        case Integer: PassOnInteger(v, onOut, 42); break;
        case Real: PassOnReal(v, onOut, 0.25); break;
        case Text: PassOnText(v, onOut, "handed"); break;
        }
        if (log != nullptr) log->push_back("relay end");
    }
};

// The switch belongs to no object and outlives a test, so TearDown turns it off again to keep one
// test from depending on another.
class EventLinkTest : public ::testing::Test {
protected:
    void SetUp() override { ActivateLinks(); }
    void TearDown() override { DeactivateLinks(); }
};

// ---------------------------------------------------------------- firing

TEST_F(EventLinkTest, FiringAnUnlinkedOutputDoesNothing) {
    // A default-made link has no target. Firing it must leave the record as it was, and the
    // routines that build their own record must simply return.
    const EventLink unlinked{};
    TData v;
    MakeInteger(v, 5);
    Fire(unlinked, v);
    EXPECT_EQ(v.Kind, dtInteger);
    EXPECT_EQ(v.IntValue, 5);
    FireCopy(unlinked, v);
    FireInteger(unlinked, 1);
    FireText(unlinked, "x");
    FireNull(unlinked);
}

TEST_F(EventLinkTest, FireDeliversTheRecordItselfAndTheIndex) {
    struct Doubler {
        void in(TData& v, std::uint16_t index) {
            // Mixes payload and index into one number, so a single check covers both: 10 * 2 + 3 =
            // 23.
            MakeInteger(v, v.IntValue * 2 + index);
        }
    } doubler;
    const EventLink link = MakeLink<&Doubler::in>(3, doubler);
    TData v;
    MakeInteger(v, 10);
    Fire(link, v);
    EXPECT_EQ(v.IntValue, 23);  // the caller sees the change

    // The copy becomes 23 * 2 + 3 = 49 inside the method, and that 49 is lost with the copy.
    FireCopy(link, v);
    EXPECT_EQ(v.IntValue, 23);  // a copy was delivered
}

TEST_F(EventLinkTest, FireMakersDeliverFreshValues) {
    Recorder recorder;
    const EventLink link = MakeLink<&Recorder::in>(7, recorder);
    // Stays empty, since only its address is compared.
    TData second;
    TData v;
    MakeText(v, "copied");
    v.Next = &second;
    FireCopy(link, v);
    FireInteger(link, -3);
    FireText(link, "text");
    FireNull(link);
    ASSERT_EQ(recorder.events.size(), 4u);
    for (const auto& e : recorder.events) EXPECT_EQ(e.index, 7);
    EXPECT_EQ(recorder.events[0].value.TextValue, "copied");
    EXPECT_EQ(recorder.events[0].value.Next, &second);  // the copy shares the chain
    EXPECT_EQ(recorder.events[1].value.Kind, dtInteger);
    EXPECT_EQ(recorder.events[1].value.IntValue, -3);
    EXPECT_EQ(recorder.events[2].value.Kind, dtString);
    EXPECT_EQ(recorder.events[2].value.TextValue, "text");
    EXPECT_EQ(recorder.events[3].value.Kind, dtNull);
    EXPECT_EQ(recorder.events[3].value.Next, nullptr);
}

// ---------------------------------------------------------------- handing on

TEST_F(EventLinkTest, PassOnVariantsTable) {
    // Its address tells the chain of w from the chain of the incoming record.
    TData wSuccessor;
    const struct {
        Relay::Way way;
        std::uint8_t kind;
        std::int32_t intValue;
        const char* textValue;
        double realValue;
        const TData* next;
    } rows[] = {
        // PassOn copies every field of w, its chain included.
        {Relay::Copy, dtString, 9, "w", 9.5, &wSuccessor},
        // The others set one payload, clear Next and keep the other slots.
        {Relay::Integer, dtInteger, 42, "incoming", 1.5, nullptr},
        {Relay::Real, dtReal, 1, "incoming", 0.25, nullptr},
        {Relay::Text, dtString, 1, "handed", 1.5, nullptr},
    };
    for (const auto& row : rows) {
        Recorder recorder;
        Relay relay;
        relay.way = row.way;
        relay.onOut = MakeLink<&Recorder::in>(2, recorder);
        // w and the incoming record differ in every payload slot, so each expected field reveals
        // its origin. In the Integer row, 42 comes from the hand-on, while "incoming" and 1.5 are
        // left over from the record that was fired.
        MakeText(relay.w, "w");
        relay.w.IntValue = 9;
        relay.w.RealValue = 9.5;
        relay.w.Next = &wSuccessor;

        TData incomingSuccessor;
        TData v;
        MakeReal(v, 1.5);
        // These slots are written directly, after MakeReal, so Kind remains real although the
        // integer and text slots are filled too.
        v.IntValue = 1;
        v.TextValue = "incoming";
        v.Next = &incomingSuccessor;
        Fire(MakeLink<&Relay::in>(0, relay), v);

        ASSERT_EQ(recorder.events.size(), 1u) << int(row.way);
        const TData& got = recorder.events[0].value;
        EXPECT_EQ(recorder.events[0].index, 2) << int(row.way);
        EXPECT_EQ(got.Kind, row.kind) << int(row.way);  // the mark is gone on delivery
        EXPECT_EQ(got.IntValue, row.intValue) << int(row.way);
        EXPECT_EQ(got.TextValue, row.textValue) << int(row.way);
        EXPECT_EQ(got.RealValue, row.realValue) << int(row.way);
        EXPECT_EQ(got.Next, row.next) << int(row.way);
        // The loop clears ContinueWith before delivering; otherwise the receiver would get a
        // record that still names a link to continue with.
        EXPECT_EQ(got.ContinueWith, nullptr) << int(row.way);
        // The caller's record is the one that travelled.
        EXPECT_EQ(v.Kind, row.kind) << int(row.way);
        EXPECT_EQ(v.ContinueWith, nullptr) << int(row.way);
    }
}

TEST_F(EventLinkTest, PassOnMarksTheRecordUntilTheFiringLoopTakesIt) {
    Recorder recorder;
    const EventLink out = MakeLink<&Recorder::in>(0, recorder);
    TData v;
    // Called outside Fire, the hand-on only prepares the record: it sets the payload, adds the
    // mark to Kind and stores the address of the link. As the address is kept and not a copy, the
    // link must still exist when a firing loop takes the record.
    PassOnInteger(v, out, 8);
    EXPECT_EQ(v.Kind, dtInteger | kContinuationMark);
    EXPECT_EQ(v.ContinueWith, &out);
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(EventLinkTest, HandedOnEventArrivesAfterTheHandingRoutineReturned) {
    std::vector<std::string> log;
    Recorder recorder;
    recorder.log = &log;
    Relay relay;
    relay.log = &log;
    relay.way = Relay::Integer;
    relay.onOut = MakeLink<&Recorder::in>(0, recorder);
    FireNull(MakeLink<&Relay::in>(0, relay));
    // A nested delivery would have put "recorder" between the two relay entries.
    EXPECT_EQ(log, (std::vector<std::string>{"relay begin", "relay end", "recorder"}));
}

TEST_F(EventLinkTest, HandingOnToAnUnlinkedOutputEndsTheChainQuietly) {
    // onOut is left unlinked, so the loop removes the mark, finds no method to call and stops.
    Relay relay;
    relay.way = Relay::Text;
    TData v;
    MakeInteger(v, 1);
    Fire(MakeLink<&Relay::in>(0, relay), v);
    EXPECT_EQ(v.Kind, dtString);  // the handed-on value, without the mark
    EXPECT_EQ(v.TextValue, "handed");
    EXPECT_EQ(v.ContinueWith, nullptr);
}

// A long chain of elements that each hand the event on: the firing loop
// delivers every step, so the stack stays where it was at the first one.
struct StackProbe {
    EventLink onOut;
    // All probes point to the same three variables, so the whole chain adds up to one address
    // range and one count.
    std::uintptr_t* lowest;
    std::uintptr_t* highest;
    int* reached;

    void in(TData& v, std::uint16_t) {
        // The frame address, not a local's: a sanitizer may move locals to a
        // heap-allocated fake stack.
        const auto address = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        *lowest = std::min(*lowest, address);
        *highest = std::max(*highest, address);
        // Adding 1 at every hop turns the payload into a hop counter that travels with the record.
        PassOnInteger(v, onOut, v.IntValue + 1);
        ++*reached;  // work after handing on: the hand-on must not nest here
    }
};

TEST_F(EventLinkTest, ChainOfHandingOnElementsKeepsTheStackFlat) {
    // If deliveries nested, the frame addresses would spread over a hundred thousand frames, far
    // beyond the 256 bytes accepted below.
    constexpr int kLength = 100000;
    // The limits start at opposite extremes so that the first probe replaces both.
    std::uintptr_t lowest = UINTPTR_MAX;
    std::uintptr_t highest = 0;
    int reached = 0;
    // The vector gets its full size at once because links refer to its elements by address;
    // growing it after linking would leave those links dangling.
    std::vector<StackProbe> chain(kLength, StackProbe{EventLink{}, &lowest, &highest, &reached});
    // Stops one short of the end: the last probe keeps its empty link, which ends the chain.
    for (int i = 0; i + 1 < kLength; ++i) chain[i].onOut = MakeLink<&StackProbe::in>(0, chain[i + 1]);

    TData v;
    MakeInteger(v, 0);
    Fire(MakeLink<&StackProbe::in>(0, chain[0]), v);
    EXPECT_EQ(reached, kLength);
    // The last probe also adds 1 and hands on, and that value stays in the caller's record though
    // nobody receives it. The total is therefore kLength and not kLength - 1.
    EXPECT_EQ(v.IntValue, kLength);
    EXPECT_LT(highest - lowest, 256u);
}

// An input that fires its output directly nests the chain inside itself.
TEST_F(EventLinkTest, DirectFiringInsideAnInputRunsTheChainImmediately) {
    std::vector<std::string> log;
    Recorder recorder;
    recorder.log = &log;
    struct Forwarder {
        EventLink onOut;
        std::vector<std::string>* log;
        void in(TData& v, std::uint16_t) {
            log->push_back("begin");
            // This Fire returns only after the recorder has run, so "end" is logged last, the
            // reverse of what a hand-on gives.
            Fire(onOut, v);
            log->push_back("end");
        }
    } forwarder{MakeLink<&Recorder::in>(0, recorder), &log};
    FireNull(MakeLink<&Forwarder::in>(0, forwarder));
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "recorder", "end"}));
}

// A fault raised by a read inside a chain leaves through the Fire that started it.
TEST_F(EventLinkTest, ConversionFaultPropagatesOutOfFire) {
    struct Reader {
        // With an empty link and a default of 0.0, the read has to convert the incoming text
        // itself.
        void in(TData& v, std::uint16_t) { ReadAsReal(v, EventLink{}, 0.0); }
    } reader;
    TData v;
    // 1e400 is beyond the largest double, about 1.8e308, so converting it overflows.
    MakeText(v, "1e400");
    try {
        Fire(MakeLink<&Reader::in>(0, reader), v);
        // Reached only when Fire returns normally. A different exception type would pass the catch
        // and fail the test as well.
        ADD_FAILURE() << "no fault";
    } catch (const FloatFault& fault) {
        EXPECT_EQ(fault.kind(), FloatFault::Overflow);
    }
}

// ---------------------------------------------------------------- inert links

TEST(EventLinkInert, NothingFiresAndLinkedReadsAnswerNullBeforeActivation) {
    // This test has no fixture, so it sets the switch itself and also turns it off at the end.
    DeactivateLinks();
    ASSERT_FALSE(LinksActive());
    Recorder recorder;
    const EventLink target = MakeLink<&Recorder::in>(0, recorder);
    Source source;
    // Were the source asked, 5.0 would show up in the reads below.
    MakeReal(source.answer, 5.0);
    const EventLink data = MakeLink<&Source::data>(0, source);

    TData v;
    MakeInteger(v, 1);
    Fire(target, v);
    FireCopy(target, v);
    FireInteger(target, 1);
    FireText(target, "x");
    FireNull(target);
    EXPECT_TRUE(recorder.events.empty());

    TData incoming;
    MakeInteger(incoming, 9);
    TData deflt;
    MakeInteger(deflt, 4);
    // While inactive, a link with a target still counts as linked and answers null. That null wins
    // over the defaults 4, 7.0 and "default", and the incoming 9 is not used up.
    EXPECT_EQ(ReadValue(incoming, data, &deflt).Kind, dtNull);
    EXPECT_EQ(ReadAsReal(incoming, data, 7.0), 0.0);
    EXPECT_EQ(ReadAsText(incoming, data, "default"), "");
    EXPECT_EQ(ReadAsInteger(data), 0);
    EXPECT_EQ(ReadArray(data), nullptr);
    EXPECT_EQ(ReadMatrix(data), nullptr);
    // ReadOrNoData too: the question it carries is not taken for an answer,
    // whatever kind it has.
    TData argument;
    MakeReal(argument, 6.0);
    TData questions[3];
    MakeText(questions[0], "Foo");
    questions[0].Next = &argument;
    MakeReal(questions[1], 2.0);
    // Kind is null from the start here, so a check of Kind alone would pass; the filled integer
    // and text slots show that the whole record is reset.
    MakeNull(questions[2]);
    questions[2].IntValue = 1;
    questions[2].TextValue = "MathParse Exception";
    for (TData& question : questions) {
        ReadOrNoData(question, data);
        EXPECT_EQ(question.Kind, dtNull);
        EXPECT_EQ(question.IntValue, 0);
        EXPECT_EQ(question.TextValue, "");
        EXPECT_EQ(question.RealValue, 0.0);
        EXPECT_EQ(question.Next, nullptr);
    }
    EXPECT_EQ(source.asks, 0);
    EXPECT_EQ(incoming.IntValue, 9);  // a linked read never consumes

    // The links made while inactive now work unchanged, so the switch is looked at on use and not
    // when a link is made.
    ActivateLinks();
    Fire(target, v);
    EXPECT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(ReadAsReal(incoming, data, 7.0), 5.0);
    DeactivateLinks();
}

// ---------------------------------------------------------------- reads

// The ways a data input can be set up for a read.
enum class Input { Unlinked, Answers, AnswersNoData };

// The link refers to the source member of the same object. A copied or moved setup would still
// point to the old source, so the setup must stay in place while its link is used.
struct ReadSetup {
    Source source;
    EventLink link;
    // The answer function is called only for Answers, so rows with the other two inputs may pass
    // nullptr; calling an empty std::function would throw.
    ReadSetup(Input input, const std::function<void(TData&)>& answer) {
        if (input == Input::Unlinked) return;
        link = MakeLink<&Source::data>(5, source);
        // Linked, yet the reads treat this answer as if there were no link and go on to the
        // default or the event.
        if (input == Input::AnswersNoData) source.answer.Kind = dtNoData;
        else answer(source.answer);
    }
};

TEST_F(EventLinkTest, ReadValueTable) {
    TData successor;
    MakeText(successor, "next");
    // The order is linked answer, default, incoming event, and only the last one changes the
    // event. Reading 1 with a successor leaves "next" in the record; without a successor it leaves
    // null. A null event that has a successor gives null and loses the successor too.
    const struct {
        const char* name;
        Input input;
        std::function<void(TData&)> answer;
        bool withDefault;
        std::function<void(TData&)> incoming;
        const char* result;       // AsText of the result, or "null"
        const char* incomingAfter;
    } rows[] = {
        {"linked answer wins", Input::Answers, [](TData& a) { MakeReal(a, 2.5); }, true,
         [](TData& v) { MakeInteger(v, 1); }, "2.5", "1"},
        {"linked null answer", Input::Answers, [](TData& a) { MakeNull(a); }, true,
         [](TData& v) { MakeInteger(v, 1); }, "null", "1"},
        {"no data falls to default", Input::AnswersNoData, nullptr, true,
         [](TData& v) { MakeInteger(v, 1); }, "default", "1"},
        {"no data, no default: incoming", Input::AnswersNoData, nullptr, false,
         [](TData& v) { MakeInteger(v, 1); }, "1", "null"},
        {"unlinked with default", Input::Unlinked, nullptr, true,
         [](TData& v) { MakeInteger(v, 1); }, "default", "1"},
        {"unlinked: incoming consumed", Input::Unlinked, nullptr, false,
         [](TData& v) { MakeReal(v, 433); }, "433", "null"},
        {"unlinked: chain head consumed", Input::Unlinked, nullptr, false,
         [&](TData& v) { MakeInteger(v, 1); v.Next = &successor; }, "1", "next"},
        {"unlinked: null incoming", Input::Unlinked, nullptr, false,
         [&](TData& v) { MakeNull(v); v.Next = &successor; }, "null", "null"},
    };
    for (const auto& row : rows) {
        ReadSetup setup(row.input, row.answer);
        TData deflt;
        MakeText(deflt, "default");
        TData incoming;
        row.incoming(incoming);
        // A null pointer means there is no default. A default record of kind null would be a
        // different thing.
        const TData result = ReadValue(incoming, setup.link, row.withDefault ? &deflt : nullptr);
        EXPECT_EQ(IsNull(result) ? "null" : AsText(result), row.result) << row.name;
        EXPECT_EQ(result.Next, nullptr) << row.name;
        EXPECT_EQ(IsNull(incoming) ? "null" : AsText(incoming), row.incomingAfter) << row.name;
        if (IsNull(incoming)) {
            EXPECT_EQ(incoming.Next, nullptr) << row.name;
        }
    }
}

TEST_F(EventLinkTest, ReadValueAsksWithANullRecordAndClearsTheAnswersNext) {
    TData elsewhere;
    ReadSetup setup(Input::Answers, [&](TData& a) {
        MakeInteger(a, 3);
        // The answer's chain must not reach the reader, who could otherwise take records of the
        // source for further values of the event.
        a.Next = &elsewhere;
    });
    TData incoming;
    const TData result = ReadValue(incoming, setup.link);
    EXPECT_EQ(setup.source.asks, 1);
    EXPECT_EQ(setup.source.seenIndex, 5);
    // The source receives a blank question and not the incoming event. Compare ReadOrNoData, which
    // hands the caller's record over.
    EXPECT_EQ(setup.source.seen.Kind, dtNull);
    EXPECT_EQ(result.IntValue, 3);
    EXPECT_EQ(result.Next, nullptr);
}

TEST_F(EventLinkTest, SecondReadOfTheSameEventGetsTheNextValue) {
    TData third;
    MakeReal(third, 3.0);
    TData second;
    MakeText(second, "2");
    second.Next = &third;
    TData incoming;
    MakeInteger(incoming, 1);
    // The chain is 1, then "2", then 3.0. A read of an unlinked input takes the head and moves its
    // successor into incoming, so the record itself keeps the position, whichever read routine is
    // used. Once the chain is used up, further reads give null or 0.
    incoming.Next = &second;

    const EventLink unlinked{};
    EXPECT_EQ(AsText(ReadValue(incoming, unlinked)), "1");
    EXPECT_EQ(ReadAsReal(incoming, unlinked, 0.0), 2.0);
    EXPECT_EQ(ReadAsText(incoming, unlinked, ""), "3");
    EXPECT_TRUE(IsNull(ReadValue(incoming, unlinked)));
    EXPECT_EQ(ReadAsReal(incoming, unlinked, 0.0), 0.0);
    // The chain values themselves were only read.
    EXPECT_EQ(second.TextValue, "2");
    EXPECT_EQ(second.Next, &third);
}

TEST_F(EventLinkTest, ReadAsRealTable) {
    // A default of 0.0 counts as no default, so the incoming -3 is read, while 7.0 or -2.0 would
    // win over the event. In text, the comma is passed over, making "1,5" into 15, and "abc" gives
    // 0. A null event is left as it was, with the 4 still in its integer slot.
    const struct {
        const char* name;
        Input input;
        std::function<void(TData&)> answer;
        double deflt;
        std::function<void(TData&)> incoming;
        double result;
        bool consumed;
    } rows[] = {
        {"linked text", Input::Answers, [](TData& a) { MakeText(a, "1,5"); }, 7.0,
         [](TData& v) { MakeInteger(v, 1); }, 15.0, false},
        {"linked null is 0, not the default", Input::Answers, [](TData& a) { MakeNull(a); }, 7.0,
         [](TData& v) { MakeInteger(v, 1); }, 0.0, false},
        {"no data: default", Input::AnswersNoData, nullptr, 7.0,
         [](TData& v) { MakeInteger(v, 1); }, 7.0, false},
        {"no data, zero default: incoming", Input::AnswersNoData, nullptr, 0.0,
         [](TData& v) { MakeInteger(v, -3); }, -3.0, true},
        {"unlinked: default", Input::Unlinked, nullptr, -2.0,
         [](TData& v) { MakeReal(v, 9.0); }, -2.0, false},
        {"unlinked: incoming real", Input::Unlinked, nullptr, 0.0,
         [](TData& v) { MakeReal(v, 9.0); }, 9.0, true},
        {"unlinked: incoming text", Input::Unlinked, nullptr, 0.0,
         [](TData& v) { MakeText(v, "abc"); }, 0.0, true},
        {"unlinked: incoming null", Input::Unlinked, nullptr, 0.0,
         [](TData& v) { MakeNull(v); v.IntValue = 4; }, 0.0, false},
    };
    for (const auto& row : rows) {
        ReadSetup setup(row.input, row.answer);
        TData incoming;
        row.incoming(incoming);
        // Taken before the read, since the read may empty the event.
        const TData before = incoming;
        EXPECT_EQ(ReadAsReal(incoming, setup.link, row.deflt), row.result) << row.name;
        if (row.consumed) {
            EXPECT_TRUE(IsNull(incoming)) << row.name;
        } else {
            EXPECT_EQ(incoming.Kind, before.Kind) << row.name;
            EXPECT_EQ(incoming.IntValue, before.IntValue) << row.name;
        }
    }
}

TEST_F(EventLinkTest, ReadAsTextTable) {
    // As with reals, a default that counts wins and leaves the event unread. The last row puts
    // text into a null record: Kind decides, so "hidden" must not come out.
    const struct {
        const char* name;
        Input input;
        std::function<void(TData&)> answer;
        const char* deflt;
        std::function<void(TData&)> incoming;
        const char* result;
        bool consumed;
    } rows[] = {
        {"linked real", Input::Answers, [](TData& a) { MakeReal(a, 433.0); }, "d",
         [](TData& v) { MakeInteger(v, 1); }, "433", false},
        {"no data: default", Input::AnswersNoData, nullptr, "d",
         [](TData& v) { MakeInteger(v, 1); }, "d", false},
        {"unlinked: non-empty default, incoming kept", Input::Unlinked, nullptr, "d",
         [](TData& v) { MakeInteger(v, 1); }, "d", false},
        {"unlinked: incoming integer", Input::Unlinked, nullptr, "",
         [](TData& v) { MakeInteger(v, -90); }, "-90", true},
        {"unlinked: incoming null", Input::Unlinked, nullptr, "",
         [](TData& v) { MakeNull(v); v.TextValue = "hidden"; }, "", false},
    };
    for (const auto& row : rows) {
        ReadSetup setup(row.input, row.answer);
        TData incoming;
        row.incoming(incoming);
        const TData before = incoming;
        EXPECT_EQ(ReadAsText(incoming, setup.link, row.deflt), row.result) << row.name;
        if (row.consumed) {
            EXPECT_TRUE(IsNull(incoming)) << row.name;
        } else {
            EXPECT_EQ(incoming.Kind, before.Kind) << row.name;
            EXPECT_EQ(incoming.IntValue, before.IntValue) << row.name;
        }
    }
}

TEST_F(EventLinkTest, ReadAsIntegerTable) {
    // This read takes neither a default nor an event, so an unlinked input and a no-data answer
    // both give 0. Large reals keep their low 32 bits: 4294967301 is 2^32 + 5 and gives 5. Text is
    // read up to the first character that does not fit, so "12abc" gives 12.
    const struct {
        Input input;
        std::function<void(TData&)> answer;
        std::int32_t result;
    } rows[] = {
        {Input::Unlinked, nullptr, 0},
        {Input::Answers, [](TData& a) { MakeReal(a, 2.5); }, 2},
        {Input::Answers, [](TData& a) { MakeReal(a, 4294967301.0); }, 5},
        {Input::Answers, [](TData& a) { MakeText(a, "12abc"); }, 12},
        {Input::Answers, [](TData& a) { MakeInteger(a, -8); }, -8},
        {Input::AnswersNoData, nullptr, 0},
    };
    for (const auto& row : rows) {
        ReadSetup setup(row.input, row.answer);
        EXPECT_EQ(ReadAsInteger(setup.link), row.result);
    }
}

TEST_F(EventLinkTest, ReadOrNoDataHandsTheCallersRecordOver) {
    TData argument;
    MakeReal(argument, 6.0);
    ReadSetup setup(Input::Answers, [](TData& a) { MakeInteger(a, 1); });
    TData record;
    MakeText(record, "question");
    // Chaining the argument behind the text lets one record carry both a question and its operand
    // to the source, and the answer then replaces the question in that record.
    record.Next = &argument;
    ReadOrNoData(record, setup.link);
    EXPECT_EQ(setup.source.seen.Kind, dtString);
    EXPECT_EQ(setup.source.seen.TextValue, "question");
    EXPECT_EQ(setup.source.seen.Next, &argument);
    EXPECT_EQ(record.Kind, dtInteger);
    EXPECT_EQ(record.IntValue, 1);

    TData unlinkedRecord;
    MakeText(unlinkedRecord, "question");
    // Kind no-data tells the caller that nobody answered, which differs from a linked output
    // answering null.
    ReadOrNoData(unlinkedRecord, EventLink{});
    EXPECT_EQ(unlinkedRecord.Kind, dtNoData);
}

// Needed only for its address: the reads are expected to return the provider's pointer, so what
// Item answers does not matter here.
struct TestItems : ItemProvider {
    bool Item(const TData&, TData&) override { return false; }
};
struct TestCells : CellProvider {
    void Cell(std::int32_t, std::int32_t, TData&) override {}
};

TEST_F(EventLinkTest, ReadArrayAndReadMatrixTable) {
    TestItems items;
    TestCells cells;
    // Kind decides which read gets a pointer: an array answer gives null to ReadMatrix and a
    // matrix answer gives null to ReadArray. The integer row shows that a plain number is not
    // taken for a provider.
    const struct {
        const char* name;
        Input input;
        std::function<void(TData&)> answer;
        ItemProvider* array;
        CellProvider* matrix;
    } rows[] = {
        {"unlinked", Input::Unlinked, nullptr, nullptr, nullptr},
        {"array", Input::Answers, [&](TData& a) { MakeArray(a, &items); }, &items, nullptr},
        {"matrix", Input::Answers, [&](TData& a) { MakeMatrix(a, &cells); }, nullptr, &cells},
        {"integer", Input::Answers, [](TData& a) { MakeInteger(a, 13); }, nullptr, nullptr},
        {"no data", Input::AnswersNoData, nullptr, nullptr, nullptr},
    };
    for (const auto& row : rows) {
        ReadSetup setup(row.input, row.answer);
        // The source is asked twice per row and keeps its stored answer, so both reads see the
        // same record.
        EXPECT_EQ(ReadArray(setup.link), row.array) << row.name;
        EXPECT_EQ(ReadMatrix(setup.link), row.matrix) << row.name;
    }
}

}  // namespace
}  // namespace velmora
