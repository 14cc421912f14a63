// MainForm: the program's main window. A fixed window with a caption, the
// system menu, a close and a minimise button and no maximise button (on
// Wayland a frame of its own with the same two buttons); its start routine
// makes the links live and then shows it.
#pragma once

#include <QIcon>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "calculator/Appearance.h"
#include "links/EventLink.h"

namespace velmora {

// Left and top that centre a window of outer size `window` on a screen with
// that rectangle on the desktop: the screen's own left and top plus
// (screen - window) / 2, rounded towards zero. A primary screen need not
// start at (0, 0): with a monitor to its left it starts further right.
QPoint CentredPosition(QRect screen, QSize window);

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

    // Applies the bounds and centres the window on the primary screen, for a
    // standard frame. Once the window is shown and its real frame is known,
    // its client area is sized again so that the outer size is the one set,
    // and the window is centred again by that outer size.
    void Initialise();

    // The client size that makes the outer size with the window's frame (the
    // standard one until the real one is known); never smaller than the
    // window's elements need, which is as far as they reach to the right and
    // down, with the status line below them.
    QSize ClientSizeFor(int outerWidth, int outerHeight) const;
    QMargins Frame() const { return frame_; }
    // Handlers run after the real frame became known and the client area was
    // sized for it; the returned number removes the handler again.
    int AddFrameHandler(std::function<void()> handler);
    void RemoveFrameHandler(int number);

    // The start routine: makes links live, then runs the start handlers in the
    // order they were added; the window's own shows it.
    void Start();
    void AddStartHandler(std::function<void()> handler);

    QSize OuterSize() const { return QSize(width_, height_); }
    // The client area, which holds the window's elements.
    QWidget& Window();
    // The top-level window: the client area itself, or the frame that holds
    // it where the program draws the frame itself (see
    // platform/OwnTitleBar.h).
    QWidget& Top();
    // The top-level window's size for that client size.
    QSize TopSizeFor(QSize client) const;

    EventLink onCreate;
    EventLink onClose;

private:
    class WindowWidget;
    class FrameWidget;

    // Sizes and centres the window for its real frame.
    void FitFrame();
    // Fixes the client area at that size (see platform/FixedWindow.h for
    // where the maximum stays open).
    void FixClientSize(QSize client);
    // Centres the window with that client area and its real frame.
    void CentreOnPrimaryScreen(QSize client);
    QSize ContentSize() const;

    std::unique_ptr<WindowWidget> window_;
    std::unique_ptr<FrameWidget> ownFrame_;
    std::vector<std::function<void()>> startHandlers_;
    std::vector<std::pair<int, std::function<void()>>> frameHandlers_;
    int lastFrameHandler_ = 0;
    QMargins frame_;
    // The window manager's frame in the display's pixels, where it says.
    QMargins nativeFrame_;
    bool nativeFrameKnown_ = false;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace velmora
