// StatusBar: the status line along the bottom of the window, with one part
// that shows a fixed text and no size grip.
#pragma once

#include <QLabel>
#include <QStatusBar>
#include <memory>
#include <string>

namespace velmora {

class MainForm;

class StatusBar {
public:
    explicit StatusBar(MainForm& form);
    ~StatusBar();
    StatusBar(const StatusBar&) = delete;
    StatusBar& operator=(const StatusBar&) = delete;

    // The text of the one part. A tab is put in front of it: text after one
    // leading tab is centred, after two it is right-aligned.
    void SetSimpleText(const std::string& cp1251);
    const std::string& SimpleText() const { return text_; }
    // The name and description that assistive technology reads out for the
    // status line.
    void SetAccessibleName(const std::string& cp1251);
    void SetAccessibleDescription(const std::string& cp1251);

    QStatusBar& Control() { return *control_; }
    const QLabel& Part() const { return *part_; }

private:
    void PlaceAtBottom();

    MainForm& form_;
    QWidget& window_;
    int frameHandler_ = 0;
    std::unique_ptr<QStatusBar> control_;
    QLabel* part_;  // owned by the status bar
    std::string text_;
};

}  // namespace velmora
