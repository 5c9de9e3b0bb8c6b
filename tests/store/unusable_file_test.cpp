// A settings file the program cannot use never stops a start: it is set aside, and the start goes on.
#include "platform/store/RegistryStore.h"

#include "PrivateMount.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

using namespace platform::reg;

namespace {

const QString SettingsKey = QStringLiteral("Software\\Vornek Soft\\Talvira");

// The file a copy killed while it made the settings file leaves: its header written, its log mode
// set, no table yet. A `large` one has more pages than a start checks, all of them free (a table
// made, filled and dropped).
bool fileWithoutTables(const QString& path, bool large)
{
    sqlite3* db = nullptr;
    const char* const grown = "CREATE TABLE t(x); "
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                              "INSERT INTO t SELECT zeroblob(4000) FROM n; "
                              "DROP TABLE t; PRAGMA wal_checkpoint(TRUNCATE);";
    const bool made = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK
        && sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) == SQLITE_OK
        && (!large || sqlite3_exec(db, grown, nullptr, nullptr, nullptr) == SQLITE_OK);
    sqlite3_close(db);
    return made && QFileInfo(path).size() > (large ? 256 * 4096 : 100) && !QFileInfo::exists(path + "-wal");
}

QString readForm(RegistryStore& store)
{
    HKEY key = 0;
    if (store.openKey(HKEY_CURRENT_USER, SettingsKey, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return {};
    QByteArray data;
    const long rc = store.readValue(key, "Form", nullptr, &data);
    store.closeKey(key);
    return rc == ERROR_SUCCESS ? decodeString(data) : QString();
}

long writeForm(RegistryStore& store, const char* value)
{
    HKEY key = 0;
    long rc = store.createKey(HKEY_CURRENT_USER, SettingsKey, KEY_ALL_SPECIFIC, &key);
    if (rc == ERROR_SUCCESS)
        rc = store.setValue(key, "Form", REG_SZ, encodeString(value));
    store.closeKey(key);
    return rc;
}

} // namespace

// A file without tables whose header was then damaged, byte by byte where SQLite reads it: a start
// reads nothing from it, its first change (the default height) is kept, and the next start reads it
// from a file of its own. The damaged file is set aside and told, never left to stop the next start.
TEST(UnusableSettingsFile, AFileWithoutTablesAndADamagedHeaderNeverStopsAStart)
{
    struct Case {
        const char* what;
        int at;
        QByteArray bytes;
        bool large = false;
    };
    const Case cases[] = {
        {"the count of free pages", 36, QByteArray("\0\0\0\3", 4)},
        {"the first free page", 32, QByteArray("\0\0\0\2", 4)},
        {"the free pages, both", 32, QByteArray("\0\0\0\2\0\0\0\1", 8)},
        {"the size in pages", 28, QByteArray("\0\0\0\x40", 4)},
        {"the largest root page", 52, QByteArray("\0\0\0\5", 4)},
        {"the text encoding", 56, QByteArray("\0\0\0\7", 4)},
        {"the schema's format", 44, QByteArray("\0\0\0\x09", 4)},
        {"the versions to read and write", 18, QByteArray("\3\3", 2)},
        // SQLite opens the file only to read, without a word, on a disk that takes writes.
        {"the version to write", 18, QByteArray("\3", 1)},
        // The start checks no page of it: the first change meets the damage as it makes the tables.
        {"the first free page, a file of more pages than a start checks", 32, QByteArray("\0\x01\0\0", 4), true},
        {"the page size", 16, QByteArray("\x03\x00", 2)},
        {"the magic string", 0, QByteArray("SQLite format 2", 15)},
    };
    const QString folder = testsupport::homeDir() + "/unusable/talvira";
    const QString path = folder + "/registry.db";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(fileWithoutTables(path, c.large));
        QByteArray bytes = testsupport::readBytes(path);
        bytes.replace(c.at, c.bytes.size(), c.bytes);
        testsupport::writeBytes(path, bytes);
        (void)RegistryStore::takeSetAsideCopy();
        (void)RegistryStore::takeUnkeptFolder(nullptr);
        {
            RegistryStore start(folder);
            EXPECT_EQ(readForm(start), QString());
            EXPECT_EQ(writeForm(start, "250"), ERROR_SUCCESS);
            EXPECT_EQ(readForm(start), "250");
        }
        EXPECT_EQ(RegistryStore::takeUnkeptFolder(nullptr), QString()) << "the folder keeps its settings";
        const QString aside = RegistryStore::takeSetAsideCopy();
        // The user has closed the notice.
        RegistryStore::setAsideCopySeen(aside);
        RegistryStore next(folder);
        EXPECT_EQ(readForm(next), "250");
        EXPECT_EQ(RegistryStore::takeSetAsideCopy(), QString()) << "the next start tells nothing";
        if (aside.isEmpty()) {
            // Left where it was only when SQLite could use it after all.
            EXPECT_EQ(QDir(folder).entryList({"registry.db.corrupt-*"}, QDir::Files), QStringList());
        } else {
            EXPECT_TRUE(aside.startsWith(path + ".corrupt-")) << aside.toStdString();
            EXPECT_EQ(testsupport::readBytes(aside), bytes) << "the copy keeps its bytes";
        }
    }
    QDir(testsupport::homeDir() + "/unusable").removeRecursively();
}

// A file SQLite cannot open at all, where it cannot be set aside: on a disk mounted read-only, or in
// a folder the user may not write (mode 555). Every start goes on in memory on the defaults, keeps
// its change for the run, and says once which folder and why; the file stays as it was.
TEST(UnusableSettingsFile, AnUnopenableFileWhereNothingCanBeWrittenNeverStopsAStart)
{
    struct Damage {
        const char* what;
        int at;
        QByteArray bytes;
    };
    QByteArray noise(16384, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char(quint32(i) * 2654435761u >> 13);
    const Damage damages[] = {
        {"the version to read above 2", 19, QByteArray("\3", 1)},
        {"bytes that are no database", 0, noise},
        {"a header of zeros", 0, QByteArray(100, '\0')},
    };
    struct Disk {
        const char* what;
        bool mountedReadOnly;
        int reason;
    };
    const Disk disks[] = {{"a disk mounted read-only", true, EROFS}, {"a folder of mode 555", false, EACCES}};
    testsupport::LeftOut leftOut;
    for (const Disk& disk : disks) {
        for (const Damage& damage : damages) {
            const std::string what = std::string(damage.what) + ", " + disk.what;
            SCOPED_TRACE(what);
            // Reached by the user nobody too, where the test runs as root.
            QTemporaryDir top(QDir::tempPath() + "/talvira-unopenable-XXXXXX");
            ASSERT_TRUE(top.isValid());
            const QString folder = top.path() + "/talvira";
            const QString path = folder + "/registry.db";
            {
                RegistryStore earlier(folder);
                ASSERT_EQ(writeForm(earlier, "500"), ERROR_SUCCESS);
            }
            ASSERT_FALSE(QFileInfo::exists(path + "-wal"));
            QByteArray bytes = testsupport::readBytes(path);
            bytes.replace(damage.at, damage.bytes.size(), damage.bytes);
            testsupport::writeBytes(path, bytes);
            const auto body = [&] {
                const bool made = disk.mountedReadOnly ? testsupport::makeReadOnly(folder)
                                                       : ::chmod(QFile::encodeName(folder).constData(), 0555) == 0;
                if (!made)
                    return testsupport::kNoPrivateMount;
                bool failed = false;
                const auto check = [&](bool ok, const char* check, const QString& detail = {}) {
                    if (!ok)
                        std::fprintf(stderr, "failed: %s %s\n", check, qPrintable(detail));
                    failed = failed || !ok;
                };
                for (const char* start : {"the first start", "the next start"}) {
                    std::fprintf(stderr, "%s\n", start);
                    (void)RegistryStore::takeSetAsideCopy();
                    RegistryStore store(folder);
                    check(readForm(store).isEmpty(), "nothing is read", readForm(store));
                    check(writeForm(store, "250") == ERROR_SUCCESS, "the default height is kept");
                    check(readForm(store) == "250", "and read back", readForm(store));
                    int reason = 0;
                    QString file;
                    const QString told = RegistryStore::takeUnkeptFolder(&reason, nullptr, nullptr, &file);
                    check(told == folder, "the folder is told", told);
                    check(reason == disk.reason, "with the reason", QString::fromLocal8Bit(std::strerror(reason)));
                    check(file.isEmpty(), "and no file of it", file);
                    check(writeForm(store, "375") == ERROR_SUCCESS && readForm(store) == "375", "a later change is kept");
                    check(RegistryStore::takeUnkeptFolder(nullptr).isEmpty(), "told once");
                    check(RegistryStore::takeSetAsideCopy().isEmpty(), "nothing is told set aside");
                }
                check(testsupport::readBytes(path) == bytes, "the file keeps its bytes");
                check(QDir(folder).entryList({"registry.db?*"}, QDir::Files) == QStringList{"registry.db.lock"}
                        || QDir(folder).entryList({"registry.db?*"}, QDir::Files).isEmpty(),
                    "nothing is left beside it", QDir(folder).entryList({"registry.db?*"}, QDir::Files).join(' '));
                return failed ? 1 : 0;
            };
            const int status = disk.mountedReadOnly ? testsupport::runInPrivateMount(folder, body)
                                                    : testsupport::runAsUserNotRoot(top.path(), body);
            ::chmod(QFile::encodeName(folder).constData(), 0755);
            if (leftOut.add(what, status))
                continue;
            EXPECT_EQ(status, 0);
        }
    }
    leftOut.report();
}
