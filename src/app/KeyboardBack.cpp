#include "app/KeyboardBack.h"

#include "app/KeepAbove.h"
#include "platform/WindowStates.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

KeyboardBack::KeyboardBack(QWidget* strip)
    : QObject(strip)
    , m_strip(strip)
{
    qApp->installEventFilter(this);
    platform::watchKeyboard();
}

bool KeyboardBack::eventFilter(QObject* watched, QEvent* e)
{
    if ((e->type() != QEvent::Show && e->type() != QEvent::Hide) || !watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    if (w == m_strip || !KeepAbove::isBox(w))
        return false;
    if (e->type() == QEvent::Hide) {
        m_owed = hadKeyboard();
        // Once the box is gone: the reminders of a day come one after the other, each box opening as
        // the one before it closes, and the keyboard belongs to the next one.
        if (m_owed)
            QTimer::singleShot(0, this, &KeyboardBack::giveBack);
    }
    return false;
}

bool KeyboardBack::hadKeyboard()
{
    // As the window system reported it: Qt still names the box for a moment after the user went
    // elsewhere.
    if (const std::optional<bool> ours = platform::keyboardInProgram())
        return *ours;
    return QGuiApplication::focusWindow() != nullptr;
}

void KeyboardBack::giveBack()
{
    if (!m_owed || QApplication::activeModalWidget())
        return;
    m_owed = false;
    if (m_strip && m_strip->isVisible())
        m_strip->activateWindow();
}
