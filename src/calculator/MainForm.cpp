#include "calculator/MainForm.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include "calculator/WindowFrame.h"
#include "calculator/platform/QtMessageBox.h"

namespace velmora {

QPoint CentredPosition(QSize screen, QSize window) {
    return QPoint((screen.width() - window.width()) / 2, (screen.height() - window.height()) / 2);
}

class MainForm::WindowWidget final : public QWidget {
public:
    explicit WindowWidget(MainForm& form) : form_(form) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        FireNull(form_.onClose);
        event->accept();
    }

private:
    MainForm& form_;
};

MainForm::MainForm() : window_(std::make_unique<WindowWidget>(*this)) {
    // Caption, system menu, minimise and close; no maximise button.
    window_->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                            Qt::WindowCloseButtonHint);
    AddStartHandler([this] {
        FireNull(onCreate);
        window_->show();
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
    // the outer bounds give with the frame it is expected to get.
    window_->setFixedSize(ClientSizeFor(width_, height_));
    QPoint position(left_, top_);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        position = CentredPosition(screen->geometry().size(), OuterSize());
    }
    window_->move(position);
}

void MainForm::Start() {
    ActivateLinks();
    for (const auto& handler : startHandlers_) handler();
}

void MainForm::AddStartHandler(std::function<void()> handler) { startHandlers_.push_back(std::move(handler)); }

}  // namespace velmora
