#include "calculator/Label.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <algorithm>

#include "calculator/MainForm.h"
#include "calculator/NumberFilter.h"
#include "calculator/platform/QtMessageBox.h"
#include "values/FloatFault.h"
#include "values/NumberText.h"

namespace velmora {

namespace {

// The fewest and the most digits of the scientific form.
constexpr int kLeastDigits = 2;
constexpr int kMostDigits = 18;

// A number caption in the scientific form with as many digits as fit in the
// width; empty when the caption is no number or not even the fewest fit.
QString ScientificThatFits(const std::string& cp1251, const QFontMetrics& metrics, int width) {
    std::string figure = cp1251;
    figure.erase(0, figure.find_first_not_of(' '));
    if (JudgeNumberText(figure) != NumberTextJudgement::Accepted) return QString();
    double x = 0.0;
    try {
        x = TextToReal(FoldNumberText(figure));
    } catch (const FloatFault&) {
        return QString();
    }
    for (int digits = kMostDigits; digits >= kLeastDigits; --digits) {
        // The width that gives the digits without spaces in front.
        const QString text = QString::fromStdString(RealToFixedText(x, digits + 8, -1));
        if (metrics.horizontalAdvance(text) <= width) return text;
    }
    return QString();
}

// The label's control: a label whose mouse selection goes into the X primary
// selection without the spaces that pad the caption.
class LabelControl final : public QLabel {
public:
    explicit LabelControl(QWidget* parent) : QLabel(parent) {}

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The label puts what is selected into the primary selection as the
        // button is released; it is replaced with the same text trimmed.
        QLabel::mouseReleaseEvent(event);
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!hasSelectedText() || !clipboard->supportsSelection()) return;
        const QString selected = selectedText();
        const QString trimmed = selected.trimmed();
        if (trimmed == selected) return;
        if (trimmed.isEmpty()) {
            clipboard->clear(QClipboard::Selection);
        } else {
            clipboard->setText(trimmed, QClipboard::Selection);
        }
    }
};

}  // namespace

// Watches the window for the Copy keys that no field took (a field with a
// selection of its own copies that and takes the keys; one without passes
// them on to the window) and copies the label's caption while part of it is
// selected.
class Label::CopyKeys final : public QObject {
public:
    CopyKeys(Label& label, QObject* parent) : QObject(parent), label_(label) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
            return QObject::eventFilter(watched, event);
        }
        return label_.CopySelected();
    }

private:
    Label& label_;
};

Label::Label(MainForm& form) : control_(std::make_unique<LabelControl>(&form.Window())) {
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
    bounds_ = Scaled(left, top, width, height);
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

void Label::SetCopyable(bool copyable) {
    control_->setTextInteractionFlags(copyable ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
    // Selecting text would give the label the focus on a click: it keeps none.
    control_->setFocusPolicy(Qt::NoFocus);
    control_->setContextMenuPolicy(copyable ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
    QObject::disconnect(control_.get(), &QWidget::customContextMenuRequested, nullptr, nullptr);
    delete copyKeys_;
    copyKeys_ = nullptr;
    if (copyable) {
        copyKeys_ = new CopyKeys(*this, control_.get());
        control_->parentWidget()->installEventFilter(copyKeys_);
        QObject::connect(control_.get(), &QWidget::customContextMenuRequested, control_.get(),
                         [this](const QPoint& at) { ShowCopyMenu(at); });
    }
}

QString Label::CopiedText() const { return WindowText(caption_).trimmed(); }

bool Label::CopySelected() {
    if (!control_->hasSelectedText()) return false;
    QGuiApplication::clipboard()->setText(CopiedText());
    return true;
}

void Label::ShowCopyMenu(const QPoint& at) {
    auto* menu = new QMenu(control_.get());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The toolkit's own entries, in the language of its loaded texts.
    QAction* copy = menu->addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy"));
    copy->setObjectName(QStringLiteral("edit-copy"));
    copy->setShortcut(QKeySequence::Copy);
    QObject::connect(copy, &QAction::triggered, control_.get(),
                     [this] { QGuiApplication::clipboard()->setText(CopiedText()); });
    menu->popup(control_->mapToGlobal(at));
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
        // A number keeps its magnitude in the scientific form; any other
        // text is cut at the start, behind a visible mark.
        whole = caption.trimmed();
        shown = ScientificThatFits(caption_, metrics, box.width());
        if (shown.isEmpty()) shown = metrics.elidedText(whole, Qt::ElideLeft, box.width());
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
