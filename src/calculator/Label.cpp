#include "calculator/Label.h"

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
    control_->setGeometry(left, top, width, height);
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

void Label::SetCaption(const std::string& cp1251) {
    caption_ = cp1251;
    control_->setText(WindowText(cp1251));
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
    if (autoSize_) control_->resize(control_->sizeHint());
}

void Label::UpdateAccessibleName() {
    QString name = WindowText(accessibleName_);
    if (nameShowsCaption_) name += QStringLiteral(": ") + control_->text().trimmed();
    // Setting the name tells assistive technology that it changed.
    if (name != control_->accessibleName()) control_->setAccessibleName(name);
}

}  // namespace velmora
