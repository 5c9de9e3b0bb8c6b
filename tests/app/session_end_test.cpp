// The program itself, started headless with a configuration folder of its own and ended from outside
// as a desktop session or the system ends it.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>

#include "TestSupport.h"
#include "platform/store/RegistryStore.h"

using namespace platform::reg;

namespace {

class RunningProgram {
public:
    explicit RunningProgram(const QString& home) : m_home(home) {}

    QString configFolder() const { return m_home + QStringLiteral("/.config"); }

    // Set in the program's environment at its next start, over the test's own.
    void setVariable(const QString& name, const QString& value) { m_variables.insert(name, value); }

    QString setting(const QString& name) const
    {
        RegistryStore store(configFolder() + QStringLiteral("/talvira"));
        HKEY key = 0;
        if (store.openKey(HKEY_CURRENT_USER, QStringLiteral("Software\\Vornek Soft\\Talvira"), KEY_QUERY_VALUE, &key))
            return {};
        QByteArray data;
        if (store.readValue(key, name, nullptr, &data))
            return {};
        return decodeString(data);
    }

    // Starts the program (headless, or on the X display given) and waits until its start-up has run.
    bool start(const QString& display = QString())
    {
        if (!launch(display))
            return false;
        // Start-up step 6 writes the layout; the first paint comes from the event loop after the
        // start-up has ended.
        const QDeadlineTimer deadline(testsupport::kWaitMs);
        QByteArray output;
        while (setting(QStringLiteral("DateShow")).isEmpty() || !output.contains("first-paint ")) {
            if (deadline.hasExpired() || m_process.state() != QProcess::Running)
                return false;
            m_process.waitForReadyRead(50);
            output += m_process.readAllStandardOutput();
        }
        return m_process.state() == QProcess::Running;
    }

    // Starts the program without waiting for anything.
    bool launch(const QString& display = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), display.isEmpty() ? QStringLiteral("offscreen") : QStringLiteral("xcb"));
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
        // The program says when it has painted its strip: its event loop runs then.
        env.insert(QStringLiteral("TALVIRA_REPORT_FIRST_PAINT"), QStringLiteral("1"));
        env.insert(m_variables);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        testsupport::endWithThisProcess(m_process);
        m_process.start(testsupport::binDir() + QStringLiteral("/talvira"), {});
        return m_process.waitForStarted(testsupport::kWaitMs);
    }

    // Waits until the condition holds while the program runs.
    bool waitFor(const std::function<bool()>& condition)
    {
        const QDeadlineTimer deadline(testsupport::kWaitMs);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            // Waiting on the process is what notices its end; its state alone would not change.
            m_process.waitForFinished(5);
            if (m_process.state() != QProcess::Running)
                return false;
        }
        return true;
    }

    // True once the program has taken SIGTERM over from its default.
    bool catchesTerm() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("SigCgt:"))
                return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
        }
        return false;
    }

    // Waits for the program to end by itself; its exit status, or -1.
    int waitForEnd()
    {
        if (!m_process.waitForFinished(testsupport::kWaitMs)) {
            m_process.kill();
            m_process.waitForFinished();
            return -1;
        }
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    // Sends the signal; true when the program then ended by itself with status 0.
    bool endWith(int sig)
    {
        ::kill(pid_t(m_process.processId()), sig);
        if (!m_process.waitForFinished(testsupport::kWaitMs)) {
            m_process.kill();
            m_process.waitForFinished();
            return false;
        }
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

private:
    QString m_home;
    QProcessEnvironment m_variables;
    QProcess m_process;
};

struct SignalCase {
    const char* name;
    int sig;
};

class SessionEnd : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SessionEnd, TheProgramSavesTheDayOffsetAndTheCityAndEndsWithStatusZero)
{
    if (!QFileInfo::exists(testsupport::binDir() + QStringLiteral("/talvira")))
        GTEST_SKIP() << "the program is not built";
    QTemporaryDir home;
    RunningProgram program(home.path());
    ASSERT_TRUE(program.start());
    // A first start stores neither: only the close or an unload does.
    EXPECT_EQ(program.setting(QStringLiteral("MyCountry")), QString());
    EXPECT_EQ(program.setting(QStringLiteral("Helal")), QString());
    EXPECT_TRUE(program.endWith(GetParam().sig));
    EXPECT_EQ(program.setting(QStringLiteral("MyCountry")), QStringLiteral("BAHRAIN-Manama"));
    EXPECT_EQ(program.setting(QStringLiteral("Helal")), QStringLiteral("1"));
}

INSTANTIATE_TEST_SUITE_P(Signals, SessionEnd,
    ::testing::Values(SignalCase{"SIGTERM", SIGTERM}, SignalCase{"SIGINT", SIGINT}, SignalCase{"SIGHUP", SIGHUP}),
    [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

// A quit signal early in the start-up ends the program as the strip's close does, once there is a
// strip: status 0 and the city saved.
struct MomentCase {
    const char* name;
    bool damagedSettings; // the start-up shows its notice of a settings file set aside
};

class EarlySignal : public ::testing::TestWithParam<MomentCase> {};

TEST_P(EarlySignal, EndsWithStatusZeroAndSavesTheCity)
{
    if (!QFileInfo::exists(testsupport::binDir() + QStringLiteral("/talvira")))
        GTEST_SKIP() << "the program is not built";
    QTemporaryDir home;
    RunningProgram program(home.path());
    const QString folder = program.configFolder() + QStringLiteral("/talvira");
    if (GetParam().damagedSettings) {
        QDir().mkpath(folder);
        testsupport::writeBytes(folder + QStringLiteral("/registry.db"), QByteArray(9000, 'x'));
    }
    ASSERT_TRUE(program.launch());
    if (GetParam().damagedSettings) {
        // The file is set aside just before the notice opens; the signal answers the notice.
        ASSERT_TRUE(program.waitFor([&] {
            return !QDir(folder).entryList({QStringLiteral("registry.db.corrupt-*")}, QDir::Files).isEmpty();
        }));
    } else {
        // As early as the program can hear it: before the application or the strip exists.
        ASSERT_TRUE(program.waitFor([&] { return program.catchesTerm(); }));
        EXPECT_EQ(program.setting(QStringLiteral("DateShow")), QString()) << "the signal was heard only after the start-up";
    }
    EXPECT_TRUE(program.endWith(SIGTERM));
    EXPECT_EQ(program.setting(QStringLiteral("MyCountry")), QStringLiteral("BAHRAIN-Manama"));
}

INSTANTIATE_TEST_SUITE_P(Moments, EarlySignal,
    ::testing::Values(MomentCase{"BeforeTheStripExists", false}, MomentCase{"WhileTheSettingsNoticeIsShown", true}),
    [](const ::testing::TestParamInfo<MomentCase>& info) { return std::string(info.param.name); });

TEST(StartUp, AStartWithNothingChangedWritesNothing)
{
    if (!QFileInfo::exists(testsupport::binDir() + QStringLiteral("/talvira")))
        GTEST_SKIP() << "the program is not built";
    QTemporaryDir home;
    RunningProgram program(home.path());
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.endWith(SIGTERM));
    const QString database = program.configFolder() + QStringLiteral("/talvira/registry.db");
    const QString entry = program.configFolder() + QStringLiteral("/autostart/Talvira.desktop");
    const auto stamp = [](const QString& path) {
        const QFileInfo info(path);
        return std::make_pair(info.size(), info.lastModified().toMSecsSinceEpoch());
    };
    const auto databaseBefore = stamp(database);
    const auto entryBefore = stamp(entry);
    ASSERT_GT(databaseBefore.first, 0);
    ASSERT_GT(entryBefore.first, 0);

    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.endWith(SIGTERM));
    EXPECT_EQ(stamp(database), databaseBefore);
    EXPECT_EQ(stamp(entry), entryBefore);
    EXPECT_EQ(program.setting(QStringLiteral("Form")), QStringLiteral("250"));
}

// The default city's zone file, in the database TZDIR names, is a FIFO: one no one writes to, whose
// opening waits for a writer, or one reached through a link with a writer that writes nothing, whose
// reading waits for data. The strip starts and paints all the same, on the file's own times.
struct ZoneFileCase {
    const char* name;
    bool throughALinkWithAWriter;
};

class FifoAsTheZoneFile : public ::testing::TestWithParam<ZoneFileCase> {};

TEST_P(FifoAsTheZoneFile, TheStripStillPaints)
{
    if (!QFileInfo::exists(testsupport::binDir() + QStringLiteral("/talvira")))
        GTEST_SKIP() << "the program is not built";
    QTemporaryDir zones;
    ASSERT_TRUE(QDir(zones.path()).mkpath(QStringLiteral("Asia")));
    const QString zone = zones.path() + QStringLiteral("/Asia/Bahrain");
    const QString fifo = GetParam().throughALinkWithAWriter ? zones.path() + QStringLiteral("/pipe") : zone;
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    int writer = -1;
    const auto closeWriter = qScopeGuard([&] {
        if (writer >= 0)
            ::close(writer);
    });
    if (GetParam().throughALinkWithAWriter) {
        writer = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        ASSERT_TRUE(QFile::link(fifo, zone));
    }
    QTemporaryDir home;
    RunningProgram program(home.path());
    program.setVariable(QStringLiteral("TZDIR"), zones.path());
    // A start that waits on the file fails here at the deadline, and the program is ended with the test.
    ASSERT_TRUE(program.start());
    EXPECT_TRUE(program.endWith(SIGTERM));
}

INSTANTIATE_TEST_SUITE_P(Zones, FifoAsTheZoneFile,
    ::testing::Values(ZoneFileCase{"NoOneWrites", false}, ZoneFileCase{"ThroughALinkWithAWriter", true}),
    [](const ::testing::TestParamInfo<ZoneFileCase>& info) { return std::string(info.param.name); });

TEST(DisplayLost, TheXServerGoingAwayStillSavesTheDayOffsetAndTheCity)
{
    if (!testsupport::PrivateXServer::installed() || !QFileInfo::exists(testsupport::binDir() + QStringLiteral("/talvira")))
        GTEST_SKIP() << "Xvfb or the program is missing";
    testsupport::PrivateXServer server({"-nolisten", "tcp", "-screen", "0", "1024x768x24"});
    const QString display = server.display();
    ASSERT_FALSE(display.isEmpty()) << server.why().toStdString();

    QTemporaryDir home;
    RunningProgram program(home.path());
    const bool started = program.start(display);
    // The server goes as a crashed one does.
    server.crash();
    ASSERT_TRUE(started);
    // The toolkit ends the program itself when its display is gone; what the user set is kept.
    EXPECT_NE(program.waitForEnd(), -1);
    EXPECT_EQ(program.setting(QStringLiteral("MyCountry")), QStringLiteral("BAHRAIN-Manama"));
    EXPECT_EQ(program.setting(QStringLiteral("Helal")), QStringLiteral("1"));
}

} // namespace
