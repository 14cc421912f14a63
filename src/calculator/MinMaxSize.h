// MinMaxSize: answers the window's size-limit query with fixed minimum and
// maximum outer sizes; with both equal the window cannot be resized.
#pragma once

#include <QPointer>
#include <QWidget>

namespace velmora {

class MainForm;

class MinMaxSize {
public:
    explicit MinMaxSize(MainForm& form);
    // Detaches from the window: its size is no longer limited.
    ~MinMaxSize();
    MinMaxSize(const MinMaxSize&) = delete;
    MinMaxSize& operator=(const MinMaxSize&) = delete;

    // Outer sizes, frame and caption included.
    void SetMinSize(int width, int height);
    void SetMaxSize(int width, int height);
    void SetActive(bool active);

private:
    void Apply();

    MainForm& form_;
    QPointer<QWidget> window_;
    int frameHandler_ = 0;
    int minWidth_ = 0;
    int minHeight_ = 0;
    int maxWidth_ = 0;
    int maxHeight_ = 0;
    bool active_ = false;
};

}  // namespace velmora
