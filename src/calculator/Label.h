// Label: a static text. Its input setText shows the text of the arriving
// value, or the answer of its Text data input when that is linked.
#pragma once

#include <QLabel>
#include <cstdint>
#include <memory>
#include <string>

#include "calculator/Appearance.h"
#include "links/EventLink.h"

namespace velmora {

class MainForm;

class Label {
public:
    explicit Label(MainForm& form);
    ~Label();
    Label(const Label&) = delete;
    Label& operator=(const Label&) = delete;

    // Settings.
    void SetBounds(int left, int top, int width, int height);
    void SetFont(const FontSetting& font);
    void SetColour(SystemColour colour);
    void SetAlignment(Qt::Alignment horizontal);
    // With automatic size the label takes the size of its caption text
    // whenever the caption is set; its left and top stay.
    void SetAutoSize(bool autoSize);
    void SetCaption(const std::string& cp1251);
    const std::string& Caption() const { return caption_; }

    // Input: sets the caption.
    void setText(TData& v, std::uint16_t index);

    EventLink Text;

    QLabel& Control() { return *control_; }

private:
    void FitCaption();

    std::unique_ptr<QLabel> control_;
    std::string caption_;
    bool autoSize_ = false;
};

}  // namespace velmora
