/*
 * Resolves the program's folders and paths, turns text into file names that stay in the home
 * folder, and isolates a path for right-to-left display. One piece of state is shared: the folder
 * override that setProgramFolder writes and programFolder reads. While the override is empty, the
 * application's own folder is used.
 */
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>

namespace platform {

namespace {
QString& folderOverride()
{
    // A function-local static avoids any dependence on the order in which statics are initialised,
    // and it stays empty until setProgramFolder is called.
    static QString folder;
    return folder;
}
} // namespace

QString programFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    return QCoreApplication::applicationDirPath();
}

void setProgramFolder(const QString& folder) { folderOverride() = folder; }

QString programFilePath()
{
    const QString path = QCoreApplication::applicationFilePath();
    // When Qt reports no file path, the name is made from the program folder, so an override
    // applies here too.
    return path.isEmpty() ? QDir(programFolder()).filePath(QStringLiteral("talvira")) : path;
}

QString driveC() { return QDir::homePath(); }

QString safeFileName(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        const ushort u = c.unicode();
        // Control characters below 0x20 and the characters reserved in file names are flagged.
        const bool bad = u < 0x20 || c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?'
            || c == u'"' || c == u'<' || c == u'>' || c == u'|';
        out.append(bad ? QChar(u'_') : c);
    }
    // "." and ".." would name the folder itself or its parent.
    if (out.isEmpty() || out == QLatin1String(".") || out == QLatin1String(".."))
        out.replace(u'.', u'_');
    if (out.isEmpty())
        out = QStringLiteral("_");
    return out;
}

QString pathOnDriveC(const QString& fileName)
{
    return QDir(driveC()).filePath(safeFileName(fileName));
}

QString isolatedPath(const QString& path)
{
    QString shown;
    shown.reserve(path.size() + 2);
    shown.append(QChar(0x2066));   // LEFT-TO-RIGHT ISOLATE
    for (QChar c : path) {
        const ushort u = c.unicode();
        // Embedding, override and isolate controls (U+202A–U+202E, U+2066–U+2069) are dropped, so
        // a pop inside the path cannot close the outer isolate early.
        const bool directionControl = (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
        if (!directionControl)
            shown.append(c);
    }
    shown.append(QChar(0x2069));   // POP DIRECTIONAL ISOLATE
    return shown;
}

} // namespace platform
