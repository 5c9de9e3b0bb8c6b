#include "books/modTips.h"

#include "platform/AppPaths.h"
#include "platform/TextFile.h"

#include <QFile>
#include <QFileInfo>

namespace modTips {

QStringList TipEntries;
QStringList SHFEntries;

namespace {
struct LineEnd {
    qsizetype at;       // -1: the piece has none
    qsizetype length;   // 2 for CR LF, 1 for a lone LF
};

// The first line end of a piece: CR LF as the program writes it, or the lone LF of an editor
// of this desktop. A lone CR stays text, as it always was.
LineEnd firstLineEnd(const QString& piece)
{
    const qsizetype lf = piece.indexOf(u'\n');
    if (lf < 0)
        return {-1, 0};
    if (lf > 0 && piece.at(lf - 1) == u'\r')
        return {lf - 1, 2};
    return {lf, 1};
}
} // namespace

QString GetEntryTitle(const QString& piece)
{
    const LineEnd end = firstLineEnd(piece);
    return end.at < 0 ? piece : piece.left(end.at);
}

QString GetEntryBody(const QString& piece, const QString& otherMarker)
{
    const LineEnd end = firstLineEnd(piece);
    const QString body = end.at < 0 ? piece.mid(1) : piece.mid(end.at + end.length);
    if (otherMarker.isEmpty())
        return body;
    const qsizetype other = body.indexOf(otherMarker);
    return other < 0 ? body : body.left(other);
}

bool FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

std::optional<QString> ReadTextFile(const QString& path)
{
    // Only ordinary files are read: hidden files, devices and sockets are treated as not found.
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || info.isHidden())
        return std::nullopt;
    QByteArray bytes;
    if (!platform::readBytes(path, bytes))
        return std::nullopt;
    return platform::decodeUtf8Or1256(bytes);
}

QStringList SplitAtMarker(const QString& text, const QString& marker)
{
    if (text.isEmpty())
        return {};
    return text.split(marker, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

QList<TitleRow> ListTitles(const QStringList& pieces)
{
    QList<TitleRow> rows;
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        if (!pieces.at(i).isEmpty())
            rows.append({GetEntryTitle(pieces.at(i)), i});
    }
    return rows;
}

QString BookFilePath()
{
    QString folder = platform::programFolder();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + BookFileName;
}

QString LoadedStatus(qsizetype pieceCount)
{
    return QString::number(pieceCount) + QStringLiteral(" tips loaded");
}

QString NotFoundStatus(const QString& path)
{
    return QStringLiteral("Tips file (") + path + QStringLiteral(")not found");
}

} // namespace modTips
