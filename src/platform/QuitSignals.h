#pragma once
#include <functional>

// The signals that end a program from outside (SIGTERM, SIGINT, SIGHUP) reach it as a call from
// the event loop: the signal handler only writes a byte into a pipe that the loop watches, so the
// program's own closing work runs as from any other event.
namespace platform {

// Takes the signals over, before anything else of the program runs: from then on a signal never
// ends the process by itself, it waits for the event loop and whatever handler is set by then.
// Needs no application object; a second call does nothing.
void routeQuitSignals();

// Sets the handler (routing the signals first when that has not been done); `handler` runs once
// for each signal that arrives, and once at once from the event loop when a signal arrived before
// it was set. Needs the application object; a second call replaces the handler.
void onQuitSignal(std::function<void()> handler);

// True once a quit signal has arrived, and the moment (CLOCK_MONOTONIC, in nanoseconds) of the
// first one; safe to ask at any time, also while the event loop is not running. Work that may
// block (a database call) asks, so that it gives up rather than hold the end back.
bool quitSignalArrived();
long long quitSignalArrivedAtNs();

} // namespace platform
