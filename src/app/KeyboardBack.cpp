#include "app/KeyboardBack.h"

#include "app/KeepAbove.h"
#include "platform/WindowInUse.h"
#include "platform/WindowStates.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QSet>
#include <QWidget>
#include <QWindow>

namespace {

// The windows that hand the keyboard on as they close: not menus, tips and the like, which give it
// back to their window by themselves.
bool handsKeyboardOn(const QWidget* w)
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
// A manager that takes the keyboard back from the window it belongs in after every correction is not
// followed further than this.
constexpr int kCorrectAtMostMs = 4 * kManagerTurnMs;

} // namespace

KeyboardBack::KeyboardBack(QWidget* strip)
    : QObject(strip)
    , m_strip(strip)
{
    m_watch.setInterval(kLookEveryMs);
    connect(&m_watch, &QTimer::timeout, this, &KeyboardBack::watchAfterClose);
    qApp->installEventFilter(this);
    platform::watchKeyboard();
    platform::followWindowInUse();
}

bool KeyboardBack::eventFilter(QObject* watched, QEvent* e)
{
    if (!watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    const QEvent::Type type = e->type();
    // A click is the user's own choice of a window, which the program leaves alone (a key goes
    // wherever the keyboard is).
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        stopWatching();
        return false;
    }
    // Only the program's own showing and hiding: a window the manager minimises or brings back keeps
    // its place in the chain and hands nothing on.
    if ((type != QEvent::Show && type != QEvent::Hide) || e->spontaneous())
        return false;
    if (w == m_strip || !handsKeyboardOn(w))
        return false;
    if (type == QEvent::Show) {
        QWidget* from = w->parentWidget() ? w->parentWidget()->window() : platform::windowInUse();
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
        m_sinceClose.start();
        // Once the box is gone: the reminders of a day come one after the other, each box opening as
        // the one before it closes, and the keyboard belongs to the next one.
        if (m_boxOwed)
            QTimer::singleShot(0, this, &KeyboardBack::giveBackAfterBox);
    } else if (hadKeyboard()) {
        m_afterClose = backTo(w);
        m_closedBox = false;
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
    if (!to || !to->isVisible())
        return;
    to->activateWindow();
    // A manager may turn the request down and keep the keyboard in a window of its own choosing.
    m_afterClose = to;
    m_closedBox = true;
    m_withManager.invalidate();
    m_watch.start();
}

void KeyboardBack::watchAfterClose()
{
    QWindow* ours = nullptr;
    const platform::KeyboardHolder holder = platform::keyboardHolder(&ours);
    const bool turnOver = m_sinceClose.elapsed() >= kManagerTurnMs;
    QWidget* to = m_afterClose && m_afterClose->isVisible() ? m_afterClose.data() : m_strip.data();
    bool handedToNobody = false;
    switch (holder) {
    case platform::KeyboardHolder::Unknown:
        // There is nobody to ask.
        stopWatching();
        return;
    case platform::KeyboardHolder::Program:
        // After an ordinary window, any window of the program's the manager chose; after a box, only
        // the window the box came from, and that one until the manager has had its turn.
        if (!m_closedBox || (to && ours == to->windowHandle())) {
            if (!m_closedBox || turnOver)
                stopWatching();
            return;
        }
        handedToNobody = true;
        break;
    case platform::KeyboardHolder::OtherProgram:
        // On its way a manager may hold the keyboard in the frame of the window that closes.
        m_withManager.invalidate();
        if (turnOver)
            stopWatching();
        return;
    case platform::KeyboardHolder::Manager:
        if (!m_withManager.isValid())
            m_withManager.start();
        handedToNobody = m_withManager.elapsed() >= kRestsWithManagerMs;
        break;
    case platform::KeyboardHolder::Nobody:
        m_withManager.invalidate();
        handedToNobody = platform::withoutWindowManager() || turnOver;
        break;
    }
    if (!handedToNobody)
        return;
    // After a box the program goes on looking, as the manager may still be on its way.
    if (!m_closedBox || m_sinceClose.elapsed() >= kCorrectAtMostMs)
        stopWatching();
    if (to && to->isVisible())
        platform::giveKeyboardTo(to);
}

void KeyboardBack::stopWatching()
{
    m_watch.stop();
    m_afterClose.clear();
}
