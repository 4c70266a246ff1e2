// The ordinary ways of ending a program from outside that SDL does not turn into a close request
// (the terminal closed, the quit key of a terminal): the window closes as for SIGINT and SIGTERM.
#pragma once

namespace korvanex {

// Catches SIGHUP and SIGQUIT from now on; each one asks the window to close.
void CatchEndSignals();
// Whether such a signal came since the last call.
bool TakeEndSignal();

}  // namespace korvanex
