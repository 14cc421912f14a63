#include "calculator/platform/ProgramIdentity.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

namespace velmora {

void SetProgramIdentity() {
    QApplication::setApplicationName(QStringLiteral("velmora"));
    QGuiApplication::setDesktopFileName(QStringLiteral("velmora"));
    // The resource name has no suffix: naming the format spares a look-up of
    // its type in the MIME database at start-up.
    QApplication::setWindowIcon(QIcon(QPixmap(QStringLiteral(":/ICON0"), "PNG")));
}

}  // namespace velmora
