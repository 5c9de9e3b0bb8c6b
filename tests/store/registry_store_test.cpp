#include "platform/Autostart.h"
#include "platform/QuitSignals.h"
#include "platform/store/RegistryStore.h"
#include "platform/TextFile.h"

#include "PrivateMount.h"
#include "HeldDisk.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace platform::reg;

namespace {

// The copies of the database that were set aside (their logs beside them not counted).
QStringList setAside(const QString& folder)
{
    QStringList copies;
    for (const QString& name : QDir(folder).entryList({"registry.db.corrupt-*"}, QDir::AllEntries | QDir::Hidden, QDir::Name))
        if (!name.endsWith("-wal") && !name.endsWith("-shm"))
            copies << name;
    return copies;
}

RegistryStore& store() { return RegistryStore::instance(); }

class RegistryStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(platform::xdgConfigHome() + "/talvira").removeRecursively();
        QDir(platform::autostartFolder()).removeRecursively();
        // The program's value, as the program names it to the store.
        RegistryStore::mirrorAsAutostart(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Talvira");
        store().reload();
        (void)RegistryStore::takeSetAsideCopy();
    }
    void TearDown() override
    {
        for (HKEY h : m_handles)
            store().closeKey(h);
    }

    HKEY create(HKEY root, const QString& path, uint32_t access = KEY_ALL_SPECIFIC)
    {
        HKEY h = 0;
        EXPECT_EQ(store().createKey(root, path, access, &h), ERROR_SUCCESS) << path.toStdString();
        m_handles.push_back(h);
        return h;
    }
    long open(HKEY root, const QString& path, HKEY* h, uint32_t access = KEY_ALL_SPECIFIC)
    {
        const long rc = store().openKey(root, path, access, h);
        if (rc == ERROR_SUCCESS)
            m_handles.push_back(*h);
        return rc;
    }
    QByteArray read(HKEY key, const QString& name, uint32_t* type = nullptr)
    {
        QByteArray data;
        uint32_t t = 0;
        EXPECT_EQ(store().readValue(key, name, &t, &data), ERROR_SUCCESS) << name.toStdString();
        if (type)
            *type = t;
        return data;
    }
    QStringList subKeys(HKEY key)
    {
        QStringList names;
        QString name;
        for (uint32_t i = 0; store().enumKey(key, i, &name) == ERROR_SUCCESS; ++i)
            names << name;
        return names;
    }
    QStringList valueNames(HKEY key)
    {
        QStringList names;
        for (uint32_t i = 0;; ++i) {
            QString name;
            uint32_t chars = MaxValueNameLength + 1;
            if (store().enumValue(key, i, &name, &chars) != ERROR_SUCCESS)
                break;
            names << name;
        }
        return names;
    }
    QStringList folderEntries() const
    {
        return QDir(store().folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }

    std::vector<HKEY> m_handles;
};

TEST_F(RegistryStoreTest, KeysAndValuesMatchWithoutCaseAndKeepTheirFirstCase)
{
    create(HKEY_CURRENT_USER, "Software\\MixedCase\\Inner");
    HKEY h = 0;
    ASSERT_EQ(open(HKEY_CURRENT_USER, "SOFTWARE\\mixedcase\\INNER", &h), ERROR_SUCCESS);
    HKEY software = 0;
    ASSERT_EQ(open(HKEY_CURRENT_USER, "software", &software), ERROR_SUCCESS);
    EXPECT_EQ(subKeys(software), QStringList{"MixedCase"});

    ASSERT_EQ(store().setValue(h, "Form", REG_SZ, encodeString("250")), ERROR_SUCCESS);
    ASSERT_EQ(store().setValue(h, "FORM", REG_SZ, encodeString("500")), ERROR_SUCCESS);
    EXPECT_EQ(valueNames(h), QStringList{"Form"});
    EXPECT_EQ(decodeString(read(h, "fOrM")), "500");

    // Creating the same key in another case opens the existing one.
    bool created = true;
    HKEY again = 0;
    ASSERT_EQ(store().createKey(HKEY_CURRENT_USER, "software\\MIXEDCASE", KEY_ALL_SPECIFIC, &again, &created), ERROR_SUCCESS);
    m_handles.push_back(again);
    EXPECT_FALSE(created);
    EXPECT_EQ(subKeys(software), QStringList{"MixedCase"});
}

TEST_F(RegistryStoreTest, CreateKeyMakesEveryMissingKeyOfThePath)
{
    bool created = false;
    HKEY h = 0;
    ASSERT_EQ(store().createKey(HKEY_LOCAL_MACHINE, "A\\B\\C\\", KEY_ALL_SPECIFIC, &h, &created), ERROR_SUCCESS);
    m_handles.push_back(h);
    EXPECT_TRUE(created);
    HKEY b = 0;
    EXPECT_EQ(open(HKEY_LOCAL_MACHINE, "A\\B", &b), ERROR_SUCCESS);
    EXPECT_EQ(subKeys(b), QStringList{"C"});
    // The same key in another hive does not exist.
    HKEY other = 0;
    EXPECT_EQ(open(HKEY_CURRENT_USER, "A", &other), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryStoreTest, MalformedPathsAndHandlesAreRefused)
{
    struct Case {
        QString path;
        long expected;
    };
    const Case cases[] = {
        {"\\Leading", ERROR_INVALID_PARAMETER},
        {"Double\\\\Separator", ERROR_INVALID_PARAMETER},
        {QString(256, u'k'), ERROR_INVALID_PARAMETER},
        {QString("Zero") + QChar(0) + "Inside", ERROR_INVALID_PARAMETER},
        {QString(255, u'k'), ERROR_SUCCESS},
        {"Trailing\\", ERROR_SUCCESS},
    };
    for (const Case& c : cases) {
        HKEY h = 0;
        const long rc = store().createKey(HKEY_CURRENT_USER, c.path, KEY_ALL_SPECIFIC, &h);
        EXPECT_EQ(rc, c.expected) << c.path.size();
        if (rc == ERROR_SUCCESS)
            m_handles.push_back(h);
    }
    HKEY h = 0;
    EXPECT_EQ(store().openKey(0x80000005u, "", KEY_QUERY_VALUE, &h), ERROR_INVALID_HANDLE);
    EXPECT_EQ(store().openKey(0x1234, "", KEY_QUERY_VALUE, &h), ERROR_INVALID_HANDLE);

    HKEY closed = 0;
    ASSERT_EQ(store().createKey(HKEY_CURRENT_USER, "Closed", KEY_ALL_SPECIFIC, &closed), ERROR_SUCCESS);
    EXPECT_EQ(store().closeKey(closed), ERROR_SUCCESS);
    EXPECT_EQ(store().closeKey(closed), ERROR_INVALID_HANDLE);
    EXPECT_EQ(store().setValue(closed, "x", REG_SZ, encodeString("y")), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryStoreTest, SubkeysEnumerateByNameAndValuesByCreation)
{
    const HKEY root = create(HKEY_CURRENT_USER, "Order");
    for (const char* name : {"beta", "Alpha", "gamma", "Delta"})
        create(root, name);
    EXPECT_EQ(subKeys(root), (QStringList{"Alpha", "beta", "Delta", "gamma"}));
    for (const char* name : {"z", "A", "m"})
        ASSERT_EQ(store().setValue(root, name, REG_SZ, encodeString(name)), ERROR_SUCCESS);
    EXPECT_EQ(valueNames(root), (QStringList{"z", "A", "m"}));

    QString name;
    EXPECT_EQ(store().enumKey(root, 4, &name), ERROR_NO_MORE_ITEMS);
    // A buffer must hold the name and its terminating zero.
    EXPECT_EQ(store().enumKey(root, 0, &name, 5), ERROR_MORE_DATA);
    EXPECT_EQ(store().enumKey(root, 0, &name, 6), ERROR_SUCCESS);
    EXPECT_EQ(name, "Alpha");
    uint32_t chars = 1;
    EXPECT_EQ(store().enumValue(root, 0, &name, &chars), ERROR_MORE_DATA);
    chars = 2;
    EXPECT_EQ(store().enumValue(root, 0, &name, &chars), ERROR_SUCCESS);
    EXPECT_EQ(chars, 1u);
}

TEST_F(RegistryStoreTest, KeyInfoTellsCountsAndLongestNames)
{
    const HKEY key = create(HKEY_CURRENT_USER, "Info");
    create(key, "short");
    create(key, "a-much-longer-subkey");
    ASSERT_EQ(store().setValue(key, "v", REG_BINARY, QByteArray(10, 'x')), ERROR_SUCCESS);
    ASSERT_EQ(store().setValue(key, QString(300, u'n'), REG_DWORD, QByteArray(4, '\0')), ERROR_SUCCESS);
    ASSERT_EQ(store().setValue(key, "", REG_SZ, encodeString("default")), ERROR_SUCCESS);
    KeyInfo info;
    ASSERT_EQ(store().queryInfoKey(key, &info), ERROR_SUCCESS);
    EXPECT_EQ(info.subKeys, 2u);
    EXPECT_EQ(info.maxSubKeyLen, 20u);
    EXPECT_EQ(info.values, 3u);
    EXPECT_EQ(info.maxValueNameLen, 300u);
    EXPECT_EQ(info.maxValueLen, 10u);
}

TEST_F(RegistryStoreTest, QueryTellsTheSizeAndRefusesAShortBuffer)
{
    const HKEY key = create(HKEY_CURRENT_USER, "Query");
    ASSERT_EQ(store().setValue(key, "three", REG_BINARY, QByteArray("\x01\x02\x03", 3)), ERROR_SUCCESS);
    ASSERT_EQ(store().setValue(key, "empty", 11, QByteArray()), ERROR_SUCCESS);
    struct Case {
        const char* name;
        bool withBuffer;
        uint32_t bufferSize;
        long expected;
        uint32_t sizeAfter;
        bool filled;
    };
    const Case cases[] = {
        {"three", false, 0, ERROR_SUCCESS, 3, false},
        {"three", true, 0, ERROR_MORE_DATA, 3, false},
        {"three", true, 2, ERROR_MORE_DATA, 3, false},
        {"three", true, 3, ERROR_SUCCESS, 3, true},
        {"three", true, 8, ERROR_SUCCESS, 3, true},
        {"empty", true, 0, ERROR_SUCCESS, 0, false},
        {"missing", true, 8, ERROR_FILE_NOT_FOUND, 8, false},
    };
    for (const Case& c : cases) {
        char buffer[8];
        std::memset(buffer, 0x55, sizeof buffer);
        uint32_t type = 0;
        uint32_t size = c.bufferSize;
        EXPECT_EQ(store().queryValue(key, c.name, &type, c.withBuffer ? buffer : nullptr, &size), c.expected)
            << c.name << " " << c.bufferSize;
        EXPECT_EQ(size, c.sizeAfter) << c.name << " " << c.bufferSize;
        EXPECT_EQ(buffer[0] == 0x01, c.filled) << c.name << " " << c.bufferSize;
        if (c.expected != ERROR_FILE_NOT_FOUND) {
            EXPECT_EQ(type, std::string(c.name) == "three" ? REG_BINARY : 11u);
        }
    }
}

TEST_F(RegistryStoreTest, DeleteKeyTakesOnlyKeysWithoutSubkeys)
{
    const HKEY parent = create(HKEY_CURRENT_USER, "Del\\Parent");
    const HKEY leaf = create(parent, "Leaf");
    ASSERT_EQ(store().setValue(leaf, "v", REG_SZ, encodeString("1")), ERROR_SUCCESS);

    EXPECT_EQ(store().deleteKey(HKEY_CURRENT_USER, "Del\\Parent"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(store().deleteKey(HKEY_CURRENT_USER, "Del\\Missing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(store().deleteKey(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED) << "a hive cannot go";
    EXPECT_EQ(store().deleteKey(HKEY_CURRENT_USER, "DEL\\parent\\LEAF"), ERROR_SUCCESS);

    HKEY h = 0;
    EXPECT_EQ(open(HKEY_CURRENT_USER, "Del\\Parent\\Leaf", &h), ERROR_FILE_NOT_FOUND);
    // A handle still open on the deleted key finds it gone.
    uint32_t size = 0;
    EXPECT_EQ(store().queryValue(leaf, "v", nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(store().setValue(leaf, "v", REG_SZ, encodeString("2")), ERROR_KEY_DELETED);
    // Re-created, the key starts empty.
    const HKEY fresh = create(HKEY_CURRENT_USER, "Del\\Parent\\Leaf");
    EXPECT_EQ(store().queryValue(fresh, "v", nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(store().deleteValue(fresh, "v"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryStoreTest, HandlesOnlyGrantTheirAccess)
{
    create(HKEY_CURRENT_USER, "Rights\\Sub");
    HKEY query = 0;
    ASSERT_EQ(open(HKEY_CURRENT_USER, "Rights", &query, KEY_QUERY_VALUE), ERROR_SUCCESS);
    EXPECT_EQ(store().setValue(query, "v", REG_SZ, encodeString("x")), ERROR_ACCESS_DENIED);
    EXPECT_EQ(store().deleteValue(query, "v"), ERROR_ACCESS_DENIED);
    QString name;
    EXPECT_EQ(store().enumKey(query, 0, &name), ERROR_ACCESS_DENIED);
    HKEY sub = 0;
    EXPECT_EQ(store().createKey(query, "New", KEY_ALL_SPECIFIC, &sub), ERROR_ACCESS_DENIED);

    HKEY enumerate = 0;
    ASSERT_EQ(open(HKEY_CURRENT_USER, "Rights", &enumerate, KEY_ENUMERATE_SUB_KEYS), ERROR_SUCCESS);
    EXPECT_EQ(store().enumKey(enumerate, 0, &name), ERROR_SUCCESS);
    EXPECT_EQ(name, "Sub");
    uint32_t size = 0;
    EXPECT_EQ(store().queryValue(enumerate, "v", nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
}

TEST_F(RegistryStoreTest, ReopenedStoreHoldsEveryValueExactly)
{
    QByteArray allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes.append(char(i));
    struct Item {
        HKEY hive;
        QString key;
        QString name;
        uint32_t type;
        QByteArray data;
    };
    const QString arabic = QStringLiteral("برنامج تلفيرا");
    const QList<Item> items = {
        {HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira", "MyCountry", REG_SZ, encodeString("BAHRAIN-Manama")},
        {HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira", "Exchange", REG_SZ, encodeString(arabic)},
        {HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira", "", REG_SZ, encodeString("default value")},
        {HKEY_CURRENT_USER, "Odd names\\" + arabic, "with space:colon%percent\\back\nline\t", REG_EXPAND_SZ,
            encodeString("%HOME%\\x")},
        {HKEY_LOCAL_MACHINE, "Bytes", "all", REG_BINARY, allBytes},
        {HKEY_LOCAL_MACHINE, "Bytes", "none", REG_BINARY, QByteArray()},
        {HKEY_CLASSES_ROOT, ".tal", "n", REG_DWORD, QByteArray("\xF4\x01\x00\x00", 4)},
        {HKEY_CLASSES_ROOT, ".tal", "be", REG_DWORD_BIG_ENDIAN, QByteArray("\x12\x34\x56\x78", 4)},
        {HKEY_USERS, "S-1\\Multi", "list", REG_MULTI_SZ, QByteArray("one\0two\0\0", 9)},
        {HKEY_USERS, "S-1\\Multi", "qword", 11, QByteArray(8, '\xFF')},
        {HKEY_USERS, "S-1\\Multi", "odd type", 0xDEADBEEFu, QByteArray("raw", 3)},
    };
    for (const Item& it : items) {
        const HKEY key = create(it.hive, it.key);
        ASSERT_EQ(store().setValue(key, it.name, it.type, it.data), ERROR_SUCCESS);
    }
    create(HKEY_CURRENT_USER, "Empty\\Key");

    store().reload();
    m_handles.clear();
    for (const Item& it : items) {
        HKEY key = 0;
        ASSERT_EQ(open(it.hive, it.key, &key), ERROR_SUCCESS) << it.key.toStdString();
        uint32_t type = 0;
        EXPECT_EQ(read(key, it.name, &type), it.data) << it.name.toStdString();
        EXPECT_EQ(type, it.type) << it.name.toStdString();
    }
    HKEY talvira = 0;
    ASSERT_EQ(open(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira", &talvira), ERROR_SUCCESS);
    EXPECT_EQ(valueNames(talvira), (QStringList{"MyCountry", "Exchange", ""}));
    HKEY empty = 0;
    EXPECT_EQ(open(HKEY_CURRENT_USER, "empty\\key", &empty), ERROR_SUCCESS);
    HKEY oddKey = 0;
    ASSERT_EQ(open(HKEY_CURRENT_USER, "Odd names", &oddKey), ERROR_SUCCESS);
    EXPECT_EQ(subKeys(oddKey), QStringList{arabic});
}

TEST_F(RegistryStoreTest, HandlesDoNotOutliveAReload)
{
    const HKEY key = create(HKEY_CURRENT_USER, "Before");
    store().reload();
    EXPECT_EQ(store().setValue(key, "v", REG_SZ, encodeString("x")), ERROR_INVALID_HANDLE);
    m_handles.clear();
}

TEST_F(RegistryStoreTest, UnreadableDatabaseIsSetAsideAndTheStoreStartsEmpty)
{
    // A good database to damage in several ways; closing the store folds its log into the file.
    const HKEY key = create(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira");
    ASSERT_EQ(store().setValue(key, "Form", REG_SZ, encodeString("500")), ERROR_SUCCESS);
    m_handles.clear();
    store().reload();
    const QString path = store().databasePath();
    const QByteArray good = testsupport::readBytes(path);
    ASSERT_GE(good.size(), 4096 * 3);
    QByteArray badHeader = good;
    badHeader.replace(0, 16, "garbage header!!");
    QByteArray badPage = good;
    badPage.replace(4096, 100, QByteArray(100, '\xFF'));
    const QString otherPath = testsupport::homeDir() + "/other.db";
    QFile::remove(otherPath);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(otherPath).constData(), &other), SQLITE_OK);
    sqlite3_exec(other, "CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('x')", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    const QByteArray otherProgram = testsupport::readBytes(otherPath);

    struct Case {
        const char* what;
        QByteArray content; // written as the file; empty with `folder` set: a folder in its place
        bool folder;
        bool setAside;
    };
    const Case cases[] = {
        {"not a database", QByteArray("HKEY_CURRENT_USER\nForm=500\n").repeated(50), false, true},
        {"damaged header", badHeader, false, true},
        {"damaged page", badPage, false, true},
        {"cut in half", good.left(good.size() / 2), false, true},
        {"another program's database", otherProgram, false, true},
        {"a folder in its place", QByteArray(), true, true},
        {"empty: a new database", QByteArray(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(store().folder()).removeRecursively();
        QDir().mkpath(store().folder());
        if (c.folder)
            QDir().mkpath(path + "/inside");
        else
            testsupport::writeBytes(path, c.content);
        store().reload();

        HKEY h = 0;
        EXPECT_EQ(store().openKey(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira", KEY_QUERY_VALUE, &h),
            ERROR_FILE_NOT_FOUND);
        const QStringList aside = setAside(store().folder());
        ASSERT_EQ(aside.size(), c.setAside ? 1 : 0);
        if (c.setAside && !c.folder) {
            EXPECT_EQ(testsupport::readBytes(store().folder() + "/" + aside.first()), c.content);
        }

        // New writes work and survive the next start.
        const HKEY again = create(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira");
        ASSERT_EQ(store().setValue(again, "Side", REG_SZ, encodeString("L")), ERROR_SUCCESS);
        store().reload();
        m_handles.clear();
        HKEY reopened = 0;
        ASSERT_EQ(open(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira", &reopened), ERROR_SUCCESS);
        EXPECT_EQ(decodeString(read(reopened, "Side")), "L");
        EXPECT_EQ(setAside(store().folder()).size(), c.setAside ? 1 : 0);
    }
}

TEST_F(RegistryStoreTest, WritesLeaveOnlyTheDatabaseAndItsLog)
{
    const HKEY key = create(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira");
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(store().setValue(key, "Form", REG_SZ, encodeString(QString::number(i))), ERROR_SUCCESS);
    create(HKEY_LOCAL_MACHINE, "Software");
    m_handles.clear();
    store().reload();
    const QStringList allowed = {"registry.db", "registry.db-shm", "registry.db-wal", "registry.db.lock"};
    EXPECT_TRUE(folderEntries().contains("registry.db"));
    for (const QString& entry : folderEntries())
        EXPECT_TRUE(allowed.contains(entry)) << entry.toStdString();
}

TEST_F(RegistryStoreTest, StoringWhatIsAlreadyThereWritesNothing)
{
    const HKEY key = create(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira");
    const HKEY run = create(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    ASSERT_EQ(store().setValue(key, "Form", REG_SZ, encodeString("250")), ERROR_SUCCESS);
    ASSERT_EQ(store().setValue(run, "Talvira", REG_SZ, encodeString("/opt/talvira/talvira")), ERROR_SUCCESS);
    const QString log = store().databasePath() + "-wal";
    const QString entry = platform::autostartFilePath("Talvira");
    const auto stamp = [](const QString& path) {
        const QFileInfo info(path);
        return std::make_pair(info.size(), info.lastModified().toMSecsSinceEpoch());
    };
    QThread::msleep(20);
    const auto logBefore = stamp(log);
    const auto entryBefore = stamp(entry);
    ASSERT_GT(logBefore.first, 0);

    HKEY again = 0;
    ASSERT_EQ(store().createKey(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira", KEY_ALL_SPECIFIC, &again), ERROR_SUCCESS);
    m_handles.push_back(again);
    ASSERT_EQ(store().setValue(again, "FORM", REG_SZ, encodeString("250")), ERROR_SUCCESS);
    ASSERT_EQ(store().setValue(run, "Talvira", REG_SZ, encodeString("/opt/talvira/talvira")), ERROR_SUCCESS);
    EXPECT_EQ(stamp(log), logBefore);
    EXPECT_EQ(stamp(entry), entryBefore);

    // A missing entry is made again even though the value is unchanged.
    QFile::remove(entry);
    ASSERT_EQ(store().setValue(run, "Talvira", REG_SZ, encodeString("/opt/talvira/talvira")), ERROR_SUCCESS);
    EXPECT_TRUE(QFileInfo::exists(entry));
    // The same text under another type is a change.
    ASSERT_EQ(store().setValue(key, "Form", REG_EXPAND_SZ, encodeString("250")), ERROR_SUCCESS);
    EXPECT_NE(stamp(log), logBefore);
}

TEST_F(RegistryStoreTest, TwoStoresOnOneDatabaseSeeEachOthersChanges)
{
    RegistryStore other(store().folder());
    const HKEY mine = create(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira");
    HKEY theirs = 0;
    ASSERT_EQ(other.openKey(HKEY_CURRENT_USER, "software\\VORNEK SOFT\\talvira", KEY_ALL_SPECIFIC, &theirs), ERROR_SUCCESS);

    ASSERT_EQ(store().setValue(mine, "Helal", REG_SZ, encodeString("2")), ERROR_SUCCESS);
    ASSERT_EQ(other.setValue(theirs, "MyCountry", REG_SZ, encodeString("IRAQ-Baghdad")), ERROR_SUCCESS);
    // Neither write removed the other's value, and each copy reads the other's at once.
    EXPECT_EQ(decodeString(read(mine, "mycountry")), "IRAQ-Baghdad");
    QByteArray data;
    ASSERT_EQ(other.readValue(theirs, "Helal", nullptr, &data), ERROR_SUCCESS);
    EXPECT_EQ(decodeString(data), "2");
    ASSERT_EQ(other.setValue(theirs, "HELAL", REG_SZ, encodeString("3")), ERROR_SUCCESS);
    EXPECT_EQ(decodeString(read(mine, "Helal")), "3");
    EXPECT_EQ(valueNames(mine), (QStringList{"Helal", "MyCountry"}));

    // Keys too: one copy's new key is listed by the other, and a key one copy deletes is gone for
    // the other's open handle.
    HKEY made = 0;
    ASSERT_EQ(other.createKey(HKEY_CURRENT_USER, "Gone", KEY_ALL_SPECIFIC, &made), ERROR_SUCCESS);
    HKEY gone = 0;
    ASSERT_EQ(open(HKEY_CURRENT_USER, "gone", &gone), ERROR_SUCCESS);
    EXPECT_TRUE(subKeys(HKEY_CURRENT_USER).contains("Gone"));
    ASSERT_EQ(other.deleteKey(HKEY_CURRENT_USER, "Gone"), ERROR_SUCCESS);
    EXPECT_EQ(store().setValue(gone, "v", REG_SZ, encodeString("x")), ERROR_KEY_DELETED);
    HKEY child = 0;
    EXPECT_EQ(store().createKey(gone, "Child", KEY_ALL_SPECIFIC, &child), ERROR_KEY_DELETED);
    EXPECT_FALSE(subKeys(HKEY_CURRENT_USER).contains("Gone"));
}

TEST_F(RegistryStoreTest, AChangeWaitsForAnotherCopyThatHoldsTheDatabase)
{
    const HKEY key = create(HKEY_CURRENT_USER, "Busy");
    ASSERT_EQ(store().setValue(key, "v", REG_SZ, encodeString("1")), ERROR_SUCCESS);
    // No connection of this process may cross the fork.
    m_handles.clear();
    store().reload();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const QByteArray path = QFile::encodeName(store().databasePath());
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The other copy: takes the write lock, keeps it for a while, then commits its own value.
        sqlite3* db = nullptr;
        if (sqlite3_open(path.constData(), &db) != SQLITE_OK
            || sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT INTO vals(key, name, folded, type, data) "
                                "SELECT id, 'Other', 'other', 1, x'7800' FROM keys WHERE folded = 'busy'",
                   nullptr, nullptr, nullptr) != SQLITE_OK)
            ::_exit(1);
        (void)!::write(ready[1], "x", 1);
        ::usleep(600 * 1000);
        ::_exit(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : 2);
    }
    ASSERT_GT(pid, 0);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    HKEY busy = 0;
    ASSERT_EQ(open(HKEY_CURRENT_USER, "Busy", &busy), ERROR_SUCCESS);
    EXPECT_EQ(store().setValue(busy, "v", REG_SZ, encodeString("2")), ERROR_SUCCESS);
    int status = -1;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(decodeString(read(busy, "v")), "2");
    EXPECT_EQ(decodeString(read(busy, "Other")), "x");
}

// Two copies starting together on a fresh configuration folder: one makes the database while the
// other is already reading it. The reader must wait for the tables or see none, never take the
// half-made file for a damaged one and set it aside under the maker's feet.
TEST_F(RegistryStoreTest, ACopyReadingTheDatabaseWhileAnotherMakesItLeavesItAlone)
{
    m_handles.clear();
    store().reload();
    const QString base = testsupport::homeDir() + "/race";
    for (int round = 0; round < 30; ++round) {
        const QString folder = base + QString::number(round);
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            char byte = 0;
            (void)!::read(go[0], &byte, 1);
            RegistryStore maker(folder);
            HKEY key = 0;
            if (maker.createKey(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira", KEY_ALL_SPECIFIC, &key))
                ::_exit(1);
            ::_exit(maker.setValue(key, "Form", REG_SZ, encodeString("250")) == ERROR_SUCCESS ? 0 : 2);
        }
        ASSERT_GT(pid, 0);
        (void)!::write(go[1], "x", 1);
        // Read as the other copy does at its start, over and over, until the maker is done.
        int status = -1;
        QString seen;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            RegistryStore reader(folder);
            HKEY key = 0;
            QByteArray data;
            if (reader.openKey(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira", KEY_QUERY_VALUE, &key)
                    == ERROR_SUCCESS
                && reader.readValue(key, "Form", nullptr, &data) == ERROR_SUCCESS)
                seen = decodeString(data);
        }
        ::close(go[0]);
        ::close(go[1]);
        ASSERT_EQ(status, 0) << "round " << round;
        EXPECT_TRUE(seen.isEmpty() || seen == "250");
        const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        ASSERT_TRUE(entries.filter("corrupt").isEmpty()) << "round " << round << ": " << entries.join(' ').toStdString();
        RegistryStore after(folder);
        HKEY key = 0;
        QByteArray data;
        ASSERT_EQ(after.openKey(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira", KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
        ASSERT_EQ(after.readValue(key, "Form", nullptr, &data), ERROR_SUCCESS);
        EXPECT_EQ(decodeString(data), "250");
    }
}

TEST_F(RegistryStoreTest, AChangeOnAFullDiskIsKeptForTheRunAndTheFileStaysAsItWas)
{
    const HKEY key = create(HKEY_CURRENT_USER, "Keep");
    create(HKEY_CURRENT_USER, "Keep\\Child");
    ASSERT_EQ(store().setValue(key, "v", REG_SZ, encodeString("1")), ERROR_SUCCESS);
    const QString saved = testsupport::homeDir() + "/saved.txt";
    ASSERT_TRUE(platform::writeTextUtf8(saved, QStringLiteral("نتيجة قديمة\n")));
    const QByteArray savedBytes = testsupport::readBytes(saved);
    m_handles.clear();
    store().reload();
    const QString folder = store().folder();

    // Checks run by another copy of the program whose disk is full; the number of the first one
    // that fails is its exit status.
    const char* const checks[] = {
        "the key opens",
        "changing a value is kept for the run",
        "adding a value is kept for the run",
        "deleting a value is kept for the run",
        "creating keys is kept for the run",
        "deleting a key is kept for the run",
        "the run reads its own changes",
        "saving a text file fails",
        "the folder is told once",
    };
    const int status = testsupport::runInChild([&] {
        testsupport::limitFileSize(1);
        RegistryStore full(folder);
        HKEY k = 0;
        HKEY made = 0;
        QByteArray data;
        (void)RegistryStore::takeUnkeptFolder(nullptr);
        const bool results[] = {
            full.openKey(HKEY_CURRENT_USER, "Keep", KEY_ALL_SPECIFIC, &k) == ERROR_SUCCESS,
            full.setValue(k, "v", REG_SZ, encodeString("2")) == ERROR_SUCCESS,
            full.setValue(k, "w", REG_SZ, encodeString("2")) == ERROR_SUCCESS,
            full.deleteValue(k, "w") == ERROR_SUCCESS,
            full.createKey(HKEY_CURRENT_USER, "New\\Deep", KEY_ALL_SPECIFIC, &made) == ERROR_SUCCESS,
            full.deleteKey(HKEY_CURRENT_USER, "Keep\\Child") == ERROR_SUCCESS,
            full.readValue(k, "v", nullptr, &data) == ERROR_SUCCESS && decodeString(data) == "2"
                && full.readValue(k, "w", nullptr, &data) == ERROR_FILE_NOT_FOUND,
            !platform::writeTextUtf8(saved, QStringLiteral("نتيجة جديدة أطول من القديمة\n")),
            RegistryStore::takeUnkeptFolder(nullptr) == folder && RegistryStore::takeUnkeptFolder(nullptr).isEmpty(),
        };
        for (size_t i = 0; i < std::size(results); ++i)
            if (!results[i])
                return int(i + 1);
        return 0;
    });
    EXPECT_EQ(status, 0) << (status > 0 && status <= int(std::size(checks)) ? checks[status - 1] : "the child died");

    HKEY h = 0;
    ASSERT_EQ(open(HKEY_CURRENT_USER, "Keep", &h), ERROR_SUCCESS);
    EXPECT_EQ(decodeString(read(h, "v")), "1");
    EXPECT_EQ(valueNames(h), QStringList{"v"});
    EXPECT_EQ(store().openKey(HKEY_CURRENT_USER, "New", KEY_QUERY_VALUE, &h), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(open(HKEY_CURRENT_USER, "Keep\\Child", &h), ERROR_SUCCESS);
    // The saved file keeps its bytes and no temporary file is left beside it.
    EXPECT_EQ(testsupport::readBytes(saved), savedBytes);
    EXPECT_EQ(QDir(testsupport::homeDir()).entryList({"*saved.txt*", ".talvira-*"}, QDir::Files | QDir::Hidden),
        QStringList{"saved.txt"});
    QFile::remove(saved);
}

TEST_F(RegistryStoreTest, NamesAndDepthsHaveTheirLimits)
{
    const auto chain = [](int levels) {
        QStringList parts;
        for (int i = 0; i < levels; ++i)
            parts << QString::number(i);
        return parts.join(u'\\');
    };
    struct Case {
        const char* what;
        QString path;
        long expected;
    };
    const Case cases[] = {
        {"600 levels", "Deep\\" + chain(599), ERROR_INVALID_PARAMETER},
        {"513 levels", "Deep\\" + chain(512), ERROR_INVALID_PARAMETER},
        {"512 levels", "Deep\\" + chain(511), ERROR_SUCCESS},
        {"a 300-character name", QString(300, u'n'), ERROR_INVALID_PARAMETER},
        {"a 256-character name", QString(256, u'n'), ERROR_INVALID_PARAMETER},
        {"a 255-character name", QString(255, u'n'), ERROR_SUCCESS},
    };
    for (const Case& c : cases) {
        HKEY h = 0;
        const long rc = store().createKey(HKEY_CURRENT_USER, c.path, KEY_ALL_SPECIFIC, &h);
        EXPECT_EQ(rc, c.expected) << c.what;
        if (rc == ERROR_SUCCESS)
            m_handles.push_back(h);
    }
    // The depth counts from the hive, also below an open key.
    HKEY deep = 0;
    ASSERT_EQ(open(HKEY_CURRENT_USER, "Deep\\" + chain(499), &deep), ERROR_SUCCESS);
    HKEY h = 0;
    EXPECT_EQ(store().createKey(deep, chain(13), KEY_ALL_SPECIFIC, &h), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(store().createKey(deep, "x\\" + chain(11), KEY_ALL_SPECIFIC, &h), ERROR_SUCCESS);
    m_handles.push_back(h);
}

TEST_F(RegistryStoreTest, AKeyNestedFarBeyondTheLimitDoesNoHarm)
{
    const HKEY key = create(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira");
    ASSERT_EQ(store().setValue(key, "Form", REG_SZ, encodeString("250")), ERROR_SUCCESS);
    m_handles.clear();
    store().reload();
    // A damaged or crafted database with a chain of 50,000 keys below the user's hive.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(store().databasePath()).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO keys(parent, name, folded, depth) VALUES (2, 'Abyss', 'abyss', 1)", nullptr,
                  nullptr, nullptr), SQLITE_OK);
    const qint64 top = sqlite3_last_insert_rowid(db);
    const QByteArray chain = QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM c WHERE i < 50000) "
                                            "INSERT INTO keys(id, parent, name, folded, depth) "
                                            "SELECT %1 + i - 1, %1 + i - 2, 'k', 'k', i FROM c")
                                 .arg(top)
                                 .toUtf8();
    ASSERT_EQ(sqlite3_exec(db, chain.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    store().reload();
    HKEY talvira = 0;
    ASSERT_EQ(open(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira", &talvira), ERROR_SUCCESS);
    EXPECT_EQ(decodeString(read(talvira, "Form")), "250");
    ASSERT_EQ(store().setValue(talvira, "Form", REG_SZ, encodeString("500")), ERROR_SUCCESS);
    EXPECT_EQ(subKeys(HKEY_CURRENT_USER), (QStringList{"Abyss", "Software"}));
    EXPECT_EQ(store().deleteKey(HKEY_CURRENT_USER, "Abyss"), ERROR_ACCESS_DENIED);
    // Its own writes do not grow the file: a change is one row.
    const qint64 before = QFileInfo(store().databasePath()).size();
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(store().setValue(talvira, "Form", REG_SZ, encodeString(QString::number(i))), ERROR_SUCCESS);
    m_handles.clear();
    store().reload();
    EXPECT_LT(QFileInfo(store().databasePath()).size(), before + 64 * 1024);
}

// A folder where no settings can be kept, at a first start: the run goes on in memory on its
// defaults, as for a later layout, says once where and why, and leaves no file behind.
TEST_F(RegistryStoreTest, AFolderThatCanKeepNoSettingsLeavesTheRunInMemory)
{
    m_handles.clear();
    (void)RegistryStore::takeUnkeptFolder(nullptr);
    const QString home = testsupport::homeDir() + "/unkept";
    struct Case {
        const char* what;
        enum { FileInPlace, ReadOnly, Full } where;
        int reason;
    };
    const Case cases[] = {
        {"a file in the folder's place", Case::FileInPlace, ENOTDIR},
        // A write past the limit fails as on a full disk, with its own error.
        {"a full disk", Case::Full, EFBIG},
        {"a read-only folder", Case::ReadOnly, EROFS},
    };
    const char* const checks[] = {
        "nothing is read",
        "a key is made",
        "a value is set",
        "the value reads back",
        "the folder and the reason are told",
        "they are told once",
        "no database file is left",
    };
    testsupport::LeftOut leftOut;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(home).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(home));
        const QString folder = home + "/talvira";
        if (c.where == Case::FileInPlace)
            testsupport::writeBytes(folder, "a file where the folder should be");
        else
            ASSERT_TRUE(QDir().mkpath(folder));
        const auto body = [&] {
            if (c.where == Case::ReadOnly && !testsupport::makeReadOnly(folder))
                return testsupport::kNoPrivateMount;
            if (c.where == Case::Full)
                testsupport::limitFileSize(1);
            RegistryStore copy(folder);
            HKEY key = 0;
            HKEY read = 0;
            QByteArray data;
            int reason = 0;
            const bool nothingRead = copy.openKey(HKEY_CURRENT_USER, "Software", KEY_QUERY_VALUE, &read) == ERROR_FILE_NOT_FOUND;
            const bool made = copy.createKey(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira", KEY_ALL_SPECIFIC, &key) == ERROR_SUCCESS;
            const bool set = copy.setValue(key, "Form", REG_SZ, encodeString("250")) == ERROR_SUCCESS;
            const bool back = copy.readValue(key, "Form", nullptr, &data) == ERROR_SUCCESS && decodeString(data) == "250";
            const bool told = RegistryStore::takeUnkeptFolder(&reason) == folder && reason == c.reason;
            copy.setValue(key, "Side", REG_SZ, encodeString("C"));
            const bool once = RegistryStore::takeUnkeptFolder(nullptr).isEmpty();
            const bool noFile = !QFileInfo::exists(folder + "/registry.db");
            const bool results[] = {nothingRead, made, set, back, told, once, noFile};
            for (size_t i = 0; i < std::size(results); ++i)
                if (!results[i])
                    return int(i + 1);
            return 0;
        };
        const int status = c.where == Case::ReadOnly ? testsupport::runInPrivateMount(folder, body) : testsupport::runInChild(body);
        if (leftOut.add(c.what, status))
            continue;
        EXPECT_EQ(status, 0) << (status > 0 && status <= int(std::size(checks)) ? checks[status - 1] : "the child died");
    }
    QDir(home).removeRecursively();
    leftOut.report();
}

TEST_F(RegistryStoreTest, TheProgramsRunValueIsMirroredAsAnAutostartEntry)
{
    const QString entry = platform::autostartFilePath("Talvira");
    const HKEY run = create(HKEY_LOCAL_MACHINE, "SOFTWARE\\microsoft\\Windows\\CurrentVersion\\RUN");
    ASSERT_EQ(store().setValue(run, "Other", REG_SZ, encodeString("/usr/bin/other")), ERROR_SUCCESS);
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_FALSE(QFileInfo::exists(platform::autostartFilePath("Other")));

    const HKEY userRun = create(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    ASSERT_EQ(store().setValue(userRun, "Talvira", REG_SZ, encodeString("/usr/bin/talvira")), ERROR_SUCCESS);
    EXPECT_FALSE(QFileInfo::exists(entry)) << "only the machine's Run key starts the program";

    ASSERT_EQ(store().setValue(run, "TALVIRA", REG_SZ, encodeString("/opt/talvira/talvira")), ERROR_SUCCESS);
    EXPECT_EQ(testsupport::readBytes(entry),
        "[Desktop Entry]\nType=Application\nName=Talvira\nExec=\"/opt/talvira/talvira\"\n");

    // Deleting the value, or the Run key itself, removes the entry.
    ASSERT_EQ(store().deleteValue(run, "talvira"), ERROR_SUCCESS);
    EXPECT_FALSE(QFileInfo::exists(entry));
    ASSERT_EQ(store().setValue(run, "Talvira", REG_SZ, encodeString("/opt/talvira/talvira")), ERROR_SUCCESS);
    ASSERT_TRUE(QFileInfo::exists(entry));
    ASSERT_EQ(store().deleteKey(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Run"), ERROR_SUCCESS);
    EXPECT_FALSE(QFileInfo::exists(entry));

    // A value that holds no path to start gives no entry.
    const HKEY again = create(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    ASSERT_EQ(store().setValue(again, "Talvira", REG_DWORD, QByteArray(4, '\1')), ERROR_SUCCESS);
    EXPECT_FALSE(QFileInfo::exists(entry));
}

// A database of the program's with one value, folded whole into its file; its bytes.
QByteArray intactDatabase(const QString& folder, const QString& form)
{
    QDir(folder).removeRecursively();
    {
        RegistryStore maker(folder);
        HKEY key = 0;
        EXPECT_EQ(maker.createKey(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira", KEY_ALL_SPECIFIC, &key), ERROR_SUCCESS);
        EXPECT_EQ(maker.setValue(key, "Form", REG_SZ, encodeString(form)), ERROR_SUCCESS);
    }
    return testsupport::readBytes(folder + "/registry.db");
}

// Runs SQL on the database file directly, as another program or a hand would.
void runSql(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << "\n" << sql;
    sqlite3_free(error);
    sqlite3_close(db);
}

// The text of the value `name` under `path` as the store reads it, or "(none)".
QString valueIn(RegistryStore& store, HKEY hive, const char* path, const char* name)
{
    HKEY key = 0;
    if (store.openKey(hive, path, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return "(none)";
    QByteArray data;
    const long rc = store.readValue(key, name, nullptr, &data);
    store.closeKey(key);
    return rc == ERROR_SUCCESS ? decodeString(data) : "(none)";
}

// The Form setting as a store on the folder reads it, or "(none)".
QString formIn(RegistryStore& store)
{
    return valueIn(store, HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira", "Form");
}

// Runs SQL on the database of `folder` as another copy would, its changes left in the log (not
// folded into the file).
void runSqlIntoLog(const QString& folder, const char* sql)
{
    ASSERT_TRUE(testsupport::leaveChangeInLog(folder + "/registry.db", sql)) << sql;
}

// A database of the program's whose last committed change (Form 777) and a table planted with it
// are still in its log: it fails its check, and its set-aside copy must keep that change.
void damagedWithLog(const QString& folder)
{
    intactDatabase(folder, "480");
    runSqlIntoLog(folder, "UPDATE vals SET data = CAST('777' || x'00' AS BLOB) WHERE folded = 'form'; CREATE TABLE planted(x);");
}

// The Form value as the command in docs/settings.md shows it from a database file (its log included).
QString formShownBySqlite(const QString& path)
{
    sqlite3* db = nullptr;
    QString form = "(none)";
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT k.name, v.name, v.type, CAST(v.data AS TEXT) FROM vals v JOIN keys k ON k.id = v.key",
                -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                if (QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1))) == "Form")
                    form = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)));
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return form;
}




// Copies starting together on a damaged file each set it aside at most once, and never the fresh
// database another copy has made and written to in its place.
TEST_F(RegistryStoreTest, CopiesStartingTogetherOnADamagedFileLoseNoWrite)
{
    constexpr int Copies = 2;
    constexpr int Writes = 6;
    for (int round = 0; round < 30; ++round) {
        const QString folder = testsupport::homeDir() + "/aside-race";
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        QByteArray noise(9000, '\0');
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919 + round * 104729) >> 3);
        testsupport::writeBytes(folder + "/registry.db", noise);

        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        pid_t pids[Copies];
        for (int copy = 0; copy < Copies; ++copy) {
            pids[copy] = ::fork();
            if (pids[copy] == 0) {
                ::close(go[1]);
                char byte = 0;
                (void)!::read(go[0], &byte, 1);
                // The exit status has a bit for every write that returned success.
                int written = 0;
                RegistryStore copyStore(folder);
                HKEY key = 0;
                for (int i = 0; i < Writes; ++i) {
                    if (copyStore.createKey(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira", KEY_ALL_SPECIFIC, &key)
                            == ERROR_SUCCESS
                        && copyStore.setValue(key, QString("w%1-%2").arg(copy).arg(i), REG_SZ, encodeString("x"))
                            == ERROR_SUCCESS)
                        written |= 1 << i;
                }
                ::_exit(written);
            }
            ASSERT_GT(pids[copy], 0);
        }
        ::close(go[0]);
        (void)!::write(go[1], "xx", Copies);
        ::close(go[1]);

        int written[Copies] = {};
        for (int copy = 0; copy < Copies; ++copy) {
            int status = 0;
            ASSERT_EQ(::waitpid(pids[copy], &status, 0), pids[copy]);
            ASSERT_TRUE(WIFEXITED(status));
            written[copy] = WEXITSTATUS(status);
        }
        EXPECT_EQ(written[0] & written[1], (1 << Writes) - 1) << "round " << round << ": a copy could not write";
        RegistryStore after(folder);
        HKEY key = 0;
        ASSERT_EQ(after.openKey(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira", KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
        for (int copy = 0; copy < Copies; ++copy) {
            for (int i = 0; i < Writes; ++i) {
                if (written[copy] & (1 << i)) {
                    uint32_t size = 0;
                    EXPECT_EQ(after.queryValue(key, QString("w%1-%2").arg(copy).arg(i), nullptr, nullptr, &size), ERROR_SUCCESS)
                        << "round " << round << ": copy " << copy << ", write " << i << " returned success and is gone";
                }
            }
        }
        // Only the damaged file went aside, whole.
        const QStringList aside = setAside(folder);
        ASSERT_EQ(aside.size(), 1) << "round " << round << ": " << aside.join(' ').toStdString();
        EXPECT_EQ(testsupport::readBytes(folder + "/" + aside.first()), noise);
    }
}

// The log of another database beside an intact one: it is never folded into the user's file, which
// is read as it stands, and the log is kept under a name of its own.
TEST_F(RegistryStoreTest, AForeignLogBesideTheDatabaseLeavesTheUsersFileIntact)
{
    const QString folder = store().folder();
    m_handles.clear();
    const QByteArray intact = intactDatabase(folder, "480");

    // A log of another database, with a commit that was never folded into its file.
    const QString otherPath = testsupport::homeDir() + "/other-wal.db";
    QFile::remove(otherPath);
    QFile::remove(otherPath + "-wal");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(otherPath).constData(), &other), SQLITE_OK);
    sqlite3_exec(other,
        "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE notes(text TEXT);"
        "INSERT INTO notes VALUES('not the settings')",
        nullptr, nullptr, nullptr);
    const QByteArray foreignLog = testsupport::readBytes(otherPath + "-wal");
    sqlite3_close(other);
    ASSERT_GT(foreignLog.size(), 4096);
    testsupport::writeBytes(folder + "/registry.db-wal", foreignLog);

    store().reload();
    EXPECT_EQ(formIn(store()), "480");
    EXPECT_TRUE(setAside(folder).isEmpty());
    // The log went aside under a name of its own, as it was, and no copy or live file is read with it.
    const QStringList logs = QDir(folder).entryList({"registry.db-wal.foreign-*"}, QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(testsupport::readBytes(folder + "/" + logs.first()), foreignLog);
    m_handles.clear();
    store().reload();
    EXPECT_EQ(formShownBySqlite(folder + "/registry.db"), "480");
}

// Anything in the file beyond the program's own tables and indexes makes it no database of the
// program's: it is set aside untouched, nothing it holds runs, and the defaults load.
TEST_F(RegistryStoreTest, PlantedObjectsAreSetAsideAndNeverRun)
{
    const QString folder = store().folder();
    const QString path = store().databasePath();
    m_handles.clear();
    struct Case {
        const char* what;
        const char* sql;
    };
    const Case cases[] = {
        {"a trigger",
            "CREATE TRIGGER planted AFTER INSERT ON vals BEGIN "
            "INSERT INTO keys(parent, name, folded, depth) VALUES (2, 'Planted', 'planted', 1); END;"
            "CREATE TRIGGER planted2 AFTER UPDATE ON vals BEGIN "
            "INSERT INTO keys(parent, name, folded, depth) VALUES (2, 'Planted', 'planted', 1); END;"},
        {"a view in place of the values",
            "ALTER TABLE vals RENAME TO real_vals;"
            "CREATE VIEW vals AS SELECT id, key, name, folded, type, CAST('999' || x'00' AS BLOB) AS data FROM real_vals;"},
        {"values without their constraint",
            "CREATE TABLE loose(id INTEGER PRIMARY KEY AUTOINCREMENT, key INTEGER NOT NULL, name TEXT NOT NULL,"
            " folded TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL);"
            "INSERT INTO loose SELECT * FROM vals; DROP TABLE vals; ALTER TABLE loose RENAME TO vals;"
            "CREATE INDEX vals_by_key ON vals(key);"},
        {"an extra table", "CREATE TABLE planted(x); INSERT INTO planted VALUES (1);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store().reload();
        intactDatabase(folder, "480");
        runSql(path, c.sql);
        const QByteArray planted = testsupport::readBytes(path);
        (void)RegistryStore::takeSetAsideCopy();

        store().reload();
        EXPECT_EQ(formIn(store()), "(none)");
        const QStringList aside = setAside(folder);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(testsupport::readBytes(folder + "/" + aside.first()), planted);
        EXPECT_EQ(RegistryStore::takeSetAsideCopy(), folder + "/" + aside.first());

        // The defaults' first writes land in a fresh database, and nothing planted ran.
        HKEY key = 0;
        ASSERT_EQ(store().createKey(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira", KEY_ALL_SPECIFIC, &key), ERROR_SUCCESS);
        ASSERT_EQ(store().setValue(key, "Form", REG_SZ, encodeString("250")), ERROR_SUCCESS);
        ASSERT_EQ(store().setValue(key, "Form", REG_SZ, encodeString("260")), ERROR_SUCCESS);
        store().closeKey(key);
        EXPECT_EQ(formIn(store()), "260");
        EXPECT_EQ(store().openKey(HKEY_CURRENT_USER, "Planted", KEY_QUERY_VALUE, &key), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(testsupport::readBytes(folder + "/" + aside.first()), planted);
    }
}

// How many moves of a set-aside a child copy makes before it is killed.
int g_movesBeforeKill = 0;

// A copy killed at any step of a set-aside: the next start finishes it, the copy keeps the last
// committed change, and a fresh database takes the place of the damaged one.
TEST_F(RegistryStoreTest, ASetAsideKilledAtAnyStepLosesNoCommittedChange)
{
    m_handles.clear();
    const QString folder = testsupport::homeDir() + "/aside-steps";
    // The moves: the database, its log, the log's index; the last rounds are not killed. The notice
    // is told again at the next start until the user has seen it.
    struct Case {
        int movesBeforeKill;
        bool seen; // the copy showed the notice and the user saw it
    };
    const Case cases[] = {{0, false}, {1, false}, {2, false}, {3, false}, {3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.movesBeforeKill << (c.seen ? " seen" : ""));
        damagedWithLog(folder);
        g_movesBeforeKill = c.movesBeforeKill;
        const int status = testsupport::runInChild([&] {
            RegistryStore::setAsideStepHook([](const QString&) {
                if (g_movesBeforeKill-- == 0)
                    ::_exit(3);
            });
            RegistryStore copy(folder);
            formIn(copy);
            if (c.seen)
                RegistryStore::setAsideCopySeen(RegistryStore::takeSetAsideCopy());
            return 0;
        });
        ASSERT_EQ(status, c.movesBeforeKill < 3 ? 3 : 0);

        (void)RegistryStore::takeSetAsideCopy();
        RegistryStore next(folder);
        EXPECT_EQ(formIn(next), "(none)");
        const QStringList aside = setAside(folder);
        ASSERT_EQ(aside.size(), 1) << aside.join(' ').toStdString();
        // A set-aside the killed copy could not tell of is told by the next start.
        EXPECT_EQ(RegistryStore::takeSetAsideCopy(), c.seen ? QString() : folder + "/" + aside.first());
        EXPECT_EQ(formShownBySqlite(folder + "/" + aside.first()), "777");

        HKEY key = 0;
        ASSERT_EQ(next.createKey(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira", KEY_ALL_SPECIFIC, &key), ERROR_SUCCESS);
        ASSERT_EQ(next.setValue(key, "Form", REG_SZ, encodeString("250")), ERROR_SUCCESS);
        next.closeKey(key);
        {
            RegistryStore after(folder);
            EXPECT_EQ(formIn(after), "250");
            EXPECT_EQ(RegistryStore::takeSetAsideCopy(), c.seen ? QString() : folder + "/" + aside.first())
                << "not seen yet: told again";
        }
        RegistryStore::setAsideCopySeen(folder + "/" + aside.first());
        RegistryStore seen(folder);
        EXPECT_EQ(formIn(seen), "250");
        EXPECT_EQ(RegistryStore::takeSetAsideCopy(), QString()) << "told after it was seen";
    }
}

// The lock file names a set-aside to finish, and anyone may write it: the log beside the live name
// follows only a name of the program's own set-aside form beside the database, never another file.
TEST_F(RegistryStoreTest, ALockNamingAnotherFileSteersNoMove)
{
    m_handles.clear();
    const QString folder = testsupport::homeDir() + "/planted-lock";
    const QString elsewhere = testsupport::homeDir() + "/elsewhere";
    struct Case {
        QString named; // in the lock file; the file is made there
        bool followed;
    };
    const Case cases[] = {
        {elsewhere + "/x.db", false},
        {folder + "/x.db", false},
        {folder + "/registry.db.corrupt-x", false},
        {folder + "/registry.db.corrupt-20260101-000000.db", false},
        {elsewhere + "/registry.db.corrupt-20260101-000000", false},
        {folder + "/registry.db.corrupt-20260101-000000\n", false},
        {folder + "/registry.db.corrupt-20260101-000000", true},
        {folder + "/registry.db.corrupt-20260101-000000-2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named.toStdString());
        QDir(folder).removeRecursively();
        QDir(elsewhere).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(c.named).absolutePath()));
        testsupport::writeBytes(c.named, "a file of the user's");
        testsupport::writeBytes(folder + "/registry.db-wal", "a log left under the live name");
        testsupport::writeBytes(folder + "/registry.db.lock", QFile::encodeName(c.named) + "\n");
        (void)RegistryStore::takeSetAsideCopy();

        RegistryStore copy(folder);
        EXPECT_EQ(formIn(copy), "(none)");
        EXPECT_EQ(QFileInfo::exists(c.named + "-wal"), c.followed);
        // A followed set-aside is finished, and the fresh file made for its take-over has a log of its own.
        EXPECT_EQ(testsupport::readBytes(folder + "/registry.db-wal") == "a log left under the live name", !c.followed);
        EXPECT_EQ(RegistryStore::takeSetAsideCopy(), c.followed ? c.named : QString());
        EXPECT_EQ(testsupport::readBytes(c.named), QByteArray("a file of the user's"));
    }
    QDir(elsewhere).removeRecursively();
}

// Databases of a later layout (user_version 2). Only real tables named as this build's, with the
// columns it reads, are read, and every change fails; anything else is not read at all and the run
// starts on its defaults, said once. Nothing planted is read or run, and the file stays byte for
// byte as it was.
TEST_F(RegistryStoreTest, ALaterLayoutIsReadOnlyThroughItsRealTablesAndNeverChanged)
{
    const QString folder = store().folder();
    const QString path = store().databasePath();
    m_handles.clear();
    struct Case {
        const char* what;
        const char* sql;
        const char* form; // what the store reads
    };
    const Case cases[] = {
        {"the program's own tables", "", "480"},
        {"triggers on the values",
            "CREATE TRIGGER planted AFTER INSERT ON vals BEGIN "
            "INSERT INTO keys(parent, name, folded, depth) VALUES (2, 'Planted', 'planted', 1); END;"
            "CREATE TRIGGER planted2 AFTER UPDATE ON vals BEGIN "
            "INSERT INTO keys(parent, name, folded, depth) VALUES (2, 'Planted', 'planted', 1); END;",
            "480"},
        {"an endless view over the values",
            "ALTER TABLE vals RENAME TO real_vals;"
            "CREATE VIEW vals AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
            "SELECT v.* FROM real_vals v, r;",
            "(none)"},
        {"a lying view",
            "ALTER TABLE vals RENAME TO real_vals;"
            "CREATE VIEW vals AS SELECT id, key, name, folded, type, CAST('999' || x'00' AS BLOB) AS data FROM real_vals;",
            "(none)"},
        {"computed values",
            "ALTER TABLE vals RENAME TO real_vals;"
            "CREATE TABLE vals(id INTEGER PRIMARY KEY, key INTEGER, name TEXT, folded TEXT, type INTEGER,"
            " data BLOB AS (CAST('999' || x'00' AS BLOB)));"
            "INSERT INTO vals(id, key, name, folded, type) SELECT id, key, name, folded, type FROM real_vals;",
            "(none)"},
        {"a virtual table",
            "ALTER TABLE vals RENAME TO real_vals;"
            "CREATE VIRTUAL TABLE vals USING fts5(id, key, name, folded, type, data);"
            "INSERT INTO vals SELECT id, key, name, folded, type, CAST('999' || x'00' AS BLOB) FROM real_vals;",
            "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store().reload();
        intactDatabase(folder, "480");
        runSql(path, (QByteArray(c.sql) + "PRAGMA user_version = 2;").constData());
        const QByteArray newer = testsupport::readBytes(path);
        ASSERT_FALSE(newer.isEmpty());
        (void)RegistryStore::takeKeptUnreadFile();

        // A start with its first read and change finishes within its bound.
        const int started = testsupport::runInChild([&] {
            ::alarm(5);
            RegistryStore copy(folder);
            formIn(copy);
            HKEY key = 0;
            copy.createKey(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira", KEY_ALL_SPECIFIC, &key);
            return 0;
        });
        ASSERT_EQ(started, 0) << "the start did not finish";

        store().reload();
        EXPECT_EQ(formIn(store()), c.form);
        const bool kept = QLatin1String(c.form) == QLatin1String("(none)");
        EXPECT_EQ(RegistryStore::takeKeptUnreadFile(), kept ? path : QString());
        HKEY key = 0;
        if (kept) {
            // The run goes on from its defaults, in memory: its changes last as long as the run.
            ASSERT_EQ(store().createKey(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira", KEY_ALL_SPECIFIC, &key), ERROR_SUCCESS);
            EXPECT_EQ(store().setValue(key, "Form", REG_SZ, encodeString("250")), ERROR_SUCCESS);
            store().closeKey(key);
            EXPECT_EQ(formIn(store()), "250");
        } else {
            EXPECT_NE(store().createKey(HKEY_CURRENT_USER, "New", KEY_ALL_SPECIFIC, &key), ERROR_SUCCESS);
            ASSERT_EQ(store().openKey(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira", KEY_ALL_SPECIFIC, &key), ERROR_SUCCESS);
            EXPECT_NE(store().setValue(key, "Form", REG_SZ, encodeString("250")), ERROR_SUCCESS);
            EXPECT_NE(store().setValue(key, "Other", REG_SZ, encodeString("250")), ERROR_SUCCESS);
            EXPECT_NE(store().deleteValue(key, "Form"), ERROR_SUCCESS);
            store().closeKey(key);
            EXPECT_EQ(formIn(store()), c.form);
        }
        EXPECT_EQ(store().openKey(HKEY_CURRENT_USER, "Planted", KEY_QUERY_VALUE, &key), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(RegistryStore::takeKeptUnreadFile(), QString()) << "told more than once";
        // The next start finds the file as it was, and says so again.
        store().reload();
        EXPECT_EQ(formIn(store()), c.form);
        EXPECT_EQ(RegistryStore::takeKeptUnreadFile(), kept ? path : QString());
        store().reload();

        EXPECT_EQ(testsupport::readBytes(path), newer);
        EXPECT_TRUE(setAside(folder).isEmpty());
        EXPECT_EQ(RegistryStore::takeSetAsideCopy(), QString());
    }
}

// Another process that holds the database's check lock and an exclusive transaction on it, then
// stops (SIGSTOP); its pid once it has stopped, or -1.
pid_t stoppedHolder(const QString& path)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int lock = ::open(QFile::encodeName(path + ".lock").constData(), O_RDWR | O_CREAT, 0600);
        sqlite3* db = nullptr;
        if (lock < 0 || ::flock(lock, LOCK_EX) != 0 || sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK
            || sqlite3_exec(db, "BEGIN EXCLUSIVE; UPDATE vals SET type = type", nullptr, nullptr, nullptr) != SQLITE_OK)
            ::_exit(1);
        ::raise(SIGSTOP);
        ::_exit(0);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, WUNTRACED) != pid || !WIFSTOPPED(status))
        return -1;
    return pid;
}

// A copy of the program stopped while it holds the database and its check lock (SIGSTOP), in
// either journal mode: another copy's start with its first changes is held back by one wait, not
// one per change, and its changes go through again once the database is free.
TEST_F(RegistryStoreTest, ACopyStoppedWhileHoldingTheDatabaseCostsOneWait)
{
    m_handles.clear();
    store().reload();
    const QString folder = testsupport::homeDir() + "/stopped";
    const QString path = folder + "/registry.db";
    for (const char* journal : {"WAL", "DELETE"}) {
        SCOPED_TRACE(journal);
        intactDatabase(folder, "480");
        runSql(path, (QByteArray("PRAGMA journal_mode=") + journal).constData());
        const pid_t pid = stoppedHolder(path);
        ASSERT_GT(pid, 0);
        int status = 0;

        QElapsedTimer clock;
        clock.start();
        RegistryStore copy(folder);
        formIn(copy);
        HKEY key = 0;
        copy.createKey(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira", KEY_ALL_SPECIFIC, &key);
        for (const char* name : {"Form", "Side", "DateShow", "MyCountry", "Helal"})
            copy.setValue(key, name, REG_SZ, encodeString("1"));
        copy.closeKey(key);
        EXPECT_LT(clock.elapsed(), 12000);

        ::kill(pid, SIGKILL);
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_EQ(copy.createKey(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira", KEY_ALL_SPECIFIC, &key), ERROR_SUCCESS);
        EXPECT_EQ(copy.setValue(key, "Form", REG_SZ, encodeString("260")), ERROR_SUCCESS);
        copy.closeKey(key);
        EXPECT_EQ(formIn(copy), "260");
    }
}

// A quit signal in the middle of a call that waits for a stopped copy ends the call at once, and
// from then on nothing is written.
TEST_F(RegistryStoreTest, AQuitSignalEndsACallThatWaits)
{
    m_handles.clear();
    store().reload();
    const QString folder = testsupport::homeDir() + "/quit-wait";
    const QString path = folder + "/registry.db";
    intactDatabase(folder, "480");
    runSql(path, "PRAGMA journal_mode=DELETE");
    const pid_t holder = stoppedHolder(path);
    ASSERT_GT(holder, 0);
    int status = 0;

    const QByteArray before = testsupport::readBytes(path);
    // Exit status: 0, or the number of the first check that failed.
    const int result = testsupport::runInChild([&] {
        platform::routeQuitSignals();
        std::thread([] {
            ::usleep(200 * 1000);
            ::kill(::getpid(), SIGTERM);
        }).detach();
        QElapsedTimer clock;
        clock.start();
        RegistryStore copy(folder);
        const QString form = formIn(copy);
        if (clock.elapsed() > 1200)
            return 1;
        HKEY key = 0;
        if (copy.createKey(HKEY_CURRENT_USER, "New", KEY_ALL_SPECIFIC, &key) == ERROR_SUCCESS)
            return 2;
        return form == "(none)" ? 0 : 3;
    });
    ::kill(holder, SIGKILL);
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(testsupport::readBytes(path), before);
}

// A configuration folder on a read-only mount, restored without the log's index file: the store
// reads the main file rather than nothing.
TEST_F(RegistryStoreTest, AReadOnlyFolderWithALogButNoIndexIsReadFromTheMainFile)
{
    m_handles.clear();
    store().reload();
    const QString folder = testsupport::homeDir() + "/read-only";
    intactDatabase(folder, "777");
    runSqlIntoLog(folder, "UPDATE vals SET data = CAST('888' || x'00' AS BLOB) WHERE folded = 'form'");
    ASSERT_TRUE(QFile::remove(folder + "/registry.db-shm"));
    const int result = testsupport::runInPrivateMount(folder, [&] {
        if (!testsupport::makeReadOnly(folder))
            return testsupport::kNoPrivateMount;
        RegistryStore copy(folder);
        const QString form = formIn(copy);
        if (form != "777")
            return form == "888" ? 2 : 1;
        HKEY key = 0;
        (void)RegistryStore::takeUnkeptFolder(nullptr);
        // A change is kept for the run, and the folder is told as read-only.
        int reason = 0;
        if (copy.createKey(HKEY_CURRENT_USER, "New", KEY_ALL_SPECIFIC, &key) != ERROR_SUCCESS || formIn(copy) != "777"
            || RegistryStore::takeUnkeptFolder(&reason) != folder || reason != EROFS)
            return 3;
        return 0;
    });
    testsupport::LeftOut leftOut;
    if (leftOut.add("a read-only folder", result))
        return leftOut.report();
    EXPECT_EQ(result, 0) << "1: nothing read, 2: the log was read, 3: a change was not kept for the run, or not told";
}

// Makes the key in the program's store and closes it again; the result of the making.
long makeKey(HKEY parent, const char* path)
{
    HKEY made = 0;
    const long rc = store().createKey(parent, path, KEY_ALL_SPECIFIC, &made);
    store().closeKey(made);
    return rc;
}

// A file too large to be checked whole at every start is checked whole once a read finds it damaged,
// and then set aside as any damaged file. The change that follows goes into the fresh file, also
// through a key opened in the damaged one, and the store goes on working on the fresh file.
TEST_F(RegistryStoreTest, ALargeFileIsCheckedWholeOnceAReadFindsItDamaged)
{
    const QString folder = store().folder();
    const QString path = store().databasePath();
    m_handles.clear();
    const auto largeDamagedFile = [&] {
        intactDatabase(folder, "480");
        runSql(path, "INSERT INTO keys(parent, name, folded, depth) VALUES (2, 'Big', 'big', 1);"
                     "INSERT INTO vals(key, name, folded, type, data) SELECT max(id), 'v', 'v', 3, zeroblob(4000000) FROM keys;");
        // The values' first page overwritten.
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE name = 'vals'", -1, &stmt, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        const qint64 page = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        QByteArray bytes = testsupport::readBytes(path);
        EXPECT_GT(bytes.size(), 4096 * 512);
        bytes.replace((page - 1) * 4096, 64, QByteArray(64, '\xFF'));
        testsupport::writeBytes(path, bytes);
        return bytes;
    };
    const char* const talvira = "Software\\Vornek Soft\\Talvira";
    struct Case {
        const char* what;
        // The first change after the read; `opened` is the settings key, opened in the damaged file.
        long (*change)(HKEY opened);
        long result;
        const char* keyMade; // below HKEY_CURRENT_USER, in the fresh file
        const char* side;    // the settings key's Side in the fresh file, when the change set it
    };
    const Case cases[] = {
        {"a key made from its hive",
            [](HKEY) { return makeKey(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira\\Fresh"); },
            ERROR_SUCCESS, "Software\\Vornek Soft\\Talvira\\Fresh", nullptr},
        {"a value set through a key opened in the damaged file",
            [](HKEY opened) { return store().setValue(opened, "Side", REG_SZ, encodeString("L")); },
            ERROR_SUCCESS, "Software\\Vornek Soft\\Talvira", "L"},
        {"a key made below a key opened in the damaged file",
            [](HKEY opened) { return makeKey(opened, "Below"); },
            ERROR_SUCCESS, "Software\\Vornek Soft\\Talvira\\Below", nullptr},
        // A change that fails leaves the fresh file with its tables all the same.
        {"a key deleted that only the damaged file held",
            [](HKEY) { return store().deleteKey(HKEY_CURRENT_USER, "Big"); },
            ERROR_FILE_NOT_FOUND, "Software\\Vornek Soft\\Talvira", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store().reload();
        const QByteArray bytes = largeDamagedFile();
        store().reload();
        HKEY opened = 0;
        ASSERT_EQ(store().openKey(HKEY_CURRENT_USER, talvira, KEY_ALL_SPECIFIC, &opened), ERROR_SUCCESS);
        EXPECT_TRUE(setAside(folder).isEmpty()) << "a large file is not checked whole at every start";
        // The read that meets the damage has the file checked whole and set aside; the change goes
        // into the fresh file.
        EXPECT_EQ(formIn(store()), "(none)");
        EXPECT_EQ(setAside(folder).size(), 1);
        ASSERT_EQ(c.change(opened), c.result);
        const QStringList aside = setAside(folder);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(testsupport::readBytes(folder + "/" + aside.first()), bytes);
        EXPECT_EQ(RegistryStore::takeSetAsideCopy(), folder + "/" + aside.first());
        // The key opened before goes on serving, on the fresh file.
        ASSERT_EQ(store().setValue(opened, "Form", REG_SZ, encodeString("250")), ERROR_SUCCESS);
        EXPECT_EQ(decodeString(read(opened, "Form")), "250");
        store().closeKey(opened);
        EXPECT_EQ(formIn(store()), "250");

        // All of it is there at the next start.
        store().reload();
        EXPECT_EQ(formIn(store()), "250");
        HKEY made = 0;
        EXPECT_EQ(store().openKey(HKEY_CURRENT_USER, c.keyMade, KEY_QUERY_VALUE, &made), ERROR_SUCCESS);
        store().closeKey(made);
        if (c.side) {
            HKEY key = 0;
            ASSERT_EQ(store().openKey(HKEY_CURRENT_USER, talvira, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
            EXPECT_EQ(decodeString(read(key, "Side")), c.side);
            store().closeKey(key);
        }
        EXPECT_EQ(setAside(folder).size(), 1);
    }
}

// A read of a large file (not checked whole at its start) that met damage and did not set the file
// aside at once (a value looked up for its deletion, through the values' damaged index) leaves the
// next read to have the file checked: that read runs again in the fresh file. It answers as once,
// from the buffers the caller gave, and leaves open only the handle it gives.
TEST_F(RegistryStoreTest, AReadMadeAgainInTheFreshFileAnswersOnceAndLeavesNoHandleBehind)
{
    RegistryStore::carryThroughSetAside(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira");
    const QString folder = store().folder();
    const QString path = store().databasePath();
    m_handles.clear();
    enum class Read { OpenKey, EnumValue };
    for (const Read which : {Read::OpenKey, Read::EnumValue}) {
        SCOPED_TRACE(which == Read::OpenKey ? "a key opened" : "a value's name enumerated into a buffer of 256");
        store().reload();
        intactDatabase(folder, "480");
        ASSERT_TRUE(testsupport::growWithFreePages(path));
        ASSERT_TRUE(testsupport::damagePageOf(path, "sqlite_autoindex_vals_1"));
        store().reload();
        (void)RegistryStore::takeSetAsideCopy();
        HKEY settings = 0;
        ASSERT_EQ(store().openKey(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira", KEY_ALL_SPECIFIC, &settings), ERROR_SUCCESS);
        EXPECT_NE(store().deleteValue(settings, "Side"), ERROR_SUCCESS);
        EXPECT_TRUE(setAside(folder).isEmpty()) << "the lookup that met the damage set the file aside itself";
        HKEY opened = 0;
        if (which == Read::OpenKey) {
            ASSERT_EQ(store().openKey(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Talvira", KEY_QUERY_VALUE, &opened), ERROR_SUCCESS);
        } else {
            QString name;
            uint32_t chars = 256;
            ASSERT_EQ(store().enumValue(settings, 0, &name, &chars), ERROR_SUCCESS);
            EXPECT_EQ(name, "Form");
            EXPECT_EQ(chars, 4u);
        }
        EXPECT_EQ(setAside(folder).size(), 1) << "the read had the file checked and set aside";
        // Handles are small numbers: none is left open but the two given out.
        QList<HKEY> open;
        for (HKEY h = 1; h < 0x100000; ++h) {
            if (h != settings && h != opened && store().closeKey(h) == ERROR_SUCCESS)
                open << h;
        }
        EXPECT_TRUE(open.isEmpty()) << "handles left open: " << open.size();
        EXPECT_EQ(store().closeKey(settings), ERROR_SUCCESS);
        if (opened) {
            EXPECT_EQ(store().closeKey(opened), ERROR_SUCCESS);
        }
        EXPECT_EQ(formIn(store()), "480") << "the fresh file took the value over";
    }
}

// ---- Damage met by a change in the middle of a run, and a file another copy set aside

// The values of a key as a store reads them: "name=text" for string values, "name:type:hex" else.
QStringList valuesOf(RegistryStore& in, const char* path)
{
    QStringList found;
    HKEY key = 0;
    if (in.openKey(HKEY_CURRENT_USER, path, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return {"(no key)"};
    for (uint32_t i = 0;; ++i) {
        QString name;
        uint32_t chars = MaxValueNameLength + 1;
        uint32_t type = 0;
        uint32_t size = 1 << 16;
        QByteArray data(int(size), '\0');
        if (in.enumValue(key, i, &name, &chars, &type, data.data(), &size) != ERROR_SUCCESS)
            break;
        data.truncate(int(size));
        found << (type == REG_SZ ? name + "=" + decodeString(data) : name + ":" + QString::number(type) + ":" + data.toHex());
    }
    in.closeKey(key);
    found.sort();
    return found;
}

const char* const SettingsPath = "Software\\Vornek Soft\\Talvira";
const char* const RunPath = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// A change that finds the file damaged where only a write reads is made again in a fresh file, and
// that file takes over what could still be read of the settings key and of the program's Run value.
TEST_F(RegistryStoreTest, AChangeThatMeetsDamageIsMadeAgainInAFreshFileThatKeepsWhatCouldBeRead)
{
    RegistryStore::carryThroughSetAside(HKEY_CURRENT_USER, SettingsPath);
    const QString folder = store().folder();
    const QString path = store().databasePath();
    m_handles.clear();
    const QStringList before = {"Count:4:07000000", "DateShow=WUP", QString::fromUtf8("Exchange=دينار بحريني"), "Form=500",
        "Side=L"};
    struct Case {
        const char* what;
        // The change, through the settings key as opened in the damaged file.
        long (*change)(HKEY settings);
        long result;
        // The settings key's values at the next start that differ from `before` ("-name" for one gone).
        QStringList changed;
        const char* keyMade; // below HKEY_CURRENT_USER, when the change made one
    };
    const Case cases[] = {
        {"a stored value changed", [](HKEY k) { return store().setValue(k, "Side", REG_SZ, encodeString("R")); },
            ERROR_SUCCESS, {"-Side=L", "Side=R"}, nullptr},
        {"a new value", [](HKEY k) { return store().setValue(k, "Helal", REG_SZ, encodeString("3")); }, ERROR_SUCCESS,
            {"Helal=3"}, nullptr},
        {"a value in a key made just before, in the damaged file",
            [](HKEY k) {
                HKEY made = 0;
                if (const long rc = store().createKey(k, "Made", KEY_ALL_SPECIFIC, &made))
                    return rc;
                const long rc = store().setValue(made, "v", REG_SZ, encodeString("1"));
                store().closeKey(made);
                return rc;
            },
            ERROR_SUCCESS, {}, "Software\\Vornek Soft\\Talvira\\Made"},
        // Its values were on the damaged page; nothing of it was taken over.
        {"a key deleted whose values the damage holds", [](HKEY) { return store().deleteKey(HKEY_CURRENT_USER, "Filler"); },
            ERROR_FILE_NOT_FOUND, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store().reload();
        QDir(folder).removeRecursively();
        {
            RegistryStore maker(folder);
            HKEY key = 0;
            ASSERT_EQ(maker.createKey(HKEY_CURRENT_USER, SettingsPath, KEY_ALL_SPECIFIC, &key), ERROR_SUCCESS);
            for (const auto& [name, text] : {std::pair{"Form", "500"}, {"DateShow", "WUP"}, {"Side", "L"}})
                ASSERT_EQ(maker.setValue(key, name, REG_SZ, encodeString(text)), ERROR_SUCCESS);
            ASSERT_EQ(maker.setValue(key, "Exchange", REG_SZ, encodeString(QString::fromUtf8("دينار بحريني"))), ERROR_SUCCESS);
            ASSERT_EQ(maker.setValue(key, "Count", REG_DWORD, QByteArray("\7\0\0\0", 4)), ERROR_SUCCESS);
            HKEY run = 0;
            ASSERT_EQ(maker.createKey(HKEY_LOCAL_MACHINE, RunPath, KEY_ALL_SPECIFIC, &run), ERROR_SUCCESS);
            ASSERT_EQ(maker.setValue(run, "Talvira", REG_SZ, encodeString("C:\\Talvira\\Talvira.exe")), ERROR_SUCCESS);
        }
        const QByteArray damaged = testsupport::damageWhereTheNextWriteReads(path);
        ASSERT_FALSE(damaged.isEmpty());
        store().reload();

        // The run reads its settings as they were.
        HKEY settings = 0;
        ASSERT_EQ(store().openKey(HKEY_CURRENT_USER, SettingsPath, KEY_ALL_SPECIFIC, &settings), ERROR_SUCCESS);
        ASSERT_EQ(valuesOf(store(), SettingsPath), before);
        ASSERT_TRUE(setAside(folder).isEmpty());
        EXPECT_EQ(c.change(settings), c.result);
        store().closeKey(settings);
        const QStringList aside = setAside(folder);
        ASSERT_EQ(aside.size(), 1);
        // The copy is as the change found it (a key made just before was committed to it).
        if (!c.keyMade) {
            EXPECT_EQ(testsupport::readBytes(folder + "/" + aside.first()), damaged);
        }
        EXPECT_EQ(RegistryStore::takeSetAsideCopy(), folder + "/" + aside.first());

        // The next start.
        store().reload();
        QStringList expected = before;
        for (const QString& change : c.changed) {
            if (change.startsWith('-'))
                expected.removeAll(change.mid(1));
            else
                expected << change;
        }
        expected.sort();
        EXPECT_EQ(valuesOf(store(), SettingsPath), expected);
        EXPECT_EQ(subKeys(HKEY_CURRENT_USER), QStringList{"Software"});
        EXPECT_TRUE(subKeys(create(HKEY_CURRENT_USER, "Software")).contains("Vornek Soft")) << "keys keep their case";
        HKEY run = 0;
        ASSERT_EQ(open(HKEY_LOCAL_MACHINE, RunPath, &run, KEY_QUERY_VALUE), ERROR_SUCCESS);
        EXPECT_EQ(valueNames(run), QStringList{"Talvira"});
        EXPECT_EQ(decodeString(read(run, "Talvira")), "C:\\Talvira\\Talvira.exe");
        if (c.keyMade) {
            HKEY made = 0;
            ASSERT_EQ(open(HKEY_CURRENT_USER, c.keyMade, &made, KEY_QUERY_VALUE), ERROR_SUCCESS);
            EXPECT_EQ(decodeString(read(made, "v")), "1");
        }
        EXPECT_EQ(setAside(folder).size(), 1);
    }
}

// A second copy that sets the file aside while this one runs: this copy's later changes go into the
// file both now use.
TEST_F(RegistryStoreTest, AFileAnotherCopySetAsideTakesNoLaterChange)
{
    const QString folder = store().folder();
    m_handles.clear();
    struct Case {
        const char* what;
        // A change of this copy, through the settings key it opened before the set-aside.
        long (*change)(HKEY settings);
        // The settings key's values in the file both copies use, after this copy closed.
        QStringList stored;
    };
    const Case cases[] = {
        {"a value changed through a key opened before",
            [](HKEY k) { return store().setValue(k, "Side", REG_SZ, encodeString("R")); }, {"DateShow=HUP", "Side=R"}},
        {"a value stored as it is in the set-aside file",
            [](HKEY k) { return store().setValue(k, "Side", REG_SZ, encodeString("L")); }, {"DateShow=HUP", "Side=L"}},
        {"a key opened anew",
            [](HKEY) {
                HKEY key = 0;
                if (const long rc = store().createKey(HKEY_CURRENT_USER, SettingsPath, KEY_ALL_SPECIFIC, &key))
                    return rc;
                const long rc = store().setValue(key, "MyCountry", REG_SZ, encodeString("IRAQ-Baghdad"));
                store().closeKey(key);
                return rc;
            },
            {"DateShow=HUP", "MyCountry=IRAQ-Baghdad", "Side=C"}},
        {"a value deleted", [](HKEY k) { return store().deleteValue(k, "DateShow"); }, {"Side=C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store().reload();
        QDir(folder).removeRecursively();
        // This copy runs with its settings.
        HKEY settings = 0;
        ASSERT_EQ(store().createKey(HKEY_CURRENT_USER, SettingsPath, KEY_ALL_SPECIFIC, &settings), ERROR_SUCCESS);
        ASSERT_EQ(store().setValue(settings, "Side", REG_SZ, encodeString("L")), ERROR_SUCCESS);
        ASSERT_EQ(store().setValue(settings, "DateShow", REG_SZ, encodeString("WUP")), ERROR_SUCCESS);
        // The file stops being the program's; the next copy to start sets it aside and starts on its defaults.
        runSql(store().databasePath(), "CREATE TABLE planted(x)");
        auto other = std::make_unique<RegistryStore>(folder);
        EXPECT_EQ(valuesOf(*other, SettingsPath), QStringList{"(no key)"});
        HKEY theirs = 0;
        ASSERT_EQ(other->createKey(HKEY_CURRENT_USER, SettingsPath, KEY_ALL_SPECIFIC, &theirs), ERROR_SUCCESS);
        ASSERT_EQ(other->setValue(theirs, "Side", REG_SZ, encodeString("C")), ERROR_SUCCESS);
        ASSERT_EQ(other->setValue(theirs, "DateShow", REG_SZ, encodeString("HUP")), ERROR_SUCCESS);
        other->closeKey(theirs);
        const QStringList aside = setAside(folder);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(RegistryStore::takeSetAsideCopy(), folder + "/" + aside.first());

        EXPECT_EQ(c.change(settings), ERROR_SUCCESS);
        // The other copy sees it at once.
        EXPECT_EQ(valuesOf(*other, SettingsPath), c.stored);
        store().closeKey(settings);
        // This copy ends while the other runs on, its changes still in the log.
        store().reload();
        const auto stored = [&] {
            RegistryStore next(folder);
            return valuesOf(next, SettingsPath);
        };
        EXPECT_EQ(stored(), c.stored);
        other.reset();
        EXPECT_EQ(stored(), c.stored);
        EXPECT_EQ(setAside(folder), aside);
    }
}


// The header's count of free pages made to say three where there are none: every value can still
// be read, but the quick check at the first open fails. The file must have no log beside it.
void spoilFreePageCount(const QString& path)
{
    ASSERT_FALSE(QFileInfo::exists(path + "-wal"));
    QByteArray bytes = testsupport::readBytes(path);
    ASSERT_GT(bytes.size(), 40);
    bytes.replace(36, 4, QByteArray("\0\0\0\3", 4));
    testsupport::writeBytes(path, bytes);
}

long setSide(const char* side)
{
    HKEY key = 0;
    if (const long rc = store().createKey(HKEY_CURRENT_USER, SettingsPath, KEY_ALL_SPECIFIC, &key))
        return rc;
    const long rc = store().setValue(key, "Side", REG_SZ, encodeString(side));
    store().closeKey(key);
    return rc;
}

// Whatever sets the file aside (its check at the first open, by a read or by a change; damage a read
// met, at the next change; damage a change met), the fresh file takes over what can still be read of
// the settings, and the notice says whether any value was taken over: in this run, and at a later
// start that tells it because it was not seen.
TEST_F(RegistryStoreTest, WhateverSetsTheFileAsideTheFreshFileTakesOverWhatCanBeRead)
{
    RegistryStore::carryThroughSetAside(HKEY_CURRENT_USER, SettingsPath);
    const QString folder = store().folder();
    const QString path = store().databasePath();
    m_handles.clear();
    const QString dinar = QString::fromUtf8("دينار بحريني");
    const QStringList settings = {"Exchange=" + dinar, "Form=500", "MyCountry=IRAQ-Baghdad", "Side=L"};
    enum class Damage { CheckFailsAtStart, OnlyAWriteReads, NoDatabase };
    struct Case {
        const char* what;
        QStringList stored; // name=text below the settings key
        Damage damage;
        // The calls of the run; the first of them opens the file.
        void (*run)();
        QStringList after; // the settings key's values in this run and at the next start
        bool takenOver;
    };
    const auto readFirst = [] { (void)formIn(store()); };
    const auto changeFirst = [] { EXPECT_EQ(setSide("R"), ERROR_SUCCESS); };
    const auto readMeetsDamageThenChange = [] {
        HKEY filler = 0;
        ASSERT_EQ(store().openKey(HKEY_CURRENT_USER, "Filler", KEY_QUERY_VALUE, &filler), ERROR_SUCCESS);
        QByteArray data;
        EXPECT_NE(store().readValue(filler, "v1800", nullptr, &data), ERROR_SUCCESS) << "the read meets the damage";
        store().closeKey(filler);
        EXPECT_EQ(setAside(store().folder()).size(), 1) << "the read sets the file aside";
        EXPECT_EQ(setSide("R"), ERROR_SUCCESS);
    };
    QStringList changedSide = settings;
    changedSide.replace(3, "Side=R");
    const Case cases[] = {
        {"the check at the first open, by a read", settings, Damage::CheckFailsAtStart, readFirst, settings, true},
        {"the check at the first open, by a change", settings, Damage::CheckFailsAtStart, changeFirst, changedSide, true},
        {"damage a read met, then a change", settings, Damage::OnlyAWriteReads, readMeetsDamageThenChange, changedSide,
            true},
        {"damage a change met", settings, Damage::OnlyAWriteReads, changeFirst, changedSide, true},
        // Nothing to take over: the notice says the program runs on its defaults.
        {"the check at the first open, by a read, of a file without settings", {}, Damage::CheckFailsAtStart, readFirst,
            {"(no key)"}, false},
        {"the check at the first open, by a change, of a file without settings", {}, Damage::CheckFailsAtStart, changeFirst,
            {"Side=R"}, false},
        {"no database at all, by a read", {}, Damage::NoDatabase, readFirst, {"(no key)"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store().reload();
        QDir(folder).removeRecursively();
        if (c.damage == Damage::NoDatabase) {
            ASSERT_TRUE(QDir().mkpath(folder));
            testsupport::writeBytes(path, QByteArray(9000, 'x'));
        } else {
            {
                RegistryStore maker(folder);
                HKEY other = 0;
                ASSERT_EQ(maker.createKey(HKEY_CURRENT_USER, "Software\\Another", KEY_ALL_SPECIFIC, &other), ERROR_SUCCESS);
                ASSERT_EQ(maker.setValue(other, "Name", REG_SZ, encodeString("kept elsewhere")), ERROR_SUCCESS);
                HKEY key = 0;
                ASSERT_EQ(maker.createKey(HKEY_CURRENT_USER, SettingsPath, KEY_ALL_SPECIFIC, &key), ERROR_SUCCESS);
                for (const QString& value : c.stored) {
                    const qsizetype eq = value.indexOf('=');
                    ASSERT_EQ(maker.setValue(key, value.left(eq), REG_SZ, encodeString(value.mid(eq + 1))), ERROR_SUCCESS);
                }
            }
            if (c.damage == Damage::CheckFailsAtStart)
                spoilFreePageCount(path);
            else
                ASSERT_FALSE(testsupport::damageWhereTheNextWriteReads(path).isEmpty());
        }
        (void)RegistryStore::takeSetAsideCopy();
        store().reload();

        c.run();
        const QStringList aside = setAside(folder);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(valuesOf(store(), SettingsPath), c.after) << "in this run";
        bool takenOver = !c.takenOver;
        EXPECT_EQ(RegistryStore::takeSetAsideCopy(&takenOver), folder + "/" + aside.first());
        EXPECT_EQ(takenOver, c.takenOver) << "in this run";
        HKEY other = 0;
        EXPECT_EQ(store().openKey(HKEY_CURRENT_USER, "Software\\Another", KEY_QUERY_VALUE, &other), ERROR_FILE_NOT_FOUND)
            << "only the settings are taken over";

        // The next start, the notice not seen.
        store().reload();
        EXPECT_EQ(valuesOf(store(), SettingsPath), c.after) << "at the next start";
        takenOver = !c.takenOver;
        EXPECT_EQ(RegistryStore::takeSetAsideCopy(&takenOver), folder + "/" + aside.first());
        EXPECT_EQ(takenOver, c.takenOver) << "at the next start";
        EXPECT_EQ(setAside(folder), aside);
    }
}

// A change one copy has under way while another copy sets the file aside: stopped just before it
// takes the write lock, or in its commit holding it. Either way the change it is told went in
// holds in the file every copy uses afterwards, beside the other copy's own change.
TEST_F(RegistryStoreTest, AChangeUnderWayWhileAnotherCopySetsTheFileAsideIsKept)
{
    RegistryStore::carryThroughSetAside(HKEY_CURRENT_USER, SettingsPath);
    m_handles.clear();
    store().reload();
    const QString folder = testsupport::homeDir() + "/in-flight";
    struct Case {
        const char* what;
        testsupport::HeldDisk::Step step;
    };
    const Case cases[] = {
        {"stopped before it takes the write lock", testsupport::HeldDisk::BeforeWriteLock},
        {"stopped in its commit", testsupport::HeldDisk::AtFirstWrite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder).removeRecursively();
        {
            RegistryStore first(folder);
            HKEY key = 0;
            ASSERT_EQ(first.createKey(HKEY_CURRENT_USER, SettingsPath, KEY_ALL_SPECIFIC, &key), ERROR_SUCCESS);
            ASSERT_EQ(first.setValue(key, "Form", REG_SZ, encodeString("250")), ERROR_SUCCESS);
            ASSERT_EQ(first.setValue(key, "Side", REG_SZ, encodeString("C")), ERROR_SUCCESS);
        }
        // Damage that only a read of the filler's last value, or a new value, meets.
        ASSERT_FALSE(testsupport::damageWhereTheNextWriteReads(folder + "/registry.db").isEmpty());
        int held[2], release[2], fromOther[2];
        for (int* ends : {held, release, fromOther})
            ASSERT_EQ(::pipe(ends), 0);
        pid_t writer = -1;
        pid_t other = -1;
        // A copy left stopped by a failed check must not outlive the test.
        const auto reap = qScopeGuard([&] {
            for (const pid_t pid : {writer, other}) {
                if (pid > 0) {
                    ::kill(pid, SIGKILL);
                    ::waitpid(pid, nullptr, 0);
                }
            }
            for (int* ends : {held, release, fromOther}) {
                ::close(ends[0]);
                ::close(ends[1]);
            }
        });
        // The copy whose change is under way: it has read its settings, and deletes one.
        writer = ::fork();
        if (writer == 0) {
            testsupport::HeldDisk disk({c.step, held[1], release[0]});
            RegistryStore copy(folder);
            HKEY key = 0;
            QByteArray data;
            if (copy.openKey(HKEY_CURRENT_USER, SettingsPath, KEY_ALL_SPECIFIC, &key) != ERROR_SUCCESS
                || copy.readValue(key, "Side", nullptr, &data) != ERROR_SUCCESS)
                ::_exit(2);
            disk.arm();
            ::_exit(copy.deleteValue(key, "Side") == ERROR_SUCCESS ? 0 : 1);
        }
        ASSERT_GT(writer, 0);
        ASSERT_EQ(testsupport::nextByte(held[0], testsupport::kWaitMs), 'h');
        // Another copy reads where the damage is, and its next change sets the file aside.
        other = ::fork();
        if (other == 0) {
            testsupport::HeldDisk disk({testsupport::HeldDisk::Nowhere, -1, -1, fromOther[1]});
            RegistryStore copy(folder);
            HKEY filler = 0;
            HKEY key = 0;
            QByteArray data;
            const bool done = copy.openKey(HKEY_CURRENT_USER, "Filler", KEY_QUERY_VALUE, &filler) == ERROR_SUCCESS
                && copy.readValue(filler, "v1800", nullptr, &data) != ERROR_SUCCESS
                && copy.createKey(HKEY_CURRENT_USER, SettingsPath, KEY_ALL_SPECIFIC, &key) == ERROR_SUCCESS
                && copy.setValue(key, "Helal", REG_SZ, encodeString("3")) == ERROR_SUCCESS;
            (void)!::write(fromOther[1], "d", 1);
            ::_exit(done ? 0 : 1);
        }
        ASSERT_GT(other, 0);
        // The stopped copy goes on once the other is done, or waits for the write lock it holds.
        const char first = testsupport::nextByte(fromOther[0], testsupport::kWaitMs);
        EXPECT_TRUE(first == 'd' || first == 'r') << int(first);
        (void)!::write(release[1], "r", 1);
        int status[2] = {-1, -1};
        ASSERT_EQ(::waitpid(writer, &status[0], 0), writer);
        writer = -1;
        ASSERT_EQ(::waitpid(other, &status[1], 0), other);
        other = -1;
        EXPECT_EQ(status[0], 0) << "the stopped copy's change was not told as made";
        EXPECT_EQ(status[1], 0) << "the other copy's change was not told as made";
        EXPECT_EQ(setAside(folder).size(), 1);
        RegistryStore next(folder);
        EXPECT_EQ(valuesOf(next, SettingsPath), (QStringList{"Form=250", "Helal=3"}));
    }
    QDir(folder).removeRecursively();
}

} // namespace

namespace {

// The text of the program's Run value, or "(none)".
QString runValueIn(RegistryStore& in)
{
    return valueIn(in, HKEY_LOCAL_MACHINE, RunPath, "Talvira");
}

// A call through the key at `path` (below HKEY_CURRENT_USER, or HKEY_LOCAL_MACHINE for the Run key).
long withKey(HKEY hive, const char* path, const std::function<long(HKEY)>& call)
{
    HKEY key = 0;
    if (const long rc = store().openKey(hive, path, KEY_ALL_SPECIFIC, &key))
        return rc;
    const long rc = call(key);
    store().closeKey(key);
    return rc;
}

} // namespace

// Among 6,000 values of another program (a file past the pages a start checks whole), one byte gives
// a value's row the id of another, or the index entries of a value the id of another's row: a lookup
// through the values' index lands on that other row. No call takes it for the value named: a read
// gives the value as stored, a write or a deletion changes that value alone, and the file is set
// aside with every readable row of the settings and the Run value taken over.
TEST_F(RegistryStoreTest, ARowAnIndexLeadsToThatHoldsAnotherValueIsNeverTakenForIt)
{
    RegistryStore::carryThroughSetAside(HKEY_CURRENT_USER, SettingsPath);
    const QString folder = store().folder();
    const QString path = store().databasePath();
    m_handles.clear();
    const QStringList settings = {"DateShow=HWUP", "Form=500", "Helal=3", "MyCountry=IRAQ-Baghdad", "Side=L"};
    const QString program = "/usr/bin/talvira";
    enum class Damage { RowId, IndexEntry };
    struct Case {
        const char* what;
        Damage damage;
        // The row of `other` gets the id of `named`'s, or the index entries of `named` the id of
        // `other`'s row (values by their folded names).
        const char* other;
        const char* named;
        long (*call)(QString* read);
        QString read; // what the call read, if it reads
        QStringList after;
        QString runAfter;
    };
    const auto readForm = [](QString* read) {
        return withKey(HKEY_CURRENT_USER, SettingsPath, [&](HKEY key) {
            QByteArray data;
            const long rc = store().readValue(key, "Form", nullptr, &data);
            *read = decodeString(data);
            return rc;
        });
    };
    const auto readRun = [](QString* read) {
        *read = runValueIn(store());
        return long(ERROR_SUCCESS);
    };
    const auto enumerateRun = [](QString* read) {
        return withKey(HKEY_LOCAL_MACHINE, RunPath, [&](HKEY key) {
            QStringList names;
            long rc = ERROR_SUCCESS;
            for (uint32_t i = 0; rc == ERROR_SUCCESS; ++i) {
                QString name;
                uint32_t chars = MaxValueNameLength + 1;
                rc = store().enumValue(key, i, &name, &chars);
                if (rc == ERROR_SUCCESS)
                    names << name;
            }
            *read = names.join(' ');
            return rc == ERROR_NO_MORE_ITEMS ? long(ERROR_SUCCESS) : rc;
        });
    };
    const auto writeRun = [](QString*) {
        return withKey(HKEY_LOCAL_MACHINE, RunPath, [](HKEY key) { return store().setValue(key, "Talvira", REG_SZ, encodeString("/opt/talvira")); });
    };
    const auto deleteRun = [](QString*) {
        return withKey(HKEY_LOCAL_MACHINE, RunPath, [](HKEY key) { return store().deleteValue(key, "Talvira"); });
    };
    // The key is not taken over: the fresh file holds no such key to delete.
    const auto deleteOldKey = [](QString*) {
        const long rc = store().deleteKey(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Old");
        return rc == ERROR_FILE_NOT_FOUND ? long(ERROR_SUCCESS) : rc;
    };
    const Case cases[] = {
        {"a read of Form, Side's row given its id", Damage::RowId, "side", "form", readForm, "500", settings, program},
        {"a write of the Run value, MyCountry's row given its id", Damage::RowId, "mycountry", "talvira", writeRun, "", settings,
            "/opt/talvira"},
        {"a deletion of a key, MyCountry's row given the id of its value", Damage::RowId, "mycountry", "gone", deleteOldKey, "",
            settings, program},
        {"a deletion of a key, the index entries of its value given MyCountry's id", Damage::IndexEntry, "mycountry", "gone",
            deleteOldKey, "", settings, program},
        {"a read of the Run value, its index entries given MyCountry's id", Damage::IndexEntry, "mycountry", "talvira", readRun,
            program, settings, program},
        {"the values of the Run key in turn, the index entries of its value given MyCountry's id", Damage::IndexEntry, "mycountry",
            "talvira", enumerateRun, "Talvira", settings, program},
        {"a write of the Run value, its index entries given MyCountry's id", Damage::IndexEntry, "mycountry", "talvira", writeRun, "",
            settings, "/opt/talvira"},
        {"a deletion of the Run value, its index entries given MyCountry's id", Damage::IndexEntry, "mycountry", "talvira", deleteRun,
            "", settings, "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The settings' rows come after the first `before` values: a damaged row id is placed where
        // the lookup of the value named meets it (an index entry leads there wherever it is).
        for (int before = 1;; ++before) {
            store().reload();
            QDir(folder).removeRecursively();
            {
                RegistryStore maker(folder);
                const auto set = [&](HKEY hive, const char* keyPath, const QString& name, const QString& text) {
                    HKEY key = 0;
                    ASSERT_EQ(maker.createKey(hive, keyPath, KEY_ALL_SPECIFIC, &key), ERROR_SUCCESS);
                    ASSERT_EQ(maker.setValue(key, name, REG_SZ, encodeString(text)), ERROR_SUCCESS);
                    maker.closeKey(key);
                };
                set(HKEY_LOCAL_MACHINE, "Software", "Value0", "");
                ASSERT_TRUE(testsupport::addMachineValues(path, 1, before));
                // In the order the program first stores them, a value of a key of an earlier build
                // before the city.
                set(HKEY_CURRENT_USER, SettingsPath, "Form", "500");
                set(HKEY_LOCAL_MACHINE, RunPath, "Talvira", program);
                for (const char* name : {"Side", "DateShow", "Helal"})
                    set(HKEY_CURRENT_USER, SettingsPath, name, settings.filter(QString(name) + "=").first().section('=', 1));
                set(HKEY_CURRENT_USER, "Software\\Vornek Soft\\Old", "Gone", "x");
                set(HKEY_CURRENT_USER, SettingsPath, "MyCountry", "IRAQ-Baghdad");
                ASSERT_TRUE(testsupport::addMachineValues(path, before, 6000));
            }
            if (c.damage == Damage::IndexEntry || testsupport::theLookupOfAskedMeetsTheDamageFirst(path, c.other, c.named))
                break;
            ASSERT_LT(before, 100) << "no place among the values where the lookup of " << c.named << " meets the damage";
        }
        ASSERT_FALSE(QFileInfo::exists(path + "-wal"));
        ASSERT_GT(testsupport::firstNumber(path, "PRAGMA page_count"), 256);
        const auto idOf = [&](const char* folded) {
            return testsupport::firstNumber(path, QByteArray("SELECT id FROM vals NOT INDEXED WHERE folded = '").append(folded).append("'").constData());
        };
        const qint64 other = idOf(c.other);
        const qint64 named = idOf(c.named);
        if (c.damage == Damage::RowId) {
            ASSERT_TRUE(testsupport::giveRowTheIdOf(path, "vals", other, named));
        } else {
            for (const char* index : {"sqlite_autoindex_vals_1", "vals_by_key"})
                ASSERT_TRUE(testsupport::giveIndexEntryTheIdOf(path, index, named, other)) << index;
        }
        (void)RegistryStore::takeSetAsideCopy();
        store().reload();

        QString read;
        EXPECT_EQ(c.call(&read), ERROR_SUCCESS);
        EXPECT_EQ(read, c.read) << "the value named";
        EXPECT_EQ(setAside(folder).size(), 1) << "the damage sets the file aside";
        EXPECT_EQ(valuesOf(store(), SettingsPath), c.after) << "in this run";
        EXPECT_EQ(runValueIn(store()), c.runAfter) << "in this run";
        store().reload();
        EXPECT_EQ(valuesOf(store(), SettingsPath), c.after) << "at the next start";
        EXPECT_EQ(runValueIn(store()), c.runAfter) << "at the next start";
        (void)RegistryStore::takeSetAsideCopy();
    }
}
