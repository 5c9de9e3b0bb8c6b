#include "platform/TextFile.h"

#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QRandomGenerator>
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

bool writeTextUtf8(const QString& path, const QString& text, QString* error)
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
    return writeFileChecked(path, crlf.toUtf8(), error);
}

namespace {

// A save's temporary file. Where the file system can, it has no name until its bytes are on the disk
// (O_TMPFILE), so a save killed while writing leaves nothing; it then takes a name only for the
// moment before it replaces the file. That name, and the name of a whole temporary file where the
// file system cannot make nameless ones, is ".talvira-save-", a digest of the bytes the file holds,
// and a random end: a file left there is the program's own only when its bytes give that digest.
// The name has a fixed length, so that it fits beside a file of any name the folder can hold.
constexpr char TempPrefix[] = ".talvira-save-";
constexpr int TempDigestChars = 16;
constexpr int TempRandomChars = 6;
constexpr int StaleTempSeconds = 60;
// A leftover larger than this is not read to be recognised (the program saves small tables).
constexpr qint64 MaxRecognisedBytes = 64 * 1024 * 1024;

QByteArray contentDigest(const QByteArray& bytes)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView("talvira-save", 13));
    hash.addData(bytes);
    return hash.result().toHex().left(TempDigestChars);
}

// The folder of a file name, as it is given ("." for a bare name).
QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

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

bool isTempName(const QString& name)
{
    if (name.size() != qsizetype(sizeof TempPrefix - 1 + TempDigestChars + 1 + TempRandomChars) || !name.startsWith(QLatin1String(TempPrefix)))
        return false;
    const QStringView digest = QStringView(name).mid(sizeof TempPrefix - 1, TempDigestChars);
    for (const QChar c : digest) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return name.at(sizeof TempPrefix - 1 + TempDigestChars) == u'-';
}

// Temporary files of saves that were killed halfway, in the folder of this save: only those whose
// name the program gives and whose bytes give the digest in that name, left more than a minute
// ago (another copy may be saving at this moment) by this user, are removed.
void removeStaleTemporaryFiles(const QByteArray& folder)
{
    const QStringList names = QDir(QFile::decodeName(folder)).entryList({QLatin1String(TempPrefix) + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    const time_t now = ::time(nullptr);
    for (const QString& name : names) {
        if (!isTempName(name))
            continue;
        const QByteArray path = folder + '/' + QFile::encodeName(name);
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        bool ours = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == ::geteuid()
            && now - st.st_mtime > StaleTempSeconds && st.st_size <= MaxRecognisedBytes;
        if (ours) {
            QFile file;
            QByteArray bytes;
            ours = file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
            if (ours)
                bytes = file.readAll();
            ours = ours && file.error() == QFileDevice::NoError && bytes.size() == st.st_size
                && contentDigest(bytes) == QFile::encodeName(name.mid(sizeof TempPrefix - 1, TempDigestChars));
        }
        // The very file that was read, not one put in its place since.
        struct stat now_st {};
        if (ours && ::lstat(path.constData(), &now_st) == 0 && now_st.st_dev == st.st_dev && now_st.st_ino == st.st_ino)
            ::unlink(path.constData());
        ::close(fd);
    }
}

QString reasonText(int code, bool noInodeLeft)
{
    switch (code) {
    case ENOSPC:
        if (noInodeLeft)
            return QStringLiteral("لم يبق على القرص مكان لملف جديد: نفدت أرقام الملفات (inodes) فيه وإن بقيت فيه مساحة.");
        return QStringLiteral("لا توجد مساحة كافية على القرص.");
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
    case EINVAL:
        return QStringLiteral("الاسم لا يشير إلى ملف عادي.");
    default:
        return QStringLiteral("تعذرت الكتابة على القرص.");
    }
}

} // namespace

QString writeFailureReason(int code, bool noInodeLeft)
{
    return reasonText(code, noInodeLeft) + QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(code)) + u')';
}

QString saveFailedText(const QString& path, int code)
{
    return QStringLiteral("تعذر حفظ الملف") + QStringLiteral("\r\n") + isolatedPath(path) + QStringLiteral("\r\n")
        + writeFailureReason(code);
}

namespace {

// The process's file creation mask, read without setting it: umask() can only be read by changing
// it, and a file another thread creates meanwhile would take the changed mask. Linux tells it in
// /proc (since 4.7); without that, the usual 022.
mode_t fileCreationMask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask & 0777);
            }
        }
    }
    return 022;
}

// A random end for a temporary name.
QByteArray randomEnd()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray end(TempRandomChars, 'X');
    for (char& c : end)
        c = letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return end;
}

// Writes all the bytes and flushes them to the disk; 0 or the system's error.
int writeAllSynced(int fd, const QByteArray& bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        done += n;
    }
    // A full disk may show only when the data is flushed.
    return ::fsync(fd) == 0 ? 0 : errno;
}

// The bytes in a new file of the folder, whole and on the disk, under a temporary name of the
// program's (in `temp`); 0 or the system's error. On failure nothing is left.
int writeTemporary(const QByteArray& folder, const QByteArray& bytes, mode_t mode, QByteArray* temp)
{
    const QByteArray stem = folder + '/' + TempPrefix + contentDigest(bytes) + '-';
    int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0) {
        int rc = ::fchmod(fd, mode) == 0 ? writeAllSynced(fd, bytes) : errno;
        if (rc == 0) {
            // Named only now, whole: a link through the process's view of its own descriptor.
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
            rc = EEXIST;
            for (int attempt = 0; attempt < 100 && rc == EEXIST; ++attempt) {
                *temp = stem + randomEnd();
                rc = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, temp->constData(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
            }
        }
        const int closed = ::close(fd);
        if (rc == 0 && closed != 0) {
            rc = errno;
            ::unlink(temp->constData());
        }
        // Without /proc the file cannot be named: it is written again under a name.
        if (rc != ENOENT)
            return rc;
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return errno;
    }
    *temp = stem + QByteArray(TempRandomChars, 'X');
    fd = ::mkostemp(temp->data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    int rc = ::fchmod(fd, mode) == 0 ? writeAllSynced(fd, bytes) : errno;
    if (::close(fd) != 0 && rc == 0)
        rc = errno;
    if (rc != 0)
        ::unlink(temp->constData());
    return rc;
}

} // namespace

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
    const QByteArray folder = folderOf(target);
    // The file keeps the permissions it had; a new one gets those of any newly created file. A file
    // the user may not write, or that is marked read-only for everyone, is left as it is: replacing
    // it by a rename would pass over its protection. Only a regular file is replaced: a pipe, a
    // device or a socket under the name is no file to save into.
    struct stat st {};
    mode_t mode = 0;
    if (::stat(target.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return fail(EISDIR);
        if (!S_ISREG(st.st_mode))
            return fail(EINVAL);
        if ((st.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
            return fail(EACCES);
        mode = st.st_mode & 07777;
    } else {
        mode = 0666 & ~fileCreationMask();
    }
    removeStaleTemporaryFiles(folder);
    QByteArray temp;
    if (const int rc = writeTemporary(folder, bytes, mode, &temp))
        return fail(rc);
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int code = errno;
        ::unlink(temp.constData());
        return fail(code);
    }
    // The new name itself on the disk, not only the bytes.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return fail(errno);
    const int synced = ::fsync(dir) == 0 ? 0 : errno;
    ::close(dir);
    if (synced != 0 && synced != EINVAL)
        return fail(synced);
    return true;
}

} // namespace platform
