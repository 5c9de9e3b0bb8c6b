#include "app/KeyboardBack.h"

#include "app/KeepAbove.h"
#include "platform/WindowStates.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QSet>
#include <QWidget>

namespace {

// The windows that hand the keyboard on as they close: not menus, tips and the like, which give it
// back to their window by themselves.
bool takesPart(const QWidget* w)
{
    return w->isWindow() && !KeepAbove::isTransient(w) && w->windowType() != Qt::SplashScreen;
}

// How often the keyboard is looked for after a window closed.
constexpr int kLookEveryMs = 25;
// A manager reads the close among its other work before it hands the keyboard on; one that has not
// done so by then hands it to no window.
constexpr int kManagerTurnMs = 600;
// A manager that rests the keyboard in a window of its own on the way to a program's window does it
// within one turn of its work: seen there twice in a row, it stays there.
constexpr int kRestsWithManagerMs = 2 * kLookEveryMs;

} // namespace

KeyboardBack::KeyboardBack(QWidget* strip)
    : QObject(strip)
    , m_strip(strip)
{
    m_watch.setInterval(kLookEveryMs);
    connect(&m_watch, &QTimer::timeout, this, &KeyboardBack::watchAfterWindow);
    qApp->installEventFilter(this);
    platform::watchKeyboard();
}

bool KeyboardBack::eventFilter(QObject* watched, QEvent* e)
{
    // Only the program's own showing and hiding: a window the manager minimises or brings back keeps
    // its place in the chain and hands nothing on.
    if ((e->type() != QEvent::Show && e->type() != QEvent::Hide) || e->spontaneous() || !watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    if (w == m_strip || !takesPart(w))
        return false;
    if (e->type() == QEvent::Show) {
        QWidget* from = w->parentWidget() ? w->parentWidget()->window() : QApplication::activeWindow();
        if (!m_openers.contains(w))
            connect(w, &QObject::destroyed, this, [this, w] { m_openers.remove(w); });
        m_openers.insert(w, from == w ? nullptr : from);
        // A window that shows takes the keyboard itself.
        stopWatching();
        return false;
    }
    if (KeepAbove::isBox(w)) {
        m_boxOwed = hadKeyboard();
        m_afterBox = backTo(w);
        // Once the box is gone: the reminders of a day come one after the other, each box opening as
        // the one before it closes, and the keyboard belongs to the next one.
        if (m_boxOwed)
            QTimer::singleShot(0, this, &KeyboardBack::giveBackAfterBox);
    } else if (hadKeyboard()) {
        m_afterWindow = backTo(w);
        m_sinceClose.start();
        m_withManager.invalidate();
        m_watch.start();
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

QWidget* KeyboardBack::backTo(const QWidget* closed) const
{
    // Two windows may each have opened the other: each is looked at once.
    QSet<const QObject*> seen { closed };
    for (QWidget* from = m_openers.value(closed); from && !seen.contains(from); from = m_openers.value(from)) {
        if (from->isVisible())
            return from;
        seen.insert(from);
    }
    return m_strip;
}

void KeyboardBack::giveBackAfterBox()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!m_boxOwed || (modal && modal != m_afterBox))
        return;
    m_boxOwed = false;
    QWidget* to = m_afterBox && m_afterBox->isVisible() ? m_afterBox.data() : m_strip.data();
    if (to && to->isVisible())
        to->activateWindow();
}

void KeyboardBack::watchAfterWindow()
{
    bool handedToNobody = false;
    switch (platform::keyboardHolder()) {
    case platform::KeyboardHolder::Unknown:
    case platform::KeyboardHolder::Program:
        // The manager chose a window of the program's, or there is nobody to ask.
        stopWatching();
        return;
    case platform::KeyboardHolder::OtherProgram:
        // On its way a manager may hold the keyboard in the frame of the window that closes.
        m_withManager.invalidate();
        if (m_sinceClose.elapsed() >= kManagerTurnMs)
            stopWatching();
        return;
    case platform::KeyboardHolder::Manager:
        if (!m_withManager.isValid())
            m_withManager.start();
        handedToNobody = m_withManager.elapsed() >= kRestsWithManagerMs;
        break;
    case platform::KeyboardHolder::Nobody:
        m_withManager.invalidate();
        handedToNobody = platform::withoutWindowManager() || m_sinceClose.elapsed() >= kManagerTurnMs;
        break;
    }
    if (!handedToNobody)
        return;
    QWidget* to = m_afterWindow && m_afterWindow->isVisible() ? m_afterWindow.data() : m_strip.data();
    stopWatching();
    if (to && to->isVisible())
        platform::giveKeyboardTo(to);
}

void KeyboardBack::stopWatching()
{
    m_watch.stop();
    m_afterWindow.clear();
}
