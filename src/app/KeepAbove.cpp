#include "app/KeepAbove.h"

#include "platform/WindowStates.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

KeepAbove::KeepAbove(QWidget* strip)
    : QObject(strip)
    , m_strip(strip)
{
    qApp->installEventFilter(this);
    platform::watchRestacks(this, [this] { restackWithoutManager(Restack::WhenOutOfOrder); });
}

void KeepAbove::setOn(bool on)
{
    m_on = on;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            apply(w);
    }
    restackWithoutManager(Restack::Always);
}

bool KeepAbove::eventFilter(QObject* watched, QEvent* e)
{
    if ((e->type() != QEvent::Show && e->type() != QEvent::ZOrderChange) || !watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    // The window is created but not yet mapped: what is set now goes to the window manager with it.
    if (e->type() == QEvent::Show)
        apply(w);
    // Once the window has mapped, or has been raised (a window opened again, brought back by another
    // window, raised on a click: none of these shows it anew), the strip goes back over it where no
    // window manager keeps it there.
    if (w != m_strip && w->isWindow() && !isBox(w) && !isTransient(w))
        QTimer::singleShot(0, this, [this] { restackWithoutManager(Restack::Always); });
    return false;
}

bool KeepAbove::isTransient(const QWidget* w) { return platform::isTransientWindow(w); }

void KeepAbove::restackWithoutManager(Restack when) const
{
    // Only a window manager acts on "stay above": without one, each window mapped later covers the
    // strip. The strip then raises itself, and the boxes, which open over it, go above it again.
    if (!m_on || !m_strip || !m_strip->isVisible() || !platform::withoutWindowManager())
        return;
    // Another program may raise a window of this one over the strip (a task switcher, a script), and
    // the program hears of it only from the window system. The strip's own restacking is reported
    // too: it is done only while the order is wrong, so it is never done again for its own report.
    if (when == Restack::WhenOutOfOrder && !outOfOrder())
        return;
    m_strip->raise();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != m_strip && w->isVisible() && isBox(w))
            w->raise();
    }
}

bool KeepAbove::outOfOrder() const
{
    const QList<QWindow*> order = platform::stackingOrder();
    const qsizetype strip = order.indexOf(m_strip->windowHandle());
    if (strip < 0)
        return false;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == m_strip || !w->isVisible() || isTransient(w) || !w->windowHandle())
            continue;
        const qsizetype at = order.indexOf(w->windowHandle());
        if (at >= 0 && (isBox(w) ? at < strip : at > strip))
            return true;
    }
    return false;
}

bool KeepAbove::isBox(const QWidget* w)
{
    if (!w->isWindow())
        return false;
    // A box shown with exec() is modal from before its Show event on.
    return !isTransient(w) && w->isModal();
}

void KeepAbove::apply(QWidget* w) const
{
    if (w == m_strip || !w->windowHandle() || !isBox(w))
        return;
    // The widget's own flags stay as the window set them; only its native window is kept above.
    QWindow* window = w->windowHandle();
    const bool above = m_on || w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (window->flags().testFlag(Qt::WindowStaysOnTopHint) != above)
        window->setFlag(Qt::WindowStaysOnTopHint, above);
}
