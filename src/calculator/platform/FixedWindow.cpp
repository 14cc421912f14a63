#include "calculator/platform/FixedWindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace velmora {

namespace {

constexpr Qt::WindowStates kFillingStates = Qt::WindowMaximized | Qt::WindowFullScreen;
// How often the normal state is asked for again until the window is back at
// its size: a compositor may take a request to leave the maximised state that
// arrives before the maximised frame as one that changes nothing.
constexpr int kAskAgainMs = 150;

class FixedWindowWatch final : public QObject {
public:
    explicit FixedWindowWatch(QWidget& window) : QObject(&window), window_(&window) {
        window.installEventFilter(this);
        askAgain_.setInterval(kAskAgainMs);
        QObject::connect(&askAgain_, &QTimer::timeout, this, [this] { AskForNormal(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) return false;
        switch (event->type()) {
            case QEvent::WindowStateChange:
                if (window_->windowState() & kFillingStates) {
                    AskForNormal();
                    askAgain_.start();
                }
                break;
            case QEvent::Show:
            case QEvent::LayoutRequest:
                // A widget that fixes its own size whenever it lays itself
                // out (a message box does) has done so once the event is over.
                if (MaximumMustStayOpen()) Later([this] { OpenMaximum(); });
                break;
            case QEvent::Resize:
                if (MaximumMustStayOpen()) Later([this] { OpenMaximum(); BackToSize(); });
                break;
            default:
                break;
        }
        return false;
    }

private:
    template <class Step>
    void Later(Step step) {
        QTimer::singleShot(0, this, step);
    }

    bool AtSize() const { return window_->size() == window_->minimumSize(); }

    // Asks the window system for the normal state; done once the window is
    // back at its size in it.
    void AskForNormal() {
        QWindow* handle = window_->windowHandle();
        if (handle == nullptr) return;
        const Qt::WindowStates normal = handle->windowStates() & ~kFillingStates;
        if (handle->windowStates() == normal && AtSize()) {
            askAgain_.stop();
            return;
        }
        // Straight to the window: the widget would take a state it already
        // shows as nothing to do.
        handle->setWindowStates(normal);
    }

    void OpenMaximum() {
        if (window_->maximumSize() != QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)) {
            window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
    }

    // In the normal state the window has no other size than its minimum (an
    // interactive resize snaps back). While the window system has not yet
    // answered a request for the normal state, the size it gave stays, as it
    // must for a maximised window.
    void BackToSize() {
        if (askAgain_.isActive() || (window_->windowState() & kFillingStates)) return;
        const QSize fixed = window_->minimumSize();
        if (!fixed.isEmpty() && window_->size() != fixed) window_->resize(fixed);
    }

    QPointer<QWidget> window_;
    QTimer askAgain_;
};

}  // namespace

bool MaximumMustStayOpen() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

void KeepWindowFixed(QWidget& window) { new FixedWindowWatch(window); }

}  // namespace velmora
