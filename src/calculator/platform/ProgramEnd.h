// The end of the program's run, once its windows are gone and its exit code
// is known.
#pragma once

namespace velmora {

// Returns code for main to return, after which the toolkit is torn down as
// usual. On Wayland the process ends here, with code, instead: the toolkit's
// teardown of its compositor connection can wait for ever (one of its event
// threads stays in wl_display_read_events, waiting for a reader that has
// already stopped), which would leave a program without windows running.
// Nothing is left to save by then, and the compositor frees what the
// connection held when its socket closes.
int EndBeforeToolkitTeardown(int code);

}  // namespace velmora
