/*
 * Turns SIGTERM, SIGINT and SIGHUP into a call from the event loop through a pipe: the signal
 * handler notes when the first one came, sets a flag and writes a byte, and a QSocketNotifier on
 * the pipe's read end drains it and runs the stored handler. The pipe must exist before
 * onQuitSignal can attach the notifier.
 */
#include "platform/QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <ctime>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// Read end at 0, write end at 1; both stay -1 until pipe2 succeeds, which also marks the routing
// as done.
int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_arrived = 0;
// Only the first signal's moment is kept, so later signals never move the grace deadline.
std::atomic<long long> g_arrivedAtNs{0};
static_assert(std::atomic<long long>::is_always_lock_free, "read and written from a signal handler");
QSocketNotifier* g_notifier = nullptr;

std::function<void()>& quitHandler()
{
    static std::function<void()> handler;
    return handler;
}

void wake()
{
    const char byte = 1;
    (void)!::write(g_pipe[1], &byte, 1);
}

void signalArrived(int)
{
    // The handler's write and clock_gettime may change errno under the interrupted code.
    const int saved = errno;
    if (!g_arrived) {
        struct timespec now {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        g_arrivedAtNs = (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
    }
    g_arrived = 1;
    wake();
    errno = saved;
}

} // namespace

void routeQuitSignals()
{
    if (g_pipe[0] >= 0)
        return;
    // Non-blocking, so a full pipe drops the byte instead of blocking the handler; one byte
    // already waiting is enough to wake the loop.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = signalArrived;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

bool quitSignalArrived() { return g_arrived != 0; }

long long quitSignalArrivedAtNs() { return g_arrivedAtNs; }

void onQuitSignal(std::function<void()> handler)
{
    quitHandler() = std::move(handler);
    routeQuitSignals();
    if (g_pipe[0] < 0)
        return;
    if (!g_notifier) {
        g_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(g_notifier, &QSocketNotifier::activated, g_notifier, [] {
            char bytes[16];
            // Every waiting byte is read, so bytes already handled do not wake the notifier again.
            while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
            }
            if (quitHandler())
                quitHandler()();
        });
    }
    // A signal the earlier handler already heard is told to this one as well: the earlier one may
    // only have cleared the way (closed a box of the start-up) for the end this one makes.
    if (g_arrived)
        wake();
}

} // namespace platform
