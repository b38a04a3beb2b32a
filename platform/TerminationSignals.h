#pragma once

#include <functional>

// The system's requests to end the program (SIGTERM at a logout or shutdown,
// SIGINT, SIGHUP) reach the program as a call from its event loop, also while
// a tool runs, instead of ending it on the spot: it can then save its settings,
// end the tool and remove what it began to write.
namespace TerminationSignals {
// From now on each of those signals calls `end` once the event loop turns,
// except one that was ignored when the program started: that stays ignored.
void handle(std::function<void()> end);
// Gives each signal back what it did before handle().
void restore();
} // namespace TerminationSignals
