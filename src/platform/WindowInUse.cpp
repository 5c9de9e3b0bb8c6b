/*
 * Remembers the top-level window of the last mouse press, double click or key press, through an
 * application-wide event filter made on first use. A press in a popup, tooltip or modal box is
 * carried up to the window it comes from, and windowInUse reads what was kept.
 */
#include "platform/WindowInUse.h"

#include "platform/WindowStates.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace platform {

namespace {

class PressFollower : public QObject {
public:
    static PressFollower* instance()
    {
        static PressFollower* follower = [] {
            auto* f = new PressFollower;
            // Before any window's own handling: the press that opens a box is counted before the box shows.
            QCoreApplication::instance()->installEventFilter(f);
            return f;
        }();
        return follower;
    }

    // Weak pointer: it reads null once the window is destroyed.
    QPointer<QWidget> inUse;

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        const QEvent::Type type = e->type();
        if ((type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::KeyPress)
            || !watched->isWidgetType())
            return false;
        QWidget* used = static_cast<QWidget*>(watched)->window();
        // A transient window with no parent left at the end changes nothing.
        while ((isTransientWindow(used) || used->isModal()) && used->parentWidget())
            used = used->parentWidget()->window();
        if (!isTransientWindow(used))
            inUse = used;
        // Never consumes the event, so the press still reaches its widget.
        return false;
    }
};

} // namespace

void followWindowInUse()
{
    // Without an application object there is nothing to install the filter on.
    if (QCoreApplication::instance())
        PressFollower::instance();
}

QWidget* windowInUse()
{
    if (!QCoreApplication::instance())
        return nullptr;
    return PressFollower::instance()->inUse.data();
}

} // namespace platform
