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
const char kMinimiseText[] = "Свернуть";

namespace {

constexpr int kIconSize = 16;
constexpr int kButtonSize = 22;
constexpr int kGap = 6;
constexpr int kGlyphSize = 10;

// A button's glyph in the caption's colour, drawn with the same pen for
// every button.
template <typename Draw>
QIcon Glyph(const QColor& colour, Draw draw) {
    QPixmap glyph(kGlyphSize, kGlyphSize);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2));
    draw(painter);
    return QIcon(glyph);
}

// A cross.
QIcon CloseIcon(const QColor& colour) {
    return Glyph(colour, [](QPainter& painter) {
        painter.drawLine(QPointF(1, 1), QPointF(kGlyphSize - 1, kGlyphSize - 1));
        painter.drawLine(QPointF(1, kGlyphSize - 1), QPointF(kGlyphSize - 1, 1));
    });
}

// A short bar at the glyph's foot.
QIcon MinimiseIcon(const QColor& colour) {
    return Glyph(colour, [](QPainter& painter) {
        painter.drawLine(QPointF(1, kGlyphSize - 2), QPointF(kGlyphSize - 1, kGlyphSize - 2));
    });
}

// A flat button of the bar, which never takes the keyboard.
QToolButton* BarButton(QWidget* bar, const char* name, const char* text) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(kGlyphSize, kGlyphSize));
    button->setToolTip(QString::fromUtf8(text));
    button->setAccessibleName(QString::fromUtf8(text));
    return button;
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
    OwnTitleBar(QWidget& window, bool minimisable)
        : QWidget(&window), window_(window), close_(BarButton(this, "ownCloseButton", kCloseText)) {
        setObjectName(QStringLiteral("ownTitleBar"));
        // As the compositor's close would: the window gets a close event.
        QObject::connect(close_, &QToolButton::clicked, &window_, [this] { window_.close(); });
        if (minimisable) {
            minimise_ = BarButton(this, "ownMinimiseButton", kMinimiseText);
            // On Wayland a request to the compositor (set_minimized),
            // which alone restores the window.
            QObject::connect(minimise_, &QToolButton::clicked, &window_, [this] {
                if (QWindow* handle = window_.windowHandle()) handle->showMinimized();
            });
        }
        Place();
    }

    void Place() {
        setGeometry(0, 0, window_.width(), kOwnFrame.top());
        const int top = kOwnFrame.left() + (kOwnFrame.top() - kOwnFrame.left() - kButtonSize) / 2;
        close_->setGeometry(width() - kOwnFrame.right() - kButtonSize - 2, top, kButtonSize, kButtonSize);
        if (minimise_ != nullptr) minimise_->setGeometry(close_->x() - kButtonSize, top, kButtonSize, kButtonSize);
        raise();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QColor caption = CaptionColour(window_);
        if (caption != glyphColour_) {
            glyphColour_ = caption;
            close_->setIcon(CloseIcon(caption));
            if (minimise_ != nullptr) minimise_->setIcon(MinimiseIcon(caption));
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
        const int buttons = minimise_ != nullptr ? minimise_->x() : close_->x();
        const QRect room(left, kOwnFrame.left(), buttons - kGap - left, kOwnFrame.top() - kOwnFrame.left());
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
    QToolButton* minimise_ = nullptr;
    QColor glyphColour_;
};

// Keeps the bar across the window and paints the border around it.
class OwnFrame final : public QObject {
public:
    OwnFrame(QWidget& window, bool minimisable)
        : QObject(&window), window_(window), bar_(new OwnTitleBar(window, minimisable)) {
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
    const bool minimisable = window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint);
    // The window type alone: with the hints that customise the toolkit's
    // title bar still set, the toolkit drops the frameless hint.
    window.setWindowFlags((window.windowFlags() & Qt::WindowType_Mask) | Qt::FramelessWindowHint);
    if (QLayout* layout = window.layout()) {
        layout->setContentsMargins(layout->contentsMargins() + kOwnFrame);
    }
    new OwnFrame(window, minimisable);
}

}  // namespace velmora
