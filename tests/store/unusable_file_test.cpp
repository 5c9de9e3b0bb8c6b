// A settings file the program cannot use never stops a start: it is set aside, and the start goes on.
#include "platform/store/RegistryStore.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>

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
