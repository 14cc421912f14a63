/*
 * Passes each event to Qt inside RunGuarded; if a handler throws, notify returns false.
 */
#include "calculator/platform/GuardedApplication.h"

#include "calculator/platform/OutermostFailure.h"

namespace velmora {

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    RunGuarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

}  // namespace velmora
