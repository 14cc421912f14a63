// What the desktop knows the program by, for every window it shows (the
// calculator and each message box, the information box of "/ih" included):
// its name, its desktop entry and its icon.
#pragma once

namespace velmora {

// Needs the application object.
void SetProgramIdentity();

}  // namespace velmora
