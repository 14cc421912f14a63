#include "calculator/platform/QtMessageBox.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QIcon>
#include <QMessageBox>
#include <QSpacerItem>

#include "calculator/platform/FixedWindow.h"
#include "calculator/platform/OwnTitleBar.h"
#include "values/Cp1251.h"

namespace velmora {

namespace {
// Room that a title bar takes beside the caption: icon and window buttons.
constexpr int kTitleBarButtons = 140;

// A message box that, where the window's maximum must stay open (see
// FixedWindow.h), opens it again as soon as the box has fixed its size on
// being shown, before the window system is told its limits.
class PlainBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        if (MaximumMustStayOpen()) setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
};
}  // namespace

QString WindowText(std::string_view cp1251) {
    QString text = QString::fromStdString(Cp1251ToUtf8(cp1251));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

void ShowPlainBox(QWidget* owner, const QString& caption, const QString& text) {
    PlainBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    // A caption with a close button only; the box keeps its size.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowCloseButtonHint);
    KeepWindowFixed(box);
    // The box has no icon, so neither has its button, whatever the style;
    // and the button says "OK" in every language.
    if (QAbstractButton* ok = box.button(QMessageBox::Ok)) {
        ok->setText(QStringLiteral("OK"));
        ok->setIcon(QIcon());
    }
    // Wide enough for its caption next to the title bar's buttons, so that
    // the window manager need not cut the caption short.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const int width = box.fontMetrics().horizontalAdvance(caption) + kTitleBarButtons;
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    // Where the toolkit's title bar would offer more than a close button,
    // the box draws its own frame.
    if (DrawsOwnFrame()) GiveOwnFrame(box);
    box.exec();
}

void QtMessageBox::Show(std::string_view caption, std::string_view text) {
    ShowPlainBox(owner_.data(), WindowText(caption), WindowText(text));
}

}  // namespace velmora
