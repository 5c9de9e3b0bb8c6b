#include "app/KeepAbove.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

KeepAbove::KeepAbove(QWidget* strip)
    : QObject(strip)
    , m_strip(strip)
{
    qApp->installEventFilter(this);
}

void KeepAbove::setOn(bool on)
{
    m_on = on;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            apply(w);
    }
}

bool KeepAbove::eventFilter(QObject* watched, QEvent* e)
{
    // The window is created but not yet mapped: what is set now goes to the window manager with it.
    if (e->type() == QEvent::Show && watched->isWidgetType())
        apply(static_cast<QWidget*>(watched));
    return false;
}

bool KeepAbove::isBox(const QWidget* w)
{
    if (!w->isWindow())
        return false;
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::Desktop:
        return false;
    default:
        // A box shown with exec() is modal from before its Show event on.
        return w->isModal();
    }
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
