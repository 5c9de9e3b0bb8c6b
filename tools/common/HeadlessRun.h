#pragma once
// The developer tools (timings, screenshots) run the program's windows without a display and
// without touching the real user's settings: the headless platform unless another is asked for,
// and HOME and XDG_CONFIG_HOME in a temporary folder that lives as long as this object.

#include <QByteArray>
#include <QTemporaryDir>

class HeadlessRun {
public:
    HeadlessRun()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + "/.config").toUtf8());
    }

private:
    QTemporaryDir m_home;
};
