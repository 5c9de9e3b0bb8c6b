#include "platform/store/StoreWaits.h"

#include "platform/QuitSignals.h"

#include <QDeadlineTimer>
#include <QThread>
#include <algorithm>
#include <ctime>

namespace platform::reg {

Q_LOGGING_CATEGORY(lcStore, "talvira.settings")

namespace {

long long monotonicNs()
{
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

// A quit signal must end the program at once, also in the middle of a database call that waits for
// another copy or works through a large file: a call still running this long after the signal (or
// after its own start, when the signal came first) is given up.
constexpr long long QuitGraceNs = 250'000'000;
// When the current call began, noted only once a quit signal has arrived: before that, the signal's
// own arrival is the later moment.
long long g_callStartNs = 0;
// Set once a call was given up for a quit signal. What the program read since may be incomplete,
// so from then on the store neither reads nor writes: nothing half-read is ever saved.
bool g_halted = false;

// The one wait of the process for another copy that holds the database or its check lock. Once a
// wait has run out, later calls try without waiting until a change gets the database again, so
// that a copy stopped while holding it (SIGSTOP, a debugger) costs the others one wait, not one
// per change.
bool g_waitSpent = false;

} // namespace

void callStarts()
{
    if (platform::quitSignalArrived())
        g_callStartNs = monotonicNs();
}

bool quitOverdue()
{
    if (g_halted)
        return true;
    if (!platform::quitSignalArrived())
        return false;
    const long long since = std::max(g_callStartNs, platform::quitSignalArrivedAtNs());
    if (monotonicNs() - since < QuitGraceNs)
        return false;
    g_halted = true;
    qCWarning(lcStore, "A quit signal ended a settings call that was still running; nothing more is read or written");
    return true;
}

bool storeHalted() { return g_halted; }

int waitAllowedMs() { return g_waitSpent ? 0 : BusyTimeoutMs; }

void waitRanOut() { g_waitSpent = true; }

void waitRenewed() { g_waitSpent = false; }

// `count` is 0 at the first call of each wait.
int busyWait(void* deadline, int count)
{
    auto* until = static_cast<QDeadlineTimer*>(deadline);
    if (count == 0)
        *until = QDeadlineTimer(waitAllowedMs());
    if (quitOverdue())
        return 0;
    if (until->hasExpired()) {
        g_waitSpent = true;
        return 0;
    }
    QThread::msleep(std::min(count + 1, 10));
    return 1;
}

} // namespace platform::reg
