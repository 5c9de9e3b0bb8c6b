// Turns the UTF-8 book file into the Windows-1256, CR LF file the program reads.
// Fails (and writes nothing) on invalid UTF-8 or on a character Windows-1256 cannot hold,
// naming its line and column, so that a text is never shipped with a silent substitute.
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cstdio>

namespace {

int fail(const QString& message)
{
    std::fprintf(stderr, "book_converter: %s\n", qPrintable(message));
    return 1;
}

QString describe(QStringView text, qsizetype pos)
{
    qsizetype line = 1, col = 1;
    for (qsizetype i = 0; i < pos; ++i) {
        if (text[i] == u'\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    const char32_t cp = QChar::isHighSurrogate(text[pos].unicode()) && pos + 1 < text.size()
        ? QChar::surrogateToUcs4(text[pos], text[pos + 1])
        : text[pos].unicode();
    return QStringLiteral("line %1, column %2: U+%3")
        .arg(line)
        .arg(col)
        .arg(QString::number(uint(cp), 16).toUpper().rightJustified(4, u'0'));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return fail(QStringLiteral("usage: book_converter SOURCE.utf8 TARGET"));
    const QString sourcePath = QString::fromLocal8Bit(argv[1]);
    const QString targetPath = QString::fromLocal8Bit(argv[2]);

    QFile in(sourcePath);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(sourcePath));
    const QByteArray raw = in.readAll();

    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(raw);
    if (utf8.hasError())
        return fail(QStringLiteral("%1 is not valid UTF-8").arg(sourcePath));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.contains(u'\r'))
        return fail(QStringLiteral("%1: a lone CR; line ends must be LF").arg(sourcePath));

    QStringEncoder enc("windows-1256");
    QStringDecoder dec("windows-1256");
    if (!enc.isValid() || !dec.isValid())
        return fail(QStringLiteral("this Qt has no Windows-1256 converter"));

    // Encode line by line and read each line back: a character that does not survive the round
    // trip has no place in the code page.
    QByteArray out;
    out.reserve(text.size() + text.size() / 20);
    qsizetype lineStart = 0;
    while (lineStart <= text.size()) {
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        const bool last = lineEnd < 0;
        if (last)
            lineEnd = text.size();
        const QStringView line = QStringView(text).mid(lineStart, lineEnd - lineStart);
        const QByteArray bytes = enc.encode(line);
        const QString back = dec.decode(bytes);
        if (enc.hasError() || back != line) {
            qsizetype i = 0;
            while (i < line.size() && i < back.size() && line[i] == back[i])
                ++i;
            return fail(QStringLiteral("%1: not in Windows-1256 at %2")
                            .arg(sourcePath, describe(text, lineStart + i)));
        }
        out += bytes;
        if (last)
            break;
        out += "\r\n";
        lineStart = lineEnd + 1;
    }

    QSaveFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly) || target.write(out) != out.size() || !target.commit())
        return fail(QStringLiteral("cannot write %1").arg(targetPath));
    return 0;
}
