#include "calculator/MainForm.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "calculator/WindowFrame.h"
#include "calculator/platform/FixedWindow.h"
#include "calculator/platform/NativeFrame.h"
#include "calculator/platform/OwnTitleBar.h"
#include "calculator/platform/QtMessageBox.h"

namespace velmora {

QPoint CentredPosition(QRect screen, QSize window) {
    return screen.topLeft() +
           QPoint((screen.width() - window.width()) / 2, (screen.height() - window.height()) / 2);
}

class MainForm::WindowWidget final : public QWidget {
public:
    explicit WindowWidget(MainForm& form) : form_(form) {}

    // Watches the window system's window for its first exposure: by then a
    // window manager has put its frame around it and told its size.
    void WatchExposure() {
        create();
        windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed()) {
            windowHandle()->removeEventFilter(this);
            form_.FitFrame();
        }
        return false;
    }

    void closeEvent(QCloseEvent* event) override {
        FireNull(form_.onClose);
        event->accept();
    }

private:
    MainForm& form_;
};

// The top-level window where the program draws the frame itself: the
// window's client area sits inside it, and its close event is the client
// area's.
class MainForm::FrameWidget final : public QWidget {
public:
    explicit FrameWidget(QWidget& client) : client_(client) {
        client.setParent(this);
        client.move(kOwnFrame.left(), kOwnFrame.top());
        GiveOwnFrame(*this);
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        QCloseEvent clientEvent;
        QCoreApplication::sendEvent(&client_, &clientEvent);
        event->setAccepted(clientEvent.isAccepted());
    }

private:
    QWidget& client_;
};

MainForm::MainForm() : window_(std::make_unique<WindowWidget>(*this)), frame_(kStandardFrame) {
    // Caption, system menu, minimise and close; no maximise button.
    window_->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                            Qt::WindowCloseButtonHint);
    if (DrawsOwnFrame()) {
        // The frame is the program's own and known from the start: the
        // window has its outer size from its first frame.
        ownFrame_ = std::make_unique<FrameWidget>(*window_);
        frame_ = kOwnFrame;
    }
    KeepWindowFixed(Top());
    AddStartHandler([this] {
        FireNull(onCreate);
        if (ownFrame_) {
            ownFrame_->show();
            return;
        }
        window_->WatchExposure();
        window_->show();
        // Where the toolkit draws the frame itself (on Wayland), the frame is
        // known as soon as the window is shown, before the window system has
        // placed it: the window asks for its outer size from the start.
        if (!window_->windowHandle()->frameMargins().isNull()) FitFrame();
    });
}

MainForm::~MainForm() {
    // The client area goes first, out of the frame that holds it.
    if (ownFrame_) window_.reset();
}

QWidget& MainForm::Window() { return *window_; }

QWidget& MainForm::Top() { return ownFrame_ ? static_cast<QWidget&>(*ownFrame_) : *window_; }

QSize MainForm::TopSizeFor(QSize client) const { return ownFrame_ ? client.grownBy(kOwnFrame) : client; }

void MainForm::SetCaption(const std::string& cp1251) {
    window_->setWindowTitle(WindowText(cp1251));
    if (ownFrame_) ownFrame_->setWindowTitle(window_->windowTitle());
}

void MainForm::SetBounds(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
}

void MainForm::SetColour(SystemColour colour) { PaintBackground(*window_, colour); }

void MainForm::SetFont(const FontSetting& font) { window_->setFont(MakeFont(font)); }

void MainForm::SetIcon(const QIcon& icon) {
    window_->setWindowIcon(icon);
    if (ownFrame_) ownFrame_->setWindowIcon(icon);
}

void MainForm::Initialise() {
    // The window cannot be resized: its client area stays at the size that
    // the outer bounds give with its frame.
    FixClientSize(ClientSizeFor(width_, height_));
    QPoint position(left_, top_);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        position = CentredPosition(screen->geometry(), OuterSize());
    }
    // The position of a window is that of its frame.
    Top().move(position);
}

void MainForm::FixClientSize(QSize client) {
    if (ownFrame_) {
        // The client area is fixed inside the frame; the frame keeps its
        // outer size as its minimum, with no maximum.
        window_->setFixedSize(client);
        ownFrame_->setMinimumSize(TopSizeFor(client));
        ownFrame_->resize(TopSizeFor(client));
    } else if (MaximumMustStayOpen()) {
        window_->setMinimumSize(client);
        window_->resize(client);
    } else {
        window_->setFixedSize(client);
    }
}

QSize MainForm::ClientSizeFor(int outerWidth, int outerHeight) const {
    // The client area is part of the layout and scales with it; the frame
    // is the window system's. Where the window manager's frame is known in the display's pixels, the
    // client area takes the whole number of the toolkit's (scaled) pixels
    // that brings the outer size nearest to the one asked for: a frame
    // rounded to the toolkit's pixels would miss it by a pixel or two.
    const double ratio = nativeFrameKnown_ ? window_->devicePixelRatio() : 1.0;
    const QMargins frame = nativeFrameKnown_ ? nativeFrame_ : frame_;
    const auto client = [ratio](int outer, int frame) {
        return static_cast<int>(std::lround((outer * ratio - frame) / ratio));
    };
    return QSize(Scaled(client(outerWidth, frame.left() + frame.right())),
                 Scaled(client(outerHeight, frame.top() + frame.bottom())))
        .expandedTo(ContentSize());
}

QSize MainForm::ContentSize() const {
    QSize size(0, 0);
    int statusHeight = 0;
    for (const QWidget* child : window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow()) continue;  // a message box owned by the window
        if (qobject_cast<const QStatusBar*>(child) != nullptr) {
            statusHeight = std::max(statusHeight, child->height());
        } else {
            size = size.expandedTo(QSize(child->geometry().right() + 1, child->geometry().bottom() + 1));
        }
    }
    return size + QSize(0, statusHeight);
}

int MainForm::AddFrameHandler(std::function<void()> handler) {
    frameHandlers_.emplace_back(++lastFrameHandler_, std::move(handler));
    return lastFrameHandler_;
}

void MainForm::RemoveFrameHandler(int number) {
    frameHandlers_.erase(std::remove_if(frameHandlers_.begin(), frameHandlers_.end(),
                                        [number](const auto& entry) { return entry.first == number; }),
                         frameHandlers_.end());
}

void MainForm::FitFrame() {
    frame_ = window_->windowHandle()->frameMargins();
    nativeFrameKnown_ = NativeFrameMargins(*window_->windowHandle(), nativeFrame_);
    const QSize client = ClientSizeFor(width_, height_);
    if (client != window_->size()) FixClientSize(client);
    for (const auto& entry : frameHandlers_) entry.second();
    CentreOnPrimaryScreen(client);
}

void MainForm::CentreOnPrimaryScreen(QSize client) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    if (!nativeFrameKnown_) {
        window_->move(CentredPosition(screen->geometry(), client.grownBy(frame_)));
        return;
    }
    // Centred in the display's pixels, where the frame is exact; the client
    // area is placed, as a frame rounded to the toolkit's pixels would put
    // the window a pixel or two off.
    const double ratio = window_->devicePixelRatio();
    const auto native = [ratio](int pixels) { return static_cast<int>(std::lround(pixels * ratio)); };
    const QRect area = screen->geometry();
    const QPoint outer = CentredPosition(
        QRect(native(area.x()), native(area.y()), native(area.width()), native(area.height())),
        QSize(native(client.width()), native(client.height())).grownBy(nativeFrame_));
    const QPoint inner = outer + QPoint(nativeFrame_.left(), nativeFrame_.top());
    window_->windowHandle()->setPosition(static_cast<int>(std::lround(inner.x() / ratio)),
                                         static_cast<int>(std::lround(inner.y() / ratio)));
}

void MainForm::Start() {
    ActivateLinks();
    for (const auto& handler : startHandlers_) handler();
}

void MainForm::AddStartHandler(std::function<void()> handler) { startHandlers_.push_back(std::move(handler)); }

}  // namespace velmora
