#include "calculator/platform/QtTimerFacility.h"

#include <QCoreApplication>
#include <QTimerEvent>
#include <algorithm>

namespace velmora {

namespace {
// A tick handed from the timer event to the event queue, for one timer id.
class TickEvent final : public QEvent {
public:
    static QEvent::Type EventType() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    explicit TickEvent(int timerId) : QEvent(EventType()), timerId(timerId) {}
    const int timerId;
};
}  // namespace

QtTimerFacility::~QtTimerFacility() {
    for (const auto& entry : byTimerId_) killTimer(entry.first);
}

void QtTimerFacility::Start(TickReceiver& receiver, std::int32_t intervalMs) {
    Stop(receiver);
    // A precise timer keeps the period close to the one asked for; a period
    // below zero makes no sense for a window timer and runs as fast as it can.
    const int id = startTimer(std::max<std::int32_t>(intervalMs, 0), Qt::PreciseTimer);
    if (id == 0) return;
    byTimerId_[id] = &receiver;
    byReceiver_[&receiver] = id;
}

void QtTimerFacility::Stop(TickReceiver& receiver) {
    const auto found = byReceiver_.find(&receiver);
    if (found == byReceiver_.end()) return;
    killTimer(found->second);
    tickPosted_.erase(found->second);
    byTimerId_.erase(found->second);
    byReceiver_.erase(found);
}

// Qt does not deliver a timer's event again while that event is being
// handled, so a tick handled inside timerEvent could never arrive through a
// nested loop. The timer event therefore only posts the tick; like a window
// timer's message, at most one tick per timer waits in the queue.
void QtTimerFacility::timerEvent(QTimerEvent* event) {
    const int id = event->timerId();
    if (byTimerId_.count(id) == 0 || !tickPosted_.insert(id).second) return;
    QCoreApplication::postEvent(this, new TickEvent(id));
}

void QtTimerFacility::customEvent(QEvent* event) {
    if (event->type() != TickEvent::EventType()) return;
    const int id = static_cast<TickEvent*>(event)->timerId;
    tickPosted_.erase(id);
    // A timer stopped (or restarted under a new id) since the tick was posted gets nothing.
    const auto found = byTimerId_.find(id);
    if (found == byTimerId_.end()) return;
    // The tick may stop or restart this very timer; nothing here is touched afterwards.
    found->second->Tick();
}

}  // namespace velmora
