#include "platform/TextFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace platform {

QString decode1256(const QByteArray& bytes)
{
    QStringDecoder dec("windows-1256");
    if (!dec.isValid())
        return QString::fromLatin1(bytes);
    return dec.decode(bytes);
}

QByteArray encode1256(const QString& text)
{
    QStringEncoder enc("windows-1256", QStringConverter::Flag::Default);
    if (!enc.isValid())
        return text.toLatin1();
    return enc.encode(text);
}

QString decodeUtf8Or1256(const QByteArray& bytes)
{
    static const QByteArray bom("\xEF\xBB\xBF");
    const QByteArrayView body = bytes.startsWith(bom) ? QByteArrayView(bytes).sliced(bom.size()) : QByteArrayView(bytes);
    // Stateless: a sequence cut off at the end of the file is an error, not a pending character.
    QStringDecoder utf8(QStringConverter::Utf8,
                        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    return decode1256(bytes);
}

bool readBytes(const QString& path, QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    bytes = f.readAll();
    return f.error() == QFileDevice::NoError;
}

bool readText1256(const QString& path, QString& text)
{
    QByteArray bytes;
    if (!readBytes(path, bytes))
        return false;
    text = decode1256(bytes);
    return true;
}

QString dataText(const QString& path)
{
    QByteArray bytes;
    if (!readBytes(path, bytes))
        return {};
    QString text = QString::fromUtf8(bytes);
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

bool readLines1256(const QString& path, QStringList& lines)
{
    QString text;
    if (!readText1256(path, text))
        return false;
    lines = splitLines(text);
    return true;
}

bool writeText1256(const QString& path, const QString& text)
{
    QString crlf;
    crlf.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            crlf.append(QStringLiteral("\r\n"));
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else if (c == u'\n') {
            crlf.append(QStringLiteral("\r\n"));
        } else {
            crlf.append(c);
        }
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(encode1256(crlf));
    return f.commit();
}

} // namespace platform
