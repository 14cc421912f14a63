/*
 * Matches one command-line switch and shows a fixed message box.
 */
#include "calculator/InfoBox.h"

#include <QString>

#include "calculator/platform/QtMessageBox.h"

namespace velmora {

// The argc test comes first, so a missing argument is never read.
bool IsInfoSwitch(int argc, const char* const* argv) { return argc > 1 && std::string_view(argv[1]) == "/ih"; }

void ShowInfoBox() {
    ShowPlainBox(nullptr, QStringLiteral("Zarox Info"), QString::fromUtf8("Сделано в Zarox."));
}

}  // namespace velmora
