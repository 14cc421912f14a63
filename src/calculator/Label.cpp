#include "calculator/Label.h"

#include <QFontMetrics>
#include <algorithm>

#include "calculator/MainForm.h"
#include "calculator/platform/QtMessageBox.h"

namespace velmora {

Label::Label(MainForm& form) : control_(std::make_unique<QLabel>(&form.Window())) {
    control_->setTextFormat(Qt::PlainText);
    control_->setFrameShape(QFrame::NoFrame);
    control_->setMargin(0);
    control_->setIndent(0);
    control_->setWordWrap(false);
    control_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    control_->setFocusPolicy(Qt::NoFocus);
}

Label::~Label() = default;

void Label::SetBounds(int left, int top, int width, int height) {
    bounds_ = QRect(left, top, width, height);
    control_->setGeometry(bounds_);
    FitCaption();
}

void Label::SetFont(const FontSetting& font) {
    control_->setFont(MakeFont(font));
    FitCaption();
}

void Label::SetColour(SystemColour colour) { PaintBackground(*control_, colour); }

void Label::SetAlignment(Qt::Alignment horizontal) { control_->setAlignment(horizontal | Qt::AlignTop); }

void Label::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    FitCaption();
}

void Label::SetSpareLeft(int left) {
    spareLeft_ = left;
    FitCaption();
}

void Label::SetCaption(const std::string& cp1251) {
    caption_ = cp1251;
    FitCaption();
    if (nameShowsCaption_) UpdateAccessibleName();
}

void Label::SetAccessibleName(const std::string& cp1251) {
    accessibleName_ = cp1251;
    UpdateAccessibleName();
}

void Label::SetAccessibleDescription(const std::string& cp1251) {
    control_->setAccessibleDescription(WindowText(cp1251));
}

void Label::SetAccessibleNameShowsCaption(bool shows) {
    nameShowsCaption_ = shows;
    UpdateAccessibleName();
}

void Label::setText(TData& v, std::uint16_t) { SetCaption(ReadAsText(v, Text, "")); }

void Label::FitCaption() {
    const QString caption = WindowText(caption_);
    if (autoSize_) {
        control_->setText(caption);
        control_->resize(control_->sizeHint());
        return;
    }
    const QFontMetrics metrics = control_->fontMetrics();
    const int needed = metrics.horizontalAdvance(caption);
    QRect box = bounds_;
    if (needed > box.width() && spareLeft_ > 0 && spareLeft_ < box.left()) {
        box.setLeft(std::max(spareLeft_, box.right() + 1 - needed));
    }
    QString shown = caption;
    QString whole;
    if (needed > box.width()) {
        // Cut at the start, behind a visible mark: the end of a figure, with
        // its decimals and its unit beside it, stays readable.
        whole = caption.trimmed();
        shown = metrics.elidedText(whole, Qt::ElideLeft, box.width());
    }
    control_->setGeometry(box);
    control_->setText(shown);
    control_->setToolTip(whole);
}

void Label::UpdateAccessibleName() {
    QString name = WindowText(accessibleName_);
    if (nameShowsCaption_) name += QStringLiteral(": ") + WindowText(caption_).trimmed();
    // Setting the name tells assistive technology that it changed.
    if (name != control_->accessibleName()) control_->setAccessibleName(name);
}

}  // namespace velmora
