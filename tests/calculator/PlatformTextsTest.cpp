// Everything the user reads is in the window's language: the toolkit's own
// texts, such as the fields' context menu, are Russian, while the message
// boxes keep their own texts and a plain OK button, with no icon under any
// style.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QTimer>
#include <memory>
#include <vector>

#include "calculator/CalculatorForm.h"
#include "calculator/InfoBox.h"
#include "calculator/platform/PlatformTexts.h"
#include "calculator/platform/QtMessageBox.h"
#include "calculator/platform/QtTimerFacility.h"

namespace velmora {
namespace {

// One Cyrillic letter is enough, so an entry that also shows a Latin shortcut passes. Ё and ё are
// listed apart because they lie outside the ranges А-Я and а-я.
bool IsRussian(const QString& text) { return text.contains(QRegularExpression(QStringLiteral("[А-Яа-яЁё]"))); }

TEST(PlatformTextsTest, FieldContextMenuIsRussian) {
    ASSERT_TRUE(LoadPlatformTexts()) << "the toolkit's Russian texts (qt6-translations-l10n) are not installed";
    QtTimerFacility timers;
    // The facility is installed before the form is built and removed only after the inner block
    // has destroyed the form, so the form never outlives the timers it may use.
    InstallTimerFacility(&timers);
    {
        CalculatorForm form;
        QLineEdit& field = form.PowerEdit().Control();
        // Sent straight to the field, the event needs no real key press or focus. The line edit
        // pops its menu up without blocking, so the test can go on to look at it as the active
        // popup.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), QPoint(5, 5));
        QApplication::sendEvent(&field, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        int entries = 0;
        for (const QAction* action : menu->actions()) {
            if (action->isSeparator()) continue;
            ++entries;
            EXPECT_TRUE(IsRussian(action->text())) << action->text().toStdString();
        }
        // Without a lower bound, an empty menu would pass the loop above unnoticed.
        EXPECT_GE(entries, 6);  // undo, redo, cut, copy, paste, delete, select all
        menu->close();
    }
    InstallTimerFacility(nullptr);
}

// A style that puts icons on dialog buttons, as some desktop styles do.
class ButtonIconStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        // Only this hint is forced; the others go to the base style, so an icon set on a standard
        // button would really show up.
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

// Holds copies, because the box may be gone by the time the test compares them.
struct SeenButtons {
    QString caption;
    QString text;
    QMessageBox::Icon icon;
    std::vector<QString> buttons;
    bool buttonIcon = false;
};

// Notes what the next modal box shows, then closes it.
SeenButtons LookAtNextBox(const std::function<void()>& show) {
    SeenButtons seen;
    QTimer closer;
    closer.setInterval(10);
    // The timer has to run before show() is called: a modal box blocks there in its own event
    // loop, and the ticks arrive inside that loop. Ticks that find no message box yet just wait
    // for the next one. accept() ends the box's loop, which lets show() return.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (const QAbstractButton* button : box->buttons()) {
            seen.buttons.push_back(button->text());
            seen.buttonIcon = seen.buttonIcon || !button->icon().isNull();
        }
        box->accept();
    });
    closer.start();
    show();
    return seen;
}

TEST(PlatformTextsTest, BoxesKeepTheirTextsAndAPlainOkButton) {
    ASSERT_TRUE(LoadPlatformTexts());
    // The name is kept rather than the pointer, since setStyle() takes ownership of the new style
    // and deletes the one it replaces.
    const QString style = QApplication::style()->name();
    QApplication::setStyle(new ButtonIconStyle);
    struct Case {
        const char* name;
        std::function<void()> show;
        const char* caption;
        const char* text;
    };
    QtMessageBox boxes;
    const Case cases[] = {
        {"information box", [] { ShowInfoBox(); }, "Zarox Info", "Сделано в Zarox."},
        {"calculation error box",
         [&boxes] { boxes.Show("String-Debug", "Calculation error"); }, "String-Debug", "Calculation error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SeenButtons seen = LookAtNextBox(c.show);
        EXPECT_EQ(seen.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(seen.text, QString::fromUtf8(c.text));
        EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
        // Comparing the whole list checks the number of buttons as well as the untranslated text.
        EXPECT_EQ(seen.buttons, std::vector<QString>{QStringLiteral("OK")});
        EXPECT_FALSE(seen.buttonIcon);
    }
    // Creates the former style anew by name, so that later tests do not run with the icon style.
    QApplication::setStyle(style);
}

}  // namespace
}  // namespace velmora
