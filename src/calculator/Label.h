// Label: a static text. Its input setText shows the text of the arriving
// value, or the answer of its Text data input when that is linked.
#pragma once

#include <QLabel>
#include <QRect>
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
    // A label without automatic size never shows a caption cut at its edge.
    // A caption wider than its box stretches the box to the left, as far as
    // this position at most (never, while it is 0); the right edge stays, so
    // a right-aligned caption keeps its place. A caption wider still is shown
    // in the scientific form with as many digits as fit when it is a number
    // (so that its magnitude stays in sight), else with its start replaced by
    // an ellipsis; whole in the tooltip and in the accessible name when that
    // shows the caption. A caption that fits
    // leaves the box as it was set and no tooltip.
    void SetSpareLeft(int left);
    // When on, the caption can be selected with the mouse and copied from the
    // label's context menu, or with the Copy keys (Ctrl+C) while part of it is
    // selected and the focused field has no selection of its own; what is
    // copied is the whole caption without the spaces around it, whatever part
    // of it is selected or shown. What is selected goes into the X primary
    // selection without those spaces. The label still takes no keyboard
    // focus.
    void SetCopyable(bool copyable);
    // The caption as the label copies it.
    QString CopiedText() const;
    // Copies the caption when part of it is selected; false when nothing is.
    bool CopySelected();
    void SetCaption(const std::string& cp1251);
    const std::string& Caption() const { return caption_; }
    // The name and description that assistive technology reads out for the
    // label. Without a name it reads the caption.
    void SetAccessibleName(const std::string& cp1251);
    void SetAccessibleDescription(const std::string& cp1251);
    // When on, the accessible name is the name set above, ": " and the
    // caption without its padding spaces, renewed whenever the caption is
    // set; the change of name is what a screen reader hears of a new caption.
    void SetAccessibleNameShowsCaption(bool shows);

    // Input: sets the caption.
    void setText(TData& v, std::uint16_t index);

    EventLink Text;

    QLabel& Control() { return *control_; }

private:
    class CopyKeys;

    void FitCaption();
    void UpdateAccessibleName();
    void ShowCopyMenu(const QPoint& at);

    std::unique_ptr<QLabel> control_;
    // Owned by the control; watches the window while the label is copyable.
    CopyKeys* copyKeys_ = nullptr;
    QRect bounds_;
    int spareLeft_ = 0;
    std::string caption_;
    std::string accessibleName_;
    bool autoSize_ = false;
    bool nameShowsCaption_ = false;
};

}  // namespace velmora
