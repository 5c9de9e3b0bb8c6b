#include "platform/Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/TextFile.h"

namespace platform {

QString xdgConfigHome()
{
    // The XDG base directory rules ignore a relative value.
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

namespace {
// Escapes of a string value in a desktop entry file.
QString escapeValue(const QString& value)
{
    QString out;
    for (QChar c : value) {
        switch (c.unicode()) {
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        default: out += c;
        }
    }
    return out;
}
} // namespace

QString autostartFolder() { return xdgConfigHome() + QStringLiteral("/autostart"); }

QString autostartFilePath(const QString& name) { return autostartFolder() + u'/' + name + QStringLiteral(".desktop"); }

QString desktopExecArgument(const QString& program)
{
    // Inside double quotes the characters " ` $ \ take a backslash; "%" would start a field
    // code and is doubled. The whole line is then escaped once more as a string value.
    QString quoted = QStringLiteral("\"");
    for (QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    quoted += u'"';
    return escapeValue(quoted);
}

bool writeAutostartEntry(const QString& name, const QString& program)
{
    const QByteArray text = (QStringLiteral("[Desktop Entry]\nType=Application\nName=") + escapeValue(name)
        + QStringLiteral("\nExec=") + desktopExecArgument(program) + u'\n').toUtf8();
    // An entry that is already what it should be is left alone: a start at login writes nothing.
    QByteArray present;
    const QString path = autostartFilePath(name);
    if (QFileInfo(path).isFile() && readBytes(path, present) && present == text)
        return true;
    if (!QDir().mkpath(autostartFolder()))
        return false;
    return writeFileChecked(path, text);
}

bool removeAutostartEntry(const QString& name)
{
    const QString path = autostartFilePath(name);
    if (!QFileInfo(path).isSymLink() && !QFileInfo::exists(path))
        return true;
    return QFile::remove(path);
}

} // namespace platform
