/*
 * Installs Qt's Russian catalogue as a translator owned by the application object, which must
 * therefore exist first.
 */
#include "calculator/platform/PlatformTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace velmora {

bool LoadPlatformTexts() {
    static QTranslator* loaded = nullptr;
    if (loaded != nullptr) return true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    // Set only after success, so a failed call can be repeated.
    loaded = translator;
    return true;
}

}  // namespace velmora
