// Real-time priority for the thread that feeds the sound card, where the system grants it.
#pragma once

namespace korvanex {

// Puts the calling thread at the lowest real-time priority, above every ordinary program but below
// any other real-time thread (such as a sound server's), so that a busy machine cannot hold back
// the next buffer of sound. The superuser, and a user whose limits allow real-time priority (as
// audio groups commonly have), take it themselves; any other player asks the desktop's
// RealtimeKit for it. Where neither grants it, nothing changes. Answers whether the thread now
// runs at that priority.
bool RaiseToRealTimePriority();

}  // namespace korvanex
