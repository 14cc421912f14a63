#include "calculator/Edit.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <algorithm>
#include <limits>

#include "calculator/MainForm.h"
#include "calculator/NumberFilter.h"
#include "calculator/platform/OutermostFailure.h"
#include "calculator/platform/QtMessageBox.h"
#include "values/Cp1251.h"
#include "values/FloatFault.h"
#include "values/NumberText.h"

namespace velmora {

QString SingleLinePaste(const QString& pasted) {
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    qsizetype start = 0;
    while (start < pasted.size() && isBlank(pasted[start])) ++start;
    qsizetype end = start;
    while (end < pasted.size() && pasted[end] != u'\r' && pasted[end] != u'\n') ++end;
    while (end > start && isBlank(pasted[end - 1])) --end;
    return pasted.mid(start, end - start);
}

bool IsDecimalKey(const QKeyEvent& event) {
    if (event.text() == QLatin1String(",")) return true;
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    return keypad && !event.text().isEmpty() && (event.key() == Qt::Key_Comma || event.key() == Qt::Key_Period);
}

namespace {

// The field's control: a line edit whose every way of pasting, the keys, the
// context menu, the middle button and dropping, puts in the pasted text as
// SingleLinePaste makes it.
class FieldControl final : public QLineEdit {
public:
    explicit FieldControl(QWidget* parent) : QLineEdit(parent) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Paste) && !isReadOnly()) {
            Paste(QClipboard::Clipboard);
            event->accept();
            return;
        }
        if (event->matches(QKeySequence::Copy) && !hasSelectedText()) {
            // Nothing of the field's to copy: the window may have something
            // selected elsewhere (the result figure) that the keys copy.
            event->ignore();
            return;
        }
        if (IsDecimalKey(*event)) {
            QKeyEvent point(event->type(), Qt::Key_Period, event->modifiers(), QStringLiteral("."),
                            event->isAutoRepeat(), static_cast<quint16>(event->count()));
            QLineEdit::keyPressEvent(&point);
            event->setAccepted(point.isAccepted());
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

    void contextMenuEvent(QContextMenuEvent* event) override {
        QMenu* menu = createStandardContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The menu's own paste entry, known by its text (the shortcut follows
        // a tab) and, in later toolkit versions, by its name.
        const QString pasteText = QLineEdit::tr("&Paste");
        for (QAction* action : menu->actions()) {
            if (action->objectName() != QLatin1String("edit-paste") &&
                action->text().section(u'\t', 0, 0) != pasteText) {
                continue;
            }
            action->setObjectName(QStringLiteral("edit-paste"));
            QObject::disconnect(action, nullptr, this, nullptr);
            QObject::connect(action, &QAction::triggered, this, [this] { Paste(QClipboard::Clipboard); });
        }
        menu->popup(event->globalPos());
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::MiddleButton && !isReadOnly() &&
            QGuiApplication::clipboard()->supportsSelection()) {
            deselect();
            Paste(QClipboard::Selection);
            event->accept();
            return;
        }
        QLineEdit::mouseReleaseEvent(event);
    }

    void dropEvent(QDropEvent* event) override {
        if (!event->mimeData()->hasText()) {
            QLineEdit::dropEvent(event);
            return;
        }
        QMimeData single;
        single.setText(SingleLinePaste(event->mimeData()->text()));
        QDropEvent drop(event->position(), event->possibleActions(), &single, event->buttons(), event->modifiers());
        drop.setDropAction(event->dropAction());
        QLineEdit::dropEvent(&drop);
        event->setDropAction(drop.dropAction());
        event->setAccepted(drop.isAccepted());
    }

private:
    // As the line edit pastes, with the text made single-line.
    void Paste(QClipboard::Mode mode) {
        const QString text = SingleLinePaste(QGuiApplication::clipboard()->text(mode));
        if (!text.isEmpty() || hasSelectedText()) insert(text);
    }
};

}  // namespace

Edit::Edit(MainForm& form) : control_(std::make_unique<FieldControl>(&form.Window())) {
    control_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    control_->setFrame(true);  // the sunken edge
    control_->setMaxLength(std::numeric_limits<int>::max());
    control_->setEchoMode(QLineEdit::Normal);
    control_->setFocusPolicy(Qt::StrongFocus);
    // Delivered synchronously for every change, typed or set by the program.
    QObject::connect(control_.get(), &QLineEdit::textChanged, control_.get(),
                     [this] { RunGuarded([this] { TextChanged(); }); });
}

Edit::~Edit() = default;

void Edit::SetBounds(int left, int top, int width, int height) {
    control_->setGeometry(Scaled(left, top, width, height));
}

void Edit::SetFont(const FontSetting& font) { control_->setFont(MakeFont(font)); }

void Edit::SetColour(SystemColour colour) {
    QPalette palette = control_->palette();
    palette.setColor(QPalette::Base, ColourOf(colour));
    control_->setPalette(palette);
}

void Edit::SetAccessibleName(const std::string& cp1251) { control_->setAccessibleName(WindowText(cp1251)); }

void Edit::SetAccessibleDescription(const std::string& cp1251) {
    control_->setAccessibleDescription(WindowText(cp1251));
}

void Edit::SetInitialText(const std::string& cp1251) {
    acceptedText_ = cp1251;
    WriteQuietly(cp1251);
}

void Edit::setText(TData& v, std::uint16_t) {
    const int caret = Caret();
    WriteQuietly(AsText(v));
    // The caret goes back where it was, as far as the new text reaches.
    control_->setCursorPosition(std::min(caret, static_cast<int>(control_->text().size())));
}

void Edit::Value(TData& answer, std::uint16_t) {
    double number = 0.0;
    if (Check(number)) MakeReal(answer, number);
}

void Edit::TextChanged() {
    if (report_) {
        double number = 0.0;
        if (Check(number)) {
            TData v;
            MakeReal(v, number);
            Fire(onChange, v);
        }
    }
    report_ = true;
}

bool Edit::Check(double& number) {
    const std::string text = FieldText();
    const int caret = Caret();
    switch (JudgeNumberText(text)) {
        case NumberTextJudgement::Accepted:
            try {
                number = TextToReal(FoldNumberText(text));
            } catch (const FloatFault&) {
                // A number beyond the real range is no number the field can
                // hold: it is undone like any other rejected text.
                break;
            }
            acceptedText_ = text;
            acceptedCaret_ = caret;
            return true;
        case NumberTextJudgement::Partial:
            if (text.empty()) {
                WriteQuietly("0");
                acceptedText_ = "0";
            }
            return false;
        case NumberTextJudgement::Rejected:
            break;
    }
    WriteQuietly(acceptedText_);
    control_->setCursorPosition(std::min(acceptedCaret_, static_cast<int>(control_->text().size())));
    return false;
}

void Edit::WriteQuietly(const std::string& cp1251) {
    // The control notifies while the text is being set; with the report flag
    // off that notification is not reported and turns the flag on again. The
    // control does not notify when the text does not change, so the flag is
    // turned on here too.
    report_ = false;
    control_->setText(WindowText(cp1251));
    report_ = true;
}

std::string Edit::FieldText() const {
    std::string cp1251;
    // A character that cp1251 lacks cannot be part of a number; it stands as
    // a byte that no number text contains.
    if (!Utf8ToCp1251(control_->text().toStdString(), cp1251)) return std::string("\x98");
    return cp1251;
}

int Edit::Caret() const {
    return control_->hasSelectedText() ? control_->selectionStart() : control_->cursorPosition();
}

}  // namespace velmora
