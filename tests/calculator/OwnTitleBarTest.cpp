// The frame that windows draw themselves where the toolkit's title bar would
// offer a maximise button: frameless, a bar with one button, the close
// button, that closes the window as the window system's close would, a
// border around, and the window's own contents kept clear of both.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>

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
