#include "platform/TextFile.h"

#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <climits>
#include <ctime>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
// The code page is ASCII in its lower half, and most of what the program reads through it (the city
// names and times of the prayer-time file) is plain ASCII: that needs no converter, whose first
// opening loads the conversion tables of the whole system.
bool isAscii(const char* data, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        if (static_cast<unsigned char>(data[i]) >= 0x80)
            return false;
    }
    return true;
}

bool isAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}
} // namespace

QString decode1256(const QByteArray& bytes)
{
    if (isAscii(bytes.constData(), bytes.size()))
        return QString::fromLatin1(bytes);
    QStringDecoder dec("windows-1256");
    if (!dec.isValid())
        return QString::fromLatin1(bytes);
    return dec.decode(bytes);
}

QByteArray encode1256(const QString& text)
{
    if (isAscii(text))
        return text.toLatin1();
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

bool writeText1256(const QString& path, const QString& text, QString* error)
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
    return writeFileChecked(path, encode1256(crlf), error);
}

namespace {

// A save's temporary file: a short fixed name with a random end, so that it fits beside a file of
// any name the folder can hold, and is known as the program's own when a killed save left it.
constexpr char TempPrefix[] = ".talvira-";
constexpr int TempRandomChars = 6;
constexpr int StaleTempSeconds = 60;

// The file a saved name stands for: symbolic links followed to the end of their chain (a link
// whose file does not exist yet names the file to make).
int resolveLinks(const QByteArray& name, QByteArray* target)
{
    QByteArray current = name;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(current.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *target = current;
            return 0;
        }
        QByteArray link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(current.constData(), link.data(), size_t(link.size()));
        if (n < 0)
            return errno;
        if (n >= link.size())
            return ENAMETOOLONG;
        link.truncate(n);
        if (!link.startsWith('/')) {
            const qsizetype slash = current.lastIndexOf('/');
            link.prepend(slash < 0 ? QByteArray() : current.left(slash + 1));
        }
        current = link;
    }
    return ELOOP;
}

// Temporary files of saves that were killed halfway, in the folder of this save.
void removeStaleTemporaryFiles(const QByteArray& folder)
{
    QDir dir(QFile::decodeName(folder));
    const QStringList names = dir.entryList({QLatin1String(TempPrefix) + QStringLiteral("*")}, QDir::Files | QDir::Hidden | QDir::System);
    const time_t now = ::time(nullptr);
    for (const QString& name : names) {
        if (name.size() != qsizetype(sizeof TempPrefix - 1 + TempRandomChars))
            continue;
        const QByteArray path = folder + '/' + QFile::encodeName(name);
        struct stat st {};
        if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
            && now - st.st_mtime > StaleTempSeconds)
            ::unlink(path.constData());
    }
}

QString reasonText(int code)
{
    switch (code) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("لا توجد مساحة كافية على القرص.");
    case EACCES:
    case EPERM:
        return QStringLiteral("لا يسمح لك بالكتابة في هذا الملف أو في مجلده.");
    case EROFS:
        return QStringLiteral("القرص للقراءة فقط.");
    case EFBIG:
        return QStringLiteral("حجم الملف أكبر مما يسمح به النظام.");
    case ENAMETOOLONG:
        return QStringLiteral("اسم الملف أطول مما يسمح به النظام.");
    case EISDIR:
        return QStringLiteral("يوجد مجلد بهذا الاسم.");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("المجلد غير موجود.");
    case ELOOP:
        return QStringLiteral("الاسم يشير إلى سلسلة روابط لا تنتهي.");
    default:
        return QStringLiteral("تعذرت الكتابة على القرص.");
    }
}

} // namespace

QString saveFailedText(const QString& path, int code)
{
    return QStringLiteral("تعذر حفظ الملف") + QStringLiteral("\r\n") + isolatedPath(path) + QStringLiteral("\r\n")
        + reasonText(code) + QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(code)) + u')';
}

bool writeFileChecked(const QString& path, const QByteArray& bytes, QString* error)
{
    const auto fail = [&](int code) {
        if (error)
            *error = saveFailedText(path, code);
        return false;
    };
    // A link, or a chain of them, is followed, so the file it names is the one replaced.
    QByteArray target;
    if (const int rc = resolveLinks(QFile::encodeName(path), &target))
        return fail(rc);
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    // The file keeps the permissions it had; a new one gets those of any newly created file. A file
    // the user may not write, or that is marked read-only for everyone, is left as it is: replacing
    // it by a rename would pass over its protection.
    struct stat st {};
    mode_t mode = 0;
    if (::stat(target.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return fail(EISDIR);
        if ((st.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
            return fail(EACCES);
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    removeStaleTemporaryFiles(folder);
    QByteArray temp = folder + '/' + TempPrefix + QByteArray(TempRandomChars, 'X');
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
    const auto abandon = [&](int code) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temp.constData());
        return fail(code);
    };
    if (::fchmod(fd, mode) != 0)
        return abandon(errno);
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return abandon(n < 0 ? errno : ENOSPC);
        done += n;
    }
    // A full disk may show only when the data is flushed, or only at the close.
    if (::fsync(fd) != 0)
        return abandon(errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return abandon(errno);
    if (::rename(temp.constData(), target.constData()) != 0)
        return abandon(errno);
    return true;
}

} // namespace platform
