#pragma once
// Mouse input for the drawn frame, delivered as the window system does: a press goes to the control under
// the pointer, and the moves and the release that follow go to that same control, in its own coordinates,
// wherever the pointer is.

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace skintest {

class Drag {
public:
    // Presses the left button at `local` inside `target`.
    Drag(QWidget* target, QPoint local)
        : m_target(target), m_global(target->mapToGlobal(local))
    {
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    }
    // Moves the pointer by a distance in screen pixels.
    void moveBy(int dx, int dy)
    {
        m_global += QPoint(dx, dy);
        send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    }
    // Moves the pointer to a place given in the target's coordinates as they are now.
    void moveTo(QPoint local)
    {
        m_global = m_target->mapToGlobal(local);
        send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    }
    void release() { send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton); }
    QPoint pointerInTarget() const { return m_target->mapFromGlobal(m_global); }

private:
    void send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        const QPoint local = m_target->mapFromGlobal(m_global);
        QMouseEvent e(type, QPointF(local), QPointF(m_global), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(m_target, &e);
    }
    QWidget* m_target;
    QPoint m_global;
};

// A pointer passing over a control with no button held.
inline void hover(QWidget* target, QPoint local)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(local), QPointF(target->mapToGlobal(local)), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

// A press and release at one place.
inline void click(QWidget* target, QPoint local)
{
    Drag d(target, local);
    d.release();
}

// Lets a window that unloaded itself actually go.
inline void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace skintest
