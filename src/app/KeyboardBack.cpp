#include "app/KeyboardBack.h"

#include "app/KeepAbove.h"
#include "platform/ClockBoxes.h"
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
// A request to give the keyboard back to another program is repeated no sooner than this.
constexpr int kAskAgainMs = 100;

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
        // A window the clock opens comes from where the keyboard is, not from a press of long ago.
        QWidget* from = w->parentWidget() ? w->parentWidget()->window() : nullptr;
        if (!from && platform::openingByTheClock())
            from = platform::programWindowWithKeyboard();
        if (!from)
            from = platform::windowInUse();
        if (!m_openers.contains(w))
            connect(w, &QObject::destroyed, this, [this, w] { m_openers.remove(w); });
        m_openers.insert(w, from == w ? nullptr : from);
        // A window that shows takes the keyboard itself.
        stopWatching();
        return false;
    }
    if (const std::optional<unsigned long> outside = platform::otherProgramOpener(w)) {
        // A box the clock showed over another program: unless the keyboard is still in another
        // program, it goes back to that program's window. The user may have clicked into the box an
        // instant before the close, before the report of it comes.
        m_boxOwed = false;
        m_sinceClose.start();
        const unsigned long to = *outside;
        QTimer::singleShot(0, this, [this, to] { giveBackOutside(to); });
    } else if (KeepAbove::isBox(w)) {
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

void KeyboardBack::giveBackOutside(unsigned long window)
{
    stopWatching();
    const platform::KeyboardHolder holder = platform::keyboardHolder();
    if (holder == platform::KeyboardHolder::Unknown)
        return;
    // Still in another program, or held in the closing box's frame on the manager's way: only watched.
    m_askedOutside.invalidate();
    if (holder != platform::KeyboardHolder::OtherProgram) {
        platform::giveKeyboardBackOutside(window);
        m_askedOutside.start();
    }
    m_outside = window;
    m_withManager.invalidate();
    m_watch.start();
}

void KeyboardBack::watchOutside(platform::KeyboardHolder holder, bool turnOver)
{
    bool askAgain = false;
    switch (holder) {
    case platform::KeyboardHolder::Unknown:
        stopWatching();
        return;
    case platform::KeyboardHolder::OtherProgram:
        // Whichever window of another program: the user may have gone on to a third one meanwhile.
        m_withManager.invalidate();
        if (turnOver)
            stopWatching();
        return;
    case platform::KeyboardHolder::Program:
        // The manager chose a window of the program after the box, as it does for a closed window.
        askAgain = true;
        break;
    case platform::KeyboardHolder::Manager:
        if (!m_withManager.isValid())
            m_withManager.start();
        askAgain = m_withManager.elapsed() >= kRestsWithManagerMs;
        break;
    case platform::KeyboardHolder::Nobody:
        m_withManager.invalidate();
        askAgain = platform::withoutWindowManager() || turnOver;
        break;
    }
    if (m_sinceClose.elapsed() >= kCorrectAtMostMs) {
        stopWatching();
        return;
    }
    // A manager reads a request in its turn: asked again only once it has had one.
    if (askAgain && (!m_askedOutside.isValid() || m_askedOutside.elapsed() >= kAskAgainMs)) {
        platform::giveKeyboardBackOutside(*m_outside);
        m_askedOutside.start();
    }
}

void KeyboardBack::watchAfterClose()
{
    QWindow* ours = nullptr;
    const platform::KeyboardHolder holder = platform::keyboardHolder(&ours);
    const bool turnOver = m_sinceClose.elapsed() >= kManagerTurnMs;
    if (m_outside) {
        watchOutside(holder, turnOver);
        return;
    }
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
            m_inOtherWindow = false;
            if (!m_closedBox || turnOver)
                stopWatching();
            return;
        }
        // A manager that hands the window a click into it the keyboard does so before it passes the
        // click on: found there once, it may be the user's own click, which ends the watch as it
        // arrives. Found there twice in a row, it is the manager's choice.
        if (!m_inOtherWindow) {
            m_inOtherWindow = true;
            return;
        }
        handedToNobody = true;
        break;
    case platform::KeyboardHolder::OtherProgram:
        // On its way a manager may hold the keyboard in the frame of the window that closes.
        m_withManager.invalidate();
        m_inOtherWindow = false;
        if (turnOver)
            stopWatching();
        return;
    case platform::KeyboardHolder::Manager:
        m_inOtherWindow = false;
        if (!m_withManager.isValid())
            m_withManager.start();
        handedToNobody = m_withManager.elapsed() >= kRestsWithManagerMs;
        break;
    case platform::KeyboardHolder::Nobody:
        m_inOtherWindow = false;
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
    m_inOtherWindow = false;
    m_watch.stop();
    m_afterClose.clear();
    m_outside.reset();
}
