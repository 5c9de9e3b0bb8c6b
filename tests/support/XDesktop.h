#pragma once
// A private X desktop for the tests of what shows only on a real desktop: an Xvfb server of the
// size the test asks for (its display number chosen by the server itself, so parallel runs never
// meet), a window manager on it (openbox unless the test chooses another), and the program `talvira` started on it as a user would,
// with a fresh home and configuration folder. The test reads the windows back from the X server
// (geometry, stacking, hints) and drives them with xdotool. Everything stops with the object, and
// with the test process itself when that dies (a crash leaves no desktop running).
//
//     XDesktop desk;
//     START_X_DESKTOP(desk, QSize(1280, 800));          // skips when Xvfb, openbox or xdotool is missing
//     ASSERT_TRUE(desk.startProgram()) << desk.report();
//     const XWindow strip = desk.waitForWindow("Talvira");

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace testsupport {

// One monitor of a screen split by `xrandr --setmonitor`.
struct XMonitor {
    QString name;
    QRect geometry;
    bool primary = false;
};

// A managed top-level window as the X server and the window manager see it.
struct XWindow {
    unsigned long id = 0;           // 0: no such window
    QString title;                  // _NET_WM_NAME (or WM_NAME)
    QRect client;                   // the window's own area, in root coordinates
    QRect frame;                    // with the window manager's decoration (_NET_FRAME_EXTENTS)
    unsigned long transientFor = 0; // WM_TRANSIENT_FOR
    QStringList states;             // _NET_WM_STATE atoms, e.g. "_NET_WM_STATE_ABOVE"
    QString type;                   // first _NET_WM_WINDOW_TYPE atom, e.g. "_NET_WM_WINDOW_TYPE_DIALOG"
    int stackIndex = -1;            // place in _NET_CLIENT_LIST_STACKING, 0 the lowest
    bool viewable = false;          // mapped, and so are its parents
    bool framed = false;            // the window manager has framed it (_NET_FRAME_EXTENTS is set)

    explicit operator bool() const { return id != 0; }
    bool hasState(const char* atom) const { return states.contains(QLatin1String(atom)); }
};

// How a window shows on the screen: the screen's pixels (read from the root window, what the server
// shows) against the window's own contents (kept apart from the screen through the Composite
// extension, so that a part hidden on the screen is still the window's own), over the part of it that
// no other window of the program stands over.
struct XPaint {
    int pixels = 0;    // of the window's inside, on the screen
    int covered = 0;   // of those under another window of the program (its frame included)
    int differing = 0; // of the uncovered ones, those the screen shows otherwise than the window has them
                       // (a window of another program over it included)
    int black = 0;     // of the uncovered ones, those black on the screen
};

// WM_NORMAL_HINTS of a window: the position and the sizes the window asked for.
struct XSizeHints {
    bool valid = false;
    bool userPosition = false;    // USPosition
    bool programPosition = false; // PPosition
    QPoint position;              // x, y of the hints (meaningful with one of the two flags)
    QSize minSize;
    QSize maxSize;
    bool hasBaseSize = false;
    QSize baseSize;  // as sent, negative sizes included
    QSize increment; // the resize step; invalid when none
};

class XDesktop {
public:
    enum class Start { Ready, Missing, Failed };

    XDesktop();
    ~XDesktop();
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    // Starts the server with one screen of `screen` pixels, splits it into `monitors` when given
    // (before the window manager starts, so that it places by them) and starts the window manager
    // `windowManager` (a program name; "none" for a bare server, as without a desktop session).
    // Missing: a tool is not installed (the test skips); Failed: why() says what went wrong.
    Start start(QSize screen, const QList<XMonitor>& monitors = {},
                const QString& windowManager = QStringLiteral("openbox"));
    // A panel along the top edge of the screen that reserves `height` rows for itself (a dock
    // window with a strut, as desktop panels are): it comes, takes its new height when it is there,
    // or goes with 0; true once the window manager's free area begins below it (at the top edge
    // when it has gone). It stays until it is taken away or the desktop stops.
    bool setTopPanel(int height);
    // A compositing manager (xcompmgr) over the window manager: windows are drawn off the screen and
    // put together on it. True once it has taken the screen.
    bool startCompositor();
    // The free area the window manager announces (_NET_WORKAREA of the first desktop).
    QRect workArea();
    QString why() const { return m_why; }
    // False on a bare server (started with the window manager "none", or whose manager was killed):
    // nothing frames the windows.
    bool hasWindowManager() const { return m_wmName != QLatin1String("none") && !m_wmKilled; }
    // The window manager ends at once, as one killed or crashed does (SIGKILL): its announcement stays
    // on the root window, naming a window that is gone, and the windows it held stand on the root
    // window again, stacked as the server put them. True once the server has closed the manager's
    // connection; the desktop is bare from then on.
    bool killWindowManager();
    // On a bare server: the root window names a window of another program (here, the test's own) as
    // a window manager's announcement, as one that ended long ago may leave it once the server has
    // given the id of its window that is gone to another program's. That window does not name itself
    // in turn, as a manager's own does.
    void leaveStaleAnnouncement();
    QString display() const { return m_display; }
    QSize screenSize() const { return m_screen; }

    // ---- The program
    // Folders the program gets as $HOME and $XDG_CONFIG_HOME.
    QString homeDir() const;
    QString configDir() const;
    // Settings stored before the program starts, by value name under the program's settings key
    // ("Side" -> "L").
    void presetSettings(const QMap<QString, QString>& values);
    // A setting as the program left it in its file ("" when none).
    QString storedSetting(const QString& name);
    // Extra environment of the program (QT_SCALE_FACTOR, LANG, ...).
    void setProgramEnv(const QString& name, const QString& value);
    // The program's clock stands still at `at` (through its test hook TALVIRA_FIXED_CLOCK), so a
    // test runs on the day it needs whatever the date of the run.
    void setProgramClock(const QDateTime& at);
    // The program's clock stands at `at` from now on, also while it runs (through its test hook
    // TALVIRA_FIXED_CLOCK_FILE, which it reads at each reading of its clock): called before the start,
    // it sets the clock the program starts on; called later, the program's clock moves there, as a
    // clock passing midnight does.
    void moveProgramClock(const QDateTime& at);
    bool startProgram(const QStringList& args = {});
    bool programRunning() const;
    // Everything the program wrote so far (standard output and error).
    QString programOutput();
    void stopProgram();
    // Sends the program the signal `sig`, as the session's end does; true when it then ended by itself
    // with status 0 (else it is killed, and report() says how it ended).
    bool endProgramWith(int sig);
    // The program stops reading what reaches it (SIGSTOP), or goes on (SIGCONT), as a program does
    // that the system leaves waiting on a busy machine; true when it runs.
    bool holdProgram(bool held);
    // The program's resident memory in KiB (0 when it is not running).
    qint64 programResidentKb() const;
    // Polls `condition` like waitUntil, but gives up as soon as the program has ended.
    bool waitWhileRunning(const std::function<bool()>& condition, int ms = kWaitMs);
    // For a failure message: whether the program runs or how it ended (exit code or signal),
    // whether the window manager runs, and the program's output.
    std::string report();

    // ---- Reading windows
    // The program's managed windows, lowest first (without a window manager: its mapped top-level
    // windows).
    QList<XWindow> windows();
    // The first of the program's windows whose title, blanks trimmed, equals or contains `title`,
    // waited for up to `ms` milliseconds; a null window when none came or the program ended.
    XWindow waitForWindow(const QString& title, int ms = kWaitMs);
    // The window `id` read again (a null window when it is gone).
    XWindow window(unsigned long id);
    XSizeHints sizeHints(unsigned long id);
    // Whether the program answers a ping (_NET_WM_PING) sent to its window `id` within `ms`: it
    // answers once it has read every event sent to it before.
    bool answersPing(unsigned long id, int ms = kWaitMs);
    // The window with the input focus as the server has it.
    unsigned long focusWindow();
    // The top-level window that holds the window `id`: its frame, or itself without a window manager.
    unsigned long topLevel(unsigned long id);
    // The top-level window a click at `rootPos` goes to (0 for the root window itself).
    unsigned long topLevelAt(QPoint rootPos);
    // The screen's monitors as the server reports them.
    QList<XMonitor> monitors();

    // Asks the window manager to close the window, as its close button does (_NET_CLOSE_WINDOW); on a
    // bare server the test asks the window itself, as a window manager would (WM_DELETE_WINDOW).
    void closeWindow(unsigned long id);
    // A window of another program (here, the test's own) over `area` of the screen, handed to the
    // window manager as any program's window is and titled `title`; its id. It stays until the desktop
    // stops.
    unsigned long otherProgramWindow(QRect area, const QString& title);
    // What the keys that reached such a window so far typed, in order (letters and digits; other keys
    // by their names in brackets).
    QString typedInto(unsigned long id);
    // The user moves the keyboard to the window `id` of another program: a click into it where a window
    // manager hands the keyboard over on a click; without one, that program takes the keyboard itself.
    bool moveKeyboardTo(unsigned long id);
    // Another program (here, the test's own) puts the keyboard where it likes past any window manager,
    // as a script does (XSetInputFocus, xdotool windowfocus): into the window `id`, the root window
    // (rootWindow()), no window (kNoWindow) or whichever window the pointer is over (kPointerRoot).
    static constexpr unsigned long kNoWindow = 0;
    static constexpr unsigned long kPointerRoot = 1;
    bool putKeyboardFromOutside(unsigned long id);
    unsigned long rootWindow();
    // The user brings the window `id` back from the taskbar (a pager's request to the window manager,
    // as xdotool windowactivate sends it), which hands it the keyboard without a click into the window;
    // without a manager, a script puts the keyboard there (xdotool windowfocus).
    bool activateFromTaskbar(unsigned long id);
    // True once the program and the window manager have done what they were asked before the call
    // (the program's own requests to the window manager included): the program answers two pings in a
    // row, as it reads them between the rest of its work, and then the window manager answers a
    // request about a window of the test's own (`ownWindow`, from otherProgramWindow()).
    bool caughtUp(unsigned long programWindow, unsigned long ownWindow);
    // True once a click made before the call has reached the program's window `programWindow` and the
    // program has done what it does on it (a text box it went into has the program's keyboard). A
    // window manager that is to raise a window or hand it the keyboard on a click holds the pointer
    // until it has seen the click, and passes the click on only then; keys are not held meanwhile, so
    // a key typed before the click is passed on reaches the program first and goes wherever its
    // keyboard was.
    bool clickLanded(unsigned long programWindow);
    // Asks the window manager to minimise the window, as its minimise button does (WM_CHANGE_STATE).
    bool minimize(unsigned long id);
    // Another program (here, the test's own) raises the top-level window `id` over every other, as a
    // task switcher or a script (xdotool windowraise) does where no window manager stands between;
    // the server has done it when the call returns.
    bool raiseFromOutside(unsigned long id);
    // The same program lowers the top-level window `id` under every other (xdotool windowlower).
    bool lowerFromOutside(unsigned long id);
    // The same program raises the lowest window that another covers over every other
    // (XCirculateSubwindowsUp of the root window), which the server reports as a circulation, not as
    // a change of place.
    bool circulateUpFromOutside();

    // ---- Input (xdotool)
    // Each returns whether xdotool did it; when not, the test has failed already with the reason.
    bool click(QPoint rootPos, int button = 1);
    bool movePointer(QPoint rootPos);
    // A click at a point of a window, in its own coordinates, once the screen shows the window there
    // (its frame mapped, no other window over the point).
    bool clickIn(const XWindow& w, QPoint local, int button = 1);
    bool typeText(const QString& text);
    bool key(const QString& keysym);

    // ---- Waiting
    // Polls `condition` until it holds or `ms` milliseconds pass; the result of the last poll.
    static bool waitUntil(const std::function<bool()>& condition, int ms = kWaitMs);

    // How the window `id` shows on the screen now. The first call keeps the window's contents apart
    // from the screen from then on (the server still shows them as before); on a server without the
    // Composite extension the test fails.
    XPaint paint(unsigned long id);
    // The same over `part` of the screen alone (root coordinates): the pixels of the window's inside
    // that lie within it.
    XPaint paint(unsigned long id, const QRect& part);
    // A black window of another program (here, the test's own) over `area` of the screen, outside the
    // window manager's hands; its id, for removeCover.
    unsigned long cover(QRect area);
    void removeCover(unsigned long id);

    // The whole screen as the server shows it now; a null image without a server.
    QImage picture();
    // A picture of the whole screen, read from the server itself, for looking at a failure.
    bool screenshot(const QString& path);

private:
    Start fail(Start kind, const QString& why);
    Start startWindowManager(const QString& name);
    // The arguments and environment that start the window manager `name` on a configuration of the
    // suite's own, written into the desktop's home: no wallpaper helper, no first-run dialog, nothing
    // of the user's.
    QStringList prepareWindowManager(const QString& name, QProcessEnvironment& env);
    // How many windows the program has made, mapped and had managed, for report().
    QString programWindowsReport();
    // raiseFromOutside and lowerFromOutside, from the test's own connection.
    bool restackFromOutside(unsigned long id, bool raise);
    // The window manager's stacking list (_NET_CLIENT_LIST_STACKING); empty without a manager that
    // runs.
    QList<unsigned long> managersStacking();
    // Gives a process started here the desktop's environment and ends it with the test process.
    void prepare(QProcess& p) const;
    // Runs an X tool on the desktop to its end; false when it did not end well, with what it said
    // in `why`.
    bool runTool(const QString& program, const QStringList& args, int ms = kWaitMs, QString* why = nullptr);
    // xdotool with `args`; a failure of it is a failure of the test, with the tool's words.
    bool xdotool(const QStringList& args);
    void stopProcess(QProcess& p);
    // The program's windows in the server's stacking order, lowest first, for a window manager that
    // keeps no stacking list of its own (xfwm4 before its first restacking) or none at all.
    QList<unsigned long> serverOrder();
    // Whether the top-level window `w` (a frame of the window manager, or a window of its own) holds a
    // window of the program.
    bool holdsProgramWindow(unsigned long w);

    QString m_why;
    QString m_display;
    QSize m_screen;
    QTemporaryDir m_home;
    // The environment of everything started on the desktop: this process's own, with DISPLAY, HOME
    // and XDG_CONFIG_HOME of the desktop.
    QProcessEnvironment m_env;
    QString m_wmName;
    bool m_wmKilled = false;
    QProcess m_server;
    QProcess m_wm;
    QProcess m_bus; // a session bus of the desktop's own, for a window manager that needs one
    QProcess m_panel;
    QProcess m_compositor;
    QProcess m_program;
    QByteArray m_programOutput;
    bool m_programStarted = false;
    QMap<QString, QString> m_programEnv;
    void* m_x = nullptr; // Display*
    QList<unsigned long> m_ownContents; // windows whose contents the server keeps apart for paint()
    // The keys each window of the test's own from otherProgramWindow() received, read so far.
    QMap<unsigned long, QString> m_typed;
    // Reads the keys the server reported to those windows.
    void readTypedKeys();
};

} // namespace testsupport

// Starts `desk` on a screen of `size` (and optional monitors); the test skips when a tool is missing
// and fails when the desktop does not come up.
#define START_X_DESKTOP(desk, ...)                                                                    \
    do {                                                                                              \
        const auto started_ = (desk).start(__VA_ARGS__);                                              \
        if (started_ == ::testsupport::XDesktop::Start::Missing)                                      \
            GTEST_SKIP() << (desk).why().toStdString();                                               \
        ASSERT_EQ(started_, ::testsupport::XDesktop::Start::Ready) << (desk).why().toStdString();     \
    } while (false)
