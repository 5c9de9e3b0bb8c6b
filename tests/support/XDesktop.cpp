/*
 * Runs a private X desktop for end-to-end tests of the program: an Xvfb server (through
 * startPrivateXServer), optional xrandr monitors, a chosen window manager, and then the program
 * itself, all with one environment (m_env) naming the display and a temporary home. A separate
 * Xlib connection of the harness (m_x) reads what the server and the window manager publish, such
 * as client lists, stacking, frame extents, hints and states, into XWindow values. It also sends
 * pings, close requests and restacks, while pointer and keyboard input goes through xdotool.
 * start() must come before anything that uses m_x or the display, and startProgram() before the
 * window queries, which give nothing while the program is not running. The server, bus, window
 * manager, compositor, panel and program are QProcess members that the destructor stops, the
 * program first and the server last.
 */
#include "XDesktop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegion>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstring>

#include "TestSupport.h"
#include "platform/store/RegistryStore.h"
#include "services/RegEdit.h"

#ifdef TALVIRA_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif
#ifdef TALVIRA_HAVE_XCOMPOSITE
#include <X11/extensions/Xcomposite.h>
#endif

namespace testsupport {

namespace {

#ifdef TALVIRA_HAVE_X11
// m_x is held untyped, and every use here casts it back through this function.
Display* dpy(void* x) { return static_cast<Display*>(x); }

// The children of `w`, lowest in the stacking order first, and its parent; false when the server
// no longer knows the window.
bool queryTree(Display* d, Window w, QList<Window>& children, Window* parent = nullptr)
{
    Window root = None, up = None, *list = nullptr;
    unsigned int count = 0;
    children.clear();
    // children is cleared first, so a failed query leaves it empty instead of holding the children
    // of a window asked about earlier.
    if (!XQueryTree(d, w, &root, &up, &list, &count))
        return false;
    for (unsigned int i = 0; i < count; ++i)
        children.append(list[i]);
    if (list)
        XFree(list);
    if (parent)
        *parent = up;
    return true;
}

// A property of 32-bit items (windows, atoms, cardinals) as a list.
QList<unsigned long> longsProperty(Display* d, Window w, const char* name, Atom type)
{
    // The length asked for is in 32-bit units, so at most 4096 items are read; a missing property,
    // one of another type than `type`, or one not of format 32 gives an empty list.
    QList<unsigned long> out;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 4096, False, type, &actual, &format, &count,
                           &after, &data) == Success
        && data && format == 32) {
        // Xlib hands format-32 items to its client as longs, whatever the width of long, so they
        // are read as unsigned long and not as 32-bit words.
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i)
            out.append(items[i]);
    }
    if (data)
        XFree(data);
    return out;
}

// An 8-bit property as UTF-8 text, read up to 65536 32-bit units long; empty when it is absent, of
// another type or not of format 8.
QString stringProperty(Display* d, Window w, const char* name, Atom type)
{
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QString out;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 65536, False, type, &actual, &format, &count,
                           &after, &data) == Success
        && data && format == 8)
        out = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
    if (data)
        XFree(data);
    return out;
}

// The atom's name, or an empty string when the server gives none; the server's copy is freed here.
QString atomName(Display* d, Atom a)
{
    char* name = XGetAtomName(d, a);
    const QString out = name ? QString::fromLatin1(name) : QString();
    if (name)
        XFree(name);
    return out;
}

// Errors of requests about windows that vanished in between are expected, not fatal.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }
#endif

// Where the build puts the program under test; start() fails with Failed, not Missing, when
// nothing is there.
QString programBinary() { return binDir() + QStringLiteral("/talvira"); }

} // namespace

XDesktop::XDesktop() = default;

// The program goes first, while its display still stands. The harness's own connection is closed
// before the processes it watches are stopped, and the server goes last, after every client of it.
XDesktop::~XDesktop()
{
    stopProgram();
#ifdef TALVIRA_HAVE_X11
    if (m_x)
        XCloseDisplay(dpy(m_x));
#endif
    m_x = nullptr;
    stopProcess(m_panel);
    stopProcess(m_compositor);
    stopProcess(m_wm);
    stopProcess(m_bus);
    stopProcess(m_server);
}

// Keeps `why` for the caller to show and returns `kind`, so each failing step can end with a
// single return.
XDesktop::Start XDesktop::fail(Start kind, const QString& why)
{
    m_why = why;
    return kind;
}

// m_env stays empty until start() knows the display, so the server itself runs with the inherited
// environment and each later process gets the desktop's. endWithThisProcess ties each process to
// the life of the test process.
void XDesktop::prepare(QProcess& p) const
{
    if (!m_env.isEmpty())
        p.setProcessEnvironment(m_env);
    endWithThisProcess(p);
}

// Checks every tool first (Missing when one is absent), then the program and the temporary home
// (Failed), then starts the server, opens the harness's connection, lays out the monitors and
// starts the window manager; any step that fails ends the start with `why` set.
XDesktop::Start XDesktop::start(QSize screen, const QList<XMonitor>& monitors, const QString& windowManager)
{
#ifndef TALVIRA_HAVE_X11
    Q_UNUSED(screen);
    Q_UNUSED(monitors);
    Q_UNUSED(windowManager);
    return fail(Start::Missing, QStringLiteral("built without X11"));
#else
    QStringList tools = { QStringLiteral("Xvfb"), QStringLiteral("xdotool"), QStringLiteral("xrandr") };
    if (windowManager != QLatin1String("none"))
        tools << windowManager;
    // xfwm4 gets its settings over a session bus, so that bus's daemon must be installed too.
    if (windowManager == QLatin1String("xfwm4"))
        tools << QStringLiteral("dbus-daemon");
    for (const QString& tool : tools) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return fail(Start::Missing, tool + QStringLiteral(" is not installed"));
    }
    if (!QFile::exists(programBinary()))
        return fail(Start::Failed, QStringLiteral("no program at ") + programBinary());
    if (!m_home.isValid())
        return fail(Start::Failed, QStringLiteral("no temporary folder"));
    // The configuration folder the program reads its settings from, made before presetSettings or
    // the program can need it.
    QDir().mkpath(configDir());
    m_screen = screen;

    prepare(m_server);
    QString why;
    // -nolisten tcp keeps the server to local connections and -noreset stops it from resetting
    // when its last client leaves; the screen is 24 bits deep, for example 1280x1024x24.
    m_display = startPrivateXServer(m_server, { QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset"),
                                                QStringLiteral("-screen"), QStringLiteral("0"),
                                                QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()) },
                                    kWaitMs, &why);
    if (m_display.isEmpty())
        return fail(Start::Failed, why);
    // From here on every process started through prepare() sees this display and the fresh home in
    // place of the test's own.
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert(QStringLiteral("DISPLAY"), m_display);
    m_env.insert(QStringLiteral("HOME"), homeDir());
    m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir());

    // The handler is process-wide, so requests about windows that went away meanwhile do not end
    // the test process.
    XSetErrorHandler(ignoreXErrors);
    m_x = XOpenDisplay(m_display.toLatin1().constData());
    if (!m_x)
        return fail(Start::Failed, QStringLiteral("cannot open ") + m_display);

    if (!monitors.isEmpty()) {
        // The first monitor takes the server's one output, so that the output's own monitor goes.
        QString outputs;
        if (!runTool(QStringLiteral("xrandr"), { QStringLiteral("--query") }, kWaitMs, &outputs))
            return fail(Start::Failed, QStringLiteral("xrandr --query failed: ") + outputs);
        // With no connected output in the listing, the first monitor is given the output "none",
        // as the others are.
        QString output = QStringLiteral("none");
        for (const QString& line : outputs.split(u'\n')) {
            if (line.contains(QLatin1String(" connected"))) {
                output = line.section(u' ', 0, 0);
                break;
            }
        }
        for (qsizetype i = 0; i < monitors.size(); ++i) {
            const XMonitor& m = monitors.at(i);
            // Physical size for about 96 dots an inch.
            const QString geometry = QStringLiteral("%1/%2x%3/%4+%5+%6")
                                         .arg(m.geometry.width()).arg(m.geometry.width() * 254 / 960)
                                         .arg(m.geometry.height()).arg(m.geometry.height() * 254 / 960)
                                         .arg(m.geometry.x()).arg(m.geometry.y());
            QString why;
            // A "*" before the name makes that monitor the primary one.
            if (!runTool(QStringLiteral("xrandr"), { QStringLiteral("--setmonitor"), (m.primary ? QStringLiteral("*") : QString()) + m.name,
                                                     geometry, i == 0 ? output : QStringLiteral("none") }, kWaitMs, &why))
                return fail(Start::Failed, QStringLiteral("xrandr --setmonitor failed: ") + why);
        }
    }
    // The window manager starts only after the monitors are set, so it reads the final layout.
    return startWindowManager(windowManager);
#endif
}

// Gives the arguments the manager `name` is started with, and adds to `env` what it needs; a
// manager not named here gets no arguments and no extra variables.
QStringList XDesktop::prepareWindowManager(const QString& name, QProcessEnvironment& env)
{
    // Every manager reads its settings under the desktop's fresh home and runs without its session
    // manager or its compositor; icewm and openbox need nothing more.
    const QString folder = m_home.path() + QStringLiteral("/wm");
    QDir().mkpath(folder);
    // Gives the file's path even when it could not be written, so the arguments are the same
    // either way.
    const auto write = [&](const QString& file, const QByteArray& text) {
        QFile f(folder + u'/' + file);
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
        return f.fileName();
    };
    if (name == QLatin1String("fluxbox")) {
        // A style with a plain background colour, which fluxbox sets itself: a picture would go to its
        // wallpaper helper, which shows a message box on the desktop when it finds no setter. The
        // folder of its own settings exists, so fluxbox takes it for no first start.
        QDir().mkpath(m_home.path() + QStringLiteral("/.fluxbox"));
        const QString style = write(QStringLiteral("fluxbox-style"), "background: flat solid\nbackground.color: #3a4f6a\n");
        const QString empty = write(QStringLiteral("fluxbox-empty"), "");
        // Every other file the settings point at is empty, and the empty root command leaves the
        // background to the style.
        const QString init = write(QStringLiteral("fluxbox-init"),
                                   "session.configVersion: 13\n"
                                   "session.styleFile: " + style.toUtf8() + "\n"
                                   "session.styleOverlay: " + empty.toUtf8() + "\n"
                                   "session.menuFile: " + empty.toUtf8() + "\n"
                                   "session.keyFile: " + empty.toUtf8() + "\n"
                                   "session.appsFile: " + empty.toUtf8() + "\n"
                                   "session.screen0.rootCommand:\n");
        return { QStringLiteral("-rc"), init };
    }
    if (name == QLatin1String("openbox"))
        return { QStringLiteral("--sm-disable") };
    if (name == QLatin1String("metacity")) {
        // Its settings in memory, on their defaults.
        env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        return { QStringLiteral("--no-composite"), QStringLiteral("--sm-disable") };
    }
    if (name == QLatin1String("xfwm4")) {
        // Its settings come from a settings service on the session bus: a bus of the desktop's own,
        // whose end ends the service too, and no accessibility bus.
        env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        prepare(m_bus);
        m_bus.setProcessChannelMode(QProcess::SeparateChannels);
        // "--print-address 1" makes the daemon write its bus address on its standard output, read
        // below.
        m_bus.start(QStringLiteral("dbus-daemon"), { QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                     QStringLiteral("--print-address"), QStringLiteral("1") });
        QByteArray address;
        const QDeadlineTimer deadline(kWaitMs);
        // Reads until a whole line has come, the deadline has passed or the daemon has ended; an
        // address never read leaves DBUS_SESSION_BUS_ADDRESS empty for the manager.
        while (m_bus.waitForStarted(kWaitMs) && !address.contains('\n') && !deadline.hasExpired()
               && m_bus.state() == QProcess::Running) {
            m_bus.waitForReadyRead(50);
            address += m_bus.readAllStandardOutput();
        }
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(address.trimmed()));
        return { QStringLiteral("--compositor=off"), QStringLiteral("--sm-client-disable") };
    }
    return {};
}

// "none" leaves the screen unmanaged and counts as ready; any other manager is ready only once it
// both names its check window and has taken on a window of the harness.
XDesktop::Start XDesktop::startWindowManager(const QString& name)
{
#ifdef TALVIRA_HAVE_X11
    m_wmName = name;
    if (name == QLatin1String("none"))
        return Start::Ready;
    prepare(m_wm);
    // A copy, so the bus address and the settings backend reach the manager but not the program,
    // which starts from m_env.
    QProcessEnvironment env = m_env;
    const QStringList args = prepareWindowManager(name, env);
    // prepare() has set m_env already; this replaces it with the copy carrying the manager's own
    // variables.
    m_wm.setProcessEnvironment(env);
    m_wm.setProcessChannelMode(QProcess::MergedChannels);
    m_wm.start(name, args);
    if (!m_wm.waitForStarted(kWaitMs))
        return fail(Start::Failed, name + QStringLiteral(" did not start"));
    // The manager names its check window on the root window once it manages the screen.
    Display* d = dpy(m_x);
    const bool up = waitUntil([&] {
        return m_wm.state() == QProcess::Running
            && !longsProperty(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).isEmpty();
    });
    if (!up)
        return fail(Start::Failed, name + QStringLiteral(" did not come up: ") + QString::fromLocal8Bit(m_wm.readAll()));
    // A manager names its check window before it has finished starting, and a window mapped in that
    // moment can be dropped (openbox): the desktop is ready once the manager has taken on a window of
    // the harness's own, mapped again while it is not taken.
    const Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(d, probe);
    XFlush(d);
    int asked = 0;
    const bool managing = waitUntil([&] {
        if (longsProperty(d, DefaultRootWindow(d), "_NET_CLIENT_LIST", XA_WINDOW).contains(probe))
            return true;
        // Each poll takes about 20 ms, so the probe is mapped again about every fifth of a second
        // until the manager lists it.
        if (++asked % 10 == 0) {
            XMapWindow(d, probe);
            XFlush(d);
        }
        return false;
    });
    // The probe is removed whatever the outcome, so it never shows among the windows a test later
    // looks at.
    XDestroyWindow(d, probe);
    XSync(d, False);
    if (!managing)
        return fail(Start::Failed, name + QStringLiteral(" took on no window: ") + QString::fromLocal8Bit(m_wm.readAll()));
    return Start::Ready;
#else
    return fail(Start::Missing, name + QStringLiteral(": built without X11"));
#endif
}

QRect XDesktop::workArea()
{
#ifdef TALVIRA_HAVE_X11
    // Empty when there is no connection or the root carries no _NET_WORKAREA.
    if (!m_x)
        return {};
    Display* d = dpy(m_x);
    // The sync makes the property read reflect every request sent before.
    XSync(d, False);
    const QList<unsigned long> area = longsProperty(d, DefaultRootWindow(d), "_NET_WORKAREA", XA_CARDINAL);
    if (area.size() >= 4)
        return QRect(int(area.at(0)), int(area.at(1)), int(area.at(2)), int(area.at(3)));
#endif
    return {};
}

// False when there is no desktop, no xcompmgr, or no owner of the screen's compositing-manager
// selection (_NET_WM_CM_S0) within kWaitMs.
bool XDesktop::startCompositor()
{
#ifdef TALVIRA_HAVE_X11
    if (!m_x || QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty())
        return false;
    prepare(m_compositor);
    m_compositor.setProcessChannelMode(QProcess::MergedChannels);
    m_compositor.start(QStringLiteral("xcompmgr"), {});
    if (!m_compositor.waitForStarted(kWaitMs))
        return false;
    Display* d = dpy(m_x);
    const Atom selection = XInternAtom(d, "_NET_WM_CM_S0", False);
    return waitUntil([&] { return m_compositor.state() == QProcess::Running && XGetSelectionOwner(d, selection) != None; });
#else
    return false;
#endif
}

bool XDesktop::setTopPanel(int height)
{
    // A height of zero or less removes the panel; a running panel is given the new height as a
    // line on its input; otherwise a new panel starts with the height as its argument.
    if (height <= 0) {
        // The end of its input ends it, as its display going away would.
        m_panel.closeWriteChannel();
        // A panel that does not end on its own within kWaitMs is terminated, and killed after that
        // if need be.
        if (!m_panel.waitForFinished(kWaitMs))
            stopProcess(m_panel);
    } else if (m_panel.state() == QProcess::Running) {
        m_panel.write(QByteArray::number(height) + '\n');
        m_panel.waitForBytesWritten(kWaitMs);
    } else {
        prepare(m_panel);
        m_panel.start(binDir() + QStringLiteral("/talvira_top_panel"), { QString::number(height) });
        if (!m_panel.waitForStarted(kWaitMs))
            return false;
    }
    // Done once the work area's top matches: setTopPanel(30) waits for a top of 30, and
    // setTopPanel(0) or a negative height for a top of 0.
    return waitUntil([&] { return workArea().top() == qMax(0, height); });
}

QString XDesktop::homeDir() const { return m_home.path(); }
QString XDesktop::configDir() const { return m_home.path() + QStringLiteral("/.config"); }

namespace {
// Runs `work` against the settings file of another configuration folder, then returns the test
// program's own store to its folder.
void withConfigFolder(const QString& folder, const std::function<void()>& work)
{
    // The test process's store reads XDG_CONFIG_HOME, so it is pointed at `folder` and reloaded,
    // then pointed back and reloaded again, so that no setting written for the desktop stays
    // visible to the test's own store.
    const QByteArray own = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", folder.toUtf8());
    platform::reg::RegistryStore::instance().reload();
    work();
    qputenv("XDG_CONFIG_HOME", own);
    platform::reg::RegistryStore::instance().reload();
}
} // namespace

void XDesktop::presetSettings(const QMap<QString, QString>& values)
{
    // Written before the program starts, into the folder its XDG_CONFIG_HOME names, so it reads
    // them as its own stored settings.
    withConfigFolder(configDir(), [&] {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            RegEdit::WriteSetting(RegEdit::SettingsKey + it.key(), it.value());
    });
}

QString XDesktop::storedSetting(const QString& name)
{
    QString value;
    // Read through the desktop's folder, so it gives what the program stored there.
    withConfigFolder(configDir(), [&] { value = RegEdit::ReadSetting(RegEdit::SettingsKey + name); });
    return value;
}

// Taken into account at the next startProgram, after the desktop's own variables, so it can
// override them.
void XDesktop::setProgramEnv(const QString& name, const QString& value) { m_programEnv.insert(name, value); }

void XDesktop::setProgramClock(const QDateTime& at)
{
    // The program is given the time as ISO 8601 text, for example "2020-01-02T03:04:05".
    setProgramEnv(QStringLiteral("TALVIRA_FIXED_CLOCK"), at.toString(Qt::ISODate));
}

void XDesktop::moveProgramClock(const QDateTime& at)
{
    // The file's path reaches the program only through its environment, so the program must be
    // started after the first call for it to see the file.
    const QString path = m_home.filePath(QStringLiteral("program-clock"));
    setProgramEnv(QStringLiteral("TALVIRA_FIXED_CLOCK_FILE"), path);
    // Whole or not at all: the program may read the file at any moment.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(at.toString(Qt::ISODate).toLatin1()) < 0 || !file.commit())
        ADD_FAILURE() << "the program's clock could not be moved: " << file.errorString().toStdString();
}

bool XDesktop::startProgram(const QStringList& args)
{
    QProcessEnvironment env = m_env;
    // Forces the X platform plugin and takes WAYLAND_DISPLAY away, so the program opens the
    // private display even on a Wayland session.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // The test's own scale factor does not reach the program; m_programEnv is applied after this,
    // so a test can still give it one.
    env.remove(QStringLiteral("QT_SCALE_FACTOR"));
    for (auto it = m_programEnv.cbegin(); it != m_programEnv.cend(); ++it)
        env.insert(it.key(), it.value());
    prepare(m_program);
    m_program.setProcessEnvironment(env);
    m_program.setWorkingDirectory(homeDir());
    m_program.setProcessChannelMode(QProcess::MergedChannels);
    // Output from an earlier run is dropped, and m_programStarted lets report() tell a program
    // never started from one that ended.
    m_programOutput.clear();
    m_programStarted = true;
    m_program.start(programBinary(), args);
    // False only when the process did not start within kWaitMs; whether it keeps running is asked
    // through programRunning.
    return m_program.waitForStarted(kWaitMs);
}

bool XDesktop::programRunning() const { return m_program.state() == QProcess::Running; }

// readAll consumes what it reads, so the output is gathered in m_programOutput and each call gives
// everything written since the start.
QString XDesktop::programOutput()
{
    // A program that never started has no output to read.
    if (m_program.isOpen())
        m_programOutput += m_program.readAll();
    return QString::fromLocal8Bit(m_programOutput);
}

// True only when `condition` held while the program still ran; the program ending first ends the
// wait at once with false, instead of after `ms`.
bool XDesktop::waitWhileRunning(const std::function<bool()>& condition, int ms)
{
    bool ended = false;
    const bool held = waitUntil([&] {
        // The condition is tried before the program's state, so a condition that holds in the same
        // poll as the end still counts.
        if (condition())
            return true;
        ended = !programRunning();
        return ended;
    }, ms);
    return held && !ended;
}

// One line of text for a failure message: the program's state (with its windows when it runs),
// whether the window manager runs, and everything the program wrote.
std::string XDesktop::report()
{
    QString out;
    if (programRunning())
        out = QStringLiteral("the program runs") + programWindowsReport();
    else if (!m_programStarted)
        out = QStringLiteral("the program was not started");
    else if (m_program.error() == QProcess::FailedToStart)
        out = QStringLiteral("the program did not start: ") + m_program.errorString();
    else if (m_program.exitStatus() == QProcess::CrashExit)
        // On a crash QProcess keeps the signal where the exit code would be.
        out = QStringLiteral("the program was killed by signal %1 (%2)")
                  .arg(m_program.exitCode())
                  .arg(QString::fromLocal8Bit(strsignal(m_program.exitCode())));
    else
        out = QStringLiteral("the program ended with exit code %1").arg(m_program.exitCode());
    if (!m_wmName.isEmpty())
        out += m_wm.state() == QProcess::Running ? QStringLiteral("; %1 runs").arg(m_wmName)
                                                   : QStringLiteral("; %1 does not run").arg(m_wmName);
    const QString output = programOutput();
    out += output.trimmed().isEmpty() ? QStringLiteral("; the program wrote nothing")
                                      : QStringLiteral("; the program wrote:\n") + output;
    return out.toStdString();
}

void XDesktop::stopProgram() { stopProcess(m_program); }

// Sends `sig` and waits for the end. True only for a normal exit with code 0; a program that does
// not end within kWaitMs is killed and the call gives false.
bool XDesktop::endProgramWith(int sig)
{
    if (m_program.state() != QProcess::Running)
        return false;
    ::kill(pid_t(m_program.processId()), sig);
    if (!m_program.waitForFinished(kWaitMs)) {
        m_program.kill();
        m_program.waitForFinished(kWaitMs);
        return false;
    }
    return m_program.exitStatus() == QProcess::NormalExit && m_program.exitCode() == 0;
}

bool XDesktop::holdProgram(bool held)
{
    // SIGSTOP freezes the program, so it handles no events, and SIGCONT lets it go on; false when
    // it is not running or the signal could not be sent.
    return m_program.state() == QProcess::Running && ::kill(pid_t(m_program.processId()), held ? SIGSTOP : SIGCONT) == 0;
}

// The resident size from /proc: a line "VmRSS:    12345 kB" gives 12345; 0 when the program is not
// running or the line is missing.
qint64 XDesktop::programResidentKb() const
{
    if (m_program.state() != QProcess::Running)
        return 0;
    QFile status(QStringLiteral("/proc/%1/status").arg(m_program.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// SIGTERM first with five seconds to end, then SIGKILL and a wait of up to kWaitMs.
void XDesktop::stopProcess(QProcess& p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(kWaitMs);
    }
}

// Counts the program's windows among the root's children and, at depth 1, inside frames; a window
// is the program's when its _NET_WM_PID equals the program's process id.
QString XDesktop::programWindowsReport()
{
    QString out;
#ifdef TALVIRA_HAVE_X11
    if (!m_x)
        return out;
    // Top-level windows as the server has them, whether the window manager took them or not:
    // "none mapped" points at the program, "mapped but not managed" at the window manager.
    Display* d = dpy(m_x);
    XSync(d, False);
    const unsigned long pid = static_cast<unsigned long>(m_program.processId());
    int made = 0, mapped = 0;
    std::function<void(Window, int)> walk = [&](Window parent, int depth) {
        QList<Window> children;
        if (!queryTree(d, parent, children))
            return;
        for (Window child : children) {
            const QList<unsigned long> owner = longsProperty(d, child, "_NET_WM_PID", XA_CARDINAL);
            if (!owner.isEmpty() && owner.first() == pid) {
                ++made;
                XWindowAttributes attributes;
                if (XGetWindowAttributes(d, child, &attributes) && attributes.map_state != IsUnmapped)
                    ++mapped;
            } else if (depth == 0) {
                // Only windows that are not the program's own are searched, one level down, so a
                // program window's own children are not counted.
                walk(child, 1); // inside a frame of the window manager
            }
        }
    };
    walk(DefaultRootWindow(d), 0);
    // "managed" is the number of windows windows() finds, those on the manager's list or, without
    // a manager, the viewable top-level ones.
    out = QStringLiteral(" (top-level windows on the server: %1, mapped: %2, managed: %3)")
              .arg(made).arg(mapped).arg(windows().size());
#endif
    return out;
}

QList<XWindow> XDesktop::windows()
{
    QList<XWindow> out;
#ifdef TALVIRA_HAVE_X11
    // Empty while the program is not running, as its process id would match nothing.
    if (!m_x || m_program.state() != QProcess::Running)
        return out;
    Display* d = dpy(m_x);
    XSync(d, False);
    const unsigned long pid = static_cast<unsigned long>(m_program.processId());
    // xfwm4 publishes its stacking list only once the stacking first changes, and without a window
    // manager there is none (a killed one leaves its last): the server's own order.
    QList<unsigned long> stacking = managersStacking();
    if (stacking.isEmpty())
        stacking = serverOrder();
    // stackIndex is the position in that list, lowest first, so a larger index stands higher;
    // windows of other programs keep their places in the count.
    for (qsizetype i = 0; i < stacking.size(); ++i) {
        const QList<unsigned long> owner = longsProperty(d, stacking.at(i), "_NET_WM_PID", XA_CARDINAL);
        if (owner.isEmpty() || owner.first() != pid)
            continue;
        // A window the server no longer knows gives an empty XWindow and is left out.
        XWindow w = window(stacking.at(i));
        if (!w)
            continue;
        w.stackIndex = int(i);
        out.append(w);
    }
#endif
    return out;
}

QList<unsigned long> XDesktop::serverOrder()
{
    // The window manager's list of the windows it manages, in no order (without one: every mapped
    // top-level window), put in the order of the server's top-level windows, each the frame of one.
    QList<unsigned long> out;
#ifdef TALVIRA_HAVE_X11
    // Called only by code that has checked m_x.
    Display* d = dpy(m_x);
    const bool bare = !hasWindowManager();
    const QList<unsigned long> managed = bare ? QList<unsigned long>()
                                              : longsProperty(d, DefaultRootWindow(d), "_NET_CLIENT_LIST", XA_WINDOW);
    // With a manager, looks for a window on its client list in the top-level and up to two levels
    // below it (frame, then client); without one, only the top-level itself is tried, for a
    // _NET_WM_PID.
    std::function<Window(Window, int)> client = [&](Window w, int depth) -> Window {
        if (bare ? !longsProperty(d, w, "_NET_WM_PID", XA_CARDINAL).isEmpty() : managed.contains(w))
            return w;
        if (depth == 2)
            return None;
        QList<Window> children;
        Window found = None;
        if (queryTree(d, w, children)) {
            for (qsizetype i = 0; i < children.size() && found == None; ++i)
                found = client(children[i], depth + 1);
        }
        return found;
    };
    QList<Window> children;
    if (queryTree(d, DefaultRootWindow(d), children)) {
        for (Window child : children) {
            XWindowAttributes attributes;
            // Only top-level windows that are viewable and not override-redirect, so menus,
            // tooltips and covers are not taken for program windows.
            if (!XGetWindowAttributes(d, child, &attributes) || attributes.map_state != IsViewable
                || attributes.override_redirect)
                continue;
            if (const Window c = client(child, bare ? 2 : 0))
                out.append(c);
        }
    }
#endif
    return out;
}

// An XWindow with no id when there is no desktop or the server no longer knows `id`.
XWindow XDesktop::window(unsigned long id)
{
    XWindow w;
#ifdef TALVIRA_HAVE_X11
    if (!m_x)
        return w;
    Display* d = dpy(m_x);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, id, &attributes))
        return w;
    Window child = None;
    int x = 0, y = 0;
    // The window's origin in root coordinates, through any frame it sits in.
    if (!XTranslateCoordinates(d, id, DefaultRootWindow(d), 0, 0, &x, &y, &child))
        return w;
    w.id = id;
    w.client = QRect(x, y, attributes.width, attributes.height);
    const QList<unsigned long> extents = longsProperty(d, id, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    w.viewable = attributes.map_state == IsViewable;
    w.framed = extents.size() == 4;
    // _NET_FRAME_EXTENTS is left, right, top, bottom: a client at 100,100 of 400x300 with extents
    // 4, 4, 24, 4 has a frame at 96,76 of 408x328.
    w.frame = extents.size() == 4 ? w.client.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]))
                                  : w.client;
    // _NET_WM_NAME as UTF-8 first, then the older WM_NAME of any type.
    w.title = stringProperty(d, id, "_NET_WM_NAME", XInternAtom(d, "UTF8_STRING", False));
    if (w.title.isEmpty())
        w.title = stringProperty(d, id, "WM_NAME", AnyPropertyType);
    Window parent = None;
    if (XGetTransientForHint(d, id, &parent))
        w.transientFor = parent;
    for (unsigned long a : longsProperty(d, id, "_NET_WM_STATE", XA_ATOM))
        w.states.append(atomName(d, a));
    const QList<unsigned long> types = longsProperty(d, id, "_NET_WM_WINDOW_TYPE", XA_ATOM);
    if (!types.isEmpty())
        w.type = atomName(d, types.first());
    // Computed per call, so a window that is neither in the manager's stacking list nor in the
    // server's order gets -1.
    QList<unsigned long> stacking = managersStacking();
    if (stacking.isEmpty())
        stacking = serverOrder();
    w.stackIndex = int(stacking.indexOf(id));
#else
    Q_UNUSED(id);
#endif
    return w;
}

// Waits for the program's window whose trimmed title equals `title` or contains it; an empty title
// asks for an untitled window. An empty XWindow when none came in `ms` or the program ended.
XWindow XDesktop::waitForWindow(const QString& title, int ms)
{
    XWindow found;
    const QString wanted = title.trimmed();
    waitWhileRunning([&] {
        for (const XWindow& w : windows()) {
            const QString t = w.title.trimmed();
            if (t == wanted || (!wanted.isEmpty() && t.contains(wanted)) || (wanted.isEmpty() && t.isEmpty())) {
                found = w;
                return true;
            }
        }
        return false;
    }, ms);
    return found;
}

// Filled from WM_NORMAL_HINTS; valid stays false without a desktop or without the property, and
// each size stays as constructed unless its flag is set.
XSizeHints XDesktop::sizeHints(unsigned long id)
{
    XSizeHints out;
#ifdef TALVIRA_HAVE_X11
    if (!m_x)
        return out;
    ::XSizeHints hints {};
    long supplied = 0;
    if (!XGetWMNormalHints(dpy(m_x), id, &hints, &supplied))
        return out;
    out.valid = true;
    out.userPosition = hints.flags & USPosition;
    out.programPosition = hints.flags & PPosition;
    out.position = QPoint(hints.x, hints.y);
    if (hints.flags & PMinSize)
        out.minSize = QSize(hints.min_width, hints.min_height);
    if (hints.flags & PMaxSize)
        out.maxSize = QSize(hints.max_width, hints.max_height);
    out.hasBaseSize = hints.flags & PBaseSize;
    if (out.hasBaseSize)
        out.baseSize = QSize(hints.base_width, hints.base_height);
    if (hints.flags & PResizeInc)
        out.increment = QSize(hints.width_inc, hints.height_inc);
#else
    Q_UNUSED(id);
#endif
    return out;
}

bool XDesktop::answersPing(unsigned long id, int ms)
{
#ifdef TALVIRA_HAVE_X11
    // A connection of its own, so that the answer is not taken from another reader's events.
    Display* d = XOpenDisplay(m_display.toLatin1().constData());
    if (!d)
        return false;
    const Window root = DefaultRootWindow(d);
    // An answered ping is sent back to the root window, so this connection asks for the root's
    // substructure events to receive it.
    XSelectInput(d, root, StructureNotifyMask | SubstructureNotifyMask);
    static long serial = 0;
    // A time stamp distinct on each call, 1001 on the first and 1002 on the second, so an answer
    // to an earlier ping is not taken for this one.
    const long mark = ++serial + 1000;
    XEvent e {};
    e.xclient.type = ClientMessage;
    e.xclient.window = Window(id);
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "_NET_WM_PING", False));
    e.xclient.data.l[1] = mark;
    e.xclient.data.l[2] = long(id);
    XSendEvent(d, Window(id), False, NoEventMask, &e);
    XSync(d, False);
    const bool answered = waitUntil([&] {
        XEvent got;
        while (XCheckTypedWindowEvent(d, root, ClientMessage, &got)) {
            // Only an answer with this call's stamp and this window counts; other client messages
            // on the root are read and dropped.
            if (got.xclient.data.l[1] == mark && Window(got.xclient.data.l[2]) == Window(id))
                return true;
        }
        return false;
    }, ms);
    XCloseDisplay(d);
    return answered;
#else
    Q_UNUSED(id);
    Q_UNUSED(ms);
    return false;
#endif
}

// The window the server gives the keyboard focus to; it can also be None or PointerRoot, and 0
// without a desktop.
unsigned long XDesktop::focusWindow()
{
#ifdef TALVIRA_HAVE_X11
    if (!m_x)
        return 0;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(dpy(m_x), &focus, &revert);
    return focus;
#else
    return 0;
#endif
}

// Climbs the parents of `id` to the window just below the root: the frame a manager put it in, or
// the window itself without one; 0 when a window on the way is gone.
unsigned long XDesktop::topLevel(unsigned long id)
{
#ifdef TALVIRA_HAVE_X11
    if (!m_x)
        return 0;
    Display* d = dpy(m_x);
    Window top = Window(id);
    QList<Window> children;
    for (;;) {
        Window up = None;
        if (!queryTree(d, top, children, &up))
            return 0;
        if (up == DefaultRootWindow(d) || up == None)
            return top;
        top = up;
    }
#else
    Q_UNUSED(id);
    return 0;
#endif
}

// The root's child that holds the point, as the server stacks them, or 0 when only the root is
// there.
unsigned long XDesktop::topLevelAt(QPoint rootPos)
{
#ifdef TALVIRA_HAVE_X11
    if (!m_x)
        return 0;
    Display* d = dpy(m_x);
    const Window root = DefaultRootWindow(d);
    Window child = None;
    int x = 0, y = 0;
    if (!XTranslateCoordinates(d, root, root, rootPos.x(), rootPos.y(), &x, &y, &child))
        return 0;
    return child;
#else
    Q_UNUSED(rootPos);
    return 0;
#endif
}

QList<XMonitor> XDesktop::monitors()
{
    QList<XMonitor> out;
    QString listing;
    // An xrandr failure is recorded as a failure of the test and gives an empty list.
    if (!runTool(QStringLiteral("xrandr"), { QStringLiteral("--listmonitors") }, kWaitMs, &listing)) {
        ADD_FAILURE() << "xrandr --listmonitors: " << listing.toStdString();
        return out;
    }
    // " 0: +*R 1280/338x1440/381+1280+0  screen"
    static const QRegularExpression row(QStringLiteral(R"(^\s*\d+:\s+([+*]*)(\S+)\s+(\d+)/\d+x(\d+)/\d+\+(\d+)\+(\d+))"));
    for (const QString& line : listing.split(u'\n')) {
        const QRegularExpressionMatch m = row.match(line);
        // Group 1 holds the flags ("*" marks the primary), 2 the name, 3 and 4 the width and
        // height in pixels, 5 and 6 the position; the millimetre sizes are skipped.
        if (m.hasMatch())
            out.append({ m.captured(2),
                         QRect(m.captured(5).toInt(), m.captured(6).toInt(), m.captured(3).toInt(), m.captured(4).toInt()),
                         m.captured(1).contains(u'*') });
    }
    return out;
}

// With a manager, asks it through _NET_CLOSE_WINDOW on the root, as a pager would; without one the
// window is sent WM_DELETE_WINDOW directly, the request a manager would pass on.
void XDesktop::closeWindow(unsigned long id)
{
#ifdef TALVIRA_HAVE_X11
    if (!m_x)
        return;
    Display* d = dpy(m_x);
    XEvent e {};
    e.xclient.type = ClientMessage;
    e.xclient.window = id;
    e.xclient.message_type = XInternAtom(d, "_NET_CLOSE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = 2; // from a pager or tool, like a user's request
    if (!hasWindowManager()) {
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
        XSendEvent(d, Window(id), False, NoEventMask, &e);
        XFlush(d);
        return;
    }
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(d);
#else
    Q_UNUSED(id);
#endif
}

// A plain window of the harness's own that stands for another program's, titled `title`, at `area`
// and counting the keys typed into it; 0 without a desktop.
unsigned long XDesktop::otherProgramWindow(QRect area, const QString& title)
{
#ifdef TALVIRA_HAVE_X11
    if (!m_x)
        return 0;
    Display* d = dpy(m_x);
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), area.x(), area.y(), unsigned(area.width()),
                                         unsigned(area.height()), 0, BlackPixel(d, DefaultScreen(d)),
                                         WhitePixel(d, DefaultScreen(d)));
    const QByteArray name = title.toUtf8();
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(name.constData()), int(name.size()));
    // Its keys are counted, as an editor or a terminal shows what is typed.
    XSelectInput(d, w, KeyPressMask);
    // Registers the window with readTypedKeys, which reads key presses only for the windows named
    // here.
    m_typed.insert(w, QString());
    // It takes the keyboard when the window manager hands it over, as an editor or a terminal does.
    XWMHints hints {};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(d, w, &hints);
    // Where it was asked to stand, not where the window manager would place it.
    ::XSizeHints size {};
    size.flags = USPosition | USSize;
    size.x = area.x();
    size.y = area.y();
    size.width = area.width();
    size.height = area.height();
    XSetWMNormalHints(d, w, &size);
    XMapRaised(d, w);
    XSync(d, False);
    return w;
#else
    Q_UNUSED(area);
    Q_UNUSED(title);
    return 0;
#endif
}

// Gathers each registered window's key presses: a letter or digit adds its text, any other key its
// keysym's name in brackets, so typing "a", a space and Return gives "a[space][Return]".
void XDesktop::readTypedKeys()
{
#ifdef TALVIRA_HAVE_X11
    if (!m_x)
        return;
    Display* d = dpy(m_x);
    // The sync brings every key press the server has delivered so far into the queue before it is
    // searched.
    XSync(d, False);
    for (auto it = m_typed.begin(); it != m_typed.end(); ++it) {
        XEvent e {};
        while (XCheckTypedWindowEvent(d, Window(it.key()), KeyPress, &e)) {
            char text[16] = {};
            KeySym sym = NoSymbol;
            const int n = XLookupString(&e.xkey, text, int(sizeof text) - 1, &sym, nullptr);
            if (n > 0 && QChar::fromLatin1(text[0]).isLetterOrNumber())
                it.value() += QString::fromLatin1(text, n);
            else if (const char* name = XKeysymToString(sym))
                it.value() += QStringLiteral("[%1]").arg(QString::fromLatin1(name));
        }
    }
#endif
}

// Everything typed into `id` since it was made; empty for a window not made by otherProgramWindow.
QString XDesktop::typedInto(unsigned long id)
{
    readTypedKeys();
    return m_typed.value(id);
}

// Without a manager the focus is set directly; with one, a click in the middle of the window, once
// the manager has framed and shown it, lets the manager hand the keyboard over as for a user.
bool XDesktop::moveKeyboardTo(unsigned long id)
{
#ifdef TALVIRA_HAVE_X11
    if (!m_x || !id)
        return false;
    if (!hasWindowManager()) {
        XSetInputFocus(dpy(m_x), Window(id), RevertToParent, CurrentTime);
        XSync(dpy(m_x), False);
        return true;
    }
    // Where the window manager has put it, once it has framed and mapped it.
    XWindow w;
    if (!waitUntil([&] {
            w = window(id);
            return w.viewable && w.framed;
        })) {
        ADD_FAILURE() << "the window manager did not show the window " << id;
        return false;
    }
    // For a client of 400x300 the click lands at 200,150 inside it.
    return clickIn(w, QPoint(w.client.width() / 2, w.client.height() / 2));
#else
    Q_UNUSED(id);
    return false;
#endif
}

// The focus is set by the harness directly, whatever a window manager would decide.
bool XDesktop::putKeyboardFromOutside(unsigned long id)
{
#ifdef TALVIRA_HAVE_X11
    if (!m_x)
        return false;
    XSetInputFocus(dpy(m_x), Window(id), RevertToPointerRoot, CurrentTime);
    XSync(dpy(m_x), False);
    return true;
#else
    Q_UNUSED(id);
    return false;
#endif
}

unsigned long XDesktop::rootWindow()
{
#ifdef TALVIRA_HAVE_X11
    return m_x ? DefaultRootWindow(dpy(m_x)) : 0;
#else
    return 0;
#endif
}

bool XDesktop::activateFromTaskbar(unsigned long id)
{
    // With a manager, windowactivate asks it to activate the window; without one, windowfocus only
    // moves the keyboard focus.
    return xdotool({ QLatin1String(hasWindowManager() ? "windowactivate" : "windowfocus"), QString::number(id) });
}

// True once the program has dealt with everything it read before the call, and with a manager also
// once the manager has handled all requests sent before; false when a ping goes unanswered or the
// program ends.
bool XDesktop::caughtUp(unsigned long programWindow, unsigned long ownWindow)
{
#ifdef TALVIRA_HAVE_X11
    if (!m_x)
        return false;
    Display* d = dpy(m_x);
    const Window root = DefaultRootWindow(d);
    const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(d, "_NET_WM_PING", False);
    // A program answers a ping by sending it back to the root window, for the window manager.
    XWindowAttributes rootAttributes;
    XGetWindowAttributes(d, root, &rootAttributes);
    // The root's existing mask is kept and restored below, so only the harness's extra interest is
    // added and taken away.
    XSelectInput(d, root, rootAttributes.your_event_mask | StructureNotifyMask | SubstructureNotifyMask);
    bool answered = true;
    // What the program does on what it read before runs in the same turn of its work as reading it, or
    // in the turn after: the second answer comes after both.
    for (long round = 1; round <= 2; ++round) {
        XEvent e {};
        e.xclient.type = ClientMessage;
        e.xclient.window = programWindow;
        e.xclient.message_type = protocols;
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(ping);
        // Stamps 1 and 2, matched below with the window, so the answers of the two rounds cannot
        // be mixed.
        e.xclient.data.l[1] = round; // the time stamp, which the answer carries back
        e.xclient.data.l[2] = long(programWindow);
        XSendEvent(d, Window(programWindow), False, NoEventMask, &e);
        XFlush(d);
        answered = waitWhileRunning([&] {
            XEvent reply;
            while (XCheckTypedWindowEvent(d, root, ClientMessage, &reply)) {
                if (reply.xclient.message_type == protocols && Atom(reply.xclient.data.l[0]) == ping
                    && reply.xclient.data.l[1] == round && Window(reply.xclient.data.l[2]) == programWindow)
                    return true;
            }
            return false;
        });
        if (!answered)
            break;
    }
    // Nothing else here reads the events the root window brought meanwhile; the keys typed into the
    // test's own windows are read first.
    XSelectInput(d, root, rootAttributes.your_event_mask);
    readTypedKeys();
    XSync(d, True);
    if (!answered || !hasWindowManager())
        return answered;
    // The window manager reads its requests in the order they reached the server: once it has done
    // the test's, it has done the program's before it.
    const auto above = [&](bool on) {
        XEvent e {};
        e.xclient.type = ClientMessage;
        e.xclient.window = Window(ownWindow);
        e.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = on ? 1 : 0;
        e.xclient.data.l[1] = long(XInternAtom(d, "_NET_WM_STATE_ABOVE", False));
        e.xclient.data.l[3] = 2;
        XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XFlush(d);
        return waitUntil([&] { return window(ownWindow).hasState("_NET_WM_STATE_ABOVE") == on; });
    };
    // The state is always flipped, so the request changes something and the wait can see it done.
    return above(!window(ownWindow).hasState("_NET_WM_STATE_ABOVE"));
#else
    Q_UNUSED(programWindow);
    Q_UNUSED(ownWindow);
    return false;
#endif
}

// True once the manager has passed on a click it held and the program has handled it, shown by two
// answered pings; false when either part does not come within the waits.
bool XDesktop::clickLanded(unsigned long programWindow)
{
#ifdef TALVIRA_HAVE_X11
    if (!m_x)
        return false;
    Display* d = dpy(m_x);
    // The manager reads what reaches it in order and passes a click it holds on as it reads it: once
    // it has granted the resizing of a window of the test's own (never shown, so never its own to
    // manage), it has passed the click on. Without a manager the server resizes the window itself.
    const Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, 0);
    XResizeWindow(d, probe, 2, 2);
    XFlush(d);
    const bool passedOn = waitUntil([&] {
        Window root = None;
        int x = 0, y = 0;
        unsigned int width = 0, height = 0, border = 0, depth = 0;
        // The probe counts as resized once the server gives it a width of 2.
        return XGetGeometry(d, probe, &root, &x, &y, &width, &height, &border, &depth) && width == 2;
    });
    XDestroyWindow(d, probe);
    XSync(d, False);
    // The program reads the click before a ping sent after it, and has handled it by the second.
    return passedOn && answersPing(programWindow) && answersPing(programWindow);
#else
    Q_UNUSED(programWindow);
    return false;
#endif
}

// False, and a recorded failure, when xdotool fails.
bool XDesktop::minimize(unsigned long id) { return xdotool({ QStringLiteral("windowminimize"), QString::number(id) }); }

bool XDesktop::raiseFromOutside(unsigned long id) { return restackFromOutside(id, true); }

bool XDesktop::lowerFromOutside(unsigned long id) { return restackFromOutside(id, false); }

bool XDesktop::circulateUpFromOutside()
{
#ifdef TALVIRA_HAVE_X11
    if (!m_x) {
        ADD_FAILURE() << "a circulation with no desktop";
        return false;
    }
    // The server, or a manager holding the root's substructure redirect, raises the lowest mapped
    // child of the root that another child covers.
    XCirculateSubwindowsUp(dpy(m_x), DefaultRootWindow(dpy(m_x)));
    XSync(dpy(m_x), False);
    return true;
#else
    return false;
#endif
}

// The manager's bottom-to-top list; empty without a desktop or a running manager, and callers then
// use serverOrder.
QList<unsigned long> XDesktop::managersStacking()
{
#ifdef TALVIRA_HAVE_X11
    if (m_x && hasWindowManager())
        return longsProperty(dpy(m_x), DefaultRootWindow(dpy(m_x)), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
#endif
    return {};
}

bool XDesktop::killWindowManager()
{
#ifdef TALVIRA_HAVE_X11
    if (!m_x || m_wm.state() != QProcess::Running) {
        ADD_FAILURE() << "no window manager runs to be killed";
        return false;
    }
    Display* d = dpy(m_x);
    // The check window is read before the kill, as the server removes the manager's windows when
    // its connection closes.
    const QList<unsigned long> check = longsProperty(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    ::kill(pid_t(m_wm.processId()), SIGKILL);
    m_wm.waitForFinished(kWaitMs);
    // Set even when the wait below fails, so the harness no longer counts on the killed manager's
    // lists.
    m_wmKilled = true;
    // The server takes the manager's windows away, its check window among them, as it closes the
    // manager's connection, after it has put the windows the manager held back on the root window.
    const bool closed = waitUntil([&] {
        XWindowAttributes attributes;
        return check.isEmpty() || !XGetWindowAttributes(d, Window(check.first()), &attributes);
    });
    if (!closed)
        ADD_FAILURE() << m_wmName.toStdString() << " was killed, but the server still holds its windows";
    return closed && m_wm.state() != QProcess::Running;
#else
    return false;
#endif
}

// Points the root's _NET_SUPPORTING_WM_CHECK at a window of the harness's own while no manager
// runs; the window lives as long as the harness's connection and carries none of a manager's
// properties itself.
void XDesktop::leaveStaleAnnouncement()
{
#ifdef TALVIRA_HAVE_X11
    if (!m_x || hasWindowManager()) {
        ADD_FAILURE() << "a stale announcement where a window manager runs, or with no desktop";
        return;
    }
    Display* d = dpy(m_x);
    const Window other = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XChangeProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&other), 1);
    XSync(d, False);
#endif
}

// Restacks from the harness's connection, not through xdotool; when a manager holds the root's
// substructure redirect, a request about a top-level window goes to it.
bool XDesktop::restackFromOutside(unsigned long id, bool raise)
{
#ifdef TALVIRA_HAVE_X11
    if (!m_x || !id) {
        ADD_FAILURE() << "a restack of a window that is not there, or with no desktop";
        return false;
    }
    if (raise)
        XRaiseWindow(dpy(m_x), Window(id));
    else
        XLowerWindow(dpy(m_x), Window(id));
    XSync(dpy(m_x), False);
    return true;
#else
    Q_UNUSED(id);
    Q_UNUSED(raise);
    return false;
#endif
}

bool XDesktop::runTool(const QString& program, const QStringList& args, int ms, QString* why)
{
    // A tool run in the desktop's environment, tied to the test process's life; standard output
    // and error are merged into `why`.
    QProcess p;
    prepare(p);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    const bool finished = p.waitForFinished(ms);
    // Success is a normal exit with code 0 within `ms`; a program that could not start counts as
    // not finished and its error string goes into `why`.
    const bool ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (why) {
        *why = QString::fromLocal8Bit(p.readAll());
        if (!ok && !finished)
            *why += QStringLiteral(" (no end within %1 ms: %2)").arg(ms).arg(p.errorString());
        else if (!ok)
            *why += QStringLiteral(" (exit code %1)").arg(p.exitCode());
    }
    // A tool still running at the end of its time is stopped, so it never outlives the call.
    if (!finished)
        stopProcess(p);
    return ok;
}

// Any failure of xdotool is recorded in the test with its arguments and output, so callers only
// need the result.
bool XDesktop::xdotool(const QStringList& args)
{
    QString why;
    if (runTool(QStringLiteral("xdotool"), args, kWaitMs, &why))
        return true;
    ADD_FAILURE() << "xdotool " << args.join(u' ').toStdString() << ": " << why.toStdString();
    return false;
}

bool XDesktop::click(QPoint rootPos, int button)
{
    // The server handles the move before the click; "--sync" would wait for ever when the pointer
    // stands there already.
    return xdotool({ QStringLiteral("mousemove"), QString::number(rootPos.x()), QString::number(rootPos.y()),
                     QStringLiteral("click"), QString::number(button) });
}

bool XDesktop::movePointer(QPoint rootPos)
{
    return xdotool({ QStringLiteral("mousemove"), QString::number(rootPos.x()), QString::number(rootPos.y()) });
}

// Clicks at `local` from the client's top-left corner once the window shows there: for a client at
// 100,80, local 10,10 clicks 110,90. False, with a recorded failure, when the window is missing or
// something else shows at that point until kWaitMs passes.
bool XDesktop::clickIn(const XWindow& w, QPoint local, int button)
{
    if (!w) {
        ADD_FAILURE() << "a click into a window that is not there";
        return false;
    }
    // A user clicks a window where the screen shows it. The window manager maps a new window's frame
    // after it has put the window on its list, and takes a closed one off the list before its frame
    // goes: a click that came before the window shows at the point, or while a frame still stands
    // over it, would go to whatever shows there.
    const QPoint at = w.client.topLeft() + local;
    unsigned long there = 0;
    unsigned long own = 0;
    if (!waitUntil([&] {
            own = topLevel(w.id);
            there = topLevelAt(at);
            // The point counts as the window's once the top-level window the server finds there is
            // the one that holds it.
            return own != 0 && there == own;
        })) {
        ADD_FAILURE() << "the window " << w.id << " does not show at " << at.x() << "," << at.y()
                      << " to be clicked: the top-level window there is " << there << ", its own " << own;
        return false;
    }
    return click(at, button);
}

bool XDesktop::typeText(const QString& text)
{
    // 20 ms between keys, so the program can take each in turn.
    return xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text });
}

bool XDesktop::key(const QString& keysym) { return xdotool({ QStringLiteral("key"), keysym }); }

// The condition is tried before the deadline is checked, so it runs at least once even for ms 0;
// each pass handles this process's events for up to 5 ms and sleeps 15 ms, about 3,000 passes for
// kWaitMs.
bool XDesktop::waitUntil(const std::function<bool()>& condition, int ms)
{
    QDeadlineTimer deadline(ms);
    for (;;) {
        if (condition())
            return true;
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(15);
    }
}

bool XDesktop::holdsProgramWindow(unsigned long w)
{
#ifdef TALVIRA_HAVE_X11
    // Called by paint only after it has checked m_x.
    Display* d = dpy(m_x);
    const unsigned long pid = static_cast<unsigned long>(m_program.processId());
    // The window itself (without a window manager, or one of the program's own popups), or the client
    // inside a frame, one or two levels down.
    std::function<bool(Window, int)> holds = [&](Window at, int depth) {
        // The first window below `w` that carries a _NET_WM_PID decides: it holds the program's
        // window only when the pid is the program's; a window of another program ends that branch
        // of the search.
        const QList<unsigned long> owner = longsProperty(d, at, "_NET_WM_PID", XA_CARDINAL);
        if (!owner.isEmpty())
            return owner.first() == pid;
        QList<Window> children;
        if (depth == 2 || !queryTree(d, at, children))
            return false;
        return std::any_of(children.begin(), children.end(), [&](Window c) { return holds(c, depth + 1); });
    };
    // A program that does not run has a pid of 0, so nothing is held then.
    return pid != 0 && holds(Window(w), 0);
#else
    Q_UNUSED(w);
    return false;
#endif
}

// The whole screen, from the screen size start() was given.
XPaint XDesktop::paint(unsigned long id) { return paint(id, QRect(QPoint(0, 0), m_screen)); }

// Compares the window's own contents with the screen over `part` (root coordinates), pixel by
// pixel; all counts stay 0 without a desktop, for a window gone or not viewable, or where the
// window does not meet `part` on the screen.
XPaint XDesktop::paint(unsigned long id, const QRect& part)
{
    XPaint out;
#ifdef TALVIRA_HAVE_X11
    if (!m_x)
        return out;
    Display* d = dpy(m_x);
#ifdef TALVIRA_HAVE_XCOMPOSITE
    // Each window is redirected once; m_ownContents keeps those already done.
    if (!m_ownContents.contains(id)) {
        // Without this, reading the window reads the screen where the window stands, whatever stands
        // over it there, and a comparison of the two reads compares the same pixels. Automatic: the
        // server itself goes on showing the window as before.
        int event = 0, error = 0, major = 0, minor = 2;
        if (!XCompositeQueryExtension(d, &event, &error) || !XCompositeQueryVersion(d, &major, &minor)) {
            ADD_FAILURE() << "the X server has no Composite extension: a window's own contents cannot be told "
                             "from the screen";
            return out;
        }
        XCompositeRedirectWindow(d, Window(id), CompositeRedirectAutomatic);
        m_ownContents.append(id);
    }
#else
    ADD_FAILURE() << "built without the Composite library (libxcomposite-dev): a window's own contents cannot be "
                     "told from the screen";
    return out;
#endif
    XSync(d, False);
    const Window rootWindow = DefaultRootWindow(d);
    const XWindow w = window(id);
    if (!w || !w.viewable)
        return out;
    // Example: a client at -20,10 of 300x200 on a 1280x1024 screen, with the whole screen as part,
    // gives 0,10 of 280x200.
    const QRect shown = w.client.intersected(QRect(QPoint(0, 0), m_screen)).intersected(part);
    if (shown.isEmpty())
        return out;
    // What of the program stands over the window: the top-level windows above the one that holds it
    // (its frame, or itself without a window manager), in the server's order, lowest first, that hold
    // one of the program's windows. What anything else covers is a difference of the screen.
    const Window top = Window(topLevel(id));
    QList<Window> children;
    QRegion over;
    if (!queryTree(d, rootWindow, children))
        return out;
    bool above = false;
    // The root's children come lowest first, so only those after the window's top-level stand
    // above it.
    for (Window child : children) {
        if (child == top) {
            above = true;
            continue;
        }
        XWindowAttributes a;
        if (above && XGetWindowAttributes(d, child, &a) && a.map_state == IsViewable && a.c_class == InputOutput
            && holdsProgramWindow(child))
            over += QRect(a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width);
    }
    XImage* screen = XGetImage(d, rootWindow, shown.x(), shown.y(), unsigned(shown.width()), unsigned(shown.height()),
                               AllPlanes, ZPixmap);
    // The same area read from the window itself, in its own coordinates.
    XImage* own = XGetImage(d, Window(id), shown.x() - w.client.x(), shown.y() - w.client.y(), unsigned(shown.width()),
                            unsigned(shown.height()), AllPlanes, ZPixmap);
    if (screen && own) {
        // Only colour bits are compared, so padding bits of a pixel make no difference.
        const unsigned long rgb = screen->red_mask | screen->green_mask | screen->blue_mask;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                // Every pixel counts in pixels; a covered one counts only as covered; the others
                // count as differing when screen and window disagree, and as black when the screen
                // shows black.
                ++out.pixels;
                if (over.contains(shown.topLeft() + QPoint(x, y))) {
                    ++out.covered;
                    continue;
                }
                const unsigned long seen = XGetPixel(screen, x, y) & rgb;
                if (seen != (XGetPixel(own, x, y) & rgb))
                    ++out.differing;
                if (seen == 0)
                    ++out.black;
            }
        }
    }
    if (screen)
        XDestroyImage(screen);
    if (own)
        XDestroyImage(own);
#else
    Q_UNUSED(id);
    Q_UNUSED(part);
#endif
    return out;
}

// A black window over `area` that the manager neither frames nor moves, being override-redirect; 0
// without a desktop.
unsigned long XDesktop::cover(QRect area)
{
#ifdef TALVIRA_HAVE_X11
    if (!m_x)
        return 0;
    Display* d = dpy(m_x);
    XSetWindowAttributes attributes {};
    attributes.override_redirect = True;
    // Black: what a read of the window gives where it is hidden, unless its own contents are kept.
    attributes.background_pixel = BlackPixel(d, DefaultScreen(d));
    const Window w = XCreateWindow(d, DefaultRootWindow(d), area.x(), area.y(), unsigned(area.width()),
                                   unsigned(area.height()), 0, CopyFromParent, InputOutput, CopyFromParent,
                                   CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(d, w);
    XSync(d, False);
    return w;
#else
    Q_UNUSED(area);
    return 0;
#endif
}

void XDesktop::removeCover(unsigned long id)
{
#ifdef TALVIRA_HAVE_X11
    if (!m_x || !id)
        return;
    // The cover's id as cover() gave it; 0 or no desktop does nothing.
    XDestroyWindow(dpy(m_x), Window(id));
    XSync(dpy(m_x), False);
#else
    Q_UNUSED(id);
#endif
}

// The root window as an image, each pixel's colours taken out through the image's masks: with a
// red mask of 0xff0000, a pixel 0x123456 gives red 0x12, green 0x34 and blue 0x56.
QImage XDesktop::picture()
{
#ifdef TALVIRA_HAVE_X11
    if (!m_x)
        return {};
    Display* d = dpy(m_x);
    const Window root = DefaultRootWindow(d);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, root, &attributes))
        return {};
    XImage* picture = XGetImage(d, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!picture)
        return {};
    // Each mask gives the shift of its colour below, so an image lacking any of them gives a null
    // image.
    if (!picture->red_mask || !picture->green_mask || !picture->blue_mask) {
        XDestroyImage(picture);
        return {};
    }
    QImage out(attributes.width, attributes.height, QImage::Format_RGB32);
    for (int y = 0; y < attributes.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long pixel = XGetPixel(picture, x, y);
            line[x] = qRgb(int((pixel & picture->red_mask) >> __builtin_ctzl(picture->red_mask)),
                           int((pixel & picture->green_mask) >> __builtin_ctzl(picture->green_mask)),
                           int((pixel & picture->blue_mask) >> __builtin_ctzl(picture->blue_mask)));
        }
    }
    XDestroyImage(picture);
    return out;
#else
    return {};
#endif
}

// False when no picture could be taken or the file could not be written; the folder is made first.
bool XDesktop::screenshot(const QString& path)
{
    const QImage out = picture();
    if (out.isNull())
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    return out.save(path, "PNG");
}

} // namespace testsupport
