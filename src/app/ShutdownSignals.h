#pragma once

#include <functional>

// SIGTERM, SIGINT and SIGHUP (a desktop logout or shutdown, Ctrl+C, a closed
// terminal) end the program cleanly instead of killing it. The handler only
// writes the signal to a pipe; the event loop that is running at that moment
// (the main window's or any modal screen's) reads it and calls `onSignal`.
//
// The embedded database engine puts its own handlers on SIGTERM and SIGINT
// when it opens its first database, and then only shuts itself down: the
// program would run on without data. So install() is called again after the
// first database is open; each call puts the program's handlers back.
namespace ShutdownSignals {

// The first call sets `onSignal` (called with the signal number); later
// calls only put the handlers back.
void install(std::function<void(int)> onSignal = {});

} // namespace ShutdownSignals
