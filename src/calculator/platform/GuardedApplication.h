// The application object: delivers every event through a guard, so that a
// failure raised in an event handler is kept for the program's outermost
// level instead of unwinding through the toolkit.
#pragma once

#include <QApplication>

namespace velmora {

class GuardedApplication final : public QApplication {
public:
    GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace velmora
