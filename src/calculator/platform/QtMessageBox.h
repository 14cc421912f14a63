// Message boxes on QMessageBox: modal, one OK button, no icon, owned by the
// program's main window when one is set.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <string_view>

#include "links/MessageBox.h"

namespace velmora {

class QtMessageBox final : public MessageBoxService {
public:
    void SetOwner(QWidget* owner) { owner_ = owner; }
    QWidget* Owner() const { return owner_; }

    void Show(std::string_view caption, std::string_view text) override;

private:
    QPointer<QWidget> owner_;
};

// A cp1251 text as the toolkit shows it; "\r\n" becomes one line break.
QString WindowText(std::string_view cp1251);

// Shows a modal box with one OK button and no icon; owner may be null.
void ShowPlainBox(QWidget* owner, const QString& caption, const QString& text);

}  // namespace velmora
