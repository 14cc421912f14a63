/*
 * Holds the one shared facility pointer, which Timer elements fetch when they have none.
 */
#include "links/TimerFacility.h"

namespace velmora {

namespace {
TimerFacility* timerFacility = nullptr;
}  // namespace

void InstallTimerFacility(TimerFacility* facility) { timerFacility = facility; }
TimerFacility* InstalledTimerFacility() { return timerFacility; }

}  // namespace velmora
