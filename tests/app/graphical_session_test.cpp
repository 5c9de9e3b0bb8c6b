// Started where there is no screen, the program says so in one line and ends with status 1, instead
// of Qt's abort.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <optional>

#include "TestSupport.h"

TEST(GraphicalSession, WithoutADisplayTheProgramSaysSoInOneLineAndEnds)
{
    // A display no server can answer on: a socket path in a folder of the test's own, where nothing
    // is. Any display number could be taken by a server started meanwhile.
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString nowhere = folder.filePath(QStringLiteral("X0"));
    struct Case {
        const char* what;
        std::optional<QString> display; // none: not set at all
        const char* platform;           // nullptr: not set
        QString says;
    } cases[] = {
        { "no DISPLAY", std::nullopt, nullptr, QStringLiteral("DISPLAY is empty") },
        { "an empty DISPLAY", QString(), nullptr, QStringLiteral("DISPLAY is empty") },
        { "the X11 platform asked for", std::nullopt, "xcb", QStringLiteral("DISPLAY is empty") },
        { "a display no server answers on", nowhere, nullptr, QStringLiteral("cannot open display \"%1\"").arg(nowhere) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
            env.remove(QString::fromLatin1(name));
        if (c.display)
            env.insert(QStringLiteral("DISPLAY"), *c.display);
        if (c.platform)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(c.platform));
        QProcess program;
        program.setProcessEnvironment(env);
        testsupport::endWithThisProcess(program);
        program.start(testsupport::binDir() + QStringLiteral("/talvira"), {});
        ASSERT_TRUE(program.waitForFinished(testsupport::kWaitMs));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1);
        const QString said = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_EQ(said.count(u'\n'), 1) << said.toStdString();
        EXPECT_TRUE(said.endsWith(u'\n'));
        EXPECT_TRUE(said.contains(QStringLiteral("graphical session (X11 or XWayland)"))) << said.toStdString();
        EXPECT_TRUE(said.contains(c.says)) << said.toStdString();
        EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
    }
}
