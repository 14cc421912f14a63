/*
 * Drives the timer element with a hand-operated facility, so no real time passes and each tick is
 * an explicit call. The facility records start and stop requests while sinks record what the two
 * outputs fire, which lets the tests compare both sides of the element. They cover switching and
 * interval changes, the AutoStop countdown, ticks arriving inside a running tick, faults in the
 * chain and destruction. The last group replaces the facility passed to the constructor with a
 * globally installed one, or with none.
 */
#include "links/Timer.h"

#include <memory>

#include <gtest/gtest.h>

#include "LinkTestSupport.h"
#include "values/FloatFault.h"

namespace velmora {
namespace {

using namespace velmora::testing;

class TimerTest : public LiveLinksTest {
protected:
    TimerTest() {
        timer.onTimer = onTimer.Link();
        timer.onStop = onStop.Link();
    }
    std::size_t Ticks() const { return onTimer.Received.size(); }
    std::size_t Stops() const { return onStop.Received.size(); }

    // Declared before timer so that it is destroyed after it: a timer that is still enabled calls
    // Stop on its facility from its destructor.
    ManualTimerFacility facility;
    std::vector<std::string> log;
    Sink onTimer{"timer", &log};
    Sink onStop{"stop", &log};
    Timer timer{&facility};
};

TEST_F(TimerTest, StartsStoppedWithDefaultInterval) {
    EXPECT_FALSE(timer.Enable());
    EXPECT_EQ(timer.Interval(), 1000);
    EXPECT_EQ(timer.AutoStop(), 0);
    EXPECT_TRUE(facility.Calls.empty());
}

TEST_F(TimerTest, EnableStartsAndStopsOnlyOnChange) {
    // Repeating each setting shows that only a change of state reaches the facility, which would
    // otherwise log two starts and two stops.
    timer.SetEnable(true);
    timer.SetEnable(true);
    EXPECT_TRUE(facility.Running(timer));
    timer.SetEnable(false);
    timer.SetEnable(false);
    EXPECT_FALSE(facility.Running(timer));
    EXPECT_EQ(facility.Calls, (std::vector<std::string>{"start 1000", "stop"}));
}

TEST_F(TimerTest, IntervalRestartsOnlyARunningTimer) {
    timer.SetInterval(1000);  // unchanged: nothing
    timer.SetInterval(250);   // stopped: stored only
    EXPECT_TRUE(facility.Calls.empty());
    timer.SetEnable(true);
    timer.SetInterval(250);   // unchanged while running: nothing
    // A new interval on a running timer is applied as a stop followed by a start. The "start 250"
    // before it proves that the value set while stopped was kept for the next enable.
    timer.SetInterval(100);
    EXPECT_EQ(timer.Interval(), 100);
    EXPECT_EQ(facility.Calls, (std::vector<std::string>{"start 250", "stop", "start 100"}));
}

// Ticks keep coming from the facility as long as it runs the timer.
TEST_F(TimerTest, AutoStopCountsTicks) {
    // Six ticks are offered to each row. With AutoStop 3 the third tick fires onTimer, then
    // onStop, and switches the timer off, so the other three find no running receiver. AutoStop 0
    // means no countdown, and all six arrive.
    const struct {
        std::int32_t autoStop;
        std::size_t ticks;
        std::size_t stops;
        bool enabledAfter;
    } cases[] = {
        {1, 1, 1, false},
        {3, 3, 1, false},
        {0, 6, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.autoStop);
        ManualTimerFacility f;
        std::vector<std::string> order;
        Sink ticks("timer", &order), stops("stop", &order);
        Timer t(&f);
        t.onTimer = ticks.Link();
        t.onStop = stops.Link();
        t.SetAutoStop(c.autoStop);
        t.SetInterval(100);
        t.SetEnable(true);
        f.TickAll(6);
        EXPECT_EQ(ticks.Received.size(), c.ticks);
        EXPECT_EQ(stops.Received.size(), c.stops);
        EXPECT_EQ(t.Enable(), c.enabledAfter);
        EXPECT_EQ(f.Running(t), c.enabledAfter);
        if (c.stops == 1) {
            EXPECT_EQ(order.back(), "stop");
            EXPECT_EQ(order[order.size() - 2], "timer") << "onStop follows the last onTimer";
        }
        for (const TData& v : ticks.Received) EXPECT_TRUE(SameValue(v, Null()));
        for (const TData& v : stops.Received) EXPECT_TRUE(SameValue(v, Null()));
    }
}

// Switching the timer off and on again keeps the countdown where it was.
TEST_F(TimerTest, EnableDoesNotReloadTheCountdown) {
    timer.SetAutoStop(3);
    timer.SetEnable(true);
    // This tick takes the countdown from 3 to 2. Two more after the off and on then run it out; a
    // reload on enabling would leave one to go and Stops at 0.
    facility.TickAll();
    timer.SetEnable(false);
    timer.SetEnable(true);
    facility.TickAll(2);
    EXPECT_EQ(Ticks(), 3u);
    EXPECT_EQ(Stops(), 1u);
    EXPECT_FALSE(timer.Enable());

    // Run out, the countdown stays spent: switched on again the timer runs on.
    timer.SetEnable(true);
    facility.TickAll(4);
    EXPECT_EQ(Ticks(), 7u);
    EXPECT_EQ(Stops(), 1u);
    EXPECT_TRUE(timer.Enable());
}

TEST_F(TimerTest, SettingAutoStopReloadsTheCountdown) {
    timer.SetAutoStop(2);
    timer.SetEnable(true);
    facility.TickAll();
    // Setting the same value again still counts, unlike SetInterval. The countdown goes 2, 1, back
    // to 2, then 1 and 0, so onStop comes at the third tick.
    timer.SetAutoStop(2);
    facility.TickAll();
    EXPECT_EQ(Stops(), 0u);
    facility.TickAll();
    EXPECT_EQ(Ticks(), 3u);
    EXPECT_EQ(Stops(), 1u);
}

// A tick that arrives through a nested message loop inside onTimer's chain
// (simulated by ticking re-entrantly from the chain) is dropped, or queued
// and handled once the outer tick has finished.
TEST_F(TimerTest, NestedTickIsLostOrQueued) {
    // The expected lists never show two "enter" in a row, since a nested tick must not start the
    // chain again before it has left. Each queued tick is kept, so two nested ones give three
    // rounds in all.
    const struct {
        std::uint8_t queueTicks;
        std::int32_t autoStop;
        int nestedTicks;
        std::vector<std::string> expected;
    } cases[] = {
        {0, 0, 1, {"enter", "leave"}},
        {1, 0, 1, {"enter", "leave", "enter", "leave"}},
        {1, 0, 2, {"enter", "leave", "enter", "leave", "enter", "leave"}},
        {0, 0, 2, {"enter", "leave"}},
        // Running out drops whatever was queued.
        {1, 1, 1, {"enter", "leave", "stop"}},
        // The queued tick runs the countdown out.
        {1, 2, 1, {"enter", "leave", "enter", "leave", "stop"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "QueueTicks " << int(c.queueTicks) << ", AutoStop " << c.autoStop
                                          << ", nested " << c.nestedTicks);
        ManualTimerFacility f;
        std::vector<std::string> order;
        Timer t(&f);
        Sink ticks("ticks"), stops("stop", &order);
        ticks.action = [&](TData&) {
            order.push_back("enter");
            // The sink stores the value before running its action, so the size is 1 during the
            // first round only. Without this limit every queued tick would queue more and the
            // outer tick would not end.
            if (ticks.Received.size() == 1)
                for (int i = 0; i < c.nestedTicks; ++i) t.Tick();
            order.push_back("leave");
        };
        t.onTimer = ticks.Link();
        t.onStop = stops.Link();
        t.QueueTicks = c.queueTicks;
        t.SetAutoStop(c.autoStop);
        t.SetEnable(true);
        f.TickAll();
        EXPECT_EQ(order, c.expected);

        // Nothing stays pending: the next tick is handled exactly once.
        order.clear();
        // Rows whose countdown ran out are off by now and need this; for the others it changes
        // nothing. A spent countdown does not fire onStop again, so one plain round is expected in
        // every row.
        t.SetEnable(true);
        f.TickAll();
        EXPECT_EQ(order, (std::vector<std::string>{"enter", "leave"}));
    }
}

// A fault escaping a tick's chain propagates, and the timer still handles the
// ticks after it instead of taking each one for a nested tick.
TEST_F(TimerTest, FaultInTheChainDoesNotWedgeTheTimer) {
    for (std::uint8_t queueTicks : {0, 1}) {
        SCOPED_TRACE(int(queueTicks));
        ManualTimerFacility f;
        Timer t(&f);
        Sink ticks("ticks");
        ticks.action = [&](TData&) {
            // Only the first tick faults. Its value is already recorded by then, so the two later
            // ticks bring the count to 3; a timer still marked as busy would leave it at 1.
            if (ticks.Received.size() == 1) RaiseFloatFault(FloatFault::Overflow);
        };
        t.onTimer = ticks.Link();
        t.QueueTicks = queueTicks;
        t.SetEnable(true);
        EXPECT_THROW(f.TickAll(), FloatFault);
        f.TickAll(2);
        EXPECT_EQ(ticks.Received.size(), 3u);
    }
}

TEST_F(TimerTest, DestructionStopsTheFacilityTimer) {
    // Held by pointer so the element can be destroyed while its facility lives on and can still be
    // ticked.
    auto owned = std::make_unique<Timer>(&facility);
    owned->SetEnable(true);
    ASSERT_EQ(facility.RunningCount(), 1u);
    owned.reset();
    EXPECT_EQ(facility.RunningCount(), 0u);
    facility.TickAll();  // must not reach the destroyed element
}

TEST_F(TimerTest, StoppedTimerIsNotStoppedAgainOnDestruction) {
    {
        // The inner scope runs the destructor before the check. A timer that was never enabled
        // must not send a stop request.
        Timer idle(&facility);
    }
    EXPECT_TRUE(facility.Calls.empty());
}

class InstalledFacilityTest : public LiveLinksTest {
protected:
    // The installed facility is global and points at a local of the test body, so it is cleared
    // before another test can use it.
    void TearDown() override {
        InstallTimerFacility(nullptr);
        LiveLinksTest::TearDown();
    }
};

TEST_F(InstalledFacilityTest, UsesTheInstalledFacilityWhenNoneIsGiven) {
    ManualTimerFacility installed;
    // Installed before the timer is built and enabled, so the test does not depend on which of
    // these moments looks it up.
    InstallTimerFacility(&installed);
    Sink ticks;
    Timer t;
    t.onTimer = ticks.Link();
    t.SetAutoStop(1);
    t.SetEnable(true);
    installed.TickAll();
    EXPECT_EQ(ticks.Received.size(), 1u);
    // The stop here comes from AutoStop 1 running out on the first tick, as t has not been
    // destroyed yet.
    EXPECT_EQ(installed.Calls, (std::vector<std::string>{"start 1000", "stop"}));
}

TEST_F(InstalledFacilityTest, WithoutAFacilityTheTimerSwitchesOnButNeverTicks) {
    InstallTimerFacility(nullptr);
    Sink ticks;
    {
        Timer t;
        t.onTimer = ticks.Link();
        t.SetEnable(true);
        // Changing the interval while enabled takes the restart path, which must cope with having
        // no facility.
        t.SetInterval(50);
        EXPECT_TRUE(t.Enable());
        t.SetEnable(false);
        // Left enabled on purpose, so the end of the scope also destroys a switched-on timer that
        // has no facility to stop.
        t.SetEnable(true);
    }
    EXPECT_TRUE(ticks.Received.empty());
}

}  // namespace
}  // namespace velmora
