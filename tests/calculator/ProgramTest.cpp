// The program's switches, the window's placement and its outermost failure handling.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <stdexcept>

#include "calculator/InfoBox.h"
#include "calculator/MainForm.h"
#include "calculator/platform/OutermostFailure.h"
#include "values/FloatFault.h"

namespace velmora {
namespace {

TEST(InfoSwitchTest, OnlyExactSwitchAsFirstArgument) {
    struct Case {
        std::vector<const char*> argv;
        bool info;
    };
    const Case cases[] = {
        {{"velmora", "/ih"}, true},
        {{"velmora", "/ih", "more"}, true},
        {{"velmora", "/IH"}, false},
        {{"velmora", "ih"}, false},
        {{"velmora", "/ih "}, false},
        {{"velmora", "x", "/ih"}, false},
        {{"velmora"}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsInfoSwitch(static_cast<int>(c.argv.size()), c.argv.data()), c.info) << c.argv.back();
    }
}

TEST(CentredPositionTest, IntegerHalvesRoundedTowardsZero) {
    EXPECT_EQ(CentredPosition(QRect(0, 0, 1920, 1080), QSize(405, 240)), QPoint(757, 420));
    EXPECT_EQ(CentredPosition(QRect(0, 0, 1366, 768), QSize(405, 240)), QPoint(480, 264));
    EXPECT_EQ(CentredPosition(QRect(0, 0, 400, 237), QSize(405, 240)), QPoint(-2, -1));
}

// A primary monitor that does not start at (0, 0): right of a laptop's
// screen, below another monitor, or left of the desktop's origin.
TEST(CentredPositionTest, OnThePrimaryMonitorsOwnRectangle) {
    EXPECT_EQ(CentredPosition(QRect(1686, 0, 1920, 1440), QSize(405, 240)), QPoint(2443, 600));
    EXPECT_EQ(CentredPosition(QRect(1366, 0, 1920, 1080), QSize(405, 240)), QPoint(2123, 420));
    EXPECT_EQ(CentredPosition(QRect(0, 768, 1920, 1080), QSize(405, 240)), QPoint(757, 1188));
    EXPECT_EQ(CentredPosition(QRect(-1920, 0, 1920, 1080), QSize(405, 240)), QPoint(-1163, 420));
}

// Leaves the failure state as a fresh program has it: nothing kept, and the
// event loops free to run again after they were told to end.
void ForgetFailure() {
    TakeOutermostFailure();
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

[[noreturn]] void RaiseOverflow() { RaiseFloatFault(FloatFault::Overflow); }

TEST(OutermostFailureTest, DescriptionNamesKindModuleAddressAndMessage) {
    std::exception_ptr failure;
    const void* address = nullptr;
    try {
        RaiseOverflow();
    } catch (...) {
        failure = std::current_exception();
        address = CurrentRaiseAddress();
    }
    EXPECT_NE(address, nullptr);  // raised by code linked with the wrap
    std::string message;
    try {
        std::rethrow_exception(failure);
    } catch (const FloatFault& e) {
        message = e.what();
    }
    char expected[512];
    std::snprintf(expected, sizeof expected, "Exception FloatOverflow in module /opt/velmora at %p.\n%s", address,
                  message.c_str());
    EXPECT_EQ(DescribeFailure(failure, "/opt/velmora", address), expected);

    const std::string plain =
        DescribeFailure(std::make_exception_ptr(std::out_of_range("index 7")), "/opt/velmora", nullptr);
    std::snprintf(expected, sizeof expected, "Exception std::out_of_range in module /opt/velmora at %p.\nindex 7",
                  static_cast<const void*>(nullptr));
    EXPECT_EQ(plain, expected);
}

TEST(OutermostFailureTest, GuardKeepsFirstFailureAndEndsTheLoops) {
    QEventLoop loop;
    QTimer::singleShot(0, [] {
        RunGuarded([] { throw std::runtime_error("first"); });
        RunGuarded([] { throw std::runtime_error("second"); });
    });
    QTimer::singleShot(5000, &loop, [&loop] { loop.exit(7); });  // never reached when the guard works
    EXPECT_EQ(loop.exec(), 1);
    ASSERT_TRUE(OutermostFailurePending());
    const OutermostFailure kept = TakeOutermostFailure();
    EXPECT_FALSE(OutermostFailurePending());
    try {
        std::rethrow_exception(kept.failure);
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "first");
    }
    ForgetFailure();
}

// An event handler that fails, as a tick whose chain raised would.
class FailingReceiver : public QObject {
protected:
    bool event(QEvent*) override { throw std::length_error("from an event handler"); }
};

TEST(OutermostFailureTest, ApplicationCatchesFailuresOfEventHandlers) {
    FailingReceiver receiver;
    QEvent event(QEvent::User);
    EXPECT_NO_THROW(QCoreApplication::sendEvent(&receiver, &event));
    ASSERT_TRUE(OutermostFailurePending());
    const OutermostFailure kept = TakeOutermostFailure();
    EXPECT_EQ(DescribeFailure(kept.failure, "p", kept.address).rfind("Exception std::length_error in module p at ", 0),
              0u);
    ForgetFailure();
}

}  // namespace
}  // namespace velmora
