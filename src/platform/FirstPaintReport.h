#pragma once
// Start-up is timed from outside the process (the timings run the program under a private X server):
// with TALVIRA_REPORT_FIRST_PAINT set in the environment, the first time a window has been painted and
// put on screen the process prints "first-paint <ns>" on its standard output, the time on the system's
// monotonic clock (the clock of std::chrono::steady_clock), which the timer that started the process
// reads too; with the value "quit" the process then ends at once. Header only, so that the plain
// reference window of the timings reports the same way.

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace platform {

class FirstPaintReport : public QObject {
public:
    // Does nothing unless the environment asks for the report.
    static void watch(QWidget* window)
    {
        if (qEnvironmentVariableIsEmpty("TALVIRA_REPORT_FIRST_PAINT"))
            return;
        // Watched for the whole application: a window covered by opaque children gets no paint of its
        // own, only its children do.
        QCoreApplication::instance()->installEventFilter(new FirstPaintReport(window));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || m_seen || !watched->isWidgetType()
            || static_cast<QWidget*>(watched)->window() != m_window)
            return false;
        m_seen = true;
        // The picture reaches the screen once every widget of this paint is drawn: report after it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count();
                std::printf("first-paint %lld\n", static_cast<long long>(ns));
                std::fflush(stdout);
                // "quit": end here, without any closing work, for timers that wait for the process to end.
                if (qgetenv("TALVIRA_REPORT_FIRST_PAINT") == "quit")
                    std::_Exit(0);
                QCoreApplication::instance()->removeEventFilter(this);
                deleteLater();
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    explicit FirstPaintReport(QWidget* window) : QObject(window), m_window(window) { }
    QWidget* m_window;
    bool m_seen = false;
};

} // namespace platform
