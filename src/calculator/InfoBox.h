// The information box that the "/ih" switch shows instead of the calculator.
#pragma once

#include <string_view>

namespace velmora {

// Only the first argument is examined, and only exactly "/ih" (case matters).
bool IsInfoSwitch(int argc, const char* const* argv);

// Modal, one OK button, no icon, no owner window.
void ShowInfoBox();

}  // namespace velmora
