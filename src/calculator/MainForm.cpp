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

MainForm::MainForm() : window_(std::make_unique<WindowWidget>(*this)), frame_(kStandardFrame) {
    // Caption, system menu, minimise and close; no maximise button.
    window_->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                            Qt::WindowCloseButtonHint);
    KeepWindowFixed(*window_);
    AddStartHandler([this] {
        FireNull(onCreate);
        window_->WatchExposure();
        window_->show();
        // Where the toolkit draws the frame itself (on Wayland), the frame is
        // known as soon as the window is shown, before the window system has
        // placed it: the window asks for its outer size from the start.
        if (!window_->windowHandle()->frameMargins().isNull()) FitFrame();
    });
}

MainForm::~MainForm() = default;

QWidget& MainForm::Window() { return *window_; }

void MainForm::SetCaption(const std::string& cp1251) { window_->setWindowTitle(WindowText(cp1251)); }

void MainForm::SetBounds(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
}

void MainForm::SetColour(SystemColour colour) { PaintBackground(*window_, colour); }

void MainForm::SetFont(const FontSetting& font) { window_->setFont(MakeFont(font)); }

void MainForm::SetIcon(const QIcon& icon) { window_->setWindowIcon(icon); }

void MainForm::Initialise() {
    // The window cannot be resized: its client area stays at the size that
    // the outer bounds give with its frame.
    FixClientSize(ClientSizeFor(width_, height_));
    QPoint position(left_, top_);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        position = CentredPosition(screen->geometry(), OuterSize());
    }
    // The position of a window is that of its frame.
    window_->move(position);
}

void MainForm::FixClientSize(QSize client) {
    if (MaximumMustStayOpen()) {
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
