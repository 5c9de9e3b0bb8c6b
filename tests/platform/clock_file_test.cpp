// The clock the desktop tests move on through a file (TALVIRA_FIXED_CLOCK_FILE) reads the time a file
// holds at each reading, and a reading of anything else there comes back at once with the last time.
#include "platform/DateFunctions.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QDateTime kStanding(QDate(2026, 5, 20), QTime(10, 0));

// What a reading of the clock standing at kStanding, with `path` as its file, gives, read in a child
// process: how it ended, "returned" once the reading came back, with the time it gave.
struct Reading {
    bool returned = false;
    QDateTime at;
};

Reading readClockWithFile(const QString& path)
{
    int toParent[2];
    if (::pipe(toParent) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(toParent[0]);
#ifndef __SANITIZE_ADDRESS__
        // A reading that takes in a device without end stops at this much, not at the machine's memory.
        const rlimit limit { rlim_t(1) << 30, rlim_t(1) << 30 };
        ::setrlimit(RLIMIT_AS, &limit);
#endif
        // Whatever the reading does, the child ends here and never goes on with the test's run.
        try {
            platform::Clock::setFixed(kStanding);
            platform::Clock::setFixedFromFile(path);
            const QByteArray at = platform::Clock::now().toString(Qt::ISODate).toLatin1();
            ::_exit(::write(toParent[1], at.constData(), size_t(at.size())) == at.size() ? 0 : 1);
        } catch (...) {
            ::_exit(2);
        }
    }
    ::close(toParent[1]);
    Reading reading;
    if (pid < 0) {
        ::close(toParent[0]);
        return reading;
    }
    int status = 0;
    reading.returned = testsupport::waitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
    if (!reading.returned) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    reading.returned = reading.returned && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    char text[64] = {};
    const ssize_t got = ::read(toParent[0], text, sizeof text - 1);
    ::close(toParent[0]);
    if (got > 0)
        reading.at = QDateTime::fromString(QString::fromLatin1(text, got), Qt::ISODate);
    return reading;
}

TEST(ClockFile, ReadsTheTimeOfAFileAndNothingElseThatStandsThere)
{
    const QString folder = testsupport::homeDir() + "/clock";
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString written = folder + "/written";
    testsupport::writeBytes(written, "2026-12-12T00:00:05\n");
    const QString pipe = folder + "/pipe";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString longFile = folder + "/long";
    testsupport::writeBytes(longFile, "2026-12-12T00:00:05" + QByteArray(4096, ' '));

    struct Case {
        const char* what;
        QString path;
        QDateTime expected;
    } cases[] = {
        { "a file with a time", written, QDateTime(QDate(2026, 12, 12), QTime(0, 0, 5)) },
        { "a pipe no one writes into", pipe, kStanding },
        { "a device that never ends", QStringLiteral("/dev/zero"), kStanding },
        { "a folder", folder, kStanding },
        { "a file far longer than a time", longFile, kStanding },
        { "no file", folder + "/none", kStanding },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Reading reading = readClockWithFile(c.path);
        if (!reading.returned) {
            ADD_FAILURE() << "the clock's reading did not come back";
            continue;
        }
        EXPECT_EQ(reading.at.toString(Qt::ISODate).toStdString(), c.expected.toString(Qt::ISODate).toStdString());
    }
}

} // namespace
