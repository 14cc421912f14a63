// The Timer element on Qt's timers: real ticks through the event loop,
// including ticks that arrive through a nested event loop (as a modal message
// box runs one) while an earlier tick is still being handled.
#include "calculator/platform/QtTimerFacility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "links/EventLink.h"
#include "links/Timer.h"

namespace velmora {
namespace {

// Handles onTimer; the first handling runs a nested event loop long enough
// for several real ticks to arrive, then switches the timer off.
struct NestingHandler {
    Timer* timer = nullptr;
    int handled = 0;
    int depth = 0;
    int deepest = 0;

    void tick(TData&, std::uint16_t) {
        ++handled;
        deepest = std::max(deepest, ++depth);
        if (handled == 1) {
            QEventLoop nested;
            QTimer::singleShot(80, &nested, &QEventLoop::quit);
            nested.exec();
            timer->SetEnable(false);
        }
        --depth;
    }
};

struct NestedCase {
    std::uint8_t queueTicks;
    bool queuedTicksHandled;
};

void PrintTo(const NestedCase& c, std::ostream* os) { *os << "QueueTicks " << int(c.queueTicks); }

class NestedTickTest : public ::testing::TestWithParam<NestedCase> {
protected:
    void SetUp() override { ActivateLinks(); }
    void TearDown() override { DeactivateLinks(); }
};

TEST_P(NestedTickTest, TicksDuringAHandledTickAreQueuedOrLost) {
    QtTimerFacility facility;
    Timer timer(&facility);
    NestingHandler handler;
    handler.timer = &timer;
    timer.onTimer = MakeLink<&NestingHandler::tick>(0, handler);
    timer.QueueTicks = GetParam().queueTicks;
    timer.SetInterval(5);
    timer.SetEnable(true);

    QElapsedTimer clock;
    clock.start();
    while (timer.Enable() && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_FALSE(timer.Enable()) << "no tick arrived";
    // Let anything still pending come through: nothing may, the timer is off.
    QEventLoop settle;
    QTimer::singleShot(30, &settle, &QEventLoop::quit);
    settle.exec();

    EXPECT_EQ(handler.deepest, 1) << "a tick's handling was entered again";
    if (GetParam().queuedTicksHandled) {
        EXPECT_GT(handler.handled, 1) << "the ticks of the nested loop were not handled afterwards";
    } else {
        EXPECT_EQ(handler.handled, 1) << "a tick of the nested loop was handled";
    }
}

INSTANTIATE_TEST_SUITE_P(QueueTicks, NestedTickTest,
                         ::testing::Values(NestedCase{0, false}, NestedCase{1, true}),
                         [](const ::testing::TestParamInfo<NestedCase>& info) {
                             return info.param.queueTicks ? std::string("Queued") : std::string("Dropped");
                         });

// A running timer that is destroyed stops its Qt timer: no tick reaches it later.
TEST(QtTimerFacility, DestroyedTimerGetsNoMoreTicks) {
    ActivateLinks();
    QtTimerFacility facility;
    {
        Timer timer(&facility);
        timer.SetInterval(1);
        timer.SetEnable(true);
    }
    QEventLoop settle;
    QTimer::singleShot(30, &settle, &QEventLoop::quit);
    settle.exec();  // under ASan a tick to the freed timer would be reported here
    DeactivateLinks();
}

}  // namespace
}  // namespace velmora
