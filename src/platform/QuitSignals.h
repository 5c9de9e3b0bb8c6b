#pragma once
#include <functional>

// The signals that end a program from outside (SIGTERM, SIGINT, SIGHUP) reach it as a call from
// the event loop: the signal handler only writes a byte into a pipe that the loop watches, so the
// program's own closing work runs as from any other event.
namespace platform {

// Installs the handlers; `handler` runs once for each signal that arrives. Needs the application
// object; a second call replaces the handler.
void onQuitSignal(std::function<void()> handler);

} // namespace platform
