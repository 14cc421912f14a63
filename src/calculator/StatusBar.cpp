/*
 * Shows one label in a status line across the bottom of the form's client area. The line is placed
 * on construction, after each text change and when the form runs its frame handlers, by which time
 * the client area has its new size.
 */
#include "calculator/StatusBar.h"

#include "calculator/MainForm.h"
#include "calculator/platform/QtMessageBox.h"

namespace velmora {

StatusBar::StatusBar(MainForm& form)
    : form_(form), window_(form.Window()), control_(std::make_unique<QStatusBar>(&form.Window())), part_(new QLabel) {
    control_->setSizeGripEnabled(false);
    part_->setTextFormat(Qt::PlainText);
    control_->addWidget(part_, 1);
    PlaceAtBottom();
    // The window's client area is sized again once its frame is known.
    frameHandler_ = form_.AddFrameHandler([this] { PlaceAtBottom(); });
}

// The handler captures this object, so it must not outlive it.
StatusBar::~StatusBar() { form_.RemoveFrameHandler(frameHandler_); }

void StatusBar::SetSimpleText(const std::string& cp1251) {
    text_ = "\t" + cp1251;
    // With the added tab, "Ready" counts one and is centred. Counting stops at two, which keeps
    // the index inside the table; a further tab stays in the shown text.
    std::size_t tabs = 0;
    while (tabs < text_.size() && tabs < 2 && text_[tabs] == '\t') ++tabs;
    static constexpr Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    part_->setAlignment(alignments[tabs] | Qt::AlignVCenter);
    part_->setText(WindowText(text_.substr(tabs)));
    PlaceAtBottom();
}

void StatusBar::SetAccessibleName(const std::string& cp1251) { control_->setAccessibleName(WindowText(cp1251)); }

void StatusBar::SetAccessibleDescription(const std::string& cp1251) {
    control_->setAccessibleDescription(WindowText(cp1251));
}

void StatusBar::PlaceAtBottom() {
    const int height = control_->sizeHint().height();
    control_->setGeometry(0, window_.height() - height, window_.width(), height);
}

}  // namespace velmora
