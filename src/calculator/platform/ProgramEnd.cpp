/*
 * Returns the code unchanged except on Wayland, where no destructors or atexit handlers run.
 */
#include "calculator/platform/ProgramEnd.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

namespace velmora {

int EndBeforeToolkitTeardown(int code) {
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return code;
    // _Exit may drop buffered output, so flush first.
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace velmora
