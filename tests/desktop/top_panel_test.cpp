// The test panel (support/top_panel.cpp) ends as its input ends with status 0 and nothing of its
// display left behind: in a run of the suite under a leak checker, a panel that leaves its display
// open ends with the checker's status and fills the output with its reports.
#include "TestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

using testsupport::kWaitMs;

// The leak checker that a program built without it takes in at its start.
const QString kLeakChecker = QStringLiteral("liblsan.so.0");

// Starts `program` on `display` with the leak checker taken in.
void startChecked(QProcess& p, const QString& display, const QString& program, const QStringList& args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("LD_PRELOAD"), kLeakChecker);
    p.setProcessEnvironment(env);
    testsupport::endWithThisProcess(p);
    p.start(program, args);
}

// Why the leak checker cannot watch a program here; empty when it can (a program that leaks
// nothing ends under it with status 0 and says nothing).
QString checkerMissing(const QString& display)
{
    QProcess clean;
    startChecked(clean, display, QStringLiteral("true"), {});
    if (!clean.waitForFinished(kWaitMs))
        return QStringLiteral("a program under the leak checker did not end");
    const QString said = QString::fromLocal8Bit(clean.readAllStandardError()).trimmed();
    if (clean.exitStatus() != QProcess::NormalExit || clean.exitCode() != 0 || !said.isEmpty())
        return kLeakChecker + QStringLiteral(" cannot watch a program here: ") + said;
    return QString();
}

TEST(TopPanel, EndsWithItsInputLeavingNothingOfItsDisplay)
{
    if (!testsupport::PrivateXServer::installed())
        GTEST_SKIP() << "Xvfb is not installed";
    testsupport::PrivateXServer x({ QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("800x600x24") });
    ASSERT_FALSE(x.display().isEmpty()) << x.why().toStdString();
    if (const QString why = checkerMissing(x.display()); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();

    QProcess panel;
    panel.setProcessChannelMode(QProcess::SeparateChannels);
    startChecked(panel, x.display(), testsupport::binDir() + QStringLiteral("/talvira_top_panel"), { QStringLiteral("30") });
    QByteArray said;
    ASSERT_TRUE(testsupport::waitFor([&] {
        said += panel.readAllStandardOutput();
        return said.contains("ready\n") || panel.state() == QProcess::NotRunning;
    })) << "the panel never said it was on the screen";
    ASSERT_TRUE(said.contains("ready\n")) << "the panel ended before it showed: "
                                          << panel.readAllStandardError().toStdString();
    // A new height first, as a test gives it, then the end of its input.
    panel.write("40\n");
    panel.closeWriteChannel();
    ASSERT_TRUE(panel.waitForFinished(kWaitMs)) << "the panel did not end with its input";
    const std::string errors = panel.readAllStandardError().toStdString();
    EXPECT_EQ(panel.exitStatus(), QProcess::NormalExit) << errors;
    EXPECT_EQ(panel.exitCode(), 0) << errors;
}

} // namespace
