// The session's end inside the running program: every open window unloads as closing it would,
// then the strip.
#include "StripFixture.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <csignal>

#include "app/SessionEnd.h"
#include "measures/frmKafarat.h"
#include "occasions/frmAwqat.h"

namespace {

struct EndCase {
    const char* what;
    std::function<void()> end;
};

// Notes a setting at the moment its window is asked to close.
class SettingAtClose : public QObject {
public:
    SettingAtClose(QWidget* window, QString setting) : m_setting(std::move(setting)) { window->installEventFilter(this); }
    QString seen = QStringLiteral("not closed");

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Close)
            seen = RegEdit::ReadSetting(m_setting);
        return false;
    }

private:
    QString m_setting;
};

class SessionUnload : public StripTest {};

TEST_F(SessionUnload, OpenWindowsUnloadBeforeTheStrip)
{
    const EndCase cases[] = {
        { "SIGTERM", [] { ::raise(SIGTERM); } },
        { "SIGHUP", [] { ::raise(SIGHUP); } },
        { "SIGINT", [] { ::raise(SIGINT); } },
        // The application's own end (the session manager's last word): the loop ends, then the unload.
        { "the end of the event loop", [] {
              QTimer::singleShot(0, qApp, &QCoreApplication::quit);
              qApp->exec();
          } },
    };
    writeCountryFile({ QStringLiteral("BAHRAIN-Manama") });
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.what);
        RegEdit::DeleteSetting(RegEdit::SettingsKey);
        ended = 0;
        ASSERT_TRUE(start());
        SessionEnd::watch(strip.get());
        strip->show();
        strip->Text1->setText(QStringLiteral("3"));
        strip->cmdKafarat_Click();
        strip->Command3_Click();
        const QPointer<QWidget> tables = frmAwqat::instance();
        ASSERT_TRUE(tables && tables->isVisible());
        frmKafarat* weights = frmKafarat::instance();
        ASSERT_TRUE(weights && weights->isVisible());
        weights->ComExchange->setListIndex(weights->ComExchange->findText(QStringLiteral("جنيه مصري")));
        // The strip's writes come after the windows': the weights window closes before the city is written.
        SettingAtClose cityAtClose(weights, setting("MyCountry"));

        c.end();
        // The windows go through deferred deletion.
        EXPECT_TRUE(testsupport::waitFor([&] { return !frmKafarat::loaded() && !(tables && tables->isVisible()); }));

        EXPECT_EQ(read("Exchange"), QStringLiteral("جنيه مصري"));
        EXPECT_EQ(frmKafarat::loaded(), nullptr) << "the weights window is still loaded";
        EXPECT_FALSE(tables && tables->isVisible()) << "the monthly tables window is still open";
        EXPECT_EQ(cityAtClose.seen, QString());
        EXPECT_EQ(read("Helal"), QStringLiteral("3"));
        EXPECT_EQ(read("MyCountry"), QStringLiteral("BAHRAIN-Manama"));
        strip.reset();
    }
}

} // namespace
