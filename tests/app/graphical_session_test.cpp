// Started where there is no screen, the program says so in one line and ends with status 1, instead
// of Qt's abort.
#include <gtest/gtest.h>

#include <QProcess>

#include "TestSupport.h"

TEST(GraphicalSession, WithoutADisplayTheProgramSaysSoInOneLineAndEnds)
{
    struct Case {
        const char* what;
        const char* display;   // nullptr: not set at all
        const char* platform;  // nullptr: not set
        const char* says;
    } cases[] = {
        { "no DISPLAY", nullptr, nullptr, "DISPLAY is empty" },
        { "an empty DISPLAY", "", nullptr, "DISPLAY is empty" },
        { "the X11 platform asked for", nullptr, "xcb", "DISPLAY is empty" },
        { "a display no server answers on", ":279", nullptr, "cannot open display \":279\"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
            env.remove(QString::fromLatin1(name));
        if (c.display)
            env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(c.display));
        if (c.platform)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(c.platform));
        QProcess program;
        program.setProcessEnvironment(env);
        testsupport::endWithThisProcess(program);
        program.start(testsupport::binDir() + QStringLiteral("/talvira"), {});
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1);
        const QString said = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_EQ(said.count(u'\n'), 1) << said.toStdString();
        EXPECT_TRUE(said.endsWith(u'\n'));
        EXPECT_TRUE(said.contains(QStringLiteral("graphical session (X11 or XWayland)"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromLatin1(c.says))) << said.toStdString();
        EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
    }
}
