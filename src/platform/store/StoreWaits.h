#pragma once
#include <QLoggingCategory>

// How long a call of the settings store may go on: the one wait of the process for another copy
// that holds the database, and the end a quit signal puts to any call still running. Process-wide,
// as every store of the process shares the one file and the one quit.
namespace platform::reg {

Q_DECLARE_LOGGING_CATEGORY(lcStore)

// How long the process waits for another running copy that holds the database or checks it, in
// milliseconds: one wait for all calls together. Once it has run out, later calls try without
// waiting until a change gets through again.
constexpr int BusyTimeoutMs = 4000;

// Notes that a database call begins, so that a quit signal gives it its own grace.
void callStarts();
// Whether the current call has run past its grace after a quit signal; from the first such call on,
// the store is halted and this stays true.
bool quitOverdue();
// Set once a call was given up for a quit signal: the store neither reads nor writes any more.
bool storeHalted();

// What is left of the one wait, in milliseconds: the whole of it, or nothing once it has run out.
int waitAllowedMs();
// The wait ran out on a copy that held the database or its check lock.
void waitRanOut();
// A change got the database: the next copy that holds it is waited for anew.
void waitRenewed();
// SQLite's busy handler, over a QDeadlineTimer of the connection's own.
int busyWait(void* deadline, int count);

} // namespace platform::reg
