// The frame that windows draw themselves where the toolkit's title bar would
// offer a maximise button: frameless, a bar with the close button, that
// closes the window as the window system's close would, and a minimise
// button left of it for a window whose flags ask for one, a border around,
// and the window's own contents kept clear of both.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <algorithm>
#include <QCloseEvent>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWindow>

#include "calculator/platform/OwnTitleBar.h"

namespace velmora {
namespace {

// A dialog laid out by its layout, that may refuse to close.
class Box final : public QDialog {
public:
    Box() : label_(new QLabel(QStringLiteral("Text"), this)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(9, 9, 9, 9);
        layout->addWidget(label_);
        setWindowTitle(QStringLiteral("Caption"));
        // The flags a box has for the toolkit's title bar: a caption and a
        // close button only.
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    }

    bool refuse = false;
    int closeEvents = 0;
    QLabel* label_;

protected:
    void closeEvent(QCloseEvent* event) override {
        ++closeEvents;
        event->setAccepted(!refuse);
    }
};

QWidget* TitleBar(QWidget& window) { return window.findChild<QWidget*>(QStringLiteral("ownTitleBar")); }

// The flags of the main window: caption, system menu, minimise and close.
constexpr Qt::WindowFlags kMainWindowFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                             Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                             Qt::WindowCloseButtonHint;

// The bar's buttons from left to right.
QList<QAbstractButton*> Buttons(QWidget& window) {
    QList<QAbstractButton*> buttons = TitleBar(window)->findChildren<QAbstractButton*>();
    std::sort(buttons.begin(), buttons.end(),
              [](const QAbstractButton* a, const QAbstractButton* b) { return a->x() < b->x(); });
    return buttons;
}

TEST(OwnTitleBarTest, ButtonsFollowTheWindowsFlags) {
    struct Case {
        const char* what;
        Qt::WindowFlags flags;
        Qt::WindowType type;
        QStringList names;
    };
    const Case cases[] = {
        {"box", Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                    Qt::WindowCloseButtonHint,
         Qt::Dialog, {QString::fromUtf8("Закрыть")}},
        {"main window", kMainWindowFlags, Qt::Window,
         {QString::fromUtf8("Свернуть"), QString::fromUtf8("Закрыть")}},
        // A maximise hint gets no button: the windows keep their size.
        {"main window asking for maximise", kMainWindowFlags | Qt::WindowMaximizeButtonHint, Qt::Window,
         {QString::fromUtf8("Свернуть"), QString::fromUtf8("Закрыть")}},
    };
    for (const Case& c : cases) {
        Box window;
        window.setWindowFlags(c.flags);
        GiveOwnFrame(window);
        window.resize(300, 150);
        window.show();
        EXPECT_EQ(window.windowFlags(), c.type | Qt::FramelessWindowHint) << c.what;
        const QList<QAbstractButton*> buttons = Buttons(window);
        QStringList names;
        for (QAbstractButton* button : buttons) {
            names << button->accessibleName();
            EXPECT_EQ(button->toolTip(), button->accessibleName()) << c.what;
            EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << c.what;
            EXPECT_EQ(button->size(), buttons.back()->size()) << c.what;
            EXPECT_EQ(button->y(), buttons.back()->y()) << c.what;
        }
        EXPECT_EQ(names, c.names) << c.what;
        // Side by side at the bar's right end, close the rightmost.
        for (int i = 1; i < buttons.size(); ++i) {
            EXPECT_EQ(buttons[i - 1]->geometry().right() + 1, buttons[i]->x()) << c.what;
        }
        EXPECT_EQ(buttons.back()->geometry().right(), 300 - kOwnFrame.right() - 3) << c.what;
    }
}

TEST(OwnTitleBarTest, MinimiseButtonAsksForTheMinimisedStateAndClosesNothing) {
    Box window;
    window.setWindowFlags(kMainWindowFlags);
    GiveOwnFrame(window);
    window.resize(300, 150);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QAbstractButton* minimise = window.findChild<QAbstractButton*>(QStringLiteral("ownMinimiseButton"));
    ASSERT_NE(minimise, nullptr);
    QTest::mouseClick(minimise, Qt::LeftButton);
    // The request as the window system gets it; offscreen nothing answers.
    EXPECT_EQ(window.windowHandle()->windowStates(), Qt::WindowMinimized);
    EXPECT_EQ(window.closeEvents, 0);
    EXPECT_EQ(window.size(), QSize(300, 150));
}

TEST(OwnTitleBarTest, FramelessWithOneCloseButtonAndContentsClearOfTheFrame) {
    Box box;
    GiveOwnFrame(box);
    box.resize(300, 150);
    box.show();
    ASSERT_TRUE(box.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(box.windowType(), Qt::Dialog);
    QWidget* bar = TitleBar(box);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 300, kOwnFrame.top()));
    const QList<QAbstractButton*> buttons = bar->findChildren<QAbstractButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->accessibleName(), QString::fromUtf8("Закрыть"));
    EXPECT_EQ(buttons[0]->toolTip(), QString::fromUtf8("Закрыть"));
    EXPECT_EQ(buttons[0]->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(bar->geometry().contains(buttons[0]->geometry().translated(bar->pos())));
    // The layout keeps its own margins inside the frame.
    EXPECT_EQ(box.layout()->contentsMargins(), QMargins(9, 9, 9, 9) + kOwnFrame);
    EXPECT_EQ(box.label_->geometry().topLeft(), QPoint(kOwnFrame.left() + 9, kOwnFrame.top() + 9));

    // The bar follows the window's width.
    box.resize(400, 150);
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 400, kOwnFrame.top()));
}

TEST(OwnTitleBarTest, BorderAndBarAreDrawnAroundTheContents) {
    Box box;
    GiveOwnFrame(box);
    box.resize(300, 150);
    box.show();
    const QImage image = box.grab().toImage();
    const QRgb frame = image.pixel(0, 0);
    for (const QPoint point : {QPoint(1, 75), QPoint(298, 75), QPoint(150, 148), QPoint(150, 15), QPoint(0, 149)}) {
        EXPECT_EQ(image.pixel(point), frame) << point.x() << "," << point.y();
    }
    // Inside the border, below the bar: the window's own background.
    EXPECT_NE(image.pixel(kOwnFrame.left(), kOwnFrame.top()), frame);
    EXPECT_NE(image.pixel(296, 146), frame);
}

TEST(OwnTitleBarTest, CloseButtonClosesAsTheWindowSystemWould) {
    struct Case {
        bool refuse;
        bool visibleAfter;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        Box box;
        box.refuse = c.refuse;
        GiveOwnFrame(box);
        box.show();
        TitleBar(box)->findChild<QAbstractButton*>()->click();
        EXPECT_EQ(box.closeEvents, 1) << "refuse " << c.refuse;
        EXPECT_EQ(box.isVisible(), c.visibleAfter) << "refuse " << c.refuse;
    }
}

TEST(OwnTitleBarTest, DoubleClickOnTheBarChangesNothing) {
    Box box;
    GiveOwnFrame(box);
    box.resize(300, 150);
    box.show();
    QWidget* bar = TitleBar(box);
    const QPointF point(60, 15);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                    QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, point, bar->mapToGlobal(point), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &event);
    }
    EXPECT_EQ(box.windowState(), Qt::WindowNoState);
    EXPECT_EQ(box.size(), QSize(300, 150));
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(box.closeEvents, 0);
}

}  // namespace
}  // namespace velmora
