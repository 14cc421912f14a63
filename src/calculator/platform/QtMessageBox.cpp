#include "calculator/platform/QtMessageBox.h"

#include <QMessageBox>

#include "values/Cp1251.h"

namespace velmora {

QString WindowText(std::string_view cp1251) {
    QString text = QString::fromStdString(Cp1251ToUtf8(cp1251));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

void ShowPlainBox(QWidget* owner, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void QtMessageBox::Show(std::string_view caption, std::string_view text) {
    ShowPlainBox(owner_.data(), WindowText(caption), WindowText(text));
}

}  // namespace velmora
