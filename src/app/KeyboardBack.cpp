#include "app/KeyboardBack.h"

#include "app/KeepAbove.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

KeyboardBack::KeyboardBack(QWidget* strip)
    : QObject(strip)
    , m_strip(strip)
{
    qApp->installEventFilter(this);
}

bool KeyboardBack::eventFilter(QObject* watched, QEvent* e)
{
    if ((e->type() != QEvent::Show && e->type() != QEvent::Hide) || !watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    if (w == m_strip || !KeepAbove::isBox(w))
        return false;
    if (e->type() == QEvent::Show) {
        if (m_strip && QApplication::activeWindow() == m_strip)
            m_owed = true;
    } else if (m_owed) {
        // Once the box is gone: the reminders of a day come one after the other, each box opening as
        // the one before it closes, and the keyboard belongs to the next one.
        QTimer::singleShot(0, this, &KeyboardBack::giveBack);
    }
    return false;
}

void KeyboardBack::giveBack()
{
    if (!m_owed || QApplication::activeModalWidget())
        return;
    m_owed = false;
    if (m_strip && m_strip->isVisible())
        m_strip->activateWindow();
}
