// MainForm: the program's main window. A fixed window with a caption, the
// system menu, a close and a minimise button and no maximise button; its
// start routine makes the links live and then shows it.
#pragma once

#include <QIcon>
#include <QPoint>
#include <QSize>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "calculator/Appearance.h"
#include "links/EventLink.h"

namespace velmora {

// Left and top that centre a window of outer size `window` on a screen of
// size `screen`: (screen - window) / 2, rounded towards zero.
QPoint CentredPosition(QSize screen, QSize window);

class MainForm {
public:
    MainForm();
    ~MainForm();
    MainForm(const MainForm&) = delete;
    MainForm& operator=(const MainForm&) = delete;

    // Settings.
    void SetCaption(const std::string& cp1251);
    // Outer bounds, frame and caption included.
    void SetBounds(int left, int top, int width, int height);
    void SetColour(SystemColour colour);
    void SetFont(const FontSetting& font);
    void SetIcon(const QIcon& icon);

    // Applies the bounds and centres the window on the primary screen.
    void Initialise();

    // The start routine: makes links live, then runs the start handlers in the
    // order they were added; the window's own shows it.
    void Start();
    void AddStartHandler(std::function<void()> handler);

    QSize OuterSize() const { return QSize(width_, height_); }
    QWidget& Window();

    EventLink onCreate;
    EventLink onClose;

private:
    class WindowWidget;

    std::unique_ptr<WindowWidget> window_;
    std::vector<std::function<void()>> startHandlers_;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace velmora
