#include "calculator/platform/OwnTitleBar.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QWidget>
#include <QWindow>

namespace velmora {

const char kCloseText[] = "Закрыть";

namespace {

constexpr int kIconSize = 16;
constexpr int kButtonSize = 22;
constexpr int kGap = 6;
constexpr int kCrossSize = 10;

// A cross in the caption's colour.
QIcon CloseIcon(const QColor& colour) {
    QPixmap cross(kCrossSize, kCrossSize);
    cross.fill(Qt::transparent);
    QPainter painter(&cross);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2));
    painter.drawLine(QPointF(1, 1), QPointF(kCrossSize - 1, kCrossSize - 1));
    painter.drawLine(QPointF(1, kCrossSize - 1), QPointF(kCrossSize - 1, 1));
    return QIcon(cross);
}

// The frame in the selection's colour while the window is active, grey
// while another window has the keyboard; the caption in a colour that
// stands out on it.
QColor FrameColour(const QWidget& window) {
    return window.palette().color(window.isActiveWindow() ? QPalette::Highlight : QPalette::Mid);
}

QColor CaptionColour(const QWidget& window) {
    return window.palette().color(window.isActiveWindow() ? QPalette::HighlightedText : QPalette::WindowText);
}

// The bar across the top of the window, border included.
class OwnTitleBar final : public QWidget {
public:
    explicit OwnTitleBar(QWidget& window) : QWidget(&window), window_(window), close_(new QToolButton(this)) {
        setObjectName(QStringLiteral("ownTitleBar"));
        close_->setObjectName(QStringLiteral("ownCloseButton"));
        close_->setAutoRaise(true);
        close_->setFocusPolicy(Qt::NoFocus);
        close_->setIconSize(QSize(kCrossSize, kCrossSize));
        close_->setToolTip(QString::fromUtf8(kCloseText));
        close_->setAccessibleName(QString::fromUtf8(kCloseText));
        // As the compositor's close would: the window gets a close event.
        QObject::connect(close_, &QToolButton::clicked, &window_, [this] { window_.close(); });
        Place();
    }

    void Place() {
        setGeometry(0, 0, window_.width(), kOwnFrame.top());
        const int top = kOwnFrame.left() + (kOwnFrame.top() - kOwnFrame.left() - kButtonSize) / 2;
        close_->setGeometry(width() - kOwnFrame.right() - kButtonSize - 2, top, kButtonSize, kButtonSize);
        raise();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QColor caption = CaptionColour(window_);
        if (caption != crossColour_) {
            crossColour_ = caption;
            close_->setIcon(CloseIcon(caption));
        }
        QPainter painter(this);
        painter.fillRect(rect(), FrameColour(window_));
        const int middle = kOwnFrame.left() + (kOwnFrame.top() - kOwnFrame.left()) / 2;
        int left = kOwnFrame.left() + kGap;
        const QIcon icon = window_.windowIcon();
        if (!icon.isNull()) {
            icon.paint(&painter, QRect(left, middle - kIconSize / 2, kIconSize, kIconSize));
            left += kIconSize + kGap;
        }
        const QRect room(left, kOwnFrame.left(), close_->x() - kGap - left, kOwnFrame.top() - kOwnFrame.left());
        painter.setPen(caption);
        painter.drawText(room, Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(window_.windowTitle(), Qt::ElideRight, room.width()));
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && window_.windowHandle() != nullptr) {
            window_.windowHandle()->startSystemMove();
        }
        event->accept();
    }

    // A double click on the bar neither maximises nor shades the window.
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }

private:
    QWidget& window_;
    QToolButton* close_;
    QColor crossColour_;
};

// Keeps the bar across the window and paints the border around it.
class OwnFrame final : public QObject {
public:
    explicit OwnFrame(QWidget& window) : QObject(&window), window_(window), bar_(new OwnTitleBar(window)) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &window_) return false;
        switch (event->type()) {
            case QEvent::Paint:
                PaintBorder();
                break;
            case QEvent::Resize:
            case QEvent::ChildAdded:
                bar_->Place();
                break;
            case QEvent::WindowTitleChange:
            case QEvent::WindowIconChange:
            case QEvent::WindowActivate:
            case QEvent::WindowDeactivate:
                bar_->update();
                window_.update();
                break;
            default:
                break;
        }
        return false;
    }

private:
    // Painted before the window paints itself, on the background that the
    // toolkit filled; the window's own contents stay clear of the border.
    void PaintBorder() {
        QPainter painter(&window_);
        const QColor colour = FrameColour(window_);
        const QRect all = window_.rect();
        painter.fillRect(QRect(0, 0, kOwnFrame.left(), all.height()), colour);
        painter.fillRect(QRect(all.width() - kOwnFrame.right(), 0, kOwnFrame.right(), all.height()), colour);
        painter.fillRect(QRect(0, all.height() - kOwnFrame.bottom(), all.width(), kOwnFrame.bottom()), colour);
    }

    QWidget& window_;
    OwnTitleBar* bar_;
};

}  // namespace

bool DrawsOwnFrame() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

void GiveOwnFrame(QWidget& window) {
    // The window type alone: with the hints that customise the toolkit's
    // title bar still set, the toolkit drops the frameless hint.
    window.setWindowFlags((window.windowFlags() & Qt::WindowType_Mask) | Qt::FramelessWindowHint);
    if (QLayout* layout = window.layout()) {
        layout->setContentsMargins(layout->contentsMargins() + kOwnFrame);
    }
    new OwnFrame(window);
}

}  // namespace velmora
